// The simulation block: every pillar's record in grid order, written with one progress step per
// row and read back all or nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Domain.hpp"
#include "Fixtures.hpp"
#include "TraceMessage.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

// The 3 × 2 block (dx 10, dy 20, zref 100), pillar k = i + 3j: PB (0.5 + 0.25k) m at age 2, OB
// 0.3 m at age 5; water 2 m on pillar 1 and 1.5 m on pillar 4; pseudo-topography 1.5k; visited
// on odd k; pillar 2 an erodibility profile {0.5, 0.25} by slices of 1 m from 0.
//   tops (relative) 0.8 1.05 1.3 / 1.55 1.8 2.05; with water 0.8 3.05 1.3 / 1.55 3.3 2.05.
struct Block : TestDomain {
  Block() : TestDomain(domain_grid(10, 20, 3, 2, 1000, 2000, 100))
  {
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 3; ++i) {
        const int k = i + 3 * j;
        DepositionSet& p = getObject(i, j);
        p.deposit_thickness(0.5 + 0.25 * k, PB, 2, &balance);
        p.deposit_thickness(0.3, OB, 5, &balance);
        p.pseudo_topo(1.5 * k);
        p.visited(k % 2 == 1);
      }
    }
    getObject(1, 0).water_depth(2);
    getObject(1, 1).water_depth(1.5);
    getObject(2, 0).erodibility_profile({0.5, 0.25}, 1, 0);
  }
};

// A domain of the same geometry holding records of its own: 3 m of OB at age 7 everywhere,
// water 0.5 m on pillar (2, 0).
struct Target : TestDomain {
  Target() : TestDomain(domain_grid(10, 20, 3, 2, 1000, 2000, 100))
  {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) getObject(i, j).deposit_thickness(3, OB, 7, &balance);
    getObject(2, 0).water_depth(0.5);
  }
};

// The block a domain writes.
std::string block_of(Domain const& d)
{
  std::ostringstream os(std::ios::binary);
  d.binary_output(os);
  return os.str();
}

// Reads block into d from a fresh binary stream.
bool read_block(Domain& d, std::string const& block)
{
  std::istringstream is(block, std::ios::binary);
  return d.binary_input(is);
}

// Field values written one after the other in host byte order: a record composed by hand.
struct BlockBytes {
  std::string text;
  template <class T>
  BlockBytes& add(T value)
  {
    text.append(reinterpret_cast<char const*>(&value), sizeof(value));
    return *this;
  }
};

// A well of one 2 m PB brick standing at the relative position (x, y).
void place_well(Well& well, std::string const& name, double x, double y)
{
  fill_well(well, name, {{PB, 2.0}});
  well._pos_rel = Point2D(x, y);
}

}  // namespace

TEST(Domain, BlockHoldsTheRecordsInGridOrderWithAStepPerRow)
{
  struct Case {
    const char* name;
    int nx, ny;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {"3 x 2: after pillars 2 and 5", 3, 2, {1, 1}},
      {"one column: after every pillar", 1, 3, {1, 1, 1}},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 20, c.nx, c.ny));
    for (int j = 0; j < c.ny; ++j)
      for (int i = 0; i < c.nx; ++i)
        d.getObject(i, j).deposit_thickness(0.1 * (1 + i + 7 * j), PB, 1, &d.balance);
    ProgressRecorder progress(d.tracing);
    const std::string block = block_of(d);
    EXPECT_EQ(progress.calls(), c.steps) << c.name;
    // Pillar (0, 0) first, pillar (nx − 1, ny − 1) last, i fastest: nothing else in the block.
    EXPECT_EQ(block, pillar_records(d)) << c.name;
  }
}

TEST(Domain, BlockReadIntoAFreshDomainWritesTheSameBytes)
{
  const Block source;
  const std::string block = block_of(source);

  Target target;
  // The block starts where the stream stands: bytes before it are not the reader's.
  std::istringstream is("abc" + block, std::ios::binary);
  char skipped[3];
  is.read(skipped, 3);
  ProgressRecorder progress(target.tracing);
  ASSERT_TRUE(target.binary_input(is));
  EXPECT_EQ(progress.calls(), (std::vector<int>{1, 1}));  // one step per row, checked once
  EXPECT_EQ(block_of(target), block);
  // The slice index is found again: top 1.3 m over slices of 1 m from 0 lies in slice 1.
  EXPECT_EQ(target.getObject(2, 0).erodibility(), 0.25);
  // Positions are the reader's own, not the block's.
  ExpectPoint(target.getObject(2, 1)._pos_rel, 20, 20, 0, "position of pillar (2, 1)");
  // Borders over the whole ring (every pillar of a 3 × 2 grid), relative: true topography with
  // water from 0.8 (pillar 0) to 3.3 (1.8 + 1.5, pillar 4); pseudo-topography 0 to 7.5.
  EXPECT_DOUBLE_EQ(target.zmin_border()[0], 0.8);
  EXPECT_DOUBLE_EQ(target.zmax_border()[0], 3.3);
  EXPECT_DOUBLE_EQ(target.zmin_border()[1], 0.0);
  EXPECT_DOUBLE_EQ(target.zmax_border()[1], 7.5);
}

TEST(Domain, RefusedBlockLeavesEveryPillarUnchanged)
{
  const Block source;
  const std::string block = block_of(source);
  const std::string last = binary_record(source.getObject(2, 1));
  const std::string first = binary_record(source.getObject(0, 0));
  // The 4th record (pillar (0, 1)) starts after the records of pillars 0 to 2.
  std::size_t fourth = 0;
  for (int i = 0; i < 3; ++i) fourth += binary_record(source.getObject(i, 0)).size();
  const std::string more = std::to_string(first.size());
  struct Case {
    const char* name;
    std::string block;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", "", "pillar (0, 0): Pillar record: cut short in its header"},
      {"five records (a smaller grid)", block.substr(0, block.size() - last.size()),
       "pillar (2, 1): Pillar record: cut short in its header"},
      {"last record cut short", block.substr(0, block.size() - 2),
       "pillar (2, 1): Pillar record: cut short in its deposition units"},
      {"damaged facies of pillar (0, 1)", with_bytes(block, fourth, std::uint8_t{14}),
       "pillar (0, 1): Pillar record: last facies id 14 above 13"},
      {"seven records (a larger grid)", block + first,
       more + " bytes left after the last of the 6 pillar records (a block of another grid)"},
      {"one byte too many", block + "x",
       "1 bytes left after the last of the 6 pillar records (a block of another grid)"},
  };
  for (Case const& c : cases) {
    Target target;
    const std::string before = block_of(target);
    TraceCapture capture(target.tracing);
    EXPECT_FALSE(read_block(target, c.block)) << c.name;
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{error_prefix + "Simulation block: " + c.error + "\n"})
        << c.name;
    EXPECT_EQ(block_of(target), before) << c.name;
    EXPECT_EQ(target.zmin_border()[0], 1e30) << c.name;  // borders not recomputed
    EXPECT_EQ(target.zmax_border()[1], -1e30) << c.name;
  }
}

TEST(Domain, StoppedReadChangesNothingAndTracesNothing)
{
  const std::string block = block_of(Block());
  // Stopped after the first row, and after the last one (a stop always wins).
  for (int stop_from : {1, 2}) {
    Target target;
    const std::string before = block_of(target);
    TraceCapture capture(target.tracing);
    ProgressRecorder progress(target.tracing, stop_from);
    EXPECT_FALSE(read_block(target, block)) << stop_from;
    EXPECT_EQ(progress.calls().size(), static_cast<std::size_t>(stop_from));
    EXPECT_TRUE(capture.lines().empty()) << stop_from;
    progress.restart(0);
    EXPECT_EQ(block_of(target), before) << stop_from;
    EXPECT_EQ(target.zmin_border()[0], 1e30) << stop_from;
  }
}

TEST(Domain, StoppedWriteFailsTheStream)
{
  Block source;
  ProgressRecorder progress(source.tracing, 1);
  std::ostringstream os(std::ios::binary);
  source.binary_output(os);
  EXPECT_TRUE(os.fail());  // the saving driver sees a stop as a write error
  EXPECT_EQ(progress.calls(), std::vector<int>{1});
  std::string first_row;
  for (int i = 0; i < 3; ++i) first_row += binary_record(source.getObject(i, 0));
  EXPECT_EQ(os.str(), first_row);  // the first row only
}

TEST(Domain, BlockNeedsAStreamThatCanGoBack)
{
  const std::string block = block_of(Block());
  Target target;
  const std::string before = block_of(target);
  TraceCapture capture(target.tracing);
  OneWayBuffer buffer(block);
  std::istream is(&buffer);
  EXPECT_FALSE(target.binary_input(is));
  EXPECT_EQ(capture.text(), error_prefix +
                                "Simulation block: the stream cannot go back to the start of the "
                                "block\n");
  EXPECT_EQ(block_of(target), before);
}

TEST(Domain, WellsTakeTheirPillarsWetFlagAfterARead)
{
  // Pillar (1, 0) is dry in the target and flooded (2 m) in the block; pillar (0, 1) flooded
  // (1 m) in the target and dry in the block.
  const std::string block = block_of(Block());
  Target target;
  target.getObject(0, 1).water_depth(1);
  Well dry_then_wet(&target.parameters, nullptr, nullptr);
  Well wet_then_dry(&target.parameters, nullptr, nullptr);
  place_well(dry_then_wet, "A", 10, 0);
  place_well(wet_then_dry, "B", 0, 20);
  ASSERT_TRUE(target.add_one_well(&dry_then_wet));
  ASSERT_TRUE(target.add_one_well(&wet_then_dry));
  ASSERT_FALSE(dry_then_wet.wet());
  ASSERT_TRUE(wet_then_dry.wet());

  ASSERT_TRUE(read_block(target, block));
  EXPECT_TRUE(dry_then_wet.wet());
  EXPECT_FALSE(wet_then_dry.wet());
  EXPECT_EQ(target.getObject(1, 0).well(), &dry_then_wet);  // the wells stay attached
}

TEST(Domain, HandWrittenBlockOfTwoPillars)
{
  // Pillar (0, 0): facies PB class 11 (byte 0xB2), age 12, dry, no residual, one slice (1e30
  // thick) of 4e-08 from 0, pseudo-topography 3.25, visited; reference 100 m, bottom −1 m, top
  // 0.5 m; units OB class 3 (0x38) 100 cm delta 5, PB 50 cm delta 7 (base age 12 − 12 = 0).
  // Pillar (1, 0): undefined facies, age 0, water 2.5 m, residual 0.004 m, slices of 2 m from
  // −4 m: 0.5 and 0.25, pseudo-topography −1, not visited; reference 100 m, empty pile at 0.
  BlockBytes first;
  first.add(std::uint8_t{0xB2}).add(std::uint32_t{12}).add(0.0).add(0.0).add(1e30).add(0.0);
  first.add(std::int32_t{1}).add(4e-08).add(3.25).add(std::uint8_t{1});
  first.add(100.0).add(-1.0).add(0.5).add(std::int32_t{2});
  first.add(std::uint8_t{0x38}).add(std::uint8_t{100}).add(std::uint8_t{5});
  first.add(std::uint8_t{0xB2}).add(std::uint8_t{50}).add(std::uint8_t{7});
  BlockBytes second;
  second.add(std::uint8_t{0}).add(std::uint32_t{0}).add(2.5).add(0.004).add(2.0).add(-4.0);
  second.add(std::int32_t{2}).add(0.5).add(0.25).add(-1.0).add(std::uint8_t{0});
  second.add(100.0).add(0.0).add(0.0).add(std::int32_t{0});
  // Record sizes 78 + 8m + 3n: 78 + 8 + 6 = 92 and 78 + 16 = 94.
  ASSERT_EQ(first.text.size(), 92u);
  ASSERT_EQ(second.text.size(), 94u);
  const std::string block = first.text + second.text;

  TestDomain d(domain_grid(10, 10, 2, 1, 0, 0, 100));
  d.getObject(1, 0).set_zul_rel(7);
  d.getObject(1, 0).tecto_rate(0.001);
  ASSERT_TRUE(read_block(d, block));
  DepositionSet const& a = d.getObject(0, 0);
  DepositionSet const& b = d.getObject(1, 0);
  const DepositsList units = a.get_irregular();
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].getNature(), FACIES_OB_ID);
  EXPECT_DOUBLE_EQ(units[0].getThickness(), 1.0);
  EXPECT_EQ(units[0].getAge(), 0u);
  EXPECT_EQ(units[0].getGranulo(), 0.25);  // class 3: (3 + 1) / 16
  EXPECT_EQ(units[1].getNature(), FACIES_PB_ID);
  EXPECT_EQ(units[1].getAge(), 5u);
  EXPECT_EQ(a.age(), 12u);
  EXPECT_EQ(a.getZTopGeo(), 100.5);
  EXPECT_EQ(a.pseudo_topo(), 3.25);
  EXPECT_TRUE(a.visited());
  EXPECT_EQ(b.water_depth(), 2.5);
  EXPECT_EQ(b.residual(), 0.004);
  EXPECT_EQ(b.erodibility(), 0.25);  // ⌊(0 − (−4)) / 2⌋ = 2, clamped to the last slice, 1
  EXPECT_EQ(b.getZulRel(), 7.0);     // not in the record: the reader's own
  EXPECT_EQ(b.tecto_rate(), 0.001);
  EXPECT_EQ(block_of(d), block);
}
