// Which animation frames an object draw takes and how far between them.
#pragma once

#include <cstdint>

// The two frames of a draw, both within the mesh's frames: the picture is
// first + (second - first) x factor, so factor 0 draws first and factor 1 second.
struct FrameChoice {
  int32_t first;
  int32_t second;
  float factor;
};

// A factor that is not a finite number is taken as 0. Without tween: frames a and b with the
// factor as given. With tween the factor is brought into 0..1 (the fraction of its absolute
// value once it leaves that range) and the picture lies at pos = a + (b - a) x factor, a
// position below 0 being 0: between the two whole frames around pos, with a factor in 0..1.
// Frames are clamped to 0 .. count - 1 (count at least 1).
FrameChoice choose_frames(int32_t a, int32_t b, float factor, uint8_t tween, int32_t count);
