// The GL context the display open creates with a surface on each frame buffer: where it draws
// (the back buffer, which every flip changes), that closing leaves none of its memory behind,
// and that a second open after a close builds a fresh one.
#include <gtest/gtest.h>

#include "display/gp2x_display.h"
#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "tests/display/display_fixture.h"
#include "tests/support/captured_output.h"
#include "upper/upper_memory.h"

namespace {

using DisplayGlContext = DisplayTest;

// Runs of the table other than the four reserved ones.
int runs_beyond_the_reserved() {
  int runs = 0;
  for (int32_t b = 0; b < kUpperBlockCount; ++b) runs += upper_block_table[b] != 0;
  return runs - 4;
}

TEST_F(DisplayGlContext, DrawsIntoTheBackBufferOfEveryFrame) {
  GLContext* c = gl_current_context;
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->zb, nullptr);
  EXPECT_EQ(c->zb, gl_render_target->surfaces[0]);
  EXPECT_EQ(c->zb->picture, reinterpret_cast<uint8_t*>(buffer_at(kBackAtOpen)));
  EXPECT_EQ(c->zb->owns_picture, 0);
  EXPECT_EQ(c->zb->width, kW);
  EXPECT_EQ(c->zb->height, kH);
  EXPECT_EQ(c->zb->line_size, 640);
  EXPECT_EQ(c->viewport.width, kW);
  EXPECT_EQ(c->viewport.height, kH);
  EXPECT_GT(runs_beyond_the_reserved(), 0);

  // Each flip makes the new back buffer's surface current: a clear in red, green, blue, white
  // lands in the buffer the next flip shows, never in the one on the screen.
  const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  const int32_t components[4][3] = {
      {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}};
  for (int frame = 0; frame < 4; ++frame) {
    display.Flip();
    const Frame shown = frame_at(front_phys);
    ASSERT_EQ(c->zb->picture, reinterpret_cast<uint8_t*>(display.back_buffer()));
    zbClear(c->zb, 1, 0, 1, components[frame][0], components[frame][1], components[frame][2]);
    EXPECT_TRUE(differences(frame_at(back_phys), Frame(kW * kH, colours[frame])).empty());
    EXPECT_TRUE(differences(frame_at(front_phys), shown).empty()) << frame;
  }
}

TEST_F(DisplayGlContext, CloseFreesItAllAndASecondOpenStartsAfresh) {
  gl_current_context->shade_model = 0;
  display.Close();
  EXPECT_EQ(gl_current_context, nullptr);
  EXPECT_EQ(gl_render_target, nullptr);
  EXPECT_EQ(gl_render_target_count, 0);
  EXPECT_EQ(runs_beyond_the_reserved(), 0);

  capture_stdout();
  display.Open(0, kW, kH, 0);
  captured_stdout();
  GLContext* c = gl_current_context;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->shade_model, 0x1D01);
  EXPECT_EQ(glMat4IsIdentity(c->matrix_stack_ptr[0]), 1);
  EXPECT_EQ(c->zb->picture, reinterpret_cast<uint8_t*>(display.back_buffer()));
  zbClear(c->zb, 0, 0, 1, 0, 0, 0xFFFF);
  EXPECT_TRUE(differences(frame_at(kBackAtOpen), Frame(kW * kH, 0x001F)).empty());
}

}  // namespace
