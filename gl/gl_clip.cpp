// Clipping of triangles and lines against the view volume (see gl_clip.h). All arithmetic is
// fixed point on clip coordinates; cut vertices carry what the rasterisers need: colour, and the
// texture coordinates s and t while texturing is on.
#include "gl/gl_clip.h"

#include <GL/gl.h>

#include <algorithm>

#include "gl/gl_context.h"
#include "gl/gl_select.h"
#include "gl/gl_vertex_pipeline.h"
#include "gl/raster_line.h"
#include "runtime/core/int128.h"

namespace {

// Planes that exist: one per clip-code bit.
constexpr int32_t kPlaneCount = 6;

// a + t (b - a).
inline sll lerp(sll a, sll b, sll t) { return sllAdd(a, sllMul(t, sllSub(b, a))); }

// The raster point of a vertex made by a cut. Its colour is the one interpolated at the cut also
// while lighting is off, where vertices as issued take the current colour's rasteriser components.
void transform_cut_vertex(GLContext* c, GLPipelineVertex* q) {
  glTransformToWindow(c, q);
  if (!c->lighting_on) glRasterColorOfVertex(q);
}

// The cut of edge a-b with the plane k = s w (coordinate K, sign positive or negative).
template <int K, bool kPositive>
sll clip_plane(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  const SllVec4 d = {sllSub(b->x, a->x), sllSub(b->y, a->y), sllSub(b->z, a->z),
                     sllSub(b->w, a->w)};
  const sll signed_dk = kPositive ? d[K] : sllNeg(d[K]);
  const sll signed_ak = kPositive ? (*a)[K] : sllNeg((*a)[K]);
  const sll den = sllAdd(sllNeg(signed_dk), d.w);
  const sll t = den == 0 ? 0 : sllDivide(sllSub(signed_ak, a->w), den);
  for (int i = 0; i < 3; ++i) {
    if (i != K) (*result)[i] = sllAdd((*a)[i], sllMul(t, d[i]));
  }
  result->w = sllAdd(a->w, sllMul(t, d.w));
  (*result)[K] = kPositive ? result->w : sllNeg(result->w);
  return t;
}

// -v, the most negative value taken as the one next to it.
inline sll negated(sll v) { return v == INT64_MIN ? INT64_MAX : sllNeg(v); }

// The cut q of plane `plane` moved onto those of the planes up to it that its rounding left it
// beyond (by more than the clip codes' tolerance): the exact cut lies inside them, between two
// points inside them, so the move is no larger than the rounding, and no piece made of q is left
// outside a plane already cut (with no plane to cut it against, it would be dropped). Where both
// planes of an axis are among them the exact cut has w >= 0; a w rounded below 0 there becomes 0.
[[gnu::noinline]] void settle_inside(int32_t plane, SllVec4* q) {
  const int32_t processed = (2 << plane) - 1;
  bool both_of_an_axis = false;
  for (int k = 0; k < 3; ++k) both_of_an_axis |= ((processed >> (2 * k)) & 3) == 3;
  if (both_of_an_axis && q->w < 0) {
    q->w = 0;
    for (int k = 0; k < 3; ++k) {
      if (((processed >> (2 * k)) & 3) != 0) (*q)[k] = 0;
    }
  }
  const int32_t beyond = glClipCode(*q) & processed;
  for (int32_t j = 0; j <= plane; ++j) {
    if ((beyond & (1 << j)) != 0) (*q)[j / 2] = (j & 1) != 0 ? q->w : negated(q->w);
  }
}

// The rest of a cut vertex q made at t along p-p2 by plane `plane` (its clip coordinates already
// set): colour (under flat shading that of `flat`), texture coordinates, clip code (inside every
// plane up to `plane`), and the raster point when inside.
void complete_vertex(GLContext* c, GLPipelineVertex* q, const GLPipelineVertex* p,
                     const GLPipelineVertex* p2, sll t, int32_t plane,
                     const GLPipelineVertex* flat) {
  if (c->shade_model == GL_SMOOTH) {
    q->color.x = lerp(p->color.x, p2->color.x, t);
    q->color.y = lerp(p->color.y, p2->color.y, t);
    q->color.z = lerp(p->color.z, p2->color.z, t);
  } else {
    q->color.x = flat->color.x;
    q->color.y = flat->color.y;
    q->color.z = flat->color.z;
  }
  if (c->texture_2d_on) {
    q->tex_coord.x = lerp(p->tex_coord.x, p2->tex_coord.x, t);
    q->tex_coord.y = lerp(p->tex_coord.y, p2->tex_coord.y, t);
  }
  q->outcode = glClipCode(q->clip_pos);
  if ((q->outcode & ((1 << plane) - 1)) != 0) {
    settle_inside(plane, &q->clip_pos);
    q->outcode = glClipCode(q->clip_pos);
  }
  if (q->outcode == 0) transform_cut_vertex(c, q);
}

// Whether a comes before b in the order x, y, z, w.
bool before(const SllVec4& a, const SllVec4& b) {
  for (int i = 0; i < 4; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

// The value v saturated to 64 bits.
sll saturated(Int128 v) {
  if (v > Int128(INT64_MAX)) return INT64_MAX;
  if (v < Int128(INT64_MIN)) return INT64_MIN;
  return v.low64();
}

// from + d num / den rounded to the nearest raw unit (halves away from zero), saturated, for
// |d| < 2^64, |num| < 2^63 and 0 < den < 2^63.
sll exact_step(sll from, Int128 d, Int128 num, uint64_t den) {
  const auto size = static_cast<uint64_t>(int128_magnitude(d).low_bits());
  const auto n = static_cast<uint64_t>(int128_magnitude(num).low_bits());
  const Int128 product = Int128::product(size, n) + Int128::from_unsigned(den / 2);
  // A quotient beyond 64 bits lies beyond the format.
  if (product.high_bits() >= den) return d.negative() != num.negative() ? INT64_MIN : INT64_MAX;
  const Int128 q = Int128::from_unsigned(int128_quotient(product, den));
  return saturated(d.negative() != num.negative() ? Int128(from) - q : Int128(from) + q);
}

// The cut of edge a-b with plane `plane` made exactly: t = num / den of the plane procedure as
// the exact ratio, every coordinate formed from it in 128 bits and rounded once, so that nothing
// wraps whatever the coordinates (what lies beyond the format saturates). Made from the end that
// comes first in the order of `before`, so that an edge two triangles share is cut at the same
// point in both. Returns t along a-b; false (nothing written) when the edge runs parallel to the
// plane.
bool exact_cut(int32_t plane, const SllVec4& a, const SllVec4& b, SllVec4* result, sll* t) {
  const int k = plane / 2;
  const bool positive = (plane & 1) != 0;
  const bool swap = before(b, a);
  const SllVec4& p = swap ? b : a;
  const SllVec4& q = swap ? a : b;
  // How far each end lies beyond the plane: s k - w.
  auto beyond = [&](const SllVec4& v) {
    return positive ? Int128(v[k]) - Int128(v.w) : -Int128(v[k]) - Int128(v.w);
  };
  Int128 num = beyond(p);
  Int128 den = num - beyond(q);
  if (den == Int128(0)) return false;
  if (den.negative()) {
    num = -num;
    den = -den;
  }
  // Below 2^63 for the quotients (the ratio loses nothing that shows).
  while (den >= Int128(INT64_MAX) || int128_magnitude(num) >= Int128(INT64_MAX)) {
    num = num >> 1;
    den = den >> 1;
  }
  if (den == Int128(0)) return false;
  const auto d = static_cast<uint64_t>(den.low_bits());
  for (int i = 0; i < 4; ++i) {
    if (i != k) (*result)[i] = exact_step(p[i], Int128(q[i]) - Int128(p[i]), num, d);
  }
  (*result)[k] = positive ? result->w : negated(result->w);
  const sll tp = exact_step(0, Int128(SLL_ONE), num, d);
  *t = swap ? saturated(Int128(SLL_ONE) - Int128(tp)) : tp;
  return true;
}

// 1/16 pixel of the viewport as a fraction 2^-shift of w: the least shift with 2^shift >= 16 x
// the larger half size in pixels.
int pixel_shift(const GLContext* c) {
  const sll sx = c->viewport.scale.x, sy = c->viewport.scale.y;
  const auto pixels = static_cast<uint64_t>(
      (std::max(sx < 0 ? negated(sx) : sx, sy < 0 ? negated(sy) : sy) >> 32) + 1);
  // pixels is at most 2^31.
  return 64 - __builtin_clzll(16 * pixels - 1);
}

// What the coordinates of a cut must resolve, as a fraction 2^-shift of its w: 1/16 pixel of the
// viewport and 1/16 of a depth level (2^-15 of w), or finer.
int resolution_shift(const GLContext* c) {
  const int shift = pixel_shift(c);
  return shift > 15 ? shift : 15;
}

// What the ends of a clipped line must resolve in depth, as a fraction 2^-shift of their w: 2^-8,
// 128 of the 65536 depth levels. The parametric clip's depth at cuts of lines reaching far beyond
// the near plane lies up to tens of levels off, and is kept as it was drawn.
constexpr int kLineDepthShift = 8;

// What they must resolve in x and y: 1/2 pixel of the viewport (the least shift with
// 2^shift >= 2 x the larger half size in pixels), and no coarser than the depth. Lines are cut
// once and drawn as cut, so nothing builds on their ends; the parametric clip's cuts of lines
// reaching a thousand times their near end's w beyond it lie up to a quarter pixel off, and are
// kept as they were drawn.
int line_resolution_shift(const GLContext* c) {
  const int shift = pixel_shift(c) - 3;
  return shift > kLineDepthShift ? shift : kLineDepthShift;
}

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
// together give d within a factor of 2.
template <size_t kPoints>
bool surely_close(int shift, const SllVec4* const (&points)[kPoints]) {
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

// Whether the plane procedure's cut lies within the resolution of the exact one in every
// coordinate, measured against the cut's own w: its products with reciprocals lose precision with
// the size of the coordinates and wrap beyond the format. (A cut near w = 0 is measured against
// its own w too: the cuts that later planes make from it lie near it, and inherit its error.)
bool cut_is_close(int shift, const SllVec4& cut, const SllVec4& exact) {
  const Int128 w = Int128::from_unsigned(sllMagnitude(exact.w) >> shift);
  for (int i = 0; i < 4; ++i) {
    if (int128_magnitude(Int128(cut[i]) - Int128(exact[i])) > w) return false;
  }
  return true;
}

// The exact cut of a-b with the plane into cut and t where the plane procedure's lies farther
// from it than the resolution. Out of line: cuts that need it are rare.
[[gnu::noinline]] void make_exact(int32_t plane, int shift, const SllVec4& a, const SllVec4& b,
                                  SllVec4* cut, sll* t) {
  SllVec4 exact{};
  sll exact_t = 0;
  if (exact_cut(plane, a, b, &exact, &exact_t) && !cut_is_close(shift, *cut, exact)) {
    *cut = exact;
    *t = exact_t;
  }
}

// The cut of edge a-b with plane `plane` into q: the plane procedure's, or the exact one where
// the procedure's is not close to it (not checked when `close`, known for the triangle). Every
// edge is cut from its end beyond the plane, whichever way the triangle runs along it, so that
// two triangles sharing the edge get the same cut, and under smooth shading the same colour and
// texture coordinates, bit for bit; under flat shading the cut takes a's colour.
void cut_edge(GLContext* c, int32_t plane, bool close, GLPipelineVertex* q,
              const GLPipelineVertex* a, const GLPipelineVertex* b) {
  const bool a_beyond = (a->outcode & (1 << plane)) != 0;
  const GLPipelineVertex* from = a_beyond ? a : b;
  const GLPipelineVertex* to = a_beyond ? b : a;
  sll t = gl_clip_planes[plane](&q->clip_pos, &from->clip_pos, &to->clip_pos);
  if (!close) {
    const int shift = resolution_shift(c);
    const SllVec4* const ends[2] = {&from->clip_pos, &to->clip_pos};
    // (The bound holds for a cut between ends ahead of the eye, whose w is at least theirs.)
    if (from->clip_pos.w <= 0 || to->clip_pos.w <= 0 || !surely_close(shift, ends)) {
      make_exact(plane, shift, from->clip_pos, to->clip_pos, &q->clip_pos, &t);
    }
  }
  complete_vertex(c, q, from, to, t, plane, a);
}

// One step of the parametric line clip for the pair (den, num); false when it rejects.
bool clip_line_step(sll den, sll num, sll* tmin, sll* tmax) {
  if (den > 0) {
    const sll t = sllDivide(num, den);
    if (t > *tmax) return false;
    if (t > *tmin) *tmin = t;
  } else if (den < 0) {
    const sll t = sllDivide(num, den);
    if (t < *tmin) return false;
    if (t < *tmax) *tmax = t;
  } else if (num > 0) {
    return false;
  }
  return true;
}

// p1 + t d in clip coordinates.
SllVec4 line_clip_point(const SllVec4& a, const SllVec4& d, sll t) {
  return glVec4Make(sllAdd(a.x, sllMul(t, d.x)), sllAdd(a.y, sllMul(t, d.y)),
                    sllAdd(a.z, sllMul(t, d.z)), sllAdd(a.w, sllMul(t, d.w)));
}

// Colour (whatever the shading) and, while texturing, texture coordinates of the point q at t
// along the line p1-p2.
[[gnu::always_inline]] inline void interpolate_line_point(const GLContext* c, GLPipelineVertex* q,
                                                          const GLPipelineVertex* p1,
                                                          const GLPipelineVertex* p2, sll t) {
  q->color.x = lerp(p1->color.x, p2->color.x, t);
  q->color.y = lerp(p1->color.y, p2->color.y, t);
  q->color.z = lerp(p1->color.z, p2->color.z, t);
  if (c->texture_2d_on) {
    q->tex_coord.x = lerp(p1->tex_coord.x, p2->tex_coord.x, t);
    q->tex_coord.y = lerp(p1->tex_coord.y, p2->tex_coord.y, t);
  }
}

// The point at t along the line p1 + t d: clip coordinates, colour, texture coordinates and
// raster point.
void line_point(GLContext* c, GLPipelineVertex* q, const GLPipelineVertex* p1,
                const GLPipelineVertex* p2, const SllVec4& d, sll t) {
  q->clip_pos = line_clip_point(p1->clip_pos, d, t);
  interpolate_line_point(c, q, p1, p2, t);
  transform_cut_vertex(c, q);
}

// The ratio n / d (0 <= n <= d, 0 < d) with both made below 2^63 together, as exact_cut makes
// its own.
struct Ratio {
  uint64_t n, d;
};

Ratio reduced(Int128 n, Int128 d) {
  while (d >= Int128(INT64_MAX)) {
    n = n >> 1;
    d = d >> 1;
  }
  return {static_cast<uint64_t>(n.low_bits()), static_cast<uint64_t>(d.low_bits())};
}

// Whether a < b, exactly (the products need at most 126 bits).
inline bool less(const Ratio& a, const Ratio& b) {
  return Int128::product(a.n, b.d) < Int128::product(b.n, a.d);
}

// The planes through which the exact line a-b enters (*enter) and leaves (*leave) the volume, -1
// for an end that lies inside it; false when no point of the line lies inside. Formed in 128 bits
// from how far each end lies inside each plane (w - s k), which never wraps.
bool exact_line_span(const SllVec4& a, const SllVec4& b, int32_t* enter, int32_t* leave) {
  Ratio from{0, 1}, to{1, 1};
  *enter = -1;
  *leave = -1;
  for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
    const int k = plane / 2;
    const bool positive = (plane & 1) != 0;
    auto inside = [&](const SllVec4& v) {
      return positive ? Int128(v.w) - Int128(v[k]) : Int128(v.w) + Int128(v[k]);
    };
    const Int128 fa = inside(a), fb = inside(b);
    if (!fa.negative() && !fb.negative()) continue;
    if (fa.negative() && fb.negative()) return false;
    // The line crosses the plane at t = |fa| / (|fa| + |fb|).
    const Ratio t = reduced(int128_magnitude(fa), int128_magnitude(fa) + int128_magnitude(fb));
    if (fa.negative()) {
      if (less(from, t)) {
        from = t;
        *enter = plane;
      }
    } else if (less(t, to)) {
      to = t;
      *leave = plane;
    }
  }
  return !less(to, from);
}

// The largest w whose reciprocal (within 2 + 2^32 / w raw units of the true one) gives window
// coordinates within the resolution 2^-shift.
inline uint64_t largest_precise_w(int shift) { return uint64_t{1} << (63 - shift); }

// Whether the point p maps within the line resolution of where the exact point e maps:
// |p.i / p.w - e.i / e.w| at most 2^-shift for x and y and 2^-kLineDepthShift for z, both w
// positive and precise. Exact: the cross products of coordinates below 2^63 and w at most 2^55
// need at most 119 bits.
bool maps_close(const SllVec4& p, const SllVec4& e, int shift) {
  const uint64_t largest = largest_precise_w(shift);
  if (p.w <= 0 || e.w <= 0 || static_cast<uint64_t>(p.w) > largest ||
      static_cast<uint64_t>(e.w) > largest) {
    return false;
  }
  const Int128 ww = Int128(p.w) * Int128(e.w);
  for (int i = 0; i < 3; ++i) {
    const Int128 off = Int128(p[i]) * Int128(e.w) - Int128(e[i]) * Int128(p.w);
    if (int128_magnitude(off) > ww >> (i == 2 ? kLineDepthShift : shift)) return false;
  }
  return true;
}

// The raster point of a cut made exactly: the clip coordinates scaled to w = 1 first (the same
// point), so that the window mapping's reciprocal loses nothing whatever the cut's w.
void transform_exact_point(GLContext* c, GLPipelineVertex* q) {
  SllVec4& p = q->clip_pos;
  if (p.w > 0 && p.w != SLL_ONE) {
    for (int i = 0; i < 3; ++i) p[i] = glUnitWCoordinate(p[i], p.w);
    p.w = SLL_ONE;
  }
  transform_cut_vertex(c, q);
}

// One end of the visible part of a line whose ends need not be near (the start when `start`;
// d = p2 - p1 as the parametric clip forms it, wrapping): `parametric_t` is the parametric clip's
// parameter for it (meaningful when `parametric_visible`), `plane` the exact one's plane (-1: the
// end itself). The parametric clip's point is kept wherever it lies within the resolution of the
// exact one (and its window mapping is precise), so that what it drew well is drawn as before;
// otherwise the exact point is made. Returns the raster point.
const RasterPoint* far_line_end(GLContext* c, GLPipelineVertex* q, const GLPipelineVertex* p1,
                                const GLPipelineVertex* p2, const SllVec4& d, bool start,
                                bool parametric_visible, sll parametric_t, int32_t plane,
                                int shift) {
  const GLPipelineVertex* end = start ? p1 : p2;
  const SllVec4& a = p1->clip_pos;
  const SllVec4& b = p2->clip_pos;
  const bool parametric_is_end = parametric_t == (start ? 0 : SLL_ONE) && end->outcode == 0;
  if (parametric_visible && parametric_is_end && plane < 0) return &end->raster;
  SllVec4 exact = end->clip_pos;
  sll t = start ? 0 : SLL_ONE;
  // (exact_cut leaves the end as it is when it finds no cut.)
  if (plane >= 0) exact_cut(plane, a, b, &exact, &t);
  if (parametric_visible) {
    const SllVec4 parametric =
        parametric_is_end ? end->clip_pos : line_clip_point(a, d, parametric_t);
    if (maps_close(parametric, exact, shift)) {
      if (parametric_is_end) return &end->raster;
      line_point(c, q, p1, p2, d, parametric_t);
      return &q->raster;
    }
  }
  if (plane < 0 && end->outcode == 0) return &end->raster;
  q->clip_pos = exact;
  interpolate_line_point(c, q, p1, p2, t);
  transform_exact_point(c, q);
  return &q->raster;
}

// A line inside the volume: its hit in select mode, otherwise drawn.
void draw_visible_line(GLContext* c, const RasterPoint* a, const RasterPoint* b) {
  if (c->render_mode == GL_SELECT) {
    glAddSelectDepths(c, a->z < b->z ? a->z : b->z, a->z < b->z ? b->z : a->z);
  } else if (c->zb != nullptr) {
    if (c->depth_test_on) {
      zbLineDepth(c->zb, a, b);
    } else {
      zbLine(c->zb, a, b);
    }
  }
}

// A line that the parametric clip may not have clipped well (an end behind the eye, or ends too
// far apart or too large for its precision): clipped exactly, the parametric clip's result
// (`parametric_visible`, tmin, tmax) kept where it is as good. Out of line, so that the common
// path stays small.
[[gnu::noinline]] void draw_far_line(GLContext* c, GLPipelineVertex* p1, GLPipelineVertex* p2,
                                     const SllVec4& d, bool parametric_visible, sll tmin, sll tmax,
                                     int shift) {
  int32_t enter = -1, leave = -1;
  if (!exact_line_span(p1->clip_pos, p2->clip_pos, &enter, &leave)) return;
  GLPipelineVertex q1{}, q2{};
  const RasterPoint* start =
      far_line_end(c, &q1, p1, p2, d, true, parametric_visible, tmin, enter, shift);
  const RasterPoint* end =
      far_line_end(c, &q2, p1, p2, d, false, parametric_visible, tmax, leave, shift);
  draw_visible_line(c, start, end);
}

// The triangle clip from plane `plane` on, with whether every cut of the triangle's edges is
// known to be close.
void clip_triangle(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1, GLPipelineVertex* p2,
                   int32_t plane, bool close) {
  const int32_t c0 = p0->outcode, c1 = p1->outcode, c2 = p2->outcode;
  const int32_t any = c0 | c1 | c2;
  if (any == 0) {
    glDrawTriangle(c, p0, p1, p2);
    return;
  }
  if ((c0 & c1 & c2) != 0) return;
  while (plane < kPlaneCount && (any & (1 << plane)) == 0) ++plane;
  // Only bits of planes already cut are left (a guard: cut vertices are settled inside them).
  if (plane == kPlaneCount) return;
  const int32_t mask = 1 << plane;
  GLPipelineVertex tmp1{}, tmp2{};
  if (((c0 ^ c1 ^ c2) & mask) != 0) {
    // One vertex outside: q0, the rotation keeping the cyclic order.
    GLPipelineVertex *q0 = p2, *q1 = p0, *q2 = p1;
    if ((c0 & mask) != 0) {
      q0 = p0, q1 = p1, q2 = p2;
    } else if ((c1 & mask) != 0) {
      q0 = p1, q1 = p2, q2 = p0;
    }
    cut_edge(c, plane, close, &tmp1, q0, q1);
    cut_edge(c, plane, close, &tmp2, q0, q2);
    tmp1.edge_flag = q0->edge_flag;
    const int32_t q2_flag = q2->edge_flag;
    q2->edge_flag = 0;
    clip_triangle(c, &tmp1, q1, q2, plane + 1, close);
    tmp2.edge_flag = 1;
    tmp1.edge_flag = 0;
    q2->edge_flag = q2_flag;
    clip_triangle(c, &tmp2, &tmp1, q2, plane + 1, close);
  } else {
    // Two vertices outside: q0 is the one inside.
    GLPipelineVertex *q0 = p2, *q1 = p0, *q2 = p1;
    if ((c0 & mask) == 0) {
      q0 = p0, q1 = p1, q2 = p2;
    } else if ((c1 & mask) == 0) {
      q0 = p1, q1 = p2, q2 = p0;
    }
    cut_edge(c, plane, close, &tmp1, q0, q1);
    cut_edge(c, plane, close, &tmp2, q0, q2);
    tmp1.edge_flag = 1;
    tmp2.edge_flag = q2->edge_flag;
    clip_triangle(c, q0, &tmp1, &tmp2, plane + 1, close);
  }
}

}  // namespace

sll glClipXMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<0, false>(result, a, b);
}
sll glClipXMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<0, true>(result, a, b);
}
sll glClipYMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<1, false>(result, a, b);
}
sll glClipYMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<1, true>(result, a, b);
}
sll glClipZMin(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<2, false>(result, a, b);
}
sll glClipZMax(SllVec4* result, const SllVec4* a, const SllVec4* b) {
  return clip_plane<2, true>(result, a, b);
}

const GLClipPlane gl_clip_planes[kPlaneCount] = {glClipXMin, glClipXMax, glClipYMin,
                                                 glClipYMax, glClipZMin, glClipZMax};

sll glLargestPreciseW(const GLContext* c) {
  return static_cast<sll>(largest_precise_w(line_resolution_shift(c)));
}

void glDrawTriangleClip(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                        GLPipelineVertex* p2) {
  // The cuts of a triangle whose points all lie ahead of the eye (w > 0) stay between them.
  const SllVec4* const points[3] = {&p0->clip_pos, &p1->clip_pos, &p2->clip_pos};
  const bool ahead = p0->clip_pos.w > 0 && p1->clip_pos.w > 0 && p2->clip_pos.w > 0;
  clip_triangle(c, p0, p1, p2, 0, ahead && surely_close(resolution_shift(c), points));
}

void glDrawLine(GLContext* c, GLPipelineVertex* p1, GLPipelineVertex* p2) {
  const int32_t c1 = p1->outcode, c2 = p2->outcode;
  if ((c1 | c2) == 0) {
    draw_visible_line(c, &p1->raster, &p2->raster);
    return;
  }
  if ((c1 & c2) != 0) return;
  const SllVec4& a = p1->clip_pos;
  const SllVec4& b = p2->clip_pos;
  const SllVec4 d = {sllSub(b.x, a.x), sllSub(b.y, a.y), sllSub(b.z, a.z), sllSub(b.w, a.w)};
  // (denominator, numerator) of the six planes: x >= -w, x <= w, y >= -w, y <= w, z >= -w, z <= w.
  const sll pairs[kPlaneCount][2] = {
      {sllAdd(d.x, d.w), sllSub(sllNeg(a.x), a.w)}, {sllAdd(sllNeg(d.x), d.w), sllSub(a.x, a.w)},
      {sllAdd(d.y, d.w), sllSub(sllNeg(a.y), a.w)}, {sllAdd(sllNeg(d.y), d.w), sllSub(a.y, a.w)},
      {sllAdd(d.z, d.w), sllSub(sllNeg(a.z), a.w)}, {sllAdd(sllNeg(d.z), d.w), sllSub(a.z, a.w)},
  };
  sll tmin = 0, tmax = SLL_ONE;
  bool visible = true;
  for (const auto& pair : pairs) {
    if (!clip_line_step(pair[0], pair[1], &tmin, &tmax)) {
      visible = false;
      break;
    }
  }
  // Ends ahead of the eye, near each other for their w and with a w whose reciprocal is precise:
  // the parametric clip's points lie within half the resolution in each coordinate, and map
  // within it.
  const int shift = line_resolution_shift(c);
  if (a.w <= 0 || b.w <= 0 ||
      static_cast<uint64_t>(std::max(a.w, b.w)) > largest_precise_w(shift) ||
      !line_surely_close(shift + 1, a, b, d)) {
    draw_far_line(c, p1, p2, d, visible, tmin, tmax, shift);
    return;
  }
  if (!visible) return;
  // An end inside the volume is drawn as it came, in its own colour; only cut ends are made.
  GLPipelineVertex q1{}, q2{};
  const RasterPoint* start = &p1->raster;
  const RasterPoint* end = &p2->raster;
  if (tmin != 0 || c1 != 0) {
    line_point(c, &q1, p1, p2, d, tmin);
    start = &q1.raster;
  }
  if (tmax != SLL_ONE || c2 != 0) {
    line_point(c, &q2, p1, p2, d, tmax);
    end = &q2.raster;
  }
  draw_visible_line(c, start, end);
}
