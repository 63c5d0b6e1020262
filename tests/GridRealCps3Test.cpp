// The CPS-3 reader of GridReal.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.hpp"
#include "GridReal.hpp"

namespace {

// The grid of the fixtures cps3_v0.cps and cps3_v0_xy.cps: 4 columns, 3 rows, lags 20 and 10,
// location (100, 200, 0); node (i, j) holds 10i + j + 1, node (2, 1) is null.
void expect_v0_grid(GridReal const& grid, std::string const& name)
{
  EXPECT_EQ(grid.getNx(), 4) << name;
  EXPECT_EQ(grid.getNy(), 3) << name;
  EXPECT_EQ(grid.getNz(), 1) << name;
  EXPECT_FALSE(grid.is3D()) << name;
  EXPECT_EQ(grid.getDx(), 20) << name;
  EXPECT_EQ(grid.getDy(), 10) << name;
  EXPECT_EQ(grid.getOx(), 0) << name;
  EXPECT_EQ(grid.getOy(), 0) << name;
  EXPECT_EQ(grid.getLocation().get_abscissa(), 100) << name;
  EXPECT_EQ(grid.getLocation().get_ordinate(), 200) << name;
  EXPECT_EQ(grid.getZLoc(), 0) << name;
  const RealList expected = {1,  11, 21, 31,    // row j = 0
                             2,  12, 1e30, 32,  // row j = 1
                             3,  13, 23, 33};   // row j = 2
  EXPECT_EQ(grid.get_values(), expected) << name;
}

const std::string BASE =
    "FSASCI 0 1 COMPUTED 0 1e+30\n"
    "FSATTR 0 0\n"
    "FSLIMI 100 160 200 220 1 33\n"
    "FSNROW 3 4\n"
    "FSXINC 10 20\n"
    "->MSMODL: Surface\n"
    "3 2 1 13 12 11 23 22 21 33 32 31\n";

// Eight FSLIMI numbers make a 3D grid: nz from FSNROW, dz from FSXINC, zmin as elevation.
const std::string CPS3_BASE_3D =
    "FSASCI 0 1 COMPUTED 1 -999\nFSATTR 0 0\n"
    "FSLIMI 0 10 0 20 -50 -40 1 8\n"
    "FSNROW 2 3 2\nFSXINC 10 10 10\n->MSMODL\n"
    "3 2 1 6 5 4\n"      // layer 0, columns i = 0, 1, rows j = 2, 1, 0
    "-999 8 7 9 9 9\n";  // layer 1

}  // namespace

TEST(GridRealCps3, VersionZeroFixtureReadsColumnsFromTheTopRow)
{
  GridReal grid;
  grid.setRotation(15);
  ASSERT_TRUE(grid.read(test_data("cps3_v0.cps"))) << grid.last_error();
  expect_v0_grid(grid, "cps3_v0.cps");
  EXPECT_EQ(grid.getRotation(), 15);  // left unchanged
}

// Regression: exporters write FSXINC as x then y with version 0; read as y then x, their lags
// contradicted their own limits. Both orders now give the grid the limits describe.
TEST(GridRealCps3, LagOrderIsTheOneThatAgreesWithTheLimits)
{
  GridReal grid;
  ASSERT_TRUE(grid.read(test_data("cps3_v0_xy.cps"))) << grid.last_error();
  expect_v0_grid(grid, "cps3_v0_xy.cps");
  // Agreement within the tolerance: the file's own lags are kept.
  ScratchDir dir;
  ASSERT_TRUE(grid.read_cps3(write_text(dir, "t.cps", with_line(BASE, "FSXINC",
                                                                "FSXINC 10.000001 20.00001"))));
  EXPECT_EQ(grid.getDx(), 20.00001);
  EXPECT_EQ(grid.getDy(), 10.000001);
}

TEST(GridRealCps3, VersionOneFixtureGivesCountsAndLagsInXYOrder)
{
  GridReal grid;
  ASSERT_TRUE(grid.read(test_data("cps3_v1.cps"))) << grid.last_error();
  EXPECT_EQ(grid.getNx(), 3);
  EXPECT_EQ(grid.getNy(), 4);
  EXPECT_EQ(grid.getDx(), 10);
  EXPECT_EQ(grid.getDy(), 20);
  // Columns from the top row: (0,3) (0,2) (0,1) (0,0), (1,3) ... ; null -99999, written
  // "-99999.0" and "-99999", is undefined both times.
  const RealList expected = {1, 5, 7,      // j = 0
                             2, 6, -1,     // j = 1
                             3, 1e30, 1e30,  // j = 2
                             4, -5, 8};    // j = 3
  EXPECT_EQ(grid.get_values(), expected);
}

// Regression: a null value written in another form in the data ("10000000000.0000" for a
// declared 1e+10) was read as a value.
TEST(GridRealCps3, NullValuesAreComparedAsNumbers)
{
  ScratchDir dir;
  std::string text = with_line(BASE, "FSASCI", "FSASCI 0 1 COMPUTED 0 1e+10");
  text = with_line(text, "3 2 1", "3 2 1 13 12 11 23 10000000000.0000 21 33 32 1.0E10");
  GridReal grid;
  ASSERT_TRUE(grid.read_cps3(write_text(dir, "n.cps", text))) << grid.last_error();
  EXPECT_EQ(grid.get_nb_positive(), 10);
  double value = 0;
  grid.get_at(2, 1, value);
  EXPECT_EQ(value, 1e30);
  grid.get_at(3, 0, value);
  EXPECT_EQ(value, 1e30);
  // Without a sixth FSASCI word the null value is -1.
  text = with_line(BASE, "FSASCI", "FSASCI 0 1 COMPUTED 0");
  text = with_line(text, "3 2 1", "3 2 -1 13 12 11 23 22 21 33 32 31");
  ASSERT_TRUE(grid.read_cps3(write_text(dir, "m.cps", text)));
  grid.get_at(0, 0, value);
  EXPECT_EQ(value, 1e30);
}

TEST(GridRealCps3, NullNodesAreWrittenBackAsNA)
{
  GridReal grid;
  ASSERT_TRUE(grid.read(test_data("cps3_v0.cps")));
  ScratchDir dir;
  ASSERT_TRUE(grid.write(dir.path("back.txt"), nullptr, GFF_UNDEFINED));
  EXPECT_EQ(read_file(dir.path("back.txt")), "1\n2\n3\n11\n12\n13\n21\nNA\n23\n31\n32\n33\n");
}

TEST(GridRealCps3, ThreeDimensionalFile)
{
  ScratchDir dir;
  GridReal grid;
  ASSERT_TRUE(grid.read_cps3(write_text(dir, "b.cps", CPS3_BASE_3D))) << grid.last_error();
  EXPECT_TRUE(grid.is3D());
  EXPECT_EQ(grid.getNx(), 2);
  EXPECT_EQ(grid.getNy(), 3);
  EXPECT_EQ(grid.getNz(), 2);
  EXPECT_EQ(grid.getDz(), 10);
  EXPECT_EQ(grid.getZLoc(), -50);
  EXPECT_EQ(grid.get_values(), (RealList{1, 4, 2, 5, 3, 6, 7, 9, 8, 9, 1e30, 9}));
}

TEST(GridRealCps3, ReaderMessages)
{
  const std::string xy = "could not find X & Y consistent limits:\n";
  struct Case {
    const char* name;
    const char* key;
    const char* line;
    std::string message;
    std::string base = BASE;
  };
  const Case cases[] = {
      {"no FSASCI", "FSASCI", "", "could not find FSASCI keyword"},
      {"quoted COMPUTED", "FSASCI", "FSASCI 0 1 \"COMPUTED \" 0 1e+10",
       "could not determine version (number after COMPUTED)"},
      {"null word", "FSASCI", "FSASCI 0 1 COMPUTED 0 none",
       "could not read the null value (word 6 of FSASCI)"},
      {"no FSATTR", "FSATTR", "", "could not find FSATTR keyword"},
      {"no FSLIMI", "FSLIMI", "",
       xy + "  XMIN = 0\n  XMAX = 0\n  YMIN = 0\n  YMAX = 0"},
      {"x reversed", "FSLIMI", "FSLIMI 160 100 200 220 1 33",
       xy + "  XMIN = 160\n  XMAX = 100\n  YMIN = 200\n  YMAX = 220"},
      {"y word", "FSLIMI", "FSLIMI 100 160 200 top 1 33",
       xy + "  XMIN = 100\n  XMAX = 160\n  YMIN = 200\n  YMAX = 0"},
      {"four limits", "FSLIMI", "FSLIMI 100 160 200 220",
       "FSLIMI holds no value limits (6 or 8 numbers expected)"},
      {"five limits", "FSLIMI", "FSLIMI 100 160 200 220 1",
       "FSLIMI holds no value limits (6 or 8 numbers expected)"},
      {"z reversed", "FSLIMI", "FSLIMI 100 160 200 220 5 5 1 33",
       "could not find Z consistent limits:\n  ZMIN = 5\n  ZMAX = 5"},
      {"values reversed", "FSLIMI", "FSLIMI 100 160 200 220 33 1",
       "could not find Value consistent limits:\n  VMIN = 33\n  VMAX = 1"},
      {"no FSNROW", "FSNROW", "", "The grid size is not correct:\n  NX = 0\n  NY = 0"},
      {"one row", "FSNROW", "FSNROW 1 4", "The grid size is not correct:\n  NX = 4\n  NY = 1"},
      {"too many", "FSNROW", "FSNROW 3 5001",
       "The grid size is not correct:\n  NX = 5001\n  NY = 3"},
      {"no FSXINC", "FSXINC", "", "Bad grid lags:\n  LAGX = 0\n  LAGY = 0"},
      {"zero lag", "FSXINC", "FSXINC 0 20", "Bad grid lags:\n  LAGX = 20\n  LAGY = 0"},
      {"lags disagree", "FSXINC", "FSXINC 15 15",
       "Bad grid lags: FSXINC agrees with FSLIMI in neither order:\n  FSXINC = 15 15\n"
       "  LAGX from FSLIMI = 20\n  LAGY from FSLIMI = 10"},
      {"no MSMODL", "->MSMODL", "", "keyword 'MSMODL' not found!"},
      {"one value short", "3 2 1", "3 2 1 13 12 11 23 22 21 33 32",
       "wrong number of values!\nWe read 11 values (12 expected)."},
      {"a word stops", "3 2 1", "3 2 1 13 x", "wrong number of values!\nWe read 4 values (12 "
                                              "expected)."},
      // 3D files name the third count and lag too (version 1: x, y, z).
      {"3D one layer", "FSNROW", "FSNROW 2 3 1",
       "The grid size is not correct:\n  NX = 2\n  NY = 3\n  NZ = 1", CPS3_BASE_3D},
      {"3D zero lag", "FSXINC", "FSXINC 10 10 0",
       "Bad grid lags:\n  LAGX = 10\n  LAGY = 10\n LAGZ = 0", CPS3_BASE_3D},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string text = with_line(c.base, c.key, c.line);
    ASSERT_NE(text, c.base) << c.name;
    GridReal grid(1., 1., 2, 2, 0., 0., 5.);
    EXPECT_FALSE(grid.read_cps3(write_text(dir, "case.cps", text))) << c.name;
    EXPECT_EQ(grid.last_error(), "Invalid CPS3 file: " + c.message) << c.name;
  }
  GridReal grid;
  EXPECT_FALSE(grid.read_cps3(dir.path("missing.cps")));
  EXPECT_EQ(grid.last_error(), "Cannot read grid file " + dir.path("missing.cps"));
}

TEST(GridRealCps3, FailuresAndTheStateTheyLeave)
{
  ScratchDir dir;
  GridReal grid(1., 1., 2, 2, 0., 0., 5.);
  // A header failure, or values too few for the file to hold the declared nodes: unchanged.
  EXPECT_FALSE(grid.read_cps3(write_text(dir, "h.cps", with_line(BASE, "FSATTR", ""))));
  EXPECT_EQ(grid.get_values(), RealList(4, 5));
  EXPECT_EQ(grid.getDx(), 1);
  EXPECT_FALSE(grid.read_cps3(write_text(dir, "s.cps", with_line(BASE, "3 2 1", "3 2 1 13"))));
  EXPECT_EQ(grid.last_error(),
            "Invalid CPS3 file: wrong number of values!\nWe read 4 values (12 expected).");
  EXPECT_EQ(grid.get_values(), RealList(4, 5));
  // Room for the nodes but too few values: the new geometry with the values read.
  EXPECT_FALSE(grid.read_cps3(write_text(dir, "c.cps", with_line(BASE, "3 2 1",
                                                                 "3 2 1 13 x                  "))));
  EXPECT_EQ(grid.last_error(),
            "Invalid CPS3 file: wrong number of values!\nWe read 4 values (12 expected).");
  EXPECT_EQ(grid.getNx(), 4);
  EXPECT_EQ(grid.getDx(), 20);
  EXPECT_EQ(grid.get_values(),
            (RealList{1, 1e30, 1e30, 1e30, 2, 1e30, 1e30, 1e30, 3, 13, 1e30, 1e30}));
}

TEST(GridRealCps3, HugeDeclaredSizeIsRefusedBeforeAnyAllocation)
{
  ScratchDir dir;
  std::string text = with_line(BASE, "FSLIMI", "FSLIMI 0 4999 0 4999 0 4999 1 33");
  text = with_line(text, "FSNROW", "FSNROW 5000 5000 5000");
  text = with_line(text, "FSXINC", "FSXINC 1 1 1");
  GridReal grid(1., 1., 2, 2, 0., 0., 5.);
  EXPECT_FALSE(grid.read_cps3(write_text(dir, "huge.cps", text)));
  EXPECT_EQ(grid.last_error(),
            "Invalid CPS3 file: wrong number of values!\nWe read 12 values (125000000000 "
            "expected).");
  EXPECT_EQ(grid.get_values(), RealList(4, 5));
}
