// The simulator's read-outs: the answers before init, ready without a channel (draping) and with
// one; proportions and rates on hand-laid deposits; the cutoff counts; the sand-body extension
// index; the overbank parameters and the forecasts; the inference and cutoff records; the
// vertical collections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "CoreList.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "Simulator.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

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
}
