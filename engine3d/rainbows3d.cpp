// The 3D scene's construction and destruction, its object slots and the per-frame flag.
#include "engine3d/rainbows3d.h"

#include <GL/gl.h>

Rainbows3D* scene_3d = nullptr;
int32_t building_slot = -1;

void TransformLevel::Reset() {
  matrix_count = 0;
  rotation_count = 0;
  scale[0] = scale[1] = scale[2] = 1.0f;
  translation[0] = translation[1] = translation[2] = 0.0f;
}

bool ObjectSlot::ResizeMeshes(int32_t n) {
  // GrowArray::Reallocate copies the meshes in use and deletes the old array: the meshes'
  // destructors release their storage and leave the shared GL names alone.
  return mesh_reserve(meshes, n);
}

void ObjectSlot::DeleteTextures() {
  if (gl_textures.used > 0) {
    glDeleteTextures(gl_textures.used, reinterpret_cast<const GLuint*>(gl_textures.items));
  }
  gl_textures.used = 0;
}

Rainbows3D::Rainbows3D(OpenGLRainbows* renderer_2d) {
  for (ObjectSlot& slot : object_slots) EmptySlot(slot);
  state_flag = 0;
  smoothing_mode = kSmoothingSmoothed;
  renderer = renderer_2d;
  light_mask = 0;
  current_level = 0;
  // The zero-filled level 0 would scale every object to a point until the camera is set.
  levels[0].scale[0] = levels[0].scale[1] = levels[0].scale[2] = 1.0f;
}

Rainbows3D::~Rainbows3D() {
  for (int32_t i = kObjectSlots - 1; i >= 0; --i) EmptySlot(object_slots[i]);
}

void Rainbows3D::SetStateFlag(uint8_t value) {
  if (state_flag != value) state_flag = value;
}

void Rainbows3D::ClearZBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

ObjectSlot* Rainbows3D::Slot(int32_t slot) {
  return slot >= 0 && slot < kObjectSlots ? &object_slots[slot] : nullptr;
}

void Rainbows3D::EmptySlot(ObjectSlot& slot) {
  for (int32_t i = 0; i < slot.meshes.used; ++i) slot.meshes[i].Clear(1);
  slot.meshes.Release();
  slot.loaded = 0;
  slot.scene_textures = 0;
  slot.DeleteTextures();
  slot.gl_textures.Release();
}
