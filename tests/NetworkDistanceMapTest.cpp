#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "AggradInfo.hpp"
#include "Fixtures.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"
#include "Network.hpp"

namespace {

// Position of a map cell in grid order (row by row from j = 0, i fastest).
std::int64_t grid_index(Grid2D<AggradInfo> const& map, AggradInfo const* cell)
{
  return cell - map.pointer(0, 0);
}

// The exact distance (m) from node (i, j) to the nearest of pts.
double nearest(std::vector<IPos> const& pts, int i, int j, double dx, double dy)
{
  double d = std::numeric_limits<double>::infinity();
  for (IPos const& p : pts) d = std::min(d, std::hypot((i - p.i) * dx, (j - p.j) * dy));
  return d;
}

// Whether order holds every cell of map once, by non-decreasing dch, cells of equal dch in grid
// order.
::testing::AssertionResult SortedInGridOrder(Grid2D<AggradInfo> const& map,
                                             std::vector<AggradInfo*> const& order)
{
  const std::int64_t count = static_cast<std::int64_t>(map.getNx()) * map.getNy();
  if (static_cast<std::int64_t>(order.size()) != count)
    return ::testing::AssertionFailure() << order.size() << " cells in the order, " << count
                                         << " in the map";
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::int64_t at = grid_index(map, order[k]);
    if (at < 0 || at >= count || seen[static_cast<std::size_t>(at)])
      return ::testing::AssertionFailure() << "entry " << k << " is not a new cell of the map";
    seen[static_cast<std::size_t>(at)] = true;
    if (k == 0) continue;
    AggradInfo const* before = order[k - 1];
    const bool in_order = before->dch < order[k]->dch ||
                          (before->dch == order[k]->dch && grid_index(map, before) < at);
    if (!in_order)
      return ::testing::AssertionFailure()
             << "entry " << k << " (dch " << order[k]->dch << ", cell " << at
             << ") after (dch " << before->dch << ", cell " << grid_index(map, before) << ")";
  }
  return ::testing::AssertionSuccess();
}

// A map whose every cell holds marks in each field, so that writes show.
void mark(Grid2D<AggradInfo>& map)
{
  for (int j = 0; j < map.getNy(); ++j) {
    for (int i = 0; i < map.getNx(); ++i) {
      AggradInfo& cell = map.getObject(i, j);
      cell.i = -7;
      cell.j = -8;
      cell.dch = -9;
      cell.z = 100 + i;
      cell.thdec = 1;
      cell.thpot = 2;
      cell.th = 3;
      cell.df = 4;
      cell.status = -2;
      cell.zsurf = 5;
      cell.gr = 6;
      cell.grdec = 7;
    }
  }
}

}  // namespace

// The worked cases: every cell's dch against the distance it must get, and the order.
TEST(NetworkDistanceMap, WorkedCases)
{
  struct Case {
    std::string name;
    int nx, ny;
    double dx, dy;
    std::vector<IPos> pts;
    std::function<double(int, int)> expected;  // dch of node (i, j), m
  };
  const std::vector<Case> cases = {
      // Every cell gets its exact offset (i − 2, j − 3), first column included: at (0, 0)
      // √(4·1.5² + 9·2²) = √45 = 6.708204; at (5, 4) √(9·2.25 + 4) = √24.25 = 4.924429.
      {"single source", 6, 5, 1.5, 2, {{2, 3}},
       [](int i, int j) { return std::hypot((i - 2) * 1.5, (j - 3) * 2.0); }},
      // Row 2 all sources (one listed twice): |j − 2|·3, except the first cell of the rows below
      // and the last cell of the rows above, left one column off: (−1, j − 2) and (1, j − 2),
      // √(2² + 3²) = √13 = 3.605551 one row away, √(4 + 36) = √40 = 6.324555 two rows away.
      {"full row", 4, 5, 2, 3, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 2}},
       [](int i, int j) {
         if ((i == 0 && j < 2) || (i == 3 && j > 2)) return std::hypot(2.0, (j - 2) * 3.0);
         return std::abs(j - 2) * 3.0;
       }},
      // Column 1 all sources: |i − 1|·2.
      {"full column", 5, 4, 2, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
       [](int i, int) { return std::abs(i - 1) * 2.0; }},
      // Lags 1 and 10 m: offsets are chosen by their length in cells, then measured in metres.
      // (3, 0) keeps (−1, −1) from (4, 1), 2 cells² against 9: √(1 + 100) = 10.049876 m, where
      // (0, 0) lies 3 m away; (4, 0) keeps (0, −1), 10 m, not (4, 0), 4 m; (1, 1) keeps (1, 1)
      // from (0, 0), 10.049876 m, against (−3, 0), 9 cells², 3 m.
      {"anisotropic lags", 5, 2, 1, 10, {{0, 0}, {4, 1}},
       [](int i, int j) {
         const double row0[] = {0, 1, 2, std::sqrt(101.0), 10};
         const double row1[] = {10, std::sqrt(101.0), 2, 1, 0};
         return j == 0 ? row0[i] : row1[i];
       }},
      // One column: no sweep moves, the sources get 0 and every other cell keeps the unset
      // marker, (nx + 1)·dx = 2 × 2.5 = 5 m.
      {"one column", 1, 5, 2.5, 4, {{0, 1}, {0, 3}},
       [](int, int j) { return j == 1 || j == 3 ? 0.0 : 5.0; }},
      // Regression: a map much taller than wide. Offsets nx + 1 = 4 cells long or more never
      // replaced the unset marker when it was compared by its length, so every cell four rows or
      // more above the source kept it and got 4 × 10 = 40 m; now each gets its exact offset,
      // up to √(10² + 390²) = 390.128 m at (0, 39).
      {"tall map, single source", 3, 40, 10, 10, {{1, 0}},
       [](int i, int j) { return std::hypot((i - 1) * 10.0, j * 10.0); }},
  };
  for (Case const& c : cases) {
    Grid2D<AggradInfo> map(c.dx, c.dy, c.nx, c.ny, -3.0, 7.0, 1);
    std::vector<AggradInfo*> order;
    Network::danielsson(c.pts, map, order);
    for (int j = 0; j < c.ny; ++j) {
      for (int i = 0; i < c.nx; ++i) {
        AggradInfo const& cell = map.getObject(i, j);
        EXPECT_EQ(cell.i, i) << c.name;
        EXPECT_EQ(cell.j, j) << c.name;
        EXPECT_NEAR(cell.dch, c.expected(i, j), 1e-12 * (1 + c.expected(i, j)))
            << c.name << " at (" << i << ", " << j << ")";
      }
    }
    EXPECT_TRUE(SortedInGridOrder(map, order)) << c.name;
  }
}

// The order of a single source in the middle of 3 × 3 cells of 1 m: the source, the four cells
// 1 m away in grid order, then the four corners (√2 m) in grid order.
TEST(NetworkDistanceMap, EqualDistancesComeInGridOrder)
{
  Grid2D<AggradInfo> map(1, 1, 3, 3, 0, 0, 1);
  std::vector<AggradInfo*> order;
  Network::danielsson({{1, 1}}, map, order);
  std::vector<std::int64_t> indices;
  for (AggradInfo const* cell : order) indices.push_back(grid_index(map, cell));
  EXPECT_EQ(indices, (std::vector<std::int64_t>{4, 1, 3, 5, 7, 0, 2, 6, 8}));
}

// The transform writes i, j and dch and nothing else; order's former content is replaced.
TEST(NetworkDistanceMap, WritesOnlyIndicesAndDistance)
{
  Grid2D<AggradInfo> map(2, 2, 4, 3, 0, 0, 1);
  mark(map);
  AggradInfo stray;
  std::vector<AggradInfo*> order(20, &stray);
  Network::danielsson({{3, 0}}, map, order);
  EXPECT_TRUE(SortedInGridOrder(map, order));
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      AggradInfo const& cell = map.getObject(i, j);
      EXPECT_EQ(cell.z, 100 + i);
      EXPECT_EQ(cell.thdec, 1);
      EXPECT_EQ(cell.thpot, 2);
      EXPECT_EQ(cell.th, 3);
      EXPECT_EQ(cell.df, 4);
      EXPECT_EQ(cell.status, -2);
      EXPECT_EQ(cell.zsurf, 5);
      EXPECT_EQ(cell.gr, 6);
      EXPECT_EQ(cell.grdec, 7);
    }
  }
}

// A lag that passes "dx > 0" but whose squared distances overflow gives distances that are
// infinite: the order still holds every cell once. (An infinite lag, which also gave NaN in the
// source's column, 0 × ∞, is refused by the grid itself now.)
TEST(NetworkDistanceMap, InfiniteLagStillOrdersEveryCell)
{
  EXPECT_TRUE(ThrowsInvariant(
      [] { Grid2D<AggradInfo> map(std::numeric_limits<double>::infinity(), 1, 3, 2, 0, 0, 1); },
      "dx, dy, dz, ox, oy, oz finite (dx = inf, dy = 1, dz = 1e+30, ox = 0, oy = 0, oz = 0)",
      "src/kernel/GridParams.cpp"));
  Grid2D<AggradInfo> map(1e300, 1, 3, 2, 0, 0, 1);
  std::vector<AggradInfo*> order;
  Network::danielsson({{0, 1}}, map, order);
  ASSERT_EQ(order.size(), 6u);
  std::vector<std::int64_t> indices;
  for (AggradInfo const* cell : order) indices.push_back(grid_index(map, cell));
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
}

// Every check of the set-up, in its order; a failure leaves the map and the order untouched.
TEST(NetworkDistanceMap, RefusesBadInputAndWritesNothing)
{
  struct Case {
    std::string expression;
    double dx, dy;
    int nx, ny;  // node counts the map is reset to
    std::vector<IPos> pts;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {"!pts.empty()", 1, 1, 4, 3, {}},
      {"!pts.empty()", -1, 1, 4, 3, {}},  // checked before the lags
      {"dx > 0", -1, 1, 4, 3, {{0, 0}}},
      // A lag that is no number cannot be given to the map any more: its reset is refused.
      {"dx, dy, dz, ox, oy, oz finite (dx = nan, dy = 1, dz = 1e+30, ox = 0, oy = 0, oz = 0)", nan,
       1, 4, 3, {{0, 0}}},
      {"dy > 0", 1, -2, 4, 3, {{0, 0}}},
      {"dx, dy, dz, ox, oy, oz finite (dx = 1, dy = nan, dz = 1e+30, ox = 0, oy = 0, oz = 0)", 1,
       nan, 4, 3, {{0, 0}}},
      // A map of no node cannot be made any more: its reset is refused, the map unchanged.
      {"nx >= 1 && ny >= 1 && nz >= 1 (nx = 0, ny = 3, nz = 1)", 1, 1, 0, 3, {{0, 0}}},
      {"nx >= 1 && ny >= 1 && nz >= 1 (nx = 4, ny = -2, nz = 1)", 1, 1, 4, -2, {{0, 0}}},
      {"pt->x >= 0", 1, 1, 4, 3, {{1, 1}, {-1, -1}}},
      {"pt->x < nx", 1, 1, 4, 3, {{1, 1}, {4, 0}}},  // a source at i = nx
      {"pt->y >= 0", 1, 1, 4, 3, {{0, -1}}},
      {"pt->y < ny", 1, 1, 4, 3, {{2, 2}, {3, 3}}},
  };
  for (Case const& c : cases) {
    Grid2D<AggradInfo> map(1, 1, 4, 3, 0, 0, 1);
    mark(map);
    if (c.nx < 1 || c.ny < 1 || !std::isfinite(c.dx) || !std::isfinite(c.dy)) {
      EXPECT_TRUE(ThrowsInvariant([&] { map.reset(c.dx, c.dy, c.nx, c.ny); }, c.expression,
                                  "src/kernel/GridParams.cpp"))
          << c.expression;
      EXPECT_EQ(map.getNbNodes(), 12) << c.expression;
      continue;
    }
    map.reset(c.dx, c.dy, c.nx, c.ny);
    if (c.nx == 4 && c.ny == 3) mark(map);
    AggradInfo stray;
    std::vector<AggradInfo*> order(2, &stray);
    EXPECT_TRUE(ThrowsInvariant([&] { Network::danielsson(c.pts, map, order); }, c.expression,
                                network_source))
        << c.expression;
    EXPECT_EQ(order, (std::vector<AggradInfo*>(2, &stray))) << c.expression;
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 4; ++i) {
        AggradInfo const& cell = map.getObject(i, j);
        EXPECT_TRUE(cell.i == -7 && cell.j == -8 && cell.dch == -9)
            << c.expression << ": cell (" << i << ", " << j << ") written";
      }
    }
  }
}

// Regression: squared lengths compared as 32-bit unsigned integers wrap beyond 65,535 cells. On
// one row with sources at both ends, 131,072 cells apart, the cell at i = 65,535 is 65,535 cells
// from the left source (65,535² = 4,294,836,225, below 2³²) and 65,537 from the right one
// (4,295,098,369, which wraps to 131,073): the wrapped length chose the farther source. Each cell
// gets the nearer: min(i, 131,072 − i) × 0.5 m.
TEST(NetworkDistanceMap, LongOffsetsDoNotWrap)
{
  const int nx = 131073;
  Grid2D<AggradInfo> map(0.5, 1, nx, 1, 0, 0, 1);
  std::vector<AggradInfo*> order;
  Network::danielsson({{0, 0}, {nx - 1, 0}}, map, order);
  EXPECT_EQ(map.getObject(65535, 0).dch, 65535 * 0.5);
  EXPECT_EQ(map.getObject(65537, 0).dch, 65535 * 0.5);
  int wrong = 0;
  for (int i = 0; i < nx; ++i) {
    if (map.getObject(i, 0).dch != std::min(i, nx - 1 - i) * 0.5) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(SortedInGridOrder(map, order));
}

// Against brute force on seeded random maps (lags 2 m, so one cell is 2 m). The transform hears
// only the four neighbours, so where none of them holds a cell's nearest source it keeps another
// one: never nearer than the nearest, and within the bounds below. Exact: the sources, every cell
// whose nearest source lies in its row, and in its column above it (not in the first column) or
// below it (not in the last column).
TEST(NetworkDistanceMap, RandomSourcesAgainstBruteForce)
{
  const double lag = 2;
  std::mt19937 gen(20240531u);
  int inexact = 0;
  double worst_inner = 0;  // cells
  double worst_edge = 0;   // cells, first and last columns
  for (int trial = 0; trial < 300; ++trial) {
    const int nx = 2 + static_cast<int>(gen() % 39);
    const int ny = 1 + static_cast<int>(gen() % 40);
    const int count = 1 + static_cast<int>(gen() % (trial % 2 == 0 ? 6 : 60));
    std::vector<IPos> pts;
    for (int s = 0; s < count; ++s)
      pts.emplace_back(static_cast<int>(gen() % static_cast<unsigned>(nx)),
                       static_cast<int>(gen() % static_cast<unsigned>(ny)));
    Grid2D<AggradInfo> map(lag, lag, nx, ny, 0, 0, 1);
    std::vector<AggradInfo*> order;
    Network::danielsson(pts, map, order);
    ASSERT_TRUE(SortedInGridOrder(map, order)) << "trial " << trial;
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const double dch = map.getObject(i, j).dch;
        const double d = nearest(pts, i, j, lag, lag);
        // dch is the length of the offset to a real source.
        bool to_a_source = false;
        bool exact_expected = false;
        for (IPos const& p : pts) {
          const double to_p = std::hypot((i - p.i) * lag, (j - p.j) * lag);
          to_a_source = to_a_source || std::abs(dch - to_p) <= 1e-9;
          if (to_p != d) continue;
          exact_expected = exact_expected || p.j == j || (p.i == i && p.j > j && i > 0) ||
                           (p.i == i && p.j < j && i < nx - 1);
        }
        const std::string where = "trial " + std::to_string(trial) + ", cell (" +
                                  std::to_string(i) + ", " + std::to_string(j) + ")";
        EXPECT_TRUE(to_a_source) << where;
        EXPECT_GE(dch, d - 1e-9) << where;
        if (exact_expected) {
          EXPECT_NEAR(dch, d, 1e-9) << where;
        }
        const double excess = (dch - d) / lag;
        if (excess > 1e-9) ++inexact;
        double& worst = (i == 0 || i == nx - 1) ? worst_edge : worst_inner;
        worst = std::max(worst, excess);
      }
    }
  }
  // The cases the bounds stand for do occur: the worst found inside is a cell 4√2 cells from
  // its nearest source that keeps one 6 cells away (6 − 4√2 = 0.343), and in an end column a
  // cell 1 cell above its source that keeps one at (1, 2) from a neighbour (√5 − 1 = 1.236).
  EXPECT_GT(inexact, 0);
  EXPECT_LT(worst_inner, 0.35);
  EXPECT_LT(worst_edge, 1.25);
}

// Working buffers kept from call to call (as the flood keeps them): on maps of changing sizes
// and sources, seeded, the same indices, distances and order as a transform with buffers of its
// own. Regression guard for buffers left sized or filled by the previous map.
TEST(NetworkDistanceMap, KeptBuffersGiveTheSameMap)
{
  struct Case {
    const char* name;
    int nx, ny, sources;
  };
  const Case cases[] = {
      {"large first", 37, 23, 12}, {"one row", 41, 1, 3},   {"small", 4, 3, 1},
      {"large again", 37, 23, 40}, {"one column", 1, 9, 2}, {"wider", 60, 5, 7},
  };
  std::mt19937 gen(20261215u);
  Network::DistanceBuffersPtr buffers = Network::make_distance_buffers();
  for (Case const& c : cases) {
    std::vector<IPos> pts;
    for (int s = 0; s < c.sources; ++s)
      pts.emplace_back(static_cast<int>(gen() % static_cast<unsigned>(c.nx)),
                       static_cast<int>(gen() % static_cast<unsigned>(c.ny)));
    Grid2D<AggradInfo> fresh(2, 3, c.nx, c.ny, 0, 0, 1);
    Grid2D<AggradInfo> kept(2, 3, c.nx, c.ny, 0, 0, 1);
    std::vector<AggradInfo*> fresh_order;
    std::vector<AggradInfo*> kept_order(5, nullptr);  // replaced, whatever it held
    Network::danielsson(pts, fresh, fresh_order);
    Network::danielsson(pts, kept, kept_order, *buffers);
    ASSERT_EQ(kept_order.size(), fresh_order.size()) << c.name;
    for (std::size_t k = 0; k < fresh_order.size(); ++k) {
      EXPECT_EQ(grid_index(kept, kept_order[k]), grid_index(fresh, fresh_order[k]))
          << c.name << ", entry " << k;
    }
    for (int j = 0; j < c.ny; ++j) {
      for (int i = 0; i < c.nx; ++i) {
        AggradInfo const& a = fresh.getObject(i, j);
        AggradInfo const& b = kept.getObject(i, j);
        EXPECT_TRUE(a.i == b.i && a.j == b.j && a.dch == b.dch)
            << c.name << ", cell (" << i << ", " << j << ")";
      }
    }
  }
}
