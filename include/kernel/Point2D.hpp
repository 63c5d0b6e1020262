#pragma once
// Point2D: a point of the plane, used both as a position and as a displacement.
//
// A plain value type: it owns its two coordinates and nothing else, and borrows nothing. Copied,
// assigned and returned by value everywhere.
//
// Quantities: x (abscissa) and y (ordinate) in metres, in whatever frame the caller works in
// (geographic, relative or grid; see GridParams). Angles are radians, counter-clockwise from +x.
// No coordinate is ever validated: infinities, NaN and the undefined real 1e30 pass through every
// operation like any other number (a division by zero gives infinities or NaN, no error). No
// operation fails.
//
// The free functions sqnorm, lgth and arc_tan and the arithmetic operators complete the type.

#include <iosfwd>
#include <string>

#include "QvTypes.hpp"

class Point2D {
public:
  // The point (x, y); both default to 0. Explicit: a lone real never turns into a point.
  explicit Point2D(QV_real const& x = 0, QV_real const& y = 0) : _x(x), _y(y) {}
  Point2D(Point2D const& p) = default;
  Point2D& operator=(Point2D const& p) = default;
  virtual ~Point2D() = default;

  QV_real get_abscissa() const { return _x; }
  void set_abscissa(QV_real const& x) { _x = x; }
  QV_real get_ordinate() const { return _y; }
  void set_ordinate(QV_real const& y) { _y = y; }

  // Sets both coordinates; returns the point.
  Point2D& reset(QV_real const& x = 0, QV_real const& y = 0);

  // Euclidean distance to p (m, >= 0).
  QV_real distance(Point2D const& p) const;
  // Dot product x·p.x + y·p.y.
  QV_real scalar(Point2D const& p) const;
  // z component of the cross product, x·p.y − y·p.x: positive when p lies counter-clockwise of
  // this point seen as a vector.
  QV_real vectorial(Point2D const& p) const;

  // In place, then returns the point: translation first, then dilation, component by component:
  // x = (x + translate.x)·dilate.x, y = (y + translate.y)·dilate.y; with do_round each coordinate
  // is then rounded to the nearest whole number, halves away from zero (it stays a double).
  Point2D& transform(Point2D const& translate, Point2D const& dilate, bool do_round = false);

  // Quarter turn counter-clockwise about the frame origin: (x, y) becomes (−y, x).
  Point2D& rotate_half_pi();
  // Half turn about the frame origin: (x, y) becomes (−x, −y).
  Point2D& rotate_pi();
  // Counter-clockwise rotation by angle (radians) about centre.
  Point2D& rotate(Point2D const& centre, QV_real const& angle);
  // The same with the cosine and sine of the angle given; they are used as they are (their
  // squares need not add up to 1), so callers turning many points precompute them.
  Point2D& rotate(Point2D const& centre, QV_real const& cos, QV_real const& sin);
  // Clockwise rotation by angle (radians) about centre: the inverse of rotate(centre, angle).
  Point2D& rotate_inv(Point2D const& centre, QV_real const& angle);
  Point2D& rotate_inv(Point2D const& centre, QV_real const& cos, QV_real const& sin);

  // Component-wise; each returns the point.
  Point2D& operator+=(Point2D const& p);
  Point2D& operator-=(Point2D const& p);
  Point2D& operator*=(QV_real const& s);
  Point2D& operator/=(QV_real const& s);

  // Exact comparison of both coordinates, no tolerance (a NaN coordinate is never equal).
  bool operator==(Point2D const& p) const;
  bool operator!=(Point2D const& p) const;

  // The text x, one blank, y, each in the default stream format (6 significant digits),
  // whatever the formatting of the stream it will be written to. No line end.
  std::string debug() const;

protected:
  QV_real _x;
  QV_real _y;

  friend std::istream& operator>>(std::istream& is, Point2D& p);
};

// x² + y²
QV_real sqnorm(Point2D const& p);
// √(x² + y²)
QV_real lgth(Point2D const& p);
// atan2(y, x): the direction of p in radians, counter-clockwise from +x, in [−π, π].
QV_real arc_tan(Point2D const& p);

Point2D operator-(Point2D const& p);
Point2D operator+(Point2D const& p, Point2D const& q);
Point2D operator-(Point2D const& p, Point2D const& q);
// Component-wise product and quotient (not a dot product).
Point2D operator*(Point2D const& p, Point2D const& q);
Point2D operator/(Point2D const& p, Point2D const& q);
Point2D operator*(Point2D const& p, QV_real const& s);
Point2D operator*(QV_real const& s, Point2D const& p);
Point2D operator/(Point2D const& p, QV_real const& s);
// Also every coordinate of p divided by s (the same as p / s, not s divided by each coordinate).
Point2D operator/(QV_real const& s, Point2D const& p);

// Writes debug(), nothing else.
std::ostream& operator<<(std::ostream& os, Point2D const& p);
// Reads x, then y, with the stream's own extraction of doubles.
std::istream& operator>>(std::istream& is, Point2D& p);
