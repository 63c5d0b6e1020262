// Conditioning statistics of a well: the comparison of its bricks with the units of its pillar,
// the equivalence of facies it uses, and the text block of a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DepositionUnitCollection.hpp"
#include "Fixtures.hpp"
#include "OutDataFile.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"
#include "WellStat.hpp"

namespace {

using namespace example_facies;

using Layers = std::vector<std::pair<Facies, double>>;

constexpr double statistics_tol = 1e-12;
constexpr double domain_zref = 100;  // the domain's reference elevation (m)

// A well "W" (bricks from `bottom`, active level moved to al) and its pillar (units of whole
// centimetres from `base`), both on the reference elevation zref; the tracer admits the
// conditioning debug messages.
struct WellStatisticsRig {
  WellStatisticsRig(Layers const& bricks, double al, Layers const& units, double base = 0,
                    double bottom = 0)
  {
    tracer.setTraceLevel(TL_DEBUG);
    tracer.setTraceCond(true);
    well.channel_settings(well_settings(4));
    fill_well(well, "W", bricks, bottom);
    well.set_al(al, nullptr);
    well._zref_geo = domain_zref;
    well._pos_geo = Point2D(1000.5, 2000);
    well._pos_rel = Point2D(60, 90);
    well.grid_node(Point2D(3, 4));
    pillar._zref_geo = domain_zref;
    pillar._zbot = base;
    pillar._ztop = base;
    for (auto const& u : units) {
      const auto code = static_cast<unsigned char>(u.second * 100 + 0.5);
      pillar._units.emplace_back(u.first, code, 0);
      pillar._ztop += code * 0.01;
    }
    capture.clear();
  }
  void compare() { well.compute_cond_statistics(pillar, stat, global, matched); }

  Parameters params{nullptr};
  Tracer tracer;
  TraceCapture capture{tracer};
  Well well{&params, &tracer, nullptr};
  DepositionUnitCollection pillar{0};
  WellStat stat;
  WellStat global = WellStat::global_record();
  double matched = -1;
};

// Expected values of one column: Data, Simu, Matching.
struct Column {
  const char* name;
  int column;
  double data, simu, matching;
};

void expect_columns(WellStat const& stat, std::vector<Column> const& columns,
                    std::string const& what)
{
  for (Column const& c : columns) {
    EXPECT_NEAR(stat.value(c.column, WellStat::data), c.data, statistics_tol)
        << what << " " << c.name;
    EXPECT_NEAR(stat.value(c.column, WellStat::simu), c.simu, statistics_tol)
        << what << " " << c.name;
    EXPECT_NEAR(stat.value(c.column, WellStat::matching), c.matching, statistics_tol)
        << what << " " << c.name;
  }
}

// The well PB 2 m, OB 1 m and the pillar PB 1.5 m, OB 1.5 m, both from 0 to 3 m.
const Layers example_bricks = {{PB, 2}, {OB, 1}};
const Layers example_units = {{PB, 1.5}, {OB, 1.5}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Comparison

TEST(Well, StatisticsOfTheWorkedExample)
{
  // Active level at 3 m: overlaps [0, 1.5] PB/PB, [1.5, 2] PB/OB, [2, 3] OB/OB.
  WellStatisticsRig r(example_bricks, 3, example_units);
  r.compare();
  EXPECT_EQ(r.stat._name, "W");
  EXPECT_EQ(r.stat._geo_location, Point2D(1000.5, 2000));
  EXPECT_EQ(r.stat._rel_location, Point2D(60, 90));
  EXPECT_EQ(r.stat._grid_node, Point2D(3, 4));
  EXPECT_FALSE(r.stat.is_global());
  EXPECT_NEAR(r.matched, 3, statistics_tol);
  // Sand: PB 2 of 3 in the well, 1.5 of 3 in the pillar, 1.5 of 3 matched; overbank 1, 1.5, 1
  // of 3; totals 1, 1 and (1.5 + 1) / 3.
  expect_columns(r.stat,
                 {{"bottom (geographic)", WellStat::bottom, 100, 100, 100},
                  {"top (geographic)", WellStat::top, 103, 103, 103},
                  {"length", WellStat::length, 3, 3, 3},
                  {"sand", WellStat::sand, 2.0 / 3, 0.5, 0.5},
                  {"channel", WellStat::channel, 2.0 / 3, 0.5, 0.5},
                  {"mud plug", WellStat::mud_plug, 0, 0, 0},
                  {"levee", WellStat::levee, 0, 0, 0},
                  {"overbank", WellStat::overbank, 1.0 / 3, 0.5, 1.0 / 3},
                  {"wetland", WellStat::wetland, 0, 0, 0},
                  {"total", WellStat::total, 1, 1, 2.5 / 3}},
                 "well");
  // The global record receives the raw lengths, not the proportions, and no total.
  const std::vector<Column> raw = {{"bottom", WellStat::bottom, 100, 100, 100},
                                   {"top", WellStat::top, 103, 103, 103},
                                   {"length", WellStat::length, 3, 3, 3},
                                   {"sand", WellStat::sand, 2, 1.5, 1.5},
                                   {"channel", WellStat::channel, 2, 1.5, 1.5},
                                   {"overbank", WellStat::overbank, 1, 1.5, 1},
                                   {"total", WellStat::total, 0, 0, 0}};
  expect_columns(r.global, raw, "global");
  EXPECT_EQ(r.global._name, "Total");

  // A second well adds to the same global record.
  r.compare();
  expect_columns(r.global,
                 {{"length", WellStat::length, 6, 6, 6},
                  {"sand", WellStat::sand, 4, 3, 3},
                  {"overbank", WellStat::overbank, 2, 3, 2},
                  {"total", WellStat::total, 0, 0, 0}},
                 "global twice");
}

TEST(Well, StatisticsStopAtTheActiveLevel)
{
  // Active level at 1 m: one pass, len 1 (the overlap [0, 1.5] cut at 1 m); hi = 1.5 > 1 ends
  // the walk.
  WellStatisticsRig r(example_bricks, 1, example_units);
  r.compare();
  EXPECT_NEAR(r.matched, 1, statistics_tol);
  expect_columns(r.stat,
                 {{"bottom", WellStat::bottom, 100, 100, 100},
                  {"top: the simulated top is the active level", WellStat::top, 103, 101, 101},
                  {"length", WellStat::length, 1, 1, 1},
                  {"sand", WellStat::sand, 1, 1, 1},
                  {"channel", WellStat::channel, 1, 1, 1},
                  {"overbank", WellStat::overbank, 0, 0, 0},
                  {"total", WellStat::total, 1, 1, 1}},
                 "al 1");
  const Lines expected = {
      debug("   Well W: Statistics for W - al = 1m"),
      debug("   - Lowest Well Brick : [0, 2] : PB / 2m / 0 it"),
      debug("   - Lowest Simu Brick : [0, 1.5] : PB / 1.5m / 0 it (delta)"),
      debug("   - Intersection [0, 1.5] => Well(PB) vs Simu(PB)"),
      debug("   - New Simu Brick : [1.5, 3] : OB / 1.5m / 0 it (delta)"),
  };
  EXPECT_EQ(r.capture.lines(), expected);
}

TEST(Well, StatisticsMessages)
{
  WellStatisticsRig r(example_bricks, 3, example_units);
  r.compare();
  const Lines expected = {
      debug("   Well W: Statistics for W - al = 3m"),
      debug("   - Lowest Well Brick : [0, 2] : PB / 2m / 0 it"),
      debug("   - Lowest Simu Brick : [0, 1.5] : PB / 1.5m / 0 it (delta)"),
      debug("   - Intersection [0, 1.5] => Well(PB) vs Simu(PB)"),
      debug("   - New Simu Brick : [1.5, 3] : OB / 1.5m / 0 it (delta)"),
      debug("   - Intersection [1.5, 2] => Well(PB) vs Simu(OB)"),
      debug("   - New Well Brick : [2, 3] : OB / 1m / 0 it"),
      debug("   - Intersection [2, 3] => Well(OB) vs Simu(OB)"),
  };
  EXPECT_EQ(r.capture.lines(), expected);

  // Without the conditioning category nothing is composed.
  r.tracer.setTraceCond(false);
  r.capture.clear();
  r.compare();
  EXPECT_TRUE(r.capture.lines().empty());
}

TEST(Well, StatisticsByCategory)
{
  // Bricks MP, CL, LV, UDF, OB against units CF, PB, CCh, OB, UDF, 1 m each from 0, active
  // level at the top (5 m):
  //   MP/CF: both channel and mud plug or channel fill, not equivalent (no mud plug match);
  //   CL/PB: both sand, equivalent;  LV/CCh: both levee-type, equivalent;
  //   UDF/OB: Simu only;  OB/UDF: Data only.
  // Data length 4 (MP, CL, LV, OB), Simu length 4 (CF, PB, CCh, OB), matched 3.
  WellStatisticsRig r({{MP, 1}, {CL, 1}, {LV, 1}, {UDF, 1}, {OB, 1}}, 5,
                      {{CF, 1}, {PB, 1}, {CCH, 1}, {OB, 1}, {UDF, 1}});
  r.compare();
  EXPECT_NEAR(r.matched, 3, statistics_tol);
  expect_columns(r.stat,
                 {{"length", WellStat::length, 4, 4, 3},
                  {"sand", WellStat::sand, 0.25, 0.25, 1.0 / 3},
                  {"channel", WellStat::channel, 0.5, 0.5, 2.0 / 3},
                  {"mud plug", WellStat::mud_plug, 0.25, 0.25, 0},
                  {"levee", WellStat::levee, 0.25, 0.25, 1.0 / 3},
                  {"overbank", WellStat::overbank, 0.25, 0.25, 0},
                  {"wetland", WellStat::wetland, 0, 0, 0},
                  {"total", WellStat::total, 1, 1, 2.0 / 3}},
                 "categories");

  // Wetland and pelagic share a column without matching each other; draping has none.
  WellStatisticsRig w({{WL, 1}, {DR, 1}, {PL, 1}}, 3, {{PL, 1}, {DR, 1}, {PL, 1}});
  w.compare();
  EXPECT_NEAR(w.matched, 3, statistics_tol);
  expect_columns(w.stat,
                 {{"length", WellStat::length, 3, 3, 3},
                  {"wetland", WellStat::wetland, 2.0 / 3, 2.0 / 3, 1.0 / 3},
                  {"total", WellStat::total, 2.0 / 3, 2.0 / 3, 1.0 / 3}},
                 "wetland");
}

TEST(Well, StatisticsAlignTheLowerColumn)
{
  // A pillar from 1.5 m (OB 1.5-2.5, PB 2.5-3) over the well PB 0-2, OB 2-3, active level 3:
  // the brick PB 0-2 reaches the pillar's base and stays current.
  WellStatisticsRig r(example_bricks, 3, {{OB, 1}, {PB, 0.5}}, 1.5);
  r.compare();
  // [1.5, 2] PB/OB, [2, 2.5] OB/OB, [2.5, 3] OB/PB: lengths 1.5 in every row.
  expect_columns(r.stat,
                 {{"bottom", WellStat::bottom, 100, 101.5, 101.5},
                  {"length", WellStat::length, 1.5, 1.5, 1.5},
                  {"sand", WellStat::sand, 1.0 / 3, 1.0 / 3, 0},
                  {"overbank", WellStat::overbank, 2.0 / 3, 2.0 / 3, 1.0 / 3}},
                 "pillar above the well's base");

  // A well from 1 m over a pillar from 0: the unit PB 0-1.5 is current.
  WellStatisticsRig s({{OB, 2}}, 3, {{PB, 1.5}, {OB, 1.5}}, 0, 1);
  s.compare();
  // [1, 1.5] OB/PB, [1.5, 3] OB/OB.
  expect_columns(s.stat,
                 {{"length", WellStat::length, 2, 2, 2},
                  {"overbank", WellStat::overbank, 1, 0.75, 0.75},
                  {"sand", WellStat::sand, 0, 0.25, 0}},
                 "well above the pillar's base");
}

TEST(Well, StatisticsStopEarly)
{
  struct Case {
    const char* name;
    Layers bricks;
    double bottom;
    double al;
    Layers units;
    double base;
    const char* reason;
  };
  const Case cases[] = {
      {"no units", example_bricks, 0, 3, {}, 0, "   - No simulated data"},
      {"no bricks", {}, 0, 0, example_units, 0, "   - No well data"},
      {"bricks all below the pillar", example_bricks, 0, 3, example_units, 5,
       "   - Deposits above well"},
      {"units all below the well", example_bricks, 5, 5, example_units, 0,
       "   - Deposits below well"},
      // Pillar from 2.5 m: the well's first brick ends below it, OB (2-3) is current, above al 1.
      {"active level below the well brick", example_bricks, 0, 1, {{OB, 1}}, 2.5,
       "   - Active level below lowest well brick"},
      {"active level below the unit", example_bricks, 0, 0.5, {{PB, 2}}, 1,
       "   - Active level below lowest deposit brick"},
  };
  for (Case const& c : cases) {
    WellStatisticsRig r(c.bricks, c.al, c.units, c.base, c.bottom);
    r.compare();
    EXPECT_EQ(r.matched, 0) << c.name;
    const double al_geo = r.well.al() + domain_zref;
    EXPECT_EQ(r.stat.value(WellStat::bottom, WellStat::data), r.well._zbot + domain_zref) << c.name;
    EXPECT_EQ(r.stat.value(WellStat::bottom, WellStat::simu),
              std::min(r.pillar._zbot + domain_zref, al_geo))
        << c.name;
    EXPECT_EQ(r.stat.value(WellStat::top, WellStat::simu),
              std::min(r.pillar._ztop + domain_zref, al_geo))
        << c.name;
    for (int col = WellStat::length; col < WellStat::columns; ++col)
      for (int row = 0; row < WellStat::rows; ++row)
        EXPECT_EQ(r.stat.value(col, row), 0) << c.name << " " << col << ", " << row;
    for (int col = 0; col < WellStat::columns; ++col)
      for (int row = 0; row < WellStat::rows; ++row)
        EXPECT_EQ(r.global.value(col, row), 0) << c.name << " global unchanged";
    ASSERT_EQ(r.capture.lines().size(), 2u) << c.name;
    EXPECT_EQ(r.capture.lines()[1], debug(c.reason)) << c.name;
  }
}

TEST(Well, EquivalenceForStatistics)
{
  struct Case {
    Facies a, b;
    bool equivalent;
  };
  const Case cases[] = {
      {CSI, SP, true},  {CL, PB, true},   {PB, PB, true},   {CSI, CCH, false},
      {LV, CCH, true},  {CSII, LV, true}, {MP, CF, false},  {MP, MP, true},
      {WL, PL, false},  {OB, LV, false},  {UDF, UDF, true}, {UDF, PB, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Well::equivalent_for_stat(c.a, c.b), c.equivalent)
        << c.a.description().brief() << " / " << c.b.description().brief();
    EXPECT_EQ(Well::equivalent_for_stat(c.b, c.a), c.equivalent);
  }
}

// ---------------------------------------------------------------------------------------------
// Text block

namespace {

// A record with values exact in three decimals.
WellStat block_record()
{
  WellStat stat;
  stat._name = "W1";
  stat._geo_location = Point2D(1000.5, 2000);
  stat._rel_location = Point2D(60, 90);
  stat._grid_node = Point2D(3, 4);
  const double values[WellStat::columns][WellStat::rows] = {
      {100, 100.5, 100.5},   // bottom
      {103, 102, 102},       // top
      {3, 2, 1.5},           // length
      {0.5, 0.25, 0.125},    // sand
      {0.75, 0.25, 0.125},   // channel
      {0.25, 0, 0},          // mud plug or channel fill
      {0, 0.5, 0},           // levee
      {0.25, 0.25, 0.5},     // overbank
      {0, 0, 0},             // wetland or pelagic
      {1, 1, 0.625},         // total
  };
  for (int c = 0; c < WellStat::columns; ++c)
    for (int r = 0; r < WellStat::rows; ++r) stat.value(c, r) = values[c][r];
  return stat;
}

const std::string value_rows =
    "    Data ,  100.000 ,  103.000 ,    3.000 ,    0.500 ,    0.250 ,    0.750 ,    0.000 , "
    "   0.250 ,    0.000 ,    1.000 \n"
    "    Simu ,  100.500 ,  102.000 ,    2.000 ,    0.250 ,    0.000 ,    0.250 ,    0.500 , "
    "   0.250 ,    0.000 ,    1.000 \n"
    "Matching ,  100.500 ,  102.000 ,    1.500 ,    0.125 ,    0.000 ,    0.125 ,    0.000 , "
    "   0.500 ,    0.000 ,    0.625 \n"
    "\n";

// The block of stat as written into a file.
std::string block(WellStat const& stat, bool turbidite, ScratchDir const& dir)
{
  Parameters params(nullptr);
  if (turbidite) params.setUsingTurbi();
  const std::string path = dir.path("stats.txt");
  {
    OutDataFile out(path);
    Well::save_cond_statistics(params, out, stat);
    // The stream's own format is left as it was.
    EXPECT_EQ(out.precision(), 6);
    EXPECT_EQ(out.flags() & std::ios::floatfield, std::ios::fmtflags{});
  }
  return read_file(path);
}

}  // namespace

TEST(Well, StatisticsBlockOfAWell)
{
  ScratchDir dir;
  EXPECT_EQ(block(block_record(), false, dir),
            "Well name: W1\nWell location: 1000.5-2000 [3-4]\n ,    Well ,   Bottom ,      Top , "
            "  Length ,     Sand , Mud Plug ,  Channel ,    Levee , Overbank ,  Wetland , "
            "   Total \n" +
                value_rows);
  // The turbidite system names two columns differently; a longer title is written whole.
  EXPECT_EQ(block(block_record(), true, dir),
            "Well name: W1\nWell location: 1000.5-2000 [3-4]\n ,    Well ,   Bottom ,      Top , "
            "  Length ,     Sand , Channel Fill ,  Channel ,    Levee , Overbank ,  Pelagic , "
            "   Total \n" +
                value_rows);
}

TEST(Well, StatisticsBlockOfTheGlobalRecord)
{
  ScratchDir dir;
  WellStat global = WellStat::global_record();
  WellStat values = block_record();
  for (int c = 0; c < WellStat::columns; ++c)
    for (int r = 0; r < WellStat::rows; ++r) global.value(c, r) = values.value(c, r);
  EXPECT_EQ(block(global, false, dir),
            "       \n ,  Global ,   Bottom ,      Top ,   Length ,     Sand , Mud Plug , "
            " Channel ,    Levee , Overbank ,  Wetland ,    Total \n" +
                value_rows);
}

TEST(Well, StatisticsBlockOfAWellInColumnZero)
{
  // Regression: a record was taken for the global one by its domain-frame location, so a real
  // well in grid column 0 (x = 0) was written as "Global".
  WellStatisticsRig r(example_bricks, 3, example_units);
  r.well._pos_rel = Point2D(0, 250);
  r.well._pos_geo = Point2D(-5, 300);
  r.well.grid_node(Point2D(1, 6));
  r.compare();
  ScratchDir dir;
  const std::string text = block(r.stat, false, dir);
  EXPECT_EQ(text.rfind("Well name: W\nWell location: -5-300 [1-6]\n ,    Well ,   Bottom ,", 0),
            0u)
      << text;
  EXPECT_EQ(text.find("Global"), std::string::npos);

  // So is a record never filled: location (0, 0), no name.
  EXPECT_EQ(block(WellStat(), false, dir)
                .rfind("Well name: \nWell location: 0-0 [0-0]\n ,    Well ,", 0),
            0u);
}

TEST(Well, StatisticsBlockWritesTheLocationInTheStreamsDefaultFormat)
{
  // Regression: the location carried every digit its exact text needs (1000.123456789); the
  // report writes it as a stream does by default, with 6 significant digits.
  struct Case {
    const char* name;
    Point2D geo;
    Point2D node;
    std::string location;
  };
  const Case cases[] = {
      {"exact at 6 digits", Point2D(1000.5, 2000), Point2D(3, 4), "1000.5-2000 [3-4]"},
      {"rounded to 6 digits", Point2D(1000.123456789, 2000.987654321), Point2D(3, 4),
       "1000.12-2000.99 [3-4]"},
      {"a million and more in exponent notation", Point2D(1234567.8, 6000000), Point2D(3, 4),
       "1.23457e+06-6e+06 [3-4]"},
  };
  for (Case const& c : cases) {
    WellStatisticsRig r(example_bricks, 3, example_units);
    r.well._pos_geo = c.geo;
    r.well.grid_node(c.node);
    r.compare();
    ScratchDir dir;
    const std::string text = block(r.stat, false, dir);
    EXPECT_EQ(text.rfind("Well name: W\nWell location: " + c.location + "\n ,    Well ,", 0), 0u)
        << c.name << ": " << text;
  }
}

TEST(Well, StatisticsBlockWritesValuesWithThreeDecimals)
{
  // A report aligned in fields of 8: 2/3 prints as 0.667, 1/3 as 0.333.
  ScratchDir dir;
  WellStatisticsRig r(example_bricks, 3, example_units);
  r.compare();
  const std::string text = block(r.stat, false, dir);
  EXPECT_NE(text.find("    Data ,  100.000 ,  103.000 ,    3.000 ,    0.667 ,    "
                      "0.000 ,    0.667 ,    0.000 ,    0.333 ,    0.000 ,    1.000 \n"),
            std::string::npos)
      << text;

  // Regression: values were composed in 64 characters, so that one of 1e59 or more came out cut
  // short. The largest double is written whole, 309 digits and ".000", and reads back exactly.
  const double max = std::numeric_limits<double>::max();
  WellStat huge;
  huge.value(WellStat::bottom, WellStat::data) = max;
  huge.value(WellStat::top, WellStat::data) = -max;
  const std::string wide = block(huge, false, dir);
  const std::size_t row = wide.find("    Data , ");
  ASSERT_NE(row, std::string::npos) << wide;
  std::istringstream cells(wide.substr(row + 11));
  std::string bottom, comma, top;
  cells >> bottom >> comma >> top;
  EXPECT_EQ(bottom.size(), 313u) << bottom;
  EXPECT_EQ(std::strtod(bottom.c_str(), nullptr), max) << bottom;
  EXPECT_EQ(comma, ",");
  EXPECT_EQ(top.size(), 314u) << top;
  EXPECT_EQ(std::strtod(top.c_str(), nullptr), -max) << top;
}
