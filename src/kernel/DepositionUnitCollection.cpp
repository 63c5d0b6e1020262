#include "DepositionUnitCollection.hpp"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "RawIO.hpp"

DepositionUnitCollection::DepositionUnitCollection(double z) : VCollection(z) {}

std::ostream& DepositionUnitCollection::binary_output(std::ostream& os) const
{
  write_raw(os, _zref_geo);
  write_raw(os, _zbot);
  write_raw(os, _ztop);
  write_raw(os, static_cast<std::int32_t>(_units.size()));
  // The units' bytes a block at a time.
  constexpr std::size_t block = io_block_units;
  char bytes[block * DepositionUnit::record_bytes];
  for (std::size_t first = 0; first < _units.size(); first += block) {
    const std::size_t count = std::min(block, _units.size() - first);
    for (std::size_t k = 0; k < count; ++k)
      _units[first + k].to_bytes(bytes + k * DepositionUnit::record_bytes);
    os.write(bytes, static_cast<std::streamsize>(count * DepositionUnit::record_bytes));
  }
  return os;
}

bool DepositionUnitCollection::binary_input(std::istream& is)
{
  _units.clear();
  read_raw(is, _zref_geo);
  read_raw(is, _zbot);
  read_raw(is, _ztop);
  std::int32_t count = 0;
  read_raw(is, count);
  if (!is.good()) return false;
  if (count < 0) {
    // A damaged record: nothing sensible can follow.
    is.setstate(std::ios::failbit);
    return false;
  }
  _units.reserve(static_cast<std::size_t>(std::min(count, std::int32_t{max_reserved_units})));
  for (std::int32_t i = 0; i < count; ++i) {
    DepositionUnit unit;
    if (!unit.binary_input(is)) return false;
    _units.push_back(unit);
  }
  return true;
}

std::string DepositionUnitCollection::debug() const
{
  std::string text;
  for (DepositionUnit const& unit : _units) text += unit.debug() + "\n";
  return text;
}
