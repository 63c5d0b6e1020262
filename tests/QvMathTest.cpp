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
