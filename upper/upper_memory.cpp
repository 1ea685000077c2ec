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

// Runs kept out of allocation from UpperInit on, written in this order: an unused 32 KB stretch
// at 0x3600000, an unused 512 KB stretch at 0x3000000, and the two frame buffers (0x3381000,
// the back buffer at open, and 0x3101000, the buffer shown at open), 150 blocks each.
struct ReservedRun {
  int32_t first_block;
  int32_t length;
};
constexpr ReservedRun kReservedRuns[] = {
    {22528, 32},
    {16384, 512},
    {19972, 150},
    {17412, 150},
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
  const uint32_t n = ((size - 1u) >> 10) + 1u;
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
      return upper_base + 1024 * i;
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
  if (d % 1024 != 0) std::fprintf(stderr, "delete error: %p\n", pointer);
  upper_block_table[d / 1024] = 0;
}

void glMemFree(void* pointer) { UpperFree(pointer); }

int32_t GetUpperSize(void* pointer) {
  uintptr_t d = 0;
  if (!window_offset(pointer, &d)) {
    std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", pointer);
    return -1;
  }
  return upper_block_table[d / 1024] * 1024;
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
