// SoundDevice: opening and closing the SDL_mixer output.
#include "runtime/sound/sound_device.h"

#include <SDL_mixer.h>

// Construction opens the SDL_mixer output and allocates its mixing channels; destruction closes
// it, and the module pointer holds the engine's device.
SoundDevice* sound_device = nullptr;

SoundDevice::SoundDevice() : opened(0) {
  if (Mix_OpenAudio(kMixerFrequency, AUDIO_S16SYS, kMixerOutputChannels, kMixerChunkSamples) < 0) {
    // When the open fails, no channels are allocated and opened stays 0.
    return;
  }
  Mix_AllocateChannels(kMixingChannels);
  opened = 1;
}

SoundDevice::~SoundDevice() { Mix_CloseAudio(); }
