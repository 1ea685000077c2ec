// The 2D commands of frames and timing: frame rate, renderer-active flag, the frame clocks,
// the screen mode and size.
#include "gfx2d/commands_2d.h"
#include "gfx2d/commands_2d_convert.h"
#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/renderer_clock.h"

void cmd_limit_fps(double fps) {
  if (renderer_2d != nullptr) renderer_2d->SetFrameRateLimit(to_int32(fps));
}

double cmd_is_renderer_active() {
  // The result is 1.0 only when a renderer exists and its active field is nonzero.
  return truth(renderer_2d != nullptr && renderer_2d->active != 0);
}

double cmd_elapsed_milliseconds() { return renderer_clock_ms() - start_time; }

double cmd_frame_time() {
  const double d = renderer_clock_ms() - previous_frame_time;
  // A zero or negative difference, such as two reads within the same millisecond, gives 1.0, so a
  // division by the frame time never meets 0.
  return d > 0.0 ? d : 1.0;
}

void cmd_set_screen_mode(double width, double height, double depth) {
  if (renderer_2d == nullptr) return;
  renderer_2d->SetScreenMode(to_int32(width), to_int32(height), to_int32(depth), 0);
  // The frame step runs five times after the mode call.
  for (int i = 0; i < 5; ++i) show_frame();
}

void cmd_get_screen_size(double& width, double& height) {
  // Both outputs are 0 without a renderer.
  width = renderer_2d != nullptr ? renderer_2d->screen_width : 0;
  height = renderer_2d != nullptr ? renderer_2d->screen_height : 0;
}
