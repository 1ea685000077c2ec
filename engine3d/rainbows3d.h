// Rainbows3D: the one 3D scene with its object slots, transform stack, camera, light and
// drawing state. Engine start creates it with the 2D renderer; nothing deletes it.
//
// This file holds the scene's records, its construction and the per-frame flag; the meshes
// of the object slots, drawing, loading and the transform operations join it with the rest
// of the 3D engine.
#pragma once

#include <cstdint>

#include "runtime/core/grow_array.h"

class OpenGLRainbows;

// Object slots of the scene.
constexpr int32_t kObjectSlots = 4096;
// Levels of the transform stack.
constexpr int32_t kTransformLevels = 16;
// Rotations and matrices one level holds.
constexpr int32_t kLevelEntries = 16;

// One rotation of a transform level: angle in degrees about the axis.
struct TransformRotation {
  float angle;
  float x, y, z;
};

// One level of the transform stack.
struct TransformLevel {
  int32_t matrix_count;
  int32_t rotation_count;
  TransformRotation rotations[kLevelEntries];
  float scale[3];
  float translation[3];
  // 4 x 4 matrices in the GL's column order.
  float matrices[kLevelEntries][16];
};

// One object of the scene.
struct ObjectSlot {
  // 1 once a model was loaded or an object finished in the slot.
  uint8_t loaded = 0;
  // 1 when a scene file filled the slot; its meshes use the slot's own textures.
  uint8_t scene_textures = 0;
  // GL texture names loaded by a scene file.
  GrowArray<int32_t> gl_textures{128, 512};
};

class Rainbows3D {
 public:
  // Every slot empty; state_flag 0, smoothing_mode 2, renderer = the argument, light_mask 0,
  // current_level 0; every other field zero.
  explicit Rainbows3D(OpenGLRainbows* renderer_2d);
  // Empties every slot from the last to the first.
  virtual ~Rainbows3D();
  Rainbows3D(const Rainbows3D&) = delete;
  Rainbows3D& operator=(const Rainbows3D&) = delete;

  // Stores value in state_flag when it differs.
  void SetStateFlag(uint8_t value);

  ObjectSlot object_slots[kObjectSlots];
  // Per-frame scene flag.
  uint8_t state_flag = 0;
  // Last cull mode set: 0, 1 or -1.
  int8_t cull_mode = 0;
  TransformLevel levels[kTransformLevels] = {};
  int32_t current_level = 0;
  // GL modelview matrix read back after Begin3D and SetCamera.
  float view_matrix[16] = {};
  float texture_offset_u = 0.0f;
  float texture_offset_v = 0.0f;
  // Bit n set while GL light n is on.
  uint8_t light_mask = 0;
  uint8_t normals_flag = 0;
  OpenGLRainbows* renderer = nullptr;
  uint8_t special_light_on = 0;
  uint8_t special_light_mode = 0;
  float special_light_position[3] = {};
  float special_light_color[3] = {};
  float camera_up[3] = {};
  float camera_eye[3] = {};
  float camera_target[3] = {};
  float view_cone = 0.0f;
  float near_plane = 0.0f;
  float far_plane = 0.0f;
  // 0 no normals, 1 flat, 2 smoothed.
  int32_t smoothing_mode = 0;

 private:
  // Empties one slot: both flags 0, its texture names released.
  void EmptySlot(ObjectSlot& slot);
};

// The scene of the running engine; null before engine start.
extern Rainbows3D* scene_3d;
