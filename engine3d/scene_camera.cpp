// The 3D frame set-up (viewport, projection, default GL state), the camera, fog and face
// culling of the scene.
#include <GL/gl.h>

#include <initializer_list>

#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

// v divided by its length when that is not 0.
Float3 unit_or_same(Float3 v) {
  // A zero-length vector comes back unchanged, so a degenerate LookAt gives zero rows in its
  // matrix.
  const float length = f3_length(v);
  if (length == 0.0f) return v;
  return Float3{v.x / length, v.y / length, v.z / length};
}

}  // namespace

void Rainbows3D::Begin3D(float near, float far, float fov) {
  // Each frame starts with the scene flag cleared.
  if (state_flag != 0) state_flag = 0;
  view_cone = view_cone_of(fov);
  far_plane = far;
  near_plane = near;
  // The up vector returns to +y on every Begin3D, so a SetCameraUp must come after Begin3D and
  // before the SetCamera it is meant for.
  camera_up[0] = 0.0f;
  camera_up[1] = 1.0f;
  camera_up[2] = 0.0f;

  // The 2D renderer and this GL both count the viewport's y from the top of the screen.
  float aspect = 1.0f;
  if (renderer != nullptr) {
    const OpenGLRainbows& r = *renderer;
    glViewport(r.view_x, r.view_y, r.view_width, r.view_height);
    // A zero-height viewport keeps aspect 1 and avoids dividing by zero.
    if (r.view_height != 0) {
      aspect = static_cast<float>(r.view_width) / static_cast<float>(r.view_height);
    }
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float t = half_angle_tangent(fov);
  // A positive fov gives a perspective frustum of half-height near * t; any other gives an
  // orthographic box 100 times that, e.g. near 1 and t 1 give half-height 1 or 100.
  if (fov > 0.0f) {
    const float top = near * t;
    glFrustum(-aspect * top, aspect * top, -top, top, near, far);
  } else {
    const float top = near * t * 100.0f;
    glOrtho(-aspect * top, aspect * top, -top, top, near, far);
  }
  // The draw cull is built from the same tangent and aspect as the projection, so it sees the view
  // volume the GL draws.
  view_cull = make_view_cull(fov, view_cone, t, aspect, near);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (renderer != nullptr) renderer->BindSpriteTexture(-1, -1, 0, nullptr);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (int cap : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_STENCIL_TEST,
                  GL_POLYGON_OFFSET_POINT, GL_AUTO_NORMAL, GL_NORMALIZE, GL_LIGHTING}) {
    glDisable(static_cast<GLenum>(cap));
  }
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  // The modelview is still the identity here, so view_matrix holds the identity until SetCamera
  // reads it again.
  glGetFloatv(GL_MODELVIEW_MATRIX, view_matrix);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The frame starts with culling off, and cull_mode records 0 to match the GL state until
  // SetCullMode changes it.
  cull_mode = 0;
  glDisable(GL_CULL_FACE);
  texture_offset_v = texture_offset_u = 0.0f;
  special_light_on = 0;
  normals_flag = 0;
  // Each pushed level has its own GL matrix, so popping them keeps the GL stack depth in step with
  // current_level 0.
  while (current_level > 0) {
    --current_level;
    glPopMatrix();
  }
}

void Rainbows3D::SetCamera(float eye_x, float eye_y, float eye_z, float target_x, float target_y,
                           float target_z) {
  camera_eye[0] = eye_x;
  camera_eye[1] = eye_y;
  camera_eye[2] = eye_z;
  camera_target[0] = target_x;
  camera_target[1] = target_y;
  camera_target[2] = target_z;
  // The pushed levels go first, so that the camera is set on the GL matrix of level 0 and
  // holds for every level pushed after it.
  while (current_level > 0) {
    --current_level;
    glPopMatrix();
  }
  // Loading the identity makes the new camera replace the old one rather than multiply onto it.
  glLoadIdentity();
  LookAt(eye_x, eye_y, eye_z, target_x, target_y, target_z, camera_up[0], camera_up[1],
         camera_up[2]);
  glGetFloatv(GL_MODELVIEW_MATRIX, view_matrix);
  TransformLevel& level = levels[0];
  level.rotation_count = 0;
  level.scale[0] = level.scale[1] = level.scale[2] = 1.0f;
  level.translation[0] = level.translation[1] = level.translation[2] = 0.0f;
}

void Rainbows3D::SetCameraUp(float x, float y, float z) {
  camera_up[0] = x;
  camera_up[1] = y;
  camera_up[2] = z;
}

void Rainbows3D::LookAt(float eye_x, float eye_y, float eye_z, float target_x, float target_y,
                        float target_z, float up_x, float up_y, float up_z) {
  // f points from the target to the eye. For eye (0,0,5), target at the origin and up (0,1,0): f =
  // (0,0,1), side = (1,0,0), u = (0,1,0). The matrix is the identity and the translation is
  // (0,0,-5).
  const Float3 f =
      unit_or_same(f3_sub(Float3{eye_x, eye_y, eye_z}, Float3{target_x, target_y, target_z}));
  const Float3 side = f3_cross(Float3{up_x, up_y, up_z}, f);
  // u is rebuilt from f and side, so it stays perpendicular to f even when the given up is not.
  const Float3 u = unit_or_same(f3_cross(f, side));
  const Float3 s = unit_or_same(side);
  // Rows s, u, f in the GL's column order.
  const float m[16] = {s.x, u.x, f.x, 0.0f, s.y,  u.y,  f.y,  0.0f,
                       s.z, u.z, f.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  glMultMatrixf(m);
  glTranslatef(-eye_x, -eye_y, -eye_z);
}

void Rainbows3D::SetFog(int32_t colour, int32_t mode, float a, float b) {
  if (colour == -1) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  // Any nonzero mode selects exponential fog; b is then unused.
  if (mode != 0) {
    glFogf(GL_FOG_MODE, static_cast<float>(GL_EXP));
    glFogf(GL_FOG_DENSITY, a);
  } else {
    glFogf(GL_FOG_MODE, static_cast<float>(GL_LINEAR));
    // The linear range is derived with the near and far planes stored by the last Begin3D.
    const FogRange range = linear_fog_range(a, b, near_plane, far_plane);
    glFogf(GL_FOG_START, range.start);
    glFogf(GL_FOG_END, range.end);
  }
  const Float3 c = colour_components(static_cast<uint32_t>(colour));
  const float fog_colour[4] = {c.x, c.y, c.z, 0.0f};
  glFogfv(GL_FOG_COLOR, fog_colour);
}

// A mode other than 0, 1 or -1 is stored but leaves the GL culling state unchanged.
void Rainbows3D::SetCullMode(int8_t mode) {
  cull_mode = mode;
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
  } else if (mode == 1) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
  } else if (mode == -1) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}
