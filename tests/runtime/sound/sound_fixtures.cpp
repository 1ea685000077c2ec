// Test fixtures for the sound module: WAV, tracker-module and Ogg Vorbis files built in memory,
// the audio driver chosen through SDL's environment variables, and the disk driver's output.
#include "tests/runtime/sound/sound_fixtures.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/core/rt_string.h"
#include "runtime/files/media_pack.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"
#include "tests/support/test_folder.h"

#ifdef ZT_TEST_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace sound_test {

namespace {

void put_le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_le32(std::vector<uint8_t>& out, uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}

void put_be16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
  at[1] = static_cast<uint8_t>(v & 0xFF);
}

void put_text(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

}  // namespace

std::string make_test_dir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  const std::string dir = std::string(ZT_TEST_TMP) + "/sound/" + name;
  if (!remove_test_folder(dir)) ADD_FAILURE() << "cannot clear " << dir;
  if (!make_folders(dir)) ADD_FAILURE() << "cannot make " << dir;
  return dir;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> wav_file(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  put_text(out, "RIFF");
  put_le32(out, 36 + data_bytes);
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put_le32(out, 16);
  put_le16(out, 1);  // PCM
  put_le16(out, static_cast<uint32_t>(channels));
  put_le32(out, static_cast<uint32_t>(rate));
  put_le32(out, static_cast<uint32_t>(rate * channels * 2));
  put_le16(out, static_cast<uint32_t>(channels * 2));
  put_le16(out, 16);
  put_text(out, "data");
  put_le32(out, data_bytes);
  for (int16_t s : samples) put_le16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<int16_t> square_wave(int frames, int16_t level) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    int16_t v = (i / 50) % 2 == 0 ? level : static_cast<int16_t>(-level);
    samples.push_back(v);
    samples.push_back(v);
  }
  return samples;
}

std::vector<uint8_t> tracker_module() {
  const int kSampleBytes = 1024;
  std::vector<uint8_t> out(1084 + 1024 + kSampleBytes, 0);
  std::memcpy(out.data(), "sound test", 10);
  // Sample 1: 512 words, volume 64, looped over its whole length.
  uint8_t* sample = out.data() + 20;
  std::memcpy(sample, "square", 6);
  put_be16(sample + 22, kSampleBytes / 2);
  sample[24] = 0;
  sample[25] = 64;
  put_be16(sample + 26, 0);
  put_be16(sample + 28, kSampleBytes / 2);
  // The other 30 samples are empty with the usual loop length of one word.
  for (int i = 1; i < 31; ++i) put_be16(out.data() + 20 + i * 30 + 28, 1);
  out[950] = 1;    // song length: one position
  out[951] = 127;  // restart byte
  // Order table all pattern 0, then the four-channel tag.
  std::memcpy(out.data() + 1080, "M.K.", 4);
  // Pattern 0, row 0: sample 1 at period 428 on channels 0 and 1.
  for (int ch = 0; ch < 2; ++ch) {
    uint8_t* note = out.data() + 1084 + ch * 4;
    note[0] = static_cast<uint8_t>((1 & 0xF0) | ((428 >> 8) & 0x0F));
    note[1] = static_cast<uint8_t>(428 & 0xFF);
    note[2] = static_cast<uint8_t>((1 & 0x0F) << 4);
    note[3] = 0;
  }
  uint8_t* data = out.data() + 1084 + 1024;
  for (int i = 0; i < kSampleBytes; ++i) {
    data[i] = static_cast<uint8_t>((i / 16) % 2 == 0 ? 100 : -100);
  }
  return out;
}

std::vector<uint8_t> ogg_vorbis_file(double seconds) {
  std::vector<uint8_t> out;
#ifdef ZT_TEST_HAVE_VORBISENC
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, 44100, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  auto put_page = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comment, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comment);
  ogg_stream_packetin(&os, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) put_page(page);

  const int total = static_cast<int>(seconds * 44100.0);
  const int block = 1024;
  int done = 0;
  bool end_of_stream = false;
  while (!end_of_stream) {
    if (done < total) {
      int n = total - done < block ? total - done : block;
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i) {
        float v = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (done + i) / 44100.0));
        buffer[0][i] = v;
        buffer[1][i] = v;
      }
      vorbis_analysis_wrote(&vd, n);
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          put_page(page);
          if (ogg_page_eos(&page) != 0) end_of_stream = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
#else
  (void)seconds;
#endif
  return out;
}

bool has_music_decoder(const char* name) {
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
    if (std::strcmp(Mix_GetMusicDecoder(i), name) == 0) return true;
  }
  return false;
}

void use_audio_driver(const char* driver, const std::string& disk_file) {
  if (driver == nullptr) {
    unsetenv("SDL_AUDIODRIVER");
  } else {
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  if (!disk_file.empty()) {
    setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
}

std::vector<int16_t> read_samples(const std::string& path) {
  std::vector<int16_t> samples;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return samples;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  samples.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
  }
  return samples;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long file_size(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

SoundEngine::SoundEngine(const char* driver, const std::string& disk_file) {
  use_audio_driver(driver, disk_file);
  EXPECT_TRUE(create_media_packs());
  set_media_packs(RtString(), RtString());
  sound_device = new SoundDevice();
  sample_slots = new SampleSlot[kSampleSlotCount];
}

SoundEngine::~SoundEngine() { Shutdown(); }

void SoundEngine::Shutdown() {
  cmd_stop_music();
  // delete[] destroys the slots from the last to the first.
  delete[] sample_slots;
  sample_slots = nullptr;
  delete sound_device;
  sound_device = nullptr;
  if (media_packs[0] != nullptr || media_packs[1] != nullptr) delete_media_packs();
}

}  // namespace sound_test
