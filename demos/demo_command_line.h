// What the demo programs share: main's first step, which keeps the command line where the
// engine's command query reads it.
#pragma once

#include "engine/engine.h"

// Appends every argument, the program's own path first, each followed by one blank, to
// command_line.
inline void collect_demo_command_line(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    command_line.AppendCString(argv[i]);
    command_line.AppendCString(" ");
  }
}
