// Conditioning wells on the grid: attaching and detaching the pieces of a well to the pillars
// under them, pillars read out as cores, and the conditioning statistics of every attached well.
//
// Notation: (i, j) a 0-based node, (i + 1, j + 1) the same node 1-based as the cores and the
// wells' grid nodes count it; nx, ny the node counts.
#include "Domain.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Invariant.hpp"
#include "TraceMessage.hpp"
#include "Well.hpp"
#include "WellStat.hpp"

namespace {

// The columns of the statistics that are shares of the matched thickness, and those that make
// up the total (the channel column overlaps sand and mud plug, so it stays out of the total).
constexpr WellStat::Column share_columns[] = {WellStat::sand,     WellStat::channel,
                                              WellStat::mud_plug, WellStat::levee,
                                              WellStat::overbank, WellStat::wetland};
constexpr WellStat::Column total_columns[] = {WellStat::sand, WellStat::mud_plug, WellStat::levee,
                                              WellStat::overbank, WellStat::wetland};
// The columns averaged over the wells.
constexpr WellStat::Column mean_columns[] = {WellStat::bottom, WellStat::top, WellStat::length};

}  // namespace

// --- Attaching and detaching -------------------------------------------------------------------

bool Domain::well_node(Well const& well, int& i, int& j) const
{
  Point2D p = well._pos_rel;
  rel2Grid(p, true);
  // On the grid the rounded coordinates are whole numbers within the int range; anything else
  // (far away, not a number) is off the grid.
  if (!is_on_grid(p)) return false;
  i = static_cast<int>(p.get_abscissa());
  j = static_cast<int>(p.get_ordinate());
  return true;
}

bool Domain::add_one_well(Well* well)
{
  QV_ASSERT_IN(well != nullptr, invariant_file);
  int i = 0, j = 0;
  if (!well_node(*well, i, j)) {
    trace_message(_tracer, TL_ERROR, "Well " + well->name() + " goes out of the domain!");
    return false;
  }
  DepositionSet& pillar = getObject(i, j);
  if (pillar.well() != nullptr) {
    trace_parts(_tracer, TL_ERROR, "There is already a well at ", Point2D(i, j));
    return false;
  }
  well->grid_node(Point2D(i + 1, j + 1));
  pillar.well(well);
  well->set_zul_geo(pillar.getZulGeo());
  well->wet(pillar.water_depth() != 0);
  return true;
}

bool Domain::add_well(Well* well)
{
  QV_ASSERT_IN(well != nullptr, invariant_file);
  // The pieces are attached one by one; at the first refusal those this call attached are taken
  // off again, so that the driver may delete the refused well without a pillar keeping it.
  std::vector<Well*> pieces{well};
  for (auto const& child : well->children()) pieces.push_back(child.get());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (add_one_well(pieces[k])) continue;
    for (std::size_t done = 0; done < k; ++done) {
      int i = 0, j = 0;
      if (!well_node(*pieces[done], i, j)) continue;
      DepositionSet& pillar = getObject(i, j);
      if (pillar.well() == pieces[done]) pillar.well(nullptr);
    }
    return false;
  }
  return true;
}

void Domain::erase_one_well(Well* well)
{
  QV_ASSERT_IN(well != nullptr, invariant_file);
  int i = 0, j = 0;
  if (!well_node(*well, i, j)) {
    trace_message(_tracer, TL_ERROR, "Well " + well->name() + " is out of the domain!");
    return;
  }
  // Only this very piece: another well standing on the node stays attached.
  DepositionSet& pillar = getObject(i, j);
  if (pillar.well() == well) pillar.well(nullptr);
}

void Domain::erase_well(Well* well)
{
  QV_ASSERT_IN(well != nullptr, invariant_file);
  erase_one_well(well);
  for (auto const& child : well->children()) erase_one_well(child.get());
}

// --- Cores -------------------------------------------------------------------------------------

bool Domain::to_core(int i, int j, Core& core, double zmin, double zmax) const
{
  if (i < 1 || j < 1 || i > _nx || j > _ny) {
    trace_parts(_tracer, TL_ERROR, "Core indices [", i, ";", j, "] out of range [", _nx, ";",
                _ny, "]");
    return false;
  }
  if (!getObject(i - 1, j - 1).to_core(core)) {
    trace_message(_tracer, TL_ERROR,
                  "Error when converting deposition into core:\n" + core.last_error);
    return false;
  }
  core.cut(zmin, zmax);
  return true;
}

bool Domain::vcollections(CoreList& list, int i0, int j0, int i1, int j1, double zmin,
                          double zmax) const
{
  list.clear();
  const int ia = std::max(1, i0);
  const int ja = std::max(1, j0);
  const int ib = std::min(_nx, i1);
  const int jb = std::min(_ny, j1);
  if (ia <= ib && ja <= jb)
    list.reserve(static_cast<std::size_t>(ib - ia + 1) * static_cast<std::size_t>(jb - ja + 1));
  bool ok = true;
  for (int i = ia; i <= ib && ok; ++i) {
    for (int j = ja; j <= jb && ok; ++j) {
      Core core;
      ok = to_core(i, j, core, zmin, zmax);
      if (ok) list.push_back(std::move(core));
    }
    go_on();  // the answer is not used: the block is read whole or not at all
  }
  if (!ok) list.clear();
  return ok;
}

// --- Conditioning statistics -------------------------------------------------------------------

// Over W wells and a matched thickness T: the Bottom, Top and Length rows become means (÷ W), the
// category rows shares of T, and Total = Sand + Mud plug + Levee + Overbank + Wetland per row.
bool Domain::compute_cond_statistics(WellStat& global, std::vector<WellStat>& per_well) const
{
  global = WellStat::global_record();
  double matched = 0;
  int wells = 0;
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      DepositionSet const& pillar = getObject(i, j);
      if (pillar.well() == nullptr) continue;
      WellStat record;
      double thickness = 0;
      pillar.well()->compute_cond_statistics(pillar, record, global, thickness);
      per_well.push_back(record);
      matched += thickness;
      ++wells;
    }
  }
  // The means count the wells of this call, whatever the caller's list held before.
  if (wells > 0)
    for (WellStat::Column c : mean_columns)
      for (int r = 0; r < WellStat::rows; ++r) global.value(c, r) /= wells;
  if (!(matched > 0)) {
    trace_message(_tracer, TL_ERROR, "No deposits found inside wells to compute statistics");
    return false;
  }
  for (WellStat::Column c : share_columns)
    for (int r = 0; r < WellStat::rows; ++r) global.value(c, r) /= matched;
  for (int r = 0; r < WellStat::rows; ++r)
    for (WellStat::Column c : total_columns)
      global.value(WellStat::total, r) += global.value(c, r);
  return true;
}
