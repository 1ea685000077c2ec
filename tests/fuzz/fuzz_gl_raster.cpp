// Fuzzes the triangle fillers and line drawers on a surface whose picture, depth buffer and
// texture are allocations of exactly their size, so that any write (or read) beyond them is
// caught. The bytes choose the surface's size and a run of triangles and segments whose
// coordinates, depths, colours and texture coordinates range from near the surface to the ends of
// their types. Where the coordinates are near the surface (and, for segments, the values in the
// ranges the pipeline gives), the result must also match the model of tests/gl/raster_model.h
// pixel for pixel and depth for depth; the padding pixels of odd rows must stay as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl/raster_line.h"
#include "gl/raster_triangle.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/gl/raster_model.h"

namespace {

constexpr int kMaxOps = 48;
constexpr int32_t kNear = 48;  // coordinates within this of the surface are modelled
constexpr uint16_t kPattern = 0xA5A5;

using fuzz_support::Bytes;

// A coordinate: mostly near the surface, sometimes one of the edges of the range, or anything.
int32_t coordinate(Bytes& in, int32_t side) {
  static const int32_t kPicks[] = {INT32_MIN, INT32_MIN + 1, -(1 << 30) - 1, -(1 << 30), -32768,
                                   -1,        1 << 30,       INT32_MAX};
  const uint8_t how = in.byte();
  if (how < 200) return static_cast<int32_t>(in.byte() % (side + 2 * kNear)) - kNear;
  if (how < 230) return kPicks[in.byte() % 8];
  return static_cast<int32_t>(in.word());
}

RasterPoint point(Bytes& in, int32_t width, int32_t height, bool wide) {
  RasterPoint p{};
  p.x = coordinate(in, width);
  p.y = coordinate(in, height);
  if (wide) {
    p.z = static_cast<int32_t>(in.word());
    p.r = static_cast<int32_t>(in.word());
    p.g = static_cast<int32_t>(in.word());
    p.b = static_cast<int32_t>(in.word());
    p.s = static_cast<int64_t>(in.wide());
    p.t = static_cast<int64_t>(in.wide());
  } else {
    p.z = static_cast<int32_t>(in.word() & 0x3FFFFFFF);
    p.r = static_cast<int32_t>(in.word() & 0xFFFF);
    p.g = static_cast<int32_t>(in.word() & 0xFFFF);
    p.b = static_cast<int32_t>(in.word() & 0xFFFF);
    p.s = static_cast<int32_t>(in.word());
    p.t = static_cast<int32_t>(in.word());
  }
  return p;
}

bool near(const RasterPoint& p, int32_t width, int32_t height) {
  return p.x >= -kNear && p.x < width + kNear && p.y >= -kNear && p.y < height + kNear;
}

using Filler = void (*)(ZBufferSurface*, RasterPoint*, RasterPoint*, RasterPoint*);
const Filler kFillers[4] = {zbFillTriangleFlat, zbFillTriangleSmooth, zbFillTriangleTextured,
                            zbFillTriangleTexturedPerspective};
const raster_model::Fill kFills[4] = {raster_model::Fill::kFlat, raster_model::Fill::kSmooth,
                                      raster_model::Fill::kTextured,
                                      raster_model::Fill::kPerspective};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int32_t width = 1 + in.byte() % 40;
  const int32_t height = 1 + in.byte() % 40;
  const int32_t line_size = (2 * width + 3) & ~3;
  const bool textured = in.byte() % 4 != 0;

  auto* picture = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(line_size) * height));
  auto* depth = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(width) * height * 2));
  auto* texture = textured ? static_cast<uint16_t*>(std::malloc(65536 * 2)) : nullptr;
  for (int64_t i = 0; i < int64_t{line_size} / 2 * height; ++i) picture[i] = kPattern;
  std::memset(depth, 0, static_cast<size_t>(width) * height * 2);
  for (int i = 0; textured && i < 65536; ++i) texture[i] = static_cast<uint16_t>(i * 40503u);

  ZBufferSurface zb{};
  zb.width = width;
  zb.height = height;
  zb.line_size = line_size;
  zb.mode = kZbModeRgb565;
  zb.picture = reinterpret_cast<uint8_t*>(picture);
  zb.depth = depth;
  zb.texture = texture;
  raster_model::Image model(width, height, kPattern, 0);

  for (int op = 0; op < kMaxOps && !in.empty(); ++op) {
    const uint8_t kind = in.byte();
    const bool wide = in.byte() % 4 == 0;
    if (kind % 2 == 0) {
      const int filler = (kind >> 1) % 4;
      std::vector<RasterPoint> p;
      for (int k = 0; k < 3; ++k) p.push_back(point(in, width, height, wide));
      const bool modelled =
          near(p[0], width, height) && near(p[1], width, height) && near(p[2], width, height);
      if (modelled) raster_model::fill(&model, kFills[filler], p, texture);
      kFillers[filler](&zb, &p[0], &p[1], &p[2]);
      if (!modelled) {
        // Unmodelled: take the picture as it now is.
        for (int32_t y = 0; y < height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            model.pixel(x, y) = picture[y * (line_size / 2) + x];
            model.z(x, y) = depth[y * width + x];
          }
        }
      }
    } else {
      const RasterPoint a = point(in, width, height, wide), b = point(in, width, height, wide);
      const uint16_t color = static_cast<uint16_t>(in.word());
      const bool depth_test = (kind >> 1) % 2 != 0;
      const bool smooth = (kind >> 2) % 2 != 0;
      if (depth_test) {
        smooth ? zbLineDepthSmooth(&zb, &a, &b) : zbLineDepthFlat(&zb, &a, &b, color);
      } else {
        smooth ? zbLineSmooth(&zb, &a, &b) : zbLineFlat(&zb, &a, &b, color);
      }
      if (!wide && near(a, width, height) && near(b, width, height)) {
        raster_model::line(&model, a, b, depth_test, smooth, color);
      } else {
        for (int32_t y = 0; y < height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            model.pixel(x, y) = picture[y * (line_size / 2) + x];
            model.z(x, y) = depth[y * width + x];
          }
        }
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < line_size / 2; ++x) {
        const uint16_t got = picture[y * (line_size / 2) + x];
        check(x < width ? got == model.pixel(x, y) && depth[y * width + x] == model.z(x, y)
                        : got == kPattern);
      }
    }
  }
  std::free(picture);
  std::free(depth);
  std::free(texture);
  return 0;
}
