// The engine lifecycle: the project settings, the application name and command line, static
// construction of the command library's globals, engine start and shutdown, the end handler's
// hand-over to the menu program, starting another program and the small engine commands.
//
// Each engine object lives behind its own module pointer (renderer_2d, input_device,
// sound_device, sample_slots, net_game, scene_3d, media_packs); there is no engine object.
// The error state is declared in runtime/core/runtime_error.h. What folders below the engine call
// of it is declared there, in link headers that this header includes: the end handler and
// debug_output (runtime/core/engine_link.h), the frame step and the frame timers
// (gfx2d/engine_link.h). The engine also defines the renderer queries of
// runtime/input/renderer_link.h.
#pragma once

#include <time.h>

#include <cstdint>

#include "gfx2d/engine_link.h"
#include "runtime/core/engine_link.h"
#include "runtime/core/rt_string.h"

// Project settings, written by the generated program entry before engine start.
extern int32_t screen_width;
extern int32_t screen_height;
extern int32_t frames_per_second;
// 1: engine start sets the renderer-active flag; 0: clears it.
extern int32_t start_renderer_active;
// Passed through to the renderer's screen set-up.
extern int32_t screen_option;
// Passed through to the input device's open as a truth value.
extern int32_t input_option;
// Passed to the input device's open; nothing sets it.
extern uintptr_t platform_handle;

// The name given to engine start.
extern RtString& application_name;
// The joined command-line arguments, each followed by one blank.
extern RtString& command_line;
// Appends every argument, the program's own path first, each followed by one blank, to
// command_line: main's first step in the launcher and in the demo programs.
void collect_command_line(int argc, char** argv);

// Static construction of the engine, before main, in this order, each object registering its
// exit handler at once: the display, the 2D renderer's polygon list, the command library's
// globals (init_command_globals), the application name. Later calls do nothing.
void init_engine_globals();
// The command library's globals: the external-library tables, the line-file cache, the file
// channels, the settings-file object and command_line, each with its exit handler.
void init_command_globals();
// The exit-time destructor of command_line.
void destroy_command_line();

// Engine start: registers the end handler as an exit handler, creates every engine object,
// changes into the program's own directory, shows the "Loading..." frame and prints "Init OK".
// Returns 0; the instance handle is 0 in this system.
int32_t engine_init(uintptr_t instance_handle, const char* name);

// Frees the engine objects (prints "shutdown" every time); a freed object is skipped, so a
// second call only prints.
void engine_shutdown();

// The program's own directory: the real path of the environment variable "_" cut at its last
// "/" or "\" after the first character; empty when "_" is unset or does not resolve.
RtString program_directory();

// Writes what the exit handlers would write (the changed settings file and line file, the
// buffered bytes of the file channels) and flushes standard output; called before every
// hand-over to another program.
void save_before_handover();

// The language's END: error code 0, then the end handler.
[[noreturn]] void cmd_end();
// Shuts the engine down and replaces the process with the program (argument 0 = the path);
// when that fails prints "failed to call: <path>" and ends the program.
[[noreturn]] void cmd_run_program(const RtString& path);
// A copy of command_line.
RtString cmd_command_line();
// Sleeps ms milliseconds (unsigned 32-bit) with one nanosleep.
void cmd_sleep_ms(double ms);
// The interval cmd_sleep_ms sleeps: ms / 1000 seconds and (ms % 1000) * 1,000,000 ns.
struct timespec sleep_interval(uint32_t ms);
// Runs the command with system() while the renderer is inactive; wait 0 appends " &" to the
// command itself. result := system()'s value. Returns 1.0.
double cmd_shell_command(RtString& command, double wait, double unused, double& result);
// platform_handle (0).
uintptr_t get_platform_handle();
// Stores whether the value is non-zero in a flag that nothing reads.
void cmd_set_option_flag(double value);
// A command with no effect.
void empty_function();
