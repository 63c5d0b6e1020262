// Plane point arithmetic.
//
// Notation: (x, y) the point, (cx, cy) a rotation centre, dx = x − cx, dy = y − cy, a an angle in
// radians counter-clockwise from +x, c = cos a, s = sin a.

#include "Point2D.hpp"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "QvMath.hpp"

Point2D& Point2D::reset(QV_real const& x, QV_real const& y)
{
  _x = x;
  _y = y;
  return *this;
}

QV_real Point2D::distance(Point2D const& p) const
{
  const QV_real dx = p._x - _x;
  const QV_real dy = p._y - _y;
  return std::sqrt(dx * dx + dy * dy);
}

QV_real Point2D::scalar(Point2D const& p) const { return _x * p._x + _y * p._y; }

QV_real Point2D::vectorial(Point2D const& p) const { return _x * p._y - _y * p._x; }

Point2D& Point2D::transform(Point2D const& translate, Point2D const& dilate, bool do_round)
{
  _x = (_x + translate._x) * dilate._x;
  _y = (_y + translate._y) * dilate._y;
  if (do_round) {
    // Halves away from zero (2.5 -> 3, -2.5 -> -3); unlike adding 0.5, 0.49999999999999994 stays 0.
    _x = qv_round(_x);
    _y = qv_round(_y);
  }
  return *this;
}

Point2D& Point2D::rotate_half_pi()
{
  const QV_real x = _x;
  _x = -_y;
  _y = x;
  return *this;
}

Point2D& Point2D::rotate_pi()
{
  _x = -_x;
  _y = -_y;
  return *this;
}

Point2D& Point2D::rotate(Point2D const& centre, QV_real const& angle)
{
  return rotate(centre, std::cos(angle), std::sin(angle));
}

// Counter-clockwise: x' = cx + dx·c − dy·s, y' = cy + dx·s + dy·c.
Point2D& Point2D::rotate(Point2D const& centre, QV_real const& cos, QV_real const& sin)
{
  const QV_real dx = _x - centre._x;
  const QV_real dy = _y - centre._y;
  _x = centre._x + dx * cos - dy * sin;
  _y = centre._y + dx * sin + dy * cos;
  return *this;
}

Point2D& Point2D::rotate_inv(Point2D const& centre, QV_real const& angle)
{
  return rotate_inv(centre, std::cos(angle), std::sin(angle));
}

// Clockwise: the rotation by −a, whose cosine is c and sine −s, so x' = cx + dx·c + dy·s,
// y' = cy − dx·s + dy·c (negating s is exact: the same bits as writing these out).
Point2D& Point2D::rotate_inv(Point2D const& centre, QV_real const& cos, QV_real const& sin)
{
  return rotate(centre, cos, -sin);
}

Point2D& Point2D::operator+=(Point2D const& p)
{
  _x += p._x;
  _y += p._y;
  return *this;
}

Point2D& Point2D::operator-=(Point2D const& p)
{
  _x -= p._x;
  _y -= p._y;
  return *this;
}

Point2D& Point2D::operator*=(QV_real const& s)
{
  _x *= s;
  _y *= s;
  return *this;
}

Point2D& Point2D::operator/=(QV_real const& s)
{
  _x /= s;
  _y /= s;
  return *this;
}

bool Point2D::operator==(Point2D const& p) const { return _x == p._x && _y == p._y; }

bool Point2D::operator!=(Point2D const& p) const { return !(*this == p); }

std::string Point2D::debug() const
{
  std::ostringstream os;
  os << _x << ' ' << _y;
  return os.str();
}

QV_real sqnorm(Point2D const& p)
{
  return p.get_abscissa() * p.get_abscissa() + p.get_ordinate() * p.get_ordinate();
}

QV_real lgth(Point2D const& p) { return std::sqrt(sqnorm(p)); }

QV_real arc_tan(Point2D const& p) { return std::atan2(p.get_ordinate(), p.get_abscissa()); }

Point2D operator-(Point2D const& p) { return Point2D(-p.get_abscissa(), -p.get_ordinate()); }

Point2D operator+(Point2D const& p, Point2D const& q)
{
  return Point2D(p.get_abscissa() + q.get_abscissa(), p.get_ordinate() + q.get_ordinate());
}

Point2D operator-(Point2D const& p, Point2D const& q)
{
  return Point2D(p.get_abscissa() - q.get_abscissa(), p.get_ordinate() - q.get_ordinate());
}

Point2D operator*(Point2D const& p, Point2D const& q)
{
  return Point2D(p.get_abscissa() * q.get_abscissa(), p.get_ordinate() * q.get_ordinate());
}

Point2D operator/(Point2D const& p, Point2D const& q)
{
  return Point2D(p.get_abscissa() / q.get_abscissa(), p.get_ordinate() / q.get_ordinate());
}

Point2D operator*(Point2D const& p, QV_real const& s)
{
  return Point2D(p.get_abscissa() * s, p.get_ordinate() * s);
}

Point2D operator*(QV_real const& s, Point2D const& p) { return p * s; }

Point2D operator/(Point2D const& p, QV_real const& s)
{
  return Point2D(p.get_abscissa() / s, p.get_ordinate() / s);
}

Point2D operator/(QV_real const& s, Point2D const& p) { return p / s; }

std::ostream& operator<<(std::ostream& os, Point2D const& p) { return os << p.debug(); }

std::istream& operator>>(std::istream& is, Point2D& p) { return is >> p._x >> p._y; }
