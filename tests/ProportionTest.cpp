// Proportion: set-up and its checks, editing, normalisation and the text table, on a concrete
// table whose compute only counts its calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "OutDataFile.hpp"
#include "Proportion.hpp"

namespace {

constexpr char PROPORTION_SOURCE[] = "src/kernel/Proportion.cpp";
constexpr char PROPORTION_HEADER[] = "include/kernel/Proportion.hpp";

// A table whose compute only counts its calls; the unavailable column is filled by hand.
class Table : public Proportion {
public:
  void compute(CoreList const&) override { ++computed; }
  void set_unavailable(int k, double v) { _punavailable[idx(k)] = v; }
  int computed = 0;
};

// One core: reset and the set-up only ask that the list is not empty.
CoreList one_core() { return core_list({Core(0, 0, 10)}); }

// A table with the given names over nl levels of [min, max], all zeros.
Table table(StringList const& names, int nl = 2, double min = 0, double max = 1)
{
  Table t;
  t.initialize(names, one_core(), nl, min, max);
  return t;
}

// The row of attribute a, level by level.
RealList row(Proportion const& t, int a)
{
  RealList values;
  for (int k = 0; k < t.nb_levels(); ++k) values.push_back(t.value(a, k));
  return values;
}
RealList removed_column(Proportion const& t)
{
  RealList values;
  for (int k = 0; k < t.nb_levels(); ++k) values.push_back(t.removed(k));
  return values;
}
RealList sand_column(Proportion const& t)
{
  RealList values;
  for (int k = 0; k < t.nb_levels(); ++k) values.push_back(t.sand(k));
  return values;
}

// What write puts into a fresh file.
std::string written(std::function<void(OutDataFile&)> const& write)
{
  ScratchDir dir;
  const std::string path = dir.path("table.txt");
  {
    OutDataFile file(path);
    write(file);
  }
  return read_file(path);
}

}  // namespace

TEST(Proportion, SetUpChecksWithTheirTexts)
{
  const CoreList cores = one_core();
  const CoreList none;
  const StringList names = {"PB"};
  struct Case {
    char const* name;
    std::function<void(Table&)> call;
    char const* expression;
    int computed = 0;
  };
  const Case cases[] = {
      {"no core, first form", [&](Table& t) { t.initialize(names, none, 2, 0.5, 0.0, 1.0); },
       "!cl.empty()"},
      {"no core, second form", [&](Table& t) { t.initialize(names, none, 0.5, 0.0, 1.0); },
       "!cl.empty()"},
      {"no core, third form", [&](Table& t) { t.initialize(names, none, 2, 0.0, 1.0); },
       "!cl.empty()"},
      {"zero thickness", [&](Table& t) { t.initialize(names, cores, 2, 0.0, 0.0, 1.0); }, "th > 0"},
      {"NaN thickness",
       [&](Table& t) {
         t.initialize(names, cores, 2, std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0);
       },
       "th > 0"},
      {"no level to size", [&](Table& t) { t.initialize(names, cores, 0, 0.5, 0.0, 1.0); },
       "_nl != 0"},
      {"negative thickness, counted levels",
       [&](Table& t) { t.initialize(names, cores, -0.5, 0.0, 1.0); }, "th > 0"},
      {"reversed range, counted levels",
       [&](Table& t) { t.initialize(names, cores, 0.5, 1.0, 0.0); }, "_max >= _min"},
      // (1e30 − (−1e30)) / 1e-10 = 2e40 levels: beyond the int range, refused before conversion.
      {"too many levels", [&](Table& t) { t.initialize(names, cores, 1e-10, -NONE, NONE); },
       "(_max - _min) / th <= 2147483647"},
      // max = min: ⌈0 / 0.5⌉ = 0 levels, which respect_thickness refuses.
      {"empty range, counted levels", [&](Table& t) { t.initialize(names, cores, 0.5, 3.0, 3.0); },
       "_nl != 0"},
      {"no name", [&](Table& t) { t.initialize(StringList{}, cores, 2, 0.0, 1.0); },
       "!_att_names.empty()"},
      {"zero levels", [&](Table& t) { t.initialize(names, cores, 0, 0.0, 1.0); }, "_nl != 0"},
      // A negative count is refused before anything is sized from it.
      {"negative levels", [&](Table& t) { t.initialize(names, cores, -5, 0.0, 1.0); }, "_nl > 0"},
      {"reversed range", [&](Table& t) { t.initialize(names, cores, 2, 1.0, 0.0); },
       "_min <= _max"},
      {"level past the last", [&](Table& t) {
         t.initialize(names, cores, 2, 0.0, 1.0);
         t.add_prop("PB", true, 2, 1.0);
       },
       "level >= 0 && level < nb_levels()", 1},
      {"negative level", [&](Table& t) {
         t.initialize(names, cores, 2, 0.0, 1.0);
         t.add_prop("PB", true, -1, 1.0);
       },
       "level >= 0 && level < nb_levels()", 1},
      {"unknown name in a reordering", [&](Table& t) {
         t.initialize(StringList{"CL", "PB"}, cores, 2, 0.0, 1.0);
         t.classify(StringList{"CL", "OB"});
       },
       "pos.size() == vs.size()", 1},
      // Listing PB twice would duplicate its column and drop CL's.
      {"name listed twice in a reordering", [&](Table& t) {
         t.initialize(StringList{"CL", "PB"}, cores, 2, 0.0, 1.0);
         t.classify(StringList{"PB", "PB"});
       },
       "pos.size() == vs.size()", 1},
  };
  for (Case const& c : cases) {
    Table t;
    EXPECT_TRUE(ThrowsInvariant([&] { c.call(t); }, c.expression, PROPORTION_SOURCE)) << c.name;
    // A refused set-up never computes; the editing cases set up a table first.
    EXPECT_EQ(t.computed, c.computed) << c.name;
  }
}

TEST(Proportion, SandChecksItsLevelInTheHeader)
{
  Table t = table({"PB"}, 2);
  for (int k : {-1, 2})
    EXPECT_TRUE(ThrowsInvariant([&] { t.sand(k); }, "k >= 0 && k < _nl", PROPORTION_HEADER)) << k;
  // A table never reset holds no level, whatever count it stored.
  Table fresh;
  EXPECT_TRUE(ThrowsInvariant([&] { fresh.sand(0); }, "k >= 0 && k < _nl", PROPORTION_HEADER));
}

TEST(Proportion, InitializeStoresThenResetsThenComputes)
{
  // Every level exactly th thick: max = 10 × 0.5 + 0 = 5, whatever maximum was given.
  Table first;
  first.initialize({"CL", "PB"}, one_core(), 10, 0.5, 0.0, 100.0);
  EXPECT_EQ(first.nb_levels(), 10);
  EXPECT_EQ(first.minimum(), 0.0);
  EXPECT_EQ(first.maximum(), 5.0);
  EXPECT_EQ(first.computed, 1);
  EXPECT_EQ(first.nb_attribute(), 2);
  EXPECT_EQ(row(first, 1), RealList(10, 0.0));

  // ⌈(1 − 0) / 0.3⌉ = 4 levels, then max = 4 × 0.3 + 0 = 1.2.
  Table counted;
  counted.initialize({"PB"}, one_core(), 0.3, 0.0, 1.0);
  EXPECT_EQ(counted.nb_levels(), 4);
  EXPECT_DOUBLE_EQ(counted.maximum(), 1.2);

  // The arguments are stored before the core-list check fails.
  Table refused;
  EXPECT_FALSE(thrown_text([&] { refused.initialize({"CL"}, CoreList{}, 3, 0.0, 6.0); }).empty());
  EXPECT_EQ(refused.nb_levels(), 3);
  EXPECT_EQ(refused.maximum(), 6.0);
  EXPECT_EQ(refused.attribute_names(), StringList{"CL"});
}

TEST(Proportion, AddPropSendsUnknownNamesToRemoved)
{
  Table t = table({"CL", "PB"}, 2);
  t.add_prop("PB", true, 1, 0.25);
  t.add_prop("CL", false, 1, 0.5);
  t.add_prop("OB", true, 0, 0.125);  // not an attribute: removed, sand flag ignored
  t.add_prop("PB", true, 1, 0.25);
  EXPECT_EQ(row(t, 0), (RealList{0, 0.5}));
  EXPECT_EQ(row(t, 1), (RealList{0, 0.5}));
  EXPECT_EQ(sand_column(t), (RealList{0, 0.5}));
  EXPECT_EQ(removed_column(t), (RealList{0.125, 0}));
}

TEST(Proportion, RemoveAddsTheRowToRemoved)
{
  Table t = table({"CL", "PB", "OB"}, 2);
  t.add_prop("PB", true, 0, 0.25);
  t.add_prop("PB", true, 1, 0.5);
  t.add_prop("OB", false, 1, 1.0);
  t.add_prop("XX", false, 1, 0.125);

  EXPECT_FALSE(t.remove(std::string("SP")));
  EXPECT_EQ(t.attribute_names(), (StringList{"CL", "PB", "OB"}));
  EXPECT_EQ(removed_column(t), (RealList{0, 0.125}));

  EXPECT_TRUE(t.remove(std::string("PB")));
  EXPECT_EQ(t.attribute_names(), (StringList{"CL", "OB"}));
  EXPECT_EQ(removed_column(t), (RealList{0.25, 0.625}));
  EXPECT_EQ(row(t, 1), (RealList{0, 1.0}));
  EXPECT_EQ(sand_column(t), (RealList{0.25, 0.5}));  // sand is not touched

  // Names no longer attributes are skipped; OB's row joins the removed column.
  EXPECT_TRUE(t.remove(StringList{"PB", "OB", "SP", "OB"}));
  EXPECT_EQ(t.attribute_names(), StringList{"CL"});
  EXPECT_EQ(removed_column(t), (RealList{0.25, 1.625}));
}

TEST(Proportion, ConcatenateMergesAtTheLeftmostColumn)
{
  Table t = table({"CL", "PB", "SP", "OB"}, 2);
  t.add_prop("CL", true, 0, 1.0);
  t.add_prop("PB", true, 0, 2.0);
  t.add_prop("SP", true, 1, 4.0);
  t.add_prop("OB", false, 1, 8.0);
  // Listed out of order and with a name that is no attribute: SP and PB merge at PB's column.
  EXPECT_TRUE(t.concatenate({"SP", "XX", "PB", "SP"}, "SAND"));
  EXPECT_EQ(t.attribute_names(), (StringList{"CL", "SAND", "OB"}));
  EXPECT_EQ(row(t, 1), (RealList{2.0, 4.0}));  // each merged row counted once
  EXPECT_EQ(row(t, 2), (RealList{0.0, 8.0}));
  EXPECT_EQ(sand_column(t), (RealList{3.0, 4.0}));

  // No listed attribute: nowhere to put the merged one, and nothing changes.
  EXPECT_FALSE(t.concatenate({"XX", "YY"}, "NEW"));
  EXPECT_EQ(t.attribute_names(), (StringList{"CL", "SAND", "OB"}));
}

TEST(Proportion, ClassifyReordersTheColumns)
{
  Table t = table({"CL", "PB", "OB"}, 1);
  t.add_prop("CL", true, 0, 1.0);
  t.add_prop("PB", true, 0, 2.0);
  t.add_prop("OB", false, 0, 3.0);
  EXPECT_FALSE(t.classify({"OB", "CL"}));  // another length
  EXPECT_EQ(t.attribute_names(), (StringList{"CL", "PB", "OB"}));
  EXPECT_TRUE(t.classify({"OB", "CL", "PB"}));
  EXPECT_EQ(t.attribute_names(), (StringList{"OB", "CL", "PB"}));
  EXPECT_EQ((RealList{t.value(0, 0), t.value(1, 0), t.value(2, 0)}), (RealList{3.0, 1.0, 2.0}));
}

TEST(Proportion, Normalisations)
{
  // Two levels over [0, 3]: dz = 1.5; two cores: divisor 1.5 × 2 = 3.
  Table t;
  t.initialize({"PB"}, core_list({Core(0, 0, 1), Core(1, 1, 1)}), 2, 0.0, 3.0);
  t.add_prop("PB", true, 0, 3.0);
  t.add_prop("XX", false, 1, 1.5);
  t.set_unavailable(1, 6.0);
  t.normalize_by_dz(core_list({Core(0, 0, 1), Core(1, 1, 1)}));
  EXPECT_EQ(row(t, 0), (RealList{1.0, 0.0}));
  EXPECT_EQ(sand_column(t), (RealList{1.0, 0.0}));
  EXPECT_EQ(removed_column(t), (RealList{0.0, 0.5}));
  EXPECT_EQ(t.unavailable(1), 2.0);

  // By a count: 1 / 4 = 0.25; by 0, and by dz × no core, nothing changes (no NaN).
  t.normalize_by_nb(4);
  EXPECT_EQ(row(t, 0), (RealList{0.25, 0.0}));
  EXPECT_EQ(t.unavailable(1), 0.5);
  t.normalize_by_nb(0);
  t.normalize_by_dz(CoreList{});
  EXPECT_EQ(row(t, 0), (RealList{0.25, 0.0}));
  EXPECT_EQ(removed_column(t), (RealList{0.0, 0.125}));

  // dz = 0 (max = min): nothing changes either.
  Table flat;
  flat.initialize({"PB"}, one_core(), 2, 5.0, 5.0);
  flat.add_prop("PB", true, 0, 1.0);
  flat.normalize_by_dz(one_core());
  EXPECT_EQ(row(flat, 0), (RealList{1.0, 0.0}));
}

TEST(Proportion, ColumnLabels)
{
  const Table t = table({"CL", "PB"});
  struct Case {
    int col;
    bool removed, unavailable, total, xy;
    char const* label;
  };
  const Case cases[] = {
      {0, false, false, false, true, "X"},        {1, false, false, false, true, "Y"},
      {2, false, false, false, true, "MIN"},      {-3, false, false, false, false, "MIN"},
      {-1, false, false, false, true, "X"},       {1, false, false, false, false, "MAX"},
      {3, false, false, false, false, "PB"},      {4, false, false, false, false, "Sand"},
      {5, false, false, false, false, "???"},     {4, true, false, false, false, "Remov."},
      {5, true, true, false, false, "Unavail."},  {4, false, true, false, false, "Unavail."},
      {6, true, true, true, false, "Sand"},       {7, true, true, true, false, "Total"},
      {9, true, true, true, true, "Total"},       {10, true, true, true, true, "???"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(t.header(c.col, c.removed, c.unavailable, c.total, c.xy), c.label)
        << c.col << " " << c.removed << c.unavailable << c.total << c.xy;
  // removed + unavailable + total + 2·xy + 2 names + 3.
  EXPECT_EQ(t.nb_header(false, false, false, false), 5);
  EXPECT_EQ(t.nb_header(true, true, true, true), 10);
  EXPECT_EQ(t.nb_header(false, true, false, true), 8);
}

TEST(Proportion, CommentBlock)
{
  const Table t = table({"CL", "PB"});
  EXPECT_EQ(written([&](OutDataFile& f) { t.header(f, true, true, true, true); }),
            "# X\n# Y\n# Minimum of level\n# Maximum of level\n# CL\n# PB\n# Removed facies\n"
            "# Unavailable data\n# Sand proportion (CL+SP+PB+CS1)\n# Total\n");
  EXPECT_EQ(written([&](OutDataFile& f) { t.header(f, false, false, false, false); }),
            "# Minimum of level\n# Maximum of level\n# CL\n# PB\n"
            "# Sand proportion (CL+SP+PB+CS1)\n");
}

TEST(Proportion, TitleLineWithoutFlags)
{
  const Table t = table({"CL", "PB"});
  EXPECT_EQ(written([&](OutDataFile& f) { t.titles(f, false, false, false, false); }),
            "         MIN ,          MAX ,           CL ,           PB ,         Sand \n");
}

// A hand-made table with every flag and coordinates, byte for byte: names cut to 12 characters
// in the title, bounds and coordinates with 3 decimals, values with 8, total = attributes +
// removed + unavailable (0.25 + 0.5 + 0.0625 + 0.1875 = 1 at level 0; 0.125 + 0 + 0 + 0.875 = 1
// at level 1).
TEST(Proportion, FullTableByteForByte)
{
  Table t = table({"CL", "ALongAttribute"}, 2, 10.0, 11.0);
  t.add_prop("CL", true, 0, 0.25);
  t.add_prop("ALongAttribute", false, 0, 0.5);
  t.add_prop("XX", true, 0, 0.0625);
  t.set_unavailable(0, 0.1875);
  t.add_prop("CL", true, 1, 0.125);
  t.set_unavailable(1, 0.875);
  const std::string text = written([&](OutDataFile& f) {
    t.titles(f, true, true, true, true);
    t.proportions(f, true, true, true, 1.5, -2.25);
  });
  EXPECT_EQ(text,
            "           X ,            Y ,          MIN ,          MAX ,           CL , "
            "ALongAttribu ,       Remov. ,     Unavail. ,         Sand ,        Total \n"
            "       1.500 ,       -2.250 ,       10.000 ,       10.500 ,   0.25000000 , "
            "  0.50000000 ,   0.06250000 ,   0.18750000 ,   0.25000000 ,   1.00000000 \n"
            "       1.500 ,       -2.250 ,       10.500 ,       11.000 ,   0.12500000 , "
            "  0.00000000 ,   0.00000000 ,   0.87500000 ,   0.12500000 ,   1.00000000 \n");
}

TEST(Proportion, LevelLinesWithoutCoordinatesOrLevels)
{
  Table t = table({"PB"}, 1, 0.0, 2.0);
  t.add_prop("PB", true, 0, 1.0);
  const std::string plain =
      "       0.000 ,        2.000 ,   1.00000000 ,   1.00000000 \n";
  // One undefined coordinate suppresses both.
  EXPECT_EQ(written([&](OutDataFile& f) { t.proportions(f, false, false, false, NONE, 3.0); }),
            plain);
  EXPECT_EQ(written([&](OutDataFile& f) { t.proportions(f, false, false, false, 3.0, NONE); }),
            plain);
  // max = min: 0 levels counted; the refused set-up leaves a table of 0 levels, written as nothing.
  Table empty;
  EXPECT_FALSE(thrown_text([&] { empty.initialize({"PB"}, one_core(), 0.5, 3.0, 3.0); }).empty());
  EXPECT_EQ(empty.nb_levels(), 0);
  EXPECT_EQ(written([&](OutDataFile& f) { empty.proportions(f, true, true, true, 1.0, 1.0); }),
            "");
}

TEST(Proportion, BoundsAreAccumulated)
{
  // dz = 0.03675 / 7 = 0.00525. Accumulated, the top of level 5 is 0.03149999999999999 ("0.031");
  // computed as 6 × dz it would be 0.0315 ("0.032").
  const Table t = table({"PB"}, 7, 0.0, 0.03675);
  const std::string text =
      written([&](OutDataFile& f) { t.proportions(f, false, false, false, NONE, NONE); });
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 27));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "       0.026 ,        0.031");
  EXPECT_EQ(lines[6], "       0.031 ,        0.037");
}
