// The consistency check of MeanderCalculator: every rule with its exact text, the bounds, the
// status, the message and the untouched random stream; and the flow a channel starts with, its
// refusals at the bounds of the friction and the scour factor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "SeedGenerator.hpp"

// Stock fluvial table: width 30, maximum depth 3 (mean depth 2), wavelength 375, lags 10,
// 251 × 201 nodes (lx 2510, ly 2010), margin 12, normal overbank thickness 0.1 ± 0.03, Poisson
// periods 50 (overbank), 200 (local), 380 (regional), decay 874, levee width 6, well factor 15.
// Stock turbidite table: width 800, depth 40 (mean 26.666666666666664), wavelength 4000, lags 200
// (lx 50200, ly 40200), margin 5, thickness 2 ± 0.6, periods 22, 200, 320, decay 8191, levee 2.

namespace {

struct Setting {
  const char* key;
  double value;
};

struct RuleCase {
  const char* name;
  bool turbidite;
  std::vector<Setting> settings;
  StatusError status;
  std::string text;
  int well_factor = 0;  // 0: the stock factor
};

// Texts of the findings that several rows share.
std::string rule2(const char* hmax, const char* width, bool error, const char* low,
                  const char* high)
{
  return std::string("\n- Inconsistency between width and ") + (error ? "maximum" : "mean") +
         " depth of the channel. For a channel maximum depth of " + hmax + "m channel width (" +
         width + ") " + (error ? "must" : "should") + " be greater than " + low +
         "m and less than " + high + "m";
}

std::string rule3(const char* width, bool error, const char* low, const char* high)
{
  return std::string("\n- Inconsistency between width and wavelength of the channel. For a "
                     "channel width of ") +
         width + "m channel wavelength " + (error ? "must" : "should") + " be greater than " +
         low + "m and less than " + high + "m";
}

std::string rule5(const char* ly, const char* width)
{
  return std::string("\n- The domain width (") + ly +
         "m) is too narrow for the given channel width (" + width +
         "m). Meander loops will not be fully displayed on the domain";
}

const std::string RULE1_0004 =
    "\n- Domain slope (0.0004) should be greater than 0.0005 and lesser than 0.016";

std::vector<RuleCase> const& rule_cases()
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  static const std::vector<RuleCase> cases = {
      // Rule 1: slope within [0.0005, 0.016], bounds included.
      {"slope 0.0004", false, {{KEY_DOMAIN_SLOPE, 0.0004}}, STE_CONSISTENCY_WARN, RULE1_0004},
      {"slope 0.017", false, {{KEY_DOMAIN_SLOPE, 0.017}}, STE_CONSISTENCY_WARN,
       "\n- Domain slope (0.017) should be greater than 0.0005 and lesser than 0.016"},
      {"slope 0.0005", false, {{KEY_DOMAIN_SLOPE, 0.0005}}, STE_NO_ERROR, ""},
      {"slope 0.016", false, {{KEY_DOMAIN_SLOPE, 0.016}}, STE_NO_ERROR, ""},
      // Rule 2, fluvial, h = 2: warning bounds 12 h = 24, 27 h = 54; error bounds 20, 60. The
      // wavelength keeps 12.5 widths and 301 rows keep the domain wide enough.
      {"width 24", false, {{KEY_CHNL_WIDTH, 24}, {KEY_CHNL_WAVELENGTH, 300}}, STE_NO_ERROR, ""},
      {"width 54",
       false,
       {{KEY_CHNL_WIDTH, 54}, {KEY_CHNL_WAVELENGTH, 675}, {KEY_DOMAIN_NY, 301}},
       STE_NO_ERROR,
       ""},
      {"width 20: ratio 10 is on the error bound",
       false,
       {{KEY_CHNL_WIDTH, 20}, {KEY_CHNL_WAVELENGTH, 250}},
       STE_CONSISTENCY_WARN,
       rule2("3", "20", false, "24", "54")},
      {"width 60: ratio 30 is on the error bound",
       false,
       {{KEY_CHNL_WIDTH, 60}, {KEY_CHNL_WAVELENGTH, 750}, {KEY_DOMAIN_NY, 301}},
       STE_CONSISTENCY_WARN,
       rule2("3", "60", false, "24", "54")},
      // On the stock domain 2010 m < 40 × 60 m adds rule 5.
      {"width 60 on the stock domain",
       false,
       {{KEY_CHNL_WIDTH, 60}},
       STE_CONSISTENCY_WARN,
       rule2("3", "60", false, "24", "54") + rule5("2010", "60")},
      {"width 19",
       false,
       {{KEY_CHNL_WIDTH, 19}, {KEY_CHNL_WAVELENGTH, 237.5}},
       STE_CONSISTENCY_ERROR,
       rule2("3", "19", true, "20", "60")},
      {"width 61",
       false,
       {{KEY_CHNL_WIDTH, 61}, {KEY_CHNL_WAVELENGTH, 762.5}, {KEY_DOMAIN_NY, 301}},
       STE_CONSISTENCY_ERROR,
       rule2("3", "61", true, "20", "60")},
      // Turbidite, h = 26.666666666666664: floor(10 h) = 266, ceil(60 h) = 1600, floor(8 h) =
      // floor(213.33) = 213, ceil(70 h) = ceil(1866.67) = 1867. Lags of 100 m resolve the width.
      {"turbidite width 266: ratio 9.975",
       true,
       {{KEY_CHNL_WIDTH, 266}, {KEY_CHNL_WAVELENGTH, 1330}, {KEY_DOMAIN_DX, 100},
        {KEY_DOMAIN_DY, 100}},
       STE_CONSISTENCY_WARN,
       rule2("40", "266", false, "266", "1600")},
      {"turbidite width 1867: ratio 70.01",
       true,
       {{KEY_CHNL_WIDTH, 1867}, {KEY_CHNL_WAVELENGTH, 9335}},
       STE_CONSISTENCY_ERROR,
       rule2("40", "1867", true, "213", "1867")},
      // Rule 3, fluvial width 30: warning bounds 75, 480; error bounds 60, 600.
      {"wavelength 75", false, {{KEY_CHNL_WAVELENGTH, 75}}, STE_NO_ERROR, ""},
      {"wavelength 480", false, {{KEY_CHNL_WAVELENGTH, 480}}, STE_NO_ERROR, ""},
      {"wavelength 74", false, {{KEY_CHNL_WAVELENGTH, 74}}, STE_CONSISTENCY_WARN,
       rule3("30", false, "75", "480")},
      {"wavelength 60: ratio 2 is on the error bound", false, {{KEY_CHNL_WAVELENGTH, 60}},
       STE_CONSISTENCY_WARN, rule3("30", false, "75", "480")},
      {"wavelength 600: ratio 20 is on the error bound", false, {{KEY_CHNL_WAVELENGTH, 600}},
       STE_CONSISTENCY_WARN, rule3("30", false, "75", "480")},
      {"wavelength 59", false, {{KEY_CHNL_WAVELENGTH, 59}}, STE_CONSISTENCY_ERROR,
       rule3("30", true, "60", "600")},
      {"wavelength 601", false, {{KEY_CHNL_WAVELENGTH, 601}}, STE_CONSISTENCY_ERROR,
       rule3("30", true, "60", "600")},
      // Turbidite width 800: warning floor(2.2 × 800) = 1760, 9 × 800; error 1600, 9600.
      {"turbidite wavelength 1700", true, {{KEY_CHNL_WAVELENGTH, 1700}}, STE_CONSISTENCY_WARN,
       rule3("800", false, "1760", "7200")},
      {"turbidite wavelength 9700", true, {{KEY_CHNL_WAVELENGTH, 9700}}, STE_CONSISTENCY_ERROR,
       rule3("800", true, "1600", "9600")},
      // Rule 4: width 30 against 1.9 × the larger lag (15 → 28.5 passes, 15.8 → 30.02 does not).
      {"lag 15", false, {{KEY_DOMAIN_DX, 15}}, STE_NO_ERROR, ""},
      {"lag 15.8 along Y", false, {{KEY_DOMAIN_DY, 15.8}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between channel width and domain resolution. The lags (along X (10m) "
       "and along Y (15.8m)) of the domain are too large for the given channel width (30m)"},
      // Rule 5: 40 widths = 1200 m across (10 in a turbidite system: 8000 m).
      {"120 rows", false, {{KEY_DOMAIN_NY, 120}}, STE_NO_ERROR, ""},
      {"50 rows", false, {{KEY_DOMAIN_NY, 50}}, STE_CONSISTENCY_WARN, rule5("500", "30")},
      {"turbidite 40 rows", true, {{KEY_DOMAIN_NY, 40}}, STE_NO_ERROR, ""},
      {"turbidite 39 rows", true, {{KEY_DOMAIN_NY, 39}}, STE_CONSISTENCY_WARN,
       rule5("7800", "800")},
      // Rule 6: 1200 m along.
      {"100 columns", false, {{KEY_DOMAIN_NX, 100}}, STE_CONSISTENCY_WARN,
       "\n- The domain length (1000m) is too short for the given channel width (30m). Meander "
       "loops will not be fully displayed on the domain"},
      // Rule 7: margin 70 × 30 = 2100 m > ly = 2010 m.
      {"margin 67", false, {{KEY_CHNL_MARGIN, 67}}, STE_NO_ERROR, ""},
      {"margin 70", false, {{KEY_CHNL_MARGIN, 70}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between margin size and domain size. The margin which is 70 times "
       "channel width (2100m) is bigger than domain width or length (2510m x 2010m)"},
      // Rule 8: strictly above 25000000 nodes an error, above 1000000 a warning.
      {"1000 x 1000 nodes", false, {{KEY_DOMAIN_NX, 1000}, {KEY_DOMAIN_NY, 1000}}, STE_NO_ERROR,
       ""},
      {"1000 x 1001 nodes", false, {{KEY_DOMAIN_NX, 1000}, {KEY_DOMAIN_NY, 1001}},
       STE_CONSISTENCY_WARN,
       "\n- Number of grid nodes (NX*NY)=1001000 should be less than 1000000 nodes. Simulation "
       "will be very slow."},
      {"5000 x 5000 nodes", false, {{KEY_DOMAIN_NX, 5000}, {KEY_DOMAIN_NY, 5000}},
       STE_CONSISTENCY_WARN,
       "\n- Number of grid nodes (NX*NY)=25000000 should be less than 1000000 nodes. Simulation "
       "will be very slow."},
      {"5000 x 5001 nodes", false, {{KEY_DOMAIN_NX, 5000}, {KEY_DOMAIN_NY, 5001}},
       STE_CONSISTENCY_ERROR,
       "\n- Number of grid nodes (NX*NY)=25005000 must be less than 25000000 nodes."},
      // Keys far beyond their range: the product needs 64 bits (2147483647² = 2^62 − 2^32 + 1).
      {"2147483647 x 2147483647 nodes",
       false,
       {{KEY_DOMAIN_NX, 2147483647}, {KEY_DOMAIN_NY, 2147483647}},
       STE_CONSISTENCY_ERROR,
       "\n- Number of grid nodes (NX*NY)=4611686014132420609 must be less than 25000000 nodes."},
      // Rule 9: deviation above half the normal mean 0.1.
      {"deviation 0.05", false, {{KEY_AG_OB_NORM_STDEV, 0.05}}, STE_NO_ERROR, ""},
      {"deviation 0.06", false, {{KEY_AG_OB_NORM_STDEV, 0.06}}, STE_CONSISTENCY_WARN,
       "\n- Aggradation intensity normal standard deviation 0.06 should be less than 0.05m. More "
       "than 2,3% of intensity values will be negative."},
      {"deviation 0.06 of a constant law",
       false,
       {{KEY_AG_OB_NORM_STDEV, 0.06}, {KEY_AG_OB_DIST, DIST_CONSTANT}},
       STE_NO_ERROR,
       ""},
      // Rules 10 and 11: avulsion intervals against the overbank interval 50.
      {"local Poisson 50", false, {{KEY_AV_LOC_POISSON, 50}}, STE_NO_ERROR, ""},
      {"local Poisson 40", false, {{KEY_AV_LOC_POISSON, 40}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between overbank period and local avulsion period. Interval between "
       "local avulsions (40 iterations) should be greater or equal than interval between "
       "overbank flow (50 iterations)"},
      {"local period 30",
       false,
       {{KEY_AV_LOC_FREQ, FREQ_PERIODIC}, {KEY_AV_LOC_PERIOD, 30}},
       STE_CONSISTENCY_WARN,
       "\n- Inconsistency between overbank period and local avulsion period. Interval between "
       "local avulsions (30 iterations) should be greater or equal than interval between "
       "overbank flow (50 iterations)"},
      {"local avulsions never (interval 0)",
       false,
       {{KEY_AV_LOC_FREQ, FREQ_NEVER}, {KEY_AV_LOC_POISSON, 40}},
       STE_NO_ERROR,
       ""},
      {"regional Poisson 40", false, {{KEY_AV_REG_POISSON, 40}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between overbank period and regional avulsion period. Interval "
       "between regional avulsions (40 iterations) should be greater or equal than interval "
       "between overbank flow (50 iterations)"},
      // Rule 12: half = 0.1 × 10000 / 50 × 0.5 = 10 m per 10000 iterations.
      {"pelagic 10", false, {{KEY_AG_OB_PEL_DRAP_INT, 10}}, STE_NO_ERROR, ""},
      {"pelagic 11", false, {{KEY_AG_OB_PEL_DRAP_INT, 11}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between overbank intensity and Pelagic/Draping intensity. "
       "Pelagic/Draping intensity should be less than half mean overbank intensity (10 "
       "m/10000it)"},
      // No overbank clock: ob = 0, the bound 1000 / 0 is infinite; no avulsion interval is
      // below 0.
      {"pelagic 100 without floods",
       false,
       {{KEY_AG_OB_PEL_DRAP_INT, 100}, {KEY_AG_OB_FREQ, FREQ_NEVER}},
       STE_NO_ERROR,
       ""},
      // Rules 10 to 12 need overbank aggradation.
      {"draping aggradation",
       false,
       {{KEY_AG_TYPE, AGG_DR}, {KEY_AV_LOC_POISSON, 40}, {KEY_AV_REG_POISSON, 40},
        {KEY_AG_OB_PEL_DRAP_INT, 11}},
       STE_NO_ERROR,
       ""},
      // Rule 13: t = 30 × 6 / 6 × 3 = 90; with levee width 7, 30 × 7 / 6 × 3 = 105.
      {"decay 90", false, {{KEY_AG_EXP_DEC_THICK, 90}}, STE_NO_ERROR, ""},
      {"decay 89", false, {{KEY_AG_EXP_DEC_THICK, 89}}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between thickness exponential decrease and levee width.\n No overbank "
       "will be deposited. For a levee width of 6m  and a channel width of 30m, \n the "
       "thickness exponential decrease must be greater than 90m."},
      {"decay 100, levee 7",
       false,
       {{KEY_AG_EXP_DEC_THICK, 100}, {KEY_AG_LV_WIDTH, 7}},
       STE_CONSISTENCY_WARN,
       "\n- Inconsistency between thickness exponential decrease and levee width.\n No overbank "
       "will be deposited. For a levee width of 7m  and a channel width of 30m, \n the "
       "thickness exponential decrease must be greater than 105m."},
      // Rule 14: levee width 6 against the well factor.
      {"well factor 6", false, {}, STE_NO_ERROR, "", 6},
      {"well factor 5", false, {}, STE_CONSISTENCY_WARN,
       "\n- Inconsistency between levee width (width x 6) and well influence limitation factor "
       "(width x5)\n Levee facies in wells won't attract the channel anymore.",
       5},
      // An error between warnings: the status stays an error, the findings in rule order
      // (rule 13: t = 19 × 3 = 57).
      {"error and warnings",
       false,
       {{KEY_AG_EXP_DEC_THICK, 50}, {KEY_AG_OB_PEL_DRAP_INT, 11}, {KEY_CHNL_WIDTH, 19},
        {KEY_CHNL_WAVELENGTH, 237.5}, {KEY_DOMAIN_SLOPE, 0.0004}},
       STE_CONSISTENCY_ERROR,
       RULE1_0004 + rule2("3", "19", true, "20", "60") +
           "\n- Inconsistency between overbank intensity and Pelagic/Draping intensity. "
           "Pelagic/Draping intensity should be less than half mean overbank intensity (10 "
           "m/10000it)"
           "\n- Inconsistency between thickness exponential decrease and levee width.\n No "
           "overbank will be deposited. For a levee width of 6m  and a channel width of 19m, \n "
           "the thickness exponential decrease must be greater than 57m."},
      // A NaN compares false everywhere: the range check of the parameter set reports it.
      {"NaN width", false, {{KEY_CHNL_WIDTH, nan}}, STE_NO_ERROR, ""},
  };
  return cases;
}

}  // namespace

class MeanderCalculatorConsistency : public ::testing::Test {
protected:
  Tracer tracer;
  TraceCapture capture{tracer};
  Parameters params{&tracer};
  MeanderCalculator calc{&params, &tracer};
  SeedGenerator seeds;

  MeanderCalculatorConsistency() { tracer.setTraceLevel(TL_ALL); }
};

TEST_F(MeanderCalculatorConsistency, StockTablesPassAndEmptyAnEarlierMessage)
{
  for (bool turbidite : {false, true}) {
    if (turbidite) params.setUsingTurbi();
    MeanderCalculator::_msg = "an earlier inference";
    EXPECT_EQ(calc.check_consistency(&seeds), STE_NO_ERROR) << turbidite;
    EXPECT_EQ(MeanderCalculator::_msg, "") << turbidite;
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

TEST_F(MeanderCalculatorConsistency, EachRuleWithItsText)
{
  for (RuleCase const& c : rule_cases()) {
    use_system(params, c.turbidite);
    params.setCondMigWells(c.well_factor != 0 ? c.well_factor : QV_DEFAULT_MIG_WELL_FACTOR);
    for (Setting const& s : c.settings) ASSERT_TRUE(params.setParam(s.key, s.value)) << c.name;
    MeanderCalculator::_msg = "stale";
    EXPECT_EQ(calc.check_consistency(&seeds), c.status) << c.name;
    EXPECT_EQ(MeanderCalculator::_msg, c.text) << c.name;
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// The check changes no key and leaves the random stream where it was, although rules 10 to 12
// build Poisson clocks and a normal law on it.
TEST_F(MeanderCalculatorConsistency, RepeatsItselfWithoutDrawingOrChanging)
{
  ScratchDir dir;
  params.setParam(KEY_AG_OB_PEL_DRAP_INT, 11);
  params.setParam(KEY_AV_LOC_POISSON, 40);
  seeds.reset(12345);
  const SeedGenerator before(seeds);
  ASSERT_TRUE(params.write(dir.path("before.txt")));

  const StatusError first = calc.check_consistency(&seeds);
  const std::string first_text = MeanderCalculator::_msg;
  EXPECT_EQ(first, STE_CONSISTENCY_WARN);
  EXPECT_EQ(calc.check_consistency(&seeds), first);
  EXPECT_EQ(MeanderCalculator::_msg, first_text);

  SeedGenerator expected(before);
  EXPECT_EQ(seeds.current_seed(), expected.current_seed());
  EXPECT_EQ(seeds.get_next(), expected.get_next());
  ASSERT_TRUE(params.write(dir.path("after.txt")));
  EXPECT_EQ(read_file(dir.path("after.txt")), read_file(dir.path("before.txt")));
  // Without a seed generator the clocks and the law are built all the same.
  EXPECT_EQ(calc.check_consistency(nullptr), first);
  EXPECT_EQ(MeanderCalculator::_msg, first_text);
}

// The flow a channel starts with: its friction, kept to 4 decimals, and its velocity
// u0 = √(s·he·g′/cf) must leave it a velocity above 0 and finite. Stock tables: fluvial
// h = 3 × 0.6666666666666666 = 2 (the product rounds to 2), he = h = 2, wl 375, slope 0.001,
// g′ = 9.81, β′ = 2.1178482887682417, cf = round(2π × 2 / (β′ × 375), 10000) = 0.0158; turbidite
// h = 26.666666666666664, he = 40, wl 4000, slope 0.005, cf = round(251.327412 / (β′ × 4000),
// 10000) = round(0.0296678, 10000) = 0.0297. The friction kept to 4 decimals is 0 below half a
// step, 5e-05, and the velocity relation refuses it (below 1e-06).
//   FRICTION_COEFF 4e-05: 4e-05 × 10000 = 0.4 → 0; the double below 5e-05: 0.49999999999999994
//     → 0; 5e-05: 5e-05 × 10000 = 0.5 exactly → 1 (halves away from zero): 0.0001, kept.
//   SCOUR_FACTOR 30012990000 = 2 × (122501² − 1): 1 + A/2 = 15006495001 = 122501², β′ =
//     √(4 × 122501 − 4) = √490000 = 700; cf = 2π × 2 / (700 × 375) = 12.5663706 / 262500 =
//     4.78719e-05 → 0.479 of a step → 0. Turbidite 480201960000 = 2 × (490001² − 1): β′ =
//     √1960000 = 1400; cf = 2π × 40 / (1400 × 4000) = 251.327412 / 5600000 = 4.48799e-05 → 0.
//   No scour factor, CHNL_WAVELENGTH 1e6: cf = 12.5663706 / (2.11785 × 1e6) = 5.93356e-06 → 0.
//   FRICTION_COEFF 1.8e304: × 10000 = 1.8e308, beyond the largest double (1.7976931e308): inf;
//     1.79769e304 × 10000 = 1.79769e308 stays finite, and u0 = √(0.001 × 2 × 9.81 / 1.79769e304)
//     ≈ 1e-153 > 0.
//   SCOUR_FACTOR below 3·2^-52 = 6.661338147750939e-16: 1 + A/2 rounds to 1 + 2^-52 or 1, whose
//     root rounds to 1: β′ = 0 and cf = 2π × 2 / 0 = inf (6e-16: A/2 = 3e-16, 1.35 steps of
//     2^-52 = 2.220446e-16). At 3·2^-52, A/2 = 1.5 steps, a tie rounded to 1 + 2·2^-52 (even),
//     root 1 + 2^-52, β′ = √(4 × 2^-52) = 2^-25, cf = 12.5663706 / (2^-25 × 375) = 1.12e6, finite.
//   DOMAIN_SLOPE 0: u0 = √0 = 0.
// Figures compared with a bound show their side of it (regression: the first two read "5e-05"
// and "1e-06", the bound itself):
//   SCOUR_FACTOR 25220408330.54261: 1 + A/2 = 12610204166.271305, √ = 112295.16537354271, β′ =
//     √(4 × 112295.16537354271 − 4) = 670.2064320000002, cf = 12.5663706 / (670.206432 × 375) =
//     4.999999999999999e-05 (× 10000 = 0.4999999999999999 → 0): "5e-05" to 15 digits, the
//     bound; 16 digits read back below it.
//   CHNL_WAVELENGTH the double below 1e-06, 9.9999999999999974e-07: "1e-06" to 15 digits, 16
//     read "9.999999999999997e-07", below.
// The square of the velocity, s·he·g′/cf, without a NaN (regression: "would be -nan m/s"):
//   DOMAIN_SLOPE -0.002: −0.002 × (2 × 9.81) / 0.0158 = −0.03924 / 0.0158 = −2.48354 m²/s²,
//     whose root is none;
//   turbidite DOMAIN_SLOPE 0 with CONCENTRATION 1e308: 0 × (40 × inf) = 0 × inf, no value (and
//     g′ overflows, below).
// A figure beyond the largest number, 1.79769e+308, named by the product it overflows from
// (regression: "would be inf m/s", "g' inf m/s2"):
//   turbidite CONCENTRATION 1e308: g′ = c × R × g = (1e308 × 1.65) × 9.81 = 1.65e308 × 9.81 =
//     1.61865e309, beyond it; u0² = 0.005 × (40 × g′) / 0.0297 cannot be computed;
//   turbidite CONCENTRATION 1e307: g′ = 1.65e307 × 9.81 = 1.61865e308, below it, but u0² =
//     0.005 × (40 × 1.61865e308) / 0.0297: 40 × 1.61865e308 = 6.4746e309, beyond it;
//   river DOMAIN_SLOPE 1e306 under FRICTION_COEFF 0.01: u0² = 1e306 × (2 × 9.81) / 0.01 =
//     1.962e307 / 0.01 = 1.962e309, beyond it;
//   turbidite CHNL_MAX_DEPTH 1e308 under FRICTION_COEFF 0.01 (the friction then finite): h =
//     1e308 × 0.6666666666666666 = 6.666666666666666e307, hmax = h × 1.5 = 1e308, hf = hmax × 3 =
//     3e308, beyond it, and so he = hf / 3.
// Under a slope below 0 the same overflows are below the lowest number, −1.79769e+308, and the
// text still says the number under the root is negative (regression: "s he g' / cf = -inf
// m2/s2"):
//   turbidite DOMAIN_SLOPE -0.002 with CONCENTRATION 1e307: u0² = −0.002 × (40 × 1.61865e308) /
//     0.0297, 40 × 1.61865e308 = 6.4746e309 beyond the largest number, −0.002 × it below the
//     lowest;
//   river DOMAIN_SLOPE -1e306 under FRICTION_COEFF 0.01: u0² = −1e306 × (2 × 9.81) / 0.01 =
//     −1.962e307 / 0.01 = −1.962e309, below it; -9e304: −9e304 × 19.62 = −1.76580e306, / 0.01 =
//     −1.7658e308, within it, and so written;
//   turbidite DOMAIN_SLOPE -0.002 with CONCENTRATION 1e308 (g′ overflows) or CHNL_MAX_DEPTH
//     1e308 under FRICTION_COEFF 0.01 (he overflows): −0.002 × (40 × inf) = −inf, a negative
//     number that cannot be computed.
// A velocity of 0 is written 0 (regression: "would be -0 m/s" for DOMAIN_SLOPE -0: −0 × 19.62 /
// 0.0158 = −0, whose root is −0); the slope is named as set, "-0".
// The turbidite gravity's concentration, named as the relation takes it (regression:
// "(SED_LOAD_MEAN 0.1)" for SED_LOAD_MEAN 0.02, a value not given):
//   no CONCENTRATION: the key default 0.1 of SED_LOAD_MEAN whatever the key holds, g′ = 0.1 ×
//     1.65 × 9.81 = 0.165 × 9.81 = 1.61865; with DOMAIN_SLOPE 0, u0 = √(0 × 40 × 1.61865 /
//     0.0297) = 0;
//   CONCENTRATION 0.02: g′ = 0.02 × 1.65 × 9.81 = 0.033 × 9.81 = 0.32373.
// A concentration given but not above 0 is named with its value, not as "not set" (regression:
// CONCENTRATION 0 or -0.1 read "(CONCENTRATION not set: ...)"): the set's own 0, or the -0.1 a
// sequence gave and did not apply (note_unused_concentration), which a setting above 0 in the set
// overrides, as it does the gravity: g′ 0.32373 of the set's 0.02.
TEST_F(MeanderCalculatorConsistency, FlowRefusalNamesTheSettingTheFlowAndTheBound)
{
  struct Case {
    const char* name;
    bool turbidite;
    double wavelength;      // m
    double slope;
    double friction;        // FRICTION_COEFF, −1: not set
    double scour;           // SCOUR_FACTOR, −1: not set
    double concentration;   // CONCENTRATION, −1: not set
    std::string text;       // "": the flow is accepted
    double sed_load = 0;    // SED_LOAD_MEAN, 0: its default
    double hmax = 0;        // CHNL_MAX_DEPTH (m), 0: the stock 3 or 40
    double unused = -1;     // the CONCENTRATION a sequence gave and did not apply, −1: none
  };
  using flow_text::infinite_scour;
  using flow_text::kept;
  using flow_text::null;
  using flow_text::scoured;
  const double below_half_step = std::nextafter(5e-05, 0.0);
  const Case cases[] = {
      {"stock river", false, 375, 0.001, -1, -1, -1, ""},
      {"stock turbidite channel", true, 4000, 0.005, -1, -1, -1, ""},
      {"a friction of 4e-05", false, 375, 0.001, 4e-05, -1, -1,
       null + "FRICTION_COEFF 4e-05 gives the flow a friction coefficient of 0" + kept +
           "set FRICTION_COEFF to 5e-05 or more"},
      {"the friction just below 5e-05", false, 375, 0.001, below_half_step, -1, -1,
       null + "FRICTION_COEFF 4.9999999999999996e-05 gives the flow a friction coefficient of 0" +
           kept + "set FRICTION_COEFF to 5e-05 or more"},
      {"a friction of 5e-05", false, 375, 0.001, 5e-05, -1, -1, ""},
      {"a river's beta' of 700", false, 375, 0.001, -1, 30012990000.0, -1,
       null + "SCOUR_FACTOR 3.001299e+10, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give the "
              "flow a friction coefficient of 4.78719e-05 (2 pi x the flow depth 2 m / (beta' "
              "700 x the wavelength 375 m)),"
           + scoured},
      {"a turbidite beta' of 1400", true, 4000, 0.005, -1, 480201960000.0, -1,
       null + "SCOUR_FACTOR 4.8020196e+11, CHNL_WAVELENGTH 4000 m and CHNL_MAX_DEPTH 40 m give "
              "the flow a friction coefficient of 4.48799e-05 (2 pi x the flow depth 40 m / "
              "(beta' 1400 x the wavelength 4000 m)),"
           + scoured},
      {"a wavelength of 1e6", false, 1e6, 0.001, -1, -1, -1,
       null + "SCOUR_FACTOR not set (7), CHNL_WAVELENGTH 1e+06 m and CHNL_MAX_DEPTH 3 m give the "
              "flow a friction coefficient of 5.93356e-06 (2 pi x the flow depth 2 m / (beta' "
              "2.11785 x the wavelength 1e+06 m)),"
           + scoured},
      {"a wavelength of 0", false, 0, 0.001, -1, -1, -1,
       null + "CHNL_WAVELENGTH 0 m, not above 1e-06, gives the flow a friction coefficient of 0, "
              "where its velocity needs at least 1e-06; set CHNL_WAVELENGTH above 1e-06"},
      {"a friction of 1.8e304", false, 375, 0.001, 1.8e304, -1, -1,
       "FRICTION_COEFF 1.8e+304 gives the flow an infinite friction coefficient once kept to 4 "
       "decimals, and so a velocity of 0; set FRICTION_COEFF to at most 1.79769e+304"},
      {"a friction of 1.79769e304", false, 375, 0.001, 1.79769e304, -1, -1, ""},
      {"a scour factor of 6e-16", false, 375, 0.001, -1, 6e-16, -1,
       "SCOUR_FACTOR 6e-16" + infinite_scour},
      {"the scour factor just below 3·2^-52", true, 4000, 0.005, -1,
       std::nextafter(MeanderCalculator::smallest_scour_factor, 0.0), -1,
       "SCOUR_FACTOR " + real_to_text(std::nextafter(0x3p-52, 0.0)) + infinite_scour},
      {"a scour factor of 3·2^-52", false, 375, 0.001, -1, 0x3p-52, -1, ""},
      {"a scour factor of 3·2^-52, turbidite", true, 4000, 0.005, -1, 0x3p-52, -1, ""},
      {"the scour factor the text advises", false, 375, 0.001, -1, 6.66134e-16, -1, ""},
      {"a slope of 0", false, 375, 0, -1, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), the "
       "gravity g' 9.81 m/s2, the friction coefficient cf 0.0158; set DOMAIN_SLOPE above 0"},
      {"a concentration of 1e308", true, 4000, 0.005, -1, -1, 1e308,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, which "
       "cannot be computed as g' overflows, where it must be above 0 and finite: the slope s "
       "0.005 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the reduced gravity "
       "g' overflows: c R g = 1e+308 x 1.65 x 9.81, beyond 1.79769e+308 m/s2 (CONCENTRATION "
       "1e+308), the friction coefficient cf 0.0297; reduce CONCENTRATION"},
      {"a river's scour factor at the bound", false, 375, 0.001, -1, 25220408330.54261, -1,
       null + "SCOUR_FACTOR 25220408330.54261, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give "
              "the flow a friction coefficient of 4.999999999999999e-05 (2 pi x the flow depth 2 "
              "m / (beta' 670.206 x the wavelength 375 m)),"
           + scoured},
      {"the wavelength just below 1e-06", false, std::nextafter(1e-06, 0.0), 0.001, -1, -1, -1,
       null + "CHNL_WAVELENGTH 9.999999999999997e-07 m, not above 1e-06, gives the flow a friction "
              "coefficient of 0, where its velocity needs at least 1e-06; set CHNL_WAVELENGTH "
              "above 1e-06"},
      {"a slope of -0.002", false, 375, -0.002, -1, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf = -2.48354 m2/s2, where it must be above 0 and finite: the slope s -0.002 "
       "(DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), the gravity g' 9.81 m/s2, "
       "the friction coefficient cf 0.0158; set DOMAIN_SLOPE above 0"},
      {"a turbidite slope of 0 under an infinite gravity", true, 4000, 0, -1, -1, 1e308,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, which "
       "has no value as g' overflows, where it must be above 0 and finite: the slope s 0 "
       "(DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the reduced gravity g' "
       "overflows: c R g = 1e+308 x 1.65 x 9.81, beyond 1.79769e+308 m/s2 (CONCENTRATION "
       "1e+308), the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0"},
      {"a turbidite slope of 0, SED_LOAD_MEAN 0.02", true, 4000, 0, -1, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
       "reduced gravity g' 1.61865 m/s2 (CONCENTRATION not set: the default 0.1 of "
       "SED_LOAD_MEAN), the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0",
       0.02},
      {"a turbidite slope of 0, CONCENTRATION 0.02", true, 4000, 0, -1, -1, 0.02,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
       "reduced gravity g' 0.32373 m/s2 (CONCENTRATION 0.02), the friction coefficient cf "
       "0.0297; set DOMAIN_SLOPE above 0"},
      {"a concentration of 1e307, a square beyond the largest number", true, 4000, 0.005, -1,
       -1, 1e307,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, which "
       "overflows: s he g' / cf = 0.005 x 40 x 1.61865e+308 / 0.0297, beyond 1.79769e+308 m2/s2, "
       "where it must be above 0 and finite: the slope s 0.005 (DOMAIN_SLOPE), the flow depth he "
       "40 m (CHNL_MAX_DEPTH 40 m), the reduced gravity g' 1.61865e+308 m/s2 (CONCENTRATION "
       "1e+307), the friction coefficient cf 0.0297; reduce DOMAIN_SLOPE or CHNL_MAX_DEPTH, or "
       "CONCENTRATION"},
      {"a river's slope of 1e306", false, 375, 1e306, 0.01, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, which "
       "overflows: s he g' / cf = 1e+306 x 2 x 9.81 / 0.01, beyond 1.79769e+308 m2/s2, where it "
       "must be above 0 and finite: the slope s 1e+306 (DOMAIN_SLOPE), the flow depth he 2 m "
       "(CHNL_MAX_DEPTH 3 m), the gravity g' 9.81 m/s2, the friction coefficient cf 0.01; reduce "
       "DOMAIN_SLOPE or CHNL_MAX_DEPTH"},
      {"a turbidite depth of 1e308", true, 4000, 0.005, 0.01, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, which "
       "cannot be computed as he overflows, where it must be above 0 and finite: the slope s "
       "0.005 (DOMAIN_SLOPE), the flow depth he overflows: hmax x hf/hmax = 1e+308 x 3, beyond "
       "1.79769e+308 m (CHNL_MAX_DEPTH 1e+308 m), the reduced gravity g' 1.61865 m/s2 "
       "(CONCENTRATION not set: the default 0.1 of SED_LOAD_MEAN), the friction coefficient cf "
       "0.01; reduce CHNL_MAX_DEPTH",
       0, 1e308},
      {"a slope of -0", false, 375, -0.0, -1, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s -0 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), the "
       "gravity g' 9.81 m/s2, the friction coefficient cf 0.0158; set DOMAIN_SLOPE above 0"},
      {"a turbidite slope of 0, CONCENTRATION 0 in the set", true, 4000, 0, -1, -1, 0,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
       "reduced gravity g' 1.61865 m/s2 (CONCENTRATION 0, not above 0 and so not used: the "
       "default 0.1 of SED_LOAD_MEAN), the friction coefficient cf 0.0297; set DOMAIN_SLOPE "
       "above 0"},
      {"a turbidite slope of 0, CONCENTRATION -0.1 given by a sequence", true, 4000, 0, -1, -1,
       -1,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
       "reduced gravity g' 1.61865 m/s2 (CONCENTRATION -0.1, not above 0 and so not used: the "
       "default 0.1 of SED_LOAD_MEAN), the friction coefficient cf 0.0297; set DOMAIN_SLOPE "
       "above 0",
       0, 0, -0.1},
      {"a turbidite slope of -0.002 under CONCENTRATION 1e307, a square below the lowest "
       "number",
       true, 4000, -0.002, -1, -1, 1e307,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf = -0.002 x 40 x 1.61865e+308 / 0.0297, beyond -1.79769e+308 m2/s2, where it "
       "must be above 0 and finite: the slope s -0.002 (DOMAIN_SLOPE), the flow depth he 40 m "
       "(CHNL_MAX_DEPTH 40 m), the reduced gravity g' 1.61865e+308 m/s2 (CONCENTRATION 1e+307), "
       "the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0"},
      {"a river's slope of -1e306", false, 375, -1e306, 0.01, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf = -1e+306 x 2 x 9.81 / 0.01, beyond -1.79769e+308 m2/s2, where it must be "
       "above 0 and finite: the slope s -1e+306 (DOMAIN_SLOPE), the flow depth he 2 m "
       "(CHNL_MAX_DEPTH 3 m), the gravity g' 9.81 m/s2, the friction coefficient cf 0.01; set "
       "DOMAIN_SLOPE above 0"},
      {"a river's slope of -9e304, a square within the lowest number", false, 375, -9e304, 0.01,
       -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf = -1.7658e+308 m2/s2, where it must be above 0 and finite: the slope s "
       "-9e+304 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), the gravity g' 9.81 "
       "m/s2, the friction coefficient cf 0.01; set DOMAIN_SLOPE above 0"},
      {"a turbidite slope of -0.002 under an infinite gravity", true, 4000, -0.002, -1, -1, 1e308,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf, which cannot be computed as g' overflows, where it must be above 0 and "
       "finite: the slope s -0.002 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), "
       "the reduced gravity g' overflows: c R g = 1e+308 x 1.65 x 9.81, beyond 1.79769e+308 m/s2 "
       "(CONCENTRATION 1e+308), the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0"},
      {"a turbidite slope of -0.002 under a depth of 1e308", true, 4000, -0.002, 0.01, -1, -1,
       "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, s "
       "he g' / cf, which cannot be computed as he overflows, where it must be above 0 and "
       "finite: the slope s -0.002 (DOMAIN_SLOPE), the flow depth he overflows: hmax x hf/hmax = "
       "1e+308 x 3, beyond 1.79769e+308 m (CHNL_MAX_DEPTH 1e+308 m), the reduced gravity g' "
       "1.61865 m/s2 (CONCENTRATION not set: the default 0.1 of SED_LOAD_MEAN), the friction "
       "coefficient cf 0.01; set DOMAIN_SLOPE above 0",
       0, 1e308},
      {"a sequence's -0.1 under the set's 0.02", true, 4000, 0, -1, -1, 0.02,
       "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
       "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
       "reduced gravity g' 0.32373 m/s2 (CONCENTRATION 0.02), the friction coefficient cf "
       "0.0297; set DOMAIN_SLOPE above 0",
       0, 0, -0.1},
  };
  for (Case const& c : cases) {
    use_system(params, c.turbidite);
    params.setFrictionCoeff(c.friction);
    params.setScourFactor(c.scour);
    params.setConcentration(c.concentration);
    if (c.sed_load != 0) {
      ASSERT_TRUE(params.setParam(KEY_SED_LOAD_MEAN, c.sed_load)) << c.name;
    }
    calc.note_unused_concentration(c.unused);
    const double h = calc.hmean_from_hmax(c.hmax != 0 ? c.hmax : c.turbidite ? 40 : 3);
    capture.clear();
    const std::string text = calc.flow_refusal(h, c.wavelength, c.slope);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(flow_text::unwritable_figure(text), "") << c.name;
    EXPECT_TRUE(capture.lines().empty()) << c.name << ": " << capture.text();
    // The same arithmetic as the relations: a refusal exactly where the channel's velocity is not
    // above 0 and finite.
    const double u0 = calc.velocity_from_hmean_and_cf(
        h, calc.cf_from_hmean_and_wavelength(h, c.wavelength), c.slope, 1.0);
    EXPECT_EQ(c.text.empty(), u0 > 0 && std::isfinite(u0)) << c.name << ": " << u0;
  }
}
