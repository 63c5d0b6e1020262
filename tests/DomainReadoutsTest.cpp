// Pile read-outs of the domain: mean thicknesses and facies proportions between two elevations,
// deposit lists, the vertical discretisation and regular cells of a pillar or a box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DepositUnit.hpp"
#include "Domain.hpp"
#include "Fixtures.hpp"
#include "SystemMemory.hpp"
#include "TraceMessage.hpp"

namespace {

using namespace example_facies;

constexpr int no_count = 2147483647;
const Facies PB5 = facies_of(FACIES_PB_ID, 5);  // another grain class than PB's default 11

// 2 × 2 pillars (dx 10, dy 20), zref 100; relative elevations, units bottom first, ages at the
// top of each unit:
//   (0, 0)  bottom 0:     PB [0, 1] age 3, OB [1, 2] age 8
//   (1, 0)  bottom −2:    PB [−2, −1] age 3, OB [−1, 1] age 8 (sunk below zref)
//   (0, 1)  empty at 0
//   (1, 1)  bottom 0.5:   PB of class 5 [0.5, 1.5] age 4
// Geographic: lowest bottom 98, highest top 102.
struct Piles : TestDomain {
  Piles() : TestDomain(domain_grid(10, 20, 2, 2, 0, 0, 100))
  {
    fill_pile(getObject(0, 0), {unit_of(PB, 100, 3), unit_of(OB, 100, 5)}, 8, 0, 100);
    fill_pile(getObject(1, 0), {unit_of(PB, 100, 3), unit_of(OB, 200, 5)}, 8, -2, 100);
    fill_pile(getObject(1, 1), {unit_of(PB5, 100, 4)}, 4, 0.5, 100);
  }
};

// The outcome of one discretisation.
struct Cells {
  double zmin;
  double zmax;
  int nz;
};

Cells discretized(Domain const& d, double dz, Cells given, int policy)
{
  d.discretize_elevation(dz, given.zmin, given.zmax, given.nz,
                         static_cast<VerticalDiscretizationPolicy>(policy));
  return given;
}

}  // namespace

// --- Volumes and proportions -------------------------------------------------------------------

TEST(Domain, VolumesAndProportionsByHand)
{
  const Piles d;
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  // Relative bounds [lo, hi]; whole-grid sums over 4 pillars.
  const Case cases[] = {
      // Open bounds: lo = 0 (zref), so the sunk pillar counts from 0 only:
      // 2 + (1 − 0) + 0 + (1.5 − 0.5) = 4 → 1.
      {"whole grid, open", d.volume1D(open_bound, open_bound), 1.0},
      // Block with open bounds: the whole piles, 2 + 3 + 0 + 1 = 6 → 1.5.
      {"block, open", d.volume1D(0, 1, 0, 1, open_bound, open_bound), 1.5},
      // [0.5, 1.5]: 1 + 0.5 + 0 + 1 = 2.5 → 0.625, in either order; equal bounds 0.
      {"whole grid, [0.5, 1.5]", d.volume1D(100.5, 101.5), 0.625},
      {"whole grid, reversed", d.volume1D(101.5, 100.5), 0.625},
      {"whole grid, equal bounds", d.volume1D(101, 101), 0.0},
      {"block, equal bounds", d.volume1D(0, 1, 0, 1, 101, 101), 0.0},
      // Only zmax: whole grid from zref up to 1: 1 + 1 + 0 + 0.5 = 2.5; block from below:
      // 1 + 3 + 0 + 0.5 = 4.5.
      {"whole grid, below 1", d.volume1D(open_bound, 101), 0.625},
      {"block, below 1", d.volume1D(0, 1, 0, 1, open_bound, 101), 1.125},
      // PB (any class) open: 1 + 0 + 0 + 1 = 2 → 0.5; block: 1 + 1 + 0 + 1 = 3 → 0.75.
      {"PB, whole grid, open", d.volume1D(PB, open_bound, open_bound), 0.5},
      {"PB, block, open", d.volume1D(PB, 0, 1, 0, 1, open_bound, open_bound), 0.75},
      // PB in [0.5, 1.5]: 0.5 + 0 + 0 + 1 = 1.5 → 0.375; OB: 0.5 + 0.5 = 1 → 0.25.
      {"PB, [0.5, 1.5]", d.volume1D(PB, 100.5, 101.5), 0.375},
      {"OB, [0.5, 1.5]", d.volume1D(OB, 100.5, 101.5), 0.25},
      // One column of the block: (1, 0) and (1, 1), 3 + 1 = 4 → 2.
      {"block of column 1", d.volume1D(1, 1, 0, 1, open_bound, open_bound), 2.0},
      // × dx × dy = × 200.
      {"volume3D, open", d.volume3D(open_bound, open_bound), 200.0},
      {"volume3D PB, [0.5, 1.5]", d.volume3D(PB, 100.5, 101.5), 75.0},
      // Proportions: 0.375 / 0.625, 0.25 / 0.625; PB open 0.5 / 1 (class 5 counts as PB).
      {"proportion PB, [0.5, 1.5]", d.getProportionFull(FACIES_PB_ID, 100.5, 101.5), 0.6},
      {"proportion OB, [0.5, 1.5]", d.getProportionFull(FACIES_OB_ID, 100.5, 101.5), 0.4},
      {"proportion PB, open", d.getProportionFull(FACIES_PB_ID), 0.5},
      {"proportion PB, block, open", d.getProportion(FACIES_PB_ID, 0, 1, 0, 1), 0.5},
      {"proportion OB, block, open", d.getProportion(FACIES_OB_ID, 0, 1, 0, 1), 0.5},
      // [0.5, 0.500001]: total 3e-6 / 4 = 7.5e-7, not above 1e-6, so 0 though PB is there.
      {"proportion of a thin slice", d.getProportionFull(FACIES_PB_ID, 100.5, 100.500001), 0.0},
      // An empty box (corners on the grid) has no node: 0 / 0 for the volume, 0 for the share.
      {"proportion of an empty box", d.getProportion(FACIES_PB_ID, 1, 0, 0, 1), 0.0},
  };
  for (Case const& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-12) << c.name;
  EXPECT_TRUE(std::isnan(d.volume1D(1, 0, 0, 1, open_bound, open_bound)));
  EXPECT_TRUE(std::isnan(d.volume1D(0, 1, 1, 0, open_bound, open_bound)));
}

TEST(Domain, VolumesOfEveryFaciesInOneWalk)
{
  const Piles d;
  struct Bounds {
    const char* name;
    double zmin;
    double zmax;
  };
  // The hand values: PB open 0.5, OB open (1 + 1) / 4 = 0.5 (the sunk pillar from zref only);
  // in [0.5, 1.5] PB 0.375 and OB 0.25.
  const DepositionSet::FaciesThicknesses open_sums = d.volume1D_by_facies(open_bound, open_bound);
  EXPECT_NEAR(open_sums[FACIES_PB_ID], 0.5, 1e-12);
  EXPECT_NEAR(open_sums[FACIES_OB_ID], 0.5, 1e-12);
  const DepositionSet::FaciesThicknesses slice = d.volume1D_by_facies(100.5, 101.5);
  EXPECT_NEAR(slice[FACIES_PB_ID], 0.375, 1e-12);
  EXPECT_NEAR(slice[FACIES_OB_ID], 0.25, 1e-12);
  // Each entry is the facies' own volume1D bit for bit, whatever the bounds.
  const Bounds bounds[] = {{"open", open_bound, open_bound},
                           {"[0.5, 1.5]", 100.5, 101.5},
                           {"reversed", 101.5, 100.5},
                           {"equal", 101, 101},
                           {"below 1", open_bound, 101},
                           {"above -1.5", 98.5, open_bound}};
  for (Bounds const& b : bounds) {
    const DepositionSet::FaciesThicknesses sums = d.volume1D_by_facies(b.zmin, b.zmax);
    for (unsigned char id = 0; id <= FACIES_MAX_ID; ++id) {
      EXPECT_EQ(sums[id], d.volume1D(Facies(id, QV_UNKNOWN_REAL_VALUE), b.zmin, b.zmax))
          << b.name << " facies " << int(id);
    }
  }
}

TEST(Domain, ProportionRefusals)
{
  Piles d;
  TraceCapture capture(d.tracing);
  struct Case {
    const char* name;
    double value;
    std::string error;
  };
  const Case cases[] = {
      {"facies id 14, whole grid", d.getProportionFull(14), "Error in volume1D!"},
      {"facies id 255, box", d.getProportion(255, 0, 1, 0, 1), "Error in volume1D!"},
      {"corner off the grid", d.getProportion(FACIES_PB_ID, 0, 2, 0, 1), "Wrong indices!"},
      {"negative corner, volume", d.volume1D(-1, 1, 0, 1, open_bound, open_bound),
       "Wrong indices!"},
      {"corner off the grid, facies volume", d.volume1D(PB, 0, 1, 0, 2, open_bound, open_bound),
       "Wrong indices!"},
  };
  ASSERT_EQ(capture.lines().size(), std::size(cases));  // one message each
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(cases[k].value, 0.0) << cases[k].name;
    EXPECT_EQ(capture.lines()[k], error_prefix + cases[k].error + "\n") << cases[k].name;
  }
}

// --- Deposit lists -----------------------------------------------------------------------------

TEST(Domain, DepositListOfAPillar)
{
  Piles d;
  DepositsList list(3);
  ASSERT_TRUE(d.getIrregular(1, 0, &list));  // the previous content is replaced
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getNature(), FACIES_PB_ID);
  EXPECT_DOUBLE_EQ(list[0].getThickness(), 1.0);
  EXPECT_EQ(list[0].getAge(), 0u);  // ages at the units' bases: 8 − 3 − 5 = 0, then 3
  EXPECT_EQ(list[1].getAge(), 3u);
  EXPECT_DOUBLE_EQ(list[1].getThickness(), 2.0);
  EXPECT_EQ(d.getDeposits(1, 1).size(), 1u);
  EXPECT_EQ(d.getDeposits(1, 1)[0].getGranulo(), 0.375);  // class 5: 6 / 16

  TraceCapture capture(d.tracing);
  EXPECT_FALSE(d.getIrregular(2, 0, &list));
  EXPECT_EQ(list.size(), 2u);  // untouched
  EXPECT_FALSE(d.getIrregular(0, 0, nullptr));
  EXPECT_TRUE(d.getDeposits(0, -1).empty());
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{error_prefix + "Wrong indices!\n",
                                      error_prefix + "Error in getIrregular!\n",
                                      error_prefix + "Wrong indices!\n"}));
}

// --- Vertical discretisation -------------------------------------------------------------------

TEST(Domain, VerticalDiscretizationByPolicy)
{
  // Domains of 2 × 1 pillars, zref 100, bottoms at 0 and tops at 10.4 and 10.6 m (relative).
  auto ranged = [](double top) {
    auto d = std::make_unique<TestDomain>(domain_grid(10, 10, 2, 1, 0, 0, 100));
    d->getObject(0, 0)._ztop = top;
    return d;
  };
  const auto d104 = ranged(10.4);
  const auto d106 = ranged(10.6);
  TraceCapture capture104(d104->tracing);
  const std::string no_cell = warning_prefix + "Vertical discretization between [";
  const std::string wrong_policy = "### FATAL ### : Wrong vertical discretization policy\n";
  struct Case {
    const char* name;
    Domain const& domain;
    double dz;
    Cells given;
    int policy;
    Cells expected;
    std::string message;
  };
  const Case cases[] = {
      // R = 10.4: nz = 10, δ = 0.4 (not above 0.5 + 1e-6): zmin 100 − 0.2 + 0.5.
      {"0, range 10.4", *d104, 1, {0, 0, 0}, 0, {100.3, 109.3, 10}, ""},
      // R = 10.6: δ = 0.6 > 0.5: nz = 11, zmin 100 − 0.3 + 0.5.
      {"0, range 10.6", *d106, 1, {0, 0, 0}, 0, {100.2, 110.2, 11}, ""},
      // zmax = 110.4: nz = round(9.4) = 9 from 101.
      {"1, bottom 101", *d104, 1, {101, 0, 0}, 1, {101.5, 109.5, 9}, ""},
      {"2, [0, 10]", *d104, 1, {0, 10, 0}, 2, {0.5, 9.5, 10}, ""},
      // 2.5 cells round away from zero: 3.
      {"2, [0, 2.5]", *d104, 1, {0, 2.5, 0}, 2, {0.5, 2.5, 3}, ""},
      {"2, [0, 5] by 2", *d104, 2, {0, 5, 0}, 2, {1, 5, 3}, ""},
      {"3, bottom 102, 4 cells", *d104, 0.5, {102, 0, 4}, 3, {102.25, 103.75, 4}, ""},
      {"4, 3 cells from the lowest bottom", *d104, 2, {0, 0, 3}, 4, {101, 105, 3}, ""},
      // An unknown policy uses what it was given.
      {"7, as given", *d104, 1, {5, 0, 2}, 7, {5.5, 6.5, 2}, wrong_policy},
      // No cell: the warning, and everything as it stands.
      {"2, reversed bounds: −10 cells", *d104, 1, {10, 0, 0}, 2, {10, 0, -10},
       no_cell + "10, 0] will return 0 sample\n"},
      {"2, equal bounds", *d104, 1, {3, 3, 0}, 2, {3, 3, 0},
       no_cell + "3, 3] will return 0 sample\n"},
      // The top is the domain's highest, 110.4, when the count comes with the bottom.
      {"3, no count", *d104, 1, {1, 0, 0}, 3, {1, 110.4, 0},
       no_cell + "1, 110.4] will return 0 sample\n"},
      {"unknown policy, nothing given", *d104, 1, {0, 0, 0}, -1, {0, 0, 0},
       wrong_policy + no_cell + "0, 0] will return 0 sample\n"},
  };
  for (Case const& c : cases) {
    capture104.clear();
    const Cells got = discretized(c.domain, c.dz, c.given, c.policy);
    EXPECT_NEAR(got.zmin, c.expected.zmin, 1e-9) << c.name;
    EXPECT_NEAR(got.zmax, c.expected.zmax, 1e-9) << c.name;
    EXPECT_EQ(got.nz, c.expected.nz) << c.name;
    if (&c.domain == d104.get()) {
      EXPECT_EQ(capture104.text(), c.message) << c.name;
    }
  }
}

TEST(Domain, VerticalDiscretizationRefusals)
{
  TestDomain flat(domain_grid(10, 10, 2, 1, 0, 0, 100));
  TestDomain ranged(domain_grid(10, 10, 2, 1, 0, 0, 100));
  ranged.getObject(0, 0)._ztop = 10.4;
  struct Case {
    const char* name;
    Domain const& domain;
    double dz;
    Cells given;
    int policy;
    const char* expression;
  };
  const Case cases[] = {
      {"zero height", ranged, 0, {0, 10, 0}, 2, "dz > 0"},
      {"negative height", ranged, -1, {0, 10, 0}, 2, "dz > 0"},
      {"height not a number", ranged, std::nan(""), {0, 10, 0}, 2, "dz > 0"},
      {"a domain without range", flat, 1, {0, 0, 0}, 0, "minz < maxz"},
      // 10.4 m in cells of 1e-12 m: 1.04e13 cells, no int.
      {"tiny height over the domain", ranged, 1e-12, {0, 0, 0}, 0, "cell_count_fits(cells)"},
      {"tiny height between bounds", ranged, 1e-12, {0, 10, 0}, 2, "cell_count_fits(cells)"},
      {"bound not a number", ranged, 1, {0, std::nan(""), 0}, 2, "cell_count_fits(cells)"},
  };
  for (Case const& c : cases) {
    Cells given = c.given;
    EXPECT_TRUE(ThrowsInvariant(
        [&] {
          c.domain.discretize_elevation(c.dz, given.zmin, given.zmax, given.nz,
                                        static_cast<VerticalDiscretizationPolicy>(c.policy));
        },
        c.expression, domain_source))
        << c.name;
  }
}

// --- Regular cells -----------------------------------------------------------------------------

TEST(Domain, RegularCellsOfOnePillar)
{
  Piles d;
  // Pillar (0, 0) from 99 (geographic), 4 cells of 1 m: centres 99.5 (below the pile), 100.5
  // (PB, age 3, 0.75), 101.5 (OB, age 8, 0.25), 102.5 (above).
  double bottom = 99;
  int count = 4;
  FaciesList facies{7, 7};
  AgeList ages{7};
  RealList granulo;
  ASSERT_TRUE(d.getRegularPile(0, 0, 1, &facies, &ages, &granulo, &bottom, &count));
  EXPECT_EQ(facies, (FaciesList{255, FACIES_PB_ID, FACIES_OB_ID, 255}));
  EXPECT_EQ(ages, (AgeList{0, 3, 8, 0}));
  EXPECT_EQ(granulo, (RealList{0, 0.75, 0.25, 0}));
  EXPECT_EQ(bottom, 99);  // read, never written
  EXPECT_EQ(count, 4);

  // Neither given: the domain's range 98 to 102 in 4 cells; a bottom of 1e30 and a count of
  // 2147483647 are not given either.
  double none = open_bound;
  int no = no_count;
  ASSERT_TRUE(d.getRegularPile(1, 0, 1, &facies));
  EXPECT_EQ(facies, (FaciesList{FACIES_PB_ID, FACIES_OB_ID, FACIES_OB_ID, 255}));
  FaciesList same;
  ASSERT_TRUE(d.getRegularPile(1, 0, 1, &same, nullptr, nullptr, &none, &no));
  EXPECT_EQ(same, facies);
  // A count alone starts at the lowest bottom (98).
  count = 2;
  ASSERT_TRUE(d.getRegularPile(1, 0, 1, &facies, nullptr, nullptr, nullptr, &count));
  EXPECT_EQ(facies, (FaciesList{FACIES_PB_ID, FACIES_OB_ID}));
}

TEST(Domain, RegularCellsOfOnePillarRefused)
{
  Piles d;
  TraceCapture capture(d.tracing);
  FaciesList facies{1, 2};
  AgeList ages{3};
  EXPECT_FALSE(d.getRegularPile(2, 0, 1, &facies, &ages));
  EXPECT_FALSE(d.getRegularPile(0, 0, 1, nullptr, &ages));
  EXPECT_FALSE(d.getRegularPile(0, 0, 0, &facies, &ages));
  // A tiny cell height over the domain's range is refused before any list grows.
  EXPECT_FALSE(d.getRegularPile(0, 0, 1e-12, &facies, &ages));
  EXPECT_EQ(facies, (FaciesList{1, 2}));
  EXPECT_EQ(ages, AgeList{3});
  // The text stays, the reason follows on its own line (the domain's range 98 to 102: 4 m of
  // 1e-12 m cells).
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                error_prefix + "Wrong indices!\n", error_prefix + "Error in getRegularPile!\n",
                error_prefix +
                    "Error in getRegularPile!\ncell height 0 m is not a finite length above 0\n",
                error_prefix + "Error in getRegularPile!\n4e+12 cells (1 x 1 columns of 4e+12 "
                               "cells of 1e-12 m) exceed the limit of 2147483647 cells\n"}));
  // Lists beyond what the run's memory budget leaves: 4 cells in three lists, 4·(1 + 4 + 8) =
  // 52 B; the process, as read now, has grown by 1000 B since initialisation: refused by a budget
  // of 1051 B, which leaves 51 B, taken with 1052 B. The figures in bytes, below 0.1 KiB.
  // (Regression: they read "0.0 MiB in the lists, more than the 0.0 MiB".)
  const auto grown = [] { return SystemMemory::InUse{1000, 0}; };
  d.memory_budget(SystemMemory::Budget{true, 1051, 1 << 20, 0, "a test limit"}, grown);
  capture.clear();
  RealList granulo;
  EXPECT_FALSE(d.getRegularPile(0, 0, 1, &facies, &ages, &granulo));
  EXPECT_EQ(facies, (FaciesList{1, 2}));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{
                error_prefix + "Error in getRegularPile!\n4 cells (1 x 1 columns of 4 cells of 1 "
                               "m) would take 52 B in the lists, more than the 51 B the memory "
                               "budget leaves (a test limit of 1.0 MiB less 0 B in use at "
                               "initialisation, less the piles' units)\n"});
  d.memory_budget(SystemMemory::Budget{true, 1052, 1 << 20, 0, "a test limit"}, grown);
  EXPECT_TRUE(d.getRegularPile(0, 0, 1, &facies, &ages, &granulo));
  EXPECT_EQ(facies.size(), 4u);
}

TEST(Domain, RegularCellsOfABox)
{
  Piles d;
  ProgressRecorder progress(d.tracing);
  // From 100, 2 cells: centres 100.5 and 101.5, x outer, y inner:
  //   (0, 0) PB, OB    (0, 1) empty    (1, 0) OB, above    (1, 1) PB5 (its bottom), above.
  double bottom = 100;
  int count = 2;
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  ASSERT_TRUE(d.getRegular(0, 1, 0, 1, 1, &facies, &ages, &granulo, &bottom, &count));
  EXPECT_EQ(facies, (FaciesList{2, 8, 255, 255, 8, 255, 2, 255}));
  EXPECT_EQ(ages, (AgeList{3, 8, 0, 0, 8, 0, 4, 0}));
  EXPECT_EQ(granulo, (RealList{0.75, 0.25, 0, 0, 0.25, 0, 0.375, 0}));
  EXPECT_EQ(progress.calls(), (std::vector<int>{-1, 1, 1}));  // ix_min − ix_max, then a column

  // Appended, not replaced: a second call doubles the lists.
  ASSERT_TRUE(d.getRegular(0, 1, 0, 1, 1, &facies, &ages, nullptr, &bottom, &count));
  EXPECT_EQ(facies.size(), 16u);
  EXPECT_EQ(ages.size(), 16u);
  EXPECT_EQ(granulo.size(), 8u);  // not asked the second time

  // The whole grid by the three lists: the domain's range 98 to 102, 4 cells per pillar.
  const FaciesList whole = d.getRegularFacies(1, open_bound, no_count);
  ASSERT_EQ(whole.size(), 16u);
  EXPECT_EQ(FaciesList(whole.begin(), whole.begin() + 4), (FaciesList{255, 255, 2, 8}));
  EXPECT_EQ(d.getRegularAge(1, open_bound, no_count).size(), 16u);
  const RealList grains = d.getRegularGrain(1, 100, 2);
  EXPECT_EQ(grains, (RealList{0.75, 0.25, 0, 0, 0.25, 0, 0.375, 0}));
}

TEST(Domain, RegularCellsOfBoxesOnTheEdge)
{
  Piles d;
  TraceCapture capture(d.tracing);
  ProgressRecorder progress(d.tracing);
  double bottom = 100;
  int count = 2;
  FaciesList facies;
  struct Case {
    const char* name;
    int ix_min, ix_max, iy_min, iy_max;
    double dz;
    int count;
    int stop_from;
    bool result;
    std::size_t cells;
    std::vector<int> steps;
    std::string message;
  };
  const Case cases[] = {
      {"no column", 1, 0, 0, 1, 1, 2, 0, true, 0, {1}, ""},
      {"no row: a step per column", 0, 1, 1, 0, 1, 2, 0, true, 0, {-1, 1, 1}, ""},
      {"stopped after the first column", 0, 1, 0, 1, 1, 2, 2, false, 4, {-1, 1}, ""},
      // The columns before the one off the grid stay appended.
      {"reaching off the grid", 0, 2, 0, 1, 1, 2, 0, false, 8, {-2, 1, 1},
       error_prefix + "Error in getRegular!\nthe box of nodes [0, 2] x [0, 1] reaches off the "
                      "grid of 2 x 2 nodes\n"},
      {"rows off the grid", 0, 1, 0, 5, 1, 2, 0, false, 4, {-1},
       error_prefix + "Error in getRegular!\nthe box of nodes [0, 1] x [0, 5] reaches off the "
                      "grid of 2 x 2 nodes\n"},
      // 4 pillars × 600000000 cells: beyond 2147483647, refused before anything is appended.
      {"too many cells", 0, 1, 0, 1, 1, 600000000, 0, false, 0, {-1},
       error_prefix + "Error in getRegular!\n2.4e+09 cells (2 x 2 columns of 6e+08 cells of 1 "
                      "m) exceed the limit of 2147483647 cells\n"},
      {"zero cell height", 0, 1, 0, 1, 0, 2, 0, false, 0, {-1},
       error_prefix + "Error in getRegular!\ncell height 0 m is not a finite length above 0\n"},
      {"a count of 0", 0, 1, 0, 1, 1, 0, 0, true, 0, {-1, 1, 1},
       warning_prefix + "Vertical discretization between [100, 102] will return 0 sample\n"},
  };
  for (Case const& c : cases) {
    facies.clear();
    capture.clear();
    progress.restart(c.stop_from);
    count = c.count;
    EXPECT_EQ(d.getRegular(c.ix_min, c.ix_max, c.iy_min, c.iy_max, c.dz, &facies, nullptr,
                           nullptr, &bottom, &count),
              c.result)
        << c.name;
    EXPECT_EQ(facies.size(), c.cells) << c.name;
    EXPECT_EQ(progress.calls(), c.steps) << c.name;
    EXPECT_EQ(capture.text(), c.message) << c.name;
  }
  // A missing facies list is refused before anything else.
  capture.clear();
  progress.restart(0);
  EXPECT_FALSE(d.getRegular(0, 1, 0, 1, 1, nullptr));
  EXPECT_TRUE(progress.calls().empty());
  EXPECT_EQ(capture.text(), error_prefix + "Error in getRegular!\n");
  // The whole-grid lists come back empty when the read-out fails or has no cell.
  EXPECT_TRUE(d.getRegularFacies(0, open_bound, no_count).empty());
  EXPECT_TRUE(d.getRegularGrain(1, open_bound, 0).empty());
}
