// Binding sprite slots as GL textures for GL drawing: the GL calls of each bind (compared with
// the calls the test makes itself), the upload on first use, name tables, and the second
// texture unit of a GL that has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/gl_extensions.h"
#include "gfx2d/opengl_rainbows.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/gfx2d/render2d_test_support.h"
#include "tests/gl/gl_test_support.h"

namespace {

using gl_test::printed_ops;
using Strings = std::vector<std::string>;

// The fixture loads a 2 x 2, 24-bit BMP into slot 300 with key colour 0x8000FF, and LoadSprite
// must return 1. TearDown clears the slot and resets both bound slots to -1, because the renderer
// is shared across tests.
class SpriteBind : public Render2D {
 protected:
  void SetUp() override {
    Render2D::SetUp();
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/bind.bmp";
    ASSERT_TRUE(write_file(
        file, make_bmp(bmp_from_pixels(
                  2, 2, 24, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}},
                  false))));
    ASSERT_EQ(r->LoadSprite(kSlot, file.c_str(), 0x8000FF), 1);
  }
  void TearDown() override {
    r->ClearSprite(kSlot);
    r->bound_slot = r->bound_slot2 = -1;
    Render2D::TearDown();
  }
  static constexpr int32_t kSlot = 300;
};

// A negative first slot disables texturing and re-enables colour material. The second slot is
// still recorded in bound_slot2, and bound_extra becomes 0 even though 3 is passed.
TEST_F(SpriteBind, ANegativeSlotSwitchesTexturingOff) {
  r->bound_extra = 5;
  EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(-1, 7, 3, nullptr); }), printed_ops([] {
              glDisable(GL_TEXTURE_2D);
              glEnable(GL_COLOR_MATERIAL);
            }));
  EXPECT_EQ(r->bound_slot, -1);
  EXPECT_EQ(r->bound_slot2, 7);
  EXPECT_EQ(r->bound_extra, 0);
}

// The first bind stores a new GL name in both texture_names and the sprite. The second bind issues
// only the bind and enable calls, with no upload.
TEST_F(SpriteBind, TheFirstBindUploadsTheSpriteAndLaterOnesReuseIt) {
  ASSERT_EQ(r->texture_names[kSlot].first, 0);
  r->BindSpriteTexture(kSlot, -1, 0, nullptr);
  const GLuint name = static_cast<GLuint>(r->texture_names[kSlot].first);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(r->sprites[kSlot].texture, name);
  EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(kSlot, -1, 0, nullptr); }), printed_ops([&] {
              glBindTexture(GL_TEXTURE_2D, name);
              glEnable(GL_TEXTURE_2D);
            }));
  EXPECT_EQ(static_cast<GLuint>(r->texture_names[kSlot].first), name);
  EXPECT_EQ(r->bound_slot, kSlot);
}

TEST_F(SpriteBind, ANameTableNamesTheTextureAndAnEmptySlotBindsNameZero) {
  // The renderer outlives the test: slots another test filled must not upload here.
  r->ClearSprite(2);
  r->ClearSprite(kSlot + 1);
  const int32_t names[] = {61, 62, 63};
  // With a name table the slot indexes the table, so slot 2 binds names[2], which is 63.
  EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(2, -1, 0, names); }), printed_ops([] {
              glBindTexture(GL_TEXTURE_2D, 63);
              glEnable(GL_TEXTURE_2D);
            }));
  // A cleared slot, the first index past the slot range and INT32_MAX all bind name 0 with
  // texturing enabled.
  for (int32_t slot : {kSlot + 1, kSpriteSlots, INT32_MAX}) {
    EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(slot, -1, 0, nullptr); }), printed_ops([] {
                glBindTexture(GL_TEXTURE_2D, 0);
                glEnable(GL_TEXTURE_2D);
              }))
        << slot;
  }
}

// Every unit passed to either multitexture hook is collected here in call order.
std::vector<GLenum> units;
void record_unit(GLenum unit) { units.push_back(unit); }

TEST_F(SpriteBind, WithTwoUnitsTheSecondSlotGoesToUnitOne) {
  const GlExtMultitexture saved = gl_ext_multitexture;
  gl_ext_multitexture.active_texture = record_unit;
  gl_ext_multitexture.client_active_texture = record_unit;
  const int32_t names[] = {70, 71};
  units.clear();
  // The second slot's name, 71, is bound while unit 1 is active, then the first slot's name, 70,
  // on unit 0.
  EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(0, 1, 0, names); }), printed_ops([] {
              glBindTexture(GL_TEXTURE_2D, 71);
              glEnable(GL_TEXTURE_2D);
              glBindTexture(GL_TEXTURE_2D, 70);
              glEnable(GL_TEXTURE_2D);
            }));
  EXPECT_EQ(units, (std::vector<GLenum>{kGlTexture1, kGlTexture0}));
  // A negative second slot leaves unit 1 untextured.
  EXPECT_EQ(printed_ops([&] { r->BindSpriteTexture(0, -1, 0, names); })[0],
            printed_ops([] { glDisable(GL_TEXTURE_2D); })[0]);
  // The hooks are restored even after a failed EXPECT, since EXPECT does not leave the test.
  gl_ext_multitexture = saved;
}

}  // namespace
