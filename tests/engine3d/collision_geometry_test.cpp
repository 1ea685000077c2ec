// The collision geometry's triangle tests against independent models written here: dense
// sampling of the triangle with exact point-to-box, point-to-sphere and point-in-cone tests
// (cases inside the sampling's uncertainty are skipped), and the line's plane crossing with
// barycentric coordinates in double. Then tables of the named geometric cases (touching,
// edge-on, separated, degenerate) and the plane and segment helpers.
#include "engine3d/collision_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Tri {
  Float3 p[3];
  void Floats(float out[9]) const {
    for (int k = 0; k < 3; ++k) {
      out[3 * k] = p[k].x;
      out[3 * k + 1] = p[k].y;
      out[3 * k + 2] = p[k].z;
    }
  }
};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Points of the triangle on a barycentric grid of n steps, and the largest distance from any
// point of the triangle to the nearest of them.
std::vector<std::array<double, 3>> samples(const Tri& t, int n, double* spacing) {
  std::vector<std::array<double, 3>> out;
  const double c[3][3] = {{t.p[0].x, t.p[0].y, t.p[0].z},
                          {t.p[1].x, t.p[1].y, t.p[1].z},
                          {t.p[2].x, t.p[2].y, t.p[2].z}};
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; i + j <= n; ++j) {
      const double a = double(i) / n, b = double(j) / n, w = 1 - a - b;
      out.push_back({w * c[0][0] + a * c[1][0] + b * c[2][0],
                     w * c[0][1] + a * c[1][1] + b * c[2][1],
                     w * c[0][2] + a * c[1][2] + b * c[2][2]});
    }
  }
  double longest = 0;
  for (int k = 0; k < 3; ++k) {
    const double* a = c[k];
    const double* b = c[(k + 1) % 3];
    longest =
        std::max(longest, std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                    (a[2] - b[2]) * (a[2] - b[2])));
  }
  *spacing = longest / n;
  return out;
}

// Distance from a point to the box centre + s a + t b + u c, s, t, u in [-1, 1], with
// orthogonal half-axes.
double box_distance(const std::array<double, 3>& p, Float3 centre, const Float3 axes[3]) {
  const double d[3] = {p[0] - centre.x, p[1] - centre.y, p[2] - centre.z};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    const double a[3] = {axes[k].x, axes[k].y, axes[k].z};
    const double len = std::sqrt(dot(a, a));
    const double along = std::fabs(dot(d, a) / len);
    if (along > len) sum += (along - len) * (along - len);
  }
  return std::sqrt(sum);
}

Float3 random_point(std::mt19937& g, float range) {
  std::uniform_real_distribution<float> u(-range, range);
  return Float3{u(g), u(g), u(g)};
}

Tri random_triangle(std::mt19937& g) {
  return Tri{{random_point(g, 1.5f), random_point(g, 1.5f), random_point(g, 1.5f)}};
}

// Half-axes of a box rotated by a random rotation (from a random unit quaternion) with random
// half-lengths.
void random_box_axes(std::mt19937& g, Float3 axes[3]) {
  std::normal_distribution<double> n(0, 1);
  double q[4] = {n(g), n(g), n(g), n(g)};
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= len;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                          {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                          {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
  std::uniform_real_distribution<double> half(0.1, 0.8);
  for (int k = 0; k < 3; ++k) {
    const double h = half(g);
    axes[k] = Float3{float(r[k][0] * h), float(r[k][1] * h), float(r[k][2] * h)};
  }
}

// Tallies a test's answers against a model that is sure of some cases and not of others: a
// case the model is sure of must agree.
struct Verdicts {
  int hits = 0, misses = 0;
  void Check(bool sure_hit, bool sure_miss, int got, int i) {
    if (sure_hit) {
      EXPECT_EQ(got, 1) << "case " << i;
      ++hits;
    } else if (sure_miss) {
      EXPECT_EQ(got, 0) << "case " << i;
      ++misses;
    }
  }
};

TEST(CollisionGeometry, BoxOverlapAgreesWithSampledDistance) {
  std::mt19937 g(27);
  Verdicts v;
  for (int i = 0; i < 400; ++i) {
    const Tri t = random_triangle(g);
    Float3 axes[3];
    random_box_axes(g, axes);
    const Float3 c = random_point(g, 1.5f);
    double spacing = 0;
    double nearest = 1e9;
    for (const auto& p : samples(t, 50, &spacing))
      nearest = std::min(nearest, box_distance(p, c, axes));
    const int got = box_triangle_overlap(c, axes[0], axes[1], axes[2], t.p[0], t.p[1], t.p[2]);
    v.Check(nearest == 0, nearest > spacing + 1e-4, got, i);
  }
  EXPECT_GT(v.hits + v.misses, 300);
}

TEST(CollisionGeometry, SphereContactAgreesWithSampledDistance) {
  std::mt19937 g(2027);
  Verdicts v;
  for (int i = 0; i < 400; ++i) {
    const Tri t = random_triangle(g);
    const Float3 c = random_point(g, 1.5f);
    const float r = std::uniform_real_distribution<float>(0.05f, 1.0f)(g);
    double spacing = 0;
    double nearest = 1e9;
    for (const auto& p : samples(t, 60, &spacing)) {
      nearest =
          std::min(nearest, std::sqrt((p[0] - c.x) * (p[0] - c.x) + (p[1] - c.y) * (p[1] - c.y) +
                                      (p[2] - c.z) * (p[2] - c.z)));
    }
    float floats[9];
    t.Floats(floats);
    v.Check(nearest<r - 1e-4, nearest - spacing> r + 1e-4, sphere_polygon_collide(floats, c, 3, r),
            i);
  }
  EXPECT_GT(v.hits, 40);
  EXPECT_GT(v.misses, 60);
}

TEST(CollisionGeometry, LineHitAgreesWithThePlaneCrossing) {
  std::mt19937 g(7);
  int hits = 0, misses = 0;
  for (int i = 0; i < 2000; ++i) {
    const Tri t = random_triangle(g);
    const Float3 p0 = random_point(g, 3.0f), p1 = random_point(g, 3.0f);
    // Plane crossing and barycentric coordinates in double.
    const double a[3] = {t.p[0].x, t.p[0].y, t.p[0].z};
    const double u[3] = {t.p[1].x - a[0], t.p[1].y - a[1], t.p[1].z - a[2]};
    const double v[3] = {t.p[2].x - a[0], t.p[2].y - a[1], t.p[2].z - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double d[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
    const double s0[3] = {p0.x - a[0], p0.y - a[1], p0.z - a[2]};
    const double denom = dot(n, d);
    if (std::fabs(denom) < 1e-3) continue;
    const double r = -dot(n, s0) / denom;
    const double w[3] = {s0[0] + r * d[0], s0[1] + r * d[1], s0[2] + r * d[2]};
    // w = s u + t v, solved through the normal's cross products.
    const double nn = dot(n, n);
    const double wxv[3] = {w[1] * v[2] - w[2] * v[1], w[2] * v[0] - w[0] * v[2],
                           w[0] * v[1] - w[1] * v[0]};
    const double uxw[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
    const double s = dot(wxv, n) / nn, tt = dot(uxw, n) / nn;
    const double margin = std::min({s, tt, 1 - s - tt});
    float floats[9];
    t.Floats(floats);
    const float got = segment_triangle_hit(floats, p0, p1);
    if (margin > 1e-3) {
      EXPECT_NEAR(got, r, 1e-3 * std::max(1.0, std::fabs(r))) << "case " << i;
      ++hits;
    } else if (margin < -1e-3) {
      EXPECT_EQ(got, 0.0f) << "case " << i;
      ++misses;
    }
  }
  EXPECT_GT(hits, 50);
  EXPECT_GT(misses, 200);
}

TEST(CollisionGeometry, ConeOverlapAgreesWithSampledAngles) {
  std::mt19937 g(99);
  Verdicts v;
  for (int i = 0; i < 400; ++i) {
    const Tri t = random_triangle(g);
    // The apex well away from the triangle keeps the sampled angles' uncertainty small.
    Float3 apex = random_point(g, 4.0f);
    Float3 axis = random_point(g, 1.0f);
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (len < 0.1f) continue;
    axis = Float3{axis.x / len, axis.y / len, axis.z / len};
    const double half = std::uniform_real_distribution<double>(0.1, 1.2)(g);
    double spacing = 0;
    double smallest_angle = 10, nearest = 1e9;
    for (const auto& p : samples(t, 60, &spacing)) {
      const double d[3] = {p[0] - apex.x, p[1] - apex.y, p[2] - apex.z};
      const double dist = std::sqrt(dot(d, d));
      nearest = std::min(nearest, dist);
      const double ax[3] = {axis.x, axis.y, axis.z};
      smallest_angle =
          std::min(smallest_angle, std::acos(std::max(-1.0, std::min(1.0, dot(d, ax) / dist))));
    }
    if (nearest < 0.5) continue;
    float floats[9];
    t.Floats(floats);
    v.Check(smallest_angle<half - 1e-3, smallest_angle> half + spacing / nearest + 1e-3,
            cone_triangle_overlap(axis, apex, float(std::cos(half)), floats), i);
  }
  EXPECT_GT(v.hits, 30);
  EXPECT_GT(v.misses, 30);
}

const Float3 kT0 = {0, 0, 0}, kT1 = {1, 0, 0}, kT2 = {0, 1, 0};
const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST(CollisionGeometry, PointInPolygonByTheAngleSum) {
  const Float3 corners[3] = {kT0, kT1, kT2};
  struct Case {
    Float3 p;
    int32_t count;
    bool inside;
    // clang-format off
  } cases[] = {
      {{0.3f, 0.3f, 0}, 3, true},      // inside
      {{0, 0, 0}, 3, false},           // on a corner
      {{2, 2, 0}, 3, false},           // outside, in the plane
      {{0.3f, 0.3f, 0.5f}, 3, false},  // above the plane
      {{0.3f, 0.3f, 0}, 0, false},     // no corners
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(point_in_polygon(c.p, corners, c.count), c.inside)
        << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST(CollisionGeometry, BoxCases) {
  struct Case {
    Float3 centre, a, b, c;
    Float3 t0, t1, t2;
    int overlap;
    // clang-format off
  } cases[] = {
      // Just short of the triangle's plane, then reaching through it.
      {{0.25f, 0.25f, 0.5f}, {0.3f, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.3f}, kT0, kT1, kT2, 0},
      {{0.25f, 0.25f, 0.5f}, {0.3f, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.6f}, kT0, kT1, kT2, 1},
      // Touching the plane exactly counts as overlap.
      {{0.25f, 0.25f, 0.5f}, {0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.5f}, kT0, kT1, kT2, 1},
      // Separated only by a cross axis: a box beyond the long edge, rotated 45 degrees.
      {{0.9f, 0.9f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, {0, 0, 0.1f}, kT0, kT1, kT2, 0},
      {{0.6f, 0.6f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, {0, 0, 0.1f}, kT0, kT1, kT2, 1},
      // Edge-on triangle (in the box's face plane x = 1) touching, and beyond it.
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 2, 0}, {1, 0, 2}, 1},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.01f, 0, 0}, {1.01f, 2, 0}, {1.01f, 0, 2}, 0},
      // A flat box (a zero half-axis) still overlaps what crosses it.
      {{0.2f, 0.2f, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0}, kT0, kT1, kT2, 1},
      // Degenerate triangles: a segment through the box, a point outside it.
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 0, 0}, {2, 0, 0}, {0, 0, 0}, 1},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, 0},
  };
  // clang-format on
  int i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(box_triangle_overlap(c.centre, c.a, c.b, c.c, c.t0, c.t1, c.t2), c.overlap)
        << "case " << i;
    ++i;
  }
}

TEST(CollisionGeometry, SphereCases) {
  struct Case {
    Float3 centre;
    float radius;
    float triangle[9];
    int contact;
    // clang-format off
  } cases[] = {
      {{0.2f, 0.2f, 0.5f}, 0.6f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1},  // over the face
      {{0.2f, 0.2f, 0.5f}, 0.5f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0},  // tangent to the plane
      {{0.2f, 0.2f, -0.5f}, 0.6f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1},  // from behind
      {{1.2f, 0, 0}, 0.3f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1},        // beside a corner, in the plane
      {{1.2f, -0.2f, 0.1f}, 0.2f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0},  // the corner out of reach
      {{0.6f, 0.6f, 0.1f}, 0.4f, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1},  // beyond the long edge, near it
      {{0.5f, 0, 0.5f}, 0.6f, {0, 0, 0, 1, 0, 0, 2, 0, 0}, 1},     // collinear corners: the segment
      {{0.5f, 0.3f, 0.5f}, 0.4f, {0, 0, 0, 1, 0, 0, 2, 0, 0}, 0},
  };
  // clang-format on
  int i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(sphere_polygon_collide(c.triangle, c.centre, 3, c.radius), c.contact) << "case " << i;
    ++i;
  }
  EXPECT_EQ(sphere_polygon_collide(kTriangle, Float3{0.2f, 0.2f, 0}, 2, 1.0f), 0);
}

TEST(CollisionGeometry, LineCases) {
  // In front of the triangle to behind it: inside (0, 1); both points behind the start's side
  // of the plane: the line still meets it, at a negative parameter.
  const float through =
      segment_triangle_hit(kTriangle, Float3{0.2f, 0.2f, 1}, Float3{0.2f, 0.2f, -1});
  EXPECT_FLOAT_EQ(through, 0.5f);
  const float behind =
      segment_triangle_hit(kTriangle, Float3{0.2f, 0.2f, 1}, Float3{0.2f, 0.2f, 2});
  EXPECT_FLOAT_EQ(behind, -1.0f);
  struct Case {
    float triangle[9];
    Float3 p0, p1;
    // clang-format off
  } misses[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.2f, 0.2f, 1}, {1.2f, 0.2f, 1}},  // parallel to the plane
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}},  // beside the long edge
      {{0, 0, 0, 1, 0, 0, 2, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, -1}},        // collinear corners
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}, {0, 0, -1}},              // one point
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0}, {0, 0, 1}},               // hit at the start
  };
  // clang-format on
  for (const Case& c : misses) EXPECT_EQ(segment_triangle_hit(c.triangle, c.p0, c.p1), 0.0f);
}

TEST(CollisionGeometry, ConeCases) {
  const Float3 down = {0, 0, -1};
  const float c30 = std::cos(30.0f / 57.29578f);
  // The apex on a corner: that corner lies in the cone (q = 0).
  EXPECT_EQ(cone_triangle_overlap(Float3{1, 0, 0}, kT0, c30, kTriangle), 1);
  // Above the face, pointing at it / away from it.
  EXPECT_EQ(cone_triangle_overlap(down, Float3{0.3f, 0.3f, 1}, c30, kTriangle), 1);
  EXPECT_EQ(cone_triangle_overlap(Float3{0, 0, 1}, Float3{0.3f, 0.3f, 1}, c30, kTriangle), 0);
  // The cone reaches the triangle through an edge only (no corner inside): a narrow cone
  // aimed at the middle of the edge from the side.
  const float c5 = std::cos(5.0f / 57.29578f);
  EXPECT_EQ(cone_triangle_overlap(Float3{0, 1, 0}, Float3{0.5f, -3, 0}, c5, kTriangle), 1);
  // Through the face only: a cone of 0.1 degrees at the face's middle from far above, every
  // corner and edge outside it.
  const float c01 = std::cos(0.1f / 57.29578f);
  EXPECT_EQ(cone_triangle_overlap(down, Float3{0.3f, 0.3f, 50}, c01, kTriangle), 1);
  EXPECT_EQ(cone_triangle_overlap(down, Float3{1.3f, 1.3f, 50}, c01, kTriangle), 0);
  // Beside the triangle.
  EXPECT_EQ(cone_triangle_overlap(down, Float3{3, 3, 1}, c5, kTriangle), 0);
}

TEST(CollisionGeometry, PlaneAndSegmentHelpers) {
  float distance = 0;
  const Float3 up = {0, 0, 1}, origin = {0, 0, 0};
  EXPECT_EQ(sphere_plane_side(Float3{0, 0, 0.5f}, up, origin, 1, &distance), 1);
  EXPECT_FLOAT_EQ(distance, 0.5f);
  EXPECT_EQ(sphere_plane_side(Float3{0, 0, 2}, up, origin, 1, &distance), 2);
  EXPECT_EQ(sphere_plane_side(Float3{0, 0, -2}, up, origin, 1, &distance), 0);
  EXPECT_EQ(sphere_plane_side(Float3{0, 0, 1}, up, origin, 1, &distance), 0);  // touching

  Float3 q;
  const Float3 a = {0, 0, 0}, b = {2, 0, 0};
  struct Case {
    Float3 p, want;
  } closest[] = {{{1, 1, 0}, {1, 0, 0}}, {{-1, 1, 0}, {0, 0, 0}}, {{3, 1, 0}, {2, 0, 0}}};
  for (const Case& c : closest) {
    closest_point_on_segment(q, a, b, c.p);
    EXPECT_FLOAT_EQ(q.x, c.want.x);
    EXPECT_FLOAT_EQ(q.y, c.want.y);
  }
  closest_point_on_segment(q, a, a, Float3{5, 5, 5});  // a point segment
  EXPECT_EQ(q.x, 0.0f);

  const float line[6] = {1, 2, 5, 1, 2, 3};
  line_plane_intersection(q, up, line, -1.0f);  // the plane z = 1
  EXPECT_FLOAT_EQ(q.z, 1.0f);
  EXPECT_FLOAT_EQ(q.x, 1.0f);
  const float flat[6] = {1, 2, 5, 3, 2, 5};
  line_plane_intersection(q, up, flat, -1.0f);
  EXPECT_FLOAT_EQ(q.x, 1.0f);  // parallel: the start

  const Float3 square[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const float crossing[6] = {0.5f, 0.5f, 1, 0.5f, 0.5f, -1};
  const float short_of[6] = {0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f};
  const float beside[6] = {1.5f, 0.5f, 1, 1.5f, 0.5f, -1};
  EXPECT_TRUE(ray_polygon_hit(square, crossing, 4));
  EXPECT_FALSE(ray_polygon_hit(square, short_of, 4));
  EXPECT_FALSE(ray_polygon_hit(square, beside, 4));

  EXPECT_TRUE(sphere_polygon_edges(Float3{0.5f, -0.2f, 0}, square, 4, 0.3f));
  EXPECT_FALSE(
      sphere_polygon_edges(Float3{0.5f, 0.5f, 0}, square, 4, 0.3f));  // inside, off the edges
}

}  // namespace
