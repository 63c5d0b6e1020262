// The one reader of a column record (ColumnRecord.hpp), on its own rules and across the blocks it
// reads the units in; the three columns that use it test their own words and bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ColumnRecord.hpp"
#include "DepositionUnitCollection.hpp"
#include "Fixtures.hpp"
#include "WellUnitCollection.hpp"

namespace {

// Rules of no column of the kernel, so that every word of a refusal shows where it comes from.
const ColumnRecordRules test_rules = {"Test: ", "heights", "layers", true, 2000, 0, 16};

// Accepts every unit.
const auto any_unit = [](auto const&, std::int32_t) { return true; };

// A column of n deposition units, unit k of thickness code 1 + k % 200 and age delta k % 7, its
// top the sum of the codes (cm).
DepositionUnitCollection record_pile(std::int32_t n)
{
  DepositionUnitCollection column(0);
  column.set_zref_geo(10);
  double top = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const auto code = static_cast<unsigned char>(1 + k % 200);
    column._units.emplace_back(facies_of(FACIES_PB_ID, 11), code,
                               static_cast<unsigned char>(k % 7));
    top += code * DepositionUnit::_thratio;
  }
  column._ztop = top;
  return column;
}

}  // namespace

TEST(ColumnRecord, UnitsAcrossBlocksReadWhole)
{
  // 1030 units: one full block of 1024, then 6.
  const DepositionUnitCollection column = record_pile(column_record_block + 6);
  std::istringstream is(binary_record(column), std::ios::binary);
  DepositionUnitCollection back(5);
  std::string message;
  ASSERT_TRUE(read_column_record(is, message, test_rules, back, back._units, any_unit))
      << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(back._zref_geo, 10);
  EXPECT_EQ(back._ztop, column._ztop);
  EXPECT_EQ(back.debug(), column.debug());
  EXPECT_EQ(binary_record(back), binary_record(column));
}

TEST(ColumnRecord, CheckCountsUnitsFromTheBottomAcrossBlocks)
{
  // The check sees every unit once, in order; a refusal at unit 1027 (in the second block) keeps
  // the 1027 units below it.
  const std::string record = binary_record(record_pile(column_record_block + 6));
  std::istringstream is(record, std::ios::binary);
  DepositionUnitCollection back(0);
  std::string message;
  std::int32_t seen = 0;
  const auto refuse_1027 = [&](DepositionUnit const&, std::int32_t index) {
    EXPECT_EQ(index, seen++);
    if (index < 1027) return true;
    return refuse_record(is, message, test_rules.prefix, "layer #", index, " refused");
  };
  EXPECT_FALSE(read_column_record(is, message, test_rules, back, back._units, refuse_1027));
  EXPECT_EQ(message, "Test: layer #1027 refused");
  EXPECT_EQ(back._units.size(), 1027u);
  EXPECT_TRUE(is.fail());
}

TEST(ColumnRecord, DamagedRecordsAreRefusedInTheCallersWords)
{
  // 1030 units, 28 + 3090 bytes; top 1009.65 m: five cycles of codes 1 to 200 (5 × 20100 cm)
  // and codes 1 to 30 (465 cm), 100965 cm.
  const std::string whole = binary_record(record_pile(column_record_block + 6));
  ASSERT_EQ(whole.size(), 28u + 3090u);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::string bytes;
    bool measured;  // the count is checked against the bytes left (else read until they end)
    std::string message;
    std::size_t units;  // kept
  };
  const Case cases[] = {
      {"header cut short", whole.substr(0, 27), true, "Test: cut short in its heights", 0},
      {"elevation not finite", with_bytes(whole, 8, nan), true, "Test: heights not finite", 0},
      {"top below bottom", with_bytes(whole, 8, 1e6), true,
       "Test: top 1009.65 below bottom 1e+06", 0},
      {"negative count", with_bytes(whole, 24, std::int32_t{-3}), true,
       "Test: negative count -3 of layers", 0},
      {"count beyond the limit", with_bytes(whole, 24, std::int32_t{2001}), true,
       "Test: 2001 layers beyond the limit of 2000", 0},
      {"count beyond the bytes left", with_bytes(whole, 24, std::int32_t{1031}), true,
       "Test: 1031 layers need 3093 bytes, only 3090 left", 0},
      // Cut inside unit 1029 (in the second block): the 1029 whole units below it stay.
      {"cut in the second block", whole.substr(0, whole.size() - 2), false,
       "Test: cut short in its layers", 1029},
  };
  for (Case const& c : cases) {
    std::istringstream is(c.bytes, std::ios::binary);
    DepositionUnitCollection back(0);
    back._units.resize(3);  // replaced, never appended to
    std::string message;
    ColumnRecordRules rules = test_rules;
    if (!c.measured) rules.measured_above = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(read_column_record(is, message, rules, back, back._units, any_unit)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(back._units.size(), c.units) << c.name;
    EXPECT_TRUE(is.fail()) << c.name;
  }
}
