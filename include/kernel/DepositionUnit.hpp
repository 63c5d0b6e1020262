#pragma once
// DepositionUnit: one record of a deposit pile, three bytes and nothing else, so that a pile of
// thousands of units per grid node stays a dense array.
//
// Owns its three bytes, borrows nothing:
//   facies      the facies with its grain-size class (one Facies byte: id in the low 4 bits,
//               class in the high 4 bits);
//   thick code  thickness in units of _thratio (0.01 m): 0 to 255, so 0 to 2.55 m; a unit of
//               code 0 carries age without thickness (a hiatus unit);
//   age delta   iterations elapsed between the deposit below and this one, 0 to 255.
// Thicker or older deposits are split into several units by the pile (DepositionSet); the unit
// only holds and serialises its bytes. No operation checks or fails.

#include <iosfwd>
#include <string>

#include "Facies.hpp"
#include "QvConstants.hpp"

class DepositionUnit {
public:
  // Metres per thickness code.
  static constexpr double _thratio = QV_THICKNESS_RATIO;
  // Largest thickness code and largest age delta: all bits of the one-byte counters set.
  static constexpr unsigned char _maxstut = static_cast<unsigned char>((1u << QV_STUT_SIZE) - 1u);
  static constexpr unsigned char _maxagut = static_cast<unsigned char>((1u << QV_AGUT_SIZE) - 1u);

  // Undefined facies (full id 0), thickness code 0, age delta 0.
  DepositionUnit() = default;
  DepositionUnit(Facies const& facies, unsigned char const& code, unsigned char const& delta)
      : _facies(facies), _thick_code(code), _age_delta(delta)
  {
  }
  DepositionUnit(DepositionUnit const&) = default;
  DepositionUnit& operator=(DepositionUnit const&) = default;

  Facies facies() const { return _facies; }
  // Iterations between the deposit below and this one (0 to 255).
  unsigned char age_delta() const { return _age_delta; }
  // Thickness code (0 to 255) and its setter (the pile trims a unit eroded in part).
  unsigned char thick_code() const { return _thick_code; }
  void thick_code(unsigned char code) { _thick_code = code; }
  // Thickness in metres: code × _thratio, 0 to 2.55 m.
  double thickness() const { return _thick_code * _thratio; }

  // Bytes of a unit in a record: the full facies id, the thickness code, the age delta.
  static constexpr int record_bytes = 3;
  // The record bytes of the unit into out[0 .. 2], and the unit from in[0 .. 2] (the facies
  // unchecked). Piles read and write their units through these in blocks.
  void to_bytes(char* out) const
  {
    out[0] = static_cast<char>(_facies.facies_full_id());
    out[1] = static_cast<char>(_thick_code);
    out[2] = static_cast<char>(_age_delta);
  }
  static DepositionUnit from_bytes(char const* in)
  {
    DepositionUnit unit;
    unit._facies.facies_full_id(static_cast<unsigned char>(in[0]));
    unit._thick_code = static_cast<unsigned char>(in[1]);
    unit._age_delta = static_cast<unsigned char>(in[2]);
    return unit;
  }

  // Writes the record bytes; returns os.
  std::ostream& binary_output(std::ostream& os) const;
  // Reads the three bytes in the same order (the facies from its full id, unchecked). True when
  // the stream is still good afterwards; on false the unit holds what was read, if anything.
  bool binary_input(std::istream& is);

  // "<brief> / <thickness m> / <delta> it (delta)", for example "PB / 1.2m / 3 it (delta)"; the
  // thickness in the stream's default format (6 significant digits).
  std::string debug() const;

private:
  Facies _facies;
  unsigned char _thick_code = 0;
  unsigned char _age_delta = 0;
};

// A pile is a dense array of these: three bytes, no padding, no virtual table.
static_assert(sizeof(DepositionUnit) == 3, "DepositionUnit must be three bytes");
