// The scene's transform stack: 16 levels, each a list of matrices, a translation, a list of
// rotations and a scale, replayed onto the current GL matrix level by level.
#include <GL/gl.h>

#include <cstring>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"

namespace {

// A translation as the GL's fixed-point numbers hold it: they end at +-2^31, so a translation
// beyond moves no further there.
float gl_translation(float v) {
  constexpr float kLimit = 2147483648.0f;
  return v > kLimit ? kLimit : v < -kLimit ? -kLimit : v;
}

}  // namespace

void Rainbows3D::PushTransform() {
  // The last level has no level above it: the push is refused.
  if (current_level < 0 || current_level >= kTransformLevels - 1) return;
  ++current_level;
  levels[current_level].Reset();
  glPushMatrix();
}

void Rainbows3D::PopTransform() {
  if (current_level <= 0) return;
  --current_level;
  glPopMatrix();
}

void Rainbows3D::Translate(float x, float y, float z) {
  TransformLevel& level = levels[current_level];
  level.translation[0] = x;
  level.translation[1] = y;
  level.translation[2] = z;
  level.rotation_count = 0;
  level.matrix_count = 0;
}

void Rainbows3D::Scale(float x, float y, float z) {
  TransformLevel& level = levels[current_level];
  level.scale[0] = x;
  level.scale[1] = y;
  level.scale[2] = z;
  level.rotation_count = 0;
  level.matrix_count = 0;
}

void Rainbows3D::Rotate(float angle, float x, float y, float z) {
  TransformLevel& level = levels[current_level];
  if (level.rotation_count >= kLevelEntries) return;
  level.rotations[level.rotation_count++] = TransformRotation{angle, x, y, z};
}

void Rainbows3D::MultiplyMatrix(const float* m) {
  TransformLevel& level = levels[current_level];
  if (level.matrix_count >= kLevelEntries) return;
  std::memcpy(level.matrices[level.matrix_count++], m, sizeof level.matrices[0]);
}

void Rainbows3D::ApplyTransformStack() const {
  for (int32_t n = 0; n <= current_level && n < kTransformLevels; ++n) {
    const TransformLevel& level = levels[n];
    for (int32_t i = 0; i < level.matrix_count; ++i) glMultMatrixf(level.matrices[i]);
    glTranslatef(level.translation[0], level.translation[1], level.translation[2]);
    // The last rotation added is applied first to the matrix, so the first one added acts
    // first on the object's points.
    for (int32_t i = level.rotation_count - 1; i >= 0; --i) {
      const TransformRotation& r = level.rotations[i];
      glRotatef(r.angle, r.x, r.y, r.z);
    }
    glScalef(level.scale[0], level.scale[1], level.scale[2]);
  }
}

void Rainbows3D::MultiplyByTransformStack(float m[16]) const {
  for (int32_t n = 0; n <= current_level && n < kTransformLevels; ++n) {
    const TransformLevel& level = levels[n];
    for (int32_t i = 0; i < level.matrix_count; ++i) matrix_multiply(m, level.matrices[i]);
    matrix_translate(m, gl_translation(level.translation[0]), gl_translation(level.translation[1]),
                     gl_translation(level.translation[2]));
    for (int32_t i = level.rotation_count - 1; i >= 0; --i) {
      const TransformRotation& r = level.rotations[i];
      matrix_rotate(m, r.angle, r.x, r.y, r.z);
    }
    matrix_scale(m, level.scale[0], level.scale[1], level.scale[2]);
  }
}
