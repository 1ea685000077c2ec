// SpriteSurface drawing on the host model: blitter copies (keyed at odd x, plain), clipping at
// every edge and against an offset viewport, alpha-mode draws, scaled draws against the 16.16
// index rules, and the full-screen copy. Pictures are compared with expected screens built
// here from the same sprite pattern.
#include <gtest/gtest.h>

#include <algorithm>

#include "sprite_test_support.h"

namespace {

using SpriteDraw = SpriteScreen;

// A sprite whose every third pixel is the colour key.
uint16_t keyed(int32_t x, int32_t y) { return (x + y) % 3 == 0 ? kDefaultColorKey : coded(x, y); }

TEST_F(SpriteDraw, KeyedSpriteAtOddXSkipsKeyPixels) {
  SpriteSurface s;
  make_surface(&s, 6, 4, keyed);
  ASSERT_EQ(s.key_blit, 1);
  s.Draw(13, 7);
  const auto& log = host_model_blit_log();
  ASSERT_EQ(log.size(), 2u);             // the copy and the dummy blit
  EXPECT_EQ(log[0].dst_control, 0x30u);  // 0x20 | odd destination x
  EXPECT_EQ(log[0].rop, 0xFCCu | (uint32_t{kDefaultColorKey} << 16));
  EXPECT_EQ(log[0].src_control, 0x1A0u);
  EXPECT_EQ(log[0].src_stride, 12u);
  EXPECT_EQ(log[0].size, 6u | 4u << 16);
  EXPECT_EQ(log[0].dst_phys, back_phys + 7 * 640 + 13 * 2);
  EXPECT_EQ(log[0].src_phys, UpperPhysAddr(s.pixels));
  EXPECT_TRUE(log[0].performed);
  EXPECT_EQ(log[1].rop & 0xFFFu, 0x3AAu);
  expect_screen([](int32_t x, int32_t y) {
    const int32_t sx = x - 13, sy = y - 7;
    if (sx < 0 || sx >= 6 || sy < 0 || sy >= 4 || keyed(sx, sy) == kDefaultColorKey) {
      return kBackground;
    }
    return keyed(sx, sy);
  });
}

TEST_F(SpriteDraw, OpaqueSpriteUsesThePlainCopy) {
  SpriteSurface s;
  make_surface(&s, 5, 3, coded);
  s.Draw(20, 30);
  const auto& log = host_model_blit_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rop, 0x7CCu);
  EXPECT_EQ(log[0].dst_control, 0x20u);
  // A key-coloured pixel in a surface whose key_blit is 0 is copied like any other.
  s.pixels[0] = kDefaultColorKey;
  s.Draw(20, 30);
  EXPECT_EQ(screen_pixel(20, 30), kDefaultColorKey);
}

TEST_F(SpriteDraw, ClippedAtEveryEdge) {
  SpriteSurface s;
  make_surface(&s, 10, 10, coded);
  struct Case {
    int32_t x, y;
  };
  for (const Case& c :
       {Case{-5, -5}, Case{315, -3}, Case{-7, 236}, Case{317, 233}, Case{150, -9}, Case{-9, 100},
        Case{311, 120}, Case{100, 231}, Case{0, 0}, Case{310, 230}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    fill_screen(kBackground);
    host_model_clear_blit_log();
    s.Draw(c.x, c.y);
    ASSERT_EQ(host_model_blit_log().size(), 2u);
    const HostBlitRecord& r = host_model_blit_log()[0];
    const int32_t sx = std::max(0, -c.x);
    EXPECT_EQ(r.src_control & 0x10u, (sx & 1) ? 0x10u : 0u);  // odd source x after the clip
    expect_screen([&](int32_t x, int32_t y) {
      const int32_t u = x - c.x, v = y - c.y;
      return u >= 0 && u < 10 && v >= 0 && v < 10 ? coded(u, v) : kBackground;
    });
  }
  // The lower-right quarter at the top-left corner.
  fill_screen(kBackground);
  s.Draw(-5, -5);
  EXPECT_EQ(screen_pixel(0, 0), coded(5, 5));
  EXPECT_EQ(screen_pixel(4, 4), coded(9, 9));
  EXPECT_EQ(screen_pixel(5, 5), kBackground);
}

TEST_F(SpriteDraw, WhollyOutsideOrEmptyDrawsNothing) {
  SpriteSurface s;
  make_surface(&s, 10, 10, coded);
  for (auto xy : {std::pair<int32_t, int32_t>{-10, 0},
                  {320, 0},
                  {0, -10},
                  {0, 240},
                  {INT32_MIN, INT32_MIN},
                  {INT32_MAX, 5},
                  {5, INT32_MAX}}) {
    s.Draw(xy.first, xy.second);
    s.DrawScaled(xy.first, xy.second, xy.first + 0, xy.second + 0);
  }
  SpriteSurface empty;
  empty.Draw(0, 0);
  empty.DrawScaled(0, 0, 50, 50);
  empty.CopyToScreen();
  EXPECT_EQ(host_model_blit_log().size(), 0u);
  expect_screen([](int32_t, int32_t) { return kBackground; });
}

TEST_F(SpriteDraw, ClippedToAnOffsetViewport) {
  display.SetViewport(40, 30, 100, 50);
  SpriteSurface s;
  make_surface(&s, 10, 10, coded);
  s.Draw(-3, 45);  // clipped left and below the viewport
  s.Draw(95, -4);  // clipped right and above
  expect_screen([](int32_t x, int32_t y) {
    const int32_t vx = x - 40, vy = y - 30;
    if (vx < 0 || vx >= 100 || vy < 0 || vy >= 50) return kBackground;
    if (vx < 7 && vy >= 45) return coded(vx + 3, vy - 45);
    if (vx >= 95 && vy < 6) return coded(vx - 95, vy + 4);
    return kBackground;
  });
}

uint16_t blend(uint16_t src, uint16_t dst, int32_t a) {
  uint32_t out = 0;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) {
    out |= ((((src & m) * static_cast<uint32_t>(-a)) >> 8) +
            (((dst & m) * static_cast<uint32_t>(256 + a)) >> 8)) &
           m;
  }
  return static_cast<uint16_t>(out);
}

TEST_F(SpriteDraw, AlphaModeDrawsPixelByPixelAndAlwaysSkipsTheKey) {
  SpriteSurface s;
  make_surface(&s, 8, 6, keyed);
  s.key_blit = 0;  // the alpha draw skips the key whatever key_blit says
  fill_screen(0xFFFF);
  display.SetAlphaMode(-128);
  s.Draw(-2, 235);
  EXPECT_EQ(host_model_blit_log().size(), 0u);
  expect_screen([](int32_t x, int32_t y) -> uint16_t {
    const int32_t u = x + 2, v = y - 235;
    if (u < 2 || u >= 8 || v < 0 || v >= 5 || keyed(u, v) == kDefaultColorKey) return 0xFFFF;
    return blend(keyed(u, v), 0xFFFF, -128);
  });
}

TEST_F(SpriteDraw, ScaledDrawFollowsTheTruncatedSteps) {
  SpriteSurface s;
  make_surface(&s, 10, 10, coded);
  const int32_t cols[20] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9};
  const int32_t rows[10] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (bool swapped : {false, true}) {
    fill_screen(kBackground);
    if (swapped) {
      s.DrawScaled(20, 10, 0, 0);
    } else {
      s.DrawScaled(0, 0, 20, 10);
    }
    EXPECT_EQ(host_model_blit_log().size(), 0u);
    expect_screen([&](int32_t x, int32_t y) {
      return x < 20 && y < 10 ? coded(cols[x], rows[y]) : kBackground;
    });
  }
}

TEST_F(SpriteDraw, ScaledDrawClipsAndHonoursTheKey) {
  SpriteSurface s;
  make_surface(&s, 4, 4, keyed);
  display.SetViewport(10, 10, 200, 100);
  // 4 x 4 onto 16 x 8 starting 6 columns left of the viewport and 3 rows above it.
  s.DrawScaled(-6, -3, 10, 5);
  const int64_t sx_step = 65536 / 16, sy_step = 65536 / 8;
  expect_screen([&](int32_t x, int32_t y) {
    const int32_t c = x - 10 + 6, r = y - 10 + 3;
    if (x < 10 || y < 10 || c >= 16 || r >= 8) return kBackground;
    const uint16_t p = keyed(static_cast<int32_t>((sx_step * (4 * c)) >> 16),
                             static_cast<int32_t>((sy_step * (4 * r)) >> 16));
    return p == kDefaultColorKey ? kBackground : p;
  });
  // Unkeyed surfaces copy key-coloured pixels in plain mode.
  s.key_blit = 0;
  display.SetViewport(0, 0, kScreenW, kScreenH);
  fill_screen(kBackground);
  s.DrawScaled(0, 0, 4, 4);
  EXPECT_EQ(screen_pixel(0, 0), kDefaultColorKey);
  // Corners far apart: the step truncates to 0 and every pixel takes source (0, 0).
  fill_screen(kBackground);
  s.pixels[0] = 0x1234;
  s.DrawScaled(-100000, -100000, 100000, 100000);
  EXPECT_EQ(screen_pixel(319, 239), 0x1234);
  // Empty rectangles draw nothing.
  fill_screen(kBackground);
  s.DrawScaled(5, 5, 5, 50);
  s.DrawScaled(5, 5, 50, 5);
  expect_screen([](int32_t, int32_t) { return kBackground; });
}

TEST_F(SpriteDraw, CopyToScreenCopiesAtMostTheScreen) {
  SpriteSurface big;
  make_surface(&big, 400, 300,
               [](int32_t x, int32_t y) { return static_cast<uint16_t>((x * 7 + y * 13) | 1); });
  big.CopyToScreen();
  ASSERT_EQ(host_model_blit_log().size(), 2u);
  EXPECT_EQ(host_model_blit_log()[0].size, 320u | 240u << 16);
  EXPECT_EQ(host_model_blit_log()[0].src_stride, 800u);
  expect_screen([](int32_t x, int32_t y) { return static_cast<uint16_t>((x * 7 + y * 13) | 1); });

  SpriteSurface small;
  make_surface(&small, 3, 2, coded);
  fill_screen(kBackground);
  small.CopyToScreen();
  expect_screen([](int32_t x, int32_t y) { return x < 3 && y < 2 ? coded(x, y) : kBackground; });
}

}  // namespace
