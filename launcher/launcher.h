// The launcher program: its two strings, the generated program entry, the launcher body and its
// launch routine. main (launcher_entry.cpp) collects the command line and calls program_entry.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

// The path the launcher is about to start.
extern RtString& launch_path;
// The directory part of that path, written just before the change into it.
extern RtString& launch_directory;

// Builds launch_path and then launch_directory empty, registering each destructor as an exit
// handler at once; the last of the static constructors.
void init_launcher_globals();

// The generated program entry: project settings, engine start, the launcher body, the end.
int32_t program_entry(uintptr_t instance_handle, const char* command_text);

// Shows the title, reads "lumenta.ini" and starts the program named for the first held button,
// else the "none" entry, else the menu program. The result 0.0 is not used.
double launcher_main();

// Changes into the path's directory part and replaces the process with the path; returns only
// through the end handler.
[[noreturn]] void launch_file(RtString path);
