// Fuzz target: LAS well logs placed on a trajectory (Core::read_las: read_las_facies, then
// project_las). The input holds both files: the log, then the trajectory after the first
// separator byte 0x1E; without one the log goes on a vertical trajectory from 0 down to 1e5 m.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core.hpp"
#include "ScratchFile.hpp"

namespace {

constexpr std::uint8_t separator = 0x1E;  // ASCII record separator
constexpr char vertical[] = "MD X Y Z\n0 0 0 0\n100000 0 0 -100000\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  auto const* end = data + size;
  auto const* split = static_cast<std::uint8_t const*>(std::memchr(data, separator, size));
  std::string las;
  std::string trajectory;
  if (split == nullptr) {
    las = ScratchFile::write("log.las", data, size);
    trajectory = ScratchFile::write("trajectory.txt",
                                    reinterpret_cast<std::uint8_t const*>(vertical),
                                    sizeof(vertical) - 1);
  } else {
    las = ScratchFile::write("log.las", data, static_cast<std::size_t>(split - data));
    trajectory = ScratchFile::write("trajectory.txt", split + 1,
                                    static_cast<std::size_t>(end - split - 1));
  }
  (void)Core::get_format(las);
  std::string name;
  (void)Core::get_name(las, las, name);
  Core core;
  if (core.read_las(las, trajectory)) {
    (void)core.height();
    (void)core.debug_info();
  }
  return 0;
}
