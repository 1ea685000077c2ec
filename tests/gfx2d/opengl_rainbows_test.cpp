// The 2D renderer on the host model: the title picture in the shown buffer, backgrounds and
// black frames, frame pacing over a scripted clock, viewport, pixels and sprite placement.
#include "gfx2d/opengl_rainbows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/display_test_access.h"
#include "gfx2d/commands_2d.h"
#include "gfx2d/engine_link.h"
#include "runtime/core/rt_string.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/gfx2d/render2d_test_support.h"

namespace {

// The words of the letters of the title, copied from the font's table.
uint32_t title_word(char c) {
  switch (c) {
    case ' ': return 0x00000000;
    case '.': return 0x08000000;
    case '1': return 0x004210C4;
    case 'L': return 0x00E10842;
    case 'a': return 0x00E53000;
    case 'e': return 0x08273800;
    case 'm': return 0x015ABC00;
    case 'n': return 0x00A51800;
    case 't': return 0x00C23884;
    case 'u': return 0x00C52800;
    case 'v': return 0x00452800;
  }
  ADD_FAILURE() << "no word for " << c;
  return 0;
}

// The text as the built-in font draws it at (x, y) on black: white glyph pixels, 0x0841 where a
// free cell pixel touches one, black elsewhere.
std::vector<uint16_t> expected_text(const char* text, int x, int y) {
  std::vector<uint16_t> f(kTestScreenW * kTestScreenH, 0);
  for (int i = 0; text[i] != 0; ++i) {
    const uint32_t w = title_word(text[i]);
    auto white = [w](int cx, int cy) {
      return cx >= 1 && cx <= 5 && cy >= 1 && cy <= 6 && ((w >> ((cy - 1) * 5 + cx - 1)) & 1u);
    };
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 7; ++cx) {
        uint16_t p = 0;
        if (white(cx, cy)) {
          p = 0xFFFF;
        } else if (white(cx - 1, cy) || white(cx + 1, cy) || white(cx, cy - 1) ||
                   white(cx, cy + 1)) {
          p = 0x0841;  // (8, 8, 8)
        }
        f[(y + cy) * kTestScreenW + x + 8 * i + cx] = p;
      }
    }
  }
  return f;
}

// A 320 x 240 picture of position-coded colours, as RGBA and as the RGB565 the screen shows.
std::vector<Rgba> background_rgba() {
  std::vector<Rgba> px(kTestScreenW * kTestScreenH);
  for (int y = 0; y < kTestScreenH; ++y) {
    for (int x = 0; x < kTestScreenW; ++x) {
      px[y * kTestScreenW + x] =
          Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255};
    }
  }
  return px;
}

std::vector<uint16_t> background_565() {
  std::vector<uint16_t> out;
  for (const Rgba& p : background_rgba()) {
    out.push_back(static_cast<uint16_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3)));
  }
  return out;
}

int lit_count(const std::vector<uint16_t>& f) {
  int n = 0;
  for (uint16_t p : f) n += p != 0;
  return n;
}

}  // namespace

TEST_F(Render2D, TitleWithTheBuiltinFontIsShownExactly) {
  cmd_clear_screen();
  cmd_print_text(RtString("Lumenta v1.11"), 1, 1);
  show_frame();
  EXPECT_TRUE(frames_equal(shown_frame(), expected_text("Lumenta v1.11", 1, 1)));
}

TEST_F(Render2D, BackgroundIsCopiedIntoEveryNewBackBuffer) {
  const std::string dir = render2d_temp_dir();
  const std::string path = dir + "/back.bmp";
  ASSERT_TRUE(write_file(
      path, make_bmp(bmp_from_pixels(kTestScreenW, kTestScreenH, 24, background_rgba(), false))));
  ASSERT_EQ(r->LoadScreenSurface(0, path.c_str()), 1);
  const std::vector<uint16_t> want = background_565();
  for (int frame = 0; frame < 3; ++frame) {
    fill_back(0x5555);  // whatever was drawn into this frame
    r->ShowScreen();
    EXPECT_TRUE(frames_equal(back_frame(), want)) << "frame " << frame;
  }
  r->ShowScreen();
  EXPECT_TRUE(frames_equal(shown_frame(), want));
}

TEST_F(Render2D, WithoutBackgroundEveryFrameStartsBlack) {
  const std::vector<uint16_t> black(kTestScreenW * kTestScreenH, 0);
  r->FillRect(0, 0, 319, 239, 0xFFFFFF);
  cmd_clear_screen();
  EXPECT_TRUE(frames_equal(back_frame(), black));
  for (int frame = 0; frame < 3; ++frame) {
    r->FillRect(10, 10, 200, 100, 0x00FF00);
    show_frame();
    EXPECT_TRUE(frames_equal(back_frame(), black)) << "frame " << frame;
  }
  // A loaded background that is cleared again gives black frames once more.
  r->FillRect(0, 0, 319, 239, 0xFF0000);
  cmd_grab_background();
  show_frame();
  EXPECT_NE(back_frame()[0], 0);
  cmd_clear_screen();
  show_frame();
  EXPECT_TRUE(frames_equal(back_frame(), black));
  // A background grabbed through a viewport wholly off the screen has no pixels: still black.
  r->SetViewport(400, 0, 10, 10);
  cmd_grab_background();
  r->SetViewport(0, 0, 0, 0);
  r->FillRect(0, 0, 319, 239, 0x00FF00);
  r->ShowScreen();
  r->FillRect(0, 0, 319, 239, 0x00FF00);
  r->ShowScreen();
  EXPECT_TRUE(frames_equal(back_frame(), black));
}

TEST(FramePeriod, FollowsTheFrameRate) {
  OpenGLRainbows* r = test_renderer();
  ASSERT_NE(r, nullptr);
  r->SetFrameRateLimit(60);
  EXPECT_DOUBLE_EQ(r->frame_period, 1000.0 / 60.0);
  r->SetFrameRateLimit(0);
  EXPECT_EQ(r->frame_period, 2.0);
  r->SetFrameRateLimit(-5);
  EXPECT_EQ(r->frame_period, 2.0);
  r->SetFrameRateLimit(60);
}

class FramePacing : public Render2D {
 protected:
  const double kP = 1000.0 / 60.0;
  const double kDeadline = 5000000.0;  // ms on the scripted clock
};

TEST_F(FramePacing, OnTimeFrameWaitsForTheDeadline) {
  r->next_frame_time = kDeadline;
  use_scripted_clock(kDeadline - 10.0, 250);  // 10 ms early, 0.25 ms per reading
  const double waited = r->ShowScreen();
  // The first reading after the deadline is 0.25 ms past it; 41 readings of 0.25 ms.
  EXPECT_NEAR(waited, 10.25 + 1.0, 1e-9);
  EXPECT_NEAR(r->next_frame_time, kDeadline + kP, 1e-9);
  // The next frame keeps to the grid.
  const double second = r->ShowScreen();
  EXPECT_NEAR(r->next_frame_time, kDeadline + 2 * kP, 1e-9);
  EXPECT_GT(second, 1.0);
}

TEST_F(FramePacing, LateFrameSkipsTheMissedPeriods) {
  r->next_frame_time = kDeadline;
  use_scripted_clock(kDeadline + 3.5 * kP, 0);
  EXPECT_EQ(r->ShowScreen(), 1.0);  // no wait
  EXPECT_NEAR(r->next_frame_time, kDeadline + 4 * kP, 1e-6);
  EXPECT_EQ(scripted_clock.readings, 1);

  // Exactly on a grid point: that point is the next deadline.
  r->next_frame_time = kDeadline;
  use_scripted_clock(kDeadline + 2 * kP, 0);
  r->ShowScreen();
  EXPECT_NEAR(r->next_frame_time, kDeadline + 2 * kP, 1e-6);
}

TEST_F(FramePacing, ClockStepBackwardsResynchronises) {
  r->next_frame_time = kDeadline;
  const double now = kDeadline - 3600000.0;  // the clock went back an hour
  use_scripted_clock(now, 500);
  const double waited = r->ShowScreen();
  EXPECT_LT(waited, kP + 2.0);
  EXPECT_NEAR(r->next_frame_time, now + 2 * kP, 1.0);
  EXPECT_LT(scripted_clock.readings, 100);
  // Within two periods ahead the deadline is kept.
  r->next_frame_time = kDeadline;
  use_scripted_clock(kDeadline - 1.5 * kP, 1000);
  r->ShowScreen();
  EXPECT_NEAR(r->next_frame_time, kDeadline + kP, 1e-9);
}

TEST_F(FramePacing, PeriodsBelowTheClockPrecisionDoNotHang) {
  // At Epoch-sized clock values a period of 1 / 2147483647 s is below a double's step, so
  // adding it one period at a time would never catch up.
  const double epoch_now = 1.7e12;
  r->SetFrameRateLimit(2147483647);
  r->next_frame_time = epoch_now;
  use_scripted_clock(epoch_now + 1000.0, 0);
  r->ShowScreen();
  EXPECT_GE(r->next_frame_time, epoch_now + 1000.0);
  EXPECT_LT(r->next_frame_time, epoch_now + 1000.1);
}

TEST_F(Render2D, ViewportIsClippedToTheScreen) {
  r->SetViewport(10, 20, 0, 0);
  EXPECT_EQ(display.viewport_x(), 10);
  EXPECT_EQ(display.viewport_y(), 20);
  EXPECT_EQ(display.viewport_width(), 310);
  EXPECT_EQ(display.viewport_height(), 220);
  EXPECT_EQ(r->view_x, 10);
  EXPECT_EQ(r->view_y, 20);
  EXPECT_EQ(r->view_width, 320);
  EXPECT_EQ(r->view_height, 240);

  r->SetViewport(-10, -10, 100, 100);
  EXPECT_EQ(display.viewport_x(), 0);
  EXPECT_EQ(display.viewport_y(), 0);
  EXPECT_EQ(display.viewport_width(), 100);
  EXPECT_EQ(display.viewport_height(), 100);

  r->SetViewport(400, 0, 50, 50);  // wholly off the screen: nothing to draw into
  EXPECT_EQ(display.viewport_x(), 400);
  EXPECT_EQ(display.viewport_width(), 0);
  r->SetPixel(1, 1, 0xFFFFFF);
  r->PrintText(0, "A", 0, 0);
  r->SetViewport(0, 0, 0, 0);
  EXPECT_EQ(lit_count(back_frame()), 0);
}

// The renderer sizes its viewport and its screen grabs by the display's own width and height;
// the rotated flag (which swaps what GetSize reports) must not make them reach past the frame
// buffer's 240 rows.
TEST_F(Render2D, RotatedDisplayKeepsTheViewportOnTheFrameBuffer) {
  struct Unrotate {
    ~Unrotate() { display_patch_rotated(0); }
  } unrotate;
  display_patch_rotated(1);  // as an open with rotated 1 leaves it

  const struct {
    const char* label;
    void (*set)(OpenGLRainbows*);
  } settings[] = {
      {"SetViewport", [](OpenGLRainbows* q) { q->SetViewport(0, 0, 0, 0); }},
      {"SetViewport from (10, 20)", [](OpenGLRainbows* q) { q->SetViewport(10, 20, 0, 0); }},
      {"ResetScreenSize", [](OpenGLRainbows* q) { q->ResetScreenSize(320, 240); }},
  };
  for (const auto& c : settings) {
    c.set(r);
    EXPECT_EQ(display.viewport_width(), kTestScreenW - display.viewport_x()) << c.label;
    EXPECT_EQ(display.viewport_height(), kTestScreenH - display.viewport_y()) << c.label;
    EXPECT_EQ(r->view_width, kTestScreenW) << c.label;
    EXPECT_EQ(r->view_height, kTestScreenH) << c.label;
  }

  r->GrabScreenSurface(2);
  EXPECT_EQ(r->screens[2].width, kTestScreenW);
  EXPECT_EQ(r->screens[2].height, kTestScreenH);
  r->ClearScreenSurface(2);

  // A white sprite drawn over the bottom edge is cut there: the memory after the frame buffer
  // keeps what it held.
  r->SetViewport(0, 0, 0, 0);
  fill_back(0xFFFF);
  r->GrabSprite(100, 0, 0, 10, 10);
  fill_back(0);
  const uint32_t after_frame = back_phys + 2 * kTestScreenW * kTestScreenH;
  std::vector<uint16_t> before;
  for (uint32_t i = 0; i < 5 * kTestScreenW; ++i)
    before.push_back(host_model_pixel(after_frame + 2 * i));
  r->DrawSprite(100, 0, 235);
  for (uint32_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(host_model_pixel(after_frame + 2 * i), before[i])
        << "word " << i << " past the frame";
  }
  EXPECT_EQ(back_frame()[239 * kTestScreenW + 9], 0xFFFF);
  r->ClearSprite(100);
}

TEST_F(Render2D, PixelsReadBackThroughTheViewport) {
  host_model_set_pixel(back_phys + 2 * (30 * kTestScreenW + 20), 0xF800);
  EXPECT_EQ(r->GetPixel(20, 30), 0x0000F8u);
  r->SetViewport(10, 10, 100, 100);
  EXPECT_EQ(r->GetPixel(10, 20), 0x0000F8u);
  EXPECT_EQ(r->GetPixel(-11, 0), 0u);
  EXPECT_EQ(r->GetPixel(400, 0), 0u);
  r->SetPixel(2.7f, 3.2f, 0xFFFFFF);
  EXPECT_EQ(host_model_pixel(back_phys + 2 * (13 * kTestScreenW + 12)), 0xFFFF);
  r->SetPixel(-20, 0, 0xFFFFFF);  // off the screen: nothing, no fault
}

TEST_F(Render2D, FillRectWithEqualCornersFillsOnePixel) {
  r->FillRect(5, 5, 5, 5, 0xFFFFFF);
  const std::vector<uint16_t> f = back_frame();
  int lit = 0;
  for (uint16_t p : f) lit += p != 0;
  EXPECT_EQ(lit, 1);
  EXPECT_EQ(f[5 * kTestScreenW + 5], 0xFFFF);
}

TEST_F(Render2D, RotationByZeroAtZoomOneDrawsWhereThePlainDrawDoes) {
  // A 10 x 6 sprite grabbed from a coded rectangle.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      host_model_set_pixel(back_phys + 2 * (y * kTestScreenW + x),
                           static_cast<uint16_t>(0x2000 + y * 16 + x));
    }
  }
  r->GrabSprite(100, 0, 0, 10, 6);
  EXPECT_EQ(r->image_widths[100], 10);
  EXPECT_EQ(r->sprite_heights[100], 6);
  fill_back(0);
  r->DrawSprite(100, 50, 40);
  const std::vector<uint16_t> plain = back_frame();
  fill_back(0);
  r->DrawSpriteRotoZoom(100, 50, 40, 0.0f, 1.0f);
  EXPECT_TRUE(frames_equal(back_frame(), plain));
  EXPECT_EQ(plain[40 * kTestScreenW + 50], 0x2000);
  r->ClearSprite(100);
  EXPECT_EQ(r->image_widths[100], -1);
  EXPECT_EQ(r->sprite_widths[100], 0);
  EXPECT_EQ(r->sprites[100].pixels, nullptr);
}

// The slot tables are made a block at a time when first used: a new renderer, and clearing
// every slot of it, make none; clearing reaches the slots of the blocks that were used.
TEST(RendererSlotTables, OnlyUsedBlocksAreMadeAndCleared) {
  auto made_blocks = [](const OpenGLRainbows& t) {
    std::vector<int32_t> made;
    for (int32_t b = 0; b < kSpriteSlots / kSpriteBlockSlots; ++b) {
      if (t.texture_names.BlockMade(b) || t.image_widths.BlockMade(b) ||
          t.image_heights.BlockMade(b) || t.sprite_widths.BlockMade(b) ||
          t.sprite_heights.BlockMade(b) || t.sprites.BlockMade(b)) {
        made.push_back(b);
      }
    }
    return made;
  };
  auto r = std::make_unique<OpenGLRainbows>();
  const OpenGLRainbows& c = *r;
  for (int32_t slot : {0, 1023, 1024, 40000, 65535}) {
    EXPECT_EQ(c.texture_names[slot].first, 0) << slot;
    EXPECT_EQ(c.texture_names[slot].second, 0) << slot;
    EXPECT_EQ(c.image_widths[slot], -1) << slot;
    EXPECT_EQ(c.image_heights[slot], -1) << slot;
    EXPECT_EQ(c.sprite_widths[slot], 0) << slot;
    EXPECT_EQ(c.sprite_heights[slot], 0) << slot;
    EXPECT_EQ(c.sprites[slot].pixels, nullptr) << slot;
    EXPECT_EQ(c.sprites[slot].color_key, kDefaultColorKey) << slot;
  }
  int32_t w = 1, h = 1;
  r->GetSpriteSize(9, &w, &h);
  EXPECT_EQ(w, 0);
  r->ClearAllSprites();
  EXPECT_TRUE(made_blocks(c).empty());

  // Writable uses make their block, with every other slot of it empty.
  EXPECT_EQ(r->image_widths[5000], -1);
  r->sprite_heights[5001] = 7;
  r->image_widths[65535] = 4;
  EXPECT_EQ(r->image_heights[5002], -1);
  EXPECT_EQ(r->sprite_heights[5002], 0);
  EXPECT_EQ(made_blocks(c), (std::vector<int32_t>{4, 63}));
  r->ClearAllSprites();
  EXPECT_EQ(c.sprite_heights[5001], 0);
  EXPECT_EQ(c.image_widths[65535], -1);
  EXPECT_EQ(made_blocks(c), (std::vector<int32_t>{4, 63}));
}

TEST_F(Render2D, SlotsOutsideTheTablesAreIgnored) {
  EXPECT_EQ(r->LoadSprite(65536, "x.bmp", 0x8000FF), 0);
  r->DrawSprite(-1, 0, 0);
  r->ClearSprite(70000);
  r->GrabSprite(-5, 0, 0, 4, 4);
  r->PrintText(16, "A", 0, 0);
  r->LoadBuiltinFont(-1);
  r->DrawScreenSurface(16);
  int32_t w = 1, h = 1;
  r->GetSpriteSize(65536, &w, &h);
  EXPECT_EQ(w, 0);
  r->GetFontSize(99, &w, &h);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(r->SpriteCollision(0, 65536, 0, 0, 0, 0), 0);
  for (uint16_t p : back_frame()) ASSERT_EQ(p, 0);
}

TEST_F(Render2D, SpritesLoadWithTheKeyColourTransparent) {
  const std::string dir = render2d_temp_dir();
  std::vector<Rgba> px(4 * 2, Rgba{0, 0, 255, 255});
  px[1] = Rgba{255, 0, 128, 255};  // 0x8000FF
  const std::string path = dir + "/s.bmp";
  ASSERT_TRUE(write_file(path, make_bmp(bmp_from_pixels(4, 2, 24, px, false))));
  ASSERT_EQ(r->LoadSprite(7, path.c_str(), 0x8000FF), 1);
  EXPECT_EQ(r->image_widths[7], 4);
  EXPECT_EQ(r->sprite_heights[7], 2);
  fill_back(0x1111);
  r->DrawSprite(7, 3.9f, 0.0f);
  EXPECT_EQ(host_model_pixel(back_phys + 2 * 3), 0x001F);
  EXPECT_EQ(host_model_pixel(back_phys + 2 * 4), 0x1111);
  EXPECT_EQ(r->LoadSprite(7, (dir + "/none.bmp").c_str(), 0x8000FF), 0);
  EXPECT_EQ(r->image_widths[7], -1);
  EXPECT_EQ(r->sprites[7].pixels, nullptr);
}

TEST_F(Render2D, ScreenAndSpriteSavesWriteBmpFiles) {
  const std::string dir = render2d_temp_dir();
  r->FillRect(0, 0, 319, 239, 0x0000FF);
  const std::string shot = dir + "/shot.bmp";
  EXPECT_EQ(r->SaveScreenBmp(shot.c_str()), 1);
  const Bytes bytes = read_file(shot);
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 320);
  EXPECT_EQ(bytes[bytes.size() - 1], 0xF8);  // red byte of the last pixel
  EXPECT_EQ(r->SaveScreenBmp((dir + "/no/such/dir.bmp").c_str()), 0);
}
