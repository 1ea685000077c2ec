// The pixel loops of the triangle fillers: one row's run of depth-tested pixels, already clipped to
// the surface. Internal to the triangle fillers.
//
// Along a run z steps by a constant (wrapping); a pixel whose depth (z >> 14, z unsigned, clamped
// to 0xFFFF) is at least the stored one writes its colour and its depth.
#pragma once

#include <cstdint>

#include "gl/raster_triangle_setup.h"

namespace raster {

// count pixels of one colour.
inline void flat_span(uint16_t* pixels, uint16_t* depth, int64_t count, uint32_t z, uint32_t dzdx,
                      uint16_t color) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t d = depth_of(z);
    if (d >= depth[i]) {
      pixels[i] = color;
      depth[i] = static_cast<uint16_t>(d);
    }
    z += dzdx;
  }
}

// The smooth filler's colour accumulator: red in bits 22-31, blue in 12-20, green in 0-10, each
// with its fraction bits; bits 11 and 21 are cleared after every addition so that no carry runs
// from one component into the next.
constexpr uint32_t kColorFields = 0xFFDFF7FF;
constexpr uint32_t kColorPixel = 0xF81F07E0;

inline uint16_t packed_pixel(uint32_t acc) {
  const uint32_t bits = acc & kColorPixel;
  return static_cast<uint16_t>(bits | (bits >> 16));
}

// The accumulator after k steps: each field advances on its own, modulo its width.
inline uint32_t packed_advance(uint32_t acc, uint32_t step, uint64_t k) {
  uint32_t result = 0;
  const struct {
    int shift;
    uint32_t mask;
  } fields[3] = {{0, 0x7FF}, {12, 0x1FF}, {22, 0x3FF}};
  for (const auto& f : fields) {
    const uint64_t a = (acc >> f.shift) & f.mask;
    const uint64_t s = (step >> f.shift) & f.mask;
    result |= static_cast<uint32_t>((a + k * s) & f.mask) << f.shift;
  }
  return result;
}

// count pixels of the accumulator acc stepping by step.
inline void smooth_span(uint16_t* pixels, uint16_t* depth, int64_t count, uint32_t z,
                        uint32_t dzdx, uint32_t acc, uint32_t step) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t d = depth_of(z);
    if (d >= depth[i]) {
      pixels[i] = packed_pixel(acc);
      depth[i] = static_cast<uint16_t>(d);
    }
    z += dzdx;
    acc = (acc + step) & kColorFields;
  }
}

// The texel of texture coordinates s, t: row (t >> 22) AND 255, column (s >> 14) AND 255. Only
// the low 32 bits of s and t matter, so runs step them in 32 bits.
inline uint32_t texel_index(uint32_t s, uint32_t t) {
  return ((t & 0x3FC00000u) | (s & 0x3FC000u)) >> 14;
}

// count texels of s, t stepping by ds, dt.
inline void texture_span(uint16_t* pixels, uint16_t* depth, int64_t count, uint32_t z,
                         uint32_t dzdx, const uint16_t* texture, uint32_t s, uint32_t t,
                         uint32_t ds, uint32_t dt) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t d = depth_of(z);
    if (d >= depth[i]) {
      pixels[i] = texture[texel_index(s, t)];
      depth[i] = static_cast<uint16_t>(d);
    }
    z += dzdx;
    s += ds;
    t += dt;
  }
}

// The columns of x1 to x2 that lie on a surface of the given width: the first one and how many.
struct Columns {
  int64_t first;
  int64_t count;
};

inline Columns clip_columns(int64_t x1, int64_t x2, int32_t width) {
  const int64_t first = x1 > 0 ? x1 : 0;
  const int64_t last = x2 < width - 1 ? x2 : int64_t{width} - 1;
  return {first, last >= first ? last - first + 1 : 0};
}

}  // namespace raster
