#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Fixtures.hpp"
#include "PoissonTimeProcess.hpp"
#include "SeedGenerator.hpp"

TEST(PoissonTimeProcess, IntervalFromAUniformValue)
{
  struct Case {
    double u;
    QV_age mean;
    QV_age expected;
  };
  // x = 0.5 − ln u × (m − 0.5), rounded half away from zero.
  const Case cases[] = {
      {0.5, 100, 69},    // 0.5 + 0.6931471806 × 99.5 = 69.468...
      {1.0, 100, 1},     // x = 0.5 exactly rounds up to 1
      {0.999, 1, 1},     // 0.5 + 0.0010005 × 0.5 = 0.5005
      {std::exp(-3.0), 1, 2},  // 0.5 + 3 × 0.5 = 2.0
      {std::exp(-1.0), 2, 2},  // 0.5 + 1.5 = 2.0
      {7.826369259425611e-06, 100, 1170},  // 0.5 + 11.7580118516 × 99.5 = 1170.42
      {0.0, 100, std::numeric_limits<QV_age>::max()},  // a stream stuck at 0 cannot schedule
      {std::nan(""), 100, std::numeric_limits<QV_age>::max()},  // nor a broken one
      {1.5, 100, 1},  // above 1 (no uniform on [0, 1] gives it): x below 0.5, still 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(PoissonTimeProcess::interval(c.u, c.mean), c.expected) << c.u << ", " << c.mean;
}

TEST(PoissonTimeProcess, FiresAtTheDrawnAges)
{
  // After reset(1) the uniform draws are 7.826e-06, 0.26245, 0.04746, 0.73608: intervals
  // 1170, 134 (0.5 + 1.33769 × 99.5 = 133.6), 304 (303.75) and 31 (30.99).
  SeedGenerator seeds;
  seeds.reset(1);
  PoissonTimeProcess clock(&seeds, 0, 100);
  EXPECT_EQ(fired(clock, 1, 1700), (std::vector<QV_age>{1170, 1304, 1608, 1639}));
}

TEST(PoissonTimeProcess, DrawsOneIntervalPerEvent)
{
  SeedGenerator seeds;
  SeedGenerator reference;
  seeds.reset(3);
  reference.reset(3);
  PoissonTimeProcess clock(&seeds, 0, 20);
  EXPECT_EQ(seeds.current_seed(), reference.current_seed());  // nothing drawn at construction
  int events = 0;
  for (QV_age age = 1; age <= 1000; ++age) {
    if (clock.occurs(age)) ++events;
    if (age == 1) reference.get_next();  // the first interval, drawn at the first call
  }
  for (int k = 0; k < events; ++k) reference.get_next();
  EXPECT_EQ(seeds.current_seed(), reference.current_seed());
  EXPECT_GT(events, 30);
}

// Regression: a clock not asked at its event age never fired again.
TEST(PoissonTimeProcess, LateClockFiresOnceAndDrawsFromThatAge)
{
  SeedGenerator seeds;
  seeds.reset(1);
  PoissonTimeProcess clock(&seeds, 0, 100);
  EXPECT_FALSE(clock.occurs(10));   // draws the first interval: event at 1170
  EXPECT_TRUE(clock.occurs(2000));  // missed 1170: fires now, next interval 134
  EXPECT_EQ(fired(clock, 2001, 2200), (std::vector<QV_age>{2134}));
}

TEST(PoissonTimeProcess, IntervalsAreAtLeastOneWithAboutTheMean)
{
  struct Case {
    QV_age mean;
    double expected_mean;
    double tolerance;
  };
  // With E exponential of mean 1, the interval is the rounded 0.5 + (m − 0.5) E, at least 1, and
  // P(interval ≥ k + 1) = P(E ≥ k / (m − 0.5)) = exp(−k / (m − 0.5)) for k ≥ 1, so its mean is
  // 1 + Σ exp(−k / (m − 0.5)) = 1 + 1 / (exp(1 / (m − 0.5)) − 1):
  //   m = 1: 1 + 1 / (e² − 1) = 1.15652;  m = 100: 1 + 1 / (exp(1 / 99.5) − 1) = 100.0008.
  const Case cases[] = {{1, 1.15652, 0.01}, {100, 100.0008, 1.0}};
  for (const Case& c : cases) {
    SeedGenerator seeds;
    seeds.reset(12345);
    PoissonTimeProcess clock(&seeds, 0, c.mean);
    EXPECT_EQ(clock.mean_interval(), c.mean);
    const int n = 100000;
    double sum = 0.0;
    QV_age smallest = std::numeric_limits<QV_age>::max();
    for (int k = 0; k < n; ++k) {
      const QV_age interval = clock.next();
      sum += interval;
      if (interval < smallest) smallest = interval;
    }
    EXPECT_EQ(smallest, 1u) << "mean " << c.mean;
    EXPECT_NEAR(sum / n, c.expected_mean, c.tolerance) << "mean " << c.mean;
  }
}

TEST(PoissonTimeProcess, MeanZeroNeverFiresAndDrawsNothing)
{
  // The aggradation clock of a simulation without aggradation has mean 0.
  SeedGenerator seeds;
  const QV_tseed before = seeds.current_seed();
  PoissonTimeProcess clock(&seeds, 10, 0);
  EXPECT_EQ(clock.mean_interval(), 0u);
  EXPECT_TRUE(fired(clock, 11, 5000).empty());
  EXPECT_EQ(seeds.current_seed(), before);
  EXPECT_EQ(PoissonTimeProcess::interval(0.5, 0), 0u);
}

TEST(PoissonTimeProcess, ParametersAndComparisons)
{
  SeedGenerator seeds;
  PoissonTimeProcess clock(&seeds, 0, 80);
  const TimeProcessParamType p = clock.getParam();
  EXPECT_EQ(p.type, FREQ_POISSON);
  EXPECT_EQ(p.poisson_mean, 80);
  EXPECT_TRUE(clock == p);
  TimeProcessParamType other = p;
  other.poisson_mean = 81;
  EXPECT_TRUE(clock != other);
  other = p;
  other.type = FREQ_NEVER;
  EXPECT_TRUE(clock != other);
}
