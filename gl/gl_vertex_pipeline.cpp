// The current vertex state, the begin / end bracket, the per-vertex transformation and the
// primitive assembly (see gl_vertex_pipeline.h). The triangle path and its drawers are in
// gl_triangle_draw.cpp, clipping in gl_clip.cpp.
#include "gl/gl_vertex_pipeline.h"

#include <GL/gl.h>

#include <cstring>

#include "gl/gl_arrays.h"
#include "gl/gl_assert.h"
#include "gl/gl_clip.h"
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_memory.h"
#include "gl/gl_vertex_stages.h"
#include "runtime/core/int128.h"

namespace {

constexpr sll kHalfUnit = sllRaw(0, 0x80000000u);
// Depth range of the window z: the 16-bit depth with 14 further fraction bits.
constexpr int32_t kDepthRange = 1 << 30;
constexpr int32_t kDepthOffset = 16384;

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

// The derived matrix of the lighting state and the texture matrix's activity.
void refresh_derived_matrices(GLContext* c) {
  if (c->lighting_on) {
    sll copy[16], inverse[16];
    std::memcpy(copy, c->matrix_stack_ptr[0]->m, sizeof copy);
    glMatInvert(inverse, copy, 4);
    SllMat4 m;
    std::memcpy(m.m, inverse, sizeof inverse);
    glMat4Transpose(&c->normal_matrix, &m);
  } else {
    glMat4Mul(&c->model_projection, c->matrix_stack_ptr[1], c->matrix_stack_ptr[0]);
    const sll* w_row = c->model_projection.m[3];
    c->w_row_constant = w_row[0] == 0 && w_row[1] == 0 && w_row[2] == 0;
  }
  c->texture_matrix_active = !glMat4IsIdentity(c->matrix_stack_ptr[2]);
}

GLTriangleDrawer drawer_of_mode(int32_t mode) {
  switch (mode) {
    case GL_POINT: return glDrawTrianglePoints;
    case GL_LINE: return glDrawTriangleLines;
    default: return glDrawTriangleFill;
  }
}

// Doubles the vertex buffer, keeping its first n vertices; false (the buffer as it was) when
// memory ran out.
bool grow_vertex_buffer(GLContext* c, int32_t n) {
  if (c->vertex_capacity > INT32_MAX / 2) return false;
  const int32_t capacity = c->vertex_capacity * 2;
  GLPipelineVertex* larger = gl_alloc<GLPipelineVertex>(static_cast<uint64_t>(capacity));
  if (larger == nullptr) return false;
  std::memcpy(larger, c->vertices, sizeof(GLPipelineVertex) * static_cast<size_t>(n));
  gl_free(c->vertices);
  c->vertices = larger;
  c->vertex_capacity = capacity;
  return true;
}

// The slot of a vertex given to the open primitive, counted; null (the vertex dropped as if it
// had never come) when the vertex buffer is full and cannot grow.
GLPipelineVertex* new_vertex(GLContext* c) {
  const int32_t n = c->pending_vertices;
  if (n >= c->vertex_capacity && !grow_vertex_buffer(c, n)) return nullptr;
  ++c->vertex_index;
  return &c->vertices[n];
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

// What start_vertex and finish_vertex write into a vertex, copied from one they made under the
// same state (the other fields keep what they held, as they do when the vertex is made).
void copy_made_vertex(const GLContext* c, GLPipelineVertex* v, const GLPipelineVertex& m) {
  copy_written_fields(MadeUnder(c), m.outcode == 0, v, m);
}

bool same(const SllVec4& a, const SllVec4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The vertex cache's memory taken back from the entries of drawn ranges: none of its own holds.
// Out of line: it is rarely called.
[[gnu::noinline]] void take_vertex_cache_back(GLContext* c) {
  for (GLVertexCacheEntry& e : c->vertex_cache) e.generation = 0;
  c->vertex_cache_holds_ranges = 0;
}

// Whether the entry was made of the vertex at p under the current vertex state.
bool made_of(const GLVertexInputs& in, const GLContext* c, const SllVec4& p) {
  return same(in.position, p) && same(in.normal, c->cur_normal) && same(in.color, c->cur_color) &&
         same(in.tex_coord, c->cur_tex_coord) && in.edge_flag == c->cur_edge_flag &&
         in.color_raster[0] == c->cur_color_raster[0] &&
         in.color_raster[1] == c->cur_color_raster[1] &&
         in.color_raster[2] == c->cur_color_raster[2];
}

}  // namespace

void glopColor(GLContext* c, GLParam* p) {
  c->cur_color = glVec4Make(p[1].f, p[2].f, p[3].f, p[4].f);
  c->cur_color_raster[0] = p[5].ui;
  c->cur_color_raster[1] = p[6].ui;
  c->cur_color_raster[2] = p[7].ui;
  if (c->color_material_on) {
    GLParam material[7] = {};
    material[0].op = kOpMaterial;
    material[1].i = c->color_material_face;
    material[2].i = c->color_material_param;
    for (int i = 0; i < 4; ++i) material[3 + i].f = p[1 + i].f;
    glopMaterial(c, material);
  }
}

void glopTexCoord(GLContext* c, GLParam* p) {
  c->cur_tex_coord = glVec4Make(p[1].f, p[2].f, p[3].f, p[4].f);
}

void glopEdgeFlag(GLContext* c, GLParam* p) { c->cur_edge_flag = p[1].i; }

void glopNormal(GLContext* c, GLParam* p) { glNormalOp(c, p[1].f, p[2].f, p[3].f); }

void glopBegin(GLContext* c, GLParam* p) {
  gl_check(c->in_begin == 0, kCheckOpBeginOutside);
  c->in_begin = 1;
  c->begin_mode = p[1].i;
  c->vertex_index = 0;
  c->pending_vertices = 0;
  // Vertices cached since the change (inside the primitive before) were made under the derived
  // matrices or viewport mapping this replaces.
  if (c->matrices_changed || c->viewport.changed) glEndVertexCacheGeneration(c);
  if (c->matrices_changed) {
    refresh_derived_matrices(c);
    c->matrices_changed = 0;
  }
  if (c->viewport.changed) {
    glUpdateViewport(c);
    c->viewport.changed = 0;
  }
  if (c->render_mode == GL_SELECT) {
    c->front_drawer = glDrawTriangleSelect;
    c->back_drawer = glDrawTriangleSelect;
  } else {
    c->front_drawer = drawer_of_mode(c->front_polygon_mode);
    c->back_drawer = drawer_of_mode(c->back_polygon_mode);
  }
}

void glopVertex(GLContext* c, GLParam* p) { glVertexOp(c, p[1].f, p[2].f, p[3].f, p[4].f); }

void glVertexOp(GLContext* c, sll x, sll y, sll z, sll w) {
  gl_check(c->in_begin != 0, kCheckOpVertexInside);
  GLPipelineVertex* v = new_vertex(c);
  if (v == nullptr) return;
  v->object_pos = glVec4Make(x, y, z, w);
  start_vertex(c, v, c->cur_normal, c->cur_color, c->cur_color_raster, c->cur_tex_coord);
  // 1 / w first: its chain of dependent products then runs beside the shading.
  finish_vertex(c, v, cached_window_inverse(c, v));
  c->pending_vertices = glAssemble(c, c->pending_vertices + 1);
}

void glVertexCachedOp(GLContext* c, sll x, sll y, sll z, sll w) {
  if (c->in_begin == 0) {
    glVertexOp(c, x, y, z, w);
    return;
  }
  if (__builtin_expect(c->vertex_cache_holds_ranges != 0, 0)) take_vertex_cache_back(c);
  const SllVec4 position = glVec4Make(x, y, z, w);
  uint16_t& index = c->vertex_cache_index[glPositionHash(x, y, z) & (kVertexCacheIndexSize - 1)];
  GLVertexCacheEntry* found = &c->vertex_cache[index];
  const bool hit =
      found->generation == c->vertex_cache_generation && made_of(found->inputs, c, position);
  if (!hit) {
    // The entry made longest ago makes way.
    index = static_cast<uint16_t>(c->vertex_cache_next);
    c->vertex_cache_next = (c->vertex_cache_next + 1) & (kVertexCacheSize - 1);
    found = &c->vertex_cache[index];
  }
  GLVertexCacheEntry& entry = *found;

  GLPipelineVertex* v = new_vertex(c);
  if (v == nullptr) return;
  if (hit) {
    copy_made_vertex(c, v, entry.vertex);
    const GLMaterialState& m = c->materials[0];
    for (int32_t i = 0; i < entry.table_lookups; ++i) {
      glGetSpecularTable(c, m.shininess_key, m.shininess);
    }
  } else {
    c->table_lookups = 0;
    v->object_pos = position;
    start_vertex(c, v, c->cur_normal, c->cur_color, c->cur_color_raster, c->cur_tex_coord);
    finish_vertex(c, v, cached_window_inverse(c, v));
    GLVertexInputs& in = entry.inputs;
    in.position = position;
    in.normal = c->cur_normal;
    in.color = c->cur_color;
    for (int i = 0; i < 3; ++i) in.color_raster[i] = c->cur_color_raster[i];
    in.tex_coord = c->cur_tex_coord;
    in.edge_flag = c->cur_edge_flag;
    entry.generation = c->vertex_cache_generation;
    entry.table_lookups = c->table_lookups;
    entry.vertex = *v;
    c->vertex_cache_used = 1;
  }
  c->pending_vertices = glAssemble(c, c->pending_vertices + 1);
}

void glopArrayElement(GLContext* c, GLParam* p) {
  SllVec4 position;
  if (glReadArrayElementPosition(c, p[1].i, &position)) {
    glVertexOp(c, position.x, position.y, position.z, position.w);
  }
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

int32_t glAssemble(GLContext* c, int32_t n) {
  GLPipelineVertex* v = c->vertices;
  switch (c->begin_mode) {
    case GL_POINTS: glDrawPoint(c, &v[0]); return 0;
    case GL_LINES:
      if (n == 2) {
        glDrawLine(c, &v[0], &v[1]);
        return 0;
      }
      return n;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
      // Slot 2 keeps the first vertex for the loop's closing line.
      if (n == 1) {
        v[2] = v[0];
      } else if (n == 2) {
        glDrawLine(c, &v[0], &v[1]);
        v[0] = v[1];
        return 1;
      }
      return n;
    case GL_TRIANGLES:
      if (n == 3) {
        glDrawTriangle(c, &v[0], &v[1], &v[2]);
        return 0;
      }
      return n;
    case GL_TRIANGLE_STRIP:
      // The three slots form a ring; every other triangle is turned round to keep the facing.
      if (c->vertex_index >= 3) {
        if (n == 3) n = 0;
        if ((c->vertex_index & 1) == 0) {
          glDrawTriangle(c, &v[2], &v[1], &v[0]);
        } else {
          glDrawTriangle(c, &v[0], &v[1], &v[2]);
        }
      }
      return n;
    case GL_TRIANGLE_FAN:
      if (n == 3) {
        glDrawTriangle(c, &v[0], &v[1], &v[2]);
        v[1] = v[2];
        return 2;
      }
      return n;
    case GL_QUADS:
      // The diagonal V0-V2 is an inner edge of both halves; V2-V3 keeps V2's own flag.
      if (n == 4) {
        const int32_t v2_flag = v[2].edge_flag;
        v[2].edge_flag = 0;
        glDrawTriangle(c, &v[0], &v[1], &v[2]);
        v[2].edge_flag = v2_flag;
        v[0].edge_flag = 0;
        glDrawTriangle(c, &v[0], &v[2], &v[3]);
        return 0;
      }
      return n;
    case GL_QUAD_STRIP:
      // The quad's outline is V0-V1, V1-V3, V3-V2 and V2-V0, each with its first corner's flag;
      // the diagonal V1-V2 is an inner edge of both halves.
      if (n == 4) {
        const int32_t v1_flag = v[1].edge_flag, v2_flag = v[2].edge_flag;
        v[1].edge_flag = 0;
        glDrawTriangle(c, &v[0], &v[1], &v[2]);
        v[1].edge_flag = v1_flag;
        v[2].edge_flag = 0;
        glDrawTriangle(c, &v[1], &v[3], &v[2]);
        v[2].edge_flag = v2_flag;
        v[0] = v[2];
        v[1] = v[3];
        return 2;
      }
      return n;
    default:
      // GL_POLYGON (drawn at glEnd) and unlisted types collect their vertices.
      return n;
  }
}

void glopEnd(GLContext* c, GLParam*) {
  gl_check(c->in_begin == 1, kCheckOpEndInside);
  GLPipelineVertex* v = c->vertices;
  if (c->begin_mode == GL_LINE_LOOP && c->vertex_index > 2) {
    // From the last vertex (slot 0) back to the first (kept in slot 2).
    glDrawLine(c, &v[0], &v[2]);
  } else if (c->begin_mode == GL_POLYGON && c->vertex_index >= 3) {
    // The fan's triangle (Vi, V0, Vi-1) holds the outline edge from Vi-1 to Vi. Its edge from Vi
    // to V0 is the closing edge only for the last vertex, and the one from V0 to Vi-1 the first
    // edge only for i = 2; the others are inner edges, drawn by no polygon mode.
    const int32_t last = c->vertex_index - 1;
    const int32_t v0_flag = v[0].edge_flag;
    for (int32_t i = last; i >= 2; --i) {
      // Vi's own edge, to Vi+1, belonged to the triangle drawn before.
      if (i != last) v[i].edge_flag = 0;
      v[0].edge_flag = i == 2 ? v0_flag : 0;
      glDrawTriangle(c, &v[i], &v[0], &v[i - 1]);
    }
  }
  c->in_begin = 0;
}

void glUpdateViewport(GLContext* c) {
  GLViewport& vp = c->viewport;
  const sll half = sllInverse(SLL_TWO);
  const sll sx = sllMul(sllSub(sllFromInt(vp.width), kHalfUnit), half);
  const sll sy = sllMul(sllSub(sllFromInt(vp.height), kHalfUnit), half);
  const sll sz = sllMul(sllSub(sllFromInt(kDepthRange), kHalfUnit), half);
  vp.scale = glVec3Make(sx, sllNeg(sy), sllNeg(sz));
  vp.offset = glVec3Make(sllAdd(sx, sllFromInt(vp.x)), sllAdd(sy, sllFromInt(vp.y)),
                         sllAdd(sz, sllMul(sllFromInt(kDepthOffset), half)));
  vp.precise_w = glLargestPreciseW(c);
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
  if (c->lighting_on) {
    glRasterColorOfVertex(v);
  } else {
    set_raster_color(c->cur_color_raster, &v->raster);
  }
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
