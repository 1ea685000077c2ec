// The 3D scene's construction, destruction and per-frame flag.
#include "engine3d/rainbows3d.h"

Rainbows3D* scene_3d = nullptr;

Rainbows3D::Rainbows3D(OpenGLRainbows* renderer_2d) {
  for (ObjectSlot& slot : object_slots) EmptySlot(slot);
  state_flag = 0;
  smoothing_mode = 2;
  renderer = renderer_2d;
  light_mask = 0;
  current_level = 0;
}

Rainbows3D::~Rainbows3D() {
  for (int32_t i = kObjectSlots - 1; i >= 0; --i) EmptySlot(object_slots[i]);
}

void Rainbows3D::SetStateFlag(uint8_t value) {
  if (state_flag != value) state_flag = value;
}

void Rainbows3D::EmptySlot(ObjectSlot& slot) {
  slot.loaded = 0;
  slot.scene_textures = 0;
  slot.gl_textures.Release();
}
