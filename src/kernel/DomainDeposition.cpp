// Deposition over the whole grid: wetland in the low dry plain, pelagic or draping layers on the
// dry pillars, a uniform layer, point bars in the nodes the channel has left; and the whole-grid
// elevation extremes in one walk.
//
// Notation: t a pillar's top and w its water depth (m, relative to zref); a pillar is dry when
// w is exactly 0. dt a time span (iterations). Every deposit goes through the pillar
// (DepositionSet), which rounds to whole centimetres, carries the residual and books the mass
// balance; nothing here rounds.
#include "Domain.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

#include "Flow.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"

namespace {

// Grain sizes (normalised, [0, 1]) given to the layers of this file: wetland of class 0, point
// bars of class 10 (round(0.6875·16) − 1), drapes of class 0.
constexpr double wetland_granulo = 0.0625;
constexpr double point_bar_granulo = 0.6875;
constexpr double drape_granulo = 0.0;

// Share of the depth below the reference level that one wetland event fills, before the time
// factor and the caller's factor: a tenth.
constexpr double wetland_fill = 0.1;

// Drape rate unit: the rate is given in units of 1e-4 m per iteration.
constexpr double drape_rate_unit = 10000.0;

// Fraction of the load whose percentile grain size a point-bar layer takes.
constexpr double point_bar_percentile = 0.75;

}  // namespace

// --- Whole-grid extremes -----------------------------------------------------------------------

void Domain::minimum_and_maximum_elevation(double* zmin, double* zmax) const
{
  if (zmin != nullptr) *zmin = QV_MAX_REAL_VALUE;
  if (zmax != nullptr) *zmax = QV_MIN_REAL_VALUE;
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      DepositionSet const& pillar = getObject(i, j);
      if (zmin != nullptr) *zmin = std::min(*zmin, pillar.getZBotGeo());
      if (zmax != nullptr) *zmax = std::max(*zmax, pillar.getZTopGeo());
    }
  }
}

// --- Bounds of one deposit ---------------------------------------------------------------------

void Domain::check_deposit(char const* event, int i, int j, double th, Facies const& f,
                           unsigned age) const
{
  DepositionSet const& pillar = getObject(i, j);
  if (pillar.deposit_fits(th, f, age)) return;
  std::ostringstream text;
  text << event << " deposit at node (" << i << ", " << j << "): ";
  if (!(th <= DepositionSet::max_step))
    text << th << " m <= " << DepositionSet::max_step << " m";
  else
    text << age - pillar.age() << " iterations since its top (age " << pillar.age()
         << ") <= " << DepositionSet::max_span;
  invariant_failure(text.str().c_str(), invariant_file, __LINE__);
}

void Domain::check_deposit_up_to(char const* event, int i, int j, double z, Facies const& f,
                                 unsigned age) const
{
  // th = z − top, as the pillar's deposit_up_to takes it.
  check_deposit(event, i, j, z - getObject(i, j)._ztop, f, age);
}

void Domain::check_erosion(char const* event, int i, int j, double th) const
{
  if (DepositionSet::erosion_fits(th)) return;
  std::ostringstream text;
  text << event << " erosion at node (" << i << ", " << j << "): " << th << " m <= "
       << DepositionSet::max_step << " m";
  invariant_failure(text.str().c_str(), invariant_file, __LINE__);
}

void Domain::check_erosion_down_to(char const* event, int i, int j, double z) const
{
  // th = top − z, as the pillar's erode_down_to takes it.
  check_erosion(event, i, j, getObject(i, j)._ztop - z);
}

// --- Layers over many pillars ------------------------------------------------------------------

// Reference level ref = the top of rank k = trunc(q·n) among the n dry tops sorted upward
// (k = n − 1 when q = 1); a dry pillar below it receives
//   th = (ref − t)·f·factor·0.1,   f = 1 − exp(−dt·rate),
// the filled share f growing from 0 towards 1 with the time elapsed.
// Only the value of rank k is needed, not the whole order: it is selected (linear on average)
// from a copy of the dry tops, and the dry pillars below it, listed in grid order, then receive
// their wetland in that order. Each pillar's deposit depends on its own top and ref alone, and
// the mass balance books no wetland, so this gives what a walk up the sorted list gives, in one
// fixed order whatever the order of equal tops.
void Domain::deposit_wetland(double dt, double quantile, double rate, double factor,
                             unsigned age)
{
  if (!(quantile > 0) || !(dt > 0)) return;  // NaN included: no rank to take
  const double q = std::min(quantile, 1.0);

  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  _dry_pillars.clear();
  _dry_tops.clear();
  for (std::size_t c = 0; c < count; ++c) {
    DepositionSet const& pillar = cells[c];
    // A top that is not a number has no rank: such a pillar takes no part.
    if (pillar.water_depth() != 0 || std::isnan(pillar._ztop)) continue;
    _dry_pillars.push_back({pillar._ztop, c});
    _dry_tops.push_back(pillar._ztop);
  }
  if (_dry_tops.empty()) return;

  const std::size_t n = _dry_tops.size();
  // 0 < q ≤ 1: k ≤ n.
  std::size_t k = static_cast<std::size_t>(q * static_cast<double>(n));
  if (k >= n) k = n - 1;
  const auto rank = _dry_tops.begin() + static_cast<std::ptrdiff_t>(k);
  std::nth_element(_dry_tops.begin(), rank, _dry_tops.end());
  const double ref = *rank;
  const double f = 1 - std::exp(-dt * rate);
  const Facies wetland(FACIES_WL_ID, wetland_granulo);
  for (DryPillar const& dry : _dry_pillars) {
    const double depth = ref - dry.top;
    if (!(depth > 0)) continue;
    const double th = depth * f * factor * wetland_fill;
    check_deposit("wetland", cell_i(dry.cell), cell_j(dry.cell), th, wetland, age);
    cells[dry.cell].deposit_thickness(th, wetland, age, _mass_balance);
  }
}

// th = dt·pel_drap_int / 10000 on every dry pillar.
void Domain::deposit_pel_drap(double dt, double pel_drap_int, unsigned age)
{
  QV_ASSERT_AT(dt > 0 && pel_drap_int > 0, "dt > 0 && pel_drap_int > 0", invariant_file,
               __LINE__);
  const double thickness = dt * pel_drap_int / drape_rate_unit;
  const bool fluvial = _calc->params()->usingFluvi();
  const Facies drape(fluvial ? FACIES_DR_ID : FACIES_PL_ID, drape_granulo);
  char const* event = fluvial ? "draping" : "pelagic";
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) {
    if (cells[c].water_depth() != 0) continue;
    check_deposit(event, cell_i(c), cell_j(c), thickness, drape, age);
    cells[c].deposit_thickness(thickness, drape, age, _mass_balance);
  }
}

void Domain::deposit_uniform_thickness(double const& thickness, Facies const& facies,
                                       unsigned age, char const* event)
{
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) {
    check_deposit(event, cell_i(c), cell_j(c), thickness, facies, age);
    cells[c].deposit_thickness(thickness, facies, age, _mass_balance);
  }
}

// --- Point bars --------------------------------------------------------------------------------

// A node the channel has left (wet, not visited) fills with Point Bar up to its old water
// surface: th = w.
void Domain::make_point_bar(std::vector<IPos> const& nodes, unsigned age)
{
  const Facies point_bar(FACIES_PB_ID, point_bar_granulo);
  for (IPos const& node : nodes) {
    DepositionSet& pillar = getObject(node.i, node.j);
    const double w = pillar.water_depth();
    if (w == 0 || pillar.visited()) continue;
    check_deposit("point bar", node.i, node.j, w, point_bar, age);
    pillar.water_depth(0);
    pillar.deposit_thickness(w, point_bar, age, _mass_balance);
  }
}

// For node k, heights in the flow's frame measured from base = level_k − H_k (H_k the flow
// height of the record at index 0):
//   target = min(z_dry, t + w), z_dry the highest dry neighbour's top with water (t + w when no
//            neighbour is dry), taken with the node's water still in place;
//   layers (g_m, h_m) = the 75 % percentile profile of flow k from t − base to target − base;
//   each laid up to h_m + base with grain size g_m.
void Domain::make_point_bar_new(std::vector<IPos> const& nodes, std::vector<double> const& levels,
                                std::vector<int> const& sides, std::vector<Flow> const& flows,
                                unsigned age)
{
  QV_ASSERT_IN(levels.size() == nodes.size() && sides.size() == nodes.size() &&
               flows.size() == nodes.size(), "src/kernel/DomainDeposition.cpp");
  const Facies point_bar(FACIES_PB_ID, point_bar_granulo);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const int i = nodes[k].i;
    const int j = nodes[k].j;
    DepositionSet& pillar = getObject(i, j);
    const double w = pillar.water_depth();
    if (w == 0 || pillar.visited()) continue;
    const double top = pillar._ztop;
    // With the water still in place, a node with no dry neighbour reads its own water surface,
    // not its bare top (which would leave a channel-deep pit).
    const double target = std::min(get_topo_neigh_dry(i, j), top + w);

    // The profile reads the flow only: the pillar is first changed once its first layer passed
    // check_deposit.
    Flow const& flow = flows[k];
    const double base = levels[k] - flow.get_flow_height(0);
    _bar_grains.clear();
    _bar_levels.clear();
    flow.discretized_grainsize_profile(top - base, target - base, _bar_grains, _bar_levels,
                                       point_bar_percentile, sides[k], _tracer);
    if (_bar_levels.empty()) {
      check_deposit_up_to("point bar", i, j, target, point_bar, age);
      pillar.water_depth(0);
      pillar.deposit_up_to(target, point_bar, age, _mass_balance);
      continue;
    }
    check_deposit_up_to("point bar", i, j, _bar_levels[0] + base, point_bar, age);
    pillar.water_depth(0);
    for (std::size_t m = 0; m < _bar_levels.size(); ++m) {
      if (m > 0) check_deposit_up_to("point bar", i, j, _bar_levels[m] + base, point_bar, age);
      pillar.deposit_up_to(_bar_levels[m] + base, point_bar, _bar_grains[m], age, _mass_balance);
    }
  }
}
