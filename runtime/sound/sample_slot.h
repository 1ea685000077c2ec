// SampleSlot: one loaded sound effect, and the engine's table of 256 slots.
//
// A slot holds at most one SDL_mixer chunk. Sounds are found through the case-insensitive open,
// so a file whose name differs only in letter case loads too.
#pragma once

#include <cstdint>

struct Mix_Chunk;
class SoundDevice;

class SampleSlot {
 public:
  // An empty slot.
  SampleSlot();
  // Frees the loaded sound.
  ~SampleSlot();
  SampleSlot(const SampleSlot&) = delete;
  SampleSlot& operator=(const SampleSlot&) = delete;

  // Frees the old sound and loads file_name (a readable path). Returns 1, also when the load
  // failed and the slot is left empty; an empty name is not opened at all, and a file the sound
  // check refuses (sound_check.h) is not loaded. The file is closed again in either case. The
  // device and the buffer count are not used.
  int32_t Load(SoundDevice* device, const char* file_name, int32_t buffer_count);
  // Sets the sound's volume to volume_percent * 128 / 100 and starts it once on the first free
  // mixing channel. The channel, or -1 for an empty slot or when no channel is free. The pan and
  // the last argument are not used.
  int32_t Play(int32_t pan, int32_t volume_percent, int32_t unused);
  // 1 while mixing channel `channel` plays anything, else 0 (also for -1 and channels outside
  // the mixer). The slot's own sound is not consulted.
  int32_t IsPlaying(int32_t channel) const;
  // Halts every mixing channel; returns 1.
  int32_t Stop();

  // The loaded sound, or null.
  Mix_Chunk* chunk;
};

// Number of slots in the engine's table.
constexpr int kSampleSlotCount = 256;

// The engine's slot table (kSampleSlotCount slots); created by engine start.
extern SampleSlot* sample_slots;
