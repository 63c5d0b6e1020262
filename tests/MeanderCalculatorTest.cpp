#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"

// Stock key tables throughout: fluvial CHNL_MAX_DEPTH 3, CHNL_WAVELENGTH 375, EROD_COEF 4e-8,
// SED_LOAD_MEAN 0.01, AG_LV_WIDTH 6, DOMAIN_SLOPE 0.001; turbidite 40, 4000, 4e-8, 0.1, 2, 0.005.
// The scour factor, friction coefficient and concentration are not set unless a test sets them:
// A = 7, 7^0.75 = 4.303517070658851, β′ = √(4 √4.5 − 4) = 2.1178482887682417.
// Y = 31557600 s; e × Y = 4e-8 × 31557600 = 1.262304.

namespace {

using Relation = std::function<double(MeanderCalculator const&)>;

// The fluvial mean velocity of the examples (h = 2, cf = 0.0158, slope 0.001, S = 1.7), exact.
constexpr double U_FLU = 0.8546661377399104;

// actual equals expected within 1e-12 relative (exactly when expected is 0).
void ExpectClose(double actual, double expected, std::string const& name)
{
  EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << name;
}

// One output of compute_pde_parameters(30, 2, 1, 0.0158, c).
Relation pde(int which, double c = NONE)
{
  return [which, c](MeanderCalculator const& m) {
    double p[4] = {0, 0, 0, 0};
    m.compute_pde_parameters(30, 2, 1, 0.0158, c, p[0], p[1], p[2], p[3]);
    return p[which];
  };
}

// A relation, named, with its expected result.
struct RelationCase {
  const char* name;
  Relation f;
  double expected;
};

struct ModeCase {
  const char* name;
  Relation f;
  double fluvial;
  double turbidite;
};

// Every operation whose answer depends on the system, with the same arguments in both systems.
std::vector<ModeCase> const& mode_cases()
{
  static const std::vector<ModeCase> cases = {
      // Defaults.
      {"default_hmax", [](auto& m) { return m.default_hmax(); }, 3, 40},
      {"default_isbx(0)", [](auto& m) { return m.default_isbx(0); }, 80, 60},
      {"default_isbx(1)", [](auto& m) { return m.default_isbx(1); }, 50, 30},
      {"default_isbx(2)", [](auto& m) { return m.default_isbx(2); }, 80, 60},
      {"default_isbx(3)", [](auto& m) { return m.default_isbx(3); }, 110, 90},
      {"default_isbx(4) is entry 0", [](auto& m) { return m.default_isbx(4); }, 80, 60},
      {"default_isbx(-1) is entry 0", [](auto& m) { return m.default_isbx(-1); }, 80, 60},
      {"default_sand(0)", [](auto& m) { return m.default_sand(0); }, 50, 6},
      {"default_sand(1)", [](auto& m) { return m.default_sand(1); }, 30, 3},
      {"default_sand(2)", [](auto& m) { return m.default_sand(2); }, 50, 6},
      {"default_sand(3)", [](auto& m) { return m.default_sand(3); }, 70, 10},
      {"default_sand(17) is entry 0", [](auto& m) { return m.default_sand(17); }, 50, 6},
      {"default_sinuo", [](auto& m) { return m.default_sinuo(false); }, 1.7, 1.5},
      {"default_sinuo(allen)", [](auto& m) { return m.default_sinuo(true); }, 2.0, 1.7},
      {"default_d2w_factor", [](auto& m) { return m.default_d2w_factor(); }, 15, 30},
      {"default_w2wl_factor", [](auto& m) { return m.default_w2wl_factor(); }, 12.5, 5},
      {"default_w2lob_factor", [](auto& m) { return m.default_w2lob_factor(); }, 30, 10},
      {"default_kob", [](auto& m) { return m.default_kob(); }, 0.5, 1.25},
      // The old migration coefficients, not QV_FLU_KMIG / QV_TUR_KMIG (0.65 / 0.4).
      {"default_kmig", [](auto& m) { return m.default_kmig(); }, 0.75, 0.95},
      {"default_kvp", [](auto& m) { return m.default_kvp(); }, 0.87, 0.76},
      {"default_tau_cut", [](auto& m) { return m.default_tau_cut(); }, 2.39e-9, 4.94e-9},
      {"global_concentration", [](auto& m) { return m.global_concentration(); }, 0.01, 0.1},
      {"default_wavelength", [](auto& m) { return m.default_wavelength(); }, 375, 4000},
      {"default_levee_width", [](auto& m) { return m.default_levee_width(); }, 6, 2},
      {"default_slope", [](auto& m) { return m.default_slope(); }, 0.001, 0.005},
      // Depths and widths.
      {"hflow_max_from_hmax(2)", [](auto& m) { return m.hflow_max_from_hmax(2); }, 2, 6},
      {"hflow_eff_from_hflow_max(6)", [](auto& m) { return m.hflow_eff_from_hflow_max(6); }, 4,
       2},  // 6 / 1.5, 6 / 3
      {"hflow_max_from_hflow_eff(2)", [](auto& m) { return m.hflow_max_from_hflow_eff(2); }, 3,
       6},
      // (2 × 1.5) / 1.5 = 2; (2 × 1.5 × 3) / 3 = 3.
      {"hfloweff_from_hmean(2)", [](auto& m) { return m.hfloweff_from_hmean(2); }, 2, 3},
      {"width_from_hmean(2)", [](auto& m) { return m.width_from_hmean(2); }, 30, 60},
      // round(31 / 15 × 10) / 10 = round(20.67) / 10 = 2.1; round(31 / 30) = 1.
      {"hmean_from_width(31)", [](auto& m) { return m.hmean_from_width(31); }, 2.1, 1},
      // round(3 × 0.6666666666666666 × 15) = 30; × 30 = 60.
      {"width_from_hmax(3)", [](auto& m) { return m.width_from_hmax(3); }, 30, 60},
      // round(2.1 × 1.5 × 10) / 10 = round(31.500000000000004) / 10 = 3.2; round(1 × 1.5) = 2.
      {"hmax_from_width(31)", [](auto& m) { return m.hmax_from_width(31); }, 3.2, 2},
      // floor(30 / 3) = 10; floor(30 / 4) = floor(7.5) = 7.
      {"mesh_from_width(30)", [](auto& m) { return m.mesh_from_width(30); }, 10, 7},
      {"wavelength_from_width(30)", [](auto& m) { return m.wavelength_from_width(30); }, 375,
       150},
      {"lambda_from_width(30)", [](auto& m) { return m.lambda_from_width(30); }, 900, 300},
      // 8 / 20 = 0.4; 8 × 3 / 40 = 0.6.
      {"iob_from_hmean(8)", [](auto& m) { return m.iob_from_hmean(8); }, 0.4, 0.6},
      // √(1500 / 375) × 4e-8 = 8e-8; √(1500 / 4000) × 4e-8 = 2.4494897e-8 → 2.45e-8.
      {"erod_from_wavelength(1500)", [](auto& m) { return m.erod_from_wavelength(1500); }, 8e-8,
       2.45e-8},
      // Hydraulics.
      {"channel_slope(0.001, none)", [](auto& m) { return m.channel_slope(0.001, NONE); },
       0.001 / 1.7, 0.001 / 1.5},
      // he × u × w: 2 × 1 × 30; 3 × 1 × 30.
      {"flow_discharge(30, 2, 1)",
       [](auto& m) { return m.flow_discharge_from_width_hmean_and_velocity(30, 2, 1); }, 60, 90},
      {"flow(30, 2, 1)", [](auto& m) { return m.flow_from_width_hmean_and_velocity(30, 2, 1); },
       60, 90},
      // 1 / (2 × 9.81) = 0.0509684; 1 / (3 × 0.1 × 1.65 × 9.81 = 4.85595) = 0.2059329.
      {"froude(2, 1, none)", [](auto& m) { return m.froude_from_hmean_and_velocity(2, 1, NONE); },
       0.0509683995922528, 0.20593292764546586},
      // c given: the river ignores it; 1 / (3 × 0.2 × 1.65 × 9.81 = 9.7119) = 0.1029665.
      {"froude(2, 1, 0.2)", [](auto& m) { return m.froude_from_hmean_and_velocity(2, 1, 0.2); },
       0.0509683995922528, 0.10296646382273293},
      // 6.2831853 × he / (β′ × 375 = 794.1931): he 2 → 0.0158232 → 0.0158; he 3 → 0.0237340.
      {"cf(2, 375)", [](auto& m) { return m.cf_from_hmean_and_wavelength(2, 375); }, 0.0158,
       0.0237},
      // √(0.001/1.7 × (2 × 9.81) / 0.0158); √(0.001/1.5 × (3 × 1.61865) / 0.0158) = √0.204892.
      {"velocity(2, 0.0158, 0.001, none)",
       [](auto& m) { return m.velocity_from_hmean_and_cf(2, 0.0158, 0.001, NONE); }, U_FLU,
       0.452650422581589},
      // p2 = (cf + cf) × u / he = 0.0316 / 2; 0.0316 / 3.
      {"compute_pde_parameters p2", pde(1), 0.0158, 0.010533333333333334},
      // p4 = (F² + 7 − 1) × (1 / he × (15 × 0.0158 = 0.237)), F from the Froude rows:
      // (0.0025978 + 6) × 0.1185 = 0.7113078; (0.0424084 + 6) × 0.079 = 0.4773503.
      {"compute_pde_parameters p4", pde(3), 0.711307836664204, 0.477350261284402},
      // Forecasts. u1 = round(4.3035171 × (kvp × 30 × 1) / 375, 1000): 0.299525 → 0.3;
      // 0.261654 → 0.262.
      {"forecast_mean_velocity_perturbation(30, 375, 1)",
       [](auto& m) { return m.forecast_mean_velocity_perturbation(30, 375, 1); }, 0.3, 0.262},
      // Turbidite: cf 0.0237, u = √(0.001/1.5 × 4.85595 / 0.0237) = 0.369566, u1 = 0.097;
      // D = 0.002 × (1.25 × 874 + 30 = 1122.5) = 2.245;
      // 1 − exp(0.097 × 1.9 × (−1.262304) / 2.245 = −0.103628) = 0.0984385.
      {"forecast_pb_proportion",
       [](auto& m) {
         return m.forecast_pb_proportion(30, 2, 874, 0.1, 50, 4e-8, 0.001, 375, NONE);
       },
       0.404871085217534, 0.09843848774112862},
      {"forecast_sand_proportion",
       [](auto& m) {
         return m.forecast_sand_proportion(30, 2, 874, 0.1, 50, 4e-8, 0.001, 375, NONE);
       },
       0.404871085217534, 0.09843848774112862},
      // 1 − exp(−30 / 467); 1 − exp(−30 / 1122.5) = 0.0263721.
      {"forecast_cl_proportion(30, 874)", [](auto& m) { return m.forecast_cl_proportion(30, 874); },
       0.06221993400923986, 0.026372077333460697},
      // S × 0.1 × 0.02 × L / 2730: 1.7 × 0.002 × 467 / 2730; 1.5 × 0.002 × 1122.5 / 2730.
      {"forecast_aggradation_rate",
       [](auto& m) {
         return m.forecast_aggradation_rate(30, 2510, 2010, 0, 360, 360, 874, 0.1, 50, NONE);
       },
       0.0005816117216117217, 0.0012335164835164838},
      // u1 × 1.262304: 0.256 × 1.262304; 0.097 × 1.262304.
      {"forecast_migration_rate",
       [](auto& m) { return m.forecast_migration_rate(30, 3, 4e-8, 0.001, 375, NONE); },
       0.323149824, 0.122443488},
      // Inferred: r = 0.02 × (S0 × 0.1); (0.00058 × 2730 − r × 30) / (874 × r):
      // r 0.0034 → 1.4814 / 2.9716 = 0.4985193; r 0.003 → 1.4934 / 2.622 = 0.5695652.
      {"inferred_kob",
       [](auto& m) { return m.inferred_kob(0.00058, 2730, 30, 874, 0.1, 50); },
       0.4985193161932965, 0.5695652173913042},
      // m = u1 × 2 × 1.262304; 0.002 × (L × −ln 0.6 = 0.5108256) / m:
      // 0.002 × 238.5556 / 0.7573824 = 0.6299475; 0.002 × 573.3999 / 0.6614473 = 1.7337791.
      {"inferred_kmig",
       [](auto& m) { return m.inferred_kmig(0.4, 30, 2, 1, 375, 4e-8, 874, 0.1, 50); },
       0.6299474777832642, 1.7337791420265312},
      // Event periods. M = 2 × kmig × u1 × 1.262304 (0.5680368; 0.6283749),
      // t = −ln 0.5 × 0.1 × L / M: 0.0693147 × 480 / 0.5680368 = 58.57 → 59 → 60;
      // 0.0693147 × 1155 / 0.6283749 = 127.41 → 127 → 100 (hundreds) → 100.
      {"tob_from_sand",
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, 1, 375, 4e-8, 0.1, 900); }, 60, 100},
      // (u1 × (2 × kmig) × 1.262304 × 70 / 0.1 − 0.6931472 × 30) / (kob × 0.6931472):
      // (397.6258 − 20.7944) / 0.3465736 = 1087.3; (439.8624 − 20.7944) / 0.8664340 = 483.7.
      {"lambda_from_tob",
       [](auto& m) { return m.lambda_from_tob(0.5, 2, 30, 1, 375, 4e-8, 0.1, 70); }, 1087, 484},
      // 80 × k / (375^−1.5 × (√0.001 × 1.2e-6) = 5.225578e-12): k 2.39e-11; 4.94e-11 → 756.28.
      {"tav_from_width_wavelength_and_isbx",
       [](auto& m) { return m.tav_from_width_wavelength_and_isbx(30, 375, 80, 4e-8, 0.001); },
       365.8925303282372, 756.2799580843061},
  };
  return cases;
}

struct FailureCase {
  const char* name;
  TraceLevel level;
  const char* text;
  Relation f;
  double fallback;
};

// Every refused argument that is reported, fluvial system: one message, its fallback.
std::vector<FailureCase> const& failure_cases()
{
  const char* depth = "Mean channel depth cannot be negative or null";
  const char* wavelength = "Wavelength cannot be negative or null";
  const char* diameter = "Apparent diameter extended cannot be negative or null";
  const char* sand_low = "Sand proportion cannot be negative or null";
  const char* sand_high = "Sand proportion cannot be greater or equal to 1.";
  const char* velocity = "Velocity cannot be negative or null";
  const char* migration = "Migration parameters cannot be negative or null";
  static const std::vector<FailureCase> cases = {
      // The default mean depth 3 × 0.6666666666666666 = 2 goes on: (2 × 1.5) / 1.5.
      {"hfloweff_from_hmean(0)", TL_ERROR, depth,
       [](auto& m) { return m.hfloweff_from_hmean(0); }, 2},
      {"hfloweff_from_hmean(-1)", TL_ERROR, depth,
       [](auto& m) { return m.hfloweff_from_hmean(-1); }, 2},
      {"parabolic_cross_section_depth, w = 0", TL_ERROR,
       "Channel width cannot be negative or null",
       [](auto& m) { return m.parabolic_cross_section_depth(0, 0, 2); }, 0},
      // (1 − 0) × 1.5 × (−2) = −3.
      {"parabolic_cross_section_depth, h = -2", TL_WARNING, "Negative parabolic depth encountered!",
       [](auto& m) { return m.parabolic_cross_section_depth(0, 30, -2); }, 0},
      {"cf_from_hmean_and_wavelength, wl = 0", TL_ERROR, wavelength,
       [](auto& m) { return m.cf_from_hmean_and_wavelength(2, 0); }, 0},
      {"velocity_from_hmean_and_cf, cf = 0", TL_ERROR,
       "Friction coefficient cannot be negative or null",
       [](auto& m) { return m.velocity_from_hmean_and_cf(2, 0, 0.001, NONE); }, 0},
      {"effective_length, d = 0", TL_ERROR, diameter,
       [](auto& m) { return m.effective_length(3, 4, 0); }, -1},
      {"forecast_mean_velocity_perturbation, wl = 0", TL_ERROR, wavelength,
       [](auto& m) { return m.forecast_mean_velocity_perturbation(30, 0, U_FLU); }, 0},
      {"forecast_aggradation_rate, empty domain", TL_ERROR, diameter,
       [](auto& m) { return m.forecast_aggradation_rate(30, 0, 0, 0, 0, 0, 874, 0.1, 50, NONE); },
       -1},
      {"inferred_kob, d = 0", TL_ERROR, diameter,
       [](auto& m) { return m.inferred_kob(0.00058, 0, 30, 874, 0.1, 50); }, 0},
      {"inferred_kmig, wl = 0", TL_ERROR, wavelength,
       [](auto& m) { return m.inferred_kmig(0.4, 30, 2, U_FLU, 0, 4e-8, 874, 0.1, 50); }, -1},
      {"inferred_kvp, wl = 0", TL_ERROR, wavelength,
       [](auto& m) { return m.inferred_kvp(0.256, 30, U_FLU, 0); }, 0},
      {"tob_from_sand, s = 0", TL_ERROR, sand_low,
       [](auto& m) { return m.tob_from_sand(0, 2, 30, U_FLU, 375, 4e-8, 0.1, 900); }, 1},
      {"tob_from_sand, s = 1", TL_ERROR, sand_high,
       [](auto& m) { return m.tob_from_sand(1, 2, 30, U_FLU, 375, 4e-8, 0.1, 900); }, 1e30},
      {"tob_from_sand, u = 0", TL_ERROR, velocity,
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, 0, 375, 4e-8, 0.1, 900); }, 0},
      // u = 0.001: u1 = round(4.3035171 × 0.87 × 30 × 0.001 / 375, 1000) = round(0.2995) / 1000
      // = 0, so M = 0.
      {"tob_from_sand, M = 0", TL_ERROR, migration,
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, 0.001, 375, 4e-8, 0.1, 900); }, 1e30},
      // λ = 42: L = 51, t = 0.0693147 × 51 / 0.4847247 = 7.29.
      {"tob_from_sand, t = 7.29", TL_WARNING, "Capping Tob to 10 iterations!!",
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, U_FLU, 375, 4e-8, 0.1, 42); }, 10},
      {"lambda_from_tob, s = 0", TL_ERROR, sand_low,
       [](auto& m) { return m.lambda_from_tob(0, 2, 30, U_FLU, 375, 4e-8, 0.1, 70); }, 1e30},
      {"lambda_from_tob, s = 1", TL_ERROR, sand_high,
       [](auto& m) { return m.lambda_from_tob(1, 2, 30, U_FLU, 375, 4e-8, 0.1, 70); }, 0},
      {"lambda_from_tob, u = 0", TL_ERROR, velocity,
       [](auto& m) { return m.lambda_from_tob(0.5, 2, 30, 0, 375, 4e-8, 0.1, 70); }, 0},
      // K = 0.5 × −ln(1 − 1e-6) = 5.0000025e-7.
      {"lambda_from_tob, s = 1e-6", TL_ERROR, migration,
       [](auto& m) { return m.lambda_from_tob(1e-6, 2, 30, U_FLU, 375, 4e-8, 0.1, 70); }, 1e30},
      // d = −0.25 × 400 + 100 = 0.
      {"trav_from_tav_and_tlvb(400, 100)", TL_ERROR,
       "Local + global avulsion period cannot be negative or null",
       [](auto& m) { return m.trav_from_tav_and_tlvb(400, 100); }, 0},
  };
  return cases;
}

// The 16-character prefix of an error or a warning.
std::string prefix(TraceLevel level)
{
  return level == TL_WARNING ? "#  WARNING  # : " : "##  ERROR  ## : ";
}

}  // namespace

class MeanderCalculatorTest : public ::testing::Test {
protected:
  Tracer tracer;
  TraceCapture capture{tracer};
  Parameters params{&tracer};
  MeanderCalculator calc{&params, &tracer};

  MeanderCalculatorTest() { tracer.setTraceLevel(TL_ALL); }

  // The messages traced by f, run at TL_ALL.
  std::vector<std::string> traced(Relation const& f, double& result)
  {
    capture.clear();
    result = f(calc);
    return capture.lines();
  }
};

TEST_F(MeanderCalculatorTest, HoldsItsParametersAndTracer)
{
  EXPECT_EQ(calc.params(), &params);
  EXPECT_EQ(calc.tracer(), &tracer);
  EXPECT_TRUE(ThrowsInvariant([] { MeanderCalculator bad(nullptr, nullptr); }, "params != NULL",
                              "src/kernel/MeanderCalculator.cpp"));
  MeanderCalculator silent(&params, nullptr);
  EXPECT_EQ(silent.tracer(), nullptr);
}

// The stock fluvial relations, as the rest of the system reads them.
TEST_F(MeanderCalculatorTest, FluvialRelationsOfTheStockTables)
{
  const RelationCase cases[] = {
      {"hmax_from_hmean(2)", [](auto& m) { return m.hmax_from_hmean(2); }, 3},
      {"hmean_from_hmax(3)", [](auto& m) { return m.hmean_from_hmax(3); }, 2},
      {"hmean_from_width(30)", [](auto& m) { return m.hmean_from_width(30); }, 2},
      {"hmax_from_width(30)", [](auto& m) { return m.hmax_from_width(30); }, 3},
      {"width_from_hmax(3)", [](auto& m) { return m.width_from_hmax(3); }, 30},
      {"wavelength_from_width(30)", [](auto& m) { return m.wavelength_from_width(30); }, 375},
      {"iob_from_hmean(2)", [](auto& m) { return m.iob_from_hmean(2); }, 0.1},  // 2 / 20
      {"ios_from_iob(0.1)", [](auto& m) { return m.ios_from_iob(0.1); }, 0.03},  // 0.1 × 0.3
      // h = 0.5: 0.5 / 20 = 0.025, held at the floor 0.04; h = 1: 0.05.
      {"iob_from_hmean(0.5) floor", [](auto& m) { return m.iob_from_hmean(0.5); }, 0.04},
      {"iob_from_hmean(1)", [](auto& m) { return m.iob_from_hmean(1); }, 0.05},
      // √1 × 4e-8; √4 × 4e-8; √(1000 / 375) × 4e-8 = 6.5319726e-8 → 6.53e-8.
      {"erod_from_wavelength(375)", [](auto& m) { return m.erod_from_wavelength(375); }, 4e-8},
      {"erod_from_wavelength(1500)", [](auto& m) { return m.erod_from_wavelength(1500); }, 8e-8},
      {"erod_from_wavelength(1000)", [](auto& m) { return m.erod_from_wavelength(1000); },
       6.53e-8},
      {"erod_year(4e-8)", [](auto& m) { return m.erod_year(4e-8); }, 1.262304},
      {"default_erod_coef", [](auto& m) { return m.default_erod_coef(); }, 4e-8},
      {"max_erod_coef", [](auto& m) { return m.max_erod_coef(); }, 2e-7},
      {"cf_from_hmean_and_wavelength(2, 375)",
       [](auto& m) { return m.cf_from_hmean_and_wavelength(2, 375); }, 0.0158},
      {"channel_slope(0.001, 0.8) ignores S < 1",
       [](auto& m) { return m.channel_slope(0.001, 0.8); }, 0.001},
      {"channel_slope(0.001, 2)", [](auto& m) { return m.channel_slope(0.001, 2); }, 0.0005},
      {"channel_slope(0.001, none)", [](auto& m) { return m.channel_slope(0.001, NONE); },
       0.001 / 1.7},
      // (1 − (x / 15)²) × 1.5 × 2: x = 0 → 3; x = 7.5 → 0.75 × 3 = 2.25; x = ±15 → 0.
      {"parabolic(0, 30, 2)", [](auto& m) { return m.parabolic_cross_section_depth(0, 30, 2); }, 3},
      {"parabolic(7.5, 30, 2)", [](auto& m) { return m.parabolic_cross_section_depth(7.5, 30, 2); },
       2.25},
      {"parabolic(-7.5, 30, 2)",
       [](auto& m) { return m.parabolic_cross_section_depth(-7.5, 30, 2); }, 2.25},
      {"parabolic(15, 30, 2)", [](auto& m) { return m.parabolic_cross_section_depth(15, 30, 2); },
       0},
      {"parabolic(-15, 30, 2)",
       [](auto& m) { return m.parabolic_cross_section_depth(-15, 30, 2); }, 0},
      {"parabolic(16, 30, 2) outside",
       [](auto& m) { return m.parabolic_cross_section_depth(16, 30, 2); }, 0},
      {"parabolic(-40, 30, 2) outside",
       [](auto& m) { return m.parabolic_cross_section_depth(-40, 30, 2); }, 0},
      // Frames: (90 − 90 − 0) × π / 180 = 0; 0 × (−180) / π + 90 − 0 = 90.
      {"relative_flow_direction(0, 90)", [](auto& m) { return m.relative_flow_direction(0, 90); },
       0},
      {"absolute_flow_direction(0, 0)", [](auto& m) { return m.absolute_flow_direction(0, 0); },
       90},
      // (90 − 45 − 30) × 3.14159265 / 180 = 0.2617993875.
      {"relative_flow_direction(30, 45)",
       [](auto& m) { return m.relative_flow_direction(30, 45); }, 0.26179938750000004},
      // lx 2510, ly 2010, margins 360: θ = 0 → 2010 + 720; θ = π → the same.
      {"apparent_diameter_extended(θ = 0)",
       [](auto& m) { return m.apparent_diameter_extended(2510, 2010, 0, 360, 360); }, 2730},
      {"apparent_diameter_extended(θ = π)",
       [](auto& m) { return m.apparent_diameter_extended(2510, 2010, std::acos(-1.0), 360, 360); },
       2730},
      // Full-precision π/2: cos is 6e-17, so the result is lx + 2 mx to the last bits.
      {"apparent_diameter_extended(θ = π/2)",
       [](auto& m) {
         return m.apparent_diameter_extended(2510, 2010, std::acos(-1.0) / 2, 360, 360);
       },
       3230},
      {"effective_length(3, 4, 2)", [](auto& m) { return m.effective_length(3, 4, 2); }, 6},
  };
  for (const RelationCase& c : cases) ExpectClose(c.f(calc), c.expected, c.name);
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
  // Given as exact doubles.
  EXPECT_EQ(calc.beta_prime(), 2.1178482887682417);
  EXPECT_EQ(calc.velocity_from_hmean_and_cf(2, 0.0158, 0.001, NONE), U_FLU);
}

TEST_F(MeanderCalculatorTest, TurbiditeRelationsOfTheStockTables)
{
  params.setUsingTurbi();
  const double h = 40 * 0.6666666666666666;  // the mean depth of the default maximum depth
  struct Case {
    const char* name;
    double actual;
    double expected;
  };
  const Case cases[] = {
      {"width_from_hmax(40)", calc.width_from_hmax(40), 800},  // round(26.67 × 30)
      {"hfloweff_from_hmean(26.67)", calc.hfloweff_from_hmean(h), 40},  // 26.67 × 1.5 × 3 / 3
      {"iob_from_hmean(26.67)", calc.iob_from_hmean(h), 2},  // 26.67 × 3 / 40 = 2
      {"ios_from_iob(2)", calc.ios_from_iob(2), 0.6},        // 2 × 0.3
      {"iob_from_hmean(1) floor", calc.iob_from_hmean(1), 0.4},  // 0.075 → 0.08 → 0.4
      {"channel_slope(0.001, none)", calc.channel_slope(0.001, NONE), 0.001 / 1.5},
      {"hmax_from_hmean(2) same law", calc.hmax_from_hmean(2), 3},
      {"beta_prime same law", calc.beta_prime(), 2.1178482887682417},
  };
  for (const Case& c : cases) ExpectClose(c.actual, c.expected, c.name);
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// Rounding steps are half away from zero, on the double that the written order of operations
// gives (which can fall on the other side of a half than the exact value).
TEST_F(MeanderCalculatorTest, RoundingFollowsTheWrittenOrder)
{
  struct Case {
    const char* name;
    bool turbidite;
    Relation f;
    double expected;
  };
  const Case cases[] = {
      // 0.3 × 15 = 4.5 → 5 (banker's rounding would give 4).
      {"width_from_hmean(0.3)", false, [](auto& m) { return m.width_from_hmean(0.3); }, 5},
      // 3.75 / 15 × 10 = 2.5 → 3: 0.3 m (not 0.2).
      {"hmean_from_width(3.75)", false, [](auto& m) { return m.hmean_from_width(3.75); }, 0.3},
      // 75 / 30 = 2.5 → 3 m in a submarine channel (kept to whole metres).
      {"hmean_from_width(75) turbidite", true, [](auto& m) { return m.hmean_from_width(75); }, 3},
      // The mean depth is rounded first: 45 / 30 = 1.5 → 2, × 1.5 = 3 (not round(2.25) = 2).
      {"hmax_from_width(45) turbidite", true, [](auto& m) { return m.hmax_from_width(45); }, 3},
      // 31 / 15 = 2.0667 → 2.1, × 1.5 → 3.2 (not round(3.1, 10) = 3.1).
      {"hmax_from_width(31)", false, [](auto& m) { return m.hmax_from_width(31); }, 3.2},
      // 0.81 / 20 × 1000 = 40.5 → 41: 0.041 (banker's: 0.040).
      {"iob_from_hmean(0.81)", false, [](auto& m) { return m.iob_from_hmean(0.81); }, 0.041},
      // 0.83 / 20 × 1000 = 41.49999999999999 → 41: 0.041, where the exact 41.5 gives 0.042.
      {"iob_from_hmean(0.83)", false, [](auto& m) { return m.iob_from_hmean(0.83); }, 0.041},
      // 0.15 × 0.3 × 100 = 4.5 → 5: 0.05.
      {"ios_from_iob(0.15)", false, [](auto& m) { return m.ios_from_iob(0.15); }, 0.05},
      // 0.75 × 0.3 = 0.22499999999999998, × 100 = 22.499999999999996 → 22: 0.22, where the
      // exact 22.5 gives 0.23.
      {"ios_from_iob(0.75)", false, [](auto& m) { return m.ios_from_iob(0.75); }, 0.22},
      // 3 × 0.6666666666666666 is 2 in doubles: round(2 × 15) = 30.
      {"width_from_hmax(3)", false, [](auto& m) { return m.width_from_hmax(3); }, 30},
      // (90 − 10.5 − 0) to radians and back: −10.5 → −11 (away from zero), 10.5 → 11.
      {"absolute(0, relative(0, -10.5))", false,
       [](auto& m) { return m.absolute_flow_direction(0, m.relative_flow_direction(0, -10.5)); },
       -11},
      {"absolute(20, relative(20, 10.5))", false,
       [](auto& m) { return m.absolute_flow_direction(20, m.relative_flow_direction(20, 10.5)); },
       11},
  };
  for (const Case& c : cases) {
    if (c.turbidite)
      params.setUsingTurbi();
    else
      params.setUsingFluvi();
    EXPECT_EQ(c.f(calc), c.expected) << c.name;
  }
}

TEST_F(MeanderCalculatorTest, FlowDirectionsGoBackAndForth)
{
  struct Case {
    double grid, flow, expected;
  };
  // absolute(g, relative(g, f)) is f rounded to a whole degree.
  const Case cases[] = {{0, 90, 90},       {30, 45, 45},    {-15, 200, 200},
                        {90, 359, 359},    {12.5, 33.4, 33}, {45, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(calc.absolute_flow_direction(c.grid, calc.relative_flow_direction(c.grid, c.flow)),
              c.expected)
        << c.grid << ", " << c.flow;
}

// One calculator, the system switched between two calls: every mode-dependent answer follows.
TEST_F(MeanderCalculatorTest, SwitchingTheSystemSwitchesEveryModeDependentAnswer)
{
  for (ModeCase const& c : mode_cases()) {
    params.setUsingFluvi();
    ExpectClose(c.f(calc), c.fluvial, std::string(c.name) + " (fluvial)");
    params.setUsingTurbi();
    ExpectClose(c.f(calc), c.turbidite, std::string(c.name) + " (turbidite)");
    params.setUsingFluvi();
    ExpectClose(c.f(calc), c.fluvial, std::string(c.name) + " (fluvial again)");
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// The system is asked of the parameter set at every call, not learnt from the key defaults: with
// only the mode text changed, the system's own factors switch while the keys keep the defaults
// of their fluvial declaration.
TEST_F(MeanderCalculatorTest, AsksTheSystemAtEveryCall)
{
  EXPECT_EQ(calc.default_d2w_factor(), 15);
  ASSERT_TRUE(params.setParamString(KEY_SIM_TYPE, "Turbidite"));
  EXPECT_EQ(calc.default_d2w_factor(), 30);
  EXPECT_EQ(calc.hfloweff_from_hmean(2), 3);
  EXPECT_EQ(calc.default_hmax(), 3);  // still the fluvial declaration's default
  ASSERT_TRUE(params.setParamString(KEY_SIM_TYPE, "Fluvial"));
  EXPECT_EQ(calc.default_d2w_factor(), 15);
}

TEST_F(MeanderCalculatorTest, RelationsChangeNothing)
{
  for (bool turbidite : {false, true}) {
    if (turbidite) params.setUsingTurbi();
    MeanderCalculator::_msg = "earlier message";
    const std::string before = params.printParams("");
    for (ModeCase const& c : mode_cases()) c.f(calc);
    for (FailureCase const& c : failure_cases()) c.f(calc);
    EXPECT_EQ(params.printParams(""), before);
    EXPECT_EQ(MeanderCalculator::_msg, "earlier message");
  }
  MeanderCalculator::_msg.clear();
}

// Key defaults, not current values: SED_LOAD_MEAN, CHNL_WAVELENGTH, EROD_COEF, CHNL_MAX_DEPTH.
TEST_F(MeanderCalculatorTest, ReadsKeyDefaultsNotCurrentValues)
{
  ASSERT_TRUE(params.setParamDouble(KEY_SED_LOAD_MEAN, 0.5));
  ASSERT_TRUE(params.setParamDouble(KEY_CHNL_WAVELENGTH, 1500));
  ASSERT_TRUE(params.setParamDouble(KEY_EROD_COEF, 1e-7));
  ASSERT_TRUE(params.setParamDouble(KEY_CHNL_MAX_DEPTH, 9));
  EXPECT_EQ(calc.global_concentration(), 0.01);
  EXPECT_EQ(calc.default_wavelength(), 375);
  EXPECT_EQ(calc.default_erod_coef(), 4e-8);
  EXPECT_EQ(calc.default_hmax(), 3);
  ExpectClose(calc.erod_from_wavelength(375), 4e-8, "erod_from_wavelength(375)");
  // The fallback mean depth: 3 × 0.6666666666666666, not 9 × 0.6666666666666666.
  EXPECT_EQ(calc.hfloweff_from_hmean(0), 2);
}

TEST_F(MeanderCalculatorTest, AdvancedSettingsCountOnlyAboveZero)
{
  // Not set (−1) and set to 0 both leave A = 7, the friction formula and SED_LOAD_MEAN.
  for (double off : {-1.0, 0.0}) {
    params.setScourFactor(off);
    params.setFrictionCoeff(off);
    params.setConcentration(off);
    EXPECT_EQ(calc.beta_prime(), 2.1178482887682417) << off;
    EXPECT_EQ(calc.cf_from_hmean_and_wavelength(2, 375), 0.0158) << off;
    EXPECT_EQ(calc.global_concentration(), 0.01) << off;
  }
  // A scour factor of 7 is the default: B = 7 × 0.5 + 1 = 4.5.
  params.setScourFactor(7);
  EXPECT_EQ(calc.beta_prime(), 2.1178482887682417);
  // A = 3: B = 2.5, √(4 × 1.5811388 − 4) = 1.5246492; 3^0.75 = 2.2795071;
  // u1 = round(2.2795071 × 26.1 / 375, 1000) = round(0.158654, 1000) = 0.159;
  // p4 = (0.0025978 + 3 − 1) × 0.1185 = 0.2373078.
  params.setScourFactor(3);
  ExpectClose(calc.beta_prime(), 1.5246492450189189, "beta_prime, A = 3");
  ExpectClose(calc.forecast_mean_velocity_perturbation(30, 375, 1), 0.159, "u1, A = 3");
  // 0.159 / (2.2795071 × 30 / 375 = 0.1823606) = 0.8718990.
  ExpectClose(calc.inferred_kvp(0.159, 30, 1, 375), 0.8718990335810264, "kvp, A = 3");
  ExpectClose(pde(3)(calc), 0.23730783666420396, "p4, A = 3");
  // Friction 0.01234 → round(123.4) / 10000 = 0.0123, whatever the depth and wavelength.
  params.setFrictionCoeff(0.01234);
  for (double h : {0.5, 2.0, 30.0})
    for (double wl : {10.0, 375.0, 5000.0})
      EXPECT_EQ(calc.cf_from_hmean_and_wavelength(h, wl), 0.0123) << h << ", " << wl;
  // The concentration replaces SED_LOAD_MEAN in both systems; only the turbidity current feels
  // it: u = √(0.001/1.5 × (3 × 0.2 × 1.65 × 9.81 = 9.7119) / 0.0158 = 0.4097848) = 0.6401444.
  params.setConcentration(0.2);
  EXPECT_EQ(calc.global_concentration(), 0.2);
  EXPECT_EQ(calc.velocity_from_hmean_and_cf(2, 0.0158, 0.001, NONE), U_FLU);
  params.setUsingTurbi();  // puts the advanced settings back: set it again
  params.setConcentration(0.2);
  ExpectClose(calc.velocity_from_hmean_and_cf(2, 0.0158, 0.001, NONE), 0.6401443666287958,
              "u, c = 0.2");
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// The Froude relation is u² / (he g′), and the migration equation squares it once more.
TEST_F(MeanderCalculatorTest, MigrationEquationCoefficients)
{
  params.setUsingTurbi();
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  // w 30, h 2 (he 3), u 2, cf 0.01, c 0.2: g′ = 0.2 × 1.65 × 9.81 = 3.23730.
  calc.compute_pde_parameters(30, 2, 2, 0.01, 0.2, p1, p2, p3, p4);
  const double f = calc.froude_from_hmean_and_velocity(2, 2, 0.2);
  ExpectClose(f, 0.4118658552909317, "F = 4 / 9.7119");
  EXPECT_EQ(p1, 2);
  ExpectClose(p2, 0.02 * 2 / 3, "p2 = (0.01 + 0.01) × 2 / 3");
  ExpectClose(p3, -15.0 * 2 * 2, "p3 = −15 × 2 × 2");
  // p4 = (F × F + 7 − 1) × (4 / 3 × (15 × 0.01)) = (0.1696334 + 6) × 0.2 = 1.2339267: F is
  // squared once more here.
  ExpectClose(p4, 1.2339266965509061, "p4");
}

// The fluvial forecasts of the examples: h = 2, w = 30, wl = 375, slope 0.001, e = 4e-8.
TEST_F(MeanderCalculatorTest, FluvialForecastsOfTheStockTables)
{
  const RelationCase cases[] = {
      // round(4.3035171 × (0.87 × 30 × 0.8546661) / 375, 1000) = round(0.2559946, 1000).
      {"forecast_mean_velocity_perturbation",
       [](auto& m) { return m.forecast_mean_velocity_perturbation(30, 375, U_FLU); }, 0.256},
      // R × L = 0.1 / 50 × 467 = 0.934; 1 − exp(0.256 × 1.5 × (−1.262304) / 0.934 = −0.518975).
      {"forecast_pb_proportion",
       [](auto& m) {
         return m.forecast_pb_proportion(30, 2, 874, 0.1, 50, 4e-8, 0.001, 375, NONE);
       },
       0.404871085217534},
      {"forecast_sand_proportion",
       [](auto& m) {
         return m.forecast_sand_proportion(30, 2, 874, 0.1, 50, 4e-8, 0.001, 375, NONE);
       },
       0.404871085217534},
      // 1 − exp(−30 / 467).
      {"forecast_cl_proportion", [](auto& m) { return m.forecast_cl_proportion(30, 874); },
       0.06221993400923986},
      // 0.256 × 4e-8 × 31557600.
      {"forecast_migration_rate",
       [](auto& m) { return m.forecast_migration_rate(30, 3, 4e-8, 0.001, 375, NONE); },
       0.323149824},
      // D = 2010 + 2 × 360 = 2730; 1.7 × 0.1 × 0.02 × 467 / 2730.
      {"forecast_aggradation_rate",
       [](auto& m) {
         return m.forecast_aggradation_rate(30, 2510, 2010, 0, 360, 360, 874, 0.1, 50, NONE);
       },
       0.0005816117216117217},
      // 0.256 / (4.3035171 × (30 × 0.8546661) / 375 = 0.2942456): the forecast's rounding shows.
      {"inferred_kvp", [](auto& m) { return m.inferred_kvp(0.256, 30, U_FLU, 375); },
       0.8700214316931487},
      // s 0.5, iob 0.1, λ 900: 0.6931472 × 0.1 × 480 / 0.4847247 = 68.64 → 69 → 70.
      {"tob_from_sand",
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, U_FLU, 375, 4e-8, 0.1, 900); }, 70},
      // (0.4847247 × 70 / 0.1 − 0.6931472 × 30) / 0.3465736 = (339.3073 − 20.7944) / 0.3465736
      // = 919.03.
      {"lambda_from_tob",
       [](auto& m) { return m.lambda_from_tob(0.5, 2, 30, U_FLU, 375, 4e-8, 0.1, 70); }, 919},
      // 80 × 2.39e-11 / 5.225578e-12.
      {"tav_from_width_wavelength_and_isbx",
       [](auto& m) { return m.tav_from_width_wavelength_and_isbx(30, 375, 80, 4e-8, 0.001); },
       365.8925303282372},
      // 375^−1.5 × (√0.001 × (30 × 4e-8)) = 1.3770620e-4 × 3.7947332e-8.
      {"abstract_time_factor",
       [](auto& m) { return m.abstract_time_factor(30, 375, 0.001, 4e-8); },
       5.2255781179374465e-12},
      // c = round(365.89 / 1.2 = 304.91) = 305, r = 305 / 70 = 4.357 > 1.8: 4 × 70.
      {"tlvb_from_tav_and_tob(tav, 70)",
       [](auto& m) { return m.tlvb_from_tav_and_tob(365.8925303282372, 70); }, 280},
      // d = −91.47 + 280 = 188.53; 365.89 × 280 / 188.53 = 543.42 → 543 → 500 → 500.
      {"trav_from_tav_and_tlvb(tav, 280)",
       [](auto& m) { return m.trav_from_tav_and_tlvb(365.8925303282372, 280); }, 500},
      // c = 25, r = 1.25 (not above 1.8): max(20, 25).
      {"tlvb_from_tav_and_tob(30, 20)", [](auto& m) { return m.tlvb_from_tav_and_tob(30, 20); },
       25},
      // c = round(8.33) = 8: max(20, 8).
      {"tlvb_from_tav_and_tob(10, 20)", [](auto& m) { return m.tlvb_from_tav_and_tob(10, 20); },
       20},
  };
  for (const RelationCase& c : cases) ExpectClose(c.f(calc), c.expected, c.name);
  EXPECT_EQ(calc.forecast_mean_velocity_perturbation(30, 375, U_FLU), 0.256);
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// The inferred coefficients give back those of the forecasts, in both systems.
TEST_F(MeanderCalculatorTest, InferredCoefficientsInvertTheForecasts)
{
  for (bool turbidite : {false, true}) {
    if (turbidite) params.setUsingTurbi();
    const std::string mode = turbidite ? " (turbidite)" : " (fluvial)";
    const double u =
        calc.velocity_from_hmean_and_cf(2, calc.cf_from_hmean_and_wavelength(2, 375), 0.001, NONE);
    const double pb = calc.forecast_pb_proportion(30, 2, 874, 0.1, 50, 4e-8, 0.001, 375, NONE);
    ExpectClose(calc.inferred_kmig(pb, 30, 2, u, 375, 4e-8, 874, 0.1, 50), calc.default_kmig(),
                "kmig" + mode);
    const double d = calc.apparent_diameter_extended(2510, 2010, 0, 360, 360);
    const double rate = calc.forecast_aggradation_rate(30, 2510, 2010, 0, 360, 360, 874, 0.1, 50,
                                                       NONE);
    ExpectClose(calc.inferred_kob(rate, d, 30, 874, 0.1, 50), calc.default_kob(), "kob" + mode);
    // Without the forecast's rounding to 0.001 m/s the velocity perturbation gives kvp back.
    const double t = std::pow(7.0, 0.75) * (30 * u) / 375;
    ExpectClose(calc.inferred_kvp(calc.default_kvp() * t, 30, u, 375), calc.default_kvp(),
                "kvp" + mode);
  }
  // The fluvial example's round trip, to the last bits of 0.75.
  params.setUsingFluvi();
  EXPECT_NEAR(calc.inferred_kmig(0.404871085217534, 30, 2, U_FLU, 375, 4e-8, 874, 0.1, 50), 0.75,
              4 * std::numeric_limits<double>::epsilon())
      << "fluvial example";
}

// Overbank period: capped at 10 below with the warning, whole units up to 50, tens up to 100,
// hundreds above (λ moves the raw period t = 0.142998 × (0.5 λ + 30) with the fluvial example).
TEST_F(MeanderCalculatorTest, OverbankPeriodRounding)
{
  struct Case {
    double lambda;
    double expected;
    bool warned;
    const char* raw;
  };
  const Case cases[] = {
      {42, 10, true, "7.29"},      // capped, with the warning
      {74, 10, true, "9.58"},      // rounds to 10, yet below 10: still the warning
      {85, 10, false, "10.37"},    // no warning
      {645, 50, false, "50.41"},   // 50 is not above 50
      {653, 50, false, "50.98"},   // 51 → 50
      {709, 60, false, "54.98"},   // 55 → 60: the half goes up
      {900, 70, false, "68.64"},   // 69 → 70
      {1395, 100, false, "104.03"},  // 104 → 100 → 100
      {2038, 200, false, "150.005"},  // 150 → 200 (the half goes up) → 200
      {2052, 200, false, "151.01"},   // 151 → 200 → 200
  };
  for (const Case& c : cases) {
    double t = 0;
    const double lambda = c.lambda;
    const auto lines = traced(
        [lambda](auto& m) { return m.tob_from_sand(0.5, 2, 30, U_FLU, 375, 4e-8, 0.1, lambda); },
        t);
    EXPECT_EQ(t, c.expected) << "raw " << c.raw;
    EXPECT_EQ(lines.size(), c.warned ? 1u : 0u) << "raw " << c.raw;
  }
}

// Local avulsion period: never shorter than the overbank period, a whole number of them beyond
// 1.8. Regional avulsion period: whole units up to 50, tens up to 500, hundreds above.
TEST_F(MeanderCalculatorTest, AvulsionPeriods)
{
  using Period = double (MeanderCalculator::*)(double, double) const;
  const Period tlvb = &MeanderCalculator::tlvb_from_tav_and_tob;
  const Period trav = &MeanderCalculator::trav_from_tav_and_tlvb;
  struct Case {
    Period f;
    double tav, other, expected;
    const char* why;
  };
  const Case cases[] = {
      {tlvb, 30, 20, 25, "tlvb: c 25, r 1.25: c"},
      {tlvb, 10, 20, 20, "tlvb: c 8 below tob: tob"},
      {tlvb, 24, 20, 20, "tlvb: c 20 = tob: the candidate, 20"},
      {tlvb, 45, 20, 40, "tlvb: c round(37.5) = 38, r 1.9 > 1.8: round(1.9) × 20"},
      {tlvb, 0.1, 20, 20, "tlvb: c at least 1"},
      {tlvb, 365.8925303282372, 70, 280, "tlvb: c 305, r 4.357: 4 × 70"},
      {tlvb, 30, 0, 0, "tlvb: tob 0: r infinite, the candidate NaN: tob"},
      {trav, 20, 20, 27, "trav: 400 / 15 = 26.67 → 27"},
      {trav, 0, 20, 1, "trav: 0 → at least 1"},
      {trav, 44, 55, 60, "trav: d = 44, 44 × 55 / 44 = 55 → 60: the half goes up"},
      {trav, 40, 60, 48, "trav: d = −10 + 60: 2400 / 50 = 48 is kept"},
      {trav, 520, 650, 700, "trav: d = 520, 650 → 700: the half goes up (not 600)"},
      {trav, 400, 500, 500, "trav: 200000 / 400 = 500 is not above 500: tens, 500"},
      {trav, 365.8925303282372, 280, 500, "trav: 543.42 → 543 → 500"},
  };
  for (const Case& c : cases) EXPECT_EQ((calc.*c.f)(c.tav, c.other), c.expected) << c.why;
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// Every reported failure: its exact text with its prefix at its level, and its fallback; nothing
// traced when the tracer's level is below the message's; the same fallback without a tracer.
TEST_F(MeanderCalculatorTest, FailuresTraceTheirMessageAndReturnTheirFallback)
{
  MeanderCalculator silent(&params, nullptr);
  for (FailureCase const& c : failure_cases()) {
    tracer.setTraceLevel(TL_ALL);
    capture.clear();
    EXPECT_EQ(c.f(calc), c.fallback) << c.name;
    EXPECT_EQ(capture.lines(), std::vector<std::string>{prefix(c.level) + c.text + "\n"}) << c.name;
    EXPECT_EQ(capture.levels(), std::vector<TraceLevel>{c.level}) << c.name;

    tracer.setTraceLevel(static_cast<TraceLevel>(c.level - 1));
    capture.clear();
    EXPECT_EQ(c.f(calc), c.fallback) << c.name << " (level too low)";
    EXPECT_TRUE(capture.lines().empty()) << c.name << " (level too low): " << capture.text();

    EXPECT_EQ(c.f(silent), c.fallback) << c.name << " (no tracer)";
  }
}

// The fallbacks given without a message, among them a zero overbank period for every forecast
// that divides by it.
TEST_F(MeanderCalculatorTest, SilentFallbacks)
{
  const RelationCase cases[] = {
      {"forecast_pb_proportion, obp = 0",
       [](auto& m) { return m.forecast_pb_proportion(30, 2, 874, 0.1, 0, 4e-8, 0.001, 375, NONE); },
       0},
      {"forecast_pb_proportion, obm = 0",
       [](auto& m) { return m.forecast_pb_proportion(30, 2, 874, 0, 50, 4e-8, 0.001, 375, NONE); },
       0},
      {"forecast_sand_proportion, obp = 0",
       [](auto& m) {
         return m.forecast_sand_proportion(30, 2, 874, 0.1, 0, 4e-8, 0.001, 375, NONE);
       },
       0},
      // w = λ = 0: R × L = 0.
      {"forecast_pb_proportion, R × L = 0",
       [](auto& m) { return m.forecast_pb_proportion(0, 2, 0, 0.1, 50, 4e-8, 0.001, 375, NONE); },
       0},
      {"forecast_cl_proportion, L = 0", [](auto& m) { return m.forecast_cl_proportion(0, 0); }, 0},
      {"forecast_aggradation_rate, obp = 0",
       [](auto& m) {
         return m.forecast_aggradation_rate(30, 2510, 2010, 0, 360, 360, 874, 0.1, 0, NONE);
       },
       -1},
      {"forecast_aggradation_rate, obm = 0",
       [](auto& m) {
         return m.forecast_aggradation_rate(30, 2510, 2010, 0, 360, 360, 874, 0, 50, NONE);
       },
       -1},
      {"inferred_kob, obp = 0",
       [](auto& m) { return m.inferred_kob(0.00058, 2730, 30, 874, 0.1, 0); }, -1},
      {"inferred_kob, λ × r = 0",
       [](auto& m) { return m.inferred_kob(0.00058, 2730, 30, 0, 0.1, 50); }, -1},
      {"inferred_kmig, obp = 0",
       [](auto& m) { return m.inferred_kmig(0.4, 30, 2, U_FLU, 375, 4e-8, 874, 0.1, 0); }, -1},
      // u = 0.001: u1 = 0, so m = 0.
      {"inferred_kmig, m = 0",
       [](auto& m) { return m.inferred_kmig(0.4, 30, 2, 0.001, 375, 4e-8, 874, 0.1, 50); }, -1},
      {"inferred_kvp, u = 0", [](auto& m) { return m.inferred_kvp(0.256, 30, 0, 375); }, 0},
  };
  for (const RelationCase& c : cases) {
    double result = 0;
    EXPECT_TRUE(traced(c.f, result).empty()) << c.name << ": " << capture.text();
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

// A relation called inside another keeps its own messages, in the order of the calls.
TEST_F(MeanderCalculatorTest, NestedRelationsReportInCallOrder)
{
  const std::string depth = "##  ERROR  ## : Mean channel depth cannot be negative or null\n";
  const std::string wavelength = "##  ERROR  ## : Wavelength cannot be negative or null\n";
  const std::string friction = "##  ERROR  ## : Friction coefficient cannot be negative or null\n";
  double result = -5;
  // The effective depth comes first, then the wavelength.
  EXPECT_EQ(traced([](auto& m) { return m.cf_from_hmean_and_wavelength(0, 0); }, result),
            (std::vector<std::string>{depth, wavelength}));
  EXPECT_EQ(result, 0);
  // cf (wavelength), the velocity (friction 0), the perturbation (wavelength): 0 × e × Y.
  EXPECT_EQ(traced([](auto& m) { return m.forecast_migration_rate(30, 3, 4e-8, 0.001, 0, NONE); },
                   result),
            (std::vector<std::string>{wavelength, friction, wavelength}));
  EXPECT_EQ(result, 0);
  // The effective depth is read by both steps of the migration equation that need it.
  EXPECT_EQ(traced(pde(1), result), std::vector<std::string>{});
  capture.clear();
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  calc.compute_pde_parameters(30, 0, 1, 0.0158, NONE, p1, p2, p3, p4);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{depth, depth}));
  ExpectClose(p2, 0.0158, "p2 with the default depth 2");
}

// A NaN argument is refused like a value below the threshold: it takes the error path, never a
// NaN result where a fallback is stated.
TEST_F(MeanderCalculatorTest, NotANumberTakesTheErrorPath)
{
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Relation f;
    double expected;
    std::size_t messages;
  };
  const Case cases[] = {
      {"hfloweff_from_hmean", [](auto& m) { return m.hfloweff_from_hmean(nan); }, 2, 1},
      {"cf_from_hmean_and_wavelength",
       [](auto& m) { return m.cf_from_hmean_and_wavelength(2, nan); }, 0, 1},
      {"velocity_from_hmean_and_cf",
       [](auto& m) { return m.velocity_from_hmean_and_cf(2, nan, 0.001, NONE); }, 0, 1},
      {"parabolic, x NaN: outside",
       [](auto& m) { return m.parabolic_cross_section_depth(nan, 30, 2); }, 0, 0},
      {"parabolic, h NaN: the warning",
       [](auto& m) { return m.parabolic_cross_section_depth(0, 30, nan); }, 0, 1},
      {"channel_slope, S NaN: slope itself", [](auto& m) { return m.channel_slope(0.001, nan); },
       0.001, 0},
      {"tob_from_sand, s NaN",
       [](auto& m) { return m.tob_from_sand(nan, 2, 30, U_FLU, 375, 4e-8, 0.1, 900); }, 1, 1},
      {"tob_from_sand, NaN period: capped",
       [](auto& m) { return m.tob_from_sand(0.5, 2, 30, U_FLU, 375, 4e-8, nan, 900); }, 10, 1},
      {"lambda_from_tob, s NaN",
       [](auto& m) { return m.lambda_from_tob(nan, 2, 30, U_FLU, 375, 4e-8, 0.1, 70); }, 1e30, 1},
      {"trav_from_tav_and_tlvb", [](auto& m) { return m.trav_from_tav_and_tlvb(400, nan); }, 0, 1},
      {"tlvb_from_tav_and_tob, tav NaN: tob",
       [](auto& m) { return m.tlvb_from_tav_and_tob(nan, 20); }, 20, 0},
  };
  for (const Case& c : cases) {
    double result = 0;
    EXPECT_EQ(traced(c.f, result).size(), c.messages) << c.name << ": " << capture.text();
    EXPECT_EQ(result, c.expected) << c.name;
  }
}
