// cmd_find_path: the small grids and their exact paths, the weights, bad input, and path costs
// on random grids against an independent Dijkstra search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "runtime/path/path_commands.h"
#include "search_model.h"

namespace {

// NaN and infinity stand in as wall cells, as bad array sizes and as out-of-range weights and
// coordinates in the tests below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using Path = std::vector<std::pair<int32_t, int32_t>>;

// A [width][height] map from rows of cells (rows[y][x]).
void fill_map(NumArray& map, const std::vector<std::vector<double>>& rows) {
  // rows must hold at least one row, and every row must be as long as the first, since rows[0] is
  // read without a check.
  int32_t height = static_cast<int32_t>(rows.size());
  int32_t width = static_cast<int32_t>(rows[0].size());
  // The trailing zero sizes leave those dimensions out, so the map is two-dimensional and indexed
  // At(x, y).
  map.Dimension(width, height, 0, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) *map.At(x, y, 0, 0) = rows[y][x];
}

// The result array as a path; checks its shape first.
Path read_path(NumArray& result, double n) {
  Path path;
  // A count of 0 means no path, and the result array must then have been emptied rather than left
  // at its earlier shape.
  if (n == 0) {
    EXPECT_EQ(result.dim0, 0);
    return path;
  }
  // A path of n cells comes back as an n x 2 array: the free 3 x 3 grid gives n 5 and a 5 x 2
  // result.
  EXPECT_EQ(result.dim0, n);
  EXPECT_EQ(result.dim1, 2);
  EXPECT_EQ(result.dim_count, 2);
  for (int32_t i = 0; i < result.dim0; ++i) {
    // Column 0 holds x and column 1 holds y, each stored as a double and truncated back to an int.
    path.push_back({static_cast<int32_t>(*result.At(i, 0, 0, 0)),
                    static_cast<int32_t>(*result.At(i, 1, 0, 0))});
  }
  return path;
}

Path find(const std::vector<std::vector<double>>& rows, double weight, double sx, double sy,
          double gx, double gy) {
  NumArray map, result;
  fill_map(map, rows);
  // A 4 x 4 shape matches no n x 2 path shape, so any shape left over from before would fail
  // read_path's checks.
  result.Dimension(4, 4, 0, 0);  // overwritten either way
  return read_path(result, cmd_find_path(map, result, weight, sx, sy, gx, gy));
}

}  // namespace

TEST(FindPath, SmallGridsGiveTheirPaths) {
  // A 3 x 3 grid of equal costs, shared by the free grid, start-is-goal and fractional coordinate
  // cases.
  const std::vector<std::vector<double>> ones = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  // Each case gives the map rows, the weight, the start and goal as (x, y), and the expected path;
  // an empty path means the call returns 0.
  const struct {
    const char* what;
    std::vector<std::vector<double>> rows;
    double weight, sx, sy, gx, gy;
    Path path;
    // clang-format off
  } cases[] = {
      // Orthogonal steps only; equal f goes to the earliest queued node, so first along x.
      {"free grid", ones, 0.5, 0, 0, 2, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
      {"walls", {{1, 0, 1}, {1, 0, 1}, {1, 1, 1}}, 0.5, 0, 0, 2, 0,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
      {"blocked goal", {{1, 1, 0}}, 0.5, 0, 0, 2, 0, {}},
      {"walled-in goal", {{1, 0, 1}}, 0.5, 0, 0, 2, 0, {}},
      {"blocked start is left", {{0, 1, 1}}, 0.5, 0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"start is goal", ones, 0.5, 1, 1, 1, 1, {}},
      // Costs become 1 + v / max: the huge cell costs 2, the others 1.001, so going through it
      // (3.001) beats going round it (4.004).
      {"costly cell", {{1, 1, 1}, {1, 1000, 1}, {1, 1, 1}}, 0.5, 0, 1, 2, 1,
       {{0, 1}, {1, 1}, {2, 1}}},
      // NaN and infinite cells are walls.
      {"NaN and inf walls", {{1, kNaN, 1}, {1, kInf, 1}, {1, 1, 1}}, 0.5, 0, 0, 2, 0,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
      // Costs beyond the float range are the largest cost, not walls.
      {"cost beyond the float range", {{1, 3.41e38, 1}}, 0.5, 0, 0, 2, 0,
       {{0, 0}, {1, 0}, {2, 0}}},
      {"largest double cost", {{1, 1.7e308, 1}}, 0.5, 0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      // Costs too small for a float are the smallest cost, not walls.
      {"cost below the float range", {{1, 1e-50, 1}}, 0.5, 0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"smallest double cost", {{1, 4.9e-324, 1}}, 0.5, 0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      // Coordinates are truncated.
      {"fractional coordinates", ones, 0.5, 0.9, -0.5, 2.99, 0, {{0, 0}, {1, 0}, {2, 0}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(find(c.rows, c.weight, c.sx, c.sy, c.gx, c.gy), c.path) << c.what;
  }
}

TEST(FindPath, WeightTradesCostForDirectness) {
  // Row 0 costs 2 a cell, row 1 1.111: the cheapest way from (0,0) to (4,0) runs along row 1
  // (7.56 against 8); the greedy search (weight 1) goes straight.
  const std::vector<std::vector<double>> rows = {{9, 9, 9, 9, 9}, {1, 1, 1, 1, 1}};
  // Costs are 1 + v / 9, so 9 costs 2 and 1 costs 1.111; five row-1 cells plus the goal at 2 give
  // 7.556, while the straight path pays four cells at 2.
  const Path cheap = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 0}};
  const Path straight = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  const struct {
    double weight;
    const Path* path;
  } cases[] = {{0.0, &cheap},
               {0.5, &cheap},
               {1.0, &straight},
               // clamped into 0 ... 1; NaN counts as 0
               {-2.0, &cheap},
               {5.0, &straight},
               {kNaN, &cheap},
               {kInf, &straight}};
  // Weights above 1, including infinity, act as 1 and give the straight path; negative weights and
  // NaN act as 0 and give the cheap one.
  for (const auto& c : cases) EXPECT_EQ(find(rows, c.weight, 0, 0, 4, 0), *c.path) << c.weight;
}

TEST(FindPath, BadInputGivesZeroAndAnEmptyResult) {
  NumArray result;
  auto expect_refused = [&](NumArray& map, double sx, double sy, double gx, double gy,
                            const std::string& what) {
    // The result is given a shape and a nonzero value, so its dim0 of 0 afterwards shows that the
    // refusal emptied it.
    result.Dimension(3, 3, 0, 0);
    *result.At(1, 1, 0, 0) = 5;
    EXPECT_EQ(cmd_find_path(map, result, 0.5, sx, sy, gx, gy), 0.0) << what;
    EXPECT_EQ(result.dim0, 0) << what;
  };
  NumArray undimensioned;
  expect_refused(undimensioned, 0, 0, 1, 0, "undimensioned map");
  NumArray flat;
  // A second size of 0 makes the map one-dimensional, and such a map is refused even though its
  // cells are positive.
  flat.Dimension(9, 0, 0, 0);
  for (int32_t i = 0; i < 9; ++i) *flat.At(i, 0, 0, 0) = 1;
  expect_refused(flat, 0, 0, 3, 0, "one-dimensional map");
  NumArray negative;
  negative.Dimension(3, -2, 0, 0);
  expect_refused(negative, 0, 0, 1, 0, "negative second size");
  NumArray nan_size;
  nan_size.Dimension(3, kNaN, 0, 0);
  expect_refused(nan_size, 0, 0, 1, 0, "NaN second size");

  NumArray map;
  fill_map(map, {{1, 1, 1}, {1, 1, 1}});
  // The map is 3 wide and 2 tall, so x runs 0 to 2 and y 0 to 1; each case puts exactly one
  // coordinate out of range, huge and infinite values included.
  const struct {
    double sx, sy, gx, gy;
  } outside[] = {{-1, 0, 2, 1}, {3, 0, 2, 1},  {0, 2, 2, 1},    {0, -1, 2, 1},    {0, 0, 3, 1},
                 {0, 0, 2, 2},  {0, 0, -1, 0}, {1e12, 0, 2, 1}, {0, 0, -1e12, 1}, {0, 0, 2, kInf}};
  for (const auto& o : outside) {
    expect_refused(map, o.sx, o.sy, o.gx, o.gy,
                   "outside " + std::to_string(o.sx) + "," + std::to_string(o.sy) + " " +
                       std::to_string(o.gx) + "," + std::to_string(o.gy));
  }
  NumArray no_cost;
  // Zero, negatives, NaN and both infinities all count as walls, so no cell holds a positive
  // finite cost.
  fill_map(no_cost, {{0, -3, kNaN}, {kInf, -kInf, 0}});
  expect_refused(no_cost, 0, 0, 2, 1, "no positive cell");
}

TEST(FindPath, MapAndResultMayBeTheSameArray) {
  NumArray map;
  fill_map(map, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  // The path is written into the very array it was searched on, and read_path then checks the 5 x
  // 2 shape that replaced the 3 x 3 map.
  EXPECT_EQ(cmd_find_path(map, map, 0.5, 0, 0, 2, 2), 5.0);
  EXPECT_EQ(read_path(map, 5), (Path{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
  fill_map(map, {{1, 1, 0}});
  EXPECT_EQ(cmd_find_path(map, map, 0.5, 0, 0, 2, 0), 0.0);
  // A refusal empties the shared array too, even though it was the map.
  EXPECT_EQ(map.dim0, 0);
}

TEST(FindPath, ThreeDimensionalMapUsesItsFirstLayer) {
  NumArray map, result;
  // The sizes are 3 wide, 2 tall and 2 layers; layer 0 walls off (1, 1), so the path must detour
  // through row 0.
  map.Dimension(3, 2, 2, 0);
  for (int32_t x = 0; x < 3; ++x) {
    *map.At(x, 0, 0, 0) = 1;
    *map.At(x, 1, 0, 0) = x == 1 ? 0 : 1;
    *map.At(x, 0, 1, 0) = 0;  // a second layer of walls, never read
    *map.At(x, 1, 1, 0) = 0;
  }
  EXPECT_EQ(read_path(result, cmd_find_path(map, result, 0.5, 0, 1, 2, 1)),
            (Path{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}));
}

namespace {

// Cheapest cost of entering cells from start to goal over orthogonal steps; -1 when the goal
// cannot be reached. The start cell may be blocked; its own cost is not paid.
double dijkstra(const std::vector<float>& cost, int32_t w, int32_t h, int32_t start, int32_t goal) {
  // Holds the best known cost for each cell index x + y * w; cells not yet reached stay infinite.
  std::vector<double> best(cost.size(), kInf);
  using Item = std::pair<double, int32_t>;
  // A min-heap ordered on (cost, cell), so the cheapest queued cell comes out first.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  best[start] = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    auto [d, c] = queue.top();
    queue.pop();
    // A cell can be queued several times, and entries that a cheaper push has overtaken are
    // skipped here.
    if (d > best[c]) continue;
    // All step costs are positive, so the first time the goal is popped its cost is final.
    if (c == goal) return d;
    const int32_t x = c % w, y = c / w;
    // The neighbours are up, right, left and down; their order changes only ties, never the cost
    // returned.
    const int32_t nx[4] = {x, x + 1, x - 1, x}, ny[4] = {y - 1, y, y, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
      int32_t n = nx[k] + ny[k] * w;
      // Walls have a negative cost in the model grid and are never entered.
      if (cost[n] < 0) continue;
      if (d + cost[n] < best[n]) {
        best[n] = d + cost[n];
        queue.push({best[n], n});
      }
    }
  }
  return -1;
}

}  // namespace

TEST(FindPath, PathCostsMatchDijkstraWhereTheHeuristicIsAdmissible) {
  // A fixed seed keeps the random grids the same from run to run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const double weights[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  int reached = 0, unreachable = 0;
  for (int round = 0; round < 400; ++round) {
    // Widths and heights each fall between 2 and 24.
    const int32_t w = 2 + static_cast<int32_t>(rng() % 23),
                  h = 2 + static_cast<int32_t>(rng() % 23);
    const double walls = 0.1 + 0.3 * uniform(rng);
    std::vector<double> cells(static_cast<size_t>(w * h));
    NumArray map, result;
    map.Dimension(w, h, 0, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Odd rounds use integer costs 1 to 9, giving many ties; even rounds use continuous costs
        // from 0.01 to 50.01.
        double v = uniform(rng) < walls ? 0.0
                   : round % 2          ? 1 + rng() % 9
                                        : 0.01 + 50 * uniform(rng);
        cells[x + static_cast<size_t>(y) * w] = v;
        *map.At(x, y, 0, 0) = v;
      }
    }
    const std::vector<float> cost = path_test::model_costs(cells);
    // An empty cost list means the map would be refused, so the round is skipped without being
    // counted.
    if (cost.empty()) continue;
    // The goal is drawn again until it differs from the start, because start equal to goal gives
    // no path.
    const int32_t start = static_cast<int32_t>(rng() % cells.size());
    int32_t goal;
    do goal = static_cast<int32_t>(rng() % cells.size());
    while (goal == start);
    const double best = dijkstra(cost, w, h, start, goal);
    SCOPED_TRACE("round " + std::to_string(round));

    for (double weight : weights) {
      // Cell index i is x + y * w, so for example w 5 and index 13 give (3, 2).
      double n = cmd_find_path(map, result, weight, start % w, start / w, goal % w, goal / w);
      Path path = read_path(result, n);
      if (best < 0) {
        EXPECT_TRUE(path.empty()) << weight;
        continue;
      }
      ASSERT_FALSE(path.empty()) << weight;
      ASSERT_EQ(path.front(), (std::pair<int32_t, int32_t>{start % w, start / w}));
      ASSERT_EQ(path.back(), (std::pair<int32_t, int32_t>{goal % w, goal / w}));
      // The path cost is summed in float over the entered cells, leaving out the start, which
      // matches how dijkstra counts.
      float g = 0;
      for (size_t i = 1; i < path.size(); ++i) {
        int32_t steps = std::abs(path[i].first - path[i - 1].first) +
                        std::abs(path[i].second - path[i - 1].second);
        ASSERT_EQ(steps, 1) << "not an orthogonal step at " << i;
        float c = cost[path[i].first + static_cast<size_t>(path[i].second) * w];
        ASSERT_GT(c, 0) << "through a wall at " << i;
        g += c;
      }
      // Up to weight 0.5 the path must match the optimum within a 1e-4 relative float tolerance;
      // heavier weights may give longer paths, so only a lower bound is checked.
      if (weight <= 0.5) {
        EXPECT_NEAR(g, best, 1e-4 * best) << weight;
      } else {
        EXPECT_GE(g, best * (1 - 1e-5)) << weight;
      }
    }
    (best < 0 ? unreachable : reached) += 1;
  }
  // These bounds make sure that both the reachable and the unreachable branches get exercised.
  EXPECT_GT(reached, 200);
  EXPECT_GT(unreachable, 10);
}
