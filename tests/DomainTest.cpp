// The simulation domain: construction and accessors, whole-grid values, the flow frame and the
// margin geometry, the neighbour steps, the margin folding, the extrapolated read-outs and the
// pseudo-topography.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Domain.hpp"
#include "Fixtures.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

const std::string fatal_prefix = "### FATAL ### : ";
const std::string border_error =
    "##  ERROR  ## : Domain border elevations not yet computed... Is there any valid domain?\n";

// One read-out of a table: its name, the value read and the value expected.
struct NamedValue {
  const char* name;
  double value;
  double expected;
};

// A count or an age as a real, for the rows of a table of reals.
template <class T>
double as_real(T value)
{
  return static_cast<double>(value);
}

// Tops (m, relative) row by row, row j = 0 first.
void set_tops(Domain& d, std::vector<std::vector<double>> const& rows)
{
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i)
      d.getObject(i, j)._ztop = rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
}

// The 5 × 4 surface of the extrapolation cases (dx = 10, dy = 20), row j = 0 first:
//   j = 3:  8  6  7  5  9        water 1 m at (1, 1) and (4, 3); pseudo-topography = top + 100.
//   j = 2:  7  8 10  9  6        Border ring with water: 5 to 10; pseudo: 105 to 109.
//   j = 1:  6  9  8  7  8        Margins mx = 3, my = 2; flow along +x, slope 0.01 (slope along
//   j = 0:  5  7  6  8  9        x 0.01, along y 0).
struct Surface : TestDomain {
  Surface() : TestDomain(domain_grid(10, 20, 5, 4))
  {
    set_tops(*this, {{5, 7, 6, 8, 9}, {6, 9, 8, 7, 8}, {7, 8, 10, 9, 6}, {8, 6, 7, 5, 9}});
    getObject(1, 1).water_depth(1);
    getObject(4, 3).water_depth(1);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) getObject(i, j).pseudo_topo(getObject(i, j)._ztop + 100);
    margin_x(3);
    margin_y(2);
    update_slope(0.01, 90);
    compute_border_zmin();
    compute_border_zmax();
  }
};

// Every pillar's pseudo-topography, in grid order.
std::vector<double> pseudo_of(Domain const& d)
{
  std::vector<double> values;
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) values.push_back(d.getObject(i, j).pseudo_topo());
  return values;
}

}  // namespace

// --- Construction and accessors ----------------------------------------------------------------

TEST(Domain, ConstructionGivesTheGridAndItsPillars)
{
  DomainServices s;
  const Domain d(&s.calculator, &s.seed_generator, &s.balance, 10, 20, 3, 2, Point2D(100, 200),
                 0, 50, 7u, PB);
  iDomain const& host = d;
  const NamedValue rows[] = {
      {"getMeshX", host.getMeshX(), 10},
      {"getMeshY", host.getMeshY(), 20},
      {"getNbNodeX", as_real(host.getNbNodeX()), 3},
      {"getNbNodeY", as_real(host.getNbNodeY()), 2},
      {"mesh diagonal", d.mesh_diag(), std::sqrt(500.0)},  // √(10² + 20²)
      {"getZrefGeo", host.getZrefGeo(), 50},
      {"getRotGridGeo", host.getRotGridGeo(), 0},
      {"origin x", host.getOriginGeo().get_abscissa(), 100},
      {"origin y", host.getOriginGeo().get_ordinate(), 200},
      {"getErodMax", host.getErodMax(), default_erod},
      {"erod_mean", d.erod_mean(), default_erod},
      {"getSlope", host.getSlope(), 1e30},
      {"getSlopeAlongX", host.getSlopeAlongX(), 1e30},
      {"getSlopeAlongY", host.getSlopeAlongY(), 1e30},
      {"cos_flow", d.cos_flow(), 1e30},
      {"sin_flow", d.sin_flow(), 1e30},
      {"flow_dir", d.flow_dir(), 1e30},
      {"margin_x", as_real(d.margin_x()), 2147483647},
      {"margin_y", as_real(d.margin_y()), 2147483647},
      {"zmin_border[0]", d.zmin_border()[0], 1e30},
      {"zmin_border[1]", d.zmin_border()[1], 1e30},
      {"zmax_border[0]", d.zmax_border()[0], -1e30},
      {"zmax_border[1]", d.zmax_border()[1], -1e30},
      {"getOldestAge", as_real(host.getOldestAge()), 7},
      {"grid nx", as_real(host.getGrid().getNx()), 3},
      {"grid location z", host.getGrid().getZLoc(), 50},
  };
  for (NamedValue const& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
  ExpectPoint(d.up_margin_corner(), 0, 0, 0, "margin corner before update_slope");
  ExpectPoint(d.box_corners()[3], 0, 0, 0, "box corner before update_slope");
  EXPECT_EQ(d.calc(), &s.calculator);
  EXPECT_EQ(d.tracer(), &s.tracing);

  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      DepositionSet const& p = d.getObject(i, j);
      const std::string at = "pillar " + std::to_string(i) + ", " + std::to_string(j);
      EXPECT_EQ(p.age(), 7u) << at;
      EXPECT_EQ(p.last_facies().facies_full_id(), PB.facies_full_id()) << at;
      EXPECT_EQ(p.erodibility_profile(), std::vector<double>{default_erod}) << at;
      EXPECT_EQ(p.erodibility(), default_erod) << at;
      EXPECT_EQ(p._pos_rel, Point2D(10 * i, 20 * j)) << at;
      EXPECT_EQ(p._pos_geo, Point2D(100 + 10 * i, 200 + 20 * j)) << at;
      EXPECT_EQ(p._zref_geo, 50) << at;
      EXPECT_EQ(p.well(), nullptr) << at;
    }
  }
}

TEST(Domain, NodesOnTheGridAndPillarAccess)
{
  const TestDomain d(domain_grid(10, 20, 3, 2));
  struct Row {
    int i, j;
    bool valid;
  };
  const Row rows[] = {{0, 0, true},   {2, 1, true},   {3, 0, false},
                      {0, 2, false},  {-1, 0, false}, {0, -1, false}};
  for (Row const& r : rows) EXPECT_EQ(d.isValid(r.i, r.j), r.valid) << r.i << ", " << r.j;
  EXPECT_TRUE(ThrowsInvariant([&] { d.getObject(-1, 0); }, "i >= 0", "src/kernel/Grid2D.tpp"));
  EXPECT_TRUE(ThrowsInvariant([&] { d.pointer(0, 2); }, "j < _ny", "src/kernel/Grid2D.tpp"));
}

TEST(Domain, RefusesMissingServices)
{
  DomainServices s;
  auto make = [&](MeanderCalculator const* c, SeedGenerator* g, MassBalance* m) {
    Domain d(c, g, m, 10, 20, 3, 2, Point2D(0, 0), 0, 0, 0u, Facies());
  };
  EXPECT_TRUE(ThrowsInvariant([&] { make(nullptr, &s.seed_generator, &s.balance); },
                              "calc != NULL", domain_source));
  EXPECT_TRUE(ThrowsInvariant([&] { make(&s.calculator, nullptr, &s.balance); }, "seeds != NULL",
                              domain_source));
  EXPECT_TRUE(ThrowsInvariant([&] { make(&s.calculator, &s.seed_generator, nullptr); },
                              "mass_balance != NULL", domain_source));
}

TEST(Domain, FrameConversionsThroughTheInterface)
{
  // Located at (100, 200), turned 30 degrees: relative (x, y) is geographic
  // (100 + x cos 30 − y sin 30, 200 + x sin 30 + y cos 30).
  const TestDomain d(domain_grid(10, 20, 4, 3, 100, 200, 0, 30));
  iDomain const& host = d;
  const double c = std::cos(30 * QV_PI / 180);
  const double s = std::sin(30 * QV_PI / 180);
  // Node (1, 1) at relative (10, 20): geographic (100 + 10c − 20s, 200 + 10s + 20c).
  const Point2D geo11(100 + 10 * c - 20 * s, 200 + 10 * s + 20 * c);
  ExpectPoint(host.getRelPointFromGrid(1, 1), 10, 20, 1e-12, "getRelPointFromGrid");
  ExpectPoint(host.getGeoPointFromGrid(1, 1), geo11.get_abscissa(), geo11.get_ordinate(), 1e-9,
              "getGeoPointFromGrid");
  ExpectPoint(host.getRelPointFromGeo(geo11), 10, 20, 1e-9, "getRelPointFromGeo");
  ExpectPoint(host.getGeoPointFromRel(Point2D(10, 20)), geo11.get_abscissa(),
              geo11.get_ordinate(), 1e-9, "getGeoPointFromRel");
  // (15, 30) is half-way to node (2, 2) on both axes: halves round away from zero.
  ExpectPoint(host.getGridPointFromRel(Point2D(15, 30)), 2, 2, 0, "getGridPointFromRel half");
  ExpectPoint(host.getGridPointFromRel(Point2D(-15, 29)), -2, 1, 0, "getGridPointFromRel");
  ExpectPoint(host.getGridPointFromGeo(geo11 + Point2D(3, -2)), 1, 1, 0, "getGridPointFromGeo");
}

TEST(Domain, WholeGridValuesCountEveryPillar)
{
  // 3 × 2 pillars, zref 50 (relative bottom, top, water depth, age):
  //   (0, 0) −4 1 0 9    (1, 0) −1 2 0.5 3    (2, 0) −2 3 0 5
  //   (0, 1) −1 4 1 2    (1, 1) −3 0 2 8      (2, 1) −2 2 0 1
  // The lowest bottom and the oldest age are those of pillar (0, 0).
  TestDomain d(domain_grid(10, 20, 3, 2, 0, 0, 50));
  struct Pillar {
    int i, j;
    double bottom, top, water;
    unsigned age;
  };
  const Pillar pillars[] = {{0, 0, -4, 1, 0, 9},   {1, 0, -1, 2, 0.5, 3}, {2, 0, -2, 3, 0, 5},
                            {0, 1, -1, 4, 1, 2},   {1, 1, -3, 0, 2, 8},   {2, 1, -2, 2, 0, 1}};
  for (Pillar const& p : pillars) {
    DepositionSet& pillar = d.getObject(p.i, p.j);
    pillar._zbot = p.bottom;
    pillar._ztop = p.top;
    pillar.water_depth(p.water);
    pillar.age(p.age);
    pillar.residual(0.005);
  }
  iDomain const& host = d;
  const NamedValue rows[] = {
      {"getZMaxGeo", host.getZMaxGeo(), 54},  // top 4 + 50
      {"getZMinGeo", host.getZMinGeo(), 46},  // bottom −4 + 50
      {"getZMaxRel", host.getZMaxRel(), 4},
      {"getZMinRel", host.getZMinRel(), -4},
      {"getOldestAge", as_real(host.getOldestAge()), 9},
      {"getMinTopo()", host.getMinTopo(), 51},  // tops + water 1, 2.5, 3, 5, 2, 2
      {"getMinTopo(false)", host.getMinTopo(false), 50},
      {"getMaxTopo()", host.getMaxTopo(), 55},
      {"getMaxTopo(false)", host.getMaxTopo(false), 54},
      {"getMeanTopo(false)", host.getMeanTopo(false), 52},  // 50 + 12 / 6
      {"getMeanTopo()", host.getMeanTopo(), 50 + 15.5 / 6},
  };
  for (NamedValue const& r : rows) EXPECT_DOUBLE_EQ(r.value, r.expected) << r.name;

  d.forget_remaining();
  for (Pillar const& p : pillars) EXPECT_EQ(d.getObject(p.i, p.j).residual(), 0) << p.i << p.j;
}

// --- Flow frame and margins --------------------------------------------------------------------

TEST(Domain, UpdateSlopeChoosesTheUpstreamSide)
{
  // 4 × 3 nodes, dx = 10, dy = 20, margins mx = 2, my = 1, not rotated: grid corners at x 0 or
  // 30, y 0 or 40; margin corners at x −20 or 50, y −20 or 60. The relative direction is
  // 90 − direction (degrees); 0 and 180 leave a cosine of about 1.8e-09 and 270 a sine of about
  // −3.6e-09, both counted as zero.
  struct Row {
    double direction;
    double c, s;
    Point2D up_grid, down_grid, up_margin, down_margin;
  };
  const double h = std::sqrt(0.5);
  const Point2D lo(0, 0), hi(30, 40), lo_hi(0, 40), hi_lo(30, 0);
  const Point2D mlo(-20, -20), mhi(50, 60), mlo_hi(-20, 60), mhi_lo(50, -20);
  const Row rows[] = {
      {90, 1, 0, lo, hi, mlo, mhi},             // along +x
      {0, 0, 1, lo, hi, mlo, mhi},              // along +y
      {180, 0, -1, lo_hi, hi_lo, mlo_hi, mhi_lo},  // along −y
      {270, -1, 0, hi_lo, lo_hi, mhi_lo, mlo_hi},  // along −x
      {45, h, h, lo, hi, mlo, mhi},
      {135, h, -h, lo_hi, hi_lo, mlo_hi, mhi_lo},
      {225, -h, -h, hi, lo, mhi, mlo},
      {315, -h, h, hi_lo, lo_hi, mhi_lo, mlo_hi},
  };
  for (Row const& r : rows) {
    TestDomain d(domain_grid(10, 20, 4, 3));
    d.margin_x(2);
    d.margin_y(1);
    d.update_slope(0.001, r.direction);
    const std::string name = "direction " + std::to_string(r.direction);
    EXPECT_NEAR(d.flow_dir(), (90 - r.direction) * QV_PI / 180, 1e-15) << name;
    EXPECT_NEAR(d.cos_flow(), r.c, 1e-8) << name;
    EXPECT_NEAR(d.sin_flow(), r.s, 1e-8) << name;
    EXPECT_EQ(d.getSlope(), 0.001) << name;
    EXPECT_NEAR(d.getSlopeAlongX(), 0.001 * r.c, 1e-11) << name;
    EXPECT_NEAR(d.getSlopeAlongY(), 0.001 * r.s, 1e-11) << name;
    EXPECT_EQ(d.getRotFlowGeo(), r.direction) << name;
    EXPECT_EQ(d.flow_direction(), r.direction) << name;
    ExpectPoint(d.up_grid_corner(), r.up_grid.get_abscissa(), r.up_grid.get_ordinate(), 0,
                name + " upstream grid corner");
    ExpectPoint(d.down_grid_corner(), r.down_grid.get_abscissa(), r.down_grid.get_ordinate(), 0,
                name + " downstream grid corner");
    ExpectPoint(d.up_margin_corner(), r.up_margin.get_abscissa(), r.up_margin.get_ordinate(), 0,
                name + " upstream margin corner");
    ExpectPoint(d.down_margin_corner(), r.down_margin.get_abscissa(),
                r.down_margin.get_ordinate(), 0, name + " downstream margin corner");
  }
}

TEST(Domain, NeighbourDotProductsFollowTheOffsetTable)
{
  // Offsets (−1, −1), (0, −1), (1, −1), (−1, 0), (1, 0), (−1, 1), (0, 1), (1, 1) against
  // f = (1, 0) and f = (h, h), h = √0.5.
  const double h = std::sqrt(0.5);
  struct Row {
    double direction;
    std::array<double, 8> dots;
  };
  const Row rows[] = {{90, {-1, 0, 1, -1, 1, -1, 0, 1}},
                      {45, {-2 * h, -h, 0, -h, h, 0, h, 2 * h}}};
  for (Row const& r : rows) {
    TestDomain d(domain_grid(10, 20, 4, 3));
    d.update_slope(0.001, r.direction);
    for (std::size_t k = 0; k < 8; ++k)
      EXPECT_NEAR(d.neigh_dot()[k], r.dots[k], 1e-8) << r.direction << " offset " << k;
  }
}

TEST(Domain, UnsetMarginsGiveFarButFiniteCorners)
{
  // Regression: with margins still at 2147483647, nx − 1 + mx overflowed in int.
  TestDomain d(domain_grid(10, 20, 4, 3));
  d.update_slope(0.001, 90);
  const double m = 2147483647.0;
  ExpectPoint(d.up_margin_corner(), -m * 10, -m * 20, 0, "upstream margin corner");
  ExpectPoint(d.down_margin_corner(), (3 + m) * 10, (2 + m) * 20, 0, "downstream margin corner");
  EXPECT_TRUE(std::isfinite(d.box_corners()[1].get_abscissa()));
}

TEST(Domain, UpdateSlopeRefusesADirectionThatIsNotFinite)
{
  // A NaN or infinite direction has no cosine or sine: no border line can be drawn, and the
  // frame set before stays whole.
  TestDomain d(domain_grid(10, 20, 4, 3));
  d.margin_x(2);
  d.margin_y(1);
  d.update_slope(0.001, 90);
  for (double direction : {std::nan(""), infinity, -infinity}) {
    EXPECT_TRUE(ThrowsInvariant([&] { d.update_slope(0.5, direction); }, "_norm > QV_EPSILON",
                                "src/kernel/Line2D.cpp"))
        << direction;
    EXPECT_EQ(d.getSlope(), 0.001);
    EXPECT_EQ(d.flow_dir(), 0);
    EXPECT_EQ(d.getRotFlowGeo(), 90);
    ExpectPoint(d.up_margin_corner(), -20, -20, 0, "upstream margin corner kept");
    ExpectPoint(d.box_corners()[2], 50, -20, 1e-9, "box corner kept");
  }
}

TEST(Domain, RotatedFrameBoxAndCopy)
{
  // Turned 30 degrees, flow 15 degrees: relative direction 90 − 15 − 30 = 45 degrees,
  // f = (h, h), h = √0.5. 4 × 3 nodes, dx = 10, dy = 20, margins 1 and 2:
  // U = (−1·10, −2·20) = (−10, −40), D = ((3 + 1)·10, (2 + 2)·20) = (40, 80).
  // Line A through (40, −40) along f meets the upstream border where ((50, 0) + t f)·f = 0,
  // t = −50h: (40 − 25, −40 − 25) = (15, −65). Line B through (−10, 80) meets the downstream
  // border at t = 50h: (15, 105); A meets the downstream border where ((0, −120) + t f)·f = 0,
  // t = 120h: (100, 20); B meets the upstream border at t = −120h: (−70, 20).
  TestDomain src(domain_grid(10, 20, 4, 3, 500, 600, 10, 30));
  src.margin_x(1);
  src.margin_y(2);
  src.update_slope(0.002, 15);
  EXPECT_EQ(src.getRotFlowGeo(), 15);
  ExpectPoint(src.up_grid_corner(), 0, 0, 0, "upstream grid corner");
  ExpectPoint(src.down_grid_corner(), 30, 40, 0, "downstream grid corner");
  ExpectPoint(src.up_margin_corner(), -10, -40, 0, "U");
  ExpectPoint(src.down_margin_corner(), 40, 80, 0, "D");
  const double box[4][2] = {{15, -65}, {15, 105}, {100, 20}, {-70, 20}};
  for (std::size_t k = 0; k < 4; ++k)
    ExpectPoint(src.box_corners()[k], box[k][0], box[k][1], 1e-6,
                "box corner " + std::to_string(k));
  // The borders pass through their corners and box corners, across the flow: D lies
  // (D − U)·f = 50h + 120h = 170h from the upstream border.
  EXPECT_NEAR(src.up_border().distance(Point2D(-10, -40)), 0, 1e-9);
  EXPECT_NEAR(src.up_border().distance(Point2D(15, -65)), 0, 1e-6);
  EXPECT_NEAR(src.up_border().distance(Point2D(-70, 20)), 0, 1e-6);
  EXPECT_NEAR(src.up_border().distance(Point2D(40, 80)), 170 * std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(src.down_border().distance(Point2D(15, 105)), 0, 1e-6);
  EXPECT_NEAR(src.down_border().distance(Point2D(100, 20)), 0, 1e-6);

  // A copy takes every field and the pillars, but not the wells.
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  src.getObject(1, 2)._ztop = 3;
  src.getObject(1, 2).water_depth(0.5);
  src.getObject(1, 2).pseudo_topo(7);
  src.getObject(2, 1).well(&well);
  src.compute_border_zmin();
  src.compute_border_zmax();
  src.erod_max(0.25);
  TestDomain copy(domain_grid(10, 20, 4, 3, 500, 600, 10, 30));
  copy.resetFrom(src);
  // Each row: the copy's value, then the source's.
  const NamedValue rows[] = {
      {"margin_x", as_real(copy.margin_x()), as_real(src.margin_x())},
      {"margin_y", as_real(copy.margin_y()), as_real(src.margin_y())},
      {"mesh_diag", copy.mesh_diag(), src.mesh_diag()},
      {"slope", copy.getSlope(), src.getSlope()},
      {"cos_flow", copy.cos_flow(), src.cos_flow()},
      {"sin_flow", copy.sin_flow(), src.sin_flow()},
      {"slope x", copy.getSlopeAlongX(), src.getSlopeAlongX()},
      {"slope y", copy.getSlopeAlongY(), src.getSlopeAlongY()},
      {"erod_max", copy.getErodMax(), 0.25},
      {"erod_mean", copy.erod_mean(), src.erod_mean()},
      {"flow_dir", copy.flow_dir(), src.flow_dir()},
      {"zmin_border[0]", copy.zmin_border()[0], src.zmin_border()[0]},
      {"zmin_border[1]", copy.zmin_border()[1], src.zmin_border()[1]},
      {"zmax_border[0]", copy.zmax_border()[0], 3.5},
      {"zmax_border[1]", copy.zmax_border()[1], 7},
      {"neigh_dot[7]", copy.neigh_dot()[7], src.neigh_dot()[7]},
      {"top", copy.getObject(1, 2)._ztop, 3},
      {"water", copy.getObject(1, 2).water_depth(), 0.5},
      {"pseudo", copy.getObject(1, 2).pseudo_topo(), 7},
      {"rotated flow", copy.getRotFlowGeo(), 15},
  };
  for (NamedValue const& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
  EXPECT_EQ(copy.getObject(2, 1).well(), nullptr);
  EXPECT_EQ(copy.up_margin_corner(), src.up_margin_corner());
  EXPECT_EQ(copy.down_margin_corner(), src.down_margin_corner());
  EXPECT_EQ(copy.up_grid_corner(), src.up_grid_corner());
  EXPECT_EQ(copy.down_grid_corner(), src.down_grid_corner());
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(copy.box_corners()[k], src.box_corners()[k]) << k;
  const Point2D probe(33, -7);
  EXPECT_EQ(copy.up_border().distance(probe), src.up_border().distance(probe));
  EXPECT_EQ(copy.down_border().distance(probe), src.down_border().distance(probe));
  EXPECT_EQ(copy.tracer(), &copy.tracing);  // the services stay the copy's own
}

TEST(Domain, ResetFromAnotherGeometryChangesNothing)
{
  TestDomain target(domain_grid(10, 20, 3, 2));
  target.margin_x(4);
  target.getObject(1, 1)._ztop = 2;
  const TestDomain more_nodes(domain_grid(10, 20, 4, 2));
  const TestDomain elsewhere(domain_grid(10, 20, 3, 2, 1, 0));
  const TestDomain turned(domain_grid(10, 20, 3, 2, 0, 0, 0, 1));
  for (TestDomain const* other : {&more_nodes, &elsewhere, &turned}) {
    EXPECT_TRUE(ThrowsInvariant([&] { target.resetFrom(*other); }, "isCompatibleWith(dom, true)",
                                domain_source));
    EXPECT_EQ(target.margin_x(), 4);
    EXPECT_EQ(target.getObject(1, 1)._ztop, 2);
  }
}

TEST(Domain, MarginTestsAreStrictAtTheCorners)
{
  // Flow along +x on 4 × 3 nodes (dx 10, dy 20), margins 2 and 1: upstream grid corner (0, 0),
  // downstream (30, 40); margin corners (−20, −20) and (50, 60). Only x decides.
  TestDomain d(domain_grid(10, 20, 4, 3));
  d.margin_x(2);
  d.margin_y(1);
  d.update_slope(0.001, 90);
  enum Probe { inside_up, inside_down, beyond_up, beyond_down, cutoff_down, cutoff_up };
  struct Row {
    Probe test;
    Point2D p;
    bool expected;
  };
  const Row rows[] = {
      {inside_up, Point2D(0, 0), false},        {inside_up, Point2D(-1e-9, 40), true},
      {inside_up, Point2D(5, -20), false},      {inside_down, Point2D(30, 0), false},
      {inside_down, Point2D(30 + 1e-9, 0), true}, {beyond_up, Point2D(-20, -20), false},
      {beyond_up, Point2D(-20 - 1e-9, 7), true}, {beyond_down, Point2D(50, 60), false},
      {beyond_down, Point2D(50 + 1e-9, 0), true}, {cutoff_down, Point2D(30, 0), true},
      {cutoff_down, Point2D(31, 0), false},     {cutoff_up, Point2D(0, 5), true},
      {cutoff_up, Point2D(-1, 5), false},
  };
  for (Row const& r : rows) {
    bool got = false;
    switch (r.test) {
      case inside_up: got = d.is_inside_upstream_margin(r.p); break;
      case inside_down: got = d.is_inside_downstream_margin(r.p); break;
      case beyond_up: got = d.is_beyond_upstream_margin(r.p); break;
      case beyond_down: got = d.is_beyond_downstream_margin(r.p); break;
      case cutoff_down: got = d.cutoff_ok(r.p, true); break;
      case cutoff_up: got = d.cutoff_ok(r.p, false); break;
    }
    EXPECT_EQ(got, r.expected) << "test " << r.test << " at " << r.p.debug();
  }
  // Node (−2, 0) lies on the upstream edge (x = −20), (−3, 0) beyond it; (5, 0) on the downstream
  // edge (x = 50), (6, 0) beyond it.
  EXPECT_FALSE(d.steepest_stop(-2, 0, true));
  EXPECT_TRUE(d.steepest_stop(-3, 0, true));
  EXPECT_FALSE(d.steepest_stop(5, 0, false));
  EXPECT_TRUE(d.steepest_stop(6, 0, false));
  EXPECT_FALSE(d.steepest_stop(-3, 0, false));
}

// --- Neighbour steps ---------------------------------------------------------------------------

TEST(Domain, VectorOfTheSectorHoldingAnAngle)
{
  const TestDomain d(domain_grid(10, 20, 4, 3));
  struct Row {
    double a;
    double x, y;
  };
  const Row rows[] = {
      {-0.1, 1, 0},           {0, 1, 0},
      {0.3926990812, 1, 0},   {0.39269908125, 1, 1},  // lower bounds included
      {1.17809724375, 0, 1},  {1.96349540625, -1, 1},
      {2.74889356875, -1, 0}, {3.53429173125, -1, -1},
      {4.31968989375, 0, -1}, {5.10508805625, 1, -1},
      {5.89048621875, 1, 0},  {QV_2PI, 1, 0},          // one whole turn: 0
      {7, 1, 1},              // 7 − 6.2831853 = 0.7168147
      {-QV_PI / 2, 0, -1},    // −1.5707963 + 6.2831853 = 4.712389
      {1000, 1, 1},           // 1000 − 159 turns = 0.9735373
      {-1000, 1, -1},         // −1000 + 160 turns = 5.309648
  };
  for (Row const& r : rows) {
    const Vector2D v = d.get_vector(r.a);
    EXPECT_EQ(v, Vector2D(r.x, r.y)) << "a = " << r.a;
  }
}

TEST(Domain, VectorRefusesAnAngleItCannotWrap)
{
  // Regression: 1e30 (the flow direction before update_slope) or an infinity wrapped turn by
  // turn for ages or forever.
  TestDomain d(domain_grid(10, 20, 4, 3));
  TraceCapture capture(d.tracing);
  struct Row {
    double a;
    const char* text;
  };
  const Row rows[] = {{1e30, "1e+30"},       {infinity, "inf"},  {-infinity, "-inf"},
                      {std::nan(""), "nan"}, {1000.5, "1000.5"}, {-1000.5, "-1000.5"}};
  for (Row const& r : rows) {
    capture.clear();
    EXPECT_EQ(d.get_vector(r.a), Vector2D(0, 0)) << r.text;
    EXPECT_EQ(capture.text(), fatal_prefix + "Wrong angle: a=" + r.text +
                                  " should be inside [0, 2*PI=6.28319]\n");
  }
}

TEST(Domain, NextSteepestNodeStepsAlongTheFlow)
{
  struct Row {
    bool update;
    double direction;
    bool reverse;
    int i, j;  // from (4, 2)
  };
  const Row rows[] = {
      {true, 90, false, 5, 2},  {true, 90, true, 3, 2},   // relative 0, reversed π
      {true, 45, false, 5, 3},  {true, 45, true, 3, 1},   // relative π/4
      {true, 180, false, 4, 1}, {true, 180, true, 4, 3},  // relative −π/2
      {false, 0, false, 4, 2},  {false, 0, true, 4, 2},   // before update_slope: no step
  };
  for (Row const& r : rows) {
    TestDomain d(domain_grid(10, 20, 4, 3));
    TraceCapture capture(d.tracing);
    if (r.update) d.update_slope(0.001, r.direction);
    int i = 4;
    int j = 2;
    d.next_steepest_node(i, j, r.reverse);
    EXPECT_EQ(i, r.i) << r.direction << (r.reverse ? " reversed" : "");
    EXPECT_EQ(j, r.j) << r.direction << (r.reverse ? " reversed" : "");
    EXPECT_EQ(capture.text().empty(), r.update) << "fatal message only before update_slope";
  }
}

TEST(Domain, MarginIndexFolding)
{
  const TestDomain d(domain_grid(10, 20, 4, 3));
  struct Row {
    int n, idx, m;
    int folded, clamped;
    bool mirrored;
  };
  const int lowest = std::numeric_limits<int>::min();
  const int highest = std::numeric_limits<int>::max();
  const Row rows[] = {
      {10, -1, 3, 1, 3, true},    // t = 1 ≤ 3
      {10, -4, 3, 2, 3, false},   // t = 4 > 3: 6 − 4
      {10, 12, 3, 6, 3, true},    // r = 3: 9 − 3
      {10, 13, 3, 7, 3, false},   // r = 4: 9 − (6 − 4)
      {10, 5, 3, 5, 3, false},    // inside
      {10, -6, 3, 0, 3, true},    // t = 6 mod 6 = 0: the border node
      {10, 15, 3, 9, 3, true},    // r = 0
      {10, -1, 0, 1, 1, true},    // a margin of 0 becomes 1
      {10, -1, -5, 1, 1, true},
      {10, 11, 15, 7, 9, true},   // 15 becomes n − 1 = 9; r = 2
      {10, lowest, 3, 2, 3, true},     // t = 2147483648 mod 6 = 2
      {10, highest, 3, 7, 3, false},   // r = 2147483638 mod 6 = 4
      {2, -1, 3, 1, 1, true},     // m = 1
      {2, 3, 3, 1, 1, true},      // r = 2 mod 2 = 0
      {2, 4, 1, 0, 1, true},      // r = 1
      {1, -1, 3, 0, 1, false},    // one node across: everything folds to it
      {1, 1, 3, 0, 1, false},
      {1, 0, 3, 0, 1, false},
  };
  for (Row const& r : rows) {
    int idx = r.idx;
    int m = r.m;
    const bool mirrored = d.margin_idx(r.n, idx, m);
    const std::string name = std::to_string(r.n) + ", " + std::to_string(r.idx) + ", " +
                             std::to_string(r.m);
    EXPECT_EQ(idx, r.folded) << name;
    EXPECT_EQ(m, r.clamped) << name;
    EXPECT_EQ(mirrored, r.mirrored) << name;
  }
}

// --- Extrapolated read-outs --------------------------------------------------------------------

TEST(Domain, TopographyExtrapolatedOverTheMargins)
{
  Surface d;
  EXPECT_EQ(d.zmin_border()[0], 5);
  EXPECT_EQ(d.zmax_border()[0], 10);  // 9 + 1 m of water at (4, 3)
  EXPECT_EQ(d.zmin_border()[1], 105);
  EXPECT_EQ(d.zmax_border()[1], 109);
  const int own = QV_UNKNOWN_INT_VALUE;
  struct Row {
    const char* name;
    bool topo, water;
    int i, j, mx, my;
    bool detrend;
    double expected;
  };
  const Row rows[] = {
      {"inside, with water", true, true, 1, 1, 3, 2, false, 10},
      {"inside, without water", true, false, 1, 1, 3, 2, false, 9},
      {"inside, detrend ignored", true, false, 2, 1, 3, 2, true, 8},
      // i' = 1 mirrored, P = 8, B = 7, wx = 1/9: 2·7 − (7 + 8·8) / 9 = 14 − 71/9 = 55/9.
      {"one cell left", true, false, -1, 2, 3, 2, false, 55.0 / 9},
      {"own margins", true, false, -1, 2, own, own, false, 55.0 / 9},
      // P = 9, B = 6: 12 − 78/9 = 3.33, raised to the lowest border value 5.
      {"one cell left, clamped", true, false, -1, 1, 3, 2, false, 5},
      // i' = 3, wx = 1: B = 7, then 2·7 − 7.
      {"mx out", true, false, -3, 2, 3, 2, false, 7},
      // r = 0: i' = 4, distance 0: the border value.
      {"2·mx right", true, false, 10, 2, 3, 2, false, 6},
      // j' = 2 mirrored, wy = (1/2)²: 2·8 − (0.25·8 + 0.75·7) = 16 − 7.25.
      {"one row above", true, false, 0, 4, 3, 2, false, 8.75},
      // i' = 2, j' = 1, not mirrored; wy = 1/4: P = 0.25·6 + 0.75·8 = 7.5, B = 0.25·5 + 0.75·6
      // = 5.75; wx = 4/9: (4·5.75 + 5·7.5) / 9 = 60.5/9.
      {"far corner", true, false, -4, -3, 3, 2, false, 60.5 / 9},
      // Both mirrored: P = 14 − 8.5 = 5.5, B = 10 − 5.75 = 4.25; (4.25 + 8·5.5) / 9 = 5.361;
      // 8.5 − 5.361 = 3.14, raised to 5.
      {"near corner", true, false, -1, -1, 3, 2, false, 5},
      // Margins clamped: 0 to 1 (wx = 1: the border value 7); 100 to 4 (wx = 1/16:
      // 14 − (7 + 15·8) / 16 = 6.0625).
      {"margin 0", true, false, -1, 2, 0, 2, false, 7},
      {"margin 1", true, false, -1, 2, 1, 2, false, 7},
      {"margin 100", true, false, -1, 2, 100, 2, false, 6.0625},
      {"margin 4", true, false, -1, 2, 4, 2, false, 6.0625},
      // i' = 3 mirrored: P = 5, B = 9; 18 − (9 + 8·5) / 9 = 12.56, lowered to the highest border
      // value with water, 10, although the water is not read.
      {"bounds with water", true, false, 5, 3, 3, 2, false, 10},
      {"bounds, with water", true, true, 5, 3, 3, 2, false, 10},
      // The pseudo-topography: the same fold on values 100 higher, bounded by 105 and 109.
      {"pseudo one cell left", false, false, -1, 2, 3, 2, false, 100 + 55.0 / 9},
      {"pseudo clamped", false, false, -1, 1, 3, 2, false, 105},
      {"pseudo inside", false, false, 2, 1, 3, 2, false, 108},
      // Detrended with the node asked: − i·10·0.01 − j·20·0.
      {"pseudo inside detrended", false, false, 2, 1, 3, 2, true, 108 - 0.2},
      {"pseudo outside detrended", false, false, -1, 2, 3, 2, true, 100 + 55.0 / 9 + 0.1},
  };
  for (Row const& r : rows)
    EXPECT_NEAR(d.get_topo_extrapolated(r.topo, r.water, r.i, r.j, r.mx, r.my, r.detrend),
                r.expected, 1e-12)
        << r.name;

  // Flow along +y: the slope along y is 0.01 (along x about 1.8e-11): − j·20·0.01.
  d.update_slope(0.01, 0);
  EXPECT_NEAR(d.get_topo_extrapolated(false, false, 2, 1, 3, 2, true), 108 - 0.2, 1e-9);
  EXPECT_NEAR(d.get_topo_extrapolated(false, false, -1, 2, 3, 2, true), 100 + 55.0 / 9 - 0.4,
              1e-9);
}

TEST(Domain, ExtrapolationNeedsTheBorderElevations)
{
  TestDomain d(domain_grid(10, 20, 5, 4));
  d.margin_x(3);
  d.margin_y(2);
  d.getObject(2, 1)._ztop = 4;
  TraceCapture capture(d.tracing);
  EXPECT_EQ(d.get_topo_extrapolated(true, true, 2, 1, 3, 2, false), 4);
  EXPECT_EQ(d.get_topo_extrapolated(false, false, 2, 1, 3, 2, false), 0);
  EXPECT_TRUE(capture.text().empty());
  struct Row {
    bool topo;
    int i, j;
  };
  const Row rows[] = {{true, -1, 0}, {false, -1, 0}, {true, 2, 4}, {false, 5, -1}};
  for (Row const& r : rows) {
    capture.clear();
    EXPECT_TRUE(ThrowsInvariant(
        [&] { d.get_topo_extrapolated(r.topo, true, r.i, r.j, 3, 2, false); }, "false",
        domain_source))
        << r.topo << " " << r.i << ", " << r.j;
    EXPECT_EQ(capture.text(), border_error);
  }
}

TEST(Domain, OneNodeWideDomainReadsOutsideValues)
{
  // Regression: a grid one node wide folded −1 to 1, off the grid, and threw.
  // 1 × 3 nodes, tops 1, 2, 3 (borders 1 to 3); the margins are unset, so my becomes 2 and
  // mx 1. Along x every index folds to 0 with weight 0: the node's own value.
  TestDomain column(domain_grid(10, 20, 1, 3));
  set_tops(column, {{1}, {2}, {3}});
  column.compute_border_zmin();
  column.compute_border_zmax();
  struct Row {
    int i, j;
    double expected;
  };
  // (−1, −1): j' = 1 mirrored, wy = 1/4: 2·1 − (0.25·1 + 0.75·2) = 0.25, raised to 1.
  const Row rows[] = {{-1, 1, 2}, {2, 1, 2}, {-7, 2, 3}, {-1, -1, 1}};
  for (Row const& r : rows)
    EXPECT_DOUBLE_EQ(column.get_topo_extrapolated(true, false, r.i, r.j, QV_UNKNOWN_INT_VALUE,
                                                  QV_UNKNOWN_INT_VALUE, false),
                     r.expected)
        << r.i << ", " << r.j;
  EXPECT_EQ(column.get_erodibility_extrapolated(-1, 1), default_erod);

  TestDomain single(domain_grid(10, 20, 1, 1));
  single.getObject(0, 0)._ztop = 6;
  single.compute_border_zmin();
  single.compute_border_zmax();
  EXPECT_EQ(single.get_topo_extrapolated(true, true, -3, 5, 2, 2, false), 6);
}

TEST(Domain, ErodibilityExtrapolatedNeverNegative)
{
  // e(i, j) = 0.1 + 0.2 i + 0.05 j on 5 × 4 nodes, margins 3 and 2; no border elevations needed.
  TestDomain d(domain_grid(10, 20, 5, 4));
  d.margin_x(3);
  d.margin_y(2);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i)
      d.getObject(i, j).erodibility_profile({0.1 + 0.2 * i + 0.05 * j}, QV_UNKNOWN_REAL_VALUE, 0);
  struct Row {
    const char* name;
    int i, j;
    double expected;
  };
  const Row rows[] = {
      {"inside", 2, 1, 0.55},
      // P = 0.35, B = 0.15, wx = 1/9: 0.3 − (0.15 + 8·0.35) / 9 = −0.0278, raised to 0.
      {"one cell left", -1, 1, 0},
      {"mx out", -3, 1, 0.15},
      // P = 0.75, B = 0.95: 1.9 − (0.95 + 8·0.75) / 9 = 1.9 − 6.95/9, not bounded above.
      {"one cell right", 5, 1, 1.9 - 6.95 / 9},
      // P = 0.55, border 0.5, wy = 1/4: 1.0 − (0.125 + 0.4125).
      {"one row below", 2, -1, 0.4625},
  };
  for (Row const& r : rows)
    EXPECT_NEAR(d.get_erodibility_extrapolated(r.i, r.j), r.expected, 1e-12) << r.name;
}

TEST(Domain, HighestDryNeighbour)
{
  Surface d;
  struct Row {
    const char* name;
    int i, j;
    double expected;
  };
  const Row rows[] = {
      // Around (2, 2): 8, 6, 8, 7, 7, 9, 5 and (1, 1) under water.
      {"inside", 2, 2, 9},
      // Around (0, 0): 6, 7 and (1, 1) under water.
      {"corner", 0, 0, 7},
      // One column off the grid: its neighbours on the grid, (0, 1), (0, 2), (0, 3): 6, 7, 8.
      {"one column outside", -1, 2, 8},
      // Two columns off: no neighbour on the grid; the node's own extrapolated topography:
      // i' = 2 mirrored, wx = 4/9, 2·7 − (4·7 + 5·10) / 9 = 48/9.
      {"two columns outside", -2, 2, 48.0 / 9},
      // Regression: i + 1 overflowed at the largest index. r = (2147483647 − 4) mod 6 = 3:
      // i' = 1 mirrored, wx = (3/3)²: the border value 6.
      {"largest index", std::numeric_limits<int>::max(), 2, 6},
  };
  for (Row const& r : rows)
    EXPECT_NEAR(d.get_topo_neigh_dry(r.i, r.j), r.expected, 1e-12) << r.name;

  // Every neighbour of (1, 1) under water: its own top plus water depth, 4 + 0.5.
  TestDomain wet(domain_grid(10, 20, 3, 3));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) wet.getObject(i, j).water_depth(0.5);
  wet.getObject(1, 1)._ztop = 4;
  EXPECT_EQ(wet.get_topo_neigh_dry(1, 1), 4.5);
}

// --- Pseudo-topography -------------------------------------------------------------------------

TEST(Domain, PseudoTopographyOfAFlatGrid)
{
  // Flat top 5, no water, no well, every erodibility the largest: each value is
  // (5 + n) − (1 + r)·A before the shift, so after it 5 + n − n_max.
  TestDomain d(domain_grid(10, 20, 4, 3));
  set_tops(d, {{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}});
  SeedGenerator replay(d.seed_generator);
  UniformDistributionGenerator noise(&replay, -1e-05, 1e-05);
  SeedGenerator stream;
  stream.reset(11);
  UniformDistributionGenerator uniform(&stream);
  d.compute_pseudo_topo(2.0, &uniform);

  std::vector<double> n;
  for (int k = 0; k < 12; ++k) n.push_back(noise());
  const double n_max = *std::max_element(n.begin(), n.end());
  const std::vector<double> values = pseudo_of(d);
  for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR(values[k], 5 + n[k] - n_max, 1e-12) << k;
  EXPECT_NEAR(*std::max_element(values.begin(), values.end()), 5, 1e-12);
  // Both border kinds recomputed: the ring holds every node but (1, 1) and (2, 1).
  double ring_min = 1e30;
  double ring_max = -1e30;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && i < 3 && j == 1) continue;
      ring_min = std::min(ring_min, d.getObject(i, j).pseudo_topo());
      ring_max = std::max(ring_max, d.getObject(i, j).pseudo_topo());
    }
  }
  EXPECT_EQ(d.zmin_border()[1], ring_min);
  EXPECT_EQ(d.zmax_border()[1], ring_max);
  EXPECT_EQ(d.zmin_border()[0], 5);
  EXPECT_EQ(d.zmax_border()[0], 5);
  EXPECT_NO_THROW(d.get_topo_extrapolated(false, false, -1, -1, 1, 1, false));
}

TEST(Domain, PseudoTopographyLowersErodibleGround)
{
  // 3 × 1 nodes: tops 1, 2, 4, water 0.5 on the first; erodibility the largest, half of it, 0.
  // A = max(1, 4 − 1) = 3. Before the shift: 1.5 + n0 − 1·(1 + r)·3, 2 + n1 − 0.5·(1 + r)·3,
  // 4 + n2; the last is the highest and the shift brings it to 4.
  TestDomain d(domain_grid(10, 20, 3, 1));
  set_tops(d, {{1, 2, 4}});
  d.getObject(0, 0).water_depth(0.5);
  d.getObject(1, 0).erodibility_profile({default_erod / 2}, QV_UNKNOWN_REAL_VALUE, 0);
  d.getObject(2, 0).erodibility_profile({0}, QV_UNKNOWN_REAL_VALUE, 0);
  SeedGenerator replay(d.seed_generator);
  UniformDistributionGenerator noise(&replay, -1e-05, 1e-05);
  SeedGenerator stream;
  stream.reset(5);
  SeedGenerator stream_replay(stream);
  UniformDistributionGenerator uniform(&stream);
  d.compute_pseudo_topo(1.0, &uniform);

  const double r = UniformDistributionGenerator(&stream_replay)();
  const double n0 = noise(), n1 = noise(), n2 = noise();
  const std::vector<double> values = pseudo_of(d);
  EXPECT_NEAR(values[0], 1.5 + n0 - 3 * (1 + r) - n2, 1e-12);
  EXPECT_NEAR(values[1], 2 + n1 - 1.5 * (1 + r) - n2, 1e-12);
  EXPECT_EQ(values[2], 4);  // the highest pseudo-topography equals the highest top
  EXPECT_EQ(stream.get_next(), stream_replay.get_next()) << "r is the only draw without wells";
}

TEST(Domain, PseudoTopographyWithoutErodibleGroundStaysFinite)
{
  // Regression: a largest erodibility of 0 made the term 0 / 0 and every value NaN. Now the
  // term is 0: each value is top + water + n, shifted to the highest top; r is still drawn.
  TestDomain d(domain_grid(10, 20, 3, 1));
  set_tops(d, {{1, 2, 4}});
  d.getObject(0, 0).water_depth(0.5);
  for (int i = 0; i < 3; ++i)
    d.getObject(i, 0).erodibility_profile({0}, QV_UNKNOWN_REAL_VALUE, 0);
  d.erod_max(0);
  SeedGenerator stream;
  SeedGenerator stream_replay(stream);
  UniformDistributionGenerator uniform(&stream);
  d.compute_pseudo_topo(1.0, &uniform);
  EXPECT_EQ(d.getErodMax(), 0);
  const std::vector<double> values = pseudo_of(d);
  const double expected[3] = {1.5, 2, 4};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(values[k])) << k;
    EXPECT_NEAR(values[k], expected[k], 3e-05) << k;
  }
  stream_replay.get_next();
  EXPECT_EQ(stream.get_next(), stream_replay.get_next());
}

TEST(Domain, PseudoTopographyDrawsAWeightPerWellBeforeR)
{
  // A fine well (OB 4 m under PB 6 m, pillar top recorded at 1 m) on pillar (1, 0) of 3 × 2
  // nodes: W = (1 + u1)·correct_avl at each pillar; r = u2; then one noise draw per pillar.
  TestDomain d(domain_grid(10, 20, 3, 2));
  set_tops(d, {{3, 2, 1}, {2, 2, 3}});
  Well well(&d.parameters, nullptr, nullptr);
  well.channel_settings(well_settings(4));
  fill_well(well, "W", {{OB, 4}, {PB, 6}});
  well.erode_down_to_old(1);
  d.getObject(1, 0).well(&well);

  SeedGenerator replay(d.seed_generator);
  UniformDistributionGenerator noise(&replay, -1e-05, 1e-05);
  SeedGenerator stream;
  stream.reset(77);
  SeedGenerator stream_replay(stream);
  UniformDistributionGenerator uniform(&stream);
  d.compute_pseudo_topo(0.5, &uniform);

  UniformDistributionGenerator uniform_replay(&stream_replay);
  const double weight = 1 + uniform_replay();
  const double r = uniform_replay();
  // A = max(0.5, 3 − 1) = 2; every erodibility the largest: term (1 + r).
  std::vector<double> before;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      DepositionSet const& p = d.getObject(i, j);
      const double w = weight * well.correct_avl(Point3D(p._pos_rel, 0), nullptr, nullptr, nullptr);
      before.push_back((p._ztop + noise()) - (w + (1 + r)) * 2);
    }
  }
  EXPECT_NE(well.correct_avl(Point3D(10, 20, 0), nullptr, nullptr, nullptr), 0);
  const double shift = *std::max_element(before.begin(), before.end()) - 3;
  const std::vector<double> values = pseudo_of(d);
  for (std::size_t k = 0; k < values.size(); ++k)
    EXPECT_NEAR(values[k], before[k] - shift, 1e-12) << k;
  EXPECT_EQ(stream.get_next(), stream_replay.get_next()) << "two draws: the weight, then r";
  EXPECT_EQ(d.seed_generator.get_next(), replay.get_next()) << "one noise draw per pillar";
}

TEST(Domain, PseudoTopographyIsDeterministic)
{
  auto run = [](std::vector<double>& values) {
    TestDomain d(domain_grid(10, 20, 6, 5));
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 6; ++i) d.getObject(i, j)._ztop = (i * 7 + j * 3) % 5;
    SeedGenerator stream;
    stream.reset(2024);
    UniformDistributionGenerator uniform(&stream);
    d.compute_pseudo_topo(3.0, &uniform);
    values = pseudo_of(d);
  };
  std::vector<double> first;
  std::vector<double> second;
  run(first);
  run(second);
  ASSERT_EQ(first.size(), 30u);
  for (std::size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k], second[k]) << k;
}

// A read-out's pseudo-topography (the modified topography export): computed apart, from copies
// of the generators, it is the one compute_pseudo_topo then stores from the originals, bit for
// bit (values, border elevations, extrapolation), and it moves neither the pillars nor a stream.
TEST(Domain, PseudoTopographyApartIsTheStoredOneAndChangesNothing)
{
  TestDomain d(domain_grid(10, 20, 5, 4));
  set_tops(d, {{3, 2, 1, 2, 3}, {2, 2, 3, 1, 1}, {4, 3, 2, 2, 1}, {1, 1, 2, 3, 4}});
  d.getObject(2, 1).water_depth(0.5);
  Well well(&d.parameters, nullptr, nullptr);
  well.channel_settings(well_settings(4));
  fill_well(well, "W", {{OB, 4}, {PB, 6}});
  well.erode_down_to_old(1);
  d.getObject(1, 2).well(&well);
  d.compute_border_zmin();
  d.compute_border_zmax();
  const std::vector<double> stored_before = pseudo_of(d);
  const std::array<double, 2> zmin_before = d.zmin_border();
  SeedGenerator stream;
  stream.reset(77);
  UniformDistributionGenerator uniform(&stream);

  SeedGenerator stream_copy(stream);
  SeedGenerator noise_copy(d.seed_generator);
  UniformDistributionGenerator uniform_copy(&stream_copy);
  Domain::PseudoTopography apart;
  d.pseudo_topography(0.5, uniform_copy, &noise_copy, apart);
  EXPECT_EQ(pseudo_of(d), stored_before);
  EXPECT_EQ(d.zmin_border(), zmin_before);

  d.compute_pseudo_topo(0.5, &uniform);
  // The originals, not moved by the read-out, take the draws the copies took and stand where
  // the copies stand.
  EXPECT_EQ(stream.get_next(), stream_copy.get_next());
  EXPECT_EQ(d.seed_generator.get_next(), noise_copy.get_next());
  ASSERT_EQ(apart.values.size(), 20u);
  EXPECT_EQ(apart.values, pseudo_of(d));
  EXPECT_EQ(apart.zmin_border, d.zmin_border()[1]);
  EXPECT_EQ(apart.zmax_border, d.zmax_border()[1]);
  for (int j = -3; j < 7; ++j)
    for (int i = -3; i < 8; ++i)
      EXPECT_EQ(d.pseudo_topo_extrapolated(apart, i, j),
                d.get_topo_extrapolated(false, false, i, j, QV_UNKNOWN_INT_VALUE,
                                        QV_UNKNOWN_INT_VALUE, true))
          << i << ", " << j;
  d.getObject(1, 2).well(nullptr);
}

TEST(Domain, PseudoTopographyRefusesAMissingGenerator)
{
  TestDomain d(domain_grid(10, 20, 3, 2));
  d.getObject(1, 1).pseudo_topo(2);
  EXPECT_TRUE(ThrowsInvariant([&] { d.compute_pseudo_topo(1.0, nullptr); }, "uniform != NULL",
                              domain_source));
  EXPECT_EQ(d.getObject(1, 1).pseudo_topo(), 2);
}
