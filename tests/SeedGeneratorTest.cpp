#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "SeedGenerator.hpp"
#include "Tracer.hpp"

namespace {

std::vector<int> draws(SeedGenerator& gen, int n)
{
  std::vector<int> result;
  for (int k = 0; k < n; ++k) result.push_back(gen.get_next());
  return result;
}

// The 1st to 32nd states after the seed 1: s(k) = 16807^k mod 2147483647.
const std::vector<int> kStatesAfterOne = {
    16807,      282475249,  1622650073, 984943658,  1144108930, 470211272,  101027544,
    1457850878, 1458777923, 2007237709, 823564440,  1115438165, 1784484492, 74243042,
    114807987,  1137522503, 1441282327, 16531729,   823378840,  143542612,  896544303,
    1474833169, 1264817709, 1998097157, 1817129560, 1131570933, 197493099,  1404280278,
    893351816,  1505795335, 1954899097, 1636807826};

}  // namespace

TEST(SeedGenerator, DrawSequencesAfterConstructionAndReset)
{
  struct Case {
    const char* name;
    bool reset;
    int seed;
    std::vector<int> expected;
  };
  // After reset(s) the draws are s(1), s(33), s(34), ...; a new generator makes one extra step
  // from 165426111 first.
  const Case cases[] = {
      {"new generator", false, 0, {1593574391, 1961004394, 1169319449, 1129125646}},
      {"reset(1)", true, 1, {16807, 563613512, 101929267, 1580723810}},
      {"reset(165426111)", true, 165426111, {1472808359, 133511866, 1961004394}},
  };
  for (const Case& c : cases) {
    SeedGenerator gen;
    if (c.reset) gen.reset(c.seed);
    EXPECT_EQ(draws(gen, static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
  SeedGenerator fresh;
  draws(fresh, 4);
  EXPECT_EQ(fresh.current_seed(), 2049227430);
}

TEST(SeedGenerator, StepIsTheMinimalStandardRecurrence)
{
  SeedGenerator gen;
  gen.reset(1);
  // reset(1) leaves the state at s(32), the table at s(1) to s(32).
  EXPECT_EQ(gen.current_seed(), kStatesAfterOne.back());
  // Published check value of the minimal standard generator: from 1, the 10000th state.
  gen.reset(1);
  for (int k = 32; k < 10000; ++k) gen.update_seed();
  EXPECT_EQ(gen.current_seed(), 1043618065);
  // A negative state steps into the positive range: 16807 × (−1) + 2147483647 = 2147466840.
  // reset(−1) fills from −1: its first draw is the state after −1.
  gen.reset(-1);
  EXPECT_EQ(gen.get_next(), 2147466840);
}

TEST(SeedGenerator, SameSeedGivesTheSameStreamOverAMillionDraws)
{
  SeedGenerator a;
  SeedGenerator b;
  a.reset(987654321);
  b.reset(987654321);
  int mismatches = 0;
  int out_of_range = 0;
  for (int k = 0; k < 1000000; ++k) {
    const int x = a.get_next();
    if (x != b.get_next()) ++mismatches;
    if (x < 1 || x > 2147483646) ++out_of_range;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(out_of_range, 0);
  EXPECT_EQ(a.current_seed(), b.current_seed());
}

// Regression: seeds 0 and 2147483647 (and −2147483647) froze the stream at 0, every draw 0.
TEST(SeedGenerator, SeedsThatFreezeTheStreamAreReplacedWithAWarning)
{
  SeedGenerator replacement;
  replacement.reset(SeedGenerator::_replacement_seed);
  const std::vector<int> expected = draws(replacement, 5);
  ASSERT_NE(expected.front(), 0);

  for (int seed : {0, 2147483647, -2147483647}) {
    Tracer tracer;  // default level TL_INFO: warnings admitted
    TraceCapture capture(tracer);
    SeedGenerator gen(&tracer);
    gen.reset(seed);
    EXPECT_EQ(draws(gen, 5), expected) << "seed " << seed;
    ASSERT_EQ(capture.lines().size(), 1u) << "seed " << seed;
    EXPECT_EQ(capture.lines()[0], "#  WARNING  # : Seed " + std::to_string(seed) +
                                      " would keep the random stream at 0 -> Use seed 165426111\n");
  }
  // Without a tracer the replacement still happens.
  SeedGenerator silent;
  silent.reset(0);
  EXPECT_EQ(draws(silent, 5), expected);
}

TEST(SeedGenerator, EdgeSeedsOfTheValidRangeRunExactly)
{
  Tracer tracer;
  TraceCapture capture(tracer);
  SeedGenerator gen(&tracer);
  gen.reset(2147483646);
  // 2147483646 ≡ −1: its first state is 2147466840, as for −1.
  EXPECT_EQ(gen.get_next(), 2147466840);
  gen.reset(1);
  EXPECT_EQ(gen.get_next(), 16807);
  // The lowest int is −1 modulo the modulus, not a multiple of it: it runs as −1 does.
  gen.reset(-2147483647 - 1);
  EXPECT_EQ(gen.get_next(), 2147466840);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(SeedGenerator, CopiesContinueTheSameStream)
{
  SeedGenerator source;
  source.reset(4242);
  draws(source, 7);
  SeedGenerator copy(source);
  SeedGenerator assigned;
  assigned = source;
  SeedGenerator reset_from;
  reset_from.resetFrom(source);
  const std::vector<int> expected = draws(source, 50);
  EXPECT_EQ(draws(copy, 50), expected);
  EXPECT_EQ(draws(assigned, 50), expected);
  EXPECT_EQ(draws(reset_from, 50), expected);
  SeedGenerator& self = assigned;
  assigned = self;  // self-assignment changes nothing
  EXPECT_EQ(assigned.current_seed(), source.current_seed());
}

TEST(SeedGenerator, SerializeWritesTheSeedBlockInOrder)
{
  ScratchDir dir;
  const std::string path = dir.path("seed.txt");
  SeedGenerator gen;
  gen.reset(1);
  {
    OutDataFile file(path);
    ASSERT_TRUE(gen.serialize(file));
  }
  std::string expected = "SEED=1636807826\nSHSEED=16807\n";
  for (int n = 1; n <= 32; ++n)
    expected += "SEED" + std::to_string(n) + "=" + std::to_string(kStatesAfterOne[n - 1]) + "\n";
  EXPECT_EQ(read_file(path), expected);
}

TEST(SeedGenerator, RestoredGeneratorContinuesTheStream)
{
  ScratchDir dir;
  const std::string path = dir.path("seed.txt");
  SeedGenerator saved;
  saved.reset(31337);
  draws(saved, 1234);
  {
    OutDataFile file(path);
    ASSERT_TRUE(saved.serialize(file));
  }
  SeedGenerator restored;
  InDataFile in(path);
  EXPECT_TRUE(restored.deserialize(in));
  EXPECT_EQ(restored.current_seed(), saved.current_seed());
  EXPECT_EQ(draws(restored, 1000), draws(saved, 1000));
}

TEST(SeedGenerator, DeserializeReadsAHandWrittenBlock)
{
  // The block of a generator reset to 1, between other keywords.
  SeedGenerator gen;
  InDataFile in(test_data("seed_block.txt"));
  EXPECT_TRUE(gen.deserialize(in));
  EXPECT_EQ(gen.current_seed(), 1636807826);
  EXPECT_EQ(draws(gen, 4), (std::vector<int>{16807, 563613512, 101929267, 1580723810}));
}

TEST(SeedGenerator, IncompleteOrMissingBlockRestartsFromASeed)
{
  struct Case {
    const char* name;
    std::string file;
    int equivalent_reset;  // the reset the restored generator behaves as
  };
  const Case cases[] = {
      // "SEED" present but "SEED32" missing: as reset with the saved state.
      {"no SEED32", test_data("seed_block_no_seed32.txt"), 1636807826},
      // No "SEED" at all: as reset(165426111).
      {"no SEED", test_data("keyword_file.txt"), 165426111},
      // A file that cannot be opened: the same.
      {"missing file", test_data("no_such_file.txt"), 165426111},
  };
  for (const Case& c : cases) {
    SeedGenerator gen;
    draws(gen, 3);
    InDataFile in(c.file);
    EXPECT_FALSE(gen.deserialize(in)) << c.name;
    SeedGenerator expected;
    expected.reset(c.equivalent_reset);
    EXPECT_EQ(gen.current_seed(), expected.current_seed()) << c.name;
    EXPECT_EQ(draws(gen, 10), draws(expected, 10)) << c.name;
  }
}

// Regression: a saved state of 0 restored a stream frozen at 0.
TEST(SeedGenerator, RestoredFreezingSeedIsReplaced)
{
  ScratchDir dir;
  const std::string path = dir.path("frozen.txt");
  {
    OutDataFile file(path);
    file.key_value("SEED", 0);
    file.key_value("SHSEED", 0);
    for (int n = 1; n <= 32; ++n) file.key_value("SEED" + std::to_string(n), 0);
  }
  Tracer tracer;
  TraceCapture capture(tracer);
  SeedGenerator gen(&tracer);
  InDataFile in(path);
  EXPECT_FALSE(gen.deserialize(in));
  EXPECT_EQ(capture.lines().size(), 1u);
  SeedGenerator expected;
  expected.reset(SeedGenerator::_replacement_seed);
  EXPECT_EQ(draws(gen, 10), draws(expected, 10));
}

TEST(SeedGenerator, SerializeOnAFailedStreamWritesNothing)
{
  ScratchDir dir;
  const std::string path = dir.path("failed.txt");
  SeedGenerator gen;
  {
    OutDataFile file(path);
    file.setstate(std::ios::failbit);
    EXPECT_FALSE(gen.serialize(file));
  }
  EXPECT_EQ(read_file(path), "");
  OutDataFile unopened(dir.path("no_dir/seed.txt"));
  EXPECT_FALSE(gen.serialize(unopened));
}
