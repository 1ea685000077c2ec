// cmd_find_path on a 1024 x 1024 grid with 30% walls, corner to corner at weight 0.5, against a
// plain binary-heap A* written here: std::priority_queue with lazy deletion, a g array and a
// closed flag per cell, the same cell costs, the same f and the same tie rule (equal f: the
// earlier push first), so both expand the same nodes. Each run starts from the map array and
// ends with the path; the two in alternating rounds on CPU time (bench/ratio_report.h), and
// both paths must be the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

#include "bench/ratio_report.h"
#include "runtime/core/num_array.h"
#include "runtime/core/runtime_error.h"
#include "runtime/path/path_commands.h"

// The arrays call the end handler only on a runtime error, which this benchmark never causes.
void end_program() { std::abort(); }

namespace {

constexpr int32_t kSide = 1024;
constexpr double kWallShare = 0.3;

struct Grid {
  NumArray map;
  std::vector<double> values;  // the same costs, x + y * kSide
};

Grid& grid() {
  static Grid* g = [] {
    Grid* made = new Grid;
    made->map.Dimension(kSide, kSide, 0, 0);
    made->values.resize(static_cast<size_t>(kSide) * kSide);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double u = static_cast<double>(state >> 11) / 9007199254740992.0;
        double v = u < kWallShare ? 0.0 : 1.0;
        if ((x == 0 && y == 0) || (x == kSide - 1 && y == kSide - 1)) v = 1.0;
        *made->map.At(x, y, 0, 0) = v;
        made->values[x + static_cast<size_t>(y) * kSide] = v;
      }
    }
    return made;
  }();
  return *g;
}

struct Path {
  std::vector<int32_t> cells;  // goal first
  int64_t expanded = 0;
};

// The reference: A* with a binary heap and lazy deletion.
Path reference_astar(const std::vector<double>& values, int32_t w, int32_t h, int32_t sx,
                     int32_t sy, int32_t gx, int32_t gy, float weight) {
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<float> cost(n);
  float max = -1.0f;
  for (size_t i = 0; i < n; ++i) {
    float v = values[i] > 0.0 ? static_cast<float>(values[i]) : -1.0f;
    cost[i] = v;
    if (v > max) max = v;
  }
  for (float& c : cost) {
    if (c > 0.0f) c = c / max + 1.0f;
  }
  std::vector<float> g(n, INFINITY);
  std::vector<int32_t> parent(n, -1);
  std::vector<uint8_t> closed(n, 0);
  struct Entry {
    float f;
    uint64_t order;
    int32_t cell;
    bool operator<(const Entry& o) const {  // priority_queue puts the largest on top
      return f > o.f || (f == o.f && order > o.order);
    }
  };
  std::priority_queue<Entry> open;
  uint64_t order = 0;
  const int32_t start = sx + sy * w, goal = gx + gy * w;
  g[start] = 0.0f;
  open.push({0.0f, order++, start});
  Path path;
  static const int32_t kDx[4] = {0, 1, -1, 0}, kDy[4] = {-1, 0, 0, 1};
  while (!open.empty()) {
    Entry e = open.top();
    open.pop();
    if (closed[e.cell]) continue;
    ++path.expanded;
    if (e.cell == goal) {
      for (int32_t c = goal; c >= 0; c = parent[c]) path.cells.push_back(c);
      return path;
    }
    closed[e.cell] = 1;
    const int32_t x = e.cell % w, y = e.cell / w;
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = x + kDx[k], ny = y + kDy[k];
      if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
      const int32_t c = nx + ny * w;
      if (cost[c] < 0.0f) continue;
      const float ng = g[e.cell] + cost[c];
      if (!(ng < g[c])) continue;
      g[c] = ng;
      parent[c] = e.cell;
      closed[c] = 0;
      const float hh = static_cast<float>(std::abs(gx - nx) + std::abs(gy - ny));
      open.push({ng + weight * (hh - ng), order++, c});
    }
  }
  return path;
}

// The last path each side found.
NumArray planner_path;
double planner_cells = 0;
Path reference_path;

void find_path_planner() {
  planner_cells = cmd_find_path(grid().map, planner_path, 0.5, 0, 0, kSide - 1, kSide - 1);
  benchmark::DoNotOptimize(planner_path.data);
}

void find_path_reference_heap() {
  reference_path = reference_astar(grid().values, kSide, kSide, 0, 0, kSide - 1, kSide - 1, 0.5f);
  benchmark::DoNotOptimize(reference_path.cells.data());
}

// Both found a path, and the same one.
bench_ratio::Check same_paths(size_t) {
  bool same =
      planner_cells > 0 && planner_cells == static_cast<double>(reference_path.cells.size());
  for (int32_t i = 0; same && i < planner_path.dim0; ++i) {
    const int32_t cell =
        reference_path.cells[reference_path.cells.size() - 1 - static_cast<size_t>(i)];
    same = *planner_path.At(i, 0, 0, 0) == cell % kSide &&
           *planner_path.At(i, 1, 0, 0) == cell / kSide;
  }
  char text[96];
  std::snprintf(text, sizeof text, "path of %.0f cells, %lld expanded: %s", planner_cells,
                static_cast<long long>(reference_path.expanded),
                same ? "the same" : "PATHS DIFFER");
  return {same, text};
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    bench_ratio::Comparison("FindPath", "find path 1024x1024 / binary-heap A*", find_path_planner,
                            find_path_reference_heap)
        .CheckWith(same_paths),
})
