// The stages one vertex goes through (see gl_vertex_stages.h): the transformation to eye and clip
// coordinates with the eye normal, the clip code, the unlit colour and texture coordinates, the
// lit colour, and the raster point's window position, depth, texture coordinates and colour.
#include "gl/gl_vertex_stages.h"

#include "gl/gl_lighting.h"
#include "runtime/core/int128.h"

namespace {

// Rasteriser colour components: offset + floor(component x scale).
constexpr int64_t kRedBlueScale = 63488;
constexpr int64_t kRedBlueOffset = 1024;
constexpr int64_t kGreenScale = 64512;
constexpr int64_t kGreenOffset = 512;
// Rasteriser texture coordinates: offset + floor(coordinate x scale).
constexpr int64_t kSScale = (int64_t{1} << 22) - (int64_t{1} << 14);
constexpr int64_t kSOffset = 8192;
constexpr int64_t kTScale = (int64_t{1} << 30) - (int64_t{1} << 22);
constexpr int64_t kTOffset = 2097152;

// floor(v x k) of the exact product (v an sll, k an integer).
inline int64_t floor_times(sll v, int64_t k) { return (Int128(v) * k >> 32).low64(); }

// A rasteriser colour component, saturated to 0..0xFFFF.
inline int32_t raster_color(sll component, int64_t scale, int64_t offset) {
  const int64_t value = offset + floor_times(component, scale);
  return value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : static_cast<int32_t>(value);
}

// The sum of the products x row[0] + y row[1] + z row[2] whose matrix entry is not zero. The
// product with a zero entry is zero and wrapping sums do not depend on their order, so skipping it
// leaves the sum as it was; the matrices that occur have many zeros.
inline sll row_times(const sll* row, sll x, sll y, sll z) {
  sll sum = 0;
  if (row[0] != 0) sum = sllMul(x, row[0]);
  if (row[1] != 0) sum = sllAdd(sum, sllMul(y, row[1]));
  if (row[2] != 0) sum = sllAdd(sum, sllMul(z, row[2]));
  return sum;
}

// x m[i][0] + y m[i][1] + z m[i][2] + m[i][3]: row i of m applied to (x, y, z, 1).
inline sll affine_row(const sll* row, sll x, sll y, sll z) {
  return sllAdd(row_times(row, x, y, z), row[3]);
}

// Row i of m applied to (x, y, z, w).
inline sll full_row(const sll* row, sll x, sll y, sll z, sll w) {
  const sll sum = row_times(row, x, y, z);
  return row[3] != 0 ? sllAdd(sum, sllMul(w, row[3])) : sum;
}

// Eye and clip coordinates (and the eye normal of the normal n) of the vertex at (x, y, z, 1).
void transform(GLContext* c, GLPipelineVertex* v, sll x, sll y, sll z, const SllVec4& n) {
  if (c->lighting_on) {
    const SllMat4& m = *c->matrix_stack_ptr[0];
    const SllMat4& pr = *c->matrix_stack_ptr[1];
    SllVec4& e = v->eye_pos;
    e = {affine_row(m.m[0], x, y, z), affine_row(m.m[1], x, y, z), affine_row(m.m[2], x, y, z),
         affine_row(m.m[3], x, y, z)};
    for (int i = 0; i < 4; ++i) v->clip_pos[i] = full_row(pr.m[i], e.x, e.y, e.z, e.w);
    const SllMat4& nm = c->normal_matrix;
    for (int i = 0; i < 3; ++i) v->normal[i] = row_times(nm.m[i], n.x, n.y, n.z);
    if (c->normalize_on) glVec3Normalize(&v->normal);
  } else {
    const SllMat4& q = c->model_projection;
    v->clip_pos.x = affine_row(q.m[0], x, y, z);
    v->clip_pos.y = affine_row(q.m[1], x, y, z);
    v->clip_pos.z = affine_row(q.m[2], x, y, z);
    v->clip_pos.w = affine_row(q.m[3], x, y, z);
  }
}

// A raster colour of rasteriser components.
void set_raster_color(const uint32_t* components, RasterPoint* r) {
  r->r = static_cast<int32_t>(components[0]);
  r->g = static_cast<int32_t>(components[1]);
  r->b = static_cast<int32_t>(components[2]);
}

// What a vertex at v->object_pos takes from its attributes and the state (see glStartVertices).
void start_vertex(GLContext* c, GLPipelineVertex* v, const SllVec4& normal, const SllVec4& color,
                  const uint32_t* color_raster, const SllVec4& tex_coord) {
  transform(c, v, v->object_pos.x, v->object_pos.y, v->object_pos.z, normal);
  v->outcode = glClipCode(v->clip_pos);
  if (!c->lighting_on) {
    v->color = color;
    set_raster_color(color_raster, &v->raster);
  }
  if (c->texture_2d_on) {
    if (c->texture_matrix_active) {
      glMat4MulVec4(&v->tex_coord, c->matrix_stack_ptr[2], &tex_coord);
    } else {
      v->tex_coord = tex_coord;
    }
  }
  v->edge_flag = c->cur_edge_flag;
}

// The window position and depth of clip coordinates with 1 / w already formed.
inline void window_position(const GLViewport& vp, const SllVec4& clip, sll iw, RasterPoint* r) {
  r->x = sllHigh(sllAdd(sllMul(sllMul(clip.x, iw), vp.scale.x), vp.offset.x));
  r->y = sllHigh(sllAdd(sllMul(sllMul(clip.y, iw), vp.scale.y), vp.offset.y));
  r->z = sllHigh(sllAdd(sllMul(sllMul(clip.z, iw), vp.scale.z), vp.offset.z));
}

// The same for a point whose w is beyond the reciprocal's precision: from the point at w = 1.
// Out of line: such points are rare.
[[gnu::noinline]] void far_window_position(const GLViewport& vp, const SllVec4& clip,
                                           RasterPoint* r) {
  const SllVec4 unit =
      glVec4Make(glUnitWCoordinate(clip.x, clip.w), glUnitWCoordinate(clip.y, clip.w),
                 glUnitWCoordinate(clip.z, clip.w), SLL_ONE);
  window_position(vp, unit, sllInverse(SLL_ONE), r);
}

// The window position, depth and texture coordinates of the raster point, with 1 / w already
// formed (the colour is set apart).
void window_point(GLContext* c, GLPipelineVertex* v, sll iw) {
  const GLViewport& vp = c->viewport;
  const SllVec4& clip = v->clip_pos;
  RasterPoint& r = v->raster;
  if (clip.w > vp.precise_w) {
    far_window_position(vp, clip, &r);
  } else {
    window_position(vp, clip, iw, &r);
  }
  if (c->texture_2d_on) {
    r.s = static_cast<int64_t>(static_cast<uint64_t>(kSOffset) +
                               static_cast<uint64_t>(floor_times(v->tex_coord.x, kSScale)));
    r.t = static_cast<int64_t>(static_cast<uint64_t>(kTOffset) +
                               static_cast<uint64_t>(floor_times(v->tex_coord.y, kTScale)));
  }
}

// 1 / w of a vertex inside the volume (the only ones that get a raster point), through the
// context's cache, for vertices given one by one: their reciprocals cannot run side by side, and a
// shared vertex comes again.
sll cached_window_inverse(GLContext* c, const GLPipelineVertex* v) {
  if (v->outcode != 0) return 0;
  const sll w = v->clip_pos.w;
  const auto bits = static_cast<uint64_t>(w);
  const uint32_t slot =
      static_cast<uint32_t>((bits ^ (bits >> 21) ^ (bits >> 42)) & (kInverseCacheSize - 1));
  if (c->inverse_keys[slot] != w) {
    c->inverse_keys[slot] = w;
    c->inverse_values[slot] = sllInverse(w);
  }
  return c->inverse_values[slot];
}

// The rest of the vertex: its lit colour and its raster point.
void finish_vertex(GLContext* c, GLPipelineVertex* v, sll iw) {
  if (c->lighting_on) glShadeVertex(c, v);
  if (v->outcode == 0) {
    window_point(c, v, iw);
    if (c->lighting_on) glRasterColorOfVertex(v);
  }
}

}  // namespace

void glMakeVertex(GLContext* c, GLPipelineVertex* v) {
  start_vertex(c, v, c->cur_normal, c->cur_color, c->cur_color_raster, c->cur_tex_coord);
  // 1 / w first: its chain of dependent products then runs beside the shading.
  finish_vertex(c, v, cached_window_inverse(c, v));
}

void glStartVertices(GLContext* c, GLPipelineVertex* v, const int32_t* which, int32_t n,
                     const GLVertexAttributes& a) {
  auto start = [&](int32_t k) {
    start_vertex(c, &v[k], a.normals[k * a.normal_step], a.colors[k * a.color_step],
                 a.color_rasters + 3 * k * a.color_step, a.tex_coords[k * a.tex_coord_step]);
  };
  if (which == nullptr) {
    for (int32_t k = 0; k < n; ++k) start(k);
  } else {
    for (int32_t i = 0; i < n; ++i) start(which[i]);
  }
}

void glWindowPoints(GLContext* c, GLPipelineVertex* v, const int32_t* which, int32_t n) {
  // The w of the vertices inside, then their reciprocals, in the order of the vertices.
  sll inverse[kBatchVertices];
  GLPipelineVertex* inside[kBatchVertices];
  for (int32_t done = 0; done < n; done += kBatchVertices) {
    const int32_t m = n - done < kBatchVertices ? n - done : kBatchVertices;
    int32_t count = 0;
    auto add = [&](GLPipelineVertex* w) {
      inverse[count] = w->clip_pos.w;
      inside[count] = w;
      count += w->outcode == 0 ? 1 : 0;
    };
    if (which == nullptr) {
      for (int32_t k = 0; k < m; ++k) add(&v[done + k]);
    } else {
      for (int32_t k = 0; k < m; ++k) add(&v[which[done + k]]);
    }
    sllInverses<kBatchVertices>(inverse, count);
    for (int32_t k = 0; k < count; ++k) window_point(c, inside[k], inverse[k]);
  }
}

int32_t glClipCode(const SllVec4& clip) {
  // w' ends at the format's ends, where the product would wrap.
  constexpr sll kLargestW = static_cast<sll>(
      int128_quotient(PortableInt128(INT64_MAX) << 32, static_cast<uint64_t>(kClipWFactor)));
  const sll w = clip.w > kLargestW    ? INT64_MAX
                : clip.w < -kLargestW ? -INT64_MAX
                                      : sllMul(clip.w, kClipWFactor);
  const sll minus_w = sllNeg(w);
  return (clip.x < minus_w ? 1 : 0) | (clip.x > w ? 2 : 0) | (clip.y < minus_w ? 4 : 0) |
         (clip.y > w ? 8 : 0) | (clip.z < minus_w ? 16 : 0) | (clip.z > w ? 32 : 0);
}

void glTransformToWindow(GLContext* c, GLPipelineVertex* v) {
  glRasterColorOfVertex(v);
  window_point(c, v, sllInverse(v->clip_pos.w));
}

void glRasterColorOfVertex(GLPipelineVertex* v) {
  RasterPoint& r = v->raster;
  r.r = raster_color(v->color.x, kRedBlueScale, kRedBlueOffset);
  r.g = raster_color(v->color.y, kGreenScale, kGreenOffset);
  r.b = raster_color(v->color.z, kRedBlueScale, kRedBlueOffset);
}

sll glUnitWCoordinate(sll v, sll w) {
  const auto den = static_cast<uint64_t>(w);
  const Int128 product =
      Int128::product(sllMagnitude(v), uint64_t{1} << 32) + Int128::from_unsigned(den / 2);
  // A quotient beyond 64 bits lies beyond the format.
  if (product.high_bits() >= den) return v < 0 ? INT64_MIN : INT64_MAX;
  const uint64_t q = int128_quotient(product, den);
  if (q > static_cast<uint64_t>(INT64_MAX)) return v < 0 ? INT64_MIN : INT64_MAX;
  return v < 0 ? -static_cast<sll>(q) : static_cast<sll>(q);
}
