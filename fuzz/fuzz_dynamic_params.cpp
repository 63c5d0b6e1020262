// Fuzz target: the dynamic parameters file of a saved simulation (Simulator::loadDynamicParams)
// read into a ready simulation of 3 × 2 nodes; what it accepted is then written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScratchFile.hpp"
#include "Simulator.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("dyparams.txt", data, size);
  // A new simulation per input, so that an input found repeats itself alone.
  Simulator simulator;
  simulator.getTracer()->setTraceLevel(TL_NONE);
  iParameters& params = *simulator.getParameters();
  params.setParam("DOMAIN_NX", 3);
  params.setParam("DOMAIN_NY", 2);
  if (simulator.init(false) != STE_NO_ERROR) return 0;
  if (simulator.loadDynamicParams(path))
    (void)simulator.saveDynamicParams(ScratchFile::write("again.txt", nullptr, 0));
  return 0;
}
