// SpriteSurface grabs: a rectangle or the whole of the back buffer copied into a surface.
// Pixels of the rectangle outside the viewport become the colour key.
#include <cstdio>
#include <cstring>

#include "display/gp2x_display.h"
#include "gfx2d/sprite_surface.h"
#include "gfx2d/surface_memory.h"

namespace {

int32_t saturate_size(int64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(v); }

}  // namespace

void SpriteSurface::GrabFromScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Release();
  // What the blitter drew must reach the processor before it reads the back buffer.
  flush_cpu_caches();
  const int64_t w = x2 > x1 ? int64_t{x2} - x1 : int64_t{x1} - x2;
  const int64_t h = y2 > y1 ? int64_t{y2} - y1 : int64_t{y1} - y2;
  const int64_t vw = display.viewport_width(), vh = display.viewport_height();
  width = saturate_size(w);
  height = saturate_size(h);
  if (x1 + w < 0 || x1 >= vw || y1 + h < 0 || y1 >= vh || display.back_buffer() == nullptr) return;

  pixels = surface_alloc_pixels(w, h);
  color_key = kDefaultColorKey;
  const uint8_t partial = (x1 < 0 || x1 + w > vw || y1 < 0 || y1 + h > vh) ? 1 : 0;
  if (partial && pixels != nullptr) {
    for (int64_t i = 0; i < w * h; ++i) pixels[i] = color_key;
  }
  row_has_key = surface_alloc_rows(h);
  if (row_has_key != nullptr) std::memset(row_has_key, partial, static_cast<size_t>(h));
  key_blit = partial;
  if (pixels == nullptr || row_has_key == nullptr) {
    std::puts("Out of memory");
    Release();
    return;
  }
  const int64_t c0 = x1 < 0 ? -int64_t{x1} : 0, c1 = x1 + w > vw ? vw - x1 : w;
  const int64_t r0 = y1 < 0 ? -int64_t{y1} : 0, r1 = y1 + h > vh ? vh - y1 : h;
  for (int64_t r = r0; r < r1; ++r) {
    // Row start at the first visible column: no pointer is formed outside the back buffer.
    const uint16_t* src = display.back_buffer() +
                          (y1 + r + display.viewport_y()) * display.width() +
                          (x1 + c0 + display.viewport_x());
    uint16_t* dst = pixels + r * w;
    for (int64_t c = c0; c < c1; ++c) {
      const uint16_t p = src[c - c0];
      dst[c] = p;
      if (p == color_key) {
        row_has_key[r] = 1;
        key_blit = 1;
      }
    }
  }
}

void SpriteSurface::GrabWholeScreen() {
  Release();
  if (display.back_buffer() == nullptr) return;
  const int32_t w = display.width(), h = display.height();
  pixels = surface_alloc_pixels(w, h);
  row_has_key = surface_alloc_rows(h);
  if (pixels == nullptr || row_has_key == nullptr) {
    std::puts("Out of memory");
    Release();
    return;
  }
  width = w;
  height = h;
  std::memset(row_has_key, 0, static_cast<size_t>(h));
  std::memcpy(pixels, display.back_buffer(), static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
}
