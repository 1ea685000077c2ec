// Vector arithmetic on Float3 in single precision, shared by the whole 3D engine. Each operation
// keeps one order of operations and the build contracts no multiply-add, so a result has the
// same bits wherever it is computed.
#pragma once

#include <cmath>

#include "engine3d/float3.h"

inline Float3 f3_add(Float3 a, Float3 b) { return Float3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 f3_sub(Float3 a, Float3 b) { return Float3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 f3_scaled(Float3 a, float k) { return Float3{a.x * k, a.y * k, a.z * k}; }
// a + (b - a) t: the point a fraction t of the way from a to b.
inline Float3 f3_lerp(Float3 a, Float3 b, float t) {
  return Float3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline float f3_dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float3 f3_cross(Float3 a, Float3 b) {
  return Float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The plain square root of the squared length.
inline float f3_length(Float3 a) { return std::sqrt(f3_dot(a, a)); }
inline bool f3_finite(Float3 a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
// Corner k of a triangle given as nine floats.
inline Float3 f3_corner(const float* triangle, int k) {
  return Float3{triangle[3 * k], triangle[3 * k + 1], triangle[3 * k + 2]};
}
