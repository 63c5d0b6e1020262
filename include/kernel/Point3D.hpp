#pragma once
// Point3D: a Point2D with an elevation; a position or a displacement in space.
//
// A plain value type: owns its three coordinates, borrows nothing. x and y in metres in the
// caller's frame, z (elevation) in metres (relative or geographic, as the caller works). No
// coordinate is validated and no operation fails (see Point2D).
//
// There is no default constructor: every construction gives all coordinates or copies a point.
// Operators mean the same as for Point2D, over three coordinates. Passing a Point3D where a
// Point2D is expected uses its x and y only.

#include <iosfwd>
#include <string>

#include "Point2D.hpp"

class Point3D : public Point2D {
public:
  Point3D(QV_real const& x, QV_real const& y, QV_real const& z) : Point2D(x, y), _z(z) {}
  // (p.x, p.y, 0). Explicit: an elevation is never made up silently.
  explicit Point3D(Point2D const& p) : Point2D(p), _z(0) {}
  // (p.x, p.y, z)
  Point3D(Point2D const& p, QV_real const& z) : Point2D(p), _z(z) {}
  Point3D(Point3D const& p) = default;
  Point3D& operator=(Point3D const& p) = default;
  // Copies x and y from p and keeps its own z.
  Point3D& operator=(Point2D const& p);
  ~Point3D() override = default;

  QV_real get_elevation() const { return _z; }
  void set_elevation(QV_real const& z) { _z = z; }

  // Sets the three coordinates; returns the point.
  Point3D& reset(QV_real const& x, QV_real const& y, QV_real const& z);

  // Horizontal distance to p (m, >= 0), z ignored.
  QV_real distance2D(Point2D const& p) const;
  // Distance in space to q (m, >= 0).
  QV_real distance(Point3D const& q) const;
  // x·q.x + y·q.y + z·q.z
  QV_real scalar(Point3D const& q) const;
  // The cross product (y·q.z − z·q.y, z·q.x − x·q.z, x·q.y − y·q.x).
  Point3D vectorial(Point3D const& q) const;

  Point3D& operator+=(Point3D const& q);
  Point3D& operator-=(Point3D const& q);
  Point3D& operator*=(QV_real const& s);
  Point3D& operator/=(QV_real const& s);

  // Exact comparison of the three coordinates.
  bool operator==(Point3D const& q) const;
  bool operator!=(Point3D const& q) const;

  // The text x, blank, y, blank, z in the default stream format (6 significant digits).
  std::string debug() const;

protected:
  QV_real _z;

  friend std::istream& operator>>(std::istream& is, Point3D& p);
};

// x² + y² + z²
QV_real sqnorm(Point3D const& p);
// √(x² + y² + z²)
QV_real lgth(Point3D const& p);

Point3D operator-(Point3D const& p);
Point3D operator+(Point3D const& p, Point3D const& q);
Point3D operator-(Point3D const& p, Point3D const& q);
// Component-wise product and quotient.
Point3D operator*(Point3D const& p, Point3D const& q);
Point3D operator/(Point3D const& p, Point3D const& q);
Point3D operator*(Point3D const& p, QV_real const& s);
Point3D operator*(QV_real const& s, Point3D const& p);
Point3D operator/(Point3D const& p, QV_real const& s);
// Also every coordinate of p divided by s, as p / s.
Point3D operator/(QV_real const& s, Point3D const& p);

// Writes debug(), nothing else.
std::ostream& operator<<(std::ostream& os, Point3D const& p);
// Reads x, y, then z with the stream's own extraction of doubles.
std::istream& operator>>(std::istream& is, Point3D& p);
