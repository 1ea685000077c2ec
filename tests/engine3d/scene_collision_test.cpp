// The scene's object collision tests: closed cubes of exact render vertices placed by the
// transform stack, checked against a model of the same cubes placed in world space in double
// (ray crossings and nearest distances computed here), the edge cases of the slot forms (a
// sphere around a render vertex, rays from inside the closed cube, frames and slots out of
// range), a singular object matrix and shape values that are not finite.
#include "engine3d/scene_collision.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine3d/collision_geometry.h"
#include "engine3d/rainbows3d.h"
#include "tests/engine3d/scene_test_support.h"

namespace {

using scene_test::SceneTest;
using D3 = std::array<double, 3>;

// The twelve triangles of the cube centre +- half, as corner triples.
std::vector<std::array<D3, 3>> cube_triangles(D3 c, double h) {
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  auto corner = [&](int k) {
    return D3{c[0] + ((k & 1) ? h : -h), c[1] + ((k & 2) ? h : -h), c[2] + ((k & 4) ? h : -h)};
  };
  std::vector<std::array<D3, 3>> out;
  for (const auto& f : faces) {
    out.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    out.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
  }
  return out;
}

// Appends frames of the cube's triangles (one a frame, each frame the cube moved along x by
// the frame number) to the mesh, with bounds.
void cube_frames(MeshObjectX& mesh, D3 c, double h, int frames = 1) {
  for (int f = 0; f < frames; ++f) {
    ASSERT_TRUE(mesh.frames.Append(MeshFrame()));
    MeshFrame& frame = mesh.frames[mesh.frames.used - 1];
    for (const auto& t : cube_triangles(D3{c[0] + f, c[1], c[2]}, h)) {
      for (const D3& p : t) {
        MeshVertex v;
        v.position = Float3{float(p[0]), float(p[1]), float(p[2])};
        ASSERT_TRUE(frame.render_vertices.Append(v));
      }
    }
  }
  mesh.ComputeFrameBounds();
}

D3 sub(D3 a, D3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(D3 a, D3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 cross(D3 a, D3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Distance from p to the segment a b.
double segment_distance(D3 p, D3 a, D3 b) {
  const D3 ab = sub(b, a);
  const double t = std::max(0.0, std::min(1.0, dot(sub(p, a), ab) / dot(ab, ab)));
  const D3 q = {a[0] + ab[0] * t, a[1] + ab[1] * t, a[2] + ab[2] * t};
  return std::sqrt(dot(sub(p, q), sub(p, q)));
}

// Distance from p to the triangle: to the plane when the foot lies inside, else to an edge.
double triangle_distance(D3 p, const std::array<D3, 3>& t) {
  const D3 n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
  const double plane = dot(sub(p, t[0]), n) / std::sqrt(dot(n, n));
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    if (dot(cross(sub(t[(k + 1) % 3], t[k]), sub(p, t[k])), n) < 0) inside = false;
  }
  if (inside) return std::fabs(plane);
  return std::min({segment_distance(p, t[0], t[1]), segment_distance(p, t[1], t[2]),
                   segment_distance(p, t[2], t[0])});
}

// The ray rule over world triangles: nearest positive crossing, else nearest negative, else 0.
double ray_model(D3 s, D3 d, const std::vector<std::array<D3, 3>>& triangles) {
  const double len = std::sqrt(dot(d, d));
  d = {d[0] / len, d[1] / len, d[2] / len};
  double positive = 0, negative = 0;
  for (const auto& t : triangles) {
    const D3 e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
    const D3 pv = cross(d, e2);
    const double det = dot(e1, pv);
    if (std::fabs(det) < 1e-12) continue;
    const D3 tv = sub(s, t[0]);
    const double u = dot(tv, pv) / det;
    const D3 qv = cross(tv, e1);
    const double v = dot(d, qv) / det;
    if (u < 0 || v < 0 || u + v > 1) continue;
    const double r = dot(e2, qv) / det;
    if (r > 0 && (positive == 0 || r < positive)) positive = r;
    if (r < 0 && (negative == 0 || r > negative)) negative = r;
  }
  return positive != 0 ? positive : negative;
}

class ObjectTests : public SceneTest {
 protected:
  // Puts n empty meshes into the slot and returns the first.
  MeshObjectX& Meshes(int32_t slot, int32_t n) {
    ObjectSlot& s = scene->object_slots[slot];
    EXPECT_TRUE(s.ResizeMeshes(n));
    s.meshes.used = n;
    return s.meshes[0];
  }
  int Box(int32_t slot, Float3 c, float h, int32_t frame = 0) {
    const Float3 a = {h, 0, 0}, b = {0, h, 0}, d = {0, 0, h};
    return scene->CollideBox(slot, frame, &c, &a, &b, &d);
  }
};

TEST_F(ObjectTests, PlacedObjectAgreesWithTheWorldModel) {
  cube_frames(Meshes(1, 1), D3{0, 0, 0}, 1);
  // Translate, rotate 30 degrees about (0, 1, 1), uniform scale 2; in world space in double.
  // (A translate or a scale drops the level's rotations: the rotation comes last.)
  scene->Scale(2, 2, 2);
  scene->Translate(3, -1, 5);
  scene->Rotate(30, 0, 1, 1);
  const double angle = 30 * M_PI / 180, k = 1 / std::sqrt(2.0), co = std::cos(angle),
               si = std::sin(angle);
  const double ax[3] = {0, k, k};
  auto place = [&](D3 p) {
    D3 q = {p[0] * 2, p[1] * 2, p[2] * 2};
    const D3 a = {ax[0], ax[1], ax[2]};
    const D3 c = cross(a, q);
    const double along = dot(a, q) * (1 - co);
    return D3{q[0] * co + c[0] * si + a[0] * along + 3, q[1] * co + c[1] * si + a[1] * along - 1,
              q[2] * co + c[2] * si + a[2] * along + 5};
  };
  std::vector<std::array<D3, 3>> world;
  for (auto t : cube_triangles(D3{0, 0, 0}, 1))
    world.push_back({place(t[0]), place(t[1]), place(t[2])});

  const std::vector<float> before = scene_test::modelview();
  std::mt19937 g(11);
  std::uniform_real_distribution<float> around(-4, 4), dir(-1, 1), radius(0.1f, 2.5f);
  int ray_hits = 0, sphere_hits = 0, sphere_misses = 0, box_hits = 0, box_misses = 0;
  for (int i = 0; i < 300; ++i) {
    const D3 s = {3 + around(g), -1 + around(g), 5 + around(g)};
    // Rays aimed near the object's centre, so that many hit.
    const D3 d = {3 - s[0] + dir(g), -1 - s[1] + dir(g), 5 - s[2] + dir(g)};
    const double want = ray_model(s, d, world);
    const float got = scene->CollideRay(1, 0, float(s[0]), float(s[1]), float(s[2]), float(d[0]),
                                        float(d[1]), float(d[2]));
    EXPECT_NEAR(got, want, 2e-3) << "ray " << i;
    if (want > 0) ++ray_hits;

    const float r = radius(g);
    double nearest = 1e9;
    for (const auto& t : world) nearest = std::min(nearest, triangle_distance(s, t));
    const int sphere = scene->CollideSphere(1, 0, r, float(s[0]), float(s[1]), float(s[2]));
    if (nearest < r - 1e-3) {
      EXPECT_EQ(sphere, 1) << "sphere " << i;
      ++sphere_hits;
    } else if (nearest > r + 1e-3) {
      EXPECT_EQ(sphere, 0) << "sphere " << i;
      ++sphere_misses;
    }

    // World-axis boxes against the world triangles by the same box test.
    const Float3 c = {float(s[0]), float(s[1]), float(s[2])};
    const Float3 a = {r, 0, 0}, b = {0, r * 0.5f, 0}, e = {0, 0, r * 0.7f};
    int box_want = 0;
    for (const auto& t : world) {
      auto f = [](D3 p) { return Float3{float(p[0]), float(p[1]), float(p[2])}; };
      if (box_triangle_overlap(c, a, b, e, f(t[0]), f(t[1]), f(t[2])) != 0) box_want = 1;
    }
    EXPECT_EQ(scene->CollideBox(1, 0, &c, &a, &b, &e), box_want) << "box " << i;
    (box_want != 0 ? box_hits : box_misses) += 1;
  }
  EXPECT_GT(ray_hits, 100);
  EXPECT_GT(sphere_hits, 30);
  EXPECT_GT(sphere_misses, 30);
  EXPECT_GT(box_hits, 30);
  EXPECT_GT(box_misses, 30);
  // The GL matrices are left as they were.
  EXPECT_EQ(scene_test::modelview(), before);
}

TEST_F(ObjectTests, UnevenScaleKeepsEveryTrueContact) {
  // Scaled 4 along x: the radius grows by the largest stretch, never missing a contact.
  cube_frames(Meshes(1, 1), D3{0, 0, 0}, 1);
  scene->Scale(4, 1, 1);
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.6f, 4.5f, 0, 0), 1);  // 0.5 from the end face
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.4f, 0, 1.5f, 0), 0);  // 0.5 above the top
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.6f, 0, 1.5f, 0), 1);
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, -10, 0, 0, 1, 0, 0), 6.0f);
}

TEST_F(ObjectTests, SingularMatrixAndValuesNotFiniteAreNoHit) {
  cube_frames(Meshes(1, 1), D3{0, 0, 0}, 1);
  const float nan = std::nanf(""), inf = INFINITY;
  // Everything below touches the cube as it stands.
  ASSERT_EQ(scene->CollideSphere(1, 0, 0.5f, 0, 0, 1), 1);
  ASSERT_EQ(Box(1, Float3{0, 0, 1}, 0.5f), 1);
  ASSERT_NE(scene->CollideRay(1, 0, 0, 0, 5, 0, 0, -1), 0.0f);
  ASSERT_EQ(scene->CollideCone(1, 0, 0, 0, 5, 0, 0, -1, 10), 1.0f);
  EXPECT_EQ(scene->CollideSphere(1, 0, nan, 0, 0, 1), 0);
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.5f, 0, inf, 1), 0);
  EXPECT_EQ(scene->CollideSphere(1, 0, -0.5f, 0, 0, 1), 0);  // a negative radius
  EXPECT_EQ(Box(1, Float3{0, 0, nan}, 0.5f), 0);
  EXPECT_EQ(Box(1, Float3{0, 0, 1}, inf), 0);
  EXPECT_EQ(scene->CollideRay(1, 0, 0, 0, 5, 0, nan, -1), 0.0f);
  EXPECT_EQ(scene->CollideRay(1, 0, 0, 0, 5, 0, 0, 0), 0.0f);  // no direction
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 5, 0, 0, -1, nan), 0.0f);

  scene->Scale(0, 1, 1);
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.5f, 0, 0, 1), 0);
  EXPECT_EQ(Box(1, Float3{0, 0, 1}, 0.5f), 0);
  EXPECT_EQ(scene->CollideRay(1, 0, 0, 0, 5, 0, 0, -1), 0.0f);
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 5, 0, 0, -1, 10), 0.0f);
}

TEST_F(ObjectTests, EdgeCasesOfTheSlotForms) {
  MeshObjectX& mesh = Meshes(1, 1);
  cube_frames(mesh, D3{0, 0, 0}, 1, 2);
  // The first render vertex inside a tiny sphere: a hit before any triangle is tried.
  const Float3 v0 = mesh.frames[0].render_vertices[0].position;
  EXPECT_EQ(scene->CollideSphere(1, 0, 1e-6f, v0.x, v0.y, v0.z), 1);
  // From inside the closed cube: the exit face ahead; pointing away from it outside: the
  // nearest face behind, negative.
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 0, 0, 0, 1, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 0.5f, 0, 0, 0, 0, 2), 1.0f);  // unit distances
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 4, 0, 0, 1, 0, 0), -3.0f);
  EXPECT_EQ(scene->CollideRay(1, 0, 4, 5, 0, 1, 0, 0), 0.0f);

  // Frame 1 is the cube moved to x = 1; frame 2 (the count) and -1 are no hit.
  // (Boxes touch surfaces: a box wholly inside the closed cube meets no triangle.)
  EXPECT_EQ(Box(1, Float3{2, 0, 0}, 0.1f, 0), 0);
  EXPECT_EQ(Box(1, Float3{2, 0, 0}, 0.1f, 1), 1);
  for (int32_t frame : {2, -1}) {
    EXPECT_EQ(Box(1, Float3{0, 0, 0}, 2, frame), 0);
    EXPECT_EQ(scene->CollideSphere(1, frame, 2, 0, 0, 0), 0);
    EXPECT_EQ(scene->CollideRay(1, frame, 0, 0, 0, 1, 0, 0), 0.0f);
    EXPECT_EQ(scene->CollideCone(1, frame, 0, 0, 5, 0, 0, -1, 10), 0.0f);
  }
  // Slots outside the table, and an empty slot.
  for (int32_t slot : {-1, kObjectSlots, 2}) {
    EXPECT_EQ(Box(slot, Float3{0, 0, 0}, 2), 0);
    EXPECT_EQ(scene->CollideRay(slot, 0, 0, 0, 0, 1, 0, 0), 0.0f);
  }
}

TEST_F(ObjectTests, TransformStackPlacesTheObject) {
  cube_frames(Meshes(1, 1), D3{0, 0, 0}, 1);
  scene->PushTransform();
  scene->Translate(10, 0, 0);
  EXPECT_EQ(Box(1, Float3{1, 0, 0}, 0.5f), 0);
  EXPECT_EQ(Box(1, Float3{11, 0, 0}, 0.5f), 1);
  EXPECT_EQ(Box(1, Float3{11.4f, 0, 0}, 0.5f), 1);
  scene->PopTransform();
  EXPECT_EQ(Box(1, Float3{1, 0, 0}, 0.5f), 1);
  EXPECT_EQ(Box(1, Float3{11, 0, 0}, 0.5f), 0);
  // The inverse and the last point are kept: the shape's centre in object space.
  scene->Translate(2, 0, 0);
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.5f, 2, 0, 1), 1);
  EXPECT_FLOAT_EQ(collision_inverse[12], -2.0f);
  EXPECT_FLOAT_EQ(collision_point.x, 0.0f);
  EXPECT_FLOAT_EQ(collision_point.z, 1.0f);
}

TEST_F(ObjectTests, SlotsCombineTheirMeshes) {
  MeshObjectX& first = Meshes(1, 2);
  cube_frames(first, D3{0, 0, 0}, 1);
  cube_frames(scene->object_slots[1].meshes[1], D3{10, 0, 0}, 1);
  // Only the second mesh is touched.
  EXPECT_EQ(Box(1, Float3{11, 0, 0}, 0.5f), 1);
  EXPECT_EQ(scene->CollideSphere(1, 0, 0.5f, 10, 0, 1.2f), 1);
  EXPECT_EQ(scene->CollideCone(1, 0, 10, 0, 5, 0, 0, -1, 5), 1.0f);
  // The ray keeps the nearest distance over the meshes, ahead, then behind.
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 5, 0, 0, 1, 0, 0), 4.0f);
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 5, 0, 0, -1, 0, 0), 4.0f);
  EXPECT_FLOAT_EQ(scene->CollideRay(1, 0, 20, 0, 0, 1, 0, 0), -9.0f);
  // A mesh without the frame is passed over.
  ASSERT_TRUE(first.frames.Append(MeshFrame()));
  cube_frames(scene->object_slots[1].meshes[1], D3{20, 0, 0}, 1);
  EXPECT_EQ(Box(1, Float3{21, 0, 0}, 0.5f, 1), 1);
}

TEST_F(ObjectTests, ConeFollowsTheRotatedObject) {
  cube_frames(Meshes(1, 1), D3{3, 0, 0}, 0.5);
  // A narrow cone from the origin along x meets the cube at x = 3; turned 90 degrees about z,
  // the cube lies at y = 3 and only the cone along y meets it.
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 0, 1, 0, 0, 5), 1.0f);
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 0, 0, 1, 0, 5), 0.0f);
  scene->Rotate(90, 0, 0, 1);
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 0, 1, 0, 0, 5), 0.0f);
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 0, 0, 1, 0, 5), 1.0f);
  // A wide cone pointing away touches nothing.
  EXPECT_EQ(scene->CollideCone(1, 0, 0, 0, 0, 0, -1, 0, 60), 0.0f);
}

}  // namespace
