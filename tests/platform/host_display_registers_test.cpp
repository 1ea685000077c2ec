// The model's memory device, mappings and system registers: upper memory seen through every
// mapping, stored registers with their initial values, the scan-out latch, and the vertical-sync
// status in both modes and with both polarities.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "tests/platform/host_test_support.h"
#include "tests/support/captured_output.h"

namespace {

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(HostMemory, MappingsOfUpperMemoryShareTheBytes) {
  MappedModel m;
  auto* window = static_cast<uint8_t*>(platform_mem_map(m.fd, kPhysUpperMemory, kUpperMemorySize));
  auto* front = static_cast<uint8_t*>(platform_mem_map(m.fd, kPhysFrameBuffer0, kFrameBufferSize));
  auto* back = static_cast<uint8_t*>(platform_mem_map(m.fd, kPhysFrameBuffer1, kFrameBufferSize));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(front, window + (kPhysFrameBuffer0 - kPhysUpperMemory));
  EXPECT_EQ(back, window + (kPhysFrameBuffer1 - kPhysUpperMemory));
  uint16_t v = 0xABCD;
  std::memcpy(back + 642, &v, 2);
  EXPECT_EQ(host_model_pixel(kPhysFrameBuffer1 + 642), 0xABCD);
  host_model_set_pixel(kPhysFrameBuffer0, 0x1357);
  EXPECT_EQ(front[0] | (front[1] << 8), 0x1357);
  // A reset gives fresh memory behind the same pointers.
  host_model_reset(HostModelConfig());
  EXPECT_EQ(back[642], 0);
  EXPECT_EQ(front[0], 0);
}

TEST(HostMemory, BadMappingsAndMissingDeviceFail) {
  MappedModel m;
  capture_stderr();
  EXPECT_EQ(platform_mem_map(m.fd, 0x01000000, 4096), nullptr);
  EXPECT_EQ(platform_mem_map(m.fd, 0x03FFF000, 0x2000), nullptr);
  EXPECT_EQ(platform_mem_map(m.fd, kPhysFrameBuffer0 + 2, 64), nullptr);
  EXPECT_EQ(platform_mem_map(m.fd, kPhysSystemRegisters, 0x20000), nullptr);
  EXPECT_EQ(platform_mem_map(m.fd + 99, kPhysFrameBuffer0, 4096), nullptr);
  EXPECT_EQ(platform_mem_map(m.fd, kPhysFrameBuffer0, 0), nullptr);
  std::string err = captured_stderr();
  EXPECT_NE(err.find("gp2x host model:"), std::string::npos);
  EXPECT_EQ(host_model_counters().model_errors, 6u);

  platform_mem_close(m.fd);
  EXPECT_EQ(platform_mem_map(m.fd, kPhysFrameBuffer0, 4096), nullptr) << "closed descriptor";

  HostModelConfig no_mem;
  no_mem.mem_present = false;
  host_model_reset(no_mem);
  EXPECT_EQ(platform_mem_open(), -1);
}

TEST(HostMemory, RegisterAccessOutsideABlockIsReported) {
  MappedModel m;
  uint16_t plain[4] = {};
  capture_stderr();
  EXPECT_EQ(platform_reg_read16(plain, 0), 0);
  platform_reg_write32(m.blitter, 0x100, 1);
  platform_reg_write16(m.system, 0x2911, 1);
  EXPECT_EQ(platform_reg_read32(m.system, 0xFFFE), 0u);
  std::string err = captured_stderr();
  EXPECT_EQ(host_model_counters().model_errors, 4u) << err;
  EXPECT_EQ(host_model_counters().blits, 0u);
}

TEST(HostSystemRegisters, StoreAndInitialValues) {
  MappedModel m;
  EXPECT_EQ(platform_reg_read16(m.system, 0x0904), kHostInitialReg0904);
  EXPECT_EQ(platform_reg_read16(m.system, 0x090A), kHostInitialReg090A);
  EXPECT_EQ(platform_reg_read16(m.system, 0x0910), kHostInitialReg0910);
  EXPECT_NE(kHostInitialReg0904, 0);
  EXPECT_NE(kHostInitialReg090A, 0);
  EXPECT_NE(kHostInitialReg090A, 0xFFFF);
  EXPECT_EQ(kHostInitialReg0904 & 0x400, 0) << "setting bit 10 must be visible";
  platform_reg_write16(m.system, 0x0910, 0x5904);
  platform_reg_write16(m.system, 0x090A, 0xFFFF);
  EXPECT_EQ(platform_reg_read16(m.system, 0x0910), 0x5904);
  EXPECT_EQ(host_model_peek_system(0x090A), 0xFFFF);
  // 32-bit access to the system block is two halves, low half first.
  platform_reg_write32(m.system, 0x0100, 0x12345678);
  EXPECT_EQ(host_model_peek_system(0x0100), 0x5678);
  EXPECT_EQ(host_model_peek_system(0x0102), 0x1234);
  EXPECT_EQ(platform_reg_read32(m.system, 0x0100), 0x12345678u);
  // A mapping that starts inside the block reaches the same registers.
  volatile void* clocks = platform_mem_map(m.fd, kPhysSystemRegisters + 0x1000, 0x1000);
  ASSERT_NE(clocks, nullptr);
  platform_reg_write16(clocks, 0x0020, 0x77);
  EXPECT_EQ(host_model_peek_system(0x1020), 0x77);
}

TEST(HostSystemRegisters, ScanoutLatchesOnTheLastHalf) {
  MappedModel m;
  EXPECT_EQ(host_model_shown_address(), 0u);
  std::vector<uint16_t> frame(320 * 240);
  EXPECT_FALSE(host_model_shown_frame(frame.data()));

  platform_reg_write16(m.system, 0x2912, 0x1000);
  platform_reg_write16(m.system, 0x290E, 0x1000);
  platform_reg_write16(m.system, 0x2914, 0x0310);
  EXPECT_EQ(host_model_shown_address(), 0u) << "not latched before the last half";
  EXPECT_EQ(host_model_counters().flips, 0u);
  platform_reg_write16(m.system, 0x2910, 0x0310);
  EXPECT_EQ(host_model_shown_address(), kPhysFrameBuffer0);
  EXPECT_EQ(host_model_counters().flips, 1u);

  host_model_set_pixel(kPhysFrameBuffer1 + 2 * (320 * 10 + 7), 0xF800);
  m.show(kPhysFrameBuffer1);
  EXPECT_EQ(host_model_shown_address(), kPhysFrameBuffer1);
  EXPECT_EQ(host_model_counters().flips, 2u);
  ASSERT_TRUE(host_model_shown_frame(frame.data()));
  EXPECT_EQ(frame[320 * 10 + 7], 0xF800);
  EXPECT_EQ(frame[320 * 10 + 8], 0);

  // Pokes are side-effect free: no latch.
  host_model_poke_system(0x2910, 0x0200);
  EXPECT_EQ(host_model_shown_address(), kPhysFrameBuffer1);

  // A shown address whose frame leaves upper memory shows nothing.
  m.show(0x03FF0000);
  EXPECT_FALSE(host_model_shown_frame(frame.data()));
}

// The display's wait: with polarity set it waits while the bit is 1, else while it is 0.
// Returns the number of polls, or -1 when the wait did not end within two seconds.
long wait_for_vsync(volatile void* system) {
  bool polarity = (platform_reg_read16(system, 0x2920) & 0x40) != 0;
  uint16_t busy_level = polarity ? 0x10 : 0;
  long polls = 0;
  double deadline = seconds_now() + 2.0;
  while ((platform_reg_read16(system, 0x1182) & 0x10) == busy_level) {
    polls++;
    if ((polls & 0xFFF) == 0 && seconds_now() > deadline) {
      return -1;
    }
  }
  return polls + 1;
}

// The level the display does not wait for (inside the picture).
long wait_for_picture(volatile void* system) {
  bool polarity = (platform_reg_read16(system, 0x2920) & 0x40) != 0;
  uint16_t blank_level = polarity ? 0 : 0x10;
  long polls = 0;
  double deadline = seconds_now() + 2.0;
  while ((platform_reg_read16(system, 0x1182) & 0x10) == blank_level) {
    polls++;
    if ((polls & 0xFFF) == 0 && seconds_now() > deadline) {
      return -1;
    }
  }
  return polls + 1;
}

class HostVsync : public ::testing::TestWithParam<std::tuple<HostVsyncMode, bool>> {};

TEST_P(HostVsync, EveryWaitEnds) {
  HostModelConfig config;
  config.vsync = std::get<0>(GetParam());
  bool polarity = std::get<1>(GetParam());
  MappedModel m(config);
  platform_reg_write16(m.system, 0x2920, polarity ? 0x0041 : 0x0001);
  platform_reg_write16(m.system, 0x1182, 0xFFEF);  // other bits are stored as written
  uint64_t polls_before = host_model_counters().vsync_polls;
  long total = 0;
  for (int i = 0; i < 5; i++) {
    long polls = wait_for_vsync(m.system);
    ASSERT_GT(polls, 0) << "wait " << i << " did not end";
    total += polls;
    if (config.vsync == HostVsyncMode::kInstant) {
      EXPECT_EQ(polls, 1) << "instant: the level is already there";
    }
  }
  EXPECT_EQ(host_model_counters().vsync_polls - polls_before, uint64_t(total));
  EXPECT_EQ(platform_reg_read16(m.system, 0x1182) & 0xFFEF, 0xFFEF);
}

INSTANTIATE_TEST_SUITE_P(ModesAndPolarities, HostVsync,
                         ::testing::Combine(::testing::Values(HostVsyncMode::kTimed,
                                                              HostVsyncMode::kInstant),
                                            ::testing::Bool()));

class HostTimedVsync : public ::testing::TestWithParam<bool> {};

TEST_P(HostTimedVsync, BlanksComeAtSixtyHertz) {
  MappedModel m;
  host_model_poke_system(0x2920, GetParam() ? 0x40 : 0);
  // Start of a blank: leave the current one, then wait for the next.
  ASSERT_GT(wait_for_picture(m.system), 0);
  ASSERT_GT(wait_for_vsync(m.system), 0);
  double first = seconds_now();
  double shortest_blank = 1.0;
  for (int i = 0; i < 3; i++) {
    double blank_start = seconds_now();
    ASSERT_GT(wait_for_picture(m.system), 0);
    // The level the display waits for is the blank: 22 of 262 lines, far less than half a frame.
    shortest_blank = std::min(shortest_blank, seconds_now() - blank_start);
    ASSERT_GT(wait_for_vsync(m.system), 0);
  }
  double per_frame = (seconds_now() - first) / 3;
  EXPECT_GT(per_frame, 0.012);
  EXPECT_LT(per_frame, 0.5);
  EXPECT_LT(shortest_blank, 0.008);
}

INSTANTIATE_TEST_SUITE_P(Polarities, HostTimedVsync, ::testing::Bool());

}  // namespace
