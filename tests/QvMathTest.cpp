#include <gtest/gtest.h>

#include <cmath>

#include "QvMath.hpp"

TEST(QvMath, WholeStepsTolerateFloatingError)
{
  struct Case { const char* name; double x, step, expected; };
  const Case cases[] = {
      // 0.29 / 0.01 is 28.999999999999996 in doubles: a plain floor gives 28.
      {"0.29 m", 0.29, 0.01, 29},
      // 2.55 / 0.01 is 254.99999999999997.
      {"2.55 m", 2.55, 0.01, 255},
      {"1.0 - 0.71 m", 1.0 - 0.71, 0.01, 29},
      {"exact 0.5 m", 0.5, 0.01, 50},
      // Short by 1e-7 m (less than 1e-6): counts as the whole centimetre.
      {"0.0099999 m", 0.0099999, 0.01, 1},
      // Short by 2e-6 m (more than 1e-6): truncated.
      {"0.009998 m", 0.009998, 0.01, 0},
      {"0.004 m", 0.004, 0.01, 0},
      {"0", 0.0, 0.01, 0},
      {"1.2345 m", 1.2345, 0.01, 123},
      {"negative", -0.015, 0.01, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_whole_steps(c.x, c.step), c.expected) << c.name;
  EXPECT_EQ(std::floor(0.29 / 0.01), 28) << "the floating error the tolerance is for";
  EXPECT_TRUE(std::isnan(qv_whole_steps(std::nan(""), 0.01)));
}

TEST(QvMath, RoundHalfAwayFromZero)
{
  struct Case { double x, expected; };
  const Case cases[] = {
      {2.5, 3},   {-2.5, -3},  // halves go away from zero, not to the even neighbour
      {0.5, 1},   {-0.5, -1},  {1.5, 2},     {-1.5, -2},
      {2.4999, 2}, {-2.4999, -2}, {0.0, 0},  {7.0, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_round(c.x), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(qv_round(std::nan(""))));
}

TEST(QvMath, RoundToStepsMultipliesFirst)
{
  struct Case { const char* name; double x, k, expected; };
  const Case cases[] = {
      {"whole steps", 0.125, 1000, 0.125},          // 125.0 exactly
      {"half away from zero", 0.25, 10, 0.3},       // 2.5 → 3 (banker's rounding gives 2)
      {"below the half", 0.0125, 100, 0.01},       // 1.25 → 1
      {"one decimal", 2.0666666666666664, 10, 2.1},  // 20.67 → 21
      {"negative half", -2.5, 1, -3},
      // 0.145 × 100 is 14.499999999999998 and 2.675 × 100 is 267.5: the product, not the exact
      // decimal, decides the side of the half.
      {"product below the half", 0.145, 100, 0.14},
      {"product on the half", 2.675, 100, 2.68},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_round(c.x, c.k), c.expected) << c.name;
}

TEST(QvMath, LerpGivesTheEndsExactly)
{
  struct Case { const char* name; double a, b, t, expected; };
  const Case cases[] = {
      // (1 − 0.25)·2 + 0.25·6 = 1.5 + 1.5 = 3.
      {"a quarter of the way", 2, 6, 0.25, 3},
      // (1 − 0.5)·(−1) + 0.5·3 = −0.5 + 1.5 = 1.
      {"halfway", -1, 3, 0.5, 1},
      // The ends: 1·a + 0·b and 0·a + 1·b, exactly, however far apart a and b lie.
      {"start", 0.1, 0.7, 0, 0.1},
      {"end", 0.1, 0.7, 1, 0.7},
      {"end of a wide span", 1e-3, 1e10, 1, 1e10},
      // Beyond the end: (1 − 1.5)·2 + 1.5·6 = −1 + 9 = 8.
      {"extrapolated", 2, 6, 1.5, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_lerp(c.a, c.b, c.t), c.expected) << c.name;
}

TEST(QvMath, AnglesUseTheSystemPi)
{
  // QV_PI = 3.14159265: 180 degrees is that number (within an ulp), some 3.6e-9 short of π.
  EXPECT_DOUBLE_EQ(qv_deg2rad(180.0), QV_PI);
  EXPECT_NEAR(M_PI - qv_deg2rad(180.0), 3.59e-9, 1e-11);
  // 90 × 3.14159265 / 180 = 1.570796325; 45 degrees a quarter of QV_PI.
  EXPECT_DOUBLE_EQ(qv_deg2rad(90.0), 1.570796325);
  EXPECT_DOUBLE_EQ(qv_deg2rad(-45.0), -0.7853981625);
  EXPECT_DOUBLE_EQ(qv_rad2deg(QV_PI), 180.0);
  // 1 rad = 180 / 3.14159265 = 57.2957795786 (57.2957795131 with the full π).
  EXPECT_NEAR(qv_rad2deg(1.0), 57.2957795786, 1e-10);
  for (double degrees : {-360.0, -30.0, 0.0, 12.5, 90.0, 270.0})
    EXPECT_NEAR(qv_rad2deg(qv_deg2rad(degrees)), degrees, 1e-12) << degrees;
}

TEST(QvMath, TruncationToAnIntRefusesWhatNoIntHolds)
{
  struct Case { const char* name; double x; bool fits; int expected; };
  const Case cases[] = {
      {"toward zero", 2.9, true, 2},
      {"negative toward zero", -2.9, true, -2},
      {"largest int", 2147483647.0, true, 2147483647},
      {"just below the next", 2147483647.9, true, 2147483647},
      {"lowest int", -2147483648.0, true, -2147483647 - 1},
      {"just above the one below", -2147483648.9, true, -2147483647 - 1},
      {"one above the range", 2147483648.0, false, 0},
      {"one below the range", -2147483649.0, false, 0},
      {"1e30, the undefined real", 1e30, false, 0},
      {"infinity", HUGE_VAL, false, 0},
      {"NaN", std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    int truncated = 0;
    EXPECT_EQ(qv_truncate_to_int(c.x, truncated), c.fits) << c.name;
    EXPECT_EQ(truncated, c.expected) << c.name << ": unchanged when refused";
  }
}

TEST(QvMath, TruncationToAnUnsignedRefusesWhatNoUnsignedHolds)
{
  struct Case { const char* name; double x; bool fits; unsigned expected; };
  const Case cases[] = {
      {"toward zero", 2.9, true, 2u},
      {"a negative fraction toward zero", -0.9, true, 0u},
      {"largest unsigned", 4294967295.0, true, 4294967295u},
      {"just below the next", 4294967295.9, true, 4294967295u},
      {"minus one", -1.0, false, 7u},
      {"one above the range", 4294967296.0, false, 7u},
      {"infinity", HUGE_VAL, false, 7u},
      {"NaN", std::nan(""), false, 7u},
  };
  for (const Case& c : cases) {
    unsigned truncated = 7u;
    EXPECT_EQ(qv_truncate_to_uint(c.x, truncated), c.fits) << c.name;
    EXPECT_EQ(truncated, c.expected) << c.name << ": unchanged when refused";
  }
}
