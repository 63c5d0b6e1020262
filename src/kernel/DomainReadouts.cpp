// Pile read-outs of the domain: mean thicknesses and facies proportions between two elevations,
// a pillar's deposit units, and regular vertical cells of one pillar or of a box of pillars.
//
// Notation: zref the reference elevation (m, geographic); lo, hi the bounds of a thickness sum
// (m, relative to zref, lo ≤ hi); b, t a pillar's bottom and top (m, relative); dz the cell height
// (m); nz the number of cells; z0 the centre of the lowest cell (m, geographic).
#include "Domain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Invariant.hpp"
#include "MemoryShortage.hpp"
#include "QvMath.hpp"
#include "RealText.hpp"
#include "TraceMessage.hpp"
#include "iTracer.hpp"

namespace {

// Largest number of cells one regular read-out may hand out: what the lists' users (a Python
// tuple, an int count) can hold. A tiny cell height over a large box would otherwise size lists
// of many gigabytes.
constexpr double max_cells = 2147483647.0;

// Whether a count computed in reals is finite and fits an int.
bool cell_count_fits(double cells)
{
  return cells >= static_cast<double>(std::numeric_limits<int>::min()) &&
         cells <= static_cast<double>(std::numeric_limits<int>::max());
}

// The whole cells of height dz in a range R (m) and the remainder δ (m): ⌊R / dz⌋, one more when
// δ = R − ⌊R / dz⌋·dz exceeds half a cell (by more than 1e-6).
double readouts_range_cells(double range, double dz, double& delta)
{
  double cells = std::floor(range / dz);
  delta = range - cells * dz;
  if (delta > dz / 2 + QV_EPSILON) cells += 1;
  return cells;
}

// The thickness bounds lo ≤ hi (m, relative) of geographic zmin, zmax: an open zmin (1e30) gives
// open_low, an open zmax 1e30; swapped when reversed.
void thickness_bounds(double zmin, double zmax, double zref, double open_low, double& lo,
                      double& hi)
{
  lo = zmin == QV_UNKNOWN_REAL_VALUE ? open_low : zmin - zref;
  hi = zmax == QV_UNKNOWN_REAL_VALUE ? QV_UNKNOWN_REAL_VALUE : zmax - zref;
  if (lo > hi) std::swap(lo, hi);
}

// The part of a pillar inside [lo, hi]: min(hi, t) − max(lo, b) when b < hi and t > lo, else 0.
double slab(DepositionSet const& pillar, double lo, double hi)
{
  const double b = pillar.getZBotRel();
  const double t = pillar.getZTopRel();
  if (!(b < hi && t > lo)) return 0;
  return std::min(hi, t) - std::max(lo, b);
}

// The thickness of the units of f's id in the same part.
double facies_slab(DepositionSet const& pillar, Facies const& f, double lo, double hi)
{
  const double b = pillar.getZBotRel();
  const double t = pillar.getZTopRel();
  if (!(b < hi && t > lo)) return 0;
  return pillar.cumulative_thickness(f, std::max(lo, b), std::min(hi, t));
}

// Nodes of the inclusive range [first, last]; 0 when reversed.
double span(int first, int last)
{
  return std::max(0.0, static_cast<double>(last) - static_cast<double>(first) + 1.0);
}

// V = Σ over the nx·ny pillars of the part inside [lo, hi], over nx·ny; an open zmin stands for
// zref itself. Equal bounds give 0.
template <class Slab>
double grid_mean(Domain const& d, double zmin, double zmax, Slab part)
{
  double lo = 0, hi = 0;
  thickness_bounds(zmin, zmax, d.getZrefGeo(), 0.0, lo, hi);
  if (lo == hi) return 0;
  const int nx = d.getNbNodeX();
  const int ny = d.getNbNodeY();
  double sum = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) sum += part(d.getObject(i, j), lo, hi);
  return sum / (static_cast<double>(nx) * static_cast<double>(ny));
}

// The same over the nodes of a box (x outer, y inner), an open zmin standing for no lower bound,
// divided by the nodes of the box (0 / 0 for an empty one). A corner off the grid: "Wrong
// indices!" and 0.
template <class Slab>
double box_mean(Domain const& d, int ix_min, int ix_max, int iy_min, int iy_max, double zmin,
                double zmax, Slab part)
{
  if (!d.isValid(ix_min, iy_min) || !d.isValid(ix_max, iy_max)) {
    trace_message(d.tracer(), TL_ERROR, "Wrong indices!");
    return 0;
  }
  double lo = 0, hi = 0;
  thickness_bounds(zmin, zmax, d.getZrefGeo(), QV_MIN_REAL_VALUE, lo, hi);
  if (lo == hi) return 0;
  double sum = 0;
  for (int ix = ix_min; ix <= ix_max; ++ix)
    for (int iy = iy_min; iy <= iy_max; ++iy) sum += part(d.getObject(ix, iy), lo, hi);
  return sum / (span(ix_min, ix_max) * span(iy_min, iy_max));
}

// The policy of a sampling read-out from its optional bottom and count, with their values: the
// domain's range, then the bottom when given, then the count (with or without the bottom).
void choose_policy(QV_real const* zBot, QV_int const* nbSample, double& zmin, double& zmax,
                   int& nz, VerticalDiscretizationPolicy& policy)
{
  zmin = 0;
  zmax = 0;
  nz = 0;
  policy = VDP_DOMAIN_RANGE;
  const bool bottom = zBot != nullptr && *zBot != QV_UNKNOWN_REAL_VALUE;
  if (bottom) {
    zmin = *zBot;
    policy = VDP_ZMIN;
  }
  if (nbSample != nullptr && *nbSample != QV_UNKNOWN_INT_VALUE) {
    nz = *nbSample;
    policy = bottom ? VDP_ZMIN_NZ : VDP_NZ;
  }
}

// Makes room for extra more values at once (doubling at least, so that repeated appends stay
// linear); a null list wants none.
template <class List>
void make_room(List* list, std::size_t extra)
{
  if (list == nullptr) return;
  const std::size_t need = list->size() + extra;
  if (need > list->capacity()) list->reserve(std::max(need, 2 * list->size()));
}

}  // namespace

// --- Volumes and proportions -------------------------------------------------------------------

double Domain::volume1D(double zmin, double zmax) const
{
  return grid_mean(*this, zmin, zmax, slab);
}

double Domain::volume1D(Facies const& facies, double zmin, double zmax) const
{
  return grid_mean(*this, zmin, zmax, [&facies](DepositionSet const& pillar, double lo, double hi) {
    return facies_slab(pillar, facies, lo, hi);
  });
}

DepositionSet::FaciesThicknesses Domain::volume1D_by_facies(double zmin, double zmax) const
{
  DepositionSet::FaciesThicknesses sums{};
  double lo = 0, hi = 0;
  thickness_bounds(zmin, zmax, getZrefGeo(), 0.0, lo, hi);
  if (lo == hi) return sums;
  const int nx = getNbNodeX();
  const int ny = getNbNodeY();
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      DepositionSet const& pillar = getObject(i, j);
      const double b = pillar.getZBotRel();
      const double t = pillar.getZTopRel();
      if (!(b < hi && t > lo)) continue;  // adds 0 to every sum, as facies_slab does
      const DepositionSet::FaciesThicknesses part =
          pillar.cumulative_thicknesses(std::max(lo, b), std::min(hi, t));
      for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += part[k];
    }
  }
  const double nodes = static_cast<double>(nx) * static_cast<double>(ny);
  for (double& sum : sums) sum /= nodes;
  return sums;
}

double Domain::volume1D(int ix_min, int ix_max, int iy_min, int iy_max, double zmin,
                        double zmax) const
{
  return box_mean(*this, ix_min, ix_max, iy_min, iy_max, zmin, zmax, slab);
}

double Domain::volume1D(Facies const& facies, int ix_min, int ix_max, int iy_min, int iy_max,
                        double zmin, double zmax) const
{
  return box_mean(*this, ix_min, ix_max, iy_min, iy_max, zmin, zmax,
                  [&facies](DepositionSet const& pillar, double lo, double hi) {
                    return facies_slab(pillar, facies, lo, hi);
                  });
}

double Domain::volume3D(double zmin, double zmax) const
{
  return volume1D(zmin, zmax) * _dx * _dy;
}

double Domain::volume3D(Facies const& facies, double zmin, double zmax) const
{
  return volume1D(facies, zmin, zmax) * _dx * _dy;
}

// p = F / V when V > QV_EPSILON, else 0; the facies value of an id above 13 cannot be made.
QV_real Domain::getProportionFull(QV_stut fac, QV_real zmin, QV_real zmax) const
{
  try {
    const Facies facies(fac, QV_UNKNOWN_REAL_VALUE);
    const double total = volume1D(zmin, zmax);
    const double part = volume1D(facies, zmin, zmax);
    return total > QV_EPSILON ? part / total : 0.0;
  } catch (std::string const&) {
    trace_message(_tracer, TL_ERROR, "Error in volume1D!");
    return 0;
  }
}

QV_real Domain::getProportion(QV_stut fac, QV_int ix_min, QV_int ix_max, QV_int iy_min,
                              QV_int iy_max, QV_real zmin, QV_real zmax) const
{
  // Checked once here, so that a box off the grid gives one message, not one per sum.
  if (!isValid(ix_min, iy_min) || !isValid(ix_max, iy_max)) {
    trace_message(_tracer, TL_ERROR, "Wrong indices!");
    return 0;
  }
  try {
    const Facies facies(fac, QV_UNKNOWN_REAL_VALUE);
    const double total = volume1D(ix_min, ix_max, iy_min, iy_max, zmin, zmax);
    const double part = volume1D(facies, ix_min, ix_max, iy_min, iy_max, zmin, zmax);
    return total > QV_EPSILON ? part / total : 0.0;  // an empty box: V is not a number
  } catch (std::string const&) {
    trace_message(_tracer, TL_ERROR, "Error in volume1D!");
    return 0;
  }
}

// --- Deposit lists -----------------------------------------------------------------------------

DepositsList Domain::getDeposits(QV_int ix, QV_int iy) const
{
  DepositsList list;
  getIrregular(ix, iy, &list);
  return list;
}

bool Domain::getIrregular(QV_int ix, QV_int iy, DepositsList* list) const
{
  if (list == nullptr) {
    trace_message(_tracer, TL_ERROR, "Error in getIrregular!");
    return false;
  }
  if (!isValid(ix, iy)) {
    trace_message(_tracer, TL_ERROR, "Wrong indices!");
    return false;
  }
  try {
    *list = getObject(ix, iy).get_irregular();
    return true;
  } catch (...) {
    trace_message(_tracer, TL_ERROR, "Error in getIrregular!");
    return false;
  }
}

// --- Regular cells -----------------------------------------------------------------------------

void Domain::discretize_elevation(double dz, double& zmin, double& zmax, int& nz,
                                  VerticalDiscretizationPolicy const& policy) const
{
  QV_ASSERT_IN(dz > 0, invariant_file);
  switch (policy) {
  case VDP_DOMAIN_RANGE: {
    double minz = minimum_elevation();
    const double maxz = maximum_elevation();
    QV_ASSERT_IN(minz < maxz, invariant_file);
    // R = zmax − zmin, nz = ⌊R / dz⌋, δ = R − nz·dz: a remainder above half a cell takes one
    // more cell, and the cells are centred on the range (zmin lowered by δ/2).
    double delta = 0;
    const double cells = readouts_range_cells(maxz - minz, dz, delta);
    QV_ASSERT_IN(delta >= -QV_EPSILON, invariant_file);
    QV_ASSERT_IN(cell_count_fits(cells), invariant_file);
    if (delta > QV_EPSILON) minz -= delta / 2;
    zmin = minz;
    zmax = maxz;
    nz = static_cast<int>(cells);
    break;
  }
  case VDP_ZMIN:
  case VDP_ZMIN_ZMAX: {
    if (policy == VDP_ZMIN) zmax = maximum_elevation();
    // nz = round((zmax − zmin) / dz), halves away from zero.
    const double cells = qv_round((zmax - zmin) / dz);
    QV_ASSERT_IN(cell_count_fits(cells), invariant_file);
    nz = static_cast<int>(cells);
    break;
  }
  case VDP_ZMIN_NZ:
    zmax = maximum_elevation();
    break;
  case VDP_NZ:
    zmin = minimum_elevation();
    break;
  default:
    trace_message(_tracer, TL_FATAL, "Wrong vertical discretization policy");
    break;
  }
  if (nz > 0) {
    // Centres of the lowest and the highest cell.
    zmin += dz / 2;
    zmax = zmin + (nz - 1) * dz;
  } else {
    trace_parts(_tracer, TL_WARNING, "Vertical discretization between [", zmin, ", ", zmax,
                "] will return 0 sample");
  }
}

bool Domain::getRegularPile(QV_int ix, QV_int iy, QV_real zStep, FaciesList* facies,
                            AgeList* ages, RealList* granulo, QV_real* zBot,
                            QV_int* nbSample) const
{
  static const char error[] = "Error in getRegularPile!";
  if (facies == nullptr) {
    trace_message(_tracer, TL_ERROR, error);
    return false;
  }
  if (!isValid(ix, iy)) {
    trace_message(_tracer, TL_ERROR, "Wrong indices!");
    return false;
  }
  try {
    double zmin = 0, zmax = 0;
    int nz = 0;
    VerticalDiscretizationPolicy policy = VDP_DOMAIN_RANGE;
    choose_policy(zBot, nbSample, zmin, zmax, nz, policy);
    QV_int count = 0;
    std::string reason;
    // The lists are emptied first: only what they held counts as held while they refill.
    if (!box_cells(ix, ix, iy, iy, zStep, zmin, zmax, nz, policy, count, &reason))
      reason = launch_refusal(reason, policy);
    else
      reason = lists_refusal(count, zStep, ix, ix, iy, iy, nz, facies, ages, granulo, false);
    if (!reason.empty()) {
      trace_message(_tracer, TL_ERROR, std::string(error) + "\n" + reason);
      return false;
    }
    const std::size_t cells = nz > 0 ? static_cast<std::size_t>(nz) : 0;
    facies->clear();
    if (ages != nullptr) ages->clear();
    if (granulo != nullptr) granulo->clear();
    make_room(facies, cells);
    make_room(ages, cells);
    make_room(granulo, cells);
    getObject(ix, iy).get_regular(zmin, nz, zStep, *facies, ages, granulo, false);
    return true;
  } catch (...) {
    trace_message(_tracer, TL_ERROR, error);
    return false;
  }
}

bool Domain::getRegular(QV_int ix_min, QV_int ix_max, QV_int iy_min, QV_int iy_max,
                        QV_real zStep, FaciesList* facies, AgeList* ages, RealList* granulo,
                        QV_real* zBot, QV_int* nbSample) const
{
  static const char error[] = "Error in getRegular!";
  if (facies == nullptr) {
    trace_message(_tracer, TL_ERROR, error);
    return false;
  }
  announce_box(ix_min, ix_max);
  try {
    double zmin = 0, zmax = 0;
    int nz = 0;
    VerticalDiscretizationPolicy policy = VDP_DOMAIN_RANGE;
    choose_policy(zBot, nbSample, zmin, zmax, nz, policy);
    QV_int cells = 0;
    std::string reason;
    if (!box_cells(ix_min, ix_max, iy_min, iy_max, zStep, zmin, zmax, nz, policy, cells,
                   &reason))
      reason = launch_refusal(reason, policy);
    else
      reason = lists_refusal(cells, zStep, ix_min, ix_max, iy_min, iy_max, nz, facies, ages,
                             granulo, true);
    if (!reason.empty()) {
      trace_message(_tracer, TL_ERROR, std::string(error) + "\n" + reason);
      return false;
    }
    return append_cells(ix_min, ix_max, iy_min, iy_max, zmin, nz, zStep, *facies, ages, granulo);
  } catch (...) {
    // The columns before the node that failed stay appended.
    std::string cause;
    if (ix_min < 0 || iy_min < 0 || ix_max >= _nx || iy_max >= _ny) {
      std::ostringstream text;
      text << "the box of nodes [" << ix_min << ", " << ix_max << "] x [" << iy_min << ", "
           << iy_max << "] reaches off the grid of " << _nx << " x " << _ny << " nodes";
      cause = text.str();
    } else {
      cause = failure_cause();
    }
    trace_message(_tracer, TL_ERROR, std::string(error) + "\n" + cause);
    return false;
  }
}

std::string Domain::launch_refusal(std::string const& reason,
                                   VerticalDiscretizationPolicy policy) const
{
  // Only the domain's own range is missing before a launch: every pile empty.
  if (policy != VDP_DOMAIN_RANGE || !(reason.rfind(no_range_reason, 0) == 0)) return reason;
  DepositionSet const* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c)
    if (!cells[c]._units.empty()) return reason;
  return "no simulation launched yet: every pile is empty, " + reason;
}

std::string Domain::lists_refusal(QV_int cells, double dz, int ix_min, int ix_max, int iy_min,
                                  int iy_max, int nz, FaciesList const* facies,
                                  AgeList const* ages, RealList const* granulo,
                                  bool append) const
{
  // Each list grows by the cells, its old buffer held while it moves: elements of size e,
  // h already held (kept only when appending), bytes = e·(2·h + cells).
  const auto held = [append](auto const* list) {
    return list == nullptr || !append ? 0.0 : static_cast<double>(list->size());
  };
  const auto bytes = [&](auto const* list) {
    if (list == nullptr) return 0.0;
    const double e = sizeof(typename std::remove_pointer_t<decltype(list)>::value_type);
    return e * (2 * held(list) + static_cast<double>(cells));
  };
  const double need = bytes(facies) + bytes(ages) + bytes(granulo);
  const std::uint64_t room = readout_room();
  if (need <= static_cast<double>(room)) return std::string();
  const auto figures = SystemMemory::in_units_apart(need, static_cast<double>(room));
  std::ostringstream text;
  text << cells << " cells (" << static_cast<long long>(span(ix_min, ix_max)) << " x "
       << static_cast<long long>(span(iy_min, iy_max)) << " columns of " << std::max(nz, 0)
       << " cells of " << real_to_text(dz) << " m) would take " << figures.first
       << " in the lists, more than the " << figures.second << " the memory budget leaves ("
       << _budget.origin() << ", less the piles' units)";
  return text.str();
}

double Domain::column_cells(double dz, double zmin, double zmax, int nz,
                            VerticalDiscretizationPolicy const& policy) const
{
  switch (policy) {
  case VDP_DOMAIN_RANGE: {
    double delta = 0;
    return readouts_range_cells(maximum_elevation() - minimum_elevation(), dz, delta);
  }
  case VDP_ZMIN:
    return qv_round((maximum_elevation() - zmin) / dz);
  case VDP_ZMIN_ZMAX:
    return qv_round((zmax - zmin) / dz);
  default:
    return nz;
  }
}

// The cause of the exception being handled, for a read-out's or an export's message.
std::string Domain::failure_cause()
{
  try {
    throw;
  } catch (std::string const& invariant) {
    return invariant;
  } catch (std::bad_alloc const&) {
    const std::string limit = MemoryShortage::limit_clause();
    return "not enough memory (std::bad_alloc)" + (limit.empty() ? "" : ", " + limit);
  } catch (std::exception const& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

std::string Domain::cells_refusal(int ix_min, int ix_max, int iy_min, int iy_max, double dz,
                                  double zmin, double zmax, int nz,
                                  VerticalDiscretizationPolicy const& policy) const
{
  if (!(dz > 0) || !std::isfinite(dz))
    return "cell height " + real_to_text(dz) + " m is not a finite length above 0";
  const bool bottom = policy == VDP_ZMIN || policy == VDP_ZMIN_ZMAX || policy == VDP_ZMIN_NZ;
  if ((bottom && !std::isfinite(zmin)) || (policy == VDP_ZMIN_ZMAX && !std::isfinite(zmax)))
    return "elevation bounds " + real_to_text(zmin) + " m and " + real_to_text(zmax) +
           " m are not finite";
  if (policy == VDP_DOMAIN_RANGE && !(minimum_elevation() < maximum_elevation()))
    return no_range_reason + std::string(": the lowest bottom (") +
           real_to_text(minimum_elevation()) + " m) is not below the highest top (" +
           real_to_text(maximum_elevation()) + " m); give both bounds";
  // The count is judged in reals before any cell is made: a tiny dz over a tall range would
  // otherwise ask for lists of many gigabytes (or a count no int holds).
  const double columns_x = span(ix_min, ix_max);
  const double columns_y = span(iy_min, iy_max);
  const double per_column = column_cells(dz, zmin, zmax, nz, policy);
  const double count = columns_x * columns_y * std::max(per_column, 0.0);
  if (!(per_column <= max_cells) || !(count <= max_cells))
    return real_to_text(count) + " cells (" + real_to_text(columns_x) + " x " +
           real_to_text(columns_y) + " columns of " + real_to_text(per_column) + " cells of " +
           real_to_text(dz) + " m) exceed the limit of " + real_to_text(max_cells) + " cells";
  // A top so far below the bottom that the (negative) count is no int: no cell, but said so here
  // rather than by the discretisation's invariant.
  if (!cell_count_fits(per_column))
    return "elevation bounds " + real_to_text(zmin) + " m and " +
           real_to_text(policy == VDP_ZMIN ? maximum_elevation() : zmax) + " m give " +
           real_to_text(per_column) + " cells of " + real_to_text(dz) +
           " m: the top lies below the bottom";
  return std::string();
}

bool Domain::box_cells(int ix_min, int ix_max, int iy_min, int iy_max, double dz, double& zmin,
                       double& zmax, int& nz, VerticalDiscretizationPolicy const& policy,
                       QV_int& cells, std::string* reason) const
{
  const std::string refusal =
      cells_refusal(ix_min, ix_max, iy_min, iy_max, dz, zmin, zmax, nz, policy);
  if (!refusal.empty()) {
    if (reason != nullptr) *reason = refusal;
    return false;
  }
  discretize_elevation(dz, zmin, zmax, nz, policy);
  // nz is per_column (the same formulas): the product is the count bounded above.
  cells = static_cast<QV_int>(span(ix_min, ix_max) * span(iy_min, iy_max) * std::max(nz, 0));
  return true;
}

void Domain::announce_box(int ix_min, int ix_max) const
{
  if (_tracer == nullptr) return;
  // Computed in 64 bits: a box as wide as the int range has a width beyond it.
  const std::int64_t step = static_cast<std::int64_t>(ix_min) - ix_max;
  _tracer->progress(static_cast<int>(std::clamp<std::int64_t>(
      step, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

bool Domain::append_cells(int ix_min, int ix_max, int iy_min, int iy_max, double z0, int nz,
                          double dz, FaciesList& facies, AgeList* ages, RealList* granulo) const
{
  if (ix_min > ix_max) return true;
  // The columns of the box that lie on the grid: only they are walked when the box has no row
  // (a box as wide as the int range would otherwise take seconds of progress steps), and only
  // their cells are made room for (the walk stops at the first node off the grid).
  const int first = std::max(ix_min, 0);
  const int last = std::min(ix_max, _nx - 1);
  if (iy_min > iy_max) {
    for (int ix = first; ix <= last; ++ix)
      if (!go_on()) return false;
    return true;
  }
  if (nz > 0) {
    const double rows = span(std::max(iy_min, 0), std::min(iy_max, _ny - 1));
    // At most the count box_cells bounded for this box (every caller asks it first).
    const auto cells = static_cast<std::size_t>(span(first, last) * rows * nz);
    make_room(&facies, cells);
    make_room(ages, cells);
    make_room(granulo, cells);
  }
  // 64-bit counters: a box may end at the largest int.
  for (std::int64_t ix = ix_min; ix <= ix_max; ++ix) {
    for (std::int64_t iy = iy_min; iy <= iy_max; ++iy)
      getObject(static_cast<int>(ix), static_cast<int>(iy))
          .get_regular(z0, nz, dz, facies, ages, granulo, true);
    if (!go_on()) return false;
  }
  return true;
}

bool Domain::regular_of_grid(QV_real zStep, QV_real zBot, QV_int nbSample, FaciesList& facies,
                             AgeList* ages, RealList* granulo) const
{
  return getRegular(0, _nx - 1, 0, _ny - 1, zStep, &facies, ages, granulo, &zBot, &nbSample);
}

FaciesList Domain::getRegularFacies(QV_real zStep, QV_real zBot, QV_int nbSample) const
{
  FaciesList facies;
  if (!regular_of_grid(zStep, zBot, nbSample, facies, nullptr, nullptr)) facies.clear();
  return facies;
}

RealList Domain::getRegularGrain(QV_real zStep, QV_real zBot, QV_int nbSample) const
{
  FaciesList facies;
  RealList granulo;
  if (!regular_of_grid(zStep, zBot, nbSample, facies, nullptr, &granulo)) granulo.clear();
  return granulo;
}

AgeList Domain::getRegularAge(QV_real zStep, QV_real zBot, QV_int nbSample) const
{
  FaciesList facies;
  AgeList ages;
  if (!regular_of_grid(zStep, zBot, nbSample, facies, &ages, nullptr)) ages.clear();
  return ages;
}
