/*
 * Checks a record's count before its data is read: its sign, then the limit, then, when the byte
 * need exceeds measured_above, what the stream still holds.
 */
#include "RawIO.hpp"

bool stream_holds(std::istream& is, std::int64_t bytes, std::int64_t& left)
{
  // Stays -1 when the remainder can't be measured; the answer is then true.
  left = -1;
  if (!is.good()) return true;  // nothing to measure: the next read fails on its own
  const std::streampos here = is.tellg();
  if (here == std::streampos(-1)) {
    is.clear();
    return true;
  }
  is.seekg(0, std::ios::end);
  const std::streampos end = is.tellg();
  // seekg does nothing on a failed stream, so the state is cleared before going back.
  is.clear();
  is.seekg(here);
  if (end == std::streampos(-1)) return true;
  left = static_cast<std::int64_t>(end - here);
  return left >= bytes;
}

bool record_count_ok(std::istream& is, std::string& message, char const* prefix,
                     std::int32_t count, std::int32_t limit, int size, char const* what,
                     std::int64_t measured_above)
{
  if (count < 0) return refuse_record(is, message, prefix, "negative count ", count, " of ", what);
  if (count > limit)
    return refuse_record(is, message, prefix, count, " ", what, " beyond the limit of ", limit);
  std::int64_t left = 0;
  // Widened before multiplying: 1000000000 records of 8 bytes need 8000000000, beyond 32 bits.
  const std::int64_t bytes = std::int64_t{count} * size;
  if (bytes > measured_above && !stream_holds(is, bytes, left))
    return refuse_record(is, message, prefix, count, " ", what, " need ", bytes, " bytes, only ",
                         left, " left");
  return true;
}
