/*
 * Fills a grid from a text stream, one word at a time, in the order given by a NodeWalk. A node
 * takes _columns words, and the one at _pick is kept and turned into a value or into the unknown
 * value. Set the texts and columns before calling read or count, since both consume the words they
 * take.
 */
#include "GridValueReader.hpp"

#include <istream>
#include <sstream>

#include "GridReal.hpp"
#include "NodeWalk.hpp"
#include "QvConstants.hpp"
#include "RealParse.hpp"

GridValueReader::GridValueReader(std::istream& in)
    : _own(std::make_unique<LineReader>(in)), _text(*_own), _in(in), _has_undefined_text(false),
      _null_value(0), _has_null_value(false), _columns(1), _pick(0), _strict(false), _bad(false),
      _bad_i(0), _bad_j(0), _bad_k(0)
{
}

GridValueReader::GridValueReader(LineReader& text)
    : _own(), _text(text), _in(text.stream()), _has_undefined_text(false), _null_value(0),
      _has_null_value(false), _columns(1), _pick(0), _strict(false), _bad(false), _bad_i(0),
      _bad_j(0), _bad_k(0)
{
}

void GridValueReader::set_undefined_text(std::string const& text)
{
  _undefined_text = text;
  _has_undefined_text = true;
}

void GridValueReader::set_null_value(QV_real value)
{
  _null_value = value;
  _has_null_value = true;
}

void GridValueReader::set_columns(QV_int columns, QV_int pick)
{
  _columns = columns < 1 ? 1 : columns;
  // Tested against the corrected _columns: with 3 columns, a pick of 3 falls back to 0.
  _pick = pick < 0 || pick >= _columns ? 0 : pick;
}

bool GridValueReader::next_word()
{
  // A word counts whenever it holds at least one character, also when it ends the file without
  // a line end.
  return _text.word(_word) == LineReader::Read::TEXT;
}

bool GridValueReader::next_node()
{
  // The columns after the picked one are read too, so the next node starts at its own first word.
  for (QV_int column = 0; column < _columns; ++column) {
    if (!next_word()) return false;
    if (column == _pick) _kept.swap(_word);
  }
  return true;
}

bool GridValueReader::kept_value(QV_real& value) const
{
  // Compared before parsing, so the undefined text need not be a number.
  if (_has_undefined_text && _kept == _undefined_text) {
    value = QV_UNKNOWN_REAL_VALUE;
    return true;
  }
  if (!parse_real(_kept, value)) return false;
  if (_has_null_value && value == _null_value) value = QV_UNKNOWN_REAL_VALUE;
  return true;
}

// Stops at the first missing or unreadable value and leaves the remaining nodes untouched, so a
// result below the walk's length means a short read. In strict mode an unreadable word and its
// node are also kept.
std::int64_t GridValueReader::read(GridReal& grid, NodeWalk walk)
{
  _bad = false;
  std::int64_t stored = 0;
  QV_real value = QV_UNKNOWN_REAL_VALUE;
  for (; !walk.done(); walk.advance()) {
    if (!next_node()) break;
    if (!kept_value(value)) {
      if (_strict) {
        _bad = true;
        _word = _kept;
        _bad_i = walk.i();
        _bad_j = walk.j();
        _bad_k = walk.k();
      }
      break;
    }
    grid.set_at(walk.i(), walk.j(), walk.k(), value);
    ++stored;
  }
  return stored;
}

std::int64_t GridValueReader::count(std::int64_t limit)
{
  std::int64_t nodes = 0;
  QV_real value = 0;
  while (nodes < limit && next_node() && kept_value(value)) ++nodes;
  return nodes;
}

std::int64_t GridValueReader::capacity() const
{
  if (!_in.good()) return 0;
  const std::streampos here = _in.tellg();
  if (here == std::streampos(-1)) return 0;
  _in.seekg(0, std::ios::end);
  const std::streampos end = _in.tellg();
  _in.seekg(here);
  if (end == std::streampos(-1) || end < here) return 0;
  const std::int64_t bytes = static_cast<std::int64_t>(end - here);
  // An upper bound on nodes: n words need at least 2n − 1 bytes, one character each plus
  // separators. With 3 columns, 11 bytes give 12 / 6 = 2 nodes.
  return (bytes + 1) / (2 * static_cast<std::int64_t>(_columns));
}

bool GridValueReader::axis_count_ok(QV_int count)
{
  return count >= 2 && count <= QV_MAX_GRID_SIZE;
}

std::string GridValueReader::count_text(std::int64_t count, std::int64_t expected)
{
  std::ostringstream text;
  text << "We read " << count << " values (" << expected << " expected).";
  return text.str();
}
