// What both model-reader fuzzers do with a load: the mesh is built as the scene builds a loaded
// model (normals, tangents, render arrays, bounds) and checked: a refused load leaves an empty
// mesh, an accepted one whole triangles in every frame and frame 0's copy in the work array.
// Any breach aborts.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine3d/mesh_arrays.h"

namespace fuzz_support {

// Loads path into a fresh mesh and checks what the load left; variant decodes the source
// records of a binary model and shares normals by position.
inline void load_and_check_mesh(const char* path, bool variant) {
  MeshObjectX mesh;
  const int result = mesh.Load(path, variant ? 1 : 0);
  if (result != 1) {
    if (mesh.frames.used != 0 || mesh.colours.used != 0 || mesh.tex_u.used != 0) std::abort();
    return;
  }
  mesh.BuildNormals(1, variant ? 1 : 0, 1);
  mesh.BuildArrays();
  mesh.ComputeFrameBounds();
  for (int32_t f = 0; f < mesh.frames.used; ++f) {
    const MeshFrame& frame = mesh.frames[f];
    if (frame.render_vertices.used % 3 != 0) std::abort();
    // A strip or fan makes at most one triangle per vertex.
    if (frame.render_vertices.used > 3 * static_cast<int64_t>(frame.packed_vertices.used))
      std::abort();
  }
  if (mesh.frames.used > 0 && mesh.work_vertices.used != mesh.frames[0].render_vertices.used)
    std::abort();
  mesh.Clear(1);
}

}  // namespace fuzz_support
