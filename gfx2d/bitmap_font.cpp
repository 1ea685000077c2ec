// BitmapFont: cutting font images into glyph surfaces, loading font files and printing.
#include "gfx2d/bitmap_font.h"

void BitmapFont::Clear() {
  for (int32_t i = 0; i < glyph_count && i < kFontGlyphSlots; ++i) glyphs[i].Release();
  glyph_width = 0;
  glyph_height = 0;
}

int BitmapFont::FromImage(const RgbaImage& image) {
  Clear();
  // The sizes are taken as signed 16-bit numbers.
  const int16_t w = static_cast<int16_t>(image.width);
  const int16_t h = static_cast<int16_t>(image.height);
  int32_t count = 128;
  int32_t cell_h = h / 8;
  if (w < h) {
    count = 256;
    cell_h = h / 16;
  }
  const int32_t cell_w = w / 16;
  if (cell_w < 1 || cell_h < 1 || image.rgba == nullptr) return 0;
  glyph_count = count;
  for (int32_t i = 0; i < count; ++i) {
    ImageRect rect;
    rect.x0 = (i % 16) * cell_w;
    rect.x1 = rect.x0 + cell_w - 1;
    rect.y0 = (i / 16) * cell_h;
    rect.y1 = rect.y0 + cell_h - 1;
    glyphs[i].FromRgba(image, &rect);
  }
  glyph_width = static_cast<int16_t>(cell_w);
  glyph_height = static_cast<int16_t>(cell_h);
  return 1;
}

int BitmapFont::Load(const char* name) {
  Clear();
  RgbaImage image;
  if (image.LoadBmp(name, 0) == 0 && image.LoadPng(name, 0) == 0) return 0;
  return FromImage(image);
}

void BitmapFont::Print(const char* text, int32_t x, int32_t y) const {
  if (text == nullptr || glyph_count <= 0) return;
  int64_t pen = x;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    // A pen run off the right edge of the number range draws nothing more.
    if (pen > INT32_MAX) break;
    glyphs[*p % glyph_count].Draw(static_cast<int32_t>(pen), y);
    pen += glyph_width;
  }
}
