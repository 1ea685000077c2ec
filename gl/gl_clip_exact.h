// The exact side of clipping: the cut of an edge with a plane and the part of a line inside the
// view volume, formed in 128 bits from the clip coordinates so that nothing wraps whatever they
// are, and the precision checks that tell where the fixed-point cuts of the plane procedures
// and the parametric line clip lie close enough to the exact ones. Resolutions are fractions
// 2^-shift of w; the bounds below hold before a cut is made, the comparisons after it. Internal
// to the clip (gl_clip.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gl/gl_context.h"
#include "gl/sll.h"
#include "gl/sll_matrix.h"

namespace clip_exact {

// Planes that exist: one per clip-code bit.
constexpr int32_t kPlaneCount = 6;

// What the ends of a clipped line must resolve in depth, as a fraction 2^-shift of their w:
// 2^-8, 128 of the 65536 depth levels. The parametric clip's depth at cuts of lines reaching far
// beyond the near plane lies up to tens of levels off, which this resolution accepts.
constexpr int kLineDepthShift = 8;

// -v, the most negative value taken as the one next to it.
inline sll negated(sll v) { return v == INT64_MIN ? INT64_MAX : sllNeg(v); }

// 1/16 pixel of the viewport as a fraction 2^-shift of w: the least shift with 2^shift >= 16 x
// the larger half size in pixels.
inline int pixel_shift(const GLContext* c) {
  const sll sx = c->viewport.scale.x, sy = c->viewport.scale.y;
  const auto pixels = static_cast<uint64_t>(
      (std::max(sx < 0 ? negated(sx) : sx, sy < 0 ? negated(sy) : sy) >> 32) + 1);
  // pixels is at most 2^31.
  return 64 - __builtin_clzll(16 * pixels - 1);
}

// What the coordinates of a cut must resolve: 1/16 pixel of the viewport and 1/16 of a depth
// level (2^-15 of w), or finer.
inline int resolution_shift(const GLContext* c) {
  const int shift = pixel_shift(c);
  return shift > 15 ? shift : 15;
}

// What the ends of a clipped line must resolve in x and y: 1/2 pixel of the viewport (the least
// shift with 2^shift >= 2 x the larger half size in pixels), and no coarser than the depth.
// Lines are cut once and drawn as cut, so nothing builds on their ends; the parametric clip's
// cuts of lines reaching a thousand times their near end's w beyond it lie up to a quarter pixel
// off, which this resolution accepts.
inline int line_resolution_shift(const GLContext* c) {
  const int shift = pixel_shift(c) - 3;
  return shift > kLineDepthShift ? shift : kLineDepthShift;
}

// The largest w whose reciprocal (within 2 + 2^32 / w raw units of the true one) gives window
// coordinates within the resolution 2^-shift.
inline uint64_t largest_precise_w(int shift) { return uint64_t{1} << (63 - shift); }

// Whether the bound of surely_close holds for points whose coordinates' magnitudes ORed together
// are `ends`, the edges' coordinate differences' `span`, and the least |w| least_w.
inline bool within_bound(int shift, uint64_t ends, uint64_t span, uint64_t least_w) {
  // Below 2^62 the differences do not wrap; d below 2^20 units keeps the bound within 64 bits.
  if ((ends >> 62) != 0 || (span >> 51) != 0) return false;
  const uint64_t d = 2 * (span >> 32) + 2;
  const uint64_t error = d * (8 * d + 2) + 2;
  return error <= least_w >> shift;
}

// Whether the plane procedure's cuts of the edges between the points (and between points on those
// edges) are sure to lie within the resolution: for an edge whose largest coordinate difference
// is d units its error is at most d (8 d + 2) + 2 raw units (its reciprocal lies within
// 2 + 2^32 / den raw units of the true one), measured against the least |w| of the points, which
// no point between them goes below while all w are positive. Cheap: the differences' bits ORed
// together give d within a factor of 2. Inlined, as a static function called once would be.
template <size_t kPoints>
[[gnu::always_inline]] inline bool surely_close(int shift,
                                                const SllVec4* const (&points)[kPoints]) {
  uint64_t ends = 0, span = 0, least_w = UINT64_MAX;
  for (size_t p = 0; p < kPoints; ++p) {
    const SllVec4& a = *points[p];
    const SllVec4& b = *points[(p + 1) % kPoints];
    for (int i = 0; i < 4; ++i) {
      ends |= sllMagnitude(a[i]);
      span |=
          sllMagnitude(static_cast<sll>(static_cast<uint64_t>(b[i]) - static_cast<uint64_t>(a[i])));
    }
    least_w = std::min(least_w, sllMagnitude(a.w));
  }
  return within_bound(shift, ends, span, least_w);
}

// The same for the one edge of a line whose w are positive, d = b - a: with a's coordinates below
// 2^61 and the differences below 2^51, b's lie below 2^62 too.
inline bool line_surely_close(int shift, const SllVec4& a, const SllVec4& b, const SllVec4& d) {
  uint64_t ends = 0, span = 0;
  for (int i = 0; i < 4; ++i) {
    ends |= sllMagnitude(a[i]);
    span |= sllMagnitude(d[i]);
  }
  return (ends >> 61) == 0 &&
         within_bound(shift, ends, span, static_cast<uint64_t>(std::min(a.w, b.w)));
}

// The cut of edge a-b with plane `plane` made exactly: t = num / den of the plane procedure as
// the exact ratio, every coordinate formed from it in 128 bits and rounded once (what lies beyond
// the format saturates). Made from the end that comes first in the order x, y, z, w, so that an
// edge two triangles share is cut at the same point in both. Writes the cut and t along a-b;
// false (nothing written) when the edge runs parallel to the plane.
bool exact_cut(int32_t plane, const SllVec4& a, const SllVec4& b, SllVec4* result, sll* t);

// The exact cut of a-b with the plane into cut and t where the plane procedure's cut (in cut and
// t) lies farther from it than the resolution 2^-shift in a coordinate, measured against the
// exact cut's own w; otherwise both are left as they are.
void make_exact(int32_t plane, int shift, const SllVec4& a, const SllVec4& b, SllVec4* cut, sll* t);

// The planes through which the exact line a-b enters (*enter) and leaves (*leave) the volume, -1
// for an end that lies inside it; false when no point of the line lies inside.
bool exact_line_span(const SllVec4& a, const SllVec4& b, int32_t* enter, int32_t* leave);

// Whether the point p maps within the line resolution of where the exact point e maps:
// |p.i / p.w - e.i / e.w| at most 2^-shift for x and y and 2^-kLineDepthShift for z, both w
// positive and at most largest_precise_w(shift).
bool maps_close(const SllVec4& p, const SllVec4& e, int shift);

}  // namespace clip_exact
