#pragma once
// TectoMap: a tectonic deformation map on a grid (vertical displacement per node, metres; the
// network applies it to the deposits).
//
// A GridReal with a type of its own, so that interfaces can ask for a tectonic map; it adds no
// field and no behaviour (see GridReal.hpp for ownership, ranges and failures).

#include "GridReal.hpp"

class TectoMap : public GridReal {
public:
  // The default geometry (2 × 2 nodes, lags 1), every node undefined.
  TectoMap();
  // 2D geometry, every node value.
  TectoMap(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
           QV_real const& ox = 0, QV_real const& oy = 0,
           QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // A copy of the geometry only, every node undefined.
  explicit TectoMap(GridParams const& grid);
  // The same, every node value.
  TectoMap(GridParams const& grid, QV_real const& value);
  ~TectoMap() override;
};
