// Text entry on the host model: scripted button words through a real input device, the text
// each sequence leaves, the number entry's value, the blinking cursor, backspace, and the
// entry's picture on the shown frame compared with one built here from the font's glyph words.
#include "gfx2d/text_entry.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host_model_test_access.h"
#include "runtime/core/rt_string.h"
#include "runtime/input/input_device.h"
#include "tests/gfx2d/builtin_font_reference.h"
#include "tests/gfx2d/render2d_test_support.h"
#include "tests/runtime/input/scripted_buttons.h"
#include "tests/support/test_folder.h"

namespace {

using Steps = std::vector<ScriptedButtons::Step>;

// Script steps: a word held for n reads of the device (one read per pass of the entry here,
// since the stand-in frame step does not poll), and START held for good.
ScriptedButtons::Step hold(uint32_t word, int reads) { return {word, reads, 4}; }
ScriptedButtons::Step idle(int reads) { return hold(0, reads); }
const ScriptedButtons::Step kStart = {button(kGp2xStart), 0, 4};
const uint32_t kB = button(kGp2xB);
const uint32_t kA = button(kGp2xA);
const uint32_t kStick = button(kGp2xStick);

// The picture behind the entry: every pixel differs from its neighbours, and none is the
// colour key 0xF810 (red 31 needs x % 32 == 31, green 0 needs y % 64 == 0, and then the blue
// (x + y) % 32 is 31, not 16).
std::vector<uint16_t> background() {
  std::vector<uint16_t> frame(kTestScreenW * kTestScreenH);
  for (int y = 0; y < kTestScreenH; ++y) {
    for (int x = 0; x < kTestScreenW; ++x) {
      frame[y * kTestScreenW + x] =
          static_cast<uint16_t>((x % 32) << 11 | (y % 64) << 5 | ((x + y) % 32));
    }
  }
  return frame;
}

void paint_back(const std::vector<uint16_t>& frame) {
  for (size_t i = 0; i < frame.size(); ++i) host_model_set_pixel(back_phys + 2 * i, frame[i]);
}

// The text drawn onto frame at (x, y) as the built-in font draws it: 8 x 8 cells, white
// glyphs, near-black (RGB565 0x0841) outlines, the rest of each cell left as it was.
void draw_reference_text(std::vector<uint16_t>* frame, const std::string& text, int x, int y) {
  static const std::vector<FontPixel> font = expected_font();
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]) % 128;
    const int left = (code % 16) * 8, top = (code / 16) * 8;
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 8; ++cx) {
        const int px = x + 8 * static_cast<int>(i) + cx, py = y + cy;
        const FontPixel k = font[(top + cy) * 128 + left + cx];
        if (k == kClear || px < 0 || py < 0 || px >= kTestScreenW || py >= kTestScreenH) continue;
        (*frame)[py * kTestScreenW + px] = k == kWhite ? 0xFFFF : 0x0841;
      }
    }
  }
}

std::vector<uint16_t> expected_entry(const std::string& shown, int x, int y) {
  std::vector<uint16_t> frame = background();
  draw_reference_text(&frame, shown, x, y);
  return frame;
}

// Saves an RGB565 frame as an 8-bit RGB PNG in the build folder's pictures (widened by bit
// replication, as the host model's screenshots are).
void save_picture(const std::vector<uint16_t>& frame, const std::string& name) {
  const char* build = std::getenv("ZT_BUILD_DIR");
  const std::string dir = build != nullptr ? std::string(build) + "/pictures" : "pictures";
  ASSERT_TRUE(make_folders(dir)) << dir;
  std::vector<uint8_t> rgb(frame.size() * 3);
  for (size_t i = 0; i < frame.size(); ++i) {
    const int r = frame[i] >> 11, g = (frame[i] >> 5) & 63, b = frame[i] & 31;
    rgb[i * 3] = static_cast<uint8_t>(r << 3 | r >> 2);
    rgb[i * 3 + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
    rgb[i * 3 + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = kTestScreenW;
  image.height = kTestScreenH;
  image.format = PNG_FORMAT_RGB;
  EXPECT_NE(png_image_write_to_file(&image, (dir + "/" + name).c_str(), 0, rgb.data(), 0, nullptr),
            0);
}

// A character source for the loop itself: plays back a list of characters, then line feeds.
std::string scripted_chars;
size_t scripted_position = 0;
uint8_t read_scripted_char() {
  if (scripted_position >= scripted_chars.size()) return 10;
  return static_cast<uint8_t>(scripted_chars[scripted_position++]);
}

// The renderer with the test's background in the back buffer, and an opened input device on
// scripted buttons installed as input_device. The clock moves 20 ms per reading, so that no
// frame waits for its deadline.
class TextEntry : public Render2D {
 protected:
  void SetUp() override {
    Render2D::SetUp();
    use_scripted_clock(0.0, 20000);
    quit_combination_enabled = 1;
    last_key_char = 0;
    device_.Open(0, 0, false);
    input_device = &device_;
    r->ClearScreenSurface(kEntryScreenSurface);
    paint_back(background());
  }
  void TearDown() override {
    input_device = nullptr;
    Render2D::TearDown();
  }

  // Runs a text entry on the script and returns the final text.
  std::string Enter(const Steps& steps, const char* start = "", double x = 0.0, double y = 0.0) {
    buttons_.Play(steps);
    RtString text(start);
    cmd_input_text(text, x, y);
    return text.CStr();
  }

  ScriptedButtons buttons_;
  InputDevice device_{buttons_};
};

TEST_F(TextEntry, StartAtOnceKeepsTheTextAfterOneFrame) {
  EXPECT_EQ(Enter({kStart}, "abc", 5, 6), "abc");
  EXPECT_EQ(frame_steps, 1);
  EXPECT_EQ(r->screens[kEntryScreenSurface].pixels, nullptr);

  // START is still held from the first entry: the device reports it only after a release.
  last_key_char = 0;
  paint_back(background());
  frame_steps = 0;
  buttons_.Play({kStart});
  EXPECT_STREQ(cmd_file_prompt().CStr(), "File:");
  EXPECT_EQ(frame_steps, 1);
  // The one frame: the prompt at (0, 100) over the screen as it was.
  EXPECT_TRUE(frames_equal(shown_frame(), expected_entry("File:", 0, 100)));
  EXPECT_EQ(r->screens[kEntryScreenSurface].pixels, nullptr);
}

TEST_F(TextEntry, ButtonSequencesGiveTheirText) {
  const struct {
    const char* name;
    Steps steps;
    const char* text;
  } cases[] = {
      // The device reports a held button once.
      {"B held", {hold(kB, 30), kStart}, " "},
      {"B pressed twice", {hold(kB, 3), idle(1), hold(kB, 3), kStart}, "  "},
      // A new character needs no release in between: comma before 9 in priority.
      {"9 , 9 blank",
       {hold(kStick, 2), hold(kStick | kA, 2), hold(kStick, 2), hold(kB, 1), kStart},
       "9,9 "},
      // START wins over every other button held with it.
      {"START with B", {{button(kGp2xStart) | kB, 0, 4}}, ""},
  };
  for (const auto& c : cases) {
    last_key_char = 0;
    EXPECT_EQ(Enter(c.steps, ""), c.text) << c.name;
    EXPECT_EQ(r->screens[kEntryScreenSurface].pixels, nullptr) << c.name;
  }
}

TEST_F(TextEntry, NumberEntryTakesTheTextsValue) {
  const struct {
    const char* name;
    Steps steps;
    double value;
  } cases[] = {
      {"99", {hold(kStick, 1), idle(1), hold(kStick, 1), kStart}, 99.0},
      {"empty", {kStart}, 0.0},
      {"blank 9", {hold(kB, 1), hold(kStick, 1), kStart}, 9.0},
      {"9,9", {hold(kStick, 1), hold(kStick | kA, 1), hold(kStick, 1), kStart}, 9.0},
      {"comma", {hold(kA, 1), kStart}, 0.0},
  };
  for (const auto& c : cases) {
    last_key_char = 0;
    buttons_.Play(c.steps);
    double number = -1.0;
    cmd_input_number(number, 10, 10);
    EXPECT_EQ(number, c.value) << c.name;
  }
}

// The last frame an entry shows, for idle passes before START: the cursor toggles when more
// than 20 idle passes have been counted since the last toggle, and typing does not reset the
// count. Every pass that does not end the entry shows one frame.
TEST_F(TextEntry, CursorBlinksEveryTwentyOneIdleFrames) {
  const struct {
    const char* name;
    Steps steps;
    int frames;
    const char* shown;
    const char* picture;
  } cases[] = {
      {"20 idle", {idle(20), kStart}, 21, "Name:", nullptr},
      {"21 idle", {idle(21), kStart}, 22, "Name:_", nullptr},
      {"41 idle", {idle(41), kStart}, 42, "Name:_", nullptr},
      {"42 idle", {idle(42), kStart}, 43, "Name:", nullptr},
      {"63 idle", {idle(63), kStart}, 64, "Name:_", nullptr},
      {"10 idle, 9, 11 idle",
       {idle(10), hold(kStick, 1), idle(11), kStart},
       23,
       "Name:9_",
       "text_entry_cursor.png"},
  };
  for (const auto& c : cases) {
    last_key_char = 0;
    paint_back(background());
    frame_steps = 0;
    // x and y are truncated toward zero on every frame.
    Enter(c.steps, "Name:", 37.9, 50.6);
    EXPECT_EQ(frame_steps, c.frames) << c.name;
    const std::vector<uint16_t> shown = shown_frame();
    EXPECT_TRUE(frames_equal(shown, expected_entry(c.shown, 37, 50))) << c.name;
    if (c.picture != nullptr) save_picture(shown, c.picture);
  }
}

TEST_F(TextEntry, BackspaceRemovesTheLastCharacterAndShowsTheScreenBehindIt) {
  const struct {
    const char* start;
    std::string chars;
    const char* text;
  } cases[] = {
      {"", "\b", ""},         {"", "\b\b9\b\b", ""},         {"ab", "\b", "a"},
      {"", "xy\b\b\bz", "z"}, {"File:", "A,\bB", "File:AB"},
  };
  for (const auto& c : cases) {
    scripted_chars = c.chars + "\n";
    scripted_position = 0;
    RtString text(c.start);
    edit_text(text, 0, 0, read_scripted_char);
    EXPECT_STREQ(text.CStr(), c.text) << c.start << " + " << c.chars.size() << " characters";
  }

  // "AB" typed, then the B removed: where it stood, the saved screen shows again.
  paint_back(background());
  scripted_chars = "AB\b\n";
  scripted_position = 0;
  RtString text;
  edit_text(text, 100, 120, read_scripted_char);
  EXPECT_STREQ(text.CStr(), "A");
  const std::vector<uint16_t> shown = shown_frame();
  EXPECT_TRUE(frames_equal(shown, expected_entry("A", 100, 120)));
  save_picture(shown, "text_entry_backspace.png");
}

TEST_F(TextEntry, WithoutAnInputDeviceNothingHappens) {
  input_device = nullptr;
  RtString text("keep");
  cmd_input_text(text, 0, 0);
  EXPECT_STREQ(text.CStr(), "keep");
  double number = 5.0;
  cmd_input_number(number, 0, 0);
  EXPECT_EQ(number, 0.0);
  EXPECT_EQ(frame_steps, 0);
}

}  // namespace
