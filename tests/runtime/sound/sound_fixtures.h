// Test fixtures for the sound module: sound and music files written by the tests, the audio
// driver set through the environment, and the samples the disk driver wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

// A fresh folder under the build's test folder, named after the running test.
std::string make_test_dir();

// Writes bytes to path; false on failure.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A PCM WAV file (16-bit) of interleaved samples.
std::vector<uint8_t> wav_file(int rate, int channels, const std::vector<int16_t>& samples);

// Interleaved stereo square wave of +level / -level, frames long, half period of 50 frames.
std::vector<int16_t> square_wave(int frames, int16_t level);

// A four-channel ProTracker module ("M.K.") whose one pattern starts a looped square-wave sample.
std::vector<uint8_t> tracker_module();

// An Ogg Vorbis file of a stereo tone, seconds long at 44100 Hz. Empty when the encoder is not
// available in this build.
std::vector<uint8_t> ogg_vorbis_file(double seconds);

// True when SDL_mixer lists the music decoder (such as "OGG", "MIKMOD", "WAVE").
bool has_music_decoder(const char* name);

// Selects SDL's audio driver for the next mixer open ("dummy", "disk", or a name that does
// not exist; null leaves SDL to pick one); for "disk" the output goes to disk_file without delay.
void use_audio_driver(const char* driver, const std::string& disk_file = std::string());

// The 16-bit samples of a raw file written by the disk driver.
std::vector<int16_t> read_samples(const std::string& path);

// Waits up to timeout_ms while probe() answers true; false when it still does.
template <typename Probe>
bool wait_while(Probe probe, int timeout_ms);

// Sleeps for ms milliseconds.
void sleep_ms(int ms);

// Size of a file in bytes, -1 when it does not exist.
long long file_size(const std::string& path);

// The sound part of the engine as engine start builds it (media-pack records with empty paths,
// the device on the chosen driver, 256 empty slots), torn down in shutdown order.
class SoundEngine {
 public:
  explicit SoundEngine(const char* driver, const std::string& disk_file = std::string());
  ~SoundEngine();
  SoundEngine(const SoundEngine&) = delete;
  SoundEngine& operator=(const SoundEngine&) = delete;
  // Shuts down now (music, slots last to first, device, records); later calls do nothing.
  void Shutdown();
};

template <typename Probe>
bool wait_while(Probe probe, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 2) {
    if (!probe()) return true;
    sleep_ms(2);
  }
  return !probe();
}

}  // namespace sound_test
