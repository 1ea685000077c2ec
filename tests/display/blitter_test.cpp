// The blitter operations of the display on the host model: copies at odd and even x, keyed
// copies, fills, the clear and the dummy blit that follows each; the cache flush; the rotation.
#include <gtest/gtest.h>

#include <cstring>

#include "display/display_internal.h"
#include "display/display_test_access.h"
#include "display/gp2x_display.h"
#include "platform/host/host_model_test_access.h"
#include "tests/display/display_fixture.h"
#include "upper/upper_memory.h"

namespace {

using Gp2xBlitter = DisplayTest;

// A 9 x 4 source picture in upper memory whose pixels tell where they came from.
struct Source {
  uint16_t* pixels;
  uint32_t phys;
  static constexpr int w = 9, h = 4;
  static uint16_t value(int x, int y) { return static_cast<uint16_t>(0x100 * (y + 1) + x + 1); }
};

Source make_source() {
  Source s;
  s.pixels = static_cast<uint16_t*>(UpperMalloc(Source::w * Source::h * 2));
  s.phys = UpperPhysAddr(s.pixels);
  for (int y = 0; y < Source::h; ++y)
    for (int x = 0; x < Source::w; ++x) s.pixels[y * Source::w + x] = Source::value(x, y);
  return s;
}

void expect_dummy(const HostBlitRecord& r) {
  EXPECT_EQ(r.rop, 0x3AAu);
  EXPECT_EQ(r.dst_control, 0x60u);
  EXPECT_EQ(r.src_control, 0x100u);
  EXPECT_EQ(r.pattern_control, 0u);
  EXPECT_EQ(r.dst_address, front_phys);
  EXPECT_EQ(r.src_address, front_phys);
  EXPECT_EQ(r.size, 8u | (1u << 16));
}

TEST_F(Gp2xBlitter, CopiesAtOddAndEvenPositions) {
  const Source src = make_source();
  const struct {
    int sx, sy, dx, dy, w, h;
  } cases[] = {{0, 0, 10, 20, 9, 4},
               {1, 1, 10, 20, 5, 3},
               {2, 0, 33, 7, 6, 4},
               {3, 2, 0, 239, 4, 1},
               {0, 1, 51, 3, 9, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy);
    paint(back_phys, 0);
    host_model_clear_blit_log();
    blit_copy(src.phys, c.sx, c.sy, Source::w * 2, c.dx, c.dy, c.w, c.h);

    Frame want(kW * kH, 0);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        want[(c.dy + y) * kW + c.dx + x] = Source::value(c.sx + x, c.sy + y);
    auto diff = differences(frame_at(back_phys), want);
    EXPECT_TRUE(diff.empty()) << diff.front();

    const auto& log = host_model_blit_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rop, 0x7CCu);
    EXPECT_EQ(log[0].dst_control, (c.dx & 1) ? 0x30u : 0x20u);
    // The row length is 18 bytes: the odd-x flag follows the pixel's address, not x alone.
    const uint32_t first = src.phys + c.sy * Source::w * 2u + c.sx * 2u;
    EXPECT_EQ(log[0].src_control, (first & 2u) ? 0x1B0u : 0x1A0u);
    EXPECT_EQ(log[0].dst_address, pixel_phys(back_phys, c.dx, c.dy) & ~3u);
    EXPECT_EQ(log[0].src_address, first & ~3u);
    EXPECT_EQ(log[0].dst_stride, 640u);
    EXPECT_EQ(log[0].src_stride, uint32_t(Source::w * 2));
    EXPECT_EQ(log[0].pattern_control, 0u);
    EXPECT_EQ(log[0].size, uint32_t(c.w) | (uint32_t(c.h) << 16));
    expect_dummy(log[1]);
  }
  UpperFree(src.pixels);
}

TEST_F(Gp2xBlitter, KeyedCopySkipsTheKeyColour) {
  Source src = make_source();
  const uint16_t key = 0xF810;
  src.pixels[1] = key;                  // (1, 0)
  src.pixels[2 * Source::w + 4] = key;  // (4, 2)
  paint(back_phys, 0x0841);
  host_model_clear_blit_log();
  blit_copy_keyed(src.phys, 1, 0, Source::w * 2, 7, 3, 5, 4, key);

  Frame want(kW * kH, 0x0841);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint16_t v = src.pixels[y * Source::w + 1 + x];
      if (v != key) want[(3 + y) * kW + 7 + x] = v;
    }
  auto diff = differences(frame_at(back_phys), want);
  EXPECT_TRUE(diff.empty()) << diff.front();
  const auto& log = host_model_blit_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rop, 0xFCCu | (uint32_t(key) << 16));
  EXPECT_EQ(log[0].src_control, 0x1B0u);
  EXPECT_EQ(log[0].dst_control, 0x30u);
  expect_dummy(log[1]);
  UpperFree(src.pixels);
}

TEST_F(Gp2xBlitter, FillClearAndDummyBlit) {
  host_model_clear_blit_log();
  blit_fill(3, 2, 4, 2, 0x001F);
  Frame want(kW * kH, 0);
  for (int y = 2; y < 4; ++y)
    for (int x = 3; x < 7; ++x) want[y * kW + x] = 0x001F;
  auto diff = differences(frame_at(back_phys), want);
  EXPECT_TRUE(diff.empty()) << diff.front();

  paint(back_phys, 0xFFFF);
  display.ClearBackBuffer();
  diff = differences(frame_at(back_phys), Frame(kW * kH, 0));
  EXPECT_TRUE(diff.empty()) << diff.front();

  // The dummy blit changes nothing on the screen.
  paint(front_phys, 0x5555);
  blit_dummy();
  diff = differences(frame_at(front_phys), Frame(kW * kH, 0x5555));
  EXPECT_TRUE(diff.empty()) << diff.front();

  const auto& log = host_model_blit_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].rop, 0x7F0u);
  EXPECT_EQ(log[0].dst_control, 0x30u);
  EXPECT_EQ(log[0].size, 4u | (2u << 16));
  expect_dummy(log[1]);
  EXPECT_EQ(log[2].rop, 0x3F0u);
  expect_dummy(log[3]);
  expect_dummy(log[4]);
  EXPECT_EQ(host_model_peek_blitter(0x34) & 1u, 0u);
  EXPECT_EQ(host_model_counters().blits_refused, 0u);
}

TEST_F(Gp2xBlitter, CacheFlushCleansEveryEntry) {
  const HostModelCounters before = host_model_counters();
  flush_cpu_caches();
  const HostModelCounters& after = host_model_counters();
  EXPECT_EQ(after.write_buffer_drains, before.write_buffer_drains + 1);
  EXPECT_EQ(after.dcache_entry_cleans, before.dcache_entry_cleans + 8 * 64);
  EXPECT_EQ(after.cache_flushes, before.cache_flushes + 1);
}

TEST_F(Gp2xBlitter, RotationTurnsCounterClockwise) {
  // A 3 x 2 picture [a b c / d e f] becomes 2 wide and 3 high: [c f / b e / a d].
  display_patch_size(3, 2);
  uint16_t small[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  rotate_screen_90(small);
  const uint16_t turned[6] = {'c', 'f', 'b', 'e', 'a', 'd'};
  EXPECT_EQ(std::memcmp(small, turned, sizeof small), 0);

  // The screen's own size goes through the static buffer; 280 x 280 has the same sum but more
  // pixels than that buffer holds and gets its own.
  for (int side : {0, 280}) {
    const int w = side ? side : kW, h = side ? side : kH;
    display_patch_size(w, h);
    std::vector<uint16_t> picture(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) picture[r * w + c] = static_cast<uint16_t>(r * 331 + c);
    rotate_screen_90(picture.data());
    // Output rows are h wide: the top right corner goes to the top left, the top left to the
    // bottom left, the bottom left to the bottom right.
    EXPECT_EQ(picture[0], static_cast<uint16_t>(w - 1));
    EXPECT_EQ(picture[(w - 1) * h], 0);
    EXPECT_EQ(picture[(w - 1) * h + h - 1], static_cast<uint16_t>((h - 1) * 331));
    EXPECT_EQ(picture[h - 1], static_cast<uint16_t>((h - 1) * 331 + w - 1));
  }
  display_patch_size(kW, kH);
}

}  // namespace
