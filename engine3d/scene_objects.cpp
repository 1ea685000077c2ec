// Objects of the scene's slots: loading model and scene files, saving, and the object builder
// (start, vertices, groups, end) with the cube made through it.
#include <cstdio>
#include <cstring>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_file.h"
#include "runtime/files/fopen_case.h"

namespace {

// The first bytes of a scene file.
constexpr char kSceneMark[4] = {';', 'Q', 'M', 'W'};

// The group code a kind of StartObject and NewGroup opens.
uint32_t group_code(int32_t kind) {
  if (kind == 0) return GROUP_TRIANGLES;
  if (kind == 2) return GROUP_FAN;
  return GROUP_STRIP;
}

// True when the file opens as a regular file and begins with the scene mark.
bool is_scene_file(const char* file) {
  std::FILE* stream = fopen_case_regular(file);
  if (stream == nullptr) return false;
  char head[4] = {};
  const size_t got = std::fread(head, 1, sizeof head, stream);
  std::fclose(stream);
  return got == sizeof head && std::memcmp(head, kSceneMark, sizeof head) == 0;
}

// The source records of the object being built: frame 0 of mesh 0 of building_slot; null when
// nothing is being built.
GrowArray<MeshVertex>* building_records(Rainbows3D& scene) {
  if (building_slot < 0 || building_slot >= kObjectSlots) return nullptr;
  ObjectSlot& slot = scene.object_slots[building_slot];
  if (slot.meshes.used == 0 || slot.meshes[0].frames.used == 0) return nullptr;
  return &slot.meshes[0].frames[0].source_vertices;
}

}  // namespace

int Rainbows3D::LoadObject(const char* file, int32_t slot_number, const char* given_name) {
  ObjectSlot* slot = Slot(slot_number);
  if (slot == nullptr) return 0;
  // Loading over the object being built ends the building.
  if (building_slot == slot_number) building_slot = -1;
  EmptySlot(*slot);
  if (file == nullptr) return 0;
  if (is_scene_file(file)) {
    return load_scene_file(file, given_name != nullptr ? given_name : file, *slot);
  }

  if (!slot->ResizeMeshes(1)) return 0;
  slot->meshes.used = 1;
  MeshObjectX& mesh = slot->meshes[0];
  if (mesh.Load(file, 0) == 1 && mesh.frames.used > 0 && mesh.frames[0].packed_vertices.used > 0) {
    slot->loaded = 1;
    slot->scene_textures = 0;
    mesh.BuildArrays();
    mesh.ComputeFrameBounds();
    return 1;
  }
  return 0;
}

int Rainbows3D::SaveObject(const char* file, int32_t slot_number) {
  ObjectSlot* slot = Slot(slot_number);
  if (slot == nullptr || file == nullptr || slot->meshes.used == 0) return 0;
  const MeshObjectX& mesh = slot->meshes[0];
  if (mesh.frames.used == 0) return 0;
  return mesh.Save(file);
}

void Rainbows3D::StartObject(int32_t slot_number, int32_t kind) {
  ObjectSlot* slot = Slot(slot_number);
  if (slot == nullptr) return;
  for (int32_t i = 0; i < slot->meshes.used; ++i) slot->meshes[i].Clear(0);
  slot->meshes.used = 0;
  slot->loaded = 0;
  slot->scene_textures = 0;
  slot->DeleteTextures();

  building_slot = -1;
  if (!slot->ResizeMeshes(1)) return;
  slot->meshes.used = 1;
  if (!slot->meshes[0].frames.Append(MeshFrame())) return;
  building_slot = slot_number;
  NewGroup(kind);
}

void Rainbows3D::AddVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  GrowArray<MeshVertex>* records = building_records(*this);
  if (records == nullptr) return;
  MeshVertex record;
  record.position = Float3{x, y, z};
  record.u = u;
  record.v = v;
  decode_colour(colour, record);
  records->Append(record);
}

void Rainbows3D::NewGroup(int32_t kind) {
  GrowArray<MeshVertex>* records = building_records(*this);
  if (records == nullptr) return;
  MeshVertex marker;
  marker.colour = group_code(kind);
  marker.red = marker.green = marker.blue = 1.0f;
  records->Append(marker);
}

void Rainbows3D::EndObject() {
  if (building_slot < 0 || building_slot >= kObjectSlots) return;
  ObjectSlot& slot = object_slots[building_slot];
  building_slot = -1;
  slot.loaded = 1;
  slot.scene_textures = 0;
  if (slot.meshes.used == 0) return;
  MeshObjectX& mesh = slot.meshes[0];
  if (mesh.frames.used > 0 && mesh.frames[0].source_vertices.used > 2) {
    mesh.PackVertices();
    if (smoothing_mode == kSmoothingFlat) {
      mesh.BuildNormals(1, 0, 0);
    } else if (smoothing_mode == kSmoothingSmoothed) {
      mesh.BuildNormals(1, 1, 0);
    }
    mesh.BuildArrays();
    mesh.ComputeFrameBounds();
  } else {
    mesh.Clear(0);
  }
}

void Rainbows3D::BuildCube(int32_t slot, float s) {
  const float h = s / 2.0f;
  const Float3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                             {h, h, h},    {h, -h, h},  {-h, h, h},  {-h, -h, h}};
  // The faces at x = -h, x = h, y = -h, y = h, z = -h and z = h, each a quad of corners
  // turning clockwise seen from outside, the side a face's built normal points to; each quad
  // is the two triangles (0, 1, 2) and (0, 2, 3).
  constexpr int kFaces[6][4] = {{0, 2, 6, 7}, {1, 5, 4, 3}, {0, 7, 5, 1},
                                {2, 3, 4, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  constexpr int kTriangles[6] = {0, 1, 2, 0, 2, 3};
  StartObject(slot, 0);
  for (const auto& face : kFaces) {
    for (int k : kTriangles) {
      const Float3& p = corners[face[k]];
      AddVertex(p.x, p.y, p.z, 0.0f, 0.0f, kColourWhite);
    }
  }
  EndObject();
}
