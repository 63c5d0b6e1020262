// The simulator's read-outs: the answers before init, ready without a channel (draping) and with
// one; proportions and rates on hand-laid deposits; the cutoff counts; the sand-body extension
// index; the overbank parameters and the forecasts; the inference and cutoff records; the
// vertical collections; and every read-out, save and get of iSimulator and iDomain in each state
// a host meets, none of which throws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Centerline.hpp"
#include "CenterlineDisc.hpp"
#include "Channel.hpp"
#include "Core.hpp"
#include "CoreList.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "Simulator.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "iDomain.hpp"

namespace {

bool all_zero(InferenceStats const& s)
{
  return s.age == 0 && s.pb_prop == 0 && s.sand_prop == 0 && s.agg_rate == 0 &&
         s.mig_rate == 0 && s.mean_vp == 0 && s.infer_kob == 0 && s.infer_kmig == 0 &&
         s.infer_kvp == 0 && s.sinuo == 0 && s.tortuo == 0 && s.sinuo_allen == 0 &&
         s.sbext == 0 && s.wl == 0;
}

bool all_zero(TauCutStats const& s)
{
  return s.age == 0 && s.tau_cut == 0 && s.sinuo == 0 && s.sinuo_allen == 0 && s.tortuo == 0 &&
         s.wavelength == 0 && s.mean_sbext == 0;
}

// A read-out of the interface, its expected answer, and whether it warns when not ready.
struct ReadoutCase {
  char const* name;
  double (*read)(iSimulator const&);
  double expected;
  bool warns;
};

}  // namespace

// --- Before init ---------------------------------------------------------------------------------

TEST(SimulatorReadouts, BeforeInitEveryReadoutFallsBack)
{
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  const std::vector<ReadoutCase> cases = {
      {"getAge", [](iSimulator const& x) { return double(x.getAge()); }, 0, false},
      {"getSinuosity", [](iSimulator const& x) { return x.getSinuosity(); }, -1, false},
      {"getTortuosity", [](iSimulator const& x) { return x.getTortuosity(); }, -1, false},
      {"getWavelength", [](iSimulator const& x) { return x.getWavelength(); }, -1, false},
      {"getSandBodyExtension", [](iSimulator const& x) { return x.getSandBodyExtension(); }, -1,
       false},
      {"getNbCutoff", [](iSimulator const& x) { return double(x.getNbCutoff()); }, 0, false},
      {"getMeanNbCutoff", [](iSimulator const& x) { return double(x.getMeanNbCutoff()); }, 0,
       false},
      {"getMeanIsbx", [](iSimulator const& x) { return double(x.getMeanIsbx()); }, -1, true},
      {"getIsbx", [](iSimulator const& x) { return double(x.getIsbx()); }, -1, true},
      {"getPBProportion", [](iSimulator const& x) { return x.getPBProportion(); }, 0, true},
      {"getSandProportion", [](iSimulator const& x) { return x.getSandProportion(); }, 0, true},
      {"getAggradationRate", [](iSimulator const& x) { return x.getAggradationRate(); }, 0, true},
      {"getMigrationRate", [](iSimulator const& x) { return x.getMigrationRate(); }, 0, true},
      {"getMeanVelocityPerturbation",
       [](iSimulator const& x) { return x.getMeanVelocityPerturbation(); }, 0, true},
  };
  for (ReadoutCase const& c : cases) {
    capture.clear();
    EXPECT_EQ(c.read(*s), c.expected) << c.name;
    // The readiness test with the warning traces it once; the others trace nothing.
    EXPECT_EQ(capture.text(), c.warns ? not_ready_warning : "") << c.name;
  }
  capture.clear();
  EXPECT_TRUE(all_zero(s->getInferenceStats()));
  EXPECT_TRUE(all_zero(s->getTauCutStats()));
  EXPECT_EQ(capture.text(), "");

  // The list is emptied; true with nothing in it.
  CoreList cores = core_list({well_core(0, 0)});
  EXPECT_TRUE(s->getVCollections(cores, 1, 1, 2, 2, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  EXPECT_TRUE(cores.empty());
  EXPECT_EQ(capture.text(), not_ready_warning);
}

// --- Ready without a channel -----------------------------------------------------------------------

TEST(SimulatorReadouts, DrapingWithoutChannelGivesTheNoChannelMarks)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  s->getParameters()->setParam(KEY_AG_TYPE, AGG_DR);
  ASSERT_EQ(s->getChannel(), nullptr);
  EXPECT_EQ(s->getMeanVelocityPerturbation(), 0);
  EXPECT_EQ(s->getMigrationRate(), 0);
  EXPECT_EQ(s->getSinuosity(), -1);
  EXPECT_EQ(s->getTortuosity(), -1);
  EXPECT_EQ(s->getWavelength(), -1);
  EXPECT_EQ(s->getSandBodyExtension(), -1);
  EXPECT_EQ(s->getIsbx(), -1);
  s->_isbx_history = {40, 60};
  EXPECT_EQ(s->getMeanIsbx(), -1);  // a history, but no channel
  // Draping has no overbank period: both proportions forecast all sand, no aggradation rate.
  EXPECT_EQ(s->computePBPropForecasting(), 1);
  EXPECT_EQ(s->computeSandPropForecasting(), 1);
  EXPECT_EQ(s->getForecastSand(), 1);
  EXPECT_EQ(s->computeAggradationRateForecasting(), 0);
  EXPECT_EQ(s->getForecastAggradationRate(), 0);
  EXPECT_EQ(capture.text(), "");
}

// --- Proportions and rates -------------------------------------------------------------------------

TEST(SimulatorReadouts, ProportionsAndAggradationRateOfLaidDeposits)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  // Every pillar: 1 m channel lag, 3 m point bar, 4 m overbank: V = 8 m per pillar.
  lay_everywhere(*s, FACIES_CL_ID, 1.0);
  lay_everywhere(*s, FACIES_PB_ID, 3.0);
  lay_everywhere(*s, FACIES_OB_ID, 4.0);
  EXPECT_NEAR(s->getPBProportion(), 3.0 / 8, 1e-12);          // 0.375
  EXPECT_NEAR(s->getSandProportion(), (3.0 + 1.0) / 8, 1e-12);  // 0.5: the channel lag counts
  // Age 0: the mean thickness itself; age 4: 8 / 4 = 2 m per iteration.
  EXPECT_NEAR(s->getAggradationRate(), 8.0, 1e-12);
  s->_network->iteration(4);
  EXPECT_NEAR(s->getAggradationRate(), 2.0, 1e-12);
  EXPECT_EQ(s->getAge(), 4u);
  EXPECT_EQ(capture.text(), "");
}

TEST(SimulatorReadouts, CutoffCounts)
{
  auto s = ready_simulator();
  struct Case {
    char const* name;
    int cutoffs, sum, avulsions;
    int mean;
  };
  const std::vector<Case> cases = {
      {"no avulsion yet", 4, 0, 0, -1},
      {"10 cutoffs over 3 avulsions, truncated", 2, 10, 3, 3},  // 10 / 3 = 3.33
      {"11 over 2", 0, 11, 2, 5},                               // 5.5 truncated
  };
  for (Case const& c : cases) {
    s->_network->nb_cutoff(c.cutoffs);
    s->_network->nb_cutoff_sum(c.sum);
    s->_network->nb_avulsion(c.avulsions);
    EXPECT_EQ(s->getNbCutoff(), c.cutoffs) << c.name;
    EXPECT_EQ(s->getMeanNbCutoff(), c.mean) << c.name;
  }
}

// --- Sand-body extension index ----------------------------------------------------------------------

TEST(SimulatorReadouts, IsbxOfRatioKeepsBothTruncations)
{
  struct Case {
    char const* name;
    double ratio;
    bool turbidite;
    int isbx;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      // a = trunc(100 (r − lo)); 2 trunc(a / (hi − lo)).
      {"fluvial lo 0.15", 0.15, false, 0},        // a = 0
      {"fluvial 0.2", 0.2, false, 40},            // a = trunc(5.000…02) = 5; 5 / 0.25 = 20
      {"fluvial 0.3", 0.3, false, 120},           // a = 15; 15 / 0.25 = 60
      {"fluvial hi 0.4", 0.4, false, 200},        // a = 25; 25 / 0.25 = 100
      {"fluvial below lo", 0.1, false, -32},      // a = trunc(−4.99…) = −4; −4 / 0.25 = −16
      {"turbidite lo 0.25", 0.25, true, 0},       // a = 0
      {"turbidite 0.3", 0.3, true, 80},           // a = trunc(4.99…) = 4; 4 / 0.1 = 40.0…01
      {"turbidite hi 0.35", 0.35, true, 180},     // a = trunc(9.99…8) = 9; 9 / 0.1 = 90.0…01
      {"no wavelength: not a number", nan, false, -1},
      {"no wavelength: infinite", inf, false, -1},
      {"beyond the int range", 1e12, false, -1},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Simulator::isbx_of_ratio(c.ratio, c.turbidite), c.isbx) << c.name;
}

TEST(SimulatorReadouts, WithAChannelTheMeasuresAreTheChannels)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Channel* ch = channel_down_the_plane(*s);
  ASSERT_NE(ch, nullptr);
  capture.clear();
  EXPECT_EQ(s->getSinuosity(), ch->compute_real_sinuosity(false, nullptr));
  EXPECT_EQ(s->getTortuosity(), ch->compute_real_tortuosity(true, s->_domain.get()));
  EXPECT_EQ(s->getWavelength(), ch->compute_real_wavelength());
  EXPECT_EQ(s->getSandBodyExtension(), ch->compute_sand_body_extension());
  EXPECT_EQ(s->getIsbx(), Simulator::isbx_of_ratio(ch->compute_sand_body_extension() /
                                                        ch->compute_real_wavelength(),
                                                    false));
  const double vp = ch->mean_velocity_perturbation();
  EXPECT_EQ(s->getMeanVelocityPerturbation(), vp);
  // erod_year(E) × vp, E × 31557600 s.
  EXPECT_DOUBLE_EQ(s->getMigrationRate(),
                   s->getParameters()->getParamDouble(KEY_EROD_COEF) * 31557600.0 * vp);

  // The mean of the sampled indices, half away from zero: (10 + 11) / 2 = 10.5 gives 11.
  EXPECT_EQ(s->getMeanIsbx(), -1);  // no sample yet
  s->_isbx_history = {10, 11};
  EXPECT_EQ(s->getMeanIsbx(), 11);
  s->_isbx_history = {10, 11, 10};  // 10.33
  EXPECT_EQ(s->getMeanIsbx(), 10);
  EXPECT_EQ(capture.text(), "");
}

// --- Overbank parameters and forecasts ---------------------------------------------------------------

TEST(SimulatorReadouts, OverbankMeanAndPeriodByTheirKeys)
{
  auto s = ready_simulator();
  iParameters& p = *s->getParameters();
  p.setParam(KEY_AG_OB_CONST, 0.3);
  p.setParam(KEY_AG_OB_MIN, 0.2);
  p.setParam(KEY_AG_OB_MAX, 0.6);
  p.setParam(KEY_AG_OB_NORM_MEAN, 0.7);
  p.setParam(KEY_AG_OB_LOGNORM_MEAN, 0.9);
  struct MeanCase {
    int dist;
    double mean;
  };
  for (MeanCase const& c : std::vector<MeanCase>{
           {DIST_CONSTANT, 0.3}, {DIST_UNIFORM, 0.4}, {DIST_NORMAL, 0.7}, {DIST_LOGNORMAL, 0.9}}) {
    p.setParam(KEY_AG_OB_DIST, c.dist);
    EXPECT_NEAR(s->getObDistMean(), c.mean, 1e-15) << c.dist;  // uniform: (0.2 + 0.6) / 2
  }

  p.setParam(KEY_AG_OB_PERIOD, 40);
  p.setParam(KEY_AG_OB_POISSON, 70);
  struct PeriodCase {
    int type, freq;
    double period;
  };
  for (PeriodCase const& c : std::vector<PeriodCase>{{AGG_OB, FREQ_PERIODIC, 40},
                                                     {AGG_OB, FREQ_POISSON, 70},
                                                     {AGG_OB, FREQ_NEVER, 0},
                                                     {AGG_DR, FREQ_PERIODIC, 0},
                                                     {AGG_ER, FREQ_POISSON, 0}}) {
    p.setParam(KEY_AG_TYPE, c.type);
    p.setParam(KEY_AG_OB_FREQ, c.freq);
    EXPECT_EQ(s->getObPeriod(), c.period) << c.type << " " << c.freq;
  }
}

TEST(SimulatorReadouts, ForecastsTakeTheirParameters)
{
  SimulatorPtr host = create_simulator();  // no readiness needed
  auto* s = dynamic_cast<Simulator*>(host.get());
  ASSERT_NE(s, nullptr);
  iParameters& p = *s->getParameters();
  MeanderCalculator const& calc = *s->getMeanderCalculator();
  p.setParam(KEY_AG_TYPE, AGG_OB);
  p.setParam(KEY_AG_OB_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AG_OB_PERIOD, 50);
  p.setParam(KEY_AG_OB_DIST, DIST_CONSTANT);
  p.setParam(KEY_AG_OB_CONST, 0.5);
  const double w = p.getParamDouble(KEY_CHNL_WIDTH);
  const double hmax = p.getParamDouble(KEY_CHNL_MAX_DEPTH);
  const double wl = p.getParamDouble(KEY_CHNL_WAVELENGTH);
  const double slope = p.getParamDouble(KEY_DOMAIN_SLOPE);
  const double e = p.getParamDouble(KEY_EROD_COEF);
  const double t = p.getParamDouble(KEY_AG_EXP_DEC_THICK);
  const double hmean = hmax * 2 / 3;
  const double u = calc.velocity_from_hmean_and_cf(
      hmean, calc.cf_from_hmean_and_wavelength(hmean, wl), slope, QV_UNKNOWN_REAL_VALUE);

  // The migration rate from the maximum depth itself, not the mean depth.
  EXPECT_EQ(s->getForecastMigrationRate(),
            calc.forecast_migration_rate(w, hmax, e, slope, wl, QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(s->getForecastMeanVelocityPerturbation(),
            calc.forecast_mean_velocity_perturbation(w, wl, u));
  EXPECT_EQ(s->computePBPropForecasting(),
            calc.forecast_pb_proportion(w, hmean, t, 0.5, 50, e, slope, wl,
                                        QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(s->getForecastSand(), calc.forecast_sand_proportion(w, hmean, t, 0.5, 50, e, slope,
                                                                wl, QV_UNKNOWN_REAL_VALUE));
  // The domain's extent and the margins of CHNL_MARGIN widths on each side.
  const double margin = p.getParamDouble(KEY_CHNL_MARGIN) * w;
  const double r = calc.relative_flow_direction(p.getParamDouble(KEY_DOMAIN_GRID_DIR),
                                                p.getParamDouble(KEY_CHNL_FLW_DIR));
  EXPECT_EQ(s->getForecastAggradationRate(),
            calc.forecast_aggradation_rate(
                w, p.getParamDouble(KEY_DOMAIN_DX) * p.getParamInt(KEY_DOMAIN_NX),
                p.getParamDouble(KEY_DOMAIN_DY) * p.getParamInt(KEY_DOMAIN_NY), r, margin, margin,
                t, 0.5, 50, QV_UNKNOWN_REAL_VALUE));
  EXPECT_GT(s->getForecastAggradationRate(), 0);
  EXPECT_LT(s->getForecastSand(), 1);
}

// --- Records -----------------------------------------------------------------------------------------

TEST(SimulatorReadouts, InferenceStatsGatherTheReadouts)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  lay_everywhere(*s, FACIES_CL_ID, 1.0);
  lay_everywhere(*s, FACIES_PB_ID, 3.0);
  lay_everywhere(*s, FACIES_OB_ID, 4.0);
  s->_network->iteration(4);
  const InferenceStats stats = s->getInferenceStats();
  EXPECT_EQ(stats.age, 4u);
  EXPECT_NEAR(stats.pb_prop, 0.375, 1e-12);
  EXPECT_NEAR(stats.sand_prop, 0.5, 1e-12);
  EXPECT_NEAR(stats.agg_rate, 2.0, 1e-12);
  // No channel: no migration, the channel measures -1, Allen's sinuosity 0 (tortuosity ≤ 0).
  EXPECT_EQ(stats.mig_rate, 0);
  EXPECT_EQ(stats.mean_vp, 0);
  EXPECT_EQ(stats.sinuo, -1);
  EXPECT_EQ(stats.tortuo, -1);
  EXPECT_EQ(stats.sinuo_allen, 0);
  EXPECT_EQ(stats.sbext, -1);
  EXPECT_EQ(stats.wl, -1);
  // The inferred coefficients of those observations, from the calculator.
  MeanderCalculator const& calc = *s->_calc;
  iParameters const& p = *s->getParameters();
  const double w = p.getParamDouble(KEY_CHNL_WIDTH);
  const double wl = p.getParamDouble(KEY_CHNL_WAVELENGTH);
  const double hmean = p.getParamDouble(KEY_CHNL_MAX_DEPTH) * 2 / 3;
  const double u = calc.velocity_from_hmean_and_cf(hmean,
                                                   calc.cf_from_hmean_and_wavelength(hmean, wl),
                                                   p.getParamDouble(KEY_DOMAIN_SLOPE), 1e30);
  EXPECT_EQ(stats.infer_kvp, calc.inferred_kvp(0, w, u, wl));
  EXPECT_EQ(stats.infer_kmig,
            calc.inferred_kmig(stats.pb_prop, w, hmean, u, wl, p.getParamDouble(KEY_EROD_COEF),
                               p.getParamDouble(KEY_AG_EXP_DEC_THICK), s->getObDistMean(),
                               s->getObPeriod()));
  EXPECT_NE(stats.infer_kob, 0);
}

TEST(SimulatorReadouts, TauCutStatsOnceACutoffIsCounted)
{
  auto s = ready_simulator();
  TauCutStats record;
  record.age = 12;
  record.tau_cut = 0.5;
  record.sinuo = 1.7;
  record.wavelength = 300;
  s->_network->tau_cut(record);
  EXPECT_TRUE(all_zero(s->getTauCutStats()));  // no counted cutoff
  s->_network->nb_cutoff(1);
  const TauCutStats copy = s->getTauCutStats();
  EXPECT_EQ(copy.age, 12u);
  EXPECT_EQ(copy.tau_cut, 0.5);
  EXPECT_EQ(copy.sinuo, 1.7);
  EXPECT_EQ(copy.wavelength, 300);
}

TEST(SimulatorReadouts, VCollectionsOfANodeRange)
{
  auto s = ready_simulator();
  lay_everywhere(*s, FACIES_PB_ID, 2.0);
  CoreList cores = core_list({well_core(0, 0)});
  // Nodes 1..2 by 1..3 (1-based): six cores, the earlier content gone.
  EXPECT_TRUE(s->getVCollections(cores, 1, 1, 2, 3, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  ASSERT_EQ(cores.size(), 6u);
  for (Core const& c : cores) EXPECT_NEAR(c.max_height(COMP_SAND), 2.0, 1e-12);
  // The corners are 1-based and inclusive, clipped to the grid of nx × ny nodes: the whole grid
  // is (1, 1, nx, ny); the 0-based corners of the whole grid, (0, 0, nx − 1, ny − 1), leave out
  // its last column and row; row 0 holds no node. The first core is node (1, 1), the 0-based
  // pillar (0, 0).
  iDomain const& d = *s->getDomain();
  const int nx = d.getNbNodeX();
  const int ny = d.getNbNodeY();
  struct Box {
    const char* name;
    int i0, j0, i1, j1;
    std::size_t cores;
  };
  const Box boxes[] = {
      {"the whole grid, 1-based", 1, 1, nx, ny, std::size_t(nx) * std::size_t(ny)},
      {"0-based corners", 0, 0, nx - 1, ny - 1, std::size_t(nx - 1) * std::size_t(ny - 1)},
      {"row 0", 0, 0, nx - 1, 0, 0},
  };
  for (Box const& b : boxes) {
    EXPECT_TRUE(s->getVCollections(cores, b.i0, b.j0, b.i1, b.j1, QV_UNKNOWN_REAL_VALUE,
                                   QV_UNKNOWN_REAL_VALUE))
        << b.name;
    EXPECT_EQ(cores.size(), b.cores) << b.name;
    if (!cores.empty()) {
      EXPECT_TRUE(cores.begin()->top_location() == d.getGeoPointFromGrid(0, 0)) << b.name;
    }
  }
}

// --- Every read-out, save and get in each state a host meets ---------------------------------

namespace {

// A state of a simulation as a host holds it, and how to reach it (files under folder).
struct HostState {
  char const* name;
  SimulatorPtr (*reach)(std::string const& folder);
};

// A read-out, save or get of iSimulator (read, given a file name it may write) or of iDomain
// (read_domain; "null" without a domain), its answer as a code (see answer_code), and the code
// expected in each state of the test's list, in its order, separated by blanks. Plain function
// pointers: as std::function, the same lambdas took the sanitizer build three times as long to
// compile.
struct HostRead {
  HostRead(char const* n, std::string (*r)(iSimulator&, std::string const&), char const* e)
    : name(n), read(r), expected(e)
  {
  }
  HostRead(char const* n, std::string (*r)(iDomain&), char const* e)
    : name(n), read_domain(r), expected(e)
  {
  }
  char const* name;
  std::string (*read)(iSimulator&, std::string const& file) = nullptr;
  std::string (*read_domain)(iDomain&) = nullptr;
  char const* expected;
};

// The axis order of the grids the rows write.
constexpr char host_order[] = "+Y +X +Z";

// A real's answer: "nan", "0", "-1", "u" (1e30 or more), "+" (above 0), "-" (below 0).
std::string answer_code(double x)
{
  if (std::isnan(x)) return "nan";
  if (x == 0) return "0";
  if (x == -1) return "-1";
  if (x >= QV_UNKNOWN_REAL_VALUE) return "u";
  return x > 0 ? "+" : "-";
}

// An int's answer, 2147483647 (the undefined int) as "u".
std::string answer_code(int x) { return x == QV_UNKNOWN_INT_VALUE ? "u" : answer_code(double(x)); }

// A success flag: "T" or "F"; "T?" for true without the file it should have written.
std::string answer_code(bool done, std::string const& file = std::string())
{
  if (!done) return "F";
  return file.empty() || std::filesystem::exists(file) ? "T" : "T?";
}

// The simulation of the states below, seed 1234, in the system and with the aggradation type
// given: 30 x 20 nodes 10 m apart with margins of 2 channel widths (60 m) for the river, 100 m
// apart with margins of 1 width (800 m) for the turbidite channel, so that the extended grids
// stay small.
SimulatorPtr host_simulation(bool turbidite, int aggradation_type)
{
  SimulatorPtr s = create_simulator();
  s->getTracer()->setTraceLevel(TL_NONE);
  iParameters& p = *s->getParameters();
  if (turbidite) p.setUsingTurbi();  // the system's defaults first
  use_small_domain(p);
  if (turbidite) {
    p.setParam(KEY_DOMAIN_DX, 100);
    p.setParam(KEY_DOMAIN_DY, 100);
    p.setParam(KEY_CHNL_MARGIN, 1);
  }
  p.setParam(KEY_SIM_SEED, 1234);
  p.setParam(KEY_AG_TYPE, aggradation_type);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// host_simulation after a run of that many years.
SimulatorPtr host_run(bool turbidite, int aggradation_type, unsigned int years)
{
  SimulatorPtr s = host_simulation(turbidite, aggradation_type);
  EXPECT_EQ(s->launch(years), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// A copy of source, the source deleted at once.
SimulatorPtr host_copy(SimulatorPtr source)
{
  SimulatorPtr copy(iSimulator::duplicateSimulator(source.get()));
  EXPECT_NE(copy, nullptr);
  return copy;
}

// The courses of refused_courses.
enum class Refused { far, one_place, far60, high_bed };

// host_run of a river for 30 years, then the replacement of its channel by a course refused
// (refused_courses, written into folder), in memory or from its file; the high bed with its
// elevations kept.
SimulatorPtr host_refused(std::string const& folder, Refused course, bool from_file)
{
  SimulatorPtr s = host_run(false, AGG_OB, 30);
  const RefusedCourses c = refused_courses(folder, 95);
  Centerline const* const lines[] = {&c.far, &c.one_place, &c.far60, &c.high_bed};
  std::string const* const files[] = {&c.far_file, &c.one_place_file, &c.far60_file,
                                      &c.high_bed_file};
  const auto k = static_cast<std::size_t>(course);
  const bool keep = course == Refused::high_bed;
  if (from_file)
    EXPECT_FALSE(s->replaceCenterlineFromFile(*files[k], keep, false));
  else
    EXPECT_FALSE(s->replaceCenterline(*lines[k], keep, false));
  return s;
}

// A simulation left by a batch run that stopped on a limit (launchBatch of the text, written
// into folder, its topography written there too; the batch fails).
SimulatorPtr host_stopped(std::string const& folder, std::string const& batch)
{
  SimulatorPtr s = create_simulator();
  s->getTracer()->setTraceLevel(TL_NONE);
  const std::string file = folder + "/a.batch";
  write_text(file, "[GLOBAL]\nTOPO_FILE = " + folder + "/topo.t2q\n" + batch);
  EXPECT_EQ(s->launchBatch(file), STE_UNKNOWN_ERROR) << batch;
  return s;
}

}  // namespace

// Regression: the extrapolated true topography threw the domain's invariant ("false failed at
// [src/kernel/Domain.cpp, ...]") out of the interface while the border elevations were not
// computed: right after init, after draping runs in either system and on their copies. The rows
// call every read-out, save and get of iSimulator and iDomain in each state a host meets, with
// ordinary arguments, and say what each answers; none may throw, and none traces an invariant.
TEST(SimulatorReadouts, NoReadoutSaveOrGetThrowsInAnyState)
{
  ScratchDir dir;
  const std::vector<HostState> states = {
      {"created", [](std::string const&) {
         SimulatorPtr s = create_simulator();
         s->getTracer()->setTraceLevel(TL_NONE);
         return s;
       }},
      {"initialised", [](std::string const&) { return host_simulation(false, AGG_OB); }},
      {"after a fluvial draping run",
       [](std::string const&) { return host_run(false, AGG_DR, 20); }},
      {"after a turbidite draping run",
       [](std::string const&) { return host_run(true, AGG_DR, 20); }},
      {"after a channel run", [](std::string const&) { return host_run(false, AGG_OB, 30); }},
      {"restored", [](std::string const& folder) {
         SimulatorPtr source = host_run(false, AGG_OB, 30);
         std::filesystem::create_directories(folder + "/snap");
         EXPECT_TRUE(source->save(folder + "/snap"));
         SimulatorPtr s = create_simulator();
         s->getTracer()->setTraceLevel(TL_NONE);
         EXPECT_TRUE(s->load(folder + "/snap")) << s->getLastMessage();
         return s;
       }},
      {"channel abandoned", [](std::string const&) {
         SimulatorPtr s = host_run(false, AGG_OB, 30);
         EXPECT_TRUE(s->abandonChannel());
         return s;
       }},
      {"during a turbidite fill", [](std::string const&) {
         SimulatorPtr s = host_run(true, AGG_OB, 30);
         s->getParameters()->setParam(KEY_AG_TYPE, AGG_CF);
         EXPECT_EQ(s->launch(5), STE_NO_ERROR) << s->getLastMessage();
         return s;
       }},
      {"a copy after a channel run",
       [](std::string const&) { return host_copy(host_run(false, AGG_OB, 30)); }},
      {"a copy after a draping run",
       [](std::string const&) { return host_copy(host_run(false, AGG_DR, 20)); }},
      // Regression: a refused course was taken, and left a channel of one point (or of no
      // length) that threw out of getSinuosity and getInferenceStats ("d > 0. failed at
      // [src/kernel/Channel.cpp, line: 113]") and broke every later launch.
      {"a course refused, 100 km upstream",
       [](std::string const& folder) { return host_refused(folder, Refused::far, false); }},
      {"a course refused, 100 km upstream, from a file",
       [](std::string const& folder) { return host_refused(folder, Refused::far, true); }},
      {"a course refused, four points at one place",
       [](std::string const& folder) { return host_refused(folder, Refused::one_place, false); }},
      {"a course refused, four points at one place, from a file",
       [](std::string const& folder) { return host_refused(folder, Refused::one_place, true); }},
      // Regression: from 16 points on, a course wholly beyond a border line was taken, and the
      // next run stopped on it and left a channel of one point.
      {"a course refused, 60 points 100 km upstream",
       [](std::string const& folder) { return host_refused(folder, Refused::far60, false); }},
      {"a course refused, 60 points 100 km upstream, from a file",
       [](std::string const& folder) { return host_refused(folder, Refused::far60, true); }},
      // Regression: refused once the channel was given up, leaving none and changed pillars.
      {"a course refused, a bed 1e20 m high",
       [](std::string const& folder) { return host_refused(folder, Refused::high_bed, false); }},
      {"a course refused, a bed 1e20 m high, from a file",
       [](std::string const& folder) { return host_refused(folder, Refused::high_bed, true); }},
      // Regression: a run that stopped on a limit while the follow-up trimmed the channel's ends
      // left a channel of one point (throws out of getSinuosity, every later launch on "_first !=
      // _last failed at [src/kernel/Channel.cpp, line: 72]"). A domain 26 m along the flow, its
      // slope and erodibility high: the channel migrates past the downstream border line whole
      // within a few years and the run stops on the course's limit; the channel goes with it.
      {"a run stopped on the course at the border lines",
       [](std::string const& folder) {
         return host_stopped(folder,
                             "FORCE_SIMU = 1\n[NEW_SEQ]\nDOMAIN_NX = 26\nDOMAIN_NY = 25\n"
                             "DOMAIN_DX = 1\nDOMAIN_DY = 76.6333\nCHNL_MAX_DEPTH = 1.61035\n"
                             "CHNL_WAVELENGTH = 8796.72\nDOMAIN_SLOPE = 0.0336612\n"
                             "CHNL_MARGIN = 1\nEROD_COEF = 1.688e-07\nLAUNCH_IT = 50\n");
       }},
      // A turbidite channel 800 m wide on lags of 1 m along the flow and 200 m across: the course
      // laid turns back within one width all along, and the run stops on the meander cutoffs'
      // limit at its first iteration, before they take anything: the channel stays.
      {"a run stopped on the meander cutoffs",
       [](std::string const& folder) {
         return host_stopped(folder,
                             "USE_TURBIDITE = 1\n[NEW_SEQ]\nDOMAIN_NX = 40\nDOMAIN_NY = 40\n"
                             "DOMAIN_DX = 1\nSIM_SEED = 1\nLAUNCH_IT = 50\n");
       }},
  };
  // The columns: created, initialised, fluvial draping, turbidite draping, channel run,
  // restored, abandoned, turbidite fill, copy of a channel run, copy of a draping run, the
  // channel run after each refused course (as the channel run: the refusal kept the channel and
  // the pillars), the run stopped on the course at the border lines (no channel: the channel
  // trimmed past the line went; its parameters out of range, a launch without FORCE_SIMU refuses
  // them, 6) and the run stopped on the meander cutoffs (its channel kept, at age 0; the next
  // launch stops on the same limit, 1).
  const std::vector<HostRead> rows = {
      {"printVersion",
       [](iSimulator& s, std::string const&) {
         s.printVersion();
         return std::string("-");
       },
       "- - - - - - - - - - - - - - - - - - - -"},
      {"getUpperLimitRatio",
       [](iSimulator& s, std::string const&) { return answer_code(s.getUpperLimitRatio()); },
       "u u u u u u u u u u u u u u u u u u u u"},
      {"getForecastSand",
       [](iSimulator& s, std::string const&) { return answer_code(s.getForecastSand()); },
       "+ + + + + + + + + + + + + + + + + + + +"},
      {"getForecastAggradationRate",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getForecastAggradationRate());
       },
       "+ + 0 0 + + + 0 + 0 + + + + + + + + + +"},
      {"getForecastMigrationRate",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getForecastMigrationRate());
       },
       "+ + + + + + + + + + + + + + + + + + + +"},
      {"getForecastMeanVelocityPerturbation",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getForecastMeanVelocityPerturbation());
       },
       "+ + + + + + + + + + + + + + + + + + + +"},
      {"getPBProportion",
       [](iSimulator& s, std::string const&) { return answer_code(s.getPBProportion()); },
       "0 0 0 0 0 0 0 + 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"getSandProportion",
       [](iSimulator& s, std::string const&) { return answer_code(s.getSandProportion()); },
       "0 0 0 0 0 0 0 + 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"getAggradationRate",
       [](iSimulator& s, std::string const&) { return answer_code(s.getAggradationRate()); },
       "0 0 0 0 + + + + + 0 + + + + + + + + 0 0"},
      {"getMigrationRate",
       [](iSimulator& s, std::string const&) { return answer_code(s.getMigrationRate()); },
       "0 0 0 0 + + 0 + + 0 + + + + + + + + 0 +"},
      {"getMeanVelocityPerturbation",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getMeanVelocityPerturbation());
       },
       "0 0 0 0 + + 0 + + 0 + + + + + + + + 0 +"},
      {"getSinuosity",
       [](iSimulator& s, std::string const&) { return answer_code(s.getSinuosity()); },
       "-1 -1 -1 -1 + + -1 + + -1 + + + + + + + + -1 +"},
      {"getTortuosity",
       [](iSimulator& s, std::string const&) { return answer_code(s.getTortuosity()); },
       "-1 -1 -1 -1 + + -1 + + -1 + + + + + + + + -1 +"},
      {"getWavelength",
       [](iSimulator& s, std::string const&) { return answer_code(s.getWavelength()); },
       "-1 -1 -1 -1 + + -1 + + -1 + + + + + + + + -1 +"},
      {"getSandBodyExtension",
       [](iSimulator& s, std::string const&) { return answer_code(s.getSandBodyExtension()); },
       "-1 -1 -1 -1 + + -1 + + -1 + + + + + + + + -1 +"},
      {"getIsbx", [](iSimulator& s, std::string const&) { return answer_code(s.getIsbx()); },
       "-1 -1 -1 -1 + + -1 0 + -1 + + + + + + + + -1 -"},
      {"getMeanIsbx",
       [](iSimulator& s, std::string const&) { return answer_code(s.getMeanIsbx()); },
       "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
      {"getNbCutoff",
       [](iSimulator& s, std::string const&) { return answer_code(s.getNbCutoff()); },
       "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"getMeanNbCutoff",
       [](iSimulator& s, std::string const&) { return answer_code(s.getMeanNbCutoff()); },
       "0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
      {"getDomain",
       [](iSimulator& s, std::string const&) { return answer_code(s.getDomain() != nullptr); },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getParameters",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getParameters() != nullptr);
       },
       "T T T T T T T T T T T T T T T T T T T T"},
      {"getMeanderCalculator",
       [](iSimulator& s, std::string const&) {
         return answer_code(s.getMeanderCalculator() != nullptr);
       },
       "T T T T T T T T T T T T T T T T T T T T"},
      {"getTracer",
       [](iSimulator& s, std::string const&) { return answer_code(s.getTracer() != nullptr); },
       "T T T T T T T T T T T T T T T T T T T T"},
      {"getChannel",
       [](iSimulator& s, std::string const&) { return answer_code(s.getChannel() != nullptr); },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"getCurrentEP",
       [](iSimulator& s, std::string const&) { return answer_code(s.getCurrentEP()); },
       "0 + + + + + + + + + + + + + + + + + + +"},
      {"getCurrentSeed",
       [](iSimulator& s, std::string const&) { return answer_code(s.getCurrentSeed()); },
       "+ + + + + + + + + + + + + + + + + + + +"},
      {"getAge",
       [](iSimulator& s, std::string const&) { return answer_code(int(s.getAge())); },
       "0 0 + + + + + + + + + + + + + + + + + 0"},
      {"saveCenterline",
       [](iSimulator& s, std::string const& f) { return answer_code(s.saveCenterline(f), f); },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"saveCenterlineDisc",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveCenterlineDisc(f, 1.0), f);
       },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"getCenterline",
       [](iSimulator& s, std::string const&) {
         Centerline c;
         return answer_code(s.getCenterline(c));
       },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"saveTopo",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveTopo(f, GFF_T2Q, host_order, true, QV_UNKNOWN_INT_VALUE), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveTopo at age 5",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveTopo(f, GFF_GSLIB, "+X +Y +Z", false, 5), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getTopo",
       [](iSimulator& s, std::string const&) {
         Topo t;
         return answer_code(s.getTopo(t, true, QV_UNKNOWN_INT_VALUE));
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveExtraTopo true, 0 margins",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveExtraTopo(f, 0, true), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveExtraTopo true, 1 margin",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveExtraTopo(f, 1, true), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveExtraTopo modified, 2 margins",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveExtraTopo(f, 2, false), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveExtraTopo true, 2 margins, after the modified one",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveExtraTopo(f, 2, true), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveExtraTopo true, 2000000000 margins (refused)",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveExtraTopo(f, 2000000000, true), f);
       },
       "F F F F F F F F F F F F F F F F F F F F"},
      {"saveEMap",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveEMap(f, GFF_T2Q, host_order), f);
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getEMap",
       [](iSimulator& s, std::string const&) {
         EMap m;
         return answer_code(s.getEMap(m));
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveEMapBuiltFromCenterline",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveEMapBuiltFromCenterline(f, 4e-8, 1, 1, GFF_T2Q, host_order), f);
       },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"getEMapBuiltFromCenterline",
       [](iSimulator& s, std::string const&) {
         EMap m;
         return answer_code(s.getEMapBuiltFromCenterline(m, 4e-8, 1, 1));
       },
       "F F F F T T F T T F T T T T T T T T F T"},
      {"getUpperLimit",
       [](iSimulator& s, std::string const&) {
         Topo t;
         return answer_code(s.getUpperLimit(t));
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getWell",
       [](iSimulator& s, std::string const&) {
         Core c;
         return answer_code(s.getWell(3, 3, c, open_bound, open_bound));
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getWellAt",
       [](iSimulator& s, std::string const&) {
         return answer_code(int(s.getWellAt(30, 30, open_bound, open_bound).samples().size()));
       },
       "0 0 0 0 + + + + + 0 + + + + + + + + 0 0"},
      {"saveWell of no such well",
       [](iSimulator& s, std::string const& f) { return answer_code(s.saveWell("W", f), f); },
       "F F F F F F F F F F F F F F F F F F F F"},
      {"saveDomain",
       [](iSimulator& s, std::string const& f) { return answer_code(s.saveDomain(f), f); },
       "F T T T T T T F T T T T T T T T T T T T"},
      {"saveWells",
       [](iSimulator& s, std::string const& f) {
         std::filesystem::create_directories(f);
         return answer_code(s.saveWells(f), f + "/wells.txt");
       },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveParams",
       [](iSimulator& s, std::string const& f) { return answer_code(s.saveParams(f), f); },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"saveDynamicParams",
       [](iSimulator& s, std::string const& f) { return answer_code(s.saveDynamicParams(f), f); },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"save",
       [](iSimulator& s, std::string const& f) {
         std::filesystem::create_directories(f);
         return answer_code(s.save(f), f + "/simu.dat");
       },
       "F T T T T T T F T T T T T T T T T T T T"},
      {"saveHistogram",
       [](iSimulator& s, std::string const& f) {
         return answer_code(s.saveHistogram(f, 0.1, QV_UNKNOWN_INT_VALUE), f);
       },
       "F F F F T T T T T F T T T T T T T T T F"},
      {"savePointsSet",
       [](iSimulator& s, std::string const& f) { return answer_code(s.savePointsSet(f, 5), f); },
       "F T T T T T T T T T T T T T T T T T T T"},
      {"getLastMessage",
       [](iSimulator& s, std::string const&) { s.getLastMessage();
         return std::string("-");
       },
       "- - - - - - - - - - - - - - - - - - - -"},
      {"printParams",
       [](iSimulator& s, std::string const&) {
         s.printParams();
         return std::string("-");
       },
       "- - - - - - - - - - - - - - - - - - - -"},
      {"getInferenceStats",
       [](iSimulator& s, std::string const&) { return answer_code(s.getInferenceStats().sinuo); },
       "0 -1 -1 -1 + + -1 + + -1 + + + + + + + + -1 +"},
      {"getTauCutStats",
       [](iSimulator& s, std::string const&) {
         return answer_code(int(s.getTauCutStats().age));
       },
       "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"getVCollections",
       [](iSimulator& s, std::string const&) {
         CoreList cores;
         return answer_code(s.getVCollections(cores, 0, 0, 3, 3, open_bound, open_bound));
       },
       "T T T T T T T T T T T T T T T T T T T T"},
      {"checkConsistency",
       [](iSimulator& s, std::string const&) { return std::to_string(s.checkConsistency()); },
       "0 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 6 5"},
      {"ready", [](iSimulator& s, std::string const&) { return answer_code(s.ready(false)); },
       "F T T T T T T T T T T T T T T T T T T T"},
      // iDomain
      {"iDomain geometry and extremes", [](iDomain& d) {
         const double sum = d.getSlope() + d.getSlopeAlongX() + d.getSlopeAlongY() +
                            d.getZrefGeo() + d.getRotGridGeo() + d.getRotFlowGeo() +
                            d.getOriginGeo().get_abscissa() + d.getErodMax() + d.getOldestAge() +
                            d.getZMaxGeo() + d.getZMinGeo() + d.getZMaxRel() + d.getZMinRel() +
                            d.getMeshX() + d.getMeshY() + d.getNbNodeX() + d.getNbNodeY() +
                            d.getGrid().getNx() + d.getMinTopo() + d.getMaxTopo() +
                            d.getMeanTopo(false);
         return answer_code(std::isfinite(sum));
       },
       "null T T T T T T T T T T T T T T T T T T T"},
      {"iDomain getProportionFull", [](iDomain& d) {
         return answer_code(d.getProportionFull(FACIES_PB_ID, -open_bound, open_bound));
       },
       "null 0 0 0 + + + + + 0 + + + + + + + + + 0"},
      {"iDomain getProportion", [](iDomain& d) {
         return answer_code(d.getProportion(FACIES_PB_ID, 0, 29, 0, 19, -open_bound, open_bound));
       },
       "null 0 0 0 + + + + + 0 + + + + + + + + 0 0"},
      {"iDomain frames", [](iDomain& d) {
         const Point2D p(3, 4);
         const double sum = d.getGeoPointFromGrid(1, 2).get_abscissa() +
                            d.getGeoPointFromRel(p).get_abscissa() +
                            d.getRelPointFromGeo(p).get_abscissa() +
                            d.getRelPointFromGrid(1, 2).get_abscissa() +
                            d.getGridPointFromRel(p).get_abscissa() +
                            d.getGridPointFromGeo(p).get_abscissa();
         return answer_code(std::isfinite(sum) && d.isValid(1, 2));
       },
       "null T T T T T T T T T T T T T T T T T T T"},
      {"iDomain getDeposits", [](iDomain& d) {
         return answer_code(int(d.getDeposits(3, 3).size()));
       },
       "null 0 0 0 + + + + + 0 + + + + + + + + 0 0"},
      {"iDomain getIrregular", [](iDomain& d) {
         DepositsList list;
         return answer_code(d.getIrregular(3, 3, &list));
       },
       "null T T T T T T T T T T T T T T T T T T T"},
      // An empty domain has no range of elevations to cut into cells.
      {"iDomain getRegularPile", [](iDomain& d) {
         FaciesList facies;
         AgeList ages;
         RealList grains;
         return answer_code(d.getRegularPile(3, 3, 0.25, &facies, &ages, &grains));
       },
       "null F F F T T T T T F T T T T T T T T T F"},
      {"iDomain getRegular", [](iDomain& d) {
         FaciesList facies;
         return answer_code(d.getRegular(0, 3, 0, 3, 0.25, &facies));
       },
       "null F F F T T T T T F T T T T T T T T T F"},
      {"iDomain getRegularFacies, Grain and Age", [](iDomain& d) {
         const std::size_t n = d.getRegularFacies(0.25, open_bound, QV_UNKNOWN_INT_VALUE).size();
         const bool same =
             d.getRegularGrain(0.25, open_bound, QV_UNKNOWN_INT_VALUE).size() == n &&
             d.getRegularAge(0.25, open_bound, QV_UNKNOWN_INT_VALUE).size() == n;
         return same ? answer_code(int(n)) : std::string("sizes differ");
       },
       "null 0 0 0 + + + + + 0 + + + + + + + + + 0"},
      {"iDomain getTopo", [](iDomain& d) {
         Topo now;
         Topo then;
         return answer_code(d.getTopo(now) && d.getTopo(then, false, 3));
       },
       "null T T T T T T T T T T T T T T T T T T T"},
      {"iDomain saveT2Q", [](iSimulator& s, std::string const& f) {
         iDomain* d = s.getDomain();
         return d == nullptr ? "null" : answer_code(d->saveT2Q(f, 0.25, true, true, true), f);
       },
       "null F F F T T T T T F T T T T T T T T T F"},
      {"iDomain getCenterlineDisc", [](iSimulator& s, std::string const&) {
         iDomain* d = s.getDomain();
         CenterlineDisc disc;
         return d == nullptr ? "null" : answer_code(d->getCenterlineDisc(disc, s.getChannel()));
       },
       "null F F F T T F T T F T T T T T T T T F T"},
      // Last, for it changes the state: the simulation goes on (or, not initialised, is not
      // ready: STE_NOT_READY).
      {"launch of 5 years",
       [](iSimulator& s, std::string const&) {
         const int status = s.launch(5);
         // A launch refused names its cause, never an invariant.
         if (status != STE_NO_ERROR && status != STE_NOT_READY) {
           EXPECT_FALSE(s.getLastMessage().empty());
         }
         return std::to_string(status);
       },
       "3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 6 1"},
  };
  for (std::size_t k = 0; k < states.size(); ++k) {
    HostState const& state = states[k];
    const std::string folder = dir.path(std::to_string(k));
    std::filesystem::create_directories(folder);
    SimulatorPtr s = state.reach(folder);
    ASSERT_NE(s, nullptr) << state.name;
    TraceCapture capture(*s->getTracer());
    int n = 0;
    for (HostRead const& row : rows) {
      std::istringstream expected(row.expected);
      std::string code;
      for (std::size_t column = 0; column <= k; ++column) expected >> code;
      const std::string file = folder + "/" + std::to_string(n++);
      std::string answer;
      try {
        if (row.read != nullptr)
          answer = row.read(*s, file);
        else
          answer = s->getDomain() == nullptr ? "null" : row.read_domain(*s->getDomain());
      } catch (std::string const& text) {
        answer = "throws " + text;
      } catch (...) {
        answer = "throws";
      }
      EXPECT_EQ(answer, code) << row.name << ", " << state.name;
    }
    for (std::string const& line : capture.lines()) {
      EXPECT_EQ(line.find("failed at ["), std::string::npos) << state.name << ": " << line;
      EXPECT_EQ(line.find("border elevations not yet computed"), std::string::npos)
          << state.name << ": " << line;
    }
  }
}
