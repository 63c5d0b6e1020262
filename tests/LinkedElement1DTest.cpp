// The linked element: a value with two links that only its owner keeps consistent.
#include <gtest/gtest.h>

#include "LinkedElement1D.hpp"
#include "Point3D.hpp"

TEST(LinkedElement1D, HoldsItsValueAndTwoLinks)
{
  using Element = LinkedElement1D<Point3D>;
  Element a(Point3D(1, 2, 3));
  EXPECT_EQ(static_cast<Point3D const&>(a), Point3D(1, 2, 3));
  EXPECT_EQ(a.prev(), nullptr);
  EXPECT_EQ(a.next(), nullptr);

  // Built between a and nothing: a is not told.
  Element b(Point3D(4, 5, 6), &a);
  EXPECT_EQ(b.prev(), &a);
  EXPECT_EQ(b.next(), nullptr);
  EXPECT_EQ(a.next(), nullptr);

  // Each setter sets its own link only.
  a.set_next(&b);
  EXPECT_EQ(a.next(), &b);
  EXPECT_EQ(b.prev(), &a);
  Element c(Point3D(7, 8, 9));
  c.set_prev(&b);
  EXPECT_EQ(b.next(), nullptr);
  b.set_next(&c);
  EXPECT_EQ(a.next()->next(), &c);
  EXPECT_EQ(c.prev()->prev(), &a);
}

TEST(LinkedElement1D, DestroyingAnElementLeavesItsNeighbours)
{
  using Element = LinkedElement1D<Point3D>;
  Element a(Point3D(0, 0, 0));
  Element c(Point3D(2, 0, 0));
  {
    Element b(Point3D(1, 0, 0), &a, &c);
    a.set_next(&b);
    c.set_prev(&b);
  }
  // The owner of the list relinks; the element itself did not touch a and c (their links are
  // compared, never followed).
  EXPECT_NE(a.next(), nullptr);
  EXPECT_NE(c.prev(), nullptr);
  EXPECT_EQ(a.prev(), nullptr);
  EXPECT_EQ(c.next(), nullptr);
}
