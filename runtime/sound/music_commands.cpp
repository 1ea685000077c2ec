// The music commands: one tune at a time, played looping through SDL_mixer from the stream that
// passed the music check.
#include <SDL.h>
#include <SDL_mixer.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "runtime/files/fopen_case.h"
#include "runtime/sound/sound_check.h"
#include "runtime/sound/sound_commands.h"

Mix_Music* current_music = nullptr;

namespace {

// The stream the current music plays from; the mixer reads it while the music plays and never
// closes it.
SDL_RWops* music_stream = nullptr;

// The type the mixer's load by name takes from the file name's extension (letter case ignored);
// MUS_NONE where it tells the type by the file's first bytes.
Mix_MusicType type_of_extension(const char* file_name) {
  const char* dot = std::strrchr(file_name, '.');
  if (dot == nullptr) return MUS_NONE;
  const char* extension = dot + 1;
  struct Extension {
    const char* name;
    Mix_MusicType type;
  };
  static const Extension kExtensions[] = {
      {"wav", MUS_WAV},   {"mid", MUS_MID}, {"midi", MUS_MID}, {"kar", MUS_MID},  {"ogg", MUS_OGG},
      {"flac", MUS_FLAC}, {"mp3", MUS_MP3}, {"mpg", MUS_MP3},  {"mpeg", MUS_MP3}, {"mad", MUS_MP3},
  };
  for (const Extension& e : kExtensions) {
    if (strcasecmp(extension, e.name) == 0) return e.type;
  }
  return MUS_NONE;
}

// The decoder the music check holds a file of that type against.
MusicDecoder decoder_of(Mix_MusicType type) {
  switch (type) {
    case MUS_NONE: return MusicDecoder::kByContent;
    case MUS_WAV: return MusicDecoder::kWave;
    case MUS_OGG: return MusicDecoder::kOggVorbis;
    case MUS_FLAC: return MusicDecoder::kFlac;
    default: return MusicDecoder::kOwnRate;
  }
}

// The named file opened close-on-exec without waiting, at its start, when it passes the music
// check for the decoder of that type; else null, with the mixer's message for a file it cannot
// open.
FILE* open_checked_music(const char* name, Mix_MusicType type) {
  FILE* file = fopen_no_wait(name, "rb");
  if (file != nullptr && (check_music_file(file, decoder_of(type)) != SoundFileCheck::kFits ||
                          std::fseek(file, 0, SEEK_SET) != 0)) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr) Mix_SetError("Couldn't open '%s'", name);
  return file;
}

// The current music loaded from the checked file, or null; the stream is kept while it plays
// and closed here when the load fails.
Mix_Music* load_music(const char* name) {
  const Mix_MusicType type = type_of_extension(name);
  FILE* file = open_checked_music(name, type);
  if (file == nullptr) return nullptr;
  SDL_RWops* stream = SDL_RWFromFP(file, 1);
  if (stream == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  Mix_Music* music = Mix_LoadMUSType_RW(stream, type, 0);
  if (music == nullptr) {
    SDL_RWclose(stream);
    return nullptr;
  }
  music_stream = stream;
  return music;
}

}  // namespace

void cmd_play_music(const RtString& file_name) {
  cmd_stop_music();
  current_music = load_music(file_name.CStr());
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
  if (music_stream != nullptr) SDL_RWclose(music_stream);
  music_stream = nullptr;
}
