/*
 * Checks GridParams, the geometry of a regular grid: lags, node counts, origin, location and
 * rotation. A point goes from geographic to relative coordinates by removing location and
 * rotation, then to grid coordinates by removing the origin and dividing by the lags; the tests
 * follow that path both ways, in place on points and polygons. Expected numbers are mostly worked
 * out by hand, with a tolerance where rounding enters. Refused calls are checked twice, for their
 * message and for leaving a placed grid as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "GridParams.hpp"
#include "QvConstants.hpp"

namespace {

// Lags dx, dy, counts 5 by 4, origin (ox, oy), location (lx, ly, lz), rotation rot.
GridParams Placed(double dx, double dy, double ox, double oy, double lx, double ly, double lz,
                  double rot)
{
  // The int counts in third and fourth place select the two-dimensional constructor; a double in
  // third place would be taken as dz of the three-dimensional one.
  GridParams grid(dx, dy, 5, 4, ox, oy);
  grid.setLocation(lx, ly, lz);
  grid.setRotation(rot);
  return grid;
}

}  // namespace

TEST(GridParams, DefaultGeometry)
{
  const GridParams grid;
  EXPECT_EQ(grid.getDx(), 1);
  EXPECT_EQ(grid.getDy(), 1);
  EXPECT_EQ(grid.getDz(), 1e30);
  EXPECT_EQ(grid.getNx(), 2);
  EXPECT_EQ(grid.getNy(), 2);
  EXPECT_EQ(grid.getNz(), 1);
  EXPECT_EQ(grid.getOrigin(), Point2D(0, 0));
  EXPECT_EQ(grid.getOz(), 0);
  EXPECT_EQ(grid.getLocation(), Point3D(0, 0, 0));
  EXPECT_EQ(grid.getRotation(), 0);
  EXPECT_FALSE(grid.is3D());
  // With one layer the height is dz itself, here 1e30; the formula (nz − 1)·dz would give 0.
  EXPECT_EQ(grid.getHeight(), 1e30);
  EXPECT_EQ(grid.getNbNodes(), 4);
  // Two nodes 1 m apart: the length is 1, not 2.
  EXPECT_EQ(grid.getLength(), 1);
  EXPECT_EQ(grid.getWidth(), 1);
}

TEST(GridParams, SizesOfTwoAndThreeDimensionalGeometries)
{
  const GridParams flat(10, 20, 5, 4);
  EXPECT_FALSE(flat.is3D());
  EXPECT_EQ(flat.getLength(), 40);  // (5 − 1)·10
  EXPECT_EQ(flat.getWidth(), 60);   // (4 − 1)·20
  EXPECT_EQ(flat.getNbNodes(), 20);
  EXPECT_EQ(flat.getDz(), 1e30);
  EXPECT_EQ(flat.getNz(), 1);
  EXPECT_EQ(flat.getOrigin(), Point2D(0, 0));

  // Passing a dz does not make a grid three-dimensional: is3D stays false as long as nz is 1.
  const GridParams one_layer(1.0, 1.0, 1.0, 10, 10, 1);
  EXPECT_FALSE(one_layer.is3D());
  const GridParams block(1.0, 1.0, 2.0, 3, 3, 3, 0.5, 1.5, -2);
  EXPECT_TRUE(block.is3D());
  EXPECT_EQ(block.getHeight(), 4);  // (3 − 1)·2
  EXPECT_EQ(block.getOz(), -2);
  // 100000 cubed is 1e15, and the first product, 1e10, already exceeds a 32-bit int. The count has
  // to be widened before multiplying, not only when it is returned.
  const GridParams huge(1.0, 1.0, 1.0, 100000, 100000, 100000);
  EXPECT_EQ(huge.getNbNodes(), 1000000000000000LL);
}

TEST(GridParams, TextOfTwoAndThreeDimensionalGeometries)
{
  // The two-dimensional text leaves out dz, nz and oz, so the 1e30 of dz does not show up in it.
  EXPECT_EQ(streamed_text(GridParams()),
            "2D Grid characteristics:(dx,dy)=(1,1) (nx,ny)=(2,2) (ox,oy)=(0,0) (location)=(0 0 0) "
            "(rotation)=(0)");
  GridParams block(10.0, 20.0, 0.5, 3, 4, 5, 1.0, 2.0, 3.0);
  block.setLocation(1000.5, 2000, 50);
  block.setRotation(30);
  EXPECT_EQ(streamed_text(block),
            "3D Grid characteristics:(dx,dy,dz)=(10,20,0.5) (nx,ny,nz)=(3,4,5) (ox,oy,oz)=(1,2,3) "
            "(location)=(1000.5 2000 50) (rotation)=(30)");
  // Numbers follow the stream's formatting, the location keeps its own.
  std::ostringstream os;
  // 0.25 has an exact binary form, so one decimal is a true tie; the expected 0.2 comes from
  // rounding it to the even digit.
  os << std::fixed << std::setprecision(1) << GridParams(0.25, 1.0, 2, 2, 0.0, 0.0);
  EXPECT_EQ(os.str(),
            "2D Grid characteristics:(dx,dy)=(0.2,1.0) (nx,ny)=(2,2) (ox,oy)=(0.0,0.0) "
            "(location)=(0 0 0) (rotation)=(0.0)");
}

TEST(GridParams, LocationSetters)
{
  GridParams grid;
  grid.setLocation(1, 2);
  EXPECT_EQ(grid.getLocation(), Point3D(1, 2, 0));
  grid.setLocation(Point2D(5, 6));
  EXPECT_EQ(grid.getLocation(), Point3D(5, 6, 0));
  // A nonzero elevation is needed first: with the 0 of the lines above, keeping the elevation and
  // clearing it would look the same.
  grid.setLocation(1, 2, 3);
  grid.setLocation(Point2D(5, 6));  // keeps the elevation
  EXPECT_EQ(grid.getLocation(), Point3D(5, 6, 3));
  EXPECT_EQ(grid.getZLoc(), 3);
  grid.setLocation(Point3D(7, 8, 9));
  EXPECT_EQ(grid.getLocation(), Point3D(7, 8, 9));
}

TEST(GridParams, CopiesAndResets)
{
  const GridParams placed = Placed(10, 10, 5, 5, 100, 200, 7, 30);
  GridParams copy(placed);
  // The second argument, true, extends the comparison from lags, counts and origin to location and
  // rotation.
  EXPECT_TRUE(copy.isCompatibleWith(placed, true));
  // The 2D and 3D resets keep location and rotation.
  copy.reset(2.0, 3.0, 4, 5, 6.0, 7.0);
  EXPECT_EQ(copy.getLocation(), Point3D(100, 200, 7));
  EXPECT_EQ(copy.getRotation(), 30);
  EXPECT_EQ(copy.getDx(), 2);
  EXPECT_EQ(copy.getNy(), 5);
  EXPECT_EQ(copy.getOy(), 7);
  EXPECT_EQ(copy.getDz(), 1e30);
  copy.reset(1.0, 1.0, 2.0, 3, 3, 3, 0.0, 0.0, 1.0);
  EXPECT_TRUE(copy.is3D());
  EXPECT_EQ(copy.getOz(), 1);
  EXPECT_EQ(copy.getRotation(), 30);
  // The copy form takes the other's location and rotation, and its cached cosine and sine.
  copy.reset(GridParams());
  EXPECT_TRUE(copy.isCompatibleWith(GridParams(), true));
  // The compatibility check alone would not reveal a stale cosine or sine. Converting (1, 0) does:
  // at rotation 0 it stays put, while values left over from 30 degrees would give about (0.866,
  // 0.5).
  Point2D p(1, 0);
  copy.rel2Geo(p);
  EXPECT_EQ(p, Point2D(1, 0));
  copy.reset(placed);
  EXPECT_TRUE(copy.isCompatibleWith(placed, true));
  // Both points go through the same conversion, one by the reset copy and one by its source. They
  // can be compared exactly because equal cached values give equal results.
  Point2D q(1, 0);
  Point2D r(1, 0);
  copy.rel2Geo(q);
  placed.rel2Geo(r);
  EXPECT_EQ(q, r);
  // getOrigin is a new point.
  Point2D origin = placed.getOrigin();
  // Changing the returned point must not reach the grid, which still has its origin at (5, 5)
  // afterwards.
  origin.reset(0, 0);
  EXPECT_EQ(placed.getOrigin(), Point2D(5, 5));
}

// Regression: counts below 1 were taken as they came, so that GridParams(1, 1, -5, 3) gave
// getNbNodes() = -15 and a grid of values sized from it held nothing to index.
TEST(GridParams, NodeCountsBelowOneAreRefused)
{
  // Each case is a call that receives a placed grid. The constructor cases ignore it and build a
  // temporary; the reset cases act on it, so they also show whether a refusal leaves it untouched.
  struct Case {
    const char* name;
    std::function<void(GridParams&)> call;
    const char* counts;  // as the text gives them
  };
  // The two-dimensional forms report nz = 1, which the caller never passed. The lowest int is
  // spelled as a subtraction because 2147483648 does not fit an int, and its negation would have a
  // wider type.
  const Case cases[] = {
      {"2D, negative nx", [](GridParams&) { GridParams(1., 1., -5, 3); },
       "nx = -5, ny = 3, nz = 1"},
      {"2D, zero ny", [](GridParams&) { GridParams(1., 1., 4, 0, 2., 2.); },
       "nx = 4, ny = 0, nz = 1"},
      {"3D, zero nz", [](GridParams&) { GridParams(1., 1., 1., 2, 2, 0); },
       "nx = 2, ny = 2, nz = 0"},
      {"3D, all negative", [](GridParams&) { GridParams(1., 1., 1., -1, -2, -3); },
       "nx = -1, ny = -2, nz = -3"},
      {"2D reset", [](GridParams& g) { g.reset(2., 2., 0, 0); }, "nx = 0, ny = 0, nz = 1"},
      {"3D reset", [](GridParams& g) { g.reset(2., 2., 2., 3, -4, 5); },
       "nx = 3, ny = -4, nz = 5"},
      {"lowest int", [](GridParams& g) { g.reset(2., 2., -2147483647 - 1, 1); },
       "nx = -2147483648, ny = 1, nz = 1"},
  };
  for (const Case& c : cases) {
    // The grid is rebuilt for each case, so that a change made by one call cannot affect the next.
    GridParams grid = Placed(10, 20, 1, 2, 100, 200, 7, 30);
    // The expected text is the condition followed by the three counts in parentheses, for example
    // "nx >= 1 && ny >= 1 && nz >= 1 (nx = 4, ny = 0, nz = 1)".
    const std::string expression =
        std::string("nx >= 1 && ny >= 1 && nz >= 1 (") + c.counts + ")";
    EXPECT_TRUE(ThrowsInvariant([&] { c.call(grid); }, expression, "src/kernel/GridParams.cpp"))
        << c.name;
    // A reset refused changes nothing.
    EXPECT_TRUE(grid.isCompatibleWith(Placed(10, 20, 1, 2, 100, 200, 7, 30), true)) << c.name;
  }
  // One node a side is the smallest grid.
  EXPECT_EQ(GridParams(1., 1., 1, 1).getNbNodes(), 1);
  EXPECT_EQ(GridParams(1., 1., 1., 1, 1, 1).getNbNodes(), 1);
}

// Regression: NaN lags or origins were taken, and a grid file written from them did not read back.
TEST(GridParams, GeometryThatIsNoNumberIsRefused)
{
  const double nan = not_a_number;
  const double inf = infinity;
  struct Case {
    const char* name;
    std::function<void(GridParams&)> call;
    const char* expression;  // as the text gives it
  };
  // Geometry failures list all six values, including those the caller left to their defaults, such
  // as dz = 1e+30 in two dimensions. The 2D location case reports z = 7 because that setter keeps
  // the elevation of the placed grid. Location and rotation have messages of their own.
  const Case cases[] = {
      {"NaN lag, 2D constructor", [&](GridParams&) { GridParams(nan, 1., 3, 2); },
       "dx, dy, dz, ox, oy, oz finite (dx = nan, dy = 1, dz = 1e+30, ox = 0, oy = 0, oz = 0)"},
      {"infinite dz, 3D constructor", [&](GridParams&) { GridParams(1., 1., inf, 2, 2, 2); },
       "dx, dy, dz, ox, oy, oz finite (dx = 1, dy = 1, dz = inf, ox = 0, oy = 0, oz = 0)"},
      {"NaN origin, 2D reset", [&](GridParams& g) { g.reset(2., 2., 3, 3, 0., nan); },
       "dx, dy, dz, ox, oy, oz finite (dx = 2, dy = 2, dz = 1e+30, ox = 0, oy = nan, oz = 0)"},
      {"infinite oz, 3D reset", [&](GridParams& g) { g.reset(2., 2., 1., 3, 3, 2, 0., 0., -inf); },
       "dx, dy, dz, ox, oy, oz finite (dx = 2, dy = 2, dz = 1, ox = 0, oy = 0, oz = -inf)"},
      {"NaN location", [&](GridParams& g) { g.setLocation(nan, 0., 0.); },
       "x, y, z finite (x = nan, y = 0, z = 0)"},
      {"infinite location elevation", [&](GridParams& g) { g.setLocation(Point3D(0., 0., inf)); },
       "x, y, z finite (x = 0, y = 0, z = inf)"},
      {"NaN 2D location", [&](GridParams& g) { g.setLocation(Point2D(1., nan)); },
       "x, y, z finite (x = 1, y = nan, z = 7)"},
      {"infinite rotation", [&](GridParams& g) { g.setRotation(inf); },
       "rotation finite (rotation = inf)"},
  };
  for (const Case& c : cases) {
    GridParams grid = Placed(10, 20, 1, 2, 100, 200, 7, 30);
    // The setters are covered here as well as the resets, so the values have to be checked before
    // any member is written.
    EXPECT_TRUE(ThrowsInvariant([&] { c.call(grid); }, c.expression, "src/kernel/GridParams.cpp"))
        << c.name;
    EXPECT_TRUE(grid.isCompatibleWith(Placed(10, 20, 1, 2, 100, 200, 7, 30), true)) << c.name;
  }
  // Huge values are numbers: taken (written as such, they read back).
  GridParams far(1e300, 1., 2, 2, -1e300, 0.);
  EXPECT_EQ(far.getDx(), 1e300);
}

TEST(GridParams, CompatibilityIsExact)
{
  const GridParams base = Placed(10, 20, 0, 0, 0, 0, 0, 0);
  struct Case { const char* name; GridParams other; bool compatible; bool same_place; };
  // Doubles just above 10 are about 1.78e-15 apart, so 10 + 1e-15 rounds to the next double and
  // the lag really differs; adding 5e-16 would give 10 again. The "3D" grid also has nz = 1: what
  // separates it from the base is dz, 1 against 1e30.
  const Case cases[] = {
      {"identical", Placed(10, 20, 0, 0, 0, 0, 0, 0), true, true},
      {"rotation only", Placed(10, 20, 0, 0, 0, 0, 0, 15), true, false},
      {"location only", Placed(10, 20, 0, 0, 1, 0, 0, 0), true, false},
      {"location elevation only", Placed(10, 20, 0, 0, 0, 0, 1, 0), true, false},
      {"lag off by 1e-15", Placed(10 + 1e-15, 20, 0, 0, 0, 0, 0, 0), false, false},
      {"origin", Placed(10, 20, 0, 1, 0, 0, 0, 0), false, false},
      {"counts", GridParams(10, 20, 5, 5), false, false},
      {"3D", GridParams(10.0, 20.0, 1.0, 5, 4, 1), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base.isCompatibleWith(c.other), c.compatible) << c.name;
    EXPECT_EQ(base.isCompatibleWith(c.other, true), c.same_place) << c.name;
  }
}

TEST(GridParams, ApexOfTheCoveredArea)
{
  // Half a lag around the nodes: x from −5 to 45, y from −10 to 70.
  const GridParams grid(10, 20, 5, 4);
  Point2D p1, p2, p3, p4;
  // The corners come out clockwise from the lower left: lower left, upper left, upper right, lower
  // right.
  grid.getApexRel(p1, p2, p3, p4);
  EXPECT_EQ(p1, Point2D(-5, -10));
  EXPECT_EQ(p2, Point2D(-5, 70));
  EXPECT_EQ(p3, Point2D(45, 70));
  EXPECT_EQ(p4, Point2D(45, -10));
}

// One table over rotations 0, 30 and 90 degrees. c and s are cos and sin of rot·3.14159265/180:
// rot 30: c = 0.8660254040835881 ≈ √3/2, s = 0.499999999481858 ≈ 1/2;
// rot 90: c = 1.79489673696541e-09 (not 0), s = 1.
TEST(GridParams, FrameConversionsAtRotationsZeroThirtyAndNinety)
{
  struct Case {
    const char* name;
    GridParams grid;
    Point2D geo;      // geographic point
    Point2D rel;      // its relative coordinates
    Point2D grid_xy;  // its grid coordinates, unrounded
    Point2D node;     // rounded, halves away from zero
    // Allowed error of the unrounded coordinates. Rounded nodes are compared exactly whatever it
    // is.
    double tol;
  };
  // The rows at 90 degrees keep the small residue of the cosine. In the last one the relative x is
  // about −3.6e-08 and the grid x about −3.6e-09, both within 1e-7, and rounding brings the latter
  // to node 0.
  const Case cases[] = {
      // (130, 215) − (100, 200) = (30, 15); /10 = (3, 1.5) -> (3, 2).
      {"rot 0, location (100, 200)", Placed(10, 10, 0, 0, 100, 200, 0, 0), Point2D(130, 215),
       Point2D(30, 15), Point2D(3, 1.5), Point2D(3, 2), 0},
      // relative (125, 230) − origin (100, 200) = (25, 30); /(10, 20) = (2.5, 1.5) -> (3, 2).
      {"rot 0, origin (100, 200)", Placed(10, 20, 100, 200, 0, 0, 0, 0), Point2D(125, 230),
       Point2D(125, 230), Point2D(2.5, 1.5), Point2D(3, 2), 0},
      // (95, 190) − (100, 200) = (−5, −10); /(10, 20) = (−0.5, −0.5) -> (−1, −1).
      {"rot 0, negative halves", Placed(10, 20, 100, 200, 0, 0, 0, 0), Point2D(95, 190),
       Point2D(95, 190), Point2D(-0.5, -0.5), Point2D(-1, -1), 0},
      // (30, 14.999) − (5, 5) = (25, 9.999); /10 = (2.5, 0.9999) -> (3, 1).
      {"rot 0, origin (5, 5)", Placed(10, 10, 5, 5, 0, 0, 0, 0), Point2D(30, 14.999),
       Point2D(30, 14.999), Point2D(2.5, 0.9999), Point2D(3, 1), 1e-12},
      // Offset (2, 0) from the location: x = c·2 = 1.7320508, y = −s·2 = −1;
      // grid with origin (0.5, 1) and lags (2, 0.5): (0.6160254, −4) -> (1, −4).
      {"rot 30, location (10, 20)", Placed(2, 0.5, 0.5, 1, 10, 20, 0, 30), Point2D(12, 20),
       Point2D(1.7320508, -1), Point2D(0.6160254, -4), Point2D(1, -4), 1e-6},
      // Relative (4, 2): X = 10 + c·4 − s·2 = 10 + 3.4641016 − 1 = 12.4641016,
      // Y = 20 + s·4 + c·2 = 20 + 2 + 1.7320508 = 23.7320508; grid (1.75, 2) -> (2, 2).
      {"rot 30, node side", Placed(2, 0.5, 0.5, 1, 10, 20, 0, 30), Point2D(12.4641016, 23.7320508),
       Point2D(4, 2), Point2D(1.75, 2), Point2D(2, 2), 1e-6},
      // Offset (0, 10): x = s·10 = 10, y = c·10 ≈ 1.8e-08; grid (1, 0) after rounding.
      {"rot 90, location (1000, 2000)", Placed(10, 10, 0, 0, 1000, 2000, 50, 90),
       Point2D(1000, 2010), Point2D(10, 0), Point2D(1, 0), Point2D(1, 0), 1e-7},
      // Offset (−20, 0): x = −c·20 ≈ 0, y = s·20 = 20.
      {"rot 90, west of the location", Placed(10, 10, 0, 0, 1000, 2000, 50, 90),
       Point2D(980, 2000), Point2D(0, 20), Point2D(0, 2), Point2D(0, 2), 1e-7},
  };
  for (const Case& c : cases) {
    // The conversions overwrite their argument, so each check starts from a fresh copy of a table
    // value. An error in one direction then cannot cancel out in the other.
    Point2D p = c.geo;
    // The returned reference has to be the argument itself, which lets calls be chained.
    EXPECT_EQ(&c.grid.geo2Rel(p), &p) << c.name;
    ExpectPoint(p, c.rel.get_abscissa(), c.rel.get_ordinate(), c.tol, c.name);
    Point2D back = c.rel;
    EXPECT_EQ(&c.grid.rel2Geo(back), &back) << c.name;
    ExpectPoint(back, c.geo.get_abscissa(), c.geo.get_ordinate(), c.tol, c.name);

    Point2D g = c.rel;
    EXPECT_EQ(&c.grid.rel2Grid(g, false), &g) << c.name;
    ExpectPoint(g, c.grid_xy.get_abscissa(), c.grid_xy.get_ordinate(), c.tol, c.name);
    // Halves go away from zero on both sides: 2.5 becomes 3 and −0.5 becomes −1.
    Point2D n = c.rel;
    c.grid.rel2Grid(n);  // rounds by default
    EXPECT_EQ(n, c.node) << c.name;
    // The direct conversion has to agree with geo2Rel followed by rel2Grid, hence the same
    // expected values.
    Point2D gg = c.geo;
    EXPECT_EQ(&c.grid.geo2Grid(gg, false), &gg) << c.name;
    ExpectPoint(gg, c.grid_xy.get_abscissa(), c.grid_xy.get_ordinate(), c.tol, c.name);
    Point2D gn = c.geo;
    c.grid.geo2Grid(gn);
    EXPECT_EQ(gn, c.node) << c.name;

    // The way back starts from the unrounded coordinates. In the first row the node (3, 2) would
    // give (30, 20) instead of (30, 15).
    Point2D r = c.grid_xy;
    EXPECT_EQ(&c.grid.grid2Rel(r), &r) << c.name;
    ExpectPoint(r, c.rel.get_abscissa(), c.rel.get_ordinate(), c.tol, c.name);
  }
}

TEST(GridParams, NinetyDegreesIsDeliberatelyNotAQuarterTurn)
{
  GridParams grid;
  grid.setRotation(90);
  Point2D p(1, 0);
  grid.rel2Geo(p);
  // cos(90·3.14159265/180) = sin((π − 3.14159265)/2) ≈ 1.7949e-09.
  EXPECT_NE(p.get_abscissa(), 0);
  EXPECT_NEAR(p.get_abscissa(), 1.7949e-09, 1e-13);
  // The sine is short of 1 by only about 1.6e-18, far less than the spacing of doubles there, so
  // it is exactly 1.
  EXPECT_EQ(p.get_ordinate(), 1);
  // Exact equality ties the class to this constant and this order of operations. A more precise π
  // would give about 6e-17 and break results that rely on the present value.
  EXPECT_EQ(p.get_abscissa(), std::cos(90 * QV_PI / 180));
}

TEST(GridParams, ElevationsShiftWithTheLocationNeverRotate)
{
  const GridParams grid = Placed(10, 10, 0, 0, 1000, 2000, 50, 90);
  Point3D p(1000, 2010, 60);
  EXPECT_EQ(&grid.geo2Rel(p), &p);
  EXPECT_NEAR(p.get_abscissa(), 10, 1e-7);
  EXPECT_NEAR(p.get_ordinate(), 0, 1e-7);
  // 60 − 50 = 10: the elevation takes part in the shift only, so it is exact even at 90 degrees.
  EXPECT_EQ(p.get_elevation(), 10);
  EXPECT_EQ(&grid.rel2Geo(p), &p);
  // The tolerance is tighter than on the way out because the residue of about 1.8e-08 in y cancels
  // when the same cosine and sine are applied in reverse.
  EXPECT_NEAR(p.get_abscissa(), 1000, 1e-9);
  EXPECT_NEAR(p.get_ordinate(), 2010, 1e-9);
  EXPECT_EQ(p.get_elevation(), 60);
}

TEST(GridParams, NodePositions)
{
  const GridParams grid = Placed(10, 10, 5, 5, 100, 200, 0, 0);
  EXPECT_EQ(grid.grid2Rel(2, 3), Point2D(25, 35));  // (5 + 2·10, 5 + 3·10)
  EXPECT_EQ(grid.grid2Geo(2, 3), Point2D(125, 235));
  Point2D p(3, 1);
  grid.grid2Rel(p);
  EXPECT_EQ(p, Point2D(35, 15));
  // Unequal lags and origins would expose swapped axes: 100 + 2·10 = 120 and 200 + 1·20 = 220.
  const GridParams lags = Placed(10, 20, 100, 200, 0, 0, 0, 0);
  EXPECT_EQ(lags.grid2Rel(2, 1), Point2D(120, 220));
}

// Location (1000, 2000, 50), rotation 30, origin (100, 200), lags (10, 20). Node (3, 2) lies at
// relative (100 + 3·10, 200 + 2·20) = (130, 240); with c ≈ √3/2 and s ≈ 1/2:
// X = 1000 + 130·0.8660254 − 240·0.5 = 1000 + 112.5833025 − 120 = 992.5833025,
// Y = 2000 + 130·0.5 + 240·0.8660254 = 2000 + 65 + 207.8460969 = 2272.8460969.
TEST(GridParams, RotatedGridWithOriginAndLocationRoundTrip)
{
  GridParams grid(10.0, 20.0, 8, 6, 100.0, 200.0);
  grid.setLocation(1000, 2000, 50);
  grid.setRotation(30);
  const Point2D geo = grid.grid2Geo(3, 2);
  EXPECT_NEAR(geo.get_abscissa(), 992.5833025, 1e-6);
  EXPECT_NEAR(geo.get_ordinate(), 2272.8460969, 1e-6);

  // The coordinates are typed to seven decimals only; rounding to the nearest node absorbs the
  // difference.
  Point2D node(992.5833025, 2272.8460969);
  grid.geo2Grid(node);
  EXPECT_EQ(node, Point2D(3, 2));
  Point2D exact = geo;
  grid.geo2Grid(exact, false);
  ExpectPoint(exact, 3, 2, 1e-12, "unrounded");
  // Node (3, 2) lies well inside the 8 by 6 grid, so a leftover error near 1e-12 cannot push it
  // over a bound.
  EXPECT_TRUE(grid.is_on_grid(exact));

  // A point between nodes goes geographic -> grid -> relative -> geographic and comes back.
  const Point2D start(1005.25, 2100.75);
  Point2D p = start;
  // Rounding has to be off here, or the point would jump to a node and the start could not be
  // recovered.
  grid.geo2Grid(p, false);
  grid.grid2Rel(p);
  grid.rel2Geo(p);
  ExpectPoint(p, start.get_abscissa(), start.get_ordinate(), 1e-9, "round trip");
}

TEST(GridParams, RelToGridOutsideTheGridNeitherFailsNorClamps)
{
  const GridParams grid(10.0, 20.0, 5, 4, 5.0, 5.0);
  Point2D far(-995, 20005);  // (−1000/10, 20000/20)
  grid.rel2Grid(far);
  EXPECT_EQ(far, Point2D(-100, 1000));
  EXPECT_FALSE(grid.is_on_grid(far));
  Point2D beyond(95, 5);  // (90/10, 0) = (9, 0): four nodes past the last column
  grid.rel2Grid(beyond, false);
  EXPECT_EQ(beyond, Point2D(9, 0));
  // A zero lag gives an infinite coordinate, no error.
  const GridParams flat(0.0, 1.0, 2, 2, 0.0, 0.0);
  // The x must differ from the origin: 3/0 is infinite, whereas 0/0 would be NaN.
  Point2D p(3, 0);
  flat.rel2Grid(p, false);
  EXPECT_TRUE(std::isinf(p.get_abscissa()));
}

TEST(GridParams, OnGridTestsIncludeTheirBounds)
{
  const GridParams grid(10, 20, 5, 4);
  const double nan = std::nan("");
  struct Case { const char* name; Point2D p; bool on_grid, on_nearest; };
  // With 5 by 4 nodes the strict test accepts x from 0 to 4 and y from 0 to 3; the nearest test
  // adds half a cell on each side, −0.5 to 4.5 and −0.5 to 3.5. The value 4.1 would pass a check
  // written as x < nx. NaN fails both tests because comparisons with it are false, so the bounds
  // must be tested as "inside", not as the negation of "outside".
  const Case cases[] = {
      {"last node", Point2D(4, 3), true, true},
      {"negative zero", Point2D(-0.0, 0), true, true},
      {"past the last column", Point2D(4.01, 0), false, true},
      {"nx − 0.9", Point2D(4.1, 0), false, true},
      {"cell border high", Point2D(4.5, 3.5), false, true},
      {"cell border low", Point2D(-0.5, -0.5), false, true},
      {"beyond the last cell", Point2D(4.51, 0), false, false},
      {"below the first cell", Point2D(0, -0.51), false, false},
      {"NaN", Point2D(nan, 0), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid.is_on_grid(c.p), c.on_grid) << c.name;
    // A point at 4.5 passes although rel2Grid rounds it to 5, one past the last column, so this
    // result alone does not prove that the rounded node exists.
    EXPECT_EQ(grid.is_on_grid_nearest(c.p), c.on_nearest) << c.name;
  }
}

TEST(GridParams, PolygonConversionsRoundVerticesNotTheBox)
{
  const GridParams grid(10.0, 10.0, 5, 5, 5.0, 5.0);
  ConvexPolyedra2D polygon({Point2D(10, 10), Point2D(40, 10), Point2D(40, 30), Point2D(10, 30)});
  // (x − 5)/10: 10 -> 0.5 -> 1, 40 -> 3.5 -> 4, 30 -> 2.5 -> 3.
  EXPECT_EQ(&grid.rel2Grid(polygon), &polygon);
  EXPECT_EQ(streamed_text(polygon), "1 1\n4 1\n4 3\n1 3\n");
  // The box is converted on its own and stays unrounded, so it no longer matches the vertices:
  // they reach x = 4 while its maximum is 3.5. Recomputing it from the vertices would change these
  // results.
  EXPECT_EQ(polygon.minimum_abscissa(), 0.5);
  EXPECT_EQ(polygon.maximum_abscissa(), 3.5);
  EXPECT_EQ(polygon.maximum_ordinate(), 2.5);
  // Back: x·10 + 5: 1 -> 15, 4 -> 45, 3 -> 35; the box 0.5 -> 10, 3.5 -> 40, 2.5 -> 30.
  EXPECT_EQ(&grid.grid2Rel(polygon), &polygon);
  // The vertices do not return to where they started: 10 became node 1, which lies at 15. The box,
  // never rounded, comes back exactly.
  EXPECT_EQ(streamed_text(polygon), "15 15\n45 15\n45 35\n15 35\n");
  EXPECT_EQ(polygon.minimum_abscissa(), 10);
  EXPECT_EQ(polygon.maximum_abscissa(), 40);
  EXPECT_EQ(polygon.maximum_ordinate(), 30);
}
