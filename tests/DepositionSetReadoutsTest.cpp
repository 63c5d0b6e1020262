#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Core.hpp"
#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "PointsSet.hpp"

namespace {

// The pile's invariant texts name the class's source, whichever of its files holds the check.
const char* const pile_source = "src/kernel/DepositionSet.cpp";

// The example facies: PB class 11 (granulo 0.75), OB class 3 (0.25), CL class 14.
using namespace example_facies;

// PB 1 m laid at age 4 on a surface of age 0, OB 1 m at age 10.
void two_deposits(DepositionSet& p, double zbot = 0, double zref = 0)
{
  fill_pile(p, {unit_of(PB, 100, 4), unit_of(OB, 100, 6)}, 10, zbot, zref);
}

// A pillar with every recorded field set to a value of its own.
void rich_pillar(DepositionSet& p)
{
  fill_pile(p, {unit_of(PB, 100, 4), unit_of(CL, 0, 255), unit_of(OB, 37, 6)}, 265, -3.5, 120.25);
  p.water_depth(2.5);
  p.residual(0.004);
  p.erodibility_profile({0.5, 0.25, 0.125}, 2.0, -4.0);
  p.pseudo_topo(17.5);
  p.visited(true);
}

}  // namespace

TEST(DepositionSet, DepositRecordsCarryTheAgeOfTheirBase)
{
  DepositionSet p;
  two_deposits(p);
  const DepositsList list = p.get_irregular();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getNature(), FACIES_PB_ID);
  EXPECT_EQ(list[0].getThickness(), 1.0);
  EXPECT_EQ(list[0].getAge(), 0u);
  EXPECT_EQ(list[0].getGranulo(), 0.75);
  EXPECT_EQ(list[1].getNature(), FACIES_OB_ID);
  EXPECT_EQ(list[1].getAge(), 4u);
  EXPECT_EQ(list[1].getGranulo(), 0.25);
  EXPECT_EQ(p.getDeposits().size(), 2u);
  // A pile whose oldest units were eroded from the base starts from its base age: 10 − 6 = 4.
  DepositionSet eroded;
  fill_pile(eroded, {unit_of(OB, 100, 6)}, 10);
  EXPECT_EQ(eroded.base_age(), 4u);
  EXPECT_EQ(eroded.get_irregular()[0].getAge(), 4u);
}

TEST(DepositionSet, RegularSamples)
{
  DepositionSet p;
  two_deposits(p, 0, 100);  // geographic base 100, top 102
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  // Inside the first unit age 4 (the age at its top), inside the second age 10.
  p.get_regular(100.5, 2, 1.0, facies, &ages, &granulo, false);
  EXPECT_EQ(facies, (FaciesList{FACIES_PB_ID, FACIES_OB_ID}));
  EXPECT_EQ(ages, (AgeList{4, 10}));
  EXPECT_EQ(granulo, (RealList{0.75, 0.25}));

  // Below, at most one sample per unit inside with a step longer than a unit, above.
  FaciesList f;
  RealList z;
  p.regular_description(f, z, &ages, nullptr, 99.0, 4, 1.2, false);
  EXPECT_EQ(f, (FaciesList{255, FACIES_PB_ID, FACIES_OB_ID, 255}));
  ASSERT_EQ(z.size(), 4u);
  EXPECT_DOUBLE_EQ(z[3], 99.0 + 1.2 + 1.2 + 1.2);
  EXPECT_EQ(ages, (AgeList{0, 4, 10, 0}));

  // A sample exactly on a unit top belongs to the unit above; exactly on the pile's top, above.
  p.get_regular(101.0, 2, 1.0, f, nullptr, nullptr, false);
  EXPECT_EQ(f, (FaciesList{FACIES_OB_ID, 255}));

  // Appending adds; n = 0 without append only empties the lists.
  p.get_regular(100.5, 1, 1.0, f, nullptr, nullptr, true);
  EXPECT_EQ(f.size(), 3u);
  p.get_regular(100.5, 0, 1.0, facies, &ages, &granulo, false);
  EXPECT_TRUE(facies.empty());
  EXPECT_TRUE(ages.empty());
  EXPECT_TRUE(granulo.empty());
}

TEST(DepositionSet, RegularSamplesNearTheTopOfATallPile)
{
  // Regression: the micrometre of tolerance was taken off every unit top cumulatively, so over
  // 20000 units the last top stood 2 cm low and samples inside the top centimetres came out as
  // outside the pile.
  DepositionSet p;
  std::vector<DepositionUnit> units(19999, unit_of(PB, 1, 0));
  units.push_back(unit_of(OB, 1, 0));
  fill_pile(p, units, 0);  // top at 200 m
  FaciesList f;
  p.get_regular(199.995, 1, 1.0, f, nullptr, nullptr, false);
  EXPECT_EQ(f, FaciesList{FACIES_OB_ID});
}

// The block export samples a pile a slab at a time through a cursor: the chunks must be the
// samples of one get_regular call, whatever the cuts.
TEST(DepositionSet, RegularCellsInChunksAreTheSamplesOfOneCall)
{
  DepositionSet p;
  two_deposits(p, 0, 100);  // PB [100, 101] age 4, OB [101, 102] age 10 (geographic)
  // Cells from 99.75 by 0.5: 99.75 below the pile, 100.25 and 100.75 in PB, 101.25 and 101.75
  // in OB, 102.25 above.
  const FaciesList facies{255, FACIES_PB_ID, FACIES_PB_ID, FACIES_OB_ID, FACIES_OB_ID, 255};
  const AgeList ages{0, 4, 4, 10, 10, 0};
  const RealList granulo{0, 0.75, 0.75, 0.25, 0.25, 0};
  struct Case {
    const char* name;
    std::vector<int> chunks;
  };
  const Case cases[] = {
      {"one chunk", {6}},
      {"cell by cell", {1, 1, 1, 1, 1, 1}},
      {"cut inside a unit", {2, 4}},
      {"cut at a unit top", {3, 3}},
      {"empty chunks", {0, 4, 0, 2}},
  };
  for (Case const& c : cases) {
    DepositionSet::RegularCursor cursor = p.regular_cursor();
    FaciesList f(6);
    AgeList a(6);
    RealList g(6);
    double z = 99.75;
    std::size_t at = 0;
    for (int n : c.chunks) {
      p.regular_cells(cursor, z, n, 0.5, &f[at], &a[at], &g[at]);
      at += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(f, facies) << c.name;
    EXPECT_EQ(a, ages) << c.name;
    EXPECT_EQ(g, granulo) << c.name;
    EXPECT_EQ(z, 102.75) << c.name;  // one step past the last cell (sums of halves are exact)
  }
  // Ages and grain sizes not wanted.
  DepositionSet::RegularCursor cursor = p.regular_cursor();
  FaciesList f(6);
  double z = 99.75;
  p.regular_cells(cursor, z, 6, 0.5, f.data(), nullptr, nullptr);
  EXPECT_EQ(f, facies);
}

TEST(DepositionSet, RegularCellsInChunksOverATallPile)
{
  // 300 units of 1 to 50 cm, some hiatus units of no thickness, from −2.37 m at reference 55.5;
  // cells of 0.013 m from below the pile to above it, cut in chunks of 1 to 17 cells.
  DepositionSet p;
  std::vector<DepositionUnit> units;
  for (int k = 0; k < 300; ++k) {
    const auto code = static_cast<unsigned char>(k % 23 == 0 ? 0 : 1 + (k * 29) % 50);
    units.push_back(unit_of(k % 2 == 0 ? PB : OB, code, static_cast<unsigned char>(k % 7)));
  }
  fill_pile(p, units, 5000, -2.37, 55.5);
  const double z0 = 55.5 - 2.37 - 0.1;
  const int n = static_cast<int>((p.getZTopRel() - p.getZBotRel() + 0.3) / 0.013);
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  p.get_regular(z0, n, 0.013, facies, &ages, &granulo, false);
  FaciesList f(facies.size());
  AgeList a(ages.size());
  RealList g(granulo.size());
  DepositionSet::RegularCursor cursor = p.regular_cursor();
  double z = z0;
  for (int at = 0, chunk = 1; at < n; chunk = chunk % 17 + 1) {
    const int count = std::min(chunk, n - at);
    const auto k = static_cast<std::size_t>(at);
    p.regular_cells(cursor, z, count, 0.013, &f[k], &a[k], &g[k]);
    at += count;
  }
  EXPECT_EQ(f, facies);
  EXPECT_EQ(a, ages);
  EXPECT_EQ(g, granulo);
  EXPECT_NE(std::count(facies.begin(), facies.end(), FACIES_OB_ID), 0);
}

TEST(DepositionSet, SurfaceAtAnAge)
{
  // Bottom at 5 (relative) under a reference of 100: base 105, PB to 106 (age 4), OB to 107.
  DepositionSet p;
  two_deposits(p, 5, 100);
  struct Case {
    unsigned age;
    double z;
    unsigned char facies;
  };
  const Case cases[] = {
      {12, 107, FACIES_OB_ID}, {10, 107, FACIES_OB_ID}, {7, 106, FACIES_PB_ID},
      {4, 106, FACIES_PB_ID},  {3, 105, FACIES_UDF_ID},
      // Regression: at age 0 the base of the pile (105), not the reference elevation (100).
      {0, 105, FACIES_UDF_ID},
  };
  for (Case const& c : cases) {
    double z = 0;
    Facies f = CL;
    p.age_info(c.age, z, f);
    EXPECT_EQ(z, c.z) << "age " << c.age;
    EXPECT_EQ(f.family(), c.facies) << "age " << c.age;
  }
  DepositionSet empty;
  fill_pile(empty, {}, 3, 5, 100);
  double z = 0;
  Facies f = CL;
  empty.age_info(1, z, f);
  EXPECT_EQ(z, 105);
  EXPECT_EQ(f.family(), FACIES_UDF_ID);
}

TEST(DepositionSet, FaciesThickness)
{
  DepositionSet p;
  fill_pile(p, {unit_of(PB, 100, 1), unit_of(OB, 100, 1), unit_of(PB, 100, 1)}, 3);
  // PB in [0.5, 2.5]: 0.5 of the first unit and 0.5 of the third.
  EXPECT_DOUBLE_EQ(p.cumulative_thickness(PB, 0.5, 2.5), 1.0);
  EXPECT_DOUBLE_EQ(p.cumulative_thickness(PB, 2.5, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(p.cumulative_thickness(facies_of(FACIES_PB_ID, 2), 0.5, 2.5), 1.0);
  EXPECT_DOUBLE_EQ(p.cumulative_thickness(OB, -5, 5), 1.0);
  EXPECT_EQ(p.cumulative_thickness(PB, 1.5, 1.5), 0);
  EXPECT_EQ(p.cumulative_thickness(PB, 3, 4), 0);
  EXPECT_EQ(p.cumulative_thickness(PB, -2, 0), 0);
}

TEST(DepositionSet, MeanGrainSize)
{
  DepositionSet p;
  two_deposits(p);  // PB 0.75 on [0, 1], OB 0.25 on [1, 2]
  struct Case {
    const char* name;
    double z1;
    double z2;
    double mean;
  };
  const Case cases[] = {
      {"across the two units", 0.5, 1.5, 0.5},  // (0.75·0.5 + 0.25·0.5) / 1
      {"straddling the top", 1.5, 3, 0.25},     // 0.25·0.5 over the 0.5 m inside
      {"straddling the base", -1, 0.5, 0.75},   // 0.75·0.5 over the 0.5 m inside
      {"above the top", 3, 4, 1e30},
      {"below the base", -2, -1, 1e30},
  };
  for (Case const& c : cases) EXPECT_DOUBLE_EQ(p.mean_granulo(c.z1, c.z2), c.mean) << c.name;
  DepositionSet empty;
  EXPECT_EQ(empty.mean_granulo(0, 1), 1e30);
  EXPECT_TRUE(ThrowsInvariant([&] { p.mean_granulo(1, 1); }, "dist > 0.", pile_source));
  EXPECT_TRUE(
      ThrowsInvariant([&] { p.mean_granulo(1, std::nan("")); }, "dist > 0.", pile_source));
}

TEST(DepositionSet, DatedPoints)
{
  // From the bottom: PB 1 m (delta 3), a hiatus (delta 255), OB 0.5 m (delta 10), PB 0.2 m
  // (delta 0); age 268, top 1.7.
  DepositionSet p;
  fill_pile(p,
            {unit_of(PB, 100, 3), unit_of(CL, 0, 255), unit_of(OB, 50, 10), unit_of(PB, 20, 0)},
            268);
  p._pos_rel = Point2D(7, 8);
  PointsSet set;
  EXPECT_TRUE(p.append_points(set, 0));
  // The top PB adds no time: no point. OB with the hiatus below it: base 1.0, age 3, gap 265.
  // The first PB: base 0, age 0, gap 3.
  ASSERT_EQ(set.size(), 2);
  double x = 0;
  double y = 0;
  double z = 0;
  std::vector<double> values;
  ASSERT_TRUE(set.get_at(0, x, y, z, values));
  EXPECT_EQ(Point3D(x, y, z), Point3D(7, 8, 1.0));
  EXPECT_EQ(values, (std::vector<double>{3, 265}));
  ASSERT_TRUE(set.get_at(1, x, y, z, values));
  EXPECT_EQ(z, 0);
  EXPECT_EQ(values, (std::vector<double>{0, 3}));
  PointsSet old;
  p.append_points(old, 100);
  EXPECT_EQ(old.size(), 1);
}

TEST(DepositionSet, ToCore)
{
  // PB, PB, OB from the bottom: two samples, OB then PB. Reference 100, top 101.8.
  DepositionSet p;
  fill_pile(p,
            {unit_of(PB, 100, 2), unit_of(facies_of(FACIES_PB_ID, 10), 50, 3),
             unit_of(OB, 30, 5)},
            10, 0, 100);
  p._pos_geo = Point2D(500, 600);
  Core core(1, 1, 1);
  ASSERT_TRUE(p.to_core(core));
  EXPECT_EQ(core.top(), Point3D(500, 600, 101.8));
  ASSERT_EQ(core.samples().size(), 2u);
  CoreSample const& ob = core.samples()[0];
  EXPECT_EQ(ob.facies(), FACIES_OB_ID);
  EXPECT_DOUBLE_EQ(ob.zbot(), 101.5);
  EXPECT_EQ(ob.age(), 5u);  // at its base
  EXPECT_EQ(ob.attribute(), "OB");
  EXPECT_EQ(ob.value(), 0.0);
  CoreSample const& pb = core.samples()[1];
  EXPECT_DOUBLE_EQ(pb.zbot(), 100);
  EXPECT_DOUBLE_EQ(pb.height(), 1.5);
  EXPECT_EQ(pb.age(), 0u);
  EXPECT_EQ(pb.granulo(), 11);  // the class of the run's lowest unit
  EXPECT_TRUE(core.is_vertical());

  // A hiatus of another facies between them makes a run too thin for a sample; its age counts.
  DepositionSet hiatus;
  fill_pile(hiatus, {unit_of(PB, 100, 0), unit_of(CL, 0, 255), unit_of(OB, 30, 5)}, 260);
  ASSERT_TRUE(hiatus.to_core(core));
  ASSERT_EQ(core.samples().size(), 2u);
  EXPECT_EQ(core.samples()[0].age(), 255u);
  EXPECT_EQ(core.samples()[1].age(), 0u);

  // A pile without units: an empty core with its head.
  DepositionSet empty;
  fill_pile(empty, {}, 0, 2, 100);
  ASSERT_TRUE(empty.to_core(core));
  EXPECT_TRUE(core.samples().empty());
  EXPECT_EQ(core.top_elevation(), 102);

  // A unit the core refuses (facies id 14, only a damaged pile holds one) empties the core.
  DepositionSet bad;
  fill_pile(bad, {unit_of(PB, 100, 0), unit_of(facies_of(14, 0), 10, 0)}, 0);
  EXPECT_FALSE(bad.to_core(core));
  EXPECT_TRUE(core.samples().empty());
  EXPECT_EQ(core.last_error, "Invalid facies for sample #0 (unknown facies identifier: 14)");
}

TEST(DepositionSet, RecordRoundTrip)
{
  DepositionSet p;
  fill_pile(p, {unit_of(PB, 100, 4), unit_of(OB, 100, 6)}, 10);
  EXPECT_EQ(binary_record(p).size(), 92u);  // m = 1, n = 2: 78 + 8 + 6

  DepositionSet rich;
  rich_pillar(rich);
  const std::string record = binary_record(rich);
  ASSERT_EQ(record.size(), 78u + 8 * 3 + 3 * 3);
  // The layout: the age at offset 1, m at 37, n at 74 + 8m.
  std::uint32_t age = 0;
  std::int32_t m = 0;
  std::int32_t n = 0;
  std::memcpy(&age, record.data() + 1, 4);
  std::memcpy(&m, record.data() + 37, 4);
  std::memcpy(&n, record.data() + 74 + 8 * 3, 4);
  EXPECT_EQ(age, 265u);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(static_cast<unsigned char>(record[0]), OB.facies_full_id());

  // Two records back to back read as two pillars; the second ends the stream exactly.
  std::istringstream is(record + binary_record(p), std::ios::binary);
  DepositionSet a;
  DepositionSet b;
  std::string message;
  ASSERT_TRUE(a.binary_input(is, message)) << message;
  ASSERT_TRUE(b.binary_input(is, message)) << message;
  EXPECT_EQ(binary_record(a), record);
  EXPECT_EQ(binary_record(b), binary_record(p));
  EXPECT_EQ(a.water_depth(), 2.5);
  EXPECT_EQ(a.residual(), 0.004);
  EXPECT_EQ(a.erodibility_profile(), (std::vector<double>{0.5, 0.25, 0.125}));
  EXPECT_EQ(a.erod_index(), 0);  // top −3.5 + 1.37 = −2.13: ⌊(−2.13 − (−4)) / 2⌋ = 0
  EXPECT_EQ(a.pseudo_topo(), 17.5);
  EXPECT_TRUE(a.visited());
  EXPECT_EQ(a._zref_geo, 120.25);
  EXPECT_EQ(a.get_irregular().size(), 3u);
}

TEST(DepositionSet, LongRecordRoundTripsAcrossReadBlocks)
{
  // Units go through the stream a block of 1024 at a time: 2500 units span three blocks, and a
  // record cut inside the second block keeps the units read whole before the cut.
  std::vector<DepositionUnit> units;
  for (int k = 0; k < 2500; ++k)
    units.push_back(unit_of(k % 3 ? PB : OB, static_cast<unsigned char>(1 + k % 200),
                            static_cast<unsigned char>(k % 7)));
  DepositionSet p;
  fill_pile(p, units, 7500, -1.0, 50);
  const std::string record = binary_record(p);
  ASSERT_EQ(record.size(), 78u + 8 + 3 * 2500);
  std::string message;
  {
    std::istringstream is(record, std::ios::binary);
    DepositionSet back;
    ASSERT_TRUE(back.binary_input(is, message)) << message;
    EXPECT_EQ(binary_record(back), record);
  }
  const std::size_t units_at = 78 + 8;
  std::istringstream is(record.substr(0, units_at + 3 * 1500 + 2), std::ios::binary);
  DepositionSet cut;
  EXPECT_FALSE(cut.binary_input(is, message));
  EXPECT_EQ(message, "Pillar record: cut short in its deposition units");
  ASSERT_EQ(cut._units.size(), 1500u);
  EXPECT_EQ(cut._units[1499].thick_code(), units[1499].thick_code());
  EXPECT_EQ(cut._units[1499].age_delta(), units[1499].age_delta());
}

TEST(DepositionSet, ReplacingFaciesOfAPileThickerThanItsUnitsIsRefused)
{
  // Guards against a damaged top making replace_facies lay an unbounded run of units: a record
  // whose top is far above its units is read (the elevations are finite and ordered), and one
  // cut short keeps the top of the whole pile over fewer units.
  DepositionSet p;
  fill_pile(p, {unit_of(PB, 100, 4), unit_of(OB, 100, 6)}, 10);
  std::string record = binary_record(p);
  const double far_top = 1e300;
  std::memcpy(&record[66 + 8], &far_top, 8);  // the top lies at 66 + 8m, m = 1
  std::string message;
  std::istringstream is(record, std::ios::binary);
  DepositionSet damaged;
  ASSERT_TRUE(damaged.binary_input(is, message)) << message;
  ASSERT_EQ(damaged._ztop, far_top);
  EXPECT_TRUE(ThrowsInvariant([&] { damaged.replace_facies(CF); }, "qv_whole_steps(d, R) <= codes",
                              pile_source));
  EXPECT_EQ(damaged._units.size(), 2u);  // unchanged

  std::istringstream cut_is(binary_record(p).substr(0, 78 + 8 + 3), std::ios::binary);
  DepositionSet cut;
  EXPECT_FALSE(cut.binary_input(cut_is, message));
  ASSERT_EQ(cut._units.size(), 1u);
  EXPECT_TRUE(ThrowsInvariant([&] { cut.replace_facies(CF); }, "qv_whole_steps(d, R) <= codes",
                              pile_source));

  // A sound pile is rebuilt: 2 m in units of 200 codes → 200 (one unit, code 200).
  p.replace_facies(CF);
  ASSERT_EQ(p._units.size(), 1u);
  EXPECT_EQ(p._units[0].thick_code(), 200u);
}

TEST(DepositionSet, RecordWithoutProfileGetsTheDefaultProfile)
{
  DepositionSet p;
  fill_pile(p, {unit_of(PB, 10, 1)}, 1);
  p.erodibility_profile({}, 1e30, 0);
  const std::string record = binary_record(p);
  ASSERT_EQ(record.size(), 78u + 3);
  DepositionSet back;
  std::istringstream is(record, std::ios::binary);
  std::string message;
  ASSERT_TRUE(back.binary_input(is, message)) << message;
  EXPECT_EQ(back.erodibility_profile(), std::vector<double>{1e30});
  EXPECT_EQ(back.erod_index(), 0);
}

TEST(DepositionSet, TruncatedRecordIsRefusedWithAMessage)
{
  DepositionSet rich;
  rich_pillar(rich);
  const std::string record = binary_record(rich);
  for (std::size_t length = 0; length < record.size(); ++length) {
    std::istringstream is(record.substr(0, length), std::ios::binary);
    DepositionSet p;
    std::string message;
    EXPECT_FALSE(p.binary_input(is, message)) << length;
    EXPECT_EQ(message.rfind("Pillar record: cut short in its ", 0), 0u)
        << length << ": " << message;
    EXPECT_TRUE(is.fail()) << length;
  }
}

TEST(DepositionSet, CorruptedRecordIsRefusedWithAMessage)
{
  DepositionSet rich;
  rich_pillar(rich);
  const std::string record = binary_record(rich);
  const std::size_t m_at = 37;
  const std::size_t visited_at = 49 + 8 * 3;
  const std::size_t zbot_at = 58 + 8 * 3;
  const std::size_t n_at = 74 + 8 * 3;
  const std::size_t units_at = 78 + 8 * 3;
  auto with = [&record](std::size_t at, auto value) { return with_bytes(record, at, value); };
  struct Case {
    const char* name;
    std::string record;
    const char* message;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"negative profile count", with(m_at, std::int32_t{-1}),
       "Pillar record: negative count -1 of erodibility values"},
      {"huge profile count", with(m_at, std::int32_t{2147483647}),
       "Pillar record: 2147483647 erodibility values beyond the limit of 1048576"},
      {"profile count beyond the bytes left", with(m_at, std::int32_t{100000}),
       "Pillar record: 100000 erodibility values need 800000 bytes, only 70 left"},
      {"negative unit count", with(n_at, std::int32_t{-3}),
       "Pillar record: negative count -3 of deposition units"},
      {"huge unit count", with(n_at, std::int32_t{2147483647}),
       "Pillar record: 2147483647 deposition units beyond the limit of 16777216"},
      {"unit count beyond the bytes left", with(n_at, std::int32_t{1000000}),
       "Pillar record: 1000000 deposition units need 3000000 bytes, only 9 left"},
      {"last facies id 14", with(0, static_cast<unsigned char>(14)),
       "Pillar record: last facies id 14 above 13"},
      {"unit facies id 15", with(units_at + 3, static_cast<unsigned char>(0x3F)),
       "Pillar record: unit facies id 15 above 13"},
      {"visited flag 2", with(visited_at, static_cast<unsigned char>(2)),
       "Pillar record: visited flag 2 is neither 0 nor 1"},
      {"negative water depth", with(5, -1.0), "Pillar record: water depth -1 is not a depth"},
      {"infinite water depth", with(5, std::numeric_limits<double>::infinity()),
       "Pillar record: water depth inf is not a depth"},
      {"residual of 0.5 m", with(13, 0.5), "Pillar record: residual 0.5 outside [0, 0.01] m"},
      {"residual not a number", with(13, nan), "Pillar record: residual nan outside [0, 0.01] m"},
      {"bottom not a number", with(zbot_at, nan), "Pillar record: elevations not finite"},
      {"bottom above the top", with(zbot_at, 1000.0),
       "Pillar record: top -2.13 below bottom 1000"},
  };
  for (Case const& c : cases) {
    std::istringstream is(c.record, std::ios::binary);
    DepositionSet p;
    std::string message;
    EXPECT_FALSE(p.binary_input(is, message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_TRUE(is.fail()) << c.name;
  }
  // The one-argument form gives the same answer.
  std::istringstream is(with(n_at, std::int32_t{2147483647}), std::ios::binary);
  DepositionSet p;
  EXPECT_FALSE(p.binary_input(is));
  EXPECT_TRUE(p._units.empty());
}

// Guards against sizing the pile from a damaged count when the stream cannot tell how many bytes
// it still holds (a pipe, a decompressing buffer): the record is refused with a message once the
// bytes run out, and the room reserved ahead stays bounded.
TEST(DepositionSet, HugeCountOnAStreamOfUnknownLengthIsRefusedWithAMessage)
{
  DepositionSet rich;
  rich_pillar(rich);
  const std::size_t n_at = 74 + 8 * 3;
  const std::int32_t huge = DepositionSet::max_record_units;  // 16777216: within the limit
  const std::string record = with_bytes(binary_record(rich), n_at, huge);
  OneWayBuffer buffer(record);
  std::istream is(&buffer);
  ASSERT_EQ(is.tellg(), std::streampos(-1));
  DepositionSet p;
  std::string message;
  EXPECT_FALSE(p.binary_input(is, message));
  EXPECT_EQ(message, "Pillar record: cut short in its deposition units");
  EXPECT_LE(p._units.capacity(), std::size_t{1} << 16);  // the reserve is bounded
}

TEST(DepositionSet, DiagnosticReadouts)
{
  // From the bottom: PB 1 m (delta 3), a hiatus of OB (delta 255), OB 0.5 m (delta 10), OB 0.2 m
  // (delta 0); reference 100.
  DepositionSet p;
  fill_pile(p,
            {unit_of(PB, 100, 3), unit_of(OB, 0, 255), unit_of(OB, 50, 10), unit_of(OB, 20, 0)},
            268, 0, 100);
  StringList names;
  std::vector<std::pair<double, double>> intervals;
  std::vector<unsigned> ages;
  EXPECT_TRUE(p.description(names, intervals, ages));
  EXPECT_EQ(names, (StringList{"PB", "OB"}));
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0], std::make_pair(100.0, 101.0));
  EXPECT_DOUBLE_EQ(intervals[1].first, 101.0);
  EXPECT_DOUBLE_EQ(intervals[1].second, 101.7);
  EXPECT_EQ(ages, (std::vector<unsigned>{3, 268}));

  Facies f;
  unsigned age = 0;
  p.slice_info(0.5, f, age);
  EXPECT_EQ(f.family(), FACIES_PB_ID);
  EXPECT_EQ(age, 3u);
  p.slice_info(1.6, f, age);
  EXPECT_EQ(f.family(), FACIES_OB_ID);
  EXPECT_EQ(age, 268u);
  p.slice_info(1.7, f, age);  // the top is outside
  EXPECT_EQ(f.family(), FACIES_UDF_ID);
  EXPECT_EQ(age, 268u);

  EXPECT_EQ(p.debug().substr(0, p.debug().find('\n')), "OB 268 0 0 1e+30 0 0 0");
  EXPECT_NE(p.debug().find("PB / 1m / 3 it (delta)\n"), std::string::npos);

  DepositionSet empty;
  EXPECT_FALSE(empty.description(names, intervals, ages));
  EXPECT_TRUE(names.empty());
}
