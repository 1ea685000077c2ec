// The renderer clock and its source.
#include "gfx2d/renderer_clock.h"

#include <sys/time.h>

#include "gfx2d/opengl_rainbows.h"

namespace {

ClockReading read_gettimeofday() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  ClockReading r;
  r.seconds = tv.tv_sec;
  r.microseconds = tv.tv_usec;
  return r;
}

ClockSource clock_source = read_gettimeofday;

}  // namespace

ClockSource set_renderer_clock_source(ClockSource source) {
  const ClockSource previous = clock_source;
  // A null source restores gettimeofday, so clock_source is never null and
  // read_renderer_clock_source can call it unchecked.
  clock_source = source != nullptr ? source : read_gettimeofday;
  return previous;
}

ClockReading read_renderer_clock_source() { return clock_source(); }

double clock_ms_since(const ClockReading& now, const ClockReading& base) {
  // Both differences are signed, so a microsecond part below the base's borrows by itself: now {5
  // s, 200 us} and base {4 s, 900000 us} give 1000 - 899.8 = 100.2 ms.
  return static_cast<double>(now.seconds - base.seconds) * 1000.0 +
         static_cast<double>(now.microseconds - base.microseconds) / 1000.0;
}

double renderer_clock_ms() {
  const ClockReading base = renderer_2d != nullptr ? renderer_2d->time_base : ClockReading{};
  return clock_ms_since(read_renderer_clock_source(), base);
}
