#pragma once
// The binary record of a column of units, shared by the deposit pile (DepositionUnitCollection,
// and the end of the pillar record of DepositionSet) and the column of bricks of a conditioning
// well (WellUnitCollection). Host byte order, no padding; n units of Unit::record_bytes each:
//   offset 0    reference elevation, bottom, top   three 64-bit reals (m)
//          24   n                                  signed 32-bit count of units
//          28   the units, bottom first            Unit::from_bytes reads one
//
// One reader serves every column: the caller gives the words of its refusals, its bounds and its
// check of a unit, so that each record keeps its own messages while the reading itself is written
// once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "RawIO.hpp"
#include "VCollection.hpp"

// What a column's reader refuses and how it says so.
struct ColumnRecordRules {
  char const* prefix;           // opens every refusal, "Pillar record: "
  char const* elevations;       // names the three elevations in refusals, "elevations"
  char const* units;            // names the units in refusals, "deposition units"
  bool checks_elevations;       // refuses elevations that are not finite, or a top below bottom
  std::int32_t limit;           // largest count (record_count_ok)
  std::int64_t measured_above;  // record_count_ok: bytes above which the stream is measured
  std::int32_t reserved;        // most units reserved ahead; longer columns grow as they read
};

// Units per stream read: one call per block rather than per unit.
constexpr std::int32_t column_record_block = 1024;

// Removes the units held, then reads a column record into column's reference elevation, bottom
// and top and into units. True when every unit was read and passed check. check(unit, index)
// answers whether the unit (index from 0, bottom first) may join the column; when it refuses, it
// composes its own message (refuse_record) and answers false. False, with message (prefix first)
// and the stream's fail state set, on:
//   a header cut short          "cut short in its <elevations>";
//   with checks_elevations, an elevation that is not finite ("<elevations> not finite") or a top
//                               below the bottom ("top <top> below bottom <bottom>");
//   a count that record_count_ok refuses (words: units);
//   a record cut inside the units   "cut short in its <units>".
// The elevations read before a failure stay; so do the units read whole before it, never one
// that failed or was refused. Room reserved ahead is bounded by rules.reserved whatever the count.
template <class Unit, class Check>
bool read_column_record(std::istream& is, std::string& message, ColumnRecordRules const& rules,
                        VCollection& column, std::vector<Unit>& units, Check check)
{
  units.clear();
  std::int32_t n = 0;
  if (!read_raw(is, column._zref_geo) || !read_raw(is, column._zbot) ||
      !read_raw(is, column._ztop) || !read_raw(is, n))
    return refuse_record(is, message, rules.prefix, "cut short in its ", rules.elevations);
  if (rules.checks_elevations) {
    if (!(std::isfinite(column._zref_geo) && std::isfinite(column._zbot) &&
          std::isfinite(column._ztop)))
      return refuse_record(is, message, rules.prefix, rules.elevations, " not finite");
    if (!(column._ztop >= column._zbot))
      return refuse_record(is, message, rules.prefix, "top ", column._ztop, " below bottom ",
                           column._zbot);
  }
  if (!record_count_ok(is, message, rules.prefix, n, rules.limit, Unit::record_bytes,
                       rules.units, rules.measured_above))
    return false;

  units.reserve(static_cast<std::size_t>(std::min(n, rules.reserved)));
  constexpr int unit_bytes = Unit::record_bytes;
  char bytes[column_record_block * unit_bytes];
  std::int32_t index = 0;
  for (std::int32_t left = n; left > 0; left -= column_record_block) {
    is.read(bytes, std::min(left, column_record_block) * unit_bytes);
    const std::streamsize whole = is.gcount() / unit_bytes;
    for (std::streamsize k = 0; k < whole; ++k, ++index) {
      const Unit unit = Unit::from_bytes(bytes + k * unit_bytes);
      if (!check(unit, index)) return false;
      units.push_back(unit);
    }
    if (is.fail()) return refuse_record(is, message, rules.prefix, "cut short in its ", rules.units);
  }
  return true;
}
