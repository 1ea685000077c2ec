// The vertex records of meshes: MeshVertex, the float record of object building, render
// arrays and the drawing work array; PackedVertex, the quantised vertex of an animation frame;
// and the reserved colour codes that turn a record into a group marker.
#pragma once

#include <cstdint>

#include "engine3d/float3.h"

// Colour words 0xFFFFFFFC to 0xFFFFFFFF (-4 to -1 as signed words) are reserved: they decode
// to white and keep their code. -1 to -3 open a group of triangles, and a record carrying one
// of them is a marker, not a vertex; -4 opens nothing and is an ordinary white vertex.
constexpr uint32_t kReservedColourFirst = 0xFFFFFFFCu;
// Each following run of three vertices is one triangle.
constexpr uint32_t GROUP_TRIANGLES = 0xFFFFFFFFu;
// A triangle strip.
constexpr uint32_t GROUP_STRIP = 0xFFFFFFFEu;
// A triangle fan around the group's first vertex.
constexpr uint32_t GROUP_FAN = 0xFFFFFFFDu;
// The reserved code that opens no group.
constexpr uint32_t kColourPlainWhite = 0xFFFFFFFCu;
// The packed colour of plain white (red in the low byte, 0x00BBGGRR).
constexpr uint32_t kColourWhite = 0x00FFFFFFu;

// True for the four reserved codes.
inline bool is_reserved_colour(uint32_t colour) { return colour >= kReservedColourFirst; }
// True for the three codes that open a group (-1 to -3).
inline bool is_group_marker(uint32_t colour) { return colour >= GROUP_FAN; }

// The float vertex record (88 bytes).
struct MeshVertex {
  Float3 position = {0.0f, 0.0f, 0.0f};
  // Unit length once decoded.
  Float3 normal = {0.0f, 0.0f, 0.0f};
  float u = 0.0f;
  float v = 0.0f;
  // Work space of drawing's special light; nothing else reads or writes it.
  float light_term[3] = {0.0f, 0.0f, 0.0f};
  Float3 tangent = {0.0f, 0.0f, 0.0f};
  // Drawing may overwrite it in the work array.
  Float3 bitangent = {0.0f, 0.0f, 0.0f};
  // Packed colour 0x00BBGGRR, or a reserved code.
  uint32_t colour = 0;
  // Position of the colour in the mesh's colour table.
  uint8_t colour_index = 0;
  // Colour components 0..1.
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};
static_assert(sizeof(MeshVertex) == 88, "the float vertex record is 88 bytes");

// The quantised vertex of a frame: coordinate = (byte - frame offset) x frame scale per axis;
// the three direction indices address MESH_NORMALS.
struct PackedVertex {
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t z = 0;
  uint8_t normal_index = 0;
  // 0 until tangents are built.
  uint8_t tangent_index = 0;
  uint8_t bitangent_index = 0;
  // Position in the colour table; a reserved group code there makes this vertex a marker.
  uint8_t colour_index = 0;
};
static_assert(sizeof(PackedVertex) == 7, "the packed vertex is 7 bytes");

// Colour decoding shared by every decoder and by object building: a packed colour gives
// red = (c & 0xFF) / 255, green = ((c >> 8) & 0xFF) / 255, blue = ((c >> 16) & 0xFF) / 255
// and the stored colour (int(blue x 253) << 16) + (int(green x 253) << 8) + int(red x 253), so
// 0xFFFFFF is kept as 0xFDFDFD; a reserved code is kept with white components.
void decode_colour(uint32_t colour, MeshVertex& vertex);
