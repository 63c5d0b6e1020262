#include <gtest/gtest.h>

#include <string>

#include "EMap.hpp"
#include "Fixtures.hpp"

namespace {

// A map whose node (1, 0, 0) cannot be read, as when its values no longer match the geometry.
class UnreadableMap : public EMap {
public:
  UnreadableMap() : EMap(1., 1., 2, 1, 0., 0., 1.) {}
  using EMap::get_at;
  bool get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const override
  {
    if (i == 1) return false;
    return EMap::get_at(i, j, k, value);
  }
};

}  // namespace

TEST(EMap, ConvertScalesTheShiftedMeanToTheCoefficient)
{
  // Values 1, 2, 3: mean 2, coef 2, offset 0 -> factor 1: unchanged.
  EMap map(1., 1., 3, 1, 0., 0., 0.);
  map.set_at(0, 0, 1);
  map.set_at(1, 0, 2);
  map.set_at(2, 0, 3);
  EXPECT_EQ(map.meanConv(0), 2);
  ASSERT_TRUE(map.convert(2, 0));
  EXPECT_EQ(map.get_values(), (RealList{1, 2, 3}));

  // Values 3, 5 and an undefined node, offset 1: shifted 2, 4, mean 3; coef 6 -> 4, 8
  // ((3 − 1)·6/3 = 4, (5 − 1)·6/3 = 8), whose mean is 6.
  EMap shifted(1., 1., 3, 1, 0., 0., 1e30);
  shifted.set_at(0, 0, 3);
  shifted.set_at(2, 0, 5);
  ASSERT_TRUE(shifted.convert(6, 1));
  EXPECT_EQ(shifted.get_values(), (RealList{4, 1e30, 8}));
  EXPECT_EQ(shifted.last_error(), "");
  // One value: coef·(value − offset)/mean, with the map's mean or a given one.
  EXPECT_EQ(shifted.convertValue(6, 1, 3, 5), 8);
  EXPECT_DOUBLE_EQ(shifted.convertValue(6, 0, 9), 9);  // map mean now 6: 6·9/6
}

TEST(EMap, NullMeanIsTakenAsOne)
{
  struct Case {
    const char* name;
    RealList values;
    double offset;
  };
  const Case cases[] = {
      {"zeros", {0, 0}, 0},
      {"no defined value", {1e30, 1e30}, 0},
      {"negative mean", {1, 2}, 5},
      {"below the tolerance", {5e-7, 5e-7}, 0},
  };
  for (const Case& c : cases) {
    EMap map(1., 1., 2, 1, 0., 0., 0.);
    map.set_at(0, 0, c.values[0]);
    map.set_at(1, 0, c.values[1]);
    EXPECT_EQ(map.meanConv(c.offset), 1) << c.name;
    EXPECT_EQ(map.last_error(), "File EMap shifted mean is null and has been set to 1.")
        << c.name;
  }
  // On zeros the conversion then divides by 1.
  EMap zeros(1., 1., 2, 1, 0., 0., 0.);
  ASSERT_TRUE(zeros.convert(3, 0));
  EXPECT_EQ(zeros.get_values(), (RealList{0, 0}));
}

TEST(EMap, UnreadableNodeStopsTheMeanAndTheConversion)
{
  UnreadableMap map;
  EXPECT_EQ(map.meanConv(0), 1);
  EXPECT_EQ(map.last_error(), "File EMap shifted mean cannot be calculated and has been set to 1.");
  EXPECT_FALSE(map.convert(2, 0));
}

TEST(EMap, ReadConvReadsThenConverts)
{
  ScratchDir dir;
  EMap map(1., 1., 1, 2, 0., 0., 0.);
  ASSERT_TRUE(map.readConv(write_text(dir, "e.txt", "1\n3\n"), 4, 0));  // mean 2 -> 2, 6
  EXPECT_EQ(map.get_values(), (RealList{2, 6}));
  EXPECT_FALSE(map.readConv(dir.path("missing.txt"), 4, 0));
  EXPECT_FALSE(map.readConv(write_text(dir, "short.txt", "1\n"), 4, 0));
  EXPECT_EQ(map.last_error().rfind("Error while reading data", 0), 0u);
}

TEST(EMap, ConstructorsGiveTheirGeometry)
{
  EXPECT_EQ(EMap().get_values(), RealList(4, 1e30));
  EXPECT_TRUE(EMap(1., 1., 1., 2, 2, 2, 0., 0., 0., 3.).is3D());
  const GridParams geometry(2., 2., 3, 3);
  EXPECT_EQ(EMap(geometry).get_values(), RealList(9, 1e30));
  EXPECT_EQ(EMap(geometry, 0.5).get_values(), RealList(9, 0.5));
}
