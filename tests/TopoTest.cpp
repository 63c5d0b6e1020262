/*
 * Checks which values a Topo starts with, what it takes from a grid, and which node counts it
 * refuses. Sizes and counts alone give a surface of zeros, whereas the default constructor and the
 * one taking only a grid leave 1e30 at the nodes.
 */
#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "Topo.hpp"

TEST(Topo, TwoDimensionalFormIsFlatByDefault)
{
  const Topo flat(10., 10., 3, 2);
  EXPECT_EQ(flat.get_values(), RealList(6, 0));
  EXPECT_EQ(flat.get_min(), 0);
  EXPECT_EQ(flat.get_max(), 0);
  EXPECT_EQ(Topo().get_values(), RealList(4, 1e30));
}

TEST(Topo, GridGivenAsGeometryLendsItsGeometryOnly)
{
  // Filled with 7 so that copied values would be told apart from the 1e30 expected below.
  const GridReal grid(5., 5., 2, 2, 1., 1., 7.);
  const Topo topo(grid);
  EXPECT_TRUE(topo.isCompatibleWith(grid, true));
  EXPECT_EQ(topo.get_values(), RealList(4, 1e30));
  EXPECT_EQ(Topo(grid, 2.).get_values(), RealList(4, 2));
  // A Topo is a GridReal wherever one is asked for.
  const GridReal& as_grid = topo;
  EXPECT_EQ(as_grid.get_name(), "Var");
}

// Regression: Topo(1., 1., 0, 2) made a surface without nodes. Refused as every grid's counts are.
TEST(Topo, NodeCountsBelowOneAreRefused)
{
  EXPECT_TRUE(ThrowsInvariant([] { Topo(1., 1., 0, 2); },
                              "nx >= 1 && ny >= 1 && nz >= 1 (nx = 0, ny = 2, nz = 1)",
                              "src/kernel/GridParams.cpp"));
  // The form with an explicit value meets the same check, here through a negative ny while nx is
  // valid.
  EXPECT_TRUE(ThrowsInvariant([] { Topo(1., 1., 3, -2, 0., 0., 5.); },
                              "nx >= 1 && ny >= 1 && nz >= 1 (nx = 3, ny = -2, nz = 1)",
                              "src/kernel/GridParams.cpp"));
}
