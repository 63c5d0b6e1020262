// What a resumed simulation restores in the domain beyond the simulation block: the erodibility
// extremes of the restored profiles, and the upper limits in their relative frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Domain.hpp"
#include "Fixtures.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"

TEST(Domain, ErodibilityExtremesComeFromTheRestoredProfiles)
{
  // 2 × 1 pillars with the profiles {1, 3} and {2, 6, 8} (the units of EROD_COEF, as a block
  // restores them): e_max = 8, e_mean = (1 + 3 + 2 + 6 + 8) / 5 = 20 / 5 = 4.
  TestDomain d(domain_grid(10, 10, 2, 1));
  d.getObject(0, 0).erodibility_profile({1, 3}, 1.0, 0.0);
  d.getObject(1, 0).erodibility_profile({2, 6, 8}, 1.0, 0.0);
  d.refresh_erodibility_extremes();
  EXPECT_EQ(d.getErodMax(), 8.0);
  EXPECT_EQ(d.erod_mean(), 4.0);

  // An undefined value (a record without a profile) is left out: (1 + 3) / 2 = 2, max 3.
  d.getObject(1, 0).erodibility_profile({QV_UNKNOWN_REAL_VALUE}, 1.0, 0.0);
  d.refresh_erodibility_extremes();
  EXPECT_EQ(d.getErodMax(), 3.0);
  EXPECT_EQ(d.erod_mean(), 2.0);

  // Nothing defined at all: the extremes stay.
  d.getObject(0, 0).erodibility_profile({QV_UNKNOWN_REAL_VALUE}, 1.0, 0.0);
  d.refresh_erodibility_extremes();
  EXPECT_EQ(d.getErodMax(), 3.0);
  EXPECT_EQ(d.erod_mean(), 2.0);
}

TEST(Domain, RelativeUpperLimitsGoThroughAFileUnchanged)
{
  // With zref = 1000.3 a limit 0.1 m above it is 1000.4 geographic, and 1000.4 − 1000.3 is not
  // 0.1 in doubles: the relative values are the ones kept.
  ScratchDir dir;
  TestDomain d(domain_grid(10, 10, 3, 2, 0, 0, 1000.3));
  EXPECT_FALSE(d.has_zul());
  const double limits[] = {0.1, QV_UNKNOWN_REAL_VALUE, -2.7, 1.0 / 3.0, 5e-9, 12.25};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) d.getObject(i, j).set_zul_rel(limits[i + 3 * j]);
  ASSERT_NE((1000.3 + 0.1) - 1000.3, 0.1);  // why the frame matters
  EXPECT_TRUE(d.has_zul());
  Topo map;
  d.get_zul_rel(map);
  ASSERT_TRUE(map.write(dir.path("zul.txt"), nullptr, GFF_T2Q, "+Y +X +Z"));

  TestDomain e(domain_grid(10, 10, 3, 2, 0, 0, 1000.3));
  Topo read;
  ASSERT_TRUE(read.read(dir.path("zul.txt")));
  ASSERT_TRUE(e.load_zul_rel(read));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(e.getObject(i, j).getZulRel(), limits[i + 3 * j]) << i << ", " << j;
}

TEST(Domain, AnUpperLimitMapOfAnotherGridIsRefused)
{
  TestDomain d(domain_grid(10, 10, 3, 2));
  TraceCapture capture(d.tracing);
  Topo map(10, 10, 2, 2, 0, 0, 5.0);
  EXPECT_FALSE(d.load_zul_rel(map));
  EXPECT_EQ(capture.text(),
            traced_line(TL_ERROR,
                        "Upper limit map of 2 x 2 nodes does not fit the domain of 3 x 2 nodes"));
  EXPECT_FALSE(d.has_zul());
}
