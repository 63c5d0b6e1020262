/*
 * Pins the text NexusParams gives for its fields and the values it holds before anything is set. A
 * double counts as undefined at 1e30 and the int at 2147483647, and reset() returns to those.
 * description() ends with the range that description_limits() returns alone, so the table checks
 * both strings on one object.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "NexusParams.hpp"

TEST(NexusParams, StartsUndefinedAndResetsToIt)
{
  NexusParams fresh;
  EXPECT_EQ(fresh.hmax, 1e30);
  EXPECT_EQ(fresh.isbx, 2147483647);
  EXPECT_EQ(fresh.sand, 1e30);
  EXPECT_TRUE(fresh.adapt_grid);
  EXPECT_EQ(fresh.closure, 1e30);
  EXPECT_EQ(fresh.zbot, 1e30);
  EXPECT_EQ(fresh.ztop, 1e30);
  EXPECT_FALSE(fresh.channelized);

  NexusParams used;
  used.hmax = 3;
  used.isbx = 80;
  used.sand = 50;
  used.adapt_grid = false;
  used.closure = 0.5;
  used.zbot = 10;
  used.ztop = 20;
  used.channelized = true;
  const NexusParams copy = used;  // a plain value
  used.reset();
  // The text shows only hmax, isbx, sand and the two limits, so adapt_grid, closure and
  // channelized need checks of their own.
  EXPECT_EQ(used.description(), fresh.description());
  EXPECT_TRUE(used.adapt_grid);
  EXPECT_EQ(used.closure, 1e30);
  EXPECT_EQ(used.ztop, 1e30);
  EXPECT_FALSE(used.channelized);
  EXPECT_EQ(copy.description(),
            "MaxDepth = 3, SandBodyIndex = 80, NetToGross = 50 between {10m, 20m}");
  EXPECT_FALSE(copy.adapt_grid);
  EXPECT_EQ(copy.closure, 0.5);
  EXPECT_TRUE(copy.channelized);
}

TEST(NexusParams, Descriptions)
{
  struct Case {
    const char* name;
    double hmax;
    int isbx;
    double sand;
    double zbot, ztop;
    const char* description;
    const char* limits;
  };
  // As a limit this value reads -Inf for zbot and +Inf for ztop, and when both hold it the range
  // is left out. The match is exact: 1.0000001e30 prints as 1e+30, because six digits hide the
  // difference, and not as Undefined.
  const double none = 1e30;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"fresh", none, 2147483647, none, none, none,
       "MaxDepth = Undefined, SandBodyIndex = Undefined, NetToGross = Undefined", ""},
      {"lower limit only", 3, 80, 50, 10, none,
       "MaxDepth = 3, SandBodyIndex = 80, NetToGross = 50 between {10m, +Inf}",
       " between {10m, +Inf}"},
      {"upper limit only", 3, 80, 50, none, -12.5,
       "MaxDepth = 3, SandBodyIndex = 80, NetToGross = 50 between {-Inf, -12.5m}",
       " between {-Inf, -12.5m}"},
      // Six significant digits.
      {"stream format", 2.3456789, -5, 0.0000123, none, none,
       "MaxDepth = 2.34568, SandBodyIndex = -5, NetToGross = 1.23e-05", ""},
      // Only the undefined value itself reads "Undefined": a NaN counts as defined and is written
      // as the stream writes it, so is an infinity.
      {"NaN", nan, 80, nan, none, none, "MaxDepth = nan, SandBodyIndex = 80, NetToGross = nan",
       ""},
      {"infinity", inf, 80, -inf, none, none,
       "MaxDepth = inf, SandBodyIndex = 80, NetToGross = -inf", ""},
      {"1e30 only exactly", 1.0000001e30, 80, 50, none, none,
       "MaxDepth = 1e+30, SandBodyIndex = 80, NetToGross = 50", ""},
  };
  for (Case const& c : cases) {
    NexusParams n;
    n.hmax = c.hmax;
    n.isbx = c.isbx;
    n.sand = c.sand;
    n.zbot = c.zbot;
    n.ztop = c.ztop;
    EXPECT_EQ(n.description(), c.description) << c.name;
    // The range brings its own leading space, so without limits nothing trails the description.
    EXPECT_EQ(n.description_limits(), c.limits) << c.name;
  }
}
