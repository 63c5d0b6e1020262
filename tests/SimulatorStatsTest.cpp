// The simulator's statistics rows: the general row column for column with the tracer's header
// (with and without the per-facies columns), its values on hand-laid deposits, the no-channel
// marks, the texts of the reals (the stream's default format) and the locale; the centerline lines; the dumps into the tracer's
// files; the mass-balance message; the run with statistics, read-outs and exports between its
// iterations against the run without them; a channel the read-outs cannot measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Core.hpp"
#include "Domain.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "Simulator.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// The row's fields by the header's column names; the header and the row must have as many
// fields (the last column, Pred_Mig_rate2, empty).
std::map<std::string, std::string> by_column(std::string const& row, bool with_props)
{
  const std::vector<std::string> names = split_fields(Tracer::stats_header(with_props));
  const std::vector<std::string> fields = split_fields(row);
  EXPECT_EQ(fields.size(), names.size());
  std::map<std::string, std::string> columns;
  for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k)
    columns[names[k]] = fields[k];
  return columns;
}

// A ready simulation at age 4 whose pillars all hold 1 m channel lag, 3 m point bar and 4 m
// overbank (V = 8 m), with cutoff and avulsion counts 2, 1 and 3, no channel.
std::unique_ptr<OpenSimulator> laid_simulation()
{
  auto s = ready_simulator();
  lay_everywhere(*s, FACIES_CL_ID, 1.0);
  lay_everywhere(*s, FACIES_PB_ID, 3.0);
  lay_everywhere(*s, FACIES_OB_ID, 4.0);
  s->_network->iteration(4);
  s->_network->nb_cutoff_avuls(2);
  s->_network->nb_chute_cutoff(1);
  s->_network->nb_avulsion(3);
  return s;
}

// The real of a field.
double value_of(std::string const& field) { return std::strtod(field.c_str(), nullptr); }

}  // namespace

TEST(SimulatorStats, NoRowAtAgeZeroOrBeforeInit)
{
  SimulatorPtr host = create_simulator();
  auto* fresh = dynamic_cast<Simulator*>(host.get());
  TraceCapture capture(*host->getTracer());
  EXPECT_EQ(fresh->statsLine(false), "");
  EXPECT_EQ(fresh->clStatsLine(false), "");
  EXPECT_EQ(capture.text(), "");  // age 0 answers first: no readiness warning

  auto s = ready_simulator();
  lay_everywhere(*s, FACIES_PB_ID, 1.0);
  EXPECT_EQ(s->statsLine(false), "");  // age 0
  EXPECT_EQ(s->clStatsLine(false), "");
}

TEST(SimulatorStats, RowMatchesTheHeaderColumnForColumn)
{
  auto s = laid_simulation();
  TraceCapture capture(*s->getTracer());
  for (bool with_props : {false, true}) {
    s->_tracer->setGenerateStatsProps(with_props);
    const std::string row = s->statsLine(false);
    const std::vector<std::string> fields = split_fields(row);
    // 38 values (50 with the facies block), each followed by ";": the split's last field is
    // empty, under the header's last column Pred_Mig_rate2.
    EXPECT_EQ(fields.size(), with_props ? 51u : 39u);
    EXPECT_EQ(fields.back(), "");
    EXPECT_EQ(row.find('\n'), std::string::npos);
    for (std::size_t k = 0; k + 1 < fields.size(); ++k)
      EXPECT_FALSE(fields[k].empty()) << with_props << " field " << k;

    std::map<std::string, std::string> c = by_column(row, with_props);
    EXPECT_EQ(c["Time"], "4");
    EXPECT_EQ(c["Obsv_Nb_cutoff"], "2");
    EXPECT_EQ(c["Obsv_Nb_chutecutoff"], "1");
    EXPECT_EQ(c["Obsv_Nb_av"], "3");
    // 100 × 3/8 point bar; 100 × (1 + 3)/8 with the channel lag; V / age = 8 / 4.
    EXPECT_NEAR(value_of(c["Obsv_PB_prop"]), 37.5, 1e-9);
    EXPECT_NEAR(value_of(c["Obsv_Sand_prop"]), 50.0, 1e-9);
    EXPECT_NEAR(value_of(c["Obsv_Aggrad_rate"]), 2.0, 1e-12);
    if (with_props) {
      // Fractions, not percent: 1/8 channel lag, 4/8 overbank, nothing else.
      EXPECT_NEAR(value_of(c["Obsv_CL_prop"]), 0.125, 1e-12);
      EXPECT_NEAR(value_of(c["Obsv_OB_prop"]), 0.5, 1e-12);
      for (char const* zero : {"Obsv_SP_prop", "Obsv_CSI_prop", "Obsv_CCH_prop", "Obsv_CSII_prop",
                               "Obsv_LV_prop", "Obsv_MP_prop", "Obsv_CF_prop", "Obsv_WL_prop",
                               "Obsv_DR_prop", "Obsv_PL_prop"})
        EXPECT_EQ(c[zero], "0") << zero;
    }
  }
  EXPECT_EQ(capture.text(), "");
}

// The user's guide said that the net-to-gross of the summary and the Obsv_*_prop columns count
// "the deposits": they count those above the reference elevation only, as the whole-grid
// proportion with its open bounds does. Every pillar starts 2 m below it and holds, bottom up,
// 3 m point bar (-2 to 1 m), 1 m channel lag (1 to 2 m) and 4 m overbank (2 to 6 m): above it
// 1 m point bar, 1 m channel lag and 4 m overbank, V = 6 m; the whole pile holds 8 m.
TEST(SimulatorStats, ProportionsAndRatesCountTheDepositsAboveTheReferenceElevation)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Domain& domain = *s->_domain;
  for (int j = 0; j < domain.getNbNodeY(); ++j)
    for (int i = 0; i < domain.getNbNodeX(); ++i) {
      DepositionSet& pillar = domain.getObject(i, j);
      pillar._zbot = pillar._ztop = -2.0;
    }
  lay_everywhere(*s, FACIES_PB_ID, 3.0);
  lay_everywhere(*s, FACIES_CL_ID, 1.0);
  lay_everywhere(*s, FACIES_OB_ID, 4.0);
  s->_network->iteration(4);
  ASSERT_EQ(domain.getZrefGeo(), 0.0);

  // The summary's readouts: 1/6 point bar, (1 + 1)/6 sand, 6 m / 4 iterations.
  EXPECT_NEAR(s->getPBProportion(), 1.0 / 6, 1e-12);
  EXPECT_NEAR(s->getSandProportion(), 2.0 / 6, 1e-12);
  EXPECT_NEAR(s->getAggradationRate(), 1.5, 1e-12);
  // The statistics row: the same shares in percent, and as fractions in the facies columns.
  s->_tracer->setGenerateStatsProps(true);
  std::map<std::string, std::string> c = by_column(s->statsLine(false), true);
  EXPECT_NEAR(value_of(c["Obsv_PB_prop"]), 100.0 / 6, 1e-4);    // 16.6667
  EXPECT_NEAR(value_of(c["Obsv_Sand_prop"]), 200.0 / 6, 1e-4);  // 33.3333
  EXPECT_NEAR(value_of(c["Obsv_CL_prop"]), 1.0 / 6, 1e-6);      // 0.166667
  EXPECT_NEAR(value_of(c["Obsv_OB_prop"]), 4.0 / 6, 1e-6);      // 0.666667
  EXPECT_NEAR(value_of(c["Obsv_Aggrad_rate"]), 1.5, 1e-12);
  // The whole pile, as the guide tells to read it: the block form over every node (its open
  // lower bound takes the whole pile), or the whole-grid form with both bounds open wide.
  const int last_x = domain.getNbNodeX() - 1;
  const int last_y = domain.getNbNodeY() - 1;
  EXPECT_NEAR(domain.getProportion(FACIES_PB_ID, 0, last_x, 0, last_y), 3.0 / 8, 1e-12);
  EXPECT_NEAR(domain.getProportion(FACIES_CL_ID, 0, last_x, 0, last_y), 1.0 / 8, 1e-12);
  EXPECT_NEAR(domain.getProportionFull(FACIES_PB_ID, -QV_UNKNOWN_REAL_VALUE,
                                       QV_UNKNOWN_REAL_VALUE),
              3.0 / 8, 1e-12);
  EXPECT_EQ(capture.text(), "");
}

TEST(SimulatorStats, WithoutChannelTheRowHoldsTheNoChannelMarks)
{
  auto s = laid_simulation();
  iParameters const& p = *s->getParameters();
  MeanderCalculator const& calc = *s->_calc;
  std::map<std::string, std::string> c = by_column(s->statsLine(false), false);
  const double hmax = p.getParamDouble(KEY_CHNL_MAX_DEPTH);
  const double w = p.getParamDouble(KEY_CHNL_WIDTH);
  const double wl = p.getParamDouble(KEY_CHNL_WAVELENGTH);
  const double slope = p.getParamDouble(KEY_DOMAIN_SLOPE);
  const double e = p.getParamDouble(KEY_EROD_COEF);
  const double hmean = hmax * 2 / 3;
  const double u = calc.velocity_from_hmean_and_cf(
      hmean, calc.cf_from_hmean_and_wavelength(hmean, wl), slope, QV_UNKNOWN_REAL_VALUE);
  const std::vector<std::pair<char const*, std::string>> expected = {
      {"Obsv_Sinuo_Allen", "0"},  // tortuosity −1: not above 0
      {"Obsv_Tortuo", "-1"},
      {"Obsv_sb_ext", "-1"},
      // The no-channel mark, not −1 / WL or −1 / −1 = 1.
      {"Obsv_sb_ext_on_wl", "-1"},
      {"Obsv_sb_ext_on_obsv_wl", "-1"},
      {"Obsv_isbx", "-1"},
      {"Obsv_Min_max_depth", streamed_text(hmax)},
      {"Obsv_Max_max_depth", streamed_text(hmax)},
      {"Obsv_Sinuo", "-1"},
      {"Obsv_Max_depth", streamed_text(hmax)},
      {"Pred_Max_depth", streamed_text(hmax)},
      {"Obsv_Wavelength", "-1"},
      {"Pred_Wavelength", streamed_text(wl)},
      {"Obsv_Velocity", streamed_text(u)},
      {"Pred_Velocity", streamed_text(u)},
      {"Obsv_Mean_vp", "0"},
      {"Obsv_Mig_rate", "0"},
      {"Pred_Sinuo", streamed_text(calc.default_sinuo(false))},
      {"Pred_Kob", streamed_text(calc.default_kob())},
      {"Pred_Kmig", streamed_text(calc.default_kmig())},
      {"Pred_Kvp", streamed_text(calc.default_kvp())},
      {"Pred_Mig_rate1", streamed_text(s->computeMigrationRateForecasting())},
      {"Pred_Aggrad_rate", streamed_text(s->computeAggradationRateForecasting())},
      {"Obsv_Min_topo", streamed_text(s->_domain->minimum_elevation())},
      {"Pred_Mig_rate2", ""},
  };
  for (auto const& [column, text] : expected) EXPECT_EQ(c[column], text) << column;
  // Abstract time: w e √S wl^−1.5 × age, to the 6 significant digits of the cell.
  EXPECT_EQ(c["Abstract_Time"], streamed_text(w * e * std::sqrt(slope) * std::pow(wl, -1.5) * 4));
}

// Regression: on a domain far shorter across than a meander (37 × 20 nodes of 10 m by 2000 m,
// seed 1) the channel holds no whole meander segment; the statistics row asked it for its
// tortuosity all the same, and the run ended on "tortuosity > 0. failed at [...]". The
// tortuosity of such a channel is not defined: the read-outs give 0, and the Allen sinuosity
// derived from it 0 too, as the cutoff record does.
TEST(SimulatorStats, AChannelWithoutAWholeMeanderHasTortuosityZero)
{
  auto s = std::make_unique<OpenSimulator>();
  iParameters& p = *s->getParameters();
  p.setParam(KEY_DOMAIN_NX, 37);
  p.setParam(KEY_DOMAIN_NY, 20);
  p.setParam(KEY_DOMAIN_DY, 2000.0);
  p.setParam(KEY_SIM_SEED, 1);
  ASSERT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR) << s->getLastMessage();
  ASSERT_EQ(s->run(10), STE_NO_ERROR) << s->getLastMessage();
  Channel const* ch = s->_network->channel();
  ASSERT_NE(ch, nullptr);
  EXPECT_FALSE(ch->has_meander_segments());
  EXPECT_EQ(s->getTortuosity(), 0.0);
  EXPECT_GT(s->getSinuosity(), 0.0);
  std::map<std::string, std::string> c = by_column(s->statsLine(false), false);
  EXPECT_EQ(c["Obsv_Tortuo"], "0");
  EXPECT_EQ(c["Obsv_Sinuo_Allen"], "0");
  const InferenceStats stats = s->getInferenceStats();
  EXPECT_EQ(stats.tortuo, 0.0);
  EXPECT_EQ(stats.sinuo_allen, 0.0);
}

TEST(SimulatorStats, RowRealsAreWrittenInTheStreamsDefaultFormat)
{
  // Regression: a real cell that is not exact at 6 significant digits carried up to 17
  // (2.6666666666666665 for 8 / 3). Nothing reads the file back: 6 digits lose nothing.
  struct Case {
    const char* name;
    unsigned age;
    const char* column;
    const char* text;
  };
  const Case cases[] = {
      // V = 8 m over the age.
      {"8 / 3, rounded up", 3, "Obsv_Aggrad_rate", "2.66667"},
      {"8 / 7, rounded down", 7, "Obsv_Aggrad_rate", "1.14286"},
      {"8 / 8, whole", 8, "Obsv_Aggrad_rate", "1"},
      // 100 × 3 / 8 point bar; 100 × (1 + 3) / 8 with the channel lag.
      {"a short real", 3, "Obsv_PB_prop", "37.5"},
      {"a whole real", 3, "Obsv_Sand_prop", "50"},
      {"a count", 3, "Time", "3"},
  };
  for (Case const& c : cases) {
    auto s = laid_simulation();
    s->_network->iteration(c.age);
    std::map<std::string, std::string> row = by_column(s->statsLine(false), false);
    EXPECT_EQ(row[c.column], c.text) << c.name;
    // Every cell is the stream's text of its own value: 6 significant digits at most, the
    // exponent form below 1e-4 (Abstract_Time) as the stream chooses it.
    for (auto const& [column, text] : row) {
      if (column == "Pred_Mig_rate2") continue;
      EXPECT_EQ(text, streamed_text(value_of(text))) << c.name << ": " << column;
    }
  }
}

TEST(SimulatorStats, ValuesThatCannotBeComputedAreWrittenAsTheStreamWritesThem)
{
  // Obsv_Kmig holds −ln(1 − pb) over the migration term; while every deposit is a point bar
  // (pb = 1, as in the first rows of a run) that is −ln 0 = +inf, and the cell reads "inf", as a
  // stream writes it; every other cell is a finite number.
  auto s = ready_simulator();
  lay_everywhere(*s, FACIES_PB_ID, 2.0);
  s->_network->iteration(4);
  std::map<std::string, std::string> c = by_column(s->statsLine(false), false);
  EXPECT_EQ(c["Obsv_PB_prop"], "100");
  EXPECT_EQ(c["Obsv_Kmig"], "inf");
  for (auto const& [column, text] : c) {
    if (column == "Obsv_Kmig" || column == "Pred_Mig_rate2") continue;
    EXPECT_TRUE(std::isfinite(value_of(text))) << column << " " << text;
  }
}

TEST(SimulatorStats, LocalisedRowSurvivesAnUnknownLocale)
{
  auto s = laid_simulation();
  s->_network->iteration(3);
  const std::string classic = s->statsLine(false);
  // An environment locale that cannot be made: the row falls back on the classic point.
  char const* saved = std::getenv("LC_ALL");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("LC_ALL", "xx_NOWHERE.NOCODE", 1);
  std::string localised;
  EXPECT_NO_THROW(localised = s->statsLine(true));
  if (saved != nullptr) {
    ::setenv("LC_ALL", previous.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  EXPECT_EQ(localised, classic);
}

TEST(SimulatorStats, CenterlineLinesOneForEachPoint)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Channel* ch = channel_down_the_plane(*s);
  ASSERT_NE(ch, nullptr);
  s->_network->iteration(3);
  const std::string text = s->clStatsLine(false);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  const std::vector<std::string> lines = split_fields(text, '\n');
  // The points of the channel as the read-outs measure it: the follow-up left its perturbation
  // stale, so a copy after a perturbation pass.
  ASSERT_FALSE(ch->perturbation_current());
  std::unique_ptr<Channel> scratch;
  Channel const& measured = ch->as_measured(scratch);
  std::size_t n = 0;
  for (ChannelPoint const* p = measured.first_point(); p != nullptr; p = p->next()) ++n;
  ASSERT_EQ(lines.size(), n);
  ChannelPoint const* p = measured.first_point();
  for (std::size_t k = 0; k < n; ++k, p = p->next()) {
    const std::vector<std::string> f = split_fields(lines[k]);
    ASSERT_EQ(f.size(), 11u) << k;
    EXPECT_EQ(f[0], "3") << k;
    EXPECT_EQ(f[1], streamed_text(p->ds())) << k;
    EXPECT_EQ(f[3], streamed_text(p->getX())) << k;
    EXPECT_EQ(f[4], streamed_text(p->getY())) << k;
    EXPECT_EQ(f[6], streamed_text(p->getC())) << k;
    EXPECT_EQ(f[7], streamed_text(p->getFlowU1())) << k;
    EXPECT_EQ(f[9], streamed_text(p->getFlowHmax())) << k;
    EXPECT_EQ(f[10], streamed_text(p->elevation_custom(*s->_domain, true, false))) << k;
  }
  // The channel stays as the follow-up left it.
  EXPECT_FALSE(ch->perturbation_current());
  // The centerline header has as many columns.
  EXPECT_EQ(split_fields(Tracer::CENTERLINE_STATS_HEADER).size(), 11u);
}

TEST(SimulatorStats, DumpsGoToTheTracersFiles)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Channel* ch = channel_down_the_plane(*s);
  ASSERT_NE(ch, nullptr);
  Tracer& t = *s->_tracer;
  t.setGenerateStatsIteration(true);
  t.setStatsFile(dir.path("stats.csv"));
  t.setGenerateCenterlineStats(true);
  t.setCenterlineStatsFile(dir.path("cl.csv"));
  ASSERT_TRUE(t.resetStatsFiles());
  s->dumpStats();  // age 0: no row
  s->_network->iteration(2);
  const std::string row = s->statsLine(false);
  const std::string lines = s->clStatsLine(false);
  s->dumpStats();
  t.closeStatsFile();
  t.closeCenterlineStatsFile();
  EXPECT_EQ(read_file(dir.path("stats.csv")), Tracer::stats_header(false) + "\n" + row + "\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")),
            std::string(Tracer::CENTERLINE_STATS_HEADER) + "\n" + lines + "\n");
}

TEST(SimulatorStats, MassBalanceMessageInTheTurbiditeSystemOnly)
{
  for (bool turbidite : {false, true}) {
    auto s = std::make_unique<OpenSimulator>();
    use_system(*s->getParameters(), turbidite);
    use_small_domain(*s->getParameters());
    ASSERT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
    TraceCapture capture(*s->getTracer());
    s->_tracer->setTraceLevel(TL_DEBUG);
    s->_tracer->setTraceAggrad(true);
    s->statsMassBalance();
    if (turbidite) {
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_EQ(capture.lines()[0].rfind(std::string(TRACE_PREFIX_DEBUG) + "Mass Balance:", 0),
                0u);
    } else {
      EXPECT_EQ(capture.text(), "");
    }
    // Without the aggradation category: nothing.
    capture.clear();
    s->_tracer->setTraceAggrad(false);
    s->statsMassBalance();
    EXPECT_EQ(capture.text(), "");
  }
}

// ---------------------------------------------------------------------------------------------
// Statistics, read-outs and exports observe the run: it lays the same deposits without them

namespace {

// A small run of one system: a grid of a few thousand nodes and frequent events (floods with
// levee breaches, local and regional avulsions), 63 iterations in chunks of 7.
struct ObservedSystem {
  char const* name;
  bool turbidite;
  std::vector<std::pair<char const*, double>> keys;
};

std::vector<ObservedSystem> const& observed_systems()
{
  static const std::vector<ObservedSystem> systems = {
      {"fluvial",
       false,
       {{KEY_DOMAIN_NX, 60}, {KEY_DOMAIN_NY, 45}, {KEY_SIM_SEED, 1234}, {KEY_EROD_COEF, 1.2e-7},
        {KEY_AV_REG_POISSON, 20}, {KEY_AV_LOC_POISSON, 15}, {KEY_AG_OB_POISSON, 10},
        {KEY_AV_LV_OB, 1}}},
      {"turbidite",
       true,
       {{KEY_DOMAIN_NX, 50}, {KEY_DOMAIN_NY, 40}, {KEY_SIM_SEED, 4321}, {KEY_AV_REG_POISSON, 20},
        {KEY_AV_LOC_POISSON, 15}}},
  };
  return systems;
}

constexpr int observed_iterations = 63;
constexpr int observed_chunk = 7;

// What an observer does, with a folder of its own for the files it writes: before init (the
// tracer's switches and files), and after every chunk.
using ObserverStep = std::function<void(OpenSimulator&, std::filesystem::path const&)>;

// The statistics switches of a row: files in the folder, a row every interval iterations (0:
// none), rows before avulsions, the facies block, the centerline lines, the grain-size file.
ObserverStep statistics_switches(QV_age interval, bool avulsions, bool props, bool centerline,
                                 bool grain_sizes)
{
  return [=](OpenSimulator& s, std::filesystem::path const& folder) {
    iTracer& t = *s.getTracer();
    t.setStatsFile((folder / "stats.csv").string());
    t.setCenterlineStatsFile((folder / "centerline.csv").string());
    t.setGrainsizeStatsFile((folder / "grainsize.csv").string());
    t.setGenerateStatsIteration(interval > 0);
    if (interval > 0) t.setStatsInterval(interval);
    t.setGenerateStatsAvulsion(avulsions);
    t.setGenerateStatsProps(props);
    t.setGenerateCenterlineStats(centerline);
    t.setGenerateGrainsizeStats(grain_sizes);
  };
}

// The deposits a run in chunks of the given length leaves, file by file: the simulation
// directory (params.txt, dyparams.txt, simu.dat, emap.txt, centerline.txt), the topography and
// the deposit block, all written into folder (made here, with the observer's files).
std::map<std::string, std::string> observed_run(ObservedSystem const& system,
                                                std::filesystem::path const& folder,
                                                ObserverStep const& before,
                                                ObserverStep const& between,
                                                int chunk = observed_chunk)
{
  std::filesystem::create_directories(folder / "save");
  auto s = std::make_unique<OpenSimulator>();
  TraceCapture quiet(*s->getTracer());
  iParameters& p = *s->getParameters();
  if (system.turbidite)
    p.setUsingTurbi();
  else
    p.setUsingFluvi();
  for (auto const& [key, value] : system.keys) p.setParam(key, value);
  if (before) before(*s, folder);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_EQ(s->newSequence(), STE_NO_ERROR) << s->getLastMessage();
  for (int done = 0; done < observed_iterations; done += chunk) {
    EXPECT_EQ(s->run(chunk), STE_NO_ERROR) << s->getLastMessage();
    if (between) between(*s, folder);
  }
  EXPECT_EQ(s->endSequence(), STE_NO_ERROR);
  EXPECT_TRUE(s->save((folder / "save").string()));
  EXPECT_TRUE(s->saveTopo((folder / "topography.t2q").string(), GFF_T2Q, "+Y +X +Z", true,
                          QV_UNKNOWN_INT_VALUE));
  iDomain const* d = s->getDomain();
  EXPECT_TRUE(d->saveT2Q((folder / "block.t2q").string(), system.turbidite ? 4.0 : 0.25, true,
                         true, true, d->getZMinGeo(), d->getZMaxGeo()));
  std::map<std::string, std::string> files;
  for (auto const& entry : std::filesystem::directory_iterator(folder / "save"))
    files["save/" + entry.path().filename().string()] = read_file(entry.path().string());
  // The statistics clock's own state (STATS_INIT, STATS_NEXT) is the switch, not the run.
  std::istringstream dynamic(files["save/dyparams.txt"]);
  std::string kept;
  for (std::string line; std::getline(dynamic, line);)
    if (line.rfind("STATS_", 0) != 0) kept += line + "\n";
  files["save/dyparams.txt"] = kept;
  for (char const* name : {"topography.t2q", "block.t2q"})
    files[name] = read_file((folder / name).string());
  return files;
}

// The lines of a file after its header, by their first field (the age).
std::map<std::string, std::vector<std::string>> rows_by_age(std::string const& text)
{
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) rows[line.substr(0, line.find(';'))].push_back(line);
  return rows;
}

}  // namespace

// Regression: a statistics row measured the channel's mean velocity perturbation by running the
// perturbation pass on the channel itself, and the getters of the mean perturbation, the
// migration rate and the inference record did the same; the modified topography export drew a
// pseudo-topography from the run's random stream. Each changed the run after it: the showcase
// with STATS_IT = 10, 20 or no statistics laid three different blocks. Every row must leave the
// deposits of the run without it, byte for byte.
TEST(SimulatorStats, ReadoutsStatisticsAndExportsLeaveTheDepositsOfTheRunWithoutThem)
{
  auto between = [](ObserverStep f) { return f; };
  struct Row {
    char const* name;
    ObserverStep before;
    ObserverStep between;
    int chunk;
  };
  const std::vector<Row> rows = {
      // A batch's periodic exports cut its run into chunks: one run call of every iteration.
      {"a run in one chunk", nullptr, nullptr, observed_iterations},
      {"statistics every iteration", statistics_switches(1, false, false, true, false),
       nullptr, observed_chunk},
      {"statistics every 7 iterations", statistics_switches(7, false, false, true, false),
       nullptr, observed_chunk},
      {"statistics every 60 iterations", statistics_switches(60, false, false, false, false),
       nullptr, observed_chunk},
      {"statistics before avulsions", statistics_switches(0, true, true, true, false), nullptr,
       observed_chunk},
      {"statistics with facies proportions", statistics_switches(5, false, true, false, false),
       nullptr, observed_chunk},
      {"grain-size statistics", statistics_switches(3, false, false, false, true), nullptr,
       observed_chunk},
      {"mean velocity perturbation and migration rate", nullptr,
       between([](OpenSimulator& s, std::filesystem::path const&) {
         s.getMeanVelocityPerturbation();
         s.getMigrationRate();
       }),
       observed_chunk},
      {"the channel's own mean velocity perturbation", nullptr,
       between([](OpenSimulator& s, std::filesystem::path const&) {
         if (iChannel* c = s.getChannel()) c->mean_velocity_perturbation();
       }),
       observed_chunk},
      {"inference record and channel measures", nullptr,
       between([](OpenSimulator& s, std::filesystem::path const&) {
         s.getInferenceStats();
         s.getTauCutStats();
         s.getSinuosity();
         s.getTortuosity();
         s.getWavelength();
         s.getSandBodyExtension();
         s.getIsbx();
         s.getMeanIsbx();
         s.getPBProportion();
         s.getAggradationRate();
         s.statsLine(true);
         s.clStatsLine(false);
       }),
       observed_chunk},
      {"modified topography export", nullptr,
       between([](OpenSimulator& s, std::filesystem::path const& folder) {
         s.saveExtraTopo((folder / "modified.t2q").string(), 1, false);
       }),
       observed_chunk},
      {"exports", nullptr,
       between([](OpenSimulator& s, std::filesystem::path const& folder) {
         auto in = [&folder](char const* name) { return (folder / name).string(); };
         s.saveTopo(in("topo.t2q"), GFF_T2Q, "+Y +X +Z", false, 5);
         s.saveExtraTopo(in("true.t2q"), 1, true);
         s.saveCenterline(in("centerline.txt"));
         s.saveCenterlineDisc(in("disc.t2q"), 1.0);
         s.saveHistogram(in("histogram.csv"), QV_UNKNOWN_REAL_VALUE, 10);
         s.savePointsSet(in("points.txt"), s.getAge());
         s.saveEMap(in("emap.t2q"), GFF_T2Q, "+Y +X +Z");
         Core core;
         s.getWell(10, 10, core, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
         std::filesystem::create_directories(folder / "snapshot");
         s.save(in("snapshot"));
         s.getDomain()->saveT2Q(in("block_now.t2q"), 0.5, true, true, true);
       }),
       observed_chunk},
  };
  ScratchDir dir;
  for (ObservedSystem const& system : observed_systems()) {
    const std::filesystem::path runs = std::filesystem::path(dir.path(system.name));
    const auto reference = observed_run(system, runs / "reference", nullptr, nullptr);
    // The statistics and centerline files of every row, by row name.
    std::map<std::string, std::map<std::string, std::string>> written;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      Row const& row = rows[k];
      const std::string name = std::string(system.name) + ", " + row.name;
      const std::filesystem::path folder = runs / std::to_string(k);
      const auto observed = observed_run(system, folder, row.before, row.between, row.chunk);
      ASSERT_EQ(observed.size(), reference.size()) << name;
      for (auto const& [file, bytes] : reference)
        EXPECT_TRUE(observed.count(file) == 1 && observed.at(file) == bytes)
            << name << ": " << file << " differs";
      for (char const* file : {"stats.csv", "centerline.csv"})
        if (std::filesystem::exists(folder / file))
          written[row.name][file] = read_file((folder / file).string());
    }
    // The avulsions came: rows were written before them.
    EXPECT_FALSE(rows_by_age(written["statistics before avulsions"]["stats.csv"]).empty())
        << system.name;
    // A row is the state it measures: the rows of the file every 7 iterations are those of the
    // file every iteration at the same ages (the centerline lines too).
    for (char const* file : {"stats.csv", "centerline.csv"}) {
      const auto every = rows_by_age(written["statistics every iteration"][file]);
      const auto seventh = rows_by_age(written["statistics every 7 iterations"][file]);
      EXPECT_EQ(seventh.size(), static_cast<std::size_t>(observed_iterations / 7)) << file;
      EXPECT_EQ(every.size(), static_cast<std::size_t>(observed_iterations)) << file;
      for (auto const& [age, lines] : seventh) {
        ASSERT_EQ(every.count(age), 1u) << system.name << " " << file << " age " << age;
        EXPECT_EQ(lines, every.at(age)) << system.name << " " << file << " age " << age;
      }
    }
  }
}

// A channel whose perturbation pass fails (a point's flow without a reference velocity, p1 = 0,
// stops the pass at that point): the read-outs that measure it answer "not a number" with a
// warning instead of letting the pass's exception leave the simulator (before, it left every one
// of them, and ended the run that wrote a statistics row); the other measures, the centerline
// lines and the channel itself are those of the channel as it stands.
TEST(SimulatorStats, AChannelThatCannotBeMeasuredGivesNotANumberAndAWarning)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Channel* ch = channel_down_the_plane(*s);
  ASSERT_NE(ch, nullptr);
  s->_network->iteration(3);
  ch->first_point()->next()->flow() = Flow(s->_calc.get());
  const int points = ch->number_of_points();
  capture.clear();

  EXPECT_TRUE(std::isnan(s->getMeanVelocityPerturbation()));
  EXPECT_TRUE(std::isnan(s->getMigrationRate()));
  const InferenceStats record = s->getInferenceStats();
  EXPECT_TRUE(std::isnan(record.mean_vp));
  EXPECT_TRUE(std::isnan(record.mig_rate));
  EXPECT_EQ(record.sinuo, ch->compute_real_sinuosity(false, nullptr));
  std::map<std::string, std::string> c = by_column(s->statsLine(false), false);
  EXPECT_EQ(c["Obsv_Mean_vp"], "nan");
  EXPECT_EQ(c["Obsv_Mig_rate"], "nan");
  EXPECT_EQ(split_fields(s->clStatsLine(false), '\n').size(), static_cast<std::size_t>(points));
  // One warning per measure, naming the pass's failure.
  const std::string warning = "Mean velocity perturbation not measured: p1 > 0. failed at [" +
                              channel_source + ", line: ";
  ASSERT_EQ(capture.lines().size(), 5u);
  for (std::size_t k = 0; k < capture.lines().size(); ++k) {
    EXPECT_EQ(capture.levels()[k], TL_WARNING) << k;
    EXPECT_NE(capture.lines()[k].find(warning), std::string::npos) << capture.lines()[k];
  }
  EXPECT_FALSE(ch->perturbation_current());
  EXPECT_EQ(ch->number_of_points(), points);
}
