// A drawn range of array elements taken through the vertex pipeline a batch at a time (see
// glArrayElementsOp in gl_vertex_pipeline.h): the floats of a batch converted together, each
// stage run over the whole batch, so that the dependent products of one vertex's 1 / w run beside
// those of the others, and separate triangles and strips drawn from the batch itself. While
// lighting, strips and separate triangles light only the vertices whose colour a drawn triangle
// reads; the others only have their specular-table lookups counted. Lit, untextured vertices
// are first looked up in the range cache (see GLContext::range_cache): neighbouring strips of a
// mesh share a row, and a vertex found takes what the pipeline made of it the last time.
#include <GL/gl.h>

#include "gl/gl_arrays.h"
#include "gl/gl_assert.h"
#include "gl/gl_clip.h"
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_triangle_draw.h"
#include "gl/gl_vertex_pipeline.h"
#include "gl/gl_vertex_stages.h"

namespace {

// Whether elements first to first + count - 1 may go through the pipeline a batch at a time:
// every element's attributes are then applied before the vertices before it are drawn. That
// changes nothing where drawing reads none of the current vertex state (vertices made by
// clipping take the colour interpolated at the cut), no element changes what the stages of
// another one read, and drawing writes nothing an element reads. So the primitive must keep at
// most four vertices (the vertex buffer never grows), the colour array must not change the
// material, and the arrays read must not lie in the picture, the depth or the select buffer.
bool batched(const GLContext* c, int32_t first, int32_t count) {
  if ((c->client_state_bits & kVertexArrayBit) == 0 || count <= 1) return false;
  switch (c->begin_mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUADS:
    case GL_QUAD_STRIP: break;
    default: return false;
  }
  if (c->color_material_on && (c->client_state_bits & kColorArrayBit) != 0) return false;
  const int64_t last = static_cast<int64_t>(first) + count - 1;
  if (const ZBufferSurface* zb = c->zb) {
    const int64_t pixels = static_cast<int64_t>(zb->width) * zb->height;
    if (glArraysMeet(c, first, last, zb->picture, zb->picture + zb->height * zb->line_size) ||
        glArraysMeet(c, first, last, zb->depth, zb->depth + pixels)) {
      return false;
    }
  }
  return c->render_mode != GL_SELECT || c->select_buffer == nullptr ||
         !glArraysMeet(c, first, last, c->select_buffer, c->select_buffer + c->select_capacity);
}

// Whether a range's vertices go through the range cache: lit and untextured, where a vertex
// takes from the vertex state only its position and normal and what stays fixed while the
// vertex cache's generation holds (the colour is unused and so are the texture coordinates).
bool range_cache_used(const GLContext* c) { return c->lighting_on && !c->texture_2d_on; }

// The slot of the range cache's index for the vertex at p.
uint32_t range_hash(const SllVec4& p) {
  return glPositionHash(p.x, p.y, p.z) & (kRangeCacheIndexSize - 1);
}

// The entry the index names for the vertex at p.
int32_t range_index_slot(const GLContext* c, const SllVec4& p) {
  return c->range_cache_index[range_hash(p)];
}

// Whether the key holds in the generation and was made of the vertex at p with the normal n.
bool made_of(const GLRangeCacheKey& key, const SllVec4& p, const SllVec4& n, uint64_t generation) {
  return key.generation == generation && key.position.x == p.x && key.position.y == p.y &&
         key.position.z == p.z && p.w == SLL_ONE && key.normal.x == n.x && key.normal.y == n.y &&
         key.normal.z == n.z;
}

// The fields of GLRangeCacheVertex::made.
constexpr int32_t kColorMade = 1 << 8;
constexpr int kLookupsShift = 16;

// One batch: its vertices and what the arrays give them.
struct Batch {
  GLPipelineVertex vertices[kBatchVertices];
  SllVec4 positions[kBatchVertices];
  SllVec4 colors[kBatchVertices];
  uint32_t color_rasters[kBatchVertices][3];
  SllVec4 normals[kBatchVertices];
  SllVec4 tex_coords[kBatchVertices];
  // Whether a drawn triangle reads the vertex's colour.
  bool color_read[kBatchVertices];
  // Whether the vertex was taken from the range cache.
  bool cached[kBatchVertices];
  // The vertices not found in the cache, in order, and how many.
  int32_t missed[kBatchVertices];
  int32_t misses;
  // The specular-table lookups of the shading of each vertex.
  int32_t table_lookups[kBatchVertices];
  int32_t bits;

  // The attributes of the batch's vertices: their elements' where their arrays are on, else the
  // current ones.
  GLVertexAttributes attributes(const GLContext* c) const {
    GLVertexAttributes a = glCurrentAttributes(c);
    if (bits & kColorArrayBit) {
      a.colors = colors;
      a.color_rasters = color_rasters[0];
      a.color_step = 1;
    }
    if (bits & kNormalArrayBit) {
      a.normals = normals;
      a.normal_step = 1;
    }
    if (bits & kTexCoordArrayBit) {
      a.tex_coords = tex_coords;
      a.tex_coord_step = 1;
    }
    return a;
  }

  // Takes each of the n vertices that the range cache holds from it, with its lookups (counted
  // in the run), and lists the others (none while the cache is not used: see range_cache_used).
  void take_cached(GLContext* c, int32_t n, const GLVertexAttributes& a, bool use_cache,
                   GLSpecularLookups* lookups) {
    misses = 0;
    for (int32_t k = 0; k < n; ++k) vertices[k].object_pos = positions[k];
    if (!use_cache) {
      for (int32_t k = 0; k < n; ++k) cached[k] = false;
      return;
    }
    // The index slots of all the vertices first, so that their loads do not wait for each other.
    int32_t entry[kBatchVertices];
    for (int32_t k = 0; k < n; ++k) entry[k] = range_index_slot(c, positions[k]);
    const uint64_t generation = c->vertex_cache_generation;
    for (int32_t k = 0; k < n; ++k) {
      const GLRangeCacheKey& key = c->range_cache.keys[entry[k]];
      cached[k] = made_of(key, positions[k], a.normals[k * a.normal_step], generation);
      if (!cached[k]) missed[misses++] = k;
    }
    for (int32_t k = 0; k < n; ++k) {
      if (!cached[k]) continue;
      const GLRangeCacheVertex& e = c->range_cache.vertices[entry[k]];
      GLPipelineVertex* v = &vertices[k];
      const int32_t outcode = e.made & 0xFF;
      const bool color_made = (e.made & kColorMade) != 0;
      v->clip_pos = e.clip_pos;
      v->outcode = outcode;
      v->edge_flag = c->cur_edge_flag;
      v->eye_pos = e.eye_pos;
      v->normal = e.normal;
      if (outcode == 0) {
        v->raster.x = e.x;
        v->raster.y = e.y;
        v->raster.z = e.z;
      }
      // A colour not made is left to be made, as for a vertex made here.
      if (color_made) {
        v->color = e.color;
        if (outcode == 0) {
          v->raster.r = e.r;
          v->raster.g = e.g;
          v->raster.b = e.b;
        }
      }
      v->color_pending = color_made ? 0 : 1;
      lookups->repeat(e.made >> kLookupsShift);
    }
  }

  // Puts the vertices the batch made at w = 1 into the range cache (while it is used), with their
  // lit colour where it is made and their lookups (table_lookups).
  void cache_made(GLContext* c, const GLVertexAttributes& a, bool use_cache) const {
    if (!use_cache) return;
    for (int32_t i = 0; i < misses; ++i) {
      const int32_t k = missed[i];
      const GLPipelineVertex& v = vertices[k];
      if (v.object_pos.w != SLL_ONE) continue;
      uint16_t& slot = c->range_cache_index[range_hash(v.object_pos)];
      slot = static_cast<uint16_t>(c->range_cache_next);
      c->range_cache_next = (c->range_cache_next + 1) & (kRangeCacheSize - 1);
      GLRangeCacheKey& key = c->range_cache.keys[slot];
      const SllVec4& normal = a.normals[k * a.normal_step];
      key.position = glVec3Make(v.object_pos.x, v.object_pos.y, v.object_pos.z);
      key.normal = glVec3Make(normal.x, normal.y, normal.z);
      key.generation = c->vertex_cache_generation;
      GLRangeCacheVertex& e = c->range_cache.vertices[slot];
      const bool color_made = v.color_pending == 0;
      e.clip_pos = v.clip_pos;
      e.eye_pos = v.eye_pos;
      e.normal = v.normal;
      e.made = v.outcode | (color_made ? kColorMade : 0) | (table_lookups[k] << kLookupsShift);
      if (v.outcode == 0) {
        e.x = v.raster.x;
        e.y = v.raster.y;
        e.z = v.raster.z;
      }
      if (color_made) {
        e.color = v.color;
        if (v.outcode == 0) {
          e.r = v.raster.r;
          e.g = v.raster.g;
          e.b = v.raster.b;
        }
      }
    }
    c->vertex_cache_used = 1;
  }

  // The current vertex state as the last of its n elements leaves it.
  void apply_last(GLContext* c, int32_t n) const {
    const int32_t k = n - 1;
    if (bits & kColorArrayBit) {
      c->cur_color = colors[k];
      for (int i = 0; i < 3; ++i) c->cur_color_raster[i] = color_rasters[k][i];
    }
    if (bits & kNormalArrayBit) c->cur_normal = normals[k];
    if (bits & kTexCoordArrayBit) c->cur_tex_coord = tex_coords[k];
  }
};

// The lighting of a range: the terms every vertex shares and the specular lookups of the run.
struct RangeLighting {
  GLShadeTerms terms;
  GLSpecularLookups lookups;

  RangeLighting(GLContext* c, bool lit) : terms(), lookups(c, c->materials[0]) {
    if (lit) glMakeShadeTerms(c, &terms);
  }

  // The lit colour of v and its raster colour, and its lookups; returns how many.
  int32_t shade(GLContext* c, GLPipelineVertex* v) {
    const int64_t before = lookups.count();
    glShadeRunVertex(c, v, terms, &lookups);
    finish_color(v);
    return static_cast<int32_t>(lookups.count() - before);
  }
  // The lookups of v alone, its colour left to be made; returns how many.
  int32_t count(GLContext* c, GLPipelineVertex* v) {
    const int64_t before = lookups.count();
    glCountSpecularLookups(c, v, &lookups);
    v->color_pending = 1;
    return static_cast<int32_t>(lookups.count() - before);
  }
  // The same for a vertex whose lookups were counted already.
  void color(GLContext* c, GLPipelineVertex* v) {
    glColorRunVertex(c, v, terms, lookups);
    finish_color(v);
  }
  static void finish_color(GLPipelineVertex* v) {
    if (v->outcode == 0) glRasterColorOfVertex(v);
    v->color_pending = 0;
  }
};

// A triangle of the batch and where glDrawTriangle would send it.
struct RoutedTriangle {
  GLPipelineVertex* p[3];
  GLTriangleDrawer route;
};

// Separate triangles and strips of a batch handed over where the batch holds them: the vertex
// buffer's three slots are only pointed at (slot k of vertex j being j mod 3, as glAssemble fills
// them), and filled from the batch when it is made anew and at the end, so that they end as
// glAssemble leaves them. The triangles are first routed, then handed over as glAssemble hands
// them over.
struct TriangleRing {
  bool in_use;
  bool strip;
  int32_t next;  // vertices handed over
  GLPipelineVertex* slot[3];

  explicit TriangleRing(GLContext* c)
      : in_use((c->begin_mode == GL_TRIANGLES || c->begin_mode == GL_TRIANGLE_STRIP) &&
               c->vertex_index == 0 && c->pending_vertices == 0),
        strip(c->begin_mode == GL_TRIANGLE_STRIP),
        next(0),
        slot{&c->vertices[0], &c->vertices[1], &c->vertices[2]} {}

  // Hands the batch's n vertices to the ring from vertex `next` on (slots and next as given, so
  // that a pass may run on copies): each first takes from the slot's vertex what it leaves
  // unwritten (when `take`), then the triangles it completes go to `triangle` in order.
  template <typename Triangle>
  static void hand_over(const GLContext* c, bool strip, GLPipelineVertex** slot, int32_t* next,
                        GLPipelineVertex* batch, int32_t n, bool take, Triangle&& triangle) {
    const MadeUnder made(c);
    // The slots apart, not in an array indexed by j mod 3, so that they stay in registers.
    GLPipelineVertex* s0 = slot[0];
    GLPipelineVertex* s1 = slot[1];
    GLPipelineVertex* s2 = slot[2];
    int32_t j = *next;
    int32_t r = j % 3;
    for (int32_t k = 0; k < n; ++k, ++j) {
      GLPipelineVertex* const v = &batch[k];
      // What the pipeline left unwritten because the vertex lies outside, and sz and tz, it keeps
      // from the slot's last one, whose triangles are all drawn by now. The fields no vertex of
      // the range writes under its state are not read before the slots are filled, and keep
      // leaves them as the slots held them.
      if (r == 0) {
        if (take) copy_fields_left_outside(made, v, *s0);
        s0 = v;
      } else if (r == 1) {
        if (take) copy_fields_left_outside(made, v, *s1);
        s1 = v;
      } else {
        if (take) copy_fields_left_outside(made, v, *s2);
        s2 = v;
      }
      if (strip) {
        // Every other triangle turned round to keep the facing.
        if (j >= 2) {
          if (((j + 1) & 1) == 0) {
            triangle(s2, s1, s0);
          } else {
            triangle(s0, s1, s2);
          }
        }
      } else if (r == 2) {
        triangle(s0, s1, s2);
      }
      r = r == 2 ? 0 : r + 1;
    }
    slot[0] = s0;
    slot[1] = s1;
    slot[2] = s2;
    *next = j;
  }

  // The triangles the batch's n vertices will complete, in order, with their routes; returns
  // how many. The ring itself is left as it was.
  int32_t route(const GLContext* c, GLPipelineVertex* batch, int32_t n, RoutedTriangle* out) const {
    GLPipelineVertex* slots[3] = {slot[0], slot[1], slot[2]};
    int32_t j = next;
    int32_t count = 0;
    hand_over(c, strip, slots, &j, batch, n, false,
              [&](GLPipelineVertex* a, GLPipelineVertex* b, GLPipelineVertex* d) {
                out[count++] = {{a, b, d}, glTriangleRoute(c, a, b, d)};
              });
    return count;
  }

  // Hands the batch over, drawing its routed triangles.
  void draw(GLContext* c, GLPipelineVertex* batch, int32_t n, const RoutedTriangle* triangles) {
    int32_t t = 0;
    hand_over(c, strip, slot, &next, batch, n, true,
              [&](GLPipelineVertex* a, GLPipelineVertex* b, GLPipelineVertex* d) {
                const GLTriangleDrawer drawer = triangles[t++].route;
                if (drawer != nullptr) drawer(c, a, b, d);
              });
    keep(c);
  }

  // Whether v is one of the vertex buffer's slots (a vertex of an earlier batch).
  static bool in_vertex_buffer(const GLContext* c, const GLPipelineVertex* v) {
    return v == &c->vertices[0] || v == &c->vertices[1] || v == &c->vertices[2];
  }

  // The batch is made anew next: the slots take what they point at.
  void keep(GLContext* c) {
    const MadeUnder made(c);
    for (int32_t s = 0; s < 3; ++s) {
      if (slot[s] != &c->vertices[s]) {
        // Everything but the fields the range's state writes into none of its vertices; those
        // outside the volume took the rest of their raster points from the slot's vertex before.
        GLPipelineVertex* v = &c->vertices[s];
        copy_written_fields(made, true, v, *slot[s]);
        v->raster.sz = slot[s]->raster.sz;
        v->raster.tz = slot[s]->raster.tz;
        v->color_pending = slot[s]->color_pending;
        slot[s] = v;
      }
    }
  }

  // The end of the range: the slots hold the colours the vertices one by one give them.
  void finish(GLContext* c, bool lit, RangeLighting* lighting) {
    keep(c);
    // Only the slots the range filled (all three from its third vertex on).
    for (int32_t s = 0; lit && s < 3 && s < next; ++s) {
      if (slot[s]->color_pending) lighting->color(c, slot[s]);
    }
    c->vertex_index = next;
    c->pending_vertices = next % 3;
  }
};

// Lights the batch's n vertices whose colour one of its routed triangles reads, and counts the
// lookups of the others; vertices of earlier batches that a triangle reads get their colour now.
void light_read_vertices(GLContext* c, Batch* b, int32_t n, const RoutedTriangle* triangles,
                         int32_t count, RangeLighting* lighting) {
  for (int32_t k = 0; k < n; ++k) b->color_read[k] = false;
  for (int32_t t = 0; t < count; ++t) {
    const RoutedTriangle& r = triangles[t];
    if (r.route == nullptr || !glRouteReadsColor(c, r.route)) continue;
    for (GLPipelineVertex* v : r.p) {
      if (!TriangleRing::in_vertex_buffer(c, v)) {
        b->color_read[v - b->vertices] = true;
      } else if (v->color_pending) {
        lighting->color(c, v);
      }
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    GLPipelineVertex* v = &b->vertices[k];
    if (b->cached[k]) {
      // Its lookups were counted when it was found.
      if (b->color_read[k] && v->color_pending) lighting->color(c, v);
    } else if (b->color_read[k]) {
      b->table_lookups[k] = lighting->shade(c, v);
    } else {
      b->table_lookups[k] = lighting->count(c, v);
    }
  }
}

}  // namespace

void glArrayElementsOp(GLContext* c, int32_t first, int32_t count) {
  if (!batched(c, first, count)) {
    for (int32_t i = 0; i < count; ++i) {
      SllVec4 p;
      if (glReadArrayElementPosition(c, first + i, &p)) glVertexOp(c, p.x, p.y, p.z, p.w);
    }
    return;
  }
  gl_check(c->in_begin != 0, kCheckOpVertexInside);
  Batch b;
  RoutedTriangle triangles[kBatchVertices];
  TriangleRing ring(c);
  const bool lit = c->lighting_on != 0;
  RangeLighting lighting(c, lit);
  const bool use_cache = range_cache_used(c);
  if (use_cache && !c->vertex_cache_holds_ranges) {
    for (GLRangeCacheKey& key : c->range_cache.keys) key.generation = 0;
    c->vertex_cache_holds_ranges = 1;
  }
  int32_t n = 0;
  for (int32_t done = 0; done < count; done += kBatchVertices) {
    n = count - done < kBatchVertices ? count - done : kBatchVertices;
    b.bits =
        glReadArrayRun(c, first + done, n,
                       GLArrayRun{b.positions, b.colors, b.color_rasters, b.normals, b.tex_coords});
    const GLVertexAttributes a = b.attributes(c);
    b.take_cached(c, n, a, use_cache, &lighting.lookups);
    // Without the cache every vertex is made.
    const int32_t* which = use_cache ? b.missed : nullptr;
    const int32_t to_make = use_cache ? b.misses : n;
    glStartVertices(c, b.vertices, which, to_make, a);
    glWindowPoints(c, b.vertices, which, to_make);
    if (ring.in_use) {
      const int32_t routed = ring.route(c, b.vertices, n, triangles);
      if (lit) light_read_vertices(c, &b, n, triangles, routed, &lighting);
      b.cache_made(c, a, use_cache);
      ring.draw(c, b.vertices, n, triangles);
      continue;
    }
    if (lit) {
      for (int32_t k = 0; k < n; ++k) {
        GLPipelineVertex* v = &b.vertices[k];
        if (!b.cached[k]) {
          b.table_lookups[k] = lighting.shade(c, v);
        } else if (v->color_pending) {
          lighting.color(c, v);
        }
      }
    }
    b.cache_made(c, a, use_cache);
    const MadeUnder made(c);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t held = c->pending_vertices;
      ++c->vertex_index;
      copy_written_fields(made, b.vertices[k].outcode == 0, &c->vertices[held], b.vertices[k]);
      c->pending_vertices = glAssemble(c, held + 1);
    }
  }
  if (ring.in_use) ring.finish(c, lit, &lighting);
  lighting.lookups.finish();
  b.apply_last(c, n);
}
