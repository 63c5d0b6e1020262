#pragma once
// MemoryShortage: what a message says when an allocation fails where no memory budget counted
// it (std::bad_alloc, or std::length_error from a container sized beyond its limit): the limit in
// force and the memory the process holds at that moment, so that the user sees how far the run
// got against which limit ("under the address-space limit (RLIMIT_AS) of 40.9 MiB with 40.8 MiB
// in use"). What was being done is the caller's to say.
//
// Such a failure may be a small allocation on a heap full to its last bytes: then even the
// message cannot be made. So the process keeps a reserve, one block of RESERVE_BYTES taken in
// advance (reserve) and given back to the allocator when a shortage is reported (release, which
// limit_clause calls first), that leaves room for the figures to be read, the message made and
// traced, and the operation to end. The next guarded operation takes it again. It is shared by
// the whole process (one block, whatever the number of simulators or threads).
//
// Owns the reserve; borrows nothing. Every figure is read when asked (SystemMemory).

#include <cstddef>
#include <optional>
#include <string>

#include "SystemMemory.hpp"

class MemoryShortage {
public:
  // The reserve (bytes): room for the figures (SystemMemory reads /proc/self/cgroup and
  // /proc/self/mountinfo through streams of 8 KiB buffers: about 10 KiB for a few dozen mounts;
  // when they cannot be read, the address-space limit alone, a few hundred bytes), the message
  // and its trace (a few hundred bytes each). Every run holds it: it adds as much to its peak.
  static constexpr std::size_t RESERVE_BYTES = std::size_t(16) << 10;

  // Takes the reserve when it is not held; nothing when it cannot be had (the process is short
  // already) or is held.
  static void reserve() noexcept;
  // Gives the reserve back to the allocator; nothing when it is not held.
  static void release() noexcept;
  // Whether the reserve is held.
  static bool reserved() noexcept;

  // The reserve released, then the limit in force and the memory in use now, from
  // SystemMemory::budget (from the address-space limit alone when that cannot be read):
  // limit_clause(budget, in use). Empty when not even that text can be made.
  static std::string limit_clause() noexcept;
  // "under <what> of <limit> with <held> in use" for a known budget (what, limit and held as the
  // budget gives them: the figure of the process that its limit bounds; the two as
  // SystemMemory::in_units_apart tells them apart); "with <resident> in use and no memory limit
  // known" otherwise (SystemMemory::in_units).
  static std::string limit_clause(SystemMemory::Budget const& budget,
                                  SystemMemory::InUse const& used);

  // Called from a catch block: the text of the exception being handled when it is a failed
  // allocation (std::bad_alloc, std::length_error), nothing for any other exception.
  static std::optional<std::string> current_failure();
};
