#pragma once
// WellUnitCollection: the column of bricks of a conditioning well: a vertical column
// (VCollection: locations, reference elevation, bottom, top, upper limit) and its bricks, bottom
// brick first. Well derives from it.
//
// Owns its bricks and the VCollection fields; borrows nothing. Elevations are relative to the
// reference elevation (m). Brick k spans from the bottom plus the thicknesses of bricks 0 to k − 1
// to that plus its own thickness; the bricks are expected to fill the column from its bottom to
// its top (the column does not check it). The base-class elevation setters are kept unchanged.
//
// Record (binary_output / binary_input), host byte order, no padding; k bricks, 28 + 13k bytes:
//   offset 0    reference elevation, bottom, top   three 64-bit reals (m)
//          24   k                                  signed 32-bit count of bricks
//          28   the bricks, bottom first           13 bytes each (WellUnit)
// Locations and the upper limit are not part of it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "VCollection.hpp"
#include "WellUnit.hpp"

class WellUnitCollection : public VCollection {
public:
  // Largest brick count a record may announce: beyond any described well (a brick per centimetre
  // of a 10 km core), so that a damaged count is refused before anything is sized from it.
  static constexpr std::int32_t max_record_bricks = 1 << 20;

  // VCollection(z): bottom = top = z (m, relative), reference 0, locations (0, 0), no upper
  // limit; no bricks.
  explicit WellUnitCollection(double z);
  WellUnitCollection(WellUnitCollection const&) = default;
  WellUnitCollection& operator=(WellUnitCollection const& other) = default;
  ~WellUnitCollection() override = default;

  // Bottom of brick k (m, relative): the column's bottom plus the thicknesses of the bricks below
  // it; for k at or past the number of bricks, the top of the last brick (the bottom when there
  // is none).
  double brick_bottom(std::size_t k) const;

  // Writes the record above; returns os.
  std::ostream& binary_output(std::ostream& os) const;

  // Removes the bricks held, then reads a record into the column. True when it was read whole and
  // holds sound values (a column without bricks reads; the well refuses it). False, with a message
  // ("Well record: ..."), and the stream's fail state set, on a record cut short, a negative
  // count, a count beyond max_record_bricks or beyond the bytes the stream still holds, an
  // elevation that is not finite, a top below the bottom, a brick facies id above 13 or a brick
  // thickness that is negative or not finite. The fields read before a failure stay; the bricks
  // read whole before it stay too.
  bool binary_input(std::istream& is, std::string& message);
  bool binary_input(std::istream& is)
  {
    std::string ignored;
    return binary_input(is, ignored);
  }

  // The bricks, bottom first.
  std::vector<WellUnit> _bricks;
};
