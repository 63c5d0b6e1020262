/*
 * Checks that a constant generator gives its stored value both as a draw and as its mean, leaves
 * the seed stream where it was, and equals only a parameter record of the same type and value.
 */
#include <gtest/gtest.h>

#include "ConstantDistributionGenerator.hpp"
#include "SeedGenerator.hpp"

TEST(ConstantDistributionGenerator, DrawsItsValueWithoutTouchingTheStream)
{
  SeedGenerator seeds;
  const QV_tseed before = seeds.current_seed();
  ConstantDistributionGenerator g(&seeds, 2.5);
  EXPECT_EQ(g(), 2.5);
  EXPECT_EQ(g(), 2.5);
  EXPECT_EQ(g.mean(), 2.5);
  EXPECT_EQ(seeds.current_seed(), before);
  ConstantDistributionGenerator no_seeds(nullptr, 1.0);  // never draws, needs no stream
  EXPECT_EQ(no_seeds(), 1.0);
}

TEST(ConstantDistributionGenerator, NonNegativeSwitchClampsANegativeValue)
{
  struct Case {
    double value;
    bool non_negative;
    double expected;
  };
  const Case cases[] = {{-3.0, false, -3.0}, {-3.0, true, 0.0}, {4.0, true, 4.0}};
  for (const Case& c : cases) {
    ConstantDistributionGenerator g(nullptr, c.value);
    // Set after construction, so the clamp has to act when the value is read: -3 then gives 0, and
    // 4 stays 4.
    g._non_negative = c.non_negative;
    EXPECT_EQ(g(), c.expected) << c.value << " switch " << c.non_negative;
    EXPECT_EQ(g.mean(), c.expected) << c.value << " switch " << c.non_negative;
  }
}

TEST(ConstantDistributionGenerator, ComparesWithConstantRecords)
{
  ConstantDistributionGenerator g(nullptr, -3.0);
  const DistGenParamType p = g.getParam();
  EXPECT_EQ(p.type, DIST_CONSTANT);
  EXPECT_EQ(p.constant, -3.0);
  EXPECT_TRUE(g == p);
  DistGenParamType other = p;
  // A gap of 1e-7 near 3 would vanish in a float, so the value must stay a double.
  other.constant = -3.0000001;
  EXPECT_TRUE(g != other);
  other = p;
  other.type = DIST_UNIFORM;
  EXPECT_TRUE(g != other);
}
