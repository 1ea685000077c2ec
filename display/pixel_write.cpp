// The three pixel writers of the alpha modes; they read the mode from `display`.
#include "display/gp2x_display.h"
#include "display/pixel_math.h"

void pixel_write_plain(uint16_t* pixel, uint16_t colour) { *pixel = colour; }

void pixel_write_blend(uint16_t* pixel, uint16_t colour) {
  *pixel = pixel_math::blend(colour, *pixel, display.alpha());
}

void pixel_write_add(uint16_t* pixel, uint16_t colour) {
  *pixel = pixel_math::add(colour, *pixel, display.alpha());
}
