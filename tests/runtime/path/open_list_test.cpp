// OpenList: the ordering rule (lowest f first, equal f in insertion order) against a literal
// sorted list, through long runs of inserts, erasures and takes that fill the list and force it
// to drop its stale entries; and the refusals.
#include "runtime/path/open_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "search_model.h"

namespace {

// The literal list: descending f from head to tail, the best at the tail.
struct SortedList {
  std::vector<Node*> items;
  void Insert(Node* n) { path_test::insert_by_f(items, n); }
  void Erase(Node* n) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == n) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  Node* TakeBest() {
    Node* n = items.back();
    items.pop_back();
    return n;
  }
};

Node fresh_node(int32_t id) {
  Node n = Node();
  n.x = id;
  n.open_key = kNotQueued;
  return n;
}

}  // namespace

TEST(OpenList, TakesInTheOrderOfTheSortedList) {
  // Few distinct f values, so that ties are the rule; signed zeros compare equal.
  const float values[] = {3.0f, 1.5f, 1.5f, 0.0f, -0.0f, 2.0f, -4.0f, INFINITY, 1e-30f, 7.25f};
  for (uint32_t capacity : {1u, 3u, 8u, 64u}) {
    std::mt19937 rng(capacity);
    std::vector<Node> nodes;
    for (int32_t i = 0; i < 80; ++i) nodes.push_back(fresh_node(i));
    OpenList list;
    ASSERT_TRUE(list.Reset(capacity));
    SortedList model;
    std::vector<Node*> queued;
    for (int step = 0; step < 20000; ++step) {
      uint32_t op = rng() % 10;
      if (op < 5) {  // insert a node that is not queued, with a (possibly new) f
        Node* n = &nodes[rng() % nodes.size()];
        if (n->open_key != kNotQueued) continue;
        n->f = values[rng() % (sizeof values / sizeof values[0])];
        bool room = model.items.size() < capacity;
        ASSERT_EQ(list.Insert(n), room);
        if (room) model.Insert(n);
      } else if (op < 7 && !model.items.empty()) {  // erase, often to insert again at once
        Node* n = model.items[rng() % model.items.size()];
        ASSERT_TRUE(list.Erase(n));
        model.Erase(n);
        if (rng() % 2 == 0) {
          n->f = values[rng() % (sizeof values / sizeof values[0])];
          ASSERT_TRUE(list.Insert(n));
          model.Insert(n);
        }
      } else if (!model.items.empty()) {
        Node* expected = model.TakeBest();
        ASSERT_EQ(list.TakeBest(), expected) << "step " << step;
        EXPECT_EQ(expected->open_key, kNotQueued);
      }
      ASSERT_EQ(list.Count(), model.items.size());
    }
    while (!model.items.empty()) ASSERT_EQ(list.TakeBest(), model.TakeBest());
    EXPECT_EQ(list.TakeBest(), nullptr);
  }
}

TEST(OpenList, RefusesWhatItCannotHold) {
  OpenList list;
  Node a = fresh_node(1), b = fresh_node(2);
  EXPECT_FALSE(list.Insert(&a));  // capacity 0
  ASSERT_TRUE(list.Reset(1));
  EXPECT_FALSE(list.Insert(nullptr));
  EXPECT_FALSE(list.Erase(&a));  // not queued
  EXPECT_TRUE(list.Insert(&a));
  EXPECT_FALSE(list.Insert(&a));  // already queued
  EXPECT_FALSE(list.Insert(&b));  // full
  list.Clear();
  EXPECT_EQ(a.open_key, kNotQueued);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.Insert(&b));
  EXPECT_EQ(list.TakeBest(), &b);
  EXPECT_EQ(list.TakeBest(), nullptr);
}
