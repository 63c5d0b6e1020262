#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "PointsSet.hpp"

namespace {

const char* const POINTS_SET_SOURCE = "src/kernel/PointsSet.cpp";

const std::string HEADER =
    "N_DIMENSIONS=3D\nN_POINTS=2\nN_VARIABLES=1\nVAR1_NAME=Age\n~Ascii\n";

// A set whose names and columns disagree, as only a broken subclass can make it.
struct BrokenSet : PointsSet {
  BrokenSet() { _names.push_back("orphan"); }
};

// A set whose second point has no auxiliary value, as only a subclass can make it.
struct ShortColumnSet : PointsSet {
  ShortColumnSet()
  {
    add(1, 2, 3, {7});
    add(4, 5, 6, {8});
    _v[0].pop_back();
  }
};

}  // namespace

TEST(PointsSet, ReadsTheFixture)
{
  PointsSet set;
  ASSERT_TRUE(set.read(test_data("points_3d.txt"))) << set.last_error();
  ASSERT_EQ(set.size(), 2);
  EXPECT_TRUE(set.has_elevations());
  EXPECT_EQ(set.names(), std::vector<std::string>{"Age"});
  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  ASSERT_TRUE(set.get_at(1, x, y, z, aux));
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 21);
  EXPECT_EQ(z, 6);
  EXPECT_EQ(aux, std::vector<double>{101});
  ASSERT_TRUE(set.get_at(0, x, y, z, aux));
  EXPECT_EQ(aux, std::vector<double>{100});
}

TEST(PointsSet, ColumnsOfAuxiliaryValues)
{
  PointsSet set;
  set.set_name(2, "Third");  // creates three columns
  EXPECT_EQ(set.names(), (std::vector<std::string>{"V1", "V2", "Third"}));
  set.clear();
  set.set_name(0, "Facies");
  set.set_name(1, "Age");
  for (int n = 0; n < 3; ++n) set.add(n, 10 + n, 100 + n, {1.0 * n, 10.0 * n});
  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  ASSERT_TRUE(set.get_at(2, x, y, z, aux));
  EXPECT_EQ(aux, (std::vector<double>{2, 20}));
  // A column created by a later point holds 1e30 for the earlier ones.
  set.add(6, 6, 6, {1, 2, 3});
  ASSERT_TRUE(set.get_at(0, x, y, z, aux));
  EXPECT_EQ(aux, (std::vector<double>{0, 0, 1e30}));
  EXPECT_EQ(set.names()[2], "V3");
}

// Regression: a point added with fewer values than columns left those columns one value short,
// so that the values of every later point landed on the point before it.
TEST(PointsSet, ShortPointKeepsLaterValuesOnTheirPoints)
{
  PointsSet set;
  set.add(0, 0, 0, {1, 2});
  set.add(1, 1, 1, {3});
  set.add(2, 2, 2, {4, 5});
  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  ASSERT_TRUE(set.get_at(1, x, y, z, aux));
  EXPECT_EQ(aux, (std::vector<double>{3, 1e30}));
  ASSERT_TRUE(set.get_at(2, x, y, z, aux));
  EXPECT_EQ(aux, (std::vector<double>{4, 5}));
}

TEST(PointsSet, GetAtOutOfRangeAndWithoutElevations)
{
  PointsSet set;
  set.add(1, 2, 1e30, {});
  EXPECT_FALSE(set.has_elevations());
  double x = 9, y = 9, z = 9;
  EXPECT_FALSE(set.get_at(0, x, y, z));  // no elevations: false at once, nothing written
  EXPECT_EQ(z, 9);
  EXPECT_TRUE(set.get_at(0, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_FALSE(set.get_at(1, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(set.get_at(0).get_elevation(), 1e30);
  const Point3D outside = set.get_at(-1);
  EXPECT_EQ(outside.get_abscissa(), 1e30);
  EXPECT_EQ(outside.get_elevation(), 1e30);
}

// Regression: a point without elevation in a set with elevations (or the reverse) left the
// elevations out of line with the points, and reading past their end.
TEST(PointsSet, ElevationsStayInLineWithThePoints)
{
  PointsSet set;
  set.add(0, 0, 1e30, {});
  set.add(1, 1, 5, {});
  set.add(2, 2, 1e30, {});
  ASSERT_TRUE(set.has_elevations());
  EXPECT_EQ(set.get_at(0).get_elevation(), 1e30);
  EXPECT_EQ(set.get_at(1).get_elevation(), 5);
  EXPECT_EQ(set.get_at(2).get_elevation(), 1e30);
  ScratchDir dir;
  ASSERT_TRUE(set.write(dir.path("p.txt"), "Mixed"));
  PointsSet read;
  ASSERT_TRUE(read.read(dir.path("p.txt"))) << read.last_error();
  EXPECT_EQ(read.get_at(1).get_elevation(), 5);
  EXPECT_EQ(read.get_at(2).get_elevation(), 1e30);
}

TEST(PointsSet, WritesTheFileLayout)
{
  PointsSet set;
  set.set_name(0, "Age");
  set.add(10, 20, 5, {100});
  set.add(11.5, 21, 6, {101});
  ScratchDir dir;
  ASSERT_TRUE(set.write(dir.path("p.txt"), "Deposits"));
  const std::string rule = "# " + std::string(69, '=') + "\n";
  EXPECT_EQ(read_file(dir.path("p.txt")),
            rule + "# Deposits saved by Tarvo\n# \n# Dimension of points set (2D or 3D)\n"
                   "N_DIMENSIONS=3D\n# Number of points\nN_POINTS=2\n# Auxiliary variables\n"
                   "N_VARIABLES=1\nVAR1_NAME=Age\n" +
                rule + "~Ascii\n10 20 5 100 \n11.5 21 6 101 \n");
}

// Regression: coordinates were written with 6 significant digits and lost their metres.
TEST(PointsSet, CoordinatesAndValuesRoundTripExactly)
{
  PointsSet set;
  set.set_name(0, "Age");
  set.set_name(1, "Thick");
  set.add(1234567.89, 7654321.25, -1234.5678, {0.1 + 0.2, 1e-7});
  set.add(-0.000123456789, 1e30 / 3, 0, {1e30, -5});
  ScratchDir dir;
  ASSERT_TRUE(set.write(dir.path("p.txt"), "Exact"));
  PointsSet read;
  ASSERT_TRUE(read.read(dir.path("p.txt"))) << read.last_error();
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read.names(), set.names());
  for (int i = 0; i < 2; ++i) {
    double x1, y1, z1, x2, y2, z2;
    std::vector<double> a1, a2;
    ASSERT_TRUE(set.get_at(i, x1, y1, z1, a1));
    ASSERT_TRUE(read.get_at(i, x2, y2, z2, a2));
    EXPECT_EQ(x1, x2) << i;
    EXPECT_EQ(y1, y2) << i;
    EXPECT_EQ(z1, z2) << i;
    EXPECT_EQ(a1, a2) << i;
  }
}

// Regression: a set without elevations was written as 3D and could not be read back.
TEST(PointsSet, SetWithoutElevationsRoundTrips)
{
  PointsSet set;
  set.set_name(0, "Width");
  set.add(1.5, 2.5, 1e30, {30});
  set.add(3.5, 4.5, 1e30, {40});
  ScratchDir dir;
  ASSERT_TRUE(set.write(dir.path("p.txt"), "Flat"));
  EXPECT_NE(read_file(dir.path("p.txt")).find("N_DIMENSIONS=2D\n"), std::string::npos);
  PointsSet read;
  ASSERT_TRUE(read.read(dir.path("p.txt"))) << read.last_error();
  EXPECT_FALSE(read.has_elevations());
  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  ASSERT_TRUE(read.get_at(1, x, y, z, aux));
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(y, 4.5);
  EXPECT_EQ(aux, std::vector<double>{40});
}

TEST(PointsSet, TwoDimensionalFileSkipsTheThirdField)
{
  ScratchDir dir;
  PointsSet set;
  const std::string text = "N_DIMENSIONS=2D\nN_POINTS=1\nN_VARIABLES=1\nVAR1_NAME=Age\n~Ascii\n"
                           "10 20 5 100\n";
  ASSERT_TRUE(set.read(write_text(dir, "p.txt", text))) << set.last_error();
  EXPECT_FALSE(set.has_elevations());
  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  EXPECT_FALSE(set.get_at(0, x, y, z));
  ASSERT_TRUE(set.get_at(0, x, y, z, aux));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(aux, std::vector<double>{100});
}

TEST(PointsSet, ReaderMessages)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"no dimension", "N_POINTS=2\n~Ascii\n1 2 3\n", "Error while parsing N_DIMENSIONS"},
      {"dimension 4D", "N_DIMENSIONS=4D\nN_POINTS=2\n",
       "Invalid value for N_DIMENSIONS: should be 2D or 3D"},
      {"no points", "N_DIMENSIONS=3D\n", "Error while parsing N_POINTS"},
      {"points word", "N_DIMENSIONS=3D\nN_POINTS=two\n", "Error while parsing N_POINTS"},
      {"zero points", "N_DIMENSIONS=3D\nN_POINTS=0\n", "Invalid value for N_POINTS: should be > 0 "},
      {"second name missing", "N_DIMENSIONS=3D\nN_POINTS=1\nN_VARIABLES=2\nVAR1_NAME=A\n",
       "Error while parsing VAR2_NAME"},
      {"no section", "N_DIMENSIONS=3D\nN_POINTS=1\n1 2 3\n",
       "Error when loading the points set: can't find 'Ascii' section"},
      {"three points announced", "N_DIMENSIONS=3D\nN_POINTS=3\nN_VARIABLES=1\nVAR1_NAME=Age\n"
                                 "~Ascii\n10 20 5 100\n11 21 6 101\n",
       "Input points set file has not enough samples"},
      {"word in field 2", HEADER + "10 y 5 100\n11 21 6 101\n",
       "Wrong line format for point#0:\n10 y 5 100"},
      {"value missing", HEADER + "10 20 5 100\n11 21 6\n",
       "Wrong line format for point#1:\n11 21 6"},
      {"trailing garbage", HEADER + "10 20 5 100\n11 21 6 101x\n",
       "Wrong line format for point#1:\n11 21 6 101x"},
  };
  for (const Case& c : cases) {
    PointsSet set;
    EXPECT_FALSE(set.read(write_text(dir, "p.txt", c.text))) << c.name;
    EXPECT_EQ(set.last_error(), c.message) << c.name;
  }
  PointsSet set;
  EXPECT_FALSE(set.read(dir.path("missing.txt")));
  EXPECT_EQ(set.last_error(), "Unable to read points set from file " + dir.path("missing.txt"));
  // What was read before the failure stays.
  set.read(write_text(dir, "p.txt", HEADER + "10 20 5 100\n11 21 6\n"));
  EXPECT_EQ(set.size(), 1);
  EXPECT_EQ(set.names(), std::vector<std::string>{"Age"});
}

TEST(PointsSet, ExtraRowsAndFieldsAreIgnored)
{
  ScratchDir dir;
  PointsSet set;
  ASSERT_TRUE(set.read(write_text(dir, "p.txt", HEADER + "10 20 5 100 7 8\n11 21 6 101\n12 22 7 102\n")));
  EXPECT_EQ(set.size(), 2);
}

TEST(PointsSet, HugeDeclaredCountsAreReadQuickly)
{
  // Two billion points or variables announced: nothing is sized from them.
  ScratchDir dir;
  PointsSet set;
  EXPECT_FALSE(set.read(write_text(dir, "p.txt", "N_DIMENSIONS=3D\nN_POINTS=2000000000\n"
                                                 "N_VARIABLES=0\n~Ascii\n1 2 3\n")));
  EXPECT_EQ(set.last_error(), "Input points set file has not enough samples");
  EXPECT_FALSE(set.read(write_text(dir, "v.txt", "N_DIMENSIONS=3D\nN_POINTS=1\n"
                                                 "N_VARIABLES=2000000000\nVAR1_NAME=A\n")));
  EXPECT_EQ(set.last_error(), "Error while parsing VAR2_NAME");
}

TEST(PointsSet, WriterFailures)
{
  ScratchDir dir;
  ShortColumnSet set;
  const std::string path = dir.path("p.txt");
  EXPECT_FALSE(set.write(path, "T"));
  EXPECT_EQ(set.last_error(), "Cannot write point #1 to file " + path);
  EXPECT_NE(read_file(path).find("~Ascii\n1 2 3 7 \n"), std::string::npos);  // rows before stay
  const std::string missing = dir.path("no_such_dir/p.txt");
  EXPECT_FALSE(set.write(missing, "T"));
  EXPECT_EQ(set.last_error(), "Cannot open PointsSet file " + missing + ": No such file or directory");
  // The copy keeps the last error.
  EXPECT_EQ(PointsSet(set).last_error(), set.last_error());
}

TEST(PointsSet, WriteOnAFullDeviceIsReported)
{
  // A device that accepts the opening but no byte: the lost rows are reported, not hidden.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PointsSet set;
  set.add(1, 2, 3, {4});
  EXPECT_FALSE(set.write("/dev/full", "Full"));
  EXPECT_EQ(set.last_error(), "Cannot write PointsSet file /dev/full: No space left on device");
}

TEST(PointsSet, NamesAndColumnsOutOfStepBreakTheInvariant)
{
  BrokenSet set;
  EXPECT_TRUE(
      ThrowsInvariant([&] { set.fix_aux(0); }, "n_aux == (QV_int)_v.size()", POINTS_SET_SOURCE));
}

TEST(PointsSet, EmptySetWritesItsHeaderOnly)
{
  ScratchDir dir;
  const PointsSet set;
  ASSERT_TRUE(set.write(dir.path("e.txt"), "Empty"));
  const std::string content = read_file(dir.path("e.txt"));
  EXPECT_EQ(content.substr(content.size() - 7), "~Ascii\n");
  PointsSet read;
  EXPECT_FALSE(read.read(dir.path("e.txt")));
  EXPECT_EQ(read.last_error(), "Invalid value for N_POINTS: should be > 0 ");
}

TEST(PointsSet, ReaderRefusesWhatItCannotReadThrough)
{
  // Regression: NEW_CL_FILE = /dev/zero never returned. Lines are capped at 65536 characters;
  // what is not a regular file is refused before it is opened. Each case runs in a child bounded
  // in time and memory. HEADER fills lines 1 to 5, the rows lines 6 and 7.
  ScratchDir dir;
  const std::string file = dir.path("p.txt");
  const std::string rows = "10 20 5 100\n11 21 6 101\n";
  auto cause = [](int line) {
    return ": line " + std::to_string(line) + " longer than 65536 characters";
  };
  struct Case {
    std::string name;
    std::string path;
    std::string text;     // written to path when not empty
    std::string message;  // empty: read, two points
  };
  std::vector<Case> cases = {
      {"comment line at the cap", file, HEADER + rows + comment_line(65536), ""},
      {"line of one megabyte", file, std::string(1 << 20, 'N') + "\n" + HEADER + rows,
       "Error while parsing N_DIMENSIONS" + cause(1)},
      // The one pass over the names meets the line: the section is no longer found.
      {"comment line over the cap after the rows", file, HEADER + rows + comment_line(65537),
       "Error when loading the points set: can't find 'Ascii' section" + cause(8)},
  };
  for (auto const& [name, path] : hostile_rows(hostile_paths(dir)))
    cases.push_back(
        {name, path, "", "Unable to read points set from file " + path + ": not a regular file"});
  for (Case const& c : cases) {
    if (!c.text.empty()) write_text(c.path, c.text);
    const std::string outcome = run_bounded([&c] {
      PointsSet set;
      return set.read(c.path) ? "read " + std::to_string(set.size()) : set.last_error();
    });
    EXPECT_EQ(outcome, c.message.empty() ? "read 2" : c.message) << c.name;
  }
}
