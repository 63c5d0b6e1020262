#pragma once
// Grid2DIterator<T>: a cursor over the cells of a Grid2D<T>.
//
// A view: it copies the walked grid's geometry and cell pointer and never owns, frees or resizes
// the cells; it must not outlive the grid, and destroying it leaves the cells untouched. It keeps
// the current cell, the first cell of the current row and the node indices (i, j), and moves by
// steps of one cell or one row.
//
// A new cursor stands on node (0, 0). The moves report a border by returning false and leave the
// cursor where it was. A full walk in storage order (rows from j = 0 upward, each row from i = 0
// rightward): process the cell; move_right; when it fails, move_left_most then move_top; stop
// when move_top fails.
//
// Failures (invariant texts, source src/kernel/Grid2DIterator.tpp): locate checks, in this
// order, "in_x >= 0", "in_x < this->_nx", "in_y >= 0", "in_y < this->_ny" and leaves the cursor
// unchanged when one fails.

#include "Grid2D.hpp"
#include "QvTypes.hpp"

template <class T>
class Grid2DIterator : public Grid2D<T> {
public:
  // Over grid, on node (0, 0).
  explicit Grid2DIterator(Grid2D<T> const& grid);
  Grid2DIterator(Grid2DIterator const&) = delete;
  Grid2DIterator& operator=(Grid2DIterator const&) = delete;
  ~Grid2DIterator() override;

  // Moves to node (in_x, in_y) after the checks above; returns the cursor.
  Grid2DIterator& locate(QV_int const& in_x, QV_int const& in_y);

  // One node towards i − 1; false at i = 0.
  virtual bool move_left();
  // One node towards i + 1; false at i = nx − 1.
  virtual bool move_right();
  // One row towards j − 1; false at j = 0.
  virtual bool move_bottom();
  // One row towards j + 1; false at j = ny − 1.
  virtual bool move_top();
  // Back to i = 0 in the current row.
  virtual void move_left_most();
  // The current cell.
  virtual T* current_position() const;

private:
  T* _current;    // current cell
  T* _row_start;  // first cell of the current row
  int _i;         // current column index
  int _j;         // current row index
};

#include "../../src/kernel/Grid2DIterator.tpp"
