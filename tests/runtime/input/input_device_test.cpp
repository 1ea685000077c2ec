// InputDevice on a scripted button source: open, poll and close, the failure messages, the
// joystick name and the typed characters with their repeat suppression.
#include "runtime/input/input_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/input/input_fixture.h"
#include "tests/runtime/input/scripted_buttons.h"
#include "tests/support/captured_output.h"

// A new device starts with the mouse at 100,100, no descriptor, the pointer hidden and no
// joystick. A successful Open prints nothing, takes the descriptor the source answers (5), reports
// one joystick and clears button_word.
TEST(InputDevice, StartsClosedAndOpensAndClosesOnce) {
  ScriptedButtons source;
  source.open_result = 5;
  InputDevice device(source);
  EXPECT_EQ(device.mouse_x, 100);
  EXPECT_EQ(device.mouse_y, 100);
  EXPECT_EQ(device.descriptor, -1);
  EXPECT_EQ(device.pointer_visible, 0);
  EXPECT_EQ(device.GetJoystickCount(), 0);

  // Filling every bit here is what lets the check after Open show that Open resets the word to 0
  // rather than leaving it alone.
  device.button_word = 0xFFFFu;
  capture_stdout();
  device.Open(0, 0, true);
  EXPECT_EQ(captured_stdout(), "");
  EXPECT_EQ(device.descriptor, 5);
  EXPECT_EQ(device.GetJoystickCount(), 1);
  EXPECT_EQ(device.button_word, 0u);

  // Hold keeps the word 1u << kGp2xB for every later read, so one Poll copies exactly that word
  // into button_word.
  source.Hold(button(kGp2xB));
  device.Poll();
  EXPECT_EQ(device.button_word, button(kGp2xB));

  // The second Close must not reach the source: closed holds the descriptor 5 once. Closing also
  // sets pointer_visible back to 1.
  device.Close();
  device.Close();
  EXPECT_EQ(source.closed, std::vector<int32_t>{5});
  EXPECT_EQ(device.descriptor, -1);
  EXPECT_EQ(device.pointer_visible, 1);
}

// With the source answering -1, Open prints the failure and leaves the descriptor at -1. Each Poll
// then prints a read error and never takes the held A button. GetJoystickCount still answers 1,
// and Close passes nothing to the source.
TEST(InputDevice, FailedOpenLeavesAnIdleDevice) {
  ScriptedButtons source;
  source.open_result = -1;
  source.Hold(button(kGp2xA));
  InputDevice device(source);
  capture_stdout();
  device.Open(0, 0, false);
  device.Poll();
  device.Poll();
  device.Poll();
  EXPECT_EQ(captured_stdout(),
            "GPIO OPEN FAIL\nGPIO READ ERROR\nGPIO READ ERROR\nGPIO READ ERROR\n");
  EXPECT_EQ(device.descriptor, -1);
  EXPECT_EQ(device.GetJoystickCount(), 1);
  EXPECT_EQ(device.button_word, 0u);
  device.Close();
  EXPECT_TRUE(source.closed.empty());
}

// The script gives two reads answering 2 and then 0 bytes instead of 4, both carrying all ones,
// and then X with 4 bytes for good. Any read not answering 4 bytes clears the word.
TEST(InputDevice, ShortReadCountsAsNoButton) {
  ScriptedButtons source;
  InputDevice device(source);
  device.Open(0, 0, false);
  source.Play({{0xFFFFFFFFu, 1, 2}, {0xFFFFFFFFu, 1, 0}, {button(kGp2xX), 0, 4}});
  for (int i = 0; i < 2; ++i) {
    // Putting 0x1234 back before each poll shows that the short read overwrites button_word with 0
    // instead of keeping the old value.
    device.button_word = 0x1234u;
    capture_stdout();
    device.Poll();
    EXPECT_EQ(captured_stdout(), "GPIO READ ERROR\n");
    EXPECT_EQ(device.button_word, 0u);
  }
  capture_stdout();
  device.Poll();
  EXPECT_EQ(captured_stdout(), "");
  EXPECT_EQ(device.button_word, button(kGp2xX));
}

// Only index 0 after Open names the joystick "GP2X". Before Open, and for indexes 1 and -1, the
// buffer gets an empty string. A 3-byte buffer receives "GP" and its terminator, so the copy is
// cut to the size minus one.
TEST(InputDevice, JoystickNameAndHarmlessRequests) {
  ScriptedButtons source;
  InputDevice device(source);
  char name[8];
  device.GetJoystickName(name, sizeof name, 0);
  EXPECT_STREQ(name, "");  // no joystick before the open
  device.Open(0, 0, false);
  device.GetJoystickName(name, sizeof name, 0);
  EXPECT_STREQ(name, "GP2X");
  device.GetJoystickName(name, sizeof name, 1);
  EXPECT_STREQ(name, "");
  device.GetJoystickName(name, sizeof name, -1);
  EXPECT_STREQ(name, "");
  char small[3] = {'x', 'x', 'x'};
  device.GetJoystickName(small, sizeof small, 0);
  EXPECT_STREQ(small, "GP");

  // The 9s show that GetMouseState overwrites all three buttons and axes with 0. SetJoystickEffect
  // is only called; no result is checked.
  MouseState mouse;
  mouse.buttons[0] = mouse.axes[2] = 9;
  device.GetMouseState(mouse);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mouse.buttons[i], 0);
    EXPECT_EQ(mouse.axes[i], 0);
  }
  EXPECT_EQ(device.MouseButtonDown(), 0);
  device.SetJoystickEffect(0, 1, 1.0f, 2.0f, 3.0f);
}

using InputKeyChar = InputFixture;

// Each step is one ReadKeyChar, which polls once. A 0 means nothing is typed, either because the
// character was suppressed as a repeat or because no typing button is down. With several buttons
// down, one character comes per call in the order START, B, A, stick.
TEST_F(InputKeyChar, RepeatSuppressionOverAScriptedSequence) {
  const uint32_t kAll = button(kGp2xStart) | button(kGp2xB) | button(kGp2xA) | button(kGp2xStick);
  struct Step {
    uint32_t word;
    uint8_t c;
  };
  const Step steps[] = {
      {button(kGp2xB), ' '},                   // B types a blank (code 32 comes before 45)
      {button(kGp2xB), 0},                     // held: nothing more
      {0, 0},                                  // released: the memory is cleared
      {button(kGp2xB), ' '},                   // pressed again
      {button(kGp2xA) | button(kGp2xL), ','},  // L capitalises letters only
      {button(kGp2xA) | button(kGp2xL), 0},
      {kAll, '\n'},  // START first, then blank, comma, 9
      {button(kGp2xB) | button(kGp2xA) | button(kGp2xStick), ' '},
      {button(kGp2xA) | button(kGp2xStick), ','},
      {button(kGp2xStick), '9'},
      {button(kGp2xStick) | button(kGp2xX) | button(kGp2xY), 0},  // X and Y type nothing
      {button(kGp2xVolumeUp) | button(kGp2xVolumeDown), 0},       // nor the quit combination
      {button(kGp2xStick), '9'},
      {button(kGp2xSelect) | button(kGp2xRight) | button(kGp2xR), 0},
  };
  std::vector<ScriptedButtons::Step> script;
  // Each word lasts exactly one read of 4 bytes, so the reads made must equal the number of steps,
  // here 14.
  for (const Step& s : steps) script.push_back({s.word, 1, 4});
  buttons_.Play(script);
  int i = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(device_.ReadKeyChar(), s.c) << "step " << i;
    ++i;
  }
  EXPECT_EQ(buttons_.reads, i);  // one poll per character read
}

// KeyHit reports START as 1 and stores '\n' in last_key_char. While START stays down, both KeyHit
// and ReadKeyChar see it as a repeat. Releasing every button clears last_key_char to 0, so the
// next press of START types '\n' again.
TEST_F(InputKeyChar, KeyHitTakesPartInTheSuppression) {
  buttons_.Hold(button(kGp2xStart));
  EXPECT_EQ(device_.KeyHit(), 1);
  EXPECT_EQ(last_key_char, '\n');
  EXPECT_EQ(device_.KeyHit(), 0);
  EXPECT_EQ(device_.ReadKeyChar(), 0);
  buttons_.Hold(0);
  EXPECT_EQ(device_.KeyHit(), 0);
  EXPECT_EQ(last_key_char, 0);
  buttons_.Hold(button(kGp2xStart));
  EXPECT_EQ(device_.ReadKeyChar(), '\n');
}
