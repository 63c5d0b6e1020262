/*
 * Checks a column of bricks stacked upwards from its bottom: where each brick starts, how the
 * column is copied, and how its binary record is written and read back. The record has a 28-byte
 * head, with three doubles (reference, bottom, top) and a 32-bit brick count at byte 24, followed
 * by 13 bytes per brick. Reading either takes the whole record or returns false with a message and
 * a failed stream. The column from two_bricks is the valid record that the damaged ones are made
 * from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "WellUnitCollection.hpp"

namespace {

using namespace example_facies;

// Reference 100, bottom −2, top 1.5: OB 1 m (iteration 10), PB 2.5 m (iteration 20).
WellUnitCollection two_bricks()
{
  WellUnitCollection c(-2.0);
  c._zref_geo = 100.0;
  // The top is set by hand because adding to _bricks does not move it: -2 + 1 + 2.5 = 1.5.
  c._ztop = 1.5;
  c._bricks.emplace_back(OB, 1.0, 10u);
  c._bricks.emplace_back(PB, 2.5, 20u);
  return c;
}

}  // namespace

TEST(WellUnitCollection, NewColumn)
{
  const WellUnitCollection c(12.5);
  EXPECT_EQ(c._zbot, 12.5);
  // The top starts at the bottom, so a new column has no height.
  EXPECT_EQ(c._ztop, 12.5);
  EXPECT_EQ(c._zref_geo, 0);
  EXPECT_EQ(c._zul_rel, 1e30);
  EXPECT_TRUE(c._bricks.empty());
}

TEST(WellUnitCollection, BrickBottoms)
{
  const WellUnitCollection c = two_bricks();
  EXPECT_EQ(c.brick_bottom(0), -2.0);
  EXPECT_EQ(c.brick_bottom(1), -1.0);  // −2 + 1
  EXPECT_EQ(c.brick_bottom(2), 1.5);   // past the last brick: its top, −1 + 2.5
  // An index far past the end is not an error and answers the top of the last brick. Without
  // bricks the answer is the column's bottom.
  EXPECT_EQ(c.brick_bottom(7), 1.5);
  EXPECT_EQ(WellUnitCollection(3.0).brick_bottom(0), 3.0);
}

TEST(WellUnitCollection, CopyAndSelfAssignment)
{
  const WellUnitCollection c = two_bricks();
  WellUnitCollection copy(0);
  copy = c;
  EXPECT_EQ(binary_record(copy), binary_record(c));
  // The second name turns the next line into a self-assignment, which must keep the bricks.
  WellUnitCollection& same = copy;
  copy = same;
  EXPECT_EQ(binary_record(copy), binary_record(c));
}

TEST(WellUnitCollection, RecordRoundTrip)
{
  const WellUnitCollection c = two_bricks();
  const std::string record = binary_record(c);
  // 28 + 13 × 2 = 54 bytes, without padding between the fields.
  ASSERT_EQ(record.size(), 28u + 13 * 2);
  std::int32_t k = 0;
  double zref = 0;
  // Copied out with memcpy because bytes in a string need not be aligned for a double.
  std::memcpy(&zref, record.data(), 8);
  std::memcpy(&k, record.data() + 24, 4);
  EXPECT_EQ(zref, 100.0);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(static_cast<unsigned char>(record[28]), OB.facies_full_id());

  // It starts with another bottom and a brick of its own, so anything left over would show in the
  // comparison.
  WellUnitCollection back(7.0);
  back._bricks.emplace_back(PB, 9.0, 1u);  // replaced by the record's bricks
  std::istringstream is(record, std::ios::binary);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_EQ(binary_record(back), record);
  EXPECT_EQ(back._bricks.size(), 2u);
  EXPECT_EQ(back._bricks[1].iteration(), 20u);

  // No bricks reads too (the well decides whether that is enough).
  WellUnitCollection empty(1.0);
  std::istringstream is2(binary_record(empty), std::ios::binary);
  EXPECT_TRUE(back.binary_input(is2));
  EXPECT_TRUE(back._bricks.empty());
}

TEST(WellUnitCollection, TruncatedRecordIsRefusedWithAMessage)
{
  const std::string record = binary_record(two_bricks());
  // Covers 0 to 53 bytes. At 41 the cut falls exactly between the two bricks, where only the count
  // tells that one is missing.
  for (std::size_t length = 0; length < record.size(); ++length) {
    std::istringstream is(record.substr(0, length), std::ios::binary);
    WellUnitCollection c(0);
    std::string message;
    EXPECT_FALSE(c.binary_input(is, message)) << length;
    // rfind from position 0 tests whether the message starts with this text.
    EXPECT_EQ(message.rfind("Well record: ", 0), 0u) << length << ": " << message;
    EXPECT_TRUE(is.fail()) << length;
  }
}

TEST(WellUnitCollection, CorruptedRecordIsRefusedWithAMessage)
{
  const std::string record = binary_record(two_bricks());
  struct Case {
    const char* name;
    std::string record;
    const char* message;
  };
  // Byte 28 starts the first brick and 28 + 13 = 41 the second, each with its thickness one byte
  // further on. 0xBE is class 11 with id 14. A count of 3 needs 3 × 13 = 39 bytes, while two
  // bricks leave 26. The huge count is reported for the limit, not for the bytes left, so the
  // limit is tested first.
  const Case cases[] = {
      {"negative count", with_bytes(record, 24, std::int32_t{-1}),
       "Well record: negative count -1 of bricks"},
      {"huge count", with_bytes(record, 24, std::int32_t{2147483647}),
       "Well record: 2147483647 bricks beyond the limit of 1048576"},
      {"count beyond the bytes left", with_bytes(record, 24, std::int32_t{3}),
       "Well record: 3 bricks need 39 bytes, only 26 left"},
      {"reference not a number", with_bytes(record, 0, std::nan("")),
       "Well record: column elevations not finite"},
      {"top below the bottom", with_bytes(record, 16, -5.0), "Well record: top -5 below bottom -2"},
      {"brick facies id 14", with_bytes(record, 28 + 13, static_cast<unsigned char>(0xBE)),
       "Well record: brick #1 facies id 14 above 13"},
      {"negative thickness", with_bytes(record, 29, -1.0),
       "Well record: brick #0 thickness -1 is not a thickness"},
      {"infinite thickness", with_bytes(record, 29 + 13, HUGE_VAL),
       "Well record: brick #1 thickness inf is not a thickness"},
  };
  for (Case const& c : cases) {
    std::istringstream is(c.record, std::ios::binary);
    WellUnitCollection column(0);
    std::string message;
    EXPECT_FALSE(column.binary_input(is, message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_TRUE(is.fail()) << c.name;
  }
}
