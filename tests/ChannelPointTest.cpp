// The channel point: construction between neighbours, elevations, the queries of migration,
// the link with a conditioning well (which each side clears when it goes), descriptions and the
// query interface.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChannelPoint.hpp"
#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "Grid2DGeom.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

TEST(ChannelPoint, NewPointHoldsNoWell)
{
  const ChannelPoint cp(Point3D(10.0, 20.0, -1.5));
  EXPECT_EQ(cp.get_abscissa(), 10.0);
  EXPECT_EQ(cp.get_ordinate(), 20.0);
  EXPECT_EQ(cp.get_elevation(), -1.5);
  EXPECT_EQ(cp.well(), nullptr);
  EXPECT_EQ(cp.well_factor(), 0);
  EXPECT_EQ(cp.status(), 0);
}

TEST(ChannelPoint, FactorAndStatus)
{
  ChannelPoint cp(Point3D(0, 0, 0));
  cp.well_factor(1.5);
  cp.status(1);
  EXPECT_EQ(cp.well_factor(), 1.5);
  EXPECT_EQ(cp.status(), 1);
}

TEST(ChannelPoint, LinkingAnotherWellUnlinksTheFirst)
{
  Parameters params(nullptr);
  Well a(&params, nullptr, nullptr);
  Well b(&params, nullptr, nullptr);
  ChannelPoint cp(Point3D(0, 0, 0));

  a.channel_point(&cp);  // the well's side and the point's side
  EXPECT_EQ(a.channel_point(), &cp);
  EXPECT_EQ(cp.well(), &a);

  b.channel_point(&cp);  // a forgets the point, which now holds b
  EXPECT_EQ(cp.well(), &b);
  EXPECT_EQ(a.channel_point(), nullptr);
  EXPECT_EQ(b.channel_point(), &cp);

  // Linking the well already held keeps both sides (clearing the well's side would leave the
  // point linked to a well that no longer knows it).
  b.channel_point(&cp);
  EXPECT_EQ(cp.well(), &b);
  EXPECT_EQ(b.channel_point(), &cp);

  cp.well(nullptr);  // the point unlinks: b forgets it
  EXPECT_EQ(cp.well(), nullptr);
  EXPECT_EQ(b.channel_point(), nullptr);
}

TEST(ChannelPoint, WellForgettingItsPointLeavesThePoint)
{
  Parameters params(nullptr);
  Well a(&params, nullptr, nullptr);
  ChannelPoint cp(Point3D(0, 0, 0));
  a.channel_point(&cp);
  a.channel_point(nullptr);  // only the well's side is cleared
  EXPECT_EQ(a.channel_point(), nullptr);
  EXPECT_EQ(cp.well(), &a);
}

// ---------------------------------------------------------------------------------------------
// The point on a channel: construction, elevations, migration queries, well link, descriptions

namespace {

const char* const point_source = "src/kernel/ChannelPoint.cpp";

// A calculator on the default (fluvial) parameters and their sediment shares.
struct ChannelPointRig {
  Parameters params{nullptr};
  Tracer tracing;
  MeanderCalculator calc{&params, &tracing};
  std::vector<double> vols = params.getSedVolumes();

  // A point at (x, 0, z) with no neighbour: its flow stays all zero.
  ChannelPoint lone(double x, double z = 0) const
  {
    return ChannelPoint(&calc, vols, 30, Point3D(x, 0, z), nullptr, nullptr);
  }
  // Gives p a mean depth, a slope and a flow of that depth with u0, u1 and friction cf.
  void set_hydraulics(ChannelPoint& p, double hmean, double slope, double u0, double u1,
                      double cf) const
  {
    p.hmean(hmean);
    p.slope(slope);
    p.flow().init_flow(30, hmean, u0, u1, cf, vols);
  }
};

// nx × ny nodes dx by dy apart at the origin, unrotated.
GridParams grid_of(double dx, double dy, int nx, int ny)
{
  return GridParams(dx, dy, nx, ny);
}

}  // namespace

TEST(ChannelPoint, NewPointBetweenNeighboursWithoutDepth)
{
  ChannelPointRig r;
  // Neighbours whose mean depth is 0: nothing to average, the flow stays all zero.
  ChannelPoint a(&r.calc, r.vols, 30, Point2D(0, 0), nullptr, nullptr);
  ChannelPoint c(&r.calc, r.vols, 30, Point2D(20, 0), &a, nullptr);
  ASSERT_EQ(a.next(), &c);
  ASSERT_EQ(c.prev(), &a);
  a.slope(0.001);  // a slope alone does not count without a depth
  const ChannelPoint b(&r.calc, r.vols, 30, Point2D(10, 5), &a, &c);
  EXPECT_EQ(b.get_elevation(), 0);  // from a plane point
  EXPECT_EQ(b.prev(), &a);
  EXPECT_EQ(b.next(), &c);
  EXPECT_EQ(a.next(), &b);
  EXPECT_EQ(c.prev(), &b);
  EXPECT_EQ(b.slope(), 0);
  EXPECT_EQ(b.hmean(), 0);
  EXPECT_EQ(b.flow().hmean(), 0);
  EXPECT_EQ(b.flow().u0(), 0);
  EXPECT_EQ(b.flow().grain_count(), 0u);
  EXPECT_EQ(b.curvature(), 0);
  EXPECT_EQ(b.ds(), 0);
  EXPECT_EQ(b.s(), 0);
  EXPECT_EQ(b.normal(), Point2D(0, 1));
  EXPECT_EQ(b.aggrad_increase(), 0);
  EXPECT_EQ(b.well_factor(), 0);
  EXPECT_EQ(b.status(), 0);
  EXPECT_EQ(b.well(), nullptr);
  EXPECT_EQ(b.calculator(), &r.calc);
}

TEST(ChannelPoint, NewPointAveragesItsNeighbours)
{
  ChannelPointRig r;
  ChannelPoint a = r.lone(0);
  r.set_hydraulics(a, 2, 0.001, 1.0, 0.2, 0.012);
  // After a alone: a's depth, slope, velocities and friction.
  const ChannelPoint after_a(&r.calc, r.vols, 30, Point3D(10, 0, -1), &a, nullptr);
  EXPECT_EQ(after_a.get_elevation(), -1);
  EXPECT_EQ(after_a.hmean(), 2);
  EXPECT_EQ(after_a.slope(), 0.001);
  EXPECT_EQ(after_a.flow().hmean(), 2);
  EXPECT_EQ(after_a.flow().width(), 30);
  EXPECT_EQ(after_a.flow().u0(), 1.0);
  EXPECT_EQ(after_a.flow().u1(), 0.2);
  EXPECT_EQ(after_a.flow().cf(), 0.012);
  EXPECT_EQ(after_a.flow().grain_count(), 16u);

  // Between two: the means; the friction of the next point, the last one seen.
  ChannelPoint p = r.lone(0);
  ChannelPoint n = r.lone(20);
  r.set_hydraulics(p, 2, 0.001, 1.0, 0.2, 0.01);
  r.set_hydraulics(n, 4, 0.003, 2.0, -0.4, 0.02);
  const ChannelPoint m(&r.calc, r.vols, 30, Point3D(10, 0, 0), &p, &n);
  EXPECT_EQ(m.hmean(), 3);                      // (2 + 4)/2
  EXPECT_NEAR(m.slope(), 0.002, 1e-18);         // (0.001 + 0.003)/2
  EXPECT_EQ(m.flow().u0(), 1.5);                // (1 + 2)/2
  EXPECT_NEAR(m.flow().u1(), -0.1, 1e-17);      // (0.2 − 0.4)/2
  EXPECT_EQ(m.flow().cf(), 0.02);
  EXPECT_EQ(m.flow().hmax(), 4.5);              // 1.5·3
  // The classes are those of the last neighbour seen, shared with it: one table per channel.
  EXPECT_EQ(&m.flow().grain(0), &n.flow().grain(0));
  EXPECT_EQ(&after_a.flow().grain(0), &a.flow().grain(0));
  // Other shares than the neighbour's: classes of its own.
  std::vector<double> others = r.vols;
  others[3] += 0.25;
  const ChannelPoint o(&r.calc, others, 30, Point3D(10, 0, 0), &p, &n);
  ASSERT_EQ(o.flow().grain_count(), 16u);
  EXPECT_NE(&o.flow().grain(0), &n.flow().grain(0));
  EXPECT_EQ(o.flow().grain(3).load(), others[3]);
  EXPECT_EQ(n.flow().grain(3).load(), r.vols[3]);
}

TEST(ChannelPoint, ShortSharesAreRefusedBeforeLinking)
{
  ChannelPointRig r;
  ChannelPoint a = r.lone(0);
  ChannelPoint c = r.lone(20);
  r.set_hydraulics(a, 2, 0.001, 1, 0, 0.01);
  a.set_next(&c);
  c.set_prev(&a);
  const std::vector<double> fifteen(15, 0.05);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { ChannelPoint b(&r.calc, fifteen, 30, Point2D(10, 0), &a, &c); }, "vols.size() >= 16",
      "src/kernel/Flow.cpp"));
  EXPECT_EQ(a.next(), &c);  // a and c were not told of a point that was never made
  EXPECT_EQ(c.prev(), &a);
  // Without a depth to average, the shares are not read.
  const ChannelPoint lone(&r.calc, fifteen, 30, Point2D(10, 0), nullptr, nullptr);
  EXPECT_EQ(lone.flow().grain_count(), 0u);
}

TEST(ChannelPoint, CopyBetweenNewNeighbours)
{
  ChannelPointRig r;
  ChannelPointRig other;
  ChannelPoint source = r.lone(5, 2);
  r.set_hydraulics(source, 2, 0.001, 1.0, 0.2, 0.01);
  source.curvature(-0.002);
  source.ds(12);
  source.s(120);
  source.normal(Vector2D(-1, 0));
  source.increase_elevation_by(0.3);
  Well w(&r.params, nullptr, nullptr);
  w.channel_point(&source);  // no brick: factor 1, status 0, linked
  source.well_factor(1.6);
  source.status(1);
  ASSERT_EQ(source.well(), &w);

  ChannelPoint before = other.lone(0);
  const ChannelPoint copy(&other.calc, source, &before, nullptr);
  EXPECT_EQ(static_cast<Point3D const&>(copy), Point3D(5, 0, 2.3));
  EXPECT_EQ(copy.hmean(), 2);
  EXPECT_EQ(copy.slope(), 0.001);
  EXPECT_EQ(copy.flow().u1(), 0.2);
  EXPECT_EQ(copy.flow().grain_count(), 16u);
  EXPECT_EQ(copy.flow().calculator(), &other.calc);
  EXPECT_EQ(copy.calculator(), &other.calc);
  EXPECT_EQ(copy.curvature(), -0.002);
  EXPECT_EQ(copy.ds(), 12);
  EXPECT_EQ(copy.s(), 120);
  EXPECT_EQ(copy.normal(), Point2D(-1, 0));
  EXPECT_EQ(copy.aggrad_increase(), 0.3);
  EXPECT_EQ(copy.well_factor(), 1.6);
  // The copy never carries the original's well.
  EXPECT_EQ(copy.well(), nullptr);
  EXPECT_EQ(copy.status(), 0);
  EXPECT_EQ(w.channel_point(), &source);
  EXPECT_EQ(copy.prev(), &before);
  EXPECT_EQ(before.next(), &copy);
}

TEST(ChannelPoint, SmoothElevations)
{
  struct Case {
    const char* name;
    std::vector<double> z;
    int from;  // index of the point smoothing starts from
    int end;   // index of end; −1: a point of no list (never met)
    std::vector<double> expected;
  };
  const Case cases[] = {
      // (3 + 3 + 6)/3 = 4, (3 + 6 + 9)/3 = 6, (6 + 9 + 9)/3 = 8
      {"three points", {3, 6, 9}, 0, 2, {4, 6, 8}},
      // (0 + 0 + 3)/3 = 1, (0 + 3 + 3)/3 = 2
      {"two points", {0, 3}, 0, 1, {1, 2}},
      {"to itself", {3, 6, 9}, 1, 1, {3, 6, 9}},
      {"from the last point", {3, 6, 9}, 2, -1, {3, 6, 9}},
      // Run 6, 9, 0 inside 3, 6, 9, 0, 12: the points outside are neither read nor changed:
      // (12 + 9)/3 = 7, (6 + 9 + 0)/3 = 5, (9 + 0)/3 = 3.
      {"inside the list", {3, 6, 9, 0, 12}, 1, 3, {3, 7, 5, 3, 12}},
      // end never met: to the last point: (2·6 + 9)/3 = 7, (6 + 9 + 0)/3 = 5, (9 + 0 + 12)/3 = 7,
      // (0 + 2·12)/3 = 8.
      {"end not in the run", {3, 6, 9, 0, 12}, 1, -1, {3, 7, 5, 7, 8}},
  };
  ChannelPointRig r;
  for (Case const& c : cases) {
    std::vector<std::unique_ptr<ChannelPoint>> points;
    for (double z : c.z) {
      ChannelPoint* prev = points.empty() ? nullptr : points.back().get();
      points.push_back(std::make_unique<ChannelPoint>(
          &r.calc, r.vols, 30, Point3D(static_cast<double>(points.size()), 0, z), prev, nullptr));
    }
    ChannelPoint elsewhere = r.lone(100);
    ChannelPoint* end = c.end < 0 ? &elsewhere : points[static_cast<std::size_t>(c.end)].get();
    points[static_cast<std::size_t>(c.from)]->smooth_elevations(end);
    for (std::size_t k = 0; k < points.size(); ++k)
      EXPECT_NEAR(points[k]->get_elevation(), c.expected[k], 1e-14) << c.name << " point " << k;
  }
}

TEST(ChannelPoint, ElevationChanges)
{
  ChannelPointRig r;
  ChannelPoint p = r.lone(0, 10);
  p.increase_elevation_by(0.5);
  EXPECT_EQ(p.get_elevation(), 10.5);
  EXPECT_EQ(p.aggrad_increase(), 0.5);
  p.decrease_elevation_by(0.25);  // always clears the increment
  EXPECT_EQ(p.get_elevation(), 10.25);
  EXPECT_EQ(p.aggrad_increase(), 0);
  p.aggrad_increase(0.1);
  EXPECT_EQ(p.aggrad_increase(), 0.1);
}

TEST(ChannelPoint, ElevationWithoutRegionalSlopeOrDepth)
{
  TestDomain d(grid_of(10, 10, 4, 3));
  // Slope 0.001 towards 45° (a flow with both components): the slopes along x and y are
  // 0.001·cos(π/4) = 0.000707106781 each (QV_PI: to 1e-12).
  d.update_slope(0.001, 45);
  ASSERT_NEAR(d.getSlopeAlongX(), 0.000707106781, 1e-12);
  ASSERT_NEAR(d.getSlopeAlongY(), 0.000707106781, 1e-12);
  ChannelPoint p(&d.calculator, d.parameters.getSedVolumes(), 30, Point3D(100, 200, 5), nullptr,
                 nullptr);
  p.hmean(2);
  // The regional plane at (100, 200): 0.000707106781·100 + 0.000707106781·200 = 0.212132034;
  // the maximum depth 1.5·2 = 3.
  EXPECT_EQ(p.elevation_custom(d, false, false), 5);
  EXPECT_NEAR(p.elevation_custom(d, true, false), 5 - 0.212132034, 1e-8);
  EXPECT_NEAR(p.elevation_custom(d, false, true), 2, 1e-15);
  EXPECT_NEAR(p.elevation_custom(d, true, true), 2 - 0.212132034, 1e-8);
  // A flow along −y (180°): the plane rises towards −y, the slope along y is −0.001.
  d.update_slope(0.001, 180);
  EXPECT_NEAR(p.elevation_custom(d, true, false), 5 - (-0.001 * 200), 1e-8);  // 5.2
}

TEST(ChannelPoint, FindErodibility)
{
  // 4 × 3 nodes 10 m apart; pillar (i, j) with erodibility e(i, j) = (1 + i + 10·j)·1e-9, tops 0.
  TestDomain d(grid_of(10, 10, 4, 3));
  auto e = [](int i, int j) { return (1 + i + 10 * j) * 1e-9; };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) d.getObject(i, j).erodibility_profile({e(i, j)}, 1e30, 0);
  const std::vector<double> vols = d.parameters.getSedVolumes();
  ChannelPoint p(&d.calculator, vols, 30, Point3D(0, 0, 0), nullptr, nullptr);

  struct Case {
    const char* name;
    Point2D bank;
    Vector2D dir;
    double expected;
  };
  // (12, 13) lies nearest to node (1, 1): the node ahead along each axis the bank does not move
  // back on.
  const Case nodes[] = {
      {"forward in x and y", Point2D(12, 13), Vector2D(0.6, 0.8), e(2, 2)},
      {"back in x and y", Point2D(12, 13), Vector2D(-0.6, -0.8), e(1, 1)},
      {"forward in x, back in y", Point2D(12, 13), Vector2D(0.6, -0.8), e(2, 1)},
      {"along y only", Point2D(12, 13), Vector2D(0, 1), e(2, 2)},
      // On the last column moving on: the node ahead is off the grid, the extrapolated read-out
      // of the nearest node (3, 1) is the pillar's own.
      {"border column moving out", Point2D(30, 10), Vector2D(1, 0), e(3, 1)},
  };
  for (Case const& c : nodes) EXPECT_EQ(p.find_erodibility(d, c.bank, c.dir, 3), c.expected) << c.name;
  // Far off the grid: the domain's extrapolated erodibility at the nearest node (6, 1).
  EXPECT_EQ(p.find_erodibility(d, Point2D(60, 10), Vector2D(1, 0), 3),
            d.get_erodibility_extrapolated(6, 1));
  // A null direction has no way: the grid's refusal.
  EXPECT_TRUE(ThrowsInvariant([&] { p.find_erodibility(d, Point2D(12, 13), Vector2D(0, 0), 3); },
                              "vector.get_abscissa() != 0 || vector.get_ordinate() != 0",
                              "src/kernel/Grid2DGeom.cpp"));

  // Height factor, point at z = 0, h = 3, pillar (2, 2): top 1 m above: 3/(1 + 3) = 0.75; at or
  // below the point: 1.
  DepositionSet& pillar = d.getObject(2, 2);
  struct Height {
    double top;
    double factor;
  };
  for (Height const& c : {Height{1, 0.75}, Height{0, 1}, Height{-2, 1}}) {
    pillar._ztop = c.top;
    EXPECT_NEAR(p.find_erodibility(d, Point2D(12, 13), Vector2D(1, 1), 3), c.factor * e(2, 2),
                1e-24)
        << "top " << c.top;
  }
}

TEST(ChannelPoint, FindErodibilityWithTheBankGrainSize)
{
  TestDomain d(grid_of(10, 10, 4, 3));
  d.parameters.setBankErodCoeff(0.5);
  const double e = 2e-8;
  DepositionSet& pillar = d.getObject(2, 2);
  pillar.erodibility_profile({e}, 1e30, 0);
  // 2 m of point bar (grain size 0.6875) on the pillar: top 2.
  pillar.deposit_thickness(2, Facies(FACIES_PB_ID, 0.6875), 1, &d.balance);
  ASSERT_NEAR(pillar.getZTopRel(), 2, 1e-12);
  const std::vector<double> vols = d.parameters.getSedVolumes();
  struct Case {
    const char* name;
    double z;
    double factor;
  };
  const Case cases[] = {
      // z = 1, h = 3: t = 1, f = 3/4; m = 0.6875 between −2 and 2: g = 2·0.5·0.6875 + 0.5 =
      // 1.1875; 0.75·1.1875 = 0.890625.
      {"bank over the flow depth", 1, 0.890625},
      // z = 6: the top lies below z − h = 3: f = 1, g = 1.
      {"bank below the flow", 6, 1},
  };
  for (Case const& c : cases) {
    ChannelPoint p(&d.calculator, vols, 30, Point3D(0, 0, c.z), nullptr, nullptr);
    EXPECT_NEAR(p.find_erodibility(d, Point2D(12, 13), Vector2D(1, 1), 3), c.factor * e, 1e-22)
        << c.name;
  }
  // A pillar without units has no mean grain size: g = 1 (top 0 above z − h, t = −1: f = 1).
  DepositionSet& bare = d.getObject(1, 1);
  bare.erodibility_profile({e}, 1e30, 0);
  ChannelPoint p(&d.calculator, vols, 30, Point3D(0, 0, 1), nullptr, nullptr);
  EXPECT_EQ(p.find_erodibility(d, Point2D(12, 13), Vector2D(-1, -1), 3), e);
}

TEST(ChannelPoint, AnisotropicDistance)
{
  ChannelPointRig r;
  const double e1 = std::exp(1.0);
  struct Case {
    const char* name;
    Point3D at;
    double expected;
  };
  // From p = (0, 0) with the flow along +x: d = point − p, r·exp(d.x/r).
  const Case cases[] = {
      {"downstream", Point3D(10, 0, 0), 10 * e1},     // 10·e
      {"upstream", Point3D(-10, 0, 0), 10 / e1},      // 10/e
      {"across", Point3D(0, 10, 0), 10},              // 10·e^0
      {"diagonal", Point3D(3, 4, 0), 5 * std::exp(0.6)},  // r = 5, d.x/r = 0.6
      {"on p", Point3D(0, 0, 7), 0},                  // coinciding: no distance
  };
  for (Case const& c : cases) {
    const ChannelPoint cp(&r.calc, r.vols, 30, c.at, nullptr, nullptr);
    EXPECT_NEAR(cp.get_distance_von_mises(Point2D(0, 0), 1, 0), c.expected, 1e-12) << c.name;
  }
}

TEST(ChannelPoint, GridIndices)
{
  ChannelPointRig r;
  // 4 × 3 nodes 10 m apart with origin (−5, 0).
  const Grid2DGeom g(10, 10, 4, 3, -5, 0, 1);
  struct Case {
    const char* name;
    double x, y;
    int i, j;
    bool on_grid;
  };
  const Case cases[] = {
      {"node", 15, 10, 2, 1, true},            // q = (2, 1)
      {"rounded", 19.9, 14, 2, 1, true},       // q = (2.49, 1.4)
      {"half away from zero", 20, 15, 3, 2, true},  // q = (2.5, 1.5) → (3, 2)
      {"before the grid", -20, -30, 0, 0, false},   // q = (−1.5 → −2, −3): clamped
      {"beyond the grid", 100, 50, 3, 2, false},    // q = (11, 5): clamped
      {"far away", 1e300, -1e300, 3, 0, false},
  };
  for (Case const& c : cases) {
    const ChannelPoint p(&r.calc, r.vols, 30, Point3D(c.x, c.y, 0), nullptr, nullptr);
    int i = -7, j = -7;
    EXPECT_EQ(p.get_grid_indices(g, i, j), c.on_grid) << c.name;
    EXPECT_EQ(i, c.i) << c.name;
    EXPECT_EQ(j, c.j) << c.name;
  }
}

TEST(ChannelPoint, ResetStatus)
{
  ChannelPointRig r;
  // Without a well: status 0, factor 1, no well told.
  ChannelPoint p = r.lone(0);
  p.reset_status();
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(p.well_factor(), 1.0);
  EXPECT_EQ(p.well(), nullptr);
  // With one: the well forgets the point.
  Well w(&r.params, nullptr, nullptr);
  w.channel_point(&p);
  p.status(2);
  p.well_factor(0.5);
  p.reset_status();
  EXPECT_EQ(w.channel_point(), nullptr);
  EXPECT_EQ(p.well(), nullptr);
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(p.well_factor(), 1.0);
  // A well that moved on to another point keeps it when the first point is reset.
  ChannelPoint q = r.lone(10);
  w.channel_point(&p);
  w.channel_point(&q);
  ASSERT_EQ(p.well(), &w);  // p still names w
  p.reset_status();
  EXPECT_EQ(w.channel_point(), &q);
  EXPECT_EQ(q.well(), &w);
}

TEST(ChannelPoint, DestroyedPointUnlinksItsWell)
{
  ChannelPointRig r;
  Well w(&r.params, nullptr, nullptr);
  make_avulsion_well(w);
  {
    ChannelPoint far = r.lone(600, 3);
    w.channel_point(&far);
    ASSERT_TRUE(w.want_reg_avulsion());  // reads the distance to its point: 600 m > 450 m
  }
  EXPECT_EQ(w.channel_point(), nullptr);
  // Its avulsion queries run on: without a point the well asks for a local avulsion.
  EXPECT_TRUE(w.want_loc_avulsion());
  EXPECT_FALSE(w.want_reg_avulsion());
}

TEST(ChannelPoint, RelinkedWellKeepsItsNewPoint)
{
  ChannelPointRig r;
  Well w(&r.params, nullptr, nullptr);
  make_avulsion_well(w);
  ChannelPoint kept = r.lone(600, 3);
  {
    ChannelPoint old = r.lone(100, 3);
    w.channel_point(&old);
    w.channel_point(&kept);  // old still names w
    ASSERT_EQ(old.well(), &w);
  }
  EXPECT_EQ(w.channel_point(), &kept);
  EXPECT_EQ(kept.well(), &w);
  EXPECT_TRUE(w.want_reg_avulsion());
}

TEST(ChannelPoint, DestroyedWellUnlinksItsPoint)
{
  ChannelPointRig r;
  ChannelPoint p = r.lone(0);
  ChannelPoint other = r.lone(10);
  Well stays(&r.params, nullptr, nullptr);
  {
    auto w = std::make_unique<Well>(&r.params, nullptr, nullptr);
    w->channel_point(&p);
    p.well_factor(1.8);
    p.status(1);
    // A child well is destroyed with its parent and unlinks its own point.
    Well* child = w->add_child(std::make_unique<Well>(&r.params, nullptr, w.get()));
    child->channel_point(&other);
    // drop_well of another well changes nothing.
    p.drop_well(&stays);
    ASSERT_EQ(p.well(), w.get());
  }
  EXPECT_EQ(p.well(), nullptr);
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(p.well_factor(), 1.0);
  EXPECT_EQ(other.well(), nullptr);
  // A well that moved on does not touch its former point when it goes.
  {
    Well w(&r.params, nullptr, nullptr);
    w.channel_point(&p);
    w.channel_point(&other);
    stays.channel_point(&p);  // p now names another well, which names p
  }
  EXPECT_EQ(p.well(), &stays);
  EXPECT_EQ(stays.channel_point(), &p);
  EXPECT_EQ(other.well(), nullptr);
}

TEST(ChannelPoint, CopiedWellUnlinksTheOldPoint)
{
  // resetFrom: the copy names no point, and a point that named the copied-over well forgets it.
  ChannelPointRig r;
  ChannelPoint p = r.lone(0);
  Well w(&r.params, nullptr, nullptr);
  w.channel_point(&p);
  Well model(&r.params, nullptr, nullptr);
  w.resetFrom(model);
  EXPECT_EQ(w.channel_point(), nullptr);
  EXPECT_EQ(p.well(), nullptr);
}

TEST(ChannelPoint, Description)
{
  ChannelPointRig r;
  ChannelPoint p(&r.calc, r.vols, 30, Point3D(1234.5678, 20, -1.5), nullptr, nullptr);
  p.ds(10);
  p.s(1000);
  p.curvature(0.002);
  p.slope(0.001);
  p.flow().init_flow(30, 2, 1.23456, -0.25, 0.01, r.vols);
  EXPECT_EQ(p.get_string_descr(),
            "Pt= (1234.568 20.000 -1.500) ds= 10.000 s=    1000.000 C=  0.002 R=   500.000 "
            "N= (  0.000  1.000) I=    0.001 u0=   1.23 hmean=      2 u1=  -0.25  ");
  // No curvature, lengths beyond the channel's reach or not numbers: NaN.
  p.curvature(0);
  p.ds(99999);
  p.s(std::nan(""));
  const std::string text = p.get_string_descr();
  EXPECT_NE(text.find("ds=    NaN s=         NaN C=  0.000 R=       NaN N="), std::string::npos)
      << text;
  p.ds(std::nan(""));
  p.s(99999999999999);
  p.curvature(std::nan(""));
  EXPECT_NE(p.get_string_descr().find("ds=    NaN s=         NaN C=    nan R=       NaN N="),
            std::string::npos)
      << p.get_string_descr();
  EXPECT_EQ(p.debug(), "X=1234.57, Y=20");
  EXPECT_EQ(streamed_text(p), "1234.57 20 -1.5");
}

TEST(ChannelPoint, InterfaceGetters)
{
  ChannelPointRig r;
  ChannelPoint p(&r.calc, r.vols, 30, Point3D(1, 2, 3), nullptr, nullptr);
  p.curvature(-0.004);
  p.s(55);
  p.slope(0.002);
  p.hmean(2.5);
  p.flow().init_flow(30, 2, 1.1, -0.3, 0.01, r.vols);  // H = 3, he = 2
  iChannelPoint const* i = &p;
  EXPECT_EQ(i->getX(), 1);
  EXPECT_EQ(i->getY(), 2);
  EXPECT_EQ(i->getZ(), 3);
  EXPECT_EQ(i->getC(), -0.004);
  EXPECT_EQ(i->getS(), 55);
  EXPECT_EQ(i->getI(), 0.002);
  EXPECT_EQ(i->getHmean(), 2.5);  // the point's own
  EXPECT_EQ(i->getFlowHmean(), 2);  // the flow's
  EXPECT_EQ(i->getFlowHmax(), 3);
  EXPECT_EQ(i->getFlowHeff(), 2);
  EXPECT_EQ(i->getFlowU0(), 1.1);
  EXPECT_EQ(i->getFlowU1(), -0.3);
}

TEST(ChannelPoint, LonePointAnswersNoRelation)
{
  Parameters params(nullptr);
  Tracer tracing;
  MeanderCalculator calc(&params, &tracing);
  TestDomain d(grid_of(10, 10, 4, 3));
  ChannelPoint p(Point3D(0, 0, 0));
  EXPECT_EQ(p.calculator(), nullptr);
  EXPECT_EQ(p.elevation_custom(d, false, false), 0);
  EXPECT_TRUE(ThrowsInvariant([&] { p.elevation_custom(d, false, true); }, "_mc != NULL",
                              point_source));
  EXPECT_TRUE(ThrowsInvariant([&] { p.getFlowHeff(); }, "_mc != NULL", "src/kernel/Flow.cpp"));
}
