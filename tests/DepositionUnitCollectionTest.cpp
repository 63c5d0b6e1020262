#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "DepositionUnitCollection.hpp"
#include "Fixtures.hpp"

namespace {

const Facies overbank_1 = facies_of(FACIES_OB_ID, 1);  // full id 0x18

bool little_endian()
{
  const std::uint16_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Reference 100 m, bottom 0, top 1.25 m, two units PB 1.2 m / 3 it and OB 0.05 m / 0 it,
// written by hand: 100.0 = 0x4059000000000000, 1.25 = 0x3FF4000000000000, little-endian.
const std::string two_unit_record(
    "\x00\x00\x00\x00\x00\x00\x59\x40"   // reference elevation 100.0
    "\x00\x00\x00\x00\x00\x00\x00\x00"   // bottom 0.0
    "\x00\x00\x00\x00\x00\x00\xF4\x3F"   // top 1.25
    "\x02\x00\x00\x00"                   // 2 units
    "\xB2\x78\x03"                       // PB class 11, code 120, delta 3
    "\x18\x05\x00",                      // OB class 1, code 5, delta 0
    34);

DepositionUnitCollection two_units()
{
  DepositionUnitCollection column(0);
  column.set_zref_geo(100);
  column._ztop = 1.25;
  column._units.emplace_back(point_bar_11, 120, 3);
  column._units.emplace_back(overbank_1, 5, 0);
  return column;
}

// A record with the same header but `count` units claimed, followed by `body`.
std::string collection_record(std::int32_t count, std::string const& body)
{
  std::string bytes = two_unit_record.substr(0, 24);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  return bytes + body;
}

}  // namespace

TEST(DepositionUnitCollection, NewCollection)
{
  const DepositionUnitCollection column(3.5);
  EXPECT_EQ(column._zbot, 3.5);
  EXPECT_EQ(column._ztop, 3.5);
  EXPECT_TRUE(column._units.empty());
}

TEST(DepositionUnitCollection, CopyAndAssignment)
{
  const DepositionUnitCollection column = two_units();
  const DepositionUnitCollection copy(column);
  DepositionUnitCollection assigned(7);
  assigned = column;
  DepositionUnitCollection self = two_units();
  DepositionUnitCollection& alias = self;
  self = alias;
  const DepositionUnitCollection* const columns[] = {&copy, &assigned, &self};
  for (const DepositionUnitCollection* c : columns) {
    EXPECT_EQ(c->_zref_geo, 100);
    EXPECT_EQ(c->_ztop, 1.25);
    ASSERT_EQ(c->_units.size(), 2u);
    EXPECT_EQ(c->_units[1].debug(), "OB / 0.05m / 0 it (delta)");
  }
}

TEST(DepositionUnitCollection, WritesTheHandWrittenRecord)
{
  if (!little_endian()) GTEST_SKIP() << "fixture written for a little-endian host";
  std::ostringstream out;
  two_units().binary_output(out);
  EXPECT_EQ(out.str(), two_unit_record);
}

TEST(DepositionUnitCollection, ReadsTheHandWrittenRecord)
{
  if (!little_endian()) GTEST_SKIP() << "fixture written for a little-endian host";
  std::istringstream in(two_unit_record);
  DepositionUnitCollection column(9);
  column._units.emplace_back(overbank_1, 1, 1);  // replaced, not appended to
  EXPECT_TRUE(column.binary_input(in));
  EXPECT_EQ(column._zref_geo, 100);
  EXPECT_EQ(column._zbot, 0);
  EXPECT_EQ(column._ztop, 1.25);
  EXPECT_EQ(column.debug(), "PB / 1.2m / 3 it (delta)\nOB / 0.05m / 0 it (delta)\n");
}

TEST(DepositionUnitCollection, RoundTrip)
{
  DepositionUnitCollection column = two_units();
  column._zbot = -2.125;
  column._ztop = -0.875;
  std::stringstream file;
  column.binary_output(file);
  DepositionUnitCollection back(0);
  EXPECT_TRUE(back.binary_input(file));
  EXPECT_EQ(back._zref_geo, 100);
  EXPECT_EQ(back._zbot, -2.125);
  EXPECT_EQ(back._ztop, -0.875);
  EXPECT_EQ(back.debug(), column.debug());
}

TEST(DepositionUnitCollection, DamagedRecords)
{
  if (!little_endian()) GTEST_SKIP() << "fixtures written for a little-endian host";
  const std::string units = two_unit_record.substr(28);  // two units, 6 bytes
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::size_t units;
    bool stream_failed;
  };
  const Case cases[] = {
      {"empty collection", collection_record(0, ""), true, 0, false},
      // A negative count is a damaged record: refused without touching the units and marked on
      // the stream (it cannot be reserved, and nothing sensible follows).
      {"negative count", collection_record(-1, units), false, 0, true},
      // Regression: the unit whose read failed used to be appended. Cut in the third unit: the
      // two whole units stay, the partial one does not.
      {"cut in the third unit", collection_record(3, units + "\x18\x05"), false, 2, true},
      {"header cut short", two_unit_record.substr(0, 20), false, 0, true},
      // A count far beyond the data: reading stops at the end of the stream with what it read.
      {"huge count", collection_record(2147483647, units), false, 2, true},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    DepositionUnitCollection column(5);
    column._units.emplace_back(overbank_1, 1, 1);
    EXPECT_EQ(column.binary_input(in), c.ok) << c.name;
    EXPECT_EQ(column._units.size(), c.units) << c.name;
    EXPECT_EQ(in.fail(), c.stream_failed) << c.name;
    if (c.bytes.size() >= 24) {
      EXPECT_EQ(column._zref_geo, 100) << c.name;
    }
  }
}

TEST(DepositionUnitCollection, CountDoesNotSizeTheAllocation)
{
  // 2147483647 units claimed would be 6 GB; the room reserved ahead stays bounded.
  std::istringstream in(collection_record(2147483647, ""));
  DepositionUnitCollection column(0);
  EXPECT_FALSE(column.binary_input(in));
  EXPECT_LE(column._units.capacity(), std::size_t{1} << 20);
}
