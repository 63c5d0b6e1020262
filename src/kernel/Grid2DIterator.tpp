// Implementation of the grid cursor template, included by include/interface/Grid2DIterator.hpp.

#include "Invariant.hpp"

// The file invariant messages name, whatever path the compiler reached it by.
inline constexpr const char* GRID2D_ITERATOR_SOURCE = "src/kernel/Grid2DIterator.tpp";

template <class T>
Grid2DIterator<T>::Grid2DIterator(Grid2D<T> const& grid)
    : Grid2D<T>(grid, typename Grid2D<T>::BorrowCells()), _current(this->_first_element),
      _row_start(this->_first_element), _i(0), _j(0)
{
}

template <class T>
Grid2DIterator<T>::~Grid2DIterator()
{
  // The cells belong to the walked grid.
  this->_owner = false;
}

template <class T>
Grid2DIterator<T>& Grid2DIterator<T>::locate(QV_int const& in_x, QV_int const& in_y)
{
  QV_ASSERT_AT(in_x >= 0, "in_x >= 0", GRID2D_ITERATOR_SOURCE, __LINE__);
  QV_ASSERT_AT(in_x < this->_nx, "in_x < this->_nx", GRID2D_ITERATOR_SOURCE, __LINE__);
  QV_ASSERT_AT(in_y >= 0, "in_y >= 0", GRID2D_ITERATOR_SOURCE, __LINE__);
  QV_ASSERT_AT(in_y < this->_ny, "in_y < this->_ny", GRID2D_ITERATOR_SOURCE, __LINE__);
  _j = in_y;
  _row_start = this->_first_element + static_cast<std::size_t>(this->_nx) * in_y;
  _i = in_x;
  _current = _row_start + in_x;
  return *this;
}

template <class T>
bool Grid2DIterator<T>::move_left()
{
  if (!(_i > 0)) return false;
  --_current;
  --_i;
  return true;
}

template <class T>
bool Grid2DIterator<T>::move_right()
{
  if (_i + 1 == this->_nx) return false;
  ++_current;
  ++_i;
  return true;
}

template <class T>
bool Grid2DIterator<T>::move_bottom()
{
  if (!(_j > 0)) return false;
  _current -= this->_nx;
  _row_start -= this->_nx;
  --_j;
  return true;
}

template <class T>
bool Grid2DIterator<T>::move_top()
{
  if (_j + 1 == this->_ny) return false;
  _current += this->_nx;
  _row_start += this->_nx;
  ++_j;
  return true;
}

template <class T>
void Grid2DIterator<T>::move_left_most()
{
  _current = _row_start;
  _i = 0;
}

template <class T>
T* Grid2DIterator<T>::current_position() const
{
  return _current;
}
