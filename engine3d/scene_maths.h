// Single-precision helpers of the 3D scene: guarded normalisation, the projection's half-angle
// tangent, the visibility-cone factor, the linear fog range and 4 x 4 matrices in the GL's
// column order (element [4 * column + row]).
#pragma once

#include <cstdint>

#include "engine3d/float3.h"
#include "runtime/core/byte_order.h"

// The red, green and blue components 0..1 of a colour 0xBBGGRR.
Float3 colour_components(uint32_t colour);

// v divided by its length when its squared length, compared in double, exceeds 1e-7 and the
// length is not 0; otherwise v unchanged.
Float3 normalise_checked(Float3 v);

// tan(|fov| / 2) for a field of view in degrees, by the odd series in single precision that the
// projection set-up uses.
float half_angle_tangent(float fov);

// The visibility-cone factor of a field of view: tan(2 (fov + 5)) in degrees, tan(178 degrees)
// once fov + 5 passes 89, and tan(89 degrees) for an orthographic view (fov <= 0).
float view_cone_of(float fov);

// The start and end of linear fog: (a, b) when a is not 0, (0, b) when only b is not 0, the
// near and far planes when both are 0.
struct FogRange {
  float start;
  float end;
};
FogRange linear_fog_range(float a, float b, float near, float far);

// m := identity.
void matrix_identity(float m[16]);
// m := m x n (n may not be m).
void matrix_multiply(float m[16], const float n[16]);
// m := m x the translation, the rotation (degrees about the axis, none for a zero axis) or the
// scale, as glTranslatef, glRotatef and glScalef change the GL matrix; the rotation takes its
// angle, sine and cosine as the GL does, so that they agree at every angle.
void matrix_translate(float m[16], float x, float y, float z);
void matrix_rotate(float m[16], float angle, float x, float y, float z);
void matrix_scale(float m[16], float x, float y, float z);
