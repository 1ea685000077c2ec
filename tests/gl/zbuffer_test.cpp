// Drawing surfaces on small pictures with guard pixels around them and guard bytes around the
// depth buffer: open, close and resize with their sizes and ownership, exact clears and depth-
// tested points, nothing written outside either buffer whatever the coordinates, and the copies
// into outside buffers of the other modes.
#include "gl/zbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/gl/gl_test_support.h"
#include "tests/support/captured_output.h"

namespace {

constexpr uint16_t kPattern = 0xA5A5;
constexpr uint8_t kByte = 0xA5;
constexpr int kGuard = 16;  // guard pixels before and after a picture
// The start of the window, filled with kByte before each test: the surface's record, depth
// buffer and owned picture are allocated there.
constexpr uint32_t kWatched = 64 * 1024;

// A picture of line_size-byte rows with guard pixels on both sides.
struct GuardedPicture {
  GuardedPicture(int32_t line_pixels, int32_t height)
      : pixels(static_cast<size_t>(line_pixels) * height + 2 * kGuard, kPattern) {}
  uint16_t* data() { return pixels.data() + kGuard; }
  std::vector<uint16_t> pixels;
};

class Surface : public gl_test::UpperMemoryTest {
 protected:
  void SetUp() override {
    UpperMemoryTest::SetUp();
    std::memset(upper_base, kByte, kWatched);
    before = gl_test::block_table();
  }

  // Offsets of the watched window bytes that differ from kByte outside [begin, end) ranges.
  std::vector<size_t> stray_window_writes(std::vector<std::pair<const void*, size_t>> allowed) {
    std::vector<size_t> stray;
    for (size_t i = 0; i < kWatched; ++i) {
      const uint8_t* p = upper_base + i;
      bool inside = false;
      for (auto& [start, size] : allowed) {
        inside |= p >= static_cast<const uint8_t*>(start) &&
                  p < static_cast<const uint8_t*>(start) + size;
      }
      if (!inside && *p != kByte && stray.size() < 8) stray.push_back(i);
    }
    return stray;
  }

  gl_test::BlockTable before;
};

TEST_F(Surface, OpenSizesAndOwnership) {
  const struct {
    int32_t width, height, mode, line_size;
  } cases[] = {{320, 240, 1, 640}, {321, 240, 1, 644}, {5, 3, 3, 12}, {1, 1, 4, 4}};
  std::vector<uint16_t> picture(322 * 240);
  for (const auto& c : cases) {
    ZBufferSurface* zb = zbOpen(c.width, c.height, c.mode, 0, nullptr, nullptr, picture.data());
    ASSERT_NE(zb, nullptr) << c.width;
    EXPECT_EQ(zb->line_size, c.line_size);
    EXPECT_EQ(zb->owns_picture, 0);
    EXPECT_EQ(zb->picture, reinterpret_cast<uint8_t*>(picture.data()));
    EXPECT_EQ(zb->color_count, 0);
    EXPECT_EQ(zb->texture, nullptr);
    EXPECT_GE(GetUpperSize(zb->depth), c.width * c.height * 2);
    zbClose(zb);
    EXPECT_EQ(gl_test::block_table(), before);
  }
  // Without a picture the surface takes its own, freed on close.
  ZBufferSurface* zb = zbOpen(7, 5, 1, 0, nullptr, nullptr, nullptr);
  ASSERT_NE(zb, nullptr);
  EXPECT_EQ(zb->owns_picture, 1);
  EXPECT_EQ(GetUpperSize(zb->picture), 1024);  // 5 rows of 16 bytes
  uint16_t texture[4];
  zbSetTexture(zb, texture);
  EXPECT_EQ(zb->texture, texture);
  zbClose(zb);
  EXPECT_EQ(gl_test::block_table(), before);

  for (int32_t mode : {0, 5, -1})
    EXPECT_EQ(zbOpen(4, 4, mode, 0, nullptr, nullptr, nullptr), nullptr);
  for (int32_t side : {0, -4}) EXPECT_EQ(zbOpen(side, 4, 1, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(zbOpen(4, 0, 1, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(gl_test::block_table(), before);
}

TEST_F(Surface, OpenWithoutMemoryLeavesNothingAllocated) {
  const std::vector<void*> taken = gl_test::leave_free_blocks(1);  // the record only
  const gl_test::BlockTable full = gl_test::block_table();
  capture_stdout();
  EXPECT_EQ(zbOpen(64, 64, 1, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  EXPECT_EQ(gl_test::block_table(), full);
  for (void* p : taken) UpperFree(p);
}

TEST_F(Surface, ClearFillsTheRowsAndTheDepthBufferExactly) {
  // 5 pixels wide: rows of 12 bytes, so each row ends in one pixel the clear must not touch.
  constexpr int32_t kW = 5, kH = 3, kLine = 6;
  GuardedPicture picture(kLine, kH);
  ZBufferSurface* zb = zbOpen(kW, kH, 1, 0, nullptr, nullptr, picture.data());
  ASSERT_NE(zb, nullptr);
  ASSERT_EQ(zb->line_size, kLine * 2);

  zbClear(zb, 1, 0x1234, 0, 0, 0, 0);
  for (int i = 0; i < kW * kH; ++i) EXPECT_EQ(zb->depth[i], 0x1234) << i;
  EXPECT_EQ(picture.pixels, GuardedPicture(kLine, kH).pixels) << "depth only";

  zbClear(zb, 0, 0, 1, 0xFFFF, 0x8000, 0x0800);  // 0xF800 | 32 << 5 | 1
  std::vector<uint16_t> want = GuardedPicture(kLine, kH).pixels;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) want[kGuard + y * kLine + x] = 0xFC01;
  }
  EXPECT_EQ(picture.pixels, want);
  EXPECT_EQ(zb->depth[0], 0x1234) << "colour only";
  EXPECT_TRUE(stray_window_writes({{zb, sizeof *zb}, {zb->depth, kW * kH * 2}}).empty());
  zbClose(zb);
}

TEST_F(Surface, PointsAreDepthTested) {
  constexpr int32_t kW = 4, kH = 2;
  GuardedPicture picture(kW, kH);
  ZBufferSurface* zb = zbOpen(kW, kH, 1, 0, nullptr, nullptr, picture.data());
  ASSERT_NE(zb, nullptr);
  zbClear(zb, 1, 0, 1, 0, 0, 0);
  uint16_t* pixels = picture.data();

  const struct {
    int32_t x, y, z, r, g, b;
    uint16_t pixel, depth;  // afterwards, at (x, y)
  } steps[] = {
      {0, 0, 0, 0xFFFF, 0, 0, 0xF800, 0},                 // 0 >= 0 draws
      {1, 0, 0x3FFF, 0x1234, 0x5678, 0x9ABC, 0x12B3, 0},  // depth 0 too
      {1, 0, 0x8000, 0, 0xFFFF, 0, 0x07E0, 2},
      {1, 0, 0x4000, 0xFFFF, 0xFFFF, 0xFFFF, 0x07E0, 2},  // 1 < 2: hidden
      {2, 1, 0x7FFFFFFF, 0, 0, 0xFFFF, 0x001F, 0xFFFF},   // beyond 16 bits: clamped
      {2, 1, 0x7FFFFFFF, 0xFFFF, 0, 0, 0xF800, 0xFFFF},   // passes the clamped depth
      {3, 1, -1, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0},      // beyond the far end
  };
  for (const auto& s : steps) {
    const RasterPoint p{s.x, s.y, s.z, 0, 0, s.r, s.g, s.b, 0, 0};
    zbPlotPoint(zb, &p);
    EXPECT_EQ(pixels[s.y * kW + s.x], s.pixel) << s.x << "," << s.y << " z " << s.z;
    EXPECT_EQ(zb->depth[s.y * kW + s.x], s.depth) << s.x << "," << s.y << " z " << s.z;
  }
  zbClose(zb);
}

TEST_F(Surface, NothingIsWrittenOutsideWhateverTheCoordinates) {
  constexpr int32_t kW = 6, kH = 4, kLine = 6;
  GuardedPicture picture(kLine, kH);
  ZBufferSurface* zb = zbOpen(kW, kH, 1, 0, nullptr, nullptr, picture.data());
  ASSERT_NE(zb, nullptr);
  zbClear(zb, 1, 0, 0, 0, 0, 0);
  std::mt19937 rng(3);
  const int32_t extremes[] = {INT32_MIN, -1, 0, kW - 1, kW, kH - 1, kH, INT32_MAX};
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), small(-8, 12), pick(0, 7);
  for (int i = 0; i < 20000; ++i) {
    const int32_t x = i % 3 == 0 ? extremes[pick(rng)] : i % 3 == 1 ? small(rng) : any(rng);
    const int32_t y = i % 5 == 0 ? extremes[pick(rng)] : small(rng);
    const RasterPoint p{x, y, any(rng), 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0};
    zbPlotPoint(zb, &p);
  }
  for (int i = 0; i < kGuard; ++i) {
    EXPECT_EQ(picture.pixels[i], kPattern) << i;
    EXPECT_EQ(picture.pixels[picture.pixels.size() - 1 - i], kPattern) << i;
  }
  int drawn = 0;
  for (int i = 0; i < kW * kH; ++i) drawn += picture.data()[i] == 0xFFFF;
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(stray_window_writes({{zb, sizeof *zb}, {zb->depth, kW * kH * 2}}).empty());
  zbClose(zb);
}

TEST_F(Surface, ResizeRoundsTheWidthAndSwapsPictures) {
  std::vector<uint16_t> first(322 * 10), second(320 * 12);
  ZBufferSurface* zb = zbOpen(322, 10, 1, 0, nullptr, nullptr, first.data());
  ASSERT_NE(zb, nullptr);
  EXPECT_EQ(zbResize(zb, second.data(), 322, 12), 1);
  EXPECT_EQ(zb->width, 320);
  EXPECT_EQ(zb->height, 12);
  EXPECT_EQ(zb->line_size, 640);
  EXPECT_EQ(zb->picture, reinterpret_cast<uint8_t*>(second.data()));
  EXPECT_EQ(zb->owns_picture, 0);
  EXPECT_EQ(GetUpperSize(zb->depth), 8 * 1024);  // 7,680 bytes

  // A picture of its own, then back to a given one: the own picture is freed.
  const int64_t in_use = gl_test::blocks_in_use();
  EXPECT_EQ(zbResize(zb, nullptr, 16, 8), 1);
  EXPECT_EQ(zb->owns_picture, 1);
  EXPECT_EQ(GetUpperSize(zb->picture), 1024);
  zbClear(zb, 1, 7, 1, 0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(zbResize(zb, second.data(), 320, 12), 1);
  EXPECT_EQ(gl_test::blocks_in_use(), in_use);

  // A width that rounds to nothing leaves a surface without pixels, which nothing draws into.
  EXPECT_EQ(zbResize(zb, second.data(), 3, 12), 0);
  EXPECT_EQ(zb->width, 0);
  EXPECT_EQ(zb->height, 0);
  zbClear(zb, 1, 0, 1, 0, 0, 0);
  const RasterPoint p{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  zbPlotPoint(zb, &p);
  zbClose(zb);
  EXPECT_EQ(gl_test::block_table(), before);
}

TEST_F(Surface, ResizeWithoutMemoryLeavesAnEmptySurface) {
  // Record, depth buffer and picture take one block each. Nothing free: the new depth buffer
  // does not fit; three free blocks: it does, but the picture does not.
  const struct {
    uint32_t free_blocks;
    int32_t width, height;
  } cases[] = {{0, 32, 32}, {3, 48, 32}};
  for (const auto& c : cases) {
    ZBufferSurface* zb = zbOpen(8, 8, 1, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(zb, nullptr);
    const std::vector<void*> taken = gl_test::leave_free_blocks(c.free_blocks);
    capture_stdout();
    EXPECT_EQ(zbResize(zb, nullptr, c.width, c.height), 0);
    EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
    EXPECT_EQ(zb->width, 0);
    EXPECT_EQ(zb->height, 0);
    EXPECT_EQ(zb->depth, nullptr);
    EXPECT_EQ(zb->picture, nullptr);
    zbClear(zb, 1, 0, 1, 0, 0, 0);
    zbClose(zb);
    for (void* p : taken) UpperFree(p);
    EXPECT_EQ(gl_test::block_table(), before) << c.free_blocks;
  }
}

// A 4 x 2 picture of known pixels for the copies.
constexpr uint16_t kCopyPixels[8] = {0xF800, 0x07E0, 0x001F, 0xFFFF,
                                     0x0000, 0x8410, 0x1234, 0xFFE0};

ZBufferSurface* copy_source(int32_t mode, int32_t count = 0, const uint8_t* indexes = nullptr,
                            int32_t* table = nullptr) {
  ZBufferSurface* zb = zbOpen(4, 2, mode, count, indexes, table, nullptr);
  if (zb == nullptr) return nullptr;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) *zb_pixel(zb, x, y) = kCopyPixels[y * 4 + x];
  }
  return zb;
}

// The 8-bit components of an RGB565 pixel, as the 32- and 24-bit copies write them.
uint32_t expanded(uint16_t p) {
  return ((p >> 11) & 31u) << 19 | ((p >> 5) & 63u) << 10 | (p & 31u) << 3;
}

TEST_F(Surface, CopiesIntoOutsideBuffersOfEachMode) {
  // Outside rows of 16-bit pixels would be 12 bytes (6 pixels): each copy keeps that spacing.
  constexpr int32_t kLine = 12;
  {
    ZBufferSurface* zb = copy_source(1);
    std::vector<uint16_t> out(12, kPattern);
    zbCopyFrameBuffer(zb, out.data(), kLine);
    const std::vector<uint16_t> want = {0xF800, 0x07E0, 0x001F, 0xFFFF, kPattern, kPattern,
                                        0x0000, 0x8410, 0x1234, 0xFFE0, kPattern, kPattern};
    EXPECT_EQ(out, want);
    zbClose(zb);
  }
  {
    ZBufferSurface* zb = copy_source(3);
    std::vector<uint32_t> out(12, 0xA5A5A5A5u);
    zbCopyFrameBuffer(zb, out.data(), kLine);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(out[y * 6 + x], x < 4 ? expanded(kCopyPixels[y * 4 + x]) : 0xA5A5A5A5u);
      }
    }
    EXPECT_EQ(out[3], 0xF8FCF8u);
    zbClose(zb);
  }
  {
    ZBufferSurface* zb = copy_source(4);
    std::vector<uint8_t> out(2 * 18, kByte);
    zbCopyFrameBuffer(zb, out.data(), kLine);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 6; ++x) {
        const uint32_t c = expanded(kCopyPixels[y * 4 + (x < 4 ? x : 0)]);
        const uint8_t* p = &out[y * 18 + x * 3];
        if (x < 4) {
          EXPECT_EQ(p[0], c & 0xFF);
          EXPECT_EQ(p[1], (c >> 8) & 0xFF);
          EXPECT_EQ(p[2], c >> 16);
        } else {
          EXPECT_EQ(p[0], kByte);
        }
      }
    }
    zbClose(zb);
  }
  std::vector<uint8_t> fill(10, 0);
  zbFillRGB24(fill.data(), 1, 2, 3, 3);
  EXPECT_EQ(fill, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 0}));
}

TEST_F(Surface, IndexedModeBuildsTheCubeAndDithers) {
  std::vector<uint8_t> indexes(256);
  for (int i = 0; i < 256; ++i) indexes[i] = static_cast<uint8_t>(255 - i);
  std::vector<int32_t> palette(256, -1);
  ZBufferSurface* zb = copy_source(2, 256, indexes.data(), palette.data());
  ASSERT_NE(zb, nullptr);
  EXPECT_EQ(zb->color_count, 256);
  // The cube: red slowest, blue fastest; levels 0, 63, 127, 191, 255 and green in eighths.
  const struct {
    int entry;
    int32_t word;
  } cube[] = {{0, 0},         {1, 63},         {4, 255}, {5, 31 << 8}, {44, 255 << 8 | 255},
              {45, 63 << 16}, {224, 0xFFFFFF}, {225, 0}, {255, 0}};
  for (const auto& e : cube) {
    EXPECT_EQ(palette[e.entry], e.word) << e.entry;
    if (e.entry < 225) {
      EXPECT_EQ(zb->color_table[e.entry], e.word) << e.entry;
    }
  }
  // Keys beyond the cube's levels take its last level.
  EXPECT_EQ(zb->dither_table[7 << 12 | 15 << 8 | 7 << 3], indexes[224]);
  EXPECT_EQ(zb->dither_table[1 << 12 | 2 << 8 | 3 << 3], indexes[45 + 10 + 3]);

  std::vector<uint8_t> out(12, kByte);
  zbCopyFrameBuffer(zb, out.data(), 12);  // 6-byte rows
  // Saturated components stay at their extreme level whatever the dither threshold.
  EXPECT_EQ(out[0], indexes[4 * 45]);  // red
  EXPECT_EQ(out[1], indexes[8 * 5]);   // green
  EXPECT_EQ(out[2], indexes[4]);       // blue
  EXPECT_EQ(out[3], indexes[224]);     // white
  EXPECT_EQ(out[4], kByte);
  EXPECT_EQ(out[6], indexes[0]);               // black
  EXPECT_EQ(out[9], indexes[4 * 45 + 8 * 5]);  // yellow
  zbClose(zb);
  EXPECT_EQ(gl_test::block_table(), before);
}

TEST_F(Surface, IndexedModeNeedsAtLeast225Colors) {
  const gl_test::ChildEnd end = gl_test::run_in_child([] {
    std::vector<uint8_t> indexes(224);
    std::vector<int32_t> palette(224);
    zbOpen(4, 4, 2, 224, indexes.data(), palette.data(), nullptr);
  });
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.error_output, "zdither: not enough colors\nexit handler ran\n");
}

}  // namespace
