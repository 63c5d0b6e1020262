/*
 * Checks that plane vectors are scaled to length 1 unless they are too short to be divided by
 * their length, and that they can be built from points.
 */
#include <gtest/gtest.h>

#include "Vector2D.hpp"

TEST(Vector2D, NormalizeDividesByTheLengthAboveEpsilonOnly)
{
  struct Case { const char* name; Vector2D v; double x, y; };
  const Case cases[] = {
      {"(3, 4) / 5", Vector2D(3, 4), 0.6, 0.8},
      {"length 1e-7 kept", Vector2D(1e-7, 0), 1e-7, 0},
      // The test is strictly greater than 1e-06.
      {"length 1e-6 kept", Vector2D(1e-6, 0), 1e-6, 0},
      {"null vector kept", Vector2D(0, 0), 0, 0},
      {"length 2e-6", Vector2D(0, -2e-6), 0, -1},
  };
  for (const Case& c : cases) {
    Vector2D v = c.v;
    // On a vector that is not const, normalize changes it in place and also returns the result.
    const Vector2D returned = v.normalize();
    EXPECT_EQ(v, Point2D(c.x, c.y)) << c.name;
    EXPECT_EQ(returned, v) << c.name;
  }
}

TEST(Vector2D, ConstNormalizeLeavesTheVector)
{
  // Being const selects the overload that returns a scaled vector and leaves this one as it is.
  const Vector2D v(3, 4);
  const Vector2D unit = v.normalize();
  EXPECT_EQ(unit, Point2D(0.6, 0.8));
  EXPECT_EQ(v, Point2D(3, 4));
}

TEST(Vector2D, ConstructionFromPoints)
{
  const Vector2D from_point(Point2D(1, 2));
  EXPECT_EQ(from_point, Point2D(1, 2));
  Vector2D copy(from_point);
  copy = Vector2D(5, 6);
  EXPECT_EQ(copy, Point2D(5, 6));
}
