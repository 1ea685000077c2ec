// Lighting: a specular term looked up in its table next to the power computed per lookup (what
// the tables save), the fixed-point power next to the host's double pow, and the shading of a
// vertex by one and by three lights.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/gl/gl_bench_context.h"
#include "bench/ratio_report.h"
#include "gl/gl_lighting.h"
#include "gl/gl_vertex.h"
#include "gl/sll_power.h"

namespace {

constexpr int kValues = 1024;
const sll kShininess = sllFromInt(20);

// Cosines spread over (0, 1].
std::vector<sll> cosines() {
  std::vector<sll> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = sllFromFloat(static_cast<float>(i + 1) / kValues);
  return v;
}

void BM_SpecularTableLookup(benchmark::State& state) {
  GLContext* c = gl_bench_context();
  const std::vector<sll> v = cosines();
  for (auto _ : state) {
    sll sum = 0;
    for (sll x : v) {
      const GLSpecularTable* t = glGetSpecularTable(c, 159, kShininess);
      const sll i = x >> 22;
      sum = sllAdd(sum, t->values[i > SPECULAR_TABLE_SIZE ? SPECULAR_TABLE_SIZE : i]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SpecularTableLookup);

void BM_SllPow(benchmark::State& state) {
  const std::vector<sll> v = cosines();
  for (auto _ : state) {
    sll sum = 0;
    for (sll x : v) sum = sllAdd(sum, sllPow(x, kShininess));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SllPow);

void BM_DoublePow(benchmark::State& state) {
  std::vector<double> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = static_cast<double>(i + 1) / kValues;
  for (auto _ : state) {
    double sum = 0;
    for (double x : v) sum += std::pow(x, 20.0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DoublePow);

// Vertices around the origin with normals turning about y, lit by state.range(0) lights: a
// directional one, then positional ones with attenuation and a spot.
void BM_ShadeVertex(benchmark::State& state) {
  GLContext* c = gl_bench_context();
  const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 20.0f);
  for (int n = 0; n < 3; ++n) {
    glDisable(GL_LIGHT0 + n);
    if (n < state.range(0)) glEnable(GL_LIGHT0 + n);
  }
  const float positional[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  glLightfv(GL_LIGHT1, GL_POSITION, positional);
  glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.1f);
  glLightfv(GL_LIGHT2, GL_POSITION, positional);
  glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 60.0f);
  std::vector<GLPipelineVertex> vertices(kValues);
  for (int i = 0; i < kValues; ++i) {
    const double a = 6.283 * i / kValues;
    vertices[i] = GLPipelineVertex{};
    vertices[i].normal = glVec3Make(sllFromFloat(static_cast<float>(std::sin(a))), 0,
                                    sllFromFloat(static_cast<float>(std::cos(a))));
    vertices[i].eye_pos = glVec4Make(sllFromFloat(static_cast<float>(i % 7) - 3.0f), 0, 0, SLL_ONE);
  }
  for (auto _ : state) {
    for (GLPipelineVertex& v : vertices) glShadeVertex(c, &v);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ShadeVertex)->Arg(1)->Arg(3);

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"specular table lookup / sllPow per lookup", "BM_SpecularTableLookup", "BM_SllPow", 0},
    {"sllPow / double pow", "BM_SllPow", "BM_DoublePow", 0},
    {"shading, three lights / one light", "BM_ShadeVertex/3", "BM_ShadeVertex/1", 0},
})
