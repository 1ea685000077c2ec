// The engine's part of runtime/core/engine_link.h for unit tests that do not link the engine:
// the end handler reports the stored error on standard error and ends the process with status
// 64 + the error code, so that a test can observe the end in a child process (EXPECT_EXIT);
// the debug-output setting starts off, as the engine's does.
#include <cstdio>
#include <cstdlib>

#include "runtime/core/runtime_error.h"

int32_t debug_output = 0;

void end_program() {
  std::fflush(stdout);
  std::fprintf(stderr, "end_program: error %g line %g\n", error_code, error_line);
  std::fflush(stderr);
  std::_Exit(64 + static_cast<int>(error_code));
}
