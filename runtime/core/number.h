// Conversions of the language's numbers (doubles) to integers, used by every command.
//
// To a signed integer: truncation toward zero, saturating at the type's limits, NaN gives 0.
// To an unsigned integer: 0 below zero (and for NaN), the largest value above the range.
// Truth values are 1.0 and 0.0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t to_int32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

inline uint32_t to_uint32(double v) {
  if (std::isnan(v) || v <= 0.0) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

inline int64_t to_int64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

inline int32_t to_int32(float v) { return to_int32(static_cast<double>(v)); }

inline double truth(bool b) { return b ? 1.0 : 0.0; }
