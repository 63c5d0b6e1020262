#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ConstantTimeProcess.hpp"
#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "PoissonTimeProcess.hpp"
#include "SeedGenerator.hpp"

namespace {
// Whether clock reads its schedule under name from the keyword file at path (closed afterwards).
bool schedule_read(TimeProcess& clock, std::string const& name, std::string const& path)
{
  InDataFile in(path);
  return clock.deserialize(name, in);
}
}  // namespace

TEST(DiscreteTimeProcess, SerializeWritesTheFlagAndTheNextAge)
{
  ScratchDir dir;
  const std::string path = dir.path("clock.txt");
  ConstantTimeProcess pending(1200, 200);
  ConstantTimeProcess fired_once(1000, 200);
  ASSERT_TRUE(fired_once.occurs(1200));
  {
    OutDataFile file(path);
    EXPECT_TRUE(pending.serialize("LAV", file));
    EXPECT_TRUE(fired_once.serialize("RAV", file));
  }
  EXPECT_EQ(read_file(path), "LAV_INIT=1\nLAV_NEXT=1200\nRAV_INIT=0\nRAV_NEXT=1400\n");
  OutDataFile failed(dir.path("no_dir/clock.txt"));
  EXPECT_FALSE(pending.serialize("LAV", failed));
}

TEST(DiscreteTimeProcess, DeserializeHandWrittenSchedules)
{
  // clocks.txt: EP_INIT=1, EP_NEXT=600, RAV_INIT=0, RAV_NEXT=700; no LAV, no STATS.
  SeedGenerator seeds;
  PoissonTimeProcess rav(&seeds, 0, 100);
  EXPECT_TRUE(schedule_read(rav, "RAV", test_data("clocks.txt")));
  // Fires at 700 without drawing first; the next interval is drawn when it fires.
  const QV_tseed before = seeds.current_seed();
  EXPECT_TRUE(fired(rav, 650, 699).empty());
  EXPECT_EQ(seeds.current_seed(), before);
  EXPECT_TRUE(rav.occurs(700));
  EXPECT_NE(seeds.current_seed(), before);

  // Pending from 600: the first interval is added at the next call.
  ConstantTimeProcess ep(0, 50);
  EXPECT_TRUE(schedule_read(ep, "EP", test_data("clocks.txt")));
  EXPECT_EQ(fired(ep, 601, 720), (std::vector<QV_age>{650, 700}));
}

TEST(DiscreteTimeProcess, DeserializeWithMissingKeywords)
{
  ScratchDir dir;
  // "_INIT" absent: false, and the clock is pending from its current next event age.
  ConstantTimeProcess lav(0, 50);
  ASSERT_TRUE(lav.occurs(50));  // next event 100
  EXPECT_FALSE(schedule_read(lav, "LAV", test_data("clocks.txt")));
  EXPECT_EQ(fired(lav, 51, 200), (std::vector<QV_age>{150, 200}));

  // "_INIT" present, "_NEXT" absent: false, the next event age is the undefined 2147483647.
  const std::string path = dir.path("init_only.txt");
  {
    OutDataFile out(path);
    out.key_value("STATS_INIT", 0);
  }
  ConstantTimeProcess stats(0, 50);
  EXPECT_FALSE(schedule_read(stats, "STATS", path));
  EXPECT_TRUE(fired(stats, 1, 1000).empty());
  EXPECT_TRUE(stats.occurs(2147483647u));

  // A file that cannot be read: false, nothing changes.
  ConstantTimeProcess agg(0, 50);
  EXPECT_FALSE(schedule_read(agg, "AGG", test_data("no_such_file.txt")));
  EXPECT_EQ(fired(agg, 1, 100), (std::vector<QV_age>{50, 100}));
}

TEST(DiscreteTimeProcess, RestoredClocksContinueTheirSchedules)
{
  ScratchDir dir;
  const std::string path = dir.path("dyparams.txt");
  TimeProcessParamType periodic;
  periodic.type = FREQ_PERIODIC;
  periodic.period = 37;
  TimeProcessParamType poisson;
  poisson.type = FREQ_POISSON;
  poisson.poisson_mean = 25;

  SeedGenerator seeds;
  seeds.reset(99);
  std::unique_ptr<TimeProcess> ep(TimeProcess::createInstance(&seeds, periodic, 0));
  std::unique_ptr<TimeProcess> lav(TimeProcess::createInstance(&seeds, poisson, 0));
  std::unique_ptr<TimeProcess> rav(TimeProcess::createInstance(&seeds, poisson, 300));
  fired(*ep, 1, 300);
  fired(*lav, 1, 300);  // rav stays pending from 300
  {
    OutDataFile out(path);
    ASSERT_TRUE(seeds.serialize(out));
    ASSERT_TRUE(ep->serialize("EP", out));
    ASSERT_TRUE(lav->serialize("LAV", out));
    ASSERT_TRUE(rav->serialize("RAV", out));
  }
  // A resumed simulation rebuilds its clocks at the saved age, then reads their schedules.
  SeedGenerator restored_seeds;
  std::unique_ptr<TimeProcess> ep2(TimeProcess::createInstance(&restored_seeds, periodic, 300));
  std::unique_ptr<TimeProcess> lav2(TimeProcess::createInstance(&restored_seeds, poisson, 300));
  std::unique_ptr<TimeProcess> rav2(TimeProcess::createInstance(&restored_seeds, poisson, 300));
  {
    InDataFile in(path);
    ASSERT_TRUE(restored_seeds.deserialize(in));
    ASSERT_TRUE(ep2->deserialize("EP", in));
    ASSERT_TRUE(lav2->deserialize("LAV", in));
    ASSERT_TRUE(rav2->deserialize("RAV", in));
  }
  for (QV_age age = 301; age <= 3000; ++age) {
    // Same order of asking on both sides: the Poisson clocks share one stream.
    ASSERT_EQ(ep2->occurs(age), ep->occurs(age)) << "EP at " << age;
    ASSERT_EQ(lav2->occurs(age), lav->occurs(age)) << "LAV at " << age;
    ASSERT_EQ(rav2->occurs(age), rav->occurs(age)) << "RAV at " << age;
  }
  EXPECT_EQ(restored_seeds.current_seed(), seeds.current_seed());
}

// Regression: a schedule beyond the largest age wrapped around to an age long past.
TEST(DiscreteTimeProcess, ScheduleBeyondTheLargestAgeIsHeldThere)
{
  const QV_age largest = std::numeric_limits<QV_age>::max();  // 4294967295
  // 4294967000 + 500 would wrap to 204.
  ConstantTimeProcess clock(4294967000u, 500);
  EXPECT_FALSE(clock.occurs(204));
  EXPECT_FALSE(clock.occurs(largest - 1));
  EXPECT_TRUE(clock.occurs(largest));
  // Fired at the largest age, the next event is held there too, not moved to 499.
  EXPECT_FALSE(clock.occurs(499));
  ScratchDir dir;
  const std::string path = dir.path("clock.txt");
  {
    OutDataFile out(path);
    ASSERT_TRUE(clock.serialize("EP", out));
  }
  EXPECT_EQ(read_file(path), "EP_INIT=0\nEP_NEXT=4294967295\n");
}
