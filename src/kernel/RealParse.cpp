#include "RealParse.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

bool parse_real(std::string_view text, double& value)
{
  const char* first = text.data();
  const char* const last = first + text.size();
  // from_chars takes no "+" sign; skip one, but never a second sign after it.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && (*first == '+' || *first == '-')) return false;
  }
  double read = 0;
  const std::from_chars_result result =
      std::from_chars(first, last, read, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(read)) return false;
  value = read;
  return true;
}
