#include "Vector3D.hpp"

#include "QvConstants.hpp"

void Vector3D::normalize()
{
  const QV_real length = lgth(*this);
  // Too short to carry a direction: kept as it is rather than blown up.
  if (length > QV_EPSILON) *this /= length;
}
