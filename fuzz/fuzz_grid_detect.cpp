// Fuzz target: a grid file of any format through format recognition (GridReal::get_format and
// GridReal::read), as the imports of topography, erodibility and tectonic maps take it.
// The grid starts as 3 × 4 × 2 nodes, so that GSLIB and plain-value files have nodes to fill.
#include <cstddef>
#include <cstdint>

#include "GridReal.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("grid", data, size);
  (void)GridReal::get_format(path);
  GridReal grid(1., 1., 1., 3, 4, 2);
  if (grid.read(path)) {
    (void)grid.get_mean();
    (void)grid.get_nb_positive();
  }
  return 0;
}
