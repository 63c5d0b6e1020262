// VerticalProportionCurve: proportions by elevation slice on hand-built cores, with the
// unavailable parts below, above and outside the cores, the progress call and the size check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "VerticalProportionCurve.hpp"

namespace {

// Per level: PB, OB, removed, unavailable, sand.
using Levels = std::vector<RealList>;

Levels curve_levels(Proportion const& t)
{
  Levels out;
  for (int k = 0; k < t.nb_levels(); ++k) {
    RealList level;
    for (int a = 0; a < t.nb_attribute(); ++a) level.push_back(t.value(a, k));
    level.push_back(t.removed(k));
    level.push_back(t.unavailable(k));
    level.push_back(t.sand(k));
    out.push_back(level);
  }
  return out;
}

void ExpectCurveLevels(Proportion const& t, Levels const& expected, std::string const& name)
{
  const Levels actual = curve_levels(t);
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t k = 0; k < expected.size(); ++k)
    for (std::size_t i = 0; i < expected[k].size(); ++i)
      EXPECT_NEAR(actual[k][i], expected[k][i], 1e-12)
          << name << ", level " << k << ", column " << i;
}

bool stop(int) { return false; }

class StoppedCurve : public VerticalProportionCurve {
public:
  StoppedCurve() { _progress = &stop; }
};

}  // namespace

TEST(VerticalProportionCurve, SlicesOfHandBuiltCores)
{
  struct Case {
    char const* name;
    std::vector<Core> cores;
    double min, max;
    int nl;
    Levels expected;  // per level: PB, OB, removed, unavailable, sand
  };
  const Core example = stacked_core(10, {{PB_ID, 5}, {OB_ID, 5}});
  const Case cases[] = {
      // PB from 10 to 5 over OB from 5 to 0, two slices of 5 m.
      {"two samples", {example}, 0, 10, 2, {{0, 1, 0, 0, 0}, {1, 0, 0, 0, 1}}},
      // A core without samples: 1 / 2 of every slice unavailable, the other core halved.
      {"empty core",
       {example, Core(3, 3, 10)},
       0,
       10,
       2,
       {{0, 0.5, 0, 0.5, 0}, {0.5, 0, 0, 0.5, 0.5}}},
      // PB 10 → 2.5 straddles the boundary at 5: 2.5 / 5 below it, 5 / 5 above.
      {"straddling sample",
       {stacked_core(10, {{PB_ID, 7.5}, {OB_ID, 2.5}})},
       0,
       10,
       2,
       {{0.5, 0.5, 0, 0, 0.5}, {1, 0, 0, 0, 1}}},
      // Head 7, bottom 3: 3 m below the core in slice 0, 3 m above it in slice 1.
      {"core inside the range",
       {stacked_core(7, {{PB_ID, 2}, {OB_ID, 2}})},
       0,
       10,
       2,
       {{0, 0.4, 0, 0.6, 0}, {0.4, 0, 0, 0.6, 0.4}}},
      // Bottom 7.5 in slices of 2.5: slices 0 and 1 wholly below, slice 2 up to the bottom.
      {"slices below the core",
       {stacked_core(10, {{PB_ID, 2.5}})},
       0,
       10,
       4,
       {{0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {1, 0, 0, 0, 1}}},
      // CL from −5 to −10 ends below the range and is skipped; OB reaches below it.
      {"samples below the range",
       {stacked_core(10, {{PB_ID, 5}, {OB_ID, 10}, {CL_ID, 5}})},
       0,
       10,
       2,
       {{0, 1, 0, 0, 0}, {1, 0, 0, 0, 1}}},
      // Lowest bottom 20 above the maximum 10: wholly unavailable for its share (1 / 2).
      {"core above the range",
       {example, stacked_core(30, {{PB_ID, 10}})},
       0,
       10,
       2,
       {{0, 0.5, 0, 0.5, 0}, {0.5, 0, 0, 0.5, 0.5}}},
      // Head at the minimum: the core lies wholly at or below the range, like an empty core.
      {"core below the range",
       {example, stacked_core(0, {{PB_ID, 10}})},
       0,
       10,
       2,
       {{0, 0.5, 0, 0.5, 0}, {0.5, 0, 0, 0.5, 0.5}}},
      // CL is not an attribute: its thickness goes to removed, its sand to nowhere.
      {"text not an attribute",
       {stacked_core(10, {{CL_ID, 5}, {OB_ID, 5}})},
       0,
       10,
       2,
       {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}}},
  };
  for (Case const& c : cases) {
    VerticalProportionCurve curve;
    curve.initialize({"PB", "OB"}, core_list(c.cores), c.nl, c.min, c.max);
    ExpectCurveLevels(curve, c.expected, c.name);
  }
}

TEST(VerticalProportionCurve, FullCoverAddsUpToOne)
{
  // Three cores of uneven samples covering [0, 12] and beyond, 7 slices of 12/7 m.
  const CoreList cores = core_list(
      {stacked_core(13, {{PB_ID, 1.3}, {OB_ID, 2.9}, {CL_ID, 0.7}, {PB_ID, 5.1}, {OB_ID, 4}}),
       stacked_core(12, {{OB_ID, 12}}),
       stacked_core(12.5, {{CL_ID, 3.3}, {PB_ID, 3.3}, {OB_ID, 3.3}, {PB_ID, 3.3}})});
  VerticalProportionCurve curve;
  curve.initialize({"PB", "OB", "CL"}, cores, 7, 0.0, 12.0);
  for (int k = 0; k < 7; ++k) {
    const double sum = curve.value(0, k) + curve.value(1, k) + curve.value(2, k) +
                       curve.removed(k) + curve.unavailable(k);
    EXPECT_NEAR(sum, 1.0, 1e-12) << k;
    EXPECT_NEAR(curve.sand(k), curve.value(0, k) + curve.value(2, k), 1e-12) << k;
  }
}

TEST(VerticalProportionCurve, ProgressStopsBeforeTheNormalisation)
{
  // The answer after the first core stops the curve with its raw thicknesses (m).
  StoppedCurve curve;
  curve.initialize({"PB", "OB"}, core_list({stacked_core(10, {{PB_ID, 5}, {OB_ID, 5}}), Core()}), 2,
                   0.0, 10.0);
  ExpectCurveLevels(curve, {{0, 5, 0, 0, 0}, {5, 0, 0, 0, 5}}, "stopped");
}

TEST(VerticalProportionCurve, ComputeChecksTheLevelStores)
{
  VerticalProportionCurve curve;
  EXPECT_TRUE(ThrowsInvariant([&] { curve.compute(core_list({Core()})); },
                              "_nl == (QV_int)_punavailable.size() && _nl == "
                              "(QV_int)_premoved.size() && _nl == (QV_int)_psand.size()",
                              "src/kernel/VerticalProportionCurve.cpp"));
}
