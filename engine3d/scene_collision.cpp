// The object collision tests of the scene: a world-space box, sphere, ray or cone taken into
// each mesh's own space through the inverse of the transform stack's matrix, then tested
// against the triangles of one animation frame's render vertices.
#include "engine3d/scene_collision.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine3d/collision_geometry.h"
#include "engine3d/collision_matrix.h"
#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"

float collision_inverse[16] = {};
Float3 collision_point = {0.0f, 0.0f, 0.0f};

namespace {

// The degrees-to-radians divisor of the cone's half angle.
constexpr float kDegreesPerRadian = 57.29578f;

// The frame's render vertices when the mesh has that frame and it holds a triangle; else null.
const GrowArray<MeshVertex>* test_vertices(const MeshObjectX& mesh, int32_t frame) {
  if (frame < 0 || frame >= mesh.frames.used) return nullptr;
  const GrowArray<MeshVertex>& v = mesh.frames[frame].render_vertices;
  return v.used > 2 ? &v : nullptr;
}

// Triangle k of a render array as nine floats.
void triangle_floats(const GrowArray<MeshVertex>& v, int32_t k, float out[9]) {
  for (int corner = 0; corner < 3; ++corner) {
    const Float3& p = v[3 * k + corner].position;
    out[3 * corner] = p.x;
    out[3 * corner + 1] = p.y;
    out[3 * corner + 2] = p.z;
  }
}

float squared(float v) { return v * v; }

float squared_distance(Float3 a, Float3 b) {
  const Float3 d = f3_sub(a, b);
  return f3_dot(d, d);
}

// A vector attached to the point p, taken into object space as (p + d)' - p'.
Float3 object_vector(const float inverse[16], Float3 p, Float3 p_object, Float3 d) {
  Float3 end = f3_add(p, d);
  transform_to_object_space(inverse, end);
  return f3_sub(end, p_object);
}

// The ray rule: the nearest positive distance, else the negative one nearest to 0, else 0.
struct RayHits {
  float positive = 0.0f;
  float negative = 0.0f;

  void Add(float t) {
    if (t > 0.0f && (positive == 0.0f || t < positive)) positive = t;
    if (t < 0.0f && (negative == 0.0f || t > negative)) negative = t;
  }
  float Result() const { return positive != 0.0f ? positive : negative; }
};

}  // namespace

bool invert_object_matrix(float matrix[16]) {
  float inverse[16];
  if (!invert_affine(matrix, inverse)) return false;
  std::memcpy(matrix, inverse, sizeof inverse);
  std::memcpy(collision_inverse, inverse, sizeof inverse);
  return true;
}

void transform_to_object_space(const float m[16], Float3& p) {
  const Float3 q = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  p = q;
  collision_point = q;
}

bool Rainbows3D::ObjectInverse(float matrix[16]) const {
  glPushMatrix();
  glLoadIdentity();
  ApplyTransformStack();
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  glPopMatrix();
  return invert_object_matrix(matrix);
}

int Rainbows3D::CollideBoxMesh(MeshObjectX& mesh, int32_t frame, const Float3* centre,
                               const Float3* axis_a, const Float3* axis_b, const Float3* axis_c) {
  const GrowArray<MeshVertex>* v = test_vertices(mesh, frame);
  if (v == nullptr || !f3_finite(*centre) || !f3_finite(*axis_a) || !f3_finite(*axis_b) ||
      !f3_finite(*axis_c)) {
    return 0;
  }
  float inverse[16];
  if (!ObjectInverse(inverse)) return 0;
  Float3 c = *centre;
  transform_to_object_space(inverse, c);
  const Float3 a = object_vector(inverse, *centre, c, *axis_a);
  const Float3 b = object_vector(inverse, *centre, c, *axis_b);
  const Float3 d = object_vector(inverse, *centre, c, *axis_c);
  // The box's corners lie within the sum of its half-axes' lengths, whatever their angles.
  const MeshFrame& f = mesh.frames[frame];
  const float reach = f3_length(a) + f3_length(b) + f3_length(d);
  if (squared(reach + f.radius) < squared_distance(c, f.centre)) return 0;
  for (int32_t k = 0; k < v->used / 3; ++k) {
    const MeshVertex* t = &(*v)[3 * k];
    if (box_triangle_overlap(c, a, b, d, t[0].position, t[1].position, t[2].position) != 0) {
      return 1;
    }
  }
  return 0;
}

int Rainbows3D::CollideSphereMesh(MeshObjectX& mesh, int32_t frame, float radius, float x, float y,
                                  float z) {
  const GrowArray<MeshVertex>* v = test_vertices(mesh, frame);
  Float3 c = {x, y, z};
  if (v == nullptr || !f3_finite(c) || !std::isfinite(radius) || radius < 0.0f) return 0;
  float inverse[16];
  if (!ObjectInverse(inverse)) return 0;
  transform_to_object_space(inverse, c);
  // The sphere in object space is an ellipsoid under an uneven scale: the largest stretch
  // gives a sphere around it.
  const float r = radius * largest_stretch(inverse);
  const MeshFrame& f = mesh.frames[frame];
  if (squared(r + f.radius) < squared_distance(c, f.centre)) return 0;
  if (!(squared(r) < squared_distance(c, (*v)[0].position))) return 1;
  float triangle[9];
  for (int32_t k = 0; k < v->used / 3; ++k) {
    triangle_floats(*v, k, triangle);
    if (sphere_polygon_collide(triangle, c, 3, r) != 0) return 1;
  }
  return 0;
}

float Rainbows3D::CollideRayMesh(MeshObjectX& mesh, int32_t frame, float sx, float sy, float sz,
                                 float dx, float dy, float dz) {
  const GrowArray<MeshVertex>* v = test_vertices(mesh, frame);
  const Float3 start = {sx, sy, sz};
  const Float3 direction = normalise_checked(Float3{dx, dy, dz});
  if (v == nullptr || !f3_finite(start) || !f3_finite(direction)) return 0.0f;
  float inverse[16];
  if (!ObjectInverse(inverse)) return 0.0f;
  Float3 s = start, e = f3_add(start, direction);
  transform_to_object_space(inverse, s);
  transform_to_object_space(inverse, e);
  // An affine map keeps ratios along a line, so the parameter is the world distance.
  RayHits hits;
  float triangle[9];
  for (int32_t k = 0; k < v->used / 3; ++k) {
    triangle_floats(*v, k, triangle);
    hits.Add(segment_triangle_hit(triangle, s, e));
  }
  return hits.Result();
}

float Rainbows3D::CollideConeMesh(MeshObjectX& mesh, int32_t frame, float ax, float ay, float az,
                                  float dx, float dy, float dz, float half_angle) {
  const GrowArray<MeshVertex>* v = test_vertices(mesh, frame);
  const Float3 apex = {ax, ay, az};
  const Float3 direction = normalise_checked(Float3{dx, dy, dz});
  if (v == nullptr || !f3_finite(apex) || !f3_finite(direction) || !std::isfinite(half_angle)) {
    return 0.0f;
  }
  const float cos_half_angle = std::cos(half_angle / kDegreesPerRadian);
  float inverse[16];
  if (!ObjectInverse(inverse)) return 0.0f;
  Float3 a = apex;
  transform_to_object_space(inverse, a);
  // Under a scale the axis is no longer of unit length; the test needs one.
  const Float3 axis = normalise_checked(object_vector(inverse, apex, a, direction));
  float triangle[9];
  for (int32_t k = 0; k < v->used / 3; ++k) {
    triangle_floats(*v, k, triangle);
    if (cone_triangle_overlap(axis, a, cos_half_angle, triangle) != 0) return 1.0f;
  }
  return 0.0f;
}

int Rainbows3D::CollideBox(int32_t slot, int32_t frame, const Float3* centre, const Float3* axis_a,
                           const Float3* axis_b, const Float3* axis_c) {
  ObjectSlot* s = Slot(slot);
  if (s == nullptr) return 0;
  for (int32_t i = 0; i < s->meshes.used; ++i) {
    if (CollideBoxMesh(s->meshes[i], frame, centre, axis_a, axis_b, axis_c) != 0) return 1;
  }
  return 0;
}

int Rainbows3D::CollideSphere(int32_t slot, int32_t frame, float radius, float x, float y,
                              float z) {
  ObjectSlot* s = Slot(slot);
  if (s == nullptr) return 0;
  for (int32_t i = 0; i < s->meshes.used; ++i) {
    if (CollideSphereMesh(s->meshes[i], frame, radius, x, y, z) != 0) return 1;
  }
  return 0;
}

float Rainbows3D::CollideRay(int32_t slot, int32_t frame, float sx, float sy, float sz, float dx,
                             float dy, float dz) {
  ObjectSlot* s = Slot(slot);
  if (s == nullptr) return 0.0f;
  RayHits hits;
  for (int32_t i = 0; i < s->meshes.used; ++i) {
    hits.Add(CollideRayMesh(s->meshes[i], frame, sx, sy, sz, dx, dy, dz));
  }
  return hits.Result();
}

float Rainbows3D::CollideCone(int32_t slot, int32_t frame, float ax, float ay, float az, float dx,
                              float dy, float dz, float half_angle) {
  ObjectSlot* s = Slot(slot);
  if (s == nullptr) return 0.0f;
  for (int32_t i = 0; i < s->meshes.used; ++i) {
    if (CollideConeMesh(s->meshes[i], frame, ax, ay, az, dx, dy, dz, half_angle) != 0.0f) {
      return 1.0f;
    }
  }
  return 0.0f;
}
