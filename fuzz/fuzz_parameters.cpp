// Fuzz target: the parameter file (Parameters::read), then the range check and the listing of
// whatever it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Parameters.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("params.txt", data, size);
  Parameters params(nullptr);
  (void)params.read(path);
  std::string report;
  (void)params.check(report);
  (void)params.printParams("");
  return 0;
}
