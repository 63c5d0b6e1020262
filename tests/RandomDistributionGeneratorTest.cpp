/*
 * Checks that a generator adding nothing of its own returns the successive integers of its seed
 * stream as reals, and that it cannot draw without a seed generator.
 */
#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "RandomDistributionGenerator.hpp"
#include "SeedGenerator.hpp"

namespace {
// The smallest concrete generator over the raw stream.
class RawGenerator : public RandomDistributionGenerator {
public:
  using RandomDistributionGenerator::RandomDistributionGenerator;
  DistGenParamType getParam() const override { return DistGenParamType(); }

protected:
  DistributionGenerator* copy_on(SeedGenerator* seeds) const override
  {
    return new RawGenerator(seeds);
  }
};
}  // namespace

TEST(RandomDistributionGenerator, DrawIsTheStreamsNextInteger)
{
  SeedGenerator seeds;
  seeds.reset(1);
  RawGenerator g(&seeds);
  // Resetting to 1 fixes the stream, so exact values can be expected; the second draw shows that
  // each call advances it.
  EXPECT_EQ(g(), 16807.0);
  EXPECT_EQ(g(), 563613512.0);
  EXPECT_EQ(g.mean(), 0.0);  // the base's mean and comparisons
  EXPECT_TRUE(g != DistGenParamType());
}

TEST(RandomDistributionGenerator, DrawWithoutSeedGeneratorIsAnInvariantFailure)
{
  // Construction accepts the null pointer; the check fails only at the draw.
  RawGenerator g(nullptr);
  EXPECT_TRUE(
      ThrowsInvariant([&] { g(); }, "_seeds != nullptr", "src/kernel/RandomDistributionGenerator.cpp"));
}
