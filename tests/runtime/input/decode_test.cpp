// Decoding the button word: pad directions, axes, buttons, the scan-code map and the
// character rule of scan codes.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/input/input_device.h"
#include "runtime/input/key_map.h"
#include "tests/runtime/input/scripted_buttons.h"

namespace {

JoystickState decode(uint32_t word) {
  ScriptedButtons source;
  InputDevice device(source);
  device.button_word = word;
  JoystickState state;
  EXPECT_EQ(device.GetJoystickState(state, 0), 1);
  return state;
}

std::set<int> codes_down(uint32_t word) {
  const JoystickState state = decode(word);
  std::set<int> down;
  for (int code = 0; code < 256; ++code) {
    if (key_emulation_down(state, static_cast<uint8_t>(code))) down.insert(code);
  }
  return down;
}

constexpr int32_t F = 32767;

}  // namespace

TEST(InputDecode, PadDirectionsAndCombinations) {
  struct Case {
    std::vector<uint32_t> bits;
    int32_t x, y;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{GP2X_UP}, 0, -F},
      {{GP2X_UP_LEFT}, -F, -F},
      {{GP2X_LEFT}, -F, 0},
      {{GP2X_DOWN_LEFT}, -F, F},
      {{GP2X_DOWN}, 0, F},
      {{GP2X_DOWN_RIGHT}, F, F},
      {{GP2X_RIGHT}, F, 0},
      {{GP2X_UP_RIGHT}, F, -F},
      // Crossing straight bits without a diagonal one cancel out.
      {{GP2X_UP, GP2X_RIGHT}, 0, 0},
      {{GP2X_DOWN, GP2X_LEFT}, 0, 0},
      // A straight bit wins over the diagonal beside it.
      {{GP2X_UP, GP2X_UP_RIGHT}, 0, -F},
      {{GP2X_RIGHT, GP2X_UP_RIGHT}, F, 0},
      {{GP2X_DOWN, GP2X_DOWN_LEFT}, 0, F},
      // Opposite directions cancel on their axis.
      {{GP2X_LEFT, GP2X_RIGHT}, 0, 0},
      {{GP2X_UP, GP2X_DOWN}, 0, 0},
      {{GP2X_UP_LEFT, GP2X_DOWN_RIGHT}, 0, 0},
      {{GP2X_UP_LEFT, GP2X_UP_RIGHT}, 0, -F},
  };
  for (const Case& c : cases) {
    uint32_t word = 0;
    for (uint32_t b : c.bits) word |= button(b);
    const JoystickState s = decode(word);
    EXPECT_EQ(s.x, c.x) << "word 0x" << std::hex << word;
    EXPECT_EQ(s.y, c.y) << "word 0x" << std::hex << word;
  }
}

TEST(InputDecode, ButtonsAndSecondAxes) {
  // Joystick button i shows word bit kBits[i].
  const uint32_t kBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
  for (int i = 0; i < 11; ++i) {
    const JoystickState s = decode(button(kBits[i]));
    for (int b = 0; b < 32; ++b) EXPECT_EQ(s.buttons[b], b == i ? 1 : 0) << "bit " << kBits[i];
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
  }
  EXPECT_EQ(decode(button(GP2X_L)).rx, -F);
  EXPECT_EQ(decode(button(GP2X_R)).rx, F);
  EXPECT_EQ(decode(button(GP2X_L) | button(GP2X_R)).rx, 0);
  EXPECT_EQ(decode(button(GP2X_VOLUME_UP)).rz, -F);
  EXPECT_EQ(decode(button(GP2X_VOLUME_DOWN)).rz, F);

  // Every bit set: the unused axes, sliders, hats and buttons stay at rest.
  const JoystickState all = decode(0xFFFFFFFFu);
  EXPECT_EQ(all.z, 0);
  EXPECT_EQ(all.ry, 0);
  EXPECT_EQ(all.sliders[0], 0);
  EXPECT_EQ(all.sliders[1], 0);
  for (int32_t hat : all.hats) EXPECT_EQ(hat, -1);
  for (int b = 0; b < 11; ++b) EXPECT_EQ(all.buttons[b], 1);
  for (int b = 11; b < 32; ++b) EXPECT_EQ(all.buttons[b], 0);
}

TEST(InputKeyMap, ScanCodesDownForEachButton) {
  struct Case {
    uint32_t word;
    std::set<int> down;
  };
  const Case cases[] = {
      {0, {}},
      {button(GP2X_A), {30, 44}},
      {button(GP2X_B), {32, 45}},
      {button(GP2X_X), {29, 31}},
      {button(GP2X_Y), {17, 58}},
      {button(GP2X_L), {42}},
      {button(GP2X_R), {54}},
      {button(GP2X_START), {28}},
      {button(GP2X_SELECT), {15}},
      {button(GP2X_STICK), {57}},
      {button(GP2X_VOLUME_DOWN), {201}},
      {button(GP2X_VOLUME_UP), {209}},
      {button(GP2X_VOLUME_UP) | button(GP2X_VOLUME_DOWN), {1, 201, 209}},
      {button(GP2X_UP), {200}},
      {button(GP2X_DOWN), {208}},
      {button(GP2X_LEFT), {203}},
      {button(GP2X_RIGHT), {205}},
      {button(GP2X_UP_LEFT), {200, 203}},
      {button(GP2X_DOWN_RIGHT), {205, 208}},
      {button(GP2X_UP) | button(GP2X_RIGHT), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codes_down(c.word), c.down) << "word 0x" << std::hex << c.word;
  }
}

TEST(InputKeyMap, CharactersOfScanCodes) {
  struct Case {
    uint32_t code;
    uint8_t c;
  };
  const Case cases[] = {
      {14, 8},   {28, 10},  {156, 10}, {29, 0},   {42, 0},  {54, 0},   {56, 0},
      {58, 0},   {69, 0},   {221, 0},  {32, 32},  {44, 44}, {45, 45},  {57, 57},
      {97, 97},  {127, 127}, {128, 0}, {31, 0},   {1, 0},   {0, 0},    {200, 0},
      // Past the named codes only the low byte counts: 300 is 44, 270 is 14.
      {300, 44}, {270, 0},  {256 + 28, 0}, {0xFFFFFF41u, 0x41},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_code_to_char(c.code), c.c) << "code " << c.code;
}
