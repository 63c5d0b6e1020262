// Implementation of the grid template, included by include/kernel/Grid2D.hpp.

#include <cstddef>

#include "Invariant.hpp"

// The file invariant messages name, whatever path the compiler reached it by.
inline constexpr const char* GRID2D_SOURCE = "src/kernel/Grid2D.tpp";

template <class T>
Grid2D<T>::Grid2D(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                  QV_real const& ox, QV_real const& oy, QV_int const& refine)
    : Grid2DGeom(dx, dy, nx, ny, ox, oy, refine), _first_element(nullptr), _owner(true)
{
  _first_element = make_cells(_nx, _ny);
}

template <class T>
Grid2D<T>::Grid2D(Grid2D const& grid, BorrowCells)
    : Grid2DGeom(grid), _first_element(grid._first_element), _owner(false)
{
}

template <class T>
Grid2D<T>::~Grid2D()
{
  if (_owner && _first_element != nullptr) {
    delete[] _first_element;
    _first_element = nullptr;
  }
}

template <class T>
T* Grid2D<T>::make_cells(QV_int nx, QV_int ny)
{
  const std::size_t count =
      (nx > 0 && ny > 0) ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  return new T[count];
}

template <class T>
T& Grid2D<T>::getObject(int i, int j) const
{
  return *pointer(i, j);
}

template <class T>
T* Grid2D<T>::pointer(int i, int j) const
{
  QV_ASSERT_AT(_first_element != nullptr, "_first_element != NULL", GRID2D_SOURCE, __LINE__);
  QV_ASSERT_AT(i >= 0, "i >= 0", GRID2D_SOURCE, __LINE__);
  QV_ASSERT_AT(j >= 0, "j >= 0", GRID2D_SOURCE, __LINE__);
  QV_ASSERT_AT(i < _nx, "i < _nx", GRID2D_SOURCE, __LINE__);
  QV_ASSERT_AT(j < _ny, "j < _ny", GRID2D_SOURCE, __LINE__);
  return _first_element + (static_cast<std::size_t>(i) + static_cast<std::size_t>(_nx) * j);
}

template <class T>
void Grid2D<T>::initialize(T const& value) const
{
  QV_ASSERT_AT(_first_element != nullptr, "_first_element != NULL", GRID2D_SOURCE, __LINE__);
  if (_nx <= 0 || _ny <= 0) return;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);
  for (std::size_t k = 0; k < count; ++k) _first_element[k] = value;
}

template <class T>
void Grid2D<T>::reset(GridParams const& grid)
{
  const bool same_counts = grid.getNx() == _nx && grid.getNy() == _ny;
  // Cells sized for the old counts would be indexed out of bounds under the new ones: replace
  // them. A view borrows its cells and cannot replace them.
  if (!same_counts) QV_ASSERT_AT(_owner, "_owner", GRID2D_SOURCE, __LINE__);
  T* cells = same_counts ? nullptr : make_cells(grid.getNx(), grid.getNy());
  Grid2DGeom::reset(grid);
  if (same_counts) return;
  delete[] _first_element;
  _first_element = cells;
}

template <class T>
void Grid2D<T>::reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                      QV_real const& ox, QV_real const& oy)
{
  GridParams geometry(*this);
  geometry.reset(dx, dy, nx, ny, ox, oy);
  reset(geometry);
}

template <class T>
void Grid2D<T>::reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                      QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                      QV_real const& oz)
{
  GridParams geometry(*this);
  geometry.reset(dx, dy, dz, nx, ny, nz, ox, oy, oz);
  reset(geometry);
}
