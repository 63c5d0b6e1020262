/*
 * Holds one user class and answers two questions for it: whether a value lies in its interval, and
 * under which text key it is filed.
 */
#include "UserClass.hpp"

UserClass::UserClass(std::string const& name, QuorColor const& color, unsigned char facies,
                     bool first_flag, std::int32_t index, std::string const& attribute,
                     double min, double max, bool second_flag)
    : _name(name), _color(color), _facies(facies), _first_flag(first_flag), _index(index),
      _attribute(attribute), _min(min), _max(max), _second_flag(second_flag)
{
}

bool UserClass::is_in_interval(double x) const
{
  if (_min == QV_UNKNOWN_REAL_VALUE || _max == QV_UNKNOWN_REAL_VALUE) return false;
  // Half-open: with limits 0 and 10, 0 is outside and 10 inside.
  return _min < x && x <= _max;
}

std::string UserClass::key() const
{
  // Only the low byte of the index counts and the sum wraps modulo 256: −1 gives 65 + 255 = 320,
  // code 64.
  const unsigned low = static_cast<std::uint32_t>(_index) & 0xFFu;
  // Index 2 and name "sand" give "C_sand".
  const char first = static_cast<char>(static_cast<unsigned char>(first_key_code + low));
  return std::string(1, first) + "_" + _name;
}
