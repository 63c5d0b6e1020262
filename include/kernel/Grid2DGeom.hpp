#pragma once
// Grid2DGeom: the two-dimensional grid geometry at the base of the grid template Grid2D<T>.
//
// A GridParams (see there for fields, frames and conversions) that adds a checked constructor
// with a refinement factor, equality and the on-the-way test. Always two-dimensional. Owns its
// fields, borrows nothing.
//
// Failures (invariant texts, source src/kernel/Grid2DGeom.cpp; a failed constructor check leaves
// no object):
//   - the constructor checks, in this order, "dx != 0", "dy != 0", "nx > 0", "ny > 0", then
//     "refine > 0" and that the refined counts fit a QV_int;
//   - is_on_grid_on_the_way with a null direction throws
//     "vector.get_abscissa() != 0 || vector.get_ordinate() != 0".

#include "GridParams.hpp"
#include "Point2D.hpp"
#include "Vector2D.hpp"

class Grid2DGeom : public GridParams {
public:
  // The default geometry of GridParams.
  Grid2DGeom() = default;
  Grid2DGeom(Grid2DGeom const& geom) = default;
  // Lags dx/refine and dy/refine (m, non-zero), counts nx·refine and ny·refine (> 0), origin
  // (ox, oy) (m, relative frame); location (0, 0, 0) and rotation 0. refine is 1 for no
  // refinement.
  Grid2DGeom(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox, QV_real const& oy, QV_int const& refine);
  ~Grid2DGeom() override = default;

  // Copies every field (assigning a geometry to itself changes nothing).
  Grid2DGeom& operator=(Grid2DGeom const& geom) = default;
  // isCompatibleWith(geom, true): lattice, location and rotation exactly equal.
  bool operator==(Grid2DGeom const& geom) const;

  // For a grid-frame point and a non-null direction: whether the node reached by stepping one
  // node forward along each axis whose direction component is zero or positive (and staying
  // along an axis whose component is negative) lies on the grid. Per axis with n nodes:
  // 0 <= q < n for a negative component, −1 <= q < n − 1 otherwise.
  bool is_on_grid_on_the_way(Point2D const& point, Vector2D const& vector) const;
};
