/*
 * Checks the chain of values a Grainsize derives: class to nominal diameter, diameter to
 * dimensionless diameter D*, then settling velocity and critical shear velocity, and back from a
 * diameter in metres to a class or a normalised size. Tables of hand-worked cases cover the scale,
 * its ends and inputs such as NaN, infinity and negative diameters. The type of the first argument
 * matters throughout: an int is a class number, a double is a diameter in metres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Grainsize.hpp"

// Hand computations below use g R = 9.81 × 1.65 = 16.1865 and ν = 1e-6 m²/s, so that
// D*³ = d³ g R / ν² = 16.1865e12 d³ and w = (√(D*³ + 100) − 10) × 1e-6 / d.

TEST(Grainsize, DefaultIsAllZero)
{
  // The default object differs from one built with class 0: here the diameter is 0, whereas an
  // explicit class 0 gets a diameter of 1 mm.
  Grainsize g;
  EXPECT_EQ(g.grain_class(), 0);
  EXPECT_EQ(g.diameter(), 0.0);
  EXPECT_EQ(g.adim_diameter(), 0.0);
  EXPECT_EQ(g.density(), 0.0);
  EXPECT_EQ(g.settling_velocity(), 0.0);
  EXPECT_EQ(g.critical_shear_velocity(), 0.0);
  EXPECT_EQ(g.load(), 0.0);
  // Regression guard: a zero diameter gives no settling velocity instead of a division by zero.
  EXPECT_TRUE(g.cmp_settling_velocity());
  EXPECT_EQ(g.settling_velocity(), 0.0);
}

TEST(Grainsize, DiameterOfEachClass)
{
  // From class 4 to class 14 the nominal diameter is 2^(k - 12) mm, so class 13 gives 2 mm.
  // Classes 1 and 2 share the 1e-6 m floor, hence the diameter does not identify the class: 1e-6 m
  // converts back to class 3.
  struct Case { int k; double d; const char* why; };
  const Case cases[] = {
    {-3, 0.001, "below the scale: phi 0, 1 mm"},
    {0, 0.001, "phi 0, 1 mm"},
    {1, 1e-6, "2^-13.5 mm = 8.6e-8 m, raised to 1e-6 m"},
    {2, 1e-6, "2^-11.5 mm = 3.5e-7 m, raised to 1e-6 m"},
    {3, 1.3810679320049758e-6, "2^-9.5 mm"},
    {4, 3.90625e-6, "2^-8 mm = 0.00390625 mm"},
    {8, 6.25e-5, "2^-4 mm = 0.0625 mm"},
    {12, 0.001, "2^0 mm"},
    {13, 0.002, "2^1 mm"},
    {14, 0.004, "2^2 mm"},
    {15, 0.016, "phi -4: 16 mm"},
    {16, 0.128, "phi -7: 128 mm"},
    {17, 0.032, "above the scale: 2^(17 - 12) mm = 32 mm"},
  };
  for (const auto& c : cases) {
    // A class off the scale is kept as given: -3 and 17 must still be returned by grain_class(),
    // although their diameters follow fallback rules.
    const Grainsize g(c.k, 1.0, 2.65);
    EXPECT_DOUBLE_EQ(g.diameter(), c.d) << "class " << c.k << ": " << c.why;
    EXPECT_EQ(g.grain_class(), c.k);
  }
}

TEST(Grainsize, DimensionlessDiameterAndSettlingVelocity)
{
  // tol is an absolute bound on w, chosen per row because w runs from about 8e-7 to 1.44 m/s. For
  // fine grains the root is barely above 10, so subtracting 10 cancels leading digits and the
  // result is sensitive to the order of operations.
  struct Case { int k; double dstar; double w; double tol; };
  const Case cases[] = {
    // d = 1e-6: D* = 1e-6 × 16.1865^(1/3) / 1e-4 = 0.0252959; D*³ = 1.61865e-5;
    // w = (√100.0000161865 − 10) × 1e-6 / 1e-6 = 8.0932e-7.
    {1, 0.025295949400213465, 8.0932496793e-7, 1e-16},
    // d = 3.90625e-6: D*³ = 16.1865e12 × 5.9605e-17 = 9.6479e-4; √100.00096479 − 10 = 4.8239e-5;
    // w = 4.8239e-5 × 1e-6 / 3.90625e-6 = 1.2349e-5.
    {4, 0.098812302344583852, 1.2349289671e-5, 1e-14},
    // d = 6.25e-5: D*³ = 16.1865e12 × 2.44141e-13 = 3.95178; √103.95178 − 10 = 0.195675;
    // w = 0.195675 × 1e-6 / 6.25e-5 = 0.00313079.
    {8, 1.5809968375133416, 0.0031307949162, 1e-12},
    // d = 1e-3: D*³ = 16186.5; √16286.5 − 10 = 117.6186; w = 117.6186 × 1e-6 / 1e-3 = 0.1176186.
    {12, 25.295949400213467, 0.11761857231610127, 1e-15},
    // d = 0.128: D*³ = 16.1865e12 × 0.002097152 = 3.39456e10; √(3.39456e10 + 100) = 184243.18, − 10 = 184233.18;
    // w = 184233.18 × 1e-6 / 0.128 = 1.43932.
    {16, 3237.8815232273237, 1.4393217520680481, 1e-12},
  };
  for (const auto& c : cases) {
    const Grainsize g(c.k, 0.5, 2.65);
    EXPECT_NEAR(g.adim_diameter(), c.dstar, c.dstar * 1e-15) << "class " << c.k;
    EXPECT_NEAR(g.settling_velocity(), c.w, c.tol) << "class " << c.k;
    // Exact comparison: the critical shear velocity has to be the same double as the settling
    // velocity, not merely a close one.
    EXPECT_EQ(g.critical_shear_velocity(), g.settling_velocity()) << "class " << c.k;
  }
}

TEST(Grainsize, ClassTwelveMatchesTheWorkedExample)
{
  const Grainsize g(12, 1.0, 2.65);
  EXPECT_EQ(g.diameter(), 0.001);
  EXPECT_DOUBLE_EQ(g.adim_diameter(), 25.295949400213467);
  EXPECT_DOUBLE_EQ(g.settling_velocity(), 0.11761857231610127);
  EXPECT_EQ(g.critical_shear_velocity(), g.settling_velocity());
  EXPECT_EQ(g.load(), 1.0);
  EXPECT_EQ(g.density(), 2.65);
  // Load and density differ from those of g, yet the settling velocity must match exactly. The
  // density argument therefore does not enter the formula, which keeps R = 1.65; a density of 1.0
  // would otherwise give R = 0.
  const Grainsize default_class(0, 0.3, 1.0);
  EXPECT_EQ(default_class.diameter(), g.diameter()) << "class 0 has the 1 mm of class 12";
  EXPECT_EQ(default_class.settling_velocity(), g.settling_velocity());
}

TEST(Grainsize, ClassFarAboveTheScaleOverflows)
{
  // 2^(1100 − 12) mm overflows a double: the diameter is infinite and w = ∞ × ν / ∞ is NaN.
  const Grainsize g(1100, 1.0, 2.65);
  // Infinity and NaN are results here, not errors: the constructor must not throw. NaN compares
  // unequal even to itself, so an equality check could not verify it.
  EXPECT_TRUE(std::isinf(g.diameter()));
  EXPECT_TRUE(std::isnan(g.settling_velocity()));
  // 2^(1000 − 12) mm is still finite.
  EXPECT_TRUE(std::isfinite(Grainsize(1000, 1.0, 2.65).diameter()));
}

TEST(Grainsize, FromDiameterTakesTheNominalDiameterOfItsClass)
{
  // b = log2(3) = 1.585, class trunc(13.585) = 13, nominal diameter 2 mm.
  const Grainsize g(0.003, 0.25, 2.65);
  // The given 3 mm is not stored: it selects class 13, and the derived values then come from that
  // class's 2 mm.
  EXPECT_EQ(g.grain_class(), 13);
  EXPECT_DOUBLE_EQ(g.diameter(), 0.002);
  EXPECT_EQ(g.load(), 0.25);
  EXPECT_EQ(g.density(), 2.65);
  EXPECT_EQ(g.settling_velocity(), Grainsize(13, 0.25, 2.65).settling_velocity());
  // The decimal point matters: -1.0 is a diameter and falls into class 0, while -1 would be read
  // as a class number.
  const Grainsize negative(-1.0, 0.0, 0.0);  // class 0: the 1 mm default
  EXPECT_EQ(negative.grain_class(), 0);
  EXPECT_EQ(negative.diameter(), 0.001);
}

TEST(Grainsize, RecomputationsFollowTheClass)
{
  Grainsize g(8, 1.0, 2.65);
  // Taken before the recomputations, the copy holds the constructor's values as the reference for
  // the comparisons at the end.
  const Grainsize copy = g;
  EXPECT_EQ(copy.grain_class(), 8);
  EXPECT_EQ(copy.settling_velocity(), g.settling_velocity());
  // The calls follow the dependencies of the formulas: diameter from the class, D* from the
  // diameter, then the velocities. The object is already consistent, so repeating the steps must
  // report success and change nothing.
  EXPECT_TRUE(g.cmp_grainsize());
  EXPECT_TRUE(g.cmp_grainsize_adim());
  EXPECT_TRUE(g.cmp_settling_velocity());
  EXPECT_TRUE(g.cmp_critical_shear_velocity());
  EXPECT_EQ(g.diameter(), copy.diameter());
  EXPECT_EQ(g.settling_velocity(), copy.settling_velocity());
}

TEST(Grainsize, ClassFromDiameter)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the notes, b is log2 of the diameter in millimetres. Truncating b + 12 serves the middle of
  // the scale, but at b = -9.5 it would give 2, whereas class 3 is expected down to b = -11. The
  // rows at exactly 5 and 2 pin the upper limits as strict.
  struct Case { double d; int k; const char* why; };
  const Case cases[] = {
    {inf, 16, "b = +inf"},
    {0.128, 16, "b = 7"},
    {0.033, 16, "b = 5.04 > 5"},
    {0.032, 15, "b = 5 exactly is not above 5"},
    {0.0041, 15, "b = 2.036 > 2"},
    {0.004, 14, "b = 2 exactly: trunc(14)"},
    {0.003, 13, "b = 1.585: trunc(13.585)"},
    {0.001, 12, "b = 0"},
    {0.0005, 11, "b = -1"},
    {6.25e-5, 8, "b = -4"},
    {2.5e-6, 3, "b = -8.64: trunc(3.36)"},
    {1.3810679320049758e-6, 3, "b = -9.5"},
    {1e-6, 3, "b = -9.97 > -11"},
    {3e-7, 2, "b = -11.7 > -13"},
    {1e-7, 1, "b = -13.3 <= -13"},
    {0.0, 1, "b = -inf"},
    {-1e-3, 0, "negative diameter: b is NaN"},
    {nan, 0, "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(Grainsize::cmp_class_from_d(c.d), c.k) << c.d << ": " << c.why;
}

TEST(Grainsize, NormalisedGrainSize)
{
  // The norm is the class divided by 16: 0.003 m falls into class 13, and 13 / 16 = 0.8125.
  // Sixteenths are exact in binary, so the comparisons need no tolerance.
  struct Case { double d; double norm; const char* why; };
  const Case cases[] = {
    {1.0, 1.0, "one metre: class 16"},
    {0.01, 0.9375, "b = 3.32: class 15"},
    {0.003, 0.8125, "class 13"},
    {0.001, 0.75, "class 12"},
    {1e-6, 0.1875, "class 3"},
    {3e-7, 0.125, "class 2"},
    {0.0, 0.0625, "class 1"},
    {-2.0, 0.0, "negative: class 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Grainsize::cmp_grainsize_norm(c.d), c.norm) << c.why;
  // With an int the argument is the class itself, so 9 gives 9 / 16 = 0.5625. The double 1.0 in
  // the table means one metre.
  EXPECT_EQ(Grainsize::cmp_grainsize_norm(16), 1.0);
  EXPECT_EQ(Grainsize::cmp_grainsize_norm(0), 0.0);
  EXPECT_EQ(Grainsize::cmp_grainsize_norm(9), 0.5625);
}
