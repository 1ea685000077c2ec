// Turning a screen-sized RGB565 picture in place by 90 degrees counter-clockwise.
#include <cstdlib>
#include <cstring>

#include "display/display_internal.h"
#include "display/gp2x_display.h"

namespace {

// 320 x 240 pixels: the screen's own size.
constexpr int64_t kStaticPixels = 153600 / 2;
uint16_t rotate_buffer[kStaticPixels];

}  // namespace

void rotate_screen_90(uint16_t* picture) {
  const int64_t w = display.width();
  const int64_t h = display.height();
  if (w <= 0 || h <= 0) return;
  const int64_t pixels = w * h;

  // The static buffer serves the screen's own size; any picture it cannot hold gets its own.
  uint16_t* buffer = rotate_buffer;
  const bool own = !(w + h == 560 && pixels <= kStaticPixels);
  if (own) {
    buffer = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(pixels) * sizeof(uint16_t)));
    if (buffer == nullptr) return;
  }

  // Input (row r, column c) goes to output row w - 1 - c, column r; output rows are h wide.
  for (int64_t r = 0; r < h; ++r) {
    const uint16_t* in = picture + r * w;
    for (int64_t c = 0; c < w; ++c) buffer[(w - 1 - c) * h + r] = in[c];
  }
  std::memcpy(picture, buffer, static_cast<size_t>(pixels) * sizeof(uint16_t));
  if (own) std::free(buffer);
}
