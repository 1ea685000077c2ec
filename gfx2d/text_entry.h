// Text entry: the commands that read a line of text from the user in a frame loop of their
// own, with the text drawn over a saved copy of the screen (screen surface 3) and a blinking
// "_" cursor, until a line feed confirms it.
//
// The characters come from the input device (runtime/input), the frame step from the engine
// (gfx2d/engine_link.h); every pass of the loop runs one frame step, so the quit combination
// ends the program during an entry. Main thread only. Without a renderer or an input device
// (before engine start, after shutdown) an entry returns at once and leaves its text as it is.
#pragma once

#include <cstdint>

class RtString;

// The screen surface that holds the saved screen while an entry runs.
constexpr int32_t kEntryScreenSurface = 3;

// Where an entry takes its characters from: the next typed character, or 0 when none.
using EntryCharSource = uint8_t (*)();

// Lets the user edit text at (x, y) until a line feed, which is not added; a backspace (8)
// removes the last character, any other character is appended. The characters come from
// read_char.
void edit_text(RtString& text, double x, double y, EntryCharSource read_char);

// edit_text with the characters of the input device.
void cmd_input_text(RtString& text, double x, double y);
// The result of an entry at (0, 100) that starts with the editable text "File:".
RtString cmd_file_prompt();
// An entry at (x, y) that starts empty; number := the text's value (0 without a number).
void cmd_input_number(double& number, double x, double y);
