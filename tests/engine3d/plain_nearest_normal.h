// The plain nearest-normal search, the reference of the search's test and benchmark: every
// entry in order, d = |(n - t) . n| in single precision, the later of equal distances, and the
// first exact 0 ends it.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine3d/mesh_normals.h"

inline uint8_t plain_nearest_normal(const Float3& n) {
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
