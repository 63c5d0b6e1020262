// Erodibility maps on the domain: loading a map (constant, clamped, layered with undefined
// values, undefined throughout, not covering, refused), building one from the distance below the
// upper limit, and painting a band of raised erodibility along the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Domain.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "Point3D.hpp"
#include "TraceMessage.hpp"

namespace {

constexpr double max_erod = 2e-07;      // MAX_EROD_COEF

// "Erodibility map value at [i,j,k] is undefined and has been set to emap mean value".
std::string mean_line(int i, int j, int k)
{
  return debug_prefix + "Erodibility map value at [" + std::to_string(i) + "," + std::to_string(j) +
         "," + std::to_string(k) + "] is undefined and has been set to emap mean value\n";
}

// Every pillar's current erodibility, in grid order.
std::vector<double> erodibility_of(Domain const& d)
{
  std::vector<double> values;
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) values.push_back(d.getObject(i, j).erodibility());
  return values;
}

}  // namespace

// --- Loading a map -----------------------------------------------------------------------------

TEST(Domain, ConstantMapGivesEveryPillarOneValue)
{
  // A rotated, located domain and a map of 3e-08 on its very geometry: a one-value profile
  // everywhere (slice 1e30), largest and mean 3e-08 (no longer the default 4e-08), no message.
  TestDomain d(domain_grid(10, 20, 3, 2, 500, 600, 50, 20));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  ASSERT_EQ(d.getErodMax(), default_erod);
  EXPECT_TRUE(d.load_emap(EMap(d.getGrid(), 3e-08)));
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      DepositionSet const& p = d.getObject(i, j);
      EXPECT_EQ(p.erodibility_profile(), std::vector<double>{3e-08}) << i << j;
      EXPECT_EQ(p.erod_slice(), undefined_value) << i << j;
      EXPECT_EQ(p.erodibility(), 3e-08) << i << j;
    }
  }
  EXPECT_EQ(d.getErodMax(), 3e-08);
  EXPECT_DOUBLE_EQ(d.erod_mean(), 3e-08);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Domain, ErodMaxFollowsEveryLoadedMap)
{
  // Regression guard: the largest erodibility is the last map's, lower or higher, not the
  // default taken at construction.
  TestDomain d(domain_grid(10, 10, 2, 2));
  for (double e : {3e-08, 1e-08, 1.5e-07}) {
    EXPECT_TRUE(d.load_emap(EMap(d.getGrid(), e)));
    EXPECT_EQ(d.getErodMax(), e);
  }
}

TEST(Domain, MapValuesOutOfRangeAreClamped)
{
  // −1e-08 and a value that is not a number become 0, 5e-07 the maximum 2e-07, each with its
  // debug line; largest 2e-07, mean (0 + 2e-07 + 0) / 3.
  TestDomain d(domain_grid(10, 10, 3, 1));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  EMap map(d.getGrid());
  map.set_at(0, 0, -1e-08);
  map.set_at(1, 0, 5e-07);
  map.set_at(2, 0, std::nan(""));
  EXPECT_TRUE(d.load_emap(map));
  EXPECT_EQ(erodibility_of(d), (std::vector<double>{0, max_erod, 0}));
  const std::vector<std::string> expected = {
      debug_prefix +
          "Erodibility map value -1e-08 at [0,0,0] is < to minimal value and has been set "
          "to 0\n",
      debug_prefix +
          "Erodibility map value 5e-07 at [1,0,0] is > to maximal value and has been set "
          "to 2e-07\n",
      debug_prefix +
          "Erodibility map value nan at [2,0,0] is < to minimal value and has been set to "
          "0\n"};
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(d.getErodMax(), max_erod);
  EXPECT_DOUBLE_EQ(d.erod_mean(), max_erod / 3);
}

TEST(Domain, LayeredMapSettlesItsUndefinedValues)
{
  // 4 × 1 domain (zref 100) and a map on its lags with 3 layers 2 m apart, located at 101:
  // base = 101 − 2/2 − 100 = 0, layer k from 2k to 2k + 2 m. Map columns (× 1e-08, U undefined):
  //   node 0 [U, 2, 3]: layer 0 from the window, first defined in scan order: (1, 0) → 1;
  //   node 1 [1, U, 5]: layer 1 from the window: (0, 0) → 2;
  //   node 2 [U, U, U]: layer 0 (1, 0) → 1; layer 1 (3, 0) → 4; layer 2 (1, 0) → 5;
  //   node 3 [U, 4, U]: layer 0: window (2, 3) undefined, the layer above → 4; layer 2:
  //           window undefined, the settled layer below → 4.
  // Tops 0, 3, 5, 9: slices 0, 1, 2 and 4 clamped to 2. Largest 5e-08; mean 36e-08 / 12.
  TestDomain d(domain_grid(10, 10, 4, 1, 0, 0, 100));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  EMap map(10., 10., 2., 4, 1, 3);
  map.setLocation(0, 0, 101);
  const double values[4][3] = {{undefined_value, 2e-08, 3e-08},
                               {1e-08, undefined_value, 5e-08},
                               {undefined_value, undefined_value, undefined_value},
                               {undefined_value, 4e-08, undefined_value}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) map.set_at(i, 0, k, values[i][k]);
  const double tops[] = {0, 3, 5, 9};
  for (int i = 0; i < 4; ++i) d.getObject(i, 0)._ztop = tops[i];

  EXPECT_TRUE(d.load_emap(map));
  const std::vector<std::vector<double>> columns = {
      {1e-08, 2e-08, 3e-08}, {1e-08, 2e-08, 5e-08}, {1e-08, 4e-08, 5e-08}, {4e-08, 4e-08, 4e-08}};
  const int slices[] = {0, 1, 2, 2};
  for (int i = 0; i < 4; ++i) {
    DepositionSet const& p = d.getObject(i, 0);
    const std::size_t k = static_cast<std::size_t>(i);
    EXPECT_EQ(p.erodibility_profile(), columns[k]) << i;
    EXPECT_EQ(p.erod_slice(), 2) << i;
    EXPECT_EQ(p.erod_base(), 0) << i;
    EXPECT_EQ(p.erod_index(), slices[i]) << i;
    EXPECT_EQ(p.erodibility(), columns[k][static_cast<std::size_t>(slices[i])]) << i;
  }
  EXPECT_EQ(d.getErodMax(), 5e-08);
  EXPECT_DOUBLE_EQ(d.erod_mean(), 36e-08 / 12);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Domain, MapWithoutAnyValueGivesItsMeanZero)
{
  // Regression: the mean of no value is 0 (a grid's own mean answers 1e30, which would have been
  // clamped into 2e-07 everywhere). 4 × 3 pillars, 2 layers: one event per node at layer 0 (the
  // layer above takes the settled one below silently): 10 debug lines, "...", then nothing.
  TestDomain d(domain_grid(10, 10, 4, 3));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  EXPECT_TRUE(d.load_emap(EMap(10., 10., 1., 4, 3, 2)));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(d.getObject(i, j).erodibility_profile(), (std::vector<double>{0, 0})) << i << j;
  std::vector<std::string> expected;
  for (int n = 0; n < 10; ++n) expected.push_back(mean_line(n / 3, n % 3, 0));
  expected.push_back(debug_prefix + "...\n");
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(d.getErodMax(), 0);
  EXPECT_EQ(d.erod_mean(), 0);
}

TEST(Domain, MapNotCoveringTheDomainWarnsAndFills)
{
  // 13 × 1 domain, a map of one node (1e-08): nodes 1 to 12 are uncovered (warnings 1 to 10,
  // "..." for 11); node 1 finds (0, 0) in its window, nodes 2 to 12 nothing and take the mean
  // 1e-08 (debug lines for 2 to 11, "..." for 12). The two runs of lines are capped apart.
  TestDomain d(domain_grid(10, 10, 13, 1));
  d.tracing.setTraceLevel(TL_DEBUG);
  TraceCapture capture(d.tracing);
  EXPECT_TRUE(d.load_emap(EMap(10., 10., 1, 1, 0., 0., 1e-08)));
  EXPECT_EQ(erodibility_of(d), std::vector<double>(13, 1e-08));
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    if (i <= 10)
      expected.push_back(warning_prefix + "Domain not fully covered by Imported Emap at : " +
                         std::to_string(i) + " 0\n");
    if (i == 11) expected.push_back(warning_prefix + "...\n");
    if (i >= 2 && i <= 11) expected.push_back(mean_line(i, 0, 0));
    if (i == 12) expected.push_back(debug_prefix + "...\n");
  }
  EXPECT_EQ(capture.lines(), expected);
}

TEST(Domain, MapsThePillarsCannotHoldAreRefused)
{
  // Refused before any pillar changes: more layers than a pillar record holds (2^20); more
  // profile values than 2^28 over the domain's nodes. The largest layer count a record holds is
  // taken. A map of no layer cannot be made (GridParams refuses counts below 1).
  struct Case {
    const char* name;
    int nx, nz;
    std::string text;  // empty: accepted
  };
  const Case cases[] = {
      {"2^20 + 1 layers", 1, (1 << 20) + 1,
       "Erodibility map too large: 1048577 layers over 1 x 1 nodes"},
      {"3e8 profile values", 1000, 300000,
       "Erodibility map too large: 300000 layers over 1000 x 1 nodes"},
      {"2^20 layers", 1, 1 << 20, ""},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, c.nx, 1));
    TraceCapture capture(d.tracing);
    const std::string before = pillar_records(d);
    const bool loaded = d.load_emap(EMap(10., 10., 1., 1, 1, c.nz, 0., 0., 0., 1e-08));
    if (c.text.empty()) {
      EXPECT_TRUE(loaded) << c.name;
      EXPECT_EQ(d.getObject(0, 0).erodibility_profile().size(), static_cast<std::size_t>(c.nz));
      continue;
    }
    EXPECT_FALSE(loaded) << c.name;
    EXPECT_EQ(capture.lines(), std::vector<std::string>{error_prefix + c.text + "\n"}) << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
    EXPECT_EQ(d.getErodMax(), default_erod) << c.name;
  }
  EXPECT_TRUE(ThrowsInvariant([] { EMap(10., 10., 1., 1, 1, 0, 0., 0., 0., 1e-08); },
                              "nx >= 1 && ny >= 1 && nz >= 1 (nx = 1, ny = 1, nz = 0)",
                              "src/kernel/GridParams.cpp"));
}

// --- Built from the upper limit ----------------------------------------------------------------

TEST(Domain, ErodibilityFromTheDistanceBelowTheUpperLimit)
{
  // lo = 0.5·erod, hi = 1.5·erod (erod 4e-08: 2e-08 and 6e-08), each capped at 2e-07; lo at the
  // smallest distance d below the limit, hi at the largest, linear between:
  // e = (d·(hi − lo) + dmax·lo − dmin·hi) / (dmax − dmin). Tops 0; limits relative (U none).
  struct Case {
    const char* name;
    double erod;
    std::vector<double> limit;
    std::vector<double> water;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Every distance 10: dmax − dmin = 0, lo everywhere.
      {"all 10 m below", default_erod, {10, 10, 10}, {0, 0, 0}, {2e-08, 2e-08, 2e-08}},
      // 10 and 20 (the water counts: 22 − 2): lo and hi.
      {"10 and 20 m below", default_erod, {10, 22}, {0, 2}, {2e-08, 6e-08}},
      // (5·4e-08 + 10·2e-08 − 0·6e-08) / 10 = 4e-08.
      {"0, 5, 10: linear", default_erod, {0, 5, 10}, {0, 0, 0}, {2e-08, 4e-08, 6e-08}},
      // No limit, a limit under the top with water, 10 m: distances 0, 0, 10.
      {"above the limit counts as 0", default_erod, {undefined_value, 1, 10}, {0, 3, 0},
       {2e-08, 2e-08, 6e-08}},
      // erod 2e-07: lo 1e-07, hi 3e-07 beyond the maximum, 2e-07.
      {"hi capped", 2e-07, {10, 20}, {0, 0}, {1e-07, 2e-07}},
      // erod 5e-07: both beyond the maximum.
      {"both capped", 5e-07, {10, 20}, {0, 0}, {2e-07, 2e-07}},
      // A negative erod: both bounds 0.
      {"negative erod", -1e-08, {10, 20}, {0, 0}, {0, 0}},
  };
  for (Case const& c : cases) {
    const int n = static_cast<int>(c.limit.size());
    TestDomain d(domain_grid(10, 10, n, 1));
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      d.getObject(i, 0).set_zul_rel(c.limit[k]);
      d.getObject(i, 0).water_depth(c.water[k]);
    }
    // Twice: the scratch map of the first call serves the second alike.
    for (int run = 0; run < 2; ++run) {
      d.build_emap_zul(c.erod);
      for (int i = 0; i < n; ++i) {
        DepositionSet const& p = d.getObject(i, 0);
        ASSERT_EQ(p.erodibility_profile().size(), 1u) << c.name;
        EXPECT_NEAR(p.erodibility(), c.expected[static_cast<std::size_t>(i)], 1e-22)
            << c.name << ", node " << i << ", run " << run;
      }
      EXPECT_NEAR(d.getErodMax(), *std::max_element(c.expected.begin(), c.expected.end()),
                  1e-22)
          << c.name;
    }
  }
}

// --- Built along the channel -------------------------------------------------------------------

namespace {

// A channel through the given points (relative frame, m) 10 m wide.
struct BandChannel : Channel {
  BandChannel(MeanderCalculator const* mc, std::vector<Point3D> const& points)
      : Channel(mc, points)
  {
    _hw = 5;
  }
};

// Node (i, j)'s value in map.
double emap_at(EMap const& map, int i, int j)
{
  double v = 0;
  map.get_at(i, j, v);
  return v;
}

}  // namespace

TEST(Domain, ChannelBandRefusesANonPositiveWidth)
{
  TestDomain d(domain_grid(10, 10, 11, 11));
  const BandChannel channel(&d.calculator, {Point3D(50, 0, 0), Point3D(50, 100, 0)});
  struct Case {
    const char* name;
    double fx, fy;
  };
  const Case cases[] = {
      {"fx 0", 0, 1}, {"fy 0", 1, 0}, {"fx < 0", -1, 1}, {"fy NaN", 1, std::nan("")}};
  for (Case const& c : cases) {
    EMap map(2., 2., 3, 3, 0., 0., 7.);
    EXPECT_FALSE(d.get_emap_built_CP(map, &channel, default_erod, c.fx, c.fy)) << c.name;
    EXPECT_TRUE(map.isCompatibleWith(d.getGrid(), true)) << c.name;
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 11; ++j) EXPECT_EQ(emap_at(map, i, j), undefined_value) << c.name;
  }
  EMap map;
  EXPECT_TRUE(ThrowsInvariant([&] { d.get_emap_built_CP(map, nullptr, default_erod, 1, 1); },
                              "channel != NULL", domain_source));
}

TEST(Domain, ChannelBandRaisesTheErodibilityAlongTheCenterline)
{
  // 11 × 11 nodes 10 m apart; a channel 10 m wide along x = 50 from y = 0 to y = 100; fx = fy =
  // 1: sx = sy = 10 m. erod 4e-08: lo 2e-08, hi 6e-08; e = lo + (hi − lo)·exp(−u² − v²).
  // The same map from a two-point channel (its one segment painted), from three points (the
  // last segment painted too) and with a repeated point (a zero-length segment, skipped).
  const double lo = 2e-08;
  const double hi = 6e-08;
  struct Node {
    const char* name;
    int i, j;
    double expected;
  };
  const Node nodes[] = {
      {"on the centerline", 5, 0, hi},
      {"on the centerline at the last point", 5, 10, hi},
      {"1·sx across: e^−1", 6, 3, lo + (hi - lo) * std::exp(-1.0)},  // 3.47152e-08
      {"3·sx across: e^−9", 8, 5, lo + (hi - lo) * std::exp(-9.0)},
      {"3·sx across on the other side", 2, 5, lo + (hi - lo) * std::exp(-9.0)},
      {"beyond the box", 9, 5, lo},
      {"far", 0, 0, lo},
  };
  const std::vector<std::vector<Point3D>> channels = {
      {Point3D(50, 0, 0), Point3D(50, 100, 0)},
      {Point3D(50, 0, 0), Point3D(50, 50, 0), Point3D(50, 100, 0)},
      {Point3D(50, 0, 0), Point3D(50, 0, 0), Point3D(50, 100, 0)},
  };
  for (std::size_t c = 0; c < channels.size(); ++c) {
    TestDomain d(domain_grid(10, 10, 11, 11));
    const std::string before = pillar_records(d);
    const BandChannel channel(&d.calculator, channels[c]);
    EMap map;
    ASSERT_TRUE(d.get_emap_built_CP(map, &channel, default_erod, 1, 1)) << c;
    EXPECT_TRUE(map.isCompatibleWith(d.getGrid(), true));
    for (Node const& n : nodes)
      EXPECT_NEAR(emap_at(map, n.i, n.j), n.expected, 1e-22) << "channel " << c << ", " << n.name;
    EXPECT_EQ(pillar_records(d), before) << c;
  }
}

TEST(Domain, ChannelBandOfAnObliqueSegment)
{
  // One segment from (0, 0) to (40, 40) on 6 × 6 nodes 10 m apart, band fx = 1, fy = 2 (sx 10,
  // sy 20), erod 4e-08. Node (4, 0) at (40, 0): t = (40·40) / 3200 = 0.5, Q = (20, 20),
  // u = 2, v = −1: e = 2e-08 + 4e-08·e^−5. Node (5, 5) at (50, 50): t clamped to 1, Q = (40, 40),
  // u = 1, v = 0.5: e^−1.25.
  TestDomain d(domain_grid(10, 10, 6, 6));
  const BandChannel channel(&d.calculator, {Point3D(0, 0, 0), Point3D(40, 40, 0)});
  EMap map;
  ASSERT_TRUE(d.get_emap_built_CP(map, &channel, default_erod, 1, 2));
  EXPECT_NEAR(emap_at(map, 4, 0), 2e-08 + 4e-08 * std::exp(-5.0), 1e-22);
  EXPECT_NEAR(emap_at(map, 5, 5), 2e-08 + 4e-08 * std::exp(-1.25), 1e-22);
}
