// The 3D commands of debug drawing, collision and picking: axes, lines and points, the debug
// print, the sphere, box and ray tests (the tested shape drawn when debug_output is on) and
// the two picking conversions.
#include <cstdio>

#include "engine3d/collision_geometry.h"
#include "engine3d/commands_3d.h"
#include "engine3d/commands_3d_convert.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/engine_link.h"
#include "runtime/core/number.h"

namespace {

// Debug colours (0xBBGGRR) and line widths of a tested shape.
constexpr uint32_t kHitColour = 0x0000FF;
constexpr uint32_t kMissColour = 0x00FF00;
constexpr float kThinWidth = 1.0f;
constexpr float kThickWidth = 5.0f;
// Length of a debug ray that hits nothing.
constexpr float kMissRayLength = 1000.0f;
// Line widths and point sizes are limited to this range.
constexpr float kSmallestWidth = 1.0f;
constexpr float kLargestWidth = 512.0f;

float limited_width(double width) {
  if (!(width >= kSmallestWidth)) return kSmallestWidth;
  if (width > kLargestWidth) return kLargestWidth;
  return static_cast<float>(width);
}

Float3 point_of(double x, double y, double z) {
  return Float3{double_to_float(x), double_to_float(y), double_to_float(z)};
}

}  // namespace

DebugShapeStyle debug_shape_style(bool ray, bool hit) {
  const bool thin = ray ? !hit : hit;
  return DebugShapeStyle{hit ? kHitColour : kMissColour, thin ? kThinWidth : kThickWidth};
}

void cmd_draw_axes(double x, double y, double z) {
  if (scene_3d != nullptr) {
    scene_3d->DrawAxes(double_to_float(x), double_to_float(y), double_to_float(z));
  }
}

void cmd_draw_line_3d(double x1, double y1, double z1, double x2, double y2, double z2,
                      double width, double colour) {
  if (scene_3d == nullptr) return;
  scene_3d->DrawLine(point_of(x1, y1, z1), point_of(x2, y2, z2), to_uint32(colour),
                     limited_width(width));
}

void cmd_draw_point_3d(double x, double y, double z, double size, double colour) {
  if (scene_3d == nullptr) return;
  scene_3d->DrawPoint(point_of(x, y, z), to_uint32(colour), limited_width(size));
}

void cmd_debug_print(const char* text) {
  std::fputs(text != nullptr ? text : "", stdout);
  std::fputc('\n', stdout);
}

double cmd_collide_sphere(double slot, double frame, double radius, double x, double y, double z) {
  if (scene_3d == nullptr) return 0.0;
  const float r = double_to_float(radius);
  const Float3 c = point_of(x, y, z);
  const int hit = scene_3d->CollideSphere(to_int32(slot), to_int32(frame), r, c.x, c.y, c.z);
  if (debug_output != 0) {
    const DebugShapeStyle style = debug_shape_style(false, hit != 0);
    scene_3d->DrawDebugSphere(c, r, style.colour, static_cast<int16_t>(style.width));
  }
  return truth(hit != 0);
}

double cmd_collide_box(double slot, double frame, double x, double y, double z, double size,
                       double height) {
  if (scene_3d == nullptr) return 0.0;
  const Float3 c = point_of(x, y, z);
  const float half_size = double_to_float(size) / 2.0f,
              half_height = double_to_float(height) / 2.0f;
  const Float3 a = {half_size, 0.0f, 0.0f}, b = {0.0f, 0.0f, half_size},
               h = {0.0f, half_height, 0.0f};
  const int hit = scene_3d->CollideBox(to_int32(slot), to_int32(frame), &c, &a, &b, &h);
  if (debug_output != 0) {
    const DebugShapeStyle style = debug_shape_style(false, hit != 0);
    scene_3d->DrawBox(c, a, b, h, style.colour, static_cast<int16_t>(style.width));
  }
  return truth(hit != 0);
}

double cmd_collide_ray(double slot, double frame, double sx, double sy, double sz, double dx,
                       double dy, double dz) {
  if (scene_3d == nullptr) return 0.0;
  const Float3 s = point_of(sx, sy, sz), d = point_of(dx, dy, dz);
  const float distance =
      scene_3d->CollideRay(to_int32(slot), to_int32(frame), s.x, s.y, s.z, d.x, d.y, d.z);
  if (debug_output != 0) {
    // The line runs along the unit direction to the hit (behind the start for a negative
    // distance), or 1000 units without a hit.
    const Float3 u = normalise_checked(d);
    const float k = distance != 0.0f ? distance : kMissRayLength;
    const Float3 end = {s.x + u.x * k, s.y + u.y * k, s.z + u.z * k};
    const DebugShapeStyle style = debug_shape_style(true, distance != 0.0f);
    scene_3d->DrawLine(s, end, style.colour, style.width);
  }
  return static_cast<double>(distance);
}

void cmd_project_point(double x, double y, double z, double& win_x, double& win_y, double& depth) {
  float wx, wy, wz;
  if (!project_world_point(double_to_float(x), double_to_float(y), double_to_float(z), &wx, &wy,
                           &wz)) {
    return;
  }
  win_x = wx;
  win_y = wy;
  depth = wz;
}

void cmd_unproject_point(double win_x, double win_y, double depth, double& x, double& y,
                         double& z) {
  if (renderer_2d == nullptr) return;
  // Window rows are counted from the top; the conversion counts them from the bottom.
  const double from_bottom = (static_cast<double>(renderer_2d->screen_height) - 1.0) - win_y;
  float px, py, pz;
  if (!unproject_screen_point(double_to_float(win_x), double_to_float(from_bottom),
                              double_to_float(depth), &px, &py, &pz)) {
    return;
  }
  x = px;
  y = py;
  z = pz;
}
