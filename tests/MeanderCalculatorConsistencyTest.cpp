// The consistency check of MeanderCalculator: every rule with its exact text, the bounds, the
// status, the message and the untouched random stream.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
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
