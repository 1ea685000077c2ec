// cmd_find_path: the configuration of the search, and the path written into the result array.
#include "runtime/path/path_commands.h"

#include <cmath>

#include "runtime/core/number.h"
#include "runtime/path/astar_planner.h"

namespace {

// Clamps the weight into 0 to 1, with NaN taken as 0: 1.7 gives 1.0, -0.2 gives 0.0 and 0.3 stays
// 0.3.
float command_weight(double weight) {
  if (std::isnan(weight) || weight < 0.0) return 0.0f;
  if (weight >= 1.0) return 1.0f;
  return static_cast<float>(weight);
}

}  // namespace

double cmd_find_path(const NumArray& map, NumArray& result, double weight, double start_x,
                     double start_y, double goal_x, double goal_y) {
  AStarPlanner planner;
  PlannerConfig config = PlannerConfig();
  config.start_x = to_int32(start_x);
  config.start_y = to_int32(start_y);
  config.goal_x = to_int32(goal_x);
  config.goal_y = to_int32(goal_y);
  config.use_sqrt2 = 1;
  // Diagonals stay off, so the path moves only orthogonally.
  config.allow_diagonal = 0;
  // Zeros take Configure's defaults: the pool and open list get one node per unblocked cell, and
  // the closed set's buckets are sized from the cell count.
  config.pool_size = 0;
  config.open_capacity = 0;
  config.hash_bits = 0;
  config.weight = command_weight(weight);
  // A map that is not [width][height] with that many elements in store reads as width 0.
  int64_t cells = static_cast<int64_t>(map.dim0) * map.dim1;
  // The product is taken in 64 bits so it cannot overflow; width 0 makes Configure refuse any
  // start.
  bool shaped = map.dim0 > 0 && map.dim1 > 0 && map.data != nullptr && cells <= map.capacity;
  config.width = shaped ? map.dim0 : 0;
  config.height = shaped ? map.dim1 : 0;
  config.map = map.data;

  if (!planner.Configure(config)) {
    result.Dimension(0, 0, 0, 0);
    return 0.0;
  }
  planner.Begin();
  planner.Search();
  int32_t n = planner.PathLength();
  if (n == 0) {
    result.Dimension(0, 0, 0, 0);
    return 0.0;
  }
  result.Dimension(n, 2, 0, 0);
  // The walk runs from the goal back through parents, so rows fill from n - 1 down: with n = 3 the
  // goal lands in row 2 and the start in row 0.
  int32_t i = n - 1;
  for (const Node* node = planner.result; node != nullptr; node = node->parent, --i) {
    *result.At(i, 0, 0, 0) = node->x;
    *result.At(i, 1, 0, 0) = node->y;
  }
  // Release comes only after the copy, since it gives the path's nodes back to the pool and clears
  // result.
  planner.Release();
  return result.dim0;
}
