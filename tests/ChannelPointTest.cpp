#include <gtest/gtest.h>

#include "ChannelPoint.hpp"
#include "Parameters.hpp"
#include "Well.hpp"

TEST(ChannelPoint, NewPointHoldsNoWell)
{
  const ChannelPoint cp(Point3D(10.0, 20.0, -1.5));
  EXPECT_EQ(cp.get_abscissa(), 10.0);
  EXPECT_EQ(cp.get_ordinate(), 20.0);
  EXPECT_EQ(cp.get_elevation(), -1.5);
  EXPECT_EQ(cp.well(), nullptr);
  EXPECT_EQ(cp.well_factor(), 0);
  EXPECT_EQ(cp.status(), 0);
}

TEST(ChannelPoint, FactorAndStatus)
{
  ChannelPoint cp(Point3D(0, 0, 0));
  cp.well_factor(1.5);
  cp.status(1);
  EXPECT_EQ(cp.well_factor(), 1.5);
  EXPECT_EQ(cp.status(), 1);
}

TEST(ChannelPoint, LinkingAnotherWellUnlinksTheFirst)
{
  Parameters params(nullptr);
  Well a(&params, nullptr, nullptr);
  Well b(&params, nullptr, nullptr);
  ChannelPoint cp(Point3D(0, 0, 0));

  a.channel_point(&cp);  // the well's side and the point's side
  EXPECT_EQ(a.channel_point(), &cp);
  EXPECT_EQ(cp.well(), &a);

  b.channel_point(&cp);  // a forgets the point, which now holds b
  EXPECT_EQ(cp.well(), &b);
  EXPECT_EQ(a.channel_point(), nullptr);
  EXPECT_EQ(b.channel_point(), &cp);

  // Linking the well already held keeps both sides (clearing the well's side would leave the
  // point linked to a well that no longer knows it).
  b.channel_point(&cp);
  EXPECT_EQ(cp.well(), &b);
  EXPECT_EQ(b.channel_point(), &cp);

  cp.well(nullptr);  // the point unlinks: b forgets it
  EXPECT_EQ(cp.well(), nullptr);
  EXPECT_EQ(b.channel_point(), nullptr);
}

TEST(ChannelPoint, WellForgettingItsPointLeavesThePoint)
{
  Parameters params(nullptr);
  Well a(&params, nullptr, nullptr);
  ChannelPoint cp(Point3D(0, 0, 0));
  a.channel_point(&cp);
  a.channel_point(nullptr);  // only the well's side is cleared
  EXPECT_EQ(a.channel_point(), nullptr);
  EXPECT_EQ(cp.well(), &a);
}
