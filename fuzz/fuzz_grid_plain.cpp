// Fuzz target: the plain-value grid reader (GridReal::read_ascii), filling a 3 × 4 × 2 grid.
#include <cstddef>
#include <cstdint>

#include "GridReal.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("grid.txt", data, size);
  GridReal grid(1., 1., 1., 3, 4, 2);
  if (grid.read_ascii(path)) (void)grid.get_mean();
  return 0;
}
