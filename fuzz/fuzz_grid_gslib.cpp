// Fuzz target: the GSLIB grid reader (GridReal::read_gslib), filling a 3 × 4 × 2 grid.
#include <cstddef>
#include <cstdint>

#include "GridReal.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("grid.dat", data, size);
  GridReal grid(1., 1., 1., 3, 4, 2);
  if (grid.read_gslib(path)) (void)grid.get_mean();
  return 0;
}
