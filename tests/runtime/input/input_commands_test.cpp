// The input commands on a scripted button source.
#include "runtime/input/input_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/runtime/input/input_fixture.h"

using InputCommands = InputFixture;

// Each call polls the source afresh, so seven calls make seven reads. The code is truncated to an
// integer, and only its low 8 bits are used.
TEST_F(InputCommands, KeyStatePollsAndMasksTheCode) {
  buttons_.Hold(button(kGp2xA));
  EXPECT_EQ(cmd_key_state(44), 1.0);
  EXPECT_EQ(cmd_key_state(30), 1.0);
  EXPECT_EQ(cmd_key_state(45), 0.0);
  EXPECT_EQ(cmd_key_state(300), 1.0);   // 300 & 255 = 44
  EXPECT_EQ(cmd_key_state(44.9), 1.0);  // truncated
  EXPECT_EQ(cmd_key_state(-212), 0.0);  // negative is code 0, never down
  EXPECT_EQ(cmd_key_state(std::nan("")), 0.0);
  EXPECT_EQ(buttons_.reads, 7);
  buttons_.Hold(0);
  EXPECT_EQ(cmd_key_state(44), 0.0);  // nothing is kept from the last poll
}

// Each of the six launcher buttons answers only its own code among these six codes. A's second
// code, 30, is not asked for here.
TEST_F(InputCommands, LauncherButtonCodes) {
  const struct {
    uint32_t bit;
    double code;
  } kLauncher[] = {{kGp2xA, 44}, {kGp2xB, 45}, {kGp2xX, 29},
                   {kGp2xY, 58}, {kGp2xL, 42}, {kGp2xR, 54}};
  for (const auto& held : kLauncher) {
    buttons_.Hold(button(held.bit));
    for (const auto& asked : kLauncher) {
      EXPECT_EQ(cmd_key_state(asked.code), asked.bit == held.bit ? 1.0 : 0.0)
          << "held bit " << held.bit << ", code " << asked.code;
    }
  }
}

TEST_F(InputCommands, InkeyGivesEachCharacterOnce) {
  // B's first code is 32, whose character is " ". The stick's code is 57, whose character is "9".
  // After a character has been returned, later calls give an empty string.
  buttons_.Play({{button(kGp2xB), 2, 4}, {0, 1, 4}, {button(kGp2xStick), 0, 4}});
  EXPECT_STREQ(cmd_inkey().CStr(), " ");
  EXPECT_EQ(cmd_inkey().Length(), 0);
  EXPECT_EQ(cmd_inkey().Length(), 0);
  EXPECT_STREQ(cmd_inkey().CStr(), "9");
  EXPECT_EQ(cmd_inkey().Length(), 0);
}

TEST_F(InputCommands, JoystickReadsTheLastPolledWord) {
  // Axes come back as -1, 0 or 1. The first two joystick buttons are 1 when A and B are held.
  HoldAndPoll(button(kGp2xDownRight) | button(kGp2xA) | button(kGp2xB));
  double x = 9, y = 9, b0 = 9, b1 = 9;
  cmd_joystick_state(x, y, b0, b1);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(b0, 1.0);
  EXPECT_EQ(b1, 1.0);

  HoldAndPoll(button(kGp2xLeft) | button(kGp2xUp));  // crossing: centred
  cmd_joystick_state(x, y, b0, b1);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  HoldAndPoll(button(kGp2xUpLeft));
  cmd_joystick_state(x, y, b0, b1);
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, -1.0);
  EXPECT_EQ(b0, 0.0);

  // Right sets x to 1, L sets rx to -1 and volume-up sets rz to -1, for whichever joystick number
  // is asked.
  HoldAndPoll(button(kGp2xRight) | button(kGp2xL) | button(kGp2xVolumeUp));
  const int reads = buttons_.reads;
  for (double j : {0.0, 1.0, 7.5, -3.0}) {  // every joystick number reads the one device
    EXPECT_EQ(cmd_joy_axis_x(j), 1.0);
    EXPECT_EQ(cmd_joy_axis_y(j), 0.0);
    EXPECT_EQ(cmd_joy_axis_z(j), 0.0);
    EXPECT_EQ(cmd_joy_axis_rx(j), -1.0);
    EXPECT_EQ(cmd_joy_axis_ry(j), 0.0);
    EXPECT_EQ(cmd_joy_axis_rz(j), -1.0);
    EXPECT_EQ(cmd_joy_button(j, 8), 1.0);
    EXPECT_EQ(cmd_joy_button(j, 9), 1.0);
    EXPECT_EQ(cmd_joy_button(j, 0), 0.0);
    EXPECT_EQ(cmd_joy_hat_x(j), 0.0);
    EXPECT_EQ(cmd_joy_hat_y(j), 0.0);
  }
  // The axis, button and hat commands read the stored state and do not poll again.
  EXPECT_EQ(buttons_.reads, reads);
}

TEST_F(InputCommands, JoyButtonOutOfRangeIsUp) {
  // With every bit set, only buttons 0 to 10 are down. Any index outside that range reads 0,
  // including negative and huge ones.
  HoldAndPoll(0xFFFFFFFFu);
  EXPECT_EQ(cmd_joy_button(0, 0), 1.0);
  EXPECT_EQ(cmd_joy_button(0, 10), 1.0);
  EXPECT_EQ(cmd_joy_button(0, 11), 0.0);
  EXPECT_EQ(cmd_joy_button(0, 31), 0.0);
  EXPECT_EQ(cmd_joy_button(0, 32), 0.0);
  EXPECT_EQ(cmd_joy_button(0, -1), 0.0);
  EXPECT_EQ(cmd_joy_button(0, 1e12), 0.0);
  EXPECT_EQ(cmd_joy_button(0, -1e12), 0.0);
}

TEST_F(InputCommands, JoystickNameCountAndForceFeedback) {
  EXPECT_STREQ(cmd_joy_name(0).CStr(), "GP2X");
  EXPECT_EQ(cmd_joy_name(1).Length(), 0);
  EXPECT_STREQ(cmd_joy_name(256).CStr(), "GP2X");  // the low 8 bits are the index
  EXPECT_EQ(cmd_joy_name(-1).Length(), 0);         // index 255
  EXPECT_EQ(cmd_joy_count(), 1.0);
  cmd_joy_force_feedback(0, 1e300, -1e300, std::numeric_limits<double>::infinity());
  cmd_joy_force_feedback(std::nan(""), 0.5, 0.5, std::nan(""));
}

TEST_F(InputCommands, MouseStateClampsTheStoredPosition) {
  // Setting the mouse stores the raw values. Reading it clamps them to 0 through width-1 and 0
  // through height-1, then writes the clamped values back.
  cmd_set_mouse(500, -3);
  EXPECT_EQ(device_.mouse_x, 500);  // not clamped when set
  EXPECT_EQ(device_.mouse_y, -3);
  double x = 9, y = 9, b0 = 9, b1 = 9;
  cmd_mouse_state(x, y, b0, b1);
  EXPECT_EQ(x, 319.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(b0, 0.0);
  EXPECT_EQ(b1, 0.0);
  EXPECT_EQ(device_.mouse_x, 319);
  EXPECT_EQ(device_.mouse_y, 0);

  cmd_set_mouse(-1e30, 1e30);
  // With a 64 by 48 screen, the huge values clamp to 0 and 47.
  stub_screen_width = 64;
  stub_screen_height = 48;
  cmd_mouse_state(x, y, b0, b1);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 47.0);

  for (double i : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, -1.0}) EXPECT_EQ(cmd_mouse_axis(i), 0.0);
}

TEST_F(InputCommands, PointerAndQuitComboFlags) {
  // Any non-zero argument turns the pointer flag or the quit flag on as 1, including -0.5.
  cmd_show_mouse_pointer(2);
  EXPECT_EQ(device_.pointer_visible, 1);
  cmd_show_mouse_pointer(0);
  EXPECT_EQ(device_.pointer_visible, 0);
  cmd_set_quit_combo(0);
  EXPECT_EQ(quit_combination_enabled, 0);
  cmd_set_quit_combo(-0.5);
  EXPECT_EQ(quit_combination_enabled, 1);
}
