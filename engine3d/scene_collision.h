// The object collision tests' shared state and their two matrix steps: the inverse of the
// object matrix and points taken into the object's space. The tests themselves are operations
// of Rainbows3D (Collide*, scene_collision.cpp). Main thread only; not re-entrant.
#pragma once

#include "engine3d/float3.h"

// Inverse of the last object matrix inverted, column order.
extern float collision_inverse[16];
// The last point taken into object space.
extern Float3 collision_point;

// Replaces the affine matrix (column order) by its inverse and stores that in
// collision_inverse. False, with both left as they were, when the matrix is singular or holds
// a value that is not finite.
bool invert_object_matrix(float matrix[16]);

// point := matrix (point, 1), the first three components; also stored in collision_point.
void transform_to_object_space(const float matrix[16], Float3& point);
