// The upper-memory allocator: the upper 32 MB of physical memory (0x2000000-0x3FFFFFF), mapped
// once through "/dev/mem" and handed out in physically contiguous runs of 1 KB blocks. Frame
// buffers, sprite pixels and every block of the GL renderer live here, so that the blitter can
// reach them by physical address. Main thread only.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Size of the window in bytes.
constexpr uint32_t kUpperWindowSize = kUpperMemorySize;
// Physical address of the window's first byte.
constexpr uint32_t kUpperPhysBase = kPhysUpperMemory;
// Bytes of one block, the unit of allocation.
constexpr int32_t kUpperBlockSize = 1024;
// Number of blocks in the window.
constexpr int32_t kUpperBlockCount = static_cast<int32_t>(kUpperMemorySize / kUpperBlockSize);
static_assert(kUpperBlockCount == 32768, "the block table covers 32 MB");

// Virtual address of the mapped window; null while upper memory is not initialised.
extern uint8_t* upper_base;
// Descriptor of "/dev/mem", kept open while the window is initialised; the display maps its
// register blocks and frame buffers through it.
extern int upper_mem_fd;
// One word per block: the first block of an allocated run holds the run's length in blocks,
// every other word is 0.
extern int32_t upper_block_table[kUpperBlockCount];

// Maps the window and writes the reserved runs; does nothing when already initialised. Ends the
// process with status 42 after "MMU hack failed" when the mmuhack module cannot be loaded.
void UpperInit();

// First-fit run of ceil(size / 1024) blocks; null (after "UpperMalloc out of mem!") when none fits.
void* UpperMalloc(uint32_t size);
// The same as UpperMalloc.
void* glMemAlloc(uint32_t size);
// As glMemAlloc, then sets the first size bytes to 0.
void* glMemAllocZero(uint32_t size);

// Releases the run that starts in the pointer's block; a foreign pointer is reported and ignored.
void UpperFree(void* pointer);
// The same as UpperFree.
void glMemFree(void* pointer);

// Size in bytes of the run that starts in the pointer's block (0 inside a run), or -1 for a
// pointer outside the window.
int32_t GetUpperSize(void* pointer);

// Physical address of a pointer into the window.
uint32_t UpperPhysAddr(const void* pointer);

// Closes "/dev/mem" and forgets the window (it stays mapped); does nothing when not initialised.
void UpperClose();
