/*
 * Pins down the layout of a deposition unit, the scaling of its thickness code, its three-byte
 * binary form and its debug text, using literal values so that a change to the stored format shows
 * up here.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

#include "DepositionUnit.hpp"
#include "Fixtures.hpp"

TEST(DepositionUnit, IsThreePlainBytes)
{
  // A virtual method would add a hidden pointer to every unit, breaking both this size and the
  // non-polymorphic check.
  EXPECT_EQ(sizeof(DepositionUnit), 3u);
  EXPECT_FALSE(std::is_polymorphic<DepositionUnit>::value);
  EXPECT_EQ(DepositionUnit::_maxstut, 255);
  EXPECT_EQ(DepositionUnit::_maxagut, 255);
  EXPECT_EQ(DepositionUnit::_thratio, 0.01);
}

TEST(DepositionUnit, DefaultAndStoredValues)
{
  const DepositionUnit none;
  EXPECT_EQ(none.facies().facies_full_id(), 0);
  EXPECT_EQ(none.thick_code(), 0);
  EXPECT_EQ(none.age_delta(), 0);
  EXPECT_EQ(none.thickness(), 0.0);

  const DepositionUnit unit(point_bar_11, 120, 3);
  EXPECT_EQ(unit.facies().facies_full_id(), 0xB2);
  EXPECT_EQ(unit.age_delta(), 3);
  EXPECT_DOUBLE_EQ(unit.thickness(), 1.2);  // 120 × 0.01
  // 255 is the largest one-byte code, so 255 × 0.01 = 2.55 is the thickest unit that can be
  // stored.
  EXPECT_DOUBLE_EQ(DepositionUnit(point_bar_11, 255, 0).thickness(), 2.55);
}

TEST(DepositionUnit, BinaryBytes)
{
  // Full facies id 0xB2 (class 11 << 4 | id 2), code 120 = 0x78, delta 3.
  std::ostringstream out;
  DepositionUnit(point_bar_11, 120, 3).binary_output(out);
  EXPECT_EQ(out.str(), std::string("\xB2\x78\x03", 3));

  std::istringstream in(out.str());
  DepositionUnit back;
  EXPECT_TRUE(back.binary_input(in));
  EXPECT_EQ(back.facies().facies_full_id(), 0xB2);
  EXPECT_EQ(back.thick_code(), 120);
  EXPECT_EQ(back.age_delta(), 3);
}

TEST(DepositionUnit, ShortStreamFails)
{
  // The facies and thickness bytes are present but the age delta is missing, so the read must
  // report failure.
  std::istringstream in(std::string("\xB2\x78", 2));
  DepositionUnit unit;
  EXPECT_FALSE(unit.binary_input(in));
}

TEST(DepositionUnit, DebugText)
{
  EXPECT_EQ(DepositionUnit(point_bar_11, 120, 3).debug(), "PB / 1.2m / 3 it (delta)");
  // A default unit has full facies id 0, which prints as UDF.
  EXPECT_EQ(DepositionUnit().debug(), "UDF / 0m / 0 it (delta)");
}
