// The scan-code map of the emulated keyboard and the character rule of a scan code.
#include "runtime/input/key_map.h"

namespace {

struct KeyMapEntry {
  uint8_t code;
  KeyRule rule;
  uint8_t button;
};

// Joystick buttons: 0 A, 1 B, 2 X, 3 Y, 4 stick press, 5 START, 6 SELECT, 7 volume down,
// 8 volume up, 9 L, 10 R.
// clang-format off
constexpr KeyMapEntry kMappedKeys[] = {
    //  code  rule                 button
    {1,   KeyRule::kQuitCombo, 0},   // escape: both volume buttons
    {15,  KeyRule::kButton,    6},   // tab
    {17,  KeyRule::kButton,    3},   // w
    {28,  KeyRule::kButton,    5},   // enter
    {29,  KeyRule::kButton,    2},   // left control
    {30,  KeyRule::kButton,    0},   // a
    {31,  KeyRule::kButton,    2},   // s
    {32,  KeyRule::kButton,    1},   // d
    {42,  KeyRule::kButton,    9},   // left shift
    {44,  KeyRule::kButton,    0},   // z
    {45,  KeyRule::kButton,    1},   // x
    {54,  KeyRule::kButton,    10},  // right shift
    {57,  KeyRule::kButton,    4},   // space
    {58,  KeyRule::kButton,    3},   // caps lock
    {200, KeyRule::kAxisYNeg,  0},   // cursor up
    {201, KeyRule::kButton,    7},   // page up
    {203, KeyRule::kAxisXNeg,  0},   // cursor left
    {205, KeyRule::kAxisXPos,  0},   // cursor right
    {208, KeyRule::kAxisYPos,  0},   // cursor down
    {209, KeyRule::kButton,    8},   // page down
};
// clang-format on

constexpr std::array<KeyMapping, 256> build_key_map() {
  std::array<KeyMapping, 256> map{};
  for (KeyMapping& m : map) m = KeyMapping{KeyRule::kNever, 0};
  for (const KeyMapEntry& e : kMappedKeys) map[e.code] = KeyMapping{e.rule, e.button};
  return map;
}

}  // namespace

constexpr std::array<KeyMapping, 256> KEY_EMULATION_MAP = build_key_map();

bool key_emulation_down(const JoystickState& state, uint8_t scan_code) {
  const KeyMapping& m = KEY_EMULATION_MAP[scan_code];
  switch (m.rule) {
    case KeyRule::kNever: return false;
    case KeyRule::kButton: return state.buttons[m.button] != 0;
    case KeyRule::kQuitCombo: return quit_combination_down(state);
    case KeyRule::kAxisYNeg: return state.y < 0;
    case KeyRule::kAxisXNeg: return state.x < 0;
    case KeyRule::kAxisXPos: return state.x > 0;
    case KeyRule::kAxisYPos: return state.y > 0;
  }
  return false;
}

uint8_t scan_code_to_char(uint32_t scan_code) {
  uint32_t c;
  switch (scan_code) {
    case 14:
      c = 8;  // backspace
      break;
    case 28:
    case 156:
      c = 10;  // enter, keypad enter
      break;
    case 29:
    case 42:
    case 54:
    case 56:
    case 58:
    case 69:
    case 221:
      c = 0;  // control, shifts, alt, caps lock, num lock, menu
      break;
    default: c = scan_code & 0xFFu; break;
  }
  if (c == 8 || c == 10 || (c >= 32 && c <= 127)) return static_cast<uint8_t>(c);
  return 0;
}
