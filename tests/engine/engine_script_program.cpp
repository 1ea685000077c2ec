// A test program on the engine: its own program entry (project settings as the launcher's,
// engine start) followed by the steps named on its command line, so that tests can drive the
// frame step, the end handler, the hand-over and the exit handlers of a real process.
//
// Steps: frames:N (N frame steps, printing "frame i" after each), press-quit:FILE (writes the
// two volume buttons into the button file), quit-off, debug, line:N, ini:NAME, put:S:K:V,
// line-put:FILE:N:TEXT (a line-file write), channel-open:N:FILE (for writing),
// channel-read:N:FILE (opened for reading), channel-line:N:TEXT, library:PATH:NAME (loads a shared
// library into the external-library tables), music:FILE (plays it, printing "music playing" or
// "no music"), shell:COMMAND (waits for it), run:PATH, end, exit:N, shutdown, command-line,
// print:TEXT, frame-state (upsets the per-frame drawing state, runs one frame step and prints what
// it left; the GL ops the step issues are printed on standard error), random (prints one random
// integer of 0 to 1000000); and late-end as the first step: an exit handler registered before
// engine start (so it runs after the end handler) that ends the program once more.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/gp2x_display.h"
#include "engine/engine.h"
#include "engine3d/commands_3d.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "gl/gl_context.h"
#include "runtime/core/random.h"
#include "runtime/core/runtime_error.h"
#include "runtime/files/external_libraries.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/ini_file.h"
#include "runtime/files/line_file.h"
#include "runtime/input/input_device.h"
#include "runtime/sound/sound_commands.h"

namespace {

__attribute__((constructor(101))) void init_static_objects() { init_engine_globals(); }

void end_from_exit_handler() {
  std::puts("late end");
  end_program();
}

std::string after(const std::string& step, size_t prefix) { return step.substr(prefix); }

bool starts(const std::string& step, const char* prefix) {
  return step.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text up to the first ":" of rest, which loses it and the ":".
std::string take_field(std::string& rest) {
  const size_t colon = rest.find(':');
  std::string field = rest.substr(0, colon);
  rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  return field;
}

void run_step(const std::string& step) {
  if (starts(step, "frames:")) {
    const int n = std::atoi(after(step, 7).c_str());
    for (int i = 1; i <= n; ++i) {
      show_frame();
      std::printf("frame %d\n", i);
      std::fflush(stdout);
    }
  } else if (starts(step, "press-quit:")) {
    const uint32_t word = (1u << kGp2xVolumeUp) | (1u << kGp2xVolumeDown);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    std::FILE* stream = std::fopen(after(step, 11).c_str(), "wb");
    if (stream != nullptr) {
      std::fwrite(bytes, 1, 4, stream);
      std::fclose(stream);
    }
  } else if (step == "quit-off") {
    quit_combination_enabled = 0;
  } else if (step == "debug") {
    debug_output = 1;
  } else if (starts(step, "line:")) {
    set_current_line(0.0, std::atof(after(step, 5).c_str()));
  } else if (starts(step, "ini:")) {
    cmd_ini_open(RtString(after(step, 4).c_str()));
  } else if (starts(step, "put:")) {
    const std::string rest = after(step, 4);
    const size_t a = rest.find(':');
    const size_t b = rest.find(':', a + 1);
    cmd_ini_put(RtString(rest.substr(0, a).c_str()),
                RtString(rest.substr(a + 1, b - a - 1).c_str()),
                RtString(rest.substr(b + 1).c_str()));
  } else if (starts(step, "line-put:")) {
    std::string rest = after(step, 9);
    const std::string file = take_field(rest);
    const double line = std::atof(take_field(rest).c_str());
    cmd_line_file_write(RtString(file.c_str()), line, RtString(rest.c_str()));
  } else if (starts(step, "channel-open:")) {
    std::string rest = after(step, 13);
    const double channel = std::atof(take_field(rest).c_str());
    cmd_file_open(channel, RtString(rest.c_str()), 0.0);
  } else if (starts(step, "channel-read:")) {
    std::string rest = after(step, 13);
    const double channel = std::atof(take_field(rest).c_str());
    cmd_file_open(channel, RtString(rest.c_str()), 1.0);
  } else if (starts(step, "channel-line:")) {
    std::string rest = after(step, 13);
    const double channel = std::atof(take_field(rest).c_str());
    cmd_file_write_line(channel, RtString(rest.c_str()));
  } else if (starts(step, "library:")) {
    std::string rest = after(step, 8);
    const std::string path = take_field(rest);
    library_handles.Append(dlopen(path.c_str(), RTLD_NOW));
    library_names.Append(RtString(rest.c_str()));
  } else if (starts(step, "music:")) {
    cmd_play_music(RtString(after(step, 6).c_str()));
    std::puts(current_music != nullptr ? "music playing" : "no music");
  } else if (starts(step, "shell:")) {
    RtString command(after(step, 6).c_str());
    double status = 0;
    cmd_shell_command(command, 1.0, 0.0, status);
  } else if (starts(step, "run:")) {
    cmd_run_program(RtString(after(step, 4).c_str()));
  } else if (step == "end") {
    cmd_end();
  } else if (starts(step, "exit:")) {
    std::exit(std::atoi(after(step, 5).c_str()));
  } else if (step == "shutdown") {
    engine_shutdown();
  } else if (step == "command-line") {
    std::printf("[%s]\n", cmd_command_line().CStr());
  } else if (step == "frame-state") {
    display.SetAlphaMode(100);
    renderer_2d->color_factor = 0.25f;
    renderer_2d->SetViewport(10, 20, 30, 40);
    cmd_set_second_texture_mode(4);
    scene_3d->SetStateFlag(1);
    const double before = frame_time;
    // The ops the frame step issues go to standard error.
    glSetOpPrinting(1);
    show_frame();
    glSetOpPrinting(0);
    const bool timers = previous_frame_time == before && frame_time >= previous_frame_time &&
                        start_time <= previous_frame_time;
    std::printf("alpha=%d factor=%g view=%d,%d,%d,%d texture=%d flag=%d timers=%d\n",
                display.alpha(), static_cast<double>(renderer_2d->color_factor),
                display.viewport_x(), display.viewport_y(), display.viewport_width(),
                display.viewport_height(), second_texture_mode, scene_3d->state_flag,
                timers ? 1 : 0);
  } else if (step == "random") {
    std::printf("random %.0f\n", cmd_random_int(1000000.0));
  } else if (starts(step, "print:")) {
    std::printf("%s\n", after(step, 6).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    command_line.AppendCString(argv[i]);
    command_line.AppendCString(" ");
  }
  // A library loaded into a static program (the handheld build) writes through a C library of
  // its own, whose buffer is not this one: line by line, the two outputs keep their order.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "library:", 8) == 0) {
      std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
      break;
    }
  }
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "late-end") == 0) {
    std::atexit(end_from_exit_handler);
    first = 2;
  }
  screen_width = 320;
  screen_height = 240;
  start_renderer_active = 1;
  frames_per_second = 60;
  engine_init(0, "engine-script");
  for (int i = first; i < argc; ++i) run_step(argv[i]);
  end_program();
}
