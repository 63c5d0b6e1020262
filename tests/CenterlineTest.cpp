/*
 * Writes a two-point centerline to a scratch directory, checks the raw text, then reads it into a
 * second object and compares.
 */
#include <gtest/gtest.h>

#include <string>

#include "Centerline.hpp"
#include "Fixtures.hpp"

TEST(Centerline, FileCarriesTheCenterlineTitleAndRoundTrips)
{
  Centerline line;
  line.set_name(0, "Curvature");
  line.add(500000.125, 4000000.5, 12.25, {0.001});
  line.add(500010.125, 4000001.5, 12.2, {-0.002});
  ScratchDir dir;
  ASSERT_TRUE(line.write(dir.path("centerline.txt")));
  const std::string content = read_file(dir.path("centerline.txt"));
  EXPECT_NE(content.find("\n# Centerline saved by Tarvo\n"), std::string::npos);
  // The row ends with a space before its newline, and 500000.125 must keep all its digits.
  EXPECT_NE(content.find("~Ascii\n500000.125 4000000.5 12.25 0.001 \n"), std::string::npos);
  Centerline read;
  ASSERT_TRUE(read.read(dir.path("centerline.txt"))) << read.last_error();
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read.get_at(1).get_abscissa(), 500010.125);
  // 12.2 has no exact binary form, so equality needs the text to parse back to the same double.
  EXPECT_EQ(read.get_at(1).get_elevation(), 12.2);
  // The title form of the points set stays reachable.
  ASSERT_TRUE(line.write(dir.path("other.txt"), "Channel"));
  EXPECT_NE(read_file(dir.path("other.txt")).find("# Channel saved by Tarvo\n"), std::string::npos);
  EXPECT_EQ(Centerline(read).size(), 2);
}
