// The renderer clock: wall-clock milliseconds relative to the 2D renderer's time base, read
// through one replaceable clock source (gettimeofday unless another source is installed).
// Frame pacing, the engine's frame timers and the frame commands all read it here.
#pragma once

#include <cstdint>

// One reading of the wall clock, as gettimeofday gives it.
struct ClockReading {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};

// A wall-clock source.
using ClockSource = ClockReading (*)();

// Installs the clock source (null: gettimeofday again); returns the one it replaces.
ClockSource set_renderer_clock_source(ClockSource source);

// One reading of the installed source.
ClockReading read_renderer_clock_source();

// Milliseconds of the reading since the base: (s - base s) x 1000 + (us - base us) / 1000.
double clock_ms_since(const ClockReading& now, const ClockReading& base);

// The renderer clock now, relative to renderer_2d's time base (base 0 without a renderer).
double renderer_clock_ms();
