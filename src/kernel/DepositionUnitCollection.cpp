#include "DepositionUnitCollection.hpp"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>

#include "ColumnRecord.hpp"
#include "RawIO.hpp"

DepositionUnitCollection::DepositionUnitCollection(double z) : VCollection(z) {}

std::ostream& DepositionUnitCollection::binary_output(std::ostream& os) const
{
  write_raw(os, _zref_geo);
  write_raw(os, _zbot);
  write_raw(os, _ztop);
  write_raw(os, static_cast<std::int32_t>(_units.size()));
  // The units' bytes a block at a time.
  constexpr std::size_t block = column_record_block;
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
  // The collection's own record says nothing in words and reads whatever count it is given up to
  // the end of the stream: only a negative count is refused before reading, and the reserve stays
  // bounded. Elevations and units are taken as they come.
  const ColumnRecordRules column_rules = {"", "elevations", "deposition units", false,
                                          std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int64_t>::max(),
                                          max_reserved_units};
  std::string ignored;
  return read_column_record(is, ignored, column_rules, *this, _units,
                            [](DepositionUnit const&, std::int32_t) { return true; });
}

std::string DepositionUnitCollection::debug() const
{
  std::string text;
  for (DepositionUnit const& unit : _units) text += unit.debug() + "\n";
  return text;
}
