// The clocks the benchmarks measure with: the CPU time of the whole process (all its threads,
// CLOCK_PROCESS_CPUTIME_ID), which another program's load on a shared machine moves far less
// than real time, and the process's page faults so far.
#pragma once

#include <sys/resource.h>
#include <time.h>

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double process_page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}
