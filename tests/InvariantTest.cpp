#include <gtest/gtest.h>

#include <string>

#include "Invariant.hpp"

TEST(Invariant, TextNamesExpressionFileAndLine)
{
  EXPECT_EQ(invariant_text("th > 0.", "src/kernel/Well.cpp", 114),
            "th > 0. failed at [src/kernel/Well.cpp, line: 114]");
}

TEST(Invariant, AssertThrowsTheTextWithTheSourcePathRelativeToTheProject)
{
  try {
    const int n = 0;
    QV_ASSERT(n > 0);
    FAIL() << "no throw";
  } catch (const std::string& text) {
    EXPECT_EQ(text.rfind("n > 0 failed at [tests/InvariantTest.cpp, line: ", 0), 0u) << text;
  }
}

TEST(Invariant, AssertAtUsesTheGivenTextFileAndLine)
{
  try {
    QV_ASSERT_AT(1 < 0, "family < number_of_facies()", "src/kernel/Facies.cpp", 102);
    FAIL() << "no throw";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "family < number_of_facies() failed at [src/kernel/Facies.cpp, line: 102]");
  }
  EXPECT_NO_THROW(QV_ASSERT_AT(true, "x", "y", 1));
}
