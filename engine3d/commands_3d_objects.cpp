// The 3D commands of objects: loading, saving, building, drawing and reading their faces.
#include <cmath>

#include "engine3d/commands_3d.h"
#include "engine3d/commands_3d_convert.h"
#include "engine3d/rainbows3d.h"
#include "runtime/core/number.h"
#include "runtime/files/media_lookup.h"

namespace {

// The face rows and columns: three vertices of x, y, z, u, v, colour, normal x, y, z.
constexpr int32_t kFaceRows = 3;
constexpr int32_t kFaceColumns = 9;

// The render vertices of the frame, or null when the mesh lacks it.
const GrowArray<MeshVertex>* frame_vertices(const MeshObjectX& mesh, int32_t frame) {
  if (frame < 0 || frame >= mesh.frames.used) return nullptr;
  return &mesh.frames[frame].render_vertices;
}

// A frame position of the tween command: the frame number (saturated), or 0 when it is not a
// finite number.
int32_t tween_position(double v) { return std::isfinite(v) ? to_int32(v) : 0; }

void put_face_row(NumArray& array, int32_t row, const MeshVertex& v) {
  const double values[kFaceColumns] = {v.position.x, v.position.y, v.position.z,
                                       v.u,          v.v,          static_cast<double>(v.colour),
                                       v.normal.x,   v.normal.y,   v.normal.z};
  for (int32_t column = 0; column < kFaceColumns; ++column) {
    *array.At(row, column, 0, 0) = values[column];
  }
}

}  // namespace

void cmd_load_object(RtString& name, double slot) {
  if (scene_3d == nullptr) return;
  // The scene-file loader takes the folder of its entries from the name the program gave.
  const RtString given(name.CStr());
  // The path found replaces the name in the caller's string.
  if (resolve_media_name(&name) != MediaLookup::kFound) return;
  scene_3d->LoadObject(name.CStr(), to_int32(slot), given.CStr());
}

void cmd_save_object(const RtString& name, double slot) {
  if (scene_3d != nullptr) scene_3d->SaveObject(name.CStr(), to_int32(slot));
}

void cmd_start_object(double slot) {
  if (scene_3d != nullptr) scene_3d->StartObject(to_int32(slot), 1);
}

void cmd_add_vertex(double x, double y, double z, double u, double v, double colour) {
  if (scene_3d == nullptr) return;
  scene_3d->AddVertex(double_to_float(x), double_to_float(y), double_to_float(z),
                      double_to_float(u), double_to_float(v), to_uint32(colour));
}

void cmd_new_group() {
  if (scene_3d != nullptr) scene_3d->NewGroup(1);
}

void cmd_end_object() {
  if (scene_3d != nullptr) scene_3d->EndObject();
}

void cmd_draw_object(double slot, double frame) {
  if (scene_3d == nullptr) return;
  const int32_t f = to_int32(frame);
  scene_3d->DrawObject(to_int32(slot), f, f, 0.0f, 0);
}

void cmd_draw_object_tween(double slot, double a, double b, double factor, double tween) {
  if (scene_3d == nullptr) return;
  scene_3d->DrawObject(to_int32(slot), tween_position(a), tween_position(b),
                       double_to_float(factor), tween != 0.0 ? 1 : 0);
}

double cmd_get_face_count(double slot) {
  const int32_t n = to_int32(slot);
  if (scene_3d == nullptr || n < 0 || n >= kObjectSlots) return 0.0;
  const ObjectSlot& s = scene_3d->object_slots[n];
  int64_t count = 0;
  for (int32_t i = 0; i < s.meshes.used; ++i) {
    if (const GrowArray<MeshVertex>* v = frame_vertices(s.meshes[i], 0)) count += v->used;
  }
  return static_cast<double>(count);
}

void cmd_get_face(double slot, double frame, double index, NumArray& array) {
  array.Dimension(kFaceRows, kFaceColumns, 0, 0);
  const int32_t n = to_int32(slot), f = to_int32(frame);
  if (scene_3d == nullptr || n < 0 || n >= kObjectSlots) return;
  const ObjectSlot& s = scene_3d->object_slots[n];
  int64_t before = 0;
  for (int32_t i = 0; i < s.meshes.used; ++i) {
    // A mesh that lacks the frame holds no faces of it.
    const GrowArray<MeshVertex>* v = frame_vertices(s.meshes[i], f);
    if (v == nullptr) continue;
    if (!(static_cast<double>(before + v->used) > index)) {
      before += v->used;
      continue;
    }
    const int64_t first = to_int64(index - static_cast<double>(before));
    for (int32_t row = 0; row < kFaceRows; ++row) {
      const int64_t k = first + row;
      if (k >= 0 && k < v->used) put_face_row(array, row, (*v)[static_cast<int32_t>(k)]);
    }
    return;
  }
}
