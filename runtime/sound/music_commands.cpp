// The music commands: one tune at a time, played looping through SDL_mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "runtime/sound/sound_commands.h"

Mix_Music* current_music = nullptr;

void cmd_play_music(const RtString& file_name) {
  if (current_music != nullptr) {
    Mix_FreeMusic(current_music);
    current_music = nullptr;
  }
  current_music = Mix_LoadMUS(file_name.CStr());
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
