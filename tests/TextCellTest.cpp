#include <gtest/gtest.h>

#include <string>

#include "TextCell.hpp"

TEST(TextCell, RightAlignedCells)
{
  struct Case {
    const char* text;
    std::size_t width;
    const char* cell;
  };
  const Case cases[] = {
      {"PB", 4, "  PB "},        // padded on the left, then the blank
      {"1234", 4, "1234 "},      // exactly the width
      {"123456", 4, "123456 "},  // longer: whole, never cut
      {"", 3, "    "},          // empty: blanks only
      {"x", 0, "x "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(right_aligned_cell(c.text, c.width), c.cell) << '"' << c.text << "\", " << c.width;
}
