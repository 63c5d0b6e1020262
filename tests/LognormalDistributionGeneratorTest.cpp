#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "LognormalDistributionGenerator.hpp"
#include "SeedGenerator.hpp"

namespace {
// The parameter record of a lognormal generator whose values have this mean and standard
// deviation.
DistGenParamType lognormal_record(double mean, double stdev)
{
  DistGenParamType record;
  record.type = DIST_LOGNORMAL;
  record.lognorm_mean = mean;
  record.lognorm_stdev = stdev;
  return record;
}
}  // namespace

TEST(LognormalDistributionGenerator, DrawSequenceAfterReset)
{
  // exp of the normal draws of (μ 0.5, σ 0.25): after reset(1) the standard normal pair is
  // (−0.3790463682, 4.8344955842), so the first draw is exp(0.5 + 0.25 × −0.3790463682)
  // = exp(0.4052384079) = 1.4996599883.
  SeedGenerator seeds;
  seeds.reset(1);
  LognormalDistributionGenerator g(&seeds, 0.5, 0.25);
  const double expected[] = {1.4996599882984014, 5.521358284533492, 1.5621952339975849,
                             0.8914817172390618};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(g(), expected[k]) << "draw " << k;
}

TEST(LognormalDistributionGenerator, MomentsOfTheValues)
{
  SeedGenerator seeds;
  LognormalDistributionGenerator g(&seeds, 0.5, 0.25);
  // mean = exp(0.5) × exp(0.5 × 0.0625) = 1.6487212707 × 1.0317434074 = 1.7010573018;
  // a = exp(0.0625) = 1.0644944589, sd = √(0.0644944589 × (e × 1.0644944589)) = 0.4319964175.
  EXPECT_NEAR(g.mean(), 1.7010573018484, 1e-12);
  EXPECT_NEAR(g.standard_deviation(), 0.4319964175155, 1e-12);
  // The record gives the moments of the values.
  const DistGenParamType p = g.getParam();
  EXPECT_EQ(p.type, DIST_LOGNORMAL);
  EXPECT_EQ(p.lognorm_mean, g.mean());
  EXPECT_EQ(p.lognorm_stdev, g.standard_deviation());
}

TEST(LognormalDistributionGenerator, BuiltFromTheMomentsOfTheValues)
{
  SeedGenerator seeds;
  const DistGenParamType record = lognormal_record(0.1, 0.03);
  std::unique_ptr<DistributionGenerator> g(DistributionGenerator::createInstance(&seeds, record));
  EXPECT_NEAR(g->mean(), 0.1, 1e-15);
  EXPECT_TRUE(*g == record);
  std::unique_ptr<DistributionGenerator> copy(
      DistributionGenerator::createInstance(&seeds, g.get()));
  ASSERT_NE(dynamic_cast<LognormalDistributionGenerator*>(copy.get()), nullptr);
  EXPECT_NEAR(copy->mean(), 0.1, 1e-15);  // up to rounding through exp and ln
  // Mean and draws of many values agree with the record (fixed seed).
  seeds.reset(5);
  double sum = 0.0;
  const int n = 200000;
  for (int k = 0; k < n; ++k) sum += (*g)();
  EXPECT_NEAR(sum / n, 0.1, 0.001);
}

TEST(LognormalDistributionGenerator, MeanOfZeroOrLessDrawsOne)
{
  SeedGenerator seeds;
  const DistGenParamType record = lognormal_record(0.0, 5.0);
  std::unique_ptr<DistributionGenerator> g(DistributionGenerator::createInstance(&seeds, record));
  for (int k = 0; k < 5; ++k) EXPECT_EQ((*g)(), 1.0);
  EXPECT_EQ(g->mean(), 1.0);
}

TEST(LognormalDistributionGenerator, NonNegativeSwitchChangesNothing)
{
  SeedGenerator a;
  SeedGenerator b;
  a.reset(9);
  b.reset(9);
  LognormalDistributionGenerator plain(&a, -3.0, 2.0);
  LognormalDistributionGenerator clamped(&b, -3.0, 2.0);
  clamped._non_negative = true;
  for (int k = 0; k < 100; ++k) ASSERT_EQ(clamped(), plain()) << "draw " << k;
}

TEST(LognormalDistributionGenerator, PendingValueIsRestored)
{
  // AGG_NORM_PENDING=0.25 in the fixture: the next draw is exp(0.25), without drawing.
  SeedGenerator seeds;
  LognormalDistributionGenerator g(&seeds, 0.0, 1.0);
  InDataFile in(test_data("clocks.txt"));
  ASSERT_TRUE(g.deserialize("AGG", in));
  const QV_tseed before = seeds.current_seed();
  EXPECT_EQ(g(), std::exp(0.25));
  EXPECT_EQ(seeds.current_seed(), before);
}
