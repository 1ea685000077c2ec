// A GL 1.1 program in C (gl11_program.c, compiled as C against <GL/gl.h> only) linked with the
// renderer: its checks pass and its frames give the expected pictures, row padding untouched.
#include <gtest/gtest.h>

#include <vector>

#include "gl/gl_textures.h"
#include "tests/gl/gl_test_support.h"

extern "C" {
int gl11_setup(int width, int height);
void gl11_draw_frame(int frame);
void gl11_teardown(void);
}

namespace {

// 21 pixels wide: rows 21 pixels apart, and a guard after the picture that the program must not
// touch.
constexpr int32_t kWidth = 21;
constexpr int32_t kHeight = 9;
constexpr uint16_t kGuard = 0x1234;

class GL11Program : public gl_test::PictureTargetTest {
 protected:
  GL11Program() : PictureTargetTest(kWidth, kHeight, kGuard) {}
};

TEST_F(GL11Program, RunsItsChecksAndDrawsItsFrames) {
  ASSERT_EQ(gl11_setup(kWidth, kHeight), 0);
  EXPECT_EQ(picture.pixels, picture.filled(kGuard));  // set-up draws nothing
  const struct {
    uint16_t pixel;
    const char* name;
  } frames[] = {{0xF800, "gl11-frame0"}, {0x7BEF, "gl11-frame1"}, {0xFFFF, "gl11-frame2"}};
  for (int frame = 0; frame < 3; ++frame) {
    gl11_draw_frame(frame);
    EXPECT_EQ(picture.pixels, picture.filled(frames[frame].pixel)) << frame;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(target->surfaces[0]->depth[i], 0);
    EXPECT_TRUE(
        gl_test::save_picture(frames[frame].name, picture.pixels.data(), kWidth, kHeight, kWidth));
  }
  gl11_teardown();
  // The program left no texture and no list behind.
  ASSERT_EQ(gl_current_context, c);
  for (int32_t b = 1; b < kTextureBuckets; ++b) EXPECT_EQ(c->texture_buckets[b], nullptr);
  for (int32_t n = 0; n < kListCount; ++n) EXPECT_EQ(c->list_table[n], nullptr);
}

}  // namespace
