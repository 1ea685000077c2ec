// The start-up benchmark's reference: the least a program on SDL 1.2 and SDL_mixer does before
// it hands the machine to another, as the launcher does it. It opens and closes the audio as the
// engine does (the mixer's format and its 16 channels), waits until the given number of frame
// periods at 60 Hz have passed since it started (the launcher's first frame is shown at once,
// each later one a period after the one before), then starts the program given.
//
//   zt_bench_startup_reference PERIODS PROGRAM
#include <SDL_mixer.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/sound/sound_device.h"

int main(int argc, char** argv) {
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PERIODS PROGRAM\n", argv[0]);
    return 2;
  }
  if (Mix_OpenAudio(kMixerFrequency, AUDIO_S16SYS, kMixerOutputChannels, kMixerChunkSamples) == 0) {
    Mix_AllocateChannels(kMixingChannels);
  }
  const long long wait_ns = std::atoll(argv[1]) * 1000000000LL / 60;
  due.tv_sec += static_cast<time_t>(wait_ns / 1000000000LL);
  due.tv_nsec += static_cast<long>(wait_ns % 1000000000LL);
  if (due.tv_nsec >= 1000000000L) {
    due.tv_sec += 1;
    due.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
  }
  Mix_CloseAudio();
  execl(argv[2], argv[2], static_cast<char*>(nullptr));
  std::perror(argv[2]);
  return 127;
}
