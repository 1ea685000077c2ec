// Upper-memory buffers of sprite surfaces (internal to gfx2d). Sizes are computed in 64 bits; a
// size the allocator cannot be asked for gives null like a full upper memory.
#pragma once

#include <cstdint>

#include "upper/upper_memory.h"

inline void* surface_alloc(uint64_t bytes) {
  if (bytes > 0xFFFFFFFFull) return nullptr;
  return glMemAlloc(static_cast<uint32_t>(bytes));
}

inline uint16_t* surface_alloc_pixels(int64_t width, int64_t height) {
  // Sides beyond the int32 range would let width x height x 2 wrap in 64 bits.
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  return static_cast<uint16_t*>(
      surface_alloc(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2));
}

inline uint8_t* surface_alloc_rows(int64_t height) {
  if (height < 0) return nullptr;
  return static_cast<uint8_t*>(surface_alloc(static_cast<uint64_t>(height)));
}
