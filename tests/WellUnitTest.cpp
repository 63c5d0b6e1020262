/*
 * Checks a single brick: its values, its short text and its 13-byte record, which packs a facies
 * byte, an 8-byte thickness and a 4-byte iteration without padding. The expected records are built
 * by hand with memcpy, in the byte order of the machine, so they test the layout independently of
 * the writer. Stream reading and from_bytes both have to agree with it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "WellUnit.hpp"

TEST(WellUnit, DefaultAndValueBricks)
{
  const WellUnit none;
  EXPECT_EQ(none.facies().facies_full_id(), 0);
  EXPECT_EQ(none.thickness(), 0);
  EXPECT_EQ(none.iteration(), 0u);

  const WellUnit pb(facies_of(FACIES_PB_ID, 5), 1.5, 120u);
  WellUnit copy(pb);
  // Class 5 goes in the upper four bits and PB, id 2, in the lower four.
  EXPECT_EQ(copy.facies().facies_full_id(), 0x52);
  EXPECT_EQ(copy.thickness(), 1.5);
  EXPECT_EQ(copy.iteration(), 120u);
  copy = none;
  EXPECT_EQ(copy.thickness(), 0);
}

TEST(WellUnit, DebugText)
{
  EXPECT_EQ(WellUnit(facies_of(FACIES_PB_ID, 5), 1.5, 120u).debug(), "PB / 1.5m / 120 it");
  // The thickness is printed with six significant digits, and the grain class is left out.
  EXPECT_EQ(WellUnit(facies_of(FACIES_OB_ID, 3), 0.123456789, 7u).debug(),
            "OB / 0.123457m / 7 it");
  EXPECT_EQ(WellUnit().debug(), "UDF / 0m / 0 it");
}

TEST(WellUnit, RecordIsThirteenBytes)
{
  // Hand-made record: the facies byte 0x52 (PB, class 5), the thickness 2.25, the iteration 300.
  std::string expected(13, '\0');
  expected[0] = '\x52';
  const double th = 2.25;
  const std::uint32_t it = 300;
  // The thickness starts at byte 1 and the iteration at byte 9, both unaligned, hence memcpy.
  std::memcpy(&expected[1], &th, 8);
  std::memcpy(&expected[9], &it, 4);
  const WellUnit brick(facies_of(FACIES_PB_ID, 5), 2.25, 300u);
  EXPECT_EQ(binary_record(brick), expected);

  std::istringstream is(expected, std::ios::binary);
  WellUnit back;
  ASSERT_TRUE(back.binary_input(is));
  EXPECT_EQ(back.facies().family(), FACIES_PB_ID);
  EXPECT_EQ(back.facies().granulo_class(), 5);  // the byte keeps its grain class
  EXPECT_EQ(back.thickness(), 2.25);
  EXPECT_EQ(back.iteration(), 300u);
}

TEST(WellUnit, FromBytesReadsTheRecordLikeTheStream)
{
  // The same hand-made record as above, now with the facies byte 0xB7 (LV, class 11), the
  // thickness 0.375 and the iteration 4000000000 (beyond a signed 32-bit number).
  std::string bytes(13, '\0');
  // Above 127, so it is negative where char is signed; the reader has to take it as unsigned.
  bytes[0] = '\xB7';
  const double th = 0.375;
  const std::uint32_t it = 4000000000u;
  std::memcpy(&bytes[1], &th, 8);
  std::memcpy(&bytes[9], &it, 4);
  // Only a pointer is passed, without a length, so the caller must supply all 13 bytes.
  const WellUnit brick = WellUnit::from_bytes(bytes.data());
  EXPECT_EQ(brick.facies().facies_full_id(), 0xB7);
  EXPECT_EQ(brick.thickness(), 0.375);
  EXPECT_EQ(brick.iteration(), 4000000000u);
  EXPECT_EQ(binary_record(brick), bytes);
}

TEST(WellUnit, ShortRecordFails)
{
  const std::string record = binary_record(WellUnit(facies_of(FACIES_OB_ID, 3), 1.0, 1u));
  // Stops at 12 bytes, one short of a full record.
  for (std::size_t length = 0; length < record.size(); ++length) {
    std::istringstream is(record.substr(0, length), std::ios::binary);
    WellUnit back;
    EXPECT_FALSE(back.binary_input(is)) << length;
  }
}
