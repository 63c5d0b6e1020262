// Fuzz target: the conditioning well's binary file (Well::binary_input: the well and its child
// wells), as a saved simulation holds it; an accepted well is then described and written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Parameters.hpp"
#include "Well.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  // The well only borrows the parameter set; one for the process keeps each execution short.
  static Parameters const params(nullptr);
  std::istringstream is(std::string(reinterpret_cast<char const*>(data), size),
                        std::ios::binary);
  Well well(&params, nullptr, nullptr);
  std::string message;
  if (!well.binary_input(is, message)) return 0;
  (void)well.debug(1);
  std::ostringstream os(std::ios::binary);
  well.binary_output(os);
  return 0;
}
