// The simulation block: every pillar's record in grid order, written with one progress step per
// row and read back all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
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

// A seekable buffer over bytes that hands them to the stream 64 at a time and counts what it
// hands out: the bytes a reader reads (measuring by seeking to the end reads nothing).
class CountingBuffer : public std::streambuf {
public:
  explicit CountingBuffer(std::string bytes) : _bytes(std::move(bytes))
  {
    setg(start(), start(), start());
  }
  std::size_t delivered() const { return _delivered; }

protected:
  int_type underflow() override
  {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t at = static_cast<std::size_t>(gptr() - start());
    if (at >= _bytes.size()) return traits_type::eof();
    const std::size_t end = std::min(at + 64, _bytes.size());
    setg(start(), start() + at, start() + end);
    _delivered += end - at;
    return traits_type::to_int_type(*gptr());
  }
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override
  {
    const off_type from = dir == std::ios::beg   ? 0
                          : dir == std::ios::cur ? off_type(gptr() - start())
                                                 : off_type(_bytes.size());
    return seekpos(pos_type(from + off), std::ios::in);
  }
  pos_type seekpos(pos_type pos, std::ios::openmode) override
  {
    const off_type at = off_type(pos);
    if (at < 0 || at > off_type(_bytes.size())) return pos_type(off_type(-1));
    // An empty window at the new position: the next read fetches from there.
    setg(start(), start() + at, start() + at);
    return pos;
  }

private:
  char* start() { return &_bytes[0]; }
  std::string _bytes;
  std::size_t _delivered = 0;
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

TEST(Domain, BlockWalkGoesThroughTheRecordsInGridOrderAndSaysWhereItStopped)
{
  // The 3 × 2 block of Block: tops from age 5, so that the newest pillar age is 5. Each case
  // walks a copy through one scratch pillar and reports what the walk found, with the case's
  // check of each record when it has one.
  const Block source;
  const std::string block = block_of(source);
  const std::string last = binary_record(source.getObject(2, 1));
  const std::string first = binary_record(source.getObject(0, 0));
  // Every record passes; pillar (2, 0), whose record holds the profile {0.5, 0.25}, is refused
  // (the check sees the record just read).
  const Domain::BlockRecordCheck pass = [](DepositionSet const&, int, int) {
    return std::string();
  };
  const Domain::BlockRecordCheck refuse_2_0 = [](DepositionSet const& pillar, int i, int j) {
    if (i == 2 && j == 0 && pillar.erodibility_profile().size() == 2u)
      return std::string("pillar (2, 0) refused");
    return std::string();
  };
  struct Case {
    const char* name;
    std::string block;
    Domain::BlockRecordCheck check;
    std::string problem;
    std::int64_t records;
    bool ended;
    std::int64_t bytes_left;
  };
  const Case cases[] = {
      {"sound", block, nullptr, "", 6, false, 0},
      {"sound, every record passing its check", block, pass, "", 6, false, 0},
      {"empty", "", nullptr, "pillar (0, 0): Pillar record: cut short in its header", 0, true, 0},
      {"five records", block.substr(0, block.size() - last.size()), nullptr,
       "pillar (2, 1): Pillar record: cut short in its header", 5, true, 0},
      {"last record cut short", block.substr(0, block.size() - 2), nullptr,
       "pillar (2, 1): Pillar record: cut short in its deposition units", 5, false, 0},
      {"seven records", block + first, nullptr,
       std::to_string(first.size()) +
           " bytes left after the last of the 6 pillar records (a block of another grid)",
       6, false, static_cast<std::int64_t>(first.size())},
      {"a pillar the check refuses", block, refuse_2_0, "pillar (2, 0) refused", 2, false, 0},
  };
  for (Case const& c : cases) {
    std::istringstream is(c.block, std::ios::binary);
    DepositionSet scratch;
    std::vector<std::pair<int, int>> visited;
    const Domain::BlockWalk walk = Domain::walk_block(
        is, 3, 2,
        [&](int i, int j) -> DepositionSet& {
          visited.emplace_back(i, j);
          return scratch;
        },
        c.check, nullptr);
    EXPECT_EQ(walk.problem, c.problem) << c.name;
    EXPECT_EQ(walk.records, c.records) << c.name;
    EXPECT_EQ(walk.ended, c.ended) << c.name;
    EXPECT_EQ(walk.bytes_left, c.bytes_left) << c.name;
    EXPECT_FALSE(walk.stopped) << c.name;
    // Grid order, i fastest, up to the record where the walk stopped (all six when it went
    // through them).
    const std::int64_t walked = c.records == 6 ? 6 : c.records + 1;
    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < walked; ++k) expected.emplace_back(k % 3, k / 3);
    EXPECT_EQ(visited, expected) << c.name;
    if (c.problem.empty()) {
      EXPECT_EQ(walk.newest, 5u) << c.name;
    }
  }

  // A stop asked after the first row: 3 records walked, nothing else said.
  std::istringstream is(block, std::ios::binary);
  DepositionSet scratch;
  int rows = 0;
  const Domain::BlockWalk stopped = Domain::walk_block(
      is, 3, 2, [&](int, int) -> DepositionSet& { return scratch; }, nullptr,
      [&rows] { return ++rows < 1; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.records, 3);
  EXPECT_EQ(stopped.problem, "");
}

TEST(Domain, ARecordHoldingWhatNoRunWritesIsNamedWithItsValue)
{
  // One pillar of PB 0.5 m at age 10 then OB 0.3 m at age 30 from age 0 (deltas 10 + 20 = 30,
  // top 0.8 m), reference 100 m, one erodibility 4e-08; each case changes one value. Values at
  // the bounds pass; beyond them the check names the pillar it is given, (3, 4), and the value.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(DepositionSet&)> edit;
    std::string problem;
  };
  const std::string of = " of pillar (3, 4)";
  const Case cases[] = {
      {"as built", [](DepositionSet&) {}, ""},
      {"bottom at -1e50", [](DepositionSet& p) { p._zbot = -1e50; }, ""},
      {"top at 1e50", [](DepositionSet& p) { p._ztop = 1e50; }, ""},
      {"reference at -1e50", [](DepositionSet& p) { p._zref_geo = -1e50; }, ""},
      {"pseudo-topography at 1e50", [](DepositionSet& p) { p.pseudo_topo(1e50); }, ""},
      {"water 1e50 deep", [](DepositionSet& p) { p.water_depth(1e50); }, ""},
      {"erodibilities 0 and 2e-07",
       [](DepositionSet& p) { p.erodibility_profile({0, 2e-7}, 1, 0); }, ""},
      {"deltas equal to the age", [](DepositionSet& p) { p.age(30); }, ""},
      {"bottom at -3.9e202", [](DepositionSet& p) { p._zbot = -3.9e202; },
       "bottom elevation -3.9e+202 m" + of + " beyond ±1e+50 m"},
      {"top at 3.4e277", [](DepositionSet& p) { p._ztop = 3.4e277; },
       "top elevation 3.4e+277 m" + of + " beyond ±1e+50 m"},
      {"reference at 1.0000001e50", [](DepositionSet& p) { p._zref_geo = 1.0000001e50; },
       "reference elevation 1e+50 m" + of + " beyond ±1e+50 m"},
      {"pseudo-topography not a number", [nan](DepositionSet& p) { p.pseudo_topo(nan); },
       "pseudo-topography nan m" + of + " beyond ±1e+50 m"},
      {"water 1e51 deep", [](DepositionSet& p) { p.water_depth(1e51); },
       "water depth 1e+51 m" + of + " beyond ±1e+50 m"},
      {"an erodibility just above the maximum",
       [](DepositionSet& p) { p.erodibility_profile({1e-7, 2.000001e-7}, 1, 0); },
       "erodibility 2e-07 of slice 1" + of + " outside [0, 2e-07]"},
      {"a negative erodibility", [](DepositionSet& p) { p.erodibility_profile({-1e-30}, 1, 0); },
       "erodibility -1e-30 of slice 0" + of + " outside [0, 2e-07]"},
      {"an erodibility of 1.29e279",
       [](DepositionSet& p) { p.erodibility_profile({1.29e279}, 1e30, 0); },
       "erodibility 1.29e+279 of slice 0" + of + " outside [0, 2e-07]"},
      {"deltas one above the age", [](DepositionSet& p) { p.age(29); },
       "age deltas" + of + " summing to 30 above its age 29"},
      {"deltas far above the age 0", [](DepositionSet& p) { p.age(0); },
       "age deltas" + of + " summing to 30 above its age 0"},
  };
  for (Case const& c : cases) {
    TestDomain d(domain_grid(10, 10, 1, 1, 0, 0, 100));
    DepositionSet& pillar = d.getObject(0, 0);
    pillar.deposit_thickness(0.5, PB, 10, &d.balance);
    pillar.deposit_thickness(0.3, OB, 30, &d.balance);
    c.edit(pillar);
    EXPECT_EQ(Domain::record_beyond_any_run(pillar, 3, 4), c.problem) << c.name;
  }
}

TEST(Domain, ACheckedBlockIsReadOnceAndAPlainBlockTwice)
{
  // Regression (a directory load read simu.dat three times): the check of a directory load walks
  // simu.dat once, the load's fill once more; a block read on its own is checked then filled.
  // The bytes the streams hand out count the passes.
  const std::string block = block_of(Block());
  {
    Target target;
    CountingBuffer buffer(block);
    std::istream is(&buffer);
    ASSERT_TRUE(target.binary_input(is));
    EXPECT_EQ(buffer.delivered(), 2 * block.size());
  }
  {
    Target target;
    CountingBuffer buffer(block);
    std::istream is(&buffer);
    ProgressRecorder progress(target.tracing);
    ASSERT_TRUE(target.binary_input_checked(is, nullptr));
    EXPECT_EQ(buffer.delivered(), block.size());
    EXPECT_EQ(progress.calls(), (std::vector<int>{1, 1}));  // one step per row
    EXPECT_EQ(block_of(target), block);
    // Borders as binary_input computes them (BlockReadIntoAFreshDomainWritesTheSameBytes).
    EXPECT_DOUBLE_EQ(target.zmin_border()[0], 0.8);
    EXPECT_DOUBLE_EQ(target.zmax_border()[1], 7.5);
  }
}

TEST(Domain, ACheckedReadRefusesWhatItsCheckRefuses)
{
  // Block's pillar (2, 0) holds the erodibilities {0.5, 0.25}, far above what a run writes: the
  // fill given the check of what no run writes stops there, the two pillars before it holding
  // the block's records (a block that changed since its check), the borders not recomputed. The
  // plain read takes it: its values are a storage matter.
  const Block source;
  const std::string block = block_of(source);
  Target target;
  TraceCapture capture(target.tracing);
  std::istringstream is(block, std::ios::binary);
  EXPECT_FALSE(target.binary_input_checked(is, &Domain::record_beyond_any_run));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{error_prefix +
                                     "Simulation block: erodibility 0.5 of slice 0 of pillar "
                                     "(2, 0) outside [0, 2e-07]\n"});
  EXPECT_EQ(binary_record(target.getObject(1, 0)), binary_record(source.getObject(1, 0)));
  EXPECT_EQ(target.zmin_border()[0], 1e30);
  Target plain;
  EXPECT_TRUE(read_block(plain, block));
}
