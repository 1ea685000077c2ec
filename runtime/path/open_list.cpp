// OpenList: the heap behind the planner's open list.
#include "runtime/path/open_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Insertion numbers stay below this; reaching it numbers the live entries again.
constexpr uint32_t kOrderLimit = UINT32_MAX;

// f's bits turned into an unsigned number that orders as f does (-0 taken as +0).
uint32_t ordered_bits(float f) {
  // Adding +0 turns -0 into +0, so both map to the same bits.
  f += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  // A negative float has all its bits flipped, so a larger magnitude orders lower; a non-negative
  // one gets the sign bit set, so it orders above every negative. E.g. 1.0f (0x3F800000) becomes
  // 0xBF800000, and -1.0f (0xBF800000) becomes 0x407FFFFF.
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

uint64_t make_key(uint32_t f_bits, uint32_t order) {
  // f sits in the high half and the insertion number in the low half, so equal f values pop in
  // insertion order.
  return (static_cast<uint64_t>(f_bits) << 32) | order;
}

}  // namespace

OpenList::OpenList()
    : entries_(nullptr), room_(0), used_(0), capacity_(0), count_(0), next_order_(0) {}

OpenList::~OpenList() { std::free(entries_); }

bool OpenList::Reset(uint32_t capacity) {
  std::free(entries_);
  entries_ = nullptr;
  room_ = used_ = capacity_ = count_ = next_order_ = 0;
  if (capacity == 0) return true;
  // Half the capacity again plus 16 slots leave room for stale entries before Compact must run;
  // e.g. a capacity of 100 gives 166 slots.
  uint64_t room = static_cast<uint64_t>(capacity) + capacity / 2 + 16;
  if (room > UINT32_MAX || room * sizeof(Entry) > SIZE_MAX) return false;
  entries_ = static_cast<Entry*>(std::malloc(static_cast<std::size_t>(room * sizeof(Entry))));
  if (entries_ == nullptr) return false;
  room_ = static_cast<uint32_t>(room);
  capacity_ = capacity;
  return true;
}

bool OpenList::Insert(Node* node) {
  // capacity_ caps the live entries, and a node that is already queued is refused rather than
  // added twice.
  if (node == nullptr || count_ >= capacity_ || node->open_key != kNotQueued) return false;
  // Compact drops stale entries to free room and renumbers the orders from 0, so next_order_ stays
  // below the limit.
  if (used_ == room_ || next_order_ == kOrderLimit) Compact();
  Entry e{make_key(ordered_bits(node->f), next_order_++), node};
  // The node keeps its key, which is what ties it to this entry while it is queued.
  node->open_key = e.key;
  ++count_;
  SiftUp(used_++, e);
  return true;
}

bool OpenList::Erase(Node* node) {
  if (node == nullptr || node->open_key == kNotQueued) return false;
  // The entry stays in the heap, stale, until it reaches the top or the heap is compacted.
  node->open_key = kNotQueued;
  --count_;
  return true;
}

Node* OpenList::TakeBest() {
  while (used_ > 0 && !Live(entries_[0])) PopTop();
  // When every remaining entry was stale, the heap is now empty and null is returned.
  if (used_ == 0) return nullptr;
  Node* best = entries_[0].node;
  best->open_key = kNotQueued;
  --count_;
  PopTop();
  return best;
}

void OpenList::Clear() {
  for (uint32_t i = 0; i < used_; ++i) {
    // Only the nodes of live entries are marked unqueued; a stale entry's node is left as it is.
    if (Live(entries_[i])) entries_[i].node->open_key = kNotQueued;
  }
  used_ = 0;
  count_ = 0;
}

void OpenList::PopTop() {
  --used_;
  if (used_ > 0) {
    // The last entry fills the hole at the top and sinks to its place.
    const Entry last = entries_[used_];
    SiftDown(0, last);
  }
}

void OpenList::Compact() {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < used_; ++i) {
    if (Live(entries_[i])) entries_[kept++] = entries_[i];
  }
  used_ = kept;
  // The live entries are sorted by key, and a sorted array already satisfies the heap order.
  std::sort(entries_, entries_ + used_,
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (uint32_t i = 0; i < used_; ++i) {
    // The orders are renumbered from 0 in the same relative order, and each node's open_key is
    // updated to match its entry.
    entries_[i].key = make_key(static_cast<uint32_t>(entries_[i].key >> 32), i);
    entries_[i].node->open_key = entries_[i].key;
  }
  next_order_ = used_;
}

void OpenList::SiftUp(uint32_t i, const Entry& e) {
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    // The walk stops at the first parent that is not greater, and the entry is written once at the
    // end instead of being swapped at each level.
    if (entries_[parent].key <= e.key) break;
    entries_[i] = entries_[parent];
    i = parent;
  }
  entries_[i] = e;
}

void OpenList::SiftDown(uint32_t i, const Entry& e) {
  for (;;) {
    // 64-bit arithmetic keeps 2i + 1 from wrapping for large indices.
    uint64_t child = 2 * static_cast<uint64_t>(i) + 1;
    if (child >= used_) break;
    uint32_t c = static_cast<uint32_t>(child);
    // The smaller of the two children is taken.
    if (c + 1 < used_ && entries_[c + 1].key < entries_[c].key) ++c;
    if (e.key <= entries_[c].key) break;
    entries_[i] = entries_[c];
    i = c;
  }
  entries_[i] = e;
}
