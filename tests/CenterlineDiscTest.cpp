/*
 * Checks that a disc holds one value per node, 1e30 unless given: 3 by 3 nodes give nine.
 */
#include <gtest/gtest.h>

#include "CenterlineDisc.hpp"

TEST(CenterlineDisc, ConstructorsGiveTheirGeometryAndValue)
{
  EXPECT_EQ(CenterlineDisc().get_values(), RealList(4, 1e30));
  EXPECT_EQ(CenterlineDisc(1., 1., 2, 2, 0., 0., 1.).get_values(), RealList(4, 1));
  const CenterlineDisc disc(GridParams(5., 5., 3, 3));
  EXPECT_EQ(disc.getDx(), 5);
  EXPECT_EQ(disc.get_values(), RealList(9, 1e30));
}
