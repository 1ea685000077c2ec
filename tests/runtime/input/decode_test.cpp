// Decoding the button word: pad directions, axes, buttons, the scan-code map and the
// character rule of scan codes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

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
  // clang-format off
  const Case cases[] = {
      {{}, 0, 0},
      {{kGp2xUp}, 0, -F},
      {{kGp2xUpLeft}, -F, -F},
      {{kGp2xLeft}, -F, 0},
      {{kGp2xDownLeft}, -F, F},
      {{kGp2xDown}, 0, F},
      {{kGp2xDownRight}, F, F},
      {{kGp2xRight}, F, 0},
      {{kGp2xUpRight}, F, -F},
      // Crossing straight bits without a diagonal one cancel out.
      {{kGp2xUp, kGp2xRight}, 0, 0},
      {{kGp2xDown, kGp2xLeft}, 0, 0},
      // A straight bit wins over the diagonal beside it.
      {{kGp2xUp, kGp2xUpRight}, 0, -F},
      {{kGp2xRight, kGp2xUpRight}, F, 0},
      {{kGp2xDown, kGp2xDownLeft}, 0, F},
      // Opposite directions cancel on their axis.
      {{kGp2xLeft, kGp2xRight}, 0, 0},
      {{kGp2xUp, kGp2xDown}, 0, 0},
      {{kGp2xUpLeft, kGp2xDownRight}, 0, 0},
      {{kGp2xUpLeft, kGp2xUpRight}, 0, -F},
  };
  // clang-format on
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
  EXPECT_EQ(decode(button(kGp2xL)).rx, -F);
  EXPECT_EQ(decode(button(kGp2xR)).rx, F);
  EXPECT_EQ(decode(button(kGp2xL) | button(kGp2xR)).rx, 0);
  EXPECT_EQ(decode(button(kGp2xVolumeUp)).rz, -F);
  EXPECT_EQ(decode(button(kGp2xVolumeDown)).rz, F);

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
  // clang-format off
  const Case cases[] = {
      {0, {}},
      {button(kGp2xA), {30, 44}},
      {button(kGp2xB), {32, 45}},
      {button(kGp2xX), {29, 31}},
      {button(kGp2xY), {17, 58}},
      {button(kGp2xL), {42}},
      {button(kGp2xR), {54}},
      {button(kGp2xStart), {28}},
      {button(kGp2xSelect), {15}},
      {button(kGp2xStick), {57}},
      {button(kGp2xVolumeDown), {201}},
      {button(kGp2xVolumeUp), {209}},
      {button(kGp2xVolumeUp) | button(kGp2xVolumeDown), {1, 201, 209}},
      {button(kGp2xUp), {200}},
      {button(kGp2xDown), {208}},
      {button(kGp2xLeft), {203}},
      {button(kGp2xRight), {205}},
      {button(kGp2xUpLeft), {200, 203}},
      {button(kGp2xDownRight), {205, 208}},
      {button(kGp2xUp) | button(kGp2xRight), {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(codes_down(c.word), c.down) << "word 0x" << std::hex << c.word;
  }
}

TEST(InputKeyMap, CharactersOfScanCodes) {
  struct Case {
    uint32_t code;
    uint8_t c;
  };
  // clang-format off
  const Case cases[] = {
      {14, 8},   {28, 10},  {156, 10}, {29, 0},   {42, 0},  {54, 0},   {56, 0},
      {58, 0},   {69, 0},   {221, 0},  {32, 32},  {44, 44}, {45, 45},  {57, 57},
      {97, 97},  {127, 127}, {128, 0}, {31, 0},   {1, 0},   {0, 0},    {200, 0},
      // Past the named codes only the low byte counts: 300 is 44, 270 is 14.
      {300, 44}, {270, 0},  {256 + 28, 0}, {0xFFFFFF41u, 0x41},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(scan_code_to_char(c.code), c.c) << "code " << c.code;
}
