// The clear op: the depth buffer to 0, then the picture to the clear colour, row by row (see
// gl_state.h). The clear always covers the whole surface, whatever the viewport.
#include <GL/gl.h>

#include <cstring>

#include "gl/gl_context.h"
#include "gl/gl_state.h"

namespace {

// floor(c x 65535) of a clear-colour component (0..1).
int32_t intensity(sll c) { return sllHigh(sllMul(c, sllFromInt(0xFFFF))); }

void fill_row(uint16_t* row, int32_t width, uint16_t pixel) {
  // Eight pixels at a time: four words that each hold the pixel twice.
  const uint32_t pair = (static_cast<uint32_t>(pixel) << 16) | pixel;
  const uint32_t group[4] = {pair, pair, pair, pair};
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) std::memcpy(row + x, group, sizeof group);
  for (; x < width; ++x) row[x] = pixel;
}

}  // namespace

void glopClear(GLContext* c, GLParam* p) {
  ZBufferSurface* zb = c->zb;
  if (zb == nullptr) return;
  const uint32_t mask = p[1].ui;
  if (mask & GL_DEPTH_BUFFER_BIT) {
    const int64_t count = static_cast<int64_t>(zb->width) * zb->height;
    for (int64_t i = 0; i < count; ++i) zb->depth[i] = 0;
  }
  if (mask & GL_COLOR_BUFFER_BIT) {
    const int32_t r = intensity(c->clear_color_value.x);
    const int32_t g = intensity(c->clear_color_value.y);
    const int32_t b = intensity(c->clear_color_value.z);
    const auto pixel = static_cast<uint16_t>((r & 0xF800) | ((g >> 5) & 0x07E0) | (b >> 11));
    for (int32_t y = 0; y < zb->height; ++y) fill_row(zb_pixel(zb, 0, y), zb->width, pixel);
  }
}
