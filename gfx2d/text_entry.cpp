// Text entry: the entry loop and its three commands (text_entry.h).
#include "gfx2d/text_entry.h"

#include "gfx2d/commands_2d.h"
#include "gfx2d/commands_2d_convert.h"
#include "gfx2d/engine_link.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"
#include "runtime/core/rt_string.h"
#include "runtime/input/input_device.h"

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;
// Idle frames after which the cursor changes: it toggles once the count exceeds this, so every
// 21 frames without a character.
constexpr int32_t kCursorIdleLimit = 20;
constexpr char kCursor[] = "_";

// Without a device this returns 0, which the loop treats as no character.
uint8_t read_device_char() { return input_device != nullptr ? input_device->ReadKeyChar() : 0; }

}  // namespace

void edit_text(RtString& text, double x, double y, EntryCharSource read_char) {
  if (renderer_2d == nullptr || read_char == nullptr) return;
  // The screen is saved once. Each pass redraws this copy, which erases the previous text and
  // cursor.
  renderer_2d->GrabScreenSurface(kEntryScreenSurface);
  renderer_2d->DrawScreenSurface(kEntryScreenSurface);
  renderer_2d->PrintText(current_font, text.CStr(), double_to_float(x), double_to_float(y));
  show_frame();

  bool cursor_on = false;
  int32_t idle_frames = 0;
  // Later redraws use these to_int32-converted positions, while the first print uses the float
  // ones.
  const double text_x = static_cast<double>(to_int32(x));
  const double text_y = static_cast<double>(to_int32(y));
  for (;;) {
    const uint8_t c = read_char();
    // A 0 is an idle frame: it only advances the cursor blink.
    if (c == 0) {
      // A character does not reset the count.
      if (++idle_frames > kCursorIdleLimit) {
        cursor_on = !cursor_on;
        idle_frames = 0;
      }
    } else if (c == kLineFeed) {
      // Confirming clears the saved copy and returns without adding the line feed.
      renderer_2d->ClearScreenSurface(kEntryScreenSurface);
      return;
    } else if (c == kBackspace) {
      // A backspace on empty text changes nothing.
      if (text.Length() > 0) text.Truncate(static_cast<uint32_t>(text.Length() - 1));
    } else {
      const char typed[2] = {static_cast<char>(c), '\0'};
      text.AppendCString(typed);
    }

    renderer_2d->DrawScreenSurface(kEntryScreenSurface);
    // The cursor goes on a copy, so it never enters the caller's text.
    RtString shown(text);
    if (cursor_on) shown.AppendCString(kCursor);
    cmd_print_text(shown, text_x, text_y);
    show_frame();
  }
}

void cmd_input_text(RtString& text, double x, double y) {
  if (input_device == nullptr) return;
  edit_text(text, x, y, read_device_char);
}

RtString cmd_file_prompt() {
  RtString result("File:");
  // The prefix is part of the editable text, so the result keeps "File:" unless the user erases
  // it.
  cmd_input_text(result, 0.0, 100.0);
  return result;
}

void cmd_input_number(double& number, double x, double y) {
  RtString text;
  cmd_input_text(text, x, y);
  // The number is read only after the entry ends with a line feed.
  number = text.ToNumber();
}
