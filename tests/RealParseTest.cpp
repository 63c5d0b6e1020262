#include <gtest/gtest.h>

#include "RealParse.hpp"

TEST(RealParse, WholeTextMustBeOneFiniteReal)
{
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"12", true, 12},          {"-3.5", true, -3.5},     {"+.5", true, 0.5},
      {"1E31", true, 1e31},      {"0.1E+31", true, 1e30},  {"5.", true, 5},
      {"10000000000.0000", true, 1e10},
      {"", false, 0},            {"12.5x", false, 0},      {"NA", false, 0},
      {"nan", false, 0},         {"inf", false, 0},        {"-inf", false, 0},
      {"0x10", false, 0},        {"1e400", false, 0},      {"+-1", false, 0},
      {"++1", false, 0},         {" 1", false, 0},         {"1 ", false, 0},
      {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    double value = -7;
    EXPECT_EQ(parse_real(c.text, value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : -7) << "'" << c.text << "'";  // unchanged on failure
  }
}

TEST(RealParse, LeadingNumberIgnoresWhatFollows)
{
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"10", true, 10},           {"10 # ten", true, 10},    {"2.9", true, 2.9},
      {"-3", true, -3},           {"+.5x", true, 0.5},       {"5.", true, 5},
      {"1e3", true, 1000},        {"1E-2;", true, 0.01},     {"2.5e", true, 2.5},
      {"2.5e+", true, 2.5},       {"7e+x", true, 7},         {"0x10", true, 0},
      {"12abc", true, 12},        {"1e308", true, 1e308},
      {"", false, 0},             {"ten", false, 0},         {".", false, 0},
      {"-", false, 0},            {"+-1", false, 0},         {"e5", false, 0},
      {" 1", false, 0},           {"nan", false, 0},         {"inf", false, 0},
      {"-infinity", false, 0},    {"1e999", false, 0},       {"-1e999", false, 0},
      {"1e-999", false, 0},
  };
  for (const Case& c : cases) {
    double value = -7;
    EXPECT_EQ(parse_leading_real(c.text, value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : -7) << "'" << c.text << "'";  // unchanged on failure
  }
}

// The value of a keyword line: the number that starts it, the rest ignored, as a stream
// extraction reads it; but "12,5", a decimal comma, is no number (it used to be read as 12).
TEST(RealParse, KeywordValueIsItsLeadingNumberButForADecimalComma)
{
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"10", true, 10},          {"-2.5e-3", true, -0.0025}, {"+.5", true, 0.5},
      {"10 # ten", true, 10},    {"10# ten", true, 10},      {"10 \t #", true, 10},
      {"10 ", true, 10},         {"1e308", true, 1e308},     {"10\r", true, 10},
      // What follows the number is ignored: units, words, a second number.
      {"30 iterations", true, 30}, {"12.5m", true, 12.5},    {"10 20", true, 10},
      {"2.5e", true, 2.5},       {"2.5e+", true, 2.5},       {"0x10", true, 0},
      {"1E-2;", true, 0.01},     {"10 x # y", true, 10},     {"12;5", true, 12},
      // A comma not followed by a digit is no decimal comma.
      {"12, 5", true, 12},       {"12,", true, 12},          {"12,x", true, 12},
      // A decimal comma is refused rather than read as 12.
      {"12,5", false, 0},        {"-0,25", false, 0},        {"1e3,5", false, 0},
      {"12.5,0", false, 0},
      {"", false, 0},            {" 1", false, 0},           {"# 10", false, 0},
      {"nan", false, 0},         {"inf", false, 0},          {"1e999", false, 0},
      {"1e-999", false, 0},      {",5", false, 0},
  };
  for (const Case& c : cases) {
    double value = -7;
    EXPECT_EQ(parse_keyword_real(c.text, value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : -7) << "'" << c.text << "'";  // unchanged on failure
  }
}

// The whole numbers of the files the system writes (a snapshot's ages, counters and seeds), the
// one reading of the snapshot check's keys and of the count of its wells list.
TEST(RealParse, WholeNumberIsDigitsAfterAnOptionalMinus)
{
  struct Case {
    const char* text;
    long long cap;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {"0", 100, true, 0},
      {"-0", 100, true, 0},
      {"12", 100, true, 12},
      {"007", 100, true, 7},
      {"-5", 100, true, -5},
      {"100", 100, true, 100},
      // Beyond the cap: the cap, with its sign (101 → 100; 10 × 10 + 1 > 100).
      {"101", 100, true, 100},
      {"-99999", 100, true, -100},
      {"4294967295", 1000000000000000000LL, true, 4294967295LL},
      // Forty digits read without overflow, held at the cap.
      {"9999999999999999999999999999999999999999", 1000000000000000000LL, true,
       1000000000000000000LL},
      {"5", 0, true, 0},
      {"", 100, false, 0},
      {"-", 100, false, 0},
      {"+5", 100, false, 0},
      {"1e8", 100, false, 0},
      {"12.5", 100, false, 0},
      {" 1", 100, false, 0},
      {"1 ", 100, false, 0},
      {"--1", 100, false, 0},
      {"0x10", 100, false, 0},
  };
  for (const Case& c : cases) {
    long long value = -7;
    EXPECT_EQ(parse_whole(c.text, c.cap, value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : -7) << "'" << c.text << "'";  // unchanged on failure
  }
}
