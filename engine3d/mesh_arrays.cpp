// MeshObjectX: decoding the frames into render arrays of plain triangles, frame bounds, and
// emptying with the GL names.
#include "engine3d/mesh_arrays.h"

#include <GL/gl.h>

#include <cmath>

#include "gfx2d/gl_extensions.h"

namespace {

// The colour-table entry of packed vertex k; an index past the table is a white vertex.
uint32_t colour_of(const MeshObject& mesh, const MeshFrame& frame, int32_t k) {
  const uint8_t c = frame.packed_vertices.items[k].colour_index;
  return c < mesh.colours.used ? mesh.colours.items[c] : kColourWhite;
}

// The number of triangles the first n packed vertices of frame make.
int64_t count_triangles(const MeshObject& mesh, const MeshFrame& frame, int32_t n) {
  int64_t triangles = 0;
  uint32_t mode = GROUP_TRIANGLES;
  int32_t j = 0;
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t colour = colour_of(mesh, frame, k);
    if (is_group_marker(colour)) {
      mode = colour;
      j = 0;
    } else if (++j == 3) {
      ++triangles;
      j = mode == GROUP_TRIANGLES ? 0 : 2;
    }
  }
  return triangles;
}

void decode_frame(const MeshObject& mesh, MeshFrame& frame, int32_t n) {
  frame.render_vertices.Clear();
  // Room for the whole list at once rather than growing 128 records at a time.
  int64_t room = count_triangles(mesh, frame, n) * 3;
  if (room < n / 3) room = n / 3;
  mesh_reserve(frame.render_vertices, room);

  uint32_t mode = GROUP_TRIANGLES;
  int32_t j = 0;
  int32_t parity = 0;
  MeshVertex corner[3];
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t colour = colour_of(mesh, frame, k);
    if (is_group_marker(colour)) {
      mode = colour;
      j = 0;
      if (mode == GROUP_STRIP) parity = 0;
      continue;
    }
    decode_packed_vertex(mesh, frame, k, corner[j]);
    if (++j < 3) continue;
    for (const MeshVertex& v : corner) {
      if (!frame.render_vertices.Append(v)) return;
    }
    if (mode == GROUP_TRIANGLES) {
      j = 0;
    } else if (mode == GROUP_STRIP) {
      parity = 1 - parity;
      corner[parity == 1 ? 0 : 1] = corner[2];
      j = 2;
    } else {
      corner[1] = corner[2];
      j = 2;
    }
  }
}

}  // namespace

void MeshObjectX::BuildArrays() {
  if (frames.used == 0) return;
  // Frames of different lengths are all taken at the shortest one's.
  const int32_t n = mesh_common_vertex_count(*this);
  for (int32_t f = 0; f < frames.used; ++f) decode_frame(*this, frames[f], n);

  const GrowArray<MeshVertex>& first = frames[0].render_vertices;
  work_vertices.Clear();
  mesh_reserve(work_vertices, first.used);
  for (int32_t i = 0; i < first.used; ++i) {
    if (!work_vertices.Append(first.items[i])) break;
  }

  has_colours = 0;
  for (int32_t i = 0; i < colours.used; ++i) {
    if (!is_reserved_colour(colours.items[i]) && colours.items[i] != kColourWhite) {
      has_colours = 1;
      break;
    }
  }
}

void MeshObjectX::ComputeFrameBounds() {
  for (int32_t f = 0; f < frames.used; ++f) {
    MeshFrame& frame = frames[f];
    const int32_t n = frame.render_vertices.used;
    frame.radius = 0.0f;
    if (n == 0) {
      frame.centre = Float3{0.0f, 0.0f, 0.0f};
      continue;
    }
    Float3 sum = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
      const Float3& p = frame.render_vertices.items[i].position;
      sum.x += p.x;
      sum.y += p.y;
      sum.z += p.z;
    }
    const float inverse = 1.0f / static_cast<float>(n);
    frame.centre = Float3{sum.x * inverse, sum.y * inverse, sum.z * inverse};
    // The largest distance is the root of the largest square (the root is monotonic).
    float largest = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const Float3& p = frame.render_vertices.items[i].position;
      const float dx = p.x - frame.centre.x, dy = p.y - frame.centre.y, dz = p.z - frame.centre.z;
      const float squared = dx * dx + dy * dy + dz * dz;
      if (squared > largest) largest = squared;
    }
    frame.radius = static_cast<double>(largest) > 1e-7 ? std::sqrt(largest) : 0.0f;
  }
}

void MeshObjectX::Clear(uint8_t release) {
  MeshObject::Clear(release);
  if (release != 0) {
    extra_pairs.Release();
    extra_bytes.Release();
  }
  extra_pairs.Clear();
  extra_bytes.Clear();
  // Buffer objects exist only with the vertex-buffer extension; without it the names are
  // only forgotten.
  if (gl_ext_multitexture.bind_buffer != nullptr && gl_ext_multitexture.delete_buffers != nullptr) {
    if (gl_buffer_0 != 0) gl_ext_multitexture.delete_buffers(1, &gl_buffer_0);
    if (gl_buffer_1 != 0) gl_ext_multitexture.delete_buffers(1, &gl_buffer_1);
  }
  if (second_texture != 0) {
    glDeleteTextures(1, &second_texture);
    second_texture = 0;
  }
  gl_buffer_0 = 0;
  gl_buffer_1 = 0;
}
