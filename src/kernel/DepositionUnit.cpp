/*
 * Stores a deposition unit as a fixed-size record, read back as facies id, thickness code and age
 * delta bytes.
 */
#include "DepositionUnit.hpp"

#include <istream>
#include <ostream>
#include <sstream>

std::ostream& DepositionUnit::binary_output(std::ostream& os) const
{
  char bytes[record_bytes];
  to_bytes(bytes);
  return os.write(bytes, record_bytes);
}

bool DepositionUnit::binary_input(std::istream& is)
{
  char bytes[record_bytes] = {};
  is.read(bytes, sizeof(bytes));
  // Bytes that arrived are kept on a short read: two set facies and thickness, leave the age
  // delta, and return false.
  if (is.gcount() >= 1) _facies.facies_full_id(static_cast<unsigned char>(bytes[0]));
  if (is.gcount() >= 2) _thick_code = static_cast<unsigned char>(bytes[1]);
  if (is.gcount() >= 3) _age_delta = static_cast<unsigned char>(bytes[2]);
  return is.good();
}

std::string DepositionUnit::debug() const
{
  std::ostringstream text;
  text << _facies.description().brief() << " / " << thickness() << "m / "
       << static_cast<unsigned>(_age_delta) << " it (delta)";
  return text.str();
}
