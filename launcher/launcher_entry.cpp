// The C entry point of the launcher, and the static construction of the whole program in its
// fixed order: the engine's objects (display, polygon list, command library, application name)
// and then the launcher's two strings.
#include <cstdint>

#include "engine/engine.h"
#include "launcher/launcher.h"

namespace {

// Runs before main, ahead of the C++ initialisers of every other file, so the order of the
// objects and of their exit handlers is the one above and not the linker's.
__attribute__((constructor(101))) void init_static_objects() {
  init_engine_globals();
  init_launcher_globals();
}

}  // namespace

int main(int argc, char** argv) {
  collect_command_line(argc, argv);
  program_entry(0, command_line.CStr());
  return 0;
}
