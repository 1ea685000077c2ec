// SpriteSurface::RotoZoom: a rotated copy on a square 1.42 times the larger side, sampled by
// nearest pixel with 16.16 products. The sine is a two-term parabolic approximation in single
// precision, as the handheld has no floating-point unit to spend on the maths library.
#include <cmath>

#include "gfx2d/rotozoom_sine.h"
#include "gfx2d/sprite_surface.h"
#include "gfx2d/surface_memory.h"
#include "runtime/core/number.h"
#include "upper/upper_memory.h"

int32_t rotozoom_sin16(float angle) {
  // Into 0..360 as repeated subtraction and addition of 360 would give (360 stays 360).
  float a = std::fmod(angle, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a == 0.0f && angle > 0.0f) a = 360.0f;
  if (a > 180.0f) a = 180.0f - a;
  const float x = a / 57.296f;
  float s = 1.2732446f * x + (-0.40528795f * x) * std::fabs(x);
  s = s + 0.225f * (s * std::fabs(s) - s);
  return to_int32(s * 65536.0f);
}

void SpriteSurface::RotoZoom(float angle, SpriteSurface* target) const {
  if (target == nullptr || target == this) return;
  const int64_t larger = pixels == nullptr ? 0 : (width > height ? width : height);
  const int64_t side = larger * 142 / 100;
  target->Release();
  if (side <= 0) return;
  // A square beyond upper memory stays empty.
  if (side * side * 2 > static_cast<int64_t>(kUpperWindowSize)) return;
  uint16_t* px = surface_alloc_pixels(side, side);
  uint8_t* rows = surface_alloc_rows(side);
  if (px == nullptr || rows == nullptr) {
    if (px != nullptr) glMemFree(px);
    if (rows != nullptr) glMemFree(rows);
    return;
  }
  target->pixels = px;
  target->row_has_key = rows;
  target->width = static_cast<int32_t>(side);
  target->height = static_cast<int32_t>(side);
  target->color_key = color_key;
  target->key_blit = 0;

  const int64_t sin16 = rotozoom_sin16(angle);
  const int64_t cos16 = rotozoom_sin16(angle + 90.0f);
  const int64_t half = side / 2;
  for (int64_t i = 0; i < side; ++i) {
    const int64_t dy = i - half;
    uint8_t flag = 0;
    for (int64_t j = 0; j < side; ++j) {
      const int64_t dx = j - half;
      // Arithmetic shifts of the products, as the 16.16 hardware code does.
      const int64_t src_x = ((dx * cos16) >> 16) - ((dy * sin16) >> 16) + width / 2;
      const int64_t src_y = ((dx * sin16) >> 16) + ((dy * cos16) >> 16) + height / 2;
      uint16_t p = color_key;
      if (src_x >= 0 && src_x < width && src_y >= 0 && src_y < height) {
        p = pixels[src_y * width + src_x];
      }
      px[i * side + j] = p;
      if (p == color_key) flag = 1;
    }
    rows[i] = flag;
    if (flag) target->key_blit = 1;
  }
}
