// A test program on the engine: its own program entry (project settings as the launcher's,
// engine start), then one text entry named by its argument, then the end handler. It prints
// "entry" before the entry and its result in brackets after it.
//
// Entries: text (cmd_input_text on "Name:" at 20, 30), file (cmd_file_prompt), number
// (cmd_input_number at 20, 30).
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "gfx2d/text_entry.h"
#include "runtime/core/rt_string.h"

namespace {

__attribute__((constructor(101))) void init_static_objects() { init_engine_globals(); }

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    command_line.AppendCString(argv[i]);
    command_line.AppendCString(" ");
  }
  screen_width = 320;
  screen_height = 240;
  start_renderer_active = 1;
  frames_per_second = 60;
  engine_init(0, "text-entry");

  const char* kind = argc > 1 ? argv[1] : "text";
  std::puts("entry");
  std::fflush(stdout);
  if (std::strcmp(kind, "file") == 0) {
    const RtString result = cmd_file_prompt();
    std::printf("[%s]\n", result.CStr());
  } else if (std::strcmp(kind, "number") == 0) {
    double number = -1.0;
    cmd_input_number(number, 20.0, 30.0);
    std::printf("[%.17g]\n", number);
  } else {
    RtString text("Name:");
    cmd_input_text(text, 20.0, 30.0);
    std::printf("[%s]\n", text.CStr());
  }
  std::fflush(stdout);
  end_program();
}
