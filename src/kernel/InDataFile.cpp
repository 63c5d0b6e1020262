#include "InDataFile.hpp"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "QvConstants.hpp"
#include "Trim.hpp"

namespace {

// Drops the characters before the first one of set; a text with none of them becomes empty.
void filter_value(std::string& value, std::string_view set)
{
  const std::string::size_type first = value.find_first_of(set);
  if (first == std::string::npos) value.clear();
  else value.erase(0, first);
}

// Reads a number from the start of text as stream extraction does (leading number text is taken,
// the rest ignored); on failure the number is 0.
template <typename T>
bool read_number(std::string const& text, T& value)
{
  std::istringstream is(text);
  // Stream extraction would wrap "-5" into a huge unsigned: a negative count is unreadable.
  if (std::is_unsigned<T>::value) {
    is >> std::ws;
    if (is.peek() == '-') {
      value = 0;
      return false;
    }
  }
  if (is >> value) return true;
  value = 0;
  return false;
}

// The n-th blank-separated column of line (n <= 1: the first); false when it does not exist.
bool column(std::string const& line, int n, std::string& text)
{
  std::istringstream is(line);
  for (int k = 1; k < n; ++k)
    if (!(is >> text)) break;
  text.clear();
  return static_cast<bool>(is >> text);
}

template <typename T>
bool column_number(std::string const& line, int n, T& value)
{
  std::string text;
  if (!column(line, n, text)) {
    value = 0;
    return false;
  }
  return read_number(text, value);
}

}  // namespace

InDataFile::InDataFile(std::string const& name) : InFile(), BaseDataFile(name), _text(*this)
{
  // A path the rules refuse (a FIFO, whose opening would block, a NUL byte) is a fault that
  // names itself; a file that is not there only fails the stream, as it always did.
  if (!open(name) && !refusal().empty()) _text.refuse(refusal());
}

bool InDataFile::next_line(std::string& line)
{
  std::string raw;
  while (good() && _text.line(raw) == LineReader::Read::TEXT) {
    line = trim_all(raw, SPACES);
    if (line.empty() || line[0] == comment_char) continue;
    _line = line;
    return true;
  }
  line.clear();
  _line.clear();
  return false;
}

bool InDataFile::next_line()
{
  std::string line;
  return next_line(line);
}

void InDataFile::rewind()
{
  if (!is_open()) return;  // keep the failed state of a file that could not be opened
  clear();
  seekg(0, std::ios::beg);
  _text.restart();
}

bool InDataFile::settle(bool read, std::string& message, std::string const& fallback) const
{
  if (!_text.faulted()) return read;
  message = explain(read ? fallback : message);
  return false;
}

bool InDataFile::seek_section(std::string const& name)
{
  rewind();
  std::string line;
  while (next_line(line))
    if (is_section(line, name)) return true;
  rewind();
  return false;
}

bool InDataFile::seek_keyword(std::string const& key, std::string& value)
{
  rewind();
  std::string line;
  std::string found;
  while (next_line(line)) {
    if (is_keyword(line, key, found)) {
      value = found;
      return true;
    }
  }
  rewind();
  return false;
}

bool InDataFile::seek_keyword(std::string const& key)
{
  std::string ignored;
  return seek_keyword(key, ignored);
}

bool InDataFile::find_value(std::string const& key, bool filter, std::string_view set,
                            std::string& value)
{
  if (!seek_keyword(key, value)) return false;
  if (filter) filter_value(value, set);
  return !value.empty();
}

bool InDataFile::get_key_value(std::string const& key, int& value, bool filter)
{
  value = QV_UNKNOWN_INT_VALUE;
  std::string text;
  return find_value(key, filter, _valid_for_int, text) && read_number(text, value);
}

bool InDataFile::get_key_value(std::string const& key, unsigned& value, bool filter)
{
  value = QV_UNKNOWN_INT_VALUE;
  std::string text;
  return find_value(key, filter, _valid_for_ulong, text) && read_number(text, value);
}

bool InDataFile::get_key_value(std::string const& key, double& value, bool filter)
{
  value = QV_UNKNOWN_REAL_VALUE;
  std::string text;
  return find_value(key, filter, _valid_for_real, text) && read_number(text, value);
}

bool InDataFile::get_key_value(std::string const& key, std::string& value, bool filter)
{
  value = QV_UNKNOWN_STRING_VALUE;
  std::string text;
  if (!find_value(key, filter, _valid_for_string, text)) return false;
  text.erase(std::min(text.size(), text.find_first_not_of(_valid_for_string)));
  if (text.empty()) return false;
  value = text;
  return true;
}

bool InDataFile::get_value(int n, int& value) const { return column_number(_line, n, value); }

bool InDataFile::get_value(int n, unsigned& value) const { return column_number(_line, n, value); }

bool InDataFile::get_value(int n, double& value) const { return column_number(_line, n, value); }

bool InDataFile::get_value(int n, std::string& value) const { return column(_line, n, value); }
