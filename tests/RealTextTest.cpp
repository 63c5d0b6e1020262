#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "RealText.hpp"

TEST(RealText, SixDigitsWhereExactShortestExactOtherwise)
{
  struct Case { double value; const char* text; };
  const Case cases[] = {
    {0.001, "0.001"},        {1e30, "1e+30"},          {-1e30, "-1e+30"},     {12.5, "12.5"},
    {0.0, "0"},              {874, "874"},             {1234567.8, "1234567.8"},
    {0.1 + 0.2, "0.30000000000000004"},                {1.0 / 3.0, "0.3333333333333333"},
    {2147483647.0, "2147483647"},                      {4e-8, "4e-08"},        {-360, "-360"}};
  for (const auto& c : cases) EXPECT_EQ(real_to_text(c.value), c.text) << c.text;
}

TEST(RealText, EveryTextReadsBackToTheSameDouble)
{
  const double values[] = {1234567.891234, 6.02214076e23, 5e-324, 1.7976931348623157e308,
                           -0.000123456789, 3.14159265};
  for (double v : values) EXPECT_EQ(std::strtod(real_to_text(v).c_str(), nullptr), v) << v;
}

TEST(RealText, GivenPrecisionIsTheMinimum)
{
  EXPECT_EQ(real_to_text(0.5, 10), "0.5");
  EXPECT_EQ(real_to_text(2.0 / 3.0, 3), "0.6666666666666666");
  EXPECT_EQ(real_to_text(1e-6), "1e-06");
}

TEST(RealText, NonFiniteValuesAsTheStreamWritesThem)
{
  EXPECT_EQ(real_to_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(real_to_text(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(RealText, FixedDecimalsWhereExactShortestExactOtherwise)
{
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
    {2.5, 3, "2.500"},        {0.1, 3, "0.100"},          {-7.0, 0, "-7"},
    {0.1, 0, "0.1"},          {1234.56789, 4, "1234.56789"},  // 4 decimals would not read back
    {1e-5, 4, "1e-05"},       {0.1 + 0.2, 3, "0.30000000000000004"},
    {12.5, -1, "12.5"},       // negative count: the 6-digit form
  };
  for (const auto& c : cases) EXPECT_EQ(real_to_fixed_text(c.value, c.decimals), c.text) << c.text;
  // An absurd count is bounded, and the text still reads back.
  const std::string text = real_to_fixed_text(5e-324, 1000000);
  EXPECT_EQ(text.size(), 2u + MAX_FIXED_DECIMALS);
  EXPECT_EQ(std::strtod(text.c_str(), nullptr), 5e-324);
}
