// The frame step's renderer side and the scene flag, counting their calls (frame_step_stub.h).
#include "tests/support/frame_step_stub.h"

#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/renderer_clock.h"
#include "gfx2d/scene_link.h"

int frame_steps = 0;
int scene_flag_clears = 0;

double frame_time = 0.0;
double previous_frame_time = 0.0;
double start_time = 0.0;

void show_frame() {
  ++frame_steps;
  previous_frame_time = frame_time;
  frame_time = renderer_clock_ms();
  scene_clear_frame_flag();
  if (renderer_2d == nullptr) return;
  renderer_2d->PresentFrame();
}

void scene_clear_frame_flag() { ++scene_flag_clears; }
