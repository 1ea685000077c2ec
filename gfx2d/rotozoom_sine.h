// The sine of SpriteSurface::RotoZoom (internal to gfx2d): a two-term parabolic approximation
// in single precision, in 16.16 fixed point.
#pragma once

#include <cstdint>

// sin(angle degrees) x 65536, truncated; the cosine is rotozoom_sin16(angle + 90).
int32_t rotozoom_sin16(float angle);
