// Imported surfaces and tectonic maps on the domain: nearest-node resampling with its windows and
// capped warnings, the four ways of reshaping the deposits to a surface and the refused modes,
// upper limits and the share below them, tectonic rates and their deformation, facies
// replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Domain.hpp"
#include "Fixtures.hpp"
#include "RecordLimit.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"

namespace {

using namespace example_facies;

// A surface (or map) on the domain's lags from the origin, nx × ny nodes, value 100·a + b at
// node (a, b): each value names its node.
template <class Grid>
Grid named_nodes(int nx, int ny)
{
  Grid g(10., 10., nx, ny);
  for (int a = 0; a < nx; ++a)
    for (int b = 0; b < ny; ++b) g.set_at(a, b, 100.0 * a + b);
  return g;
}

// The value a node at column i, row j of a 5 × 6 domain takes from a surface of nx columns and
// the window of half-width h: its own below nx, else the first defined value of the window in
// scan order, the one at (i − h, max(0, j − h)) as long as i − h < nx.
double scan_value(int i, int j, int nx, int h)
{
  if (i < nx) return 100.0 * i + j;
  return 100.0 * (i - h) + std::max(0, j - h);
}

// "Domain at {i j} not fully covered by Imported Surface at {i j}" for a surface on the domain's
// lags: the imported node is the domain's.
std::string surface_warning(int i, int j)
{
  const std::string at = std::to_string(i) + " " + std::to_string(j);
  return warning_prefix + "Domain at {" + at + "} not fully covered by Imported Surface at {" + at +
         "}\n";
}

// Three pillars of 2.004 m of Overbank laid at age 1 (2 m of units, 4 mm carried), zref 100; the
// middle one under 1 m of water.
struct ThreePillars : TestDomain {
  ThreePillars() : TestDomain(domain_grid(10, 10, 3, 1, 0, 0, 100))
  {
    for (int i = 0; i < 3; ++i) getObject(i, 0).deposit_thickness(2.004, OB, 1, &balance);
    getObject(1, 0).water_depth(1);
  }
  // A surface on the domain's grid with the given geographic elevations.
  Topo surface(std::vector<double> const& z) const
  {
    Topo s(getGrid());
    for (int i = 0; i < 3; ++i) s.set_at(i, 0, z[static_cast<std::size_t>(i)]);
    return s;
  }
};

}  // namespace

// --- Resampling --------------------------------------------------------------------------------

TEST(Domain, SurfaceOnTheDomainsGridGivesEveryNodeItsOwnValue)
{
  // A rotated, located domain (zref 100) and a surface on its very geometry: node (i, j) takes
  // 100 + i + 10·j − 100, without a message even at the debug level. The same with a surface one
  // column and one row larger, whose nodes are found through the geographic frame.
  TestDomain d(domain_grid(10, 20, 4, 3, 1000, 2000, 100, 30));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  for (int extra = 0; extra < 2; ++extra) {
    GridParams grid = d.getGrid();
    grid.reset(10., 20., 4 + extra, 3 + extra);
    Topo surface(grid);
    for (int i = 0; i < 4 + extra; ++i)
      for (int j = 0; j < 3 + extra; ++j) surface.set_at(i, j, 100.0 + i + 10 * j);
    Topo result;
    ASSERT_TRUE(d.migrate_topo(surface, result)) << extra;
    EXPECT_TRUE(result.isCompatibleWith(d.getGrid(), true));
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        result.get_at(i, j, v);
        EXPECT_EQ(v, i + 10.0 * j) << extra << ": " << i << ", " << j;
      }
    }
  }
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Domain, ShortSurfaceFillsFromItsWindowInScanOrder)
{
  // A 5 × 6 domain and surfaces on its lags stopping one or two columns short. An uncovered node
  // takes the first defined value of its 5 × 5 window in scan order: column i − 2 (not the
  // nearest border column i − 1), row max(0, j − 2). Warnings in the order i outer, j inner:
  // one short, 6 nodes and 6 lines; two short, 12 nodes: 10 lines, then "...", then none.
  struct Case {
    const char* name;
    int columns;
    int uncovered;
  };
  const Case cases[] = {{"one short", 4, 6}, {"two short", 3, 12}};
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 5, 6));
    TraceCapture capture(d.tracing);
    const Topo surface = named_nodes<Topo>(c.columns, 6);
    // Twice: the cap starts again at every call.
    for (int run = 0; run < 2; ++run) {
      capture.clear();
      Topo result;
      ASSERT_TRUE(d.migrate_topo(surface, result)) << c.name;
      for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 6; ++j) {
          double v = 0;
          result.get_at(i, j, v);
          EXPECT_EQ(v, scan_value(i, j, c.columns, 2)) << c.name << " (" << i << ", " << j << ")";
        }
      }
      std::vector<std::string> expected;
      for (int k = 0; k < std::min(c.uncovered, 10); ++k)
        expected.push_back(surface_warning(c.columns + k / 6, k % 6));
      if (c.uncovered > 10) expected.push_back(warning_prefix + "...\n");
      EXPECT_EQ(capture.lines(), expected) << c.name << ", run " << run;
    }
  }
}

TEST(Domain, SurfaceThreeColumnsShortFailsWithNoPillarChanged)
{
  // Columns 0 and 1 only: node (4, 0) scans columns 2 to 6 and finds nothing. The warnings of
  // (2, 0) … (3, 3), "..." for (3, 4), then the error; load_topo and load_zul add theirs.
  TestDomain d(domain_grid(10, 10, 5, 6));
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 5; ++i) d.getObject(i, j).deposit_thickness(1, OB, 1, &d.balance);
  const std::string before = pillar_records(d);
  TraceCapture capture(d.tracing);
  const Topo surface = named_nodes<Topo>(2, 6);

  Topo result;
  EXPECT_FALSE(d.migrate_topo(surface, result));
  std::vector<std::string> expected;
  for (int k = 0; k < 10; ++k) expected.push_back(surface_warning(2 + k / 6, k % 6));
  expected.push_back(warning_prefix + "...\n");
  expected.push_back(error_prefix + "At Domain location {4 0} the topography is not defined!\n");
  EXPECT_EQ(capture.lines(), expected);
  // The nodes written before the failure stay in the result.
  double v = 0;
  result.get_at(3, 5, v);
  EXPECT_EQ(v, 103);
  result.get_at(4, 0, v);
  EXPECT_EQ(v, undefined_value);

  struct Call {
    const char* name;
    bool (*call)(Domain&, Topo const&);
    const char* text;
  };
  const Call calls[] = {
      {"load_topo",
       [](Domain& dom, Topo const& s) { return dom.load_topo(s, SURF_AGGR, 2, FILL_LEVEE); },
       "Cannot migrate input topography!"},
      {"load_zul", [](Domain& dom, Topo const& s) { return dom.load_zul(s); },
       "Cannot migrate input upper limit topography!"},
  };
  for (Call const& c : calls) {
    capture.clear();
    EXPECT_FALSE(c.call(d, surface)) << c.name;
    ASSERT_EQ(capture.lines().size(), 13u) << c.name;
    EXPECT_EQ(capture.lines().back(), error_prefix + c.text + "\n") << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
    EXPECT_EQ(d.getObject(0, 0).getZulRel(), undefined_value) << c.name;
  }
}

TEST(Domain, FarOrDegenerateSurfaceFindsNothing)
{
  // Regression: the rounded coordinates were turned into ints whatever their size. A surface
  // located 1e13 m away, or with a lag of 0 (infinite or undefined coordinates), lies off the
  // grid; its window cannot be scanned and finds nothing. The warning still shows where the node
  // fell.
  struct Case {
    const char* name;
    double dx, x;
  };
  const Case cases[] = {{"far away", 10, 1e13}, {"lag 0", 0, 0}};
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 2, 1));
    TraceCapture capture(d.tracing);
    Topo surface(c.dx, 10., 3, 3, 0., 0., 5.);
    surface.setLocation(c.x, 0, 0);
    Point2D at = d.grid2Geo(0, 0);
    surface.geo2Grid(at, true);
    Topo result;
    EXPECT_FALSE(d.migrate_topo(surface, result)) << c.name;
    const std::vector<std::string> expected = {
        warning_prefix + "Domain at {0 0} not fully covered by Imported Surface at {" +
            streamed_text(at) + "}\n",
        error_prefix + "At Domain location {0 0} the topography is not defined!\n"};
    EXPECT_EQ(capture.lines(), expected) << c.name;

    capture.clear();
    TectoMap map(c.dx, 10., 3, 3, 0., 0., 0.5);
    map.setLocation(c.x, 0, 0);
    EXPECT_FALSE(d.load_tecto(map)) << c.name;
    ASSERT_EQ(capture.lines().size(), 2u) << c.name;
    EXPECT_EQ(capture.lines()[1],
              error_prefix + "At location iX=0,iY=0 the tectonic value is not defined!\n")
        << c.name;
  }
}

// --- Reshaping the deposits --------------------------------------------------------------------

TEST(Domain, EveryModeReshapesTheDeposits)
{
  // Three pillars of 2 m (zref 100), the middle one under 1 m of water (surface with water at
  // 3 m). Elevations below are relative; thicknesses are taken before any change.
  //   REPL [1.5, 2.5, 3]: (0) erodes 0.5; (1) 3 − 2.5 = 0.5 eroded though the surface lies above
  //     its top: the water stays and the water surface ends at 2.5; (2) gains 1 m of Levee.
  //   AGGR: only (2) gains 1 m.   EROD_DOWN: only (0) and (1) lose 0.5 m.
  //   EROD_UP [0.5, 1, −1]: the base rises to 0.5 and 1; z below the bottom changes nothing.
  // Erosions from the top are booked (Overbank, class 3), from the base not.
  struct Case {
    const char* name;
    SurfMode mode;
    std::vector<double> z;  // geographic
    std::vector<double> bottom, top;
    double eroded;  // booked, m
  };
  const Case cases[] = {
      {"REPL", SURF_REPL, {101.5, 102.5, 103}, {0, 0, 0}, {1.5, 1.5, 3}, 1.0},
      {"AGGR", SURF_AGGR, {101.5, 102.5, 103}, {0, 0, 0}, {2, 2, 3}, 0},
      {"EROD_DOWN", SURF_EROD_DOWN, {101.5, 102.5, 103}, {0, 0, 0}, {1.5, 1.5, 2}, 1.0},
      {"EROD_UP", SURF_EROD_UP, {100.5, 101, 99}, {0.5, 1, 0}, {2, 2, 2}, 0},
  };
  for (Case const& c : cases) {
    ThreePillars d;
    EXPECT_TRUE(d.load_topo(d.surface(c.z), c.mode, 5, FILL_LEVEE)) << c.name;
    for (int i = 0; i < 3; ++i) {
      DepositionSet const& p = d.getObject(i, 0);
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_NEAR(p._zbot, c.bottom[k], 1e-9) << c.name << ", pillar " << i;
      EXPECT_NEAR(p._ztop, c.top[k], 1e-9) << c.name << ", pillar " << i;
    }
    EXPECT_EQ(d.getObject(1, 0).water_depth(), 1) << c.name;
    EXPECT_NEAR(d.balance.eroded(OB.granulo_class()), c.eroded, 1e-9) << c.name;
    if (c.top[2] == 3) {
      // The new deposit: Levee of its default class at the given age.
      DepositionSet const& p = d.getObject(2, 0);
      const Facies levee(FACIES_LV_ID, QV_UNKNOWN_REAL_VALUE);
      EXPECT_EQ(p._units.back().facies().facies_full_id(), levee.facies_full_id()) << c.name;
      EXPECT_EQ(p.age(), 5u) << c.name;
    }
  }
}

TEST(Domain, SurfaceThatAsksForNothingChangesNothing)
{
  // The surface at every top with water (REPL, AGGR, EROD_DOWN) or at or below every bottom
  // (EROD_UP): each pillar keeps its record byte for byte, its 4 mm residual included (an
  // erosion of 0 handed to the pillar would have forgotten it).
  struct Case {
    const char* name;
    SurfMode mode;
    std::vector<double> z;
  };
  const Case cases[] = {{"REPL at the water surface", SURF_REPL, {102, 103, 102}},
                        {"AGGR at the water surface", SURF_AGGR, {102, 103, 102}},
                        {"AGGR below", SURF_AGGR, {101, 101, 90}},
                        {"EROD_DOWN at the water surface", SURF_EROD_DOWN, {102, 103, 102}},
                        {"EROD_DOWN above", SURF_EROD_DOWN, {103, 104, 110}},
                        {"EROD_UP at and below the bottom", SURF_EROD_UP, {100, 99, 50}}};
  for (Case const& c : cases) {
    ThreePillars d;
    const std::string before = pillar_records(d);
    EXPECT_TRUE(d.load_topo(d.surface(c.z), c.mode, 5, FILL_LEVEE)) << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
    EXPECT_NEAR(d.getObject(0, 0).residual(), 0.004, 1e-12) << c.name;
  }
}

TEST(Domain, RefusedModesChangeNothing)
{
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"SURF_EXCD", SURF_EXCD,
       {error_prefix + "SURF_EXCD mode not supported to replace topography!\n"}},
      {"mode 5", 5, {error_prefix + "Unknown mode (5) to replace topography!\n"}},
      {"mode -1", -1, {error_prefix + "Unknown mode (-1) to replace topography!\n"}},
  };
  for (Case const& c : cases) {
    ThreePillars d;
    TraceCapture capture(d.tracing);
    const std::string before = pillar_records(d);
    EXPECT_FALSE(d.load_topo(d.surface({110, 110, 110}), static_cast<SurfMode>(c.mode), 5,
                             FILL_LEVEE))
        << c.name;
    EXPECT_EQ(capture.lines(), c.lines) << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
  }
}

TEST(Domain, FaciesAboveThirteenRefusedBeforeAnyPillar)
{
  // 14 and 15, the ids the enumeration's range holds beyond its last facies.
  for (int id : {14, 15}) {
    ThreePillars d;
    const std::string before = pillar_records(d);
    const FillingFacies facies = static_cast<FillingFacies>(id);
    const Topo surface = d.surface({110, 110, 110});
    EXPECT_TRUE(ThrowsInvariant([&] { d.load_topo(surface, SURF_AGGR, 5, facies); },
                                "family < number_of_facies()", "src/kernel/Facies.cpp"))
        << id;
    EXPECT_TRUE(ThrowsInvariant([&] { d.replace_facies(facies); }, "family < number_of_facies()",
                                "src/kernel/Facies.cpp"))
        << id;
    EXPECT_EQ(pillar_records(d), before) << id;
  }
}

TEST(Domain, ReplaceFaciesKeepsThicknessAndAges)
{
  // Point Bar over Overbank becomes Channel Fill of its default class throughout.
  TestDomain d(domain_grid(10, 10, 2, 1));
  for (int i = 0; i < 2; ++i) {
    d.getObject(i, 0).deposit_thickness(0.4 + i, OB, 2, &d.balance);
    d.getObject(i, 0).deposit_thickness(0.3, PB, 6, &d.balance);
  }
  EXPECT_TRUE(d.replace_facies(FILL_CHANNEL_FILL));
  const Facies fill(FACIES_CF_ID, QV_UNKNOWN_REAL_VALUE);
  for (int i = 0; i < 2; ++i) {
    DepositionSet const& p = d.getObject(i, 0);
    EXPECT_NEAR(p._ztop, 0.7 + i, 1e-9) << i;
    EXPECT_EQ(p.age(), 6u) << i;
    ASSERT_FALSE(p._units.empty());
    for (DepositionUnit const& u : p._units)
      EXPECT_EQ(u.facies().facies_full_id(), fill.facies_full_id()) << i;
  }
}

// --- Upper limit -------------------------------------------------------------------------------

TEST(Domain, UpperLimitTakesTheSurfaceRelativeToZref)
{
  ThreePillars d;
  EXPECT_TRUE(d.load_zul(d.surface({105, 101.5, 99})));
  const double expected[] = {5, 1.5, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.getObject(i, 0).getZulRel(), expected[i]) << i;
    EXPECT_EQ(d.getObject(i, 0).getZulGeo(), 100 + expected[i]) << i;
  }
}

TEST(Domain, ShareBelowTheUpperLimit)
{
  // 40 × 25 = 1000 pillars on tops 0. p = 100·count / 1000, 1 when below 1, else truncated.
  struct Case {
    const char* name;
    int below;         // pillars (grid order) given a limit 1 m above their top
    double limit;      // the others' limit (1e30: none)
    double water;      // water depth on every pillar
    int expected;
  };
  const Case cases[] = {
      {"no limit", 0, undefined_value, 0, 0},
      {"one node of 1000: 0.1 % raised to 1", 1, undefined_value, 0, 1},
      {"999 of 1000: 99.9 % truncated", 999, undefined_value, 0, 99},
      {"every node", 1000, undefined_value, 0, 100},
      {"others at their top: not strictly below", 10, 0, 0, 1},
      {"water reaching the limit", 1000, undefined_value, 1, 0},
      {"limits under the top", 0, -2, 0, 0},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 40, 25));
    int k = 0;
    for (int j = 0; j < 25; ++j) {
      for (int i = 0; i < 40; ++i, ++k) {
        DepositionSet& p = d.getObject(i, j);
        p.set_zul_rel(k < c.below ? 1.0 : c.limit);
        if (c.water > 0) p.water_depth(c.water);
      }
    }
    EXPECT_EQ(d.upper_limit_zul(), c.expected) << c.name;
  }
}

// --- Tectonics ---------------------------------------------------------------------------------

TEST(Domain, TectonicMapOneColumnShortFillsFromItsWindow)
{
  // A 5 × 6 domain, a map of 4 columns: the nodes of column 4 take the first defined value of
  // their 3 × 3 window, at (3, max(0, j − 1)), with one warning each.
  TestDomain d(domain_grid(10, 10, 5, 6));
  TraceCapture capture(d.tracing);
  EXPECT_TRUE(d.load_tecto(named_nodes<TectoMap>(4, 6)));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_EQ(d.getObject(i, j).tecto_rate(), scan_value(i, j, 4, 1)) << i << ", " << j;
  ASSERT_EQ(capture.lines().size(), 6u);
  EXPECT_EQ(capture.lines()[0],
            warning_prefix + "Domain not fully covered by Imported Tectonic Map at : 4 0\n");
  EXPECT_EQ(capture.lines()[5],
            warning_prefix + "Domain not fully covered by Imported Tectonic Map at : 4 5\n");
}

TEST(Domain, TectonicMapTwoColumnsShortChangesNoRate)
{
  // Node (4, 0) scans columns 3 to 5 of a map of 3: nothing. No rate is set, not even those
  // found before.
  TestDomain d(domain_grid(10, 10, 5, 6));
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 5; ++i) d.getObject(i, j).tecto_rate(0.25);
  TraceCapture capture(d.tracing);
  EXPECT_FALSE(d.load_tecto(named_nodes<TectoMap>(3, 6)));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().back(),
            error_prefix + "At location iX=4,iY=0 the tectonic value is not defined!\n");
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.getObject(i, j).tecto_rate(), 0.25) << i << j;
}

TEST(Domain, TectonicRatesMoveBottomAndTop)
{
  // Rates 0.5 and −0.25 m per iteration: over 4 iterations +2 m and −1 m; over 0 nothing.
  TestDomain d(domain_grid(10, 10, 2, 1));
  TectoMap rates(d.getGrid());
  rates.set_at(0, 0, 0.5);
  rates.set_at(1, 0, -0.25);
  ASSERT_TRUE(d.load_tecto(rates));
  for (int i = 0; i < 2; ++i) d.getObject(i, 0).deposit_thickness(1, OB, 1, &d.balance);
  const std::string before = pillar_records(d);
  d.apply_tecto(0);
  EXPECT_EQ(pillar_records(d), before);
  d.apply_tecto(4);
  EXPECT_EQ(d.getObject(0, 0)._zbot, 2);
  EXPECT_NEAR(d.getObject(0, 0)._ztop, 3, 1e-12);
  EXPECT_EQ(d.getObject(1, 0)._zbot, -1);
  EXPECT_NEAR(d.getObject(1, 0)._ztop, 0, 1e-12);
}

// --- What shaped the ground --------------------------------------------------------------------

TEST(Domain, WhatShapedTheGroundDrivesTheThicknessesItCanAccountFor)
{
  // Regression: a channel erosion of 6.7e22 m on ground a tectonic map of 1e20 m per iteration
  // had lifted, or of 180001 m across a new topography with a 180000 m cliff, named the overbank
  // and channel keys (AG_OB_DIST 2, AG_OB_NORM_MEAN 0.1, ...) as what drove it.
  // Two pillars (zref 0). A surface named by its keys raises pillar 0 by 30 m (SURF_AGGR at 30
  // and −90 m): relief h = 30 − (−90) = 120 m. Rates 0.5 and −0.25 m per iteration applied over
  // 1000 iterations: d = 0.5 · 1000 = 500 m, the two pillars now 500 + 30 − (−250) = 780 m apart,
  // within the 2·d + h = 1120 m the inputs can account for. An input is named when its reach
  // (2·d = 1000 m, h = 120 m) is at least half the thickness.
  TestDomain d(domain_grid(10, 10, 2, 1));
  Topo surface(d.getGrid());
  surface.set_at(0, 0, 30);
  surface.set_at(1, 0, -90);
  ASSERT_TRUE(d.load_topo(surface, SURF_AGGR, 1, FILL_OVERBANK, "NEW_TOPO t.t2q, NEW_TOPO_MODE 2"));
  TectoMap rates(d.getGrid());
  rates.set_at(0, 0, 0.5);
  rates.set_at(1, 0, -0.25);
  ASSERT_TRUE(d.load_tecto(rates, "TECTO_FILE k.t2q"));
  d.apply_tecto(1000);
  EXPECT_NEAR(d.getObject(0, 0)._ztop - d.getObject(1, 0)._ztop, 780, 1e-9);

  iParameters const* p = d.calc()->params();
  const std::string tecto =
      "TECTO_FILE k.t2q (rates up to 0.5 m per iteration, 500 m of deformation so far)";
  const std::string relief = "NEW_TOPO t.t2q, NEW_TOPO_MODE 2 (a relief of 120 m)";
  struct Row {
    const char* name;
    RecordEvent event;
    double th;
    std::string keys;
  };
  const Row rows[] = {
      {"within the map's reach", RE_OVERBANK, 2000, tecto},
      {"just beyond it", RE_OVERBANK, 2000.5, record_event_keys(p, RE_OVERBANK, false, 0)},
      {"within both reaches", RE_CHANNEL, 240, tecto + ", and " + relief},
      {"within both, a splay", RE_SPLAY, 100, tecto + ", and " + relief},
      {"a drape, not from the ground", RE_DRAPE, 10, record_event_keys(p, RE_DRAPE, false, 0)},
      {"no number", RE_WETLAND, std::nan(""), record_event_keys(p, RE_WETLAND, false, 0)},
      {"no surface being laid", RE_TOPOGRAPHY, 10, "the imported surface"},
  };
  for (Row const& row : rows) EXPECT_EQ(d.thickness_keys(row.event, row.th), row.keys) << row.name;

  // A surface refused on its way names its own keys, which do not outlive it; its relief (a
  // constant surface: none) is not kept. Pillar 0 lies at 30 + 500 = 530 m: a surface at
  // −99471 m asks 530 + 99471 = 100001 m of it.
  const Topo deep(d.getGrid(), -99471);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { d.load_topo(deep, SURF_EROD_DOWN, 2, FILL_UNDEFINED, "ZUL_TOPO -99471, ZUL_TYPE 2"); },
      "topography erosion at node (0, 0): 100001 m in one erosion, more than the 100000 m one "
      "erosion may remove; driven by ZUL_TOPO -99471, ZUL_TYPE 2"));
  EXPECT_EQ(d.thickness_keys(RE_TOPOGRAPHY, 1e6), "the imported surface");
  EXPECT_EQ(d.thickness_keys(RE_CHANNEL, 240), tecto + ", and " + relief);
}
