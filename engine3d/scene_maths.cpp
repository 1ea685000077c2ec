// Single-precision helpers of the 3D scene (see scene_maths.h).
#include "engine3d/scene_maths.h"

#include <cmath>
#include <cstring>

#include "gl/sll.h"
#include "gl/sll_matrix.h"

Float3 colour_components(uint32_t colour) {
  return Float3{static_cast<float>(colour & 0xFFu) / 255.0f,
                static_cast<float>((colour >> 8) & 0xFFu) / 255.0f,
                static_cast<float>((colour >> 16) & 0xFFu) / 255.0f};
}

Float3 normalise_checked(Float3 v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(static_cast<double>(squared) > 1e-7)) return v;
  const float length = std::sqrt(squared);
  if (length == 0.0f) return v;
  return Float3{v.x / length, v.y / length, v.z / length};
}

float half_angle_tangent(float fov) {
  const float pi = 3.1415927f;
  const float h = fov > 0.0f ? fov * pi / 360.0f : fov * -pi / 360.0f;
  const float w = h * h;
  const float c1 = float_from_bits(0x3EAAAA6Au), c2 = float_from_bits(0x3E089804u),
              c3 = float_from_bits(0x3D5A9EC2u), c4 = float_from_bits(0x3CC93CBAu),
              c5 = float_from_bits(0x3B3E16BCu), c6 = float_from_bits(0x3C1BEC64u);
  return h * (1.0f + w * (c1 + w * (c2 + w * (c3 + w * (c4 + w * (c5 + w * c6))))));
}

float view_cone_of(float fov) {
  if (!(fov > 0.0f)) return std::tan(1.5533431f);
  const float a = fov + 5.0f;
  if (a > 89.0f) return static_cast<float>(std::tan(3.1066861152648926));
  return static_cast<float>(std::tan(static_cast<double>((a + a) / 57.29578f)));
}

FogRange linear_fog_range(float a, float b, float near, float far) {
  if (a != 0.0f) return FogRange{a, b};
  if (b != 0.0f) return FogRange{0.0f, b};
  return FogRange{near, far};
}

void matrix_identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void matrix_multiply(float m[16], const float n[16]) {
  float r[16];
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * n[4 * column + k];
      r[4 * column + row] = sum;
    }
  }
  std::memcpy(m, r, sizeof r);
}

void matrix_translate(float m[16], float x, float y, float z) {
  float t[16];
  matrix_identity(t);
  t[12] = x;
  t[13] = y;
  t[14] = z;
  matrix_multiply(m, t);
}

void matrix_rotate(float m[16], float angle, float x, float y, float z) {
  // The rotation the GL makes of the same arguments: the angle in its fixed-point radians
  // (whose product wraps for angles beyond about 6.8e8 degrees, so that nothing else would
  // match it there) with its sine and cosine; a coordinate axis by its sign, any other axis
  // normalised in fixed point, an axis too short for that giving no rotation.
  sll radians = sllDivide(sllMul(sllFromFloat(angle), SLL_PI), sllFromInt(180));
  SllVec3 axis = glVec3Make(sllFromFloat(x), sllFromFloat(y), sllFromFloat(z));
  const int nonzero = (axis.x != 0) + (axis.y != 0) + (axis.z != 0);
  if (nonzero == 0) return;
  if (nonzero == 1) {
    const sll component = axis.x != 0 ? axis.x : axis.y != 0 ? axis.y : axis.z;
    if (component < 0) radians = sllNeg(radians);
    x = axis.x != 0 ? 1.0f : 0.0f;
    y = axis.y != 0 ? 1.0f : 0.0f;
    z = axis.z != 0 ? 1.0f : 0.0f;
  } else {
    if (glVec3Normalize(&axis) != 0) return;
    x = sllToFloat(axis.x);
    y = sllToFloat(axis.y);
    z = sllToFloat(axis.z);
  }
  const float c = sllToFloat(sllCos(radians)), s = sllToFloat(sllSin(radians)), k = 1.0f - c;
  // clang-format off
  const float r[16] = {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0.0f,
                       x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0.0f,
                       x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0.0f,
                       0.0f,              0.0f,              0.0f,              1.0f};
  // clang-format on
  matrix_multiply(m, r);
}

void matrix_scale(float m[16], float x, float y, float z) {
  float t[16];
  matrix_identity(t);
  t[0] = x;
  t[5] = y;
  t[10] = z;
  matrix_multiply(m, t);
}
