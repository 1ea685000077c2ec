// Benchmarks against their reference in the same run: the usual console report, then one line
// per comparison with the ratio of the two real times per iteration (ours / reference) and,
// where there is one, the goal and whether this run met it. Use ZT_BENCH_MAIN_WITH_RATIOS in
// place of BENCHMARK_MAIN. A comparison whose benchmarks were filtered out prints nothing.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_ratio {

// One comparison: the benchmark measured, its reference, and the largest ratio that meets the
// goal (0: the ratio is only reported).
struct Comparison {
  const char* label;
  const char* ours;
  const char* reference;
  double goal;
};

// The console report, keeping each run's real time per iteration in seconds.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      seconds[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }

  std::map<std::string, double> seconds;
};

inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Comparison& c : comparisons) {
    auto ours = reporter.seconds.find(c.ours);
    auto reference = reporter.seconds.find(c.reference);
    if (ours == reporter.seconds.end() || reference == reporter.seconds.end() ||
        reference->second <= 0) {
      continue;
    }
    const double ratio = ours->second / reference->second;
    if (c.goal > 0) {
      std::printf("ratio %-44s %6.2fx  goal <= %.2fx: %s\n", c.label, ratio, c.goal,
                  ratio <= c.goal ? "met" : "MISSED");
    } else {
      std::printf("ratio %-44s %6.2fx\n", c.label, ratio);
    }
  }
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_ratio

// main: runs the benchmarks, then prints the comparisons (a braced list of Comparison).
#define ZT_BENCH_MAIN_WITH_RATIOS(...)                                                      \
  int main(int argc, char** argv) {                                                         \
    return bench_ratio::Main(argc, argv, std::vector<bench_ratio::Comparison> __VA_ARGS__); \
  }
