// General resizers of packed R, G, B images (see gl_textures.h). glTexImage2D keeps its own
// fixed-size sampler; these serve any size.
#include <cstdint>

#include "gl/gl_textures.h"

namespace {

// Any side outside 1 to kTextureMaxSourceSide leaves the destination untouched.
bool side_valid(int32_t n) { return n >= 1 && n <= kTextureMaxSourceSide; }

bool sizes_valid(int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  return side_valid(dw) && side_valid(dh) && side_valid(sw) && side_valid(sh);
}

// The source coordinate of destination index i's centre, in 16.16 fixed point, clamped to the
// first and last source pixel: (i + 0.5) x s / d - 0.5.
int64_t centre_of(int64_t i, int32_t d, int32_t s) {
  // Example: d = 2, s = 4, i = 0 gives 4 x 65536 / 4 - 32768 = 32768, which is 0.5; i = 1 gives
  // 2.5. With d = 4, s = 2, i = 0 the value is negative and clamps to 0.
  const int64_t v = ((2 * i + 1) * s * 65536) / (2 * int64_t{d}) - 32768;
  const int64_t last = (int64_t{s} - 1) * 65536;
  return v < 0 ? 0 : v > last ? last : v;
}

}  // namespace

void glResizeImageNearest(uint8_t* destination, int32_t destination_width,
                          int32_t destination_height, const uint8_t* source, int32_t source_width,
                          int32_t source_height) {
  if (!sizes_valid(destination_width, destination_height, source_width, source_height)) return;
  for (int64_t i = 0; i < destination_height; ++i) {
    // Rows are floored, so d = 3, s = 2 takes source rows 0, 0 and 1.
    const int64_t row = i * source_height / destination_height;
    for (int64_t j = 0; j < destination_width; ++j) {
      const int64_t column = j * source_width / destination_width;
      const uint8_t* s = source + (row * source_width + column) * 3;
      uint8_t* d = destination + (i * destination_width + j) * 3;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void glResizeImageBilinear(uint8_t* destination, int32_t destination_width,
                           int32_t destination_height, const uint8_t* source, int32_t source_width,
                           int32_t source_height) {
  if (!sizes_valid(destination_width, destination_height, source_width, source_height)) return;
  for (int64_t i = 0; i < destination_height; ++i) {
    const int64_t y = centre_of(i, destination_height, source_height);
    const int64_t y0 = y >> 16, fy = y & 0xFFFF;
    // At the last row the neighbour repeats it; the clamp in centre_of makes fy 0 there anyway.
    const int64_t y1 = y0 + 1 < source_height ? y0 + 1 : y0;
    for (int64_t j = 0; j < destination_width; ++j) {
      const int64_t x = centre_of(j, destination_width, source_width);
      const int64_t x0 = x >> 16, fx = x & 0xFFFF;
      const int64_t x1 = x0 + 1 < source_width ? x0 + 1 : x0;
      const uint8_t* a = source + (y0 * source_width + x0) * 3;
      const uint8_t* b = source + (y0 * source_width + x1) * 3;
      const uint8_t* c = source + (y1 * source_width + x0) * 3;
      const uint8_t* e = source + (y1 * source_width + x1) * 3;
      uint8_t* d = destination + (i * destination_width + j) * 3;
      for (int k = 0; k < 3; ++k) {
        const int64_t top = a[k] * (65536 - fx) + b[k] * fx;
        const int64_t bottom = c[k] * (65536 - fx) + e[k] * fx;
        // Both weight pairs sum to 65536, so the two products share a scale of 2^32. Adding 2^31
        // rounds to nearest before the shift.
        const int64_t value = (top * (65536 - fy) + bottom * fy + (int64_t{1} << 31)) >> 32;
        d[k] = static_cast<uint8_t>(value);
      }
    }
  }
}
