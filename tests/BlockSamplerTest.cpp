// The cells of a box of pillars served node by node in the order of a grid file, a slab at a time:
// every order, every slab size, the cells getRegular gives, and the memory it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "BlockSampler.hpp"
#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "NodeWalk.hpp"

namespace {

// The 48 axis orders: each arrangement of X, Y and Z, each axis up or down.
std::vector<std::string> every_order()
{
  std::vector<std::string> orders;
  std::string axes = "XYZ";
  do {
    for (int signs = 0; signs < 8; ++signs) {
      std::string order;
      for (int n = 0; n < 3; ++n) {
        order += (signs >> n) & 1 ? '-' : '+';
        order += axes[static_cast<std::size_t>(n)];
        if (n < 2) order += ' ';
      }
      orders.push_back(order);
    }
  } while (std::next_permutation(axes.begin(), axes.end()));
  return orders;
}

// 6 × 5 pillars (dx 10, dy 10) at zref 20 with piles of up to 60 units; the box is the columns
// 1 to 4 by 1 to 3 (nx' 4, ny' 3) in 70 cells of 0.25 m from 0.5 m below the lowest bottom, which
// pass the tallest top (60 units of at most 49 cm less the empty ones).
struct Block {
  Block() : domain(domain_grid(10, 10, 6, 5, 0, 0, 20))
  {
    fill_varied_piles(domain, 60);
    bottom = domain.minimum_elevation() - 0.5;
    int count = nz;
    EXPECT_TRUE(domain.getRegular(1, 4, 1, 3, dz, &facies, &ages, &granulo, &bottom, &count));
    z0 = bottom + dz / 2;  // the centre of the lowest cell, as the discretisation computes it
  }
  // The cell (i, j, k) of the box in getRegular's lists: x outer, y, the cells bottom up.
  std::size_t at(int i, int j, int k) const
  {
    return static_cast<std::size_t>((i * ny + j) * nz + k);
  }

  TestDomain domain;
  static constexpr int nx = 4, ny = 3, nz = 70;
  static constexpr double dz = 0.25;
  double bottom = 0;
  double z0 = 0;
  FaciesList facies;
  AgeList ages;
  RealList granulo;
};

// The first node of the walk where the sampler differs from getRegular, empty when none does.
std::string first_difference(Block const& b, BlockSampler const& sampler, std::string const& order)
{
  std::string t1, t2, t3;
  EXPECT_TRUE(GridReal::is_order_valid(order, t1, t2, t3)) << order;
  for (NodeWalk walk(t1, t2, t3, b.nx, b.ny, b.nz); !walk.done(); walk.advance()) {
    const std::size_t n = b.at(walk.i(), walk.j(), walk.k());
    if (sampler.value(BlockSampler::FACIES, walk.i(), walk.j(), walk.k()) != b.facies[n] ||
        sampler.value(BlockSampler::GRAIN_SIZE, walk.i(), walk.j(), walk.k()) != b.granulo[n] ||
        sampler.value(BlockSampler::AGE, walk.i(), walk.j(), walk.k()) != b.ages[n]) {
      std::ostringstream where;
      where << "node (" << walk.i() << ", " << walk.j() << ", " << walk.k() << ")";
      return where.str();
    }
  }
  return std::string();
}

}  // namespace

TEST(BlockSampler, EveryOrderAndSlabServesTheCellsOfGetRegular)
{
  const Block b;
  ASSERT_EQ(b.facies.size(), std::size_t(Block::nx * Block::ny * Block::nz));
  // The block holds cells below, inside and above the piles, of several facies.
  EXPECT_NE(std::count(b.facies.begin(), b.facies.end(), 255), 0);
  EXPECT_NE(std::count(b.facies.begin(), b.facies.end(), FACIES_CL_ID), 0);
  // Slabs of one level of a group, of a few levels (several slabs, a short last one), of the
  // whole column, and the sampler's own size.
  const std::size_t slabs[] = {1, 40, 300, BlockSampler::slab_cells};
  for (std::string const& order : every_order()) {
    for (std::size_t slab : slabs) {
      const BlockSampler sampler(b.domain, 1, 1, Block::nx, Block::ny, b.z0, Block::nz,
                                 Block::dz, order, true, true, slab);
      EXPECT_EQ(first_difference(b, sampler, order), "") << order << ", slab of " << slab;
    }
  }
}

TEST(BlockSampler, NodesAskedOutOfOrderAreServedExactly)
{
  const Block b;
  // Slabs of 4 levels of all 12 columns ("+Y +X +Z"), asked in a scrambled order: every request
  // outside the slab held samples its slab afresh.
  const BlockSampler sampler(b.domain, 1, 1, Block::nx, Block::ny, b.z0, Block::nz, Block::dz,
                             "+Y +X +Z", true, true, 48);
  const int nodes = Block::nx * Block::ny * Block::nz;
  int wrong = 0;
  for (int step = 0, n = 0; step < nodes; ++step, n = (n + 389) % nodes) {  // 389 is prime
    const int k = n % Block::nz;
    const int j = n / Block::nz % Block::ny;
    const int i = n / (Block::nz * Block::ny);
    const std::size_t at = b.at(i, j, k);
    if (sampler.value(BlockSampler::FACIES, i, j, k) != b.facies[at] ||
        sampler.value(BlockSampler::AGE, i, j, k) != b.ages[at])
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(BlockSampler, VariablesNotWantedReadZero)
{
  const Block b;
  const BlockSampler sampler(b.domain, 1, 1, Block::nx, Block::ny, b.z0, Block::nz, Block::dz,
                             "+Y +X +Z", false, false);
  const std::size_t at = b.at(2, 1, 30);
  EXPECT_EQ(sampler.value(BlockSampler::FACIES, 2, 1, 30), b.facies[at]);
  EXPECT_EQ(sampler.value(BlockSampler::GRAIN_SIZE, 2, 1, 30), 0);
  EXPECT_EQ(sampler.value(BlockSampler::AGE, 2, 1, 30), 0);
}

TEST(BlockSampler, BytesOfItsBuffers)
{
  // bytes = columns of a group × (C + S × cell bytes) + slabs × 8, C the bytes of a cursor, a
  // cell 1 byte (facies) + 4 (age) + 8 (grain size), S = max(1, min(nz, slab / columns)).
  const std::uint64_t cursor = sizeof(DepositionSet::RegularCursor);
  struct Case {
    const char* name;
    int nx, ny, nz;
    const char* order;
    bool ages, grain_sizes;
    std::size_t slab;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      // Every column a group: 12 columns, S = 50 / 12 = 4, 70 / 4 → 18 slabs.
      {"Z slowest", 4, 3, 70, "+Y +X +Z", true, true, 50, 12 * (cursor + 4 * 13) + 18 * 8},
      {"facies only", 4, 3, 70, "+Y +X +Z", false, false, 50, 12 * (cursor + 4 * 1) + 18 * 8},
      {"ages only", 4, 3, 70, "-X +Y -Z", true, false, 50, 12 * (cursor + 4 * 5) + 18 * 8},
      // A line along X of 4 columns: S = 12, 6 slabs.
      {"Z in the middle, X fastest", 4, 3, 70, "+X -Z +Y", true, true, 50,
       4 * (cursor + 12 * 13) + 6 * 8},
      // A line along Y of 3 columns: S = 16, 5 slabs.
      {"Z in the middle, Y fastest", 4, 3, 70, "-Y +Z -X", true, true, 50,
       3 * (cursor + 16 * 13) + 5 * 8},
      // One column: S = 50, 2 slabs.
      {"Z fastest", 4, 3, 70, "+Z +X +Y", true, true, 50, 1 * (cursor + 50 * 13) + 2 * 8},
      // More columns than a slab holds: one level each, 70 slabs.
      {"wide box", 100, 100, 70, "+Y +X +Z", true, true, 50, 10000 * (cursor + 13) + 70 * 8},
      // A short column: S = nz, 1 slab.
      {"short column", 4, 3, 3, "+Y +X +Z", true, true, 50, 12 * (cursor + 3 * 13) + 8},
      // An order that is not valid counts as "+Y +X +Z".
      {"invalid order", 4, 3, 70, "+X +X +Z", true, true, 50, 12 * (cursor + 4 * 13) + 18 * 8},
  };
  for (Case const& c : cases)
    EXPECT_EQ(BlockSampler::bytes_for(c.nx, c.ny, c.nz, c.order, c.ages, c.grain_sizes, c.slab),
              c.bytes)
        << c.name;
  // The sampler's own slab: 2^20 cells, 13 MiB for 101 × 81 columns of 20000 levels
  // (S = 1048576 / 8181 = 128 levels, 157 slabs).
  EXPECT_EQ(BlockSampler::bytes_for(101, 81, 20000, "+Y +X +Z", true, true),
            8181 * (cursor + 128 * 13) + 157 * 8);
}
