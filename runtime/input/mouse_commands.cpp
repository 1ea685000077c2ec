// The mouse commands. The handheld has no mouse: only the stored position and the pointer
// flag change, and every button reads as up.
#include <cstdint>

#include "runtime/core/number.h"
#include "runtime/input/input_commands.h"
#include "runtime/input/input_internal.h"
#include "runtime/input/renderer_link.h"

// Clamps the stored position to 0 ... width-1 and 0 ... height-1 of the renderer's screen. The
// upper bound is applied before the lower, so a zero width gives right = -1, then 0. For a 320x240
// screen, x 400 becomes 319 and y -5 becomes 0.
void clamp_mouse_position(InputDevice& device) {
  const int64_t right = static_cast<int64_t>(renderer_screen_width()) - 1;
  const int64_t bottom = static_cast<int64_t>(renderer_screen_height()) - 1;
  if (device.mouse_x > right) device.mouse_x = static_cast<int32_t>(right);
  if (device.mouse_x < 0) device.mouse_x = 0;
  if (device.mouse_y > bottom) device.mouse_y = static_cast<int32_t>(bottom);
  if (device.mouse_y < 0) device.mouse_y = 0;
}

// Clamps before reading, so the reported position always lies on the screen; the buttons come from
// the device's mouse state.
void cmd_mouse_state(double& x, double& y, double& button0, double& button1) {
  InputDevice& device = *input_device;
  clamp_mouse_position(device);
  MouseState state;
  device.GetMouseState(state);
  x = device.mouse_x;
  y = device.mouse_y;
  button0 = truth(state.buttons[0] != 0);
  button1 = truth(state.buttons[1] != 0);
}

// Indexes 0 ... 2 give the axes and 3 ... 5 give buttons 0 ... 2; for example, index 4 reads
// buttons[1]. Any other index gives 0.
double cmd_mouse_axis(double index) {
  MouseState state;
  input_device->GetMouseState(state);
  const int32_t i = to_int32(index);
  if (i >= 0 && i <= 2) return state.axes[i];
  if (i >= 3 && i <= 5) return truth(state.buttons[i - 3] != 0);
  return 0.0;
}

// Any nonzero flag stores 1.
void cmd_show_mouse_pointer(double flag) { input_device->pointer_visible = flag != 0.0 ? 1 : 0; }

// Stored without clamping; the next cmd_mouse_state clamps the position.
void cmd_set_mouse(double x, double y) {
  input_device->mouse_x = to_int32(x);
  input_device->mouse_y = to_int32(y);
}
