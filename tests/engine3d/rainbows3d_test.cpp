// The 3D scene's construction and its per-frame flag.
#include <gtest/gtest.h>

#include <memory>

#include "engine3d/commands_3d.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/scene_link.h"

namespace {

TEST(Rainbows3D, ConstructionSetsItsFewFieldsAndZeroesTheRest) {
  OpenGLRainbows* const renderer = reinterpret_cast<OpenGLRainbows*>(0x1000);
  auto scene = std::make_unique<Rainbows3D>(renderer);
  EXPECT_EQ(scene->renderer, renderer);
  EXPECT_EQ(scene->smoothing_mode, 2);
  EXPECT_EQ(scene->state_flag, 0);
  EXPECT_EQ(scene->light_mask, 0);
  EXPECT_EQ(scene->current_level, 0);
  // Level 0 has scale 0, 0, 0 until the camera or a scale command sets it.
  EXPECT_EQ(scene->levels[0].scale[0], 0.0f);
  EXPECT_EQ(scene->levels[15].matrix_count, 0);
  EXPECT_EQ(scene->near_plane, 0.0f);
  for (const ObjectSlot& slot : scene->object_slots) {
    ASSERT_EQ(slot.loaded, 0);
    ASSERT_EQ(slot.scene_textures, 0);
    ASSERT_EQ(slot.gl_textures.Count(), 0);
  }
}

TEST(Rainbows3D, StateFlagIsClearedByTheFrameFlagCall) {
  auto scene = std::make_unique<Rainbows3D>(nullptr);
  scene->SetStateFlag(1);
  EXPECT_EQ(scene->state_flag, 1);
  scene->SetStateFlag(0);
  EXPECT_EQ(scene->state_flag, 0);

  // Without a scene the call does nothing; with one it clears the scene's flag.
  scene_3d = nullptr;
  scene_clear_frame_flag();
  scene->SetStateFlag(7);
  scene_3d = scene.get();
  scene_clear_frame_flag();
  EXPECT_EQ(scene->state_flag, 0);
  scene_3d = nullptr;
}

TEST(Commands3D, SecondTextureMode) {
  cmd_set_second_texture_mode(3.9);
  EXPECT_EQ(second_texture_mode, 3);
  cmd_set_second_texture_mode(-1e300);
  EXPECT_EQ(second_texture_mode, INT32_MIN);
  cmd_set_second_texture_mode(0);
  EXPECT_EQ(second_texture_mode, 0);
}

}  // namespace
