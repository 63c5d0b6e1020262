#pragma once
// Network: the channel network, the owner of the current channel and of every channel event of
// an iteration: channel creation along the steepest path, migration with its follow-up and
// meander cutoffs, regional and local avulsions with levee breaches and splays, overbank floods,
// draping, wetland and pelagic layers, incision, turbidite channel fill, lowering and tectonics.
// It owns the current channel, a second migrating channel during a turbidite channel fill, the
// grid used to find cutoffs and, for the length of one overbank flood, the aggradation map; it
// borrows the domain, the parameters, the tracer, the meander calculator and the mass balance.
// The network drives, the channel computes, the domain and its pillars store.
//
// So far the class holds one service of the overbank flood, the distance map to the channel; the
// ownership, the lifecycle and the events join it as members of this class.
//
// Distance map (danielsson, source src/kernel/NetworkDistanceMap.cpp):
//   A vector distance transform over a map grid. Every cell carries the whole-number offset, in
//   cells, from its best source found so far (x = i − i_source, y = j − j_source); a downward and
//   an upward pass of row sweeps hand the offsets on between left, right, upper and lower
//   neighbours; a neighbour's offset plus the step to the cell replaces the cell's offset when its
//   squared length in cells (x² + y², 64-bit integers) is strictly shorter. Offsets are chosen by
//   their length in cells and measured in metres with the lags, so with dx ≠ dy a cell keeps the
//   source nearest in cells, not necessarily the one nearest in metres.
//   A cell no candidate has reached holds the unset marker (nx + 1, 0) and takes the first
//   candidate offered whatever its length. With nx ≥ 2 every cell is reached; on a one-column map
//   (nx = 1) only the sources receive an offset and every other cell keeps the marker.
//
//   What the result guarantees (lengths in cells, d the length to the nearest source):
//     - dch is the length of an offset to a real source: dch ≥ d, and dch = 0 exactly at the
//       sources;
//     - a single source: every cell, first and last columns included, gets its exact offset;
//     - a cell whose nearest source lies in its own row, or in its own column above it (i > 0)
//       or below it (i < nx − 1), gets d exactly;
//     - elsewhere a cell hears only its four neighbours and keeps another source when none of
//       them holds its nearest one. On seeded random maps the excess stayed below 0.35 cell in
//       the inner columns (worst found 6 − 4√2 ≈ 0.343) and below 1.25 cells in the first and
//       last columns (worst found √5 − 1 ≈ 1.236); it comes from small local patterns and did
//       not grow with the map. Those two columns miss one vertical step: the column i = 0 is not fed from
//       above in the downward pass, the column i = nx − 1 not from below in the upward pass, so
//       that a full row of sources at js leaves them with the offsets (−1, j − js) below the row
//       and (1, j − js) above it.
//   A marker cell gets dch = (nx + 1)·dx.
//
// Failures (invariant texts naming src/kernel/Network.cpp; checked before anything is written,
// so that the map and order are left untouched and the working grid is released):
//   "!pts.empty()", "dx > 0", "dy > 0", "nx > 0", "ny > 0"   in this order;
//   "pt->x >= 0", "pt->x < nx", "pt->y >= 0", "pt->y < ny"   a source off the map (x is its
//       column i, y its row j), in list order.
// An allocation failure (std::bad_alloc) leaves the map and order untouched too.

#include <vector>

#include "AggradInfo.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"

class Network {
public:
  // Distance map to the channel for an overbank flood.
  // pts: the source cells (the map cells under the channel), map indices (i, j); not empty,
  //   duplicates harmless. map: the flood's map (lags dx, dy in m, > 0; nx, ny nodes, > 0); each
  //   cell receives its indices i, j and dch, its distance to the channel (m, ≥ 0); no other field
  //   is touched. order: replaced by the addresses of the nx·ny map cells sorted by increasing
  //   dch, cells of equal dch in grid order (row by row from j = 0, i fastest), so the sources
  //   come first.
  // Cost: linear in the map: the two passes of sweeps, a tally of the offsets by |x| and |y|
  // (cells with the same ones share their distance bit for bit), a bucket sort of those classes
  // by distance and a stable placement of the cells by class. Allocates whole buffers only (the
  // working grid of offsets, the class tally, the sort's buffers and cursors, order's storage
  // when it is too small), all before the map is written; all but order's are released before
  // it returns.
  static void danielsson(std::vector<IPos> const& pts, Grid2D<AggradInfo>& map,
                         std::vector<AggradInfo*>& order);
};
