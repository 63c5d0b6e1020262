// The cutoff search grid: filing the channel's points by cell, and the walk that pairs each point
// with the farthest point downstream lying within one channel width.
//
// Notation: idx the index of a point along the channel (0 for the first point); cur the running
// index of the search; W the channel width (m); (gi, gj) the cell of a point (its nearest node,
// clamped to the grid).
#include "ChannelGrid.hpp"

#include <algorithm>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Invariant.hpp"

ChannelGrid::ChannelGrid(double const& dx, double const& dy, int const& nx, int const& ny,
                         double const& ox, double const& oy)
    : Grid2D<ChannelGridCell>(dx, dy, nx, ny, ox, oy, 1), _visited(), _points(), _next(), _prev(),
      _count(0)
{
}

ChannelGrid::~ChannelGrid() { clear(); }

void ChannelGrid::clear()
{
  // Only the cells of filed points can hold entries: the grid may hold far more cells than the
  // channel has points.
  for (IPos const& g : _visited) cell(g.i, g.j) = ChannelGridCell();
  _visited.clear();
  _points.clear();
  _next.clear();
  _prev.clear();
  _count = 0;
}

void ChannelGrid::reset(GridParams const& grid)
{
  clear();
  Grid2D<ChannelGridCell>::reset(grid);
}

void ChannelGrid::reset(QV_real const& dx, QV_real const& dy, QV_int const& nx,
                        QV_int const& ny, QV_real const& ox, QV_real const& oy)
{
  clear();
  Grid2D<ChannelGridCell>::reset(dx, dy, nx, ny, ox, oy);
}

void ChannelGrid::reset(QV_real const& dx, QV_real const& dy, QV_real const& dz,
                        QV_int const& nx, QV_int const& ny, QV_int const& nz, QV_real const& ox,
                        QV_real const& oy, QV_real const& oz)
{
  clear();
  Grid2D<ChannelGridCell>::reset(dx, dy, dz, nx, ny, nz, ox, oy, oz);
}

void ChannelGrid::initialize(Channel const* channel)
{
  clear();
  if (channel == nullptr) return;
  int idx = 0;
  for (ChannelPoint* p = channel->first_point(); p != nullptr; p = p->next(), ++idx) {
    int i = 0;
    int j = 0;
    p->get_grid_indices(*this, i, j);  // clamped: off-grid points go to the border cells
    _visited.emplace_back(i, j);
    ChannelGridCell& c = cell(i, j);
    // Points arrive by increasing index, so a cell stays sorted and an index can only repeat as
    // its last entry.
    QV_ASSERT_AT(c.empty() || c.newest < idx, "cpis.find(idx) == cpis.end()", invariant_file,
                 __LINE__);
    _points.push_back(p);
    _next.push_back(-1);
    _prev.push_back(c.newest);
    if (c.empty())
      c.front = idx;
    else
      _next[static_cast<std::size_t>(c.newest)] = idx;
    c.newest = idx;
    ++c.size;
    ++_count;
  }
}

void ChannelGrid::drop_below(ChannelGridCell& c, int limit)
{
  while (!c.empty() && c.front < limit) {
    c.front = _next[static_cast<std::size_t>(c.front)];
    if (--c.size == 0) c.newest = -1;
    --_count;
  }
}

ChannelPoint* ChannelGrid::farthest_close_point(ChannelPoint const* a, int gi, int gj, int floor,
                                                double width, int& index) const
{
  // The union of the nine cells walked from the largest index down, without merging them: each
  // cell is walked from its newest entry and left at the first index that can no longer beat the
  // best found so far (or reaches floor), so the result is the largest qualifying index overall.
  // The walk never reaches an entry already removed: those lie at or below the running index,
  // under floor.
  ChannelPoint* best = nullptr;
  int best_idx = floor;
  const int i0 = std::max(0, gi - 1);
  const int i1 = std::min(_nx - 1, gi + 1);
  const int j0 = std::max(0, gj - 1);
  const int j1 = std::min(_ny - 1, gj + 1);
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      ChannelGridCell const& c = cell(i, j);
      if (c.empty()) continue;
      for (int k = c.newest; k > best_idx; k = _prev[static_cast<std::size_t>(k)]) {
        ChannelPoint* v = _points[static_cast<std::size_t>(k)];
        // Strictly closer than one width: a pair exactly one width apart is no cutoff.
        if (a->distance2D(*v) < width) {
          best_idx = k;
          best = v;
          break;
        }
      }
    }
  }
  index = best_idx;
  return best;
}

void ChannelGrid::get_intersections(Channel const* channel, std::vector<CutOff>& cutoffs)
{
  cutoffs.clear();
  if (_visited.empty()) return;
  QV_ASSERT_AT(channel != nullptr, "channel != NULL", invariant_file, __LINE__);
  const double width = channel->width();
  int cur = 0;
  for (IPos const& g : _visited) {
    ChannelGridCell& m = cell(g.i, g.j);
    drop_below(m, cur);
    // The cell is sorted with nothing below cur left: it holds cur exactly when it starts there.
    while (!m.empty() && m.front == cur) {
      ChannelPoint* a = _points[static_cast<std::size_t>(cur)];
      drop_below(m, cur + 1);
      int v_idx = 0;
      ChannelPoint* v = farthest_close_point(a, g.i, g.j, cur + min_index_gap, width, v_idx);
      if (v != nullptr) {
        cutoffs.emplace_back(a, v);
        // Resume at v: the points strictly between a and v are skipped.
        cur = v_idx - 1;
      }
      drop_below(m, cur + 1);
      ++cur;
    }
  }
}
