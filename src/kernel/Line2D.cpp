// Line measures. Notation: o the origin, d the direction, |d|² = _norm, × the z component of
// the cross product (Point2D::vectorial), · the dot product.

#include "Line2D.hpp"

#include <cmath>

#include "Invariant.hpp"
#include "QvConstants.hpp"

Line2D::Line2D(Point2D const& p1, Point2D const& p2) : _norm(0) { reset(p1, p2); }

Line2D::Line2D(Point2D const& p, Vector2D const& v) : _norm(0) { reset(p, v); }

void Line2D::reset(Point2D const& p1, Point2D const& p2) { reset(p1, Vector2D(p2 - p1)); }

void Line2D::reset(Point2D const& p, Vector2D const& v)
{
  _origin = p;
  _direction = v;
  _norm = sqnorm(_direction);
  // The squared length is tested: a direction of length 0.001 or less is refused.
  QV_ASSERT_IN(_norm > QV_EPSILON, "src/kernel/Line2D.cpp");
}

// |d × (p − o)| / |d|: the area of the parallelogram over the base length.
QV_real Line2D::distance(Point2D const& p) const
{
  return std::fabs(_direction.vectorial(p - _origin)) / std::sqrt(_norm);
}

// Lines o1 + t·d1 and o2 + u·d2 meet where (o1 + t·d1 − o2) × d2 = 0, hence with w = o2 − o1 and
// k = d2 × d1: t = (d2 × w) / k.
bool Line2D::intersection(Line2D const& other, Point2D& out) const
{
  const Point2D w = other._origin - _origin;
  const QV_real k = other._direction.vectorial(_direction);
  // Parallel or identical lines: no single crossing point.
  if (k == 0) return false;
  const QV_real t = other._direction.vectorial(w) / k;
  out = _origin + t * _direction;
  return true;
}

// o + d·(d · (p − o)) / |d|²
Point2D Line2D::projection(Point2D const& p) const
{
  return _origin + _direction * (_direction.scalar(p - _origin) / _norm);
}
