// Abandonment of a reach: every plug law read through the sand-plug thickness of mid-segment
// nodes along a straight reach (the channel plug at either end or none, the oxbow law on its
// three loop lengths, the old laws), the section ending at T included; drying, which leaves no
// water on any section of the reach; the reach walk's ends; and the point list afterwards
// (emptied, an oxbow cut out, a tail removed), with the runs refused before anything is laid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"

namespace {

// Channel width W (m) and section depth on the centerline (1.5 × the mean depth 2).
constexpr double W = 30;
constexpr double section_depth = 3;

// A straight reach of n segments along y = 50: points (3 + 20·k, 50, 0), k = 0..n, 20 m apart
// (abscissa s = 20·k), maximum depth 3 (mean depth 2) and width 30, over nodes 10 m apart on the
// ground at 0. Segment k (points k → k + 1) covers the columns 2k, 2k + 1 and 2k + 2 (its
// quadrilateral's x, 20k + 3 to 20k + 23, rounds to them): column 2k + 1, at x = 20k + 10, lies
// under segment k alone, whose end point has s = 20·(k + 1). The centerline row is j = 5.
struct Reach : DomainServices {
  explicit Reach(int n) : dom(GridParams(10.0, 10.0, 2 * n + 2, 11)), segments(n)
  {
    std::vector<Point3D> v;
    for (int k = 0; k <= n; ++k) v.emplace_back(3 + 20.0 * k, 50, 0);
    c = channel_on(calculator, v, 3, W, 1000, 0.001);
  }
  // The centerline node under segment k alone.
  DepositionSet& mid(int k) { return dom.getObject(2 * k + 1, 5); }
  ChannelPoint* point(int k) const { return point_at(*c, k); }
  TestDomain dom;
  int segments;
  std::unique_ptr<OpenChannel> c;
};

// The sand fraction of the next section from its abscissa s, the reach length L and the
// fraction of the section before.
using Law = std::function<double(double s, double L, double before)>;

}  // namespace

TEST(Channel, PlugLawsThroughTheSandPlugOfEverySection)
{
  // Mid-segment node k gets r·3 m of sand plug under (1 − r)·3 m of mud plug, r the law at
  // s = 20·(k + 1); the last section, ending at T with s = L, is filled with the rest.
  // Hand values: plug −1 at s = 20: exp(−3·20/360) = exp(−1/6) = 0.846482 (2.539 m of sand); at
  // s = 200: exp(−5/3) = 0.188876 (0.567 m). Plug +1 at s = L: exp(0) = 1 (3 m of sand).
  const double e3 = std::exp(-3.0);
  enum class Op { fill_channel_new, fill_oxbow_new, fill_channel, fill_oxbow, abandon,
                  abandon_between, abandon_from };
  struct Row {
    const char* name;
    int segments;
    Op op;
    int plug;
    double k;          // the old laws' decay (fill_channel, fill_oxbow) or x (abandonments)
    bool old_filling;
    Law law;
  };
  const std::vector<Row> rows = {
      {"plug −1 on a reach shorter than 12W", 10, Op::fill_channel_new, -1, 0, false,
       [](double s, double, double) { return std::exp(-3 * s / (12 * W)); }},
      {"plug −1 beyond 12W keeps e^−3", 30, Op::fill_channel_new, -1, 0, false,
       [=](double s, double, double) { return s <= 12 * W ? std::exp(-3 * s / (12 * W)) : e3; }},
      {"plug +1: mud up to the last 6W", 20, Op::fill_channel_new, 1, 0, false,
       [](double s, double L, double r) {
         return s > L - 6 * W ? std::exp(-3 * (L - s) / (6 * W)) : r;
       }},
      {"no plug: all mud", 10, Op::fill_channel_new, 0, 0, false,
       [](double, double, double) { return 0.0; }},
      {"oxbow of 12W: up = dn = 6W", 18, Op::fill_oxbow_new, 0, 0, false,
       [](double s, double L, double r) {
         if (s < 6 * W) return std::exp(-3 * s / (6 * W));
         if (s > L - 6 * W) return std::exp(-3 * (L - s) / (6 * W));
         return r;
       }},
      {"oxbow of 440 m (12W to 18W): up = L − 6W = 260", 22, Op::fill_oxbow_new, 0, 0, false,
       [](double s, double L, double r) {
         if (s < 260) return std::exp(-3 * s / 260);
         if (s > L - 6 * W) return std::exp(-3 * (L - s) / (6 * W));
         return r;
       }},
      {"oxbow of 20W: a middle stretch", 30, Op::fill_oxbow_new, 0, 0, false,
       [](double s, double L, double r) {
         if (s < 12 * W) return std::exp(-3 * s / (12 * W));
         if (s > L - 6 * W) return std::exp(-3 * (L - s) / (6 * W));
         return r;
       }},
      {"old channel law exp(−k·s)", 10, Op::fill_channel, 0, 0.01, false,
       [](double s, double, double) { return std::exp(-0.01 * s); }},
      {"old oxbow law exp(−k·d)", 10, Op::fill_oxbow, 0, 0.01, false,
       [](double s, double L, double) { return std::exp(-0.01 * (s < L / 2 ? s : L - s)); }},
      {"abandon, new law, plug −1", 10, Op::abandon, -1, 0.005, false,
       [](double s, double, double) { return std::exp(-3 * s / (12 * W)); }},
      {"abandon, old law exp(−s·x/hw)", 10, Op::abandon, -1, 0.2, true,
       [](double s, double, double) { return std::exp(-s * 0.2 / 15); }},
      {"abandon, old law, x = 0: all sand", 10, Op::abandon, -1, 0, true,
       [](double, double, double) { return 1.0; }},
      {"abandon_between, new law: the oxbow law", 18, Op::abandon_between, 0, 0.2, false,
       [](double s, double L, double r) {
         if (s < 6 * W) return std::exp(-3 * s / (6 * W));
         if (s > L - 6 * W) return std::exp(-3 * (L - s) / (6 * W));
         return r;
       }},
      {"abandon_between, old law", 10, Op::abandon_between, 0, 0.2, true,
       [](double s, double L, double) { return std::exp(-(s < L / 2 ? s : L - s) * 0.2 / 15); }},
      {"abandon_from, new law: the plug at its first point", 10, Op::abandon_from, 0, 0.005,
       false, [](double s, double, double) { return std::exp(-3 * s / (12 * W)); }},
      {"abandon_from, old law", 10, Op::abandon_from, 0, 0.2, true,
       [](double s, double, double) { return std::exp(-s * 0.2 / 15); }},
  };
  for (Row const& row : rows) {
    Reach r(row.segments);
    r.parameters.setOldFilling(row.old_filling);
    ChannelPoint* F = r.c->first_point();
    ChannelPoint* T = r.c->last_point();
    switch (row.op) {
      case Op::fill_channel_new:
        r.c->fill_channel_new(&r.dom, &r.balance, F, T, 7, AddPlug(row.plug));
        break;
      case Op::fill_oxbow_new:
        r.c->fill_oxbow_new(&r.dom, &r.balance, F, T, 7);
        break;
      case Op::fill_channel:
        r.c->fill_channel(&r.dom, &r.balance, F, T, 7, row.k);
        break;
      case Op::fill_oxbow:
        r.c->fill_oxbow(&r.dom, &r.balance, F, T, 7, row.k);
        break;
      case Op::abandon:
        r.c->abandon(&r.dom, &r.balance, 7, AddPlug(row.plug), row.k);
        break;
      case Op::abandon_between:
        r.c->abandon_between(F, T, &r.dom, &r.balance, 7, row.k);
        break;
      case Op::abandon_from:
        r.c->abandon_from(F, &r.dom, &r.balance, 7, row.k);
        break;
    }
    const double L = 20.0 * row.segments;
    double before = 0;
    for (int k = 0; k < row.segments; ++k) {
      const double rk = row.law(20.0 * (k + 1), L, before);
      before = rk;
      DepositionSet const& p = r.mid(k);
      EXPECT_NEAR(thickness_of(p, sand_plug_byte), rk * section_depth, 0.0101)
          << row.name << " " << k;
      EXPECT_NEAR(thickness_of(p, mud_plug_byte), (1 - rk) * section_depth, 0.0101)
          << row.name << " " << k;
      EXPECT_NEAR(p.getZTopRel(), 0, 0.01) << row.name << " " << k;
      EXPECT_EQ(p.water_depth(), 0) << row.name << " " << k;
    }
    const bool emptied = row.op == Op::abandon || row.op == Op::abandon_between ||
                         row.op == Op::abandon_from;
    EXPECT_EQ(r.c->number_of_points(), emptied ? 0 : row.segments + 1) << row.name;
    if (emptied) {
      EXPECT_EQ(r.c->first_point(), nullptr) << row.name;
    }
  }
}

TEST(Channel, PlugHandValues)
{
  // The two hand values of the channel plug law: first and last mid-segment nodes of a reach of
  // 10 segments with the plug at F, and the last one with the plug at T.
  Reach up(10);
  up.c->fill_channel_new(&up.dom, &up.balance, up.c->first_point(), up.c->last_point(), 7,
                         AddPlug(AddPlug::upstream));
  EXPECT_NEAR(thickness_of(up.mid(0), sand_plug_byte), 2.539, 0.0101);
  EXPECT_NEAR(thickness_of(up.mid(9), sand_plug_byte), 0.567, 0.0101);
  Reach down(10);
  down.c->fill_channel_new(&down.dom, &down.balance, down.c->first_point(),
                           down.c->last_point(), 7, AddPlug(AddPlug::downstream));
  EXPECT_NEAR(thickness_of(down.mid(9), sand_plug_byte), 3, 0.0101);
  EXPECT_EQ(thickness_of(down.mid(0), sand_plug_byte), 0);
}

TEST(Channel, DryingLeavesNoWaterOnAnySectionOfTheReach)
{
  // Every node under water first. The reach from point 2 to point 5 covers the columns 4..10
  // (segments 2, 3 and 4, the one ending at T included); the columns before and after keep
  // their water, and nothing is laid.
  for (bool whole : {false, true}) {
    Reach r(8);
    for (int j = 0; j < 11; ++j)
      for (int i = 0; i < 18; ++i) r.dom.getObject(i, j).water_depth(2);
    const std::string name = whole ? "abandon, x = −1" : "dry_channel from 2 to 5";
    if (whole)
      r.c->abandon(&r.dom, &r.balance, 7, AddPlug(AddPlug::upstream), -1);
    else
      r.c->dry_channel(&r.dom, r.point(2), r.point(5));
    for (int i = 0; i < 18; ++i) {
      const bool dried = whole ? i <= 16 : (i >= 4 && i <= 10);
      EXPECT_EQ(r.dom.getObject(i, 5).water_depth(), dried ? 0 : 2) << name << " column " << i;
      EXPECT_TRUE(r.dom.getObject(i, 5)._units.empty()) << name << " column " << i;
    }
    EXPECT_EQ(r.c->number_of_points(), whole ? 0 : 9) << name;
  }
}

TEST(Channel, ReachWalkEnds)
{
  // One segment (F's successor is T) is filled; a null F, F = T or a last point as F fill
  // nothing; a reach ending before the last point stops at T.
  Reach one(6);
  one.c->fill_channel_new(&one.dom, &one.balance, one.point(3), one.point(4), 7,
                          AddPlug(AddPlug::upstream));
  EXPECT_NEAR(thickness_of(one.mid(3), sand_plug_byte), 2.539, 0.0101);
  EXPECT_TRUE(one.mid(2)._units.empty());
  EXPECT_TRUE(one.mid(4)._units.empty());

  Reach none(6);
  const std::string before = pillar_records(none.dom);
  none.c->fill_oxbow_new(&none.dom, &none.balance, nullptr, none.point(3), 7);
  none.c->fill_oxbow_new(&none.dom, &none.balance, none.point(3), none.point(3), 7);
  none.c->fill_oxbow_new(&none.dom, &none.balance, none.c->last_point(), nullptr, 7);
  none.c->dry_channel(&none.dom, none.point(2), none.point(2));
  EXPECT_EQ(pillar_records(none.dom), before);
}

TEST(Channel, AbandonedRunsLeaveTheChannel)
{
  // An oxbow 3..7 cut out of 11 points: 2 is joined to the old 8; a tail from 6: 6 points left,
  // the old 5 last. Both ends at once empty the channel.
  Reach r(10);
  ChannelPoint* p2 = r.point(2);
  ChannelPoint* p8 = r.point(8);
  r.c->abandon_between(r.point(3), r.point(7), &r.dom, &r.balance, 7, 0.2);
  EXPECT_EQ(r.c->number_of_points(), 6);
  EXPECT_EQ(p2->next(), p8);
  EXPECT_EQ(p8->prev(), p2);
  Reach t(10);
  ChannelPoint* p5 = t.point(5);
  t.c->abandon_from(t.point(6), &t.dom, &t.balance, 7, 0.005);
  EXPECT_EQ(t.c->number_of_points(), 6);
  EXPECT_EQ(t.c->last_point(), p5);
  EXPECT_EQ(p5->next(), nullptr);
  // The tail's plug sits at its first point: the section after it holds the most sand.
  EXPECT_NEAR(thickness_of(t.mid(6), sand_plug_byte), 2.539, 0.0101);
}

TEST(Channel, RefusedRunsLayNothing)
{
  Reach r(6);
  const std::string before = pillar_records(r.dom);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { r.c->abandon_between(r.point(5), r.point(2), &r.dom, &r.balance, 7, 0.2); },
      "index(a, b) != 0", channel_source));
  Reach other(3);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { r.c->abandon_from(other.point(1), &r.dom, &r.balance, 7, 0.2); }, "index(a, b) != 0",
      channel_source));
  EXPECT_TRUE(ThrowsInvariant(
      [&] { r.c->abandon_between(other.point(0), other.point(2), &r.dom, &r.balance, 7, 0.2); },
      "index(a) != 0", channel_source));
  EXPECT_EQ(pillar_records(r.dom), before);
  EXPECT_EQ(r.c->number_of_points(), 7);
}
