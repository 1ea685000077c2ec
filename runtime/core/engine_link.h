// The engine lifecycle as the modules below it need it: the end handler that a runtime error
// calls, and the debug-output setting.
//
// The engine lifecycle (engine/, target zt_engine) defines these; the runtime only declares
// them, so that nothing below the engine depends on it. Unit tests of modules that end the
// program link a stand-in end handler instead (tests/support/).
#pragma once

#include <cstdint>

// Ends the program: shuts the engine down and hands over to the menu program. Does not return.
[[noreturn]] void end_program();

// Non-zero: the end handler prints the "-End On Line" report; some commands print more.
extern int32_t debug_output;
