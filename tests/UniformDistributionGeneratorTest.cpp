/*
 * Pins exact draws from a seeded stream and the handling of swapped, copied, negative and NaN
 * bounds. A generator draws through the SeedGenerator whose address it is given and advances it,
 * so two generators on the same one share a single stream, and it must outlive them both. Tests
 * that expect exact values therefore call reset(1) first and count draws from there; the others
 * check ranges or rough proportions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

TEST(UniformDistributionGenerator, DrawSequencesAfterReset)
{
  struct Case {
    const char* name;
    double min, max;
    double expected[4];
  };
  // After reset(1) the stream draws 16807, 563613512, 101929267, 1580723810; a draw is
  // (r × (max − min)) / 2147483647 + min: 16807 / 2147483647 = 7.826369259425611e-06, and on
  // [2, 5]: 16807 × 3 / 2147483647 + 2 = 2.0000234791077784.
  const Case cases[] = {
      {"[0, 1]", 0.0, 1.0,
       {7.826369259425611e-06, 0.26245299366417013, 0.047464513707656655, 0.7360818845853591}},
      {"[2, 5]", 2.0, 5.0,
       {2.0000234791077784, 2.7873589809925106, 2.1423935411229698, 4.208245653756077}},
      {"[5, 2] swapped", 5.0, 2.0,
       {2.0000234791077784, 2.7873589809925106, 2.1423935411229698, 4.208245653756077}},
  };
  for (const Case& c : cases) {
    SeedGenerator seeds;
    seeds.reset(1);
    UniformDistributionGenerator g(&seeds, c.min, c.max);
    // Compared exactly, so even reordering the formula, such as dividing before multiplying, may
    // change a last digit and fail here.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g(), c.expected[k]) << c.name << " draw " << k;
  }
}

TEST(UniformDistributionGenerator, DefaultIsTheUnitInterval)
{
  SeedGenerator seeds;
  UniformDistributionGenerator g(&seeds);
  EXPECT_EQ(g.min(), 0.0);
  EXPECT_EQ(g.max(), 1.0);
  EXPECT_EQ(g.mean(), 0.5);
  for (int k = 0; k < 100000; ++k) {
    const double u = g();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(UniformDistributionGenerator, SwappedBoundsAreOrdered)
{
  SeedGenerator seeds;
  UniformDistributionGenerator g(&seeds, 5.0, 2.0);
  const DistGenParamType p = g.getParam();
  EXPECT_EQ(p.type, DIST_UNIFORM);
  EXPECT_EQ(p.min, 2.0);
  EXPECT_EQ(p.max, 5.0);
  EXPECT_EQ(g.mean(), 3.5);
  for (int k = 0; k < 1000; ++k) {
    const double u = g();
    ASSERT_GE(u, 2.0);
    ASSERT_LE(u, 5.0);
  }
  EXPECT_TRUE(g == p);
}

TEST(UniformDistributionGenerator, CopyDrawsFromItsOwnSeedGenerator)
{
  SeedGenerator a;
  SeedGenerator b;
  b.reset(1);
  UniformDistributionGenerator source(&a, 2.0, 5.0);
  UniformDistributionGenerator copy(&b, source);
  EXPECT_EQ(copy.min(), 2.0);
  EXPECT_EQ(copy.max(), 5.0);
  const QV_tseed a_before = a.current_seed();
  // This is the first [2, 5] value after reset(1), and the seed of a does not move: the copy took
  // only the bounds from source.
  EXPECT_EQ(copy(), 2.0000234791077784);
  EXPECT_EQ(a.current_seed(), a_before);
  // Assignment takes over the bounds and the seed generator.
  UniformDistributionGenerator assigned(&a);
  // From here copy and assigned advance the same stream, so a draw from one moves the other on.
  assigned = copy;
  EXPECT_EQ(assigned.min(), 2.0);
  EXPECT_EQ(assigned(), 2.7873589809925106);  // the second draw after reset(1), from b
  EXPECT_EQ(a.current_seed(), a_before);
}

TEST(UniformDistributionGenerator, NonNegativeSwitchClamps)
{
  SeedGenerator seeds;
  UniformDistributionGenerator g(&seeds, -3.0, 1.0);
  // mean (1 − 3) × 0.5 = −1.
  EXPECT_EQ(g.mean(), -1.0);
  // The switch acts on results, not on bounds: a negative draw becomes 0 instead of being drawn
  // again. The mean is likewise −1 raised to 0, not the 0.125 that clamped draws would average.
  g._non_negative = true;
  EXPECT_EQ(g.mean(), 0.0);
  int zeros = 0;
  for (int k = 0; k < 1000; ++k) {
    const double u = g();
    ASSERT_GE(u, 0.0);
    if (u == 0.0) ++zeros;
  }
  EXPECT_GT(zeros, 600);  // about three quarters of [−3, 1] is negative
}

TEST(UniformDistributionGenerator, DrawOutsideTheBoundsIsAnInvariantFailure)
{
  // Only non-finite bounds can put a draw outside them: a NaN bound gives a NaN range.
  SeedGenerator seeds;
  UniformDistributionGenerator g(&seeds, 0.0, std::nan(""));
  // Construction accepts the NaN; the draw fails because comparisons with NaN are false. The
  // expected text holds the source line of the check, so moving that check means updating this
  // string.
  EXPECT_EQ(thrown_text([&] { g(); }),
            "value >= _min && value <= _max failed at "
            "[src/kernel/UniformDistributionGenerator.cpp, line: 44]");
}
