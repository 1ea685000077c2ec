// The GL context: the one record that holds all GL state, reached through gl_current_context.
// Every entry point and op handler works on it. It lives from the first render target's creation
// to the deletion of the last (gl_display_context.h); everything it allocated goes with it. It
// is created and destroyed in gl_context_init.cpp.
// Internal to gl/: other folders use <GL/gl.h> and gl_display_context.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gl/gl_lighting.h"
#include "gl/gl_ops.h"
#include "gl/gl_vertex.h"
#include "gl/sll_matrix.h"
#include "gl/zbuffer.h"

struct GLDisplayList;
struct GLTextureObject;

// Depths of the modelview, projection and texture stacks.
constexpr int32_t kModelviewStackMax = 32;
constexpr int32_t kProjectionStackMax = 8;
constexpr int32_t kTextureStackMax = 8;
// Display-list numbers 0 to 1023.
constexpr int32_t kListCount = 1024;
// Names the selection name stack holds.
constexpr int32_t kNameStackMax = 64;
// Entries of the vertex buffer at start (it doubles when full).
constexpr int32_t kInitialVertexCapacity = 16;
// Entries of the cache of 1 / w and of the vertex cache (powers of two).
constexpr int32_t kInverseCacheSize = 64;
constexpr int32_t kVertexCacheSize = 128;
// Slots of the vertex cache's index (a power of two).
constexpr int32_t kVertexCacheIndexSize = 1024;

// A triangle drawer: the context and the triangle's three vertices.
using GLTriangleDrawer = void (*)(GLContext* c, GLPipelineVertex* p0, GLPipelineVertex* p1,
                                  GLPipelineVertex* p2);
// The viewport hook: may change the requested right edge and top; its result is not used.
using GLResizeCallback = int (*)(GLContext* c, int32_t* width, int32_t* height);

struct GLViewport {
  int32_t x, y, width, height;
  // The mapping from normalised device to window coordinates, derived from the four above.
  SllVec3 scale;
  SllVec3 offset;
  // The largest w whose reciprocal maps a point to within half a pixel of its place; points of
  // larger w are mapped exactly. Derived with scale and offset.
  sll precise_w;
  // 1 until scale and offset are derived again.
  int32_t changed;
};

// What a vertex given by glVertex takes: its coordinates and the current vertex state.
struct GLVertexInputs {
  SllVec4 position, normal, color, tex_coord;
  uint32_t color_raster[3];
  int32_t edge_flag;
};

// Entries of the cache of lit, untextured vertices of drawn ranges (a power of two), and slots of
// its index (a power of two).
constexpr int32_t kRangeCacheSize = 256;
constexpr int32_t kRangeCacheIndexSize = 4096;

// What a lit, untextured vertex of a drawn range at w = 1 takes as its own: its position and
// normal (the rest of the vertex state it reads is fixed while the generation holds), and the
// generation the entry holds in (0: none).
struct GLRangeCacheKey {
  SllVec3 position;
  SllVec3 normal;
  uint64_t generation;
};

// What the pipeline made of the vertex of a key: the fields it writes (the window position,
// depth and raster colour for a vertex inside) and, in `made`, the clip code (bits 0 to 7),
// whether the lit colour is made (bit 8) and the specular-table lookups of its shading (from
// bit 16 on).
struct GLRangeCacheVertex {
  SllVec4 clip_pos, eye_pos, color;
  SllVec3 normal;
  int32_t x, y, z, r, g, b;
  int32_t made;
};

// A vertex given by glVertex with what the pipeline made of it, for the same vertex given again
// under the same state; and how many specular-table lookups its shading made.
struct GLVertexCacheEntry {
  GLVertexInputs inputs;
  uint64_t generation;
  int32_t table_lookups;
  GLPipelineVertex vertex;
};

// The entries of drawn ranges share the memory of those of vertices given one by one and take no
// more of it.
static_assert((sizeof(GLRangeCacheKey) + sizeof(GLRangeCacheVertex)) * kRangeCacheSize <=
                  sizeof(GLVertexCacheEntry) * kVertexCacheSize,
              "the range cache fits the vertex cache's memory");

struct GLContext {
  // Drawing surface; null when the render target of the current surface was deleted while the
  // context lives on (nothing may draw then).
  ZBufferSurface* zb;

  // Lights.
  GLLightState lights[kLightCount];
  // Head of the enabled lights, most recently enabled first.
  GLLightState* enabled_lights;
  SllVec4 light_model_ambient;
  int32_t light_model_local_viewer;
  int32_t lighting_on;
  int32_t light_model_two_sided;

  // Materials: front, back.
  GLMaterialState materials[2];
  int32_t color_material_on;
  int32_t color_material_face;
  int32_t color_material_param;

  // Texture binding; null = none.
  GLTextureObject* bound_texture;
  int32_t texture_2d_on;

  // Shared tables: 1024 list slots, 256 texture buckets.
  GLDisplayList** list_table;
  GLTextureObject** texture_buckets;

  // Op stream: the block being filled and its next cell; the three flags of glIssueOp.
  GLParamBlock* compile_block;
  int32_t compile_index;
  int32_t execute_flag;
  int32_t compile_flag;
  int32_t print_ops;

  // Matrices: mode 0 modelview, 1 projection, 2 texture; each stack's base, top and depth.
  int32_t matrix_mode_index;
  SllMat4* matrix_stack[3];
  SllMat4* matrix_stack_ptr[3];
  int32_t matrix_stack_depth_max[3];

  // Matrices derived at glBegin.
  SllMat4 normal_matrix;
  SllMat4 model_projection;
  int32_t matrices_changed;
  int32_t w_row_constant;
  int32_t texture_matrix_active;

  GLViewport viewport;

  // Polygon state.
  int32_t back_polygon_mode;
  int32_t front_polygon_mode;
  // 0 counter-clockwise, 1 clockwise.
  int32_t front_face;
  int32_t shade_model;
  int32_t cull_face;
  int32_t cull_face_on;
  int32_t normalize_on;

  // Triangle drawers chosen at glBegin.
  GLTriangleDrawer front_drawer;
  GLTriangleDrawer back_drawer;

  // Selection.
  int32_t render_mode;
  uint32_t* select_buffer;
  int32_t select_capacity;
  uint32_t* select_write;
  uint32_t* select_open_hit;
  int32_t select_overflowed;
  int32_t select_hit_count;
  uint32_t name_stack[kNameStackMax];
  int32_t name_stack_size;

  // Clear values.
  sll clear_depth_value;
  SllVec4 clear_color_value;

  // Current vertex state.
  SllVec4 cur_color;
  uint32_t cur_color_raster[3];
  SllVec4 cur_normal;
  SllVec4 cur_tex_coord;
  int32_t cur_edge_flag;

  // Primitive assembly.
  int32_t in_begin;
  int32_t begin_mode;
  int32_t pending_vertices;
  int32_t vertex_index;
  int32_t vertex_capacity;
  GLPipelineVertex* vertices;

  // Client arrays (the caller's float data).
  const float* vertex_ptr;
  int32_t vertex_size;
  int32_t vertex_stride;
  const float* normal_ptr;
  int32_t normal_stride;
  const float* color_ptr;
  int32_t color_size;
  int32_t color_stride;
  const float* tex_coord_ptr;
  int32_t tex_coord_size;
  int32_t tex_coord_stride;
  // 1 positions, 2 colours, 4 normals, 8 texture coordinates.
  int32_t client_state_bits;

  // Polygon offset; bits 1 fill, 2 line, 4 point.
  sll polygon_offset_factor;
  sll polygon_offset_units;
  int32_t polygon_offset_bits;

  // Specular-table cache, most recently created first.
  GLSpecularTable* spec_tables;
  int32_t spec_use_counter;
  int32_t spec_table_count;

  GLResizeCallback resize_callback;

  // sllInverse of recent clip w of vertices given one by one, entry (hash of w) holding w and its
  // reciprocal: a vertex that several primitives share is sent again with the same w.
  sll inverse_keys[kInverseCacheSize];
  sll inverse_values[kInverseCacheSize];

  // Vertices given one by one (glVertex called directly), found through an index by a hash of
  // their coordinates; a vertex not found takes the entry made longest ago, so that the vertices
  // given last stay whatever their hashes. An entry holds while its generation is the current
  // one; every op but glBegin's and glEnd's, every change of a material and a glBegin that
  // derives matrices or the viewport mapping anew end the generation that has entries
  // (vertex_cache_used), so entries hold only under the state they were made in. Specular tables
  // looked up while an entry holds only for the one material, so a hit repeats its shading's
  // lookups (GLSpecularLookups, for the use stamps) and computes nothing.
  //
  // The entries' memory holds either those of vertices given one by one or, while
  // vertex_cache_holds_ranges, those of lit, untextured vertices of drawn ranges (strips side by
  // side share half their vertices), found alike through range_cache_index. Each side, taking
  // the memory over, ends every entry of its own kind that it finds there.
  union {
    GLVertexCacheEntry vertex_cache[kVertexCacheSize];
    struct {
      GLRangeCacheKey keys[kRangeCacheSize];
      GLRangeCacheVertex vertices[kRangeCacheSize];
    } range_cache;
  };
  // The entry last made of each hash, and the entry the next vertex not found takes.
  uint16_t vertex_cache_index[kVertexCacheIndexSize];
  int32_t vertex_cache_next;
  uint64_t vertex_cache_generation;
  int32_t vertex_cache_used;
  // The specular-table lookups glShadeVertex made since the vertex cache set this to 0: those of
  // the vertex it makes.
  int32_t table_lookups;
  int32_t depth_test_on;

  // The entry last made of each hash of a range's vertex, and the entry the next one not found
  // takes.
  uint16_t range_cache_index[kRangeCacheIndexSize];
  int32_t range_cache_next;
  int32_t vertex_cache_holds_ranges;
};

// The one context; null before the first render target and after the last is deleted.
extern GLContext* gl_current_context;

// Allocates the context on a surface, makes it current and sets every default; null (with
// nothing left allocated and no current context) when upper memory runs out.
GLContext* glInitContext(ZBufferSurface* surface);
// Frees everything the current context allocated and the context; no context remains.
void glCloseContext();
// Allocates the list table and the texture buckets (zero-filled) and creates texture object 0;
// 0 when memory ran out.
int glInitSharedState(GLContext* c);
// Frees the list table and the texture-bucket table (not what they point to).
void glFreeSharedState(GLContext* c);
// The current context.
GLContext* glGetCurrentContext();
// Ends the vertex cache's entries (after any change of what a vertex takes from the state).
inline void glEndVertexCacheGeneration(GLContext* c) {
  if (c->vertex_cache_used) {
    c->vertex_cache_used = 0;
    ++c->vertex_cache_generation;
  }
}

// The current context when it executes ops without compiling them into a list or printing them:
// then an entry point may hand its values to the op's handler at once, as glIssueOp would hand
// on the op. Null otherwise (and without a context).
inline GLContext* glDirectContext() {
  GLContext* c = gl_current_context;
  return c != nullptr && c->execute_flag && !c->compile_flag && !c->print_ops ? c : nullptr;
}
// Turns printing of every issued op on standard error on (1) or off (0).
void glSetOpPrinting(int flag);
// Prints the matrix on standard error, one column per line.
void glPrintMatrix(const SllMat4* m);
