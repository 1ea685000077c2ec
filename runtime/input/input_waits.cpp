// The blocking input waits: wait_any_input and the wait commands built on it. They poll the
// button device and sleep 5 ms a pass instead of blocking on it.
#include <chrono>
#include <cmath>
#include <thread>

#include "runtime/core/number.h"
#include "runtime/core/runtime_error.h"
#include "runtime/input/input_commands.h"
#include "runtime/input/input_device.h"
#include "runtime/input/input_internal.h"
#include "runtime/input/key_map.h"
#include "runtime/input/renderer_link.h"

namespace {

constexpr int kWaitPasses = 8;
constexpr long kPassSleepNs = 5000000;
// An axis counts as moved beyond this part of its full scale.
constexpr double kAxisDeadZone = 0.2;

bool axis_moved(int32_t axis) { return std::fabs(axis_fraction(axis)) > kAxisDeadZone; }

// True when the mouse position or buttons 0 and 1 differ from what the last wait saw; the
// new values are then kept.
bool mouse_changed(InputDevice& device) {
  clamp_mouse_position(device);
  MouseState mouse;
  device.GetMouseState(mouse);
  const double now[4] = {static_cast<double>(device.mouse_x), static_cast<double>(device.mouse_y),
                         truth(mouse.buttons[0] != 0), truth(mouse.buttons[1] != 0)};
  bool changed = false;
  for (int i = 0; i < 4; ++i) changed = changed || now[i] != last_mouse_values[i];
  if (!changed) return false;
  for (int i = 0; i < 4; ++i) last_mouse_values[i] = now[i];
  return true;
}

bool joystick_active(const InputDevice& device) {
  JoystickState state;
  for (int32_t j = device.GetJoystickCount() - 1; j >= 0; --j) {
    device.GetJoystickState(state, j);
    for (uint8_t b : state.buttons) {
      if (b != 0) return true;
    }
    if (axis_moved(state.x) || axis_moved(state.y) || axis_moved(state.z)) return true;
    const int32_t hat = state.hats[0];
    if (hat == 9000 || hat == 27000 || hat == 0 || hat == 18000) return true;
  }
  return false;
}

}  // namespace

void wait_any_input() {
  InputDevice& device = *input_device;
  JoystickState state;
  for (int pass = 0; pass < kWaitPasses; ++pass) {
    if (renderer_poll_events() == 0) end_program();
    device.Poll();
    if (quit_combination_enabled != 0) {
      device.GetJoystickState(state, 0);
      if (quit_combination_down(state)) end_program();
    }
    for (uint32_t code = 0; code <= 254; ++code) {
      device.Poll();
      device.GetJoystickState(state, 0);
      if (key_emulation_down(state, static_cast<uint8_t>(code))) return;
    }
    if (mouse_changed(device)) return;
    if (joystick_active(device)) return;
    // 0 s and 5,000,000 ns; the standard library sleeps with nanosleep.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kPassSleepNs));
  }
}

void cmd_wait_key() {
  while (input_device->KeyHit() == 0) {
    if (renderer_poll_events() == 0) end_program();
    wait_any_input();
  }
  while (input_device->KeyHit() != 0) {
  }
}

void cmd_wait_mouse() {
  while (input_device->MouseButtonDown() != 0) {
  }
  while (input_device->MouseButtonDown() == 0) wait_any_input();
}
