#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ConvexPolyedra2D.hpp"
#include "Fixtures.hpp"

namespace {

const char* const POLYEDRA_SOURCE = "src/kernel/ConvexPolyedra2D.cpp";

ConvexPolyedra2D Square(double x0, double y0, double x1, double y1)
{
  return ConvexPolyedra2D({Point2D(x0, y0), Point2D(x1, y0), Point2D(x1, y1), Point2D(x0, y1)});
}

std::vector<Point2D> IntegerPoints(const ConvexPolyedra2D& polygon)
{
  std::vector<Point2D> points;
  polygon.find_points_with_integer_coordinates_inside(points);
  return points;
}

}  // namespace

TEST(ConvexPolyedra2D, VerticesGrowTheBoundingBox)
{
  const ConvexPolyedra2D empty;
  EXPECT_EQ(empty.minimum_abscissa(), 0);
  EXPECT_EQ(empty.maximum_ordinate(), 0);
  ConvexPolyedra2D polygon;
  polygon.add_vertex(Point2D(5, 6));  // the first vertex sets the box
  EXPECT_EQ(polygon.minimum_abscissa(), 5);
  EXPECT_EQ(polygon.minimum_ordinate(), 6);
  polygon.add_vertex(Point2D(7, 2));
  polygon.add_vertex(Point2D(3, 9));
  EXPECT_EQ(polygon.minimum_abscissa(), 3);
  EXPECT_EQ(polygon.minimum_ordinate(), 2);
  EXPECT_EQ(polygon.maximum_abscissa(), 7);
  EXPECT_EQ(polygon.maximum_ordinate(), 9);
  polygon.update_bounding_box(Point2D(-1, 20));  // box only
  EXPECT_EQ(polygon.minimum_abscissa(), -1);
  EXPECT_EQ(polygon.maximum_ordinate(), 20);
  EXPECT_EQ(streamed_text(polygon), "5 6\n7 2\n3 9\n");
}

TEST(ConvexPolyedra2D, TextOfTheUnitSquare)
{
  EXPECT_EQ(streamed_text(Square(0, 0, 1, 1)), "0 0\n1 0\n1 1\n0 1\n");
  EXPECT_EQ(streamed_text(ConvexPolyedra2D()), "");
}

TEST(ConvexPolyedra2D, InclusionCountsTheBoundaryAsInside)
{
  const ConvexPolyedra2D unit = Square(0, 0, 1, 1);
  const ConvexPolyedra2D diamond({Point2D(2, 0), Point2D(4, 2), Point2D(2, 4), Point2D(0, 2)});
  struct Case { const char* name; const ConvexPolyedra2D& polygon; Point2D p; bool inside; };
  const Case cases[] = {
      {"centre", unit, Point2D(0.5, 0.5), true},
      {"corner", unit, Point2D(0, 0), true},
      {"right edge", unit, Point2D(1, 0.5), true},
      {"top edge", unit, Point2D(0.5, 1), true},
      {"right of the square", unit, Point2D(1.5, 0.5), false},
      {"below the square", unit, Point2D(0.5, -0.1), false},
      {"left of the square", unit, Point2D(-0.5, 0.5), false},
      {"diamond centre", diamond, Point2D(2, 2), true},
      {"diamond slanted edge", diamond, Point2D(3, 1), true},
      {"diamond bottom vertex", diamond, Point2D(2, 0), true},
      {"diamond outside a slanted edge", diamond, Point2D(3.5, 0.5), false},
      {"diamond bounding-box corner", diamond, Point2D(0, 0), false},
      {"no vertex", ConvexPolyedra2D(), Point2D(0, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.polygon.is_included(c.p), c.inside) << c.name;
}

TEST(ConvexPolyedra2D, IntegerPointsRowByRowFromTheLowest)
{
  const std::vector<Point2D> square = {
      Point2D(0, 0), Point2D(1, 0), Point2D(2, 0), Point2D(0, 1), Point2D(1, 1),
      Point2D(2, 1), Point2D(0, 2), Point2D(1, 2), Point2D(2, 2)};
  EXPECT_EQ(IntegerPoints(Square(0, 0, 2, 2)), square);
  // The same square clockwise gives the same points.
  EXPECT_EQ(IntegerPoints(ConvexPolyedra2D(
                {Point2D(0, 0), Point2D(0, 2), Point2D(2, 2), Point2D(2, 0)})),
            square);
  // A diamond: rows of 1, 3, 5, 3, 1 points.
  const std::vector<Point2D> diamond = {
      Point2D(2, 0), Point2D(1, 1), Point2D(2, 1), Point2D(3, 1), Point2D(0, 2),
      Point2D(1, 2), Point2D(2, 2), Point2D(3, 2), Point2D(4, 2), Point2D(1, 3),
      Point2D(2, 3), Point2D(3, 3), Point2D(2, 4)};
  EXPECT_EQ(IntegerPoints(ConvexPolyedra2D(
                {Point2D(2, 0), Point2D(4, 2), Point2D(2, 4), Point2D(0, 2)})),
            diamond);
  // A stretch between 0.5 and 2.5 along x, −0.4 and 0.6 along y holds (1, 0) and (2, 0).
  EXPECT_EQ(IntegerPoints(Square(0.5, -0.4, 2.5, 0.6)),
            (std::vector<Point2D>{Point2D(1, 0), Point2D(2, 0)}));
}

TEST(ConvexPolyedra2D, WholeNumberPointsPossibleOnlyWhenTheBoxStraddlesOne)
{
  struct Case { const char* name; double x0, x1; bool possible; };
  const Case cases[] = {
      {"0.2 to 0.8", 0.2, 0.8, false},
      // 3.9999995 + 1e-06 reaches 4
      {"3 to 3.9999995", 3, 3.9999995, true},
      // x = 3 lies on the box, but the test asks for a whole number above the minimum
      {"3 to 3.5", 3, 3.5, false},
      {"2.5 to 3", 2.5, 3, true},
  };
  for (const Case& c : cases) {
    const ConvexPolyedra2D polygon = Square(c.x0, 0, c.x1, 5);
    EXPECT_EQ(polygon.can_there_be_integer_coordinates_inside(), c.possible) << c.name;
    if (!c.possible) {
      EXPECT_TRUE(IntegerPoints(polygon).empty()) << c.name;
    }
  }
}

TEST(ConvexPolyedra2D, TransformRoundsTheVerticesNotTheBox)
{
  ConvexPolyedra2D polygon = Square(0.4, 0.4, 2.6, 1.6);
  polygon.transform(Point2D(0, 0), Point2D(1, 1));
  EXPECT_EQ(streamed_text(polygon), "0 0\n3 0\n3 2\n0 2\n");
  EXPECT_EQ(polygon.minimum_abscissa(), 0.4);
  EXPECT_EQ(polygon.maximum_ordinate(), 1.6);

  // (v + (−10, −20))·(0.5, 0.25): (13, 26) -> (1.5, 1.5) -> (2, 2).
  ConvexPolyedra2D moved = Square(13, 26, 17, 30);
  moved.transform(Point2D(-10, -20), Point2D(0.5, 0.25));
  EXPECT_EQ(streamed_text(moved), "2 2\n4 2\n4 3\n2 3\n");
  EXPECT_EQ(moved.minimum_abscissa(), 1.5);
  EXPECT_EQ(moved.maximum_ordinate(), 2.5);

  // A negative dilation does not swap the box.
  ConvexPolyedra2D flipped = Square(1, 1, 2, 2);
  flipped.transform(Point2D(0, 0), Point2D(-1, 1));
  EXPECT_EQ(flipped.minimum_abscissa(), -1);
  EXPECT_EQ(flipped.maximum_abscissa(), -2);
}

TEST(ConvexPolyedra2D, CopiesAreIndependent)
{
  ConvexPolyedra2D a = Square(0, 0, 1, 1);
  ConvexPolyedra2D b(a);
  a.transform(Point2D(1, 1), Point2D(1, 1));
  EXPECT_EQ(streamed_text(b), "0 0\n1 0\n1 1\n0 1\n");
  b = a;
  EXPECT_EQ(streamed_text(b), "1 1\n2 1\n2 2\n1 2\n");
}

TEST(ConvexPolyedra2D, AFifthVertexFails)
{
  ConvexPolyedra2D polygon = Square(0, 0, 1, 1);
  EXPECT_TRUE(
      ThrowsInvariant([&] { polygon.add_vertex(Point2D(9, 9)); }, "_offset <= 3", POLYEDRA_SOURCE));
  EXPECT_EQ(streamed_text(polygon), "0 0\n1 0\n1 1\n0 1\n");
  EXPECT_EQ(polygon.maximum_abscissa(), 1);
  EXPECT_TRUE(ThrowsInvariant(
      [] {
        ConvexPolyedra2D five({Point2D(0, 0), Point2D(1, 0), Point2D(1, 1), Point2D(0, 1),
                               Point2D(0, 0.5)});
      },
      "_offset <= 3", POLYEDRA_SOURCE));
}

TEST(ConvexPolyedra2D, PointSearchNeedsFourVertices)
{
  const ConvexPolyedra2D triangle({Point2D(0, 0), Point2D(4, 0), Point2D(0, 4)});
  std::vector<Point2D> points = {Point2D(7, 7)};
  EXPECT_TRUE(ThrowsInvariant([&] { triangle.find_points_with_integer_coordinates_inside(points); },
                              "_offset == 4", POLYEDRA_SOURCE));
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(ThrowsInvariant([&] { triangle.can_there_be_integer_coordinates_inside(); },
                              "_offset == 4", POLYEDRA_SOURCE));
}

// Regression: a vertex at the undefined real (or at infinity) made the unit-step scan endless.
TEST(ConvexPolyedra2D, UndefinedOrInfiniteVerticesYieldNoPoints)
{
  const double inf = std::numeric_limits<double>::infinity();
  const ConvexPolyedra2D undefined({Point2D(0, 0), Point2D(1e30, 0), Point2D(1e30, 2), Point2D(0, 2)});
  EXPECT_TRUE(IntegerPoints(undefined).empty());
  const ConvexPolyedra2D infinite({Point2D(-inf, 0), Point2D(1, 0), Point2D(1, 2), Point2D(-inf, 2)});
  EXPECT_TRUE(IntegerPoints(infinite).empty());
}
