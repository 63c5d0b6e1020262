// The binary record of a well and its child wells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

// Bytes written by hand, field by field in host byte order.
struct RecordBytes {
  template <class T>
  RecordBytes& put(T value)
  {
    s.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return *this;
  }
  RecordBytes& text(std::string const& t)
  {
    s += t;
    return *this;
  }
  std::string s;
};

// W1: reference 100, bottom 0, PB 2 m (iteration 5) and OB 2 m (iteration 9); domain-frame
// location (50, 75), geographic (1000.5, 2000.25); zdom 3, the active level 2.5 in the OB brick;
// wet.
void w1(Well& well)
{
  fill_well(well, "W1", {{PB, 2}, {OB, 2}});
  well._bricks[0] = WellUnit(PB, 2, 5u);
  well._bricks[1] = WellUnit(OB, 2, 9u);
  well._zref_geo = 100;
  well._pos_rel.reset(50, 75);
  well._pos_geo.reset(1000.5, 2000.25);
  well.erode_up_to(3, 0);  // zdom 3 (and the level with it)
  well.set_al(2.5, nullptr);
  well.wet(true);
}

// A child of parent named name, bottom −2: CL 0.5 m, OB 1 m, the active level −1 in the OB brick.
Well* add_child(Well& parent, std::string const& name, Bricks const& bricks = {{CL, 0.5}, {OB, 1}})
{
  Well* child = parent.add_child(
      std::make_unique<Well>(parent.params(), parent.tracer(), &parent));
  fill_well(*child, name, bricks, -2.0);
  child->set_al(-1.0, nullptr);
  return child;
}

// Offsets in a file of one well named with two characters (the record starts at 4).
constexpr std::size_t L_at = 4, name_at = 8, al_at = 42, botab_at = 50, wet_at = 66, k_at = 91,
                      bricks_at = 95;

}  // namespace

TEST(Well, RecordOfTheExampleWell)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  w1(well);
  const std::string expected = RecordBytes()
                                   .put(std::int32_t{1})
                                   .put(std::int32_t{2})
                                   .text("W1")
                                   .put(50.0)
                                   .put(75.0)
                                   .put(1000.5)
                                   .put(2000.25)
                                   .put(2.5)  // active level
                                   .put(2.0)  // botab
                                   .put(3.0)  // zdom
                                   .put(std::uint8_t{1})
                                   .put(100.0)
                                   .put(0.0)
                                   .put(4.0)
                                   .put(std::int32_t{2})
                                   .put(std::uint8_t{0xB2})
                                   .put(2.0)
                                   .put(std::uint32_t{5})
                                   .put(std::uint8_t{0x38})
                                   .put(2.0)
                                   .put(std::uint32_t{9})
                                   .s;
  const std::string file = binary_record(well);
  EXPECT_EQ(file.size(), 121u);  // 4 + (89 + 2 + 2 × 13)
  EXPECT_EQ(file, expected);

  // Read back into a fresh well: the same state, the active brick found again.
  std::istringstream is(expected, std::ios::binary);
  Well back(&params, nullptr, nullptr);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_EQ(binary_record(back), expected);
  EXPECT_EQ(back.name(), "W1");
  EXPECT_EQ(back.active_brick(), 1u);
  EXPECT_EQ(back.botab(), 2);
  EXPECT_EQ(back.topab(), 4);
  EXPECT_EQ(back.al(), 2.5);
  EXPECT_EQ(back.zdom(), 3);
  EXPECT_TRUE(back.wet());
  EXPECT_EQ(back._pos_geo, Point2D(1000.5, 2000.25));
  EXPECT_EQ(back._bricks[1].iteration(), 9u);
  EXPECT_EQ(back.children_count(), 0u);
}

TEST(Well, RecordOfAWellWithAChild)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  w1(well);
  well.channel_settings(well_settings(5, 0.3));
  add_child(well, "W1_1");
  const std::string file = binary_record(well);
  EXPECT_EQ(file.size(), 240u);  // 4 + 117 + (89 + 4 + 2 × 13)
  std::int32_t n = 0;
  std::memcpy(&n, file.data(), 4);
  EXPECT_EQ(n, 2);

  Parameters other(nullptr);
  Well back(&other, nullptr, nullptr);
  back.channel_settings(well_settings(6, 0.4));
  std::istringstream is(file, std::ios::binary);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_EQ(binary_record(back), file);
  ASSERT_EQ(back.children_count(), 1u);
  Well const& child = *back.children()[0];
  EXPECT_EQ(child.parent(), &back);
  EXPECT_EQ(child.name(), "W1_1");
  EXPECT_EQ(child.active_brick(), 1u);
  EXPECT_EQ(child.botab(), -1.5);
  EXPECT_EQ(child.topab(), -0.5);
  EXPECT_EQ(child.al(), -1);
  EXPECT_EQ(child.params(), &other);
  EXPECT_EQ(child.channel_settings().closure, 0.4) << "the reading well's settings";

  // Read again: the children held before are deleted, not kept beside the new ones.
  std::istringstream again(file, std::ios::binary);
  ASSERT_TRUE(back.binary_input(again, message)) << message;
  EXPECT_EQ(back.children_count(), 1u);
  EXPECT_EQ(binary_record(back), file);
}

TEST(Well, RecordOfACompletelyHonouredWell)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  w1(well);
  well.set_al(9, nullptr);
  ASSERT_TRUE(well.completely_honored());
  std::istringstream is(binary_record(well), std::ios::binary);
  Well back(&params, nullptr, nullptr);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_TRUE(back.completely_honored());
  EXPECT_EQ(back.active_brick(), 2u);
  EXPECT_EQ(back.botab(), 4);
  EXPECT_EQ(back.topab(), 4);
  EXPECT_EQ(back.al(), 4);
}

TEST(Well, RecordFindsTheActiveBrickWithinAMicrometre)
{
  Parameters params(nullptr);
  Tracer tracer;
  tracer.setTraceLevel(TL_DEBUG);
  tracer.setTraceCond(true);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W5", {{OB, 1}, {PB, 1}, {OB, 1}, {PB, 1}, {OB, 1}});
  well.set_al(3.5, nullptr);
  ASSERT_EQ(well.active_brick(), 3u);
  // Brick 3 starts at 3; a stored botab 5e-7 m above it still finds it.
  const std::string file = with_bytes(binary_record(well), botab_at, 3.0000005);
  std::istringstream is(file, std::ios::binary);
  Well back(&params, &tracer, nullptr);
  TraceCapture capture(tracer);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_EQ(back.active_brick(), 3u);
  EXPECT_EQ(back.topab(), 4);  // the top of brick 3, from the bricks
  EXPECT_EQ(capture.text(), "    Debug     : Loading well W5 al : 3.5 / ab #3 [3,4] :PB\n");
}

TEST(Well, RecordKeepsTheGrainClassOfEachBrick)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W1", {{facies_of(FACIES_PB_ID, 5), 1}, {OB, 1}});
  const std::string file = binary_record(well);
  EXPECT_EQ(static_cast<unsigned char>(file[bricks_at]), 0x52);
  std::istringstream is(file, std::ios::binary);
  Well back(&params, nullptr, nullptr);
  ASSERT_TRUE(back.binary_input(is));
  EXPECT_EQ(back._bricks[0].facies().family(), FACIES_PB_ID);
  EXPECT_EQ(back._bricks[0].facies().granulo_class(), 5);
}

TEST(Well, RecordNameEndsAtAZeroByte)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, std::string("W1\0xy", 5), {{OB, 1}});
  std::istringstream is(binary_record(well), std::ios::binary);
  Well back(&params, nullptr, nullptr);
  ASSERT_TRUE(back.binary_input(is));
  EXPECT_EQ(back.name(), "W1");
}

TEST(Well, TruncatedRecordIsRefusedWithAMessage)
{
  Parameters params(nullptr);
  Tracer tracer;
  Well well(&params, nullptr, nullptr);
  w1(well);
  add_child(well, "W1_1");
  const std::string file = binary_record(well);
  for (std::size_t length = 0; length < file.size(); ++length) {
    TraceCapture capture(tracer);
    std::istringstream is(file.substr(0, length), std::ios::binary);
    Well back(&params, &tracer, nullptr);
    std::string message;
    EXPECT_FALSE(back.binary_input(is, message)) << length;
    EXPECT_EQ(message.rfind("Well ", 0), 0u) << length << ": " << message;
    EXPECT_TRUE(is.fail()) << length;
    // Once the parent is read, the failure names it.
    if (length >= 4 + 117 && !capture.lines().empty()) {
      EXPECT_EQ(capture.lines()[0],
                "##  ERROR  ## : Binary well file format not correct for well W1\n")
          << length;
    }
  }
  // Cut in the middle of the child's record: the parent's name, then the reason.
  TraceCapture capture(tracer);
  std::istringstream is(file.substr(0, file.size() - 1), std::ios::binary);
  Well back(&params, &tracer, nullptr);
  EXPECT_FALSE(back.binary_input(is));
  EXPECT_EQ(capture.text(),
            "##  ERROR  ## : Binary well file format not correct for well W1\n"
            "              : Well record: 2 bricks need 26 bytes, only 25 left\n");
  EXPECT_EQ(back.children_count(), 0u);
}

// Regression: a file holding fewer child records than it announces was read as if whole.
TEST(Well, FileWithFewerChildrenThanAnnouncedIsRefused)
{
  Parameters params(nullptr);
  Tracer tracer;
  Well well(&params, nullptr, nullptr);
  w1(well);
  add_child(well, "W1_1",
            {{CL, 0.5}, {OB, 1}, {OB, 1}, {OB, 1}, {OB, 1}, {OB, 1}, {OB, 1}, {OB, 1}});
  // 3 announced, 2 present: 4 + 117 + (89 + 4 + 8 × 13) = 318 bytes, enough for three records of
  // the least size (3 × 102), so that only the reading finds the third one missing.
  const std::string file = with_bytes(binary_record(well), 0, std::int32_t{3});
  ASSERT_EQ(file.size(), 318u);
  TraceCapture capture(tracer);
  std::istringstream is(file, std::ios::binary);
  Well back(&params, &tracer, nullptr);
  std::string message;
  EXPECT_FALSE(back.binary_input(is, message));
  EXPECT_EQ(message, "Well file: announces 2 child wells, holds only 1");
  EXPECT_EQ(capture.text(),
            "##  ERROR  ## : Binary well file format not correct for well W1\n"
            "              : Well file: announces 2 child wells, holds only 1\n");
  EXPECT_EQ(back.children_count(), 1u) << "the child read stays";

  // The same file announcing what it holds reads whole.
  std::istringstream whole(binary_record(well), std::ios::binary);
  Well again(&params, &tracer, nullptr);
  EXPECT_TRUE(again.binary_input(whole));
  EXPECT_EQ(again.children_count(), 1u);
}

TEST(Well, FailedChildLeavesTheChildrenBeforeIt)
{
  Parameters params(nullptr);
  Tracer tracer;
  Well well(&params, nullptr, nullptr);
  w1(well);
  add_child(well, "W1_1");
  add_child(well, "W1_2");
  // The wet byte of the second child: its record starts at 4 + 117 + 119, the byte at 60 + L.
  const std::string file = with_bytes(binary_record(well), 4 + 117 + 119 + 64, std::uint8_t{7});
  TraceCapture capture(tracer);
  std::istringstream is(file, std::ios::binary);
  Well back(&params, &tracer, nullptr);
  std::string message;
  EXPECT_FALSE(back.binary_input(is, message));
  EXPECT_EQ(message, "Well record: wet flag 7 of well W1_2 is neither 0 nor 1");
  EXPECT_EQ(back.children_count(), 1u);
  EXPECT_EQ(back.children()[0]->name(), "W1_1");
  EXPECT_EQ(capture.lines().at(0),
            "##  ERROR  ## : Binary well file format not correct for well W1\n");

  // A tracer that admits no errors hears neither the message nor its reason.
  capture.clear();
  tracer.setTraceLevel(TL_FATAL);
  std::istringstream again(file, std::ios::binary);
  Well quiet(&params, &tracer, nullptr);
  EXPECT_FALSE(quiet.binary_input(again));
  EXPECT_TRUE(capture.lines().empty());
}

// Guards against building wells or bricks from damaged counts when the stream cannot tell how
// many bytes it still holds (a pipe, a decompressing buffer): the file is refused with a message
// at the first record that is missing, and the room reserved for bricks stays bounded.
TEST(Well, HugeCountsOnAStreamOfUnknownLengthAreRefusedWithAMessage)
{
  Parameters params(nullptr);
  Well model(&params, nullptr, nullptr);
  w1(model);
  const std::string file = binary_record(model);
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  const Case cases[] = {
      {"well count at the limit", with_bytes(file, 0, Well::max_record_wells),
       "Well file: announces 65535 child wells, holds only 0"},
      {"brick count at the limit", with_bytes(file, k_at, WellUnitCollection::max_record_bricks),
       "Well record: cut short in its bricks"},
  };
  for (Case const& c : cases) {
    OneWayBuffer buffer(c.file);
    std::istream is(&buffer);
    ASSERT_EQ(is.tellg(), std::streampos(-1)) << c.name;
    Well back(&params, nullptr, nullptr);
    std::string message;
    EXPECT_FALSE(back.binary_input(is, message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(back.children_count(), 0u) << c.name;
    EXPECT_LE(back._bricks.capacity(), std::size_t{1} << 12) << c.name;  // the reserve is bounded
  }
}

TEST(Well, CorruptedRecordIsRefusedWithAMessage)
{
  Parameters params(nullptr);
  Well model(&params, nullptr, nullptr);
  w1(model);
  const std::string file = binary_record(model);
  Well empty(&params, nullptr, nullptr);
  empty.name("W1");
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"no well", with_bytes(file, 0, std::int32_t{0}), "Well file: count 0 of wells below 1"},
      {"negative count", with_bytes(file, 0, std::int32_t{-5}),
       "Well file: count -5 of wells below 1"},
      {"huge count", with_bytes(file, 0, std::int32_t{2147483647}),
       "Well file: 2147483647 wells beyond the limit of 65536"},
      {"count beyond the bytes left", with_bytes(file, 0, std::int32_t{5}),
       "Well file: 5 wells need at least 510 bytes, only 117 left"},
      {"negative name length", with_bytes(file, L_at, std::int32_t{-1}),
       "Well record: negative name length -1"},
      {"huge name length", with_bytes(file, L_at, std::int32_t{100000}),
       "Well record: name length 100000 beyond the limit of 4096"},
      {"name beyond the bytes left", with_bytes(file, L_at, std::int32_t{200}),
       "Well record: name of 200 bytes, only 113 left"},
      {"name with a separator", with_bytes(file, name_at + 1, '/'),
       "Well record: well name \"W/\" contains a path separator"},
      {"name of two dots", with_bytes(with_bytes(file, name_at, '.'), name_at + 1, '.'),
       "Well record: well name \"..\" contains \"..\""},
      {"wet byte 2", with_bytes(file, wet_at, std::uint8_t{2}),
       "Well record: wet flag 2 of well W1 is neither 0 nor 1"},
      {"level not a number", with_bytes(file, al_at, nan),
       "Well record: state of well W1 not finite"},
      {"botab on no brick", with_bytes(file, botab_at, 1.5),
       "Well record: active brick bottom 1.5 of well W1 is no brick bottom nor the top 4 of the "
       "last brick"},
      {"level below its brick", with_bytes(file, al_at, 1.0),
       "Well W1: well::binary_input_well(): active level 1 out of active brick [2,4]"},
      {"brick facies id 14", with_bytes(file, bricks_at, std::uint8_t{0x0E}),
       "Well record: brick #0 facies id 14 above 13"},
      {"brick count beyond the bytes left", with_bytes(file, k_at, std::int32_t{3}),
       "Well record: 3 bricks need 39 bytes, only 26 left"},
      {"no bricks: less than a record of the least size", binary_record(empty),
       "Well file: 1 wells need at least 102 bytes, only 91 left"},
  };
  for (Case const& c : cases) {
    std::istringstream is(c.file, std::ios::binary);
    Well back(&params, nullptr, nullptr);
    std::string message;
    EXPECT_FALSE(back.binary_input(is, message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_TRUE(is.fail()) << c.name;
  }

  // A record without bricks, read alone.
  std::istringstream alone(binary_record(empty).substr(4), std::ios::binary);
  Well none(&params, nullptr, nullptr);
  std::string message;
  EXPECT_FALSE(none.binary_input_well(alone, message));
  EXPECT_EQ(message, "Well record: well W1 has no bricks");

  // The level outside its brick is traced as an error of its own.
  Tracer tracer;
  TraceCapture capture(tracer);
  std::istringstream is(with_bytes(file, al_at, 1.0), std::ios::binary);
  Well back(&params, &tracer, nullptr);
  EXPECT_FALSE(back.binary_input(is));
  EXPECT_EQ(capture.lines().at(0),
            "##  ERROR  ## : Well W1: well::binary_input_well(): active level 1 out of active "
            "brick [2,4]\n");
}
