// The draw cull of the 3D scene: a bounding sphere, taken to eye space through the whole
// modelview (camera and transform stack), tested against a cone about the line of sight that
// holds the whole perspective frustum, or against the cylinder that holds an orthographic box.
// The test is conservative: whatever the view volume shows is kept.
#pragma once

#include <cstdint>

#include "engine3d/float3.h"

// What the cull knows of the view volume; set by the 3D frame set-up.
struct ViewCull {
  // 0 until a frame was set up: nothing is culled.
  uint8_t ready = 0;
  // 1 for an orthographic projection.
  uint8_t ortho = 0;
  // Tangent of the cone's half-angle (perspective); at least the frustum's corner tangent.
  float cone_tangent = 0.0f;
  // Radius of the cylinder about the line of sight (orthographic): the box's half-diagonal.
  float ortho_radius = 0.0f;
};

// The cull of a 3D frame: fov in degrees (<= 0 orthographic), the scene's visibility-cone
// factor, the projection's half-angle tangent, its aspect ratio and near distance.
ViewCull make_view_cull(float fov, float view_cone, float tangent, float aspect, float near);

// A sphere.
struct Sphere {
  Float3 centre;
  float radius;
};

// The sphere taken through the column-order matrix m: the centre transformed, the radius
// scaled by a bound of the matrix's largest stretch (exact for rotations and axis scales).
Sphere transform_sphere(const float m[16], Sphere s);

// The smallest sphere about the midpoint of the two centres that holds both spheres, and with
// them every point between a point of one and the matching point of the other.
Sphere enclose_spheres(Sphere a, Sphere b);

// True unless the eye-space sphere lies wholly outside the view volume's cone or cylinder
// (the eye at the origin, looking along -z).
bool sphere_in_view(const ViewCull& cull, Sphere eye);
