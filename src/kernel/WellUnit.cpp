#include "WellUnit.hpp"

#include <sstream>

#include "RawIO.hpp"

std::ostream& WellUnit::binary_output(std::ostream& os) const
{
  write_raw(os, _facies.facies_full_id());
  write_raw(os, _thickness);
  write_raw(os, _iteration);
  return os;
}

bool WellUnit::binary_input(std::istream& is)
{
  unsigned char full_id = 0;
  if (!read_raw(is, full_id)) return false;
  _facies.facies_full_id(full_id);
  return read_raw(is, _thickness) && read_raw(is, _iteration);
}

std::string WellUnit::debug() const
{
  std::ostringstream text;
  text << _facies.description().brief() << " / " << _thickness << "m / " << _iteration
       << " it";
  return text.str();
}
