#pragma once
// InDataFile: reader of a keyword text file (format in BaseDataFile.hpp).
//
// An input file stream opened on the file for the life of the object, plus the current line (the
// last line next_line returned). A keyword is searched from the start of the file each time and
// the first matching line wins: sections do not limit the search. Rows of a section are read with
// seek_section, then next_line and get_value in order.
//
// A file that cannot be opened leaves the stream in the failed state, which callers test right
// after construction; every search then answers false. An absent keyword gives false and the
// undefined value of its kind (QV_UNKNOWN_INT_VALUE for int and unsigned, QV_UNKNOWN_REAL_VALUE,
// QV_UNKNOWN_STRING_VALUE); an unreadable value gives false. No operation throws or traces.
//
// The file is opened through InFile (the path rules, PathRules.hpp) and every line is read
// through a LineReader (LineReader.hpp), so reading is bounded: a path that is not a regular file
// (a FIFO, a device, a directory) is never read, a path holding a NUL byte or too long for the
// system is refused, a line longer than LineReader::MAX_LINE_BYTES and a read error stop the
// reading. Each is a fault (fault(): "not a regular file", "path contains a NUL byte", "File name
// too long: ...", "line <n> longer than 65536 characters", "read error at line <n>") that stays
// for the life of the object: next_line, and so every search, answers false from then on, also
// after rewind. A reader thus fails on its own terms, and then tells the cause with explain or
// settle; a read that got all it wanted before meeting the fault is refused by settle too, since
// the file held more than it could read.
#include <string>
#include <string_view>

#include "BaseDataFile.hpp"
#include "InFile.hpp"
#include "LineReader.hpp"

class InDataFile : public InFile, public BaseDataFile {
public:
  explicit InDataFile(std::string const& name);

  // Reads lines until one is neither empty nor a comment line (section lines are returned like
  // any other); gives it stripped of SPACES, makes it the current line and answers true. At the
  // end of the file, or with the stream failed, line and the current line become empty: false.
  bool next_line(std::string& line);
  bool next_line();

  // The current line.
  std::string const& get_line() const { return _line; }

  // Clears the stream state and goes back to the start of the file (a file that was never opened
  // stays failed; a fault stays).
  void rewind();

  // From the start of the file, reads lines until one is the section line of name (an empty name:
  // any section): true, that line is the current one and reading goes on after it. Otherwise
  // rewinds again and answers false.
  bool seek_section(std::string const& name);

  // From the start of the file, reads lines until one is a keyword line of key: true with its
  // value; that line is the current one (get_value reads its columns, the keyword being column 1)
  // and reading goes on after it. Otherwise rewinds again and answers false; value is unchanged.
  bool seek_keyword(std::string const& key, std::string& value);
  bool seek_keyword(std::string const& key);

  // The value of key read as an int (unsigned, double): the output is first set to the undefined
  // value; when the keyword is found and its value, after filtering, is not empty, the number is
  // read from the start of the value as stream extraction reads it ("12abc" gives 12). True when
  // that reading succeeded; a value that does not begin with a number gives false and 0, and so
  // does a negative value read as an unsigned.
  // filter: first drop the characters before the first one of the kind's set (_valid_for_int,
  // _valid_for_ulong, _valid_for_real), so "a-12" reads -12; a value with none becomes empty.
  bool get_key_value(std::string const& key, int& value, bool filter = false);
  bool get_key_value(std::string const& key, unsigned& value, bool filter = false);
  bool get_key_value(std::string const& key, double& value, bool filter = false);

  // The value of key as a text: the output is first set to "??"; when the keyword is found (after
  // filtering with _valid_for_string), the value is cut before its first character that is not in
  // _valid_for_string ("two words" gives "two"); a non-empty rest is the output: true.
  bool get_key_value(std::string const& key, std::string& value, bool filter = false);

  // The n-th blank-separated column of the current line (n counts from 1; 1 or less reads the
  // first) read as an int, unsigned, double (as stream extraction reads it) or text. True when it
  // could be read; otherwise (missing column, no number, negative unsigned) false with 0 (numbers)
  // or an empty text.
  bool get_value(int n, int& value) const;
  bool get_value(int n, unsigned& value) const;
  bool get_value(int n, double& value) const;
  bool get_value(int n, std::string& value) const;

  // The first fault met (see above), or empty.
  std::string const& fault() const { return _text.fault(); }
  // message, followed by ": " and the fault when there is one.
  std::string explain(std::string const& message) const { return _text.explain(message); }
  // The end of a read that answers read and leaves its failure text in message: without a fault,
  // read; with one, false, message becoming explain(message), where a read that succeeded first
  // takes fallback as its message.
  bool settle(bool read, std::string& message, std::string const& fallback) const;
  // The line reader of the file, for readers that take words from where the lines stopped
  // (GridValueReader): they share its line count and its fault.
  LineReader& reader() { return _text; }

private:
  // The keyword's raw value, filtered with set when filter is on: true when the keyword is found
  // and that value is not empty.
  bool find_value(std::string const& key, bool filter, std::string_view set, std::string& value);

  LineReader _text;   // over this stream
  std::string _line;  // current line
};
