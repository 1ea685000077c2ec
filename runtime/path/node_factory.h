// NodeFactory: the planner's pool of preallocated search nodes.
//
// The nodes lie in one block; they are handed out in index order and given back only all
// together, by lowering the next-free index, so a search allocates nothing.
#pragma once

#include <cstdint>

#include "runtime/path/node.h"

class NodeFactory {
 public:
  // No nodes, next-free index 0.
  NodeFactory();
  // Frees the nodes.
  virtual ~NodeFactory();
  NodeFactory(const NodeFactory&) = delete;
  NodeFactory& operator=(const NodeFactory&) = delete;

  // 0 for a count below 1, leaving the pool as it was. Otherwise frees the old nodes, sets the
  // next-free index to 0 and allocates count nodes: 1, or 0 (and no nodes) when they cannot be
  // had.
  int Allocate(int32_t count);

  // The node at the next-free index, which then advances; null when every node is handed out.
  // The caller sets every field.
  Node* Take() { return next_free < count ? &nodes[next_free++] : nullptr; }

  // Node number index (below count).
  Node* At(int32_t index) const { return &nodes[index]; }

  // Lowers the next-free index by n, not below 0.
  void GiveBack(int64_t n);

  // Nodes allocated.
  int32_t count;
  // The nodes; null before the first allocation.
  Node* nodes;
  // Index of the next node to hand out.
  int32_t next_free;
};
