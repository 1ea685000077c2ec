// BitmapFont: a font image cut into one SpriteSurface per character code (16 cells a row,
// 128 or 256 cells), and text drawn glyph by glyph with the sprite draw.
#pragma once

#include <cstdint>

#include "gfx2d/rgba_image.h"
#include "gfx2d/sprite_surface.h"

// Number of glyph surfaces of every font.
constexpr int32_t kFontGlyphSlots = 256;

class BitmapFont {
 public:
  // 256 empty glyphs, glyph size 0, 128 glyphs in use.
  BitmapFont() = default;
  // Destroys the glyphs, the last one first (member array order).
  ~BitmapFont() = default;
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Cuts the image into glyphs: 256 cells of width / 16 x height / 16 when the image is
  // narrower than high, else 128 cells of width / 16 x height / 8. 1 when cut; 0 (font left
  // empty) when a cell would be smaller than one pixel.
  int FromImage(const RgbaImage& image);
  // Reads the file as BMP, else PNG, with black transparent, and cuts it. 1 on success; 0
  // when neither reader accepts the file (the font is then empty).
  int Load(const char* name);
  // Draws the bytes of text up to the terminator from (x, y) in viewport coordinates, one glyph
  // (byte mod glyph_count) per byte, advancing by glyph_width.
  void Print(const char* text, int32_t x, int32_t y) const;
  // Releases the glyphs in use and sets the glyph size to 0.
  void Clear();

  // Cell width in pixels; also the advance from one character to the next.
  int16_t glyph_width = 0;
  // Cell height in pixels.
  int16_t glyph_height = 0;
  // One surface per character code.
  SpriteSurface glyphs[kFontGlyphSlots];
  // Glyphs in use: 128 or 256.
  int32_t glyph_count = 128;
};
