#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FaciesColorMap.hpp"
#include "Fixtures.hpp"

namespace {

// Within a few ulps: for colours computed by more than one product.
::testing::AssertionResult NearColor(QuorColor const& actual, QuorColor const& expected)
{
  const double tolerance = 1e-15;
  if (std::fabs(actual.r - expected.r) <= tolerance &&
      std::fabs(actual.g - expected.g) <= tolerance &&
      std::fabs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return SameColor(actual, expected);
}

const QuorColor white{1.0, 1.0, 1.0};

// A colour map whose maximum age is set, as a map of a simulation that knows its oldest deposit.
class AgedColorMap : public FaciesColorMap {
public:
  AgedColorMap(FaciesRegister const& reg, unsigned int max_age) : FaciesColorMap(reg)
  {
    _max_age = max_age;
  }
};

}  // namespace

TEST(FaciesColorMap, GranuloColorsTable)
{
  const QuorColor first{0.33, 0.67, 0.17};
  const QuorColor last{0.9, 0.22, 0.09};
  EXPECT_TRUE(SameColor(FaciesColorMap::granulo_colors[0], first));
  EXPECT_TRUE(SameColor(FaciesColorMap::granulo_colors[10], (QuorColor{1.0, 0.84, 0.05})));
  EXPECT_TRUE(SameColor(FaciesColorMap::granulo_colors[MD_NB_CLASS_GR - 1], last));
  for (int k = 0; k < MD_NB_CLASS_GR; ++k) {
    QuorColor const& c = FaciesColorMap::granulo_colors[k];
    EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1) << k;
  }
}

TEST(FaciesColorMap, OneEntryPerFaciesInIdOrder)
{
  const FaciesColorMap map(Facies::facies_register());
  EXPECT_EQ(map.max_age(), 0u);
  EXPECT_EQ(map.colors().keys(), (StringList{"UDF", "CL", "PB", "SP", "CSI", "CCh", "CSII", "LV",
                                             "OB", "MP", "CF", "WL", "DR", "PL"}));
  for (int id = 0; id < map.colors().size(); ++id)
    EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(id)),
                          Facies::description(static_cast<unsigned char>(id)).color()))
        << id;
  EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(FACIES_PB_ID)),
                        (QuorColor{1.0, 1.0, 0.0})));
  // Ids beyond the list, and a plain byte with class bits (the whole byte is the index): white.
  EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(14)), white));
  EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(15)), white));
  EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(0x12)), white));
  // A Facies is looked up by its id alone.
  EXPECT_TRUE(SameColor(map.facies_color(facies_of(FACIES_PB_ID, 7)), (QuorColor{1.0, 1.0, 0.0})));
  EXPECT_TRUE(SameColor(map.facies_color(facies_of(15, 3)), white));
}

TEST(FaciesColorMap, BuildFollowsItsRegister)
{
  // A register of its own holds the undefined facies only.
  const FaciesRegister reg;
  FaciesColorMap map(reg);
  EXPECT_EQ(map.colors().keys(), StringList{"UDF"});
  EXPECT_TRUE(SameColor(map.facies_color(static_cast<unsigned char>(FACIES_CL_ID)), white));
  EXPECT_EQ(map.names(), StringList{"Undefined"});
  EXPECT_EQ(map.name(1), "Undefined");
  // build starts again from the register: nothing is added twice.
  map.build();
  EXPECT_EQ(map.colors().size(), 1);
}

TEST(FaciesColorMap, GranuloColor)
{
  struct Case {
    const char* name;
    double g;
    QuorColor expected;
  };
  const Case cases[] = {
      {"0 (class 0)", 0.0, FaciesColorMap::granulo_colors[0]},
      {"1 (class 15, not one past it)", 1.0, FaciesColorMap::granulo_colors[15]},
      // int(0.5 × 16 × 0.999) = int(7.992) = 7
      {"0.5", 0.5, FaciesColorMap::granulo_colors[7]},
      {"1.01", 1.01, white},
      {"-0.01", -0.01, white},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), white},
  };
  for (Case const& c : cases)
    EXPECT_TRUE(SameColor(FaciesColorMap::granulo_color(c.g), c.expected)) << c.name;
  // The granulo of each grain class picks that class's colour: int((c + 1) × 0.999) = c.
  const FaciesColorMap map(Facies::facies_register());
  for (unsigned char c = 0; c < MD_NB_CLASS_GR; ++c)
    EXPECT_TRUE(SameColor(map.facies_color(facies_of(FACIES_OB_ID, c), 0, COLOR_GRAIN),
                          FaciesColorMap::granulo_colors[c]))
        << int(c);
}

TEST(FaciesColorMap, CodingsWithoutMaximumAge)
{
  const FaciesColorMap map(Facies::facies_register());
  const Facies cl14 = facies_of(FACIES_CL_ID, 14);
  // Grain and facies: v = 15/16 = 0.9375, s = 0.0625 × 0.5 + 0.5 = 0.53125; CL is (1, 0.5, 0).
  const QuorColor shaded{0.53125, 0.265625, 0.0};
  EXPECT_TRUE(SameColor(map.granulo_facies_color(cl14), shaded));
  EXPECT_TRUE(SameColor(map.facies_color(cl14, 10, COLOR_GRAIN_FACIES), shaded));
  // With a maximum age of 0 the age, grain and facies coding is the grain and facies one...
  EXPECT_TRUE(SameColor(map.facies_color(cl14, 10, COLOR_AGE_GRAIN_FACIES), shaded));
  EXPECT_TRUE(SameColor(map.age_granulo_facies_color(facies_of(FACIES_OB_ID, 3), 99),
                        map.granulo_facies_color(facies_of(FACIES_OB_ID, 3))));
  // ... and every age has the base age colour.
  const QuorColor base{0.31, 0.78, 0.73};
  for (unsigned age : {0u, 1u, 1000u})
    EXPECT_TRUE(SameColor(map.facies_color(cl14, age, COLOR_AGE), base)) << age;
  EXPECT_TRUE(SameColor(map.facies_color(cl14, 3, COLOR_FACIES), (QuorColor{1.0, 0.5, 0.0})));
  EXPECT_TRUE(
      SameColor(map.facies_color(cl14, 3, COLOR_GRAIN), FaciesColorMap::granulo_colors[14]));
  // Any other coding value is the facies coding.
  EXPECT_TRUE(SameColor(map.facies_color(cl14, 3, static_cast<ColorsCoding>(7)),
                        (QuorColor{1.0, 0.5, 0.0})));
  // An id beyond the list is shaded grey: class 0, s = (1 − 0.0625) × 0.5 + 0.5 = 0.96875.
  EXPECT_TRUE(SameColor(map.granulo_facies_color(facies_of(14, 0)),
                        (QuorColor{0.96875, 0.96875, 0.96875})));
}

TEST(FaciesColorMap, AgeCodingsScaleByTheMaximumAge)
{
  const AgedColorMap map(Facies::facies_register(), 200);
  const unsigned age = 50;  // t = 50 / 200 = 0.25
  struct Case {
    const char* name;
    Facies f;
    QuorColor expected;
  };
  const Case cases[] = {
      // Overbank and levee: (v, t, 0); OB class 3: v = 0.25, LV class 7: v = 0.5.
      {"OB", facies_of(FACIES_OB_ID, 3), {0.25, 0.25, 0.0}},
      {"LV", facies_of(FACIES_LV_ID, 7), {0.5, 0.25, 0.0}},
      // Point bar: (1, t, 0).
      {"PB", facies_of(FACIES_PB_ID, 11), {1.0, 0.25, 0.0}},
      // Others: F × s, s = (1 − 0.25) × 0.5 + 0.5 = 0.875; CL is (1, 0.5, 0).
      {"CL", facies_of(FACIES_CL_ID, 14), {0.875, 0.4375, 0.0}},
      // Beyond the list: (s, s, s).
      {"id 15", facies_of(15, 0), {0.875, 0.875, 0.875}},
  };
  for (Case const& c : cases) {
    EXPECT_TRUE(SameColor(map.facies_color(c.f, age, COLOR_AGE_GRAIN_FACIES), c.expected))
        << c.name;
  }
  // Age colour: x = 0.3 + 0.7 × 0.25 = 0.475, times (0.31, 0.78, 0.73).
  EXPECT_TRUE(NearColor(map.facies_color(facies_of(FACIES_CL_ID, 14), age, COLOR_AGE),
                        (QuorColor{0.31 * 0.475, 0.78 * 0.475, 0.73 * 0.475})));
  // The oldest deposits take 0.3 of the base colour, those of the maximum age all of it.
  EXPECT_TRUE(NearColor(map.age_color(0), (QuorColor{0.31 * 0.3, 0.78 * 0.3, 0.73 * 0.3})));
  EXPECT_TRUE(NearColor(map.age_color(200), (QuorColor{0.31, 0.78, 0.73})));
}

TEST(FaciesColorMap, Names)
{
  const FaciesColorMap map(Facies::facies_register());
  const StringList names = map.names();
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names[0], "Undefined");
  EXPECT_EQ(names[1], "Channel Lag");
  EXPECT_EQ(names[13], "Pelagic");
  EXPECT_EQ(map.name(8), "Overbank");
  EXPECT_EQ(map.name(13), "Pelagic");
  EXPECT_EQ(map.name(14), "Undefined");
  EXPECT_EQ(map.name(20), "Undefined");
  EXPECT_EQ(map.name(-1), "Undefined");
}
