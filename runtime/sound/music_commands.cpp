// The music commands: one tune at a time, played looping through SDL_mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "runtime/files/fopen_case.h"
#include "runtime/sound/music_check.h"
#include "runtime/sound/sound_commands.h"

Mix_Music* current_music = nullptr;

namespace {

// Whether the named file, opened without waiting, fails the music check; a file that does not
// open is left to the mixer, which reports it.
bool refused_music_file(const char* name) {
  FILE* stream = fopen_no_wait(name, "rb");
  if (stream == nullptr) return false;
  const bool refused = check_music_file(stream) != MusicFileCheck::kFits;
  std::fclose(stream);
  return refused;
}

}  // namespace

void cmd_play_music(const RtString& file_name) {
  if (current_music != nullptr) {
    Mix_FreeMusic(current_music);
    current_music = nullptr;
  }
  if (refused_music_file(file_name.CStr())) {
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
