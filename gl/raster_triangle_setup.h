// What the triangle fillers share: sorting the points by y, the fixed-point set-up (1 / area and
// the gradients of the interpolated quantities), the two edges and the scan over the rows, and
// the same for the far fillers (below) that draw the triangles the set-up does not take.
// Internal to the triangle fillers (raster_triangle*.cpp).
//
// Each row draws the pixels from the left edge's x1 to the right edge's x2 >> 16 inclusive. The
// edges step row by row exactly as the walk from the top point would, but rows and pixels outside
// the surface are never visited: an edge jumps over them in closed form (its quantities are
// integers that wrap, so k steps are k times the step), except that float quantities, whose sums
// depend on their order, are stepped one row at a time up to kMaxSteppedRows rows.
//
// Edge and span arithmetic is 64-bit, exact where 32 bits would overflow; the gradients are
// formed exactly in 128 bits (Int128). A triangle with a coordinate beyond kMaxCoordinate, or
// whose doubled area does not fit 32 bits (fits_32_bits: the width of the fixed-point
// reciprocal's argument), draws nothing through the set-up: the far fillers below draw it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "gl/raster_triangle.h"
#include "gl/sll.h"
#include "gl/zbuffer.h"
#include "runtime/core/int128.h"

namespace raster {

// Largest magnitude of a coordinate the set-up takes.
constexpr int64_t kMaxCoordinate = int64_t{1} << 30;
// Rows (or pixel blocks) float quantities are stepped through one at a time when skipped; longer
// runs, which only triangles far outside the surface have, are jumped over by multiplication.
constexpr int64_t kMaxSteppedRows = int64_t{1} << 16;
// The fraction of the left edge's slope: 16 bits.
constexpr int32_t kEdgeOne = 0x10000;

// The points sorted by y and the set-up every filler needs.
struct Triangle {
  RasterPoint* p0;
  RasterPoint* p1;
  RasterPoint* p2;
  int64_t dx1, dy1, dx2, dy2;
  // 1 / area.
  sll fz;
};

// Areas whose reciprocals are kept in a table: those of triangles up to a few thousand pixels.
constexpr int32_t kTabledAreas = 4096;

// sllInverse of the area as an sll. The reciprocal of a negative value is the negated one of
// its magnitude, and those of small areas are computed once.
inline sll area_reciprocal(int32_t area) {
  static const struct Table {
    sll values[kTabledAreas];
    Table() {
      for (int32_t a = 0; a < kTabledAreas; ++a) values[a] = sllInverse(sllFromInt(a));
    }
  } table;
  if (area > -kTabledAreas && area < kTabledAreas) {
    return area >= 0 ? table.values[area] : sllNeg(table.values[-area]);
  }
  return sllInverse(sllFromInt(area));
}

// The points sorted by y into p0, p1, p2: of the first two the upper one (the first on a tie), the
// third before, between or after them.
inline void sort_by_y(RasterPoint* a, RasterPoint* b, RasterPoint* c, RasterPoint** p0,
                      RasterPoint** p1, RasterPoint** p2) {
  RasterPoint* upper = b->y < a->y ? b : a;
  RasterPoint* lower = b->y < a->y ? a : b;
  if (c->y < upper->y) {
    *p0 = c, *p1 = upper, *p2 = lower;
  } else if (c->y < lower->y) {
    *p0 = upper, *p1 = c, *p2 = lower;
  } else {
    *p0 = upper, *p1 = lower, *p2 = c;
  }
}

// Sorts the points (sort_by_y) and forms 1 / area. False when the triangle draws nothing.
inline bool set_up(RasterPoint* a, RasterPoint* b, RasterPoint* c, Triangle* t) {
  *t = {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0};
  sort_by_y(a, b, c, &t->p0, &t->p1, &t->p2);
  for (const RasterPoint* p : {a, b, c}) {
    if (p->x > kMaxCoordinate || p->x < -kMaxCoordinate || p->y > kMaxCoordinate ||
        p->y < -kMaxCoordinate) {
      return false;
    }
  }
  t->dx1 = int64_t{t->p1->x} - t->p0->x;
  t->dy1 = int64_t{t->p1->y} - t->p0->y;
  t->dx2 = int64_t{t->p2->x} - t->p0->x;
  t->dy2 = int64_t{t->p2->y} - t->p0->y;
  const int64_t area = doubled_area<int64_t>(t->p0, t->p1, t->p2);
  if (area == 0 || !fits_32_bits(area)) return false;
  t->fz = area_reciprocal(static_cast<int32_t>(area));
  return true;
}

// Whether any row and column of the bounding box of the points sorted by y lies on the surface.
inline bool box_touches(const ZBufferSurface* zb, const RasterPoint* p0, const RasterPoint* p1,
                        const RasterPoint* p2) {
  if (p2->y < 0 || p0->y >= zb->height) return false;
  const int32_t xs[3] = {p0->x, p1->x, p2->x};
  int32_t lo = xs[0], hi = xs[0];
  for (int32_t x : xs) {
    lo = x < lo ? x : lo;
    hi = x > hi ? x : hi;
  }
  return hi >= 0 && lo < zb->width;
}

// Whether any row and column of the triangle's bounding box lies on the surface.
inline bool touches(const ZBufferSurface* zb, const Triangle& t) {
  return box_touches(zb, t.p0, t.p1, t.p2);
}

// n x fz, bits 32 to 95 of the exact product (modulo 2^128).
inline uint64_t times_fz(Int128 n, sll fz) { return (n * fz >> 32).low_bits(); }

// The change of a quantity per pixel to the right and per row down, from its differences
// d1 = p1 - p0 and d2 = p2 - p0: the integer parts of (d1 dy2 - d2 dy1) fz and of
// (d2 dx1 - d1 dx2) fz, as 64 bits (the low 32 of them for 32-bit quantities). With coordinate
// differences below 2^31 the products of 64-bit differences fit 128 bits; wider differences
// (texture coordinates at both ends of the 64-bit range) wrap modulo 2^128.
struct Gradient64 {
  uint64_t dx, dy;
};

inline Gradient64 gradient(const Triangle& t, Int128 d1, Int128 d2) {
  return {times_fz(d1 * t.dy2 - d2 * t.dy1, t.fz), times_fz(d2 * t.dx1 - d1 * t.dx2, t.fz)};
}

// Gradients of a 32-bit quantity (wrapping values).
struct Gradient32 {
  uint32_t dx, dy;
};

// Bits 32 to 63 of the products are those of gradient's: they depend only on the low 64 bits of
// every factor, so the products are formed modulo 2^64.
inline Gradient32 gradient32(const Triangle& t, int32_t v0, int32_t v1, int32_t v2) {
  const auto d1 = static_cast<uint64_t>(int64_t{v1} - v0);
  const auto d2 = static_cast<uint64_t>(int64_t{v2} - v0);
  const auto fz = static_cast<uint64_t>(t.fz);
  auto low = [](int64_t v) { return static_cast<uint64_t>(v); };
  const uint64_t nx = d1 * low(t.dy2) - d2 * low(t.dy1);
  const uint64_t ny = d2 * low(t.dx1) - d1 * low(t.dx2);
  return {static_cast<uint32_t>(nx * fz >> 32), static_cast<uint32_t>(ny * fz >> 32)};
}

// Gradients of a 64-bit texture coordinate.
inline Gradient64 gradient64(const Triangle& t, int64_t v0, int64_t v1, int64_t v2) {
  return gradient(t, Int128(v1) - v0, Int128(v2) - v0);
}

// dx / dy in 16.16 fixed point, divided toward zero; 0 for an edge without rows. A 32-bit
// division where the operands fit one (it is the faster one), else a 64-bit one.
inline int64_t slope(int64_t dx, int64_t dy) {
  if (dy <= 0) return 0;
  if (dx > -0x8000 && dx < 0x8000 && dy <= INT32_MAX) {
    return static_cast<int32_t>(dx * kEdgeOne) / static_cast<int32_t>(dy);
  }
  return dx * kEdgeOne / dy;
}

// The right edge: x2 in 16.16 fixed point and its slope.
struct RightEdge {
  int64_t x2;
  int64_t dx2dy2;

  void start(const RasterPoint* a, const RasterPoint* b) {
    x2 = int64_t{a->x} * kEdgeOne;
    const int64_t dy = int64_t{b->y} - a->y;
    dx2dy2 = slope(int64_t{b->x} - a->x, dy);
  }
  void advance(int64_t rows) { x2 += rows * dx2dy2; }
  // The last pixel of the row (x2 >> 16, rounding toward minus infinity).
  int64_t last() const { return x2 >> 16; }
};

// The left edge: integer x1, its slope as integer part and 16-bit fraction with an error term, and
// the quantities V of the filler at x1 with their two row steps. V provides start(point),
// add(step) and add_times(step, k) (k additions of step), and kFloat when add_times is not exact.
template <typename V>
struct LeftEdge {
  int64_t x1;
  int64_t dxdy_min;
  int32_t fraction;
  int32_t error;
  V v;
  // The row steps without and with the carry: dvdy + dxdy_min x dvdx, and that + dvdx.
  V steps[2];

  // From a to b, with the filler's gradients.
  void start(const RasterPoint* a, const RasterPoint* b, const V& dvdx, const V& dvdy) {
    x1 = a->x;
    const int64_t q = slope(int64_t{b->x} - a->x, int64_t{b->y} - a->y);
    dxdy_min = q >> 16;
    fraction = static_cast<int32_t>(q & 0xFFFF);
    error = 0;
    v.start(a);
    steps[0] = dvdy;
    steps[0].add_times(dvdx, dxdy_min);
    // Not by copying the first step and adding: a copy of values just stored one by one waits
    // for the stores.
    if constexpr (V::kFloat) {
      steps[1] = steps[0].plus(dvdx);
    } else {
      // Wrapping integers: the same sum.
      steps[1] = dvdy;
      steps[1].add_times(dvdx, dxdy_min + 1);
    }
  }

  // One row down; the carry follows the slope's fraction, so it picks the step without a branch.
  void step() {
    error += fraction;
    const int carry = error > 0;
    x1 += dxdy_min + carry;
    v.add(steps[carry]);
    error -= carry * kEdgeOne;
  }

  // rows rows down. The error stays in (-0x10000, 0], so after adding rows x fraction it has
  // carried ceil((error + rows x fraction) / 0x10000) times.
  void advance(int64_t rows) {
    // No rows: nothing carries (the error stays above -0x10000) and nothing is added.
    if (rows == 0) return;
    if (V::kFloat && rows <= kMaxSteppedRows) {
      for (int64_t i = 0; i < rows; ++i) step();
      return;
    }
    const int64_t sum = error + rows * fraction;
    const int64_t carries = (sum + kEdgeOne - 1) / kEdgeOne;
    x1 += rows * dxdy_min + carries;
    v.add_times(steps[0], rows - carries);
    v.add_times(steps[1], carries);
    error = static_cast<int32_t>(sum - carries * kEdgeOne);
  }
};

// The depth of a raster z taken as unsigned, clamped to 16 bits.
inline uint32_t depth_of(uint32_t z) {
  const uint32_t d = z >> kZFractionBits;
  return d < 0xFFFF ? d : 0xFFFF;
}

// Scans the triangle: the top part's dy1 rows from p0.y, then p2.y - p1.y + 1 rows from p1.y,
// the long edge p0-p2 on the left when fz > 0 and on the right otherwise. For every row that
// meets the surface, row(picture row, depth row, x1, x2 >> 16, left edge) draws the pixels of
// x1 to x2 >> 16 that lie on the surface (the caller clips the columns).
template <typename V, typename Row>
void scan(ZBufferSurface* zb, const Triangle& t, const V& dvdx, const V& dvdy, Row&& row_of) {
  const bool long_edge_left = t.fz > 0;
  const RasterPoint* p0 = t.p0;
  const RasterPoint* p1 = t.p1;
  const RasterPoint* p2 = t.p2;
  LeftEdge<V> left;
  RightEdge right;
  left.start(p0, long_edge_left ? p2 : p1, dvdx, dvdy);
  right.start(p0, long_edge_left ? p1 : p2);

  const int64_t height = zb->height;
  const int64_t line_size = zb->line_size, width = zb->width;
  // The row both edges stand at, and the end of the part being drawn.
  int64_t row = p0->y;
  int64_t end = p1->y;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (p1->y >= height) return;
      // The edge that ended at p1 starts again from p1; the other one goes on.
      const int64_t middle = p1->y;
      if (long_edge_left) {
        left.advance(middle - row);
        right.start(p1, p2);
      } else {
        right.advance(middle - row);
        left.start(p1, p2, dvdx, dvdy);
      }
      row = middle;
      end = int64_t{p2->y} + 1;
    }
    const int64_t first = row > 0 ? row : 0;
    const int64_t last = end < height ? end : height;
    if (first >= last) continue;
    left.advance(first - row);
    right.advance(first - row);
    uint8_t* pixels = zb->picture + first * line_size;
    uint16_t* depth = zb->depth + first * width;
    for (int64_t y = first; y < last; ++y) {
      row_of(reinterpret_cast<uint16_t*>(pixels), depth, left.x1, right.last(), left.v);
      pixels += line_size;
      depth += width;
      left.step();
      right.advance(1);
    }
    row = last;
  }
}

// ---- Far triangles ----
//
// A triangle the set-up does not take (a coordinate beyond kMaxCoordinate, twice its area beyond
// 32 bits) or with a corner farther than kNearBand pixels from the surface is drawn from its own
// corners however far they lie: its rows and spans are those of its exact edges, found in closed
// form for the rows on the surface, and its quantities follow the planes through its corners,
// each formed exactly at an anchor pixel in the surface's middle with the gradients the exact
// ratios give. An edge whose two corners both lie within the band steps as the set-up's edges do
// (its 16.16 slope from its upper corner), so that a triangle that shares it with one the set-up
// draws meets that triangle without a crack; only edges reaching beyond the band, where the
// slope's truncation would add up to pixels, are exact.

// floor(n / d) for d > 0 (by long division on the magnitudes).
inline Int128 floor_divide(Int128 n, Int128 d) {
  const bool negative = n.negative();
  const Int128 m = int128_magnitude(n);
  Int128 q(0), r(0);
  for (int bit = 127; bit >= 0; --bit) {
    r = (r << 1) + Int128(static_cast<int64_t>((m >> bit).low_bits() & 1));
    q = q << 1;
    if (r >= d) {
      r = r - d;
      q = q + Int128(1);
    }
  }
  // Toward minus infinity for a negative quotient with a remainder.
  if (negative) q = r != Int128(0) ? -q - Int128(1) : -q;
  return q;
}

// The sorted corners, their differences and twice the area, exact, and the anchor.
struct FarTriangle {
  RasterPoint* p0;
  RasterPoint* p1;
  RasterPoint* p2;
  int64_t dx1, dy1, dx2, dy2;
  Int128 area;
  int64_t ax, ay;
};

// Sorts the corners as set_up does and forms the rest; false when nothing of the triangle lies on
// the surface.
inline bool far_set_up(const ZBufferSurface* zb, RasterPoint* a, RasterPoint* b, RasterPoint* c,
                       FarTriangle* t) {
  *t = {nullptr, nullptr, nullptr, 0, 0, 0, 0, Int128(0), 0, 0};
  sort_by_y(a, b, c, &t->p0, &t->p1, &t->p2);
  t->dx1 = int64_t{t->p1->x} - t->p0->x;
  t->dy1 = int64_t{t->p1->y} - t->p0->y;
  t->dx2 = int64_t{t->p2->x} - t->p0->x;
  t->dy2 = int64_t{t->p2->y} - t->p0->y;
  t->area = doubled_area(t->p0, t->p1, t->p2);
  t->ax = zb->width / 2;
  t->ay = zb->height / 2;
  return t->area != Int128(0) && box_touches(zb, t->p0, t->p1, t->p2);
}

// A 32-bit quantity's plane: its gradients, the floor of the exact ratios with the low 32 bits
// kept (wrapping values, as the set-up's), and its value at the anchor, rounded down (wrapping).
struct FarPlane32 {
  Gradient32 gradient;
  uint32_t at_anchor;
};

inline FarPlane32 far_plane32(const FarTriangle& t, int32_t v0, int32_t v1, int32_t v2) {
  const Int128 d1 = Int128(v1) - Int128(v0), d2 = Int128(v2) - Int128(v0);
  const Int128 nx = d1 * t.dy2 - d2 * t.dy1, ny = d2 * t.dx1 - d1 * t.dx2;
  const Int128 area = int128_magnitude(t.area);
  const bool flip = t.area.negative();
  const Int128 n = nx * (t.ax - t.p0->x) + ny * (t.ay - t.p0->y);
  const Int128 q = floor_divide(flip ? -n : n, area);
  return {{static_cast<uint32_t>(floor_divide(flip ? -nx : nx, area).low_bits()),
           static_cast<uint32_t>(floor_divide(flip ? -ny : ny, area).low_bits())},
          static_cast<uint32_t>((Int128(v0) + q).low_bits())};
}

// A float quantity's plane (the perspective filler's sz and tz): its gradients and its value at
// the anchor, formed in double.
struct FarFloatPlane {
  float dx, dy, at_anchor;
};

inline FarFloatPlane far_float_plane(const FarTriangle& t, float v0, float v1, float v2) {
  auto as_double = [](Int128 v) {
    return static_cast<double>(static_cast<int64_t>(v.high_bits())) * 18446744073709551616.0 +
           static_cast<double>(v.low_bits());
  };
  const double area = as_double(t.area);
  const double d1 = static_cast<double>(v1) - v0, d2 = static_cast<double>(v2) - v0;
  const double dy1 = static_cast<double>(t.dy1), dy2 = static_cast<double>(t.dy2);
  const double dx1 = static_cast<double>(t.dx1), dx2 = static_cast<double>(t.dx2);
  const double gx = (d1 * dy2 - d2 * dy1) / area, gy = (d2 * dx1 - d1 * dx2) / area;
  const double at =
      v0 + gx * static_cast<double>(t.ax - t.p0->x) + gy * static_cast<double>(t.ay - t.p0->y);
  return {static_cast<float>(gx), static_cast<float>(gy), static_cast<float>(at)};
}

// One edge of a far triangle from its upper corner a to its lower corner b: the first and the
// last pixel of row y of a span on its right and on its left (x rounded up and down).
class FarEdge {
 public:
  FarEdge(const ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b)
      : a_(a),
        dx_(int64_t{b->x} - a->x),
        dy_(int64_t{b->y} - a->y),
        stepped_(zbNearSurface(zb, a) && zbNearSurface(zb, b)),
        slope_(slope(dx_, dy_)) {}

  // x at row y, as the first pixel of a span (rounded up) and as the last (rounded down).
  void at(int64_t y, int64_t* first, int64_t* last) const {
    const int64_t rows = y - a_->y;
    if (dy_ <= 0 || rows <= 0) {
      *first = *last = a_->x;
      return;
    }
    if (stepped_) {
      // The set-up's edges: x advances by rows x slope / 2^16, its left end rounded up, its right
      // end down. Within the band the product fits 64 bits.
      const int64_t step = rows * slope_;
      *last = a_->x + (step >> 16);
      *first = a_->x + ((step + kEdgeOne - 1) >> 16);
      return;
    }
    // rows x dx / dy: below 2^65 over below 2^33, a quotient of at most |dx|.
    const Int128 along = Int128(rows) * dx_;
    const auto dy = static_cast<uint64_t>(dy_);
    const uint64_t q = int128_quotient(int128_magnitude(along), dy);
    const bool exact = Int128::product(q, dy) == int128_magnitude(along);
    const int64_t down =
        along.negative() ? -static_cast<int64_t>(q) - (exact ? 0 : 1) : static_cast<int64_t>(q);
    *last = a_->x + down;
    *first = *last + (exact ? 0 : 1);
  }

 private:
  const RasterPoint* a_;
  int64_t dx_, dy_;
  bool stepped_;
  int64_t slope_;
};

// Scans a far triangle as scan does, over the rows on the surface only and each span cut to the
// surface: row(picture row, depth row, first, last, values at first) with the values formed from
// those at the anchor and the gradients.
template <typename V, typename Row>
void scan_far(ZBufferSurface* zb, const FarTriangle& t, const V& dvdx, const V& dvdy,
              const V& anchor, Row&& row_of) {
  const bool long_edge_left = !t.area.negative();
  const FarEdge long_edge(zb, t.p0, t.p2), top(zb, t.p0, t.p1), bottom(zb, t.p1, t.p2);
  const int64_t first_row = t.p0->y > 0 ? t.p0->y : 0;
  const int64_t end_row = t.p2->y < zb->height - 1 ? int64_t{t.p2->y} : int64_t{zb->height} - 1;
  const int64_t width = zb->width;
  for (int64_t y = first_row; y <= end_row; ++y) {
    const FarEdge& other = y < t.p1->y ? top : bottom;
    const FarEdge& left = long_edge_left ? long_edge : other;
    const FarEdge& right = long_edge_left ? other : long_edge;
    int64_t x1, x2, unused;
    left.at(y, &x1, &unused);
    right.at(y, &unused, &x2);
    x1 = x1 > 0 ? x1 : 0;
    x2 = x2 < width - 1 ? x2 : width - 1;
    if (x2 < x1) continue;
    V v = anchor;
    v.add_times(dvdx, x1 - t.ax);
    v.add_times(dvdy, y - t.ay);
    row_of(reinterpret_cast<uint16_t*>(zb->picture + y * zb->line_size), zb->depth + y * width, x1,
           x2, v);
  }
}

// Float to 64-bit integer, truncating toward zero; saturating, NaN giving 0.
inline int64_t float_to_int64(float f) {
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  if (f > -kLimit && f < kLimit) return static_cast<int64_t>(f);
  if (!(f == f)) return 0;
  return f > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace raster
