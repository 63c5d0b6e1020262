// The run of a batch sequence, on a scripted simulator: the order of its steps, its messages,
// its results, and the iterations cut at the periodic grid exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "NewJournalFile.hpp"
#include "NewJournalSequence.hpp"
#include "ScriptedSimulator.hpp"
#include "iParameters.hpp"

namespace {

// The sequence lines that finish the batch_head's first sequence.
std::string one_sequence(std::string const& lines) { return batch_head(TL_WARNING) + lines; }

// The lines that begin with one of the prefixes, in order.
Lines lines_led_by_any(Lines const& lines, std::vector<std::string> const& prefixes)
{
  Lines found;
  for (std::string const& line : lines)
    for (std::string const& prefix : prefixes)
      if (line.compare(0, prefix.size(), prefix) == 0) {
        found.push_back(line);
        break;
      }
  return found;
}

}  // namespace

TEST(NewJournalSequenceRun, WithoutSimulatorNothingIsTraced)
{
  NewJournalSequence sequence(nullptr);
  EXPECT_EQ(sequence.launch(nullptr), STE_NOT_READY);
}

TEST(NewJournalSequenceRun, StepsInTheirOrder)
{
  BatchRunRig rig;
  rig.write_surface("e.t2q", 2);
  rig.write_surface("k.t2q", 0.001);
  rig.write_surface("t.t2q", 5);
  ScriptedSimulator& s = rig.simulator();
  const int result = rig.run(one_sequence(
      "LAUNCH_IT = 100\nCHNL_WIDTH = 40\nEMAP_FILE = e.t2q\nEMAP_OFFSET = 1\nTECTO_FILE = k.t2q\n"
      "NEW_TOPO = t.t2q\nNEW_TOPO_MODE = 2\nNEW_TOPO_FACIES = 8\nNEW_CL_POINT = 55 ; 66\n"
      "ZUL_TOPO = 12.5\nZUL_TYPE = 2\nERASE_FACIES = 3.5\nERASE_FACIES_FK = 4.5\n"
      "SNAP_SAVE_DIR = snap\n"));
  EXPECT_EQ(result, STE_NO_ERROR) << ::testing::PrintToString(rig.lines());
  EXPECT_EQ(s.calls, (Lines{"loadEMap(0)", "loadTectoMap()", "replaceTopo(2, 8, 0)",
                            "replaceCenterlineFromPoint(55, 66, 0)",
                            "loadUpperLimitFromCst(12.5, 2)", "checkConsistency()",
                            "newSequence()", "run(100)", "endSequence()", "eraseFacies(3.5, 0)",
                            "eraseFaciesFake(4.5)", "save(snap)"}));
  EXPECT_TRUE(fs::is_directory(rig.dir().path("snap")));
  // The user parameter shaped the simulation; the first sequence initialised it.
  EXPECT_EQ(s.getParameters()->getParamDouble("CHNL_WIDTH"), 40);
  EXPECT_TRUE(s.ready(false));
  EXPECT_EQ(s.getDomain()->getNbNodeX(), 20);
}

TEST(NewJournalSequenceRun, EachInputThatShapesTheGroundIsNamedByItsKeys)
{
  // The inputs that lay, cut or move deposits, each loaded under the batch's keys that name it,
  // for the limits of the deposit record it may drive (regression: a limit met by the erosion
  // down to ZUL_TOPO, by NEW_TOPO or by the basement named "the imported surface", one met on
  // ground that TECTO_FILE had lifted named the overbank keys). The erodibility map and the
  // centerline lay nothing and go unnamed; nothing else is loaded under keys.
  BatchRunRig rig;
  rig.write_surface("b.t2q", 1);
  rig.write_surface("k.t2q", 0.001);
  rig.write_surface("t.t2q", 5);
  rig.write_surface("z.t2q", 50);
  ScriptedSimulator& s = rig.simulator();
  const int result = rig.run(batch_head(TL_WARNING, "BASEMENT_TOPO = b.t2q\n") +
                             "LAUNCH_IT = 10\nTECTO_FILE = k.t2q\nNEW_TOPO = t.t2q\n"
                             "NEW_TOPO_MODE = 3\nNEW_CL_POINT = 55 ; 66\nZUL_TOPO = 12.5\n"
                             "ZUL_TYPE = 2\nERASE_FACIES = 3.5\n[NEW_SEQ]\nLAUNCH_IT = 10\n"
                             "ZUL_FILE = z.t2q\nZUL_TYPE = 2\n");
  EXPECT_EQ(result, STE_NO_ERROR) << ::testing::PrintToString(rig.lines());
  EXPECT_EQ(s.keyed, (Lines{"replaceTopo: BASEMENT_TOPO b.t2q", "loadTectoMap: TECTO_FILE k.t2q",
                            "replaceTopo: NEW_TOPO t.t2q, NEW_TOPO_MODE 3",
                            "loadUpperLimitFromCst: ZUL_TOPO 12.5",
                            "eraseFacies: ERASE_FACIES 3.5", "loadUpperLimit: ZUL_FILE z.t2q"}));
}

TEST(NewJournalSequenceRun, ConstantErodibilityMapOfTheCurrentCoefficient)
{
  // Every sequence without a map of its own lays EROD_COEF as it stands after its inference and
  // its parameters.
  BatchRunRig rig;
  ASSERT_EQ(rig.run(one_sequence("LAUNCH_IT = 1\nEROD_COEF = 1.5e-7\n[NEW_SEQ]\nLAUNCH_IT = 1\n")),
            STE_NO_ERROR);
  EXPECT_EQ(rig.simulator().calls_of("loadEMapFromCst"),
            (Lines{"loadEMapFromCst(1.5e-07)", "loadEMapFromCst(1.5e-07)"}));
}

TEST(NewJournalSequenceRun, AnnouncementOfTheSequence)
{
  struct Case {
    const char* lines;
    const char* text;
  };
  const Case cases[] = {
      {"LAUNCH_IT = 500\nZUL_TOPO = 12.5\n",
       "Preparing sequence #0 for #IT = 500it with ZUL = 12.5m..."},
      {"LAUNCH_IT = 7\nZUL_FILE = z.t2q\n", "Preparing sequence #0 for #IT = 7it with ZUL = z.t2q"},
      {"LAUNCH_IT = 500\n", "Preparing sequence #0 for #IT = 500"},
      {"ZUL_TOPO = 12.5\n", "Preparing sequence #0 for ZUL = 12.5m..."},
      {"ZUL_FILE = z.t2q\n", "Preparing sequence #0 for ZUL = z.t2q"},
      // The constant wins over the file, in the line and in what is loaded.
      {"ZUL_FILE = z.t2q\nZUL_TOPO = 3\n", "Preparing sequence #0 for ZUL = 3m..."},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    rig.write_surface("z.t2q", 8);
    rig.simulator().limit_age = 10;
    ASSERT_TRUE(rig.load(batch_head(TL_INFO) + c.lines)) << c.lines;
    EXPECT_EQ(rig.file().launch(), STE_NO_ERROR) << c.lines;
    EXPECT_TRUE(has_line(rig.lines(), info(c.text))) << c.lines;
    const std::string lines = c.lines;
    EXPECT_EQ(rig.simulator().calls_of("loadUpperLimitFromCst").size(),
              lines.find("ZUL_TOPO") == std::string::npos ? 0u : 1u)
        << c.lines;
    EXPECT_EQ(rig.simulator().calls_of("loadUpperLimit").size(),
              lines.find("ZUL_FILE") != std::string::npos && lines.find("ZUL_TOPO") == std::string::npos
                  ? 1u
                  : 0u)
        << c.lines;
  }
}

TEST(NewJournalSequenceRun, UserParametersInKeyOrderThenTheUnknownOne)
{
  {
    BatchRunRig rig;
    ScriptedSimulator& s = rig.simulator();
    // At the warning level the "<key> = <value>" lines still go out; the list does not.
    EXPECT_EQ(rig.run(one_sequence("LAUNCH_IT = 5\nCHNL_WIDTH = 40\nZZ_KEY = 3\nAG_TYPE = 2\n"
                                   "WRONG_KEY = 1\n")),
              STE_INIT_ERROR);
    // DOMAIN_* of the head come first in byte order, AG_TYPE before them.
    EXPECT_EQ(rig.lines(), (Lines{continued("  AG_TYPE = 2"), continued("  CHNL_WIDTH = 40"),
                                  continued("  DOMAIN_DX = 10"), continued("  DOMAIN_DY = 10"),
                                  continued("  DOMAIN_NX = 20"), continued("  DOMAIN_NY = 20"),
                                  error("Unknown parameter :WRONG_KEY"),
                                  error("Problem with simulator action: launch")}));
    EXPECT_EQ(s.getParameters()->getParamInt("AG_TYPE"), 2);
    EXPECT_EQ(s.getParameters()->getParamDouble("CHNL_WIDTH"), 40);
    EXPECT_TRUE(s.calls.empty()) << "nothing runs after a refused parameter";
  }
  // At the info level the parameter list follows the Info line. A text parameter is refused.
  {
    BatchRunRig listed;
    EXPECT_EQ(listed.run(batch_head(TL_INFO) + "LAUNCH_IT = 5\nSIM_TYPE = 1\n"), STE_INIT_ERROR);
    const Lines& lines = listed.lines();
    const auto refused = std::find(lines.begin(), lines.end(), error("Unknown parameter :SIM_TYPE"));
    ASSERT_NE(refused, lines.end());
    ASSERT_GE(lines.end() - refused, 3);
    EXPECT_EQ(refused[1], info("Available parameters are :"));
    EXPECT_EQ(refused[2],
              continued(listed.simulator().getParameters()->printParams("")).substr(0, refused[2].size()));
    EXPECT_TRUE(has_line(lines, info("User defined parameters:")));
  }
}

TEST(NewJournalSequenceRun, UserParameterLinesShowTheValueSet)
{
  // Each value in the stream's default format, 6 significant digits: a seed of 8 digits reads
  // 2.02612e+07, while the parameter holds the whole seed.
  BatchRunRig rig;
  ASSERT_EQ(rig.run(batch_head(TL_INFO) + "LAUNCH_IT = 5\nSIM_SEED = 20261215\nEROD_COEF = 1.2e-7\n"
                                          "DOMAIN_SLOPE = 0.00125\n"),
            STE_NO_ERROR);
  for (char const* line :
       {"  SIM_SEED = 2.02612e+07", "  EROD_COEF = 1.2e-07", "  DOMAIN_SLOPE = 0.00125"})
    EXPECT_TRUE(has_line(rig.lines(), continued(line))) << line;
  EXPECT_EQ(rig.simulator().getParameters()->getParamInt(KEY_SIM_SEED), 20261215);
}

// An int key given a number no int holds is refused as an unknown parameter, with the listing,
// and the refusal names the number and the key's range. Real and bool keys take any number.
TEST(NewJournalSequenceRun, IntParameterBeyondAnIntNamesItsRange)
{
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"DOMAIN_NX = 1e18", "Unknown parameter :DOMAIN_NX (value 1e+18 out of range [20, 5000])"},
      {"DOMAIN_NY = -3e9",
       "Unknown parameter :DOMAIN_NY (value -3e+09 out of range [20, 5000])"},
      {"SIM_SEED = 1e300",
       "Unknown parameter :SIM_SEED (value 1e+300 out of range [1, 2147483647])"},
      {"SIM_SEED = 2147483648",
       "Unknown parameter :SIM_SEED (value 2.14748e+09 out of range [1, 2147483647])"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    EXPECT_EQ(rig.run(one_sequence("LAUNCH_IT = 5\n" + std::string(c.line) + "\n")),
              STE_INIT_ERROR)
        << c.line;
    EXPECT_EQ(lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR}),
              (Lines{error(c.error), error("Problem with simulator action: launch")}))
        << c.line;
    EXPECT_TRUE(rig.simulator().calls.empty()) << c.line << ": nothing runs after it";
  }
  // A real key and a bool key take a number beyond an int: both are applied (the range check of
  // the initialisation then refuses the width).
  BatchRunRig rig;
  rig.run(one_sequence("LAUNCH_IT = 5\nCHNL_WIDTH = 1e18\nAV_LV_OB = 1e18\n"));
  Lines const& lines = rig.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), continued("  AV_LV_OB = 1e+18")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), continued("  CHNL_WIDTH = 1e+18")), lines.end());
  EXPECT_EQ(rig.simulator().getParameters()->getParamDouble("CHNL_WIDTH"), 1e18);
  EXPECT_TRUE(rig.simulator().getParameters()->getParamBool("AV_LV_OB"));
}

TEST(NewJournalSequenceRun, AdvancedSettingsGivenAndReturned)
{
  // Six settings return to their defaults in every sequence that does not give them; the four
  // reals are set only when given, so a later sequence keeps them.
  BatchRunRig rig;
  ASSERT_TRUE(rig.load(one_sequence(
      "LAUNCH_IT = 1\nSINUOSITY_INTERVAL = 7\nCURVATURE_PTS_NB = 5\nSCOUR_FACTOR = 2\n"
      "FRICTION_COEFF = 0.5\nCONCENTRATION = 0.25\nBANK_EROD_COEFF = 0\n"
      "COND_MIG_WELLS_FACTOR = 3\nVARIABLE_SAND_GRAIN = 1\nCOND_AV_WELLS = 0\n"
      "COND_WELLS_NEW_ALGO = 0\n")));
  NewJournalSequence first = rig.file().sequences()[0];
  ASSERT_EQ(first.launch(&rig.file()), STE_NO_ERROR);
  iParameters const& p = *rig.simulator().getParameters();
  EXPECT_EQ(p.sinuoInterval(), 7u);
  EXPECT_EQ(p.curvaturePointsNumber(), 5);
  EXPECT_EQ(p.getScourFactor(), 2);
  EXPECT_EQ(p.getFrictionCoeff(), 0.5);
  EXPECT_EQ(p.getConcentration(), 0.25);
  EXPECT_EQ(p.getBankErodCoeff(), 0);
  EXPECT_EQ(p.getCondMigWellsFactor(), 3);
  EXPECT_TRUE(p.usingVariablePBGrainsize());
  EXPECT_FALSE(p.usingCondAvWells());
  EXPECT_FALSE(p.usingCondNewAlgo());

  NewJournalSequence later(&rig.simulator());
  std::istringstream in("LAUNCH_IT = 1\nBANK_EROD_COEFF = -1\n");
  std::string line;
  ASSERT_TRUE(later.load(in, line, 1, false));
  ASSERT_EQ(later.launch(&rig.file()), STE_NO_ERROR);
  EXPECT_EQ(p.sinuoInterval(), 1u);
  EXPECT_EQ(p.curvaturePointsNumber(), 3);
  EXPECT_EQ(p.getScourFactor(), 2);
  EXPECT_EQ(p.getFrictionCoeff(), 0.5);
  EXPECT_EQ(p.getConcentration(), 0.25);
  EXPECT_EQ(p.getBankErodCoeff(), 0) << "a negative coefficient is not applied";
  EXPECT_EQ(p.getCondMigWellsFactor(), QV_UNKNOWN_INT_VALUE);
  EXPECT_FALSE(p.usingVariablePBGrainsize());
  EXPECT_TRUE(p.usingCondAvWells());
  EXPECT_TRUE(p.usingCondNewAlgo());
}

TEST(NewJournalSequenceRun, NexusRefusedForcedAndGridWarning)
{
  // A target out of range without FORCE_SIMU: the inference's report, 2, nothing changed.
  {
    BatchRunRig refused;
    EXPECT_EQ(refused.run(one_sequence("LAUNCH_IT = 1\nNEXUS_HMAX = 5\nNEXUS_ISBX = 500\n"
                                       "NEXUS_SAND = 30\n")),
              STE_INIT_ERROR);
    ASSERT_FALSE(refused.lines().empty());
    EXPECT_EQ(refused.lines()[0], error("Error calculating Nexus:\n" + MeanderCalculator::_msg));
    EXPECT_NE(MeanderCalculator::_msg.find("Following parameters are out of range:"),
              std::string::npos);
    EXPECT_NE(MeanderCalculator::_msg.find("Sandbodies extension index (500)"), std::string::npos);
  }
  // With FORCE_SIMU the same report is a warning and the batch goes on. The second sequence's
  // inference is in range: its call empties the report, so no stale warning shows (and, as a
  // later sequence, it may not change the grid).
  {
    BatchRunRig forced;
    const int result = forced.run(
        batch_head(TL_WARNING, "FORCE_SIMU = 1\n") +
        "LAUNCH_IT = 1\nNEXUS_HMAX = 5\nNEXUS_ISBX = 500\nNEXUS_SAND = 30\nNEXUS_GRID = 0\n"
        "[NEW_SEQ]\nLAUNCH_IT = 1\nNEXUS_HMAX = 5\nNEXUS_ISBX = 80\nNEXUS_SAND = 30\n");
    EXPECT_EQ(result, STE_NO_ERROR);
    const Lines warnings = lines_led_by_any(forced.lines(), {TRACE_PREFIX_WARNING});
    ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(forced.lines());
    EXPECT_EQ(warnings[0].rfind(warning("Consistency errors: batch continues (FORCE_SIMU = 1):\n"
                                        "Following parameters are out of range:")
                                    .substr(0, 80),
                                0),
              0u);
    EXPECT_NE(warnings[0].find("(500)"), std::string::npos);
    EXPECT_EQ(warnings[1], warning("Nexus cannot update grid (simulation is started, please use "
                                   "NEXUS_GRID = 0)"));
    EXPECT_FALSE(forced.file().sequences()[1].nexus_params().adapt_grid);
    EXPECT_EQ(forced.simulator().getParameters()->getParamDouble("CHNL_MAX_DEPTH"), 5);
  }
}

TEST(NewJournalSequenceRun, NeqsusNamesItself)
{
  BatchRunRig rig;
  EXPECT_EQ(rig.run(batch_head(TL_INFO) + "LAUNCH_IT = 1\nNEQSUS_HMAX = 5\nNEQSUS_ISBX = 80\n"
                                          "NEQSUS_SAND = 30\nNEQSUS_GRID = 0\n[NEW_SEQ]\n"
                                          "LAUNCH_IT = 1\nNEQSUS_HMAX = 0.01\n"),
            STE_INIT_ERROR);
  Lines const& lines = rig.lines();
  EXPECT_TRUE(has_line(lines, info("Calculating Neqsus for MaxDepth = 5, SandBodyIndex = 80, "
                                   "NetToGross = 30")));
  EXPECT_TRUE(has_line(lines, warning("Neqsus cannot update grid (simulation is started, please "
                                      "use NEQSUS_GRID = 0)")));
  EXPECT_TRUE(has_line(lines, error("Error calculating Neqsus:\n" + MeanderCalculator::_msg)));
}

TEST(NewJournalSequenceRun, InputsThatFail)
{
  // Each row: the sequence's lines, a file removed after the load or an operation that fails,
  // and the error that ends the sequence with 2.
  struct Case {
    const char* lines;
    const char* removed;  // "" none
    const char* failing;  // "" none
    std::string message;
  };
  const Case cases[] = {
      {"EMAP_FILE = e.t2q\n", "e.t2q", "",
       "Cannot read erodibility map from input file: e.t2q:\n"},
      {"EMAP_FILE = e.t2q\n", "", "loadEMap", "Error loading erodibility map from file: e.t2q"},
      {"", "", "loadEMapFromCst", "Error loading erodibility map"},
      {"TECTO_FILE = k.t2q\n", "k.t2q", "",
       "Cannot read tectonic deformation map from input file: k.t2q:\n"},
      {"TECTO_FILE = k.t2q\n", "", "loadTectoMap",
       "Error loading tectonic deformation map from file: k.t2q"},
      {"NEW_TOPO = t.t2q\n", "t.t2q", "", "Cannot read topography from input file: t.t2q:\n"},
      {"NEW_TOPO = t.t2q\n", "", "replaceTopo", "Error replacing topography from file: t.t2q"},
      {"NEW_CL_FILE = c.txt\n", "", "", "Cannot read centerline from input file: c.txt\n"},
      {"NEW_CL_POINT = 5.5 ; 7\n", "", "replaceCenterlineFromPoint",
       "Error replacing centerline from point: 5.5 7"},
      {"ZUL_FILE = z.t2q\n", "z.t2q", "",
       "Cannot read upper limit topography from input file: z.t2q:\n"},
      {"ZUL_FILE = z.t2q\n", "", "loadUpperLimit",
       "Error loading upper limit topography from file: z.t2q"},
      {"ZUL_TOPO = 4\n", "", "loadUpperLimitFromCst", "Error loading constant upper limit"},
      {"SNAP_LOAD_DIR = snap\n", "", "load", "Error loading snapshot"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    for (const char* name : {"e.t2q", "k.t2q", "t.t2q", "z.t2q"}) rig.write_surface(name, 1);
    write_text(rig.dir(), "c.txt", "not a centerline\n");
    fs::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "");
    ASSERT_TRUE(rig.load(one_sequence(std::string("LAUNCH_IT = 3\n") + c.lines))) << c.lines;
    if (*c.removed != '\0') fs::remove(rig.dir().path(c.removed));
    if (*c.failing != '\0') rig.simulator().failing.insert(c.failing);
    EXPECT_EQ(rig.file().launch(), STE_INIT_ERROR) << c.lines;
    const Lines errors = lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR});
    ASSERT_EQ(errors.size(), 2u) << c.lines << ::testing::PrintToString(rig.lines());
    // A file read failure carries the grid's reason after the colon and line break.
    EXPECT_EQ(errors[0].substr(0, std::string(TRACE_PREFIX_ERROR).size() + c.message.size()),
              TRACE_PREFIX_ERROR + c.message)
        << c.lines;
    EXPECT_TRUE(rig.simulator().calls_of("newSequence").empty()) << c.lines;
  }
}

TEST(NewJournalSequenceRun, ARefusedSnapshotGivesItsReason)
{
  // The simulator's last message after a refused load is appended to the batch's error.
  struct Case {
    const char* name;
    std::string reason;
    std::string message;
  };
  const std::string reason =
      "Cannot load simulation from folder snap: dyparams.txt: AGE=-5 below 0";
  const Case cases[] = {
      {"a reason", reason, "Error loading snapshot: " + reason},
      {"none", "", "Error loading snapshot"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    fs::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "");
    rig.simulator().failing.insert("load");
    rig.simulator().keep_message(c.reason);
    EXPECT_EQ(rig.run(one_sequence("SNAP_LOAD_DIR = snap\nLAUNCH_IT = 3\n")), STE_INIT_ERROR)
        << c.name;
    const Lines errors = lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR});
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(errors[0], error(c.message)) << c.name;
  }
}

// --- On the real simulator ---------------------------------------------------------------------

namespace {

// Runs text as "a.batch" from folder on a new real simulator: the result, the messages in lines.
int run_real_batch(ScratchDir const& folder, std::string const& text, Lines& lines)
{
  write_text(folder, "a.batch", text);
  CurrentDir inside(folder);
  SimulatorPtr simulator = create_simulator();
  TraceCapture capture(*simulator->getTracer());
  const int result = simulator->launchBatch("a.batch");
  lines = capture.lines();
  return result;
}

// A run of the batch fixtures' 20 x 20 nodes saved into folder/snap after 10 iterations: a
// fluvial overbank run (channel, floods) or a draping one.
void save_small_snapshot(ScratchDir const& folder, bool overbank)
{
  SimulatorPtr s = create_simulator();
  s->getTracer()->setTraceLevel(TL_NONE);
  iParameters& p = *s->getParameters();
  for (auto const& [key, value] : {std::pair<char const*, double>{KEY_DOMAIN_NX, 20},
                                   {KEY_DOMAIN_NY, 20},
                                   {KEY_DOMAIN_DX, 10},
                                   {KEY_DOMAIN_DY, 10},
                                   {KEY_SIM_SEED, 1717},
                                   {KEY_AG_TYPE, overbank ? AGG_OB : AGG_DR}})
    p.setParam(key, value);
  ASSERT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  ASSERT_EQ(s->launch(10), STE_NO_ERROR) << s->getLastMessage();
  fs::create_directories(folder.path("snap"));
  ASSERT_TRUE(s->save(folder.path("snap")));
}

// The outputs the batches below ask for after their run: a final topography, a grid export every
// 3 iterations (the first at 20000001 for a run from 20000000) and a snapshot.
const std::string outputs_global = "TOPO_FILE = topo.t2q\nT2Q_IT = 3\nT2Q_DZ = 1\nT2Q_FACIES = 1\n";

// The files and folders of folder, by name.
Lines names_in(ScratchDir const& folder)
{
  Lines names;
  for (auto const& entry : fs::directory_iterator(folder.path("")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Variable point-bar grain size switched on by a sequence whose run starts by changing the channel
// (lowered to a new depth, re-created at a new width or from a new centerline): the point bars of
// that first change are laid on the footprint recorded without the switch, by the sequence before
// or by the restore of a snapshot.
// Each of these batches used to end on "levels.size() == nodes.size() && sides.size() ==
// nodes.size() && flows.size() == nodes.size() failed at [src/kernel/Domain.cpp, line: 425]"
// (exit 1; exit 2 for the new centerline); each now runs to its end. The default grid, keys
// within their ranges, no FORCE_SIMU.
TEST(NewJournalSequenceRun, VariableGrainSizeSwitchedOnWithAChangeOfTheChannelRuns)
{
  struct Case {
    const char* name;
    std::string global;
    std::string first;  // the keys of the first sequence (LAUNCH_IT = 1)
    std::string later;  // the later sequences, whole; "snap" holds a run of one iteration
  };
  const std::string on = "[NEW_SEQ]\nLAUNCH_IT = 10\nVARIABLE_SAND_GRAIN = 1\n";
  const Case cases[] = {
      {"width", "", "", on + "CHNL_WIDTH = 40\n"},
      {"depth", "", "", on + "CHNL_MAX_DEPTH = 4\n"},
      {"turbidite depth", "USE_TURBIDITE = 1\n", "", on + "CHNL_MAX_DEPTH = 50\n"},
      {"NEW_CL_POINT", "", "", on + "NEW_CL_POINT = 1000;1000\n"},
      {"NEW_CL_FILE", "", "", on + "NEW_CL_FILE = snap/centerline.txt\n"},
      // The restore re-creates the channel from the snapshot's centerline before the sequence's
      // switch applies, with the switch off (no file of a snapshot holds VARIABLE_SAND_GRAIN):
      // its recorded footprint has no levels, sides and flows, whatever the batch that saved it
      // or the sequence before set. The new depth then lowers the channel at the run's start.
      {"a restore, the switch on in the restoring sequence, a new depth", "", "",
       "[NEW_SEQ]\nLAUNCH_IT = 10\nSNAP_LOAD_DIR = snap\nVARIABLE_SAND_GRAIN = 1\n"
       "CHNL_MAX_DEPTH = 4\n"},
      {"on, off, on again", "", "VARIABLE_SAND_GRAIN = 1\n",
       "[NEW_SEQ]\nLAUNCH_IT = 10\nCHNL_MAX_DEPTH = 4\n" + on + "CHNL_MAX_DEPTH = 3\n"},
  };
  for (Case const& c : cases) {
    ScratchDir folder;
    Lines lines;
    // The snapshot restored: a batch of its own, one iteration without the switch.
    ASSERT_EQ(run_real_batch(folder,
                             "[GLOBAL]\nTRACE_LEVEL = 2\nTOPO_FILE = saved.t2q\n[NEW_SEQ]\n"
                             "LAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n",
                             lines),
              STE_NO_ERROR)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(run_real_batch(folder,
                             "[GLOBAL]\nTRACE_LEVEL = 2\nTOPO_FILE = topo.t2q\n" + c.global +
                                 "[NEW_SEQ]\nLAUNCH_IT = 1\n" + c.first + c.later,
                             lines),
              STE_NO_ERROR)
        << c.name << ::testing::PrintToString(lines);
    for (std::string const& line : lines)
      EXPECT_EQ(line.find("failed at ["), std::string::npos) << c.name << ": " << line;
    EXPECT_NE(read_file(folder.path("topo.t2q")), "") << c.name;
  }
}

TEST(NewJournalSequenceRun, AnInconsistentSnapshotStopsTheBatchWithItsReason)
{
  ScratchDir folder;
  save_small_snapshot(folder, false);
  const std::string dynamic = folder.path("snap/dyparams.txt");
  write_text(dynamic, with_line(read_file(dynamic), "AGE=", "AGE=-5"));
  Lines lines;
  EXPECT_EQ(run_real_batch(folder,
                           "[GLOBAL]\nTRACE_LEVEL = 2\n" + outputs_global +
                               "[NEW_SEQ]\nSNAP_LOAD_DIR = snap\nLAUNCH_IT = 5\n"
                               "SNAP_SAVE_DIR = after\n",
                           lines),
            STE_INIT_ERROR);
  const std::string reason = "Cannot load simulation from folder snap: dyparams.txt: AGE=-5 below 0";
  EXPECT_TRUE(has_line(lines, error("Error loading snapshot: " + reason)))
      << ::testing::PrintToString(lines);
  // The batch made topo.t2q empty when it checked its outputs; nothing has been written since.
  EXPECT_EQ(names_in(folder), (Lines{"a.batch", "snap", "topo.t2q"}));
  EXPECT_EQ(read_file(folder.path("topo.t2q")), "");
}

TEST(NewJournalSequenceRun, SequencesNoRunCanComputeStopBeforeTheirFirstIteration)
{
  // Keys within their ranges, on 20 × 20 nodes (FORCE_SIMU past the consistency rules), whose
  // run could not be computed: each was stopped mid-run on an invariant's text (the channel's
  // resampling, a deposit's bound, the network's margins); now the grid's build (init, exit 2)
  // or the sequence start (exit 6) refuses it with the keys, the value reached and the limit,
  // before any iteration: the output stays as the load made it, empty.
  struct Case {
    const char* name;
    std::string keys;
    int result;
    std::string message;
  };
  const std::string along =
      " m along the flow (CHNL_FLW_DIR 90), and a channel across it would be longer than the "
      "1e+06 m a channel of CHNL_WIDTH 30 m may be; reduce DOMAIN_DX, DOMAIN_DY or the node "
      "counts";
  const std::string constant =
      "AG_OB_DIST = 0\nAG_OB_FREQ = 1\nAG_OB_PERIOD = 1\nAG_OB_CONST = 1e30\n";
  const Case cases[] = {
      {"DOMAIN_DX 1e9", "DOMAIN_DX = 1e9\n", STE_CONSISTENCY_ERROR,
       "Simulator::newSequence : DOMAIN_DX 1e+09 m and DOMAIN_DY 10 m on 20 x 20 nodes, with "
       "margins of 0 x 36 cells: the domain measures 1.9e+10" + along},
      {"DOMAIN_DX 1e30", "DOMAIN_DX = 1e30\n", STE_CONSISTENCY_ERROR,
       "Simulator::newSequence : DOMAIN_DX 1e+30 m and DOMAIN_DY 10 m on 20 x 20 nodes, with "
       "margins of 0 x 36 cells: the domain measures 1.9e+31" + along},
      {"draping 1e30 m", "AG_TYPE = 1\n" + constant, STE_CONSISTENCY_ERROR,
       "Simulator::newSequence : AG_OB_CONST 1e+30 m (AG_OB_DIST 0, a constant) with AG_TYPE 1 "
       "(draping): every draping event would lay 1e+30 m, more than the 100000 m one deposit "
       "may lay; reduce AG_OB_CONST"},
      {"incision 1e30 m", "AG_TYPE = 4\n" + constant, STE_CONSISTENCY_ERROR,
       "Simulator::newSequence : AG_OB_CONST 1e+30 m (AG_OB_DIST 0, a constant) with AG_TYPE 4 "
       "(incision): every incision event would cut 1e+30 m, more than the 100000 m one erosion "
       "may remove; reduce AG_OB_CONST"},
      // 100 × 500 / 1 = 50000 cells: (20 + 1e5)² = 1.0004e10 nodes.
      {"margins of 100 widths of 500 m on 1 m lags",
       "DOMAIN_DX = 1\nDOMAIN_DY = 1\nCHNL_WIDTH = 500\nCHNL_MARGIN = 100\n"
       "CHNL_WAVELENGTH = 5000\n",
       STE_INIT_ERROR,
       "Simulator::init : CHNL_MARGIN 100 with CHNL_WIDTH 500 m on lags DOMAIN_DX 1 m and "
       "DOMAIN_DY 1 m: margins of 50000 x 50000 cells around 20 x 20 nodes make a grid of "
       "1.0004e+10 nodes, more than the 2147483647 a grid can index; reduce CHNL_MARGIN or "
       "CHNL_WIDTH, or enlarge DOMAIN_DX and DOMAIN_DY"},
  };
  for (Case const& c : cases) {
    ScratchDir folder;
    Lines lines;
    EXPECT_EQ(run_real_batch(folder,
                             "[GLOBAL]\nTRACE_LEVEL = 2\nFORCE_SIMU = 1\n" + outputs_global +
                                 "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\n" + c.keys +
                                 "LAUNCH_IT = 10\n",
                             lines),
              c.result)
        << c.name;
    EXPECT_TRUE(has_line(lines, error(c.message))) << c.name << ::testing::PrintToString(lines);
    EXPECT_EQ(names_in(folder), (Lines{"a.batch", "topo.t2q"})) << c.name;
    EXPECT_EQ(read_file(folder.path("topo.t2q")), "") << c.name;
  }
}

// A snapshot whose pillars and age stand at 20000000 with the last flood at 0 (edited so; every
// check of the load passes): the first flood's pelagic drape covers 20000001 iterations, at the
// fastest rate 100·1e-4 m per iteration 200000 m, twice what one deposit may lay. The run stops
// there and nothing more is written: no grid export, no topography, no snapshot of that state.
TEST(NewJournalSequenceRun, ARunStoppedByADepositBoundWritesNothingMore)
{
  ScratchDir folder;
  save_small_snapshot(folder, true);
  const std::string block = folder.path("snap/simu.dat");
  std::istringstream in(read_file(block));
  std::ostringstream out(std::ios::binary);
  DepositionSet pillar;
  for (int k = 0; k < 400; ++k) {
    ASSERT_TRUE(pillar.binary_input(in)) << k;
    pillar.age(20000000);
    pillar.binary_output(out);
  }
  write_text(block, out.str());
  const std::string dynamic = folder.path("snap/dyparams.txt");
  write_text(dynamic, with_line(with_line(read_file(dynamic), "AGE=", "AGE=20000000"), "LAST_OB=",
                                "LAST_OB=0"));

  Lines lines;
  const int result = run_real_batch(
      folder,
      "[GLOBAL]\nTRACE_LEVEL = 2\n" + outputs_global +
          "[NEW_SEQ]\nSNAP_LOAD_DIR = snap\nLAUNCH_IT = 5\nAG_OB_PEL_DRAP_INT = 100\n"
          "AG_OB_PERIOD = 1\nSNAP_SAVE_DIR = after\n",
      lines);
  EXPECT_EQ(result, STE_UNKNOWN_ERROR) << ::testing::PrintToString(lines);
  // The drape of 20000001 iterations at 100·1e-4 m each: 200000 m, refused in the user's terms,
  // with the snapshot's Poisson clock (regression: it stopped on the invariant's "... <= 100000 m
  // failed at [...]").
  const std::string stop =
      "Simulator::run : draping deposit at node (#, #): 200000 m in one deposit, more than the "
      "100000 m one deposit may lay; driven by AG_OB_PEL_DRAP_INT 100, AG_OB_FREQ 2, "
      "AG_OB_POISSON 50\n";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](std::string const& line) {
    const std::string::size_type at = line.find("Simulator::run : ");
    return at != std::string::npos && matches_numbered(line.substr(at), stop);
  }))
      << ::testing::PrintToString(lines);
  // The batch made topo.t2q empty when it checked its outputs; nothing has been written since.
  EXPECT_EQ(names_in(folder), (Lines{"a.batch", "snap", "topo.t2q"}));
  EXPECT_EQ(read_file(folder.path("topo.t2q")), "");
}

TEST(NewJournalSequenceRun, SequenceWithoutIterationsNeedsAnUpperLimitInForce)
{
  // The reader lets a sequence without LAUNCH_IT through after a snapshot, which may carry an
  // upper limit; this one carries none, and the run would never end.
  BatchRunRig rig;
  fs::create_directories(rig.dir().path("snap"));
  write_text(rig.dir(), "snap/params.txt", "");
  EXPECT_EQ(rig.run(batch_head(TL_WARNING) + "SNAP_LOAD_DIR = snap\n"), STE_INIT_ERROR);
  EXPECT_EQ(rig.lines(),
            (Lines{continued("  AG_TYPE = 1"), continued("  DOMAIN_DX = 10"),
                   continued("  DOMAIN_DY = 10"), continued("  DOMAIN_NX = 20"),
                   continued("  DOMAIN_NY = 20"),
                   error("Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)"),
                   error("Problem with simulator action: launch")}));
  EXPECT_TRUE(rig.simulator().calls_of("run").empty());
}

TEST(NewJournalSequenceRun, LaunchItThatIsNoCountNeedsAnUpperLimitInForce)
{
  // A LAUNCH_IT that is no count asks for a run until the upper limit, and is named with its
  // value when there is none.
  BatchRunRig negative;
  fs::create_directories(negative.dir().path("snap"));
  write_text(negative.dir(), "snap/params.txt", "");
  EXPECT_EQ(negative.run(batch_head(TL_ERROR) + "SNAP_LOAD_DIR = snap\nLAUNCH_IT = -5\n"),
            STE_INIT_ERROR);
  EXPECT_EQ(negative.lines(),
            (Lines{continued("  AG_TYPE = 1"), continued("  DOMAIN_DX = 10"),
                   continued("  DOMAIN_DY = 10"), continued("  DOMAIN_NX = 20"),
                   continued("  DOMAIN_NY = 20"),
                   error("Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): "
                         "LAUNCH_IT value -5 out of range [1, 2147483646]"),
                   error("Problem with simulator action: launch")}));
}

TEST(NewJournalSequenceRun, RestoredFirstSequenceIgnoresBatchWellsAndBasement)
{
  BatchRunRig rig;
  fs::create_directories(rig.dir().path("snap"));
  write_text(rig.dir(), "snap/params.txt", "");
  rig.write_surface("b.t2q", 0);
  ASSERT_TRUE(stacked_core(0, {{FACIES_PB_ID, 2.0}}, 50, 50).write(rig.dir().path("w.tvk"), "w"));
  rig.simulator().load_age = 40;
  const int result = rig.run("[GLOBAL]\nSTATS_IT = 10\nTRACE_LEVEL = 3\nWELL_FILE = w.tvk\n"
                             "WELL_NAME = w\nBASEMENT_TOPO = b.t2q\n[NEW_SEQ]\n"
                             "SNAP_LOAD_DIR = snap\nLAUNCH_IT = 10\n");
  EXPECT_EQ(result, STE_NO_ERROR);
  EXPECT_EQ(rig.lines(), (Lines{warning("Batch wells and basement are ignored: the simulation is "
                                        "restored from snap")}));
  EXPECT_EQ(rig.simulator().calls,
            (Lines{"load(snap)", "loadEMapFromCst(" + streamed_text(
                                     rig.simulator().getParameters()->getParamDouble("EROD_COEF")) +
                                     ")",
                   "checkConsistency()", "newSequence()", "run(10)", "endSequence()"}));
}

TEST(NewJournalSequenceRun, ConsistencyCodes)
{
  struct Case {
    int code;
    bool force;
    int result;
    Lines warnings;
  };
  const Case cases[] = {
      {STE_CONSISTENCY_WARN, false, STE_NO_ERROR,
       {warning("Ignoring consistency warnings... Batch continues!")}},
      {STE_CONSISTENCY_ERROR, true, STE_NO_ERROR,
       {warning("Consistency errors!... Batch continues (FORCE_SIMU=1)!")}},
      {STE_CONSISTENCY_ERROR, false, STE_CONSISTENCY_ERROR,
       {warning("Consistency errors!... Batch stops!"),
        warning("Use FORCE_SIMU = 1 if you want to ignore consistency errors")}},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    rig.simulator().codes["checkConsistency"] = c.code;
    EXPECT_EQ(rig.run(batch_head(TL_WARNING, c.force ? "FORCE_SIMU = 1\n" : "") +
                      "LAUNCH_IT = 3\n"),
              c.result)
        << c.code;
    EXPECT_EQ(lines_led_by_any(rig.lines(), {TRACE_PREFIX_WARNING}), c.warnings) << c.code;
    EXPECT_EQ(rig.simulator().calls_of("run").size(), c.result == STE_NO_ERROR ? 1u : 0u);
  }
}

TEST(NewJournalSequenceRun, SimulatorActionsThatFail)
{
  // Each row: the operation, its code, what the sequence calls, and the error line; the last
  // message of the simulator follows as a continuation line.
  struct Case {
    const char* operation;
    int code;
    Lines calls;
    const char* message;
  };
  const Case cases[] = {
      {"newSequence", STE_NOT_READY, {"newSequence()"},
       "Problem with simulator action: New Sequence Preparation"},
      // A failed run is not ended.
      {"run", STE_STOPPED, {"newSequence()", "run(3)"}, "Problem with simulator action: Sequence Run"},
      {"endSequence", STE_UNKNOWN_ERROR, {"newSequence()", "run(3)", "endSequence()"},
       "Problem with simulator action: Sequence Termination"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    ScriptedSimulator& s = rig.simulator();
    s.codes[c.operation] = c.code;
    s.keep_message("the reason");
    EXPECT_EQ(rig.run(one_sequence("LAUNCH_IT = 3\nSNAP_SAVE_DIR = snap\n")), c.code)
        << c.operation;
    Lines calls = s.calls;
    calls.erase(calls.begin(), calls.begin() + 2);  // loadEMapFromCst, checkConsistency
    EXPECT_EQ(calls, c.calls) << c.operation;
    const Lines expected = {error(c.message), continued("the reason"),
                            error("Problem with simulator action: launch"),
                            continued("the reason")};
    EXPECT_EQ(lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR,
                                             TRACE_PREFIX_CONTINUATION + std::string("the")}),
              expected)
        << c.operation;
  }

  // An upper limit reached before the first iteration runs nothing and ends the sequence.
  {
    BatchRunRig reached;
    reached.simulator().codes["newSequence"] = STE_ZUL_REACHED;
    EXPECT_EQ(reached.run(one_sequence("LAUNCH_IT = 3\n")), STE_NO_ERROR);
    EXPECT_EQ(reached.simulator().calls_of("run").size(), 0u);
    EXPECT_EQ(reached.simulator().calls_of("endSequence").size(), 1u);
  }
}

TEST(NewJournalSequenceRun, ChunksAndPeriodicExports)
{
  // Each row: the sequences, the age at which the upper limit stops a run, the run calls and the
  // periodic grid files written (interval 100, ages counted over the whole batch).
  struct Case {
    const char* name;
    const char* sequences;
    unsigned int limit;
    Lines runs;
    Lines exports;
  };
  const Case cases[] = {
      {"250 then 100", "LAUNCH_IT = 250\n[NEW_SEQ]\nLAUNCH_IT = 100\n", UINT_MAX,
       {"run(100)", "run(100)", "run(50)", "run(50)", "run(50)"},
       {"a_000100.t2q", "a_000200.t2q", "a_000300.t2q"}},
      // A start on a multiple exports at once, rewriting that age's file.
      {"start at 200", "LAUNCH_IT = 200\n[NEW_SEQ]\nLAUNCH_IT = 100\n", UINT_MAX,
       {"run(100)", "run(100)", "run(0)", "run(100)"},
       {"a_000100.t2q", "a_000200.t2q", "a_000300.t2q"}},
      // Without LAUNCH_IT the run is cut at each multiple until the upper limit ends a chunk.
      {"until the limit", "ZUL_TOPO = 30\n", 350,
       {"run(100)", "run(100)", "run(100)", "run(100)"},
       {"a_000100.t2q", "a_000200.t2q", "a_000300.t2q"}},
      {"limit inside a chunk", "LAUNCH_IT = 400\n", 150, {"run(100)", "run(100)"},
       {"a_000100.t2q"}},
      {"limit on a multiple", "ZUL_TOPO = 30\n", 200, {"run(100)", "run(100)"},
       {"a_000100.t2q", "a_000200.t2q"}},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    rig.simulator().limit_age = c.limit;
    const int result =
        rig.run(batch_head(TL_WARNING, "T2Q_IT = 100\nT2Q_DZ = 1\nT2Q_FACIES = 1\n"
                                       "T2Q_ZBOT = -5\nT2Q_ZTOP = 5\n") +
                c.sequences);
    EXPECT_EQ(result, STE_NO_ERROR) << c.name << ::testing::PrintToString(rig.lines());
    EXPECT_EQ(rig.simulator().calls_of("run"), c.runs) << c.name;
    Lines written;
    for (auto const& entry : fs::directory_iterator(rig.dir().path("")))
      if (entry.path().extension() == ".t2q") written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.exports) << c.name;
  }
}

// A periodic block that cannot be written stops the run of its sequence at its age; the sequence
// is still ended, summarised and finished (its erase), the later sequences run and the
// end-of-batch exports are written, and the batch ends with 1, without "End of batch!".
// (Regression: the failure ended the sequence with 1, which skipped every later sequence and
// export and left the topography as the empty file made at load.)
TEST(NewJournalSequenceRun, FailedPeriodicExportStopsTheRunOfItsSequenceAndFailsTheBatch)
{
  BatchRunRig rig;
  // A folder in the way of the export at age 200.
  fs::create_directories(rig.dir().path("a_000200.t2q"));
  const int result =
      rig.run(batch_head(TL_INFO, "T2Q_IT = 100\nT2Q_DZ = 1\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\n"
                                  "T2Q_ZTOP = 5\nTOPO_FILE = t.t2q\n") +
              "LAUNCH_IT = 500\nERASE_FACIES_FK = 1\n[NEW_SEQ]\nLAUNCH_IT = 150\n");
  EXPECT_EQ(result, STE_UNKNOWN_ERROR);
  ScriptedSimulator const& s = rig.simulator();
  const std::string emap =
      "loadEMapFromCst(" + streamed_text(s.getParameters()->getParamDouble("EROD_COEF")) + ")";
  // The first sequence stops at 200 (exports 100 done, 200 failed) and is ended and finished.
  // The second starts on the multiple 200: run(0) and its export, which fails again and stops
  // it at once. Then the topography.
  EXPECT_EQ(s.calls, (Lines{emap, "checkConsistency()", "newSequence()", "run(100)", "run(100)",
                            "endSequence()", "eraseFaciesFake(1)", emap, "checkConsistency()",
                            "newSequence()", "run(0)", "endSequence()",
                            "saveTopo(t.t2q, 0, +Y +X +Z, 1, 2147483647)"}));
  const Lines errors = lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR});
  ASSERT_EQ(errors.size(), 4u) << ::testing::PrintToString(rig.lines());
  for (std::size_t k : {0u, 2u})
    EXPECT_EQ(errors[k].rfind(TRACE_PREFIX_ERROR + std::string("Error while writing simulation"),
                              0),
              0u)
        << errors[k];
  EXPECT_EQ(errors[1], error("Cannot save the simulation in T2Q file"));
  EXPECT_EQ(errors[3], error("Cannot save the simulation in T2Q file"));
  // Both sequences summarised, the batch's end reached, its success not claimed.
  const Lines infos = lines_led_by_any(rig.lines(), {TRACE_PREFIX_INFO});
  for (char const* line : {"End of sequence #0", "End of sequence #1", "End of the simulation..."})
    EXPECT_NE(std::find(infos.begin(), infos.end(), traced_line(TL_INFO, line)), infos.end())
        << line;
  EXPECT_EQ(std::find(infos.begin(), infos.end(), traced_line(TL_INFO, "End of batch!")),
            infos.end());
  EXPECT_TRUE(fs::exists(rig.dir().path("a_000100.t2q")));
}

TEST(NewJournalSequenceRun, AgesBeyondTheIntRange)
{
  // A restored age of 2e9 plus LAUNCH_IT 2e9 is beyond an int: one run of 2e9 iterations.
  {
    BatchRunRig rig;
    fs::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "");
    rig.simulator().load_age = 2000000000u;
    EXPECT_EQ(rig.run(one_sequence("SNAP_LOAD_DIR = snap\nLAUNCH_IT = 2000000000\n")),
              STE_NO_ERROR);
    EXPECT_EQ(rig.simulator().calls_of("run"), (Lines{"run(2000000000)"}));
    EXPECT_EQ(rig.simulator().getAge(), 4000000000u);
  }
  // Without LAUNCH_IT and periodic exports a run asks the largest int at a time.
  {
    BatchRunRig unlimited;
    unlimited.simulator().limit_age = 5;
    EXPECT_EQ(unlimited.run(one_sequence("ZUL_TOPO = 3\n")), STE_NO_ERROR);
    EXPECT_EQ(unlimited.simulator().calls_of("run"), (Lines{"run(2147483647)"}));
  }
}

TEST(NewJournalSequenceRun, EraseAndSnapshotFailures)
{
  struct Case {
    const char* name;
    std::vector<std::string> failing;
    const char* folder;
    int result;
    Lines errors;
    bool saved;
  };
  const Case cases[] = {
      // The save after a failed erase still happens.
      {"erase", {"eraseFacies"}, "snap", STE_UNKNOWN_ERROR, {error("Cannot erase facies")}, true},
      {"fake erase", {"eraseFaciesFake"}, "snap", STE_UNKNOWN_ERROR,
       {error("Cannot (fake) erase facies")}, true},
      // (The parent, there when the load checked it, goes before the run.) Regression: the
      // first line went to standard output without its level or its cause.
      {"folder", {}, "missing/snap", STE_UNKNOWN_ERROR,
       {error("Cannot create directory missing/snap: No such file or directory"),
        error("Cannot create the snapshot directory")},
       true},
      {"save", {"save"}, "snap", STE_UNKNOWN_ERROR, {error("Cannot save the snapshot")}, true},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    for (std::string const& op : c.failing) rig.simulator().failing.insert(op);
    const bool parent_goes = std::string(c.name) == "folder";
    if (parent_goes) fs::create_directories(rig.dir().path("missing"));
    ASSERT_TRUE(rig.load(one_sequence(std::string("LAUNCH_IT = 3\nERASE_FACIES = 1\n"
                                                  "ERASE_FACIES_FK = 2\nSNAP_SAVE_DIR = ") +
                                      c.folder + "\n")))
        << c.name;
    if (parent_goes) fs::remove(rig.dir().path("missing"));
    ::testing::internal::CaptureStdout();
    const int result = rig.file().launch();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result) << c.name;
    Lines errors = lines_led_by_any(rig.lines(), {TRACE_PREFIX_ERROR});
    ASSERT_FALSE(errors.empty()) << c.name;
    errors.pop_back();  // the batch's own line
    EXPECT_EQ(errors, c.errors) << c.name;
    EXPECT_EQ(rig.simulator().calls_of("save").size(), c.saved ? 1u : 0u) << c.name;
    EXPECT_EQ(out, "") << c.name;
  }
}

TEST(NewJournalSequenceRun, ForecastsAndSummary)
{
  {
    BatchRunRig rig;
    rig.simulator().forecast_aggradation = 0.0012346;
    ASSERT_EQ(rig.run(batch_head(TL_INFO) + "LAUNCH_IT = 30\n"), STE_NO_ERROR);
    // 100 × 0.3746 = 37.46 → "37" (2 digits); 10000 × 0.0012346 = 12.346 → "12.35" (4 digits);
    // 10000 × 0.5 = 5000; 100 × 0.123 = 12.3 → "12"; 10000 × 0.00042 = 4.2.
    const Lines wanted = {
        info("Launching sequence #0..."),
        continued("  Forecast Net to Gross (%): 37"),
        continued("  Forecast Aggradation Rate (m/10000 it): 12.35"),
        continued("  Forecast Migration Rate (m/10000 it): 5000"),
        info("End of sequence #0"),
        continued("  Global Net to Gross (%): 12"),
        continued("  Oldest Age (# it): 30"),
    };
    Lines const& lines = rig.lines();
    auto at = std::find(lines.begin(), lines.end(), wanted[0]);
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(Lines(at, at + 4), Lines(wanted.begin(), wanted.begin() + 4));
    at = std::find(lines.begin(), lines.end(), wanted[4]);
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 6);
    EXPECT_EQ(Lines(at, at + 3), Lines(wanted.begin() + 4, wanted.end()));
    EXPECT_EQ(at[3].rfind(continued("  Mean Topography (m): ").substr(0, 38), 0), 0u);
    EXPECT_EQ(at[4], continued("  Global Aggradation Rate (m/10000 it): 4.2"));
    EXPECT_EQ(at[5], continued("  Mean Sand Bodies Extension Index: 85"));
    // Five lines: the summary ends there (the next line is no continuation of it).
    EXPECT_TRUE(lines.end() - at == 6 || at[6].rfind(TRACE_PREFIX_CONTINUATION, 0) != 0)
        << at[6];
  }
  // Values that cannot be computed are written as the stream writes them at that precision.
  {
    BatchRunRig undefined;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    undefined.simulator().forecast_sand = nan;
    undefined.simulator().forecast_aggradation = inf;
    undefined.simulator().forecast_migration = -inf;
    undefined.simulator().sand_proportion = nan;
    undefined.simulator().aggradation_rate = inf;
    ASSERT_EQ(undefined.run(batch_head(TL_INFO) + "LAUNCH_IT = 30\n"), STE_NO_ERROR);
    for (char const* line :
         {"  Forecast Net to Gross (%): nan", "  Forecast Aggradation Rate (m/10000 it): inf",
          "  Forecast Migration Rate (m/10000 it): -inf", "  Global Net to Gross (%): nan",
          "  Global Aggradation Rate (m/10000 it): inf"})
      EXPECT_TRUE(has_line(undefined.lines(), continued(line))) << line;
  }
  // No sample yet: NA. Below the info level nothing of this is composed.
  {
    BatchRunRig quiet;
    quiet.simulator().mean_isbx = -1;
    ASSERT_EQ(quiet.run(batch_head(TL_INFO) + "LAUNCH_IT = 30\n"), STE_NO_ERROR);
    EXPECT_TRUE(has_line(quiet.lines(), continued("  Mean Sand Bodies Extension Index: NA")));
  }
  {
    BatchRunRig silent;
    ASSERT_EQ(silent.run(batch_head(TL_WARNING) + "LAUNCH_IT = 30\n"), STE_NO_ERROR);
    EXPECT_EQ(silent.lines().size(), 5u) << "only the five user parameter lines";
  }
}
