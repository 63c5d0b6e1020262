#pragma once
// Topo: a surface of elevations on a grid, the topography or the upper limit of the deposits that
// the domain imports and exports (elevations in metres; geographic or relative as its user says).
//
// A GridReal with a type of its own, so that interfaces can ask for a surface; it adds no field
// and no behaviour (see GridReal.hpp for ownership, ranges and failures).

#include "GridReal.hpp"

class Topo : public GridReal {
public:
  // The default geometry (2 × 2 nodes, lags 1), every node undefined.
  Topo();
  // 2D geometry, every node value (0 by default: a flat surface, unlike a GridReal's 1e30).
  Topo(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
       QV_real const& ox = 0, QV_real const& oy = 0, QV_real const& value = 0);
  // A copy of the geometry only (a grid given here lends no value), every node undefined.
  explicit Topo(GridParams const& grid);
  // The same, every node value.
  Topo(GridParams const& grid, QV_real const& value);
  ~Topo() override;
};
