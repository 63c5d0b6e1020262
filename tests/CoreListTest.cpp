/*
 * Checks lookup of cores by their "x y" key, through mutable and const lists.
 */
#include <gtest/gtest.h>

#include "CoreList.hpp"

TEST(CoreList, FindGivesTheFirstCoreOfAKey)
{
  CoreList list;
  list.push_back(Core(1, 2, 10));
  list.push_back(Core(3, 4, 20));
  // Repeats the first key: find must still give 10, not 30.
  list.push_back(Core(1, 2, 30));
  ASSERT_NE(list.find("1 2"), list.end());
  EXPECT_EQ(list.find("1 2")->top_elevation(), 10);
  EXPECT_EQ(list.find("3 4")->top_elevation(), 20);
  EXPECT_EQ(list.find("1 4"), list.end());
  CoreList const& read_only = list;
  EXPECT_EQ(read_only.find("3 4") - read_only.begin(), 1);
  EXPECT_EQ(CoreList().find("1 2"), CoreList::const_iterator());
}
