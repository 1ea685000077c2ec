// The 3D commands of the frame, the scene state and the transform stack.
#include "engine3d/commands_3d.h"

#include "engine3d/commands_3d_convert.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/engine_link.h"
#include "runtime/core/number.h"

namespace {

// The 4 x 4 matrix of a numeric array of one dimension.
constexpr int32_t kMatrixElements = 16;

}  // namespace

// The depth buffer is cleared before Begin3D, and both sprite_cull_mode and the scene's cull mode
// are reset to 0 so they agree. Without a scene the call returns first, so sprite_cull_mode keeps
// its old value.
void cmd_begin_3d(double near, double far, double fov) {
  if (scene_3d == nullptr) return;
  scene_3d->ClearZBuffer();
  scene_3d->Begin3D(double_to_float(near), double_to_float(far), double_to_float(fov));
  sprite_cull_mode = 0;
  scene_3d->SetCullMode(0);
  scene_3d->light_mask = 0;
  scene_3d->special_light_on = 0;
}

// The two steps are guarded separately, so the viewport is still reset when there is no scene, and
// the scene flag is still cleared when there is no 2D renderer.
void cmd_end_3d() {
  if (scene_3d != nullptr) scene_3d->SetStateFlag(0);
  if (renderer_2d != nullptr) renderer_2d->SetViewport(0, 0, 0, 0);
}

void cmd_clear_depth() {
  if (scene_3d != nullptr) scene_3d->ClearZBuffer();
}

void cmd_set_camera(double eye_x, double eye_y, double eye_z, double target_x, double target_y,
                    double target_z) {
  if (scene_3d == nullptr) return;
  scene_3d->SetCamera(double_to_float(eye_x), double_to_float(eye_y), double_to_float(eye_z),
                      double_to_float(target_x), double_to_float(target_y),
                      double_to_float(target_z));
}

void cmd_set_camera_up(double x, double y, double z) {
  if (scene_3d != nullptr) {
    scene_3d->SetCameraUp(double_to_float(x), double_to_float(y), double_to_float(z));
  }
}

void cmd_set_cull_mode(double value) {
  // Any NaN fails both comparisons and gives -1. For example, 0.3 gives 1 and -2 gives -1.
  const int32_t mode = value == 0.0 ? 0 : (value > 0.0 ? 1 : -1);
  sprite_cull_mode = mode;
  if (scene_3d != nullptr) scene_3d->SetCullMode(static_cast<int8_t>(mode));
}

void cmd_set_fog(double colour, double mode, double a, double b) {
  if (scene_3d == nullptr) return;
  // The unsigned colour word 0xFFFFFFFF is the scene's "off" (-1).
  scene_3d->SetFog(static_cast<int32_t>(to_uint32(colour)), to_int32(mode), double_to_float(a),
                   double_to_float(b));
}

void cmd_set_light(double n, double colour, double px, double py, double pz, double dx, double dy,
                   double dz, double cutoff) {
  if (scene_3d == nullptr) return;
  scene_3d->SetLight(to_int32(n), to_uint32(colour), double_to_float(px), double_to_float(py),
                     double_to_float(pz), double_to_float(dx), double_to_float(dy),
                     double_to_float(dz), double_to_float(cutoff), debug_output);
}

void cmd_set_default_light(double n, double colour) {
  if (scene_3d != nullptr) scene_3d->SetDefaultLight(to_int32(n), to_uint32(colour));
}

void cmd_set_normals_flag(double value) {
  // Any nonzero value, including NaN (NaN != 0.0 is true), sets the flag to 1.
  if (scene_3d != nullptr) scene_3d->normals_flag = value != 0.0 ? 1 : 0;
}

void cmd_set_smoothing_mode(double n) {
  // The remainder keeps the sign of n. For example, 4 gives 1, while -4 gives -1, so a negative n
  // never becomes a positive mode.
  if (scene_3d != nullptr) scene_3d->smoothing_mode = to_int32(n) % kSmoothingModes;
}

void cmd_set_texture_offset(double u, double v) {
  if (scene_3d != nullptr) scene_3d->SetTextureOffset(double_to_float(u), double_to_float(v));
}

void cmd_bind_textures(double first, double second) {
  if (renderer_2d == nullptr) return;
  const int32_t a = to_int32(first), b = to_int32(second);
  // Only the upper bound is checked, so negative slots such as -1 reach BindSpriteTexture
  // unchanged.
  if (a > kLastSpriteSlot || b > kLastSpriteSlot) return;
  renderer_2d->BindSpriteTexture(a, b, second_texture_mode, nullptr);
}

void cmd_push_transform() {
  if (scene_3d != nullptr) scene_3d->PushTransform();
}

void cmd_pop_transform() {
  if (scene_3d != nullptr) scene_3d->PopTransform();
}

void cmd_translate(double x, double y, double z) {
  if (scene_3d != nullptr) {
    scene_3d->Translate(double_to_float(x), double_to_float(y), double_to_float(z));
  }
}

void cmd_scale(double x, double y, double z) {
  if (scene_3d != nullptr) {
    scene_3d->Scale(double_to_float(x), double_to_float(y), double_to_float(z));
  }
}

void cmd_rotate(double angle, double x, double y, double z) {
  if (scene_3d != nullptr) {
    scene_3d->Rotate(double_to_float(angle), double_to_float(x), double_to_float(y),
                     double_to_float(z));
  }
}

void cmd_multiply_matrix(const NumArray& array) {
  // The array must have exactly one dimension of 16 elements and non-null data, so the loop below
  // never reads past it. Any other shape is ignored without error.
  if (scene_3d == nullptr || array.dim_count != 1 || array.dim0 != kMatrixElements ||
      array.data == nullptr) {
    return;
  }
  float m[kMatrixElements];
  // Elements are copied in their stored order, which the scene takes as GL column order (element 4
  // * column + row). Each double is narrowed to float.
  for (int32_t k = 0; k < kMatrixElements; ++k) m[k] = double_to_float(array.data[k]);
  scene_3d->MultiplyMatrix(m);
}
