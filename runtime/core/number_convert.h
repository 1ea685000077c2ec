// Narrowing conversions between the engine's own number types: 64-bit integers into 32 bits and
// doubles into floats, each with its rule for values past the narrower range. (The language's
// numbers into integers are in number.h.)
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// v, or the int32 limit on its side when it lies beyond the int32 range.
inline int32_t saturate_to_int32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// v rounded to single precision; beyond the largest float it becomes the infinity of its sign.
// NaN stays NaN.
inline float double_to_float(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

// v rounded to single precision; beyond the largest float (infinities included) it becomes the
// largest float of its sign. NaN stays NaN.
inline float double_to_float_saturating(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}
