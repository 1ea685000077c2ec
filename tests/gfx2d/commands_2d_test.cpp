// The 2D commands on the host model: font choice and loads, rectangles, pixel read-back,
// alpha figures, the frame clocks, zoom, viewport, backgrounds and the background fade.
#include "gfx2d/commands_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx2d/engine_link.h"
#include "gfx2d/renderer_gl_bridge.h"
#include "gl/gl_context.h"
#include "runtime/core/rt_string.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/gfx2d/render2d_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// Adds nothing to Render2D: it supplies r, the frame helpers and the scripted clock.
class Commands2D : public Render2D {};

// Counts non-zero RGB565 values. Pixels drawn in pure black are not counted.
int lit_pixels(const std::vector<uint16_t>& f) {
  int n = 0;
  for (uint16_t p : f) n += p != 0;
  return n;
}

// Writes a 24-bit bottom-up file. It returns an empty string when the write fails, which callers
// check.
std::string write_bmp(const std::string& dir, const char* name, int w, int h, Rgba colour) {
  const std::string path = dir + "/" + name;
  std::vector<Rgba> px(static_cast<size_t>(w) * h, colour);
  // A marker in the top-left corner so that placement and scaling show.
  px[0] = Rgba{255, 255, 255, 255};
  if (!write_file(path, make_bmp(bmp_from_pixels(w, h, 24, px, false)))) return std::string();
  return path;
}

}  // namespace

TEST_F(Commands2D, SetFontClampsToTheFontTable) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{20, 15}, {-3, 0}, {2.9, 2}, {15, 15}, {1e300, 15}, {-1e300, 0}};
  for (const auto& c : cases) {
    cmd_set_font(c.in);
    EXPECT_EQ(current_font, c.out) << c.in;
  }
}

TEST_F(Commands2D, LoadFontOfAMissingFileInstallsTheBuiltinFont) {
  // Slot 15 is emptied first, so the check shows that the failed load itself fills it with the
  // built-in font.
  r->fonts[15].Clear();
  cmd_load_font(20, RtString("no-such-font.bmp"));
  EXPECT_EQ(current_font, 15);
  double w = 0, h = 0;
  cmd_get_font_size(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  cmd_print_text(RtString("A"), 0, 0);
  const std::vector<uint16_t> with_15 = back_frame();
  fill_back(0);
  r->PrintText(0, "A", 0, 0);
  EXPECT_TRUE(frames_equal(with_15, back_frame()));
  // At least 11 lit pixels, so the equal frames cannot both be empty.
  EXPECT_GT(lit_pixels(with_15), 10);
}

TEST_F(Commands2D, LoadFontReadsAFoundFile) {
  const std::string dir = render2d_temp_dir();
  const std::string path = write_bmp(dir, "Big.bmp", 160, 80, Rgba{0, 255, 0, 255});
  ASSERT_FALSE(path.empty());
  // Found with another letter case.
  cmd_load_font(2, RtString((dir + "/big.BMP").c_str()));
  EXPECT_EQ(current_font, 2);
  double w = 0, h = 0;
  cmd_get_font_size(w, h);
  // A 160 x 80 image cut into 16 x 8 cells gives 10 x 10 glyphs.
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
}

TEST_F(Commands2D, FillRectSortsItsCornersAndIncludesBoth) {
  cmd_fill_rect(10, 10, 5, 5, 0xFFFFFF);
  const std::vector<uint16_t> f = back_frame();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x <= 10 && y >= 5 && y <= 10;
      EXPECT_EQ(f[y * kTestScreenW + x], inside ? 0xFFFF : 0) << x << "," << y;
    }
  }
  // The corners (10, 10) and (5, 5) come in reverse order, and both edges are included, giving 6 x
  // 6 = 36 pixels.
  EXPECT_EQ(lit_pixels(f), 36);
}

TEST_F(Commands2D, WhitePixelReadsBackAsExpandedRgb565) {
  cmd_set_pixel(7, 9, 0xFFFFFF);
  // White stored as 0xFFFF reads back as 0xF8FCF8 = 16317688, because the dropped low bits of each
  // channel come back as zeros.
  EXPECT_EQ(cmd_get_pixel(7, 9), 16317688.0);
  EXPECT_EQ(cmd_get_pixel(-1, 9), 0.0);
  cmd_draw_line(0, 100, 9, 100, 16711680.0);  // 0xFF0000: blue
  // The high byte of this colour is blue, and the line's end point x = 9 is drawn.
  EXPECT_EQ(cmd_get_pixel(9, 100), static_cast<double>(0xF80000));
  cmd_set_pixel(8, 9, -5.0);  // a negative colour is 0
  EXPECT_EQ(cmd_get_pixel(8, 9), 0.0);
}

TEST_F(Commands2D, AlphaModeFigures) {
  const struct {
    double v;
    int32_t alpha;
    float factor;
  } cases[] = {{0.0, 0, 1.0f},
               {-0.001, -1, 0.001f},
               {2.0, 255, 1.0f},
               {0.5, 127, 0.5f},
               {-1.0, -255, 1.0f},
               {0.001, 1, 0.001f},
               {-7.0, -255, 1.0f},
               {300.0, 255, 1.0f},
               // NaN is taken as 0, after a mode that is not plain.
               {0.5, 127, 0.5f},
               {std::nan(""), 0, 1.0f}};
  for (const auto& c : cases) {
    cmd_set_alpha_mode(c.v);
    EXPECT_EQ(display.alpha(), c.alpha) << c.v;
    EXPECT_EQ(r->color_factor, c.factor) << c.v;
  }
  // Leaves the plain mode set after the loop.
  cmd_set_alpha_mode(0);
}

TEST_F(Commands2D, TheColourFactorBecomesTheGlColour) {
  glSetOpPrinting(1);
  capture_stderr();
  cmd_set_alpha_mode(0.5);
  cmd_set_alpha_mode(-0.25);
  // Printing is turned off before the check, so only the two glColor calls are in the captured
  // text. For -0.25 the colour uses the factor 0.25.
  glSetOpPrinting(0);
  EXPECT_EQ(captured_stderr(),
            "glColor \"0.5 0.5 0.5 0.5 32768 32768 32768\"\n"
            "glColor \"0.25 0.25 0.25 0.25 16896 16640 16896\"\n");
  cmd_set_alpha_mode(0);
  // The screen set-up found no optional extension in the renderer's string.
  EXPECT_EQ(renderer_gl_find_extensions(), 0);
}

TEST_F(Commands2D, FrameTimeIsOneWhenTheClockIsNotLater) {
  // A step of 0 makes every clock reading 1000.
  use_scripted_clock(1000.0, 0);
  previous_frame_time = 1000.0;
  EXPECT_EQ(cmd_frame_time(), 1.0);
  previous_frame_time = 1005.0;
  EXPECT_EQ(cmd_frame_time(), 1.0);
  previous_frame_time = 993.0;
  // The frame time is now minus the previous frame time when that is positive, here 1000 - 993 =
  // 7, and 1 otherwise.
  EXPECT_EQ(cmd_frame_time(), 7.0);
  start_time = 400.0;
  // 1000 - 400 = 600.
  EXPECT_EQ(cmd_elapsed_milliseconds(), 600.0);
}

TEST_F(Commands2D, ZoomSignHasNoEffect) {
  const std::string dir = render2d_temp_dir();
  const std::string path = write_bmp(dir, "z.bmp", 6, 4, Rgba{0, 0, 255, 255});
  cmd_load_sprite(9, RtString(path.c_str()));
  ASSERT_EQ(r->sprite_widths[9], 6);
  cmd_zoom_sprite(9, 100, 100, 2, 2);
  const std::vector<uint16_t> positive = back_frame();
  // 6 x 4 at scale 2 gives 12 x 8 = 96 lit pixels.
  EXPECT_EQ(lit_pixels(positive), 12 * 8);
  // Scaled about the centre: 6 x 4 at (100, 100) becomes 12 x 8 at (97, 98).
  EXPECT_EQ(positive[98 * kTestScreenW + 97], 0xFFFF);
  // The white corner marker lands at (97, 98), and the pixel to its left stays black.
  EXPECT_EQ(positive[98 * kTestScreenW + 96], 0);
  fill_back(0);
  cmd_zoom_sprite(9, 100, 100, -2, 2);
  // A negative scale on either axis draws the same frame, with no mirroring.
  EXPECT_TRUE(frames_equal(back_frame(), positive));
  fill_back(0);
  cmd_zoom_sprite(9, 100, 100, 2, -2);
  EXPECT_TRUE(frames_equal(back_frame(), positive));
}

TEST_F(Commands2D, LoadSpriteOfAMissingFileLeavesTheSlotEmpty) {
  const std::string dir = render2d_temp_dir();
  cmd_load_sprite(11, RtString(write_bmp(dir, "a.bmp", 3, 3, Rgba{1, 2, 3, 255}).c_str()));
  double w = 0, h = 0;
  cmd_get_sprite_size(11, w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 3);
  cmd_load_sprite(11, RtString((dir + "/gone.bmp").c_str()));
  cmd_get_sprite_size(11, w, h);
  EXPECT_EQ(w, 0);
  // A failed load leaves the size at 0 and image_widths at -1.
  EXPECT_EQ(r->image_widths[11], -1);
  // An empty name leaves the slot with no pixels.
  cmd_load_sprite(11, RtString());
  EXPECT_EQ(r->sprites[11].pixels, nullptr);
}

TEST_F(Commands2D, ViewportClearsTheSceneFlagFirst) {
  cmd_set_viewport(10, 20, 0, 0);
  EXPECT_EQ(scene_flag_clears, 1);
  // With a width of 0, the display viewport is 310 wide, 320 - 10, while r->view_width reads 320.
  EXPECT_EQ(display.viewport_width(), 310);
  EXPECT_EQ(r->view_width, 320);
  cmd_set_viewport(-10.7, -10, 100, 100);
  EXPECT_EQ(scene_flag_clears, 2);
  // The display clamps x to 0, while r->view_x keeps -10.7 with the fraction dropped, giving -10.
  EXPECT_EQ(display.viewport_x(), 0);
  EXPECT_EQ(r->view_x, -10);
  EXPECT_EQ(display.viewport_width(), 100);
}

TEST_F(Commands2D, ScreenSizeAndModeAndActiveFlag) {
  double w = 0, h = 0;
  cmd_get_screen_size(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  use_scripted_clock(0.0, 2000);
  cmd_set_screen_mode(640, 480, 16);
  EXPECT_EQ(frame_steps, 5);
  cmd_get_screen_size(w, h);
  // The mode call took 5 frame steps but left the reported size at 320 x 240.
  EXPECT_EQ(w, 320);
  r->SetActive();
  EXPECT_EQ(cmd_is_renderer_active(), 1.0);
  r->ClearActive();
  EXPECT_EQ(cmd_is_renderer_active(), 0.0);
  cmd_limit_fps(0);
  EXPECT_EQ(r->frame_period, 2.0);
  cmd_limit_fps(50.9);
  // 50.9 frames per second gives a 20 ms period, equal to 1000 / 50.
  EXPECT_EQ(r->frame_period, 20.0);
}

TEST_F(Commands2D, PrintNumberUsesTheNumberText) {
  cmd_print_number(0.5, 0, 0);  // ".5"
  const std::vector<uint16_t> number = back_frame();
  fill_back(0);
  cmd_print_text(RtString(".5"), 0, 0);
  EXPECT_TRUE(frames_equal(number, back_frame()));
  EXPECT_GT(lit_pixels(number), 0);
}

TEST_F(Commands2D, LoadBackgroundDrawsItOrLeavesBlack) {
  const std::string dir = render2d_temp_dir();
  const std::string path = write_bmp(dir, "bg.bmp", 320, 240, Rgba{0, 0, 255, 255});
  cmd_load_background(RtString(path.c_str()));
  // Index 1 is read because index 0 holds the white marker. 0x001F is full blue in RGB565.
  EXPECT_EQ(back_frame()[1], 0x001F);
  EXPECT_EQ(r->screens[0].width, 320);
  // A file no reader accepts leaves the screen surface as it was.
  EXPECT_EQ(r->LoadScreenSurface(0, (dir + "/missing.bmp").c_str()), 0);
  EXPECT_EQ(r->screens[0].width, 320);
  EXPECT_NE(r->screens[0].pixels, nullptr);
  cmd_load_background(RtString((dir + "/missing.bmp").c_str()));
  // The failed command load leaves screen 0 without pixels, and the frame is all black.
  EXPECT_EQ(r->screens[0].pixels, nullptr);
  EXPECT_EQ(lit_pixels(back_frame()), 0);
}

TEST_F(Commands2D, BlendBackgroundFadesInAndKeepsThePicture) {
  const std::string dir = render2d_temp_dir();
  const std::string path = write_bmp(dir, "fade.bmp", 320, 240, Rgba{0, 0, 255, 255});
  use_scripted_clock(10000.0, 1000);  // 1 ms per reading
  cmd_blend_background(RtString(path.c_str()));
  // About 1.5 s of 60 frames per second, and the final frame.
  EXPECT_GT(frame_steps, 40);
  EXPECT_LT(frame_steps, 120);
  // After the fade, screen 1 has no pixels and screen 0 holds the picture.
  EXPECT_EQ(r->screens[1].pixels, nullptr);
  EXPECT_EQ(r->screens[0].width, 320);
  // The last frame shown is the full picture.
  EXPECT_EQ(shown_frame()[5], 0x001F);
  // A missing file does nothing.
  frame_steps = 0;
  cmd_blend_background(RtString((dir + "/missing.bmp").c_str()));
  EXPECT_EQ(frame_steps, 0);
}

TEST_F(Commands2D, SpriteCollisionAndGlTextureName) {
  const std::string dir = render2d_temp_dir();
  const std::string path = write_bmp(dir, "c.bmp", 4, 4, Rgba{9, 9, 9, 255});
  cmd_load_sprite(1, RtString(path.c_str()));
  cmd_load_sprite(2, RtString(path.c_str()));
  // Two 4 x 4 sprites, with sprite 2 at (3, 3), share pixel (3, 3). At (4, 0) they only touch
  // edges and do not collide.
  EXPECT_EQ(cmd_sprite_collision(1, 0, 0, 2, 3, 3), 1.0);
  EXPECT_EQ(cmd_sprite_collision(1, 0, 0, 2, 4, 0), 0.0);
  EXPECT_EQ(sprite_gl_texture(1), 0);
  // Slot 1 holds a loaded sprite and -1 is no slot, yet both give 0.
  EXPECT_EQ(sprite_gl_texture(-1), 0);
}
