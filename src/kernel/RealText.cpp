#include "RealText.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int MAX_DIGITS = 17;  // enough for every double to read back exactly

std::string with_digits(double value, int digits)
{
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}
}  // namespace

std::string real_to_text(double value, int digits)
{
  if (!std::isfinite(value)) return with_digits(value, digits);
  if (digits < 1) digits = 1;
  for (int d = digits; d < MAX_DIGITS; ++d) {
    std::string text = with_digits(value, d);
    if (std::strtod(text.c_str(), nullptr) == value) return text;
  }
  return with_digits(value, MAX_DIGITS);
}

std::string real_to_fixed_text(double value, int decimals)
{
  if (decimals < 0) return real_to_text(value);
  if (decimals > MAX_FIXED_DECIMALS) decimals = MAX_FIXED_DECIMALS;
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  if (size < 0) return real_to_text(value);
  std::string text(static_cast<std::string::size_type>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%.*f", decimals, value);
  text.pop_back();  // the terminating null
  if (std::strtod(text.c_str(), nullptr) == value) return text;
  return real_to_text(value);
}

std::string real_with_digits(double value, int digits)
{
  // Beyond 17 digits a double has nothing more to show (and the text stays within the buffer).
  return with_digits(value, std::min(std::max(digits, 1), MAX_DIGITS));
}

std::string real_below_text(double value, double bound, int digits)
{
  digits = std::min(std::max(digits, 1), MAX_DIGITS);
  std::string text = with_digits(value, digits);
  if (!(value < bound)) return text;
  // At 17 digits the text reads back as value itself, below bound: the loop ends there at the
  // latest.
  while (!(std::strtod(text.c_str(), nullptr) < bound) && digits < MAX_DIGITS)
    text = with_digits(value, ++digits);
  return text;
}
