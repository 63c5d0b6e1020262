/*
 * Writes a text data file line by line: comments, separators, sections and key-value pairs are
 * each built as one string and passed to line(), which ends and flushes it, while word() adds to
 * an unfinished line.
 */
#include "OutDataFile.hpp"

#include "RealText.hpp"

OutDataFile::OutDataFile(std::string const& name)
    : OutFile(name), BaseDataFile(name)
{
}

void OutDataFile::line(std::string const& text)
{
  *this << text << '\n';
  flush();
}

void OutDataFile::comment(std::string const& text)
{
  line(std::string(1, comment_char) + ' ' + text);
}

void OutDataFile::separator()
{
  comment(std::string(SEPARATOR_WIDTH, '='));
}

void OutDataFile::section(std::string const& name)
{
  line(std::string(1, section_char) + name);
}

// Leaves the line open and unflushed; the next line() call completes it.
void OutDataFile::word(std::string const& text)
{
  *this << text << ' ';
}

void OutDataFile::key_value(std::string const& key, std::string const& value)
{
  line(key + key_separator + value);
}

void OutDataFile::key_value(std::string const& key, int value)
{
  line(key + key_separator + std::to_string(value));
}

void OutDataFile::key_value(std::string const& key, unsigned value)
{
  line(key + key_separator + std::to_string(value));
}

void OutDataFile::key_value(std::string const& key, double value, int precision)
{
  // A negative precision selects real_to_text(), so 0 still counts as a fixed precision.
  const std::string text =
      precision < 0 ? real_to_text(value) : real_to_fixed_text(value, precision);
  line(key + key_separator + text);
}
