// The built-in font image: the table's 5 x 6 glyphs drawn white into 8 x 8 cells of a
// 128 x 64 RGBA image, each with a dark (8, 8, 8) outline on its free sides. The first two
// cell rows (codes 0 to 31) and the eighth column of every cell stay transparent.
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "gfx2d/builtin_font_table.h"
#include "gfx2d/rgba_image.h"

namespace {

constexpr int32_t kImageWidth = 128;
constexpr int32_t kImageHeight = 64;
constexpr int32_t kCell = 8;

// Whether cell pixel (cx, cy) of the glyph with this word is white.
bool glyph_white(uint32_t word, int32_t cx, int32_t cy) {
  if (cx < 1 || cx > 5 || cy < 1 || cy > 6) return false;
  return ((word >> ((cy - 1) * 5 + (cx - 1))) & 1u) != 0;
}

void put(uint8_t* rgba, int32_t x, int32_t y, uint8_t value) {
  uint8_t* p = rgba + (static_cast<int64_t>(y) * kImageWidth + x) * 4;
  p[0] = value;
  p[1] = value;
  p[2] = value;
  p[3] = 255;
}

}  // namespace

void RgbaImage::MakeBuiltinFont() {
  Clear();
  constexpr int64_t bytes = int64_t{kImageWidth} * kImageHeight * 4;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
  if (pixels == nullptr) return;
  uint8_t* image = pixels.get();
  std::memset(image, 0, bytes);
  for (int32_t g = 0; g < kBuiltinFontWordCount; ++g) {
    const uint32_t word = kBuiltinFontWords[g];
    const int32_t x = kCell * (g % 16);
    const int32_t y = 2 * kCell + kCell * (g / 16);
    for (int32_t cy = 0; cy < kCell; ++cy) {
      for (int32_t cx = 0; cx < kCell - 1; ++cx) {
        if (glyph_white(word, cx, cy)) {
          put(image, x + cx, y + cy, 255);
        } else if ((cx > 0 && glyph_white(word, cx - 1, cy)) ||
                   (cx < kCell - 1 && glyph_white(word, cx + 1, cy)) ||
                   (cy > 0 && glyph_white(word, cx, cy - 1)) ||
                   (cy < kCell - 1 && glyph_white(word, cx, cy + 1))) {
          put(image, x + cx, y + cy, 8);
        }
      }
    }
  }
  rgba = std::move(pixels);
  width = kImageWidth;
  height = kImageHeight;
}
