// Argument conversions of the 3D commands. Internal to engine3d.
#pragma once

#include <cstdint>

#include "runtime/core/number_convert.h"

// The largest sprite slot a command passes on.
constexpr int32_t kLastSpriteSlot = 65535;
