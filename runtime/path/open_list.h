// OpenList: the planner's queue of nodes still to expand.
//
// The ordering rule: the node taken next is the one with the lowest f, and among nodes of equal
// f the one inserted earliest (a node that is erased and inserted again counts from its latest
// insertion). Behind it is a binary heap of (key, node) entries; the key holds f's bits in its
// high half and an insertion number in its low half, so one integer comparison orders two
// entries. Erasing a node only marks its entry stale (the node's open_key no longer names it);
// stale entries are dropped when they reach the top or when the heap runs out of room. Every
// operation costs O(log n) amortised; the room is fixed when the list is reset, so a search
// allocates nothing.
#pragma once

#include <cstdint>

#include "runtime/path/node.h"

class OpenList {
 public:
  // Empty, capacity 0.
  OpenList();
  // Frees the entries.
  virtual ~OpenList();
  OpenList(const OpenList&) = delete;
  OpenList& operator=(const OpenList&) = delete;

  // Frees the entries and makes the list empty with room for capacity nodes. False (capacity 0)
  // when the entries cannot be had.
  bool Reset(uint32_t capacity);
  // Queues the node by its f (which must not be NaN). False when the list holds capacity nodes
  // or the node is null or already queued.
  bool Insert(Node* node);
  // Removes a queued node; false when the node is not queued.
  bool Erase(Node* node);
  // Removes and returns the node to expand next; null when the list is empty.
  Node* TakeBest();
  // Empties the list; every queued node's open_key becomes kNotQueued.
  void Clear();

  // Nodes queued.
  uint32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  uint32_t Capacity() const { return capacity_; }

 private:
  struct Entry {
    uint64_t key;
    Node* node;
  };

  static bool Live(const Entry& e) { return e.node->open_key == e.key; }
  // Moves the hole at entry i up (or down) until e fits there, and stores it.
  void SiftUp(uint32_t i, const Entry& e);
  void SiftDown(uint32_t i, const Entry& e);
  // Removes the top entry.
  void PopTop();
  // Drops every stale entry and numbers the live ones again from 0 in their order, which
  // leaves them sorted (a valid heap) and the insertion numbers small.
  void Compact();

  Entry* entries_;
  // Entries allocated: the capacity and half as many again for stale ones.
  uint32_t room_;
  // Entries in the heap, live and stale.
  uint32_t used_;
  uint32_t capacity_;
  // Live entries.
  uint32_t count_;
  // Insertion number of the next entry; below 2^32 - 1.
  uint32_t next_order_;
};
