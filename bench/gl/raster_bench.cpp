// The triangle fillers on a 320 x 240 RGB565 surface: two triangles covering the screen and 1,000
// small triangles of about 50 pixels spread over it, for each filler. The reference writes the
// same rows of pixels and depths with plain fills (no set-up, no interpolation, no depth test):
// the cost of touching the memory alone. Each pair in alternating rounds on CPU time
// (bench/ratio_report.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "bench/ratio_report.h"
#include "gl/raster_triangle.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int kSmallTriangles = 1000;

using Filler = void (*)(ZBufferSurface*, RasterPoint*, RasterPoint*, RasterPoint*);
const Filler kFillers[4] = {zbFillTriangleFlat, zbFillTriangleSmooth, zbFillTriangleTextured,
                            zbFillTriangleTexturedPerspective};

// One row of pixels a triangle covers.
struct Span {
  int32_t y, x, count;
};

struct Scene {
  std::vector<uint16_t> picture = std::vector<uint16_t>(kWidth * kHeight);
  std::vector<uint16_t> depth = std::vector<uint16_t>(kWidth * kHeight);
  std::vector<uint16_t> texture = std::vector<uint16_t>(65536);
  ZBufferSurface zb{};
  std::vector<RasterPoint> points;  // three per triangle
  std::vector<Span> spans;

  explicit Scene(bool small) {
    zb.width = kWidth;
    zb.height = kHeight;
    zb.line_size = kWidth * 2;
    zb.mode = kZbModeRgb565;
    zb.picture = reinterpret_cast<uint8_t*>(picture.data());
    zb.depth = depth.data();
    zb.texture = texture.data();
    std::mt19937 rng(7);
    for (uint16_t& t : texture) t = static_cast<uint16_t>(rng());
    std::uniform_int_distribution<int32_t> depth_of(20000, 60000), component(0, 0xFFFF);
    std::uniform_int_distribution<int32_t> texel(0, 255);
    auto add = [&](int32_t x, int32_t y) {
      RasterPoint p{x,
                    y,
                    depth_of(rng) << 14,
                    int64_t{texel(rng)} << 14,
                    int64_t{texel(rng)} << 22,
                    component(rng),
                    component(rng),
                    component(rng),
                    0,
                    0};
      points.push_back(p);
    };
    if (small) {
      // Legs of about 11 pixels, in both windings and with the long edge on either side.
      std::uniform_int_distribution<int32_t> x_of(0, kWidth - 14), y_of(0, kHeight - 14);
      std::uniform_int_distribution<int32_t> jitter(-2, 2);
      for (int i = 0; i < kSmallTriangles; ++i) {
        const int32_t x = x_of(rng) + 1, y = y_of(rng) + 1;
        const bool flip = i % 2 != 0;
        add(x, y);
        add(flip ? x + 11 : x + jitter(rng) + 2, flip ? y + jitter(rng) + 2 : y + 11);
        add(x + 10 + jitter(rng) % 2, y + 10 + jitter(rng) % 2);
      }
    } else {
      add(0, 0), add(kWidth - 1, 0), add(kWidth - 1, kHeight - 1);
      add(0, 0), add(kWidth - 1, kHeight - 1), add(0, kHeight - 1);
    }
    find_spans();
  }

  // The rows each triangle covers, found by drawing it alone into a cleared surface.
  void find_spans() {
    for (size_t i = 0; i < points.size(); i += 3) {
      std::fill(picture.begin(), picture.end(), 0);
      std::fill(depth.begin(), depth.end(), 0);
      RasterPoint p[3] = {points[i], points[i + 1], points[i + 2]};
      zbFillTriangleFlat(&zb, &p[0], &p[1], &p[2]);
      for (int32_t y = 0; y < kHeight; ++y) {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < kWidth; ++x) {
          if (depth[y * kWidth + x] != 0) {
            if (first < 0) first = x;
            last = x;
          }
        }
        if (first >= 0) spans.push_back({y, first, last - first + 1});
      }
    }
  }
};

// The scenes of the fillers, and others of the plain fills, whose depths would make the
// fillers' depth test fail.
Scene& scene(bool small) {
  static Scene full_screen(false), small_triangles(true);
  return small ? small_triangles : full_screen;
}

Scene& plain_scene(bool small) {
  static Scene full_screen(false), small_triangles(true);
  return small ? small_triangles : full_screen;
}

// Every triangle with the filler; equal depths pass, so each pixel is written every time.
std::function<void()> fill(int filler, bool small) {
  return [filler, small, points = std::vector<RasterPoint>()]() mutable {
    Scene& s = scene(small);
    if (points.empty()) points = s.points;
    const Filler fill_triangle = kFillers[filler];
    for (size_t i = 0; i < points.size(); i += 3) {
      fill_triangle(&s.zb, &points[i], &points[i + 1], &points[i + 2]);
    }
    benchmark::DoNotOptimize(s.picture.data());
    benchmark::ClobberMemory();
  };
}

// The same pixels and depths written with plain fills.
std::function<void()> plain_fill(bool small) {
  return [small] {
    Scene& s = plain_scene(small);
    for (const Span& span : s.spans) {
      const int64_t at = int64_t{span.y} * kWidth + span.x;
      std::fill_n(s.picture.data() + at, span.count, static_cast<uint16_t>(span.x));
      std::fill_n(s.depth.data() + at, span.count, static_cast<uint16_t>(span.y));
    }
    benchmark::DoNotOptimize(s.picture.data());
    benchmark::ClobberMemory();
  };
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"Fill/flat/full", "flat full-screen / plain fill", fill(0, false), plain_fill(false)},
    {"Fill/smooth/full", "smooth full-screen / plain fill", fill(1, false), plain_fill(false)},
    {"Fill/textured/full", "textured full-screen / plain fill", fill(2, false), plain_fill(false)},
    {"Fill/perspective/full", "perspective full-screen / plain fill", fill(3, false),
     plain_fill(false)},
    {"Fill/flat/small", "flat small / plain fill", fill(0, true), plain_fill(true)},
    {"Fill/smooth/small", "smooth small / plain fill", fill(1, true), plain_fill(true)},
    {"Fill/textured/small", "textured small / plain fill", fill(2, true), plain_fill(true)},
    {"Fill/perspective/small", "perspective small / plain fill", fill(3, true), plain_fill(true)},
})
