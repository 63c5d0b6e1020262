/*
 * Checks an iterator that walks the cells of an existing grid without owning them. Moves report by
 * their return value whether they happened, and a refused move or a failed locate leaves the
 * position alone. Positions are compared as offsets from the grid's first cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "Grid2DIterator.hpp"
#include "IPos.hpp"

namespace {

const char* const GRID2D_ITERATOR_TPP_SOURCE = "src/kernel/Grid2DIterator.tpp";

// A 3 by 2 grid whose cells hold their own indices.
struct ThreeByTwo {
  Grid2D<IPos> grid{1, 1, 3, 2, 0, 0, 1};
  ThreeByTwo()
  {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) grid.getObject(i, j) = IPos(i, j);
  }
  // The offset equals i + 3 * j, as cells are stored row by row: node (2, 1) gives 2 + 3 * 1 = 5.
  // The pointer subtraction relies on the cells being contiguous.
  int index(const Grid2DIterator<IPos>& it) const
  {
    return static_cast<int>(it.current_position() - grid.pointer(0, 0));
  }
};

}  // namespace

TEST(Grid2DIterator, FullWalkFollowsTheStorageOrder)
{
  const ThreeByTwo f;
  Grid2DIterator<IPos> it(f.grid);
  std::vector<std::string> visited;
  while (true) {
    const IPos& cell = *it.current_position();
    visited.push_back(std::to_string(cell.i) + "," + std::to_string(cell.j));
    // At the end of a row the iterator must go back to column 0 before moving up, because move_top
    // keeps the column; otherwise the next row would start at column 2.
    if (it.move_right()) continue;
    it.move_left_most();
    if (!it.move_top()) break;
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"0,0", "1,0", "2,0", "0,1", "1,1", "2,1"}));
}

TEST(Grid2DIterator, MovesStopAtTheBorders)
{
  const ThreeByTwo f;
  Grid2DIterator<IPos> it(f.grid);
  EXPECT_EQ(f.index(it), 0);
  EXPECT_FALSE(it.move_left());
  EXPECT_FALSE(it.move_bottom());
  EXPECT_EQ(f.index(it), 0);

  EXPECT_EQ(&it.locate(2, 1), &it);
  EXPECT_EQ(f.index(it), 5);
  EXPECT_FALSE(it.move_right());
  EXPECT_FALSE(it.move_top());
  EXPECT_EQ(f.index(it), 5);
  EXPECT_TRUE(it.move_bottom());
  EXPECT_EQ(f.index(it), 2);  // node (2, 0)
  EXPECT_TRUE(it.move_left());
  EXPECT_EQ(f.index(it), 1);
  it.move_left_most();
  EXPECT_EQ(f.index(it), 0);
  EXPECT_TRUE(it.move_top());
  EXPECT_EQ(f.index(it), 3);
  EXPECT_TRUE(it.move_right());
  it.move_left_most();  // back to the start of the current row, not of the grid
  EXPECT_EQ(f.index(it), 3);
}

TEST(Grid2DIterator, LocateChecksInOrderAndStaysOnFailure)
{
  const ThreeByTwo f;
  Grid2DIterator<IPos> it(f.grid);
  it.locate(1, 1);
  struct Case { const char* name; int i, j; const char* expression; };
  // The first row breaks both limits, i = -1 and j = 5, and expects the complaint about i, which
  // fixes the order of the checks.
  const Case cases[] = {
      {"negative i", -1, 5, "in_x >= 0"},
      {"i = nx", 3, 0, "in_x < this->_nx"},
      {"negative j", 0, -1, "in_y >= 0"},
      {"j = ny", 0, 2, "in_y < this->_ny"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        ThrowsInvariant([&] { it.locate(c.i, c.j); }, c.expression, GRID2D_ITERATOR_TPP_SOURCE))
        << c.name;
    // Still node (1, 1), 1 + 3 * 1 = 4: a refused locate must not move the iterator even partly.
    EXPECT_EQ(f.index(it), 4) << c.name;
  }
}

TEST(Grid2DIterator, WritesReachTheGridAndDestructionLeavesItsCells)
{
  Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  grid.initialize(0);
  {
    // The inner scope destroys the iterator before the grid is used again, so a destructor that
    // released the shared cells would show up below.
    Grid2DIterator<int> it(grid);
    EXPECT_TRUE(it.isCompatibleWith(grid, true));
    it.locate(1, 1);
    *it.current_position() = 42;
  }
  EXPECT_EQ(grid.getObject(1, 1), 42);
  grid.initialize(3);  // the cells are still the grid's
  EXPECT_EQ(grid.getObject(2, 1), 3);
}

TEST(Grid2DIterator, AViewCannotChangeItsNodeCounts)
{
  Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  Grid2DIterator<int> it(grid);
  // Changing the counts from 3 by 2 to 5 by 5 would need other storage, which a view does not own,
  // so the ownership check refuses it.
  EXPECT_TRUE(ThrowsInvariant([&] { it.reset(GridParams(1.0, 1.0, 5, 5, 0.0, 0.0)); }, "_owner",
                              "src/kernel/Grid2D.tpp"));
  EXPECT_EQ(it.getNx(), 3);
  it.reset(GridParams(2.0, 2.0, 3, 2, 0.0, 0.0));  // same counts: geometry only
  EXPECT_EQ(it.getDx(), 2);
}
