#pragma once
// GridValueReader: reads the node values of a grid file from the position of an input stream, one
// node after another in the order of a NodeWalk, into a GridReal. Shared by the T2Q, GSLIB, CPS-3
// and plain-value readers, which differ only in the rules below.
//
// Values are blank-separated words (blanks, tabs, line ends), taken from the stream one at a
// time through a LineReader (LineReader.hpp), so that a word is capped at
// LineReader::MAX_LINE_BYTES; a word that ends the file without a line end counts like any
// other. A line may hold any number of words. A word past the cap or a read error ends the
// reading like the end of the stream, with the fault in fault() (a shared line reader keeps
// it: the keyword file's reader then fails too). A node takes
// `columns` words (the variables of its line) and keeps the one at `pick` (0-based). The word
// kept becomes:
//   - 1e30 (undefined) when it equals the undefined text (when one is set);
//   - otherwise, when it is a real (RealParse.hpp: the whole word, finite), that real, or 1e30
//     when it equals the null value (when one is set; compared as numbers, so "10000000000.0000"
//     matches a null value written 1e+10);
//   - otherwise the reading ends: as an error (strict rules: bad_word() is then true) or as the
//     end of the values (lenient rules).
// Each value is stored through GridReal::set_at(i, j, k, ...). The end of the stream in the
// middle of a node ends the reading without that node.
//
// Borrows the stream (or the line reader) for its life; owns its rules and the description of a
// refused word.
// Bounds: capacity() tells how many nodes the rest of the stream can hold at most, so that a
// reader refuses a declared node count beyond it before it sizes a grid; axis_count_ok is the
// range of the node count a file with a geometry may declare along one axis.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "LineReader.hpp"

#include "QvTypes.hpp"

class GridReal;
class NodeWalk;

class GridValueReader {
public:
  // Reads from the current position of in; one word per node, no undefined text, no null
  // value, lenient.
  explicit GridValueReader(std::istream& in);
  // The same from where text stands, sharing its line count and fault (a keyword file's reader,
  // InDataFile::reader()).
  explicit GridValueReader(LineReader& text);

  // Words equal to text are undefined nodes.
  void set_undefined_text(std::string const& text);
  // Values equal to value are undefined nodes.
  void set_null_value(QV_real value);
  // columns words per node (at least 1), the one at pick kept (0 <= pick < columns).
  void set_columns(QV_int columns, QV_int pick);
  // A word that is not a real is an error (true) or the end of the values (false).
  void set_strict(bool strict) { _strict = strict; }

  // Reads the nodes of walk into grid; the number of nodes stored.
  std::int64_t read(GridReal& grid, NodeWalk walk);
  // Counts, without storing anything, the nodes read would store, up to limit (it stops at the
  // same word as read).
  std::int64_t count(std::int64_t limit);

  // After read: whether it ended at a word that is not a real under strict rules, that word and
  // the node (i, j, k) it was meant for.
  bool bad_word() const { return _bad; }
  std::string const& word() const { return _word; }
  QV_int bad_i() const { return _bad_i; }
  QV_int bad_j() const { return _bad_j; }
  QV_int bad_k() const { return _bad_k; }
  // Why the words stopped short of the end of the stream (LineReader::fault), or empty.
  std::string const& fault() const { return _text.fault(); }

  // The most nodes the rest of the stream can hold: each of their words takes one character
  // and a separator (the very last word none). 0 when the position or size cannot be told.
  std::int64_t capacity() const;

  // Whether a grid file may declare count nodes along one axis: [2, QV_MAX_GRID_SIZE].
  static bool axis_count_ok(QV_int count);
  // The line every grid reader gives when it did not find the nodes it expected:
  // "We read <count> values (<expected> expected).".
  static std::string count_text(std::int64_t count, std::int64_t expected);

private:
  // The next word into _word; false at the end of the stream.
  bool next_word();
  // Reads the words of one node; false when the stream ends first. The kept word is in _kept.
  bool next_node();
  // The value of the kept word under the rules; false when it is not a real.
  bool kept_value(QV_real& value) const;

  std::unique_ptr<LineReader> _own;  // the line reader made over a stream, or none
  LineReader& _text;
  std::istream& _in;
  std::string _undefined_text;
  bool _has_undefined_text;
  QV_real _null_value;
  bool _has_null_value;
  QV_int _columns;
  QV_int _pick;
  bool _strict;
  std::string _word;
  std::string _kept;
  bool _bad;
  QV_int _bad_i;
  QV_int _bad_j;
  QV_int _bad_k;
};
