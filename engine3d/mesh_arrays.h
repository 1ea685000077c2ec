// MeshObjectX: the mesh that 3D objects hold: a MeshObject whose frames are decoded into float
// render arrays of plain triangles (BuildArrays) with their bounds, and the GL names the
// scene's drawing makes for it.
#pragma once

#include <cstdint>

#include "engine3d/mesh_object.h"
#include "runtime/core/grow_array.h"

// An 8-byte element of MeshObjectX::extra_pairs.
struct MeshExtraPair {
  int32_t first = 0;
  int32_t second = 0;
};

class MeshObjectX final : public MeshObject {
 public:
  // The MeshObject part, the GL names, has_colours 0 and the extra arrays empty;
  // colour_index_scale and the texture indices start at 0 too.
  MeshObjectX() = default;

  // Decodes every frame into its render vertices (the shortest frame's vertex count for all),
  // copies frame 0's into work_vertices and sets has_colours.
  void BuildArrays() override;
  // Centre and radius of every frame's render vertices.
  void ComputeFrameBounds();
  // MeshObject::Clear(release), then the extra arrays are emptied (released with release) and
  // the GL objects the names refer to are deleted; the names become 0.
  void Clear(uint8_t release);

  // GL buffer names of drawing's static vertex buffer and buffer path; copies share them.
  uint32_t gl_buffer_0 = 0;
  uint32_t gl_buffer_1 = 0;
  // 1 when the colour table holds an entry that is neither reserved nor 0xFFFFFF.
  int32_t has_colours = 0;
  // GL texture bound on the second texture unit by drawing; no operation sets it.
  uint32_t second_texture = 0;
  // Factor drawing applies to (colour_index + 0.5) for the special light; no operation sets it.
  float colour_index_scale = 0.0f;
  // Created empty, copied, emptied and freed; never filled.
  GrowArray<MeshExtraPair> extra_pairs{128, 512};
  GrowArray<uint8_t> extra_bytes{128, 512};
  // The two texture numbers drawing binds for a mesh of a scene file's object.
  int32_t texture_index_a = 0;
  int32_t texture_index_b = 0;
};
