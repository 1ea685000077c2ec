// The polygon list's static construction and exit handler.
#include "gfx2d/polygon_list.h"

#include "runtime/core/static_slot.h"

namespace {

StaticSlot<GrowArray<PolygonVertex>> list_slot;

}  // namespace

GrowArray<PolygonVertex>& polygon_list = list_slot.object;
int32_t polygon_texture = -1;

// GrowArray's own growth steps are the list's: 128, first allocation 512.
void init_renderer_globals() { list_slot.ConstructOnce(destroy_polygon_list); }

void destroy_polygon_list() { list_slot.DestroyOnce(); }
