// The input device: the GP2X button word turned into a joystick, an emulated keyboard, a
// character source and a mouse that never moves, plus the module state the frame step and the
// waits share (the quit combination, the repeat memory of typed characters).
//
// The engine lifecycle creates the one InputDevice, stores it in input_device, opens it at
// engine start and closes and deletes it at shutdown.
#pragma once

#include <cstdint>

#include "runtime/input/button_source.h"
#include "runtime/input/joystick_state.h"

// Bits of the button word (GP2X numbering); every other bit is ignored.
enum Gp2xButtonBit : uint32_t {
  kGp2xUp = 0,
  kGp2xUpLeft = 1,
  kGp2xLeft = 2,
  kGp2xDownLeft = 3,
  kGp2xDown = 4,
  kGp2xDownRight = 5,
  kGp2xRight = 6,
  kGp2xUpRight = 7,
  kGp2xStart = 8,
  kGp2xSelect = 9,
  kGp2xL = 10,
  kGp2xR = 11,
  kGp2xA = 12,
  kGp2xB = 13,
  kGp2xX = 14,
  kGp2xY = 15,
  kGp2xVolumeUp = 16,
  kGp2xVolumeDown = 17,
  kGp2xStick = 18,
};

// Mouse buttons (left, right, middle) and axes (x, y, wheel).
struct MouseState {
  int16_t buttons[3];
  int16_t axes[3];
};

class InputDevice {
 public:
  // Mouse position 100, 100; no descriptor; pointer hidden; no joystick until Open.
  explicit InputDevice(ButtonSource& source = gpio_button_source());

  // Opens the button device (the three arguments are not used on this device). Prints
  // "GPIO OPEN FAIL" when it cannot be opened; the device stays usable and reads as idle.
  void Open(uintptr_t platform_handle, uintptr_t instance_handle, bool option);
  // Shows the pointer and closes the device when it is open.
  void Close();
  // Reads the button word afresh; prints "GPIO READ ERROR" and reads as idle on a short read.
  void Poll();

  // Decodes the button word into state; every index reads the one device. Returns 1.
  int32_t GetJoystickState(JoystickState& state, int32_t index) const;
  // "GP2X" for an index below the joystick count, else the empty string; never writes more
  // than size bytes (the text is cut to fit).
  void GetJoystickName(char* buffer, uint32_t size, int32_t index) const;
  int32_t GetJoystickCount() const { return joystick_count; }
  // Force feedback: nothing to drive on this device.
  void SetJoystickEffect(int32_t index, int32_t effect, float strength1, float strength2,
                         float strength3);

  // The handheld has no mouse: all zeros.
  void GetMouseState(MouseState& state) const;
  // Always 0.
  int32_t MouseButtonDown() const { return 0; }

  // Polls and returns the character of the first emulated key that is down (capital letters
  // while L or R is down), or 0; a character equal to the one returned last gives 0.
  uint8_t ReadKeyChar();
  // 1 when ReadKeyChar gives a character, else 0.
  int32_t KeyHit() { return ReadKeyChar() != 0 ? 1 : 0; }

  // Stored mouse position.
  int32_t mouse_x;
  int32_t mouse_y;
  // The word last read: bit i is set while GP2X button i is down.
  uint32_t button_word;
  // Descriptor of the open device; -1 when none is open or the open failed.
  int32_t descriptor;
  // Set by the pointer command and by Close; nothing on this device reads it.
  uint8_t pointer_visible;
  // 1 once Open has run, whether or not the device opened.
  int32_t joystick_count;

 private:
  ButtonSource* source_;
};

// The input device of the running engine; set by the engine lifecycle.
extern InputDevice* input_device;

// While set (the default), holding both volume buttons ends the program at the frame step
// and in wait_any_input.
extern uint8_t quit_combination_enabled;
// The character ReadKeyChar returned last.
extern uint8_t last_key_char;
// Mouse x, mouse y, button 0 and button 1 as wait_any_input saw them last.
extern double last_mouse_values[4];

// Waits up to 8 passes of 5 ms for any input: an emulated key, a mouse change, a joystick
// button, axis or hat. Ends the program on the quit combination or when the renderer asks.
void wait_any_input();
