// Without any audio output the device stays closed and every sound command fails softly.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/core/rt_string.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"
#include "tests/runtime/sound/sound_fixtures.h"
#include "tests/support/captured_output.h"

using namespace sound_test;

namespace {

// Runs every command against a device that did not open; nothing may crash or report success.
void expect_soft_failures(const std::string& dir) {
  std::string wav = dir + "/beep.wav";
  ASSERT_TRUE(write_file(wav, wav_file(44100, 2, square_wave(4410, 8000))));
  std::string tune = dir + "/tune.wav";
  ASSERT_TRUE(write_file(tune, wav_file(44100, 2, square_wave(4410, 8000))));

  capture_stdout();
  RtString name(wav.c_str());
  cmd_load_sound(name, 3, 0);
  std::string load_out = captured_stdout();
  EXPECT_EQ(load_out, "");
  EXPECT_EQ(sample_slots[3].chunk, nullptr);
  EXPECT_EQ(cmd_play_sound(3, 0, 1), -1.0);
  EXPECT_EQ(cmd_sound_playing(3 * 256), 0.0);
  EXPECT_EQ(cmd_sound_playing(-1), 0.0);
  cmd_stop_all_sounds();
  EXPECT_EQ(sample_slots[0].IsPlaying(0), 0);

  // WAV music needs the open output and is refused with the mixer's reason.
  capture_stdout();
  cmd_play_music(RtString(tune.c_str()));
  std::string music_out = captured_stdout();
  EXPECT_EQ(current_music, nullptr);
  EXPECT_EQ(music_out, "PLAYMUSIC:\n" + std::string(SDL_GetError()) + "\n");
  EXPECT_NE(std::string(SDL_GetError()), "");

  // Ogg Vorbis loads without an output, and nothing plays.
  std::vector<uint8_t> ogg = ogg_vorbis_file(0.5);
  ASSERT_FALSE(ogg.empty());
  std::string song = dir + "/song.ogg";
  ASSERT_TRUE(write_file(song, ogg));
  capture_stdout();
  cmd_play_music(RtString(song.c_str()));
  EXPECT_EQ(captured_stdout(), "");
  EXPECT_NE(current_music, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  cmd_stop_music();
  EXPECT_EQ(current_music, nullptr);
}

TEST(SoundNoDeviceTest, UnknownDriverLeavesTheDeviceClosed) {
  std::string dir = make_test_dir();
  SoundEngine engine("no-such-driver");
  EXPECT_EQ(sound_device->opened, 0);
  expect_soft_failures(dir);
}

TEST(SoundNoDeviceTest, NoDriverSetOnAMachineWithoutSound) {
  std::string dir = make_test_dir();
  SoundEngine engine(nullptr);
  if (sound_device->opened != 0) GTEST_SKIP() << "this machine has a working audio output";
  expect_soft_failures(dir);
}

}  // namespace
