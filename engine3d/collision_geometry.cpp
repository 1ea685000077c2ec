// The triangle and polygon tests of the collision geometry, with the plane and segment
// helpers they share (see collision_geometry.h). Picking lives in collision_picking.cpp.
#include "engine3d/collision_geometry.h"

#include <cmath>

#include "engine3d/float3_maths.h"
#include "engine3d/scene_maths.h"

namespace {

// The length of v, or 0 when its squared length is not above the epsilon.
float checked_length(Float3 v) {
  const float squared = f3_dot(v, v);
  // The negated comparison also turns a NaN squared length into 0.
  if (!(static_cast<double>(squared) > SQUARED_LENGTH_EPSILON)) return 0.0f;
  return std::sqrt(squared);
}

// The plane normal (c2 - c0) x (c1 - c0), normalised.
Float3 polygon_normal(Float3 c0, Float3 c1, Float3 c2) {
  return normalise_checked(f3_cross(f3_sub(c2, c0), f3_sub(c1, c0)));
}

// True when L separates the box (centre c, half-axes a, b, d) from the triangle.
bool separates(Float3 l, Float3 c, Float3 a, Float3 b, Float3 d, Float3 t0, Float3 t1, Float3 t2) {
  // r is the box's half extent projected on l, and the triangle projects to [low, high]; l needs
  // no normalising, since both sides scale alike, and a zero l never separates.
  const float r = std::fabs(f3_dot(l, a)) + std::fabs(f3_dot(l, b)) + std::fabs(f3_dot(l, d));
  const float centre = f3_dot(l, c);
  const float p0 = f3_dot(l, t0), p1 = f3_dot(l, t1), p2 = f3_dot(l, t2);
  const float low = std::fmin(p0, std::fmin(p1, p2));
  const float high = std::fmax(p0, std::fmax(p1, p2));
  return high < centre - r || low > centre + r;
}

}  // namespace

// This sums the angles the edges subtend at the point: inside a convex polygon they make a full
// turn, so a square's centre gives four right angles, 2 pi.
bool point_in_polygon(const Float3& point, const Float3* corners, int32_t count) {
  if (count < 1) return false;
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const Float3 a = f3_sub(corners[i], point);
    const Float3 b = f3_sub(corners[(i + 1) % count], point);
    const float lengths = checked_length(a) * checked_length(b);
    // An edge with an end on the point, or nearly on it, is skipped rather than divided by zero.
    if (!(static_cast<double>(lengths) > LENGTH_PRODUCT_EPSILON)) continue;
    // A quotient rounded beyond 1 gives NaN, and the point counts as outside.
    sum += std::acos(f3_dot(a, b) / lengths);
  }
  return static_cast<double>(sum) >= INSIDE_ANGLE_SUM;
}

int box_triangle_overlap(const Float3& centre, const Float3& axis_a, const Float3& axis_b,
                         const Float3& axis_c, const Float3& t0, const Float3& t1,
                         const Float3& t2) {
  const Float3 e[3] = {f3_sub(t1, t0), f3_sub(t2, t1), f3_sub(t0, t2)};
  const Float3 box[3] = {axis_a, axis_b, axis_c};
  // The cheap axes first: the box's own, then the triangle's normal, then the nine crosses.
  for (const Float3& l : box) {
    if (separates(l, centre, axis_a, axis_b, axis_c, t0, t1, t2)) return 0;
  }
  if (separates(f3_cross(e[0], e[1]), centre, axis_a, axis_b, axis_c, t0, t1, t2)) return 0;
  for (const Float3& a : box) {
    for (const Float3& edge : e) {
      // There are thirteen axes in all; the first one that separates returns 0, and a result of 1
      // means none did.
      if (separates(f3_cross(a, edge), centre, axis_a, axis_b, axis_c, t0, t1, t2)) return 0;
    }
  }
  return 1;
}

int sphere_plane_side(const Float3& centre, const Float3& normal, const Float3& plane_point,
                      float radius, float* distance) {
  const float d = f3_dot(normal, centre) - f3_dot(normal, plane_point);
  *distance = d;
  // With radius 1: d 0.5 gives 1, d 3 gives 2, and d -3 gives 0; d exactly 1 or -1 also gives 0.
  if (std::fabs(d) < radius) return 1;
  return radius < d ? 2 : 0;
}

void closest_point_on_segment(Float3& point, const Float3& a, const Float3& b, const Float3& p) {
  const Float3 ab = f3_sub(b, a);
  const Float3 u = normalise_checked(ab);
  const float length = f3_length(ab);
  if (!(static_cast<double>(length) >= LENGTH_PRODUCT_EPSILON)) {
    point = a;
    return;
  }
  // t is the distance of p's projection from a, clamped to the segment; a NaN t yields a.
  const float t = f3_dot(u, f3_sub(p, a));
  if (!(t > 0.0f)) {
    point = a;
  } else if (!(t < length)) {
    point = b;
  } else {
    point = f3_add(a, f3_scaled(u, t));
  }
}

bool sphere_polygon_edges(const Float3& centre, const Float3* corners, int32_t count,
                          float radius) {
  for (int32_t i = 0; i < count; ++i) {
    Float3 q;
    closest_point_on_segment(q, corners[i], corners[(i + 1) % count], centre);
    if (f3_length(f3_sub(centre, q)) < radius) return true;
  }
  return false;
}

int sphere_polygon_collide(const float* corners, const Float3& centre, int32_t count,
                           float radius) {
  if (count != 3) return 0;
  const Float3 c[3] = {f3_corner(corners, 0), f3_corner(corners, 1), f3_corner(corners, 2)};
  const Float3 n = polygon_normal(c[0], c[1], c[2]);
  float d = 0.0f;
  if (sphere_plane_side(centre, n, c[0], radius, &d) != 1) return 0;
  // The centre is moved d along the normal onto the plane; a point inside the triangle means a
  // hit, and otherwise an edge closer than radius is needed.
  if (point_in_polygon(f3_sub(centre, f3_scaled(n, d)), c, 3)) return 1;
  return sphere_polygon_edges(centre, c, 3, radius) ? 1 : 0;
}

float segment_triangle_hit(const float* triangle, const Float3& p0, const Float3& p1) {
  const Float3 t0 = f3_corner(triangle, 0);
  const Float3 u = f3_sub(f3_corner(triangle, 1), t0);
  const Float3 v = f3_sub(f3_corner(triangle, 2), t0);
  const Float3 n = f3_cross(u, v);
  if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return 0.0f;
  const Float3 dir = f3_sub(p1, p0);
  const float a = f3_dot(n, f3_sub(p0, t0));
  const float b = f3_dot(n, dir);
  if (b == 0.0f) return 0.0f;
  // r is the fraction along p0 to p1 where the line meets the plane (0.5 halfway); it is not
  // limited to 0..1, and 0 also means no hit.
  const float r = -a / b;
  if (!std::isfinite(r)) return 0.0f;
  const Float3 w = f3_sub(f3_add(p0, f3_scaled(dir, r)), t0);
  const float uu = f3_dot(u, u), uv = f3_dot(u, v), vv = f3_dot(v, v);
  const float wu = f3_dot(w, u), wv = f3_dot(w, v);
  const float denominator = uv * uv - uu * vv;
  // A triangle flat in single precision although its normal is not exactly zero: no hit.
  if (denominator == 0.0f) return 0.0f;
  // s and t weigh u and v in w; for w = u they come out as 1 and 0, and a hit needs both
  // non-negative with s + t at most 1.
  const float s = (uv * wv - vv * wu) / denominator;
  if (!(s >= 0.0f && s <= 1.0f)) return 0.0f;
  const float t = (uv * wu - uu * wv) / denominator;
  if (!(t >= 0.0f && s + t <= 1.0f)) return 0.0f;
  return r;
}

int cone_triangle_overlap(const Float3& axis, const Float3& apex, float cos_half_angle,
                          const float* triangle) {
  const float cc = cos_half_angle * cos_half_angle;
  const Float3 p0 = f3_corner(triangle, 0);
  const Float3 e0 = f3_sub(f3_corner(triangle, 1), p0);
  const Float3 e1 = f3_sub(f3_corner(triangle, 2), p0);
  const Float3 d[3] = {f3_sub(p0, apex), f3_add(f3_sub(p0, apex), e0),
                       f3_add(f3_sub(p0, apex), e1)};
  float a[3], q[3];
  int side = 0;
  for (int k = 0; k < 3; ++k) {
    a[k] = f3_dot(axis, d[k]);
    q[k] = 0.0f;
    // A corner with a >= 0 and a^2 >= cc |d|^2 lies inside the one-sided cone; for example, cosine
    // 0.5 and d of length 1 along the axis give q 0.75, a hit.
    if (a[k] >= 0.0f) {
      q[k] = a[k] * a[k] - cc * f3_dot(d[k], d[k]);
      if (q[k] >= 0.0f) return 1;
      side |= 1 << k;
    }
  }

  // The edges P0P1, P0P2 and P1P2, each from corner i to corner j along e.
  struct Edge {
    int i, j;
    Float3 e;
  };
  const Edge edges[3] = {{0, 1, e0}, {0, 2, e1}, {1, 2, f3_sub(e1, e0)}};
  for (const Edge& edge : edges) {
    const int bi = 1 << edge.i, bj = 1 << edge.j;
    if ((side & (bi | bj)) == 0) continue;
    const float ae = a[edge.j] - a[edge.i];
    // Along the edge, d_i + t e gives q(t) = q_i + 2 c1 t + c2 t^2; only c2 < 0 has an interior
    // peak, at t = -c1 / c2, and the corners are already tested.
    const float c2 = ae * ae - cc * f3_dot(edge.e, edge.e);
    if (!(c2 < 0.0f)) continue;
    const float ai = a[edge.i];
    const float c1 = ae * ai - cc * f3_dot(edge.e, d[edge.i]);
    if ((side & bi) != 0 && (side & bj) != 0) {
      // With both ends on the axis side, the peak must lie in 0..1 and reach q >= 0, which reads
      // c1^2 >= q_i c2 once multiplied by the negative c2.
      if (c1 >= 0.0f && c1 <= -c2 && c1 * c1 >= q[edge.i] * c2) return 1;
    } else if ((side & bi) != 0) {
      // With only corner i on the axis side, the peak needs a(t) >= 0 instead of t <= 1, which is
      // written c2 ai <= c1 ae.
      if (c1 >= 0.0f && c2 * ai <= c1 * ae && c1 * c1 >= q[edge.i] * c2) return 1;
    } else {
      // q[i] was left at 0 for a corner behind the apex, so it is worked out here.
      const float qi = ai * ai - cc * f3_dot(d[edge.i], d[edge.i]);
      if (c1 <= -c2 && c2 * ai <= c1 * ae && c1 * c1 >= qi * c2) return 1;
    }
  }

  if (side == 0) return 0;
  const Float3 n = f3_cross(e0, e1);
  const float na = f3_dot(n, axis), nd = f3_dot(n, d[0]);
  // u is na times the vector from P0 to the point where the axis line meets the plane; k0, k1 and
  // k2 place that point within the triangle, with the inequalities turned by the sign of na.
  const Float3 u = f3_sub(f3_scaled(axis, nd), f3_scaled(d[0], na));
  const Float3 k = f3_cross(n, u);
  const float k0 = f3_dot(k, e0), k1 = f3_dot(k, e1), k2 = k1 - k0;
  const float nn = na * f3_dot(n, n);
  if (na >= 0.0f) return k0 <= 0.0f && k1 >= 0.0f && k2 <= nn ? 1 : 0;
  return k0 >= 0.0f && k1 <= 0.0f && k2 >= nn ? 1 : 0;
}

void line_plane_intersection(Float3& point, const Float3& normal, const float* line,
                             float plane_distance) {
  const Float3 p0 = f3_corner(line, 0);
  const Float3 dir = normalise_checked(f3_sub(f3_corner(line, 1), p0));
  const float denominator = f3_dot(normal, dir);
  if (denominator == 0.0f) {
    point = p0;
    return;
  }
  // The plane is n . x + plane_distance = 0, and t runs along the unit direction: normal (0,0,1),
  // distance -2 and a line from the origin to (0,0,5) give t 2 and the point (0,0,2).
  const float t = -(f3_dot(normal, p0) + plane_distance) / denominator;
  point = f3_add(p0, f3_scaled(dir, t));
}

bool ray_polygon_hit(const Float3* corners, const float* segment, int32_t count) {
  if (count < 3) return false;
  const Float3 n = polygon_normal(corners[0], corners[1], corners[2]);
  const float dp = -f3_dot(n, corners[0]);
  const float s0 = f3_dot(n, f3_corner(segment, 0)) + dp;
  const float s1 = f3_dot(n, f3_corner(segment, 1)) + dp;
  // Both ends must lie strictly on opposite sides of the plane n . x + dp = 0; an end lying on the
  // plane gives false.
  if (!(s0 * s1 < 0.0f)) return false;
  Float3 crossing;
  line_plane_intersection(crossing, n, segment, dp);
  return point_in_polygon(crossing, corners, count);
}
