// The simulator's input replacement, driven through iSimulator: the shape every operation shares
// (readiness, grid-file format test, action line, refusals that change nothing, age step,
// exception guard) and the topography, facies, erodibility, upper-limit and tectonic operations
// on a small domain with hand-computed piles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "Centerline.hpp"
#include "Channel.hpp"
#include "DepositUnit.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "Simulator.hpp"
#include "SystemMemory.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

using namespace example_facies;

// The reference elevation of the test domain (m, geographic): relative elevations r read r + 100.
constexpr double ZREF = 100;

// A trace function that drops every message: the simulations of this file say nothing unless a
// test captures what they say.
void quiet(char const*, TraceLevel) {}

// The small domain of the fixtures (30 × 20 nodes 10 m apart, node (i, j) at the geographic
// (10·i, 10·j)) at the reference elevation ZREF, ready, every pillar 2 m of point bar (one unit
// of 200 cm, age 0) on a bottom at 0 (relative): top at 2 (102 geographic).
std::unique_ptr<OpenSimulator> input_simulation()
{
  auto s = std::make_unique<OpenSimulator>();
  s->_tracer->setTraceFunction(&quiet);
  use_small_domain(*s->getParameters());
  s->getParameters()->setParam(KEY_DOMAIN_ZREF, ZREF);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) fill_pile(s->_domain->getObject(i, j), {unit_of(PB, 200, 0)}, 0, 0, ZREF);
  return s;
}

// input_simulation on a ground tilted down the flow (+x): every top at −0.01·i (relative) over
// 2 m of point bar.
std::unique_ptr<OpenSimulator> tilted_simulation()
{
  auto s = input_simulation();
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i)
      fill_pile(s->_domain->getObject(i, j), {unit_of(PB, 200, 0)}, 0, -2 - 0.01 * i, ZREF);
  return s;
}

// tilted_simulation with a channel made by the network along the steepest path.
std::unique_ptr<OpenSimulator> channel_simulation()
{
  auto s = tilted_simulation();
  std::string error;
  EXPECT_EQ(s->_network->create_channel(error), STE_NO_ERROR) << error;
  return s;
}

// What a refused operation must leave as it was.
struct State {
  std::string pillars;  // every pillar's record
  QV_age age;
  Channel const* channel;
  int zul_type;
  bool tecto_loaded;
  bool dirty;
  std::string last_message;

  bool operator==(State const& o) const
  {
    return pillars == o.pillars && age == o.age && channel == o.channel &&
           zul_type == o.zul_type && tecto_loaded == o.tecto_loaded && dirty == o.dirty &&
           last_message == o.last_message;
  }
};

State state_of(OpenSimulator const& s)
{
  return State{pillar_records(*s._domain), s.getAge(), s._network->channel(),
               s._params->getParamInt(KEY_ZUL_TYPE), s._tecto_map_loaded, s._processes_dirty,
               s._last_message};
}

// The units of a pillar, bottom first, as "<facies id>:<thickness in cm>" separated by blanks.
std::string deposits_text(DepositionSet const& p)
{
  std::ostringstream text;
  for (DepositUnit const& u : p.getDeposits())
    text << (text.tellp() > 0 ? " " : "") << int(u.getNature()) << ":"
         << std::lround(u.getThickness() * 100);
  return text.str();
}

// A surface on the domain's own geometry whose value is z00 where i ≤ 14 and j ≤ 9, z10 where
// i ≥ 15 and j ≤ 9, z01 where i ≤ 14 and j ≥ 10 and z11 elsewhere (m, geographic): the four
// quadrants the fixture file surface_quadrants.t2q gives once resampled.
Topo quadrants(OpenSimulator const& s, double z00, double z10, double z01, double z11)
{
  Topo t(s._domain->getGrid());
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) t.set_at(i, j, i <= 14 ? (j <= 9 ? z00 : z01) : (j <= 9 ? z10 : z11));
  return t;
}

// Whether the last messages are the errors given, in that order.
::testing::AssertionResult EndsWithErrors(std::vector<std::string> const& lines,
                                          std::vector<std::string> const& errors)
{
  std::vector<std::string> expected;
  for (std::string const& e : errors) expected.push_back(traced_line(TL_ERROR, e));
  if (lines.size() >= expected.size() &&
      std::equal(expected.begin(), expected.end(), lines.end() - expected.size()))
    return ::testing::AssertionSuccess();
  std::string all;
  for (std::string const& l : lines) all += l;
  return ::testing::AssertionFailure() << "messages:\n" << all;
}

// The nodes of the four quadrants looked at: (0, 0), (29, 0), (0, 19), (29, 19).
const IPos corner_nodes[4] = {IPos(0, 0), IPos(29, 0), IPos(0, 19), IPos(29, 19)};

// The messages of an operation, captured at the tracer's level.
using Operation = std::function<bool(iSimulator&)>;

struct NamedOperation {
  std::string name;
  Operation call;
};

// A straight centerline along y = 95 (geographic, m) from x = −100 to x = 400: its ends lie
// beyond the grid (0 to 290) and its margins (60 m) on both sides, its middle point at 145.
Centerline straight_centerline()
{
  Centerline c;
  for (double x : {-100.0, 145.0, 400.0}) c.add(x, 95, QV_UNKNOWN_REAL_VALUE, {});
  return c;
}

// The points of a centerline, "x y z" each.
std::vector<Point3D> centerline_points(Centerline const& c)
{
  std::vector<Point3D> v;
  for (int k = 0; k < c.size(); ++k) v.push_back(c.get_at(k));
  return v;
}

}  // namespace

// --- Readiness ------------------------------------------------------------------------------

TEST(SimulatorInputs, EveryOperationBeforeInitOnlyWarns)
{
  ScratchDir dir;
  const std::string file = dir.path("x.t2q");
  Topo topo;
  EMap emap;
  TectoMap tecto;
  const std::vector<NamedOperation> operations = {
      {"abandonChannel", [](iSimulator& s) { return s.abandonChannel(); }},
      {"replaceCenterlineFromFile",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(file, false, true); }},
      {"replaceCenterline",
       [](iSimulator& s) { return s.replaceCenterline(straight_centerline(), false, true); }},
      {"replaceCenterlineFromPoint",
       [](iSimulator& s) { return s.replaceCenterlineFromPoint(Point2D(145, 95), true); }},
      {"saveCenterline", [&](iSimulator& s) { return s.saveCenterline(file); }},
      {"saveCenterlineDisc", [&](iSimulator& s) { return s.saveCenterlineDisc(file, 1); }},
      {"getCenterline",
       [](iSimulator& s) {
         Centerline c;
         return s.getCenterline(c);
       }},
      {"saveEMapBuiltFromCenterline",
       [&](iSimulator& s) {
         return s.saveEMapBuiltFromCenterline(file, 4e-8, 1, 1, GFF_T2Q, "+Y +X +Z");
       }},
      {"getEMapBuiltFromCenterline",
       [&](iSimulator& s) { return s.getEMapBuiltFromCenterline(emap, 4e-8, 1, 1); }},
      {"replaceTopoFromFile",
       [&](iSimulator& s) { return s.replaceTopoFromFile(file, SURF_REPL, FILL_OVERBANK, true); }},
      {"replaceTopo",
       [&](iSimulator& s) { return s.replaceTopo(topo, SURF_REPL, FILL_OVERBANK, true); }},
      {"replaceTopoFromCst",
       [](iSimulator& s) { return s.replaceTopoFromCst(1, SURF_REPL, FILL_OVERBANK, true); }},
      {"replaceFacies", [](iSimulator& s) { return s.replaceFacies(FILL_OVERBANK, true); }},
      {"eraseFacies", [](iSimulator& s) { return s.eraseFacies(1, true); }},
      {"eraseFaciesFake", [](iSimulator& s) { return s.eraseFaciesFake(1); }},
      {"saveTopo",
       [&](iSimulator& s) { return s.saveTopo(file, GFF_T2Q, "+Y +X +Z", true, 2147483647); }},
      {"getTopo", [&](iSimulator& s) { return s.getTopo(topo, true, 2147483647); }},
      {"saveExtraTopo", [&](iSimulator& s) { return s.saveExtraTopo(file, 0, true); }},
      {"loadEMapFromFile", [&](iSimulator& s) { return s.loadEMapFromFile(file, true); }},
      {"loadEMap", [&](iSimulator& s) { return s.loadEMap(emap, true); }},
      {"loadEMapFromCst", [](iSimulator& s) { return s.loadEMapFromCst(1e-8); }},
      {"saveEMap", [&](iSimulator& s) { return s.saveEMap(file, GFF_T2Q, "+Y +X +Z"); }},
      {"getEMap", [&](iSimulator& s) { return s.getEMap(emap); }},
      {"loadUpperLimitFromFile",
       [&](iSimulator& s) { return s.loadUpperLimitFromFile(file, ZUL_NEUTRAL); }},
      {"loadUpperLimit", [&](iSimulator& s) { return s.loadUpperLimit(topo, ZUL_NEUTRAL); }},
      {"loadUpperLimitFromCst",
       [](iSimulator& s) { return s.loadUpperLimitFromCst(-1, ZUL_NEUTRAL); }},
      {"getUpperLimit", [&](iSimulator& s) { return s.getUpperLimit(topo); }},
      {"resetUpperLimit", [](iSimulator& s) { return s.resetUpperLimit(); }},
      {"loadTectoMapFromFile", [&](iSimulator& s) { return s.loadTectoMapFromFile(file); }},
      {"loadTectoMap", [&](iSimulator& s) { return s.loadTectoMap(tecto); }},
      {"resetTectoMap", [](iSimulator& s) { return s.resetTectoMap(); }},
      {"saveTectoMap",
       [&](iSimulator& s) {
         return static_cast<Simulator&>(s).saveTectoMap(file, GFF_T2Q, "+Y +X +Z");
       }},
  };
  for (NamedOperation const& op : operations) {
    OpenSimulator s;
    s._tracer->setTraceFunction(&quiet);
    s._last_message = "earlier";
    TraceCapture capture(*s.getTracer());
    EXPECT_FALSE(op.call(s)) << op.name;
    EXPECT_EQ(capture.lines(), std::vector<std::string>{not_ready_warning}) << op.name;
    EXPECT_EQ(s.getLastMessage(), "earlier") << op.name;
    EXPECT_FALSE(std::filesystem::exists(file)) << op.name;
  }
}

// --- Grid files -------------------------------------------------------------------------------

TEST(SimulatorInputs, GridFilesMustBeT2Q)
{
  struct Reader {
    std::string name;
    std::function<bool(iSimulator&, std::string const&)> call;
    std::string error;
  };
  const std::vector<Reader> readers = {
      {"replaceTopoFromFile",
       [](iSimulator& s, std::string const& f) {
         return s.replaceTopoFromFile(f, SURF_REPL, FILL_OVERBANK, true);
       },
       "Topography file must be of T2Q format"},
      {"loadEMapFromFile",
       [](iSimulator& s, std::string const& f) { return s.loadEMapFromFile(f, false); },
       "Erodibility file must be of T2Q format"},
      {"loadUpperLimitFromFile",
       [](iSimulator& s, std::string const& f) {
         return s.loadUpperLimitFromFile(f, ZUL_EROSIVE);
       },
       "Upper limit topography file must be of T2Q format"},
      {"loadTectoMapFromFile",
       [](iSimulator& s, std::string const& f) { return s.loadTectoMapFromFile(f); },
       "Tectonic file must be of T2Q format"},
  };
  // A GSLIB file, a file of plain values and a file that does not exist.
  const std::vector<std::string> files = {test_data("grid_gslib.dat"), test_data("grid_plain.txt"),
                                          test_data("no_such_grid.t2q")};
  auto s = channel_simulation();
  ASSERT_NE(s->getChannel(), nullptr);
  s->_processes_dirty = false;
  s->_last_message = "earlier";
  for (Reader const& r : readers) {
    for (std::string const& f : files) {
      const State before = state_of(*s);
      TraceCapture capture(*s->getTracer());
      EXPECT_FALSE(r.call(*s, f)) << r.name << " " << f;
      EXPECT_EQ(capture.lines(), std::vector<std::string>{traced_line(TL_ERROR, r.error)})
          << r.name << " " << f;
      EXPECT_TRUE(state_of(*s) == before) << r.name << " " << f;
    }
  }
}

// --- Action lines ---------------------------------------------------------------------------

TEST(SimulatorInputs, ActionLinesSayWhatIsDone)
{
  ScratchDir dir;
  const std::string quads = test_data("surface_quadrants.t2q");
  const std::string out = dir.path("out.t2q");
  struct Row {
    std::string name;
    std::function<bool(OpenSimulator&)> call;
    std::string line;  // the action line's text after "Iteration 12 : "; empty: no line at all
  };
  // Means: the quadrants 101, 102, 103, 104 over 15 × 10 nodes each: 102.5. The tectonic map 0.001
  // on the 300 nodes with i ≤ 14 and 0.003 on the others: 0.002. Numbers with 6 significant
  // digits: 100.123456789 reads 100.123, 1.23456789e-08 reads 1.23457e-08.
  const std::vector<Row> rows = {
      {"replaceTopoFromFile REPL",
       [&](OpenSimulator& s) { return s.replaceTopoFromFile(quads, SURF_REPL, FILL_OVERBANK, false); },
       "Replace topography from file"},
      {"replaceTopoFromFile EROD_UP",
       [&](OpenSimulator& s) {
         return s.replaceTopoFromFile(quads, SURF_EROD_UP, FILL_UNDEFINED, false);
       },
       "Erode up to given surface from file"},
      {"replaceTopo AGGR",
       [](OpenSimulator& s) {
         return s.replaceTopo(quadrants(s, 101, 102, 103, 104), SURF_AGGR, FILL_OVERBANK, false);
       },
       "Replace topography (mean=102.5)"},
      {"replaceTopo EROD_UP",
       [](OpenSimulator& s) {
         return s.replaceTopo(quadrants(s, 101, 102, 103, 104), SURF_EROD_UP, FILL_UNDEFINED,
                              false);
       },
       "Erode up to given surface (mean=102.5)"},
      {"replaceTopoFromCst REPL",
       [](OpenSimulator& s) {
         return s.replaceTopoFromCst(100.123456789, SURF_REPL, FILL_OVERBANK, false);
       },
       "Replace topography by constant one (val=100.123)"},
      {"replaceTopoFromCst EROD_UP",
       [](OpenSimulator& s) {
         return s.replaceTopoFromCst(100.5, SURF_EROD_UP, FILL_UNDEFINED, false);
       },
       "Erode up to constant surface (val=100.5)"},
      {"replaceFacies", [](OpenSimulator& s) { return s.replaceFacies(FILL_LEVEE, false); }, ""},
      {"eraseFacies", [](OpenSimulator& s) { return s.eraseFacies(100.5, false); },
       "Erase deposits up to elevation 100.5"},
      {"eraseFaciesFake", [](OpenSimulator& s) { return s.eraseFaciesFake(100.5); },
       "(Fake) erase deposits up to elevation 100.5"},
      {"saveTopo",
       [&](OpenSimulator& s) { return s.saveTopo(out, GFF_T2Q, "+Y +X +Z", false, 2147483647); },
       "Save topography"},
      {"getTopo",
       [](OpenSimulator& s) {
         Topo t;
         return s.getTopo(t, false, 2147483647);
       },
       ""},
      {"saveExtraTopo true",
       [&](OpenSimulator& s) { return s.saveExtraTopo(out, 0, true); },
       "Save extrapolated true topography with 0 margin(s)"},
      {"saveExtraTopo modified",
       [&](OpenSimulator& s) { return s.saveExtraTopo(out, 2, false); },
       "Save extrapolated modified topography with 2 margin(s)"},
      {"loadEMapFromFile", [&](OpenSimulator& s) { return s.loadEMapFromFile(quads, true); },
       "Load erodibility map from file"},
      {"loadEMap",
       [](OpenSimulator& s) { return s.loadEMap(EMap(s._domain->getGrid(), 1.23456789e-8), false); },
       "Load erodibility map (mean=1.23457e-08)"},
      {"loadEMapFromCst", [](OpenSimulator& s) { return s.loadEMapFromCst(5e-8); },
       "Load erodibility map (val=5e-08)"},
      {"saveEMap", [&](OpenSimulator& s) { return s.saveEMap(out, GFF_GSLIB, "+X +Y +Z"); },
       "Save erodibility map"},
      {"getEMap",
       [](OpenSimulator& s) {
         EMap m;
         return s.getEMap(m);
       },
       ""},
      {"loadUpperLimitFromFile",
       [&](OpenSimulator& s) { return s.loadUpperLimitFromFile(quads, ZUL_EROSIVE); },
       "Load upper limit from file"},
      {"loadUpperLimit",
       [](OpenSimulator& s) {
         return s.loadUpperLimit(quadrants(s, 101, 102, 103, 104), ZUL_STRATI);
       },
       "Load upper limit (mean=102.5)"},
      {"loadUpperLimitFromCst",
       [](OpenSimulator& s) { return s.loadUpperLimitFromCst(-1.0, ZUL_NEUTRAL); },
       "Load upper limit (val=-1)"},
      {"getUpperLimit",
       [](OpenSimulator& s) {
         Topo t;
         return s.getUpperLimit(t);
       },
       ""},
      {"resetUpperLimit", [](OpenSimulator& s) { return s.resetUpperLimit(); },
       "Upper limit not set"},
      {"loadTectoMapFromFile", [&](OpenSimulator& s) { return s.loadTectoMapFromFile(quads); },
       "Load tectonic deformation map from file"},
      {"loadTectoMap",
       [](OpenSimulator& s) {
         TectoMap m(s._domain->getGrid());
         for (int j = 0; j < 20; ++j)
           for (int i = 0; i < 30; ++i) m.set_at(i, j, i <= 14 ? 0.001 : 0.003);
         return s.loadTectoMap(m);
       },
       "Load tectonic deformation map (mean=0.002)"},
      {"resetTectoMap", [](OpenSimulator& s) { return s.resetTectoMap(); },
       "Reset tectonic deformation map"},
      {"saveTectoMap", [&](OpenSimulator& s) { return s.saveTectoMap(out, GFF_T2Q, "+Y +X +Z"); },
       "Save tectnoic map"},
      {"abandonChannel without channel", [](OpenSimulator& s) { return !s.abandonChannel(); },
       ""},
  };
  for (Row const& row : rows) {
    auto s = input_simulation();
    s->_network->iteration(12);
    s->_last_message = "earlier";
    TraceCapture capture(*s->getTracer());
    EXPECT_TRUE(row.call(*s)) << row.name << "\n" << capture.text();
    const std::vector<std::string> expected =
        row.line.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{traced_line(TL_INFO, "Iteration 12 : " + row.line)};
    EXPECT_EQ(capture.lines(), expected) << row.name;
    EXPECT_EQ(s->getLastMessage(), "earlier") << row.name;
  }
}

// --- Topography and facies ------------------------------------------------------------------

// Every pillar holds 2 m of point bar (facies 2) from 0 to 2 (relative, 102 geographic); the
// surface's quadrants are given geographic, the reference elevation 100 taken off: a value of 103
// is 3 above the pillar's base. Deposits of overbank (facies 8) at the age 3.
TEST(SimulatorInputs, SurfaceModesReshapeThePillars)
{
  struct Row {
    std::string name;
    SurfMode mode;
    double z[4];            // the quadrants' surface (m, geographic)
    double bottom[4];       // expected, relative
    double top[4];          // expected, relative
    std::string piles[4];   // expected units, "<facies>:<cm>"
  };
  const std::vector<Row> rows = {
      // t = 2; REPL erodes t − v where v < t, deposits v − t where v > t.
      {"SURF_REPL", SURF_REPL, {101, 102, 103, 104}, {0, 0, 0, 0}, {1, 2, 3, 4},
       {"2:100", "2:200", "2:200 8:100", "2:200 8:200"}},
      // AGGR only deposits: 101 and 102 leave the pillar at 2.
      {"SURF_AGGR", SURF_AGGR, {101, 102, 103, 104}, {0, 0, 0, 0}, {2, 2, 3, 4},
       {"2:200", "2:200", "2:200 8:100", "2:200 8:200"}},
      // EROD_DOWN only erodes: 103 and 104 leave the pillar at 2.
      {"SURF_EROD_DOWN", SURF_EROD_DOWN, {101, 102, 103, 104}, {0, 0, 0, 0}, {1, 2, 2, 2},
       {"2:100", "2:200", "2:200", "2:200"}},
      // EROD_UP removes v − bottom from the base: 0.25, 0.5, 1.25 and 2 m; the top stays.
      {"SURF_EROD_UP", SURF_EROD_UP, {100.25, 100.5, 101.25, 102}, {0.25, 0.5, 1.25, 2},
       {2, 2, 2, 2}, {"2:175", "2:150", "2:75", ""}},
  };
  for (Row const& row : rows) {
    auto s = input_simulation();
    s->_network->iteration(3);
    iSimulator& sim = *s;
    TraceCapture capture(*s->getTracer());
    ASSERT_TRUE(sim.replaceTopo(quadrants(*s, row.z[0], row.z[1], row.z[2], row.z[3]), row.mode,
                                FILL_OVERBANK, false))
        << row.name << capture.text();
    for (int q = 0; q < 4; ++q) {
      DepositionSet const& p = s->_domain->getObject(corner_nodes[q].i, corner_nodes[q].j);
      EXPECT_NEAR(p.getZBotRel(), row.bottom[q], 1e-9) << row.name << " quadrant " << q;
      EXPECT_NEAR(p.getZTopRel(), row.top[q], 1e-9) << row.name << " quadrant " << q;
      EXPECT_EQ(deposits_text(p), row.piles[q]) << row.name << " quadrant " << q;
      // A deposit is dated by the age of the replacement.
      if (row.piles[q].find("8:") != std::string::npos) {
        EXPECT_EQ(p.age(), 3u) << row.name;
      }
    }
    EXPECT_EQ(s->getAge(), 3u) << row.name;
  }
}

// The same surface read from the hand-written fixture (2 × 2 nodes 290 by 190 m apart: the
// domain's node (i, j) takes the file's node (round(10·i / 290), round(10·j / 190)), that is
// i ≥ 15 and j ≥ 10 for the second ones) and as a constant.
TEST(SimulatorInputs, SurfacesFromFileAndConstant)
{
  {
    auto s = input_simulation();
    ASSERT_TRUE(s->replaceTopoFromFile(test_data("surface_quadrants.t2q"), SURF_REPL,
                                       FILL_OVERBANK, true));
    // The file: 101 at (0, 0), 103 at (0, 1), 102 at (1, 0), 104 at (1, 1).
    const double expected[4] = {1, 2, 3, 4};
    for (int q = 0; q < 4; ++q)
      EXPECT_NEAR(s->_domain->getObject(corner_nodes[q].i, corner_nodes[q].j).getZTopRel(),
                  expected[q], 1e-9)
          << q;
    EXPECT_NEAR(s->_domain->getObject(14, 9).getZTopRel(), 1, 1e-9);
    EXPECT_NEAR(s->_domain->getObject(15, 10).getZTopRel(), 4, 1e-9);
    EXPECT_EQ(s->getAge(), 1u);  // success with increment_age
  }
  {
    // A constant above every top adds overbank everywhere and erodes nothing: 1.5 m at 103.5.
    auto s = input_simulation();
    s->_network->iteration(4);
    ASSERT_TRUE(s->replaceTopoFromCst(103.5, SURF_AGGR, FILL_OVERBANK, false));
    for (int j = 0; j < 20; ++j) {
      for (int i = 0; i < 30; ++i) {
        DepositionSet const& p = s->_domain->getObject(i, j);
        ASSERT_EQ(deposits_text(p), "2:200 8:150") << i << " " << j;
        ASSERT_EQ(p.age(), 4u);
      }
    }
    // A constant below every top with SURF_AGGR changes no deposit and succeeds.
    const std::string before = pillar_piles(*s->_domain);
    EXPECT_TRUE(s->replaceTopoFromCst(50, SURF_AGGR, FILL_OVERBANK, false));
    EXPECT_EQ(pillar_piles(*s->_domain), before);
  }
}

// eraseFacies(z) removes what lies below z (every pillar from 0 to 2, relative): at 101.25 the
// 1.25 m at the base go; a z below every bottom changes nothing but still counts its iteration.
// eraseFaciesFake removes nothing, whatever z.
TEST(SimulatorInputs, EraseFaciesRemovesTheDepositsBelow)
{
  auto s = input_simulation();
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.eraseFacies(101.25, false));
  for (IPos const& c : corner_nodes) {
    EXPECT_NEAR(s->_domain->getObject(c.i, c.j).getZBotRel(), 1.25, 1e-9);
    EXPECT_EQ(deposits_text(s->_domain->getObject(c.i, c.j)), "2:75");
  }
  EXPECT_EQ(sim.getAge(), 0u);
  const std::string before = pillar_records(*s->_domain);
  EXPECT_TRUE(sim.eraseFacies(50, true));
  EXPECT_EQ(pillar_records(*s->_domain), before);
  EXPECT_EQ(sim.getAge(), 1u);
  EXPECT_TRUE(s->_processes_dirty);
  EXPECT_TRUE(sim.eraseFaciesFake(1000));
  EXPECT_EQ(pillar_records(*s->_domain), before);
  EXPECT_EQ(sim.getAge(), 1u);
}

// replaceFacies gives every deposit the facies, its default grain class, thicknesses kept; the
// channel stays; the age grows whatever the result.
TEST(SimulatorInputs, ReplaceFaciesKeepsThicknessesAndChannel)
{
  auto s = channel_simulation();
  Channel const* channel = s->_network->channel();
  ASSERT_NE(channel, nullptr);
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.replaceFacies(FILL_LEVEE, true));
  EXPECT_EQ(deposits_text(s->_domain->getObject(0, 0)), "7:200");
  EXPECT_EQ(s->_network->channel(), channel);
  EXPECT_EQ(sim.getAge(), 1u);
}

// A refused replacement changes nothing: not the channel, not the deposits, not the age, not the
// clocks' flag, not the last message. Each case: its call (increment_age true) and the messages
// after the action line, which every case but the "surface exceed" file writes first.
TEST(SimulatorInputs, RefusedReplacementsChangeNothing)
{
  ScratchDir dir;
  // A T2Q file declaring 2 × 2 nodes and holding 3 values: it does not read.
  const std::string short_file =
      write_text(dir, "short.t2q",
                 with_line(read_file(test_data("surface_quadrants.t2q")), "104", ""));
  Topo probe;
  ASSERT_FALSE(probe.read(short_file));
  const std::string quads = test_data("surface_quadrants.t2q");
  const std::string error = TRACE_PREFIX_ERROR;
  struct Row {
    std::string name;
    std::function<bool(OpenSimulator&)> call;
    std::string action;  // the action line's text; empty: none
    std::vector<std::string> errors;
  };
  const std::vector<Row> rows = {
      {"file that does not read",
       [&](OpenSimulator& s) { return s.replaceTopoFromFile(short_file, SURF_REPL, FILL_OVERBANK, true); },
       "Replace topography from file",
       {"Cannot load topography from " + short_file + ":\n" + probe.last_error()}},
      {"file, SURF_EXCD",
       [&](OpenSimulator& s) { return s.replaceTopoFromFile(quads, SURF_EXCD, FILL_OVERBANK, true); },
       "",
       {"Cannot replace topography with \"surface exceed\" option"}},
      {"file, mode 5",
       [&](OpenSimulator& s) {
         return s.replaceTopoFromFile(quads, static_cast<SurfMode>(5), FILL_OVERBANK, true);
       },
       "Replace topography from file",
       {"Unknown mode (5) to replace topography!", "Cannot replace topography from " + quads}},
      {"surface, SURF_EXCD",
       [](OpenSimulator& s) {
         return s.replaceTopo(Topo(s._domain->getGrid(), 103), SURF_EXCD, FILL_OVERBANK, true);
       },
       "Replace topography (mean=103)",
       {"SURF_EXCD mode not supported to replace topography!", "Cannot replace topography"}},
      {"surface, mode 5",
       [](OpenSimulator& s) {
         return s.replaceTopo(Topo(s._domain->getGrid(), 103), static_cast<SurfMode>(5),
                              FILL_OVERBANK, true);
       },
       "Replace topography (mean=103)",
       {"Unknown mode (5) to replace topography!", "Cannot replace topography"}},
      {"constant, SURF_EXCD",
       [](OpenSimulator& s) { return s.replaceTopoFromCst(103, SURF_EXCD, FILL_OVERBANK, true); },
       "Replace topography by constant one (val=103)",
       {"SURF_EXCD mode not supported to replace topography!",
        "Cannot replace topography by constant"}},
      {"constant, mode 7",
       [](OpenSimulator& s) {
         return s.replaceTopoFromCst(103, static_cast<SurfMode>(7), FILL_OVERBANK, true);
       },
       "Replace topography by constant one (val=103)",
       {"Unknown mode (7) to replace topography!", "Cannot replace topography by constant"}},
  };
  for (Row const& row : rows) {
    auto s = channel_simulation();
    ASSERT_NE(s->getChannel(), nullptr);
    s->_processes_dirty = false;
    s->_last_message = "earlier";
    const State before = state_of(*s);
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call(*s)) << row.name;
    std::vector<std::string> expected;
    if (!row.action.empty()) expected.push_back(traced_line(TL_INFO, "Iteration 0 : " + row.action));
    for (std::string const& e : row.errors) expected.push_back(traced_line(TL_ERROR, e));
    EXPECT_EQ(capture.lines(), expected) << row.name;
    EXPECT_TRUE(state_of(*s) == before) << row.name;
  }
}

// A facies the catalogue does not hold (ids 14 and 15) is refused before the channel goes: the
// facies' invariant text becomes the last message of the operation.
TEST(SimulatorInputs, UnknownFillingFaciesKeepsTheChannel)
{
  const std::vector<NamedOperation> operations = {
      {"replaceTopo",
       [](iSimulator& s) {
         return s.replaceTopo(Topo(static_cast<Simulator&>(s).getDomain()->getGrid(), 103),
                              SURF_AGGR, static_cast<FillingFacies>(14), true);
       }},
      {"replaceTopoFromCst",
       [](iSimulator& s) {
         return s.replaceTopoFromCst(103, SURF_REPL, static_cast<FillingFacies>(15), true);
       }},
      {"replaceTopoFromFile",
       [](iSimulator& s) {
         return s.replaceTopoFromFile(test_data("surface_quadrants.t2q"), SURF_REPL,
                                      static_cast<FillingFacies>(14), true);
       }},
  };
  for (NamedOperation const& op : operations) {
    auto s = channel_simulation();
    s->_processes_dirty = false;
    const std::string pillars = pillar_records(*s->_domain);
    Channel const* channel = s->_network->channel();
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(op.call(*s)) << op.name;
    const std::string lead = "Simulator::" + op.name + " : family < number_of_facies() failed at [";
    EXPECT_EQ(s->getLastMessage().rfind(lead, 0), 0u) << op.name << ": " << s->getLastMessage();
    EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, s->getLastMessage())) << op.name;
    EXPECT_EQ(s->_network->channel(), channel) << op.name;
    EXPECT_EQ(pillar_records(*s->_domain), pillars) << op.name;
    EXPECT_EQ(s->getAge(), 0u) << op.name;
    EXPECT_FALSE(s->_processes_dirty) << op.name;
  }
}

// A surface the domain cannot resample (no defined value) is found out only while the domain
// loads it: the channel is gone by then; replaceTopo and replaceTopoFromCst count the iteration
// whatever the result, replaceTopoFromFile only on success.
TEST(SimulatorInputs, UnresampledSurfaceCostsTheChannel)
{
  ScratchDir dir;
  const std::string undefined =
      t2q_file(dir, "na.t2q", 2, 2, 290, 190, std::vector<double>(4, QV_UNKNOWN_REAL_VALUE));
  struct Row {
    std::string name;
    std::function<bool(OpenSimulator&)> call;
    std::string error;
    QV_age age;
  };
  const std::vector<Row> rows = {
      {"replaceTopo",
       [](OpenSimulator& s) {
         return s.replaceTopo(Topo(s._domain->getGrid()), SURF_REPL, FILL_OVERBANK, true);
       },
       "Cannot replace topography", 1},
      {"replaceTopoFromFile",
       [&](OpenSimulator& s) {
         return s.replaceTopoFromFile(undefined, SURF_REPL, FILL_OVERBANK, true);
       },
       "Cannot replace topography from " + undefined, 0},
  };
  for (Row const& row : rows) {
    auto s = channel_simulation();
    ASSERT_NE(s->getChannel(), nullptr);
    s->_last_message = "earlier";
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call(*s)) << row.name;
    EXPECT_TRUE(EndsWithErrors(capture.lines(),
                               {"At Domain location {0 0} the topography is not defined!",
                                "Cannot migrate input topography!", row.error}))
        << row.name;
    EXPECT_EQ(s->getChannel(), nullptr) << row.name;
    EXPECT_EQ(s->getAge(), row.age) << row.name;
    EXPECT_EQ(s->getLastMessage(), "earlier") << row.name;
  }
}

// --- Age and clocks -------------------------------------------------------------------------

// A replacement with increment_age counts as one iteration: the age grows by 1 and the next
// sequence start (resetTimeProcessors) builds the five clocks anew from that age; without it, or
// when the replacement fails where the age grows on success only, neither happens.
TEST(SimulatorInputs, ReplacementCountsOneIteration)
{
  auto s = input_simulation();
  iSimulator& sim = *s;
  s->_processes_dirty = false;
  ASSERT_TRUE(sim.replaceTopoFromCst(103, SURF_REPL, FILL_OVERBANK, false));
  EXPECT_EQ(sim.getAge(), 0u);
  EXPECT_FALSE(s->_processes_dirty);
  EXPECT_FALSE(sim.replaceTopoFromFile(test_data("no_such_grid.t2q"), SURF_REPL, FILL_OVERBANK,
                                       true));
  EXPECT_EQ(sim.getAge(), 0u);
  EXPECT_FALSE(s->_processes_dirty);

  // A clock made anew starts at the age: the first local and regional avulsions are due half a
  // mean interval after it, one iteration later than those of the clocks made at age 0.
  const QV_age next_lav = s->_next_lav;
  const QV_age next_rav = s->_next_rav;
  ASSERT_TRUE(sim.replaceTopoFromFile(test_data("surface_quadrants.t2q"), SURF_AGGR,
                                      FILL_OVERBANK, true));
  EXPECT_EQ(sim.getAge(), 1u);
  EXPECT_TRUE(s->_processes_dirty);
  s->resetTimeProcessors();
  EXPECT_FALSE(s->_processes_dirty);
  EXPECT_EQ(s->_next_lav, next_lav + 1);
  EXPECT_EQ(s->_next_rav, next_rav + 1);
}

// --- Erodibility ----------------------------------------------------------------------------

// A constant map comes back as it was loaded at every node, clamped to [0, 2e-7].
TEST(SimulatorInputs, ConstantErodibilityComesBackClamped)
{
  struct Row {
    double loaded, read;
  };
  const Row rows[] = {{5e-8, 5e-8}, {0, 0}, {3e-7, 2e-7}, {-1e-8, 0}};
  for (Row const& row : rows) {
    auto s = input_simulation();
    iSimulator& sim = *s;
    ASSERT_TRUE(sim.loadEMapFromCst(row.loaded)) << row.loaded;
    EMap map;
    ASSERT_TRUE(sim.getEMap(map));
    ASSERT_EQ(map.getNx(), 30);
    ASSERT_EQ(map.getNy(), 20);
    for (int j = 0; j < 20; ++j) {
      for (int i = 0; i < 30; ++i) {
        double v = -1;
        map.get_at(i, j, v);
        ASSERT_EQ(v, row.read) << row.loaded << " at " << i << " " << j;
      }
    }
  }
}

// loadEMap with convert converts a copy: the caller's map keeps its values, and the domain takes
// v·EROD_COEF / mean. The map 1, 2, 3 by column (i mod 3), ten columns each: mean 2, so with
// EROD_COEF 4e-8 the columns read 2e-8, 4e-8 and 6e-8, whose mean is EROD_COEF.
TEST(SimulatorInputs, ConvertedErodibilityHasTheMeanOfErodCoef)
{
  auto s = input_simulation();
  iSimulator& sim = *s;
  ASSERT_EQ(sim.getParameters()->getParamDouble(KEY_EROD_COEF), 4e-8);
  EMap map(s->_domain->getGrid());
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) map.set_at(i, j, 1 + i % 3);
  const RealList given = map.get_values();
  ASSERT_TRUE(sim.loadEMap(map, true));
  EXPECT_EQ(map.get_values(), given);
  EMap read;
  ASSERT_TRUE(sim.getEMap(read));
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    read.get_at(i, 7, v);
    EXPECT_NEAR(v, (i + 1) * 2e-8, 1e-22) << i;
  }
  EXPECT_NEAR(read.get_mean(), 4e-8, 4e-8 * 1e-12);
  // EROD_OFFSET 1 shifts the values before: 0, 1, 2 of mean 1 become 0, 4e-8, 8e-8.
  sim.getParameters()->setParam(KEY_EROD_OFFSET, 1.0);
  ScratchDir dir;
  ASSERT_TRUE(map.write(dir.path("e.t2q"), nullptr, GFF_T2Q, "+Y +X +Z"));
  ASSERT_TRUE(sim.loadEMapFromFile(dir.path("e.t2q"), true));
  ASSERT_TRUE(sim.getEMap(read));
  double v = -1;
  read.get_at(2, 0, v);
  EXPECT_NEAR(v, 8e-8, 1e-22);
  read.get_at(0, 0, v);
  EXPECT_NEAR(v, 0, 1e-22);
}

// saveEMap writes the pillars' erodibility (named "Erodibility") so that loadEMapFromFile
// without conversion gives the same values back.
TEST(SimulatorInputs, ErodibilityRoundTrip)
{
  ScratchDir dir;
  auto s = input_simulation();
  iSimulator& sim = *s;
  EMap map(s->_domain->getGrid());
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) map.set_at(i, j, (i + 30 * j) / 3.0 * 1e-10);
  ASSERT_TRUE(sim.loadEMap(map, false));
  const std::string file = dir.path("emap.txt");
  ASSERT_TRUE(sim.saveEMap(file, GFF_T2Q, "+Y +X +Z"));
  EXPECT_NE(read_file(file).find("Erodibility"), std::string::npos);
  ASSERT_TRUE(sim.loadEMapFromCst(0));
  ASSERT_TRUE(sim.loadEMapFromFile(file, false));
  EMap read;
  ASSERT_TRUE(sim.getEMap(read));
  EXPECT_EQ(read.get_values(), map.get_values());
}

// --- Upper limit ----------------------------------------------------------------------------

// A constant limit of −1 (geographic; −101 relative with the reference 100) on every pillar and
// ZUL_TYPE 1; reset sets ZUL_TYPE 0 and leaves the pillars' limits, which getUpperLimit still
// returns.
TEST(SimulatorInputs, UpperLimitLoadGetReset)
{
  auto s = input_simulation();
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.loadUpperLimitFromCst(-1.0, ZUL_NEUTRAL));
  EXPECT_EQ(sim.getParameters()->getParamInt(KEY_ZUL_TYPE), ZUL_NEUTRAL);
  EXPECT_EQ(s->_domain->getObject(7, 3).getZulRel(), -101);
  Topo limit;
  ASSERT_TRUE(sim.getUpperLimit(limit));
  ASSERT_EQ(limit.getNx(), 30);
  ASSERT_EQ(limit.getNy(), 20);
  EXPECT_EQ(limit.get_min(), -1);
  EXPECT_EQ(limit.get_max(), -1);
  ASSERT_TRUE(sim.resetUpperLimit());
  EXPECT_EQ(sim.getParameters()->getParamInt(KEY_ZUL_TYPE), ZUL_NONE);
  Topo kept;
  ASSERT_TRUE(sim.getUpperLimit(kept));
  EXPECT_EQ(kept.get_values(), limit.get_values());
}

// The limit from the fixture file: the four quadrants 101 to 104; ZUL_TYPE the type given. A
// refused limit (no defined value) keeps the limits and ZUL_TYPE it found.
TEST(SimulatorInputs, UpperLimitFromFileAndRefusal)
{
  ScratchDir dir;
  auto s = input_simulation();
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.loadUpperLimitFromFile(test_data("surface_quadrants.t2q"), ZUL_EROSIVE));
  EXPECT_EQ(sim.getParameters()->getParamInt(KEY_ZUL_TYPE), ZUL_EROSIVE);
  const double expected[4] = {101, 102, 103, 104};
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ(s->_domain->getObject(corner_nodes[q].i, corner_nodes[q].j).getZulGeo(), expected[q])
        << q;

  const std::string undefined =
      t2q_file(dir, "na.t2q", 2, 2, 290, 190, std::vector<double>(4, QV_UNKNOWN_REAL_VALUE));
  const std::string pillars = pillar_records(*s->_domain);
  struct Row {
    std::string name;
    std::function<bool()> call;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"loadUpperLimitFromFile", [&] { return sim.loadUpperLimitFromFile(undefined, ZUL_STRATI); },
       "Cannot load upper limit topography from " + undefined},
      {"loadUpperLimit",
       [&] { return sim.loadUpperLimit(Topo(s->_domain->getGrid()), ZUL_STRATI); },
       "Cannot load upper limit"},
  };
  for (Row const& row : rows) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call()) << row.name;
    EXPECT_TRUE(EndsWithErrors(capture.lines(),
                               {"Cannot migrate input upper limit topography!", row.error}))
        << row.name;
    EXPECT_EQ(sim.getParameters()->getParamInt(KEY_ZUL_TYPE), ZUL_EROSIVE) << row.name;
    EXPECT_EQ(pillar_records(*s->_domain), pillars) << row.name;
  }
}

// Regression: a constant of 1e30 or more (the Python facade's zul=1e300) was refused by the
// domain without a reason, and the last message, which the facade reports, was left empty or
// stale. It is refused before the surface is made, with the value and the bound.
TEST(SimulatorInputs, ConstantUpperLimitThatIsNoElevation)
{
  auto s = input_simulation();
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.loadUpperLimitFromCst(-1.0, ZUL_EROSIVE));
  const std::string pillars = pillar_records(*s->_domain);
  struct Row {
    const char* name;
    double z;
    const char* shown;
  };
  const Row rows[] = {
      {"the undefined value", QV_UNKNOWN_REAL_VALUE, "1e+30"},
      {"the facade's 1e300", 1e300, "1e+300"},
      {"infinite", infinity, "inf"},
      {"NaN", not_a_number, "nan"},
  };
  for (Row const& row : rows) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(sim.loadUpperLimitFromCst(row.z, ZUL_STRATI)) << row.name;
    const std::string reason = std::string("Cannot load constant upper limit: elevation ") +
                               row.shown + " m is not below 1e+30 m, the undefined value";
    EXPECT_TRUE(EndsWithErrors(capture.lines(), {reason})) << row.name;
    EXPECT_FALSE(has_line(capture.lines(), traced_line(TL_ERROR, "Cannot migrate input upper "
                                                                 "limit topography!")))
        << row.name;
    EXPECT_EQ(sim.getLastMessage(), reason) << row.name;
    EXPECT_EQ(sim.getParameters()->getParamInt(KEY_ZUL_TYPE), ZUL_EROSIVE) << row.name;
    EXPECT_EQ(pillar_records(*s->_domain), pillars) << row.name;
  }
  // The highest elevation below the bound is taken.
  EXPECT_TRUE(sim.loadUpperLimitFromCst(9.99e29, ZUL_NEUTRAL));
}

// --- Tectonic map ---------------------------------------------------------------------------

// loadTectoMap → saveTectoMap → loadTectoMapFromFile gives the same rates, thirds included (the
// file's reals read back exactly); the flag is set by a load, cleared by a reset, which sets
// every rate to 0.
TEST(SimulatorInputs, TectonicMapRoundTrip)
{
  ScratchDir dir;
  auto s = input_simulation();
  iSimulator& sim = *s;
  TectoMap map(s->_domain->getGrid());
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) map.set_at(i, j, (i - 2.0 * j) / 3000.0);
  ASSERT_TRUE(sim.loadTectoMap(map));
  EXPECT_TRUE(s->_tecto_map_loaded);
  const std::string file = dir.path("tecto.txt");
  ASSERT_TRUE(s->saveTectoMap(file, GFF_T2Q, "+Y +X +Z"));
  EXPECT_NE(read_file(file).find("Tectonic"), std::string::npos);
  ASSERT_TRUE(sim.resetTectoMap());
  EXPECT_FALSE(s->_tecto_map_loaded);
  EXPECT_EQ(s->_domain->getObject(29, 0).tecto_rate(), 0);
  ASSERT_TRUE(sim.loadTectoMapFromFile(file));
  EXPECT_TRUE(s->_tecto_map_loaded);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i)
      ASSERT_EQ(s->_domain->getObject(i, j).tecto_rate(), (i - 2.0 * j) / 3000.0) << i << " " << j;
}

// A map with a node that finds no value is refused: the domain's error, then the operation's;
// the rates and the flag stay. Never loaded, saveTectoMap writes zero rates.
TEST(SimulatorInputs, TectonicMapRefusalKeepsRatesAndFlag)
{
  ScratchDir dir;
  auto s = input_simulation();
  iSimulator& sim = *s;
  const std::string zeros = dir.path("zeros.txt");
  ASSERT_TRUE(s->saveTectoMap(zeros, GFF_T2Q, "+Y +X +Z"));
  TectoMap read;
  ASSERT_TRUE(read.read(zeros));
  EXPECT_EQ(read.get_values(), RealList(600, 0.0));

  ASSERT_TRUE(sim.loadTectoMap(TectoMap(s->_domain->getGrid(), 0.01)));
  const std::string undefined =
      t2q_file(dir, "na.t2q", 2, 2, 290, 190, std::vector<double>(4, QV_UNKNOWN_REAL_VALUE));
  struct Row {
    std::string name;
    std::function<bool()> call;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"loadTectoMapFromFile", [&] { return sim.loadTectoMapFromFile(undefined); },
       "Cannot load tectonic deformation map from " + undefined},
      {"loadTectoMap", [&] { return sim.loadTectoMap(TectoMap(s->_domain->getGrid())); },
       "Cannot load tectonic deformation map"},
  };
  for (Row const& row : rows) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call()) << row.name;
    EXPECT_TRUE(EndsWithErrors(
        capture.lines(), {"At location iX=0,iY=0 the tectonic value is not defined!", row.error}))
        << row.name;
    EXPECT_TRUE(s->_tecto_map_loaded) << row.name;
    EXPECT_EQ(s->_domain->getObject(3, 4).tecto_rate(), 0.01) << row.name;
  }
}

// --- Saved topography -----------------------------------------------------------------------

// saveTopo writes every pillar's geographic top as "Z Elevation"; saveExtraTopo with 0 margins
// writes exactly the nx × ny nodes, with 1 margin (6 cells on each side) 42 × 32 nodes whose
// inner ones are the pillars'; a negative count is refused before anything is written.
TEST(SimulatorInputs, SavedTopographies)
{
  ScratchDir dir;
  auto s = input_simulation();
  iSimulator& sim = *s;
  // The quadrants 101 to 104, and a pseudo-topography (hence border elevations) to extrapolate.
  ASSERT_TRUE(sim.replaceTopo(quadrants(*s, 101, 102, 103, 104), SURF_REPL, FILL_OVERBANK, false));
  const std::string topo_file = dir.path("topo.t2q");
  ASSERT_TRUE(sim.saveTopo(topo_file, GFF_T2Q, "+Y +X +Z", true, 2147483647));
  EXPECT_NE(read_file(topo_file).find("Z Elevation"), std::string::npos);
  Topo saved;
  ASSERT_TRUE(saved.read(topo_file));
  Topo current;
  ASSERT_TRUE(sim.getTopo(current, true, 2147483647));
  EXPECT_EQ(saved.get_values(), current.get_values());
  double v = 0;
  saved.get_at(29, 19, v);
  EXPECT_EQ(v, 104);

  const std::string extra = dir.path("extra.t2q");
  ASSERT_TRUE(sim.saveExtraTopo(extra, 0, true));
  Topo read;
  ASSERT_TRUE(read.read(extra));
  EXPECT_EQ(read.getNx(), 30);
  EXPECT_EQ(read.getNy(), 20);
  EXPECT_NE(read_file(extra).find("Extrapolated True Topography"), std::string::npos);
  // Relative values: the quadrant (29, 19) at 4.
  read.get_at(29, 19, v);
  EXPECT_EQ(v, 4);

  ASSERT_TRUE(sim.saveExtraTopo(extra, 1, true));
  ASSERT_TRUE(read.read(extra));
  EXPECT_EQ(read.getNx(), 42);
  EXPECT_EQ(read.getNy(), 32);
  read.get_at(6 + 29, 6 + 19, v);
  EXPECT_EQ(v, 4);
  read.get_at(6, 6, v);
  EXPECT_EQ(v, 1);

  ASSERT_TRUE(sim.saveExtraTopo(extra, 1, false));
  EXPECT_NE(read_file(extra).find("Extrapolated Modified Topography"), std::string::npos);

  // A negative count; a count whose grid has more sides than an int counts (its node count
  // overflowed 64 bits and passed the check, then the grid's own invariant threw).
  const std::string refused = dir.path("refused.t2q");
  for (int margins : {-1, 2000000000}) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(sim.saveExtraTopo(refused, margins, true)) << margins;
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{traced_line(
                  TL_ERROR, "Cannot extrapolate topography over " + std::to_string(margins) +
                                " margin(s)")});
    EXPECT_FALSE(std::filesystem::exists(refused)) << margins;
  }
}

// Regression: an extended grid under the node cap but beyond the memory let std::bad_alloc out of
// saveExtraTopo. The margins of 6 cells: 100 margins make 30 + 1200 = 1230 by 20 + 1200 = 1220
// nodes, 8 B each: 12004800 B = 11.4 MiB for the true topography, 4800 B more for the domain's
// pseudo-topography held apart (12009600 B, 11.5 MiB); a budget of 8 MiB (9 MiB less 1 MiB in use)
// leaves less. Refused before anything is made, with the sizes; no file.
TEST(SimulatorInputs, ExtendedGridBeyondTheMemoryBudget)
{
  ScratchDir dir;
  auto s = input_simulation();
  ASSERT_TRUE(s->replaceTopo(quadrants(*s, 101, 102, 103, 104), SURF_REPL, FILL_OVERBANK, false));
  constexpr std::uint64_t mib = 1 << 20;
  s->_domain->memory_budget(SystemMemory::Budget{true, 8 * mib, 9 * mib, mib, "a test limit"},
                            [] { return SystemMemory::InUse{mib, 0}; });
  const std::string file = dir.path("extra.t2q");
  for (bool true_topo : {true, false}) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(s->saveExtraTopo(file, 100, true_topo)) << true_topo;
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{traced_line(
                  TL_ERROR, std::string("Cannot extrapolate topography over 100 margin(s)\n") +
                                "Not enough memory for the extended grid of 1230 x 1220 nodes: "
                                "it would take " + (true_topo ? "11.4" : "11.5") +
                                " MiB, more than the 8.0 MiB the memory budget leaves (a test "
                                "limit of 9.0 MiB less 1.0 MiB in use at initialisation, less "
                                "the piles' units)")})
        << true_topo;
    EXPECT_FALSE(std::filesystem::exists(file)) << true_topo;
  }
  // Within the budget it is written.
  EXPECT_TRUE(s->saveExtraTopo(file, 10, true));
  // Just inside it too: 83 margins, 1026 x 1016 nodes, 8339328 B of values (7.95 MiB), and the
  // domain's 600 nodes more for the modified topography; one margin more, 1038 x 1028 nodes
  // (8.14 MiB), is beyond it.
  for (bool true_topo : {true, false}) {
    EXPECT_TRUE(s->saveExtraTopo(file, 83, true_topo)) << true_topo;
    EXPECT_FALSE(s->saveExtraTopo(file, 84, true_topo)) << true_topo;
  }
}

// An allocation that fails all the same (here no budget known, and a child whose address space
// cannot hold the 4830 x 4820 nodes of 400 margins, 186244800 B = 177.6 MiB): refused with the
// size, the limit and the memory in use, no file, nothing thrown.
TEST(SimulatorInputs, ExtendedGridThatCannotBeAllocated)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  const std::string file = dir.path("extra.t2q");
  for (bool true_topo : {true, false}) {
    const ChildReport report = run_with_address_space_limit(64u << 20, [&](std::string& text) {
      auto s = input_simulation();
      s->_domain->memory_budget(SystemMemory::Budget{}, nullptr);
      TraceCapture capture(*s->getTracer());
      bool done = true;
      try {
        done = s->saveExtraTopo(file, 400, true_topo);
      } catch (...) {
        return 10;
      }
      if (done) return 11;
      // The action line, then the refusal.
      if (capture.lines().size() != 2) return 12;
      text = capture.lines().back();
      return 0;
    });
    EXPECT_EQ(report.status, 0) << report.text;
    const std::string lead = "Cannot extrapolate topography over 400 margin(s)\nNot enough memory "
                             "for the extended grid of 4830 x 4820 nodes (177.6 MiB) "
                             "(std::bad_alloc) at iteration 0";
    // The traced line without its line end: the lead, then the limit and the memory in use.
    const std::string line = report.text.substr(0, report.text.size() - 1);
    const std::string traced_lead = traced_line(TL_ERROR, lead);
    EXPECT_TRUE(ends_with_address_space_clause(line, "",
                                               traced_lead.substr(0, traced_lead.size() - 1)))
        << report.text;
    EXPECT_FALSE(std::filesystem::exists(file)) << true_topo;
  }
}

// Regression: before any border elevations exist (right after init, after draping alone, or
// after a modified export, which stores none) the true export threw the domain's invariant out
// of the interface. It now clamps to the border ring as it stands, computed for the export and
// not stored, which is what the stored elevations then hold: the file is the one the export
// writes once they are computed. Stored elevations, once they exist, are the ones it clamps to.
// Tops (relative): 2 everywhere but column 0 at 1 with (0, 12) at 2.9, column 1 at 0.5 with
// (1, 12) at -0.9, (29, 10) at 3 and (15, 0) at -1: the ring runs from -1 to 3. Margins of 6
// cells, the grid written from (-6, -6).
TEST(SimulatorInputs, TrueTopographyExportBeforeAnyBorderElevations)
{
  ScratchDir dir;
  auto s = input_simulation();
  auto top_at = [&](int i, int j, double top) {
    fill_pile(s->_domain->getObject(i, j), {unit_of(PB, 200, 0)}, 0, top - 2, ZREF);
  };
  for (int j = 0; j < 20; ++j) {
    top_at(0, j, 1.0);
    top_at(1, j, 0.5);
  }
  top_at(0, 12, 2.9);
  top_at(1, 12, -0.9);
  top_at(29, 10, 3.0);
  top_at(15, 0, -1.0);
  ASSERT_EQ(s->_domain->zmin_border()[0], QV_MAX_REAL_VALUE);  // not computed

  const std::string apart = dir.path("apart.t2q");
  ASSERT_TRUE(s->saveExtraTopo(apart, 1, true));
  EXPECT_EQ(s->_domain->zmin_border()[0], QV_MAX_REAL_VALUE);  // still not computed
  EXPECT_EQ(s->_domain->zmax_border()[0], QV_MIN_REAL_VALUE);
  Topo read;
  ASSERT_TRUE(read.read(apart));
  ASSERT_EQ(read.getNx(), 42);
  auto value = [&read](int i, int j) {
    double v = 0;
    read.get_at(i + 6, j + 6, v);
    return v;
  };
  // (-1, 5): folded onto (1, 5), mirrored; P = 0.5, B = v(0, 5) = 1, wx = (1/6)^2;
  // 2B - clamp(B/36 + 35P/36) = 2 - 18.5/36 = 53.5/36.
  EXPECT_NEAR(value(-1, 5), 53.5 / 36, 1e-12);
  // (-1, 12): P = -0.9, B = 2.9: 5.8 - (2.9 - 31.5)/36 = 6.594..., clamped to the ring's 3.
  EXPECT_EQ(value(-1, 12), 3.0);
  // (-6, 5), a whole margin out: wx = 1, the border value B = 1.
  EXPECT_NEAR(value(-6, 5), 1.0, 1e-12);
  EXPECT_EQ(value(15, 0), -1.0);  // on the grid, as is

  // The same file once the simulation has computed the border elevations.
  s->_domain->compute_border_zmin();
  s->_domain->compute_border_zmax();
  const std::string stored = dir.path("stored.t2q");
  ASSERT_TRUE(s->saveExtraTopo(stored, 1, true));
  EXPECT_EQ(read_file(stored), read_file(apart));

  // Stored, they stay what the export clamps to until the simulation computes them again.
  top_at(29, 10, 5.0);
  const std::string later = dir.path("later.t2q");
  ASSERT_TRUE(s->saveExtraTopo(later, 1, true));
  ASSERT_TRUE(read.read(later));
  EXPECT_EQ(value(-1, 12), 3.0);
}

// Regression: the modified topography export computed its pseudo-topography on the pillars from
// the run's random stream (one draw per well pillar, one for the erodibility, one per pillar), so
// that the run went on from another stream and another stored pseudo-topography. It is computed
// apart now from copies of the stream: the file is the one the stored pseudo-topography the
// simulation would compute now gives, byte for byte, and the stream, the pillars and the border
// elevations stay as they were.
TEST(SimulatorInputs, ModifiedTopographyExportDrawsNothingAndStoresNothing)
{
  ScratchDir dir;
  auto s = channel_simulation();
  ASSERT_TRUE(keep_well(*s, "W", 150, 100));
  const std::string pillars = pillar_records(*s->_domain);
  const std::array<double, 2> zmin = s->_domain->zmin_border();
  const std::array<double, 2> zmax = s->_domain->zmax_border();
  const SeedGenerator stream(*s->_seeds);
  const std::string exported = dir.path("modified.t2q");
  ASSERT_TRUE(s->saveExtraTopo(exported, 1, false));
  SeedGenerator replay(stream);
  EXPECT_EQ(s->_seeds->get_next(), replay.get_next());
  s->_seeds->resetFrom(stream);  // back to the state before the draw above
  EXPECT_EQ(pillar_records(*s->_domain), pillars);
  EXPECT_EQ(s->_domain->zmin_border(), zmin);
  EXPECT_EQ(s->_domain->zmax_border(), zmax);

  // The same grid from the pseudo-topography the simulation stores now (margins of 6 cells).
  s->_network->compute_pseudo_topo();
  const int mx = s->_domain->margin_x();
  const int my = s->_domain->margin_y();
  Topo stored(s->_domain->getDx(), s->_domain->getDy(), 30 + 2 * mx, 20 + 2 * my);
  for (int j = 0; j < 20 + 2 * my; ++j)
    for (int i = 0; i < 30 + 2 * mx; ++i)
      stored.set_at(i, j,
                    s->_domain->get_topo_extrapolated(false, false, i - mx, j - my,
                                                      QV_UNKNOWN_INT_VALUE,
                                                      QV_UNKNOWN_INT_VALUE, true));
  stored.set_name("Extrapolated Modified Topography");
  const std::string expected = dir.path("stored.t2q");
  ASSERT_TRUE(stored.write(expected, s->_tracer.get(), GFF_T2Q, "+Y +X +Z"));
  EXPECT_EQ(read_file(exported), read_file(expected));
}

// A write that fails (a folder that does not exist) is traced by every save but saveExtraTopo,
// the grid's error, which names the cause, on a line of its own (it used to be left out).
TEST(SimulatorInputs, FailedWrites)
{
  ScratchDir dir;
  const std::string file = dir.path("missing/out.t2q");
  const std::string grid_error =
      "\nCannot write grid file " + file + ": No such file or directory";
  auto s = input_simulation();
  struct Row {
    std::string name;
    std::function<bool()> call;
    std::string error;  // empty: nothing traced but the action line
    std::string action;
  };
  const std::vector<Row> rows = {
      {"saveTopo", [&] { return s->saveTopo(file, GFF_T2Q, "+Y +X +Z", false, 2147483647); },
       "Cannot write topography into file " + file + grid_error, "Save topography"},
      {"saveEMap", [&] { return s->saveEMap(file, GFF_T2Q, "+Y +X +Z"); },
       "Cannot save erodibility map into file " + file + grid_error, "Save erodibility map"},
      {"saveTectoMap", [&] { return s->saveTectoMap(file, GFF_T2Q, "+Y +X +Z"); },
       "Cannot save tectonic map into file " + file + grid_error, "Save tectnoic map"},
      {"saveExtraTopo", [&] { return s->saveExtraTopo(file, 0, true); }, "",
       "Save extrapolated true topography with 0 margin(s)"},
  };
  for (Row const& row : rows) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call()) << row.name;
    std::vector<std::string> expected = {traced_line(TL_INFO, "Iteration 0 : " + row.action)};
    if (!row.error.empty()) expected.push_back(traced_line(TL_ERROR, row.error));
    EXPECT_EQ(capture.lines(), expected) << row.name;
  }
}

// --- Exceptions -----------------------------------------------------------------------------

// Every catching operation turns a text exception into the last message "Simulator::<operation>
// : <text>", traced as an error, and any other into the "look at message window" text (with a
// capital L in loadUpperLimitFromFile), not traced; false. The exception is raised by the trace
// function at the operation's action line.
TEST(SimulatorInputs, ExceptionsBecomeTheLastMessage)
{
  const std::string quads = test_data("surface_quadrants.t2q");
  const std::vector<NamedOperation> operations = {
      {"replaceCenterlineFromFile",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(quads, false, true); }},
      {"replaceCenterline",
       [](iSimulator& s) { return s.replaceCenterline(straight_centerline(), false, true); }},
      {"replaceCenterlineFromPoint",
       [](iSimulator& s) { return s.replaceCenterlineFromPoint(Point2D(145, 95), true); }},
      {"replaceTopoFromFile",
       [&](iSimulator& s) { return s.replaceTopoFromFile(quads, SURF_REPL, FILL_OVERBANK, true); }},
      {"replaceTopo",
       [](iSimulator& s) { return s.replaceTopo(Topo(), SURF_REPL, FILL_OVERBANK, true); }},
      {"replaceTopoFromCst",
       [](iSimulator& s) { return s.replaceTopoFromCst(103, SURF_REPL, FILL_OVERBANK, true); }},
      {"eraseFacies", [](iSimulator& s) { return s.eraseFacies(101, true); }},
      {"eraseFaciesFake", [](iSimulator& s) { return s.eraseFaciesFake(101); }},
      {"loadEMapFromFile", [&](iSimulator& s) { return s.loadEMapFromFile(quads, true); }},
      {"loadEMap", [](iSimulator& s) { return s.loadEMap(EMap(), false); }},
      {"loadEMapFromCst", [](iSimulator& s) { return s.loadEMapFromCst(1e-8); }},
      {"loadUpperLimitFromFile",
       [&](iSimulator& s) { return s.loadUpperLimitFromFile(quads, ZUL_NEUTRAL); }},
      {"loadUpperLimit", [](iSimulator& s) { return s.loadUpperLimit(Topo(), ZUL_NEUTRAL); }},
      {"loadUpperLimitFromCst",
       [](iSimulator& s) { return s.loadUpperLimitFromCst(1, ZUL_NEUTRAL); }},
      {"loadTectoMapFromFile", [&](iSimulator& s) { return s.loadTectoMapFromFile(quads); }},
      {"loadTectoMap", [](iSimulator& s) { return s.loadTectoMap(TectoMap()); }},
  };
  for (bool text : {true, false}) {
    for (NamedOperation const& op : operations) {
      auto s = input_simulation();
      s->_tecto_map_loaded = true;
      s->_processes_dirty = false;
      const std::string pillars = pillar_records(*s->_domain);
      ThrowingTrace thrower(*s->_tracer, TL_INFO, text ? "T" : "");
      EXPECT_FALSE(op.call(*s)) << op.name;
      EXPECT_FALSE(thrower.armed()) << op.name;
      std::string expected;
      if (text) {
        expected = "Simulator::" + op.name + " : T";
      } else {
        expected = op.name == "loadUpperLimitFromFile"
                       ? "Exception thrown: Look at message window for more details"
                       : "Exception thrown: look at message window for more details";
      }
      EXPECT_EQ(s->getLastMessage(), expected) << op.name;
      // The action line, then the error line for a text exception only.
      ASSERT_FALSE(thrower.lines().empty()) << op.name;
      EXPECT_EQ(thrower.lines().size(), text ? 2u : 1u) << op.name;
      if (text) {
        EXPECT_EQ(thrower.lines().back(), traced_line(TL_ERROR, expected)) << op.name;
      }
      // Nothing done after the action line: deposits and age as they were; the tectonic flag
      // cleared by an exception in the file load only.
      EXPECT_EQ(pillar_records(*s->_domain), pillars) << op.name;
      EXPECT_EQ(s->getAge(), 0u) << op.name;
      EXPECT_FALSE(s->_processes_dirty) << op.name;
      EXPECT_EQ(s->_tecto_map_loaded, op.name != "loadTectoMapFromFile") << op.name;
    }
  }
}

// The operations with no action line raise their own: replaceFacies with a facies the catalogue
// does not hold, abandonChannel filling a channel over pillars already older than the age (a
// host that set the age back).
TEST(SimulatorInputs, NaturalExceptionsOfSilentOperations)
{
  {
    auto s = input_simulation();
    iSimulator& sim = *s;
    EXPECT_FALSE(sim.replaceFacies(static_cast<FillingFacies>(14), true));
    EXPECT_EQ(sim.getLastMessage().rfind(
                  "Simulator::replaceFacies : family < number_of_facies() failed at [", 0),
              0u)
        << sim.getLastMessage();
    EXPECT_EQ(sim.getAge(), 0u);
  }
  {
    auto s = channel_simulation();
    iSimulator& sim = *s;
    ASSERT_NE(sim.getChannel(), nullptr);
    s->_domain->deposit_uniform_thickness(0.1, OB, 5);
    s->_network->iteration(2);
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(sim.abandonChannel());
    EXPECT_EQ(sim.getLastMessage().rfind("Simulator::abandonChannel : ", 0), 0u)
        << sim.getLastMessage();
    EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, sim.getLastMessage()));
  }
}

// The operations that catch nothing let the exception reach their caller, the last message
// untouched.
TEST(SimulatorInputs, ReadOutsAndSavesCatchNothing)
{
  ScratchDir dir;
  const std::string file = dir.path("out.t2q");
  const std::vector<NamedOperation> operations = {
      {"saveCenterline", [&](iSimulator& s) { return s.saveCenterline(file); }},
      {"saveEMapBuiltFromCenterline",
       [&](iSimulator& s) {
         return s.saveEMapBuiltFromCenterline(file, 4e-8, 1, 1, GFF_T2Q, "+Y +X +Z");
       }},
      {"saveTopo",
       [&](iSimulator& s) { return s.saveTopo(file, GFF_T2Q, "+Y +X +Z", true, 2147483647); }},
      {"saveExtraTopo", [&](iSimulator& s) { return s.saveExtraTopo(file, 0, true); }},
      {"saveEMap", [&](iSimulator& s) { return s.saveEMap(file, GFF_T2Q, "+Y +X +Z"); }},
      {"resetUpperLimit", [](iSimulator& s) { return s.resetUpperLimit(); }},
      {"resetTectoMap", [](iSimulator& s) { return s.resetTectoMap(); }},
      {"saveTectoMap",
       [&](iSimulator& s) {
         return static_cast<Simulator&>(s).saveTectoMap(file, GFF_T2Q, "+Y +X +Z");
       }},
  };
  for (NamedOperation const& op : operations) {
    auto s = input_simulation();
    s->_last_message = "earlier";
    ThrowingTrace thrower(*s->_tracer, TL_INFO, "T");
    EXPECT_THROW(op.call(*s), std::string) << op.name;
    EXPECT_EQ(s->getLastMessage(), "earlier") << op.name;
  }
}

// --- Channel --------------------------------------------------------------------------------

// abandonChannel gives the channel up into the deposits without changing the age: true, then
// false and silent once there is none.
TEST(SimulatorInputs, AbandonChannelTwice)
{
  auto s = channel_simulation();
  iSimulator& sim = *s;
  ASSERT_NE(sim.getChannel(), nullptr);
  const std::string before = pillar_records(*s->_domain);
  TraceCapture capture(*s->getTracer());
  EXPECT_TRUE(sim.abandonChannel());
  EXPECT_EQ(sim.getChannel(), nullptr);
  EXPECT_NE(pillar_records(*s->_domain), before);  // the channel's fill is in the pillars
  EXPECT_FALSE(sim.abandonChannel());
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(sim.getAge(), 0u);
}

// The rasterised channel: a T2Q grid named "CenterlineDisc" on the domain's nodes, the nodes under
// the channel in [0, scale] and the others −1. Without a channel: the warning, false, no file.
TEST(SimulatorInputs, DiscreteCenterline)
{
  ScratchDir dir;
  const std::string file = dir.path("disc.t2q");
  auto s = channel_simulation();
  iSimulator& sim = *s;
  ASSERT_TRUE(sim.saveCenterlineDisc(file, 2.5));
  EXPECT_NE(read_file(file).find("CenterlineDisc"), std::string::npos);
  GridReal disc;
  ASSERT_TRUE(disc.read(file));
  EXPECT_EQ(disc.getNx(), 30);
  EXPECT_EQ(disc.getNy(), 20);
  EXPECT_EQ(disc.get_min(), -1);
  EXPECT_EQ(disc.get_max(), 2.5);

  ASSERT_TRUE(sim.abandonChannel());
  const std::string none = dir.path("none.t2q");
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(sim.saveCenterlineDisc(none, 2.5));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{traced_line(
                                 TL_WARNING, "Cannot retrieve discrete centerline")});
  EXPECT_FALSE(std::filesystem::exists(none));
}

// --- Centerline -----------------------------------------------------------------------------

// A replaced centerline becomes the channel at once and counts its iteration when asked; it
// reads back through getCenterline (appending, geographic, with elevations) and through the file
// saveCenterline writes, exactly.
TEST(SimulatorInputs, CenterlineReplacedReadAndSaved)
{
  ScratchDir dir;
  auto s = tilted_simulation();
  iSimulator& sim = *s;
  s->_processes_dirty = false;
  TraceCapture capture(*s->getTracer());
  ASSERT_TRUE(sim.replaceCenterline(straight_centerline(), false, true)) << capture.text();
  EXPECT_EQ(capture.lines().front(), traced_line(TL_INFO, "Iteration 0 : Load centerline"));
  ASSERT_NE(sim.getChannel(), nullptr);
  EXPECT_EQ(sim.getAge(), 1u);
  EXPECT_TRUE(s->_processes_dirty);

  Centerline got;
  ASSERT_TRUE(sim.getCenterline(got));
  const std::vector<Point3D> once = centerline_points(got);
  ASSERT_GE(once.size(), 2u);
  EXPECT_TRUE(got.has_elevations());
  ASSERT_TRUE(sim.getCenterline(got));
  std::vector<Point3D> twice = centerline_points(got);
  ASSERT_EQ(twice.size(), 2 * once.size());
  for (std::size_t k = 0; k < once.size(); ++k) {
    EXPECT_EQ(twice[k + once.size()].get_abscissa(), once[k].get_abscissa()) << k;
    EXPECT_EQ(twice[k + once.size()].get_elevation(), once[k].get_elevation()) << k;
  }

  const std::string file = dir.path("centerline.txt");
  capture.clear();
  ASSERT_TRUE(sim.saveCenterline(file));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{traced_line(TL_INFO, "Iteration 1 : Save centerline")});
  Centerline read;
  ASSERT_TRUE(read.read(file)) << read.last_error();
  const std::vector<Point3D> saved = centerline_points(read);
  ASSERT_EQ(saved.size(), once.size());
  for (std::size_t k = 0; k < once.size(); ++k) {
    EXPECT_EQ(saved[k].get_abscissa(), once[k].get_abscissa()) << k;
    EXPECT_EQ(saved[k].get_ordinate(), once[k].get_ordinate()) << k;
    EXPECT_EQ(saved[k].get_elevation(), once[k].get_elevation()) << k;
  }

  // The file loads back as the channel, its elevations kept.
  capture.clear();
  ASSERT_TRUE(sim.replaceCenterlineFromFile(file, true, false)) << capture.text();
  EXPECT_EQ(capture.lines().front(), traced_line(TL_INFO, "Iteration 1 : Load centerline from file"));
  EXPECT_EQ(sim.getAge(), 1u);
}

// Refused centerlines: the file's or the network's error, then the operation's; the channel,
// the deposits and the age stay.
TEST(SimulatorInputs, RefusedCenterlinesKeepTheChannel)
{
  ScratchDir dir;
  const std::string missing = test_data("no_such_centerline.txt");
  Centerline two;
  two.add(-100, 95, QV_UNKNOWN_REAL_VALUE, {});
  two.add(400, 95, QV_UNKNOWN_REAL_VALUE, {});
  // Regression: these courses were taken, the channel abandoned, and the set-up then threw,
  // leaving a channel of one point (or of no length) that broke every read-out and later run;
  // from 16 points on, a course wholly beyond a line was taken and the next run stopped on it.
  // Five points 100 km upstream of the upstream border line (x = −60 m), 99540 to 99940 m off,
  // over 4 × √(100² + 10²) = 401.995 m; four points at one place, 440 m upstream of the line; 60
  // points over 6 km, 100 km off, 59 × √((6000 / 59)² + 10²) = 6028.94 m long, 99940 to 105940 m
  // off. Each is refused before anything changes.
  const RefusedCourses courses = refused_courses(dir.path(""), 95);
  Centerline const& far = courses.far;
  Centerline const& one_place = courses.one_place;
  std::string const& far_file = courses.far_file;
  std::string const& one_place_file = courses.one_place_file;
  const std::string beyond =
      " m upstream of the upstream border line, whose trimming of its ends would take its points "
      "one by one; give the centerline in the grid's geographic frame; driven by DOMAIN_OX 0, "
      "DOMAIN_OY 0, DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 30, DOMAIN_NY 20, DOMAIN_GRID_DIR 0, "
      "CHNL_MARGIN 2, CHNL_WIDTH 30, CHNL_FLW_DIR 90";
  const std::string far_course = "channel course at iteration 0: 5 points over 401.995 m: the "
                                 "centerline lies 99540 to 99940" + beyond;
  const std::string one_place_course = "channel course at iteration 0: 4 points over 0 m: the "
                                       "centerline lies 440" + beyond;
  const std::string far60_course = "channel course at iteration 0: 60 points over 6028.94 m: the "
                                   "centerline lies 99940 to 105940" + beyond;
  // 60 points from x = −100 to 500 m, 59 segments of √((600 / 59)² + 10²) = 14.2625 m: 841.487
  // m, at y = 100095 and 100105 m, beyond the side margin's outer edge at y = 190 + 60 = 250 m by
  // 99845 to 99855 m.
  const std::string beside_course =
      "channel course at iteration 0: 60 points over 841.487 m: the centerline lies 99845 to "
      "99855 m left of the flow, beyond the outer edge of the side margin, beside the grid, where "
      "the channel would lay nothing on it; give the centerline in the grid's geographic frame; "
      "driven by DOMAIN_OX 0, DOMAIN_OY 0, DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 30, DOMAIN_NY "
      "20, DOMAIN_GRID_DIR 0, CHNL_MARGIN 2, CHNL_WIDTH 30, CHNL_FLW_DIR 90";
  // Regression: a bed 1e20 m up (every seventh point, its elevation kept) was refused only once
  // the channel was given up and part of the new one's cut laid; the refusal left no channel and
  // changed pillars. Now it leaves them as they were. The node and the thickness (the bed there,
  // between points 0 and 1e20 m high) are the resampled channel's: written (i, j) and th below.
  const std::string high_bed_deposit =
      "channel deposit at node (i, j): th m in one deposit, more than the 100000 m one deposit "
      "may lay; driven by AG_TYPE 2, AG_OB_DIST 2, AG_OB_NORM_MEAN 0.1, AG_OB_NORM_STDEV 0.03, "
      "AG_EP_DIST 0, AG_EP_CONST 0.1, CHNL_MAX_DEPTH 3, DOMAIN_ZREF 100";
  // A deposit's node and thickness written (i, j) and th, the thickness checked beyond 1e19 m.
  const std::regex deposit("node \\([0-9]+, [0-9]+\\): ([0-9.e+]+) m in one deposit");
  auto figures_apart = [&deposit](std::string text) {
    std::smatch m;
    if (std::regex_search(text, m, deposit)) {
      EXPECT_GT(std::stod(m[1]), 1e19) << text;
      text = std::regex_replace(text, deposit, "node (i, j): th m in one deposit");
    }
    return text;
  };
  struct Row {
    std::string name;
    std::function<bool(iSimulator&)> call;
    std::string action;
    std::vector<std::string> errors;
    bool last_message = false;  // the last error is the last message too
  };
  const std::vector<Row> rows = {
      {"missing file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(missing, false, true); },
       "Load centerline from file",
       {"Cannot load centerline from " + missing + "\nUnable to read points set from file " +
        missing}},
      {"two points", [&](iSimulator& s) { return s.replaceCenterline(two, false, true); },
       "Load centerline",
       {"Not enough points in the Centerline!", "Cannot replace centerline"}},
      {"point outside",
       [](iSimulator& s) { return s.replaceCenterlineFromPoint(Point2D(-500, 95), true); },
       "Load centerline from point {-500 95}",
       {"Centerline point is not inside the domain!", "Cannot replace centerline"}},
      // The course's refusal is the last message: the operation's error and the cause.
      {"100 km upstream", [&](iSimulator& s) { return s.replaceCenterline(far, false, true); },
       "Load centerline", {"Simulator::replaceCenterline : " + far_course}, true},
      {"100 km upstream, from a file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(far_file, false, true); },
       "Load centerline from file",
       {"Cannot replace centerline from " + far_file + ":\n" + far_course}, true},
      {"four points at one place",
       [&](iSimulator& s) { return s.replaceCenterline(one_place, false, true); },
       "Load centerline", {"Simulator::replaceCenterline : " + one_place_course}, true},
      {"four points at one place, from a file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(one_place_file, false, true); },
       "Load centerline from file",
       {"Cannot replace centerline from " + one_place_file + ":\n" + one_place_course}, true},
      {"60 points over 6 km, 100 km upstream",
       [&](iSimulator& s) { return s.replaceCenterline(courses.far60, false, true); },
       "Load centerline", {"Simulator::replaceCenterline : " + far60_course}, true},
      {"60 points over 6 km, 100 km upstream, from a file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(courses.far60_file, false, true); },
       "Load centerline from file",
       {"Cannot replace centerline from " + courses.far60_file + ":\n" + far60_course}, true},
      {"60 points 100 km beside the grid",
       [&](iSimulator& s) { return s.replaceCenterline(courses.beside, false, true); },
       "Load centerline", {"Simulator::replaceCenterline : " + beside_course}, true},
      {"60 points 100 km beside the grid, from a file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(courses.beside_file, false, true); },
       "Load centerline from file",
       {"Cannot replace centerline from " + courses.beside_file + ":\n" + beside_course}, true},
      {"a bed 1e20 m high",
       [&](iSimulator& s) { return s.replaceCenterline(courses.high_bed, true, true); },
       "Load centerline", {"Simulator::replaceCenterline : " + high_bed_deposit}, true},
      {"a bed 1e20 m high, from a file",
       [&](iSimulator& s) {
         return s.replaceCenterlineFromFile(courses.high_bed_file, true, true);
       },
       "Load centerline from file",
       {"Cannot replace centerline from " + courses.high_bed_file + ":\n" + high_bed_deposit},
       true},
  };
  for (Row const& row : rows) {
    auto s = channel_simulation();
    ASSERT_NE(s->getChannel(), nullptr);
    s->_processes_dirty = false;
    s->_last_message = "earlier";
    const State before = state_of(*s);
    const std::string piles = pillar_piles(*s->_domain);
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(row.call(*s)) << row.name;
    EXPECT_EQ(capture.lines().front(), traced_line(TL_INFO, "Iteration 0 : " + row.action))
        << row.name;
    std::vector<std::string> lines = capture.lines();
    for (std::string& line : lines) line = figures_apart(line);
    EXPECT_TRUE(EndsWithErrors(lines, row.errors)) << row.name;
    // The network may refresh the pseudo-topography before it looks at the centerline: the
    // piles, not the whole records, stay.
    EXPECT_EQ(pillar_piles(*s->_domain), piles) << row.name;
    State after = state_of(*s);
    after.pillars = before.pillars;
    after.last_message = figures_apart(after.last_message);
    if (row.last_message) {
      EXPECT_EQ(after.last_message, row.errors.back()) << row.name;
      after.last_message = before.last_message;
    }
    EXPECT_TRUE(after == before) << row.name;
  }
}

// A refused course leaves the run going on as it was: after it, the run and a copy of the
// simulation lay what the same run lays without the call, file for file, once the network has
// refreshed its pseudo-topography (which every load that looks at the ground does first, with its
// draws). Regression: the course was taken and left a channel that every later launch refused
// ("Simulator::run : _first != _last failed at [src/kernel/Channel.cpp, line: 72]"), and that a
// copy copied.
TEST(SimulatorInputs, RefusedCourseLeavesTheRunGoingOn)
{
  ScratchDir dir;
  // The host of 40 × 30 nodes 10 m apart, margins of 2 widths, 10 years run.
  const auto run = &river_after_ten_years;
  // Its files after 5 more years.
  auto saved = [&dir](iSimulator& s, std::string const& name) {
    EXPECT_EQ(s.launch(5), STE_NO_ERROR) << name << ": " << s.getLastMessage();
    const std::string folder = dir.path(name);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(s.save(folder)) << name;
    std::string all;
    for (char const* f : {"simu.dat", "centerline.txt", "dyparams.txt", "emap.txt"})
      all += read_file(folder + "/" + f);
    return all;
  };
  auto plain = run();
  plain->_network->compute_pseudo_topo();
  const int seed_after_refresh = plain->getCurrentSeed();
  const std::string expected = saved(*plain, "plain");
  // The refresh's draws move the stream: a run without the call differs, and so does its seed.
  auto untouched = run();
  EXPECT_NE(untouched->getCurrentSeed(), seed_after_refresh);
  EXPECT_FALSE(saved(*untouched, "untouched") == expected);
  const RefusedCourses c = refused_courses(dir.path(""), 150);
  // Each refusal, and the beginning of its cause.
  struct Refusal {
    std::string name;
    Operation call;
    std::string cause;
  };
  const std::string course = "channel course at iteration 10: ";
  // A bed 1e20 m up is refused by the install, once the channel is given up and part of the new
  // one laid: everything is put back, the stream and the pillars included.
  const std::string deposit = "channel deposit at node (";
  const std::vector<Refusal> refusals = {
      {"far", [&](iSimulator& s) { return s.replaceCenterline(c.far, false, false); }, course},
      {"far file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(c.far_file, false, false); },
       course},
      {"one place", [&](iSimulator& s) { return s.replaceCenterline(c.one_place, false, false); },
       course},
      {"one place file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(c.one_place_file, false, false); },
       course},
      {"60 points far", [&](iSimulator& s) { return s.replaceCenterline(c.far60, false, false); },
       course},
      {"60 points far file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(c.far60_file, false, false); },
       course},
      {"beside", [&](iSimulator& s) { return s.replaceCenterline(c.beside, false, false); },
       course},
      {"beside file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(c.beside_file, false, false); },
       course},
      {"high bed", [&](iSimulator& s) { return s.replaceCenterline(c.high_bed, true, false); },
       deposit},
      {"high bed file",
       [&](iSimulator& s) { return s.replaceCenterlineFromFile(c.high_bed_file, true, false); },
       deposit},
  };
  for (Refusal const& refusal : refusals) {
    auto s = run();
    EXPECT_FALSE(refusal.call(*s)) << refusal.name;
    // The cause is the last message.
    EXPECT_NE(s->getLastMessage().find(refusal.cause), std::string::npos)
        << refusal.name << ": " << s->getLastMessage();
    EXPECT_GT(s->getSinuosity(), 1) << refusal.name;
    SimulatorPtr copy(iSimulator::duplicateSimulator(s.get()));
    ASSERT_NE(copy, nullptr) << refusal.name;
    EXPECT_TRUE(saved(*s, refusal.name) == expected) << refusal.name;
    EXPECT_TRUE(saved(*copy, refusal.name + " copy") == expected) << refusal.name;
  }
}

// A channel laid through one point of the domain; the action line writes the point.
TEST(SimulatorInputs, CenterlineThroughAPoint)
{
  auto s = tilted_simulation();
  iSimulator& sim = *s;
  TraceCapture capture(*s->getTracer());
  ASSERT_TRUE(sim.replaceCenterlineFromPoint(Point2D(145.5, 95), true)) << capture.text();
  EXPECT_EQ(capture.lines().front(),
            traced_line(TL_INFO, "Iteration 0 : Load centerline from point {145.5 95}"));
  EXPECT_NE(sim.getChannel(), nullptr);
  EXPECT_EQ(sim.getAge(), 1u);
}

// Without a channel there is no centerline to read or save, nor a map to build along it.
TEST(SimulatorInputs, NoChannelNoCenterline)
{
  ScratchDir dir;
  const std::string file = dir.path("c.txt");
  auto s = input_simulation();
  iSimulator& sim = *s;
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(sim.saveCenterline(file));
  Centerline c;
  EXPECT_FALSE(sim.getCenterline(c));
  EMap map;
  EXPECT_FALSE(sim.getEMapBuiltFromCenterline(map, 4e-8, 1, 1));
  EXPECT_FALSE(sim.saveEMapBuiltFromCenterline(file, 4e-8, 1, 1, GFF_T2Q, "+Y +X +Z"));
  const std::string warning = traced_line(TL_WARNING, "Cannot retrieve centerline");
  const std::string error = traced_line(TL_ERROR, "Cannot retrieve erodibility map from centerline");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                traced_line(TL_INFO, "Iteration 0 : Save centerline"), warning, warning, error,
                traced_line(TL_INFO, "Iteration 0 : Save erodibility map built from centerline"),
                error}));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(c.size(), 0);
}

// The map along the channel: erod / 2 (2e-8) far from it, rising toward 1.5 erod (6e-8) near it;
// saved under the name "Erodibility", it reads back as the map got; the save says so.
TEST(SimulatorInputs, ErodibilityBuiltAlongTheChannel)
{
  ScratchDir dir;
  auto s = channel_simulation();
  iSimulator& sim = *s;
  EMap map;
  ASSERT_TRUE(sim.getEMapBuiltFromCenterline(map, 4e-8, 1, 1));
  EXPECT_EQ(map.getNx(), 30);
  EXPECT_EQ(map.getNy(), 20);
  EXPECT_NEAR(map.get_min(), 2e-8, 1e-20);
  EXPECT_GT(map.get_max(), 2e-8);
  EXPECT_LE(map.get_max(), 1.5 * 4e-8);
  const std::string file = dir.path("emap_cl.t2q");
  TraceCapture capture(*s->getTracer());
  ASSERT_TRUE(sim.saveEMapBuiltFromCenterline(file, 4e-8, 1, 1, GFF_T2Q, "+Y +X +Z"));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{traced_line(
                TL_INFO, "Iteration 0 : Save erodibility map built from centerline")});
  EXPECT_NE(read_file(file).find("Erodibility"), std::string::npos);
  EMap read;
  ASSERT_TRUE(read.read(file));
  EXPECT_EQ(read.get_values(), map.get_values());
}
