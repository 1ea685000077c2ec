// The line drawers on small guarded surfaces: the pixels of hand-walked segments in both
// directions for all six drawers, the colour at the two ends of a smooth segment and the
// direction of the walk, the depth test, random segments against the model of
// tests/gl/raster_model.h, and segments reaching far off the surface.
#include "gl/raster_line.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "tests/gl/raster_model.h"
#include "tests/gl/raster_test_support.h"

namespace {

using raster_test::GuardedSurface;
using raster_test::Image;

// One of the six drawers, given the colour the flat ones take.
struct Drawer {
  const char* name;
  // chooser: flat in the first end's colour when both ends have the same RGB565 colour.
  bool depth, smooth, chooser;
  void (*draw)(ZBufferSurface*, const RasterPoint*, const RasterPoint*, int32_t color);
};

const Drawer kDrawers[] = {
    {"flat", false, false, false, zbLineFlat},
    {"smooth", false, true, false,
     [](ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t) {
       zbLineSmooth(zb, a, b);
     }},
    {"line", false, true, true,
     [](ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t) {
       zbLine(zb, a, b);
     }},
    {"depth flat", true, false, false, zbLineDepthFlat},
    {"depth smooth", true, true, false,
     [](ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t) {
       zbLineDepthSmooth(zb, a, b);
     }},
    {"depth line", true, true, true,
     [](ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t) {
       zbLineDepth(zb, a, b);
     }},
};

RasterPoint point(int32_t x, int32_t y, int32_t z = 0, int32_t r = 0xFFFF, int32_t g = 0xFFFF,
                  int32_t b = 0xFFFF) {
  return RasterPoint{x, y, z, 0, 0, r, g, b, 0, 0};
}

TEST(Line, HandWalkedSegmentsInBothDirections) {
  const struct {
    int32_t x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
  } segments[] = {
      {3, 5, 3, 5, {{3, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {5, 7, 1, 7, {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}}},
      {2, 0, 0, 4, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},  // y-major, leftwards
      {6, 1, 6, 4, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},
      {7, 0, 0, 7, {{7, 0}, {6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}}},
  };
  for (const Drawer& drawer : kDrawers) {
    for (const auto& s : segments) {
      for (bool reversed : {false, true}) {
        GuardedSurface surface(9, 9);
        surface.load(Image(9, 9, 0, 0));
        RasterPoint a = point(s.x0, s.y0, 0, 0x8000, 0x4000, 0x2000), b = a;
        b.x = s.x1, b.y = s.y1;
        if (reversed) std::swap(a, b);
        drawer.draw(surface.zb(), &a, &b, 0x1234);
        Image want(9, 9, 0, 0);
        for (auto [x, y] : s.pixels) {
          want.pixel(x, y) = drawer.smooth ? zb_rgb565(0x8000, 0x4000, 0x2000) : 0x1234;
        }
        const Image got = surface.image();
        EXPECT_EQ(got.pixels, want.pixels) << drawer.name << " (" << s.x0 << "," << s.y0 << ")-("
                                           << s.x1 << "," << s.y1 << ")" << reversed;
        EXPECT_TRUE(surface.guards_intact());
      }
    }
  }
}

TEST(Line, SmoothSegmentsRunFromTheUpperLeftEnd) {
  // Red at (0, 0) to blue at (10, 0): pure red at x 0, blue at x 10; from (5, 7) right to left
  // the walk starts at (1, 7), so the colour steps from that end.
  for (bool depth : {false, true}) {
    GuardedSurface surface(12, 9);
    surface.load(Image(12, 9, 0, 0));
    const RasterPoint red = point(0, 0, 0, 0xFFFF, 0, 0), blue = point(10, 0, 0, 0, 0, 0xFFFF);
    const RasterPoint right = point(5, 7, 0, 0, 0xFFFF, 0), left = point(1, 7, 0, 0, 0, 0);
    if (depth) {
      zbLineDepthSmooth(surface.zb(), &red, &blue);
      zbLineDepth(surface.zb(), &right, &left);
    } else {
      zbLineSmooth(surface.zb(), &red, &blue);
      zbLine(surface.zb(), &right, &left);
    }
    Image got = surface.image();
    EXPECT_EQ(got.pixel(0, 0), 0xF800);
    EXPECT_EQ(got.pixel(10, 0), 0x001F);
    // Red falls by 0xFFFF00 / 10 and blue rises by as much per pixel (8 fraction bits).
    for (int x = 0; x <= 10; ++x) {
      const int32_t r = 0xFFFF00 - x * 1677696, b = x * 1677696;
      EXPECT_EQ(got.pixel(x, 0), ((r >> 8) & 0xF800) | (b >> 19)) << x;
    }
    // Green rises from 0 at x 1 by 0xFFFF00 / 4 per pixel, reaching 0xFFFF at x 5.
    const uint16_t greens[] = {0x0000, 0x01E0, 0x03E0, 0x05E0, 0x07E0};
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(got.pixel(x, 7), greens[x - 1]) << x;
    EXPECT_TRUE(surface.guards_intact());
    raster_test::save_png(got, depth ? "line-smooth-depth" : "line-smooth");
  }
}

TEST(Line, DepthTestedSegments) {
  // Stored depth 50: a segment at depth 49 leaves everything unchanged, one at 50 overwrites it;
  // a segment from depth 40 to 60 draws its second half and stores the depths it drew.
  const struct { int32_t z0, z1; } cases[] = {{49, 49}, {50, 50}, {40, 60}, {60, 40}};
  for (const auto& c : cases) {
    for (bool smooth : {false, true}) {
      GuardedSurface surface(9, 3);
      surface.load(Image(9, 3, 0x1111, 50));
      const RasterPoint a = point(0, 1, c.z0 << 14, 0xFFFF, 0, 0);
      const RasterPoint b = point(8, 1, c.z1 << 14, 0xFFFF, 0, 0);
      if (smooth) {
        zbLineDepthSmooth(surface.zb(), &a, &b);
      } else {
        zbLineDepthFlat(surface.zb(), &a, &b, 0xF800);
      }
      Image want(9, 3, 0x1111, 50);
      for (int x = 0; x <= 8; ++x) {
        // z steps by (z1 - z0) / 8 depths, 2.5 of them here, and the depth rounds down.
        const int32_t depth = (c.z0 * 8 + (c.z1 - c.z0) * x) / 8;
        if (depth >= 50) want.pixel(x, 1) = 0xF800, want.z(x, 1) = depth;
      }
      const Image got = surface.image();
      EXPECT_EQ(got.pixels, want.pixels) << c.z0 << "-" << c.z1 << " " << smooth;
      EXPECT_EQ(got.depth, want.depth) << c.z0 << "-" << c.z1 << " " << smooth;
    }
  }
}

TEST(Line, RandomSegmentsMatchTheModel) {
  std::mt19937 rng(21);
  constexpr int32_t kW = 29, kH = 19;
  std::uniform_int_distribution<int32_t> x_of(-30, kW + 30), y_of(-30, kH + 30);
  std::uniform_int_distribution<int32_t> far(-3000, 3000), z_of(0, (1 << 30) - 1);
  std::uniform_int_distribution<int32_t> component(0, 0xFFFF);
  std::uniform_int_distribution<int> shape(0, 9);
  for (const Drawer& drawer : kDrawers) {
    Image model(kW, kH, 0, 0);
    for (uint16_t& d : model.depth) d = static_cast<uint16_t>(rng());
    GuardedSurface surface(kW, kH);
    surface.load(model);
    for (int i = 0; i < 3000; ++i) {
      RasterPoint p[2];
      for (RasterPoint& q : p) {
        q = point(x_of(rng), y_of(rng), z_of(rng), component(rng), component(rng), component(rng));
      }
      switch (shape(rng)) {
        case 0: p[1].x = far(rng), p[1].y = far(rng); break;
        case 1: p[1].y = p[0].y; break;
        case 2: p[1].x = p[0].x; break;
        case 3: p[1].r = p[0].r, p[1].g = p[0].g, p[1].b = p[0].b; break;
        default: break;
      }
      const uint16_t color = static_cast<uint16_t>(rng());
      const bool same = zb_rgb565(p[0].r, p[0].g, p[0].b) == zb_rgb565(p[1].r, p[1].g, p[1].b);
      const bool smooth = drawer.smooth && !(drawer.chooser && same);
      raster_model::line(&model, p[0], p[1], drawer.depth, smooth,
                         drawer.smooth ? zb_rgb565(p[0].r, p[0].g, p[0].b) : color);
      drawer.draw(surface.zb(), &p[0], &p[1], color);
      const Image got = surface.image();
      ASSERT_TRUE(got.pixels == model.pixels && got.depth == model.depth)
          << drawer.name << " segment " << i << " (" << p[0].x << "," << p[0].y << ")-(" << p[1].x
          << "," << p[1].y << ")";
    }
    EXPECT_TRUE(surface.guards_intact()) << drawer.name;
  }
}

TEST(Line, ExtremeSegmentsWriteNothingOutsideTheSurface) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  const int32_t picks[] = {kMin, kMin + 1, -(1 << 30), -1, 0, 1, 10, 11, 1 << 30, kMax};
  std::mt19937 rng(6);
  std::uniform_int_distribution<int32_t> any(kMin, kMax);
  std::uniform_int_distribution<int> pick(0, 9);
  for (const Drawer& drawer : kDrawers) {
    GuardedSurface surface(11, 7);
    surface.load(Image(11, 7, 0, 0));
    for (int i = 0; i < 2000; ++i) {
      RasterPoint p[2];
      for (RasterPoint& q : p) {
        q = point(i % 2 ? picks[pick(rng)] : any(rng), i % 3 ? picks[pick(rng)] : any(rng),
                  any(rng), any(rng), any(rng), any(rng));
      }
      drawer.draw(surface.zb(), &p[0], &p[1], 0xFFFF);
    }
    // The long diagonal through the surface does reach it.
    const RasterPoint a = point(kMin, kMin), b = point(kMax, kMax);
    GuardedSurface diagonal(11, 7);
    diagonal.load(Image(11, 7, 0, 0));
    drawer.draw(diagonal.zb(), &a, &b, 0xFFFF);
    const Image got = diagonal.image();
    for (int k = 0; k < 7; ++k) EXPECT_EQ(got.pixels[k * 11 + k], 0xFFFF) << drawer.name << k;
    EXPECT_TRUE(surface.guards_intact()) << drawer.name;
    EXPECT_TRUE(diagonal.guards_intact()) << drawer.name;
  }
}

}  // namespace
