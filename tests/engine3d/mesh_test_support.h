// Shared pieces of the mesh and model-file tests: source records, packed frames made by hand,
// an independent writer of binary model bytes and field-by-field mesh comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine3d/mesh_normals.h"
#include "engine3d/mesh_object.h"

namespace mesh_test {

// The index of the table normal equal to v, or -1.
inline int table_index_of(Float3 v) {
  for (int i = 0; i < kMeshNormalCount; ++i) {
    if (MESH_NORMALS[i].x == v.x && MESH_NORMALS[i].y == v.y && MESH_NORMALS[i].z == v.z) return i;
  }
  return -1;
}

// A source record at x, y, z with a colour, normal and texture coordinates.
inline MeshVertex vertex(float x, float y, float z, uint32_t colour = kColourWhite,
                         Float3 normal = {0.0f, 0.0f, 1.0f}, float u = 0.0f, float v = 0.0f) {
  MeshVertex r;
  r.position = Float3{x, y, z};
  r.normal = normal;
  r.u = u;
  r.v = v;
  r.colour = colour;
  return r;
}

// A group marker record.
inline MeshVertex marker(uint32_t code) { return vertex(0.0f, 0.0f, 0.0f, code); }

// Appends a frame of the given source records to mesh.
inline void add_source_frame(MeshObject& mesh, const std::vector<MeshVertex>& records) {
  ASSERT_TRUE(mesh.frames.Append(MeshFrame()));
  MeshFrame& frame = mesh.frames[mesh.frames.used - 1];
  for (const MeshVertex& r : records) ASSERT_TRUE(frame.source_vertices.Append(r));
}

// One packed vertex made by hand.
inline PackedVertex packed(uint8_t x, uint8_t y, uint8_t z, uint8_t colour_index,
                           uint8_t normal_index = 5) {
  PackedVertex p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.colour_index = colour_index;
  p.normal_index = normal_index;
  return p;
}

// Appends a packed frame with offset 0 and scale 1, so that decoded coordinates equal the bytes.
inline void add_packed_frame(MeshObject& mesh, const std::vector<PackedVertex>& vertices) {
  ASSERT_TRUE(mesh.frames.Append(MeshFrame()));
  MeshFrame& frame = mesh.frames[mesh.frames.used - 1];
  frame.offset = Float3{0.0f, 0.0f, 0.0f};
  frame.scale = Float3{1.0f, 1.0f, 1.0f};
  for (const PackedVertex& p : vertices) ASSERT_TRUE(frame.packed_vertices.Append(p));
}

// Little-endian bytes of a binary model, written independently of the engine's writer.
class ModelBytes {
 public:
  ModelBytes& U8(uint8_t v) {
    bytes.push_back(static_cast<char>(v));
    return *this;
  }
  ModelBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ModelBytes& F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  // The magic and the version 1.02 as the format spells them.
  ModelBytes& Header() {
    for (uint8_t b : {0x17, 0xB3, 0xC6, 0x00, 0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F})
      U8(b);
    return *this;
  }
  ModelBytes& Counts(int32_t frames, int32_t colours, int32_t tex) {
    return U32(static_cast<uint32_t>(frames))
        .U32(static_cast<uint32_t>(colours))
        .U32(static_cast<uint32_t>(tex));
  }
  // A frame block header: N, offset and scale.
  ModelBytes& FrameHeader(int32_t n, Float3 offset, Float3 scale) {
    U32(static_cast<uint32_t>(n));
    return F32(offset.x).F32(offset.y).F32(offset.z).F32(scale.x).F32(scale.y).F32(scale.z);
  }
  ModelBytes& Record(uint8_t x, uint8_t y, uint8_t z, uint8_t normal, uint8_t colour) {
    return U8(x).U8(y).U8(z).U8(normal).U8(colour);
  }

  std::string bytes;
};

// Expects every stored field of the two meshes to be equal (render arrays aside).
inline void expect_same_packed_mesh(const MeshObject& a, const MeshObject& b) {
  ASSERT_EQ(a.colours.used, b.colours.used);
  for (int32_t i = 0; i < a.colours.used; ++i) EXPECT_EQ(a.colours[i], b.colours[i]) << i;
  ASSERT_EQ(a.tex_u.used, b.tex_u.used);
  ASSERT_EQ(a.tex_v.used, b.tex_v.used);
  for (int32_t i = 0; i < a.tex_u.used; ++i) {
    EXPECT_EQ(a.tex_u[i], b.tex_u[i]) << i;
    EXPECT_EQ(a.tex_v[i], b.tex_v[i]) << i;
  }
  ASSERT_EQ(a.frames.used, b.frames.used);
  for (int32_t f = 0; f < a.frames.used; ++f) {
    const MeshFrame& fa = a.frames[f];
    const MeshFrame& fb = b.frames[f];
    EXPECT_EQ(fa.offset.x, fb.offset.x);
    EXPECT_EQ(fa.offset.y, fb.offset.y);
    EXPECT_EQ(fa.offset.z, fb.offset.z);
    EXPECT_EQ(fa.scale.x, fb.scale.x);
    EXPECT_EQ(fa.scale.y, fb.scale.y);
    EXPECT_EQ(fa.scale.z, fb.scale.z);
    ASSERT_EQ(fa.packed_vertices.used, fb.packed_vertices.used) << "frame " << f;
    for (int32_t i = 0; i < fa.packed_vertices.used; ++i) {
      const PackedVertex& p = fa.packed_vertices[i];
      const PackedVertex& q = fb.packed_vertices[i];
      EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << "frame " << f << " vertex " << i;
    }
  }
}

// Expects two vertex records to be equal field by field.
inline void expect_same_vertex(const MeshVertex& a, const MeshVertex& b) {
  EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof(float) * 17), 0);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.colour_index, b.colour_index);
  EXPECT_EQ(a.red, b.red);
  EXPECT_EQ(a.green, b.green);
  EXPECT_EQ(a.blue, b.blue);
}

}  // namespace mesh_test
