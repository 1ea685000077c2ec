// The movie commands: movies play only on Win32, so each one just says so.
#include <cstdio>

#include "runtime/sound/sound_commands.h"

namespace {

const char kNoMovies[] = "PLAYMOVIE + LOOPMOVIE only on Win32";

}  // namespace

double cmd_movie_stub() {
  std::puts(kNoMovies);
  return 0.0;
}

void cmd_play_movie(const RtString&) { std::puts(kNoMovies); }

void cmd_loop_movie(const RtString&) { std::puts(kNoMovies); }
