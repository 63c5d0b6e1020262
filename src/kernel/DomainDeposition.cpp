// The deposits and erosions of one pillar, through the limits of the record (thickness, time
// span, memory budget) and the ledger of the pillars' units; deposition over the whole grid:
// wetland in the low dry plain, pelagic or draping layers on the dry pillars, a uniform layer,
// point bars in the nodes the channel has left; and the whole-grid elevation extremes in one walk.
//
// Notation: t a pillar's top and w its water depth (m, relative to zref); a pillar is dry when
// w is exactly 0. dt a time span (iterations). s, c the units and unit slots of a pillar, S the
// unit slots of all, u the most units a deposit may add (units of 3 B); f the bytes a growing
// buffer may allocate; U0 the budget's figure of the process at initialisation, Ur and Sr the
// figure and S at the last reading, S0 the slots when the budget was set (bytes, slots). The
// rule the budget keeps: a growth goes on unread while 3 B × (S − Sr) + f ≤ R / 4, R = budget −
// (Ur − U0); past it Ur is read and the growth refused when Ur − U0 + f > budget. Every deposit
// goes through the pillar (DepositionSet), which rounds to whole centimetres, carries the
// residual and books the mass balance; nothing here rounds.
#include "Domain.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Flow.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"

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

// --- Deposits and erosions of one pillar ------------------------------------------------------

namespace {

constexpr double unit_bytes = sizeof(DepositionUnit);
static_assert(sizeof(DepositionUnit) == 3, "a unit is three bytes");
// Slots a growing buffer may allocate, in units of s + u: it ends with fewer than 2·(s + u) and
// may still hold, while it moves, one of fewer than s + u the same deposit made.
constexpr double growth_slots = 3.0;
// Share of the room the last reading left that the ledger may grow by before the process's use
// is read again. The process may grow by more than the ledger counts: the buffers the pillars
// outgrew, which the heap may keep, hold fewer bytes than those that replaced them (twice the
// ledger's growth at most), and the run allocates besides; a quarter leaves room for both.
constexpr double reading_share = 0.25;

// The keys of the calculator's parameters that drive event (with span: its time span).
std::string keys_of(MeanderCalculator const* calc, RecordEvent event, bool span, unsigned age)
{
  return record_event_keys(calc != nullptr ? calc->params() : nullptr, event, span, age);
}

}  // namespace

void Domain::refuse_deposit(RecordEvent event, std::size_t cell, DepositionSet const& pillar,
                            double th, unsigned age) const
{
  std::ostringstream text;
  text << record_event_name(event) << " deposit at node (" << cell_i(cell) << ", " << cell_j(cell)
       << ")";
  if (!(th <= DepositionSet::max_step)) {
    text << ": " << th << " m in one deposit, more than the " << DepositionSet::max_step
         << " m one deposit may lay; driven by " << thickness_keys(event, th);
  } else {
    text << " at age " << age << ": " << age - pillar.age() << " iterations since its top (age "
         << pillar.age() << "), more than the " << DepositionSet::max_span
         << " one deposit may bridge; driven by " << keys_of(_calc, event, true, age);
  }
  throw RecordLimit(text.str());
}

void Domain::admit_deposit(RecordEvent event, std::size_t cell, DepositionSet const& pillar,
                           double th, Facies const& f, unsigned age)
{
  if (!pillar.deposit_fits(th, f, age)) refuse_deposit(event, cell, pillar, th, age);
  // The growth of the units, by the age of the deposits: a new age closes the last one, kept only
  // when it grew them (erosion may leave an age with fewer units than it found).
  if (age != _ledger_age) {
    if (age > _ledger_age && _units_held > _units_at_age) {
      _last_growth = _units_held - _units_at_age;
      _growth_age = _ledger_age;
    }
    _units_at_age = _units_held;
    _ledger_age = age;
  }
  if (!_budget.known) return;
  // A deposit within its buffer's slots allocates nothing.
  const auto s = static_cast<double>(pillar._units.size());
  const auto c = static_cast<double>(pillar._units.capacity());
  const auto u = static_cast<double>(pillar.units_bound(th, f, age));
  if (s + u <= c) return;
  double need = 0;
  if (!memory_fits(unit_bytes * growth_slots * (s + u), need))
    refuse_memory(event, cell, age, need);
}

void Domain::memory_budget(SystemMemory::Budget const& budget,
                           std::function<SystemMemory::InUse()> probe)
{
  _budget = budget;
  _probe = std::move(probe);
  _reading_use = static_cast<double>(budget.in_use);
  _reading_slots = _unit_slots;
  _budget_slots = _unit_slots;
}

double Domain::held_now() const
{
  // At least U0 + 3 B × (S − S0): slots not yet written fill without allocating, and a resident
  // figure does not count them until they are.
  const double floor =
      static_cast<double>(_budget.in_use) +
      unit_bytes * static_cast<double>(_unit_slots - _budget_slots);
  const std::uint64_t held = _probe ? SystemMemory::held(_budget, _probe()) : 0;
  if (held != 0) return std::max(static_cast<double>(held), floor);
  // Nothing read: the last reading and what the ledger has added since.
  const double estimate =
      _reading_use + unit_bytes * static_cast<double>(_unit_slots - _reading_slots);
  return std::max({0.0, estimate, floor});
}

void Domain::take_reading()
{
  _reading_use = held_now();
  _reading_slots = _unit_slots;
}

bool Domain::memory_fits(double fresh, double& need)
{
  // Growth since the last reading by the ledger, against the room that reading left:
  //   3 B × (S − Sr) + f ≤ R / 4,  R = budget − (Ur − U0).
  const double in_use = static_cast<double>(_budget.in_use);
  const double budget = static_cast<double>(_budget.bytes);
  const double since = unit_bytes * static_cast<double>(_unit_slots - _reading_slots);
  const double room = budget - (_reading_use - in_use);
  if (since + fresh <= reading_share * room) return true;
  // Near the budget: what the process holds decides, need = Ur − U0 + f.
  take_reading();
  need = _reading_use - in_use + fresh;
  return !(need > budget);
}

bool Domain::admit_storage(double bytes, double& need)
{
  if (!_budget.known) return true;
  if (!memory_fits(bytes, need)) return false;
  // Held from now on, as the next reading will find them.
  _reading_use += bytes;
  return true;
}

void Domain::refuse_memory(RecordEvent event, std::size_t cell, unsigned age, double need) const
{
  const auto figures = SystemMemory::in_units_apart(need, static_cast<double>(_budget.bytes));
  std::ostringstream text;
  text << record_event_name(event) << " deposit at node (" << cell_i(cell) << ", "
       << cell_j(cell) << ") at age " << age << ": the pillars' units would need up to "
       << figures.first << ", more than the " << figures.second << " the run may take ("
       << _budget.origin() << "); they ";
  const std::int64_t so_far = _units_held - _units_at_age;
  if (_growth_age != 0)
    text << "grew by " << SystemMemory::in_units(unit_bytes * static_cast<double>(_last_growth))
         << " in iteration " << _growth_age;
  else if (so_far > 0)
    text << "grew by " << SystemMemory::in_units(unit_bytes * static_cast<double>(so_far))
         << " so far in iteration " << age;
  else
    text << "grew in no iteration so far";
  text << "; driven by " << keys_of(_calc, event, false, age);
  throw RecordLimit(text.str());
}

void Domain::admit_erosion(RecordEvent event, int i, int j, double th) const
{
  if (DepositionSet::erosion_fits(th)) return;
  std::ostringstream text;
  text << record_event_name(event) << " erosion at node (" << i << ", " << j << "): " << th
       << " m in one erosion, more than the " << DepositionSet::max_step
       << " m one erosion may remove; driven by " << thickness_keys(event, th);
  throw RecordLimit(text.str());
}

template <class Change>
void Domain::booked(DepositionSet& p, Change const& change)
{
  const auto units = static_cast<std::int64_t>(p._units.size());
  const auto slots = static_cast<std::int64_t>(p._units.capacity());
  change();
  _units_held += static_cast<std::int64_t>(p._units.size()) - units;
  _unit_slots += static_cast<std::int64_t>(p._units.capacity()) - slots;
}

void Domain::lay(RecordEvent event, DepositionSet& pillar, std::size_t cell, double th,
                 Facies const& f, bool own_granulo, double granulo, unsigned age, MassBalance* mb,
                 double const* water)
{
  admit_deposit(event, cell, pillar, th, f, age);
  _journal.record(cell, pillar);
  if (water != nullptr) pillar.water_depth(*water);
  booked(pillar, [&] {
    if (own_granulo)
      pillar.deposit_thickness(th, f, granulo, age, mb);
    else
      pillar.deposit_thickness(th, f, age, mb);
  });
}

std::size_t Domain::cell_of(int i, int j) const
{
  return static_cast<std::size_t>(i) + static_cast<std::size_t>(_nx) * static_cast<std::size_t>(j);
}

void Domain::deposit(RecordEvent event, int i, int j, double th, Facies const& f, unsigned age,
                     MassBalance* mb, std::optional<double> const& water)
{
  lay(event, getObject(i, j), cell_of(i, j), th, f, false, 0.0, age, mb,
      water ? &*water : nullptr);
}

void Domain::deposit(RecordEvent event, int i, int j, double th, Facies const& f, double granulo,
                     unsigned age, MassBalance* mb, std::optional<double> const& water)
{
  lay(event, getObject(i, j), cell_of(i, j), th, f, true, granulo, age, mb,
      water ? &*water : nullptr);
}

void Domain::deposit_up_to(RecordEvent event, int i, int j, double z, Facies const& f,
                           unsigned age, MassBalance* mb, std::optional<double> const& water)
{
  // th = z − top, as the pillar's deposit_up_to takes it.
  DepositionSet& pillar = getObject(i, j);
  lay(event, pillar, cell_of(i, j), z - pillar._ztop, f, false, 0.0, age, mb,
      water ? &*water : nullptr);
}

void Domain::deposit_up_to(RecordEvent event, int i, int j, double z, Facies const& f,
                           double granulo, unsigned age, MassBalance* mb,
                           std::optional<double> const& water)
{
  DepositionSet& pillar = getObject(i, j);
  lay(event, pillar, cell_of(i, j), z - pillar._ztop, f, true, granulo, age, mb,
      water ? &*water : nullptr);
}

void Domain::erode(RecordEvent event, int i, int j, double th, MassBalance* mb,
                   std::optional<double> const& water)
{
  DepositionSet& pillar = getObject(i, j);
  admit_erosion(event, i, j, th);
  _journal.record(cell_of(i, j), pillar);
  if (water) pillar.water_depth(*water);
  booked(pillar, [&] { pillar.erode_thickness(th, mb); });
}

void Domain::erode_down_to(RecordEvent event, int i, int j, double z, MassBalance* mb,
                           std::optional<double> const& water)
{
  // th = top − z, as the pillar's erode_down_to takes it.
  erode(event, i, j, getObject(i, j)._ztop - z, mb, water);
}

void Domain::erode_from_bottom(RecordEvent event, int i, int j, double th)
{
  DepositionSet& pillar = getObject(i, j);
  admit_erosion(event, i, j, th);
  _journal.record(cell_of(i, j), pillar);
  booked(pillar, [&] { pillar.erode_thickness_from_bottom(th); });
}

void Domain::water_depth(int i, int j, double wd)
{
  DepositionSet& pillar = getObject(i, j);
  _journal.record(cell_of(i, j), pillar);
  pillar.water_depth(wd);
}

void Domain::open_journal()
{
  _journal.open(static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny), _first_element);
  _journal_marks = LedgerMarks{_reading_use,  _reading_slots, _ledger_age,
                               _units_at_age, _last_growth,   _growth_age};
}

void Domain::close_journal() { _journal.close(); }

void Domain::roll_back_journal() noexcept
{
  if (!_journal.is_open()) return;
  DepositionSet* const cells = _first_element;
  // Latest first: each cell has one entry, so the order changes nothing but reads naturally. The
  // copies are taken back, not copied: nothing is allocated, so that a failed allocation is
  // rolled back like any other failure.
  std::vector<PillarJournal::Entry>& entries = _journal.entries();
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    DepositionSet& pillar = cells[e->cell];
    // The copy holds no well: the pillar keeps its own, whose state goes back with it.
    Well* const well = pillar.well();
    booked(pillar, [&] {
      pillar.take_from(*e->pillar);
      pillar.well(well);
    });
    if (e->well != nullptr) e->well->honouring(e->honouring);
  }
  // Every flag as it was at the opening: a walk that failed half-way leaves flags up, and a
  // pillar the operation never recorded may have had its flag raised or lowered.
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) cells[c].visited(_journal.visited_at_opening(c));
  _reading_use = _journal_marks.reading_use;
  _reading_slots = _journal_marks.reading_slots;
  _ledger_age = _journal_marks.ledger_age;
  _units_at_age = _journal_marks.units_at_age;
  _last_growth = _journal_marks.last_growth;
  _growth_age = _journal_marks.growth_age;
  _journal.close();
}

void Domain::count_units()
{
  std::int64_t units = 0;
  std::int64_t slots = 0;
  DepositionSet const* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) {
    units += static_cast<std::int64_t>(cells[c]._units.size());
    slots += static_cast<std::int64_t>(cells[c]._units.capacity());
  }
  _units_held = units;
  _unit_slots = slots;
  _units_at_age = units;
}

std::uint64_t Domain::readout_room() const
{
  if (!_budget.known) return std::numeric_limits<std::uint64_t>::max();
  // budget − (U − U0), U read now; a process that shrank leaves the whole budget.
  const double grown = std::max(0.0, held_now() - static_cast<double>(_budget.in_use));
  const double budget = static_cast<double>(_budget.bytes);
  return budget > grown ? static_cast<std::uint64_t>(budget - grown) : 0;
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
    lay(RE_WETLAND, cells[dry.cell], dry.cell, th, wetland, false, 0.0, age, _mass_balance,
        nullptr);
  }
}

// th = dt·pel_drap_int / 10000 on every dry pillar.
void Domain::deposit_pel_drap(double dt, double pel_drap_int, unsigned age)
{
  QV_ASSERT_AT(dt > 0 && pel_drap_int > 0, "dt > 0 && pel_drap_int > 0", invariant_file, __LINE__);
  const double thickness = dt * pel_drap_int / drape_rate_unit;
  const bool fluvial = _calc->params()->usingFluvi();
  const Facies drape(fluvial ? FACIES_DR_ID : FACIES_PL_ID, drape_granulo);
  const RecordEvent event = fluvial ? RE_DRAPE : RE_PELAGIC;
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c) {
    if (cells[c].water_depth() != 0) continue;
    lay(event, cells[c], c, thickness, drape, false, 0.0, age, _mass_balance, nullptr);
  }
}

void Domain::deposit_uniform_thickness(double const& thickness, Facies const& facies,
                                       unsigned age, RecordEvent event)
{
  DepositionSet* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t c = 0; c < count; ++c)
    lay(event, cells[c], c, thickness, facies, false, 0.0, age, _mass_balance, nullptr);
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
    deposit(RE_POINT_BAR, node.i, node.j, w, point_bar, age, _mass_balance, 0.0);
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
               flows.size() == nodes.size(), invariant_file);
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
    // the record's checks.
    Flow const& flow = flows[k];
    const double base = levels[k] - flow.get_flow_height(0);
    _bar_grains.clear();
    _bar_levels.clear();
    flow.discretized_grainsize_profile(top - base, target - base, _bar_grains, _bar_levels,
                                       point_bar_percentile, sides[k], _tracer);
    if (_bar_levels.empty()) {
      deposit_up_to(RE_POINT_BAR, i, j, target, point_bar, age, _mass_balance, 0.0);
      continue;
    }
    for (std::size_t m = 0; m < _bar_levels.size(); ++m) {
      // The water goes with the first layer.
      const std::optional<double> water = m == 0 ? std::optional<double>(0.0) : std::nullopt;
      deposit_up_to(RE_POINT_BAR, i, j, _bar_levels[m] + base, point_bar, _bar_grains[m], age,
                    _mass_balance, water);
    }
  }
}
