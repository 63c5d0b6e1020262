// The simulator's exports: the points set of the deposits of an age, and the histogram of the
// sand-body thicknesses of all pillars (its argument checks, the class size and the number of
// levels given or derived, its refusals and its file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Domain.hpp"
#include "Fixtures.hpp"
#include "MassBalance.hpp"
#include "PointsSet.hpp"
#include "QvConstants.hpp"
#include "Simulator.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

const double no_size = QV_UNKNOWN_REAL_VALUE;
const int no_levels = QV_UNKNOWN_INT_VALUE;

// Every pillar of s under 1 m of overbank; pillar (0, 0) then takes 2.55 m of point bar and
// pillar (1, 0) 1.25 m: two sand bodies, the thickest H = 2.55 m.
void two_sand_bodies(OpenSimulator& s)
{
  lay_everywhere(s, FACIES_OB_ID, 1.0);
  const Facies pb(FACIES_PB_ID, QV_UNKNOWN_REAL_VALUE);
  s._domain->getObject(0, 0).deposit_thickness(2.55, pb, 0, s._mb.get());
  s._domain->getObject(1, 0).deposit_thickness(1.25, pb, 0, s._mb.get());
}

// The level lines of a histogram file (its title line left out).
std::vector<std::string> level_lines(std::string const& text)
{
  std::vector<std::string> lines = split_fields(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

}  // namespace

// --- Points set ----------------------------------------------------------------------------------

TEST(SimulatorOutputs, PointsSetOfAnAgeRoundTrips)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  lay_everywhere(*s, FACIES_PB_ID, 1.0, 1);
  lay_everywhere(*s, FACIES_OB_ID, 0.5, 5);
  const std::string file = dir.path("points.txt");
  capture.clear();
  ASSERT_TRUE(s->savePointsSet(file, 2)) << capture.text();
  EXPECT_EQ(capture.text(), traced_line(TL_INFO, "Iteration 0 : Save points set"));
  EXPECT_NE(read_file(file).find("Points Set saved by Tarvo"), std::string::npos);

  PointsSet expected;
  ASSERT_TRUE(s->_domain->get_points_set(expected, 2));
  PointsSet back;
  ASSERT_TRUE(back.read(file)) << back.last_error();
  EXPECT_EQ(back.names(), (std::vector<std::string>{"Age", "Delta"}));
  ASSERT_EQ(back.size(), expected.size());
  EXPECT_GT(back.size(), 0);

  capture.clear();
  const std::string nowhere = dir.path("no_folder/points.txt");
  EXPECT_FALSE(s->savePointsSet(nowhere, 2));
  EXPECT_EQ(capture.text(),
            traced_line(TL_INFO, "Iteration 0 : Save points set") +
                traced_line(TL_ERROR, "Cannot write points set into file " + nowhere +
                                          "Cannot open PointsSet file " + nowhere +
                                          ": No such file or directory"));

  SimulatorPtr fresh = create_simulator();
  TraceCapture before(*fresh->getTracer());
  EXPECT_FALSE(fresh->savePointsSet(file, 2));
  EXPECT_EQ(before.text(), not_ready_warning);
}

// --- Histogram -------------------------------------------------------------------------------------

TEST(SimulatorOutputs, HistogramArgumentsCheckedBeforeReadiness)
{
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  struct Case {
    char const* name;
    double size;
    int levels;
    std::string trace;
  };
  // Each refusal names the value given and its bound.
  auto wrong_size = [](std::string const& given) {
    return traced_line(TL_ERROR, "Wrong class size for histogram calculation: " + given +
                                     " m given, below 1e-06 m");
  };
  auto wrong_levels = [](std::string const& given) {
    return traced_line(TL_ERROR, "Wrong number of levels for histogram calculation: " + given +
                                     " given, out of [1, 1000000]");
  };
  const std::vector<Case> cases = {
      {"neither", no_size, no_levels,
       traced_line(TL_ERROR,
                   "Either class size or number of levels is required for histogram calculation")},
      {"class size 9.9e-7", 9.9e-7, no_levels, wrong_size("9.9e-07")},
      {"class size 0", 0, 4, wrong_size("0")},
      {"class size 1e-6 passes", 1e-6, no_levels, not_ready_warning},
      {"negative levels", no_size, -1, wrong_levels("-1")},
      {"no level", no_size, 0, wrong_levels("0")},
      {"a million levels pass", no_size, 1000000, not_ready_warning},
      {"a million and one levels", no_size, 1000001, wrong_levels("1000001")},
      {"both given, fine", 0.5, 3, not_ready_warning},
  };
  for (Case const& c : cases) {
    capture.clear();
    EXPECT_FALSE(s->saveHistogram("unused.txt", c.size, c.levels)) << c.name;
    EXPECT_EQ(capture.text(), c.trace) << c.name;
  }
}

TEST(SimulatorOutputs, HistogramLevelsFromTheThickestSandBody)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  two_sand_bodies(*s);
  const std::string file = dir.path("histogram.txt");
  struct Case {
    char const* name;
    double size;
    int levels;
    int lines;
    std::string last_max;  // the upper bound of the top level
  };
  const std::vector<Case> cases = {
      {"only levels: c = 2.55 / 5 = 0.51", no_size, 5, 5, "2.550"},
      {"only a class size: n = ceil(2.55 / 1) = 3", 1.0, no_levels, 3, "3.000"},
      {"only a class size: n = ceil(2.55 / 0.9) = 3", 0.9, no_levels, 3, "2.700"},
      {"both as given", 0.5, 2, 2, "1.000"},
  };
  for (Case const& c : cases) {
    capture.clear();
    ASSERT_TRUE(s->saveHistogram(file, c.size, c.levels)) << c.name << capture.text();
    EXPECT_EQ(capture.text(), "") << c.name;
    const std::vector<std::string> lines = level_lines(read_file(file));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines)) << c.name;
    const std::vector<std::string> cells = split_fields(lines.back(), ',');
    ASSERT_EQ(cells.size(), 4u) << c.name;  // MIN, MAX, PB, Sand
    EXPECT_EQ(cells[1], "        " + c.last_max + " ") << c.name;  // after ", "
  }
}

TEST(SimulatorOutputs, HistogramFileOfTwoSandBodies)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  two_sand_bodies(*s);
  const std::string file = dir.path("histogram.txt");
  ASSERT_TRUE(s->saveHistogram(file, 1.0, 3)) << capture.text();
  // Levels of 1 m from 0; the share of the two sand bodies (2.55 m and 1.25 m) at least as thick
  // as each level's top: both reach 1 m, one reaches 2 m, none 3 m.
  const std::string expected =
      "         MIN ,          MAX ,           PB ,         Sand \n"
      "       0.000 ,        1.000 ,   1.00000000 ,   1.00000000 \n"
      "       1.000 ,        2.000 ,   0.50000000 ,   0.50000000 \n"
      "       2.000 ,        3.000 ,   0.00000000 ,   0.00000000 \n";
  EXPECT_EQ(read_file(file), expected);
}

TEST(SimulatorOutputs, HistogramRefusals)
{
  ScratchDir dir;
  auto s = ready_simulator();
  TraceCapture capture(*s->getTracer());
  const std::string file = dir.path("histogram.txt");
  // Each refusal names the class size, the thickest sand body H and the bound met.
  auto too_high = [](std::string const& size, std::string const& h) {
    return traced_line(TL_ERROR, "Class size for histogram calculation is too high! " + size +
                                     " m is above the thickest sand body (" + h + " m)");
  };

  // No sand at all (H = 0): only levels derive a class size of 0; a class size is too high.
  lay_everywhere(*s, FACIES_OB_ID, 1.0);
  struct Case {
    char const* name;
    double size;
    int levels;
    std::string trace;
  };
  const std::vector<Case> no_sand = {
      {"no sand, only levels", no_size, 4,
       traced_line(TL_ERROR, "Wrong class size for histogram calculation: the thickest sand body "
                             "(0 m) in 4 levels gives classes of 0 m, below 1e-06 m")},
      {"no sand, only a class size", 0.5, no_levels, too_high("0.5", "0")},
  };
  for (Case const& c : no_sand) {
    capture.clear();
    EXPECT_FALSE(s->saveHistogram(file, c.size, c.levels)) << c.name;
    EXPECT_EQ(capture.text(), c.trace) << c.name;
  }

  two_sand_bodies(*s);
  const std::vector<Case> sand = {
      {"a class thicker than H = 2.55", 2.6, no_levels, too_high("2.6", "2.55")},
      // 2.55 / 1e-6 = 2,550,000 levels, one more as the thickness adds up in binary (a little
      // above 2.55): refused before any table is sized.
      {"too many derived levels", 1e-6, no_levels,
       traced_line(TL_ERROR, "Wrong number of levels for histogram calculation: classes of "
                             "1e-06 m over the thickest sand body (2.55 m) make 2550001 levels, "
                             "more than 1000000")},
      // 2.55 / 10 levels = 0.255 is fine; the file cannot be opened.
  };
  for (Case const& c : sand) {
    capture.clear();
    EXPECT_FALSE(s->saveHistogram(file, c.size, c.levels)) << c.name;
    EXPECT_EQ(capture.text(), c.trace) << c.name;
  }
  capture.clear();
  const std::string nowhere = dir.path("no_folder/histogram.txt");
  EXPECT_FALSE(s->saveHistogram(nowhere, no_size, 10));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Cannot save histogram into file " + nowhere +
                                                      ": No such file or directory"));
  // A full disk is named as the cause (it used to read like any other failure).
  if (std::filesystem::is_character_file("/dev/full")) {
    capture.clear();
    EXPECT_FALSE(s->saveHistogram("/dev/full", no_size, 10));
    EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Cannot save histogram into file /dev/full: "
                                                    "No space left on device"));
  }
}
