// The processor's drawing on the display: the alpha mode and its three pixel writers,
// rectangles (blitter fill in plain mode, pixel writers in alpha modes) and lines, checked
// against expected frames built here.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display_test_access.h"
#include "display/gp2x_display.h"
#include "platform/host/host_model_test_access.h"
#include "tests/display/display_fixture.h"

namespace {

using Gp2xDisplayDraw = DisplayTest;

// An expected frame: background plus the listed rectangles of one colour.
Frame with_rect(Frame f, int x0, int y0, int x1, int y1, uint16_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) f[y * kW + x] = colour;
  return f;
}

void expect_back_buffer(const Frame& want) {
  auto diff = differences(frame_at(back_phys), want);
  EXPECT_TRUE(diff.empty()) << diff.front();
}

TEST(PixelWrite, FiguresOfTheThreeModes) {
  const struct {
    int32_t alpha;
    PixelWriteFn write;
    uint16_t src, dst, want;
    // clang-format off
  } cases[] = {
      {0, pixel_write_plain, 0x1234, 0xFFFF, 0x1234},
      {-128, pixel_write_blend, 0xFFFF, 0x0000, 0x7BEF},
      {-255, pixel_write_blend, 0xF800, 0x001F, 0xF000},  // -255 is not quite opaque
      {-1, pixel_write_blend, 0x0000, 0xFFFF, 0xF7DE},
      {255, pixel_write_add, 0xFFFF, 0xFFFF, 0xFFFF},
      {255, pixel_write_add, 0xF800, 0x8000, 0xF800},    // red saturates
      {255, pixel_write_add, 0x07E0, 0x07E0, 0x07E0},    // green does not carry into red
      {128, pixel_write_add, 0x001F, 0x0010, 0x001F},    // 16 + 15 = 31
      {128, pixel_write_add, 0x001F, 0x0011, 0x001F},    // 17 + 15 saturates
      {128, pixel_write_add, 0x001F, 0x0001, 0x0010},
  };
  // clang-format on
  for (const auto& c : cases) {
    display.SetAlphaMode(static_cast<int16_t>(c.alpha));
    uint16_t pixel = c.dst;
    c.write(&pixel, c.src);
    EXPECT_EQ(pixel, c.want) << c.alpha << " " << c.src << " over " << c.dst;
  }
  display.SetAlphaMode(0);
}

TEST(Gp2xDisplayAlpha, ModeIsClampedAndPicksTheWriter) {
  const struct {
    int16_t value;
    int32_t stored;
    PixelWriteFn write;
  } cases[] = {{-300, -255, pixel_write_blend},   {-256, -255, pixel_write_blend},
               {-255, -255, pixel_write_blend},   {-1, -1, pixel_write_blend},
               {0, 0, pixel_write_plain},         {1, 1, pixel_write_add},
               {255, 255, pixel_write_add},       {1000, 255, pixel_write_add},
               {-32768, -255, pixel_write_blend}, {32767, 255, pixel_write_add}};
  for (const auto& c : cases) {
    display.SetAlphaMode(c.value);
    EXPECT_EQ(display.alpha(), c.stored) << c.value;
    EXPECT_EQ(display.pixel_write(), c.write) << c.value;
  }
  display.SetAlphaMode(0);
}

TEST_F(Gp2xDisplayDraw, PlainRectanglesGoToTheBlitterAndAreClipped) {
  const struct {
    int32_t x, y, w, h;
    int x0, y0, x1, y1;  // expected inclusive corners; x1 < x0 when nothing is drawn
    // clang-format off
  } cases[] = {
      {10, 10, -5, -5, 5, 5, 9, 9},   {-10, 0, 20, 1, 0, 0, 9, 0},
      {318, 238, 10, 10, 318, 238, 319, 239}, {400, 10, 5, 5, 0, 0, -1, -1},
      {-1, -1, -5, -5, 0, 0, -1, -1}, {5, 5, 0, 3, 0, 0, -1, -1},
      {0, 0, 320, 240, 0, 0, 319, 239}, {-2000000000, -5, 2147483647, 7, 0, 0, 319, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    host_model_clear_blit_log();
    paint(back_phys, 0);
    display.FillRect(c.x, c.y, c.w, c.h, 0xF81F);
    Frame want(kW * kH, 0);
    if (c.x1 >= c.x0) want = with_rect(want, c.x0, c.y0, c.x1, c.y1, 0xF81F);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    expect_back_buffer(want);
    const auto& log = host_model_blit_log();
    if (c.x1 < c.x0) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rop, 0x7F0u);
    EXPECT_EQ(log[0].pattern_control, 0x30u);
    EXPECT_EQ(log[0].pattern_fg, 0xF81Fu);
    EXPECT_EQ(log[0].pattern_bg, 0xF81Fu);
    EXPECT_EQ(log[0].src_control, 0u);
    EXPECT_EQ(log[0].dst_control, (c.x0 & 1) ? 0x30u : 0x20u);
    EXPECT_EQ(log[0].dst_address, pixel_phys(back_phys, c.x0, c.y0) & ~3u);
    EXPECT_EQ(log[0].size, uint32_t(c.x1 - c.x0 + 1) | (uint32_t(c.y1 - c.y0 + 1) << 16));
    EXPECT_EQ(log[1].rop, 0x3AAu);
  }
}

TEST_F(Gp2xDisplayDraw, PlainRectanglesIgnoreTheViewportOrigin) {
  display.SetViewport(50, 20, kW, kH);
  display.FillRect(1, 2, 3, 4, 0x07E0);
  expect_back_buffer(with_rect(Frame(kW * kH, 0), 1, 2, 3, 5, 0x07E0));
}

TEST_F(Gp2xDisplayDraw, AlphaRectanglesUseTheWriterAndTheViewport) {
  host_model_clear_blit_log();
  display.SetAlphaMode(-128);
  // Widths 7 and 1 cover the rest of a row after the groups of four.
  display.FillRect(1, 1, 7, 3, 0xFFFF);
  display.FillRect(20, 0, 1, 2, 0xFFFF);
  Frame want = with_rect(Frame(kW * kH, 0), 1, 1, 7, 3, 0x7BEF);
  want = with_rect(want, 20, 0, 20, 1, 0x7BEF);
  expect_back_buffer(want);
  EXPECT_TRUE(host_model_blit_log().empty());

  // A second layer blends over the first: 0x7BEF under half of white gives 0xBDF6.
  display.FillRect(1, 1, 1, 1, 0xFFFF);
  EXPECT_EQ(display.GetPixel(1, 1), 0xBDF6);

  // The clipped rectangle moves by the viewport origin; what leaves the screen is dropped.
  paint(back_phys, 0);
  display.SetAlphaMode(255);
  display.SetViewport(315, 237, kW, kH);
  display.FillRect(-4, 0, 10, 10, 0xFFFF);
  expect_back_buffer(with_rect(Frame(kW * kH, 0), 315, 237, 319, 239, 0xF7DE));
}

// The rectangle loops take a faster road for blend and add; every alpha value, over every
// possible destination pixel, must give the writers' own figures.
TEST_F(Gp2xDisplayDraw, AlphaRectanglesMatchTheWritersEverywhere) {
  Frame dst(kW * kH);
  for (int i = 0; i < kW * kH; ++i) dst[i] = static_cast<uint16_t>(i * 40503u);  // all 65536
  uint32_t seed = 12345;
  for (int a = -255; a <= 255; ++a) {
    if (a == 0) continue;
    seed = seed * 1103515245u + 12345u;
    const uint16_t colour = (a % 50 == 0) ? 0xFFFF : (a % 51 == 0) ? 0 : uint16_t(seed >> 16);
    uint16_t* back = display.back_buffer();
    std::copy(dst.begin(), dst.end(), back);
    display.SetAlphaMode(static_cast<int16_t>(a));
    display.FillRect(0, 0, kW, kH, colour);
    Frame want = dst;
    for (uint16_t& p : want) display.WritePixel(&p, colour);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), back))
        << "alpha " << a << " colour " << colour;
  }
}

TEST_F(Gp2xDisplayDraw, LinesFollowBresenham) {
  using Points = std::vector<std::pair<int, int>>;
  const struct {
    int32_t x1, y1, x2, y2;
    Points points;
    // clang-format off
  } cases[] = {
      {0, 0, 0, 0, {{0, 0}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}, {5, 2}}},
      {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {-2, 7, 2, 7, {{0, 7}, {1, 7}, {2, 7}}},          // off-screen pixels skipped
      {318, 239, 322, 239, {{318, 239}, {319, 239}}},
      {-5, -5, -1, -1, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    paint(back_phys, 0);
    display.DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFE0);
    Frame want(kW * kH, 0);
    for (auto [x, y] : c.points) want[y * kW + x] = 0xFFE0;
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    expect_back_buffer(want);
  }
}

TEST_F(Gp2xDisplayDraw, LinesMoveWithTheViewportAndUseTheAlphaMode) {
  display.SetViewport(10, 20, kW, kH);
  display.SetAlphaMode(-128);
  display.DrawLine(0, 0, 3, 1, 0xFFFF);
  Frame want(kW * kH, 0);
  for (auto [x, y] : {std::pair{10, 20}, {11, 20}, {12, 21}, {13, 21}}) want[y * kW + x] = 0x7BEF;
  expect_back_buffer(want);
  // Viewport coordinates for reading too; off the screen reads 0.
  EXPECT_EQ(display.GetPixel(2, 1), 0x7BEF);
  EXPECT_EQ(display.GetPixel(-11, 0), 0);
  EXPECT_EQ(display.GetPixel(310, 0), 0);
  EXPECT_EQ(display.GetPixel(0, 220), 0);
}

TEST_F(Gp2xDisplayDraw, NothingIsDrawnOnAScreenOfSizeZero) {
  display_patch_size(0, kH);
  display.FillRect(0, 0, 10, 10, 0xFFFF);
  display.SetAlphaMode(10);
  display.FillRect(0, 0, 10, 10, 0xFFFF);
  display.DrawLine(0, 0, 5, 5, 0xFFFF);
  display_patch_size(kW, kH);
  expect_back_buffer(Frame(kW * kH, 0));
}

}  // namespace
