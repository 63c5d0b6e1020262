// Grid geometry and frame conversions.
//
// Notation: (X, Y, Z) geographic, (x, y, z) relative, (gx, gy) grid coordinates; L = (Lx, Ly, Lz)
// the location; θ the rotation in degrees, θ' = θ·QV_PI/180 in radians, c = cos θ', s = sin θ'
// (counter-clockwise positive); (ox, oy) the origin and dx, dy the lags.

#include "GridParams.hpp"

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"

namespace {

// The expression of the node-count invariant with the counts it was given:
// "nx >= 1 && ny >= 1 && nz >= 1 (nx = <nx>, ny = <ny>, nz = <nz>)".
std::string gridparams_counts_text(QV_int nx, QV_int ny, QV_int nz)
{
  std::ostringstream text;
  text << "nx >= 1 && ny >= 1 && nz >= 1 (nx = " << nx << ", ny = " << ny << ", nz = " << nz
       << ")";
  return text.str();
}

// The expression of the finite-geometry invariant with the values it was given, for example
// "dx, dy, dz, ox, oy, oz finite (dx = nan, dy = 1, dz = 1e+30, ox = 0, oy = 0, oz = 0)".
std::string gridparams_finite_text(char const* names, std::initializer_list<char const*> labels,
                                   std::initializer_list<QV_real> values)
{
  std::ostringstream text;
  text << names << " finite (";
  auto label = labels.begin();
  for (auto value = values.begin(); value != values.end(); ++value, ++label)
    text << (value == values.begin() ? "" : ", ") << *label << " = " << *value;
  text << ")";
  return text.str();
}

bool all_finite(std::initializer_list<QV_real> values)
{
  for (QV_real value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

GridParams::GridParams()
    : _dx(1), _dy(1), _dz(QV_UNKNOWN_REAL_VALUE), _nx(2), _ny(2), _nz(1), _ox(0), _oy(0), _oz(0),
      _location(0, 0, 0), _rotation(0), _cos(1), _sin(0)
{
}

GridParams::GridParams(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                       QV_real const& ox, QV_real const& oy)
    : GridParams()
{
  reset(dx, dy, nx, ny, ox, oy);
}

GridParams::GridParams(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                       QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                       QV_real const& oz)
    : GridParams()
{
  reset(dx, dy, dz, nx, ny, nz, ox, oy, oz);
}

// The geometry part of grid only (a subclass argument is sliced), then the cached cosine and sine
// recomputed from the copied rotation rather than taken over.
void GridParams::reset(GridParams const& grid)
{
  GridParams::operator=(grid);
  cache_rotation();
}

void GridParams::reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                       QV_real const& ox, QV_real const& oy)
{
  reset(dx, dy, QV_UNKNOWN_REAL_VALUE, nx, ny, 1, ox, oy, 0);
}

void GridParams::reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                       QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                       QV_real const& oz)
{
  // A count below 1 gives a grid without a node to index and a node count (getNbNodes) of 0 or
  // below: refused, the geometry unchanged.
  if (!(nx >= 1 && ny >= 1 && nz >= 1))
    invariant_failure(gridparams_counts_text(nx, ny, nz).c_str(), "src/kernel/GridParams.cpp",
                      __LINE__);
  // A lag or an origin that is no number (NaN, infinite) places no node: every conversion would
  // give NaN, and a grid file written from it does not read back.
  if (!all_finite({dx, dy, dz, ox, oy, oz}))
    invariant_failure(gridparams_finite_text("dx, dy, dz, ox, oy, oz",
                                             {"dx", "dy", "dz", "ox", "oy", "oz"},
                                             {dx, dy, dz, ox, oy, oz})
                          .c_str(),
                      "src/kernel/GridParams.cpp", __LINE__);
  _dx = dx;
  _dy = dy;
  _dz = dz;
  _nx = nx;
  _ny = ny;
  _nz = nz;
  _ox = ox;
  _oy = oy;
  _oz = oz;
}

void GridParams::setLocation(QV_real const& x, QV_real const& y, QV_real const& z)
{
  check_location(x, y, z);
  _location.reset(x, y, z);
}

void GridParams::setLocation(Point3D const& location)
{
  check_location(location.get_abscissa(), location.get_ordinate(), location.get_elevation());
  _location = location;
}

void GridParams::setLocation(Point2D const& location)
{
  check_location(location.get_abscissa(), location.get_ordinate(), _location.get_elevation());
  _location.set_abscissa(location.get_abscissa());
  _location.set_ordinate(location.get_ordinate());
}

void GridParams::setRotation(QV_real const& rot)
{
  if (!std::isfinite(rot))
    invariant_failure(gridparams_finite_text("rotation", {"rotation"}, {rot}).c_str(),
                      "src/kernel/GridParams.cpp", __LINE__);
  _rotation = rot;
  cache_rotation();
}

void GridParams::check_location(QV_real x, QV_real y, QV_real z)
{
  if (!all_finite({x, y, z}))
    invariant_failure(gridparams_finite_text("x, y, z", {"x", "y", "z"}, {x, y, z}).c_str(),
                      "src/kernel/GridParams.cpp", __LINE__);
}

// θ' = θ·QV_PI/180, the product taken before the division.
void GridParams::cache_rotation()
{
  const QV_real radians = qv_deg2rad(_rotation);
  _cos = std::cos(radians);
  _sin = std::sin(radians);
}

std::int64_t GridParams::getNbNodes() const
{
  return static_cast<std::int64_t>(_nx) * static_cast<std::int64_t>(_ny) *
         static_cast<std::int64_t>(_nz);
}

QV_real GridParams::getLength() const { return (_nx - 1) * _dx; }

QV_real GridParams::getWidth() const { return (_ny - 1) * _dy; }

QV_real GridParams::getHeight() const
{
  return is3D() ? (_nz - 1) * _dz : QV_UNKNOWN_REAL_VALUE;
}

bool GridParams::is3D() const { return _nz >= 2 && _dz < QV_UNKNOWN_REAL_VALUE; }

bool GridParams::isCompatibleWith(GridParams const& grid, bool check_geo) const
{
  const bool same_lattice = _dx == grid._dx && _dy == grid._dy && _dz == grid._dz &&
                            _nx == grid._nx && _ny == grid._ny && _nz == grid._nz &&
                            _ox == grid._ox && _oy == grid._oy && _oz == grid._oz;
  if (!same_lattice || !check_geo) return same_lattice;
  return _location == grid._location && _rotation == grid._rotation;
}

void GridParams::getApexRel(Point2D& p1, Point2D& p2, Point2D& p3, Point2D& p4) const
{
  p1.reset(_ox - _dx / 2, _oy - _dy / 2);
  p2 = p1 + Point2D(0, _ny * _dy);
  p3 = p2 + Point2D(_nx * _dx, 0);
  p4 = p1 + Point2D(_nx * _dx, 0);
}

// Clockwise turn by θ' of the offset from L: x = c·u + s·v, y = −s·u + c·v, (u, v) = (X − Lx, Y − Ly).
Point2D& GridParams::geo2Rel(Point2D& point) const
{
  const QV_real u = point.get_abscissa() - _location.get_abscissa();
  const QV_real v = point.get_ordinate() - _location.get_ordinate();
  return point.reset(_cos * u + _sin * v, _cos * v - _sin * u);
}

Point3D& GridParams::geo2Rel(Point3D& point) const
{
  geo2Rel(static_cast<Point2D&>(point));
  point.set_elevation(point.get_elevation() - _location.get_elevation());
  return point;
}

// Counter-clockwise turn by θ', then L added: X = Lx + c·x − s·y, Y = Ly + s·x + c·y.
Point2D& GridParams::rel2Geo(Point2D& point) const
{
  const QV_real x = point.get_abscissa();
  const QV_real y = point.get_ordinate();
  return point.reset(_location.get_abscissa() + (_cos * x - _sin * y),
                     _location.get_ordinate() + (_sin * x + _cos * y));
}

Point3D& GridParams::rel2Geo(Point3D& point) const
{
  rel2Geo(static_cast<Point2D&>(point));
  point.set_elevation(point.get_elevation() + _location.get_elevation());
  return point;
}

// gx = (x − ox)·(1/dx), gy = (y − oy)·(1/dy); the reciprocals taken once.
Point2D& GridParams::rel2Grid(Point2D& point, bool round) const
{
  return point.transform(Point2D(-_ox, -_oy), Point2D(1 / _dx, 1 / _dy), round);
}

Point2D& GridParams::geo2Grid(Point2D& point, bool round) const
{
  return rel2Grid(geo2Rel(point), round);
}

// x = gx·dx + ox, y = gy·dy + oy.
Point2D& GridParams::grid2Rel(Point2D& point) const
{
  return point.reset(point.get_abscissa() * _dx + _ox, point.get_ordinate() * _dy + _oy);
}

Point2D GridParams::grid2Rel(QV_int const& ix, QV_int const& iy) const
{
  return Point2D(_ox + ix * _dx, _oy + iy * _dy);
}

Point2D GridParams::grid2Geo(QV_int const& ix, QV_int const& iy) const
{
  Point2D point = grid2Rel(ix, iy);
  return rel2Geo(point);
}

ConvexPolyedra2D& GridParams::rel2Grid(ConvexPolyedra2D& polygon) const
{
  polygon.transform(Point2D(-_ox, -_oy), Point2D(1 / _dx, 1 / _dy));
  return polygon;
}

// x = gx·dx + ox written as (gx + ox/dx)·dx, the translate-then-dilate form of the polygon
// transform, so that each vertex is rounded once.
ConvexPolyedra2D& GridParams::grid2Rel(ConvexPolyedra2D& polygon) const
{
  polygon.transform(Point2D(_ox / _dx, _oy / _dy), Point2D(_dx, _dy));
  return polygon;
}

bool GridParams::is_on_grid(Point2D const& point) const
{
  const QV_real x = point.get_abscissa();
  const QV_real y = point.get_ordinate();
  return x >= 0 && x <= _nx - 1 && y >= 0 && y <= _ny - 1;
}

bool GridParams::is_on_grid_nearest(Point2D const& point) const
{
  const QV_real x = point.get_abscissa();
  const QV_real y = point.get_ordinate();
  return x >= -0.5 && x <= _nx - 0.5 && y >= -0.5 && y <= _ny - 0.5;
}

std::ostream& operator<<(std::ostream& os, GridParams const& grid)
{
  if (grid.is3D()) {
    os << "3D Grid characteristics:"
       << "(dx,dy,dz)=(" << grid.getDx() << "," << grid.getDy() << "," << grid.getDz() << ") "
       << "(nx,ny,nz)=(" << grid.getNx() << "," << grid.getNy() << "," << grid.getNz() << ") "
       << "(ox,oy,oz)=(" << grid.getOx() << "," << grid.getOy() << "," << grid.getOz() << ") ";
  } else {
    os << "2D Grid characteristics:"
       << "(dx,dy)=(" << grid.getDx() << "," << grid.getDy() << ") "
       << "(nx,ny)=(" << grid.getNx() << "," << grid.getNy() << ") "
       << "(ox,oy)=(" << grid.getOx() << "," << grid.getOy() << ") ";
  }
  return os << "(location)=(" << grid.getLocation() << ") "
            << "(rotation)=(" << grid.getRotation() << ")";
}
