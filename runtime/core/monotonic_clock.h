// The monotonic clock in milliseconds, which every wait and time limit of the runtime counts by
// (the network layer, the network game, the download, the publication of unpacked pack entries).
#pragma once

#include <time.h>

#include <cstdint>

// Milliseconds of the monotonic clock.
inline int64_t monotonic_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
