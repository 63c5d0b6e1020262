#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Facies.hpp"
#include "QvConstants.hpp"

namespace {

// The samples top first, each "<attribute> <height>@<bottom>" with 6 significant digits.
std::string layers(Core const& core)
{
  std::string text;
  for (CoreSample const& s : core.samples()) {
    if (!text.empty()) text += ", ";
    std::ostringstream os;
    os << s.attribute() << " " << s.height() << "@" << s.zbot();
    text += os.str();
  }
  return text;
}

// A vertical core under (0, 0) with head elevation head and, top first, one sample per (facies,
// bottom elevation), each from the bottom of the one above (the two-elevation add: default grain
// class, the brief code as attribute, value 0).
Core column(double head, std::initializer_list<std::pair<unsigned char, double>> samples)
{
  Core core(0, 0, head);
  for (auto const& [facies, zbot] : samples)
    EXPECT_TRUE(core.add(facies, zbot, core.bottom_elevation())) << core.last_error;
  return core;
}

// A vertical core under (0, 0), head 10: PB down to 8, OB down to 5, CL down to 0.
Core three_layers()
{
  return column(10, {{FACIES_PB_ID, 8}, {FACIES_OB_ID, 5}, {FACIES_CL_ID, 0}});
}

}  // namespace

TEST(Core, NewCore)
{
  const Core empty;
  EXPECT_EQ(empty.top(), Point3D(0, 0, 0));
  EXPECT_TRUE(empty.samples().empty());
  EXPECT_TRUE(empty.is_vertical());
  EXPECT_TRUE(empty.is_standard());
  EXPECT_EQ(empty.last_error, "");
  const Core core(1, 2, 3);
  EXPECT_EQ(core.top(), Point3D(1, 2, 3));
  EXPECT_EQ(core.bottom(), Point3D(1, 2, 3));  // no sample: the head
  EXPECT_EQ(core.height(), 0);
}

TEST(Core, VerticalAddChecks)
{
  struct Case {
    const char* name;
    unsigned char facies;
    double zbot;  // under a core whose one sample ends at 9
    bool accepted;
    const char* message;
  };
  const Case cases[] = {
      {"bottom equal to the current bottom", FACIES_PB_ID, 9.0, false,
       "Invalid elevations for sample #1 (bottom elevation is greater than previous one)"},
      {"bottom above", FACIES_PB_ID, 9.5, false,
       "Invalid elevations for sample #1 (bottom elevation is greater than previous one)"},
      {"half a centimetre below", FACIES_PB_ID, 8.995, false,
       "Invalid thickness for sample #1 (sample thickness < 1 cm)"},
      {"one centimetre below", FACIES_PB_ID, 8.99, true, ""},
      {"facies 14", 14, 8.0, false, "Invalid facies for sample #1 (unknown facies identifier: 14)"},
      {"facies 200", 200, 8.0, false,
       "Invalid facies for sample #1 (unknown facies identifier: 200)"},
  };
  for (Case const& c : cases) {
    Core core(0, 0, 10);
    ASSERT_TRUE(core.add(FACIES_OB_ID, 9.0, 0, 3, "OB", 0.0, ""));
    EXPECT_EQ(core.add(c.facies, c.zbot, 7, 11, "X", 0.0, ""), c.accepted) << c.name;
    EXPECT_EQ(core.last_error, c.message) << c.name;
    EXPECT_EQ(core.samples().size(), c.accepted ? 2u : 1u) << c.name;
  }
  // The accepted centimetre: length and height raised to exactly 0.01.
  Core core(0, 0, 10);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 9.99, 7, 11, "PB", 1.5, "c"));
  CoreSample const& s = core.samples().back();
  EXPECT_EQ(s.height(), 0.01);
  EXPECT_EQ(s.length(), 0.01);
  EXPECT_EQ(s.zbot(), 9.99);
  EXPECT_EQ(s.age(), 7u);
  EXPECT_EQ(s.granulo(), 11);
  EXPECT_EQ(s.value(), 1.5);
  EXPECT_EQ(s.code(), "c");
}

TEST(Core, AgesAtTheUndefinedIntegerBecomeZeroOnlyInTheVerticalAdd)
{
  Core core(0, 0, 10);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 9.0, 4294967295u, 0, "PB", 0.0, ""));
  ASSERT_TRUE(core.add(FACIES_PB_ID, 8.0, 2147483647u, 0, "PB", 0.0, ""));
  ASSERT_TRUE(core.add(FACIES_PB_ID, 0.0, 0.0, 7.0, 4294967295u, 0, "PB", 0.0, ""));
  EXPECT_EQ(core.samples()[0].age(), 0u);
  EXPECT_EQ(core.samples()[1].age(), 0u);
  EXPECT_EQ(core.samples()[2].age(), 4294967295u);
}

TEST(Core, TwoElevationAddFillsGapsOfOneCentimetre)
{
  // 5 mm below the current bottom: no filler, the sample spans the gap.
  Core a(0, 0, 10);
  ASSERT_TRUE(a.add(FACIES_PB_ID, 8.0, 9.995));
  EXPECT_EQ(layers(a), "PB 2@8");
  EXPECT_EQ(a.samples()[0].granulo(), Facies::description(FACIES_PB_ID).grain());
  EXPECT_EQ(a.samples()[0].value(), 0.0);
  // 2 m below: an undefined sample of 2 m first.
  Core b(0, 0, 10);
  ASSERT_TRUE(b.add(FACIES_PB_ID, 6.0, 8.0));
  EXPECT_EQ(layers(b), "UDF 2@8, PB 2@6");
  EXPECT_EQ(b.samples()[0].facies(), FACIES_UDF_ID);
  EXPECT_EQ(b.samples()[0].value(), 0.0);
  // Half a micrometre above: accepted.
  Core c(0, 0, 10);
  ASSERT_TRUE(c.add(FACIES_OB_ID, 9.0, 10.0000005));
  EXPECT_EQ(layers(c), "OB 1@9");
  // Refusals.
  Core d(0, 0, 10);
  EXPECT_FALSE(d.add(FACIES_OB_ID, 9.0, 9.0));
  EXPECT_EQ(d.last_error,
            "Invalid elevations for sample #0 (top elevation is equal or smaller than bottom)");
  EXPECT_FALSE(d.add(FACIES_OB_ID, 9.0, 10.01));
  EXPECT_EQ(d.last_error,
            "Invalid top elevation for sample #0 (top elevation upper than previous bottom)");
  // A refused facies leaves the filler in place.
  EXPECT_FALSE(d.add(14, 5.0, 8.0));
  EXPECT_EQ(layers(d), "UDF 2@8");
  EXPECT_EQ(d.last_error, "Invalid facies for sample #1 (unknown facies identifier: 14)");
}

TEST(Core, DeviatedAdd)
{
  Core core(0, 0, 10);
  // Straight below: still vertical; length = height = 1.
  ASSERT_TRUE(core.add(FACIES_PB_ID, 0.0, 0.0, 9.0, 5, 11, "PB", 1e30, ""));
  EXPECT_TRUE(core.is_vertical());
  EXPECT_EQ(core.samples()[0].length(), 1.0);
  // 3 m aside and 4 m down: length 5 (3-4-5), height 4; no longer vertical.
  ASSERT_TRUE(core.add(FACIES_OB_ID, 3.0, 0.0, 5.0, 6, 3, "OB", 1e30, ""));
  EXPECT_FALSE(core.is_vertical());
  EXPECT_EQ(core.samples()[1].length(), 5.0);
  EXPECT_EQ(core.samples()[1].height(), 4.0);
  EXPECT_EQ(core.bottom(), Point3D(3, 0, 5));
  // One centimetre aside clears the flag too.
  Core aside(0, 0, 10);
  ASSERT_TRUE(aside.add(FACIES_PB_ID, 0.01, 0.0, 9.0, 0, 0, "PB", 1e30, ""));
  EXPECT_FALSE(aside.is_vertical());

  Core refused(0, 0, 10);
  EXPECT_FALSE(refused.add(FACIES_PB_ID, 0.0, 0.0, 10.0, 0, 0, "PB", 1e30, ""));
  EXPECT_EQ(refused.last_error,
            "Invalid elevations for sample #0 (bottom elevation is greater than previous one)");
  EXPECT_FALSE(refused.add(FACIES_PB_ID, 0.005, 0.0, 9.996, 0, 0, "PB", 1e30, ""));
  EXPECT_EQ(refused.last_error, "Invalid length for sample #0 (sample length < 1 cm)");
  // A location that is not a number is refused, not stored.
  EXPECT_FALSE(refused.add(FACIES_PB_ID, std::nan(""), 0.0, 9.0, 0, 0, "PB", 1e30, ""));
  EXPECT_EQ(refused.last_error, "Invalid length for sample #0 (sample length < 1 cm)");
  EXPECT_TRUE(refused.samples().empty());
}

TEST(Core, TwoPointAddFillsTheGapUpToTheTopPoint)
{
  Core core(0, 0, 10);
  // The top lies 2 m below the head, 6 m aside: filler from the head to (6, 0, 8), length
  // sqrt(36 + 4); then the sample from (6, 0, 8) to (6, 0, 5).
  ASSERT_TRUE(core.add(FACIES_CL_ID, 6.0, 0.0, 5.0, 6.0, 0.0, 8.0));
  ASSERT_EQ(core.samples().size(), 2u);
  EXPECT_EQ(core.samples()[0].facies(), FACIES_UDF_ID);
  EXPECT_EQ(core.samples()[0].attribute(), "UDF");
  EXPECT_DOUBLE_EQ(core.samples()[0].length(), std::sqrt(40.0));
  EXPECT_EQ(core.samples()[0].height(), 2.0);
  EXPECT_EQ(core.samples()[0].location(), Point2D(6, 0));
  EXPECT_EQ(layers(core), "UDF 2@8, CL 3@5");
  // The filler moved aside without touching the flag; the sample went straight down.
  EXPECT_TRUE(core.is_vertical());
}

TEST(Core, ClearKeepsHeadAndLastError)
{
  Core core = three_layers();
  core.add(FACIES_CL_ID, 0.0, 0.0, 1.0, 0, 0, "CL", 1e30, "");  // refused: sets last_error
  core.clear();
  EXPECT_TRUE(core.samples().empty());
  EXPECT_EQ(core.top(), Point3D(0, 0, 10));
  EXPECT_FALSE(core.last_error.empty());
}

TEST(Core, SetSampleLabelsKeepsTheGeometry)
{
  Core core = three_layers();
  core.set_sample_labels(1, FACIES_WL_ID, "marsh", 2.5, "m");
  CoreSample const& s = core.samples()[1];
  EXPECT_EQ(s.facies(), FACIES_WL_ID);
  EXPECT_EQ(s.attribute(), "marsh");
  EXPECT_EQ(s.value(), 2.5);
  EXPECT_EQ(s.code(), "m");
  EXPECT_EQ(layers(core), "PB 2@8, marsh 3@5, CL 5@0");
  EXPECT_EQ(s.length(), 3.0);
  EXPECT_EQ(s.granulo(), Facies::description(FACIES_OB_ID).grain());
  // An id above 13 becomes the undefined facies, as in a new sample; an index past the last
  // sample changes nothing.
  core.set_sample_labels(0, 14, "x", 1e30, "");
  EXPECT_EQ(core.samples()[0].facies(), FACIES_UDF_ID);
  core.set_sample_labels(3, FACIES_CL_ID, "y", 0, "");
  EXPECT_EQ(layers(core), "x 2@8, marsh 3@5, CL 5@0");
}

TEST(Core, KeyIsExactSoNearbyHeadsDiffer)
{
  EXPECT_EQ(Core(1250.5, 3400, 0).key(), "1250.5 3400");
  // Regression: with 6 significant digits both keys were "1.23457e+06 0" and the second core
  // could not be found.
  CoreList list;
  list.push_back(Core(1234567, 0, 0));
  list.push_back(Core(1234568, 0, 5));
  EXPECT_EQ(list[0].key(), "1234567 0");
  EXPECT_EQ(list[1].key(), "1234568 0");
  ASSERT_NE(list.find("1234568 0"), list.end());
  EXPECT_EQ(list.find("1234568 0")->top_elevation(), 5);
  EXPECT_EQ(list.find("1234567 0")->top_elevation(), 0);
  EXPECT_EQ(list.find("1 2"), list.end());
}

TEST(Core, DebugInfo)
{
  Core core(1, 2, 10);
  core.add(FACIES_PB_ID, 8.0, 10.0);
  core.add(FACIES_OB_ID, 4.0, 4.0, 5.0, 0, 3, "OB", 1e30, "");
  EXPECT_EQ(core.debug_info(),
            "  Core at X,Y,Z = [1,2,10] :\n"
            "    Sample #1 PB(2) : [8 => 10] - bottom = 1 2 - height = 2 - length = 2\n"
            "    Sample #2 OB(8) : [5 => 8] - bottom = 4 4 - height = 3 - length = 4.69042");
}

TEST(Core, Concatenate)
{
  Core core = column(6, {{FACIES_PB_ID, 4}, {FACIES_CL_ID, 3}, {FACIES_OB_ID, 0}});
  Core all = core;
  // Sand: PB and CL merge into CL (lengths and heights added, CL's bottom kept); OB stays.
  core.concatenate(COMP_SAND);
  EXPECT_EQ(layers(core), "CL 3@3, OB 3@0");
  EXPECT_EQ(core.samples()[0].length(), 3.0);
  // All: no neighbours share facies and attribute.
  all.concatenate(COMP_ALL);
  EXPECT_EQ(layers(all), "PB 2@4, CL 1@3, OB 3@0");

  // Equal facies and text merge in every mode; an undefined sample above a non-selected one is
  // absorbed by it, one below is not.
  Core mixed = column(10, {{FACIES_OB_ID, 9},
                           {FACIES_OB_ID, 8},
                           {FACIES_UDF_ID, 7},
                           {FACIES_LV_ID, 6},
                           {FACIES_UDF_ID, 5}});
  Core mixed_all = mixed;
  mixed.concatenate(COMP_SAND);
  EXPECT_EQ(layers(mixed), "OB 2@8, LV 2@6, UDF 1@5");
  mixed_all.concatenate(COMP_ALL);
  EXPECT_EQ(layers(mixed_all), "OB 2@8, UDF 1@7, LV 1@6, UDF 1@5");
  // Channelized: mud plug and channel fill are selected, levee is not.
  Core channel = column(3, {{FACIES_MP_ID, 2}, {FACIES_CF_ID, 1}, {FACIES_LV_ID, 0}});
  channel.concatenate(COMP_CHANNELIZED);
  EXPECT_EQ(layers(channel), "CF 2@1, LV 1@0");
}

TEST(Core, CutVertical)
{
  struct Case {
    const char* name;
    double a;
    double b;
    const char* layers;
    double head;
  };
  const Case cases[] = {
      {"no limit", 1e30, 1e30, "PB 2@8, OB 3@5, CL 5@0", 10},
      {"top only", 1e30, 6, "OB 1@5, CL 5@0", 6},
      {"bottom only", 2, 1e30, "PB 2@8, OB 3@5, CL 3@2", 10},
      {"both", 2, 9, "PB 1@8, OB 3@5, CL 3@2", 9},
      {"range above the core", 20, 30, "PB 2@8, OB 3@5, CL 5@0", 10},
      {"range below the core", -10, -5, "PB 2@8, OB 3@5, CL 5@0", 10},
      {"range thinner than a centimetre", 3, 3.005, "", 3.005},
      // 5 mm above PB's bottom: PB goes, OB reaches the head.
      {"upper cut 5 mm above a bottom", 1e30, 8.005, "OB 3.005@5, CL 5@0", 8.005},
      {"upper cut 5 mm above the last bottom", 1e30, 0.005, "", 0.005},
      // 5 mm below OB's bottom: CL would keep 5 mm, so it goes and OB reaches the limit.
      {"lower cut 5 mm below a top", 4.995, 1e30, "PB 2@8, OB 3.005@4.995", 10},
      {"lower cut 5 mm below the head", 9.995, 1e30, "", 10},
      {"limits on sample bottoms", 5, 8, "OB 3@5", 8},
  };
  for (Case const& c : cases) {
    Core core = three_layers();
    core.cut(c.a, c.b);
    EXPECT_EQ(layers(core), c.layers) << c.name;
    EXPECT_EQ(core.top_elevation(), c.head) << c.name;
    EXPECT_EQ(core.top_location(), Point2D(0, 0)) << c.name;
  }
}

TEST(Core, CutDeviated)
{
  // One straight sample from (0, 0, 10) to (10, 0, 0).
  Core upper(0, 0, 10);
  ASSERT_TRUE(upper.add(FACIES_PB_ID, 10.0, 0.0, 0.0, 0, 0, "PB", 1e30, ""));
  upper.cut(1e30, 5);
  EXPECT_EQ(upper.top(), Point3D(5, 0, 5));
  EXPECT_DOUBLE_EQ(upper.samples()[0].length(), std::sqrt(50.0));
  EXPECT_EQ(upper.samples()[0].height(), 5);

  Core lower(0, 0, 10);
  ASSERT_TRUE(lower.add(FACIES_PB_ID, 10.0, 0.0, 0.0, 0, 0, "PB", 1e30, ""));
  lower.cut(5, 1e30);
  EXPECT_EQ(lower.bottom(), Point3D(5, 0, 5));
  EXPECT_DOUBLE_EQ(lower.samples()[0].length(), std::sqrt(50.0));
  EXPECT_EQ(lower.samples()[0].height(), 5);

  // Regression: a dropped sliver puts the head on the hole at the limit, not on the line from the
  // kept sample's bottom to the dropped sample's top. S runs from (0, 0, 10) to (10, 0, 9), K
  // straight down to (10, 0, 8). At 9.005 the hole is at x = 10 − 0.005·10 = 9.95 (the line
  // from K's bottom to S's top would give x = 10 − 0.5025·10 = 4.975).
  Core sliver(0, 0, 10);
  ASSERT_TRUE(sliver.add(FACIES_PB_ID, 10.0, 0.0, 9.0, 0, 0, "PB", 1e30, ""));
  ASSERT_TRUE(sliver.add(FACIES_OB_ID, 10.0, 0.0, 8.0, 0, 0, "OB", 1e30, ""));
  sliver.cut(1e30, 9.005);
  ASSERT_EQ(sliver.samples().size(), 1u);
  EXPECT_NEAR(sliver.top_location().get_abscissa(), 9.95, 1e-12);
  EXPECT_EQ(sliver.top_elevation(), 9.005);
  // K: from (9.95, 0, 9.005) to (10, 0, 8): length sqrt(0.05² + 1.005²), height 1.005.
  EXPECT_NEAR(sliver.samples()[0].length(), std::sqrt(0.0025 + 1.005 * 1.005), 1e-12);
  EXPECT_NEAR(sliver.samples()[0].height(), 1.005, 1e-12);
}

TEST(Core, Closure)
{
  // Sand 2 m, shale 0.5 m, sand 2 m (lengths = heights): each sand sample takes half the gap.
  const Core core = column(4.5, {{FACIES_PB_ID, 2.5}, {FACIES_OB_ID, 2}, {FACIES_CL_ID, 0}});
  Core closed = core;
  closed.closure(1);
  // U grows by 0.5 × 0.5 and its bottom moves from 2.5 halfway to the gap's bottom (2.0).
  EXPECT_EQ(layers(closed), "PB 2.25@2.25, CL 2.25@0");
  EXPECT_EQ(closed.samples()[0].length(), 2.25);
  EXPECT_EQ(closed.samples()[1].length(), 2.25);
  // The gap must be strictly shorter than maxgap.
  Core kept = core;
  kept.closure(0.5);
  EXPECT_EQ(layers(kept), "PB 2@2.5, OB 0.5@2, CL 2@0");

  // Unequal sand samples, a two-sample gap, shale above the first sand untouched:
  // U 1 m, gap 0.2 + 0.2 m, L 3 m: rh = 1/4, U gets 0.1, L 0.3; U's bottom 8 − 0.25·0.4 = 7.9.
  Core unequal = column(10, {{FACIES_OB_ID, 9},
                             {FACIES_SP_ID, 8},
                             {FACIES_UDF_ID, 7.8},
                             {FACIES_MP_ID, 7.6},
                             {FACIES_CSI_ID, 4.6}});
  unequal.closure(1);
  ASSERT_EQ(unequal.samples().size(), 3u);
  EXPECT_EQ(unequal.samples()[0].attribute(), "OB");
  EXPECT_NEAR(unequal.samples()[1].height(), 1.1, 1e-12);
  EXPECT_NEAR(unequal.samples()[1].zbot(), 7.9, 1e-12);
  EXPECT_NEAR(unequal.samples()[2].height(), 3.3, 1e-12);
  EXPECT_NEAR(unequal.samples()[2].length(), 3.3, 1e-12);
}

TEST(Core, CleanAttributes)
{
  const Core core =
      column(4, {{FACIES_PB_ID, 3}, {FACIES_MP_ID, 2}, {FACIES_OB_ID, 1}, {FACIES_UDF_ID, 0}});
  Core sand = core;
  sand.clean_attributes(COMP_SAND);
  EXPECT_EQ(layers(sand), "PB 1@3, OB 1@2, OB 1@1, UDF 1@0");
  EXPECT_EQ(sand.samples()[1].facies(), FACIES_OB_ID);
  EXPECT_EQ(sand.samples()[1].granulo(), Facies::description(FACIES_MP_ID).grain());  // kept
  Core channel = core;
  channel.clean_attributes(COMP_CHANNELIZED);
  EXPECT_EQ(layers(channel), "PB 1@3, PB 1@2, OB 1@1, UDF 1@0");
  Core all = core;
  all.clean_attributes(COMP_ALL);
  EXPECT_EQ(layers(all), "PB 1@3, MP 1@2, OB 1@1, UDF 1@0");
}

TEST(Core, RunHeights)
{
  // Runs: PB 1, CL 2, OB 1, PB 3 (1 + 2: one run), OB 10 (the last run, a thick shale).
  const Core core = column(18, {{FACIES_PB_ID, 17},
                                {FACIES_CL_ID, 15},
                                {FACIES_OB_ID, 14},
                                {FACIES_PB_ID, 13},
                                {FACIES_PB_ID, 11},
                                {FACIES_OB_ID, 1}});
  EXPECT_EQ(core.max_height(COMP_SAND), 3.0);
  EXPECT_EQ(core.min_height(COMP_SAND), 1.0);
  EXPECT_EQ(core.max_height(COMP_ALL), 10.0);
  double min = 0;
  double max = 0;
  const Core shale = column(1, {{FACIES_OB_ID, 0}});
  shale.min_and_max_height(min, max, COMP_SAND);
  EXPECT_EQ(min, 1e30);
  EXPECT_EQ(max, 0);
}

TEST(Core, MatchNonSandHeight)
{
  // PB 10 → 8, OB 8 → 5, CL 5 → 3, LV 3 → 0. In [1, 9]: OB 3 m, LV 2 m.
  const Core core =
      column(10, {{FACIES_PB_ID, 8}, {FACIES_OB_ID, 5}, {FACIES_CL_ID, 3}, {FACIES_LV_ID, 0}});
  EXPECT_EQ(core.match_non_sand_height(1, 9), 5.0);
  EXPECT_EQ(core.match_non_sand_height(6, 20), 2.0);  // OB from 8 down to 6
  EXPECT_EQ(core.match_non_sand_height(10, 20), 0.0);  // head at zb
}

TEST(Core, FaciesMatch)
{
  // A: PB 10 → 8, OB 8 → 5, CL 5 → 0. B: PB 10 → 7, OB 7 → 4, UDF 4 → 3, CL 3 → 0.
  Core a = three_layers();
  const Core b =
      column(10, {{FACIES_PB_ID, 7}, {FACIES_OB_ID, 4}, {FACIES_UDF_ID, 3}, {FACIES_CL_ID, 0}});
  // Whole range [0, 10]: CL/CL 3, (UDF skipped), CL/OB 1, OB/OB 2, OB/PB 1, PB/PB 2:
  // matched 7 of 9.
  EXPECT_DOUBLE_EQ(a.facies_match(b, 1e30, 1e30), 7.0 / 9.0);
  // [2, 9]: CL/CL 1, CL/OB 1, OB/OB 2, OB/PB 1, PB/PB 1: 4 of 6.
  EXPECT_DOUBLE_EQ(a.facies_match(b, 2, 9), 4.0 / 6.0);

  EXPECT_EQ(a.facies_match(b, 9, 2), -1);
  EXPECT_EQ(a.last_error, "Wrong arguments: zb > zt");
  EXPECT_EQ(a.facies_match(Core(0, 0, 10), 0, 10), 0);  // no sample
  EXPECT_EQ(a.facies_match(b, 20, 30), 0);              // both cores below the range

  // Cores that do not overlap each other: −1 without a message.
  const Core high = column(30, {{FACIES_PB_ID, 20}});
  a.last_error.clear();
  EXPECT_EQ(a.facies_match(high, 0, 30), -1);
  EXPECT_EQ(a.last_error, "");
  // Nothing defined in common.
  const Core undefined = column(10, {{FACIES_UDF_ID, 0}});
  EXPECT_EQ(a.facies_match(undefined, 1e30, 1e30), -1);
  EXPECT_EQ(a.last_error, "Wrong intersection length size");
}

TEST(Core, HasDiscreteAttribute)
{
  Core core(0, 0, 10);
  EXPECT_TRUE(core.has_discrete_attribute());
  core.add(FACIES_UDF_ID, 9.0, 0, 0, "a", 1e30, "a");
  EXPECT_TRUE(core.has_discrete_attribute());
  core.add(FACIES_UDF_ID, 8.0, 0, 0, "b", 2.5, "");
  EXPECT_FALSE(core.has_discrete_attribute());
}
