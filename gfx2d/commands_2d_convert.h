// Argument conversions of the 2D commands and the file-name lookup they share. Internal to
// gfx2d.
#pragma once

#include <cstdint>

#include "runtime/core/number.h"
#include "runtime/core/number_convert.h"
#include "runtime/core/rt_string.h"

// A slot or font number clamped to 0..15.
inline int32_t clamp_font(double n) {
  const int32_t f = to_int32(n);
  return f < 0 ? 0 : (f > 15 ? 15 : f);
}

// Looks name up (plain file, then the media pack) and leaves the readable path in *path.
// False when nothing of that name is found.
bool resolve_command_file(const RtString& name, RtString* path);
