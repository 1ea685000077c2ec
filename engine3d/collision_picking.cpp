// Picking: world points to window positions and back through the GL's current modelview,
// projection and viewport, read back as floats.
#include <GL/gl.h>

#include <cmath>

#include "engine3d/collision_geometry.h"
#include "engine3d/collision_matrix.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

struct PickingState {
  GLint viewport[4];
  float projection[16];
  float modelview[16];
};

PickingState read_picking_state() {
  PickingState s;
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
  return s;
}

// out := m (v) for a column-order matrix.
void transform4(const float m[16], const float v[4], float out[4]) {
  for (int row = 0; row < 4; ++row) {
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  }
}

// Window rows are counted from the top of the screen: the 2D renderer's screen height, or the
// viewport's lower edge when there is no renderer.
float screen_height_for(const GLint viewport[4]) {
  if (renderer_2d != nullptr && renderer_2d->screen_height > 0) {
    return static_cast<float>(renderer_2d->screen_height);
  }
  return static_cast<float>(viewport[1]) + static_cast<float>(viewport[3]);
}

// The GL counts the viewport's y from the top of the screen, as the 2D renderer does; the
// conversions count rows from the bottom: the row of the viewport's lower edge from there.
float viewport_bottom(const GLint viewport[4]) {
  return screen_height_for(viewport) - static_cast<float>(viewport[1]) -
         static_cast<float>(viewport[3]);
}

}  // namespace

bool project_world_point(float x, float y, float z, float* win_x, float* win_y, float* depth) {
  const PickingState s = read_picking_state();
  const float point[4] = {x, y, z, 1.0f};
  float eye[4], clip[4];
  transform4(s.modelview, point, eye);
  transform4(s.projection, eye, clip);
  if (clip[3] == 0.0f) return false;
  const float nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  const float vx = static_cast<float>(s.viewport[0]), vy = viewport_bottom(s.viewport);
  const float vw = static_cast<float>(s.viewport[2]), vh = static_cast<float>(s.viewport[3]);
  const float wx = vx + (nx + 1.0f) * vw / 2.0f;
  const float wy = screen_height_for(s.viewport) - (vy + (ny + 1.0f) * vh / 2.0f);
  const float wz = (nz + 1.0f) / 2.0f;
  if (!std::isfinite(wx) || !std::isfinite(wy) || !std::isfinite(wz)) return false;
  *win_x = wx;
  *win_y = wy;
  *depth = wz;
  return true;
}

bool unproject_screen_point(float win_x, float win_y, float depth, float* x, float* y, float* z) {
  const PickingState s = read_picking_state();
  double product[16];
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) {
        sum += static_cast<double>(s.projection[4 * k + row]) * s.modelview[4 * column + k];
      }
      product[4 * column + row] = sum;
    }
  }
  double inverse[16];
  if (!invert_matrix4(product, inverse)) return false;
  const double in[4] = {2.0 * (win_x - static_cast<float>(s.viewport[0])) / s.viewport[2] - 1.0,
                        2.0 * (win_y - viewport_bottom(s.viewport)) / s.viewport[3] - 1.0,
                        2.0 * depth - 1.0, 1.0};
  double out[4];
  for (int row = 0; row < 4; ++row) {
    out[row] = inverse[row] * in[0] + inverse[4 + row] * in[1] + inverse[8 + row] * in[2] +
               inverse[12 + row] * in[3];
  }
  if (out[3] == 0.0) return false;
  const double rx = out[0] / out[3], ry = out[1] / out[3], rz = out[2] / out[3];
  if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rz)) return false;
  if (std::fabs(rx) > 3.4e38 || std::fabs(ry) > 3.4e38 || std::fabs(rz) > 3.4e38) return false;
  *x = static_cast<float>(rx);
  *y = static_cast<float>(ry);
  *z = static_cast<float>(rz);
  return true;
}
