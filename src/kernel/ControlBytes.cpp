// Control bytes in a text (see ControlBytes.hpp).
#include "ControlBytes.hpp"

#include <algorithm>

namespace {

bool is_control(char c)
{
  // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass the <
  // 0x20 test and UTF-8 letters would count as control bytes.
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool has_control_byte(std::string const& text)
{
  return std::any_of(text.begin(), text.end(), is_control);
}

std::string shown_control_bytes(std::string const& text)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text) {
    if (!is_control(c)) {
      shown += c;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    shown += "\\x";
    // High half first, always two digits: a newline, 0x0A, gives \x0A.
    shown += hex[byte >> 4];
    shown += hex[byte & 0xF];
  }
  return shown;
}
