// Network: the vertical events besides the flood: the move toward the equilibrium profile and
// the channel lag, incision, draping, wetland and pelagic drape.
//
// Notation:
//   ep     the equilibrium-profile level _ep (m, relative);
//   z      a channel point's elevation (m, relative); d = |z − ep|;
//   x      the most a point moves in one event (m, ≥ 0);
//   dt     iterations since the last overbank or incision event (elapsed_since_last_event).
#include <algorithm>
#include <list>

#include "AbsElevationInfo.hpp"
#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Facies.hpp"
#include "Invariant.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "iParameters.hpp"

namespace {

// Wetland growth: the gap below the reference level fills as 1 − exp(−dt·rate), scaled by
// factor (passed to the domain, which adds its own 0.1).
constexpr double wetland_rate = 0.05;  // per iteration
constexpr double wetland_factor = 0.6;
// Draping and pelagic layers are the finest class.
constexpr double drape_grain = 0.0;

}  // namespace

double Network::elapsed_since_last_event() const
{
  // A last event later than the current iteration (a host re-aging the simulation, a restored
  // state mixing ages) counts as no time at all, never as a wrapped unsigned difference.
  if (_last_ob > _iteration) return 0.0;
  return static_cast<double>(_iteration - _last_ob);
}

void Network::go_to_ep(double x)
{
  if (!(x >= 0) || _ch == nullptr) return;
  std::list<AbsElevationInfo> entries;
  _ch->abs_elevation_to_ep(_ep, entries);
  if (entries.empty()) return;
  // c = max(0, dmax − x): the farthest point moves by x, and afterwards none lies farther than
  // c from the level. Which points move depends only on dmax, so no sort is needed.
  double dmax = 0;
  for (AbsElevationInfo const& e : entries) dmax = std::max(dmax, e.distance);
  const double c = std::max(0.0, dmax - x);
  for (AbsElevationInfo const& e : entries) {
    if (e.distance > c) {
      const double move = e.distance - c;
      if (e.z > _ep) {
        e.cp->decrease_elevation_by(move);
      } else {
        e.cp->increase_elevation_by(move);
      }
    } else {
      e.cp->aggrad_increase(0);
    }
  }
}

void Network::make_channel_lag(double x)
{
  QV_ASSERT_AT(_ch != nullptr, "_ch != NULL", invariant_file, __LINE__);
  go_to_ep(x);
  if (_domain == nullptr) return;
  // A lag pass serves every node under the channel once: the flags left by the last pass (the
  // migration's sections set them on the nodes newly entered) would otherwise keep the raised
  // bed from being laid there.
  collect_wet_cells();
  for (IPos const& cell : _wet_cells) _domain->getObject(cell.i, cell.j).visited(false);
  _ch->make_channel_lag(_domain, _mb, _iteration);
}

void Network::make_incision(double x)
{
  if (_domain == nullptr || _ch == nullptr) return;
  // ep = min(ep, mean(z) − x): the level drops at most x below the channel.
  const double m = _ch->mean_elevation();
  if (_ep > m - x) _ep = m - x;
  go_to_ep(x);
  _last_ob = _iteration;
}

void Network::make_draping(double th, DrapingFacies kind)
{
  if (_domain == nullptr) return;
  Facies facies;  // the undefined facies, class 0
  if (kind == DRAP_PELAGIC) facies = Facies(static_cast<unsigned char>(FACIES_PL_ID), drape_grain);
  if (kind == DRAP_DRAPING) facies = Facies(static_cast<unsigned char>(FACIES_DR_ID), drape_grain);
  _domain->deposit_uniform_thickness(th, facies, _iteration, RE_DRAPING);
  // The pillars lay nothing for a thickness that is not above 0; the channel stays on them.
  if (_ch != nullptr && th > 0) _ch->shift_elevation(th);
}

void Network::make_wetland(double x)
{
  if (!_params->usingFluvi() || !(x > 0) || _domain == nullptr) return;
  _domain->deposit_wetland(elapsed_since_last_event(), x, wetland_rate, wetland_factor,
                           _iteration);
}

void Network::make_pel_drap(double x)
{
  if (!(x > 0) || _domain == nullptr) return;
  _domain->deposit_pel_drap(elapsed_since_last_event(), x, _iteration);
}
