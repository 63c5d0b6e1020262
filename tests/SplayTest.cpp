#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "Splay.hpp"

namespace {

const std::string splay_source = "src/kernel/Splay.cpp";

// The fan of most examples: apex at the origin of its own frame, axis along +x, R = 100,
// o = 0.5, level 1, T = 2, widest p = 0.7, neck m = 0.2, no neck shift, neck rate 1.
struct FanShape {
  Point2D origin{0, 0};
  Vector2D dir{1, 0};
  double R = 100;
  double o = 0.5;
  double z = 1;
  double T = 2;
  double p = 0.7;
  double m = 0.2;
  double k = 0;
  double a = 1;
};

// A ground of nx × ny bare pillars dx by dy apart, every top at z0, dry.
class SplayGround : public TestDomain {
public:
  SplayGround(int nx, int ny, double z0 = 0, double dx = 10, double dy = 10)
      : TestDomain(domain_grid(dx, dy, nx, ny))
  {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) top(i, j, z0);
  }
  // A bare pillar (no units) with its top at z.
  void top(int i, int j, double z)
  {
    DepositionSet& pillar = getObject(i, j);
    pillar._zbot = z;
    pillar._ztop = z;
  }
  double top(int i, int j) const { return getObject(i, j).getZTopRel(); }
  void water(int i, int j, double wd) { getObject(i, j).water_depth(wd); }
  // Thickness of the units laid on the pillar (m).
  double laid(int i, int j) const
  {
    double th = 0;
    for (DepositionUnit const& u : getObject(i, j)._units) th += u.thick_code() * 0.01;
    return th;
  }
};

// A splay of the shape on the services of a ground.
struct FanOn {
  FanOn(SplayGround& ground, FanShape const& f)
      : splay(&ground.calculator, &ground.seed_generator, f.origin, f.dir, f.R, f.o, f.z, f.T,
              f.p, f.m, f.k, f.a)
  {
  }
  Splay splay;
};

// The services alone, for the shape formulas: no ground is read.
struct Shapes : DomainServices {
  Splay fan(FanShape const& f)
  {
    return Splay(&calculator, &seed_generator, f.origin, f.dir, f.R, f.o, f.z, f.T, f.p, f.m,
                 f.k, f.a);
  }
};

std::vector<std::pair<int, int>> nodes_of(std::vector<Point2D> const& footprint)
{
  std::vector<std::pair<int, int>> nodes;
  for (Point2D const& p : footprint)
    nodes.emplace_back(static_cast<int>(p.get_abscissa()), static_cast<int>(p.get_ordinate()));
  return nodes;
}

// The level 0.05·n of a band as the thickness computes it: 1 less 0.05 subtracted 20 − n times.
double band(int n)
{
  double s = 1;
  for (int k = n; k < 20; ++k) s -= 0.05;
  return s;
}

// The fan of the update examples: along the row j = 2 of a 5 × 5 ground, apex at node (0, 2),
// R = 30, T = 0.5 (see UpdateOnHighWetAndLowNodes).
FanShape row_fan()
{
  FanShape shape;
  shape.origin = Point2D(0, 20);
  shape.R = 30;
  shape.T = 0.5;
  return shape;
}

// The fan of the one-step lobes: apex at node (0, 5) of an 11 × 11 ground, level 0 and R = 10,
// shorter than any lobe step of a discharge of 500 m³/s (w ≈ 19.1 to 20.2 m).
FanShape short_fan()
{
  FanShape shape;
  shape.origin = Point2D(0, 50);
  shape.R = 10;
  shape.z = 0;
  return shape;
}

}  // namespace

// --- Shape -----------------------------------------------------------------------------------

TEST(Splay, ShapeFormulas)
{
  Shapes services;
  FanShape shape;
  Splay const fan = services.fan(shape);
  FanShape shifted;
  shifted.k = 0.3;
  shifted.a = 0.1;
  Splay const neck = services.fan(shifted);

  struct Case {
    const char* name;
    double value;
    double expected;
  };
  const Case cases[] = {
      // bump = ½(1 + tanh(−a(x − k·s·R)))
      {"bump at the apex: tanh 0", fan.bump(0, 1), 0.5},
      {"bump 2 m on: ½(1 − tanh 2) = ½(1 − 0.96402758)", fan.bump(2, 1), 0.01798620996209155},
      {"bump far on: tanh(−70) is −1", fan.bump(70, 1), 0},
      {"bump at k·s·R = 0.3·1·100", neck.bump(30, 1), 0.5},
      {"bump 10 m before it: ½(1 + tanh 1)", neck.bump(20, 1), 0.8807970779778824},
      {"bump of the half contour at 0.3·0.5·100", neck.bump(15, 0.5), 0.5},
      // dilate, p = 0.7: x/(2p) below p·L, (L + (x − p·L)/(1 − p))/2 from there
      {"dilate 35 of 100: 35/1.4", fan.dilate(35, 100), 25},
      {"dilate the widest section to the middle", fan.dilate(70, 100), 50},
      {"dilate 85: (100 + 15/0.3)/2", fan.dilate(85, 100), 75},
      {"dilate the end to itself", fan.dilate(100, 100), 100},
      {"dilate with L = 0 stands for R", fan.dilate(35, 0), 25},
      {"dilate 14 of 20: (20 + 0)/2", fan.dilate(14, 20), 10},
      // ordinate = √((1 − l)o²h(L0 − h) + l(mR/2)²)
      {"ordinate at the widest: 0.5·√(50·50) = o·R/2", fan.ordinate(70, 1), 25},
      {"ordinate at the apex: √(½·(0.2·100/2)²)", fan.ordinate(0, 1), 7.0710678118654755},
      {"ordinate at the end of the outer contour", fan.ordinate(100, 1), 0},
      {"ordinate of the half contour at its widest, 35", fan.ordinate(35, 0.5), 12.5},
      // the contour levels
      {"next", fan.next(1), 0.95},
  };
  for (Case const& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-12) << c.name;

  double s = 0.1;
  EXPECT_TRUE(fan.decrement(s));
  EXPECT_NEAR(s, 0.05, 1e-15);
  EXPECT_FALSE(fan.decrement(s)) << "0.05 − 0.05 is not above 0";
  EXPECT_TRUE(std::isnan(fan.ordinate(60, 0.5))) << "beyond the end of the contour of 50 m";
}

TEST(Splay, ThicknessEdgeCases)
{
  Shapes services;
  FanShape shape;  // R = 100, o = 0.5, T = 2
  Splay const fan = services.fan(shape);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double x;
    double y;
    double expected;
  };
  const Case cases[] = {
      {"on the axis at the apex: T", 0, 0, 2},
      {"on the axis 1 m on: still the smallest contour (5 m)", 1, 0, 2},
      // the contour of scale 0.5 (level 0.55) is the first to reach x = 50: 1.05 − s ≥ 0.5
      {"on the axis at mid-length", 50, 0, band(11) * 2},
      // outer contour at x = 50: h = 50/1.4 = 35.714, half-width 0.5·√(35.714·64.286) = 23.96;
      // contour c at x = 50: 0.5·√(35.714·(100c − 35.714)) ≥ 20 for c ≥ 0.8052: c = 0.85, the
      // level 1.05 − 0.85 = 0.2
      {"20 m left of the axis at mid-length", 50, 20, band(4) * 2},
      {"20 m right of the axis at mid-length", 50, -20, band(4) * 2},
      {"in the outer band near the end", 99, 0, band(1) * 2},
      {"at the tip of the axis: the outer band", 100, 0, band(1) * 2},
      {"just inside the outer contour at mid-length", 50, 23.9, band(1) * 2},
      {"outside the outer contour within the box", 50, 40, 0},
      {"beyond R", 100.5, 0, 0},
      {"behind the apex", -0.5, 0, 0},
      {"farther than o·R from the axis", 50, 50.5, 0},
      {"an undefined abscissa", nan, 0, 0},
      {"an undefined offset", 50, nan, 0},
  };
  for (Case const& c : cases) EXPECT_NEAR(fan.thickness(c.x, c.y), c.expected, 1e-12) << c.name;
  EXPECT_NEAR(band(1), 0.05, 1e-15);
}

// --- Grain size ------------------------------------------------------------------------------

TEST(Splay, GrainsizeLaw)
{
  Shapes services;
  FanShape shape;
  Splay fan = services.fan(shape);
  struct Case {
    const char* name;
    double grmax, grmin, half;  // the law; a negative grmax keeps the default (0.75, 0.5, 0.5)
    double z;
    double expected;
  };
  const Case cases[] = {
      {"default at 0: the rim", -1, 0, 0, 0, 0.5},
      {"default at the half point: the mean", -1, 0, 0, 0.5, 0.625},
      {"default at 1: the core", -1, 0, 0, 1, 0.75},
      // 0.625 + (0.05 − 0.5)·0.125/0.5 = 0.625 − 0.1125
      {"default in the outer band", -1, 0, 0, 0.05, 0.5125},
      {"splay II at the half point", 0.5625, 0.3125, 0.5, 0.5, 0.4375},
      // mean 0.5: 0.5 + (0.1 − 0.2)·0.4/0.2 = 0.3; 0.5 + (0.6 − 0.2)·0.4/0.8 = 0.7
      {"uneven half point, below it", 0.9, 0.1, 0.2, 0.1, 0.3},
      {"uneven half point, above it", 0.9, 0.1, 0.2, 0.6, 0.7},
      {"uneven half point, at 0", 0.9, 0.1, 0.2, 0, 0.1},
      // Regression: 0.005 + 0.06·0.005/0.06 rounds to 0.010000000000000002, past the core value,
      // and the law's own check threw on a valid law.
      {"a rounding past the core is bounded", 0.01, 0, 0.94, 1, 0.01},
      {"a rounding past the rim is bounded", 0.02, 0.01, 0.23, 0, 0.01},
  };
  for (Case const& c : cases) {
    if (c.grmax >= 0) fan.grainsize_distribution(c.grmax, c.grmin, c.half);
    EXPECT_NEAR(fan.grainsize(c.z), c.expected, 1e-15) << c.name;
    if (c.z == 0 || c.z == 1) {
      EXPECT_EQ(fan.grainsize(c.z), c.z == 0 ? (c.grmax >= 0 ? c.grmin : 0.5)
                                             : (c.grmax >= 0 ? c.grmax : 0.75))
          << c.name << ": the end points are exact";
    }
  }

  for (double z : {-0.1, 1.1, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_TRUE(ThrowsInvariant([&] { fan.grainsize(z); }, "z_ratio >= 0. && z_ratio <= 1.",
                                splay_source))
        << z;
}

TEST(Splay, GrainsizeDistributionRefusals)
{
  Shapes services;
  FanShape shape;
  Splay fan = services.fan(shape);
  const std::string range =
      "grmax >= 0. && grmax <= 1. && grmin >= 0. && grmin <= 1. && z_halfgr > 0. && "
      "z_halfgr < 1.";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double grmax, grmin, half;
    std::string text;
  };
  const Case cases[] = {
      {0.5, 0.75, 0.5, "grmax >= grmin"},
      {1.1, 0.5, 0.5, range},
      {0.75, -0.1, 0.5, range},
      {0.75, 0.5, 0, range},
      {0.75, 0.5, 1, range},
      {nan, 0.5, 0.5, range},
      {0.75, 0.5, nan, range},
  };
  for (Case const& c : cases) {
    EXPECT_TRUE(ThrowsInvariant([&] { fan.grainsize_distribution(c.grmax, c.grmin, c.half); },
                                c.text, splay_source))
        << c.grmax << " " << c.grmin << " " << c.half;
    EXPECT_EQ(fan.grainsize(1), 0.75) << "the law is unchanged";
    EXPECT_EQ(fan.grainsize(0), 0.5) << "the law is unchanged";
  }
  fan.grainsize_distribution(1, 0, 0.5);  // the bounds themselves are a law
  EXPECT_EQ(fan.grainsize(1), 1);
}

// --- Ground ----------------------------------------------------------------------------------

TEST(Splay, DomainElevation)
{
  // 4 × 3 nodes 10 m by 20 m apart, tops 2i + 10j, water 1 m at node (2, 1).
  SplayGround ground(4, 3, 0, 10, 20);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) ground.top(i, j, 2 * i + 10 * j);
  ground.water(2, 1, 1);
  FanOn on(ground, FanShape());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Point2D p;
    double z;
    double down_x, down_y;
  };
  const Case cases[] = {
      // cell (1, 0), fx = fy = 0.5: z00 = 2, z10 = 4, z11 = 14 + 1, z01 = 12;
      // z = (2 + 4 + 15 + 12)/4; down = ((−2·0.5 − 3·0.5)/10, (−10·0.5 − 11·0.5)/20)
      {"centre of a cell", Point2D(15, 10), 8.25, -0.25, -0.525},
      // cell (0, 0), fx = 0.25, fy = 0: z = 0.75·0 + 0.25·2; down = (−2/10, −10/20)
      {"on the first row", Point2D(2.5, 0), 0.5, -0.2, -0.5},
      {"a node of the last column", Point2D(30, 20), 16, 0, 0},
      {"a node of the last row", Point2D(10, 40), 22, 0, 0},
      {"between nodes of the last row: its node", Point2D(15, 40), 22, 0, 0},
      {"off the grid below the first node", Point2D(-15, -5), 0, 0, 0},
      {"far off the grid", Point2D(1e6, 1e6), 26, 0, 0},
      {"beyond any index", Point2D(1e300, -1e300), 6, 0, 0},
      {"an undefined position", Point2D(nan, nan), 0, 0, 0},
  };
  for (Case const& c : cases) {
    double z = -1;
    Vector2D down(9, 9);
    on.splay.domain_elevation(ground, c.p, z, down);
    EXPECT_NEAR(z, c.z, 1e-12) << c.name;
    EXPECT_NEAR(down.get_abscissa(), c.down_x, 1e-12) << c.name;
    EXPECT_NEAR(down.get_ordinate(), c.down_y, 1e-12) << c.name;
  }
}

// --- The fan's deposit -----------------------------------------------------------------------

// A fan along the row j = 2 of a 5 × 5 ground at 0 (10 m meshes): apex at node (0, 2), R = 30,
// o = 0.5, level 1, T = 0.5. Its box holds the nodes of rows 1 to 3 and columns 0 to 3, and only
// the axis nodes lie in it: at x = 10 the outer half-width is 0.5·√(7.14·22.86) = 6.4 m. On the
// axis x = 0, 10, 20, 30 lie in the levels 1, 0.7, 0.35 and 0.05 (1.05 − s ≥ x/30).
TEST(Splay, UpdateOnHighWetAndLowNodes)
{
  struct Case {
    const char* name;
    double top, water;   // of node (1, 2), x = 10, t = 0.7·0.5 = 0.35
    double laid;         // m of crevasse splay I laid there
    bool listed;
  };
  const Case cases[] = {
      // grain size 0.625 + 0.2·0.125/0.5 = 0.675: class round(10.8) − 1 = 10
      {"dry and low: a layer of t", 0, 0, 0.35, true},
      {"dry, the level within t: filled up to the level", 0.8, 0, 0.2, true},
      {"at the level: nothing", 1, 0, 0, false},
      {"above the level: nothing", 1.5, 0, 0, false},
      {"wet below the level: listed, nothing laid", 0, 0.5, 0, true},
      {"wet above the level: nothing", 1.2, 0.1, 0, false},
  };
  for (Case const& c : cases) {
    SplayGround ground(5, 5);
    ground.top(1, 2, c.top);
    if (c.water > 0) ground.water(1, 2, c.water);
    FanOn on(ground, row_fan());
    const std::string before = binary_record(ground.getObject(1, 2));
    std::vector<Point2D> footprint = {Point2D(7, 7)};
    on.splay.update(ground, &ground.balance, 3, FACIES_CSI_ID, &footprint);

    std::vector<std::pair<int, int>> expected = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
    if (!c.listed) expected.erase(expected.begin() + 1);
    EXPECT_EQ(nodes_of(footprint), expected) << c.name;
    DepositionSet const& pillar = ground.getObject(1, 2);
    EXPECT_NEAR(ground.laid(1, 2), c.laid, 1e-9) << c.name;
    EXPECT_GE(pillar.getZTopRel(), c.top) << c.name << ": no erosion with the neck shift 0";
    if (c.laid == 0) {
      EXPECT_EQ(binary_record(pillar), before) << c.name;
    } else {
      EXPECT_TRUE(pillar.visited()) << c.name;
      EXPECT_EQ(facies_text(pillar.last_facies()), "CSI10") << c.name;
      EXPECT_EQ(pillar.age(), 3u) << c.name;
    }
    // The other axis nodes: T = 0.5 at the apex (core, class 11), 0.35·0.5 and 0.05·0.5.
    EXPECT_NEAR(ground.laid(0, 2), 0.5, 1e-9) << c.name;
    EXPECT_EQ(facies_text(ground.getObject(0, 2).last_facies()), "CSI11") << c.name;
    EXPECT_NEAR(ground.laid(2, 2), 0.17, 1e-9) << c.name;  // 0.175: 17 cm and a residual
    EXPECT_NEAR(ground.laid(3, 2), 0.02, 1e-9) << c.name;  // 0.025: 2 cm and a residual
    EXPECT_NEAR(ground.laid(1, 1) + ground.laid(1, 3) + ground.laid(4, 2), 0, 1e-12) << c.name;
  }
}

TEST(Splay, UpdateFaciesByKind)
{
  struct Case {
    unsigned char facies;
    std::string laid;  // at the apex, grain size 0.75: class 11
  };
  const Case cases[] = {{FACIES_CSI_ID, "CSI11"}, {FACIES_CSII_ID, "CSII11"},
                        {FACIES_CCH_ID, "CCh11"}, {FACIES_PB_ID, "CCh11"}, {200, "CCh11"}};
  for (Case const& c : cases) {
    SplayGround ground(5, 5);
    FanOn on(ground, row_fan());
    on.splay.update(ground, &ground.balance, 1, c.facies, nullptr);
    EXPECT_EQ(facies_text(ground.getObject(0, 2).last_facies()), c.laid) << int(c.facies);
  }
}

// With a neck shift the fan erodes down to its base z − T where x < k·R, then fills.
TEST(Splay, UpdateErodesBeforeTheNeckShift)
{
  SplayGround ground(5, 5);
  ground.top(1, 2, 0.9);  // x = 10 < 0.5·30: cut to 1 − 0.5, then 0.35 laid: top 0.85
  ground.top(2, 2, 0.9);  // x = 20: not cut; 1 ≤ 0.9 + 0.175: filled up to 1
  FanShape shape = row_fan();
  shape.k = 0.5;
  FanOn on(ground, shape);
  std::vector<Point2D> footprint;
  on.splay.update(ground, &ground.balance, 1, FACIES_CSI_ID, &footprint);
  EXPECT_NEAR(ground.top(1, 2), 0.85, 1e-9);
  EXPECT_NEAR(ground.getObject(1, 2).getZBotRel(), 0.5, 1e-9) << "the bare ground was cut";
  EXPECT_NEAR(ground.top(2, 2), 1, 1e-9);
  EXPECT_EQ(nodes_of(footprint),
            (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}))
      << "a node cut and filled is listed once";
}

TEST(Splay, UpdateBeyondAPillarsBoundsStopsWithTheNode)
{
  // The row fan (level 1, T = 0.5) on bare pillars at age 0. Laid at iteration 10000001, the
  // apex's 0.5 m comes more than 1e7 iterations after its top; with the neck shift 0.5 the node
  // (1, 2) (x = 10 < 15) on a top at 300000.5 m is cut down to 1 − 0.5: 300000 m at once. Either
  // stops with the node named before its pillar changes. (Regression: the splay reached the
  // pillar's own invariant texts, which name no node.)
  struct Case {
    const char* name;
    unsigned iteration;
    double top;  // of (1, 2)
    int i, j;
    std::string head;
    bool span;
  };
  const Case cases[] = {
      {"laid too late", 10000001, 0, 0, 2,
       "splay deposit at node (0, 2) at age 10000001: 10000001 iterations since its top (age 0), "
       "more than the 10000000 one deposit may bridge",
       true},
      {"cut too deep", 1, 300000.5, 1, 2,
       "splay erosion at node (1, 2): 300000 m in one erosion, more than the 100000 m one "
       "erosion may remove",
       false},
  };
  for (Case const& c : cases) {
    SplayGround ground(5, 5);
    ground.top(1, 2, c.top);
    FanShape shape = row_fan();
    shape.k = 0.5;
    FanOn on(ground, shape);
    const std::string before = binary_record(ground.getObject(c.i, c.j));
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { on.splay.update(ground, &ground.balance, c.iteration, FACIES_CSI_ID, nullptr); },
        c.head + driven_by(ground, RE_SPLAY, c.span, c.iteration)))
        << c.name;
    EXPECT_EQ(binary_record(ground.getObject(c.i, c.j)), before) << c.name;
  }
}

TEST(Splay, UpdateOffTheGridAndUndefined)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Point2D origin;
    Vector2D dir;
    std::vector<std::pair<int, int>> listed;
    double R = 30;
    double T = 0.5;
  };
  const Case cases[] = {
      {"box wholly off the grid", Point2D(-500, -500), Vector2D(-1, 0), {}},
      {"box beyond the far corner", Point2D(100, 100), Vector2D(1, 1), {}},
      {"apex off the grid, axis entering it", Point2D(-10, 20), Vector2D(1, 0),
       {{0, 2}, {1, 2}, {2, 2}}},
      {"axis along y, not normalised", Point2D(20, 0), Vector2D(0, 3),
       {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {"axis leaving the grid", Point2D(30, 20), Vector2D(1, 0), {{3, 2}, {4, 2}}},
      {"an undefined apex", Point2D(nan, 20), Vector2D(1, 0), {}},
      {"an undefined direction", Point2D(0, 20), Vector2D(nan, 0), {}},
      {"an undefined length", Point2D(0, 20), Vector2D(1, 0), {}, nan},
      {"no length: a node right at the apex still lies in it", Point2D(0, 20), Vector2D(1, 0),
       {{0, 2}}, 0},
      {"no length, the apex between nodes", Point2D(5, 20), Vector2D(1, 0), {}, 0},
      {"an undefined thickness", Point2D(0, 20), Vector2D(1, 0), {}, 30, nan},
      {"no thickness", Point2D(0, 20), Vector2D(1, 0), {}, 30, 0},
  };
  for (Case const& c : cases) {
    SplayGround ground(5, 5);
    SplayGround untouched(5, 5);
    FanShape shape = row_fan();
    shape.origin = c.origin;
    shape.dir = c.dir;
    shape.R = c.R;
    shape.T = c.T;
    FanOn on(ground, shape);
    std::vector<Point2D> footprint = {Point2D(7, 7)};
    on.splay.update(ground, &ground.balance, 1, FACIES_CSI_ID, &footprint);
    EXPECT_EQ(nodes_of(footprint), c.listed) << c.name;
    if (c.listed.empty()) {
      EXPECT_EQ(pillar_records(ground), pillar_records(untouched)) << c.name;
    }
  }
}

// --- Lobes -----------------------------------------------------------------------------------

TEST(Splay, LobeFlow)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double q, S, cf;
    double w, U, H;
    bool grows;
  };
  const Case cases[] = {
      // 5^0.46 = e^(0.46·1.6094379) = 2.0966512: w = 7.3382795; U³ = 9.81·5·0.002/(2·7.3382795
      // ·0.01) = 0.0981/0.14676559 = 0.6684121: U = 0.8743425; H = 5/(14.676559·0.8743425)
      {"a lobe", 5, 0.002, 0.01, 7.338279453106123, 0.8743424987706752, 0.3896405734742854, true},
      // 42.5^0.46 = e^1.7247719 = 5.6112408: w = 19.639343; U³ = 0.416925/0.19639343 = 2.12293
      {"a larger lobe", 42.5, 0.001, 0.005, 19.639342866355197, 1.2852185791189625,
       0.8418892946547223, true},
      {"no discharge", 0, 0.001, 0.005, 0, nan, nan, false},
      {"a flat slope", 5, 0, 0.01, 7.338279453106123, 0, nan, false},
      {"a reversed slope", 5, -0.001, 0.01, 7.338279453106123, nan, nan, false},
      {"no friction", 5, 0.002, 0, 7.338279453106123, nan, nan, false},
      {"an undefined discharge", nan, 0.001, 0.005, nan, nan, nan, false},
  };
  for (Case const& c : cases) {
    const Splay::LobeFlow flow = Splay::lobe_flow(c.q, c.S, c.cf);
    EXPECT_EQ(flow.grows(), c.grows) << c.name;
    if (!c.grows) continue;
    EXPECT_NEAR(flow.w, c.w, 1e-12) << c.name;
    EXPECT_NEAR(flow.U, c.U, 1e-12) << c.name;
    EXPECT_NEAR(flow.H, c.H, 1e-12) << c.name;
  }
  EXPECT_FALSE((Splay::LobeFlow{1, std::numeric_limits<double>::infinity(), 1}.grows()));
}

// A fan shorter than a lobe step (R = 10, w ≈ 19.1 to 20.2 m for Q = 500): every lobe stops on
// its first point, with one draw of the noise. Rounds of p = 1: 14 tosses, 13 shares; the 13
// noise draws are 7 pairs of 2 stream draws.
TEST(Splay, MatureRoundsAndDraws)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double p;
    double Q;
    int draws;
    bool changed;
  };
  const Case cases[] = {
      {"p = 0: no lobe, one toss", 0, 500, 1, false},
      {"undefined p: no lobe, one toss", nan, 500, 1, false},
      {"p = 1: 13 lobes, the most", 1, 500, 14 + 13 + 14, true},
      {"p = 1 without flow: 13 rounds, no lobe grown", 1, 0, 14 + 13, false},
  };
  for (Case const& c : cases) {
    SplayGround ground(11, 11);
    SplayGround untouched(11, 11);
    FanOn on(ground, short_fan());
    const SeedGenerator start(ground.seed_generator);
    std::vector<Point2D> footprint = {Point2D(7, 7)};
    on.splay.mature(ground, &ground.balance, 2, c.Q, 0.001, 0.005, 30, c.p, &footprint);
    EXPECT_EQ(stream_draws(start, ground.seed_generator), c.draws) << c.name;
    EXPECT_EQ(pillar_records(ground) != pillar_records(untouched), c.changed) << c.name;
    EXPECT_EQ(footprint.empty(), !c.changed) << c.name;
  }
}

// Thirteen one-step lobes over a flat dry ground at the fan's level 0. Each cuts the nodes of its
// quadrilateral (columns 0 to 2, w ≈ 19.6 m on each side of row 5) to a parabolic bed H deep on
// the axis and fills it back up to 0 with splay channels (0.6875: class 10). A later, shallower
// lobe cuts into the fill of an earlier one only: the axis node keeps the deepest bed,
// max_k ⌊100·H_k⌋ cm, with H between those of the shares 0.08 and 0.09. The end fans lie at the
// level and lay nothing.
TEST(Splay, MatureLobeBeds)
{
  SplayGround ground(11, 11);
  SplayGround untouched(11, 11);
  FanOn on(ground, short_fan());
  std::vector<Point2D> footprint;
  on.splay.mature(ground, &ground.balance, 4, 500, 0.001, 0.005, 30, 1, &footprint);

  const double h_low = Splay::lobe_flow(0.08 * 500, 0.001, 0.005).H;
  const double h_high = Splay::lobe_flow(0.09 * 500, 0.001, 0.005).H;
  ASSERT_LT(h_low, h_high);
  for (int i = 0; i <= 2; ++i) {
    DepositionSet const& pillar = ground.getObject(i, 5);
    const std::string name = "axis node " + std::to_string(i);
    EXPECT_NEAR(pillar.getZTopRel(), 0, 1e-9) << name;
    EXPECT_GE(ground.laid(i, 5), std::floor(100 * h_low) / 100 - 1e-9) << name;
    EXPECT_LE(ground.laid(i, 5), std::floor(100 * h_high) / 100 + 1e-9) << name;
    EXPECT_NEAR(pillar.getZBotRel(), -ground.laid(i, 5), 1e-9) << name;
    EXPECT_EQ(facies_text(pillar.last_facies()), "CCh10") << name;
    EXPECT_TRUE(pillar.visited()) << name;
    EXPECT_EQ(pillar.age(), 4u) << name;
  }
  // 10 m off the axis the bed is H·(1 − 100/w²), about 0.74·H.
  EXPECT_GT(ground.laid(1, 4), 0.5 * h_low);
  EXPECT_LT(ground.laid(1, 4), ground.laid(1, 5));
  for (int j = 0; j < 11; ++j)
    for (int i = 3; i < 11; ++i)
      EXPECT_EQ(binary_record(ground.getObject(i, j)), binary_record(untouched.getObject(i, j)))
          << i << " " << j;
  const std::vector<std::pair<int, int>> listed = nodes_of(footprint);
  EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_pair(1, 5)), listed.end());
  for (auto const& node : listed) EXPECT_LE(node.first, 2) << "only the lobes' nodes";
}

// A lobe steered round a closed depression inside its fan would never leave it. Here a trough
// runs from the apex along the fan's axis for 500 m into a closed ring trough of radius 300 m
// that it meets tangentially; both troughs are 20 m deep on their lines and rise as a parabola
// to the plain 120 m on either side. A fast flow (S = 0.1, cf = 0.001: U ≈ 10 m/s) makes the
// noise negligible (0.001·9.81·w/U² ≈ 0.002 rad a step); the troughs' sides turn the lobe back
// towards their lines, so that it goes round the ring again and again, until ⌈4R/w⌉ steps end
// it. One lobe only (its bed and fill would reshape the troughs for the next): p lies between
// 1 − u1 and 1 − u2, the first toss and the one that follows a lobe of exactly that many steps,
// read ahead on a copy of the stream; the draws then are the toss, the share, the noise draws
// (two stream draws per pair) and the last toss, and any other length of the lobe would show.
TEST(Splay, MatureEndsLobesOverAClosedDepression)
{
  SplayGround ground(101, 101);
  const Point2D apex(50, 100);
  const Point2D centre(550, 400);
  auto trough = [](double off) { return off < 120 ? -20 * (1 - off * off / (120.0 * 120.0)) : 0; };
  for (int j = 0; j < 101; ++j) {
    for (int i = 0; i < 101; ++i) {
      const Point2D node(i * 10.0, j * 10.0);
      const Point2D along = node - apex;
      double z = trough(std::fabs(node.distance(centre) - 300));
      if (along.get_abscissa() >= 0 && along.get_abscissa() <= 500)
        z = std::min(z, trough(std::fabs(along.get_ordinate())));
      ground.top(i, j, z);
    }
  }
  const double R = 1000;
  int noise_draws = 0;
  double p = -1;
  for (int seed = 1; seed < 100 && p < 0; ++seed) {
    ground.seed_generator.reset(seed);
    SeedGenerator ahead(ground.seed_generator);
    UniformDistributionGenerator toss(&ahead);
    UniformDistributionGenerator share(&ahead, 0.08, 0.09);
    const double u1 = toss();
    const double f = share();
    const double steps = std::ceil(4 * R / Splay::lobe_flow(f * 500, 0.1, 0.001).w);
    noise_draws = 2 * static_cast<int>(std::ceil(steps / 2));
    for (int k = 0; k < noise_draws; ++k) ahead.get_next();
    const double u2 = toss();
    if (u2 < u1) p = 1 - (u1 + u2) / 2;
  }
  ASSERT_GT(p, 0) << "a seed whose second toss lies below its first";

  FanShape shape;
  shape.origin = apex;
  shape.R = R;
  shape.o = 3;
  shape.p = 0.5;
  shape.m = 0.3;
  shape.z = 0;
  FanOn on(ground, shape);
  const SeedGenerator start(ground.seed_generator);
  on.splay.mature(ground, &ground.balance, 1, 500, 0.1, 0.001, 30, p, nullptr);
  EXPECT_EQ(stream_draws(start, ground.seed_generator), 1 + 1 + noise_draws + 1);
  // The lobe cut its bed round the far side of the ring, 300 m beyond its centre.
  EXPECT_GT(ground.laid(85, 40), 0);

  // Thirteen lobes over the troughs as that one left them all end, none beyond its cap.
  const double cap_narrow = std::ceil(4 * R / Splay::lobe_flow(0.08 * 500, 0.1, 0.001).w);
  const SeedGenerator again(ground.seed_generator);
  on.splay.mature(ground, &ground.balance, 2, 500, 0.1, 0.001, 30, 1, nullptr);
  EXPECT_LE(stream_draws(again, ground.seed_generator), 14 + 13 + 13 * cap_narrow + 1);
}

// --- Determinism -----------------------------------------------------------------------------

// A splay I, then a splay II with its lobes over an undulating slope, twice from one seed: the
// same pillars byte for byte; another seed gives other lobes.
TEST(Splay, FixedSeedDeterminism)
{
  auto run = [](int seed) {
    auto ground = std::make_unique<SplayGround>(41, 41);
    for (int j = 0; j < 41; ++j)
      for (int i = 0; i < 41; ++i)
        ground->top(i, j, -0.002 * i * 10 + 0.3 * std::sin(0.4 * i) * std::cos(0.3 * j));
    ground->seed_generator.reset(seed);
    FanShape one;
    one.origin = Point2D(50, 200);
    one.R = 190;
    one.o = 1 / 3.5;
    one.z = 0.5;
    one.T = 1;
    one.m = 30 / 190.0;
    FanOn splay_one(*ground, one);
    std::vector<Point2D> footprint;
    splay_one.splay.update(*ground, &ground->balance, 7, FACIES_CSI_ID, &footprint);
    FanShape two = one;
    two.R = 220;
    two.o = 1;
    two.T = 0.2;
    two.p = 0.6;
    two.m = 60 / 220.0;
    FanOn splay_two(*ground, two);
    splay_two.splay.grainsize_distribution(0.5625, 0.3125, 0.5);
    splay_two.splay.update(*ground, &ground->balance, 7, FACIES_CSII_ID, &footprint);
    splay_two.splay.mature(*ground, &ground->balance, 7, 60, 0.001, 0.01, 30, 0.9, &footprint);
    return pillar_records(*ground);
  };
  const std::string first = run(12345);
  EXPECT_EQ(run(12345), first);
  EXPECT_NE(run(54321), first);
}
