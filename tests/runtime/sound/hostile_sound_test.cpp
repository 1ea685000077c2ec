// Sound effects and music files of every type the mixer takes, each loaded in a child process
// with an alarm: files the mixer would crash or hang on are refused, whole files still load; and
// the descriptors that loads leave open.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/rt_string.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "tests/runtime/sound/sound_fixtures.h"
#include "tests/support/captured_output.h"
#include "tests/support/test_folder.h"

using namespace sound_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes from_hex(const char* hex) {
  Bytes out;
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex, 2), nullptr, 16)));
  }
  return out;
}

// A mono 16-bit WAV at 1 Hz of one frame, 46 bytes.
const char kWav1Hz[] =
    "524946462600000057415645666d7420100000000100010001000000020000000200100064617461020000000000";
// A mono 16-bit AIFF at 1 Hz of one frame, 56 bytes.
const char kAiff1Hz[] =
    "464f524d0000003041494646434f4d4d0000001200010000000100103fff800000000000000053534e440000000a"
    "00000000000000000000";

// The bytes with count bytes at `at` replaced by the text.
Bytes replaced(Bytes bytes, size_t at, size_t count, const char* text) {
  const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  bytes.erase(from, from + static_cast<std::ptrdiff_t>(count));
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), text, text + std::strlen(text));
  return bytes;
}

// The bytes behind 100 bytes of something else.
Bytes behind_junk(const Bytes& bytes) {
  Bytes out(100, 'j');
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

Bytes with_byte(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// The bytes with the bit flipped (bit 0 the lowest of byte 0).
Bytes with_bit_flipped(Bytes bytes, size_t bit) {
  bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  return bytes;
}

// A Creative Voice block of type 9 (rate, 8 bits, channels) and 400 samples.
Bytes voice_typed_block(uint32_t rate, uint8_t channels) {
  Bytes contents(12 + 400, 0x80);
  for (int i = 0; i < 4; ++i) contents[i] = static_cast<uint8_t>(rate >> (8 * i));
  contents[4] = 8;
  contents[5] = channels;
  std::fill(contents.begin() + 6, contents.begin() + 12, 0);
  return voice_block(9, contents);
}

// A Creative Voice file whose first block is an extended one (type 8: time constant, pack, mode)
// before a block of 400 samples.
Bytes voice_extended(uint16_t time_constant, uint8_t mode) {
  Bytes sound = {200, 0};
  sound.resize(402, 0x80);
  return voice_file_of({voice_block(8, {static_cast<uint8_t>(time_constant & 0xFF),
                                        static_cast<uint8_t>(time_constant >> 8), 0, mode}),
                        voice_block(1, sound)});
}

struct HostileFile {
  const char* name;
  Bytes bytes;
  SoundUse use;
  bool loads;
};

// The FLAC file of 8 blocks whose bits 1067 and 2910 (in its first and second frame) each make
// the mixer's sound-effect loader write past its buffer.
const Bytes& flac_of_blocks() {
  static const Bytes bytes = flac_file(44100, 2, 2048, 256);
  return bytes;
}

std::vector<HostileFile> hostile_files() {
  const SoundUse kEffect = SoundUse::kEffect;
  const SoundUse kMusic = SoundUse::kMusic;
  std::vector<HostileFile> files = {
      // Each type of the mixer's loaders, whole: they still load, as effects and as music.
      {"whole16.wav", wav_file(22050, 2, square_wave(2000, 800)), kEffect, true},
      {"whole16.aiff", aiff_file(44100, 2, 16, 2000), kEffect, true},
      {"whole8.aiff", aiff_file(22254.5454, 1, 8, 2000), kEffect, true},
      {"whole4.aiff", aiff_file(22050, 4, 16, 2000), kEffect, true},
      {"whole.voc", voice_file(210, 4000), kEffect, true},
      {"extended_stereo.voc", voice_extended(54000, 1), kEffect, true},
      {"whole.flac", flac_of_blocks(), kEffect, true},
      {"music8.aiff", aiff_file(11025, 1, 8, 2000), kMusic, true},
      {"whole.flac", flac_of_blocks(), kMusic, true},
      // Effects SDL's conversion overruns its table on: 1 Hz, 50 MHz, no channels.
      {"wav_1hz.wav", from_hex(kWav1Hz), kEffect, false},
      {"aiff_50mhz.aiff", aiff_file(50e6, 2, 16, 64), kEffect, false},
      {"aiff_no_channels.aiff", with_byte(from_hex(kAiff1Hz), 21, 0), kEffect, false},
      {"flac_1hz.flac", flac_file(1, 2, 100, 100), kEffect, false},
      {"voice_1hz.voc", voice_file_of({voice_typed_block(1, 1)}), kEffect, false},
      {"voice_64mhz.voc", voice_extended(65534, 1), kEffect, false},
      // The AIFF loader writes past its buffer when the channels do not become stereo; the Voice
      // loader divides by zero on an extended mono block; the FLAC loader writes past its buffer
      // on a frame that differs from what the file's STREAMINFO says.
      {"aiff_255_channels.aiff", aiff_file(44100, 255, 16, 64), kEffect, false},
      {"voice_extended_mono.voc", voice_extended(54000, 0), kEffect, false},
      {"flac_flipped_1067.flac", with_bit_flipped(flac_of_blocks(), 1067), kEffect, false},
      {"flac_flipped_2910.flac", with_bit_flipped(flac_of_blocks(), 2910), kEffect, false},
      {"aiff_1hz_effect.aiff", from_hex(kAiff1Hz), kEffect, false},
      // Forms only the sound-effect loaders take: RIFF/WAVE without its size, "FORMFFIA" for
      // AIFF, 8SVX; and ADPCM formats of block align 0, which SDL's decoders divide by.
      {"riffwave_1hz.wav", replaced(from_hex(kWav1Hz), 4, 4, ""), kEffect, false},
      {"wavewave_1hz.wav", replaced(from_hex(kWav1Hz), 0, 8, "WAVE"), kEffect, false},
      {"riffwave.wav", replaced(wav_file(22050, 2, square_wave(2000, 800)), 4, 4, ""), kEffect,
       true},
      {"formffia_5hz.aiff", replaced(aiff_file(5, 1, 16, 4), 4, 8, "FFIA"), kEffect, false},
      {"whole.8svx", svx_file(8000, 2000), kEffect, true},
      {"svx_1hz.8svx", svx_file(1, 100), kEffect, false},
      {"ms_adpcm.wav", adpcm_wav_file(2, 2, 1024), kEffect, true},
      {"ms_adpcm_align_0.wav", adpcm_wav_file(2, 2, 0), kEffect, false},
      {"ima_adpcm.wav", adpcm_wav_file(0x11, 1, 512), kEffect, true},
      {"ima_adpcm_align_0.wav", adpcm_wav_file(0x11, 1, 0), kEffect, false},
      // Creative Voice blocks the loader reads by other lengths than they say: an extended mono
      // block found after a marker, or after an extended block of size 0; a silence of another
      // rate after a rate of 256, which the loader divides by 256 - 256.
      {"voice_marker_mono.voc",
       voice_file_of({voice_block(4, {0, 0}, 0), voice_block(8, {0x30, 0xD2, 0, 0}),
                      voice_block(1, Bytes(402, 0))}),
       kEffect, false},
      {"voice_empty_extended.voc",
       voice_file_of({voice_block(8, {0x30, 0xD2, 0, 0}, 0), voice_block(1, Bytes(402, 0))}),
       kEffect, false},
      {"voice_rate_256_silence.voc",
       voice_file_of({voice_typed_block(256, 2), voice_block(3, {100, 0, 10})}), kEffect, false},
      // Music: the same files go through the music loader, which converts as it plays.
      {"aiff_1hz.aiff", from_hex(kAiff1Hz), kMusic, false},
      {"aiff_no_channels.aiff", with_byte(from_hex(kAiff1Hz), 21, 0), kMusic, false},
      // A corrupt FLAC frame plays as music; a FLAC file's rate is converted as it plays, and its
      // decoder finds it behind other bytes when the name says FLAC.
      {"flac_flipped_1067.flac", with_bit_flipped(flac_of_blocks(), 1067), kMusic, true},
      {"flac_1hz.flac", flac_file(1, 2, 100, 100), kMusic, false},
      {"junk_flac_1hz.flac", behind_junk(flac_file(1, 2, 100, 100)), kMusic, false},
      {"junk_flac.flac", behind_junk(flac_of_blocks()), kMusic, true},
  };
  const Bytes ogg = ogg_vorbis_file(0.2, 1);
  if (!ogg.empty()) {
    // The Ogg reader finds the Vorbis stream behind another stream, and behind other bytes when
    // the name says Ogg.
    const Bytes ogg_1hz = ogg_vorbis_file(0.2, 1, 1);
    files.push_back({"whole.ogg", ogg, kEffect, true});
    files.push_back({"foreign_1hz.ogg", with_foreign_ogg_stream(ogg_1hz), kEffect, false});
    files.push_back({"foreign_1hz.ogg", with_foreign_ogg_stream(ogg_1hz), kMusic, false});
    files.push_back({"foreign.ogg", with_foreign_ogg_stream(ogg), kEffect, true});
    files.push_back({"junk_1hz.ogg", behind_junk(ogg_1hz), kMusic, false});
    files.push_back({"junk.ogg", behind_junk(ogg), kMusic, true});
    files.push_back({"ogg_1hz.ogg", ogg_vorbis_file(0.2, 1, 1), kEffect, false});
    files.push_back({"ogg_1hz.ogg", ogg_vorbis_file(0.2, 1, 1), kMusic, false});
    files.push_back({"ogg_50mhz.ogg", ogg_vorbis_file(0.2, 2, 50000000), kMusic, false});
  }
  return files;
}

TEST(HostileSoundTest, FilesTheMixerWouldBreakOnAreRefusedWholeFilesLoad) {
  const std::string dir = make_test_dir();
  for (const HostileFile& f : hostile_files()) {
    const bool music = f.use == SoundUse::kMusic;
    SCOPED_TRACE(std::string(f.name) + (music ? " as music" : " as a sound effect"));
    ASSERT_FALSE(f.bytes.empty());
    ASSERT_TRUE(write_file(dir + "/" + f.name, f.bytes));
    const ChildLoad load = load_in_child(dir, f.name, f.use);
    EXPECT_EQ(load.status, f.loads ? 1 : 0);
    if (music && !f.loads) {
      EXPECT_EQ(load.out, "PLAYMUSIC:\nCouldn't open '" + std::string(f.name) + "'\n");
    } else {
      EXPECT_EQ(load.out, "");
    }
  }
}

class HostileSoundDescriptorTest : public ::testing::Test {
 protected:
  HostileSoundDescriptorTest() : dir_(make_test_dir()), here_(dir_), engine_("dummy") {
    EXPECT_TRUE(here_.ok()) << dir_;
  }
  std::string dir_;
  CurrentFolder here_;
  SoundEngine engine_;
};

// Music too short for the mixer to tell its type, music it cannot read, and sound effects cut
// short: each failed load closes its file again.
TEST_F(HostileSoundDescriptorTest, FailedLoadsLeaveNoDescriptorOpen) {
  ASSERT_TRUE(write_file("tune.mod", Bytes()));
  ASSERT_TRUE(write_file("short.xm", Bytes(5, 'x')));
  ASSERT_TRUE(write_file("junk.ogg", Bytes(300, 'j')));
  Bytes cut_aiff = aiff_file(44100, 2, 16, 100);
  cut_aiff.resize(48);
  ASSERT_TRUE(write_file("cut.aiff", cut_aiff));
  ASSERT_TRUE(write_file("1hz.wav", from_hex(kWav1Hz)));
  const OpenDescriptors before = open_descriptors();
  for (int i = 0; i < 20; ++i) {
    for (const char* name : {"tune.mod", "short.xm", "junk.ogg", "1hz.wav"}) {
      capture_stdout();
      cmd_play_music(RtString(name));
      captured_stdout();
      EXPECT_EQ(current_music, nullptr) << name;
    }
  }
  for (int i = 0; i < 100; ++i) {
    for (const char* name : {"cut.aiff", "1hz.wav"}) {
      RtString file(name);
      cmd_load_sound(file, 1, 0);
      EXPECT_EQ(sample_slots[1].chunk, nullptr) << name;
    }
  }
  const OpenDescriptors after = open_descriptors();
  EXPECT_EQ(after.open, before.open);
  EXPECT_EQ(after.inherited, before.inherited);
}

// Music plays from the one descriptor its check read, close-on-exec, closed when it stops; a
// sound effect's file is closed once the effect is loaded.
TEST_F(HostileSoundDescriptorTest, MusicKeepsOneCloseOnExecDescriptorWhilePlaying) {
  ASSERT_TRUE(write_file("tune.wav", wav_file(44100, 2, square_wave(44100, 100))));
  ASSERT_TRUE(write_file("effect.aiff", aiff_file(44100, 2, 16, 1000)));
  const OpenDescriptors before = open_descriptors();
  cmd_play_music(RtString("tune.wav"));
  ASSERT_NE(current_music, nullptr);
  RtString effect("effect.aiff");
  cmd_load_sound(effect, 2, 0);
  ASSERT_NE(sample_slots[2].chunk, nullptr);
  const OpenDescriptors playing = open_descriptors();
  EXPECT_EQ(playing.open, before.open + 1);
  EXPECT_EQ(playing.inherited, before.inherited);
  cmd_stop_music();
  EXPECT_EQ(open_descriptors().open, before.open);
}

// The mixer's load by name takes the type from these extensions: an MP3 file that does not
// begin with a frame still plays when named .mp3, and .MP3 is the same.
TEST_F(HostileSoundDescriptorTest, MusicTypeFollowsTheExtension) {
  if (!has_music_decoder("MP3")) GTEST_SKIP() << "SDL_mixer has no MP3 decoder";
  Bytes mp3(100, 0);
  const Bytes frames = mp3_file(40);
  mp3.insert(mp3.end(), frames.begin(), frames.end());
  for (const char* name : {"tune.mp3", "TUNE.MP3", "tune.mpg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(write_file(name, mp3));
    cmd_play_music(RtString(name));
    ASSERT_NE(current_music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(current_music), MUS_MP3_MAD);
  }
  ASSERT_TRUE(write_file("tune.x", mp3));
  capture_stdout();
  cmd_play_music(RtString("tune.x"));
  const std::string out = captured_stdout();
  EXPECT_EQ(current_music, nullptr);
  EXPECT_EQ(out.rfind("PLAYMUSIC:\n", 0), 0u) << out;
}

}  // namespace
