// NodeHashTable and NodeHashCursor: buckets, chains and the cursor walk.
#include "runtime/path/node_hash_table.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// With 0 bits, buckets_ points at the inline single_ slot, so Hash yields 0 and every node shares
// one chain with no allocation.
NodeHashTable::NodeHashTable() : buckets_(&single_), single_(nullptr), bits_(0) {}

// The default constructor runs first, so the FreeBuckets call inside CopyFrom sees a valid state.
NodeHashTable::NodeHashTable(const NodeHashTable& other) : NodeHashTable() { CopyFrom(other); }

NodeHashTable& NodeHashTable::operator=(const NodeHashTable& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

NodeHashTable::~NodeHashTable() { FreeBuckets(); }

// Only an array made by Resize or CopyFrom is freed; the inline slot is just reset. Chained nodes
// are not touched.
void NodeHashTable::FreeBuckets() {
  if (buckets_ != &single_) std::free(buckets_);
  buckets_ = &single_;
  single_ = nullptr;
  bits_ = 0;
}

bool NodeHashTable::Resize(int32_t bits) {
  if (bits > kNodeHashMaxBits) bits = kNodeHashMaxBits;
  if (bits < 0) bits = 0;
  // Clearing the low bit keeps bits even so Hash can split them evenly between x and y; e.g. 7
  // becomes 6, which gives 8 by 8 buckets.
  bits &= ~1;
  FreeBuckets();
  if (bits == 0) return true;
  // calloc zeroes every head, so each bucket starts as an empty chain. On failure the table stays
  // in the 0-bit state that FreeBuckets left.
  Node** fresh = static_cast<Node**>(std::calloc(std::size_t{1} << bits, sizeof(Node*)));
  if (fresh == nullptr) return false;
  buckets_ = fresh;
  bits_ = bits;
  return true;
}

int NodeHashTable::Insert(Node* node) {
  if (node == nullptr) return 0;
  Node** head = &buckets_[Hash(node->x, node->y)];
  // Only this node's bucket is walked. The same node pointer is refused, but another node of the
  // same cell is accepted.
  for (Node* n = *head; n != nullptr; n = n->hash_link) {
    if (n == node) return 0;
  }
  node->hash_link = *head;
  *head = node;
  return 1;
}

// Every chain is walked, so the cost grows with the bucket count plus the node count.
int64_t NodeHashTable::Count() const {
  int64_t total = 0;
  uint32_t buckets = BucketCount();
  for (uint32_t b = 0; b < buckets; ++b) {
    for (Node* n = buckets_[b]; n != nullptr; n = n->hash_link) ++total;
  }
  return total;
}

void NodeHashTable::ClearBuckets() { std::memset(buckets_, 0, sizeof(Node*) * BucketCount()); }

void NodeHashTable::ReturnAll(NodeFactory& pool) {
  // The nodes are given back by count alone: the pool's next-free index drops by the number of
  // chained nodes.
  pool.GiveBack(Count());
  ClearBuckets();
}

bool NodeHashTable::CopyFrom(const NodeHashTable& other) {
  if (&other == this) return true;
  int32_t bits = other.bits_;
  Node* const* heads = other.buckets_;
  // A 0-bit source keeps its one chain in its own inline slot, so only that head is copied into
  // ours.
  if (bits == 0) {
    Node* head = other.single_;
    FreeBuckets();
    single_ = head;
    return true;
  }
  std::size_t n = std::size_t{1} << bits;
  Node** fresh = static_cast<Node**>(std::malloc(n * sizeof(Node*)));
  FreeBuckets();
  if (fresh == nullptr) return false;
  // Only the heads are copied; the chains stay shared with the other table, so unlinking a node
  // through one table changes the chains both see.
  std::memcpy(fresh, heads, n * sizeof(Node*));
  buckets_ = fresh;
  bits_ = bits;
  return true;
}

NodeHashCursor::NodeHashCursor(NodeHashTable& table)
    : table_(&table), bucket_(0), current_(nullptr), link_(nullptr) {}

Node* NodeHashCursor::Find(int32_t x, int32_t y) {
  bucket_ = table_->Hash(x, y);
  // link_ tracks the pointer that refers to the current node, so Unlink can splice the node out
  // without a back pointer; on a miss it ends at the chain's null link.
  link_ = &table_->buckets_[bucket_];
  while (*link_ != nullptr && ((*link_)->x != x || (*link_)->y != y)) {
    link_ = &(*link_)->hash_link;
  }
  current_ = *link_;
  return current_;
}

Node* NodeHashCursor::Unlink() {
  Node* node = current_;
  if (node == nullptr) return nullptr;
  *link_ = node->hash_link;
  node->hash_link = nullptr;
  current_ = nullptr;
  return node;
}

Node* NodeHashCursor::First() { return SettleFrom(0); }

Node* NodeHashCursor::Next() {
  if (link_ == nullptr) return nullptr;
  // After Unlink, current_ is null and link_ already refers to the follower, so only the read
  // below is needed; otherwise the cursor steps past the current node.
  if (current_ != nullptr) link_ = &current_->hash_link;
  current_ = *link_;
  // At the end of a chain the scan goes on from the next bucket.
  if (current_ == nullptr) return SettleFrom(bucket_ + 1);
  return current_;
}

Node* NodeHashCursor::TakeNext() {
  Node* node = Unlink();
  if (node != nullptr) Next();
  return node;
}

Node* NodeHashCursor::SettleFrom(uint32_t b) {
  uint32_t buckets = table_->BucketCount();
  for (; b < buckets; ++b) {
    if (table_->buckets_[b] != nullptr) {
      bucket_ = b;
      link_ = &table_->buckets_[b];
      current_ = *link_;
      return current_;
    }
  }
  // Past the end, link_ is null, so any later Next returns null at once.
  bucket_ = buckets;
  link_ = nullptr;
  current_ = nullptr;
  return nullptr;
}
