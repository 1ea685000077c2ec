// A model of the triangle and line rasterisers written from their description, for coordinates
// where the literal 32-bit arithmetic does not overflow (|x|, |y| below 16384). It walks every row
// from the top point and every pixel of every row with the 32-bit quantities the description
// names, steps each of them one pixel or row at a time, and only decides at the very end whether
// a pixel lies on the picture. The gradients are formed exactly: (d1 dy2 - d2 dy1) x fz, upper
// word.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gl/sll.h"
#include "gl/zbuffer.h"
#include "runtime/core/int128.h"

namespace raster_model {

// A picture and depth buffer of width x height, row-major, no padding.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> pixels, depth;

  Image(int32_t w, int32_t h, uint16_t pixel, uint16_t z)
      : width(w),
        height(h),
        pixels(static_cast<size_t>(w) * h, pixel),
        depth(static_cast<size_t>(w) * h, z) {}
  // No bounds check here: put and plot test x and y against the picture before calling.
  uint16_t& pixel(int64_t x, int64_t y) { return pixels[y * width + x]; }
  uint16_t& z(int64_t x, int64_t y) { return depth[y * width + x]; }
};

enum class Fill { kFlat, kSmooth, kTextured, kPerspective };

// Keeps the low 32 bits as a signed value, so a sum past INT32_MAX wraps as 32-bit arithmetic
// does.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The depth test and write of one pixel; nothing happens off the picture.
inline void put(Image* image, int64_t x, int64_t y, int32_t z, uint16_t color) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  // z is read unsigned, so -1 gives 0x3FFFF and clamps to 0xFFFF, the nearest depth; equal depths
  // pass, so a later pixel at the same depth wins.
  uint32_t d = static_cast<uint32_t>(z) >> 14;
  if (d > 0xFFFF) d = 0xFFFF;
  if (d >= image->z(x, y)) {
    image->pixel(x, y) = color;
    image->z(x, y) = static_cast<uint16_t>(d);
  }
}

// Float to int64 with every input defined: NaN gives 0, values at or beyond ±2^63 (infinities too)
// saturate, the rest truncate toward zero.
inline int64_t saturate(float f) {
  if (f != f) return 0;
  if (f >= 9.2233720368547758e18f) return INT64_MAX;
  if (f <= -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<int64_t>(f);
}

// One filled triangle. The points are taken by value; the perspective fill returns them with
// sz and tz written.
inline std::vector<RasterPoint> fill(Image* image, Fill kind, std::vector<RasterPoint> in,
                                     const uint16_t* texture) {
  // A textured kind without a texture fills flat and leaves sz and tz as they came.
  if ((kind == Fill::kTextured || kind == Fill::kPerspective) && texture == nullptr) {
    kind = Fill::kFlat;
  } else if (kind == Fill::kPerspective) {
    for (RasterPoint& p : in) {
      p.sz = static_cast<float>(p.s) * static_cast<float>(p.z);
      p.tz = static_cast<float>(p.t) * static_cast<float>(p.z);
    }
  }
  // Sorted by y.
  const RasterPoint *up = &in[0], *low = &in[1];
  // A stable sort by y: in[2] goes after any point it ties with, and in[0] stays before in[1] on a
  // tie.
  if (in[1].y < in[0].y) std::swap(up, low);
  const RasterPoint* p[3];
  if (in[2].y < up->y) {
    p[0] = &in[2], p[1] = up, p[2] = low;
  } else if (in[2].y < low->y) {
    p[0] = up, p[1] = &in[2], p[2] = low;
  } else {
    p[0] = up, p[1] = low, p[2] = &in[2];
  }
  const int32_t dx1 = p[1]->x - p[0]->x, dy1 = p[1]->y - p[0]->y;
  const int32_t dx2 = p[2]->x - p[0]->x, dy2 = p[2]->y - p[0]->y;
  // Twice the signed area; collinear or coincident points give 0 and draw nothing.
  const int32_t area = dx1 * dy2 - dx2 * dy1;
  if (area == 0) return in;
  const sll fz = sllInverse(sllFromInt(area));

  // The interpolated integer quantities: 0 z, 1 r, 2 g, 3 b (32-bit), 4 s, 5 t (64-bit).
  constexpr int kQ = 6;
  auto value = [](const RasterPoint* q, int k) -> int64_t {
    const int64_t v[kQ] = {q->z, q->r, q->g, q->b, q->s, q->t};
    return v[k];
  };
  auto keep = [](int k, Int128 v) -> int64_t { return k < 4 ? wrap32(v.low64()) : v.low64(); };
  int64_t dvdx[kQ], dvdy[kQ];
  for (int k = 0; k < kQ; ++k) {
    const Int128 v0 = value(p[0], k), d1 = value(p[1], k) - v0, d2 = value(p[2], k) - v0;
    // Exact 128-bit products, then the 32 fraction bits of fz dropped; z and the colours wrap to
    // 32 bits, s and t to 64.
    dvdx[k] = keep(k, (d1 * dy2 - d2 * dy1) * fz >> 32);
    dvdy[k] = keep(k, (d2 * dx1 - d1 * dx2) * fz >> 32);
  }
  // Float gradients of sz, tz.
  const float fa = sllToFloat(dy2 * fz), fb = sllToFloat(dy1 * fz);
  const float fc = sllToFloat(dx1 * fz), fd = sllToFloat(dx2 * fz);
  auto fgrad = [&](float v0, float v1, float v2, float* gx, float* gy) {
    *gx = (v1 - v0) * fa - (v2 - v0) * fb;
    *gy = (v2 - v0) * fc - (v1 - v0) * fd;
  };
  float dszdx, dszdy, dtzdx, dtzdy;
  fgrad(p[0]->sz, p[1]->sz, p[2]->sz, &dszdx, &dszdy);
  fgrad(p[0]->tz, p[1]->tz, p[2]->tz, &dtzdx, &dtzdy);

  // The left edge walks an integer x with a 16-bit fraction and error term, carrying the values
  // along it; the right edge is only a 16.16 x.
  struct Left {
    int32_t x1, dxdy_min, fraction, error;
    int64_t v[kQ], lmin[kQ], lmax[kQ];
    float sz, tz, szmin, szmax, tzmin, tzmax;
  } left{};
  int32_t x2 = 0, dx2dy2 = 0;

  auto start_left = [&](const RasterPoint* a, const RasterPoint* b) {
    left.x1 = a->x;
    left.dxdy_min = left.fraction = left.error = 0;
    if (b->y > a->y) {
      // Division truncates, then >>16 floors: dx -1 over dy 2 gives q -32768, dxdy_min -1,
      // fraction 0x8000, so x steps by 0 and then -1.
      const int32_t q = (b->x - a->x) * 65536 / (b->y - a->y);
      left.dxdy_min = q >> 16;
      left.fraction = q & 0xFFFF;
    }
    for (int k = 0; k < kQ; ++k) {
      left.v[k] = value(a, k);
      // Row step without a carry: one row down plus dxdy_min columns; lmax adds the extra column
      // taken on a carry.
      left.lmin[k] = keep(k, dvdy[k] + Int128(left.dxdy_min) * dvdx[k]);
      left.lmax[k] = keep(k, Int128(left.lmin[k]) + dvdx[k]);
    }
    left.sz = a->sz;
    left.tz = a->tz;
    left.szmin = dszdy + static_cast<float>(left.dxdy_min) * dszdx;
    left.szmax = left.szmin + dszdx;
    left.tzmin = dtzdy + static_cast<float>(left.dxdy_min) * dtzdx;
    left.tzmax = left.tzmin + dtzdx;
  };
  auto start_right = [&](const RasterPoint* a, const RasterPoint* b) {
    x2 = a->x * 65536;
    dx2dy2 = b->y > a->y ? (b->x - a->x) * 65536 / (b->y - a->y) : 0;
  };
  // Flat fills take the colour of the point sorted last.
  const uint16_t flat = zb_rgb565(p[2]->r, p[2]->g, p[2]->b);

  auto draw_row = [&](int32_t y) {
    // Spans include both ends, x1 to the integer part of x2; a right end left of x1 draws nothing.
    const int32_t n = (x2 >> 16) - left.x1;
    if (n < 0) return;
    int64_t v[kQ];
    for (int k = 0; k < kQ; ++k) v[k] = left.v[k];
    auto step_pixel = [&]() {
      for (int k = 0; k < kQ; ++k) v[k] = keep(k, Int128(v[k]) + dvdx[k]);
    };
    if (kind == Fill::kFlat || kind == Fill::kTextured) {
      for (int32_t x = left.x1; x <= left.x1 + n; ++x) {
        const uint16_t c =
            kind == Fill::kFlat ? flat : texture[((v[5] & 0x3FC00000) | (v[4] & 0x3FC000)) >> 14];
        put(image, x, y, wrap32(v[0]), c);
        step_pixel();
      }
    } else if (kind == Fill::kSmooth) {
      // Packs 10 bits of red into bits 22 to 31, 11 of green into 0 to 10 and 9 of blue into 12 to
      // 20, so one addition steps all three.
      uint32_t acc = (((static_cast<uint32_t>(v[1]) & 0xFFFF) >> 6) << 22) |
                     ((static_cast<uint32_t>(v[2]) & 0xFFFF) >> 5) |
                     ((static_cast<uint32_t>(v[3]) & 0xFF80) << 5);
      const int32_t dr = wrap32(dvdx[1]), dg = wrap32(dvdx[2]), db = wrap32(dvdx[3]);
      const uint32_t step = (static_cast<uint32_t>(dr / 64) << 22) |
                            (static_cast<uint32_t>(dg / 32) & 0x7FF) |
                            ((static_cast<uint32_t>((db / 128) * 128) & 0xFF80) << 5);
      for (int32_t x = left.x1; x <= left.x1 + n; ++x) {
        // Red sits at 27 to 31, blue at 16 to 20, green at 5 to 10; folding the high half down
        // moves red to 11 to 15 and blue to 0 to 4.
        const uint32_t bits = acc & 0xF81F07E0;
        put(image, x, y, wrap32(v[0]), static_cast<uint16_t>(bits | (bits >> 16)));
        step_pixel();
        // Clearing bits 11 and 21 drops what green and blue carry out, so it cannot reach the next
        // field.
        acc = (acc + step) & 0xFFDFF7FF;
      }
    } else {
      const int32_t dzdx = wrap32(dvdx[0]);
      int32_t block_z = wrap32(v[0]);
      float sz = left.sz, tz = left.tz;
      int32_t x = left.x1, remaining = n + 1;
      while (remaining > 0) {
        const int32_t length = remaining < 8 ? remaining : 8;
        // s and t are recovered as sz/z and tz/z at the start of each run of up to 8 pixels, then
        // stepped linearly with derivative (dsz/dx - s dz/dx)/z.
        const float zinv = 1.0f / static_cast<float>(block_z);
        const float ss = sz * zinv, tt = tz * zinv;
        int64_t s = saturate(ss), t = saturate(tt);
        const int64_t ds = saturate((dszdx - ss * static_cast<float>(dzdx)) * zinv);
        const int64_t dt = saturate((dtzdx - tt * static_cast<float>(dzdx)) * zinv);
        int32_t z = block_z;
        for (int32_t i = 0; i < length; ++i, ++x) {
          put(image, x, y, z, texture[((t & 0x3FC00000) | (s & 0x3FC000)) >> 14]);
          s = static_cast<int64_t>(static_cast<uint64_t>(s) + static_cast<uint64_t>(ds));
          t = static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(dt));
          z = wrap32(int64_t{z} + dzdx);
        }
        // Only full runs advance the run start; a shorter run is the row's last.
        if (length == 8) {
          block_z = wrap32(int64_t{block_z} + 8 * int64_t{dzdx});
          sz += 8 * dszdx;
          tz += 8 * dtzdx;
        }
        remaining -= length;
      }
    }
  };
  auto step_rows = [&]() {
    // Once the accumulated fraction makes the error positive, x takes the extra pixel, the values
    // take the lmax step and the error drops by one pixel.
    left.error += left.fraction;
    const bool carry = left.error > 0;
    if (carry) {
      left.x1 += left.dxdy_min + 1;
      left.error -= 0x10000;
    } else {
      left.x1 += left.dxdy_min;
    }
    for (int k = 0; k < kQ; ++k) {
      left.v[k] = keep(k, Int128(left.v[k]) + (carry ? left.lmax[k] : left.lmin[k]));
    }
    left.sz += carry ? left.szmax : left.szmin;
    left.tz += carry ? left.tzmax : left.tzmin;
    x2 += dx2dy2;
  };

  // A negative area puts the middle point on the left: for (0,0), (0,10), (10,10) the area is
  // -100, the left edge runs to (0,10), the right to (10,10).
  const bool middle_left = fz <= 0;
  start_left(p[0], middle_left ? p[1] : p[2]);
  start_right(p[0], middle_left ? p[2] : p[1]);
  int32_t y = p[0]->y;
  // The upper part covers rows p0.y to p1.y - 1; in the example rows 0 to 9 span x 0 to y.
  for (int32_t i = 0; i < dy1; ++i, ++y) {
    draw_row(y);
    step_rows();
  }
  if (middle_left) {
    start_left(p[1], p[2]);
  } else {
    start_right(p[1], p[2]);
  }
  y = p[1]->y;
  // Only the short edge restarts at p1; the long edge keeps its stepped state, and the bottom row
  // is included, so row 10 spans 0 to 10, 66 pixels in all.
  for (int32_t i = 0; i < p[2]->y - p[1]->y + 1; ++i, ++y) {
    draw_row(y);
    step_rows();
  }
  return in;
}

// One segment; depth and smooth select the drawer.
inline void line(Image* image, const RasterPoint& a, const RasterPoint& b, bool depth, bool smooth,
                 uint16_t color) {
  RasterPoint s = a, e = b;
  // The walk starts from the upper end, or the left one on a shared row, so the colour steps from
  // that end.
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(s, e);
  const int32_t dx = e.x - s.x, dy = e.y - s.y;
  auto plot = [&](int32_t x, int32_t y, int32_t z, int32_t r, int32_t g, int32_t bl) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    // Components carry 8 fraction bits; bits 19 to 23 of red and blue and 18 to 23 of green form
    // the RGB565 pixel.
    const uint16_t c =
        smooth ? static_cast<uint16_t>(((r >> 8) & 0xF800) | ((g >> 13) & 0x07E0) | (bl >> 19))
               : color;
    if (!depth) {
      image->pixel(x, y) = c;
    } else if ((z >> 14) >= image->z(x, y)) {
      image->pixel(x, y) = c;
      image->z(x, y) = static_cast<uint16_t>((z >> 14) > 0xFFFF ? 0xFFFF : z >> 14);
    }
  };
  // n would be 0 here and the step divisions would divide by zero.
  if (dx == 0 && dy == 0) {
    plot(s.x, s.y, s.z, s.r << 8, s.g << 8, s.b << 8);
    return;
  }
  const int32_t adx = dx < 0 ? -dx : dx, sx = dx < 0 ? -1 : 1;
  const int32_t n = dy > adx ? dy : adx;
  int32_t x = s.x, y = s.y, z = s.z, r = s.r << 8, g = s.g << 8, bl = s.b << 8;
  // Each quantity steps by its whole change over n, truncated: red from 0xFFFF to 0 over 10 steps
  // moves by -1677696.
  const int32_t dz = (e.z - s.z) / n, dr = (e.r - s.r) * 256 / n;
  const int32_t dg = (e.g - s.g) * 256 / n, db = (e.b - s.b) * 256 / n;
  // The minor coordinate steps only once err reaches 1: from (0,0) to (4,2) err runs 0, 4, 0, 4,
  // giving (0,0), (1,0), (2,1), (3,1), (4,2).
  int32_t err = dy > adx ? 2 * adx - dy : 2 * dy - adx;
  for (int32_t i = 0; i <= n; ++i) {
    plot(x, y, z, r, g, bl);
    if (dy > adx) {
      y += 1;
      if (err >= 1) {
        x += sx;
        err += 2 * adx - 2 * dy;
      } else {
        err += 2 * adx;
      }
    } else {
      x += sx;
      if (err >= 1) {
        y += 1;
        err += 2 * dy - 2 * adx;
      } else {
        err += 2 * dy;
      }
    }
    z += dz;
    r += dr;
    g += dg;
    bl += db;
  }
}

}  // namespace raster_model
