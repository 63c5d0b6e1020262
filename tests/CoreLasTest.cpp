#include <gtest/gtest.h>

#include <string>

#include "Core.hpp"
#include "Fixtures.hpp"
#include "QvConstants.hpp"

namespace {

// An LAS file from 100 m down to 102 m every 0.5 m, with these rows.
std::string las(std::string const& well, std::string const& data_rows)
{
  return "~Version Information\n VERS. 2.0 : CWLS\n" + well +
         "~Curve Information\n DEPT.M : DEPTH\n~A DEPTH LITH\n" + data_rows;
}
const std::string well_block =
    "~Well Information\n STRT.M 100.0 : START\n STOP.M 102.0 : STOP\n STEP.M 0.5 : STEP\n"
    " NULL. -999.25 : NULL\n";
const std::string regular_rows = "100.0 sand\n100.5 shale\n101.0 sand\n101.5 sand\n102.0 sand\n";

}  // namespace

TEST(Core, LasLogGivesItsHeadAndSamples)
{
  Core core(1, 2, 3);
  ASSERT_TRUE(core.read_las_facies(test_data("well_log.las"))) << core.last_error;
  // Head −STRT + STEP/2 = −99.75; five samples of 0.5 m centred on the rows' depths.
  EXPECT_EQ(core.top(), Point3D(1, 2, -99.75));
  ASSERT_EQ(core.samples().size(), 5u);
  EXPECT_EQ(core.samples()[0].zbot(), -100.25);
  EXPECT_EQ(core.bottom_elevation(), -102.25);
  for (CoreSample const& s : core.samples()) {
    EXPECT_EQ(s.height(), 0.5);
    EXPECT_EQ(s.length(), 0.5);
    EXPECT_EQ(s.facies(), FACIES_UDF_ID);
    EXPECT_EQ(s.age(), 0u);
    EXPECT_EQ(s.granulo(), 0);
    EXPECT_EQ(s.value(), 1e30);
  }
  EXPECT_EQ(core.samples()[1].attribute(), "shale");
  EXPECT_EQ(core.samples()[1].code(), "shale");
  // The NULL text marks a missing value, compared as text: -999.2500 is another text.
  EXPECT_EQ(core.samples()[2].attribute(), "Undefined");
  EXPECT_EQ(core.samples()[2].code(), "-999.25");
  EXPECT_EQ(core.samples()[4].attribute(), "-999.2500");
  EXPECT_TRUE(core.is_vertical());
  EXPECT_FALSE(core.is_standard());
}

TEST(Core, LasLogNeedsItsTrajectory)
{
  // The log reader alone leaves a vertical hole under the head location the core had, elevations
  // the negated depths.
  Core log(5, 7, 3);
  ASSERT_TRUE(log.read_las_facies(test_data("well_log.las"))) << log.last_error;
  EXPECT_EQ(log.top(), Point3D(5, 7, -99.75));
  EXPECT_TRUE(log.is_vertical());
  EXPECT_FALSE(log.is_standard());
  ASSERT_EQ(log.samples().size(), 5u);
  EXPECT_EQ(log.bottom(), Point3D(5, 7, -102.25));
  for (CoreSample const& s : log.samples()) {
    EXPECT_EQ(s.location(), Point2D(5, 7));
    EXPECT_EQ(s.height(), 0.5);
  }
  // Reading the well needs the trajectory: the log holds depths only, and nothing else says
  // where the hole is. An empty name fails, as does a missing file; the format detection leads
  // there too.
  struct Case {
    char const* name;
    std::string trajectory;
    std::string error;
  };
  const std::string missing = test_data("no_such_trajectory");
  const std::vector<Case> cases = {
      {"no trajectory named", "", "Cannot read trajectory file : no file name"},
      {"missing trajectory", missing, "Cannot read trajectory file " + missing},
  };
  for (Case const& c : cases) {
    Core core(5, 7, 3);
    EXPECT_FALSE(core.read_las(test_data("well_log.las"), c.trajectory)) << c.name;
    EXPECT_EQ(core.last_error, c.error) << c.name;
    Core by_format(5, 7, 3);
    EXPECT_FALSE(by_format.read(test_data("well_log.las"), c.trajectory)) << c.name;
    EXPECT_EQ(by_format.last_error, c.error) << c.name;
  }
  Core unnamed;
  EXPECT_FALSE(unnamed.project_las(""));
  EXPECT_EQ(unnamed.last_error, "Cannot read trajectory file : no file name");
}

TEST(Core, ProjectOnAVerticalTrajectory)
{
  Core core;
  ASSERT_TRUE(core.read_las(test_data("well_log.las"), test_data("trajectory_vertical.txt")))
      << core.last_error;
  EXPECT_EQ(core.top(), Point3D(500, 600, -99.75));
  EXPECT_TRUE(core.is_vertical());
  for (CoreSample const& s : core.samples()) {
    EXPECT_EQ(s.location(), Point2D(500, 600));
    EXPECT_EQ(s.height(), 0.5);
  }
  EXPECT_EQ(core.samples()[0].zbot(), -100.25);
}

TEST(Core, ProjectOnADeviatedTrajectoryWithColumnsInAnyOrder)
{
  Core core;
  ASSERT_TRUE(core.read_las(test_data("well_log.las"), test_data("trajectory_deviated.txt")))
      << core.last_error;
  // Depth D lies at (0.8 D, 0, −0.6 D): head at D = 99.75, first bottom at D = 100.25.
  EXPECT_NEAR(core.top_location().get_abscissa(), 79.8, 1e-9);
  EXPECT_NEAR(core.top_elevation(), -59.85, 1e-9);
  CoreSample const& first = core.samples()[0];
  EXPECT_NEAR(first.location().get_abscissa(), 80.2, 1e-9);
  EXPECT_NEAR(first.zbot(), -60.15, 1e-9);
  EXPECT_NEAR(first.height(), 0.3, 1e-9);  // 0.6 × 0.5
  EXPECT_EQ(first.length(), 0.5);          // the depth interval stays
  EXPECT_FALSE(core.is_vertical());
}

TEST(Core, StationOnASampleBottomPlacesItExactly)
{
  Core core;
  ASSERT_TRUE(
      core.read_las(test_data("well_log.las"), test_data("trajectory_station_on_bottom.txt")))
      << core.last_error;
  EXPECT_EQ(core.samples()[0].location(), Point2D(10, 0));
  EXPECT_EQ(core.samples()[0].zbot(), -100);
}

TEST(Core, ReadPicksTheReaderFromTheContent)
{
  ScratchDir dir;
  // An LAS log named like a keyword well file and the reverse.
  write_text(dir.path("log.tvk"), read_file(test_data("well_log.las")));
  write_text(dir.path("well.las"), read_file(test_data("well_vertical.tvk")));
  EXPECT_EQ(Core::get_format(dir.path("log.tvk")), WFF_LAS);
  EXPECT_EQ(Core::get_format(dir.path("well.las")), WFF_TVK);
  Core log;
  ASSERT_TRUE(log.read(dir.path("log.tvk"), test_data("trajectory_vertical.txt")));
  EXPECT_FALSE(log.is_standard());
  EXPECT_EQ(log.samples().size(), 5u);
  Core well;
  ASSERT_TRUE(well.read(dir.path("well.las"), "no trajectory needed"));
  EXPECT_TRUE(well.is_standard());
  EXPECT_EQ(well.samples().size(), 2u);

  Core other;
  EXPECT_FALSE(other.read(test_data("well_keywords_only.txt"), ""));
  EXPECT_EQ(other.last_error,
            "Error: unknown well file format in file " + test_data("well_keywords_only.txt"));
  EXPECT_FALSE(other.read(test_data("no_such_well"), ""));
  EXPECT_EQ(other.last_error, "Cannot read well file " + test_data("no_such_well"));
  // A failed log read does not go on to the trajectory.
  write_text(dir.path("bad.las"), las(well_block, "100.0\n"));
  EXPECT_FALSE(other.read(dir.path("bad.las"), test_data("trajectory_vertical.txt")));
  EXPECT_EQ(other.last_error.rfind("Error: attribute is not a valid string in file ", 0), 0u);
}

TEST(Core, FormatDetection)
{
  EXPECT_EQ(Core::get_format(test_data("well_log.las")), WFF_LAS);
  EXPECT_EQ(Core::get_format(test_data("well_tvk_no_version.txt")), WFF_TVK);
  Core tvk;
  EXPECT_TRUE(tvk.read(test_data("well_tvk_no_version.txt"), "")) << tvk.last_error;
  EXPECT_EQ(Core::get_format(test_data("well_keywords_only.txt")), WFF_UNDEFINED);
  EXPECT_EQ(Core::get_format(test_data("no_such_file")), WFF_UNDEFINED);
  EXPECT_EQ(Core::get_format_label(WFF_TVK), "TVK");
  EXPECT_EQ(Core::get_format_label(WFF_LAS), "LAS");
  EXPECT_EQ(Core::get_format_label(WFF_UNDEFINED), "UNDEFINED");
  // 2 is no format yet a value the enumeration holds (7 lay outside its range).
  EXPECT_EQ(Core::get_format_label(static_cast<WellFileFormat>(2)), "UNDEFINED");

  std::string name;
  EXPECT_TRUE(Core::get_name(test_data("well_log.las"), test_data("well_log.las"), name));
  EXPECT_EQ(name, "W-1");
  EXPECT_TRUE(Core::get_name(test_data("well_vertical.tvk"), "W2", name));
  EXPECT_EQ(name, "W2");
  EXPECT_FALSE(Core::get_name(test_data("well_keywords_only.txt"), "W3", name));
  EXPECT_EQ(name, "??");
  EXPECT_FALSE(Core::get_name(test_data("well_log.las"), test_data("no_such_file"), name));
  EXPECT_EQ(name, "??");
}

TEST(Core, ReadLasFailures)
{
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // the file name follows
    const char* row;      // then a newline and this row, when not null
  };
  // The well section with the line of a mnemonic replaced (removed when line is empty).
  auto well_with = [](std::string const& mnemonic, std::string const& line) {
    return with_line(well_block, " " + mnemonic + ".", line);
  };
  const Case cases[] = {
      {"no well section", "~Version\n~Curve\n~A\n100 sand\n",
       "Error when parsing input file. Well section was not found in file ", nullptr},
      {"no STRT", las(well_with("STRT", ""), regular_rows),
       "Error when parsing STRT in file ", nullptr},
      {"no STOP", las(well_with("STOP", ""), regular_rows),
       "Error when parsing STOP in file ", nullptr},
      {"decreasing depths", las(well_with("STOP", " STOP.M 99.5 : STOP"), regular_rows),
       "Error: STRT > STOP in file ", nullptr},
      {"no STEP", las(well_with("STEP", ""), regular_rows),
       "Error when parsing STEP in file ", nullptr},
      {"zero STEP", las(well_with("STEP", " STEP.M 0.0000 : STEP"), regular_rows),
       "Error: STEP must be greater than 0.01m in file ", nullptr},
      {"negative STEP", las(well_with("STEP", " STEP.M -0.5 : STEP"), regular_rows),
       "Error: STEP must be greater than 0.01m in file ", nullptr},
      {"no NULL", las(well_with("NULL", ""), regular_rows),
       "Error when parsing NULL in file ", nullptr},
      {"no data section", "~Version\n" + well_block + "~Curve\n",
       "Error when parsing input file. Ascii section was not found in file ", nullptr},
      {"irregular row", las(well_block, "100.0 sand\n100.7 sand\n"),
       "Error: well is not regular in well ", "100.7 sand"},
      {"first row off STRT", las(well_block, "100.5 sand\n"), "Error: well is not regular in well ",
       "100.5 sand"},
      {"rows going up", las(well_block, "100.0 sand\n99.5 sand\n"),
       "Error: increasing elevation forbidden in well ", "99.5 sand"},
      {"row without attribute", las(well_block, "100.0\n"),
       "Error: attribute is not a valid string in file ", "100.0"},
      {"attribute ??", las(well_block, "100.0 ??\n"),
       "Error: attribute is not a valid string in file ", "100.0 ??"},
      {"depth not a number", las(well_block, "top sand\n"), "Error: depth is not a number in file ",
       "top sand"},
      {"no rows", las(well_block, ""), "Error: no deposits read", nullptr},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    const std::string path = dir.path("log.las");
    write_text(path, c.text);
    Core core;
    EXPECT_FALSE(core.read_las_facies(path)) << c.name;
    std::string expected = c.message;
    if (expected != "Error: no deposits read") expected += path;
    if (c.row) expected += std::string("\n") + c.row;
    EXPECT_EQ(core.last_error, expected) << c.name;
  }
  // A step of exactly one centimetre is accepted; rows stopping short of STOP are read as they
  // come.
  write_text(dir.path("fine.las"),
             las(well_with("STEP", " STEP.M 0.01 : STEP"), "100.0 a\n100.01 b\n"));
  Core fine;
  EXPECT_TRUE(fine.read_las_facies(dir.path("fine.las"))) << fine.last_error;
  EXPECT_EQ(fine.samples().size(), 2u);
  Core missing;
  EXPECT_FALSE(missing.read_las_facies(dir.path("none.las")));
  EXPECT_EQ(missing.last_error, "Cannot read well file " + dir.path("none.las"));
}

TEST(Core, ProjectLasFailures)
{
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // the trajectory's name follows
    const char* station;  // then a newline and this station, when not null
  };
  const Case cases[] = {
      {"no header", "# only a comment\n", "Cannot read column headers in trajectory file ",
       nullptr},
      {"three columns", "MD X Y\n0 0 0\n", "Not enough columns in trajectory file ", nullptr},
      {"no Z column", "MD X Y W\n0 0 0 0\n",
       "Missing required columns (MD, X, Y Z) in trajectory file ", nullptr},
      {"first station below the top", "MD X Y Z\n100 0 0 -100\n200 0 0 -200\n",
       "Error: Wrong first MD in trajectory file ", nullptr},
      {"ends above the last sample", "MD X Y Z\n0 0 0 0\n101 0 0 -101\n",
       "Error: Not enough trajectory data in file ", "101 0 0 -101"},
      {"MD word", "MD X Y Z\nzero 0 0 0\n", "Error: Wrong MD value in trajectory file ",
       "zero 0 0 0"},
      {"X word", "MD X Y Z\n0 east 0 0\n", "Error: Wrong X value in trajectory file ",
       "0 east 0 0"},
      {"Y missing", "MD X Y Z\n0 0\n", "Error: Wrong Y value in trajectory file ", "0 0"},
      {"Z word", "MD X Y Z\n0 0 0 deep\n", "Error: Wrong Z value in trajectory file ",
       "0 0 0 deep"},
      {"MD going back", "MD X Y Z\n0 0 0 0\n50 0 0 -50\n40 0 0 -60\n",
       "Error: Non increasing MD in trajectory file ", "40 0 0 -60"},
      {"MD repeated", "MD X Y Z\n0 0 0 0\n50 0 0 -50\n50.0000005 0 0 -60\n",
       "Error: Consecutive MD too close in trajectory file ", "50.0000005 0 0 -60"},
      // Elevations given as depths (growing downwards) would turn every height negative.
      {"elevation rising", "MD X Y Z\n0 0 0 0\n200 0 0 200\n",
       "Error: elevation does not decrease along the trajectory in file ", "200 0 0 200"},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    const std::string path = dir.path("traj.txt");
    write_text(path, c.text);
    Core core;
    ASSERT_TRUE(core.read_las_facies(test_data("well_log.las")));
    EXPECT_FALSE(core.project_las(path)) << c.name;
    std::string expected = std::string(c.message) + path;
    if (c.station) expected += std::string("\n") + c.station;
    EXPECT_EQ(core.last_error, expected) << c.name;
  }
  Core core;
  ASSERT_TRUE(core.read_las_facies(test_data("well_log.las")));
  EXPECT_FALSE(core.project_las(dir.path("none.txt")));
  EXPECT_EQ(core.last_error, "Cannot read trajectory file " + dir.path("none.txt"));
  // A core without samples needs only the header.
  Core empty(1, 2, 3);
  write_text(dir.path("header.txt"), "md x y z\n");
  EXPECT_TRUE(empty.project_las(dir.path("header.txt")));
  EXPECT_EQ(empty.top(), Point3D(1, 2, 3));
}

TEST(Core, ProjectLasFailureKeepsTheSamplesPlacedSoFar)
{
  // A vertical hole under (7, 0) that ends at 101 m: the head and the samples ending at 100.25 and
  // 100.75 m are placed under it; the sample ending at 101.25 m finds no station and stays under
  // the head location the log reader left, (0, 0), like every sample below it.
  ScratchDir dir;
  const std::string path = write_text(dir, "short.txt", "MD X Y Z\n0 7 0 0\n101 7 0 -101\n");
  Core core;
  ASSERT_TRUE(core.read_las_facies(test_data("well_log.las")));
  EXPECT_FALSE(core.project_las(path));
  EXPECT_EQ(core.last_error, "Error: Not enough trajectory data in file " + path + "\n101 7 0 -101");
  EXPECT_EQ(core.top_location(), Point2D(7, 0));
  ASSERT_EQ(core.samples().size(), 5u);
  const double x[5] = {7, 7, 0, 0, 0};
  for (std::size_t k = 0; k < 5; ++k)
    EXPECT_EQ(core.samples()[k].location(), Point2D(x[k], 0)) << k;
  // Placed: on the hole, (100.25 / 101)·(−101) = −100.25 up to rounding; not placed: the
  // negated depth as read.
  EXPECT_NEAR(core.samples()[0].zbot(), -100.25, 1e-12);
  EXPECT_EQ(core.samples()[2].zbot(), -101.25);
}

TEST(Core, LasReadersRefuseWhatTheyCannotReadThrough)
{
  // Lines are capped at 65536 characters; what is not a regular file is refused before it is
  // opened (a FIFO would block the opening). In las(), the data section line is line 10, the
  // rows begin at line 11.
  ScratchDir dir;
  const std::string over = comment_line(65537);
  const std::string log = dir.path("w.las");
  const std::string trajectory = dir.path("t.txt");
  const std::string stations = "MD X Y Z\n0 500 600 0\n";
  struct Case {
    std::string name;
    std::string log_text;         // written to log unless empty
    std::string trajectory_text;  // written to trajectory unless empty
    std::string log_path;
    std::string trajectory_path;  // empty: none
    std::string message;          // empty: read, 5 samples
  };
  std::vector<Case> cases = {
      {"comment lines at the cap", las(well_block + comment_line(65536), regular_rows),
       comment_line(65536) + stations + "200 500 600 -200\n", log, trajectory, ""},
      {"log of one megabyte line", std::string(1 << 20, 'x'), "", log, "",
       "Error when parsing input file. Well section was not found in file " + log +
           ": line 1 longer than 65536 characters"},
      // The search of the data section under its first name meets the line.
      {"log with a comment over the cap among the rows",
       las(well_block, "100.0 sand\n100.5 shale\n" + over + "101.0 sand\n"), "", log, "",
       "Error when parsing input file. Ascii section was not found in file " + log +
           ": line 13 longer than 65536 characters"},
      {"trajectory with a comment over the cap between its stations", las(well_block, regular_rows),
       stations + over + "200 500 600 -200\n", log, trajectory,
       "Error: Not enough trajectory data in file " + trajectory +
           "\n0 500 600 0: line 3 longer than 65536 characters"},
  };
  for (auto const& [name, path] : hostile_rows(hostile_paths(dir))) {
    cases.push_back({name + " as log", "", "", path, "",
                     "Cannot read well file " + path + ": not a regular file"});
    cases.push_back({name + " as trajectory", "", "", test_data("well_log.las"), path,
                     "Cannot read trajectory file " + path + ": not a regular file"});
  }
  for (Case const& c : cases) {
    if (!c.log_text.empty()) write_text(log, c.log_text);
    if (!c.trajectory_text.empty()) write_text(trajectory, c.trajectory_text);
    // In a child bounded in time and memory: a reader that blocked would fail, not hang.
    const std::string outcome = run_bounded([&c] {
      Core core;
      const bool read = core.read_las(c.log_path, c.trajectory_path);
      return read ? "read " + std::to_string(core.samples().size()) : core.last_error;
    });
    EXPECT_EQ(outcome, c.message.empty() ? "read 5" : c.message) << c.name;
  }
}
