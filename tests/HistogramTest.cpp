// Histogram: count mode and exceedance mode on hand-built cores, the progress calls, the size
// check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "Histogram.hpp"

namespace {

// Per level: the values of every attribute, then unavailable, then sand.
std::vector<RealList> levels(Proportion const& t)
{
  std::vector<RealList> out;
  for (int k = 0; k < t.nb_levels(); ++k) {
    RealList level;
    for (int a = 0; a < t.nb_attribute(); ++a) level.push_back(t.value(a, k));
    level.push_back(t.unavailable(k));
    level.push_back(t.sand(k));
    out.push_back(level);
  }
  return out;
}

void ExpectLevels(Proportion const& t, std::vector<RealList> const& expected)
{
  const std::vector<RealList> actual = levels(t);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(actual[k].size(), expected[k].size()) << "level " << k;
    for (std::size_t i = 0; i < expected[k].size(); ++i)
      EXPECT_NEAR(actual[k][i], expected[k][i], 1e-12) << "level " << k << ", column " << i;
  }
}

// The progress calls of a histogram, answered by `answer`.
std::vector<int>& progress_calls()
{
  static std::vector<int> calls;
  return calls;
}
bool always_stop(int n)
{
  progress_calls().push_back(n);
  return false;
}

class StoppedHistogram : public Histogram {
public:
  StoppedHistogram(bool exceedance, int step) : Histogram(exceedance, step)
  {
    progress_calls().clear();
    _progress = &always_stop;
  }
};

}  // namespace

// Three classes of 1 m over [0, 3]. PB h = 1 lies on the top of class 0; OB h = 1.5 in class 1;
// CL h = 2.0000005 exceeds the top of class 1 by less than 1e-6 and stays in it; SP h = 5 is
// above the range: counted (n = 4) but adds nothing, so every class sums to 3/4.
//   class 0: PB 1/4, unavailable (OB, CL) 2/4, sand (PB) 1/4
//   class 1: CL 1/4, PB 0, OB 1/4, unavailable (PB) 1/4, sand (CL) 1/4
//   class 2: unavailable (PB, OB, CL) 3/4
TEST(Histogram, CountModeClasses)
{
  const CoreList cores =
      core_list({stacked_core(20, {{FACIES_PB_ID, 1.0}, {FACIES_OB_ID, 1.5}}),
                 stacked_core(10, {{FACIES_CL_ID, 2.0000005}, {FACIES_SP_ID, 5.0}}),
                 Core(5, 5, 0)});  // no sample: adds nothing, not even to the count
  Histogram h(false, 1);
  h.initialize({"CL", "PB", "OB"}, cores, 3, 0.0, 3.0);
  ExpectLevels(h, {{0, 0.25, 0, 0.5, 0.25}, {0.25, 0, 0.25, 0.25, 0.25}, {0, 0, 0, 0.75, 0}});
}

// The last class takes a height up to the maximum even where the accumulated class bounds fall
// short of it: over [0, 1e11] in 7 classes the accumulated top is 99999999999.99998, 2e-5 below
// the maximum. Without this the walk passed the last class and failed the level check.
TEST(Histogram, CountModeLastClassReachesTheMaximum)
{
  Histogram h(false, 1);
  h.initialize({"PB"}, core_list({stacked_core(1e11, {{FACIES_PB_ID, 1e11}})}), 7, 0.0, 1e11);
  EXPECT_EQ(h.value(0, 6), 1.0);
  EXPECT_EQ(h.unavailable(0), 1.0);
}

// Classes of 1 m over [0, 3]; PB heights 1, 2, 3, CL heights 0.5, 2, and an OB sample of 10
// that is not sand and is ignored. A height equal to a class top still reaches it. Fractions
// reaching each top u, then divided by the two texts:
//   u = 1: PB 3/3, CL 1/2, unavailable 1 − 1.5 = −0.5  → PB 1/2, CL 1/4, unav −1/4, sand 3/4
//   u = 2: PB 2/3, CL 1/2, unavailable −1/6            → PB 1/3, CL 1/4, unav −1/12, sand 7/12
//   u = 3: PB 1/3, CL 0,   unavailable 2/3             → PB 1/6, CL 0,   unav 1/3,  sand 1/6
TEST(Histogram, ExceedanceModeCurves)
{
  const CoreList cores = core_list(
      {stacked_core(30, {{FACIES_PB_ID, 1.0}, {FACIES_OB_ID, 10.0}, {FACIES_PB_ID, 2.0}}),
       stacked_core(10, {{FACIES_CL_ID, 0.5}, {FACIES_PB_ID, 3.0}, {FACIES_CL_ID, 2.0}})});
  Histogram h(true, 1);
  h.initialize({"PB", "CL"}, cores, 3, 0.0, 3.0);
  ExpectLevels(h, {{0.5, 0.25, -0.25, 0.75},
                   {1.0 / 3, 0.25, -1.0 / 12, 7.0 / 12},
                   {1.0 / 6, 0, 1.0 / 3, 1.0 / 6}});
  EXPECT_EQ(h.heights().at("PB"), (RealList{1, 2, 3}));
  EXPECT_EQ(h.heights().at("CL"), (RealList{0.5, 2}));
  EXPECT_EQ(h.heights().count("OB"), 0u);
}

// One text: the exceedance curve of sand-body thickness in the text and sand columns, its
// complement in unavailable.
TEST(Histogram, ExceedanceModeOneTextIsTheThicknessCurve)
{
  Histogram h(true, 1);
  h.initialize({"PB"}, core_list({stacked_core(10, {{FACIES_PB_ID, 0.5}, {FACIES_PB_ID, 1.5}})}), 2,
               0.0, 2.0);
  ExpectLevels(h, {{0.5, 0.5, 0.5}, {0, 1, 0}});
}

// A sand sample whose text the facies register does not know adds its fraction under that text
// but not to sand; with no sand sample at all, each class is wholly unavailable and the
// division by no text is skipped.
TEST(Histogram, ExceedanceModeSandFlagAndNoSand)
{
  Core renamed = stacked_core(10, {{FACIES_PB_ID, 2.0}});
  renamed.set_sample_labels(0, static_cast<unsigned char>(FACIES_PB_ID), "Sandy", 1e30, "");
  Histogram h(true, 1);
  h.initialize({"Sandy"}, core_list({renamed}), 1, 0.0, 1.0);
  ExpectLevels(h, {{1, 0, 0}});

  Histogram none(true, 1);
  none.initialize({"PB"}, core_list({stacked_core(10, {{FACIES_OB_ID, 2.0}})}), 2, 0.0, 2.0);
  ExpectLevels(none, {{0, 1, 0}, {0, 1, 0}});

  Histogram counts(false, 1);
  counts.initialize({"PB"}, core_list({Core()}), 2, 0.0, 2.0);  // no sample: nothing to divide
  ExpectLevels(counts, {{0, 0, 0}, {0, 0, 0}});
}

TEST(Histogram, ProgressStopsBeforeTheNormalisation)
{
  const Core one = stacked_core(10, {{FACIES_PB_ID, 1.0}});
  const CoreList cores = core_list({one, one, one});
  // Count mode, a call every 2 cores: the first call, after the second core, stops the count
  // with its raw values (2 samples in class 0).
  StoppedHistogram counts(false, 2);
  counts.initialize({"PB"}, cores, 2, 0.0, 2.0);
  EXPECT_EQ(progress_calls(), (std::vector<int>{1}));
  ExpectLevels(counts, {{2, 0, 2}, {0, 2, 0}});

  // Exceedance mode: the answers while gathering (after cores 2 and 3) and sorting (one text,
  // then 13 − 1) are ignored; the answer after class 0 stops before class 1 and the division.
  StoppedHistogram curve(true, 1);
  curve.initialize({"PB"}, cores, 2, 0.0, 2.0);
  EXPECT_EQ(progress_calls(), (std::vector<int>{1, 1, 1, 12, 1}));
  ExpectLevels(curve, {{1, 0, 1}, {0, 0, 0}});
}

TEST(Histogram, ComputeChecksTheLevelStores)
{
  Histogram h(true, 1);
  EXPECT_TRUE(ThrowsInvariant([&] { h.compute(core_list({Core()})); },
                              "_nl == (QV_int)_punavailable.size() && _nl == "
                              "(QV_int)_premoved.size() && _nl == (QV_int)_psand.size()",
                              "src/kernel/Histogram.cpp"));
}
