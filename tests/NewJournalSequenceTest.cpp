/*
 * Checks how a batch file's sequence section is read: which value each tested key line gives,
 * which lines are warned about and skipped, which make the load fail, and where the section ends.
 * Most tests build a rig, feed a short text to load through a small helper, then compare the
 * sequence's getters and the complete list of lines the rig recorded. Bad values give a warning
 * and reading goes on, while a line without "=" or a failed check makes load return false with one
 * error. Input files must exist in the rig's folder before the read, because load checks them. The
 * last test runs its reads in bounded children, since its paths could block or never end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "NewJournalFile.hpp"
#include "NewJournalSequence.hpp"

namespace {

using Params = std::map<std::string, double>;
using SequenceCheck = std::function<void(NewJournalSequence const&, std::string const&)>;
// The files a sequence reads by a key of its own, (key, file).
using KeyedInputs = std::vector<std::pair<std::string, std::string>>;

// One sequence section read from text (the lines after its "[NEW_SEQ]") by a sequence of the
// rig's simulator, with the index and force given; the files it names are relative to the rig's
// folder, the current directory.
struct SectionRead {
  // The stream and the sequence are set here, the other two members by their default initializers,
  // so all four are ready when the body calls load. The sequence gets a pointer into the rig:
  // declare the rig first and let it outlive this object.
  SectionRead(BatchRig& rig, std::string const& text, int index = 0, bool force = false)
      : in(text), sequence(&rig.simulator())
  {
    loaded = sequence.load(in, line, index, force);
  }
  std::istringstream in;
  NewJournalSequence sequence;
  // Passed to load by reference and changed by it. It starts as the header line, as if the caller
  // had just read it, and afterwards holds the header that ended the section, or is empty when the
  // text ran out.
  std::string line = "[NEW_SEQ]";
  bool loaded = false;
};

// The files a section may name, made empty in the rig's folder.
void make_inputs(BatchRig const& rig)
{
  // The folder has to exist before snap/params.txt is written into it. The file called "12" serves
  // the case where a number is given as a file name. Empty files are enough, because these tests
  // expect load to accept them as they are.
  std::filesystem::create_directories(rig.dir().path("snap"));
  for (const char* file : {"t.t2q", "12", "c.txt", "z.t2q", "e.t2q", "k.t2q", "snap/params.txt"})
    write_text(rig.dir(), file, "");
}

}  // namespace

TEST(NewJournalSequence, EmptySectionKeepsEveryDefault)
{
  BatchRig rig;
  // Three ways to have no key line: no text at all, only a blank line and a comment, and a second
  // header straight away. In the third, LAUNCH_IT = 3 belongs to the next section, so launch_it()
  // must stay unknown.
  for (std::string const text : {"", "\n# only a comment\n", "[NEW_SEQ]\nLAUNCH_IT = 3\n"}) {
    SectionRead read(rig, text, 4, true);
    ASSERT_TRUE(read.loaded) << text;
    // Character 1 tells the texts apart: it is '#' in the comment text and 'N' in the header text.
    // The empty() test comes first so that the empty text is settled without looking at a
    // character.
    EXPECT_EQ(read.line, text.empty() || text[1] == '#' ? "" : "[NEW_SEQ]") << text;
    NewJournalSequence const& s = read.sequence;
    EXPECT_EQ(s.index(), 4);
    EXPECT_TRUE(s.force());
    EXPECT_FALSE(s.nexus() || s.neqsus() || s.zul() || s.emap() || s.emap_offset_set() ||
                 s.new_cl() || s.new_topo() || s.tecto() || s.snap_load() || s.snap_save() ||
                 s.erase_facies() || s.erase_facies_fk() || s.periodic_export());
    EXPECT_EQ(s.nexus_params().hmax, QV_UNKNOWN_REAL_VALUE);
    EXPECT_EQ(s.nexus_params().isbx, QV_UNKNOWN_INT_VALUE);
    EXPECT_TRUE(s.neqsus_params().adapt_grid);
    EXPECT_TRUE(s.user_params().empty());
    EXPECT_EQ(s.launch_it(), QV_UNKNOWN_INT_VALUE);
    // Defaults do not share one "not set" value: some fields use the unknown constants, some -1,
    // and others a working value such as 1 or 3. Code that asks whether a field was given has to
    // compare with that field's own default.
    EXPECT_EQ(s.sinuosity_interval(), 1u);
    EXPECT_EQ(s.curvature_pts_nb(), 3);
    EXPECT_EQ(s.scour_factor(), -1);
    EXPECT_EQ(s.friction_coeff(), -1);
    EXPECT_EQ(s.concentration(), -1);
    EXPECT_EQ(s.bank_erod_coeff(), QV_UNKNOWN_REAL_VALUE);
    EXPECT_FALSE(s.variable_sand_grain());
    EXPECT_EQ(s.cond_mig_wells_factor(), -1);
    EXPECT_TRUE(s.cond_av_wells() && s.cond_wells_new_algo());
    EXPECT_EQ(s.export_interval(), -1);
    EXPECT_EQ(s.zul_topo(), QV_UNKNOWN_REAL_VALUE);
    EXPECT_EQ(s.emap_offset(), QV_UNKNOWN_REAL_VALUE);
    EXPECT_EQ(s.new_cl_point(), Point2D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE));
    EXPECT_EQ(s.new_topo_mode(), SURF_REPL);
    EXPECT_EQ(s.new_topo_facies(), FILL_UNDEFINED);
    EXPECT_EQ(s.erase_facies_z(), 0);
    EXPECT_TRUE(s.zul_file().empty() && s.emap_file().empty() && s.new_cl_file().empty() &&
                s.new_topo_file().empty() && s.tecto_file().empty() &&
                s.snap_load_dir().empty() && s.snap_save_dir().empty());
    EXPECT_TRUE(s.keyed_inputs().empty());
  }
  // The rig is shared by the three reads, so this one comparison after the loop shows that none of
  // them recorded a line.
  EXPECT_EQ(rig.lines(), Lines());
}

TEST(NewJournalSequence, KeyLinesAndWhatTheyGive)
{
  // One section text with the complete output expected from it, in order. The check is given the
  // loaded sequence and the case name for its failure messages; it is nullptr where the warnings
  // alone decide. Every text in this table must load.
  struct Case {
    const char* name;
    std::string text;
    Lines warnings;
    SequenceCheck check;
  };
  const Case cases[] = {
      {"LAUNCH_IT truncated", "LAUNCH_IT = 100.9\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.launch_it(), 100) << n;
       }},
      {"LAUNCH_IT negative", "LAUNCH_IT = -5\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // A negative count is no error: the number stays unknown, but the text as written is
         // kept, so "-5" can still be told from a missing line. Compare -0.5 in the table of
         // failing sections, which is refused as zero iterations.
         EXPECT_EQ(s.launch_it(), QV_UNKNOWN_INT_VALUE) << n;
         EXPECT_EQ(s.launch_it_text(), "-5") << n;
       }},
      {"LAUNCH_IT beyond the int range", "LAUNCH_IT = 1e12\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // 1e12 is above the int maximum of 2147483647. For this key that gives the unknown value
         // without a warning, unlike the integer fields tested further down, which warn with the
         // range.
         EXPECT_EQ(s.launch_it(), QV_UNKNOWN_INT_VALUE) << n;
       }},
      {"LAUNCH_IT a word", "LAUNCH_IT = 7\nLAUNCH_IT = ten\n",
       {warning("Bad formated value for LAUNCH_IT: ten")},
       [](NewJournalSequence const& s, std::string const& n) {
         // A value that cannot be read leaves the earlier good line in force, for the number and
         // its text alike: 7 survives "ten".
         EXPECT_EQ(s.launch_it(), 7) << n;
         EXPECT_EQ(s.launch_it_text(), "7") << n;
       }},
      // A number is read from the start of the value and the rest ignored.
      {"characters after the number",
       "DOMAIN_DX = 12.5m\nLAUNCH_IT = 30 iterations\nEMAP_OFFSET = 2.5e\n"
       "NEW_CL_POINT = 10 ; 20x\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.user_params(), (Params{{"DOMAIN_DX", 12.5}})) << n;
         EXPECT_EQ(s.launch_it(), 30) << n;
         // "2.5e" has an exponent mark without digits. The number still counts as read, so the
         // offset is set and no warning appears.
         EXPECT_TRUE(s.emap_offset_set()) << n;
         EXPECT_EQ(s.new_cl_point(), Point2D(10, 20)) << n;
       }},
      // A decimal comma is refused, not read as 12: the bad-value warning names the key.
      {"a decimal comma", "DOMAIN_DX = 12,5\nLAUNCH_IT = 5,5\nNEW_CL_POINT = 10,5 ; 20\n",
       {warning("Bad formated value for DOMAIN_DX: 12,5"),
        warning("Bad formated value for LAUNCH_IT: 5,5"),
        warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = 10,5 ; 20")},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.user_params().empty()) << n;
         EXPECT_EQ(s.launch_it(), QV_UNKNOWN_INT_VALUE) << n;
         EXPECT_TRUE(s.launch_it_text().empty()) << n;
         EXPECT_FALSE(s.new_cl()) << n;
       }},
      {"a comment after the number", "DOMAIN_DX = 12.5 # m\nLAUNCH_IT = 5# years\n"
       "NEW_CL_POINT = 10 ; 20 # the head\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.user_params(), (Params{{"DOMAIN_DX", 12.5}})) << n;
         EXPECT_EQ(s.launch_it(), 5) << n;
         EXPECT_EQ(s.new_cl_point(), Point2D(10, 20)) << n;
       }},
      {"LAUNCH_IT overflowing the double range", "LAUNCH_IT = 1e999\n",
       {warning("Bad formated value for LAUNCH_IT: 1e999")}, nullptr},
      {"a user parameter, the later line winning", "CHNL_WIDTH = 30\nCHNL_WIDTH = 40 # m\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.user_params(), (Params{{"CHNL_WIDTH", 40}})) << n;
       }},
      {"user parameters in byte order, whatever the key",
       "b = 1\nB = 2\n_x = 3\nAB C = 4\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // Upper case sorts before the underscore, and that before lower case: 'A' is 65, 'B' 66,
         // '_' 95 and 'b' 98. The blank inside "AB C" is part of the key.
         Lines keys;
         for (auto const& p : s.user_params()) keys.push_back(p.first);
         EXPECT_EQ(keys, (Lines{"AB C", "B", "_x", "b"})) << n;
       }},
      {"a user parameter with a word", "CHNL_WIDTH = wide\n",
       {warning("Bad formated value for CHNL_WIDTH: wide")},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.user_params().empty()) << n;
       }},
      {"the last = splits", "A = B = 3\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // Splitting at the last "=" leaves "A = B" as the key and 3 as the value. Splitting at
         // the first would give the value "B = 3", which does not start with a number.
         EXPECT_EQ(s.user_params(), (Params{{"A = B", 3}})) << n;
       }},
      {"empty key or value", "= 3\nCHNL_WIDTH =\n",
       {warning("Bad formated line ignored: = 3"),
        warning("Bad formated line ignored: CHNL_WIDTH =")},
       nullptr},
      {"a number as a file name", "NEW_TOPO = 12\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.new_topo()) << n;
         EXPECT_EQ(s.new_topo_file(), "12") << n;
       }},
      {"a text value keeps its comment", "SNAP_SAVE_DIR = out # the end\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // For a number the "#" part is dropped, but a text value runs to the end of the line, so
         // "#" can be part of a folder name. The folder is not created by the test, and load still
         // accepts it.
         EXPECT_TRUE(s.snap_save()) << n;
         EXPECT_EQ(s.snap_save_dir(), "out # the end") << n;
       }},
      {"an integer field that no int holds", "NEW_TOPO_MODE = 3e9\nNEXUS_ISBX = -1e10\n",
       {warning("Bad formated value for NEW_TOPO_MODE: 3e9 (not in [-2147483648, 2147483647])"),
        warning("Bad formated value for NEXUS_ISBX: -1e10 (not in [-2147483648, 2147483647])")},
       [](NewJournalSequence const& s, std::string const& n) {
         // A refused line must not switch its feature on. Had the 3e9 line counted as a topography
         // setting, the section would fail with "Topography not defined", as NEW_TOPO_MODE = 2
         // alone does.
         EXPECT_FALSE(s.new_topo() || s.nexus()) << n;
       }},
      {"SINUOSITY_INTERVAL is unsigned",
       "SINUOSITY_INTERVAL = 4294967295.5\nSINUOSITY_INTERVAL = -1\n"
       "SINUOSITY_INTERVAL = 4294967296\n",
       {warning("Bad formated value for SINUOSITY_INTERVAL: -1 (not in [0, 4294967295])"),
        warning("Bad formated value for SINUOSITY_INTERVAL: 4294967296 (not in [0, "
                "4294967295])")},
       [](NewJournalSequence const& s, std::string const& n) {
         // 4294967295.5 loses its fraction and just fits in 32 unsigned bits; 4294967296 is one
         // too many and -1 is below zero. The two refused lines leave the first value in place.
         EXPECT_EQ(s.sinuosity_interval(), 4294967295u) << n;
       }},
      {"the Nexus targets", "NEXUS_HMAX = 5\nNEXUS_ISBX = 80.7\nNEXUS_SAND = 40\nNEXUS_GRID = 0\n",
       {},
       [](NewJournalSequence const& s, std::string const& n) {
         // Any Nexus key seen here marks the whole group as used. Integer targets are cut, 80.7 to
         // 80, and a grid value of 0 turns off the adaptation that is on by default.
         EXPECT_TRUE(s.nexus()) << n;
         EXPECT_EQ(s.nexus_params().hmax, 5) << n;
         EXPECT_EQ(s.nexus_params().isbx, 80) << n;
         EXPECT_EQ(s.nexus_params().sand, 40) << n;
         EXPECT_FALSE(s.nexus_params().adapt_grid) << n;
         EXPECT_FALSE(s.neqsus()) << n;
       }},
      {"one Neqsus line", "NEQSUS_GRID = 0.1\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.neqsus()) << n;
         // A switch is on for a value other than zero, without cutting to an integer first: 0.1
         // counts as on, though it would be cut to 0. The same rule makes VARIABLE_SAND_GRAIN = -1
         // true in the next case.
         EXPECT_TRUE(s.neqsus_params().adapt_grid) << n;
         EXPECT_EQ(s.neqsus_params().hmax, QV_UNKNOWN_REAL_VALUE) << n;
       }},
      {"the advanced settings",
       "CURVATURE_PTS_NB = -4.5\nSCOUR_FACTOR = 2\nFRICTION_COEFF = -3\nCONCENTRATION = 0.1\n"
       "BANK_EROD_COEFF = 7\nVARIABLE_SAND_GRAIN = -1\nCOND_MIG_WELLS_FACTOR = 0\n"
       "COND_AV_WELLS = 0\nCOND_WELLS_NEW_ALGO = 0.0\n",
       {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.curvature_pts_nb(), -4) << n;  // taken as it is: the run judges it
         EXPECT_EQ(s.scour_factor(), 2) << n;
         EXPECT_EQ(s.friction_coeff(), -3) << n;
         EXPECT_EQ(s.concentration(), 0.1) << n;
         EXPECT_EQ(s.bank_erod_coeff(), 7) << n;
         EXPECT_TRUE(s.variable_sand_grain()) << n;
         EXPECT_EQ(s.cond_mig_wells_factor(), 0) << n;
         EXPECT_FALSE(s.cond_av_wells() || s.cond_wells_new_algo()) << n;
         // Keys that have a field of their own must not show up among the user parameters as well.
         EXPECT_TRUE(s.user_params().empty()) << n;
       }},
      {"the erases and the offset", "ERASE_FACIES = 3\nERASE_FACIES_FK = -2.5\nEMAP_OFFSET = 0\n",
       {},
       [](NewJournalSequence const& s, std::string const& n) {
         // An offset of 0 is a valid setting, so only the separate flag tells it from an offset
         // that was never given.
         EXPECT_TRUE(s.erase_facies() && s.erase_facies_fk() && s.emap_offset_set()) << n;
         EXPECT_EQ(s.erase_facies_z(), 3) << n;
         EXPECT_EQ(s.erase_facies_fk_z(), -2.5) << n;
         EXPECT_EQ(s.emap_offset(), 0) << n;
       }},
      {"ZUL_TOPO alone is neutral", "ZUL_TOPO = 12\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.zul()) << n;
         EXPECT_EQ(s.zul_topo(), 12) << n;
         // Without a ZUL_TYPE line, load itself adds the neutral type to the user parameters, so
         // the map holds an entry the section never wrote.
         EXPECT_EQ(s.user_params(), (Params{{"ZUL_TYPE", ZUL_NEUTRAL}})) << n;
       }},
      {"a ZUL_TYPE of 2.5 passes", "ZUL_TOPO = 12\nZUL_TYPE = 2.5\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.user_params(), (Params{{"ZUL_TYPE", 2.5}})) << n;
       }},
      {"LAUNCH_ZUL", "LAUNCH_ZUL = 12.3456789\n",
       {warning("LAUNCH_ZUL keyword is deprecated. Please, use LAUNCH_IT = -1 and "
                "ZUL_FILE/ZUL_TOPO = 12.3457")},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.zul()) << n;
         // The warning prints the value with six significant digits, 12.3457, while the stored
         // limit keeps all the digits given.
         EXPECT_EQ(s.zul_topo(), 12.3456789) << n;
       }},
      {"a stratigraphic upper limit drops the erodibility map",
       "ZUL_FILE = z.t2q\nZUL_TYPE = 3\nEMAP_FILE = missing.t2q\nEMAP_OFFSET = 1\n",
       {warning("EMap file will be ignored because upper limit is stratigraphic")},
       [](NewJournalSequence const& s, std::string const& n) {
         // The named map does not exist, yet the section loads: with limit type 3 the map is
         // dropped before its file is checked. Flag, file name and offset all return to their
         // defaults, and the map is absent from the keyed inputs.
         EXPECT_FALSE(s.emap() || s.emap_offset_set()) << n;
         EXPECT_TRUE(s.emap_file().empty()) << n;
         EXPECT_EQ(s.emap_offset(), QV_UNKNOWN_REAL_VALUE) << n;
         EXPECT_EQ(s.keyed_inputs(), (KeyedInputs{{"ZUL_FILE", "z.t2q"}})) << n;
       }},
      {"an erodibility map with a neutral limit", "ZUL_FILE = z.t2q\nEMAP_FILE = e.t2q\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_TRUE(s.emap()) << n;
         EXPECT_EQ(s.keyed_inputs(), (KeyedInputs{{"ZUL_FILE", "z.t2q"}, {"EMAP_FILE", "e.t2q"}}))
             << n;
       }},
      {"NEW_CL_POINT after NEW_CL_FILE", "NEW_CL_FILE = c.txt\nNEW_CL_POINT = 10 ; -20.5\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // File and point exclude each other and the later line wins, clearing what the earlier
         // one set. Here the file name becomes empty; in the next case the point goes back to
         // unknown.
         EXPECT_TRUE(s.new_cl()) << n;
         EXPECT_TRUE(s.new_cl_file().empty()) << n;
         EXPECT_EQ(s.new_cl_point(), Point2D(10, -20.5)) << n;
       }},
      {"NEW_CL_FILE after NEW_CL_POINT", "NEW_CL_POINT = 10;20\nNEW_CL_FILE = c.txt\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         EXPECT_EQ(s.new_cl_file(), "c.txt") << n;
         EXPECT_EQ(s.new_cl_point(), Point2D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE)) << n;
       }},
      // A part that is no number used to give 0 in silence.
      {"bad NEW_CL_POINT lines",
       "NEW_CL_POINT = 10\nNEW_CL_POINT = ; 5\nNEW_CL_POINT = 10 ;\nNEW_CL_POINT = x ; 5\n"
       "NEW_CL_POINT = 5 ; 1e999\n",
       {warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = 10"),
        warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = ; 5"),
        warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = 10 ;"),
        warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = x ; 5"),
        warning("Bad formated line for NEW_CL_POINT ignored: NEW_CL_POINT = 5 ; 1e999")},
       [](NewJournalSequence const& s, std::string const& n) { EXPECT_FALSE(s.new_cl()) << n; }},
      {"every input as written", "NEW_TOPO = t.t2q\nTECTO_FILE = k.t2q\nSNAP_LOAD_DIR = snap\n"
       "NEW_CL_FILE = c.txt\n", {},
       [](NewJournalSequence const& s, std::string const& n) {
         // The order of this list is fixed, not that of the lines: TECTO_FILE is written before
         // NEW_CL_FILE but comes after it here. The snapshot folder is not listed and has its own
         // getter.
         EXPECT_EQ(s.keyed_inputs(), (KeyedInputs{{"NEW_TOPO", "t.t2q"},
                                                  {"NEW_CL_FILE", "c.txt"},
                                                  {"TECTO_FILE", "k.t2q"}}))
             << n;
         EXPECT_EQ(s.snap_load_dir(), "snap") << n;
       }},
  };
  // A new rig for each case keeps recorded lines from leaking into the next comparison. The inputs
  // are made before the read because load looks for the files it names.
  for (Case const& c : cases) {
    BatchRig rig;
    make_inputs(rig);
    SectionRead read(rig, c.text);
    EXPECT_TRUE(read.loaded) << c.name;
    EXPECT_EQ(rig.lines(), c.warnings) << c.name;
    // Calling an empty std::function throws std::bad_function_call, so the cases with nullptr are
    // skipped here.
    if (c.check) c.check(read.sequence, c.name);
  }
}

TEST(NewJournalSequence, ChecksOfASection)
{
  // A section that must fail, with everything it records on the way. Load stops at the first
  // failed check, so a section with two faults still gives one error, while warnings from reading
  // the lines come before it.
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  // Many values sit just outside a limit whose inner side is tested as passing: topography modes 0
  // and 5 fail where 1.9 and 4 pass, and facies -1 and 14 fail where -0.5 and 13 pass. Mode 0 is
  // paired with a missing file to pin the order: the range is checked before the file.
  const Case cases[] = {
      {"no iteration", "LAUNCH_IT = 0\n", {error("Number of iterations cannot be null")}},
      {"less than one iteration", "LAUNCH_IT = -0.5\n",
       {error("Number of iterations cannot be null")}},
      // The snapshot check used to fail without a word.
      {"a snapshot without parameters", "SNAP_LOAD_DIR = none\n",
       {error("Cannot read snapshot file none/params.txt")}},
      {"a snapshot whose parameters are a directory", "SNAP_LOAD_DIR = odd\n",
       {error("Cannot read snapshot file odd/params.txt: not a regular file")}},
      {"Nexus and Neqsus", "NEXUS_HMAX = 5\nNEQSUS_SAND = 40\n",
       {error("Cannot apply Nexus and Neqsus")}},
      {"a topography mode without topography", "NEW_TOPO_MODE = 2\n",
       {error("Topography not defined")}},
      {"topography mode 0, before the file", "NEW_TOPO = missing.t2q\nNEW_TOPO_MODE = 0\n",
       {error("Topography mode 0 out of range")}},
      {"topography mode 5", "NEW_TOPO = t.t2q\nNEW_TOPO_MODE = 5\n",
       {error("Topography mode 5 out of range")}},
      {"topography facies 14", "NEW_TOPO = t.t2q\nNEW_TOPO_FACIES = 14\n",
       {error("Topography facies 14 out of range")}},
      {"topography facies -1", "NEW_TOPO = t.t2q\nNEW_TOPO_FACIES = -1\n",
       {error("Topography facies -1 out of range")}},
      {"a missing topography", "NEW_TOPO = missing.t2q\n",
       {error("Topography file missing.t2q is not readable")}},
      {"a centerline point at 1e30", "NEW_CL_POINT = 1e30 ; 5\n",
       {error("Centerline file or point not defined")}},
      {"a missing centerline", "NEW_CL_FILE = none.txt\n",
       {error("Centerline file none.txt is not readable")}},
      {"a missing tectonic map", "TECTO_FILE = snap\n",
       {error("Tectonic deformation file snap is not readable: not a regular file")}},
      {"an upper-limit type alone", "ZUL_TYPE = 2\n",
       {error("Upper limit topography not defined")}},
      {"upper-limit type 4", "ZUL_TOPO = 10\nZUL_TYPE = 4\n",
       {error("Upper limit type value out of range. ZUL_TYPE keyword value.")}},
      {"upper-limit type 0", "ZUL_TOPO = 10\nZUL_TYPE = 0\n",
       {error("Upper limit type value out of range. ZUL_TYPE keyword value.")}},
      {"a missing upper limit", "ZUL_FILE = none.t2q\n",
       {error("Upper limit topography file none.t2q is not readable")}},
      {"a missing erodibility map", "EMAP_FILE = none.t2q\n",
       {error("Erodibility map file none.t2q is not readable")}},
      {"only the first failure", "LAUNCH_IT = 0\nNEXUS_HMAX = 5\nNEQSUS_SAND = 40\n",
       {error("Number of iterations cannot be null")}},
      {"a warning, then a failure", "LAUNCH_IT = x\nLAUNCH_IT = 0\n",
       {warning("Bad formated value for LAUNCH_IT: x"),
        error("Number of iterations cannot be null")}},
  };
  for (Case const& c : cases) {
    BatchRig rig;
    make_inputs(rig);
    // This makes params.txt a directory, so the name exists but is not a regular file. That has to
    // give a different message from a name that is missing altogether.
    std::filesystem::create_directories(rig.dir().path("odd/params.txt"));
    SectionRead read(rig, c.text);
    EXPECT_FALSE(read.loaded) << c.name;
    EXPECT_EQ(rig.lines(), c.lines) << c.name;
  }
}

TEST(NewJournalSequence, ChecksThatPass)
{
  // Accepted edge values. Mode and facies are cut towards zero before the range check: 1.9 becomes
  // 1 and -0.5 becomes 0. The upper-limit type is not cut, otherwise 0.001 would become 0 and be
  // refused.
  for (std::string const text :
       {"SNAP_LOAD_DIR = snap\n", "NEW_TOPO = t.t2q\nNEW_TOPO_MODE = 4\nNEW_TOPO_FACIES = 13\n",
        "NEW_TOPO = t.t2q\nNEW_TOPO_MODE = 1.9\nNEW_TOPO_FACIES = -0.5\n",
        "NEW_CL_POINT = 0 ; 0\n", "TECTO_FILE = k.t2q\n", "ZUL_FILE = z.t2q\nZUL_TYPE = 3\n",
        "ZUL_TOPO = -1\nZUL_TYPE = 0.001\n", "EMAP_FILE = e.t2q\n",
        "NEXUS_HMAX = 5\nNEXUS_SAND = 2e2\n"}) {
    BatchRig rig;
    make_inputs(rig);
    SectionRead read(rig, text);
    EXPECT_TRUE(read.loaded) << text;
    EXPECT_EQ(rig.lines(), Lines()) << text;
  }
}

TEST(NewJournalSequence, EndOfTheSection)
{
  BatchRig rig;
  {
    SectionRead read(rig, "LAUNCH_IT = 1\n  [NEW_SEQ]  \nLAUNCH_IT = 2\n");
    EXPECT_TRUE(read.loaded);
    // The blanks around the header are gone from the line handed back, so a caller can compare it
    // directly. The second LAUNCH_IT lies behind the header and is not read.
    EXPECT_EQ(read.line, "[NEW_SEQ]");
    EXPECT_EQ(read.sequence.launch_it(), 1);
  }
  {
    SectionRead read(rig, "LAUNCH_IT = 1\n[ANY]\n");
    EXPECT_TRUE(read.loaded);
    // A bracketed name other than NEW_SEQ ends the section too, and the caller finds it in the
    // line.
    EXPECT_EQ(read.line, "[ANY]");
  }
  {
    // A last line without line feed is read; the section then ends with no current line.
    SectionRead read(rig, "LAUNCH_IT = 1");
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.line, "");
    EXPECT_EQ(read.sequence.launch_it(), 1);
  }
  {
    SectionRead read(rig, "LAUNCH_IT = 1\nLAUNCH_IT 100\n", 3);
    EXPECT_FALSE(read.loaded);
    // A line with no "=" fails the whole section, whereas an empty key or value only gives a
    // warning. The index passed to load appears in the message. As the rig is shared by the
    // blocks, this also shows that the three reads above recorded nothing.
    EXPECT_EQ(rig.lines(), Lines{error("Bad formated line in sequence #3: LAUNCH_IT 100")});
  }
}

TEST(NewJournalSequence, StreamNotGoodAtTheStart)
{
  // At the end of the stream (its "[NEW_SEQ]" line ended the file without line feed) the cause
  // follows the message; after a failed read it does not.
  struct Case {
    const char* name;
    std::ios::iostate state;
    std::string message;
  };
  const Case cases[] = {
      {"at the end", std::ios::eofbit,
       "Error reading batch file (not good): the file ends right after [NEW_SEQ], without a line "
       "feed"},
      {"after a failed read", std::ios::eofbit | std::ios::failbit,
       "Error reading batch file (not good)"},
  };
  for (Case const& c : cases) {
    BatchRig rig(TL_DEBUG);
    std::istringstream in("LAUNCH_IT = 1\n");
    // The state is set by hand between building the stream and calling load, which is why
    // SectionRead, whose constructor loads at once, is not used here. The text stays unread in the
    // stream.
    in.setstate(c.state);
    NewJournalSequence sequence(&rig.simulator());
    std::string line = "[NEW_SEQ]";
    EXPECT_FALSE(sequence.load(in, line, 2, false)) << c.name;
    // The debug line with the index comes first, so load announces the sequence before it tests
    // the stream.
    EXPECT_EQ(rig.lines(),
              (Lines{traced_line(TL_DEBUG, "Loading Sequence # 2"), error(c.message)}))
        << c.name;
    // The stream did hold a LAUNCH_IT line, so an unknown value shows that load gave up before
    // reading from it.
    EXPECT_EQ(sequence.launch_it(), QV_UNKNOWN_INT_VALUE) << c.name << ": nothing read";
  }
}

TEST(NewJournalSequence, DebugLines)
{
  BatchRig rig(TL_DEBUG);
  SectionRead read(rig, "# c\nLAUNCH_IT = 1\n\nX = 2\n[NEW_SEQ]\n", 7);
  EXPECT_TRUE(read.loaded);
  // Comment and blank lines leave no trace. The closing header does, because it has to be read
  // before load can see that the section is over.
  EXPECT_EQ(rig.lines(), (Lines{traced_line(TL_DEBUG, "Loading Sequence # 7"),
                                traced_line(TL_DEBUG, "  Reading line: LAUNCH_IT = 1"),
                                traced_line(TL_DEBUG, "  Reading line: X = 2"),
                                traced_line(TL_DEBUG, "  Reading line: [NEW_SEQ]")}));
}

TEST(NewJournalSequence, CopiesAreMemberWise)
{
  BatchRig rig;
  make_inputs(rig);
  SectionRead read(rig, "LAUNCH_IT = 9\nCHNL_WIDTH = 3\nNEW_TOPO = t.t2q\n");
  ASSERT_TRUE(read.loaded);
  NewJournalSequence copy = read.sequence;
  // Sets both the flag and the interval, on the copy alone; the last check shows that the source
  // is untouched, and the ones between that the loaded values came along.
  copy.set_periodic_export(25);
  EXPECT_EQ(copy.launch_it(), 9);
  EXPECT_EQ(copy.user_params(), (Params{{"CHNL_WIDTH", 3}}));
  EXPECT_EQ(copy.new_topo_file(), "t.t2q");
  EXPECT_TRUE(copy.periodic_export());
  EXPECT_EQ(copy.export_interval(), 25);
  EXPECT_FALSE(read.sequence.periodic_export());
}

TEST(NewJournalSequence, InputsThatAreNoRegularFileAreRefusedByTheChecks)
{
  // Regression: NEW_TOPO, NEW_CL_FILE or EMAP_FILE set to /dev/zero never returned (RSS 410 MB
  // after 30 s), a FIFO blocked. The checks refuse what is not a regular file, by name and cause,
  // without opening it: each case runs in a child bounded in time and memory.
  BatchRig rig;
  make_inputs(rig);
  const HostilePaths hostile = hostile_paths(rig.dir());
  // A snapshot folder whose parameter file is a FIFO.
  std::filesystem::create_directories(rig.dir().path("fifo_snap"));
  // mkfifo is the POSIX call and returns 0 on success. ASSERT ends the test here on failure, since
  // the first case below relies on this FIFO being there.
  ASSERT_EQ(::mkfifo(rig.dir().path("fifo_snap/params.txt").c_str(), 0600), 0);
  std::vector<std::pair<std::string, std::string>> cases = {
      {"SNAP_LOAD_DIR = fifo_snap\n",
       "Cannot read snapshot file fifo_snap/params.txt: not a regular file"}};
  // Each path is tried under five keys. They share one cause text, but each message starts with
  // its own description of the file, so a mix-up between keys would show.
  for (auto const& [name, path] : hostile_rows(hostile)) {
    const std::string cause = " is not readable: not a regular file";
    cases.emplace_back("NEW_TOPO = " + path + "\n", "Topography file " + path + cause);
    cases.emplace_back("NEW_CL_FILE = " + path + "\n", "Centerline file " + path + cause);
    cases.emplace_back("TECTO_FILE = " + path + "\n", "Tectonic deformation file " + path + cause);
    cases.emplace_back("ZUL_FILE = " + path + "\n", "Upper limit topography file " + path + cause);
    cases.emplace_back("EMAP_FILE = " + path + "\n", "Erodibility map file " + path + cause);
  }
  for (auto const& [text, message] : cases) {
    // The init-capture text = text copies the structured binding into a variable of the lambda's
    // own, because C++17 does not allow a plain capture of such a name. The result comes back as
    // one string that joins the outcome and the recorded lines.
    const std::string outcome = run_bounded([&rig, text = text] {
      // The LAUNCH_IT line in front is valid, so a refusal can only come from the path line after
      // it.
      SectionRead read(rig, "LAUNCH_IT = 1\n" + text);
      std::string lines = read.loaded ? "loaded" : "refused";
      for (std::string const& line : rig.lines()) lines += "|" + line;
      return lines;
    });
    // An exact match is needed: a load that succeeds, an extra warning or a different cause all
    // change the string.
    EXPECT_EQ(outcome, "refused|" + error(message)) << text;
  }
}
