// The batch run on a scripted simulator: the settings of the whole batch, the first-run
// initialisation, the grid export of the deposits, the end-of-batch exports and the snapshot
// directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "BlockSampler.hpp"
#include "Core.hpp"
#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "NewJournalFile.hpp"
#include "ScriptedSimulator.hpp"
#include "SystemMemory.hpp"
#include "Tracer.hpp"
#include "iDomain.hpp"
#include "iParameters.hpp"

namespace {

Lines lines_led_by(Lines const& lines, std::string const& prefix)
{
  Lines found;
  for (std::string const& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

// A well file of a 2 m point bar under 1 m of overbank.
void write_well(BatchRunRig const& rig, std::string const& name)
{
  ASSERT_TRUE(stacked_core(0, {{FACIES_OB_ID, 1.0}, {FACIES_PB_ID, 2.0}}, 50, 50)
                  .write(rig.dir().path(name), name));
}

}  // namespace

TEST(NewJournalFileLaunch, WithoutSimulator)
{
  NewJournalFile file(nullptr);
  EXPECT_EQ(file.launch(), STE_NOT_READY);
  EXPECT_EQ(file.initialize(), STE_NOT_READY);
  EXPECT_FALSE(file.exportSimuT2Q(true));
}

TEST(NewJournalFileLaunch, SystemAndTraceLevelOfTheBatch)
{
  BatchRunRig rig;
  iParameters& p = *rig.simulator().getParameters();
  p.setParam("CHNL_WIDTH", 77);
  ASSERT_EQ(rig.run("[GLOBAL]\nSTATS_IT = 10\nUSE_TURBIDITE = 1\nTRACE_LEVEL = 1\n[NEW_SEQ]\n"
                    "LAUNCH_IT = 1\n"),
            STE_NO_ERROR);
  EXPECT_TRUE(p.usingTurbi());
  EXPECT_NE(p.getParamDouble("CHNL_WIDTH"), 77) << "the system's defaults come back";
  EXPECT_EQ(rig.simulator().getTracer()->getTraceLevel(), TL_FATAL);
  EXPECT_TRUE(rig.lines().empty());
}

TEST(NewJournalFileLaunch, StatisticsSettingsAndFilesEmptied)
{
  // The files hold this run's rows only, under one header, also when the first sequence
  // restores a snapshot (which appends to them).
  BatchRunRig rig;
  fs::create_directories(rig.dir().path("snap"));
  write_text(rig.dir(), "snap/params.txt", "");
  write_text(rig.dir(), "s.csv", "an earlier run's rows\n");
  write_text(rig.dir(), "c.csv", "an earlier run's rows\n");
  ASSERT_EQ(rig.run("[GLOBAL]\nSTATS_IT = 20\nSTATS_FILE = s.csv\nSTATS_PROPS = 1\nSTATS_CL = 1\n"
                    "STATS_CL_FILE = c.csv\nTRACE_LEVEL = 3\n[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n"
                    "LAUNCH_IT = 5\n"),
            STE_NO_ERROR);
  iTracer const& t = *rig.simulator().getTracer();
  EXPECT_TRUE(t.generateStatsIt());
  EXPECT_FALSE(t.generateStatsAv());
  EXPECT_TRUE(t.generateStatsProps());
  EXPECT_TRUE(t.generateCenterlineStats());
  EXPECT_EQ(t.statsInterval(), 20u);
  EXPECT_EQ(read_file(rig.dir().path("s.csv")), Tracer::stats_header(true) + "\n");
  EXPECT_EQ(read_file(rig.dir().path("c.csv")),
            std::string(Tracer::CENTERLINE_STATS_HEADER) + "\n");
}

TEST(NewJournalFileLaunch, FailingSequenceStopsTheBatch)
{
  // At trace level 1 the Error line is dropped while the last message still goes out.
  for (int level : {TL_WARNING, TL_FATAL}) {
    BatchRunRig rig;
    rig.simulator().codes["checkConsistency"] = STE_CONSISTENCY_ERROR;
    rig.simulator().keep_message("Some parameters are out of the usual range of values:");
    const int result = rig.run(batch_head(level, "T2Q_DZ = 1\nT2Q_FACIES = 1\nTOPO_FILE = t.t2q\n") +
                               "LAUNCH_IT = 5\n[NEW_SEQ]\nLAUNCH_IT = 5\n");
    EXPECT_EQ(result, STE_CONSISTENCY_ERROR);
    const Lines tail = {error("Problem with simulator action: launch"),
                        continued("Some parameters are out of the usual range of values:")};
    Lines const& lines = rig.lines();
    if (level == TL_WARNING) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(Lines(lines.end() - 2, lines.end()), tail);
    } else {
      EXPECT_EQ(lines_led_by(lines, TRACE_PREFIX_ERROR).size(), 0u);
      EXPECT_EQ(lines.back(), tail[1]);
    }
    EXPECT_TRUE(rig.simulator().calls_of("saveTopo").empty()) << "no export after a failure";
    EXPECT_EQ(read_file(rig.dir().path("a.t2q")), "") << "the block is not written";
  }
}

TEST(NewJournalFileLaunch, UpperLimitGoesOnToTheNextSequence)
{
  BatchRunRig rig;
  rig.simulator().limit_age = 30;
  EXPECT_EQ(rig.run(batch_head(TL_INFO) + "ZUL_TOPO = 5\n[NEW_SEQ]\nLAUNCH_IT = 10\n"),
            STE_NO_ERROR);
  EXPECT_EQ(rig.simulator().calls_of("run"), (Lines{"run(2147483647)", "run(10)"}));
  ASSERT_GE(rig.lines().size(), 2u);
  EXPECT_EQ(rig.lines().back(), info("End of batch!"));
  EXPECT_TRUE(has_line(rig.lines(), info("End of the simulation...")));
}

// ---- first-run initialisation ---------------------------------------------------------------

TEST(NewJournalFileLaunch, ExtractionNodesCheckedBeforeAnyWell)
{
  struct Case {
    const char* node;
    bool accepted;
  };
  const Case cases[] = {{"1;1", true}, {"20;20", true}, {"0;1", false}, {"21;1", false},
                        {"1;21", false}, {"3;0", false}};
  for (Case const& c : cases) {
    BatchRunRig rig;
    write_well(rig, "w.tvk");
    ASSERT_TRUE(rig.load(batch_head(TL_WARNING, "WELL_FILE = w.tvk\nWELL_NAME = w\nEXP_WELL = " +
                                                    std::string(c.node) + ";1e30;1e30\n") +
                         "LAUNCH_IT = 1\n"))
        << c.node;
    NewJournalSequence first = rig.file().sequences()[0];
    const int result = first.launch(&rig.file());
    EXPECT_EQ(result, c.accepted ? STE_NO_ERROR : STE_INIT_ERROR) << c.node;
    EXPECT_EQ(rig.simulator().calls_of("addWell").size(), c.accepted ? 1u : 0u) << c.node;
    if (!c.accepted) {
      const std::string node = c.node;
      EXPECT_EQ(lines_led_by(rig.lines(), TRACE_PREFIX_ERROR),
                (Lines{error("Extract well indices [" + node + "] out of range [20;20]")}))
          << c.node;
    }
  }
}

TEST(NewJournalFileLaunch, ConditioningWells)
{
  // Both announcements come first; the second well cannot be read after the load.
  {
    BatchRunRig rig;
    write_well(rig, "w1.tvk");
    write_well(rig, "w2.tvk");
    ASSERT_TRUE(rig.load(batch_head(TL_INFO, "WELL_FILE = w1.tvk\nWELL_NAME = one\n"
                                             "WELL_FILE = w2.tvk\nWELL_NAME = two\n") +
                         "LAUNCH_IT = 1\n"));
    write_text(rig.dir(), "w2.tvk", "no well here\n");
    EXPECT_EQ(rig.file().initialize(), STE_INIT_ERROR);
    const Lines wells = lines_led_by(rig.lines(), TRACE_PREFIX_INFO);
    ASSERT_GE(wells.size(), 2u);
    EXPECT_EQ(Lines(wells.begin(), wells.begin() + 2),
              (Lines{info("Adding conditioning well one"), info("Adding conditioning well two")}));
    EXPECT_EQ(rig.simulator().calls_of("addWell"), (Lines{"addWell(one)"}));
    const Lines errors = lines_led_by(rig.lines(), TRACE_PREFIX_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(TRACE_PREFIX_ERROR + std::string("Error loading well: two\n"), 0), 0u);
    EXPECT_GT(errors[0].size(), error("Error loading well: two\n").size()) << "the core's reason";
    EXPECT_FALSE(has_line(rig.lines(), info("Nexus automatic inference from input wells gives ")));
    for (std::string const& line : rig.lines())
      EXPECT_EQ(line.find("Nexus automatic inference"), std::string::npos);
  }
  // A refusal of the simulator: the simulator's own reason, the core's text empty. A second
  // call on a ready simulator does nothing.
  {
    BatchRunRig refused;
    write_well(refused, "w1.tvk");
    ASSERT_TRUE(refused.load(batch_head(TL_WARNING, "WELL_FILE = w1.tvk\nWELL_NAME = one\n") +
                             "LAUNCH_IT = 1\n"));
    refused.simulator().failing.insert("addWell");
    EXPECT_EQ(refused.file().initialize(), STE_INIT_ERROR);
    EXPECT_EQ(refused.lines(), (Lines{info("Adding conditioning well one"),
                                      error("Error loading well: one\n")}));
    refused.simulator().failing.clear();
    EXPECT_EQ(refused.file().initialize(), STE_NO_ERROR);
    EXPECT_EQ(refused.simulator().calls_of("addWell").size(), 1u);
  }
}

TEST(NewJournalFileLaunch, InferenceFromInputWellsIsOnlyReported)
{
  BatchRunRig rig;
  ASSERT_TRUE(stacked_core(0, {{FACIES_OB_ID, 3.0}}, 50, 50).write(rig.dir().path("w1.tvk"), "w"));
  ASSERT_TRUE(rig.load(batch_head(TL_INFO, "WELL_FILE = w1.tvk\nWELL_NAME = one\n") +
                       "LAUNCH_IT = 1\n"));
  const double width = rig.simulator().getParameters()->getParamDouble("CHNL_WIDTH");
  EXPECT_EQ(rig.file().initialize(), STE_NO_ERROR);
  const Lines reports = [&] {
    Lines found;
    for (std::string const& line : rig.lines())
      if (line.find("from input wells") != std::string::npos) found.push_back(line);
    return found;
  }();
  // A well without sand gives no avoidance fit: the error, then the description.
  ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(rig.lines());
  EXPECT_EQ(reports[0].rfind(error("Cannot calculate Nexus from input wells: ").substr(0, 50), 0),
            0u);
  EXPECT_EQ(reports[1].rfind(info("Nexus automatic inference from input wells gives MaxDepth = ")
                                 .substr(0, 70),
                             0),
            0u);
  EXPECT_EQ(rig.simulator().getParameters()->getParamDouble("CHNL_WIDTH"), width);
}

TEST(NewJournalFileLaunch, Basement)
{
  struct Case {
    const char* name;
    const char* file;  // written as given, "" for a T2Q surface
    const char* failing;
    int result;
    std::string message;
  };
  const Case cases[] = {
      {"t2q", "", "", STE_NO_ERROR, ""},
      {"gslib", "title\n1\nz\n1\n2\n3\n4\n", "", STE_INIT_ERROR,
       "Basement topography file must be T2Q format: b.t2q"},
      {"refused", "", "replaceTopo", STE_INIT_ERROR,
       "Cannot load basement topography from input file: b.t2q"},
      {"removed", nullptr, "", STE_INIT_ERROR, "Cannot access to basement topography file: b.t2q"},
      {"bad t2q", "T2Q_DIM=2D\nnothing else\n", "", STE_INIT_ERROR,
       "Cannot read basement topography from input file: b.t2q:\n"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    rig.write_surface("b.t2q", -3);
    ASSERT_TRUE(rig.load(batch_head(TL_WARNING, "BASEMENT_TOPO = b.t2q\nBASEMENT_FACIES = 12\n") +
                         "LAUNCH_IT = 1\n"))
        << c.name;
    if (c.file == nullptr)
      fs::remove(rig.dir().path("b.t2q"));
    else if (*c.file != '\0')
      write_text(rig.dir(), "b.t2q", c.file);
    if (*c.failing != '\0') rig.simulator().failing.insert(c.failing);
    EXPECT_EQ(rig.file().initialize(), c.result) << c.name;
    const Lines errors = lines_led_by(rig.lines(), TRACE_PREFIX_ERROR);
    if (c.message.empty()) {
      EXPECT_TRUE(errors.empty()) << c.name;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(errors[0].rfind(TRACE_PREFIX_ERROR + c.message, 0), 0u) << c.name << errors[0];
    }
    if (c.file != nullptr && *c.file == '\0') {
      EXPECT_EQ(rig.simulator().calls_of("replaceTopo"), (Lines{"replaceTopo(1, 12, 0)"}))
          << c.name;
    }
  }
}

// Regression: a T2Q_DZ too small for the export's bounds was found by the export itself, after
// the whole run. The cells are judged once the domain exists, before the first iteration, with
// the bounds the first export will take (-1: the reference elevation, the mean topography now).
TEST(NewJournalFileLaunch, BlockExportCellsAreJudgedBeforeTheRun)
{
  struct Case {
    const char* name;
    std::string keys;
    int result;
    std::string begins;  // the error, up to the reason's count
  };
  const std::string limit = " exceed the limit of 2147483647 cells\n";
  const Case cases[] = {
      {"cells that fit", "T2Q_DZ = 0.5\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\nT2Q_ZTOP = 5\n",
       STE_NO_ERROR, ""},
      {"bounds given", "T2Q_DZ = 1e-9\nT2Q_FACIES = 1\nT2Q_ZBOT = -2.5\nT2Q_ZTOP = 2.5\n",
       STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1e-09 m between T2Q_ZBOT = -2.5 m and "
       "T2Q_ZTOP = 2.5 m: "},
      {"the top of -1", "T2Q_DZ = 1e-9\nT2Q_FACIES = 1\nT2Q_ZBOT = -1000\n", STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1e-09 m between T2Q_ZBOT = -1000 m and "
       "T2Q_ZTOP = -1 ("},
      // Periodic exports take the same bounds.
      {"periodic exports", "T2Q_IT = 10\nT2Q_DZ = 1e-9\nT2Q_FACIES = 1\nT2Q_ZBOT = -2.5\n"
       "T2Q_ZTOP = 2.5\n", STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1e-09 m between T2Q_ZBOT = -2.5 m and "
       "T2Q_ZTOP = 2.5 m: "},
      // Reversed far beyond a count: said before the run too.
      {"reversed bounds", "T2Q_DZ = 1\nT2Q_FACIES = 1\nT2Q_ZBOT = 1e308\nT2Q_ZTOP = -1e308\n",
       STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1 m between T2Q_ZBOT = 1e+308 m and T2Q_ZTOP "
       "= -1e+308 m: elevation bounds 1e+308 m and -1e+308 m give -inf cells of 1 m: the top "
       "lies below the bottom"},
      {"no block export", "TOPO_FILE = t.t2q\n", STE_NO_ERROR, ""},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    ASSERT_TRUE(rig.load(batch_head(TL_WARNING, c.keys) + "LAUNCH_IT = 1\n")) << c.name;
    EXPECT_EQ(rig.file().initialize(), c.result) << c.name;
    const Lines errors = lines_led_by(rig.lines(), TRACE_PREFIX_ERROR);
    if (c.begins.empty()) {
      EXPECT_TRUE(errors.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].rfind(TRACE_PREFIX_ERROR + c.begins, 0), 0u) << c.name << "\n" << errors[0];
    if (c.name == std::string("the top of -1")) {
      EXPECT_NE(errors[0].find(" m, the mean topography now): "), std::string::npos) << errors[0];
    }
    if (c.name != std::string("reversed bounds")) {
      EXPECT_EQ(errors[0].substr(errors[0].size() - limit.size()), limit) << c.name;
    }
  }
}

// ---- grid export of the deposits --------------------------------------------------------------

TEST(NewJournalFileLaunch, GridExportNamesAndBounds)
{
  BatchRunRig rig;
  ASSERT_TRUE(rig.load(batch_head(TL_INFO, "T2Q_IT = 100\nT2Q_DZ = 0.5\nT2Q_FACIES = 1\n"
                                           "T2Q_ZBOT = -2\n") +
                       "LAUNCH_IT = 1\n"));
  NewJournalFile& file = rig.file();
  EXPECT_FALSE(file.exportSimuT2Q(true)) << "not ready";
  EXPECT_TRUE(rig.lines().empty());
  ASSERT_EQ(file.simulator()->init(false), STE_NO_ERROR);
  rig.clear_lines();
  const double top = file.simulator()->getDomain()->getMeanTopo(true);
  EXPECT_TRUE(file.exportSimuT2Q(true));
  EXPECT_TRUE(fs::exists(rig.dir().path("a_000000.t2q")));
  EXPECT_EQ(file.t2q_ztop(), top) << "-1 resolved at the first export";
  EXPECT_EQ(file.t2q_zbot(), -2) << "another value is kept";
  EXPECT_EQ(rig.lines(), (Lines{info("Saving a_000000.t2q between {-2m, " + streamed_text(top) +
                                     "m} by 0.5m...")}));
  // Later exports keep the bounds of the first; a large age takes more digits.
  rig.simulator().setAge(1234567);
  EXPECT_TRUE(file.exportSimuT2Q(true));
  EXPECT_TRUE(fs::exists(rig.dir().path("a_1234567.t2q")));
  EXPECT_EQ(file.t2q_ztop(), top);
  EXPECT_TRUE(file.exportSimuT2Q(false));
  EXPECT_TRUE(fs::exists(rig.dir().path("a")));
}

// ---- end-of-batch exports -------------------------------------------------------------------

TEST(NewJournalFileLaunch, FinalBlockTopographyAndHistogram)
{
  struct Case {
    const char* histo;
    const char* call;
  };
  const Case cases[] = {
      {"HISTO_DZ = -1\nHISTO_NZ = 10\n", "saveHistogram(h.txt, 1e+30, 10)"},
      {"HISTO_NZ = 10.9\n", "saveHistogram(h.txt, 1e+30, 10)"},
      {"HISTO_DZ = 2\n", "saveHistogram(h.txt, 2, 2147483647)"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    const int result = rig.run(batch_head(TL_INFO, std::string("T2Q_DZ = 1\nT2Q_FACIES = 1\n"
                                                               "T2Q_ZBOT = -5\nT2Q_ZTOP = 5\n"
                                                               "TOPO_FILE = t.t2q\n"
                                                               "HISTO_FILE = h.txt\n") +
                                                       c.histo) +
                               "LAUNCH_IT = 10\n");
    EXPECT_EQ(result, STE_NO_ERROR) << c.histo;
    ScriptedSimulator const& s = rig.simulator();
    EXPECT_EQ(s.calls_of("saveTopo"), (Lines{"saveTopo(t.t2q, 0, +Y +X +Z, 1, 2147483647)"}));
    EXPECT_EQ(s.calls_of("saveHistogram"), (Lines{c.call})) << c.histo;
    EXPECT_TRUE(has_line(rig.lines(), info("Saving h.txt...")));
    EXPECT_TRUE(has_line(rig.lines(), info("Saving a.t2q between {-5m, 5m} by 1m...")));
    GridReal block;
    EXPECT_TRUE(block.read(rig.dir().path("a.t2q"))) << "written once, at the end";
  }
}

namespace {

// The batch of the final-export tests: every export at the end of the run (a block, the
// topography, a slice, a histogram, an extracted well and the histograms of the input and
// extracted wells), with one input well, w.tvk, written in the rig's folder.
bool load_every_final_export(BatchRunRig& rig)
{
  write_sandy_well(rig.dir().path("w.tvk"));
  return rig.load(batch_head(TL_WARNING,
                             "T2Q_DZ = 1\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\nT2Q_ZTOP = 5\n"
                             "TOPO_FILE = t.t2q\nSLICE_Z = 1\nSLICE_FILE = s.t2q\n"
                             "HISTO_NZ = 5\nHISTO_FILE = h.txt\nEXP_WELL = 3;7;1e30;1e30\n"
                             "WELL_FILE = w.tvk\nWELL_NAME = w\n") +
                  "LAUNCH_IT = 10\n");
}

// The files that batch's exports write (the others are scripted).
const std::string final_export_files[] = {"a_inw_histo.csv", "a.t2q", "s.t2q", "w_3_7.tvk",
                                          "a_outw_histo.csv"};

}  // namespace

// Regression: an end-of-batch export that failed skipped every export after it, and the input
// wells' histogram that could not be written stopped the batch before its first iteration. Each
// row: what fails and its error; every other export is tried all the same and written (the
// scripted ones called, the files made), the batch ends with 1 and without "End of batch!".
TEST(NewJournalFileLaunch, FinalExportsThatFail)
{
  struct Case {
    const char* failing;
    const char* folder;  // made where an output goes
    std::string message;
  };
  const Case cases[] = {
      {"", "a_inw_histo.csv", "Cannot save histogram into file a_inw_histo.csv: Is a directory"},
      {"", "a.t2q", "Cannot save the simulation in a.t2q"},
      {"saveTopo", "", "Cannot save the topography in t.t2q"},
      {"", "s.t2q",
       "Cannot save the slice in s.t2q:\nCannot write grid file s.t2q: Is a directory"},
      {"saveHistogram", "", "Cannot save histogram in h.txt"},
      {"getWell", "", "Cannot retrieve the well w_3_7.tvk"},
      {"", "w_3_7.tvk",
       "Cannot save the well w_3_7.tvk\nCannot write well file w_3_7.tvk: Is a directory"},
      // Regression: the extracted wells' histogram went nowhere, the batch ending with 0.
      {"", "a_outw_histo.csv", "Cannot save histogram into file a_outw_histo.csv: Is a directory"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    ASSERT_TRUE(load_every_final_export(rig))
        << c.message;
    if (*c.folder != '\0') {
      fs::remove(rig.dir().path(c.folder));
      fs::create_directories(rig.dir().path(c.folder));
    }
    if (*c.failing != '\0') rig.simulator().failing.insert(c.failing);
    EXPECT_EQ(rig.file().launch(), STE_UNKNOWN_ERROR) << c.message;
    // Its error comes last: nothing after it failed.
    const Lines errors = lines_led_by(rig.lines(), TRACE_PREFIX_ERROR);
    ASSERT_FALSE(errors.empty()) << c.message;
    EXPECT_EQ(errors.back(), error(c.message));
    EXPECT_EQ(rig.simulator().calls_of("run"), (Lines{"run(10)"})) << c.message;
    for (const char* op : {"saveTopo", "saveHistogram", "getWell"})
      EXPECT_EQ(rig.simulator().calls_of(op).size(), 1u) << c.message << ", then " << op;
    for (std::string const& file : final_export_files) {
      // A well not retrieved writes no file, and the extracted wells' inference needs them all.
      const bool not_retrieved = std::string(c.failing) == "getWell";
      const bool unwritten =
          file == c.folder ||
          (not_retrieved && (file == "w_3_7.tvk" || file == "a_outw_histo.csv"));
      if (!unwritten) {
        EXPECT_NE(read_file(rig.dir().path(file)), "") << c.message << ", then " << file;
      }
    }
    EXPECT_FALSE(has_line(rig.lines(), info("End of batch!"))) << c.message;
  }
}

namespace {

// The write (counted from 1, each write starting its progress with a negative step) during which
// throw_at_write throws std::bad_alloc, as a writer's buffer that cannot grow does; 0: none.
int throwing_write = 0;
int writes_started = 0;
bool throw_at_write(int step)
{
  if (step < 0 && ++writes_started == throwing_write) throw std::bad_alloc();
  return true;
}

// Whether line is expected, or expected's lead and the limit clause when expected ends with
// "<limit>" (the limit in force and the memory in use, which the test cannot know).
bool line_as_expected(std::string const& line, std::string const& expected)
{
  const std::string mark = "<limit>";
  if (expected.size() < mark.size() ||
      expected.compare(expected.size() - mark.size(), mark.size(), mark) != 0)
    return line == error(expected);
  std::string lead = error(expected.substr(0, expected.size() - mark.size()));
  lead.pop_back();  // its line end
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return ends_with_limit_clause(text, lead);
}

}  // namespace

// Regression: an end-of-batch export that threw (std::bad_alloc under an address-space limit)
// skipped every export after it and ended the batch on "Simulator::launchBatch : Not enough memory
// to run the batch file ... (std::bad_alloc)". Each row: what throws (a scripted operation, or the
// n-th file write, mid-way) and the errors of the batch: its export's error, then on the next line
// what it was making, with its figures, and the limit in force with the memory in use (<limit>);
// an invariant's text as it is. Every other export is tried all the same and written, no
// temporary file is left, the batch ends with 1 and without "End of batch!".
TEST(NewJournalFileLaunch, FinalExportsThatThrow)
{
  struct Case {
    const char* name;
    const char* op;      // the scripted operation that throws, or ""
    const char* thrown;  // what it throws (ScriptedSimulator::throwing)
    int write;           // or the write that throws std::bad_alloc (throw_at_write), or 0
    const char* missing;  // the output not written, or ""
    Lines errors;
  };
  // 20 x 20 columns of 10 cells of 1 m from −5 m to 5 m.
  const std::string block_buffers = SystemMemory::in_units(
      static_cast<double>(BlockSampler::bytes_for(20, 20, 10, "+Y +X +Z", false, false)));
  const Case cases[] = {
      {"the block", "", "", 1, "a.t2q",
       {"Error in saveSimu!\nnot enough memory (std::bad_alloc) while writing 4000 cells (20 x 20 "
        "columns of 10 cells of 1 m), the export's buffers holding " +
            block_buffers + "<limit>",
        "Cannot save the simulation in a.t2q"}},
      {"the topography", "saveTopo", "bad_alloc", 0, "",
       {"Cannot save the topography in t.t2q\nnot enough memory (std::bad_alloc) for the "
        "topography of 20 x 20 nodes<limit>"}},
      {"the topography, a container", "saveTopo", "length_error", 0, "",
       {"Cannot save the topography in t.t2q\nnot enough memory (vector::reserve) for the "
        "topography of 20 x 20 nodes<limit>"}},
      {"a slice", "", "", 2, "s.t2q",
       {"Cannot save the slice in s.t2q:\nnot enough memory (std::bad_alloc) for the slice at 1 m "
        "of 20 x 20 nodes<limit>"}},
      {"the histogram", "saveHistogram", "bad_alloc", 0, "",
       {"Cannot save histogram in h.txt\nnot enough memory (std::bad_alloc) for the histogram of "
        "the sand bodies of 20 x 20 pillars holding 0 deposit units<limit>"}},
      {"the histogram, an invariant", "saveHistogram", "x > 0 failed at [Histogram.cpp, line: 1]",
       0, "", {"Cannot save histogram in h.txt\nx > 0 failed at [Histogram.cpp, line: 1]"}},
      // The inference needs every extracted well: its histogram is not written either.
      {"an extracted well", "getWell", "bad_alloc", 0, "w_3_7.tvk",
       {"Cannot retrieve the well w_3_7.tvk\nnot enough memory (std::bad_alloc) for the well at "
        "indices [3;7]<limit>"}},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    ASSERT_TRUE(load_every_final_export(rig))
        << c.name;
    if (*c.op != '\0') rig.simulator().throwing[c.op] = c.thrown;
    throwing_write = c.write;
    writes_started = 0;
    rig.simulator().getTracer()->setProgressFunction(&throw_at_write);
    EXPECT_EQ(rig.file().launch(), STE_UNKNOWN_ERROR) << c.name;
    rig.simulator().getTracer()->setProgressFunction(nullptr);
    const Lines errors = lines_led_by(rig.lines(), TRACE_PREFIX_ERROR);
    std::string all;
    for (std::string const& line : errors) all += line;
    ASSERT_EQ(errors.size(), c.errors.size()) << c.name << ":\n" << all;
    for (std::size_t k = 0; k < errors.size(); ++k)
      EXPECT_TRUE(line_as_expected(errors[k], c.errors[k])) << c.name << ":\n" << errors[k];
    for (const char* op : {"saveTopo", "saveHistogram", "getWell"})
      EXPECT_EQ(rig.simulator().calls_of(op).size(), 1u) << c.name << ", then " << op;
    const bool well_lost = std::string(c.missing) == "w_3_7.tvk";
    for (std::string const& file : final_export_files) {
      const bool unwritten =
          file == c.missing || (well_lost && file == "a_outw_histo.csv");
      EXPECT_EQ(read_file(rig.dir().path(file)).empty(), unwritten) << c.name << ", " << file;
    }
    EXPECT_EQ(staged_temporaries_in(rig.dir().path("")), Lines()) << c.name;
    EXPECT_FALSE(has_line(rig.lines(), info("End of batch!"))) << c.name;
  }
}

// Regression: what reached the batch's catch-all ended it on "Simulator::launchBatch : Not enough
// memory to run the batch file a.batch (std::bad_alloc)" alone. It now says what the batch was
// doing and at which iteration, then the limit in force with the memory in use.
TEST(NewJournalFileLaunch, WhatReachesTheCatchAllSaysWhatTheBatchWasDoing)
{
  struct Case {
    const char* op;  // the scripted operation that throws std::bad_alloc
    std::string age;
    std::string lead;
  };
  const Case cases[] = {
      {"newSequence", "0", "Simulator::launchBatch : Not enough memory to run the batch file "
                           "a.batch (std::bad_alloc) in sequence #0 at iteration 0"},
      {"endSequence", "10", "Simulator::launchBatch : Not enough memory to run the batch file "
                            "a.batch (std::bad_alloc) in sequence #0 at iteration 10"},
  };
  for (Case const& c : cases) {
    BatchRunRig rig;
    write_text(rig.dir(), "a.batch", batch_head(TL_WARNING) + "LAUNCH_IT = 10\n");
    rig.simulator().throwing[c.op] = "bad_alloc";
    EXPECT_EQ(rig.simulator().launchBatch("a.batch"), STE_UNKNOWN_ERROR) << c.op;
    std::string const& text = rig.simulator().getLastMessage();
    EXPECT_TRUE(ends_with_limit_clause(text, c.lead)) << c.op << ": " << text;
    EXPECT_EQ(lines_led_by(rig.lines(), TRACE_PREFIX_ERROR), Lines{error(text)}) << c.op;
    // Forgotten once the batch ended: a failure of the host's own says nothing of it.
    rig.simulator().run_guarded("run", "other", [] { throw std::bad_alloc(); });
    EXPECT_TRUE(ends_with_limit_clause(
        rig.simulator().getLastMessage(),
        "Simulator::run : Not enough memory (std::bad_alloc) at iteration " + c.age))
        << c.op << ": " << rig.simulator().getLastMessage();
  }
}

TEST(NewJournalFileLaunch, SlicesAtTheElevationAsked)
{
  // The default domain lies around its reference elevation; an elevation far above the deposits
  // gives no facies at any node, under the name of the elevation asked. A node without deposit
  // holds 255, the undefined facies, under the header the grid writes.
  BatchRunRig rig;
  ASSERT_EQ(rig.run(batch_head(TL_INFO, "SLICE_Z = 500\nSLICE_FILE = high.t2q\nSLICE_Z = 12.5\n"
                                        "SLICE_FILE = mid.t2q\n") +
                    "LAUNCH_IT = 10\n"),
            STE_NO_ERROR);
  EXPECT_TRUE(has_line(rig.lines(), info("Saving high.t2q at 500m...")));
  EXPECT_TRUE(has_line(rig.lines(), info("Saving mid.t2q at 12.5m...")));
  const std::string text = read_file(rig.dir().path("high.t2q"));
  EXPECT_NE(text.find("Slice_at_500.000000m"), std::string::npos);
  EXPECT_NE(read_file(rig.dir().path("mid.t2q")).find("Slice_at_12.500000m"), std::string::npos);
  GridReal slice;
  ASSERT_TRUE(slice.read(rig.dir().path("high.t2q")));
  EXPECT_EQ(slice.getNx(), 20);
  EXPECT_EQ(slice.getNy(), 20);
  for (double value : slice.get_values()) ASSERT_EQ(value, 255);
  EXPECT_NE(text.find("T2Q_UNDEFINED_1 NA\nT2Q_VALUES \n255\n255\n"), std::string::npos);
}

// A batch that fails in its run leaves the outputs as its load made them: each output the load
// created is there, empty, an earlier output keeps its content, and none is half-written or left
// under a temporary name (each is written only once its content is ready). Its statistics files
// hold their header only: the run's start truncated them, so that no row of an earlier run reads
// as its own.
TEST(NewJournalFileLaunch, FailedRunLeavesTheOutputsAsTheLoadMadeThem)
{
  BatchRunRig rig;
  write_text(rig.dir(), "t.t2q", "an earlier topography\n");
  ASSERT_TRUE(rig.load(batch_head(TL_WARNING,
                                  "T2Q_DZ = 1\nT2Q_FACIES = 1\nTOPO_FILE = t.t2q\nSLICE_Z = 1\n"
                                  "SLICE_FILE = s.t2q\nHISTO_NZ = 5\nHISTO_FILE = h.txt\n"
                                  "STATS_CL = 1\nEXP_WELL = -1;-5;1e30;1e30\n") +
                       "LAUNCH_IT = 10\n"));
  EXPECT_EQ(rig.file().launch(), STE_INIT_ERROR);
  EXPECT_EQ(lines_led_by(rig.lines(), TRACE_PREFIX_ERROR),
            (Lines{error("Extract well indices [-1;-5] out of range [20;20]"),
                   error("Problem with simulator action: launch")}));
  Lines entries;
  for (auto const& entry : fs::directory_iterator(rig.dir().path("")))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (Lines{"a.batch", "a.csv", "a.t2q", "a_centerline.csv", "a_outw_histo.csv",
                            "h.txt", "s.t2q", "t.t2q", "w_-1_-5.tvk"}));
  EXPECT_EQ(read_file(rig.dir().path("t.t2q")), "an earlier topography\n");
  EXPECT_EQ(read_file(rig.dir().path("a.csv")), Tracer::stats_header(false) + "\n");
  EXPECT_EQ(read_file(rig.dir().path("a_centerline.csv")),
            std::string(Tracer::CENTERLINE_STATS_HEADER) + "\n");
  for (std::string const& name : entries) {
    if (name != "a.batch" && name != "t.t2q" && name != "a.csv" && name != "a_centerline.csv") {
      EXPECT_EQ(read_file(rig.dir().path(name)), "") << name << " was made by the load, empty";
    }
  }
}

TEST(NewJournalFileLaunch, ExtractedWells)
{
  BatchRunRig rig;
  const int result =
      rig.run(batch_head(TL_INFO, "EXP_WELL = 3;7;-10;1e30\nEXP_WELL = 20;1;1e30;1e30\n") +
              "LAUNCH_IT = 10\n");
  EXPECT_EQ(result, STE_NO_ERROR) << "a failed inference does not fail the batch";
  EXPECT_EQ(rig.simulator().calls_of("getWell"),
            (Lines{"getWell(3, 7, -10, 1e+30)", "getWell(20, 1, 1e+30, 1e+30)"}));
  EXPECT_TRUE(has_line(rig.lines(), info("Extracting well at indices [3;7]...")));
  // The file as the TVK writer has always written it (1 m of overbank over 2 m of point bar,
  // ages 0, headed at (30, 70, 0)), byte for byte, now written through a temporary name.
  EXPECT_EQ(read_file(rig.dir().path("w_3_7.tvk")),
            "# =====================================================================\n"
            "# Well automatically extracted by Tarvo at 3,7\n"
            "# Coordinates, depth and thickness are expressed in meters\n"
            "# =====================================================================\n"
            "# \n"
            "# Well Location\n"
            "X_WELL=30.0000\n"
            "Y_WELL=70.0000\n"
            "# \n"
            "# Bottom elevation\n"
            "Z_BOTTOM=-3.0000\n"
            "# Top elevation\n"
            "Z_TOP=0.0000\n"
            "# \n"
            "# Deposits listed from top to bottom\n"
            "# Warning:\n"
            "#   Depth = bottom sample distance from top of the pillar (Z_TOP)\n"
            "ATTRIBUTE_COLUMN=1\n"
            "DEPTH_COLUMN=2\n"
            "HEIGHT_COLUMN=3\n"
            "AGE_COLUMN=4\n"
            "FACIES_ID=5\n"
            "# \n"
            "# Standard well format:\n"
            "DISCRETE_ATTRIBUTE=1\n"
            "STANDARD_FACIES=1\n"
            "# \n"
            "~Ascii\n"
            "  8  1.0000  1.0000        0   OB \n"
            "  2  3.0000  2.0000        0   PB \n");
  EXPECT_FALSE(fs::exists(rig.dir().path("w_3_7.tvk.tmp")));
  Core back;
  EXPECT_TRUE(back.read(rig.dir().path("w_20_1.tvk"), ""));
  Lines reports;
  for (std::string const& line : rig.lines())
    if (line.find("from extracted wells") != std::string::npos) reports.push_back(line);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().rfind(info("Nexus automatic inference from extracted wells gives ")
                                     .substr(0, 60),
                                 0),
            0u);
  EXPECT_EQ(rig.lines().back(), info("End of batch!"));
}

// ---- snapshot directories -------------------------------------------------------------------

TEST(NewJournalFileLaunch, CreateDirectory)
{
  BatchRunRig rig;
  write_text(rig.dir(), "file", "x");
  fs::create_directories(rig.dir().path("dir"));
  struct Case {
    const char* path;
    bool made;
    bool printed;
  };
  const Case cases[] = {
      {"dir", true, false}, {"file", true, false}, {"new", true, false},
      {"$(touch x)", true, false},  // a name like any other: nothing runs
      {"none/new", false, true},    {"", false, true},
  };
  for (Case const& c : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(NewJournalFile::createDirectory(c.path), c.made) << c.path;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              c.printed ? "Cannot create directory " + std::string(c.path) + "\n" : "")
        << c.path;
  }
  EXPECT_TRUE(fs::is_directory(rig.dir().path("new")));
  EXPECT_TRUE(fs::is_directory(rig.dir().path("$(touch x)")));
  EXPECT_FALSE(fs::exists(rig.dir().path("x")));

  // Through a tracer (the sequence run's form): nothing on standard output, the Error with the
  // system's reason.
  Tracer tracer;
  TraceCapture capture(tracer);
  const Case traced_cases[] = {{"dir", true, false}, {"newer", true, false},
                               {"none/new", false, true}, {"file/new", false, true}};
  const char* reasons[] = {"", "", "No such file or directory", "Not a directory"};
  for (std::size_t k = 0; k < std::size(traced_cases); ++k) {
    Case const& c = traced_cases[k];
    capture.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(NewJournalFile::createDirectory(c.path, &tracer), c.made) << c.path;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.path;
    EXPECT_EQ(capture.text(),
              c.printed ? traced_line(TL_ERROR, "Cannot create directory " + std::string(c.path) +
                                                    ": " + reasons[k])
                        : "")
        << c.path;
  }
  EXPECT_TRUE(fs::is_directory(rig.dir().path("newer")));
  EXPECT_EQ(fs::status(rig.dir().path("new")).permissions() & fs::perms::owner_all,
            fs::perms::owner_all);
}
