#include "RealParse.hpp"

#include <charconv>
#include <cstddef>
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

namespace {

// Length of the run of decimal digits of text from position i; i moves past it.
std::size_t skip_digits(std::string_view text, std::size_t& i)
{
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i - start;
}

// Length of the decimal number that starts text (see parse_leading_real), 0 when there is none.
std::size_t real_parse_number_length(std::string_view text)
{
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa_digits = skip_digits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa_digits += skip_digits(text, i);
  }
  if (mantissa_digits == 0) return 0;
  std::size_t end = i;
  // An exponent counts only with at least one digit: "2.5e" is 2.5 followed by the letter e.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (skip_digits(text, j) > 0) end = j;
  }
  return end;
}

}  // namespace

bool parse_leading_real(std::string_view text, double& value)
{
  const std::size_t end = real_parse_number_length(text);
  return end > 0 && parse_real(text.substr(0, end), value);
}

bool parse_keyword_real(std::string_view text, double& value)
{
  const std::size_t end = real_parse_number_length(text);
  if (end == 0) return false;
  // "12,5" is twelve and a half written with a decimal comma, not 12 followed by a remark.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (end + 1 < text.size() && text[end] == ',' && digit(text[end + 1])) return false;
  return parse_real(text.substr(0, end), value);
}

bool parse_whole(std::string_view text, long long cap, long long& value)
{
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  if (text.size() == first) return false;
  long long magnitude = 0;
  for (std::size_t k = first; k < text.size(); ++k) {
    if (!(text[k] >= '0' && text[k] <= '9')) return false;
    const long long digit = text[k] - '0';
    // 10·m + d > cap, tested without forming 10·m when m > cap / 10: the magnitude stays within
    // cap, so that no count of digits overflows.
    magnitude = magnitude > cap / 10 || magnitude * 10 > cap - digit ? cap : magnitude * 10 + digit;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}
