// Frame choice of object drawing (see scene_frames.h).
#include "engine3d/scene_frames.h"

#include <cmath>

#include "runtime/core/number.h"

namespace {

int32_t clamp_frame(int64_t frame, int32_t count) {
  if (frame < 0) return 0;
  if (frame > int64_t{count} - 1) return count - 1;
  return static_cast<int32_t>(frame);
}

// The value, or 0 when it is not a finite number.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

FrameChoice choose_frames(int32_t a, int32_t b, float factor, uint8_t tween, int32_t count) {
  int64_t first = a, second = b;
  factor = finite_or_zero(factor);
  if (tween != 0) {
    if (factor > 1.0f || factor < 0.0f) {
      factor = static_cast<float>(std::fabs(std::fmod(static_cast<double>(factor), 1.0)));
    }
    float pos = static_cast<float>(a) + static_cast<float>(int64_t{b} - int64_t{a}) * factor;
    // A position before the first frame is the first frame itself: truncated toward zero it
    // would weigh the frames by more than 1 and draw beyond them. From 0 up the fraction lies
    // in 0..1, and so do the weights below.
    if (pos < 0.0f) pos = 0.0f;
    const int64_t i = to_int64(static_cast<double>(pos));
    const float fraction = static_cast<float>(static_cast<double>(pos) - static_cast<double>(i));
    if (a < b) {
      // Going up: the weight of frame i is 1 - fraction.
      factor = 1.0f - fraction;
      second = i;
      first = i + 1;
    } else if (b < a) {
      factor = fraction;
      second = i + 1;
      first = i;
    } else {
      factor = 0.0f;
      second = a;
      first = b;
    }
  }
  return FrameChoice{clamp_frame(first, count), clamp_frame(second, count), factor};
}
