// Fixed-point division and square root next to the host's double operations (the reference a
// floating-point renderer would use), and a display list replaying 1,000 ops next to issuing
// them one by one; each pair in alternating rounds on CPU time (bench/ratio_report.h).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/gl/gl_bench_context.h"
#include "bench/ratio_report.h"
#include "gl/sll.h"

namespace {

constexpr int kValues = 1024;
constexpr int kOps = 1000;

const std::vector<sll>& fixed_values() {
  static const std::vector<sll> v = [] {
    std::vector<sll> made(kValues);
    for (int i = 0; i < kValues; ++i) made[i] = sllFromFloat(0.37f + 1.91f * static_cast<float>(i));
    return made;
  }();
  return v;
}

const std::vector<double>& double_values() {
  static const std::vector<double> v = [] {
    std::vector<double> made(kValues);
    for (int i = 0; i < kValues; ++i) made[i] = 0.37 + 1.91 * i;
    return made;
  }();
  return v;
}

void sll_divide() {
  sll sum = 0;
  for (sll x : fixed_values()) sum = sllAdd(sum, sllDivide(SLL_ONE, x));
  benchmark::DoNotOptimize(sum);
}

void double_divide() {
  double sum = 0;
  for (double x : double_values()) sum += 1.0 / x;
  benchmark::DoNotOptimize(sum);
}

void sll_sqrt() {
  sll sum = 0;
  for (sll x : fixed_values()) sum = sllAdd(sum, sllSqrt(x));
  benchmark::DoNotOptimize(sum);
}

void double_sqrt() {
  double sum = 0;
  for (double x : double_values()) sum += std::sqrt(x);
  benchmark::DoNotOptimize(sum);
}

void issue_ops() {
  gl_bench_context();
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

// The same ops replayed from a display list, compiled at the first call.
void call_list_of_the_same_ops() {
  static const bool compiled = [] {
    gl_bench_context();
    glNewList(1, GL_COMPILE);
    issue_ops();
    glEndList();
    return true;
  }();
  benchmark::DoNotOptimize(compiled);
  glCallList(1);
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"SllDivide", "sllDivide / double division", sll_divide, double_divide},
    {"SllSqrt", "sllSqrt / double sqrt", sll_sqrt, double_sqrt},
    {"CallList", "display list of 1,000 ops / issuing them", call_list_of_the_same_ops, issue_ops},
})
