// Copies of a surface's RGB565 picture into outside buffers of other formats, and the indexed
// mode's palette and dither table. Nothing in the system calls these; they serve outside 8-, 24-
// and 32-bit buffers.
//
// Indexed mode: the palette is a 5 x 9 x 5 colour cube (red, green, blue levels). A pixel's
// three levels, dithered by its place in a 4 x 4 ordered-dither matrix, form the lookup key
// red << 12 | green << 8 | blue << 3, and the lookup table gives the caller's colour index of
// that cube entry. Outside 24-bit pixels are the bytes blue, green, red (the 32-bit word
// 0x00RRGGBB without its top byte, little-endian).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl/gl_memory.h"
#include "gl/zbuffer.h"

namespace {

constexpr int32_t kRedLevels = 5;
constexpr int32_t kGreenLevels = 9;
constexpr int32_t kBlueLevels = 5;

// The ordered-dither thresholds, each value x 0x100.
constexpr int32_t kDitherMatrix[16] = {
    0x000, 0x800, 0x200, 0xA00,  //
    0xC00, 0x400, 0xE00, 0x600,  //
    0x300, 0xB00, 0x100, 0x900,  //
    0xF00, 0x700, 0xD00, 0x500,  //
};

int32_t clamp_level(int32_t level, int32_t levels) { return level < levels ? level : levels - 1; }

// The 24-bit colour 0x00RRGGBB of an RGB565 pixel.
uint32_t rgb888(uint16_t p) {
  return (static_cast<uint32_t>(p >> 11) << 19) | (static_cast<uint32_t>((p >> 5) & 63) << 10) |
         (static_cast<uint32_t>(p & 31) << 3);
}

// The dither-table key of an RGB565 pixel at threshold t (0 to 15): each level is
// floor((component x (levels - 1) + t x component maximum / 16) / component maximum).
int32_t dither_key(uint16_t p, int32_t t) {
  const int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  const int32_t red = (r * (kRedLevels - 1) * 16 + t * 31) / (31 * 16);
  const int32_t green = (g * (kGreenLevels - 1) * 16 + t * 63) / (63 * 16);
  const int32_t blue = (b * (kBlueLevels - 1) * 16 + t * 31) / (31 * 16);
  return (red << 12) | (green << 8) | (blue << 3);
}

const uint16_t* picture_row(const ZBufferSurface* zb, int32_t y) {
  return reinterpret_cast<const uint16_t*>(zb->picture + static_cast<int64_t>(y) * zb->line_size);
}

}  // namespace

int zbInitDither(ZBufferSurface* zb, int32_t color_count, const uint8_t* color_indexes,
                 int32_t* color_table) {
  if (color_count < kDitherMinColors) {
    std::fprintf(stderr, "zdither: not enough colors\n");
    std::exit(1);
  }
  std::memset(color_table, 0, static_cast<size_t>(color_count) * sizeof(int32_t));
  zb->color_count = color_count;
  zb->dither_table = nullptr;
  zb->color_table = static_cast<int32_t*>(
      UpperMalloc(static_cast<uint32_t>(static_cast<uint64_t>(color_count) * sizeof(int32_t))));
  if (zb->color_table == nullptr) return 0;
  int32_t entry = 0;
  for (int32_t i = 0; i < kRedLevels; ++i) {
    for (int32_t k = 0; k < kGreenLevels; ++k) {
      for (int32_t l = 0; l < kBlueLevels; ++l) {
        const int32_t word = ((i * 255 / 4) << 16) | ((k * 255 / 8) << 8) | (l * 255 / 4);
        zb->color_table[entry] = word;
        color_table[entry] = word;
        ++entry;
      }
    }
  }
  zb->dither_table = static_cast<uint8_t*>(UpperMalloc(kDitherTableSize));
  if (zb->dither_table == nullptr) return 0;
  for (int32_t k = 0; k < kDitherTableSize; ++k) {
    // Keys beyond the cube (the 3- and 4-bit fields hold more than its levels) take its last level.
    const int32_t red = clamp_level((k >> 12) & 7, kRedLevels);
    const int32_t green = clamp_level((k >> 8) & 15, kGreenLevels);
    const int32_t blue = clamp_level((k >> 3) & 7, kBlueLevels);
    zb->dither_table[k] = color_indexes[red * 45 + green * 5 + blue];
  }
  return 1;
}

void zbFreeDither(ZBufferSurface* zb) {
  if (zb->dither_table != nullptr) UpperFree(zb->dither_table);
  if (zb->color_table != nullptr) UpperFree(zb->color_table);
  zb->dither_table = nullptr;
  zb->color_table = nullptr;
}

void zbCopyDithered(ZBufferSurface* zb, uint8_t* buffer, int32_t line) {
  for (int32_t y = 0; y < zb->height; ++y) {
    const uint16_t* src = picture_row(zb, y);
    uint8_t* dst = buffer + static_cast<int64_t>(y) * line;
    const int32_t* thresholds = kDitherMatrix + (y & 3) * 4;
    int32_t x = 0;
    for (; x + 1 < zb->width; x += 2) {
      dst[x] = zb->dither_table[dither_key(src[x], thresholds[x & 3] >> 8)];
      dst[x + 1] = zb->dither_table[dither_key(src[x + 1], thresholds[(x + 1) & 3] >> 8)];
    }
    if (x < zb->width) dst[x] = zb->dither_table[dither_key(src[x], thresholds[x & 3] >> 8)];
  }
}

void zbCopyFrameBuffer(ZBufferSurface* zb, void* buffer, int32_t line) {
  auto* out = static_cast<uint8_t*>(buffer);
  switch (zb->mode) {
    case kZbModeRgb565:
      for (int32_t y = 0; y < zb->height; ++y) {
        std::memcpy(out + static_cast<int64_t>(y) * line, picture_row(zb, y),
                    static_cast<size_t>(zb->width) * 2);
      }
      break;
    case kZbModeIndexed: zbCopyDithered(zb, out, line / 2); break;
    case kZbModeRgb32:
      for (int32_t y = 0; y < zb->height; ++y) {
        const uint16_t* src = picture_row(zb, y);
        uint8_t* dst = out + static_cast<int64_t>(y) * 2 * line;
        for (int32_t x = 0; x < zb->width; ++x) {
          const uint32_t word = rgb888(src[x]);
          std::memcpy(dst + 4 * static_cast<int64_t>(x), &word, 4);
        }
      }
      break;
    case kZbModeRgb24:
      for (int32_t y = 0; y < zb->height; ++y) {
        const uint16_t* src = picture_row(zb, y);
        uint8_t* dst = out + static_cast<int64_t>(y) * (line / 2) * 3;
        for (int32_t x = 0; x < zb->width; ++x) {
          const uint32_t word = rgb888(src[x]);
          dst[3 * x] = static_cast<uint8_t>(word);
          dst[3 * x + 1] = static_cast<uint8_t>(word >> 8);
          dst[3 * x + 2] = static_cast<uint8_t>(word >> 16);
        }
      }
      break;
    default: break;
  }
}

void zbFillRGB24(uint8_t* buffer, uint8_t b0, uint8_t b1, uint8_t b2, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    buffer[3 * i] = b0;
    buffer[3 * i + 1] = b1;
    buffer[3 * i + 2] = b2;
  }
}
