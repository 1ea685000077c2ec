// The flat, smooth and affine textured triangle fillers (the perspective filler is in
// raster_triangle_projective.cpp). Each names the quantities its left edge carries and draws
// its rows through the shared scan.
#include "gl/raster_triangle.h"

#include <optional>

#include "gl/raster_span.h"
#include "gl/raster_triangle_setup.h"

namespace {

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

// Four 32-bit quantities at the left edge, stepped together in one vector (wrapping).
struct FourValues {
  static constexpr bool kFloat = false;
  raster::Lanes32 q;

  void add(const FourValues& d) { q += d.q; }
  void add_times(const FourValues& d, int64_t k) { q += d.q * static_cast<uint32_t>(k); }
};

// The smooth filler: z, r, g, b (wrapping). In plain registers: the left edge steps them once
// a row, and multiplies them by a count only at its start and where it jumps over rows.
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
    const auto n = static_cast<uint32_t>(k);
    z += n * d.z;
    r += n * d.r;
    g += n * d.g;
    b += n * d.b;
  }
};

// The affine filler: z and the texture coordinates s, t. Only the low 32 bits of s and t reach
// the texel fetch, and those of a wrapping sum depend only on those of its terms, so the edge
// carries just them.
struct TexturedValues : FourValues {
  void start(const RasterPoint* p) {
    q = raster::Lanes32{static_cast<uint32_t>(p->z), static_cast<uint32_t>(p->s),
                        static_cast<uint32_t>(p->t), 0};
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

// The groups of one row of each filler, from the left-edge values (see draw_row).
struct FlatGroups {
  static constexpr bool kSkipHidden = false;
  const raster::LaneSteps& dz;
  uint32_t z;
  raster::Lanes16 color;
  raster::Octet zs;

  raster::Octet first(int64_t k) { return zs = dz.at(z + static_cast<uint32_t>(k) * dz.d); }
  raster::Octet next() {
    zs.add(dz.d8);
    return zs;
  }
  raster::Lanes16 colors() const { return color; }
};

struct SmoothGroups {
  static constexpr bool kSkipHidden = false;
  const raster::LaneSteps& dz;
  const raster::PackedSteps& da;
  uint32_t z, acc;
  raster::Octet zs, accs;

  raster::Octet first(int64_t k) {
    accs = da.at(k != 0 ? raster::packed_advance(acc, da.step, static_cast<uint64_t>(k)) : acc);
    return zs = dz.at(z + static_cast<uint32_t>(k) * dz.d);
  }
  raster::Octet next() {
    accs = da.next(accs);
    zs.add(dz.d8);
    return zs;
  }
  raster::Lanes16 colors() const { return raster::packed_pixels(accs); }
};

struct TexturedGroups {
  static constexpr bool kSkipHidden = true;
  const raster::LaneSteps& dz;
  const uint16_t* texture;
  uint32_t z, s, t, ds, dt;
  raster::Octet zs;

  raster::Octet first(int64_t k) {
    const uint32_t n = static_cast<uint32_t>(k);
    s += n * ds;
    t += n * dt;
    return zs = dz.at(z + n * dz.d);
  }
  raster::Octet next() {
    s += 8 * ds;
    t += 8 * dt;
    zs.add(dz.d8);
    return zs;
  }
  raster::Lanes16 colors() const { return raster::texels(texture, s, t, ds, dt); }
};

// The lanes' steps of a triangle, made for the first row drawn in groups. Made by a call, which
// the compiler cannot move out of the condition: it would make them for every triangle.
template <typename T>
[[gnu::noinline]] void make_steps(std::optional<T>* steps, uint32_t step) {
  steps->emplace(step);
}

template <typename V>
V four(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  V v;
  v.q = raster::Lanes32{a, b, c, d};
  return v;
}

// The flat filler's rows, from the depth gradients; scan(dvdx, dvdy, row) runs the triangle's
// scan with them.
template <typename Scan>
void fill_flat(ZBufferSurface* zb, const Gradient32 gz, const uint16_t pixel, Scan&& scan) {
  std::optional<raster::LaneSteps> dz;
  const int32_t width = zb->width;
  scan(FlatValues{gz.dx}, FlatValues{gz.dy},
       [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2, const FlatValues& v) {
         if (raster::short_row(x1, x2, width)) {
           uint32_t z = v.z;
           for (int64_t x = x1; x <= x2; ++x, z += gz.dx) {
             if (raster::pass_depth(depth + x, z)) pixels[x] = pixel;
           }
           return;
         }
         if (!dz) make_steps(&dz, gz.dx);
         FlatGroups groups{*dz, v.z, raster::splat16(pixel), {}};
         raster::draw_row(pixels, depth, x1, x2, width, groups);
       });
}

// The smooth filler's rows, from the gradients of depth and colour (see fill_flat).
template <typename Scan>
void fill_smooth(ZBufferSurface* zb, const Gradient32 gz, const Gradient32 gr, const Gradient32 gg,
                 const Gradient32 gb, Scan&& scan) {
  const uint32_t step = packed_step(static_cast<int32_t>(gr.dx), static_cast<int32_t>(gg.dx),
                                    static_cast<int32_t>(gb.dx));
  std::optional<raster::PackedSteps> da;
  std::optional<raster::LaneSteps> dz;
  const int32_t width = zb->width;
  scan(SmoothValues{gz.dx, gr.dx, gg.dx, gb.dx}, SmoothValues{gz.dy, gr.dy, gg.dy, gb.dy},
       [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2, const SmoothValues& v) {
         uint32_t acc = packed_color(v.r, v.g, v.b);
         if (raster::short_row(x1, x2, width)) {
           // The fields advance on their own, as the lanes' offsets do.
           uint32_t z = v.z;
           for (int64_t x = x1; x <= x2; ++x) {
             if (raster::pass_depth(depth + x, z)) pixels[x] = raster::packed_pixel(acc);
             z += gz.dx;
             acc = (acc + step) & raster::kColorFields;
           }
           return;
         }
         if (!da) {
           make_steps(&da, step);
           make_steps(&dz, gz.dx);
         }
         SmoothGroups groups{*dz, *da, v.z, acc, {}, {}};
         raster::draw_row(pixels, depth, x1, x2, width, groups);
       });
}

}  // namespace

void zbFillTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  fill_flat(zb, gz, zb_rgb565(t.p2->r, t.p2->g, t.p2->b),
            [&](const auto& dx, const auto& dy, auto&& row) { raster::scan(zb, t, dx, dy, row); });
}

void zbFillTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const Gradient32 gr = raster::gradient32(t, t.p0->r, t.p1->r, t.p2->r);
  const Gradient32 gg = raster::gradient32(t, t.p0->g, t.p1->g, t.p2->g);
  const Gradient32 gb = raster::gradient32(t, t.p0->b, t.p1->b, t.p2->b);
  fill_smooth(zb, gz, gr, gg, gb, [&](const auto& dx, const auto& dy, auto&& row) {
    raster::scan(zb, t, dx, dy, row);
  });
}

void zbFillFarTriangleFlat(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  raster::FarTriangle t;
  if (!raster::far_set_up(zb, p0, p1, p2, &t)) return;
  const raster::FarPlane32 z = raster::far_plane32(t, t.p0->z, t.p1->z, t.p2->z);
  FlatValues anchor;
  anchor.z = z.at_anchor;
  fill_flat(zb, z.gradient, zb_rgb565(t.p2->r, t.p2->g, t.p2->b),
            [&](const auto& dx, const auto& dy, auto&& row) {
              raster::scan_far(zb, t, dx, dy, anchor, row);
            });
}

void zbFillFarTriangleSmooth(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                             RasterPoint* p2) {
  raster::FarTriangle t;
  if (!raster::far_set_up(zb, p0, p1, p2, &t)) return;
  auto plane = [&](int32_t RasterPoint::*v) {
    return raster::far_plane32(t, t.p0->*v, t.p1->*v, t.p2->*v);
  };
  const raster::FarPlane32 z = plane(&RasterPoint::z), r = plane(&RasterPoint::r),
                           g = plane(&RasterPoint::g), b = plane(&RasterPoint::b);
  const SmoothValues anchor{z.at_anchor, r.at_anchor, g.at_anchor, b.at_anchor};
  fill_smooth(zb, z.gradient, r.gradient, g.gradient, b.gradient,
              [&](const auto& dx, const auto& dy, auto&& row) {
                raster::scan_far(zb, t, dx, dy, anchor, row);
              });
}

void zbFillTriangleTextured(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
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
  const raster::LaneSteps dz(gz.dx);
  const int32_t width = zb->width;
  raster::scan(
      zb, t, four<TexturedValues>(gz.dx, ds, dt, 0),
      four<TexturedValues>(gz.dy, static_cast<uint32_t>(gs.dy), static_cast<uint32_t>(gt.dy), 0),
      [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2, const TexturedValues& v) {
        TexturedGroups groups{dz, texture, v.q[0], v.q[1], v.q[2], ds, dt, {}};
        raster::draw_row(pixels, depth, x1, x2, width, groups);
      });
}
