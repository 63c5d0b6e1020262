/*
 * Runs the three trimming functions over one table of texts and character sets, then checks the
 * set used when none is given.
 */
#include <gtest/gtest.h>

#include <string>

#include "QvConstants.hpp"
#include "Trim.hpp"

TEST(Trim, TableOfEdgeCases)
{
  struct Case {
    const char* name;
    std::string text, set, left, right, all;
  };
  // A set is a list of single characters, not a substring: "-=" strips the whole "--==" from
  // "--==a-b==--", and the dash inside a-b stays because trimming stops at the first character
  // outside the set.
  const Case cases[] = {
      {"blanks tab crlf around inner blank", " \tA B\r\n", SPACES, "A B\r\n", " \tA B", "A B"},
      {"empty text", "", SPACES, "", "", ""},
      {"all blanks", " \t\r\n  ", SPACES, "", "", ""},
      {"empty set leaves text", "  x  ", "", "  x  ", "  x  ", "  x  "},
      {"nothing to strip", "abc", SPACES, "abc", "abc", "abc"},
      {"custom set", "--==a-b==--", "-=", "a-b==--", "--==a-b", "a-b"},
      {"custom set keeps blanks", " xx ", "x", " xx ", " xx ", " xx "},
      {"only set characters", "xyxy", "yx", "", "", ""},
      {"default set is SPACES", "\n\tz\r", SPACES, "z\r", "\n\tz", "z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_left(c.text, c.set), c.left) << c.name;
    EXPECT_EQ(trim_right(c.text, c.set), c.right) << c.name;
    EXPECT_EQ(trim_all(c.text, c.set), c.all) << c.name;
  }
}

TEST(Trim, DefaultSetIsTheFourSpaces)
{
  EXPECT_EQ(trim_all(" \t\r\nA\n\r\t "), "A");
  EXPECT_EQ(trim_left("\vA"), "\vA");  // a vertical tab is not in SPACES
}
