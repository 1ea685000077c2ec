// The decoded joystick that the input device reports, and the one rule read from it
// everywhere: the quit combination.
#pragma once

#include <cstdint>

// Full scale of a joystick axis.
constexpr int32_t kJoystickAxisMax = 32767;
// The value of a hat that points nowhere (not 0, 9000, 18000 or 27000).
constexpr int32_t kHatCentered = -1;

// One decoded joystick. Axes run from -32767 to 32767 with 0 centred; hats are in hundredths
// of a degree (0 up, 9000 right, 18000 down, 27000 left); buttons are 1 while down.
struct JoystickState {
  int32_t x;
  int32_t y;
  int32_t z;
  int32_t rx;
  int32_t ry;
  int32_t rz;
  int32_t sliders[2];
  int32_t hats[4];
  uint8_t buttons[32];
};

// True when joystick buttons 7 and 8 (volume down and volume up) are both down.
inline bool quit_combination_down(const JoystickState& state) {
  return state.buttons[7] != 0 && state.buttons[8] != 0;
}
