#include <gtest/gtest.h>

#include "DepositionSet.hpp"
#include "Well.hpp"

TEST(Well, NewWell)
{
  const Well well;
  EXPECT_FALSE(well.wet());
  EXPECT_EQ(well._zbot, 0);
  EXPECT_EQ(well._ztop, 0);
  EXPECT_EQ(well._zul_rel, 1e30);
}

TEST(Well, ReportsChangeNothingYet)
{
  Well well;
  well.wet(true);
  const DepositionSet pillar;
  well.deposit(Facies(FACIES_PB_ID, 0.75), 1.0, 0.0, 2.0, pillar);
  well.erode_down_to(0.5, 2.0, pillar);
  well.erode_up_to(0.1, 2.0);
  EXPECT_TRUE(well.wet());
  EXPECT_EQ(well._zbot, 0);
  EXPECT_EQ(well._ztop, 0);
}
