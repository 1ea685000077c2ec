// The exact cuts and the precision checks of clipping (see gl_clip_exact.h).
#include "gl/gl_clip_exact.h"

#include "runtime/core/int128.h"

namespace clip_exact {

namespace {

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

// A ratio num / den (den >= 0) whose terms both lie below 2^63 in magnitude, the operands of the
// quotients and products formed from it.
struct Ratio {
  Int128 num;
  uint64_t den;
};

// num / den (den >= 0) with both halved together until each lies below 2^63 in magnitude: the
// ratio changes by less than 2^-62 of itself, which nothing formed from it shows.
Ratio reduced(Int128 num, Int128 den) {
  while (den >= Int128(INT64_MAX) || int128_magnitude(num) >= Int128(INT64_MAX)) {
    num = num >> 1;
    den = den >> 1;
  }
  return {num, static_cast<uint64_t>(den.low_bits())};
}

// Whether a < b for ratios of terms at least 0, exactly (the products need at most 126 bits).
inline bool less(const Ratio& a, const Ratio& b) {
  return Int128::product(static_cast<uint64_t>(a.num.low_bits()), b.den) <
         Int128::product(static_cast<uint64_t>(b.num.low_bits()), a.den);
}

// from + d num / den rounded to the nearest raw unit (halves away from zero), saturated, for
// |d| < 2^64 and the terms of a reduced ratio with den > 0.
sll exact_step(sll from, Int128 d, const Ratio& t) {
  const auto size = static_cast<uint64_t>(int128_magnitude(d).low_bits());
  const auto n = static_cast<uint64_t>(int128_magnitude(t.num).low_bits());
  const Int128 product = Int128::product(size, n) + Int128::from_unsigned(t.den / 2);
  const bool down = d.negative() != t.num.negative();
  // A quotient beyond 64 bits lies beyond the format.
  if (product.high_bits() >= t.den) return down ? INT64_MIN : INT64_MAX;
  const Int128 q = Int128::from_unsigned(int128_quotient(product, t.den));
  return saturated(down ? Int128(from) - q : Int128(from) + q);
}

// Whether the plane procedure's cut lies within the resolution of the exact one in every
// coordinate, measured against the exact cut's own w: its products with reciprocals lose
// precision with the size of the coordinates and wrap beyond the format. A cut near w = 0 is
// measured against its own w too: the cuts that later planes make from it lie near it and
// inherit its error.
bool cut_is_close(int shift, const SllVec4& cut, const SllVec4& exact) {
  const Int128 w = Int128::from_unsigned(sllMagnitude(exact.w) >> shift);
  for (int i = 0; i < 4; ++i) {
    if (int128_magnitude(Int128(cut[i]) - Int128(exact[i])) > w) return false;
  }
  return true;
}

}  // namespace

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
  const Ratio r = reduced(num, den);
  if (r.den == 0) return false;
  for (int i = 0; i < 4; ++i) {
    if (i != k) (*result)[i] = exact_step(p[i], Int128(q[i]) - Int128(p[i]), r);
  }
  (*result)[k] = positive ? result->w : negated(result->w);
  const sll tp = exact_step(0, Int128(SLL_ONE), r);
  *t = swap ? saturated(Int128(SLL_ONE) - Int128(tp)) : tp;
  return true;
}

// Out of line: cuts that need it are rare.
[[gnu::noinline]] void make_exact(int32_t plane, int shift, const SllVec4& a, const SllVec4& b,
                                  SllVec4* cut, sll* t) {
  SllVec4 exact{};
  sll exact_t = 0;
  if (exact_cut(plane, a, b, &exact, &exact_t) && !cut_is_close(shift, *cut, exact)) {
    *cut = exact;
    *t = exact_t;
  }
}

// Formed in 128 bits from how far each end lies inside each plane (w - s k), which never wraps.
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

// Exact: the cross products of coordinates below 2^63 and w at most 2^55 need at most 119 bits.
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

}  // namespace clip_exact
