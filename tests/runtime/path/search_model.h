// A literal model of the planner's search, written from its description and kept deliberately
// plain: the open list is a vector sorted by descending f (head first, best at the back) with
// the binary-search insertion rule, cells are looked up in it by a linear scan from the back,
// and the closed set is a vector scanned front to back. The planner must take exactly the same
// nodes in exactly the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace path_test {

// The open list's insertion rule on a list kept in descending f from head (index 0) to tail:
// binary search over "new f < f at mid", so the node goes in front of (and is taken after)
// nodes of equal f.
template <typename N>
void insert_by_f(std::vector<N*>& list, N* n) {
  std::size_t lo = 0, hi = list.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (n->f < list[mid]->f) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(lo), n);
}

// The step costs of a map as the planner must see them: v = the value as float (the largest
// float for finite values beyond the float range); v <= 0, NaN and infinity are blocked (-1),
// every other cell becomes v / max + 1. Empty when no cell is positive.
std::vector<float> model_costs(const std::vector<double>& map);

struct ModelCell {
  int32_t x, y;
  float g, f;
};

struct ModelSetup {
  int32_t width = 0, height = 0;
  std::vector<double> map;  // x + y * width
  int32_t start_x = 0, start_y = 0, goal_x = 0, goal_y = 0;
  bool allow_diagonal = false, use_sqrt2 = false;
  float weight = 0.5f;
  int32_t pool_size = 0;      // 0: width * height
  int32_t open_capacity = 0;  // 0: no limit
};

struct ModelResult {
  std::vector<ModelCell> taken;                   // every node taken from the open list, in order
  std::vector<std::pair<int32_t, int32_t>> path;  // start first; empty without a result
  float cost = -1.0f;
  int64_t open_left = 0, closed_left = 0;
};

// Runs the search; setup must be valid (start and goal inside, distinct, a positive cell).
ModelResult run_model(const ModelSetup& setup);

}  // namespace path_test
