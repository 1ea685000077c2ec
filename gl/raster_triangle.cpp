// The flat, smooth and affine textured triangle fillers (the perspective filler is in
// raster_triangle_perspective.cpp). Each names the quantities its left edge carries and draws
// its rows through the shared scan.
#include "gl/raster_triangle.h"

#include "gl/raster_span.h"
#include "gl/raster_triangle_setup.h"

namespace {

using raster::Columns;
using raster::Gradient32;
using raster::Triangle;

// z at the left edge of the flat filler.
struct FlatValues {
  static constexpr bool kFloat = false;
  uint32_t z;

  void start(const RasterPoint* p) { z = static_cast<uint32_t>(p->z); }
  void add(const FlatValues& d) { z += d.z; }
  void add_times(const FlatValues& d, int64_t k) { z += static_cast<uint32_t>(k) * d.z; }
};

// z and the colour at the left edge of the smooth filler.
struct SmoothValues {
  static constexpr bool kFloat = false;
  uint32_t z, r, g, b;

  void start(const RasterPoint* p) {
    z = static_cast<uint32_t>(p->z);
    r = static_cast<uint32_t>(p->r);
    g = static_cast<uint32_t>(p->g);
    b = static_cast<uint32_t>(p->b);
  }
  void add(const SmoothValues& d) {
    z += d.z;
    r += d.r;
    g += d.g;
    b += d.b;
  }
  void add_times(const SmoothValues& d, int64_t k) {
    const uint32_t n = static_cast<uint32_t>(k);
    z += n * d.z;
    r += n * d.r;
    g += n * d.g;
    b += n * d.b;
  }
};

// z and the texture coordinates at the left edge of the affine filler.
struct TexturedValues {
  static constexpr bool kFloat = false;
  uint32_t z;
  uint64_t s, t;

  void start(const RasterPoint* p) {
    z = static_cast<uint32_t>(p->z);
    s = static_cast<uint64_t>(p->s);
    t = static_cast<uint64_t>(p->t);
  }
  void add(const TexturedValues& d) {
    z += d.z;
    s += d.s;
    t += d.t;
  }
  void add_times(const TexturedValues& d, int64_t k) {
    z += static_cast<uint32_t>(k) * d.z;
    s += static_cast<uint64_t>(k) * d.s;
    t += static_cast<uint64_t>(k) * d.t;
  }
};

// The packed colour accumulator of the smooth filler at a left-edge colour, and its step per
// pixel from the colour gradients (each divided toward zero to the field's precision).
uint32_t packed_color(uint32_t r, uint32_t g, uint32_t b) {
  return (((r & 0xFFFF) >> 6) << 22) | ((g & 0xFFFF) >> 5) | ((b & 0xFF80) << 5);
}

uint32_t packed_step(int32_t drdx, int32_t dgdx, int32_t dbdx) {
  return (static_cast<uint32_t>(drdx / 64) << 22) | (static_cast<uint32_t>(dgdx / 32) & 0x7FF) |
         ((static_cast<uint32_t>(dbdx / 128 * 128) & 0xFF80) << 5);
}

}  // namespace

void zbFillTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const uint16_t color = zb_rgb565(t.p2->r, t.p2->g, t.p2->b);
  const Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const int32_t width = zb->width;
  raster::scan(zb, t, FlatValues{gz.dx}, FlatValues{gz.dy},
               [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2,
                   const FlatValues& v) {
                 const Columns c = raster::clip_columns(x1, x2, width);
                 if (c.count == 0) return;
                 const uint32_t skip = static_cast<uint32_t>(c.first - x1);
                 raster::flat_span(pixels + c.first, depth + c.first, c.count,
                                   v.z + skip * gz.dx, gz.dx, color);
               });
}

void zbFillTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const Gradient32 gr = raster::gradient32(t, t.p0->r, t.p1->r, t.p2->r);
  const Gradient32 gg = raster::gradient32(t, t.p0->g, t.p1->g, t.p2->g);
  const Gradient32 gb = raster::gradient32(t, t.p0->b, t.p1->b, t.p2->b);
  const uint32_t step = packed_step(static_cast<int32_t>(gr.dx), static_cast<int32_t>(gg.dx),
                                    static_cast<int32_t>(gb.dx));
  const int32_t width = zb->width;
  raster::scan(zb, t, SmoothValues{gz.dx, gr.dx, gg.dx, gb.dx},
               SmoothValues{gz.dy, gr.dy, gg.dy, gb.dy},
               [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2,
                   const SmoothValues& v) {
                 const Columns c = raster::clip_columns(x1, x2, width);
                 if (c.count == 0) return;
                 const uint32_t skip = static_cast<uint32_t>(c.first - x1);
                 const uint32_t acc = raster::packed_advance(packed_color(v.r, v.g, v.b), step,
                                                             skip);
                 raster::smooth_span(pixels + c.first, depth + c.first, c.count,
                                     v.z + skip * gz.dx, gz.dx, acc, step);
               });
}

void zbFillTriangleTextured(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                            RasterPoint* p2) {
  const uint16_t* texture = zb->texture;
  if (texture == nullptr) {
    zbFillTriangleFlat(zb, p0, p1, p2);
    return;
  }
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const raster::Gradient64 gs = raster::gradient64(t, t.p0->s, t.p1->s, t.p2->s);
  const raster::Gradient64 gt = raster::gradient64(t, t.p0->t, t.p1->t, t.p2->t);
  const uint32_t ds = static_cast<uint32_t>(gs.dx), dt = static_cast<uint32_t>(gt.dx);
  const int32_t width = zb->width;
  raster::scan(zb, t, TexturedValues{gz.dx, gs.dx, gt.dx}, TexturedValues{gz.dy, gs.dy, gt.dy},
               [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2,
                   const TexturedValues& v) {
                 const Columns c = raster::clip_columns(x1, x2, width);
                 if (c.count == 0) return;
                 const uint32_t skip = static_cast<uint32_t>(c.first - x1);
                 raster::texture_span(pixels + c.first, depth + c.first, c.count,
                                      v.z + skip * gz.dx, gz.dx, texture,
                                      static_cast<uint32_t>(v.s) + skip * ds,
                                      static_cast<uint32_t>(v.t) + skip * dt, ds, dt);
               });
}
