// Notation: d distances to the channel (m, ≥ 0), delta = d_feeder − d_node (< 0), z elevations
// (m), T thicknesses (m), L decay lengths (m). Thickness and grain size decay exponentially with
// distance from the channel: x(d + |delta|) = x(d) · exp(delta / L).
#include "AggradInfo.hpp"

#include <cmath>

#include "Invariant.hpp"

double AggradInfo::* const AggradInfo::deposit_fields[7] = {
    &AggradInfo::thdec, &AggradInfo::thpot, &AggradInfo::th,   &AggradInfo::df,
    &AggradInfo::zsurf, &AggradInfo::gr,    &AggradInfo::grdec};

void AggradInfo::copy_deposit_info(AggradInfo const& o)
{
  for (double AggradInfo::* field : deposit_fields) this->*field = o.*field;
  status = o.status;
}

AggradInfo& AggradInfo::operator+=(AggradInfo const& o)
{
  for (double AggradInfo::* field : deposit_fields) this->*field += o.*field;
  return *this;
}

AggradInfo& AggradInfo::operator*=(AggradInfo const& o)
{
  for (double AggradInfo::* field : deposit_fields) this->*field *= o.*field;
  return *this;
}

AggradInfo& AggradInfo::operator/=(AggradInfo const& o)
{
  for (double AggradInfo::* field : deposit_fields)
    if (o.*field > 0) this->*field /= o.*field;
  return *this;
}

void AggradInfo::decrease(double const& delta)
{
  QV_ASSERT_AT(delta < 0, "delta < 0", "src/kernel/AggradInfo.cpp", __LINE__);
  QV_ASSERT_AT(thdec > 0, "thdec > 0", "src/kernel/AggradInfo.cpp", __LINE__);
  // thpot' = c · thpot with c = exp(delta / thdec); the surface drops by the thickness lost,
  // thpot − thpot'.
  const double c = std::exp(delta / thdec);
  zsurf -= thpot - c * thpot;
  thpot = c * thpot;
  th = thpot;
  QV_ASSERT_AT(grdec > 0, "grdec > 0", "src/kernel/AggradInfo.cpp", __LINE__);
  // gr' = gr · exp(delta / grdec).
  gr = gr * std::exp(delta / grdec);
}

bool AggradInfo::add(AggradInfo const& feeder, AggradInfo& accum)
{
  QV_ASSERT_AT(status == 0, "status == 0", "src/kernel/AggradInfo.cpp", __LINE__);
  QV_ASSERT_AT(feeder.status != -1, "feeder.status != -1", "src/kernel/AggradInfo.cpp", __LINE__);
  QV_ASSERT_AT(feeder.dch < dch, "feeder.dch < dch", "src/kernel/AggradInfo.cpp", __LINE__);

  AggradInfo fi(feeder);
  if (feeder.status == -2) {
    // A seed feeds what its flood surface stands above this node.
    fi.status = 0;
    fi.thpot = fi.th = feeder.zsurf - z;
    if (fi.th < min_th) return false;
  } else if (feeder.th < min_th) {
    return false;
  }
  const double delta = feeder.dch - dch;
  fi.decrease(delta);
  if (z > fi.zsurf) return false;  // the node stands above the decayed flood

  // Topographic reduction: a node higher than its feeder receives less, by its height above the
  // feeder decayed over half the thickness decay length,
  //   T = T_decayed − (z − z_feeder) · exp(delta / (2 · thdec_feeder)),
  // when its top with the deposit would rise above the feeder's thickness decayed so.
  double t = fi.th;
  const double e = std::exp(delta / (2 * feeder.thdec));
  if (z > feeder.z && z + t > feeder.th * e + feeder.z) {
    t -= (z - feeder.z) * e;
    if (t < 0) return false;
  }
  // Never above the flood surface.
  if (z + t > fi.zsurf) t = fi.zsurf - z;
  fi.th = t;
  QV_ASSERT_AT(fi.th >= 0, "fi.th >= 0", "src/kernel/AggradInfo.cpp", __LINE__);

  // Sums into the accumulator, sums of squares into this record: their ratio is the
  // self-weighted mean Σx² / Σx of each field over the feeders.
  for (double AggradInfo::* field : deposit_fields) {
    accum.*field += fi.*field;
    this->*field += fi.*field * fi.*field;
  }
  return true;
}
