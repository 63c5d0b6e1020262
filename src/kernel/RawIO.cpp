#include "RawIO.hpp"

bool stream_holds(std::istream& is, std::int64_t bytes, std::int64_t& left)
{
  left = -1;
  if (!is.good()) return true;  // nothing to measure: the next read fails on its own
  const std::streampos here = is.tellg();
  if (here == std::streampos(-1)) {
    is.clear();
    return true;
  }
  is.seekg(0, std::ios::end);
  const std::streampos end = is.tellg();
  is.clear();
  is.seekg(here);
  if (end == std::streampos(-1)) return true;
  left = static_cast<std::int64_t>(end - here);
  return left >= bytes;
}
