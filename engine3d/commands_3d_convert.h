// Argument conversions of the 3D commands. Internal to engine3d.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The largest sprite slot a command passes on.
constexpr int32_t kLastSpriteSlot = 65535;

// A number rounded to single precision; beyond the float range it becomes an infinity.
inline float command_float(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}
