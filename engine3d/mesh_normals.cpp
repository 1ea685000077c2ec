// Normalising directions and finding the nearest entry of the mesh normal table.
#include "engine3d/mesh_normals.h"

#include <cmath>

Float3 mesh_normalise(const Float3& n) {
  const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
  if (static_cast<double>(squared) > 1e-7) {
    const float length = std::sqrt(squared);
    if (length != 0.0f) return Float3{n.x / length, n.y / length, n.z / length};
  }
  return n;
}

uint8_t nearest_mesh_normal(const Float3& n) {
  float best = 10000.0f;
  int32_t best_index = 0;
  for (int32_t j = 0; j < kMeshNormalCount; ++j) {
    const Float3& t = MESH_NORMALS[j];
    const float d = std::fabs((n.x - t.x) * n.x + (n.y - t.y) * n.y + (n.z - t.z) * n.z);
    if (d <= best) {
      best = d;
      best_index = j;
      if (d == 0.0f) break;
    }
  }
  return static_cast<uint8_t>(best_index);
}
