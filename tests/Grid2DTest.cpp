#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Fixtures.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"

namespace {

const char* const GRID2D_TPP_SOURCE = "src/kernel/Grid2D.tpp";

// A grid whose storage has been released, as after its destruction.
struct StoragelessGrid : Grid2D<int> {
  StoragelessGrid() : Grid2D<int>(1, 1, 3, 2, 0, 0, 1)
  {
    delete[] _first_element;
    _first_element = nullptr;
  }
};

// A cell that counts the live cells, to see how many a grid holds.
struct Counted {
  static int live;
  Counted() { ++live; }
  Counted(const Counted&) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};
int Counted::live = 0;

}  // namespace

TEST(Grid2D, CellsAreStoredWithXFastest)
{
  const Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(grid.pointer(i, j) - grid.pointer(0, 0), i + 3 * j) << i << "," << j;
      EXPECT_EQ(&grid.getObject(i, j), grid.pointer(i, j));
    }
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) grid.getObject(i, j) = 10 * i + j;
  EXPECT_EQ(grid.getObject(2, 1), 21);
  EXPECT_EQ(*grid.pointer(1, 0), 10);
}

TEST(Grid2D, RefinedGridHasACellPerRefinedNode)
{
  const Grid2D<int> grid(10, 10, 3, 2, 0, 0, 2);
  grid.initialize(7);
  EXPECT_EQ(grid.getNx(), 6);
  EXPECT_EQ(grid.getNy(), 4);
  EXPECT_EQ(grid.getObject(5, 3), 7);
  EXPECT_EQ(grid.pointer(5, 3) - grid.pointer(0, 0), 23);
}

TEST(Grid2D, InitializeFillsEveryCell)
{
  const Grid2D<IPos> positions(1, 1, 3, 2, 0, 0, 1);  // IPos cells start without a value
  positions.initialize(IPos(-1, -2));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(positions.getObject(i, j).i, -1);
      EXPECT_EQ(positions.getObject(i, j).j, -2);
    }
  const Grid2D<int*> pointers(1, 1, 2, 2, 0, 0, 1);
  pointers.initialize(nullptr);
  EXPECT_EQ(pointers.getObject(1, 1), nullptr);
  const Grid2D<std::map<int, int>> maps(1, 1, 2, 2, 0, 0, 1);
  EXPECT_TRUE(maps.getObject(1, 1).empty());  // class cells are default-constructed
}

TEST(Grid2D, AccessChecksReportTheFirstFailure)
{
  const Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  struct Case { const char* name; int i, j; const char* expression; };
  const Case cases[] = {
      {"i = nx", 3, 0, "i < _nx"},
      {"negative i before large j", -1, 5, "i >= 0"},
      {"negative j", 0, -1, "j >= 0"},
      {"j = ny", 0, 2, "j < _ny"},
      {"both beyond", 3, 2, "i < _nx"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ThrowsInvariant([&] { grid.getObject(c.i, c.j); }, c.expression, GRID2D_TPP_SOURCE))
        << c.name;
    EXPECT_TRUE(ThrowsInvariant([&] { grid.pointer(c.i, c.j); }, c.expression, GRID2D_TPP_SOURCE))
        << c.name;
  }
}

TEST(Grid2D, GridWithoutStorageRefusesAccess)
{
  const StoragelessGrid grid;
  EXPECT_TRUE(
      ThrowsInvariant([&] { grid.getObject(0, 0); }, "_first_element != NULL", GRID2D_TPP_SOURCE));
  EXPECT_TRUE(
      ThrowsInvariant([&] { grid.pointer(-1, 0); }, "_first_element != NULL", GRID2D_TPP_SOURCE));
  EXPECT_TRUE(
      ThrowsInvariant([&] { grid.initialize(1); }, "_first_element != NULL", GRID2D_TPP_SOURCE));
}

TEST(Grid2D, ConstructorFailsBeforeMakingCells)
{
  EXPECT_TRUE(ThrowsInvariant([] { Grid2D<int> g(1, 1, 0, 2, 0, 0, 1); }, "nx > 0",
                              "src/kernel/Grid2DGeom.cpp"));
}

// Regression: a reset that changed the node counts kept the old cells, so that the new last
// node was read out of bounds.
TEST(Grid2D, ResetToOtherCountsReplacesTheCells)
{
  Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  grid.initialize(5);
  grid.reset(GridParams(2.0, 2.0, 7, 4, 1.0, 1.0));
  EXPECT_EQ(grid.getNx(), 7);
  EXPECT_EQ(grid.getNy(), 4);
  EXPECT_EQ(grid.getDx(), 2);
  grid.initialize(9);
  EXPECT_EQ(grid.getObject(6, 3), 9);
  EXPECT_EQ(grid.pointer(6, 3) - grid.pointer(0, 0), 27);

  // The two-dimensional reset does the same and keeps location and rotation.
  grid.setLocation(10, 20, 30);
  grid.setRotation(45);
  grid.reset(1, 1, 2, 9);
  EXPECT_EQ(grid.getLocation(), Point3D(10, 20, 30));
  EXPECT_EQ(grid.getRotation(), 45);
  grid.getObject(1, 8) = 4;
  EXPECT_EQ(grid.getObject(1, 8), 4);

  // Through the geometry base, too, whichever reset form.
  GridParams& base = grid;
  base.reset(GridParams(1.0, 1.0, 12, 12, 0.0, 0.0));
  grid.initialize(1);
  EXPECT_EQ(grid.getObject(11, 11), 1);
  base.reset(1.0, 1.0, 5, 6);
  EXPECT_EQ(grid.pointer(4, 5) - grid.pointer(0, 0), 29);
  base.reset(1.0, 1.0, 1.0, 8, 2, 1);
  EXPECT_EQ(grid.pointer(7, 1) - grid.pointer(0, 0), 15);
}

TEST(Grid2D, CellCountFollowsTheNodeCounts)
{
  {
    Grid2D<Counted> grid(1, 1, 3, 2, 0, 0, 1);
    EXPECT_EQ(Counted::live, 6);
    grid.reset(GridParams(1.0, 1.0, 7, 4, 0.0, 0.0));
    EXPECT_EQ(Counted::live, 28);  // was 6: the regression above
    grid.reset(1, 1, 2, 2);
    EXPECT_EQ(Counted::live, 4);
    // A geometry of no node no longer exists (GridParams refuses counts below 1): the grid keeps
    // its cells.
    EXPECT_TRUE(ThrowsInvariant([&] { grid.reset(1, 1, 0, 2); },
                                "nx >= 1 && ny >= 1 && nz >= 1 (nx = 0, ny = 2, nz = 1)",
                                "src/kernel/GridParams.cpp"));
    EXPECT_EQ(Counted::live, 4);
    EXPECT_EQ(grid.getNx(), 2);
    grid.reset(GridParams(1.0, 1.0, 2, 3, 0.0, 0.0));
    EXPECT_EQ(Counted::live, 6);
  }
  EXPECT_EQ(Counted::live, 0);  // the destructor frees them all
}

TEST(Grid2D, ResetKeepingTheCountsKeepsTheCells)
{
  Grid2D<int> grid(1, 1, 3, 2, 0, 0, 1);
  grid.initialize(5);
  grid.getObject(2, 1) = 8;
  grid.reset(GridParams(4.0, 4.0, 3, 2, 100.0, 100.0));
  EXPECT_EQ(grid.getDx(), 4);
  EXPECT_EQ(grid.getOx(), 100);
  EXPECT_EQ(grid.getObject(2, 1), 8);
  EXPECT_EQ(grid.getObject(0, 0), 5);
}
