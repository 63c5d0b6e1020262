/*
 * Checks a column that stores its upper limit relative to a reference elevation, so that moving
 * the reference moves the geographic limit with it. The setters are also called through a base
 * reference, to show that a derived column can pass each one on to a second column.
 */
#include <gtest/gtest.h>

#include "VCollection.hpp"

namespace {

// A column that passes its elevation setters on, as a deposit pillar does with its well.
struct ForwardingColumn : VCollection {
  // Starts with reference 0 and must receive each change to stay in step with the outer column.
  VCollection forwarded{0};
  ForwardingColumn() : VCollection(0) {}
  void set_zul_rel(double z) override { VCollection::set_zul_rel(z); forwarded.set_zul_rel(z); }
  void set_zul_geo(double z) override { VCollection::set_zul_geo(z); forwarded.set_zul_geo(z); }
  void set_zref_geo(double z) override { VCollection::set_zref_geo(z); forwarded.set_zref_geo(z); }
};

}  // namespace

TEST(VCollection, NewColumn)
{
  const VCollection column(12.5);
  EXPECT_EQ(column._zbot, 12.5);
  EXPECT_EQ(column._ztop, 12.5);
  EXPECT_EQ(column._zref_geo, 0);
  // 1e30 stands for an upper limit that has not been set.
  EXPECT_EQ(column._zul_rel, 1e30);
  EXPECT_EQ(column._pos_rel, Point2D(0, 0));
  EXPECT_EQ(column._pos_geo, Point2D(0, 0));
}

TEST(VCollection, ElevationSetters)
{
  struct Step { const char* name; void (*apply)(VCollection&); double zref, zul_rel; };
  // Reference 100, upper limit given as 105 m geographic: 105 − 100 = 5 relative; a new
  // reference 90 keeps the 5, so the geographic upper limit becomes 95.
  const Step steps[] = {
      {"set_zref_geo(100)", [](VCollection& c) { c.set_zref_geo(100.0); }, 100, 1e30},
      {"set_zul_geo(105)", [](VCollection& c) { c.set_zul_geo(105.0); }, 100, 5},
      {"set_zref_geo(90)", [](VCollection& c) { c.set_zref_geo(90.0); }, 90, 5},
      {"set_zul_rel(-3)", [](VCollection& c) { c.set_zul_rel(-3.0); }, 90, -3},
  };
  // One column goes through all the steps, so each row depends on the rows before it.
  VCollection column(2);
  for (const Step& s : steps) {
    s.apply(column);
    EXPECT_EQ(column._zref_geo, s.zref) << s.name;
    EXPECT_EQ(column._zul_rel, s.zul_rel) << s.name;
    // The setters leave the bottom and the top of the column alone.
    EXPECT_EQ(column._zbot, 2) << s.name;
    EXPECT_EQ(column._ztop, 2) << s.name;
  }
  // The geographic limit is the sum: −3 + 90 = 87.
  EXPECT_EQ(column._zul_rel + column._zref_geo, 87);
}

TEST(VCollection, CopyAndSelfAssignment)
{
  VCollection column(1);
  column._pos_rel.reset(10, 20);
  column._pos_geo.reset(1010, 2020);
  column._ztop = 4;
  column.set_zref_geo(50);
  column.set_zul_rel(7);
  const VCollection copy(column);
  VCollection assigned(0);
  assigned = column;
  // Assigning through a reference makes source and target the same object, which must keep its
  // values.
  VCollection& self = column;
  column = self;
  const VCollection* const columns[] = {&copy, &assigned, &column};
  for (const VCollection* c : columns) {
    EXPECT_EQ(c->_pos_rel, Point2D(10, 20));
    EXPECT_EQ(c->_pos_geo, Point2D(1010, 2020));
    EXPECT_EQ(c->_zref_geo, 50);
    EXPECT_EQ(c->_zbot, 1);
    EXPECT_EQ(c->_ztop, 4);
    EXPECT_EQ(c->_zul_rel, 7);
  }
}

TEST(VCollection, SettersReachOverridesThroughTheBase)
{
  ForwardingColumn pillar;
  VCollection& base = pillar;
  base.set_zref_geo(100);
  // The reference has to reach the forwarded column first: with its own reference still 0 it would
  // store 105 instead of 5.
  base.set_zul_geo(105);
  EXPECT_EQ(pillar.forwarded._zref_geo, 100);
  EXPECT_EQ(pillar.forwarded._zul_rel, 5);
  base.set_zul_rel(8);
  EXPECT_EQ(pillar.forwarded._zul_rel, 8);
  EXPECT_EQ(pillar._zul_rel, 8);
}
