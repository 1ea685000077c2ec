// Test fixtures for the sound module: sound and music files written by the tests, the audio
// driver set through the environment, and the samples the disk driver wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/sound/sound_check.h"

namespace sound_test {

// A fresh folder under the build's test folder, named after the running test.
std::string make_test_dir();

// Writes bytes to path; false on failure.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A PCM WAV file (16-bit) of interleaved samples.
std::vector<uint8_t> wav_file(int rate, int channels, const std::vector<int16_t>& samples);

// An AIFF file ("FORM" ... "AIFF") of frames frames of 8-bit or 16-bit samples: a "COMM" chunk
// of these fields (the rate as an 80-bit extended float) and an "SSND" chunk.
std::vector<uint8_t> aiff_file(double rate, int channels, int bits, int frames);

// A Creative Voice file of one block of 8-bit mono samples at 1000000 / (256 - time_constant) Hz.
std::vector<uint8_t> voice_file(int time_constant, int samples);
// A Creative Voice file of these blocks (each its type byte, 24-bit size and contents as given),
// then an end block.
std::vector<uint8_t> voice_file_of(const std::vector<std::vector<uint8_t>>& blocks);
// A Creative Voice block: the type, its 24-bit size (the contents' size unless given) and the
// contents.
std::vector<uint8_t> voice_block(uint8_t type, const std::vector<uint8_t>& contents,
                                 int64_t size = -1);

// An 8SVX file ("FORM" ... "8SVX") of a "VHDR" chunk of the rate and a "BODY" chunk of samples
// 8-bit samples.
std::vector<uint8_t> svx_file(int rate, int samples);

// A RIFF/WAVE file of 4-bit MS ADPCM (encoding 2) or IMA ADPCM (0x11): three blocks of
// block_align bytes (of 1024 when it is 0, the format's field still 0) of decodable data.
std::vector<uint8_t> adpcm_wav_file(int encoding, int channels, int block_align);

// A FLAC file of 16-bit samples (a tone with noise), frames long, encoded by libFLAC in blocks of
// block_frames frames.
std::vector<uint8_t> flac_file(int rate, int channels, int frames, int block_frames);

// An MP3 file of silent MPEG-1 layer III frames at 44100 Hz, 128 kbit/s.
std::vector<uint8_t> mp3_file(int frames);

// A MIDI file of one track playing eight notes.
std::vector<uint8_t> midi_file();

// Interleaved stereo square wave of +level / -level, frames long, half period of 50 frames.
std::vector<int16_t> square_wave(int frames, int16_t level);

// A four-channel ProTracker module ("M.K.") whose one pattern starts a looped square-wave sample.
std::vector<uint8_t> tracker_module();

// An Ogg Vorbis file of a tone, seconds long at 44100 Hz, one logical stream of that serial
// number; its identification header says rate_field Hz when that is given. Empty when the encoder
// is not available in this build.
std::vector<uint8_t> ogg_vorbis_file(double seconds, int channels = 2, int64_t rate_field = -1,
                                     int serial = 1);
// The Ogg file with the first page of a logical stream that is not Vorbis in front of it: the
// mixer's Ogg reader passes over that stream. Empty when the Ogg library is not available.
std::vector<uint8_t> with_foreign_ogg_stream(const std::vector<uint8_t>& ogg);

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

// The number of descriptors the process has open, and how many of them are not close-on-exec.
struct OpenDescriptors {
  int open = 0;
  int inherited = 0;
};
OpenDescriptors open_descriptors();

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

// What a load in a child process with a mixer of its own did: its status (1 when the file was
// loaded, 0 when not, 128 + the signal when the child crashed or, SIGALRM, hung) and what it
// printed.
struct ChildLoad {
  int status = -1;
  std::string out;
};

// Loads the file `name` of folder dir (the child's current folder) in a child process: as music
// with cmd_play_music, or as a sound effect with cmd_load_sound into slot 0 and played; then lets
// the mixer run for a moment. The child is ended by an alarm after 20 s.
ChildLoad load_in_child(const std::string& dir, const std::string& name, SoundUse use);

template <typename Probe>
bool wait_while(Probe probe, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 2) {
    if (!probe()) return true;
    sleep_ms(2);
  }
  return !probe();
}

}  // namespace sound_test
