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
  // These values after add(d), as new values.
  PerspectiveValues plus(const PerspectiveValues& d) const {
    return {z + d.z, sz + d.sz, tz + d.tz};
  }
  void add_times(const PerspectiveValues& d, int64_t k) {
    z += static_cast<uint32_t>(k) * d.z;
    sz += static_cast<float>(k) * d.sz;
    tz += static_cast<float>(k) * d.tz;
  }
};

// The factors of the gradients, A = dy2 fz, B = dy1 fz, C = dx1 fz and D = dx2 fz, as floats:
// sz and tz change by d1 A - d2 B per pixel and d2 C - d1 D per row, in float arithmetic.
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
  raster::LaneSteps dz;
  float dzdx_float;
  float dszdx, dtzdx;
  float dszdx8, dtzdx8;
};

// The blocks of one row (see draw_row), from the left edge's z, sz and tz: each block recovers
// s, t and their steps from its first pixel's z and its sz, tz.
struct PerspectiveGroups {
  static constexpr bool kSkipHidden = true;
  const Rows& rows;
  uint32_t z;
  float sz, tz;

  raster::Octet first(int64_t k) {
    // The blocks wholly left of it are all full ones.
    const int64_t blocks = k / kBlock;
    z += static_cast<uint32_t>(k) * rows.dz.d;
    if (blocks <= raster::kMaxSteppedRows) {
      for (int64_t i = 0; i < blocks; ++i) {
        sz += rows.dszdx8;
        tz += rows.dtzdx8;
      }
    } else {
      sz += static_cast<float>(blocks) * rows.dszdx8;
      tz += static_cast<float>(blocks) * rows.dtzdx8;
    }
    return rows.dz.at(z);
  }
  // After a full block.
  raster::Octet next() {
    z += rows.dz.d8;
    sz += rows.dszdx8;
    tz += rows.dtzdx8;
    return rows.dz.at(z);
  }
  // The block's texture coordinates at its first pixel and their steps across it.
  struct Block {
    uint32_t s, t, ds, dt;

    // The texel of pixel k of the block.
    uint16_t texel(const uint16_t* texture, uint32_t k) const {
      return texture[raster::texel_index(s + k * ds, t + k * dt)];
    }
  };
  Block block() const {
    const float zinv = 1.0f / static_cast<float>(static_cast<int32_t>(z));
    const float ss = sz * zinv, tt = tz * zinv;
    const uint32_t s = static_cast<uint32_t>(raster::float_to_int64(ss));
    const uint32_t t = static_cast<uint32_t>(raster::float_to_int64(tt));
    const uint32_t ds =
        static_cast<uint32_t>(raster::float_to_int64((rows.dszdx - ss * rows.dzdx_float) * zinv));
    const uint32_t dt =
        static_cast<uint32_t>(raster::float_to_int64((rows.dtzdx - tt * rows.dzdx_float) * zinv));
    return {s, t, ds, dt};
  }
  raster::Lanes16 colors() const {
    const Block b = block();
    return raster::texels(rows.texture, b.s, b.t, b.ds, b.dt);
  }
};

// The rows of the filler from the gradients of depth, sz and tz (see the flat filler's).
template <typename Scan>
void fill_perspective(ZBufferSurface* zb, const raster::Gradient32 gz, const FloatGradient gs,
                      const FloatGradient gt, Scan&& scan) {
  const uint16_t* texture = zb->texture;
  const Rows rows{texture,
                  zb->width,
                  raster::LaneSteps(gz.dx),
                  static_cast<float>(static_cast<int32_t>(gz.dx)),
                  gs.dx,
                  gt.dx,
                  static_cast<float>(kBlock) * gs.dx,
                  static_cast<float>(kBlock) * gt.dx};
  scan(PerspectiveValues{gz.dx, gs.dx, gt.dx}, PerspectiveValues{gz.dy, gs.dy, gt.dy},
       [&](uint16_t* pixels, uint16_t* depth, int64_t x1, int64_t x2, const PerspectiveValues& v) {
         PerspectiveGroups groups{rows, v.z, v.sz, v.tz};
         if (raster::short_row(x1, x2, rows.width)) {
           // One block; its coordinates are formed at the first pixel that shows.
           PerspectiveGroups::Block b{};
           bool formed = false;
           uint32_t z = v.z;
           for (int64_t x = x1; x <= x2; ++x, z += rows.dz.d) {
             if (!raster::pass_depth(depth + x, z)) continue;
             if (!formed) {
               b = groups.block();
               formed = true;
             }
             pixels[x] = b.texel(texture, static_cast<uint32_t>(x - x1));
           }
           return;
         }
         raster::draw_row(pixels, depth, x1, x2, rows.width, groups);
       });
}

// sz = s x z and tz = t x z of each point, stored into it.
void store_products(RasterPoint* p0, RasterPoint* p1, RasterPoint* p2) {
  for (RasterPoint* p : {p0, p1, p2}) {
    p->sz = static_cast<float>(p->s) * static_cast<float>(p->z);
    p->tz = static_cast<float>(p->t) * static_cast<float>(p->z);
  }
}

}  // namespace

void zbFillTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                       RasterPoint* p2) {
  if (zb->texture == nullptr) {
    zbFillTriangleFlat(zb, p0, p1, p2);
    return;
  }
  store_products(p0, p1, p2);
  Triangle t;
  if (!raster::set_up(p0, p1, p2, &t) || !raster::touches(zb, t)) return;
  const raster::Gradient32 gz = raster::gradient32(t, t.p0->z, t.p1->z, t.p2->z);
  const FloatFactors f = float_factors(t);
  const FloatGradient gs = float_gradient(f, t.p0->sz, t.p1->sz, t.p2->sz);
  const FloatGradient gt = float_gradient(f, t.p0->tz, t.p1->tz, t.p2->tz);
  fill_perspective(zb, gz, gs, gt, [&](const auto& dx, const auto& dy, auto&& row) {
    raster::scan(zb, t, dx, dy, row);
  });
}

void zbFillFarTriangleTexturedPerspective(ZBufferSurface* zb, RasterPoint* p0, RasterPoint* p1,
                                          RasterPoint* p2) {
  if (zb->texture == nullptr) {
    zbFillFarTriangleFlat(zb, p0, p1, p2);
    return;
  }
  store_products(p0, p1, p2);
  raster::FarTriangle t;
  if (!raster::far_set_up(zb, p0, p1, p2, &t)) return;
  const raster::FarPlane32 z = raster::far_plane32(t, t.p0->z, t.p1->z, t.p2->z);
  const raster::FarFloatPlane s = raster::far_float_plane(t, t.p0->sz, t.p1->sz, t.p2->sz);
  const raster::FarFloatPlane tt = raster::far_float_plane(t, t.p0->tz, t.p1->tz, t.p2->tz);
  const PerspectiveValues anchor{z.at_anchor, s.at_anchor, tt.at_anchor};
  fill_perspective(zb, z.gradient, FloatGradient{s.dx, s.dy}, FloatGradient{tt.dx, tt.dy},
                   [&](const auto& dx, const auto& dy, auto&& row) {
                     raster::scan_far(zb, t, dx, dy, anchor, row);
                   });
}
