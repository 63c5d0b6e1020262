#pragma once
// DepositionUnitCollection: a vertical column (VCollection) that owns a stack of deposition units,
// bottom unit first. The deposit pillar (DepositionSet) derives from it, and the comparison of a
// well with its pillar reads it as the simulated column.
//
// Owns the units and the VCollection fields; borrows nothing. Elevations are relative to the
// reference elevation (m). The pillar, not the collection, keeps the invariant
//   _ztop − _zbot = (sum of the thickness codes) × DepositionUnit::_thratio
// apart from floating-point error. The base-class elevation setters are kept unchanged.
//
// Record (binary_output / binary_input), host byte order, no padding:
//   reference elevation, bottom, top   three 64-bit reals (m)
//   n                                  32-bit signed count of units
//   units                              3 bytes each, bottom first (DepositionUnit)
// Locations and the upper limit are not part of it.

#include <iosfwd>
#include <string>
#include <vector>

#include "DepositionUnit.hpp"
#include "VCollection.hpp"

class DepositionUnitCollection : public VCollection {
public:
  // VCollection(z) (bottom = top = z, m relative) with no units.
  explicit DepositionUnitCollection(double z);
  // Copy the base fields and the units.
  DepositionUnitCollection(DepositionUnitCollection const&) = default;
  DepositionUnitCollection& operator=(DepositionUnitCollection const&) = default;
  ~DepositionUnitCollection() override = default;

  // Writes the record above; returns os.
  std::ostream& binary_output(std::ostream& os) const;

  // Replaces the units with those of a record read from is (the column reader of
  // ColumnRecord.hpp, without words and without checks of the values), after reading the three
  // elevations into the base fields. True when every unit was read and the stream is still good
  // (an empty record included). False on a short or damaged record, and then:
  //   - a header cut short leaves the units empty;
  //   - a negative count leaves the units empty and sets the stream's fail state, so that a
  //     caller that looks only at the stream sees the failure too;
  //   - a record cut inside the units keeps the units read whole before the cut, never the one
  //     whose read failed.
  // Room reserved ahead is bounded (max_reserved_units), whatever count the record claims: a
  // damaged count cannot cause a huge allocation, and a short record simply ends the reading.
  bool binary_input(std::istream& is);

  // The debug text of every unit, bottom first, each followed by a newline.
  std::string debug() const;

  // The stack, bottom unit first.
  std::vector<DepositionUnit> _units;

private:
  // Units reserved ahead when reading (about 3 MB): beyond any pile a simulation builds, far below
  // a harmful allocation; longer records grow the stack as they are read.
  static constexpr int max_reserved_units = 1 << 20;
};
