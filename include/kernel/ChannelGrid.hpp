#pragma once
// ChannelGrid: the grid index that finds meander cutoffs. A meander is cut off where two points
// of the channel that lie far apart along it come closer than one channel width. Rather than
// comparing every pair of points, the grid files every channel point in the cell of its nearest
// node (cells one width wide) and compares each point only with the points filed in the 3 × 3
// block of cells around its own: two points closer than one width always lie in neighbouring
// cells, since rounding keeps coordinates that differ by less than one lag within one node.
//
// A Grid2D with one ChannelGridCell per node. Owns its cells, the per-point lists that chain the
// entries of a cell (the point of each index and the next and previous index filed in the same
// cell, their storage kept from one search to the next) and the list of the cells filled;
// borrows the channel points it files, which must outlive the search (initialize then
// get_intersections on the same, unchanged channel). The network owns the grid, sizes it
// over the channel and both margin corners and rebuilds it when points are created.
//
// Geometry: lags dx, dy (m; the channel width), nx × ny nodes, origin (ox, oy) in the relative
// frame, no refinement. A point is filed at its nearest node, each index clamped into
// [0, n − 1] (ChannelPoint::get_grid_indices): points outside the grid go to its border cells.
//
// Invariant between initialize and get_intersections: every point of the channel is filed in
// exactly one cell, under its index (0 for the first point), each cell listing its entries by
// increasing index; visited()[k] is the cell of the point of index k; count() is the number of
// entries filed and not yet removed.
//
// Failures throw the kernel's invariant text:
//   the grid's construction checks "dx != 0", "dy != 0", "nx > 0", "ny > 0" (Grid2DGeom);
//   "cpis.find(idx) == cpis.end()" (src/kernel/ChannelGrid.cpp) when initialize would file an
//   index twice in one cell (only a malformed point list could);
//   "channel != NULL" (src/kernel/ChannelGrid.cpp) get_intersections without a channel.
//
// Cost: initialize is linear in the points; get_intersections visits every point once and
// compares it with the points of its nine cells, walked newest first and stopped at the first
// one that can no longer win; clear empties only the cells filled; count is constant. Once the
// grid has filed a channel of as many points, no call allocates, whichever cells the points
// fall in (the caller's cutoff list keeps its capacity too).

#include <vector>

#include "CutOff.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"

class Channel;
class ChannelPoint;

// One cell of the cutoff grid: the points filed in it, by increasing index along the channel
// (points are filed in channel order), as a chain through the grid's per-point links: its first
// entry still filed (`front`), its last one (`newest`) and their number. Entries leave from the
// front only (the search passes them in index order). An empty cell holds −1, −1, 0.
struct ChannelGridCell {
  bool empty() const { return size == 0; }

  int front = -1;
  int newest = -1;
  int size = 0;
};

class ChannelGrid : public Grid2D<ChannelGridCell> {
public:
  // nx × ny empty cells with lags dx, dy (m) and origin (ox, oy) (m, relative frame); no cell
  // filled. Fails as the grid's constructor does.
  ChannelGrid(double const& dx, double const& dy, int const& nx, int const& ny, double const& ox,
              double const& oy);
  ChannelGrid(ChannelGrid const&) = delete;
  ChannelGrid& operator=(ChannelGrid const&) = delete;
  // clear(), then the cells are freed.
  ~ChannelGrid() override;

  // Every cell emptied (only those visited() lists can hold entries) and visited() emptied; the
  // cells keep their storage.
  void clear();
  // clear(), then files every point of channel from the first, with idx = 0, 1, 2, ...: its cell
  // (nearest node, clamped) is appended to visited() and the entry (idx, point) to the cell. A
  // null channel, or one without points, leaves the grid empty.
  void initialize(Channel const* channel);
  // The meander cutoffs of the channel initialize filed, in channel order, into cutoffs (emptied
  // first). With cur the running index (from 0) and W = channel->width(), for every entry (gi,
  // gj) of visited() in order, with M its cell:
  //   1. the entries of M below cur are removed (points passed or skipped by a cutoff);
  //   2. while M's first entry has index cur: a = its point, removed; among the points of the
  //      cells (gi ± 1, gj ± 1) clipped to the grid (M included) whose index exceeds cur + 3,
  //      the one of largest index whose plane distance to a is below W (strictly) gives the
  //      cutoff (a, v) and cur = index(v) − 1; then M's entries up to cur are removed and cur
  //      grows by 1.
  // So each cutoff pairs a with the farthest point downstream within one width (its neighbours
  // up to 3 points away never count), the scan resumes at v (which may start the next cutoff),
  // and cutoffs never overlap. Entries are removed as they are passed: a channel filed by
  // initialize leaves count() at 0. Without entries in visited() nothing is searched.
  // channel must not be null ("channel != NULL").
  void get_intersections(Channel const* channel, std::vector<CutOff>& cutoffs);
  // The number of entries still filed in the cells.
  int count() const { return _count; }
  // The cell of every point filed, in channel order (empty after clear).
  std::vector<IPos> const& visited() const { return _visited; }

  // The grid's geometry resets (Grid2D): a change of node counts replaces the cells, so the grid
  // is cleared first and stays consistent (visited() and count() describe no stale cell).
  void reset(GridParams const& grid) override;
  void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox = 0, QV_real const& oy = 0) override;
  void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
             QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
             QV_real const& oz = 0) override;

  // Points whose indices differ by this much or less are never a cutoff: neighbours along a
  // bend are always close.
  static constexpr int min_index_gap = 3;
  // Source named by the invariant texts.
  static constexpr char invariant_file[] = "src/kernel/ChannelGrid.cpp";

private:
  // The cell of node (i, j), indices known to lie on the grid.
  ChannelGridCell& cell(int i, int j) const { return _first_element[i + _nx * j]; }
  // Removes the entries of c whose index is below limit.
  void drop_below(ChannelGridCell& c, int limit);
  // Among the cells around (gi, gj), the point of largest index above floor whose distance to a
  // is below width; null when none. index receives its index.
  ChannelPoint* farthest_close_point(ChannelPoint const* a, int gi, int gj, int floor,
                                     double width, int& index) const;

  std::vector<IPos> _visited;
  // Per index filed: the point, and the next and the previous index filed in its cell (−1: none).
  std::vector<ChannelPoint*> _points;
  std::vector<int> _next;
  std::vector<int> _prev;
  int _count;
};
