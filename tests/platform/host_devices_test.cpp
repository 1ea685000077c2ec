// The model's MMU-hack module, cache operations, button device and identification EEPROM, and
// the promise that none of the real device files is ever opened.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/platform/host_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// Every other field keeps its default, so the three tests below differ only in the module's state.
HostModelConfig with_mmuhack(HostMmuhackState state) {
  HostModelConfig c;
  c.mmuhack = state;
  return c;
}

// The allocator's check, step by step: open, else load and open again.
TEST(HostMmuhack, PresentOpensAtOnce) {
  host_model_reset(with_mmuhack(HostMmuhackState::kPresent));
  int fd = platform_mmuhack_open();
  ASSERT_GE(fd, 0);
  platform_mmuhack_close(fd);
  // A present module opens without the insmod command ever running, and closing brings the
  // open-descriptor count back to zero.
  EXPECT_EQ(host_model_counters().insmod_runs, 0u);
  EXPECT_EQ(host_model_open_descriptors(), 0);
}

TEST(HostMmuhack, LoadableOpensAfterTheInsmodCommand) {
  host_model_reset(with_mmuhack(HostMmuhackState::kLoadable));
  EXPECT_FALSE(host_model_mmuhack_loaded());
  EXPECT_EQ(platform_mmuhack_open(), -1);
  EXPECT_EQ(platform_mmuhack_open(), -1) << "opening alone does not load it";
  // Only platform_mmuhack_load loads the module; 0 means the command succeeded.
  EXPECT_EQ(platform_mmuhack_load(), 0);
  EXPECT_TRUE(host_model_mmuhack_loaded());
  int fd = platform_mmuhack_open();
  ASSERT_GE(fd, 0);
  platform_mmuhack_close(fd);
  EXPECT_EQ(host_model_counters().insmod_runs, 1u);
  EXPECT_NE(platform_mmuhack_load(), 0) << "a second insmod of a loaded module fails";
}

TEST(HostMmuhack, MissingNeverOpens) {
  host_model_reset(with_mmuhack(HostMmuhackState::kMissing));
  EXPECT_EQ(platform_mmuhack_open(), -1);
  EXPECT_NE(platform_mmuhack_load(), 0);
  EXPECT_EQ(platform_mmuhack_open(), -1);
  // The failed load attempt still counts as one insmod run.
  EXPECT_EQ(host_model_counters().insmod_runs, 1u);
}

TEST(HostCache, OperationsAreCounted) {
  host_model_reset(HostModelConfig());
  platform_cache_drain_write_buffer();
  // 8 segments by 64 entries give 512 calls, each counted once as an entry clean.
  for (uint32_t segment = 0; segment < 8; segment++) {
    for (uint32_t entry = 0; entry < 64; entry++) {
      platform_cache_clean_invalidate_dcache_entry(entry << 26 | segment << 5);
    }
  }
  platform_cache_invalidate_all();
  EXPECT_EQ(host_model_counters().write_buffer_drains, 1u);
  EXPECT_EQ(host_model_counters().dcache_entry_cleans, 512u);
  EXPECT_EQ(host_model_counters().cache_flushes, 1u);
}

TEST(HostGpio, EachReadGivesTheCurrentWord) {
  HostModelConfig c;
  c.buttons = kHostButtonA | kHostButtonUpRight;
  host_model_reset(c);
  int fd = platform_gpio_open();
  ASSERT_GE(fd, 0);
  uint32_t word = 0;
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, (1u << 12) | (1u << 7));
  // The change shows at the next read without reopening, and each read counts as one poll.
  host_model_set_buttons(kHostButtonVolUp | kHostButtonVolDown);
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, (1u << 16) | (1u << 17));
  EXPECT_EQ(host_model_counters().gpio_reads, 2u);
  platform_gpio_close(fd);
  word = 77;
  // A read on a closed descriptor fails with -1 and leaves the caller's word as it was.
  EXPECT_EQ(platform_gpio_read(fd, &word), -1) << "closed descriptor";
  EXPECT_EQ(word, 77u);
}

TEST(HostGpio, DefaultIsPresentWithNothingHeld) {
  host_model_reset(HostModelConfig());
  int fd = platform_gpio_open();
  ASSERT_GE(fd, 0);
  uint32_t word = 0xFFFFFFFF;
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, 0u);
  platform_gpio_close(fd);
}

TEST(HostGpio, MissingDeviceCannotBeOpened) {
  HostModelConfig c;
  c.gpio_present = false;
  host_model_reset(c);
  EXPECT_EQ(platform_gpio_open(), -1);
}

TEST(HostGpio, ButtonsFileIsReadAgainAtEveryPollAndWins) {
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  std::string path = dir + "/buttons";
  // Writes the low bytes of w, low byte first, so a 2-byte write leaves a file too short to hold a
  // word.
  auto write_word = [&path](uint32_t w, size_t bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    unsigned char b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    std::fwrite(b, 1, bytes, f);
    std::fclose(f);
  };
  HostModelConfig c;
  c.buttons = kHostButtonB;
  c.buttons_file = path;
  // The file is written before reset, and its word 0x00041234 overrides kHostButtonB from the
  // configuration.
  write_word(0x00041234, 4);
  host_model_reset(c);
  int fd = platform_gpio_open();
  uint32_t word = 0;
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, 0x00041234u);
  // A file rewritten between polls is seen at the next read.
  write_word(kHostButtonStart, 4);
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, uint32_t{kHostButtonStart});

  // A file too short or gone: the GP2X_BUTTONS word, reported once.
  capture_stderr();
  // A two-byte file and then a missing file both fall back to the configured word, and the pair
  // gives a single message, not one per poll.
  write_word(0xFFFF, 2);
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, uint32_t{kHostButtonB});
  std::remove(path.c_str());
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, uint32_t{kHostButtonB});
  std::string err = captured_stderr();
  size_t first = err.find("GP2X_BUTTONS_FILE");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("GP2X_BUTTONS_FILE", first + 1), std::string::npos) << err;
  // Once the file holds a whole word again, it wins at once.
  write_word(kHostButtonY, 4);
  EXPECT_EQ(platform_gpio_read(fd, &word), 4);
  EXPECT_EQ(word, uint32_t{kHostButtonY});
  platform_gpio_close(fd);
}

// The system command's transfer: the two address bytes, then 24 reads of one byte.
std::string read_identification() {
  int fd = platform_i2c_open();
  if (fd < 0) {
    return "open failed";
  }
  // The address bytes 0x00, 0x20 sent to bus address 0x50 set the read position; each single-byte
  // read then returns the next byte.
  const uint8_t address[2] = {0x00, 0x20};
  if (platform_i2c_write(fd, 0x50, address, 2) != 0) {
    return "write failed";
  }
  // 25 zeroed bytes leave a terminator after the 24 read bytes, and std::string stops at the first
  // zero, so an id shorter than 24 bytes compares equal to its text.
  char text[25] = {};
  for (int i = 0; i < 24; i++) {
    uint8_t byte = 0;
    if (platform_i2c_read(fd, 0x50, &byte, 1) != 0) {
      return "read failed";
    }
    text[i] = static_cast<char>(byte);
  }
  platform_i2c_close(fd);
  return std::string(text);
}

TEST(HostEeprom, AnswersTheIdentification) {
  host_model_reset(HostModelConfig());
  EXPECT_EQ(read_identification(), kHostDefaultDeviceId);
  HostModelConfig c;
  c.device_id = "GP2X-TEST";
  host_model_reset(c);
  EXPECT_EQ(read_identification(), "GP2X-TEST");
  c.device_id = "ABCDEFGHIJKLMNOPQRSTUVWX";  // all 24 bytes
  host_model_reset(c);
  EXPECT_EQ(read_identification(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  // Each read_identification closed what it opened.
  EXPECT_EQ(host_model_open_descriptors(), 0);
}

TEST(HostEeprom, OtherBusAddressesDoNotAnswer) {
  host_model_reset(HostModelConfig());
  int fd = platform_i2c_open();
  const uint8_t address[2] = {0x00, 0x20};
  uint8_t byte = 0x5A;
  // Nothing answers at 0x51: both calls return -1 and the byte is left unwritten.
  EXPECT_EQ(platform_i2c_write(fd, 0x51, address, 2), -1);
  EXPECT_EQ(platform_i2c_read(fd, 0x51, &byte, 1), -1);
  EXPECT_EQ(byte, 0x5A);
  // A block read after the address works as well, and the position advances.
  uint8_t block[4] = {};
  EXPECT_EQ(platform_i2c_write(fd, 0x50, address, 2), 0);
  EXPECT_EQ(platform_i2c_read(fd, 0x50, block, 4), 0);
  EXPECT_EQ(std::memcmp(block, kHostDefaultDeviceId, 4), 0);
  // The position continues where the block read stopped, so this byte is the fifth of the id.
  EXPECT_EQ(platform_i2c_read(fd, 0x50, block, 1), 0);
  EXPECT_EQ(block[0], uint8_t(kHostDefaultDeviceId[4]));
  platform_i2c_close(fd);
  EXPECT_EQ(platform_i2c_read(fd, 0x50, block, 1), -1);
}

// Every device of the model opened at once: no descriptor of the process points at a real one.
TEST(HostModel, NeverOpensTheRealDevices) {
  HostModelConfig c;
  c.mmuhack = HostMmuhackState::kLoadable;
  host_model_reset(c);
  // A loadable module must be loaded before it can open alongside the others.
  platform_mmuhack_load();
  int fds[] = {platform_mem_open(), platform_mmuhack_open(), platform_gpio_open(),
               platform_i2c_open()};
  for (int fd : fds) {
    EXPECT_GE(fd, 0);
  }
  EXPECT_EQ(host_model_open_descriptors(), 4);
  DIR* dir = opendir("/proc/self/fd");
  ASSERT_NE(dir, nullptr);
  // Entries such as . and .. are not links; readlink fails on them and the n <= 0 test skips them.
  while (dirent* entry = readdir(dir)) {
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[512] = {};
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) {
      continue;
    }
    std::string t(target, size_t(n));
    for (const char* real : {"/dev/mem", "/dev/mmuhack", "/dev/GPIO", "/dev/i2c-0"}) {
      EXPECT_NE(t, real);
    }
  }
  closedir(dir);
  for (int fd : fds) {
    // fcntl fails on each one, since the model's numbers are not kernel descriptors.
    EXPECT_LT(fcntl(fd, F_GETFD), 0) << "a model descriptor is no real descriptor";
  }
  platform_mem_close(fds[0]);
  platform_mmuhack_close(fds[1]);
  platform_gpio_close(fds[2]);
  platform_i2c_close(fds[3]);
  EXPECT_EQ(host_model_open_descriptors(), 0);
  capture_stderr();
  // Closing a second time is reported on standard error as not open.
  platform_gpio_close(fds[2]);
  EXPECT_NE(captured_stderr().find("not open"), std::string::npos);
}

}  // namespace
