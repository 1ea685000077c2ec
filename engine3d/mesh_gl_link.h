// The GL entry points with which MeshObjectX::Clear deletes the GL objects a mesh names.
//
// Meshes only hold GL names; the mesh drawing makes the objects and fills these entries in
// when it sets up. Until then they are null and Clear only forgets the names. The buffer pair
// is the optional vertex-buffer extension: it stays null with a GL that has no buffer objects.
#pragma once

#include <cstdint>

struct MeshGlEntryPoints {
  // Present only when the GL has buffer objects; Clear tests this entry.
  void (*bind_buffer)(uint32_t target, uint32_t buffer);
  void (*delete_buffers)(int32_t count, const uint32_t* buffers);
  // glDeleteTextures.
  void (*delete_textures)(int32_t count, const uint32_t* textures);
};

extern MeshGlEntryPoints mesh_gl_entry_points;
