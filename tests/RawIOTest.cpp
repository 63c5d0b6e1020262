/*
 * Checks the reading and writing of raw binary fields and the guards used before a record is
 * trusted to a stream. Fields go out and come back through string streams; the measure of the
 * bytes left then supports the check on record counts. A refusal composes a message and puts the
 * stream in the fail state, so later reads fail too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "RawIO.hpp"

TEST(RawIO, FieldsRoundTripAsTheirBytes)
{
  std::ostringstream os(std::ios::binary);
  write_raw(os, std::int32_t{-7});
  write_raw(os, 2.5);
  write_raw(os, static_cast<unsigned char>(0xB2));
  const std::string record = os.str();
  ASSERT_EQ(record.size(), 4u + 8u + 1u);  // no padding between fields

  std::istringstream is(record, std::ios::binary);
  std::int32_t count = 0;
  double real = 0;
  unsigned char byte = 0;
  EXPECT_TRUE(read_raw(is, count));
  EXPECT_TRUE(read_raw(is, real));
  EXPECT_TRUE(read_raw(is, byte));  // ends exactly at the end of the stream: still a success
  EXPECT_EQ(count, -7);
  EXPECT_EQ(real, 2.5);
  EXPECT_EQ(byte, 0xB2);
}

TEST(RawIO, ShortReadFailsAndSetsTheFailState)
{
  // The explicit length gives three bytes, one short of the four a 32-bit integer needs.
  std::istringstream is(std::string("\x01\x02\x03", 3), std::ios::binary);
  std::int32_t value = 0;
  EXPECT_FALSE(read_raw(is, value));
  EXPECT_TRUE(is.fail());
}

TEST(RawIO, StreamHoldsMeasuresWhatIsLeft)
{
  std::istringstream is(std::string(10, 'x'), std::ios::binary);
  char first = 0;
  // One byte is consumed first, so the measure must count from the reading position: 10 − 1 = 9
  // left.
  ASSERT_TRUE(read_raw(is, first));
  std::int64_t left = 0;
  EXPECT_TRUE(stream_holds(is, 9, left));
  EXPECT_EQ(left, 9);
  EXPECT_FALSE(stream_holds(is, 10, left));
  EXPECT_EQ(left, 9);
  // The reading position and the good state are kept.
  EXPECT_TRUE(is.good());
  EXPECT_EQ(is.tellg(), std::streampos(1));
  char second = 0;
  EXPECT_TRUE(read_raw(is, second));
  EXPECT_EQ(second, 'x');
}

TEST(RawIO, StreamThatCannotTellAnswersTrue)
{
  struct Case {
    const char* name;
    bool seekable;
    bool failed;
  };
  const Case cases[] = {
      {"not seekable", false, false},
      {"already failed", true, true},
  };
  for (const Case& c : cases) {
    OneWayBuffer one_way("abc");
    std::istringstream seekable("abc");
    std::istream is(c.seekable ? seekable.rdbuf() : &one_way);
    if (c.failed) is.setstate(std::ios::failbit);
    std::int64_t left = 0;
    // Asking for 1000 bytes of a 3-byte text can succeed only if nothing was measured; −1, which
    // no byte count can be, reports that.
    EXPECT_TRUE(stream_holds(is, 1000, left)) << c.name;
    EXPECT_EQ(left, -1) << c.name;
    EXPECT_EQ(is.good(), !c.failed) << c.name << ": the state is kept";
  }
}

TEST(RawIO, RefusedRecordComposesItsMessageAndFailsTheStream)
{
  std::istringstream is("abc");
  // The old text must be replaced, not appended to.
  std::string message = "stale";
  EXPECT_FALSE(refuse_record(is, message, "Record: ", "top ", 2.5, " below bottom ", 3));
  EXPECT_EQ(message, "Record: top 2.5 below bottom 3");
  EXPECT_TRUE(is.fail());
}

TEST(RawIO, RecordCounts)
{
  // A stream of 10 bytes; items of 4 bytes each, at most 100 of them.
  struct Case {
    const char* name;
    std::int32_t count;
    // A need of at most this many bytes is accepted without measuring the stream: 3 × 4 = 12 is
    // not above 12 and passes with 10 bytes left, while 4 × 4 = 16 is measured and refused.
    std::int64_t measured_above;
    const char* message;  // empty: accepted
  };
  // The limit is tested before the bytes left: 101 items would also need 404 bytes, yet the
  // message names the limit.
  const Case cases[] = {
      {"none", 0, 0, ""},
      {"what the stream holds", 2, 0, ""},
      {"negative", -1, 0, "R: negative count -1 of items"},
      {"beyond the limit", 101, 0, "R: 101 items beyond the limit of 100"},
      {"beyond the bytes left", 3, 0, "R: 3 items need 12 bytes, only 10 left"},
      {"small enough not to measure", 3, 12, ""},
      {"measured above the threshold", 4, 12, "R: 4 items need 16 bytes, only 10 left"},
  };
  for (const Case& c : cases) {
    std::istringstream is("0123456789");
    std::string message;
    const bool ok = record_count_ok(is, message, "R: ", c.count, 100, 4, "items", c.measured_above);
    EXPECT_EQ(ok, c.message[0] == '\0') << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(is.fail(), !ok) << c.name;
  }
}
