// The conditioning wells in the simulator: taking wells in (the limits of 50 and 100, age 0
// only, names, refusals), well files (keyword and LAS), deleting, the channel settings, the
// simulated cores read back, the user classes, the three questions the iteration loop asks, and
// the hand-written well of the user's guide honoured by a small run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Core.hpp"
#include "CoreSample.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "Point2D.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "Simulator.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "UserClass.hpp"
#include "UserClassList.hpp"
#include "Well.hpp"

namespace {

// The action line of the network at age 0.
std::string action(std::string const& text) { return traced_line(TL_INFO, "Iteration 0 : " + text); }

// The geographic location of the k-th node of the small domain (30 nodes a row, 10 m apart).
double x_of(int k) { return (k % 30) * 10.0; }
double y_of(int k) { return (k / 30) * 10.0; }

// A hand-written keyword well file: a well at (100, 100) from 10 m down to 6.75 m, 1.75 m of
// overbank over 1.5 m of point bar.
const char* const tvk_well =
    "X_WELL=100.0000\n"
    "Y_WELL=100.0000\n"
    "Z_BOTTOM=6.7500\n"
    "Z_TOP=10.0000\n"
    "ATTRIBUTE_COLUMN=1\n"
    "DEPTH_COLUMN=2\n"
    "HEIGHT_COLUMN=3\n"
    "AGE_COLUMN=4\n"
    "FACIES_ID=5\n"
    "DISCRETE_ATTRIBUTE=1\n"
    "STANDARD_FACIES=1\n"
    "~Ascii\n"
    "  8  1.7500  1.7500      100   OB \n"
    "  2  3.2500  1.5000      120   PB \n";

}  // namespace

// --- Taking wells in -------------------------------------------------------------------------------

TEST(SimulatorWells, FiftyWellsQuietlyThenAWarningThenNoMoreThanAHundred)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  const std::string warning = traced_line(
      TL_WARNING, "Using more than 50 wells could really slow down the simulation!");
  for (int k = 0; k < 100; ++k) {
    capture.clear();
    const std::string name = "W" + std::to_string(k);
    ASSERT_TRUE(s->addWell(name, well_core(x_of(k), y_of(k)))) << name << capture.text();
    // The 50th (49 present) adds quietly; from the 51st (50 present) on, the warning.
    EXPECT_EQ(capture.text(), action("Add well " + name) + (k >= 50 ? warning : "")) << name;
  }
  capture.clear();
  EXPECT_FALSE(s->addWell("W100", well_core(x_of(100), y_of(100))));
  EXPECT_EQ(capture.text(), action("Add well W100") +
                                traced_line(TL_ERROR, "Cannot add more than 100 wells!"));
  EXPECT_EQ(s->_wells.size(), 100u);
  EXPECT_EQ(s->_domain->getObject(10, 3).well(), nullptr);  // node of k = 100: nothing attached
}

TEST(SimulatorWells, AddAndDeleteOnlyAtAgeZeroOfAReadySimulation)
{
  SimulatorPtr fresh = create_simulator();
  TraceCapture capture(*fresh->getTracer());
  // Before init: the readiness warning only.
  EXPECT_FALSE(fresh->addWell("A", well_core(0, 0)));
  EXPECT_FALSE(fresh->addWellFromFile("A", "no_file.tvk"));
  EXPECT_FALSE(fresh->deleteWell("A"));
  EXPECT_EQ(capture.text(), not_ready_warning + not_ready_warning + not_ready_warning);

  auto s = ready_simulator();
  TraceCapture at_one(*s->getTracer());
  ASSERT_TRUE(s->addWell("A", well_core(0, 0)));
  s->_network->iteration(1);
  at_one.clear();
  EXPECT_FALSE(s->addWell("B", well_core(10, 0)));
  EXPECT_EQ(at_one.text(), traced_line(TL_INFO, "Iteration 1 : Add well B") +
                               traced_line(TL_ERROR, "Only add well before first iteration"));
  at_one.clear();
  EXPECT_FALSE(s->deleteWell("A"));
  EXPECT_EQ(at_one.text(), traced_line(TL_ERROR, "Only delete well before first iteration"));
  EXPECT_EQ(s->_wells.size(), 1u);
}

TEST(SimulatorWells, RefusalsLeaveTheMapAndThePillarsAsTheyWere)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  ASSERT_TRUE(s->addWell("A", well_core(50, 50)));
  struct Case {
    char const* name;
    std::string well;
    Core core;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a name in use", "A", well_core(100, 50), "Well A already added"},
      {"a head off the grid", "B", well_core(900, 50), "Unable to load well B"},
      // The domain refuses a second well on an occupied node.
      {"an occupied node", "C", well_core(50, 50), "Cannot add well C"},
  };
  for (Case const& c : cases) {
    capture.clear();
    EXPECT_FALSE(s->addWell(c.well, c.core)) << c.name;
    EXPECT_NE(capture.text().find(traced_line(TL_ERROR, c.error)), std::string::npos)
        << c.name << ": " << capture.text();
    EXPECT_EQ(s->_wells.size(), 1u) << c.name;
    EXPECT_EQ(s->_domain->getObject(5, 5).well(), s->_wells.at("A").get()) << c.name;
  }
  EXPECT_EQ(s->_domain->getObject(10, 5).well(), nullptr);
}

TEST(SimulatorWells, AChildWellDoesNotCountAndItsNameStaysFree)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  // From (1, 1, 0) in the cell of node (0, 0) through node (1, 0) to (19, 1, -9) in node (2, 0):
  // the well D and its children D_1 and D_2.
  Core deviated(1, 1, 0);
  ASSERT_TRUE(deviated.add(FACIES_PB_ID, 9.0, 1.0, -4.0, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(deviated.add(FACIES_OB_ID, 19.0, 1.0, -9.0, 0, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(s->addWell("D", deviated)) << capture.text();
  ASSERT_EQ(s->_wells.size(), 1u);
  Well const& d = *s->_wells.at("D");
  ASSERT_EQ(d.children_count(), 2u);
  EXPECT_EQ(s->_domain->getObject(1, 0).well(), d.children()[0].get());
  // A well of a child's name is another well.
  EXPECT_TRUE(s->addWell("D_1", well_core(100, 100))) << capture.text();
  EXPECT_EQ(s->_wells.size(), 2u);

  // Deleting D detaches it and its children from the pillars.
  capture.clear();
  ASSERT_TRUE(s->deleteWell("D"));
  EXPECT_EQ(capture.text(), action("Delete well"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->_domain->getObject(i, 0).well(), nullptr) << i;
  EXPECT_EQ(s->_wells.count("D"), 0u);
  EXPECT_EQ(s->_wells.size(), 1u);
}

TEST(SimulatorWells, DeletingAWellTakesItOffTheChannel)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  Channel* ch = channel_down_the_plane(*s);
  ASSERT_NE(ch, nullptr);
  ASSERT_TRUE(s->addWell("A", well_core(150, 100)));
  ASSERT_TRUE(s->addWell("B", well_core(200, 100)));
  for (auto const& [name, well] : s->_wells) ch->add_well(well.get());
  ASSERT_EQ(ch->wells().size(), 2u);

  capture.clear();
  EXPECT_FALSE(s->deleteWell("Z"));
  // The action line comes before the unknown name's error.
  EXPECT_EQ(capture.text(), action("Delete well") + traced_line(TL_ERROR, "Unknown well Z"));
  ASSERT_TRUE(s->deleteWell("A"));
  ASSERT_EQ(ch->wells().size(), 1u);
  EXPECT_EQ(ch->wells()[0], s->_wells.at("B").get());
  EXPECT_EQ(s->_domain->getObject(15, 10).well(), nullptr);
}

TEST(SimulatorWells, KeywordWellFilesAreReadAndLasLogsNeedTheirTrajectory)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  const std::string file = write_text(dir, "w.tvk", tvk_well);
  ASSERT_TRUE(s->addWellFromFile("T", file)) << capture.text();
  Well const& t = *s->_wells.at("T");
  EXPECT_EQ(s->_domain->getObject(10, 10).well(), &t);
  EXPECT_NEAR(t._ztop - t._zbot, 3.25, 1e-9);  // 1.75 m overbank + 1.5 m point bar

  // An LAS log needs its trajectory, which a well file alone cannot give: refused.
  capture.clear();
  EXPECT_FALSE(s->addWellFromFile("L", test_data("well_log.las")));
  EXPECT_NE(capture.text().find(
                traced_line(TL_ERROR, "Unable to load well L from file " + test_data("well_log.las"))),
            std::string::npos)
      << capture.text();

  capture.clear();
  const std::string missing = dir.path("missing.tvk");
  EXPECT_FALSE(s->addWellFromFile("M", missing));
  EXPECT_NE(capture.text().find(
                traced_line(TL_ERROR, "Unable to load well M from file " + missing)),
            std::string::npos)
      << capture.text();
  EXPECT_EQ(s->_wells.size(), 1u);
}

// --- Channel settings ------------------------------------------------------------------------------

TEST(SimulatorWells, SettingsAtOnceAndFromEverySetWellConfig)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  iParameters& p = *s->getParameters();
  p.setParam(KEY_CHNL_WIDTH, 40);
  p.setParam(KEY_CHNL_MAX_DEPTH, 3);
  p.setParam(KEY_AG_LV_WIDTH, 5);
  p.setParam(KEY_COND_WELL_CLOSURE_ON, 0);
  p.setParam(KEY_COND_WELL_CLOSURE, 2.5);
  Core deviated(1, 1, 0);
  ASSERT_TRUE(deviated.add(FACIES_PB_ID, 15.0, 1.0, -4.0, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  // A well taken in has its settings at once, its children too: closure off writes -1.
  ASSERT_TRUE(s->addWell("A", deviated)) << capture.text();
  Well const& a = *s->_wells.at("A");
  ASSERT_EQ(a.children_count(), 1u);
  const double factor = p.getCondMigWellsFactor();
  for (Well const* w : {&a, static_cast<Well const*>(a.children()[0].get())}) {
    Well::ChannelSettings const& c = w->channel_settings();
    EXPECT_EQ(c.max_depth, 3);
    EXPECT_EQ(c.width, 40);
    EXPECT_EQ(c.levee_width, 5);
    EXPECT_EQ(c.flow_cos, s->_domain->cos_flow());
    EXPECT_EQ(c.flow_sin, s->_domain->sin_flow());
    EXPECT_EQ(c.closure, -1);
    EXPECT_EQ(c.influence, factor * 40);
  }
  // A change reaches the wells at the next setWellConfig.
  p.setParam(KEY_COND_WELL_CLOSURE_ON, 1);
  p.setParam(KEY_CHNL_WIDTH, 50);
  EXPECT_EQ(a.channel_settings().closure, -1);
  s->setWellConfig();
  for (Well const* w : {&a, static_cast<Well const*>(a.children()[0].get())}) {
    EXPECT_EQ(w->channel_settings().closure, 2.5);
    EXPECT_EQ(w->channel_settings().width, 50);
    EXPECT_EQ(w->channel_settings().influence, factor * 50);
  }
}

// --- Simulated cores -------------------------------------------------------------------------------

TEST(SimulatorWells, SimulatedCoresAtANodeAndAtALocation)
{
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  lay_everywhere(*s, FACIES_PB_ID, 2.0);
  lay_everywhere(*s, FACIES_OB_ID, 1.0);
  Core core;
  ASSERT_TRUE(s->getWell(3, 4, core, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(core.samples().size(), 2u);
  // (34, 41) is nearest to node (3, 4), 1-based (4, 5).
  const Core at = s->getWellAt(34, 41, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  Core expected;
  ASSERT_TRUE(s->getWell(4, 5, expected, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(at.samples().size(), 2u);
  EXPECT_EQ(at.top(), expected.top());

  capture.clear();
  EXPECT_FALSE(s->getWell(31, 1, core, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Core indices [31;1] out of range [30;20]") +
                                traced_line(TL_ERROR, "Cannot retrieve the core"));
  capture.clear();
  // Off the grid: node -50 (1-based -49) is refused; the core comes back empty.
  const Core off = s->getWellAt(-500, 5, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  EXPECT_TRUE(off.samples().empty());
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Core indices [-49;2] out of range [30;20]") +
                                traced_line(TL_ERROR, "Cannot retrieve the core"));

  SimulatorPtr fresh = create_simulator();
  TraceCapture before(*fresh->getTracer());
  EXPECT_TRUE(fresh->getWellAt(0, 0, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE)
                  .samples()
                  .empty());
  EXPECT_FALSE(fresh->getWell(1, 1, core, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  EXPECT_EQ(before.text(), not_ready_warning + not_ready_warning);
}

// --- User classes ----------------------------------------------------------------------------------

TEST(SimulatorWells, AFailingClassListLeavesNoClasses)
{
  auto s = ready_simulator();
  const QuorColor grey{0.5, 0.5, 0.5};
  UserClassList good;
  good.type(UCT_DISCRETE);
  ASSERT_TRUE(good.add(UserClass("Sand", grey, FACIES_CL_ID, false, -1, "s", 1e30, 1e30, false)));
  ASSERT_TRUE(good.add(UserClass("Shale", grey, FACIES_OB_ID, false, -1, "h", 1e30, 1e30, false)));
  EXPECT_TRUE(s->setUserClassList(good));
  EXPECT_EQ(s->_user_classes.size(), 2);

  // ]0, 40] holds ]15, 30]: the held interval overlaps.
  UserClassList bad;
  bad.type(UCT_CONTINUOUS);
  ASSERT_TRUE(bad.add(UserClass("Mid", grey, FACIES_CL_ID, false, -1, "Mid", 15, 30, false)));
  ASSERT_TRUE(bad.add(UserClass("Wide", grey, FACIES_OB_ID, false, -1, "Wide", 0, 40, false)));
  EXPECT_FALSE(s->setUserClassList(bad));
  EXPECT_EQ(s->getLastMessage(), "Interval Mid overlaps with another existing user class");
  EXPECT_EQ(s->_user_classes.size(), 0);  // not the earlier good list
  EXPECT_EQ(s->_user_classes.type(), UCT_UNDEFINED);
}

// --- The iteration loop's questions ---------------------------------------------------------------

namespace {

// s with one well "W" of its own (not on the grid) that asks for a local avulsion and forbids
// aggradation (make_avulsion_well, no channel point); far, when given, becomes its channel
// point, which turns the request into a regional avulsion.
Well& avulsion_well(OpenSimulator& s, ChannelPoint* far = nullptr)
{
  auto well = std::make_unique<Well>(s._params.get(), nullptr, nullptr);
  make_avulsion_well(*well);
  if (far != nullptr) well->channel_point(far);
  Well& w = *well;
  s._wells["W"] = std::move(well);
  return w;
}

// A clock of that mean interval (0: never fires) for the avulsion clocks.
std::unique_ptr<TimeProcess> clock_every(OpenSimulator& s, int period)
{
  TimeProcessParamType p;
  p.type = period > 0 ? FREQ_PERIODIC : FREQ_NEVER;
  p.period = period;
  p.poisson_mean = 0;
  return std::unique_ptr<TimeProcess>(TimeProcess::createInstance(s._seeds.get(), p, 0));
}

}  // namespace

TEST(SimulatorWells, LocalAvulsionWantedByTheWells)
{
  auto s = ready_simulator();
  s->getParameters()->setParam(KEY_AV_LV_OB, 0);
  EXPECT_FALSE(s->wantLocalAvulsion());  // no well
  Well& w = avulsion_well(*s);
  ASSERT_TRUE(w.want_loc_avulsion());
  s->_lav_process = clock_every(*s, 100);
  s->_next_lav = 0;
  EXPECT_TRUE(s->wantLocalAvulsion());
  s->_next_lav = 5;  // age 0 is below it
  EXPECT_FALSE(s->wantLocalAvulsion());
  s->_next_lav = 0;
  // A local clock that never fires: only together with local avulsions during floods.
  s->_lav_process = clock_every(*s, 0);
  EXPECT_FALSE(s->wantLocalAvulsion());
  s->getParameters()->setParam(KEY_AV_LV_OB, 1);
  EXPECT_TRUE(s->wantLocalAvulsion());
  s->_lav_process.reset();
  EXPECT_TRUE(s->wantLocalAvulsion());
  EXPECT_FALSE(s->wantRegionalAvulsion());  // the well asks for a local one
}

TEST(SimulatorWells, RegionalAvulsionWantedOnlyWithAFiringClock)
{
  auto s = ready_simulator();
  ChannelPoint far(Point3D(600, 0, 3));
  Well& w = avulsion_well(*s, &far);
  ASSERT_TRUE(w.want_reg_avulsion());
  s->_rav_process = clock_every(*s, 200);
  s->_next_rav = 0;
  EXPECT_TRUE(s->wantRegionalAvulsion());
  s->_next_rav = 1;
  EXPECT_FALSE(s->wantRegionalAvulsion());
  s->_next_rav = 0;
  s->_rav_process = clock_every(*s, 0);
  s->getParameters()->setParam(KEY_AV_LV_OB, 1);  // no help for regional avulsions
  EXPECT_FALSE(s->wantRegionalAvulsion());
  s->_rav_process.reset();
  EXPECT_FALSE(s->wantRegionalAvulsion());
}  // the point (made after the simulator) goes first and unlinks itself from the well

TEST(SimulatorWells, CanAggradeDrawsOnceOnlyWhenAWellBlocks)
{
  auto s = ready_simulator();
  iParameters& p = *s->getParameters();
  // No blocking well: true, and the stream is untouched.
  SeedGenerator before = *s->_seeds;
  EXPECT_TRUE(s->canAggrade());
  EXPECT_EQ(stream_draws(before, *s->_seeds), 0);

  Well& w = avulsion_well(*s);
  ASSERT_TRUE(w.block_aggradation());
  struct Case {
    double relax;
    bool aggrades;
  };
  // The generator never draws exactly 0: relax 0 always refuses, 100 always lets through.
  for (Case const& c : std::vector<Case>{{0, false}, {100, true}, {0, false}, {100, true}}) {
    p.setParam(KEY_COND_WELL_RELAX, c.relax);
    before = *s->_seeds;
    EXPECT_EQ(s->canAggrade(), c.aggrades) << c.relax;
    EXPECT_EQ(stream_draws(before, *s->_seeds), 1) << c.relax;
  }
  // A second blocking well adds no draw: the first one in name order decides.
  Well& second = *s->_wells.emplace("X", std::make_unique<Well>(s->_params.get(), nullptr, nullptr))
                      .first->second;
  make_avulsion_well(second);
  before = *s->_seeds;
  s->canAggrade();
  EXPECT_EQ(stream_draws(before, *s->_seeds), 1);

  // Fixed seed: the same answers from the same state (relax 50).
  p.setParam(KEY_COND_WELL_RELAX, 50);
  s->_seeds->reset(17);
  std::vector<bool> first;
  for (int k = 0; k < 20; ++k) first.push_back(s->canAggrade());
  s->_seeds->reset(17);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(s->canAggrade(), first[k]) << k;
}

// --- The user's guide's hand-written well --------------------------------------------------------

namespace {

// The nature a simulated deposit or a well brick of facies id counts as when a well is honoured.
FaciesNature nature_of(unsigned char id) { return Facies::traits(id).nature; }

// The thickness (m) over which the samples of two cores, each read from its head down, have the
// same nature, between the elevations zb and zt (geographic).
double same_nature_thickness(Core const& a, Core const& b, double zb, double zt)
{
  double same = 0;
  double a_top = a.top_elevation();
  for (CoreSample const& sa : a.samples()) {
    double b_top = b.top_elevation();
    for (CoreSample const& sb : b.samples()) {
      const double lo = std::max({sa.zbot(), sb.zbot(), zb});
      const double hi = std::min({a_top, b_top, zt});
      if (hi > lo && nature_of(sa.facies()) == nature_of(sb.facies())) same += hi - lo;
      b_top = sb.zbot();
    }
    a_top = sa.zbot();
  }
  return same;
}

}  // namespace

// examples/wells/w_hand.tvk, the well the guide writes by hand: read as the guide describes it,
// then conditioning a small simulation laid around it (80 x 60 nodes 10 m apart, its node in the
// middle), which honours it completely within 1500 years and leaves in its pillar deposits of
// the same nature as its bricks over nearly all its height.
TEST(SimulatorWells, TheGuidesHandWrittenWellIsReadAndHonoured)
{
  Core core;
  ASSERT_TRUE(core.read(std::string(TARVO_EXAMPLES_DIR) + "/wells/w_hand.tvk", ""))
      << core.last_error;
  // From the top: 0.6 m of overbank, 0.4 m of levee, 2.5 m of point bar, from 1 m down to -2.5 m
  // under (1250, 1000); a vertical well of standard facies, ages 0 (no age column).
  EXPECT_TRUE(core.is_vertical());
  EXPECT_TRUE(core.is_standard());
  EXPECT_EQ(core.top_location(), Point2D(1250, 1000));
  EXPECT_EQ(core.top_elevation(), 1.0);
  struct Row {
    unsigned char facies;
    const char* attribute;
    double zbot;
    double height;
  };
  const std::vector<Row> rows = {{FACIES_OB_ID, "OB", 0.4, 0.6},
                                 {FACIES_LV_ID, "LV", 0.0, 0.4},
                                 {FACIES_PB_ID, "PB", -2.5, 2.5}};
  ASSERT_EQ(core.samples().size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    CoreSample const& s = core.samples()[k];
    EXPECT_EQ(s.facies(), rows[k].facies) << "row " << k;
    EXPECT_EQ(s.attribute(), rows[k].attribute) << "row " << k;
    EXPECT_NEAR(s.zbot(), rows[k].zbot, 1e-12) << "row " << k;
    EXPECT_NEAR(s.height(), rows[k].height, 1e-12) << "row " << k;
    EXPECT_EQ(s.age(), 0u) << "row " << k;
  }

  OpenSimulator s;
  iParameters& p = *s.getParameters();
  p.setParam(KEY_DOMAIN_NX, 80);
  p.setParam(KEY_DOMAIN_NY, 60);
  p.setParam(KEY_DOMAIN_OX, 850);
  p.setParam(KEY_DOMAIN_OY, 700);
  p.setParam(KEY_SIM_SEED, 20261215);
  p.setParam(KEY_EROD_COEF, 1.2e-7);
  ASSERT_EQ(s.init(false), STE_NO_ERROR) << s.getLastMessage();
  TraceCapture capture(*s.getTracer());
  ASSERT_TRUE(s.addWell("w_hand", core)) << capture.text();
  Well const& well = *s._wells.at("w_hand");
  ASSERT_FALSE(well.completely_honored());
  ASSERT_EQ(s.launch(1500), STE_NO_ERROR) << s.getLastMessage();

  EXPECT_TRUE(well.completely_honored());
  EXPECT_TRUE(has_line(capture, traced_line(TL_INFO, "Well w_hand: Completely honored!")))
      << capture.text();
  // The pillar of the well's node (41, 31), counted from 1, as the batch extracts it.
  Core pile;
  ASSERT_TRUE(s.getWell(41, 31, pile, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
  const double same = same_nature_thickness(core, pile, -2.5, 1.0);
  EXPECT_GT(same, 0.9 * 3.5) << "same nature over " << same << " m of 3.5 m";
}

// --- The user's guide's LAS well ------------------------------------------------------------------

namespace {

// The user facies classes the guide gives for w_las.las: its lithology codes 1 (sand), 2 (silt)
// and 3 (clay) as point bar, levee and overbank, coarsest first.
UserClassList guide_las_classes()
{
  UserClassList classes;
  classes.type(UCT_DISCRETE);
  const struct {
    const char* name;
    unsigned char facies;
    const char* code;
  } rows[] = {{"Sand", FACIES_PB_ID, "1"}, {"Silt", FACIES_LV_ID, "2"}, {"Clay", FACIES_OB_ID, "3"}};
  for (auto const& row : rows)
    EXPECT_TRUE(classes.add(UserClass(row.name, QuorColor{0, 0, 0}, row.facies, false, -1, row.code,
                                      QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE, false)))
        << row.name << ": " << classes._last_error;
  return classes;
}

// The bricks of a well, bottom first, each "<facies id> <thickness>".
std::vector<std::pair<unsigned, double>> brick_list(Well const& well)
{
  std::vector<std::pair<unsigned, double>> list;
  for (WellUnit const& b : well._bricks) list.emplace_back(b.facies().family(), b.thickness());
  return list;
}

}  // namespace

// examples/wells/w_las.las with its trajectory w_las_traj.txt, the LAS well of the guide: read
// as the guide describes it, a vertical hole under (1000, 1000) from 1 m down to -2.5 m whose
// samples carry the log's codes and no facies. Added as it is read, it imposes no facies, and
// the warning says so (and that it still changes the run); relabelled by the guide's user classes it holds 0.5 m of overbank, 0.5 m
// of levee and 2.5 m of point bar, and is added without a word.
TEST(SimulatorWells, TheGuidesLasWellNeedsItsTrajectoryAndUserClasses)
{
  const std::string las_warning =
      "Well w_las holds no sample of a defined facies: it imposes no facies, but it still changes "
      "the run (the random draws it takes move every later event, and the conditioning keeps the "
      "channel from cutting into it)";
  const std::string folder = std::string(TARVO_EXAMPLES_DIR) + "/wells/";
  Core core;
  ASSERT_TRUE(core.read(folder + "w_las.las", folder + "w_las_traj.txt")) << core.last_error;
  EXPECT_TRUE(core.is_vertical());
  EXPECT_FALSE(core.is_standard());
  EXPECT_EQ(core.top_location(), Point2D(1000, 1000));
  EXPECT_EQ(core.top_elevation(), 1.0);
  // Seven steps of 0.5 m centred on the depths 0.25 to 3.25, placed by the trajectory
  // (Z = 1 − MD): bottoms 1 − 0.5 (k + 1).
  const char* const codes[] = {"3", "2", "1", "1", "1", "1", "1"};
  ASSERT_EQ(core.samples().size(), 7u);
  for (std::size_t k = 0; k < 7; ++k) {
    CoreSample const& s = core.samples()[k];
    EXPECT_EQ(s.facies(), FACIES_UDF_ID) << "row " << k;
    EXPECT_EQ(s.code(), codes[k]) << "row " << k;
    EXPECT_NEAR(s.zbot(), 1 - 0.5 * static_cast<double>(k + 1), 1e-12) << "row " << k;
    EXPECT_NEAR(s.height(), 0.5, 1e-12) << "row " << k;
  }

  // The well's node (31, 31), counted from 1: (1000 − 700) / 10 + 1 on both axes.
  OpenSimulator s;
  iParameters& p = *s.getParameters();
  p.setParam(KEY_DOMAIN_NX, 60);
  p.setParam(KEY_DOMAIN_NY, 60);
  p.setParam(KEY_DOMAIN_OX, 700);
  p.setParam(KEY_DOMAIN_OY, 700);
  ASSERT_EQ(s.init(false), STE_NO_ERROR) << s.getLastMessage();
  TraceCapture capture(*s.getTracer());
  ASSERT_TRUE(s.addWell("w_las", core)) << capture.text();
  EXPECT_TRUE(has_line(capture, traced_line(TL_WARNING, las_warning)))
      << capture.text();
  EXPECT_EQ(s._wells.at("w_las")->grid_node(), Point2D(31, 31));
  ASSERT_TRUE(s.deleteWell("w_las"));

  Core relabelled(core);
  Well::apply_user_class_list(guide_las_classes(), nullptr, relabelled);
  const unsigned char facies[] = {FACIES_OB_ID, FACIES_LV_ID, FACIES_PB_ID, FACIES_PB_ID,
                                  FACIES_PB_ID, FACIES_PB_ID, FACIES_PB_ID};
  for (std::size_t k = 0; k < 7; ++k)
    EXPECT_EQ(relabelled.samples()[k].facies(), facies[k]) << "row " << k;
  capture.clear();
  ASSERT_TRUE(s.addWell("w_las", relabelled)) << capture.text();
  EXPECT_FALSE(has_line(capture, traced_line(TL_WARNING, las_warning)))
      << capture.text();
  // Bottom first, the five point-bar steps as one brick.
  const std::vector<std::pair<unsigned, double>> bricks = brick_list(*s._wells.at("w_las"));
  ASSERT_EQ(bricks.size(), 3u);
  EXPECT_EQ(bricks[0].first, FACIES_PB_ID);
  EXPECT_NEAR(bricks[0].second, 2.5, 1e-9);
  EXPECT_EQ(bricks[1].first, FACIES_LV_ID);
  EXPECT_NEAR(bricks[1].second, 0.5, 1e-9);
  EXPECT_EQ(bricks[2].first, FACIES_OB_ID);
  EXPECT_NEAR(bricks[2].second, 0.5, 1e-9);
}
