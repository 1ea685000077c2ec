// SoundDevice: the engine's open SDL_mixer output, and the module pointer that holds it.
//
// The mixer runs at 44100 Hz, signed 16-bit samples in the machine's byte order, stereo, with a
// 256-sample buffer and 16 mixing channels. SDL mixes in its own audio thread.
#pragma once

#include <cstdint>

class SoundDevice {
 public:
  // Opens the mixer and allocates its 16 channels; `opened` stays 0 when the open fails.
  SoundDevice();
  // Closes the mixer, also when it never opened.
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // 1 when the mixer was opened and its channels allocated, else 0.
  int32_t opened;
};

// Output rate in Hz.
constexpr int kMixerFrequency = 44100;
// Output channels (stereo).
constexpr int kMixerOutputChannels = 2;
// Samples per mixing buffer.
constexpr int kMixerChunkSamples = 256;
// Mixing channels allocated once the mixer is open.
constexpr int kMixingChannels = 16;

// The engine's mixer; created by engine start, deleted by engine shutdown.
extern SoundDevice* sound_device;
