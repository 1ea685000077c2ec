// Planner: the base of the grid path planners. It owns the configuration, the float cost grid,
// the node pool, the open list, the closed set and, for finding a cell's node at once, an index
// from each cell to the node standing for it.
//
// Costs: a map value v (converted to float, values beyond the float range to the largest
// float) at or below 0, NaN or infinite makes its cell blocked (-1.0); every other cell costs
// v / max + 1, from 1 to 2, max being the largest such v.
// Cell (x, y) is map element x + y * width.
#pragma once

#include <cstdint>

#include "runtime/path/node.h"
#include "runtime/path/node_factory.h"
#include "runtime/path/node_hash_table.h"
#include "runtime/path/open_list.h"

// Diagonal step multiplier with use_sqrt2 set: the float with bits 0x3FB504F4, one step above
// the float nearest to the square root of 2.
constexpr float kDiagonalStep = 0x1.6a09e8p+0f;
// Cost grid value of a blocked cell.
constexpr float kBlockedCell = -1.0f;

// What a search is asked to do; Planner::Configure copies it.
struct PlannerConfig {
  int32_t start_x, start_y;
  int32_t goal_x, goal_y;
  // Diagonal steps cost kDiagonalStep times the cell cost when set, else the cell cost.
  uint8_t use_sqrt2;
  // Diagonal neighbours are expanded when set.
  uint8_t allow_diagonal;
  // Nodes to preallocate; 0 (or less) = as many as the search can use: with the default open
  // list one for each unblocked cell and one more when the start cell is blocked, else
  // width * height.
  int32_t pool_size;
  // Capacity of the open list; 0 (or less) = one for each unblocked cell and one more when the
  // start cell is blocked (never full).
  int32_t open_capacity;
  // log2 of the closed set's bucket count; 0 (or less) = sized for the grid: the smallest even
  // count of bits, at least 8, giving at least one bucket per four cells.
  int32_t hash_bits;
  // Heuristic weight w, 0 ... 1: f = g + w * (h - g).
  float weight;
  // Grid size.
  int32_t width, height;
  // Cell costs, width * height doubles; read only by Configure.
  const double* map;
};

// Watches a search: told of every node as it is taken from the open list, in that order (the
// search front for a debugging view, a trace of the search).
class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  virtual void NodeTaken(const Node& node) = 0;
};

class Planner {
 public:
  // State 1; empty pool, open list and closed set; no cost grid; configuration and result
  // cleared.
  Planner();
  // Release, then frees the cost grid, the closed set's buckets, the open list and the nodes.
  virtual ~Planner();
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;

  // Result := null, state := 0.
  virtual void Begin();
  // Runs the search to its end; 1.
  virtual int Search() = 0;
  // Gives every node of the open list and the closed set back to the pool and empties both;
  // state := 1, result := null.
  virtual void Release();

  // Builds the cost grid, the pool, the open list and the closed set for the configuration and
  // copies it: 1. Refuses (0) a start or goal outside the grid, start = goal, a grid without a
  // positive cell, a grid of more than 2^31 - 1 cells and storage that cannot be had.
  int Configure(const PlannerConfig& config);
  // Frees the cost grid and the cell index; clears the configuration and the result.
  void FreeCostGrid();

  // g of the result node, or -1.0 without one.
  float PathCost() const;
  // Nodes from the result node back to the start, or 0.
  int32_t PathLength() const;
  // Nodes in the open list.
  int32_t OpenCount() const;
  // Nodes in the closed set.
  int64_t ClosedCount() const;

  // The observer told of each node taken from the open list; null for none.
  void SetObserver(SearchObserver* observer) { observer_ = observer; }

  // 1 idle or finished, 0 searching.
  uint8_t state;
  NodeFactory pool;
  PlannerConfig config;
  // width * height step costs (kBlockedCell for a blocked cell); null until configured.
  float* cost_grid;
  OpenList open;
  NodeHashTable closed;
  // The goal node of the last successful search; null otherwise.
  Node* result;

 protected:
  // Empties the open list and the closed set and frees the cell index; the nodes stay as they
  // are (the pool is about to be replaced).
  void DropSearch();

  SearchObserver* observer_;
  // The cell index: for each cell the pool index + 1 of the node standing for it, 0 for none;
  // allocated with the pool, null before.
  uint32_t* cell_nodes_;
  int64_t cell_count_;

 private:
  void FreeCellIndex();
};
