// The parameter set: key table, getters and sentinels, conversions, advanced settings, modes,
// sediment-load templates, the parameter file, the listing and the range check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "ParameterTable.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "Tracer.hpp"

namespace {

// A NaN compares unequal to itself, so a test that stores one has to read it back through
// std::isnan; EXPECT_EQ against kNaN would fail even when the value was kept.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether text has the shape given, '#' standing for one decimal digit and any other character
// for itself; an empty text fits no shape. (std::regex did this at the cost of a third of this
// file's compile time.)
bool parameters_test_fits_shape(const std::string& text, const std::string& shape)
{
  // Equal lengths are what keep shape[i] in range in the loop below. The refusal of an empty text
  // matters where the shape is built from the text's own length: for a version such as ".123" the
  // part before the point is empty, its shape is empty too, and the two would otherwise match.
  if (text.empty() || text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // The conditional binds more loosely than the comparisons, so this reads: where the shape has
    // '#', fail unless the character is a digit; elsewhere fail unless the two characters are
    // equal. With shape "###", "12a" fails at its third character.
    if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// The eight sediment-load templates (percent, finest class first), written out here on their own
// so that the table under test is compared with an independent copy.
const std::vector<std::vector<double>> kFluvialTemplates = {
    {0, 0, 0, 0, 0, 2, 3, 6, 13, 27, 26, 10, 8, 5, 0, 0},
    {0, 0, 0, 0, 0, 2, 2, 4, 13, 20, 18, 16, 12, 8, 3, 2},
    {0, 0, 0, 0, 0, 0, 10, 13, 33, 18, 10, 8, 5, 3, 0, 0},
    {0, 0, 2, 3, 5, 10, 24, 29, 22, 2, 2, 1, 0, 0, 0, 0},
};
// Rows are reached by template index and columns by class index, as in the table above, so the
// order of both is part of the expected data. The first fluvial row comes back here as the second
// turbidite row, a sharing that TemplatesAndClassNamesAreComplete checks in the store as well.
const std::vector<std::vector<double>> kTurbiditeTemplates = {
    {0, 0, 1, 2, 3, 4, 8, 17, 25, 22, 8, 5, 3, 2, 0, 0},
    {0, 0, 0, 0, 0, 2, 3, 6, 13, 27, 26, 10, 8, 5, 0, 0},
    {0, 0, 0, 0, 0, 0, 10, 13, 50, 22, 5, 0, 0, 0, 0, 0},
    {1, 2, 2, 3, 5, 10, 24, 29, 22, 2, 0, 0, 0, 0, 0, 0},
};

// The row of key in the key table, or null.
const ParameterRow* row_of(const std::string& key)
{
  // The match is exact, case included, and the first hit is returned. A duplicate key further down
  // would therefore stay hidden here, which is why the table test checks uniqueness on its own.
  for (const ParameterRow& row : parameter_table())
    if (key == row.key) return &row;
  // Null is an expected answer for some callers, which check that a key is absent from the table;
  // those that go on to use the row assert on the pointer first.
  return nullptr;
}

// Two sets hold the same mode, keys, values, defaults, ranges and advanced settings.
void expect_same_set(const Parameters& actual, const Parameters& expected, const std::string& what)
{
  // The mode is compared apart from the loop because it has no row in the key table.
  EXPECT_EQ(actual.getParamString(KEY_SIM_TYPE), expected.getParamString(KEY_SIM_TYPE)) << what;
  for (const ParameterRow& row : parameter_table()) {
    const std::string key = row.key;
    // The kind of the row picks the getter, and that choice carries the test: a getter of the
    // wrong type answers with the same sentinel for both sets, so the comparison would pass
    // without having compared anything.
    switch (row.kind) {
      case ParameterKind::Bool:
        EXPECT_EQ(actual.getParamBool(key), expected.getParamBool(key)) << what << " " << key;
        EXPECT_EQ(actual.getParamDefBool(key), expected.getParamDefBool(key)) << what << key;
        break;
      case ParameterKind::Int:
        EXPECT_EQ(actual.getParamInt(key), expected.getParamInt(key)) << what << " " << key;
        EXPECT_EQ(actual.getParamDefInt(key), expected.getParamDefInt(key)) << what << key;
        EXPECT_EQ(actual.getParamMinInt(key), expected.getParamMinInt(key)) << what << key;
        EXPECT_EQ(actual.getParamMaxInt(key), expected.getParamMaxInt(key)) << what << key;
        break;
      case ParameterKind::Real:
        // Reals are compared exactly, without a tolerance. That is what lets the file round trip
        // show a lost last digit; it also means that a set holding a NaN would not compare equal
        // to its own copy.
        EXPECT_EQ(actual.getParamDouble(key), expected.getParamDouble(key)) << what << " " << key;
        EXPECT_EQ(actual.getParamDefDouble(key), expected.getParamDefDouble(key)) << what << key;
        EXPECT_EQ(actual.getParamMinDouble(key), expected.getParamMinDouble(key)) << what << key;
        EXPECT_EQ(actual.getParamMaxDouble(key), expected.getParamMaxDouble(key)) << what << key;
        break;
      case ParameterKind::SharePercent:
        // A share row stands for a whole family of values, one per grain class, so it is read
        // through the indexed getters.
        for (int i = 0; i < MD_NB_CLASS_GR; ++i) {
          EXPECT_EQ(actual.getParamDoubleIdx(key, i), expected.getParamDoubleIdx(key, i))
              << what << " " << key << i;
          EXPECT_EQ(actual.getParamDefDoubleIdx(key, i), expected.getParamDefDoubleIdx(key, i))
              << what << " " << key << i;
        }
        break;
    }
  }
  // the listing covers the advanced settings and shows any key one set has and the other lacks
  EXPECT_EQ(actual.printParams(""), expected.printParams("")) << what;
}

}  // namespace

// A tracer whose messages are recorded (level TL_INFO admits errors) and a fresh set on it.
class ParametersTest : public ::testing::Test {
protected:
  // Writes content to a scratch file and reads it into params.
  bool read_text(Parameters& target, const std::string& content)
  {
    // The same scratch file serves successive calls, so a test can run through many contents
    // without collecting files. The result is that of read itself, false when reading stopped
    // early.
    return target.read(write_text(scratch, "params.txt", content));
  }

  // Declaration order is initialisation order: the capture and the set both take the tracer, so it
  // has to be built before them and, as members are destroyed in reverse, it outlives them.
  // Googletest builds a new fixture for each TEST_F, so levels and values changed in one test do
  // not reach the next.
  Tracer tracer;
  TraceCapture capture{tracer};
  Parameters params{&tracer};
  ScratchDir scratch;
};

// ---- the key table ------------------------------------------------------------------------------

TEST_F(ParametersTest, TableDescribesEachKeyOnceWithinItsBounds)
{
  // Insertion into the set reports through its second member whether the key was new, which is how
  // a duplicate row is found.
  std::set<std::string> keys;
  // A kind not met before starts from zero, because operator[] of the map value-initialises its
  // count.
  std::map<ParameterKind, int> kinds;
  int grid_rows = 0;
  for (const ParameterRow& row : parameter_table()) {
    const std::string key = row.key;
    EXPECT_TRUE(keys.insert(key).second) << "duplicate " << key;
    ++kinds[row.kind];
    if (row.grid) {
      ++grid_rows;
      // rfind with start position 0 can match only at the beginning, so this is a prefix test that
      // does not search the rest of the key.
      EXPECT_EQ(key.rfind("DOMAIN_", 0), 0u) << key;
    }
    for (bool turbidite : {false, true}) {
      // A row without turbidite values of its own has nothing to check in the second pass, so its
      // turbidite member is not looked at.
      if (turbidite && !row.turbi) continue;
      const ParameterValues& v = turbidite ? row.turbidite : row.fluvial;
      const std::string what = key + (turbidite ? " (turbidite)" : " (fluvial)");
      // Flags are kept in the table as reals like the other kinds, so their default has to be
      // exactly 0 or 1; their bounds carry no meaning and the remaining checks are skipped.
      if (row.kind == ParameterKind::Bool) {
        EXPECT_TRUE(v.def == 0.0 || v.def == 1.0) << what;
        continue;
      }
      // Shares are left out of the comparison with a single default: their sixteen defaults differ
      // from class to class, for instance 27 for class 9 and 0 for class 0 in the fluvial set.
      if (row.kind != ParameterKind::SharePercent) {
        EXPECT_TRUE(v.def >= v.min && v.def <= v.max) << what;
      }
      if (row.kind == ParameterKind::Int) {
        for (double x : {v.def, v.min, v.max}) {
          // Int keys are also stored as reals, and a fraction would be lost without notice on
          // conversion. The cast to long long and back shows it: 2.5 comes back as 2 and differs,
          // while 251 comes back unchanged.
          EXPECT_EQ(x, static_cast<double>(static_cast<long long>(x))) << what << " whole";
          EXPECT_TRUE(x >= QV_MIN_INT_VALUE && x <= QV_MAX_INT_VALUE) << what << " int range";
        }
      }
    }
    if (*row.cond_key != '\0') {
      const ParameterRow* cond = row_of(row.cond_key);
      // The assertion ends the test on null, so the next line can dereference cond. A condition
      // names another row, and that row has to be an int key because its value is compared with
      // the whole number cond_value.
      ASSERT_NE(cond, nullptr) << key << " condition " << row.cond_key;
      EXPECT_EQ(cond->kind, ParameterKind::Int) << key << " condition " << row.cond_key;
    } else {
      // A row without a condition must leave cond_value at 0, so that a number filled in without
      // its key is noticed.
      EXPECT_EQ(row.cond_value, 0) << key;
    }
  }
  // The counts below pin the table: 4 flags, 21 ints, 45 reals and 1 share family make 71 rows.
  // Adding or removing a key means changing the count of its kind, and the keyword count at the
  // end of the test if the key is published.
  EXPECT_EQ(grid_rows, 8);
  EXPECT_EQ(kinds[ParameterKind::Bool], 4);
  EXPECT_EQ(kinds[ParameterKind::Int], 21);
  EXPECT_EQ(kinds[ParameterKind::Real], 45);
  EXPECT_EQ(kinds[ParameterKind::SharePercent], 1);
  EXPECT_EQ(keys.count(KEY_SIM_TYPE), 0u) << "the mode is declared by the constructor only";

  // every published keyword but DYN_EMAP_ACTIVE (published only) names a key of the set
  const std::vector<std::string> published = {
#define QVC_KEYWORD_INT(name, value)
#define QVC_KEYWORD_FLOAT(name, value)
#define QVC_KEYWORD_BOOL(name, value)
#define QVC_KEYWORD_STR(name, value) #name,
#define QVC_KEYWORD_ENUM(name, value)
#define QVC_KEYWORD_ENUM_LATE(name, value)
#define QVC(kind, name, value) QVC_KEYWORD_##kind(name, value)
#include "QvConstants.def"
#undef QVC
#undef QVC_KEYWORD_INT
#undef QVC_KEYWORD_FLOAT
#undef QVC_KEYWORD_BOOL
#undef QVC_KEYWORD_STR
#undef QVC_KEYWORD_ENUM
#undef QVC_KEYWORD_ENUM_LATE
  };
  int keywords = 0;
  for (const std::string& name : published) {
    if (name.rfind("KEY_", 0) != 0) continue;
    ++keywords;
    // Dropping the four characters of "KEY_" leaves the text of the key itself, because the macro
    // above records the name of the constant and not its value.
    const std::string key = name.substr(4);
    if (key == KEY_DYN_EMAP_ACTIVE) {
      EXPECT_EQ(row_of(key), nullptr);
    } else if (key != KEY_SIM_TYPE) {
      EXPECT_NE(row_of(key), nullptr) << name;
    }
  }
  // The 73 keywords are the 71 rows of the table plus the mode and DYN_EMAP_ACTIVE. As the other
  // 71 were each found in the table, no row is left without a published keyword.
  EXPECT_EQ(keywords, 73);
}

TEST_F(ParametersTest, TemplatesAndClassNamesAreComplete)
{
  // Both modes go through the same loop, with the flag choosing the store's table and the matching
  // local copy together.
  for (bool turbidite : {false, true}) {
    const SedTemplates& templates = sed_templates(turbidite);
    for (int t = 0; t < MD_NB_TEMPLATES; ++t) {
      const auto& expected = turbidite ? kTurbiditeTemplates[t] : kFluvialTemplates[t];
      EXPECT_EQ(templates[t], expected) << "template " << t << (turbidite ? " turbidite" : "");
      double sum = 0.0;
      for (double share : templates[t]) sum += share;
      // Exact equality is sound for this sum: the shares are small whole numbers, which doubles
      // add without rounding.
      EXPECT_EQ(sum, 100.0) << "template " << t << (turbidite ? " turbidite" : "");
    }
  }
  EXPECT_EQ(sed_templates(true)[MD_SANDY_IDX], sed_templates(false)[MD_STD_IDX]);
  const std::vector<std::string> names = {
      "16 - Clay (13-14)",        "15 - Clay (11-12)",     "14 - Clay (9-10)",
      "13 - Clay (8)",            "12 - Silt (7)",         "11 - Silt (6)",
      "10 - Silt (5)",            " 9 - Silt (4)",         " 8 - Very Fine Sand (3)",
      " 7 - Fine Sand (2)",       " 6 - Medium Sand (1)",  " 5 - Coarse Sand (0)",
      " 4 - Very Coarse Sand (-1)", " 3 - Gravel (-2)",    " 2 - Pebble (-3,-5)",
      " 1 - Cobble (-6,-8)"};
  // The list runs from finest to coarsest, so the number inside a name falls as the index rises:
  // index 0 is labelled 16 and index 9 is labelled 7. The leading blank that pads the one-digit
  // labels is part of the text.
  EXPECT_EQ(params.getGranuloNames(), names);
}

// Groups 9 to 11 of the constants table are the published copies of the store's defaults and
// bounds; each must equal the store's value in its mode, apart from the documented exceptions.
TEST_F(ParametersTest, PublishedConstantsMatchTheStore)
{
  // Holds one published constant in a common form: number carries ints, reals and flags (as 0 or
  // 1), while text is filled for string constants alone.
  struct Published {
    std::string kind;
    std::string name;
    double number;
    std::string text;
  };
  // Literals first: a static array of them compiles quickly, where hundreds of std::string rows in
  // one initializer list took most of this file's compile time.
  struct PublishedLiteral {
    const char* kind;
    const char* name;
    double number;
    const char* text;
  };
  // The macros defined here turn each entry of the included list into one row of this array. The
  // name is stringised, so that its prefix can be taken apart below, and the constant itself is
  // evaluated for the value.
  static const PublishedLiteral literals[] = {
#define QVC_PUB_INT(name, value) {"INT", #name, static_cast<double>(name), ""},
#define QVC_PUB_FLOAT(name, value) {"FLOAT", #name, name, ""},
#define QVC_PUB_BOOL(name, value) {"BOOL", #name, (name) ? 1.0 : 0.0, ""},
#define QVC_PUB_STR(name, value) {"STR", #name, 0.0, name},
#define QVC_PUB_ENUM(name, value) {"ENUM", #name, static_cast<double>(name), ""},
#define QVC_PUB_ENUM_LATE(name, value) QVC_PUB_ENUM(name, value)
#define QVC(kind, name, value) QVC_PUB_##kind(name, value)
#include "QvConstants.def"
#undef QVC
#undef QVC_PUB_INT
#undef QVC_PUB_FLOAT
#undef QVC_PUB_BOOL
#undef QVC_PUB_STR
#undef QVC_PUB_ENUM
#undef QVC_PUB_ENUM_LATE
  };
  std::vector<Published> constants;
  // The copy turns the C strings into std::string, so that the comparisons below, such as c.kind
  // with "BOOL", look at the characters and not at pointers.
  for (const PublishedLiteral& l : literals) constants.push_back({l.kind, l.name, l.number, l.text});
  // A second store is needed because defaults and bounds depend on the mode: params stays fluvial,
  // and the constants whose names carry TURBI_ are checked against this one.
  Parameters turbi(&tracer);
  turbi.setUsingTurbi();
  // published as they stand while the store accepts down to -1e30
  const std::set<std::string> open_minima = {"AG_EP_CONST", "AG_EP_MIN", "AG_EP_MAX",
                                             "AG_EP_NORM_MEAN", "AG_EP_LOGNORM_MEAN"};
  enum Field { DEF, MIN, MAX };
  // The longer prefixes must come first. "DEF_" also starts "DEF_TURBI_CHNL_WIDTH"; tried earlier,
  // it would leave the key "TURBI_CHNL_WIDTH", which has no row, and would choose the fluvial
  // store.
  const std::vector<std::pair<std::string, std::pair<Field, bool>>> prefixes = {
      {"DEF_TURBI_", {DEF, true}}, {"MIN_TURBI_", {MIN, true}}, {"MAX_TURBI_", {MAX, true}},
      {"DEF_", {DEF, false}},      {"MIN_", {MIN, false}},      {"MAX_", {MAX, false}}};
  int checked = 0;
  for (const Published& c : constants) {
    std::string key;
    Field field = DEF;
    bool turbidite = false;
    for (const auto& p : prefixes) {
      if (c.name.rfind(p.first, 0) != 0) continue;
      key = c.name.substr(p.first.size());
      field = p.second.first;
      turbidite = p.second.second;
      break;
    }
    // A constant that carries none of the six prefixes is no copy of a default or bound; it is
    // passed over before the count.
    if (key.empty()) continue;
    ++checked;
    const Parameters& store = turbidite ? turbi : params;
    const std::string what = c.name;
    // These are counted as well, since ++checked has already run; the check makes sure that the
    // store has not gained a key of the same name.
    if (key.rfind("NEXUS_", 0) == 0) {  // inference input ranges, no key of the store
      EXPECT_EQ(row_of(key), nullptr) << what;
      continue;
    }
    // The mode has no row in the table, so its published default is compared as text before the
    // row lookup, which would fail on it.
    if (key == KEY_SIM_TYPE) {
      EXPECT_EQ(c.text, params.getParamDefString(key)) << what;
      continue;
    }
    const ParameterRow* row = row_of(key);
    ASSERT_NE(row, nullptr) << what;
    if (row->kind == ParameterKind::SharePercent) {  // the minimum of each of the 16 shares
      ASSERT_EQ(field, MIN) << what;
      for (int i = 0; i < MD_NB_CLASS_GR; ++i)
        EXPECT_EQ(store.getParamMinDoubleIdx(key, i), c.number) << what << " " << i;
      continue;
    }
    // Both halves of the exception are checked: the store's minimum is the open bound and the
    // published one is something else. If the two ever came to agree, the second check would fail
    // and the entry could leave open_minima.
    if (field == MIN && open_minima.count(key) != 0) {
      EXPECT_EQ(store.getParamMinDouble(key), QV_MIN_REAL_VALUE) << what;
      EXPECT_NE(c.number, QV_MIN_REAL_VALUE) << what;
      continue;
    }
    switch (row->kind) {
      case ParameterKind::Bool:
        // The kind recorded by the macro is compared too; a flag published as an int with the
        // right number would otherwise go unnoticed.
        EXPECT_EQ(c.kind, "BOOL") << what;
        EXPECT_EQ(store.getParamDefBool(key), c.number != 0.0) << what;
        break;
      case ParameterKind::Int: {
        EXPECT_EQ(c.kind, "INT") << what;
        const int value = field == DEF   ? store.getParamDefInt(key)
                          : field == MIN ? store.getParamMinInt(key)
                                         : store.getParamMaxInt(key);
        // The int is converted to double for the comparison, which is exact over the whole 32-bit
        // range.
        EXPECT_EQ(value, c.number) << what;
        break;
      }
      default: {
        // reals are published as floats, a few whole ones as ints (DEF_EROD_OFFSET, MIN_DOMAIN_DX ...)
        EXPECT_TRUE(c.kind == "FLOAT" || c.kind == "INT") << what;
        const double value = field == DEF   ? store.getParamDefDouble(key)
                             : field == MIN ? store.getParamMinDouble(key)
                                            : store.getParamMaxDouble(key);
        EXPECT_EQ(value, c.number) << what;
        break;
      }
    }
  }
  // The total guards against a loop that checks less than it seems to: a prefix that stopped
  // matching would skip its constants without a failure, and the count of 187 would no longer be
  // reached.
  EXPECT_EQ(checked, 62 + 36 + 89);
}

// ---- getters, sentinels and conversions -------------------------------------------------------

TEST_F(ParametersTest, FreshSetHoldsFluvialDefaults)
{
  // The getters are called through a const reference to the interface, so the test also shows that
  // they are usable by code that holds no more than that.
  const iParameters& p = params;
  struct Case {
    const char* name;
    double actual;
    double expected;
  };
  // Flags and ints are widened to double so that one table can hold the three kinds; the widening
  // loses nothing for 32-bit values. The lowest AG_TYPE is -2147483647, one above the smallest
  // int.
  const Case cases[] = {
      {"usingFluvi", double(p.usingFluvi()), 1},
      {"usingTurbi", double(p.usingTurbi()), 0},
      {"CHNL_WIDTH", p.getParamDouble("CHNL_WIDTH"), 30},
      {"CHNL_WIDTH def", p.getParamDefDouble("CHNL_WIDTH"), 30},
      {"CHNL_WIDTH min", p.getParamMinDouble("CHNL_WIDTH"), 5},
      {"CHNL_WIDTH max", p.getParamMaxDouble("CHNL_WIDTH"), 500},
      {"SIM_SEED", double(p.getParamInt("SIM_SEED")), 165426111},
      {"AG_TYPE min", double(p.getParamMinInt("AG_TYPE")), -2147483647},
      {"AG_TYPE max", double(p.getParamMaxInt("AG_TYPE")), 2147483647},
      {"AG_RAND_LAMBDA", double(p.getParamBool("AG_RAND_LAMBDA")), 1},
      {"EROD_COEF", p.getParamDouble("EROD_COEF"), 4e-8},
      {"AG_EP_CONST min", p.getParamMinDouble("AG_EP_CONST"), -1e30},
      {"SED_LOAD_VOL 9", p.getParamDoubleIdx("SED_LOAD_VOL", 9), 27},
      {"SED_LOAD_VOL 9 max", p.getParamMaxDoubleIdx("SED_LOAD_VOL", 9), 1e30},
      {"sinuoInterval", double(p.sinuoInterval()), 1},
      {"curvaturePointsNumber", double(p.curvaturePointsNumber()), 3},
      {"getCondMigWellsFactor", double(p.getCondMigWellsFactor()), 15},
      {"usingCondMigWells", double(p.usingCondMigWells()), 1},
      {"usingCondAvWells", double(p.usingCondAvWells()), 1},
      {"usingCondNewAlgo", double(p.usingCondNewAlgo()), 1},
      {"usingDryChannel", double(p.usingDryChannel()), 0},
      {"usingVariablePBGrainsize", double(p.usingVariablePBGrainsize()), 0},
      {"usingOldFilling", double(p.usingOldFilling()), 0},
      {"usingBankErodCoeff", double(p.usingBankErodCoeff()), 0},
      {"getBankErodCoeff", p.getBankErodCoeff(), 1e30},
      {"getScourFactor", p.getScourFactor(), -1},
      {"getFrictionCoeff", p.getFrictionCoeff(), -1},
      {"getConcentration", p.getConcentration(), -1},
      {"getVersion", p.getVersion(), std::strtod(p.getVersionStr().c_str(), nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(p.getParamString("SIM_TYPE"), "Fluvial");
  EXPECT_EQ(p.getParamDefString("SIM_TYPE"), "Fluvial");
  // digits, a point, three digits
  const std::string version = p.getVersionStr();
  const size_t point = version.find('.');
  // The && chain keeps the substr calls from running when there is no point. The first shape is
  // made as long as the text before the point, so the number of leading digits is free, but there
  // has to be at least one.
  EXPECT_TRUE(point != std::string::npos &&
              parameters_test_fits_shape(version.substr(0, point), std::string(point, '#')) &&
              parameters_test_fits_shape(version.substr(point + 1), "###"))
      << version;
  EXPECT_TRUE(parameters_test_fits_shape(p.getVersionDate(), "####/##/## - ##:##"))
      << p.getVersionDate();
  EXPECT_EQ(p.getFullVersion(), "");
  // The size is asserted first because the next line indexes the list.
  ASSERT_EQ(p.getGranuloNames().size(), 16u);
  EXPECT_EQ(p.getGranuloNames()[0], "16 - Clay (13-14)");
  // shares of the fluvial standard template as fractions: 27 % gives 0.27
  const std::vector<double> volumes = p.getSedVolumes();
  // These literals can be compared exactly: 27 and 100 are exact doubles, and their quotient
  // rounds to the same double as the literal 0.27.
  const std::vector<double> expected = {0,    0,    0,    0,    0,    0.02, 0.03, 0.06,
                                        0.13, 0.27, 0.26, 0.1,  0.08, 0.05, 0,    0};
  EXPECT_EQ(volumes, expected);
  // Construction and the getters must leave the tracer silent; the message tests below rely on
  // that when they count lines.
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ParametersTest, AbsentKeysGiveSentinelsAndSettersFail)
{
  // A non-const interface is needed here, as the setters are tried as well as the getters.
  iParameters& p = params;
  // absent altogether, of another type, differing in case, or untrimmed
  for (const std::string key : {"NO_SUCH_KEY", "", "chnl_width", " CHNL_WIDTH", "DOMAIN_NX"}) {
    if (key != "DOMAIN_NX") {  // DOMAIN_NX is an int key: present for the int getters
      EXPECT_EQ(p.getParamInt(key), 2147483647) << key;
      EXPECT_EQ(p.getParamDefInt(key), 2147483647) << key;
      EXPECT_EQ(p.getParamMinInt(key), 2147483647) << key;
      EXPECT_EQ(p.getParamMaxInt(key), 2147483647) << key;
      EXPECT_FALSE(p.setParamInt(key, 1)) << key;
    }
    EXPECT_EQ(p.getParamDouble(key), 1e30) << key;
    EXPECT_EQ(p.getParamDefDouble(key), 1e30) << key;
    EXPECT_EQ(p.getParamMinDouble(key), 1e30) << key;
    EXPECT_EQ(p.getParamMaxDouble(key), 1e30) << key;
    EXPECT_EQ(p.getParamString(key), "??") << key;
    EXPECT_EQ(p.getParamDefString(key), "??") << key;
    EXPECT_FALSE(p.getParamBool(key)) << key;
    EXPECT_FALSE(p.getParamDefBool(key)) << key;
    EXPECT_FALSE(p.setParamString(key, "x")) << key;
    EXPECT_FALSE(p.setParamBool(key, true)) << key;
    EXPECT_FALSE(p.setParamDouble(key, 1.0)) << key;
  }
  EXPECT_FALSE(p.setParam("NO_SUCH_KEY", 1.0));
  // Valid class indices run from 0 to 15, so 16 and -1 are the nearest refused ones on either
  // side.
  EXPECT_FALSE(p.setParamDoubleIdx("SED_LOAD_VOL", 16, 5));
  EXPECT_EQ(p.getParamDoubleIdx("SED_LOAD_VOL", -1), 1e30);
  EXPECT_EQ(p.getParamDefDoubleIdx("SED_LOAD_VOL", 16), 1e30);
  EXPECT_EQ(p.getParamMinDoubleIdx("SED_LOAD_VOL", 16), 1e30);
  EXPECT_EQ(p.getParamMaxDoubleIdx("SED_LOAD_VOL", -1), 1e30);
  // "CHNL" begins the names of real keys, but with an index it forms none, so it has to be
  // answered like an absent key.
  EXPECT_EQ(p.getParamDoubleIdx("CHNL", 0), 1e30);
  // nothing changed
  expect_same_set(params, Parameters(&tracer), "after failed setters");
}

TEST_F(ParametersTest, SettersConvertOnlyThroughSetParam)
{
  // A row holds the call to make, the result it must return, and how to read the stored value
  // afterwards. For a refused call, stored is the untouched default: 30 for CHNL_WIDTH and 251 for
  // DOMAIN_NX.
  struct Case {
    const char* name;
    std::function<bool(iParameters&)> call;
    bool result;
    std::function<double(const iParameters&)> read;
    double stored;
  };
  const auto width = [](const iParameters& p) { return p.getParamDouble("CHNL_WIDTH"); };
  const auto nx = [](const iParameters& p) { return double(p.getParamInt("DOMAIN_NX")); };
  const auto lv_ob = [](const iParameters& p) { return double(p.getParamBool("AV_LV_OB")); };
  // The typed setters demand a key of their own type, while setParam converts. For ints the
  // fraction is cut before the range is judged: 2147483647.9 becomes 2147483647 and is accepted,
  // 2147483648.0 does not fit and is refused. For flags, what is not equal to zero counts as true,
  // and that includes 0.5 and NaN.
  const Case cases[] = {
      {"int setter on a real key", [](iParameters& p) { return p.setParamInt("CHNL_WIDTH", 40); },
       false, width, 30},
      {"real setter on an int key",
       [](iParameters& p) { return p.setParamDouble("DOMAIN_NX", 300); }, false, nx, 251},
      {"real key, no range check",
       [](iParameters& p) { return p.setParamDouble("CHNL_WIDTH", 1e6); }, true, width, 1e6},
      {"setParam real", [](iParameters& p) { return p.setParam("CHNL_WIDTH", 45.5); }, true,
       width, 45.5},
      {"setParam NaN real", [](iParameters& p) { return p.setParam("CHNL_WIDTH", kNaN); }, true,
       [](const iParameters& p) { return double(std::isnan(p.getParamDouble("CHNL_WIDTH"))); },
       1},
      {"setParam int truncates", [](iParameters& p) { return p.setParam("DOMAIN_NX", 300.9); },
       true, nx, 300},
      {"setParam int truncates toward zero",
       [](iParameters& p) { return p.setParam("DOMAIN_NX", -2.7); }, true, nx, -2},
      {"setParam int largest", [](iParameters& p) { return p.setParam("DOMAIN_NX", 2147483647.9); },
       true, nx, 2147483647},
      {"setParam int lowest",
       [](iParameters& p) { return p.setParam("DOMAIN_NX", -2147483648.5); }, true, nx,
       -2147483648.0},
      // refused: beyond the int range the truncation is undefined
      {"setParam int 1e12", [](iParameters& p) { return p.setParam("DOMAIN_NX", 1e12); }, false,
       nx, 251},
      {"setParam int 2^31", [](iParameters& p) { return p.setParam("DOMAIN_NX", 2147483648.0); },
       false, nx, 251},
      {"setParam int -1e12", [](iParameters& p) { return p.setParam("DOMAIN_NX", -1e12); },
       false, nx, 251},
      {"setParam int NaN", [](iParameters& p) { return p.setParam("DOMAIN_NX", kNaN); }, false,
       nx, 251},
      {"setParam bool 0.5", [](iParameters& p) { return p.setParam("AV_LV_OB", 0.5); }, true,
       lv_ob, 1},
      {"setParam bool 1e12", [](iParameters& p) { return p.setParam("AV_LV_OB", 1e12); }, true,
       lv_ob, 1},
      {"setParam bool NaN", [](iParameters& p) { return p.setParam("AV_LV_OB", kNaN); }, true,
       lv_ob, 1},
      {"setParam bool 0",
       [](iParameters& p) { return p.setParam("AG_RAND_LAMBDA", 0.0); }, true,
       [](const iParameters& p) { return double(p.getParamBool("AG_RAND_LAMBDA")); }, 0},
      {"setParam never reaches text keys",
       [](iParameters& p) { return p.setParam("SIM_TYPE", 1); }, false,
       [](const iParameters& p) { return double(p.usingFluvi()); }, 1},
      {"indexed setter", [](iParameters& p) { return p.setParamDoubleIdx("SED_LOAD_VOL", 3, 7.5); },
       true, [](const iParameters& p) { return p.getParamDouble("SED_LOAD_VOL_3"); }, 7.5},
  };
  for (const Case& c : cases) {
    // A new set per row keeps the rows independent, so that the expected default after a refusal
    // does not depend on the rows before it.
    Parameters fresh(&tracer);
    EXPECT_EQ(c.call(fresh), c.result) << c.name;
    EXPECT_EQ(c.read(fresh), c.stored) << c.name;
  }
}

// ---- advanced settings ------------------------------------------------------------------------

TEST_F(ParametersTest, AdvancedSettersStoreValidValuesOrFallBackWithTheirMessage)
{
  // These are the bare message texts; the level mark in front and the newline at the end are added
  // where the captured line is compared.
  const std::string sinuo = "Sinuo interval > 1000 -> Deactivated";
  const std::string curv = "Point number for curvature < 1 or > 20 -> Use default: 3";
  const std::string mig = "Mig factor for conditioning is negative -> Deactivated";
  const std::string bank = "Bank erodibility coefficient is < 0 or > 1 -> Deactivated";
  const std::string scour = "Scour factor is negative -> Deactivated";
  const std::string friction = "Friction coefficient is negative -> Deactivated";
  const std::string conc = "Concentration is negative -> Deactivated";
  // Each row makes one call and then reads through one getter. Settings that have both a raw value
  // and a "used" flag take a row for each, because a value can be stored and still count as not
  // used.
  struct Case {
    const char* name;
    std::function<void(iParameters&)> set;
    std::function<double(const iParameters&)> read;
    double stored;
    std::string message;  // empty: none
  };
  const auto interval = [](const iParameters& p) { return double(p.sinuoInterval()); };
  const auto points = [](const iParameters& p) { return double(p.curvaturePointsNumber()); };
  const auto factor = [](const iParameters& p) { return double(p.getCondMigWellsFactor()); };
  const auto mig_used = [](const iParameters& p) { return double(p.usingCondMigWells()); };
  const auto coeff = [](const iParameters& p) { return p.getBankErodCoeff(); };
  const auto bank_used = [](const iParameters& p) { return double(p.usingBankErodCoeff()); };
  const auto scour_of = [](const iParameters& p) { return p.getScourFactor(); };
  // The rows sit on both sides of each limit. The deactivated value itself can be set without a
  // message: scour -1 is stored silently, while -0.5 is stored as -1 and reported. For the well
  // factor that value is 2147483647, so 2147483646 still counts as used and 0 is turned into "not
  // used".
  const Case cases[] = {
      {"sinuo 1000", [](iParameters& p) { p.setSinuoInterval(1000); }, interval, 1000, ""},
      {"sinuo 0", [](iParameters& p) { p.setSinuoInterval(0); }, interval, 0, ""},
      {"sinuo 1001", [](iParameters& p) { p.setSinuoInterval(1001); }, interval, 0, sinuo},
      {"curvature 20", [](iParameters& p) { p.setCurvaturePointsNumber(20); }, points, 20, ""},
      {"curvature 1", [](iParameters& p) { p.setCurvaturePointsNumber(1); }, points, 1, ""},
      {"curvature 0", [](iParameters& p) { p.setCurvaturePointsNumber(0); }, points, 3, curv},
      {"curvature 21", [](iParameters& p) { p.setCurvaturePointsNumber(21); }, points, 3, curv},
      {"mig 0", [](iParameters& p) { p.setCondMigWells(0); }, factor, 2147483647, mig},
      {"mig -5", [](iParameters& p) { p.setCondMigWells(-5); }, factor, 2147483647, mig},
      {"mig 0 not used", [](iParameters& p) { p.setCondMigWells(0); }, mig_used, 0, mig},
      {"mig 2147483647", [](iParameters& p) { p.setCondMigWells(2147483647); }, factor,
       2147483647, ""},
      {"mig 2147483647 not used", [](iParameters& p) { p.setCondMigWells(2147483647); },
       mig_used, 0, ""},
      {"mig 2147483646 used", [](iParameters& p) { p.setCondMigWells(2147483646); }, mig_used, 1,
       ""},
      {"mig 1 used", [](iParameters& p) { p.setCondMigWells(1); }, mig_used, 1, ""},
      {"bank 0 stored", [](iParameters& p) { p.setBankErodCoeff(0); }, coeff, 0, ""},
      {"bank 0 not used", [](iParameters& p) { p.setBankErodCoeff(0); }, bank_used, 0, ""},
      {"bank 1 used", [](iParameters& p) { p.setBankErodCoeff(1); }, bank_used, 1, ""},
      {"bank 1e30 not used", [](iParameters& p) { p.setBankErodCoeff(1e30); }, bank_used, 0, ""},
      {"bank 1.5", [](iParameters& p) { p.setBankErodCoeff(1.5); }, coeff, 1e30, bank},
      {"bank -0.1", [](iParameters& p) { p.setBankErodCoeff(-0.1); }, coeff, 1e30, bank},
      {"bank NaN", [](iParameters& p) { p.setBankErodCoeff(kNaN); }, coeff, 1e30, bank},
      {"scour 0", [](iParameters& p) { p.setScourFactor(0); }, scour_of, 0, ""},
      {"scour 2", [](iParameters& p) { p.setScourFactor(2); }, scour_of, 2, ""},
      {"scour -1", [](iParameters& p) { p.setScourFactor(-1); }, scour_of, -1, ""},
      {"scour -0.5", [](iParameters& p) { p.setScourFactor(-0.5); }, scour_of, -1, scour},
      {"scour NaN", [](iParameters& p) { p.setScourFactor(kNaN); }, scour_of, -1, scour},
      {"friction 0.02", [](iParameters& p) { p.setFrictionCoeff(0.02); },
       [](const iParameters& p) { return p.getFrictionCoeff(); }, 0.02, ""},
      {"friction -0.5", [](iParameters& p) { p.setFrictionCoeff(-0.5); },
       [](const iParameters& p) { return p.getFrictionCoeff(); }, -1, friction},
      {"concentration 0.3", [](iParameters& p) { p.setConcentration(0.3); },
       [](const iParameters& p) { return p.getConcentration(); }, 0.3, ""},
      {"concentration -0.5", [](iParameters& p) { p.setConcentration(-0.5); },
       [](const iParameters& p) { return p.getConcentration(); }, -1, conc},
      {"cond av wells", [](iParameters& p) { p.setCondAvWells(false); },
       [](const iParameters& p) { return double(p.usingCondAvWells()); }, 0, ""},
      {"cond new algo", [](iParameters& p) { p.setCondNewAlgo(false); },
       [](const iParameters& p) { return double(p.usingCondNewAlgo()); }, 0, ""},
      {"dry channel", [](iParameters& p) { p.setDryChannel(true); },
       [](const iParameters& p) { return double(p.usingDryChannel()); }, 1, ""},
      {"variable pb", [](iParameters& p) { p.setVariablePBGrainsize(true); },
       [](const iParameters& p) { return double(p.usingVariablePBGrainsize()); }, 1, ""},
      {"old filling", [](iParameters& p) { p.setOldFilling(true); },
       [](const iParameters& p) { return double(p.usingOldFilling()); }, 1, ""},
  };
  for (const Case& c : cases) {
    Parameters fresh(&tracer);
    // The capture belongs to the fixture and would otherwise still hold the lines of earlier rows,
    // so it is emptied before the setter under test runs.
    capture.clear();
    c.set(fresh);
    EXPECT_EQ(c.read(fresh), c.stored) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(capture.lines().empty()) << c.name;
    } else {
      // Exactly one line is required, so a message reported twice fails too; as an assertion, it
      // also protects the access to the first line below.
      ASSERT_EQ(capture.lines().size(), 1u) << c.name;
      EXPECT_EQ(capture.lines()[0], "##  ERROR  ## : " + c.message + "\n") << c.name;
    }
  }
}

TEST_F(ParametersTest, FallbackIsStoredEvenWhenTheMessageIsNotAdmitted)
{
  // At this level errors are filtered out, so what follows shows the stored fallback apart from
  // the message about it.
  tracer.setTraceLevel(TL_FATAL);
  params.setCurvaturePointsNumber(0);
  params.setScourFactor(-3);
  EXPECT_EQ(params.curvaturePointsNumber(), 3);
  EXPECT_EQ(params.getScourFactor(), -1);
  EXPECT_TRUE(capture.lines().empty());

  Parameters untraced(nullptr);  // a null tracer drops the message
  // 5000 lies above the limit of 1000, so the setter takes its fallback path and has a message to
  // report with no tracer to receive it.
  untraced.setSinuoInterval(5000);
  EXPECT_EQ(untraced.sinuoInterval(), 0u);
}

// ---- modes and reset ---------------------------------------------------------------------------

TEST_F(ParametersTest, SwitchToTurbiditeDeclaresTurbiditeValues)
{
  // The two changes made before the switch show that it redeclares the values: the width must end
  // at the turbidite 800, not at 40 or 30, and the scour factor at -1.
  params.setParamDouble("CHNL_WIDTH", 40);
  params.setScourFactor(2);
  params.setUsingTurbi();
  EXPECT_TRUE(params.usingTurbi());
  EXPECT_FALSE(params.usingFluvi());
  struct Case {
    const char* key;
    double value;
    double min;  // 1e30: the key is an int key or the range is not checked here
    double max;
  };
  const Case cases[] = {
      {"CHNL_WIDTH", 800, 20, 4000},       {"CHNL_MAX_DEPTH", 40, 10, 500},
      {"CHNL_WAVELENGTH", 4000, 100, 20000}, {"CHNL_MARGIN", 5, 1, 100},
      {"DOMAIN_SLOPE", 0.005, 0.0001, 0.5}, {"DOMAIN_DX", 200, 1, 1e30},
      {"DOMAIN_DY", 200, 1, 1e30},         {"AG_EXP_DEC_THICK", 8191, 100, 1e30},
      {"AG_LV_WIDTH", 2, 0.05, 1e30},      {"AG_OB_NORM_MEAN", 2, 0, 1e30},
      {"AG_OB_MAX", 2.6, 0.03, 1e30},      {"AG_EP_MIN", 1.4, -1e30, 1e30},
      {"AG_EP_NORM_STDEV", 0.6, 0, 1e30},  {"COND_WELL_CLOSURE", 1.4, 0.1, 10},
      {"SED_LOAD_MEAN", 0.1, 0.001, 1e30}, {"SED_LOAD_VOL_8", 25, 0, 1e30},
      {"EROD_COEF", 4e-8, 0, 2e-7},        {"CHNL_FLW_DIR", 90, -360, 360},
  };
  // The value, default, minimum and maximum are compared for each row, so a 1e30 in the table is
  // the number that the getter has to return.
  for (const Case& c : cases) {
    EXPECT_EQ(params.getParamDouble(c.key), c.value) << c.key;
    EXPECT_EQ(params.getParamDefDouble(c.key), c.value) << c.key;
    EXPECT_EQ(params.getParamMinDouble(c.key), c.min) << c.key;
    EXPECT_EQ(params.getParamMaxDouble(c.key), c.max) << c.key;
  }
  const std::pair<const char*, int> ints[] = {
      {"AV_REG_POISSON", 320}, {"AV_REG_PERIOD", 320}, {"AV_LOC_POISSON", 200},
      {"AG_DRAP", 13},         {"AG_EP_PERIOD", 20},   {"AG_OB_POISSON", 22},
      {"DOMAIN_NX", 251},      {"DOMAIN_NY", 201},     {"AG_TYPE", 2}};
  for (const auto& c : ints) EXPECT_EQ(params.getParamInt(c.first), c.second) << c.first;
  std::vector<double> turbidite_standard;
  // The shares are divided here in the same way as the expected fractions of the template tests,
  // so the vectors can be compared exactly.
  for (double share : kTurbiditeTemplates[MD_STD_IDX]) turbidite_standard.push_back(share / 100);
  EXPECT_EQ(params.getSedVolumes(), turbidite_standard);
  // the advanced settings are back at their defaults
  EXPECT_EQ(params.getScourFactor(), -1);

  params.setUsingFluvi();
  // Going back must leave nothing of the turbidite declaration behind, neither values nor ranges,
  // which is why the whole set is compared with a new one.
  expect_same_set(params, Parameters(&tracer), "back to fluvial");
}

// The mode text is stored as given, without trimming or case folding, and a text that is not
// exactly a mode name leaves the set in neither mode. Code that tests one mode flag must not take
// the other for granted.
TEST_F(ParametersTest, UnknownModeTextRedeclaresNothing)
{
  for (const std::string text : {"fluvial", "Fluvial ", "Turbidites", "", "??"}) {
    Parameters p(&tracer);
    p.setParamDouble("CHNL_WIDTH", 40);
    // The setter succeeds because the key exists; the text is not validated.
    EXPECT_TRUE(p.setParamString("SIM_TYPE", text)) << text;
    EXPECT_FALSE(p.usingFluvi()) << text;
    EXPECT_FALSE(p.usingTurbi()) << text;
    EXPECT_EQ(p.getParamDouble("CHNL_WIDTH"), 40) << text;
    // The default of the mode is not touched by storing a text, so it still names the fluvial
    // mode.
    EXPECT_EQ(p.getParamDefString("SIM_TYPE"), "Fluvial") << text;
  }
}

TEST_F(ParametersTest, ResetKeepsGridKeysOnlyWhenAskedAndNeverTheMode)
{
  // Two grid keys, one ordinary key and two advanced settings are changed, so that the two forms
  // of reset can be told apart: reset(false) spares the grid keys alone.
  params.setParamInt("DOMAIN_NX", 400);
  params.setParamDouble("DOMAIN_DX", 7);
  params.setParamDouble("CHNL_WIDTH", 40);
  params.setScourFactor(2);
  params.setCondAvWells(false);
  params.reset(false);
  EXPECT_EQ(params.getParamInt("DOMAIN_NX"), 400);
  EXPECT_EQ(params.getParamDouble("DOMAIN_DX"), 7);
  EXPECT_EQ(params.getParamDouble("CHNL_WIDTH"), 30);
  EXPECT_EQ(params.getScourFactor(), -1);
  EXPECT_TRUE(params.usingCondAvWells());
  // With true the grid is reset as well, so the set must now equal a fresh one: DOMAIN_NX goes
  // from 400 back to 251.
  params.reset(true);
  expect_same_set(params, Parameters(&tracer), "reset(true)");

  // the mode survives reset(true)
  Parameters turbi(&tracer);
  turbi.setUsingTurbi();
  turbi.setParamDouble("CHNL_WIDTH", 40);
  turbi.reset(true);
  EXPECT_TRUE(turbi.usingTurbi());
  // The width returns to 800 and not to 30, because the reset takes the defaults of the mode in
  // force.
  EXPECT_EQ(turbi.getParamDouble("CHNL_WIDTH"), 800);

  // a mode set by text, then reset(false): the grid keys keep the earlier mode's declaration
  Parameters mixed(&tracer);
  mixed.setParamString("SIM_TYPE", "Turbidite");
  mixed.reset(false);
  // The turbidite default of DOMAIN_DX would be 200. Storing the text redeclares nothing and
  // reset(false) leaves the grid alone, so 10 survives while the width below takes its turbidite
  // value.
  EXPECT_EQ(mixed.getParamDouble("DOMAIN_DX"), 10);
  EXPECT_EQ(mixed.getParamDefDouble("DOMAIN_DX"), 10);
  EXPECT_EQ(mixed.getParamDouble("CHNL_WIDTH"), 800);
}

TEST_F(ParametersTest, ResetFromCopiesEverythingButTheTracer)
{
  // The source is given a tracer that lets nothing through, so that the two tracers can be told
  // apart after the copy.
  Tracer silent;
  silent.setTraceLevel(TL_NONE);
  Parameters other(&silent);
  // The source differs from a fresh set in its mode, in a real, an int, a flag and a share, and in
  // several advanced settings, so a part left out of the copy would show in the comparison.
  other.setUsingTurbi();
  other.setParamDouble("CHNL_WIDTH", 1000);
  other.setParamInt("DOMAIN_NX", 77);
  other.setParamBool("AV_LV_OB", true);
  other.setParamDoubleIdx("SED_LOAD_VOL", 12, 33);
  other.setScourFactor(2);
  other.setCondMigWells(4);
  other.setDryChannel(true);

  params.resetFrom(other);
  expect_same_set(params, other, "copy");
  EXPECT_EQ(params.getVersionStr(), other.getVersionStr());
  EXPECT_EQ(params.getGranuloNames(), other.getGranuloNames());
  // the copy keeps its own tracer
  params.setScourFactor(-5);
  // The refused value produces a line in this fixture's capture; had the silent tracer been copied
  // along, the capture would be empty.
  EXPECT_EQ(capture.lines().size(), 1u);

  const std::string before = params.printParams("");
  // A copy onto itself must not lose anything, as it could if the set cleared its own content
  // before reading the source.
  params.resetFrom(params);
  EXPECT_EQ(params.printParams(""), before);

  // the owner deletes the set through the interface
  std::unique_ptr<iParameters> owned(new Parameters(&tracer));
  // The unique_ptr deletes through a pointer to the base, which is defined behaviour in C++ only
  // with a virtual destructor in iParameters.
  EXPECT_TRUE(owned->usingFluvi());
}

// ---- sediment-load templates -------------------------------------------------------------------

TEST_F(ParametersTest, EightSedimentTemplatesLoadIntoTheShares)
{
  for (bool turbidite : {false, true}) {
    for (int index = 0; index < MD_NB_TEMPLATES; ++index) {
      Parameters p(&tracer);
      // The mode has to be chosen before the load: the same index means another row in each mode,
      // and switching afterwards would redeclare the shares.
      if (turbidite) p.setUsingTurbi();
      p.loadSedTemplate(index, 0.05);
      const std::vector<double>& expected =
          turbidite ? kTurbiditeTemplates[index] : kFluvialTemplates[index];
      const std::vector<double>& standard =
          turbidite ? kTurbiditeTemplates[MD_STD_IDX] : kFluvialTemplates[MD_STD_IDX];
      const std::string what =
          std::string(turbidite ? "turbidite" : "fluvial") + " template " + std::to_string(index);
      const std::vector<double> volumes = p.getSedVolumes();
      ASSERT_EQ(volumes.size(), 16u) << what;
      for (int j = 0; j < MD_NB_CLASS_GR; ++j) {
        EXPECT_EQ(p.getParamDoubleIdx("SED_LOAD_VOL", j), expected[j]) << what << " class " << j;
        // The getter returns fractions while the keys hold percent, so 29 in the key gives 29 /
        // 100 here; dividing the expected share in the same way keeps the comparison exact.
        EXPECT_EQ(volumes[j], expected[j] / 100) << what << " class " << j;
        // defaults and ranges stay those of the standard template
        EXPECT_EQ(p.getParamDefDoubleIdx("SED_LOAD_VOL", j), standard[j]) << what << " " << j;
        EXPECT_EQ(p.getParamMinDoubleIdx("SED_LOAD_VOL", j), 0) << what << " " << j;
      }
      // The second argument of the load goes to the mean grain size key. It differs from the
      // turbidite default of 0.1, so in that mode an ignored argument would show.
      EXPECT_EQ(p.getParamDouble("SED_LOAD_MEAN"), 0.05) << what;
    }
  }
  // the worked case: muddy fluvial, class 7 becomes 29 while its default stays 6
  params.loadSedTemplate(MD_MUDDY_IDX, 0.05);
  EXPECT_EQ(params.getParamDoubleIdx("SED_LOAD_VOL", 7), 29);
  EXPECT_EQ(params.getParamDoubleIdx("SED_LOAD_VOL", 15), 0);
  EXPECT_EQ(params.getParamDefDoubleIdx("SED_LOAD_VOL", 7), 6);

  // an index outside 0 to 3 changes nothing
  for (int index : {4, -1, 2147483647}) {
    Parameters p(&tracer);
    // With a refused index the mean must stay as it was too; the comparison of whole sets covers
    // it along with the shares.
    p.loadSedTemplate(index, 0.05);
    expect_same_set(p, Parameters(&tracer), "template " + std::to_string(index));
  }

  // shares that do not sum to 100 are not normalised
  params.setParamDoubleIdx("SED_LOAD_VOL", 0, 50);
  // The muddy template is loaded at this point with class 0 at 0 and a sum of 100, so the shares
  // now add up to 150. Normalising would give 50 / 150, about 0.33; the getter must return plain
  // 50 / 100.
  EXPECT_EQ(params.getSedVolumes()[0], 0.5);
}

// ---- parameter file ----------------------------------------------------------------------------

TEST_F(ParametersTest, WriteOfFreshSetsMatchesTheFixtures)
{
  const std::string path = scratch.path("params.txt");
  ASSERT_TRUE(params.write(path));
  // The whole text is compared with the fixture, so the order of the keys, the section lines and
  // the number format are all fixed by it. A deliberate change of the format needs new fixtures.
  EXPECT_EQ(read_file(path), read_file(test_data("params_fluvial.txt")));

  Parameters turbi(&tracer);
  turbi.setUsingTurbi();
  // The second write goes to the path of the first, so it also shows that an existing file is
  // replaced and not appended to.
  ASSERT_TRUE(turbi.write(path));
  EXPECT_EQ(read_file(path), read_file(test_data("params_turbidite.txt")));
}

TEST_F(ParametersTest, ReadOfTheFixturesRestoresTheSets)
{
  // The set is moved away from its defaults first; without this, a read that did nothing would
  // pass as well.
  params.setParamDouble("CHNL_WIDTH", 40);
  params.setParamInt("DOMAIN_NX", 400);
  params.setScourFactor(2);
  ASSERT_TRUE(params.read(test_data("params_fluvial.txt")));
  expect_same_set(params, Parameters(&tracer), "fluvial fixture");

  Parameters expected_turbi(&tracer);
  expected_turbi.setUsingTurbi();
  Parameters turbi(&tracer);
  // The set is put in turbidite mode before the read, because a file brings values and the mode
  // text but no defaults or ranges. Read into a fluvial set, it would keep the fluvial ranges and
  // the comparison would fail.
  turbi.setUsingTurbi();
  turbi.setParamDouble("CHNL_WIDTH", 40);
  ASSERT_TRUE(turbi.read(test_data("params_turbidite.txt")));
  expect_same_set(turbi, expected_turbi, "turbidite fixture");
}

TEST_F(ParametersTest, WriteThenReadRestoresEveryValueExactly)
{
  // Regression: reals written with 6 significant digits only moved a domain at 1234567.8 to
  // 1234570 when it was read back.
  params.setUsingTurbi();
  params.setParamDouble("DOMAIN_OX", 1234567.8);
  // The sum is not the double nearest to 0.3, and it needs 17 significant digits to be read back
  // as the same number.
  params.setParamDouble("DOMAIN_OY", 0.1 + 0.2);  // 0.30000000000000004
  // This value and the next ones take the format to its edges: a tiny negative real with an
  // exponent, a fraction without a finite decimal form, and ints at both ends of the range used.
  params.setParamDouble("DOMAIN_ZREF", -1e-300);
  params.setParamDouble("CHNL_WIDTH", 1.0 / 3.0);
  params.setParamInt("DOMAIN_NX", -2147483647);
  params.setParamInt("SIM_SEED", 2147483647);
  params.setParamBool("AV_LV_OB", true);
  params.setParamDoubleIdx("SED_LOAD_VOL", 10, 12.5);
  const std::string path = scratch.path("saved.txt");
  ASSERT_TRUE(params.write(path));
  const std::string text = read_file(path);
  // The newlines in the searched text tie it to a full line, so a longer number or a key that
  // merely ends in the same letters does not match.
  EXPECT_NE(text.find("\nDOMAIN_OX=1234567.8\n"), std::string::npos);
  EXPECT_NE(text.find("\nDOMAIN_OY=0.30000000000000004\n"), std::string::npos);

  Parameters restored(&tracer);
  // The file does not carry defaults and ranges, so the receiving set must be in the same mode
  // before the read for the comparison below to hold.
  restored.setUsingTurbi();
  ASSERT_TRUE(restored.read(path));
  expect_same_set(restored, params, "round trip");
}

// Reading goes line by line and stops at the first line it cannot take: the lines before it stay
// applied, the rest is left unread, and the result is false. Lines without '=' and comment lines
// are passed over.
TEST_F(ParametersTest, ReadAppliesLinesUntilTheFirstBadOne)
{
  struct Case {
    const char* name;
    std::string content;
    bool result;
    std::function<void(const Parameters&, const std::string&)> check;
  };
  const auto width_is = [](double value) {
    // The inner lambda captures value by copy, because it is called long after the factory that
    // made it has returned.
    return [value](const Parameters& p, const std::string& what) {
      EXPECT_EQ(p.getParamDouble("CHNL_WIDTH"), value) << what;
    };
  };
  const auto nx_is = [](int value) {
    return [value](const Parameters& p, const std::string& what) {
      EXPECT_EQ(p.getParamInt("DOMAIN_NX"), value) << what;
    };
  };
  const auto defaults = [](const Parameters& p, const std::string& what) {
    // This check captures nothing from the fixture, so it brings its own tracer, which lives until
    // the comparison with the fresh set is done.
    Tracer t;
    expect_same_set(p, Parameters(&t), what);
  };
  // Traced examples: "2E+2x" gives 200 because the number ends at the x, "1e" gives 1 because an
  // exponent needs digits, and 0x1A gives 0 because reading stops at the x. The strings with a nul
  // inside are built with an explicit length, 14 and 15 characters, since a plain literal would
  // end at the nul.
  const Case cases[] = {
      {"blanks and tabs", " \tCHNL_WIDTH \t=\t 45 \t\n", true, width_is(45)},
      {"CRLF", "CHNL_WIDTH=45\r\nDOMAIN_NX=300\r\n", true, nx_is(300)},
      // A number is read from the start of the value and the rest ignored; a decimal comma is no
      // number (read as 12 it would be plainly wrong): the file stops there.
      {"remark after a real", "CHNL_WIDTH=45 m wide\n", true, width_is(45)},
      {"remark after an int", "DOMAIN_NX=300 nodes\n", true, nx_is(300)},
      {"a decimal comma", "CHNL_WIDTH=12,5\n", false, width_is(30)},
      {"a comment after the number", "CHNL_WIDTH=45 # m\nDOMAIN_NX=300#nodes\n", true,
       [](const Parameters& p, const std::string& what) {
         EXPECT_EQ(p.getParamDouble("CHNL_WIDTH"), 45) << what;
         EXPECT_EQ(p.getParamInt("DOMAIN_NX"), 300) << what;
       }},
      {"text key takes the whole rest", "SIM_TYPE = Fluvial run \n", true,
       [](const Parameters& p, const std::string& what) {
         // Blanks at the ends are trimmed but the one inside is kept. The result is not exactly a
         // mode name, so neither the text nor the flag says fluvial.
         EXPECT_EQ(p.getParamString("SIM_TYPE"), "Fluvial run") << what;
         EXPECT_FALSE(p.usingFluvi()) << what;
       }},
      {"int truncates", "DOMAIN_NX=300.9\n", true, nx_is(300)},
      {"bool from 0.5", "AV_LV_OB=0.5\n", true,
       [](const Parameters& p, const std::string& what) {
         EXPECT_TRUE(p.getParamBool("AV_LV_OB")) << what;
       }},
      {"bool from a word", "CHNL_WIDTH=45\nAV_LV_OB=true\nDOMAIN_NX=300\n", false,
       [](const Parameters& p, const std::string& what) {
         // The lines around the bad one show where reading stopped: the width before it is
         // applied, the node count after it still has its default of 251.
         EXPECT_EQ(p.getParamDouble("CHNL_WIDTH"), 45) << what;
         EXPECT_FALSE(p.getParamBool("AV_LV_OB")) << what;
         EXPECT_EQ(p.getParamInt("DOMAIN_NX"), 251) << what << ": not read after the stop";
       }},
      {"unknown key on the third line", "CHNL_WIDTH=45\nDOMAIN_NX=300\nNO_SUCH_KEY=1\n"
                                        "CHNL_MAX_DEPTH=5\n",
       false,
       [](const Parameters& p, const std::string& what) {
         EXPECT_EQ(p.getParamDouble("CHNL_WIDTH"), 45) << what;
         EXPECT_EQ(p.getParamInt("DOMAIN_NX"), 300) << what;
         // The fourth line asked for 5; 3 is the default, so the line after the unknown key was
         // not applied.
         EXPECT_EQ(p.getParamDouble("CHNL_MAX_DEPTH"), 3) << what;
       }},
      {"split at the last =", "SIM_TYPE=Turb=idite\n", false,
       [](const Parameters& p, const std::string& what) {
         // Splitting at the last '=' makes the key "SIM_TYPE=Turb", which does not exist, so the
         // line is refused and the mode stays as it was.
         EXPECT_TRUE(p.usingFluvi()) << what;
       }},
      {"later line wins", "CHNL_WIDTH=45\nCHNL_WIDTH=46\n", true, width_is(46)},
      {"empty file", "", true, defaults},
      {"no key lines", "# comment\n\n   \n~SECTION\nno separator here\n\t\n", true, defaults},
      {"empty value", "CHNL_WIDTH=\n", false, defaults},
      {"empty key", "=5\n", false, defaults},
      {"sign only", "CHNL_WIDTH=-\n", false, defaults},
      {"point only", "CHNL_WIDTH=.\n", false, defaults},
      {"leading point", "CHNL_WIDTH=.5\n", true, width_is(0.5)},
      {"plus sign", "CHNL_WIDTH=+7\n", true, width_is(7)},
      {"exponent", "CHNL_WIDTH=2E+2\n", true, width_is(200)},
      // The number that starts the value, as a stream reads it.
      {"exponent followed by a letter", "CHNL_WIDTH=2E+2x\n", true, width_is(200)},
      {"exponent without digits", "CHNL_WIDTH=1e\n", true, width_is(1)},
      {"hexadecimal is not read as such", "DOMAIN_NX=0x1A\n", true, nx_is(0)},
      // bad input: refused, never undefined
      {"int beyond the int range", "DOMAIN_NX=1e12\n", false, nx_is(251)},
      {"int below the int range", "DOMAIN_NX=-3e9\n", false, nx_is(251)},
      {"real beyond the double range", "CHNL_WIDTH=1e999\n", false, width_is(30)},
      // regression: an exponent too small for a double silently read as 0
      {"real below the double range", "CHNL_WIDTH=1e-999\n", false, width_is(30)},
      {"smallest positive real", "CHNL_WIDTH=4.9406564584124654e-324\n", true,
       width_is(4.9406564584124654e-324)},
      {"nan real", "CHNL_WIDTH=nan\n", false, width_is(30)},
      {"nan int", "DOMAIN_NX=NaN\n", false, nx_is(251)},
      {"nan bool", "AV_LV_OB=nan\n", false, defaults},
      {"infinity", "CHNL_WIDTH=inf\n", false, width_is(30)},
      {"binary garbage", std::string("\x01\xff\xfe=\x00\x02garbage\n", 14), false, defaults},
      {"nul inside a key", std::string("CHNL_WIDTH\0=45\n", 15), false, defaults},
      {"very long key", std::string(1000000, 'A') + "=1\n", false, defaults},
      {"very long number", "CHNL_WIDTH=" + std::string(1000000, '9') + "\n", false,
       width_is(30)},
      // A line longer than 65536 characters stops the reading (read_fault tells it): the rest
      // of the file, and the line itself, are not applied.
      {"very long line without =", std::string(1000000, 'x') + "\nCHNL_WIDTH=45\n", false,
       width_is(30)},
      {"very long remark", "CHNL_WIDTH=45 " + std::string(1000000, '#') + "\n", false,
       width_is(30)},
  };
  for (const Case& c : cases) {
    Parameters p(&tracer);
    p.setParamDouble("CHNL_MAX_DEPTH", 9);  // read starts from the defaults
    EXPECT_EQ(read_text(p, c.content), c.result) << c.name;
    c.check(p, c.name);
    // The 9 set above is gone in each row, failing ones included, so the defaults are restored
    // before the first line is applied. A file that fails halfway therefore leaves defaults plus
    // its good lines, not the earlier values.
    EXPECT_EQ(p.getParamDouble("CHNL_MAX_DEPTH"), 3) << c.name;
  }
  // The capture is not cleared between rows, so this one check covers the whole table.
  EXPECT_TRUE(capture.lines().empty()) << "read traces nothing";
}

// A path that cannot be read fails before the defaults are restored, unlike a file that is
// readable and has a bad line: there the earlier values are lost, here they stay.
TEST_F(ParametersTest, ReadOfAnUnreadablePathLeavesTheSetUntouched)
{
  params.setParamDouble("CHNL_WIDTH", 40);
  params.setScourFactor(2);
  for (const std::string& path : {scratch.path("missing.txt"), scratch.path("")}) {
    // The two paths are a file that does not exist and the scratch directory itself.
    EXPECT_FALSE(params.read(path)) << path;
    EXPECT_EQ(params.getParamDouble("CHNL_WIDTH"), 40) << path;
    EXPECT_EQ(params.getScourFactor(), 2) << path;
  }
}

TEST_F(ParametersTest, WriteReportsFilesItCannotWrite)
{
  // The parent directory does not exist, and write is expected to report that and not to create
  // it.
  EXPECT_FALSE(params.write(scratch.path("no_such_dir/params.txt")));
  EXPECT_FALSE(params.write(scratch.path("")));  // a directory
  // a device that accepts the opening but no byte: the failure is reported, not hidden
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(params.write("/dev/full"));
  }
}

TEST_F(ParametersTest, TurbiditeFileReadIntoFluvialSetKeepsFluvialRanges)
{
  // The mode line of the file stores its text without redeclaring, as setParamString does. The set
  // therefore reports turbidite mode with turbidite values, but keeps the fluvial defaults and
  // ranges; callers who want both must switch the mode before reading.
  ASSERT_TRUE(params.read(test_data("params_turbidite.txt")));
  EXPECT_TRUE(params.usingTurbi());
  EXPECT_EQ(params.getParamDouble("CHNL_WIDTH"), 800);
  EXPECT_EQ(params.getParamMaxDouble("CHNL_WIDTH"), 500);
  EXPECT_EQ(params.getParamDefDouble("CHNL_WIDTH"), 30);
  std::string msg;
  // The result is true when something is out of range, so true is the bad outcome here. The width
  // shows why: 800 is an ordinary turbidite width but lies above the fluvial maximum of 500.
  EXPECT_TRUE(params.check(msg));
  EXPECT_EQ(msg,
            "Following parameters are out of range:\n"
            "  - CHNL_MAX_DEPTH = 40 out of [1, 15]\n"
            "  - CHNL_WIDTH = 800 out of [5, 500]\n"
            "  - COND_WELL_CLOSURE = 1.4 out of [0.01, 1]");
}

// ---- range check and listing -------------------------------------------------------------------

TEST_F(ParametersTest, CheckReportsKeysOutOfTheirApplicableRange)
{
  const std::string head = "Following parameters are out of range:";
  // A row changes a new set and gives the result and full message that check must then produce.
  // The message starts with the heading, adds one line per offending key and has no newline at its
  // end.
  struct Case {
    const char* name;
    std::function<void(iParameters&)> change;
    bool result;
    std::string msg;
  };
  const Case cases[] = {
      {"fresh fluvial", [](iParameters&) {}, false, ""},
      {"fresh turbidite", [](iParameters& p) { p.setUsingTurbi(); }, false, ""},
      {"int keys first",
       [](iParameters& p) {
         // Setters do not look at ranges, which is how bad values get as far as the check. The
         // width is set first and yet reported second: ints come before reals whatever the order
         // of the calls.
         p.setParamDouble("CHNL_WIDTH", 1000);
         p.setParamInt("DOMAIN_NX", 10);
       },
       true,
       head + "\n  - DOMAIN_NX = 10 out of [20, 5000]\n  - CHNL_WIDTH = 1000 out of [5, 500]"},
      {"bounds are inclusive",
       [](iParameters& p) {
         // One value sits on a lower bound and two on upper bounds, so a strict comparison on
         // either side would make this row fail.
         p.setParamDouble("CHNL_WIDTH", 500);
         p.setParamDouble("CHNL_MAX_DEPTH", 1);
         p.setParamInt("DOMAIN_NX", 5000);
       },
       false, ""},
      {"condition not met", [](iParameters& p) { p.setParamDouble("CHNL_SCALE_MIN", 10); },
       false, ""},
      {"condition met",
       [](iParameters& p) {
         // The value 10 is the same as in the row before; what changes is the distribution.
         // CHNL_SCALE_MIN applies only while CHNL_SCALE_DIST is uniform, and then 10 falls below
         // its minimum of 50.
         p.setParamDouble("CHNL_SCALE_MIN", 10);
         p.setParamInt("CHNL_SCALE_DIST", DIST_UNIFORM);
       },
       true, head + "\n  - CHNL_SCALE_MIN = 10 out of [50, 100]"},
      {"constant checked only while the distribution is constant",
       [](iParameters& p) {
         // The reverse of the row above: with a normal distribution the constant is not in use, so
         // its value is not reported.
         p.setParamDouble("CHNL_SCALE_CONST", 10);
         p.setParamInt("CHNL_SCALE_DIST", DIST_NORMAL);
       },
       false, ""},
      {"period checked while periodic",
       [](iParameters& p) {
         // The period becomes applicable through the frequency type, and 0 is just below its
         // minimum of 1.
         p.setParamInt("AV_LOC_PERIOD", 0);
         p.setParamInt("AV_LOC_FREQ", FREQ_PERIODIC);
       },
       true, head + "\n  - AV_LOC_PERIOD = 0 out of [1, 2147483647]"},
      // 6 significant digits, as every message writes reals
      {"real at 6 digits", [](iParameters& p) { p.setParamDouble("CHNL_WIDTH", 612.345678); },
       true, head + "\n  - CHNL_WIDTH = 612.346 out of [5, 500]"},
      // a value just above the bound, which reads as the bound at 6 digits, says its exact text
      {"real that rounds onto its bound",
       [](iParameters& p) { p.setParamDouble("CHNL_WIDTH", 500.0000001); }, true,
       head + "\n  - CHNL_WIDTH = 500 out of [5, 500] (exactly 500.0000001)"},
      {"real that rounds onto its lower bound",
       [](iParameters& p) { p.setParamDouble("CHNL_WIDTH", 4.9999999); }, true,
       head + "\n  - CHNL_WIDTH = 5 out of [5, 500] (exactly 4.9999999)"},
      // a NaN is out of every range (it would otherwise pass into the simulation unseen)
      {"NaN real", [](iParameters& p) { p.setParamDouble("CHNL_WIDTH", kNaN); }, true,
       head + "\n  - CHNL_WIDTH = nan out of [5, 500]"},
      {"open minimum of the profile rise",
       [](iParameters& p) { p.setParamDouble("AG_EP_CONST", -5); }, false, ""},
  };
  for (const Case& c : cases) {
    Parameters p(&tracer);
    c.change(p);
    // Starting from a text that is not empty shows that check replaces the message, and empties it
    // when there is nothing to report.
    std::string msg = "stale text";
    EXPECT_EQ(p.check(msg), c.result) << c.name;
    EXPECT_EQ(msg, c.msg) << c.name;
  }
}

// The listing gives the value, the default in parentheses and, for numbers, the range in brackets,
// followed by the advanced settings. The fixture fixes the complete text for a fresh fluvial set.
TEST_F(ParametersTest, PrintParamsListsEveryKeyAndTheAdvancedSettings)
{
  const std::string listing = read_file(test_data("params_listing_fluvial.txt"));
  EXPECT_EQ(params.printParams(""), listing);

  // every line begins with the prefix
  std::string prefixed;
  std::string::size_type start = 0;
  while (start < listing.size()) {
    const std::string::size_type end = listing.find('\n', start);
    // The length end + 1 - start takes the newline along with the line, so the expected text is
    // rebuilt line by line with the prefix in front. This relies on the last line of the listing
    // also ending in a newline.
    prefixed += "> " + listing.substr(start, end + 1 - start);
    start = end + 1;
  }
  EXPECT_EQ(params.printParams("> "), prefixed);

  // the other form of each advanced line
  params.setSinuoInterval(10);
  params.setCurvaturePointsNumber(5);
  params.setCondMigWells(2147483647);
  params.setCondAvWells(false);
  params.setCondNewAlgo(false);
  params.setDryChannel(true);
  params.setVariablePBGrainsize(true);  // not listed
  params.setBankErodCoeff(0.5);
  params.setOldFilling(true);
  params.setScourFactor(2);
  params.setFrictionCoeff(0.01);
  params.setConcentration(0.3);
  const std::string text = params.printParams("");
  const std::string advanced =
      "Real Sinuosity Computation Interval         = 10\n"
      "Number of Points for Curvatures Calculation = 5\n"
      "Maximum Well Influence Distance Factor      = Not used\n"
      "Avulsions Conditioned by Wells              = No\n"
      "Conditioning New Algorithm                  = No\n"
      "Fill Abandoned Channels                     = No\n"
      "Bank Erodibility Coefficient                = 0.5\n"
      "Using Old Filling Algorithm                 = Yes\n"
      "Scour Factor                                = 2\n"
      "Friction Coefficient                        = 0.01\n"
      "Turbidites Concentration                    = 0.3\n";
  // The sizes are unsigned, so a listing shorter than the expected ending would wrap in the
  // subtraction below; the assertion stops the test before that.
  ASSERT_GE(text.size(), advanced.size());
  // Comparing the end of the text fixes the order of the advanced lines and shows that nothing
  // follows them.
  EXPECT_EQ(text.substr(text.size() - advanced.size()), advanced);

  // a zero setting is stored but listed as not used
  params.setScourFactor(0);
  params.setConcentration(0);
  EXPECT_NE(params.printParams("").find("Scour Factor                                = Not used\n"),
            std::string::npos);

  // values and defaults; reals with 6 significant digits (1234567.8 -> 1.23457e+06)
  params.setParamDouble("CHNL_WIDTH", 1234567.8);
  params.setParamBool("AV_LV_OB", true);
  params.setScourFactor(0.123456789);
  const std::string changed = params.printParams("");
  EXPECT_NE(changed.find("\nCHNL_WIDTH = 1.23457e+06 (30) [5, 500]\n"), std::string::npos);
  EXPECT_NE(changed.find("Scour Factor                                = 0.123457\n"),
            std::string::npos);
  // A flag is listed as 1 or 0 with its default and without a range.
  EXPECT_NE(changed.find("\nAV_LV_OB = 1 (0)\n"), std::string::npos);
}

TEST_F(ParametersTest, ReadRefusesWhatItCannotReadThrough)
{
  // Lines are capped at 65536 characters; what is not a regular file is refused before it is
  // opened (a FIFO would block). Each case runs in a child bounded in time and memory; the
  // answer names the read's result, its fault, CHNL_WIDTH and CHNL_MAX_DEPTH (default 3).
  params.setParamDouble("CHNL_WIDTH", 40);
  const std::string file = scratch.path("params.txt");
  struct Case {
    std::string name;
    std::string path;
    std::string text;  // written to path when not empty
    std::string outcome;
  };
  std::vector<Case> cases = {
      {"comment line at the cap", file,
       "CHNL_WIDTH=50\n" + comment_line(65536) + "CHNL_MAX_DEPTH=4\n", "true||50|4"},
      // The lines before the long one are applied, the rest is not read.
      {"comment line over the cap", file,
       "CHNL_WIDTH=50\n" + comment_line(65537) + "CHNL_MAX_DEPTH=4\n",
       "false|line 2 longer than 65536 characters|50|3"},
      {"line of one megabyte", file, std::string(1 << 20, '1'),
       "false|line 1 longer than 65536 characters|30|3"},
  };
  for (auto const& [name, path] : hostile_rows(hostile_paths(scratch)))
    cases.push_back({name, path, "", "false|not a regular file|40|3"});
  std::error_code none;
  // This Linux file can be opened, but reading it from the start fails, which gives a read error
  // without a faulty disk. The error_code overload of exists keeps a failed lookup from throwing.
  if (std::filesystem::exists("/proc/self/mem", none))
    cases.push_back({"read error", "/proc/self/mem", "", "false|read error at line 1|40|3"});
  for (Case const& c : cases) {
    // Rows without text name paths that exist already and are not regular scratch files, so
    // nothing may be written to them.
    if (!c.text.empty()) write_text(c.path, c.text);
    // The read happens in the child, so its changes to params do not come back: the parent's set
    // still has a width of 40 when the next row starts. That is why the answer has to travel as
    // text.
    const std::string outcome = run_bounded([this, &c] {
      const bool read = params.read(c.path);
      return std::string(read ? "true" : "false") + "|" + params.read_fault() + "|" +
             real_to_text(params.getParamDouble("CHNL_WIDTH")) + "|" +
             real_to_text(params.getParamDouble("CHNL_MAX_DEPTH"));
    });
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
}
