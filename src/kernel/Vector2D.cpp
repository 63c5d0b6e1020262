#include "Vector2D.hpp"

#include "QvConstants.hpp"

Vector2D Vector2D::normalize()
{
  const QV_real length = lgth(*this);
  // Too short to carry a direction: kept as it is rather than blown up.
  if (length > QV_EPSILON) *this /= length;
  return *this;
}

Vector2D Vector2D::normalize() const
{
  Vector2D copy(*this);
  return copy.normalize();
}
