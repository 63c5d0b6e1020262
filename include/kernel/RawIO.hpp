#pragma once
// Field-by-field binary records: one value written or read as its bytes in host byte order, no
// padding, and a bound on the bytes a stream still holds, so that a count read from a record is
// checked before anything is sized from it.

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

// Writes the bytes of value.
template <class T>
void write_raw(std::ostream& os, T const& value)
{
  os.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Reads the bytes of value; false when the stream ran short (its fail state is then set; a read
// that ends exactly at the end of the stream succeeds).
template <class T>
bool read_raw(std::istream& is, T& value)
{
  is.read(reinterpret_cast<char*>(&value), sizeof(T));
  return !is.fail();
}

// Whether the stream still holds at least `bytes` bytes after its reading position; left is set
// to what it holds, or -1 when the stream cannot tell (not seekable), in which case the answer is
// true. The reading position and a good state are kept.
bool stream_holds(std::istream& is, std::int64_t bytes, std::int64_t& left);

// Refuses a record: message becomes the parts written one after the other (composed only here, so
// that a record read whole builds no text), and the stream's fail state is set. Answers false.
template <class... Parts>
bool refuse_record(std::istream& is, std::string& message, Parts const&... parts)
{
  std::ostringstream text;
  (text << ... << parts);
  message = text.str();
  is.setstate(std::ios::failbit);
  return false;
}

// Whether a count of items of `size` bytes each, read from a record, may size anything: refused
// as refuse_record (prefix first) when negative ("negative count <count> of <what>"), beyond limit
// ("<count> <what> beyond the limit of <limit>") or, when the items take more than measured_above
// bytes, beyond the bytes the stream still holds ("<count> <what> need <bytes> bytes, only <left>
// left"). A small count spares the stream a measurement: its items are read one by one anyway.
bool record_count_ok(std::istream& is, std::string& message, char const* prefix,
                     std::int32_t count, std::int32_t limit, int size, char const* what,
                     std::int64_t measured_above = 0);
