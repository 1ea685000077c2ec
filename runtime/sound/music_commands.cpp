// The music commands: one tune at a time, played looping through SDL_mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "runtime/files/fopen_case.h"
#include "runtime/sound/sound_commands.h"

Mix_Music* current_music = nullptr;

namespace {

// Whether the name opens as something other than a regular file (a FIFO, a device, a folder),
// found without waiting at the open: the mixer's own open would wait on a FIFO, and its reads
// would never end on a device.
bool opens_as_no_regular_file(const char* name) {
  FILE* stream = fopen_no_wait(name, "rb");
  if (stream == nullptr) return false;
  stream = keep_if_regular(stream);
  if (stream == nullptr) return true;
  std::fclose(stream);
  return false;
}

}  // namespace

void cmd_play_music(const RtString& file_name) {
  if (current_music != nullptr) {
    Mix_FreeMusic(current_music);
    current_music = nullptr;
  }
  if (opens_as_no_regular_file(file_name.CStr())) {
    // The mixer's message for a file it cannot open.
    Mix_SetError("Couldn't open '%s'", file_name.CStr());
  } else {
    current_music = Mix_LoadMUS(file_name.CStr());
  }
  if (current_music != nullptr) {
    Mix_PlayMusic(current_music, -1);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    return;
  }
  std::puts("PLAYMUSIC:");
  std::puts(SDL_GetError());
}

void cmd_stop_music() {
  if (current_music != nullptr) {
    Mix_FreeMusic(current_music);
  }
  current_music = nullptr;
}
