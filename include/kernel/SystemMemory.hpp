#pragma once
// SystemMemory: how much memory this process may take, and what sets that bound: the machine's
// physical memory with its swap, or the memory limit of the process's control group when that is
// lower (a container, a job scheduler), and the process's own limits on its address space and
// its data (ulimit -v, ulimit -d). The simulator refuses a domain beyond it before building one,
// rather than being ended by the system after minutes of paging, and a run's growth beyond it
// (the budget) before the allocator fails.
//
// Owns nothing; every figure is read from the system when asked (bytes; 0 where the system does
// not tell).
//
// Control groups. /proc/self/cgroup names the process's group in each hierarchy: "0::<path>" in
// the unified one (cgroup v2), "<n>:<controllers>:<path>" with "memory" among the controllers in
// the memory one (cgroup v1). /proc/self/mountinfo tells where each hierarchy is mounted (file
// system type "cgroup2", or "cgroup" with the "memory" option) and which of its folders is the
// mount's root. The group's folder is the mount point followed by the group's path below that
// root; its limit file is memory.max ("max": none) in v2, memory.limit_in_bytes in v1. A group's
// limit binds its members as much as their own does, so the lowest over the group and its
// parents up to the mount point is taken.

#include <cstdint>
#include <string>
#include <utility>

class SystemMemory {
public:
  // The bound: bytes (0: unknown, nothing to compare with) and what they are, for a message:
  // "physical memory", "physical memory and swap", or "the control group's memory limit (<limit
  // file>)".
  struct Bound {
    std::uint64_t bytes = 0;
    std::string what;
  };

  // Physical memory: sysconf(_SC_PHYS_PAGES) × sysconf(_SC_PAGE_SIZE).
  static std::uint64_t physical();
  // Swap space: sysinfo's total swap × its memory unit.
  static std::uint64_t swap();
  // The lowest memory limit of the process's control group and its parents, with the limit file
  // that sets it in file; 0 (file empty) when none is set or none can be read.
  static std::uint64_t cgroup_limit(std::string& file);
  // The same from the texts of /proc/self/cgroup and /proc/self/mountinfo, the folders read
  // below root (empty: the file system's root; a test gives a folder of its own).
  static std::uint64_t cgroup_limit(std::string const& cgroups, std::string const& mountinfo,
                                    std::string const& root, std::string& file);

  // The figure of the process a limit bounds: its resident memory (the machine's bound or the
  // control group's), its whole address space (RLIMIT_AS), or its data (RLIMIT_DATA: the heap
  // and the private writable mappings; statm's data field, which also counts the stack).
  enum class Figure { resident, address_space, data };

  // What the budget keeps back for what it does not count (bytes): the allocator's own step
  // beyond any request (glibc extends its heap by the request plus 132 KiB, and maps at least
  // 1 MiB when the heap cannot grow in place); a deposit larger than its pile, whose buffer
  // doubles several times at once and may take 12 B per unit of the pile (s + u) where the
  // ledger counts 9 B: 3 B × (s + u) < 6 B × u more, at most 0.45 MiB (u ≤ 78448 units, a
  // deposit of 1e5 m bridging 1e7 iterations); the message and exception of a refusal. Measured:
  // without it, a growth the budget admitted within a few hundred KiB of the limit ended on the
  // allocator's failure in about one run in six; 256 KiB still let one through; 1 MiB none.
  static constexpr std::uint64_t margin_bytes = std::uint64_t(1) << 20;

  // What a run may still take as it grows, after what it already holds:
  //   budget = the lowest of  (physical memory + swap, or the control group's limit when lower)
  //                           less the resident memory in use,
  //                           the address-space limit (RLIMIT_AS, ulimit -v) less the address
  //                           space in use,
  //                           and the data-segment limit (RLIMIT_DATA, ulimit -d) less the data
  //                           in use,
  //            less the margin,
  // each limit taken only when known (0 and RLIM_INFINITY are none). A limit already reached, or
  // within the margin, leaves a budget of 0 bytes (known: every growth is refused). limit and
  // in_use are the figures of the lowest, what names its limit (a Bound's what, "the
  // address-space limit (RLIMIT_AS)" or "the data-segment limit (RLIMIT_DATA)"), figure tells
  // which figure of the process that limit bounds (held), margin the bytes kept back. With no
  // limit known, known is false and nothing is refused.
  struct Budget {
    bool known = false;
    std::uint64_t bytes = 0;
    std::uint64_t limit = 0;
    std::uint64_t in_use = 0;
    std::string what;
    Figure figure = Figure::resident;
    std::uint64_t margin = 0;
    // Where the budget comes from, for a message: "<what> of <limit> less <in_use> in use at
    // initialisation", then kept() (figures as in_units gives them).
    std::string origin() const;
    // " and <margin> kept for what the budget does not count", "" without a margin.
    std::string kept() const;
  };
  // Bytes as the budget's messages give them, one rule for all: MiB with one decimal from 0.1
  // MiB up ("39.6 MiB"), KiB with one decimal from 0.1 KiB up ("21.3 KiB"), whole bytes below
  // ("100 B").
  static std::string in_units(double bytes);
  // The two figures of a comparison, more and less ("<more>, more than the <less>"), each as
  // in_units gives it; when both read the same, with one or two decimals more, the fewest that
  // tell them apart, or else both in whole bytes ("1738689 B", "1738688 B").
  static std::pair<std::string, std::string> in_units_apart(double more, double less);
  // Bytes in MiB with one decimal ("39.6"), without the unit.
  static std::string in_mib(double bytes);

  // What buffers growing one after another add to the memory the process holds at most: each
  // adds its new size less its old one, and while one moves both are held, so the largest old
  // size is held twice for a moment.
  class Growth {
  public:
    // A buffer of old_bytes to grow to new_bytes (nothing when it does not grow).
    void add(double old_bytes, double new_bytes)
    {
      if (!(new_bytes > old_bytes)) return;
      _added += new_bytes - old_bytes;
      if (old_bytes > _moved) _moved = old_bytes;
    }
    // The bytes the growths take at most, over what was held before them.
    double bytes() const { return _added + _moved; }

  private:
    double _added = 0;
    double _moved = 0;
  };
  // The memory the process holds (bytes): resident, its whole address space, and its data (the
  // heap, the private writable mappings and the stack) (all 0 where /proc/self/statm cannot be
  // read).
  struct InUse {
    std::uint64_t resident = 0;
    std::uint64_t address_space = 0;
    std::uint64_t data = 0;
  };
  // The figure of used that budget's limit bounds (budget.figure; 0 when it could not be read).
  static std::uint64_t held(Budget const& budget, InUse const& used)
  {
    switch (budget.figure) {
      case Figure::address_space: return used.address_space;
      case Figure::data: return used.data;
      case Figure::resident: break;
    }
    return used.resident;
  }

  // The bound from the system's figures.
  static Bound bound();
  // physical + swap ("physical memory" without swap, "physical memory and swap" with), or the
  // control group's limit read from file when it is set (not 0) and lower; 0 and no text when
  // physical is 0 and no limit is set.
  static Bound bound(std::uint64_t physical, std::uint64_t swap, std::uint64_t limit,
                     std::string const& file);

  // The soft address-space limit of the process (getrlimit RLIMIT_AS), 0 when there is none.
  static std::uint64_t address_space_limit();
  // The soft data-segment limit of the process (getrlimit RLIMIT_DATA), 0 when there is none.
  static std::uint64_t data_limit();
  // The figures of /proc/self/statm ("size resident shared text lib data dt", in pages: the
  // first, second and sixth), read without allocating (a run near its limit reads them): one
  // read of at most 255 bytes into the stack.
  static InUse in_use();
  // The budget from the system's figures now, with the margin.
  static Budget budget();
  // The budget from given figures (see Budget), margin the bytes kept back.
  static Budget budget(Bound const& machine, std::uint64_t address_limit,
                       std::uint64_t data_limit, InUse const& used, std::uint64_t margin);
  // The same without a data-segment limit or a margin.
  static Budget budget(Bound const& machine, std::uint64_t address_limit, InUse const& used)
  {
    return budget(machine, address_limit, 0, used, 0);
  }
};
