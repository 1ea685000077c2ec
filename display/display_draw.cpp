// The processor's drawing primitives of the display: filled rectangles (blitter fill in plain
// mode, pixel writers in the alpha modes) and Bresenham lines.
#include <cstdint>

#include "display/display_internal.h"
#include "display/gp2x_display.h"
#include "display/pixel_math.h"

namespace {

inline int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }
inline int64_t sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

void Gp2xDisplay::FillRect(int32_t x_in, int32_t y_in, int32_t w_in, int32_t h_in,
                           uint16_t colour) {
  // Widened to 64 bits so that negating w and summing x + w cannot overflow; x 10, w -4 becomes x
  // 6, w 4, covering columns 6 to 9.
  int64_t x = x_in, y = y_in, w = w_in, h = h_in;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  // Cutting at an edge shortens the size by the part cut off: x -3, w 10 becomes x 0, w 7.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > width_) w = width_ - x;
  if (y + h > height_) h = height_ - y;
  // After clipping, w or h can be zero or negative when the rectangle lies wholly off the screen,
  // so the test comes only now.
  if (width_ <= 0 || height_ <= 0 || w <= 0 || h <= 0) return;

  if (alpha_ == 0) {
    blit_fill(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
              static_cast<int32_t>(h), colour);
    return;
  }

  // Moved by the viewport origin; what then lies off the screen is not written.
  int64_t left = x + viewport_x_, top = y + viewport_y_;
  // The viewport shift can push the rectangle past the screen again, so it is clipped once more
  // against 0 and width_ x height_.
  int64_t right = left + w, bottom = top + h;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > width_) right = width_;
  if (bottom > height_) bottom = height_;
  if (left >= right || top >= bottom) return;

  const PixelWriteFn write = pixel_write_;
  const int64_t count = right - left;
  // The blend and add writers are inlined for the whole rectangle (the same figures as the
  // writers); any other writer is called pixel by pixel.
  if (write == pixel_write_blend || write == pixel_write_add) {
    const bool blend = write == pixel_write_blend;
    const pixel_math::BlendRow blend_row(colour, alpha_);
    const pixel_math::AddRow add_row(colour, alpha_);
    for (int64_t row = top; row < bottom; ++row) {
      uint16_t* p = back_buffer_ + row * width_ + left;
      if (blend) {
        for (int64_t i = 0; i < count; ++i) p[i] = blend_row(p[i]);
      } else {
        for (int64_t i = 0; i < count; ++i) p[i] = add_row(p[i]);
      }
    }
    return;
  }
  for (int64_t row = top; row < bottom; ++row) {
    uint16_t* p = back_buffer_ + row * width_ + left;
    int64_t n = count;
    // Groups of four, then the remainder one by one: a count of 7 makes one group and three single
    // writes.
    for (; n >= 4; n -= 4, p += 4) {
      write(p, colour);
      write(p + 1, colour);
      write(p + 2, colour);
      write(p + 3, colour);
    }
    for (; n > 0; --n, ++p) write(p, colour);
  }
}

void Gp2xDisplay::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  // Differences are taken in 64 bits so that x2 - x1 cannot overflow for extreme int32 ends.
  const int64_t dx = magnitude(static_cast<int64_t>(x2) - x1);
  const int64_t dy = magnitude(static_cast<int64_t>(y2) - y1);
  const int64_t sx = sign(static_cast<int64_t>(x2) - x1);
  const int64_t sy = sign(static_cast<int64_t>(y2) - y1);
  int64_t x = x1, y = y1;

  // Clipping is per pixel, so the loops below run the full length even where most of the line is
  // off the screen.
  auto plot = [this, colour](int64_t px, int64_t py) {
    px += viewport_x_;
    py += viewport_y_;
    if (px >= 0 && py >= 0 && px < width_ && py < height_) {
      pixel_write_(back_buffer_ + py * width_ + px, colour);
    }
  };

  if (dx == 0 && dy == 0) {
    plot(x, y);
    return;
  }
  // Flatter than 45 degrees (dy == dx goes to the other branch): steps x, plotting dx + 1 pixels
  // with both ends included; e decides each y step, e.g. (0,0) to (4,2) has e 0, 4, 0, 4, 0 and
  // plots (0,0), (1,0), (2,1), (3,1), (4,2).
  if (dy < dx) {
    int64_t e = 2 * dy - dx;
    for (int64_t i = 0; i <= dx; ++i) {
      plot(x, y);
      x += sx;
      if (e >= 1) {
        y += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
    }
  } else {
    // The same with x and y exchanged, for lines at 45 degrees or steeper.
    int64_t e = 2 * dx - dy;
    for (int64_t i = 0; i <= dy; ++i) {
      plot(x, y);
      y += sy;
      if (e >= 1) {
        x += sx;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
    }
  }
}
