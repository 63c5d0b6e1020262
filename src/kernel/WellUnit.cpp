/*
 * Turns a brick into a packed record of facies id, thickness and iteration, and back in that same
 * order.
 */
#include "WellUnit.hpp"

#include <cstring>
#include <sstream>

#include "RawIO.hpp"

std::ostream& WellUnit::binary_output(std::ostream& os) const
{
  write_raw(os, _facies.facies_full_id());
  write_raw(os, _thickness);
  write_raw(os, _iteration);
  return os;
}

// The caller must supply a whole record, since no length is passed to check against.
WellUnit WellUnit::from_bytes(char const* in)
{
  // The fields at their record offsets 0, 1 and 9, copied byte for byte as read_raw reads them.
  WellUnit brick;
  unsigned char full_id = 0;
  std::memcpy(&full_id, in, sizeof full_id);
  brick._facies.facies_full_id(full_id);
  std::memcpy(&brick._thickness, in + 1, sizeof brick._thickness);
  std::memcpy(&brick._iteration, in + 1 + sizeof brick._thickness, sizeof brick._iteration);
  return brick;
}

// Stops at the first failed read and returns false; fields already read keep their new values,
// leaving the brick partly updated.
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
