#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "GridReal.hpp"
#include "GridValueReader.hpp"
#include "NodeWalk.hpp"
#include "QvConstants.hpp"

TEST(GridValueReader, CapacityCountsAWordAndASeparatorPerValue)
{
  // 7 characters left: at most 4 one-character words ("1 2 3 4", the last without separator).
  std::istringstream in("xx\n1 2 3 4");
  std::string skip;
  std::getline(in, skip);
  GridValueReader reader(in);
  EXPECT_EQ(reader.capacity(), 4);
  reader.set_columns(2, 1);
  EXPECT_EQ(reader.capacity(), 2);
  // Asking does not move the stream.
  EXPECT_EQ(reader.count(10), 2);
}

TEST(GridValueReader, RulesForUndefinedNullAndBadWords)
{
  GridReal grid(1., 1., 5, 1, 0., 0., 0.);
  std::istringstream in("a 1 b NA c -1 d 2.5 e 2,5 f 9");
  GridValueReader reader(in);
  reader.set_columns(2, 1);          // keep the second word of each pair
  reader.set_undefined_text("NA");
  reader.set_null_value(-1);
  reader.set_strict(true);
  EXPECT_EQ(reader.read(grid, NodeWalk("+X", "+Y", "+Z", 5, 1, 1)), 4);
  EXPECT_TRUE(reader.bad_word());
  EXPECT_EQ(reader.word(), "2,5");
  EXPECT_EQ(reader.bad_i(), 4);
  const RealList expected = {1, 1e30, 1e30, 2.5, 0};
  EXPECT_EQ(grid.get_values(), expected);

  // Lenient rules end the values at the same word without an error.
  std::istringstream again("1 x 3");
  GridValueReader lenient(again);
  EXPECT_EQ(lenient.read(grid, NodeWalk("+X", "+Y", "+Z", 5, 1, 1)), 1);
  EXPECT_FALSE(lenient.bad_word());
}

TEST(GridValueReader, LastWordWithoutLineEndCountsAndPartialNodeDoesNot)
{
  GridReal grid(1., 1., 3, 1, 0., 0., 0.);
  std::istringstream in("1 2 3");
  GridValueReader reader(in);
  EXPECT_EQ(reader.read(grid, NodeWalk("+X", "+Y", "+Z", 3, 1, 1)), 3);
  std::istringstream pairs("1 2 3");
  GridValueReader two(pairs);
  two.set_columns(2, 0);
  EXPECT_EQ(two.count(5), 1);  // "3" alone is not a node
}

TEST(GridValueReader, AxisCountsAndCountText)
{
  // A file with a geometry declares 2 .. 5000 nodes along each axis.
  EXPECT_FALSE(GridValueReader::axis_count_ok(1));
  EXPECT_TRUE(GridValueReader::axis_count_ok(2));
  EXPECT_TRUE(GridValueReader::axis_count_ok(QV_MAX_GRID_SIZE));
  EXPECT_FALSE(GridValueReader::axis_count_ok(QV_MAX_GRID_SIZE + 1));
  EXPECT_EQ(GridValueReader::count_text(3, 125000000000),
            "We read 3 values (125000000000 expected).");
}

TEST(GridValueReader, WordsCappedAndFaultShared)
{
  // A value word may take the whole cap (65536 characters: "0." and 65534 zeros reads 0); one
  // more character ends the reading with the fault, a line count continued from the lines the
  // shared reader read.
  const std::string at_cap = "0." + std::string(65534, '0');
  GridReal grid(1., 1., 3, 1, 0., 0., 0.);
  {
    std::istringstream in("1 " + at_cap + "\n3");
    GridValueReader reader(in);
    EXPECT_EQ(reader.read(grid, NodeWalk("+X", "+Y", "+Z", 3, 1, 1)), 3);
    EXPECT_EQ(reader.fault(), "");
    EXPECT_EQ(grid.get_values(), (RealList{1, 0, 3}));
  }
  std::istringstream in("header\n1\n" + at_cap + "0\n3");
  LineReader text(in);
  std::string header;
  ASSERT_EQ(text.line(header), LineReader::Read::TEXT);
  GridValueReader reader(text);
  EXPECT_EQ(reader.read(grid, NodeWalk("+X", "+Y", "+Z", 3, 1, 1)), 1);
  EXPECT_FALSE(reader.bad_word()) << "a fault is no bad word";
  EXPECT_EQ(reader.fault(), "line 3 longer than 65536 characters");
  EXPECT_EQ(text.fault(), reader.fault()) << "the owner of the line reader sees it";
  EXPECT_EQ(reader.count(5), 0) << "nothing more is read";
}
