// MeshObject::BuildNormals: normal, tangent and bitangent indices of the packed vertices from
// the faces that use them.
//
// Each vertex accumulates into a shared record, found by its packed index or, when welding,
// by its quantised position. The list of shared records lives for the whole call, so a later
// frame finds and adds to the records of earlier frames. Faces add their unnormalised normal
// (larger faces weigh more); the sums are normalised and matched to the normal table.
#include <cmath>
#include <new>

#include "engine3d/mesh_normals.h"
#include "engine3d/mesh_object.h"

namespace {

// The sums of one shared vertex.
struct SharedVertex {
  uint32_t key = 0;
  Float3 normal = {0.0f, 0.0f, 0.0f};
  Float3 tangent = {0.0f, 0.0f, 0.0f};
  Float3 bitangent = {0.0f, 0.0f, 0.0f};
};

// The shared records with an index from key to record. Keys are unique in the list (a record
// is only added for a key not yet there), so the index finds what a search from the newest
// record backwards would.
class SharedList {
 public:
  ~SharedList() { delete[] slots_; }
  // Room for n records; false when it cannot be had.
  bool Init(int32_t n) { return mesh_reserve(records, static_cast<int64_t>(n) + 1) && Rehash(64); }
  // Index of the record of key, appended zero-filled when there is none; -1 when out of memory.
  int32_t Find(uint32_t key) {
    uint32_t mask = slot_count_ - 1;
    for (uint32_t s = Hash(key) & mask;; s = (s + 1) & mask) {
      const int32_t at = slots_[s];
      if (at < 0) break;
      if (records.items[at].key == key) return at;
    }
    if (static_cast<int64_t>(records.used + 1) * 2 > slot_count_ && !Rehash(slot_count_ * 2)) {
      return -1;
    }
    SharedVertex fresh;
    fresh.key = key;
    if (!records.Append(fresh)) return -1;
    Insert(records.used - 1);
    return records.used - 1;
  }

  GrowArray<SharedVertex> records{128, 128};

 private:
  // Mixes every bit of the key into the low bits that pick the slot.
  static uint32_t Hash(uint32_t key) {
    key ^= key >> 16;
    key *= 0x85EBCA6Bu;
    key ^= key >> 13;
    key *= 0xC2B2AE35u;
    return key ^ (key >> 16);
  }
  void Insert(int32_t at) {
    uint32_t mask = slot_count_ - 1;
    uint32_t s = Hash(records.items[at].key) & mask;
    while (slots_[s] >= 0) s = (s + 1) & mask;
    slots_[s] = at;
  }
  bool Rehash(uint32_t count) {
    if (count == 0) return false;
    int32_t* fresh = new (std::nothrow) int32_t[count];
    if (fresh == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) fresh[i] = -1;
    delete[] slots_;
    slots_ = fresh;
    slot_count_ = count;
    for (int32_t i = 0; i < records.used; ++i) Insert(i);
    return true;
  }
  int32_t* slots_ = nullptr;
  uint32_t slot_count_ = 0;
};

Float3 operator-(const Float3& a, const Float3& b) {
  return Float3{a.x - b.x, a.y - b.y, a.z - b.z};
}
void add_to(Float3& sum, const Float3& v) {
  sum.x += v.x;
  sum.y += v.y;
  sum.z += v.z;
}

struct TexPoint {
  float u = 0.0f;
  float v = 0.0f;
};

// The state of one walk over a frame's packed vertices.
class FaceWalk {
 public:
  FaceWalk(SharedList& shared, bool normals, bool tangents, bool weld)
      : shared_(shared), normals_(normals), tangents_(tangents), weld_(weld) {}

  // Walks the first n packed vertices of frame, storing each one's shared record in at[k].
  // False when out of memory.
  bool Walk(const MeshObject& mesh, const MeshFrame& frame, int32_t n, int32_t* at) {
    uint32_t mode = GROUP_TRIANGLES;
    int32_t j = 0;
    int32_t parity = 0;
    MeshVertex decoded;
    for (int32_t k = 0; k < n; ++k) {
      decode_packed_vertex(mesh, frame, k, decoded);
      if (is_group_marker(decoded.colour)) {
        j = 0;
        parity = 0;
        mode = decoded.colour;
        at[k] = 0;
        continue;
      }
      const PackedVertex& p = frame.packed_vertices.items[k];
      const uint32_t key =
          weld_ ? p.x + (static_cast<uint32_t>(p.y) << 8) + (static_cast<uint32_t>(p.z) << 16)
                : static_cast<uint32_t>(k);
      const int32_t s = shared_.Find(key);
      if (s < 0) return false;
      at[k] = s;
      corner_[j] = decoded.position;
      tex_[j] = TexPoint{decoded.u, decoded.v};
      share_[j] = s;
      if (++j < 3) continue;

      const bool flip = mode == GROUP_STRIP && parity == 1;
      if (mode == GROUP_TRIANGLES) {
        j = 0;
      } else {
        j = 2;
        parity = 1 - parity;
      }
      if (normals_) AddFaceNormal(flip);
      if (tangents_) AddFaceTangents(mode);
      if (mode == GROUP_STRIP) {
        share_[0] = share_[1];
        corner_[0] = corner_[1];
      }
      if (mode != GROUP_TRIANGLES) {
        share_[1] = share_[2];
        corner_[1] = corner_[2];
      }
    }
    return true;
  }

 private:
  void AddFaceNormal(bool flip) {
    const Float3 a = corner_[1] - corner_[0];
    const Float3 b = corner_[2] - corner_[1];
    Float3 face = {a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y};
    if (flip) face = Float3{-face.x, -face.y, -face.z};
    for (int32_t c = 0; c < 3; ++c) add_to(shared_.records.items[share_[c]].normal, face);
  }

  void AddFaceTangents(uint32_t mode) {
    const Float3 e1 = corner_[1] - corner_[0];
    const Float3 e2 = corner_[2] - corner_[0];
    const float du1 = tex_[1].u - tex_[0].u, dv1 = tex_[1].v - tex_[0].v;
    const float du2 = tex_[2].u - tex_[0].u, dv2 = tex_[2].v - tex_[0].v;
    const float det = du1 * dv2 - dv1 * du2;
    // A degenerate mapping repeats the previous face's directions (zero for the first).
    if (std::fabs(det) > 1e-5f) {
      tangent_ = Float3{(e1.x * dv2 - e2.x * dv1) / det, (e1.y * dv2 - e2.y * dv1) / det,
                        (e1.z * dv2 - e2.z * dv1) / det};
      bitangent_ = Float3{(e2.x * du1 - e1.x * du2) / det, (e2.y * du1 - e1.y * du2) / det,
                          (e2.z * du1 - e1.z * du2) / det};
    }
    for (int32_t c = 0; c < 3; ++c) {
      add_to(shared_.records.items[share_[c]].tangent, tangent_);
      add_to(shared_.records.items[share_[c]].bitangent, bitangent_);
    }
    if (mode == GROUP_STRIP) tex_[0] = tex_[1];
    if (mode != GROUP_TRIANGLES) tex_[1] = tex_[2];
  }

  SharedList& shared_;
  const bool normals_;
  const bool tangents_;
  const bool weld_;
  Float3 corner_[3] = {};
  TexPoint tex_[3] = {};
  int32_t share_[3] = {};
  // Directions of the last face with a usable texture mapping, kept across frames.
  Float3 tangent_ = {0.0f, 0.0f, 0.0f};
  Float3 bitangent_ = {0.0f, 0.0f, 0.0f};
};

}  // namespace

void MeshObject::BuildNormals(uint8_t normals, uint8_t weld_by_position, uint8_t tangents) {
  if (frames.used == 0 || frames[0].packed_vertices.used == 0) return;
  const bool build_normals = normals != 0 && normals_built == 0;
  const PackedVertex& first = frames[0].packed_vertices[0];
  const bool build_tangents =
      tangents != 0 && first.tangent_index == 0 && first.bitangent_index == 0;
  if (!build_normals && !build_tangents) return;
  normals_built = 1;

  // Every frame is taken at the length of the shortest one.
  const int32_t n = mesh_common_vertex_count(*this);
  SharedList shared;
  int32_t* at = new (std::nothrow) int32_t[static_cast<size_t>(n) + 1];
  if (at == nullptr || !shared.Init(n)) {
    delete[] at;
    return;
  }
  FaceWalk walk(shared, build_normals, build_tangents, weld_by_position != 0);
  for (int32_t f = 0; f < frames.used; ++f) {
    MeshFrame& frame = frames[f];
    if (!walk.Walk(*this, frame, n, at)) break;
    const int32_t records = shared.records.used;
    for (int32_t k = 0; k < n; ++k) {
      // A frame of markers alone has no record to take directions from.
      if (at[k] >= records) continue;
      const SharedVertex& s = shared.records.items[at[k]];
      PackedVertex& p = frame.packed_vertices.items[k];
      if (build_normals) p.normal_index = nearest_mesh_normal(mesh_normalise(s.normal));
      if (build_tangents) {
        p.bitangent_index = nearest_mesh_normal(mesh_normalise(s.bitangent));
        p.tangent_index = nearest_mesh_normal(mesh_normalise(s.tangent));
      }
    }
  }
  delete[] at;
  BuildArrays();
}
