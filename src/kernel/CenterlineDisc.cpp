/*
 * Adds no behaviour to GridReal here: each constructor passes its arguments unchanged to a base
 * constructor, which does the work of building the grid.
 */
#include "CenterlineDisc.hpp"

CenterlineDisc::CenterlineDisc() : GridReal() {}

CenterlineDisc::CenterlineDisc(QV_real const& dx, QV_real const& dy, QV_int const& nx,
                               QV_int const& ny, QV_real const& ox, QV_real const& oy,
                               QV_real const& value)
    : GridReal(dx, dy, nx, ny, ox, oy, value)
{
}

CenterlineDisc::CenterlineDisc(GridParams const& grid) : GridReal(grid) {}

CenterlineDisc::~CenterlineDisc() = default;
