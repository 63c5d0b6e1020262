/*
 * Constructs a real-valued grid whose dimensions, origin and initial value go straight to
 * GridReal, which does all the work.
 */
#include "Topo.hpp"

Topo::Topo() : GridReal() {}

Topo::Topo(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
           QV_real const& ox, QV_real const& oy, QV_real const& value)
    : GridReal(dx, dy, nx, ny, ox, oy, value)
{
}

Topo::Topo(GridParams const& grid) : GridReal(grid) {}

Topo::Topo(GridParams const& grid, QV_real const& value) : GridReal(grid, value) {}

Topo::~Topo() = default;
