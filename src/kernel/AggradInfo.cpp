// Notation: d distances to the channel (m, ≥ 0), delta = d_feeder − d_node (< 0), z elevations
// (m), T thicknesses (m), L decay lengths (m). Thickness and grain size decay exponentially with
// distance from the channel: x(d + |delta|) = x(d) · exp(delta / L). A cell's fields are the
// self-weighted means Σx²/Σx of its feeders' contributions x (AggradInfo::share_of, in the header,
// where the network's flood inlines it).
#include "AggradInfo.hpp"

#include <cmath>

#include "Invariant.hpp"

namespace {

const char* const aggrad_info_file = "src/kernel/AggradInfo.cpp";

// The checks of AggradInfo::share_of, each with the invariant text it reports (the line is this
// row's).
struct OfferCheck {
  AggradInfo::Offer offer;
  const char* expression;
  int line;
};
constexpr OfferCheck offer_checks[] = {
    {AggradInfo::Offer::feeder_not_computed, "feeder.status != -1", __LINE__},
    {AggradInfo::Offer::feeder_not_closer, "feeder.dch < dch", __LINE__},
    {AggradInfo::Offer::delta_not_negative, "delta < 0", __LINE__},
    {AggradInfo::Offer::thdec_not_positive, "thdec > 0", __LINE__},
    {AggradInfo::Offer::grdec_not_positive, "grdec > 0", __LINE__},
    {AggradInfo::Offer::share_negative, "fi.th >= 0", __LINE__},
};
constexpr int first_broken = static_cast<int>(AggradInfo::Offer::feeder_not_computed);

// Row k holds the broken check first_broken + k: report_broken looks rows up by position.
constexpr bool rows_follow_the_offers()
{
  int k = 0;
  for (OfferCheck const& check : offer_checks)
    if (static_cast<int>(check.offer) != first_broken + k++) return false;
  return k == static_cast<int>(AggradInfo::Offer::share_negative) - first_broken + 1;
}
static_assert(rows_follow_the_offers(), "one row per broken check, in the order of Offer");

}  // namespace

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
    this->*field = self_weighted(this->*field, o.*field);
  return *this;
}

void AggradInfo::decrease(double const& delta)
{
  QV_ASSERT_AT(delta < 0, "delta < 0", aggrad_info_file, __LINE__);
  QV_ASSERT_AT(thdec > 0, "thdec > 0", aggrad_info_file, __LINE__);
  // thpot' = c · thpot with c = exp(delta / thdec); the surface drops by the thickness lost,
  // thpot − thpot'.
  decay(std::exp(delta / thdec), thpot, zsurf);
  th = thpot;
  QV_ASSERT_AT(grdec > 0, "grdec > 0", aggrad_info_file, __LINE__);
  gr = decayed_grain(gr, delta, grdec);
}

void AggradInfo::report_broken(Offer offer)
{
  OfferCheck const& check = offer_checks[static_cast<int>(offer) - first_broken];
  invariant_failure(check.expression, aggrad_info_file, check.line);
}

bool AggradInfo::add(AggradInfo const& feeder, AggradInfo& accum)
{
  QV_ASSERT_AT(status == 0, "status == 0", aggrad_info_file, __LINE__);
  AggradShare s{};
  const Offer offer =
      share_of(feeder, feeder.z, feeder.zsurf, z, dch, [](double x) { return std::exp(x); }, s);
  if (offer != Offer::share) {
    report(offer);
    return false;
  }
  // Sums into the accumulator, sums of squares into this record: their ratio is the
  // self-weighted mean Σx² / Σx of each field over the feeders.
  gather(s.thdec, accum.thdec, thdec);
  gather(s.thpot, accum.thpot, thpot);
  gather(s.th, accum.th, th);
  gather(s.df, accum.df, df);
  gather(s.zsurf, accum.zsurf, zsurf);
  gather(decayed_grain(s.gr, s.delta, s.grdec), accum.gr, gr);
  gather(s.grdec, accum.grdec, grdec);
  return true;
}
