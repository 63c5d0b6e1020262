// The simulator's ownership and life cycle: creation and release through the factory, init and
// clear, the event clocks and generators, readiness, the consistency check, the parameter
// listing, and duplicates that continue as their source (also alone, their source deleted) and
// the statistics files they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "DepositionSet.hpp"
#include "DistributionGenerator.hpp"
#include "Fixtures.hpp"
#include "iChannel.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "MemoryShortage.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "Simulator.hpp"
#include "SystemMemory.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "TracerOnlySimulator.hpp"
#include "Well.hpp"

namespace {

// The report the parameter set's range check gives for params (empty: nothing out of range).
std::string range_report(iParameters& params)
{
  std::string report;
  params.check(report);
  return report;
}

// A small simulation made ready by init(true): the small domain of the fixtures, the other keys
// at their defaults.
std::unique_ptr<OpenSimulator> ready_simulation()
{
  auto s = std::make_unique<OpenSimulator>();
  use_small_domain(*s->getParameters());
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// The five clocks of s, in the order ep, agg, lav, rav, stats.
std::vector<TimeProcess*> clocks_of(OpenSimulator const& s)
{
  return {s._ep_process.get(), s._agg_process.get(), s._lav_process.get(),
          s._rav_process.get(), s._stats_process.get()};
}

// The three generators of s, in the order ep, agg, scale.
std::vector<DistributionGenerator*> laws_of(OpenSimulator const& s)
{
  return {s._ep_thickness.get(), s._agg_thickness.get(), s._channel_scale.get()};
}

// Runs one sequence of s through the iteration loop (launch) for the given years and appends to
// draped the ages of its draping events, read from its action lines ("Iteration <age> :
// Draping").
void launch_years(OpenSimulator& s, unsigned int years, std::vector<QV_age>& draped)
{
  TraceCapture capture(*s.getTracer());
  // The small domain is narrow for the channel width: a warning of the check, not an error.
  EXPECT_EQ(s.launch(years), STE_NO_ERROR) << s.getLastMessage();
  const std::string head = std::string(TRACE_PREFIX_INFO) + "Iteration ";
  const std::string draping = " : Draping\n";
  for (std::string const& line : capture.lines()) {
    const std::size_t end = line.size() - std::min(line.size(), draping.size());
    if (line.compare(0, head.size(), head) == 0 && line.compare(end, draping.size(), draping) == 0)
      draped.push_back(static_cast<QV_age>(std::stoul(line.substr(head.size()))));
  }
}

// The lines of a text file.
std::vector<std::string> lines_of(std::string const& path)
{
  std::vector<std::string> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The draping keys: draping events on a Poisson clock of mean interval 3 with a normal thickness
// (mean 2 cm, deviation 5 cm: a third of the draws negative, read as 0), the seed 2024,
// statistics rows every 4 iterations into stats_file.
void use_draping(OpenSimulator& s, std::string const& stats_file)
{
  iParameters& p = *s.getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  p.setParam(KEY_AG_OB_FREQ, FREQ_POISSON);
  p.setParam(KEY_AG_OB_POISSON, 3);
  p.setParam(KEY_AG_OB_DIST, DIST_NORMAL);
  p.setParam(KEY_AG_OB_NORM_MEAN, 0.02);
  p.setParam(KEY_AG_OB_NORM_STDEV, 0.05);
  p.setParam(KEY_SIM_SEED, 2024);
  s._tracer->setGenerateStatsIteration(true);
  s._tracer->setStatsInterval(4);
  s._tracer->setStatsFile(stats_file);
}

// The ranks along channel of the points linked to a well, and their statuses.
std::vector<std::pair<int, int>> linked_points(Channel const& channel)
{
  std::vector<std::pair<int, int>> linked;
  int rank = 0;
  for (ChannelPoint const* p = channel.first_point(); p != nullptr; p = p->next(), ++rank)
    if (p->well() != nullptr) linked.emplace_back(rank, p->status());
  return linked;
}

// The rank along channel of point, -1 when it is not one of its points.
int rank_of(Channel const& channel, ChannelPoint const* point)
{
  int rank = 0;
  for (ChannelPoint const* p = channel.first_point(); p != nullptr; p = p->next(), ++rank)
    if (p == point) return rank;
  return -1;
}

}  // namespace

// --- Creation and release --------------------------------------------------------------------

TEST(Simulator, NewSimulatorHasItsPartsButNoSimulation)
{
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  EXPECT_EQ(s->getDomain(), nullptr);
  EXPECT_EQ(s->getChannel(), nullptr);
  EXPECT_EQ(s->getCurrentEP(), 0.0);
  EXPECT_EQ(s->getLastMessage(), "");
  EXPECT_EQ(s->getUpperLimitRatio(), 2147483647);
  EXPECT_EQ(s->getAge(), 0u);
  EXPECT_FALSE(s->ready(false));
  // The parts that live as long as the simulator: parameters at their defaults, a tracer at
  // TL_INFO, the calculator on both, the seed generator at its start.
  ASSERT_NE(s->getParameters(), nullptr);
  EXPECT_EQ(s->getParameters()->getParamInt(KEY_DOMAIN_NX), DEF_DOMAIN_NX);
  ASSERT_NE(s->getTracer(), nullptr);
  EXPECT_EQ(s->getTracer()->getTraceLevel(), TL_INFO);
  ASSERT_NE(s->getMeanderCalculator(), nullptr);
  EXPECT_EQ(s->getMeanderCalculator()->params(), s->getParameters());
  EXPECT_EQ(s->getMeanderCalculator()->tracer(), s->getTracer());
  EXPECT_EQ(s->getCurrentSeed(), SeedGenerator().current_seed());
  EXPECT_TRUE(capture.lines().empty());

  OpenSimulator open;
  EXPECT_EQ(open._mb, nullptr);
  for (TimeProcess* c : clocks_of(open)) EXPECT_EQ(c, nullptr);
  for (DistributionGenerator* g : laws_of(open)) EXPECT_EQ(g, nullptr);
  EXPECT_TRUE(open._processes_dirty);
  EXPECT_EQ(open._overbank_decay_length, 0.0);
  EXPECT_EQ(open._next_lav + open._next_rav, 0u);
  EXPECT_FALSE(open._tecto_map_loaded);
  ASSERT_NE(open._uniform, nullptr);
  EXPECT_EQ(open._uniform->min(), 0.0);
  EXPECT_EQ(open._uniform->max(), 1.0);
}

TEST(Simulator, DeleteOfNullDoesNothing) { iSimulator::deleteSimulator(nullptr); }

TEST(Simulator, DestroyReleasesThePartsOnce)
{
  auto s = ready_simulation();
  s->destroy();
  EXPECT_EQ(s->getDomain(), nullptr);
  EXPECT_EQ(s->getParameters(), nullptr);
  EXPECT_EQ(s->getTracer(), nullptr);
  EXPECT_EQ(s->getMeanderCalculator(), nullptr);
  EXPECT_EQ(s->_seeds, nullptr);
  EXPECT_EQ(s->_uniform, nullptr);
  s->destroy();  // nothing left to release; the destructor then releases nothing twice
}

// --- init and clear --------------------------------------------------------------------------

TEST(Simulator, InitBuildsTheSimulationFromTheParameters)
{
  struct Case {
    const char* name;
    bool turbidite;
  };
  for (const Case c : {Case{"fluvial", false}, Case{"turbidite", true}}) {
    OpenSimulator s;
    iParameters& p = *s.getParameters();
    use_system(p, c.turbidite);
    use_small_domain(p);
    p.setParam(KEY_DOMAIN_DX, 12.5);
    p.setParam(KEY_DOMAIN_OX, 1000);
    p.setParam(KEY_DOMAIN_OY, -400);
    p.setParam(KEY_DOMAIN_ZREF, 35);
    p.setParam(KEY_DOMAIN_GRID_DIR, 30);
    s._last_message = "earlier";  // emptied by the parameter check
    ASSERT_EQ(s.init(true), STE_NO_ERROR) << c.name << ": " << s.getLastMessage();
    EXPECT_TRUE(s.ready(false)) << c.name;
    iDomain const* d = s.getDomain();
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->getNbNodeX(), 30) << c.name;
    EXPECT_EQ(d->getNbNodeY(), 20) << c.name;
    EXPECT_EQ(d->getMeshX(), 12.5) << c.name;
    EXPECT_EQ(d->getMeshY(), 10.0) << c.name;
    EXPECT_EQ(d->getOriginGeo().get_abscissa(), 1000.0) << c.name;
    EXPECT_EQ(d->getOriginGeo().get_ordinate(), -400.0) << c.name;
    EXPECT_EQ(d->getZrefGeo(), 35.0) << c.name;
    EXPECT_EQ(d->getRotGridGeo(), 30.0) << c.name;
    // Every pillar at age 0 with the undefined facies.
    EXPECT_EQ(s._domain->getObject(29, 19).age(), 0u) << c.name;
    EXPECT_EQ(s._domain->getObject(29, 19).last_facies().family(), FACIES_UDF_ID) << c.name;
    // The network on the domain, initialised (its margins set: 2 widths over the lags), no channel.
    ASSERT_NE(s._network, nullptr) << c.name;
    EXPECT_EQ(s._network->domain(), s._domain.get()) << c.name;
    EXPECT_EQ(s._network->margin_factor(), 2.0) << c.name;
    EXPECT_EQ(s.getChannel(), nullptr) << c.name;
    EXPECT_EQ(s.getAge(), 0u) << c.name;
    // The mass balance of the system, one mesh 12.5 × 10 = 125 m², nothing supplied.
    ASSERT_NE(s._mb, nullptr) << c.name;
    EXPECT_EQ(s._mb->turbidite(), c.turbidite) << c.name;
    EXPECT_EQ(s._mb->mesh_area(), 125.0) << c.name;
    EXPECT_EQ(s._mb->input(15) + s._mb->available(0), 0.0) << c.name;
    for (TimeProcess* clock : clocks_of(s)) EXPECT_NE(clock, nullptr) << c.name;
    for (DistributionGenerator* law : laws_of(s)) EXPECT_NE(law, nullptr) << c.name;
    EXPECT_FALSE(s._processes_dirty) << c.name;
    EXPECT_EQ(s.getLastMessage(), "") << c.name;
  }
}

TEST(Simulator, InitStrictRefusesAnOutOfRangeKeyThatInitLooseAccepts)
{
  struct Case {
    const char* name;
    bool strict;
    bool ready_before;
    int status;
    bool ready_after;
  };
  const Case cases[] = {
      {"strict, new simulator", true, false, STE_INIT_ERROR, false},
      {"strict, ready simulator", true, true, STE_INIT_ERROR, true},
      {"not strict, new simulator", false, false, STE_NO_ERROR, true},
      {"not strict, ready simulator", false, true, STE_NO_ERROR, true},
  };
  for (const Case& c : cases) {
    OpenSimulator s;
    use_small_domain(*s.getParameters());
    if (c.ready_before) {
      ASSERT_EQ(s.init(true), STE_NO_ERROR) << c.name;
    }
    iDomain const* before = s.getDomain();
    s.getParameters()->setParam(KEY_DOMAIN_SLOPE, 0.5);  // range [0.0001, 0.1]
    const std::string report = range_report(*s.getParameters());
    ASSERT_NE(report.find("DOMAIN_SLOPE"), std::string::npos) << c.name;

    TraceCapture capture(*s.getTracer());
    EXPECT_EQ(s.init(c.strict), c.status) << c.name;
    EXPECT_EQ(s.ready(false), c.ready_after) << c.name;
    EXPECT_EQ(s.getLastMessage(), report) << c.name;
    ASSERT_FALSE(capture.lines().empty()) << c.name;
    EXPECT_EQ(capture.lines()[0], traced_line(TL_ERROR, report)) << c.name;
    // A refused init leaves an earlier simulation as it was; an accepted one builds anew.
    if (c.strict) {
      EXPECT_EQ(s.getDomain(), before) << c.name;
    } else {
      EXPECT_NE(s.getDomain(), nullptr) << c.name;
    }
  }
}

TEST(Simulator, InitRefusesADomainItCannotBuild)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int nx, ny;
    double dx, dy;
    std::string sizes;  // as the message writes them
  };
  const Case cases[] = {
      {"no column", 0, 20, 10, 10, "0 x 20 nodes with lags 10 x 10"},
      {"negative rows", 30, -3, 10, 10, "30 x -3 nodes with lags 10 x 10"},
      // 5001 × 5000 = 25005000 nodes, above the 25000000 a run may build.
      {"too many nodes", 5001, 5000, 10, 10, "5001 x 5000 nodes with lags 10 x 10"},
      // 2147483647² overflows 32 bits; counted in 64 it is far above the bound.
      {"count beyond 32 bits", 2147483647, 2147483647, 10, 10,
       "2147483647 x 2147483647 nodes with lags 10 x 10"},
      {"zero lag", 30, 20, 0, 10, "30 x 20 nodes with lags 0 x 10"},
      {"negative lag", 30, 20, 10, -10, "30 x 20 nodes with lags 10 x -10"},
      {"lag not a number", 30, 20, nan, 10, "30 x 20 nodes with lags nan x 10"},
      {"infinite lag", 30, 20, 10, inf, "30 x 20 nodes with lags 10 x inf"},
  };
  for (const Case& c : cases) {
    for (bool ready_before : {false, true}) {
      const std::string name = std::string(c.name) + (ready_before ? ", ready" : ", new");
      OpenSimulator s;
      iParameters& p = *s.getParameters();
      use_small_domain(p);
      if (ready_before) {
        ASSERT_EQ(s.init(true), STE_NO_ERROR) << name;
      }
      iDomain const* before = s.getDomain();
      p.setParam(KEY_DOMAIN_NX, c.nx);
      p.setParam(KEY_DOMAIN_NY, c.ny);
      p.setParam(KEY_DOMAIN_DX, c.dx);
      p.setParam(KEY_DOMAIN_DY, c.dy);
      TraceCapture capture(*s.getTracer());
      const std::string message = "Simulator::init : Cannot build a domain of " + c.sizes;
      EXPECT_EQ(s.init(false), STE_INIT_ERROR) << name;
      EXPECT_EQ(s.getLastMessage(), message) << name;
      ASSERT_FALSE(capture.lines().empty()) << name;
      EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, message)) << name;
      // Nothing built, nothing cleared.
      EXPECT_EQ(s.ready(false), ready_before) << name;
      EXPECT_EQ(s.getDomain(), before) << name;
      EXPECT_EQ(s._mb != nullptr, ready_before) << name;
    }
  }
  // The bound itself is a grid init builds.
  EXPECT_TRUE(OpenSimulator::buildable({10, 10, 5000, 5000, 0, 0, 0, 0}));
  EXPECT_FALSE(OpenSimulator::buildable({10, 10, 5000, 5001, 0, 0, 0, 0}));
  EXPECT_TRUE(OpenSimulator::buildable({1e-300, 1e300, 1, 1, 0, 0, 0, 0}));
}

TEST(Simulator, InitLooseRefusesMarginsItCannotBuild)
{
  // Margins of trunc(CHNL_MARGIN × CHNL_WIDTH / lag) cells around the 30 × 20 domain: keys that
  // would size the margins beyond an int-indexed grid (or not at all) stop init before the
  // margins size anything; nothing stays built. The message names the keys, the grid they ask
  // for and the limit (it was the network's invariant text "mx >= 0 && my >= 0 &&
  // extended_nodes <= std::numeric_limits<int>::max()").
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    const char* key;
    double value;
    std::string message;  // after "Simulator::init : "
  };
  const std::string limit =
      " nodes, more than the 2147483647 a grid can index; reduce CHNL_MARGIN or CHNL_WIDTH, or "
      "enlarge DOMAIN_DX and DOMAIN_DY";
  const std::string below =
      " cells, where a margin is 0 cells or more; set CHNL_MARGIN and CHNL_WIDTH to 0 or more";
  const Case cases[] = {
      // 1e7 × 30 / 10 = 3e7 cells a side: (30 + 6e7) × (20 + 6e7) ≈ 3.6e15 nodes.
      {"wide margins", KEY_CHNL_MARGIN, 1e7,
       "CHNL_MARGIN 1e+07 with CHNL_WIDTH 30 m on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: "
       "margins of 3e+07 x 3e+07 cells around 30 x 20 nodes make a grid of 3.6e+15" + limit},
      // 1e9 × 30 / 10 = 3e9 cells, beyond an int: (30 + 6e9) × (20 + 6e9) ≈ 3.6e19.
      {"margins beyond an int", KEY_CHNL_MARGIN, 1e9,
       "CHNL_MARGIN 1e+09 with CHNL_WIDTH 30 m on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: "
       "margins of 3e+09 x 3e+09 cells around 30 x 20 nodes make a grid of 3.6e+19" + limit},
      // −50 × 30 / 10 = −150.
      {"negative margins", KEY_CHNL_MARGIN, -50,
       "CHNL_MARGIN -50 with CHNL_WIDTH 30 m on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: "
       "margins of -150 x -150" + below},
      {"margins not a number", KEY_CHNL_MARGIN, nan,
       "CHNL_MARGIN nan with CHNL_WIDTH 30 m on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: "
       "margins of nan x nan" + below},
      // 2 × 1e12 / 10 = 2e11 cells: (30 + 4e11) × (20 + 4e11) = 1.6e23.
      {"huge width", KEY_CHNL_WIDTH, 1e12,
       "CHNL_MARGIN 2 with CHNL_WIDTH 1e+12 m on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: "
       "margins of 2e+11 x 2e+11 cells around 30 x 20 nodes make a grid of 1.6e+23" + limit},
      // A lag init accepts, 2 × 30 / 1e-300 = 6e301 cells of margin along x, 6 along y:
      // (30 + 1.2e302) × (20 + 12) = 3.84e303.
      {"tiny lag", KEY_DOMAIN_DX, 1e-300,
       "CHNL_MARGIN 2 with CHNL_WIDTH 30 m on lags DOMAIN_DX 1e-300 m and DOMAIN_DY 10 m: "
       "margins of 6e+301 x 6 cells around 30 x 20 nodes make a grid of 3.84e+303" + limit},
  };
  for (const Case& c : cases) {
    OpenSimulator s;
    use_small_domain(*s.getParameters());
    s.getParameters()->setParam(c.key, c.value);
    TraceCapture capture(*s.getTracer());
    EXPECT_EQ(s.init(false), STE_INIT_ERROR) << c.name;
    EXPECT_EQ(s.getLastMessage(), "Simulator::init : " + c.message) << c.name;
    ASSERT_FALSE(capture.lines().empty()) << c.name;
    EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, s.getLastMessage())) << c.name;
    EXPECT_FALSE(s.ready(false)) << c.name;
    EXPECT_EQ(s._mb, nullptr) << c.name;
  }
}

TEST(Simulator, InitRefusesMarginsWithinTheRangesThatNoGridHolds)
{
  // Keys each within its range: CHNL_MARGIN 100 (its maximum) widths of CHNL_WIDTH 500 m (its
  // maximum) on lags of 1 m (their minimum) make margins of 50000 cells, and a grid of (251 +
  // 1e5) × (201 + 1e5) = 1.0045e10 nodes. init(true) refuses them with the keys named, before
  // anything is built; one metre more of lag makes 25000 cells and (251 + 5e4) × (201 + 5e4) =
  // 2.52e9, still too many; 10 m, 5000 cells: (251 + 1e4) × (201 + 1e4) = 1.05e8, built.
  // (Regression: init stopped on the network's invariant text.)
  struct Case {
    double lag;
    std::string message;  // empty: built
  };
  const Case cases[] = {
      {1,
       "Simulator::init : CHNL_MARGIN 100 with CHNL_WIDTH 500 m on lags DOMAIN_DX 1 m and "
       "DOMAIN_DY 1 m: margins of 50000 x 50000 cells around 251 x 201 nodes make a grid of "
       "1.00453e+10 nodes, more than the 2147483647 a grid can index; reduce CHNL_MARGIN or "
       "CHNL_WIDTH, or enlarge DOMAIN_DX and DOMAIN_DY"},
      {2,
       "Simulator::init : CHNL_MARGIN 100 with CHNL_WIDTH 500 m on lags DOMAIN_DX 2 m and "
       "DOMAIN_DY 2 m: margins of 25000 x 25000 cells around 251 x 201 nodes make a grid of "
       "2.52265e+09 nodes, more than the 2147483647 a grid can index; reduce CHNL_MARGIN or "
       "CHNL_WIDTH, or enlarge DOMAIN_DX and DOMAIN_DY"},
      {10, ""},
  };
  for (Case const& c : cases) {
    OpenSimulator s;
    iParameters& p = *s.getParameters();
    p.setParam(KEY_CHNL_MARGIN, 100);
    p.setParam(KEY_CHNL_WIDTH, 500);
    p.setParam(KEY_DOMAIN_DX, c.lag);
    p.setParam(KEY_DOMAIN_DY, c.lag);
    std::string report;
    ASSERT_FALSE(p.check(report)) << c.lag << ": " << report;
    if (c.message.empty()) {
      EXPECT_EQ(s.init(true), STE_NO_ERROR) << c.lag << ": " << s.getLastMessage();
      EXPECT_EQ(s._domain->margin_x(), 5000) << c.lag;
      continue;
    }
    EXPECT_EQ(s.init(true), STE_INIT_ERROR) << c.lag;
    EXPECT_EQ(s.getLastMessage(), c.message) << c.lag;
    EXPECT_FALSE(s.ready(false)) << c.lag;
  }
}

TEST(Simulator, InitThatFailsWhileBuildingLeavesNothingBuilt)
{
  // A flow direction that is not a number breaks the domain's flow frame while the network is
  // initialised: the domain and the mass balance made before it are taken down again.
  OpenSimulator s;
  use_small_domain(*s.getParameters());
  s.getParameters()->setParam(KEY_CHNL_FLW_DIR, std::numeric_limits<double>::quiet_NaN());
  TraceCapture capture(*s.getTracer());
  EXPECT_EQ(s.init(false), STE_INIT_ERROR);
  const std::string prefix = "Simulator::init : _norm > QV_EPSILON failed at [";
  EXPECT_EQ(s.getLastMessage().substr(0, prefix.size()), prefix);
  EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, s.getLastMessage()));
  EXPECT_FALSE(s.ready(false));
  EXPECT_EQ(s._domain, nullptr);
  EXPECT_EQ(s._network, nullptr);
  EXPECT_EQ(s._mb, nullptr);
  EXPECT_EQ(s._agg_process, nullptr);
}

TEST(Simulator, MemoryEstimateCountsPillarsAndTheGridWithItsMargins)
{
  if (sizeof(void*) != 8) GTEST_SKIP() << "the figures below are those of 64-bit pointers";
  // E = 256·nx·ny + 9·(nx + 2·mx)·(ny + 2·my) bytes: a pillar per node, and a route pointer (8)
  // and a visited mark (1) per node of the grid widened by its margins.
  struct Case {
    const char* name;
    int nx, ny;
    double mx, my;
    std::uint64_t bytes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // 256·100 + 9·100 = 25600 + 900.
      {"no margins", 10, 10, 0, 0, 26500},
      // 256·8000 + 9·(100 + 72)·(80 + 72) = 2048000 + 9·26144 = 2048000 + 235296.
      {"the facade's grid at mesh 10", 100, 80, 36, 36, 2283296},
      // 256·600 + 9·(30 + 12)·(20 + 12) = 153600 + 9·1344 = 153600 + 12096.
      {"the small domain", 30, 20, 6, 6, 165696},
      // Margins the network refuses count for none: 256·600 + 9·600.
      {"margins not a number", 30, 20, nan, 6, 159000},
      {"negative margins", 30, 20, 6, -1, 159000},
      // (30 + 2e9)·(20 + 2e9) is far beyond an int-indexed grid.
      {"margins beyond an int", 30, 20, 1e9, 1e9, 159000},
      // 256·25e6 + 9·5072² = 6400000000 + 9·25725184 = 6400000000 + 231526656.
      {"the largest grid at mesh 10", 5000, 5000, 36, 36, 6631526656},
  };
  for (const Case& c : cases) {
    const OpenSimulator::DomainGeometry g{10, 10, c.nx, c.ny, 0, 0, 0, 0};
    EXPECT_EQ(OpenSimulator::memory_estimate(g, c.mx, c.my), c.bytes) << c.name;
  }
  // The figure covers at least the pillar itself and its one-value erodibility profile.
  EXPECT_GE(OpenSimulator::pillar_bytes_per_node, sizeof(DepositionSet) + sizeof(double));
}

TEST(Simulator, DomainLargerThanTheMemoryIsRefusedWithTheEstimate)
{
  // The small domain (30 × 20 nodes, margins trunc(2 × 30 / 10) = 6 cells) needs 165696 bytes,
  // 0.158 MiB: it fits into 1 MiB, not into 0.1 MiB (104858 bytes, rounded up).
  OpenSimulator s;
  use_small_domain(*s.getParameters());
  const OpenSimulator::DomainGeometry g{10, 10, 30, 20, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::uint64_t memory;
    std::string refusal;
  };
  const Case cases[] = {
      {"1 MiB", 1048576, ""},
      {"exactly the estimate", 165696, ""},
      {"unknown memory", 0, ""},
      {"one byte short", 165695,
       "Simulator::init : Cannot build a domain of 30 x 20 nodes: about 0.2 MiB needed, more "
       "than the 0.2 MiB of physical memory"},
      {"0.1 MiB", 104858,
       "Simulator::init : Cannot build a domain of 30 x 20 nodes: about 0.2 MiB needed, more "
       "than the 0.1 MiB of physical memory"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.memory_refusal(g, c.memory), c.refusal) << c.name;
  // The margins come from CHNL_MARGIN and CHNL_WIDTH: 10 widths of 30 m are 30 cells,
  // 256·600 + 9·(30 + 60)·(20 + 60) = 153600 + 64800 = 218400 bytes, 0.208 MiB.
  s.getParameters()->setParam(KEY_CHNL_MARGIN, 10.0);
  EXPECT_EQ(s.memory_refusal(g, 218399),
            "Simulator::init : Cannot build a domain of 30 x 20 nodes: about 0.2 MiB needed, more "
            "than the 0.2 MiB of physical memory");
  EXPECT_EQ(s.memory_refusal(g, 218400), "");
  // The refusal names the bound it met.
  EXPECT_EQ(s.memory_refusal(g, 209715, "physical memory and swap"),
            "Simulator::init : Cannot build a domain of 30 x 20 nodes: about 0.2 MiB needed, more "
            "than the 0.2 MiB of physical memory and swap");
  EXPECT_EQ(s.memory_refusal(g, 104858,
                             "the control group's memory limit (/sys/fs/cgroup/job/memory.max)"),
            "Simulator::init : Cannot build a domain of 30 x 20 nodes: about 0.2 MiB needed, more "
            "than the 0.1 MiB of the control group's memory limit "
            "(/sys/fs/cgroup/job/memory.max)");
}

TEST(Simulator, PhysicalMemoryIsTheSystemsTotal)
{
  // The same figure as the kernel's MemTotal (kB), where /proc gives it.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0;
  while (meminfo >> key && key != "MemTotal:") meminfo.ignore(256, '\n');
  if (!(meminfo >> kb)) GTEST_SKIP() << "no /proc/meminfo";
  EXPECT_EQ(OpenSimulator::physical_memory(), kb * 1024);
}

// Regression: init built a domain of any size the ranges allow, 6 GB for 5000 × 5000 nodes at
// mesh 10, and more with wide margins, whatever the machine held. The bound is the memory the
// process may take: physical memory and swap, or its control group's limit when lower.
TEST(Simulator, InitRefusesADomainLargerThanTheMemoryItMayTake)
{
  // The largest estimate init can meet: 5000 × 5000 nodes and margins of trunc(100 × 2067 / 10)
  // = 20670 cells, (5000 + 41340)² = 2147395600 nodes, just within an int-indexed grid:
  // 256·25e6 + 9·2147395600 = 6400000000 + 19326560400 = 25726560400 bytes, 24534.8 MiB.
  OpenSimulator s;
  iParameters& p = *s.getParameters();
  use_small_domain(p);
  ASSERT_EQ(s.init(true), STE_NO_ERROR);
  p.setParam(KEY_DOMAIN_NX, 5000);
  p.setParam(KEY_DOMAIN_NY, 5000);
  p.setParam(KEY_CHNL_MARGIN, 100.0);
  p.setParam(KEY_CHNL_WIDTH, 2067.0);
  const OpenSimulator::DomainGeometry g{10, 10, 5000, 5000, 0, 0, 0, 0};
  const SystemMemory::Bound memory = SystemMemory::bound();
  // Never built here: a machine that would hold it skips.
  if (memory.bytes == 0 || OpenSimulator::memory_estimate(g, 20670, 20670) <= memory.bytes)
    GTEST_SKIP() << "this machine holds " << memory.bytes << " bytes";
  ASSERT_EQ(OpenSimulator::memory_estimate(g, 20670, 20670), 25726560400u);
  const std::string refusal = s.memory_refusal(g, memory.bytes, memory.what);
  ASSERT_FALSE(refusal.empty());
  iDomain const* before = s.getDomain();
  TraceCapture capture(*s.getTracer());
  EXPECT_EQ(s.init(false), STE_INIT_ERROR);
  EXPECT_EQ(s.getLastMessage(), refusal);
  EXPECT_EQ(refusal.rfind("Simulator::init : Cannot build a domain of 5000 x 5000 nodes: about "
                          "24534.8 MiB needed, more than the ",
                          0),
            0u)
      << refusal;
  EXPECT_EQ(refusal.substr(refusal.size() - memory.what.size()), memory.what);
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, refusal));
  // Refused before anything changed: the former simulation stands.
  EXPECT_TRUE(s.ready(false));
  EXPECT_EQ(s.getDomain(), before);
}

// An allocation that fails while init builds the domain (here a child process whose address
// space cannot hold the 4000000 pillars, about 1 GB) is reported as an error naming the domain,
// leaves nothing built, and the simulator goes on: a smaller domain is built afterwards.
TEST(Simulator, InitThatRunsOutOfMemoryReportsItAndLeavesNothingBuilt)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  const ChildReport report = run_with_address_space_limit(256u << 20, [](std::string& text) {
    OpenSimulator s;
    iParameters& p = *s.getParameters();
    use_small_domain(p);
    if (s.init(true) != STE_NO_ERROR) return 10;
    p.setParam(KEY_DOMAIN_NX, 2000);
    p.setParam(KEY_DOMAIN_NY, 2000);
    TraceCapture capture(*s.getTracer());
    const int status = s.init(true);
    text = s.getLastMessage();
    if (status != STE_INIT_ERROR) return 11;
    if (capture.lines().empty() || capture.lines().back() != traced_line(TL_ERROR, text))
      return 12;
    if (s.ready(false) || s._domain != nullptr || s._network != nullptr || s._mb != nullptr ||
        s._agg_process != nullptr)
      return 13;
    p.setParam(KEY_DOMAIN_NX, 30);
    p.setParam(KEY_DOMAIN_NY, 20);
    if (s.init(true) != STE_NO_ERROR || !s.ready(false)) return 14;
    return 0;
  });
  EXPECT_EQ(report.status, 0) << report.text;
  // Then the limit in force and the memory in use when it failed.
  EXPECT_TRUE(ends_with_address_space_clause(
      report.text, "",
      "Simulator::init : Not enough memory to build a domain of 2000 x 2000 nodes "
      "(std::bad_alloc)"))
      << report.text;
}

// Regression: an allocation that failed where no budget counts it ended a run on "Simulator::run
// : Not enough memory (std::bad_alloc)" and a batch on "... to run the batch file <file>
// (std::bad_alloc)", without what was being done, the limit or the memory in use. Each text keeps
// its beginning, then says what the batch was doing, the iteration, and the limit in force with
// the memory in use. The reserve that leaves room for the text is given up with the failure and
// taken again by the next guarded operation.
TEST(Simulator, AFailedAllocationSaysWhatWasBeingDoneAndTheLimit)
{
  struct Case {
    const char* name;
    const char* operation;
    std::string subject;
    std::string doing;  // what a batch says it is doing
    bool ready;         // the simulation built, at age 42
    bool length_error;  // std::length_error("vector::reserve") rather than std::bad_alloc
    std::string lead;   // the limit clause follows
  };
  const Case cases[] = {
      {"a run", "run", "", "", true, false,
       "Simulator::run : Not enough memory (std::bad_alloc) at iteration 42"},
      {"a run of a batch", "run", "", "in sequence #1", true, false,
       "Simulator::run : Not enough memory (std::bad_alloc) in sequence #1 at iteration 42"},
      {"a batch's export", "launchBatch", "to run the batch file a.batch",
       "in the export of the histogram (HISTO_FILE h.txt)", true, false,
       "Simulator::launchBatch : Not enough memory to run the batch file a.batch "
       "(std::bad_alloc) in the export of the histogram (HISTO_FILE h.txt) at iteration 42"},
      {"a container sized beyond its limit", "run", "", "", true, true,
       "Simulator::run : Not enough memory (vector::reserve) at iteration 42"},
      {"no simulation yet", "init", "to build a domain of 30 x 20 nodes", "", false, false,
       "Simulator::init : Not enough memory to build a domain of 30 x 20 nodes "
       "(std::bad_alloc)"},
  };
  for (Case const& c : cases) {
    std::unique_ptr<OpenSimulator> s =
        c.ready ? ready_simulator() : std::make_unique<OpenSimulator>();
    if (c.ready) s->setAge(42);
    s->doing(c.doing);
    TraceCapture capture(*s->getTracer());
    const bool normal = s->run_guarded(
        c.operation, "other",
        [&c] {
          if (c.length_error) throw std::length_error("vector::reserve");
          throw std::bad_alloc();
        },
        true, c.subject);
    EXPECT_FALSE(normal) << c.name;
    std::string const& text = s->getLastMessage();
    EXPECT_TRUE(ends_with_limit_clause(text, c.lead)) << c.name << ": " << text;
    EXPECT_EQ(capture.lines(), Lines{traced_line(TL_ERROR, text)}) << c.name;
    EXPECT_FALSE(MemoryShortage::reserved()) << c.name << ": given up for the message";
    EXPECT_TRUE(s->run_guarded("clear", "other", [] {})) << c.name;
    EXPECT_TRUE(MemoryShortage::reserved()) << c.name << ": taken again";
  }
}

TEST(Simulator, InitLooseWithKeysFarOutOfRangeStillBuilds)
{
  // Keys far outside their ranges or without meaning, none of which sizes the grid: init(false)
  // builds the simulation all the same (clocks that never fire, constant laws).
  struct Case {
    const char* key;
    double value;
  };
  const Case cases[] = {
      {KEY_AG_OB_POISSON, -5},           {KEY_AG_OB_PERIOD, 2147483647},
      {KEY_AV_REG_PERIOD, -1},           {KEY_AV_LOC_POISSON, 2147483647},
      {KEY_AG_EP_DIST, 99},              {KEY_CHNL_SCALE_LOGNORM_MEAN, -3},
      {KEY_AG_OB_NORM_STDEV, -1e300},    {KEY_DOMAIN_ZREF, 1e300},
      {KEY_CHNL_MARGIN, 0},              {KEY_AG_TYPE, -7},
  };
  for (const Case& c : cases) {
    OpenSimulator s;
    TraceCapture quiet(*s.getTracer());
    use_small_domain(*s.getParameters());
    s.getParameters()->setParam(c.key, c.value);
    EXPECT_EQ(s.init(false), STE_NO_ERROR) << c.key << ": " << s.getLastMessage();
    EXPECT_TRUE(s.ready(false)) << c.key;
    for (TimeProcess* clock : clocks_of(s)) EXPECT_NE(clock, nullptr) << c.key;
    for (DistributionGenerator* law : laws_of(s)) EXPECT_NE(law, nullptr) << c.key;
  }
}

TEST(Simulator, CurrentEPAfterInitIsTheDefaultLevel)
{
  OpenSimulator s;
  use_small_domain(*s.getParameters());
  s.getParameters()->setParam(KEY_AG_EP_INIT_ELEV, 120);
  ASSERT_EQ(s.init(true), STE_NO_ERROR);
  EXPECT_EQ(s.getCurrentEP(), 9999.0);  // the key's default, not its value
  EXPECT_EQ(s.getParameters()->getParamDouble(KEY_AG_EP_INIT_ELEV), 120.0);
}

TEST(Simulator, ClearDropsTheSimulationAndKeepsTheParameters)
{
  ScratchDir dir;
  auto s = ready_simulation();
  iParameters& p = *s->getParameters();
  p.setParam(KEY_CHNL_WIDTH, 40);
  p.setParam(KEY_AG_EP_INIT_ELEV, 120);
  ASSERT_TRUE(keep_well(*s, "A", 50, 40));
  s->_current_ep = 140;
  s->_upper_limit_ratio = 5;
  s->_tecto_map_loaded = true;
  s->_next_lav = 7;
  s->_next_rav = 9;
  s->_isbx_history = {80, 90};
  s->_overbank_decay_length = 304.47;  // a prepared sequence
  s->_last_message = "kept";
  s->_tracer->setGenerateStatsIteration(true);
  s->_tracer->setStatsFile(dir.path("stats.csv"));
  ASSERT_TRUE(s->_tracer->resetStatsFiles());
  s->_tracer->dumpStats("before clear");
  s->_seeds->reset(77);
  const int seed = s->getCurrentSeed();

  EXPECT_TRUE(s->clear());
  EXPECT_FALSE(s->ready(false));
  EXPECT_EQ(s->getDomain(), nullptr);
  EXPECT_EQ(s->getChannel(), nullptr);
  EXPECT_EQ(s->_mb, nullptr);
  EXPECT_TRUE(s->_wells.empty());
  for (TimeProcess* c : clocks_of(*s)) EXPECT_EQ(c, nullptr);
  for (DistributionGenerator* g : laws_of(*s)) EXPECT_EQ(g, nullptr);
  EXPECT_TRUE(s->_isbx_history.empty());
  EXPECT_EQ(s->getCurrentEP(), 9999.0);
  EXPECT_EQ(s->getUpperLimitRatio(), 2147483647);
  EXPECT_EQ(s->_next_lav + s->_next_rav, 0u);
  // The sequence must be started again before the next run.
  EXPECT_EQ(s->_overbank_decay_length, 0.0);
  // What survives: parameters, seed state, last message, tectonic flag, dirty flag.
  EXPECT_EQ(p.getParamDouble(KEY_CHNL_WIDTH), 40.0);
  EXPECT_EQ(p.getParamDouble(KEY_AG_EP_INIT_ELEV), 120.0);
  EXPECT_EQ(p.getParamInt(KEY_DOMAIN_NX), 30);
  EXPECT_EQ(s->getCurrentSeed(), seed);
  EXPECT_EQ(s->getLastMessage(), "kept");
  EXPECT_TRUE(s->_tecto_map_loaded);
  EXPECT_FALSE(s->_processes_dirty);
  // The statistics file is closed: a row written now goes nowhere.
  s->_tracer->dumpStats("after clear");
  EXPECT_EQ(read_file(dir.path("stats.csv")), Tracer::stats_header(false) + "\nbefore clear\n");
}

TEST(Simulator, ClearBeforeInitLeavesItNotReady)
{
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  EXPECT_TRUE(s->clear());
  EXPECT_FALSE(s->ready(false));
  EXPECT_EQ(s->getCurrentEP(), 9999.0);
  EXPECT_TRUE(capture.lines().empty());
  // and init works afterwards
  use_small_domain(*s->getParameters());
  EXPECT_EQ(s->init(true), STE_NO_ERROR);
  EXPECT_TRUE(s->ready(false));
}

TEST(Simulator, InitOnAReadySimulatorStartsAnew)
{
  auto s = ready_simulation();
  ASSERT_TRUE(keep_well(*s, "A", 50, 40));
  s->_network->iteration(12);
  s->_overbank_decay_length = 304.47;
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  EXPECT_NE(s->getDomain(), nullptr);
  EXPECT_TRUE(s->_wells.empty());
  EXPECT_EQ(s->getAge(), 0u);
  EXPECT_EQ(s->_overbank_decay_length, 0.0);
  EXPECT_EQ(s->_domain->getObject(5, 4).well(), nullptr);
}

TEST(Simulator, TectonicFlagSurvivesInitAndClear)
{
  // Only loading a simulation directory sets the flag; neither a new init nor clear drops it.
  auto s = ready_simulation();
  s->_tecto_map_loaded = true;
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  EXPECT_TRUE(s->_tecto_map_loaded);
  EXPECT_TRUE(s->clear());
  EXPECT_TRUE(s->_tecto_map_loaded);
}

TEST(Simulator, CyclesOfInitWellsAndClearReleaseEverything)
{
  // Checked for leaks and dangling parts by the sanitizer build.
  for (int cycle = 0; cycle < 3; ++cycle) {
    iSimulator* s = new OpenSimulator();
    auto& open = static_cast<OpenSimulator&>(*s);
    use_small_domain(*s->getParameters());
    ASSERT_EQ(s->init(true), STE_NO_ERROR);
    ASSERT_TRUE(keep_well(open, "A", 50, 40));
    ASSERT_TRUE(keep_well(open, "B", 150, 100));
    ASSERT_EQ(s->init(true), STE_NO_ERROR);
    EXPECT_TRUE(open._wells.empty());
    ASSERT_TRUE(keep_well(open, "A", 50, 40));
    if (cycle == 1) {
      iSimulator* copy = iSimulator::duplicateSimulator(s);
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->clear());
      iSimulator::deleteSimulator(copy);
    }
    if (cycle != 2) {
      EXPECT_TRUE(s->clear());
    }
    iSimulator::deleteSimulator(s);  // a ready simulator (cycle 2) is cleared by its destructor
  }
}

// --- Event clocks and generators -------------------------------------------------------------

TEST(Simulator, AggradationClockOfNoAggradationNeverFires)
{
  struct Case {
    const char* name;
    int type;
    int freq;
    QV_age mean_interval;
  };
  const Case cases[] = {
      {"none, periodic", AGG_NONE, FREQ_PERIODIC, 0},
      {"none, poisson", AGG_NONE, FREQ_POISSON, 0},
      {"overbank, periodic", AGG_OB, FREQ_PERIODIC, 10},
      {"overbank, poisson", AGG_OB, FREQ_POISSON, 30},
  };
  for (const Case& c : cases) {
    OpenSimulator s;
    iParameters& p = *s.getParameters();
    use_small_domain(p);
    p.setParam(KEY_AG_TYPE, c.type);
    p.setParam(KEY_AG_OB_FREQ, c.freq);
    p.setParam(KEY_AG_OB_PERIOD, 10);
    p.setParam(KEY_AG_OB_POISSON, 30);
    TraceCapture quiet(*s.getTracer());
    ASSERT_EQ(s.init(false), STE_NO_ERROR) << c.name;
    EXPECT_EQ(s._agg_process->mean_interval(), c.mean_interval) << c.name;
    EXPECT_EQ(s._agg_process->getParam().type, c.freq) << c.name;
    if (c.mean_interval == 0) {
      EXPECT_TRUE(fired(*s._agg_process, 1, 500).empty()) << c.name;
    }
  }
}

TEST(Simulator, ClocksStayWhileTheirParametersStay)
{
  OpenSimulator s;
  iParameters& p = *s.getParameters();
  use_small_domain(p);
  p.setParam(KEY_AV_LOC_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AV_LOC_PERIOD, 200);
  p.setParam(KEY_AV_REG_FREQ, FREQ_PERIODIC);
  p.setParam(KEY_AV_REG_PERIOD, 380);
  s._tracer->setStatsInterval(25);
  ASSERT_EQ(s.init(true), STE_NO_ERROR);
  // Made at age 0: _next_lav = 0 + ⌊200 / 2⌋ = 100, _next_rav = 0 + ⌊380 / 2⌋ = 190.
  EXPECT_EQ(s._next_lav, 100u);
  EXPECT_EQ(s._next_rav, 190u);
  EXPECT_EQ(s._stats_process->mean_interval(), 25u);
  const std::vector<TimeProcess*> made = clocks_of(s);

  // Unchanged parameters: the same five clocks, their _next_ values back to 0.
  s._network->iteration(300);
  s.resetTimeProcessors();
  EXPECT_EQ(clocks_of(s), made);
  EXPECT_EQ(s._next_lav, 0u);
  EXPECT_EQ(s._next_rav, 0u);

  // Only AV_REG_PERIOD changed: the regional clock alone is made anew, at the age 300;
  // _next_rav = 300 + ⌊301 / 2⌋ = 450 and its first event falls at 300 + 301 = 601. (A new clock
  // may take a freed address: the schedules tell new from kept.) The local clock, kept from age 0
  // and asked first at 301, fires late there, then 200 later.
  p.setParam(KEY_AV_REG_PERIOD, 301);
  s.resetTimeProcessors();
  const std::vector<TimeProcess*> after = clocks_of(s);
  for (int k : {0, 1, 2, 4}) EXPECT_EQ(after[k], made[k]) << "clock " << k;
  EXPECT_EQ(s._next_rav, 450u);
  EXPECT_EQ(s._next_lav, 0u);
  EXPECT_EQ(fired(*s._rav_process, 301, 700), std::vector<QV_age>{601});
  EXPECT_EQ(fired(*s._lav_process, 301, 700), (std::vector<QV_age>{301, 501}));

  // The statistics clock follows the tracer's interval.
  s._tracer->setStatsInterval(10);
  s.resetTimeProcessors();
  EXPECT_EQ(s._stats_process->mean_interval(), 10u);

  // After an input replacement (dirty), all five are made anew at the age with unchanged
  // parameters: the new local clock fires at 500 and 700, the regional one at 601.
  s._processes_dirty = true;
  s.resetTimeProcessors();
  EXPECT_FALSE(s._processes_dirty);
  for (TimeProcess* clock : clocks_of(s)) EXPECT_NE(clock, nullptr);
  EXPECT_EQ(s._next_lav, 400u);  // 300 + ⌊200 / 2⌋
  EXPECT_EQ(s._next_rav, 450u);
  EXPECT_EQ(fired(*s._lav_process, 301, 700), (std::vector<QV_age>{500, 700}));
  EXPECT_EQ(fired(*s._rav_process, 301, 700), std::vector<QV_age>{601});
}

TEST(Simulator, NextAvulsionAgeIsHeldAtTheLargestAge)
{
  auto s = ready_simulation();
  s->getParameters()->setParam(KEY_AV_LOC_FREQ, FREQ_PERIODIC);
  s->getParameters()->setParam(KEY_AV_LOC_PERIOD, 2147483647);
  s->_network->iteration(4294967000u);
  s->resetTimeProcessors();
  EXPECT_EQ(s->_next_lav, 4294967295u);  // 4294967000 + 1073741823 would wrap around
}

TEST(Simulator, GeneratorsStayWhileTheirParametersStay)
{
  auto s = ready_simulation();
  // Non-negative: the aggradation thickness and the channel scale, not the profile's rise.
  EXPECT_FALSE(s->_ep_thickness->_non_negative);
  EXPECT_TRUE(s->_agg_thickness->_non_negative);
  EXPECT_TRUE(s->_channel_scale->_non_negative);
  const std::vector<DistributionGenerator*> made = laws_of(*s);

  // One normal draw leaves a value pending; a kept generator still holds it.
  (*s->_agg_thickness)();
  std::unique_ptr<DistributionGenerator> expected(s->_agg_thickness->clone(s->_seeds.get()));
  s->resetDistGenerators();
  EXPECT_EQ(laws_of(*s), made);
  const int seed = s->getCurrentSeed();
  EXPECT_EQ((*s->_agg_thickness)(), (*expected)());
  EXPECT_EQ(s->getCurrentSeed(), seed);  // the pending value, no draw

  // A changed record replaces that generator alone; the switch is set on the new one.
  s->getParameters()->setParam(KEY_AG_OB_NORM_MEAN, 0.2);
  s->getParameters()->setParam(KEY_CHNL_SCALE_DIST, DIST_UNIFORM);
  s->resetDistGenerators();
  const std::vector<DistributionGenerator*> after = laws_of(*s);
  EXPECT_EQ(after[0], made[0]);
  EXPECT_EQ(s->_agg_thickness->mean(), 0.2);
  EXPECT_TRUE(s->_agg_thickness->_non_negative);
  EXPECT_EQ(s->_channel_scale->getParam().type, DIST_UNIFORM);
  EXPECT_TRUE(s->_channel_scale->_non_negative);
}

TEST(Simulator, ClearingClocksAndGenerators)
{
  auto s = ready_simulation();
  s->_next_lav = 3;
  s->_next_rav = 4;
  s->clearTimeProcessors();
  for (TimeProcess* c : clocks_of(*s)) EXPECT_EQ(c, nullptr);
  EXPECT_EQ(s->_next_lav + s->_next_rav, 0u);
  s->clearDistGenerators();
  for (DistributionGenerator* g : laws_of(*s)) EXPECT_EQ(g, nullptr);
  EXPECT_TRUE(s->ready(false));  // the simulation objects stay
}

// --- Readiness, consistency and listings -----------------------------------------------------

TEST(Simulator, ReadyWarnsOncePerCallWhenAsked)
{
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(s->ready(false));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(s->ready(true));
  EXPECT_FALSE(s->ready(true));
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{not_ready_warning, not_ready_warning}));
  EXPECT_EQ(capture.levels(), (std::vector<TraceLevel>{TL_WARNING, TL_WARNING}));
  // Below TL_WARNING the warning is not composed.
  capture.clear();
  s->getTracer()->setTraceLevel(TL_ERROR);
  EXPECT_FALSE(s->ready(true));
  EXPECT_TRUE(capture.lines().empty());

  use_small_domain(*s->getParameters());
  ASSERT_EQ(s->init(true), STE_NO_ERROR);
  EXPECT_TRUE(s->ready(true));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Simulator, CheckConsistencyStatusesAndTexts)
{
  const std::string usual = "Some parameters are out of the usual range of values:";
  // With the default domain (251 × 201 nodes 10 m apart) the defaults fit together.
  struct Case {
    const char* name;
    TraceLevel level;
    char const* key;  // null: defaults
    double value;
    int status;
    TraceLevel traced;  // TL_NONE: nothing traced
    bool message_kept;
  };
  const Case cases[] = {
      {"consistent", TL_INFO, nullptr, 0, STE_NO_ERROR, TL_NONE, false},
      // Out of its range [0.0001, 0.1]: the range check's report, the calculator not asked.
      {"out of range", TL_INFO, KEY_DOMAIN_SLOPE, 0.5, STE_CONSISTENCY_ERROR, TL_ERROR, true},
      // Within its range, outside the usual [0.0005, 0.016]: the calculator warns.
      {"warning", TL_INFO, KEY_DOMAIN_SLOPE, 0.0002, STE_CONSISTENCY_WARN, TL_WARNING, true},
      // 70 / (3 × 2/3) = 35 widths per mean depth, above the error bound 30.
      {"error", TL_INFO, KEY_CHNL_WIDTH, 70, STE_CONSISTENCY_ERROR, TL_ERROR, true},
      {"consistent at debug", TL_DEBUG, nullptr, 0, STE_NO_ERROR, TL_NONE, false},
      {"warning waived at debug", TL_DEBUG, KEY_DOMAIN_SLOPE, 0.0002, STE_NO_ERROR, TL_WARNING,
       false},
      {"error kept at debug", TL_DEBUG, KEY_CHNL_WIDTH, 70, STE_CONSISTENCY_ERROR, TL_ERROR, true},
      {"out of range at debug", TL_DEBUG, KEY_DOMAIN_SLOPE, 0.5, STE_CONSISTENCY_ERROR, TL_ERROR,
       true},
  };
  for (const Case& c : cases) {
    SimulatorPtr s = create_simulator();
    iParameters& p = *s->getParameters();
    if (c.key != nullptr) p.setParam(c.key, c.value);
    s->getTracer()->setTraceLevel(c.level);
    const std::string report = range_report(p);
    MeanderCalculator::_msg = "untouched";
    TraceCapture capture(*s->getTracer());
    EXPECT_EQ(s->checkConsistency(), c.status) << c.name;

    std::string message;  // the finding, whether kept or waived
    if (!report.empty()) {
      message = report;
      EXPECT_EQ(MeanderCalculator::_msg, "untouched") << c.name;
    } else if (c.traced != TL_NONE) {
      message = usual + MeanderCalculator::_msg;
    }
    EXPECT_EQ(s->getLastMessage(), c.message_kept ? message : "") << c.name;
    if (c.traced == TL_NONE) {
      EXPECT_TRUE(capture.lines().empty()) << c.name;
    } else {
      EXPECT_EQ(capture.lines(), std::vector<std::string>{traced_line(c.traced, message)})
          << c.name;
    }
  }
}

TEST(Simulator, CheckConsistencyFindingTexts)
{
  // The warning of a gentle slope, word for word, after the calculator's prefix.
  SimulatorPtr s = create_simulator();
  TraceCapture quiet(*s->getTracer());
  s->getParameters()->setParam(KEY_DOMAIN_SLOPE, 0.0002);
  EXPECT_EQ(s->checkConsistency(), STE_CONSISTENCY_WARN);
  EXPECT_EQ(s->getLastMessage(),
            "Some parameters are out of the usual range of values:\n"
            "- Domain slope (0.0002) should be greater than 0.0005 and lesser than 0.016");
  // Every check empties the last message first: a consistent set leaves it empty.
  s->getParameters()->setParam(KEY_DOMAIN_SLOPE, 0.001);
  EXPECT_EQ(s->checkConsistency(), STE_NO_ERROR);
  EXPECT_EQ(s->getLastMessage(), "");
}

TEST(Simulator, PrintVersionOnlyFromTheDebugLevel)
{
  const std::string line = "Tarvo (0.100) / 2025/06/02 - 10:00\n";
  struct Case {
    TraceLevel level;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {TL_NONE, {}}, {TL_INFO, {}}, {TL_DEBUG, {line}}, {TL_ALL, {line}}};
  for (const Case& c : cases) {
    SimulatorPtr s = create_simulator();
    s->getTracer()->setTraceLevel(c.level);
    TraceCapture capture(*s->getTracer());
    s->printVersion();
    EXPECT_EQ(capture.lines(), c.lines) << "level " << c.level;
    for (TraceLevel l : capture.levels()) EXPECT_EQ(l, TL_ALL);
  }
}

TEST(Simulator, PrintParamsWhateverTheLevel)
{
  const std::string cont = TRACE_PREFIX_CONTINUATION;
  OpenSimulator s;
  use_small_domain(*s.getParameters());
  s.getTracer()->setTraceLevel(TL_NONE);
  const std::string listing = cont + "Tarvo parameters:" + s._params->printParams("") + "\n";
  {
    // Before init, without wells: the listing alone.
    TraceCapture capture(*s.getTracer());
    s.printParams();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{listing});
    EXPECT_EQ(capture.levels(), std::vector<TraceLevel>{TL_ALL});
  }
  ASSERT_EQ(s.init(true), STE_NO_ERROR);
  ASSERT_TRUE(keep_well(s, "B", 150, 100));
  ASSERT_TRUE(keep_well(s, "A", 50, 40));
  TraceCapture capture(*s.getTracer());
  s.printParams();
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{listing, cont + "Wells content:\n",
                                      cont + s._wells.at("A")->debug(1) + "\n",
                                      cont + s._wells.at("B")->debug(1) + "\n"}));
}

// --- Duplicates --------------------------------------------------------------------------------

TEST(Simulator, DuplicateOfNoSimulationIsNull)
{
  EXPECT_EQ(iSimulator::duplicateSimulator(nullptr), nullptr);
  TracerOnlySimulator stand_in;  // an iSimulator that is not a Simulator
  EXPECT_EQ(iSimulator::duplicateSimulator(&stand_in), nullptr);

  SimulatorPtr fresh = create_simulator();
  TraceCapture capture(*fresh->getTracer());
  EXPECT_EQ(iSimulator::duplicateSimulator(fresh.get()), nullptr);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{not_ready_warning});

  use_small_domain(*fresh->getParameters());
  ASSERT_EQ(fresh->init(true), STE_NO_ERROR);
  ASSERT_TRUE(fresh->clear());
  EXPECT_EQ(iSimulator::duplicateSimulator(fresh.get()), nullptr);
}

TEST(Simulator, DuplicateIsASeparateReadyCopy)
{
  auto source = ready_simulation();
  iParameters& p = *source->getParameters();
  ASSERT_TRUE(keep_well(*source, "B", 150, 100));
  ASSERT_TRUE(keep_well(*source, "A", 50, 40));
  source->getTracer()->setTraceLevel(TL_WARNING);
  source->_seeds->reset(2024);
  source->_network->iteration(17);
  source->_current_ep = 12.5;
  source->_isbx_history = {40, 60};
  source->_last_message = "last";
  source->_upper_limit_ratio = 42;
  source->_tecto_map_loaded = true;
  source->_next_lav = 30;
  source->_next_rav = 31;
  source->_overbank_decay_length = 304.47;
  // A CONCENTRATION a batch sequence gave and did not apply, which the flow's refusal names.
  source->getMeanderCalculator()->note_unused_concentration(-0.1);
  source->_processes_dirty = true;
  // The DOMAIN_ keys changed after init: the copy still takes the source domain's geometry.
  p.setParam(KEY_DOMAIN_NX, 40);
  p.setParam(KEY_CHNL_WIDTH, 35);

  SimulatorPtr copy(iSimulator::duplicateSimulator(source.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ready(false));
  EXPECT_NE(copy->getDomain(), source->getDomain());
  EXPECT_EQ(copy->getDomain()->getNbNodeX(), 30);
  EXPECT_NE(copy->getParameters(), source->getParameters());
  EXPECT_EQ(copy->getParameters()->getParamInt(KEY_DOMAIN_NX), 40);
  EXPECT_EQ(copy->getParameters()->getParamDouble(KEY_CHNL_WIDTH), 35.0);
  EXPECT_NE(copy->getTracer(), source->getTracer());
  EXPECT_EQ(copy->getTracer()->getTraceLevel(), TL_WARNING);
  EXPECT_EQ(copy->getAge(), 17u);
  EXPECT_EQ(copy->getCurrentEP(), 12.5);
  EXPECT_EQ(copy->getLastMessage(), "last");
  EXPECT_EQ(copy->getUpperLimitRatio(), 42);
  EXPECT_EQ(copy->getCurrentSeed(), source->getCurrentSeed());
  EXPECT_EQ(copy->getMeanderCalculator()->unused_concentration(), -0.1);

  // The same members, read through a copy made the way duplicate makes it.
  OpenSimulator open;
  open.resetFrom(source.get());
  EXPECT_EQ(open._isbx_history, source->_isbx_history);
  EXPECT_TRUE(open._tecto_map_loaded);
  EXPECT_EQ(open._next_lav, 30u);
  EXPECT_EQ(open._next_rav, 31u);
  EXPECT_EQ(open._overbank_decay_length, 304.47);
  EXPECT_TRUE(open._processes_dirty);
  EXPECT_NE(open._network.get(), source->_network.get());
  EXPECT_EQ(open._network->domain(), open._domain.get());
  EXPECT_NE(open._mb.get(), source->_mb.get());
  EXPECT_EQ(open._mb->mesh_area(), 100.0);
  EXPECT_EQ(pillar_records(*open._domain), pillar_records(*source->_domain));
  // The next draws of the two streams are equal.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(open._seeds->get_next(), source->_seeds->get_next());

  // Two wells under the same names, separate objects, on the copy's own pillars.
  ASSERT_EQ(open._wells.size(), 2u);
  for (auto const& [name, well] : source->_wells) {
    ASSERT_EQ(open._wells.count(name), 1u) << name;
    Well* mine = open._wells.at(name).get();
    EXPECT_NE(mine, well.get()) << name;
    EXPECT_EQ(mine->name(), name);
    EXPECT_EQ(mine->params(), open.getParameters()) << name;
    const int i = static_cast<int>(mine->grid_node().get_abscissa()) - 1;
    const int j = static_cast<int>(mine->grid_node().get_ordinate()) - 1;
    EXPECT_EQ(open._domain->getObject(i, j).well(), mine) << name;
    EXPECT_EQ(source->_domain->getObject(i, j).well(), well.get()) << name;
  }

  // The copy outlives its source.
  source.reset();
  EXPECT_TRUE(copy->clear());
  EXPECT_TRUE(open.clear());
}

TEST(Simulator, DuplicateContinuesADrapingRunAsItsSource)
{
  // Driven by the iteration loop: 11 years of the source, then the duplicate, then 40 more years
  // on each, every sequence through launch.
  ScratchDir dir;
  const std::string stats = dir.path("stats.csv");
  OpenSimulator source;
  use_draping(source, stats);
  ASSERT_EQ(source.init(true), STE_NO_ERROR) << source.getLastMessage();
  ASSERT_TRUE(keep_well(source, "B", 150, 100));
  ASSERT_TRUE(keep_well(source, "A", 50, 40));
  std::vector<QV_age> draped;
  launch_years(source, 11, draped);
  ASSERT_FALSE(draped.empty());
  const std::vector<std::string> rows_before = lines_of(stats);
  ASSERT_EQ(rows_before.size(), 3u);  // the header, then the rows of ages 4 and 8

  // The copy duplicate makes; a second copy made as the clocks and generators would be rebuilt
  // from their parameters alone (fresh schedules at the age, no pending value, switch off).
  OpenSimulator copy;
  copy.resetFrom(&source);
  OpenSimulator rebuilt;
  rebuilt.resetFrom(&source);
  const QV_age age = source.getAge();
  rebuilt._agg_process.reset(TimeProcess::createInstance(rebuilt._seeds.get(),
                                                         source._agg_process.get(), age));
  rebuilt._agg_thickness.reset(DistributionGenerator::createInstance(
      rebuilt._seeds.get(), source._agg_thickness.get()));
  // A copy's next sequence reopens its statistics file for appending: a host that runs the copy
  // on beside its source gives it a file of its own.
  copy.getTracer()->setStatsFile(dir.path("copy.csv"));
  rebuilt.getTracer()->setStatsFile(dir.path("rebuilt.csv"));

  std::vector<QV_age> source_after, copy_after, rebuilt_after;
  launch_years(source, 40, source_after);
  launch_years(copy, 40, copy_after);
  launch_years(rebuilt, 40, rebuilt_after);
  ASSERT_GT(source_after.size(), 5u);
  EXPECT_EQ(copy_after, source_after);  // the same draping ages
  EXPECT_EQ(pillar_records(*copy._domain), pillar_records(*source._domain));  // the same deposits
  EXPECT_EQ(copy.getCurrentSeed(), source.getCurrentSeed());  // the same stream
  EXPECT_EQ(copy.getAge(), source.getAge());
  EXPECT_EQ(copy.getAge(), 51u);
  // The two wells under their names, objects of the copy's own, on the copy's pillars.
  ASSERT_EQ(copy._wells.size(), 2u);
  for (auto const& [name, well] : source._wells) {
    ASSERT_EQ(copy._wells.count(name), 1u) << name;
    Well const* mine = copy._wells.at(name).get();
    EXPECT_NE(mine, well.get()) << name;
    EXPECT_EQ(mine->name(), name);
    const int i = static_cast<int>(mine->grid_node().get_abscissa()) - 1;
    const int j = static_cast<int>(mine->grid_node().get_ordinate()) - 1;
    EXPECT_EQ(copy._domain->getObject(i, j).well(), mine) << name;
  }
  // Rebuilt from the parameters the copy would part from its source (the fault guarded).
  EXPECT_NE(pillar_records(*rebuilt._domain), pillar_records(*source._domain));

  // The source's statistics file keeps its rows: the copies neither truncated it nor wrote to it.
  // Under the rows before the duplicate come those of ages 12 to 48, which the copy wrote alike
  // into its own file under the one header.
  const std::vector<std::string> rows = lines_of(stats);
  ASSERT_EQ(rows.size(), 1u + 12u);
  EXPECT_EQ(rows[0], Tracer::stats_header(false));
  EXPECT_TRUE(std::equal(rows_before.begin(), rows_before.end(), rows.begin()));
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::string age_field = std::to_string(4 * k) + ";";
    EXPECT_EQ(rows[k].rfind(age_field, 0), 0u) << rows[k];
  }
  std::vector<std::string> copied_rows = {rows[0]};
  copied_rows.insert(copied_rows.end(), rows.begin() + 3, rows.end());
  EXPECT_EQ(lines_of(dir.path("copy.csv")), copied_rows);
}

TEST(Simulator, DuplicateListsAndLinksItsOwnWells)
{
  auto source = ready_simulation();
  TraceCapture quiet(*source->getTracer());
  // A plane falling 0.01 m per column along the flow (+x), and a channel down it.
  for (int j = 0; j < 20; ++j) {
    for (int i = 0; i < 30; ++i) {
      DepositionSet& pillar = source->_domain->getObject(i, j);
      pillar._zbot = pillar._ztop = -0.01 * i;
    }
  }
  std::string error;
  ASSERT_EQ(source->_network->create_channel(error), STE_NO_ERROR) << error;
  Channel* channel = source->_network->channel();
  // Two wells beside the channel where it crosses x = 150 m and x = 200 m, listed by the channel
  // in the order "B", "A" (not the name order) and linked with their nearest points.
  std::vector<std::pair<std::string, double>> wells = {{"B", 150}, {"A", 200}};
  for (auto const& [name, x] : wells) {
    ChannelPoint const* p = channel->first_point();
    while (p->next() != nullptr && p->getX() < x) p = p->next();
    ASSERT_TRUE(keep_well(*source, name, x, p->getY() + 10)) << name;
    channel->add_well(source->_wells.at(name).get());
  }
  channel->project_wells(*source->_domain);
  const std::vector<std::pair<int, int>> linked = linked_points(*channel);
  ASSERT_FALSE(linked.empty());

  OpenSimulator copy;
  copy.resetFrom(source.get());
  Channel const* copied = copy._network->channel();
  ASSERT_NE(copied, nullptr);
  // The copy's channel lists the copy's wells, in the source's order.
  ASSERT_EQ(copied->wells().size(), 2u);
  EXPECT_EQ(copied->wells()[0], copy._wells.at("B").get());
  EXPECT_EQ(copied->wells()[1], copy._wells.at("A").get());
  // The same points linked, with the same statuses, to the copies of the same wells.
  EXPECT_EQ(linked_points(*copied), linked);
  for (auto const& [name, well] : source->_wells) {
    Well const* mine = copy._wells.at(name).get();
    EXPECT_EQ(rank_of(*copied, mine->channel_point()), rank_of(*channel, well->channel_point()))
        << name;
    if (mine->channel_point() != nullptr) {
      EXPECT_EQ(mine->channel_point()->well(), mine) << name;
    }
  }
  // Nothing of the copy refers to the source: the source goes, the copy migrates with its wells.
  source.reset();
  copy._network->migrate_conditioning(1);
  EXPECT_TRUE(copy.clear());
}

namespace {

// A host program's simulation: 70 x 60 nodes 8 m apart, margins of 3 channel widths, seed 424242.
void use_copy_domain(iParameters& p)
{
  p.setParam(KEY_DOMAIN_NX, 70);
  p.setParam(KEY_DOMAIN_NY, 60);
  p.setParam(KEY_DOMAIN_DX, 8);
  p.setParam(KEY_DOMAIN_DY, 8);
  p.setParam(KEY_CHNL_MARGIN, 3);
  p.setParam(KEY_SIM_SEED, 424242);
  p.setParam(KEY_EROD_COEF, 2e-7);
}

// The files of a simulation directory saved from s, by name.
std::map<std::string, std::string> saved_files(iSimulator& s, std::string const& folder)
{
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(s.save(folder)) << s.getLastMessage();
  std::map<std::string, std::string> files;
  for (std::string const& name : entry_names(folder)) files[name] = read_file(folder + "/" + name);
  return files;
}

// One row of the duplicate table (DuplicateContinuesAsItsSourceWhateverChangedBeforeTheCopy).
using SimulatorAct = std::function<void(iSimulator&)>;
struct CopyRow {
  char const* name;
  SimulatorAct settings;     // before init
  bool open;                 // the copy made between two run calls of one sequence
  SimulatorAct change;       // on the source, just before the copy
  SimulatorAct ready = {};   // after init, before the first year
  int copies = 1;            // 2: a copy of a copy of the source
  // What the source holds at the copy that the row is about (a fill channel, graded wet cells...).
  std::function<void(OpenSimulator&)> reached = {};
};

// A simulation of row up to its copy: made, set, initialised, 150 years (one sequence, or the
// first 150 of a sequence left open), then the row's change.
void run_to_copy(CopyRow const& row, SimulatorPtr& made)
{
  made.reset(new OpenSimulator());
  iSimulator& s = *made;
  s.getTracer()->setTraceLevel(TL_NONE);
  use_copy_domain(*s.getParameters());
  row.settings(s);
  ASSERT_EQ(s.init(true), STE_NO_ERROR) << s.getLastMessage();
  if (row.ready) row.ready(s);
  if (row.open) {
    ASSERT_EQ(s.newSequence(), STE_NO_ERROR) << s.getLastMessage();
    ASSERT_EQ(s.run(150), STE_NO_ERROR) << s.getLastMessage();
  } else {
    ASSERT_EQ(s.launch(150), STE_NO_ERROR) << s.getLastMessage();
  }
  row.change(s);
  if (row.reached) row.reached(static_cast<OpenSimulator&>(s));
}

// The calls of row after the copy: 50 more years (the open sequence's, or a new one's).
void run_after_copy(CopyRow const& row, iSimulator& s)
{
  if (row.open) {
    EXPECT_EQ(s.run(50), STE_NO_ERROR) << s.getLastMessage();
    EXPECT_EQ(s.endSequence(), STE_NO_ERROR) << s.getLastMessage();
  } else {
    EXPECT_EQ(s.launch(50), STE_NO_ERROR) << s.getLastMessage();
  }
}

// The copy's state and saves are those of reference, file for file, byte for byte.
void expect_same_run(iSimulator& reference, iSimulator& copy, std::string const& folder)
{
  EXPECT_EQ(copy.getParameters()->getParamDouble(KEY_CHNL_WIDTH),
            reference.getParameters()->getParamDouble(KEY_CHNL_WIDTH));
  ASSERT_EQ(copy.getAge(), 200u);
  const auto expected = saved_files(reference, folder + "_reference");
  const auto copied = saved_files(copy, folder + "_copy");
  ASSERT_FALSE(expected.empty());
  for (auto const& [name, bytes] : expected) {
    ASSERT_EQ(copied.count(name), 1u) << name;
    EXPECT_TRUE(copied.at(name) == bytes) << name << " differs";
  }
  EXPECT_EQ(copied.size(), expected.size());
}

// Whether the wet cells of s's network were recorded with their levels, sides and flows.
bool graded_wet_cells(OpenSimulator& s)
{
  auto const& network = static_cast<OpenNetwork const&>(*s._network);
  return network._wet_graded && !network._wet_flows.empty();
}

}  // namespace

TEST(Simulator, DuplicateContinuesAsItsSourceWhateverChangedBeforeTheCopy)
{
  // Each row: the settings of the simulation, then 150 years (one sequence, or the first 150 of
  // a sequence left open), a change or an event, the copy (or a copy of that copy), then the
  // same calls on each: 50 more years (the open sequence's, or a new one's), and the saves
  // compared byte for byte. Each row runs two ways, the copy
  // - alone: the source (and the copy between, for a copy of a copy) deleted as soon as its copy
  //   exists; a twin of the source, built and run the same way after that, on the memory they
  //   gave back, and never deleted, runs its 50 years first; the copy gives what the twin gives;
  // - beside its source: a copy of the twin, the twin (and the copy between) kept to the end;
  //   the copy gives what the twin gives.
  // A copy used to rebuild what its network takes from the parameters at its sequence start (the
  // margins of CHNL_MARGIN x CHNL_WIDTH, the slope and flow direction) from the parameters as
  // they were at the copy, and to find its wet cells again from its channel: it parted from its
  // source wherever these had changed since. It also used to take the flows of its wet cells
  // (variable point-bar grain size) with the source's meander calculator: alone, its first
  // point bars read the freed calculator (a new width lowers the channel at the next run start,
  // whose follow-up lays them). The controls part from no source.
  auto set = [](char const* key, double value) {
    return [=](iSimulator& s) { s.getParameters()->setParam(key, value); };
  };
  auto nothing = [](iSimulator&) {};
  // Periodic regional avulsions every 40 years, each scaling the channel to 120 %: the thirteen
  // scaled keys hold 120 % of their values (CHNL_WIDTH 36 m) until the sequence ends.
  SimulatorAct scaled_avulsions = [](iSimulator& s) {
    iParameters& p = *s.getParameters();
    p.setParam(KEY_AV_REG_FREQ, 1);
    p.setParam(KEY_AV_REG_PERIOD, 40);
    p.setParam(KEY_CHNL_SCALE_DIST, 0);
    p.setParam(KEY_CHNL_SCALE_CONST, 120);
  };
  SimulatorAct turbidite = [](iSimulator& s) { s.getParameters()->setUsingTurbi(); };
  SimulatorAct variable_grain = [](iSimulator& s) {
    s.getParameters()->setVariablePBGrainsize(true);
  };
  // A turbidite channel filled 0.5 m every 10 years: from its first year on, the channel stays
  // in place and fills while its copy, the fill channel, migrates on.
  SimulatorAct channel_fill = [](iSimulator& s) {
    iParameters& p = *s.getParameters();
    p.setUsingTurbi();
    p.setParam(KEY_AG_TYPE, AGG_CF);
    p.setParam(KEY_AG_OB_FREQ, FREQ_PERIODIC);
    p.setParam(KEY_AG_OB_PERIOD, 10);
    p.setParam(KEY_AG_OB_DIST, DIST_CONSTANT);
    p.setParam(KEY_AG_OB_CONST, 0.5);
  };
  // A vertical conditioning well of 1 m of overbank fines over 2 m of point-bar sand, headed at
  // 1 m at (x, y) (m).
  auto vertical_well = [](iSimulator& s, char const* name, double x, double y) {
    const Core core = stacked_core(1, {{FACIES_OB_ID, 1.0}, {FACIES_PB_ID, 2.0}}, x, y);
    EXPECT_TRUE(s.addWell(name, core)) << s.getLastMessage();
  };
  SimulatorAct wells = [vertical_well](iSimulator& s) {
    vertical_well(s, "W1", 280, 240);
    vertical_well(s, "W2", 200, 300);
  };
  // W1, and a deviated well D headed at (200, 300, 1) m whose hole runs 24 m along x as it goes
  // 3 m down, through the cells of four nodes: the well and its child wells.
  SimulatorAct deviated_wells = [vertical_well](iSimulator& s) {
    vertical_well(s, "W1", 280, 240);
    Core core(200, 300, 1);
    ASSERT_TRUE(core.add(FACIES_OB_ID, 208, 300, 0, 0, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""));
    ASSERT_TRUE(core.add(FACIES_PB_ID, 224, 300, -2, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
    EXPECT_TRUE(s.addWell("D", core)) << s.getLastMessage();
  };
  auto graded = [](OpenSimulator& s) { EXPECT_TRUE(graded_wet_cells(s)); };
  auto filling = [](OpenSimulator& s) {
    ASSERT_NE(s._network->fill_channel(), nullptr);
    EXPECT_EQ(s._network->fill_channel()->wells().size(), 2u);
  };
  auto children = [](OpenSimulator& s) {
    ASSERT_EQ(s._wells.count("D"), 1u);
    EXPECT_GT(s._wells.at("D")->children().size(), 0u);
  };
  const std::vector<CopyRow> rows = {
      // The margins of 3 x 30 m (11 cells of 8 m): 3 x 24 m makes 9, 3 x 36 m makes 13.
      {"a width of 24 m between two sequences", nothing, false, set(KEY_CHNL_WIDTH, 24)},
      {"a width of 36 m between two sequences", nothing, false, set(KEY_CHNL_WIDTH, 36)},
      {"a width of 36 m within a sequence", nothing, true, set(KEY_CHNL_WIDTH, 36)},
      {"a flow direction of 100 degrees within a sequence", nothing, true,
       set(KEY_CHNL_FLW_DIR, 100)},
      {"a CHNL_MARGIN of 5 within a sequence", nothing, true, set(KEY_CHNL_MARGIN, 5)},
      {"a turbidite channel, a slope of 0.002 within a sequence", turbidite, true,
       set(KEY_DOMAIN_SLOPE, 0.002)},
      // The keys the last avulsion scaled are the copy's parameters, its margins the source's.
      {"regional avulsions scaled to 120 %, nothing changed within the sequence",
       scaled_avulsions, true, nothing},
      // The source keeps the wet cells of the channel it abandoned: the follow-up of the next
      // channel's creation lays point bars on them.
      {"an abandoned channel, the next sequence making another", nothing, false,
       [](iSimulator& s) { EXPECT_TRUE(s.abandonChannel()) << s.getLastMessage(); }},
      // The wells keep the channel's depth and width of the sequence start, the copy's too.
      {"two conditioning wells, a width of 36 m within a sequence", nothing, true,
       set(KEY_CHNL_WIDTH, 36), wells},
      {"a deviated and a vertical conditioning well, a width of 36 m within a sequence", nothing,
       true, set(KEY_CHNL_WIDTH, 36), deviated_wells, 1, children},
      // The copy holds the fill channel, which lists the wells; its first year ends the fill
      // (a simulation is saved only then), the channel taking the course the fill channel reached.
      {"a turbidite channel fill under way with two conditioning wells, ended at the copy",
       channel_fill, true, set(KEY_AG_TYPE, AGG_NONE), wells, 1, filling},
      // The wet cells' flows lay the point bars of the channel's lowering at the next run start.
      {"variable point-bar grain size, a width of 20 m between two sequences", variable_grain,
       false, set(KEY_CHNL_WIDTH, 20), {}, 1, graded},
      {"a copy of a copy, two conditioning wells, nothing changed within a sequence", nothing,
       true, nothing, wells, 2},
      // Controls: 3 x 31 m is still 11 cells; a depth moves no margin.
      {"control: a width of 31 m between two sequences", nothing, false, set(KEY_CHNL_WIDTH, 31)},
      {"control: a CHNL_MAX_DEPTH of 4 m between two sequences", nothing, false,
       set(KEY_CHNL_MAX_DEPTH, 4)},
  };
  ScratchDir dir;
  int k = 0;
  for (CopyRow const& row : rows) {
    SCOPED_TRACE(row.name);
    // Alone: each simulator deleted as soon as its copy exists.
    SimulatorPtr alone;
    ASSERT_NO_FATAL_FAILURE(run_to_copy(row, alone));
    for (int n = 0; n < row.copies; ++n) {
      SimulatorPtr copy(iSimulator::duplicateSimulator(alone.get()));
      ASSERT_NE(copy, nullptr);
      alone = std::move(copy);
    }
    // Beside: the twin of the source and every copy made kept to the end.
    SimulatorPtr twin;
    ASSERT_NO_FATAL_FAILURE(run_to_copy(row, twin));
    std::vector<SimulatorPtr> line;
    iSimulator* beside = twin.get();
    for (int n = 0; n < row.copies; ++n) {
      line.emplace_back(iSimulator::duplicateSimulator(beside));
      ASSERT_NE(line.back(), nullptr);
      beside = line.back().get();
    }
    // The extent the channel has covered (its elevation range only grows) is the source's.
    iChannel const* from = twin->getChannel();
    for (iSimulator* copy : {beside, alone.get()}) {
      if (from == nullptr) break;
      ASSERT_NE(copy->getChannel(), nullptr);
      EXPECT_EQ(copy->getChannel()->min_elevation(), from->min_elevation());
      EXPECT_EQ(copy->getChannel()->max_elevation(), from->max_elevation());
    }
    for (iSimulator* s : {twin.get(), beside, alone.get()}) run_after_copy(row, *s);
    const std::string folder = dir.path(std::to_string(k++));
    {
      SCOPED_TRACE("the copy beside its source");
      expect_same_run(*twin, *beside, folder + "_beside");
    }
    {
      SCOPED_TRACE("the copy alone, its source deleted at the copy");
      expect_same_run(*twin, *alone, folder + "_alone");
    }
  }
}

namespace {

// The ages of the rows of a statistics file, each once, in the order of the file (a centerline
// file has a row per point of each dump), the header line checked first; none when the file
// does not exist.
std::vector<int> row_ages(std::string const& path, std::string const& header)
{
  if (!std::filesystem::exists(path)) return {};
  const std::vector<std::string> lines = lines_of(path);
  EXPECT_FALSE(lines.empty()) << path;
  if (lines.empty()) return {};
  EXPECT_EQ(lines[0], header) << path;
  std::vector<int> ages;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const int age = std::stoi(lines[k].substr(0, lines[k].find(';')));
    if (ages.empty() || ages.back() != age) ages.push_back(age);
  }
  return ages;
}

}  // namespace

TEST(Simulator, DuplicateWritesItsStatisticsWhereItsHostSays)
{
  // A source writing a general row and the centerline's rows every 4 years into s.csv and
  // s_cl.csv runs 11 years (rows of ages 4 and 8), in one sequence or the first 11 years of one
  // left open; the host then does something on the copy's tracer; the copy runs 12 more years
  // (the rest of the open sequence, or a sequence of its own), then a sequence of 4 (age 27). The
  // source is not run again: every row after age 8 is the copy's. The copy keeps its source's
  // file names and writes nothing until its next sequence start, which reopens the files for
  // appending; named files of its own (or the statistics switched off) before that leave the
  // source's untouched, and resetStatsFiles opens the files named at once, header first, so that
  // the rest of an open sequence goes there too (with the source's names it empties the
  // source's files).
  using Host = std::function<void(iTracer&, ScratchDir const&)>;
  Host nothing = [](iTracer&, ScratchDir const&) {};
  Host own_files = [](iTracer& t, ScratchDir const& dir) {
    t.setStatsFile(dir.path("c.csv"));
    t.setCenterlineStatsFile(dir.path("c_cl.csv"));
  };
  Host own_files_opened = [own_files](iTracer& t, ScratchDir const& dir) {
    own_files(t, dir);
    EXPECT_TRUE(t.resetStatsFiles());
  };
  Host switched_off = [](iTracer& t, ScratchDir const&) {
    t.setGenerateStatsIteration(false);
    t.setGenerateCenterlineStats(false);
  };
  Host source_files_opened = [](iTracer& t, ScratchDir const&) {
    EXPECT_TRUE(t.resetStatsFiles());
  };
  struct Row {
    char const* name;
    bool open;                    // the copy made within a sequence
    Host host;                    // on the copy's tracer, just after the copy
    std::vector<int> source_ages; // rows of s.csv and s_cl.csv at the end
    std::vector<int> copy_ages;   // rows of c.csv and c_cl.csv at the end (none: no file)
  };
  const std::vector<Row> rows = {
      {"nothing said, between two sequences", false, nothing, {4, 8, 12, 16, 20, 24}, {}},
      {"nothing said, within a sequence: the rest of it writes no row", true, nothing,
       {4, 8, 24}, {}},
      {"files of its own named, between two sequences", false, own_files, {4, 8},
       {12, 16, 20, 24}},
      {"files of its own named, within a sequence: written from the next sequence", true,
       own_files, {4, 8}, {24}},
      {"files of its own named and opened at once, within a sequence", true, own_files_opened,
       {4, 8}, {12, 16, 20, 24}},
      {"statistics switched off, within a sequence", true, switched_off, {4, 8}, {}},
      {"the source's files opened again: emptied", false, source_files_opened, {12, 16, 20, 24},
       {}},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    SimulatorPtr source = create_simulator();
    iTracer& tracer = *source->getTracer();
    tracer.setTraceLevel(TL_NONE);
    tracer.setGenerateStatsIteration(true);
    tracer.setStatsInterval(4);
    tracer.setStatsFile(dir.path("s.csv"));
    tracer.setGenerateCenterlineStats(true);
    tracer.setCenterlineStatsFile(dir.path("s_cl.csv"));
    use_small_domain(*source->getParameters());
    source->getParameters()->setParam(KEY_SIM_SEED, 2024);
    ASSERT_EQ(source->init(true), STE_NO_ERROR) << source->getLastMessage();
    if (row.open) {
      ASSERT_EQ(source->newSequence(), STE_NO_ERROR) << source->getLastMessage();
      ASSERT_EQ(source->run(11), STE_NO_ERROR) << source->getLastMessage();
    } else {
      ASSERT_EQ(source->launch(11), STE_NO_ERROR) << source->getLastMessage();
    }
    ASSERT_EQ(row_ages(dir.path("s.csv"), Tracer::stats_header(false)), (std::vector<int>{4, 8}));

    SimulatorPtr copy(iSimulator::duplicateSimulator(source.get()));
    ASSERT_NE(copy, nullptr);
    row.host(*copy->getTracer(), dir);
    if (row.open) {
      EXPECT_EQ(copy->run(12), STE_NO_ERROR) << copy->getLastMessage();
      EXPECT_EQ(copy->endSequence(), STE_NO_ERROR) << copy->getLastMessage();
    } else {
      EXPECT_EQ(copy->launch(12), STE_NO_ERROR) << copy->getLastMessage();
    }
    EXPECT_EQ(copy->launch(4), STE_NO_ERROR) << copy->getLastMessage();
    ASSERT_EQ(copy->getAge(), 27u);

    const std::string general = Tracer::stats_header(false);
    const std::string centerline = Tracer::CENTERLINE_STATS_HEADER;
    EXPECT_EQ(row_ages(dir.path("s.csv"), general), row.source_ages);
    EXPECT_EQ(row_ages(dir.path("s_cl.csv"), centerline), row.source_ages);
    EXPECT_EQ(row_ages(dir.path("c.csv"), general), row.copy_ages);
    EXPECT_EQ(row_ages(dir.path("c_cl.csv"), centerline), row.copy_ages);
  }
}
