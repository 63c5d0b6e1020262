#pragma once
// Grid2D<T>: a two-dimensional grid geometry with one cell of type T per node.
//
// Owns (when created by its constructor) an array of nx·ny cells stored with x varying fastest:
// node (i, j) is cell i + nx·j, 0 <= i < nx, 0 <= j < ny. Cells of a type without a constructor
// (pointers, IPos) start without a value; fill them with initialize. A view (the base of
// Grid2DIterator) shares the cells of another grid and never owns or frees them; it must not
// outlive that grid. Grids are not copyable: copy the cells through the accessors.
//
// Geometry: see Grid2DGeom and GridParams (lags in m, origin in the relative frame, location
// and rotation placing it in the geographic frame).
//
// reset(GridParams const&) and the two-dimensional reset replace the geometry; when the node
// counts change, an owning grid replaces its cells by nx·ny new default cells (the old cells and
// their values are gone; none for counts <= 0), so that the cells always match the geometry.
// The three-dimensional reset does the same through the copy form. A view cannot change its
// node counts. The assignments of GridParams and Grid2DGeom, called through a base reference,
// bypass this and must not change the counts.
//
// Failures (invariant texts, source src/kernel/Grid2D.tpp; nothing is changed before a failed
// check):
//   - getObject and pointer check, in this order, "_first_element != NULL", "i >= 0", "j >= 0",
//     "i < _nx", "j < _ny";
//   - initialize checks "_first_element != NULL";
//   - a reset that changes the node counts of a view throws "_owner".
// The constructor fails as Grid2DGeom's does, before any cell is made.

#include "Grid2DGeom.hpp"
#include "GridParams.hpp"
#include "QvTypes.hpp"

template <class T>
class Grid2D : public Grid2DGeom {
public:
  // The Grid2DGeom constructor (lags dx/refine, dy/refine, counts nx·refine, ny·refine, origin
  // (ox, oy)), then nx·ny default cells (the counts after refinement), owned.
  Grid2D(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
         QV_real const& ox, QV_real const& oy, QV_int const& refine);
  Grid2D(Grid2D const&) = delete;
  Grid2D& operator=(Grid2D const&) = delete;
  // When owner and cells exist: destroys the cells and frees the array.
  ~Grid2D() override;

  // The cell of node (i, j), after the checks above.
  T& getObject(int i, int j) const;
  // The address of the cell of node (i, j), after the same checks.
  T* pointer(int i, int j) const;
  // Assigns value to every cell (nothing when there is none), after checking the cells exist.
  void initialize(T const& value) const;

  // Copies the geometry of grid (GridParams::reset); new cells when the node counts change.
  void reset(GridParams const& grid) override;
  // The two-dimensional reset of GridParams (location and rotation kept); new cells when the
  // node counts change.
  void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox = 0, QV_real const& oy = 0) override;
  // The three-dimensional reset of GridParams, the same way.
  void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
             QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
             QV_real const& oz = 0) override;

protected:
  struct BorrowCells {};
  // A view on grid: a copy of its geometry and of its cell pointer, not owning the cells.
  Grid2D(Grid2D const& grid, BorrowCells);

  T* _first_element;  // first of the nx·ny cells; null once released
  bool _owner;        // true when this grid made the cells and must destroy them

private:
  // nx·ny cells for counts nx, ny (none for counts <= 0).
  static T* make_cells(QV_int nx, QV_int ny);
};

#include "../../src/kernel/Grid2D.tpp"
