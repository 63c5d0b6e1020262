// Fuzz target: the deposit pillar's binary record (DepositionSet::binary_input), as a saved
// simulation block holds it; an accepted pillar is then read out and written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core.hpp"
#include "DepositionSet.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  std::istringstream is(std::string(reinterpret_cast<char const*>(data), size),
                        std::ios::binary);
  DepositionSet pillar;
  std::string message;
  if (!pillar.binary_input(is, message)) return 0;
  (void)pillar.get_irregular();
  StringList names;
  std::vector<std::pair<double, double>> intervals;
  std::vector<unsigned> ages;
  (void)pillar.description(names, intervals, ages);
  (void)pillar.erodibility();
  Core core;
  (void)pillar.to_core(core);
  std::ostringstream os(std::ios::binary);
  pillar.binary_output(os);
  return 0;
}
