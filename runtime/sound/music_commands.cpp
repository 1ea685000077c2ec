// The music commands: one tune at a time, played looping through SDL_mixer.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/files/fopen_case.h"
#include "runtime/sound/music_check.h"
#include "runtime/sound/sound_commands.h"

Mix_Music* current_music = nullptr;

namespace {

// Whether the named file, opened without waiting, fails the music check; a file that does not
// open is left to the mixer, which reports it. *file receives the file's status (its st_ino 0
// when it did not open).
bool refused_music_file(const char* name, struct stat* file) {
  file->st_ino = 0;
  FILE* stream = fopen_no_wait(name, "rb");
  if (stream == nullptr) return false;
  const bool refused = check_music_file(stream) != MusicFileCheck::kFits;
  if (fstat(fileno(stream), file) != 0) file->st_ino = 0;
  std::fclose(stream);
  return refused;
}

// Marks close-on-exec every descriptor of the process that is open on the file: the mixer
// opens the music file itself, without the flag, and keeps it open while the music plays, so
// that a program started meanwhile would inherit it.
void keep_from_started_programs(const struct stat& file) {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return;
  const int own = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat info;
    if (fstat(static_cast<int>(fd), &info) != 0 || info.st_dev != file.st_dev ||
        info.st_ino != file.st_ino) {
      continue;
    }
    const int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
      fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
  }
  closedir(listing);
}

}  // namespace

void cmd_play_music(const RtString& file_name) {
  if (current_music != nullptr) {
    Mix_FreeMusic(current_music);
    current_music = nullptr;
  }
  struct stat file;
  if (refused_music_file(file_name.CStr(), &file)) {
    // The mixer's message for a file it cannot open.
    Mix_SetError("Couldn't open '%s'", file_name.CStr());
  } else {
    current_music = Mix_LoadMUS(file_name.CStr());
    if (current_music != nullptr && file.st_ino != 0) keep_from_started_programs(file);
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
