// Fuzz target: TVK keyword well files (Core::read_tvk), with format recognition and the well
// name, as a well list takes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core.hpp"
#include "ScratchFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("well.tvk", data, size);
  (void)Core::get_format(path);
  std::string name;
  (void)Core::get_name(path, "well", name);
  Core core;
  if (core.read_tvk(path)) {
    (void)core.height();
    (void)core.debug_info();
  }
  return 0;
}
