// The current vertex state, the begin / end bracket, the vertex cache and the primitive assembly
// (see gl_vertex_pipeline.h). The stages of one vertex are in gl_vertex_stages.cpp, the route of
// a triangle through rejection and clipping in gl_clip.cpp, its facing and drawers in
// gl_triangle_draw.cpp.
#include "gl/gl_vertex_pipeline.h"

#include <GL/gl.h>

#include <cstring>

#include "gl/gl_arrays.h"
#include "gl/gl_assert.h"
#include "gl/gl_clip.h"
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_memory.h"
#include "gl/gl_triangle_draw.h"
#include "gl/gl_vertex_stages.h"

namespace {

constexpr sll kHalfUnit = sllRaw(0, 0x80000000u);
// Depth range of the window z: the 16-bit depth with 14 further fraction bits.
constexpr int32_t kDepthRange = 1 << 30;
constexpr int32_t kDepthOffset = 16384;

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
  glMakeVertex(c, v);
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
    GLSpecularLookups lookups(c, c->materials[0]);
    lookups.repeat(entry.table_lookups);
    lookups.finish();
  } else {
    c->table_lookups = 0;
    v->object_pos = position;
    glMakeVertex(c, v);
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
