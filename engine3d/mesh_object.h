// Meshes: the drawable geometry of one 3D object part, a list of animation frames holding the
// same vertices in different positions plus the tables all frames share (colour table, texture
// coordinates).
//
// Frames keep their vertices quantised (PackedVertex: one byte per coordinate and per direction
// index); BuildArrays (MeshObjectX, mesh_arrays.h) decodes them into float render arrays of
// plain triangles for drawing and collision tests. The calling order: source records (object
// building or the text model reader) -> PackVertices -> optionally BuildNormals -> BuildArrays
// and ComputeFrameBounds. A binary model load goes straight to the packed form with final
// normals. Main thread only.
//
// Model files (Load, Save) live in model_file.cpp; drawing, and the GL objects it makes for a
// mesh, belong to the scene's drawing.
#pragma once

#include <cstdint>

#include "engine3d/float3.h"
#include "engine3d/mesh_vertex.h"
#include "runtime/core/grow_array.h"

// One animation frame.
struct MeshFrame {
  // Three empty arrays.
  MeshFrame() = default;
  // A deep copy, bounds included.
  MeshFrame(const MeshFrame& other) = default;
  // CopyFrom, then radius and centre: growing a frame array this way keeps each record's
  // storage where it is large enough, so a cleared mesh reuses its frames.
  MeshFrame& operator=(const MeshFrame& other);

  // Releases the three arrays' storage; counts and capacities 0.
  void Clear();
  // Deep copy of the three arrays, offset and scale (not radius and centre): each array's count
  // becomes 0, it is reserved to src's count when its capacity is not above that count, and
  // src's elements are appended in order. False when storage could not be obtained.
  bool CopyFrom(const MeshFrame& src);

  // Float input records, one per packed vertex with markers, in packed order; emptied by
  // PackVertices.
  GrowArray<MeshVertex> source_vertices{128, 512};
  // Decoded plain triangle list, three records a triangle, no markers.
  GrowArray<MeshVertex> render_vertices{128, 512};
  // The quantised vertices, markers included.
  GrowArray<PackedVertex> packed_vertices{128, 512};
  // Quantisation per axis: coordinate = (byte - offset) x scale.
  Float3 offset = {0.0f, 0.0f, 0.0f};
  Float3 scale = {0.0f, 0.0f, 0.0f};
  // Bounding radius of the render vertices about centre.
  float radius = 0.0f;
  // Average position of the render vertices.
  Float3 centre = {0.0f, 0.0f, 0.0f};
};

class MeshObject {
 public:
  // Five empty arrays, normals_built 0.
  MeshObject() = default;
  MeshObject(const MeshObject&) = default;
  MeshObject& operator=(const MeshObject&) = default;
  // Clear(1), then whatever remains is released. Not virtual: meshes are never deleted through
  // a base pointer.
  ~MeshObject();

  // Empties the mesh, normals_built 0. release 0 keeps all storage (the frame records stay for
  // reuse); otherwise every array is released and the frame records destroyed.
  void Clear(uint8_t release);
  // Quantises every frame's source records into packed vertices, rebuilds tex_u and tex_v from
  // frame 0, extends the colour table, empties the source arrays; normals_built 0.
  void PackVertices();
  // Builds the packed normal indices (normals set and not yet built) and/or the tangent and
  // bitangent indices (tangents set and frame 0's first packed vertex has both still 0), sharing
  // each vertex's sum of face directions by packed index or, with weld_by_position, by
  // quantised position; then BuildArrays. Does nothing when there is nothing to build.
  void BuildNormals(uint8_t normals, uint8_t weld_by_position, uint8_t tangents);
  // Decodes the frames into render arrays; nothing in MeshObject.
  virtual void BuildArrays() {}

  // Reads a binary model file, or else a "QMDA" text model, into the (emptied) mesh: 1 on
  // success, else 0 with the mesh empty. decode_source also fills each frame's source records
  // from a binary model. Messages go to standard output.
  int Load(const char* file_name, uint8_t decode_source);
  // Writes the mesh as a binary model file, replacing the file only once it was written in
  // full: 1 on success, else 0 after "can't write to file: <name>".
  int Save(const char* file_name) const;

  // Animation frames; frame 0 supplies the texture coordinates and the initial work array.
  GrowArray<MeshFrame> frames{128, 512};
  // Drawing work array: after BuildArrays a copy of frame 0's render vertices.
  GrowArray<MeshVertex> work_vertices{128, 512};
  // Texture coordinates per packed vertex index, shared by all frames; v is kept un-negated
  // (decoders negate it).
  GrowArray<float> tex_u{128, 512};
  GrowArray<float> tex_v{128, 512};
  // Colour table: packed colours and reserved codes, addressed by colour_index.
  GrowArray<uint32_t> colours{128, 512};
  // 1 when the packed normal indices are final.
  int32_t normals_built = 0;
};

// Reserve n on a mesh array: when its capacity is not above n, its storage is replaced by
// storage for exactly n elements, the elements in use copied over. False when n is below the
// count in use, too large, or cannot be allocated.
template <typename T>
bool mesh_reserve(GrowArray<T>& array, int64_t n) {
  if (array.capacity > n) return true;
  return array.Reallocate(n);
}

// Decodes packed vertex k of frame into out: position (byte - offset) x scale per axis, the
// three directions from MESH_NORMALS, the colour-table entry through the colour decoding, u and
// the negated v of entry k. Indices past their tables give direction 0, a white vertex and
// texture coordinates 0, 0.
void decode_packed_vertex(const MeshObject& mesh, const MeshFrame& frame, int32_t k,
                          MeshVertex& out);

// The number of packed vertices every frame of the mesh has (the shortest frame's count); 0
// without frames.
int32_t mesh_common_vertex_count(const MeshObject& mesh);
