// Planner: configuration (the cost grid, the pool, the open list and the closed set), release
// and the result queries shared by the planners.
#include "runtime/path/planner.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Bucket bits for a grid of this many cells: even, at least 8, 4 * 2^bits >= cells, at most 24.
int32_t bits_for_cells(int64_t cells) {
  int32_t bits = 8;
  while (bits < kNodeHashMaxBits && (int64_t{4} << bits) < cells) bits += 2;
  return bits;
}

// The float value of a map cell, or kBlockedCell when the cell is blocked. Finite values
// beyond the float range are a huge cost, the largest float, not a wall; positive values too
// small for a float are the smallest positive float, not a wall either.
float cell_value(double v) {
  if (!(v > 0.0) || std::isinf(v)) return kBlockedCell;  // NaN too
  const float f = v >= static_cast<double>(FLT_MAX) ? FLT_MAX : static_cast<float>(v);
  return f > 0.0f ? f : std::numeric_limits<float>::denorm_min();
}

}  // namespace

Planner::Planner()
    : state(1),
      config(),
      cost_grid(nullptr),
      result(nullptr),
      observer_(nullptr),
      cell_nodes_(nullptr),
      cell_count_(0) {}

Planner::~Planner() {
  Planner::Release();
  FreeCostGrid();
}

void Planner::Begin() {
  result = nullptr;
  state = 0;
}

void Planner::Release() {
  pool.GiveBack(open.Count());
  open.Clear();
  closed.ReturnAll(pool);
  if (cell_nodes_ != nullptr) {
    std::memset(cell_nodes_, 0, static_cast<std::size_t>(cell_count_) * sizeof(uint32_t));
  }
  state = 1;
  result = nullptr;
}

void Planner::DropSearch() {
  open.Clear();
  closed.ClearBuckets();
  FreeCellIndex();
  result = nullptr;
}

void Planner::FreeCellIndex() {
  std::free(cell_nodes_);
  cell_nodes_ = nullptr;
  cell_count_ = 0;
}

void Planner::FreeCostGrid() {
  std::free(cost_grid);
  cost_grid = nullptr;
  FreeCellIndex();
  config = PlannerConfig();
  result = nullptr;
}

int Planner::Configure(const PlannerConfig& c) {
  if (c.start_x < 0 || c.start_x >= c.width || c.start_y < 0 || c.start_y >= c.height ||
      c.goal_x < 0 || c.goal_x >= c.width || c.goal_y < 0 || c.goal_y >= c.height ||
      (c.start_x == c.goal_x && c.start_y == c.goal_y) || c.map == nullptr) {
    return 0;
  }
  int64_t cells = static_cast<int64_t>(c.width) * c.height;
  if (cells > INT32_MAX) return 0;
  if (cost_grid != nullptr) FreeCostGrid();

  cost_grid = static_cast<float*>(std::malloc(static_cast<std::size_t>(cells) * sizeof(float)));
  if (cost_grid == nullptr) return 0;
  float max = -1.0f;
  int64_t open_cells = 0;
  for (int64_t i = 0; i < cells; ++i) {
    float v = cell_value(c.map[i]);
    cost_grid[i] = v;
    if (v > max) max = v;
    if (v > 0.0f) ++open_cells;
  }
  if (max <= 0.0f) return 0;
  for (int64_t i = 0; i < cells; ++i) {
    if (cost_grid[i] != kBlockedCell) cost_grid[i] = cost_grid[i] / max + 1.0f;
  }

  // A node stands for the start or for an unblocked cell, one cell at a time, and none is
  // given back during a search. So that many suffice in the open list, and in the pool too
  // unless a smaller open list drops nodes when full; then the pool gets one node per cell.
  const int64_t start_cell = c.start_x + static_cast<int64_t>(c.start_y) * c.width;
  const int32_t nodes_needed =
      static_cast<int32_t>(open_cells + (cost_grid[start_cell] == kBlockedCell ? 1 : 0));

  // The pool is about to be replaced: nothing may point at its nodes any more.
  DropSearch();
  int32_t pool_size = c.pool_size > 0       ? c.pool_size
                      : c.open_capacity > 0 ? static_cast<int32_t>(cells)
                                            : nodes_needed;
  if (!pool.Allocate(pool_size)) return 0;
  cell_nodes_ =
      static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(cells), sizeof(uint32_t)));
  if (cell_nodes_ == nullptr) return 0;
  cell_count_ = cells;
  int32_t capacity = c.open_capacity > 0 ? c.open_capacity : nodes_needed;
  if (!open.Reset(static_cast<uint32_t>(capacity))) return 0;
  if (!closed.Resize(c.hash_bits > 0 ? c.hash_bits : bits_for_cells(cells))) return 0;

  config = c;
  result = nullptr;
  if (!(config.weight >= 0.0f)) config.weight = 0.0f;  // also NaN
  if (config.weight > 1.0f) config.weight = 1.0f;
  state = 1;
  return 1;
}

float Planner::PathCost() const { return result != nullptr ? result->g : -1.0f; }

int32_t Planner::PathLength() const {
  int32_t n = 0;
  for (const Node* node = result; node != nullptr; node = node->parent) ++n;
  return n;
}

int32_t Planner::OpenCount() const { return static_cast<int32_t>(open.Count()); }

int64_t Planner::ClosedCount() const { return closed.Count(); }
