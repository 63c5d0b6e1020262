#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "SeedGenerator.hpp"

TEST(GaussianDistributionGenerator, DrawSequencesAfterReset)
{
  struct Case {
    const char* name;
    double mean, stdev;
    double expected[4];
  };
  // After reset(1) the uniform draws are U1 = 16807 / 2147483647 = 7.826369259e-06 and
  // U2 = 0.2624529937, then 0.0474645137 and 0.7360818846. First pair:
  //   ρ = √(−2 ln U1) = √(−2 × −11.7580118516) = √23.5160237032 = 4.8493322946,
  //   θ = U2 × 6.2831853 = 1.6490407917, cos θ = −0.0781646514, sin θ = 0.9969404633,
  //   first draw  = −0.0781646514 × 4.8493322946 = −0.3790463682,
  //   second draw =  0.9969404633 × 4.8493322946 =  4.8344955842.
  // With mean 10 and standard deviation 2: 10 + 2 × (−0.3790463682) = 9.2419072636, ...
  const Case cases[] = {
      {"N(0, 1)", 0.0, 1.0,
       {-0.37904636821643223, 4.834495584233591, -0.21563186655159344, -2.459481399013742}},
      {"N(10, 2)", 10.0, 2.0,
       {9.241907263567136, 19.66899116846718, 9.568736266896813, 5.081037201972516}},
      {"N(10, -2)", 10.0, -2.0,  // the absolute value of the standard deviation is kept
       {9.241907263567136, 19.66899116846718, 9.568736266896813, 5.081037201972516}},
  };
  for (const Case& c : cases) {
    SeedGenerator seeds;
    seeds.reset(1);
    GaussianDistributionGenerator g(&seeds, c.mean, c.stdev);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g(), c.expected[k]) << c.name << " draw " << k;
  }
}

TEST(GaussianDistributionGenerator, EachPairConsumesTwoUniformDraws)
{
  SeedGenerator seeds;
  SeedGenerator reference;
  seeds.reset(77);
  reference.reset(77);
  GaussianDistributionGenerator g(&seeds, 0.0, 1.0);
  g();  // U1 and U2
  reference.get_next();
  reference.get_next();
  EXPECT_EQ(seeds.current_seed(), reference.current_seed());
  g();  // the pending sine value: nothing drawn
  EXPECT_EQ(seeds.current_seed(), reference.current_seed());
  g();  // a new pair
  reference.get_next();
  reference.get_next();
  EXPECT_EQ(seeds.current_seed(), reference.current_seed());
}

TEST(GaussianDistributionGenerator, ParametersAndComparisons)
{
  SeedGenerator seeds;
  GaussianDistributionGenerator g(&seeds, 10.0, -2.0);
  EXPECT_EQ(g.standard_deviation(), 2.0);
  EXPECT_EQ(g.mean(), 10.0);
  const DistGenParamType p = g.getParam();
  EXPECT_EQ(p.type, DIST_NORMAL);
  EXPECT_EQ(p.norm_mean, 10.0);
  EXPECT_EQ(p.norm_stdev, 2.0);
  EXPECT_TRUE(g == p);
  DistGenParamType negative = p;
  negative.norm_stdev = -2.0;
  EXPECT_TRUE(g != negative);
}

TEST(GaussianDistributionGenerator, NonNegativeSwitchClampsNegativeDraws)
{
  SeedGenerator seeds;
  seeds.reset(1);
  GaussianDistributionGenerator g(&seeds, -1.0, 1.0);
  g._non_negative = true;
  EXPECT_EQ(g.mean(), 0.0);
  // Unclamped: −1 − 0.379 = −1.379, −1 + 4.834 = 3.834.
  EXPECT_EQ(g(), 0.0);
  EXPECT_EQ(g(), -1.0 + 4.834495584233591);
}

// Regression: the pending second value of a pair was not saved, so a resumed simulation drew a
// new pair where the uninterrupted one used the pending value, and the streams parted.
TEST(GaussianDistributionGenerator, RestoredGeneratorContinuesExactly)
{
  ScratchDir dir;
  const std::string path = dir.path("dyparams.txt");
  SeedGenerator seeds;
  seeds.reset(2024);
  GaussianDistributionGenerator g(&seeds, 3.0, 0.7);
  UniformDistributionGenerator shared(&seeds);
  for (int k = 0; k < 5; ++k) g();  // odd count: a value is pending
  shared();
  {
    OutDataFile file(path);
    ASSERT_TRUE(seeds.serialize(file));
    ASSERT_TRUE(g.serialize("AGG", file));
  }

  SeedGenerator restored_seeds;
  GaussianDistributionGenerator restored(&restored_seeds, 3.0, 0.7);
  UniformDistributionGenerator restored_shared(&restored_seeds);
  {
    InDataFile file(path);
    ASSERT_TRUE(restored_seeds.deserialize(file));
    ASSERT_TRUE(restored.deserialize("AGG", file));
  }
  // The same interleaving of normal and uniform draws on both sides.
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(restored(), g()) << "normal draw " << k;
    if (k % 3 == 0) {
      ASSERT_EQ(restored_shared(), shared()) << "uniform draw " << k;
    }
  }
}

// A generator rebuilt on a copied stream takes its source's pending value and then draws what the
// source draws; taking the absence of a pending value drops one that was there.
TEST(GaussianDistributionGenerator, TakePendingContinuesTheSource)
{
  for (int odd : {0, 1}) {
    SeedGenerator seeds;
    seeds.reset(77);
    GaussianDistributionGenerator source(&seeds, 0.0, 1.0);
    for (int k = 0; k < 4 + odd; ++k) source();
    SeedGenerator copy_seeds;
    copy_seeds.resetFrom(seeds);
    GaussianDistributionGenerator copy(&copy_seeds, 0.0, 1.0);
    copy();  // leaves a value pending in the copy, which take_pending replaces or drops
    copy_seeds.resetFrom(seeds);
    copy.take_pending(source);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(copy(), source()) << "odd " << odd << ", draw " << k;
  }
}

TEST(GaussianDistributionGenerator, PendingLineFormat)
{
  ScratchDir dir;
  const std::string path = dir.path("pending.txt");
  SeedGenerator seeds;
  seeds.reset(1);
  GaussianDistributionGenerator g(&seeds, 0.0, 1.0);
  {
    OutDataFile file(path);
    g.serialize("EP", file);  // nothing pending: empty value
    g();
    g.serialize("AGG", file);  // the sine value of the first pair, exact
  }
  EXPECT_EQ(read_file(path), "EP_NORM_PENDING=\nAGG_NORM_PENDING=4.834495584233591\n");
  OutDataFile failed(dir.path("no_dir/pending.txt"));
  EXPECT_FALSE(g.serialize("EP", failed));
}

TEST(GaussianDistributionGenerator, DeserializeHandWrittenLines)
{
  SeedGenerator seeds;
  seeds.reset(1);
  struct Case {
    const char* name;
    bool draw_first;       // leave a value pending before reading
    bool expected_result;
    double expected_draw;  // the next draw after reading
  };
  // clocks.txt: AGG_NORM_PENDING=0.25, EP_NORM_PENDING= (empty), SCALE_NORM_PENDING=abc,
  // CUT_NORM_PENDING=0.25abc, no RAV.
  const double fresh_first = -0.37904636821643223;  // first draw of a new pair after reset(1)
  const double pending_of_first = 4.834495584233591;
  const Case cases[] = {
      {"AGG", false, true, 0.25},                      // a value becomes pending
      {"EP", true, true, fresh_first},                 // empty: the pending value is dropped
      {"SCALE", true, false, pending_of_first},         // unreadable: unchanged
      {"CUT", true, false, pending_of_first},           // a real and more text: unchanged
      {"RAV", true, false, pending_of_first},           // absent (older file): unchanged
      {"RAV", false, false, fresh_first},               // absent, nothing pending: unchanged
  };
  for (const Case& c : cases) {
    seeds.reset(1);
    GaussianDistributionGenerator g(&seeds, 0.0, 1.0);
    if (c.draw_first) {
      g();
      seeds.reset(1);  // so that a new pair starts the stream again
    }
    InDataFile in(test_data("clocks.txt"));
    EXPECT_EQ(g.deserialize(c.name, in), c.expected_result) << c.name;
    EXPECT_EQ(g(), c.expected_draw) << c.name;
  }
  InDataFile missing(test_data("no_such_file.txt"));
  GaussianDistributionGenerator g(&seeds, 0.0, 1.0);
  EXPECT_FALSE(g.deserialize("AGG", missing));
}

TEST(GaussianDistributionGenerator, NoDrawGoesBeyondTheLargestRadius)
{
  // The smallest uniform draw is 1 / 2147483647 (the seed generator's draw 1): then
  // ρ = √(−2 ln(1 / 2147483647)) = √(2 × 21.48756259689) = √42.97512519379 = 6.555541563729521,
  // the largest radius, just under max_radius (6.5556). A state whose draws are 1 and 1 again:
  // table entry 1 holding 1 and the state 1407677000, whose next step is 16807 × 1407677000 mod
  // 2147483647 = 1 (16807's inverse). U1 = U2 = 1 / 2147483647, θ = 2π U2 = 2.93e-09: the first
  // draw is ρ cos θ = ρ to the last bit, the pending one ρ sin θ = 1.918e-08.
  const double radius = std::sqrt(-2 * std::log(1 / 2147483647.0));
  EXPECT_DOUBLE_EQ(radius, 6.555541563729521);
  EXPECT_LT(radius, GaussianDistributionGenerator::max_radius);
  EXPECT_GT(radius, GaussianDistributionGenerator::max_radius - 1e-4);

  ScratchDir dir;
  std::string state = "SEED=1407677000\nSHSEED=1\n";
  for (int k = 1; k <= 32; ++k) state += "SEED" + std::to_string(k) + "=1\n";
  write_text(dir, "seeds.txt", state);
  InDataFile in(dir.path("seeds.txt"));
  SeedGenerator seeds;
  ASSERT_TRUE(seeds.deserialize(in));
  GaussianDistributionGenerator g(&seeds, 0.0, 1.0);
  EXPECT_EQ(g(), 6.555541563729521);
  EXPECT_NEAR(g(), 1.9180440532949185e-08, 1e-20);
}
