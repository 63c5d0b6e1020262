// The memory this process may take: physical memory, swap, the control group's limit, the
// address-space and data-segment limits, and what the process holds.
#include "SystemMemory.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// The files read here are small (a limit file holds one number or "max"; /proc/self/mountinfo a
// line per mount): beyond this many bytes the rest is not read.
constexpr std::streamsize MAX_FILE_BYTES = 1 << 22;

// The text of a small file, empty when it cannot be read.
std::string read_small_file(std::string const& path)
{
  std::ifstream in(path);
  std::string text;
  char buffer[4096];
  while (in && static_cast<std::streamsize>(text.size()) < MAX_FILE_BYTES) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

// The limit a limit file sets, 0 for none ("max", a missing file, a text that is no number).
std::uint64_t limit_in(std::string const& path)
{
  std::istringstream text(read_small_file(path));
  std::uint64_t bytes = 0;
  if (!(text >> bytes)) return 0;
  return bytes;
}

std::vector<std::string> split(std::string const& text, char separator)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// One hierarchy of control groups: the process's group path in it, and where it is mounted.
struct Hierarchy {
  std::string group;        // from /proc/self/cgroup
  std::string mount_root;   // the hierarchy's folder mounted (mountinfo field 4)
  std::string mount_point;  // where (field 5)
  std::string limit_file;   // memory.max or memory.limit_in_bytes
};

// The group of the unified hierarchy (v2) and of the memory one (v1) from /proc/self/cgroup.
void find_groups(std::string const& cgroups, Hierarchy& v2, Hierarchy& v1)
{
  for (std::string const& line : split(cgroups, '\n')) {
    const std::string::size_type first = line.find(':');
    const std::string::size_type second =
        first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) v2.group = path;
    for (std::string const& controller : split(controllers, ','))
      if (controller == "memory") v1.group = path;
  }
}

// Where each hierarchy is mounted, from /proc/self/mountinfo: "<id> <parent> <major:minor>
// <root> <mount point> <options> [optional fields] - <type> <source> <super options>".
void find_mounts(std::string const& mountinfo, Hierarchy& v2, Hierarchy& v1)
{
  for (std::string const& line : split(mountinfo, '\n')) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    std::string const& type = *(dash + 1);
    std::string const& options = *(dash + 3);
    Hierarchy* hierarchy = nullptr;
    if (type == "cgroup2") hierarchy = &v2;
    const std::vector<std::string> words = split(options, ',');
    if (type == "cgroup" && std::find(words.begin(), words.end(), "memory") != words.end())
      hierarchy = &v1;
    if (hierarchy == nullptr || !hierarchy->mount_point.empty()) continue;
    hierarchy->mount_root = fields[3];
    hierarchy->mount_point = fields[4];
  }
}

// The lowest limit over the group's folder and its parents up to the mount point; 0 for none.
std::uint64_t hierarchy_limit(Hierarchy const& h, std::string const& root, std::string& file)
{
  if (h.group.empty() || h.mount_point.empty()) return 0;
  // The group's path below the mount's root: a group outside it (another namespace) is not
  // reachable from this mount.
  std::string below = h.group;
  if (h.mount_root != "/") {
    if (below.compare(0, h.mount_root.size(), h.mount_root) != 0) return 0;
    below = below.substr(h.mount_root.size());
    if (!below.empty() && below[0] != '/') return 0;  // "/a/bc" is not below "/a/b"
  }
  std::uint64_t lowest = 0;
  for (;;) {
    while (!below.empty() && below.back() == '/') below.pop_back();
    const std::string path = root + h.mount_point + below + "/" + h.limit_file;
    const std::uint64_t limit = limit_in(path);
    if (limit != 0 && (lowest == 0 || limit < lowest)) {
      lowest = limit;
      file = h.mount_point + below + "/" + h.limit_file;
    }
    if (below.empty()) break;
    const std::string::size_type parent = below.rfind('/');
    below.erase(parent == std::string::npos ? 0 : parent);
  }
  return lowest;
}

}  // namespace

std::uint64_t SystemMemory::physical()
{
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::uint64_t SystemMemory::swap()
{
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<std::uint64_t>(info.totalswap) * info.mem_unit;
}

std::uint64_t SystemMemory::cgroup_limit(std::string& file)
{
  return cgroup_limit(read_small_file("/proc/self/cgroup"),
                      read_small_file("/proc/self/mountinfo"), std::string(), file);
}

std::uint64_t SystemMemory::cgroup_limit(std::string const& cgroups,
                                         std::string const& mountinfo, std::string const& root,
                                         std::string& file)
{
  file.clear();
  Hierarchy v2{"", "", "", "memory.max"};
  Hierarchy v1{"", "", "", "memory.limit_in_bytes"};
  find_groups(cgroups, v2, v1);
  find_mounts(mountinfo, v2, v1);
  std::string v2_file, v1_file;
  const std::uint64_t unified = hierarchy_limit(v2, root, v2_file);
  const std::uint64_t memory = hierarchy_limit(v1, root, v1_file);
  if (unified != 0 && (memory == 0 || unified <= memory)) {
    file = v2_file;
    return unified;
  }
  file = v1_file;
  return memory;
}

SystemMemory::Bound SystemMemory::bound()
{
  std::string file;
  const std::uint64_t limit = cgroup_limit(file);
  return bound(physical(), swap(), limit, file);
}

SystemMemory::Bound SystemMemory::bound(std::uint64_t physical, std::uint64_t swap,
                                        std::uint64_t limit, std::string const& file)
{
  Bound machine;
  if (physical != 0) {
    machine.bytes = physical + swap;
    machine.what = swap == 0 ? "physical memory" : "physical memory and swap";
  }
  if (limit != 0 && (machine.bytes == 0 || limit < machine.bytes))
    return Bound{limit, "the control group's memory limit (" + file + ")"};
  return machine;
}

namespace {

// The soft limit of resource, 0 when there is none.
std::uint64_t soft_limit(int resource)
{
  struct rlimit limit {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t SystemMemory::address_space_limit() { return soft_limit(RLIMIT_AS); }

std::uint64_t SystemMemory::data_limit() { return soft_limit(RLIMIT_DATA); }

SystemMemory::InUse SystemMemory::in_use()
{
  // "size resident shared text lib data dt", in pages. Read into the stack and parsed by hand:
  // a run that reads its use near its limit must not need the heap to do it.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return InUse{};
  char text[256];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (n <= 0 || page_size <= 0) return InUse{};
  text[n] = '\0';
  std::uint64_t fields[6] = {0, 0, 0, 0, 0, 0};
  char const* c = text;
  for (std::uint64_t& field : fields) {
    while (*c == ' ') ++c;
    if (!(*c >= '0' && *c <= '9')) return InUse{};
    for (; *c >= '0' && *c <= '9'; ++c) field = field * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  const auto page = static_cast<std::uint64_t>(page_size);
  return InUse{fields[1] * page, fields[0] * page, fields[5] * page};
}

SystemMemory::Budget SystemMemory::budget()
{
  return budget(bound(), address_space_limit(), data_limit(), in_use(), margin_bytes);
}

namespace {

// The units of in_units, largest first: each is used from a tenth of it up (bytes from 0), with
// the decimals a message gives.
struct SizeUnit {
  double bytes;  // one of it
  char const* name;
  int decimals;
};
constexpr SizeUnit size_units[] = {
    {1024.0 * 1024.0, "MiB", 1},
    {1024.0, "KiB", 1},
    {1.0, "B", 0},
};
// Two figures that read the same are given with up to this many decimals more, then in bytes.
constexpr int more_decimals = 2;

SizeUnit const& unit_of(double bytes)
{
  for (SizeUnit const& unit : size_units)
    if (bytes >= unit.bytes / 10) return unit;
  return size_units[std::size(size_units) - 1];
}

std::string in_unit(double bytes, SizeUnit const& unit, int decimals)
{
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << bytes / unit.bytes << ' ' << unit.name;
  return text.str();
}

}  // namespace

std::string SystemMemory::in_units(double bytes)
{
  SizeUnit const& unit = unit_of(bytes);
  return in_unit(bytes, unit, unit.decimals);
}

std::pair<std::string, std::string> SystemMemory::in_units_apart(double more, double less)
{
  SizeUnit const& more_unit = unit_of(more);
  SizeUnit const& less_unit = unit_of(less);
  std::pair<std::string, std::string> texts{in_unit(more, more_unit, more_unit.decimals),
                                            in_unit(less, less_unit, less_unit.decimals)};
  // Texts that read the same share their unit: more decimals, then whole bytes.
  for (int extra = 1; texts.first == texts.second && extra <= more_decimals; ++extra)
    texts = {in_unit(more, more_unit, more_unit.decimals + extra),
             in_unit(less, less_unit, less_unit.decimals + extra)};
  SizeUnit const& byte = size_units[std::size(size_units) - 1];
  if (texts.first == texts.second) texts = {in_unit(more, byte, 0), in_unit(less, byte, 0)};
  return texts;
}

std::string SystemMemory::in_mib(double bytes)
{
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << bytes / (1024.0 * 1024.0);
  return text.str();
}

std::string SystemMemory::Budget::origin() const
{
  return what + " of " + in_units(static_cast<double>(limit)) + " less " +
         in_units(static_cast<double>(in_use)) + " in use at initialisation" + kept();
}

std::string SystemMemory::Budget::kept() const
{
  if (margin == 0) return std::string();
  return " and " + in_units(static_cast<double>(margin)) +
         " kept for what the budget does not count";
}

SystemMemory::Budget SystemMemory::budget(Bound const& machine, std::uint64_t address_limit,
                                          std::uint64_t data_limit, InUse const& used,
                                          std::uint64_t margin)
{
  Budget lowest;
  auto consider = [&lowest, margin](std::uint64_t limit, std::uint64_t in_use,
                                    std::string const& what, Figure figure) {
    if (limit == 0) return;
    const std::uint64_t left = limit > in_use ? limit - in_use : 0;
    const std::uint64_t bytes = left > margin ? left - margin : 0;
    if (lowest.known && bytes >= lowest.bytes) return;
    lowest = Budget{true, bytes, limit, in_use, what, figure, margin};
  };
  consider(machine.bytes, used.resident, machine.what, Figure::resident);
  consider(address_limit, used.address_space, "the address-space limit (RLIMIT_AS)",
           Figure::address_space);
  consider(data_limit, used.data, "the data-segment limit (RLIMIT_DATA)", Figure::data);
  return lowest;
}
