/*
 * Checks how clocks are built from a parameter record or from another clock, when they fire, and
 * when they count as equal to a record. Clocks come from TimeProcess::createInstance or clone and
 * are held in a unique_ptr, which deletes them. The SeedGenerator passed in supplies the Poisson
 * draws, so the tests also compare its seed to see who drew and when. Ages are asked in increasing
 * order within each clock's schedule.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConstantTimeProcess.hpp"
#include "Fixtures.hpp"
#include "PoissonTimeProcess.hpp"
#include "SeedGenerator.hpp"
#include "TimeProcess.hpp"

namespace {
using Clock = std::unique_ptr<TimeProcess>;

// Sets both numbers whatever the type, so a case can give the field that its type ignores a
// telling value: FREQ_PERIODIC with 50 and 7 must yield 50, not 7.
TimeProcessParamType record_of(int type, int period, int mean)
{
  TimeProcessParamType r;
  r.type = type;
  r.period = period;
  r.poisson_mean = mean;
  return r;
}
}  // namespace

TEST(TimeProcess, RecordStartsAtTheSharedInitialValues)
{
  // A const object without braces compiles only if the type initialises its own members, so this
  // declaration is itself part of the check.
  const TimeProcessParamType r;
  EXPECT_EQ(r.type, FREQ_NEVER);
  EXPECT_EQ(r.period, QV_INIT_PERIOD_VAL);
  EXPECT_EQ(r.poisson_mean, QV_INIT_POISSON_VAL);
}

TEST(TimeProcess, FactoryBuildsTheClockOfTheType)
{
  struct Case {
    const char* name;
    TimeProcessParamType record;
    bool poisson;
    QV_age mean_interval;
  };
  // An unknown type falls back to a constant clock with interval 0, as FREQ_NEVER does. A negative
  // number is corrected to 0 but keeps the class of its type: a Poisson mean of -4 still gives a
  // Poisson clock.
  const Case cases[] = {
      {"periodic 50", record_of(FREQ_PERIODIC, 50, 7), false, 50},
      {"poisson 70", record_of(FREQ_POISSON, 50, 70), true, 70},
      {"never", record_of(FREQ_NEVER, 50, 70), false, 0},
      {"unknown type 9", record_of(9, 50, 70), false, 0},
      {"negative period", record_of(FREQ_PERIODIC, -5, 70), false, 0},
      {"poisson mean 0", record_of(FREQ_POISSON, 50, 0), true, 0},
      {"poisson mean negative", record_of(FREQ_POISSON, 50, -4), true, 0},
  };
  SeedGenerator seeds;
  const QV_tseed before = seeds.current_seed();
  for (const Case& c : cases) {
    Clock clock(TimeProcess::createInstance(&seeds, c.record, 10));
    // The two casts are checked as opposites, so a clock that is neither class, or a null result,
    // fails one of them.
    EXPECT_EQ(dynamic_cast<PoissonTimeProcess*>(clock.get()) != nullptr, c.poisson) << c.name;
    EXPECT_EQ(dynamic_cast<ConstantTimeProcess*>(clock.get()) != nullptr, !c.poisson) << c.name;
    EXPECT_EQ(clock->mean_interval(), c.mean_interval) << c.name;
  }
  EXPECT_EQ(seeds.current_seed(), before);  // building draws nothing
}

TEST(TimeProcess, CopyFromAnotherClockHasItsParametersAndAFreshSchedule)
{
  SeedGenerator seeds;
  Clock source(TimeProcess::createInstance(&seeds, record_of(FREQ_PERIODIC, 50, 0), 0));
  EXPECT_TRUE(source->occurs(50));
  Clock copy(TimeProcess::createInstance(&seeds, source.get(), 120));
  EXPECT_EQ(copy->mean_interval(), 50u);
  // The source fired at 50, so its next event would be at 100; a copy that took over that schedule
  // would fire here.
  EXPECT_FALSE(copy->occurs(100));  // the source's schedule is not carried over
  // The copy starts at age 120 and its period is 50, so its first event falls at 120 + 50 = 170.
  EXPECT_TRUE(copy->occurs(170));
  Clock poisson(TimeProcess::createInstance(&seeds, record_of(FREQ_POISSON, 0, 30), 0));
  Clock poisson_copy(TimeProcess::createInstance(&seeds, poisson.get(), 0));
  EXPECT_NE(dynamic_cast<PoissonTimeProcess*>(poisson_copy.get()), nullptr);
  EXPECT_EQ(poisson_copy->mean_interval(), 30u);
}

TEST(TimeProcess, CloneKeepsTheScheduleAndDrawsFromItsOwnStream)
{
  struct Case {
    const char* name;
    TimeProcessParamType record;
    QV_age asked_before;  // the source is asked at every age up to this one before the clone
  };
  // A clone made while the first interval is still to be drawn (asked at no age), right after an
  // event, and between two events; both clocks are then asked at every age and fire together.
  const Case cases[] = {
      {"periodic, pending", record_of(FREQ_PERIODIC, 7, 0), 0},
      {"periodic, after an event", record_of(FREQ_PERIODIC, 7, 0), 14},
      {"periodic, between events", record_of(FREQ_PERIODIC, 7, 0), 17},
      {"never", record_of(FREQ_NEVER, 0, 0), 5},
      {"poisson, pending", record_of(FREQ_POISSON, 0, 6), 0},
      {"poisson, between events", record_of(FREQ_POISSON, 0, 6), 23},
  };
  for (const Case& c : cases) {
    SeedGenerator seeds;
    seeds.reset(42);
    Clock source(TimeProcess::createInstance(&seeds, c.record, 3));
    // Brings the source to the state under test. With asked_before 0 the range from 4 is empty, so
    // the source has not been asked anything yet.
    fired(*source, 4, c.asked_before);
    SeedGenerator copy_seeds;
    // Must come after the source's earlier draws and before the later ones: both generators then
    // stand at the same seed, and the two clocks draw equal intervals.
    copy_seeds.resetFrom(seeds);
    Clock copy(source->clone(&copy_seeds));
    EXPECT_EQ(copy->getParam().type, source->getParam().type) << c.name;
    EXPECT_EQ(copy->mean_interval(), source->mean_interval()) << c.name;
    // The source runs through to 200 before the copy is asked at all, so state shared between the
    // clocks would show as a difference in the copy's ages.
    const std::vector<QV_age> expected = fired(*source, c.asked_before + 1, 200);
    EXPECT_EQ(fired(*copy, c.asked_before + 1, 200), expected) << c.name;
    // Had a Poisson copy kept drawing from the source's generator, seeds would have moved on twice
    // and copy_seeds not at all.
    EXPECT_EQ(copy_seeds.current_seed(), seeds.current_seed()) << c.name;  // the copy's stream
  }
}

TEST(TimeProcess, CopyFromNullIsAnInvariantFailure)
{
  SeedGenerator seeds;
  // The cast gives the null the pointer type of the overload that copies a clock. The condition
  // text and path are expected values, so rewording or moving that check means updating them here.
  EXPECT_TRUE(ThrowsInvariant(
      [&] { Clock clock(TimeProcess::createInstance(&seeds, static_cast<TimeProcess*>(nullptr), 0)); },
      "other != nullptr", "src/kernel/TimeProcess.cpp"));
}

TEST(TimeProcess, OwnerKeepsAClockWhileItsRecordIsUnchanged)
{
  SeedGenerator seeds;
  struct Case {
    const char* name;
    TimeProcessParamType built, asked;
    bool equal;
  };
  // Only the number that the type uses counts: periods 50 and 50 match although the means are 1
  // and 2. Clocks of interval 0 match a FREQ_NEVER record whatever their type. A period of -5 is
  // built as 0, which no longer equals the -5 asked for.
  const Case cases[] = {
      {"same period", record_of(FREQ_PERIODIC, 50, 1), record_of(FREQ_PERIODIC, 50, 2), true},
      {"other period", record_of(FREQ_PERIODIC, 50, 1), record_of(FREQ_PERIODIC, 60, 1), false},
      {"periodic vs poisson", record_of(FREQ_PERIODIC, 50, 50), record_of(FREQ_POISSON, 50, 50),
       false},
      {"never vs never", record_of(FREQ_NEVER, 5, 5), record_of(FREQ_NEVER, 8, 8), true},
      {"never vs periodic 0", record_of(FREQ_NEVER, 5, 5), record_of(FREQ_PERIODIC, 0, 5), true},
      {"periodic 0 vs never", record_of(FREQ_PERIODIC, 0, 5), record_of(FREQ_NEVER, 1, 1), true},
      {"periodic vs never", record_of(FREQ_PERIODIC, 50, 5), record_of(FREQ_NEVER, 50, 5), false},
      {"same mean", record_of(FREQ_POISSON, 1, 80), record_of(FREQ_POISSON, 2, 80), true},
      {"other mean", record_of(FREQ_POISSON, 1, 80), record_of(FREQ_POISSON, 1, 81), false},
      {"poisson vs never", record_of(FREQ_POISSON, 1, 80), record_of(FREQ_NEVER, 1, 80), false},
      {"poisson 0 vs poisson 0", record_of(FREQ_POISSON, 1, 0), record_of(FREQ_POISSON, 1, 0),
       true},
      {"poisson 0 vs never", record_of(FREQ_POISSON, 1, 0), record_of(FREQ_NEVER, 1, 9), true},
      // Corrected records build a clock that differs from them: rebuilt at every comparison.
      {"negative period", record_of(FREQ_PERIODIC, -5, 1), record_of(FREQ_PERIODIC, -5, 1), false},
      {"negative mean", record_of(FREQ_POISSON, 1, -5), record_of(FREQ_POISSON, 1, -5), false},
  };
  for (const Case& c : cases) {
    Clock clock(TimeProcess::createInstance(&seeds, c.built, 0));
    EXPECT_EQ(*clock == c.asked, c.equal) << c.name;
    EXPECT_EQ(*clock != c.asked, !c.equal) << c.name;
  }
}
