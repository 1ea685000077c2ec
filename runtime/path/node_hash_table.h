// NodeHashTable and NodeHashCursor: the planner's closed set, nodes hashed by cell.
//
// The table has 2^bits buckets (bits even, at most 24); the bucket of cell (x, y) is
// (x & m) | ((y & m) << (bits / 2)) with m = 2^(bits/2) - 1, so a grid whose sides fit in
// bits / 2 bits gets one bucket per cell. Each bucket is a singly linked chain through the
// nodes' hash links. Copies share the chains and copy only the bucket heads.
#pragma once

#include <cstdint>

#include "runtime/path/node.h"
#include "runtime/path/node_factory.h"

// Largest bucket-count exponent.
constexpr int32_t kNodeHashMaxBits = 24;

class NodeHashTable {
 public:
  // One empty bucket, 0 bits.
  NodeHashTable();
  // Copies the bits and the bucket heads; when the heads cannot be had the copy is empty with
  // 0 bits.
  NodeHashTable(const NodeHashTable& other);
  NodeHashTable& operator=(const NodeHashTable& other);
  // Frees the buckets (the chained nodes belong to their pool).
  virtual ~NodeHashTable();

  // Frees the old buckets and makes 2^bits empty ones; bits above 24 become 24, an odd value is
  // rounded down, a negative one becomes 0. False when the buckets cannot be had: the table is
  // then empty with 0 bits.
  bool Resize(int32_t bits);
  // Bucket of a cell.
  uint32_t Hash(int32_t x, int32_t y) const {
    uint32_t half = static_cast<uint32_t>(bits_) / 2;
    uint32_t m = (1u << half) - 1;
    return (static_cast<uint32_t>(x) & m) | ((static_cast<uint32_t>(y) & m) << half);
  }
  // 1 when the node is pushed at the front of its bucket's chain; 0 when it is null or already
  // in that chain.
  int Insert(Node* node);
  // Pushes a node that is in no chain of this table at the front of its bucket's chain.
  void PushFront(Node* node) {
    Node** head = &buckets_[Hash(node->x, node->y)];
    node->hash_link = *head;
    *head = node;
  }
  // Total length of all chains.
  int64_t Count() const;
  // Empties every bucket (the nodes are not touched).
  void ClearBuckets();
  // Lowers the pool's next-free index by one per chained node (not below 0), then empties every
  // bucket.
  void ReturnAll(NodeFactory& pool);
  // Takes the other table's bits and bucket heads into a new bucket array. False when it cannot
  // be had: the table is then empty with 0 bits.
  bool CopyFrom(const NodeHashTable& other);

  int32_t Bits() const { return bits_; }
  uint32_t BucketCount() const { return 1u << bits_; }

 private:
  friend class NodeHashCursor;

  // Points at single_ while bits is 0, else at an owned array.
  void FreeBuckets();

  Node** buckets_;
  Node* single_;
  int32_t bits_;
};

// A position in a NodeHashTable: its bucket, its current node and the link that points at that
// node (the bucket head or the previous node's hash link).
class NodeHashCursor {
 public:
  // No current node.
  explicit NodeHashCursor(NodeHashTable& table);

  // The node of cell (x, y), or null; the cursor then stands on it (or after the bucket's last
  // node).
  Node* Find(int32_t x, int32_t y);
  // Removes the current node from its chain and returns it (null without one). The cursor then
  // stands before the node that followed it.
  Node* Unlink();
  // The first node, bucket by bucket from bucket 0, each chain from its head; null when empty.
  Node* First();
  // The node after the cursor's position; null after the last one.
  Node* Next();
  // Returns the current node, unlinks it and moves on to the node after it.
  Node* TakeNext();
  // The node the cursor stands on, or null.
  Node* Current() const { return current_; }

 private:
  // Stands on the first node of bucket b or of a later bucket; null when there is none.
  Node* SettleFrom(uint32_t b);

  NodeHashTable* table_;
  uint32_t bucket_;
  Node* current_;
  Node** link_;
};
