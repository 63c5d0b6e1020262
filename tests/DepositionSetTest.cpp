#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "MassBalance.hpp"
#include "Parameters.hpp"
#include "Well.hpp"

namespace {

const char* const deposition_set_source = "src/kernel/DepositionSet.cpp";

// The example facies: PB class 11, OB class 3, CF class 2.
using namespace example_facies;

// The pile bottom first, one "<brief><class> <code>/<delta>" per unit.
std::string pile(DepositionSet const& p)
{
  std::string text;
  for (DepositionUnit const& u : p._units) {
    if (!text.empty()) text += ", ";
    text += facies_text(u.facies()) + " " + std::to_string(u.thick_code()) + "/" +
            std::to_string(u.age_delta());
  }
  return text;
}

unsigned code_sum(DepositionSet const& p)
{
  unsigned sum = 0;
  for (DepositionUnit const& u : p._units) sum += u.thick_code();
  return sum;
}

double total_deposited(MassBalance const& mb)
{
  double sum = 0;
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) sum += mb.deposited(c);
  return sum;
}

double total_eroded(MassBalance const& mb)
{
  double sum = 0;
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) sum += mb.eroded(c);
  return sum;
}

// Top − bottom = sum of the codes × 0.01, to floating error.
::testing::AssertionResult thickness_matches_codes(DepositionSet const& p)
{
  const double codes = code_sum(p) * DepositionUnit::_thratio;
  if (std::fabs((p._ztop - p._zbot) - codes) <= 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "top − bottom " << p._ztop - p._zbot
                                       << " m, codes give " << codes << " m";
}

// A turbidite supply of 0.5 m in class 15 and 0.3 m in class 12 (mesh 1 m²).
void supply_turbidite(MassBalance& mb)
{
  double v[MD_NB_CLASS_GR] = {};
  v[15] = 0.5;
  v[12] = 0.3;
  mb.setInitialVolume(v);
}

}  // namespace

TEST(DepositionSet, NewPillar)
{
  const DepositionSet p;
  EXPECT_EQ(p._zbot, 0);
  EXPECT_EQ(p._ztop, 0);
  EXPECT_EQ(p._zref_geo, 0);
  EXPECT_EQ(p._zul_rel, 1e30);
  EXPECT_TRUE(p._units.empty());
  EXPECT_EQ(p.last_facies().facies_full_id(), 0);
  EXPECT_EQ(p.age(), 0u);
  EXPECT_FALSE(p.visited());
  EXPECT_EQ(p.water_depth(), 0);
  EXPECT_EQ(p.erodibility_profile(), std::vector<double>{1e30});
  EXPECT_EQ(p.erod_index(), 0);
  EXPECT_EQ(p.erod_slice(), 1e30);
  EXPECT_EQ(p.erod_base(), 0);
  EXPECT_EQ(p.erodibility(), 1e30);
  EXPECT_EQ(p.well(), nullptr);
  EXPECT_EQ(p.pseudo_topo(), 0);
  EXPECT_EQ(p.residual(), 0);
  EXPECT_EQ(p.tecto_rate(), 0);
}

// The worked examples of deposition and erosion, each on a fresh pillar (age 0, undefined last
// facies) and a fresh non-turbidite mass balance, unless the row sets them up otherwise.
TEST(DepositionSet, WorkedExamples)
{
  using Build = std::function<void(DepositionSet&, MassBalance&)>;
  struct Example {
    const char* name;
    Build build;
    const char* pile;
    double top;
    double bottom;
    unsigned age;
    double residual;
    const char* last;  // last facies as "<brief><class>"
    double deposited;  // totals booked in the mass balance (m)
    double eroded;
  };
  const Example examples[] = {
      // 300 iterations: one hiatus unit of 255, then 600 codes as 255 (delta 45), 255, 90.
      {"6.00 m over 300 iterations",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(6.0, PB, 300, &mb); },
       "PB11 0/255, PB11 255/45, PB11 255/0, PB11 90/0", 6.0, 0, 300, 0, "PB11", 6.0, 0},
      // 0.004 + 0.004 + 0.004 = 0.012: one centimetre laid, 0.002 carried.
      {"three sub-centimetre deposits of one facies",
       [](DepositionSet& p, MassBalance& mb) {
         p.last_facies(OB);
         for (int k = 0; k < 3; ++k) p.deposit_thickness(0.004, OB, 1, &mb);
       },
       "OB3 1/1", 0.01, 0, 1, 0.002, "OB3", 0.01, 0},
      {"a sub-centimetre deposit of another facies restarts the residual",
       [](DepositionSet& p, MassBalance& mb) {
         p.last_facies(PB);
         p.age(5);
         p.residual(0.006);
         p.deposit_thickness(0.004, OB, 9, &mb);
       },
       "", 0, 0, 5, 0.004, "PB11", 0, 0},
      // Regression, double booking: the residual of the first deposit (0.005) used to be booked
      // with it and again with the second (0.125 + 0.13 = 0.255). Now 0.12 + 0.13 = 0.25.
      {"two deposits of 0.125 m book 0.25 m",
       [](DepositionSet& p, MassBalance& mb) {
         p.last_facies(OB);
         p.deposit_thickness(0.125, OB, 1, &mb);
         p.deposit_thickness(0.125, OB, 2, &mb);
       },
       "OB3 12/1, OB3 13/1", 0.25, 0, 2, 0, "OB3", 0.25, 0},
      {"2.56 m", [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(2.56, PB, 0, &mb); },
       "PB11 255/0, PB11 1/0", 2.56, 0, 0, 0, "PB11", 2.56, 0},
      // Regression, truncation: 2.55 / 0.01 is 254.99999999999997 and used to give code 254 and
      // a residual just under one centimetre.
      {"2.55 m", [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(2.55, PB, 0, &mb); },
       "PB11 255/0", 2.55, 0, 0, 0, "PB11", 2.55, 0},
      // Regression, truncation: 0.29 / 0.01 is 28.999999999999996 and used to give 28 codes.
      {"0.29 m", [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.29, PB, 0, &mb); },
       "PB11 29/0", 0.29, 0, 0, 0, "PB11", 0.29, 0},
      // Regression, truncation: on a base raised to 0.037 m, top − bottom of 29 codes is
      // 0.28999999999999998 and its plain truncation used to drop one code from the pile.
      {"replace_facies on a raised base keeps every centimetre",
       [](DepositionSet& p, MassBalance& mb) {
         p.tecto_rate(0.037);
         p.apply_tecto(1);
         p.deposit_thickness(0.29, PB, 0, &mb);
         p.replace_facies(CF);
       },
       "CF2 29/0", 0.327, 0.037, 0, 0, "PB11", 0.29, 0},
      {"up to 1 m over 0.71 m",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.71, OB, 0, &mb);
         p.deposit_up_to(1.0, PB, 0, &mb);
       },
       "OB3 71/0, PB11 29/0", 1.0, 0, 0, 0, "PB11", 1.0, 0},
      {"255 iterations: no hiatus unit",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.1, PB, 255, &mb); },
       "PB11 10/255", 0.1, 0, 255, 0, "PB11", 0.1, 0},
      {"256 iterations: one hiatus unit",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.1, PB, 256, &mb); },
       "PB11 0/255, PB11 10/1", 0.1, 0, 256, 0, "PB11", 0.1, 0},
      {"510 iterations: two hiatus units",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.1, PB, 510, &mb); },
       "PB11 0/255, PB11 0/255, PB11 10/0", 0.1, 0, 510, 0, "PB11", 0.1, 0},
      {"an older deposit thinner than a centimetre is accepted",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.1, PB, 10, &mb);
         p.deposit_thickness(0.004, PB, 3, &mb);
       },
       "PB11 10/10", 0.1, 0, 10, 0.004, "PB11", 0.1, 0},
      // 0.5 m eroded: the 0.3 m OB unit whole (age back by its delta 6), 0.2 m of the PB unit
      // (which keeps its delta 4).
      {"erosion from the top through a unit",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(1.0, PB, 4, &mb);
         p.deposit_thickness(0.3, OB, 10, &mb);
         p.erode_thickness(0.5, &mb);
       },
       "PB11 80/4", 0.8, 0, 4, 0, "PB11", 1.3, 0.5},
      // 1 m from 0.4 m: the top goes 1 m down, the bottom follows it; 0.4 m booked.
      {"erosion from the top beyond the pile",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.4, PB, 2, &mb);
         p.erode_thickness(1.0, &mb);
       },
       "", -0.6, -0.6, 0, 0, "UDF0", 0.4, 0.4},
      {"erosion below one centimetre resets the residual only",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.405, PB, 0, &mb);
         p.erode_thickness(0.009, &mb);
       },
       "PB11 40/0", 0.4, 0, 0, 0, "PB11", 0.4, 0},
      {"erode_down_to above the top does nothing",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.405, PB, 0, &mb);
         p.erode_down_to(0.5, &mb);
       },
       "PB11 40/0", 0.4, 0, 0, 0.005, "PB11", 0.4, 0},
      {"erode_down_to the top resets the residual",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.405, PB, 0, &mb);
         p.erode_down_to(p._ztop, &mb);
       },
       "PB11 40/0", 0.4, 0, 0, 0, "PB11", 0.4, 0},
      {"deposit_up_to at or below the top does nothing",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.4, PB, 0, &mb);
         p.deposit_up_to(0.4, OB, 1, &mb);
         p.deposit_up_to(0.1, OB, 0.25, 1, &mb);
       },
       "PB11 40/0", 0.4, 0, 0, 0, "PB11", 0.4, 0},
      // 0.35 m from the base: the 0.3 m PB unit, then 0.05 m of the OB unit; nothing booked, age
      // kept.
      {"erosion from the base",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.3, PB, 1, &mb);
         p.deposit_thickness(0.2, OB, 3, &mb);
         p.erode_thickness_from_bottom(0.35);
       },
       "OB3 15/2", 0.5, 0.35, 3, 0, "OB3", 0.5, 0},
      // 0.3 m of units, 0.31 m from the base: 0.01 m past the top, taken off a residual of
      // 0.025 m (restored directly) leaves 0.015 m; the top follows the bottom.
      {"erosion from the base beyond the top",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.3, PB, 1, &mb);
         p.residual(0.025);
         p.erode_up_to(0.31);
       },
       "", 0.31, 0.31, 1, 0.015, "UDF0", 0.3, 0},
      // Turbidite supply 0.5 m of class 15, 0.3 m of class 12: 1 m of point bar fines upward,
      // 0.2 m overdrawn from class 0.
      {"turbidite split by grain class",
       [](DepositionSet& p, MassBalance& mb) {
         mb = MassBalance(true);
         supply_turbidite(mb);
         p.deposit_thickness(1.0, PB, 0, &mb);
       },
       "PB15 50/0, PB12 30/0, PB0 20/0", 1.0, 0, 0, 0, "PB0", 1.0, 0},
      // The same with a grain size of its own: every unit of class 7 (0.5 · 16 − 1), the booking
      // still split 0.5 / 0.3 / 0.2.
      {"turbidite split with a grain size",
       [](DepositionSet& p, MassBalance& mb) {
         mb = MassBalance(true);
         supply_turbidite(mb);
         p.deposit_thickness(1.0, PB, 0.5, 0, &mb);
       },
       "PB7 50/0, PB7 30/0, PB7 20/0", 1.0, 0, 0, 0, "PB7", 1.0, 0},
      // 3.0 m at age 600: 600 = 2 × 255 + 90, 300 codes = 255 + 45.
      {"replace_facies",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(1.0, PB, 100, &mb);
         p.deposit_thickness(2.0, OB, 600, &mb);
         p.replace_facies(CF);
       },
       "CF2 0/255, CF2 0/255, CF2 255/90, CF2 45/0", 3.0, 0, 600, 0, "OB3", 3.0, 0},
      // −0.001 m per iteration over 1000 iterations: both ends 1 m down.
      {"tectonics",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(0.5, PB, 0, &mb);
         p.tecto_rate(-0.001);
         p.apply_tecto(1000);
       },
       "PB11 50/0", -0.5, -1.0, 0, 0, "PB11", 0.5, 0},
  };
  for (const Example& e : examples) {
    DepositionSet p;
    MassBalance mb(false);
    e.build(p, mb);
    EXPECT_EQ(pile(p), e.pile) << e.name;
    EXPECT_NEAR(p._ztop, e.top, 1e-9) << e.name;
    EXPECT_NEAR(p._zbot, e.bottom, 1e-9) << e.name;
    EXPECT_EQ(p.age(), e.age) << e.name;
    EXPECT_NEAR(p.residual(), e.residual, 1e-9) << e.name;
    EXPECT_EQ(facies_text(p.last_facies()), e.last) << e.name;
    EXPECT_NEAR(total_deposited(mb), e.deposited, 1e-9) << e.name;
    EXPECT_NEAR(total_eroded(mb), e.eroded, 1e-9) << e.name;
    EXPECT_TRUE(thickness_matches_codes(p)) << e.name;
  }
}

TEST(DepositionSet, ErosionBooksByTheUnitsClasses)
{
  // 1.0 m PB (class 11) under 0.3 m OB (class 3); 0.5 m eroded: 0.3 booked on class 3, 0.2 on
  // class 11.
  DepositionSet p;
  MassBalance mb(false);
  p.deposit_thickness(1.0, PB, 4, &mb);
  p.deposit_thickness(0.3, OB, 10, &mb);
  p.erode_thickness(0.5, &mb);
  EXPECT_NEAR(mb.eroded(3), 0.3, 1e-12);
  EXPECT_NEAR(mb.eroded(11), 0.2, 1e-12);
  EXPECT_NEAR(mb.available(11), -0.8, 1e-12);  // −1.0 deposited + 0.2 eroded
}

TEST(DepositionSet, WaterDepth)
{
  DepositionSet p;
  p.water_depth(2.5);
  EXPECT_EQ(p.water_depth(), 2.5);
  // The check lives in the header, whose path its text names.
  const std::string header = "include/kernel/DepositionSet.hpp";
  EXPECT_TRUE(ThrowsInvariant([&] { p.water_depth(-0.1); }, "wd >= 0.", header));
  EXPECT_TRUE(ThrowsInvariant([&] { p.water_depth(std::nan("")); }, "wd >= 0.", header));
  EXPECT_EQ(p.water_depth(), 2.5) << "a refused depth changes nothing";

  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  p.well(&well);
  p.water_depth(1.0);
  EXPECT_TRUE(well.wet());
  p.water_depth(0.0);
  EXPECT_FALSE(well.wet());
}

TEST(DepositionSet, ErodibilityProfile)
{
  // Two slices of 1 m from base 0: index ⌊top / 1⌋ clamped to 0 … 1.
  struct Step { const char* name; double top; int index; double erodibility; };
  const Step steps[] = {
      {"top 1.5", 1.5, 1, 2e-8}, {"top 7 (clamped)", 7.0, 1, 2e-8},
      {"top 0.5", 0.5, 0, 1e-8}, {"top -0.5 (clamped)", -0.5, 0, 1e-8},
  };
  DepositionSet p;
  MassBalance mb(false);
  p.erodibility_profile({1e-8, 2e-8}, 1.0, 0.0);
  unsigned age = 0;
  for (const Step& s : steps) {
    // Deposits and erosions recompute the index as their last step.
    if (s.top > p._ztop) p.deposit_up_to(s.top, PB, ++age, &mb);
    else p.erode_down_to(s.top, &mb);
    EXPECT_NEAR(p._ztop, s.top, 1e-9) << s.name;
    EXPECT_EQ(p.erod_index(), s.index) << s.name;
    EXPECT_EQ(p.erodibility(), s.erodibility) << s.name;
  }
  // The single-slice default always gives slice 0; an empty profile index 0 and 1e30.
  p.erodibility_profile({3e-8}, 1e30, 0.0);
  EXPECT_EQ(p.erod_index(), 0);
  p.erodibility_profile({}, 1.0, 0.0);
  EXPECT_EQ(p.erod_index(), 0);
  EXPECT_EQ(p.erodibility(), 1e30);
  // A degenerate slice (0 m) gives a quotient of ±inf or NaN: clamped, never undefined.
  p.erodibility_profile({1e-8, 2e-8}, 0.0, 0.0);
  EXPECT_GE(p.erod_index(), 0);
  EXPECT_LE(p.erod_index(), 1);
}

TEST(DepositionSet, StackHiatus)
{
  DepositionSet p;
  p.stack_hiatus(0, PB);
  EXPECT_EQ(pile(p), "");
  p.stack_hiatus(510, OB);
  EXPECT_EQ(pile(p), "OB3 0/255, OB3 0/255");
  EXPECT_TRUE(ThrowsInvariant([&] { p.stack_hiatus(300, PB); }, "t%T == 0", deposition_set_source));
}

TEST(DepositionSet, Failures)
{
  struct Case { const char* name; std::function<void(DepositionSet&, MassBalance&)> act; const char* text; };
  const Case cases[] = {
      {"deposit older than the top",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.02, PB, 9, &mb); },
       "a >= _age"},
      {"deposit older than the top with a grain size",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.02, PB, 0.5, 9, &mb); },
       "a >= _age"},
      // The start age set below the top unit's delta: erosion cannot go back past age 0.
      {"unit older than the pillar",
       [](DepositionSet& p, MassBalance& mb) {
         p.age(5);
         p.erode_thickness(0.5, &mb);
       },
       "du.age_delta() <= _age"},
      {"deposit without mass balance",
       [](DepositionSet& p, MassBalance&) { p.deposit_thickness(0.1, PB, 20, nullptr); },
       "mb != nullptr"},
      {"erosion of units without mass balance",
       [](DepositionSet& p, MassBalance&) { p.erode_thickness(0.1, nullptr); },
       "mb != nullptr"},
      {"deposit of an undefined thickness",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_up_to(1e30, PB, 20, &mb); },
       "th <= max_step"},
      {"deposit of infinity",
       [](DepositionSet& p, MassBalance& mb) {
         p.deposit_thickness(std::numeric_limits<double>::infinity(), PB, 20, &mb);
       },
       "th <= max_step"},
      {"erosion of infinity",
       [](DepositionSet& p, MassBalance& mb) {
         p.erode_thickness(std::numeric_limits<double>::infinity(), &mb);
       },
       "th <= max_step"},
      {"erosion from the base of an undefined thickness",
       [](DepositionSet& p, MassBalance&) { p.erode_up_to(1e30); }, "th <= max_step"},
      // The top at age 10: units at 10 + 1e7 + 1 would bridge one iteration more than one
      // deposit may (guards the millions of hiatus units an age edited far past the pile made).
      {"deposit spanning more than max_span",
       [](DepositionSet& p, MassBalance& mb) { p.deposit_thickness(0.02, PB, 10000011, &mb); },
       "age - _age <= max_span"},
  };
  for (const Case& c : cases) {
    DepositionSet p;
    MassBalance mb(false);
    p.deposit_thickness(0.3, PB, 10, &mb);  // one unit PB 30/10, age 10
    p.deposit_thickness(0.004, PB, 10, &mb);  // residual 0.004
    const std::string before = pile(p);
    EXPECT_TRUE(ThrowsInvariant([&] { c.act(p, mb); }, c.text, deposition_set_source)) << c.name;
    if (std::string(c.text) != "du.age_delta() <= _age") {
      EXPECT_EQ(pile(p), before) << c.name << ": unchanged";
      EXPECT_EQ(p.age(), 10u) << c.name << ": unchanged";
      EXPECT_NEAR(p.residual(), 0.004, 1e-12) << c.name << ": unchanged";
    }
  }
}

TEST(DepositionSet, DepositFitsItsBounds)
{
  // The pile of Failures: one unit PB 30/10, age 10, residual 0.004 m of PB. Each row is asked
  // of deposit_fits, then laid: a deposit that fits is laid (or left to the age test), one that
  // does not throws and leaves the pile as it was.
  struct Case {
    const char* name;
    double th;
    Facies f;
    unsigned age;
    bool fits;
  };
  const Case cases[] = {
      {"max_step itself", 1e5, PB, 20, true},
      {"just above max_step", 1e5 * (1 + 1e-12), PB, 20, false},
      {"infinity", std::numeric_limits<double>::infinity(), PB, 20, false},
      {"not a number: nothing laid", std::nan(""), PB, 20, true},
      {"nothing: nothing laid", 0.0, PB, 20, true},
      // age − top = 1e7: the most one deposit may bridge.
      {"max_span itself", 0.02, PB, 10000010, true},
      {"one iteration beyond max_span", 0.02, PB, 10000011, false},
      // 0.004 + 0.004 = 0.008 m: no whole centimetre, no unit, only the residual grows.
      {"beyond max_span without a unit", 0.004, PB, 10000011, true},
      // 0.004 + 0.006 = 0.01 m with the residual of the same facies id: one unit.
      {"beyond max_span with the carried residual", 0.006, PB, 10000011, false},
      // Another facies restarts the residual: 0.006 m makes no unit.
      {"beyond max_span, another facies", 0.006, OB, 10000011, true},
      // Older than the top: left to the deposit's own test.
      {"before the top", 0.02, PB, 9, true},
  };
  for (const Case& c : cases) {
    DepositionSet p;
    MassBalance mb(false);
    p.deposit_thickness(0.3, PB, 10, &mb);
    p.deposit_thickness(0.004, PB, 10, &mb);
    const std::string before = pile(p);
    EXPECT_EQ(p.deposit_fits(c.th, c.f, c.age), c.fits) << c.name;
    EXPECT_EQ(pile(p), before) << c.name << ": asking changes nothing";
    const std::string thrown = thrown_text([&] { p.deposit_thickness(c.th, c.f, c.age, &mb); });
    if (c.age < 10) continue;  // "a >= _age", tested in Failures
    EXPECT_EQ(thrown.empty(), c.fits) << c.name << ": " << thrown;
    if (!c.fits) {
      EXPECT_EQ(pile(p), before) << c.name << ": unchanged";
    }
  }
}

TEST(DepositionSet, DepositAtBothBounds)
{
  // 1e5 m at 1e7 iterations after the top (age 0): 1e7 = 255·39215 + 175, so 39215 hiatus units
  // (code 0, delta 255), then 1e7 codes as 39215 units of 255 codes and one of 175, the first
  // of them carrying the 175 iterations left: 78431 units, the most one deposit lays.
  DepositionSet p;
  MassBalance mb(false);
  p.deposit_thickness(1e5, PB, 10000000, &mb);
  ASSERT_EQ(p._units.size(), 78431u);
  EXPECT_EQ(p._units[0].thick_code(), 0);
  EXPECT_EQ(p._units[0].age_delta(), 255);
  EXPECT_EQ(p._units[39214].age_delta(), 255);
  EXPECT_EQ(p._units[39215].thick_code(), 255);
  EXPECT_EQ(p._units[39215].age_delta(), 175);
  EXPECT_EQ(p._units.back().thick_code(), 175);
  EXPECT_EQ(code_sum(p), 10000000u);
  EXPECT_EQ(p.age(), 10000000u);
  EXPECT_EQ(p.base_age(), 0u);
}

TEST(DepositionSet, UnitsBoundCoversWhatADepositAdds)
{
  // u = ⌊(age − top's age) / 255⌋ hiatus units + ⌊n / 255⌋ + 17 (one more per piece of the mass
  // balance, 16 classes and the rest), n the whole centimetres with the carried residual; 0 when
  // no unit is made. Each row is then laid, turbidite mode included (a channel fill drawn from
  // several classes), and adds at most u units.
  struct Case {
    const char* name;
    double th;
    Facies f;
    unsigned age;
    bool turbidite;
    std::size_t bound;
  };
  const Facies fill(FACIES_CF_ID, 0.125);  // a channel fill of class 1
  const Case cases[] = {
      {"1 m, 1 iteration after", 1.0, PB, 11, false, 17},  // 100 cm: 0 + 0 + 17
      // 600 cm 300 iterations after: 1 hiatus unit + 2 + 17.
      {"6 m, 300 iterations after", 6.0, OB, 310, false, 20},
      // 1e5 m 1e7 iterations after the top (age 10): 39215 + 39215 + 17.
      {"both bounds", 1e5, OB, 10000010, false, 78447},
      // 0.004 + 0.004 = 0.008 m of the same id: no whole centimetre.
      {"within the residual", 0.004, PB, 11, false, 0},
      {"nothing", 0.0, PB, 11, false, 0},
      {"not a number", not_a_number, PB, 11, false, 0},
      {"beyond max_step", 2e5, PB, 11, false, 0},
      // 50 m of channel fill drawn from the classes in turbidite mode: 5000 cm, 19 + 17.
      {"a turbidite fill", 50.0, fill, 11, true, 36},
  };
  for (Case const& c : cases) {
    DepositionSet p;
    MassBalance mb(c.turbidite);
    const double volumes[MD_NB_CLASS_GR] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    mb.setInitialVolume(volumes);
    p.deposit_thickness(0.3, PB, 10, &mb);
    p.deposit_thickness(0.004, PB, 10, &mb);
    const std::size_t before = p._units.size();
    EXPECT_EQ(p.units_bound(c.th, c.f, c.age), c.bound) << c.name;
    if (!(c.th <= DepositionSet::max_step)) continue;
    p.deposit_thickness(c.th, c.f, c.age, &mb);
    EXPECT_LE(p._units.size() - before, c.bound) << c.name;
  }
}

TEST(DepositionSet, IgnoredThicknesses)
{
  DepositionSet p;
  MassBalance mb(false);
  p.deposit_thickness(0.3, PB, 10, &mb);
  p.deposit_thickness(0.004, PB, 10, &mb);
  const double thicknesses[] = {0.0, -1.0, std::nan("")};
  for (double th : thicknesses) {
    p.deposit_thickness(th, PB, 0, &mb);
    p.deposit_thickness(th, PB, 0.5, 0, &mb);
    if (!(th == 0)) {
      p.erode_thickness(th, &mb);
      p.erode_thickness_from_bottom(th);
    }
  }
  EXPECT_EQ(pile(p), "PB11 30/10");
  EXPECT_NEAR(p.residual(), 0.004, 1e-12);
  EXPECT_EQ(p._ztop, 0.3);
  EXPECT_EQ(p._zbot, 0);
  EXPECT_EQ(total_eroded(mb), 0);
}

TEST(DepositionSet, QueryInterface)
{
  DepositionSet p;
  MassBalance mb(false);
  p._pos_rel.reset(20, 40);
  p._pos_geo.reset(1020, 2040);
  p.set_zref_geo(100);
  p.set_zul_rel(8);
  p.deposit_thickness(1.5, PB, 1, &mb);
  p.erode_thickness_from_bottom(0.25);
  EXPECT_EQ(p.getZBotRel(), 0.25);
  EXPECT_DOUBLE_EQ(p.getZTopRel(), 1.5);
  EXPECT_EQ(p.getZulRel(), 8);
  EXPECT_EQ(p.getZBotGeo(), 100.25);
  EXPECT_DOUBLE_EQ(p.getZTopGeo(), 101.5);
  EXPECT_EQ(p.getZulGeo(), 108);
  EXPECT_DOUBLE_EQ(p.getThickness(), 1.25);
  EXPECT_EQ(p.getPosGeo(), Point2D(1020, 2040));
  EXPECT_EQ(&p.getPosRel(), &p._pos_rel);
}

TEST(DepositionSet, ElevationSettersReachTheWell)
{
  DepositionSet p;
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  p.well(&well);
  VCollection& base = p;  // the domain sets them through the base
  base.set_zref_geo(100);
  base.set_zul_geo(105);
  EXPECT_EQ(p._zul_rel, 5);
  EXPECT_EQ(well._zref_geo, 100);
  EXPECT_EQ(well._zul_rel, 5);  // the well subtracts its own reference
  base.set_zul_rel(8);
  EXPECT_EQ(well._zul_rel, 8);
}

TEST(DepositionSet, ResetFromCopiesAllButTheWell)
{
  DepositionSet p;
  MassBalance mb(false);
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  p.well(&well);
  p._pos_rel.reset(1, 2);
  p.set_zref_geo(50);
  p.erodibility_profile({1e-8, 2e-8, 3e-8}, 0.5, -1.0);
  p.deposit_thickness(0.8, OB, 7, &mb);
  p.deposit_thickness(0.005, OB, 8, &mb);
  p.water_depth(1.25);
  p.visited(true);
  p.pseudo_topo(3.5);
  p.tecto_rate(0.002);

  DepositionSet copy;
  copy.resetFrom(p);
  EXPECT_EQ(copy.well(), nullptr);
  EXPECT_EQ(pile(copy), "OB3 80/7");
  EXPECT_EQ(copy._pos_rel, Point2D(1, 2));
  EXPECT_EQ(copy._zref_geo, 50);
  EXPECT_EQ(copy._ztop, p._ztop);
  EXPECT_EQ(copy.age(), 7u);
  EXPECT_EQ(facies_text(copy.last_facies()), "OB3");
  EXPECT_EQ(copy.water_depth(), 1.25);
  EXPECT_TRUE(copy.visited());
  EXPECT_EQ(copy.erodibility_profile(), p.erodibility_profile());
  EXPECT_EQ(copy.erod_index(), 3 - 1);  // ⌊(0.8 + 1) / 0.5⌋ = 3, clamped to 2
  EXPECT_EQ(copy.erod_slice(), 0.5);
  EXPECT_EQ(copy.erod_base(), -1.0);
  EXPECT_EQ(copy.pseudo_topo(), 3.5);
  EXPECT_EQ(copy.residual(), p.residual());
  EXPECT_EQ(copy.tecto_rate(), 0.002);

  p.resetFrom(p);  // onto itself: keeps everything but the well
  EXPECT_EQ(p.erodibility_profile().size(), 3u);
  EXPECT_EQ(pile(p), "OB3 80/7");
  EXPECT_EQ(p.well(), nullptr);
}

TEST(DepositionSet, WellAttachedThroughDepositsAndErosions)
{
  // The well hears of every deposit and erosion; whatever it does, the pile is the same as
  // without it.
  DepositionSet with_well;
  DepositionSet alone;
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  with_well.well(&well);
  MassBalance mb1(false);
  MassBalance mb2(false);
  for (DepositionSet* p : {&with_well, &alone}) {
    MassBalance& mb = p == &alone ? mb2 : mb1;
    p->water_depth(2.0);
    p->deposit_thickness(1.0, PB, 3, &mb);
    p->deposit_thickness(0.005, PB, 3, &mb);
    p->erode_thickness(0.2, &mb);
    p->erode_thickness_from_bottom(0.1);
  }
  EXPECT_EQ(pile(with_well), pile(alone));
  EXPECT_EQ(with_well._ztop, alone._ztop);
  EXPECT_TRUE(well.wet());
}

// 10^5 random deposits and erosions on one pillar (fixed seed), fluvial and turbidite. After
// every operation: top − bottom is the sum of the codes × 0.01; the age is the base age plus the
// deltas and never above the latest deposit's age; the residual stays below one centimetre;
// every class keeps input + eroded = deposited + available; what is booked as deposited is
// exactly what the pile gained in booked facies (all but wetland and pelagic) and what is booked
// as eroded exactly what it lost of them from the top: each centimetre is counted once.
TEST(DepositionSet, RandomDepositsAndErosionsKeepTheInvariants)
{
  struct Tally { double codes, booked; unsigned deltas; };
  const auto tally = [](DepositionSet const& p) {
    Tally t{0, 0, 0};
    for (DepositionUnit const& u : p._units) {
      t.codes += u.thickness();
      t.deltas += u.age_delta();
      const unsigned char id = u.facies().family();
      if (id != FACIES_WL_ID && id != FACIES_PL_ID) t.booked += u.thickness();
    }
    return t;
  };
  for (bool turbidite : {false, true}) {
    const char* mode = turbidite ? "turbidite" : "fluvial";
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Facies palette[] = {PB, OB, CF, Facies(FACIES_CL_ID, 0.9375),
                              Facies(FACIES_WL_ID, 0.0625),
                              Facies(FACIES_PL_ID, 0.0625)};
    DepositionSet p;
    Parameters params(nullptr);
    Well well(&params, nullptr, nullptr);
    p.well(&well);
    MassBalance mb(turbidite);
    double v[MD_NB_CLASS_GR];
    for (int c = 0; c < MD_NB_CLASS_GR; ++c) v[c] = 50.0 + c;
    mb.setInitialVolume(v);

    unsigned clock = 0;
    unsigned base_age = 0;
    double removed_base = 0;  // booked facies removed from the base: never booked as eroded
    double relabelled = 0;    // booked thickness gained by replacing the pile's facies
    std::size_t most_units = 0;
    Facies current = PB;
    for (int step = 0; step < 100000; ++step) {
      const Tally before = tally(p);
      const double deposited = total_deposited(mb);
      const double eroded = total_eroded(mb);
      const double draw = unit(random);
      if (draw < 0.5) {
        if (unit(random) < 0.2) current = palette[random() % 6];
        clock += static_cast<unsigned>((unit(random) < 0.02) ? 300 + random() % 800 : random() % 40);
        // Half thin deposits (residuals carry), half thick ones (units split at 255 codes).
        const double th = unit(random) < 0.5 ? 0.012 * unit(random) : 3.0 * unit(random);
        if (unit(random) < 0.5) p.deposit_thickness(th, current, clock, &mb);
        else p.deposit_up_to(p._ztop + th, current, 0.5, clock, &mb);
      } else if (draw < 0.9) {
        const double th = 1.6 * unit(random);
        if (unit(random) < 0.5) p.erode_thickness(th, &mb);
        else p.erode_down_to(p._ztop - th, &mb);
      } else if (draw < 0.99) {
        p.erode_thickness_from_bottom(0.8 * unit(random));
      } else if (draw < 0.998) {
        // Tectonics moves the pile off the centimetre grid: later thicknesses are differences
        // of arbitrary elevations.
        p.tecto_rate(0.002 * unit(random) - 0.001);
        p.apply_tecto(static_cast<unsigned>(1 + random() % 1000));
      } else {
        p.replace_facies(current);
      }
      const Tally after = tally(p);
      const bool from_base = draw >= 0.9 && draw < 0.99;
      if (from_base) {
        base_age += before.deltas - after.deltas;
        removed_base += before.booked - after.booked;
      }
      if (draw >= 0.998) {
        // The whole age goes onto the new units; facies that were never booked may become
        // booked ones and the reverse.
        base_age = 0;
        relabelled += after.booked - before.booked;
      }
      ASSERT_NEAR(total_deposited(mb) - deposited, draw < 0.5 ? after.booked - before.booked : 0,
                  1e-9) << mode << ", step " << step;
      ASSERT_NEAR(total_eroded(mb) - eroded,
                  draw >= 0.5 && draw < 0.9 ? before.booked - after.booked : 0, 1e-9)
          << mode << ", step " << step;
      ASSERT_NEAR(p._ztop - p._zbot, after.codes, 1e-9) << mode << ", step " << step;
      ASSERT_EQ(p.age(), base_age + after.deltas) << mode << ", step " << step;
      ASSERT_LE(p.age(), clock) << mode << ", step " << step;
      ASSERT_GE(p.residual(), 0) << mode << ", step " << step;
      ASSERT_LT(p.residual(), 0.01) << mode << ", step " << step;
      most_units = std::max(most_units, p._units.size());
    }
    for (int c = 0; c < MD_NB_CLASS_GR; ++c)
      EXPECT_NEAR(mb.input(c) + mb.eroded(c), mb.deposited(c) + mb.available(c), 1e-6)
          << mode << ", class " << c;
    // Closing the books: deposited − eroded from the top − removed from the base = the pile
    // (with what replacing facies turned into booked facies).
    EXPECT_NEAR(total_deposited(mb) - total_eroded(mb) - removed_base + relabelled,
                tally(p).booked, 1e-6)
        << mode;
    EXPECT_TRUE(thickness_matches_codes(p)) << mode;
    EXPECT_GT(most_units, 100u) << mode << ": the walk must build real piles";
  }
}
