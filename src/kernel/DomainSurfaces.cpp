// Imported surfaces and tectonic maps: resampling a grid given in geographic coordinates onto the
// domain's nodes, then reshaping the deposits to a surface, setting upper limits or tectonic
// rates; the share of the domain below its upper limit; tectonic deformation; facies
// replacement. Also the resampling pieces the erodibility maps share.
//
// Notation: (i, j) a domain node; (gi, gj) the nearest node of the imported grid, the node's
// geographic position taken to the imported grid's coordinates and rounded; zref the domain's
// reference elevation (m, geographic); t, b, w a pillar's top, bottom and water depth (m,
// relative to zref); z the resampled surface at the node (m, relative).
#include "Domain.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"

namespace {

// Half-widths of the windows searched for a value around an undefined or uncovered node: 5 × 5
// for surfaces, 3 × 3 for tectonic maps.
constexpr int surface_window = 2;
constexpr int tecto_window = 1;

// Lines of one kind written per call before the "..." line.
constexpr int capped_lines = 10;

// Whether every index from x − h to x + h fits an int (false for NaN and infinities).
bool window_fits(double x, int h)
{
  return x - h >= -2147483648.0 && x + h <= 2147483647.0;
}

// Facies of the deposits a user asks for: the id with its default grain class (ids 14 and 15 are
// refused by the facies itself).
Facies filling(FillingFacies facies)
{
  return Facies(static_cast<unsigned char>(facies), QV_UNKNOWN_REAL_VALUE);
}

}  // namespace

// --- Resampling pieces -------------------------------------------------------------------------

bool Domain::same_plan(GridParams const& imported) const
{
  return imported.getDx() == _dx && imported.getDy() == _dy && imported.getNx() == _nx &&
         imported.getNy() == _ny && imported.getOx() == _ox && imported.getOy() == _oy &&
         imported.getLocation().get_abscissa() == _location.get_abscissa() &&
         imported.getLocation().get_ordinate() == _location.get_ordinate() &&
         imported.getRotation() == _rotation;
}

Domain::ImportedNode Domain::locate_on(GridParams const& imported, bool same_plan, int i,
                                       int j) const
{
  if (same_plan) return ImportedNode{Point2D(i, j), true};
  Point2D at = grid2Geo(i, j);
  imported.geo2Grid(at, true);
  return ImportedNode{at, imported.is_on_grid(at)};
}

bool Domain::first_defined_in_window(GridReal const& grid, ImportedNode const& node, int h, int k,
                                     double& value)
{
  const double x = node.at.get_abscissa();
  const double y = node.at.get_ordinate();
  if (!window_fits(x, h) || !window_fits(y, h)) return false;
  // The window fits an int, so its centre does too; walking with a 64-bit index keeps gi + h
  // from overflowing at the very edge of the range.
  const long long gi = static_cast<long long>(x);
  const long long gj = static_cast<long long>(y);
  for (long long a = gi - h; a <= gi + h; ++a) {
    if (a < 0 || a >= grid.getNx()) continue;
    for (long long b = gj - h; b <= gj + h; ++b) {
      if (b < 0 || b >= grid.getNy()) continue;
      double v = QV_UNKNOWN_REAL_VALUE;
      grid.get_at(static_cast<int>(a), static_cast<int>(b), k, v);
      if (v != QV_UNKNOWN_REAL_VALUE) {
        value = v;
        return true;
      }
    }
  }
  return false;
}

bool Domain::capped_line(iTracer const* tracer, TraceLevel level, int& count)
{
  ++count;
  if (count == capped_lines + 1) trace_message(tracer, level, "...");
  return count <= capped_lines && trace_admits(tracer, level);
}

// --- Surfaces ----------------------------------------------------------------------------------

template <class Warn>
double Domain::resampled_value(GridReal const& grid, bool same_plan, int i, int j, int h,
                               int& uncovered, Warn warn) const
{
  const ImportedNode node = locate_on(grid, same_plan, i, j);
  double v = QV_UNKNOWN_REAL_VALUE;
  if (node.on_grid) {
    grid.get_at(static_cast<int>(node.at.get_abscissa()), static_cast<int>(node.at.get_ordinate()),
                v);
  } else if (capped_line(_tracer, TL_WARNING, uncovered)) {
    warn(node.at);
  }
  if (v == QV_UNKNOWN_REAL_VALUE) first_defined_in_window(grid, node, h, 0, v);
  return v;
}

bool Domain::migrate_topo(Topo const& surface, Topo& result) const
{
  result.reset(getGrid());
  const double zref = getZrefGeo();
  const bool plan = same_plan(surface);
  int uncovered = 0;
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      const double v = resampled_value(
          surface, plan, i, j, surface_window, uncovered, [&](Point2D const& at) {
            trace_parts(_tracer, TL_WARNING, "Domain at {", Point2D(i, j),
                        "} not fully covered by Imported Surface at {", at, "}");
          });
      if (v == QV_UNKNOWN_REAL_VALUE) {
        trace_parts(_tracer, TL_ERROR, "At Domain location {", Point2D(i, j),
                    "} the topography is not defined!");
        return false;
      }
      result.set_at(i, j, v - zref);
    }
  }
  return true;
}

// Per mode, with the thicknesses taken before any change (only a positive one acts):
//   SURF_REPL       erode t + w − z, then deposit z − (t + w): t + w ends at z;
//   SURF_AGGR       deposit z − (t + w);
//   SURF_EROD_DOWN  erode t + w − z;
//   SURF_EROD_UP    remove z − b from the base.
// An erosion of 0 is not handed to the pillar: the pillar's erosion also forgets its residual.
void Domain::reshape_pillar(int i, int j, SurfMode mode, double z, Facies const& facies,
                            unsigned age)
{
  DepositionSet& pillar = getObject(i, j);
  const double above = pillar._ztop + pillar.water_depth() - z;
  const double below = z - (pillar._ztop + pillar.water_depth());
  const bool erode_down = mode == SURF_REPL || mode == SURF_EROD_DOWN;
  const bool lays = mode == SURF_REPL || mode == SURF_AGGR;
  if (erode_down && above > 0) erode(RE_TOPOGRAPHY, i, j, above, _mass_balance);
  if (lays) Domain::deposit(RE_TOPOGRAPHY, i, j, below, facies, age, _mass_balance);
  if (mode == SURF_EROD_UP) {
    const double from_bottom = z - pillar._zbot;
    if (from_bottom > 0) erode_from_bottom(RE_TOPOGRAPHY, i, j, from_bottom);
  }
}

bool Domain::accepts_surface_mode(SurfMode mode) const
{
  if (mode == SURF_EXCD) {
    trace_message(_tracer, TL_ERROR, "SURF_EXCD mode not supported to replace topography!");
    return false;
  }
  if (mode != SURF_REPL && mode != SURF_AGGR && mode != SURF_EROD_DOWN && mode != SURF_EROD_UP) {
    trace_parts(_tracer, TL_ERROR, "Unknown mode (", static_cast<int>(mode),
                ") to replace topography!");
    return false;
  }
  return true;
}

bool Domain::load_topo(Topo const& surface, SurfMode mode, unsigned age, FillingFacies facies,
                       std::string const& keys)
{
  // The mode first: a mode the pillars cannot take needs no resampling.
  if (!accepts_surface_mode(mode)) return false;
  Topo resampled;
  if (!migrate_topo(surface, resampled)) {
    trace_message(_tracer, TL_ERROR, "Cannot migrate input topography!");
    return false;
  }
  const Facies deposit_facies = filling(facies);  // refuses an id above 13 before any change
  // The surface's keys while it is laid, whether the walk ends or a limit stops it.
  struct Laying {
    std::string& held;
    ~Laying() { held.clear(); }
  } laying{_laying_keys};
  _laying_keys = keys;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      double z = QV_UNKNOWN_REAL_VALUE;
      resampled.get_at(i, j, z);
      reshape_pillar(i, j, mode, z, deposit_facies, age);
      lowest = std::min(lowest, z);
      highest = std::max(highest, z);
    }
  }
  // h = highest − lowest: the difference the surface can have made between two tops.
  const double relief = highest - lowest;
  if (relief > _relief) {
    _relief = relief;
    _relief_keys = keys;
  }
  return true;
}

bool Domain::load_zul(Topo const& surface)
{
  Topo resampled;
  if (!migrate_topo(surface, resampled)) {
    trace_message(_tracer, TL_ERROR, "Cannot migrate input upper limit topography!");
    return false;
  }
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      double z = QV_UNKNOWN_REAL_VALUE;
      resampled.get_at(i, j, z);
      getObject(i, j).set_zul_rel(z);
    }
  }
  return true;
}

// p = 100·count / (nx·ny): 1 when 0 < p < 1, else trunc(p); 0 without any such pillar.
int Domain::upper_limit_zul() const
{
  DepositionSet const* const cells = _first_element;
  const std::size_t total = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  std::size_t below = 0;
  for (std::size_t c = 0; c < total; ++c) {
    DepositionSet const& pillar = cells[c];
    const double zul = pillar.getZulRel();
    if (zul != QV_UNKNOWN_REAL_VALUE && pillar._ztop + pillar.water_depth() < zul) ++below;
  }
  if (below == 0) return 0;
  const double p = static_cast<double>(below) * 100.0 / static_cast<double>(total);
  if (p < 1) return 1;
  return static_cast<int>(p);  // p ≤ 100
}

// --- Tectonics ---------------------------------------------------------------------------------

bool Domain::load_tecto(TectoMap const& map, std::string const& keys)
{
  // Every rate is found before the first is set: a node without one changes nothing.
  TectoMap rates(getGrid());
  const bool plan = same_plan(map);
  int uncovered = 0;
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      const double v =
          resampled_value(map, plan, i, j, tecto_window, uncovered, [&](Point2D const& at) {
            trace_parts(_tracer, TL_WARNING,
                        "Domain not fully covered by Imported Tectonic Map at : ", at);
          });
      if (v == QV_UNKNOWN_REAL_VALUE) {
        trace_parts(_tracer, TL_ERROR, "At location iX=", i, ",iY=", j,
                    " the tectonic value is not defined!");
        return false;
      }
      rates.set_at(i, j, v);
    }
  }
  double largest = 0;
  for (int i = 0; i < _nx; ++i) {
    for (int j = 0; j < _ny; ++j) {
      double rate = 0;
      rates.get_at(i, j, rate);
      getObject(i, j).tecto_rate(rate);
      largest = std::max(largest, std::fabs(rate));
    }
  }
  _tecto_keys = keys;
  _tecto_rate = largest;
  return true;
}

void Domain::apply_tecto(unsigned const& n)
{
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) cells[c].apply_tecto(n);
  // d grows by n·r_max: no pillar moved further.
  _tecto_moved += n * _tecto_rate;
}

// --- What shaped the ground --------------------------------------------------------------------

// An input that shaped the ground can account for th when the difference it can have made
// between two points of the ground reaches th / 2: 2·d for the tectonic map (one pillar raised by
// d, another lowered by d), h for a surface. Comparisons written positively: a NaN th names the
// event's keys.
std::string Domain::thickness_keys(RecordEvent event, double th) const
{
  if (event == RE_TOPOGRAPHY && !_laying_keys.empty()) return _laying_keys;
  const std::string own =
      record_event_keys(_calc != nullptr ? _calc->params() : nullptr, event, false, 0);
  if (!record_event_from_ground(event)) return own;
  std::string inputs;
  if (2 * _tecto_moved >= th / 2)
    inputs = tectonic_map_keys(_tecto_keys, _tecto_rate, _tecto_moved);
  if (_relief >= th / 2) {
    if (!inputs.empty()) inputs += ", and ";
    inputs += surface_relief_keys(_relief_keys, _relief);
  }
  return inputs.empty() ? own : inputs;
}

bool Domain::replace_facies(FillingFacies facies)
{
  const Facies replacement = filling(facies);  // refuses an id above 13 before any change
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) cells[c].replace_facies(replacement);
  count_units();
  return true;
}
