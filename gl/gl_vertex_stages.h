// The stages one vertex goes through and the primitive assembly, shared by the vertex-at-a-time
// path (gl_vertex_pipeline.cpp) and the array ranges taken a batch at a time
// (gl_vertex_batch.cpp). Internal to the vertex pipeline.
#pragma once

#include <cstdint>

#include "gl/gl_context.h"
#include "gl/gl_vertex.h"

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

// What the n vertices at their object_pos take from the attributes and the state: eye and clip
// coordinates, the eye normal and the clip code, the unlit colour (its raster colour included),
// texture coordinates and the current edge flag.
void glStartVertices(GLContext* c, GLPipelineVertex* v, int32_t n, const GLVertexAttributes& a);
// The raster points of those of the n vertices inside the volume: window position, depth and
// texture coordinates (the colour is set apart). Their reciprocals of w run side by side.
void glWindowPoints(GLContext* c, GLPipelineVertex* v, int32_t n);
// Hands the primitive what the new vertex (now n held) completes; returns the vertices held
// afterwards.
int32_t glAssemble(GLContext* c, int32_t n);
