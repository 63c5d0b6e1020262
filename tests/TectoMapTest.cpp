/*
 * Builds maps through several constructor forms and checks node count and fill: 1e30 when no value
 * is given, otherwise that value.
 */
#include <gtest/gtest.h>

#include "TectoMap.hpp"

TEST(TectoMap, ConstructorsGiveTheirGeometryAndValue)
{
  EXPECT_EQ(TectoMap().get_values(), RealList(4, 1e30));
  EXPECT_EQ(TectoMap(1., 1., 3, 1).get_values(), RealList(3, 1e30));
  EXPECT_EQ(TectoMap(1., 1., 3, 1, 0., 0., -0.5).get_nb_negative(), 3);
  const GridParams geometry(2., 2., 2, 3);
  EXPECT_EQ(TectoMap(geometry).get_values(), RealList(6, 1e30));
  EXPECT_EQ(TectoMap(geometry, 1.).get_nb_positive(), 6);
}
