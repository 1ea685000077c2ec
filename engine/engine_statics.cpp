// The engine's globals built by static construction, and that construction in its fixed order:
// the display, the 2D renderer's polygon list, the command library's globals, the application
// name. Each object registers its exit handler as soon as it is built, so the handlers run in
// the reverse order at exit, the display clean-up last. The launcher's own strings follow.
#include <cstdlib>

#include "display/gp2x_display.h"
#include "engine/engine.h"
#include "gfx2d/polygon_list.h"
#include "runtime/core/static_slot.h"
#include "runtime/files/external_libraries.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/ini_file.h"
#include "runtime/files/line_file.h"

int32_t screen_width = 0;
int32_t screen_height = 0;
int32_t frames_per_second = 0;
int32_t start_renderer_active = 0;
int32_t debug_output = 0;
int32_t screen_option = 0;
int32_t input_option = 0;
uintptr_t platform_handle = 0;

namespace {

StaticSlot<RtString> command_line_slot;
StaticSlot<RtString> application_name_slot;
bool constructed = false;

void destroy_application_name() { application_name_slot.Destroy(); }

}  // namespace

RtString& command_line = command_line_slot.object;
RtString& application_name = application_name_slot.object;

void destroy_command_line() { command_line_slot.Destroy(); }

void init_command_globals() {
  init_external_libraries();
  init_line_file_cache();
  init_file_channels();
  init_settings_file();
  command_line_slot.Construct();
  std::atexit(destroy_command_line);
}

void init_engine_globals() {
  if (constructed) return;
  constructed = true;
  init_display_globals();
  init_renderer_globals();
  init_command_globals();
  application_name_slot.Construct();
  std::atexit(destroy_application_name);
}
