/*
 * Keeps a record's statistics in one flat array, zeroed at construction, whose cells are reached
 * by column and row.
 */
#include "WellStat.hpp"

#include "Invariant.hpp"

WellStat::WellStat()
    : _name(), _geo_location(0, 0), _rel_location(0, 0), _grid_node(0, 0), _values(),
      _global(false)
{
  _values.fill(0.0);
}

WellStat WellStat::global_record()
{
  WellStat stat;
  stat._name = "Total";
  stat._global = true;
  return stat;
}

// Clears the numbers only; name, locations and global flag stay.
void WellStat::reset() { _values.fill(0.0); }

double WellStat::value(int c, int r) const
{
  QV_ASSERT_IN(c >= 0 && r >= 0 && c < columns && r < rows, "src/kernel/WellStat.cpp");
  return _values[static_cast<std::size_t>(rows * c + r)];
}

double& WellStat::value(int c, int r)
{
  // With 3 rows, column 2, row 1 is index 7.
  QV_ASSERT_IN(c >= 0 && r >= 0 && c < columns && r < rows, "src/kernel/WellStat.cpp");
  return _values[static_cast<std::size_t>(rows * c + r)];
}
