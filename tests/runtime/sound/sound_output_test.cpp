// What the mixer really puts out: SDL's disk audio driver writes every mixed sample to a file,
// which the tests read back after the mixer is closed.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/core/rt_string.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"
#include "tests/runtime/sound/sound_fixtures.h"

using namespace sound_test;

namespace {

// What the output holds apart from silence.
struct Loudness {
  size_t sounding = 0;   // samples that are not 0
  int peak = 0;          // largest magnitude
  size_t off_level = 0;  // sounding samples whose magnitude is not the expected level
  size_t first = 0;      // index of the first sounding sample
  size_t last = 0;       // index of the last sounding sample
  size_t total = 0;      // samples in the output
};

Loudness measure(const std::vector<int16_t>& samples, int level) {
  Loudness l;
  l.total = samples.size();
  for (size_t i = 0; i < samples.size(); ++i) {
    int v = std::abs(static_cast<int>(samples[i]));
    if (v == 0) continue;
    if (l.sounding == 0) l.first = i;
    l.last = i;
    ++l.sounding;
    if (v > l.peak) l.peak = v;
    if (v != level) ++l.off_level;
  }
  return l;
}

class SoundOutputTest : public ::testing::Test {
 protected:
  SoundOutputTest()
      : dir_(make_test_dir()), output_(dir_ + "/mixed.raw"), engine_("disk", output_) {}

  // Waits until the driver has written another `bytes` bytes of output.
  void WaitForOutput(long long bytes) {
    long long start = file_size(output_);
    EXPECT_TRUE(wait_while([&] { return file_size(output_) < start + bytes; }, 10000))
        << "the disk driver wrote nothing";
  }

  // Closes the mixer (which closes its file) and reads what was mixed.
  std::vector<int16_t> Finish() {
    engine_.Shutdown();
    return read_samples(output_);
  }

  std::string dir_;
  std::string output_;
  SoundEngine engine_;
};

TEST_F(SoundOutputTest, SoundIsMixedAtItsVolume) {
  ASSERT_EQ(sound_device->opened, 1);
  const int kFrames = 4410;
  std::string path = dir_ + "/beep.wav";
  ASSERT_TRUE(write_file(path, wav_file(44100, 2, square_wave(kFrames, 8000))));
  RtString name(path.c_str());
  cmd_load_sound(name, 12, 0);
  ASSERT_NE(sample_slots[12].chunk, nullptr);

  // Three plays one after the other on one device, each at its own level.
  struct Case {
    double volume;
    int level;
  };
  const Case cases[] = {{1.0, 8000}, {0.5, 4000}, {0.25, 2000}};
  for (const Case& c : cases) {
    double id = cmd_play_sound(12, 0, c.volume);
    ASSERT_GE(id, 12 * 256);
    ASSERT_TRUE(wait_while([&] { return cmd_sound_playing(id) == 1.0; }, 10000));
  }
  WaitForOutput(16384);
  std::vector<int16_t> out = Finish();
  ASSERT_GT(out.size(), 3u * kFrames * 2);

  // Split the output at the silences between the plays.
  size_t i = 0;
  for (const Case& c : cases) {
    while (i < out.size() && out[i] == 0) ++i;
    size_t begin = i;
    while (i < out.size() && out[i] != 0) ++i;
    std::vector<int16_t> run(out.begin() + static_cast<long>(begin),
                             out.begin() + static_cast<long>(i));
    Loudness l = measure(run, c.level);
    EXPECT_EQ(l.sounding, static_cast<size_t>(kFrames) * 2) << c.volume;
    EXPECT_EQ(l.peak, c.level) << c.volume;
    EXPECT_EQ(l.off_level, 0u) << c.volume;
  }
  std::vector<int16_t> rest(out.begin() + static_cast<long>(i), out.end());
  EXPECT_EQ(measure(rest, 0).sounding, 0u);
}

TEST_F(SoundOutputTest, VolumeZeroIsSilent) {
  ASSERT_EQ(sound_device->opened, 1);
  std::string path = dir_ + "/beep.wav";
  ASSERT_TRUE(write_file(path, wav_file(44100, 2, square_wave(4410, 8000))));
  RtString name(path.c_str());
  cmd_load_sound(name, 0, 0);
  double id = cmd_play_sound(0, 0, 0);
  ASSERT_GE(id, 0);
  // The silent sound still runs its course.
  EXPECT_EQ(cmd_sound_playing(id), 1.0);
  ASSERT_TRUE(wait_while([&] { return cmd_sound_playing(id) == 1.0; }, 10000));
  WaitForOutput(16384);
  std::vector<int16_t> out = Finish();
  ASSERT_GT(out.size(), 4410u * 2);
  EXPECT_EQ(measure(out, 0).sounding, 0u);
}

TEST_F(SoundOutputTest, StopEndsTheSound) {
  ASSERT_EQ(sound_device->opened, 1);
  const int kFrames = 44100 * 30;
  std::string path = dir_ + "/long.wav";
  ASSERT_TRUE(write_file(path, wav_file(44100, 2, square_wave(kFrames, 8000))));
  RtString name(path.c_str());
  cmd_load_sound(name, 20, 0);
  double id = cmd_play_sound(20, 0, 1);
  ASSERT_GE(id, 0);
  // Let a part of the sound reach the output, stop, then let silence follow.
  WaitForOutput(65536);
  cmd_stop_all_sounds();
  EXPECT_EQ(cmd_sound_playing(id), 0.0);
  // The audio thread may finish the buffer it is mixing when the stop comes; waiting for twice
  // the silence checked below leaves room for that on a loaded machine.
  WaitForOutput(131072);
  std::vector<int16_t> out = Finish();

  Loudness l = measure(out, 8000);
  EXPECT_GT(l.sounding, 8192u);
  EXPECT_LT(l.sounding, static_cast<size_t>(kFrames) * 2);
  EXPECT_EQ(l.off_level, 0u);
  // One unbroken run of sound, then at least 64 KB of silence to the end.
  EXPECT_EQ(l.last - l.first + 1, l.sounding);
  EXPECT_GE(l.total - l.last, 32768u);
}

struct MusicCase {
  const char* label;
  const char* file_name;
  const char* decoder;
};

void PrintTo(const MusicCase& m, std::ostream* os) { *os << m.label; }

class SoundMusicOutputTest : public SoundOutputTest,
                             public ::testing::WithParamInterface<MusicCase> {};

TEST_P(SoundMusicOutputTest, MusicIsHeard) {
  const MusicCase& m = GetParam();
  if (!has_music_decoder(m.decoder)) GTEST_SKIP() << "SDL_mixer has no " << m.decoder << " decoder";
  ASSERT_EQ(sound_device->opened, 1);
  std::string label = m.label;
  std::vector<uint8_t> bytes = label == "Wav"      ? wav_file(44100, 2, square_wave(44100, 8000))
                               : label == "Module" ? tracker_module()
                                                   : ogg_vorbis_file(1.0);
  ASSERT_FALSE(bytes.empty());
  std::string path = dir_ + "/" + m.file_name;
  ASSERT_TRUE(write_file(path, bytes));
  cmd_play_music(RtString(path.c_str()));
  ASSERT_NE(current_music, nullptr) << Mix_GetError();
  WaitForOutput(262144);
  cmd_stop_music();
  std::vector<int16_t> out = Finish();

  Loudness l = measure(out, 8000);
  EXPECT_GT(l.sounding, 44100u) << m.label;
  EXPECT_GT(l.peak, 1000) << m.label;
  if (label == "Wav") {
    EXPECT_EQ(l.peak, 8000);
    EXPECT_EQ(l.off_level, 0u);
  }
}

const MusicCase kMusic[] = {
    {"Wav", "tune.wav", "WAVE"},
    {"Module", "tune.mod", "MIKMOD"},
    {"OggVorbis", "tune.ogg", "OGG"},
};

INSTANTIATE_TEST_SUITE_P(Formats, SoundMusicOutputTest, ::testing::ValuesIn(kMusic),
                         [](const ::testing::TestParamInfo<MusicCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
