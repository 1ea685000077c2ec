// The key, character and joystick commands, and the quit-combination switch.
#include "runtime/input/input_commands.h"

#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"
#include "runtime/input/input_device.h"
#include "runtime/input/input_internal.h"
#include "runtime/input/key_map.h"

namespace {

// Decodes the word last read for the given joystick number.
JoystickState joystick(double number) {
  JoystickState state;
  // Does not poll; it decodes the word of the last read.
  input_device->GetJoystickState(state, joystick_index(number));
  return state;
}

}  // namespace

double axis_fraction(int32_t axis) {
  // kJoystickAxisMax gives 1.0 and half of it 0.5, and values beyond full scale are clamped.
  double v = axis / static_cast<double>(kJoystickAxisMax);
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  return v;
}

int32_t joystick_index(double joystick) {
  // Going through uint32_t makes negative values wrap before the mask. An integer value of -1
  // gives 255, and 257 gives 1.
  return static_cast<int32_t>(static_cast<uint32_t>(to_int32(joystick)) & 0xFFu);
}

double cmd_key_state(double scan_code) {
  input_device->Poll();
  JoystickState state;
  input_device->GetJoystickState(state, 0);
  // Polls first, so the key is judged on a fresh word of joystick 0.
  return truth(key_emulation_down(state, static_cast<uint8_t>(to_uint32(scan_code) & 0xFFu)));
}

RtString cmd_inkey() {
  // When ReadKeyChar returns 0, the text starts with NUL and the string is empty.
  const char text[2] = {static_cast<char>(input_device->ReadKeyChar()), '\0'};
  return RtString(text);
}

void cmd_joystick_state(double& x, double& y, double& button0, double& button1) {
  const JoystickState state = joystick(0.0);
  x = state.x / 30000;
  y = state.y / 30000;
  button0 = state.buttons[0];
  button1 = state.buttons[1];
}

double cmd_joy_axis_x(double j) { return axis_fraction(joystick(j).x); }
double cmd_joy_axis_y(double j) { return axis_fraction(joystick(j).y); }
double cmd_joy_axis_z(double j) { return axis_fraction(joystick(j).z); }
double cmd_joy_axis_rx(double j) { return axis_fraction(joystick(j).rx); }
double cmd_joy_axis_ry(double j) { return axis_fraction(joystick(j).ry); }
double cmd_joy_axis_rz(double j) { return axis_fraction(joystick(j).rz); }

double cmd_joy_button(double joystick_number, double button) {
  const JoystickState state = joystick(joystick_number);
  const int32_t b = to_int32(button);
  // This bound keeps the index inside the buttons array. GetJoystickState sets only buttons 0 to
  // 10, so higher numbers read 0.
  if (b < 0 || b >= 32) return 0.0;
  return state.buttons[b];
}

double cmd_joy_hat_x(double joystick_number) {
  const int32_t hat = joystick(joystick_number).hats[0];
  // Only the exact values 9000 and 27000 count; the centered value and every diagonal give 0.
  if (hat == 9000) return 1.0;
  if (hat == 27000) return -1.0;
  return 0.0;
}

double cmd_joy_hat_y(double joystick_number) {
  const int32_t hat = joystick(joystick_number).hats[0];
  if (hat == 0) return -1.0;
  if (hat == 18000) return 1.0;
  return 0.0;
}

RtString cmd_joy_name(double joystick_number) {
  char name[512];
  // GetJoystickName always terminates the buffer, even when the name is cut to fit.
  input_device->GetJoystickName(name, sizeof name, joystick_index(joystick_number));
  return RtString(name);
}

double cmd_joy_count() { return input_device->GetJoystickCount(); }

void cmd_joy_force_feedback(double joystick_number, double strength1, double strength2,
                            double strength3) {
  // Effect number 1, with each strength saturated to the float range.
  input_device->SetJoystickEffect(
      joystick_index(joystick_number), 1, double_to_float_saturating(strength1),
      double_to_float_saturating(strength2), double_to_float_saturating(strength3));
}

// Any nonzero flag, NaN included, turns the combination on.
void cmd_set_quit_combo(double flag) { quit_combination_enabled = flag != 0.0 ? 1 : 0; }
