/*
 * Pins what a default CoreSample holds, and which constructor arguments are stored as given or
 * forced into range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreSample.hpp"
#include "QvConstants.hpp"

TEST(CoreSample, DefaultSample)
{
  const CoreSample s;
  EXPECT_EQ(s.facies(), FACIES_UDF_ID);
  EXPECT_EQ(s.length(), CoreSample::min_length);
  EXPECT_EQ(s.height(), 0);
  EXPECT_EQ(s.attribute(), "??");
  EXPECT_EQ(s.value(), 1e30);
  EXPECT_EQ(s.code(), "");
}

TEST(CoreSample, ConstructorKeepsFieldsAndBoundsFaciesAndLength)
{
  // Length differs from height and x from y, so swapped neighbours would fail below.
  const CoreSample s(FACIES_PB_ID, 2.5, 2.0, -7.0, 10.0, 20.0, 42, 11, "PB", 3.5, "code");
  EXPECT_EQ(s.facies(), FACIES_PB_ID);
  EXPECT_EQ(s.length(), 2.5);
  EXPECT_EQ(s.height(), 2.0);
  EXPECT_EQ(s.zbot(), -7.0);
  EXPECT_EQ(s.location(), Point2D(10, 20));
  EXPECT_EQ(s.age(), 42u);
  EXPECT_EQ(s.granulo(), 11);
  EXPECT_EQ(s.attribute(), "PB");
  EXPECT_EQ(s.value(), 3.5);
  EXPECT_EQ(s.code(), "code");
  // A facies id above 13 becomes undefined; a length below a centimetre (or NaN) becomes one.
  EXPECT_EQ(CoreSample(14, 1, 1, 0, 0, 0, 0, 0, "", 0, "").facies(), FACIES_UDF_ID);
  // 13 is the last id kept, the inner side of the bound.
  EXPECT_EQ(CoreSample(13, 1, 1, 0, 0, 0, 0, 0, "", 0, "").facies(), FACIES_PL_ID);
  EXPECT_EQ(CoreSample(2, 0.005, 1, 0, 0, 0, 0, 0, "", 0, "").length(), 0.01);
  // NaN compares false with everything, so a bare "length < 0.01" check would let it through.
  EXPECT_EQ(CoreSample(2, std::nan(""), 1, 0, 0, 0, 0, 0, "", 0, "").length(), 0.01);
}
