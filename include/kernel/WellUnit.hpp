#pragma once
// WellUnit: one brick of a conditioning well, a described facies interval of the well's column.
//
// A plain value of three fields; owns nothing, borrows nothing:
//   facies      the described facies with its grain-size class (one Facies byte: id in the low
//               4 bits, class in the high 4 bits);
//   thickness   m, ≥ 0 for a brick loaded from a core (not checked here);
//   iteration   the age, in iterations, that the well file gives the interval.
// A brick does not know where it lies: its column (WellUnitCollection) places it on the
// thicknesses of the bricks below it.
//
// Record (binary_output / binary_input), 13 bytes, host byte order, no padding:
//   offset 0   facies byte
//          1   thickness (64-bit real, m)
//          9   iteration (unsigned 32-bit)

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Facies.hpp"

class WellUnit {
public:
  // Bytes of one brick in a record.
  static constexpr int record_bytes = 1 + 8 + 4;

  // The undefined facies (id 0, class 0), thickness 0, iteration 0.
  WellUnit() = default;
  WellUnit(Facies const& facies, double const& thickness, unsigned const& iteration)
      : _facies(facies), _thickness(thickness), _iteration(iteration)
  {
  }
  WellUnit(WellUnit const&) = default;
  WellUnit& operator=(WellUnit const&) = default;

  Facies const& facies() const { return _facies; }
  double thickness() const { return _thickness; }
  unsigned iteration() const { return _iteration; }

  // Writes the record above; returns os.
  std::ostream& binary_output(std::ostream& os) const;
  // The brick from the record bytes in[0 .. 12] (unchecked): columns read their bricks through it
  // in blocks.
  static WellUnit from_bytes(char const* in);
  // Reads the three fields in the same order, unchecked. True when the stream has not failed
  // (a record ending exactly at the end of the stream reads); on false the fields read before the
  // failure are kept.
  bool binary_input(std::istream& is);

  // "<brief> / <thickness>m / <iteration> it", for example "PB / 1.5m / 120 it", numbers in the
  // stream's default format (6 significant digits).
  std::string debug() const;

private:
  Facies _facies;
  double _thickness = 0;
  std::uint32_t _iteration = 0;
};
