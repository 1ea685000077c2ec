// Direct changes of the display's state for tests (display_test_access.h).
#include "display/display_test_access.h"

#include "display/gp2x_display.h"

void display_patch_size(int32_t width, int32_t height) {
  display.width_ = width;
  display.height_ = height;
}

void display_patch_rotated(uint8_t rotated) { display.rotated_ = rotated; }
