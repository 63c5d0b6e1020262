/*
 * Checks an insertion-ordered list of colours under unique string keys: adding, searching,
 * removing, replacing and copying. Apart from the adding test, each starts from the same two-entry
 * list, built afresh, so no state passes between tests. Two kinds of failure are told apart:
 * searches and edits answer false, while reading a colour or key that is not there throws a text
 * naming the failed check and its source line.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.hpp"
#include "QuorColormap.hpp"

namespace {

const QuorColor color_1{0.1, 0.2, 0.3};
const QuorColor color_2{0.4, 0.5, 0.6};
const QuorColor color_3{0.7, 0.8, 0.9};

// The source line is part of the expected text, so moving these checks within
// src/kernel/QuorColormap.cpp means updating the numbers in the cases that use this.
std::string index_failure(int line)
{
  return "i<(QV_int)_map.size() failed at [src/kernel/QuorColormap.cpp, line: " +
         std::to_string(line) + "]";
}

// A → color_1, B → color_2, after a refused third add of A.
QuorColormap two_entries()
{
  QuorColormap map;
  map.add("A", color_1);
  map.add("B", color_2);
  return map;
}

}  // namespace

TEST(QuorColormap, AddKeepsInsertionOrderAndRefusesDuplicates)
{
  QuorColormap map;
  EXPECT_EQ(map.size(), 0);
  EXPECT_TRUE(map.add("A", color_1));
  EXPECT_TRUE(map.add("B", color_2));
  EXPECT_FALSE(map.add("A", color_3));
  ASSERT_EQ(map.size(), 2);
  EXPECT_EQ(map.keys(), (StringList{"A", "B"}));
  EXPECT_TRUE(SameColor(map.color(0), color_1));  // the refused add changed nothing
  EXPECT_TRUE(SameColor(map.color("B"), color_2));
  // Keys are compared exactly: a lower-case key is another key.
  EXPECT_TRUE(map.add("a", color_3));
  EXPECT_EQ(map.keys(), (StringList{"A", "B", "a"}));
}

TEST(QuorColormap, FindGivesTheIndexOrTheSize)
{
  const QuorColormap map = two_entries();
  // Starts at a value that is neither an index nor the size, so a search that failed to write it
  // would show. A miss writes the size, here 2.
  int index = -5;
  EXPECT_TRUE(map.find("B", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(map.find("Z", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(map.key(0), "A");
}

TEST(QuorColormap, RemoveMovesLaterEntriesUp)
{
  QuorColormap map = two_entries();
  EXPECT_FALSE(map.remove(2));
  EXPECT_FALSE(map.remove(-1));
  EXPECT_FALSE(map.remove("Z"));
  EXPECT_EQ(map.size(), 2);
  // B slides from index 1 to 0, so an index kept from before a removal no longer names the same
  // entry.
  EXPECT_TRUE(map.remove(0));
  ASSERT_EQ(map.size(), 1);
  EXPECT_EQ(map.key(0), "B");
  EXPECT_TRUE(SameColor(map.color(0), color_2));
  EXPECT_TRUE(map.remove("B"));
  EXPECT_EQ(map.size(), 0);
}

TEST(QuorColormap, ReplaceByIndexOrKey)
{
  QuorColormap map = two_entries();
  EXPECT_FALSE(map.replace(-1, color_3));
  EXPECT_FALSE(map.replace(2, color_3));
  EXPECT_FALSE(map.replace("Z", color_3));
  EXPECT_TRUE(SameColor(map.color(0), color_1));
  EXPECT_TRUE(map.replace(0, color_3));
  EXPECT_TRUE(SameColor(map.color("A"), color_3));
  EXPECT_TRUE(map.replace("B", color_1));
  EXPECT_TRUE(SameColor(map.color(1), color_1));
  // The modifiable colour is the stored one.
  map.color(1).g = 0.25;
  map.color("A").b = 0.75;
  EXPECT_EQ(map.color(1).g, 0.25);
  EXPECT_EQ(map.color(0).b, 0.75);
}

TEST(QuorColormap, BadIndexThrowsWithTheLineOfItsOperation)
{
  QuorColormap map = two_entries();
  // Only B remains, at index 0: index 1 is now just past the end and "A" is a missing key, which
  // must fail with the same text as a bad index.
  ASSERT_TRUE(map.remove(0));
  // The const reference selects the const overload of color, whose check stands on its own line,
  // 48 instead of 32.
  QuorColormap const& fixed = map;
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"color(1)", thrown_text([&] { map.color(1); }), 32},
      {"color(-1)", thrown_text([&] { map.color(-1); }), 32},
      {"color(\"Z\")", thrown_text([&] { map.color("Z"); }), 32},
      {"const color(1)", thrown_text([&] { fixed.color(1); }), 48},
      {"const color(\"A\")", thrown_text([&] { fixed.color("A"); }), 48},
      {"key(-1)", thrown_text([&] { map.key(-1); }), 64},
      {"key(1)", thrown_text([&] { map.key(1); }), 64},
  };
  for (Case const& c : cases) EXPECT_EQ(c.text, index_failure(c.line)) << c.name;
  // The list is unchanged.
  EXPECT_EQ(map.keys(), StringList{"B"});
}

TEST(QuorColormap, CopiesAreDeep)
{
  const QuorColormap original = two_entries();
  QuorColormap copy(original);
  copy.replace(0, color_3);
  copy.add("C", color_3);
  EXPECT_EQ(original.size(), 2);
  EXPECT_TRUE(SameColor(original.color(0), color_1));
  QuorColormap assigned;
  assigned = original;
  assigned.remove(0);
  EXPECT_EQ(original.keys(), (StringList{"A", "B"}));
  // Assigning a list to itself changes nothing.
  QuorColormap& self = copy;
  copy = self;
  EXPECT_EQ(copy.keys(), (StringList{"A", "B", "C"}));
  EXPECT_TRUE(SameColor(copy.color(0), color_3));
}
