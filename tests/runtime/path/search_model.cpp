// The literal search model: see search_model.h.
#include "search_model.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>

namespace path_test {

// Blocked cells stay at -1 and every other cell is scaled by the largest value to v / max + 1, so
// open costs fall in (1, 2]; for values 2 and 4, max is 4 and the costs become 1.5 and 2.0.
std::vector<float> model_costs(const std::vector<double>& map) {
  std::vector<float> cost(map.size());
  float max = -1.0f;
  for (size_t i = 0; i < map.size(); ++i) {
    const double d = map[i];
    float v = -1.0f;
    // NaN fails `d > 0.0`, so it stays blocked; finite values at or past FLT_MAX are clamped so
    // the cast cannot produce infinity.
    if (d > 0.0 && !std::isinf(d)) v = d >= FLT_MAX ? FLT_MAX : static_cast<float>(d);
    // Too small for a float: the smallest positive one.
    if (v == 0.0f) v = std::numeric_limits<float>::denorm_min();
    cost[i] = v;
    if (v > max) max = v;
  }
  // No positive cell means there is no max to divide by, so the result is empty.
  if (max <= 0.0f) return {};
  for (float& v : cost) {
    if (v != -1.0f) v = v / max + 1.0f;
  }
  return cost;
}

namespace {

struct MNode {
  MNode* parent;
  int32_t x, y;
  float f, g;
};

float diagonal_multiplier() {
  uint32_t bits = 0x3FB504F4u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

ModelResult run_model(const ModelSetup& s) {
  const std::vector<float> cost = model_costs(s.map);
  // A deque keeps earlier nodes at fixed addresses as it grows, so the parent and list pointers
  // stay valid.
  std::deque<MNode> pool;
  auto take = [&]() -> MNode* {
    // When the pool is full, take returns nullptr; the start node assumes the limit is at least 1.
    const int32_t size = s.pool_size > 0 ? s.pool_size : s.width * s.height;
    if (static_cast<int32_t>(pool.size()) >= size) return nullptr;
    pool.push_back(MNode());
    return &pool.back();
  };
  std::vector<MNode*> open;  // descending f from head (index 0) to tail
  std::vector<MNode*> closed;
  auto insert = [&](MNode* n) {
    // A full open list refuses the node, so a node that revisit took out of its list ends up in
    // neither list.
    if (s.open_capacity > 0 && static_cast<int32_t>(open.size()) >= s.open_capacity) return false;
    insert_by_f(open, n);
    return true;
  };

  ModelResult r;
  MNode* start = take();
  start->parent = nullptr;
  start->x = s.start_x;
  start->y = s.start_y;
  start->g = 0.0f;
  start->f = 0.0f;
  open.push_back(start);

  const float multiplier = s.use_sqrt2 ? diagonal_multiplier() : 1.0f;
  const int dx[8] = {-1, 0, 1, 1, -1, -1, 0, 1};
  const int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  const bool diagonal[8] = {true, false, true, false, false, true, false, true};
  MNode* found = nullptr;
  while (!open.empty()) {
    // The list is sorted by descending f, so the back holds the lowest f.
    MNode* node = open.back();
    open.pop_back();
    r.taken.push_back({node->x, node->y, node->g, node->f});
    if (node->x == s.goal_x && node->y == s.goal_y) {
      closed.push_back(node);
      found = node;
      break;
    }
    for (int k = 0; k < 8; ++k) {
      if (diagonal[k] && !s.allow_diagonal) continue;
      int32_t nx = node->x + dx[k], ny = node->y + dy[k];
      if (nx < 0 || nx >= s.width || ny < 0 || ny >= s.height) continue;
      // The map is stored row by row, with the index x + y * width.
      float c = cost[nx + static_cast<size_t>(ny) * s.width];
      if (c == -1.0f) continue;
      float step = diagonal[k] ? c * multiplier : c;
      float g = node->g + step;
      float h = static_cast<float>(std::abs(s.goal_x - nx) + std::abs(s.goal_y - ny));
      // The weight blends g and h: with weight 0.5, g = 3 and h = 5 give f = 4.
      float f = g + s.weight * (h - g);
      // A known cell is taken out of its list and queued again when g is lower.
      auto revisit = [&](std::vector<MNode*>& list, size_t i) {
        MNode* m = list[i];
        if (!(g < m->g)) return;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        m->parent = node;
        m->g = g;
        m->f = f;
        insert(m);
      };
      bool handled = false;
      // Closed is scanned front to back, then open from the back, and only the first match counts.
      for (size_t i = 0; i < closed.size() && !handled; ++i) {
        handled = closed[i]->x == nx && closed[i]->y == ny;
        if (handled) revisit(closed, i);
      }
      for (size_t i = open.size(); i-- > 0 && !handled;) {
        handled = open[i]->x == nx && open[i]->y == ny;
        if (handled) revisit(open, i);
      }
      if (handled) continue;
      MNode* fresh = take();
      // If the pool is exhausted, the neighbour is skipped.
      if (fresh == nullptr) continue;
      *fresh = MNode{node, nx, ny, f, g};
      insert(fresh);
    }
    closed.push_back(node);
  }
  if (found != nullptr) {
    r.cost = found->g;
    // The walk goes from the goal through the parents, inserting each cell at the front so the
    // start comes first.
    for (MNode* n = found; n != nullptr; n = n->parent) r.path.insert(r.path.begin(), {n->x, n->y});
  }
  r.open_left = static_cast<int64_t>(open.size());
  r.closed_left = static_cast<int64_t>(closed.size());
  return r;
}

}  // namespace path_test
