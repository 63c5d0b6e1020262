// The cutoff search grid: the cases of the search (a straight channel, the index gap, the
// farthest close point, chained loops, the strict distance, points filed in the border cells),
// filing and clearing, a reset that replaces the cells, the refusals, and the search against a
// brute-force reference (every pair, the same resume rule) on seeded random meanders, partly
// outside the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "Fixtures.hpp"

namespace {

const char* const channel_grid_source = "src/kernel/ChannelGrid.cpp";

// A channel of width 30 through the given points (no resampling: the search reads positions and
// the width only).
std::unique_ptr<OpenChannel> through(MeanderCalculator const& calc,
                                     std::vector<std::pair<double, double>> const& xy)
{
  std::vector<Point3D> v;
  for (auto const& p : xy) v.emplace_back(p.first, p.second, 0);
  auto c = std::make_unique<OpenChannel>(&calc, v);
  c->_hw = 15;
  return c;
}

// The cutoffs as pairs of indices along the channel.
std::vector<std::pair<int, int>> as_indices(Channel const& c, std::vector<CutOff> const& cuts)
{
  std::vector<std::pair<int, int>> v;
  for (CutOff const& k : cuts) v.emplace_back(c.index(k.upstream) - 1, c.index(k.downstream) - 1);
  return v;
}

// The reference: from cur = 0, the largest index v > cur + 3 whose point lies closer than the
// width to point cur gives the cutoff (cur, v) and the scan resumes at v; otherwise at cur + 1.
std::vector<std::pair<int, int>> brute_force(Channel const& c)
{
  std::vector<ChannelPoint const*> p;
  for (ChannelPoint const* q = c.first_point(); q != nullptr; q = q->next()) p.push_back(q);
  std::vector<std::pair<int, int>> cuts;
  const int n = static_cast<int>(p.size());
  int cur = 0;
  while (cur < n) {
    int found = -1;
    for (int v = n - 1; v > cur + 3; --v) {
      if (p[static_cast<std::size_t>(cur)]->distance2D(*p[static_cast<std::size_t>(v)]) <
          c.width()) {
        found = v;
        break;
      }
    }
    if (found < 0) {
      ++cur;
      continue;
    }
    cuts.emplace_back(cur, found);
    cur = found;
  }
  return cuts;
}

// Cells of 30 m over x, y in [0, 600] (21 × 21 nodes from the origin).
std::unique_ptr<ChannelGrid> grid_of_600()
{
  return std::make_unique<ChannelGrid>(30, 30, 21, 21, 0, 0);
}

}  // namespace

TEST(ChannelGrid, SearchCases)
{
  using Cuts = std::vector<std::pair<int, int>>;
  struct Row {
    const char* name;
    std::vector<std::pair<double, double>> points;
    Cuts cuts;
  };
  const std::vector<Row> rows = {
      {"a straight channel: none", {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}}, {}},
      // Point 4 comes back 20 m from point 0: indices 4 apart, a cutoff.
      {"indices 4 apart within the width",
       {{100, 100}, {200, 100}, {300, 100}, {400, 100}, {120, 100}, {500, 100}},
       {{0, 4}}},
      {"indices 3 apart: never", {{100, 100}, {200, 100}, {300, 100}, {120, 100}, {500, 100}},
       {}},
      // Points 5 (110, 100), in cell (4, 3), and 6 (95, 120), in cell (3, 4), both lie within
      // 30 m of point 0, in cell (3, 3): the larger index wins.
      {"the farthest close point downstream",
       {{100, 100}, {200, 100}, {300, 100}, {400, 100}, {450, 100}, {110, 100}, {95, 120},
        {500, 300}},
       {{0, 6}}},
      // Point 5 returns to point 0, point 10 to point 5 (25.5 m) but not to point 0 (36.4 m):
      // (0, 5), then the scan resumes at 5.
      {"two consecutive loops",
       {{100, 100}, {200, 100}, {300, 100}, {400, 100}, {450, 200}, {110, 105}, {200, 300},
        {300, 300}, {400, 300}, {450, 400}, {135, 110}, {500, 500}},
       {{0, 5}, {5, 10}}},
      // Exactly one width apart: no cutoff.
      {"exactly one width apart: none",
       {{100, 100}, {200, 100}, {300, 100}, {400, 100}, {130, 100}, {500, 100}},
       {}},
      // Points between a and v are skipped: point 2 would pair with point 7, but the loop (0, 5)
      // passes over it and the scan resumes at 5.
      {"points inside a loop are skipped",
       {{100, 100}, {200, 100}, {300, 300}, {400, 100}, {450, 100}, {110, 100}, {500, 500},
        {310, 310}, {550, 550}},
       {{0, 5}}},
  };
  DomainServices sv;
  for (Row const& row : rows) {
    auto c = through(sv.calculator, row.points);
    auto g = grid_of_600();
    g->initialize(c.get());
    std::vector<CutOff> cuts = {CutOff()};  // emptied first
    g->get_intersections(c.get(), cuts);
    EXPECT_EQ(as_indices(*c, cuts), row.cuts) << row.name;
    EXPECT_EQ(as_indices(*c, cuts), brute_force(*c)) << row.name;
    EXPECT_EQ(g->count(), 0) << row.name;
  }
}

TEST(ChannelGrid, PointsOutsideTheGridAreFiledInItsBorderCells)
{
  // A grid of 3 × 3 cells of 30 m from the origin; points far outside go to the border cells
  // (nearest node, clamped). Points 0 and 4 lie 20 m apart beyond x = 60: a cutoff. Points 5
  // and 9 share the corner cell (0, 0) but lie 1000 m apart: none.
  DomainServices sv;
  auto c = through(sv.calculator, {{500, 10}, {700, 10}, {800, 10}, {900, 10}, {520, 10},
                                   {-400, -400}, {1000, 10}, {1100, 10}, {1200, 10},
                                   {-1400, -400}, {900, 900}});
  ChannelGrid g(30, 30, 3, 3, 0, 0);
  g.initialize(c.get());
  const std::vector<std::pair<int, int>> cells = {{2, 0}, {2, 0}, {2, 0}, {2, 0},
                                                  {2, 0}, {0, 0}, {2, 0}, {2, 0},
                                                  {2, 0}, {0, 0}, {2, 2}};
  ASSERT_EQ(g.visited().size(), cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    EXPECT_EQ(g.visited()[k].i, cells[k].first) << k;
    EXPECT_EQ(g.visited()[k].j, cells[k].second) << k;
  }
  EXPECT_EQ(g.count(), 11);
  std::vector<CutOff> cuts;
  g.get_intersections(c.get(), cuts);
  EXPECT_EQ(as_indices(*c, cuts), (std::vector<std::pair<int, int>>{{0, 4}}));
  EXPECT_EQ(g.count(), 0);
}

TEST(ChannelGrid, FilingClearingAndReset)
{
  DomainServices sv;
  auto c = through(sv.calculator, {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}});
  auto g = grid_of_600();
  // Nothing filed: nothing found (no channel needed).
  std::vector<CutOff> cuts;
  g->get_intersections(nullptr, cuts);
  EXPECT_TRUE(cuts.empty());
  g->initialize(c.get());
  EXPECT_EQ(g->count(), 5);
  // (0, 0), (20, 0) → node 1 (20/30 rounds to 1), (40, 0) → 1, (60, 0) → 2, (80, 0) → 3.
  EXPECT_EQ(g->visited()[2].i, 1);
  EXPECT_EQ(g->getObject(1, 0).size, 2);
  // A second filing starts from empty cells.
  g->initialize(c.get());
  EXPECT_EQ(g->count(), 5);
  EXPECT_EQ(g->getObject(1, 0).size, 2);
  g->clear();
  EXPECT_EQ(g->count(), 0);
  EXPECT_TRUE(g->visited().empty());
  EXPECT_TRUE(g->getObject(1, 0).empty());
  // A reset to other counts replaces the cells: the grid is cleared first.
  g->initialize(c.get());
  g->reset(30.0, 30.0, 4, 4, 0.0, 0.0);
  EXPECT_EQ(g->count(), 0);
  EXPECT_TRUE(g->visited().empty());
  g->initialize(c.get());
  EXPECT_EQ(g->count(), 5);
  // Without a channel nothing is filed.
  g->initialize(nullptr);
  EXPECT_EQ(g->count(), 0);
}

TEST(ChannelGrid, Refusals)
{
  DomainServices sv;
  auto c = through(sv.calculator, {{0, 0}, {20, 0}, {40, 0}});
  auto g = grid_of_600();
  g->initialize(c.get());
  std::vector<CutOff> cuts;
  EXPECT_TRUE(ThrowsInvariant([&] { g->get_intersections(nullptr, cuts); }, "channel != NULL",
                              channel_grid_source));
  EXPECT_TRUE(ThrowsInvariant([] { ChannelGrid(30, 30, 0, 4, 0, 0); }, "nx > 0",
                              "src/kernel/Grid2DGeom.cpp"));
}

TEST(ChannelGrid, SearchEqualsBruteForceOnRandomMeanders)
{
  // Seeded random walks whose heading turns by up to ±0.6 rad per step of 10 to 25 m: they coil
  // and come back on themselves. The grid covers only [0, 600]², so that many points lie outside
  // it in the border cells. The grid's result equals the reference and empties the cells.
  DomainServices sv;
  std::mt19937 engine(20240611u);
  std::uniform_real_distribution<double> turn(-0.6, 0.6);
  std::uniform_real_distribution<double> step(10, 25);
  ChannelGrid g(30, 30, 21, 21, 0, 0);
  std::vector<CutOff> cuts;
  int total = 0;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::pair<double, double>> xy;
    double x = 300;
    double y = 300;
    double heading = turn(engine) * 10;
    const int n = 50 + trial * 10;
    for (int k = 0; k < n; ++k) {
      xy.emplace_back(x, y);
      heading += turn(engine);
      const double d = step(engine);
      x += d * std::cos(heading);
      y += d * std::sin(heading);
    }
    auto c = through(sv.calculator, xy);
    g.initialize(c.get());
    g.get_intersections(c.get(), cuts);
    const auto expected = brute_force(*c);
    EXPECT_EQ(as_indices(*c, cuts), expected) << "trial " << trial;
    EXPECT_EQ(g.count(), 0) << "trial " << trial;
    total += static_cast<int>(expected.size());
  }
  EXPECT_GT(total, 60) << "the meanders must give cutoffs to compare";
}
