// The shared constants table: size, order, kinds and values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QvConstants.hpp"

namespace {

// One table row with its value kept as source text, so that tests can check how it is written as
// well as what it equals.
struct ConstantRow {
  std::string kind;
  std::string name;
  std::string text;  // the value as written in the table
};

// The table as literals (a static array compiles in no time; 564 std::string rows in one
// initializer list made this file the slowest of the suite to compile).
struct ConstantLiteral {
  const char* kind;
  const char* name;
  const char* text;
};
// The table is expanded here once per row. Stringizing keeps the spelling, so a string constant
// keeps its own quotes inside the text.
const ConstantLiteral constants_test_literals[] = {
#define QVC(kind, name, value) {#kind, #name, #value},
#include "QvConstants.def"
#undef QVC
};

std::vector<ConstantRow> table_rows()
{
  std::vector<ConstantRow> rows;
  for (const ConstantLiteral& l : constants_test_literals) rows.push_back({l.kind, l.name, l.text});
  return rows;
}

// Every enumeration row names its enumerator with the same value.
#define QVC_CHECK_INT(name, value)
// Kinds without a compile-time check expand to nothing, but each still needs its macro: a row of a
// kind not listed here would not compile.
#define QVC_CHECK_FLOAT(name, value)
#define QVC_CHECK_BOOL(name, value)
#define QVC_CHECK_STR(name, value)
// A mismatch stops the build and shows the enumerator's name, before any test runs.
#define QVC_CHECK_ENUM(name, value) static_assert(static_cast<int>(name) == (value), #name);
#define QVC_CHECK_ENUM_LATE(name, value) QVC_CHECK_ENUM(name, value)
// Pasting the kind picks the macro: an ENUM row such as STE_STOPPED, 8 becomes
// QVC_CHECK_ENUM(STE_STOPPED, 8).
#define QVC(kind, name, value) QVC_CHECK_##kind(name, value)
#include "QvConstants.def"
#undef QVC
#undef QVC_CHECK_INT
#undef QVC_CHECK_FLOAT
#undef QVC_CHECK_BOOL
#undef QVC_CHECK_STR
#undef QVC_CHECK_ENUM
#undef QVC_CHECK_ENUM_LATE

}  // namespace

TEST(Constants, TableHas564UniqueNames)
{
  auto rows = table_rows();
  ASSERT_EQ(rows.size(), 564u);
  std::set<std::string> names;
  // insert gives false in second for a name already in the set, so every repeat is reported, not
  // just the first.
  for (const auto& r : rows) EXPECT_TRUE(names.insert(r.name).second) << "duplicate " << r.name;
}

// Adding or removing a row shifts every later group: one more row in the group at 149 moves all
// starts from 202 on. The positions here, the total of 564 and the ranges in GroupRulesHold then
// have to change together.
TEST(Constants, GroupsStartWherePublicationOrderPutsThem)
{
  // first row of each of the twelve groups and its 0-based position
  const std::vector<std::pair<std::string, size_t>> starts = {
    {"QV_FAMILY_MASK", 0},   {"SPACES", 87},          {"UNAVAILABLE_FACIES", 88},
    {"FACIES_UDF_ID", 91},   {"MD_UDF_GRANULO", 149}, {"MD_MENU_FLUVIAL", 202},
    {"FLUVIAL_SYSTEM", 226}, {"KEY_SIM_SEED", 299},   {"DEF_SIM_SEED", 372},
    {"DEF_TURBI_DOMAIN_NX", 434}, {"MIN_SIM_SEED", 470}, {"GFF_ERROR", 559}};
  auto rows = table_rows();
  for (const auto& s : starts) {
    // Stops the test before an index past the end if the table has shrunk.
    ASSERT_LT(s.second, rows.size());
    EXPECT_EQ(rows[s.second].name, s.first);
  }
  EXPECT_EQ(rows.back().name, "GFF_UNDEFINED");
}

// The ranges are half open and repeat the group starts checked above; rows before 226 have no rule
// here.
TEST(Constants, GroupRulesHold)
{
  auto rows = table_rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ConstantRow& r = rows[i];
    if (i >= 226 && i < 299) { EXPECT_EQ(r.kind, "ENUM") << r.name; }
    if (i >= 559) { EXPECT_EQ(r.kind, "ENUM_LATE") << r.name; }
    if (i >= 299 && i < 372) {
      // KEY_<K> holds the text <K>
      EXPECT_EQ(r.kind, "STR") << r.name;
      // substr(4) drops KEY_, and the quotes are added because the text holds them: KEY_CHNL_WIDTH
      // must be written as "CHNL_WIDTH", quotes included.
      EXPECT_EQ(r.text, "\"" + r.name.substr(4) + "\"") << r.name;
    }
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    if (i >= 372 && i < 434) { EXPECT_EQ(r.name.rfind("DEF_", 0), 0u) << r.name; }
    if (i >= 434 && i < 470) { EXPECT_EQ(r.name.rfind("DEF_TURBI_", 0), 0u) << r.name; }
    if (i >= 470 && i < 559) {
      EXPECT_TRUE(r.name.rfind("MIN_", 0) == 0 || r.name.rfind("MAX_", 0) == 0) << r.name;
    }
  }
}

// A kind belongs to its row, not to the quantity: the minimum of AG_OB_PEL_DRAP_INT is FLOAT while
// its maximum is INT, so one cannot be inferred from the other.
TEST(Constants, PublishedKindsOfTheExceptions)
{
  const std::map<std::string, std::string> expected = {
    {"DEF_EROD_OFFSET", "INT"},   {"MIN_DOMAIN_DX", "INT"},     {"MIN_AG_OB_PEL_DRAP_INT", "FLOAT"},
    {"MAX_AG_OB_PEL_DRAP_INT", "INT"}, {"DEF_AG_RAND_LAMBDA", "BOOL"}, {"MIN_AG_EP_CONST", "FLOAT"},
    {"MIN_AG_EP_NORM_STDEV", "INT"}, {"QV_YEAR_SECONDS", "INT"},  {"FACIES_CCH_BRIEF", "STR"},
    {"MIN_NEXUS_ISBX", "INT"},     {"MIN_NEXUS_NG", "FLOAT"},    {"DEF_SIM_TYPE", "STR"}};
  std::map<std::string, std::string> kinds;
  for (const auto& r : table_rows()) kinds[r.name] = r.kind;
  // A name gone from the table yields an empty kind through operator[], so it fails as a mismatch
  // instead of throwing.
  for (const auto& e : expected) EXPECT_EQ(kinds[e.first], e.second) << e.first;
}

TEST(Constants, SpotValuesOfEveryGroup)
{
  // group 1
  EXPECT_EQ(QV_MIN_INT_VALUE, -2147483647);
  EXPECT_EQ(QV_UNKNOWN_INT_VALUE, 2147483647);
  EXPECT_EQ(QV_MAX_INT_VALUE, 2147483647);
  // Compared exactly, with eight decimals: a more precise pi would fail here.
  EXPECT_EQ(QV_PI, 3.14159265);
  EXPECT_EQ(QV_2PI, 6.2831853);
  EXPECT_EQ(QV_PARAB_MAX_TO_MEAN_FACTOR, 2.0 / 3.0);
  EXPECT_EQ(QV_UNKNOWN_REAL_VALUE, 1e30);
  EXPECT_EQ(QV_MIN_REAL_VALUE, -1e30);
  EXPECT_EQ(QV_EPSILON, 1e-6);
  EXPECT_EQ(QV_RN_DEFAULT_MULTIPLIER, 16807);
  EXPECT_STREQ(QV_DEFAULT_CELLS_ORDER, "+Y +X +Z");
  EXPECT_STREQ(QV_DEFAULT_GSLIB_CELLS_ORDER, "+X +Y +Z");
  EXPECT_STREQ(QV_UNKNOWN_STRING_VALUE, "??");
  // group 2
  EXPECT_EQ(std::strlen(SPACES), 4u);
  // Each escape counts as one character, hence the length of 4.
  EXPECT_STREQ(SPACES, " \t\r\n");
  // group 3
  EXPECT_EQ(UNAVAILABLE_FACIES, 255);
  // group 4
  EXPECT_STREQ(FACIES_CCH_BRIEF, "CCh");
  EXPECT_STREQ(FACIES_PB_LABEL, "Point Bar / LAPs");
  EXPECT_EQ(FACIES_CL_GRAIN, 14);
  EXPECT_EQ(FACIES_MAX_ID, 13);
  // group 5
  EXPECT_EQ(MD_CL_GRANULO, 0.875);
  // These grain values are sixteenths, 13/16 here and 7/16 below, so they are exact in binary.
  EXPECT_EQ(MD_PB_GRANULO_MAX, 0.8125);
  EXPECT_EQ(MD_CCH_GRANULO_MIN, 0.4375);
  EXPECT_EQ(MD_MAX_USER_CLASS, 26);
  EXPECT_EQ(MD_E_FAC, 1e-8);
  // group 6
  EXPECT_STREQ(MD_MENU_FL, "Overbank Flow");
  EXPECT_STREQ(MD_MENU_TURBIDITE, "Turbidite");
  // group 7 (enumerators)
  EXPECT_EQ(STEEP_UNKNOWN, -2);
  EXPECT_EQ(STE_STOPPED, 8);
  // group 8
  EXPECT_STREQ(KEY_CHNL_WIDTH, "CHNL_WIDTH");
  EXPECT_STREQ(KEY_SED_LOAD_VOL, "SED_LOAD_VOL");
  // group 9
  EXPECT_EQ(DEF_SIM_SEED, 165426111);
  EXPECT_STREQ(DEF_SIM_TYPE, "Fluvial");
  EXPECT_FALSE(DEF_AV_LV_OB);
  EXPECT_TRUE(DEF_AG_RAND_LAMBDA);
  EXPECT_EQ(DEF_AG_EP_INIT_ELEV, 9999.0);
  EXPECT_EQ(DEF_EROD_OFFSET, 0);
  // group 10
  EXPECT_EQ(DEF_TURBI_DOMAIN_DX, 200.0);
  EXPECT_EQ(DEF_TURBI_AG_EXP_DEC_THICK, 8191.0);
  EXPECT_EQ(DEF_TURBI_AV_REG_PERIOD, 320);
  EXPECT_EQ(DEF_TURBI_EROD_COEF, 4e-8);
  // group 11
  EXPECT_EQ(MIN_DOMAIN_DX, 1);
  EXPECT_EQ(MIN_AG_EP_CONST, 0.02);
  EXPECT_EQ(MAX_TURBI_CHNL_WIDTH, 4000.0);
  EXPECT_EQ(MAX_NEXUS_NG, 99.0);
  // group 12
  EXPECT_EQ(GFF_ERROR, -1);
  // Only the first and last rows of this group are compared here; the static_asserts above cover
  // those between.
  EXPECT_EQ(GFF_UNDEFINED, 3);
}
