// Fuzz target: the batch reader (NewJournalFile::load) on the input as a batch file, on a
// simulator that is nothing but a tracer, in a scratch folder that is the current directory. Every
// "/" and "\" of the input becomes "_", so that no path the batch names leaves the folder (reads
// of a snapshot's "../params.txt" aside, which only test a file). The folder is emptied after each
// input, so that no output of one input becomes an input of the next. Every message is composed
// (level TL_ALL) and dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "NewJournalFile.hpp"
#include "ScratchFile.hpp"
#include "TracerOnlySimulator.hpp"

namespace {

void drop(char const*, TraceLevel) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  std::string text(reinterpret_cast<char const*>(data), size);
  std::replace(text.begin(), text.end(), '/', '_');
  std::replace(text.begin(), text.end(), '\\', '_');
  const std::filesystem::path batch = ScratchFile::write(
      "a.batch", reinterpret_cast<std::uint8_t const*>(text.data()), text.size());
  const std::filesystem::path folder = batch.parent_path();
  std::filesystem::current_path(folder);

  TracerOnlySimulator simulator;
  simulator.tracer().setTraceFunction(&drop);
  simulator.tracer().setTraceLevel(TL_ALL);
  NewJournalFile file(&simulator);
  (void)file.load("a.batch");

  std::error_code ignored;
  for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
