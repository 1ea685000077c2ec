// The 3D commands' test fixture: the scene test's GL context, 2D renderer and scene made the
// engine's own (scene_3d, renderer_2d) for the test, the previous ones put back afterwards.
#pragma once

#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "tests/engine3d/scene_test_support.h"

namespace scene_test {

class CommandsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    saved_scene = scene_3d;
    saved_renderer = renderer_2d;
    scene_3d = scene.get();
    renderer_2d = renderer.get();
  }
  void TearDown() override {
    scene_3d = saved_scene;
    renderer_2d = saved_renderer;
    SceneTest::TearDown();
  }

 private:
  Rainbows3D* saved_scene = nullptr;
  OpenGLRainbows* saved_renderer = nullptr;
};

}  // namespace scene_test
