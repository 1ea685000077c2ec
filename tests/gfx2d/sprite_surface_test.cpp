// SpriteSurface building and the surface-only operations: conversion from RGBA with the key,
// rectangles, copies, transposition, the test picture, collisions, the rotation's index rules
// and the colour conversions.
#include <gtest/gtest.h>

#include <vector>

#include "gfx2d/color565.h"
#include "gfx2d/rotozoom_sine.h"
#include "image_fixtures.h"
#include "sprite_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// An RgbaImage of one colour, whose pixels a test then sets one by one.
struct TestImage {
  // The image handed to FromRgba, laid out row by row as r, g, b, a bytes per pixel.
  RgbaImage image;
  // Fills every pixel through set, with i % w as the column and i / w as the row, so in a 4-wide
  // image i = 6 is pixel (2, 1).
  TestImage(int32_t w, int32_t h, Rgba fill) {
    image.width = w;
    image.height = h;
    // The byte count w * h * 4 is computed in int32_t before the cast, so it must fit in 32 bits.
    image.rgba.reset(new uint8_t[static_cast<size_t>(w * h * 4)]);
    for (int32_t i = 0; i < w * h; ++i) set(i % w, i / w, fill);
  }
  // Has no bounds check; the byte offset is (y * width + x) * 4, so (2, 3) in a 4-wide image
  // starts at byte 56.
  void set(int32_t x, int32_t y, Rgba p) {
    uint8_t* d = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
    d[0] = p.r;
    d[1] = p.g;
    d[2] = p.b;
    d[3] = p.a;
  }
};

using SpriteSurfaceBuild = SpriteScreen;

// An alpha of 0 turns a pixel into the key and raises only that row's flag. Opaque pixels keep the
// top 5, 6 and 5 bits of r, g and b: 0x84 >> 3 = 16, 0x86 >> 2 = 33, 0x88 >> 3 = 17.
TEST_F(SpriteSurfaceBuild, TransparentPixelSetsOnlyItsRowFlag) {
  TestImage t(4, 6, Rgba{255, 255, 255, 255});
  t.set(2, 3, Rgba{12, 34, 56, 0});
  t.set(1, 1, Rgba{0x84, 0x86, 0x88, 255});
  SpriteSurface s;
  s.color_key = 0x1234;  // every build starts from the default key
  s.FromRgba(t.image);
  ASSERT_NE(s.pixels, nullptr);
  EXPECT_EQ(s.color_key, kDefaultColorKey);
  EXPECT_EQ(s.key_blit, 1);
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(s.row_has_key[y], y == 3 ? 1 : 0) << y;
  EXPECT_EQ(s.pixels[3 * 4 + 2], kDefaultColorKey);
  EXPECT_EQ(s.pixels[1 * 4 + 1], (0x84 >> 3) << 11 | (0x86 >> 2) << 5 | (0x88 >> 3));
  EXPECT_EQ(s.pixels[0], 0xFFFF);

  // Alpha 1 counts as opaque, and a build with no key pixel clears key_blit and the row flags left
  // by the previous build.
  TestImage opaque(2, 2, Rgba{1, 2, 3, 1});
  s.FromRgba(opaque.image);
  EXPECT_EQ(s.key_blit, 0);
  EXPECT_EQ(s.row_has_key[0] + s.row_has_key[1], 0);
}

TEST_F(SpriteSurfaceBuild, RectangleIsClampedInTheCallersRecord) {
  TestImage t(8, 5, Rgba{0, 0, 0, 255});
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 8; ++x)
      t.set(x, y, Rgba{static_cast<uint8_t>(x << 3), 0, static_cast<uint8_t>(y << 3), 255});
  }
  SpriteSurface s;
  // The rectangle starts at image (5, 2), and its far corners lie past the 8 x 5 image. They are
  // written back clamped to column 7 and row 4, giving an inclusive 3 x 3 surface.
  ImageRect r{5, 20, 2, 9};
  s.FromRgba(t.image, &r);
  EXPECT_EQ(r.x1, 7);
  EXPECT_EQ(r.y1, 4);
  ASSERT_EQ(s.width, 3);
  ASSERT_EQ(s.height, 3);
  // Red holds x << 3 and blue holds y << 3, so after the 5-bit narrowing the red field is x and
  // the blue field is y.
  EXPECT_EQ(s.pixels[0], (5 << 11) | 2);          // image (5, 2)
  EXPECT_EQ(s.pixels[3 * 3 - 1], (7 << 11) | 4);  // image (7, 4)

  // A start at column 9 of an 8-wide image empties the surface instead of building anything.
  ImageRect beyond{9, 12, 0, 0};  // starts past the right edge: nothing to build
  s.FromRgba(t.image, &beyond);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.width, 0);
}

// Holds upper memory in 64 KiB blocks and then in 1 KiB blocks until glMemAlloc returns null. The
// build then runs with little left, and its message goes to the captured stdout.
TEST_F(SpriteSurfaceBuild, OutOfUpperMemoryLeavesTheSurfaceEmpty) {
  std::vector<void*> held;
  capture_stdout();
  for (void* p; (p = glMemAlloc(64 * 1024)) != nullptr;) held.push_back(p);
  for (void* p; (p = glMemAlloc(1024)) != nullptr;) held.push_back(p);
  TestImage t(4, 4, Rgba{9, 9, 9, 255});
  SpriteSurface s;
  s.FromRgba(t.image);
  // Everything held is given back so that later tests in the same process can allocate again.
  for (void* p : held) glMemFree(p);
  const std::string out = captured_stdout();
  EXPECT_NE(out.find("Out of memory\n"), std::string::npos);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.row_has_key, nullptr);
  EXPECT_EQ(s.width, 0);
}

// The test picture is 14 x 14 blue (0x001F). It is white on x == y, x == 14 - y and x == 15 - y in
// rows 4 to 9, so row 4 is white at columns 4, 10 and 11.
TEST_F(SpriteSurfaceBuild, TestImageCopyAndTranspose) {
  SpriteSurface s;
  s.MakeTestImage();
  ASSERT_EQ(s.width, 14);
  ASSERT_EQ(s.height, 14);
  for (int32_t y = 0; y < 14; ++y) {
    for (int32_t x = 0; x < 14; ++x) {
      const bool white = y >= 4 && y <= 9 && (x == y || x == 14 - y || x == 15 - y);
      EXPECT_EQ(s.pixels[y * 14 + x], white ? 0xFFFF : 0x001F) << x << "," << y;
    }
  }
  EXPECT_EQ(s.key_blit, 0);

  SpriteSurface a;
  make_surface(&a, 3, 2, coded);
  a.row_has_key[1] = 1;
  a.key_blit = 1;
  SpriteSurface b;
  // b's own key is set first to show that CopyFrom leaves it as it was.
  b.color_key = 0x4321;
  b.texture = 0;
  b.CopyFrom(a);
  ASSERT_NE(b.pixels, a.pixels);
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.key_blit, 1);
  EXPECT_EQ(b.row_has_key[1], 1);
  EXPECT_EQ(b.color_key, 0x4321);  // the key is not copied
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(b.pixels[i], a.pixels[i]);

  // The pixel at column c, row r of the 3 x 2 surface moves to column r, row c of the 2 x 3
  // result, which is index c * 2 + r.
  b.Transpose();
  ASSERT_EQ(b.width, 2);
  ASSERT_EQ(b.height, 3);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(b.pixels[c * 2 + r], coded(c, r));
  }
}

TEST_F(SpriteSurfaceBuild, ReleaseKeepsOnlyTheColourKey) {
  SpriteSurface s;
  make_surface(&s, 2, 2, coded);
  // An arbitrary texture name, so the test can see it cleared.
  s.texture = 77;
  s.color_key = 0x0F0F;
  s.key_blit = 1;
  s.Release();
  EXPECT_EQ(s.texture, 0u);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.row_has_key, nullptr);
  EXPECT_EQ(s.key_blit, 0);
  EXPECT_EQ(s.color_key, 0x0F0F);
}

// Collides gives 1 only where an opaque pixel of each surface lands on the same screen position;
// key pixels and mere touching don't count.
TEST_F(SpriteSurfaceBuild, CollisionsTouchingAndOverlapping) {
  SpriteSurface a, b;
  make_surface(&a, 4, 4, [](int32_t, int32_t) { return uint16_t{0x1111}; });
  // b is opaque only in its bottom-right pixel.
  make_surface(&b, 3, 3, [](int32_t x, int32_t y) {
    return x == 2 && y == 2 ? uint16_t{0x2222} : kDefaultColorKey;
  });
  struct Case {
    int32_t bx, by;
    int expected;
  };
  for (const Case& c : {Case{4, 0, 0},    // touching at the right edge
                        Case{0, 4, 0},    // touching at the bottom
                        Case{-3, -3, 0},  // only a key pixel overlaps
                        Case{-2, -2, 1},  // b's opaque pixel on a's (0, 0)
                        Case{1, 1, 1},    // b's opaque pixel on a's (3, 3)
                        Case{2, 2, 0},    // opaque pixel at (4, 4), outside a
                        Case{100, 100, 0}}) {
    SCOPED_TRACE(testing::Message() << c.bx << "," << c.by);
    EXPECT_EQ(a.Collides(0, 0, b, c.bx, c.by), c.expected);
    EXPECT_EQ(b.Collides(c.bx, c.by, a, 0, 0), c.expected);
  }
  // Extreme positions overlap without wrapping: b's opaque pixel meets a's (0, 0).
  EXPECT_EQ(a.Collides(INT32_MAX, 0, b, INT32_MAX - 2, -2), 1);
  // From INT32_MIN, b lies almost 2^32 columns to the right. A wrapped 32-bit difference would
  // wrongly bring it close.
  EXPECT_EQ(a.Collides(INT32_MIN, 0, b, INT32_MAX - 2, -2), 0);
  SpriteSurface empty;
  EXPECT_EQ(a.Collides(0, 0, empty, 0, 0), 0);
}

// The sine of an angle in degrees as 16.16 fixed point, where 65536 is 1.0; it repeats every 360
// degrees, and NaN and infinity give 0.
TEST_F(SpriteSurfaceBuild, RotationSineFigures) {
  EXPECT_EQ(rotozoom_sin16(0.0f), 0);
  EXPECT_EQ(rotozoom_sin16(90.0f), 65536);  // the cosine of angle 0
  EXPECT_EQ(rotozoom_sin16(30.0f), 32768);
  EXPECT_EQ(rotozoom_sin16(-270.0f), rotozoom_sin16(90.0f));
  EXPECT_EQ(rotozoom_sin16(180.0f), rotozoom_sin16(-180.0f));
  EXPECT_EQ(rotozoom_sin16(390.0f), rotozoom_sin16(30.0f));
  EXPECT_EQ(rotozoom_sin16(720.0f), rotozoom_sin16(360.0f));
  EXPECT_LT(rotozoom_sin16(210.0f), 0);
  EXPECT_EQ(rotozoom_sin16(__builtin_nanf("")), 0);
  EXPECT_EQ(rotozoom_sin16(__builtin_inff()), 0);
}

// The rotation's index rules, written out independently.
void expect_rotation(const SpriteSurface& src, float angle, const SpriteSurface& dst) {
  // The target is a square 1.42 times the longer source side, truncated, so 100 x 50 gives 142.
  const int64_t side = static_cast<int64_t>(std::max(src.width, src.height)) * 142 / 100;
  ASSERT_EQ(dst.width, side);
  ASSERT_EQ(dst.height, side);
  const int64_t s = rotozoom_sin16(angle), c = rotozoom_sin16(angle + 90.0f);
  int wrong = 0;
  bool any_key = false;
  for (int64_t i = 0; i < side; ++i) {
    bool row_key = false;
    for (int64_t j = 0; j < side; ++j) {
      const int64_t dx = j - side / 2, dy = i - side / 2;
      // Each product is shifted right by 16 on its own, which floors negative values. The result
      // is then offset by half the source size; a source index falling outside gives the key.
      const int64_t x = ((dx * c) >> 16) - ((dy * s) >> 16) + src.width / 2;
      const int64_t y = ((dx * s) >> 16) + ((dy * c) >> 16) + src.height / 2;
      const uint16_t want = x >= 0 && x < src.width && y >= 0 && y < src.height
                                ? src.pixels[y * src.width + x]
                                : src.color_key;
      row_key = row_key || want == src.color_key;
      // Counts every mismatch but reports only the first four.
      if (dst.pixels[i * side + j] != want && ++wrong < 5) {
        ADD_FAILURE() << "target (" << j << ", " << i << ")";
      }
    }
    EXPECT_EQ(dst.row_has_key[i], row_key ? 1 : 0);
    any_key = any_key || row_key;
  }
  EXPECT_EQ(dst.key_blit, any_key ? 1 : 0);
  EXPECT_EQ(dst.color_key, src.color_key);
}

TEST_F(SpriteSurfaceBuild, RotoZoomFollowsTheIndexRules) {
  SpriteSurface src;
  make_surface(&src, 100, 50, coded);
  SpriteSurface dst;
  src.RotoZoom(0.0f, &dst);
  ASSERT_EQ(dst.width, 142);
  // At angle 0, c = 65536 and s = 0, so target (71, 71) reads source (50, 25). Column 21 gives dx
  // = -50 and source x = 0, while column 20 gives x = -1, which is the key.
  EXPECT_EQ(dst.pixels[71 * 142 + 71], coded(50, 25));
  EXPECT_EQ(dst.pixels[0], kDefaultColorKey);
  EXPECT_EQ(dst.pixels[71 * 142 + 21], coded(0, 25));
  EXPECT_EQ(dst.pixels[71 * 142 + 20], kDefaultColorKey);
  for (float angle : {0.0f, 30.0f, 90.0f, 200.0f, -45.0f}) {
    SCOPED_TRACE(angle);
    src.RotoZoom(angle, &dst);
    expect_rotation(src, angle, dst);
  }
  SpriteSurface other;
  src.RotoZoom(90.0f, &dst);
  src.RotoZoom(-270.0f, &other);
  // Angles 90 and -270 give the same sine figures and therefore identical pictures.
  for (int32_t i = 0; i < 142 * 142; ++i) ASSERT_EQ(dst.pixels[i], other.pixels[i]) << i;
}

TEST_F(SpriteSurfaceBuild, RotoZoomOfEmptyOrHugeLeavesTheTargetEmpty) {
  SpriteSurface empty, dst;
  make_surface(&dst, 2, 2, coded);
  dst.texture = 5;
  // Rotating an empty source releases the target entirely, its texture name included.
  empty.RotoZoom(10.0f, &dst);
  EXPECT_EQ(dst.pixels, nullptr);
  EXPECT_EQ(dst.width, 0);
  EXPECT_EQ(dst.texture, 0u);

  // A surface whose rotated square would not fit into upper memory.
  SpriteSurface wide;
  // 6000 * 142 / 100 gives a side of 8520, and 8520 * 8520 * 2 bytes is 145,180,800 bytes.
  make_surface(&wide, 6000, 1, coded);
  wide.RotoZoom(10.0f, &dst);
  EXPECT_EQ(dst.pixels, nullptr);
  EXPECT_EQ(dst.width, 0);
}

// Script colours hold red in the low byte and blue in the high byte; the way back shifts the 565
// fields up without filling the low bits.
TEST(ColorConversion, ScriptColourAndRgb565) {
  struct Case {
    uint32_t color;
    uint16_t rgb565;
    uint32_t back;
  };
  // 0x123456 narrows as 0x56 >> 3 = 10, 0x34 >> 2 = 13 and 0x12 >> 3 = 2, which gives 0x51A2.
  // Widening back gives 0x50, 0x34 and 0x10, which is 0x103450.
  for (const Case& c : {Case{0xFFFFFF, 0xFFFF, 16317688}, Case{0x8000FF, 0xF810, 0x8000F8},
                        Case{0x000000, 0x0000, 0}, Case{0x0000FF, 0xF800, 0x0000F8},
                        Case{0x00FF00, 0x07E0, 0x00FC00}, Case{0xFF0000, 0x001F, 0xF80000},
                        Case{0x123456, 0x51A2, 0x103450}}) {
    EXPECT_EQ(color_to_rgb565(c.color), c.rgb565) << std::hex << c.color;
    EXPECT_EQ(rgb565_to_color(c.rgb565), c.back) << std::hex << c.rgb565;
  }
  // The top byte of a script colour is ignored.
  EXPECT_EQ(color_to_rgb565(0xFF123456), color_to_rgb565(0x123456));
}

}  // namespace
