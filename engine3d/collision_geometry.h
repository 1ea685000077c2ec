// Collision and picking geometry: free single-precision functions that test one triangle (or a
// planar polygon) against an oriented box, a sphere, a line and a cone, the angle-sum
// point-in-polygon test they share, plane and segment helpers, and the two conversions between
// world and window coordinates through the GL's current matrices and viewport.
//
// A triangle is three Float3 or nine consecutive floats (corner 0 x, y, z, corner 1, corner 2);
// a polygon is an array of corners with a count; a line or segment is six floats (start, end).
// The functions keep no state between calls. Degenerate input gives each one's no-hit result.
#pragma once

#include <cstdint>

#include "engine3d/float3.h"

// A vector is normalised, and a square root taken, only above this squared length (as double).
constexpr double SQUARED_LENGTH_EPSILON = 1e-7;
// A length, or a product of two lengths, below this counts as degenerate (as double).
constexpr double LENGTH_PRODUCT_EPSILON = 1e-8;
// The angle sum (0.99 of a full turn) from which a point counts as inside a polygon.
constexpr double INSIDE_ANGLE_SUM = 6.220353514028915;

// True when the point lies inside the planar polygon by the sum of the angles its corners
// subtend; a point on a corner or on the boundary typically falls short (outside).
bool point_in_polygon(const Float3& point, const Float3* corners, int32_t count);

// Separating-axis test of the box centre +- the three half-axis vectors against the triangle:
// 1 when they overlap or touch, 0 when an axis separates them.
int box_triangle_overlap(const Float3& centre, const Float3& axis_a, const Float3& axis_b,
                         const Float3& axis_c, const Float3& t0, const Float3& t1,
                         const Float3& t2);

// 1 when the sphere touches the triangle (9 floats; count must be 3), else 0.
int sphere_polygon_collide(const float* corners, const Float3& centre, int32_t count, float radius);

// The parameter r of the point p0 + r (p1 - p0) where the whole line through p0 and p1 meets
// the triangle (any sign); 0 when it misses, is parallel, or the triangle is flat.
float segment_triangle_hit(const float* triangle, const Float3& p0, const Float3& p1);

// 1 when the single-sided infinite cone (unit axis, apex, cosine of its half angle) meets the
// triangle, by its corners, edges and face; else 0.
int cone_triangle_overlap(const Float3& axis, const Float3& apex, float cos_half_angle,
                          const float* triangle);

// The window position of a world point through the GL modelview, projection and viewport:
// win_x from the left, win_y from the top of the screen, depth 0..1 inside the view volume.
// False (outputs untouched) when the clip w is 0 or the result is not finite.
bool project_world_point(float x, float y, float z, float* win_x, float* win_y, float* depth);

// The world point of a window position (win_y from the bottom) and depth, through the inverse
// of projection x modelview. False (outputs untouched) when that matrix is singular, the
// homogeneous w is 0 or the result is not finite.
bool unproject_screen_point(float win_x, float win_y, float depth, float* x, float* y, float* z);

// distance := the signed distance of the centre from the plane (normal, point on it); 1 when
// the sphere cuts the plane, 2 when it lies in front, 0 behind.
int sphere_plane_side(const Float3& centre, const Float3& normal, const Float3& plane_point,
                      float radius, float* distance);

// True when the segment (6 floats) strictly crosses the polygon's plane inside the polygon.
bool ray_polygon_hit(const Float3* corners, const float* segment, int32_t count);

// point := where the line (6 floats) meets the plane normal . x + plane_distance = 0; the
// line's start when it is parallel to the plane.
void line_plane_intersection(Float3& point, const Float3& normal, const float* line,
                             float plane_distance);

// point := the point of the segment a b nearest to p.
void closest_point_on_segment(Float3& point, const Float3& a, const Float3& b, const Float3& p);

// True when some edge of the polygon comes nearer to the centre than the radius.
bool sphere_polygon_edges(const Float3& centre, const Float3* corners, int32_t count, float radius);
