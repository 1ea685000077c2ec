// The upper-memory allocator on the host model: block sizes and first-fit placement around the
// reserved runs and the end of the table, release and size-query messages, physical addresses,
// the zero fill, closing and re-opening, and the mmuhack failure.
#include "upper/upper_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_model_test_access.h"
#include "tests/support/captured_output.h"
#include "tests/support/host_display.h"

namespace {

std::string pointer_text(const char* format, const void* p) {
  char text[128];
  std::snprintf(text, sizeof text, format, p);
  return text;
}

uint8_t* block_address(int64_t block) { return upper_base + 1024 * block; }

class UpperMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host_model_instant_vsync();
    capture_stdout();
    UpperInit();
    init_output = captured_stdout();
    ASSERT_NE(upper_base, nullptr);
  }
  void TearDown() override { UpperClose(); }

  std::string init_output;
};

TEST_F(UpperMemory, InitMapsTheWindowAndReservesFourRuns) {
  EXPECT_EQ(init_output, pointer_text("Got /dev/mem at %p\n", upper_base));
  EXPECT_EQ(upper_base, host_model_memory(0x2000000, 0x2000000));
  EXPECT_EQ(UpperPhysAddr(upper_base), 0x2000000u);
  EXPECT_EQ(UpperPhysAddr(upper_base + 0x1101000), 0x3101000u);
  EXPECT_EQ(UpperPhysAddr(upper_base + 0x1FFFFFF), 0x3FFFFFFu);
  // Only the mapping of "/dev/mem" stays open: the mmuhack descriptor is closed at once.
  EXPECT_EQ(host_model_open_descriptors(), 1);

  const struct {
    int32_t block, length;
  } reserved[] = {{22528, 32}, {16384, 512}, {19972, 150}, {17412, 150}};
  int nonzero = 0;
  for (int32_t b = 0; b < kUpperBlockCount; ++b) nonzero += upper_block_table[b] != 0;
  EXPECT_EQ(nonzero, 4);
  for (const auto& r : reserved) EXPECT_EQ(upper_block_table[r.block], r.length) << r.block;
}

TEST_F(UpperMemory, SizesTakeWholeBlocksFirstFitFromBlockZero) {
  const struct {
    uint32_t size;
    int64_t block;
    int32_t reported;
  } cases[] = {{1, 0, 1024}, {1024, 1, 1024}, {1025, 2, 2048}, {153600, 4, 153600}, {1, 154, 1024}};
  for (const auto& c : cases) {
    void* p = UpperMalloc(c.size);
    EXPECT_EQ(p, block_address(c.block)) << c.size;
    EXPECT_EQ(GetUpperSize(p), c.reported) << c.size;
    EXPECT_EQ(UpperPhysAddr(p), 0x2000000u + 1024u * static_cast<uint32_t>(c.block));
  }
  // The entry points are interchangeable: a run freed by one is found by the other.
  glMemFree(block_address(1));
  EXPECT_EQ(glMemAlloc(700), block_address(1));
  UpperFree(block_address(2));
  EXPECT_EQ(glMemAllocZero(2048), block_address(2));
}

TEST_F(UpperMemory, SizeZeroIsRefused) {
  capture_stdout();
  void* p = UpperMalloc(0);
  EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  EXPECT_EQ(p, nullptr);
}

TEST_F(UpperMemory, ReservedRunsAreSkippedAndTheTableEndHolds) {
  // 16,000 blocks leave 384 before the 512-block run at 16384; the stretch after it (516 blocks,
  // up to 17412) is too short for 1000, so that lands after the frame buffer at 17412.
  EXPECT_EQ(UpperMalloc(16000u * 1024u), block_address(0));
  EXPECT_EQ(UpperMalloc(1000u * 1024u), block_address(17562));
  EXPECT_EQ(UpperMalloc(2406u * 1024u), block_address(20122));  // 20122..22527, exactly
  EXPECT_EQ(UpperMalloc(5000u * 1024u), block_address(22560));  // after the run at 22528
  // 27560..32767 remain at the end: one block more is refused, the exact size fits.
  capture_stdout();
  EXPECT_EQ(UpperMalloc(5209u * 1024u), nullptr);
  EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  EXPECT_EQ(UpperMalloc(5208u * 1024u), block_address(27560));
  EXPECT_EQ(UpperMalloc(384u * 1024u), block_address(16000));
  EXPECT_EQ(UpperMalloc(516u * 1024u), block_address(16896));
  // Left: 1410 blocks at 17562 + 1000 .. 19971 only.
  EXPECT_EQ(UpperMalloc(1411u * 1024u), nullptr);
  EXPECT_EQ(UpperMalloc(1410u * 1024u), block_address(18562));
  EXPECT_EQ(UpperMalloc(1), nullptr);

  EXPECT_EQ(upper_block_table[22528], 32);
  EXPECT_EQ(upper_block_table[16384], 512);
  EXPECT_EQ(upper_block_table[19972], 150);
  EXPECT_EQ(upper_block_table[17412], 150);
}

TEST_F(UpperMemory, RequestsLargerThanTheWindowAreRefused) {
  for (uint32_t size : {0x2000000u, 0xFFFFFFFFu, 0x80000000u}) {
    capture_stdout();
    EXPECT_EQ(UpperMalloc(size), nullptr) << size;
    EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  }
}

TEST_F(UpperMemory, ForeignPointersAreReportedAndChangeNothing) {
  void* p = UpperMalloc(3000);
  std::vector<int32_t> before(upper_block_table, upper_block_table + kUpperBlockCount);
  int local = 0;
  std::vector<void*> foreign = {nullptr, upper_base - 1, upper_base + 0x2000000, &local};
  if (sizeof(uintptr_t) > 4) {
    // 4 GB past the window: its low 32 bits fall inside, the full-width offset does not. (With
    // 32-bit pointers, as on the handheld, there is no such address.)
    const uint64_t far = uint64_t{reinterpret_cast<uintptr_t>(upper_base)} + 0x100000400ull;
    foreign.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(far)));
  }
  for (void* f : foreign) {
    capture_stderr();
    UpperFree(f);
    EXPECT_EQ(captured_stderr(), pointer_text("UpperFree of not UpperMalloced mem: %p\n", f));
    capture_stderr();
    EXPECT_EQ(GetUpperSize(f), -1);
    EXPECT_EQ(captured_stderr(), pointer_text("GetUpperSize of not UpperMalloced mem: %p\n", f));
  }
  EXPECT_EQ(std::memcmp(before.data(), upper_block_table, sizeof upper_block_table), 0);
  EXPECT_EQ(GetUpperSize(p), 3072);
}

TEST_F(UpperMemory, ReleaseWorksThroughTheFirstBlockOnly) {
  uint8_t* p = static_cast<uint8_t*>(UpperMalloc(3 * 1024));
  ASSERT_EQ(p, block_address(0));
  // A pointer into a later block of the run is no run start: nothing is released.
  capture_stderr();
  UpperFree(p + 1024);
  EXPECT_EQ(captured_stderr(), "");
  EXPECT_EQ(GetUpperSize(p), 3072);
  EXPECT_EQ(GetUpperSize(p + 1024), 0);
  EXPECT_EQ(GetUpperSize(p + 1500), 0);

  // An unaligned pointer into the first block is reported and still releases the run.
  capture_stderr();
  UpperFree(p + 512);
  EXPECT_EQ(captured_stderr(), pointer_text("delete error: %p\n", p + 512));
  EXPECT_EQ(GetUpperSize(p), 0);
  EXPECT_EQ(UpperMalloc(3 * 1024), p);
}

TEST_F(UpperMemory, ZeroAllocationClearsTheRequestedBytesOnly) {
  uint8_t* window = host_model_memory(0x2000000, 2048);
  std::memset(window, 0xA5, 2048);
  uint8_t* p = static_cast<uint8_t*>(glMemAllocZero(1500));
  ASSERT_EQ(p, window);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(p[i], 0) << i;
  for (int i = 1500; i < 2048; ++i) ASSERT_EQ(p[i], 0xA5) << i;
  // The plain allocation leaves the bytes alone.
  UpperFree(p);
  std::memset(window, 0x5A, 16);
  EXPECT_EQ(static_cast<uint8_t*>(UpperMalloc(16))[3], 0x5A);
}

TEST_F(UpperMemory, SecondInitKeepsTheTableAndCloseForgetsTheWindow) {
  void* p = UpperMalloc(5000);
  uint8_t* base = upper_base;
  UpperInit();
  EXPECT_EQ(upper_base, base);
  EXPECT_EQ(GetUpperSize(p), 5120);

  UpperClose();
  EXPECT_EQ(upper_base, nullptr);
  EXPECT_EQ(host_model_open_descriptors(), 0);
  UpperClose();  // nothing left to close
  capture_stdout();
  EXPECT_EQ(UpperMalloc(16), nullptr);
  EXPECT_EQ(captured_stdout(), "UpperMalloc out of mem!");
  capture_stderr();
  UpperFree(nullptr);
  EXPECT_EQ(captured_stderr(), pointer_text("UpperFree of not UpperMalloced mem: %p\n", nullptr));

  // Opening anew maps the window again and clears the table.
  capture_stdout();
  UpperInit();
  captured_stdout();
  ASSERT_NE(upper_base, nullptr);
  EXPECT_EQ(GetUpperSize(p), 0);
  EXPECT_EQ(UpperMalloc(1), upper_base);
}

// The failures of UpperInit end the process: run it in a child whose standard output goes to
// standard error, where the death test can see it.
void init_in_child(HostModelConfig config) {
  UpperClose();
  host_model_reset(config);
  dup2(2, 1);
  UpperInit();
  std::printf("went on\n");
  std::fflush(stdout);
  std::_Exit(0);
}

TEST_F(UpperMemory, MissingMmuhackEndsWithStatus42) {
  HostModelConfig config;
  config.mmuhack = HostMmuhackState::kMissing;
  EXPECT_EXIT(init_in_child(config), testing::ExitedWithCode(42), "^MMU hack failed\n$");
}

TEST_F(UpperMemory, LoadableMmuhackIsLoadedAndInitGoesOn) {
  HostModelConfig config;
  config.mmuhack = HostMmuhackState::kLoadable;
  EXPECT_EXIT(init_in_child(config), testing::ExitedWithCode(0), "^Got /dev/mem at .*\nwent on\n$");
}

TEST_F(UpperMemory, MissingMemoryDeviceFailsLikeTheMmuhack) {
  HostModelConfig config;
  config.mem_present = false;
  EXPECT_EXIT(init_in_child(config), testing::ExitedWithCode(42), "^MMU hack failed\n$");
}

}  // namespace
