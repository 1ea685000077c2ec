// A fresh, opened input device on a scripted button source, installed as input_device, with
// the module state back at its start values.
#pragma once

#include <gtest/gtest.h>

#include "runtime/input/input_device.h"
#include "tests/runtime/input/scripted_buttons.h"
#include "tests/support/renderer_stub.h"

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    quit_combination_enabled = 1;
    last_key_char = 0;
    for (double& v : last_mouse_values) v = 0.0;
    stub_poll_events_answer = 1;
    stub_poll_events_calls = 0;
    stub_screen_width = 320;
    stub_screen_height = 240;
    device_.Open(0, 0, false);
    input_device = &device_;
  }
  void TearDown() override { input_device = nullptr; }

  // Holds a word for good and reads it once, as the frame step would.
  void HoldAndPoll(uint32_t word) {
    buttons_.Hold(word);
    device_.Poll();
  }

  ScriptedButtons buttons_;
  InputDevice device_{buttons_};
};
