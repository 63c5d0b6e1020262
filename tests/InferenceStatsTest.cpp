// The inference statistics record: a record made without values is all zero.
#include <gtest/gtest.h>

#include "InferenceStats.hpp"

TEST(InferenceStats, DefaultRecordIsAllZeroEvenWithoutBraces)
{
  // Default-initialised (no braces), as a local of a caller would be: the member initialisers
  // must still give zeros, not stack garbage.
  InferenceStats s;
  EXPECT_EQ(s.age, 0u);
  const QV_real reals[] = {s.pb_prop,   s.sand_prop, s.agg_rate,  s.mig_rate,    s.mean_vp,
                           s.infer_kob, s.infer_kmig, s.infer_kvp, s.sinuo,      s.tortuo,
                           s.sinuo_allen, s.sbext,    s.wl};
  for (QV_real r : reals) EXPECT_EQ(r, 0.0);
}
