// Fuzz target: the list of wells of a saved simulation (Simulator::loadWells reading wells.txt)
// in a folder that also holds the well files W1.dat and W2.dat, which the list may name; every
// well it loads is then saved again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "Core.hpp"
#include "Domain.hpp"
#include "Parameters.hpp"
#include "ScratchFile.hpp"
#include "Simulator.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

// A simulation of 3 × 2 nodes 10 m apart, ready, silent.
std::unique_ptr<Simulator> small_simulation()
{
  auto simulator = std::make_unique<Simulator>();
  simulator->getTracer()->setTraceLevel(TL_NONE);
  iParameters& params = *simulator->getParameters();
  params.setParam("DOMAIN_NX", 3);
  params.setParam("DOMAIN_NY", 2);
  if (simulator->init(false) != STE_NO_ERROR) return nullptr;
  return simulator;
}

// The record of a vertical well named name at node (i, 0) of that grid, as saveWell writes it.
std::string well_record(Simulator& simulator, std::string const& name, int i)
{
  Core core(10.0 * i, 0, 0);
  core.add(FACIES_OB_ID, 10.0 * i, 0, -1.0, 8, 0, "OB", 1e30, "");
  core.add(FACIES_PB_ID, 10.0 * i, 0, -3.0, 2, 0, "PB", 1e30, "");
  std::unique_ptr<Well> well = Well::load(simulator.getParameters(), simulator.getTracer(),
                                          name, core, simulator.getDomain());
  std::ostringstream os(std::ios::binary);
  if (well != nullptr) well->binary_output(os);
  return os.str();
}

// Writes the two well files into the scratch folder once.
void write_well_files()
{
  static const bool written = [] {
    auto simulator = small_simulation();
    if (simulator == nullptr) return false;
    for (auto const& [name, i] : {std::pair<char const*, int>{"W1", 0}, {"W2", 2}}) {
      const std::string bytes = well_record(*simulator, name, i);
      ScratchFile::write(std::string(name) + ".dat",
                         reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
    }
    return true;
  }();
  (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  write_well_files();
  const std::string list = ScratchFile::write("wells.txt", data, size);
  const std::string folder = std::filesystem::path(list).parent_path().string();
  auto simulator = small_simulation();
  if (simulator == nullptr) return 0;
  (void)simulator->loadWells(folder);
  return 0;
}
