// The six line drawers: one Bresenham walk, with the depth test and the colour interpolation
// switched on or off at compile time.
//
// The walk goes along the longer (major) axis one pixel a step, with an error term deciding the
// steps of the other (minor) axis. Only the steps whose major coordinate lies on the surface are
// walked: the walk starts at the first of them, its minor coordinate and error term found in
// closed form (after k steps the minor axis has moved floor((2k minor + major - 1) / (2 major))
// times, rounding halves down as the error test does), and pixels whose minor coordinate lies off
// the surface are passed over.
#include "gl/raster_line.h"

#include <utility>

#include "runtime/core/int128.h"

namespace {

// Colour and depth along the walk: each starts at the start point's value and steps by
// (end - start) / n per pixel, divided toward zero; the colour carries 8 fraction bits.
struct LineValues {
  uint32_t z, r, g, b;

  static LineValues of(const RasterPoint* p) {
    return {static_cast<uint32_t>(p->z), static_cast<uint32_t>(p->r) << 8,
            static_cast<uint32_t>(p->g) << 8, static_cast<uint32_t>(p->b) << 8};
  }
  static LineValues steps(const RasterPoint* s, const RasterPoint* e, int64_t n) {
    auto step = [n](int64_t from, int64_t to, int64_t scale) {
      return static_cast<uint32_t>((to - from) * scale / n);
    };
    return {step(s->z, e->z, 1), step(s->r, e->r, 256), step(s->g, e->g, 256),
            step(s->b, e->b, 256)};
  }
  void add_times(const LineValues& d, uint32_t k) {
    z += k * d.z;
    r += k * d.r;
    g += k * d.g;
    b += k * d.b;
  }
  uint16_t color() const {
    return static_cast<uint16_t>(((r >> 8) & 0xF800) | ((g >> 13) & 0x07E0) | ((b >> 19) & 0x1F));
  }
};

template <bool kDepth, bool kSmooth>
void walk(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, uint16_t color) {
  const RasterPoint* s = a;
  const RasterPoint* e = b;
  if (b->y < a->y || (b->y == a->y && b->x < a->x)) std::swap(s, e);
  const int64_t dx = int64_t{e->x} - s->x;
  const int64_t dy = int64_t{e->y} - s->y;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t sx = dx < 0 ? -1 : 1;
  const bool y_major = dy > adx;
  // Lengths along the two axes; the minor one is at most the major one.
  const int64_t major = y_major ? dy : adx;
  const int64_t minor = y_major ? adx : dy;

  // Steps of the major axis whose pixels lie on the surface: k0 to k1.
  int64_t k0 = 0, k1 = major;
  if (y_major) {
    k0 = -int64_t{s->y};
    k1 = int64_t{zb->height} - 1 - s->y;
  } else if (sx > 0) {
    k0 = -int64_t{s->x};
    k1 = int64_t{zb->width} - 1 - s->x;
  } else {
    k0 = int64_t{s->x} - (zb->width - 1);
    k1 = s->x;
  }
  k0 = k0 > 0 ? k0 : 0;
  k1 = k1 < major ? k1 : major;
  if (k0 > k1) return;

  // The minor axis's moves and the error term at step k0.
  int64_t moves = 0;
  int64_t error = 2 * minor - major;
  if (major > 0 && k0 > 0) {
    // 2 k0 minor needs up to 67 bits; the quotient (at most k0) and the error fit 64.
    const Int128 k = k0;
    moves = static_cast<int64_t>(
        int128_quotient(2 * k * minor + major - 1, static_cast<uint64_t>(2 * major)));
    error = (2 * Int128(minor) * (k + 1) - major - 2 * Int128(major) * moves).low64();
  }
  int64_t x = y_major ? s->x + sx * moves : s->x + sx * k0;
  int64_t y = y_major ? s->y + k0 : s->y + moves;

  LineValues v = LineValues::of(s);
  LineValues d{0, 0, 0, 0};
  if (major > 0) {
    d = LineValues::steps(s, e, major);
    v.add_times(d, static_cast<uint32_t>(k0));
  }

  const int64_t width = zb->width, height = zb->height;
  for (int64_t k = k0; k <= k1; ++k) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      uint16_t* pixel = zb_pixel(zb, static_cast<int32_t>(x), static_cast<int32_t>(y));
      const uint16_t c = kSmooth ? v.color() : color;
      if (kDepth) {
        uint16_t* depth = zb->depth + y * width + x;
        const int32_t z = static_cast<int32_t>(v.z);
        if ((z >> kZFractionBits) >= *depth) {
          *pixel = c;
          *depth = zb_depth_of(z);
        }
      } else {
        *pixel = c;
      }
    }
    const bool move = error >= 1;
    error += move ? 2 * minor - 2 * major : 2 * minor;
    if (y_major) {
      y += 1;
      x += move ? sx : 0;
    } else {
      x += sx;
      y += move ? 1 : 0;
    }
    v.add_times(d, 1);
  }
}

bool same_color(const RasterPoint* a, const RasterPoint* b) {
  return zb_rgb565(a->r, a->g, a->b) == zb_rgb565(b->r, b->g, b->b);
}

}  // namespace

void zbLineFlat(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b, int32_t color) {
  walk<false, false>(zb, a, b, static_cast<uint16_t>(color));
}

void zbLineSmooth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b) {
  walk<false, true>(zb, a, b, 0);
}

void zbLine(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b) {
  if (same_color(a, b)) {
    zbLineFlat(zb, a, b, zb_rgb565(a->r, a->g, a->b));
  } else {
    zbLineSmooth(zb, a, b);
  }
}

void zbLineDepthFlat(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b,
                     int32_t color) {
  walk<true, false>(zb, a, b, static_cast<uint16_t>(color));
}

void zbLineDepthSmooth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b) {
  walk<true, true>(zb, a, b, 0);
}

void zbLineDepth(ZBufferSurface* zb, const RasterPoint* a, const RasterPoint* b) {
  if (same_color(a, b)) {
    zbLineDepthFlat(zb, a, b, zb_rgb565(a->r, a->g, a->b));
  } else {
    zbLineDepthSmooth(zb, a, b);
  }
}
