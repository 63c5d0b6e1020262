#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ConstantDistributionGenerator.hpp"
#include "DistributionGenerator.hpp"
#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "LognormalDistributionGenerator.hpp"
#include "OutDataFile.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

using Gen = std::unique_ptr<DistributionGenerator>;

DistGenParamType generator_record(int type)
{
  DistGenParamType r;
  r.type = type;
  r.constant = -3.0;
  r.min = 2.0;
  r.max = 5.0;
  r.norm_mean = 10.0;
  r.norm_stdev = 2.0;
  r.lognorm_mean = 0.1;
  r.lognorm_stdev = 0.03;
  return r;
}

const char* class_of(DistributionGenerator const* g)
{
  if (dynamic_cast<LognormalDistributionGenerator const*>(g)) return "lognormal";
  if (dynamic_cast<GaussianDistributionGenerator const*>(g)) return "normal";
  if (dynamic_cast<UniformDistributionGenerator const*>(g)) return "uniform";
  if (dynamic_cast<ConstantDistributionGenerator const*>(g)) return "constant";
  return "other";
}

}  // namespace

TEST(DistributionGenerator, FactoryBuildsTheGeneratorOfTheType)
{
  struct Case {
    int type;
    const char* expected;
  };
  const Case cases[] = {{DIST_CONSTANT, "constant"}, {DIST_UNIFORM, "uniform"},
                        {DIST_NORMAL, "normal"},     {DIST_LOGNORMAL, "lognormal"},
                        {7, "constant"},             {-1, "constant"}};
  SeedGenerator seeds;
  const QV_tseed before = seeds.current_seed();
  for (const Case& c : cases) {
    Gen g(DistributionGenerator::createInstance(&seeds, generator_record(c.type)));
    EXPECT_STREQ(class_of(g.get()), c.expected) << "type " << c.type;
    EXPECT_FALSE(g->_non_negative) << "type " << c.type;
    // A generator is equal to the record it was built from, so its owner keeps it; a record of
    // an unknown type is never equal (its constant generator reports DIST_CONSTANT) and is
    // rebuilt every time.
    const bool known = c.type >= DIST_CONSTANT && c.type <= DIST_LOGNORMAL;
    EXPECT_EQ(*g != generator_record(c.type), !known) << "type " << c.type;
  }
  EXPECT_EQ(seeds.current_seed(), before);  // building draws nothing
  Gen unknown(DistributionGenerator::createInstance(&seeds, generator_record(7)));
  EXPECT_EQ((*unknown)(), -3.0);  // an unknown type is the constant of the record
}

TEST(DistributionGenerator, ChangedRecordsCompareUnequal)
{
  SeedGenerator seeds;
  struct Case {
    const char* name;
    int type;
    void (*change)(DistGenParamType&);
  };
  const Case cases[] = {
      {"constant value", DIST_CONSTANT, [](DistGenParamType& r) { r.constant = 1.0; }},
      {"uniform min", DIST_UNIFORM, [](DistGenParamType& r) { r.min = 1.0; }},
      {"uniform max", DIST_UNIFORM, [](DistGenParamType& r) { r.max = 6.0; }},
      {"normal mean", DIST_NORMAL, [](DistGenParamType& r) { r.norm_mean = 11.0; }},
      {"normal stdev", DIST_NORMAL, [](DistGenParamType& r) { r.norm_stdev = 3.0; }},
      {"lognormal mean", DIST_LOGNORMAL, [](DistGenParamType& r) { r.lognorm_mean = 0.2; }},
      {"lognormal stdev", DIST_LOGNORMAL, [](DistGenParamType& r) { r.lognorm_stdev = 0.04; }},
      {"other type", DIST_NORMAL, [](DistGenParamType& r) { r.type = DIST_UNIFORM; }},
      // Only the fields of the type count.
      {"unrelated field", DIST_UNIFORM, [](DistGenParamType& r) { r.constant = 99.0; }},
  };
  for (const Case& c : cases) {
    Gen g(DistributionGenerator::createInstance(&seeds, generator_record(c.type)));
    DistGenParamType changed = generator_record(c.type);
    c.change(changed);
    const bool expect_equal = std::string(c.name) == "unrelated field";
    EXPECT_EQ(*g == changed, expect_equal) << c.name;
    EXPECT_EQ(*g != changed, !expect_equal) << c.name;
  }
}

TEST(DistributionGenerator, CorrectedRecordsNeverCompareEqual)
{
  // The generator stores the ordered bounds and |stdev|, so these records rebuild it every time.
  SeedGenerator seeds;
  DistGenParamType swapped = generator_record(DIST_UNIFORM);
  swapped.min = 5.0;
  swapped.max = 2.0;
  Gen u(DistributionGenerator::createInstance(&seeds, swapped));
  EXPECT_TRUE(*u != swapped);
  DistGenParamType negative = generator_record(DIST_NORMAL);
  negative.norm_stdev = -2.0;
  Gen n(DistributionGenerator::createInstance(&seeds, negative));
  EXPECT_TRUE(*n != negative);
}

TEST(DistributionGenerator, CopyFromAnotherGeneratorHasItsParameters)
{
  SeedGenerator seeds;
  SeedGenerator other_seeds;
  for (int type : {DIST_CONSTANT, DIST_UNIFORM, DIST_NORMAL, DIST_LOGNORMAL}) {
    Gen source(DistributionGenerator::createInstance(&seeds, generator_record(type)));
    Gen copy(DistributionGenerator::createInstance(&other_seeds, source.get()));
    EXPECT_STREQ(class_of(copy.get()), class_of(source.get())) << "type " << type;
    EXPECT_DOUBLE_EQ(copy->mean(), source->mean()) << "type " << type;
  }
  // The copy draws from the seed generator it is given, with a fresh state: after one normal
  // draw of the source (a value pending), the copy's first draw is a new pair's cosine value.
  seeds.reset(1);
  other_seeds.reset(1);
  Gen normal(DistributionGenerator::createInstance(&seeds, generator_record(DIST_NORMAL)));
  (*normal)();
  Gen copy(DistributionGenerator::createInstance(&other_seeds, normal.get()));
  seeds.reset(1);
  Gen reference(DistributionGenerator::createInstance(&seeds, generator_record(DIST_NORMAL)));
  EXPECT_EQ((*copy)(), (*reference)());
}

TEST(DistributionGenerator, CloneKeepsThePendingValueAndTheSwitch)
{
  struct Case {
    const char* name;
    int type;
    int draws_before;  // draws of the source before the clone: an odd count leaves a value pending
    bool non_negative;
  };
  const Case cases[] = {
      {"constant", DIST_CONSTANT, 1, true},      {"uniform", DIST_UNIFORM, 3, false},
      {"normal, none pending", DIST_NORMAL, 2, false},
      {"normal, one pending", DIST_NORMAL, 3, false},
      {"normal, non-negative", DIST_NORMAL, 1, true},
      {"lognormal, one pending", DIST_LOGNORMAL, 1, false},
  };
  for (const Case& c : cases) {
    SeedGenerator seeds;
    seeds.reset(7);
    DistGenParamType record = generator_record(c.type);
    record.norm_mean = 0.5;  // about a third of the normal draws below 0
    record.norm_stdev = 1.0;
    Gen source(DistributionGenerator::createInstance(&seeds, record));
    source->_non_negative = c.non_negative;
    for (int k = 0; k < c.draws_before; ++k) (*source)();
    SeedGenerator copy_seeds;
    copy_seeds.resetFrom(seeds);
    Gen copy(source->clone(&copy_seeds));
    EXPECT_STREQ(class_of(copy.get()), class_of(source.get())) << c.name;
    EXPECT_EQ(copy->_non_negative, c.non_negative) << c.name;
    EXPECT_FALSE(*copy != record) << c.name;  // the owner keeps it as it keeps the source
    for (int k = 0; k < 9; ++k) EXPECT_EQ((*copy)(), (*source)()) << c.name << ", draw " << k;
    EXPECT_EQ(copy_seeds.current_seed(), seeds.current_seed()) << c.name;
  }
}

TEST(DistributionGenerator, CloneOfALognormalKeepsItsParametersBitForBit)
{
  // (μ, σ) = (0.1, 0.7) read back from the mean and deviation of the values are
  // (0.10000000000000006, 0.69999999999999984): a copy through a record draws other values in
  // their last bits, a clone the very same ones.
  SeedGenerator a, b, c;
  a.reset(5);
  b.reset(5);
  c.reset(5);
  LognormalDistributionGenerator source(&a, 0.1, 0.7);
  Gen clone(source.clone(&b));
  Gen through_record(DistributionGenerator::createInstance(&c, &source));
  bool record_differs = false;
  for (int k = 0; k < 6; ++k) {
    const double x = source();
    EXPECT_EQ((*clone)(), x) << "draw " << k;
    if ((*through_record)() != x) record_differs = true;
  }
  EXPECT_TRUE(record_differs);
}

TEST(DistributionGenerator, CopyFromNullIsAnInvariantFailure)
{
  SeedGenerator seeds;
  EXPECT_TRUE(ThrowsInvariant(
      [&] {
        Gen g(DistributionGenerator::createInstance(&seeds,
                                                    static_cast<DistributionGenerator*>(nullptr)));
      },
      "other != nullptr", "src/kernel/DistributionGenerator.cpp"));
}

TEST(DistributionGenerator, LognormalParametersFromTheMoments)
{
  struct Case {
    const char* name;
    double mean, stdev, mu, sigma;
  };
  // m = 0.1, s = 0.03: v = ln(0.0009 / 0.01 + 1) = ln 1.09 = 0.0861776962...,
  // μ = −0.5 v + ln 0.1 = −0.0430888481 − 2.3025850930 = −2.3456739411, σ = √v = 0.2935603792.
  // m = e, s = 0: v = 0, μ = 1, σ = 0. A mean of 0 or less gives (0, 0).
  const Case cases[] = {
      {"m 0.1 s 0.03", 0.1, 0.03, -2.3456739411145717, 0.293560379208524},
      {"m e s 0", std::exp(1.0), 0.0, 1.0, 0.0},
      {"m 0", 0.0, 1.0, 0.0, 0.0},
      {"m negative", -1.0, 1.0, 0.0, 0.0},
      {"m NaN", std::nan(""), 1.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    double mu = 99.0;
    double sigma = 99.0;
    DistributionGenerator::Lognormal_Z_to_Y(c.mean, c.stdev, mu, sigma);
    EXPECT_NEAR(mu, c.mu, 1e-15) << c.name;
    EXPECT_NEAR(sigma, c.sigma, 1e-15) << c.name;
  }
}

TEST(DistributionGenerator, StatelessGeneratorsSaveNothing)
{
  ScratchDir dir;
  const std::string path = dir.path("state.txt");
  SeedGenerator seeds;
  for (int type : {DIST_CONSTANT, DIST_UNIFORM}) {
    Gen g(DistributionGenerator::createInstance(&seeds, generator_record(type)));
    {
      OutDataFile out(path);
      EXPECT_FALSE(g->serialize("AGG", out)) << "type " << type;
    }
    EXPECT_EQ(read_file(path), "") << "type " << type;
    InDataFile in(test_data("clocks.txt"));
    EXPECT_FALSE(g->deserialize("AGG", in)) << "type " << type;
    EXPECT_EQ(g->mean(), generator_record(type).type == DIST_CONSTANT ? -3.0 : 3.5)
        << "type " << type;
  }
}
