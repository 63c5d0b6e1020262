// Batch files run end to end on the real simulator (iSimulator::launchBatch), on a small draping
// grid that keeps them fast: results, messages and the files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "NewJournalFile.hpp"
#include "Topo.hpp"
#include "Tracer.hpp"
#include "iSimulator.hpp"

namespace {

// The domain keys of these batches: 20 x 20 nodes 10 m apart, draping.
const std::string small_domain =
    "DOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n";

// Every file under folder (relative names) with its bytes.
std::map<std::string, std::string> files_in(std::string const& folder)
{
  std::map<std::string, std::string> files;
  for (auto const& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = read_file(entry.path().string());
  return files;
}

// Runs the batch text as "<folder>/a.batch" from within folder on a new simulator; the result,
// and the messages in captured.
int run_in(std::string const& folder, std::string const& text, Lines* captured = nullptr)
{
  fs::create_directories(folder);
  write_text(folder + "/a.batch", text);
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  SimulatorPtr simulator = create_simulator();
  TraceCapture capture(*simulator->getTracer());
  const int result = simulator->launchBatch("a.batch");
  if (captured != nullptr) *captured = capture.lines();
  fs::current_path(back);
  return result;
}

bool has_text(Lines const& lines, std::string const& text)
{
  return std::any_of(lines.begin(), lines.end(),
                     [&](std::string const& line) { return line.find(text) != std::string::npos; });
}

// Lines of a statistics file holding its header.
int header_lines(std::string const& text)
{
  int count = 0;
  for (std::string::size_type at = text.find("Time;"); at != std::string::npos;
       at = text.find("Time;", at + 1))
    if (at == 0 || text[at - 1] == '\n') ++count;
  return count;
}

}  // namespace

TEST(NewJournalFileEndToEnd, FailuresBeforeAnyIteration)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"unknown parameter",
       "[GLOBAL]\nSTATS_IT = 10\n[NEW_SEQ]\n" + small_domain + "LAUNCH_IT = 5\nWRONG_KEY = 1\n",
       "Unknown parameter :WRONG_KEY"},
      // The node is checked before the well file is read.
      {"extraction node off the grid",
       "[GLOBAL]\nSTATS_IT = 10\nWELL_FILE = w.tvk\nWELL_NAME = w\nEXP_WELL = 21;1;1e30;1e30\n"
       "[NEW_SEQ]\n" + small_domain + "LAUNCH_IT = 5\n",
       "Extract well indices [21;1] out of range [20;20]"},
  };
  for (Case const& c : cases) {
    const std::string folder = dir.path(c.name);
    fs::create_directories(folder);
    write_text(folder + "/w.tvk", "not read\n");
    Lines lines;
    EXPECT_EQ(run_in(folder, c.text, &lines), STE_INIT_ERROR) << c.name;
    EXPECT_TRUE(has_text(lines, c.message)) << c.name;
    EXPECT_FALSE(has_text(lines, "Add well")) << c.name;
    EXPECT_FALSE(has_text(lines, "End of the simulation...")) << c.name;
  }
}

TEST(NewJournalFileEndToEnd, TopographyRemovedAfterTheLoad)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  Topo(10, 10, 20, 20, 0, 0, 5).write("t.t2q", nullptr, GFF_T2Q, "+Y +X +Z");
  write_text("a.batch", "[GLOBAL]\nSTATS_IT = 10\n[NEW_SEQ]\n" + small_domain +
                            "LAUNCH_IT = 5\nNEW_TOPO = t.t2q\n");
  SimulatorPtr simulator = create_simulator();
  TraceCapture capture(*simulator->getTracer());
  NewJournalFile file(simulator.get());
  ASSERT_TRUE(file.load("a.batch"));
  fs::remove("t.t2q");
  EXPECT_EQ(file.launch(), STE_INIT_ERROR);
  EXPECT_TRUE(has_text(capture.lines(), "Cannot read topography from input file: t.t2q:\n"));
  EXPECT_EQ(simulator->getAge(), 0u);
}

TEST(NewJournalFileEndToEnd, PeriodicExportsStatisticsAndDeterminism)
{
  // Interval 100 with 250 then 100 iterations: exports at 100, 200 and 300 only. The same batch
  // in two folders gives the same bytes in every file.
  ScratchDir dir;
  const std::string text =
      "[GLOBAL]\nSTATS_IT = 50\nT2Q_IT = 100\nT2Q_DZ = 0.5\nT2Q_FACIES = 1\nT2Q_AGE = 1\n"
      "T2Q_ZBOT = -2\nT2Q_ZTOP = 2\nTOPO_FILE = topo.t2q\nSLICE_Z = 0\n"
      "EXP_WELL = 3;7;1e30;1e30\n[NEW_SEQ]\n" +
      small_domain + "SIM_SEED = 4242\nLAUNCH_IT = 250\n[NEW_SEQ]\nLAUNCH_IT = 100\n";
  ASSERT_EQ(run_in(dir.path("one"), text), STE_NO_ERROR);
  ASSERT_EQ(run_in(dir.path("two"), text), STE_NO_ERROR);
  const auto one = files_in(dir.path("one"));
  const auto two = files_in(dir.path("two"));
  Lines names;
  for (auto const& [name, bytes] : one) names.push_back(name);
  EXPECT_EQ(names, (Lines{"a.batch", "a.csv", "a.slice_z=0.t2q", "a_000100.t2q",
                          "a_000200.t2q", "a_000300.t2q", "topo.t2q", "w_3_7.tvk"}));
  EXPECT_TRUE(one == two) << "a second run differs";
  // One header, then the rows of both sequences in order: ages 50 to 350.
  std::string const& stats = one.at("a.csv");
  EXPECT_EQ(header_lines(stats), 1);
  std::vector<int> ages;
  for (std::string::size_type at = stats.find('\n'); at != std::string::npos && at + 1 < stats.size();
       at = stats.find('\n', at + 1))
    ages.push_back(std::stoi(stats.substr(at + 1)));
  EXPECT_EQ(ages, (std::vector<int>{50, 100, 150, 200, 250, 300, 350}));
}

TEST(NewJournalFileEndToEnd, StatisticsAcrossRestores)
{
  // A batch saves a snapshot; a second batch runs, then restores that snapshot in its second
  // sequence: one header, its own rows only, in order. A third batch restores it first: its
  // file starts empty (no rows of the earlier runs).
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string head = "[GLOBAL]\nSTATS_IT = 50\nSTATS_FILE = s.csv\n[NEW_SEQ]\n";
  ASSERT_EQ(run_in(dir.path(""), head + small_domain + "LAUNCH_IT = 100\nSNAP_SAVE_DIR = snap\n"),
            STE_NO_ERROR);
  EXPECT_EQ(header_lines(read_file("s.csv")), 1);
  ASSERT_EQ(run_in(dir.path(""), head + small_domain + "LAUNCH_IT = 150\n[NEW_SEQ]\n"
                                                       "SNAP_LOAD_DIR = snap\nLAUNCH_IT = 50\n"),
            STE_NO_ERROR);
  const std::string second = read_file("s.csv");
  EXPECT_EQ(header_lines(second), 1) << second;
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1 + 3 + 1) << second;
  Lines lines;
  ASSERT_EQ(run_in(dir.path(""), head + "SNAP_LOAD_DIR = snap\nLAUNCH_IT = 50\n", &lines),
            STE_NO_ERROR);
  const std::string third = read_file("s.csv");
  EXPECT_EQ(header_lines(third), 1) << third;
  EXPECT_EQ(std::count(third.begin(), third.end(), '\n'), 1 + 1) << third;
}

// Regression: a turbidite snapshot restored by a fluvial batch stopped on "Following parameters
// are out of range: CHNL_MAX_DEPTH = 40 ..." without saying that the snapshot is a turbidite one.
TEST(NewJournalFileEndToEnd, SnapshotOfTheOtherSystemIsSaid)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  struct Case {
    const char* name;
    const char* saved_by;     // the USE_TURBIDITE line of the batch that saves
    const char* restored_by;  // that of the batch that restores
    const char* warning;      // empty: the same system, nothing said
  };
  const Case cases[] = {
      {"turbidite snapshot, fluvial batch", "USE_TURBIDITE = 1\n", "",
       "Snapshot tsnap holds a turbidite simulation while this batch simulates a fluvial system "
       "(USE_TURBIDITE = 0): its parameters are read with the fluvial defaults and checked "
       "against the fluvial ranges"},
      {"fluvial snapshot, turbidite batch", "", "USE_TURBIDITE = 1\n",
       "Snapshot tsnap holds a fluvial simulation while this batch simulates a turbidite system "
       "(USE_TURBIDITE = 1): its parameters are read with the turbidite defaults and checked "
       "against the turbidite ranges"},
      {"same system", "", "", ""},
  };
  for (Case const& c : cases) {
    fs::remove_all("tsnap");
    ASSERT_EQ(run_in(dir.path(""), std::string("[GLOBAL]\nSTATS_IT = 10\n") + c.saved_by +
                                       "[NEW_SEQ]\n" + small_domain +
                                       "LAUNCH_IT = 2\nSNAP_SAVE_DIR = tsnap\n"),
              STE_NO_ERROR)
        << c.name;
    Lines lines;
    run_in(dir.path(""), std::string("[GLOBAL]\nSTATS_IT = 10\n") + c.restored_by +
                             "[NEW_SEQ]\nSNAP_LOAD_DIR = tsnap\nLAUNCH_IT = 2\n",
           &lines);
    if (*c.warning == '\0')
      EXPECT_FALSE(has_text(lines, "Snapshot tsnap holds")) << c.name;
    else
      EXPECT_TRUE(has_text(lines, std::string("#  WARNING  # : ") + c.warning)) << c.name;
  }
}

// Regression: EXP_WELL with reversed elevation bounds extracted the whole pile ("20 ; 15", a
// range that misses the pile) or an empty well (a range inside it), both without a word.
TEST(NewJournalFileEndToEnd, ExtractedWellsWithReversedBoundsAreSaid)
{
  // 20 iterations of draping leave 0.08 m at every node, from 0 to 0.08 m.
  ScratchDir dir;
  Lines lines;
  ASSERT_EQ(run_in(dir.path("run"),
                   "[GLOBAL]\nSTATS_IT = 10\nEXP_WELL = 3 ; 7 ; 20 ; 15\n"
                   "EXP_WELL = 3 ; 8 ; 0.05 ; 0.03\nEXP_WELL = 3 ; 10 ; 1e30 ; 1e30\n"
                   "[NEW_SEQ]\n" +
                       small_domain + "LAUNCH_IT = 20\n",
                   &lines),
            STE_NO_ERROR);
  const std::string reversed = "#  WARNING  # : Reversed elevation bounds for EXP_WELL: zmin ";
  EXPECT_TRUE(has_text(lines, reversed + "20 m is above zmax 15 m, so the well extracted is "
                                         "either the whole pile or empty: EXP_WELL = 3 ; 7 ; 20 "
                                         "; 15"));
  EXPECT_TRUE(has_text(lines, reversed + "0.05 m is above zmax 0.03 m, so the well extracted is "
                                         "either the whole pile or empty: EXP_WELL = 3 ; 8 ; "
                                         "0.05 ; 0.03"));
  // Both bounds open (1e30) is no reversal: the whole pile, nothing said.
  EXPECT_FALSE(has_text(lines, "EXP_WELL = 3 ; 10"));
  EXPECT_TRUE(has_text(lines, "#  WARNING  # : Extracted well w_3_8.tvk is empty: no deposit at "
                              "indices [3;8] between the elevation bounds 0.05 m and 0.03 m"));
  EXPECT_FALSE(has_text(lines, "Extracted well w_3_7.tvk is empty"));
  EXPECT_FALSE(has_text(lines, "Extracted well w_3_10.tvk is empty"));
  // The files are written all the same: the whole pile for the range above it, nothing for the
  // range inside it.
  auto samples = [&](const char* name) {
    const std::string text = read_file(dir.path("run") + "/" + name);
    return text.substr(text.find("~Ascii\n"));
  };
  EXPECT_EQ(samples("w_3_7.tvk"), samples("w_3_10.tvk"));
  EXPECT_EQ(samples("w_3_7.tvk"), "~Ascii\n 12  0.0800  0.0800        0   DR \n");
  EXPECT_EQ(samples("w_3_8.tvk"), "~Ascii\n");
}

// The number that follows label in the continuation line that holds it; NaN when none does or
// its text is no number ("Undefined").
double end_to_end_reported(Lines const& lines, std::string const& label)
{
  for (std::string const& line : lines) {
    const std::string::size_type at = line.find(label);
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at + label.size());
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::numeric_limits<double>::quiet_NaN();
    return value;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

TEST(NewJournalFileEndToEnd, NonFiniteScanFindsWhatGrepFinds)
{
  // The check the two tests below rely on, against grep -E '\b-?(nan|inf)\b'.
  struct Case {
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"Hmax mean from Avoid   = -nan", true}, {"1;inf;2", true},     {"nan", true},
      {"x = -inf\n", true},                    {"Info: inference", false}, {"Undefined", false},
      {"nanometre infinite", false},           {"snan_inf2", false},  {"", false},
  };
  for (Case const& c : cases) EXPECT_EQ(shows_non_finite(c.text), c.found) << c.text;
}

TEST(NewJournalFileEndToEnd, ShowcaseBatch)
{
  // The batch scripts/example.sh runs, in a folder of its own: no warning or error, at least one
  // neck cutoff and one avulsion, a finite net-to-gross, sinuosity and inferred depth, and no
  // "nan" or "inf" in its report or in the grids and wells it writes. (Statistics cells are
  // written as the stream writes them: Obsv_Kmig, -ln(1 - PB), reads "inf" while every deposit
  // is a point bar.)
  ScratchDir dir;
  fs::copy_file(std::string(TARVO_EXAMPLES_DIR) + "/meander.batch", dir.path("meander.batch"));
  CurrentDir cwd(dir);
  SimulatorPtr simulator = create_simulator();
  TraceCapture capture(*simulator->getTracer());
  ASSERT_EQ(simulator->launchBatch("meander.batch"), STE_NO_ERROR);
  const auto files = files_in(dir.path(""));
  Lines names;
  for (auto const& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names, (Lines{"meander.batch", "meander_001000.t2q", "meander_002000.t2q", "slice.t2q",
                          "statistics.csv", "topography.t2q", "w_125_100.tvk", "w_170_100.tvk",
                          "w_80_100.tvk"}));

  Lines const& lines = capture.lines();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_GT(capture.levels()[k], TL_WARNING) << lines[k];
    EXPECT_FALSE(shows_non_finite(lines[k])) << lines[k];
  }
  for (auto const& [name, bytes] : files)
    EXPECT_TRUE(name == "statistics.csv" || !shows_non_finite(bytes)) << name;

  // The channel's story, from the last row of the statistics file: cutoffs and avulsions since
  // the start, and the sinuosity as the run ends.
  std::string const& stats = files.at("statistics.csv");
  EXPECT_GE(simulator->getNbCutoff(), 1);
  // The events that the guide lists under level 4, and the batch's own actions, are all the run
  // traces as "Iteration <age> : ..." lines; its neck cutoffs leave no line (the guide said "one
  // line per event"), the chute cutoffs an outcome line of a levee breach.
  const std::set<std::string> traced = {"Automatic channel creation", "Overbank Flow",
                                        "Levee Breaches (others)", "Regional Avulsion",
                                        "Launching system Fluvial", "Save topography",
                                        "Load erodibility map (val=1.2e-07)"};
  const std::string iteration = std::string(trace_prefix(TL_INFO)) + "Iteration ";
  for (std::string const& line : lines) {
    const std::string::size_type at = line.find(" : ", iteration.size());
    if (line.rfind(iteration, 0) == 0 && at != std::string::npos) {
      EXPECT_EQ(traced.count(line.substr(at + 3, line.size() - at - 4)), 1u) << line;
    }
    if (line.find("utoff") != std::string::npos) {
      EXPECT_EQ(line, info("   Local Avulsion Success - Chute cutoff (no splay)")) << line;
    }
  }
  // Obsv_Nb_cutoff counts the neck cutoffs since the last avulsion: the meanders reach their
  // cutoffs between avulsions, and the run may end soon after one.
  EXPECT_GE(largest_statistic(stats, "Obsv_Nb_cutoff"), 1);
  EXPECT_GE(last_statistic(stats, "Obsv_Nb_av"), 1);
  EXPECT_GT(last_statistic(stats, "Obsv_Sinuo_Allen"), 1);
  for (char const* label : {"  Global Net to Gross (%): ", "extracted wells gives MaxDepth = "})
    EXPECT_TRUE(std::isfinite(end_to_end_reported(lines, label))) << label;
  // The slice lies where the deposits are: a facies at most nodes, 255 (no deposit) elsewhere;
  // the header is the grid's own.
  std::string const& slice = files.at("slice.t2q");
  EXPECT_NE(slice.find("Slice_at_0.500000m\nT2Q_UNDEFINED_1 NA\n"), std::string::npos);
  EXPECT_NE(slice.find("\n255\n"), std::string::npos);
}

TEST(NewJournalFileEndToEnd, EveryOutput)
{
  // tests/data/batch_every_output.batch asks for every output of a batch on a small plain. Its
  // one extracted well is a single point-bar sample: the inference fails (DIV_0), and its report
  // writes the two figures that cannot be computed as the stream writes them. The grids and the
  // well hold numbers only.
  ScratchDir dir;
  fs::copy_file(test_data("batch_every_output.batch"), dir.path("every.batch"));
  CurrentDir cwd(dir);
  SimulatorPtr simulator = create_simulator();
  TraceCapture capture(*simulator->getTracer());
  ASSERT_EQ(simulator->launchBatch("every.batch"), STE_NO_ERROR);
  const auto files = files_in(dir.path(""));
  Lines names;
  for (auto const& [name, bytes] : files) names.push_back(name);
  // (every_outw_histo.csv stays as the load made it, empty: the failed inference writes no
  // histogram of the extracted wells.)
  EXPECT_EQ(names, (Lines{"block.t2q", "centerline.csv", "every.batch", "every_outw_histo.csv",
                          "histogram.csv", "slice_high.t2q", "slice_low.t2q", "statistics.csv",
                          "topography.t2q", "w_19_19.tvk"}));
  EXPECT_EQ(files.at("every_outw_histo.csv"), "");
  for (char const* name : {"block.t2q", "slice_high.t2q", "slice_low.t2q", "topography.t2q",
                           "w_19_19.tvk", "histogram.csv"})
    EXPECT_FALSE(shows_non_finite(files.at(name))) << name;
  EXPECT_TRUE(has_text(capture.lines(), "  Hmax mean from Avoid   = -nan"));
  EXPECT_TRUE(has_text(capture.lines(), "  Hmax mean from NG      = inf"));
  // A slice above every deposit: all its nodes 255, the undefined facies.
  std::string const& high = files.at("slice_high.t2q");
  const std::string values = high.substr(high.find("T2Q_VALUES \n") + 12);
  EXPECT_EQ(values.size(), 101u * 81u * 4u) << "101 x 81 lines of \"255\\n\"";
  EXPECT_EQ(values.find_first_not_of("25\n"), std::string::npos);
}

TEST(NewJournalFileEndToEnd, TheGuidesLasWellLinesAddAWellThatImposesNoFacies)
{
  // The guide's batch lines for examples/wells/w_las.las: the log and its trajectory, copied next
  // to the batch file. A batch gives no user facies classes: the well is added under (1000,
  // 1000) with every sample undefined, the warning says that it imposes no facies but still
  // changes the run, and the batch runs on.
  ScratchDir dir;
  const std::string folder = dir.path("las");
  fs::create_directories(folder);
  for (const char* name : {"w_las.las", "w_las_traj.txt"})
    fs::copy_file(std::string(TARVO_EXAMPLES_DIR) + "/wells/" + name, folder + "/" + name);
  const std::string text = "[GLOBAL]\nSTATS_IT = 1\nWELL_FILE = w_las.las\n"
                           "WELL_TRAJ = w_las_traj.txt\n[NEW_SEQ]\n" +
                           small_domain + "DOMAIN_OX = 900\nDOMAIN_OY = 900\nLAUNCH_IT = 2\n";
  Lines lines;
  EXPECT_EQ(run_in(folder, text, &lines), STE_NO_ERROR);
  EXPECT_TRUE(has_line(lines, traced_line(TL_INFO, "Adding conditioning well w_las")));
  const std::string warning_line =
      traced_line(TL_WARNING, "Well w_las holds no sample of a defined facies: it imposes no "
                              "facies, but it still changes the run (the random draws it takes "
                              "move every later event, and the conditioning keeps the channel "
                              "from cutting into it)");
  EXPECT_TRUE(has_line(lines, warning_line));
  const std::string guide = read_file(std::string(TARVO_EXAMPLES_DIR) + "/../docs/guide.md");
  EXPECT_NE(guide.find(warning_line), std::string::npos) << "the guide quotes the warning";
  // The head outside the grid of the batch is refused as any well's: the trajectory placed it.
  EXPECT_EQ(run_in(dir.path("off"), "[GLOBAL]\nSTATS_IT = 1\nWELL_FILE = " + folder +
                                        "/w_las.las\nWELL_TRAJ = " + folder +
                                        "/w_las_traj.txt\n[NEW_SEQ]\n" + small_domain +
                                        "LAUNCH_IT = 2\n",
                   &lines),
            STE_INIT_ERROR);
  EXPECT_TRUE(has_line(lines, traced_line(TL_ERROR, "Well w_las head at [1000 1000 1]m is not "
                                                    "inside the grid!")));
}

// Regression: the guide and the warning said that a well without a sample of a defined facies
// conditions nothing, while adding one changes the run. The guide's w_las lines on a plain of 60 x
// 60 nodes around it, with COND_AV_WELLS = 0 and no COND_MIG_WELLS_FACTOR: the channel's creation
// takes a random draw for the well all the same, so the channel starts elsewhere and the
// statistics differ from the tenth year on.
TEST(NewJournalFileEndToEnd, TheGuidesLasWellStillChangesTheRun)
{
  ScratchDir dir;
  const std::string sequence = "[NEW_SEQ]\nDOMAIN_NX = 60\nDOMAIN_NY = 60\nDOMAIN_OX = 700\n"
                               "DOMAIN_OY = 700\nCOND_AV_WELLS = 0\nLAUNCH_IT = 100\n";
  const std::string with_well = dir.path("with");
  fs::create_directories(with_well);
  for (const char* name : {"w_las.las", "w_las_traj.txt"})
    fs::copy_file(std::string(TARVO_EXAMPLES_DIR) + "/wells/" + name, with_well + "/" + name);
  Lines lines;
  ASSERT_EQ(run_in(with_well,
                   "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nWELL_FILE = w_las.las\n"
                   "WELL_TRAJ = w_las_traj.txt\n" + sequence,
                   &lines),
            STE_NO_ERROR);
  ASSERT_TRUE(has_text(lines, "Well w_las holds no sample of a defined facies"));
  ASSERT_EQ(run_in(dir.path("without"), "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n" + sequence),
            STE_NO_ERROR);
  const std::string with_rows = read_file(with_well + "/s.csv");
  const std::string without_rows = read_file(dir.path("without/s.csv"));
  // Header and ten rows each; the first row (age 10) already differs.
  ASSERT_EQ(std::count(with_rows.begin(), with_rows.end(), '\n'), 11) << with_rows;
  ASSERT_EQ(std::count(without_rows.begin(), without_rows.end(), '\n'), 11) << without_rows;
  const auto second_line = [](std::string const& text) {
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  EXPECT_NE(second_line(with_rows), second_line(without_rows));
}

// The guide on snapshots within one batch and across two. A batch whose second sequence restores
// the folder its first one saves into, new, stops at its load: the restored folder's params.txt
// must open then (nothing is created). Two batches chained, the first saving and the second
// restoring, run: the second goes on from the age the first saved (its rows at 30 and 40).
TEST(NewJournalFileEndToEnd, TheGuidesSnapshotChainNeedsTwoBatches)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  Lines lines;
  EXPECT_EQ(run_in(dir.path(""), "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = one.csv\n[NEW_SEQ]\n" +
                                     small_domain +
                                     "LAUNCH_IT = 20\nSNAP_SAVE_DIR = snapdir\n[NEW_SEQ]\n"
                                     "SNAP_LOAD_DIR = snapdir\nLAUNCH_IT = 20\n",
                   &lines),
            STE_UNKNOWN_ERROR);
  EXPECT_TRUE(has_line(lines, traced_line(TL_ERROR, "Cannot read snapshot file snapdir/params.txt")))
      << ::testing::PrintToString(lines);
  EXPECT_FALSE(fs::exists("snapdir"));
  EXPECT_FALSE(fs::exists("one.csv"));

  ASSERT_EQ(run_in(dir.path(""), "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = first.csv\n[NEW_SEQ]\n" +
                                     small_domain + "LAUNCH_IT = 20\nSNAP_SAVE_DIR = snapdir\n"),
            STE_NO_ERROR);
  ASSERT_EQ(run_in(dir.path(""), "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = second.csv\n[NEW_SEQ]\n"
                                 "SNAP_LOAD_DIR = snapdir\nLAUNCH_IT = 20\n"),
            STE_NO_ERROR);
  const std::string second = read_file("second.csv");
  std::vector<int> ages;
  for (std::string::size_type at = second.find('\n'); at != std::string::npos && at + 1 < second.size();
       at = second.find('\n', at + 1))
    ages.push_back(std::stoi(second.substr(at + 1)));
  EXPECT_EQ(ages, (std::vector<int>{30, 40})) << second;
}

// The guide's 30-year batch whose block, between the default bounds, holds no cell: the mean
// topography of the run lies a few hundredths of a millimetre above the reference elevation (the
// guide said a few centimetres). The export fails with the run's own figure, which the guide
// quotes. That figure follows the run's course: its form is checked and where it lies, from the
// reference elevation 0 (DOMAIN_ZREF) up to below the top of the first cell of 0.5 m (T2Q_DZ),
// which would otherwise hold; the guide gives the message's form and a figure within those bounds.
TEST(NewJournalFileEndToEnd, TheGuidesThirtyYearBlockHoldsNoCell)
{
  ScratchDir dir;
  Lines lines;
  EXPECT_EQ(run_in(dir.path(""), "[GLOBAL]\nT2Q_FILE = run.t2q\nT2Q_DZ = 0.5\nT2Q_FACIES = 1\n\n"
                                 "[NEW_SEQ]\nLAUNCH_IT = 30\n",
                   &lines),
            STE_UNKNOWN_ERROR);
  // A real as the messages write it (6 significant digits): "4.25087e-05", "0", "0.0123".
  const std::string real = "([0-9]+(?:\\.[0-9]+)?(?:e[-+][0-9]+)?)";
  const std::regex refusal("Error in saveSimu!\nno cell to write \\(the elevations from 0 m to " +
                           real + " m hold no cell of 0\\.5 m\\)");
  std::smatch m;
  bool found = false;
  for (std::string const& line : lines) {
    if (!std::regex_search(line, m, refusal)) continue;
    const auto at = static_cast<std::string::size_type>(m.position(0));
    if (at < error_prefix.size() ||
        line.compare(at - error_prefix.size(), error_prefix.size(), error_prefix) != 0)
      continue;
    found = true;
    const double top = std::stod(m[1]);
    EXPECT_GE(top, 0.0) << line;
    EXPECT_LT(top, 0.5) << line;
  }
  EXPECT_TRUE(found) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has_line(lines, traced_line(TL_ERROR, "Cannot save the simulation in run.t2q")));
  const std::string guide = read_file(std::string(TARVO_EXAMPLES_DIR) + "/../docs/guide.md");
  EXPECT_NE(guide.find("no cell to write (the elevations from <zref> m to <top> m hold no cell of "
                       "0.5 m)"),
            std::string::npos);
  std::smatch quoted;
  ASSERT_TRUE(std::regex_search(guide, quoted, std::regex("the\\s+run's\\s+own\\s+figure,\\s+"
                                                           "hardly\\s+above\\s+it:\\s+" +
                                                           real + "\\s+m")))
      << "the guide quotes a figure of the run";
  EXPECT_GT(std::stod(quoted[1]), 0.0) << quoted[0];
  EXPECT_LT(std::stod(quoted[1]), 0.5) << quoted[0];
}

// The numbers the guide infers from w_hand.tvk, put back as NEXUS_ keys: the sand-body extension
// index 322 lies beyond the 20 to 160 of NEXUS_ISBX and stops the batch (the guide told to put
// it back as it is); the nearest bound runs, and so does 322 with FORCE_SIMU = 1, which derives
// regional avulsions every 2100 years on average instead of 1100.
TEST(NewJournalFileEndToEnd, TheGuidesInferredIndexNeedsItsRange)
{
  struct Case {
    const char* name;
    const char* force;  // the global section's FORCE_SIMU line
    int isbx;
    int status;
    const char* period;  // the AV_REG_POISSON line of the parameter listing; null: none
  };
  const Case cases[] = {
      {"322", "", 322, STE_INIT_ERROR, nullptr},
      {"the nearest bound", "", 160, STE_NO_ERROR, "  AV_REG_POISSON = 1100 (380)"},
      {"322 forced", "FORCE_SIMU = 1\n", 322, STE_NO_ERROR, "  AV_REG_POISSON = 2100 (380)"},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    Lines lines;
    const std::string folder = dir.path(std::to_string(c.isbx) + (*c.force ? "f" : ""));
    EXPECT_EQ(run_in(folder, std::string("[GLOBAL]\nSTATS_IT = 10\n") + c.force +
                                 "[NEW_SEQ]\nNEXUS_HMAX = 1.56\nNEXUS_ISBX = " +
                                 std::to_string(c.isbx) + "\nNEXUS_SAND = 71\nLAUNCH_IT = 2\n",
                     &lines),
              c.status)
        << c.name;
    const bool refused = has_text(lines, "- Sandbodies extension index (322) must be >= 20 and "
                                         "<= 160");
    EXPECT_EQ(refused, c.isbx == 322) << c.name;
    EXPECT_EQ(has_text(lines, error_prefix + "Error calculating Nexus:"), c.status != STE_NO_ERROR)
        << c.name;
    if (c.period != nullptr) {
      EXPECT_TRUE(has_text(lines, c.period)) << c.name;
    }
  }
}

namespace {

std::string guide_text()
{
  return read_file(std::string(TARVO_EXAMPLES_DIR) + "/../docs/guide.md");
}

// The lines of the guide's ```text block that begins with first_line, that line included; empty
// when the guide has no such block.
std::vector<std::string> guide_block(std::string const& first_line)
{
  const std::string guide = guide_text();
  const std::string::size_type start = guide.find("```text\n" + first_line + "\n");
  if (start == std::string::npos) return {};
  const std::string::size_type body = start + 8;
  const std::string::size_type end = guide.find("\n```", body);
  std::vector<std::string> lines;
  std::istringstream block(guide.substr(body, end - body));
  for (std::string line; std::getline(block, line);) lines.push_back(line);
  return lines;
}

// The guide's prose on one line: every run of blanks and line ends as one blank.
std::string guide_prose()
{
  std::string prose;
  for (char c : guide_text()) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank || (!prose.empty() && prose.back() != ' ')) prose += blank ? ' ' : c;
  }
  return prose;
}

// The values of the T2Q topography a batch wrote; empty when it does not read.
std::vector<double> topography_values(std::string const& file)
{
  Topo topography;
  if (!topography.read(file)) {
    ADD_FAILURE() << file << ": " << topography.last_error();
    return {};
  }
  return topography.get_values();
}

// A figure as the guide writes it: value with the given number of decimals.
std::string decimals(double value, int count)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", count, value);
  return text;
}

// text with each "%s" replaced by the next of figures, in order.
std::string with_figures(std::string text, std::vector<std::string> const& figures)
{
  for (std::string const& figure : figures) {
    const std::string::size_type at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, figure);
  }
  return text;
}

// The messages of a run joined, one line per message line.
std::string joined(Lines const& lines)
{
  std::string text;
  for (std::string const& line : lines) text += line;
  return text;
}

// True when text is a listing entry "<NAME> = <value> (<default>)", and, with range,
// " [<min>, <max>]" after it: a name of capitals, digits and underscores, values without blanks.
bool listing_entry(std::string const& text, bool range)
{
  std::string::size_type at = 0;
  // A value: one or more characters up to a blank or the character that closes it.
  const auto value = [&](char close) {
    const std::string::size_type from = at;
    while (at < text.size() && text[at] != ' ' && text[at] != close) ++at;
    return at > from;
  };
  const auto literal = [&](std::string const& expected) {
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
  };
  while (at < text.size() && (std::isupper(static_cast<unsigned char>(text[at])) ||
                              std::isdigit(static_cast<unsigned char>(text[at])) ||
                              text[at] == '_'))
    ++at;
  if (at == 0) return false;
  if (!(literal(" = ") && value(' ') && literal(" (") && value(')') && literal(")")))
    return false;
  if (range && !(literal(" [") && value(',') && literal(", ") && value(']') && literal("]")))
    return false;
  return at == text.size();
}

}  // namespace

// The guide did not describe the parameter listing. At level 4 every sequence prints "All
// parameters:" and 98 lines: SIM_TYPE under the continuation prefix, then with two blanks the
// four 0-or-1 parameters "NAME = value (default)", the whole-number and real ones with their
// range "[min, max]", and the eleven advanced settings, labels padded to 44 characters. Level 3
// prints none. The lines the guide quotes from the showcase's listing are the program's (the
// showcase's user parameters on a small draping grid: the quoted lines do not depend on it).
TEST(NewJournalFileEndToEnd, TheGuidesParameterListing)
{
  ScratchDir dir;
  const std::string sequence = "[NEW_SEQ]\n" + small_domain +
                               "SIM_SEED = 20261215\nLAUNCH_IT = 2\nEROD_COEF = 1.2e-7\n";
  Lines quiet;
  ASSERT_EQ(run_in(dir.path("3"), "[GLOBAL]\nTRACE_LEVEL = 3\nSTATS_IT = 10\n" + sequence, &quiet),
            STE_NO_ERROR);
  EXPECT_FALSE(has_text(quiet, "All parameters:"));

  Lines lines;
  ASSERT_EQ(run_in(dir.path("4"), "[GLOBAL]\nSTATS_IT = 10\n" + sequence, &lines), STE_NO_ERROR);
  const std::string text = joined(lines);
  const std::string heading = info("All parameters:");
  const std::string::size_type start = text.find(heading);
  ASSERT_NE(start, std::string::npos) << text;
  const std::string::size_type end = text.find("\n\n", start);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> listing;
  std::istringstream body(text.substr(start + heading.size(), end - start - heading.size()));
  for (std::string line; std::getline(body, line);) listing.push_back(line);
  ASSERT_EQ(listing.size(), 98u);
  EXPECT_EQ(listing.front(), continuation_prefix + "  SIM_TYPE = Fluvial (Fluvial)");
  const std::size_t advanced = listing.size() - 11;
  for (std::size_t k = 1; k < listing.size(); ++k) {
    const std::string& line = listing[k];
    ASSERT_EQ(line.compare(0, 2, "  "), 0) << line;
    if (k < advanced) {
      EXPECT_TRUE(listing_entry(line.substr(2), k > 4)) << line;  // lines 1 to 4: 0 or 1
    } else {
      EXPECT_EQ(line.find("= "), 46u) << line;  // two blanks, a label of 44 characters
      EXPECT_NE(line[2], ' ') << line;
    }
  }
  EXPECT_EQ(listing[advanced], "  Real Sinuosity Computation Interval         = 1");
  EXPECT_EQ(listing.back(), "  Turbidites Concentration                    = Not used");

  const std::vector<std::string> quoted = guide_block("    Info      : All parameters:");
  ASSERT_GT(quoted.size(), 10u) << "the guide quotes the listing";
  for (std::string const& line : quoted) {
    if (line != "  ...") {
      EXPECT_NE(text.find(line + "\n", start), std::string::npos) << line;
    }
  }
}

// The guide's batch of a river 6 m deep, and the same with 3 m, against which it sets a Python
// launch of the same numbers (tests/python/test_guide.py runs that side): the figures it quotes
// for the batch are the batch's. The mean topography is that of the exported topography (the
// summary writes two digits), the floods are the "Overbank Flow" lines.
TEST(NewJournalFileEndToEnd, TheGuidesDeepRiverBatch)
{
  const std::vector<std::string> block = guide_block("[GLOBAL]\nTOPO_FILE = deep_river.t2q");
  ASSERT_FALSE(block.empty()) << "the guide quotes the batch";
  std::string batch;
  for (std::string const& line : block) batch += line + "\n";
  const std::string prose = guide_prose();
  struct Case {
    const char* depth;
    std::string quoted;  // with the figures in the order: mean, first flood, floods in all
  };
  const Case cases[] = {
      {"6", "and the batch %s m, its first flood in year %s and %s in all"},
      {"3", "(a mean of %s m, the first flood in year %s)"},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    std::string text = batch;
    const std::string key = "NEXUS_HMAX = 6\n";
    ASSERT_NE(text.find(key), std::string::npos);
    text.replace(text.find(key), key.size(), std::string("NEXUS_HMAX = ") + c.depth + "\n");
    Lines lines;
    ASSERT_EQ(run_in(dir.path(""), text, &lines), STE_NO_ERROR) << c.depth;
    std::vector<int> floods;
    const std::regex flood("Iteration ([0-9]+) : Overbank Flow");
    for (std::string const& line : lines) {
      std::smatch m;
      if (std::regex_search(line, m, flood)) floods.push_back(std::stoi(m[1]));
    }
    ASSERT_FALSE(floods.empty()) << c.depth;
    const std::vector<double> z = topography_values(dir.path("deep_river.t2q"));
    ASSERT_FALSE(z.empty()) << c.depth;
    const std::string mean =
        decimals(std::accumulate(z.begin(), z.end(), 0.0) / static_cast<double>(z.size()), 3);
    const std::string expected = with_figures(
        c.quoted, {mean, std::to_string(floods.front()), std::to_string(floods.size())});
    EXPECT_NE(prose.find(expected), std::string::npos) << expected;
  }
}

// The guide's batch whose second sequence asks for a river a quarter as deep (1.5 m after 6 m),
// and so a channel a quarter as wide: the run start resizes the channel of the first sequence and
// lowers it into its own bed, by 6 - 1.5 = 4.5 m, which leaves a trench in the topography. With
// 1.6 m, a channel 16 m wide, it only resizes it; with a new centerline through a point in the
// second sequence, the old channel is given up and the new one, laid at the new size, is neither
// resized nor lowered. The figures the guide quotes are the batch's: the mean (3 decimals) and
// the lowest node (2 decimals) of the exported topography, the widths the inference derived
// ("width=<w>m" in its output), and whether the run start said "move_channel_down".
TEST(NewJournalFileEndToEnd, TheGuidesShallowerSequence)
{
  const std::vector<std::string> block = guide_block("[GLOBAL]\nTOPO_FILE = shallower.t2q");
  ASSERT_FALSE(block.empty()) << "the guide quotes the batch";
  std::string batch;
  for (std::string const& line : block) batch += line + "\n";
  const std::string prose = guide_prose();
  struct Case {
    const char* name;
    const char* depth;     // the second sequence's NEXUS_HMAX
    const char* appended;  // a line added at the end of the second sequence
    bool resized;          // the run start of the second sequence says "move_channel_down"
    const char* sunk;      // the depth of the lowest node below 0 m, to 1 decimal
    std::string quoted;    // with the mean and the lowest node
    std::string width;     // with the width of the second sequence's channel
  };
  const Case cases[] = {
      {"as quoted", "1.5", "", true, "4.5",
       "Its topography (`TOPO_FILE`, water included) has a mean of %s m and its lowest node at "
       "%s m",
       "The inference makes of 6 m a channel 60 m wide, and of 1.5 m one %s m wide"},
      {"1.6 m", "1.6", "", true, "0.0",
       "the channel is only resized: a mean of %s m and the lowest node at %s m",
       "With `NEXUS_HMAX = 1.6` in the second sequence (a channel %s m wide, more than a quarter "
       "of 60 m)"},
      {"a new centerline", "1.5", "NEW_CL_POINT = 750 ; 650\n", false, "0.0",
       "says no \"move_channel_down\": a mean of %s m and the lowest node at %s m",
       "`NEW_CL_POINT = 750 ; 650` (the middle of the grid) in the second sequence gives the old "
       "channel up into the deposits and lays a new one, %s m wide"},
  };
  const std::string second = "NEXUS_HMAX = 1.5\n";
  ASSERT_NE(batch.find(second), std::string::npos);
  // The channel sinks by its depth less the new one: 6 - 1.5 m, the depth of the trench.
  EXPECT_NE(prose.find(std::string("sinks its channel by 6 − 1.5 = ") + cases[0].sunk +
                       " m as it starts"),
            std::string::npos);
  const std::regex width("width=([0-9.]+)m");
  for (Case const& c : cases) {
    ScratchDir dir;
    std::string text = batch;
    text.replace(text.find(second), second.size(), std::string("NEXUS_HMAX = ") + c.depth + "\n");
    text += c.appended;
    Lines lines;
    ASSERT_EQ(run_in(dir.path(""), text, &lines), STE_NO_ERROR) << c.name << "\n" << joined(lines);
    std::vector<std::string> widths;
    for (std::string const& line : lines) {
      std::smatch m;
      if (std::regex_search(line, m, width)) widths.push_back(m[1]);
    }
    ASSERT_EQ(widths.size(), 2u) << c.name;
    EXPECT_EQ(widths.front(), "60") << c.name;
    EXPECT_EQ(has_line(lines, info("move_channel_down")), c.resized) << c.name;
    const std::vector<double> z = topography_values(dir.path("shallower.t2q"));
    ASSERT_FALSE(z.empty()) << c.name;
    const std::string mean =
        decimals(std::accumulate(z.begin(), z.end(), 0.0) / static_cast<double>(z.size()), 3);
    const double low = *std::min_element(z.begin(), z.end());
    EXPECT_EQ(decimals(-low, 1), c.sunk) << c.name;
    const std::string lowest = decimals(low, 2);
    const std::string expected = with_figures(c.quoted, {mean, lowest});
    EXPECT_NE(prose.find(expected), std::string::npos) << c.name << ": " << expected;
    const std::string expected_width = with_figures(c.width, {widths.back()});
    EXPECT_NE(prose.find(expected_width), std::string::npos) << c.name << ": " << expected_width;
  }
}

// The guide gave NEXUS_HMAX and NEQSUS_HMAX "turbidite 10 to 500", and advised the nearest bound:
// from 200.025 m on, the width and the wavelength derived from the depth leave their ranges and
// the batch stops on its range check (exit status 2), unless FORCE_SIMU = 1. 200 m runs. The
// quoted lines are the program's; the key reference gives the same bound.
TEST(NewJournalFileEndToEnd, TheGuidesTurbiditeDepthBound)
{
  struct Case {
    const char* name;
    const char* inference;  // the prefix of the three keys
    const char* depth;
    const char* force;      // the global section's FORCE_SIMU line
    int status;
  };
  const Case cases[] = {
      {"200 m", "NEXUS", "200", "", STE_NO_ERROR},
      {"201 m", "NEXUS", "201", "", STE_INIT_ERROR},
      {"201 m, NEQSUS", "NEQSUS", "201", "", STE_INIT_ERROR},
      {"201 m forced", "NEXUS", "201", "FORCE_SIMU = 1\n", STE_NO_ERROR},
  };
  const std::string width = "  - CHNL_WIDTH = 4020 out of [20, 4000]";
  const std::string wavelength = "  - CHNL_WAVELENGTH = 20100 out of [100, 20000]";
  ScratchDir dir;
  int folder = 0;
  std::string refused;  // the messages of the first batch refused
  for (Case const& c : cases) {
    const std::string prefix = std::string("\n") + c.inference;
    const std::string batch = std::string("[GLOBAL]\nUSE_TURBIDITE = 1\nTRACE_LEVEL = 3\n") +
                              "TOPO_FILE = t.t2q\n" + c.force + "[NEW_SEQ]" + prefix +
                              "_HMAX = " + c.depth + prefix + "_ISBX = 60" + prefix +
                              "_SAND = 50\nLAUNCH_IT = 1\n";
    Lines lines;
    EXPECT_EQ(run_in(dir.path(std::to_string(++folder)), batch, &lines), c.status)
        << c.name << "\n" << joined(lines);
    const std::string text = joined(lines);
    const bool beyond = std::string(c.depth) == "201";
    EXPECT_EQ(text.find(error_prefix + "Following parameters are out of range:\n" + wavelength +
                        "\n" + width + "\n") != std::string::npos,
              beyond)
        << c.name << "\n" << text;
    if (refused.empty() && c.status != STE_NO_ERROR) refused = text;
  }
  const std::vector<std::string> quoted =
      guide_block("##  ERROR  ## : Following parameters are out of range:");
  ASSERT_EQ(quoted.size(), 7u) << "the guide quotes the refusal";
  std::string block;
  for (std::string const& line : quoted) block += line + "\n";
  EXPECT_NE(refused.find(block), std::string::npos) << refused;
  EXPECT_NE(guide_text().find("from 200.025 m on"), std::string::npos);
  EXPECT_NE(guide_text().find("(10 to 200 m in the turbidite system"), std::string::npos);
  const std::string keys = read_file(std::string(TARVO_EXAMPLES_DIR) + "/../docs/batch-keys.md");
  EXPECT_NE(keys.find("| `NEXUS_HMAX` | m, 1 to 15 (turbidite 10 to 200) |"), std::string::npos);
  EXPECT_NE(keys.find("from 200.025 m on"), std::string::npos);
}

// The guide said that the warning on a snapshot of the other system "explains the values
// reported out of range that follow"; the restore reports them first, as it reads the snapshot's
// parameters, then the load, then the warning; the sequence's range check reports them again and
// stops the batch (exit status 6). The lines the guide quotes are the program's.
TEST(NewJournalFileEndToEnd, TheGuidesSnapshotOfTheOtherSystemReportsItsRangesFirst)
{
  ScratchDir dir;
  // A turbidite snapshot of the domain keys given, saved and restored by a fluvial batch: the
  // messages of the restore.
  auto restored = [&dir](std::string const& domain) {
    EXPECT_EQ(run_in(dir.path(""), "[GLOBAL]\nSTATS_IT = 10\nUSE_TURBIDITE = 1\n[NEW_SEQ]\n" +
                                       domain + "LAUNCH_IT = 2\nSNAP_SAVE_DIR = snap\n"),
              STE_NO_ERROR);
    Lines lines;
    EXPECT_EQ(run_in(dir.path(""), "[GLOBAL]\nSTATS_IT = 10\n[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n"
                                   "LAUNCH_IT = 2\n",
                     &lines),
              STE_CONSISTENCY_ERROR);
    return joined(lines);
  };
  const std::string text = restored(small_domain);
  const std::string ranges = error_prefix + "Following parameters are out of range:\n";
  const std::string::size_type first = text.find(ranges);
  const std::string::size_type load = text.find(info("Iteration 2 : Load simulation block"));
  const std::string::size_type said = text.find(warning_prefix + "Snapshot snap holds a turbidite");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(load, std::string::npos) << text;
  ASSERT_NE(said, std::string::npos) << text;
  EXPECT_LT(first, load);
  EXPECT_LT(load, said);
  EXPECT_NE(text.find(ranges, said), std::string::npos) << "reported again at the range check";
  EXPECT_NE(text.find(warning("Consistency errors!... Batch stops!"), said), std::string::npos);

  const std::vector<std::string> quoted =
      guide_block("    Info      : Preparing sequence #0 for #IT = 2");
  ASSERT_EQ(quoted.size(), 8u) << "the guide quotes the restore";
  std::string::size_type at = 0;
  for (std::string const& line : quoted) {
    at = text.find(line + "\n", at);
    EXPECT_NE(at, std::string::npos) << line;  // in the order the guide gives
    if (at == std::string::npos) break;
  }

  // A snapshot with a channel (the turbidite default, overbank aggradation): the load of its
  // centerline comes between that of its deposits and the warning, as the guide's second block
  // gives it.
  std::string with_channel = small_domain;
  with_channel.replace(with_channel.find("AG_TYPE = 1\n"), 12, "");
  const std::string channel_text = restored(with_channel);
  ASSERT_TRUE(std::filesystem::exists(dir.path("snap/centerline.txt")));
  const std::vector<std::string> channel_quoted =
      guide_block("    Info      : Iteration 2 : Load simulation block");
  ASSERT_EQ(channel_quoted.size(), 3u) << "the guide quotes the restore of a channel";
  EXPECT_EQ(channel_quoted[1], "    Info      : Iteration 2 : Load centerline from file");
  std::string consecutive;
  for (std::string const& line : channel_quoted) consecutive += line + "\n";
  EXPECT_NE(channel_text.find(consecutive), std::string::npos) << channel_text;
}

// The guide: a turbidite sequence that fills its channel cannot be saved; the save fails with
// the simulator's text and stops the batch (no later sequence, no end-of-batch export). The
// next sequence of another aggradation type ends the fill at its first iteration and saves; a
// fluvial AG_TYPE 3 fills no second channel and saves too.
TEST(NewJournalFileEndToEnd, TheGuidesChannelFillSequenceCannotBeSaved)
{
  ScratchDir dir;
  std::string domain = small_domain;
  domain.replace(domain.find("AG_TYPE = 1\n"), 12, "");
  const std::string fill = domain + "AG_TYPE = 3\nLAUNCH_IT = 2\n";
  const std::string head = "[GLOBAL]\nSTATS_IT = 10\nTOPO_FILE = t.t2q\n";
  Lines lines;
  EXPECT_EQ(run_in(dir.path("turbidite"),
                   head + "USE_TURBIDITE = 1\n[NEW_SEQ]\n" + fill +
                       "SNAP_SAVE_DIR = s\n[NEW_SEQ]\nAG_TYPE = 2\nLAUNCH_IT = 2\n",
                   &lines),
            STE_UNKNOWN_ERROR);
  Lines errors;
  for (std::string const& line : lines)
    if (line.rfind(error_prefix, 0) == 0) errors.push_back(line);
  ASSERT_GE(errors.size(), 3u) << joined(lines);
  EXPECT_EQ(Lines(errors.end() - 3, errors.end()),
            (Lines{error("Cannot save simulation while Channel Fill option."),
                   error("Cannot save the snapshot"),
                   error("Problem with simulator action: launch")}));
  EXPECT_EQ(joined(lines).find("Preparing sequence #1"), std::string::npos);
  EXPECT_EQ(read_file(dir.path("turbidite/t.t2q")), "") << "no end-of-batch export";

  EXPECT_EQ(run_in(dir.path("next"), head + "USE_TURBIDITE = 1\n[NEW_SEQ]\n" + fill +
                                         "[NEW_SEQ]\nAG_TYPE = 2\nLAUNCH_IT = 2\n"
                                         "SNAP_SAVE_DIR = s\n"),
            STE_NO_ERROR);
  EXPECT_TRUE(fs::exists(dir.path("next/s/simu.dat")));
  EXPECT_EQ(run_in(dir.path("fluvial"), head + "[NEW_SEQ]\n" + fill + "SNAP_SAVE_DIR = s\n"),
            STE_NO_ERROR);
  EXPECT_TRUE(fs::exists(dir.path("fluvial/s/simu.dat")));
}

// The key reference said of CHNL_FLW_DIR "Mean flow direction" only: it is the geographic
// direction the channel flows towards, turned clockwise from north, whatever DOMAIN_GRID_DIR
// (which turns the grid counter-clockwise). The ends of the centerline a snapshot saves after
// one iteration on 60 x 60 nodes 10 m apart, upstream first, against the border lines that the
// guide's figures lie on or just past: CHNL_MARGIN 2 widths of 30 m beyond the grid, so the
// upstream line at -60 m and the downstream one at 59 × 10 + 60 = 650 m along the flow (from
// 650 m to -60 m flowing south; -650 m to 60 m on the grid turned to the north, whose nodes lie
// west of the origin). The upstream end lies on its line (the trimming moves it there); the
// downstream end past its line by less than the longest spacing of two points, 1.5 half-widths
// (22.5 m): how far is the run's own figure (0.6 m where the guide quotes it).
TEST(NewJournalFileEndToEnd, TheGuidesFlowDirections)
{
  struct Case {
    const char* flow;
    const char* grid;
    bool along_x;      // the flow runs along x (else along y)
    double direction;  // +1: towards increasing coordinates, -1: decreasing
    double upstream;   // the upstream border line's coordinate along the flow (m)
    double downstream; // the downstream one's
  };
  const Case cases[] = {
      {"90", "0", true, 1, -60, 650},     // east
      {"0", "0", false, 1, -60, 650},     // north
      {"180", "0", false, -1, 650, -60},  // south
      {"90", "90", true, 1, -650, 60},    // east, on a grid turned to the north
  };
  const double longest_spacing = 1.5 * 15;  // m: long_spacing times the half-width of 30 m
  ScratchDir dir;
  int folder = 0;
  for (Case const& c : cases) {
    const std::string where = dir.path(std::to_string(++folder));
    const std::string name = std::string(c.flow) + " " + c.grid;
    ASSERT_EQ(run_in(where, std::string("[GLOBAL]\nSTATS_IT = 10\nTRACE_LEVEL = 3\n[NEW_SEQ]\n") +
                                "DOMAIN_NX = 60\nDOMAIN_NY = 60\nCHNL_MARGIN = 2\n" +
                                "CHNL_FLW_DIR = " + c.flow + "\nDOMAIN_GRID_DIR = " + c.grid +
                                "\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = s\n"),
              STE_NO_ERROR)
        << name;
    std::vector<std::pair<double, double>> points;
    std::istringstream file(read_file(where + "/s/centerline.txt"));
    for (std::string line; std::getline(file, line);) {
      std::istringstream words(line);
      double x = 0, y = 0;
      if (words >> x >> y) points.emplace_back(x, y);
    }
    ASSERT_GE(points.size(), 2u) << name;
    const auto along = [&c](std::pair<double, double> const& p) {
      return c.along_x ? p.first : p.second;
    };
    // The guide gives them to 0.1 m: within 0.05 m of the line.
    EXPECT_NEAR(along(points.front()), c.upstream, 0.05) << name;
    const double past = (along(points.back()) - c.downstream) * c.direction;
    EXPECT_GE(past, -0.05) << name << ": " << along(points.back());
    EXPECT_LT(past, longest_spacing) << name << ": " << along(points.back());
  }
}
