// Vertical moves of the channel: the lowering into its own bed for a section at most a quarter
// of the old one (the limits, the sections emptied, the water left, the new scalars) with its
// refusals, and the tectonic move of the points with the pillars under them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"

namespace {

// The level channel of width 32 (half-width 16, reference mean depth 2).
struct Level : LevelChannel {
  Level() : LevelChannel(32) {}
};

}  // namespace

TEST(Channel, LoweringOnlyForAQuarterOfTheSection)
{
  // Factor 4: the new mean depth hmean_from_hmax(hmax) = 2·hmax/3 and the new half-width must
  // both be at most a quarter of the old ones (2 and 16).
  struct Row {
    const char* name;
    double hmax, width;
    bool lowered;
  };
  const std::vector<Row> rows = {
      {"mean depth 0.50667 above 2/4: nothing", 0.76, 8, false},
      {"half-width 4.1 above 16/4: nothing", 0.75, 8.2, false},
      {"exactly a quarter of both: lowered", 0.75, 8, true},
      {"smaller still: lowered", 0.3, 4, true},
  };
  for (Row const& row : rows) {
    Level l;
    const std::string before = pillar_records(l.dom);
    l.c->move_channel_down(&l.dom, &l.balance, row.hmax, row.width, 4);
    if (!row.lowered) {
      EXPECT_EQ(pillar_records(l.dom), before) << row.name;
      EXPECT_EQ(l.c->first_point()->get_elevation(), 0) << row.name;
      EXPECT_EQ(l.c->hmean0(), 2) << row.name;
      EXPECT_EQ(l.c->half_width(), 16) << row.name;
      continue;
    }
    // dh = hmax_from_hmean(2 − h) = 1.5·(2 − 2·hmax/3).
    const double h = 2 * row.hmax / 3;
    const double dh = 1.5 * (2 - h);
    for (ChannelPoint const* p = l.c->first_point(); p != nullptr; p = p->next())
      EXPECT_NEAR(p->get_elevation(), -dh, 1e-12) << row.name;
    EXPECT_NEAR(l.c->hmean0(), h, 1e-15) << row.name;
    EXPECT_EQ(l.c->half_width(), row.width / 2) << row.name;
    EXPECT_NEAR(l.c->quartic()[0], 5 / (6 * (row.width / 2)), 1e-15) << row.name;
  }
}

TEST(Channel, LoweringEmptiesTheOldSectionAndLeavesItsWater)
{
  // hmax 0.75, width 8: dh = 1.5·(2 − 0.5) = 2.25. Under the old section of depth
  // d = 3·(1 − (y/16)²) at the distance y: the water depth d − 2.25 (0 where d ≤ 2.25) and no
  // ground above the old bed −d.
  struct Row {
    const char* name;
    int j;  // row of node (10, j), 5·(j − 10) m off the centerline
    double depth;
  };
  const std::vector<Row> rows = {
      {"on the old centerline", 10, 3},
      {"5 m off: 3·(1 − 25/256) = 2.70703125", 11, 2.70703125},
      {"10 m off: 3·(1 − 100/256) = 1.828125", 12, 1.828125},
      {"15 m off: 3·(1 − 225/256) = 0.36328125", 7, 0.36328125},
  };
  Level l;
  l.c->move_channel_down(&l.dom, &l.balance, 0.75, 8, 4);
  for (Row const& row : rows) {
    DepositionSet const& p = l.dom.getObject(10, row.j);
    EXPECT_NEAR(p.water_depth(), row.depth > 2.25 ? row.depth - 2.25 : 0, 1e-12) << row.name;
    EXPECT_NEAR(p.getZTopRel(), -row.depth, 0.01) << row.name;
    EXPECT_GE(p.getZTopRel(), -row.depth - 1e-9) << row.name;
  }
  // Beyond the old banks nothing changed.
  EXPECT_EQ(l.dom.getObject(10, 0).getZTopRel(), 0);
}

TEST(Channel, LoweringRefusals)
{
  DomainServices sv;
  TestDomain dom(GridParams(5.0, 5.0, 21, 21));
  OpenChannel two(&sv.calculator, std::vector<Point3D>{{0, 50, 0}, {10, 50, 0}});
  two._hmean0 = 2;
  EXPECT_TRUE(ThrowsInvariant([&] { two.move_channel_down(&dom, &sv.balance, 0.75, 8, 4); },
                              "_first->next() != _last", channel_source));
  OpenChannel three(&sv.calculator, std::vector<Point3D>{{0, 50, 0}, {10, 50, 0}, {20, 50, 0}});
  three._hmean0 = 1e30;
  const std::string before = pillar_records(dom);
  EXPECT_TRUE(ThrowsInvariant([&] { three.move_channel_down(&dom, &sv.balance, 0.75, 8, 4); },
                              "_hmean0 < QV_MAX_REAL_VALUE && _hmean0 > QV_MIN_REAL_VALUE",
                              channel_source));
  EXPECT_EQ(pillar_records(dom), before);
  EXPECT_EQ(three.first_point()->get_elevation(), 0);
}

TEST(Channel, TectonicsMovesThePointsWithTheirPillars)
{
  // Nodes 5 m apart, 21 × 21 (x, y up to 100). Points at x = 50, 60, 101 (nearest node 20.2 →
  // 20, on the grid), 103 (20.6 → 21, off) and −3 (−0.6 → −1, off), y = 50, z = 1. Rates:
  // 0.002 at (10, 10), 0.001 at (12, 10), 0.003 at (20, 10).
  DomainServices sv;
  TestDomain dom(GridParams(5.0, 5.0, 21, 21));
  dom.getObject(10, 10).tecto_rate(0.002);
  dom.getObject(12, 10).tecto_rate(0.001);
  dom.getObject(20, 10).tecto_rate(0.003);
  OpenChannel c(&sv.calculator, std::vector<Point3D>{{50, 50, 1}, {60, 50, 1}, {101, 50, 1},
                                                     {103, 50, 1}, {-3, 50, 1}});
  c.apply_tecto(&dom, 0);
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    EXPECT_EQ(p->get_elevation(), 1);
  // n = 1000: +2, +1, +3, and the points off the grid stay.
  c.apply_tecto(&dom, 1000);
  const double z[] = {3, 2, 4, 1, 1};
  int k = 0;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next(), ++k)
    EXPECT_NEAR(p->get_elevation(), z[k], 1e-12) << k;
  EXPECT_TRUE(ThrowsInvariant([&] { c.apply_tecto(nullptr, 1); }, "dom != NULL",
                              channel_source));
}
