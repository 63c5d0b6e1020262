#pragma once
// BaseDataFile: what the keyword text files share, the reader InDataFile and the writer
// OutDataFile: the three marker characters, the file name and the recognition of a line.
//
// The format, line by line (every line is first stripped of SPACES at both ends; a line that is
// then empty is none of the kinds below):
// - comment line: begins with comment_char ("#"); a "#" elsewhere in a line means nothing;
// - section line: section_char ("~") directly followed by the section name;
// - keyword line: with a separator ("=" by default, "." for LAS files), the keyword is the text
//   before the separator's first occurrence and the value the text after it, both stripped;
//   with none (key_separator 0, the T2Q and CPS-3 grid files), a keyword line is a line that
//   begins with the keyword, and the value starts after the one character that follows it;
// - any other line is a data line of blank-separated columns.
//
// Owns only its name. The three characters are public: readers change key_separator after
// opening a file and before searching it; the comment and section characters never change.
// No operation throws or traces.

#include <string>
#include <string_view>

class BaseDataFile {
public:
  // Characters a value of each kind may consist of (the filters of InDataFile::get_key_value).
  static constexpr std::string_view _valid_for_int = "0123456789+-";
  static constexpr std::string_view _valid_for_ulong = "0123456789+";
  static constexpr std::string_view _valid_for_real = "0123456789.e+-";
  static constexpr std::string_view _valid_for_string =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-./\\()[]{}+&";

  // "#", "~" and "=", and the file name kept for the derived streams.
  explicit BaseDataFile(std::string const& name);

  // The file name given at construction.
  std::string const& name() const { return _name; }

  // True when the stripped line begins with the comment character.
  bool is_comment(std::string const& line) const;

  // True when the stripped line begins with the section character and the rest of it begins with
  // name. An empty name matches every section line; the rest is not stripped, so "~ Ascii" does
  // not match "Ascii".
  bool is_section(std::string const& line, std::string const& name) const;

  // True when the line is a keyword line of key (case counts; see the format above). value then
  // receives the stripped text after the separator (with none: after the keyword and the one
  // character that follows it); it is empty when the line holds nothing there. value is left
  // unchanged when the line does not match.
  bool is_keyword(std::string const& line, std::string const& key, std::string& value) const;

  // The same test without the value.
  bool is_keyword(std::string const& line, std::string const& key) const;

  char comment_char;   // "#"
  char section_char;   // "~"
  char key_separator;  // "=", "." for LAS files, 0 for none

private:
  std::string _name;
};
