// The start-up benchmark's reference: the least a program on SDL 1.2 and SDL_mixer does before
// it hands the machine to another, as the launcher does it. It opens and closes the audio as the
// engine does (the mixer's format and its 16 channels), waits until the given number of frame
// periods at 60 Hz have passed since it started, then starts the program given. It waits as the
// launcher's frame pacing does, in either vertical-sync mode: reading gettimeofday in a loop,
// without sleeping (the launcher's first frame is shown at once, each later one a period after
// the one before, so its start spends two periods waiting on the CPU).
//
//   zt_bench_startup_reference PERIODS PROGRAM
#include <SDL_mixer.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/sound/sound_device.h"

namespace {

// Milliseconds on gettimeofday's clock, as the engine's renderer clock reads them.
double now_ms() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double start = now_ms();
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PERIODS PROGRAM\n", argv[0]);
    return 2;
  }
  if (Mix_OpenAudio(kMixerFrequency, AUDIO_S16SYS, kMixerOutputChannels, kMixerChunkSamples) == 0) {
    Mix_AllocateChannels(kMixingChannels);
  }
  const double due = start + static_cast<double>(std::atoi(argv[1])) * (1000.0 / 60.0);
  while (now_ms() <= due) {
  }
  Mix_CloseAudio();
  execl(argv[2], argv[2], static_cast<char*>(nullptr));
  std::perror(argv[2]);
  return 127;
}
