/*
 * Checks the record of one well's conditioning statistics on its own: its empty state, the mark of
 * the global record, the order of its value table, reset and index checks. The table is reached
 * through value(column, row), while name, locations and the global mark lie outside it and outlive
 * a reset. Each test builds its own record, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "WellStat.hpp"

namespace {

const char* const well_stat_source = "src/kernel/WellStat.cpp";

}  // namespace

TEST(WellStat, NewRecordIsEmpty)
{
  const WellStat stat;
  EXPECT_EQ(stat._name, "");
  EXPECT_EQ(stat._geo_location, Point2D(0, 0));
  EXPECT_EQ(stat._rel_location, Point2D(0, 0));
  EXPECT_EQ(stat._grid_node, Point2D(0, 0));
  EXPECT_FALSE(stat.is_global());
  for (int c = 0; c < WellStat::columns; ++c)
    for (int r = 0; r < WellStat::rows; ++r) EXPECT_EQ(stat.value(c, r), 0) << c << ", " << r;
}

TEST(WellStat, GlobalRecordIsMarkedAndNamed)
{
  const WellStat global = WellStat::global_record();
  EXPECT_TRUE(global.is_global());
  EXPECT_EQ(global._name, "Total");
  // A new record has this same location, so only the mark can tell the two apart.
  EXPECT_EQ(global._rel_location, Point2D(0, 0));
  EXPECT_EQ(global.value(WellStat::total, WellStat::matching), 0);
}

TEST(WellStat, ColumnsAndRowsAreStoredColumnMajor)
{
  // The storage order is part of the record: value (c, r) is the (3c + r)-th value.
  static_assert(WellStat::columns == 10 && WellStat::rows == 3, "ten columns, three rows");
  // Code that fills or walks the table by plain number relies on this order, such as a loop from
  // length to columns that skips bottom and top.
  static_assert(WellStat::bottom == 0 && WellStat::top == 1 && WellStat::length == 2 &&
                    WellStat::sand == 3 && WellStat::channel == 4 && WellStat::mud_plug == 5 &&
                    WellStat::levee == 6 && WellStat::overbank == 7 && WellStat::wetland == 8 &&
                    WellStat::total == 9,
                "column order");
  static_assert(WellStat::data == 0 && WellStat::simu == 1 && WellStat::matching == 2,
                "row order");
  WellStat stat;
  stat.value(WellStat::sand, WellStat::simu) = 0.25;
  EXPECT_EQ(stat.value(3, 1), 0.25);
  EXPECT_EQ(stat.value(3, 0), 0);
  EXPECT_EQ(stat.value(4, 1), 0);
}

TEST(WellStat, ResetKeepsNameLocationsAndMark)
{
  WellStat stat = WellStat::global_record();
  // Non-zero locations, since a reset that wrongly cleared them would otherwise go unnoticed.
  stat._geo_location = Point2D(10, 20);
  stat._rel_location = Point2D(1, 2);
  stat._grid_node = Point2D(2, 3);
  stat.value(WellStat::length, WellStat::data) = 3;
  stat.value(WellStat::total, WellStat::matching) = 1;
  // Taken before the reset to show that a copy has its own values.
  const WellStat copy = stat;
  stat.reset();
  EXPECT_EQ(stat.value(WellStat::length, WellStat::data), 0);
  EXPECT_EQ(stat.value(WellStat::total, WellStat::matching), 0);
  EXPECT_EQ(stat._name, "Total");
  EXPECT_EQ(stat._geo_location, Point2D(10, 20));
  EXPECT_EQ(stat._rel_location, Point2D(1, 2));
  EXPECT_EQ(stat._grid_node, Point2D(2, 3));
  EXPECT_TRUE(stat.is_global());
  // The copy made before keeps its values.
  EXPECT_EQ(copy.value(WellStat::length, WellStat::data), 3);
  EXPECT_TRUE(copy.is_global());
}

TEST(WellStat, ValueOutOfRangeIsRefused)
{
  WellStat stat;
  const std::string text = "c >= 0 && r >= 0 && c < columns && r < rows";
  EXPECT_TRUE(ThrowsInvariant([&] { stat.value(WellStat::columns, 0); }, text, well_stat_source));
  // Each index needs its own bound: (0, 3) gives 3 * 0 + 3 = 3, which is the place of (1, 0) and
  // still inside the table.
  EXPECT_TRUE(ThrowsInvariant([&] { stat.value(0, WellStat::rows); }, text, well_stat_source));
  EXPECT_TRUE(ThrowsInvariant([&] { stat.value(-1, 0); }, text, well_stat_source));
  // The const reference selects the read-only access, which must refuse bad indices too.
  const WellStat& constant = stat;
  EXPECT_TRUE(ThrowsInvariant([&] { constant.value(0, -1); }, text, well_stat_source));
}
