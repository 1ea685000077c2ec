// Mesh frames and meshes: copying, emptying, and decoding one packed vertex.
#include "engine3d/mesh_object.h"

#include "engine3d/mesh_normals.h"

namespace {

// Empties dst and appends src's elements, reserving first when dst's storage is not larger
// than src's count.
template <typename T>
bool copy_array(GrowArray<T>& dst, const GrowArray<T>& src) {
  dst.Clear();
  if (!mesh_reserve(dst, src.used)) return false;
  for (int32_t i = 0; i < src.used; ++i) {
    if (!dst.Append(src.items[i])) return false;
  }
  return true;
}

// The colour components of a byte, 0..1, and the byte the vertex keeps of it (x 253).
float colour_component(uint32_t byte) { return static_cast<float>(byte) / 255.0f; }
uint32_t kept_component(float component) {
  // component lies in 0..1, so the product fits and truncation is exact.
  return static_cast<uint32_t>(component * 253.0f);
}

}  // namespace

void decode_colour(uint32_t colour, MeshVertex& vertex) {
  vertex.colour = colour;
  if (is_reserved_colour(colour)) {
    vertex.red = vertex.green = vertex.blue = 1.0f;
    return;
  }
  vertex.red = colour_component(colour & 0xFFu);
  vertex.green = colour_component((colour >> 8) & 0xFFu);
  vertex.blue = colour_component((colour >> 16) & 0xFFu);
  vertex.colour = (kept_component(vertex.blue) << 16) + (kept_component(vertex.green) << 8) +
                  kept_component(vertex.red);
}

MeshFrame& MeshFrame::operator=(const MeshFrame& other) {
  if (this != &other) {
    CopyFrom(other);
    radius = other.radius;
    centre = other.centre;
  }
  return *this;
}

void MeshFrame::Clear() {
  source_vertices.Release();
  render_vertices.Release();
  packed_vertices.Release();
}

bool MeshFrame::CopyFrom(const MeshFrame& src) {
  if (this == &src) return true;
  const bool copied = copy_array(source_vertices, src.source_vertices) &&
                      copy_array(render_vertices, src.render_vertices) &&
                      copy_array(packed_vertices, src.packed_vertices);
  offset = src.offset;
  scale = src.scale;
  return copied;
}

MeshObject::~MeshObject() { Clear(1); }

void MeshObject::Clear(uint8_t release) {
  if (release == 0) {
    tex_u.Clear();
    tex_v.Clear();
    colours.Clear();
    work_vertices.Clear();
    for (int32_t i = 0; i < frames.used; ++i) {
      frames[i].source_vertices.Clear();
      frames[i].render_vertices.Clear();
      frames[i].packed_vertices.Clear();
    }
    frames.Clear();
  } else {
    tex_u.Release();
    tex_v.Release();
    colours.Release();
    work_vertices.Release();
    for (int32_t i = 0; i < frames.used; ++i) frames[i].Clear();
    // delete[] destroys the records from the last to the first.
    frames.Release();
  }
  normals_built = 0;
}

void decode_packed_vertex(const MeshObject& mesh, const MeshFrame& frame, int32_t k,
                          MeshVertex& out) {
  const PackedVertex& p = frame.packed_vertices.items[k];
  out.position.x = (static_cast<float>(p.x) - frame.offset.x) * frame.scale.x;
  out.position.y = (static_cast<float>(p.y) - frame.offset.y) * frame.scale.y;
  out.position.z = (static_cast<float>(p.z) - frame.offset.z) * frame.scale.z;
  out.normal = mesh_normal(p.normal_index);
  out.tangent = mesh_normal(p.tangent_index);
  out.bitangent = mesh_normal(p.bitangent_index);
  // An index past the colour table is an ordinary white vertex.
  decode_colour(
      p.colour_index < mesh.colours.used ? mesh.colours.items[p.colour_index] : kColourWhite, out);
  out.colour_index = p.colour_index;
  out.u = k < mesh.tex_u.used ? mesh.tex_u.items[k] : 0.0f;
  out.v = k < mesh.tex_v.used ? -mesh.tex_v.items[k] : 0.0f;
}

int32_t mesh_common_vertex_count(const MeshObject& mesh) {
  if (mesh.frames.used == 0) return 0;
  int32_t n = mesh.frames[0].packed_vertices.used;
  for (int32_t i = 1; i < mesh.frames.used; ++i) {
    if (mesh.frames[i].packed_vertices.used < n) n = mesh.frames[i].packed_vertices.used;
  }
  return n;
}
