#pragma once
// CenterlineDisc: a channel centerline rasterised on a grid (one value per node, set by the
// channel side; the grid does not interpret it).
//
// A GridReal with a type of its own; it adds no field and no behaviour (see GridReal.hpp for
// ownership, ranges and failures).

#include "GridReal.hpp"

class CenterlineDisc : public GridReal {
public:
  // The default geometry (2 × 2 nodes, lags 1), every node undefined.
  CenterlineDisc();
  // 2D geometry, every node value.
  CenterlineDisc(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                 QV_real const& ox = 0, QV_real const& oy = 0,
                 QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // A copy of the geometry only, every node undefined.
  explicit CenterlineDisc(GridParams const& grid);
  ~CenterlineDisc() override;
};
