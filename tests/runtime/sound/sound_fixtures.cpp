// Test fixtures for the sound module: WAV, tracker-module and Ogg Vorbis files built in memory,
// the audio driver chosen through SDL's environment variables, and the disk driver's output.
#include "tests/runtime/sound/sound_fixtures.h"

#include <FLAC/stream_encoder.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// Appends the low 16 bits of v, least significant byte first; any higher bits of v are dropped.
void put_le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Writes the two 16-bit halves low half first, which gives four bytes least significant first:
// 0x12345678 becomes 78 56 34 12.
void put_le32(std::vector<uint8_t>& out, uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}

// Overwrites two bytes at `at`, high byte first, in a buffer that must already hold them;
// tracker_module uses it to fill fields at fixed offsets.
void put_be16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
  at[1] = static_cast<uint8_t>(v & 0xFF);
}

void put_text(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

// Appending form of the big-endian writer, used for the IFF, AIFF and MIDI chunk fields.
void put_be16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// High half first, so 0x12345678 becomes 12 34 56 78.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  put_be16(out, v >> 16);
  put_be16(out, v & 0xFFFF);
}

// The 80-bit IEEE extended float of a positive value.
void put_extended(std::vector<uint8_t>& out, double value) {
  // frexp gives a fraction in [0.5, 1), and ldexp by 64 turns it into a 64-bit mantissa whose top
  // bit is set. The format puts the binary point after that bit, so the stored exponent is one
  // less, plus the bias 16383. For 44100 (0xAC44) the exponent is 16, stored as 0x400E, and the
  // mantissa is 0xAC44 followed by six zero bytes.
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
  put_be16(out, static_cast<uint32_t>(exponent - 1 + 16383));
  put_be32(out, static_cast<uint32_t>(mantissa >> 32));
  put_be32(out, static_cast<uint32_t>(mantissa & 0xFFFFFFFFu));
}

// A tone with noise from a fixed sequence: each value is a 16-bit sample.
int16_t noisy_tone(int i, uint32_t* noise) {
  *noise = *noise * 1103515245u + 12345u;
  // Sine of amplitude 8000 with a period of 20π (about 63) samples.
  const double tone = 8000.0 * std::sin(i / 10.0);
  // The noise is the upper half of the linear congruential state taken mod 4000, so a value lies
  // between -8000 and 11999 and fits int16. The caller owns the state, so the same seed always
  // gives the same sequence.
  return static_cast<int16_t>(tone + static_cast<double>((*noise >> 16) % 4000));
}

}  // namespace

// Must run inside a test body, because it reads current_test_info. Characters other than letters
// and digits become '_': suite "Sound" with test "Loads/1" gives "Sound_Loads_1".
std::string make_test_dir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  const std::string dir = std::string(ZT_TEST_TMP) + "/sound/" + name;
  // A folder left by an earlier run is removed first. Failures are only recorded as non-fatal, and
  // the path is returned anyway.
  if (!remove_test_folder(dir)) ADD_FAILURE() << "cannot clear " << dir;
  if (!make_folders(dir)) ADD_FAILURE() << "cannot make " << dir;
  return dir;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty vector skips fwrite, since its data() may be null.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, because buffered write errors may only appear when the file is
  // closed.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> wav_file(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  // Two bytes per interleaved sample: 100 stereo frames are 200 samples and 400 data bytes.
  uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  put_text(out, "RIFF");
  // The RIFF size counts everything after its own 8-byte header: 36 bytes of header fields plus
  // the data, 436 in the example above.
  put_le32(out, 36 + data_bytes);
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put_le32(out, 16);
  put_le16(out, 1);  // PCM
  put_le16(out, static_cast<uint32_t>(channels));
  put_le32(out, static_cast<uint32_t>(rate));
  // Byte rate, then block align: one frame of 16-bit samples on every channel.
  put_le32(out, static_cast<uint32_t>(rate * channels * 2));
  put_le16(out, static_cast<uint32_t>(channels * 2));
  put_le16(out, 16);
  put_text(out, "data");
  put_le32(out, data_bytes);
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (int16_t s : samples) put_le16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<uint8_t> aiff_file(double rate, int channels, int bits, int frames) {
  std::vector<uint8_t> out;
  // frames × channels × bytes per sample: 100 stereo 16-bit frames give 400 bytes.
  const uint32_t bytes = static_cast<uint32_t>(frames * channels * (bits / 8));
  put_text(out, "FORM");
  // FORM size: the "AIFF" tag, the COMM chunk header and its 18-byte body, the SSND chunk header
  // and its two 4-byte fields, then the sound bytes; 446 in the example above.
  put_be32(out, 4 + 8 + 18 + 8 + 8 + bytes);
  put_text(out, "AIFF");
  put_text(out, "COMM");
  put_be32(out, 18);
  put_be16(out, static_cast<uint32_t>(channels));
  put_be32(out, static_cast<uint32_t>(frames));
  put_be16(out, static_cast<uint32_t>(bits));
  put_extended(out, rate);
  put_text(out, "SSND");
  put_be32(out, 8 + bytes);
  // Offset and block size are zero, so the sound bytes start right after these two fields.
  put_be32(out, 0);
  put_be32(out, 0);
  // Runs of 40 bytes alternate between 200 and 40 whatever the bit depth, so a 16-bit sample is
  // built from two such bytes.
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((i / 40) % 2 ? 40 : 200));
  return out;
}

std::vector<uint8_t> voice_file(int time_constant, int samples) {
  std::vector<uint8_t> out;
  put_text(out, "Creative Voice File\x1a");
  // The 20-byte signature plus these three 16-bit fields make a 26-byte header; that size is
  // written first, as the data offset.
  put_le16(out, 26);
  put_le16(out, 0x010A);
  put_le16(out, 0x1129);
  // The block size counts the time-constant byte and the codec byte as well as the samples.
  const uint32_t size = static_cast<uint32_t>(samples + 2);
  out.push_back(1);
  out.push_back(static_cast<uint8_t>(size & 0xFF));
  out.push_back(static_cast<uint8_t>((size >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>((size >> 16) & 0xFF));
  out.push_back(static_cast<uint8_t>(time_constant));
  out.push_back(0);  // unpacked 8-bit samples
  // Runs of 20 unsigned samples alternate between 196 and 60 around the 128 midpoint.
  for (int i = 0; i < samples; ++i) out.push_back(static_cast<uint8_t>((i / 20) % 2 ? 60 : 196));
  // Terminator block of type 0.
  out.push_back(0);
  return out;
}

std::vector<uint8_t> voice_block(uint8_t type, const std::vector<uint8_t>& contents, int64_t size) {
  // A size of 0 or more overrides the contents' length, so a test can declare a size that
  // disagrees with the bytes. Only the low 24 bits are stored: 0x1000005 is written as 5.
  const uint32_t length =
      size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(contents.size());
  std::vector<uint8_t> out = {type, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length >> 16)};
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

std::vector<uint8_t> voice_file_of(const std::vector<std::vector<uint8_t>>& blocks) {
  // voice_file(200, 0) is 33 bytes. Cutting it to 26 keeps only the header and drops the empty
  // data block and its terminator, so this function adds its own terminator after the given
  // blocks.
  std::vector<uint8_t> out = voice_file(200, 0);
  out.resize(26);
  for (const std::vector<uint8_t>& block : blocks)
    out.insert(out.end(), block.begin(), block.end());
  out.push_back(0);
  return out;
}

std::vector<uint8_t> svx_file(int rate, int samples) {
  std::vector<uint8_t> out;
  put_text(out, "FORM");
  // "8SVX" tag, VHDR header and its 20-byte body, BODY header, the samples and a pad byte when
  // their count is odd: 101 samples give 142.
  put_be32(out, static_cast<uint32_t>(4 + 8 + 20 + 8 + samples + samples % 2));
  put_text(out, "8SVX");
  put_text(out, "VHDR");
  put_be32(out, 20);
  put_be32(out, static_cast<uint32_t>(samples));  // one-shot samples
  put_be32(out, 0);                               // repeated samples
  put_be32(out, 32);                              // samples per cycle
  put_be16(out, static_cast<uint32_t>(rate));
  out.push_back(1);  // octaves
  out.push_back(0);  // no compression
  put_be32(out, 0x10000);
  put_text(out, "BODY");
  put_be32(out, static_cast<uint32_t>(samples));
  // Signed samples of ±60 in runs of 20; the cast stores -60 as 196.
  for (int i = 0; i < samples; ++i) out.push_back(static_cast<uint8_t>((i / 20) % 2 ? 60 : -60));
  // The pad byte keeps the chunk at an even length, while BODY's size field still holds the odd
  // count.
  if (samples % 2 != 0) out.push_back(0);
  return out;
}

std::vector<uint8_t> adpcm_wav_file(int encoding, int channels, int block_align) {
  // Blocks of block_align bytes (1024 when it is 0).
  const uint32_t block_bytes = block_align > 0 ? static_cast<uint32_t>(block_align) : 1024;
  // The format body is built on its own so that its length is known for the chunk size and the
  // RIFF size.
  std::vector<uint8_t> format;
  put_le16(format, static_cast<uint32_t>(encoding));
  put_le16(format, static_cast<uint32_t>(channels));
  put_le32(format, 22050);
  // Byte rate at 4 bits per sample: 22050 × channels / 2.
  put_le32(format, 22050 * static_cast<uint32_t>(channels) / 2);
  put_le16(format, static_cast<uint32_t>(block_align));
  put_le16(format, 4);
  std::vector<uint8_t> data;
  uint32_t noise = 7;
  // Encoding 2 gets the MS ADPCM layout; every other value gets the IMA layout.
  if (encoding == 2) {
    // Extra bytes, samples a block, then the seven standard coefficient pairs.
    const int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                        {240, 0}, {460, -208}, {392, -232}};
    // Extra-byte count: 2 for samples per block, 2 for the coefficient count and 7 × 4 for the
    // pairs, which makes 32.
    put_le16(format, 32);
    // Each channel's 7-byte block header carries two whole samples, and every other byte holds two
    // nibbles: 1024-byte blocks in stereo give (1024 - 14) × 2 / 2 + 2 = 1012.
    put_le16(format, (block_bytes - 7 * static_cast<uint32_t>(channels)) * 2 /
                             static_cast<uint32_t>(channels) +
                         2);
    put_le16(format, 7);
    for (const auto& pair : coefficients) {
      put_le16(format, static_cast<uint16_t>(pair[0]));
      put_le16(format, static_cast<uint16_t>(pair[1]));
    }
    // After the per-channel predictor bytes come 3 × channels 16-bit fields. The first is 16 and
    // all the others are 0.
    for (int block = 0; block < 3; ++block) {
      // Each channel's predictor (0), delta (16) and two samples, then the nibbles.
      for (int c = 0; c < channels; ++c) data.push_back(0);
      for (int c = 0; c < 3 * channels; ++c) put_le16(data, c == 0 ? 16 : 0);
      // Noise bytes fill the block up to the next multiple of block_bytes, so each block ends on a
      // boundary. With i fixed at 0 the tone term is 0, and only the noise varies.
      while (data.size() % block_bytes != 0)
        data.push_back(static_cast<uint8_t>(noisy_tone(0, &noise)));
    }
  } else {
    // The IMA extra data is 2 bytes: the samples-per-block field alone.
    put_le16(format, 2);
    // Each channel's 4-byte header holds one whole sample: 1024-byte blocks in stereo give (1024 -
    // 8) × 2 / 2 + 1 = 1017.
    put_le16(format, (block_bytes - 4 * static_cast<uint32_t>(channels)) * 2 /
                             static_cast<uint32_t>(channels) +
                         1);
    for (int block = 0; block < 3; ++block) {
      // Each channel's first sample and step index, then the nibbles.
      for (int c = 0; c < channels; ++c) put_le32(data, 0);
      while (data.size() % block_bytes != 0)
        data.push_back(static_cast<uint8_t>(noisy_tone(0, &noise)));
    }
  }
  std::vector<uint8_t> out;
  put_text(out, "RIFF");
  // The RIFF size counts "WAVE", the fmt chunk header and body, and the data chunk header and
  // body.
  put_le32(out, static_cast<uint32_t>(4 + 8 + format.size() + 8 + data.size()));
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put_le32(out, static_cast<uint32_t>(format.size()));
  out.insert(out.end(), format.begin(), format.end());
  put_text(out, "data");
  put_le32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> flac_file(int rate, int channels, int frames, int block_frames) {
  std::vector<uint8_t> out;
  // An empty result means the encoder could not be made, initialised or run.
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  if (encoder == nullptr) return out;
  FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels));
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(rate));
  FLAC__stream_encoder_set_blocksize(encoder, static_cast<uint32_t>(block_frames));
  FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<uint64_t>(frames));
  auto write = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                  uint32_t, void* data) {
    // The client data is `out`, so every encoded byte is appended to it in order.
    auto* bytes_out = static_cast<std::vector<uint8_t>*>(data);
    bytes_out->insert(bytes_out->end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  };
  // No seek callback: the encoder cannot go back to fill in the STREAMINFO, so the estimate above
  // stands, which is exact.
  if (FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &out) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    FLAC__stream_encoder_delete(encoder);
    return std::vector<uint8_t>();
  }
  // frames counts frames per channel; the buffer holds them interleaved.
  std::vector<FLAC__int32> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  uint32_t noise = 1;
  for (size_t i = 0; i < samples.size(); ++i) {
    // The tone index advances per interleaved value, so the channels of one frame get different
    // values.
    samples[i] = noisy_tone(static_cast<int>(i), &noise);
  }
  // finish flushes the last partial block; it is skipped when processing fails, and the encoder is
  // deleted in both cases.
  const bool encoded = FLAC__stream_encoder_process_interleaved(encoder, samples.data(),
                                                                static_cast<uint32_t>(frames)) &&
                       FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
  if (!encoded) out.clear();
  return out;
}

std::vector<uint8_t> mp3_file(int frames) {
  // Frame header: sync, MPEG-1 layer III without CRC, 128 kbit/s, 44100 Hz, joint stereo; 417
  // bytes a frame. Side information and main data of zeros decode to silence.
  const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};
  std::vector<uint8_t> out;
  // Each frame is the 4-byte header followed by 413 zero bytes: 10 frames make 4170 bytes.
  for (int f = 0; f < frames; ++f) {
    out.insert(out.end(), header, header + 4);
    out.resize(out.size() + 417 - 4, 0);
  }
  return out;
}

std::vector<uint8_t> midi_file() {
  std::vector<uint8_t> track;
  // Notes 60 to 67 play one after another, each lasting 48 ticks, half a quarter note at 96 ticks.
  for (uint8_t note = 60; note < 68; ++note) {
    // Delta time 0, note on at velocity 100; 48 ticks later, note off.
    track.insert(track.end(), {0, 0x90, note, 100, 48, 0x80, note, 0});
  }
  // End-of-track meta event: eight 8-byte note pairs plus these 4 bytes give a track of 68 bytes.
  track.insert(track.end(), {0, 0xFF, 0x2F, 0});
  std::vector<uint8_t> out;
  put_text(out, "MThd");
  put_be32(out, 6);
  put_be16(out, 0);  // one track
  put_be16(out, 1);
  put_be16(out, 96);  // ticks a quarter note
  put_text(out, "MTrk");
  put_be32(out, static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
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
  // 20-byte title, 31 sample headers of 30 bytes ending at 950, song length and restart bytes, a
  // 128-byte order table, the tag at 1080, one pattern of 64 rows × 4 channels × 4 bytes, then the
  // sample: 3132 zeroed bytes in all.
  std::vector<uint8_t> out(1084 + 1024 + kSampleBytes, 0);
  std::memcpy(out.data(), "sound test", 10);
  // Sample 1: 512 words, volume 64, looped over its whole length.
  uint8_t* sample = out.data() + 20;
  std::memcpy(sample, "square", 6);
  // Lengths are in 16-bit words: 1024 bytes are 512 words. Finetune is 0, then volume 64, loop
  // start 0 and loop length 512 words.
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
    // 428 is 0x1AC, so the cell is 01 AC 10 00: the sample number's high nibble (0) and the
    // period's top nibble, the period's low byte, the sample's low nibble with effect 0, and
    // effect parameter 0.
    note[0] = static_cast<uint8_t>((1 & 0xF0) | ((428 >> 8) & 0x0F));
    note[1] = static_cast<uint8_t>(428 & 0xFF);
    note[2] = static_cast<uint8_t>((1 & 0x0F) << 4);
    note[3] = 0;
  }
  uint8_t* data = out.data() + 1084 + 1024;
  for (int i = 0; i < kSampleBytes; ++i) {
    // Signed ±100 in runs of 16 bytes, 32 runs over the sample.
    data[i] = static_cast<uint8_t>((i / 16) % 2 == 0 ? 100 : -100);
  }
  return out;
}

std::vector<uint8_t> ogg_vorbis_file(double seconds, int channels, int64_t rate_field, int serial) {
  std::vector<uint8_t> out;
#ifdef ZT_TEST_HAVE_VORBISENC
  vorbis_info vi;
  vorbis_info_init(&vi);
  // The encoder always runs at 44100 Hz; rate_field only changes what the header claims, not the
  // audio. If setup fails the result is empty.
  if (vorbis_encode_init_vbr(&vi, channels, 44100, 0.4f) != 0) {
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
  ogg_stream_init(&os, serial);

  auto put_page = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comment, &header_code);
  // The identification header: 0x01, "vorbis", version, channels, then the rate at byte 12.
  if (rate_field >= 0) {
    // The 32-bit field is written least significant byte first, from the low 32 bits of
    // rate_field. The packet is changed before it enters the stream, so the page checksums cover
    // the new value.
    for (int i = 0; i < 4; ++i) header.packet[12 + i] = static_cast<uint8_t>(rate_field >> (8 * i));
  }
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comment);
  ogg_stream_packetin(&os, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) put_page(page);

  // Total frames: 0.5 s gives 22050.
  const int total = static_cast<int>(seconds * 44100.0);
  const int block = 1024;
  int done = 0;
  bool end_of_stream = false;
  while (!end_of_stream) {
    if (done < total) {
      // Input goes in chunks of up to 1024 frames.
      int n = total - done < block ? total - done : block;
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i) {
        // 440 Hz at half scale, the same value on every channel.
        float v = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (done + i) / 44100.0));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&vd, n);
      done += n;
    } else {
      // Writing 0 frames marks the end of input. Only after that can the encoder emit a page
      // carrying the end-of-stream flag, which ends the outer loop; with seconds at 0 it happens
      // on the first pass.
      vorbis_analysis_wrote(&vd, 0);
    }
    // Each pass drains every finished block, every packet it yields and every full page before
    // more input is written.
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
  // State is released in the reverse order of setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
#else
  (void)seconds;
  (void)channels;
  (void)rate_field;
  (void)serial;
#endif
  return out;
}

std::vector<uint8_t> with_foreign_ogg_stream(const std::vector<uint8_t>& ogg) {
  std::vector<uint8_t> out;
#ifdef ZT_TEST_HAVE_VORBISENC
  ogg_stream_state os;
  // Serial 0x5a5a differs from ogg_vorbis_file's default of 1. This stream has only a
  // beginning-of-stream page and never an end.
  ogg_stream_init(&os, 0x5a5a);
  uint8_t text[] = "a stream that is not Vorbis";
  ogg_packet packet = {};
  packet.packet = text;
  // sizeof includes the text's terminating NUL byte.
  packet.bytes = sizeof text;
  packet.b_o_s = 1;
  ogg_stream_packetin(&os, &packet);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  ogg_stream_clear(&os);
  // The foreign page comes first, so the file opens with a stream that is not Vorbis.
  out.insert(out.end(), ogg.begin(), ogg.end());
#else
  (void)ogg;
#endif
  return out;
}

bool has_music_decoder(const char* name) {
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
    // An exact, case-sensitive match against the decoders of the linked SDL_mixer.
    if (std::strcmp(Mix_GetMusicDecoder(i), name) == 0) return true;
  }
  return false;
}

// SDL reads these variables when audio starts, so this must come before the device opens.
void use_audio_driver(const char* driver, const std::string& disk_file) {
  if (driver == nullptr) {
    unsetenv("SDL_AUDIODRIVER");
  } else {
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  // An empty disk_file leaves any earlier disk variables as they were; nothing is unset.
  if (!disk_file.empty()) {
    setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
}

std::vector<int16_t> read_samples(const std::string& path) {
  std::vector<int16_t> samples;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A missing file gives no samples.
  if (f == nullptr) return samples;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  samples.reserve(bytes.size() / 2);
  // Samples are read least significant byte first, and an odd trailing byte is dropped: 34 12
  // gives 0x1234, and FF FF gives -1.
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

OpenDescriptors open_descriptors() {
  OpenDescriptors count;
  DIR* listing = opendir("/proc/self/fd");
  // Without /proc both counts stay 0.
  if (listing == nullptr) return count;
  while (const dirent* entry = readdir(listing)) {
    // Entries that do not start with a digit, such as "." and "..", are skipped.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    // The listing's own descriptor is left out, so the count is what the process had open before
    // the call.
    if (fd == dirfd(listing)) continue;
    ++count.open;
    const int flags = fcntl(fd, F_GETFD);
    // Descriptors 0 to 2, and any whose flags cannot be read, are never counted as inherited.
    if (fd > 2 && flags >= 0 && (flags & FD_CLOEXEC) == 0) ++count.inherited;
  }
  closedir(listing);
  return count;
}

ChildLoad load_in_child(const std::string& dir, const std::string& name, SoundUse use) {
  ChildLoad load;
  const std::string out_path = dir + "/" + name + ".out";
  // Flushing before fork keeps the parent's buffered output from being printed a second time by
  // the child.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child works in dir, so name resolves there, and its stdout goes to name + ".out". Exit
    // code 2 means this setup failed.
    if (chdir(dir.c_str()) != 0 || std::freopen(out_path.c_str(), "w", stdout) == nullptr) {
      _exit(2);
    }
    // A hang ends with SIGALRM after 20 s and is reported as 128 + SIGALRM.
    alarm(20);
    // The engine lives inside the lambda, so its shutdown runs before _exit.
    const int loaded = [&] {
      SoundEngine engine("dummy");
      bool done = false;
      if (use == SoundUse::kMusic) {
        cmd_play_music(RtString(name.c_str()));
        done = current_music != nullptr;
      } else {
        RtString file(name.c_str());
        cmd_load_sound(file, 0, 0);
        done = sample_slots[0].chunk != nullptr;
        // Slot 0 is played even when the load failed.
        cmd_play_sound(0, 0, 1);
      }
      sleep_ms(50);
      return done ? 1 : 0;
    }();
    // _exit does not flush stdio, so the output is flushed by hand first; _exit also skips the
    // exit handlers of the copied process.
    std::fflush(stdout);
    _exit(loaded);
  }
  int status = 0;
  // If fork or waitpid fails, status stays -1 and out stays empty.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return load;
  // A crash on SIGSEGV (11) gives 139.
  load.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(out_path);
  load.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return load;
}

SoundEngine::SoundEngine(const char* driver, const std::string& disk_file) {
  // The driver variables are set before the device is created.
  use_audio_driver(driver, disk_file);
  EXPECT_TRUE(create_media_packs());
  set_media_packs(RtString(), RtString());
  sound_device = new SoundDevice();
  // sound_device and sample_slots are variables outside the class; it has no fields and only sets
  // and clears them.
  sample_slots = new SampleSlot[kSampleSlotCount];
}

SoundEngine::~SoundEngine() { Shutdown(); }

void SoundEngine::Shutdown() {
  // Music is stopped before the slots and the device are freed.
  cmd_stop_music();
  // delete[] destroys the slots from the last to the first.
  delete[] sample_slots;
  // Each pointer is nulled after deletion, so a second call, such as the destructor after an
  // explicit Shutdown, deletes null, which does nothing.
  sample_slots = nullptr;
  delete sound_device;
  sound_device = nullptr;
  // The records are deleted only while one exists, which keeps a second call from deleting them
  // again.
  if (media_packs[0] != nullptr || media_packs[1] != nullptr) delete_media_packs();
}

}  // namespace sound_test
