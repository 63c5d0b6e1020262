#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core.hpp"
#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "QvConstants.hpp"

namespace {

// A minimal vertical standard well: head (0, 0, 0), PB down to 1 m, OB down to 2 m.
const std::string tvk_header =
    "X_WELL=0\nY_WELL=0\nZ_BOTTOM=-2\nZ_TOP=0\nATTRIBUTE_COLUMN=1\nDEPTH_COLUMN=2\n"
    "AGE_COLUMN=3\nDISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=1\n";
const std::string tvk_rows = "~Ascii\n2 1 10\n8 2 20\n";

}  // namespace

TEST(Core, WriteVerticalStandardWellGivesTheExactRows)
{
  // OB 1.75 m (age 100) over PB 1.5 m (age 120): the PB row lies 3.25 m below the head.
  Core core(100, 200, 10);
  ASSERT_TRUE(core.add(FACIES_OB_ID, 8.25, 100, 3, "OB", 0.0, ""));
  ASSERT_TRUE(core.add(FACIES_PB_ID, 6.75, 120, 11, "PB", 0.0, ""));
  ScratchDir dir;
  ASSERT_TRUE(core.write(dir.path("w.tvk"), "Extracted well"));
  EXPECT_EQ(read_file(dir.path("w.tvk")), read_file(test_data("well_vertical.tvk")));
}

TEST(Core, WriteDeviatedStandardWellGivesTheExactRows)
{
  Core core(100, 200, 10);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 103.0, 204.0, 5.0, 50, 11, "PB", 0.0, ""));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 103.0, 204.0, 2.5, 60, 3, "OB", 0.0, ""));
  ASSERT_FALSE(core.is_vertical());
  ScratchDir dir;
  ASSERT_TRUE(core.write(dir.path("w.tvk"), "Deviated well"));
  EXPECT_EQ(read_file(dir.path("w.tvk")), read_file(test_data("well_deviated.tvk")));
}

TEST(Core, TvkFilesRoundTrip)
{
  // Hand-written files in the writer's own form: read, written back, byte for byte the same.
  struct Case {
    const char* file;
    const char* title;
    bool vertical;
    bool standard;
  };
  const Case cases[] = {
      {"well_vertical.tvk", "Extracted well", true, true},
      {"well_deviated.tvk", "Deviated well", false, true},
      {"well_discrete.tvk", "Lithology codes", true, false},
      {"well_continuous.tvk", "Gamma ray", false, false},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    Core core;
    ASSERT_TRUE(core.read_tvk(test_data(c.file))) << c.file << ": " << core.last_error;
    EXPECT_EQ(core.is_vertical(), c.vertical) << c.file;
    EXPECT_EQ(core.is_standard(), c.standard) << c.file;
    ASSERT_TRUE(core.write(dir.path(c.file), c.title)) << c.file;
    EXPECT_EQ(read_file(dir.path(c.file)), read_file(test_data(c.file))) << c.file;
  }
}

TEST(Core, ReadTvkFields)
{
  Core vertical;
  ASSERT_TRUE(vertical.read_tvk(test_data("well_vertical.tvk")));
  EXPECT_EQ(vertical.top(), Point3D(100, 200, 10));
  ASSERT_EQ(vertical.samples().size(), 2u);
  CoreSample const& pb = vertical.samples()[1];
  EXPECT_EQ(pb.facies(), FACIES_PB_ID);
  EXPECT_EQ(pb.attribute(), "PB");
  EXPECT_EQ(pb.age(), 120u);
  EXPECT_EQ(pb.zbot(), 6.75);
  EXPECT_EQ(pb.height(), 1.5);
  EXPECT_EQ(pb.location(), Point2D(100, 200));
  EXPECT_EQ(pb.granulo(), Facies::description(FACIES_PB_ID).grain());
  EXPECT_EQ(pb.value(), 1e30);
  EXPECT_EQ(pb.code(), "");

  // The deviated layout keeps its ages (sixth field).
  Core deviated;
  ASSERT_TRUE(deviated.read_tvk(test_data("well_deviated.tvk")));
  EXPECT_EQ(deviated.samples()[0].age(), 50u);
  EXPECT_EQ(deviated.samples()[1].age(), 60u);
  EXPECT_EQ(deviated.samples()[0].location(), Point2D(103, 204));
  EXPECT_DOUBLE_EQ(deviated.samples()[0].length(), std::sqrt(9.0 + 16.0 + 25.0));

  // Non-standard discrete: codes kept, facies 0, attribute "??".
  Core discrete;
  ASSERT_TRUE(discrete.read_tvk(test_data("well_discrete.tvk")));
  EXPECT_EQ(discrete.top(), Point3D(1234567.8, 200, 0));
  EXPECT_EQ(discrete.samples()[1].code(), "shale");
  EXPECT_EQ(discrete.samples()[1].facies(), FACIES_UDF_ID);
  EXPECT_EQ(discrete.samples()[1].attribute(), "??");
  EXPECT_EQ(discrete.samples()[1].value(), 1e30);

  Core continuous;
  ASSERT_TRUE(continuous.read_tvk(test_data("well_continuous.tvk")));
  EXPECT_EQ(continuous.samples()[0].value(), 41.25);
  EXPECT_EQ(continuous.samples()[0].code(), "");
  EXPECT_FALSE(continuous.has_discrete_attribute());

  // The older form: FACIES_COLUMN makes a standard discrete well without the two kind keywords.
  Core older;
  ASSERT_TRUE(older.read_tvk(test_data("well_facies_column.tvk"))) << older.last_error;
  ASSERT_EQ(older.samples().size(), 2u);
  EXPECT_EQ(older.samples()[0].facies(), FACIES_CL_ID);
  EXPECT_EQ(older.samples()[1].facies(), FACIES_CF_ID);
  EXPECT_EQ(older.samples()[1].attribute(), "CF");
  EXPECT_EQ(older.bottom_elevation(), 17);
}

TEST(Core, TvkRoundTripOfABuiltCore)
{
  // Heights that no 4-decimal text holds exactly still come back exactly.
  Core core(1234567.8, 7654321.2, 101.3);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 101.3 - 0.1 - 0.2, 7, 11, "PB", 0.0, ""));
  ASSERT_TRUE(core.add(FACIES_CL_ID, 95.123456789, 9, 14, "CL", 0.0, ""));
  ScratchDir dir;
  ASSERT_TRUE(core.write(dir.path("w.tvk"), "t"));
  Core back;
  ASSERT_TRUE(back.read_tvk(dir.path("w.tvk"))) << back.last_error;
  EXPECT_EQ(back.top(), core.top());
  ASSERT_EQ(back.samples().size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(back.samples()[k].zbot(), core.samples()[k].zbot(), 1e-12) << k;
    EXPECT_EQ(back.samples()[k].facies(), core.samples()[k].facies()) << k;
    EXPECT_EQ(back.samples()[k].age(), core.samples()[k].age()) << k;
    EXPECT_EQ(back.samples()[k].attribute(), core.samples()[k].attribute()) << k;
  }
  EXPECT_TRUE(back.is_vertical());
  EXPECT_TRUE(back.is_standard());
}

TEST(Core, WriteKeepsColumnsOfACodelessSample)
{
  // A non-standard discrete well stacked with an undefined filler (which has no code) writes
  // "??" for it, so that the depth stays in the second column.
  Core core;
  ASSERT_TRUE(core.read_tvk(test_data("well_discrete.tvk")));
  ASSERT_TRUE(core.add(FACIES_UDF_ID, -4.0, 0, 0, "UDF", 1e30, ""));
  ScratchDir dir;
  ASSERT_TRUE(core.write(dir.path("w.tvk"), "t"));
  Core back;
  ASSERT_TRUE(back.read_tvk(dir.path("w.tvk"))) << back.last_error;
  ASSERT_EQ(back.samples().size(), 4u);
  EXPECT_EQ(back.samples()[3].code(), "??");
  EXPECT_EQ(back.samples()[3].zbot(), -4.0);
}

TEST(Core, WriteToAnUnwritablePath)
{
  Core core;
  EXPECT_FALSE(core.write("/nonexistent_dir/w.tvk", "t"));
  // The system's reason follows (a full disk, a missing folder used to read alike).
  EXPECT_EQ(core.last_error,
            "Cannot write well file /nonexistent_dir/w.tvk: No such file or directory");
}

TEST(Core, ReadTvkFailures)
{
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // the file name follows
    const char* row;      // the row text follows after a newline, when not null
    std::size_t samples;  // left in the core
  };
  const Case cases[] = {
      {"missing X_WELL", with_line(tvk_header, "X_WELL", "") + tvk_rows,
       "Error when parsing X_WELL in file ", nullptr, 0},
      {"unreadable Z_TOP", with_line(tvk_header, "Z_TOP", "Z_TOP=high") + tvk_rows,
       "Error when parsing Z_TOP in file ", nullptr, 0},
      {"bottom above top", with_line(tvk_header, "Z_BOTTOM", "Z_BOTTOM=5") + tvk_rows,
       "Error: Z_TOP < Z_BOTTOM in file ", nullptr, 0},
      {"no attribute column", with_line(tvk_header, "ATTRIBUTE_COLUMN", "") + tvk_rows,
       "Error when parsing ATTRIBUTE_COLUMN keyword in file ", nullptr, 0},
      {"no depth column", with_line(tvk_header, "DEPTH_COLUMN", "") + tvk_rows,
       "Error when parsing DEPTH_COLUMN keyword in file ", nullptr, 0},
      {"XS_BOT without YS_BOT", tvk_header + "XS_BOT=2\nZS_BOT=3\n" + tvk_rows,
       "Error when parsing YS_BOT keyword in file ", nullptr, 0},
      {"XS_BOT without ZS_BOT", tvk_header + "XS_BOT=2\nYS_BOT=3\n" + tvk_rows,
       "Error when parsing ZS_BOT keyword in file ", nullptr, 0},
      {"no kind of attribute", with_line(tvk_header, "STANDARD_FACIES", "") + tvk_rows,
       "Error when parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file ", nullptr, 0},
      {"no Ascii section", tvk_header + "2 1 10\n",
       "Error when parsing input file. Ascii section was not found in file ", nullptr, 0},
      {"facies 14", tvk_header + "~Ascii\n2 1 10\n14 2 20\n",
       "Error: facies id out of range in file ", "14 2 20", 1},
      {"facies word", tvk_header + "~Ascii\nPB 1 10\n", "Error: facies is not an integer in file ",
       "PB 1 10", 0},
      {"depth word", tvk_header + "~Ascii\n2 x 10\n", "Error: depth is not a number in file ",
       "2 x 10", 0},
      {"rising elevation", tvk_header + "~Ascii\n2 1 10\n8 0.5 20\n",
       "Error: increasing elevation forbidden in well ", "8 0.5 20", 1},
      {"no rows", tvk_header + "~Ascii\n", "Error: no deposits read", nullptr, 0},
      // A keyword line after the section line is also a row.
      {"keyword after the section", with_line(tvk_header, "X_WELL", "") + "~Ascii\nX_WELL=0\n",
       "Error: facies is not an integer in file ", "X_WELL=0", 0},
      {"discrete without its field",
       "X_WELL=0\nY_WELL=0\nZ_BOTTOM=-2\nZ_TOP=0\nATTRIBUTE_COLUMN=3\nDEPTH_COLUMN=1\n"
       "DISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=0\n~Ascii\n2 sand\n",
       "Error: attribute is empty in file ", "2 sand", 0},
      {"continuous word",
       "X_WELL=0\nY_WELL=0\nZ_BOTTOM=-2\nZ_TOP=0\nATTRIBUTE_COLUMN=1\nDEPTH_COLUMN=2\n"
       "DISCRETE_ATTRIBUTE=0\nSTANDARD_FACIES=0\n~Ascii\nhigh 2\n",
       "Error: value is not a number in file ", "high 2", 0},
      {"deviated row without elevation",
       with_line(tvk_header, "DEPTH_COLUMN", "XS_BOT=2\nYS_BOT=3\nZS_BOT=4") + "~Ascii\n2 0 0\n",
       "Error: bottom point is not a number in file ", "2 0 0", 0},
  };
  ScratchDir dir;
  for (Case const& c : cases) {
    const std::string path = write_text(dir, "w.tvk", c.text);
    Core core(7, 7, 7);
    ASSERT_TRUE(core.add(FACIES_PB_ID, 6.0, 7.0));
    EXPECT_FALSE(core.read_tvk(path)) << c.name;
    std::string expected = std::string(c.message);
    if (expected != "Error: no deposits read") expected += path;
    if (c.row) expected += std::string("\n") + c.row;
    EXPECT_EQ(core.last_error, expected) << c.name;
    EXPECT_EQ(core.samples().size(), c.samples) << c.name;
  }
}

TEST(Core, TvkLayoutOfTheFixtures)
{
  // The column layout of each hand-written file, as its keywords give it.
  struct Case {
    const char* file;
    int attribute;
    bool standard, discrete, deviated;
    int x, y, z, depth;
    bool has_age;
    int age;
  };
  const Case cases[] = {
      {"well_vertical.tvk", 1, true, true, false, 0, 0, 0, 2, true, 4},
      {"well_deviated.tvk", 1, true, true, true, 2, 3, 4, 0, true, 6},
      {"well_discrete.tvk", 1, false, true, false, 0, 0, 0, 2, false, 0},
      {"well_continuous.tvk", 1, false, false, true, 2, 3, 4, 0, false, 0},
      // The older facies column: standard ids, no kind keywords needed.
      {"well_facies_column.tvk", 2, true, true, false, 0, 0, 0, 1, false, 0},
  };
  for (Case const& c : cases) {
    InDataFile in(test_data(c.file));
    TvkLayout layout;
    std::string error;
    ASSERT_TRUE(Core::read_tvk_layout(in, true, layout, error)) << c.file << ": " << error;
    EXPECT_EQ(layout.attribute_column, c.attribute) << c.file;
    EXPECT_EQ(layout.standard, c.standard) << c.file;
    EXPECT_EQ(layout.discrete, c.discrete) << c.file;
    EXPECT_EQ(layout.deviated, c.deviated) << c.file;
    if (c.deviated) {
      EXPECT_EQ(layout.x_column, c.x) << c.file;
      EXPECT_EQ(layout.y_column, c.y) << c.file;
      EXPECT_EQ(layout.z_column, c.z) << c.file;
    } else {
      EXPECT_EQ(layout.depth_column, c.depth) << c.file;
    }
    EXPECT_EQ(layout.has_age, c.has_age) << c.file;
    if (c.has_age) {
      EXPECT_EQ(layout.age_column, c.age) << c.file;
    }
  }
}

TEST(Core, TvkLayoutWithoutPositionsAsksOnlyForTheAttribute)
{
  // Neither a depth column nor the kind of attribute: with positions the depth column is missed
  // first; without them the kind is, and nothing of the positions is read.
  ScratchDir dir;
  const std::string path = write_text(
      dir, "w.tvk",
      with_line(with_line(tvk_header, "DEPTH_COLUMN", ""), "STANDARD_FACIES", "") + tvk_rows);
  struct Case {
    const char* name;
    bool positions;
    const char* error;  // the file name follows
  };
  const Case cases[] = {
      {"with positions", true, "Error when parsing DEPTH_COLUMN keyword in file "},
      {"without positions", false,
       "Error when parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file "},
  };
  for (Case const& c : cases) {
    InDataFile in(path);
    TvkLayout layout;
    std::string error;
    EXPECT_FALSE(Core::read_tvk_layout(in, c.positions, layout, error)) << c.name;
    EXPECT_EQ(error, c.error + path) << c.name;
    EXPECT_EQ(layout.attribute_column, 1) << c.name;
    EXPECT_FALSE(layout.has_age) << c.name;
  }
}

TEST(Core, ReadTvkGivesTheMessageOfARefusedSample)
{
  // The second row lies 1 m aside of the first at its elevation: the reader's own checks pass
  // (not higher, 1 m away), the add refuses a bottom that is not below the point above it.
  ScratchDir dir;
  const std::string path =
      write_text(dir, "w.tvk",
                 with_line(tvk_header, "DEPTH_COLUMN", "XS_BOT=2\nYS_BOT=3\nZS_BOT=4") +
                     "~Ascii\n2 0 0 -1\n8 1 0 -1\n");
  Core core;
  EXPECT_FALSE(core.read_tvk(path));
  EXPECT_EQ(core.last_error,
            "Invalid elevations for sample #1 (bottom elevation is greater than previous one)");
  EXPECT_EQ(core.samples().size(), 1u);
}

TEST(Core, ReadTvkBottomNotReachedKeepsTheSamples)
{
  ScratchDir dir;
  const std::string path = write_text(dir, "w.tvk", tvk_header + "~Ascii\n2 1 10\n8 1.5 20\n");
  Core core;
  EXPECT_FALSE(core.read_tvk(path));
  EXPECT_EQ(core.last_error, "The bottom of the well has not been reached!Well Bottom = -2 Last "
                             "Sample Bottom = -1.5 in file " + path);
  EXPECT_EQ(core.samples().size(), 2u);
}

TEST(Core, ReadTvkSkipsRowsCloserThanOneCentimetre)
{
  ScratchDir dir;
  // The 5 mm row is skipped with a message; the next row spans from 1 m down to 2 m.
  const std::string path =
      write_text(dir, "w.tvk", tvk_header + "~Ascii\n2 1 10\n8 1.005 20\n8 2\n");
  Core core;
  EXPECT_TRUE(core.read_tvk(path));
  EXPECT_EQ(core.last_error,
            "Length=0.005 less than 1cm is ignored in file " + path + "\n8 1.005 20");
  ASSERT_EQ(core.samples().size(), 2u);
  EXPECT_EQ(core.samples()[1].height(), 1.0);
  // A row without its age field keeps the previous row's age, the skipped row's included.
  EXPECT_EQ(core.samples()[1].age(), 20u);
}

TEST(Core, ReadTvkOfAMissingFile)
{
  Core core;
  EXPECT_FALSE(core.read_tvk(test_data("no_such_well.tvk")));
  EXPECT_EQ(core.last_error, "Cannot read well file " + test_data("no_such_well.tvk"));
}

TEST(Core, TvkReadersRefuseWhatTheyCannotReadThrough)
{
  // Regression: WELL_FILE = /dev/zero never returned, and a well file of one 64 MB line took
  // 16 s and 267 MB before "unknown well file format". Lines are capped at 65536 characters;
  // what is not a regular file is refused before it is opened. The header holds 9 lines, the
  // section line is line 10 and the rows lines 11 and 12.
  ScratchDir dir;
  struct Case {
    std::string name;
    std::string path;
    bool by_format;        // Core::read (the format sought first), else read_tvk
    std::string message;   // empty: read, with both samples
  };
  auto file = [&dir](std::string const& text) { return write_text(dir, "w.tvk", text); };
  auto refused = [](std::string const& path, std::string const& cause) {
    return "Cannot read well file " + path + ": " + cause;
  };
  std::vector<Case> cases;
  for (auto const& [name, path] : hostile_rows(hostile_paths(dir))) {
    cases.push_back({name + " by format", path, true, refused(path, "not a regular file")});
    cases.push_back({name, path, false, refused(path, "not a regular file")});
  }
  const std::string over = comment_line(65537);
  const std::string path = dir.path("w.tvk");
  const std::string line_10 = "line 10 longer than 65536 characters";
  const std::vector<std::pair<Case, std::string>> texts = {
      {{"comment line at the cap", path, true, ""}, tvk_header + comment_line(65536) + tvk_rows},
      {{"line of one megabyte", path, true, refused(path, "line 1 longer than 65536 characters")},
       std::string(1 << 20, 'x')},
      {{"comment over the cap before the rows", path, true, refused(path, line_10)},
       tvk_header + over + tvk_rows},
      // The search for the optional FACIES_COLUMN meets the line: the next key is not found.
      {{"comment over the cap before the rows, read_tvk", path, false,
        "Error when parsing ATTRIBUTE_COLUMN keyword in file " + path + ": " + line_10},
       tvk_header + over + tvk_rows},
      {{"comment over the cap before Z_BOTTOM", path, false,
        "Error when parsing Z_BOTTOM in file " + path + ": line 3 longer than 65536 characters"},
       "X_WELL=0\nY_WELL=0\n" + over + "Z_BOTTOM=-2\n" + tvk_header + tvk_rows},
      // Every key found and every sample read when the long line comes: what follows it is
      // unknown, the read fails all the same.
      {{"comment over the cap after the rows", path, false,
        refused(path, "line 13 longer than 65536 characters")},
       "X_WELL=0\nY_WELL=0\nZ_BOTTOM=-2\nZ_TOP=0\nFACIES_COLUMN=1\nXS_BOT=2\nYS_BOT=3\n"
       "ZS_BOT=4\nAGE_COLUMN=5\n~Ascii\n2 0 0 -1 10\n8 0 0 -2 20\n" +
           over},
  };
  for (auto const& [c, text] : texts) {
    file(text);
    Core core;
    const bool read = c.by_format ? core.read(c.path, "") : core.read_tvk(c.path);
    EXPECT_EQ(read, c.message.empty()) << c.name;
    EXPECT_EQ(c.message.empty() ? "" : core.last_error, c.message) << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(core.samples().size(), 2u) << c.name;
    }
  }
  // The paths that are no file, each in a child bounded in time and memory.
  for (Case const& c : cases) {
    const std::string outcome = run_bounded([&c] {
      Core core;
      const bool read = c.by_format ? core.read(c.path, "") : core.read_tvk(c.path);
      return std::string(read ? "read" : "refused") + "|" + core.last_error;
    });
    EXPECT_EQ(outcome, "refused|" + c.message) << c.name;
  }
}
