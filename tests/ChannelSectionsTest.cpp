// The channel's cross-section and point queries: the two segment fractions, the bed under a grid
// node with its refusals, the interpolated values and flow, the bank of the bend, the overspill
// on the outer bank, the grain sizes, and the quartic section against a brute-force search.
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

// A lone point at (x, y, z) with a normal and a mean depth, for the fractions and the bed.
struct SectionsLone {
  ChannelPoint point;
  SectionsLone(double x, double y, double z, Vector2D normal, double hmean)
      : point(Point3D(x, y, z))
  {
    point.normal(normal);
    point.hmean(hmean);
  }
};

// Three points along x, 20 m apart, at elevations 10, 12 and 14, with the geometry of a channel
// of maximum depth 3 (mean depth 2) and width 30 and its reference flow; every normal (0, 1).
std::unique_ptr<OpenChannel> along_x(MeanderCalculator const& calc)
{
  return channel_on(calc, std::vector<Point3D>{{0, 0, 10}, {20, 0, 12}, {40, 0, 14}}, 3, 30, 1000,
                    0.001);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segment fractions

TEST(Channel, SegmentFractions)
{
  DomainServices sv;
  const Channel c(&sv.calculator);
  const Vector2D up(0, 1);
  struct Row {
    const char* name;
    Point2D a, b;
    Vector2D na, nb;
    Point2D p;
    double plain, between_normals;
  };
  const std::vector<Row> rows = {
      {"inside", Point2D(0, 0), Point2D(20, 0), up, up, Point2D(5, 3), 0.25, 0.25},
      // The plain projection is negative; between the normals, a distance ratio, the mirror's.
      {"upstream of A", Point2D(0, 0), Point2D(20, 0), up, up, Point2D(-5, 2), -0.25, 0.25},
      {"beyond B", Point2D(0, 0), Point2D(20, 0), up, up, Point2D(30, 7), 1.5, 1.5},
      // Normals (−0.6, 0.8) and (0.6, 0.8): at y = 4 the lines lie at x = −3 and 23, so P =
      // (10, 4) is 13/26 = 0.5 along; at y = 8 at −6 and 26, so (2, 8) is 8/32 = 0.25.
      {"diverging normals, middle", Point2D(0, 0), Point2D(20, 0), Vector2D(-0.6, 0.8),
       Vector2D(0.6, 0.8), Point2D(10, 4), 0.5, 0.5},
      {"diverging normals, off the middle", Point2D(0, 0), Point2D(20, 0), Vector2D(-0.6, 0.8),
       Vector2D(0.6, 0.8), Point2D(2, 8), 0.1, 0.25},
      {"a normal along the segment: the plain projection", Point2D(0, 0), Point2D(20, 0),
       Vector2D(1, 0), up, Point2D(5, 3), 0.25, 0.25},
      {"a segment shorter than 1e-3 m: the plain projection", Point2D(0, 0), Point2D(0.0005, 0),
       up, up, Point2D(0.00025, 1), 0.5, 0.5},
      {"a segment of no length: 0", Point2D(3, 3), Point2D(3, 3), up, up, Point2D(5, 5), 0, 0},
  };
  for (Row const& row : rows) {
    const SectionsLone a(row.a.get_abscissa(), row.a.get_ordinate(), 0, row.na, 1);
    const SectionsLone b(row.b.get_abscissa(), row.b.get_ordinate(), 0, row.nb, 1);
    EXPECT_NEAR(c.norm_proj(row.p, &a.point, &b.point), row.plain, 1e-12) << row.name;
    EXPECT_NEAR(c.norm_proj_new(row.p, &a.point, &b.point), row.between_normals, 1e-12)
        << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Bed under a node

TEST(Channel, BedElevationUnderANode)
{
  // Nodes (5·i, 5·j); the segment from A (0, 10), z 10, mean depth 2 to B (40, 10), z 14, mean
  // depth 4; half-width 10; normals (0, 1). Section depth 1.5·h·(1 − (d/10)²).
  const TestDomain dom(GridParams(5.0, 5.0, 9, 9));
  DomainServices sv;
  OpenChannel c(&sv.calculator);
  c._hw = 10;
  const SectionsLone a(0, 10, 10, Vector2D(0, 1), 2);
  const SectionsLone b(40, 10, 14, Vector2D(0, 1), 4);
  struct Row {
    const char* name;
    int i, j;
    double depth, elevation;
  };
  const std::vector<Row> rows = {
      // t = 0.25: h = 0.75·2 + 0.25·4 = 2.5, z = 0.75·10 + 0.25·14 = 11.
      {"on the centerline", 2, 2, 3.75, 11 - 3.75},
      {"5 m to the left: 1.5·2.5·(1 − 0.25)", 2, 3, 2.8125, 11 - 2.8125},
      {"on the left bank", 2, 4, 0, 11},
      {"beyond the left bank", 2, 5, 0, 11},
      {"on the right bank", 2, 0, 0, 11},
      {"at A: 1.5·2", 0, 2, 3, 7},
      {"at B: 1.5·4", 8, 2, 6, 8},
      {"beyond B: clamped to B", 10, 2, 6, 8},
      // (−10, 10) is 10 m upstream of A's normal: the fraction of its mirror (10, 10), 0.25.
      {"upstream of A: its mirror's fraction", -2, 2, 3.75, 11 - 3.75},
  };
  for (Row const& row : rows) {
    double depth = -1;
    const double z = c.cross_section_elevation(&dom, row.i, row.j, &a.point, &b.point, depth);
    EXPECT_NEAR(depth, row.depth, 1e-12) << row.name;
    EXPECT_NEAR(z, row.elevation, 1e-12) << row.name;
  }
}

TEST(Channel, BedElevationRefusesWithoutWritingTheDepth)
{
  const TestDomain dom(GridParams(5.0, 5.0, 9, 9));
  DomainServices sv;
  OpenChannel c(&sv.calculator);
  c._hw = 10;
  struct Row {
    const char* name;
    double ha, hb;
    double bx;  // B = (bx, 10)
    const char* expression;
  };
  const std::vector<Row> rows = {
      {"no depth at A", 0, 2, 40, "cp1->getHmean() > 0. && cp2->getHmean() > 0."},
      {"a negative depth at B", 2, -1, 40, "cp1->getHmean() > 0. && cp2->getHmean() > 0."},
      {"a depth that is not a number", std::numeric_limits<double>::quiet_NaN(), 2, 40,
       "cp1->getHmean() > 0. && cp2->getHmean() > 0."},
      {"a segment of no length", 2, 2, 0, "!std::isnan(d)"},
  };
  for (Row const& row : rows) {
    const SectionsLone a(0, 10, 10, Vector2D(0, 1), row.ha);
    const SectionsLone b(row.bx, 10, 14, Vector2D(0, 1), row.hb);
    double depth = -7;
    EXPECT_TRUE(ThrowsInvariant(
        [&] { c.cross_section_elevation(&dom, 2, 2, &a.point, &b.point, depth); },
        row.expression, channel_source))
        << row.name;
    EXPECT_EQ(depth, -7) << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Interpolated values

TEST(Channel, InterpolatedValuesAtAPoint)
{
  DomainServices sv;
  auto c = along_x(sv.calculator);
  ChannelPoint* a = c->first_point();
  ChannelPoint* b = a->next();
  // A: H = 3 (fluvial: 1.5·2), κ 0.01, aggradation 0.2; B: mean depth 4 (H = 6), κ −0.01, 0.6.
  b->flow().update_flow(30, 4, c->u0() * 0.5, 0);
  a->curvature(0.01);
  b->curvature(-0.01);
  a->aggrad_increase(0.2);
  b->aggrad_increase(0.6);
  struct Row {
    const char* name;
    Point2D p;
    double t;
  };
  const std::vector<Row> rows = {
      {"a quarter along", Point2D(5, 3), 0.25},
      {"beyond B: B's values", Point2D(30, 0), 1},
      {"upstream of A: the mirror's", Point2D(-5, -2), 0.25},
  };
  for (Row const& row : rows) {
    const double t = row.t;
    // z = 10 + 2t; H = 3 + 3t; κ = 0.01 − 0.02t; aggradation 0.2 + 0.4t.
    EXPECT_NEAR(c->get_elevation_at_point(row.p, a, b), 10 + 2 * t, 1e-12) << row.name;
    EXPECT_NEAR(c->get_channel_depth_at_point(row.p, a, b), 3 + 3 * t, 1e-12) << row.name;
    EXPECT_NEAR(c->get_bed_elevation_at_point(row.p, a, b), 7 - t, 1e-12) << row.name;
    EXPECT_NEAR(c->get_curvature_at_point(row.p, a, b), 0.01 - 0.02 * t, 1e-15) << row.name;
    EXPECT_NEAR(c->get_aggrad_inc_at_point(row.p, a, b), 0.2 + 0.4 * t, 1e-15) << row.name;
    const Flow f = c->get_flow_at_point(row.p, a, b);
    EXPECT_NEAR(f.hmean(), 2 + 2 * t, 1e-12) << row.name;
    EXPECT_NEAR(f.u0(), c->u0() * (1 - 0.5 * t), 1e-12) << row.name;
    EXPECT_EQ(f.cf(), a->flow().cf()) << row.name;
    EXPECT_EQ(c->get_grainsize_at_point(row.p, a, b), 0.5625) << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Banks

TEST(Channel, OuterBankOfTheBend)
{
  DomainServices sv;
  auto c = along_x(sv.calculator);
  ChannelPoint* a = c->first_point();
  ChannelPoint* b = a->next();
  struct Row {
    const char* name;
    double curvature;
    Point2D p;
    int outer;
  };
  const std::vector<Row> rows = {
      {"bend turning right, left bank", 0.01, Point2D(10, 5), 1},
      {"bend turning right, right bank", 0.01, Point2D(10, -5), -1},
      {"bend turning left, left bank", -0.01, Point2D(10, 5), -1},
      {"bend turning left, right bank", -0.01, Point2D(10, -5), 1},
      {"straight reach", 0, Point2D(10, 5), 0},
      {"on the centerline", 0.01, Point2D(10, 0), 0},
  };
  for (Row const& row : rows) {
    a->curvature(row.curvature);
    b->curvature(row.curvature);
    EXPECT_EQ(c->point_at_outer_side(row.p, a, b), row.outer) << row.name;
    if (row.outer != 1) {
      EXPECT_EQ(c->get_overspill_thickness_at_point(row.p, a, b, 10), 0) << row.name;
    }
  }
}

TEST(Channel, OverspillOnTheOuterBank)
{
  // A turbidity current superelevated by se = |κ|·se_gen·u0² spills over its outer bank:
  // (1 − (1 − c)^n)·(z + se − z) at each end, interpolated, c the concentration.
  DomainServices sv;
  use_system(sv.parameters, true);
  auto c = along_x(sv.calculator);
  ChannelPoint* a = c->first_point();
  ChannelPoint* b = a->next();
  a->curvature(0.01);
  b->curvature(0.02);
  a->flow().update_flow(30, 2, c->u0(), 0.01);
  b->flow().update_flow(30, 2, c->u0(), 0.02);
  const double se_a = a->flow().se();
  const double se_b = b->flow().se();
  ASSERT_GT(se_a, 0);
  EXPECT_NEAR(se_b, 2 * se_a, 1e-12 * se_a);
  const double cm = a->flow().cmean();
  const unsigned n = 10;
  const double share = 1 - std::pow(1 - cm, n);
  // Left of a bend turning right, a quarter along.
  const Point2D outer(5, 3);
  EXPECT_NEAR(c->get_overspill_thickness_at_point(outer, a, b, n),
              share * (0.75 * se_a + 0.25 * se_b), 1e-12);
  EXPECT_EQ(c->get_overspill_thickness_at_point(outer, a, b, 0), 0);
  EXPECT_EQ(c->get_overspill_thickness_at_point(Point2D(5, -3), a, b, n), 0);
  // No superelevation in a river.
  DomainServices river;
  auto r = along_x(river.calculator);
  r->first_point()->curvature(0.01);
  r->first_point()->next()->curvature(0.01);
  EXPECT_EQ(r->get_overspill_thickness_at_point(outer, r->first_point(),
                                                r->first_point()->next(), n),
            0);
}

TEST(Channel, GrainSizeProfileOfTheInterpolatedFlow)
{
  DomainServices sv;
  auto c = along_x(sv.calculator);
  ChannelPoint* a = c->first_point();
  ChannelPoint* b = a->next();
  a->curvature(0.01);
  b->curvature(0.01);
  a->flow().u1(0.3);
  b->flow().u1(0.2);
  const Point2D p(5, 3);  // on the outer bank
  std::vector<double> grains;
  std::vector<double> heights;
  EXPECT_TRUE(c->get_grainsize_profile_at_point(p, a, b, 0.2, 2.5, 0.75, grains, heights));
  std::vector<double> want_grains;
  std::vector<double> want_heights;
  c->get_flow_at_point(p, a, b)
      .discretized_grainsize_profile(0.2, 2.5, want_grains, want_heights, 0.75, 1, nullptr);
  EXPECT_FALSE(grains.empty());
  EXPECT_EQ(grains, want_grains);
  EXPECT_EQ(heights, want_heights);
}

// ---------------------------------------------------------------------------------------------
// Quartic and parabolic sections

TEST(Channel, QuarticSection)
{
  DomainServices sv;
  OpenChannel c(&sv.calculator);
  c._hw = 10;
  c._hmean = 2;
  c.polynomial_4_cross_section_calculate_coefficients();
  // c0 = 5/60, c1 = 2.5, c2 = 6, c3 = −0.06, c4 = −0.00025.
  struct Row {
    const char* name;
    double curvature, x, depth;
  };
  const std::vector<Row> rows = {
      {"centerline: 1.25·h", 0, 0, 2.5},
      {"left bank, any curvature", 0.03, 10, 0},
      {"right bank, any curvature", -0.07, -10, 0},
      // 2.5 + 6·0.05·5 − 0.06·0.05·125 − 0.00025·625 = 2.5 + 1.5 − 0.375 − 0.15625.
      {"inside a bend", 0.05, 5, 3.46875},
      // κ clamped to 5/60: 2.5 + 2.5 − 0.625 − 0.15625.
      {"a curvature beyond c0 is clamped", 1, 5, 4.21875},
  };
  for (Row const& row : rows)
    EXPECT_NEAR(c.polynomial_4_cross_section_depth(row.curvature, row.x), row.depth, 1e-12)
        << row.name;

  // The closed-form maximum against a search over [−hw, hw] in steps of 1e-4 m.
  ChannelPoint cp(Point3D(0, 0, 0));
  for (double k : {0.0, 0.01, -0.01, 0.05, -0.08, 0.2, -1.0}) {
    cp.curvature(k);
    double best = -1e30;
    for (int i = -100000; i <= 100000; ++i)
      best = std::max(best, c.polynomial_4_cross_section_depth(k, i * 1e-4));
    const double closed = c.maximum_polynomial_4_cross_section_depth(&cp);
    EXPECT_NEAR(closed, best, 1e-7) << "curvature " << k;
    EXPECT_GE(closed, best - 1e-12) << "curvature " << k;
  }
  cp.curvature(0);
  EXPECT_EQ(c.maximum_polynomial_4_cross_section_depth(&cp), 2.5);
}

TEST(Channel, QuarticSectionMessages)
{
  DomainServices sv;
  TraceCapture capture(sv.tracing);
  OpenChannel c(&sv.calculator);
  c._hw = 10;
  c._hmean = 2;
  c.polynomial_4_cross_section_calculate_coefficients();
  EXPECT_EQ(c.polynomial_4_cross_section_depth(0, 10.5), 0);
  EXPECT_EQ(capture.text(), "##  ERROR  ## : Polynomial_4_section_depth : normal abscissa given "
                            "falls outside the channel !\n");
  capture.clear();
  c._hw = 0;
  c._hmean = 0;
  c.polynomial_4_cross_section_calculate_coefficients();
  c.polynomial_4_cross_section_depth(0, 0);
  ChannelPoint cp(Point3D(0, 0, 0));
  c.maximum_polynomial_4_cross_section_depth(&cp);
  EXPECT_EQ(capture.text(),
            "##  ERROR  ## : Polynomial_4_section_calculate_coefficients : channel half width is "
            "null !\n"
            "##  ERROR  ## : Polynomial_4_section_depth : channel half width is null !\n"
            "##  ERROR  ## : Maximum_polynomial_4_section_depth : channel half width is null !\n"
            "##  ERROR  ## : Maximum_polynomial_4_section_depth : channel depth is null !\n");
}

TEST(Channel, ParabolicSectionOfAGivenDepth)
{
  DomainServices sv;
  OpenChannel c(&sv.calculator);
  c._hw = 10;
  c._hmean = 2;
  // 1.5·h·(1 − (5/10)²) = 1.125·h.
  EXPECT_NEAR(c.cross_section_depth_old(5, 4), 4.5, 1e-12);
  EXPECT_NEAR(c.cross_section_depth_old(5, -1), 2.25, 1e-12);  // the channel's mean depth
  EXPECT_EQ(c.cross_section_depth_old(12, 4), 0);
}
