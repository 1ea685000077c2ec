// The stages one vertex goes through, shared by the vertex-at-a-time path
// (gl_vertex_pipeline.cpp), the array ranges taken a batch at a time (gl_vertex_batch.cpp) and
// the vertices that clipping makes (gl_clip.cpp): the transformation to eye and clip
// coordinates, the clip code, the colour and texture coordinates, and the raster point. Internal
// to the vertex pipeline.
//
// A vertex made under a state leaves the fields that state does not write (the eye coordinates
// and normal while unlit, the texture coordinates while untextured, the raster point outside
// the volume, and sz and tz, which only the perspective filler writes) as its slot of the vertex
// buffer held them, and a later primitive that switches lighting or texturing on between its
// vertices reads them. So the vertex cache and a batch, which make a vertex elsewhere and copy it
// into its slot, copy only the fields the pipeline writes (below), and a batch's vertex takes the
// others from the slot it stands for: every slot then ends as the vertices given one by one
// leave it.
#pragma once

#include <cstdint>

#include "gl/gl_context.h"
#include "gl/gl_vertex.h"

// w of the clip-code test is widened by this factor (1 + 42949 / 2^32, about 1.00001), so that
// vertices a rounding error beyond a plane still count as inside.
constexpr sll kClipWFactor = sllRaw(1, 0xA7C5);

// The clip code of clip coordinates: bit k for plane k (x < -w', x > w', y < -w', y > w',
// z < -w', z > w', w' = w x kClipWFactor).
int32_t glClipCode(const SllVec4& clip);
// The vertex's raster point from its clip coordinates, colour and texture coordinates, its
// raster colour that of its own colour. A point whose w is above the viewport's precise_w is
// mapped from its coordinates divided by w exactly.
void glTransformToWindow(GLContext* c, GLPipelineVertex* v);
// The clip coordinate v of a point of w > 0 at w = 1: v / w rounded to the nearest raw unit
// (halves away from zero), saturated.
sll glUnitWCoordinate(sll v, sll w);
// The raster colour of the vertex's own colour, as the window transform forms it.
void glRasterColorOfVertex(GLPipelineVertex* v);

// What the pipeline makes of the vertex at v->object_pos under the current vertex state: every
// stage, one vertex at a time (its reciprocal of w through the context's cache, as a vertex that
// several primitives share comes again).
void glMakeVertex(GLContext* c, GLPipelineVertex* v);

// Vertices the array path takes through each stage together, and glWindowPoints forms the
// reciprocals of w of together.
constexpr int32_t kBatchVertices = 32;

// What the vertices of a run take beside their positions: the normal, colour (with its three
// rasteriser components) and texture coordinates of entry k x step for vertex k, a step of 0 giving
// every vertex the one entry (the current vertex state's, say).
struct GLVertexAttributes {
  const SllVec4* normals;
  int32_t normal_step;
  const SllVec4* colors;
  const uint32_t* color_rasters;
  int32_t color_step;
  const SllVec4* tex_coords;
  int32_t tex_coord_step;
};

// The current vertex state's attributes, for every vertex of a run.
inline GLVertexAttributes glCurrentAttributes(const GLContext* c) {
  return {&c->cur_normal, 0, &c->cur_color, c->cur_color_raster, 0, &c->cur_tex_coord, 0};
}

// What the n vertices v[which[i]] (v[i] where which is null) at their object_pos take from the
// attributes (vertex k those of k) and the state: eye and clip coordinates, the eye normal and
// the clip code, the unlit colour (its raster colour included), texture coordinates and the
// current edge flag.
void glStartVertices(GLContext* c, GLPipelineVertex* v, const int32_t* which, int32_t n,
                     const GLVertexAttributes& a);
// The raster points of those of the same n vertices inside the volume: window position, depth
// and texture coordinates (the colour is set apart). Their reciprocals of w run side by side.
void glWindowPoints(GLContext* c, GLPipelineVertex* v, const int32_t* which, int32_t n);
// A hash of a vertex's position for the vertex caches' indexes (sizes powers of two), its low
// bits those to take: the coordinates turned apart and joined, times a large odd constant, and
// bits 32 on of the product, which every bit below them reaches. One product: the hash lies on
// the way to every cached vertex.
inline uint32_t glPositionHash(sll x, sll y, sll z) {
  const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
  const auto uz = static_cast<uint64_t>(z);
  const uint64_t joined = ux ^ ((uy << 21) | (uy >> 43)) ^ ((uz << 42) | (uz >> 22));
  return static_cast<uint32_t>((joined * 0x9E3779B97F4A7C15u) >> 32);
}

// What decides which fields of a vertex the pipeline writes: lighting and texturing.
struct MadeUnder {
  bool lit, textured;

  explicit MadeUnder(const GLContext* c)
      : lit(c->lighting_on != 0), textured(c->texture_2d_on != 0) {}
};

// Window position and depth, colour, and texture coordinates of a raster point, those asked for.
inline void copy_raster(RasterPoint* to, const RasterPoint& from, bool position, bool color,
                        bool texture) {
  if (position) {
    to->x = from.x;
    to->y = from.y;
    to->z = from.z;
  }
  if (color) {
    to->r = from.r;
    to->g = from.g;
    to->b = from.b;
  }
  if (texture) {
    to->s = from.s;
    to->t = from.t;
  }
}

// The fields of a vertex that start_vertex and finish_vertex write under the state `made`,
// copied from `from`; `inside` tells whether the vertex made lies inside the volume. The others
// keep what the vertex's slot held before.
inline void copy_written_fields(const MadeUnder& made, bool inside, GLPipelineVertex* to,
                                const GLPipelineVertex& from) {
  to->object_pos = from.object_pos;
  to->clip_pos = from.clip_pos;
  to->outcode = from.outcode;
  to->color = from.color;
  to->edge_flag = from.edge_flag;
  if (made.lit) {
    to->eye_pos = from.eye_pos;
    to->normal = from.normal;
  }
  if (made.textured) to->tex_coord = from.tex_coord;
  copy_raster(&to->raster, from.raster, inside, !made.lit || inside, inside && made.textured);
}

// The fields of a vertex that it leaves as its slot held them by lying outside the volume (its
// raster point), and those only the perspective filler writes (sz, tz), copied from `from`.
inline void copy_fields_left_outside(const MadeUnder& made, GLPipelineVertex* to,
                                     const GLPipelineVertex& from) {
  RasterPoint& r = to->raster;
  if (to->outcode != 0) copy_raster(&r, from.raster, true, made.lit, made.textured);
  r.sz = from.raster.sz;
  r.tz = from.raster.tz;
}
