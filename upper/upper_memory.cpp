// The upper-memory allocator: mapping of the window, the block table with its reserved runs,
// first-fit allocation and release. The GL shutdown step, which also closes the window, lives
// with the display (display/gl_shutdown.cpp): it deletes the GL renderer's render target, and
// the GL renderer stands on this allocator.
#include "upper/upper_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

uint8_t* upper_base = nullptr;
int upper_mem_fd = -1;
int32_t upper_block_table[kUpperBlockCount];

namespace {

// False until UpperInit first writes the block table: until then the table holds the zeros of
// static storage, and clearing it would only page in 128 KB of zeros.
bool block_table_written = false;

// Two stretches that nothing uses; they are only kept out of allocation.
constexpr uint32_t kPhysUnusedSmall = 0x03600000u;
constexpr uint32_t kUnusedSmallSize = 32u * 1024u;
constexpr uint32_t kPhysUnusedLarge = 0x03000000u;
constexpr uint32_t kUnusedLargeSize = 512u * 1024u;

// A run of blocks that allocation never hands out.
struct ReservedRun {
  int32_t first_block;
  int32_t length;
};

// The run of whole blocks that covers size bytes from physical address phys.
constexpr ReservedRun reserved_run(uint32_t phys, uint32_t size) {
  const uint32_t offset = phys - kUpperPhysBase;
  const uint32_t block = static_cast<uint32_t>(kUpperBlockSize);
  return ReservedRun{static_cast<int32_t>(offset / block),
                     static_cast<int32_t>((offset % block + size + block - 1u) / block)};
}

// Runs kept out of allocation from UpperInit on, written in this order: the two unused
// stretches, then the two frame buffers (the back buffer at open, then the buffer shown at
// open).
constexpr ReservedRun kReservedRuns[] = {
    reserved_run(kPhysUnusedSmall, kUnusedSmallSize),
    reserved_run(kPhysUnusedLarge, kUnusedLargeSize),
    reserved_run(kPhysFrameBuffer1, kFrameBufferSize),
    reserved_run(kPhysFrameBuffer0, kFrameBufferSize),
};

[[noreturn]] void mmuhack_failed() {
  std::printf("MMU hack failed\n");
  std::exit(42);
}

// Offset of a pointer into the window, or false when it lies outside (or no window exists).
bool window_offset(const void* pointer, uintptr_t* offset) {
  if (upper_base == nullptr) return false;
  uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  uintptr_t base = reinterpret_cast<uintptr_t>(upper_base);
  if (p < base || p - base >= kUpperWindowSize) return false;
  *offset = p - base;
  return true;
}

}  // namespace

void UpperInit() {
  if (upper_base != nullptr) return;

  // Only the module's presence matters: the descriptor is closed again at once.
  int hack = platform_mmuhack_open();
  if (hack < 0) {
    platform_mmuhack_load();  // "/sbin/insmod mmuhack.o"
    hack = platform_mmuhack_open();
    if (hack < 0) mmuhack_failed();
  }
  platform_mmuhack_close(hack);

  upper_mem_fd = platform_mem_open();
  if (upper_mem_fd < 0) mmuhack_failed();
  void* window = platform_mem_map(upper_mem_fd, kUpperPhysBase, kUpperWindowSize);
  if (window == nullptr) mmuhack_failed();
  upper_base = static_cast<uint8_t*>(window);
  std::printf("Got /dev/mem at %p\n", window);

  if (block_table_written) std::memset(upper_block_table, 0, sizeof upper_block_table);
  block_table_written = true;
  for (const ReservedRun& run : kReservedRuns) upper_block_table[run.first_block] = run.length;
}

void* UpperMalloc(uint32_t size) {
  // Unsigned on purpose: size 0 asks for 4,194,304 blocks, which never fit.
  const uint32_t n = (size - 1u) / kUpperBlockSize + 1u;
  if (upper_base != nullptr) {
    int64_t i = 0;
    while (i < kUpperBlockCount) {
      if (upper_block_table[i] != 0) {
        i += upper_block_table[i];
        continue;
      }
      if (i + static_cast<int64_t>(n) > kUpperBlockCount) break;
      int64_t taken = 0;
      for (int64_t j = i + 1; j < i + static_cast<int64_t>(n); ++j) {
        if (upper_block_table[j] != 0) {
          taken = j;
          break;
        }
      }
      if (taken != 0) {
        i = taken;
        continue;
      }
      upper_block_table[i] = static_cast<int32_t>(n);
      return upper_base + kUpperBlockSize * i;
    }
  }
  std::printf("UpperMalloc out of mem!");
  return nullptr;
}

void* glMemAlloc(uint32_t size) { return UpperMalloc(size); }

void* glMemAllocZero(uint32_t size) {
  void* p = UpperMalloc(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

void UpperFree(void* pointer) {
  uintptr_t d = 0;
  if (!window_offset(pointer, &d)) {
    std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", pointer);
    return;
  }
  if (d % kUpperBlockSize != 0) std::fprintf(stderr, "delete error: %p\n", pointer);
  upper_block_table[d / kUpperBlockSize] = 0;
}

void glMemFree(void* pointer) { UpperFree(pointer); }

int32_t GetUpperSize(void* pointer) {
  uintptr_t d = 0;
  if (!window_offset(pointer, &d)) {
    std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", pointer);
    return -1;
  }
  return upper_block_table[d / kUpperBlockSize] * kUpperBlockSize;
}

uint32_t UpperPhysAddr(const void* pointer) {
  uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  uintptr_t base = reinterpret_cast<uintptr_t>(upper_base);
  return static_cast<uint32_t>(p - base) + kUpperPhysBase;
}

void UpperClose() {
  if (upper_base == nullptr) return;
  platform_mem_close(upper_mem_fd);
  upper_mem_fd = -1;
  upper_base = nullptr;
}
