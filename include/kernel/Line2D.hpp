#pragma once
// Line2D: an infinite straight line of the plane, given by a point and a direction.
//
// A plain value type: owns its origin, its direction (not normalised) and the squared length of
// that direction; borrows nothing. Coordinates in metres in the caller's frame.
//
// Invariant: once set, the squared direction length exceeds QV_EPSILON (1e-06), so the
// direction is longer than 0.001. Setting a shorter direction throws "_norm > QV_EPSILON"
// (src/kernel/Line2D.cpp); a failing reset has already stored the new origin and direction.
// Nothing else fails; there is no tolerance anywhere else (nearly parallel lines give far
// crossing points).

#include "Point2D.hpp"
#include "Vector2D.hpp"

class Line2D {
public:
  // Origin p1, direction p2 − p1.
  Line2D(Point2D const& p1, Point2D const& p2);
  // Origin p, direction v.
  Line2D(Point2D const& p, Vector2D const& v);
  Line2D(Line2D const& line) = default;
  Line2D& operator=(Line2D const& line) = default;
  virtual ~Line2D() = default;

  void reset(Point2D const& p1, Point2D const& p2);
  void reset(Point2D const& p, Vector2D const& v);

  // Distance from p to the line (m, >= 0).
  QV_real distance(Point2D const& p) const;
  // False when the lines are parallel or the same line (out untouched); otherwise true with the
  // crossing point in out.
  bool intersection(Line2D const& other, Point2D& out) const;
  // The orthogonal projection of p on the line.
  Point2D projection(Point2D const& p) const;

private:
  Point2D _origin;
  Point2D _direction;
  QV_real _norm;  // squared length of _direction (m²), > QV_EPSILON
};
