// Wells on the grid: attaching and detaching the pieces of a well, pillars read out as cores and
// the conditioning statistics of the attached wells.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "Fixtures.hpp"
#include "TraceMessage.hpp"
#include "Well.hpp"
#include "WellStat.hpp"

namespace {

using namespace example_facies;

// 3 × 2 pillars (dx 10, dy 20) located at (1000, 2000), zref 100; relative node positions
// (10 i, 20 j). Pillar (1, 0) is flooded (1 m) and has an upper limit 7 m above zref.
struct Field : TestDomain {
  Field() : TestDomain(domain_grid(10, 20, 3, 2, 1000, 2000, 100))
  {
    getObject(1, 0).water_depth(1);
    getObject(1, 0).set_zul_rel(7);
  }
  // A well of one 2 m PB brick at the relative position (x, y), owned by the field.
  Well& well(std::string const& name, double x, double y)
  {
    wells.push_back(std::make_unique<Well>(&parameters, nullptr, nullptr));
    Well& w = *wells.back();
    fill_well(w, name, {{PB, 2.0}});
    w._pos_rel = Point2D(x, y);
    return w;
  }
  // A child piece of parent at (x, y).
  Well& child(Well& parent, std::string const& name, double x, double y)
  {
    Well* c = parent.add_child(std::make_unique<Well>(&parameters, nullptr, &parent));
    fill_well(*c, name, {{PB, 1.0}});
    c->_pos_rel = Point2D(x, y);
    return *c;
  }
  // The well each pillar refers to, in grid order.
  std::vector<Well const*> attached() const
  {
    std::vector<Well const*> found;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) found.push_back(getObject(i, j).well());
    return found;
  }
  std::vector<std::unique_ptr<Well>> wells;
};

}  // namespace

// --- Attaching and detaching -------------------------------------------------------------------

TEST(Domain, WellTakesItsNodeUpperLimitAndWetFlag)
{
  Field d;
  Well& dry = d.well("dry", 0, 0);
  Well& wet = d.well("wet", 10, 0);
  dry.wet(true);  // whatever it held
  ASSERT_TRUE(d.add_well(&dry));
  ASSERT_TRUE(d.add_well(&wet));
  EXPECT_FALSE(dry.wet());
  EXPECT_TRUE(wet.wet());
  ExpectPoint(wet.grid_node(), 2, 1, 0, "1-based node");
  EXPECT_EQ(wet._zul_rel + wet._zref_geo, 107);  // the pillar's limit, geographic
  EXPECT_EQ(d.getObject(1, 0).well(), &wet);
}

TEST(Domain, WellNodeIsTheNearestNode)
{
  struct Case {
    const char* name;
    double x, y;
    bool attached;
    int i, j;
  };
  const Case cases[] = {
      {"just below a half mesh", 14.9, 0, true, 1, 0},
      {"a half mesh rounds away from zero", 15, 29.9, true, 2, 1},
      {"the last node", 20, 20, true, 2, 1},
      {"half a mesh before the first node", -5, 0, false, 0, 0},
      {"beyond the last row", 0, 30, false, 0, 0},
      {"far beyond the int range", 1e12, 0, false, 0, 0},
      {"not a number", std::nan(""), 0, false, 0, 0},
  };
  for (Case const& c : cases) {
    Field d;
    Well& w = d.well("W", c.x, c.y);
    TraceCapture capture(d.tracing);
    EXPECT_EQ(d.add_well(&w), c.attached) << c.name;
    if (c.attached) {
      EXPECT_EQ(d.getObject(c.i, c.j).well(), &w) << c.name;
    } else {
      EXPECT_EQ(capture.text(), error_prefix + "Well W goes out of the domain!\n") << c.name;
      EXPECT_EQ(d.attached(), std::vector<Well const*>(6, nullptr)) << c.name;
    }
  }
}

TEST(Domain, SecondWellAtANodeIsRefused)
{
  Field d;
  Well& first = d.well("first", 10, 20);
  Well& second = d.well("second", 12, 22);
  ASSERT_TRUE(d.add_well(&first));
  TraceCapture capture(d.tracing);
  EXPECT_FALSE(d.add_well(&second));
  EXPECT_EQ(capture.text(), error_prefix + "There is already a well at 1 1\n");
  EXPECT_EQ(d.getObject(1, 1).well(), &first);
  // The same well again: refused, and still attached (this call linked nothing).
  EXPECT_FALSE(d.add_well(&first));
  EXPECT_EQ(d.getObject(1, 1).well(), &first);
}

TEST(Domain, RefusedDeviatedWellLeavesNoPillarReferringToIt)
{
  // An earlier well E at (2, 1); a deviated well P at (0, 0) with pieces at (1, 0) and then at
  // the refused node of each case.
  struct Case {
    const char* name;
    double x, y;
    std::string error;
  };
  const Case cases[] = {
      {"second child on the first child's node", 10, 0, "There is already a well at 1 0"},
      {"second child on the earlier well's node", 20, 20, "There is already a well at 2 1"},
      {"second child off the grid", 40, 0, "Well P_2 goes out of the domain!"},
  };
  for (Case const& c : cases) {
    Field d;
    Well& earlier = d.well("E", 20, 20);
    ASSERT_TRUE(d.add_well(&earlier));
    Well& parent = d.well("P", 0, 0);
    d.child(parent, "P_1", 10, 0);
    d.child(parent, "P_2", c.x, c.y);
    TraceCapture capture(d.tracing);
    EXPECT_FALSE(d.add_well(&parent)) << c.name;
    EXPECT_EQ(capture.text(), error_prefix + c.error + "\n") << c.name;
    std::vector<Well const*> expected(6, nullptr);
    expected[5] = &earlier;  // pillar (2, 1)
    EXPECT_EQ(d.attached(), expected) << c.name;
  }
}

TEST(Domain, ErasingDetachesOnlyTheWellsOwnPieces)
{
  Field d;
  Well& parent = d.well("P", 0, 0);
  d.child(parent, "P_1", 10, 0);
  d.child(parent, "P_2", 20, 20);
  ASSERT_TRUE(d.add_well(&parent));
  Well& other = d.well("O", 0, 20);
  ASSERT_TRUE(d.add_well(&other));
  // A well standing on O's node but not attached does not take O off.
  Well& stranger = d.well("S", 0, 20);
  d.erase_well(&stranger);
  EXPECT_EQ(d.getObject(0, 1).well(), &other);

  d.erase_well(&parent);
  d.erase_well(&parent);  // harmless
  std::vector<Well const*> expected(6, nullptr);
  expected[3] = &other;  // pillar (0, 1)
  EXPECT_EQ(d.attached(), expected);

  TraceCapture capture(d.tracing);
  Well& away = d.well("A", -100, 0);
  d.erase_one_well(&away);
  EXPECT_EQ(capture.text(), error_prefix + "Well A is out of the domain!\n");
  EXPECT_EQ(d.attached(), expected);
  EXPECT_TRUE(ThrowsInvariant([&] { d.add_well(nullptr); }, "well != nullptr", domain_source));
}

// --- Cores -------------------------------------------------------------------------------------

TEST(Domain, PillarAsACore)
{
  Field d;
  // Pillar (2, 1), 1-based (3, 2): PB [0, 1] age 3, OB [1, 2] age 8 (relative), at (1020, 2020).
  fill_pile(d.getObject(2, 1), {unit_of(PB, 100, 3), unit_of(OB, 100, 5)}, 8, 0, 100);
  Core core;
  ASSERT_TRUE(d.to_core(3, 2, core, open_bound, open_bound));
  EXPECT_EQ(core.top_elevation(), 102);
  ExpectPoint(core.top_location(), 1020, 2020, 1e-9, "head");
  ASSERT_EQ(core.samples().size(), 2u);
  EXPECT_EQ(core.samples()[0].facies(), FACIES_OB_ID);
  EXPECT_EQ(core.samples()[1].facies(), FACIES_PB_ID);
  EXPECT_EQ(core.bottom_elevation(), 100);

  // Cut to [100.5, 101.5]: the head at 101.5, the PB sample ending at 100.5.
  ASSERT_TRUE(d.to_core(3, 2, core, 100.5, 101.5));
  EXPECT_EQ(core.top_elevation(), 101.5);
  EXPECT_EQ(core.bottom_elevation(), 100.5);
  EXPECT_EQ(core.samples().size(), 2u);
}

TEST(Domain, CoreRefusals)
{
  Field d;
  // A unit of facies id 14 cannot become a sample.
  fill_pile(d.getObject(0, 0), {unit_of(facies_of(14, 0), 100, 1)}, 1, 0, 100);
  TraceCapture capture(d.tracing);
  struct Case {
    int i, j;
    std::string error;
  };
  const Case cases[] = {
      {0, 1, "Core indices [0;1] out of range [3;2]"},
      {1, 0, "Core indices [1;0] out of range [3;2]"},
      {4, 2, "Core indices [4;2] out of range [3;2]"},
      {3, 3, "Core indices [3;3] out of range [3;2]"},
  };
  for (Case const& c : cases) {
    capture.clear();
    Core core;
    EXPECT_FALSE(d.to_core(c.i, c.j, core, open_bound, open_bound)) << c.error;
    EXPECT_EQ(capture.text(), error_prefix + c.error + "\n");
  }
  capture.clear();
  Core core;
  EXPECT_FALSE(d.to_core(1, 1, core, open_bound, open_bound));
  EXPECT_EQ(capture.text(), error_prefix + "Error when converting deposition into core:\n" +
                                core.last_error + "\n");
  EXPECT_FALSE(core.last_error.empty());
}

TEST(Domain, CoresOfABlock)
{
  Field d;
  ProgressRecorder progress(d.tracing);
  CoreList list;
  list.emplace_back();  // emptied first
  // The widest block: every pillar, column by column (i outer, j inner).
  ASSERT_TRUE(d.vcollections(list, -2147483647, -2147483647, 2147483647, 2147483647, open_bound,
                             open_bound));
  std::vector<std::string> keys;
  for (Core const& core : list) keys.push_back(core.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"1000 2000", "1000 2020", "1010 2000", "1010 2020",
                                            "1020 2000", "1020 2020"}));
  EXPECT_EQ(progress.calls(), (std::vector<int>{1, 1, 1}));  // after each column

  // Clipped to the grid: columns 2 and 3 of row 1.
  ASSERT_TRUE(d.vcollections(list, 2, 0, 5, 1, open_bound, open_bound));
  EXPECT_EQ(list.size(), 2u);
  // An empty block: an empty list.
  ASSERT_TRUE(d.vcollections(list, 3, 1, 2, 1, open_bound, open_bound));
  EXPECT_TRUE(list.empty());

  // A pillar that cannot become a core: no partial list; its column's step is still reported.
  fill_pile(d.getObject(1, 0), {unit_of(facies_of(14, 0), 100, 1)}, 1, 0, 100);
  progress.restart(0);
  list.emplace_back();
  EXPECT_FALSE(d.vcollections(list, 1, 1, 3, 2, open_bound, open_bound));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(progress.calls(), (std::vector<int>{1, 1}));
}

// --- Conditioning statistics -------------------------------------------------------------------

TEST(Domain, ConditioningStatisticsByHand)
{
  // Well A at (0, 0): PB 1 m under OB 1 m, honoured up to its top (2 m); its pillar PB 2 m.
  // Well B at (1, 0): OB 1 m honoured to 1 m; its pillar OB 1 m. All from 0 m, zref 100.
  // Raw sums (m): A  length 2, 2, 2; sand 1, 2, 1; channel 1, 2, 1; overbank 1, 0, 0;
  //                  bottom 100 (all rows), top 102 (all rows); matched 2.
  //               B  length 1, 1, 1; overbank 1, 1, 1; bottom 100, top 101; matched 1.
  Field d;
  fill_pile(d.getObject(0, 0), {unit_of(PB, 200, 1)}, 1, 0, 100);
  fill_pile(d.getObject(1, 0), {unit_of(OB, 100, 1)}, 1, 0, 100);
  Well& a = d.well("A", 0, 0);
  fill_well(a, "A", {{PB, 1.0}, {OB, 1.0}});  // which puts it at the origin again
  Well& b = d.well("B", 10, 0);
  fill_well(b, "B", {{OB, 1.0}});
  b._pos_rel = Point2D(10, 0);
  for (Well* w : {&a, &b}) {
    w->set_zref_geo(100);
    while (!w->next_ab(nullptr)) {
    }
    ASSERT_TRUE(d.add_well(w));
  }
  WellStat global;
  std::vector<WellStat> per_well(1);  // a record the caller held before
  ASSERT_TRUE(d.compute_cond_statistics(global, per_well));
  ASSERT_EQ(per_well.size(), 3u);
  EXPECT_EQ(per_well[1]._name, "A");  // grid order
  EXPECT_EQ(per_well[2]._name, "B");
  EXPECT_EQ(global._name, "Total");
  EXPECT_TRUE(global.is_global());
  // Means over the 2 wells of this call (not the 3 records): bottom 200 / 2, top 203 / 2,
  // length 3 / 2. Shares of T = 3: sand 1/3, 2/3, 1/3; channel the same; overbank 2/3, 1/3,
  // 1/3. Total = sand + overbank: 1, 1, 2/3 (the channel column stays out).
  struct Row {
    WellStat::Column column;
    double data, simu, matching;
  };
  const Row rows[] = {
      {WellStat::bottom, 100, 100, 100},
      {WellStat::top, 101.5, 101.5, 101.5},
      {WellStat::length, 1.5, 1.5, 1.5},
      {WellStat::sand, 1.0 / 3, 2.0 / 3, 1.0 / 3},
      {WellStat::channel, 1.0 / 3, 2.0 / 3, 1.0 / 3},
      {WellStat::mud_plug, 0, 0, 0},
      {WellStat::levee, 0, 0, 0},
      {WellStat::overbank, 2.0 / 3, 1.0 / 3, 1.0 / 3},
      {WellStat::wetland, 0, 0, 0},
      {WellStat::total, 1, 1, 2.0 / 3},
  };
  for (Row const& r : rows) {
    EXPECT_NEAR(global.value(r.column, WellStat::data), r.data, 1e-12) << r.column;
    EXPECT_NEAR(global.value(r.column, WellStat::simu), r.simu, 1e-12) << r.column;
    EXPECT_NEAR(global.value(r.column, WellStat::matching), r.matching, 1e-12) << r.column;
  }
}

TEST(Domain, ConditioningStatisticsWithoutWell)
{
  Field d;
  TraceCapture capture(d.tracing);
  WellStat global;
  global._name = "old";
  global.value(WellStat::sand, WellStat::data) = 5;
  std::vector<WellStat> per_well;
  EXPECT_FALSE(d.compute_cond_statistics(global, per_well));
  EXPECT_EQ(capture.text(),
            error_prefix + "No deposits found inside wells to compute statistics\n");
  EXPECT_EQ(global._name, "Total");
  for (int c = 0; c < WellStat::columns; ++c)
    for (int r = 0; r < WellStat::rows; ++r) EXPECT_EQ(global.value(c, r), 0) << c << ", " << r;
  EXPECT_TRUE(per_well.empty());
}
