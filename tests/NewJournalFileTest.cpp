#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "NewJournalFile.hpp"
#include "Topo.hpp"

namespace {

// The smallest batch that loads: statistics every 10 iterations, one sequence of 100.
const std::string minimal = "[GLOBAL]\nSTATS_IT = 10\n[NEW_SEQ]\nLAUNCH_IT = 100\n";

}  // namespace

TEST(NewJournalFile, PathFunctionsSplitDirectoryAndName)
{
  struct Case {
    const char* path;
    const char* name;       // filename(path, false)
    const char* full_name;  // filename(path, true)
    const char* directory;
  };
  const Case cases[] = {
      {"runs/x/a.batch", "a", "a.batch", "runs/x/"},
      {"a.b.batch", "a.b", "a.b.batch", ""},
      {"runs/.batch", ".batch", ".batch", "runs/"},
      {"runs/", "", "", "runs/"},
      // A leading separator is the root (no longer "./" and an empty name).
      {"/a.batch", "a", "a.batch", "/"},
      {"\\a.batch", "a", "a.batch", "\\"},
      {"d:\\runs\\a.batch", "a", "a.batch", "d:\\runs\\"},
      {"runs\\x/a", "a", "a", "runs\\x/"},
      {"x.d/a", "a", "a", "x.d/"},
      {"a", "a", "a", ""},
      {"", "", "", ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(NewJournalFile::filename(c.path, false), c.name) << c.path;
    EXPECT_EQ(NewJournalFile::filename(c.path, true), c.full_name) << c.path;
    EXPECT_EQ(NewJournalFile::directory(c.path), c.directory) << c.path;
  }
}

TEST(NewJournalFile, FileTestsCreateAndChangeNothing)
{
  BatchRig rig;
  write_text(rig.dir(), "kept.txt", "keep");
  std::filesystem::create_directories(rig.dir().path("sub"));
  const Lines before = rig.entries();
  struct Case {
    const char* path;
    bool readable;
    bool writable;
    const char* reason;  // why it is not writable
  };
  const Case cases[] = {
      {"kept.txt", true, true, ""},
      // a directory opens for reading on Linux, and reads nothing
      {"sub", false, false, "it is a folder"},
      {"sub/", false, false, "it is a folder"},
      // its folder is writable: true, and still not created
      {"missing.txt", false, true, ""},
      {"sub/missing.txt", false, true, ""},
      {"nowhere/missing.txt", false, false, "folder nowhere does not exist"},
      {"missing/", false, false, "it names no file"},
      {"kept.txt/x", false, false, "kept.txt is not a folder"},
      {"", false, false, "no file name"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(NewJournalFile::isReadable(c.path), c.readable) << c.path;
    EXPECT_EQ(NewJournalFile::isWritable(c.path), c.writable) << c.path;
    EXPECT_EQ(NewJournalFile::unwritable_reason(c.path), c.reason) << c.path;
  }
  EXPECT_EQ(rig.entries(), before) << "a file test created something";
  EXPECT_EQ(read_file(rig.dir().path("kept.txt")), "keep");
}

TEST(NewJournalFile, ReadOnlyFileIsReadable)
{
  BatchRig rig;
  write_text(rig.dir(), "read_only.txt", "r");
  std::filesystem::permissions(rig.dir().path("read_only.txt"),
                               std::filesystem::perms::owner_read);
  EXPECT_TRUE(NewJournalFile::isReadable("read_only.txt"));
  EXPECT_EQ(read_file(rig.dir().path("read_only.txt")), "r");
}

TEST(NewJournalFile, LineSyntaxVariantsReadAlike)
{
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"line feeds", minimal},
      {"carriage return and line feed",
       "[GLOBAL]\r\nSTATS_IT = 10\r\n[NEW_SEQ]\r\nLAUNCH_IT = 100\r\n"},
      {"blanks and tabs around lines, keys and values",
       "  [GLOBAL]\t\n\tSTATS_IT\t=  10 \n [NEW_SEQ] \r\n   LAUNCH_IT=100\t\n"},
      {"comments, indented comments and empty lines",
       "# a batch\n\n[GLOBAL]\n   # indented\n\t#tab\nSTATS_IT = 10\n\n  \n[NEW_SEQ]\n"
       "# x = 3\nLAUNCH_IT = 100\n# end"},
      {"no line feed after the last line", "[GLOBAL]\nSTATS_IT = 10\n[NEW_SEQ]\nLAUNCH_IT = 100"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    ASSERT_TRUE(rig.load(c.text)) << c.name;
    EXPECT_EQ(rig.lines(), Lines()) << c.name;
    EXPECT_EQ(rig.file().stats_it(), 10) << c.name;
    ASSERT_EQ(rig.file().sequences().size(), 1u) << c.name;
    EXPECT_EQ(rig.file().sequences()[0].launch_it(), 100) << c.name;
    EXPECT_EQ(rig.file().stats_file(), "a.csv") << c.name;
  }
}

TEST(NewJournalFile, HashInsideALineBelongsToIt)
{
  BatchRig rig;
  ASSERT_TRUE(rig.load("[GLOBAL]\nSTATS_IT = 10 # every ten\nSTATS_FILE = out.csv # final\n"
                       "[NEW_SEQ]\nLAUNCH_IT = 100\n"));
  EXPECT_EQ(rig.file().stats_it(), 10);
  EXPECT_EQ(rig.file().stats_file(), "out.csv # final");
  EXPECT_TRUE(std::filesystem::exists(rig.dir().path("out.csv # final")));
}

TEST(NewJournalFile, EmptyOrCommentOnlyFileLoadsNoSequence)
{
  for (std::string const text : {"", "\n\n", "# only\n   # comments\n\n\t\r\n#end"}) {
    BatchRig rig;
    ASSERT_TRUE(rig.load(text)) << text;
    EXPECT_EQ(rig.lines(), Lines()) << text;
    NewJournalFile const& f = rig.file();
    EXPECT_TRUE(f.sequences().empty());
    EXPECT_EQ(f.title(), "a");
    EXPECT_EQ(f.trace_level(), TL_INFO);
    EXPECT_EQ(f.t2q_order(), "+Y +X +Z");
    EXPECT_FALSE(f.stats() || f.t2q() || f.slice() || f.histo() || f.exp_well() || f.topo());
    EXPECT_EQ(rig.entries(), Lines{"a.batch"}) << "nothing created";
  }
}

TEST(NewJournalFile, FileStructureFailures)
{
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const std::string global = "[GLOBAL]\nSTATS_IT = 10\n";
  const Case cases[] = {
      {"header in lower case", "[global]\nSTATS_IT = 10\n[NEW_SEQ]\n", "Missing [GLOBAL] section"},
      {"key line before any header", "STATS_IT = 10\n[GLOBAL]\n[NEW_SEQ]\n",
       "Missing [GLOBAL] section"},
      {"sequence header first", "[NEW_SEQ]\nLAUNCH_IT = 1\n", "Missing [GLOBAL] section"},
      {"global section up to the end", global, "Missing [NEW_SEQ] section"},
      {"its checks still run at the end of the file", "[GLOBAL]\nTITLE = x\n",
       "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, HISTO_NZ, T2Q_DZ or "
       "EXP_WELL)"},
      {"global section up to a last line without line feed", "[GLOBAL]\nSTATS_IT = 10",
       "Missing [NEW_SEQ] section"},
      {"second [GLOBAL]", global + "[GLOBAL]\n[NEW_SEQ]\n", "Missing [NEW_SEQ] section"},
      {"misspelt key line in the global section", global + "TOPO_FILE t.t2q\n[NEW_SEQ]\n",
       "Missing [NEW_SEQ] section"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    EXPECT_FALSE(rig.load(c.text)) << c.name;
    EXPECT_EQ(rig.lines(), Lines{error(c.error)}) << c.name;
    EXPECT_EQ(rig.entries(), Lines{"a.batch"}) << c.name << ": nothing created";
  }
}

TEST(NewJournalFile, UnusableBatchPaths)
{
  BatchRig rig;
  std::filesystem::create_directories(rig.dir().path("runs"));
  struct Case {
    const char* path;
    std::string error;
  };
  const Case cases[] = {
      {"", "Not a valid batch file path: "},
      {"runs/", "Not a valid batch file path: runs/"},
      {"runs\\", "Not a valid batch file path: runs\\"},
      {"/", "Not a valid batch file path: /"},
      {"missing.batch", "Error opening batch file: missing.batch"},
      // A directory opens for reading on Linux and reads nothing: it must not load as an empty
      // batch. It is no regular file, and never opened.
      {"runs", "Error opening batch file: runs: not a regular file"},
  };
  for (Case const& c : cases) {
    EXPECT_FALSE(rig.load_path(c.path)) << c.path;
    EXPECT_EQ(rig.lines(), Lines{error(c.error)}) << c.path;
  }
}

TEST(NewJournalFile, InfoAndDebugLinesOfALoad)
{
  BatchRig rig(TL_DEBUG);
  ASSERT_TRUE(rig.load("[GLOBAL]\n# c\nSTATS_IT = 10\n[NEW_SEQ]\nLAUNCH_IT = 100\n\n[NEW_SEQ]\n"
                       "LAUNCH_IT = 5\n"));
  const Lines expected = {
      traced_line(TL_INFO, "Loading batch file: a.batch"),
      debug("Reading line: [GLOBAL]"),
      debug("Loading global parameters"),
      debug("  Reading line: STATS_IT = 10"),
      debug("  Reading line: [NEW_SEQ]"),
      debug("Loading Sequence # 0"),
      debug("  Reading line: LAUNCH_IT = 100"),
      debug("  Reading line: [NEW_SEQ]"),
      debug("Loading Sequence # 1"),
      debug("  Reading line: LAUNCH_IT = 5"),
  };
  EXPECT_EQ(rig.lines(), expected);
}

TEST(NewJournalFile, SequencesKeepFileOrderAndGetTheBatchSettings)
{
  BatchRig rig;
  ASSERT_TRUE(rig.load("[GLOBAL]\nFORCE_SIMU = 1\nT2Q_DZ = 0.5\nT2Q_FACIES = 1\nT2Q_IT = 50\n"
                       "[NEW_SEQ]\nLAUNCH_IT = 10\n[NEW_SEQ]\nLAUNCH_IT = 20\n[NEW_SEQ]\n"
                       "LAUNCH_IT = 30\n"));
  auto const& sequences = rig.file().sequences();
  ASSERT_EQ(sequences.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sequences[k].index(), k);
    EXPECT_EQ(sequences[k].launch_it(), 10 * (k + 1));
    EXPECT_TRUE(sequences[k].force());
    EXPECT_TRUE(sequences[k].periodic_export());
    EXPECT_EQ(sequences[k].export_interval(), 50);
    EXPECT_EQ(sequences[k].simulator(), &rig.simulator());
  }
  // Without T2Q_IT the export happens once at the end: no periodic export in the sequences.
  ASSERT_TRUE(rig.load(minimal));
  EXPECT_FALSE(rig.file().sequences()[0].periodic_export());
  EXPECT_EQ(rig.file().sequences()[0].export_interval(), -1);
}

// Reading ends at a header after a sequence section; it used to end at any line without "=",
// dropping the sequences after a misspelt line in silence.
TEST(NewJournalFile, ReadingStopsAtAHeaderOnly)
{
  struct Case {
    const char* name;
    std::string tail;
    bool loads;
    std::size_t sequences;
    Lines lines;
  };
  const Case cases[] = {
      {"another header", "[OTHER]\n[NEW_SEQ]\nLAUNCH_IT = 2\n", true, 1,
       {warning("Reading stops at [OTHER]: the rest of the batch file is ignored")}},
      {"a second [GLOBAL]", "[GLOBAL]\nSTATS_IT = 3\n", true, 1,
       {warning("Reading stops at [GLOBAL]: the rest of the batch file is ignored")}},
      {"a misspelt key line", "LAUNCH_IT 100\n[NEW_SEQ]\nLAUNCH_IT = 2\n", false, 0,
       {error("Bad formated line in sequence #0: LAUNCH_IT 100")}},
      {"the end of the file", "", true, 1, {}},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    EXPECT_EQ(rig.load(minimal + c.tail), c.loads) << c.name;
    EXPECT_EQ(rig.lines(), c.lines) << c.name;
    if (c.loads) {
      EXPECT_EQ(rig.file().sequences().size(), c.sequences) << c.name;
    }
  }
  BatchRig rig;
  EXPECT_FALSE(rig.load(minimal + "[NEW_SEQ]\nLAUNCH_IT = 2\nLAUNCH_IT 3\n"));
  EXPECT_EQ(rig.lines(), Lines{error("Bad formated line in sequence #1: LAUNCH_IT 3")});
}

// A binary file given by mistake: a line is read only up to 65536 bytes, never held whole.
TEST(NewJournalFile, LinesLongerThan65536BytesFail)
{
  const std::string too_long = error("Line too long in batch file (more than 65536 characters)");
  // 65536 bytes before the line feed, the carriage return included.
  const std::string longest_comment = "#" + std::string(65534, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  const Case cases[] = {
      {"a comment of 65536 bytes", longest_comment + minimal, true},
      {"a comment of 65537 bytes", "#" + longest_comment + minimal, false},
      {"in the global section", "[GLOBAL]\n" + std::string(70000, 'S') + "\n", false},
      {"in a sequence",
       minimal + "CHNL_WIDTH = 1" + std::string(65536, '0') + "\nLAUNCH_IT = 1\n", false},
      {"binary bytes without line feed", std::string(200000, '\x01'), false},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    EXPECT_EQ(rig.load(c.text), c.loads) << c.name;
    EXPECT_EQ(rig.lines(), c.loads ? Lines() : Lines{too_long}) << c.name;
  }
}

// The outputs are only tested while the file is read; they are created (for appending) once the
// whole file has passed, so that after a successful load they exist. A failed load leaves nothing
// it made (it used to leave empty output files behind), and a file that was there keeps its
// content.
TEST(NewJournalFile, OutputsExistOnlyAfterASuccessfulLoad)
{
  const std::string global = "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = kept.csv\nTOPO_FILE = t.t2q\n";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case failures[] = {
      {"a failed global check", global + "T2Q_FACIES = 1\n[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "Wrong T2Q_DZ value (must be > 0.)"},
      {"a failed sequence", global + "[NEW_SEQ]\nLAUNCH_IT = 0\n",
       "Number of iterations cannot be null"},
      {"a second failed sequence", global + "[NEW_SEQ]\nLAUNCH_IT = 1\n[NEW_SEQ]\nLAUNCH_IT = 0\n",
       "Number of iterations cannot be null"},
  };
  for (Case const& c : failures) {
    BatchRig rig;
    write_text(rig.dir(), "kept.csv", "old rows\n");
    EXPECT_FALSE(rig.load(c.text)) << c.name;
    EXPECT_EQ(rig.lines(), Lines{error(c.error)}) << c.name;
    EXPECT_EQ(rig.entries(), (Lines{"a.batch", "kept.csv"})) << c.name;
    EXPECT_EQ(read_file(rig.dir().path("kept.csv")), "old rows\n") << c.name;
  }
  BatchRig rig;
  write_text(rig.dir(), "kept.csv", "old rows\n");
  ASSERT_TRUE(rig.load(global + "[NEW_SEQ]\nLAUNCH_IT = 1\n"));
  EXPECT_EQ(rig.entries(), (Lines{"a.batch", "kept.csv", "t.t2q"}));
  EXPECT_EQ(read_file(rig.dir().path("kept.csv")), "old rows\n") << "opened for appending";
  EXPECT_EQ(read_file(rig.dir().path("t.t2q")), "");
}

// Without LAUNCH_IT a sequence runs until an upper limit stops it; with none in force it would
// run 2147483647 iterations.
TEST(NewJournalFile, SequenceWithoutEndFails)
{
  struct Case {
    const char* name;
    std::string sequences;
    std::string error;  // empty: loads
  };
  const Case cases[] = {
      {"no LAUNCH_IT", "[NEW_SEQ]\nCHNL_WIDTH = 30\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)"},
      // A LAUNCH_IT that is no count asks for a run until the upper limit: without one the
      // refusal names the count out of range.
      {"a negative LAUNCH_IT", "[NEW_SEQ]\nLAUNCH_IT = -1\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value -1 "
       "out of range [1, 2147483646]"},
      {"LAUNCH_IT -5", "[NEW_SEQ]\nLAUNCH_IT = -5\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value -5 "
       "out of range [1, 2147483646]"},
      {"LAUNCH_IT 1e18", "[NEW_SEQ]\nLAUNCH_IT = 1e18\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value 1e18 "
       "out of range [1, 2147483646]"},
      {"LAUNCH_IT one beyond an int", "[NEW_SEQ]\nLAUNCH_IT = 2147483648\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value "
       "2147483648 out of range [1, 2147483646]"},
      {"LAUNCH_IT the undefined int", "[NEW_SEQ]\nLAUNCH_IT = 2147483647\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value "
       "2147483647 out of range [1, 2147483646]"},
      {"LAUNCH_IT the largest count", "[NEW_SEQ]\nLAUNCH_IT = 2147483646\n", ""},
      {"LAUNCH_IT beyond an int with an upper limit", "[NEW_SEQ]\nLAUNCH_IT = 1e18\n"
       "ZUL_TOPO = 12\n", ""},
      {"an empty section", "[NEW_SEQ]\n",
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)"},
      {"a second sequence", "[NEW_SEQ]\nLAUNCH_IT = 5\n[NEW_SEQ]\n",
       "Sequence #1 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)"},
      {"an upper limit", "[NEW_SEQ]\nLAUNCH_IT = -1\nZUL_TOPO = 12\n", ""},
      {"an upper limit of an earlier sequence", "[NEW_SEQ]\nZUL_TOPO = 12\n[NEW_SEQ]\n", ""},
      {"a restored snapshot", "[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n", ""},
      {"a snapshot restored earlier", "[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n[NEW_SEQ]\n", ""},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    std::filesystem::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "SIM_SEED=1\n");
    EXPECT_EQ(rig.load("[GLOBAL]\nSTATS_IT = 10\n" + c.sequences), c.error.empty()) << c.name;
    EXPECT_EQ(rig.lines(), c.error.empty() ? Lines() : Lines{error(c.error)}) << c.name;
  }
}

// An output that overwrites another file of the batch loses data: it is refused. The message
// alone only for two outputs named by their keys; otherwise it says which entries meet (a
// regression: an output named like an input, the batch file or a default name said only "is
// named twice", and the user had to guess the other key).
TEST(NewJournalFile, OutputsNamedTwiceFail)
{
  const std::string twice = " is named twice in the batch";
  struct Case {
    const char* name;
    std::string global;
    std::string sequence;  // after the first sequence's LAUNCH_IT line
    std::string message;
    const char* batch = "a.batch";
  };
  const Case cases[] = {
      {"two slices rounded to one name", "SLICE_Z = 12\nSLICE_Z = 12.4\n", "",
       "Output file a.slice_z=12.t2q" + twice +
           ": SLICE_FILE a.slice_z=12.t2q (named after the batch file and SLICE_Z 12.4) is "
           "SLICE_FILE a.slice_z=12.t2q (named after the batch file and SLICE_Z 12)"},
      {"two slice files", "SLICE_Z = 1\nSLICE_Z = 2\nSLICE_FILE = s.t2q\nSLICE_FILE = s.t2q\n", "",
       "Output file s.t2q" + twice},
      {"two wells extracted at one node",
       "EXP_WELL = 10 ; 20 ; -50 ; 0\nEXP_WELL = 10 ; 20 ; 0 ; 5\n", "",
       "Output file w_10_20.tvk" + twice +
           ": Extracted well file w_10_20.tvk (named after EXP_WELL 10;20) is Extracted well file "
           "w_10_20.tvk (named after EXP_WELL 10;20)"},
      {"the topography in the statistics file", "STATS_IT = 10\nTOPO_FILE = out.csv\n"
       "STATS_FILE = out.csv\n", "", "Output file out.csv" + twice},
      {"one file under two names", "STATS_IT = 10\nTOPO_FILE = a.csv\n", "",
       "Output file a.csv" + twice +
           ": STATS_FILE a.csv (named after the batch file) is TOPO_FILE a.csv"},
      {"one file through a dot", "STATS_IT = 10\nTOPO_FILE = ./sub/../a.csv\n", "",
       "Output file a.csv" + twice +
           ": STATS_FILE a.csv (named after the batch file) is TOPO_FILE ./sub/../a.csv"},
      {"the batch file itself", "TOPO_FILE = a.batch\n", "",
       "Output file a.batch" + twice + ": TOPO_FILE a.batch is the batch file itself"},
      {"a batch file named like the default block", "T2Q_DZ = 1\nT2Q_FACIES = 1\n", "",
       "Output file run.t2q" + twice +
           ": T2Q_FILE run.t2q (named after the batch file) is the batch file itself",
       "run.t2q"},
      {"a conditioning well", "WELL_FILE = w.tvk\nTOPO_FILE = w.tvk\n", "",
       "Output file w.tvk" + twice + ": TOPO_FILE w.tvk is WELL_FILE w.tvk"},
      {"a well named like an extracted well", "WELL_FILE = w_11_16.tvk\nEXP_WELL = 11;16;-50;0\n",
       "",
       "Output file w_11_16.tvk" + twice +
           ": Extracted well file w_11_16.tvk (named after EXP_WELL 11;16) is WELL_FILE "
           "w_11_16.tvk"},
      {"a trajectory", "WELL_FILE = w.tvk\nWELL_TRAJ = tr.txt\nTOPO_FILE = tr.txt\n", "",
       "Output file tr.txt" + twice + ": TOPO_FILE tr.txt is WELL_TRAJ tr.txt"},
      {"the basement", "BASEMENT_TOPO = b.t2q\nTOPO_FILE = b.t2q\n", "",
       "Output file b.t2q" + twice + ": TOPO_FILE b.t2q is BASEMENT_TOPO b.t2q"},
      {"an upper limit of a sequence", "TOPO_FILE = z.t2q\n", "ZUL_FILE = z.t2q\n",
       "Output file z.t2q" + twice + ": TOPO_FILE z.t2q is ZUL_FILE z.t2q (sequence #0)"},
      {"a topography of a sequence", "TOPO_FILE = b.t2q\n", "NEW_TOPO = b.t2q\n",
       "Output file b.t2q" + twice + ": TOPO_FILE b.t2q is NEW_TOPO b.t2q (sequence #0)"},
      {"a topography of a later sequence", "TOPO_FILE = b.t2q\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nNEW_TOPO = b.t2q\n",
       "Output file b.t2q" + twice + ": TOPO_FILE b.t2q is NEW_TOPO b.t2q (sequence #1)"},
      {"a snapshot's parameters", "TOPO_FILE = snap/params.txt\n", "SNAP_LOAD_DIR = snap\n",
       "Output file snap/params.txt" + twice +
           ": TOPO_FILE snap/params.txt is the params.txt of SNAP_LOAD_DIR snap (sequence #0)"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    std::filesystem::create_directories(rig.dir().path("snap"));
    std::filesystem::create_directories(rig.dir().path("sub"));
    for (const char* input :
         {"w.tvk", "w_11_16.tvk", "tr.txt", "b.t2q", "z.t2q", "snap/params.txt"})
      write_text(rig.dir(), input, "");
    write_text(rig.dir(), c.batch,
               "[GLOBAL]\n" + c.global + "[NEW_SEQ]\nLAUNCH_IT = 1\n" + c.sequence);
    const Lines before = rig.entries();
    EXPECT_FALSE(rig.load_path(c.batch)) << c.name;
    EXPECT_EQ(rig.lines(), Lines{error(c.message)}) << c.name;
    EXPECT_EQ(rig.entries(), before) << c.name << ": nothing created";
  }
}

// Paths are used as written: nothing expands "~", variables or commands.
TEST(NewJournalFile, PathsAreUsedAsWritten)
{
  BatchRig rig;
  ASSERT_TRUE(rig.load("[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = $(touch x)$HOME\n"
                       "TOPO_FILE = `touch y`~\n[NEW_SEQ]\nLAUNCH_IT = 1\n"));
  // The outputs are made under the names as written; no shell made x or y.
  EXPECT_EQ(rig.file().stats_file(), "$(touch x)$HOME");
  EXPECT_EQ(rig.file().topo_file(), "`touch y`~");
  EXPECT_EQ(rig.entries(), (Lines{"$(touch x)$HOME", "`touch y`~", "a.batch"}));
  EXPECT_FALSE(rig.load("[GLOBAL]\nTOPO_FILE = ~/t.t2q\n[NEW_SEQ]\nLAUNCH_IT = 1\n"));
  EXPECT_EQ(rig.lines(),
            Lines{error("TOPO_FILE ~/t.t2q is not writable: folder ~ does not exist")});
}

TEST(NewJournalFile, NoSimulatorReceivesNoMessage)
{
  BatchRig rig;
  write_text(rig.dir(), "a.batch", minimal);
  NewJournalFile file(nullptr);
  EXPECT_TRUE(file.load("a.batch"));
  EXPECT_FALSE(NewJournalFile(nullptr).load("missing.batch"));
  EXPECT_EQ(rig.lines(), Lines());
}

TEST(NewJournalFile, ReadLineReachesTheEndWithALastLineWithoutLineFeed)
{
  // A last line without line feed is read with the end of the file reached, so that a header
  // there leaves the stream not good for its section; with its line feed the stream stays good.
  struct Case {
    const char* name;
    const char* text;
    bool good;  // the stream's state after the last line
  };
  const Case cases[] = {
      {"header without line feed", "  # c\n\n x = 1 \r\n[NEW_SEQ]", false},
      {"header and line feed", "  # c\n\n x = 1 \r\n[NEW_SEQ]\n", true},
      {"header and carriage return only", "  # c\n\n x = 1 \r\n[NEW_SEQ]\r", false},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    std::string line = "before";
    EXPECT_EQ(NewJournalFile::read_line(in, line, nullptr), NewJournalFile::LineRead::LINE)
        << c.name;
    EXPECT_EQ(line, "x = 1") << c.name;
    EXPECT_TRUE(in.good()) << c.name;
    EXPECT_EQ(NewJournalFile::read_line(in, line, nullptr), NewJournalFile::LineRead::LINE)
        << c.name;
    EXPECT_EQ(line, "[NEW_SEQ]") << c.name;
    EXPECT_EQ(in.good(), c.good) << c.name;
    EXPECT_EQ(in.fail(), false) << c.name << ": no read failed";
    EXPECT_EQ(NewJournalFile::read_line(in, line, nullptr), NewJournalFile::LineRead::END)
        << c.name;
    EXPECT_EQ(line, "") << c.name;
  }
}

TEST(NewJournalFile, NotGoodMessageNamesTheHeaderThatEndsTheFile)
{
  struct Case {
    const char* name;
    std::ios::iostate state;
    const char* header;
    std::string message;
  };
  const std::string not_good = "Error reading batch file (not good)";
  const Case cases[] = {
      {"end after [NEW_SEQ]", std::ios::eofbit, "[NEW_SEQ]",
       not_good + ": the file ends right after [NEW_SEQ], without a line feed"},
      {"end after [GLOBAL]", std::ios::eofbit, "[GLOBAL]",
       not_good + ": the file ends right after [GLOBAL], without a line feed"},
      {"a failed read", std::ios::eofbit | std::ios::failbit, "[NEW_SEQ]", not_good},
      {"a read error", std::ios::badbit, "[NEW_SEQ]", not_good},
      {"no header", std::ios::eofbit, "x = 1", not_good},
  };
  for (Case const& c : cases) {
    std::istringstream in("");
    in.setstate(c.state);
    EXPECT_EQ(NewJournalFile::not_good_message(in, c.header), c.message) << c.name;
  }
}

TEST(NewJournalFile, HeadersAreBracketedLines)
{
  for (const char* header : {"[GLOBAL]", "[NEW_SEQ]", "[]", "[x y]"})
    EXPECT_TRUE(NewJournalFile::is_header(header)) << header;
  for (const char* other : {"", "[", "]", "GLOBAL]", "[GLOBAL", "x[y]"})
    EXPECT_FALSE(NewJournalFile::is_header(other)) << other;
}

TEST(NewJournalFile, ByteOrderMarkAtTheStartIsSkipped)
{
  // Regression: a batch file saved by an editor that writes the UTF-8 byte-order mark failed
  // with "Missing [GLOBAL] section".
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    Lines lines;  // empty: loads
  };
  const Case cases[] = {
      {"mark before [GLOBAL]", mark + minimal, {}},
      {"mark before a comment", mark + "# made by an editor\n" + minimal, {}},
      {"mark before CR LF lines", mark + "[GLOBAL]\r\nSTATS_IT = 10\r\n[NEW_SEQ]\r\nLAUNCH_IT = 1\r\n",
       {}},
      {"mark alone", mark, {}},
      {"two bytes short of the mark", "\xEF\xBB" + minimal, {error("Missing [GLOBAL] section")}},
      {"mark further on", "\n" + mark + minimal, {error("Missing [GLOBAL] section")}},
      {"shorter than a mark", "#", {}},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    EXPECT_EQ(rig.load(c.text), c.lines.empty()) << c.name;
    EXPECT_EQ(rig.lines(), c.lines) << c.name;
  }
  BatchRig rig;
  ASSERT_TRUE(rig.load(mark + minimal));
  ASSERT_EQ(rig.file().sequences().size(), 1u);
  EXPECT_EQ(rig.file().sequences()[0].launch_it(), 100);
}

// A batch file saved as UTF-16 or UTF-32 reads as bytes, each ASCII character with one or three
// NUL bytes, and one saved with CR-only line ends as a single line: each fails as a file without
// "[GLOBAL]" does, with the cause (regression: the message gave no hint, called UTF-32 text
// UTF-16, and a CR-only file that starts with a comment loaded with nothing to do). A NUL byte
// inside a line of an ASCII file shows in the messages as "<NUL>".
TEST(NewJournalFile, TextEncodingsAndLineEndsNameTheirCause)
{
  // text in UTF-16 or UTF-32 (units of width bytes), with its byte-order mark or without.
  const auto encoded = [](std::string const& text, std::size_t width, bool big_endian,
                          bool mark) {
    std::string bytes;
    const auto unit = [&](unsigned value) {
      for (std::size_t k = 0; k < width; ++k) {
        const std::size_t shift = 8 * (big_endian ? width - 1 - k : k);
        bytes += static_cast<char>((value >> shift) & 0xFF);
      }
    };
    if (mark) unit(0xFEFF);
    for (char c : text) unit(static_cast<unsigned char>(c));
    return bytes;
  };
  const std::string utf16 =
      "Missing [GLOBAL] section: the file is UTF-16 text, not UTF-8 or ASCII (save it as UTF-8)";
  const std::string utf32 =
      "Missing [GLOBAL] section: the file is UTF-32 text, not UTF-8 or ASCII (save it as UTF-8)";
  const std::string cr = "Missing [GLOBAL] section: the file's lines end with CR alone (old Mac "
                         "line ends); save it with LF or CRLF line ends";
  const std::string cr_lines = "[GLOBAL]\rSTATS_IT = 10\r[NEW_SEQ]\rLAUNCH_IT = 100\r";
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"UTF-16 little-endian", encoded(minimal, 2, false, true), {error(utf16)}},
      {"UTF-16 big-endian", encoded(minimal, 2, true, true), {error(utf16)}},
      {"UTF-16 without its mark", encoded(minimal, 2, false, false), {error(utf16)}},
      {"UTF-16 big-endian without its mark", encoded(minimal, 2, true, false), {error(utf16)}},
      {"UTF-32 little-endian", encoded(minimal, 4, false, true), {error(utf32)}},
      {"UTF-32 big-endian", encoded(minimal, 4, true, true), {error(utf32)}},
      {"UTF-32 little-endian without its mark", encoded(minimal, 4, false, false),
       {error(utf32)}},
      {"UTF-32 big-endian without its mark", encoded(minimal, 4, true, false), {error(utf32)}},
      {"UTF-32 after an empty line", encoded("\n" + minimal, 4, false, false), {error(utf32)}},
      {"CR-only line ends", cr_lines, {error(cr)}},
      {"CR-only line ends after a comment", "# a batch\r" + cr_lines, {error(cr)}},
      {"CR-only line ends after a comment line with LF", "# a batch\n# saved on a Mac\r" + cr_lines,
       {error(cr)}},
      {"CR LF line ends",
       "# a batch\r\n[GLOBAL]\r\nSTATS_IT = 10\r\n[NEW_SEQ]\r\nLAUNCH_IT = 100\r\n", {}},
      {"comments only, CR LF line ends", "# a batch\r\n# nothing yet\r\n", {}},
      {"NUL byte in a line", std::string("[GLOBAL]\nSTATS_IT = 10\nCOLOUR = r\0ed\n", 37) +
                                 "[NEW_SEQ]\nLAUNCH_IT = 1\n",
       {warning("Bad formated value for COLOUR ignored: r<NUL>ed")}},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    const bool fails = !c.lines.empty() && c.lines[0].rfind(TRACE_PREFIX_ERROR, 0) == 0;
    EXPECT_EQ(rig.load(c.text), !fails) << c.name;
    EXPECT_EQ(rig.lines(), c.lines) << c.name;
  }
}

TEST(NewJournalFile, LastLineWithoutLineFeedReadsAsWithOne)
{
  // A last line without line feed that opens no section (a key line, a header that stops the
  // reading, a comment): each text loads, and traces, as the same text with a final line feed.
  const std::string global = "[GLOBAL]\nSTATS_IT = 10\n";
  for (std::string const& text :
       {global + "[NEW_SEQ]\nLAUNCH_IT = 5", minimal + "[NEW_SEQ]\nLAUNCH_IT = 7",
        minimal + "[OTHER]", minimal + "# a last comment"}) {
    BatchRig rig(TL_DEBUG);
    const bool with_line_feed = rig.load(text + "\n");
    const Lines lines = rig.lines();
    EXPECT_EQ(rig.load(text), with_line_feed) << text;
    EXPECT_EQ(rig.lines(), lines) << text;
  }
  BatchRig rig;
  ASSERT_TRUE(rig.load(minimal + "[NEW_SEQ]\nLAUNCH_IT = 7"));
  ASSERT_EQ(rig.file().sequences().size(), 2u);
  EXPECT_EQ(rig.file().sequences()[1].launch_it(), 7);
}

TEST(NewJournalFile, SectionHeaderThatEndsTheFileWithoutLineFeed)
{
  // A "[GLOBAL]" or "[NEW_SEQ]" line that ends the file without line feed leaves the stream at
  // its end when its section starts: the load fails with "Error reading batch file (not good)"
  // and its cause (regression: the first read as an empty global section, "Nothing to export",
  // the second as an empty sequence). With the final line feed the section is read, empty, and
  // judged by its own checks.
  const std::string global = "[GLOBAL]\nSTATS_IT = 10\n";
  const std::string not_good = "Error reading batch file (not good): the file ends right after ";
  const std::string endless = " needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)";
  struct Case {
    const char* name;
    std::string text;             // without its final line feed
    std::string without;          // the Error without the final line feed
    std::string with;             // the Error with it; empty: the load succeeds
  };
  const Case cases[] = {
      {"[GLOBAL] alone", "[GLOBAL]", not_good + "[GLOBAL], without a line feed",
       "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, HISTO_NZ, T2Q_DZ or "
       "EXP_WELL)"},
      {"[GLOBAL] after comments", "# a batch\n\n  [GLOBAL]  ",
       not_good + "[GLOBAL], without a line feed",
       "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, HISTO_NZ, T2Q_DZ or "
       "EXP_WELL)"},
      {"[NEW_SEQ] after the global section", global + "[NEW_SEQ]",
       not_good + "[NEW_SEQ], without a line feed", "Sequence #0" + endless},
      {"[NEW_SEQ] and a carriage return", global + "[NEW_SEQ]\r",
       not_good + "[NEW_SEQ], without a line feed", "Sequence #0" + endless},
      {"[NEW_SEQ] after a sequence", minimal + "[NEW_SEQ]",
       not_good + "[NEW_SEQ], without a line feed", "Sequence #1" + endless},
      {"[NEW_SEQ] after a sequence with an upper limit",
       global + "[NEW_SEQ]\nLAUNCH_IT = 5\nZUL_TOPO = 10\n[NEW_SEQ]",
       not_good + "[NEW_SEQ], without a line feed", ""},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    EXPECT_FALSE(rig.load(c.text)) << c.name;
    EXPECT_EQ(rig.lines(), Lines{error(c.without)}) << c.name;
    EXPECT_EQ(rig.entries(), Lines{"a.batch"}) << c.name << ": nothing created";
    EXPECT_EQ(rig.load(c.text + "\n"), c.with.empty()) << c.name << " with a line feed";
    EXPECT_EQ(rig.lines(), c.with.empty() ? Lines() : Lines{error(c.with)})
        << c.name << " with a line feed";
  }
  // The empty last sequence of a batch with an upper limit is kept.
  BatchRig rig;
  ASSERT_TRUE(rig.load(global + "[NEW_SEQ]\nLAUNCH_IT = 5\nZUL_TOPO = 10\n[NEW_SEQ]\n"));
  EXPECT_EQ(rig.file().sequences().size(), 2u);
}

TEST(NewJournalFile, BatchPathsThatAreNoRegularFile)
{
  // Regression: a FIFO blocked the load for ever, /dev/zero grew a line without end until the
  // line cap stopped it, and /proc/self/mem gave a bare "basic_filebuf::underflow error". Each
  // case runs in a child bounded in time and memory.
  BatchRig rig;
  std::vector<std::pair<std::string, std::string>> cases;
  for (auto const& [name, path] : hostile_rows(hostile_paths(rig.dir())))
    cases.emplace_back(path, error("Error opening batch file: " + path + ": not a regular file"));
  std::error_code none;
  if (std::filesystem::exists("/proc/self/mem", none))
    cases.emplace_back("/proc/self/mem",
                       error("Error reading batch file (not good): read error"));
  for (auto const& [path, message] : cases) {
    const std::string outcome = run_bounded([&rig, path = path] {
      std::string text = rig.load_path(path) ? "loaded" : "refused";
      for (std::string const& line : rig.lines()) text += "|" + line;
      return text;
    });
    EXPECT_EQ(outcome, "refused|" + message) << path;
  }
}

// Regression: an output that was a FIFO blocked the load before the first iteration (its test
// opened it for appending, which waits for a reader). Every output is refused unopened with "not
// a regular file"; a character device is still taken. Bounded: a regression would block.
TEST(NewJournalFile, OutputsThatAreNoRegularFileAreRefusedUnopened)
{
  const std::string t2q = "T2Q_DZ = 1\nT2Q_FACIES = 1\n";
  const std::string sequence = "[NEW_SEQ]\nLAUNCH_IT = 1\n";
  struct Case {
    const char* fifo;  // made a FIFO before the load
    std::string global;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"out.t2q", t2q + "T2Q_FILE = out.t2q\n", "T2Q_FILE out.t2q"},
      {"topo.t2q", "TOPO_FILE = topo.t2q\n", "TOPO_FILE topo.t2q"},
      {"s.csv", "STATS_IT = 10\nSTATS_FILE = s.csv\n", "STATS_FILE s.csv"},
      {"c.csv", "STATS_IT = 10\nSTATS_CL_FILE = c.csv\n", "STATS_CL_FILE c.csv"},
      {"sl.t2q", "SLICE_Z = 1\nSLICE_FILE = sl.t2q\n", "SLICE_FILE sl.t2q"},
      {"h.csv", "HISTO_NZ = 5\nHISTO_FILE = h.csv\n", "HISTO_FILE h.csv"},
      {"a_inw_histo.csv", "HISTO_NZ = 5\nWELL_FILE = w.tvk\n",
       "Input wells histogram file a_inw_histo.csv"},
      {"a_outw_histo.csv", "HISTO_NZ = 5\nEXP_WELL = 1;1;1e30;1e30\n",
       "Extracted wells histogram file a_outw_histo.csv"},
      {"w_1_1.tvk", "EXP_WELL = 1;1;1e30;1e30\n", "Extracted well file w_1_1.tvk"},
      {"", "TOPO_FILE = /dev/null\n", ""},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    write_text(rig.dir(), "w.tvk", "");
    if (*c.fifo != '\0') {
      ASSERT_EQ(::mkfifo(rig.dir().path(c.fifo).c_str(), 0600), 0);
    }
    const std::string outcome = run_bounded([&] {
      std::string text = rig.load("[GLOBAL]\n" + c.global + sequence) ? "loaded" : "refused";
      for (std::string const& line : rig.lines()) text += "|" + line;
      return text;
    });
    const std::string expected =
        c.message.empty() ? "loaded"
                          : "refused|" + error(c.message + " is not writable: not a regular file");
    EXPECT_EQ(outcome, expected) << c.global;
  }
}

// Regression: "TOPO_FILE = out/topo.t2q" followed by a NUL byte passed the load (the system saw
// "out/topo.t2q"), and the file was then removed and rewritten. The path is refused, the file
// kept.
TEST(NewJournalFile, AnOutputPathWithANulByteIsRefused)
{
  BatchRig rig;
  std::filesystem::create_directories(rig.dir().path("out"));
  write_text(rig.dir(), "out/topo.t2q", "the user's grid\n");
  const std::string path = std::string("out/topo.t2q") + '\0';
  EXPECT_EQ(NewJournalFile::unwritable_reason(path), "path contains a NUL byte");
  EXPECT_FALSE(rig.load("[GLOBAL]\nTOPO_FILE = " + path + "\n[NEW_SEQ]\nLAUNCH_IT = 1\n"));
  // (The tracer is handed the text up to the NUL byte.)
  ASSERT_EQ(rig.lines().size(), 1u);
  EXPECT_EQ(rig.lines()[0].rfind(error("TOPO_FILE out/topo.t2q").substr(0, 36), 0), 0u)
      << rig.lines()[0];
  EXPECT_EQ(read_file(rig.dir().path("out/topo.t2q")), "the user's grid\n");
  EXPECT_EQ(rig.entries(), (Lines{"a.batch", "out", "out/topo.t2q"}));
}

// What opening for appending accepts, the load accepts: an existing writable output in a folder
// that takes no new file (it used to be refused, "folder closed is not writable"), and a link to
// a missing file, which the load makes.
TEST(NewJournalFile, OutputsTheLoadAcceptsAsOpeningForAppendingDoes)
{
  namespace fs = std::filesystem;
  BatchRig rig;
  fs::create_directories(rig.dir().path("closed"));
  write_text(rig.dir(), "closed/topo.t2q", "an earlier grid\n");
  fs::create_directories(rig.dir().path("runs"));
  fs::create_symlink("runs/stats.csv", rig.dir().path("stats_link.csv"));
  if (::geteuid() != 0)
    fs::permissions(rig.dir().path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_TRUE(rig.load("[GLOBAL]\nTOPO_FILE = closed/topo.t2q\nSTATS_IT = 10\n"
                       "STATS_FILE = stats_link.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n"))
      << ::testing::PrintToString(rig.lines());
  EXPECT_EQ(read_file(rig.dir().path("closed/topo.t2q")), "an earlier grid\n");
  EXPECT_TRUE(fs::is_symlink(rig.dir().path("stats_link.csv")));
  EXPECT_EQ(read_file(rig.dir().path("runs/stats.csv")), "") << "made by the load";
  fs::permissions(rig.dir().path("closed"), fs::perms::owner_all);
}

// Regression: "SNAP_SAVE_DIR = runs/after40" under a missing runs/ ran the whole sequence, then
// failed with "Cannot create the snapshot directory". The folder is checked at load as the save
// makes it (its last component only), unless an earlier sequence saves into its parent.
TEST(NewJournalFile, SnapshotFoldersAreCheckedAtLoad)
{
  const std::string head = "[GLOBAL]\nSTATS_IT = 10\n";
  const auto sequence = [](std::string const& folder) {
    return "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = " + folder + "\n";
  };
  struct Case {
    const char* name;
    std::string sequences;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"a missing parent", sequence("runs/after40"),
       "Sequence #0: SNAP_SAVE_DIR runs/after40 is not writable: folder runs does not exist"},
      {"a missing parent, a final slash", sequence("runs/after40/"),
       "Sequence #0: SNAP_SAVE_DIR runs/after40/ is not writable: folder runs does not exist"},
      {"a second sequence", "[NEW_SEQ]\nLAUNCH_IT = 1\n" + sequence("runs/after40"),
       "Sequence #1: SNAP_SAVE_DIR runs/after40 is not writable: folder runs does not exist"},
      {"the parent saved by an earlier sequence", sequence("runs") + sequence("runs/after40"), ""},
      {"the parent saved by a later sequence", sequence("runs/after40") + sequence("runs"),
       "Sequence #0: SNAP_SAVE_DIR runs/after40 is not writable: folder runs does not exist"},
      {"an existing folder", sequence("there"), ""},
      {"a folder made in the current one", sequence("new"), ""},
      {"a file", sequence("file.txt"),
       "Sequence #0: SNAP_SAVE_DIR file.txt is not writable: file.txt is not a folder"},
      {"under a file", sequence("file.txt/snap"),
       "Sequence #0: SNAP_SAVE_DIR file.txt/snap is not writable: file.txt is not a folder"},
      {"a NUL byte", sequence(std::string("there") + '\0'), "Sequence #0: SNAP_SAVE_DIR there"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    std::filesystem::create_directories(rig.dir().path("there"));
    write_text(rig.dir(), "file.txt", "");
    const Lines before = rig.entries();
    const bool loaded = rig.load(head + c.sequences);
    EXPECT_EQ(loaded, c.message.empty()) << c.name << ::testing::PrintToString(rig.lines());
    if (c.message.empty()) continue;
    ASSERT_EQ(rig.lines().size(), 1u) << c.name;
    const std::string wanted = error(c.message);
    if (c.sequences.find('\0') == std::string::npos) {
      EXPECT_EQ(rig.lines()[0], wanted) << c.name;
    } else {
      // (A NUL byte cuts the text the tracer is handed: its start is compared.)
      EXPECT_EQ(rig.lines()[0].rfind(wanted.substr(0, wanted.size() - 1), 0), 0u) << c.name;
    }
    Lines after = before;
    after.push_back("a.batch");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(rig.entries(), after) << c.name << ": nothing made";
  }
}

// Regression: a WELL_NAME of 300 characters ran the whole batch, whose snapshot save then failed
// without naming the cause: each well is saved as "<name>.dat", a file name the file system caps
// at 255 bytes. Checked at load when a sequence saves a snapshot.
TEST(NewJournalFile, WellNamesTooLongForASnapshot)
{
  const std::string head = "[GLOBAL]\nSTATS_IT = 10\nWELL_FILE = w.tvk\nWELL_NAME = ";
  struct Case {
    const char* name;
    std::size_t length;  // of the well name
    bool saves;          // a sequence saves a snapshot
    bool loads;
  };
  const Case cases[] = {
      {"251 characters: 255 bytes with .dat", 251, true, true},
      {"252 characters", 252, true, false},
      {"300 characters", 300, true, false},
      {"300 characters and no snapshot", 300, false, true},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    write_text(rig.dir(), "w.tvk", "");
    const std::string well(c.length, 'w');
    const bool loaded = rig.load(head + well + "\n[NEW_SEQ]\nLAUNCH_IT = 1\n" +
                                 (c.saves ? "SNAP_SAVE_DIR = snap\n" : ""));
    EXPECT_EQ(loaded, c.loads) << c.name;
    if (c.loads) continue;
    EXPECT_EQ(rig.lines(), Lines{error("WELL_NAME " + well + " is too long for a snapshot: " +
                                       std::to_string(c.length + 4) +
                                       " bytes with \".dat\" (at most 255)")})
        << c.name;
  }
}

namespace {

// text as the tracer shows it: each NUL byte as "<NUL>".
std::string nul_shown(std::string const& text)
{
  std::string shown;
  for (char c : text) shown += c == '\0' ? std::string("<NUL>") : std::string(1, c);
  return shown;
}

}  // namespace

// Regression: outputs that were one file under two names ran and lost data, exit 0: a link to a
// topography not made yet, a hard link, a name the periodic export derives, a snapshot's file
// named as an output, a snapshot saved over the map the batch reads. Every file the batch writes
// and every file it reads are listed at load; a written file that is another entry is refused,
// naming both keys. A snapshot folder keeps its uses: saved by several sequences, saved and loaded
// again, loaded and saved again. Nothing is created by a refused load.
TEST(NewJournalFile, OutputsThatAreOneFileUnderTwoNamesFail)
{
  const std::string blocks = "T2Q_IT = 10\nT2Q_DZ = 1\nT2Q_FACIES = 1\n";
  struct Case {
    const char* name;
    std::string global;
    std::string sequences;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"a link to a file not made yet", "TOPO_FILE = t.t2q\nSLICE_Z = 0\nSLICE_FILE = alias.t2q\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "Output file alias.t2q is named twice in the batch: SLICE_FILE alias.t2q is a link to "
       "TOPO_FILE t.t2q"},
      {"a hard link", "TOPO_FILE = old.t2q\nSLICE_Z = 0\nSLICE_FILE = hard.t2q\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "Output file hard.t2q is named twice in the batch: SLICE_FILE hard.t2q is the same file as "
       "TOPO_FILE old.t2q (hard link)"},
      {"a periodic block", blocks + "TOPO_FILE = a_000010.t2q\n", "[NEW_SEQ]\nLAUNCH_IT = 20\n",
       "Output file a_000010.t2q is named twice in the batch: TOPO_FILE a_000010.t2q is the block "
       "at age 10 of T2Q_IT 10"},
      {"a snapshot's file", "TOPO_FILE = snap/params.txt\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n",
       "Output file snap/params.txt is named twice in the batch: the params.txt of SNAP_SAVE_DIR "
       "snap (sequence #0) is TOPO_FILE snap/params.txt"},
      {"a snapshot over an input", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nEMAP_FILE = emap.txt\nSNAP_SAVE_DIR = .\n",
       "Output file ./emap.txt is named twice in the batch: the emap.txt of SNAP_SAVE_DIR . "
       "(sequence #0) is EMAP_FILE emap.txt (sequence #0)"},
      {"a restored snapshot's file", "TOPO_FILE = snap/emap.txt\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_LOAD_DIR = snap\n",
       "Output file snap/emap.txt is named twice in the batch: TOPO_FILE snap/emap.txt is the "
       "emap.txt of SNAP_LOAD_DIR snap (sequence #0)"},
      // The user's guide gives a restored snapshot's own emap.txt as the sequence's map, so
      // that the restore keeps its erodibility: read twice, written by no one.
      {"a restored snapshot's map given again", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_LOAD_DIR = snap\nEMAP_FILE = snap/emap.txt\n", ""},
      {"an inference's debug file", "TRACE_LEVEL = 5\nSTATS_IT = 10\nWELL_FILE = w.tvk\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nNEW_TOPO = well_sand.csv\n",
       "Output file well_sand.csv is named twice in the batch: the debug file well_sand.csv of the "
       "inference from wells (TRACE_LEVEL 5) is NEW_TOPO well_sand.csv (sequence #0)"},
      // The second sequence restores the first one's snapshot at age 10 and runs to 20.
      {"a block after a restore", blocks + "TOPO_FILE = a_000020.t2q\n",
       "[NEW_SEQ]\nLAUNCH_IT = 10\nSNAP_SAVE_DIR = snap\n[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n"
       "LAUNCH_IT = 10\n",
       "Output file a_000020.t2q is named twice in the batch: TOPO_FILE a_000020.t2q is the block "
       "at age 20 of T2Q_IT 10"},
      {"a block beyond the run", blocks + "TOPO_FILE = a_000030.t2q\n",
       "[NEW_SEQ]\nLAUNCH_IT = 10\nSNAP_SAVE_DIR = snap\n[NEW_SEQ]\nSNAP_LOAD_DIR = snap\n"
       "LAUNCH_IT = 10\n",
       ""},
      {"a folder saved twice", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n[NEW_SEQ]\nLAUNCH_IT = 1\n"
       "SNAP_SAVE_DIR = snap\n",
       ""},
      {"a folder saved twice, once through a link", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n[NEW_SEQ]\nLAUNCH_IT = 1\n"
       "SNAP_SAVE_DIR = snap_link\n",
       ""},
      {"a folder saved, then loaded", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n[NEW_SEQ]\nLAUNCH_IT = 1\n"
       "SNAP_LOAD_DIR = snap\n",
       ""},
      {"a folder loaded, then saved", "STATS_IT = 10\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_LOAD_DIR = snap\nSNAP_SAVE_DIR = snap\n", ""},
      {"no debug file below debug", "TRACE_LEVEL = 4\nSTATS_IT = 10\nWELL_FILE = w.tvk\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\nNEW_TOPO = well_sand.csv\n", ""},
      // Regression: outputs written to /dev/null were "named twice" (a device is written in
      // place, and takes any number of outputs).
      {"a device written twice", "TOPO_FILE = /dev/null\nSLICE_Z = 0\nSLICE_FILE = /dev/null\n",
       "[NEW_SEQ]\nLAUNCH_IT = 1\n", ""},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    fs::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "SIM_SEED=1\n");
    fs::create_directory_symlink("snap", rig.dir().path("snap_link"));
    fs::create_symlink("t.t2q", rig.dir().path("alias.t2q"));
    write_text(rig.dir(), "old.t2q", "the user's grid\n");
    fs::create_hard_link(rig.dir().path("old.t2q"), rig.dir().path("hard.t2q"));
    for (const char* input : {"emap.txt", "snap/emap.txt", "w.tvk", "well_sand.csv"})
      write_text(rig.dir(), input, "");
    write_text(rig.dir(), "a.batch", "[GLOBAL]\n" + c.global + c.sequences);
    const Lines before = rig.entries();
    EXPECT_EQ(rig.load_path("a.batch"), c.message.empty()) << c.name;
    if (c.message.empty()) continue;
    EXPECT_EQ(rig.lines(), Lines{error(c.message)}) << c.name;
    EXPECT_EQ(rig.entries(), before) << c.name << ": nothing created";
    EXPECT_EQ(read_file(rig.dir().path("old.t2q")), "the user's grid\n") << c.name;
  }
}

// Regression: a NUL byte in an input path cut it there, and the batch read the file named by the
// part before it, exit 0 (SNAP_LOAD_DIR said "not a regular file"). Every input path is judged by
// the path rules outputs are judged by.
TEST(NewJournalFile, AnInputPathWithANulByteIsRefused)
{
  const std::string nul = std::string("real.t2q") + '\0' + "junk";
  const std::string stats = "[GLOBAL]\nSTATS_IT = 10\n";
  const std::string sequence = "[NEW_SEQ]\nLAUNCH_IT = 1\n";
  struct Case {
    std::string key;
    std::string batch;
    std::string message;
  };
  const Case cases[] = {
      {"WELL_FILE", stats + "WELL_FILE = " + nul + "\n" + sequence,
       "Cannot read well file " + nul},
      {"WELL_TRAJ", stats + "WELL_FILE = real.t2q\nWELL_TRAJ = " + nul + "\n" + sequence,
       "Cannot read well trajectory file " + nul},
      {"BASEMENT_TOPO", stats + "BASEMENT_TOPO = " + nul + "\n" + sequence,
       "Basement topography file " + nul + " is not readable"},
      {"EMAP_FILE", stats + sequence + "EMAP_FILE = " + nul + "\n",
       "Erodibility map file " + nul + " is not readable"},
      {"NEW_TOPO", stats + sequence + "NEW_TOPO = " + nul + "\n",
       "Topography file " + nul + " is not readable"},
      {"TECTO_FILE", stats + sequence + "TECTO_FILE = " + nul + "\n",
       "Tectonic deformation file " + nul + " is not readable"},
      {"ZUL_FILE", stats + sequence + "ZUL_FILE = " + nul + "\n",
       "Upper limit topography file " + nul + " is not readable"},
      {"NEW_CL_FILE", stats + sequence + "NEW_CL_FILE = " + nul + "\n",
       "Centerline file " + nul + " is not readable"},
      {"SNAP_LOAD_DIR", stats + sequence + "SNAP_LOAD_DIR = " + std::string("snap") + '\0' + "\n",
       "Cannot read snapshot file " + std::string("snap") + '\0' + "/params.txt"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    write_text(rig.dir(), "real.t2q", "");
    std::filesystem::create_directories(rig.dir().path("snap"));
    write_text(rig.dir(), "snap/params.txt", "SIM_SEED=1\n");
    EXPECT_FALSE(rig.load(c.batch)) << c.key;
    EXPECT_EQ(rig.lines(), Lines{nul_shown(error(c.message + ": path contains a NUL byte"))})
        << c.key;
  }
}

// Regression: an output path of 4086 bytes passed the load, and the run failed at its end
// ("Cannot create a temporary file beside ...: File name too long"). What the system cannot
// create is refused at load, the temporary name beside each written file counted: a name holds
// at most 255 bytes, a path at most 4095.
TEST(NewJournalFile, PathsTooLongForTheSystemAreRefusedAtLoad)
{
  // A relative path of total bytes ending with the name last, its folders made: names of at most
  // 200 bytes.
  const auto long_path = [](std::size_t total, std::string const& last) {
    std::string folder;
    const std::size_t room = total - last.size();
    while (folder.size() < room) {
      std::size_t name = std::min<std::size_t>(200, room - folder.size() - 1);
      if (room - folder.size() - 1 - name == 1) --name;
      folder += std::string(name, static_cast<char>('a' + folder.size() % 26)) + "/";
    }
    std::filesystem::create_directories(folder);
    return folder + last;
  };
  struct Case {
    const char* name;
    std::size_t bytes;  // of the path
    std::string last;   // its last name
    std::string key;    // the line "<key> = <path>", or the sequence's SNAP_SAVE_DIR
    std::string message;  // the end of the error after the path; empty: loads
  };
  const Case cases[] = {
      {"an output of 4082 bytes", 4082, "t.t2q", "TOPO_FILE", ""},
      {"an output of 4083 bytes", 4083, "t.t2q", "TOPO_FILE",
       " is not writable: File name too long: 4096 bytes with the temporary name (at most 4095)"},
      {"a statistics file of 4086 bytes", 4086, "s.csv", "STATS_FILE",
       " is not writable: File name too long: 4099 bytes with the temporary name (at most 4095)"},
      // centerline.txt is the longest of a snapshot's names: 4068 + 1 + 14 + 13 = 4096.
      {"a snapshot folder of 4067 bytes", 4067, "snap", "SNAP_SAVE_DIR", ""},
      {"a snapshot folder of 4068 bytes", 4068, "snap", "SNAP_SAVE_DIR",
       "/centerline.txt: File name too long: 4096 bytes with the temporary name (at most 4095)"},
      {"an input of 4096 bytes", 4096, "e.t2q", "EMAP_FILE",
       " is not readable: File name too long: 4096 bytes (at most 4095)"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    std::string path;
    {
      CurrentDir cwd(rig.dir());
      path = long_path(c.bytes, c.last);
    }
    ASSERT_EQ(path.size(), c.bytes) << c.name;
    std::string global = "[GLOBAL]\nSTATS_IT = 10\n";
    std::string sequence = "[NEW_SEQ]\nLAUNCH_IT = 1\n";
    std::string head;
    if (c.key == "SNAP_SAVE_DIR") {
      sequence += "SNAP_SAVE_DIR = " + path + "\n";
      head = "Sequence #0: SNAP_SAVE_DIR " + path + " is not writable: " + path;
    } else if (c.key == "EMAP_FILE") {
      sequence += "EMAP_FILE = " + path + "\n";
      head = "Erodibility map file " + path;
    } else {
      global += c.key + " = " + path + "\n";
      head = c.key + " " + path;
    }
    EXPECT_EQ(rig.load(global + sequence), c.message.empty()) << c.name;
    EXPECT_EQ(rig.lines(), c.message.empty() ? Lines() : Lines{error(head + c.message)})
        << c.name;
  }
  // The periodic blocks are named from the batch's path and the age, of 10 digits at most: with
  // the batch at a path of 4080 bytes (the prefix "<folders>/a" of 4074), 4074 + 1 + 10 + 4 + 13
  // = 4102; at 4060, 4082 fits.
  const std::string blocks = "[GLOBAL]\nT2Q_IT = 10\nT2Q_DZ = 1\nT2Q_FACIES = 1\n"
                             "[NEW_SEQ]\nLAUNCH_IT = 1\n";
  for (std::size_t bytes : {4060u, 4080u}) {
    BatchRig rig;
    const std::string batch = long_path(bytes, "a.batch");
    const std::string prefix = batch.substr(0, batch.size() - 6);
    write_text(batch, blocks);  // relative: the whole path would be too long
    EXPECT_EQ(rig.load_path(batch), bytes == 4060u) << bytes;
    EXPECT_EQ(rig.lines(), bytes == 4060u
                               ? Lines()
                               : Lines{error("T2Q_IT 10: the blocks " + prefix +
                                             "_<age>.t2q are not writable: File name too long: "
                                             "4102 bytes with the temporary name (at most 4095)")})
        << bytes;
  }
}

// Regression: two runs with one STATS_FILE both ran, leaving rows of both, some cut into others.
// A load that passes holds a lock on each file the run appends rows to (the statistics files)
// until the batch object ends; a second load naming a held file is refused. The lock is per open
// description: a second batch object of this process is refused as another process is. A device
// takes the rows of any number of runs.
TEST(NewJournalFile, AStatisticsFileIsHeldByOneRun)
{
  BatchRig rig;
  const std::string batch = "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nSTATS_CL = 1\n"
                            "STATS_CL_FILE = c.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n";
  ASSERT_TRUE(rig.load(batch));
  {
    NewJournalFile second(&rig.simulator());
    EXPECT_FALSE(second.load("a.batch"));
    EXPECT_EQ(rig.lines(),
              Lines{error("STATS_FILE s.csv is not writable: it is in use by another run")});
  }
  // Another process, with the centerline file only.
  write_text(rig.dir(), "b.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = other.csv\nSTATS_CL = 1\n"
             "STATS_CL_FILE = c.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n");
  const std::string outcome = run_bounded([&rig] {
    std::string text = rig.load_path("b.batch") ? "loaded" : "refused";
    for (std::string const& line : rig.lines()) text += "|" + line;
    return text;
  });
  EXPECT_EQ(outcome,
            "refused|" + error("STATS_CL_FILE c.csv is not writable: it is in use by another run"));
  EXPECT_FALSE(std::filesystem::exists(rig.dir().path("other.csv"))) << "made, then removed";
  // The first batch object ends (as launchBatch's does): the files are free again.
  EXPECT_TRUE(rig.load_path("b.batch"));
  EXPECT_TRUE(rig.load_path("a.batch")) << "b.batch's object, replaced, let them go";
  if (std::filesystem::is_character_file("/dev/null")) {
    const std::string devices = "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = /dev/null\n"
                                "[NEW_SEQ]\nLAUNCH_IT = 1\n";
    ASSERT_TRUE(rig.load(devices, "d.batch"));
    NewJournalFile second(&rig.simulator());
    EXPECT_TRUE(second.load("d.batch"));
  }
}

// Regression: a snapshot saved by another batch, restored and saved again, was listed without its
// wells: with TOPO_FILE = B/w1.dat the topography replaced the record of the well w1 that the
// save into B writes, exit 0, and B no longer loaded ("w1.dat: Well file: 1599156820 wells beyond
// the limit of 65536"). The same with the batch's own WELL_FILE, which a restore ignores. The
// list reads the restored folder's wells.txt at load: its wells' files are read by the restore
// and written by the later saves. Folder A lists w1 and w2; C lists w1 under a count no list
// holds.
TEST(NewJournalFile, TheWellsOfARestoredSnapshotAreListed)
{
  const std::string restore_a = "[NEW_SEQ]\nSNAP_LOAD_DIR = A\nLAUNCH_IT = 5\n";
  const std::string twice = " is named twice in the batch: ";
  struct Case {
    const char* name;
    std::string global;
    std::string sequences;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"a restored well's file under TOPO_FILE", "TOPO_FILE = B/w1.dat\n", restore_a + "SNAP_SAVE_DIR = B\n",
       "Output file B/w1.dat" + twice + "the w1.dat of SNAP_SAVE_DIR B (sequence #0) is TOPO_FILE "
       "B/w1.dat"},
      {"the second well", "TOPO_FILE = B/w2.dat\n", restore_a + "SNAP_SAVE_DIR = B\n",
       "Output file B/w2.dat" + twice + "the w2.dat of SNAP_SAVE_DIR B (sequence #0) is TOPO_FILE "
       "B/w2.dat"},
      {"a save in a later sequence", "TOPO_FILE = B/w1.dat\n",
       restore_a + "[NEW_SEQ]\nLAUNCH_IT = 5\nSNAP_SAVE_DIR = B\n",
       "Output file B/w1.dat" + twice + "the w1.dat of SNAP_SAVE_DIR B (sequence #1) is TOPO_FILE "
       "B/w1.dat"},
      {"the batch's own well, ignored by the restore",
       "WELL_FILE = v.tvk\nTOPO_FILE = B/w1.dat\n", restore_a + "SNAP_SAVE_DIR = B\n",
       "Output file B/w1.dat" + twice + "the w1.dat of SNAP_SAVE_DIR B (sequence #0) is TOPO_FILE "
       "B/w1.dat"},
      {"the batch's own well's name", "WELL_FILE = v.tvk\nTOPO_FILE = B/v.dat\n",
       restore_a + "SNAP_SAVE_DIR = B\n", ""},
      {"a well's file the restore reads", "TOPO_FILE = A/w1.dat\n", restore_a,
       "Output file A/w1.dat" + twice + "TOPO_FILE A/w1.dat is the w1.dat of SNAP_LOAD_DIR A "
       "(sequence #0)"},
      {"a well the list does not name", "TOPO_FILE = B/w3.dat\n",
       restore_a + "SNAP_SAVE_DIR = B\n", ""},
      {"a count no list holds", "TOPO_FILE = B/w1.dat\n",
       "[NEW_SEQ]\nSNAP_LOAD_DIR = C\nLAUNCH_IT = 5\nSNAP_SAVE_DIR = B\n",
       "Output file B/w1.dat" + twice + "the w1.dat of SNAP_SAVE_DIR B (sequence #0) is TOPO_FILE "
       "B/w1.dat"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    for (const char* folder : {"A", "B", "C"})
      std::filesystem::create_directories(rig.dir().path(folder));
    write_text(rig.dir(), "A/params.txt", "SIM_SEED=1\n");
    write_text(rig.dir(), "A/wells.txt", "NB_WELLS=2\nWELL_1=w1\nWELL_2=w2\n");
    write_text(rig.dir(), "C/params.txt", "SIM_SEED=1\n");
    write_text(rig.dir(), "C/wells.txt", "NB_WELLS=1599156820\nWELL_1=w1\n");
    for (const char* file : {"A/w1.dat", "A/w2.dat", "C/w1.dat", "v.tvk"})
      write_text(rig.dir(), file, "");
    write_text(rig.dir(), "a.batch", "[GLOBAL]\n" + c.global + c.sequences);
    const Lines before = rig.entries();
    EXPECT_EQ(rig.load_path("a.batch"), c.message.empty()) << c.name;
    if (c.message.empty()) continue;
    EXPECT_EQ(rig.lines(), Lines{error(c.message)}) << c.name;
    EXPECT_EQ(rig.entries(), before) << c.name << ": nothing created";
  }
}

// Regression: while a run appended its statistics to s.csv, a second run with TOPO_FILE = s.csv
// loaded, ran and replaced the file, exit 0, and the first run's rows went to the replaced file:
// the lock guarded the statistics files against other statistics files only. Every file a batch
// writes that exists is probed at load: one another run holds is refused, whatever the key; one
// it only reads may be held. Here the holding run is a batch object of the test and the loads
// run in a child process, another run.
TEST(NewJournalFile, AFileAnotherRunHoldsIsRefusedWhateverItsKey)
{
  BatchRig rig;
  std::filesystem::create_directories(rig.dir().path("snap"));
  write_text(rig.dir(), "free.csv", "");
  // The holding run appends its statistics to s.csv, snap/params.txt and b_000010.t2q.
  write_text(rig.dir(), "hold.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nSTATS_CL = 1\n"
             "STATS_CL_FILE = snap/params.txt\n[NEW_SEQ]\nLAUNCH_IT = 1\n");
  write_text(rig.dir(), "hold2.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = b_000010.t2q\n[NEW_SEQ]\nLAUNCH_IT = 1\n");
  NewJournalFile holder(&rig.simulator());
  ASSERT_TRUE(holder.load("hold.batch"));
  NewJournalFile holder2(&rig.simulator());
  ASSERT_TRUE(holder2.load("hold2.batch"));
  const std::string in_use = "it is in use by another run";
  struct Case {
    const char* name;
    std::string batch;  // its name
    std::string text;
    std::string message;  // empty: loads
  };
  const std::vector<Case> cases = {
      {"a TOPO_FILE another run holds", "a.batch",
       "[GLOBAL]\nTOPO_FILE = s.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "TOPO_FILE s.csv is not writable: " + in_use},
      {"a slice", "a.batch",
       "[GLOBAL]\nSLICE_Z = 0\nSLICE_FILE = s.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "SLICE_FILE s.csv is not writable: " + in_use},
      {"a statistics file", "a.batch",
       "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n",
       "STATS_FILE s.csv is not writable: " + in_use},
      {"a snapshot's file", "a.batch",
       "[GLOBAL]\nTOPO_FILE = t.t2q\n[NEW_SEQ]\nLAUNCH_IT = 1\nSNAP_SAVE_DIR = snap\n",
       "the params.txt of SNAP_SAVE_DIR snap (sequence #0) is not writable: snap/params.txt: " +
           in_use},
      {"a periodic block there already", "b.batch",
       "[GLOBAL]\nT2Q_IT = 10\nT2Q_DZ = 1\nT2Q_FACIES = 1\n[NEW_SEQ]\nLAUNCH_IT = 20\n",
       "the block at age 10 of T2Q_IT 10 is not writable: b_000010.t2q: " + in_use},
      {"an input", "a.batch",
       "[GLOBAL]\nTOPO_FILE = t.t2q\n[NEW_SEQ]\nLAUNCH_IT = 1\nEMAP_FILE = s.csv\n", ""},
      {"a file no run holds", "a.batch",
       "[GLOBAL]\nTOPO_FILE = free.csv\n[NEW_SEQ]\nLAUNCH_IT = 1\n", ""},
  };
  const std::string outcome = run_bounded([&rig, &cases] {
    std::string text;
    for (Case const& c : cases) {
      const Lines before = rig.entries();
      text += std::string(c.name) + ": " + (rig.load(c.text, c.batch) ? "loaded" : "refused");
      for (std::string const& line : rig.lines()) text += "|" + line;
      // A refused load makes nothing (the batch file aside, written by the test).
      Lines after = rig.entries();
      after.erase(std::remove(after.begin(), after.end(), c.batch), after.end());
      Lines made;
      std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                          std::back_inserter(made));
      if (!rig.lines().empty() && !made.empty()) text += "|made " + made.front();
      text += "\n";
    }
    return text;
  });
  std::string expected;
  for (Case const& c : cases)
    expected += std::string(c.name) + ": " +
                (c.message.empty() ? std::string("loaded") : "refused|" + error(c.message)) + "\n";
  EXPECT_EQ(outcome, expected);
  EXPECT_EQ(read_file(rig.dir().path("s.csv")), "") << "the holding run's file as it made it";
}

// Regression: a snapshot saved without a tectonic map into data, and a later sequence reading the
// user's TECTO_FILE = data/tecto.txt, were refused as "named twice", although that save writes no
// tecto.txt. An optional file of a snapshot is listed as written only when the keys say the save
// writes it: tecto.txt once a TECTO_FILE is loaded (in the saving sequence or an earlier one,
// or brought by a restore of a save that wrote it), zul.txt once an upper limit is, from
// ZUL_TOPO or ZUL_FILE (regression: with ZUL_FILE and TOPO_FILE = data/zul.txt the whole run
// went through, then its save refused to replace the file and the run's work was lost).
// centerline.txt is listed whenever a channel may exist at the save: a run that is not draping
// makes one, a new centerline too, draping keeps it, a new topography gives it up (regression:
// with TOPO_FILE = data/centerline.txt and SNAP_SAVE_DIR = data the whole sequence ran, then its
// save refused to replace the file and left it empty, where the load refused such a batch
// before). A snapshot restored from elsewhere brings the optional files its folder holds as the
// restore takes them (regression: a draping restore of a folder without centerline.txt was
// refused, although its save writes none): held, the "held" folder's three; listed as none by
// its dyparams.txt, the "stale" folder's three are left there; a zul.txt of no defined limit
// gives no pillar one. It brings the AG_TYPE of its params.txt as the restore reads it
// (regression: a draping snapshot without centerline.txt, restored by a sequence that does not
// restate AG_TYPE, was refused as named twice, although the restored draping makes no channel
// and its save writes none): "drape" gives 1, "channel" 1 with a centerline.txt, "river" 2;
// the other folders give none, so the default, overbank; "garbled" does not read ("AG_TYPE=one":
// no number) and "beyond" gives 7, no aggradation type: a channel may exist in both. Where only
// the unread type makes the channel possible, the refusal says so, with the restore's own words
// of the file (regression: it named the overlap alone, and the cause showed only once the
// centerline.txt had another name): "garbled", "long" (a line of 70000 characters), from the run
// after the restore to the save that meets it, a draping one too; not where the channel exists
// anyway, a run of overbank after it, or "knotted"'s centerline.txt. Every folder holds the grid
// a save writes (DOMAIN_NX, DOMAIN_NY) but those about it. A file that reads and that the restore
// refuses all the same restores no known type either, and says why, as the restore would
// (regression: an empty params.txt, of a draping snapshot, read as one of the default type, and
// the refusal named the overlap alone): "empty" (no DOMAIN_NX), "half" (no DOMAIN_NY), "wide"
// (margins of 3e9 cells); "bare", of a draping type and no grid, still makes no channel at load,
// the run then refusing the restore. A file without an AG_TYPE line says that the default type
// makes the channel ("snap"), not where the restored centerline.txt ("held") or a sequence's
// AG_TYPE decides it. A refused load makes nothing.
TEST(NewJournalFile, AnOptionalSnapshotFileIsWrittenWhenTheKeysSaySo)
{
  const std::string sequence = "[NEW_SEQ]\nLAUNCH_IT = 1\n";
  const std::string drape = "AG_TYPE = 1\n";
  const std::string save = "SNAP_SAVE_DIR = data\n";
  const std::string topo = "TOPO_FILE = data/centerline.txt\n";
  const std::string centerline_twice =
      "Output file data/centerline.txt is named twice in the batch: the centerline.txt of "
      "SNAP_SAVE_DIR data ";
  const std::string twice = " is named twice in the batch: ";
  const std::string unread = "; a channel may exist at that save, the AG_TYPE restored from "
                             "SNAP_LOAD_DIR garbled (sequence #0) being unknown: params.txt does "
                             "not read as a parameter file";
  const std::string empty = "; a channel may exist at that save, the AG_TYPE restored from "
                            "SNAP_LOAD_DIR empty (sequence #0) being unknown: params.txt: "
                            "DOMAIN_NX missing";
  const std::string defaulted = "; a channel may exist at that save, the AG_TYPE restored from "
                                "SNAP_LOAD_DIR snap (sequence #0) being the default 2: params.txt "
                                "gives no AG_TYPE";
  struct Case {
    const char* name;
    std::string global;
    std::string sequences;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"a map read after a save without one", "STATS_IT = 10\n",
       sequence + save + sequence + "TECTO_FILE = data/tecto.txt\n", ""},
      {"the map of the saving sequence", "STATS_IT = 10\n",
       sequence + "TECTO_FILE = data/tecto.txt\n" + save,
       "Output file data/tecto.txt" + twice + "the tecto.txt of SNAP_SAVE_DIR data (sequence #0) "
       "is TECTO_FILE data/tecto.txt (sequence #0)"},
      {"a map of an earlier sequence", "TOPO_FILE = data/tecto.txt\n",
       sequence + "TECTO_FILE = t.txt\n" + sequence + save,
       "Output file data/tecto.txt" + twice + "the tecto.txt of SNAP_SAVE_DIR data (sequence #1) "
       "is TOPO_FILE data/tecto.txt"},
      {"a map restored from a save of the batch", "TOPO_FILE = data/tecto.txt\n",
       sequence + "TECTO_FILE = t.txt\nSNAP_SAVE_DIR = first\n" + sequence +
           "SNAP_LOAD_DIR = first\n" + save,
       "Output file data/tecto.txt" + twice + "the tecto.txt of SNAP_SAVE_DIR data (sequence #1) "
       "is TOPO_FILE data/tecto.txt"},
      {"a snapshot restored from elsewhere", "TOPO_FILE = data/tecto.txt\n",
       sequence + "SNAP_LOAD_DIR = snap\n" + save, ""},
      {"a map restored from elsewhere", "TOPO_FILE = data/tecto.txt\n",
       sequence + "SNAP_LOAD_DIR = held\n" + save,
       "Output file data/tecto.txt" + twice + "the tecto.txt of SNAP_SAVE_DIR data (sequence #0) "
       "is TOPO_FILE data/tecto.txt"},
      {"a map a restore from elsewhere does not take", "TOPO_FILE = data/tecto.txt\n",
       sequence + "SNAP_LOAD_DIR = stale\n" + save, ""},
      {"a constant upper limit", "TOPO_FILE = data/zul.txt\n",
       sequence + "ZUL_TOPO = 5\n" + save,
       "Output file data/zul.txt" + twice + "the zul.txt of SNAP_SAVE_DIR data (sequence #0) is "
       "TOPO_FILE data/zul.txt"},
      {"an upper limit from a file", "TOPO_FILE = data/zul.txt\n",
       sequence + "ZUL_FILE = z.t2q\n" + save,
       "Output file data/zul.txt" + twice + "the zul.txt of SNAP_SAVE_DIR data (sequence #0) is "
       "TOPO_FILE data/zul.txt"},
      {"an upper limit of an earlier sequence", "TOPO_FILE = data/zul.txt\n",
       sequence + "ZUL_FILE = z.t2q\nZUL_TYPE = 3\n" + sequence + save,
       "Output file data/zul.txt" + twice + "the zul.txt of SNAP_SAVE_DIR data (sequence #1) is "
       "TOPO_FILE data/zul.txt"},
      {"an upper limit restored from a save of the batch", "TOPO_FILE = data/zul.txt\n",
       sequence + "ZUL_FILE = z.t2q\nSNAP_SAVE_DIR = first\n" + sequence +
           "SNAP_LOAD_DIR = first\n" + save,
       "Output file data/zul.txt" + twice + "the zul.txt of SNAP_SAVE_DIR data (sequence #1) is "
       "TOPO_FILE data/zul.txt"},
      {"an upper limit a restore from elsewhere gives up", "TOPO_FILE = data/zul.txt\n",
       sequence + "ZUL_FILE = z.t2q\n" + sequence + "SNAP_LOAD_DIR = snap\n" + save, ""},
      {"an upper limit restored from elsewhere", "TOPO_FILE = data/zul.txt\n",
       sequence + "SNAP_LOAD_DIR = held\n" + save,
       "Output file data/zul.txt" + twice + "the zul.txt of SNAP_SAVE_DIR data (sequence #0) is "
       "TOPO_FILE data/zul.txt"},
      {"a restored zul.txt of no limit", "TOPO_FILE = data/zul.txt\n",
       sequence + "SNAP_LOAD_DIR = blank\n" + save, ""},
      {"no upper limit", "TOPO_FILE = data/zul.txt\n", sequence + save, ""},
      {"a centerline read after a save with a channel", "STATS_IT = 10\n",
       sequence + save + sequence + "NEW_CL_FILE = data/centerline.txt\n",
       centerline_twice + "(sequence #0) is NEW_CL_FILE data/centerline.txt (sequence #1)"},
      {"a channel's centerline under TOPO_FILE", topo, sequence + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a draping run's save", topo, sequence + drape + save, ""},
      {"a channel that draping keeps", topo, sequence + sequence + drape + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt"},
      {"a centerline loaded for draping", topo,
       sequence + drape + "NEW_CL_FILE = t.txt\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a new topography before draping", topo,
       sequence + sequence + drape + "NEW_TOPO = z.t2q\n" + save, ""},
      {"a draping save restored", topo,
       sequence + drape + "SNAP_SAVE_DIR = first\n" + sequence + "SNAP_LOAD_DIR = first\n" + save,
       ""},
      {"draping after a restore from elsewhere without a channel", topo,
       sequence + "SNAP_LOAD_DIR = snap\n" + drape + save, ""},
      {"draping after a restore of a channel from elsewhere", topo,
       sequence + "SNAP_LOAD_DIR = held\n" + drape + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"draping after a restore that leaves a centerline.txt", topo,
       sequence + "SNAP_LOAD_DIR = stale\n" + drape + save, ""},
      {"a restore from elsewhere whose params.txt gives no AG_TYPE (overbank)", topo,
       sequence + "SNAP_LOAD_DIR = snap\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt" + defaulted},
      {"a restore without AG_TYPE, then a sequence of AG_TYPE 2", topo,
       sequence + "SNAP_LOAD_DIR = snap\n" + sequence + "AG_TYPE = 2\n" + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt"},
      {"a restore without AG_TYPE, then draping", topo,
       sequence + "SNAP_LOAD_DIR = snap\n" + sequence + drape + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt" + defaulted},
      {"a restore of a channel without AG_TYPE", topo, sequence + "SNAP_LOAD_DIR = held\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored draping folder without centerline.txt", topo,
       sequence + "SNAP_LOAD_DIR = drape\n" + save, ""},
      {"a restored draping folder of the turbidite system", "USE_TURBIDITE = 1\n" + topo,
       sequence + "SNAP_LOAD_DIR = drape\n" + save, ""},
      {"a restored draping folder with a centerline.txt", topo,
       sequence + "SNAP_LOAD_DIR = channel\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored overbank folder", topo, sequence + "SNAP_LOAD_DIR = river\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored draping folder, then a sequence of AG_TYPE 2", topo,
       sequence + "SNAP_LOAD_DIR = drape\n" + sequence + "AG_TYPE = 2\n" + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt"},
      {"a restored draping folder, then a Nexus inference (AG_TYPE overbank)", topo,
       sequence + "SNAP_LOAD_DIR = drape\nNEXUS_HMAX = 5\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored overbank folder, then draping", topo,
       sequence + "SNAP_LOAD_DIR = river\n" + drape + save, ""},
      {"a restored params.txt that does not read", topo,
       sequence + "SNAP_LOAD_DIR = garbled\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt" + unread},
      {"a restored params.txt of a line too long", topo,
       sequence + "SNAP_LOAD_DIR = long\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt; a channel may exist "
                          "at that save, the AG_TYPE restored from SNAP_LOAD_DIR long (sequence "
                          "#0) being unknown: params.txt does not read as a parameter file: line "
                          "2 longer than 65536 characters"},
      {"a restored params.txt that does not read, then draping", topo,
       sequence + "SNAP_LOAD_DIR = garbled\n" + sequence + drape + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt" + unread},
      {"a restored params.txt that does not read, then overbank", topo,
       sequence + "SNAP_LOAD_DIR = garbled\n" + sequence + "AG_TYPE = 2\n" + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt"},
      {"a restored params.txt that does not read, with a centerline.txt", topo,
       sequence + "SNAP_LOAD_DIR = knotted\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored AG_TYPE out of range", topo, sequence + "SNAP_LOAD_DIR = beyond\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt"},
      {"a restored params.txt that is empty", topo, sequence + "SNAP_LOAD_DIR = empty\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt" + empty},
      {"a restored empty params.txt, then draping", topo,
       sequence + "SNAP_LOAD_DIR = empty\n" + sequence + drape + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt" + empty},
      {"a restored empty params.txt, then overbank", topo,
       sequence + "SNAP_LOAD_DIR = empty\n" + sequence + "AG_TYPE = 2\n" + save,
       centerline_twice + "(sequence #1) is TOPO_FILE data/centerline.txt"},
      {"a restored params.txt without DOMAIN_NY", topo,
       sequence + "SNAP_LOAD_DIR = half\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt; a channel may exist "
                          "at that save, the AG_TYPE restored from SNAP_LOAD_DIR half (sequence "
                          "#0) being unknown: params.txt: DOMAIN_NY missing"},
      {"a restored params.txt of margins beyond a grid's index", topo,
       sequence + "SNAP_LOAD_DIR = wide\n" + save,
       centerline_twice + "(sequence #0) is TOPO_FILE data/centerline.txt; a channel may exist "
                          "at that save, the AG_TYPE restored from SNAP_LOAD_DIR wide (sequence "
                          "#0) being unknown: params.txt: CHNL_MARGIN 1e+09 with CHNL_WIDTH 30 m "
                          "on lags DOMAIN_DX 10 m and DOMAIN_DY 10 m: margins of 3e+09 x 3e+09 "
                          "cells around 20 x 20 nodes make a grid of 3.6e+19 nodes, more than the "
                          "2147483647 a grid can index; reduce CHNL_MARGIN or CHNL_WIDTH, or "
                          "enlarge DOMAIN_DX and DOMAIN_DY"},
      {"a restored draping params.txt without a grid", topo,
       sequence + "SNAP_LOAD_DIR = bare\n" + save, ""},
      {"a file every save writes", "STATS_IT = 10\n",
       sequence + save + sequence + "EMAP_FILE = data/emap.txt\n",
       "Output file data/emap.txt" + twice + "the emap.txt of SNAP_SAVE_DIR data (sequence #0) is "
       "EMAP_FILE data/emap.txt (sequence #1)"},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    // A folder restored must hold its parameters at load, also one saved earlier in the batch.
    const std::string grid = "DOMAIN_NX=20\nDOMAIN_NY=20\n";
    for (const char* folder : {"data", "snap", "first", "held", "stale", "blank"}) {
      std::filesystem::create_directories(rig.dir().path(folder));
      write_text(rig.dir(), std::string(folder) + "/params.txt", "SIM_SEED=1\n" + grid);
    }
    // Folders whose params.txt the restore refuses although it reads.
    for (auto const& [folder, params] :
         {std::pair<const char*, std::string>{"empty", ""},
          {"half", "SIM_SEED=1\nDOMAIN_NX=20\n"},
          {"wide", "SIM_SEED=1\n" + grid +
                       "DOMAIN_DX=10\nDOMAIN_DY=10\nCHNL_WIDTH=30\nCHNL_MARGIN=1e9\n"},
          {"bare", "SIM_SEED=1\nAG_TYPE=1\n"}}) {
      std::filesystem::create_directories(rig.dir().path(folder));
      write_text(rig.dir(), std::string(folder) + "/params.txt", params);
    }
    // Folders whose params.txt gives an aggradation type, as a save writes it.
    for (auto const& [folder, type] : {std::pair<const char*, const char*>{"drape", "1"},
                                       {"channel", "1"},
                                       {"river", "2"},
                                       {"garbled", "one"},
                                       {"knotted", "one"},
                                       {"beyond", "7"}}) {
      std::filesystem::create_directories(rig.dir().path(folder));
      write_text(rig.dir(), std::string(folder) + "/params.txt",
                 "SIM_SEED=1\n" + grid + "AG_TYPE=" + std::string(type) + "\n");
    }
    write_text(rig.dir(), "channel/centerline.txt", "the user's file\n");
    write_text(rig.dir(), "knotted/centerline.txt", "the user's file\n");
    std::filesystem::create_directories(rig.dir().path("long"));
    write_text(rig.dir(), "long/params.txt",
               "SIM_SEED=1\n" + std::string(70000, 'x') + "\nAG_TYPE=1\n");
    for (const char* file : {"data/tecto.txt", "data/zul.txt", "data/centerline.txt",
                             "data/emap.txt", "t.txt", "z.t2q", "held/centerline.txt",
                             "held/tecto.txt", "stale/centerline.txt", "stale/tecto.txt"})
      write_text(rig.dir(), file, "the user's file\n");
    // Upper limits of a 3 x 2 grid: 5 m at every node, or none defined (1e30).
    ASSERT_TRUE(Topo(10, 10, 3, 2, 0, 0, 5).write(rig.dir().path("held/zul.txt"), nullptr,
                                                  GFF_T2Q, "+Y +X +Z"));
    ASSERT_TRUE(Topo(10, 10, 3, 2, 0, 0, QV_UNKNOWN_REAL_VALUE)
                    .write(rig.dir().path("blank/zul.txt"), nullptr, GFF_T2Q, "+Y +X +Z"));
    std::filesystem::copy_file(rig.dir().path("held/zul.txt"), rig.dir().path("stale/zul.txt"));
    // The list of a save that wrote none of the optional files beside older ones.
    write_text(rig.dir(), "stale/dyparams.txt", "AGE=1\nOPTIONAL_FILES=\n");
    write_text(rig.dir(), "a.batch", "[GLOBAL]\n" + c.global + c.sequences);
    const Lines before = rig.entries();
    EXPECT_EQ(rig.load_path("a.batch"), c.message.empty()) << c.name;
    EXPECT_EQ(rig.lines(), c.message.empty() ? Lines() : Lines{error(c.message)}) << c.name;
    EXPECT_EQ(read_file(rig.dir().path("data/tecto.txt")), "the user's file\n") << c.name;
    EXPECT_EQ(read_file(rig.dir().path("data/centerline.txt")), "the user's file\n") << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(rig.entries(), before) << c.name << ": nothing created";
    }
  }
}
