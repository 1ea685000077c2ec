// Ray and sphere tests against an object of 2,000 triangles (a sphere of radius 1 in 20 rings
// of 50 quads, placed by a transform-stack rotation and translation): Rainbows3D::CollideRay
// and CollideSphere per test against a plain brute-force loop written here over the same
// triangles already in world space (Moller-Trumbore crossings keeping the nearest one ahead,
// and the closest point of each triangle for spheres, stopping at the first contact). The
// scene's tests also rebuild and invert the object matrix through the GL each time. Each test
// against the reference in alternating rounds on CPU time (bench/ratio_report.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/gl/gl_bench_context.h"
#include "bench/ratio_report.h"
#include "engine3d/rainbows3d.h"

namespace {

constexpr int kRings = 20;
constexpr int kSegments = 50;
constexpr int kSlot = 1;
constexpr int kShapes = 1024;

struct V3 {
  float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 add_scaled(V3 a, V3 d, float t) { return {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t}; }

// The placement: 30 degrees about z, then moved to (2, 1, -3).
V3 place(V3 p) {
  const float c = std::cos(30.0f / 57.29578f), s = std::sin(30.0f / 57.29578f);
  return {c * p.x - s * p.y + 2, s * p.x + c * p.y + 1, p.z - 3};
}

struct Fixture {
  Rainbows3D scene{nullptr};
  std::vector<V3> world;  // three corners a triangle
  std::vector<V3> ray_starts, ray_directions, sphere_centres;
  std::vector<float> sphere_radii;

  Fixture() {
    gl_bench_context();
    ObjectSlot& slot = scene.object_slots[kSlot];
    slot.ResizeMeshes(1);
    slot.meshes.used = 1;
    MeshObjectX& mesh = slot.meshes[0];
    mesh.frames.Append(MeshFrame());
    MeshFrame& frame = mesh.frames[0];
    auto point = [](int ring, int segment) {
      const float a = 3.1415927f * ring / kRings, b = 6.2831853f * segment / kSegments;
      return V3{std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a)};
    };
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const V3 q[4] = {point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1)};
        for (int k : {0, 1, 2, 0, 2, 3}) {
          MeshVertex v;
          v.position = Float3{q[k].x, q[k].y, q[k].z};
          frame.render_vertices.Append(v);
          world.push_back(place(q[k]));
        }
      }
    }
    mesh.ComputeFrameBounds();
    scene.Translate(2, 1, -3);
    scene.Rotate(30, 0, 0, 1);

    // Rays from around the object towards points near it (most hit), spheres near its surface
    // (about half touch it) and inside it (none does, every triangle is tried).
    std::mt19937 g(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < kShapes; ++i) {
      const V3 s = place({3 * u(g), 3 * u(g), 3 * u(g)});
      const V3 target = place({0.8f * u(g), 0.8f * u(g), 0.8f * u(g)});
      ray_starts.push_back(s);
      ray_directions.push_back(sub(target, s));
      const float radius = 0.05f + 0.1f * (u(g) + 1);
      const float at = (i % 2 == 0) ? 1.0f + 0.3f * u(g) : 0.5f;
      V3 d = {u(g), u(g), u(g)};
      const float len = std::sqrt(dot(d, d)) + 1e-6f;
      sphere_centres.push_back(place({d.x / len * at, d.y / len * at, d.z / len * at}));
      sphere_radii.push_back(radius);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Nearest crossing ahead of the start (unit direction), 0 when none.
float reference_ray(const std::vector<V3>& t, V3 s, V3 d) {
  const float len = std::sqrt(dot(d, d));
  d = {d.x / len, d.y / len, d.z / len};
  float nearest = 0;
  for (size_t k = 0; k < t.size(); k += 3) {
    const V3 e1 = sub(t[k + 1], t[k]), e2 = sub(t[k + 2], t[k]);
    const V3 p = cross(d, e2);
    const float det = dot(e1, p);
    if (det == 0) continue;
    const float inv = 1 / det;
    const V3 tv = sub(s, t[k]);
    const float bu = dot(tv, p) * inv;
    if (bu < 0 || bu > 1) continue;
    const V3 q = cross(tv, e1);
    const float bv = dot(d, q) * inv;
    if (bv < 0 || bu + bv > 1) continue;
    const float r = dot(e2, q) * inv;
    if (r > 0 && (nearest == 0 || r < nearest)) nearest = r;
  }
  return nearest;
}

// The closest point of the triangle a b c to p (by its Voronoi regions).
V3 closest_on_triangle(V3 p, V3 a, V3 b, V3 c) {
  const V3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const float d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const V3 bp = sub(p, b);
  const float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return add_scaled(a, ab, d1 / (d1 - d3));
  const V3 cp = sub(p, c);
  const float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return add_scaled(a, ac, d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return add_scaled(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  }
  const float denom = 1 / (va + vb + vc);
  return add_scaled(add_scaled(a, ab, vb * denom), ac, vc * denom);
}

int reference_sphere(const std::vector<V3>& t, V3 c, float r) {
  for (size_t k = 0; k < t.size(); k += 3) {
    const V3 q = sub(c, closest_on_triangle(c, t[k], t[k + 1], t[k + 2]));
    if (dot(q, q) < r * r) return 1;
  }
  return 0;
}

// Each side's unit runs the test for all kShapes rays or spheres.
void collide_rays() {
  Fixture& f = fixture();
  for (int i = 0; i < kShapes; ++i) {
    const V3 s = f.ray_starts[i], d = f.ray_directions[i];
    benchmark::DoNotOptimize(f.scene.CollideRay(kSlot, 0, s.x, s.y, s.z, d.x, d.y, d.z));
  }
}

void reference_rays() {
  Fixture& f = fixture();
  for (int i = 0; i < kShapes; ++i) {
    benchmark::DoNotOptimize(reference_ray(f.world, f.ray_starts[i], f.ray_directions[i]));
  }
}

void collide_spheres() {
  Fixture& f = fixture();
  for (int i = 0; i < kShapes; ++i) {
    const V3 c = f.sphere_centres[i];
    benchmark::DoNotOptimize(f.scene.CollideSphere(kSlot, 0, f.sphere_radii[i], c.x, c.y, c.z));
  }
}

void reference_spheres() {
  Fixture& f = fixture();
  for (int i = 0; i < kShapes; ++i) {
    benchmark::DoNotOptimize(reference_sphere(f.world, f.sphere_centres[i], f.sphere_radii[i]));
  }
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"CollideRay", "ray test / brute-force loop", collide_rays, reference_rays},
    {"CollideSphere", "sphere test / brute-force loop", collide_spheres, reference_spheres},
})
