#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

// ---------------------------------------------------------------------------------------------
// Runs of whole-number points against the inclusion test

namespace {

// The points of the runs, in visit order.
std::vector<Point2D> PointsOfRuns(const ConvexPolyedra2D& polygon)
{
  std::vector<Point2D> points;
  polygon.visit_integer_runs([&points](double y, double first, double last) {
    for (double x = first; x <= last; x += 1) points.emplace_back(x, y);
  });
  return points;
}

// Both searches give the same points, bit for bit (no −0 where the reference has 0), in the same
// order: the first difference is named.
::testing::AssertionResult SamePointsAsInclusion(const ConvexPolyedra2D& polygon)
{
  const std::vector<Point2D> expected = points_by_inclusion(polygon);
  for (const std::vector<Point2D>& found : {PointsOfRuns(polygon), IntegerPoints(polygon)}) {
    const std::size_t n = std::min(found.size(), expected.size());
    for (std::size_t k = 0; k < n; ++k) {
      const Point2D& a = found[k];
      const Point2D& b = expected[k];
      if (!(a == b) || std::signbit(a.get_abscissa()) != std::signbit(b.get_abscissa()) ||
          std::signbit(a.get_ordinate()) != std::signbit(b.get_ordinate()))
        return ::testing::AssertionFailure()
               << "point " << k << ": (" << a << ") instead of (" << b << ")";
    }
    if (found.size() != expected.size())
      return ::testing::AssertionFailure()
             << found.size() << " points instead of " << expected.size();
  }
  return ::testing::AssertionSuccess() << expected.size() << " points";
}

ConvexPolyedra2D Quad(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                      double dy)
{
  return ConvexPolyedra2D({Point2D(ax, ay), Point2D(bx, by), Point2D(cx, cy), Point2D(dx, dy)});
}

}  // namespace

TEST(ConvexPolyedra2D, RunsAreThePointsOfTheInclusionTest)
{
  // Whole-number vertices, as a rasterised quadrilateral has them (its runs come from its edges),
  // and a few with fractions or beyond the limit (scanned point by point).
  struct Case {
    const char* name;
    ConvexPolyedra2D polygon;
    int count;  // points expected, hand-counted (−1: not counted, the reference alone)
  };
  const double big = ConvexPolyedra2D::row_span_limit;
  ConvexPolyedra2D shifted = Square(0.4, 0.4, 2.6, 1.6);
  shifted.transform(Point2D(0, 0), Point2D(1, 1));  // vertices (0, 0)..(3, 2), box 0.4..2.6
  const Case cases[] = {
      // 3 × 3 nodes.
      {"square", Square(0, 0, 2, 2), 9},
      {"square clockwise", Quad(0, 0, 0, 2, 2, 2, 2, 0), 9},
      // Rows of 1, 3, 5, 3, 1.
      {"diamond", Quad(2, 0, 4, 2, 2, 4, 0, 2), 13},
      // The candidates are those of the box (0.4 .. 2.6, 0.4 .. 1.6): x = 0, 1, 2 and y = 0, 1,
      // all inside the rounded vertices' rectangle (0, 0)..(3, 2); x = 3 and y = 2 are not met.
      {"rounded vertices beyond the box", shifted, 6},
      // A parallelogram leaning right: rows y = 0..3, x from y to y + 2: 3 points each.
      {"leaning parallelogram", Quad(0, 0, 2, 0, 5, 3, 3, 3), 12},
      // Steep and flat slanted edges whose lines pass through nodes.
      {"kite", Quad(0, 0, 7, 1, 9, 9, 1, 6), -1},
      // A box of no width or no height holds no candidate (a whole number above its minimum is
      // asked for): none, as from the inclusion test.
      {"one node", Quad(3, 4, 3, 4, 3, 4, 3, 4), 0},
      // Two vertices twice: the segment from (0, 0) to (4, 2), nodes (0, 0), (2, 1), (4, 2).
      {"a slanted line", Quad(0, 0, 4, 2, 4, 2, 0, 0), 3},
      {"a level line", Quad(0, 0, 5, 0, 5, 0, 0, 0), 0},
      {"a vertical line", Quad(2, 0, 2, 4, 2, 4, 2, 0), 0},
      // A triangle with a repeated vertex.
      {"triangle", Quad(0, 0, 4, 0, 4, 4, 4, 4), 15},
      // Self-crossing: the vertices out of order make a bow tie; each row keeps its first run.
      {"bow tie", Quad(0, 0, 4, 4, 4, 0, 0, 4), -1},
      {"bow tie on its side", Quad(0, 0, 4, 4, 0, 4, 4, 0), -1},
      // Negative coordinates, and a quadrilateral straddling 0 (no −0 in the points).
      {"below zero", Quad(-5, -3, -1, -4, 0, 1, -4, 2), -1},
      {"around zero", Quad(-1, -1, 1, -1, 1, 1, -1, 1), 9},
      // Long flat edges far from the origin: the tolerance of is_included reaches over several
      // nodes (on-edge bands found by bisection).
      {"flat edges far up", Quad(-90000, 900000, 90000, 900001, 90000, 900003, -90000, 900002), -1},
      {"flat edges at the limit",
       Quad(-100000, big - 3, 100000, big - 2, 100000, big, -100000, big - 1), -1},
      // Beyond the limit or with fractions: point by point.
      {"beyond the limit", Quad(big, 0, big + 2, 0, big + 2, 2, big, 2), 9},
      {"fractional vertices", Quad(0.5, -0.4, 2.5, -0.4, 2.5, 0.6, 0.5, 0.6), 2},
      {"fractional slanted", Quad(0.3, 0.1, 5.7, 2.2, 4.9, 6.6, -0.8, 3.3), -1},
  };
  for (const Case& c : cases) {
    const ::testing::AssertionResult same = SamePointsAsInclusion(c.polygon);
    EXPECT_TRUE(same) << c.name;
    if (c.count >= 0) {
      EXPECT_EQ(points_by_inclusion(c.polygon).size(), static_cast<std::size_t>(c.count))
          << c.name;
    }
  }
}

TEST(ConvexPolyedra2D, RunsOfRasterisedQuadrilateralsAreThePointsOfTheInclusionTest)
{
  // Seeded random sections as the channel and the splays rasterise them: A ± h·N_A, B ± h·N_B
  // taken to a grid frame (translate, dilate, vertices rounded), with the odd ones the random
  // draws make: normals against each other (self-crossing), points together (degenerate), long
  // thin sections, steep and flat ones, huge ones. Also random whole-number quadrilaterals.
  std::mt19937 gen(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  // One draw per call, in sequence (argument order is unspecified).
  auto draw = [&] { return unit(gen); };
  for (int k = 0; k < 20000; ++k) {
    const double scale = std::pow(10.0, 3 * draw() - 1);  // 0.1 to 100 m
    const double ax = (draw() - 0.5) * 2000;
    const double ay = (draw() - 0.5) * 2000;
    const double angle = 2 * 3.141592653589793 * draw();
    const double length = k % 50 == 0 ? 0 : scale * draw();
    const Point2D a(ax, ay);
    const Point2D b = a + Point2D(length * std::cos(angle), length * std::sin(angle));
    const double ta = angle + (draw() - 0.5) * (k % 7 == 0 ? 6.3 : 1.5);
    const double tb = angle + (draw() - 0.5) * (k % 11 == 0 ? 6.3 : 1.5);
    const Point2D na(-std::sin(ta), std::cos(ta));
    const Point2D nb(-std::sin(tb), std::cos(tb));
    const double h = scale * draw();
    ConvexPolyedra2D quad({a + na * h, b + nb * h, b - nb * h, a - na * h});
    const double lag = 0.5 + 20 * draw();
    const double ox = draw() * 100;
    const double oy = draw() * 100;
    quad.transform(Point2D(-ox, -oy), Point2D(1 / lag, 1 / lag));
    const ::testing::AssertionResult same = SamePointsAsInclusion(quad);
    ASSERT_TRUE(same) << "section " << k << ":\n" << quad;
  }
  // Whole-number quadrilaterals of any vertex order within 12 nodes of a centre: near the
  // origin, and anywhere up to the limit, where the tolerance of is_included spans one node or
  // more along the slanted edges.
  std::uniform_int_distribution<int> coordinate(-12, 12);
  std::uniform_int_distribution<int> centre(-1048550, 1048550);
  for (int k = 0; k < 40000; ++k) {
    const double cx = k < 20000 ? 0 : centre(gen);
    const double cy = k < 20000 ? 0 : centre(gen);
    std::vector<Point2D> v;
    for (int m = 0; m < 4; ++m) {
      const int x = coordinate(gen);
      const int y = coordinate(gen);
      v.emplace_back(cx + x, cy + y);
    }
    const ConvexPolyedra2D quad(v);
    const ::testing::AssertionResult same = SamePointsAsInclusion(quad);
    ASSERT_TRUE(same) << "quadrilateral " << k << ":\n" << quad;
  }
}
