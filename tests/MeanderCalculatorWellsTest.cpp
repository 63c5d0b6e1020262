// The inference of the three numbers from cored wells (MeanderCalculator::nexus_from_wells) and
// the clustering of wells into units (MeanderCalculator::units_from_wells), on hand-built cores:
// results, failures and their texts, reports, debug files and the histogram file. Every test runs
// in its own scratch directory, the current directory for the files of fixed names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ClusteringResults.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"

namespace {

constexpr char DIV_0[] = "Cannot calculate slope and intercept of avoidance function (DIV_0)";

// The example well: four sand bodies 0.3, 2, 3 and 0.6 m thick (CL, PB, SP, CSI), each over a
// non-sand bed of 0.5 m (OB, LV, WL, OB); head 20, bottom 12.1. Hand-worked numbers:
//   f = (0.3 + 2 + 3 + 0.6) / 7.9 = 0.746835 → sand = floor(74.68) = 74
//   hs = 5.9 / 4 = 1.475; lags d = 0.007375, 0.01475, ... below 7.375: 1000 lags, the fit on 30
//   a = 7.9; b = c = 4 (0.5 − d) while d < 0.5 (every non-sand window shifted by d keeps 0.5 − d of
//   its own bed, the rest falls into sand); so K = P = (2 − 4d) / (7.9 − d) and
//   L = ln(7.9 − d) − ln(2 − 4d): at d = 0.007375, P = 1.9705 / 7.892625 = 0.249663,
//   L = 1.38764, g = 2 − ln K / ln(1 − f) = 2 − (−1.38764 / −1.37372) = 0.989863
//   least squares over d = 0.007375 ... 0.22125 (30 points): Sx = 465 × 0.007375 = 3.429375,
//   Sy = 48.9820, intercept = 1.34599, slope = 2.50844 (L bends up as 2 − 4d shrinks),
//   H = 1.2 × 1.34599 / 2.50844 = 0.6439 → hmax 0.64
//   exceedance of {0.3, 0.6, 2, 3} in classes of 3 / 1000: B at the first top above 0.16
//   (0.162): 4/4 = 1; A at the first top above 0.48 (0.483): 3/4 → ratio 0.75,
//   isbx = trunc(0.5764 × e^(6.328 × 0.75)) = trunc(0.5764 × 115.13) = 66
Core example_well(double x = 0, double y = 0)
{
  return stacked_core(20,
                      {{CL_ID, 0.3},
                       {OB_ID, 0.5},
                       {PB_ID, 2},
                       {LV_ID, 0.5},
                       {SP_ID, 3},
                       {WL_ID, 0.5},
                       {CSI_ID, 0.6},
                       {OB_ID, 0.5}},
                      x, y);
}

NexusParams preset()
{
  NexusParams p;
  p.hmax = 7.5;
  p.isbx = 99;
  p.sand = 12;
  p.adapt_grid = false;
  return p;
}

}  // namespace

class MeanderCalculatorWells : public ::testing::Test {
protected:
  MeanderCalculatorWells() : cwd(dir) { tracer.setTraceLevel(TL_INFO); }

  // nexus_from_wells on cores with params, 1000 levels, no histogram file.
  NexusParams infer(CoreList const& cores, NexusParams& params, bool* ok = nullptr,
                    std::string const& vpc_file = "", int levels = 1000)
  {
    return MeanderCalculator::nexus_from_wells(cores, &tracer, params, ok, vpc_file, levels);
  }
  ClusteringResults units(CoreList const& cores, int asked, bool channelized = false,
                          bool* ok = nullptr)
  {
    ClusteringResults results;
    results._nb_intervals = asked;
    return MeanderCalculator::units_from_wells(cores, &tracer, results, ok, channelized);
  }
  // Whether a message equal to text (prefix, text, newline) was traced.
  bool traced(std::string const& text) const
  {
    for (std::string const& line : capture.lines())
      if (line == text) return true;
    return false;
  }
  // The lines of a file of the scratch directory, without their newline.
  std::vector<std::string> file_lines(std::string const& name) const
  {
    std::vector<std::string> lines;
    std::istringstream in(read_file(dir.path(name)));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool exists(std::string const& name) const { return std::filesystem::exists(dir.path(name)); }
  // A folder of that name stands where the file should be: it cannot be opened for writing.
  void block(std::string const& name) const { std::filesystem::create_directory(dir.path(name)); }

  ScratchDir dir;
  CurrentDir cwd;
  Tracer tracer;
  TraceCapture capture{tracer};
};

namespace {

std::string more(std::string const& text) { return "              : " + text + "\n"; }

void ExpectSameNumbers(NexusParams const& a, NexusParams const& b, std::string const& name)
{
  EXPECT_EQ(a.hmax, b.hmax) << name;
  EXPECT_EQ(a.isbx, b.isbx) << name;
  EXPECT_EQ(a.sand, b.sand) << name;
}

}  // namespace

// ---- Inference from wells ----------------------------------------------------------------------

TEST_F(MeanderCalculatorWells, ThreeNumbersOfTheExampleWell)
{
  const CoreList cores = core_list({example_well()});
  const std::string before = cores.front().debug_info();
  NexusParams params = preset();
  MeanderCalculator::_msg = "left by an earlier call";
  bool ok = false;
  const NexusParams result = infer(cores, params, &ok);

  EXPECT_TRUE(ok);
  EXPECT_EQ(MeanderCalculator::_msg, "");
  EXPECT_EQ(params.sand, 74.0);
  EXPECT_EQ(params.hmax, 0.64);
  EXPECT_EQ(params.isbx, 66);
  EXPECT_FALSE(params.adapt_grid);
  ExpectSameNumbers(result, params, "returned");
  // The analysis relabels and merges a copy: the caller's core keeps its facies.
  EXPECT_EQ(cores.front().debug_info(), before);

  EXPECT_EQ(capture.lines().front(), info("Nexus Inference from Wells:"));
  EXPECT_TRUE(traced(info("Core at location 0 0 : sand = 5.9 : height = 7.9 : length = 7.9 : "
                          "elevations = [12.1, 20]")));
  for (std::string const& line :
       {info("Global Nexus parameters [Sand]:"), more("  Max Channel Depth         : 0.64"),
        more("  Sand Body Extension Index : 66"), more("  Net to Gross              : 74"),
        info("Intermediate values from well analysis:"), more("  Number of points       = 30"),
        more("  Min well height        = 7.9"), more("  Max well height        = 7.9"),
        more("  Min sand height        = 0.3"), more("  Mean sand height       = 1.475"),
        more("  Max sand height        = 3"), more("  Min sample height      = 0.3"),
        more("  Max sample height      = 3"), more("  Avoid log slope        = 2.50844"),
        more("  Avoid log intercept    = 1.34599"), more("  Hmax mean from Avoid   = 0.536583"),
        more("  Prop_B (h > 0.25 Hmax) = 1"), more("  Prop_A (h > 0.75 Hmax) = 0.75"),
        more("  Ratio A/B              = 0.75"), more("  Histogram z-step       = 0.003")})
    EXPECT_TRUE(traced(line)) << line;
  // −ln(1 − f) / slope = −ln(2 / 7.9) / 2.50844 = 1.37372 / 2.50844 = 0.547637.
  EXPECT_TRUE(traced(more("  Hmax mean from NG      = 0.547637")));
}

// The same bodies as channelized facies (CF, MP, PB, CL); CSI and the non-sand beds are outside
// the class. The sand analysis of the same well sees other bodies.
TEST_F(MeanderCalculatorWells, ChannelizedAnalysis)
{
  const CoreList cores = core_list({stacked_core(20, {{CF_ID, 0.3},
                                                      {OB_ID, 0.5},
                                                      {MP_ID, 2},
                                                      {LV_ID, 0.5},
                                                      {PB_ID, 3},
                                                      {WL_ID, 0.5},
                                                      {CL_ID, 0.6},
                                                      {CSI_ID, 0.5}})});
  NexusParams channelized = preset();
  channelized.channelized = true;
  bool ok = false;
  infer(cores, channelized, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(channelized.sand, 74.0);
  EXPECT_EQ(channelized.hmax, 0.64);
  EXPECT_EQ(channelized.isbx, 66);
  EXPECT_TRUE(traced(info("Global Nexus parameters [Channelized]:")));

  // Sand analysis: CF, OB, MP, LV merge into one non-sand bed of 3.3 m over PB 3, then CL and
  // CSI merge into one sand body of 1.1 m: f = 4.1 / 7.9 → 51.
  NexusParams sand = preset();
  infer(cores, sand);
  EXPECT_EQ(sand.sand, 51.0);
}

TEST_F(MeanderCalculatorWells, FailuresKeepTheirNumbers)
{
  struct Case {
    char const* name;
    std::vector<Core> cores;
    double sand;          // percent written in every case
    double hmax;          // 7.5 when kept
    char const* message;  // _msg
    char const* points;   // the "Number of points" line
  };
  const Case cases[] = {
      // No sample at all: f = 0/0, sand undefined; the series are empty.
      {"empty list", {}, NONE, 7.5, DIV_0, "0"},
      {"no defined sample", {stacked_core(10, {{UDF_ID, 2}})}, NONE, 7.5, DIV_0, "0"},
      {"no sand", {stacked_core(10, {{OB_ID, 2}, {LV_ID, 1}})}, 0, 7.5, DIV_0, "0"},
      // Only sand: P = 0 at every lag, L undefined everywhere.
      {"only sand", {stacked_core(10, {{PB_ID, 2}, {CL_ID, 1}})}, 100, 7.5, DIV_0, "0"},
      // Non-sand beds of 0.01 m between bodies of 5 m: the lag step 0.025 already exceeds them,
      // so no lag has a defined log-avoidance. Its undefined values are no points of the line.
      {"non-sand thinner than the lags",
       {stacked_core(10, {{PB_ID, 5}, {OB_ID, 0.01}, {PB_ID, 5}})},
       99,
       7.5,
       DIV_0,
       "0"},
      // PB 2, OB 4, PB 2, OB 2: P = (6 − 2d) / (10 − d), H = 1.2 × 0.509911 / 0.25011 = 2.4465
      // above the largest sand height 2: failed, but the rounded depth is kept.
      {"depth above the sand bodies",
       {stacked_core(10, {{PB_ID, 2}, {OB_ID, 4}, {PB_ID, 2}, {OB_ID, 2}})},
       40,
       2.45,
       "Channel maximum depth found: 2.45m greater than biggest sand crossing thickness: 2m. You "
       "should analyze intervals bigger than 2m.",
       "30"},
  };
  for (Case const& c : cases) {
    capture.clear();
    NexusParams params = preset();
    bool ok = true;
    const NexusParams result = infer(core_list(c.cores), params, &ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(MeanderCalculator::_msg, c.message) << c.name;
    EXPECT_EQ(params.sand, c.sand) << c.name;
    EXPECT_EQ(params.hmax, c.hmax) << c.name;
    EXPECT_EQ(params.isbx, 99) << c.name;
    ExpectSameNumbers(result, params, c.name);
    EXPECT_TRUE(traced(more(std::string("  Number of points       = ") + c.points))) << c.name;
    EXPECT_FALSE(traced(info("Global Nexus parameters [Sand]:"))) << c.name;
  }
  // Nothing measured: the extremes and the mean show 0.
  capture.clear();
  NexusParams params = preset();
  infer(CoreList{}, params);
  for (char const* label : {"  Min well height        = ", "  Max well height        = ",
                            "  Min sand height        = ", "  Mean sand height       = ",
                            "  Max sand height        = ", "  Min sample height      = ",
                            "  Max sample height      = "})
    EXPECT_TRUE(traced(more(std::string(label) + "0"))) << label;
}

TEST_F(MeanderCalculatorWells, ValuesThatCannotBeComputedAreWrittenAsTheStreamWritesThem)
{
  // A single point-bar sample (the one well of an example batch): f = 1 and no point on the line,
  // so intercept / slope = 0 / 0 (NaN) and -ln(1 - f) = -ln 0 (+inf). The report lines write
  // numbers in the default format, these two as the stream writes them.
  NexusParams params = preset();
  infer(core_list({stacked_core(10, {{PB_ID, 2.7}})}), params);
  EXPECT_TRUE(traced(more("  Hmax mean from Avoid   = -nan")));
  EXPECT_TRUE(traced(more("  Hmax mean from NG      = inf")));
  EXPECT_TRUE(traced(more("  Avoid log slope        = 0")));
}

TEST_F(MeanderCalculatorWells, NetToGrossIsRoundedDown)
{
  struct Case {
    char const* name;
    Core core;
    double sand;
  };
  const Case cases[] = {
      {"just below a half", stacked_core(0.4999, {{PB_ID, 0.4999}, {OB_ID, 0.5001}}), 49},
      // 100 × 0.29 / 1 = 28.999999999999996: the tolerance of whole steps keeps 29.
      {"a few ulps short", stacked_core(0.29, {{PB_ID, 0.29}, {OB_ID, 0.71}}), 29},
      // The undefined bed on top stays apart (the sample below it is sand): 0.25 / 1.
      {"undefined samples do not count",
       stacked_core(6, {{UDF_ID, 5}, {PB_ID, 0.25}, {OB_ID, 0.75}}), 25},
      // Under the sand an undefined bed merges into the overbank below it, which keeps its
      // facies and takes its length: 0.25 / 6 → 4.
      {"undefined bed merged into overbank",
       stacked_core(6, {{PB_ID, 0.25}, {UDF_ID, 5}, {OB_ID, 0.75}}), 4},
  };
  for (Case const& c : cases) {
    NexusParams params = preset();
    infer(core_list({c.core}), params);
    EXPECT_EQ(params.sand, c.sand) << c.name;
  }
}

// An undefined bed of 0.5 m under the example well counts in a (8.4) and, as non-sand, in c, but
// not in b, the well height or the net-to-gross. At d = 0.007375:
//   P = (2.5 − 5d) / (8.4 − d) = 2.463125 / 8.392625 = 0.293487, L = 1.22592,
//   K = (2 − 4d) / (8.4 − d) = 1.9705 / 8.392625 = 0.234789, g = 2 − ln K / ln(1 − f) = 0.945148
TEST_F(MeanderCalculatorWells, UndefinedSamplesInTheSeries)
{
  Core well = example_well();
  ASSERT_TRUE(well.add(static_cast<unsigned char>(UDF_ID), 11.6, 12.1));
  tracer.setTraceLevel(TL_DEBUG);
  NexusParams params = preset();
  bool ok = false;
  infer(core_list({well}), params, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(params.sand, 74.0);
  EXPECT_EQ(params.hmax, 0.56);
  EXPECT_EQ(file_lines("well_sand.csv").at(1), "0.007375 0.293487 1.22592 0.234789 0.945148 ");
  EXPECT_TRUE(traced(more("  Min well height        = 7.9")));
}

// PB 0.5, OB 2, PB 4 from 10 down to 3.5: H = 1.2 × 1.17607 / 0.388975 = 3.628, below the
// largest sand height 4 but above half of the 6.5 m interval.
TEST_F(MeanderCalculatorWells, DepthLimitsAndTheIntervalWarning)
{
  const CoreList cores = core_list({stacked_core(10, {{PB_ID, 0.5}, {OB_ID, 2}, {PB_ID, 4}})});
  struct Case {
    char const* name;
    double zbot, ztop;
    char const* opening;
    char const* message;
  };
  const Case cases[] = {
      {"open", NONE, NONE, "Nexus Inference from Wells:", ""},
      {"bottom only", 3.5, NONE, "Nexus Inference from Wells between {3.5m, +Inf}:", ""},
      {"top only", NONE, 10, "Nexus Inference from Wells between {-Inf, 10m}:", ""},
      {"both", 3.5, 10, "Nexus Inference from Wells between {3.5m, 10m}:",
       "Channel maximum depth found: 3.63m is big regarding the interval thickness: 6.5m. You "
       "should analyze intervals bigger than 7.26m."},
  };
  for (Case const& c : cases) {
    capture.clear();
    NexusParams params = preset();
    params.zbot = c.zbot;
    params.ztop = c.ztop;
    bool ok = false;
    infer(cores, params, &ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(params.hmax, 3.63) << c.name;
    EXPECT_EQ(params.sand, 69.0) << c.name;  // 4.5 / 6.5
    EXPECT_EQ(MeanderCalculator::_msg, c.message) << c.name;
    EXPECT_EQ(capture.lines().front(), info(c.opening)) << c.name;
  }
  // Limits inside the well cut the analysed copy: PB 3.5 over nothing else, no non-sand left.
  NexusParams cut = preset();
  cut.zbot = 3.5;
  cut.ztop = 7;
  infer(cores, cut);
  EXPECT_EQ(cut.sand, 100.0);
}

TEST_F(MeanderCalculatorWells, ClosureAbsorbsThinGaps)
{
  const CoreList cores = core_list({example_well()});
  NexusParams none = preset();  // closure 1e30: skipped
  infer(cores, none);
  EXPECT_EQ(none.sand, 74.0);
  // The three inner beds of 0.5 m go to their sand neighbours: 7.4 / 7.9 = 93.67 → 93.
  NexusParams closed = preset();
  closed.closure = 0.6;
  infer(cores, closed);
  EXPECT_EQ(closed.sand, 93.0);
}

TEST_F(MeanderCalculatorWells, DebugFileNeverDecidesTheOutcome)
{
  const CoreList cores = core_list({example_well()});
  NexusParams at_info = preset();
  bool ok_info = false;
  infer(cores, at_info, &ok_info);
  EXPECT_FALSE(exists("well_sand.csv"));  // below TL_DEBUG no file

  tracer.setTraceLevel(TL_DEBUG);
  NexusParams at_debug = preset();
  bool ok_debug = false;
  infer(cores, at_debug, &ok_debug);
  EXPECT_EQ(ok_debug, ok_info);
  ExpectSameNumbers(at_debug, at_info, "debug");
  const std::vector<std::string> lines = file_lines("well_sand.csv");
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[0], "Distance Avoid LogAvoid Cova_K.h Covario_g.h_on_g.0");
  EXPECT_EQ(lines[1], "0.007375 0.249663 1.38764 0.249663 0.989863 ");
  // Lag 68, d = 0.5015 past the 0.5 m beds: nothing avoids, L undefined ("NA", 1e30); K = 0
  // gives g = 2 − (−∞) / ln(1 − f) = −∞, written as the stream writes it.
  EXPECT_EQ(lines[68], "0.5015 0 NA 0 -inf ");
  EXPECT_FALSE(exists("well_channelized.csv"));

  // The file cannot be opened: a warning, nothing in _msg, the same outcome.
  std::filesystem::remove(dir.path("well_sand.csv"));
  block("well_sand.csv");
  capture.clear();
  NexusParams blocked = preset();
  bool ok_blocked = false;
  infer(cores, blocked, &ok_blocked);
  EXPECT_TRUE(ok_blocked);
  ExpectSameNumbers(blocked, at_info, "blocked");
  EXPECT_EQ(MeanderCalculator::_msg, "");
  EXPECT_TRUE(traced("#  WARNING  # : Cannot open well sand analysis file\n"));
  EXPECT_TRUE(traced(more("  Number of points       = 30")));

  // A file that opens but is not written whole: a warning with its reason, the same outcome.
  if (std::filesystem::is_character_file("/dev/full")) {
    std::filesystem::remove(dir.path("well_sand.csv"));
    std::filesystem::create_symlink("/dev/full", dir.path("well_sand.csv"));
    capture.clear();
    NexusParams full = preset();
    bool ok_full = false;
    infer(cores, full, &ok_full);
    EXPECT_TRUE(ok_full);
    ExpectSameNumbers(full, at_info, "full");
    EXPECT_TRUE(
        traced("#  WARNING  # : Cannot write debug file well_sand.csv: No space left on device\n"))
        << capture.text();
  }

  // The channelized analysis writes its own file.
  NexusParams channelized = preset();
  channelized.channelized = true;
  infer(cores, channelized);
  EXPECT_TRUE(exists("well_channelized.csv"));
}

TEST_F(MeanderCalculatorWells, HistogramFile)
{
  const CoreList cores = core_list({example_well()});
  NexusParams params = preset();
  bool ok = false;
  infer(cores, params, &ok, dir.path("histo.txt"));
  EXPECT_TRUE(ok);
  const std::vector<std::string> lines = file_lines("histo.txt");
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[0], "         MIN ,          MAX ,           PB ,         Sand ");
  EXPECT_EQ(lines[1], "       0.000 ,        0.003 ,   1.00000000 ,   1.00000000 ");
  // Class 100 tops at 0.303: the 0.3 m body no longer reaches it.
  EXPECT_EQ(lines[101], "       0.300 ,        0.303 ,   0.75000000 ,   0.75000000 ");
  // The accumulated top of the last class is 3.0000000000000027: the 3 m body falls short of it.
  EXPECT_EQ(lines[1000], "       2.997 ,        3.000 ,   0.00000000 ,   0.00000000 ");
  EXPECT_EQ(lines[999], "       2.994 ,        2.997 ,   0.25000000 ,   0.25000000 ");

  // A path that cannot be written leaves the outcome as it is, but is an error with its reason
  // (regression: it was skipped silently, and the batch lost the file with exit 0); an empty one
  // writes nothing.
  std::string fault = "not emptied";
  NexusParams written = preset();
  MeanderCalculator::nexus_from_wells(cores, &tracer, written, &ok, dir.path("histo.txt"), 1000,
                                      &fault);
  EXPECT_EQ(fault, "");
  block("histo_dir");
  NexusParams skipped = preset();
  capture.clear();
  MeanderCalculator::nexus_from_wells(cores, &tracer, skipped, &ok, dir.path("histo_dir"), 1000,
                                      &fault);
  EXPECT_TRUE(ok);
  ExpectSameNumbers(skipped, params, "skipped");
  const std::string error =
      "Cannot save histogram into file " + dir.path("histo_dir") + ": Is a directory";
  EXPECT_EQ(fault, error);
  EXPECT_TRUE(traced("##  ERROR  ## : " + error + "\n")) << capture.text();
  if (std::filesystem::is_character_file("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", dir.path("full.txt"));
    MeanderCalculator::nexus_from_wells(cores, &tracer, skipped, &ok, dir.path("full.txt"), 1000,
                                        &fault);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fault, "Cannot save histogram into file " + dir.path("full.txt") +
                         ": No space left on device");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("full.txt")));
  }
  const auto entries = std::distance(std::filesystem::directory_iterator(dir.path("")),
                                     std::filesystem::directory_iterator());
  infer(cores, skipped, &ok, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")),
                          std::filesystem::directory_iterator()),
            entries);
}

TEST_F(MeanderCalculatorWells, NullOkAndLevelChecks)
{
  const CoreList cores = core_list({example_well()});
  NexusParams params = preset();
  const NexusParams result = infer(cores, params, nullptr);
  EXPECT_EQ(result.isbx, 66);
  // The thickness histogram refuses a level count that is not positive.
  NexusParams zero = preset();
  EXPECT_TRUE(ThrowsInvariant([&] { infer(cores, zero, nullptr, "", 0); }, "_nl != 0",
                              "src/kernel/Proportion.cpp"));
  NexusParams negative = preset();
  EXPECT_TRUE(ThrowsInvariant([&] { infer(cores, negative, nullptr, "", -3); }, "_nl > 0",
                              "src/kernel/Proportion.cpp"));
}

// ---- Clustering of wells -----------------------------------------------------------------------

namespace {

// Sand (PB) from 100 down to 50 over OB to 0, or channel fill over OB: 100 levels of 1 m, sand 1
// in levels 50 to 99 and 0 below (0 everywhere for channel fill outside the channelized class).
Core halves(int top_facies = PB_ID) { return stacked_core(100, {{top_facies, 50}, {OB_ID, 50}}); }

// A well of uneven beds: sand proportions that differ from level to level.
Core uneven()
{
  return stacked_core(37, {{PB_ID, 3.3},
                           {OB_ID, 1.1},
                           {CL_ID, 7.2},
                           {LV_ID, 0.4},
                           {SP_ID, 2.5},
                           {OB_ID, 5.5},
                           {CSI_ID, 1.9},
                           {WL_ID, 3.1},
                           {PB_ID, 0.7},
                           {OB_ID, 4.4},
                           {PB_ID, 6.6},
                           {OB_ID, 0.3}});
}

}  // namespace

TEST_F(MeanderCalculatorWells, OneIntervalWhenNoneIsAsked)
{
  bool ok = false;
  ClusteringResults results;
  const ClusteringResults returned = MeanderCalculator::units_from_wells(
      core_list({halves()}), &tracer, results, &ok, false);
  EXPECT_TRUE(ok);
  EXPECT_EQ(results._nb_intervals, 1);
  EXPECT_EQ(results._sizes, std::vector<int>{100});
  EXPECT_EQ(results._bottoms, RealList{0});
  EXPECT_EQ(results._tops, RealList{100});
  EXPECT_EQ(results._distances.size(), 99u);
  EXPECT_EQ(returned._sizes, results._sizes);
  EXPECT_EQ(returned.description(), "Interval Number = 1");
  EXPECT_EQ(capture.lines().front(), info("Geological Units from Wells. Last merges:"));
}

TEST_F(MeanderCalculatorWells, PartitionsForEveryNumber)
{
  const CoreList cores = core_list({uneven(), halves()});
  // zmin 0 (the bottom of halves), zmax 100: levels of 1 m.
  for (int n = 1; n <= 99; ++n) {
    const ClusteringResults r = units(cores, n);
    ASSERT_EQ(r._nb_intervals, n);
    ASSERT_EQ(r._sizes.size(), static_cast<std::size_t>(n));
    int levels = 0;
    for (int size : r._sizes) levels += size;
    EXPECT_EQ(levels, 100) << n;
    EXPECT_EQ(r._bottoms.front(), 0.0) << n;
    for (int i = 0; i + 1 < n; ++i) EXPECT_EQ(r._tops[i], r._bottoms[i + 1]) << n << ", " << i;
    EXPECT_DOUBLE_EQ(r._tops.back(), 100.0) << n;
    EXPECT_EQ(r._distances.size(), 99u) << n;
  }
  // Two units of the halves: the sand and the overbank.
  const ClusteringResults two = units(core_list({halves()}), 2);
  EXPECT_EQ(two._sizes, (std::vector<int>{50, 50}));
  EXPECT_EQ(two._bottoms, (RealList{0, 50}));
  EXPECT_EQ(two._tops, (RealList{50, 100}));
}

TEST_F(MeanderCalculatorWells, NumbersThatAreNeverReached)
{
  for (int n : {0, 100, 150, -1, -2147483647 - 1}) {
    const ClusteringResults r = units(core_list({uneven()}), n);
    EXPECT_EQ(r._nb_intervals, 2147483647) << n;
    EXPECT_TRUE(r._sizes.empty() && r._bottoms.empty() && r._tops.empty()) << n;
    EXPECT_EQ(r._distances.size(), 99u) << n;
  }
}

// Wells without samples: the range is a single elevation and every level has no thickness; the
// curve keeps its zeros (no division by 0) and the merges run as on any flat curve.
TEST_F(MeanderCalculatorWells, WellsWithoutSamples)
{
  const ClusteringResults r = units(core_list({Core(0, 0, 5), Core(1, 1, 5)}), 2);
  EXPECT_EQ(r._nb_intervals, 2);
  EXPECT_EQ(r._sizes, (std::vector<int>{99, 1}));
  EXPECT_EQ(r._bottoms, (RealList{5, 5}));
  EXPECT_EQ(r._tops, (RealList{5, 5}));
  EXPECT_EQ(r._distances, RealList(99, 0.0));
}

// All levels at sand 1: every distance is 0, and each merge takes the lowest pair, so group 0
// absorbs the levels one by one.
TEST_F(MeanderCalculatorWells, TiesMergeTheLowestPair)
{
  const ClusteringResults r = units(core_list({stacked_core(100, {{PB_ID, 100}})}), 99);
  std::vector<int> sizes(99, 1);
  sizes[0] = 2;
  EXPECT_EQ(r._sizes, sizes);
  EXPECT_EQ(r._distances, RealList(99, 0.0));
  EXPECT_TRUE(traced(info("  Merging #0 and #99 with distance = 0")));
}

// Channel fill over overbank: sand only for the channelized analysis. Inside each half every
// distance stays 0 and the lowest pairs merge first; the halves merge last. Across the halves,
// after group 0 has absorbed n levels the distance of an upper level to it is D_n = 2n / (n + 1)
// ((n + 1) D_n + 2 grows by 2 per merge); then the upper group of m levels is at
// F_m = 100m / (m + 50) from it ((m + 50) F_m grows by 51 D_50 = 100): F_50 = 50.
TEST_F(MeanderCalculatorWells, ChannelizedSwitchAndTheLastMerges)
{
  const CoreList cores = core_list({halves(CF_ID)});
  const ClusteringResults sand = units(cores, 2, false);
  EXPECT_EQ(sand._distances, RealList(99, 0.0));
  EXPECT_EQ(sand._sizes, (std::vector<int>{99, 1}));

  capture.clear();
  const ClusteringResults channelized = units(cores, 2, true);
  EXPECT_EQ(channelized._sizes, (std::vector<int>{50, 50}));
  EXPECT_NEAR(channelized._distances.back(), 50.0, 1e-12);
  const std::vector<std::string> expected = {
      info("Geological Units from Wells for 2 Intervals. Last merges:"),
      info("  Merging #50 and #97 with distance = 0"),
      info("  Merging #50 and #98 with distance = 0"),
      info("  Merging #50 and #99 with distance = 0"),
      info("  Merging #0 and #50 with distance = 50")};
  EXPECT_EQ(capture.lines(), expected);
}

TEST_F(MeanderCalculatorWells, ClusteringDebugFiles)
{
  const CoreList cores = core_list({halves()});
  tracer.setTraceLevel(TL_DEBUG);
  bool ok = false;
  const ClusteringResults r = units(cores, 3, false, &ok);
  EXPECT_TRUE(ok);

  const std::vector<std::string> curve = file_lines("wells_sand.vpc");
  ASSERT_EQ(curve.size(), 18u + 1u + 100u);
  const std::vector<std::string> comments = {
      "# Minimum of level", "# Maximum of level", "# UDF", "# CL", "# PB", "# SP", "# CSI",
      "# CCh", "# CSII", "# LV", "# OB", "# MP", "# CF", "# WL", "# DR", "# PL",
      "# Sand proportion (CL+SP+PB+CS1)", "# Total"};
  EXPECT_EQ(std::vector<std::string>(curve.begin(), curve.begin() + 18), comments);
  EXPECT_EQ(curve[18],
            "         MIN ,          MAX ,          UDF ,           CL ,           PB ,        "
            "   SP ,          CSI ,          CCh ,         CSII ,           LV ,           OB ,  "
            "         MP ,           CF ,           WL ,           DR ,           PL ,         "
            "Sand ,        Total ");
  // Level 99, from 99 to 100: all PB.
  EXPECT_EQ(curve.back(),
            "      99.000 ,      100.000 ,   0.00000000 ,   0.00000000 ,   1.00000000 ,   "
            "0.00000000 ,   0.00000000 ,   0.00000000 ,   0.00000000 ,   0.00000000 ,   "
            "0.00000000 ,   0.00000000 ,   0.00000000 ,   0.00000000 ,   0.00000000 ,   "
            "0.00000000 ,   1.00000000 ,   1.00000000 ");

  const std::vector<std::string> merges = file_lines("clustering_sand.csv");
  ASSERT_EQ(merges.size(), 100u);
  EXPECT_EQ(merges[0], "Iteration Distance");
  EXPECT_EQ(merges[1], "1 0 ");
  EXPECT_EQ(merges[99], "99 50 ");

  // The merge file cannot be opened: a warning only.
  std::filesystem::remove(dir.path("clustering_sand.csv"));
  block("clustering_sand.csv");
  capture.clear();
  ok = false;
  const ClusteringResults blocked = units(cores, 3, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(MeanderCalculator::_msg, "");
  EXPECT_EQ(blocked._sizes, r._sizes);
  EXPECT_EQ(blocked._distances, r._distances);
  EXPECT_TRUE(traced("#  WARNING  # : Cannot open clustering results file\n"));

  // The curve file that does not open, or is not written whole: a warning with its reason, the
  // same outcome (regression: nothing was said).
  std::filesystem::remove(dir.path("wells_sand.vpc"));
  block("wells_sand.vpc");
  capture.clear();
  const ClusteringResults no_curve = units(cores, 3, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(no_curve._sizes, r._sizes);
  EXPECT_TRUE(traced("#  WARNING  # : Cannot write debug file wells_sand.vpc: Is a directory\n"))
      << capture.text();
  if (std::filesystem::is_character_file("/dev/full")) {
    std::filesystem::remove(dir.path("wells_sand.vpc"));
    std::filesystem::create_symlink("/dev/full", dir.path("wells_sand.vpc"));
    capture.clear();
    units(cores, 3, false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(traced(
        "#  WARNING  # : Cannot write debug file wells_sand.vpc: No space left on device\n"))
        << capture.text();
  }

  units(cores, 3, true);
  EXPECT_TRUE(exists("wells_channelized.vpc"));
  EXPECT_TRUE(exists("clustering_channelized.csv"));
}

TEST_F(MeanderCalculatorWells, ClusteringLeavesTheWellsAndRefusesNone)
{
  const CoreList cores = core_list({uneven()});
  const std::string before = cores.front().debug_info();
  MeanderCalculator::_msg = "left by an earlier call";
  units(cores, 4, true, nullptr);
  EXPECT_EQ(cores.front().debug_info(), before);
  EXPECT_EQ(MeanderCalculator::_msg, "");

  capture.clear();
  EXPECT_TRUE(
      ThrowsInvariant([&] { units(CoreList{}, 4); }, "!cl.empty()", "src/kernel/Proportion.cpp"));
  EXPECT_TRUE(capture.lines().empty());
}
