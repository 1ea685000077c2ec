// The engine's small commands: END, starting another program, the command line (and main's
// collecting of it), the sleep, the shell command and the commands without effect.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/engine.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"
#include "runtime/core/runtime_error.h"

namespace {

// Only cmd_set_option_flag writes it, always as 1 or 0.
uint8_t option_flag = 0;

}  // namespace

void cmd_end() {
  // The error code has to be set first, because end_program never returns: it runs the end
  // handler's steps and then ends the process.
  set_runtime_error(0.0);
  end_program();
}

void cmd_run_program(const RtString& path) {
  // Shutdown comes before the save, and both come before execl, which does not return when it
  // succeeds; the path also serves as argument 0.
  engine_shutdown();
  save_before_handover();
  execl(path.CStr(), path.CStr(), static_cast<char*>(nullptr));
  // This line is reached only when execl failed.
  std::printf("failed to call: %s\n", path.CStr());
  cmd_end();
}

void collect_command_line(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    // Arguments "a" and "b" give "a b ", with a blank after the last one too.
    command_line.AppendCString(argv[i]);
    command_line.AppendCString(" ");
  }
}

RtString cmd_command_line() { return command_line; }

timespec sleep_interval(uint32_t ms) {
  timespec interval;
  interval.tv_sec = static_cast<time_t>(ms / 1000u);
  // 2500 ms gives 2 s and 500,000,000 ns, so the nanoseconds always stay below one second.
  interval.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
  return interval;
}

void cmd_sleep_ms(double ms) {
  const timespec interval = sleep_interval(to_uint32(ms));
  nanosleep(&interval, nullptr);
}

double cmd_shell_command(RtString& command, double wait, double unused, double& result) {
  static_cast<void>(unused);
  const bool was_active = renderer_2d != nullptr && renderer_2d->active != 0;
  if (renderer_2d != nullptr) renderer_2d->ClearActive();
  // The suffix is appended to the caller's own string, not to a copy.
  if (wait == 0.0) command.AppendCString(" &");
  result = static_cast<double>(std::system(command.CStr()));
  if (was_active) renderer_2d->SetActive();
  return 1.0;
}

uintptr_t get_platform_handle() { return platform_handle; }

void cmd_set_option_flag(double value) { option_flag = value != 0.0 ? 1 : 0; }

void empty_function() {}
