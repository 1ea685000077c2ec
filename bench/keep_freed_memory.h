// Keeps freed memory in the process for a benchmark run.
//
// glibc returns freed blocks of a few hundred KB to the system at once and faults them in again
// on the next allocation; in a virtual machine those page faults cost more than the work timed.
// Benchmarks that free and allocate such blocks in every iteration raise M_TRIM_THRESHOLD and
// M_MMAP_THRESHOLD before main, unless ZT_BENCH_MALLOC_DEFAULTS is set.
#pragma once

#include <malloc.h>

#include <cstdlib>

// Raises both thresholds to 64 MB; false (nothing changed) when ZT_BENCH_MALLOC_DEFAULTS is set.
inline bool keep_freed_memory() {
  if (std::getenv("ZT_BENCH_MALLOC_DEFAULTS") != nullptr) return false;
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  return true;
}
