// Grid and well files written by other programs (the folder TARVO_EXT_DATA_DIR, with their
// provenance in its SOURCES.md), handed to every reader: each reader reads a file correctly or
// refuses it with its own message, also when the file is of another kind.
//
// The folder is listed at run time and every file in it must have a row in the table of expected
// outcomes (and every row a file), so that a file added to the folder cannot go unchecked. The
// expected numbers come from the files' text, read by hand: node values by their position in
// the file, counts of values and rows, header words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Core.hpp"
#include "Fixtures.hpp"
#include "GridReal.hpp"

namespace {

// Whether the file has a line that is neither blank nor a "#" comment (what a grid reader takes
// for content).
bool holds_words(std::string const& path)
{
  const std::string text = read_file(path);
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string::size_type first = text.find_first_not_of(" \t\r", start);
    if (first < end && text[first] != '#') return true;
    start = end + 1;
  }
  return false;
}

const std::filesystem::path EXT(TARVO_EXT_DATA_DIR);

// An expected message of this text means the reader accepts the file; what it reads is then
// checked against the reader's own table below.
const std::string READS = "(reads)";

// "<file>" in an expected message stands for the path of the file read.
std::string with_path(std::string text, std::string const& path)
{
  const std::string mark = "<file>";
  for (std::string::size_type at; (at = text.find(mark)) != std::string::npos;)
    text.replace(at, mark.size(), path);
  return text;
}

// The grid a caller hands to the readers that fill a grid as it stands (GSLIB, plain values):
// 3 x 3 nodes, every node 5, so that a refused read shows it changed nothing.
constexpr int CALLER_N = 3;
constexpr double CALLER_VALUE = 5;

// Messages that many files give.
const std::string NO_FSASCI = "Invalid CPS3 file: could not find FSASCI keyword";
const std::string GSLIB_LINE_2 =
    "Invalid GSLIB file: wrong 2nd line (should contain number of variables).";
// No number at the top of the file: none read of the caller grid's 9 nodes.
const std::string NO_PLAIN_VALUE =
    "Error while reading data from the input data ASCII file(no CPS3, GSLIB or T2Q format "
    "detected).\nWe read 0 values (9 expected).";
const std::string NO_T2Q = "Invalid T2Q file: could not find T2Q_DIM keyword";
const std::string NO_WELL_SECTION =
    "Error when parsing input file. Well section was not found in file <file>";
// Handed as a trajectory: the first line has fewer than four words (LAS section lines), or no
// column named MD, X, Y and Z (grid headers and titles).
const std::string FEW_COLUMNS = "Not enough columns in trajectory file <file>";
const std::string NO_MD_XYZ = "Missing required columns (MD, X, Y Z) in trajectory file <file>";
const std::string STRT_ABOVE_STOP = "Error: STRT > STOP in file <file>";
const std::string STEP_BELOW_1CM = "Error: STEP must be greater than 0.01m in file <file>";

// What every reader does with one file.
struct FileOutcome {
  const char* file;            // path under the folder, "/"-separated
  GridFileFormat grid_format;  // GridReal::get_format
  WellFileFormat well_format;  // Core::get_format
  std::string cps3;            // GridReal::read_cps3: the message, or READS
  std::string gslib;           // GridReal::read_gslib on the caller grid
  std::string plain;           // GridReal::read_ascii on the caller grid
  std::string t2q;             // GridReal::read_t2q
  std::string las;             // Core::read_las_facies
  std::string trajectory;      // Core::project_las of a log core, this file as its trajectory
};

// One row per file of the folder. Grid files are refused by the well reader (no "~W" section)
// and by the grid readers of other formats (the first word of the file is not a number, there is
// no FSASCI or T2Q_DIM line); LAS files likewise by every grid reader (their second line,
// "VERS. ...", is not a variable count).
const FileOutcome OUTCOMES[] = {
    // The folder's own notes: a text that no reader takes. Its first line is a "#" comment, so
    // the GSLIB reader's title is the next line and its variable count the one after.
    {"SOURCES.md", GFF_ERROR, WFF_UNDEFINED, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},

    // CPS-3 (FSASCI line: CPS-3 for get_format). Titles of six words or more, no MD column.
    {"cps3/test_pet_rect.cps", GFF_CPS3, WFF_UNDEFINED, READS, GSLIB_LINE_2, NO_PLAIN_VALUE,
     NO_T2Q, NO_WELL_SECTION, NO_MD_XYZ},
    {"cps3/test_pet_rect_blank.cps", GFF_CPS3, WFF_UNDEFINED, READS, GSLIB_LINE_2,
     NO_PLAIN_VALUE, NO_T2Q, NO_WELL_SECTION, NO_MD_XYZ},
    {"cps3/test_pet_sq.cps", GFF_CPS3, WFF_UNDEFINED, READS, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},
    // `FSASCI 0 1 "COMPUTED " 0 1e+10`: the quoted word holds a blank, so word 5 is `"`, not the
    // version number. (The file has no "->MSMODL" line either.)
    {"cps3/test_rms_rect_blank.cps", GFF_CPS3, WFF_UNDEFINED,
     "Invalid CPS3 file: could not determine version (number after COMPUTED)", GSLIB_LINE_2,
     NO_PLAIN_VALUE, NO_T2Q, NO_WELL_SECTION, NO_MD_XYZ},

    // GSLIB: a title, then the variable count. get_format wants the count alone on its line.
    {"gslib/cluster.dat", GFF_GSLIB, WFF_UNDEFINED, NO_FSASCI, READS, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},
    // Line 2 holds the variable count and the grid definition: not GSLIB for get_format.
    {"gslib/kt3d.out", GFF_ERROR, WFF_UNDEFINED, NO_FSASCI, READS, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},
    // Line 2 "4 #with a comment ...": a second word, not GSLIB for get_format.
    {"gslib/legacy_pset.gslib", GFF_ERROR, WFF_UNDEFINED, NO_FSASCI, READS, NO_PLAIN_VALUE,
     NO_T2Q, NO_WELL_SECTION, NO_MD_XYZ},
    // The title holds the words X and Y, but no MD or Z.
    {"gslib/true.dat", GFF_GSLIB, WFF_UNDEFINED, NO_FSASCI, READS, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},
    {"gslib/walker.dat", GFF_GSLIB, WFF_UNDEFINED, NO_FSASCI, READS, NO_PLAIN_VALUE, NO_T2Q,
     NO_WELL_SECTION, NO_MD_XYZ},

    // LAS 2.0. Every one has version, well, curve and data sections; its first line is its
    // version section line, of fewer than four words.
    {"las/24034.LAS", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q, READS,
     FEW_COLUMNS},
    // STRT 0.05, STEP 0.05: the first row, at 12.0, is not at STRT.
    {"las/6038187_v1.2_short.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE,
     NO_T2Q,
     "Error: well is not regular in well <file>\n12.0000     101.780    0.883000    0.814000     "
     "65.0846     1152.01     50499.9     100.592     822.680",
     FEW_COLUMNS},
    // Depth decreasing: STRT 1456.3325, STOP 1445.5122.
    {"las/example_2.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     STRT_ABOVE_STOP, FEW_COLUMNS},
    {"las/excess_curves.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     READS, FEW_COLUMNS},
    // STRT 999.50, STOP 999.00.
    {"las/index_null.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     STRT_ABOVE_STOP, FEW_COLUMNS},
    // STEP 0 (an irregular log).
    {"las/lasio_issue_271.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE,
     NO_T2Q, STEP_BELOW_1CM, FEW_COLUMNS},
    {"las/null_policy_ind.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE,
     NO_T2Q, READS, FEW_COLUMNS},
    // STRT 1670, STOP 1669.75, STEP -0.125.
    {"las/sample_2.0.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE, NO_T2Q,
     STRT_ABOVE_STOP, FEW_COLUMNS},
    // STRT = STOP = 1670 (accepted), STEP 0.
    {"las/single_step_20.las", GFF_ERROR, WFF_LAS, NO_FSASCI, GSLIB_LINE_2, NO_PLAIN_VALUE,
     NO_T2Q, STEP_BELOW_1CM, FEW_COLUMNS},
};

// The value the file gives node (i, j) (1e30: undefined).
struct NodeValue {
  int i;
  int j;
  double value;
};

// A CPS-3 file that reads. Values come column by column, each from its top row (j = ny − 1)
// down: value n of the file is node (n / ny, ny − 1 − n % ny).
struct Cps3Grid {
  const char* file;
  int nx, ny;                      // FSNROW "ny nx"
  double dx, dy;                   // the FSXINC order that agrees with FSLIMI
  double xmin, xmax, ymin, ymax;   // FSLIMI
  double vmin, vmax;               // FSLIMI value limits
  int undefined;                   // nodes written as the null value
  std::vector<NodeValue> values;
};

// All three: FSLIMI x 5000 .. 6000, y 0 .. 1000; FSXINC "250 500" is x then y, which the limits
// confirm: (6000 − 5000)/(5 − 1) = 250 and (1000 − 0)/(3 − 1) = 500.
const Cps3Grid CPS3_GRIDS[] = {
    // 3 2 1 / 6 5 4 / ... / 15 14 13: node (i, j) holds 3i + j + 1.
    {"cps3/test_pet_rect.cps", 5, 3, 250, 500, 5000, 6000, 0, 1000, 1, 15, 0,
     {{0, 2, 3}, {0, 0, 1}, {2, 1, 8}, {4, 0, 13}, {4, 2, 15}}},
    // 3 2 1 / 6 5 4 / 9 8 7 / 12 null null / null null null (null 0.1E+31).
    {"cps3/test_pet_rect_blank.cps", 5, 3, 250, 500, 5000, 6000, 0, 1000, 1, 12, 5,
     {{0, 0, 1}, {3, 2, 12}, {3, 1, 1e30}, {3, 0, 1e30}, {4, 2, 1e30}}},
    // 3 x 3, lags 500 both ways; 2 1 0 / 5 4 3 / 8 7 6: node (i, j) holds 3i + j.
    {"cps3/test_pet_sq.cps", 3, 3, 500, 500, 5000, 6000, 0, 1000, 0, 8, 0,
     {{0, 0, 0}, {0, 2, 2}, {1, 1, 4}, {2, 0, 6}, {2, 2, 8}}},
};

// A GSLIB file read into a caller's grid of nx × ny nodes, filled "+X +Y +Z" with the numbers
// after the variable names, every variable in sequence.
struct GslibRead {
  const char* file;
  int nx, ny;
  bool whole;      // nx·ny is every number of the file: one node more is refused
  int undefined;   // nodes that read as undefined
  std::vector<NodeValue> values;
};

const GslibRead GSLIB_READS[] = {
    // Each file as its table: nx = variables, ny = rows, so node (v, r) is variable v of row r.
    // 140 rows of 5; numbers such as ".06".
    {"gslib/cluster.dat", 5, 140, true, 0,
     {{0, 0, 39.5}, {2, 0, 0.06}, {4, 0, 1.619}, {0, 70, 0.5}, {4, 139, 0.252}}},
    {"gslib/kt3d.out", 2, 2500, true, 0,
     {{0, 0, 2.872757}, {1, 0, 0.7107073}, {0, 1250, 0.1600001}, {1, 2499, 0.9472924}}},
    // 4 rows of 4, no line end after the last value.
    {"gslib/legacy_pset.gslib", 4, 4, true, 0,
     {{0, 0, 10}, {3, 0, 0.1}, {2, 3, 42}, {3, 3, 0.4}}},
    {"gslib/true.dat", 2, 2500, true, 0,
     {{0, 0, 2.26}, {1, 0, 3.26}, {0, 1250, 0.16}, {1, 2499, 5.83}}},
    // 470 rows of 6, tabs and blanks; "1E31" (missing U, 195 rows) lies beyond 1e30 and is
    // stored as 1e30: undefined.
    {"gslib/walker.dat", 6, 470, true, 195,
     {{0, 0, 1}, {3, 0, 0}, {4, 0, 1e30}, {4, 235, 249.1}, {3, 469, 482.6}, {5, 469, 2}}},
    // The two gridded files on the 50 x 50 grid of their header: the reader takes the numbers
    // of both variables in sequence (only one-variable files fill a grid with one variable), so
    // node (1, 0) holds the second variable of row 0 and node (2, 0) the first of row 1.
    {"gslib/true.dat", 50, 50, false, 0,
     {{0, 0, 2.26}, {1, 0, 3.26}, {2, 0, 3.28}, {0, 1, 0.29}, {49, 49, 1.27}}},
    {"gslib/kt3d.out", 50, 50, false, 0,
     {{0, 0, 2.872757}, {1, 0, 0.7107073}, {2, 0, 2.689245}, {0, 1, 1.24537},
      {49, 49, 0.588273}}},
};

// An LAS log that reads: one sample per row, STEP thick, centred on the row's depth.
struct LasLog {
  const char* file;
  std::size_t rows;
  double first_depth, last_depth, step;  // depths of the first and last rows, STEP
  const char* first_code;                // field 2 of the first and last rows
  const char* last_code;
};

const LasLog LAS_LOGS[] = {
    // CRLF, feet: 3128 to 3320 every 0.25 = 769 rows, GR in field 2.
    {"las/24034.LAS", 769, 3128, 3320, 0.25, "5.357", "28.274"},
    // Six curves declared, four columns; depth unit F.
    {"las/excess_curves.las", 2, 19160, 19160.5, 0.5, "10415.184", "10415.190"},
    // Feet, rows stop short of STOP (accepted); "-1.#IND0000" in fields 3 and 4 is ignored.
    {"las/null_policy_ind.las", 10, 2450, 2454.5, 0.5, "141.53386454", "131.08716622"},
};

// The rows of a table for one file.
template <class Row, std::size_t N>
std::vector<Row const*> rows_of(Row const (&table)[N], std::string const& file)
{
  std::vector<Row const*> rows;
  for (Row const& row : table)
    if (file == row.file) rows.push_back(&row);
  return rows;
}

// The nodes of grid that hold 1e30.
int undefined_nodes(GridReal const& grid)
{
  const RealList values = grid.get_values();
  return static_cast<int>(std::count(values.begin(), values.end(), 1e30));
}

void expect_values(GridReal const& grid, std::vector<NodeValue> const& values)
{
  for (NodeValue const& node : values) {
    double value = 0;
    EXPECT_TRUE(grid.get_at(node.i, node.j, value)) << grid.last_error();
    EXPECT_EQ(value, node.value) << "node (" << node.i << ", " << node.j << ")";
  }
}

GridReal caller_grid() { return GridReal(1., 1., CALLER_N, CALLER_N, 0., 0., CALLER_VALUE); }

// A reader that refused the file gave the expected message and left the caller grid as it was.
void expect_refused(bool read, GridReal const& grid, std::string const& message,
                    std::string const& path, char const* reader)
{
  EXPECT_FALSE(read) << reader;
  EXPECT_EQ(grid.last_error(), with_path(message, path)) << reader;
  EXPECT_EQ(grid.getNx(), CALLER_N) << reader;
  EXPECT_EQ(grid.getNy(), CALLER_N) << reader;
  EXPECT_EQ(grid.get_values(), RealList(CALLER_N * CALLER_N, CALLER_VALUE)) << reader;
}

void check_cps3(std::string const& file, std::string const& path)
{
  const std::vector<Cps3Grid const*> rows = rows_of(CPS3_GRIDS, file);
  ASSERT_EQ(rows.size(), 1u) << "no CPS-3 grid row";
  Cps3Grid const& g = *rows.front();
  GridReal grid;
  ASSERT_TRUE(grid.read_cps3(path)) << grid.last_error();
  EXPECT_FALSE(grid.is3D());
  EXPECT_EQ(grid.getNx(), g.nx);
  EXPECT_EQ(grid.getNy(), g.ny);
  EXPECT_EQ(grid.getNz(), 1);
  EXPECT_EQ(grid.getDx(), g.dx);
  EXPECT_EQ(grid.getDy(), g.dy);
  // Origin 0 at the location (xmin, ymin): the last node lies on (xmax, ymax).
  EXPECT_EQ(grid.getOx(), 0);
  EXPECT_EQ(grid.getOy(), 0);
  EXPECT_EQ(grid.getLocation(), Point3D(g.xmin, g.ymin, 0));
  EXPECT_EQ(g.xmin + (g.nx - 1) * grid.getDx(), g.xmax);
  EXPECT_EQ(g.ymin + (g.ny - 1) * grid.getDy(), g.ymax);
  EXPECT_EQ(undefined_nodes(grid), g.undefined);
  EXPECT_EQ(grid.get_min(), g.vmin);
  EXPECT_EQ(grid.get_max(), g.vmax);
  expect_values(grid, g.values);
}

void check_gslib(std::string const& file, std::string const& path)
{
  const std::vector<GslibRead const*> rows = rows_of(GSLIB_READS, file);
  ASSERT_FALSE(rows.empty()) << "no GSLIB read row";
  for (GslibRead const* r : rows) {
    SCOPED_TRACE(testing::Message() << r->nx << " x " << r->ny << " grid");
    GridReal grid(1., 1., r->nx, r->ny, 0., 0., CALLER_VALUE);
    ASSERT_TRUE(grid.read_gslib(path)) << grid.last_error();
    EXPECT_EQ(undefined_nodes(grid), r->undefined);
    expect_values(grid, r->values);
    if (!r->whole) continue;
    // One node more than the file holds: the count message, with every number of the file read.
    GridReal larger(1., 1., r->nx * r->ny + 1, 1, 0., 0., CALLER_VALUE);
    EXPECT_FALSE(larger.read_gslib(path));
    EXPECT_EQ(larger.last_error(), "Invalid GSLIB file: wrong number of values! Do you have NA ?\n"
                                   "We read " + std::to_string(r->nx * r->ny) + " values (" +
                                   std::to_string(r->nx * r->ny + 1) + " expected).");
  }
}

// A vertical trajectory under (1000, 2000), ground at 0, deeper than every log. Its one segment
// is 2^15 m long, so that the point at depth D, t = D / 32768 of the way down, lies exactly at
// elevation −D for the quarter-metre depths of the logs.
std::string write_vertical_trajectory(ScratchDir const& dir)
{
  return write_text(dir, "vertical.txt", "MD X Y Z\n0 1000 2000 0\n32768 1000 2000 -32768\n");
}

void check_las(std::string const& file, std::string const& path, std::string const& trajectory)
{
  const std::vector<LasLog const*> rows = rows_of(LAS_LOGS, file);
  ASSERT_EQ(rows.size(), 1u) << "no LAS log row";
  LasLog const& log = *rows.front();
  // Head −first + STEP/2; the last sample ends half a step below the last row.
  const double head = -log.first_depth + log.step / 2;
  const double bottom = -log.last_depth - log.step / 2;
  Core core;
  ASSERT_TRUE(core.read_las_facies(path)) << core.last_error;
  ASSERT_EQ(core.samples().size(), log.rows);
  EXPECT_EQ(core.top_elevation(), head);
  EXPECT_EQ(core.bottom_elevation(), bottom);
  EXPECT_TRUE(core.is_vertical());
  EXPECT_FALSE(core.is_standard());
  for (CoreSample const& s : core.samples()) {
    EXPECT_EQ(s.height(), log.step);
    EXPECT_EQ(s.facies(), FACIES_UDF_ID);
    EXPECT_EQ(s.attribute(), s.code());  // no row holds the NULL text
  }
  EXPECT_EQ(core.samples().front().code(), log.first_code);
  EXPECT_EQ(core.samples().back().code(), log.last_code);

  // The whole path, through the format detection, on a vertical trajectory: the head moves under
  // the trajectory, elevations stay.
  Core placed;
  ASSERT_TRUE(placed.read(path, trajectory)) << placed.last_error;
  EXPECT_EQ(placed.samples().size(), log.rows);
  EXPECT_EQ(placed.top(), Point3D(1000, 2000, head));
  EXPECT_EQ(placed.bottom(), Point3D(1000, 2000, bottom));
  EXPECT_TRUE(placed.is_vertical());
}

// Every reader on one file, against its row.
void check_file(FileOutcome const& row, std::string const& path, std::string const& trajectory)
{
  EXPECT_EQ(GridReal::get_format(path), row.grid_format);
  EXPECT_EQ(Core::get_format(path), row.well_format);

  // Grid readers.
  if (row.cps3 == READS) {
    check_cps3(row.file, path);
  } else {
    GridReal grid = caller_grid();
    expect_refused(grid.read_cps3(path), grid, row.cps3, path, "read_cps3");
  }
  if (row.gslib == READS) {
    check_gslib(row.file, path);
  } else {
    GridReal grid = caller_grid();
    expect_refused(grid.read_gslib(path), grid, row.gslib, path, "read_gslib");
  }
  {
    GridReal grid = caller_grid();
    expect_refused(grid.read_ascii(path), grid, row.plain, path, "read_ascii");
    GridReal t2q = caller_grid();
    expect_refused(t2q.read_t2q(path), t2q, row.t2q, path, "read_t2q");
  }
  // read() goes to the reader of the format found, or refuses with the reason that no format
  // was found.
  {
    GridReal by_format = caller_grid();
    GridReal direct = caller_grid();
    const bool read = by_format.read(path);
    bool expected = false;
    std::string expected_error;
    switch (row.grid_format) {
    case GFF_CPS3:
      expected = direct.read_cps3(path);
      expected_error = direct.last_error();
      break;
    case GFF_GSLIB:
      expected = direct.read_gslib(path);
      expected_error = direct.last_error();
      break;
    default:
      // No row of the folder is T2Q or plain values: those would need a column of their own.
      ASSERT_EQ(row.grid_format, GFF_ERROR);
      expected_error = "Cannot read grid file " + path + ": " +
                       (holds_words(path) ? "not a grid file (no T2Q, CPS-3, GSLIB or "
                                            "plain-values content recognised)"
                                          : "the file holds nothing to read");
      break;
    }
    EXPECT_EQ(read, expected) << "read";
    EXPECT_EQ(by_format.last_error(), expected_error) << "read";
    EXPECT_EQ(by_format.get_values(), direct.get_values()) << "read";
  }

  // Well readers.
  if (row.las == READS) {
    check_las(row.file, path, trajectory);
  } else {
    Core core;
    EXPECT_FALSE(core.read_las(path, trajectory)) << "read_las";
    EXPECT_EQ(core.last_error, with_path(row.las, path)) << "read_las";
    Core by_format;
    EXPECT_FALSE(by_format.read(path, trajectory)) << "read";
    EXPECT_EQ(by_format.last_error,
              row.well_format == WFF_LAS
                  ? with_path(row.las, path)
                  : "Error: unknown well file format in file " + path)
        << "read";
  }
  {
    Core core;
    ASSERT_TRUE(core.read_las_facies(test_data("well_log.las"))) << core.last_error;
    EXPECT_FALSE(core.project_las(path)) << "project_las";
    EXPECT_EQ(core.last_error, with_path(row.trajectory, path)) << "project_las";
  }
}

}  // namespace

// Every file of the folder against its row: the format each detection finds, and for each grid
// and well reader the exact refusal message or what it reads.
TEST(ExternalFiles, EveryReaderOnEveryFileGivesTheExpectedOutcome)
{
  if (!std::filesystem::is_directory(EXT)) GTEST_SKIP() << "no folder " << EXT;
  ScratchDir dir;
  const std::string trajectory = write_vertical_trajectory(dir);
  std::set<std::string> listed;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(EXT)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = entry.path().lexically_relative(EXT).generic_string();
    listed.insert(file);
    SCOPED_TRACE(file);
    auto const row = std::find_if(std::begin(OUTCOMES), std::end(OUTCOMES),
                                  [&](FileOutcome const& r) { return file == r.file; });
    if (row == std::end(OUTCOMES)) {
      ADD_FAILURE() << "no expected outcome for this file: add a row";
      continue;
    }
    check_file(*row, entry.path().string(), trajectory);
  }
  for (FileOutcome const& row : OUTCOMES)
    EXPECT_EQ(listed.count(row.file), 1u) << row.file << ": a row without a file";
}

// Every row of the readers' tables belongs to a file whose outcome says it reads, so that none
// is left unchecked.
TEST(ExternalFiles, EveryReadRowBelongsToAFileThatReads)
{
  auto reads = [](char const* file, std::string FileOutcome::*reader) {
    return std::any_of(std::begin(OUTCOMES), std::end(OUTCOMES), [&](FileOutcome const& r) {
      return std::string(r.file) == file && r.*reader == READS;
    });
  };
  for (Cps3Grid const& g : CPS3_GRIDS) EXPECT_TRUE(reads(g.file, &FileOutcome::cps3)) << g.file;
  for (GslibRead const& g : GSLIB_READS)
    EXPECT_TRUE(reads(g.file, &FileOutcome::gslib)) << g.file;
  for (LasLog const& l : LAS_LOGS) EXPECT_TRUE(reads(l.file, &FileOutcome::las)) << l.file;
}
