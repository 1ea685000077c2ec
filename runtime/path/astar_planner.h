// AStarPlanner: the A* search of the path planner.
//
// The search takes the open list's best node; the goal ends it. Otherwise the node's neighbours
// are costed in the order (x-1, y-1)*, (x, y-1), (x+1, y-1)*, (x+1, y), (x-1, y), (x-1, y+1)*,
// (x, y+1), (x+1, y+1)* (the starred diagonals only with allow_diagonal), skipping cells outside
// the grid and blocked cells: g' = g + the cell's cost (times the diagonal multiplier for a
// diagonal step), h = the neighbour's Manhattan distance to the goal, f' = g' + w * (h - g').
// A neighbour already open or closed is updated (and queued again) only when g' is lower; a new
// one is queued. The node then joins the closed set.
#pragma once

#include "runtime/path/planner.h"

class AStarPlanner : public Planner {
 public:
  AStarPlanner() = default;
  ~AStarPlanner() override;

  // Planner::Begin, then queues the start node (g 0, no parent).
  void Begin() override;
  // Runs until the goal is taken (result := its node) or the open list runs empty; state := 1;
  // returns 1.
  int Search() override;

 private:
  // Costs the neighbour (nx, ny) of node; diagonal steps cost multiplier times the cell cost.
  void Consider(Node* node, int32_t nx, int32_t ny, float step_multiplier, bool diagonal);
};
