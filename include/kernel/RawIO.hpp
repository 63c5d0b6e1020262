#pragma once
// Field-by-field binary records: one value written or read as its bytes in host byte order, no
// padding, and a bound on the bytes a stream still holds, so that a count read from a record is
// checked before anything is sized from it.

#include <cstdint>
#include <istream>
#include <ostream>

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
