// The polygon commands: a polygon list built vertex by vertex and drawn through the GL
// renderer as one triangle fan.
#include "gfx2d/commands_2d.h"
#include "gfx2d/commands_2d_convert.h"
#include "gfx2d/opengl_rainbows.h"

void cmd_begin_polygon(double slot) {
  if (renderer_2d != nullptr) renderer_2d->BeginPolygonList(to_int32(slot));
}

void cmd_polygon_vertex(double x, double y, double tx, double ty, double color) {
  if (renderer_2d == nullptr) return;
  renderer_2d->AddPolygonVertex(static_cast<float>(to_int32(x)), static_cast<float>(to_int32(y)),
                                double_to_float(tx), double_to_float(ty), to_uint32(color));
}

void cmd_end_polygon() {
  if (renderer_2d != nullptr) renderer_2d->DrawPolygonList();
}
