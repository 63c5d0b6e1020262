// Loading a conditioning well from a core or a well file onto a grid, relabelling cores by user
// classes and deriving user classes from keyword well files (Well, WellLoading.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Core.hpp"
#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "Parameters.hpp"
#include "QuorColormap.hpp"
#include "QvConstants.hpp"
#include "Tracer.hpp"
#include "UserClassList.hpp"
#include "Well.hpp"

namespace {

// 5 × 5 nodes 10 m apart; the grid location, node (0, 0), at (1000, 2000) and elevation 50, the
// domain's reference elevation. Node (i, j) lies at (1000 + 10 i, 2000 + 10 j); its cell reaches
// 5 m on each side.
GridParams small_grid()
{
  GridParams grid(10.0, 10.0, 5, 5);
  grid.setLocation(1000, 2000, 50);
  return grid;
}

// The same grid placed so that node (2, 2) lies at (x, y), reference elevation zref.
GridParams grid_around(double x, double y, double zref)
{
  GridParams grid(10.0, 10.0, 5, 5);
  grid.setLocation(x - 20, y - 20, zref);
  return grid;
}

// What the loading tests share: a parameter set, a tracer whose output is captured and a grid
// (small_grid unless another is given).
struct LoadingRig {
  explicit LoadingRig(GridParams const& grid = small_grid()) : domain(grid) {}

  // Well::load of a core or of a well file with the rig's parameters, tracer and grid.
  std::unique_ptr<Well> load(std::string const& name, Core const& core) const
  {
    return Well::load(&params, &tracer, name, core, &domain);
  }
  std::unique_ptr<Well> load(std::string const& name, std::string const& file,
                             UserClassList const& classes) const
  {
    return Well::load(&params, &tracer, name, file, classes, &domain);
  }

  Parameters params{nullptr};
  Tracer tracer;
  TraceCapture capture{tracer};
  const TestDomain domain;
};

// The bricks bottom first, each "<brief><class> <thickness>/<iteration>".
std::string bricks(Well const& well)
{
  std::string text;
  for (WellUnit const& b : well._bricks) {
    if (!text.empty()) text += ", ";
    std::ostringstream os;
    os << facies_text(b.facies()) << " " << b.thickness() << "/" << b.iteration();
    text += os.str();
  }
  return text;
}

// A vertical keyword well file under (100, 200), head 10, whose attribute column holds the
// given texts top first, 1 m each; header lines as given.
std::string keyword_well(std::string const& header, std::vector<std::string> const& values)
{
  std::string text = "X_WELL=100\nY_WELL=200\nZ_TOP=10\nZ_BOTTOM=" +
                     std::to_string(10 - static_cast<int>(values.size())) +
                     "\nDEPTH_COLUMN=2\n" + header + "~Ascii\n";
  for (std::size_t k = 0; k < values.size(); ++k)
    text += values[k] + " " + std::to_string(k + 1) + "\n";
  return text;
}

const std::string discrete_header = "ATTRIBUTE_COLUMN=1\nDISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=0\n";
const std::string continuous_header =
    "ATTRIBUTE_COLUMN=1\nDISCRETE_ATTRIBUTE=0\nSTANDARD_FACIES=0\n";
const std::string standard_header = "ATTRIBUTE_COLUMN=1\nDISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=1\n";

// Discrete classes of the LAS fixture's lithology codes: sand is point bar, shale overbank.
UserClassList lithology_classes()
{
  UserClassList classes;
  classes.type(UCT_DISCRETE);
  EXPECT_TRUE(classes.add(UserClass("Sand", QuorColor{1, 1, 0}, FACIES_PB_ID, false, -1, "sand",
                                    QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE, false)));
  EXPECT_TRUE(classes.add(UserClass("Shale", QuorColor{0, 1, 0}, FACIES_OB_ID, false, -1, "shale",
                                    QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE, false)));
  return classes;
}

// A colour list whose entry 0 colours the classes derived from files.
QuorColormap class_colors()
{
  QuorColormap colors;
  colors.add("UDF", QuorColor{0.6, 0.6, 0.9});
  return colors;
}

// Adds the classes of the well file at path to classes (colours from colors); a refusal fails
// with the list's last error.
::testing::AssertionResult classes_from(std::string const& path, UserClassList& classes,
                                        QuorColormap const& colors)
{
  InDataFile file(path);
  if (Well::build_user_class_list(file, classes, &colors)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << ": " << classes._last_error;
}

}  // namespace

TEST(Well, VerticalCoreGivesItsBricksBottomFirst)
{
  LoadingRig rig;
  // Under (1012, 2021), in the cell of node (1, 2): PB 2 m, OB 1 m, CL 0.5 m, top first, with
  // ages and a grain class (5) of their own.
  Core core(1012, 2021, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 98.0, 30, 5, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 97.0, 20, 5, "OB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_CL_ID, 96.5, 10, 5, "CL", QV_UNKNOWN_REAL_VALUE, ""));

  const std::unique_ptr<Well> well = rig.load("W", core);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  EXPECT_EQ(well->name(), "W");
  // Each brick takes the default class of its facies (CL 14, OB 3, PB 11), not the sample's.
  EXPECT_EQ(bricks(*well), "CL14 0.5/10, OB3 1/20, PB11 2/30");
  // Elevations relative to the domain's reference 50: top 100 − 50, bottom 96.5 − 50.
  EXPECT_EQ(well->_zref_geo, 50);
  EXPECT_EQ(well->_ztop, 50);
  EXPECT_EQ(well->_zbot, 46.5);
  // The well stands at its node: the piece's head is the node's location.
  EXPECT_EQ(well->_pos_geo, Point2D(1010, 2020));
  EXPECT_EQ(well->_pos_rel, Point2D(10, 20));
  // Initialised: the first brick active, the active level at the bottom.
  EXPECT_EQ(well->active_brick(), 0u);
  EXPECT_EQ(well->al(), 46.5);
  EXPECT_EQ(well->botab(), 46.5);
  EXPECT_EQ(well->topab(), 47.0);
  EXPECT_EQ(well->children_count(), 0u);
  EXPECT_EQ(well->parent(), nullptr);
  EXPECT_EQ(well->params(), &rig.params);
  EXPECT_EQ(well->tracer(), &rig.tracer);
  // Grid node and upper limit come later, from the domain.
  EXPECT_EQ(well->grid_node(), Point2D(0, 0));
  EXPECT_EQ(well->_zul_rel, QV_UNKNOWN_REAL_VALUE);
  EXPECT_EQ(rig.capture.text(), "");
}

TEST(Well, DeviatedCoreGivesChildWellsInOrder)
{
  LoadingRig rig;
  rig.tracer.setTraceLevel(TL_DEBUG);
  rig.tracer.setTraceCond(true);
  // From (1001, 2001, 100) in the cell of node (0, 0) through the cell of node (1, 0) to
  // (1019, 2001, 91) in the cell of node (2, 0). The hole leaves the first cell at x = 1005
  // (t = (5 − 1) / 8 = 0.5 of the PB sample: z = 100 − 0.5 × 4 = 98) and the second at x = 1015
  // (t = (15 − 9) / 10 = 0.6 of the OB sample: z = 96 − 0.6 × 5 = 93).
  Core core(1001, 2001, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 1009.0, 2001.0, 96.0, 7, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 1019.0, 2001.0, 91.0, 8, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""));

  const std::unique_ptr<Well> well = rig.load("W1", core);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  ASSERT_EQ(well->children_count(), 2u);
  Well const& w1 = *well;
  Well const& w1_1 = *well->children()[0];
  Well const& w1_2 = *well->children()[1];
  struct Expected {
    Well const* well;
    const char* name;
    const char* bricks;
    double top;     // relative to 50
    double bottom;
    Point2D geo;
    Point2D rel;
  };
  const Expected expected[] = {
      {&w1, "W1", "PB11 2/7", 50, 48, Point2D(1000, 2000), Point2D(0, 0)},
      {&w1_1, "W1_1", "OB3 3/8, PB11 2/7", 48, 43, Point2D(1010, 2000), Point2D(10, 0)},
      {&w1_2, "W1_2", "OB3 2/8", 43, 41, Point2D(1020, 2000), Point2D(20, 0)},
  };
  for (Expected const& e : expected) {
    Well const& w = *e.well;
    EXPECT_EQ(w.name(), e.name);
    EXPECT_EQ(bricks(w), e.bricks) << e.name;
    EXPECT_DOUBLE_EQ(w._ztop, e.top) << e.name;
    EXPECT_DOUBLE_EQ(w._zbot, e.bottom) << e.name;
    EXPECT_EQ(w._zref_geo, 50) << e.name;
    EXPECT_EQ(w._pos_geo, e.geo) << e.name;
    EXPECT_EQ(w._pos_rel, e.rel) << e.name;
    EXPECT_EQ(w.al(), w._zbot) << e.name;
    EXPECT_EQ(w.active_brick(), 0u) << e.name;
  }
  EXPECT_EQ(w1.parent(), nullptr);
  EXPECT_EQ(w1_1.parent(), &w1);
  EXPECT_EQ(w1_2.parent(), &w1);
  EXPECT_EQ(w1_1.children_count(), 0u);
  // Children start with their parent's channel settings.
  EXPECT_EQ(w1_2.channel_settings().max_depth, w1.channel_settings().max_depth);
  // One debug line per well, after its initialisation message.
  const std::string text = rig.capture.text();
  EXPECT_NE(text.find("    Debug     : Well W1 loaded with 1 deposition units [48,50] "
                      "(Height = 2).\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    Debug     : Well W1_1 loaded with 2 deposition units [43,48] "
                      "(Height = 5).\n"),
            std::string::npos)
      << text;
  EXPECT_LT(text.find("Init well W1_2"), text.find("Well W1_2 loaded"));
}

TEST(Well, LikeSamplesMergeInTheFirstPieceOnly)
{
  LoadingRig rig;
  // Two PB samples in the cell of node (0, 0), the hole then leaving at x = 1005 (z = 98) into
  // the cell of node (1, 0), where two OB samples follow.
  Core core(1000, 2000, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 1001.0, 2000.0, 99.0, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_PB_ID, 1002.0, 2000.0, 98.5, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 1008.0, 2000.0, 97.0, 0, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 1009.0, 2000.0, 96.0, 0, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""));
  const std::unique_ptr<Well> well = rig.load("W", core);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  ASSERT_EQ(well->children_count(), 1u);
  // First piece: PB 1, PB 0.5 and the OB part above x = 1005 (from 98.5 down to 98: t = 3/6 of
  // the sample from (1002, 98.5) to (1008, 97), so z = 98.5 − 0.5 × 1.5 = 97.75). The two PB
  // merge into one brick of 1.5 m.
  EXPECT_EQ(bricks(*well), "OB3 0.75/0, PB11 1.5/0");
  // Later piece: the two OB parts stay two bricks (1 m at the bottom, then 0.75 m).
  EXPECT_EQ(bricks(*well->children()[0]), "OB3 1/0, OB3 0.75/0");
}

TEST(Well, HeadOnTheLastNodeLoadsHalfAMeshBeyondIsRefused)
{
  LoadingRig rig;
  // The last node (4, 4) lies at (1040, 2040), the first (0, 0) at (1000, 2000).
  struct Case {
    const char* name;
    Point3D head;
    const char* well;
    std::string error;  // empty: the well loads, standing at the head's node
  };
  const Case cases[] = {
      {"on the last node", Point3D(1040, 2040, 100), "W", ""},
      // Grid x 4.5 rounds (half away from zero) to 5, past the last node.
      {"half a mesh beyond", Point3D(1045, 2040, 100), "W",
       "Well W head at [1045 2040 100]m is not inside the grid!"},
      {"below the first node", Point3D(994.9, 2000, 100.5), "V",
       "Well V head at [994.9 2000 100.5]m is not inside the grid!"},
  };
  for (Case const& c : cases) {
    rig.capture.clear();
    Core core(c.head.get_abscissa(), c.head.get_ordinate(), c.head.get_elevation());
    ASSERT_TRUE(core.add(FACIES_PB_ID, 98.0, 100.0)) << c.name;
    const std::unique_ptr<Well> well = rig.load(c.well, core);
    if (c.error.empty()) {
      ASSERT_NE(well, nullptr) << c.name << ": " << rig.capture.text();
      EXPECT_EQ(well->_pos_geo, Point2D(c.head.get_abscissa(), c.head.get_ordinate())) << c.name;
    } else {
      EXPECT_EQ(well, nullptr) << c.name;
      EXPECT_EQ(rig.capture.lines(), std::vector<std::string>{error_prefix + c.error + "\n"})
          << c.name;
    }
  }
}

TEST(Well, RefusedCoresMakeNothing)
{
  LoadingRig rig;
  // A sample whose bottom lies outside the grid: the split fails, its reason on a second line.
  Core outside(1040, 2040, 100);
  ASSERT_TRUE(outside.add(FACIES_PB_ID, 1060.0, 2040.0, 98.0, 0, 0, "PB", QV_UNKNOWN_REAL_VALUE,
                          ""));
  EXPECT_EQ(rig.load("W", outside), nullptr);
  EXPECT_EQ(rig.capture.lines(),
            (std::vector<std::string>{error_prefix + "Cannot split deviated well W!\n",
                                      continuation_prefix + "Core #1 goes outside the grid\n"}));
  // Regression: a core zigzagging across a cell side in parts thinner than 1 cm (the 200,000-row
  // TVK "many") was refused with an empty reason line.
  rig.capture.clear();
  Core zigzag(1010, 2010, 100);
  for (int k = 1; k <= 4; ++k)
    ASSERT_TRUE(zigzag.add(FACIES_PB_ID, k % 2 == 1 ? 1016.0 : 1010.0, 2010.0, 100 - 0.01 * k, 0,
                           0, "PB", QV_UNKNOWN_REAL_VALUE, ""));
  EXPECT_EQ(rig.load("many", zigzag), nullptr);
  EXPECT_EQ(rig.capture.lines(),
            (std::vector<std::string>{error_prefix + "Cannot split deviated well many!\n",
                                      continuation_prefix +
                                          "no cell holds 0.01 m or more of the core: its 4 "
                                          "samples (0.04 m of elevation) cross the cells in "
                                          "thinner parts\n"}));
  // A core without samples has nothing to honour.
  rig.capture.clear();
  EXPECT_EQ(rig.load("E", Core(1010, 2010, 100)), nullptr);
  EXPECT_EQ(rig.capture.text(), error_prefix + "Well E has no bricks to honour\n");
  // Errors not admitted: nothing traced, still refused.
  rig.capture.clear();
  rig.tracer.setTraceLevel(TL_FATAL);
  EXPECT_EQ(rig.load("W", outside), nullptr);
  EXPECT_EQ(rig.capture.text(), "");
  // No tracer at all.
  EXPECT_EQ(Well::load(&rig.params, nullptr, "W", outside, &rig.domain), nullptr);
  // No domain is a broken invariant.
  EXPECT_TRUE(
      ThrowsInvariant([&] { Well::load(&rig.params, &rig.tracer, "W", outside, nullptr); },
                      "domain != nullptr", well_source));
}

TEST(Well, NameThatCannotNameAFileIsRefused)
{
  LoadingRig rig;
  // The well is saved to a file named after it: such a name would write outside its folder.
  Core core(1010, 2010, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 98.0, 100.0));
  const UserClassList none;
  struct Case {
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {"../w", "Cannot load well: well name \"../w\" contains a path separator"},
      {"a\\b", "Cannot load well: well name \"a\\b\" contains a path separator"},
      {"w..1", "Cannot load well: well name \"w..1\" contains \"..\""},
      {"", "Cannot load well: the well name is empty"},
  };
  for (Case const& c : cases) {
    rig.capture.clear();
    EXPECT_EQ(rig.load(c.name, core), nullptr) << c.name;
    EXPECT_EQ(rig.capture.text(), error_prefix + c.error + "\n") << c.name;
    // The file form refuses before it reads: the file's own error does not come.
    rig.capture.clear();
    EXPECT_EQ(rig.load(c.name, test_data("no_such_well"), none), nullptr) << c.name;
    EXPECT_EQ(rig.capture.text(), error_prefix + c.error + "\n") << c.name;
  }
}

TEST(Well, KeywordWellFileLoads)
{
  // well_vertical.tvk: under (100, 200), head 10: OB 1.75 m (age 100), PB 1.5 m (age 120).
  LoadingRig rig(grid_around(100, 200, 4));
  UserClassList standard;
  standard.type(UCT_STANDARD);
  for (UserClassList const& classes : {standard, UserClassList()}) {
    const std::unique_ptr<Well> well = rig.load("T", test_data("well_vertical.tvk"), classes);
    ASSERT_NE(well, nullptr) << rig.capture.text();
    EXPECT_EQ(bricks(*well), "PB11 1.5/120, OB3 1.75/100");
    EXPECT_EQ(well->_ztop, 6);     // 10 − 4
    EXPECT_EQ(well->_zbot, 2.75);  // 6.75 − 4
    EXPECT_EQ(well->_pos_geo, Point2D(100, 200));
    EXPECT_EQ(well->_pos_rel, Point2D(20, 20));
  }
  EXPECT_EQ(rig.capture.text(), "");
}

TEST(Well, LasWellNeedsItsTrajectory)
{
  // well_log.las on a vertical trajectory under the geographic origin (elevation = −MD): head
  // −99.75, five samples of 0.5 m down to −102.25; here node (2, 2) lies at the origin and the
  // reference elevation is −100.
  ScratchDir dir;
  const std::string trajectory = dir.path("origin.txt");
  write_text(trajectory, "MD X Y Z\n0 0 0 0\n200 0 0 -200\n");
  LoadingRig rig(grid_around(0, 0, -100));
  // From the file alone, as a well file is loaded: the log has no trajectory, which nothing
  // else replaces, so the well is not loaded.
  const std::string file = test_data("well_log.las");
  EXPECT_EQ(rig.load("L", file, UserClassList()), nullptr);
  EXPECT_NE(rig.capture.text().find("Cannot read trajectory file : no file name"),
            std::string::npos)
      << rig.capture.text();
  rig.capture.clear();
  // Read with its trajectory and relabelled by the caller's classes (none here): every sample
  // stays undefined, with its own attribute text, so nothing merges.
  Core log;
  ASSERT_TRUE(log.read_las(file, trajectory)) << log.last_error;
  std::unique_ptr<Well> well = rig.load("L", log);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  EXPECT_EQ(bricks(*well), "UDF0 0.5/0, UDF0 0.5/0, UDF0 0.5/0, UDF0 0.5/0, UDF0 0.5/0");
  EXPECT_EQ(well->_ztop, 0.25);
  EXPECT_EQ(well->_zbot, -2.25);
  EXPECT_EQ(well->_pos_geo, Point2D(0, 0));
  EXPECT_EQ(well->_pos_rel, Point2D(20, 20));
  // Loaded all the same, with the warning that such a well imposes no facies yet changes the run.
  EXPECT_EQ(rig.capture.text(),
            warning_prefix + "Well L holds no sample of a defined facies: it imposes no facies, but "
                             "it still changes the run (the random draws it takes move every later "
                             "event, and the conditioning keeps the channel from cutting into it)\n");
  rig.capture.clear();
  // With classes: sand is point bar, shale overbank; the NULL rows and -999.2500 stay undefined.
  // Rows top first: sand, shale, NULL, sand, -999.2500.
  Core classified(log);
  Well::apply_user_class_list(lithology_classes(), &rig.tracer, classified);
  well = rig.load("L", classified);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  EXPECT_EQ(bricks(*well), "UDF0 0.5/0, PB11 0.5/0, UDF0 0.5/0, OB3 0.5/0, PB11 0.5/0");
  EXPECT_EQ(rig.capture.text(), "");
  // A log whose location the grid does not hold is refused by the head test.
  const TestDomain elsewhere(small_grid());
  EXPECT_EQ(Well::load(&rig.params, &rig.tracer, "L", log, &elsewhere), nullptr);
  EXPECT_EQ(rig.capture.text(),
            error_prefix + "Well L head at [0 0 -99.75]m is not inside the grid!\n");
}

TEST(Well, WellThatImposesNoFaciesLoadsWithAWarning)
{
  // A well none of whose samples has a facies that honouring imposes (only undefined ones, as an
  // LAS log reads without user classes) imposes no facies: it is loaded as before, and a warning
  // naming it says so, and that it still changes the run. One channel or fine sample is enough
  // to impose a facies.
  const std::string warning =
      warning_prefix + "Well W holds no sample of a defined facies: it imposes no facies, but it "
                       "still changes the run (the random draws it takes move every later event, "
                       "and the conditioning keeps the channel from cutting into it)\n";
  struct Case {
    const char* name;
    std::vector<unsigned char> facies;  // 1 m samples from 100 down
    bool deviated;                       // the hole runs through the cells of nodes 0 to 2
    std::string trace;
  };
  const Case cases[] = {
      {"undefined only", {FACIES_UDF_ID, FACIES_UDF_ID}, false, warning},
      {"undefined only, deviated over three nodes", {FACIES_UDF_ID, FACIES_UDF_ID}, true, warning},
      {"undefined and a point bar", {FACIES_UDF_ID, FACIES_PB_ID}, false, ""},
      {"overbank only", {FACIES_OB_ID}, false, ""},
      {"a channel lag under undefined samples, deviated", {FACIES_UDF_ID, FACIES_CL_ID}, true, ""},
  };
  for (Case const& c : cases) {
    LoadingRig rig;
    Core core(1001, 2001, 100);
    double z = 100;
    for (unsigned char f : c.facies) {
      z -= 1;
      const double x = c.deviated ? 1001 + 9 * (100 - z) : 1001;
      ASSERT_TRUE(core.add(f, x, 2001.0, z, 0, 0, "", QV_UNKNOWN_REAL_VALUE, "")) << c.name;
    }
    const std::unique_ptr<Well> well = rig.load("W", core);
    ASSERT_NE(well, nullptr) << c.name << ": " << rig.capture.text();
    EXPECT_EQ(well->children_count(), c.deviated ? 2u : 0u) << c.name;
    EXPECT_EQ(rig.capture.text(), c.trace) << c.name;
  }
}

TEST(Well, UnreadableWellFile)
{
  LoadingRig rig;
  struct Case {
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {test_data("no_such_well"), "Cannot read well file " + test_data("no_such_well")},
      {test_data("well_keywords_only.txt"),
       "Error: unknown well file format in file " + test_data("well_keywords_only.txt")},
  };
  for (Case const& c : cases) {
    rig.capture.clear();
    EXPECT_EQ(rig.load("W", c.file, UserClassList()), nullptr);
    EXPECT_EQ(rig.capture.lines(),
              (std::vector<std::string>{error_prefix + "Error when reading well file " + c.file +
                                            "\n",
                                        continuation_prefix + c.reason + "\n"}));
  }
}

TEST(Well, ExternalLasLogLoadsAsAVerticalWell)
{
  LoadingRig rig(grid_around(0, 0, 0));
  const std::filesystem::path ext(TARVO_EXT_DATA_DIR);
  if (!std::filesystem::is_directory(ext)) GTEST_SKIP() << "no folder " << ext;
  // 24034.LAS: gamma ray every 0.25 ft from 3128 to 3320, on a vertical trajectory under the
  // origin whose elevations are the negated depths.
  const std::string file = (ext / "las" / "24034.LAS").string();
  ScratchDir dir;
  const std::string trajectory = dir.path("origin.txt");
  write_text(trajectory, "MD X Y Z\n0 0 0 0\n4000 0 0 -4000\n");
  Core core;
  ASSERT_TRUE(core.read(file, trajectory)) << core.last_error;
  Core merged(core);
  merged.concatenate(COMP_ALL);
  const std::unique_ptr<Well> well = rig.load("ROSSOW", core);
  ASSERT_NE(well, nullptr) << rig.capture.text();
  EXPECT_EQ(well->_bricks.size(), merged.samples().size());
  EXPECT_EQ(well->_ztop, -3127.875);   // −3128 + 0.25 / 2
  EXPECT_EQ(well->_zbot, -3320.125);   // the last row's sample ends half a step below 3320
  EXPECT_EQ(well->children_count(), 0u);
}

TEST(Well, DepositFaciesReplacesTheBricksOnly)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W", {{facies_of(FACIES_CL_ID, 14), 4.0}}, 3.0);
  Core core(0, 0, 10);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 8.0, 10.0));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 7.0, 8.0));
  ASSERT_TRUE(core.add(FACIES_CL_ID, 6.5, 7.0));
  well.deposit_facies(core);
  EXPECT_EQ(bricks(well), "CL14 0.5/0, OB3 1/0, PB11 2/0");
  // Bottom, top and the active brick are left to the caller.
  EXPECT_EQ(well._zbot, 3.0);
  EXPECT_EQ(well._ztop, 7.0);
  EXPECT_EQ(well.botab(), 3.0);
  EXPECT_EQ(well.topab(), 7.0);
  well.deposit_facies(Core());
  EXPECT_TRUE(well._bricks.empty());
}

TEST(Well, ApplyUserClassList)
{
  // Three samples: a point bar with a code and a value, an undefined sample coded "shale" with
  // value 15, an undefined sample coded "coal" with value 25.
  Core core(0, 0, 10);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 9.0, 0, 0, "bar", 5.0, "sand"));
  ASSERT_TRUE(core.add(FACIES_UDF_ID, 8.0, 0, 0, "x", 15.0, "shale"));
  ASSERT_TRUE(core.add(FACIES_UDF_ID, 7.0, 0, 0, "y", 25.0, "coal"));

  UserClassList standard;
  standard.type(UCT_STANDARD);
  UserClassList continuous;
  continuous.type(UCT_CONTINUOUS);
  ASSERT_TRUE(continuous.add(UserClass("Low", QuorColor{}, FACIES_CL_ID, false, -1, "Low", 0, 10,
                                       false)));
  ASSERT_TRUE(continuous.add(UserClass("High", QuorColor{}, FACIES_OB_ID, false, -1, "High", 10,
                                       20, false)));
  struct Case {
    const char* name;
    UserClassList classes;
    // Per sample: facies id, attribute, value, code.
    std::vector<std::tuple<int, std::string, double, std::string>> samples;
  };
  const double none = QV_UNKNOWN_REAL_VALUE;
  const Case cases[] = {
      {"standard",
       standard,
       {{FACIES_PB_ID, "PB", none, ""}, {FACIES_UDF_ID, "UDF", none, ""},
        {FACIES_UDF_ID, "UDF", none, ""}}},
      {"discrete",
       lithology_classes(),
       {{FACIES_PB_ID, "Sand", none, "sand"}, {FACIES_OB_ID, "Shale", none, "shale"},
        {FACIES_UDF_ID, "Undefined", none, "coal"}}},
      {"continuous",
       continuous,
       {{FACIES_CL_ID, "Low", 5.0, ""}, {FACIES_OB_ID, "High", 15.0, ""},
        {FACIES_UDF_ID, "UDF", 25.0, ""}}},
      {"undefined",
       UserClassList(),
       {{FACIES_PB_ID, "bar", 5.0, "sand"}, {FACIES_UDF_ID, "x", 15.0, "shale"},
        {FACIES_UDF_ID, "y", 25.0, "coal"}}},
  };
  for (Case const& c : cases) {
    Core relabelled(core);
    Well::apply_user_class_list(c.classes, nullptr, relabelled);
    ASSERT_EQ(relabelled.samples().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      CoreSample const& s = relabelled.samples()[k];
      EXPECT_EQ(s.facies(), std::get<0>(c.samples[k])) << c.name << " " << k;
      EXPECT_EQ(s.attribute(), std::get<1>(c.samples[k])) << c.name << " " << k;
      EXPECT_EQ(s.value(), std::get<2>(c.samples[k])) << c.name << " " << k;
      EXPECT_EQ(s.code(), std::get<3>(c.samples[k])) << c.name << " " << k;
      // The geometry stays.
      EXPECT_EQ(s.zbot(), core.samples()[k].zbot()) << c.name << " " << k;
    }
  }
}

TEST(Well, BuildUserClassListFromDiscreteAndContinuousFiles)
{
  ScratchDir dir;
  const QuorColormap colors = class_colors();
  // Discrete texts a, b, a: two classes.
  UserClassList classes;
  write_text(dir.path("d.tvk"), keyword_well(discrete_header, {"a", "b", "a"}));
  ASSERT_TRUE(classes_from(dir.path("d.tvk"), classes, colors));
  EXPECT_EQ(classes.type(), UCT_DISCRETE);
  ASSERT_EQ(classes.size(), 2);
  const UserClass a = classes.at(0);
  EXPECT_EQ(a._name, "a");
  EXPECT_EQ(a._attribute, "a");
  EXPECT_EQ(a._index, 0);
  EXPECT_EQ(a._facies, FACIES_UDF_ID);
  EXPECT_EQ(a._color.b, 0.9);
  EXPECT_EQ(a._min, QV_UNKNOWN_REAL_VALUE);
  EXPECT_FALSE(a._first_flag);
  EXPECT_TRUE(a._second_flag);
  EXPECT_EQ(classes.at(1)._name, "b");
  EXPECT_EQ(classes._last_error, "");
  // A second discrete file merges its new texts after them.
  write_text(dir.path("d2.tvk"), keyword_well(discrete_header, {"c", "a"}));
  ASSERT_TRUE(classes_from(dir.path("d2.tvk"), classes, colors));
  ASSERT_EQ(classes.size(), 3);
  EXPECT_EQ(classes.at(2)._name, "c");
  // The shared fixture: sand, shale, sand.
  UserClassList litho;
  ASSERT_TRUE(classes_from(test_data("well_discrete.tvk"), litho, colors));
  EXPECT_EQ(litho.size(), 2);
  EXPECT_EQ(litho.at(1)._name, "shale");

  // Continuous values 3, 7, 5: one class "total" over ]3, 7].
  UserClassList range;
  write_text(dir.path("c.tvk"), keyword_well(continuous_header, {"3", "7", "5"}));
  ASSERT_TRUE(classes_from(dir.path("c.tvk"), range, colors));
  EXPECT_EQ(range.type(), UCT_CONTINUOUS);
  ASSERT_EQ(range.size(), 1);
  const UserClass total = range.at(0);
  EXPECT_EQ(total._name, "total");
  EXPECT_EQ(total._attribute, "total");
  EXPECT_EQ(total._min, 3);
  EXPECT_EQ(total._max, 7);
  EXPECT_FALSE(total._second_flag);
  // Another well from 1 to 9 widens the class.
  write_text(dir.path("c2.tvk"), keyword_well(continuous_header, {"9", "1"}));
  ASSERT_TRUE(classes_from(dir.path("c2.tvk"), range, colors));
  EXPECT_EQ(range.at(0)._min, 1);
  EXPECT_EQ(range.at(0)._max, 9);
}

TEST(Well, BuildUserClassListFromStandardFiles)
{
  ScratchDir dir;
  const QuorColormap colors = class_colors();
  // Standard ids need no class; the older facies column is standard too.
  for (std::string const& file_name :
       {test_data("well_vertical.tvk"), test_data("well_facies_column.tvk")}) {
    UserClassList classes;
    EXPECT_TRUE(classes_from(file_name, classes, colors));
    EXPECT_EQ(classes.type(), UCT_STANDARD) << file_name;
    EXPECT_EQ(classes.size(), 0) << file_name;
  }
  // A standard file after a discrete one is not homogeneous; the classes stay.
  UserClassList classes;
  classes.type(UCT_DISCRETE);
  ASSERT_TRUE(classes.add(UserClass("a", QuorColor{}, 0, false, -1, "a", QV_UNKNOWN_REAL_VALUE,
                                    QV_UNKNOWN_REAL_VALUE, false)));
  InDataFile file(test_data("well_vertical.tvk"));
  EXPECT_FALSE(Well::build_user_class_list(file, classes, &colors));
  EXPECT_EQ(classes._last_error,
            "Well files are not homogeneous (mixing standard, discrete and continuous attribute "
            "description)");
  EXPECT_EQ(classes.size(), 1);
  EXPECT_EQ(classes.type(), UCT_DISCRETE);
}

TEST(Well, BuildUserClassListRefusals)
{
  ScratchDir dir;
  const QuorColormap colors = class_colors();
  const std::string row = "Error when reading well in file ";
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // "<f>" stands for the file's path
  };
  const Case cases[] = {
      {"no attribute column",
       keyword_well("DISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=0\n", {"a"}),
       "Error when parsing ATTRIBUTE_COLUMN keyword in file <f>"},
      {"no discrete keyword", keyword_well("ATTRIBUTE_COLUMN=1\nSTANDARD_FACIES=0\n", {"a"}),
       "Error when parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file <f>"},
      {"no Ascii section", "ATTRIBUTE_COLUMN=1\nDISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=0\na 1\n",
       "Error when parsing input file. Ascii section was not found in file <f>"},
      {"facies not an integer", keyword_well(standard_header, {"2", "PB"}),
       row + "<f>\nFacies is not an integer\nPB 2"},
      {"unknown facies", keyword_well(standard_header, {"14"}),
       row + "<f>\n\nUnknown facies id:\n14 1\n\nAvailable facies are:\n\n" +
           Facies::facies_register().details()},
      {"attribute empty",
       "ATTRIBUTE_COLUMN=3\nDISCRETE_ATTRIBUTE=1\nSTANDARD_FACIES=0\n~Ascii\n1 2\n",
       row + "<f>\nAttribute is empty\n1 2"},
      {"value not a number", keyword_well(continuous_header, {"3", "high"}),
       "Error when reading well in file  <f>\nValue is not a number\nhigh 2"},
  };
  for (Case const& c : cases) {
    const std::string path = dir.path("w.tvk");
    write_text(path, c.text);
    UserClassList classes;
    InDataFile file(path);
    EXPECT_FALSE(Well::build_user_class_list(file, classes, &colors)) << c.name;
    std::string expected = c.error;
    expected.replace(expected.find("<f>"), 3, path);
    EXPECT_EQ(classes._last_error, expected) << c.name;
    EXPECT_EQ(classes.type(), UCT_UNDEFINED) << c.name;
    EXPECT_EQ(classes.size(), 0) << c.name;
  }
  // A refused class: a continuous file without rows has no range for its class "total".
  {
    const std::string path = dir.path("empty.tvk");
    write_text(path, keyword_well(continuous_header, {}));
    UserClassList classes;
    InDataFile file(path);
    EXPECT_FALSE(Well::build_user_class_list(file, classes, &colors));
    EXPECT_EQ(classes._last_error,
              "Interval limits must be defined as user class is deduced from continuous variable");
    EXPECT_EQ(classes.type(), UCT_UNDEFINED);
    EXPECT_EQ(classes.size(), 0);
  }
  // No colour list is a broken invariant.
  const std::string path = dir.path("d.tvk");
  write_text(path, keyword_well(discrete_header, {"a"}));
  UserClassList classes;
  InDataFile file(path);
  EXPECT_TRUE(ThrowsInvariant([&] { Well::build_user_class_list(file, classes, nullptr); },
                              "colors != nullptr", well_source));
}

TEST(Well, BuildUserClassListRefusesWhatItCannotReadThrough)
{
  // A list built from rows cut short by a line over the cap (65536 characters) would miss the
  // classes beyond it: refused, the classes unchanged. keyword_well's rows begin on line 8.
  ScratchDir dir;
  const QuorColormap colors = class_colors();
  const std::string path = dir.path("w.tvk");
  struct Case {
    std::string name;
    std::string file;  // read
    std::string text;  // written to path when not empty
    std::string error;
  };
  std::vector<Case> cases = {
      {"rows cut by a comment over the cap", path,
       keyword_well("FACIES_COLUMN=1\n", {"2", "8"}) + comment_line(65537) + "12 3\n",
       "Error when reading well in file " + path + ": line 10 longer than 65536 characters"},
      {"header cut by a comment over the cap", path,
       comment_line(65537) + keyword_well(discrete_header, {"a"}),
       "Error when parsing ATTRIBUTE_COLUMN keyword in file " + path +
           ": line 1 longer than 65536 characters"},
  };
  for (auto const& [name, hostile] : hostile_rows(hostile_paths(dir)))
    cases.push_back({name, hostile, "",
                     "Error when parsing ATTRIBUTE_COLUMN keyword in file " + hostile +
                         ": not a regular file"});
  for (Case const& c : cases) {
    if (!c.text.empty()) write_text(path, c.text);
    const std::string outcome = run_bounded([&] {
      UserClassList classes;
      InDataFile file(c.file);
      const bool built = Well::build_user_class_list(file, classes, &colors);
      return std::string(built ? "built" : "refused") + "|" + classes._last_error + "|" +
             std::to_string(classes.type()) + "|" + std::to_string(classes.size());
    });
    EXPECT_EQ(outcome, "refused|" + c.error + "|" + std::to_string(UCT_UNDEFINED) + "|0")
        << c.name;
  }
  // The same file with the comment at the cap builds its classes.
  write_text(path, keyword_well("FACIES_COLUMN=1\n", {"2", "8"}) + comment_line(65536) + "12 3\n");
  UserClassList classes;
  EXPECT_TRUE(classes_from(path, classes, colors));
}
