// A grid of the exported block whose values a BlockSampler gives: no storage, the sampler's values
// through get_at, and files equal to those of a grid that stores the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockSampler.hpp"
#include "Fixtures.hpp"
#include "SampledGrid.hpp"

namespace {

// 3 × 2 pillars (dx 10, dy 20) at (100, 200), zref 5, with varied piles; the block of all of them
// in 8 cells of 0.5 m whose lowest centre is 4.25.
struct SmallBlock {
  SmallBlock() : domain(domain_grid(10, 20, 3, 2, 100, 200, 5))
  {
    // Eight cells of 0.5 m from a lowest centre of 4.25 put the centres at 4.25 to 7.75, so the
    // two lowest layers (4.25 and 4.75) lie below the reference elevation 5.
    fill_varied_piles(domain, 6);
    geometry.reset(10, 20, 0.5, 3, 2, 8, 0, 0, 0);
    geometry.setLocation(100, 200, 4.25);
  }
  TestDomain domain;
  GridParams geometry;
};

}  // namespace

TEST(SampledGrid, NodesAreTheSamplersValues)
{
  const SmallBlock b;
  // The origin, counts, lowest centre and cell height repeat those of the geometry: change them
  // together, or an index would mean one cell to the grid and another to the sampler.
  const BlockSampler sampler(b.domain, 0, 0, 3, 2, 4.25, 8, 0.5, "+Y +X +Z", true, true);
  const SampledGrid ages(b.geometry, sampler, BlockSampler::AGE);
  EXPECT_TRUE(ages.isCompatibleWith(b.geometry, true));
  EXPECT_TRUE(ages.get_values().empty());  // nothing stored
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 8; ++k) {
        double value = 0;
        ASSERT_TRUE(ages.get_at(i, j, k, value));
        EXPECT_EQ(value, sampler.value(BlockSampler::AGE, i, j, k)) << i << j << k;
      }
  // Off the grid: GridReal's answer.
  struct Case {
    int i, j, k;
    const char* message;
  };
  // Each case puts one index just outside its range: 3 of 0 to 2, -1, then 8 of 0 to 7.
  const Case cases[] = {{3, 0, 0, "Indexes [3,0,0] out of range [3,2,8]"},
                        {0, -1, 0, "Indexes [0,-1,0] out of range [3,2,8]"},
                        {0, 0, 8, "Indexes [0,0,8] out of range [3,2,8]"}};
  for (Case const& c : cases) {
    // Starting from 0 shows that the refused read itself writes the 1e30.
    double value = 0;
    EXPECT_FALSE(ages.get_at(c.i, c.j, c.k, value)) << c.message;
    EXPECT_EQ(value, 1e30) << c.message;
    EXPECT_EQ(ages.last_error(), c.message);
  }
}

TEST(SampledGrid, FilesAreThoseOfAGridStoringTheSameValues)
{
  ScratchDir dir;
  const SmallBlock b;
  struct Case {
    const char* name;
    GridFileFormat format;
    const char* order;
  };
  const Case cases[] = {{"T2Q", GFF_T2Q, "+Y +X +Z"},
                        {"T2Q down the axes", GFF_T2Q, "-Z -X -Y"},
                        {"GSLIB", GFF_GSLIB, "+Y +X +Z"},
                        {"plain values", GFF_UNDEFINED, "+Y +X +Z"}};
  for (Case const& c : cases) {
    // The sampler takes its line order when built, so each case needs its own, with the order that
    // lines_order gives for the format.
    const BlockSampler sampler(b.domain, 0, 0, 3, 2, 4.25, 8, 0.5,
                               GridReal::lines_order(c.format, c.order), true, true);
    SampledGrid facies(b.geometry, sampler, BlockSampler::FACIES);
    SampledGrid grain(b.geometry, sampler, BlockSampler::GRAIN_SIZE);
    GridReal stored_facies(b.geometry), stored_grain(b.geometry);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 8; ++k) {
          // The twin is filled by index, whatever order the file is written in.
          stored_facies.set_at(i, j, k, sampler.value(BlockSampler::FACIES, i, j, k));
          stored_grain.set_at(i, j, k, sampler.value(BlockSampler::GRAIN_SIZE, i, j, k));
        }
    // The cast gives both pointers one type, without which the braced list would not compile.
    for (GridReal* grid : {static_cast<GridReal*>(&facies), &stored_facies}) {
      grid->set_name("Facies");
      grid->set_undef_value(255);
      grid->set_undef_string("-");
    }
    grain.set_name("Grain Size");
    stored_grain.set_name("Grain Size");
    grain.set_undef_value(0);
    stored_grain.set_undef_value(0);
    // The second variable is passed by address, so it is declared in the same scope and lives
    // until the files are written.
    ASSERT_TRUE(facies.add_variable(&grain)) << c.name;
    ASSERT_TRUE(stored_facies.add_variable(&stored_grain)) << c.name;
    ASSERT_TRUE(facies.write(dir.path("sampled"), nullptr, c.format, c.order)) << c.name;
    ASSERT_TRUE(stored_facies.write(dir.path("stored"), nullptr, c.format, c.order)) << c.name;
    // Each case writes to the same two paths, so both files are read before the next one.
    const std::string sampled = read_file(dir.path("sampled"));
    EXPECT_EQ(sampled, read_file(dir.path("stored"))) << c.name;
    // Equal files alone would not show that undefined cells were compared; a line starting with
    // the facies' undefined text does.
    EXPECT_NE(sampled.find("\n-"), std::string::npos) << c.name;  // undefined cells are there
  }
}
