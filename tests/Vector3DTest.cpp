/*
 * Checks the scaling of space vectors to length 1 and their construction from plane and space
 * points.
 */
#include <gtest/gtest.h>

#include "Vector3D.hpp"

TEST(Vector3D, NormalizeDividesByTheLengthAboveEpsilonOnly)
{
  Vector3D v(1, 2, 2);  // length 3
  v.normalize();
  EXPECT_DOUBLE_EQ(v.get_abscissa(), 1.0 / 3);
  EXPECT_DOUBLE_EQ(v.get_ordinate(), 2.0 / 3);
  EXPECT_DOUBLE_EQ(v.get_elevation(), 2.0 / 3);
  // The length equals the limit 1e-6 and is not above it, so the vector is kept.
  Vector3D tiny(0, 0, 1e-6);
  tiny.normalize();
  EXPECT_EQ(tiny, Point3D(0, 0, 1e-6));
  Vector3D null(0, 0, 0);
  null.normalize();
  EXPECT_EQ(null, Point3D(0, 0, 0));
}

TEST(Vector3D, ConstructionFromPlaneAndSpacePoints)
{
  // Plane points and vectors get elevation 0.
  EXPECT_EQ(Vector3D(Point2D(1, 2)), Point3D(1, 2, 0));
  EXPECT_EQ(Vector3D(Vector2D(1, 2)), Point3D(1, 2, 0));
  EXPECT_EQ(Vector3D(Point3D(1, 2, 3)), Point3D(1, 2, 3));
  Vector3D v(0, 0, 0);
  v = Vector3D(4, 5, 6);
  EXPECT_EQ(v, Point3D(4, 5, 6));
}
