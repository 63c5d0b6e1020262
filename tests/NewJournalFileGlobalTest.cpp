/*
 * Checks how the global section of a batch text is read: the values kept from the key lines, the
 * warnings for refused lines, the errors that end a load, and the output files a good load leaves
 * behind. A test builds a BatchRig with its own scratch folder, puts the input files there, loads
 * a text through the rig, then compares the messages and the getters of the loaded NewJournalFile.
 * Inputs have to exist before the load, because the section's checks look at the disk. Relative
 * paths start at the scratch folder, which plays the current directory, while the batch itself
 * mostly sits in runs/. Most tests are tables with a fresh rig per row, so that neither files nor
 * messages pass from one row to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "NewJournalFile.hpp"

namespace {

using GlobalCheck = std::function<void(NewJournalFile const&, std::string const&)>;

// A batch runs/a.batch (batch directory runs/, batch name a) with the global lines given and one
// sequence of one iteration.
std::string batch(std::string const& global)
{
  // The global lines must end with a newline, since the next section's header is joined on
  // directly: "STATS_IT = 10" without one would give the line "STATS_IT = 10[NEW_SEQ]" and the
  // sequence would be lost.
  return "[GLOBAL]\n" + global + "[NEW_SEQ]\nLAUNCH_IT = 1\n";
}

// A rig whose folder holds the folder runs and the files named (empty), folders included.
void make_files(BatchRig const& rig, Lines const& files)
{
  // Done apart from the loop so that runs/ exists for an empty list too; the T2Q_IT test passes {}
  // and still finds runs among its entries.
  std::filesystem::create_directories(rig.dir().path("runs"));
  for (std::string const& file : files) {
    // Folders come first, as a file cannot be written into a missing one. A folder that already
    // exists is no error, so runs/w.tvk and runs/u can share theirs; for a plain b.t2q the parent
    // is the scratch folder itself.
    std::filesystem::create_directories(std::filesystem::path(rig.dir().path(file)).parent_path());
    // Empty content is enough: the loads below that succeed with these files show that the section
    // needs a well or topography it can read, not one with valid data.
    write_text(rig.dir(), file, "");
  }
}

}  // namespace

TEST(NewJournalFileGlobal, KeyLinesAndWhatTheyGive)
{
  // Every row also holds HISTO_NZ = 20 so that the batch has something to export, unless it
  // says otherwise.
  struct Case {
    const char* name;
    // The loop puts one more line behind these, so the last one needs its newline.
    std::string lines;
    // The whole list of messages expected, in the order of the lines; {} states that the load says
    // nothing at all.
    Lines warnings;
    // Left nullptr where the warnings tell the whole story. It gets the row's name as second
    // argument because the lambdas capture nothing and need it for their failure messages.
    GlobalCheck check;
  };
  const Case cases[] = {
      {"the first = splits: a well file a=b.tvk", "WELL_FILE = a=b.tvk\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The value keeps its own = sign. The batch directory goes in front of a bare file name,
         // and the well's name is the file name less its extension: a=b.tvk gives runs/a=b.tvk and
         // a=b.
         EXPECT_EQ(f.well_files(), Lines{"runs/a=b.tvk"}) << n;
         EXPECT_EQ(f.well_names(), Lines{"a=b"}) << n;
       }},
      {"a number is read from the start of the value", "STATS_IT = 10 # every ten\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The value handed to the number reader is "10 # every ten"; reading ends at the blank. A
         // STATS_IT above 0 also asks for the statistics, whose default file takes the batch path
         // with .csv as extension.
         EXPECT_EQ(f.stats_it(), 10) << n;
         EXPECT_TRUE(f.stats()) << n;
         EXPECT_EQ(f.stats_file(), "runs/a.csv") << n;
       }},
      {"a text keeps the comment", "T2Q_FILE = out.t2q # final\nT2Q_DZ = 1\nT2Q_FACIES = 1\n",
       {},
       [](NewJournalFile const& f, std::string const& n) {
         // Unlike a number, a text runs to the end of the line, # included. T2Q_DZ and T2Q_FACIES
         // are there to give the export a step and a variable, without which the checks at the
         // section's end would stop the load.
         EXPECT_EQ(f.t2q_file(), "out.t2q # final") << n;
       }},
      {"a word as number", "STATS_IT = ten\n",
       {warning("Bad formated value for STATS_IT ignored: ten")},
       [](NewJournalFile const& f, std::string const& n) {
         // A refused line leaves the member at its unset value, -1 here, and the load goes on as
         // if the line were absent.
         EXPECT_EQ(f.stats_it(), -1) << n;
         EXPECT_FALSE(f.stats()) << n;
       }},
      {"an unknown key with a number", "COLOUR = 3\n",
       {warning("Unknown keyword for global section ignored: COLOUR")}, nullptr},
      {"an unknown key with a word", "COLOUR = red\n",
       {warning("Bad formated value for COLOUR ignored: red")}, nullptr},
      {"an empty key or value", "= 3\nSTATS_IT =\n",
       {warning("Bad formated line ignored: = 3"),
        warning("Bad formated line ignored: STATS_IT =")},
       nullptr},
      {"TRACE_LEVEL then VERBOSE", "TRACE_LEVEL = 5\nVERBOSE = 0\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // Both keys write the same level, so the later line decides: VERBOSE = 0 replaces the 5
         // by TL_WARNING. The next row swaps the lines and ends with the level of TRACE_LEVEL.
         EXPECT_EQ(f.trace_level(), TL_WARNING) << n;
       }},
      {"VERBOSE then TRACE_LEVEL", "VERBOSE = 0\nTRACE_LEVEL = 5\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         EXPECT_EQ(f.trace_level(), TL_DEBUG) << n;
       }},
      {"VERBOSE not 0", "VERBOSE = 0.5\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The value is compared with 0 before it loses its fraction: 0.5 cut to an integer would
         // be 0 and give TL_WARNING.
         EXPECT_EQ(f.trace_level(), TL_INFO) << n;
       }},
      {"any TRACE_LEVEL", "TRACE_LEVEL = 99.9\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The fraction is dropped and 99 is stored without a warning. The cast allows the
         // comparison with a plain number.
         EXPECT_EQ(static_cast<int>(f.trace_level()), 99) << n;
       }},
      {"an integer is truncated", "STATS_IT = 2.9\n", {},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_EQ(f.stats_it(), 2) << n; }},
      {"a negative STATS_IT asks for nothing", "STATS_IT = -3\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The negative number is stored as written, with no warning; stats() depends on its sign.
         // The load succeeds thanks to the added HISTO_NZ, since a negative STATS_IT does not
         // count as an export.
         EXPECT_EQ(f.stats_it(), -3) << n;
         EXPECT_FALSE(f.stats()) << n;
       }},
      {"an integer beyond the int range", "STATS_IT = 3e9\nUSE_TURBIDITE = -2147483649\n",
       {warning("Bad formated value for STATS_IT ignored: 3e9 (not in [-2147483648, "
                "2147483647])"),
        warning("Bad formated value for USE_TURBIDITE ignored: -2147483649 (not in "
                "[-2147483648, 2147483647])")},
       [](NewJournalFile const& f, std::string const& n) {
         // The range is tested on the number as read, before it becomes an int: 3e9 is above
         // 2147483647 and -2147483649 is one below the lowest int. Both members keep their
         // defaults, and the warning quotes the value and the range.
         EXPECT_EQ(f.stats_it(), -1) << n;
         EXPECT_EQ(f.use_turbidite(), 0) << n;
       }},
      {"no nan, inf or overflow", "HISTO_DZ = nan\nT2Q_ZBOT = inf\nSLICE_Z = 1e999\n",
       {warning("Bad formated value for HISTO_DZ ignored: nan"),
        warning("Bad formated value for T2Q_ZBOT ignored: inf"),
        warning("Bad formated value for SLICE_Z ignored: 1e999")},
       [](NewJournalFile const& f, std::string const& n) {
         // 1e999 is beyond the largest double (about 1.8e308) and is refused like the two words.
         // HISTO_DZ falls back to -1, and the histogram is still asked for through HISTO_NZ.
         EXPECT_EQ(f.histo_dz(), -1) << n;
         EXPECT_FALSE(f.t2q() || f.slice()) << n;
       }},
      // A number is read from the start of the value and the rest ignored, as a stream reads it:
      // "0x10" is 0.
      {"no hexadecimal", "STATS_IT = 0x10\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // 0 is an accepted value, hence no warning, but it does not ask for statistics.
         EXPECT_EQ(f.stats_it(), 0) << n;
         EXPECT_FALSE(f.stats()) << n;
       }},
      {"characters after the number", "STATS_IT = 10 20\nHISTO_DZ = 2.5e\nSLICE_Z = 3m\n"
       "T2Q_DZ = 0.5 m\nT2Q_AGE = 1 please\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         EXPECT_EQ(f.stats_it(), 10) << n;
         // The e has no digits behind it, so it counts as trailing text and not as a broken
         // exponent: the value is 2.5 and there is no warning.
         EXPECT_EQ(f.histo_dz(), 2.5) << n;
         EXPECT_EQ(f.slice_z(), std::vector<double>{3}) << n;
         EXPECT_EQ(f.t2q_dz(), 0.5) << n;
         // The load needs T2Q_AGE to be read as 1 from "1 please": T2Q_DZ alone would fail for
         // want of a variable.
         EXPECT_TRUE(f.t2q() && f.stats() && f.slice()) << n;
       }},
      // A decimal comma is refused, not read as 12: the line is ignored with the bad-value
      // warning that names the key.
      {"a decimal comma", "T2Q_DZ = 12,5\nHISTO_DZ = -0,25\n",
       {warning("Bad formated value for T2Q_DZ ignored: 12,5"),
        warning("Bad formated value for HISTO_DZ ignored: -0,25")},
       [](NewJournalFile const& f, std::string const& n) {
         // Had 12,5 been read as 12, it would have asked for a T2Q export without a variable and
         // the load would have failed. Refused, it asks for nothing and the load goes through.
         EXPECT_FALSE(f.t2q()) << n;
         EXPECT_EQ(f.t2q_dz(), -1) << n;
         EXPECT_EQ(f.histo_dz(), -1) << n;
       }},
      {"a comment right after the number", "STATS_IT = 10# every ten\nT2Q_DZ = 0.5\t# m\n"
       "T2Q_AGE = 1\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The number ends at the # with no blank between them, and at the tab in the next line.
         // T2Q_AGE supplies the variable that a valid T2Q_DZ requires.
         EXPECT_EQ(f.stats_it(), 10) << n;
         EXPECT_EQ(f.t2q_dz(), 0.5) << n;
       }},
      {"USE_TURBIDITE 2 passes", "USE_TURBIDITE = 2\n", {},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_EQ(f.use_turbidite(), 2) << n; }},
      {"HISTO_NZ alone", "", {},
       [](NewJournalFile const& f, std::string const& n) {
         // This row has no lines of its own: the 20 comes from the line the loop adds. The default
         // file is the batch path without its extension, followed by _histo.csv.
         EXPECT_TRUE(f.histo()) << n;
         EXPECT_EQ(f.histo_nz(), 20) << n;
         EXPECT_EQ(f.histo_file(), "runs/a_histo.csv") << n;
       }},
      {"an extracted well", "EXP_WELL = 10 ; 20 ; -50 ; 0\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The first two fields are a pair of integers, which also name the output file
         // w_10_20.tvk in the batch directory; the last two are a range of reals.
         EXPECT_TRUE(f.exp_well()) << n;
         EXPECT_EQ(f.exp_nodes(), (std::vector<std::pair<int, int>>{{10, 20}})) << n;
         EXPECT_EQ(f.exp_ranges(), (std::vector<std::pair<double, double>>{{-50, 0}})) << n;
         EXPECT_EQ(f.exp_files(), Lines{"runs/w_10_20.tvk"}) << n;
       }},
      {"extracted well fields with a comment", "EXP_WELL = 10.7;20 ; -50;0 # the bar\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // 10.7 is cut to 10, blanks around the semicolons are optional, and the text behind the
         // last field is dropped.
         EXPECT_EQ(f.exp_nodes(), (std::vector<std::pair<int, int>>{{10, 20}})) << n;
         EXPECT_EQ(f.exp_ranges(), (std::vector<std::pair<double, double>>{{-50, 0}})) << n;
       }},
      // Each field is read from its start, the rest ignored ("0 ; x" is the fourth field: 0);
      // a decimal comma refuses the line.
      {"extracted well fields with characters after the number",
       "EXP_WELL = 10;20abc ; -50;0\nEXP_WELL = 11;20;-50 m;0\nEXP_WELL = 12;20;-50;0 ; x\n"
       "EXP_WELL = 13;20;-50,5;0\n",
       {warning("Bad formated values for EXP_WELL ignored: EXP_WELL = 13;20;-50,5;0")},
       [](NewJournalFile const& f, std::string const& n) {
         // The first three lines are kept in their order, and the nodes and ranges stay parallel
         // lists with one entry per accepted line. The line of 13 is refused as a whole, so it
         // leaves no node without its range.
         EXPECT_EQ(f.exp_nodes(), (std::vector<std::pair<int, int>>{{10, 20}, {11, 20}, {12, 20}}))
             << n;
         EXPECT_EQ(f.exp_ranges(),
                   (std::vector<std::pair<double, double>>{{-50, 0}, {-50, 0}, {-50, 0}}))
             << n;
       }},
      {"extracted wells with missing fields",
       "EXP_WELL = 10 ; 20 ; -50\nEXP_WELL = 10 ;; -50 ; 0\nEXP_WELL = 1;2;3;\n",
       {warning("Bad formated line for EXP_WELL ignored: EXP_WELL = 10 ; 20 ; -50"),
        warning("Bad formated line for EXP_WELL ignored: EXP_WELL = 10 ;; -50 ; 0"),
        warning("Bad formated line for EXP_WELL ignored: EXP_WELL = 1;2;3;")},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_FALSE(f.exp_well()) << n; }},
      {"extracted wells with bad values",
       "EXP_WELL = x ; 20 ; -50 ; 0\nEXP_WELL = -2147483647 ; 1 ; 0 ; 0\n"
       "EXP_WELL = 1 ; 2 ; -1e30 ; 0\nEXP_WELL = 3e9 ; 1 ; 0 ; 0\n",
       {warning("Bad formated values for EXP_WELL ignored: EXP_WELL = x ; 20 ; -50 ; 0"),
        warning("Bad formated values for EXP_WELL ignored: EXP_WELL = -2147483647 ; 1 ; 0 ; 0"),
        warning("Bad formated values for EXP_WELL ignored: EXP_WELL = 1 ; 2 ; -1e30 ; 0"),
        warning("Bad formated values for EXP_WELL ignored: EXP_WELL = 3e9 ; 1 ; 0 ; 0 (indices "
                "not in [-2147483648, 2147483647])")},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_FALSE(f.exp_well()) << n; }},
      {"three well files name their wells", "WELL_FILE = w.tvk\nWELL_FILE = data/v.las\n"
       "WELL_FILE = u\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The bare names w.tvk and u get runs/ in front, while data/v.las opens from the current
         // directory and keeps its path. For the names both the directory and the extension go,
         // and u has none to lose.
         EXPECT_EQ(f.well_files(), (Lines{"runs/w.tvk", "data/v.las", "runs/u"})) << n;
         EXPECT_EQ(f.well_names(), (Lines{"w", "v", "u"})) << n;
         EXPECT_EQ(f.inw_histo_file(), "runs/a_inw_histo.csv") << n;
       }},
      {"a well path looked for below the batch directory", "WELL_FILE = deep/w.tvk\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The scratch folder has no deep/ of its own, so the path as written does not open and
         // the one below runs/ is kept.
         EXPECT_EQ(f.well_files(), Lines{"runs/deep/w.tvk"}) << n;
       }},
      {"names and trajectories", "WELL_FILE = w.tvk\nWELL_NAME = W1\nWELL_TRAJ = t.txt\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // A given name replaces the one taken from the file, which would be w. The trajectory's
         // bare name is completed with the batch directory as a well file's is.
         EXPECT_EQ(f.well_names(), Lines{"W1"}) << n;
         EXPECT_EQ(f.well_trajs(), Lines{"runs/t.txt"}) << n;
       }},
      {"a basement facies without basement is not checked", "BASEMENT_FACIES = 20\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // 20 would be out of range with a basement topography, where 14 is refused already;
         // without BASEMENT_TOPO it is stored as it is.
         EXPECT_EQ(f.basement_facies(), 20) << n;
       }},
      {"a basement", "BASEMENT_TOPO = b.t2q\nBASEMENT_FACIES = 13.9\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The topography keeps its name as written and is found in the current directory, not in
         // runs/ as a bare well name would be.
         EXPECT_EQ(f.basement_topo(), "b.t2q") << n;
         // The fraction goes before the range check: 13.9 becomes 13, the highest facies accepted,
         // where 14 fails.
         EXPECT_EQ(f.basement_facies(), 13) << n;
       }},
      {"the title", "TITLE = a = b\nFORCE_SIMU = 2\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // The line is split at its first = sign, so the title keeps the second. With no TITLE
         // line, as in the next row, the title is the batch name a.
         EXPECT_EQ(f.title(), "a = b") << n;
         // A number other than 0 switches it on, here 2.
         EXPECT_TRUE(f.force_simu()) << n;
       }},
      {"the title by default", "", {},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_EQ(f.title(), "a") << n; }},
      {"a T2Q export", "T2Q_DZ = 0.5\nT2Q_GRAIN = 1\nT2Q_AGE = 0\nT2Q_ZBOT = -10\n"
       "T2Q_ZTOP = 20\nT2Q_ORDER = +x -y +Z\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         EXPECT_TRUE(f.t2q() && f.t2q_grain()) << n;
         // T2Q_FACIES was not given and T2Q_AGE was given as 0; both read as off. T2Q_GRAIN alone
         // is enough of a variable for the export.
         EXPECT_FALSE(f.t2q_facies() || f.t2q_age()) << n;
         EXPECT_EQ(f.t2q_dz(), 0.5) << n;
         EXPECT_EQ(f.t2q_zbot(), -10) << n;
         EXPECT_EQ(f.t2q_ztop(), 20) << n;
         // The order passes the check with small letters and a minus sign, and is returned as
         // written, not normalised.
         EXPECT_EQ(f.t2q_order(), "+x -y +Z") << n;
         // 0 is what T2Q_IT holds when it is not given. The export then has one complete file
         // name, where a periodic export has a prefix.
         EXPECT_EQ(f.t2q_it(), 0) << n;
         EXPECT_EQ(f.t2q_file(), "runs/a.t2q") << n;
       }},
      {"statistics switches", "STATS_AV = 1\nSTATS_PROPS = 1\nSTATS_CL = 1\n"
       "STATS_CL_FILE = cl.csv\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // STATS_AV is what asks for the statistics here; STATS_PROPS without it or STATS_IT is an
         // error at the section's end.
         EXPECT_TRUE(f.stats() && f.stats_av() && f.stats_props() && f.stats_cl()) << n;
         // A file name given by the user is kept as written, relative to the current directory.
         // Default names are the ones placed beside the batch.
         EXPECT_EQ(f.stats_cl_file(), "cl.csv") << n;
       }},
      {"STATS_AV 0 leaves the statistics unasked", "STATS_AV = 0\n", {},
       [](NewJournalFile const& f, std::string const& n) { EXPECT_FALSE(f.stats()) << n; }},
      {"a later value wins", "HISTO_FILE = h1.csv\nHISTO_FILE = h2.csv\nHISTO_DZ = 2\n"
       "HISTO_DZ = 3\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         // Keys with a single value are overwritten by a later line. WELL_FILE, SLICE_Z and
         // EXP_WELL differ: their lines add up to a list.
         EXPECT_EQ(f.histo_file(), "h2.csv") << n;
         EXPECT_EQ(f.histo_dz(), 3) << n;
       }},
      {"the topography", "TOPO_FILE = t.t2q\n", {},
       [](NewJournalFile const& f, std::string const& n) {
         EXPECT_TRUE(f.topo()) << n;
         EXPECT_EQ(f.topo_file(), "t.t2q") << n;
       }},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    // One set of files serves the whole table, so a new row that names an input has to add it here
    // or its load fails.
    make_files(rig, {"runs/a=b.tvk", "runs/w.tvk", "data/v.las", "runs/u", "runs/deep/w.tvk",
                     "runs/t.txt", "b.t2q"});
    // HISTO_NZ goes last, behind the row's own lines. A failed load ends the whole test here, as
    // the getters would then have nothing sound to report and the later rows do not run.
    ASSERT_TRUE(rig.load(batch(c.lines + "HISTO_NZ = 20\n"), "runs/a.batch")) << c.name;
    // Comparing the whole list catches an unexpected warning as well as a missing one.
    EXPECT_EQ(rig.lines(), c.warnings) << c.name;
    // Calling an empty std::function throws, hence the test for the rows that gave nullptr.
    if (c.check) c.check(rig.file(), c.name);
  }
}

// A bare well file name is looked for in the batch directory only; a path is taken as written
// when it opens, else below the batch directory; the error names the value as written.
TEST(NewJournalFileGlobal, UnreadableWellFilesEndTheLoad)
{
  struct Case {
    const char* name;
    std::string lines;
    // The bare message; error() adds to it what the log puts around an error.
    std::string error;
  };
  const Case cases[] = {
      {"a bare name found only in the current directory", "WELL_FILE = here.tvk\n",
       "Cannot read well file here.tvk"},
      {"a missing path", "WELL_FILE = data/none.tvk\n", "Cannot read well file data/none.tvk"},
      {"a directory", "WELL_FILE = wells\n", "Cannot read well file wells: not a regular file"},
      {"a directory path", "WELL_FILE = runs/wells\n",
       "Cannot read well file runs/wells: not a regular file"},
      {"a missing trajectory", "WELL_FILE = w.tvk\nWELL_TRAJ = t.txt\n",
       "Cannot read well trajectory file t.txt"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    // here.tvk stands outside runs/ on purpose, for the bare name that must not be found there.
    // w.tvk is a good well, so that the trajectory row gets past its well file and fails on t.txt,
    // which does not exist.
    make_files(rig, {"here.tvk", "runs/w.tvk"});
    // A folder named wells stands in both places, so the bare name and the path each meet a
    // directory and get the message about its kind, not the one for a missing file.
    std::filesystem::create_directories(rig.dir().path("runs/wells"));
    std::filesystem::create_directories(rig.dir().path("wells"));
    const Lines before = rig.entries();
    // Both exports asked for are valid, so the refusal can come from the well or trajectory file
    // alone.
    EXPECT_FALSE(rig.load(batch(c.lines + "HISTO_NZ = 20\nSTATS_IT = 1\n"), "runs/a.batch"))
        << c.name;
    // A single message: the load stops at the bad file and reports nothing about what follows.
    EXPECT_EQ(rig.lines(), Lines{error(c.error)}) << c.name;
  }
}

// Each check of the section's end with its message; the first failing one is the only message.
TEST(NewJournalFileGlobal, ChecksAtTheEndOfTheSection)
{
  struct Case {
    const char* name;
    // The section exactly as loaded. No HISTO_NZ is added here, because the first row needs a
    // section that exports nothing.
    std::string lines;
    std::string error;
  };
  // A valid export to get past check 1, for rows about a key that asks for none itself.
  const std::string histo = "HISTO_NZ = 20\n";
  // A complete T2Q export, with a step above 0 and a variable, which passes checks 9 and 10 and so
  // reaches checks 11 and 12.
  const std::string t2q = "T2Q_DZ = 1\nT2Q_FACIES = 1\n";
  // The number in a row's name is the place of its check in the order of the checks, so a row must
  // satisfy the lower ones: the T2Q_ORDER row names o.t2q because the default runs/a.t2q would
  // already fail check 11. TOPO_FILE, T2Q_FACIES, STATS_PROPS or SLICE_FILE without an export get
  // past check 1 and fail at their own. T2Q_FACIES = 0 still brings in check 9, although STATS_IT
  // = 5 is a valid export.
  const Case cases[] = {
      {"1 nothing to export", "TITLE = x\nSTATS_IT = -1\nSTATS_AV = 0\n",
       "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, HISTO_NZ, T2Q_DZ or "
       "EXP_WELL)"},
      {"2 turbidite option 3", histo + "USE_TURBIDITE = 3\n",
       "Wrong turbidite option (use 0 or 1 as 2 is now deprecated)"},
      {"2 turbidite option -1", histo + "USE_TURBIDITE = -1\n",
       "Wrong turbidite option (use 0 or 1 as 2 is now deprecated)"},
      {"3 well names", histo + "WELL_FILE = w.tvk\nWELL_FILE = v.tvk\nWELL_NAME = W\n",
       "Please, provide the same number of well names than well files"},
      {"3 names without files", histo + "WELL_NAME = W\n",
       "Please, provide the same number of well names than well files"},
      {"4 well trajectories", histo + "WELL_FILE = w.tvk\nWELL_FILE = v.tvk\nWELL_TRAJ = t.txt\n",
       "Please, provide the same number of well trajectories than well files"},
      {"7 basement", histo + "BASEMENT_TOPO = missing.t2q\n",
       "Basement topography file missing.t2q is not readable"},
      {"7 basement directory", histo + "BASEMENT_TOPO = runs\n",
       "Basement topography file runs is not readable: not a regular file"},
      {"8 basement facies 14", histo + "BASEMENT_TOPO = b.t2q\nBASEMENT_FACIES = 14\n",
       "Basement facies 14 out of range"},
      {"8 basement facies -1", histo + "BASEMENT_TOPO = b.t2q\nBASEMENT_FACIES = -1\n",
       "Basement facies -1 out of range"},
      {"9 no T2Q_DZ", "T2Q_FACIES = 1\n", "Wrong T2Q_DZ value (must be > 0.)"},
      {"9 T2Q_DZ 0", "T2Q_FACIES = 1\nT2Q_DZ = 0\n", "Wrong T2Q_DZ value (must be > 0.)"},
      {"9 a flag once set stays set", "T2Q_FACIES = 0\nSTATS_IT = 5\n",
       "Wrong T2Q_DZ value (must be > 0.)"},
      {"10 no variable", "T2Q_DZ = 1\n", "T2Q_FACIES or T2Q_GRAIN or T2Q_AGE keyword is missing"},
      {"11 T2Q file", t2q + "T2Q_FILE = nowhere/x.t2q\n",
       "T2Q_FILE nowhere/x.t2q is not writable: folder nowhere does not exist"},
      {"11 default T2Q file", t2q, "T2Q_FILE runs/a.t2q is not writable: it is a folder"},
      {"12 T2Q order", t2q + "T2Q_FILE = o.t2q\nT2Q_ORDER = +X +X +Z\n",
       "T2Q_ORDER value +X +X +Z is not valid"},
      {"13 topography", "TOPO_FILE = nowhere/t.t2q\n",
       "TOPO_FILE nowhere/t.t2q is not writable: folder nowhere does not exist"},
      {"13 topography in a file", "TOPO_FILE = b.t2q/t.t2q\n",
       "TOPO_FILE b.t2q/t.t2q is not writable: b.t2q is not a folder"},
      {"13 topography without a name", "TOPO_FILE = runs/\n",
       "TOPO_FILE runs/ is not writable: it is a folder"},
      {"13 topography in a missing folder without a name", "TOPO_FILE = nowhere/\n",
       "TOPO_FILE nowhere/ is not writable: it names no file"},
      {"14 statistics switches", "STATS_PROPS = 1\n", "STATS_IT or STATS_AV keyword is missing"},
      {"15 both statistics switches", "STATS_IT = 10\nSTATS_AV = 1\n",
       "Only one out of STATS_IT or STATS_AV keyword must be used"},
      {"16 statistics file", "STATS_IT = 10\nSTATS_FILE = nowhere/s.csv\n",
       "STATS_FILE nowhere/s.csv is not writable: folder nowhere does not exist"},
      {"17 centerline statistics file", "STATS_IT = 10\nSTATS_CL_FILE = nowhere/c.csv\n",
       "STATS_CL_FILE nowhere/c.csv is not writable: folder nowhere does not exist"},
      {"18 slice files", "SLICE_Z = 1\nSLICE_Z = 2\nSLICE_FILE = s.t2q\n",
       "Please, provide the same number of slices file name than required slices"},
      {"18 slice files without elevation", "SLICE_FILE = s.t2q\n",
       "Please, provide the same number of slices file name than required slices"},
      {"19 slice file", "SLICE_Z = 1\nSLICE_FILE = nowhere/s.t2q\n",
       "SLICE_FILE nowhere/s.t2q is not writable: folder nowhere does not exist"},
      {"20 HISTO_DZ 0", "HISTO_DZ = 0\n", "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.)"},
      {"20 HISTO_NZ -1", "HISTO_NZ = -1\n", "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.)"},
      // The histogram could not use these: they used to fail after the whole run.
      {"20 HISTO_DZ below 1e-6", "HISTO_DZ = 9.9e-7\n",
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_DZ 9.9e-07 below 1e-06"},
      {"20 HISTO_NZ with no whole level", "HISTO_NZ = 0.5\n",
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_NZ 0.5 out of range [1, 1000000]"},
      {"20 HISTO_NZ above 1000000", "HISTO_NZ = 1000001\n",
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_NZ 1000001 out of range [1, "
       "1000000]"},
      {"20 HISTO_NZ far beyond an int", "HISTO_NZ = 1e18\n",
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_NZ 1e+18 out of range [1, "
       "1000000]"},
      {"20 a good HISTO_DZ with a bad HISTO_NZ", "HISTO_DZ = 1\nHISTO_NZ = 0.5\n",
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_NZ 0.5 out of range [1, 1000000]"},
      {"21 histogram file", "HISTO_NZ = 20\nHISTO_FILE = nowhere/h.csv\n",
       "HISTO_FILE nowhere/h.csv is not writable: folder nowhere does not exist"},
      {"22 input wells histogram", histo + "WELL_FILE = w.tvk\n",
       "Input wells histogram file runs/a_inw_histo.csv is not writable: it is a folder"},
      {"23 extracted wells histogram", histo + "EXP_WELL = 1 ; 1 ; 0 ; 10\n",
       "Extracted wells histogram file runs/a_outw_histo.csv is not writable: it is a folder"},
      {"24 extracted well", "EXP_WELL = 1 ; 2 ; 0 ; 10\nEXP_WELL = 3 ; 4 ; 0 ; 10\n",
       "Extracted well file runs/w_3_4.tvk is not writable: it is a folder"},
      {"only the first failing check", "T2Q_FACIES = 1\nTOPO_FILE = nowhere/t.t2q\n"
       "STATS_PROPS = 1\n", "Wrong T2Q_DZ value (must be > 0.)"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    // Inputs the rows take for granted: two wells for the rows where the counts of names or
    // trajectories differ, and b.t2q both as a good basement and as a file standing where a folder
    // is needed.
    make_files(rig, {"runs/w.tvk", "runs/v.tvk", "runs/t.txt", "b.t2q"});
    // Outputs that cannot be written: directories in their place.
    for (const char* taken : {"runs/a.t2q", "runs/a_inw_histo.csv", "runs/a_outw_histo.csv",
                              "runs/w_3_4.tvk"})
      std::filesystem::create_directories(rig.dir().path(taken));
    // Written by hand so that the batch is already in the folder when the entries are listed;
    // load_path then only reads it.
    write_text(rig.dir(), "runs/a.batch", batch(c.lines));
    const Lines before = rig.entries();
    EXPECT_FALSE(rig.load_path("runs/a.batch")) << c.name;
    EXPECT_EQ(rig.lines(), Lines{error(c.error)}) << c.name;
    // Matters most where one output is fine and a later one is not: in row 24, runs/w_1_2.tvk
    // could be written, but it must not be left behind when runs/w_3_4.tvk is refused.
    EXPECT_EQ(rig.entries(), before) << c.name << ": a failed load creates nothing";
  }
}

TEST(NewJournalFileGlobal, ChecksThatPassAtTheirBounds)
{
  // Neighbouring literals without a comma form one batch, such as HISTO_DZ = -1 with HISTO_NZ = 3,
  // where -1 counts as not given. HISTO_NZ = 1000000.9 passes because its whole part, 1000000, is
  // the upper bound, while 1000001 fails above. T2Q_DZ has no lower limit like the 1e-6 of
  // HISTO_DZ: 1e-9 is enough. STATS_IT and STATS_AV may both appear as long as one of them is 0.
  for (std::string const lines :
       {"HISTO_DZ = 1e-6\n", "HISTO_NZ = 1000000.9\n", "HISTO_NZ = 1\n", "HISTO_DZ = -1\n"
        "HISTO_NZ = 3\n", "BASEMENT_TOPO = b.t2q\nBASEMENT_FACIES = 0\nHISTO_NZ = 1\n",
        "STATS_IT = 1\nSTATS_AV = 0\n", "STATS_IT = 0\nSTATS_AV = 1\n",
        "T2Q_DZ = 1e-9\nT2Q_AGE = 1\nT2Q_IT = -5\n"}) {
    BatchRig rig;
    make_files(rig, {"b.t2q"});
    // EXPECT and not ASSERT, so that a bound that fails does not hide the ones after it.
    EXPECT_TRUE(rig.load(batch(lines), "runs/a.batch")) << lines;
    EXPECT_EQ(rig.lines(), Lines()) << lines;
  }
}

// With T2Q_IT the exports are named from a prefix and the age: no file is tested or created.
TEST(NewJournalFileGlobal, PeriodicExportIgnoresT2QFile)
{
  BatchRig rig;
  // No input is needed, but the call still makes runs/ for the batch.
  make_files(rig, {});
  ASSERT_TRUE(rig.load(batch("T2Q_FILE = f.t2q\nT2Q_IT = 100\nT2Q_DZ = 1\nT2Q_FACIES = 1\n"),
                       "runs/a.batch"));
  EXPECT_EQ(rig.lines(), Lines{warning("T2Q_FILE keyword is ignored while using T2Q_IT.")});
  // The prefix is the batch path without its extension; f.t2q from the earlier line is dropped,
  // although T2Q_IT comes after it.
  EXPECT_EQ(rig.file().t2q_file(), "runs/a");
  // Neither f.t2q nor runs/a.t2q is there: the batch is the one file in the folder.
  EXPECT_EQ(rig.entries(), (Lines{"runs", "runs/a.batch"}));
  // Without a T2Q_FILE there is nothing to warn about.
  ASSERT_TRUE(rig.load(batch("T2Q_IT = 100\nT2Q_DZ = 1\nT2Q_FACIES = 1\n"), "runs/a.batch"));
  // The same rig is loaded a second time, so this also relies on lines() holding the messages of
  // the latest load and not the first one's warning.
  EXPECT_EQ(rig.lines(), Lines());
}

// The default names are the files the load creates (empty, at its end, once every check passed).
// Slice elevations are rounded half away from zero (2.5 gives 3, -2.5 gives -3, 0.5 gives 1), and
// -0.4 gives "0".
TEST(NewJournalFileGlobal, DefaultNamesAreTheFilesCreated)
{
  BatchRig rig;
  make_files(rig, {"runs/w.tvk"});
  // The elevations are chosen to round to five different numbers, 12, 0, 3, -3 and 1, so that no
  // two slices share a default file name.
  ASSERT_TRUE(rig.load(batch("STATS_IT = 10\nSTATS_CL = 1\nSLICE_Z = 12\nSLICE_Z = -0.4\n"
                             "SLICE_Z = 2.5\nSLICE_Z = -2.5\nSLICE_Z = 0.5\nHISTO_NZ = 20\n"
                             "WELL_FILE = w.tvk\nEXP_WELL = 10 ; 20 ; -50 ; 0\nT2Q_DZ = 1\n"
                             "T2Q_FACIES = 1\n"),
                       "runs/a.batch"));
  EXPECT_EQ(rig.lines(), Lines());
  NewJournalFile const& f = rig.file();
  // In the order of the SLICE_Z lines. The entries below are sorted by name, where -3 comes before
  // 0 and 12 before 3.
  const Lines slices = {"runs/a.slice_z=12.t2q", "runs/a.slice_z=0.t2q", "runs/a.slice_z=3.t2q",
                        "runs/a.slice_z=-3.t2q", "runs/a.slice_z=1.t2q"};
  EXPECT_EQ(f.slice_files(), slices);
  EXPECT_EQ(f.stats_file(), "runs/a.csv");
  EXPECT_EQ(f.stats_cl_file(), "runs/a_centerline.csv");
  EXPECT_EQ(f.t2q_file(), "runs/a.t2q");
  EXPECT_EQ(f.histo_file(), "runs/a_histo.csv");
  EXPECT_EQ(f.inw_histo_file(), "runs/a_inw_histo.csv");
  EXPECT_EQ(f.outw_histo_file(), "runs/a_outw_histo.csv");
  EXPECT_EQ(f.exp_files(), Lines{"runs/w_10_20.tvk"});
  // The complete content of the folder, the batch and the well included, so a file created beyond
  // the getters' names would fail the comparison too.
  const Lines expected = {"runs",
                          "runs/a.batch",
                          "runs/a.csv",
                          "runs/a.slice_z=-3.t2q",
                          "runs/a.slice_z=0.t2q",
                          "runs/a.slice_z=1.t2q",
                          "runs/a.slice_z=12.t2q",
                          "runs/a.slice_z=3.t2q",
                          "runs/a.t2q",
                          "runs/a_centerline.csv",
                          "runs/a_histo.csv",
                          "runs/a_inw_histo.csv",
                          "runs/a_outw_histo.csv",
                          "runs/w.tvk",
                          "runs/w_10_20.tvk"};
  EXPECT_EQ(rig.entries(), expected);
}

// A batch path without directory: defaults and bare well names refer to the current directory.
TEST(NewJournalFileGlobal, BatchWithoutDirectoryUsesTheCurrentOne)
{
  BatchRig rig;
  write_text(rig.dir(), "w.tvk", "");
  ASSERT_TRUE(rig.load(batch("STATS_AV = 1\nWELL_FILE = w.tvk\n"), "b.batch"));
  // No directory means no prefix at all: neither "./" nor a leading "/" is put in front.
  EXPECT_EQ(rig.file().well_files(), Lines{"w.tvk"});
  EXPECT_EQ(rig.file().stats_file(), "b.csv");
  // Statistics are the one export asked for, so b.csv is the one file added. The well file by
  // itself does not bring an input wells histogram.
  EXPECT_EQ(rig.entries(), (Lines{"b.batch", "b.csv", "w.tvk"}));
}

// Every key of the section in one hand-written file (tests/data), loaded from a copy in a
// scratch folder, since the default outputs go next to it.
TEST(NewJournalFileGlobal, HandWrittenBatchWithEveryKey)
{
  BatchRig rig;
  // The inputs the batch refers to have to be there first. out/keep exists for the sake of its
  // folder: a load refuses an output in a missing folder and does not create it.
  make_files(rig, {"runs/wells/w1.tvk", "runs/wells/w2.tvk", "runs/wells/t1.txt",
                   "runs/wells/t2.txt", "basement.t2q", "zul.t2q", "topo.t2q", "emap.t2q",
                   "tecto.t2q", "cl.txt", "snap/params.txt", "out/keep"});
  ASSERT_TRUE(rig.load(read_file(test_data("batch_every_key.batch")), "runs/full.batch"));
  // No message at all, so a key that the reader no longer knew would show here as a warning.
  EXPECT_EQ(rig.lines(), Lines());
  NewJournalFile const& f = rig.file();
  EXPECT_EQ(f.title(), "Every key");
  EXPECT_EQ(f.trace_level(), TL_WARNING);
  EXPECT_EQ(f.use_turbidite(), 1);
  EXPECT_TRUE(f.force_simu());
  EXPECT_EQ(f.well_files(), (Lines{"runs/wells/w1.tvk", "runs/wells/w2.tvk"}));
  EXPECT_EQ(f.well_names(), (Lines{"North", "South"}));
  EXPECT_EQ(f.well_trajs(), (Lines{"runs/wells/t1.txt", "runs/wells/t2.txt"}));
  EXPECT_EQ(f.basement_topo(), "basement.t2q");
  EXPECT_EQ(f.basement_facies(), 8);
  // stats_av() is off because STATS_IT = 20 is used, and the two exclude each other.
  EXPECT_TRUE(f.stats() && f.stats_props() && f.stats_cl() && !f.stats_av());
  EXPECT_EQ(f.stats_it(), 20);
  EXPECT_EQ(f.stats_file(), "out/stats.csv");
  EXPECT_EQ(f.stats_cl_file(), "out/cl.csv");
  EXPECT_EQ(f.slice_z(), (RealList{-5, 2.5}));
  EXPECT_EQ(f.slice_files(), (Lines{"out/s1.t2q", "out/s2.t2q"}));
  EXPECT_TRUE(f.histo());
  EXPECT_EQ(f.histo_file(), "out/histo.csv");
  EXPECT_EQ(f.histo_dz(), 0.25);
  EXPECT_EQ(f.histo_nz(), 40);
  // Default names follow the batch, now full instead of a, and stay in runs/ although the named
  // outputs go to out/.
  EXPECT_EQ(f.inw_histo_file(), "runs/full_inw_histo.csv");
  EXPECT_EQ(f.outw_histo_file(), "runs/full_outw_histo.csv");
  EXPECT_TRUE(f.t2q() && f.t2q_facies() && f.t2q_grain() && f.t2q_age());
  EXPECT_EQ(f.t2q_file(), "out/block.t2q");
  EXPECT_EQ(f.t2q_dz(), 0.2);
  EXPECT_EQ(f.t2q_it(), 0);
  EXPECT_EQ(f.t2q_zbot(), -20);
  EXPECT_EQ(f.t2q_ztop(), 15);
  EXPECT_EQ(f.t2q_order(), "+X +Y +Z");
  EXPECT_EQ(f.exp_nodes(), (std::vector<std::pair<int, int>>{{5, 6}, {7, 8}}));
  // 1e30 is accepted as an upper end of the range, whereas -1e30 as the lower end is refused in
  // the table of the first test.
  EXPECT_EQ(f.exp_ranges(), (std::vector<std::pair<double, double>>{{-20, 1e30}, {-10, 5}}));
  EXPECT_EQ(f.exp_files(), (Lines{"runs/w_5_6.tvk", "runs/w_7_8.tvk"}));
  EXPECT_TRUE(f.topo());
  EXPECT_EQ(f.topo_file(), "out/topo.t2q");
  // ASSERT, because the two sequences are indexed next and a shorter list would be read out of
  // bounds.
  ASSERT_EQ(f.sequences().size(), 2u);
  NewJournalSequence const& s0 = f.sequences()[0];
  EXPECT_EQ(s0.launch_it(), 500);
  EXPECT_TRUE(s0.nexus());
  EXPECT_EQ(s0.nexus_params().hmax, 4);
  EXPECT_EQ(s0.nexus_params().isbx, 80);
  EXPECT_EQ(s0.nexus_params().sand, 35);
  EXPECT_FALSE(s0.nexus_params().adapt_grid);
  // The whole map is compared, so a parameter that strayed in from elsewhere fails the test as
  // well.
  EXPECT_EQ(s0.user_params(), (std::map<std::string, double>{{"AG_TYPE", 2}, {"CHNL_WIDTH", 40}}));
  EXPECT_EQ(s0.new_topo_file(), "topo.t2q");
  EXPECT_EQ(s0.new_topo_mode(), SURF_AGGR);
  EXPECT_EQ(s0.new_topo_facies(), FILL_OVERBANK);
  EXPECT_EQ(s0.emap_file(), "emap.t2q");
  EXPECT_EQ(s0.emap_offset(), 0.5);
  EXPECT_EQ(s0.tecto_file(), "tecto.t2q");
  EXPECT_EQ(s0.new_cl_file(), "cl.txt");
  EXPECT_EQ(s0.snap_save_dir(), "snap_out");
  NewJournalSequence const& s1 = f.sequences()[1];
  // Nothing carries over from the first sequence: its 500 does not appear here, and the member
  // holds the unknown value.
  EXPECT_EQ(s1.launch_it(), QV_UNKNOWN_INT_VALUE);
  EXPECT_EQ(s1.snap_load_dir(), "snap");
  EXPECT_EQ(s1.zul_file(), "zul.t2q");
  // The user parameters are stored as doubles by name, the type included. at() throws when the
  // name is missing, which the test framework reports as a failure.
  EXPECT_EQ(s1.user_params().at("ZUL_TYPE"), ZUL_EROSIVE);
  EXPECT_TRUE(s1.neqsus());
  EXPECT_EQ(s1.neqsus_params().isbx, 120);
  EXPECT_EQ(s1.new_cl_point(), Point2D(1500, 250.5));
  EXPECT_TRUE(s1.erase_facies());
  EXPECT_EQ(s1.erase_facies_z(), -3);
  EXPECT_TRUE(s1.erase_facies_fk());
  EXPECT_EQ(s1.erase_facies_fk_z(), 2);
  EXPECT_EQ(s1.sinuosity_interval(), 10u);
  EXPECT_EQ(s1.curvature_pts_nb(), 5);
  EXPECT_EQ(s1.scour_factor(), 1.5);
  EXPECT_EQ(s1.friction_coeff(), 0.01);
  EXPECT_EQ(s1.concentration(), 0.2);
  EXPECT_EQ(s1.bank_erod_coeff(), 0.8);
  EXPECT_TRUE(s1.variable_sand_grain());
  EXPECT_EQ(s1.cond_mig_wells_factor(), 4);
  EXPECT_FALSE(s1.cond_av_wells());
  EXPECT_FALSE(s1.cond_wells_new_algo());
}

// Regression: WELL_FILE or BASEMENT_TOPO set to /dev/zero never returned (the well reader grew a
// line without end), a FIFO blocked. What is not a regular file is refused while the section is
// checked, by name and cause, without being opened: each case runs in a child bounded in time
// and memory.
TEST(NewJournalFileGlobal, InputsThatAreNoRegularFileEndTheLoad)
{
  BatchRig rig;
  make_files(rig, {"runs/w.tvk"});
  // The paths are made inside the rig's folder, so the rig has to outlive both loops; it is shared
  // by the cases instead of being made anew.
  const HostilePaths hostile = hostile_paths(rig.dir());
  for (auto const& [name, path] : hostile_rows(hostile)) {
    // Pairs of the section's lines and the error expected. The trajectory case starts with the
    // good w.tvk, so that the load gets as far as the trajectory, and the path appears in the
    // message just as it was written.
    const std::string cases[][2] = {
        {"WELL_FILE = " + path + "\n", "Cannot read well file " + path + ": not a regular file"},
        {"WELL_FILE = w.tvk\nWELL_TRAJ = " + path + "\n",
         "Cannot read well trajectory file " + path + ": not a regular file"},
        {"BASEMENT_TOPO = " + path + "\n",
         "Basement topography file " + path + " is not readable: not a regular file"},
    };
    for (auto const& [lines, message] : cases) {
      // lines is captured by an initialiser because a structured binding cannot be captured by its
      // plain name before C++20. The rig is taken by reference, as the child uses it while this
      // call waits.
      const std::string outcome = run_bounded([&rig, lines = lines] {
        // HISTO_NZ provides a valid export, so that a refusal comes from the path. The result
        // travels back as one string, the verdict first and then the messages, each behind a |,
        // because what the load changes in the child's rig is not seen by the parent.
        std::string text = rig.load(batch(lines + "HISTO_NZ = 20\n"), "runs/a.batch")
                               ? "loaded"
                               : "refused";
        for (std::string const& line : rig.lines()) text += "|" + line;
        return text;
      });
      // One comparison covers the verdict, the text and the count of messages: a load that went
      // through begins with "loaded", and a second message would add another | part.
      EXPECT_EQ(outcome, "refused|" + error(message)) << name << ": " << lines;
    }
  }
}
