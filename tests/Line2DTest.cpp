/*
 * Checks a 2D line, given by two points or by a point and a direction, against values small enough
 * to work out by hand. The tests go from measuring and crossing lines to copying and resetting
 * them, and end with directions too short to define a line. Each test builds its own lines, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.hpp"
#include "Line2D.hpp"

namespace {
const char* const LINE2D_SOURCE = "src/kernel/Line2D.cpp";
}

TEST(Line2D, DistanceAndProjectionWorkedExamples)
{
  // The direction (2, 0) is deliberately not of unit length: a distance that forgot to divide by
  // the length would give 6 for (5, 3), not 3.
  const Line2D axis(Point2D(0, 0), Point2D(2, 0));
  struct Case { const char* name; Line2D line; Point2D p; double distance; Point2D projection; };
  const Case cases[] = {
      {"above the x axis", axis, Point2D(5, 3), 3, Point2D(5, 0)},
      {"below the x axis", axis, Point2D(5, -3), 3, Point2D(5, 0)},
      {"on the line", axis, Point2D(-7, 0), 0, Point2D(-7, 0)},
      // y = x through the origin: (4, 0) is |1·0 − 1·4| / √2 = 2√2 away, projected on (2, 2).
      {"diagonal", Line2D(Point2D(0, 0), Vector2D(1, 1)), Point2D(4, 0), 2 * std::sqrt(2.0),
       Point2D(2, 2)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.line.distance(c.p), c.distance) << c.name;
    EXPECT_EQ(c.line.projection(c.p), c.projection) << c.name;
  }
}

TEST(Line2D, IntersectionWorkedExamples)
{
  const Line2D y0(Point2D(0, 0), Point2D(1, 0));
  const Line2D x1(Point2D(1, -1), Point2D(1, 1));
  Point2D out(99, 99);
  EXPECT_TRUE(y0.intersection(x1, out));
  EXPECT_EQ(out, Point2D(1, 0));
  // y = x and y = 4 − x cross at (2, 2).
  const Line2D up(Point2D(0, 0), Vector2D(1, 1));
  const Line2D down(Point2D(0, 4), Vector2D(1, -1));
  EXPECT_TRUE(up.intersection(down, out));
  EXPECT_EQ(out, Point2D(2, 2));
  EXPECT_TRUE(down.intersection(up, out));
  EXPECT_EQ(out, Point2D(2, 2));

  // Parallel lines, and a line with itself: false, out untouched.
  out.reset(99, 99);
  // Opposite in direction to y0 and three times as long, so parallelism must depend on neither
  // sign nor length.
  const Line2D y5(Point2D(0, 5), Vector2D(-3, 0));
  EXPECT_FALSE(y0.intersection(y5, out));
  EXPECT_FALSE(y0.intersection(y0, out));
  EXPECT_EQ(out, Point2D(99, 99));
}

TEST(Line2D, CopyAndReset)
{
  Line2D line(Point2D(0, 0), Point2D(2, 0));
  const Line2D copy(line);
  // The line becomes x = 0, which is 5 from (5, 3), while the copy must keep y = 0, at distance 3.
  line.reset(Point2D(0, 0), Point2D(0, 2));
  EXPECT_EQ(line.distance(Point2D(5, 3)), 5);
  EXPECT_EQ(copy.distance(Point2D(5, 3)), 3);
  line = copy;
  EXPECT_EQ(line.distance(Point2D(5, 3)), 3);
  line.reset(Point2D(0, 1), Vector2D(1, 0));
  EXPECT_EQ(line.distance(Point2D(5, 3)), 2);
}

TEST(Line2D, DirectionOfLengthOneThousandthOrLessFails)
{
  struct Case { const char* name; Point2D p; Vector2D v; };
  const Case cases[] = {
      // 0.0005² = 2.5e-07
      {"squared length 2.5e-07", Point2D(0, 0), Vector2D(0.0005, 0)},
      // 0.001² is 1e-06 exactly, not greater
      {"length 0.001", Point2D(0, 0), Vector2D(0, 0.001)},
      {"null", Point2D(3, 3), Vector2D(0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        ThrowsInvariant([&] { Line2D line(c.p, c.v); }, "_norm > QV_EPSILON", LINE2D_SOURCE))
        << c.name;
  }
  // Two points go through the same check by their difference, here about (0.0005, 0).
  EXPECT_TRUE(ThrowsInvariant([] { Line2D line(Point2D(1, 1), Point2D(1.0005, 1)); },
                              "_norm > QV_EPSILON", LINE2D_SOURCE));
  Line2D line(Point2D(0, 0), Point2D(2, 0));
  EXPECT_TRUE(ThrowsInvariant([&] { line.reset(Point2D(0, 0), Point2D(0, 0)); },
                              "_norm > QV_EPSILON", LINE2D_SOURCE));
  // Just over the limit: 0.0011² = 1.21e-06 is greater than 1e-06.
  EXPECT_NO_THROW(Line2D(Point2D(0, 0), Vector2D(0.0011, 0)));
}
