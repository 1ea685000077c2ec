// Drawing surfaces of the renderer: an RGB565 picture (the frame buffer drawn into) with a 16-bit
// depth buffer of the same size and the texture image the textured rasterisers read, and the
// screen-space points the vertex pipeline hands the rasterisers. All memory is upper memory.
//
// The picture is always RGB565; the mode names the format of outside buffers the copy functions
// write: 1 RGB565 (the only mode the system opens), 2 8-bit indexed with an ordered dither,
// 3 32-bit, 4 24-bit. Every pixel and depth write is clipped to the surface.
#pragma once

#include <cstdint>

// Picture formats (mode of a surface).
constexpr int32_t kZbModeRgb565 = 1;
constexpr int32_t kZbModeIndexed = 2;
constexpr int32_t kZbModeRgb32 = 3;
constexpr int32_t kZbModeRgb24 = 4;

// Fraction bits of a raster point's z below the 16-bit depth.
constexpr int32_t kZFractionBits = 14;
// Colours the indexed mode needs at least (a 5 x 9 x 5 cube).
constexpr int32_t kDitherMinColors = 225;
// Entries of the indexed mode's lookup table.
constexpr int32_t kDitherTableSize = 32768;

struct ZBufferSurface {
  int32_t width;
  int32_t height;
  // Bytes per picture row.
  int32_t line_size;
  int32_t mode;
  // width x height depth values, row-major; larger is nearer.
  uint16_t* depth;
  // The picture, line_size bytes per row.
  uint8_t* picture;
  // 1 when the surface allocated the picture (freed on close), 0 when the caller gave it.
  int32_t owns_picture;
  // Palette entries of the indexed mode, else 0.
  int32_t color_count;
  // Indexed mode: the 32,768-entry lookup table and the palette words.
  uint8_t* dither_table;
  int32_t* color_table;
  // The current 256 x 256 RGB565 texture image; null = none.
  uint16_t* texture;
};

// One projected vertex as the rasterisers take it.
struct RasterPoint {
  // Pixel position, already clipped to the viewport.
  int32_t x, y;
  // Depth with 14 further fraction bits.
  int32_t z;
  // Texture coordinates: texel column (s >> 14) AND 255, texel row (t >> 22) AND 255.
  int64_t s, t;
  // Colour components, 0 to 0xFFFF each.
  int32_t r, g, b;
  // s x z and t x z, written by the perspective-textured filler.
  float sz, tz;
};

// RGB565 of 16-bit components.
inline uint16_t zb_rgb565(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint16_t>((r & 0xF800) | ((g >> 5) & 0x07E0) | ((b >> 11) & 0x1F));
}

// The 16-bit depth stored for a raster z, clamped to 0..0xFFFF.
inline uint16_t zb_depth_of(int32_t z) {
  const int32_t d = z >> kZFractionBits;
  return static_cast<uint16_t>(d < 0 ? 0 : d > 0xFFFF ? 0xFFFF : d);
}

// Pixel (x, y) of the picture, which must lie inside the surface.
inline uint16_t* zb_pixel(ZBufferSurface* zb, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(zb->picture + static_cast<int64_t>(y) * zb->line_size) + x;
}

// A new surface drawing into picture (or into a picture of its own when null); null on a mode
// outside 1 to 4, a size without pixels or no memory. Mode 2 takes color_count palette entries
// and the colour-index array, and writes the palette words into color_table.
ZBufferSurface* zbOpen(int32_t width, int32_t height, int32_t mode, int32_t color_count,
                       const uint8_t* color_indexes, int32_t* color_table, void* picture);
// Frees the indexed-mode tables, the picture when owned, the depth buffer and the record.
void zbClose(ZBufferSurface* zb);
// New size (width rounded down to a multiple of 4, rows of 2 x width bytes) on picture or on a
// picture of its own; returns 1, or 0 when memory ran out (the surface is then 0 x 0).
int zbResize(ZBufferSurface* zb, void* picture, int32_t width, int32_t height);
// Fills the depth buffer with z and/or the picture with the RGB565 of 16-bit r, g, b.
void zbClear(ZBufferSurface* zb, int clear_depth, int32_t z, int clear_color, int32_t r, int32_t g,
             int32_t b);
// Sets the texture image the textured rasterisers read.
void zbSetTexture(ZBufferSurface* zb, uint16_t* texture);
// One depth-tested pixel: drawn, with its depth, when its depth is at least the stored one.
void zbPlotPoint(ZBufferSurface* zb, const RasterPoint* p);

// Builds the indexed-mode palette and lookup table; fewer than 225 colours end the process
// with status 1 after "zdither: not enough colors". Returns 0 when memory ran out.
int zbInitDither(ZBufferSurface* zb, int32_t color_count, const uint8_t* color_indexes,
                 int32_t* color_table);
// Frees the indexed-mode tables.
void zbFreeDither(ZBufferSurface* zb);
// Copies the picture into an outside buffer in the surface's mode; line is the byte size of a
// 16-bit row of that buffer (32-bit rows are twice, 24-bit rows 3 / 2 and 8-bit rows 1 / 2 of it).
void zbCopyFrameBuffer(ZBufferSurface* zb, void* buffer, int32_t line);
// The indexed copy: one byte per pixel through the lookup table, rows line bytes apart.
void zbCopyDithered(ZBufferSurface* zb, uint8_t* buffer, int32_t line);
// Writes count 24-bit pixels of the bytes b0, b1, b2 (in that order).
void zbFillRGB24(uint8_t* buffer, uint8_t b0, uint8_t b1, uint8_t b2, int32_t count);
