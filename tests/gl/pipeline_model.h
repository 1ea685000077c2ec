// An independent model of the vertex pipeline's arithmetic for picture tests: the exact
// fixed-point matrix products, the window mapping of a 320 x 240 viewport at 0, 0, the
// rasteriser colour of a float colour, and how far two RGB565 pictures differ.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gl/sll.h"
#include "gl/zbuffer.h"
#include "runtime/core/int128.h"

namespace pipeline_model {

using Row = std::array<sll, 4>;
// Row-major.
using Matrix = std::array<Row, 4>;

// The exact product of two fixed-point numbers with the low 32 bits dropped (floor), wrapping.
inline sll times(sll a, sll b) { return ((Int128(a) * Int128(b)) >> 32).low64(); }
inline sll plus(sll a, sll b) {
  return static_cast<sll>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// x row[0] + y row[1] + z row[2] + w row[3], each product exact, the sums wrapping.
inline sll row_times(const Row& row, sll x, sll y, sll z, sll w) {
  return plus(plus(plus(times(x, row[0]), times(y, row[1])), times(z, row[2])), times(w, row[3]));
}

inline Matrix product(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[i][j] = row_times(a[i], b[0][j], b[1][j], b[2][j], b[3][j]);
  }
  return out;
}

// The worked mapping of a 320 x 240 viewport at 0, 0.
constexpr sll kScale[3] = {sllRaw(0x9F, 0xBFFFFEC0),
                           sllRaw(static_cast<int32_t>(0xFFFFFF88), 0x400000F0),
                           sllRaw(static_cast<int32_t>(0xE0000000), 0x80000000)};
constexpr sll kOffset[3] = {sllRaw(0x9F, 0xBFFFFEC0), sllRaw(0x77, 0xBFFFFF10),
                            sllRaw(0x20001FFF, 0x7FFFC000)};

// Clip coordinates to the window of that viewport: the reciprocal of w, two products and the
// offset, high word. The scenes of the tests lie inside the volume; a vertex outside fails.
inline RasterPoint to_window(const Row& clip) {
  const sll w = clip[3];
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::llabs(clip[i]), w) << "a vertex leaves the volume";
  const sll iw = sllInverse(w);
  RasterPoint p{};
  int32_t* out[3] = {&p.x, &p.y, &p.z};
  for (int i = 0; i < 3; ++i) {
    *out[i] = sllHigh(plus(times(times(clip[i], iw), kScale[i]), kOffset[i]));
  }
  return p;
}

// A rasteriser colour component of a float colour component: offset + value x scale in float,
// truncated and saturated to 0..0xFFFF (red and blue: 63488, 1024; green: 64512, 512).
inline int32_t raster_component(float value, float scale, float offset) {
  const float k = value * scale + offset;
  if (!(k > 0.0f)) return 0;
  if (k >= 65535.0f) return 0xFFFF;
  return static_cast<int32_t>(k);
}

// Levels of one RGB565 channel: 0 red, 1 green, 2 blue.
inline int channel(uint16_t pixel, int k) {
  return k == 0 ? pixel >> 11 : k == 1 ? (pixel >> 5) & 63 : pixel & 31;
}

// How two pictures of the same size differ: pixels not equal, and the largest difference of
// one channel in levels.
struct Difference {
  int64_t pixels = 0;
  int64_t worst_levels = 0;
};
inline Difference difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++d.pixels;
    for (int k = 0; k < 3; ++k) {
      d.worst_levels =
          std::max<int64_t>(d.worst_levels, std::abs(channel(a[i], k) - channel(b[i], k)));
    }
  }
  return d;
}

}  // namespace pipeline_model
