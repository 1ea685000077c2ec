// SpriteSurface drawing into the back buffer: plain and keyed blitter copies, alpha-mode and
// scaled processor draws, and the full-screen copy of screen surfaces. Coordinates are
// viewport coordinates; every edge is clipped to the display's viewport. Positions are
// computed in 64 bits so that any int32 coordinate clips instead of wrapping.
#include <algorithm>

#include "display/gp2x_display.h"
#include "gfx2d/sprite_surface.h"
#include "upper/upper_memory.h"

namespace {

uint16_t* back_pixel(int64_t x, int64_t y) {
  return display.back_buffer() + y * display.width() + x;
}

}  // namespace

void SpriteSurface::Draw(int32_t x, int32_t y) const {
  if (pixels == nullptr || display.back_buffer() == nullptr) return;
  const int64_t vw = display.viewport_width(), vh = display.viewport_height();
  const int64_t px = x, py = y;
  if (!(px + width > 0 && px < vw && py + height > 0 && py < vh)) return;
  const int64_t sx = std::max<int64_t>(0, -px);
  const int64_t sy = std::max<int64_t>(0, -py);
  const int64_t last_col = std::min<int64_t>(width, vw - px);
  const int64_t last_row = std::min<int64_t>(height, vh - py);
  const int64_t dx = px + sx + display.viewport_x();
  const int64_t dy = py + sy + display.viewport_y();
  if (display.alpha() == 0) {
    const uint32_t phys = UpperPhysAddr(pixels);
    const int32_t w = static_cast<int32_t>(last_col - sx), h = static_cast<int32_t>(last_row - sy);
    if (key_blit == 1) {
      blit_copy_keyed(phys, static_cast<int32_t>(sx), static_cast<int32_t>(sy), width * 2,
                      static_cast<int32_t>(dx), static_cast<int32_t>(dy), w, h, color_key);
    } else {
      blit_copy(phys, static_cast<int32_t>(sx), static_cast<int32_t>(sy), width * 2,
                static_cast<int32_t>(dx), static_cast<int32_t>(dy), w, h);
    }
    return;
  }
  for (int64_t r = sy; r < last_row; ++r) {
    const uint16_t* src = pixels + r * width;
    uint16_t* dst = back_pixel(dx, dy + (r - sy));
    for (int64_t c = sx; c < last_col; ++c) {
      if (src[c] != color_key) display.WritePixel(dst + (c - sx), src[c]);
    }
  }
}

void SpriteSurface::DrawScaled(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  if (pixels == nullptr || display.back_buffer() == nullptr) return;
  const int64_t vw = display.viewport_width(), vh = display.viewport_height();
  const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right < 0 || left >= vw || bottom < 0 || top >= vh) return;
  if (right == left || bottom == top) return;
  // 16.16 steps, truncated; the source index of destination c is (step x (width x c)) >> 16.
  const int64_t sx_step = 65536 / (right - left);
  const int64_t sy_step = 65536 / (bottom - top);
  const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min(vw, right) - left;
  const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min(vh, bottom) - top;
  const bool alpha_mode = display.alpha() != 0;
  const bool skip_key = alpha_mode || key_blit == 1;
  for (int64_t r = r0; r < r1; ++r) {
    const int64_t src_row = (sy_step * (static_cast<int64_t>(height) * r)) >> 16;
    const uint16_t* src = pixels + src_row * width;
    // Row start at the first visible column: no pointer is formed outside the back buffer.
    uint16_t* dst = back_pixel(left + c0 + display.viewport_x(), top + r + display.viewport_y());
    for (int64_t c = c0; c < c1; ++c) {
      const uint16_t p = src[(sx_step * (static_cast<int64_t>(width) * c)) >> 16];
      if (skip_key && p == color_key) continue;
      if (alpha_mode) {
        display.WritePixel(dst + (c - c0), p);
      } else {
        dst[c - c0] = p;
      }
    }
  }
}

void SpriteSurface::CopyToScreen() const {
  if (pixels == nullptr || display.back_buffer() == nullptr) return;
  blit_copy(UpperPhysAddr(pixels), 0, 0, width * 2, 0, 0, std::min(width, 320),
            std::min(height, 240));
}
