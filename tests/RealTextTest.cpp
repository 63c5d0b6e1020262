#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>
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

TEST(RealText, FiguresWithFixedDigitsAreWrittenAsTheStreamWritesThem)
{
  // real_with_digits is `std::ostream << std::setprecision(digits) << value`, text for text,
  // values that could not be computed included; real_to_text writes those the same way.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double value;
    int digits;
    const char* with_digits;  // real_with_digits(value, digits)
    const char* exact;        // real_to_text(value)
  };
  const Case cases[] = {
      {"NaN", nan, 6, "nan", "nan"},
      {"negative NaN", -nan, 6, "-nan", "-nan"},
      {"infinity", inf, 6, "inf", "inf"},
      {"minus infinity", -inf, 2, "-inf", "-inf"},
      {"1e30", 1e30, 6, "1e+30", "1e+30"},
      // 0.1 + 0.2 = 0.30000000000000004: 6 digits asked, the exact text otherwise.
      {"six digits", 0.1 + 0.2, 6, "0.3", "0.30000000000000004"},
      // 100 x 0.412 = 41.2 with 2 digits: "41"; 10000 x 0.0009103 = 9.103 with 4 digits.
      {"two digits", 41.2, 2, "41", "41.2"},
      {"four digits", 9.103, 4, "9.103", "9.103"},
      // Digits are bounded to 1 ... 17: 0 counts as 1, 40 as 17.
      {"no digit", 41.2, 0, "4e+01", "41.2"},
      {"too many digits", 1.0 / 3.0, 40, "0.33333333333333331", "0.3333333333333333"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(real_with_digits(c.value, c.digits), c.with_digits) << c.name;
    EXPECT_EQ(real_to_text(c.value), c.exact) << c.name;
    if (c.digits >= 1 && c.digits <= 17) {
      std::ostringstream stream;
      stream << std::setprecision(c.digits) << c.value;
      EXPECT_EQ(real_with_digits(c.value, c.digits), stream.str()) << c.name << ": as a stream";
    }
  }
  EXPECT_EQ(real_with_digits(0.705291234), "0.705291") << "6 digits by default";
}

// A figure reported against a bound it lies below keeps 6 digits where they show it below, and
// takes the fewest more that do otherwise (regression: a friction of 4.999999999999999e-05 read
// "5e-05", the bound it lies below).
TEST(RealText, FiguresBelowABoundShowThemselvesBelowIt)
{
  struct Case {
    const char* name;
    double value;
    double bound;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // 4.78719e-05 < 5e-05 at 6 digits already.
      {"six digits show it", 4.787188e-05, 5e-05, "4.78719e-05"},
      // 4.999999999999999e-05 rounds to 5e-05 up to 15 digits; 16 read back below.
      {"sixteen digits", 4.999999999999999e-05, 5e-05, "4.999999999999999e-05"},
      // The double just below 5e-05, 4.9999999999999996e-05, needs all 17.
      {"the double below the bound", std::nextafter(5e-05, 0.0), 5e-05,
       "4.9999999999999996e-05"},
      // 9.99999e-07 < 1e-06 at 6 digits; 9.9999999e-07 needs 8 (6 and 7 round to 1e-06).
      {"just below 1e-06 at 6", 9.99999e-07, 1e-06, "9.99999e-07"},
      {"eight digits", 9.9999999e-07, 1e-06, "9.9999999e-07"},
      {"-0.002 below 0", -0.002, 0.0, "-0.002"},
      // Not below the bound: the 6 digits alone.
      {"at the bound", 5e-05, 5e-05, "5e-05"},
      {"above the bound", 0.30000000000000004, 0.1, "0.3"},
      {"not a number", nan, 1.0, "nan"},
  };
  for (Case const& c : cases) {
    const std::string text = real_below_text(c.value, c.bound);
    EXPECT_EQ(text, c.text) << c.name;
    if (c.value < c.bound) {
      EXPECT_LT(std::strtod(text.c_str(), nullptr), c.bound) << c.name;
    }
  }
  // Another digit count: the same rule from there.
  EXPECT_EQ(real_below_text(4.787188e-05, 5e-05, 3), "4.79e-05");
  EXPECT_EQ(real_below_text(4.999e-05, 5e-05, 3), "4.999e-05");
}
