// Node: one search node of the path planner, standing for one grid cell.
//
// Nodes live in a NodeFactory pool; while a search runs each cell has at most one node, which
// is queued in the open list, chained in the closed set, or being expanded.
#pragma once

#include <cstdint>

struct Node {
  // The node this one was reached from; null for the start node.
  Node* parent;
  // Cell coordinates.
  int32_t x, y;
  // The value the open list is ordered by.
  float f;
  // Cost from the start.
  float g;
  // Next node of the same closed-set bucket.
  Node* hash_link;
  // Key of the node's open-list entry while it is queued there, else kNotQueued.
  uint64_t open_key;
};

// open_key of a node that is not in the open list.
constexpr uint64_t kNotQueued = UINT64_MAX;
