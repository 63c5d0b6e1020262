// What a resumed simulation restores in the domain beyond the simulation block: the erodibility
// extremes of the restored profiles and the pillars' upper limits in their own (relative) frame.
//
// Notation: e a profile value (the units of EROD_COEF); n the number of defined values; zul a
// pillar's upper limit (m, relative to the reference elevation zref; 1e30 undefined).
#include "Domain.hpp"

#include <algorithm>

#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "Topo.hpp"

// e_max = max e, e_mean = Σ e / n over every defined profile value, walked as load_emap walks.
void Domain::refresh_erodibility_extremes()
{
  double sum = 0;
  double highest = QV_MIN_REAL_VALUE;
  long long count = 0;
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      for (double e : getObject(i, j).erodibility_profile()) {
        if (e == QV_UNKNOWN_REAL_VALUE) continue;  // a pillar restored without a profile
        sum += e;
        highest = std::max(highest, e);
        ++count;
      }
    }
  }
  if (count == 0) return;  // nothing to learn from: the extremes stay
  _erod_max = highest;
  _erod_mean = sum / static_cast<double>(count);
}

bool Domain::has_zul() const
{
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i)
      if (getObject(i, j).getZulRel() != QV_UNKNOWN_REAL_VALUE) return true;
  return false;
}

void Domain::get_zul_rel(Topo& map) const
{
  map.reset(getGrid());
  for (int i = 0; i < _nx; ++i)
    for (int j = 0; j < _ny; ++j) map.set_at(i, j, getObject(i, j).getZulRel());
}

bool Domain::load_zul_rel(Topo const& map)
{
  if (map.getNx() != _nx || map.getNy() != _ny) {
    trace_parts(_tracer, TL_ERROR, "Upper limit map of ", map.getNx(), " x ", map.getNy(),
                " nodes does not fit the domain of ", _nx, " x ", _ny, " nodes");
    return false;
  }
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      double z = QV_UNKNOWN_REAL_VALUE;
      map.get_at(i, j, z);
      getObject(i, j).set_zul_rel(z);  // hands it on to the pillar's well
    }
  }
  return true;
}
