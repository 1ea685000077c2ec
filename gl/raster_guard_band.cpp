// Cutting triangles to the guard band round the surface (see raster_guard_band.h).
#include "gl/raster_guard_band.h"

#include "runtime/core/int128.h"

namespace {

int64_t coordinate(const RasterPoint& p, int axis) { return axis == 0 ? p.x : p.y; }

// d x num / den rounded to the nearest integer (halves away from zero), for 0 <= num <= den; the
// result wraps to 64 bits.
int64_t scaled(Int128 d, int64_t num, int64_t den) {
  const bool negative = d.negative();
  const Int128 magnitude = negative ? -d : d;
  const uint64_t q =
      int128_quotient(magnitude * Int128(num) + Int128(den / 2), static_cast<uint64_t>(den));
  return static_cast<int64_t>(negative ? 0 - q : q);
}

int32_t scaled32(int32_t from, int32_t to, int64_t num, int64_t den) {
  return static_cast<int32_t>(from + scaled(Int128(int64_t{to} - from), num, den));
}

// A texture coordinate at u = num / den from p to q such that it times z stays linear.
int64_t texture_at(int64_t sp, int64_t sq, int32_t zp, int32_t zq, int64_t num, int64_t den) {
  const double u = static_cast<double>(num) / static_cast<double>(den);
  const double z = (1 - u) * zp + u * zq;
  const double s =
      z > 0 ? ((1 - u) * static_cast<double>(sp) * zp + u * static_cast<double>(sq) * zq) / z
            : (1 - u) * static_cast<double>(sp) + u * static_cast<double>(sq);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (s > -kLimit && s < kLimit) return static_cast<int64_t>(s);
  return s > 0 ? INT64_MAX : INT64_MIN;
}

// The point of edge a-b where the coordinate `axis` is `limit`, which lies strictly between the
// ends' coordinates. It is formed from the end with the lower coordinate, so that an edge two
// triangles share is cut at the same point in both.
RasterPoint cut(const RasterPoint& a, const RasterPoint& b, int axis, int64_t limit) {
  const bool a_first = coordinate(a, axis) < coordinate(b, axis);
  const RasterPoint& p = a_first ? a : b;
  const RasterPoint& q = a_first ? b : a;
  const int64_t num = limit - coordinate(p, axis);
  const int64_t den = coordinate(q, axis) - coordinate(p, axis);
  RasterPoint r{};
  if (axis == 0) {
    r.x = static_cast<int32_t>(limit);
    r.y = scaled32(p.y, q.y, num, den);
  } else {
    r.x = scaled32(p.x, q.x, num, den);
    r.y = static_cast<int32_t>(limit);
  }
  r.z = scaled32(p.z, q.z, num, den);
  r.r = scaled32(p.r, q.r, num, den);
  r.g = scaled32(p.g, q.g, num, den);
  r.b = scaled32(p.b, q.b, num, den);
  r.s = texture_at(p.s, q.s, p.z, q.z, num, den);
  r.t = texture_at(p.t, q.t, p.z, q.z, num, den);
  return r;
}

// One side of the band: keeps the part of the polygon `in` (n corners) whose coordinate `axis`
// is at least `limit` (`above`) or at most `limit`; returns the corners written to `out`.
int32_t cut_side(const RasterPoint* in, int32_t n, RasterPoint* out, int axis, int64_t limit,
                 bool above) {
  auto inside = [&](const RasterPoint& p) {
    return above ? coordinate(p, axis) >= limit : coordinate(p, axis) <= limit;
  };
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    const RasterPoint& a = in[i];
    const RasterPoint& b = in[(i + 1) % n];
    if (inside(a)) out[m++] = a;
    if (inside(a) != inside(b)) out[m++] = cut(a, b, axis, limit);
  }
  return m;
}

}  // namespace

int32_t zbCutToGuardBand(const ZBufferSurface* zb, const RasterPoint* p0, const RasterPoint* p1,
                         const RasterPoint* p2, RasterPoint corners[kGuardBandCorners]) {
  RasterPoint other[kGuardBandCorners];
  corners[0] = *p0;
  corners[1] = *p1;
  corners[2] = *p2;
  int32_t n = 3;
  const int64_t low = -kGuardBand;
  n = cut_side(corners, n, other, 0, low, true);
  n = cut_side(other, n, corners, 0, int64_t{zb->width} - 1 + kGuardBand, false);
  n = cut_side(corners, n, other, 1, low, true);
  n = cut_side(other, n, corners, 1, int64_t{zb->height} - 1 + kGuardBand, false);
  return n;
}

const RasterPoint* zbFlatColorPoint(const RasterPoint* p0, const RasterPoint* p1,
                                    const RasterPoint* p2) {
  const RasterPoint* lower = p1->y < p0->y ? p0 : p1;
  return p2->y >= lower->y ? p2 : lower;
}
