/*
 * Checks a point in space that extends the plane point with an elevation: how it is built and
 * assigned from plane points, its measures and products, its operators, equality and text. Unlike
 * the plane tests, every comparison is exact, so the inputs are chosen to give whole numbers,
 * halves or other values that come out without rounding error.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "Point3D.hpp"

namespace {

// Has no tolerance, so a case with a rounded result would need another check. A failed coordinate
// does not stop the others from being compared.
void ExpectPoint(const Point3D& p, double x, double y, double z, const std::string& name)
{
  EXPECT_EQ(p.get_abscissa(), x) << name;
  EXPECT_EQ(p.get_ordinate(), y) << name;
  EXPECT_EQ(p.get_elevation(), z) << name;
}

}  // namespace

TEST(Point3D, ConstructionFromPlanePointsAndAssignment)
{
  ExpectPoint(Point3D(1, 2, 3), 1, 2, 3, "three reals");
  ExpectPoint(Point3D(Point2D(1, 2)), 1, 2, 0, "from Point2D");
  ExpectPoint(Point3D(Point2D(1, 2), 7), 1, 2, 7, "from Point2D and z");
  // The elevation starts at 5 because building from a plane point gives 0: a plain conversion on
  // assignment would lose the 5.
  Point3D p(9, 9, 5);
  p = Point2D(1, 2);  // keeps its own z
  ExpectPoint(p, 1, 2, 5, "assigned a Point2D");
  p = Point3D(4, 5, 6);
  ExpectPoint(p, 4, 5, 6, "assigned a Point3D");
  EXPECT_EQ(&p.reset(7, 8, 9), &p);
  ExpectPoint(p, 7, 8, 9, "reset");
  p.set_elevation(-1);
  EXPECT_EQ(p.get_elevation(), -1);
}

TEST(Point3D, MeasuresAndProducts)
{
  // (1, 2, 2): 1 + 4 + 4 = 9, √9 = 3.
  EXPECT_EQ(sqnorm(Point3D(1, 2, 2)), 9);
  EXPECT_EQ(lgth(Point3D(1, 2, 2)), 3);
  // (0, 0, 0) to (2, 3, 6): √(4 + 9 + 36) = 7; horizontally √(4 + 9).
  EXPECT_EQ(Point3D(0, 0, 0).distance(Point3D(2, 3, 6)), 7);
  // The elevation of 100 plays no part; only the offset (3, 4) counts.
  EXPECT_EQ(Point3D(0, 0, 100).distance2D(Point2D(3, 4)), 5);
  EXPECT_EQ(Point3D(1, 2, 3).scalar(Point3D(4, 5, 6)), 4 + 10 + 18);
  // x̂ × ŷ = ẑ; (1, 2, 3) × (4, 5, 6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
  ExpectPoint(Point3D(1, 0, 0).vectorial(Point3D(0, 1, 0)), 0, 0, 1, "x cross y");
  ExpectPoint(Point3D(1, 2, 3).vectorial(Point3D(4, 5, 6)), -3, 6, -3, "cross product");
}

TEST(Point3D, OperatorsAreComponentWise)
{
  const Point3D p(1, 2, 4);
  const Point3D q(2, 4, 8);
  struct Case { const char* name; Point3D result; double x, y, z; };
  // A scalar on the left of the division still divides the coordinates: 2 / (2, 4, 8) is (1, 2,
  // 4), not (1, 0.5, 0.25).
  const Case cases[] = {
      {"p + q", p + q, 3, 6, 12},     {"p - q", p - q, -1, -2, -4},
      {"p * q", p * q, 2, 8, 32},     {"q / p", q / p, 2, 2, 2},
      {"p * 2", p * 2.0, 2, 4, 8},    {"2 * p", 2.0 * p, 2, 4, 8},
      {"q / 2", q / 2.0, 1, 2, 4},    {"2 / q", 2.0 / q, 1, 2, 4},
      {"-p", -p, -1, -2, -4},
  };
  for (const Case& c : cases) ExpectPoint(c.result, c.x, c.y, c.z, c.name);

  // Traced: (1, 1, 1) + (1, 2, 4) = (2, 3, 5), less (2, 4, 8) = (0, −1, −3), then times 2 and over
  // 4 gives (0, −0.5, −1.5).
  Point3D r(1, 1, 1);
  EXPECT_EQ(&(r += p), &r);
  EXPECT_EQ(&(r -= q), &r);
  ExpectPoint(r, 0, -1, -3, "+= then -=");
  EXPECT_EQ(&(r *= 2.0), &r);
  EXPECT_EQ(&(r /= 4.0), &r);
  ExpectPoint(r, 0, -0.5, -1.5, "*= then /=");
}

TEST(Point3D, EqualityComparesTheElevationToo)
{
  EXPECT_TRUE(Point3D(1, 2, 3) == Point3D(1, 2, 3));
  EXPECT_FALSE(Point3D(1, 2, 3) == Point3D(1, 2, 4));
  EXPECT_TRUE(Point3D(1, 2, 3) != Point3D(1, 2, 4));
}

TEST(Point3D, TextRoundTrip)
{
  const Point3D p(1, 2, 3);
  std::ostringstream os;
  // With showpos in force the text would be "+1 +2 +3"; the point is written in the default format
  // instead.
  os << std::showpos << std::setprecision(1) << p;
  EXPECT_EQ(os.str(), "1 2 3");
  EXPECT_EQ(Point3D(1.5, 1e30, -1e-06).debug(), "1.5 1e+30 -1e-06");
  std::istringstream is(os.str());
  // Starts at zeros, unlike each coordinate of p, so equality proves that all three were read.
  Point3D back(0, 0, 0);
  is >> back;
  EXPECT_EQ(back, p);
}
