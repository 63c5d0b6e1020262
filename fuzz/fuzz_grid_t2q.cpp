// Fuzz target: the T2Q keyword grid reader (GridReal::read_t2q), first variable and a named one.
#include <cstddef>
#include <cstdint>

#include "GridReal.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("grid.t2q", data, size);
  GridReal grid;
  if (grid.read_t2q(path)) (void)grid.get_mean();
  GridReal named;
  (void)named.read_t2q(path, "Var2");
  return 0;
}
