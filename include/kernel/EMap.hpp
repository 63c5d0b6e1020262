#pragma once
// EMap: the erodibility map, one erodibility coefficient per node (no unit of its own: the
// migration multiplies by it), read from a grid file and optionally converted so that its mean
// becomes a given coefficient.
//
// A GridReal with a type of its own (see GridReal.hpp for ownership, ranges and failures) that
// adds the conversion. Conversion of a value v with an offset o and a coefficient c:
//   v' = (v − o) · c / m,   m = mean of (v − o) over the defined values,
// so that the converted defined values have the mean c. When m is below QV_EPSILON (no defined
// value, a zero or a negative mean) m is taken as 1 and the last error says so. Undefined nodes
// (1e30) stay undefined; a converted value beyond ±1e30 is stored as that bound.

#include <string>

#include "GridReal.hpp"

class EMap : public GridReal {
public:
  // The default geometry (2 × 2 nodes, lags 1), every node undefined.
  EMap();
  // 2D geometry, every node value.
  EMap(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
       QV_real const& ox = 0, QV_real const& oy = 0,
       QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // 3D geometry, every node value.
  EMap(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
       QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
       QV_real const& oz = 0, QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // A copy of the geometry only, every node undefined.
  explicit EMap(GridParams const& grid);
  // The same, every node value.
  EMap(GridParams const& grid, QV_real const& value);
  ~EMap() override;

  // read(filename), then, on success, convert(coef, offset). False when either fails.
  virtual bool readConv(std::string const& filename, QV_real const& coef, QV_real const& offset);
  // Every defined value v becomes (v − offset)·coef/meanConv(offset), through set_at. False only
  // when a node cannot be read or written back (values no longer matching the geometry).
  virtual bool convert(QV_real const& coef, QV_real const& offset);

  // Mean of (v − offset) over the defined values (k outermost, then i, then j). Below QV_EPSILON:
  // 1, with last error "File EMap shifted mean is null and has been set to 1."; a node that
  // cannot be read: 1, with "File EMap shifted mean cannot be calculated and has been set to 1.".
  QV_real meanConv(QV_real const& offset) const;
  // coef·(value − offset)/meanConv(offset).
  QV_real convertValue(QV_real const& coef, QV_real const& offset, QV_real const& value) const;
  // coef·(value − offset)/mean.
  QV_real convertValue(QV_real const& coef, QV_real const& offset, QV_real const& mean,
                       QV_real const& value) const;
};
