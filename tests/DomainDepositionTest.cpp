// Deposition over the grid: wetland in the low dry plain, drapes on the dry pillars, a uniform
// layer, point bars where the channel has left, the whole-grid elevation extremes, and the same
// sequence of grid operations giving the same pillars twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "Domain.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "Flow.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

// The thickness laid on a pillar since it stood at top_before with no residual: the whole
// centimetres that became units plus the remainder it carries.
double laid(DepositionSet const& p, double top_before)
{
  return p._ztop - top_before + p.residual();
}

// The facies bytes (id and grain class) of a pillar's units, bottom first.
std::vector<int> unit_bytes(DepositionSet const& p)
{
  std::vector<int> bytes;
  for (DepositionUnit const& u : p._units) bytes.push_back(u.facies().facies_full_id());
  return bytes;
}

// The full byte of facies id with grain class c.
int byte_of(int id, int c) { return id | (c << QV_GRANULO_OFFSET); }

// A flow record of the standard shares: width 30 m, mean depth 2 m (flow height H = 3 m in the
// fluvial system), u0 1 m/s, u1 0.2 m/s, friction 0.01.
Flow standard_flow(DomainServices const& s)
{
  Flow f(&s.calculator);
  f.init_flow(30, 2, 1.0, 0.2, 0.01, s.parameters.getSedVolumes());
  return f;
}

}  // namespace

// --- Wetland -----------------------------------------------------------------------------------

TEST(Domain, WetlandFillsTheDryPlainBelowAQuantile)
{
  // 4 × 2 pillars: row 0 dry with tops 4, 2, 3, 1 (grid order), row 1 under 1 m of water on
  // tops 0. Sorted dry tops 1, 2, 3, 4 (n = 4).
  // dt 10, rate 0.05, factor 0.6: f = 1 − e^−0.5 = 0.3934693402873666; a pillar d below ref gets
  // d·f·0.6·0.1 = d·0.023608160417241996 m.
  const double per_metre = (1 - std::exp(-0.5)) * 0.6 * 0.1;
  struct Case {
    const char* name;
    double quantile;
    std::vector<double> depth;  // below ref, row 0 in grid order (0: nothing)
  };
  const Case cases[] = {
      // k = trunc(0.5·4) = 2, ref = 3: tops 2 and 1 get 1 and 2 (the median as reference).
      {"quantile 0.5", 0.5, {0, 1, 0, 2}},
      // k = 4 reaches n: n − 1 = 3, ref = the highest dry top 4; the highest gets none.
      {"quantile 1", 1.0, {0, 2, 1, 3}},
      {"quantile above 1 taken as 1", 3.0, {0, 2, 1, 3}},
      // k = trunc(0.4) = 0, ref = the lowest top: nothing lies below it.
      {"quantile 0.1", 0.1, {0, 0, 0, 0}},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 4, 2));
    const double tops[] = {4, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
      d.getObject(i, 0)._ztop = tops[i];
      d.getObject(i, 1).water_depth(1);
    }
    const std::string wet_before = binary_record(d.getObject(0, 1));
    d.deposit_wetland(10, c.quantile, 0.05, 0.6, 5);
    for (int i = 0; i < 4; ++i) {
      DepositionSet const& p = d.getObject(i, 0);
      const double expected = c.depth[static_cast<std::size_t>(i)] * per_metre;
      EXPECT_NEAR(laid(p, tops[i]), expected, 1e-12) << c.name << ", pillar " << i;
      if (expected > 0) {
        EXPECT_EQ(unit_bytes(p), std::vector<int>{byte_of(FACIES_WL_ID, 0)}) << c.name << i;
        EXPECT_EQ(p.age(), 5u) << c.name;
      }
      EXPECT_EQ(binary_record(d.getObject(i, 1)), wet_before) << c.name << ", wet " << i;
    }
  }
}

TEST(Domain, WetlandLaysNothingWithoutRankOrTime)
{
  // Every pillar under water: no dry top to rank. And a dt or quantile that is not above 0, NaN
  // included (no int is made of a NaN rank).
  struct Case {
    const char* name;
    bool all_wet;
    double dt, quantile;
  };
  const Case cases[] = {
      {"all wet", true, 10, 0.5},
      {"quantile 0", false, 10, 0},
      {"quantile < 0", false, 10, -1},
      {"dt 0", false, 0, 0.5},
      {"dt < 0", false, -3, 0.5},
      {"dt NaN", false, not_a_number, 0.5},
      {"quantile NaN", false, 10, not_a_number},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 3, 2));
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 3; ++i) {
        d.getObject(i, j)._ztop = i + 2 * j;
        if (c.all_wet) d.getObject(i, j).water_depth(0.5);
      }
    }
    const std::string before = pillar_records(d);
    d.deposit_wetland(c.dt, c.quantile, 0.05, 0.6, 1);
    EXPECT_EQ(pillar_records(d), before) << c.name;
  }
}

TEST(Domain, WetlandRanksEqualTopsAlike)
{
  // Dry tops 2, 1, 2, 1: ranked 1, 1, 2, 2 (equal tops in any order give the same values).
  // Quantile 0.5: k = 2, ref = 2; both pillars at 1 get 1·f·factor·0.1, those at 2 nothing, and
  // two runs give the same pillars byte for byte.
  const double per_metre = (1 - std::exp(-0.5)) * 0.6 * 0.1;
  TestDomain a(domain_grid(10, 10, 4, 1));
  TestDomain b(domain_grid(10, 10, 4, 1));
  for (Domain* d : {static_cast<Domain*>(&a), static_cast<Domain*>(&b)}) {
    const double tops[] = {2, 1, 2, 1};
    for (int i = 0; i < 4; ++i) d->getObject(i, 0)._ztop = tops[i];
    d->deposit_wetland(10, 0.5, 0.05, 0.6, 2);
  }
  EXPECT_NEAR(laid(a.getObject(1, 0), 1), per_metre, 1e-12);
  EXPECT_NEAR(laid(a.getObject(3, 0), 1), per_metre, 1e-12);
  EXPECT_TRUE(a.getObject(0, 0)._units.empty());
  EXPECT_TRUE(a.getObject(2, 0)._units.empty());
  EXPECT_EQ(pillar_records(a), pillar_records(b));
}

// --- Drapes and uniform layers -----------------------------------------------------------------

TEST(Domain, PelagicDrapeOnDryPillarsByTheSystem)
{
  // dt 100, rate 2: 100·2 / 10000 = 0.02 m, two centimetre codes, grain class 0 (grain size 0),
  // Draping in the fluvial system and Pelagic in the turbidite one; the wet pillar keeps its
  // record.
  struct Case {
    const char* name;
    bool turbidite;
    int id;
  };
  const Case cases[] = {{"fluvial", false, FACIES_DR_ID}, {"turbidite", true, FACIES_PL_ID}};
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 3, 1));
    use_system(d.parameters, c.turbidite);
    d.getObject(1, 0).water_depth(0.4);
    const std::string wet_before = binary_record(d.getObject(1, 0));
    d.deposit_pel_drap(100, 2, 4);
    for (int i : {0, 2}) {
      DepositionSet const& p = d.getObject(i, 0);
      EXPECT_NEAR(p._ztop, 0.02, 1e-12) << c.name;
      ASSERT_EQ(p._units.size(), 1u) << c.name;
      EXPECT_EQ(p._units[0].thick_code(), 2) << c.name;
      EXPECT_EQ(unit_bytes(p), std::vector<int>{byte_of(c.id, 0)}) << c.name;
      EXPECT_EQ(p.age(), 4u) << c.name;
    }
    EXPECT_EQ(binary_record(d.getObject(1, 0)), wet_before) << c.name;
  }
}

TEST(Domain, PelagicDrapeRefusesATimeOrRateNotAboveZero)
{
  struct Case {
    const char* name;
    double dt, rate;
  };
  const Case cases[] = {{"dt 0", 0, 2},           {"rate 0", 100, 0},
                        {"dt < 0", -1, 2},         {"rate < 0", 5, -2},
                        {"dt NaN", not_a_number, 2}, {"rate NaN", 100, not_a_number}};
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 2, 2));
    const std::string before = pillar_records(d);
    EXPECT_TRUE(ThrowsInvariant([&] { d.deposit_pel_drap(c.dt, c.rate, 1); },
                                "dt > 0 && pel_drap_int > 0", domain_source))
        << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
  }
}

TEST(Domain, UniformLayerOnEveryPillarWetOrDry)
{
  // 0.3 m of Overbank (class 3) on a dry and a wet pillar: 30 codes each, the water depth kept.
  // A thickness not above 0 lays nothing.
  TestDomain d(domain_grid(10, 10, 2, 1));
  d.getObject(1, 0).water_depth(2);
  const std::string before = pillar_records(d);
  d.deposit_uniform_thickness(0.0, OB, 3);
  d.deposit_uniform_thickness(-0.5, OB, 3);
  EXPECT_EQ(pillar_records(d), before);

  d.deposit_uniform_thickness(0.3, OB, 3);
  for (int i = 0; i < 2; ++i) {
    DepositionSet const& p = d.getObject(i, 0);
    EXPECT_NEAR(p._ztop, 0.3, 1e-12) << i;
    ASSERT_EQ(p._units.size(), 1u) << i;
    EXPECT_EQ(p._units[0].thick_code(), 30) << i;
    EXPECT_EQ(unit_bytes(p), std::vector<int>{OB.facies_full_id()}) << i;
  }
  EXPECT_EQ(d.getObject(1, 0).water_depth(), 2);
}

TEST(Domain, LayersBeyondAPillarsBoundsStopWithTheEventAndTheNode)
{
  // Each row lays one layer over a fresh 4 × 2 domain (pillars empty at age 0) whose row 0 is
  // dry with tops 4, 2, 3, 1 and row 1 under 1 m of water. The refused pillar keeps its record;
  // the message names the event, the node and the bound.
  //   drapes: dt·rate / 10000 = 2e7·100 / 10000 = 2e5 m > 1e5 m;
  //   late layers: 10000001 iterations after the top at age 0 > 1e7;
  //   wetland (dt 10, quantile 0.5: ref = 3): the first dry pillar below ref in grid order is
  //   (1, 0), laying 1·(1 − e^−0.5)·0.6·0.1 = 0.0236 m, two whole centimetres;
  //   point bars on (0, 1), which the channel has left under 1 m of water: 1 m up to its old
  //   water surface, or the profile of the standard flow up to it;
  //   a topography at 3e5 m (geographic, zref 0) laid (SURF_AGGR) on (0, 0), the first pillar
  //   load_topo walks: 3e5 − 4 = 299996 m; one at −3e5 m eroded down to (SURF_EROD_DOWN):
  //   4 − (−3e5) = 300004 m; its base raised to 3e5 m (SURF_EROD_UP): 3e5 − 0 m.
  // (Regression: the point bars and the topography reached the pillar's own bounds, whose
  // invariant texts name neither the event nor the node.)
  struct Case {
    const char* name;
    bool turbidite;
    std::function<void(TestDomain&)> lay;
    int i, j;  // the refused node
    std::string head;
    RecordEvent event;
    bool span;  // a time span refused (the laid age 10000001), else a thickness
  };
  const std::string late = " at age 10000001: 10000001 iterations since its top (age 0), more "
                           "than the 10000000 one deposit may bridge";
  auto thick = [](std::string const& th) {
    return ": " + th + " m in one deposit, more than the 100000 m one deposit may lay";
  };
  const Case cases[] = {
      {"draping too thick", false, [](Domain& d) { d.deposit_pel_drap(2e7, 100, 5); }, 0, 0,
       "draping deposit at node (0, 0)" + thick("200000"), RE_DRAPE, false},
      {"pelagic too thick", true, [](Domain& d) { d.deposit_pel_drap(2e7, 100, 5); }, 0, 0,
       "pelagic deposit at node (0, 0)" + thick("200000"), RE_PELAGIC, false},
      {"draping too late", false, [](Domain& d) { d.deposit_pel_drap(100, 2, 10000001); }, 0, 0,
       "draping deposit at node (0, 0)" + late, RE_DRAPE, true},
      {"wetland too late", false,
       [](Domain& d) { d.deposit_wetland(10, 0.5, 0.05, 0.6, 10000001); }, 1, 0,
       "wetland deposit at node (1, 0)" + late, RE_WETLAND, true},
      {"uniform layer too thick", false,
       [](Domain& d) { d.deposit_uniform_thickness(2e5, OB, 3); }, 0, 0,
       "uniform deposit at node (0, 0)" + thick("200000"), RE_UNIFORM, false},
      {"draping event too late", false,
       [](Domain& d) { d.deposit_uniform_thickness(0.3, OB, 10000001, RE_DRAPING); }, 0, 0,
       "draping deposit at node (0, 0)" + late, RE_DRAPING, true},
      {"point bar too late", false, [](Domain& d) { d.make_point_bar({{0, 1}}, 10000001); }, 0,
       1, "point bar deposit at node (0, 1)" + late, RE_POINT_BAR, true},
      {"point bar profile too late", false,
       [](TestDomain& d) {
         d.make_point_bar_new({{0, 1}}, {1.0}, {1}, {standard_flow(d)}, 10000001);
       },
       0, 1, "point bar deposit at node (0, 1)" + late, RE_POINT_BAR, true},
      {"topography laid too thick", false,
       [](Domain& d) { d.load_topo(Topo(d.getGrid(), 3e5), SURF_AGGR, 5, FILL_LEVEE); }, 0, 0,
       "topography deposit at node (0, 0)" + thick("299996"), RE_TOPOGRAPHY, false},
      {"topography laid too late", false,
       [](Domain& d) { d.load_topo(Topo(d.getGrid(), 5), SURF_AGGR, 10000001, FILL_LEVEE); },
       0, 0, "topography deposit at node (0, 0)" + late, RE_TOPOGRAPHY, true},
      {"topography eroded too deep", false,
       [](Domain& d) { d.load_topo(Topo(d.getGrid(), -3e5), SURF_EROD_DOWN, 5, FILL_LEVEE); },
       0, 0,
       "topography erosion at node (0, 0): 300004 m in one erosion, more than the 100000 m one "
       "erosion may remove",
       RE_TOPOGRAPHY, false},
      {"base raised too high", false,
       [](Domain& d) { d.load_topo(Topo(d.getGrid(), 3e5), SURF_EROD_UP, 5, FILL_LEVEE); }, 0,
       0,
       "topography erosion at node (0, 0): 300000 m in one erosion, more than the 100000 m one "
       "erosion may remove",
       RE_TOPOGRAPHY, false},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 4, 2));
    use_system(d.parameters, c.turbidite);
    const double tops[] = {4, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
      d.getObject(i, 0)._ztop = tops[i];
      d.getObject(i, 1).water_depth(1);
    }
    const std::string before = binary_record(d.getObject(c.i, c.j));
    const std::string text = c.head + driven_by(d, c.event, c.span, 10000001);
    EXPECT_TRUE(ThrowsRecordLimit([&] { c.lay(d); }, text)) << c.name;
    EXPECT_EQ(binary_record(d.getObject(c.i, c.j)), before) << c.name;
  }
}

TEST(Domain, ErosionsBeyondAPillarsBoundStopWithTheEventAndTheNode)
{
  // The bound of one erosion is max_step, 1e5 m; a thickness not at least 0 (negative, NaN)
  // erodes nothing and passes. From a level, th = top − z: the pillar (1, 0) has its top at 2 m.
  // A refused erosion leaves the pillar as it was, its water depth included.
  struct Case {
    const char* name;
    std::function<void(Domain&)> cut;
    std::string head;  // empty: passes
    RecordEvent event;
  };
  const std::string beyond = " m in one erosion, more than the 100000 m one erosion may remove";
  const Case cases[] = {
      {"at the bound", [](Domain& d) { d.erode(RE_CHANNEL, 1, 0, 1e5, d.mass_balance()); },
       "", RE_CHANNEL},
      {"negative", [](Domain& d) { d.erode(RE_CHANNEL, 1, 0, -3e5, d.mass_balance()); }, "",
       RE_CHANNEL},
      {"not a number",
       [](Domain& d) { d.erode(RE_CHANNEL, 1, 0, not_a_number, d.mass_balance()); }, "",
       RE_CHANNEL},
      {"beyond the bound",
       [](Domain& d) { d.erode(RE_CHANNEL, 1, 0, 2e5, d.mass_balance(), 3.0); },
       "channel erosion at node (1, 0): 200000" + beyond, RE_CHANNEL},
      {"infinite", [](Domain& d) { d.erode(RE_SPLAY, 1, 0, infinity, d.mass_balance()); },
       "splay erosion at node (1, 0): inf" + beyond, RE_SPLAY},
      {"from the bottom", [](Domain& d) { d.erode_from_bottom(RE_TOPOGRAPHY, 1, 0, 2e5); },
       "topography erosion at node (1, 0): 200000" + beyond, RE_TOPOGRAPHY},
      // 2 − (−99998) = 100000 m, and 2 − (−99999) = 100001 m.
      {"down to a level within",
       [](Domain& d) { d.erode_down_to(RE_CHANNEL, 1, 0, -99998, d.mass_balance()); }, "",
       RE_CHANNEL},
      {"down to a level beyond",
       [](Domain& d) { d.erode_down_to(RE_CHANNEL_LOWERING, 1, 0, -99999, d.mass_balance()); },
       "channel lowering erosion at node (1, 0): 100001" + beyond, RE_CHANNEL_LOWERING},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 2, 1));
    d.getObject(1, 0)._ztop = 2;
    const std::string before = binary_record(d.getObject(1, 0));
    if (c.head.empty()) {
      EXPECT_EQ(record_limit_text([&] { c.cut(d); }), "") << c.name;
      continue;
    }
    EXPECT_TRUE(ThrowsRecordLimit([&] { c.cut(d); }, c.head + driven_by(d, c.event))) << c.name;
    EXPECT_EQ(binary_record(d.getObject(1, 0)), before) << c.name;
  }
}

TEST(Domain, LayersWithinThePillarsBoundsAreLaid)
{
  // Pillar (0, 0) at age 5, pillar (1, 0) at age 0: a layer at age 10000005 bridges exactly 1e7
  // iterations on the first, which takes it, and 10000005 on the second, which refuses it: the
  // walk stops there, the first served.
  TestDomain d(domain_grid(10, 10, 2, 1));
  d.getObject(0, 0).deposit_thickness(0.1, OB, 5, &d.balance);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { d.deposit_uniform_thickness(0.02, OB, 10000005, RE_DRAPING); },
      "draping deposit at node (1, 0) at age 10000005: 10000005 iterations since its top (age "
      "0), more than the 10000000 one deposit may bridge" +
          driven_by(d, RE_DRAPING, true, 10000005)));
  EXPECT_EQ(d.getObject(0, 0).age(), 10000005u);
  EXPECT_NEAR(d.getObject(0, 0)._ztop, 0.12, 1e-12);
  EXPECT_TRUE(d.getObject(1, 0)._units.empty());
}

// --- Units and the memory budget --------------------------------------------------------------

TEST(Domain, UnitsAreCountedAsTheyAreLaidAndCut)
{
  // The ledger of units and unit slots follows every operation without a walk over the pillars:
  // after each step it equals a recount (count_units on a copy of the counts).
  TestDomain d(domain_grid(10, 10, 3, 2));
  MassBalance* mb = d.mass_balance();
  auto recount = [&d] {
    std::int64_t units = 0, slots = 0;
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i) {
        units += static_cast<std::int64_t>(d.getObject(i, j)._units.size());
        slots += static_cast<std::int64_t>(d.getObject(i, j)._units.capacity());
      }
    return std::make_pair(units, slots);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"a deposit", [&] { d.deposit(RE_OVERBANK, 1, 0, 6.0, OB, 300, mb); }},
      {"a deposit with its grain size",
       [&] { d.deposit(RE_CHANNEL, 1, 0, 0.5, OB, 0.3, 301, mb); }},
      {"up to a level", [&] { d.deposit_up_to(RE_SPLAY, 2, 1, 3.0, OB, 302, mb); }},
      {"a uniform layer", [&] { d.deposit_uniform_thickness(0.3, OB, 303); }},
      {"an erosion", [&] { d.erode(RE_CHANNEL, 1, 0, 2.6, mb); }},
      {"down to a level", [&] { d.erode_down_to(RE_CHANNEL, 2, 1, 0.5, mb); }},
      {"from the bottom", [&] { d.erode_from_bottom(RE_TOPOGRAPHY, 1, 0, 1.0); }},
      {"point bars", [&] {
         d.getObject(0, 1).water_depth(2);
         d.make_point_bar({{0, 1}}, 304);
       }},
      {"a facies replaced", [&] { d.replace_facies(FILL_LEVEE); }},
      {"a topography", [&] { d.load_topo(Topo(d.getGrid(), 9.0), SURF_REPL, 305, FILL_LEVEE); }},
  };
  for (Step const& step : steps) {
    step.act();
    const auto counted = recount();
    EXPECT_EQ(d.units_held(), counted.first) << step.name;
    EXPECT_EQ(d.unit_slots(), counted.second) << step.name;
  }
  EXPECT_GT(d.units_held(), 0);
  // A copy counts its own buffers.
  TestDomain copy(domain_grid(10, 10, 3, 2));
  copy.resetFrom(d);
  const auto copied = [&copy] {
    std::int64_t slots = 0;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        slots += static_cast<std::int64_t>(copy.getObject(i, j)._units.capacity());
    return slots;
  }();
  EXPECT_EQ(copy.units_held(), d.units_held());
  EXPECT_EQ(copy.unit_slots(), copied);
}

TEST(Domain, ADepositBeyondTheMemoryBudgetStopsWithItsGrowthAndKeys)
{
  // The ledger counts what the buffers hold, 3 B a slot, plus the one a deposit grows; what the
  // process holds beyond it is read (the probe here) when the ledger nears the budget.
  // (Regression: every slot counted twice and the growing buffer twice more, about three times
  // what the process held, stopped runs that fit.)
  // Slots known by reserving them: (0, 0) 1000000, (2, 0) and (3, 0) 100000 each, S = 1200000.
  // 99999 m of Overbank (9999900 cm, one piece, no hiatus) adds 39216 units (⌈9999900 / 255⌉) and
  // is bounded by u = 39215 + 17 = 39232. Laid at age 1 on (2, 0), at age 2 on (2, 0) and (3, 0):
  // 78432 units in iteration 2, 235296 B = 0.2 MiB. At age 3 on the empty (1, 0), s = c = 0: its
  // buffer grows, f = 3 B × 3·(0 + 39232) = 353088 B.
  TestDomain d(domain_grid(10, 10, 4, 1));
  MassBalance* mb = d.mass_balance();
  d.getObject(0, 0)._units.reserve(1000000);
  d.getObject(2, 0)._units.reserve(100000);
  d.getObject(3, 0)._units.reserve(100000);
  d.count_units();
  ASSERT_EQ(d.unit_slots(), 1200000);
  d.deposit(RE_OVERBANK, 2, 0, 99999, OB, 1, mb);
  d.deposit(RE_OVERBANK, 2, 0, 99999, OB, 2, mb);
  d.deposit(RE_OVERBANK, 3, 0, 99999, OB, 2, mb);
  ASSERT_EQ(d.units_held(), 3 * 39216);
  ASSERT_EQ(d.unit_slots(), 1200000);
  constexpr std::uint64_t mib = 1 << 20;
  // The process's resident memory as the probe reports it, and the readings it was asked for.
  SystemMemory::InUse held{mib, 0};
  int readings = 0;
  auto probe = [&held, &readings] {
    ++readings;
    return held;
  };
  // A budget of 1 MiB (a limit of 2 MiB less 1 MiB in use): R / 4 = 262144 B < f, so the use is
  // read. The process grew by 0.75 MiB: need = 786432 + 353088 = 1139520 B = 1.1 MiB, refused.
  d.memory_budget(SystemMemory::Budget{true, mib, 2 * mib, mib, "a test limit"}, probe);
  held.resident = mib + 786432;
  const std::string before = binary_record(d.getObject(1, 0));
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { d.deposit(RE_OVERBANK, 1, 0, 99999, OB, 3, mb); },
      "overbank deposit at node (1, 0) at age 3: the pillars' units would need up to 1.1 MiB, "
      "more than the 1.0 MiB the run may take (a test limit of 2.0 MiB less 1.0 MiB in use at "
      "initialisation); they grew by 0.2 MiB in iteration 2" +
          driven_by(d, RE_OVERBANK)));
  EXPECT_EQ(binary_record(d.getObject(1, 0)), before);
  EXPECT_EQ(readings, 1);
  // Grown by 0.5 MiB only: read again (the room left, 0.25 MiB, is below 4f), need = 524288 +
  // 353088 = 877376 B within 1048576: laid, its buffer 65536 slots (doubled from 1).
  held.resident = mib + 524288;
  EXPECT_EQ(record_limit_text([&] { d.deposit(RE_OVERBANK, 1, 0, 99999, OB, 3, mb); }), "");
  EXPECT_EQ(readings, 2);
  EXPECT_EQ(d.getObject(1, 0)._units.size(), 39216u);
  ASSERT_EQ(d.unit_slots(), 1200000 + 65536);
  // Far from the budget nothing is read: 100 MiB, (2, 0) grows, s + u = 78432 + 39232 = 117664 >
  // 100000, f = 9 B × 117664 = 1058976 B ≤ 25 MiB; and a deposit within its pillar's slots
  // allocates nothing whatever the budget.
  d.memory_budget(SystemMemory::Budget{true, 100 * mib, 101 * mib, mib, "a test limit"}, probe);
  EXPECT_EQ(record_limit_text([&] { d.deposit(RE_OVERBANK, 2, 0, 99999, OB, 3, mb); }), "");
  d.memory_budget(SystemMemory::Budget{true, 0, 8 * mib, 8 * mib, "a test limit"}, probe);
  EXPECT_EQ(record_limit_text([&] { d.deposit(RE_OVERBANK, 0, 0, 99999, OB, 3, mb); }), "");
  EXPECT_EQ(readings, 2);
  // A probe that tells nothing: the ledger's own estimate, the last reading (the budget's in use)
  // plus 3 B a slot gained since. Budget 1 MiB. (1, 0) at age 4: s + u = 39216 + 39232 = 78448 >
  // 65536, f = 9 B × 78448 = 706032 B > R / 4, read: nothing, need = 0 + 706032 ≤ 1048576, laid;
  // its buffer 131072 slots, 65536 gained. At age 5 within them (s + u = 117664). At age 6: s + u
  // = 117648 + 39232 = 156880, f = 9 B × 156880 = 1411920 B; read: nothing, the estimate 3 B ×
  // 65536 = 196608 B grown; need = 196608 + 1411920 = 1608528 B = 1.5 MiB, refused. Age 5 added
  // 39216 units, 117648 B = 0.1 MiB.
  held = SystemMemory::InUse{};
  d.memory_budget(SystemMemory::Budget{true, mib, 2 * mib, mib, "a test limit"}, probe);
  d.deposit(RE_OVERBANK, 1, 0, 99999, OB, 4, mb);
  d.deposit(RE_OVERBANK, 1, 0, 99999, OB, 5, mb);
  EXPECT_EQ(readings, 3);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { d.deposit(RE_OVERBANK, 1, 0, 99999, OB, 6, mb); },
      "overbank deposit at node (1, 0) at age 6: the pillars' units would need up to 1.5 MiB, "
      "more than the 1.0 MiB the run may take (a test limit of 2.0 MiB less 1.0 MiB in use at "
      "initialisation); they grew by 0.1 MiB in iteration 5" +
          driven_by(d, RE_OVERBANK)));
  EXPECT_EQ(readings, 4);
  // A refusal in the first age of deposits names what that age laid so far. 1000 B of budget:
  // 1 m of Draping, f = 9 B × 17 = 153 B ≤ 250 B, laid unread (one unit, one slot: 3 B); then
  // 99999 m on the same pillar, f = 9 B × (1 + 39232) = 353097 B, read: nothing grown, need =
  // 353097 B = 0.3 MiB. The figures below 0.1 MiB in KiB or bytes: 1000 B = 0.98 KiB, 2000 B =
  // 1.95 KiB.
  TestDomain fresh(domain_grid(10, 10, 2, 1));
  held.resident = 1000;
  fresh.memory_budget(SystemMemory::Budget{true, 1000, 2000, 1000, "a test limit"}, probe);
  fresh.deposit(RE_DRAPING, 0, 0, 1.0, OB, 5, fresh.mass_balance());
  EXPECT_EQ(readings, 4);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { fresh.deposit_uniform_thickness(99999, OB, 5, RE_DRAPING); },
      "draping deposit at node (0, 0) at age 5: the pillars' units would need up to 0.3 MiB, "
      "more than the 1.0 KiB the run may take (a test limit of 2.0 KiB less 1.0 KiB in use at "
      "initialisation); they grew by 3 B so far in iteration 5" +
          driven_by(fresh, RE_DRAPING)));
  EXPECT_EQ(readings, 5);
}

TEST(Domain, AMemoryRefusalNamesTheLastIterationThatGrewThePillars)
{
  // Erosion may leave an iteration with fewer units than it found: the refusal names the last
  // iteration that grew them, or says that none did, never a negative growth. (Regression: the
  // showcase under ulimit -v 36000 stopped on "they grew by -2472 B in iteration 474".)
  // Budget 1000 B of a 2000 B limit, the probe reporting nothing grown. 1 m of Overbank is one
  // unit bounded by u = 17: f = 9 B × 17 = 153 B, laid unread while 3 B a slot gained plus f
  // stays within R / 4 = 250 B. The refused 99999 m: f = 9 B × 39232 = 353088 B > 250 B, read,
  // need ≥ 353088 B = 0.3 MiB > 1000 B.
  //   age 1: (0, 0) and (1, 0), 2 units;  age 2: (2, 0), then all three eroded: 0 units;
  //   age 3: (0, 0) again, which closes age 2 at 0 − 2 units; then the refused 99999 m on (3, 0).
  // Age 1 grew them by 2 units, 6 B; age 2 shrank them and is passed over.
  constexpr std::uint64_t limit = 2000;
  SystemMemory::InUse held{1000, 0};
  auto probe = [&held] { return held; };
  const SystemMemory::Budget budget{true, 1000, limit, 1000, "a test limit"};
  const std::string head = "overbank deposit at node (3, 0) at age 3: the pillars' units would "
                           "need up to 0.3 MiB, more than the 1.0 KiB the run may take (a test "
                           "limit of 2.0 KiB less 1.0 KiB in use at initialisation); they ";
  {
    TestDomain d(domain_grid(10, 10, 4, 1));
    MassBalance* mb = d.mass_balance();
    d.memory_budget(budget, probe);
    d.deposit(RE_OVERBANK, 0, 0, 1.0, OB, 1, mb);
    d.deposit(RE_OVERBANK, 1, 0, 1.0, OB, 1, mb);
    d.deposit(RE_OVERBANK, 2, 0, 1.0, OB, 2, mb);
    for (int i = 0; i < 3; ++i) d.erode(RE_OVERBANK, i, 0, 1.0, mb);
    ASSERT_EQ(d.units_held(), 0);
    d.deposit(RE_OVERBANK, 0, 0, 1.0, OB, 3, mb);
    const std::string text =
        record_limit_text([&] { d.deposit(RE_OVERBANK, 3, 0, 99999, OB, 3, mb); });
    EXPECT_EQ(text, head + "grew by 6 B in iteration 1" + driven_by(d, RE_OVERBANK));
  }
  // No iteration grew them and the current one has not either: (0, 0) laid and eroded at age 3.
  {
    TestDomain d(domain_grid(10, 10, 4, 1));
    MassBalance* mb = d.mass_balance();
    d.memory_budget(budget, probe);
    d.deposit(RE_OVERBANK, 0, 0, 1.0, OB, 3, mb);
    d.erode(RE_OVERBANK, 0, 0, 1.0, mb);
    const std::string text =
        record_limit_text([&] { d.deposit(RE_OVERBANK, 3, 0, 99999, OB, 3, mb); });
    EXPECT_EQ(text, head + "grew in no iteration so far" + driven_by(d, RE_OVERBANK));
  }
}

TEST(Domain, StorageBesideThePillarsCountsAgainstTheBudget)
{
  // admit_storage: the same rule with f = the bytes asked; admitted bytes count as held until the
  // next reading. Budget 1 MiB (limit 2 MiB, 1 MiB in use), the probe reporting 0.5 MiB grown.
  TestDomain d(domain_grid(10, 10, 2, 1));
  constexpr double mib = 1 << 20;
  int readings = 0;
  SystemMemory::InUse held{(1 << 20) + (1 << 19), 0};
  d.memory_budget(SystemMemory::Budget{true, 1 << 20, 2 << 20, 1 << 20, "a test limit"},
                  [&held, &readings] {
                    ++readings;
                    return held;
                  });
  double need = -1;
  // 0.25 MiB ≤ R / 4 = 0.25 MiB: admitted unread, 0.25 MiB counted as held.
  EXPECT_TRUE(d.admit_storage(0.25 * mib, need));
  EXPECT_EQ(readings, 0);
  EXPECT_EQ(need, -1);
  // 0.5 MiB > R / 4 = 0.1875 MiB: read, 0.5 MiB grown, need = 0.5 + 0.5 = 1 MiB: admitted.
  EXPECT_TRUE(d.admit_storage(0.5 * mib, need));
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(need, mib);
  // 0.6 MiB: read again (0.5 + 0.5 MiB counted), need = 0.5 + 0.6 = 1.1 MiB: refused.
  EXPECT_FALSE(d.admit_storage(0.6 * mib, need));
  EXPECT_EQ(readings, 2);
  EXPECT_DOUBLE_EQ(need, 1.1 * mib);
  // Without a budget everything fits, nothing read.
  TestDomain unbounded(domain_grid(10, 10, 2, 1));
  EXPECT_TRUE(unbounded.admit_storage(1e18, need));
}

// --- Point bars --------------------------------------------------------------------------------

TEST(Domain, PointBarFillsTheNodesTheChannelHasLeft)
{
  // 4 × 1: (0, 0) wet 1.5 m and not visited: ends dry with 1.5 m of Point Bar of grain class 10
  // (round(0.6875·16) − 1); (1, 0) wet but visited (under the channel now) and (2, 0) dry are
  // skipped; (0, 0) listed again is dry by then.
  TestDomain d(domain_grid(10, 10, 4, 1));
  d.getObject(0, 0).water_depth(1.5);
  d.getObject(1, 0).water_depth(2);
  d.getObject(1, 0).visited(true);
  const std::string visited_before = binary_record(d.getObject(1, 0));
  const std::string dry_before = binary_record(d.getObject(2, 0));
  d.make_point_bar({{0, 0}, {1, 0}, {2, 0}, {0, 0}}, 6);

  DepositionSet const& left = d.getObject(0, 0);
  EXPECT_EQ(left.water_depth(), 0);
  EXPECT_NEAR(left._ztop, 1.5, 1e-12);
  ASSERT_EQ(left._units.size(), 1u);
  EXPECT_EQ(left._units[0].thick_code(), 150);
  EXPECT_EQ(unit_bytes(left), std::vector<int>{byte_of(FACIES_PB_ID, 10)});
  EXPECT_EQ(left.age(), 6u);
  EXPECT_EQ(binary_record(d.getObject(1, 0)), visited_before);
  EXPECT_EQ(binary_record(d.getObject(2, 0)), dry_before);
}

TEST(Domain, PointBarStopsAtANodeOffTheGrid)
{
  // The nodes before the one off the grid have been handled.
  TestDomain d(domain_grid(10, 10, 2, 1));
  d.getObject(0, 0).water_depth(1);
  d.getObject(1, 0).water_depth(1);
  EXPECT_TRUE(ThrowsInvariant([&] { d.make_point_bar({{0, 0}, {2, 0}, {1, 0}}, 1); }, "i < _nx",
                              "src/kernel/Grid2D.tpp"));
  EXPECT_EQ(d.getObject(0, 0).water_depth(), 0);
  EXPECT_EQ(d.getObject(1, 0).water_depth(), 1);
}

namespace {

// 3 × 3 pillars on tops 0 under 3 m of water, the centre (1, 1) left by the channel; the
// centerline level there 3 m, so base = 3 − H = 0 with the standard flow (H = 3 m): the bar's
// profile runs from the bottom of the flow column, where its percentile class falls from 12 to
// 8 over the first 1.5 m.
struct LeftNode : TestDomain {
  LeftNode() : TestDomain(domain_grid(10, 10, 3, 3)), flow(standard_flow(*this))
  {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) getObject(i, j).water_depth(3);
  }
  // make_point_bar_new on the centre alone, side side.
  void fill_centre(int side) { make_point_bar_new({{1, 1}}, {3.0}, {side}, {flow}, 9); }
  // The profile the centre's bar takes from its top 0 up to target (m, relative).
  void expected_profile(double target, int side, std::vector<double>& grains,
                        std::vector<double>& levels) const
  {
    const double base = 3 - flow.get_flow_height(0);
    flow.discretized_grainsize_profile(0 - base, target - base, grains, levels, 0.75, side,
                                       nullptr);
  }
  Flow flow;
};

// The grain classes of the layers of a profile whose thickness makes at least one centimetre
// code, consecutive equal classes once: the classes a bar laid from it shows, bottom first.
std::vector<int> classes_laid(std::vector<double> const& grains,
                              std::vector<double> const& levels, double zbot)
{
  std::vector<int> classes;
  double below = zbot;
  for (std::size_t m = 0; m < grains.size(); ++m) {
    const int c = Facies::granulo_to_class(grains[m]);
    if (levels[m] - below >= 0.01 && (classes.empty() || classes.back() != c))
      classes.push_back(c);
    below = levels[m];
  }
  return classes;
}

// The grain classes of a pillar's units, consecutive equal classes once.
std::vector<int> classes_of(DepositionSet const& p)
{
  std::vector<int> classes;
  for (DepositionUnit const& u : p._units) {
    const int c = u.facies().granulo_class();
    if (classes.empty() || classes.back() != c) classes.push_back(c);
  }
  return classes;
}

}  // namespace

TEST(Domain, PointBarProfileRisesNoHigherThanTheHighestDryNeighbour)
{
  // Dry neighbours (0, 0) at 1.2 m and (2, 2) at 0.7 m, both below the old water surface 3 m:
  // target = min(1.2, 0 + 3) = 1.2 m. Profile from 0 − 0 to 1.2 m above the base; the bar's
  // layers follow it, Point Bar at the profile's grain sizes.
  for (int side : {1, -1}) {
    LeftNode d;
    d.getObject(0, 0)._ztop = 1.2;
    d.getObject(0, 0).water_depth(0);
    d.getObject(2, 2)._ztop = 0.7;
    d.getObject(2, 2).water_depth(0);
    d.fill_centre(side);
    DepositionSet const& p = d.getObject(1, 1);
    EXPECT_EQ(p.water_depth(), 0) << side;
    EXPECT_NEAR(p._ztop, 1.2, 1e-6) << side;
    EXPECT_LT(p.residual(), 0.01) << side;
    std::vector<double> grains;
    std::vector<double> levels;
    d.expected_profile(1.2, side, grains, levels);
    ASSERT_GE(classes_laid(grains, levels, 0).size(), 2u) << side;  // a graded bar
    EXPECT_EQ(classes_of(p), classes_laid(grains, levels, 0)) << side;
    for (DepositionUnit const& u : p._units) EXPECT_EQ(u.facies().family(), FACIES_PB_ID);
    EXPECT_EQ(p.age(), 9u);
  }
}

TEST(Domain, PointBarWithoutDryNeighbourFillsToTheOldWaterSurface)
{
  // Regression: the water depth was cleared before the highest dry neighbour was asked, whose
  // fallback (no dry neighbour) then read the bare top 0: the node was left dry as a 3 m pit.
  // With the water in place the fallback is top + water = 3 m, the old water surface.
  LeftNode d;
  d.fill_centre(1);
  DepositionSet const& p = d.getObject(1, 1);
  EXPECT_EQ(p.water_depth(), 0);
  EXPECT_NEAR(p._ztop, 3.0, 1e-6);
  std::vector<double> grains;
  std::vector<double> levels;
  d.expected_profile(3.0, 1, grains, levels);
  ASSERT_GE(classes_laid(grains, levels, 0).size(), 2u);
  EXPECT_EQ(classes_of(p), classes_laid(grains, levels, 0));
  // Its wet neighbours are untouched.
  EXPECT_EQ(d.getObject(0, 1).water_depth(), 3);
  EXPECT_TRUE(d.getObject(0, 1)._units.empty());
}

TEST(Domain, PointBarProfileSkipsVisitedAndDryNodes)
{
  LeftNode d;
  d.getObject(1, 1).visited(true);
  d.getObject(0, 0).water_depth(0);
  const std::string before = pillar_records(d);
  d.make_point_bar_new({{1, 1}, {0, 0}}, {3.0, 3.0}, {1, 1}, {d.flow, d.flow}, 9);
  EXPECT_EQ(pillar_records(d), before);
}

TEST(Domain, PointBarProfileRefusesListsOfUnequalLength)
{
  // Checked before the first node: nothing laid, no water cleared.
  const std::string text =
      "levels.size() == nodes.size() && sides.size() == nodes.size() && flows.size() == "
      "nodes.size()";
  struct Case {
    const char* name;
    std::size_t levels, sides, flows;
  };
  const Case cases[] = {{"levels short", 1, 2, 2}, {"sides short", 2, 1, 2},
                        {"flows short", 2, 2, 1},  {"levels long", 3, 2, 2}};
  for (Case const& c : cases) {
    LeftNode d;
    const std::string before = pillar_records(d);
    const std::vector<IPos> nodes = {{1, 1}, {0, 0}};
    const std::vector<double> levels(c.levels, 3.0);
    const std::vector<int> sides(c.sides, 1);
    const std::vector<Flow> flows(c.flows, d.flow);
    EXPECT_TRUE(ThrowsInvariant([&] { d.make_point_bar_new(nodes, levels, sides, flows, 9); },
                                text, domain_source))
        << c.name;
    EXPECT_EQ(pillar_records(d), before) << c.name;
  }
}

// --- Whole-grid extremes -----------------------------------------------------------------------

TEST(Domain, ExtremesCountPillarZeroZero)
{
  // 2 × 2 pillars, zref 10; pillar (0, 0) holds the lowest bottom −5, the highest top 7 and the
  // oldest age 9; the others bottoms −1, −2, −3, tops 1, 2, 3, ages 1, 2, 3.
  TestDomain d(domain_grid(10, 10, 2, 2, 0, 0, 10));
  const struct {
    int i, j;
    double bottom, top;
    unsigned age;
  } pillars[] = {{0, 0, -5, 7, 9}, {1, 0, -1, 1, 1}, {0, 1, -2, 2, 2}, {1, 1, -3, 3, 3}};
  for (auto const& p : pillars) {
    d.getObject(p.i, p.j)._zbot = p.bottom;
    d.getObject(p.i, p.j)._ztop = p.top;
    d.getObject(p.i, p.j).age(p.age);
  }
  // Start values the call must replace, not compare against.
  double zmin = -999;
  double zmax = 999;
  d.minimum_and_maximum_elevation(&zmin, &zmax);
  double zmin_only = -999;
  d.minimum_and_maximum_elevation(&zmin_only, nullptr);
  double zmax_only = 999;
  d.minimum_and_maximum_elevation(nullptr, &zmax_only);
  d.minimum_and_maximum_elevation(nullptr, nullptr);  // nothing to set, nothing read wrongly
  struct Row {
    const char* name;
    double value, expected;
  };
  const Row rows[] = {
      {"maximum_elevation", d.maximum_elevation(), 17},  // 7 + 10
      {"minimum_elevation", d.minimum_elevation(), 5},   // −5 + 10
      {"both: zmin", zmin, 5},
      {"both: zmax", zmax, 17},
      {"zmin alone", zmin_only, 5},
      {"zmax alone", zmax_only, 17},
      {"oldest_age", static_cast<double>(d.oldest_age()), 9},
  };
  for (Row const& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

// --- Repeatability -----------------------------------------------------------------------------

namespace {

// One run of grid operations of every kind on a 4 × 3 domain (zref 100): wetland, drapes, a
// uniform layer, both point bars, a surface, an upper limit and its erodibility, a layered
// erodibility map, tectonics and a facies replacement.
void run_sequence(TestDomain& d)
{
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      const double thickness = 0.1 + 0.37 * ((i * 5 + j * 3) % 7);
      d.getObject(i, j).deposit_thickness(thickness, OB, 0, &d.balance);
      if ((i + j) % 3 == 0) d.getObject(i, j).water_depth(1.3);
    }
  }
  const Flow flow = standard_flow(d);
  d.deposit_wetland(7, 0.6, 0.05, 0.6, 1);
  d.deposit_pel_drap(50, 3, 2);
  d.deposit_uniform_thickness(0.123, OB, 3);
  d.make_point_bar_new({{0, 0}, {3, 0}}, {-0.5, 0.2}, {1, -1}, {flow, flow}, 4);
  d.make_point_bar({{1, 2}, {2, 1}}, 5);

  Topo surface(d.getGrid(), 101.5);
  surface.set_at(2, 2, 99.2);
  d.load_topo(surface, SURF_REPL, 6, FILL_LEVEE);
  d.load_zul(Topo(d.getGrid(), 104));
  d.build_emap_zul(4e-08);
  EMap layered(10., 10., 1.5, 4, 3, 2);
  layered.setLocation(0, 0, 100);
  layered.set_at(1, 1, 0, 3e-08);
  layered.set_at(2, 2, 1, 5e-08);
  d.load_emap(layered);
  d.load_tecto(TectoMap(d.getGrid(), 0.001));
  d.apply_tecto(7);
  d.replace_facies(FILL_CHANNEL_FILL);
  d.deposit_wetland(3, 1, 0.05, 0.6, 8);
}

}  // namespace

TEST(Domain, SameSequenceTwiceGivesTheSameRecords)
{
  TestDomain a(domain_grid(10, 10, 4, 3, 0, 0, 100));
  TestDomain b(domain_grid(10, 10, 4, 3, 0, 0, 100));
  EXPECT_EQ(thrown_text([&] { run_sequence(a); }), "");
  EXPECT_EQ(thrown_text([&] { run_sequence(b); }), "");
  EXPECT_EQ(pillar_records(a), pillar_records(b));
  EXPECT_EQ(a.getErodMax(), b.getErodMax());
  EXPECT_EQ(a.erod_mean(), b.erod_mean());
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) {
    EXPECT_EQ(a.balance.deposited(c), b.balance.deposited(c)) << c;
    EXPECT_EQ(a.balance.eroded(c), b.balance.eroded(c)) << c;
  }
  // The sequence did lay something everywhere.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(a.getObject(i, j)._units.empty()) << i << j;
}

// --- Journal of the pillars ----------------------------------------------------------------------

TEST(Domain, TheJournalPutsBackThePillarsItRecorded)
{
  // Every operation that changes a pillar while the journal is open is undone by the roll-back:
  // the piles, the water, the well's honouring state, the ledger of units and slots (as a recount
  // finds them), and every visited flag as it was at the opening: a run leaves flags up between
  // walks, which a save writes (regression: the roll-back cleared them all). Closing keeps the
  // changes.
  for (bool roll_back : {true, false}) {
    TestDomain d(domain_grid(10, 10, 3, 2));
    MassBalance* mb = d.mass_balance();
    d.deposit(RE_OVERBANK, 1, 0, 2.0, OB, 10, mb);
    d.deposit(RE_OVERBANK, 2, 1, 1.0, LV, 10, mb);
    Parameters params(nullptr);
    Well well(&params, nullptr, nullptr);
    fill_well(well, "W", {{facies_of(FACIES_OB_ID, 3), 3}, {facies_of(FACIES_PB_ID, 11), 2}});
    d.getObject(1, 0).well(&well);
    // Flags up before the opening: on a pillar the operation changes, and on one it leaves.
    d.getObject(1, 0).visited(true);
    d.getObject(0, 1).visited(true);
    d.getObject(2, 1).visited(true);
    auto flags = [&d] {
      std::string up;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) up += d.getObject(i, j).visited() ? '1' : '0';
      return up;
    };
    const std::string flags_before = flags();
    const std::string piles = pillar_piles(d);
    const Well::Honouring honouring = well.honouring();
    const std::int64_t units = d.units_held();

    d.open_journal();
    d.deposit(RE_CHANNEL, 1, 0, 0.75, PB, 11, mb, 0.5);
    d.deposit_up_to(RE_SPLAY, 0, 1, 3.0, OB, 0.3, 11, mb);
    d.erode(RE_CHANNEL, 2, 1, 0.5, mb);
    d.erode_down_to(RE_CHANNEL, 1, 0, 1.0, mb, 0.0);
    d.erode_from_bottom(RE_TOPOGRAPHY, 0, 0, 0.25);
    d.water_depth(2, 0, 1.5);
    d.getObject(1, 1).visited(true);
    d.getObject(2, 1).visited(false);
    // The deposits told the well.
    EXPECT_NE(well.zdom(), honouring.zdom);
    EXPECT_NE(pillar_piles(d), piles);
    if (roll_back) {
      d.roll_back_journal();
      EXPECT_EQ(pillar_piles(d), piles);
      EXPECT_EQ(well.zdom(), honouring.zdom);
      EXPECT_EQ(well.al(), honouring.al);
      EXPECT_EQ(well.wet(), honouring.wet);
      EXPECT_EQ(d.getObject(1, 0).well(), &well);
      EXPECT_EQ(d.units_held(), units);
      EXPECT_EQ(flags(), flags_before);
      EXPECT_EQ(flags_before, "010101");
    } else {
      d.close_journal();
      EXPECT_NE(pillar_piles(d), piles);
      d.roll_back_journal();  // closed: nothing to undo
      EXPECT_NE(pillar_piles(d), piles);
    }
    EXPECT_FALSE(d.journal_open());
    // The ledger is what the buffers hold.
    std::int64_t held = 0, slots = 0;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        held += static_cast<std::int64_t>(d.getObject(i, j)._units.size());
        slots += static_cast<std::int64_t>(d.getObject(i, j)._units.capacity());
      }
    EXPECT_EQ(d.units_held(), held);
    EXPECT_EQ(d.unit_slots(), slots);
  }
}
