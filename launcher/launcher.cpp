// The launcher body: title, settings file, the button table, the "none" entry and the menu.
#include "launcher/launcher.h"

#include <cstdlib>

#include "engine/engine.h"
#include "gfx2d/commands_2d.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/static_slot.h"
#include "runtime/core/string_commands.h"
#include "runtime/files/ini_file.h"
#include "runtime/input/input_commands.h"

namespace {

// The launcher's two strings live in StaticSlot storage that init_launcher_globals constructs
// explicitly, each with its destructor registered at exit. launcher_main shows the title, opens
// "lumenta.ini" and reads its "button" section. The first held button in table order names the
// program to start, then the "none" entry, then "./gp2xmenu". launch_file does not return, so a
// later step runs only when the earlier entry is missing. launch_file cuts the path at its last
// "/", changes into that directory and runs the path.
StaticSlot<RtString> launch_path_slot;
StaticSlot<RtString> launch_directory_slot;

void destroy_launch_path() { launch_path_slot.Destroy(); }
void destroy_launch_directory() { launch_directory_slot.Destroy(); }

// The buttons in the order they are tested: the settings key and the key query's scan code.
struct LauncherButton {
  const char* key;
  double scan_code;
};
constexpr LauncherButton kButtonTable[] = {
    {"a", 44}, {"b", 45}, {"x", 29}, {"y", 58}, {"l", 42}, {"r", 54},
};

// cmd_ini_get's two marker results both mean there is no usable entry; equality comes back as a
// nonzero double.
bool is_missing(const RtString& value) {
  return value.EqualsCString("NO_DATA") != 0.0 || value.EqualsCString("NO_FILE") != 0.0;
}

}  // namespace

RtString& launch_path = launch_path_slot.object;
RtString& launch_directory = launch_directory_slot.object;

void init_launcher_globals() {
  launch_path_slot.Construct();
  std::atexit(destroy_launch_path);
  launch_directory_slot.Construct();
  std::atexit(destroy_launch_directory);
}

int32_t program_entry(uintptr_t instance_handle, const char* command_text) {
  screen_width = 320;
  screen_height = 240;
  command_line.AssignCString(command_text);
  start_renderer_active = 1;
  frames_per_second = 60;
  screen_option = 0;
  debug_output = 0;
  input_option = 0;
  engine_init(instance_handle, "lumenta");
  current_line = 0.0;
  error_line = 0.0;
  error_code = 0.0;
  launcher_main();
  end_program();
}

double launcher_main() {
  cmd_print_text(RtString("Lumenta v1.11"), 1, 1);
  cmd_print_text(RtString("Powered by Zintara"), 1, 10);
  show_frame();

  cmd_ini_open(RtString("lumenta.ini"));

  const RtString section("button");
  for (const LauncherButton& button : kButtonTable) {
    // Only the first held button counts: because of the break after it, a held button without an
    // entry falls through to "none", not to the next button.
    if (cmd_key_state(button.scan_code) == 0.0) continue;
    launch_path = cmd_ini_get(section, RtString(button.key));
    if (!is_missing(launch_path)) launch_file(launch_path);
    break;
  }

  launch_path = cmd_ini_get(section, RtString("none"));
  if (!is_missing(launch_path)) launch_file(launch_path);

  launch_path = RtString("./gp2xmenu");
  launch_file(launch_path);
}

void launch_file(RtString path) {
  const RtString separator("/");
  double position = -1.0;
  // Scans from the end for the last "/"; for "./games/x.gpe" it is at index 7, so the directory
  // becomes "./games".
  for (int32_t i = path.Length() - 1; i >= 0; --i) {
    if (cmd_mid_string(path, i, 1).Equals(separator) != 0.0) {
      position = i;
      break;
    }
  }
  launch_directory = cmd_mid_string(path, 0, position);
  cmd_change_directory(launch_directory);
  cmd_run_program(RtString(path));
}
