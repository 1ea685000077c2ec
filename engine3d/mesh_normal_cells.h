// The lookup cells of the nearest-normal search: every direction of unit length falls in one
// cell, and the cell lists the few table entries that can be the nearest for any direction in
// it, so that the search measures those alone.
//
// The cells divide each face of the cube around the unit sphere into 16 x 16 squares. For a
// direction n, the face is the axis of the largest |component| (x before y before z on equal
// ones) and its sign; the square's column comes from the first of the other two components
// divided by that |component|, its row from the second: index = (ratio + 1) x 8, truncated and
// kept inside 0 .. 15. Cell = face x 256 + column x 16 + row, face = 2 x axis + (1 when the
// component is negative).
//
// A cell's list holds every entry t whose distance |(n - t) . n| can come within 4e-6 of the
// smallest one, for any n that the cell takes with a squared length within 1e-4 of 1: a margin
// far above the rounding of the distance in single precision (below 5e-7), so the entry that the
// whole search finds, and every entry tied with it, is always on the list. Lists are in index
// order; the table is generated (the mesh-normal test builds it anew and compares).
#pragma once

#include <cstdint>

#include "engine3d/float3.h"

// Squares along each side of a cube face.
constexpr int32_t kMeshNormalCellSide = 16;
// Number of cells: six faces of 16 x 16.
constexpr int32_t kMeshNormalCellCount = 6 * kMeshNormalCellSide * kMeshNormalCellSide;
// Places of each cell's list; unused places hold kMeshNormalCellNone.
constexpr int32_t kMeshNormalCellPlaces = 4;
constexpr uint8_t kMeshNormalCellNone = 255;
// The squared lengths the lists were built for: within this of 1.
constexpr double kMeshNormalCellBand = 1e-4;
// The squared lengths, as the search computes them in single precision, that it looks up in
// the cells: within 0.9e-4 of 1, so that the exact squared length lies inside the band.
constexpr float kMeshNormalCellLowest = 0.99991f;
constexpr float kMeshNormalCellHighest = 1.00009f;
// How much farther than the nearest an entry on a list may be.
constexpr double kMeshNormalCellMargin = 4e-6;

extern const uint8_t kMeshNormalCells[kMeshNormalCellCount][kMeshNormalCellPlaces];

// The cell of a non-zero direction.
int32_t mesh_normal_cell(const Float3& n);
