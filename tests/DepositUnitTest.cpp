/*
 * Checks what a DepositUnit reads back after default construction, and after being built from four
 * values and copied.
 */
#include <gtest/gtest.h>

#include "DepositUnit.hpp"

TEST(DepositUnit, HoldsItsFourValues)
{
  const DepositUnit zero;
  EXPECT_EQ(zero.getNature(), 0);
  EXPECT_EQ(zero.getThickness(), 0);
  EXPECT_EQ(zero.getAge(), 0u);
  EXPECT_EQ(zero.getGranulo(), 0);
  const DepositUnit unit(2, 1.25, 40, 0.75);
  // Reading the copy alone exercises both constructors.
  const DepositUnit copy(unit);
  EXPECT_EQ(copy.getNature(), 2);
  EXPECT_EQ(copy.getThickness(), 1.25);
  EXPECT_EQ(copy.getAge(), 40u);
  EXPECT_EQ(copy.getGranulo(), 0.75);
}
