// Object drawing's shared parts, for scene_draw.cpp and scene_draw_extensions.cpp only: the
// vertex record as the GL arrays read it, and the paths for GL extensions (texture units,
// texture combine, vertex-buffer objects) that draw only when the GL announced them.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "engine3d/float3.h"
#include "engine3d/mesh_vertex.h"

// The record as the GL arrays read it: one record a vertex, fields at fixed byte offsets.
constexpr GLsizei kStride = sizeof(MeshVertex);
constexpr uintptr_t kNormalAt = offsetof(MeshVertex, normal);
constexpr uintptr_t kTexCoordAt = offsetof(MeshVertex, u);
constexpr uintptr_t kLightTermAt = offsetof(MeshVertex, light_term);
constexpr uintptr_t kBitangentAt = offsetof(MeshVertex, bitangent);
constexpr uintptr_t kColourAt = offsetof(MeshVertex, red);
static_assert(kStride == 88 && kNormalAt == 12 && kTexCoordAt == 24 && kLightTermAt == 32 &&
                  kBitangentAt == 56 && kColourAt == 76,
              "the GL arrays address the record's fields at these offsets");

// An array pointer: base (an address, or 0 in a bound vertex buffer) plus a field's offset.
inline const GLvoid* at(uintptr_t base, uintptr_t offset) {
  return reinterpret_cast<const GLvoid*>(base + offset);
}

// Enables the texture-coordinate array at the field of the records from base.
inline void texture_coords_at(uintptr_t base, uintptr_t offset) {
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, at(base, offset));
}

// ---- Extension paths (scene_draw_extensions.cpp) ----

// The special light's terms of one work record w, light being the light's place in the object's
// space: for bump lighting the light direction in the tangent frame, each component taken into
// 0..1, in light_term; for the ramp the ramp value 0.05..0.95 and the record's place in the
// colour ramp texture in bitangent.x and .y.
void write_special_light_terms(MeshVertex& w, Float3 light, uint8_t mode, float colour_index_scale);

// Hands count records at data to the vertex buffer named by *name (made on first use): filled
// once for static data, refilled on every draw for changing data. Returns the buffer's base.
uintptr_t fill_vertex_buffer(GLuint* name, const MeshVertex* data, int32_t count, bool once);

// The texture units and arrays of the special light's mode: for bump lighting the dot-3 combine
// of the light terms with the texture; for the ramp the second texture on unit 1 at the ramp
// coordinates, and the bound texture (named bound_name; none when bound is false) on unit 0.
void bind_special_light_units(uint8_t mode, uintptr_t base, GLuint second_texture, bool bound,
                              GLuint bound_name);

// The second bound texture on unit 1 with the records' texture coordinates; unit 0 selected
// again after.
void bind_second_unit(GLuint name, uintptr_t base);

// After the draw: the array buffer unbound (when buffers were used) and both units back to
// modulating (when the GL has them).
void end_extension_draw(bool buffers, bool units);
