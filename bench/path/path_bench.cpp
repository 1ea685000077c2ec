// cmd_find_path on a 1024 x 1024 grid with 30% walls, corner to corner at weight 0.5, against a
// plain binary-heap A* written here: std::priority_queue with lazy deletion, a g array and a
// closed flag per cell, the same cell costs, the same f and the same tie rule (equal f: the
// earlier push first), so both expand the same nodes. Each run starts from the map array and
// ends with the path. The ratio of the two times is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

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

void BM_FindPath_Planner(benchmark::State& state) {
  Grid& gr = grid();
  NumArray result;
  double n = 0;
  for (auto _ : state) {
    n = cmd_find_path(gr.map, result, 0.5, 0, 0, kSide - 1, kSide - 1);
    benchmark::DoNotOptimize(result.data);
  }
  if (n == 0) state.SkipWithError("no path");
  state.counters["cells"] = n;
}
BENCHMARK(BM_FindPath_Planner)->Unit(benchmark::kMillisecond);

void BM_FindPath_ReferenceHeap(benchmark::State& state) {
  Grid& gr = grid();
  Path path;
  for (auto _ : state) {
    path = reference_astar(gr.values, kSide, kSide, 0, 0, kSide - 1, kSide - 1, 0.5f);
    benchmark::DoNotOptimize(path.cells.data());
  }
  if (path.cells.empty()) state.SkipWithError("no path");
  state.counters["cells"] = static_cast<double>(path.cells.size());
  state.counters["expanded"] = static_cast<double>(path.expanded);
}
BENCHMARK(BM_FindPath_ReferenceHeap)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The ratio, from runs of the two taken in turns so that a busy machine slows both alike; the
// fastest run of each counts. Also checks that both found the same path.
void print_ratio() {
  Grid& gr = grid();
  NumArray result;
  double planner = 1e30, reference = 1e30;
  Path path;
  double n = 0;
  for (int round = 0; round < 9; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    n = cmd_find_path(gr.map, result, 0.5, 0, 0, kSide - 1, kSide - 1);
    planner = std::min(planner, seconds_since(t0));
    t0 = std::chrono::steady_clock::now();
    path = reference_astar(gr.values, kSide, kSide, 0, 0, kSide - 1, kSide - 1, 0.5f);
    reference = std::min(reference, seconds_since(t0));
  }
  bool same = n == static_cast<double>(path.cells.size());
  for (int32_t i = 0; same && i < result.dim0; ++i) {
    int32_t cell = path.cells[path.cells.size() - 1 - static_cast<size_t>(i)];
    same = *result.At(i, 0, 0, 0) == cell % kSide && *result.At(i, 1, 0, 0) == cell / kSide;
  }
  std::printf("fastest of 9 in turns: planner %.1f ms, reference heap A* %.1f ms, ratio %.2f%s\n",
              planner * 1e3, reference * 1e3, planner / reference, same ? "" : " (PATHS DIFFER)");
}

}  // namespace

int main(int argc, char** argv) {
  // The grid, and one run of each, before any timing: the first run of a process also pays
  // for the allocator's first requests of the system.
  NumArray result;
  cmd_find_path(grid().map, result, 0.5, 0, 0, kSide - 1, kSide - 1);
  reference_astar(grid().values, kSide, kSide, 0, 0, kSide - 1, kSide - 1, 0.5f);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratio();
  return 0;
}
