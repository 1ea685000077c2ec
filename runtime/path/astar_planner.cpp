// AStarPlanner: the start node and the search loop.
#include "runtime/path/astar_planner.h"

#include <cstdlib>

namespace {

// A neighbour offset; for a diagonal step, Consider multiplies the cell cost by the multiplier.
struct Step {
  int32_t dx, dy;
  bool diagonal;
};

// The neighbours in the order they are costed.
constexpr Step kAllSteps[8] = {
    {-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
    {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true},
};
// These are the four orthogonal steps, in the same relative order as in kAllSteps; they are used
// when diagonal moves are off.
constexpr Step kOrthogonalSteps[4] = {{0, -1, false}, {1, 0, false}, {-1, 0, false}, {0, 1, false}};

}  // namespace

AStarPlanner::~AStarPlanner() = default;

void AStarPlanner::Begin() {
  Planner::Begin();
  Node* start = pool.Take();
  if (start == nullptr) return;
  // Take has already advanced next_free, so it now equals the start node's index plus one;
  // cell_nodes_ stores that value so that 0 can mean the cell has no node.
  const uint32_t entry = static_cast<uint32_t>(pool.next_free);  // its index + 1
  start->parent = nullptr;
  start->x = config.start_x;
  start->y = config.start_y;
  start->f = 0.0f;
  start->g = 0.0f;
  start->hash_link = nullptr;
  start->open_key = kNotQueued;
  if (!open.Insert(start)) return;
  // The cell index is row-major and widened to 64 bits; e.g. start (3, 2) on a grid of width 10
  // gives 23. A start outside the cell range is queued but not recorded.
  int64_t c = start->x + static_cast<int64_t>(start->y) * config.width;
  if (cell_nodes_ != nullptr && c >= 0 && c < cell_count_) cell_nodes_[c] = entry;
}

int AStarPlanner::Search() {
  // Diagonal steps are scaled by kDiagonalStep only with use_sqrt2; otherwise a diagonal step
  // costs the plain cell cost.
  const float multiplier = config.use_sqrt2 ? kDiagonalStep : 1.0f;
  const Step* steps = config.allow_diagonal ? kAllSteps : kOrthogonalSteps;
  const int step_count = config.allow_diagonal ? 8 : 4;
  while (!open.Empty()) {
    Node* node = open.TakeBest();
    if (observer_ != nullptr) observer_->NodeTaken(*node);
    // The goal is tested when it is taken, not when it is first costed, so a cheaper path found
    // later can still replace it before it is taken.
    if (node->x == config.goal_x && node->y == config.goal_y) {
      closed.PushFront(node);
      result = node;
      state = 1;
      return 1;
    }
    for (int k = 0; k < step_count; ++k) {
      Consider(node, node->x + steps[k].dx, node->y + steps[k].dy, multiplier, steps[k].diagonal);
    }
    // Taken from the open list, so in no chain.
    closed.PushFront(node);
  }
  // An emptied open list also returns 1; result is not set here in that case.
  state = 1;
  return 1;
}

void AStarPlanner::Consider(Node* node, int32_t nx, int32_t ny, float multiplier, bool diagonal) {
  // Neighbours off the grid are skipped, and a negative cell cost marks a blocked cell.
  if (nx < 0 || nx >= config.width || ny < 0 || ny >= config.height) return;
  const int64_t c = nx + static_cast<int64_t>(ny) * config.width;
  const float cost = cost_grid[c];
  if (cost < 0.0f) return;
  const float g = node->g + (diagonal ? cost * multiplier : cost);
  const uint32_t entry = cell_nodes_[c];
  // The stored entry is the index plus one, so 0 means the cell has no node yet.
  Node* known = entry != 0 ? pool.At(static_cast<int32_t>(entry - 1)) : nullptr;
  // An equal or higher g leaves the known node untouched, so on a tie the first path found is
  // kept.
  if (known != nullptr && !(g < known->g)) return;

  const int64_t manhattan = std::llabs(static_cast<int64_t>(config.goal_x) - nx) +
                            std::llabs(static_cast<int64_t>(config.goal_y) - ny);
  const float h = static_cast<float>(manhattan);
  // With weight 0, f is g; with weight 1, f is h alone. E.g. g 4, h 6 and weight 0.5 give f 5.
  const float f = g + config.weight * (h - g);

  if (known == nullptr) {
    Node* fresh = pool.Take();
    if (fresh == nullptr) return;
    const uint32_t fresh_entry = static_cast<uint32_t>(pool.next_free);
    fresh->parent = node;
    fresh->x = nx;
    fresh->y = ny;
    fresh->f = f;
    fresh->g = g;
    fresh->hash_link = nullptr;
    fresh->open_key = kNotQueued;
    // The cell is recorded only when the node is queued; when the open list refuses it, the taken
    // node stays unused and the cell stays unknown.
    if (open.Insert(fresh)) cell_nodes_[c] = fresh_entry;
    return;
  }
  // A known node is either queued or closed; Erase only marks its heap entry stale.
  if (known->open_key != kNotQueued) {
    open.Erase(known);
  } else {
    // Not queued and not the node being expanded: it is in the closed set.
    NodeHashCursor cursor(closed);
    // The node is unlinked only when the chain's node for that cell is this very node.
    if (cursor.Find(nx, ny) == known) cursor.Unlink();
  }
  known->parent = node;
  known->g = g;
  known->f = f;
  // Only a node taken back from the closed set can find the list full; it is then dropped.
  if (!open.Insert(known)) cell_nodes_[c] = 0;
}
