// Point arithmetic in space. Notation: (x, y, z) the point, q another point.

#include "Point3D.hpp"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

// Arithmetic on points in space, layered on the plane point that the type derives from. Compound
// operators let the plane part handle x and y and then treat z themselves; sums, differences and
// scalings by a real apply them to a copy of the operand. Lengths come from sqnorm, and distance
// is the length of a difference.
Point3D& Point3D::operator=(Point2D const& p)
{
  // Only x and y are assigned; the elevation keeps its value.
  Point2D::operator=(p);
  return *this;
}

Point3D& Point3D::reset(QV_real const& x, QV_real const& y, QV_real const& z)
{
  _x = x;
  _y = y;
  _z = z;
  return *this;
}

QV_real Point3D::distance2D(Point2D const& p) const { return Point2D::distance(p); }

QV_real Point3D::distance(Point3D const& q) const { return lgth(q - *this); }

QV_real Point3D::scalar(Point3D const& q) const { return _x * q._x + _y * q._y + _z * q._z; }

Point3D Point3D::vectorial(Point3D const& q) const
{
  // Cross product, at right angles to both operands: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and
  // swapping the operands flips the sign.
  return Point3D(_y * q._z - _z * q._y, _z * q._x - _x * q._z, _x * q._y - _y * q._x);
}

Point3D& Point3D::operator+=(Point3D const& q)
{
  Point2D::operator+=(q);
  _z += q._z;
  return *this;
}

Point3D& Point3D::operator-=(Point3D const& q)
{
  Point2D::operator-=(q);
  _z -= q._z;
  return *this;
}

Point3D& Point3D::operator*=(QV_real const& s)
{
  Point2D::operator*=(s);
  _z *= s;
  return *this;
}

Point3D& Point3D::operator/=(QV_real const& s)
{
  Point2D::operator/=(s);
  _z /= s;
  return *this;
}

bool Point3D::operator==(Point3D const& q) const { return Point2D::operator==(q) && _z == q._z; }

bool Point3D::operator!=(Point3D const& q) const { return !(*this == q); }

std::string Point3D::debug() const
{
  std::ostringstream os;
  os << _x << ' ' << _y << ' ' << _z;
  return os.str();
}

QV_real sqnorm(Point3D const& p)
{
  const QV_real z = p.get_elevation();
  // The cast selects the plane overload; without it the call would resolve to this function and
  // recurse without end.
  return sqnorm(static_cast<Point2D const&>(p)) + z * z;
}

QV_real lgth(Point3D const& p) { return std::sqrt(sqnorm(p)); }

Point3D operator-(Point3D const& p) { return Point3D(-static_cast<Point2D const&>(p), -p.get_elevation()); }

Point3D operator+(Point3D const& p, Point3D const& q) { return Point3D(p) += q; }

Point3D operator-(Point3D const& p, Point3D const& q) { return Point3D(p) -= q; }

Point3D operator*(Point3D const& p, Point3D const& q)
{
  // Coordinate by coordinate, not a dot or cross product: (1, 2, 3) * (4, 5, 6) gives (4, 10, 18).
  return Point3D(static_cast<Point2D const&>(p) * static_cast<Point2D const&>(q),
                 p.get_elevation() * q.get_elevation());
}

Point3D operator/(Point3D const& p, Point3D const& q)
{
  return Point3D(static_cast<Point2D const&>(p) / static_cast<Point2D const&>(q),
                 p.get_elevation() / q.get_elevation());
}

Point3D operator*(Point3D const& p, QV_real const& s) { return Point3D(p) *= s; }

Point3D operator*(QV_real const& s, Point3D const& p) { return Point3D(p) *= s; }

Point3D operator/(Point3D const& p, QV_real const& s) { return Point3D(p) /= s; }

Point3D operator/(QV_real const& s, Point3D const& p) { return Point3D(p) /= s; }

std::ostream& operator<<(std::ostream& os, Point3D const& p) { return os << p.debug(); }

// Takes the order debug() writes. A failure part way leaves the coordinates already read replaced.
std::istream& operator>>(std::istream& is, Point3D& p) { return is >> p._x >> p._y >> p._z; }
