/*
 * Checks the geometry of a 2D grid: how refinement alters lags and node counts, which constructor
 * arguments are refused and in what order, and how equality differs from compatibility. It also
 * checks whether a step from a point along a direction still meets the grid.
 */
#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "Grid2DGeom.hpp"

namespace {
const char* const GRID2D_GEOM_SOURCE = "src/kernel/Grid2DGeom.cpp";
}

TEST(Grid2DGeom, RefinementDividesLagsAndMultipliesCounts)
{
  // Refinement 2 halves the lag, 10 / 2 = 5, and doubles the counts, 5 to 10 and 4 to 8, so lag
  // times count is unchanged.
  const Grid2DGeom geom(10, 10, 5, 4, 0, 0, 2);
  EXPECT_EQ(geom.getDx(), 5);
  EXPECT_EQ(geom.getDy(), 5);
  EXPECT_EQ(geom.getNx(), 10);
  EXPECT_EQ(geom.getNy(), 8);
  const Grid2DGeom plain(2.5, 4, 3, 7, -1, 6, 1);
  EXPECT_TRUE(plain.isCompatibleWith(GridParams(2.5, 4.0, 3, 7, -1.0, 6.0), true));
  EXPECT_FALSE(plain.is3D());
  EXPECT_TRUE(Grid2DGeom().isCompatibleWith(GridParams(), true));
}

TEST(Grid2DGeom, ConstructorChecksInOrder)
{
  // The expression is the source text of the condition expected to fail, so rewording or
  // reordering the checks needs a matching change here. In the overflow row 70000 × 40000 = 2.8e9
  // exceeds a 32-bit int, which means the product must be formed in a wider type before the
  // comparison.
  struct Case { const char* name; double dx, dy; int nx, ny, refine; const char* expression; };
  const Case cases[] = {
      {"zero dx", 0, 1, 5, 4, 1, "dx != 0"},
      {"zero dy", 1, 0, 5, 4, 1, "dy != 0"},
      {"zero nx", 1, 1, 0, 4, 1, "nx > 0"},
      {"negative ny", 1, 1, 5, -1, 1, "ny > 0"},
      {"first failing check wins", 0, 0, 0, 0, 0, "dx != 0"},
      {"zero refinement", 1, 1, 5, 4, 0, "refine > 0"},
      {"refined counts overflow", 1, 1, 70000, 4, 40000,
       "refined_nx <= QV_MAX_INT_VALUE && refined_ny <= QV_MAX_INT_VALUE"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ThrowsInvariant([&] { Grid2DGeom g(c.dx, c.dy, c.nx, c.ny, 0, 0, c.refine); },
                                c.expression, GRID2D_GEOM_SOURCE))
        << c.name;
  }
  // Negative lags are allowed: only zero is refused.
  EXPECT_NO_THROW(Grid2DGeom(-1, -2, 1, 1, 0, 0, 1));
}

TEST(Grid2DGeom, EqualityIncludesLocationAndRotation)
{
  const Grid2DGeom a(10, 10, 5, 4, 0, 0, 1);
  Grid2DGeom b(a);
  EXPECT_TRUE(a == b);
  // Rotation counts for equality but not for the one-argument compatibility check, so compatible
  // grids may still compare unequal.
  b.setRotation(15);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.isCompatibleWith(b));
  b = a;
  EXPECT_TRUE(a == b);
  b.setLocation(0, 0, 1);
  EXPECT_FALSE(a == b);
  // Assigning through a reference makes this a self-assignment, which must leave the location
  // intact.
  Grid2DGeom& self = b;
  b = self;
  EXPECT_EQ(b.getLocation(), Point3D(0, 0, 1));
}

TEST(Grid2DGeom, OnTheWayStepsForwardAlongNonNegativeDirections)
{
  const Grid2DGeom geom(1, 1, 5, 4, 0, 0, 1);  // nodes 0..4 by 0..3
  // Both axes must pass. Along (1, 0), the point (3, 0) has column 4 ahead and succeeds, while (4,
  // 0) would need column 5 and fails.
  struct Case { const char* name; Point2D p; Vector2D d; bool result; };
  const Case cases[] = {
      {"last column, forward", Point2D(4, 0), Vector2D(1, 0), false},
      {"last column, backward", Point2D(4, 0), Vector2D(-1, 0), true},
      {"one before the last, forward", Point2D(3, 0), Vector2D(1, 0), true},
      {"before the first column, forward", Point2D(-1, 0), Vector2D(1, 0), true},
      {"before the first column, backward", Point2D(-1, 0), Vector2D(-1, 0), false},
      // A zero component counts as forward: the next row must exist.
      {"last row, along x", Point2D(0, 3), Vector2D(1, 0), false},
      {"last row, downward", Point2D(0, 3), Vector2D(1, -1), true},
      {"inside, diagonal", Point2D(2.5, 1.5), Vector2D(1, 1), true},
      {"past the grid, backward", Point2D(5, 0), Vector2D(-1, -1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(geom.is_on_grid_on_the_way(c.p, c.d), c.result) << c.name;
}

TEST(Grid2DGeom, OnTheWayNeedsADirection)
{
  const Grid2DGeom geom(1, 1, 5, 4, 0, 0, 1);
  // Zero components count as forward, so without this check a null vector would be treated as a
  // diagonal step.
  EXPECT_TRUE(ThrowsInvariant([&] { geom.is_on_grid_on_the_way(Point2D(0, 0), Vector2D(0, 0)); },
                              "vector.get_abscissa() != 0 || vector.get_ordinate() != 0",
                              GRID2D_GEOM_SOURCE));
}
