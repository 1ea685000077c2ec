// SampleSlot: loading, playing, querying and halting sound effects through SDL_mixer.
#include "runtime/sound/sample_slot.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "runtime/files/fopen_case.h"
#include "runtime/sound/sound_check.h"
#include "runtime/sound/sound_device.h"

SampleSlot* sample_slots = nullptr;

SampleSlot::SampleSlot() : chunk(nullptr) {}

SampleSlot::~SampleSlot() {
  if (chunk != nullptr) {
    Mix_FreeChunk(chunk);
  }
  chunk = nullptr;
}

int32_t SampleSlot::Load(SoundDevice*, const char* file_name, int32_t) {
  if (chunk != nullptr) {
    Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  // A lookup that found nothing leaves an empty name: there is nothing to open, and the case
  // search would only print its own failure lines on top of the lookup's.
  if (file_name == nullptr || file_name[0] == '\0') {
    return 1;
  }
  // Only a regular file is read; anything else (a FIFO, a device, a folder) is as a missing one.
  FILE* file = fopen_case_regular(file_name);
  if (file == nullptr) {
    return 1;
  }
  // The mixer decodes the whole file at once and leaves the stream open, also when the load
  // fails: it is closed here either way.
  SDL_RWops* stream = nullptr;
  if (check_sound_file(file, SoundUse::kEffect) == SoundFileCheck::kFits &&
      std::fseek(file, 0, SEEK_SET) == 0) {
    stream = SDL_RWFromFP(file, 1);
  }
  if (stream == nullptr) {
    std::fclose(file);
    return 1;
  }
  chunk = Mix_LoadWAV_RW(stream, 0);
  SDL_RWclose(stream);
  return 1;
}

int32_t SampleSlot::Play(int32_t, int32_t volume_percent, int32_t) {
  if (chunk == nullptr) {
    return -1;
  }
  int64_t volume = static_cast<int64_t>(volume_percent) * MIX_MAX_VOLUME / 100;
  // The mixer caps the volume at 128 itself; a negative one only asks for the current value.
  if (volume > MIX_MAX_VOLUME) volume = MIX_MAX_VOLUME;
  if (volume < -1) volume = -1;
  Mix_VolumeChunk(chunk, static_cast<int>(volume));
  return Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

int32_t SampleSlot::IsPlaying(int32_t channel) const {
  if (channel < 0 || channel >= kMixingChannels) {
    return 0;
  }
  return Mix_Playing(channel) != 0 ? 1 : 0;
}

int32_t SampleSlot::Stop() {
  Mix_HaltChannel(-1);
  return 1;
}
