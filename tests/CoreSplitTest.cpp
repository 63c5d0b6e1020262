#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Fixtures.hpp"
#include "GridParams.hpp"
#include "QvConstants.hpp"

namespace {

// 5 × 5 nodes 10 m apart, origin at 0, not rotated: node (i, j) at (10 i, 10 j), its cell from
// 10 i − 5 to 10 i + 5.
TestDomain plain_grid() { return TestDomain(GridParams(10.0, 10.0, 5, 5)); }

std::string key_of(Domain const& d, int i, int j)
{
  const Point2D at = d.getGeoPointFromGrid(i, j);
  return Core(at.get_abscissa(), at.get_ordinate(), 0).key();
}

}  // namespace

TEST(Core, SplitVerticalCoreGivesOnePieceAtItsNode)
{
  const TestDomain domain = plain_grid();
  Core core(12, 21, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 98.0, 100.0));
  ASSERT_TRUE(core.add(FACIES_OB_ID, 95.0, 98.0));
  const CoreList pieces = core.split(domain);
  ASSERT_EQ(pieces.size(), 1u);
  Core const& piece = pieces[0];
  EXPECT_EQ(piece.top(), Point3D(10, 20, 100));
  EXPECT_EQ(piece.key(), "10 20");
  ASSERT_EQ(piece.samples().size(), 2u);
  // From the node's location (10, 20, 100) to (12, 21, 98): length sqrt(4 + 1 + 4) = 3.
  EXPECT_EQ(piece.samples()[0].length(), 3.0);
  EXPECT_EQ(piece.samples()[0].height(), 2.0);
  EXPECT_EQ(piece.samples()[1].height(), 3.0);
  EXPECT_EQ(piece.samples()[1].attribute(), "OB");
  EXPECT_FALSE(piece.is_vertical());

  // A core running exactly through the node stays vertical.
  Core through(10, 20, 100);
  ASSERT_TRUE(through.add(FACIES_PB_ID, 98.0, 100.0));
  const CoreList one = through.split(domain);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].is_vertical());
}

TEST(Core, SplitTrajectoryAcrossThreeCells)
{
  // One sample from (10, 20, 100) to (34, 20, 76), 1 m down per metre east: it leaves node
  // (1, 2) at x = 15 (z = 95) and node (2, 2) at x = 25 (z = 85), and ends in node (3, 2).
  const TestDomain domain = plain_grid();
  Core core(10, 20, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 34.0, 20.0, 76.0, 7, 11, "PB", 1e30, ""));
  const CoreList pieces = core.split(domain);
  ASSERT_EQ(pieces.size(), 3u);
  const double heads[3] = {100, 95, 85};
  const double bottoms[3] = {95, 85, 76};
  for (int k = 0; k < 3; ++k) {
    Core const& piece = pieces[static_cast<std::size_t>(k)];
    EXPECT_EQ(piece.key(), key_of(domain, k + 1, 2)) << k;
    EXPECT_NEAR(piece.top_elevation(), heads[k], 1e-9) << k;
    ASSERT_EQ(piece.samples().size(), 1u) << k;
    EXPECT_NEAR(piece.bottom_elevation(), bottoms[k], 1e-9) << k;
    EXPECT_EQ(piece.samples()[0].age(), 7u) << k;
    EXPECT_EQ(piece.samples()[0].attribute(), "PB") << k;
  }
  // The second piece: from its head (20, 20, 95) to the crossing (25, 20, 85), length sqrt(125).
  EXPECT_NEAR(pieces[1].samples()[0].length(), std::sqrt(125.0), 1e-9);
  EXPECT_NEAR(pieces[1].samples()[0].location().get_abscissa(), 25, 1e-9);
}

TEST(Core, SplitStacksATrajectoryThatComesBack)
{
  // East from (10, 20, 100) to (17, 20, 90), then back west to (13, 20, 80): node (1, 2) holds
  // the part down to the first crossing (x = 15 at z = 100 − 10·5/7) and, below an undefined
  // filler, the part from the second crossing (z = 85) down to 80.
  const TestDomain domain = plain_grid();
  Core core(10, 20, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 17.0, 20.0, 90.0, 0, 11, "PB", 1e30, ""));
  ASSERT_TRUE(core.add(FACIES_CL_ID, 13.0, 20.0, 80.0, 0, 14, "CL", 1e30, ""));
  const CoreList pieces = core.split(domain);
  ASSERT_EQ(pieces.size(), 2u);
  Core const& first = pieces[0];
  EXPECT_EQ(first.key(), "10 20");
  ASSERT_EQ(first.samples().size(), 3u);
  const double crossing = 100 - 10.0 * 5 / 7;
  EXPECT_NEAR(first.samples()[0].zbot(), crossing, 1e-9);
  EXPECT_EQ(first.samples()[1].attribute(), "UDF");
  EXPECT_NEAR(first.samples()[1].height(), crossing - 85, 1e-9);
  EXPECT_EQ(first.samples()[1].location(), Point2D(10, 20));  // down to the stacked piece's head
  EXPECT_EQ(first.samples()[2].attribute(), "CL");
  EXPECT_NEAR(first.samples()[2].zbot(), 80, 1e-9);
  Core const& second = pieces[1];
  EXPECT_EQ(second.key(), "20 20");
  ASSERT_EQ(second.samples().size(), 2u);  // the end of PB, the start of CL
  EXPECT_NEAR(second.top_elevation(), crossing, 1e-9);
  EXPECT_NEAR(second.bottom_elevation(), 85, 1e-9);
}

TEST(Core, SplitSpansPartsThinnerThanOneCentimetre)
{
  // The head lies 1 mm from the cell's side: the part inside node (1, 2) drops less than 1 cm,
  // gives no sample and no piece; the next piece's sample spans it.
  const TestDomain domain = plain_grid();
  Core core(14.999, 20, 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, 16.0, 20.0, 90.0, 0, 11, "PB", 1e30, ""));
  const CoreList pieces = core.split(domain);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].key(), "20 20");
  EXPECT_NEAR(pieces[0].top_elevation(), 100 - 10 * 0.001 / 1.001, 1e-9);
  EXPECT_EQ(pieces[0].bottom_elevation(), 90);
}

TEST(Core, SplitFailures)
{
  const TestDomain domain = plain_grid();
  Core outside(-6, 20, 100);  // nearest node (−1, 2)
  ASSERT_TRUE(outside.add(FACIES_PB_ID, 90.0, 100.0));
  EXPECT_TRUE(outside.split(domain).empty());
  EXPECT_EQ(outside.last_error, "Head core not inside the grid");

  Core leaving(10, 20, 100);
  ASSERT_TRUE(leaving.add(FACIES_PB_ID, 90.0, 100.0));
  ASSERT_TRUE(leaving.add(FACIES_OB_ID, 60.0, 20.0, 80.0, 0, 3, "OB", 1e30, ""));
  EXPECT_TRUE(leaving.split(domain).empty());
  EXPECT_EQ(leaving.last_error, "Core #2 goes outside the grid");

  Core undefined(1e30, 20, 100);
  EXPECT_TRUE(undefined.split(domain).empty());
  EXPECT_EQ(undefined.last_error, "Head core not inside the grid");

  // A sample of 0.0099993 m (0.0078125 east, 0.006241 down) that crosses into another cell.
  Core tiny(15 - 0.00390625, 20, 100);
  ASSERT_TRUE(tiny.add(FACIES_PB_ID, 15 + 0.00390625, 20.0, 100 - 0.006241, 0, 11, "PB", 1e30, ""));
  EXPECT_TRUE(tiny.split(domain).empty());
  EXPECT_EQ(tiny.last_error, "Wrong sample size");

  // Regression: a trajectory whose parts in every cell are thinner than 1 cm gave no piece and
  // an empty reason. Here each sample drops 1 cm over 6 m east or west across the side x = 15:
  // 5/6 cm on one side, 1/6 cm on the other, each spanned by the next part, the last by none.
  Core zigzag(10, 20, 100);
  ASSERT_TRUE(zigzag.add(FACIES_PB_ID, 16.0, 20.0, 99.99, 0, 11, "PB", 1e30, ""));
  ASSERT_TRUE(zigzag.add(FACIES_PB_ID, 10.0, 20.0, 99.98, 0, 11, "PB", 1e30, ""));
  EXPECT_TRUE(zigzag.split(domain).empty());
  EXPECT_EQ(zigzag.last_error, "no cell holds 0.01 m or more of the core: its 2 samples "
                               "(0.02 m of elevation) cross the cells in thinner parts");

  // No samples: no piece, no message.
  Core empty(10, 20, 100);
  empty.last_error.clear();
  EXPECT_TRUE(empty.split(domain).empty());
  EXPECT_EQ(empty.last_error, "");
}

// Regression: each return of the trajectory into a cell copied that cell's whole piece, so that a
// well zigzagging between two cells took time quadratic in its samples (20000 rows: 190 s).
TEST(Core, SplitOfAZigzagTrajectoryTakesLinearTime)
{
  // 40000 samples of 12 cm each, alternately 6 m east and back west across the side x = 15:
  // 10 cm of each in node (1, 2), 2 cm in node (2, 2). Both pieces grow by stacking, a filler
  // over every gap the other cell took. Quadratic, this ran for minutes; linear, well below 1 s.
  const std::string outcome = run_bounded([] {
    const TestDomain domain = plain_grid();
    const int count = 40000;
    const double step = 0.12;
    Core core(10, 20, 0);
    for (int k = 1; k <= count; ++k)
      if (!core.add(FACIES_PB_ID, k % 2 == 1 ? 16.0 : 10.0, 20.0, -k * step, 0, 11, "PB", 1e30,
                    ""))
        return "refused sample " + std::to_string(k) + ": " + core.last_error;
    const CoreList pieces = core.split(domain);
    if (pieces.size() != 2) return "pieces: " + std::to_string(pieces.size()) + core.last_error;
    std::ostringstream text;
    text << pieces[0].key() << " from " << pieces[0].top_elevation() << " to "
         << pieces[0].bottom_elevation() << "; " << pieces[1].key();
    return text.str();
  });
  // The last sample ends back west in node (1, 2), at −40000 × 0.12 = −4800 m.
  EXPECT_EQ(outcome, "10 20 from 0 to -4800; 20 20");
}

TEST(Core, MergeStacksOrRefusesOverlaps)
{
  Core splitter;
  CoreList list;
  Core high(10, 20, 100);
  ASSERT_TRUE(high.add(FACIES_PB_ID, 95.0, 3, 11, "PB", 1e30, ""));
  Core low(10, 20, 94.995);  // 5 mm below high: no filler
  ASSERT_TRUE(low.add(FACIES_OB_ID, 90.0, 0, 3, "OB", 1e30, ""));
  Core clash(10, 20, 97);
  ASSERT_TRUE(clash.add(FACIES_CL_ID, 96.0, 0, 14, "CL", 1e30, ""));

  ASSERT_TRUE(splitter._merge(low, list));
  ASSERT_EQ(list.size(), 1u);
  // The higher piece goes on top; the lower one's sample spans the 5 mm.
  ASSERT_TRUE(splitter._merge(high, list));
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].samples().size(), 2u);
  EXPECT_EQ(list[0].top_elevation(), 100);
  EXPECT_EQ(list[0].samples()[1].height(), 5.0);

  EXPECT_FALSE(splitter._merge(clash, list));
  EXPECT_EQ(splitter.last_error, "Cores overlap at cell 10 20");
  EXPECT_EQ(list[0].samples().size(), 2u);

  // A piece below with a gap of 1 m: a filler carrying the age of the upper core's last sample.
  Core deeper(10, 20, 89);
  ASSERT_TRUE(deeper.add(FACIES_CL_ID, 88.0, 0, 14, "CL", 1e30, ""));
  ASSERT_TRUE(splitter._merge(deeper, list));
  ASSERT_EQ(list[0].samples().size(), 4u);
  EXPECT_EQ(list[0].samples()[2].attribute(), "UDF");
  EXPECT_EQ(list[0].samples()[2].height(), 1.0);
  EXPECT_EQ(list[0].samples()[2].age(), 0u);  // the OB sample's age
  EXPECT_EQ(list[0].samples()[3].attribute(), "CL");
  // Another node: appended.
  ASSERT_TRUE(splitter._merge(Core(20, 20, 50), list));
  EXPECT_EQ(list.size(), 2u);
}

TEST(Core, SplitOverARotatedGrid)
{
  // 10 × 10 nodes 10 m apart, turned 45 degrees, located at (1000, 2000). In the grid's frame
  // the hole runs from (20, 20) to (41, 31), 1 m down per metre along x: it leaves node (2, 2) at
  // x = 25, node (3, 2) at y = 25, node (3, 3) at x = 35, and ends in node (4, 3).
  GridParams grid(10.0, 10.0, 10, 10);
  grid.setLocation(1000, 2000, 0);
  grid.setRotation(45);
  const TestDomain domain(grid);
  auto geo = [&grid](double x, double y) {
    Point2D p(x, y);
    return grid.rel2Geo(p);
  };
  const Point2D head = geo(20, 20);
  const Point2D end = geo(41, 31);
  Core core(head.get_abscissa(), head.get_ordinate(), 100);
  ASSERT_TRUE(core.add(FACIES_PB_ID, end.get_abscissa(), end.get_ordinate(), 79.0, 0, 11, "PB",
                       1e30, ""));
  const CoreList pieces = core.split(domain);
  ASSERT_EQ(pieces.size(), 4u);
  const int nodes[4][2] = {{2, 2}, {3, 2}, {3, 3}, {4, 3}};
  // Crossings at t = 5/21, 5/11, 15/21 of the way: z = 100 − 21 t.
  const double heads[4] = {100, 95, 100 - 21.0 * 5 / 11, 85};
  for (int k = 0; k < 4; ++k) {
    Core const& piece = pieces[static_cast<std::size_t>(k)];
    EXPECT_EQ(piece.key(), key_of(domain, nodes[k][0], nodes[k][1])) << k;
    EXPECT_NEAR(piece.top_elevation(), heads[k], 1e-9) << k;
    ASSERT_EQ(piece.samples().size(), 1u) << k;
  }
  // Each piece ends where the hole leaves the rotated cell: on its side in the grid's frame.
  const double side[3][2] = {{25, 20 + 11.0 * 5 / 21}, {20 + 21.0 * 5 / 11, 25},
                             {35, 20 + 11.0 * 15 / 21}};
  for (int k = 0; k < 3; ++k) {
    Point2D bottom = pieces[static_cast<std::size_t>(k)].bottom_location();
    grid.geo2Rel(bottom);
    EXPECT_NEAR(bottom.get_abscissa(), side[k][0], 1e-9) << k;
    EXPECT_NEAR(bottom.get_ordinate(), side[k][1], 1e-9) << k;
  }
  EXPECT_NEAR(pieces[3].bottom_elevation(), 79, 1e-9);
}
