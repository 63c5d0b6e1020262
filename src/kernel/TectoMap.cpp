/*
 * Builds a grid of reals by passing each constructor's arguments unchanged to the matching
 * GridReal constructor; no state is added here.
 */
#include "TectoMap.hpp"

TectoMap::TectoMap() : GridReal() {}

TectoMap::TectoMap(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                   QV_real const& ox, QV_real const& oy, QV_real const& value)
    : GridReal(dx, dy, nx, ny, ox, oy, value)
{
}

TectoMap::TectoMap(GridParams const& grid) : GridReal(grid) {}

TectoMap::TectoMap(GridParams const& grid, QV_real const& value) : GridReal(grid, value) {}

TectoMap::~TectoMap() = default;
