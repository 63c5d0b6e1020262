// Conditioning statistics of a well: the comparison of its bricks with the units of its pillar up
// to the active level, the equivalence of facies it uses, and the text block of a record.
//
// Notation (m, relative to the reference elevation, which the well and its pillar share, the
// domain's; geographic = relative + reference elevation): the current brick spans [b, t] and the
// current unit [u, v] (a unit is its code × 0.01 m thick); al the active level; an overlap
// [lo, hi] of a brick and a unit counts with len = min(hi, al) − min(lo, al), its part at or
// below the active level. Data, Simu and Matching are the rows of the well, of the pillar and of
// both (WellStat).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ColumnCursor.hpp"
#include "DepositionUnitCollection.hpp"
#include "Invariant.hpp"
#include "OutDataFile.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "TextCell.hpp"
#include "Well.hpp"
#include "WellStat.hpp"
#include "iParameters.hpp"

namespace {

// Two ids are equivalent when equal, both sand (CL, PB, SP, CSI) or both of the levee category
// (CCh, CSII, LV).
bool equivalent_ids(unsigned char a, unsigned char b)
{
  FaciesTraits const& ta = Facies::traits(a);
  FaciesTraits const& tb = Facies::traits(b);
  const auto levee = [](FaciesTraits const& t) { return t.stat == FaciesStatCategory::levee; };
  return a == b || (ta.sand && tb.sand) || (levee(ta) && levee(tb));
}

// The column of each statistics category of the facies catalogue, -1 for none (UDF, DR and the
// ids 14, 15).
int category_of(Facies const& f)
{
  switch (Facies::traits(f.family()).stat) {
  case FaciesStatCategory::sand:
    return WellStat::sand;
  case FaciesStatCategory::mud_plug:
    return WellStat::mud_plug;
  case FaciesStatCategory::levee:
    return WellStat::levee;
  case FaciesStatCategory::overbank:
    return WellStat::overbank;
  case FaciesStatCategory::wetland:
    return WellStat::wetland;
  case FaciesStatCategory::none:
    break;
  }
  return -1;
}

// The channel column counts the channelized ids (CL, PB, SP, MP, CF).
bool is_channel_id(Facies const& f) { return Facies::traits(f.family()).channelized; }

// The lengths of one comparison.
struct Lengths {
  double data = 0;     // where the well's facies is defined
  double simu = 0;     // where the pillar's facies is defined
  double matched = 0;  // where both are
};

// Books an overlap of length len of a brick of facies w and a unit of facies s into the raw sums.
void tally(WellStat& stat, Facies const& w, Facies const& s, double len, Lengths& lengths)
{
  const bool w_defined = w.family() != FACIES_UDF_ID;
  const bool s_defined = s.family() != FACIES_UDF_ID;
  if (w_defined) lengths.data += len;
  if (s_defined) lengths.simu += len;
  if (w_defined && s_defined) lengths.matched += len;

  const bool w_channel = is_channel_id(w);
  if (w_channel) stat.value(WellStat::channel, WellStat::data) += len;
  const int w_column = category_of(w);
  if (w_column >= 0) stat.value(w_column, WellStat::data) += len;

  if (is_channel_id(s)) {
    stat.value(WellStat::channel, WellStat::simu) += len;
    if (w_channel) stat.value(WellStat::channel, WellStat::matching) += len;
  }
  const int s_column = category_of(s);
  if (s_column >= 0) {
    stat.value(s_column, WellStat::simu) += len;
    if (equivalent_ids(w.family(), s.family())) stat.value(s_column, WellStat::matching) += len;
  }
}

// The well's bricks and the pillar's units, each walked from its bottom.
using BrickCursor = ColumnCursor<StackedLayers<WellUnit>>;
using UnitCursor = ColumnCursor<StackedLayers<DepositionUnit>>;

// Where the comparison stops before its walk, or null when it walks.
char const* early_stop(BrickCursor const& brick, UnitCursor const& unit, double al)
{
  if (brick.spent()) return "   - Deposits above well";
  if (unit.spent()) return "   - Deposits below well";
  if (brick.bottom() > al) return "   - Active level below lowest well brick";
  if (unit.bottom() > al) return "   - Active level below lowest deposit brick";
  return nullptr;
}

// Bottom and top of the compared interval, geographic: the simulated one ends at the well's
// active level.
void set_bounds(WellStat& stat, Well const& well, DepositionUnitCollection const& pillar)
{
  const double al_geo = well.al() + well._zref_geo;
  const double data_bottom = well._zbot + well._zref_geo;
  const double simu_bottom = std::min(pillar._zbot + pillar._zref_geo, al_geo);
  const double data_top = well._ztop + well._zref_geo;
  const double simu_top = std::min(pillar._ztop + pillar._zref_geo, al_geo);
  stat.value(WellStat::bottom, WellStat::data) = data_bottom;
  stat.value(WellStat::bottom, WellStat::simu) = simu_bottom;
  stat.value(WellStat::bottom, WellStat::matching) = std::max(simu_bottom, data_bottom);
  stat.value(WellStat::top, WellStat::data) = data_top;
  stat.value(WellStat::top, WellStat::simu) = simu_top;
  stat.value(WellStat::top, WellStat::matching) = std::min(simu_top, data_top);
}

// Adds the raw sums of stat (columns bottom to wetland) to the global record, then turns the
// category sums of each row into proportions of that row's length (a row of no length keeps its
// zero sums) and totals them: Total = Sand + Mud Plug + Levee + Overbank + Wetland.
void normalise(WellStat& stat, WellStat& global)
{
  // The global record sums raw lengths; the domain divides them once every well is in.
  for (int c = WellStat::bottom; c < WellStat::total; ++c)
    for (int r = 0; r < WellStat::rows; ++r) global.value(c, r) += stat.value(c, r);

  for (int r = 0; r < WellStat::rows; ++r) {
    const double length = stat.value(WellStat::length, r);
    if (length > 0)
      for (int c = WellStat::sand; c < WellStat::total; ++c) stat.value(c, r) /= length;
    stat.value(WellStat::total, r) = stat.value(WellStat::sand, r) +
                                     stat.value(WellStat::mud_plug, r) +
                                     stat.value(WellStat::levee, r) +
                                     stat.value(WellStat::overbank, r) +
                                     stat.value(WellStat::wetland, r);
  }
}

// --- Text block ----------------------------------------------------------------------------------

// Field widths of the block: the first cell and every title and value; the second cell.
constexpr std::size_t cell_width = 8;
constexpr std::size_t kind_width = 7;
constexpr int value_decimals = 3;

// A value of the block: fixed notation with value_decimals decimals. The block is a report read by
// people, aligned in columns; nothing reads it back, so the exact-real rule of restorable files
// does not apply here.
std::string value_text(double value)
{
  // Room for any double: up to max_exponent10 + 1 whole digits, a sign, the point, the decimals
  // and the terminating null (a smaller buffer cut huge values short without a word).
  char buffer[std::numeric_limits<double>::max_exponent10 + 1 + 1 + 1 + value_decimals + 1];
  std::snprintf(buffer, sizeof buffer, "%.*f", value_decimals, value);
  return buffer;
}

// The columns of the block, in the order written, with their titles in each system.
struct Title {
  WellStat::Column column;
  char const* fluvial;
  char const* turbidite;
};
const Title titles[] = {
    {WellStat::bottom, "Bottom", "Bottom"},
    {WellStat::top, "Top", "Top"},
    {WellStat::length, "Length", "Length"},
    {WellStat::sand, "Sand", "Sand"},
    {WellStat::mud_plug, "Mud Plug", "Channel Fill"},
    {WellStat::channel, "Channel", "Channel"},
    {WellStat::levee, "Levee", "Levee"},
    {WellStat::overbank, "Overbank", "Overbank"},
    {WellStat::wetland, "Wetland", "Pelagic"},
    {WellStat::total, "Total", "Total"},
};

const struct {
  WellStat::Row row;
  char const* label;
} value_rows[] = {{WellStat::data, "Data"}, {WellStat::simu, "Simu"},
                  {WellStat::matching, "Matching"}};

// The cells of a row separated by ", ", then a newline.
void write_cells(std::ostream& out, std::vector<std::string> const& cells)
{
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) out << ", ";
    out << cells[k];
  }
  out << "\n";
}

}  // namespace

bool Well::equivalent_for_stat(Facies const& a, Facies const& b)
{
  return equivalent_ids(a.family(), b.family());
}

void Well::compute_cond_statistics(DepositionUnitCollection const& pillar, WellStat& stat,
                                   WellStat& global, double& matched) const
{
  stat.reset();
  stat._name = _name;
  stat._geo_location = _pos_geo;
  stat._rel_location = _pos_rel;
  stat._grid_node = _grid_node;
  matched = 0;
  trace_cond("   Well ", _name, ": Statistics for ", _name, " - al = ", _al, "m");
  set_bounds(stat, *this, pillar);

  if (pillar._units.empty()) {
    trace_cond("   - No simulated data");
    return;
  }
  if (_bricks.empty()) {
    trace_cond("   - No well data");
    return;
  }
  if (!walk_cond_statistics(pillar, stat)) return;
  matched = stat.value(WellStat::length, WellStat::matching);
  normalise(stat, global);
}

bool Well::walk_cond_statistics(DepositionUnitCollection const& pillar, WellStat& stat) const
{
  // Alignment: the lower column skips its layers that end below the other's base.
  BrickCursor brick(StackedLayers<WellUnit>(_bricks), _zbot);
  UnitCursor unit(StackedLayers<DepositionUnit>(pillar._units), pillar._zbot);
  if (brick.bottom() <= unit.bottom()) {
    while (brick.top() < unit.bottom() && brick.next()) {
    }
  } else {
    while (unit.top() < brick.bottom() && unit.next()) {
    }
  }
  if (char const* reason = early_stop(brick, unit, _al)) {
    trace_cond(reason);
    return false;
  }
  if (tracing_cond()) {
    trace_cond("   - Lowest Well Brick : [", brick.bottom(), ", ", brick.top(),
               "] : ", brick.current().debug());
    trace_cond("   - Lowest Simu Brick : [", unit.bottom(), ", ", unit.top(),
               "] : ", unit.current().debug());
  }

  // The walk: one overlap per pass, the layer that ends first giving way to the next.
  Lengths lengths;
  for (;;) {
    const Facies w = brick.current().facies();
    const Facies s = unit.current().facies();
    const double lo = std::max(brick.bottom(), unit.bottom());
    const double hi = std::min(brick.top(), unit.top());
    trace_cond("   - Intersection [", lo, ", ", hi, "] => Well(", Brief{w}, ") vs Simu(",
               Brief{s}, ")");
    if (unit.top() <= brick.top()) {
      if (unit.next() && tracing_cond())
        trace_cond("   - New Simu Brick : [", unit.bottom(), ", ", unit.top(),
                   "] : ", unit.current().debug());
    } else if (brick.next() && tracing_cond()) {
      trace_cond("   - New Well Brick : [", brick.bottom(), ", ", brick.top(),
                 "] : ", brick.current().debug());
    }
    const double len = std::min(hi, _al) - std::min(lo, _al);
    QV_ASSERT_IN(len >= 0., invariant_file);
    tally(stat, w, s, len, lengths);
    if (hi > _al || brick.spent() || unit.spent()) break;
  }
  stat.value(WellStat::length, WellStat::data) = lengths.data;
  stat.value(WellStat::length, WellStat::simu) = lengths.simu;
  stat.value(WellStat::length, WellStat::matching) = lengths.matched;
  return true;
}

void Well::save_cond_statistics(iParameters const& params, OutDataFile& out,
                                WellStat const& stat)
{
  const bool turbidite = params.usingTurbi();
  std::vector<std::string> cells;
  if (stat.is_global()) {
    cells.push_back(right_aligned_cell("\n", cell_width));
    cells.push_back(right_aligned_cell("Global", kind_width));
  } else {
    // The location and node in the stream's default format (6 significant digits): a report.
    cells.push_back(right_aligned_cell("Well name: " + stat._name + "\nWell location: " +
                             real_with_digits(stat._geo_location.get_abscissa()) + "-" +
                             real_with_digits(stat._geo_location.get_ordinate()) + " [" +
                             real_with_digits(stat._grid_node.get_abscissa()) + "-" +
                             real_with_digits(stat._grid_node.get_ordinate()) + "]\n",
                         cell_width));
    cells.push_back(right_aligned_cell("Well", kind_width));
  }
  for (Title const& t : titles)
    cells.push_back(right_aligned_cell(turbidite ? t.turbidite : t.fluvial, cell_width));
  write_cells(out, cells);

  for (auto const& row : value_rows) {
    cells.clear();
    cells.push_back(right_aligned_cell(row.label, cell_width));
    for (Title const& t : titles)
      cells.push_back(
          right_aligned_cell(value_text(stat.value(t.column, row.row)), cell_width));
    write_cells(out, cells);
  }
  out << "\n";
  out.flush();
}
