// The fixed table of unit normals that packed mesh vertices index (normal, tangent and
// bitangent), identical in values and order to the MD2 model format's vertex-normal table.
#pragma once

#include <cstdint>

#include "engine3d/float3.h"

// Number of entries; valid indices are 0 to 161.
constexpr int32_t kMeshNormalCount = 162;

extern const Float3 MESH_NORMALS[kMeshNormalCount];

// The entry of index, or entry 0 for an index past the table.
inline const Float3& mesh_normal(uint8_t index) {
  return MESH_NORMALS[index < kMeshNormalCount ? index : 0];
}

// Index of the table entry nearest to n: for each entry t in order, d = |(n - t) . n| in
// single precision; an entry with d not above the best so far (10000 at the start) becomes the
// best, so equal distances go to the later entry, and the search stops at the first d of
// exactly 0. A zero vector gives 0. Vectors of about unit length are looked up in the cells of
// mesh_normal_cells.h, which give the same index after measuring a few entries.
uint8_t nearest_mesh_normal(const Float3& n);

// n divided by its length when its squared length, as a double, is above 1e-7 and the length
// is not 0; otherwise n unchanged.
Float3 mesh_normalise(const Float3& n);
