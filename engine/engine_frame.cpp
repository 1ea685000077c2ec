// The frame step, and the renderer queries the input module reaches through renderer_link.h.
#include "engine3d/commands_3d.h"
#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/scene_link.h"
#include "runtime/core/runtime_error.h"
#include "runtime/input/input_device.h"
#include "runtime/input/renderer_link.h"

void show_frame() {
  // Shifting before the new reading keeps frame_time minus previous_frame_time equal to the length
  // of the last frame.
  previous_frame_time = frame_time;
  frame_time = renderer_clock_ms();

  if (input_device != nullptr) {
    input_device->Poll();
    if (quit_combination_enabled != 0) {
      JoystickState state;
      input_device->GetJoystickState(state, 0);
      // The quit combination ends the program here, with error code 0 and the current line as the
      // error line; end_program does not return.
      if (quit_combination_down(state)) {
        error_line = current_line;
        error_code = 0.0;
        end_program();
      }
    }
  }

  // This is cleared even when there is no renderer, before the early return.
  scene_clear_frame_flag();
  if (renderer_2d == nullptr) return;
  renderer_2d->PresentFrame();
  cmd_set_second_texture_mode(0);
}

// Without a renderer, polling reports 1 and the screen size reads 0 by 0.
int32_t renderer_poll_events() { return renderer_2d != nullptr ? renderer_2d->PollEvents() : 1; }

int32_t renderer_screen_width() { return renderer_2d != nullptr ? renderer_2d->screen_width : 0; }

int32_t renderer_screen_height() { return renderer_2d != nullptr ? renderer_2d->screen_height : 0; }
