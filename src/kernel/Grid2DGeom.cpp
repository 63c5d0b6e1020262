#include "Grid2DGeom.hpp"

#include <cstdint>

#include "Invariant.hpp"
#include "QvConstants.hpp"

Grid2DGeom::Grid2DGeom(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                       QV_real const& ox, QV_real const& oy, QV_int const& refine)
    : GridParams()
{
  QV_ASSERT_IN(dx != 0, "src/kernel/Grid2DGeom.cpp");
  QV_ASSERT_IN(dy != 0, "src/kernel/Grid2DGeom.cpp");
  QV_ASSERT_IN(nx > 0, "src/kernel/Grid2DGeom.cpp");
  QV_ASSERT_IN(ny > 0, "src/kernel/Grid2DGeom.cpp");
  // A refinement below 1 would give zero or negative counts, and too large a one would overflow
  // them: both would later size or index the cells wrongly.
  QV_ASSERT_IN(refine > 0, "src/kernel/Grid2DGeom.cpp");
  const std::int64_t refined_nx = static_cast<std::int64_t>(nx) * refine;
  const std::int64_t refined_ny = static_cast<std::int64_t>(ny) * refine;
  QV_ASSERT_IN(refined_nx <= QV_MAX_INT_VALUE && refined_ny <= QV_MAX_INT_VALUE,
               "src/kernel/Grid2DGeom.cpp");
  reset(dx / refine, dy / refine, static_cast<QV_int>(refined_nx), static_cast<QV_int>(refined_ny),
        ox, oy);
}

bool Grid2DGeom::operator==(Grid2DGeom const& geom) const { return isCompatibleWith(geom, true); }

bool Grid2DGeom::is_on_grid_on_the_way(Point2D const& point, Vector2D const& vector) const
{
  QV_ASSERT_IN(vector.get_abscissa() != 0 || vector.get_ordinate() != 0,
               "src/kernel/Grid2DGeom.cpp");
  const QV_real x = point.get_abscissa();
  const QV_real y = point.get_ordinate();
  // Backward along an axis: the node itself must exist; forward (or still): the next one must.
  if (vector.get_abscissa() < 0 && !(x >= 0 && x < _nx)) return false;
  if (vector.get_ordinate() < 0 && !(y >= 0 && y < _ny)) return false;
  if (vector.get_abscissa() >= 0 && !(x >= -1 && x < _nx - 1)) return false;
  if (vector.get_ordinate() >= 0 && !(y >= -1 && y < _ny - 1)) return false;
  return true;
}
