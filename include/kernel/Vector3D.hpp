#pragma once
// Vector3D: a Point3D used where a direction in space is meant; it only adds normalisation.
//
// A plain value type: owns its three components, borrows nothing. Nothing is validated and
// nothing fails.

#include "Point3D.hpp"
#include "Vector2D.hpp"

class Vector3D : public Point3D {
public:
  // (x, y, 0). Explicit, as for Point3D.
  explicit Vector3D(Point2D const& p) : Point3D(p, 0) {}
  explicit Vector3D(Vector2D const& v) : Point3D(v, 0) {}
  Vector3D(Point3D const& p) : Point3D(p) {}
  Vector3D(Vector3D const& v) = default;
  Vector3D(double const& x, double const& y, double const& z) : Point3D(x, y, z) {}
  Vector3D& operator=(Vector3D const& v) = default;
  ~Vector3D() override = default;

  // Divides the three components by the length when it exceeds QV_EPSILON (1e-06); a shorter
  // vector (the null vector included) is left unchanged.
  void normalize();
};
