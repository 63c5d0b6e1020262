#include <gtest/gtest.h>

#include <vector>

#include "ConstantTimeProcess.hpp"
#include "Fixtures.hpp"

TEST(ConstantTimeProcess, FiresEveryPeriodFromItsStart)
{
  ConstantTimeProcess clock(0, 50);
  EXPECT_EQ(fired(clock, 0, 199), (std::vector<QV_age>{50, 100, 150}));
  ConstantTimeProcess late_start(1200, 200);
  EXPECT_EQ(fired(late_start, 1201, 1700), (std::vector<QV_age>{1400, 1600}));
}

TEST(ConstantTimeProcess, ResetRestartsTheSchedule)
{
  ConstantTimeProcess clock(0, 50);
  EXPECT_EQ(fired(clock, 1, 120), (std::vector<QV_age>{50, 100}));
  clock.reset(300);
  EXPECT_EQ(fired(clock, 301, 420), (std::vector<QV_age>{350, 400}));
}

// Regression: a clock not asked at its event age never fired again.
TEST(ConstantTimeProcess, LateClockFiresOnceAndCountsFromThatAge)
{
  ConstantTimeProcess clock(0, 50);
  EXPECT_FALSE(clock.occurs(49));
  EXPECT_TRUE(clock.occurs(51));  // the event of 50 was missed: it happens now
  EXPECT_FALSE(clock.occurs(52));
  EXPECT_EQ(fired(clock, 53, 160), (std::vector<QV_age>{101, 151}));
  // Far behind (a clock kept across sequences): one event, not one per missed period.
  EXPECT_TRUE(clock.occurs(1000));
  EXPECT_FALSE(clock.occurs(1001));
  EXPECT_TRUE(clock.occurs(1050));
  // Asked first long after its start, the clock fires at that first call.
  ConstantTimeProcess kept(0, 50);
  EXPECT_TRUE(kept.occurs(500));
  EXPECT_EQ(fired(kept, 501, 600), (std::vector<QV_age>{550, 600}));
}

TEST(ConstantTimeProcess, NeverClockFiresOnlyAtItsStartAge)
{
  ConstantTimeProcess never(10, 0);
  EXPECT_TRUE(fired(never, 11, 5000).empty());
  ConstantTimeProcess asked_at_start(10, 0);
  EXPECT_TRUE(asked_at_start.occurs(10));
  EXPECT_TRUE(fired(asked_at_start, 11, 500).empty());
}

TEST(ConstantTimeProcess, ParametersAndComparisons)
{
  ConstantTimeProcess clock(0, 50);
  EXPECT_EQ(clock.next(), 50u);
  EXPECT_EQ(clock.mean_interval(), 50u);
  const TimeProcessParamType p = clock.getParam();
  EXPECT_EQ(p.type, FREQ_PERIODIC);
  EXPECT_EQ(p.period, 50);
  EXPECT_TRUE(clock == p);
  // A never-clock reports a periodic record of period 0 and equals a FREQ_NEVER record.
  ConstantTimeProcess never(0, 0);
  const TimeProcessParamType q = never.getParam();
  EXPECT_EQ(q.type, FREQ_PERIODIC);
  EXPECT_EQ(q.period, 0);
  TimeProcessParamType never_record;
  never_record.type = FREQ_NEVER;
  EXPECT_TRUE(never == never_record);
  EXPECT_FALSE(never != never_record);
  EXPECT_FALSE(clock == never_record);
}
