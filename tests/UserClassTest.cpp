/*
 * Checks a single user class: its default and given field values, the key made from its index and
 * name, and the test of a value against its limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.hpp"
#include "QvConstants.hpp"
#include "UserClass.hpp"

TEST(UserClass, DefaultAndFullConstruction)
{
  const UserClass none;
  EXPECT_EQ(none._name, "");
  EXPECT_TRUE(SameColor(none._color, QuorColor{0, 0, 0}));
  EXPECT_EQ(none._facies, FACIES_UDF_ID);
  EXPECT_FALSE(none._first_flag);
  EXPECT_EQ(none._index, -1);
  EXPECT_EQ(none._attribute, "");
  EXPECT_EQ(none._min, QV_UNKNOWN_REAL_VALUE);
  EXPECT_EQ(none._max, QV_UNKNOWN_REAL_VALUE);
  EXPECT_FALSE(none._second_flag);

  const UserClass full("Sand", QuorColor{0.1, 0.2, 0.3}, FACIES_PB_ID, true, 4, "sd", 1.5, 2.5,
                       true);
  const UserClass copy(full);
  // The copy must match the original in every field, so both go through the same checks.
  for (UserClass const* c : {&full, &copy}) {
    EXPECT_EQ(c->_name, "Sand");
    EXPECT_TRUE(SameColor(c->_color, QuorColor{0.1, 0.2, 0.3}));
    EXPECT_EQ(c->_facies, FACIES_PB_ID);
    EXPECT_TRUE(c->_first_flag);
    EXPECT_EQ(c->_index, 4);
    EXPECT_EQ(c->_attribute, "sd");
    EXPECT_EQ(c->_min, 1.5);
    EXPECT_EQ(c->_max, 2.5);
    EXPECT_TRUE(c->_second_flag);
  }
}

TEST(UserClass, KeyStartsWithTheIndexLetter)
{
  // The first character has code 65 plus the index, cut to one byte: index 3 gives 68, the letter
  // D.
  struct Case {
    int index;
    std::string expected;
  };
  const Case cases[] = {
      {0, "A_Sand"},
      {3, "D_Sand"},
      {25, "Z_Sand"},
      // Unset: code 65 + 255 wraps to 64.
      {-1, "@_Sand"},
      // Only the low byte counts: 256 is 0 again.
      {256, "A_Sand"},
  };
  for (Case const& c : cases) {
    UserClass uc;
    uc._name = "Sand";
    uc._index = c.index;
    EXPECT_EQ(uc.key(), c.expected) << c.index;
  }
}

TEST(UserClass, IntervalExcludesItsLowerLimit)
{
  UserClass c;
  c._min = 0;
  c._max = 10;
  EXPECT_FALSE(c.is_in_interval(0));
  EXPECT_TRUE(c.is_in_interval(1e-9));
  EXPECT_TRUE(c.is_in_interval(10));
  EXPECT_FALSE(c.is_in_interval(10.001));
  // An unknown limit does not leave the interval open on that side: 5 is above the minimum 0 and
  // is still refused. Both limits must be known before any value can be inside.
  c._max = QV_UNKNOWN_REAL_VALUE;
  EXPECT_FALSE(c.is_in_interval(5));
  c._max = 10;
  c._min = QV_UNKNOWN_REAL_VALUE;
  EXPECT_FALSE(c.is_in_interval(5));
}
