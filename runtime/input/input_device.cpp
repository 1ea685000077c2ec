// InputDevice: reading the button word and decoding it into the joystick, the mouse and the
// typed characters; and the input state shared with the frame step.
#include "runtime/input/input_device.h"

#include <cstdio>
#include <cstring>

#include "runtime/input/key_map.h"

InputDevice* input_device = nullptr;
uint8_t quit_combination_enabled = 1;
uint8_t last_key_char = 0;
double last_mouse_values[4] = {0.0, 0.0, 0.0, 0.0};

namespace {

constexpr const char kJoystickName[] = "GP2X";

inline int32_t bit(uint32_t word, uint32_t n) { return static_cast<int32_t>((word >> n) & 1u); }

// Joystick buttons 0 ... 10 and the word bits they show: A, B, X, Y, stick press, START,
// SELECT, volume down, volume up, L, R.
constexpr uint32_t kButtonBits[11] = {
    kGp2xA,      kGp2xB,          kGp2xX,        kGp2xY, kGp2xStick, kGp2xStart,
    kGp2xSelect, kGp2xVolumeDown, kGp2xVolumeUp, kGp2xL, kGp2xR,
};

}  // namespace

InputDevice::InputDevice(ButtonSource& source)
    : mouse_x(100),
      mouse_y(100),
      button_word(0),
      descriptor(-1),
      pointer_visible(0),
      joystick_count(0),
      source_(&source) {}

void InputDevice::Open(uintptr_t, uintptr_t, bool) {
  joystick_count = 1;
  descriptor = source_->Open();
  if (descriptor < 0) {
    descriptor = -1;
    std::puts("GPIO OPEN FAIL");
  }
  button_word = 0;
}

void InputDevice::Close() {
  pointer_visible = 1;
  if (descriptor != -1) source_->Close(descriptor);
  descriptor = -1;
}

void InputDevice::Poll() {
  button_word = 0;
  uint32_t word = 0;
  if (source_->Read(descriptor, &word) != 4) {
    // Part of a word is no word: a short or failed read counts as no button down.
    std::puts("GPIO READ ERROR");
    return;
  }
  button_word = word;
}

int32_t InputDevice::GetJoystickState(JoystickState& state, int32_t) const {
  const uint32_t w = button_word;
  const int32_t right = bit(w, kGp2xDownRight) | bit(w, kGp2xRight) | bit(w, kGp2xUpRight);
  const int32_t left = bit(w, kGp2xUpLeft) | bit(w, kGp2xLeft) | bit(w, kGp2xDownLeft);
  const int32_t down = bit(w, kGp2xDownLeft) | bit(w, kGp2xDown) | bit(w, kGp2xDownRight);
  const int32_t up = bit(w, kGp2xUp) | bit(w, kGp2xUpLeft) | bit(w, kGp2xUpRight);

  std::memset(&state, 0, sizeof state);
  state.x = kJoystickAxisMax * (right - left);
  state.y = kJoystickAxisMax * (down - up);
  if (state.x != 0 && state.y != 0) {
    // On a diagonal a straight bit wins over the diagonal one, and two crossing straight
    // bits cancel each other out.
    if (bit(w, kGp2xUp) | bit(w, kGp2xDown)) state.x = 0;
    if (bit(w, kGp2xLeft) | bit(w, kGp2xRight)) state.y = 0;
  }
  state.rx = kJoystickAxisMax * (bit(w, kGp2xR) - bit(w, kGp2xL));
  state.rz = kJoystickAxisMax * (bit(w, kGp2xVolumeDown) - bit(w, kGp2xVolumeUp));
  for (int32_t& hat : state.hats) hat = kHatCentered;
  for (int i = 0; i < 11; ++i) state.buttons[i] = static_cast<uint8_t>(bit(w, kButtonBits[i]));
  return 1;
}

void InputDevice::GetJoystickName(char* buffer, uint32_t size, int32_t index) const {
  if (size == 0) return;
  const char* name = (index >= 0 && index < joystick_count) ? kJoystickName : "";
  std::strncpy(buffer, name, size - 1);
  buffer[size - 1] = '\0';
}

void InputDevice::SetJoystickEffect(int32_t, int32_t, float, float, float) {}

void InputDevice::GetMouseState(MouseState& state) const { std::memset(&state, 0, sizeof state); }

uint8_t InputDevice::ReadKeyChar() {
  Poll();
  JoystickState state;
  GetJoystickState(state, 0);
  uint8_t c = 0;
  for (uint32_t code = 0; code <= 254; ++code) {
    if (!key_emulation_down(state, static_cast<uint8_t>(code))) continue;
    c = scan_code_to_char(code);
    if (c != 0) break;
  }
  if (c != 0 && (state.buttons[9] != 0 || state.buttons[10] != 0) && c >= 'a' && c <= 'z') {
    c = static_cast<uint8_t>(c - 32);
  }
  if (c == last_key_char) return 0;
  last_key_char = c;
  return c;
}
