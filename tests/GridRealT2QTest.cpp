// The T2Q keyword grid file of GridReal, the axis orders and the node lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "Tracer.hpp"

namespace {

// The grid of tests/data/grid_3d.t2q: 2 x 3 x 2 nodes, Porosity = i + 10j + 100k + 0.25 with node
// (1, 2, 1) undefined, and the added variable Age = 1000(k + 1) + 10i + j with node (0, 0, 0)
// undefined and written "-999".
void make_fixture_grids(GridReal& porosity, GridReal& age)
{
  // Both grids must share one geometry, since add_variable refuses a grid that does not match. The
  // arguments are the lags 10, 20, 5, the node counts 2, 3, 2, then the origin 0.5, 1, 100.
  for (GridReal* grid : {&porosity, &age}) {
    grid->reset(10., 20., 5., 2, 3, 2, 0.5, 1., 100.);
    grid->setLocation(1234567.5, 2000, 50);
    grid->setRotation(30);
  }
  porosity.set_name("Porosity");
  age.set_name("Age");
  age.set_undef_string("-999");
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 2; ++i) {
        // The value tells which node it belongs to: node (1, 2, 0) holds 21.25 in porosity and
        // 1012 in age. Quarters and whole numbers are exact in binary, so the tests can compare
        // with EXPECT_EQ after a trip through text.
        porosity.set_at(i, j, k, i + 10 * j + 100 * k + 0.25);
        age.set_at(i, j, k, 1000 * (k + 1) + 10 * i + j);
      }
  // These come after the loop, which would otherwise overwrite them. 1e30 is the default undefined
  // value, so each grid writes its own undefined text here: "NA" for porosity and "-999" for age.
  porosity.set_at(1, 2, 1, 1e30);
  age.set_at(0, 0, 0, 1e30);
}

// Y runs fastest here, so 1, 2, 3 go to (0,0), (0,1), (0,2) and 4, 5, 6 to the nodes with i = 1.
// Each value stands on a line of its own so that with_line can replace a single node as easily as
// a header line.
const std::string BASE_2D =
    "T2Q_DIM 2\n"
    "T2Q_VERSION 1\n"
    "T2Q_LOCATION 1000 2000 0\n"
    "T2Q_ROTATION 30\n"
    "T2Q_ORIGIN 0 0\n"
    "T2Q_NB_NODES 2 3\n"
    "T2Q_LAGS 50 50\n"
    "T2Q_ORDER +Y +X +Z\n"
    "T2Q_NB_VARIABLES 1\n"
    "T2Q_VARIABLE_1 Facies\n"
    "T2Q_UNDEFINED_1 NA\n"
    "T2Q_VALUES \n"
    "1\n2\n3\n4\n5\n6\n";

// The 3D counterpart, for rules that differ with the dimension: location, origin, node counts and
// lags need their third number here. Its eight values are also the count quoted by the test of
// huge declared sizes.
const std::string BASE_3D =
    "T2Q_DIM 3\n"
    "T2Q_VERSION 1\n"
    "T2Q_LOCATION 1000 2000 10\n"
    "T2Q_ROTATION 0\n"
    "T2Q_ORIGIN 0 0 0\n"
    "T2Q_NB_NODES 2 2 2\n"
    "T2Q_LAGS 50 50 1\n"
    "T2Q_ORDER +X +Y +Z\n"
    "T2Q_NB_VARIABLES 1\n"
    "T2Q_VARIABLE_1 Facies\n"
    "T2Q_UNDEFINED_1 NA\n"
    "T2Q_VALUES \n"
    "1\n2\n3\n4\n5\n6\n7\n8\n";

// The node lines of a T2Q file (after "T2Q_VALUES ").
std::string node_lines(std::string const& content)
{
  // The blank before the line end is part of what the writer emits and of the marker. The content
  // must hold exactly this line; one with other words after the keyword does not match.
  const std::string marker = "T2Q_VALUES \n";
  return content.substr(content.find(marker) + marker.size());
}

// Progress calls seen by the recording progress function, and the answer it gives at call n.
std::vector<int> t2q_progress_calls;
// The call index starts at 0, so -1 matches no call and the writing runs to its end. This and the
// recorded calls are shared by the tests, so each test sets both before it writes.
int stop_at_call = -1;
// Records the step first, then compares the index of this very call with stop_at_call. With
// stop_at_call = 1, the first call answers true and the second false.
bool record_progress(int step)
{
  t2q_progress_calls.push_back(step);
  return static_cast<int>(t2q_progress_calls.size()) - 1 != stop_at_call;
}

}  // namespace

TEST(GridRealT2Q, OrderValidation)
{
  struct Case {
    const char* order;
    bool valid;
  };
  // Blanks, tabs and line ends around the order are ignored, but inside it exactly one space
  // separates the axes, so a double space or a tab is refused. Every axis needs a sign and must
  // appear once, in either letter case.
  const Case cases[] = {
      {"+Y +X +Z", true},      {"+y +x +z", true},       {" +Y +X +Z ", true},
      {"\t+X -y +Z\r\n", true}, {"-Z -Y -X", true},      {"+Y  +X +Z", false},
      {"+Y +X", false},        {"+Y +Y +Z", false},      {"X Y Z", false},
      {"+Y\t+X +Z", false},    {"+W +X +Z", false},      {"+YY +X +Z", false},
      {"", false},             {"+Y +X +Z +X", false},   {"*Y +X +Z", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridReal::is_order_valid(c.order), c.valid) << "'" << c.order << "'";
  std::string t1, t2, t3;
  // The three parts come back trimmed but otherwise as typed: sign and letter case are kept.
  ASSERT_TRUE(GridReal::is_order_valid(" +x -Y +z\n", t1, t2, t3));
  EXPECT_EQ(t1 + "|" + t2 + "|" + t3, "+x|-Y|+z");
  EXPECT_TRUE(GridReal::is_order_valid("+X", "+Y", "+Z"));
  // Axes are compared without regard to case, so "+X" and "+x" name the same axis twice.
  EXPECT_FALSE(GridReal::is_order_valid("+X", "+Y", "+x"));
}

TEST(GridRealT2Q, WritesTheFixtureByteForByte)
{
  GridReal porosity, age;
  make_fixture_grids(porosity, age);
  ASSERT_TRUE(porosity.add_variable(&age));
  ScratchDir dir;
  // The order must be the one the fixture was made with, since it sets both the T2Q_ORDER line and
  // the sequence of the node lines.
  ASSERT_TRUE(porosity.write(dir.path("grid.t2q"), nullptr, GFF_T2Q, "+Y +X +Z"))
      << porosity.last_error();
  EXPECT_EQ(read_file(dir.path("grid.t2q")), read_file(test_data("grid_3d.t2q")));
}

TEST(GridRealT2Q, ReadsTheFixtureBackEqual)
{
  GridReal porosity, age;
  make_fixture_grids(porosity, age);

  GridReal first;
  first.set_name("Kept");
  // Without a variable name the reader takes the first variable, here the porosity values with
  // their undefined text "NA".
  ASSERT_TRUE(first.read(test_data("grid_3d.t2q"))) << first.last_error();
  EXPECT_TRUE(first.isCompatibleWith(porosity, true));
  EXPECT_EQ(first.get_values(), porosity.get_values());
  EXPECT_EQ(first.get_name(), "Kept");  // the reader keeps the grid's name
  EXPECT_EQ(first.get_undef_string(), "NA");

  GridReal named;
  // Naming a variable selects its column and its own undefined text.
  ASSERT_TRUE(named.read_t2q(test_data("grid_3d.t2q"), "Age")) << named.last_error();
  EXPECT_TRUE(named.isCompatibleWith(age, true));
  EXPECT_EQ(named.get_values(), age.get_values());
  EXPECT_EQ(named.get_undef_string(), "-999");
  // The text "-999" exists in the file only: in memory the undefined node is 1e30 again, as the
  // comparison of the values above also requires.
  EXPECT_EQ(named.get_undef_value(), 1e30);
}

// Regression: files with several variables, as the writer produces them, were refused.
TEST(GridRealT2Q, FileOfThreeVariablesReadsEachOne)
{
  // Each grid is constant, at 1, 2 or 3, so a single value is enough to tell which column a read
  // returned.
  GridReal facies(1., 1., 2, 2, 0., 0., 1.);
  GridReal grain(1., 1., 2, 2, 0., 0., 2.);
  GridReal age(1., 1., 2, 2, 0., 0., 3.);
  facies.set_name("Facies");
  grain.set_name("Grain");
  age.set_name("Age");
  facies.add_variable(&grain);
  facies.add_variable(&age);
  ScratchDir dir;
  ASSERT_TRUE(facies.write(dir.path("block.t2q"), nullptr));
  EXPECT_NE(read_file(dir.path("block.t2q")).find("T2Q_NB_VARIABLES 3\n"), std::string::npos);
  const char* names[] = {"", "Facies", "Grain", "Age"};
  const double values[] = {1, 1, 2, 3};
  // A new grid for each read, so that values left by the previous variable cannot satisfy the
  // comparison.
  for (int n = 0; n < 4; ++n) {
    GridReal read;
    ASSERT_TRUE(read.read_t2q(dir.path("block.t2q"), names[n])) << names[n];
    EXPECT_EQ(read.get_values(), RealList(4, values[n])) << names[n];
  }
}

TEST(GridRealT2Q, EveryValidOrderRoundTrips)
{
  // Three different node counts, so that an order which mixes up two axes cannot give the right
  // values by symmetry.
  GridReal block(2., 3., 4., 2, 3, 4, 1., 2., 3.);
  // n is the storage index i + 2j + 6k, taken apart again: n = 17 is node (1, 2, 2) and holds
  // 18.5. All 24 values differ, so any misplaced node shows.
  for (int n = 0; n < 24; ++n) block.set_at(n % 2, (n / 2) % 3, n / 6, n * 1.5 - 7);
  block.set_at(1, 1, 1, 1e30);
  const char* letters[6][3] = {{"X", "Y", "Z"}, {"X", "Z", "Y"}, {"Y", "X", "Z"},
                               {"Y", "Z", "X"}, {"Z", "X", "Y"}, {"Z", "Y", "X"}};
  ScratchDir dir;
  int orders = 0;
  for (auto const& axes : letters)
    for (int signs = 0; signs < 8; ++signs) {
      // Bit p of signs makes the axis at position p descend: signs = 5 with the axes Y, X, Z gives
      // "-Y +X -Z".
      std::string order;
      for (int p = 0; p < 3; ++p)
        order += std::string(p ? " " : "") + ((signs >> p) & 1 ? "-" : "+") + axes[p];
      ASSERT_TRUE(block.write(dir.path("o.t2q"), nullptr, GFF_T2Q, order)) << order;
      GridReal read;
      ASSERT_TRUE(read.read(dir.path("o.t2q"))) << order << ": " << read.last_error();
      EXPECT_EQ(read.get_values(), block.get_values()) << order;
      ++orders;
    }
  // 6 axis permutations times 8 sign combinations; the count shows that no order was skipped.
  EXPECT_EQ(orders, 48);
}

TEST(GridRealT2Q, InvalidOrdersAreRefusedByWriterAndReader)
{
  ScratchDir dir;
  const GridReal grid(1., 1., 2, 2, 0., 0., 1.);
  struct Case {
    const char* order;
    const char* read_message;  // what the reader says of the header-only file
  };
  const Case cases[] = {
      {"+X +Y", "Wrong values for T2Q_ORDER (All three axis must be defined even for 2D grids)"},
      {"+X +X +Z", "Wrong value for T2Q_ORDER:\n  #1 = +X\n  #2 = +X\n  #3 = +Z"},
      // The reader takes blank-separated columns: two blanks are one separator there.
      {"+Y  +X +Z", "Wrong number of values!\nWe read 0 values (4 expected)."},
  };
  ASSERT_TRUE(grid.write(dir.path("good.t2q"), nullptr, GFF_T2Q, "+Y +X +Z"));
  const std::string good = read_file(dir.path("good.t2q"));
  for (const Case& c : cases) {
    // The previous round left its own bad.t2q for the reader. A refused write does not touch an
    // existing file, so without this removal the check that none exists would fail.
    std::filesystem::remove(dir.path("bad.t2q"));
    EXPECT_FALSE(grid.write(dir.path("bad.t2q"), nullptr, GFF_T2Q, c.order)) << c.order;
    EXPECT_EQ(grid.last_error(), "Order string is not valid!") << c.order;
    // Nothing is left (the header used to stay, without values).
    EXPECT_FALSE(std::filesystem::exists(dir.path("bad.t2q"))) << c.order;
    // The writer must not leave its temporary file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir.path("bad.t2q.tmp"))) << c.order;
    // The reader, given that header with the order as written and no value.
    std::string content = good.substr(0, good.find("T2Q_VALUES \n") + 12);
    // The content ends right after the T2Q_VALUES line, whose 12 characters were kept. An order
    // the reader accepts therefore fails later, on the value count: 0 values for 4 nodes.
    const std::string order_line = "T2Q_ORDER +Y +X +Z\n";
    content.replace(content.find(order_line), order_line.size(),
                    "T2Q_ORDER " + std::string(c.order) + "\n");
    write_text(dir, "bad.t2q", content);
    GridReal read;
    EXPECT_FALSE(read.read(dir.path("bad.t2q"))) << c.order;
    EXPECT_EQ(read.last_error(), "Invalid T2Q file: " + std::string(c.read_message)) << c.order;
  }
}

TEST(GridRealT2Q, EquivalentOrdersGiveTheSameNodeLines)
{
  ScratchDir dir;
  GridReal grid(1., 1., 2, 3, 0., 0., 0.);
  // Node (i, j) holds i + 2j. With Y fastest the column i = 0 comes first, as 0, 2, 4, then the
  // column i = 1, as 1, 3, 5.
  for (int n = 0; n < 6; ++n) grid.set_at(n % 2, n / 2, n);
  ASSERT_TRUE(grid.write(dir.path("ref"), nullptr, GFF_T2Q, "+Y +X +Z"));
  const std::string reference = node_lines(read_file(dir.path("ref")));
  EXPECT_EQ(reference, "0\n2\n4\n1\n3\n5\n");
  for (const char* order : {"+y +x +z", " +Y +X +Z "}) {
    ASSERT_TRUE(grid.write(dir.path("o"), nullptr, GFF_T2Q, order));
    const std::string content = read_file(dir.path("o"));
    EXPECT_EQ(node_lines(content), reference) << order;
    // The header repeats the order exactly as given, with its letter case and outer blanks; only
    // the node sequence is the same.
    EXPECT_NE(content.find("T2Q_ORDER " + std::string(order) + "\n"), std::string::npos);
  }
  // "-X +Y +Z" on a 2 x 2 grid visits (1,0), (0,0), (1,1), (0,1).
  GridReal square(1., 1., 2, 2, 0., 0., 0.);
  square.set_at(0, 0, 0.5);
  square.set_at(1, 0, 1.5);
  square.set_at(0, 1, 2.5);
  square.set_at(1, 1, 3.5);
  ASSERT_TRUE(square.write(dir.path("sq"), nullptr, GFF_T2Q, "-X +Y +Z"));
  EXPECT_EQ(node_lines(read_file(dir.path("sq"))), "1.5\n0.5\n3.5\n2.5\n");
}

TEST(GridRealT2Q, ReaderMessages)
{
  struct Case {
    const char* name;
    const std::string& base;
    const char* key;
    const char* line;
    // The text after the prefix "Invalid T2Q file: ", which the loop adds.
    const char* message;
  };
  // Some rows fix a boundary or a matching rule. Node counts of 1 and 5001 are both refused, and a
  // word in place of a count is reported as 0. A third location number is checked even in a 2D
  // file. T2Q_VARIABLE_10 does not pass for T2Q_VARIABLE_1. Among the values, "#" is no comment.
  // Node indexes follow the file's order: the fourth value with Y fastest over 3 nodes is [1,0,0],
  // the second is [0,1,0].
  const Case cases[] = {
      {"no dim", BASE_2D, "T2Q_DIM", "", "could not find T2Q_DIM keyword"},
      {"dim word", BASE_2D, "T2Q_DIM", "T2Q_DIM two", "Wrong value for T2Q_DIM"},
      {"dim 4", BASE_2D, "T2Q_DIM", "T2Q_DIM 4", "Wrong value for T2Q_DIM (must be 2 or 3)"},
      {"no version", BASE_2D, "T2Q_VERSION", "", "could not find T2Q_VERSION keyword"},
      {"version word", BASE_2D, "T2Q_VERSION", "T2Q_VERSION v1", "Wrong value for T2Q_VERSION"},
      {"version 2", BASE_2D, "T2Q_VERSION", "T2Q_VERSION 2",
       "Wrong value for T2Q_VERSION (must be 1)"},
      {"no location", BASE_2D, "T2Q_LOCATION", "", "could not find T2Q_LOCATION keyword"},
      {"location word", BASE_2D, "T2Q_LOCATION", "T2Q_LOCATION 1 a 3",
       "Wrong values for T2Q_LOCATION"},
      {"2D location word", BASE_2D, "T2Q_LOCATION", "T2Q_LOCATION 1 2 high",
       "Wrong values for T2Q_LOCATION"},
      {"3D location short", BASE_3D, "T2Q_LOCATION", "T2Q_LOCATION 1 2",
       "Wrong values for T2Q_LOCATION"},
      {"no rotation", BASE_2D, "T2Q_ROTATION", "", "could not find T2Q_ROTATION keyword"},
      {"rotation word", BASE_2D, "T2Q_ROTATION", "T2Q_ROTATION deg",
       "Wrong value for T2Q_ROTATION"},
      {"no origin", BASE_2D, "T2Q_ORIGIN", "", "could not find T2Q_ORIGIN keyword"},
      {"origin short", BASE_2D, "T2Q_ORIGIN", "T2Q_ORIGIN 0", "Wrong values for T2Q_ORIGIN"},
      {"3D origin short", BASE_3D, "T2Q_ORIGIN", "T2Q_ORIGIN 0 0",
       "Wrong values for T2Q_ORIGIN"},
      {"no nodes", BASE_2D, "T2Q_NB_NODES", "", "could not find T2Q_NB_NODES keyword"},
      {"nodes 1", BASE_2D, "T2Q_NB_NODES", "T2Q_NB_NODES 1 10",
       "Wrong value for T2Q_NB_NODES:\n  NX = 1\n  NY = 10"},
      {"nodes 5001", BASE_3D, "T2Q_NB_NODES", "T2Q_NB_NODES 5001 10 2",
       "Wrong value for T2Q_NB_NODES:\n  NX = 5001\n  NY = 10\n  NZ = 2"},
      {"nodes word", BASE_3D, "T2Q_NB_NODES", "T2Q_NB_NODES 2 2 n",
       "Wrong value for T2Q_NB_NODES:\n  NX = 2\n  NY = 2\n  NZ = 0"},
      {"no lags", BASE_2D, "T2Q_LAGS", "", "could not find T2Q_LAGS keyword"},
      {"lag 0", BASE_2D, "T2Q_LAGS", "T2Q_LAGS 0 10",
       "Wrong value for T2Q_LAGS:\n  LAGX = 0\n  LAGY = 10"},
      {"lag z", BASE_3D, "T2Q_LAGS", "T2Q_LAGS 50 50 -1",
       "Wrong value for T2Q_LAGS:\n  LAGX = 50\n  LAGY = 50\n LAGZ = -1"},
      {"no order", BASE_2D, "T2Q_ORDER", "", "could not find T2Q_ORDER keyword"},
      {"order short", BASE_2D, "T2Q_ORDER", "T2Q_ORDER +Y +X",
       "Wrong values for T2Q_ORDER (All three axis must be defined even for 2D grids)"},
      {"order twice", BASE_2D, "T2Q_ORDER", "T2Q_ORDER +Y +Y +Z",
       "Wrong value for T2Q_ORDER:\n  #1 = +Y\n  #2 = +Y\n  #3 = +Z"},
      {"no variables", BASE_2D, "T2Q_NB_VARIABLES", "",
       "could not find T2Q_NB_VARIABLES keyword"},
      {"variables 0", BASE_2D, "T2Q_NB_VARIABLES", "T2Q_NB_VARIABLES 0",
       "Wrong value for T2Q_NB_VARIABLES (must be 1 or more)"},
      {"no variable 1", BASE_2D, "T2Q_VARIABLE_1", "", "could not find T2Q_VARIABLE_1 keyword"},
      {"variable 10 only", BASE_2D, "T2Q_VARIABLE_1", "T2Q_VARIABLE_10 Facies",
       "could not find T2Q_VARIABLE_1 keyword"},
      {"no undefined", BASE_2D, "T2Q_UNDEFINED_1", "", "could not find T2Q_UNDEFINED_1 keyword"},
      {"undefined empty", BASE_2D, "T2Q_UNDEFINED_1", "T2Q_UNDEFINED_1",
       "Wrong value for T2Q_UNDEFINED_1"},
      {"no values", BASE_2D, "T2Q_VALUES", "", "could not find T2Q_VALUES keyword"},
      {"one value short", BASE_2D, "6", "",
       "Wrong number of values!\nWe read 5 values (6 expected)."},
      {"not a number", BASE_2D, "4", "4.5x", "value '4.5x' at node [1,0,0] is not a number"},
      {"comment among values", BASE_2D, "2", "# two",
       "value '#' at node [0,1,0] is not a number"},
      // A long refused word is quoted up to 40 characters.
      {"long word", BASE_2D, "4", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "value 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN...' at node [1,0,0] is not a number"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string text = with_line(c.base, c.key, c.line);
    GridReal grid(1., 1., 3, 3, 0., 0., 7.);
    // Makes sure the replacement took place: a key missing from the base text would leave a valid
    // file, and the case would test nothing.
    ASSERT_NE(text, c.base) << c.name;
    EXPECT_FALSE(grid.read_t2q(write_text(dir, "case.t2q", text))) << c.name;
    EXPECT_EQ(grid.last_error(), std::string("Invalid T2Q file: ") + c.message) << c.name;
  }
  GridReal grid;
  EXPECT_FALSE(grid.read_t2q(dir.path("missing.t2q")));
  EXPECT_EQ(grid.last_error(), "Cannot read grid file " + dir.path("missing.t2q"));
  // The file itself is valid; only the requested variable is absent, and that counts as an invalid
  // file too.
  EXPECT_FALSE(grid.read_t2q(write_text(dir, "named.t2q", BASE_2D), "Depth"));
  EXPECT_EQ(grid.last_error(), "Invalid T2Q file: could not find variable Depth");
}

TEST(GridRealT2Q, HeaderFailureLeavesTheGridUnchanged)
{
  ScratchDir dir;
  GridReal grid(1., 1., 3, 3, 0., 0., 7.);
  grid.set_undef_string("x");
  // The location, rotation and node counts stand before the bad lag and are valid, yet none of
  // them may reach the grid: the whole header is checked before anything is applied.
  EXPECT_FALSE(grid.read(write_text(dir, "h.t2q", with_line(BASE_2D, "T2Q_LAGS", "T2Q_LAGS 0 1"))));
  EXPECT_EQ(grid.getNx(), 3);
  EXPECT_EQ(grid.get_values(), RealList(9, 7));
  EXPECT_EQ(grid.get_undef_string(), "x");
}

TEST(GridRealT2Q, ValueFailureLeavesTheNewGeometryWithTheValuesRead)
{
  ScratchDir dir;
  GridReal grid(1., 1., 3, 3, 0., 0., 7.);
  // Here the header is valid and the fourth value is not, so the new geometry is already in place
  // when the reading stops. A caller cannot count on the old grid after such a failure.
  EXPECT_FALSE(grid.read(write_text(dir, "v.t2q", with_line(BASE_2D, "4", "four"))));
  EXPECT_EQ(grid.getNx(), 2);
  EXPECT_EQ(grid.getNy(), 3);
  EXPECT_EQ(grid.getDx(), 50);
  EXPECT_EQ(grid.getRotation(), 30);
  // "+Y +X +Z": 1, 2, 3 went to (0,0), (0,1), (0,2); the rest is undefined.
  EXPECT_EQ(grid.get_values(), (RealList{1, 1e30, 2, 1e30, 3, 1e30}));
}

// Regression: the last value of a file without a final line end was dropped.
TEST(GridRealT2Q, LastValueWithoutLineEndIsRead)
{
  ScratchDir dir;
  GridReal grid;
  std::string text = BASE_2D;
  // Removes only the final line end, so the text stops right after the 6.
  text.pop_back();
  ASSERT_TRUE(grid.read(write_text(dir, "noeol.t2q", text))) << grid.last_error();
  // The file's Y-first sequence 1 to 6 rearranged into X-first storage: 1 and 4 are the two nodes
  // of row j = 0.
  EXPECT_EQ(grid.get_values(), (RealList{1, 4, 2, 5, 3, 6}));
}

// Regression: the location elevation of a 2D file was read as 0.
TEST(GridRealT2Q, TwoDimensionalFileKeepsItsLocationElevation)
{
  ScratchDir dir;
  GridReal grid;
  ASSERT_TRUE(grid.read(
      write_text(dir, "a.t2q", with_line(BASE_2D, "T2Q_LOCATION", "T2Q_LOCATION 10 20 35"))));
  EXPECT_EQ(grid.getLocation().get_abscissa(), 10);
  EXPECT_EQ(grid.getLocation().get_ordinate(), 20);
  EXPECT_EQ(grid.getZLoc(), 35);
  // A 2D location line without elevation reads as elevation 0.
  ASSERT_TRUE(grid.read(
      write_text(dir, "b.t2q", with_line(BASE_2D, "T2Q_LOCATION", "T2Q_LOCATION 10 20"))));
  EXPECT_EQ(grid.getZLoc(), 0);
  // And a written 2D grid keeps it through a round trip.
  GridReal surface(5., 5., 2, 2, 0., 0., 1.);
  surface.setLocation(1, 2, -12.5);
  // The default format is T2Q, and a grid of one layer is written with a 2D header, which still
  // carries the elevation.
  ASSERT_TRUE(surface.write(dir.path("c.t2q"), nullptr));
  ASSERT_TRUE(grid.read(dir.path("c.t2q")));
  EXPECT_EQ(grid.getZLoc(), -12.5);
}

TEST(GridRealT2Q, LayoutToleranceOfTheReader)
{
  ScratchDir dir;
  // Header lines in another order, with comments and blank lines, words on the T2Q_VALUES line
  // and after the last node: the same grid.
  const std::string text =
      "# A grid written by hand\n\n"
      "T2Q_VALUES 99 98\n"
      "T2Q_ORDER +Y +X +Z\n"
      "  T2Q_NB_NODES 2 3\n"
      "# comment\n"
      "T2Q_LAGS 50 50\nT2Q_ORIGIN 0 0\nT2Q_ROTATION 30\nT2Q_LOCATION 1000 2000 0\n"
      "T2Q_VERSION 1\nT2Q_DIM 2\nT2Q_NB_VARIABLES 1\nT2Q_VARIABLE_1 F\nT2Q_UNDEFINED_1 NA\n";
  // The header keywords are found even after the T2Q_VALUES line, otherwise the message would name
  // a missing keyword. The failure comes only when the values are read.
  GridReal reordered;
  ASSERT_FALSE(reordered.read(write_text(dir, "r.t2q", text + "1\n2\n3\n4\n5\n6\n")));
  // The values follow the T2Q_VALUES line: here the header lines after it are read as values.
  EXPECT_EQ(reordered.last_error(),
            "Invalid T2Q file: value 'T2Q_ORDER' at node [0,0,0] is not a number");
  // With T2Q_VALUES moved to the end the same header works. The blank line between values is
  // skipped, "4 5" fills two nodes, and "7 8 9" is ignored because six nodes are already filled.
  const std::string moved = with_line(text, "T2Q_VALUES", "") + "T2Q_VALUES 99 98\n" +
                            "1\n2\n\n3\n4 5\n6\n7 8 9\n";
  GridReal read;
  ASSERT_TRUE(read.read(write_text(dir, "m.t2q", moved))) << read.last_error();
  GridReal reference;
  ASSERT_TRUE(reference.read(write_text(dir, "ref.t2q", BASE_2D)));
  EXPECT_TRUE(read.isCompatibleWith(reference, true));
  EXPECT_EQ(read.get_values(), reference.get_values());
}

TEST(GridRealT2Q, UndefinedTextIsComparedAsText)
{
  ScratchDir dir;
  std::string text = with_line(BASE_2D, "T2Q_UNDEFINED_1", "T2Q_UNDEFINED_1 -9999");
  // Node (0, 0) gets the very text declared as undefined, and node (0, 1) gets the same number
  // spelled differently. Only the first becomes 1e30; the second is read as the number -9999.
  text = with_line(text, "1", "-9999");
  text = with_line(text, "2", "-9999.0");
  GridReal grid;
  ASSERT_TRUE(grid.read(write_text(dir, "u.t2q", text)));
  EXPECT_EQ(grid.get_undef_string(), "-9999");
  double value = 0;
  grid.get_at(0, 0, value);
  EXPECT_EQ(value, 1e30);
  grid.get_at(0, 1, value);
  EXPECT_EQ(value, -9999);
}

TEST(GridRealT2Q, UndefinedValueDecidesWhatIsWrittenAsUndefinedText)
{
  ScratchDir dir;
  GridReal grid(1., 1., 3, 1, 0., 0., 2.);
  grid.set_at(0, 0, 1e30);
  ASSERT_TRUE(grid.write(dir.path("a.t2q"), nullptr, GFF_T2Q, "+X +Y +Z"));
  EXPECT_EQ(node_lines(read_file(dir.path("a.t2q"))), "NA\n2\n2\n");
  grid.set_at(1, 0, -999);
  // Changing the undefined value does not touch the nodes: the 1e30 at (0, 0) is now an ordinary
  // number and is written as such, while the -999 at (1, 0) becomes "NA".
  grid.set_undef_value(-999);
  ASSERT_TRUE(grid.write(dir.path("b.t2q"), nullptr, GFF_T2Q, "+X +Y +Z"));
  EXPECT_EQ(node_lines(read_file(dir.path("b.t2q"))), "1e+30\nNA\n2\n");
}

TEST(GridRealT2Q, LayeredGridWithoutVerticalLagIsWrittenAs2D)
{
  // nz = 4 with dz = 1e30: a 2D header, yet nx·ny·4 node lines; reading gives layer 0.
  ScratchDir dir;
  GridReal layered(1., 1., 1e30, 2, 2, 4, 0, 0, 0, 0);
  // Only the corner (1, 1) of each layer is set, to the layer number from 1, so every fourth line
  // marks the end of a layer and shows that all four layers are written.
  for (int k = 0; k < 4; ++k) layered.set_at(1, 1, k, k + 1);
  ASSERT_TRUE(layered.write(dir.path("l.t2q"), nullptr, GFF_T2Q, "+X +Y +Z"));
  const std::string content = read_file(dir.path("l.t2q"));
  // A search from the end limited to position 0 is a test of the prefix: the file must begin with
  // this line.
  EXPECT_EQ(content.rfind("T2Q_DIM 2\n", 0), 0u);
  EXPECT_NE(content.find("T2Q_NB_NODES 2 2\n"), std::string::npos);
  EXPECT_EQ(node_lines(content), "0\n0\n0\n1\n0\n0\n0\n2\n0\n0\n0\n3\n0\n0\n0\n4\n");
  GridReal read;
  ASSERT_TRUE(read.read(dir.path("l.t2q"))) << read.last_error();
  EXPECT_FALSE(read.is3D());
  // The 2D header declares 4 nodes, so the reader stops after the first layer and ignores the 12
  // lines left.
  EXPECT_EQ(read.get_values(), (RealList{0, 0, 0, 1}));
}

TEST(GridRealT2Q, ProgressIsReportedPerStepOfTheSlowestAxis)
{
  ScratchDir dir;
  Tracer tracer;
  tracer.setProgressFunction(record_progress);
  GridReal block(1., 1., 1., 2, 3, 4, 0, 0, 0, 1);
  t2q_progress_calls.clear();
  stop_at_call = -1;
  ASSERT_TRUE(block.write(dir.path("p.t2q"), &tracer, GFF_T2Q, "+X +Z +Y"));
  // The first call announces the number of steps as a negative number, then each finished step
  // reports 1. The axis named last in the order is the slowest, so it sets the count.
  EXPECT_EQ(t2q_progress_calls, (std::vector<int>{-3, 1, 1, 1}));  // Y (3 nodes) is the slowest

  t2q_progress_calls.clear();
  // Call 0 is the announcement, so index 1 is the first finished step.
  stop_at_call = 1;  // the first step answers false
  // Kept for comparison: a write stopped by the progress function must leave the last error as it
  // was.
  const std::string message = block.last_error();
  EXPECT_FALSE(block.write(dir.path("s.t2q"), &tracer, GFF_T2Q, "+X +Y +Z"));
  EXPECT_EQ(t2q_progress_calls, (std::vector<int>{-4, 1}));
  EXPECT_EQ(block.last_error(), message);  // no message of its own
  EXPECT_FALSE(std::filesystem::exists(dir.path("s.t2q")));  // no file (it used to keep a header)
  // Restored because the variable outlives this test, and a later write using this function would
  // be stopped too.
  stop_at_call = -1;
}

TEST(GridRealT2Q, LinesOrderOfEachFormat)
{
  struct Case {
    GridFileFormat format;
    const char* order;
    const char* lines;
  };
  // Only T2Q follows the requested order, and returns it with its letter case unchanged. GSLIB
  // gives X first whatever is asked, and the other formats listed give Y first.
  const Case cases[] = {{GFF_T2Q, "-Z +x +Y", "-Z +x +Y"},
                        {GFF_GSLIB, "-Z +X +Y", "+X +Y +Z"},
                        {GFF_UNDEFINED, "-Z +X +Y", "+Y +X +Z"},
                        {GFF_ERROR, "-Z +X +Y", "+Y +X +Z"},
                        {GFF_CPS3, "-Z +X +Y", "+Y +X +Z"}};
  for (Case const& c : cases)
    EXPECT_EQ(GridReal::lines_order(c.format, c.order), c.lines)
        << GridReal::get_format_label(c.format);
}

// The node lines go to the file a chunk of about 1 MiB at a time (they used to be composed whole
// in memory, as large as the file): a grid of many chunks reads back node for node, and a stream
// that fails stops the lines at once.
TEST(GridRealT2Q, NodeLinesOfManyChunks)
{
  ScratchDir dir;
  // 150 × 100 × 12 nodes of values like 1234.56: 180000 lines of about 8 bytes, 1.4 MB.
  GridReal grid(1., 1., 1., 150, 100, 12, 0., 0., 0.);
  // The numerator is the storage index of the node, so all values differ and a line lost or
  // repeated where two chunks meet shifts everything after it.
  for (int k = 0; k < 12; ++k)
    for (int j = 0; j < 100; ++j)
      for (int i = 0; i < 150; ++i) grid.set_at(i, j, k, (i + 150 * (j + 100 * k)) / 97.0);
  grid.set_at(7, 8, 9, 1e30);
  ASSERT_TRUE(grid.write(dir.path("big.t2q"), nullptr, GFF_T2Q, "-Z +X -Y"));
  // 1u << 20 is 1048576 bytes. A smaller file could fit in a single chunk, and the test would no
  // longer cross a chunk boundary.
  EXPECT_GT(std::filesystem::file_size(dir.path("big.t2q")), 1u << 20);
  GridReal back;
  ASSERT_TRUE(back.read(dir.path("big.t2q"))) << back.last_error();
  EXPECT_EQ(back.get_values(), grid.get_values());

  Tracer tracer;
  tracer.setProgressFunction(record_progress);
  t2q_progress_calls.clear();
  stop_at_call = -1;
  // This device opens normally but refuses what is written to it, so the failure appears only once
  // data really goes out.
  EXPECT_FALSE(grid.write("/dev/full", &tracer, GFF_T2Q, "+X +Y +Z"));
  EXPECT_EQ(grid.last_error().rfind("Cannot write grid file /dev/full", 0), 0u);
  // The first chunk, about 1 MiB, fails: the writing ends before the last of the 12 layers
  // (-12, then fewer than 12 steps).
  ASSERT_FALSE(t2q_progress_calls.empty());
  EXPECT_EQ(t2q_progress_calls[0], -12);
  // A complete run makes 13 calls, one announcement and 12 layers; fewer means that the writer
  // noticed the failure before the end.
  EXPECT_LT(t2q_progress_calls.size(), 13u);
}

TEST(GridRealT2Q, WriterFailures)
{
  ScratchDir dir;
  GridReal grid(1., 1., 2, 2, 0., 0., 1.);
  // The writer does not create missing directories, and its message ends with the system's reason.
  const std::string path = dir.path("no_such_dir/grid.t2q");
  EXPECT_FALSE(grid.write(path, nullptr));
  EXPECT_EQ(grid.last_error(), "Cannot write grid file " + path + ": No such file or directory");

  // An added variable whose geometry changed after it was added: no file (it used to keep the
  // header), and an earlier file stays as it was.
  GridReal aux(1., 1., 2, 2, 0., 0., 2.);
  aux.set_name("Aux");
  ASSERT_TRUE(grid.add_variable(&aux));
  // Resets pass from a grid to its added variables, not back, so the main grid keeps 2 x 2 nodes
  // while this one has a single node. Node (0, 0) still matches; the second node visited, (0, 1),
  // is the one the message names.
  aux.reset(1., 1., 1, 1, 0., 0., 2.);
  write_text(dir, "v.t2q", "an earlier grid\n");
  EXPECT_FALSE(grid.write(dir.path("v.t2q"), nullptr));
  EXPECT_EQ(grid.last_error(),
            "Added variable Aux does not match the grid: Indexes [0,1,0] out of range [1,1,1]");
  EXPECT_EQ(read_file(dir.path("v.t2q")), "an earlier grid\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path("v.t2q.tmp")));
}

TEST(GridRealT2Q, HugeDeclaredSizeIsRefusedBeforeAnyAllocation)
{
  ScratchDir dir;
  // 5000 is within the limit for each axis, but the product is 1.25e11 nodes. The reader must
  // compare that with the 8 values present before it makes room: at 8 bytes a value it would be
  // about 1 TB.
  const std::string text =
      with_line(BASE_3D, "T2Q_NB_NODES", "T2Q_NB_NODES 5000 5000 5000");
  GridReal grid(1., 1., 2, 2, 0., 0., 3.);
  EXPECT_FALSE(grid.read(write_text(dir, "huge.t2q", text)));
  EXPECT_EQ(grid.last_error(),
            "Invalid T2Q file: Wrong number of values!\nWe read 8 values (125000000000 expected).");
  EXPECT_EQ(grid.get_values(), RealList(4, 3));  // untouched
  // The same with many variables per node.
  const std::string many = with_line(text, "T2Q_NB_VARIABLES", "T2Q_NB_VARIABLES 2000000000");
  // 1.25e11 nodes of 2e9 variables are 2.5e20 values, more than a 64-bit integer holds, so the
  // check must not rest on that product. The 8 values do not complete one node, hence the count of
  // 0.
  EXPECT_FALSE(grid.read(write_text(dir, "many.t2q", many)));
  EXPECT_EQ(grid.last_error(),
            "Invalid T2Q file: Wrong number of values!\nWe read 0 values (125000000000 expected).");
}
