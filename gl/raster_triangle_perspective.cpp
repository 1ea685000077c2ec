// The perspective-corrected textured filler. The left edge carries sz = s x z and tz = t x z as
// floats besides z; every row is drawn in blocks of 8 pixels (the last one shorter), and at the
// start of each block s and t are recovered as sz / z and tz / z with their steps across the
// block, so that the only division per 8 pixels is one float reciprocal.
#include <initializer_list>

#include "gl/raster_span.h"
#include "gl/raster_triangle.h"
#include "gl/raster_triangle_setup.h"

namespace {

using raster::Triangle;

constexpr int64_t kBlock = 8;

// z, sz and tz at the left edge.
struct PerspectiveValues {
  static constexpr bool kFloat = true;
  uint32_t z;
  float sz, tz;

  void start(const RasterPoint* p) {
    z = static_cast<uint32_t>(p->z);
    sz = p->sz;
    tz = p->tz;
  }
  void add(const PerspectiveValues& d) {
    z += d.z;
    sz += d.sz;
    tz += d.tz;
  }
  void add_times(const PerspectiveValues& d, int64_t k) {
    z += static_cast<uint32_t>(k) * d.z;
    sz += static_cast<float>(k) * d.sz;
    tz += static_cast<float>(k) * d.tz;
  }
};

// The float gradients of sz or tz: set-up step 4 with A, B, C and D as floats.
struct FloatFactors {
  float a, b, c, d;
};

FloatFactors float_factors(const Triangle& t) {
  auto times_fz = [&](int64_t v) {
    return sllToFloat(static_cast<sll>(static_cast<uint64_t>(v) * static_cast<uint64_t>(t.fz)));
  };
  return {times_fz(t.dy2), times_fz(t.dy1), times_fz(t.dx1), times_fz(t.dx2)};
}

struct FloatGradient {
  float dx, dy;
};

FloatGradient float_gradient(const FloatFactors& f, float v0, float v1, float v2) {
  const float d1 = v1 - v0, d2 = v2 - v0;
  return {d1 * f.a - d2 * f.b, d2 * f.c - d1 * f.d};
}

// What every row of one triangle shares.
struct Rows {
  const uint16_t* texture;
  int32_t width;
  uint32_t dzdx;
  float dzdx_float;
  float dszdx, dtzdx;
  float dszdx8, dtzdx8;

  // The pixels of x1 to x2 on the surface, from the left-edge values v.
  void draw(uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2,
            const PerspectiveValues& v) const {
    const raster::Columns c = raster::clip_columns(x1, x2, width);
    if (c.count == 0) return;
    const int64_t count = x2 - x1 + 1;
    const int64_t begin = c.first - x1, end = begin + c.count;

    // The blocks wholly left of the surface are all full ones.
    const int64_t skipped = begin / kBlock;
    uint32_t z = v.z + static_cast<uint32_t>(skipped * kBlock) * dzdx;
    float sz = v.sz, tz = v.tz;
    if (skipped <= raster::kMaxSteppedRows) {
      for (int64_t i = 0; i < skipped; ++i) {
        sz += dszdx8;
        tz += dtzdx8;
      }
    } else {
      sz += static_cast<float>(skipped) * dszdx8;
      tz += static_cast<float>(skipped) * dtzdx8;
    }

    for (int64_t at = skipped * kBlock; at < end; at += kBlock) {
      const int64_t length = count - at < kBlock ? count - at : kBlock;
      const float zinv = 1.0f / static_cast<float>(static_cast<int32_t>(z));
      const float ss = sz * zinv, tt = tz * zinv;
      const uint32_t s = static_cast<uint32_t>(raster::float_to_int64(ss));
      const uint32_t t = static_cast<uint32_t>(raster::float_to_int64(tt));
      const uint32_t ds =
          static_cast<uint32_t>(raster::float_to_int64((dszdx - ss * dzdx_float) * zinv));
      const uint32_t dt =
          static_cast<uint32_t>(raster::float_to_int64((dtzdx - tt * dzdx_float) * zinv));

      const int64_t from = at > begin ? at : begin;
      const int64_t to = at + length < end ? at + length : end;
      const uint32_t into = static_cast<uint32_t>(from - at);
      raster::texture_span(pixels + x1 + from, depth + x1 + from, to - from, z + into * dzdx,
                           dzdx, texture, s + into * ds, t + into * dt, ds, dt);
      if (length == kBlock) {
        z += static_cast<uint32_t>(kBlock) * dzdx;
        sz += dszdx8;
        tz += dtzdx8;
      }
    }
  }
};

}  // namespace

void zbFillTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                       RasterPoint* p2) {
  const uint16_t* texture = zb->texture;
  if (texture == nullptr) {
    zbFillTriangleFlat(zb, p0, p1, p2);
    return;
  }
  for (RasterPoint* p : {p0, p1, p2}) {
    p->sz = static_cast<float>(p->s) * static_cast<float>(p->z);
    p->tz = static_cast<float>(p->t) * static_cast<float>(p->z);
  }
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const raster::Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const FloatFactors f = float_factors(t);
  const FloatGradient gs = float_gradient(f, t.p0->sz, t.p1->sz, t.p2->sz);
  const FloatGradient gt = float_gradient(f, t.p0->tz, t.p1->tz, t.p2->tz);

  Rows rows;
  rows.texture = texture;
  rows.width = zb->width;
  rows.dzdx = gz.dx;
  rows.dzdx_float = static_cast<float>(static_cast<int32_t>(gz.dx));
  rows.dszdx = gs.dx;
  rows.dtzdx = gt.dx;
  rows.dszdx8 = static_cast<float>(kBlock) * gs.dx;
  rows.dtzdx8 = static_cast<float>(kBlock) * gt.dx;
  raster::scan(zb, t, PerspectiveValues{gz.dx, gs.dx, gt.dx},
               PerspectiveValues{gz.dy, gs.dy, gt.dy},
               [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2,
                   const PerspectiveValues& v) { rows.draw(pixels, depth, x1, x2, v); });
}
