#include "LineReader.hpp"

#include <ios>

LineReader::LineReader(std::istream& in, std::size_t lines_before)
    : _in(in),
      _ctype(std::use_facet<std::ctype<char>>(in.getloc())),
      _line_feeds(lines_before),
      _faulted(Read::TEXT),
      _unended(false)
{
}

LineReader::Read LineReader::line(std::string& text)
{
  text.clear();
  _unended = false;
  if (faulted()) return _faulted;
  if (!_in.good()) {
    _in.setstate(std::ios::failbit);  // as a failed sentry leaves it
    return Read::END;
  }
  // The line is taken in chunks by istream::getline, which scans the file buffer in bulk (a loop
  // byte by byte costs twice the time) and turns a failed system read into badbit. Only
  // MAX_LINE_BYTES plus one chunk are ever held.
  char chunk[LINE_CHUNK_BYTES];
  for (;;) {
    _in.getline(chunk, LINE_CHUNK_BYTES);
    if (_in.bad()) {
      text.clear();
      return set_read_error();
    }
    const std::size_t taken = static_cast<std::size_t>(_in.gcount());
    // Neither failed nor at the end: the line feed was taken (and counted in gcount).
    const bool ended = !_in.fail() && !_in.eof();
    const std::size_t kept = ended ? taken - 1 : taken;
    if (text.size() + kept > MAX_LINE_BYTES) {
      text.clear();
      return set_too_long();
    }
    text.append(chunk, kept);
    if (ended) {
      ++_line_feeds;
      return Read::TEXT;
    }
    if (_in.eof()) {
      if (text.empty() && taken == 0) return Read::END;  // eofbit and failbit set
      // A last line without line feed: the stream stays good, the next read finds the end.
      _in.clear();
      _unended = true;
      return Read::TEXT;
    }
    _in.clear();  // a full chunk, the line goes on
  }
}

LineReader::Read LineReader::word(std::string& text)
{
  using traits = std::istream::traits_type;
  text.clear();
  if (faulted()) return _faulted;
  const std::istream::sentry ready(_in, true);
  if (!ready) return Read::END;
  std::streambuf* buffer = _in.rdbuf();
  try {
    traits::int_type c = buffer->sgetc();
    // Blanks first, counting the line feeds among them.
    for (; !traits::eq_int_type(c, traits::eof()); c = buffer->snextc()) {
      const char byte = traits::to_char_type(c);
      if (!_ctype.is(std::ctype_base::space, byte)) break;
      if (byte == '\n') ++_line_feeds;
    }
    // Then the word, its ending blank left in the stream.
    for (; !traits::eq_int_type(c, traits::eof()); c = buffer->snextc()) {
      const char byte = traits::to_char_type(c);
      if (_ctype.is(std::ctype_base::space, byte)) return Read::TEXT;
      if (text.size() == MAX_LINE_BYTES) return set_too_long();
      text.push_back(byte);
    }
  } catch (std::ios_base::failure const&) {
    return set_read_error();
  }
  // The end of the stream: a word that ends the file counts, as with stream extraction.
  if (text.empty()) {
    _in.setstate(std::ios::eofbit | std::ios::failbit);
    return Read::END;
  }
  _in.setstate(std::ios::eofbit);
  return Read::TEXT;
}

void LineReader::refuse(std::string const& reason)
{
  if (faulted()) return;
  _fault = reason;
  _faulted = Read::FAILED;
}

std::string LineReader::explain(std::string const& message) const
{
  return faulted() ? message + ": " + _fault : message;
}

LineReader::Read LineReader::set_too_long()
{
  _fault = "line " + std::to_string(_line_feeds + 1) + " longer than " +
           std::to_string(MAX_LINE_BYTES) + " characters";
  _faulted = Read::TOO_LONG;
  _in.setstate(std::ios::failbit);
  return _faulted;
}

LineReader::Read LineReader::set_read_error()
{
  _fault = "read error at line " + std::to_string(_line_feeds + 1);
  _faulted = Read::FAILED;
  _in.setstate(std::ios::badbit);
  return _faulted;
}
