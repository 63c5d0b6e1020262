// NonSandCursor: the same doubles, bit for bit, as Core::match_non_sand_height for windows moving
// down random cores (fixed seed), including windows of no height, windows beyond either end,
// inverted windows and windows that go back up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Fixtures.hpp"
#include "NonSandCursor.hpp"

namespace {

std::uint64_t bits(double v)
{
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A vertical core of n random samples: every facies id 0 to 13, heights from 0.01 m (the
// thinnest a core holds) to 3 m, some repeated so that window edges fall on sample bottoms.
Core random_core(std::mt19937& gen, int n)
{
  std::uniform_int_distribution<int> facies(0, 13);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_real_distribution<double> height(0.01, 3.0);
  std::uniform_real_distribution<double> head(-50.0, 50.0);
  Core core(0, 0, head(gen));
  double z = core.top_elevation();
  for (int i = 0; i < n; ++i) {
    const int k = kind(gen);
    const double h = k == 0 ? 0.01 : k == 1 ? 0.5 : height(gen);
    EXPECT_TRUE(core.add(static_cast<unsigned char>(facies(gen)), z - h, z));
    z -= h;
  }
  return core;
}

// Checks the cursor against the walk from the head on the window [zb, zt]; name tells the case.
void ExpectSame(NonSandCursor& cursor, Core const& core, double zb, double zt,
                std::string const& name)
{
  const double expected = core.match_non_sand_height(zb, zt);
  const double actual = cursor.match(zb, zt);
  EXPECT_EQ(bits(actual), bits(expected)) << name << ": [" << zb << ", " << zt << "] gives "
                                          << actual << " instead of " << expected;
}

}  // namespace

// The windows of the lag series: each sample shifted d down the core, clamped at its bottom.
TEST(NonSandCursor, LagWindowsMatchTheWalkFromTheHead)
{
  std::mt19937 gen(20230517);
  for (int c = 0; c < 200; ++c) {
    const Core core = random_core(gen, 1 + c % 60);
    const double bottom = core.bottom_elevation();
    for (double d : {0.001, 0.01, 0.3, 0.5, 1.7, 10.0, 200.0}) {
      NonSandCursor cursor(core);
      double z = core.top_elevation() - d;
      for (CoreSample const& s : core.samples()) {
        const double z_hi = z;
        z = std::max(z - s.height(), bottom);
        ExpectSame(cursor, core, z, z_hi, "core " + std::to_string(c));
      }
    }
  }
}

// Windows of no height on every sample bottom and between, windows above the head and below the
// bottom, an inverted window, then windows that go back up the core.
TEST(NonSandCursor, EdgeWindows)
{
  std::mt19937 gen(7);
  for (int c = 0; c < 50; ++c) {
    const Core core = random_core(gen, 1 + c % 20);
    const double head = core.top_elevation();
    NonSandCursor cursor(core);
    ExpectSame(cursor, core, head + 1, head + 2, "above the head");
    ExpectSame(cursor, core, head, head + 1, "on the head");
    for (CoreSample const& s : core.samples()) {
      ExpectSame(cursor, core, s.zbot(), s.zbot(), "flat on a bottom");
      ExpectSame(cursor, core, s.zbot() - 0.003, s.zbot(), "just below a bottom");
    }
    ExpectSame(cursor, core, core.bottom_elevation() - 5, core.bottom_elevation() - 1,
               "below the bottom");
    ExpectSame(cursor, core, core.bottom_elevation() + 1, core.bottom_elevation(), "inverted");
    ExpectSame(cursor, core, core.bottom_elevation(), head, "back up to the whole core");
    for (CoreSample const& s : core.samples())
      ExpectSame(cursor, core, s.zbot() - 1, s.zbot() + 2, "going up and down");
  }
  const Core empty(0, 0, 5);
  NonSandCursor on_empty(empty);
  ExpectSame(on_empty, empty, 0, 4, "no sample");
}
