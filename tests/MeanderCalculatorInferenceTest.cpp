// The inference of MeanderCalculator from three numbers (apply_nexus) and its scaled event
// periods (apply_neqsus, tob_neqsus, trav_neqsus, tlvb_neqsus): the keys and their order, the
// refusals with their exact message, force, the reports, and extreme inputs.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"
#include "Parameters.hpp"
#include "RealParse.hpp"

// The fluvial example throughout (stock keys, hmax 3, isbx 80, sand 50), with the numbers of the
// relations worked out by hand where they are tested: h = 2, w = 30, wl = 375, e = 4e-8,
// cf = 0.0158, u = 0.854666 m/s, u1 = 0.256 m/s, iob = 2 / 20 = 0.1, ios = 0.03, raw λ = 900,
// tob = 70 (raw 68.64), lambda = 919, tav = 80 × 2.39e-11 / 5.2255781e-12 = 365.89, tlvb = 4 × 70
// = 280, trav = 543 → 500.

// A parameter set that records the keys handed to setParam, in order.
class RecordingParameters : public Parameters {
public:
  using Parameters::Parameters;
  bool setParam(const std::string& key, double value) override
  {
    keys.push_back(key);
    return Parameters::setParam(key, value);
  }
  std::vector<std::string> keys;
};

namespace {

const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

NexusParams nexus(double hmax, int isbx, double sand, bool adapt_grid = true)
{
  NexusParams n;
  n.hmax = hmax;
  n.isbx = isbx;
  n.sand = sand;
  n.adapt_grid = adapt_grid;
  return n;
}

// The keys of apply_nexus in their order; the four grid keys only with adapt_grid.
std::vector<std::string> nexus_keys(bool adapt_grid)
{
  std::vector<std::string> keys = {KEY_CHNL_WIDTH, KEY_CHNL_MAX_DEPTH, KEY_CHNL_WAVELENGTH,
                                   KEY_EROD_COEF, KEY_DOMAIN_SLOPE};
  if (adapt_grid) {
    keys.insert(keys.end(), {KEY_DOMAIN_NX, KEY_DOMAIN_NY, KEY_DOMAIN_DX, KEY_DOMAIN_DY});
  }
  keys.insert(keys.end(),
              {KEY_CHNL_SCALE_DIST, KEY_CHNL_SCALE_CONST, KEY_CHNL_SCALE_MIN,
               KEY_CHNL_SCALE_MAX, KEY_CHNL_SCALE_NORM_MEAN, KEY_CHNL_SCALE_NORM_STDEV,
               KEY_CHNL_SCALE_LOGNORM_MEAN, KEY_CHNL_SCALE_LOGNORM_STDEV, KEY_AV_LV_OB,
               KEY_AV_LOC_FREQ, KEY_AV_LOC_PERIOD, KEY_AV_LOC_POISSON, KEY_AV_REG_FREQ,
               KEY_AV_REG_PERIOD, KEY_AV_REG_POISSON, KEY_AG_TYPE, KEY_AG_EXP_DEC_THICK,
               KEY_AG_RAND_LAMBDA, KEY_AG_OB_FREQ, KEY_AG_OB_PERIOD, KEY_AG_OB_POISSON,
               KEY_AG_OB_DIST, KEY_AG_OB_CONST, KEY_AG_OB_MIN, KEY_AG_OB_MAX,
               KEY_AG_OB_NORM_MEAN, KEY_AG_OB_NORM_STDEV, KEY_AG_OB_LOGNORM_MEAN,
               KEY_AG_OB_LOGNORM_STDEV, KEY_AG_LV_WIDTH, KEY_AG_EP_INIT_ELEV, KEY_AG_EP_FREQ});
  return keys;
}

// The six period keys apply_neqsus sets after apply_nexus.
const std::vector<std::string> NEQSUS_KEYS = {KEY_AV_LOC_PERIOD, KEY_AV_LOC_POISSON,
                                              KEY_AV_REG_PERIOD, KEY_AV_REG_POISSON,
                                              KEY_AG_OB_PERIOD,  KEY_AG_OB_POISSON};

bool contains(std::vector<std::string> const& keys, std::string const& key)
{
  for (std::string const& k : keys)
    if (k == key) return true;
  return false;
}

std::string continuation(std::string const& text) { return "              : " + text + "\n"; }

// The report of the fluvial example with adapt_grid, after its Info line.
// Forecasts: L = 0.5 × 919 + 30 = 489.5, R × L = 0.1 / 70 × 489.5 = 0.699286,
// pb = 1 − exp(0.256 × 1.5 × (−1.262304) / 0.699286) = 1 − exp(−0.693177) = 0.500020 → 50 %;
// agg = 1.7 × 0.1 / 70 × 489.5 / (2010 + 2 × 12 × 30) = 0.000435453 → 435.45 → 4.35;
// migrate = 1.262304 × 0.256 × 100 = 32.31 → 0.32; adx = (2010 + 720) |cos 0| = 2730.
const std::vector<std::string> NEXUS_REPORT = {
    " NEXUS input:",   "  hmax=3m",          "  isbx=80",
    "  sand=50%",      "  adapt_grid=1",     " NEXUS output:",
    "  width=30m",     "  nx=251",           "  ny=201",
    "  dx=10m",        "  dy=10m",           "  e=4e-08m/s",
    "  slope=0.001",   "  wavelength=375m",  "  trav=500it",
    "  tlvb=280it",    "  tob=70it",         "  iob=0.1m",
    "  lambda=919m",   " Intermediate values:",
    "  hmean=2m",      "  cf=0.0158(unit?)", "  velocity=0.854666m/s",
    "  lambda (raw)=900m", "  ios=0.03m",    "  tav=365.893it",
    "  Lx=2500m",      "  Ly=2000m",         " Forecasts:",
    "  rel_flw_dir=0deg", "  adx=2730m",     "  forecast_sand=50%",
    "  forecast_aggrate=4.35m/10000it",      "  forecast_migrate=0.32m/it"};

// The lines apply_neqsus adds for the fluvial example: the raw λ 900 and tob 50:
// R × L = 0.1 / 50 × 480 = 0.96, pb = 1 − exp(−0.484725 / 0.96) = 0.396424 → 39.64 %;
// agg = 1.7 × 0.1 / 50 × 480 / 2730 = 0.000597802 → 5.98.
const std::vector<std::string> NEQSUS_REPORT = {
    " NEW Tarvo NEQSUS output:", "  trav=380it",          "  tlvb=200it", "  tob=50it",
    " NEW Forecasts:",           "  forecast_sand=39.64%", "  forecast_aggrate=5.98m/10000it",
    "  forecast_migrate=0.32m/it"};

const std::string OUT_OF_RANGE = "Following parameters are out of range:";

}  // namespace

class MeanderCalculatorInference : public ::testing::Test {
protected:
  Tracer tracer;
  TraceCapture capture{tracer};
  RecordingParameters params{&tracer};
  ScratchDir dir;

  MeanderCalculatorInference() { tracer.setTraceLevel(TL_WARNING); }

  // apply_neqsus or apply_nexus on params, with the record of set keys emptied first.
  bool apply(bool neqsus, NexusParams const& n, bool force)
  {
    params.keys.clear();
    return neqsus ? MeanderCalculator::apply_neqsus(&params, &tracer, n, force)
                  : MeanderCalculator::apply_nexus(&params, &tracer, n, force);
  }

  // The parameter file of params as it is now.
  std::string file()
  {
    EXPECT_TRUE(params.write(dir.path("params.txt")));
    return read_file(dir.path("params.txt"));
  }

  // The values of the parameter file by key (bools 1 or 0), SIM_TYPE left out.
  std::map<std::string, double> values()
  {
    std::map<std::string, double> by_key;
    std::istringstream lines(file());
    std::string line;
    while (std::getline(lines, line)) {
      const std::string::size_type eq = line.find('=');
      double value = 0;
      if (line.compare(0, eq, KEY_SIM_TYPE) == 0) continue;
      EXPECT_TRUE(parse_real(line.substr(eq + 1), value)) << line;
      by_key[line.substr(0, eq)] = value;
    }
    return by_key;
  }
};

// Every key of the table with its value, set in the table's order; keys outside the table keep
// theirs; the keys set to their default had other values before.
TEST_F(MeanderCalculatorInference, FluvialDepthThreeGivesTheFluvialDefaults)
{
  const std::pair<const char*, double> others[] = {
      // Keys the inference puts back to their defaults.
      {KEY_DOMAIN_SLOPE, 0.002}, {KEY_DOMAIN_NX, 300}, {KEY_DOMAIN_DX, 7},
      {KEY_CHNL_SCALE_DIST, DIST_NORMAL}, {KEY_CHNL_SCALE_CONST, 3.5}, {KEY_AV_LV_OB, 1},
      {KEY_AV_LOC_FREQ, FREQ_PERIODIC}, {KEY_AV_REG_FREQ, FREQ_NEVER}, {KEY_AG_TYPE, AGG_DR},
      {KEY_AG_RAND_LAMBDA, 0}, {KEY_AG_OB_FREQ, FREQ_PERIODIC}, {KEY_AG_OB_DIST, DIST_UNIFORM},
      {KEY_AG_LV_WIDTH, 9}, {KEY_AG_EP_INIT_ELEV, 5}, {KEY_AG_EP_FREQ, FREQ_PERIODIC},
      // Keys outside the table.
      {KEY_CHNL_MARGIN, 20}, {KEY_DOMAIN_OX, 100}, {KEY_DOMAIN_GRID_DIR, 15},
      {KEY_CHNL_FLW_DIR, 80}, {KEY_AG_EP_PERIOD, 77}, {KEY_AV_LOC_PROB1, 0.25}};
  for (auto const& o : others) ASSERT_TRUE(params.setParam(o.first, o.second)) << o.first;
  const std::map<std::string, double> before = values();

  ASSERT_TRUE(apply(false, nexus(3, 80, 50), false));
  EXPECT_EQ(params.keys, nexus_keys(true));
  EXPECT_EQ(MeanderCalculator::_msg, "");

  const std::map<std::string, double> expected = {
      {KEY_CHNL_WIDTH, 30},  // round(15 × 2)
      {KEY_CHNL_MAX_DEPTH, 3},
      {KEY_CHNL_WAVELENGTH, 375},  // round(12.5 × 30)
      {KEY_EROD_COEF, 4e-8},       // √(375 / 375) × 4e-8
      {KEY_DOMAIN_SLOPE, 0.001},
      {KEY_DOMAIN_NX, 251},
      {KEY_DOMAIN_NY, 201},
      {KEY_DOMAIN_DX, 10},  // floor(30 / 3)
      {KEY_DOMAIN_DY, 10},
      {KEY_CHNL_SCALE_DIST, DIST_CONSTANT},
      {KEY_CHNL_SCALE_CONST, 100},
      {KEY_CHNL_SCALE_MIN, 80},
      {KEY_CHNL_SCALE_MAX, 120},
      {KEY_CHNL_SCALE_NORM_MEAN, 100},
      {KEY_CHNL_SCALE_NORM_STDEV, 20},
      {KEY_CHNL_SCALE_LOGNORM_MEAN, 100},
      {KEY_CHNL_SCALE_LOGNORM_STDEV, 20},
      {KEY_AV_LV_OB, 0},
      {KEY_AV_LOC_FREQ, FREQ_POISSON},
      {KEY_AV_LOC_PERIOD, 280},
      {KEY_AV_LOC_POISSON, 280},
      {KEY_AV_REG_FREQ, FREQ_POISSON},
      {KEY_AV_REG_PERIOD, 500},
      {KEY_AV_REG_POISSON, 500},
      {KEY_AG_TYPE, AGG_OB},
      {KEY_AG_EXP_DEC_THICK, 919},
      {KEY_AG_RAND_LAMBDA, 1},
      {KEY_AG_OB_FREQ, FREQ_POISSON},
      {KEY_AG_OB_PERIOD, 70},
      {KEY_AG_OB_POISSON, 70},
      {KEY_AG_OB_DIST, DIST_NORMAL},
      {KEY_AG_OB_CONST, 0.1},
      {KEY_AG_OB_MIN, 0.07},  // 0.1 − 0.03
      {KEY_AG_OB_MAX, 0.13},
      {KEY_AG_OB_NORM_MEAN, 0.1},
      {KEY_AG_OB_NORM_STDEV, 0.03},  // round(0.1 × 0.3 × 100) / 100
      {KEY_AG_OB_LOGNORM_MEAN, 0.1},
      {KEY_AG_OB_LOGNORM_STDEV, 0.03},
      {KEY_AG_LV_WIDTH, 6},
      {KEY_AG_EP_INIT_ELEV, 9999},
      {KEY_AG_EP_FREQ, params.getParamDefInt(KEY_AG_EP_FREQ)},
  };
  ASSERT_EQ(expected.size(), nexus_keys(true).size());
  for (auto const& [key, value] : values()) {
    if (expected.count(key) != 0) {
      EXPECT_DOUBLE_EQ(value, expected.at(key)) << key;
    } else {
      EXPECT_EQ(value, before.at(key)) << key << " is not the inference's";
    }
  }
}

// The keys the inference sets for a deep turbidite channel, a shallow river and the bounds of the
// accepted inputs, in both systems.
TEST_F(MeanderCalculatorInference, DepthsOfBothSystems)
{
  struct Case {
    const char* name;
    bool turbidite;
    NexusParams input;
    std::vector<std::pair<const char*, double>> keys;
  };
  const Case cases[] = {
      // h = 26.666666666666664: w = round(799.99999999999994) = 800, wl = 5 × 800,
      // iob = round(h × 3 / 40 × 100) / 100 = 2, ios = 0.6, mesh floor(800 / 4).
      {"turbidite 40", true, nexus(40, 60, 6),
       {{KEY_CHNL_WIDTH, 800}, {KEY_CHNL_WAVELENGTH, 4000}, {KEY_EROD_COEF, 4e-8},
        {KEY_AG_OB_CONST, 2}, {KEY_AG_OB_MIN, 1.4}, {KEY_AG_OB_MAX, 2.6},
        {KEY_AG_OB_NORM_STDEV, 0.6}, {KEY_DOMAIN_DX, 200}, {KEY_DOMAIN_DY, 200},
        {KEY_DOMAIN_SLOPE, 0.005}, {KEY_AG_LV_WIDTH, 2}}},
      // h = 0.6666666666666666: w = round(10) = 10, wl = 125, iob = max(round(33.3) / 1000,
      // 0.04) = 0.04, ios = round(1.2) / 100 = 0.01, mesh floor(10 / 3) = 3,
      // e = round(√(125 / 375) × 4e-8 / 1e-8 × 100) / 100 × 1e-8 = 2.31e-8.
      {"fluvial 1", false, nexus(1, 80, 50),
       {{KEY_CHNL_WIDTH, 10}, {KEY_CHNL_WAVELENGTH, 125}, {KEY_AG_OB_CONST, 0.04},
        {KEY_AG_OB_NORM_STDEV, 0.01}, {KEY_AG_OB_MIN, 0.03}, {KEY_AG_OB_MAX, 0.05},
        {KEY_DOMAIN_DX, 3}, {KEY_EROD_COEF, 2.31e-8}}},
      // The accepted bounds: h = 10, w = 150, wl = 1875, iob = 0.5, ios = 0.15, mesh 50.
      {"fluvial 15, 160, 99", false, nexus(15, 160, 99),
       {{KEY_CHNL_WIDTH, 150}, {KEY_CHNL_MAX_DEPTH, 15}, {KEY_AG_OB_CONST, 0.5},
        {KEY_AG_OB_NORM_STDEV, 0.15}, {KEY_DOMAIN_DX, 50}}},
      {"fluvial 1, 20, 1", false, nexus(1, 20, 1), {{KEY_CHNL_WIDTH, 10}}},
      // h = 6.666666666666666: w = round(199.99999999999997) = 200, mesh 50.
      {"turbidite 10, 20, 1", true, nexus(10, 20, 1),
       {{KEY_CHNL_WIDTH, 200}, {KEY_DOMAIN_DX, 50}}},
      // h = 333.3333333333333: w = 10000, wl = 50000, iob = 25, ios = 7.5, mesh 2500.
      {"turbidite 500, 160, 99", true, nexus(500, 160, 99),
       {{KEY_CHNL_WIDTH, 10000}, {KEY_CHNL_WAVELENGTH, 50000}, {KEY_AG_OB_CONST, 25},
        {KEY_AG_OB_NORM_STDEV, 7.5}, {KEY_DOMAIN_DX, 2500}}},
  };
  for (Case const& c : cases) {
    use_system(params, c.turbidite);
    MeanderCalculator::_msg = "stale";
    EXPECT_TRUE(apply(false, c.input, false)) << c.name;
    EXPECT_EQ(MeanderCalculator::_msg, "") << c.name;
    EXPECT_EQ(params.keys, nexus_keys(true)) << c.name;
    const std::map<std::string, double> after = values();
    for (auto const& [key, value] : c.keys) {
      EXPECT_DOUBLE_EQ(after.at(key), value) << c.name << " " << key;
    }
  }
}

// Out-of-range inputs without force: false, the exact message, not one key set, the parameter
// file unchanged; apply_neqsus refuses with the same message.
TEST_F(MeanderCalculatorInference, RejectsOutOfRangeInputs)
{
  struct Case {
    const char* name;
    bool turbidite;
    NexusParams input;
    std::string lines;
  };
  const Case cases[] = {
      {"hmax 0.5", false, nexus(0.5, 80, 50), "\n- Channel maximum depth (0.5m) must be >= 1m"},
      {"hmax 15.5", false, nexus(15.5, 80, 50), "\n- Channel maximum depth (15.5m) must be <= 15m"},
      {"turbidite hmax 9.9", true, nexus(9.9, 60, 6),
       "\n- Channel maximum depth (9.9m) must be >= 10m"},
      {"turbidite hmax 500.5", true, nexus(500.5, 60, 6),
       "\n- Channel maximum depth (500.5m) must be <= 500m"},
      {"isbx 10 and sand 100", false, nexus(3, 10, 100),
       "\n- Sandbodies extension index (10) must be >= 20 and <= 160"
       "\n- Net to gross (100%) must be >=1% and <= 99%"},
      {"isbx 161", false, nexus(3, 161, 50),
       "\n- Sandbodies extension index (161) must be >= 20 and <= 160"},
      {"sand 0.9", false, nexus(3, 80, 0.9), "\n- Net to gross (0.9%) must be >=1% and <= 99%"},
      {"undefined inputs", false, NexusParams(),
       "\n- Channel maximum depth (1e+30m) must be <= 15m"
       "\n- Sandbodies extension index (2147483647) must be >= 20 and <= 160"
       "\n- Net to gross (1e+30%) must be >=1% and <= 99%"},
      {"NaN hmax", false, nexus(NAN_VALUE, 80, 50),
       "\n- Channel maximum depth (nanm) must be >= 1m"},
  };
  for (Case const& c : cases) {
    for (bool neqsus : {false, true}) {
      const std::string name = std::string(c.name) + (neqsus ? " (neqsus)" : " (nexus)");
      use_system(params, c.turbidite);
      const std::string before = file();
      MeanderCalculator::_msg = "stale";
      EXPECT_FALSE(apply(neqsus, c.input, false)) << name;
      EXPECT_EQ(MeanderCalculator::_msg, OUT_OF_RANGE + c.lines) << name;
      EXPECT_TRUE(params.keys.empty()) << name;
      EXPECT_EQ(file(), before) << name;
    }
  }
}

// The message of a refusal is traced as one Debug line, only when the tracer admits TL_DEBUG.
TEST_F(MeanderCalculatorInference, RefusalTracesItsDebugLine)
{
  const std::string text = OUT_OF_RANGE + "\n- Channel maximum depth (0.5m) must be >= 1m";
  tracer.setTraceLevel(TL_INFO);
  EXPECT_FALSE(apply(false, nexus(0.5, 80, 50), false));
  EXPECT_TRUE(capture.lines().empty()) << capture.text();

  tracer.setTraceLevel(TL_DEBUG);
  EXPECT_FALSE(apply(false, nexus(0.5, 80, 50), false));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"    Debug     : " + text + "\n"});
  EXPECT_EQ(capture.levels(), std::vector<TraceLevel>{TL_DEBUG});
}

// With force an index of 10 is used: tav = 10 × 2.39e-11 / 5.2255781e-12 = 45.7366;
// c = round(38.11) = 38, r = 38 / 70 = 0.54: tlvb = max(70, 38) = 70;
// trav = round(45.7366 × 70 / (−11.4342 + 70) = 54.67) = 55 → 60 (tens, the half goes up).
// The message and the Debug line are those of a refusal; the report comes before the Debug line.
TEST_F(MeanderCalculatorInference, ForceDerivesFromOutOfRangeInputs)
{
  tracer.setTraceLevel(TL_DEBUG);
  EXPECT_TRUE(apply(false, nexus(3, 10, 50), true));
  EXPECT_EQ(params.keys, nexus_keys(true));
  const std::string text =
      OUT_OF_RANGE + "\n- Sandbodies extension index (10) must be >= 20 and <= 160";
  EXPECT_EQ(MeanderCalculator::_msg, text);
  const std::map<std::string, double> after = values();
  EXPECT_EQ(after.at(KEY_AV_LOC_PERIOD), 70);
  EXPECT_EQ(after.at(KEY_AV_REG_POISSON), 60);
  EXPECT_EQ(after.at(KEY_AG_OB_PERIOD), 70);
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().front(), "    Info      : Tarvo Non Expert User (old):\n");
  EXPECT_EQ(capture.lines().back(), "    Debug     : " + text + "\n");
  EXPECT_EQ(capture.levels().back(), TL_DEBUG);
}

// Inputs far out of range with force: a call either sets its keys or, when an input is not a
// finite number or a value it would set is unusable, is refused with the exact text and leaves
// the parameter file as it was.
TEST_F(MeanderCalculatorInference, ExtremeInputsWithForce)
{
  struct Case {
    const char* name;
    bool neqsus;
    NexusParams input;
    bool result;
    std::string lines;
    const char* key = nullptr;  // calls that set: one key and its value
    double value = 0;
  };
  const std::string hmax_1e30 = "\n- Channel maximum depth (1e+30m) must be <= 15m";
  const std::string isbx_max =
      "\n- Sandbodies extension index (2147483647) must be >= 20 and <= 160";
  const std::string sand_100 = "\n- Net to gross (100%) must be >=1% and <= 99%";
  const std::string sand_minus_50 = "\n- Net to gross (-50%) must be >=1% and <= 99%";
  const std::string sand_nan = "\n- Net to gross (nan%) must be >=1% and <= 99%";
  // hmax 1e308: w = round(15 × 6.7e307) is infinite, and with it the mesh, wl, e, iob and ios;
  // the friction is then NaN, the velocity 0 and the periods their fallbacks (0, 0, 0).
  const std::string hmax_1e308 =
      "\n- Channel maximum depth (1e+308m) must be <= 15m"
      "\n- Cannot derive width from these inputs (inf)"
      "\n- Cannot derive dx from these inputs (inf)"
      "\n- Cannot derive e from these inputs (inf)"
      "\n- Cannot derive wavelength from these inputs (inf)"
      "\n- Cannot derive iob from these inputs (inf)"
      "\n- Cannot derive ios from these inputs (inf)";
  const Case cases[] = {
      // Every value finite: w = round(15 × 6.666666666666666e29) = 1e31.
      {"hmax 1e30", false, nexus(1e30, 80, 50), true, hmax_1e30, KEY_CHNL_WIDTH, 1e31},
      {"hmax 1e30", true, nexus(1e30, 80, 50), true, hmax_1e30, KEY_AG_OB_POISSON, 50},
      // tav = 2147483647 × 2.39e-11 / 5.2255781e-12 = 9.82184e9; c = round(tav / 1.2) =
      // 8.18488e9 = tlvb (a whole number of 70s); trav = tav × tlvb / (−0.25 tav + tlvb)
      // = 1.40312e10: neither fits an int.
      {"isbx 2147483647", false, nexus(3, 2147483647, 50), false,
       isbx_max + "\n- Cannot derive trav from these inputs (1.40312e+10)"
                  "\n- Cannot derive tlvb from these inputs (8.18488e+09)"},
      // 380 × 2147483647 / 80 = 10200547323.25 and 200 × 2147483647 / 80 = 5368709117.5,
      // computed in reals.
      {"isbx 2147483647", true, nexus(3, 2147483647, 50), false,
       isbx_max + "\n- Cannot derive trav from these inputs (1.02005e+10)"
                  "\n- Cannot derive tlvb from these inputs (5.36871e+09)"},
      // A sand fraction of 1: tob falls back to 1e30, and tlvb = max(tob, 305) with it.
      {"sand 100", false, nexus(3, 80, 100), false,
       sand_100 + "\n- Cannot derive tlvb from these inputs (1e+30)"
                  "\n- Cannot derive tob from these inputs (1e+30)"},
      // −ln(1 − 1) is infinite.
      {"sand 100", true, nexus(3, 80, 100), false,
       sand_100 + "\n- Cannot derive tob from these inputs (inf)"},
      // A negative fraction: tob falls back to 1, lambda to 1e30 (both finite).
      {"sand -50", false, nexus(3, 80, -50), true, sand_minus_50, KEY_AG_OB_PERIOD, 1},
      {"sand -50 (decay)", false, nexus(3, 80, -50), true, sand_minus_50, KEY_AG_EXP_DEC_THICK,
       1e30},
      // round(50 × (−ln 1.5) / (−ln 0.5)) = round(−29.248) = −29.
      {"sand -50", true, nexus(3, 80, -50), true, sand_minus_50, KEY_AG_OB_PERIOD, -29},
      {"sand NaN", false, nexus(3, 80, NAN_VALUE), false, sand_nan},
      {"sand NaN", true, nexus(3, 80, NAN_VALUE), false, sand_nan},
      {"sand inf", false, nexus(3, 80, INF), false,
       "\n- Net to gross (inf%) must be >=1% and <= 99%"},
      {"hmax inf", false, nexus(INF, 80, 50), false,
       "\n- Channel maximum depth (infm) must be <= 15m"},
      {"hmax -inf", true, nexus(-INF, 80, 50), false,
       "\n- Channel maximum depth (-infm) must be >= 1m"},
      {"hmax 1e308", false, nexus(1e308, 80, 50), false, hmax_1e308},
      {"hmax 1e308", true, nexus(1e308, 80, 50), false, hmax_1e308},
      // Without adapt_grid no mesh is derived.
      {"hmax 1e308 on a kept grid", false, nexus(1e308, 80, 50, false), false,
       "\n- Channel maximum depth (1e+308m) must be <= 15m"
       "\n- Cannot derive width from these inputs (inf)"
       "\n- Cannot derive e from these inputs (inf)"
       "\n- Cannot derive wavelength from these inputs (inf)"
       "\n- Cannot derive iob from these inputs (inf)"
       "\n- Cannot derive ios from these inputs (inf)"},
  };
  for (Case const& c : cases) {
    const std::string name = std::string(c.name) + (c.neqsus ? " (neqsus)" : " (nexus)");
    params.setUsingFluvi();
    const std::string before = file();
    MeanderCalculator::_msg = "stale";
    EXPECT_EQ(apply(c.neqsus, c.input, true), c.result) << name;
    EXPECT_EQ(MeanderCalculator::_msg, OUT_OF_RANGE + c.lines) << name;
    if (c.result) {
      EXPECT_DOUBLE_EQ(values().at(c.key), c.value) << name;
    } else {
      EXPECT_TRUE(params.keys.empty()) << name;
      EXPECT_EQ(file(), before) << name;
    }
  }
}

// Inputs in range whose periods cannot be set are refused without force too. A turbidity current
// of concentration 1e-12 flows at about 8.5e-6 m/s: its velocity perturbation rounds to 0, no
// bend migrates, and the overbank period falls back to 1e30 (and tlvb = max(tob, c) with it).
TEST_F(MeanderCalculatorInference, InRangeInputsWithAnUnusablePeriodAreRefused)
{
  params.setUsingTurbi();
  params.setConcentration(1e-12);
  const std::string before = file();
  EXPECT_FALSE(apply(false, nexus(40, 60, 6), false));
  EXPECT_EQ(MeanderCalculator::_msg, OUT_OF_RANGE +
                                         "\n- Cannot derive tlvb from these inputs (1e+30)"
                                         "\n- Cannot derive tob from these inputs (1e+30)");
  EXPECT_TRUE(params.keys.empty());
  EXPECT_EQ(file(), before);
}

// A null parameter set is a broken invariant, as for any calculator.
TEST_F(MeanderCalculatorInference, NullParameterSetIsAnInvariantFailure)
{
  for (bool neqsus : {false, true}) {
    EXPECT_TRUE(ThrowsInvariant(
        [neqsus] {
          if (neqsus) {
            MeanderCalculator::apply_neqsus(nullptr, nullptr, nexus(3, 80, 50), false);
          } else {
            MeanderCalculator::apply_nexus(nullptr, nullptr, nexus(3, 80, 50), false);
          }
        },
        "params != NULL", "src/kernel/MeanderCalculator.cpp"))
        << neqsus;
  }
}

// A refusal for an unusable value traces the Debug line of its message, as any refusal.
TEST_F(MeanderCalculatorInference, UnusableValueRefusalTracesItsDebugLine)
{
  tracer.setTraceLevel(TL_DEBUG);
  EXPECT_FALSE(apply(true, nexus(3, 80, 100), true));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().back(), "    Debug     : " + MeanderCalculator::_msg + "\n");
  EXPECT_EQ(capture.lines().size(), 1u) << capture.text();
}

TEST_F(MeanderCalculatorInference, ReportAtInfo)
{
  tracer.setTraceLevel(TL_INFO);
  ASSERT_TRUE(apply(false, nexus(3, 80, 50), false));
  std::vector<std::string> expected = {"    Info      : Tarvo Non Expert User (old):\n"};
  for (std::string const& line : NEXUS_REPORT) expected.push_back(continuation(line));
  EXPECT_EQ(capture.lines(), expected);
  std::vector<TraceLevel> levels(expected.size(), TL_ALL);
  levels.front() = TL_INFO;
  EXPECT_EQ(capture.levels(), levels);

  // apply_neqsus adds its continuation lines after the report of apply_nexus.
  capture.clear();
  ASSERT_TRUE(apply(true, nexus(3, 80, 50), false));
  for (std::string const& line : NEQSUS_REPORT) expected.push_back(continuation(line));
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(capture.levels().size(), expected.size());
  EXPECT_EQ(capture.levels().back(), TL_ALL);
}

// Below TL_INFO nothing is reported, and the keys are the same as with the report (or without a
// tracer at all).
TEST_F(MeanderCalculatorInference, NoReportBelowInfo)
{
  tracer.setTraceLevel(TL_INFO);
  ASSERT_TRUE(apply(true, nexus(3, 80, 50), false));
  const std::string reported = file();

  params.setUsingFluvi();
  tracer.setTraceLevel(TL_WARNING);
  capture.clear();
  ASSERT_TRUE(apply(true, nexus(3, 80, 50), false));
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
  EXPECT_EQ(file(), reported);

  params.setUsingFluvi();
  ASSERT_TRUE(MeanderCalculator::apply_neqsus(&params, nullptr, nexus(3, 80, 50), false));
  EXPECT_EQ(file(), reported);
}

// Without adapt_grid the grid keys are neither set nor reported, and the forecasts take the
// current grid: adx = 150 × 8 + 2 × 12 × 30 = 1920.
TEST_F(MeanderCalculatorInference, KeptGrid)
{
  const std::pair<const char*, double> grid[] = {
      {KEY_DOMAIN_NX, 300}, {KEY_DOMAIN_NY, 150}, {KEY_DOMAIN_DX, 7}, {KEY_DOMAIN_DY, 8}};
  for (auto const& g : grid) params.setParam(g.first, g.second);
  tracer.setTraceLevel(TL_INFO);
  ASSERT_TRUE(apply(false, nexus(3, 80, 50, false), false));
  EXPECT_EQ(params.keys, nexus_keys(false));
  const std::map<std::string, double> after = values();
  for (auto const& g : grid) EXPECT_EQ(after.at(g.first), g.second) << g.first;

  std::vector<std::string> expected = {"    Info      : Tarvo Non Expert User (old):\n"};
  for (std::string const& line : NEXUS_REPORT) {
    if (line == "  adx=2730m") {
      expected.push_back(continuation("  adx=1920m"));
    } else if (line == "  adapt_grid=1") {
      expected.push_back(continuation("  adapt_grid=0"));
    } else if (line.rfind("  forecast_aggrate=", 0) == 0) {
      // 1.7 × 0.1 / 70 × 489.5 / 1920 = 0.000619141 → 6.19.
      expected.push_back(continuation("  forecast_aggrate=6.19m/10000it"));
    } else if (!(line.rfind("  nx=", 0) == 0 || line.rfind("  ny=", 0) == 0 ||
                 line.rfind("  dx=", 0) == 0 || line.rfind("  dy=", 0) == 0 ||
                 line.rfind("  Lx=", 0) == 0 || line.rfind("  Ly=", 0) == 0)) {
      expected.push_back(continuation(line));
    }
  }
  EXPECT_EQ(capture.lines(), expected);
}

// ---- Scaled periods -----------------------------------------------------------------------------

// tob = round(d × (−ln(1 − s)) / (−ln q)), trav and tlvb = round(d × isbx / r); fluvial d = 50,
// 380, 200, q = 0.5, r = 80; turbidite d = 22, 320, 200, q = 0.94, r = 60.
TEST_F(MeanderCalculatorInference, ScaledPeriods)
{
  MeanderCalculator calc(&params, &tracer);
  using Period = std::function<int(MeanderCalculator const&)>;
  struct Case {
    const char* name;
    bool turbidite;
    Period f;
    int expected;
  };
  const int UNDEFINED = 2147483647;
  const Case cases[] = {
      {"fluvial trav 80", false, [](auto& m) { return m.trav_neqsus(80); }, 380},
      {"fluvial tlvb 80", false, [](auto& m) { return m.tlvb_neqsus(80); }, 200},
      {"fluvial trav 20: 380 × 20 / 80", false, [](auto& m) { return m.trav_neqsus(20); }, 95},
      {"fluvial tlvb 20: 200 × 20 / 80", false, [](auto& m) { return m.tlvb_neqsus(20); }, 50},
      {"fluvial trav 160", false, [](auto& m) { return m.trav_neqsus(160); }, 760},
      {"fluvial tlvb 160", false, [](auto& m) { return m.tlvb_neqsus(160); }, 400},
      // 200 × 30 / 80 = 75; 380 × 30 / 80 = 142.5 → 143 (half away from zero).
      {"fluvial tlvb 30", false, [](auto& m) { return m.tlvb_neqsus(30); }, 75},
      {"fluvial trav 30", false, [](auto& m) { return m.trav_neqsus(30); }, 143},
      {"fluvial tob 0.5", false, [](auto& m) { return m.tob_neqsus(0.5); }, 50},
      // 50 × 0.0100503 / 0.6931472 = 0.72498: 1, no floor.
      {"fluvial tob 0.01", false, [](auto& m) { return m.tob_neqsus(0.01); }, 1},
      // 50 × 4.6051702 / 0.6931472 = 332.19.
      {"fluvial tob 0.99", false, [](auto& m) { return m.tob_neqsus(0.99); }, 332},
      {"turbidite trav 60", true, [](auto& m) { return m.trav_neqsus(60); }, 320},
      {"turbidite tlvb 60", true, [](auto& m) { return m.tlvb_neqsus(60); }, 200},
      {"turbidite tob 0.06", true, [](auto& m) { return m.tob_neqsus(0.06); }, 22},
      // 22 × 0.6931472 / 0.0618754 = 246.45.
      {"turbidite tob 0.5", true, [](auto& m) { return m.tob_neqsus(0.5); }, 246},
      // 22 × 0.0100503 / 0.0618754 = 3.57.
      {"turbidite tob 0.01", true, [](auto& m) { return m.tob_neqsus(0.01); }, 4},
      // No whole number of iterations: the undefined int.
      {"tob of a fraction 1 (infinite)", false, [](auto& m) { return m.tob_neqsus(1.0); },
       UNDEFINED},
      {"tob of NaN", false, [](auto& m) { return m.tob_neqsus(NAN_VALUE); }, UNDEFINED},
      {"trav beyond the int range", false,
       [](auto& m) { return m.trav_neqsus(2147483647); }, UNDEFINED},
      {"tlvb below the int range", false,
       [](auto& m) { return m.tlvb_neqsus(-2147483647); }, UNDEFINED},
      // 50 × (−ln 1.5) / 0.6931472 = −29.25: a negative period is still an int.
      {"tob of a negative fraction", false, [](auto& m) { return m.tob_neqsus(-0.5); }, -29},
  };
  for (Case const& c : cases) {
    use_system(params, c.turbidite);
    EXPECT_EQ(c.f(calc), c.expected) << c.name;
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// apply_neqsus sets what apply_nexus sets, then the six period keys (each period and its Poisson
// mean the same): the system's default periods at its default index and net-to-gross.
TEST_F(MeanderCalculatorInference, NeqsusReplacesOnlyThePeriods)
{
  struct Case {
    const char* name;
    bool turbidite;
    NexusParams input;
    double tlvb, trav, tob;
  };
  const Case cases[] = {
      {"fluvial defaults", false, nexus(3, 80, 50), 200, 380, 50},
      {"turbidite defaults", true, nexus(40, 60, 6), 200, 320, 22},
      // 200 × 20 / 80, 380 × 20 / 80, 50 × 4.6051702 / 0.6931472 = 332.19.
      {"fluvial 20, 99", false, nexus(3, 20, 99), 50, 95, 332},
  };
  for (Case const& c : cases) {
    use_system(params, c.turbidite);
    ASSERT_TRUE(apply(false, c.input, false)) << c.name;
    const std::map<std::string, double> nexus_values = values();
    ASSERT_TRUE(apply(true, c.input, false)) << c.name;
    std::vector<std::string> keys = nexus_keys(true);
    keys.insert(keys.end(), NEQSUS_KEYS.begin(), NEQSUS_KEYS.end());
    EXPECT_EQ(params.keys, keys) << c.name;
    EXPECT_EQ(MeanderCalculator::_msg, "") << c.name;
    const std::map<std::string, double> after = values();
    const std::pair<const char*, double> periods[] = {
        {KEY_AV_LOC_PERIOD, c.tlvb}, {KEY_AV_LOC_POISSON, c.tlvb}, {KEY_AV_REG_PERIOD, c.trav},
        {KEY_AV_REG_POISSON, c.trav}, {KEY_AG_OB_PERIOD, c.tob},   {KEY_AG_OB_POISSON, c.tob}};
    for (auto const& p : periods) {
      EXPECT_EQ(after.at(p.first), p.second) << c.name << " " << p.first;
    }
    for (auto const& [key, value] : after) {
      if (contains(NEQSUS_KEYS, key)) continue;
      EXPECT_EQ(value, nexus_values.at(key)) << c.name << " " << key;
    }
  }
}
