#include "BaseDataFile.hpp"

#include "QvConstants.hpp"
#include "Trim.hpp"

BaseDataFile::BaseDataFile(std::string const& name)
    : comment_char('#'), section_char('~'), key_separator('='), _name(name)
{
}

bool BaseDataFile::is_comment(std::string const& line) const
{
  const std::string text = trim_all(line, SPACES);
  return !text.empty() && text[0] == comment_char;
}

bool BaseDataFile::is_section(std::string const& line, std::string const& name) const
{
  const std::string text = trim_all(line, SPACES);
  if (text.empty() || text[0] != section_char) return false;
  return text.compare(1, name.size(), name) == 0;
}

bool BaseDataFile::is_keyword(std::string const& line, std::string const& key,
                              std::string& value) const
{
  const std::string text = trim_all(line, SPACES);
  if (text.empty()) return false;

  std::string::size_type value_start;
  if (key_separator == 0) {
    // No separator: the line only has to begin with the keyword; one character (normally the
    // blank) separates it from the value.
    if (text.compare(0, key.size(), key) != 0) return false;
    value_start = key.size() + 1;
  } else {
    const std::string::size_type sep = text.find(key_separator);
    if (sep == std::string::npos) return false;
    if (trim_all(text.substr(0, sep), SPACES) != key) return false;
    value_start = sep + 1;
  }
  // A keyword with nothing after it has an empty value (never the caller's previous one).
  value = value_start < text.size() ? trim_all(text.substr(value_start), SPACES) : std::string();
  return true;
}

bool BaseDataFile::is_keyword(std::string const& line, std::string const& key) const
{
  std::string ignored;
  return is_keyword(line, key, ignored);
}
