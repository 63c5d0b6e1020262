// The simulator's sequences and iteration loop: the status codes of the sequence operations,
// the run start, the order and ages of the events of an iteration, the stops (iterations done,
// upper limit, progress function, exceptions), sequences that continue one another, and the
// hand-over of a batch file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AddPlug.hpp"
#include "Channel.hpp"
#include "Point3D.hpp"
#include "ChannelPoint.hpp"
#include "DistributionGenerator.hpp"
#include "DepositionUnit.hpp"
#include "Domain.hpp"
#include <unistd.h>

#include "Fixtures.hpp"
#include "MassBalance.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "SystemMemory.hpp"
#include "Simulator.hpp"
#include "TimeProcess.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

const std::string run_not_ready = "Simulator::run : not ready ! Call newSequence first";

// The action lines ("Iteration <age> : <text>") among the captured messages, as "<age> : <text>".
std::vector<std::string> actions(TraceCapture const& capture)
{
  const std::string head = std::string(TRACE_PREFIX_INFO) + "Iteration ";
  std::vector<std::string> found;
  for (std::string const& line : capture.lines())
    if (line.compare(0, head.size(), head) == 0)
      found.push_back(line.substr(head.size(), line.size() - head.size() - 1));
  return found;
}

void silent(char const*, TraceLevel) {}

// A simulator whose loop steps a test may call.
struct SequenceSimulator : OpenSimulator {
  using Simulator::draw_channel_scale;
  using Simulator::forced_avulsion;
};

// A small simulation (the fixtures' 30 × 20 domain) of the given aggradation type, made ready by
// init(true). Draping mode (AG_TYPE 1) builds no channel, so its iterations cost next to nothing.
std::unique_ptr<SequenceSimulator> simulation(int aggradation_type)
{
  auto s = std::make_unique<SequenceSimulator>();
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, aggradation_type);
  s->getTracer()->setTraceFunction(&silent);  // a test that reads the messages captures them
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// Aggradation events every `period` iterations of `thickness` m.
void periodic_aggradation(iParameters& p, int period, double thickness)
{
  p.setParam(KEY_AG_OB_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AG_OB_PERIOD, period);
  p.setParam(KEY_AG_OB_DIST, DIST_CONSTANT);
  p.setParam(KEY_AG_OB_CONST, thickness);
}

// Every pillar's upper limit at `above` m above its top (negative: below it, the limit reached).
void upper_limit_at(Domain& domain, double above)
{
  for (int j = 0; j < domain.getNbNodeY(); ++j)
    for (int i = 0; i < domain.getNbNodeX(); ++i) {
      DepositionSet& pillar = domain.getObject(i, j);
      pillar.set_zul_rel(pillar.getZTopRel() + above);
    }
}

// One hook a test installs as the trace function: called with every message, after the capture
// of the messages, while it is installed.
struct TraceHook {
  static std::function<void(std::string const&)>& hook()
  {
    static std::function<void(std::string const&)> h;
    return h;
  }
  static void record(char const* text, TraceLevel level)
  {
    lines().emplace_back(text);
    (void)level;
    if (hook()) hook()(text);
  }
  static std::vector<std::string>& lines()
  {
    static std::vector<std::string> l;
    return l;
  }
  explicit TraceHook(iTracer& tracer, std::function<void(std::string const&)> f)
  {
    lines().clear();
    hook() = std::move(f);
    tracer.setTraceFunction(&record);
  }
  ~TraceHook()
  {
    hook() = nullptr;
    lines().clear();
  }
};

// The loop's own action texts, whatever the events say besides.
const std::vector<std::string> loop_texts = {
    "Draping", "Local Avulsion Forced by Conditioning", "Regional Avulsion Forced by Conditioning",
    "Overbank Flow", "Levee Breaches during Overbank Flow", "Incision", "Levee Breaches (others)",
    "Regional Avulsion", "Apply tectonic deformation"};

// The action lines of the loop's own events, as "<age> : <text>".
std::vector<std::string> loop_actions(TraceCapture const& capture)
{
  std::vector<std::string> found;
  for (std::string const& a : actions(capture))
    for (std::string const& text : loop_texts)
      if (a.size() > text.size() && a.compare(a.size() - text.size(), text.size(), text) == 0 &&
          a.compare(a.size() - text.size() - 3, 3, " : ") == 0)
        found.push_back(a);
  return found;
}

// The plan positions of the channel's points, upstream first.
std::vector<std::pair<double, double>> course_of(Channel const* channel)
{
  std::vector<std::pair<double, double>> course;
  for (ChannelPoint const* p = channel->first_point(); p != nullptr; p = p->next())
    course.emplace_back(p->getX(), p->getY());
  return course;
}

// Clocks of local and regional avulsions firing every `period` iterations.
void periodic_avulsions(iParameters& p, int period)
{
  p.setParam(KEY_AV_LOC_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AV_LOC_PERIOD, period);
  p.setParam(KEY_AV_REG_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AV_REG_PERIOD, period);
}

bool stop_always(int) { return false; }
bool throw_runtime(int) { throw std::runtime_error("progress failed"); }

}  // namespace

// --- Status codes -------------------------------------------------------------------------------

TEST(SimulatorSequence, NotReadySimulatorRefusesEverySequenceOperation)
{
  OpenSimulator s;
  TraceCapture capture(*s.getTracer());
  struct Row {
    char const* name;
    std::function<int()> call;
    int status;
  };
  const std::vector<Row> rows = {
      {"newSequence", [&] { return s.newSequence(); }, STE_NOT_READY},
      {"endSequence", [&] { return s.endSequence(); }, STE_NOT_READY},
      {"launch", [&] { return s.launch(3); }, STE_NOT_READY},
      {"setAge", [&] { s.setAge(5); return int(s.getAge()); }, 0},
  };
  for (Row const& row : rows) {
    capture.clear();
    EXPECT_EQ(row.call(), row.status) << row.name;
    EXPECT_TRUE(has_line(capture, not_ready_warning)) << row.name;
  }
  // run: the readiness warning, then the sequence error (also the last message).
  capture.clear();
  EXPECT_EQ(s.run(3), STE_NOT_READY);
  EXPECT_EQ(s.getLastMessage(), run_not_ready);
  EXPECT_TRUE(has_line(capture, not_ready_warning));
  EXPECT_TRUE(has_line(capture, traced_line(TL_ERROR, run_not_ready)));
}

TEST(SimulatorSequence, StatusCodesOfAnInitialisedPreparedAndEndedSimulator)
{
  auto s = simulation(AGG_DR);
  TraceCapture capture(*s->getTracer());
  // Initialised, no sequence yet: run is refused even though the simulator is ready.
  EXPECT_EQ(s->run(4), STE_NOT_READY);
  EXPECT_EQ(s->getLastMessage(), run_not_ready);
  EXPECT_EQ(s->getAge(), 0u);
  // Prepared.
  EXPECT_EQ(s->newSequence(), STE_NO_ERROR);
  EXPECT_EQ(s->run(0), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 0u);
  EXPECT_EQ(s->run(4), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 4u);
  s->setAge(40);
  EXPECT_EQ(s->getAge(), 40u);
  // Ended: the sequence stays prepared, a run goes on.
  EXPECT_EQ(s->endSequence(), STE_NO_ERROR);
  EXPECT_EQ(s->run(2), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 42u);
  EXPECT_EQ(s->launch(3), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 45u);
  // Cleared: the next run waits for a new sequence start again.
  EXPECT_EQ(s->init(true), STE_NO_ERROR);
  EXPECT_EQ(s->run(1), STE_NOT_READY);
}

TEST(SimulatorSequence, PrepareRunWithoutClocksIsNotReady)
{
  auto s = simulation(AGG_DR);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  s->_lav_process.reset();
  TraceCapture capture(*s->getTracer());
  EXPECT_EQ(s->run(3), STE_NOT_READY);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{
                traced_line(TL_ERROR, "Sequence is not ready! Call newSequence before!")});
  EXPECT_EQ(s->getAge(), 0u);
}

// --- newSequence ---------------------------------------------------------------------------------

TEST(SimulatorSequence, NewSequenceOverbankDecayLengthAndWavelengthRule)
{
  // L = λ_lv·W·ln 0.37 / ln(0.3125 / g), ln 0.37 = −0.9942522733438669, λ_lv = 6, W = 30:
  //   fluvial   g = 0.5625: ln(0.5555…) = −0.5877866649, L = 180 × 1.6915189 = 304.4734 m;
  //   turbidite g = 0.625:  ln 0.5 = −0.6931471806,   L = 180 × 1.4344028 = 258.1925 m.
  // The wavelength must be at least 2W = 60 m: 60 passes, 59 is refused after the preparations.
  struct Row {
    char const* name;
    char const* system;
    double wavelength;
    int status;
    double decay_length;
  };
  const Row rows[] = {
      {"fluvial at 2W", "Fluvial", 60, STE_NO_ERROR, 304.4734},
      {"fluvial at 2W - 1", "Fluvial", 59, STE_CONSISTENCY_ERROR, 304.4734},
      {"turbidite at 2W", "Turbidite", 60, STE_NO_ERROR, 258.1925},
  };
  const std::string wavelength_error = traced_line(
      TL_ERROR,
      "Channel wavelength MUST be greater than 2 times channel width.\nThis CANNOT be overridden!");
  for (Row const& row : rows) {
    auto s = simulation(AGG_DR);
    iParameters& p = *s->getParameters();
    p.setParamString(KEY_SIM_TYPE, row.system);
    p.setParam(KEY_AG_LV_WIDTH, 6);
    p.setParam(KEY_CHNL_WIDTH, 30);
    p.setParam(KEY_CHNL_WAVELENGTH, row.wavelength);
    p.setParam(KEY_AG_EP_INIT_ELEV, 12.5);
    TraceCapture capture(*s->getTracer());
    EXPECT_EQ(s->newSequence(), row.status) << row.name;
    EXPECT_NEAR(s->_overbank_decay_length, row.decay_length, 1e-4) << row.name;
    EXPECT_EQ(has_line(capture, wavelength_error), row.status != STE_NO_ERROR) << row.name;
    EXPECT_EQ(actions(capture).front(), std::string("0 : Launching system ") + row.system)
        << row.name;
    // The profile level: geographic in the simulator, relative in the network.
    EXPECT_EQ(s->getCurrentEP(), 12.5) << row.name;
    EXPECT_EQ(s->_network->ep(), 12.5 - s->_domain->getZrefGeo()) << row.name;
  }
}

TEST(SimulatorSequence, NewSequenceGivesTheTurbiditeSedimentVolumes)
{
  // V = hmean·W·(500·W)·SED_LOAD_MEAN with hmax = 3 m (hmean = 2/3·3 = 2 m), W = 30 m,
  // SED_LOAD_MEAN = 0.1: V = 2 × 30 × 15000 × 0.1 = 90000 m³. Shares 75 % to class 9 and 25 %
  // to class 2: 67500 and 22500 m³, booked as thicknesses over a 10 m × 10 m cell: 675 and
  // 225 m; every other class 0.
  auto s = simulation(AGG_DR);
  iParameters& p = *s->getParameters();
  p.setParamString(KEY_SIM_TYPE, "Turbidite");
  p.setParam(KEY_CHNL_MAX_DEPTH, 3);
  p.setParam(KEY_CHNL_WIDTH, 30);
  p.setParam(KEY_CHNL_WAVELENGTH, 600);
  p.setParam(KEY_SED_LOAD_MEAN, 0.1);
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) p.setParamDoubleIdx(KEY_SED_LOAD_VOL, c, 0);
  p.setParamDoubleIdx(KEY_SED_LOAD_VOL, 9, 75);
  p.setParamDoubleIdx(KEY_SED_LOAD_VOL, 2, 25);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) {
    const double expected = c == 9 ? 675 : c == 2 ? 225 : 0;
    EXPECT_NEAR(s->_mb->input(c), expected, 1e-9) << "class " << c;
    EXPECT_NEAR(s->_mb->available(c), expected, 1e-9) << "class " << c;
  }
}

TEST(SimulatorSequence, NewSequenceResetsTheSeedOnlyWhenSimSeedChanged)
{
  auto s = simulation(AGG_DR);
  iParameters& p = *s->getParameters();
  p.setParam(KEY_SIM_SEED, 4242);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  SeedGenerator fresh;
  fresh.reset(4242);
  EXPECT_EQ(s->getCurrentSeed(), fresh.current_seed());
  s->_seeds->get_next();  // the stream moves on
  const int moved = s->getCurrentSeed();
  p.setParam(KEY_SIM_SEED, moved);  // what endSequence writes back
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  EXPECT_EQ(s->getCurrentSeed(), moved);
}

TEST(SimulatorSequence, EndSequenceWritesBackSeedAndProfile)
{
  auto s = simulation(AGG_DR);
  iParameters& p = *s->getParameters();
  p.setParam(KEY_AG_EP_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AG_EP_PERIOD, 2);
  p.setParam(KEY_AG_EP_DIST, DIST_CONSTANT);
  p.setParam(KEY_AG_EP_CONST, 0.25);
  p.setParam(KEY_AG_EP_INIT_ELEV, 10);
  EXPECT_EQ(s->launch(5), STE_NO_ERROR);
  // Rises at ages 2 and 4: 10 + 2 × 0.25 = 10.5 m.
  EXPECT_DOUBLE_EQ(s->getCurrentEP(), 10.5);
  EXPECT_DOUBLE_EQ(p.getParamDouble(KEY_AG_EP_INIT_ELEV), 10.5);
  EXPECT_EQ(p.getParamInt(KEY_SIM_SEED), s->getCurrentSeed());
}

// --- Loop schedule -------------------------------------------------------------------------------

TEST(SimulatorSequence, DrapingScheduleAndNoChannel)
{
  auto s = simulation(AGG_DR);
  periodic_aggradation(*s->getParameters(), 3, 0.5);
  TraceCapture capture(*s->getTracer());
  EXPECT_EQ(s->launch(10), STE_NO_ERROR);
  EXPECT_EQ(s->getChannel(), nullptr);
  EXPECT_EQ(actions(capture), (std::vector<std::string>{"0 : Launching system Fluvial",
                                                        "3 : Draping", "6 : Draping",
                                                        "9 : Draping"}));
}

TEST(SimulatorSequence, PeriodicStepAges)
{
  // Over 10000 iterations: the mean topography once (age 10000), before that iteration's
  // draping: 0.5 m every 100 iterations, 99 layers = 49.5 m over pillars at 0 below a reference of
  // 123.456 m: 172.956 m, written with 2 significant digits "1.7e+02"; an isbx sample every 100
  // iterations (100 of them; -1 without a channel); tectonics every 1000 iterations, only with a
  // loaded tectonic map.
  for (const bool tectonics : {false, true}) {
    auto s = std::make_unique<OpenSimulator>();
    iParameters& p = *s->getParameters();
    use_small_domain(p);
    p.setParam(KEY_AG_TYPE, AGG_DR);
    p.setParam(KEY_DOMAIN_ZREF, 123.456);
    periodic_aggradation(p, 100, 0.5);
    s->getTracer()->setTraceFunction(&silent);
    ASSERT_EQ(s->init(true), STE_NO_ERROR);
    s->_tecto_map_loaded = tectonics;
    TraceCapture capture(*s->getTracer());
    ASSERT_EQ(s->launch(10000), STE_NO_ERROR);
    std::vector<std::string> expected{"0 : Launching system Fluvial"};
    for (int k = 1; k <= 10; ++k) {
      if (tectonics)
        expected.push_back(std::to_string(1000 * k) + " : Apply tectonic deformation");
      if (k == 10) expected.insert(expected.end() - (tectonics ? 1 : 0),
                                   "10000 : Mean topography: 1.7e+02m");
    }
    std::vector<std::string> found;
    for (std::string const& a : actions(capture))
      if (a.find("Draping") == std::string::npos) found.push_back(a);
    EXPECT_EQ(found, expected) << "tectonics " << tectonics;
    ASSERT_EQ(s->_isbx_history.size(), 100u);
    EXPECT_EQ(s->_isbx_history.front(), -1.0);
  }
}

TEST(SimulatorSequence, ClockSkippedByASetAgeJumpFiresAtItsFirstAsk)
{
  auto s = simulation(AGG_DR);
  periodic_aggradation(*s->getParameters(), 5, 0.5);
  TraceCapture capture(*s->getTracer());
  ASSERT_EQ(s->launch(2), STE_NO_ERROR);  // ages 1, 2: the next event is at 5
  s->setAge(20);                          // the events at 5 … 20 were never asked
  ASSERT_EQ(s->launch(7), STE_NO_ERROR);  // ages 21 … 27
  std::vector<std::string> drapes;
  for (std::string const& a : actions(capture))
    if (a.find("Draping") != std::string::npos) drapes.push_back(a);
  EXPECT_EQ(drapes, (std::vector<std::string>{"21 : Draping", "26 : Draping"}));
}

TEST(SimulatorSequence, TwoLaunchesContinueAsOne)
{
  // Random schedule and thickness: Poisson aggradation events of normal thickness, Poisson
  // profile rises. Two launches of n iterations end where one launch of 2n ends.
  const auto make = [] {
    auto s = simulation(AGG_DR);
    iParameters& p = *s->getParameters();
    p.setParam(KEY_SIM_SEED, 777);
    p.setParam(KEY_AG_OB_FREQ, FREQ_POISSON);
    p.setParam(KEY_AG_OB_POISSON, 4);
    p.setParam(KEY_AG_OB_DIST, DIST_NORMAL);
    p.setParam(KEY_AG_OB_NORM_MEAN, 0.3);
    p.setParam(KEY_AG_OB_NORM_STDEV, 0.1);
    p.setParam(KEY_AG_EP_FREQ, FREQ_POISSON);
    p.setParam(KEY_AG_EP_POISSON, 6);
    return s;
  };
  auto twice = make();
  auto once = make();
  std::vector<std::string> twice_actions;
  {
    TraceCapture capture(*twice->getTracer());
    ASSERT_EQ(twice->launch(25), STE_NO_ERROR);
    ASSERT_EQ(twice->launch(25), STE_NO_ERROR);
    for (std::string const& a : actions(capture))
      if (a.find("Draping") != std::string::npos) twice_actions.push_back(a);
  }
  std::vector<std::string> once_actions;
  {
    TraceCapture capture(*once->getTracer());
    ASSERT_EQ(once->launch(50), STE_NO_ERROR);
    for (std::string const& a : actions(capture))
      if (a.find("Draping") != std::string::npos) once_actions.push_back(a);
  }
  EXPECT_FALSE(once_actions.empty());
  EXPECT_EQ(twice_actions, once_actions);
  EXPECT_EQ(twice->getCurrentSeed(), once->getCurrentSeed());
  EXPECT_EQ(twice->getCurrentEP(), once->getCurrentEP());
  EXPECT_EQ(twice->getAge(), 50u);
  EXPECT_EQ(binary_record(*twice->_domain), binary_record(*once->_domain));
  EXPECT_FALSE(once->_domain->getObject(0, 0)._units.empty());
}

TEST(SimulatorSequence, ChannelScaleHandedToRegionalAvulsions)
{
  // Constant draws (percent): the forced avulsion rounds draw / 100 half away from zero, the
  // periodic one does not; a scale of 0 becomes 1.
  struct Row {
    double draw;
    double rounded;
    double plain;
  };
  const Row rows[] = {{120, 1, 1.2}, {150, 2, 1.5}, {50, 1, 0.5}, {30, 1, 0.3}, {0, 1, 1}};
  for (Row const& row : rows) {
    auto s = simulation(AGG_DR);
    iParameters& p = *s->getParameters();
    p.setParam(KEY_CHNL_SCALE_DIST, DIST_CONSTANT);
    p.setParam(KEY_CHNL_SCALE_CONST, row.draw);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    EXPECT_EQ(s->draw_channel_scale(true), row.rounded) << row.draw;
    EXPECT_DOUBLE_EQ(s->draw_channel_scale(false), row.plain) << row.draw;
  }
}

// --- Stops ---------------------------------------------------------------------------------------

TEST(SimulatorSequence, UpperLimitReachedBeforeTheRun)
{
  auto s = simulation(AGG_DR);
  iParameters& p = *s->getParameters();
  p.setParam(KEY_ZUL_TYPE, ZUL_NEUTRAL);
  upper_limit_at(*s->_domain, -1.0);
  TraceCapture capture(*s->getTracer());
  // The run ends at once with 7; launch ends the sequence and reports its 0.
  EXPECT_EQ(s->launch(5), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 0u);
  EXPECT_EQ(s->getLastMessage(), "Upper limit has been reached");
  EXPECT_TRUE(has_line(capture, traced_line(TL_INFO, "Upper limit has been reached")));
  EXPECT_EQ(p.getParamInt(KEY_SIM_SEED), s->getCurrentSeed());
  EXPECT_EQ(s->getUpperLimitRatio(), 0);
  // Without the limit type the same pillars run on.
  p.setParam(KEY_ZUL_TYPE, ZUL_NONE);
  EXPECT_EQ(s->launch(2), STE_NO_ERROR);
  EXPECT_EQ(s->getAge(), 2u);
  EXPECT_EQ(s->getUpperLimitRatio(), QV_UNKNOWN_INT_VALUE);
}

TEST(SimulatorSequence, UpperLimitReachedInTheFirstIteration)
{
  // The limit lies 0.3 m above the plain when the run starts; the first iteration drapes 0.5 m
  // over it and reaches it. Without a progress function launch ends the sequence (0, SIM_SEED
  // written back); a progress function answering false turns the 7 into 8 and leaves it open.
  struct Case {
    char const* name;
    ProgressFunc progress;
    int launch_status;
  };
  const Case cases[] = {{"no progress function", nullptr, STE_NO_ERROR},
                        {"progress stop", &stop_always, STE_STOPPED}};
  for (Case const& c : cases) {
    auto s = simulation(AGG_DR);
    iParameters& p = *s->getParameters();
    periodic_aggradation(p, 1, 0.5);
    p.setParam(KEY_ZUL_TYPE, ZUL_NEUTRAL);
    upper_limit_at(*s->_domain, 0.3);
    const int seed_before = p.getParamInt(KEY_SIM_SEED);
    s->getTracer()->setProgressFunction(c.progress);
    EXPECT_EQ(s->launch(5), c.launch_status) << c.name;
    EXPECT_EQ(s->getAge(), 1u) << c.name;
    EXPECT_EQ(s->getLastMessage(), "Upper limit has been reached") << c.name;
    EXPECT_EQ(s->getUpperLimitRatio(), 0) << c.name;
    if (c.launch_status == STE_NO_ERROR)
      EXPECT_EQ(p.getParamInt(KEY_SIM_SEED), s->getCurrentSeed()) << c.name;
    else
      EXPECT_EQ(p.getParamInt(KEY_SIM_SEED), seed_before) << c.name;
  }
}

TEST(SimulatorSequence, ErosiveLimitWarnsWhenTheErosionFails)
{
  auto s = simulation(AGG_DR);
  s->getParameters()->setParam(KEY_ZUL_TYPE, ZUL_EROSIVE);
  upper_limit_at(*s->_domain, -1.0);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  TraceCapture capture(*s->getTracer());
  Topo limit;
  const bool erodes = s->getUpperLimit(limit);
  capture.clear();
  EXPECT_EQ(s->run(3), STE_ZUL_REACHED);
  EXPECT_EQ(has_line(capture, traced_line(TL_WARNING, "Cannot erode down to upper limit surface")),
            !erodes);
  EXPECT_EQ(s->getLastMessage(), "Upper limit has been reached");
}

// Regression: an erosive upper limit 200000 m below the plain ended the run as one the limit had
// stopped (status 7, exit 0 for a batch), the erosion's limit traced as replaceTopo's and named
// "the imported surface". The erosion down to the limit is what a completed run ends with: a
// limit of the record that it meets fails the run, named by the limit's keys and ZUL_TYPE. The
// domain lies at zref 0: from the tops at 0 the erosion asks 0 − (−200000) = 200000 m at the
// first node. The limit loaded as a host or the batch loads it: each names it its own way.
TEST(SimulatorSequence, ErosiveLimitBeyondOneErosionFailsTheRunNamingTheLimit)
{
  ScratchDir dir;
  const std::string file = dir.path("zul.t2q");
  struct Case {
    const char* name;
    std::function<bool(Simulator&)> load;
    std::string keys;
  };
  const Case cases[] = {
      {"a constant", [](Simulator& s) { return s.loadUpperLimitFromCst(-200000, ZUL_EROSIVE); },
       "the upper limit at -200000 m"},
      {"a surface",
       [](Simulator& s) {
         return s.loadUpperLimit(Topo(s.getDomain()->getGrid(), -200000), ZUL_EROSIVE);
       },
       "the upper limit surface"},
      {"a file", [&](Simulator& s) { return s.loadUpperLimitFromFile(file, ZUL_EROSIVE); },
       "the upper limit from " + file},
      {"the batch's key",
       [](Simulator& s) {
         return s.keyed_input("ZUL_TOPO -200000",
                              [&] { return s.loadUpperLimitFromCst(-200000, ZUL_EROSIVE); });
       },
       "ZUL_TOPO -200000"},
  };
  for (Case const& c : cases) {
    auto s = simulation(AGG_DR);
    Topo limit(s->getDomain()->getGrid(), -200000);
    ASSERT_TRUE(limit.write(file, nullptr, GFF_T2Q, "+Y +X +Z"));
    ASSERT_TRUE(c.load(*s)) << c.name;
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR) << c.name;
    s->getTracer()->setTraceLevel(TL_INFO);
    TraceCapture capture(*s->getTracer());
    const std::string message =
        "Simulator::run : topography erosion at node (0, 0): 200000 m in one erosion, more than "
        "the 100000 m one erosion may remove; driven by " +
        c.keys + ", ZUL_TYPE 2";
    EXPECT_EQ(s->run(3), STE_UNKNOWN_ERROR) << c.name;
    EXPECT_EQ(s->getLastMessage(), message) << c.name;
    // The warning and the information, then the run's error; no error of replaceTopo's own.
    const std::string text = capture.text();
    const auto warning =
        text.find(traced_line(TL_WARNING, "Cannot erode down to upper limit surface"));
    const auto reached = text.find(traced_line(TL_INFO, "Upper limit has been reached"));
    const auto error = text.find(traced_line(TL_ERROR, message));
    EXPECT_LT(warning, reached) << c.name << "\n" << text;
    EXPECT_LT(reached, error) << c.name << "\n" << text;
    EXPECT_NE(error, std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(text.find("Simulator::replaceTopo"), std::string::npos) << c.name;
    EXPECT_EQ(s->getAge(), 0u) << c.name;
    // launch: the same failure, the sequence left open.
    EXPECT_EQ(s->launch(3), STE_UNKNOWN_ERROR) << c.name;
    EXPECT_EQ(s->getLastMessage(), message) << c.name;
  }
}

TEST(SimulatorSequence, ProgressStopAfterEveryIteration)
{
  auto s = simulation(AGG_DR);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  s->getTracer()->setProgressFunction(&stop_always);
  EXPECT_EQ(s->run(10), STE_STOPPED);
  EXPECT_EQ(s->getAge(), 1u);
}

TEST(SimulatorSequence, ExceptionsEndLaunchAndRunWithStatusOne)
{
  // A progress function that throws: run reports it under its own name.
  {
    auto s = simulation(AGG_DR);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    s->getTracer()->setProgressFunction(&throw_runtime);
    TraceCapture capture(*s->getTracer());
    EXPECT_EQ(s->run(4), STE_UNKNOWN_ERROR);
    EXPECT_EQ(s->getLastMessage(), "Simulator::run : progress failed");
    EXPECT_TRUE(has_line(capture, traced_line(TL_ERROR, "Simulator::run : progress failed")));
    EXPECT_EQ(s->getAge(), 1u);  // the iteration before the exception stays
  }
  // The consistency check is guarded by launch: here the trace of its report throws, once.
  struct Case {
    char const* name;
    std::function<void()> raise;
    std::string message;
  };
  const Case cases[] = {
      {"standard", [] { throw std::runtime_error("check failed"); },
       "Simulator::launch : check failed"},
      {"text", [] { throw std::string("check text"); }, "Simulator::launch : check text"},
      {"other", [] { throw 42; }, "Exception thrown: look at message window for more details"},
  };
  for (Case const& c : cases) {
    auto s = simulation(AGG_DR);
    s->getParameters()->setParam(KEY_CHNL_WIDTH, -5.0);  // out of its range: the check reports
    bool thrown = false;
    TraceHook hook(*s->getTracer(), [&](std::string const&) {
      if (thrown) return;
      thrown = true;
      c.raise();
    });
    EXPECT_EQ(s->launch(3), STE_UNKNOWN_ERROR) << c.name;
    EXPECT_EQ(s->getLastMessage(), c.message) << c.name;
    EXPECT_EQ(s->getAge(), 0u) << c.name;
  }
}

// --- Statistics files across sequences -----------------------------------------------------------

TEST(SimulatorSequence, LaterSequencesAppendTheirStatisticsRows)
{
  // A row every 2 iterations. The first sequence writes under the header init wrote; its end
  // closes the file; the second sequence reopens it and writes on under the same one header.
  ScratchDir dir;
  const std::string path = dir.path("stats.csv");
  auto s = std::make_unique<OpenSimulator>();
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  iTracer& tracer = *s->getTracer();
  tracer.setTraceFunction(&silent);
  tracer.setStatsFile(path);
  tracer.setGenerateStatsIteration(true);
  tracer.setStatsInterval(2);
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  ASSERT_EQ(s->launch(4), STE_NO_ERROR);
  tracer.dumpStats("after the end");  // closed: not written
  ASSERT_EQ(s->launch(4), STE_NO_ERROR);
  std::vector<std::string> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], Tracer::stats_header(false));
  const char* ages[] = {"2;", "4;", "6;", "8;"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[k + 1].rfind(ages[k], 0), 0u) << lines[k + 1];
}

TEST(SimulatorSequence, StatisticsWriteThatFailsFailsTheRunAndTheSequenceEnd)
{
  // A row lost is a failed output: run and endSequence answer STE_UNKNOWN_ERROR with the tracer's
  // reason as the last message (regression: the rows went nowhere and every status was 0).
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  auto s = std::make_unique<OpenSimulator>();
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  iTracer& tracer = *s->getTracer();
  tracer.setTraceFunction(&silent);
  tracer.setStatsFile("/dev/full");
  tracer.setGenerateStatsIteration(true);
  tracer.setStatsInterval(2);
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  const std::string fault = "Cannot write statistics file /dev/full: No space left on device";
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  EXPECT_EQ(s->run(4), STE_UNKNOWN_ERROR);
  EXPECT_EQ(s->getLastMessage(), "Simulator::run : " + fault);
  EXPECT_EQ(s->getAge(), 0u) << "not one iteration after the lost header";
  EXPECT_EQ(s->endSequence(), STE_UNKNOWN_ERROR);
  EXPECT_EQ(s->getLastMessage(), "Simulator::endSequence : " + fault);
  EXPECT_EQ(s->launch(4), STE_UNKNOWN_ERROR);
}

TEST(SimulatorSequence, AStatisticsFileThatCannotBeOpenedAgainFailsTheNextSequence)
{
  // Its folder removed after the first sequence: the second would lose its rows (regression: it
  // ran, and every status was 0). newSequence fails with the file and why; the tracer said
  // "Error opening CSV file:" first.
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("out"));
  const std::string path = dir.path("out") + "/stats.csv";
  auto s = std::make_unique<OpenSimulator>();
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  iTracer& tracer = *s->getTracer();
  tracer.setStatsFile(path);
  tracer.setGenerateStatsIteration(true);
  tracer.setStatsInterval(2);
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  ASSERT_EQ(s->launch(4), STE_NO_ERROR) << s->getLastMessage();
  std::filesystem::remove_all(dir.path("out"));
  TraceCapture capture(tracer);
  EXPECT_EQ(s->newSequence(), STE_UNKNOWN_ERROR);
  EXPECT_EQ(s->getLastMessage(), "Simulator::newSequence : Cannot open statistics file " + path +
                                     ": folder " + dir.path("out") + " does not exist");
  EXPECT_NE(capture.text().find("Error opening CSV file:" + path), std::string::npos)
      << capture.text();
  EXPECT_EQ(s->getAge(), 4u);
}

// --- Batch ---------------------------------------------------------------------------------------

TEST(SimulatorSequence, LaunchBatchOfAMissingFile)
{
  ScratchDir dir;
  const std::string path = dir.path("missing.txt");
  auto s = create_simulator();
  TraceCapture capture(*s->getTracer());
  EXPECT_EQ(s->launchBatch(path), STE_UNKNOWN_ERROR);
  EXPECT_NE(capture.text().find("Error opening batch file: " + path), std::string::npos);
}

// --- Loop with a channel -------------------------------------------------------------------------

TEST(SimulatorSequence, RunZeroCreatesTheChannel)
{
  auto s = simulation(AGG_OB);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  TraceCapture capture(*s->getTracer());
  EXPECT_EQ(s->run(0), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_NE(s->getChannel(), nullptr);
  EXPECT_EQ(s->getAge(), 0u);
  EXPECT_EQ(actions(capture).front(), "0 : Automatic channel creation");
}

TEST(SimulatorSequence, EventsOfOneIterationInStepOrder)
{
  // Every clock firing at every iteration: the flood with its breaches, then the other
  // breaches, then the regional avulsion.
  auto s = simulation(AGG_OB);
  iParameters& p = *s->getParameters();
  periodic_aggradation(p, 1, 0.5);
  periodic_avulsions(p, 1);
  p.setParamBool(KEY_AV_LV_OB, true);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(0), STE_NO_ERROR);
  TraceCapture capture(*s->getTracer());
  ASSERT_EQ(s->run(1), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_EQ(loop_actions(capture),
            (std::vector<std::string>{"1 : Overbank Flow",
                                      "1 : Levee Breaches during Overbank Flow",
                                      "1 : Levee Breaches (others)", "1 : Regional Avulsion"}));
}

TEST(SimulatorSequence, ChannelFillTypeInTheFluvialSystemHoldsTheChannel)
{
  // AG_TYPE 3 outside the turbidite system: the channel is built, then nothing moves it, no
  // avulsion and no aggradation event happens.
  auto s = simulation(AGG_CF);
  iParameters& p = *s->getParameters();
  periodic_aggradation(p, 1, 0.5);
  periodic_avulsions(p, 1);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(0), STE_NO_ERROR);
  ASSERT_NE(s->_network->channel(), nullptr);
  const auto course = course_of(s->_network->channel());
  TraceCapture capture(*s->getTracer());
  ASSERT_EQ(s->run(5), STE_NO_ERROR);
  EXPECT_EQ(course_of(s->_network->channel()), course);
  EXPECT_TRUE(loop_actions(capture).empty());
  EXPECT_EQ(s->getAge(), 5u);
}

TEST(SimulatorSequence, ClockSkippedByAnEarlierSequenceFiresAtItsFirstAsk)
{
  // A first sequence holds the channel (AG_TYPE 3): the breach clock (every 4 iterations) is
  // never asked. The next sequence asks it at its first iteration, where it fires for the
  // missed event, then every 4 iterations from there.
  auto s = simulation(AGG_CF);
  iParameters& p = *s->getParameters();
  p.setParam(KEY_AV_LOC_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AV_LOC_PERIOD, 4);
  TraceCapture capture(*s->getTracer());
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(10), STE_NO_ERROR);
  ASSERT_EQ(s->endSequence(), STE_NO_ERROR);
  p.setParam(KEY_AG_TYPE, AGG_NONE);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(5), STE_NO_ERROR) << s->getLastMessage();
  std::vector<std::string> breaches;
  for (std::string const& a : loop_actions(capture))
    if (a.find("Levee Breaches") != std::string::npos) breaches.push_back(a);
  EXPECT_EQ(breaches, (std::vector<std::string>{"11 : Levee Breaches (others)",
                                                "15 : Levee Breaches (others)"}));
}

TEST(SimulatorSequence, ZeroOverbankDrawStillFloods)
{
  auto s = simulation(AGG_OB);
  iParameters& p = *s->getParameters();
  periodic_aggradation(p, 1, 0.0);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(0), STE_NO_ERROR);
  s->getTracer()->setTraceLevel(TL_DEBUG);
  TraceCapture capture(*s->getTracer());
  ASSERT_EQ(s->run(1), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_TRUE(has_line(capture, traced_line(TL_DEBUG, "Maximum intensity of Overbank Flow is "
                                                      "zero: there will be no deposit")));
  EXPECT_EQ(loop_actions(capture), std::vector<std::string>{"1 : Overbank Flow"});
}

TEST(SimulatorSequence, RunStartLowersTheChannelOnlyWhenItsSizeChanged)
{
  // A channel keeps its depth as a mean depth: hmax → 2/3·hmax → 1.5·(2/3·hmax) misses hmax in
  // the last bit for 1.8 m and 3.1 m, which must not count as a change. A new CHNL_MAX_DEPTH does.
  const std::string lowering = traced_line(TL_INFO, "move_channel_down");
  for (const double depth : {1.8, 3.1, 2.5}) {
    auto s = simulation(AGG_OB);
    s->getParameters()->setParam(KEY_CHNL_MAX_DEPTH, depth);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    ASSERT_EQ(s->run(0), STE_NO_ERROR);
    ASSERT_NE(s->getChannel(), nullptr);
    TraceCapture capture(*s->getTracer());
    ASSERT_EQ(s->run(0), STE_NO_ERROR);
    EXPECT_FALSE(has_line(capture, lowering)) << depth;
    s->getParameters()->setParam(KEY_CHNL_MAX_DEPTH, depth / 2);
    ASSERT_EQ(s->run(0), STE_NO_ERROR);
    EXPECT_TRUE(has_line(capture, lowering)) << depth;
  }
}

TEST(SimulatorSequence, AQuarterOfTheSectionLowersTheChannelUnlessAHostAbandonedIt)
{
  // A run start that finds the channel of the run before 6 m deep and 60 m wide, and the keys
  // at 1.5 m and 15 m, a quarter of both, resizes it and lowers it into its own bed by 6 - 1.5 =
  // 4.5 m: its points and the water of the domain's lowest node sink by that much. A host that
  // abandons the channel before the run gets a new channel of the new size, neither resized nor
  // lowered (the user's guide says so for native hosts).
  const std::string lowering = traced_line(TL_INFO, "move_channel_down");
  for (const bool abandoned : {false, true}) {
    auto s = simulation(AGG_OB);
    iParameters& p = *s->getParameters();
    p.setParam(KEY_CHNL_MAX_DEPTH, 6.0);
    p.setParam(KEY_CHNL_WIDTH, 60.0);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    ASSERT_EQ(s->run(0), STE_NO_ERROR) << s->getLastMessage();
    ASSERT_NE(s->getChannel(), nullptr);
    const double first = s->getChannel()->get_point(0)->getZ();
    const double lowest = s->getDomain()->getMinTopo();
    p.setParam(KEY_CHNL_MAX_DEPTH, 1.5);
    p.setParam(KEY_CHNL_WIDTH, 15.0);
    if (abandoned) {
      ASSERT_TRUE(s->abandonChannel());
    }
    TraceCapture capture(*s->getTracer());
    ASSERT_EQ(s->run(0), STE_NO_ERROR) << s->getLastMessage();
    ASSERT_NE(s->getChannel(), nullptr) << abandoned;
    EXPECT_EQ(s->getChannel()->width(), 15.0) << abandoned;
    EXPECT_EQ(has_line(capture, lowering), !abandoned) << abandoned;
    // The lowest node sinks with the water, within the plain's fall along the channel.
    const double sunk = abandoned ? 0.0 : 4.5;
    EXPECT_NEAR(s->getChannel()->get_point(0)->getZ(), first - sunk, 1e-9) << abandoned;
    EXPECT_NEAR(s->getDomain()->getMinTopo(), lowest - sunk, 0.05) << abandoned;
  }
}

TEST(SimulatorSequence, TurbiditeChannelFillRate)
{
  // dz = mean thickness / mean interval: 0.4 m every 4 iterations fills 0.1 m per iteration, 0.3 m
  // after 3 iterations at most on any node; an aggradation clock that never fires fills nothing
  // (not 0.4 / 0).
  struct Row {
    char const* name;
    int freq;
    double most;
  };
  const Row rows[] = {{"every 4 iterations", FREQ_PERIODIC, 0.3}, {"never", FREQ_NEVER, 0.0}};
  for (Row const& row : rows) {
    auto s = simulation(AGG_CF);
    iParameters& p = *s->getParameters();
    p.setParamString(KEY_SIM_TYPE, "Turbidite");
    periodic_aggradation(p, 4, 0.4);
    p.setParam(KEY_AG_OB_FREQ, row.freq);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    ASSERT_EQ(s->run(3), STE_NO_ERROR) << s->getLastMessage();
    EXPECT_NE(s->_network->fill_channel(), nullptr) << row.name;
    double most = 0;
    Domain const& d = *s->_domain;
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i) {
        double fill = 0;
        for (DepositionUnit const& u : d.getObject(i, j)._units)
          if (u.facies().family() == FACIES_CF_ID) fill += u.thickness();
        most = std::max(most, fill);
      }
    EXPECT_NEAR(most, row.most, 1e-9) << row.name;
  }
}

TEST(SimulatorSequence, ExceptionOfAnEventEndsTheRun)
{
  // The channel is taken away just before the flood: the channel lag, which needs one, throws.
  // The run ends with 1 and the invariant text; what the iteration did before stays.
  auto s = simulation(AGG_OB);
  periodic_aggradation(*s->getParameters(), 1, 0.5);
  ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
  ASSERT_EQ(s->run(0), STE_NO_ERROR);
  Network* network = s->_network.get();
  TraceHook hook(*s->getTracer(), [network](std::string const& line) {
    if (line.find(": Overbank Flow") != std::string::npos) network->clear_channel(AddPlug());
  });
  EXPECT_EQ(s->run(3), STE_UNKNOWN_ERROR);
  EXPECT_EQ(s->getLastMessage().rfind("Simulator::run : _ch != NULL failed at [", 0), 0u)
      << s->getLastMessage();
  EXPECT_EQ(s->getAge(), 1u);
}

TEST(SimulatorSequence, ARunReAgedFarPastThePilesIsRefusedBeforeItsFirstIteration)
{
  // A host's setAge far past the piles (ages 1 and 2 laid): the first deposit of the next run
  // would bridge more than the 1e7 iterations one deposit may, which stacked millions of hiatus
  // units on every pillar and never ended, and later stopped on an invariant's text. The
  // sequence start now refuses it with the age, the newest deposit and the limit, before any
  // iteration: the age stays, nothing is laid. (Within 256 MB more than the test holds where the
  // build can bound it.)
  struct Case {
    const char* name;
    int aggradation_type;
  };
  const Case cases[] = {{"draping", AGG_DR}, {"overbank", AGG_OB}};
  const std::string message =
      "Simulator::newSequence : age 2147483000: the deposits of the next iteration would come "
      "2147482999 iterations after the newest one (age 2), more than the 10000000 one deposit may "
      "bridge; set an age of at most 10000001";
  for (Case const& c : cases) {
    auto s = simulation(c.aggradation_type);
    periodic_aggradation(*s->getParameters(), 1, 0.5);
    ASSERT_EQ(s->launch(2), STE_NO_ERROR) << c.name << ": " << s->getLastMessage();
    ASSERT_EQ(s->_domain->oldest_age(), 2u) << c.name;
    const std::string before = pillar_records(*s->_domain);
    s->setAge(2147483000);
    auto refused = [&] {
      const int status = s->launch(3);
      if (status == STE_CONSISTENCY_ERROR && s->getLastMessage() == message &&
          s->getAge() == 2147483000u && pillar_records(*s->_domain) == before)
        return 0;
      std::fprintf(stderr, "%s: status %d, age %u, %s\n", c.name, status, s->getAge(),
                   s->getLastMessage().c_str());
      return 1;
    };
    const int code =
        address_space_limit_possible ? in_child_within(256u << 20, refused) : refused();
    EXPECT_EQ(code, 0) << c.name;
  }
}

TEST(SimulatorSequence, ADepositBridgingMoreThanTheSpanStopsTheRunWithItsNode)
{
  // One pillar laid at the current age keeps the sequence start content, the others' tops lie
  // more than 1e7 iterations back: the first deposit on one of them, the channel's own or the
  // flood's, stops the run with the event, the node, the time bridged, the limit and the keys
  // that drive it, in the user's terms. (Regression: the channel's deposits stopped on "age -
  // _age <= max_span failed at [src/kernel/DepositionSet.cpp, line: 125]", which names no node,
  // and then on the domain's "... <= 10000000 failed at [src/kernel/Domain.cpp, line: 70]".)
  auto s = simulation(AGG_OB);
  periodic_aggradation(*s->getParameters(), 1, 0.5);
  ASSERT_EQ(s->launch(2), STE_NO_ERROR) << s->getLastMessage();
  s->setAge(20000000);
  s->_domain->getObject(0, 0).age(20000000);
  ASSERT_EQ(s->_domain->oldest_age(), 20000000u);
  EXPECT_EQ(s->launch(3), STE_UNKNOWN_ERROR);
  std::string const& m = s->getLastMessage();
  const std::string head = "Simulator::run : ";
  ASSERT_EQ(m.rfind(head, 0), 0u) << m;
  const std::string::size_type event_end = m.find(" deposit at node (");
  ASSERT_NE(event_end, std::string::npos) << m;
  const std::string event = m.substr(head.size(), event_end - head.size());
  EXPECT_TRUE(event == "channel" || event == "point bar" || event == "overbank") << m;
  const std::string::size_type keys = m.find("; driven by the age 20000001 (AGE, LAUNCH_IT)");
  ASSERT_NE(keys, std::string::npos) << m;
  std::vector<long long> numbers;
  EXPECT_TRUE(matches_numbered(m.substr(event_end, keys - event_end),
                               " deposit at node (#, #) at age #: # iterations since its top (age "
                               "#), more than the 10000000 one deposit may bridge",
                               &numbers))
      << m;
  ASSERT_EQ(numbers.size(), 5u) << m;
  EXPECT_EQ(numbers[2], 20000001) << m;  // the first iteration
  EXPECT_EQ(numbers[3], 20000001 - numbers[4]) << m;
  EXPECT_GT(numbers[3], 10000000) << m;
  EXPECT_EQ(m.find("failed at ["), std::string::npos) << m;
}

TEST(SimulatorSequence, RecordLimitsMetDuringARunStopItInTheUsersTerms)
{
  // Draping runs on 20 × 20 nodes that meet a limit of the deposit record during the run: each
  // stops with status 1 and the last message "Simulator::run : " and the limit's text (what,
  // where, the value, the limit, the keys that drive it), never an invariant's "failed at [".
  //   a drape bridging too long: drapes every 10000002 iterations (AG_OB_PERIOD), the age set to
  //     9999999 after a first iteration that laid nothing (the start check passes: the next
  //     deposits come 1e7 iterations after the tops at age 0): the drape at 10000002 is the
  //     deposit of a run of that many iterations, refused on the first pillar;
  //   drapes of 99999 m every iteration (AG_OB_CONST, or the uniform law from AG_OB_MIN 99999 m):
  //     about 39216 units per pillar and drape (45 MiB per iteration here), stopped before the
  //     pillars' buffers pass a budget (given to the domain, as the simulator gives it the
  //     system's, with the child's own growth read as a run reads it), naming the growth of the
  //     last whole iteration.
  // (Regression: the first ended on "... <= 10000000 failed at [src/kernel/Domain.cpp, line:
  // 70]"; the others grew without bound, 138 MB per iteration on 40 × 30 nodes.)
  struct Case {
    const char* name;
    std::function<void(iParameters&)> keys;
    unsigned iterations;
    std::uint64_t budget_mib;  // 0: none
    std::string head;  // the message up to the figures that depend on the run
    std::string tail;  // and from the keys on
  };
  auto drapes = [](iParameters& p) { periodic_aggradation(p, 1, 99999); };
  const Case cases[] = {
      {"a drape bridging too long",
       [](iParameters& p) { periodic_aggradation(p, 10000002, 0.5); }, 5, 0,
       "Simulator::run : draping deposit at node (0, 0) at age 10000002: 10000002 iterations "
       "since its top (age 0), more than the 10000000 one deposit may bridge",
       "; driven by the age 10000002 (AGE, LAUNCH_IT), AG_OB_FREQ 1, AG_OB_PERIOD 10000002"},
      {"constant drapes past the memory budget", drapes, 100, 170,
       "Simulator::run : draping deposit at node (",
       "; driven by AG_TYPE 1, AG_OB_DIST 0, AG_OB_CONST 99999, AG_OB_FREQ 1, AG_OB_PERIOD 1"},
      {"uniform drapes past the memory budget",
       [drapes](iParameters& p) {
         drapes(p);
         p.setParam(KEY_AG_OB_DIST, DIST_UNIFORM);
         p.setParam(KEY_AG_OB_MIN, 99999);
       },
       100, 60, "Simulator::run : draping deposit at node (",
       "; driven by AG_TYPE 1, AG_OB_DIST 1, AG_OB_MIN 99999, AG_OB_MAX 0.13, AG_OB_FREQ 1, "
       "AG_OB_PERIOD 1"},
  };
  constexpr std::uint64_t mib = 1 << 20;
  for (Case const& c : cases) {
    const std::uint64_t budget = c.budget_mib * mib;
    // In a child bounded in time and memory: a budget no longer watched would grow the test
    // process by 45 MiB per iteration. Its answer: "<status>\n<unit slots>\n<last message>".
    const std::string outcome = run_bounded([&c, budget] {
      auto s = std::make_unique<SequenceSimulator>();
      iParameters& p = *s->getParameters();
      use_small_domain(p);
      p.setParam(KEY_DOMAIN_NX, 20);
      p.setParam(KEY_AG_TYPE, AGG_DR);
      c.keys(p);
      s->getTracer()->setTraceFunction(&silent);
      if (s->init(true) != STE_NO_ERROR) return "<init: " + s->getLastMessage() + ">";
      if (budget != 0) {
        // What the child holds as a run reads it: the test limit's 30 MiB in use and the child's
        // own growth since (nothing told where statm cannot be read).
        const SystemMemory::InUse start = SystemMemory::in_use();
        auto grown = [start] {
          const SystemMemory::InUse now = SystemMemory::in_use();
          if (now.resident == 0 || start.resident == 0) return SystemMemory::InUse{};
          const std::uint64_t more =
              now.resident > start.resident ? now.resident - start.resident : 0;
          return SystemMemory::InUse{30 * mib + more, 0};
        };
        s->_domain->memory_budget(
            SystemMemory::Budget{true, budget, budget + 30 * mib, 30 * mib, "a test limit"},
            grown);
      } else {
        if (s->launch(1) != STE_NO_ERROR) return "<first launch: " + s->getLastMessage() + ">";
        s->setAge(9999999);
      }
      const int status = s->launch(c.iterations);
      return std::to_string(status) + "\n" + std::to_string(s->_domain->unit_slots()) + "\n" +
             s->getLastMessage();
    });
    const std::string::size_type first = outcome.find('\n');
    const std::string::size_type second =
        first == std::string::npos ? first : outcome.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << c.name << ": " << outcome;
    EXPECT_EQ(outcome.substr(0, first), std::to_string(STE_UNKNOWN_ERROR)) << c.name;
    const std::uint64_t unit_slots = std::stoull(outcome.substr(first + 1, second - first - 1));
    const std::string m = outcome.substr(second + 1);
    EXPECT_EQ(m.rfind(c.head, 0), 0u) << c.name << ": " << m;
    ASSERT_GE(m.size(), c.tail.size()) << c.name << ": " << m;
    EXPECT_EQ(m.substr(m.size() - c.tail.size()), c.tail) << c.name << ": " << m;
    EXPECT_EQ(m.find("failed at ["), std::string::npos) << c.name << ": " << m;
    if (budget == 0) continue;
    // The pillars' buffers, 3 B per unit slot, stayed within the budget; the growth named is
    // that of the whole iteration before the one stopped (not the first: a run stops where its
    // buffers no longer fit, not at the first doubling).
    EXPECT_LE(3 * unit_slots, budget) << c.name;
    const std::string::size_type at = m.find(") at age ");
    const std::string::size_type grew = m.find("; they grew by ");
    ASSERT_NE(at, std::string::npos) << c.name << ": " << m;
    ASSERT_NE(grew, std::string::npos) << c.name << ": " << m;
    const int age = std::stoi(m.substr(at + 9));
    // Under AddressSanitizer the freed buffers stay in its quarantine, and the growth the run
    // reads is that of the whole process: it meets the budget sooner, so the age is not judged.
    if (!built_with_address_sanitizer) {
      EXPECT_GT(age, 2) << c.name << ": " << m;
      const std::string when = " MiB in iteration " + std::to_string(age - 1) + ";";
      EXPECT_NE(m.find(when, grew), std::string::npos) << c.name << ": " << m;
    }
    // The need, read from the child's resident growth, may end a few KiB above the budget
    // (under AddressSanitizer): the two figures then take the decimals that tell them apart
    // ("170.001 MiB, more than the 170.000 MiB"), so their relation is checked, not a count of
    // digits. (Regression: "more than the 170.0 MiB" failed 4 runs in 6 there.)
    EXPECT_TRUE(ReadsAbove(m, "the pillars' units would need up to ", static_cast<double>(budget)))
        << c.name;
    std::ostringstream origin;
    origin << " the run may take (a test limit of " << c.budget_mib + 30
           << ".0 MiB less 30.0 MiB in use at initialisation); they grew by ";
    EXPECT_NE(m.find(origin.str()), std::string::npos) << c.name << ": " << m;
  }
}

TEST(SimulatorSequence, NewSequenceRefusesParametersWhoseRunCannotBeComputed)
{
  // Keys each within its range whose combination no run can compute: the sequence start
  // refuses them with STE_CONSISTENCY_ERROR and the error, also the last message, before
  // anything changes (no action line, the seed stream, the clocks and the sequence state as
  // they were). A refusal names the keys, the value reached, the limit and what to change.
  // Rows on the fixtures' 30 × 20 domain (10 m lags, margins of 2 widths of 30 m: 6 cells).
  //   margins: CHNL_MARGIN 100 widths of CHNL_WIDTH 500 m on 1 m lags, 50000 cells:
  //     (30 + 1e5) × (20 + 1e5) = 1.0005e10 nodes;
  //   along the flow (CHNL_FLW_DIR 90: along x, θ = 0): DOMAIN_DX 1e9 m, margins trunc(60 / 1e9)
  //     = 0 along x, 6 along y: L = 29·1e9 = 2.9e10 m; DOMAIN_DX 1e30 m: 2.9e31 m;
  //   across: DOMAIN_DY 1e10 m, no margin along y: 19·1e10 = 1.9e11 m, 6.33333e9 widths;
  //   drapes and incisions of a constant or uniform thickness above 1e5 m;
  //   the age 10000000 with every top at age 0: the next deposits 10000001 iterations later.
  // The accepted rows pass the same checks: a draping run holds no channel, a normal law's draws
  // are judged where they are laid, a clock that never fires has no event, an age 9999999.
  // The flow of the channel the run start creates, from the stock tables (river: CHNL_MAX_DEPTH
  // 3, flow depth he = 2 m, CHNL_WAVELENGTH 375; turbidite: 40, he = 40 m, 4000), with its
  // friction kept to 4 decimals: 0 below 5e-05, where the velocity relation accepts no friction
  // below 1e-06 ("Friction coefficient cannot be negative or null"), and infinite where β′ is 0.
  // Regression: these ended the run on "p1 > 0. failed at [...]". β′ = √(4·√(1 + A/2) − 4),
  // cf = 2π·he/(β′·wl), 2π = 6.2831853:
  //   FRICTION_COEFF: the double below 5e-05 × 10000 = 0.49999999999999994 → 0; 5e-05 × 10000 =
  //     0.5 → 1 step, 0.0001; 1.8e304 × 10000 beyond the largest double → inf; 1.79769e304 kept.
  //   river, A = 2.53e10: √(1.265e10 + 1) = 112472.219, β′ = √(449884.88) = 670.7346, cf =
  //     12.5663706 / (670.7346 × 375) = 4.99606e-05 → 0.4996 of a step → 0; A = 2.52e10:
  //     √(1.26e10 + 1) = 112249.722, β′ = 670.0708, cf = 5.00101e-05 → 0.0001 (the bound,
  //     from cf = 5e-05: β′ = 670.2064, A = 2·((β′²/4 + 1)² − 1) = 2.52204e10);
  //   turbidite, A = 3.12e11: √(1.56e11 + 1) = 394968.354, β′ = 1256.928, cf = 251.327412 /
  //     (1256.928 × 4000) = 4.99884e-05 → 0; A = 3.11e11: β′ = 1255.920, cf = 5.00285e-05 →
  //     0.0001 (the bound: β′ = 1256.637, A = 3.11711e11);
  //   A = 6.6e-16: A/2 = 3.3e-16, below 1.5 steps of 2^-52 (3.330669e-16): 1 + A/2 rounds to
  //     1 + 2^-52, whose root rounds to 1, β′ = 0, cf infinite and the velocity 0, in both
  //     systems; A = 6.7e-16: A/2 = 3.35e-16 rounds to 1 + 2·2^-52, β′ = 2^-25, cf finite;
  //   no scour factor and CHNL_WAVELENGTH 1e6 (beyond its range, init(false)): cf = 12.5663706 /
  //     (2.11785 × 1e6) = 5.93356e-06 → 0;
  //   draping creates no channel: its flow is not judged.
  struct Case {
    const char* name;
    std::function<void(iParameters&)> before_init;
    std::function<void(SequenceSimulator&)> after_init;
    std::string message;   // after "Simulator::newSequence : "; empty: accepted
    bool run = false;      // accepted: then one iteration, whose run start creates the channel
    bool checked = false;  // run: its limit follows the resampling's check of a segment
  };
  auto keys = [](std::vector<std::pair<const char*, double>> const& values) {
    return [values](iParameters& p) {
      for (auto const& [key, value] : values) p.setParam(key, value);
    };
  };
  auto none = [](SequenceSimulator&) {};
  auto turbidite = [](iParameters& p) {
    p.setUsingTurbi();
    use_small_domain(p);
  };
  auto friction = [](double f) {
    return [f](SequenceSimulator& s) { s.getParameters()->setFrictionCoeff(f); };
  };
  auto scour = [](double a) {
    return [a](SequenceSimulator& s) { s.getParameters()->setScourFactor(a); };
  };
  using flow_text::kept;
  using flow_text::null;
  using flow_text::scoured;
  const std::string& infinite = flow_text::infinite_scour;
  const std::string along =
      " m along the flow (CHNL_FLW_DIR 90), and a channel across it would be longer than the "
      "1e+06 m a channel of CHNL_WIDTH 30 m may be; reduce DOMAIN_DX, DOMAIN_DY or the node "
      "counts";
  const Case cases[] = {
      {"margins no grid holds", keys({{KEY_DOMAIN_DX, 1}, {KEY_DOMAIN_DY, 1}}),
       [](SequenceSimulator& s) {
         s.getParameters()->setParam(KEY_CHNL_MARGIN, 100);
         s.getParameters()->setParam(KEY_CHNL_WIDTH, 500);
         s.getParameters()->setParam(KEY_CHNL_WAVELENGTH, 5000);
       },
       "CHNL_MARGIN 100 with CHNL_WIDTH 500 m on lags DOMAIN_DX 1 m and DOMAIN_DY 1 m: margins "
       "of 50000 x 50000 cells around 30 x 20 nodes make a grid of 1.0005e+10 nodes, more than "
       "the 2147483647 a grid can index; reduce CHNL_MARGIN or CHNL_WIDTH, or enlarge DOMAIN_DX "
       "and DOMAIN_DY"},
      {"a domain longer than a channel", keys({{KEY_DOMAIN_DX, 1e9}}), none,
       "DOMAIN_DX 1e+09 m and DOMAIN_DY 10 m on 30 x 20 nodes, with margins of 0 x 6 cells: the "
       "domain measures 2.9e+10" + along},
      {"lags of 1e30 m", keys({{KEY_DOMAIN_DX, 1e30}}), none,
       "DOMAIN_DX 1e+30 m and DOMAIN_DY 10 m on 30 x 20 nodes, with margins of 0 x 6 cells: the "
       "domain measures 2.9e+31" + along},
      {"a domain wider than the cutoff grid", keys({{KEY_DOMAIN_DY, 1e10}}), none,
       "DOMAIN_DY 1e+10 m on DOMAIN_NY 20 nodes: the domain and its margins span 1.9e+11 m, "
       "6.33333e+09 channel widths (CHNL_WIDTH 30 m), more than the 2147483647 cells of one "
       "width the cutoff search grid holds along a side; reduce DOMAIN_DY or DOMAIN_NY, or widen "
       "CHNL_WIDTH"},
      {"constant drapes", keys({{KEY_AG_TYPE, AGG_DR}}),
       [](SequenceSimulator& s) { periodic_aggradation(*s.getParameters(), 1, 1e30); },
       "AG_OB_CONST 1e+30 m (AG_OB_DIST 0, a constant) with AG_TYPE 1 (draping): every draping "
       "event would lay 1e+30 m, more than the 100000 m one deposit may lay; reduce "
       "AG_OB_CONST"},
      {"uniform drapes", keys({{KEY_AG_TYPE, AGG_DR}}),
       [](SequenceSimulator& s) {
         iParameters& p = *s.getParameters();
         periodic_aggradation(p, 1, 1);
         p.setParam(KEY_AG_OB_DIST, DIST_UNIFORM);
         p.setParam(KEY_AG_OB_MIN, 3e5);
         p.setParam(KEY_AG_OB_MAX, 2e5);
       },
       "AG_OB_MIN 300000 m and AG_OB_MAX 200000 m (AG_OB_DIST 1, uniform) with AG_TYPE 1 "
       "(draping): every draping event would lay at least 200000 m, more than the 100000 m one "
       "deposit may lay; reduce AG_OB_MIN and AG_OB_MAX"},
      {"constant incisions", keys({{KEY_AG_TYPE, AGG_ER}}),
       [](SequenceSimulator& s) { periodic_aggradation(*s.getParameters(), 1, 2e5); },
       "AG_OB_CONST 200000 m (AG_OB_DIST 0, a constant) with AG_TYPE 4 (incision): every "
       "incision event would cut 200000 m, more than the 100000 m one erosion may remove; "
       "reduce AG_OB_CONST"},
      {"an age far past the piles", keys({}), [](SequenceSimulator& s) { s.setAge(10000000); },
       "age 10000000: the deposits of the next iteration would come 10000001 iterations after "
       "the newest one (age 0), more than the 10000000 one deposit may bridge; set an age of at "
       "most 9999999"},
      {"draping on lags of 1e9 m", keys({{KEY_DOMAIN_DX, 1e9}, {KEY_AG_TYPE, AGG_DR}}), none, ""},
      {"drapes of a normal law", keys({{KEY_AG_TYPE, AGG_DR}}),
       [](SequenceSimulator& s) {
         iParameters& p = *s.getParameters();
         periodic_aggradation(p, 1, 1);
         p.setParam(KEY_AG_OB_DIST, DIST_NORMAL);
         p.setParam(KEY_AG_OB_NORM_MEAN, 1e30);
       },
       ""},
      {"uniform drapes from 1 m", keys({{KEY_AG_TYPE, AGG_DR}}),
       [](SequenceSimulator& s) {
         iParameters& p = *s.getParameters();
         periodic_aggradation(p, 1, 1);
         p.setParam(KEY_AG_OB_DIST, DIST_UNIFORM);
         p.setParam(KEY_AG_OB_MIN, 1);
         p.setParam(KEY_AG_OB_MAX, 2e5);
       },
       ""},
      {"drapes that never come", keys({{KEY_AG_TYPE, AGG_DR}}),
       [](SequenceSimulator& s) {
         periodic_aggradation(*s.getParameters(), 1, 1e30);
         s.getParameters()->setParam(KEY_AG_OB_FREQ, FREQ_NEVER);
       },
       ""},
      {"an age just within", keys({}), [](SequenceSimulator& s) { s.setAge(9999999); }, ""},
      {"a friction just below 5e-05", keys({}), friction(std::nextafter(5e-05, 0.0)),
       null + "FRICTION_COEFF 4.9999999999999996e-05 gives the flow a friction coefficient of 0" +
           kept + "set FRICTION_COEFF to 5e-05 or more"},
      {"a friction of 4e-05", keys({}), friction(4e-05),
       null + "FRICTION_COEFF 4e-05 gives the flow a friction coefficient of 0" + kept +
           "set FRICTION_COEFF to 5e-05 or more"},
      {"a friction of 5e-05", keys({}), friction(5e-05), "", true},
      {"a friction of 1.8e304", keys({}), friction(1.8e304),
       "FRICTION_COEFF 1.8e+304 gives the flow an infinite friction coefficient once kept to 4 "
       "decimals, and so a velocity of 0; set FRICTION_COEFF to at most 1.79769e+304"},
      {"a friction of 1.79769e304", keys({}), friction(1.79769e304), "", true},
      {"a river's scour factor of 2.53e10", keys({}), scour(2.53e10),
       null + "SCOUR_FACTOR 2.53e+10, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give the flow a "
              "friction coefficient of 4.99606e-05 (2 pi x the flow depth 2 m / (beta' 670.735 x "
              "the wavelength 375 m)),"
           + scoured},
      {"a river's scour factor of 2.52e10", keys({}), scour(2.52e10), "", true},
      {"a turbidite scour factor of 3.12e11", turbidite, scour(3.12e11),
       null + "SCOUR_FACTOR 3.12e+11, CHNL_WAVELENGTH 4000 m and CHNL_MAX_DEPTH 40 m give the "
              "flow a friction coefficient of 4.99884e-05 (2 pi x the flow depth 40 m / (beta' "
              "1256.93 x the wavelength 4000 m)),"
           + scoured},
      {"a turbidite scour factor of 3.11e11", turbidite, scour(3.11e11), "", true},
      {"a river's scour factor of 6.6e-16", keys({}), scour(6.6e-16),
       "SCOUR_FACTOR 6.6e-16" + infinite},
      {"a river's scour factor of 6.7e-16", keys({}), scour(6.7e-16), "", true},
      {"a turbidite scour factor of 6.6e-16", turbidite, scour(6.6e-16),
       "SCOUR_FACTOR 6.6e-16" + infinite},
      {"a turbidite scour factor of 6.7e-16", turbidite, scour(6.7e-16), "", true, true},
      {"a wavelength of 1e6", keys({}),
       [](SequenceSimulator& s) { s.getParameters()->setParam(KEY_CHNL_WAVELENGTH, 1e6); },
       null + "SCOUR_FACTOR not set (7), CHNL_WAVELENGTH 1e+06 m and CHNL_MAX_DEPTH 3 m give the "
              "flow a friction coefficient of 5.93356e-06 (2 pi x the flow depth 2 m / (beta' "
              "2.11785 x the wavelength 1e+06 m)),"
           + scoured},
      {"draping with a friction of 1e-05", keys({{KEY_AG_TYPE, AGG_DR}}), friction(1e-05), ""},
  };
  for (Case const& c : cases) {
    auto s = std::make_unique<SequenceSimulator>();
    iParameters& p = *s->getParameters();
    use_small_domain(p);
    c.before_init(p);
    s->getTracer()->setTraceFunction(&silent);
    ASSERT_EQ(s->init(false), STE_NO_ERROR) << c.name << ": " << s->getLastMessage();
    c.after_init(*s);
    const SeedGenerator seeds = *s->_seeds;
    TimeProcess const* clock = s->_agg_process.get();
    const double seed_key = p.getParamDouble(KEY_SIM_SEED);
    TraceCapture capture(*s->getTracer());
    const int status = s->newSequence();
    if (c.message.empty()) {
      EXPECT_EQ(status, STE_NO_ERROR) << c.name << ": " << s->getLastMessage();
      if (!c.run) continue;
      // The channel the run start creates takes its flow: the friction of 5e-05 runs on; a
      // flow so far from a river's that its velocity perturbation outgrows the numbers (a
      // friction of 1.79769e304, the river's β′ of 2^-25) or its points the channel's length (a
      // scour factor of 2.52e10 or 3.11e11, the turbidite's β′ of 2^-25) stops on that limit of
      // the run, with its keys. Points moved 1e30 m apart or more, at the first segment as at
      // any other, break the resampling's check of the segment, whose text comes first, that
      // limit after it as its cause (regression: at the first segment the limit stood alone):
      // the turbidite's β′ of 2^-25 moves them so (checked), no other row holds that text.
      const int ran = s->run(1);
      std::string last = s->getLastMessage();
      const std::string check = "Simulator::run : ds >= 0. && ds < QV_MAX_REAL_VALUE failed at "
                                "[src/kernel/Channel.cpp, line: ";
      if (c.checked) {
        ASSERT_EQ(last.rfind(check, 0), 0u) << c.name << ": " << last;
        const std::string::size_type cause = last.find("]: channel resampling: ", check.size());
        ASSERT_NE(cause, std::string::npos) << c.name << ": " << last;
        last = "Simulator::run : " + last.substr(cause + 3);
      }
      EXPECT_EQ(last.find("failed at ["), std::string::npos) << c.name << ": " << last;
      if (ran == STE_NO_ERROR) continue;
      EXPECT_EQ(ran, STE_UNKNOWN_ERROR) << c.name << ": " << last;
      const bool limit = last.rfind("Simulator::run : velocity perturbation at point ", 0) == 0 ||
                         last.rfind("Simulator::run : channel resampling: ", 0) == 0;
      EXPECT_TRUE(limit) << c.name << ": " << last;
      EXPECT_NE(std::string(c.name), "a friction of 5e-05") << last;
      continue;
    }
    EXPECT_EQ(status, STE_CONSISTENCY_ERROR) << c.name;
    EXPECT_EQ(s->getLastMessage(), "Simulator::newSequence : " + c.message) << c.name;
    EXPECT_EQ(capture.lines(), std::vector<std::string>{traced_line(TL_ERROR, s->getLastMessage())})
        << c.name;
    EXPECT_EQ(stream_draws(seeds, *s->_seeds), 0) << c.name;
    EXPECT_EQ(s->_agg_process.get(), clock) << c.name;
    EXPECT_EQ(p.getParamDouble(KEY_SIM_SEED), seed_key) << c.name;
    EXPECT_EQ(s->_overbank_decay_length, 0.0) << c.name << ": the sequence stays unprepared";
  }
}

TEST(SimulatorSequence, AvulsionForcedByTheWells)
{
  // A well that asks for a local avulsion (no channel point), or a regional one (its channel
  // point 600 m away, beyond its influence distance). The local avulsion writes its statistics
  // row before its action line, the regional one after it; each restarts its clock at the age
  // and holds the wells off for half the clock's mean interval (100 / 2 = 50 iterations).
  struct Row {
    char const* name;
    bool regional;
    char const* action;
    std::size_t rows_before_action;
  };
  const Row rows[] = {{"local", false, "Local Avulsion Forced by Conditioning", 1},
                      {"regional", true, "Regional Avulsion Forced by Conditioning", 0}};
  for (Row const& row : rows) {
    ScratchDir dir;
    const std::string path = dir.path("stats.csv");
    auto s = simulation(AGG_NONE);
    iParameters& p = *s->getParameters();
    periodic_avulsions(p, 100);
    iTracer& tracer = *s->getTracer();
    tracer.setStatsFile(path);
    tracer.setGenerateStatsAvulsion(true);
    ASSERT_EQ(s->newSequence(), STE_NO_ERROR);
    ASSERT_EQ(s->run(1), STE_NO_ERROR);  // a channel, and age 1 for a statistics row
    ChannelPoint far(Point3D(600, 0, 3));
    auto well = std::make_unique<Well>(s->_params.get(), nullptr, nullptr);
    make_avulsion_well(*well);
    if (row.regional) well->channel_point(&far);
    s->_wells["W"] = std::move(well);
    s->_next_lav = 0;
    s->_next_rav = 0;

    std::size_t rows_at_action = 99;
    const std::string action = row.action;
    TraceHook hook(tracer, [&](std::string const& line) {
      if (line.find(action) == std::string::npos) return;
      std::istringstream text(read_file(path));
      rows_at_action = 0;
      for (std::string l; std::getline(text, l);) ++rows_at_action;
      // The header, when the first row has created the file.
      if (rows_at_action > 0) --rows_at_action;
    });
    s->forced_avulsion(2);
    EXPECT_EQ(rows_at_action, row.rows_before_action) << row.name;
    EXPECT_EQ(row.regional ? s->_next_rav : s->_next_lav, 52u) << row.name;
    TimeProcess& clock = row.regional ? *s->_rav_process : *s->_lav_process;
    EXPECT_FALSE(clock.occurs(101)) << row.name;
    EXPECT_TRUE(clock.occurs(102)) << row.name;
    s->_wells.clear();  // before the point it names goes
  }
}
