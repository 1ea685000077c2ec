// Argument conversions of the 2D commands. Internal to gfx2d.
#pragma once

#include <cstdint>

#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"

// A slot or font number clamped to 0..15.
inline int32_t clamp_font(double n) {
  const int32_t f = to_int32(n);
  return f < 0 ? 0 : (f > 15 ? 15 : f);
}
