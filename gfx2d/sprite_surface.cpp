// SpriteSurface: building from images and files, release, deep copy, transposition and the
// built-in test picture.
#include "gfx2d/sprite_surface.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "gfx2d/surface_memory.h"

SpriteSurface::~SpriteSurface() { Release(); }

// Both buffers go back to upper memory before their pointers are cleared, so a second call frees
// nothing. color_key keeps its value, so a surface rebuilt later still has its key.
void SpriteSurface::Release() {
  if (pixels != nullptr) glMemFree(pixels);
  if (row_has_key != nullptr) glMemFree(row_has_key);
  pixels = nullptr;
  row_has_key = nullptr;
  texture = 0;
  width = 0;
  height = 0;
  key_blit = 0;
}

void SpriteSurface::FromRgba(const RgbaImage& image, ImageRect* rect) {
  // The key is set before anything else, so even an empty result carries the default key. The
  // transparent pixels written below use it.
  color_key = kDefaultColorKey;
  Release();
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0) return;
  ImageRect whole{0, image.width - 1, 0, image.height - 1};
  // Only the far corner is clamped in the caller's record. The near corner is clamped on the local
  // copy below, so the caller never sees that change.
  if (rect != nullptr) {
    if (rect->x1 > image.width - 1) rect->x1 = image.width - 1;
    if (rect->y1 > image.height - 1) rect->y1 = image.height - 1;
  }
  ImageRect r = rect != nullptr ? *rect : whole;
  // A rectangle that begins left of or above the image starts at its edge.
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  // An x0 past the right edge is not clamped, so with x1 clamped to width - 1 it fails this test
  // and the surface stays empty.
  if (r.x1 < r.x0 || r.y1 < r.y0) return;
  // Inclusive corners: for example, {x0 2, x1 5, y0 1, y1 3} gives a 4 x 3 surface.
  int32_t w = r.x1 - r.x0 + 1;
  int32_t h = r.y1 - r.y0 + 1;
  uint16_t* px = surface_alloc_pixels(w, h);
  uint8_t* rows = surface_alloc_rows(h);
  if (px == nullptr || rows == nullptr) {
    std::puts("Out of memory");
    if (px != nullptr) glMemFree(px);
    if (rows != nullptr) glMemFree(rows);
    return;
  }
  width = w;
  height = h;
  pixels = px;
  row_has_key = rows;
  key_blit = 0;
  for (int32_t y = 0; y < h; ++y) {
    // The source pixel index is row (r.y0 + y) times the image width plus r.x0, in 64 bits. It is
    // scaled by 4 bytes per RGBA pixel below.
    const uint64_t first = static_cast<uint64_t>(r.y0 + y) * static_cast<uint64_t>(image.width) +
                           static_cast<uint64_t>(r.x0);
    const uint8_t* src = image.rgba.get() + first * 4;
    uint16_t* dst = px + static_cast<uint64_t>(y) * static_cast<uint64_t>(w);
    uint8_t flag = 0;
    for (int32_t x = 0; x < w; ++x, src += 4) {
      // Only alpha 0 counts as transparent and flags the row. Any other alpha is drawn opaque.
      if (src[3] == 0) {
        dst[x] = color_key;
        flag = 1;
      } else {
        // Keeps the top 5, 6 and 5 bits of red, green and blue. For example, (255, 128, 0) gives
        // 0xF800 | 0x0400 | 0 = 0xFC00.
        dst[x] = static_cast<uint16_t>((src[0] >> 3) << 11 | (src[1] >> 2) << 5 | src[2] >> 3);
      }
    }
    rows[y] = flag;
    if (flag) key_blit = 1;
  }
}

void SpriteSurface::Load(const char* name, ImageRect* rect) {
  Release();
  RgbaImage image;
  // PNG is tried only when the BMP reader returns 0. When both return 0, the surface stays empty
  // from the earlier Release.
  if (image.LoadBmp(name, static_cast<int32_t>(kSpriteKeyColor)) == 0 &&
      image.LoadPng(name, static_cast<int32_t>(kSpriteKeyColor)) == 0) {
    return;
  }
  FromRgba(image, rect);
}

void SpriteSurface::CopyFrom(const SpriteSurface& other) {
  if (&other == this) return;
  Release();
  width = other.width;
  height = other.height;
  if (other.pixels == nullptr) return;
  pixels = surface_alloc_pixels(width, height);
  if (pixels == nullptr) {
    std::puts("Out of memory");
    // Release also zeroes the sizes copied above.
    Release();
    return;
  }
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2;
  std::memcpy(pixels, other.pixels, static_cast<size_t>(bytes));
  // Row flags are copied only when the source has them.
  if (other.row_has_key != nullptr) {
    row_has_key = surface_alloc_rows(height);
    if (row_has_key != nullptr) {
      std::memcpy(row_has_key, other.row_has_key, static_cast<size_t>(height));
    }
  }
  // color_key is not copied, so this surface keeps its own key.
  key_blit = other.key_blit;
}

void SpriteSurface::Transpose() {
  if (pixels == nullptr) return;
  // The new buffer has the same pixel count, only with the row length swapped.
  uint16_t* turned = surface_alloc_pixels(width, height);
  if (turned == nullptr) {
    std::puts("Out of memory");
    Release();
    return;
  }
  // New row c, column r is old row r, column c; the new rows are `height` pixels long.
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      const uint64_t from =
          static_cast<uint64_t>(r) * static_cast<uint64_t>(width) + static_cast<uint64_t>(c);
      const uint64_t to =
          static_cast<uint64_t>(c) * static_cast<uint64_t>(height) + static_cast<uint64_t>(r);
      turned[to] = pixels[from];
    }
  }
  glMemFree(pixels);
  pixels = turned;
  // The swap comes after the copy because the loop indexes with the old sizes.
  int32_t w = width;
  width = height;
  height = w;
}

void SpriteSurface::MakeTestImage() {
  constexpr int32_t kSide = 14;
  RgbaImage image;
  // With nothrow, a failed allocation gives null instead of throwing.
  image.rgba.reset(new (std::nothrow) uint8_t[kSide * kSide * 4]);
  // Without the bytes the image stays empty, and so does the surface.
  if (image.rgba != nullptr) {
    image.width = kSide;
    image.height = kSide;
    uint8_t* bytes = image.rgba.get();
    for (int32_t i = 0; i < kSide * kSide; ++i) {
      bytes[i * 4 + 0] = 0;
      bytes[i * 4 + 1] = 0;
      bytes[i * 4 + 2] = 255;
      bytes[i * 4 + 3] = 255;
    }
    for (int32_t row = 4; row <= 9; ++row) {
      // Rows 4 to 9 each set three pixels. Row 4 sets columns 4, 10 and 11, and row 9 sets columns
      // 9, 5 and 6. This gives one stroke going down-right and a two-pixel-wide stroke going
      // down-left.
      for (int32_t col : {row, 14 - row, 15 - row}) {
        uint8_t* p = bytes + (row * kSide + col) * 4;
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
  }
  // Every alpha is 255, so the result has no key pixels and key_blit stays 0.
  FromRgba(image);
}
