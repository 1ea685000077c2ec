// Triangles beyond the triangle set-up's 32-bit arithmetic (a coordinate beyond 2^30, or twice
// the area beyond the 32-bit range: a viewport tens of thousands of pixels wide is enough) are
// cut to a guard band round the surface before they are filled: a rectangle kGuardBand pixels
// wider than the surface on every side, small enough that every piece fits the set-up with
// plenty of precision in its reciprocal area. The cut is made exactly in integers and its points
// rounded to the nearest pixel; their depth and colour are interpolated along the cut edge, and
// s and t so that s x z and t x z stay linear along it, as the perspective filler interpolates
// them. The band's own sides lie off the surface, so the pieces draw what the whole triangle
// covers on it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "gl/zbuffer.h"

// Pixels the band reaches beyond each side of the surface.
constexpr int32_t kGuardBand = 64;
// Corners a triangle has at most once cut: its three and one more per side of the band.
constexpr int32_t kGuardBandCorners = 7;

// Whether the triangle fits the set-up: |x|, |y| <= 2^30 and twice its area within 32 bits.
inline bool zbTriangleFitsSetUp(const RasterPoint* p0, const RasterPoint* p1,
                                const RasterPoint* p2) {
  constexpr int64_t kMaxCoordinate = int64_t{1} << 30;
  for (const RasterPoint* p : {p0, p1, p2}) {
    if (p->x > kMaxCoordinate || p->x < -kMaxCoordinate || p->y > kMaxCoordinate ||
        p->y < -kMaxCoordinate) {
      return false;
    }
  }
  const int64_t area = (int64_t{p1->x} - p0->x) * (int64_t{p2->y} - p0->y) -
                       (int64_t{p2->x} - p0->x) * (int64_t{p1->y} - p0->y);
  return area >= -INT32_MAX && area <= INT32_MAX;
}

// The triangle p0 p1 p2 cut to the surface's guard band: writes the corners of what is left in
// order into `corners` and returns how many there are (0 when nothing is left).
int32_t zbCutToGuardBand(const ZBufferSurface* zb, const RasterPoint* p0, const RasterPoint* p1,
                         const RasterPoint* p2, RasterPoint corners[kGuardBandCorners]);

// The point whose colour the flat filler gives the triangle, the one its set-up sorts last: the
// lowest, and of lowest ones on one row p2 before p1 before p0.
const RasterPoint* zbFlatColorPoint(const RasterPoint* p0, const RasterPoint* p1,
                                    const RasterPoint* p2);
