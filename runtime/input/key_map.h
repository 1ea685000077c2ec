// The emulated keyboard: which keyboard scan code counts as down for a decoded joystick,
// and which character a scan code types.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/input/joystick_state.h"

// The condition under which a scan code counts as down.
enum class KeyRule : uint8_t {
  kNever,      // not mapped
  kButton,     // the joystick button in KeyMapping::button is down
  kQuitCombo,  // buttons 7 and 8 both down
  kAxisYNeg,   // y < 0
  kAxisXNeg,   // x < 0
  kAxisXPos,   // x > 0
  kAxisYPos,   // y > 0
};

struct KeyMapping {
  KeyRule rule;
  uint8_t button;
};

// One entry per scan code 0 ... 255.
extern const std::array<KeyMapping, 256> KEY_EMULATION_MAP;

// True when the map reports the scan code down for the decoded state.
bool key_emulation_down(const JoystickState& state, uint8_t scan_code);

// The character a scan code types: 8 for backspace, 10 for the two enter keys, 0 for the
// modifier keys, otherwise the code's low byte; anything outside 8, 10 and 32 ... 127 is 0.
uint8_t scan_code_to_char(uint32_t scan_code);
