// The cutoff statistics record: a record made without values is all zero.
#include <gtest/gtest.h>

#include "TauCutStats.hpp"

TEST(TauCutStats, DefaultRecordIsAllZeroEvenWithoutBraces)
{
  // Default-initialised (no braces): the member initialisers must still give zeros.
  TauCutStats s;
  EXPECT_EQ(s.age, 0u);
  const QV_real reals[] = {s.tau_cut, s.sinuo,      s.sinuo_allen, s.tortuo,
                           s.wavelength, s.mean_sbext};
  for (QV_real r : reals) EXPECT_EQ(r, 0.0);
}
