#pragma once
// Vector2D: a Point2D used where a direction is meant; it only adds normalisation.
//
// A plain value type: owns its two components (m, or no unit for a unit direction), borrows
// nothing. Nothing is validated and nothing fails.

#include "Point2D.hpp"

class Vector2D : public Point2D {
public:
  Vector2D(Point2D const& p) : Point2D(p) {}
  Vector2D(Vector2D const& v) = default;
  Vector2D(double x, double y) : Point2D(x, y) {}
  Vector2D& operator=(Vector2D const& v) = default;
  ~Vector2D() override = default;

  // Divides both components by the length when the length exceeds QV_EPSILON (1e-06); a vector
  // of length 1e-06 or less (the null vector included) is left unchanged, never flagged.
  // Returns a copy of the vector as it then is.
  Vector2D normalize();
  // The normalised copy (same rule); the vector itself is unchanged.
  Vector2D normalize() const;
};
