// Erodibility maps: a map (possibly layered in elevation) loaded into the pillars' erodibility
// profiles, a map built from the distance below the stratigraphic upper limit, and a map of
// raised erodibility along the channel handed back to the caller.
//
// Notation: e an erodibility coefficient (the units of EROD_COEF), e_max = max_erod_coef, the
// largest the parameters admit; (i, j) a domain node, (gi, gj) the nearest node of the map; nz,
// dz (m) and zl (m, geographic) the map's layer count, layer spacing and location elevation; zref
// the domain's reference elevation; lo and hi the bounds of a built map.
#include "Domain.hpp"

#include <algorithm>
#include <cmath>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"

namespace {

// Half-width of the window searched around an erodibility map node: 3 × 3.
constexpr int emap_window = 1;

// Shares of the reference erodibility at the two ends of a built map: half of it where the
// ground is least erodible, one and a half times it where it is most.
constexpr double built_low_share = 0.5;
constexpr double built_high_share = 1.5;

// Reach of a channel band, in band widths on each side: beyond 3 widths exp(−9) ≈ 1.2e-4 of
// the rise is left, too little to paint.
constexpr double band_reach = 3.0;

}  // namespace

// --- Loading a map -----------------------------------------------------------------------------

// Layer k of column c, from 0 up, with v = c[k] as loaded:
//   v undefined → the first defined layer-k value of the 3 × 3 window around (gi, gj);
//   still undefined, k > 0 → c[k − 1] (settled, so defined);
//   still undefined → the first defined c[m], m > k (as loaded);
//   still undefined → the map mean;
//   then v = 0 when v < 0 (or not a number), v = e_max when v > e_max.
void Domain::settle_erod_column(EMap const& map, ImportedNode const& node, int i, int j,
                                double mean, double e_max, double& sum, double& highest,
                                int& events)
{
  const std::size_t nz = _erod_column.size();
  for (std::size_t k = 0; k < nz; ++k) {
    const int layer = static_cast<int>(k);
    double v = _erod_column[k];
    if (v == QV_UNKNOWN_REAL_VALUE) first_defined_in_window(map, node, emap_window, layer, v);
    if (v == QV_UNKNOWN_REAL_VALUE && k > 0) v = _erod_column[k - 1];
    for (std::size_t m = k + 1; v == QV_UNKNOWN_REAL_VALUE && m < nz; ++m) v = _erod_column[m];
    if (v == QV_UNKNOWN_REAL_VALUE) {
      if (capped_line(_tracer, TL_DEBUG, events))
        trace_parts(_tracer, TL_DEBUG, "Erodibility map value at [", i, ",", j, ",", layer,
                    "] is undefined and has been set to emap mean value");
      v = mean;
    }
    if (!(v >= 0)) {
      if (capped_line(_tracer, TL_DEBUG, events))
        trace_parts(_tracer, TL_DEBUG, "Erodibility map value ", v, " at [", i, ",", j, ",",
                    layer, "] is < to minimal value and has been set to ", 0);
      v = 0;
    } else if (v > e_max) {
      if (capped_line(_tracer, TL_DEBUG, events))
        trace_parts(_tracer, TL_DEBUG, "Erodibility map value ", v, " at [", i, ",", j, ",",
                    layer, "] is > to maximal value and has been set to ", e_max);
      v = e_max;
    }
    _erod_column[k] = v;
    sum += v;
    highest = std::max(highest, v);
  }
}

// base = zl − dz/2 − zref, the bottom of layer 0 relative to zref;
// erod_max = max of the settled values; erod_mean = Σ settled / (nx·ny·nz).
bool Domain::load_emap(EMap const& map)
{
  const int nz = map.getNz();
  if (nz < 1) {
    trace_message(_tracer, TL_ERROR, "Erodibility map has no layer");
    return false;
  }
  const std::int64_t values = static_cast<std::int64_t>(_nx) * _ny * nz;
  if (nz > DepositionSet::max_record_profile || values > max_profile_values) {
    trace_parts(_tracer, TL_ERROR, "Erodibility map too large: ", nz, " layers over ", _nx, " x ",
                _ny, " nodes");
    return false;
  }
  // GridReal's mean of no value is undefined; a map without any value counts as 0 throughout.
  double mean = map.get_mean();
  if (mean == QV_UNKNOWN_REAL_VALUE) mean = 0;
  const double dz = map.getDz();
  const double base = map.getZLoc() - dz / 2 - getZrefGeo();
  const double e_max = _calc->max_erod_coef();
  const bool plan = same_plan(map);

  int uncovered = 0;
  int events = 0;
  double sum = 0;
  double highest = QV_MIN_REAL_VALUE;
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      const ImportedNode node = locate_on(map, plan, i, j);
      if (node.on_grid) {
        map.get_at(static_cast<int>(node.at.get_abscissa()),
                   static_cast<int>(node.at.get_ordinate()), _erod_column);
      } else {
        _erod_column.assign(static_cast<std::size_t>(nz), QV_UNKNOWN_REAL_VALUE);
        if (capped_line(_tracer, TL_WARNING, uncovered))
          trace_parts(_tracer, TL_WARNING, "Domain not fully covered by Imported Emap at : ",
                      node.at);
      }
      QV_ASSERT_AT(static_cast<QV_int>(_erod_column.size()) == nz,
                   "(QV_int)f_erod.size() == f_nz", invariant_file, __LINE__);
      settle_erod_column(map, node, i, j, mean, e_max, sum, highest, events);
      getObject(i, j).erodibility_profile(_erod_column, dz, base);
    }
  }
  _erod_max = highest;
  _erod_mean = sum / static_cast<double>(values);
  return true;
}

// --- Built maps --------------------------------------------------------------------------------

void Domain::built_emap_bounds(double erod, double& lo, double& hi) const
{
  const double e_max = _calc->max_erod_coef();
  lo = std::max(0.0, built_low_share * erod);
  hi = std::max(0.0, built_high_share * erod);
  if (lo > e_max) lo = MAX_EROD_COEF;
  if (hi > e_max) hi = MAX_EROD_COEF;
}

// d = max(zul − (t + w), 0) where the upper limit zul is defined, else 0;
// e(d) = (d·(hi − lo) + dmax·lo − dmin·hi) / (dmax − dmin): lo at dmin, hi at dmax, linear between
// (lo everywhere when dmax − dmin ≤ 0).
void Domain::build_emap_zul(double erod)
{
  // The distances and the map in storage order (x fastest, as the pillars and the map store
  // them): neither the extremes nor the values depend on the order.
  _zul_emap.reset(getGrid());
  double dmin = QV_MAX_REAL_VALUE;
  double dmax = QV_MIN_REAL_VALUE;
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      DepositionSet const& pillar = getObject(i, j);
      const double zul = pillar.getZulRel();
      const double z = pillar._ztop + pillar.water_depth();
      const double d = zul != QV_UNKNOWN_REAL_VALUE ? std::max(zul - z, 0.0) : 0.0;
      dmin = std::min(dmin, d);
      dmax = std::max(dmax, d);
      _zul_emap.set_at(i, j, d);
    }
  }
  double lo = 0;
  double hi = 0;
  built_emap_bounds(erod, lo, hi);
  const double range = dmax - dmin;
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      double d = 0;
      _zul_emap.get_at(i, j, d);
      _zul_emap.set_at(i, j, range > 0 ? (d * (hi - lo) + dmax * lo - dmin * hi) / range : lo);
    }
  }
  load_emap(_zul_emap);
}

// For a segment P0 → P1, e = P1 − P0, a node (X, Y) = (i·dx, j·dy):
//   t = ((X − P0.x)·e.x + (Y − P0.y)·e.y) / |e|², clamped to [0, 1]; Q = P0 + t·e;
//   u = (X − Q.x) / sx, v = (Y − Q.y) / sy;  e(node) = max(e(node), lo + (hi − lo)·exp(−u² − v²)):
// a Gaussian band of half-widths sx, sy along the centerline, hi on it.
bool Domain::get_emap_built_CP(EMap& map, Channel const* channel, double erod, double fx,
                               double fy) const
{
  QV_ASSERT_IN(channel != NULL, invariant_file);
  map.reset(getGrid());
  const double w = channel->width();
  const double sx = w * fx;
  const double sy = w * fy;
  if (!(sx > 0) || !(sy > 0)) return false;
  double lo = 0;
  double hi = 0;
  built_emap_bounds(erod, lo, hi);
  map.fill(lo);

  // Every segment, the last one (ending at the channel's last point) included: the band runs
  // along the whole channel.
  ChannelPoint const* p0 = channel->first_point();
  for (ChannelPoint const* p1 = p0 != nullptr ? channel->next_point(p0) : nullptr; p1 != nullptr;
       p0 = p1, p1 = channel->next_point(p1)) {
    const double x0 = p0->getX();
    const double y0 = p0->getY();
    const double x1 = p1->getX();
    const double y1 = p1->getY();
    const double ex = x1 - x0;
    const double ey = y1 - y0;
    const double l2 = ex * ex + ey * ey;
    if (!(l2 > 0)) continue;  // a point repeated: no direction, nothing to paint
    // The node box, clamped to the grid in reals before any int is taken.
    const double ia = std::max(0.0, std::floor((std::min(x0, x1) - band_reach * sx) / _dx));
    const double ib = std::min(_nx - 1.0, std::ceil((std::max(x0, x1) + band_reach * sx) / _dx));
    const double ja = std::max(0.0, std::floor((std::min(y0, y1) - band_reach * sy) / _dy));
    const double jb = std::min(_ny - 1.0, std::ceil((std::max(y0, y1) + band_reach * sy) / _dy));
    if (!(ia <= ib) || !(ja <= jb)) continue;
    for (int i = static_cast<int>(ia); i <= static_cast<int>(ib); ++i) {
      for (int j = static_cast<int>(ja); j <= static_cast<int>(jb); ++j) {
        const double x = i * _dx;
        const double y = j * _dy;
        const double t = std::min(1.0, std::max(0.0, ((x - x0) * ex + (y - y0) * ey) / l2));
        const double u = (x - (x0 + t * ex)) / sx;
        const double v = (y - (y0 + t * ey)) / sy;
        const double candidate = lo + (hi - lo) * std::exp(-u * u - v * v);
        double current = 0;
        map.get_at(i, j, current);
        if (candidate > current) map.set_at(i, j, candidate);
      }
    }
  }
  return true;
}
