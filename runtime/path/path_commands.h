// The language's path-finding command: an A* search on a grid of cell costs.
#pragma once

#include "runtime/core/num_array.h"

// Searches a path from (start_x, start_y) to (goal_x, goal_y) (truncated to integers) on map,
// an array of at least two dimensions whose element [x][y] is the cost of cell (x, y) (further
// dimensions are not looked at; values at or below 0, NaN and infinite values are walls). The
// path moves only orthogonally; the heuristic weight runs from 0 (uniform cost) through 0.5
// (A*) to 1 (greedy), values outside clamped and NaN taken as 0. On success result becomes
// [n][2], element [i][0] the x and [i][1] the y of the i-th cell, start first and goal last,
// and n is returned. Otherwise result is dimensioned to 0 and 0 is returned: start or goal
// outside the map, start = goal, no positive cell, a goal that cannot be reached, a map
// without two sizes of at least 1. map and result may be the same array.
double cmd_find_path(const NumArray& map, NumArray& result, double weight, double start_x,
                     double start_y, double goal_x, double goal_y);
