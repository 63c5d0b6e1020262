// Fuzz target: the load of a whole simulation directory (Simulator::load) and the run after it.
// The input holds the directory's files in the container of SnapshotContainer.hpp; they are
// written into an emptied scratch folder, a new silent simulator loads it and, when the load
// succeeds, launches 5 iterations (the consistency check first, as every run does). The seeds
// are small real directories (fuzz_seeds), so that the domain stays small: its pillars are the
// records the input holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "ScratchFile.hpp"
#include "Simulator.hpp"
#include "SnapshotContainer.hpp"
#include "iTracer.hpp"

namespace {

constexpr unsigned int ITERATIONS = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string input(reinterpret_cast<char const*>(data), size);
  // The folder of the scratch files, emptied of the files of the previous input.
  const std::filesystem::path folder =
      std::filesystem::path(ScratchFile::write("marker", nullptr, 0)).parent_path() / "snapshot";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directory(folder);
  for (auto const& [name, bytes] : snapshot_container::split(input))
    ScratchFile::write("snapshot/" + name, reinterpret_cast<std::uint8_t const*>(bytes.data()),
                       bytes.size());

  // A new simulator per input, so that an input found repeats itself alone.
  Simulator simulator;
  simulator.getTracer()->setTraceLevel(TL_NONE);
  if (simulator.load(folder.string())) (void)simulator.launch(ITERATIONS);
  return 0;
}
