#pragma once
// WellStat: the conditioning statistics of one well, or the global record over all wells: how far
// the deposits the simulation left in a well's pillar reproduce the facies the well describes,
// over the part of the well honoured so far.
//
// A plain record; owns its name, three locations and a table of 30 reals; borrows nothing.
//   _name           the well's name (the domain names the global record "Total");
//   _geo_location   the well's geographic location (m);
//   _rel_location   the well's location in the domain frame (m);
//   _grid_node      the well's grid node: 1-based column and row, held as reals;
//   values          ten columns by three rows, column-major (value (c, r) is the (3c + r)-th):
//     rows     data (the well's bricks), simu (the pillar's units), matching (where both agree);
//     columns  bottom, top    elevations (m, geographic) of the compared interval;
//              length         compared length (m) where the row's facies is defined;
//              sand, channel, mud_plug (mud plug or channel fill), levee, overbank, wetland
//              (wetland or pelagic)   proportions of the length (0 to 1) in each category;
//              total          sand + mud_plug + levee + overbank + wetland (channel, which
//                             overlaps sand and mud_plug, is left out).
//     The global record sums the raw lengths (m) of every well until the domain divides them.
//
// A record is global because it was made so (global_record), not because of where it lies: a well
// in grid column 0 has a domain-frame x of 0 and is still a well.
//
// value() with a column or row out of range throws "c >= 0 && r >= 0 && c < columns && r < rows"
// (src/kernel/WellStat.cpp) and changes nothing; nothing else fails.

#include <array>
#include <string>

#include "Point2D.hpp"

class WellStat {
public:
  enum Column : int {
    bottom = 0,
    top,
    length,
    sand,
    channel,
    mud_plug,
    levee,
    overbank,
    wetland,
    total
  };
  enum Row : int { data = 0, simu, matching };
  static constexpr int columns = 10;
  static constexpr int rows = 3;

  // Empty name, the three locations (0, 0), every value 0; not global.
  WellStat();
  WellStat(WellStat const&) = default;
  WellStat& operator=(WellStat const&) = default;

  // The domain's global record: named "Total", every value 0, global.
  static WellStat global_record();

  // Every value back to 0; the name, the locations and the global mark stay.
  void reset();

  bool is_global() const { return _global; }

  double value(int c, int r) const;
  double& value(int c, int r);

  std::string _name;
  Point2D _geo_location;
  Point2D _rel_location;
  Point2D _grid_node;

private:
  std::array<double, columns * rows> _values;
  bool _global;
};
