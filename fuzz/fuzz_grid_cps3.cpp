// Fuzz target: the CPS-3 grid reader (GridReal::read_cps3).
#include <cstddef>
#include <cstdint>

#include "GridReal.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("grid.cps", data, size);
  GridReal grid;
  if (grid.read_cps3(path)) (void)grid.get_mean();
  return 0;
}
