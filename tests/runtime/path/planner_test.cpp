// Planner and AStarPlanner: what Configure refuses and the cost grid it builds; the search's
// lifecycle; and the order in which nodes are taken, compared with a literal model of the
// search on many small random grids (diagonals, weights, small pools and open lists, few
// closed-set buckets).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "runtime/path/astar_planner.h"
#include "search_model.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

PlannerConfig config_for(const std::vector<double>& map, int32_t width, int32_t height, int32_t sx,
                         int32_t sy, int32_t gx, int32_t gy) {
  PlannerConfig c = PlannerConfig();
  c.start_x = sx;
  c.start_y = sy;
  c.goal_x = gx;
  c.goal_y = gy;
  c.weight = 0.5f;
  c.width = width;
  c.height = height;
  c.map = map.data();
  return c;
}

// Records every node taken from the open list.
struct Recorder : SearchObserver {
  std::vector<path_test::ModelCell> taken;
  void NodeTaken(const Node& n) override { taken.push_back({n.x, n.y, n.g, n.f}); }
};

std::vector<std::pair<int32_t, int32_t>> path_of(const Planner& planner) {
  std::vector<std::pair<int32_t, int32_t>> path;
  for (const Node* n = planner.result; n != nullptr; n = n->parent)
    path.insert(path.begin(), {n->x, n->y});
  return path;
}

}  // namespace

TEST(Planner, ConfigureRefusesBadStartGoalAndGrids) {
  const std::vector<double> ones(12, 1.0);  // 4 x 3
  const std::vector<double> no_cost = {0, -1, kNaN, kInf, -kInf, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    const std::vector<double>* map;
    int32_t width, height, sx, sy, gx, gy;
    // clang-format off
  } cases[] = {
      {"start left", &ones, 4, 3, -1, 0, 3, 2},     {"start right", &ones, 4, 3, 4, 0, 3, 2},
      {"start above", &ones, 4, 3, 0, -1, 3, 2},    {"start below", &ones, 4, 3, 0, 3, 3, 2},
      {"goal left", &ones, 4, 3, 0, 0, -1, 2},      {"goal right", &ones, 4, 3, 0, 0, 4, 2},
      {"goal above", &ones, 4, 3, 0, 0, 3, -1},     {"goal below", &ones, 4, 3, 0, 0, 3, 3},
      {"start is goal", &ones, 4, 3, 2, 1, 2, 1},   {"no positive cell", &no_cost, 4, 3, 0, 0, 3, 2},
      {"no rows", &ones, 4, 0, 0, 0, 3, 0},         {"no columns", &ones, 0, 3, 0, 0, 0, 2},
      // Refused before the map is read: it would hold 2^32 cells.
      {"too many cells", &ones, 65536, 65536, 0, 0, 3, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    AStarPlanner planner;
    EXPECT_EQ(planner.Configure(config_for(*c.map, c.width, c.height, c.sx, c.sy, c.gx, c.gy)), 0)
        << c.what;
    planner.Begin();
    planner.Search();
    EXPECT_EQ(planner.PathLength(), 0) << c.what;
    EXPECT_EQ(planner.state, 1) << c.what;
  }
  AStarPlanner planner;
  PlannerConfig c = config_for(ones, 4, 3, 0, 0, 3, 2);
  c.map = nullptr;
  EXPECT_EQ(planner.Configure(c), 0);
}

TEST(Planner, CostGridScalesPositiveCellsIntoOneToTwo) {
  // NaN, the infinities and values at or below 0 are blocked; values too small for a float
  // are the smallest cost; max is 4.
  const std::vector<double> map = {4, 0, -2, kNaN, kInf, -kInf, 2, -1e300, 1e-50, 1, 3.0, 0.5};
  const float expected[] = {2.0f, -1, -1, -1, -1, -1, 1.5f, -1, 1.0f, 1.25f, 1.75f, 1.125f};
  AStarPlanner planner;
  ASSERT_EQ(planner.Configure(config_for(map, 6, 2, 1, 0, 0, 1)), 1);
  for (size_t i = 0; i < map.size(); ++i) EXPECT_EQ(planner.cost_grid[i], expected[i]) << i;
  EXPECT_EQ(planner.state, 1);
  EXPECT_EQ(planner.result, nullptr);

  // Finite values beyond the float range count as the largest float: the largest cost.
  const std::vector<double> huge = {1, 3.41e38, 1e300, kInf, 1.7e308, 3.4028234e38};
  const float huge_expected[] = {1.0f, 2.0f, 2.0f, -1, 2.0f, 2.0f};
  ASSERT_EQ(planner.Configure(config_for(huge, 3, 2, 0, 0, 2, 0)), 1);
  for (size_t i = 0; i < huge.size(); ++i) {
    EXPECT_EQ(planner.cost_grid[i], huge_expected[i]) << i;
  }

  // A map without a positive cell is refused, the grid it built staying allocated.
  const std::vector<double> walls(12, 0.0);
  EXPECT_EQ(planner.Configure(config_for(walls, 6, 2, 1, 0, 0, 1)), 0);
  ASSERT_NE(planner.cost_grid, nullptr);
  EXPECT_EQ(planner.cost_grid[0], -1.0f);
}

TEST(Planner, ConfigureClampsTheWeight) {
  const std::vector<double> ones(4, 1.0);
  const struct {
    float given, used;
  } cases[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {NAN, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    AStarPlanner planner;
    PlannerConfig config = config_for(ones, 2, 2, 0, 0, 1, 1);
    config.weight = c.given;
    ASSERT_EQ(planner.Configure(config), 1);
    EXPECT_EQ(planner.config.weight, c.used) << c.given;
  }
}

TEST(Planner, SearchLifecycleAndRepeatAfterRelease) {
  // 4 x 3, a wall in column 1 except at the bottom.
  const std::vector<double> map = {1, 0, 1, 1,  //
                                   1, 0, 1, 1,  //
                                   1, 1, 1, 1};
  AStarPlanner planner;
  ASSERT_EQ(planner.Configure(config_for(map, 4, 3, 0, 0, 2, 0)), 1);
  planner.Begin();
  EXPECT_EQ(planner.state, 0);
  EXPECT_EQ(planner.OpenCount(), 1);
  EXPECT_EQ(planner.Search(), 1);
  EXPECT_EQ(planner.state, 1);
  const auto path = path_of(planner);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 2},
                                                             {2, 2}, {2, 1}, {2, 0}};
  EXPECT_EQ(path, expected);
  EXPECT_EQ(planner.PathLength(), 7);
  EXPECT_FLOAT_EQ(planner.PathCost(), 12.0f);  // six steps onto cells of cost 2
  const int64_t closed = planner.ClosedCount();
  EXPECT_GE(closed, 7);
  EXPECT_EQ(planner.pool.next_free, planner.OpenCount() + closed);

  planner.Release();
  EXPECT_EQ(planner.state, 1);
  EXPECT_EQ(planner.result, nullptr);
  EXPECT_EQ(planner.PathCost(), -1.0f);
  EXPECT_EQ(planner.PathLength(), 0);
  EXPECT_EQ(planner.OpenCount(), 0);
  EXPECT_EQ(planner.ClosedCount(), 0);
  EXPECT_EQ(planner.pool.next_free, 0);

  // Nothing of the first search survives its release.
  planner.Begin();
  planner.Search();
  EXPECT_EQ(path_of(planner), expected);
  EXPECT_EQ(planner.ClosedCount(), closed);

  // Configured again for another grid, with the old nodes still out.
  const std::vector<double> ones(6, 1.0);
  ASSERT_EQ(planner.Configure(config_for(ones, 3, 2, 2, 1, 0, 0)), 1);
  planner.Begin();
  planner.Search();
  EXPECT_EQ(planner.PathLength(), 4);
}

TEST(Planner, TakesNodesInTheModelsOrderOnRandomGrids) {
  // Repeated values give ties in f; walls of every kind; tiny values scale to just above 1.
  const double values[] = {1, 1, 1, 1, 2, 2, 3, 0.5, 0, -1, kNaN, kInf, 1e-3, 7};
  const float weights[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.3f};
  std::mt19937 rng(20240518);
  int searches = 0, found = 0;
  for (int round = 0; round < 1500; ++round) {
    path_test::ModelSetup s;
    s.width = 1 + static_cast<int32_t>(rng() % 11);
    s.height = 1 + static_cast<int32_t>(rng() % 11);
    if (s.width * s.height < 2) continue;
    s.map.resize(static_cast<size_t>(s.width * s.height));
    for (double& v : s.map) v = values[rng() % (sizeof values / sizeof values[0])];
    s.start_x = static_cast<int32_t>(rng() % s.width);
    s.start_y = static_cast<int32_t>(rng() % s.height);
    do {
      s.goal_x = static_cast<int32_t>(rng() % s.width);
      s.goal_y = static_cast<int32_t>(rng() % s.height);
    } while (s.goal_x == s.start_x && s.goal_y == s.start_y);
    s.allow_diagonal = rng() % 2 == 0;
    s.use_sqrt2 = rng() % 2 == 0;
    s.weight = weights[rng() % (sizeof weights / sizeof weights[0])];
    // Mostly room for everything; sometimes a pool or open list too small for the search.
    if (rng() % 5 == 0) s.pool_size = 1 + static_cast<int32_t>(rng() % 12);
    if (rng() % 5 == 0) s.open_capacity = 1 + static_cast<int32_t>(rng() % 6);
    if (path_test::model_costs(s.map).empty()) continue;

    PlannerConfig c =
        config_for(s.map, s.width, s.height, s.start_x, s.start_y, s.goal_x, s.goal_y);
    c.allow_diagonal = s.allow_diagonal;
    c.use_sqrt2 = s.use_sqrt2;
    c.weight = s.weight;
    c.pool_size = s.pool_size;
    c.open_capacity = s.open_capacity;
    c.hash_bits = static_cast<int32_t>(rng() % 4);  // 0 (sized for the grid), 1 bucket, 4
    AStarPlanner planner;
    Recorder recorder;
    planner.SetObserver(&recorder);
    ASSERT_EQ(planner.Configure(c), 1);
    planner.Begin();
    planner.Search();

    const path_test::ModelResult m = path_test::run_model(s);
    SCOPED_TRACE("round " + std::to_string(round));
    for (size_t i = 0; i < m.taken.size() && i < recorder.taken.size(); ++i) {
      ASSERT_EQ(recorder.taken[i].x, m.taken[i].x) << i;
      ASSERT_EQ(recorder.taken[i].y, m.taken[i].y) << i;
      ASSERT_EQ(recorder.taken[i].g, m.taken[i].g) << i;
      if (i > 0) {  // the start's f is not used
        ASSERT_EQ(recorder.taken[i].f, m.taken[i].f) << i;
      }
    }
    ASSERT_EQ(recorder.taken.size(), m.taken.size());
    EXPECT_EQ(path_of(planner), m.path);
    EXPECT_EQ(planner.PathCost(), m.cost);
    EXPECT_EQ(planner.OpenCount(), m.open_left);
    EXPECT_EQ(planner.ClosedCount(), m.closed_left);
    ++searches;
    found += m.path.empty() ? 0 : 1;
  }
  // The random grids cover both outcomes amply.
  EXPECT_GT(searches, 1000);
  EXPECT_GT(found, searches / 3);
  EXPECT_LT(found, searches);
}
