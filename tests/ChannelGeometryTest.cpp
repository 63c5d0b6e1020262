// The channel's geometry set-up and resampling: scalars and spacing, insertions and deletions
// with their messages, normals left of the flow, the refusals that keep a bad centerline from
// exhausting memory, the reference flow, the bounding box and the side of a point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"

namespace {

std::vector<Point3D> plane(std::vector<Point2D> const& xy)
{
  std::vector<Point3D> v;
  for (Point2D const& p : xy) v.emplace_back(p, 0);
  return v;
}

// Points (x, 0, 0).
std::vector<Point3D> on_x(std::vector<double> const& xs)
{
  std::vector<Point3D> v;
  for (double x : xs) v.emplace_back(x, 0, 0);
  return v;
}

std::vector<double> abscissas(Channel const& c)
{
  std::vector<double> x;
  for (Point2D const& p : positions(c)) x.push_back(p.get_abscissa());
  return x;
}

// Checks the list is whole (each point's previous is the one before, the last is _last, the
// count matches) and returns the curvilinear abscissas.
std::vector<double> curvilinear(Channel const& c)
{
  std::vector<double> s;
  ChannelPoint const* before = nullptr;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->prev(), before);
    s.push_back(p->s());
    before = p;
  }
  EXPECT_EQ(c.last_point(), before);
  EXPECT_EQ(c.number_of_points(), static_cast<int>(s.size()));
  return s;
}

// A parameter set that counts the calls for the sediment shares.
struct CountingParameters : Parameters {
  using Parameters::Parameters;
  mutable int share_calls = 0;
  std::vector<double> getSedVolumes() const override
  {
    ++share_calls;
    return Parameters::getSedVolumes();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

TEST(Channel, InitGeomSetsTheScalarsAndKeepsPointsWithinTheRule)
{
  DomainServices sv;
  OpenChannel c(&sv.calculator, std::vector<Point3D>{{0, 0, 0}, {10, 0, 1}, {20, 0, 2}});
  c.init_geom(3, 20, 100, 0.001);
  // hmean0 = 3·2/3 = 2; hw = 20/2 = 10: segments of 10 m lie within [5, 15].
  EXPECT_NEAR(c.hmean0(), 2, 1e-12);
  EXPECT_NEAR(c.mean_depth(), 2, 1e-12);
  EXPECT_EQ(c.half_width(), 10);
  EXPECT_EQ(c.width(), 20);
  EXPECT_EQ(c.wavelength(), 100);
  EXPECT_EQ(c.slope(), 0.001);
  EXPECT_EQ(abscissas(c), (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(curvilinear(c), (std::vector<double>{0, 10, 20}));
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next()) {
    EXPECT_NEAR(p->hmean(), 2, 1e-12);
    EXPECT_EQ(p->slope(), 0.001);
    // In line along +x: the direction turned a quarter turn counter-clockwise, (0, 1).
    ExpectPoint(p->normal(), 0, 1, 1e-15, "normal");
  }
  EXPECT_EQ(point_at(c, 1)->ds(), 10);
  // c0 = 5/(6·10), c1 = 1.25·2, c2 = 3·2, c3 = −3·2/10², c4 = −1.25·2/10⁴.
  EXPECT_NEAR(c.quartic()[0], 0.0833333333333333, 1e-15);
  EXPECT_NEAR(c.quartic()[1], 2.5, 1e-12);
  EXPECT_NEAR(c.quartic()[2], 6, 1e-12);
  EXPECT_NEAR(c.quartic()[3], -0.06, 1e-14);
  EXPECT_NEAR(c.quartic()[4], -0.00025, 1e-16);
  ExpectPoint(c.bbox_min(), 0, 0, 0, "box min");
  ExpectPoint(c.bbox_max(), 20, 0, 0, "box max");
  EXPECT_EQ(c.min_elevation(), 0);
  EXPECT_EQ(c.max_elevation(), 2);
  EXPECT_EQ(c._mean_u1, QV_MAX_REAL_VALUE);
  EXPECT_EQ(c._seg_length, QV_MAX_REAL_VALUE);
  EXPECT_EQ(c._seg_count, QV_MAX_INT_VALUE);
}

// What the resampling would leave, counted on a copy: three points 10 m apart keep their three
// with a half-width of 10 (spacing 5 to 15 m); with a half-width of 30 (spacing from 15 m) the
// middle one, 10 m from the first, goes and the last, 20 m from it, stays: two. A segment of 40
// m with a half-width of 10 gains points 10 m along (40 → 30 → 20 → 10 left): five.
TEST(Channel, ResampledSizeLeavesTheChannelAsItIs)
{
  struct Row {
    const char* name;
    std::vector<Point2D> points;
    double hw;
    int size;
  };
  const std::vector<Row> rows = {
      {"three points kept", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, 10, 3},
      {"the middle point goes", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, 30, 2},
      {"a long segment split", {Point2D(0, 0), Point2D(40, 0)}, 10, 5},
      // Spread over 26 m, more than 2.5·10: three at least without a copy (here 0, 13, 26).
      {"a wide spread", {Point2D(0, 0), Point2D(13, 0), Point2D(26, 0)}, 10, 3},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    TraceCapture capture(sv.tracing);
    OpenChannel c(&sv.calculator, plane(row.points));
    c._hw = 7;
    EXPECT_EQ(c.resampled_size(row.hw), row.size) << row.name;
    EXPECT_EQ(c.keeps_three_points(row.hw), row.size >= 3) << row.name;
    EXPECT_EQ(positions(c), row.points) << row.name;
    EXPECT_EQ(c._hw, 7) << row.name;
    EXPECT_EQ(capture.text(), "") << row.name;
  }
}

TEST(Channel, InitGeomNeedsThreePointsBeforeAndAfterResampling)
{
  DomainServices sv;
  Channel two(&sv.calculator, on_x({0, 10}));
  EXPECT_TRUE(ThrowsInvariant([&] { two.init_geom(3, 20, 100, 0.001); },
                              "_first->next() != _last", channel_source));
  // Three points within half a half-width of each other resample to two: refused after the
  // resampling, before the curvatures could read a missing neighbour, as a limit the keys of the
  // channel's course drove it into (it was the invariant "_first->next() != _last"): 0, 1, 2
  // with points at least 0.5·10 = 5 m apart keep 0 and 2, a channel of 2 m.
  Channel close(&sv.calculator, on_x({0, 1, 2}));
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { close.init_geom(3, 20, 100, 0.001); },
      "channel resampling: the channel of 2 m keeps 2 of its points once resampled to points at "
      "least 5 m apart, fewer than the 3 a channel needs; driven by " +
          channel_course_keys(sv.calculator.params())));
  EXPECT_EQ(abscissas(close), (std::vector<double>{0, 2}));
}

TEST(Channel, InitFlowGivesEveryPointTheReferenceFlow)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, three_bend_centerline(), 3, 340, 1000, 0.001);
  MeanderCalculator const& mc = sv.calculator;
  const double cf = mc.cf_from_hmean_and_wavelength(c->hmean0(), 1000);
  const double u0 = mc.velocity_from_hmean_and_cf(c->hmean0(), cf, 0.001, 1.0);
  EXPECT_EQ(c->friction(), cf);
  EXPECT_EQ(c->u0(), u0);
  EXPECT_GT(u0, 0);
  EXPECT_EQ(c->flow(), mc.flow_from_width_hmean_and_velocity(340, c->hmean0(), u0));
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->flow().u1(), 0);
    EXPECT_EQ(p->flow().width(), 340);
    EXPECT_EQ(p->flow().u0(), u0);
    EXPECT_EQ(p->flow().hmean(), c->hmean0());
    EXPECT_EQ(p->flow().cf(), cf);
    EXPECT_EQ(p->flow().grain_count(), Flow::class_count);
  }
}

// Regression: FRICTION_COEFF 1e-05 (kept to 4 decimals: 1e-05 × 10000 = 0.1 rounds to 0) gave
// the flow a velocity of 0, and the next perturbation, dividing by it, ended on "p1 > 0. failed
// at [...]": at the run start, or during a run whenever the channel was set up again from the
// keys. The set-up refuses that flow with the keys, every point's flow as it was.
TEST(Channel, InitFlowRefusesAFlowWithoutVelocityBeforeAnyPointChanges)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, three_bend_centerline(), 3, 340, 1000, 0.001);
  const double cf = c->friction();
  const double u0 = c->u0();
  ASSERT_GT(u0, 0);
  sv.parameters.setFrictionCoeff(1e-05);
  TraceCapture capture(sv.tracing);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { c->init_flow(); },
      "Friction coefficient cannot be negative or null: FRICTION_COEFF 1e-05 gives the flow a "
      "friction coefficient of 0 once kept to 4 decimals (as any below 5e-05), where its velocity "
      "needs at least 1e-06; set FRICTION_COEFF to 5e-05 or more"));
  // The velocity relation's own message stays, traced once where it was.
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{
                traced_line(TL_ERROR, "Friction coefficient cannot be negative or null")});
  EXPECT_EQ(c->friction(), cf);
  EXPECT_EQ(c->u0(), u0);
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->flow().u0(), u0);
    EXPECT_EQ(p->flow().cf(), cf);
  }
}

// ---------------------------------------------------------------------------------------------
// Resampling

TEST(Channel, ResamplingKeepsTheSpacingRule)
{
  struct Row {
    const char* name;
    std::vector<Point2D> points;
    std::vector<Point2D> expected;  // positions after one pass
    std::vector<double> s;          // their abscissas
    std::string messages;           // traced, in order
  };
  const std::string deleting =
      "#  WARNING  # : Deleting point: (     0,      0) between (    20,      0) and    -20,      0)\n";
  // Half-width 10: segments shorter than 5 lose their end point, longer than 15 gain points.
  const std::vector<Row> rows = {
      {"40-m segment after a collinear segment: points 10 m apart until the rest is at most 15",
       {Point2D(0, 0), Point2D(10, 0), Point2D(50, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0), Point2D(30, 0), Point2D(40, 0),
        Point2D(50, 0)},
       {0, 10, 20, 30, 40, 50},
       ""},
      {"a point 3 m after its predecessor goes",
       {Point2D(0, 0), Point2D(10, 0), Point2D(13, 0), Point2D(23, 0), Point2D(33, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(23, 0), Point2D(33, 0)},
       {0, 10, 23, 33},
       ""},
      {"a last point 3 m after its predecessor goes by the end rule",
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0), Point2D(23, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)},
       {0, 10, 20},
       ""},
      {"a run closer than 5 m collapses to the first point 5 m away",
       {Point2D(0, 0), Point2D(10, 0), Point2D(11, 0), Point2D(12, 0), Point2D(13, 0),
        Point2D(14, 0), Point2D(16, 0), Point2D(30, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(16, 0), Point2D(30, 0)},
       {0, 10, 16, 30},
       ""},
      {"repeated points go at once",
       {Point2D(0, 0), Point2D(10, 0), Point2D(10, 0), Point2D(10, 0), Point2D(20, 0),
        Point2D(30, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0), Point2D(30, 0)},
       {0, 10, 20, 30},
       ""},
      // Regression: the deletion of (12, 0) left the next point 5e-7 m from P, which threw
      // "ds >= QV_EPSILON" and refused a digitised centerline with jitter.
      {"a point within 1e-6 m of P after a deletion goes like a repeated one",
       {Point2D(0, 0), Point2D(10, 0), Point2D(12, 0), Point2D(10.0000005, 0), Point2D(20, 0),
        Point2D(30, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0), Point2D(30, 0)},
       {0, 10, 20, 30},
       ""},
      // From (20, 0) the segment turns straight back: the new point, the mean of (10, 0) and
      // (30, 0), falls on P, so (0, 0) goes instead; (−20, 0) follows 40 m away.
      {"a reversed polyline: the point turning back goes",
       {Point2D(0, 0), Point2D(20, 0), Point2D(0, 0), Point2D(-20, 0)},
       {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0), Point2D(-20, 0)},
       {0, 10, 20, 60},
       "##  ERROR  ## : Error while adding a channel point (d1 is null)\n" + deleting},
      {"two points stay two points",
       {Point2D(0, 0), Point2D(0.6, 0.8)},
       {Point2D(0, 0), Point2D(0.6, 0.8)},
       {0, 1},
       ""},
      {"two repeated points: an abscissa of 0 is reported",
       {Point2D(5, 5), Point2D(5, 5)},
       {Point2D(5, 5), Point2D(5, 5)},
       {0, 0},
       "##  ERROR  ## : Error while computing discretization\n"},
      {"three points within 5 m end as two",
       {Point2D(0, 0), Point2D(1, 0), Point2D(2, 0)},
       {Point2D(0, 0), Point2D(2, 0)},
       {0, 2},
       ""},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    TraceCapture capture(sv.tracing);
    OpenChannel c(&sv.calculator, plane(row.points));
    c._hw = 10;
    c.discretization();
    const std::vector<Point2D> got = positions(c);
    ASSERT_EQ(got.size(), row.expected.size()) << row.name;
    for (std::size_t k = 0; k < got.size(); ++k)
      ExpectPoint(got[k], row.expected[k].get_abscissa(), row.expected[k].get_ordinate(), 1e-9,
                  std::string(row.name) + ", point " + std::to_string(k));
    const std::vector<double> s = curvilinear(c);
    for (std::size_t k = 0; k < s.size() && k < row.s.size(); ++k)
      EXPECT_NEAR(s[k], row.s[k], 1e-9) << row.name << ", s of point " << k;
    EXPECT_EQ(capture.text(), row.messages) << row.name;
    // Nothing ever leaves a normal that is not a unit vector.
    for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
      EXPECT_NEAR(lgth(p->normal()), 1, 1e-12) << row.name;
  }
}

TEST(Channel, ResamplingSplitsALongSegmentLeftByDeletionsOnTheNextPass)
{
  DomainServices sv;
  OpenChannel c(&sv.calculator, on_x({0, 10, 12, 40}));
  c._hw = 10;
  // (12, 0) goes; the 30-m segment from (10, 0) it leaves is not split in the same pass.
  c.discretization();
  EXPECT_EQ(abscissas(c), (std::vector<double>{0, 10, 40}));
  c.discretization();
  EXPECT_EQ(abscissas(c), (std::vector<double>{0, 10, 20, 30, 40}));
}

TEST(Channel, InsertedPointsTakeInterpolatedElevationAndAveragedFlow)
{
  Tracer tracing;
  CountingParameters params{nullptr};
  MeanderCalculator calc{&params, &tracing};
  auto c = channel_on(calc, std::vector<Point3D>{{0, 0, 0}, {10, 0, 1}, {20, 0, 2}}, 3, 20, 100,
                      0.001);
  params.share_calls = 0;
  // A pass that inserts nothing asks for no shares.
  c->discretization();
  EXPECT_EQ(params.share_calls, 0);
  point_at(*c, 1)->flow().u1(0.2);
  c->last_point()->flow().u1(0.4);
  c->last_point()->set_abscissa(50);
  c->discretization();
  EXPECT_EQ(params.share_calls, 1);
  EXPECT_EQ(abscissas(*c), (std::vector<double>{0, 10, 20, 30, 40, 50}));
  // z linear along P–M–N, (zP·d2 + zN·d1)/(d1 + d2): (1·30 + 2·10)/40 = 1.25, then from (20,
  // 1.25): (1.25·20 + 2·10)/30 = 1.5, then (1.5·10 + 2·10)/20 = 1.75.
  // u1 averaged from the neighbours: (0.2 + 0.4)/2 = 0.3, (0.3 + 0.4)/2 = 0.35, 0.375.
  const double z[] = {1.25, 1.5, 1.75};
  const double u1[] = {0.3, 0.35, 0.375};
  for (int k = 0; k < 3; ++k) {
    ChannelPoint const* x = point_at(*c, 2 + k);
    EXPECT_NEAR(x->get_elevation(), z[k], 1e-12) << k;
    EXPECT_NEAR(x->flow().u1(), u1[k], 1e-12) << k;
    EXPECT_EQ(x->flow().u0(), c->u0()) << k;
    EXPECT_NEAR(x->hmean(), c->hmean0(), 1e-12) << k;
    EXPECT_EQ(x->flow().width(), 20) << k;
    EXPECT_EQ(x->ds(), 10) << k;
  }
  EXPECT_EQ(c->number_of_points(), 6);
}

TEST(Channel, SegmentSplitOrDeletedOneStepAtATime)
{
  {
    // After Q (0, 0) and P (10, 0) the channel turns left to N (10, 30), half-width 10: the new
    // point is the mean of P + 10·(0, 1) = (10, 10) and P + 10·(1, 0) = (20, 0), (15, 5), at
    // d1 = √(5² + 5²) = 7.0710678 from P.
    DomainServices sv;
    OpenChannel c(&sv.calculator, on_x({0, 10}));
    OpenChannel tail(&sv.calculator, std::vector<Point3D>{{10, 30, 0}, {10, 60, 0}});
    c.append(&tail);
    c._hw = 10;
    std::vector<double> vols;
    ChannelPoint* p = point_at(c, 1);
    ChannelPoint* n = p->next();
    double ds = 30;
    c.discretize_segment(vols, p, &n, ds);
    ExpectPoint(*n, 15, 5, 1e-12, "new point");
    EXPECT_NEAR(ds, 7.0710678118654755, 1e-12);
    EXPECT_EQ(n->ds(), ds);
    EXPECT_EQ(n->prev(), p);
    EXPECT_EQ(c.number_of_points(), 5);
    EXPECT_EQ(vols.size(), Flow::class_count);  // fetched for the new point
  }
  {
    // A previous point on P leaves no direction to follow: d1 is not a number and takes the
    // "null" branch; N goes instead, and ds becomes the distance to the point after it.
    DomainServices sv;
    TraceCapture capture(sv.tracing);
    OpenChannel c(&sv.calculator, on_x({0, 0, 20, 40}));
    c._hw = 10;
    std::vector<double> vols;
    ChannelPoint* p = point_at(c, 1);
    ChannelPoint* n = p->next();
    double ds = 20;
    c.discretize_segment(vols, p, &n, ds);
    EXPECT_EQ(n, c.last_point());
    EXPECT_EQ(ds, 40);
    EXPECT_EQ(abscissas(c), (std::vector<double>{0, 0, 40}));
    EXPECT_TRUE(vols.empty());
    EXPECT_EQ(capture.text(),
              "##  ERROR  ## : Error while adding a channel point (d1 is null)\n"
              "#  WARNING  # : Deleting point: (    20,      0) between (     0,      0) and     "
              "40,      0)\n");
  }
}

TEST(Channel, NormalsPointLeftOfTheFlow)
{
  struct Row {
    const char* name;
    Point2D next;  // after (0, 0) and (10, 0)
    double nx, ny;
  };
  // Turns of 5e-4 rad (a bisector, at half the turn), 5e-7 rad (a bisector too short to carry
  // a direction: |unit(a) − unit(b)| = 5e-7) and 5e-9 rad (|a × b| = 10·10·5e-9 < 1e-6: in
  // line), all after a segment along +x.
  auto after = [](double turn) { return Point2D(10 + 10 * std::cos(turn), 10 * std::sin(turn)); };
  const double h = std::sqrt(0.5);
  const std::vector<Row> rows = {
      {"in line: the direction turned counter-clockwise", Point2D(20, 0), 0, 1},
      {"bend turning left: the bisector, into the bend", Point2D(10, 10), -h, h},
      {"bend turning right: the bisector, out of the bend", Point2D(10, -10), h, h},
      {"gentle bend turning left", after(5e-4), -std::sin(2.5e-4), std::cos(2.5e-4)},
      {"gentle bend turning right", after(-5e-4), std::sin(2.5e-4), std::cos(2.5e-4)},
      // Regression: the rule for points in line gives the left normal already; reversing it as
      // a bisector (the turn is to the left, a × c > 0) pointed it to the right bank.
      {"nearly in line, turning left by 5e-7", after(5e-7), -std::sin(5e-7), std::cos(5e-7)},
      {"nearly in line, turning left by 5e-9", after(5e-9), -std::sin(5e-9), std::cos(5e-9)},
      {"nearly in line, turning right by 5e-7", after(-5e-7), std::sin(5e-7), std::cos(5e-7)},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    OpenChannel c(&sv.calculator, plane({Point2D(0, 0), Point2D(10, 0), row.next}));
    c._hw = 10;
    c.discretization();
    ASSERT_EQ(c.number_of_points(), 3) << row.name;
    for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
      ExpectPoint(p->normal(), row.nx, row.ny, 1e-9, row.name);
  }
}

TEST(Channel, ResamplingRefusesWhatWouldExhaustMemoryBeforeChangingAnything)
{
  // A half-width no channel has, or a segment that is not a number, breaks an invariant; a
  // channel longer than 1e6 m (points 1e30 m apart or at an infinity among them),
  // or one that could grow beyond 2^20 points, meets a limit of the record, refused in the
  // user's terms with the keys of the domain and the width (the parameters' defaults here).
  // A segment of 1e30 m or more, the first one too, breaks the pass's own check of every such
  // segment, and its text stands, the limit following as its cause.
  // (Regression: both limits ended on "length <= 1000000. failed at [...]" and "count <=
  // 1048576 failed at [...]".)
  struct Row {
    const char* name;
    std::vector<Point2D> points;
    double width;
    std::string expression;  // an invariant's expression, or the whole text of a record limit
    bool limit;
    std::string cause = "";  // what follows an invariant's text
  };
  const std::string keys = "; driven by DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 251, DOMAIN_NY 201, "
                           "CHNL_WIDTH 30, CHNL_MARGIN 12";
  const std::string points = " a channel may hold" + keys;
  const std::string metres = " m a channel may be" + keys;
  const std::vector<Row> rows = {
      {"zero half-width", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, 0, "_hw > 0.", false},
      {"negative half-width", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, -20, "_hw > 0.",
       false},
      {"half-width not a number", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, not_a_number,
       "_hw > 0.", false},
      {"infinite half-width", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, infinity,
       "_hw > 0.", false},
      // 1 + 2·(10/(0.5·1e-9) + 1) = 4e10 + 3 points, far beyond 2^20.
      {"half-width of 1e-9 m", {Point2D(0, 0), Point2D(10, 0), Point2D(20, 0)}, 2e-9,
       "channel resampling: the channel of 20 m over 3 points could grow to 4e+10 points of "
       "half-width 1e-09 m, more than the 1048576" + points,
       true},
      // 6e5 m of segment with a half-width of 1 m: 1 + (10/0.5 + 1) + (599990/0.5 + 1) =
      // 1200003 > 2^20 points, within 1e6 m.
      {"a channel that would pass 2^20 points", {Point2D(0, 0), Point2D(10, 0), Point2D(6e5, 0)},
       2,
       "channel resampling: the channel of 600000 m over 3 points could grow to 1.2e+06 points "
       "of half-width 1 m, more than the 1048576" + points,
       true},
      {"a point at 1e29 m", {Point2D(0, 0), Point2D(10, 0), Point2D(1e29, 0)}, 20,
       "channel resampling: the channel measures 1e+29 m over 3 points, more than the 1e+06" +
           metres,
       true},
      {"a channel of 2e6 m to split", {Point2D(0, 0), Point2D(10, 0), Point2D(2e6, 0)}, 20,
       "channel resampling: the channel measures 2e+06 m over 3 points, more than the 1e+06" +
           metres,
       true},
      // Points 1e30 m or more apart, or at an infinity, are far beyond the length limit: the
      // pass's check of the segment speaks, the limit following as its cause (regression: a
      // point moved there by a growing velocity perturbation ended on the bare "ds >= 0. && ds <
      // QV_MAX_REAL_VALUE failed at [...]"); a length that overflowed reads as the largest
      // number. The first segment is no exception (regression: it met the limit alone): the
      // pass puts a point one half-width along it, 10 m from (0, 0), and checks the rest,
      // 2e30 − 10 = 2e30 m in doubles, as any later segment.
      {"a segment of 1e30 m or more", {Point2D(0, 0), Point2D(10, 0), Point2D(2e30, 0)}, 20,
       "ds >= 0. && ds < QV_MAX_REAL_VALUE", false,
       "channel resampling: the channel measures 2e+30 m over 3 points, more than the 1e+06" +
           metres},
      {"a segment of 1e31 m after one of 10 m",
       {Point2D(0, 0), Point2D(10, 0), Point2D(1e31, 0)}, 20,
       "ds >= 0. && ds < QV_MAX_REAL_VALUE", false,
       "channel resampling: the channel measures 1e+31 m over 3 points, more than the 1e+06" +
           metres},
      {"a first segment of 1e30 m or more", {Point2D(0, 0), Point2D(2e30, 0), Point2D(2e30, 10)},
       20, "ds >= 0. && ds < QV_MAX_REAL_VALUE", false,
       "channel resampling: the channel measures 2e+30 m over 3 points, more than the 1e+06" +
           metres},
      {"an infinite coordinate", {Point2D(0, 0), Point2D(10, 0), Point2D(infinity, 0)}, 20,
       "ds >= 0. && ds < QV_MAX_REAL_VALUE", false,
       "channel resampling: the channel measures more than 1.79769e+308 m over 3 points, more "
       "than the 1e+06" + metres},
      {"an infinite coordinate at the first segment's end",
       {Point2D(0, 0), Point2D(infinity, 0), Point2D(20, 0)}, 20,
       "ds >= 0. && ds < QV_MAX_REAL_VALUE", false,
       "channel resampling: the channel measures more than 1.79769e+308 m over 3 points, more "
       "than the 1e+06" + metres},
      // No move makes a coordinate that is not a number from finite ones: a broken invariant.
      {"a coordinate that is not a number", {Point2D(0, 0), Point2D(not_a_number, 0), Point2D(20, 0)}, 20,
       "ds >= 0. && ds < QV_MAX_REAL_VALUE", false},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    auto refused = [&row](auto&& call) {
      return row.limit ? ThrowsRecordLimit(call, row.expression)
                       : ThrowsInvariant(call, row.expression, channel_source, row.cause);
    };
    // Through init_geom: the scalars of an earlier set-up stay.
    OpenChannel c(&sv.calculator, plane(row.points));
    c._hw = 7;
    c._hmean0 = 1;
    EXPECT_TRUE(refused([&] { c.init_geom(3, row.width, 100, 0.001); })) << row.name;
    EXPECT_EQ(c._hw, 7) << row.name;
    EXPECT_EQ(c._hmean0, 1) << row.name;
    EXPECT_EQ(c.number_of_points(), static_cast<int>(row.points.size())) << row.name;
    // Through discretization itself: no point inserted, deleted or moved.
    c._hw = row.width / 2;
    EXPECT_TRUE(refused([&] { c.discretization(); })) << row.name;
    const std::vector<Point2D> after = positions(c);
    ASSERT_EQ(after.size(), row.points.size()) << row.name;
    for (std::size_t k = 0; k < after.size(); ++k) {
      EXPECT_TRUE(after[k] == row.points[k] || std::isnan(row.points[k].get_abscissa()))
          << row.name << ", point " << k;
    }
  }
  // The first segment's text is a later segment's, to the line the check names. Half-width
  // 10 m: (0, 0), (2e30, 0), (2e30, 10) is refused at its first segment, the channel measuring
  // 2e30 m so far; (0, 0), (10, 0), (2e30, 0) at its second, 10 + 2e30 = 2e30 m in doubles;
  // 3 points both.
  auto text_of = [](std::vector<Point2D> const& course) {
    DomainServices sv;
    OpenChannel c(&sv.calculator, plane(course));
    c._hw = 10;
    return thrown_text([&] { c.discretization(); });
  };
  const std::string first = text_of({Point2D(0, 0), Point2D(2e30, 0), Point2D(2e30, 10)});
  EXPECT_EQ(first, text_of({Point2D(0, 0), Point2D(10, 0), Point2D(2e30, 0)}));
  EXPECT_TRUE(ThrowsInvariant([&] { throw first; }, "ds >= 0. && ds < QV_MAX_REAL_VALUE",
                              channel_source,
                              "channel resampling: the channel measures 2e+30 m over 3 points, "
                              "more than the 1e+06 m a channel may be; driven by DOMAIN_DX 10, "
                              "DOMAIN_DY 10, DOMAIN_NX 251, DOMAIN_NY 201, CHNL_WIDTH 30, "
                              "CHNL_MARGIN 12"))
      << first;
}

TEST(Channel, ResamplingALongChannelReportsAbscissasBeyondItsLimit)
{
  // 1.2e6 m in segments of 1e5 m with a half-width of 1e5 m: nothing is split, the pass runs
  // and reports each abscissa above 1e6 m.
  DomainServices sv;
  TraceCapture capture(sv.tracing);
  std::vector<double> x;
  for (int k = 0; k <= 12; ++k) x.push_back(1e5 * k);
  OpenChannel c(&sv.calculator, on_x(x));
  c._hw = 1e5;
  c.discretization();
  EXPECT_EQ(c.number_of_points(), 13);
  EXPECT_EQ(c.last_point()->s(), 1.2e6);
  // Points 11 and 12 lie beyond 1e6 m.
  EXPECT_EQ(capture.text(), "##  ERROR  ## : Error while computing discretization\n"
                            "##  ERROR  ## : Error while computing discretization\n");
}

// ---------------------------------------------------------------------------------------------
// Bounding box, elevation range, side

TEST(Channel, BoundingBoxAndElevationRangeOnlyGrow)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, std::vector<Point3D>{{0, 0, 0}, {10, 5, 1}, {20, 0, 2}}, 3,
                      20, 100, 0.001);
  c->_mean_u1 = 0.5;
  c->_seg_length = 10;
  c->_seg_count = 1;
  // Inward moves change nothing; the caches are marked stale all the same.
  point_at(*c, 1)->set_ordinate(2);
  point_at(*c, 1)->set_elevation(1.5);
  c->update_bounding_box();
  c->update_min_max_elevations();
  ExpectPoint(c->bbox_min(), 0, 0, 0, "box min");
  ExpectPoint(c->bbox_max(), 20, 5, 0, "box max");
  EXPECT_EQ(c->min_elevation(), 0);
  EXPECT_EQ(c->max_elevation(), 2);
  EXPECT_EQ(c->_mean_u1, QV_MAX_REAL_VALUE);
  EXPECT_EQ(c->_seg_length, QV_MAX_REAL_VALUE);
  EXPECT_EQ(c->_seg_count, QV_MAX_INT_VALUE);
  // Outward moves grow them.
  point_at(*c, 1)->set_ordinate(-3);
  c->first_point()->set_abscissa(-4);
  c->last_point()->set_elevation(7);
  c->first_point()->set_elevation(-1);
  c->update_bounding_box();
  c->update_min_max_elevations();
  ExpectPoint(c->bbox_min(), -4, -3, 0, "grown min");
  ExpectPoint(c->bbox_max(), 20, 5, 0, "grown max");
  EXPECT_EQ(c->min_elevation(), -1);
  EXPECT_EQ(c->max_elevation(), 7);
  // An empty channel still marks the caches stale.
  OpenChannel empty(&sv.calculator);
  empty._mean_u1 = 1;
  empty.update_bounding_box();
  EXPECT_EQ(empty._mean_u1, QV_MAX_REAL_VALUE);
}

TEST(Channel, SideOfAPointAgainstADirectedLine)
{
  DomainServices sv;
  const Channel c(&sv.calculator);
  struct Row {
    const char* name;
    Point2D p;
    int side;
  };
  const std::vector<Row> rows = {
      {"left of (0,0)→(1,0)", Point2D(0, 1), -1},
      {"right", Point2D(0, -1), 1},
      {"on the line", Point2D(5, 0), 0},
      {"not a number", Point2D(not_a_number, 1), 0},
  };
  for (Row const& row : rows)
    EXPECT_EQ(c.get_side(Point2D(0, 0), Point2D(1, 0), row.p), row.side) << row.name;
}
