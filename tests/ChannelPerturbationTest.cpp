// What drives the channel's migration: curvatures on circles and the points the curvature walk
// uses, the velocity perturbation (straight channels, the steady value on a long arc, the
// upstream boundary, the refusals that keep NaN out), the sinuosity clock, the flow refresh
// from the sinuosity, the local sinuosity and a seeded batch of random polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "Tracer.hpp"

namespace {

// Points (x, y, 0).
std::vector<Point3D> points_of_xy(std::vector<double> const& x, std::vector<double> const& y)
{
  std::vector<Point3D> v;
  for (std::size_t k = 0; k < x.size(); ++k) v.emplace_back(x[k], y[k], 0);
  return v;
}

// The signed curvature of the circle through p, q, r, by Menger's formula
// κ = −2·((q − p) × (r − q)) / (|pq|·|qr|·|pr|): negative when the points turn left.
double menger(Point2D const& p, Point2D const& q, Point2D const& r)
{
  const double cross = (q - p).vectorial(r - q);
  return -2 * cross / (p.distance(q) * q.distance(r) * p.distance(r));
}

// A domain of 11 × 3 nodes 10 m apart with no margins, the flow along +x: its length along the
// flow is (11 − 1)·10 = 100 m.
struct PerturbationDomain : TestDomain {
  PerturbationDomain() : TestDomain(GridParams(10.0, 10.0, 11, 3))
  {
    margin_x(0);
    margin_y(0);
    // Direction 90° on an unrotated grid: (90 − 90 − 0)·π/180 = 0, along +x.
    update_slope(0.001, 90);
  }
};

// Whether every number a point carries after a pass is finite.
::testing::AssertionResult AllFinite(Channel const& c)
{
  int k = 0;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next(), ++k) {
    const double values[] = {p->get_abscissa(), p->get_ordinate(),   p->normal().get_abscissa(),
                             p->normal().get_ordinate(), p->curvature(), p->flow().u1(),
                             p->s(),          p->ds()};
    for (double v : values)
      if (!std::isfinite(v)) return ::testing::AssertionFailure() << "point " << k << ": " << v;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Curvature

TEST(Channel, CurvatureOfPointsOnCircles)
{
  // Radius 100 about (500, 300), 40 points 0.1 rad apart (chords of 2·100·sin 0.05 = 9.996 m):
  // κ = −1/100 counter-clockwise (turning left), +1/100 clockwise, whatever the spacing k; the
  // ends are extrapolated, 1.9·κ − κ = 0.9·κ.
  for (int k : {1, 3, 5, 20}) {
    for (double turn : {0.1, -0.1}) {
      DomainServices sv;
      Channel c(&sv.calculator, arc_points(500, 300, 100, 0.3, turn, 40));
      c.curvatures(k);
      const double expected = turn > 0 ? -0.01 : 0.01;
      const std::string name = "k = " + std::to_string(k) + (turn > 0 ? ", left" : ", right");
      for (ChannelPoint const* p = c.first_point()->next(); p != c.last_point(); p = p->next())
        EXPECT_NEAR(p->curvature(), expected, 1e-12) << name;
      EXPECT_NEAR(c.first_point()->curvature(), 0.9 * expected, 1e-12) << name;
      EXPECT_NEAR(c.last_point()->curvature(), 0.9 * expected, 1e-12) << name;
    }
  }
}

TEST(Channel, CurvatureWalkSpacing)
{
  // Irregular ordinates make every circle different, so each curvature tells which two points
  // it was computed from.
  const std::vector<double> y = {0, 3, -2, 5, 1, -4, 6, 2, -3, 4};
  struct Row {
    const char* name;
    int n;
    int k;
    std::vector<std::pair<int, int>> used;  // for points 1 to n − 2
  };
  const std::vector<Row> rows = {
      {"10 points, k = 3", 10, 3,
       {{0, 2}, {0, 4}, {0, 6}, {1, 7}, {2, 8}, {3, 9}, {5, 9}, {7, 9}}},
      // Fewer than 2k + 1 points: the walk holds (point 3 uses 0 and 5), not min(j, n − 1 − j, k).
      {"6 points, k = 3", 6, 3, {{0, 2}, {0, 4}, {0, 5}, {2, 5}}},
      {"10 points, k = 1", 10, 1,
       {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 9}}},
      {"3 points, k = 20", 3, 20, {{0, 2}}},
  };
  for (Row const& row : rows) {
    std::vector<double> x;
    for (int j = 0; j < row.n; ++j) x.push_back(10.0 * j);
    const std::vector<double> yn(y.begin(), y.begin() + row.n);
    DomainServices sv;
    Channel c(&sv.calculator, points_of_xy(x, yn));
    c.curvatures(row.k);
    std::vector<Point2D> at;
    for (int j = 0; j < row.n; ++j) at.emplace_back(x[j], yn[j]);
    std::vector<double> kappa;
    for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
      kappa.push_back(p->curvature());
    for (int j = 1; j < row.n - 1; ++j) {
      const auto [a, b] = row.used[j - 1];
      EXPECT_NEAR(kappa[j], menger(at[a], at[j], at[b]), 1e-14)
          << row.name << ", point " << j << " from " << a << " and " << b;
    }
    EXPECT_NEAR(kappa[0], 1.9 * kappa[1] - kappa[2], 1e-15) << row.name;
    EXPECT_NEAR(kappa[row.n - 1], 1.9 * kappa[row.n - 2] - kappa[row.n - 3], 1e-15) << row.name;
  }
}

TEST(Channel, CollinearPointsHaveNoCurvature)
{
  // Along (3, 4)/5: the cross products vanish up to rounding, far below 1e-6.
  DomainServices sv;
  Channel c(&sv.calculator, points_of_xy({0, 6, 12, 18, 24}, {0, 8, 16, 24, 32}));
  c.curvatures(3);
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    EXPECT_EQ(p->curvature(), 0);
}

// ---------------------------------------------------------------------------------------------
// Velocity perturbation

TEST(Channel, StraightChannelHasNoPerturbation)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, straight_points(21), 3, 20, 1000, 0.001);
  c->compute_velocity_perturbation();
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->curvature(), 0);
    EXPECT_EQ(p->flow().u1(), 0);
  }
  EXPECT_EQ(c->mean_velocity_perturbation(), 0);
}

TEST(Channel, PerturbationSettlesOnTheSteadyValueOfALongArc)
{
  // On a bend of constant curvature κ, dκ/ds = 0 and p1·du1/ds + p2·u1 = p4·κ settles on
  // u1* = p4·κ/p2 = (F² + A − 1)·u0·hw·κ/2 (with p2 = 2·cf·u0/he and p4 = (F² + A − 1)·u0²·hw·cf/he):
  // toward the right bank (u1 < 0) in a bend turning left (κ < 0), toward the left bank in one
  // turning right. Each step takes the gap to u1* times 1 − p2·ds/p1 = 1 − 2·cf·ds/he (about
  // 0.94 here), so 350 points from the upstream end it is gone.
  for (double turn : {0.01, -0.01}) {
    DomainServices sv;
    // Radius 1000 m, 500 points 0.01 rad apart (9.99996 m), half-width 10 m: within the rule.
    auto c = channel_on(sv.calculator, arc_points(0, 0, 1000, 0, turn, 500), 3, 20, 1000, 0.001);
    c->compute_velocity_perturbation();
    ASSERT_EQ(c->number_of_points(), 500);
    ChannelPoint const* p = point_at(*c, 350);
    Flow const& f = p->flow();
    const double kappa = turn > 0 ? -0.001 : 0.001;
    const double steady = f.p4() * kappa / f.p2();
    // u1 has the sign of κ: toward the outer bank.
    EXPECT_GT(steady * kappa, 0);
    for (; p != c->last_point(); p = p->next())
      EXPECT_NEAR(p->flow().u1(), steady, 1e-9 * std::abs(steady)) << "turn " << turn;
  }
}

TEST(Channel, PerturbationStepFromAnIsolatedCurvature)
{
  // Curvature only at point 1 and no perturbation upstream: u1(1) = p3·κ1/p1 = −(w/2)·u0²·κ1/u0
  // = −hw·u0·κ1, here −10·u0·0.01 = −0.1·u0. Then with κ2 = 0:
  // u1(2) = ((ds·p4 − p3)·κ1 + (p1 − p2·ds)·u1(1))/p1.
  DomainServices sv;
  auto c = channel_on(sv.calculator, straight_points(5), 3, 20, 1000, 0.001);
  for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next()) p->curvature(0);
  point_at(*c, 1)->curvature(0.01);
  c->velocity_perturbations();
  const double u0 = c->u0();
  Flow const& f2 = point_at(*c, 2)->flow();
  const double u1_1 = -0.1 * u0;
  EXPECT_NEAR(point_at(*c, 1)->flow().u1(), u1_1, 1e-14);
  const double u1_2 = ((10 * f2.p4() - f2.p3()) * 0.01 + (f2.p1() - f2.p2() * 10) * u1_1) /
                      f2.p1();
  EXPECT_NEAR(point_at(*c, 2)->flow().u1(), u1_2, 1e-14);
  // The first point keeps its 0 (the last but one point held 0); the mean is Σ|u1|/5.
  EXPECT_EQ(c->first_point()->flow().u1(), 0);
  double sum = 0;
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next())
    sum += std::abs(p->flow().u1());
  EXPECT_DOUBLE_EQ(c->mean_velocity_perturbation(), sum / 5);
}

TEST(Channel, FirstPointInheritsThePerturbationOfTheLastButOne)
{
  struct Row {
    const char* name;
    double k_first, k_before_last;
    double expected;  // for a previous u1 of 0.3 at the last but one point
  };
  const std::vector<Row> rows = {
      // 0.2·|κLp| ≤ |κF|: sLp·sF·u1.
      {"both turning left", -0.01, -0.01, 0.3},
      {"opposite turns", 0.01, -0.01, -0.3},
      {"a first point of exactly a fifth", -0.002, 0.01, -0.3},
      {"both without curvature (0 counts as positive)", 0, 0, 0.3},
      // Otherwise the value itself.
      {"a first point below a fifth", 0.001, -0.01, 0.3},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    auto c = channel_on(sv.calculator, straight_points(4), 3, 20, 1000, 0.001);
    for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next()) p->curvature(0);
    c->first_point()->curvature(row.k_first);
    point_at(*c, 2)->curvature(row.k_before_last);
    point_at(*c, 2)->flow().u1(0.3);
    c->velocity_perturbations();
    EXPECT_DOUBLE_EQ(c->first_point()->flow().u1(), row.expected) << row.name;
  }
}

TEST(Channel, PerturbationRefusesWhatWouldStoreNaN)
{
  {
    // Regression: flows never initialised have p1 = 0; the step divided by it and NaN spread
    // to every u1 downstream and to the positions.
    DomainServices sv;
    OpenChannel c(&sv.calculator, arc_points(0, 0, 100, 0, 0.1, 10));
    c.init_geom(3, 20, 1000, 0.001);
    EXPECT_TRUE(
        ThrowsInvariant([&] { c.compute_velocity_perturbation(); }, "p1 > 0.",
                        channel_source));
    EXPECT_TRUE(AllFinite(c));
  }
  {
    // A wavelength of 0: the calculator answers a friction and a velocity of 0 (its message
    // traced), and the flow set-up refuses that flow with the keys before any point's flow is
    // set, so that no step divides by it. (It used to set the flows and end the next
    // perturbation on "p1 > 0.".)
    DomainServices sv;
    TraceCapture capture(sv.tracing);
    OpenChannel c(&sv.calculator, arc_points(0, 0, 100, 0, 0.1, 10));
    c.init_geom(3, 20, 0, 0.001);
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { c.init_flow(); },
        "Friction coefficient cannot be negative or null: CHNL_WAVELENGTH 0 m, not above 1e-06, "
        "gives the flow a friction coefficient of 0, where its velocity needs at least 1e-06; "
        "set CHNL_WAVELENGTH above 1e-06"));
    for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
      EXPECT_EQ(p->flow().p1(), 0);
    EXPECT_TRUE(AllFinite(c));
    EXPECT_NE(capture.text().find("Wavelength cannot be negative or null"), std::string::npos);
  }
  {
    DomainServices sv;
    auto c = channel_on(sv.calculator, straight_points(5), 3, 20, 1000, 0.001);
    c->_hmean = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(ThrowsInvariant([&] { c->compute_velocity_perturbation(); },
                                "_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE",
                                channel_source));
  }
  {
    // Points moved within half a half-width of each other resample to two: refused before the
    // curvatures read a missing neighbour, with the keys of the channel's course. Regression: a
    // turbidite channel fill's copy of three points (DOMAIN_DX 10.7, DOMAIN_DY 200, CHNL_WIDTH
    // 800) ended on "_first->next() != _last failed at [...]".
    DomainServices sv;
    auto c = channel_on(sv.calculator, straight_points(3), 3, 20, 1000, 0.001);
    point_at(*c, 1)->set_abscissa(1);
    c->last_point()->set_abscissa(2);
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { c->compute_velocity_perturbation(); },
        "channel resampling: the channel of 2 m keeps 2 of its points once resampled to points "
        "at least 5 m apart, fewer than the 3 a channel needs; driven by " +
            channel_course_keys(sv.calculator.params())));
    EXPECT_EQ(c->number_of_points(), 2);
  }
}

// The channel's parameters as the fixtures below lay it (width 20 m, maximum depth 3 m, so that
// he = 2 m, wavelength 1000 m, slope s), with the friction cf set when above 0: the keys the
// messages name then read the values the channel has.
struct FlowServices : DomainServices {
  FlowServices(double slope, double cf)
  {
    parameters.setParam(KEY_CHNL_WIDTH, 20);
    parameters.setParam(KEY_CHNL_WAVELENGTH, 1000);
    parameters.setParam(KEY_DOMAIN_SLOPE, slope);
    if (cf > 0) parameters.setFrictionCoeff(cf);
    tracing.setTraceLevel(TL_NONE);
  }
  std::unique_ptr<OpenChannel> channel(std::vector<Point3D> const& points, double slope)
  {
    return channel_on(calculator, points, 3, 20, 1000, slope);
  }
};

// Regression: a perturbation beyond 1000 times the flow's velocity stopped the run ("velocity
// perturbation at point 134 of 778: 24263.1 m/s, more than 1000 times the flow's velocity
// (22.9564 m/s) ...") although the run went on to its end without that bound, and its message
// gave a cause that did not hold (a step factor of 0.17 against "where ... exceeds 2"). A
// perturbation of any finite size is now kept; only one that is no longer a number stops, with
// the cause the values show.
TEST(Channel, PerturbationOfAnyFiniteSizeIsKept)
{
  {
    // A steep slope against a low friction: cf = 0.001, s = 0.1, so that F = u²/(g·he) = s/cf =
    // 100 and the bends drive u1* = p4·κ/p2 = (F² + A − 1)·u·hw·κ/2 = (10000 + 6)·u·10·κ/2 =
    // 50030·κ·u, with κ = 0.05 /m 2501.5 times the flow's velocity u = √(s·he·g/cf) =
    // √(0.1·2·9.81/0.001) = 44.2945 m/s. Each step takes the gap to u1* times 1 − 2·cf/he·ds =
    // 1 − 0.01 = 0.99: 3000 points from a straight start it is 0.99^3000 ≈ 1e−13 of it.
    FlowServices sv(0.1, 0.001);
    auto c = sv.channel(straight_points(3001), 0.1);
    for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next()) p->curvature(0.05);
    ASSERT_NO_THROW(c->velocity_perturbations());
    Flow const& f = c->last_point()->flow();
    EXPECT_NEAR(f.p1(), 44.2945, 1e-4);
    EXPECT_NEAR(c->last_point()->flow().u1() / f.p1(), 2501.5, 1e-9 * 2501.5);
    EXPECT_TRUE(AllFinite(*c));
  }
  {
    // A step that amplifies: cf = 5 over he = 2 m, 2·cf/he·ds = 2·2.5·9.99996 = 49.9998 (ds =
    // 2000·sin(0.005) = 9.99996 m), each step multiplies u1 by 1 − 49.9998 = −48.9998 and adds
    // the bend's forcing. Over 20 points u1 reaches some 3e30 times the flow's velocity, a
    // finite number: kept, and the ratio of one point's u1 to the previous one's is the step's
    // factor (the forcing, constant on the arc, is 49^−17 of u1 at the end).
    FlowServices sv(0.001, 5);
    auto c = sv.channel(arc_points(0, 0, 1000, 0, 0.01, 20), 0.001);
    ASSERT_NO_THROW(c->compute_velocity_perturbation());
    ASSERT_EQ(c->number_of_points(), 20);
    ChannelPoint const* last = c->last_point();
    EXPECT_GT(std::abs(last->flow().u1()), 1e20 * last->flow().p1());
    EXPECT_NEAR(last->flow().u1() / last->prev()->flow().u1(), -48.9998, 1e-4);
    EXPECT_TRUE(AllFinite(*c));
  }
}

// What a perturbation of each kind leads to: one of any finite size runs on, one that is no
// longer a number stops with the cause its values show and the keys of that cause, and the
// channel's length limit met after its points moved by one names what moved them. Each row lays
// its channel (width 20 m, he = 2 m) with the slope s and the friction cf (0: the default), sets
// the curvature κ on every point (0: from the points, through compute_velocity_perturbation),
// makes a pass, and with a move, moves every point by u1·dt along its normal, dt such that the
// last point moves that far (m), and makes another pass. The outcome's text holds the pieces in
// order; none: the passes complete, every value finite.
//   amplifying: cf = 5, 2·cf/he·ds = 2·2.5·9.99996 = 49.9998 (ds = 2000·sin(0.005) = 9.99996
//     m on the arc of radius 1000 m), each step multiplies u1 by 1 − 49.9998 = −48.9998 and adds
//     the forcing ds·p4·κ/p1 = 10·(6·u²/2·10·5)·0.001/u = 1.5·u = 0.094 m/s (u = √(0.001·2·9.81
//     /5) = 0.0626418 m/s): over 20 points some 1e29 m/s, finite; over 300 it passes the largest
//     number (1.8e308) ln(1.8e308/0.094)/ln(48.9998) = 183.1 steps after the second point, at
//     point 186, every step up to there amplifying it.
//   steep: cf = 0.001, s = 0.1, F = u²/(g·he) = s/cf = 100, u = √(0.1·2·9.81/0.001) = 44.29 m/s;
//     no step amplifies (2·cf/he·ds = 0.01), the bends drive some 2500 times u (the test above).
//   forcing: the default cf = round(2π·2/(2.11779·1000), 10000) = 0.0059, 2·cf/he·ds = 0.059,
//     and κ = 1e308 /m at the third point only: p3·κ/p1 = −hw·u·κ = −10·1.82·1e308 is beyond the
//     largest number.
TEST(Channel, PerturbationsOfEachKindRunOnOrStopWithTheirDrivers)
{
  struct Row {
    const char* name;
    double slope, cf;
    std::vector<Point3D> points;
    double kappa;
    double move;
    std::vector<std::string> pieces;
  };
  const std::string growth =
      "it grows from point to point where twice the friction over the flow's depth times the "
      "spacing exceeds 2: at ";
  const std::string domain = "; driven by DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 251, "
                             "DOMAIN_NY 201, CHNL_WIDTH 20, CHNL_MARGIN 12; its points move by "
                             "their velocity perturbation times the erodibility, which reaches ";
  const std::vector<Row> rows = {
      {"an amplifying step over 20 points", 0.001, 5, arc_points(0, 0, 1000, 0, 0.01, 20), 0, 0,
       {}},
      {"a steep slope against a low friction", 0.1, 0.001, straight_points(400), 0.05, 0, {}},
      {"an amplifying step over 300 points", 0.001, 5, arc_points(0, 0, 1000, 0, 0.01, 300), 0,
       0,
       {"velocity perturbation at point 186 of 300: no longer a finite number, after ",
        " m/s at point 185; " + growth +
            "185 of the 185 steps up to here, at most 2 x 2.5 /m x 9.99996 m = 49.9998 at point ",
        "; driven by FRICTION_COEFF 5, CHNL_MAX_DEPTH 3, CHNL_WIDTH 20"}},
      {"a forcing beyond the largest number", 0.001, 0, straight_points(5), -1, 0,
       {"velocity perturbation at point 3 of 5: no longer a finite number, after 0 m/s at point "
        "2; no step up to here amplifies it (twice the friction over the flow's depth times the "
        "spacing is at most 0.059): the bends' forcing at this point, from curvatures of 0 and "
        "1e+308 /m over 10 m, takes it beyond the largest number; driven by DOMAIN_SLOPE 0.001, "
        "CHNL_MAX_DEPTH 3, CHNL_WIDTH 20, CHNL_WAVELENGTH 1000"}},
      // The last point moved by 1e7 m, each one before it by 49 times less, alternately left and
      // right: segments of 1e7·(1 + 1/49)·(1 + 1/49 + 1/49² + ...) = 1e7·50/48 = 1.04167e7 m,
      // with the arc's own some 1.04168e7 m.
      {"the length limit after an amplifying step", 0.001, 5,
       arc_points(0, 0, 1000, 0, 0.01, 20), 0, 1e7,
       {"channel resampling: the channel measures 1.04168e+07 m over 20 points, more than the "
        "1e+06 m a channel may be" + domain,
        " m/s at point 20 of 20 (",
        " times the flow's velocity there, 0.0626418 m/s); " + growth +
            "19 of the 19 steps along it, at most 2 x 2.5 /m x 9.99996 m = 49.9998 at point ",
        "; driven by FRICTION_COEFF 5, CHNL_MAX_DEPTH 3, CHNL_WIDTH 20, EROD_COEF 4e-08"}},
      // The slope drives its size: the keys of the flow, the slope first.
      {"the length limit after a steep slope's perturbation", 0.1, 0.001, straight_points(400),
       0.05, 2e6,
       {"channel resampling: the channel measures ", " m over 400 points, more than the 1e+06 m a "
        "channel may be" + domain,
        " m/s at point 400 of 400 (", " times the flow's velocity there, 44.2945 m/s); driven by "
        "DOMAIN_SLOPE 0.1, CHNL_MAX_DEPTH 3, CHNL_WIDTH 20, FRICTION_COEFF 0.001, EROD_COEF "
        "4e-08"}},
  };
  for (Row const& row : rows) {
    FlowServices sv(row.slope, row.cf);
    auto c = sv.channel(row.points, row.slope);
    auto pass = [&] {
      if (row.kappa > 0) {
        for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next())
          p->curvature(row.kappa);
        c->velocity_perturbations();
      } else if (row.kappa < 0) {
        for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next()) p->curvature(0);
        point_at(*c, 2)->curvature(1e308);
        c->velocity_perturbations();
      } else {
        c->compute_velocity_perturbation();
      }
    };
    const std::string text = record_limit_text([&] {
      pass();
      if (row.move > 0) {
        c->migrate_free(row.move / std::abs(c->last_point()->flow().u1()));
        c->compute_velocity_perturbation();
      }
    });
    std::size_t at = 0;
    for (std::string const& piece : row.pieces) {
      at = text.find(piece, at);
      ASSERT_NE(at, std::string::npos) << row.name << ": \"" << piece << "\" in " << text;
      at += piece.size();
    }
    if (row.pieces.empty()) {
      EXPECT_EQ(text, "") << row.name;
      // Beyond the bound of 1000 times the flow's velocity that stopped such runs.
      EXPECT_GT(std::abs(c->last_point()->flow().u1()), 1000 * c->last_point()->flow().p1())
          << row.name;
    } else {
      EXPECT_EQ(at, text.size()) << row.name << ": " << text;
    }
    // Nothing left not finite: the point that met the limit keeps its u1 of the last pass.
    EXPECT_TRUE(AllFinite(*c)) << row.name;
  }
}

TEST(Channel, MaximumDepthLimits)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, straight_points(4), 3, 20, 1000, 0.001);
  point_at(*c, 2)->hmean(4);
  double lo = 0;
  double hi = 0;
  c->max_depth_limits(lo, hi);
  // hmax_from_hmean: 1.5·2 = 3 and 1.5·4 = 6.
  EXPECT_NEAR(lo, 3, 1e-12);
  EXPECT_NEAR(hi, 6, 1e-12);
  const Channel empty(&sv.calculator);
  empty.max_depth_limits(lo, hi);
  EXPECT_DOUBLE_EQ(lo, 1.5e30);
  EXPECT_DOUBLE_EQ(hi, -1.5e30);
}

// ---------------------------------------------------------------------------------------------
// Flow refresh from the sinuosity

TEST(Channel, SinuosityClock)
{
  struct Row {
    unsigned interval, birth, it;
    bool fires;
  };
  const std::vector<Row> rows = {
      {0, 100, 101, false},  {10, 100, 101, true}, {10, 100, 111, true},
      {10, 100, 121, true},  {10, 100, 110, false}, {10, 100, 102, false},
      // Before the birth the difference wraps: 2^32 − 101 = 4294967195, which ends in 5.
      {10, 100, 0, false},   {1, 100, 7, true},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    sv.parameters.setSinuoInterval(row.interval);
    Channel c(&sv.calculator);
    c.birth(row.birth);
    EXPECT_EQ(c.sinuo_occurs(row.it, nullptr), row.fires)
        << row.interval << ", " << row.birth << ", " << row.it;
  }
}

TEST(Channel, FlowRefreshFromTheSinuosity)
{
  struct Row {
    const char* name;
    unsigned interval;
    int points;          // along x, 10 m apart
    double depth_ratio;  // _hmean / hmean0
    double cube_s;       // S^(1/3), u = u0 / S^(1/3)
  };
  const std::vector<Row> rows = {
      // No refresh interval: ratio 1, S = Sd = 1.7, 1.7^(1/3) = 1.1934832.
      {"interval 0", 0, 5, 1, 1.193483191927337},
      // 170 m against the domain's 100 m: S = 1.7 = Sd exactly, the depth stays hmean0.
      {"sinuosity of the default", 10, 18, 1, 1.193483191927337},
      // 340 m: S = 3.4, (3.4/1.7)^(1/3) = 2^(1/3) = 1.2599210, 3.4^(1/3) = 1.5036946.
      {"twice the default", 10, 35, 1.2599210498949, 1.5036945962049748},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    sv.parameters.setSinuoInterval(row.interval);
    const PerturbationDomain dom;
    auto c = channel_on(sv.calculator, straight_points(row.points), 3, 20, 1000, 0.001);
    c->update_flow_sinuosity(&dom);
    // The curvatures came first: the cache of the mean perturbation is filled.
    EXPECT_EQ(c->_mean_u1, 0) << row.name;
    if (row.depth_ratio == 1) {
      EXPECT_EQ(c->mean_depth(), c->hmean0()) << row.name;
    }
    EXPECT_NEAR(c->mean_depth(), c->hmean0() * row.depth_ratio, 1e-12) << row.name;
    EXPECT_NEAR(c->mean_flow_velocity(), c->u0() / row.cube_s, 1e-12) << row.name;
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
      EXPECT_EQ(p->hmean(), c->mean_depth()) << row.name;
      EXPECT_EQ(p->flow().hmean(), c->mean_depth()) << row.name;
      EXPECT_EQ(p->flow().u0(), c->mean_flow_velocity()) << row.name;
    }
  }
  DomainServices sv;
  sv.parameters.setSinuoInterval(10);
  auto c = channel_on(sv.calculator, straight_points(5), 3, 20, 1000, 0.001);
  EXPECT_TRUE(
      ThrowsInvariant([&] { c->update_flow_sinuosity(nullptr); }, "domp != NULL",
                      channel_source));
}

TEST(Channel, FlowRefreshEvaluatesTheRelationsOncePerDistinctArguments)
{
  for (bool turbidite : {false, true}) {
    DomainServices sv;
    use_system(sv.parameters, turbidite);
    sv.parameters.setSinuoInterval(0);
    auto c = channel_on(sv.calculator, three_bend_centerline(), 3, 340, 1000, 0.001);
    c->compute_velocity_perturbation();
    // One point of another friction needs its own evaluation.
    ChannelPoint* odd = point_at(*c, 6);
    odd->flow().init_flow(340, c->hmean0(), c->u0(), 0, 2 * c->friction(),
                          sv.parameters.getSedVolumes());
    c->update_flow_sinuosity(nullptr);
    // Each record as its own update_flow leaves it.
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
      Flow alone(p->flow());
      alone.update_flow(c->width(), c->mean_depth(), c->mean_flow_velocity(), p->curvature());
      Flow const& f = p->flow();
      const double got[] = {f.width(), f.hmean(), f.hmax(), f.u0(), f.discharge(), f.se(),
                            f.p1(),    f.p2(),    f.p3(),   f.p4(), f.cf_skin()};
      const double want[] = {alone.width(), alone.hmean(), alone.hmax(), alone.u0(),
                             alone.discharge(), alone.se(), alone.p1(), alone.p2(),
                             alone.p3(), alone.p4(), alone.cf_skin()};
      for (std::size_t k = 0; k < std::size(got); ++k)
        EXPECT_EQ(got[k], want[k]) << (turbidite ? "turbidite" : "fluvial") << ", member " << k;
    }
    if (turbidite) {
      EXPECT_GT(point_at(*c, 2)->flow().se(), 0);
    }
  }
  // The calculator reports a depth below 1e-6 m at every evaluation: the refresh of a whole
  // channel reports it as often as the refresh of one record.
  DomainServices sv;
  sv.parameters.setSinuoInterval(0);
  TraceCapture capture(sv.tracing);
  auto c = channel_on(sv.calculator, three_bend_centerline(), 0, 340, 1000, 0.001);
  c->compute_velocity_perturbation();
  capture.clear();
  Flow one(c->first_point()->flow());
  one.update_flow(340, 0, 1, 0);
  const std::size_t per_evaluation = capture.lines().size();
  EXPECT_GT(per_evaluation, 0u);
  capture.clear();
  c->update_flow_sinuosity(nullptr);
  EXPECT_EQ(capture.lines().size(), per_evaluation);
}

// ---------------------------------------------------------------------------------------------
// Local sinuosity

TEST(Channel, PointAtACurvilinearDistance)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, straight_points(11), 3, 20, 1000, 0.001);  // s = x = 0..100
  ChannelPoint const* cp = point_at(*c, 5);                           // s = 50
  struct Row {
    double d;
    int expected;  // rank, −1 for none
  };
  // The point one step beyond the first point at least |d| from s = 50.
  const std::vector<Row> rows = {
      {0, 4},    // cp's predecessor itself
      {25, 9},   // 80 is the first at 30 ≥ 25: one step beyond, 90
      {35, 10},  // 90 (40 ≥ 35), then 100
      {45, -1},  // 100 is the first at 50 ≥ 45 and has no successor
      {-25, 1},  // upstream from 40: 20 is the first at 30 ≥ 25, then 10
      {-55, -1},
  };
  for (Row const& row : rows) {
    ChannelPoint const* got = c->find_channel_point_at(cp, row.d);
    EXPECT_EQ(got, row.expected < 0 ? nullptr : point_at(*c, row.expected)) << row.d;
  }
  EXPECT_EQ(c->find_channel_point_at(c->first_point(), 10), nullptr);
  EXPECT_EQ(c->find_channel_point_at(c->last_point(), -10), nullptr);
}

TEST(Channel, LocalSinuosityRefreshesOnePointsFlow)
{
  // A zigzag (10·j, 10·(j mod 2)): segments of √200 = 14.142 m, half-width 10 keeps them. With
  // a wavelength of 40 the window of point 5 runs from point 2 (two steps beyond 28.3 ≥ 20
  // upstream) to point 8: S = 6·14.142/60 = √2 along x; depth h0·2^(1/6) = 1.122462·h0, velocity
  // u0/1.122462.
  std::vector<double> x;
  std::vector<double> y;
  for (int j = 0; j < 11; ++j) {
    x.push_back(10.0 * j);
    y.push_back(10.0 * (j % 2));
  }
  DomainServices sv;
  auto c = channel_on(sv.calculator, points_of_xy(x, y), 3, 20, 40, 0.001);
  ASSERT_EQ(c->number_of_points(), 11);
  ChannelPoint* cp = point_at(*c, 5);
  const double depth_before = cp->hmean();
  EXPECT_TRUE(c->update_channel_point_flow(cp));
  EXPECT_NEAR(cp->flow().hmean(), c->hmean0() * 1.122462048309373, 1e-12);
  EXPECT_NEAR(cp->flow().u0(), c->u0() / 1.122462048309373, 1e-12);
  EXPECT_EQ(cp->hmean(), depth_before);
  // The whole channel: every flow refreshed, the perturbation computed first.
  c->update_flow_local_sinuosity();
  EXPECT_NE(c->_mean_u1, QV_MAX_REAL_VALUE);
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next())
    EXPECT_GT(p->flow().hmean(), c->hmean0());
}

// ---------------------------------------------------------------------------------------------
// Random polylines

TEST(Channel, RandomPolylinesNeverCarryNaN)
{
  // A seeded batch of polylines with repeated, nearly repeated, short and long steps and random
  // half-widths: every pass either completes or stops on the limit of a channel its resampling
  // leaves with fewer than three points (it ended on "_first->next() != _last"), and no
  // position, normal, curvature or perturbation is ever left not finite.
  std::mt19937 draws(20240517u);
  auto uniform = [&draws](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(draws()) / 4294967296.0);
  };
  const std::string allowed = "channel resampling: the channel of ";
  int completed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 3 + static_cast<int>(draws() % 38u);
    std::vector<Point3D> v;
    double x = uniform(0, 2000);
    double y = uniform(0, 2000);
    for (int j = 0; j < n; ++j) {
      const auto kind = draws() % 10u;
      const double angle = uniform(-3.14159, 3.14159);
      double step = uniform(0, 60);
      if (kind == 0) step = 0;
      if (kind == 1) step = 1e-7;
      x += step * std::cos(angle);
      y += step * std::sin(angle);
      v.emplace_back(x, y, uniform(-1, 1));
    }
    const double width = uniform(10, 60);
    const double hmax = uniform(1, 5);
    const double wavelength = uniform(100, 2000);
    DomainServices sv;
    sv.parameters.setSinuoInterval(0);
    sv.tracing.setTraceLevel(TL_NONE);
    OpenChannel c(&sv.calculator, v);
    auto steps = [&] {
      c.init_geom(hmax, width, wavelength, 0.001);
      c.init_flow();
      c.compute_velocity_perturbation();
      c.compute_velocity_perturbation();
      c.update_flow_sinuosity(nullptr);
    };
    const std::string invariant = thrown_text([&] {
      const std::string limit = record_limit_text(steps);
      if (limit.empty()) {
        ++completed;
      } else {
        EXPECT_EQ(limit.rfind(allowed, 0), 0u) << "trial " << trial << ": " << limit;
        EXPECT_NE(limit.find(" of its points once resampled to points at least "),
                  std::string::npos)
            << "trial " << trial << ": " << limit;
      }
    });
    EXPECT_EQ(invariant, "") << "trial " << trial;
    EXPECT_TRUE(AllFinite(c)) << "trial " << trial;
  }
  EXPECT_GT(completed, 150);
}
