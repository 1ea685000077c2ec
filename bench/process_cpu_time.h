// Process CPU time as a benchmark's iteration time: a benchmark registered with UseManualTime()
// makes a ProcessCpuIteration at the start of each iteration's timed work, and its destructor
// sets the CPU time the whole process spent since then (CLOCK_PROCESS_CPUTIME_ID) as the
// iteration's time. The ratios that bench/ratio_report.h prints are then ratios of CPU times,
// which another program's load on a shared machine moves far less than real time.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class ProcessCpuIteration {
 public:
  explicit ProcessCpuIteration(benchmark::State& state)
      : state_(state), start_(process_cpu_seconds()) {}
  ~ProcessCpuIteration() { state_.SetIterationTime(process_cpu_seconds() - start_); }
  ProcessCpuIteration(const ProcessCpuIteration&) = delete;
  ProcessCpuIteration& operator=(const ProcessCpuIteration&) = delete;

 private:
  benchmark::State& state_;
  double start_;
};
