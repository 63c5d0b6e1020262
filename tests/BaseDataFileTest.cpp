/*
 * Checks how BaseDataFile classifies and splits single lines of text: comments, section titles and
 * keyword lines with their values. The tests create no file; they pass literal strings to an
 * object built from a mere path. Most of the cases sit in tables, where a row gives a line and the
 * expected answers, and a failure prints the line or the row's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "BaseDataFile.hpp"

TEST(BaseDataFile, MarkersAndNameAtConstruction)
{
  const BaseDataFile file("some/file.txt");
  EXPECT_EQ(file.comment_char, '#');
  EXPECT_EQ(file.section_char, '~');
  EXPECT_EQ(file.key_separator, '=');
  EXPECT_EQ(file.name(), "some/file.txt");
}

TEST(BaseDataFile, ValidCharacterSets)
{
  EXPECT_EQ(BaseDataFile::_valid_for_int, "0123456789+-");
  EXPECT_EQ(BaseDataFile::_valid_for_ulong, "0123456789+");
  EXPECT_EQ(BaseDataFile::_valid_for_real, "0123456789.e+-");
  // Digits, 26 + 26 letters and the 13 characters _-./\()[]{}+&
  EXPECT_EQ(BaseDataFile::_valid_for_string.size(), 10u + 52u + 13u);
  // The first 62 characters are the digits and letters (10 + 52), so this pins the rest and their
  // order; the doubled backslash is one character.
  EXPECT_EQ(BaseDataFile::_valid_for_string.substr(62), "_-./\\()[]{}+&");
}

TEST(BaseDataFile, CommentAndSectionLines)
{
  const BaseDataFile file("f");
  struct Case {
    const char* line;
    bool comment;
    // An empty name still needs the section marker: "# text" with "" is no section.
    const char* section;  // name tested with is_section
    bool is_section;
  };
  const Case cases[] = {
      {"# text", true, "", false},
      {"  \t# after blanks", true, "", false},
      {"KEY=1 # not a comment", false, "", false},
      {"", false, "", false},
      {"   ", false, "", false},
      {"~Ascii", false, "Ascii", true},
      {"  ~Ascii  ", false, "Ascii", true},
      {"~AsciiMore", false, "Ascii", true},    // the rest only has to begin with the name
      {"~Ascii", false, "", true},             // an empty name matches any section
      {"~ Ascii", false, "Ascii", false},      // the rest is not stripped
      {"~ascii", false, "Ascii", false},       // case counts
      {"~Asc", false, "Ascii", false},
      {"Ascii", false, "Ascii", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.is_comment(c.line), c.comment) << '"' << c.line << '"';
    EXPECT_EQ(file.is_section(c.line, c.section), c.is_section) << '"' << c.line << '"';
  }
}

TEST(BaseDataFile, KeywordLinesWithEachSeparator)
{
  struct Case {
    const char* name;
    char separator;
    const char* line;
    const char* key;
    bool match;
    // Unused when match is false, since the value must then stay "previous".
    const char* value;  // expected value when it matches
  };
  const Case cases[] = {
      {"blanks everywhere", '=', "  KEY  =  12  ", "KEY", true, "12"},
      {"lower case does not match", '=', "  key  =  12  ", "KEY", false, ""},
      {"nothing after separator", '=', "KEY=", "KEY", true, ""},
      {"first separator splits", '=', "A=b=c", "A", true, "b=c"},
      {"key must be whole", '=', "KEYS=1", "KEY", false, ""},
      {"no separator in line", '=', "KEY 12", "KEY", false, ""},
      {"T2Q line with =", '=', "T2Q_DIM 2", "T2Q_DIM", false, ""},
      {"T2Q line with none", '\0', "T2Q_DIM 2", "T2Q_DIM", true, "2"},
      {"none: prefix matches", '\0', "T2Q_DIMX 7", "T2Q_DIM", true, "7"},
      // A keyword without value yields an empty value, never the caller's stale one.
      {"none: keyword alone", '\0', "T2Q_DIM", "T2Q_DIM", true, ""},
      {"none: keyword and one char", '\0', "T2Q_DIM:", "T2Q_DIM", true, ""},
      {"none: other keyword", '\0', "FSNROW 3 4", "FSXINC", false, ""},
      {"none: several columns", '\0', "FSNROW 3 4", "FSNROW", true, "3 4"},
      {"LAS dot", '.', " VERS.   2.0 : CWLS", "VERS", true, "2.0 : CWLS"},
      {"LAS dot with unit", '.', "STRT    .M    1670.0 :START", "STRT", true, "M    1670.0 :START"},
      {"empty line", '=', "   ", "KEY", false, ""},
  };
  for (const Case& c : cases) {
    BaseDataFile file("f");
    // With '\0' the key matches as a prefix and the character after it is dropped before the
    // blanks are stripped: "T2Q_DIMX 7" leaves "X 7", then "7".
    file.key_separator = c.separator;
    // A marker no row expects as a value: it shows both that a match overwrites the string, even
    // with an empty value, and that a mismatch leaves it alone.
    std::string value = "previous";
    EXPECT_EQ(file.is_keyword(c.line, c.key, value), c.match) << c.name;
    // The form without a value must give the same verdict.
    EXPECT_EQ(file.is_keyword(c.line, c.key), c.match) << c.name;
    EXPECT_EQ(value, c.match ? c.value : "previous") << c.name;
  }
}
