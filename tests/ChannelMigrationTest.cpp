// One migration step of the channel: hand-computed moves of a straight channel (left, right, not
// at all), the well factor by status, bends that grow on an arc, the smoothing and its refusals,
// the free migration; and the conditioning by wells: the nearest point by the anisotropic
// distance and the side rule, one well per half-loop, the status spread over the half-loop, and
// a whole conditioned step in which a repelling well stops its bend.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Well.hpp"

namespace {

// One year (s).
constexpr double year = 31557600;

// A domain of 21 × 11 nodes 10 m apart, flat at 0 and dry, each pillar of the default
// erodibility EROD_COEF = 4e-8; the flow along +x (direction 90° on an unrotated grid).
struct FlatDomain : TestDomain {
  FlatDomain() : TestDomain(GridParams(10.0, 10.0, 21, 11))
  {
    margin_x(2);
    margin_y(2);
    update_slope(0.001, 90);
  }
};

// n points (10·k, 50, z_k) with z_k = 3 on odd k and 0 on even k, the geometry of a channel of
// maximum depth 3 and width 30 (half-width 15: the 10 m spacing keeps the rule, nothing is
// resampled) and its reference flow; normals (0, 1).
std::unique_ptr<OpenChannel> migration_straight_channel(MeanderCalculator const& calc, int n)
{
  std::vector<Point3D> v;
  for (int k = 0; k < n; ++k) v.emplace_back(10.0 * k, 50, k % 2 == 1 ? 3 : 0);
  return channel_on(calc, v, 3, 30, 1000, 0.001);
}

// Every point's u1 from the list, in order.
void set_u1(Channel& c, std::vector<double> const& u1)
{
  std::size_t k = 0;
  for (ChannelPoint* p = c.first_point(); p != nullptr && k < u1.size(); p = p->next(), ++k)
    p->flow().u1(u1[k]);
}

// u1 = +0.5 on the first `positive` points and −0.5 on the others.
std::vector<double> half_loops(int n, int positive)
{
  std::vector<double> u(static_cast<std::size_t>(n), -0.5);
  for (int k = 0; k < positive; ++k) u[static_cast<std::size_t>(k)] = 0.5;
  return u;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Moves

TEST(Channel, StraightChannelMovesByU1TimesErodibilityTimesDt)
{
  // E = 4e-8 everywhere (banks on the flat plain, level with the smoothed points or below them:
  // f = 1, no bank coefficient): a point moves by u1·E·dt along its normal (0, 1).
  // u1 = 0.5, dt = one year: 0.5 · 4e-8 · 31557600 = 0.631152 m.
  struct Row {
    const char* name;
    double u1;
    double dt;
    double dy;
  };
  const std::vector<Row> rows = {
      {"toward the left bank", 0.5, year, 0.631152},
      {"toward the right bank", -0.5, year, -0.631152},
      {"u1 = 0: no move", 0, year, 0},
      {"dt = 0: no move", 0.5, 0, 0},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    FlatDomain dom;
    auto c = migration_straight_channel(sv.calculator, 11);
    ASSERT_EQ(c->number_of_points(), 11) << row.name;
    set_u1(*c, std::vector<double>(11, row.u1));
    c->_mean_u1 = 0.25;
    c->_seg_length = 100;
    c->migrate(dom, row.dt);
    int k = 0;
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next(), ++k) {
      EXPECT_NEAR(p->get_abscissa(), 10.0 * k, 1e-12) << row.name << " point " << k;
      EXPECT_NEAR(p->get_ordinate(), 50 + row.dy, 1e-9) << row.name << " point " << k;
    }
    // Smoothed before the move, whatever the move: z0 = (2·0 + 3)/3 = 1, z1 = (0 + 3 + 0)/3 = 1,
    // z2 = (3 + 0 + 3)/3 = 2, the last (z9 + 2·z10)/3 = (3 + 0)/3 = 1.
    EXPECT_DOUBLE_EQ(point_at(*c, 0)->get_elevation(), 1) << row.name;
    EXPECT_DOUBLE_EQ(point_at(*c, 1)->get_elevation(), 1) << row.name;
    EXPECT_DOUBLE_EQ(point_at(*c, 2)->get_elevation(), 2) << row.name;
    EXPECT_DOUBLE_EQ(point_at(*c, 10)->get_elevation(), 1) << row.name;
    // The caches are stale and the bounding box covers the new positions.
    EXPECT_EQ(c->_mean_u1, 1e30) << row.name;
    EXPECT_EQ(c->_seg_length, 1e30) << row.name;
    EXPECT_EQ(c->_seg_count, 2147483647) << row.name;
    EXPECT_GE(c->bbox_max().get_ordinate(), 50 + row.dy) << row.name;
    EXPECT_LE(c->bbox_min().get_ordinate(), 50 + row.dy) << row.name;
  }
}

TEST(Channel, WellFactorActsOnlyWithAStatus)
{
  // u1 = 0.5 over one year, E = 4e-8: the move 0.631152 m times the factor F.
  struct Row {
    const char* name;
    int status;
    double factor;
    double applied;
  };
  const std::vector<Row> rows = {
      {"status 0, stored factor 0: neutral", 0, 0, 1},
      {"status 0, stored factor 1.7: neutral", 0, 1.7, 1},
      {"attraction: 1.5 × 0.631152 = 0.946728", 1, 1.5, 1.5},
      {"repulsion: 0.25 × 0.631152 = 0.157788", 2, 0.25, 0.25},
      {"repulsion to a stop", 2, 0, 0},
      {"status 3: neutral", 3, 0.5, 1},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    FlatDomain dom;
    auto c = migration_straight_channel(sv.calculator, 5);
    set_u1(*c, std::vector<double>(5, 0.5));
    ChannelPoint* p = point_at(*c, 2);
    p->status(row.status);
    p->well_factor(row.factor);
    c->migrate(dom, year);
    EXPECT_NEAR(p->get_ordinate(), 50 + 0.631152 * row.applied, 1e-9) << row.name;
    EXPECT_NEAR(point_at(*c, 1)->get_ordinate(), 50.631152, 1e-9) << row.name;
  }
}

TEST(Channel, BendsGrowOnAnArc)
{
  // An arc of radius 1000 m about the origin, 500 points 0.01 rad apart, after one velocity
  // perturbation pass: far from the upstream end u1 has settled on p4·κ/p2, whose sign moves
  // the point toward the outer bank. Off the small domain the banks take its extrapolated
  // erodibility, the constant 4e-8, so the radius grows by |u1|·E·dt (the normals are radial).
  for (double turn : {0.01, -0.01}) {
    DomainServices sv;
    TestDomain dom(GridParams(10.0, 10.0, 3, 3));
    auto c = channel_on(sv.calculator, arc_points(0, 0, 1000, 0, turn, 500), 3, 20, 1000, 0.001);
    c->compute_velocity_perturbation();
    ASSERT_EQ(c->number_of_points(), 500);
    std::vector<double> before;
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next())
      before.push_back(lgth(Point2D(*p)));
    c->migrate(dom, year);
    int k = 0;
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next(), ++k) {
      if (k < 350 || p == c->last_point()) continue;
      const double grown = lgth(Point2D(*p)) - before[static_cast<std::size_t>(k)];
      EXPECT_GT(grown, 0) << "turn " << turn << " point " << k;
      EXPECT_NEAR(grown, std::abs(p->getFlowU1()) * 4e-8 * year, 1e-9)
          << "turn " << turn << " point " << k;
    }
  }
}

TEST(Channel, FreeMigrationIgnoresErodibilityAndWells)
{
  // u1·dt along the normal: 0.5 · 2 = 1 m, whatever the status.
  DomainServices sv;
  auto c = migration_straight_channel(sv.calculator, 5);
  set_u1(*c, {0.5, 0.5, -0.5, 0.5, 0});
  point_at(*c, 1)->status(2);
  point_at(*c, 1)->well_factor(0);
  c->migrate_free(2);
  const std::vector<double> y = {51, 51, 49, 51, 50};
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(point_at(*c, k)->get_ordinate(), y[static_cast<std::size_t>(k)], 1e-12) << k;
  EXPECT_EQ(c->_seg_count, 2147483647);
  // Elevations are not smoothed by the free migration.
  EXPECT_EQ(point_at(*c, 1)->get_elevation(), 3);
  Channel empty(&sv.calculator);
  EXPECT_NO_THROW(empty.migrate_free(2));
}

TEST(Channel, SmoothingNeedsTwoPoints)
{
  DomainServices sv;
  FlatDomain dom;
  Channel empty(&sv.calculator);
  EXPECT_TRUE(ThrowsInvariant([&] { empty.migrate(dom, year); }, "_first != NULL",
                              channel_source));
  auto one = migration_straight_channel(sv.calculator, 3);
  one->delete_between(point_at(*one, 1), one->last_point());
  ASSERT_EQ(one->number_of_points(), 1);
  EXPECT_TRUE(ThrowsInvariant([&] { one->migrate(dom, year); }, "_first != _last",
                              channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { one->migrate_conditioning(dom, year); }, "_first != _last",
                              channel_source));
  // Two points: each end counts itself twice, (2·0 + 3)/3 = 1 and (0 + 2·3)/3 = 2.
  auto two = migration_straight_channel(sv.calculator, 3);
  two->delete_between(two->last_point(), two->last_point());
  two->smooth_elevations();
  EXPECT_DOUBLE_EQ(two->first_point()->get_elevation(), 1);
  EXPECT_DOUBLE_EQ(two->last_point()->get_elevation(), 2);
}

// ---------------------------------------------------------------------------------------------
// Conditioning wells

namespace {

// Wells named after their place, neutral (the migration conditioning switched off: factor 1)
// and kept linked at a neutral factor (the current rules), at a domain-frame position.
struct NeutralWells {
  explicit NeutralWells(Parameters& params)
  {
    params.setCondNewAlgo(true);
    params.setCondMigWells(2147483647);
  }
  Well* add(Parameters const& params, double x, double y)
  {
    wells.push_back(std::make_unique<Well>(&params, nullptr, nullptr));
    wells.back()->_pos_rel = Point2D(x, y);
    return wells.back().get();
  }
  std::vector<std::unique_ptr<Well>> wells;
};

}  // namespace

TEST(Channel, WellsLinkToTheNearestPointOnItsMigrationSide)
{
  // Points (10·k, 50), flow along +x. The anisotropic distance r·exp(d·f/r), d = point − well:
  // for the well at (43, 58): point 40: r = √(9 + 64) = 8.544, 8.544·e^(−3/8.544) = 6.014;
  // point 30: 15.264·e^(−13/15.264) = 6.513; point 50: 10.630·e^(7/10.630) = 20.54: point 40
  // (index 4). On the centerline (43, 50): 3·e^(−1) = 1.10 at point 40. At (−5, 58): point 0,
  // the first point, whose direction is taken toward its successor.
  struct Row {
    const char* name;
    double x, y;
    double u1;
    int linked;  // index of the point linked, −1 none
  };
  const std::vector<Row> rows = {
      {"left, migrating left", 43, 58, 0.5, 4},
      {"left, migrating right: not linked", 43, 58, -0.5, -1},
      {"right, migrating right", 43, 42, -0.5, 4},
      {"right, migrating left: not linked", 43, 42, 0.5, -1},
      {"left, not migrating", 43, 58, 0, 4},
      {"on the centerline", 43, 50, -0.5, 4},
      {"upstream of the first point, left, migrating left", -5, 58, 0.5, 0},
      {"upstream of the first point, left, migrating right", -5, 58, -0.5, -1},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    FlatDomain dom;
    NeutralWells ws(sv.parameters);
    auto c = migration_straight_channel(sv.calculator, 11);
    set_u1(*c, std::vector<double>(11, row.u1));
    Well* w = ws.add(sv.parameters, row.x, row.y);
    c->add_well(w);
    c->project_wells(dom);
    ChannelPoint* expected = row.linked < 0 ? nullptr : point_at(*c, row.linked);
    EXPECT_EQ(w->channel_point(), expected) << row.name;
    if (expected != nullptr) {
      EXPECT_EQ(expected->well(), w) << row.name;
    }
    int k = 0;
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next(), ++k)
      if (p != expected) {
        EXPECT_EQ(p->well(), nullptr) << row.name << " point " << k;
      }
  }
}

TEST(Channel, ASecondWellOnThePointDetachesTheFirst)
{
  DomainServices sv;
  FlatDomain dom;
  NeutralWells ws(sv.parameters);
  auto c = migration_straight_channel(sv.calculator, 11);
  set_u1(*c, std::vector<double>(11, 0.5));
  Well* first = ws.add(sv.parameters, 43, 58);
  Well* second = ws.add(sv.parameters, 43, 56);
  c->add_well(first);
  c->add_well(second);
  c->project_wells(dom);
  EXPECT_EQ(first->channel_point(), nullptr);
  EXPECT_EQ(second->channel_point(), point_at(*c, 4));
  EXPECT_EQ(point_at(*c, 4)->well(), second);
  // A channel without points links nothing; each well forgets its point.
  Channel empty(&sv.calculator);
  empty.add_well(second);
  empty.project_wells(dom);
  EXPECT_EQ(second->channel_point(), nullptr);
}

TEST(Channel, OneWellIsKeptPerHalfLoop)
{
  // Ten points, u1 > 0 on points 0..4 and < 0 on 5..9 (two half-loops); two wells linked to the
  // points a and b, then given (status, factor).
  struct Link {
    int index;
    int status;
    double factor;
  };
  struct Row {
    const char* name;
    Link a, b;
    bool a_kept, b_kept;
    double u1_of_5;  // u1 of point 5 (−0.5: the second half-loop starts there)
  };
  const std::vector<Row> rows = {
      {"two attractions: the larger factor", {1, 1, 1.4}, {3, 1, 1.8}, false, true, -0.5},
      {"two attractions, larger first", {1, 1, 1.8}, {3, 1, 1.4}, true, false, -0.5},
      {"attraction then repulsion: the repulsion", {1, 1, 1.8}, {3, 2, 0.6}, false, true, -0.5},
      {"repulsion then attraction: the repulsion", {1, 2, 0.6}, {3, 1, 1.8}, true, false, -0.5},
      {"two repulsions: the stronger", {1, 2, 0.6}, {3, 2, 0.2}, false, true, -0.5},
      {"two repulsions, stronger first", {1, 2, 0.2}, {3, 2, 0.6}, true, false, -0.5},
      {"a neutral link first keeps its place", {1, 0, 1}, {3, 1, 1.8}, true, false, -0.5},
      {"a later neutral link is dropped", {1, 1, 1.8}, {3, 0, 1}, true, false, -0.5},
      {"one in each half-loop", {2, 1, 1.5}, {7, 2, 0.5}, true, true, -0.5},
      {"a zero u1 stays in the half-loop before it", {3, 1, 1.4}, {5, 1, 1.8}, false, true, 0},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    NeutralWells ws(sv.parameters);
    auto c = migration_straight_channel(sv.calculator, 10);
    std::vector<double> u = half_loops(10, 5);
    u[5] = row.u1_of_5;
    set_u1(*c, u);
    Well* wa = ws.add(sv.parameters, 0, 0);
    Well* wb = ws.add(sv.parameters, 0, 0);
    ChannelPoint* pa = point_at(*c, row.a.index);
    ChannelPoint* pb = point_at(*c, row.b.index);
    wa->channel_point(pa);
    wb->channel_point(pb);
    pa->status(row.a.status);
    pa->well_factor(row.a.factor);
    pb->status(row.b.status);
    pb->well_factor(row.b.factor);
    c->keep_one_well_by_meander();
    EXPECT_EQ(pa->well() == wa, row.a_kept) << row.name;
    EXPECT_EQ(wa->channel_point() == pa, row.a_kept) << row.name;
    EXPECT_EQ(pb->well() == wb, row.b_kept) << row.name;
    EXPECT_EQ(wb->channel_point() == pb, row.b_kept) << row.name;
    // The loser is reset: no well, status 0, factor 1.
    ChannelPoint* lost = !row.a_kept ? pa : (!row.b_kept ? pb : nullptr);
    if (lost != nullptr) {
      EXPECT_EQ(lost->status(), 0) << row.name;
      EXPECT_EQ(lost->well_factor(), 1) << row.name;
    }
  }
}

TEST(Channel, StatusSpreadsOverTheHalfLoop)
{
  // u1: + on points 0..4, − on 5..9, + on 10..12. Point 2 attracts (1.5); point 3 carries a link
  // of its own (2, 0.3) that the spread overrides; point 7 repels (0.5).
  DomainServices sv;
  auto c = migration_straight_channel(sv.calculator, 13);
  std::vector<double> u = half_loops(13, 5);
  for (int k = 10; k < 13; ++k) u[static_cast<std::size_t>(k)] = 0.5;
  set_u1(*c, u);
  auto give = [&](int k, int status, double factor) {
    point_at(*c, k)->status(status);
    point_at(*c, k)->well_factor(factor);
  };
  give(2, 1, 1.5);
  give(3, 2, 0.3);
  give(7, 2, 0.5);
  c->propagate_status();
  for (int k = 0; k < 13; ++k) {
    ChannelPoint const* p = point_at(*c, k);
    const int status = k < 5 ? 1 : (k < 10 ? 2 : 0);
    const double factor = k < 5 ? 1.5 : (k < 10 ? 0.5 : 0);
    EXPECT_EQ(p->status(), status) << "point " << k;
    EXPECT_EQ(p->well_factor(), factor) << "point " << k;
  }
}

TEST(Channel, ConditionedStepStopsTheBendOfARepellingWell)
{
  // A well on a fine (overbank) brick at (45, 60) repels a channel whose bank comes within 2W of
  // it with the factor 0. Its nearest point is point 4 (40, 50): r = √(25 + 100) = 11.18,
  // 11.18·e^(−5/11.18) = 7.15 against 7.84 at point 3 and 17.5 at point 5; the well lies on the
  // left, where the first half-loop (u1 = 0.5, points 0..9) migrates. The factor 0 and status 2
  // spread over that half-loop, which stands still; the second half-loop (u1 = −0.5) moves by
  // 0.631152 m to the right.
  DomainServices sv;
  FlatDomain dom;
  sv.parameters.setCondNewAlgo(true);
  Well well(&sv.parameters, nullptr, nullptr);
  well.channel_settings(well_settings(4));
  fill_well(well, "W", {{facies_of(FACIES_OB_ID, 3), 4}, {facies_of(FACIES_PB_ID, 11), 6}});
  well._pos_rel = Point2D(45, 60);
  auto c = migration_straight_channel(sv.calculator, 21);
  set_u1(*c, half_loops(21, 10));
  c->add_well(&well);
  // A stale link of the previous step is forgotten first.
  point_at(*c, 15)->status(1);
  point_at(*c, 15)->well_factor(2);
  c->migrate_conditioning(dom, year);
  EXPECT_EQ(well.channel_point(), point_at(*c, 4));
  int k = 0;
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next(), ++k) {
    const bool held = k < 10;
    EXPECT_EQ(p->status(), held ? 2 : 0) << "point " << k;
    EXPECT_NEAR(p->get_ordinate(), held ? 50 : 50 - 0.631152, 1e-9) << "point " << k;
  }
}
