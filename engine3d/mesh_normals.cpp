// Normalising directions and finding the nearest entry of the mesh normal table.
#include "engine3d/mesh_normals.h"

#include <cmath>

#include "engine3d/mesh_normal_cells.h"

namespace {

// The distance the search ranks entries by.
inline float normal_distance(const Float3& n, const Float3& t) {
  return std::fabs((n.x - t.x) * n.x + (n.y - t.y) * n.y + (n.z - t.z) * n.z);
}

// Index of the cell's column or row for the ratio of two components (-1 .. 1).
inline int32_t cell_square(float ratio) {
  const int32_t i = static_cast<int32_t>((ratio + 1.0f) * (kMeshNormalCellSide / 2));
  return i < 0 ? 0 : (i >= kMeshNormalCellSide ? kMeshNormalCellSide - 1 : i);
}

}  // namespace

Float3 mesh_normalise(const Float3& n) {
  const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
  if (static_cast<double>(squared) > 1e-7) {
    const float length = std::sqrt(squared);
    if (length != 0.0f) return Float3{n.x / length, n.y / length, n.z / length};
  }
  return n;
}

int32_t mesh_normal_cell(const Float3& n) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int32_t face;
  float major, first, second;
  if (ax >= ay && ax >= az) {
    face = n.x < 0.0f ? 1 : 0;
    major = ax;
    first = n.y;
    second = n.z;
  } else if (ay >= az) {
    face = n.y < 0.0f ? 3 : 2;
    major = ay;
    first = n.x;
    second = n.z;
  } else {
    face = n.z < 0.0f ? 5 : 4;
    major = az;
    first = n.x;
    second = n.y;
  }
  return (face * kMeshNormalCellSide + cell_square(first / major)) * kMeshNormalCellSide +
         cell_square(second / major);
}

uint8_t nearest_mesh_normal(const Float3& n) {
  // Directions of about unit length measure only the entries of their cell's list, which holds
  // every entry the whole search could choose; the rule over them is the whole search's.
  const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
  if (squared >= kMeshNormalCellLowest && squared <= kMeshNormalCellHighest) {
    const uint8_t* list = kMeshNormalCells[mesh_normal_cell(n)];
    float best = 10000.0f;
    uint8_t best_index = 0;
    for (int32_t q = 0; q < kMeshNormalCellPlaces && list[q] != kMeshNormalCellNone; ++q) {
      const float d = normal_distance(n, MESH_NORMALS[list[q]]);
      if (d <= best) {
        best = d;
        best_index = list[q];
        if (d == 0.0f) break;
      }
    }
    return best_index;
  }
  float best = 10000.0f;
  int32_t best_index = 0;
  for (int32_t j = 0; j < kMeshNormalCount; ++j) {
    const float d = normal_distance(n, MESH_NORMALS[j]);
    if (d <= best) {
      best = d;
      best_index = j;
      if (d == 0.0f) break;
    }
  }
  return static_cast<uint8_t>(best_index);
}
