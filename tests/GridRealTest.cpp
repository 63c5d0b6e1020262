#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "PointsSet.hpp"
#include "QvConstants.hpp"

namespace {

const char* const GRID_REAL_SOURCE = "src/kernel/GridReal.cpp";

// A grid whose check refuses negative values, as a subclass may.
class PositiveGrid : public GridReal {
public:
  PositiveGrid() : GridReal(1., 1., 1., 2, 2, 2, 0, 0, 0, 3) {}
  bool check(QV_real& value, bool correct) const override
  {
    return !(value < 0) && GridReal::check(value, correct);
  }
};

}  // namespace

TEST(GridReal, ConstructorsFillEveryNodeAndSetTheExtremes)
{
  const GridReal empty;
  EXPECT_EQ(empty.getNx(), 2);
  EXPECT_EQ(empty.getNy(), 2);
  EXPECT_EQ(empty.get_values(), RealList(4, 1e30));
  QV_int i = 0, j = 0;
  EXPECT_EQ(empty.get_min(i, j), 1e30);
  EXPECT_EQ(i, QV_UNKNOWN_INT_VALUE);
  EXPECT_EQ(j, QV_UNKNOWN_INT_VALUE);
  EXPECT_EQ(empty.get_max(i, j), -1e30);
  EXPECT_EQ(empty.get_name(), "Var");
  EXPECT_EQ(empty.get_undef_string(), "NA");
  EXPECT_EQ(empty.get_undef_value(), 1e30);
  EXPECT_EQ(empty.last_error(), "");

  const GridReal flat(10., 10., 3, 2, 5., 6., 7.5);
  EXPECT_FALSE(flat.is3D());
  EXPECT_EQ(flat.getOx(), 5);
  EXPECT_EQ(flat.get_values(), RealList(6, 7.5));
  // The first node visited (k, then i, then j) sets both extremes: (0, 0).
  EXPECT_EQ(flat.get_min(i, j), 7.5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(flat.get_max(), 7.5);

  const GridReal block(1., 2., 3., 2, 2, 3, 0, 0, 0, -1);
  EXPECT_TRUE(block.is3D());
  EXPECT_EQ(block.get_values().size(), 12u);
  EXPECT_EQ(block.get_nb_negative(), 12);

  GridParams geometry(5., 5., 4, 3);
  geometry.setLocation(100, 200, 30);
  geometry.setRotation(45);
  const GridReal on_geometry(geometry, 2);
  EXPECT_TRUE(on_geometry.isCompatibleWith(geometry, true));
  EXPECT_EQ(on_geometry.get_values(), RealList(12, 2));
  // A GridReal given as geometry lends its geometry only.
  const GridReal from_grid(static_cast<GridParams const&>(flat));
  EXPECT_EQ(from_grid.get_values(), RealList(6, 1e30));
}

TEST(GridReal, CopyTakesValuesAndExtremesButNotNameOrVariables)
{
  GridReal grid(1., 1., 2, 2, 0., 0., 0.);
  GridReal aux(1., 1., 2, 2, 0., 0., 0.);
  ASSERT_TRUE(grid.add_variable(&aux));
  grid.set_name("Facies");
  grid.set_undef_string("-1");
  grid.set_undef_value(-1);
  grid.set_at(1, 1, 9);
  double value = 0;
  grid.get_at(5, 5, value);  // leaves an error behind
  const GridReal copy(grid);
  EXPECT_EQ(copy.get_values(), grid.get_values());
  QV_int i = 0, j = 0;
  EXPECT_EQ(copy.get_max(i, j), 9);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(copy.last_error(), "Indexes [5,5] out of range [2,2]");
  EXPECT_EQ(copy.get_name(), "Var");
  EXPECT_EQ(copy.get_undef_string(), "NA");
  EXPECT_EQ(copy.get_undef_value(), 1e30);
  // Without variables, its plain-value file has one column.
  ScratchDir dir;
  ASSERT_TRUE(copy.write(dir.path("copy.txt"), nullptr, GFF_UNDEFINED));
  EXPECT_EQ(read_file(dir.path("copy.txt")), "0\n0\n0\n9\n");
}

TEST(GridReal, SetAtTwoIndicesWritesEveryLayer)
{
  GridReal block(1., 1., 1., 2, 2, 3, 0, 0, 0, 0);
  ASSERT_TRUE(block.set_at(1, 0, 5));
  RealList column;
  ASSERT_TRUE(block.get_at(1, 0, column));
  EXPECT_EQ(column, (RealList{5, 5, 5}));
  ASSERT_TRUE(block.set_at(1, 0, 1, 7));
  ASSERT_TRUE(block.get_at(1, 0, column));
  EXPECT_EQ(column, (RealList{5, 7, 5}));
  double value = 0;
  ASSERT_TRUE(block.get_at(1, 0, value));
  EXPECT_EQ(value, 5);  // layer 0
  ASSERT_TRUE(block.get_at(1, 0, 1, value));
  EXPECT_EQ(value, 7);
}

TEST(GridReal, IndexErrorsGiveFalseAndTheirMessage)
{
  double value = 0;
  RealList column{1, 2};
  struct Case {
    const char* name;
    std::function<bool(GridReal&)> call;
    const char* message;
  };
  const Case cases[] = {
      {"set_at(5, 0)", [](GridReal& g) { return g.set_at(5, 0, 1.0); },
       "Indexes [5,0] out of range [3,2]"},
      {"set_at(-1, 0, 0)", [](GridReal& g) { return g.set_at(-1, 0, 0, 1.0); },
       "Indexes [-1,0,0] out of range [3,2,1]"},
      {"set_at(0, 0, 1)", [](GridReal& g) { return g.set_at(0, 0, 1, 1.0); },
       "Indexes [0,0,1] out of range [3,2,1]"},
      {"get_at(3, 0)", [&](GridReal& g) { return g.get_at(3, 0, value); },
       "Indexes [3,0] out of range [3,2]"},
      {"get_at(0, 2, 0)", [&](GridReal& g) { return g.get_at(0, 2, 0, value); },
       "Indexes [0,2,0] out of range [3,2,1]"},
      {"get_at(0, -1, column)", [&](GridReal& g) { return g.get_at(0, -1, column); },
       "Indexes [0,-1] out of range [3,2]"},
  };
  for (const Case& c : cases) {
    GridReal grid(1., 1., 3, 2, 0., 0., 4.);
    EXPECT_FALSE(c.call(grid)) << c.name;
    EXPECT_EQ(grid.last_error(), c.message) << c.name;
    EXPECT_EQ(grid.get_values(), RealList(6, 4)) << c.name;
    // A later success leaves the message in place.
    EXPECT_TRUE(grid.set_at(0, 0, 1.0));
    EXPECT_EQ(grid.last_error(), c.message) << c.name;
  }
  EXPECT_EQ(value, 1e30);  // the failed reads set the value to 1e30 ...
  EXPECT_TRUE(column.empty());  // ... and empty the column
}

TEST(GridReal, ValuesBeyondTheBoundsAreClamped)
{
  GridReal grid(1., 1., 2, 1, 0., 0., 0.);
  double value = 2e30;
  EXPECT_FALSE(grid.check(value, false));
  EXPECT_EQ(value, 2e30);
  EXPECT_TRUE(grid.check(value, true));
  EXPECT_EQ(value, 1e30);
  value = -2e30;
  EXPECT_TRUE(grid.check(value));
  EXPECT_EQ(value, -1e30);
  value = std::nan("");
  EXPECT_TRUE(grid.check(value, false));

  ASSERT_TRUE(grid.set_at(0, 0, 2e30));  // becomes undefined: extremes untouched
  EXPECT_EQ(grid.get_values()[0], 1e30);
  EXPECT_EQ(grid.get_min(), 0);
  EXPECT_EQ(grid.get_max(), 0);
  ASSERT_TRUE(grid.set_at(1, 0, -2e30));
  QV_int i = 0, j = 0;
  EXPECT_EQ(grid.get_min(i, j), -1e30);
  EXPECT_EQ(i, 1);
}

TEST(GridReal, ValueRefusedByTheCheckGivesFalseAndItsMessage)
{
  PositiveGrid grid;
  EXPECT_FALSE(grid.set_at(1, 0, -2.5));
  EXPECT_EQ(grid.last_error(), "Value -2.5 at [1,0] out of range");
  EXPECT_FALSE(grid.set_at(0, 1, 1, -4));
  EXPECT_EQ(grid.last_error(), "Value -4 at [0,1,1] out of range");
  EXPECT_EQ(grid.get_values(), RealList(8, 3));  // nothing changed
  EXPECT_EQ(grid.get_min(), 3);
}

TEST(GridReal, ExtremesOnlyWidenUntilAReset)
{
  GridReal grid(1., 1., 3, 2, 0., 0., 1e30);
  grid.set_at(2, 1, 5);
  grid.set_at(2, 1, 1);  // overwrites the maximum's node: the maximum stays
  QV_int i = 0, j = 0;
  EXPECT_EQ(grid.get_max(i, j), 5);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  EXPECT_EQ(grid.get_min(), 1);
  grid.set_at(0, 0, -1);
  grid.fill(2);  // fill does not start them afresh
  EXPECT_EQ(grid.get_min(), -1);
  EXPECT_EQ(grid.get_max(), 5);
  grid.reset(1., 1., 3, 2, 0., 0., 4.);
  EXPECT_EQ(grid.get_min(), 4);
  EXPECT_EQ(grid.get_max(), 4);
  grid.reset(static_cast<GridParams const&>(grid));
  EXPECT_EQ(grid.get_min(), 1e30);
  EXPECT_EQ(grid.get_max(), -1e30);
}

TEST(GridReal, ArraysInTheirOrders)
{
  GridReal grid(1., 1., 1., 2, 2, 1, 0, 0, 0, 0);
  const double yxz[] = {1, 2, 3, 4};
  grid.fill_yxz(4, yxz);
  double value = 0;
  // (0,0) = a0, (0,1) = a1, (1,0) = a2, (1,1) = a3.
  grid.get_at(0, 1, value);
  EXPECT_EQ(value, 2);
  grid.get_at(1, 0, value);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(grid.get_values(), (RealList{1, 3, 2, 4}));  // storage: X fastest

  GridReal block(1., 1., 1., 2, 1, 2, 0, 0, 0, 0);
  const double zyx[] = {1, 2, 3, 4};  // (0,0,0), (0,0,1), (1,0,0), (1,0,1)
  block.fill_zyx(4, zyx);
  EXPECT_EQ(block.get_values(), (RealList{1, 3, 2, 4}));

  double out[4] = {0, 0, 0, 0};
  QV_int count = 0;
  ASSERT_TRUE(grid.get_at(count, out));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{1, 2, 3, 4}));
}

TEST(GridReal, ArraysOfTheWrongSizeOrNullBreakTheInvariant)
{
  GridReal grid(1., 1., 2, 2, 0., 0., 0.);
  const double values[5] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(
      ThrowsInvariant([&] { grid.fill_yxz(5, values); }, "size == _nx*_ny*_nz", GRID_REAL_SOURCE));
  EXPECT_TRUE(
      ThrowsInvariant([&] { grid.fill_zyx(3, values); }, "size == _nx*_ny*_nz", GRID_REAL_SOURCE));
  EXPECT_EQ(grid.get_values(), RealList(4, 0));  // nothing changed before the check
  EXPECT_TRUE(ThrowsInvariant([&] { grid.fill_yxz(4, nullptr); },
                              "values != nullptr || size == 0", GRID_REAL_SOURCE));
  QV_int count = 0;
  EXPECT_TRUE(ThrowsInvariant([&] { grid.get_at(count, nullptr); },
                              "values != nullptr || storage_size() == 0", GRID_REAL_SOURCE));
}

// Regression: the 2D and 3D resets called through the GridParams base changed the node counts
// without resizing the values, so that the last nodes lay beyond the stored values.
TEST(GridReal, ResetThroughTheGeometryBaseResizesTheValues)
{
  GridReal grid(1., 1., 2, 2, 0., 0., 5.);
  GridReal variable(1., 1., 2, 2, 0., 0., 7.);
  ASSERT_TRUE(grid.add_variable(&variable));
  grid.setLocation(10, 20, 30);
  GridParams& base = grid;

  base.reset(2., 2., 4, 3, 1., 1.);
  EXPECT_EQ(grid.get_values(), RealList(12, 1e30));
  EXPECT_EQ(grid.get_min(), 1e30);  // extremes afresh
  EXPECT_EQ(grid.get_max(), -1e30);
  EXPECT_EQ(grid.getLocation(), Point3D(10, 20, 30));  // kept, as by GridReal's own reset
  EXPECT_TRUE(variable.isCompatibleWith(grid));      // added variables follow
  EXPECT_EQ(variable.get_values(), RealList(12, 1e30));

  base.reset(1., 1., 1., 2, 2, 3);
  EXPECT_EQ(grid.get_values(), RealList(12, 1e30));
  EXPECT_TRUE(grid.set_at(1, 1, 2, 4.));
  EXPECT_EQ(variable.getNz(), 3);
}

TEST(GridReal, StatisticsOverDefinedValues)
{
  GridReal block(1., 1., 1., 2, 1, 2, 0, 0, 0, 1e30);
  // Mean of 1, 3, -2 = 2/3; the undefined node is left out.
  block.set_at(0, 0, 0, 1);
  block.set_at(1, 0, 0, 3);
  block.set_at(0, 0, 1, -2);
  EXPECT_DOUBLE_EQ(block.get_mean(), 2.0 / 3.0);
  EXPECT_EQ(block.get_nb_positive(), 2);
  EXPECT_EQ(block.get_nb_negative(), 1);
  block.set_at(0, 0, 1, 0);  // zero is neither
  EXPECT_EQ(block.get_nb_negative(), 0);
}

// Regression: a grid without any defined value had a mean of 0/0 (NaN).
TEST(GridReal, MeanWithoutDefinedValueIsUndefined)
{
  EXPECT_EQ(GridReal().get_mean(), 1e30);
  // A grid without nodes no longer exists (NodeCountsBelowOneAreRefused): one node, undefined.
  EXPECT_EQ(GridReal(1., 1., 1, 1).get_mean(), 1e30);
}

// Regression: GridReal(1., 1., -5, 3, 0, 0, 0) was accepted with getNbNodes() = -15 and no value;
// a count of 0 gave a grid without nodes. Every constructor and reset refuses a count below 1
// with the geometry's invariant, a reset leaving the grid as it was.
TEST(GridReal, NodeCountsBelowOneAreRefused)
{
  struct Case {
    const char* name;
    std::function<void(GridReal&)> call;
    const char* counts;  // as the text gives them
  };
  const Case cases[] = {
      {"2D, negative nx", [](GridReal&) { GridReal(1.0, 1.0, -5, 3, 0., 0., 0.); },
       "nx = -5, ny = 3, nz = 1"},
      {"2D, zero nx", [](GridReal&) { GridReal(1., 1., 0, 3); }, "nx = 0, ny = 3, nz = 1"},
      {"3D, zero nz", [](GridReal&) { GridReal(1., 1., 1., 2, 2, 0, 0, 0, 0, 4); },
       "nx = 2, ny = 2, nz = 0"},
      {"2D reset with a value", [](GridReal& g) { g.reset(1., 1., 3, -1, 0., 0., 9.); },
       "nx = 3, ny = -1, nz = 1"},
      {"2D reset", [](GridReal& g) { g.reset(1., 1., 0, 0); }, "nx = 0, ny = 0, nz = 1"},
      {"3D reset with a value", [](GridReal& g) { g.reset(1., 1., 1., 2, 2, -2, 0, 0, 0, 9.); },
       "nx = 2, ny = 2, nz = -2"},
      {"reset through the geometry base",
       [](GridReal& g) { static_cast<GridParams&>(g).reset(1., 1., -1, 2); },
       "nx = -1, ny = 2, nz = 1"},
  };
  for (const Case& c : cases) {
    GridReal grid(10., 10., 3, 2, 0., 0., 1.);
    GridReal variable(10., 10., 3, 2, 0., 0., 2.);
    ASSERT_TRUE(grid.add_variable(&variable));
    const std::string expression =
        std::string("nx >= 1 && ny >= 1 && nz >= 1 (") + c.counts + ")";
    EXPECT_TRUE(ThrowsInvariant([&] { c.call(grid); }, expression, "src/kernel/GridParams.cpp"))
        << c.name;
    // Values, extremes and the added variable as they were.
    EXPECT_EQ(grid.getNbNodes(), 6) << c.name;
    EXPECT_EQ(grid.get_values(), RealList(6, 1.)) << c.name;
    EXPECT_EQ(grid.get_min(), 1.) << c.name;
    EXPECT_EQ(variable.get_values(), RealList(6, 2.)) << c.name;
  }
}

// Regression: a reset too large to allocate changed the geometry first and then failed, leaving a
// grid of 1e10 nodes over 100 values on which every later call stopped on an invariant. Room is
// made before anything changes: the grid and its added variable stay as they were.
TEST(GridReal, ResetThatCannotAllocateLeavesTheGridAsItWas)
{
  struct Case {
    const char* name;
    std::function<void(GridReal&)> call;
  };
  // 2^31 − 1 nodes on each of three axes: more than a vector (or a 64-bit count) holds.
  const int most = 2147483647;
  const Case cases[] = {
      {"3D reset", [most](GridReal& g) { g.reset(1., 1., 1., most, most, most, 0, 0, 0, 9.); }},
      {"3D reset through the geometry",
       [most](GridReal& g) { static_cast<GridParams&>(g).reset(1., 1., 1., most, most, most); }},
      {"reset from a geometry",
       [most](GridReal& g) {
         GridParams huge;
         huge.reset(1., 1., 1., most, most, most);
         g.reset(huge);
       }},
  };
  for (Case const& c : cases) {
    GridReal grid(10., 10., 3, 2, 0., 0., 1.);
    GridReal variable(10., 10., 3, 2, 0., 0., 2.);
    ASSERT_TRUE(grid.add_variable(&variable));
    grid.set_at(0, 0, 5.);
    EXPECT_THROW(c.call(grid), std::length_error) << c.name;
    EXPECT_EQ(grid.getNx(), 3) << c.name;
    EXPECT_EQ(grid.getNz(), 1) << c.name;
    EXPECT_EQ(grid.getNbNodes(), 6) << c.name;
    EXPECT_EQ(grid.get_max(), 5.) << c.name;
    RealList values(6, 1.);
    values[0] = 5.;
    EXPECT_EQ(grid.get_values(), values) << c.name;
    EXPECT_EQ(variable.getNbNodes(), 6) << c.name;
    EXPECT_EQ(variable.get_values(), RealList(6, 2.)) << c.name;
    // The grid goes on working.
    double value = 0;
    EXPECT_TRUE(grid.get_at(2, 1, 0, value)) << c.name;
    grid.reset(1., 1., 2, 2, 0., 0., 4.);
    EXPECT_EQ(variable.get_values(), RealList(4, 4.)) << c.name;
  }
  // A count that fits but memory that does not: 100000 × 100000 reals (80 GB) in a process of
  // 512 MiB, as the Python reset of the issue (AddressSanitizer ends a process whose allocation
  // fails instead of throwing).
  if (built_with_address_sanitizer) return;
  const std::string outcome = run_bounded([] {
    GridReal grid(1., 1., 10, 10, 0., 0., 3.);
    try {
      grid.reset(1., 1., 100000, 100000);
      return std::string("allocated");
    } catch (std::bad_alloc const&) {
    }
    return std::to_string(grid.getNbNodes()) + " " + std::to_string(grid.get_values().size()) +
           " " + std::to_string(grid.get_mean());
  });
  EXPECT_EQ(outcome, "100 100 3.000000");
}

TEST(GridReal, AddedVariablesMustMatchAndFollowResets)
{
  GridReal grid(10., 10., 3, 2, 0., 0., 1.);
  GridReal other_lags(5., 10., 3, 2, 0., 0., 1.);
  GridReal rotated(10., 10., 3, 2, 0., 0., 2.);
  rotated.setRotation(30);
  rotated.setLocation(1, 2, 3);
  EXPECT_FALSE(grid.add_variable(nullptr));
  EXPECT_FALSE(grid.add_variable(&other_lags));
  EXPECT_TRUE(grid.add_variable(&rotated));

  grid.reset(20., 20., 4, 4, 1., 1., 6.);
  EXPECT_TRUE(rotated.isCompatibleWith(grid, true));  // takes location and rotation too
  EXPECT_EQ(rotated.get_values(), RealList(16, 6));
  grid.reset(2., 2., 2., 2, 2, 2, 0, 0, 0, 3);
  EXPECT_TRUE(rotated.is3D());
  EXPECT_EQ(rotated.get_values(), RealList(8, 3));
  grid.reset(GridParams(1., 1., 3, 1));
  EXPECT_EQ(rotated.get_values(), RealList(3, 1e30));
}

// Regression: a variable that leads back to the grid made every reset recurse without end.
TEST(GridReal, VariableLoopsAreRefused)
{
  GridReal a(1., 1., 2, 2), b(1., 1., 2, 2), c(1., 1., 2, 2);
  EXPECT_FALSE(a.add_variable(&a));
  ASSERT_TRUE(a.add_variable(&b));
  ASSERT_TRUE(b.add_variable(&c));
  EXPECT_FALSE(c.add_variable(&a));
  EXPECT_FALSE(b.add_variable(&a));
  EXPECT_TRUE(a.add_variable(&c));  // a second path to c is no loop
  a.reset(1., 1., 3, 3, 0., 0., 2.);
  EXPECT_EQ(c.get_values(), RealList(9, 2));
}

TEST(GridReal, WriteDispatchesOnTheFormat)
{
  ScratchDir dir;
  GridReal grid(1., 1., 2, 1, 0., 0., 1.5);
  EXPECT_FALSE(grid.write(dir.path("g.cps"), nullptr, GFF_CPS3));
  EXPECT_EQ(grid.last_error(), "Cannot export CPS3 file format yet!");
  EXPECT_FALSE(std::filesystem::exists(dir.path("g.cps")));
  for (int format : {3, -1, 17}) {
    const std::string path = dir.path("plain" + std::to_string(format));
    ASSERT_TRUE(grid.write(path, nullptr, static_cast<GridFileFormat>(format))) << format;
    EXPECT_EQ(read_file(path), "1.5\n1.5\n") << format;
  }
  ASSERT_TRUE(grid.write(dir.path("g.gslib"), nullptr, GFF_GSLIB));
  EXPECT_EQ(GridReal::get_format(dir.path("g.gslib")), GFF_GSLIB);
  ASSERT_TRUE(grid.write(dir.path("g.t2q"), nullptr));  // T2Q by default
  EXPECT_EQ(GridReal::get_format(dir.path("g.t2q")), GFF_T2Q);
}

// A file created but not written completely (here a device that is always full) is a failure
// of every writer, not a success.
TEST(GridReal, WriteThatCannotCompleteFails)
{
  const std::string full = "/dev/full";
  if (!std::filesystem::is_character_file(full)) GTEST_SKIP() << full << " is absent";
  for (GridFileFormat format : {GFF_T2Q, GFF_GSLIB, GFF_UNDEFINED}) {
    const GridReal grid(1., 1., 2, 2, 0., 0., 1.);
    EXPECT_FALSE(grid.write(full, nullptr, format)) << GridReal::get_format_label(format);
    // The system's reason follows: a full disk used to read like any other failure.
    EXPECT_EQ(grid.last_error(), "Cannot write grid file " + full + ": No space left on device")
        << GridReal::get_format_label(format);
    // Regression: the write through a temporary name renamed a plain file onto the device.
    EXPECT_TRUE(std::filesystem::is_character_file(full)) << GridReal::get_format_label(format);
  }
}

// Regression: a file that cannot be opened (missing, a symbolic link loop) gave false with an
// empty last error. Its message now gives the system's reason; an empty name, which the system
// calls a missing file ("Cannot read grid file : No such file or directory"), says it has none.
TEST(GridReal, ReadOfAFileThatCannotBeOpenedSaysWhy)
{
  ScratchDir dir;
  std::filesystem::create_symlink("loop_b", dir.path("loop_a"));
  std::filesystem::create_symlink("loop_a", dir.path("loop_b"));
  std::filesystem::create_symlink("nowhere.t2q", dir.path("dangling"));
  write_text(dir, "plain.t2q", "1\n");
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", dir.path("missing.t2q"), "No such file or directory"},
      {"a missing folder on the way", dir.path("none/grid.t2q"), "No such file or directory"},
      {"a symbolic link loop", dir.path("loop_a"), "Too many levels of symbolic links"},
      {"a link to nothing", dir.path("dangling"), "No such file or directory"},
      {"a file taken for a folder", dir.path("plain.t2q/grid.t2q"), "Not a directory"},
      {"no name", "", "no file name"},
  };
  for (Case const& c : cases) {
    GridReal grid(1., 1., 3, 2, 0., 0., 1.);
    EXPECT_FALSE(grid.read(c.path)) << c.name;
    EXPECT_EQ(grid.last_error(), "Cannot read grid file " + c.path + ": " + c.reason) << c.name;
    EXPECT_EQ(grid.get_values(), RealList(6, 1.)) << c.name;
  }
}

// Regression: a file whose content is no grid answered false with an empty last error, or with
// the reason of an earlier failure; each read now leaves its own.
TEST(GridReal, ReadOfAnUnrecognisedFileSaysWhy)
{
  const std::string not_a_grid =
      "not a grid file (no T2Q, CPS-3, GSLIB or plain-values content recognised)";
  const std::string nothing = "the file holds nothing to read";
  struct Case {
    const char* name;
    std::string content;
    std::string reason;
  };
  const Case cases[] = {
      {"words", "some words\nand more words\n", not_a_grid},
      {"binary junk", "\x01\x02junk\xff\n garbage\n", not_a_grid},
      {"empty", "", nothing},
      {"blanks and comments only", "\n   \n# a comment\n", nothing},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    const std::string path = write_text(dir, "junk.txt", c.content);
    ASSERT_EQ(GridReal::get_format(path), GFF_ERROR) << c.name;
    GridReal grid(1., 1., 3, 2, 0., 0., 1.);
    double value = 0;
    grid.get_at(9, 9, value);  // an earlier failure, whose reason must not stay
    EXPECT_FALSE(grid.read(path)) << c.name;
    EXPECT_EQ(grid.last_error(), "Cannot read grid file " + path + ": " + c.reason) << c.name;
    EXPECT_EQ(grid.get_values(), RealList(6, 1.)) << c.name;
  }
}

// Regression: a name or an undefined text with a line break (or, for the undefined text, a blank)
// was taken, and the file written with it did not read back.
TEST(GridReal, NamesAndUndefinedTextsThatWouldNotReadBackAreRefused)
{
  struct Case {
    const char* name;
    bool undefined;  // set_undef_string, else set_name
    std::string text;
    const char* shown;  // as the message quotes it
  };
  const Case cases[] = {
      {"name with a line break", false, "a\nb", "a\\x0Ab"},
      {"empty name", false, "", ""},
      {"name with a NUL byte", false, std::string("a\0b", 3), "a\\x00b"},
      {"undefined text with a line break", true, "a\nb", "a\\x0Ab"},
      {"undefined text with a blank", true, "a b", "a b"},
      {"undefined text with a tab", true, "\t", "\\x09"},
      {"undefined text with a carriage return", true, "x\ry", "x\\x0Dy"},
      {"empty undefined text", true, "", ""},
  };
  for (Case const& c : cases) {
    GridReal grid;
    const std::string expression =
        c.undefined
            ? std::string("undef is one word without blanks or control characters (undef = \"") +
                  c.shown + "\")"
            : std::string("name is not empty and holds no control character (name = \"") +
                  c.shown + "\")";
    EXPECT_TRUE(ThrowsInvariant(
        [&] { c.undefined ? grid.set_undef_string(c.text) : grid.set_name(c.text); }, expression,
        GRID_REAL_SOURCE))
        << c.name;
    EXPECT_EQ(grid.get_name(), "Var") << c.name;
    EXPECT_EQ(grid.get_undef_string(), "NA") << c.name;
  }
  // What reads back is taken: a name with blanks (a line of its own in a GSLIB file), a number
  // as the undefined text (a T2Q file carries it).
  ScratchDir dir;
  GridReal grid(1., 1., 3, 2, 0., 0., 2.);
  grid.set_name("Net to gross");
  grid.set_at(1, 1, QV_UNKNOWN_REAL_VALUE);
  ASSERT_TRUE(grid.write(dir.path("grid.gslib"), nullptr, GFF_GSLIB));
  GridReal gslib(1., 1., 3, 2, 0., 0., 0.);
  ASSERT_TRUE(gslib.read(dir.path("grid.gslib"))) << gslib.last_error();
  EXPECT_EQ(gslib.get_values(), grid.get_values());
  grid.set_undef_string("-999");
  ASSERT_TRUE(grid.write(dir.path("grid.t2q"), nullptr, GFF_T2Q));
  GridReal t2q;
  ASSERT_TRUE(t2q.read(dir.path("grid.t2q"))) << t2q.last_error();
  EXPECT_EQ(t2q.get_values(), grid.get_values());
  EXPECT_EQ(t2q.get_undef_string(), "-999");
}

TEST(GridReal, FormatLabels)
{
  EXPECT_EQ(GridReal::get_format_label(GFF_T2Q), "GFF_T2Q");
  EXPECT_EQ(GridReal::get_format_label(GFF_GSLIB), "GFF_GSLIB");
  EXPECT_EQ(GridReal::get_format_label(GFF_CPS3), "CPS-3");
  EXPECT_EQ(GridReal::get_format_label(GFF_UNDEFINED), "GFF_UNDEFINED");
  EXPECT_EQ(GridReal::get_format_label(GFF_ERROR), "GFF_UNDEFINED");
  EXPECT_EQ(GridReal::get_format_label(static_cast<GridFileFormat>(7)), "GFF_UNDEFINED");
}

// Every reader on every fixture and every external sample, and on every truncation of the
// fixtures: each answers, none crashes or throws.
TEST(GridReal, ReadersAnswerEveryFileWithoutCrashing)
{
  std::vector<std::string> files = {"grid_3d.t2q", "cps3_v0.cps",   "cps3_v0_xy.cps",
                                    "cps3_v1.cps", "grid_gslib.dat", "grid_plain.txt",
                                    "points_3d.txt"};
  for (std::string& name : files) name = test_data(name);
  const std::filesystem::path ext(TARVO_EXT_DATA_DIR);
  if (std::filesystem::is_directory(ext))
    for (auto const& entry : std::filesystem::recursive_directory_iterator(ext))
      if (entry.is_regular_file()) files.push_back(entry.path().string());

  ScratchDir dir;
  const std::string cut = dir.path("cut");
  auto read_all = [](std::string const& path) {
    GridReal grid(1., 1., 3, 3);
    grid.read(path);
    grid.read_t2q(path);
    grid.read_t2q(path, "Age");
    grid.read_cps3(path);
    grid.read_gslib(path);
    grid.read_ascii(path);
    PointsSet points;
    points.read(path);
  };
  for (std::string const& path : files) {
    EXPECT_NO_THROW(read_all(path)) << path;
    if (path.rfind(TARVO_TEST_DATA_DIR, 0) != 0) continue;  // every prefix of our own fixtures
    const std::string content = read_file(path);
    write_text(cut, content);
    for (std::size_t size = content.size(); size-- > 0;) {
      std::filesystem::resize_file(cut, size);
      EXPECT_NO_THROW(read_all(cut)) << path << " cut at " << size;
    }
  }
}

TEST(GridReal, ReadersRefuseWhatTheyCannotReadThrough)
{
  // Regression: NEW_TOPO, BASEMENT_TOPO or EMAP_FILE set to /dev/zero never returned. Lines and
  // value words are capped at 65536 characters; what is not a regular file is refused before it
  // is opened. Each case runs in a child bounded in time and memory.
  enum class Reader { BY_FORMAT, T2Q, CPS3, GSLIB, PLAIN };
  const std::string cap_word = "0." + std::string(65534, '0');  // 65536 characters, reads 0
  const std::string over_word = cap_word + "0";
  // A 2 x 2 T2Q grid of one variable, its values on lines 13 to 16.
  auto t2q = [](std::string const& second_value) {
    return "T2Q_DIM 2\nT2Q_VERSION 1\nT2Q_LOCATION 0 0 0\nT2Q_ROTATION 0\nT2Q_ORIGIN 0 0\n"
           "T2Q_NB_NODES 2 2\nT2Q_LAGS 1 1\nT2Q_ORDER +Y +X +Z\nT2Q_NB_VARIABLES 1\n"
           "T2Q_VARIABLE_1 V\nT2Q_UNDEFINED_1 NA\nT2Q_VALUES \n1\n" +
           second_value + "\n3\n4\n";
  };
  ScratchDir dir;
  const std::string file = dir.path("grid.txt");
  auto cause = [](int line) {
    return ": line " + std::to_string(line) + " longer than 65536 characters";
  };
  auto unreadable = [&](int line) { return "Cannot read grid file " + file + cause(line); };
  const std::string values_count = "We read 1 values (4 expected).";
  struct Case {
    std::string name;
    std::string text;  // written to file, when path is empty
    Reader reader;
    std::string message;  // empty: read, with one node 0 (the value at the cap)
    std::string path;     // read instead of file when not empty
  };
  const std::string cps3 = read_file(test_data("cps3_v0.cps"));
  const std::string::size_type first_row = cps3.find("\n3 2 1\n");
  std::vector<Case> cases = {
      {"T2Q value at the cap", t2q(cap_word), Reader::BY_FORMAT, "", ""},
      {"T2Q value over the cap, format sought", t2q(over_word), Reader::BY_FORMAT,
       unreadable(14), ""},
      {"T2Q value over the cap", t2q(over_word), Reader::T2Q,
       "Invalid T2Q file: Wrong number of values!\n" + values_count + cause(14), ""},
      {"T2Q comment over the cap in the header",
       "T2Q_DIM 2\nT2Q_VERSION 1\n" + comment_line(65537) + t2q("2").substr(24), Reader::T2Q,
       "Invalid T2Q file: could not find T2Q_LOCATION keyword" + cause(3), ""},
      {"T2Q comment at the cap in the header",
       "T2Q_DIM 2\nT2Q_VERSION 1\n" + comment_line(65536) + t2q("0").substr(24),
       Reader::BY_FORMAT, "", ""},
      // The fixture's values begin on line 7 with "3 2 1".
      {"CPS-3 value over the cap",
       cps3.substr(0, first_row) + "\n3 " + over_word + " 1\n" + cps3.substr(first_row + 7),
       Reader::BY_FORMAT,
       "Invalid CPS3 file: wrong number of values!\nWe read 1 values (12 expected)." + cause(7),
       ""},
      {"GSLIB value at the cap", "title\n1\nV\n1\n" + cap_word + "\n3\n4\n", Reader::BY_FORMAT,
       "", ""},
      {"GSLIB name of one megabyte", "title\n1\n" + std::string(1 << 20, 'V') + "\n1\n0\n3\n4\n",
       Reader::GSLIB,
       "Invalid GSLIB file: wrong number of values! Do you have NA ?\nWe read 0 values (4 "
       "expected)." + cause(3),
       ""},
      {"plain value at the cap", "1\n" + cap_word + "\n3\n4\n", Reader::BY_FORMAT, "", ""},
      {"plain value over the cap", "1\n" + over_word + "\n3\n4\n", Reader::PLAIN,
       "Error while reading data from the input data ASCII file(no CPS3, GSLIB or T2Q format "
       "detected).\n" + values_count + cause(2),
       ""},
      {"plain line of one megabyte, format sought", "1\n" + std::string(1 << 20, '1') + "\n",
       Reader::BY_FORMAT, unreadable(2), ""},
  };
  const HostilePaths hostile = hostile_paths(dir);
  for (auto const& [name, path] : hostile_rows(hostile))
    for (Reader reader : {Reader::BY_FORMAT, Reader::T2Q, Reader::CPS3, Reader::GSLIB,
                          Reader::PLAIN})
      cases.push_back({name + " " + std::to_string(static_cast<int>(reader)), "", reader,
                       "Cannot read grid file " + path + ": not a regular file", path});
  std::error_code none;
  if (std::filesystem::exists("/proc/self/mem", none))
    cases.push_back({"read error", "", Reader::BY_FORMAT,
                     "Cannot read grid file /proc/self/mem: read error at line 1",
                     "/proc/self/mem"});

  for (Case const& c : cases) {
    if (c.path.empty()) write_text(file, c.text);
    const std::string path = c.path.empty() ? file : c.path;
    const std::string outcome = run_bounded([&c, path] {
      GridReal grid(1., 1., 2, 2);
      bool read = false;
      switch (c.reader) {
      case Reader::BY_FORMAT:
        read = grid.read(path);
        break;
      case Reader::T2Q:
        read = grid.read_t2q(path);
        break;
      case Reader::CPS3:
        read = grid.read_cps3(path);
        break;
      case Reader::GSLIB:
        read = grid.read_gslib(path);
        break;
      case Reader::PLAIN:
        read = grid.read_ascii(path);
        break;
      }
      RealList const values = grid.get_values();
      return read ? "read, zeros: " + std::to_string(std::count(values.begin(), values.end(), 0.0))
                  : grid.last_error();
    });
    EXPECT_EQ(outcome, c.message.empty() ? "read, zeros: 1" : c.message) << c.name;
  }
  // The format of a file that is no regular file is sought without opening it.
  for (auto const& [name, path] : hostile_rows(hostile)) {
    std::string fault;
    EXPECT_EQ(run_bounded([path = path, &fault] {
                return std::to_string(GridReal::get_format(path, fault)) + " " + fault;
              }),
              "-1 not a regular file")
        << name;
  }
}
