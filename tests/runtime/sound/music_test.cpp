// Music and movie commands on SDL's dummy audio driver: each music format SDL_mixer reads here,
// replacing and stopping music, and the messages of a failed load.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/core/rt_string.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"
#include "tests/runtime/sound/sound_fixtures.h"
#include "tests/support/captured_output.h"
#include "tests/support/test_folder.h"

using namespace sound_test;

namespace {

struct MusicFormat {
  const char* label;
  const char* file_name;
  const char* decoder;
  Mix_MusicType type;
};

void PrintTo(const MusicFormat& f, std::ostream* os) { *os << f.label; }

std::vector<uint8_t> music_bytes(const MusicFormat& f) {
  std::string label = f.label;
  if (label == "Wav") return wav_file(44100, 2, square_wave(44100, 8000));
  if (label == "Aiff") return aiff_file(22050, 1, 8, 22050);
  if (label == "Module") return tracker_module();
  if (label == "Flac") return flac_file(44100, 2, 44100, 4096);
  if (label == "Mp3") return mp3_file(40);
  return ogg_vorbis_file(1.0);
}

// The types the mixer's load by name gives these files; MP3 has two, one for each decoder.
const MusicFormat kFormats[] = {
    {"Wav", "tune.wav", "WAVE", MUS_WAV},      {"Aiff", "tune.aiff", "WAVE", MUS_WAV},
    {"Module", "tune.mod", "MIKMOD", MUS_MOD}, {"OggVorbis", "tune.ogg", "OGG", MUS_OGG},
    {"Flac", "tune.flac", "FLAC", MUS_FLAC},   {"Mp3", "tune.mp3", "MP3", MUS_MP3_MAD},
};

class SoundMusicTest : public ::testing::TestWithParam<MusicFormat> {
 protected:
  SoundMusicTest() : dir_(make_test_dir()), engine_("dummy") {}

  // Writes the format's fixture; empty when this SDL_mixer has no decoder for it.
  std::string Fixture(const MusicFormat& f) {
    if (!has_music_decoder(f.decoder)) return std::string();
    std::vector<uint8_t> bytes = music_bytes(f);
    EXPECT_FALSE(bytes.empty()) << "no fixture for " << f.label;
    std::string path = dir_ + "/" + f.file_name;
    EXPECT_TRUE(write_file(path, bytes));
    return path;
  }

  std::string dir_;
  SoundEngine engine_;
};

TEST_P(SoundMusicTest, PlaysLoopingAtFullVolumeUntilStopped) {
  const MusicFormat& f = GetParam();
  std::string path = Fixture(f);
  if (path.empty()) GTEST_SKIP() << "SDL_mixer has no " << f.decoder << " decoder";
  Mix_VolumeMusic(10);
  capture_stdout();
  cmd_play_music(RtString(path.c_str()));
  EXPECT_EQ(captured_stdout(), "");
  ASSERT_NE(current_music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(current_music), f.type);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);

  cmd_stop_music();
  EXPECT_EQ(current_music, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  cmd_stop_music();
  EXPECT_EQ(current_music, nullptr);
}

TEST_P(SoundMusicTest, NewMusicReplacesTheOld) {
  const MusicFormat& f = GetParam();
  std::string path = Fixture(f);
  if (path.empty()) GTEST_SKIP() << "SDL_mixer has no " << f.decoder << " decoder";
  std::string other = dir_ + "/other.wav";
  ASSERT_TRUE(write_file(other, wav_file(44100, 2, square_wave(44100, 100))));
  cmd_play_music(RtString(other.c_str()));
  ASSERT_NE(current_music, nullptr);
  cmd_play_music(RtString(path.c_str()));
  ASSERT_NE(current_music, nullptr);
  EXPECT_EQ(Mix_GetMusicType(current_music), f.type);
  EXPECT_EQ(Mix_GetMusicType(nullptr), f.type);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundMusicTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<MusicFormat>& info) {
                           return std::string(info.param.label);
                         });

// Runs in its own test folder and names files relative to it: the mixer's error text holds the
// name as given, and SDL cuts that text at its own buffer size, so a long checkout path would cut
// the expected line.
class SoundMusicFailureTest : public ::testing::Test {
 protected:
  SoundMusicFailureTest() : dir_(make_test_dir()), here_(dir_), engine_("dummy") {
    EXPECT_TRUE(here_.ok()) << dir_;
  }
  std::string dir_;
  CurrentFolder here_;
  SoundEngine engine_;
};

TEST_F(SoundMusicFailureTest, MissingMusicPrintsTheMixerError) {
  ASSERT_TRUE(write_file("tune.wav", wav_file(44100, 2, square_wave(44100, 100))));
  cmd_play_music(RtString("tune.wav"));
  ASSERT_NE(current_music, nullptr);

  std::string missing = "missing.ogg";
  capture_stdout();
  cmd_play_music(RtString(missing.c_str()));
  std::string out = captured_stdout();
  EXPECT_EQ(out, "PLAYMUSIC:\nCouldn't open '" + missing + "'\n");
  // The old music was freed first.
  EXPECT_EQ(current_music, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SoundMusicFailureTest, MusicIsOpenedByItsPlainPathOnly) {
  ASSERT_TRUE(write_file("tune.wav", wav_file(44100, 2, square_wave(4410, 100))));
  std::string asked = "TUNE.WAV";
  capture_stdout();
  cmd_play_music(RtString(asked.c_str()));
  std::string out = captured_stdout();
  EXPECT_EQ(current_music, nullptr);
  EXPECT_EQ(out, "PLAYMUSIC:\nCouldn't open '" + asked + "'\n");
}

TEST_F(SoundMusicFailureTest, UndecodableMusicPrintsTwoLines) {
  std::string junk = "junk.ogg";
  std::vector<uint8_t> bytes = {'O', 'g', 'g', 'S'};
  bytes.resize(200, 0x33);
  ASSERT_TRUE(write_file(junk, bytes));
  capture_stdout();
  cmd_play_music(RtString(junk.c_str()));
  std::string out = captured_stdout();
  EXPECT_EQ(current_music, nullptr);
  ASSERT_EQ(out.rfind("PLAYMUSIC:\n", 0), 0u) << out;
  EXPECT_EQ(out, "PLAYMUSIC:\n" + std::string(SDL_GetError()) + "\n");
}

// Whole files of every kind under names of every kind: the command takes each as the mixer's load
// by name does (by the extension, else by the first bytes), so each loads, or fails, alike and
// with the same type.
TEST_F(SoundMusicFailureTest, EveryFileIsTakenAsTheLoadByNameTakesIt) {
  std::vector<uint8_t> mp3(100, 0);
  const std::vector<uint8_t> frames = mp3_file(40);
  mp3.insert(mp3.end(), frames.begin(), frames.end());
  const std::vector<std::vector<uint8_t>> contents = {wav_file(22050, 2, square_wave(2000, 800)),
                                                      aiff_file(22050, 2, 16, 2000),
                                                      tracker_module(),
                                                      ogg_vorbis_file(0.2, 2),
                                                      flac_file(44100, 2, 4096, 1024),
                                                      mp3,
                                                      midi_file()};
  const char* const names[] = {"t.wav", "t.WAV", "t.ogg", "t.flac", "t.mp3", "t.mpeg",
                               "t.mid", "t.kar", "t.mod", "t.aiff", "t"};
  int loaded = 0;
  for (size_t c = 0; c < contents.size(); ++c) {
    if (contents[c].empty()) continue;
    for (const char* name : names) {
      SCOPED_TRACE(testing::Message() << "contents " << c << " named " << name);
      ASSERT_TRUE(write_file(name, contents[c]));
      Mix_Music* by_name = Mix_LoadMUS(name);
      const Mix_MusicType expected = by_name != nullptr ? Mix_GetMusicType(by_name) : MUS_NONE;
      if (by_name != nullptr) Mix_FreeMusic(by_name);
      capture_stdout();
      cmd_play_music(RtString(name));
      captured_stdout();
      EXPECT_EQ(current_music != nullptr ? Mix_GetMusicType(current_music) : MUS_NONE, expected);
      loaded += current_music != nullptr ? 1 : 0;
      cmd_stop_music();
    }
  }
  // Each kind loads at least under its own name.
  EXPECT_GE(loaded, 6);
}

std::vector<uint8_t> with_le32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

std::vector<uint8_t> with_text(std::vector<uint8_t> bytes, size_t at, const char* text) {
  for (size_t i = 0; text[i] != '\0'; ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

// RIFF/WAVE files the mixer's music loader would end the process on or hang on never reach it:
// chunk sizes past the end (freed twice), no "fmt " chunk (freed twice), no "data" chunk (seeks
// forever), a channel count of low byte 0 or a rate too far from the output's (the converter
// overruns its table). They fail as a file that does not open. Other files still go to the mixer.
TEST(SoundMusicCheck, WaveTheMixerWouldCrashOrHangOnIsRefused) {
  const std::string dir = make_test_dir();
  const std::vector<uint8_t> good = wav_file(44100, 2, square_wave(4410, 100));
  const uint32_t size = static_cast<uint32_t>(good.size());
  // RIFF size at 4, "fmt " at 12, encoding and channels at 20, rate at 24, block align and bits
  // at 32, "data" at 36, its size at 40; the data holds size - 44 bytes.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool refused;
  };
  const Case cases[] = {
      {"sizes_ffffffff.wav", with_le32(with_le32(good, 4, 0xFFFFFFFFu), 40, 0xFFFFFFFFu), true},
      {"data_one_past.wav", with_le32(good, 40, size - 44 + 1), true},
      {"riff_one_past.wav", with_le32(good, 4, size - 8 + 1), true},
      {"no_fmt.wav", with_text(good, 12, "JUNK"), true},
      {"no_data.wav", with_text(good, 36, "junk"), true},
      {"channels_4400.wav", with_le32(good, 20, 1 | 0x4400u << 16), true},
      {"rate_0.wav", with_le32(good, 24, 0), true},
      {"whole.wav", good, false},
      {"mono_8bit_346hz.wav",
       with_le32(with_le32(with_le32(good, 20, 1 | 1u << 16), 24, 346), 32, 1 | 8u << 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file(dir + "/" + c.name, c.bytes));
    const ChildLoad play = load_in_child(dir, c.name, SoundUse::kMusic);
    if (c.refused) {
      EXPECT_EQ(play.status, 0);
      EXPECT_EQ(play.out, "PLAYMUSIC:\nCouldn't open '" + std::string(c.name) + "'\n");
    } else {
      EXPECT_EQ(play.status, 1);
      EXPECT_EQ(play.out, "");
    }
  }
}

TEST(SoundMovieTest, MoviesOnlySaySo) {
  const std::string line = "PLAYMOVIE + LOOPMOVIE only on Win32\n";
  capture_stdout();
  EXPECT_EQ(cmd_movie_stub(), 0.0);
  cmd_play_movie(RtString("intro.avi"));
  cmd_loop_movie(RtString("loop.avi"));
  EXPECT_EQ(captured_stdout(), line + line + line);
}

}  // namespace
