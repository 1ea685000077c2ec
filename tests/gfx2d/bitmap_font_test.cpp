// Bitmap fonts: the built-in font image pixel by pixel, cutting images into glyph grids,
// loading font files, and printing on the host model.
#include "gfx2d/bitmap_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/gfx2d/builtin_font_reference.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/gfx2d/render2d_test_support.h"

namespace {

// Maps a reference pixel to the exact RGBA the built-in font image must hold. For example, an
// outline pixel must be opaque (8, 8, 8), not pure black.
Rgba rgba_of(FontPixel k) {
  if (k == kWhite) return Rgba{255, 255, 255, 255};
  if (k == kOutline) return Rgba{8, 8, 8, 255};
  return Rgba{0, 0, 0, 0};
}

// An image whose pixel (x, y) has R = x, G = y (both < 256), B = 77, opaque.
RgbaImage coded_image(int32_t w, int32_t h) {
  RgbaImage image;
  image.width = w;
  image.height = h;
  // The buffer is w * h * 4 bytes. The size_t cast does the multiply in size_t rather than int.
  image.rgba.reset(new uint8_t[static_cast<size_t>(w) * h * 4]);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
      // The uint8_t casts keep only the low 8 bits, so the coding holds only while width and
      // height stay at or under 256. The largest case here is 128 x 256.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 77;
      p[3] = 255;
    }
  }
  return image;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. For example, (128, 128, 128) gives 16 <<
// 11 | 32 << 5 | 16 = 0x8410, and white gives 0xFFFF.
uint16_t rgb565(int r, int g, int b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

}  // namespace

// Every pixel is compared, and every mismatch is counted, but only the first five are reported.
// The expected picture is indexed y * 128 + x, the same row-major order as the 128 x 64 image.
TEST(BuiltinFont, ImageMatchesTheTableExactly) {
  RgbaImage image;
  image.MakeBuiltinFont();
  ASSERT_EQ(image.width, 128);
  ASSERT_EQ(image.height, 64);
  ASSERT_NE(image.rgba, nullptr);
  const std::vector<FontPixel> want = expected_font();
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (!(pixel_at(image, x, y) == rgba_of(want[y * 128 + x])) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Cell of code c starts at x = (c % 16) * 8, y = (c / 16) * 8. The glyph's 5 x 6 mask starts one
// pixel in, at cell column 1 and row 1.
TEST(BuiltinFont, BlankIsTransparentAndTheLetterAHasItsOutline) {
  RgbaImage image;
  image.MakeBuiltinFont();
  const Rgba clear{0, 0, 0, 0}, white{255, 255, 255, 255}, outline{8, 8, 8, 255};
  // Code 32: cell (0, 2); code 65: cell (1, 4). The eighth column of every cell is clear.
  for (int y = 16; y < 24; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_at(image, x, y), clear) << x << "," << y;
  }
  for (int y = 0; y < 64; ++y) {
    for (int cell = 0; cell < 16; ++cell) EXPECT_EQ(pixel_at(image, cell * 8 + 7, y), clear);
  }
  // Code 65 gives 65 % 16 = 1 and 65 / 16 = 4, so its cell's top-left pixel is (8, 32).
  const int ax = 8, ay = 32;
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(pixel_at(image, ax + 1, ay + row), outline) << "left side, row " << row;
  }
  // Row 1 of 'A' is .###. : white in cell columns 2 to 4.
  for (int col = 2; col <= 4; ++col) EXPECT_EQ(pixel_at(image, ax + col, ay + 1), white);
  EXPECT_EQ(pixel_at(image, ax + 3, ay + 2), outline);  // the hole of the A
  EXPECT_EQ(pixel_at(image, ax + 3, ay + 6), clear);  // row 6 is empty, and not next to row 5's gap
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(pixel_at(image, ax + 2, ay + row), white);
}

// One grid case: w and h are the source image size, and count, cell_w and cell_h are the expected
// glyph count and cell size. In every case cell_w is w / 16 with the remainder dropped, so a
// 100-wide image gives 6.
struct GridCase {
  int32_t w, h, count, cell_w, cell_h;
};

// Glyphs live in upper memory, which the renderer's screen set-up opens.
class FontGrid : public ::testing::TestWithParam<GridCase> {
 protected:
  // The ASSERT in SetUp ends the test before its body runs when no renderer could be made.
  void SetUp() override { ASSERT_NE(test_renderer(), nullptr); }
};

class FontCut : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test_renderer(), nullptr); }
};

TEST_P(FontGrid, CutsOneGlyphPerCell) {
  const GridCase c = GetParam();
  RgbaImage image = coded_image(c.w, c.h);
  BitmapFont font;
  ASSERT_EQ(font.FromImage(image), 1);
  EXPECT_EQ(font.glyph_count, c.count);
  EXPECT_EQ(font.glyph_width, c.cell_w);
  EXPECT_EQ(font.glyph_height, c.cell_h);
  for (int32_t g = 0; g < c.count; ++g) {
    const SpriteSurface& s = font.glyphs[g];
    ASSERT_EQ(s.width, c.cell_w) << g;
    ASSERT_EQ(s.height, c.cell_h) << g;
    // Glyph g is cut from grid column g % 16, row g / 16. For example, g = 17 with 8 x 8 cells
    // starts at (8, 8), so its first pixel must be rgb565(8, 8, 77) = 0x0849.
    const int32_t x0 = (g % 16) * c.cell_w, y0 = (g / 16) * c.cell_h;
    // Corners of the cell carry the source position.
    EXPECT_EQ(s.pixels[0], rgb565(x0, y0, 77)) << g;
    EXPECT_EQ(s.pixels[c.cell_w * c.cell_h - 1], rgb565(x0 + c.cell_w - 1, y0 + c.cell_h - 1, 77));
  }
  // Slots from glyph_count up to kFontGlyphSlots must hold no pixels.
  for (int32_t g = c.count; g < kFontGlyphSlots; ++g) EXPECT_EQ(font.glyphs[g].pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontGrid,
                         ::testing::Values(GridCase{128, 64, 128, 8, 8},
                                           GridCase{128, 256, 256, 8, 16},
                                           GridCase{100, 50, 128, 6, 6}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           // Names each instance by image size, for example "128x64". Every case
                           // has a distinct size, so the names stay unique.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(FontCut, RefusesCellsSmallerThanOnePixel) {
  // 15 / 16 gives a cell width of 0, which must be refused. The font must then keep no size and no
  // glyph.
  RgbaImage image = coded_image(15, 8);  // cells of 0 x 1
  BitmapFont font;
  EXPECT_EQ(font.FromImage(image), 0);
  EXPECT_EQ(font.glyph_width, 0);
  EXPECT_EQ(font.glyphs[0].pixels, nullptr);
  RgbaImage flat = coded_image(160, 7);  // 10 x 0
  EXPECT_EQ(font.FromImage(flat), 0);
}

// A 256-glyph cut followed by a 128-glyph cut. Slot 200 was filled by the first cut, so it must be
// empty after the second.
TEST_F(FontCut, RecuttingReleasesTheOldGlyphs) {
  RgbaImage tall = coded_image(128, 256);
  BitmapFont font;
  ASSERT_EQ(font.FromImage(tall), 1);
  RgbaImage wide = coded_image(128, 64);
  ASSERT_EQ(font.FromImage(wide), 1);
  EXPECT_EQ(font.glyph_count, 128);
  EXPECT_EQ(font.glyphs[200].pixels, nullptr);
}

class FontPrint : public Render2D {};

TEST_F(FontPrint, AdvancesByTheGlyphWidthAndWrapsHighBytes) {
  // Printing "AB" in one call must equal "A" at x = 10 plus "B" at 18, which shows the pen
  // advancing by the 8-pixel glyph width.
  r->PrintText(0, "AB", 10, 20);
  const std::vector<uint16_t> ab = back_frame();
  fill_back(0);
  r->PrintText(0, "A", 10, 20);
  r->PrintText(0, "B", 18, 20);
  EXPECT_TRUE(frames_equal(back_frame(), ab));

  fill_back(0);
  // The second frame is kept before clearing, because back_frame is read again for the plain "A".
  r->PrintText(0, "\xC1", 10, 20);  // 193 = 128 + 65
  std::vector<uint16_t> high = back_frame();
  fill_back(0);
  r->PrintText(0, "A", 10, 20);
  EXPECT_TRUE(frames_equal(high, back_frame()));
  // Something was drawn: the A's top bar.
  EXPECT_EQ(high[21 * kTestScreenW + 12], 0xFFFF);
}

// Glyph 65's cell in a 128-wide, 8-row grid starts at image pixel (8, 32), hence index 32 * 128 +
// 8. Printed at (40, 50), glyph pixel (0, 0) lands on screen (40, 50).
TEST_F(FontPrint, LoadedFontMakesBlackTransparentAndDrawsNearBlack) {
  const std::string dir = render2d_temp_dir();
  ASSERT_FALSE(dir.empty());
  // A 128 x 64 font whose glyph 65 (cell 1, 4) has black at (0, 0) and (1, 1, 1) at (1, 0); every
  // other pixel is mid grey.
  std::vector<Rgba> px(128 * 64, Rgba{128, 128, 128, 255});
  px[32 * 128 + 8] = Rgba{0, 0, 0, 255};
  px[32 * 128 + 9] = Rgba{1, 1, 1, 255};
  const std::string path = dir + "/font.bmp";
  ASSERT_TRUE(write_file(path, make_bmp(bmp_from_pixels(128, 64, 24, px, false))));
  // The font is expected to be 128 / 16 = 8 wide and 64 / 8 = 8 high.
  ASSERT_EQ(r->LoadFont(3, path.c_str()), 1);
  int32_t w = 0, h = 0;
  r->GetFontSize(3, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  fill_back(0x1234);
  r->PrintText(3, "A", 40, 50);
  const std::vector<uint16_t> f = back_frame();
  EXPECT_EQ(f[50 * kTestScreenW + 40], 0x1234);  // black: transparent
  // (1, 1, 1) keeps no bits in RGB565 and becomes 0x0000, yet it is drawn, unlike pure black.
  EXPECT_EQ(f[50 * kTestScreenW + 41], 0x0000);  // (1, 1, 1): drawn
  EXPECT_EQ(f[50 * kTestScreenW + 42], rgb565(128, 128, 128));
}

// The size outputs start at -1, so the test sees that GetFontSize writes 0 for an empty slot. It
// does not merely leave them untouched.
TEST_F(FontPrint, UnreadableFontIsEmptyAndPrintsNothing) {
  const std::string dir = render2d_temp_dir();
  const std::string path = dir + "/not-a-font.bmp";
  ASSERT_TRUE(write_file(path, Bytes{'n', 'o', 'p', 'e'}));
  EXPECT_EQ(r->LoadFont(4, path.c_str()), 0);
  EXPECT_EQ(r->LoadFont(5, (dir + "/missing.png").c_str()), 0);
  int32_t w = -1, h = -1;
  r->GetFontSize(4, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  fill_back(0x1234);
  r->PrintText(4, "Hello", 0, 0);
  // The back buffer was filled with 0x1234, so any drawn pixel would change some value.
  for (uint16_t p : back_frame()) ASSERT_EQ(p, 0x1234);
}
