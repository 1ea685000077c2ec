// wait_any_input, cmd_wait_key and cmd_wait_mouse on scripted button sequences. Each pass of
// wait_any_input reads the device 256 times: once before the quit check, then once for each
// scan code 0 ... 254.
#include <gtest/gtest.h>

#include "runtime/input/input_commands.h"
#include "tests/runtime/input/input_fixture.h"

namespace {

constexpr int kReadsPerPass = 256;
constexpr uint32_t kQuit = (1u << kGp2xVolumeUp) | (1u << kGp2xVolumeDown);

class InputWaits : public InputFixture {
 protected:
  // The mouse as a wait after start has already seen it.
  void MouseSeen() {
    last_mouse_values[0] = device_.mouse_x;
    last_mouse_values[1] = device_.mouse_y;
  }
};

}  // namespace

TEST_F(InputWaits, FirstWaitReturnsOnTheMouse) {
  wait_any_input();
  EXPECT_EQ(buttons_.reads, kReadsPerPass);
  EXPECT_EQ(last_mouse_values[0], 100.0);
  EXPECT_EQ(last_mouse_values[1], 100.0);
  EXPECT_EQ(last_mouse_values[2], 0.0);
  EXPECT_EQ(last_mouse_values[3], 0.0);
  EXPECT_EQ(stub_poll_events_calls, 1);
}

TEST_F(InputWaits, NoInputEndsAfterEightPasses) {
  MouseSeen();
  wait_any_input();
  EXPECT_EQ(buttons_.reads, 8 * kReadsPerPass);
  EXPECT_EQ(stub_poll_events_calls, 8);
}

TEST_F(InputWaits, ReturnsAtTheFirstMappedCodeThatIsDown) {
  MouseSeen();
  // A is pressed at the read for code 9; its first code is 30 (read 1 + 30 + 1).
  buttons_.Play({{0, 10, 4}, {1u << kGp2xA, 0, 4}});
  wait_any_input();
  EXPECT_EQ(buttons_.reads, 32);

  buttons_.reads = 0;
  buttons_.Hold(1u << kGp2xRight);  // cursor right, code 205
  wait_any_input();
  EXPECT_EQ(buttons_.reads, 1 + 206);
}

TEST_F(InputWaits, EveryCodeReadsTheDeviceAfresh) {
  MouseSeen();
  // A held only while codes 9 ... 18 are looked at: none of its codes sees it.
  buttons_.Play({{0, 10, 4}, {1u << kGp2xA, 10, 4}, {0, 0, 4}});
  wait_any_input();
  EXPECT_EQ(buttons_.reads, 8 * kReadsPerPass);

  // A arriving with the read for code 254 is caught by the joystick check of the same pass.
  buttons_.reads = 0;
  buttons_.Play({{0, kReadsPerPass - 1, 4}, {1u << kGp2xA, 1, 4}, {0, 0, 4}});
  wait_any_input();
  EXPECT_EQ(buttons_.reads, kReadsPerPass);
}

TEST_F(InputWaits, MovedMouseEndsTheWaitClamped) {
  MouseSeen();
  cmd_set_mouse(500, -3);
  wait_any_input();
  EXPECT_EQ(buttons_.reads, kReadsPerPass);
  EXPECT_EQ(last_mouse_values[0], 319.0);
  EXPECT_EQ(last_mouse_values[1], 0.0);
  EXPECT_EQ(device_.mouse_x, 319);
}

TEST_F(InputWaits, QuitCombinationEndsTheProgram) {
  MouseSeen();
  buttons_.Hold(kQuit);
  EXPECT_EXIT(wait_any_input(), ::testing::ExitedWithCode(64), "end_program: error 0");
  // Switched off, the two buttons are just scan code 1.
  cmd_set_quit_combo(0);
  wait_any_input();
  EXPECT_EQ(buttons_.reads, 3);
}

TEST_F(InputWaits, RendererAskingToEndEndsTheProgram) {
  stub_poll_events_answer = 0;
  EXPECT_EXIT(wait_any_input(), ::testing::ExitedWithCode(64), "end_program: error 0");
  EXPECT_EXIT(cmd_wait_key(), ::testing::ExitedWithCode(64), "end_program: error 0");
  EXPECT_EXIT(cmd_wait_mouse(), ::testing::ExitedWithCode(64), "end_program: error 0");
}

TEST_F(InputWaits, WaitKeyWithAKeyAlreadyHeld) {
  buttons_.Hold(1u << kGp2xA);
  cmd_wait_key();
  EXPECT_EQ(buttons_.reads, 2);  // the key, then one call that sees it suppressed
  EXPECT_EQ(last_key_char, ',');
  EXPECT_EQ(stub_poll_events_calls, 0);
}

TEST_F(InputWaits, WaitKeyWaitsThroughQuietPasses) {
  MouseSeen();
  // START arrives in the third pass after its code was looked at; the joystick check at the
  // end of that pass ends the wait, and the next two calls take the character and see it
  // suppressed.
  buttons_.Play({{0, 600, 4}, {1u << kGp2xStart, 0, 4}});
  cmd_wait_key();
  EXPECT_EQ(buttons_.reads, 1 + 3 * kReadsPerPass + 2);
  EXPECT_EQ(last_key_char, '\n');
  EXPECT_EQ(stub_poll_events_calls, 1 + 3);
}

TEST_F(InputWaits, WaitMouseEndsOnlyByEndingTheProgram) {
  MouseSeen();
  buttons_.Play({{0, 3000, 4}, {kQuit, 0, 4}});
  EXPECT_EXIT(cmd_wait_mouse(), ::testing::ExitedWithCode(64), "end_program: error 0");
}
