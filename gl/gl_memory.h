// The renderer's memory: every block comes from the upper-memory allocator, with its messages
// on failure. This is the one place of gl/ that names the allocator's header.
#pragma once

#include <cstdint>

#include "upper/upper_memory.h"

// count zero-filled objects of type T, or null when memory ran out or the size exceeds 32 bits.
template <typename T>
T* gl_alloc_zero(uint64_t count = 1) {
  const uint64_t bytes = count * sizeof(T);
  if (count == 0 || bytes / sizeof(T) != count || bytes > UINT32_MAX) return nullptr;
  return static_cast<T*>(glMemAllocZero(static_cast<uint32_t>(bytes)));
}

// count objects of type T, not cleared; null as gl_alloc_zero.
template <typename T>
T* gl_alloc(uint64_t count = 1) {
  const uint64_t bytes = count * sizeof(T);
  if (count == 0 || bytes / sizeof(T) != count || bytes > UINT32_MAX) return nullptr;
  return static_cast<T*>(UpperMalloc(static_cast<uint32_t>(bytes)));
}

// Releases a block of the renderer; null is ignored.
inline void gl_free(void* block) {
  if (block != nullptr) UpperFree(block);
}
