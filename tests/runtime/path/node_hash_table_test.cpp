// NodeHashTable, NodeHashCursor and NodeFactory: the bucket rule, chains, the cursor walk,
// hand-back to the pool and shared-chain copies.
#include "runtime/path/node_hash_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runtime/path/node_factory.h"

namespace {

Node make_node(int32_t x, int32_t y) {
  Node n = Node();
  n.x = x;
  n.y = y;
  return n;
}

// Every node the cursor visits, in order.
std::vector<Node*> walk(NodeHashTable& table) {
  std::vector<Node*> seen;
  NodeHashCursor cursor(table);
  for (Node* n = cursor.First(); n != nullptr; n = cursor.Next()) seen.push_back(n);
  return seen;
}

}  // namespace

TEST(NodeHashTable, ResizeKeepsBitsEvenAndAtMost24) {
  const struct {
    int32_t asked, bits;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {7, 6}, {8, 8}, {24, 24}, {25, 24}, {40, 24}, {-3, 0}};
  for (const auto& c : cases) {
    NodeHashTable table;
    ASSERT_TRUE(table.Resize(c.asked));
    EXPECT_EQ(table.Bits(), c.bits) << c.asked;
    EXPECT_EQ(table.BucketCount(), 1u << c.bits) << c.asked;
    EXPECT_EQ(table.Count(), 0);
  }
}

TEST(NodeHashTable, BucketTakesLowHalfBitsOfXAndY) {
  NodeHashTable table;
  EXPECT_EQ(table.Hash(123, 456), 0u);  // one bucket
  table.Resize(8);
  EXPECT_EQ(table.Hash(3, 5), 3u | 5u << 4);
  EXPECT_EQ(table.Hash(19, 21), 3u | 5u << 4);
  EXPECT_EQ(table.Hash(15, 15), 255u);
  table.Resize(24);
  EXPECT_EQ(table.Hash(4095, 1), 4095u | 1u << 12);
}

TEST(NodeHashTable, InsertRefusesNullAndNodesAlreadyChained) {
  NodeHashTable table;
  table.Resize(8);
  Node a = make_node(1, 1), b = make_node(17, 1), c = make_node(2, 1);  // a, b share a bucket
  EXPECT_EQ(table.Insert(nullptr), 0);
  EXPECT_EQ(table.Insert(&a), 1);
  EXPECT_EQ(table.Insert(&b), 1);
  EXPECT_EQ(table.Insert(&c), 1);
  EXPECT_EQ(table.Insert(&a), 0);  // deeper in its chain
  EXPECT_EQ(table.Insert(&b), 0);
  EXPECT_EQ(table.Count(), 3);
  // Buckets in order, each chain from its head (the latest insertion first).
  EXPECT_EQ(walk(table), (std::vector<Node*>{&b, &a, &c}));
}

TEST(NodeHashCursor, FindsUnlinksAndTakesNodes) {
  NodeHashTable table;
  table.Resize(2);  // 4 buckets: many collisions
  std::vector<Node> nodes;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) nodes.push_back(make_node(x, y));
  for (Node& n : nodes) table.PushFront(&n);
  ASSERT_EQ(table.Count(), 20);

  NodeHashCursor cursor(table);
  EXPECT_EQ(cursor.Find(3, 2), &nodes[2 * 5 + 3]);
  EXPECT_EQ(cursor.Find(5, 0), nullptr);
  EXPECT_EQ(cursor.Unlink(), nullptr);  // no current node
  // Unlink from the middle of a chain: the rest of the chain stays reachable.
  ASSERT_EQ(cursor.Find(2, 0), &nodes[2]);
  EXPECT_EQ(cursor.Unlink(), &nodes[2]);
  EXPECT_EQ(cursor.Current(), nullptr);
  EXPECT_EQ(table.Count(), 19);
  EXPECT_EQ(cursor.Find(2, 0), nullptr);
  for (const Node& n : nodes) {
    if (&n == &nodes[2]) continue;
    EXPECT_EQ(cursor.Find(n.x, n.y), &n) << n.x << "," << n.y;
  }
  EXPECT_EQ(table.Insert(&nodes[2]), 1);

  // TakeNext empties the table, visiting every node once.
  std::set<Node*> taken;
  cursor.First();
  while (Node* n = cursor.TakeNext()) {
    EXPECT_TRUE(taken.insert(n).second);
    EXPECT_EQ(n->hash_link, nullptr);
  }
  EXPECT_EQ(taken.size(), 20u);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(cursor.First(), nullptr);
}

TEST(NodeHashTable, ReturnAllLowersThePoolIndexNotBelowZero) {
  NodeFactory pool;
  ASSERT_EQ(pool.Allocate(8), 1);
  NodeHashTable table;
  table.Resize(4);
  for (int i = 0; i < 5; ++i) {
    Node* n = pool.Take();
    *n = make_node(i, 0);
    table.PushFront(n);
  }
  pool.Take();
  table.ReturnAll(pool);
  EXPECT_EQ(pool.next_free, 1);
  EXPECT_EQ(table.Count(), 0);

  for (int i = 0; i < 3; ++i) {
    Node* n = pool.At(4 + i);
    *n = make_node(i, 1);
    table.PushFront(n);
  }
  table.ReturnAll(pool);  // 3 chained, index 1
  EXPECT_EQ(pool.next_free, 0);
}

TEST(NodeHashTable, CopiesShareChainsButNotBucketHeads) {
  NodeHashTable table;
  table.Resize(4);
  Node a = make_node(1, 2), b = make_node(3, 3), c = make_node(1, 2 + 4);
  table.Insert(&a);
  table.Insert(&b);

  NodeHashTable copy(table);
  EXPECT_EQ(copy.Bits(), 4);
  EXPECT_EQ(walk(copy), walk(table));
  copy.Insert(&c);  // a's bucket in the copy only
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(table.Count(), 2);

  NodeHashTable assigned;
  assigned = copy;
  EXPECT_EQ(walk(assigned), walk(copy));
  const NodeHashTable& same = assigned;
  assigned = same;
  EXPECT_EQ(assigned.Count(), 3);

  NodeHashTable single;  // 0 bits: the one bucket is copied too
  single.Insert(&b);
  NodeHashTable single_copy(single);
  EXPECT_EQ(walk(single_copy), std::vector<Node*>{&b});
}

TEST(NodeFactory, HandsOutNodesInOrderUntilExhausted) {
  NodeFactory pool;
  EXPECT_EQ(pool.Take(), nullptr);
  EXPECT_EQ(pool.Allocate(0), 0);
  ASSERT_EQ(pool.Allocate(3), 1);
  Node* first = pool.Take();
  EXPECT_EQ(first, pool.At(0));
  EXPECT_EQ(pool.Take(), pool.At(1));
  EXPECT_EQ(pool.Take(), pool.At(2));
  EXPECT_EQ(pool.Take(), nullptr);
  EXPECT_EQ(pool.Allocate(0), 0);  // the pool stays as it was
  EXPECT_EQ(pool.count, 3);
  EXPECT_EQ(pool.next_free, 3);
  pool.GiveBack(2);
  EXPECT_EQ(pool.Take(), pool.At(1));
  pool.GiveBack(100);
  EXPECT_EQ(pool.next_free, 0);
  ASSERT_EQ(pool.Allocate(5), 1);
  EXPECT_EQ(pool.count, 5);
  EXPECT_EQ(pool.next_free, 0);
}
