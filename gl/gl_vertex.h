// The vertex pipeline's record of one vertex, as the context's vertex buffer holds it.
#pragma once

#include <cstdint>

#include "gl/sll_matrix.h"
#include "gl/zbuffer.h"

struct GLPipelineVertex {
  // 1 when the edge that starts at this vertex is a boundary edge.
  int32_t edge_flag;
  // 1 while the lit colour is still to be made: a drawn range lights only the vertices whose
  // colour a drawn triangle reads (set and read only there).
  int32_t color_pending;
  // Normal in eye coordinates (while lighting is on).
  SllVec3 normal;
  // Coordinates as given to glVertex.
  SllVec4 object_pos;
  // Texture coordinates after the texture matrix (while texturing is on).
  SllVec4 tex_coord;
  // Red, green, blue, alpha after lighting.
  SllVec4 color;
  // Eye coordinates (while lighting is on).
  SllVec4 eye_pos;
  SllVec4 clip_pos;
  // Clip code, six bits; 0 = inside.
  int32_t outcode;
  // Window position, depth, texture coordinates and colour for the rasterisers.
  RasterPoint raster;
};
