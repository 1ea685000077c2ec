// The 3D commands that draw through the 2D renderer's GL bridge: the 3D sprite is drawn with
// culling set to -1 and gives the cull mode back as cmd_set_cull_mode last set it; slots
// outside the sprite bank draw nothing and change nothing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/commands_3d.h"
#include "engine3d/rainbows3d.h"
#include "tests/engine3d/commands_3d_test_support.h"

namespace {

using scene_test::printed_ops;
using Strings = std::vector<std::string>;

using Sprites3D = scene_test::CommandsTest;

TEST_F(Sprites3D, SpriteLeavesTheCullModeAsTheProgramSetIt) {
  for (double mode : {1.0, 0.0, -1.0}) {
    cmd_set_cull_mode(mode);
    const int8_t before = scene->cull_mode;
    const Strings rows =
        scene_test::only(printed_ops([] { cmd_draw_sprite_3d(3, 0, 0, -5, 2); }), {"glFrontFace"});
    EXPECT_EQ(scene->cull_mode, before);
    // Set to counter-clockwise for the sprite; afterwards the program's mode is set again.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), printed_ops([] { glFrontFace(GL_CCW); }).front());
  }
  for (double slot : {-1.0, 65536.0, 1e300}) {
    EXPECT_TRUE(printed_ops([&] { cmd_draw_sprite_3d(slot, 0, 0, -5, 2); }).empty()) << slot;
  }
}

TEST_F(Sprites3D, TextDrawsWithTheCurrentFont) {
  // Font 0 holds no glyphs in this renderer: nothing to draw, and nothing breaks.
  current_font = 0;
  cmd_print_3d(RtString("3D"), 0, 0, -5, 1);
  cmd_print_3d(RtString(""), 0, 0, -5, 0);
  EXPECT_EQ(scene->cull_mode, 0);
}

}  // namespace
