// Fixed-point division and square root next to the host's double operations (the reference a
// floating-point renderer would use), and a display list replaying 1,000 ops next to issuing
// them one by one.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/gl/gl_bench_context.h"
#include "gl/sll.h"

namespace {

constexpr int kValues = 1024;
constexpr int kOps = 1000;

std::vector<sll> fixed_values() {
  std::vector<sll> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = sllFromFloat(0.37f + 1.91f * static_cast<float>(i));
  return v;
}

void BM_SllDivide(benchmark::State& state) {
  const std::vector<sll> v = fixed_values();
  for (auto _ : state) {
    sll sum = 0;
    for (int i = 0; i < kValues; ++i) sum = sllAdd(sum, sllDivide(SLL_ONE, v[i]));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SllDivide);

void BM_DoubleDivide(benchmark::State& state) {
  std::vector<double> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = 0.37 + 1.91 * i;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kValues; ++i) sum += 1.0 / v[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DoubleDivide);

void BM_SllSqrt(benchmark::State& state) {
  const std::vector<sll> v = fixed_values();
  for (auto _ : state) {
    sll sum = 0;
    for (int i = 0; i < kValues; ++i) sum = sllAdd(sum, sllSqrt(v[i]));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SllSqrt);

void BM_DoubleSqrt(benchmark::State& state) {
  std::vector<double> v(kValues);
  for (int i = 0; i < kValues; ++i) v[i] = 0.37 + 1.91 * i;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kValues; ++i) sum += std::sqrt(v[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DoubleSqrt);

void issue_ops() {
  GLParam mode[2] = {};
  mode[0].op = kOpMatrixMode;
  GLParam identity[1] = {};
  identity[0].op = kOpLoadIdentity;
  for (int i = 0; i < kOps / 2; ++i) {
    mode[1].i = i & 1 ? GL_PROJECTION : GL_MODELVIEW;
    glIssueOp(mode);
    glIssueOp(identity);
  }
}

void BM_IssueOps(benchmark::State& state) {
  gl_bench_context();
  for (auto _ : state) issue_ops();
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_IssueOps);

void BM_CallListOfTheSameOps(benchmark::State& state) {
  gl_bench_context();
  glNewList(1, GL_COMPILE);
  issue_ops();
  glEndList();
  for (auto _ : state) glCallList(1);
  state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK(BM_CallListOfTheSameOps);

}  // namespace

BENCHMARK_MAIN();
