// SpriteSurface::Collides: pixel-exact overlap of two placed surfaces, the colour key of each
// being see-through.
#include <algorithm>

#include "gfx2d/sprite_surface.h"

int SpriteSurface::Collides(int32_t x, int32_t y, const SpriteSurface& other, int32_t other_x,
                            int32_t other_y) const {
  if (pixels == nullptr || other.pixels == nullptr) return 0;
  const int64_t ax = x, ay = y, bx = other_x, by = other_y;
  const int64_t x0 = std::max(ax, bx), x1 = std::min(ax + width, bx + other.width);
  const int64_t y0 = std::max(ay, by), y1 = std::min(ay + height, by + other.height);
  if (x0 >= x1 || y0 >= y1) return 0;
  // Column by column, as the original scan goes; the first opaque pair decides.
  for (int64_t px = x0; px < x1; ++px) {
    for (int64_t py = y0; py < y1; ++py) {
      const uint16_t a = pixels[(py - ay) * width + (px - ax)];
      const uint16_t b = other.pixels[(py - by) * other.width + (px - bx)];
      if (a != color_key && b != other.color_key) return 1;
    }
  }
  return 0;
}
