// The 2D renderer's polygon list: the vertices of the polygon being built, drawn through the
// GL renderer as one triangle fan, and the sprite slot that textures it. The list lives from
// static construction (init_renderer_globals, before main) to its exit handler.
#pragma once

#include <cstdint>

#include "runtime/core/grow_array.h"

// One vertex of the list, eight floats in this order: the position (y stored negated), the
// texture position and the colour with its alpha.
struct PolygonVertex {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;
};

// The vertices (growth 128, first allocation 512).
extern GrowArray<PolygonVertex>& polygon_list;
// The sprite slot that textures the list; -1 = none.
extern int32_t polygon_texture;

// Builds polygon_list empty and registers destroy_polygon_list as its exit handler (atexit).
// Later calls do nothing.
void init_renderer_globals();
// Exit handler: frees the list's storage.
void destroy_polygon_list();
