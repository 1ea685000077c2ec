// Sample slots and the sound commands on SDL's dummy audio driver: slot numbers, play ids,
// volumes, channel queries, halting, missing files, letter case and media packs.
#include "runtime/sound/sample_slot.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/rt_string.h"
#include "runtime/files/media_pack.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"
#include "tests/runtime/sound/sound_fixtures.h"
#include "tests/support/captured_output.h"
#include "tests/support/test_folder.h"

using namespace sound_test;

namespace {

class SoundSlotTest : public ::testing::Test {
 protected:
  SoundSlotTest() : dir_(make_test_dir()), engine_("dummy") {}

  // Writes a stereo 44100 Hz WAV of the given length and returns its path.
  std::string Wav(const std::string& name, int frames) {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(write_file(path, wav_file(44100, 2, square_wave(frames, 8000))));
    return path;
  }

  void Load(const std::string& path, double slot) {
    RtString name(path.c_str());
    cmd_load_sound(name, slot, 0);
  }

  std::string dir_;
  SoundEngine engine_;
};

TEST_F(SoundSlotTest, DeviceOpensTheMixerAsConfigured) {
  ASSERT_EQ(sound_device->opened, 1);
  EXPECT_EQ(Mix_AllocateChannels(-1), 16);
  for (int s = 0; s < kSampleSlotCount; ++s) EXPECT_EQ(sample_slots[s].chunk, nullptr);
  // Loaded sounds are converted to the output format: a 44100 Hz 16-bit stereo file keeps its
  // size, a 22050 Hz mono one doubles twice.
  Load(Wav("same.wav", 1000), 0);
  ASSERT_NE(sample_slots[0].chunk, nullptr);
  EXPECT_EQ(sample_slots[0].chunk->alen, 1000u * 4);
  std::string mono = dir_ + "/mono.wav";
  ASSERT_TRUE(write_file(mono, wav_file(22050, 1, std::vector<int16_t>(1000, 300))));
  Load(mono, 1);
  ASSERT_NE(sample_slots[1].chunk, nullptr);
  EXPECT_EQ(sample_slots[1].chunk->alen, 1000u * 2 * 2 * 2);
}

TEST_F(SoundSlotTest, PlayAnswersSlotTimes256PlusChannel) {
  Load(Wav("a.wav", 88200), 4);
  ASSERT_NE(sample_slots[4].chunk, nullptr);
  EXPECT_EQ(sample_slots[4].chunk->alen, 88200u * 4);

  double first = cmd_play_sound(4, 0, 1);
  double second = cmd_play_sound(4, 0.5, 1);
  ASSERT_GE(first, 4 * 256);
  ASSERT_GE(second, 4 * 256);
  int c1 = static_cast<int>(first) - 4 * 256;
  int c2 = static_cast<int>(second) - 4 * 256;
  EXPECT_LT(c1, 16);
  EXPECT_LT(c2, 16);
  EXPECT_NE(c1, c2);
  EXPECT_NE(Mix_Playing(c1), 0);
  EXPECT_EQ(Mix_GetChunk(c1), sample_slots[4].chunk);
  EXPECT_EQ(cmd_sound_playing(first), 1.0);
  EXPECT_EQ(cmd_sound_playing(second), 1.0);
}

TEST_F(SoundSlotTest, SlotNumbersAbove127AreSlot127) {
  Load(Wav("a.wav", 44100), 300);
  EXPECT_NE(sample_slots[127].chunk, nullptr);
  for (int s = 128; s < kSampleSlotCount; ++s) EXPECT_EQ(sample_slots[s].chunk, nullptr);

  double id = cmd_play_sound(300, 0, 1);
  ASSERT_GE(id, 127 * 256);
  EXPECT_LT(id, 127 * 256 + 16);
  EXPECT_EQ(cmd_sound_playing(id), 1.0);
  // A huge slot number saturates and is capped the same way.
  EXPECT_GE(cmd_play_sound(1e12, 0, 1), 127 * 256);
}

TEST_F(SoundSlotTest, NegativeSlotsAreIgnored) {
  std::string path = Wav("a.wav", 4410);
  for (double slot : {-1.0, -300.0, -1e12}) {
    Load(path, slot);
    EXPECT_EQ(cmd_play_sound(slot, 0, 1), -1.0) << slot;
  }
  for (int s = 0; s < kSampleSlotCount; ++s) EXPECT_EQ(sample_slots[s].chunk, nullptr);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundSlotTest, EmptySlotAnswersMinusOne) {
  EXPECT_EQ(cmd_play_sound(9, 0, 1), -1.0);
  EXPECT_EQ(sample_slots[9].Play(0, 100, 0), -1);
  EXPECT_EQ(cmd_sound_playing(-1), 0.0);
  EXPECT_EQ(sample_slots[0].IsPlaying(-1), 0);
}

TEST_F(SoundSlotTest, VolumeBecomesTheChunkVolume) {
  Load(Wav("a.wav", 44100), 1);
  ASSERT_NE(sample_slots[1].chunk, nullptr);
  struct Case {
    double volume;
    int chunk_volume;
  };
  const Case cases[] = {{1.0, 128},  {0.5, 64},    {2.0, 128}, {-1.0, 0}, {0.25, 32},
                        {0.333, 42}, {0.999, 126}, {0.0, 0},   {NAN, 0}};
  for (const Case& c : cases) {
    Mix_VolumeChunk(sample_slots[1].chunk, 99);
    EXPECT_GE(cmd_play_sound(1, 0, c.volume), 256) << c.volume;
    EXPECT_EQ(Mix_VolumeChunk(sample_slots[1].chunk, -1), c.chunk_volume) << c.volume;
    cmd_stop_all_sounds();
  }
  // Pan values of any size are taken and ignored.
  EXPECT_GE(cmd_play_sound(1, 1e300, 1), 256);
  EXPECT_GE(cmd_play_sound(1, NAN, 1), 256);
}

TEST_F(SoundSlotTest, PlayIdAsksOnlyItsChannel) {
  Load(Wav("a.wav", 88200), 0);
  double id = cmd_play_sound(0, 0, 1);
  ASSERT_GE(id, 0);
  int channel = static_cast<int>(id);
  // Slot 5 is empty: only the channel part of the id counts.
  EXPECT_EQ(cmd_sound_playing(5 * 256 + channel), 1.0);
  EXPECT_EQ(cmd_sound_playing(200 * 256 + channel), 1.0);
  EXPECT_EQ(cmd_sound_playing(1e12), 0.0);
  int idle = channel == 3 ? 4 : 3;
  EXPECT_EQ(cmd_sound_playing(5 * 256 + idle), 0.0);
  // Channels 16 and above do not exist.
  for (double bad : {16.0, 20.0, 255.0, 3.0 * 256 + 255})
    EXPECT_EQ(cmd_sound_playing(bad), 0.0) << bad;
  for (int c : {16, 100, -2}) EXPECT_EQ(sample_slots[0].IsPlaying(c), 0) << c;
}

TEST_F(SoundSlotTest, SeventeenthPlayFindsNoChannel) {
  Load(Wav("long.wav", 441000), 2);
  std::set<int> channels;
  for (int i = 0; i < 16; ++i) {
    double id = cmd_play_sound(2, 0, 1);
    ASSERT_GE(id, 2 * 256) << i;
    channels.insert(static_cast<int>(id) - 2 * 256);
  }
  EXPECT_EQ(channels.size(), 16u);
  EXPECT_EQ(*channels.begin(), 0);
  EXPECT_EQ(*channels.rbegin(), 15);
  EXPECT_EQ(cmd_play_sound(2, 0, 1), -1.0);
}

TEST_F(SoundSlotTest, StopAllHaltsEveryChannel) {
  Load(Wav("a.wav", 441000), 3);
  Load(Wav("b.wav", 441000), 127);
  double a = cmd_play_sound(3, 0, 1);
  double b = cmd_play_sound(127, 0, 1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(Mix_Playing(-1), 2);
  cmd_stop_all_sounds();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(cmd_sound_playing(a), 0.0);
  EXPECT_EQ(cmd_sound_playing(b), 0.0);
  // The sounds stay loaded.
  EXPECT_NE(sample_slots[3].chunk, nullptr);
  EXPECT_EQ(sample_slots[3].Stop(), 1);
}

TEST_F(SoundSlotTest, SoundEndsByItself) {
  Load(Wav("short.wav", 2205), 6);
  double id = cmd_play_sound(6, 0, 1);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(wait_while([&] { return cmd_sound_playing(id) == 1.0; }, 5000));
}

TEST_F(SoundSlotTest, UnreadableFileLeavesSlotEmpty) {
  std::string good = Wav("a.wav", 4410);
  std::string junk = dir_ + "/junk.wav";
  ASSERT_TRUE(write_file(junk, std::vector<uint8_t>(100, 0x55)));
  std::string half = dir_ + "/half.wav";
  std::vector<uint8_t> wav = wav_file(44100, 2, square_wave(100, 1));
  wav.resize(30);
  ASSERT_TRUE(write_file(half, wav));

  for (const std::string& bad : {dir_ + "/missing.wav", junk, half, std::string()}) {
    Load(good, 7);
    ASSERT_NE(sample_slots[7].chunk, nullptr);
    Load(bad, 7);
    EXPECT_EQ(sample_slots[7].chunk, nullptr) << bad;
    EXPECT_EQ(cmd_play_sound(7, 0, 1), -1.0) << bad;
  }
  EXPECT_EQ(sample_slots[7].Load(sound_device, (dir_ + "/missing.wav").c_str(), 0), 1);
}

// As engine start sets it up, the pack path is a folder, not a pack: a missing sound is looked up
// once (the plain file, then the pack, which empties the name) and its emptied name is not
// opened again, so only the lookup's own lines are printed. Names are relative to the test's
// folder, so the lines do not depend on where the checkout lies.
TEST_F(SoundSlotTest, MissingSoundPrintsOnlyTheLookupLines) {
  CurrentFolder here(dir_);
  ASSERT_TRUE(here.ok());
  set_media_packs(RtString("."), RtString("."));
  Load(Wav("a.wav", 4410), 7);
  ASSERT_NE(sample_slots[7].chunk, nullptr);

  RtString name("missing.wav");
  capture_stdout();
  cmd_load_sound(name, 7, 0);
  const std::string out = captured_stdout();
  EXPECT_EQ(out,
            "fopen(\"missing.wav\", \"rb\") failed\n"
            "fopen_case - bailing out\n"
            "can't open(3): missing.wav\n");
  EXPECT_STREQ(name.CStr(), "");
  EXPECT_EQ(sample_slots[7].chunk, nullptr);
}

TEST_F(SoundSlotTest, ReloadReplacesTheSound) {
  Load(Wav("a.wav", 1000), 8);
  Load(Wav("b.wav", 3000), 8);
  ASSERT_NE(sample_slots[8].chunk, nullptr);
  EXPECT_EQ(sample_slots[8].chunk->alen, 3000u * 4);
}

TEST_F(SoundSlotTest, FileFoundOnlyByLetterCaseLoads) {
  Wav("boom.wav", 4410);
  std::string asked = dir_ + "/BOOM.Wav";
  RtString name(asked.c_str());
  cmd_load_sound(name, 10, 0);
  ASSERT_NE(sample_slots[10].chunk, nullptr);
  EXPECT_EQ(sample_slots[10].chunk->alen, 4410u * 4);
  // The plain file was found, so the name stays as the program spelt it.
  EXPECT_STREQ(name.CStr(), asked.c_str());
  EXPECT_EQ(name.Length(), static_cast<int32_t>(asked.size()));
  EXPECT_GE(cmd_play_sound(10, 0, 1), 10 * 256);
}

// A media pack with one LZO1X-packed entry, the directory after the data (D >= 0).
std::vector<uint8_t> media_pack_file(const std::string& entry, const std::vector<uint8_t>& data) {
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  std::vector<uint8_t> packed(data.size() + data.size() / 16 + 64 + 3);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packed_len = packed.size();
  EXPECT_EQ(lzo1x_1_compress(data.data(), data.size(), packed.data(), &packed_len, work.data()),
            LZO_E_OK);
  auto le32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> pack = {'j', 'u', 'n', 'k'};
  uint32_t entry_offset = static_cast<uint32_t>(pack.size());
  le32(pack, static_cast<uint32_t>(data.size()));
  pack.insert(pack.end(), packed.begin(), packed.begin() + static_cast<long>(packed_len));
  uint32_t entry_size = static_cast<uint32_t>(pack.size()) - entry_offset;
  uint32_t directory = static_cast<uint32_t>(pack.size());
  pack.push_back(static_cast<uint8_t>(entry.size()));
  pack.insert(pack.end(), entry.begin(), entry.end());
  le32(pack, entry_offset);
  le32(pack, entry_size);
  pack.push_back(0);
  pack.insert(pack.end(), {'s', 'b', 'X'});
  le32(pack, directory);
  return pack;
}

TEST_F(SoundSlotTest, SoundFromMediaPackLoadsFromItsTemporaryFile) {
  std::vector<uint8_t> wav = wav_file(44100, 2, square_wave(2000, 8000));
  // A pack path is held in 259 characters: named relative to the test's folder, it fits
  // wherever the checkout lies.
  CurrentFolder here(dir_);
  ASSERT_TRUE(here.ok());
  ASSERT_TRUE(write_file("sounds.pak", media_pack_file("Zap.wav", wav)));
  set_media_packs(RtString("sounds.pak"), RtString());

  RtString name("sfx/ZAP.WAV");
  cmd_load_sound(name, 11, 0);
  ASSERT_NE(sample_slots[11].chunk, nullptr);
  EXPECT_EQ(sample_slots[11].chunk->alen, 2000u * 4);
  // The caller's string now holds the temporary file that was read.
  std::string resolved = name.CStr();
  EXPECT_EQ(resolved.rfind("/tmp/sbx_", 0), 0u) << resolved;
  EXPECT_EQ(resolved.substr(resolved.size() - 7), "Zap.wav");
  EXPECT_EQ(resolved.size(), std::strlen("/tmp/sbx_") + 2 + 7);
  EXPECT_EQ(name.Length(), static_cast<int32_t>(resolved.size()));
}

}  // namespace
