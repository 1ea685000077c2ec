// A minimal program on the display: registers the display's clean-up as the engine's static
// construction does, opens the display and ends normally. The process tests run it with the
// model's GP2X_* variables.
#include <cstdio>

#include "display/gp2x_display.h"

int main() {
  init_display_globals();
  display.Open(0, 320, 240, 0);
  display.Flip();
  std::printf("display open\n");
  return 0;
}
