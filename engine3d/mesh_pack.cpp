// MeshObject::PackVertices: quantising the source records of every frame into packed
// vertices, with the colour table and the texture coordinates they share.
#include <cmath>

#include "engine3d/mesh_normals.h"
#include "engine3d/mesh_object.h"

namespace {

// A one-byte colour index addresses this many colour-table entries.
constexpr int32_t kAddressableColours = 256;

// The red, green and blue bytes a table entry is drawn with (reserved codes are white).
void colour_bytes(uint32_t colour, int32_t rgb[3]) {
  if (is_reserved_colour(colour)) colour = kColourWhite;
  rgb[0] = static_cast<int32_t>(colour & 0xFFu);
  rgb[1] = static_cast<int32_t>((colour >> 8) & 0xFFu);
  rgb[2] = static_cast<int32_t>((colour >> 16) & 0xFFu);
}

// The entry of a full table that stands in for a colour it lacks: the nearest (squared
// distance of the bytes, the first of equals) that is not entry 0 and not a group marker. A
// marker code it lacks takes entry 0, where a model's first marker sits.
uint8_t nearest_colour_entry(const GrowArray<uint32_t>& colours, uint32_t colour) {
  if (is_group_marker(colour)) return 0;
  int32_t want[3];
  colour_bytes(colour, want);
  int64_t best = INT64_MAX;
  int32_t best_index = 0;
  for (int32_t i = 1; i < kAddressableColours; ++i) {
    if (is_group_marker(colours.items[i])) continue;
    int32_t have[3];
    colour_bytes(colours.items[i], have);
    int64_t d = 0;
    for (int32_t c = 0; c < 3; ++c)
      d += static_cast<int64_t>(want[c] - have[c]) * (want[c] - have[c]);
    if (d < best) {
      best = d;
      best_index = i;
    }
  }
  return static_cast<uint8_t>(best_index);
}

// The colour index of a source record: the first equal entry among those a byte addresses,
// else a new entry while there is room, else the nearest entry.
uint8_t colour_index_of(GrowArray<uint32_t>& colours, uint32_t colour) {
  const int32_t searched = colours.used < kAddressableColours ? colours.used : kAddressableColours;
  for (int32_t i = 0; i < searched; ++i) {
    if (colours.items[i] == colour) return static_cast<uint8_t>(i);
  }
  if (colours.used < kAddressableColours) {
    // Out of memory leaves the table as it is; the vertex then takes entry 0.
    if (!colours.Append(colour)) return 0;
    return static_cast<uint8_t>(colours.used - 1);
  }
  return nearest_colour_entry(colours, colour);
}

// One quantised coordinate: 255 from 255.0 up, else truncated toward zero with negative
// values (and NaN) giving 0.
uint8_t quantise(float coordinate, float scale, float offset) {
  const float q = coordinate / scale + offset;
  if (q >= 255.0f) return 255;
  if (!(q > 0.0f)) return 0;
  return static_cast<uint8_t>(q);
}

// Scale and offset of one axis from the smallest and largest coordinate.
void axis_quantisation(float min, float max, float& scale, float& offset) {
  scale = (max - min) / 255.0f;
  if (scale == 0.0f) scale = 1.0f;
  offset = -min / scale;
}

void pack_frame(MeshObject& mesh, MeshFrame& frame, bool first_frame) {
  const int32_t n = frame.source_vertices.used;
  frame.packed_vertices.Clear();

  // Bounds over the vertices: group markers carry no position.
  Float3 min = {0.0f, 0.0f, 0.0f};
  Float3 max = {0.0f, 0.0f, 0.0f};
  bool seen = false;
  for (int32_t i = 0; i < n; ++i) {
    const MeshVertex& s = frame.source_vertices.items[i];
    if (is_group_marker(s.colour)) continue;
    if (!seen) {
      min = max = s.position;
      seen = true;
      continue;
    }
    min.x = std::fmin(min.x, s.position.x);
    min.y = std::fmin(min.y, s.position.y);
    min.z = std::fmin(min.z, s.position.z);
    max.x = std::fmax(max.x, s.position.x);
    max.y = std::fmax(max.y, s.position.y);
    max.z = std::fmax(max.z, s.position.z);
  }
  axis_quantisation(min.x, max.x, frame.scale.x, frame.offset.x);
  axis_quantisation(min.y, max.y, frame.scale.y, frame.offset.y);
  axis_quantisation(min.z, max.z, frame.scale.z, frame.offset.z);

  mesh_reserve(mesh.tex_u, n);
  mesh_reserve(mesh.tex_v, n);
  if (!mesh_reserve(frame.packed_vertices, n)) {
    frame.source_vertices.Clear();
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const MeshVertex& s = frame.source_vertices.items[i];
    PackedVertex p;
    p.colour_index = colour_index_of(mesh.colours, s.colour);
    if (!is_group_marker(s.colour)) {
      p.normal_index = nearest_mesh_normal(mesh_normalise(s.normal));
      p.x = quantise(s.position.x, frame.scale.x, frame.offset.x);
      p.y = quantise(s.position.y, frame.scale.y, frame.offset.y);
      p.z = quantise(s.position.z, frame.scale.z, frame.offset.z);
    }
    if (first_frame) {
      mesh.tex_u.Append(s.u);
      mesh.tex_v.Append(s.v);
    }
    frame.packed_vertices.Append(p);
  }
  frame.source_vertices.Clear();
}

}  // namespace

void MeshObject::PackVertices() {
  tex_u.Release();
  tex_v.Release();
  // The colour table is kept: colours accumulate across calls.
  for (int32_t f = 0; f < frames.used; ++f) pack_frame(*this, frames[f], f == 0);
  normals_built = 0;
}
