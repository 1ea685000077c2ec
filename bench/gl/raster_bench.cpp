// The triangle fillers on a 320 x 240 RGB565 surface: two triangles covering the screen and 1,000
// small triangles of about 50 pixels spread over it, for each filler, in megapixels and triangles
// per second. The reference writes the same rows of pixels and depths with plain fills (no set-up,
// no interpolation, no depth test): the cost of touching the memory alone.
#include <benchmark/benchmark.h>

#include <algorithm>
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
  int64_t pixels = 0;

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

  int64_t triangles() const { return static_cast<int64_t>(points.size() / 3); }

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
        if (first >= 0) {
          spans.push_back({y, first, last - first + 1});
          pixels += last - first + 1;
        }
      }
    }
  }

  void report(benchmark::State& state) const {
    state.counters["pix/s"] =
        benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["tri/s"] = benchmark::Counter(
        static_cast<double>(triangles()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["pix/tri"] = static_cast<double>(pixels) / static_cast<double>(triangles());
  }
};

// Every triangle, every iteration; equal depths pass, so each pixel is written every time.
void BM_Fill(benchmark::State& state) {
  Scene scene(state.range(1) != 0);
  const Filler fill = kFillers[state.range(0)];
  std::vector<RasterPoint> p = scene.points;
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); i += 3) fill(&scene.zb, &p[i], &p[i + 1], &p[i + 2]);
    benchmark::DoNotOptimize(scene.picture.data());
    benchmark::ClobberMemory();
  }
  scene.report(state);
}

// The same pixels and depths written with plain fills.
void BM_PlainFill(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    for (const Span& s : scene.spans) {
      const int64_t at = int64_t{s.y} * kWidth + s.x;
      std::fill_n(scene.picture.data() + at, s.count, static_cast<uint16_t>(s.x));
      std::fill_n(scene.depth.data() + at, s.count, static_cast<uint16_t>(s.y));
    }
    benchmark::DoNotOptimize(scene.picture.data());
    benchmark::ClobberMemory();
  }
  scene.report(state);
}

// Arguments: filler (0 flat, 1 smooth, 2 textured, 3 perspective), small triangles (0 or 1).
BENCHMARK(BM_Fill)->ArgNames({"filler", "small"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_PlainFill)->ArgNames({"small"})->Arg(0)->Arg(1);

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"flat full-screen / plain fill", "BM_Fill/filler:0/small:0", "BM_PlainFill/small:0", 0},
    {"smooth full-screen / plain fill", "BM_Fill/filler:1/small:0", "BM_PlainFill/small:0", 0},
    {"textured full-screen / plain fill", "BM_Fill/filler:2/small:0", "BM_PlainFill/small:0", 0},
    {"perspective full-screen / plain fill", "BM_Fill/filler:3/small:0", "BM_PlainFill/small:0", 0},
    {"flat small / plain fill", "BM_Fill/filler:0/small:1", "BM_PlainFill/small:1", 0},
    {"smooth small / plain fill", "BM_Fill/filler:1/small:1", "BM_PlainFill/small:1", 0},
    {"textured small / plain fill", "BM_Fill/filler:2/small:1", "BM_PlainFill/small:1", 0},
    {"perspective small / plain fill", "BM_Fill/filler:3/small:1", "BM_PlainFill/small:1", 0},
})
