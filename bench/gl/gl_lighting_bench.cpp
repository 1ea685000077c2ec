// Lighting: a specular term looked up in its table next to the power computed per lookup (what
// the tables save), the fixed-point power next to the host's double pow, and the shading of a
// vertex by one and by three lights; each pair in alternating rounds on CPU time
// (bench/ratio_report.h).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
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
const std::vector<sll>& cosines() {
  static const std::vector<sll> v = [] {
    std::vector<sll> made(kValues);
    for (int i = 0; i < kValues; ++i) made[i] = sllFromFloat(static_cast<float>(i + 1) / kValues);
    return made;
  }();
  return v;
}

void specular_table_lookup() {
  GLContext* c = gl_bench_context();
  sll sum = 0;
  for (sll x : cosines()) {
    const GLSpecularTable* t = glGetSpecularTable(c, 159, kShininess);
    const sll i = x >> 22;
    sum = sllAdd(sum, t->values[i > SPECULAR_TABLE_SIZE ? SPECULAR_TABLE_SIZE : i]);
  }
  benchmark::DoNotOptimize(sum);
}

void sll_pow() {
  sll sum = 0;
  for (sll x : cosines()) sum = sllAdd(sum, sllPow(x, kShininess));
  benchmark::DoNotOptimize(sum);
}

void double_pow() {
  static const std::vector<double> v = [] {
    std::vector<double> made(kValues);
    for (int i = 0; i < kValues; ++i) made[i] = static_cast<double>(i + 1) / kValues;
    return made;
  }();
  double sum = 0;
  for (double x : v) sum += std::pow(x, 20.0);
  benchmark::DoNotOptimize(sum);
}

// Vertices around the origin with normals turning about y, lit by `lights` lights: a
// directional one, then positional ones with attenuation and a spot. The lights are switched
// at every call, as the two sides of the comparison take turns.
std::function<void()> shade_vertices(int lights) {
  return [lights, vertices = std::vector<GLPipelineVertex>()]() mutable {
    GLContext* c = gl_bench_context();
    if (vertices.empty()) {
      const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
      glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
      glMaterialf(GL_FRONT, GL_SHININESS, 20.0f);
      const float positional[4] = {1.0f, 2.0f, 3.0f, 1.0f};
      glLightfv(GL_LIGHT1, GL_POSITION, positional);
      glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.1f);
      glLightfv(GL_LIGHT2, GL_POSITION, positional);
      glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 60.0f);
      vertices.resize(kValues);
      for (int i = 0; i < kValues; ++i) {
        const double a = 6.283 * i / kValues;
        vertices[i] = GLPipelineVertex{};
        vertices[i].normal = glVec3Make(sllFromFloat(static_cast<float>(std::sin(a))), 0,
                                        sllFromFloat(static_cast<float>(std::cos(a))));
        vertices[i].eye_pos =
            glVec4Make(sllFromFloat(static_cast<float>(i % 7) - 3.0f), 0, 0, SLL_ONE);
      }
    }
    for (int n = 0; n < 3; ++n) {
      glDisable(GL_LIGHT0 + n);
      if (n < lights) glEnable(GL_LIGHT0 + n);
    }
    for (GLPipelineVertex& v : vertices) glShadeVertex(c, &v);
    benchmark::DoNotOptimize(vertices.data());
  };
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"SpecularTable", "specular table lookup / sllPow per lookup", specular_table_lookup, sll_pow},
    {"SllPow", "sllPow / double pow", sll_pow, double_pow},
    {"ShadeVertex", "shading, three lights / one light", shade_vertices(3), shade_vertices(1)},
})
