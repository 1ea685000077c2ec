// The language's path-finding command: an A* search on a grid of cell costs.
#pragma once

#include "runtime/core/num_array.h"

// Searches a path from (start_x, start_y) to (goal_x, goal_y) on map, a [width][height] array
// of cell costs (values at or below 0, NaN and infinite values are walls), moving only
// orthogonally, with heuristic weight 0 ... 1 (0 uniform cost, 0.5 A*, 1 greedy; outside values
// clamped, NaN taken as 0). On success result becomes [n][2], element [i][0] the x and [i][1]
// the y of the i-th cell, start first, goal last, and n is returned. Otherwise result is
// dimensioned to 0 and 0 is returned: start or goal outside the map, start = goal, no positive
// cell, a goal that cannot be reached, a map that is not two-dimensional. map and result may be
// the same array.
double cmd_find_path(const NumArray& map, NumArray& result, double weight, double start_x,
                     double start_y, double goal_x, double goal_y);
