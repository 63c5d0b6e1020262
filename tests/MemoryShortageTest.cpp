// What a message says when an allocation fails where no budget counted it: the limit in force
// and the memory in use, and the reserve that leaves room to say it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "Fixtures.hpp"
#include "MemoryShortage.hpp"
#include "SystemMemory.hpp"

TEST(MemoryShortage, TheLimitClauseGivesTheLimitInForceAndTheMemoryItBounds)
{
  constexpr std::uint64_t MiB = 1 << 20;
  struct Case {
    const char* name;
    SystemMemory::Bound machine;
    std::uint64_t address_limit;
    SystemMemory::InUse used;  // resident, address space
    std::string clause;
  };
  const Case cases[] = {
      // The address space is the figure RLIMIT_AS bounds: 40.5 MiB of it, not the resident 12.
      {"the address-space limit", {16384 * MiB, "physical memory and swap"}, 512 * MiB,
       {12 * MiB, 81 * MiB / 2},
       "under the address-space limit (RLIMIT_AS) of 512.0 MiB with 40.5 MiB in use"},
      // Its room, 2048 − 1536 = 512 MiB, is less than the address space leaves (4096 − 1600).
      {"a control group",
       {2048 * MiB, "the control group's memory limit (/sys/fs/cgroup/a/memory.max)"},
       4096 * MiB, {1536 * MiB, 1600 * MiB},
       "under the control group's memory limit (/sys/fs/cgroup/a/memory.max) of 2048.0 MiB with "
       "1536.0 MiB in use"},
      // 3 MiB + 104858 B: 3.1 MiB with one decimal.
      {"the machine", {8192 * MiB, "physical memory"}, 0, {3 * MiB + 104858, 90 * MiB},
       "under physical memory of 8192.0 MiB with 3.1 MiB in use"},
      {"no limit known", {0, ""}, 0, {10 * MiB, 90 * MiB},
       "with 10.0 MiB in use and no memory limit known"},
      // A process ended by its limit holds nearly all of it: 40 MiB − 30 KiB = 39.9707 MiB reads
      // 40.0 as the limit does, so both take two decimals.
      {"near its limit", {16384 * MiB, "physical memory and swap"}, 40 * MiB,
       {12 * MiB, 40 * MiB - 30 * 1024},
       "under the address-space limit (RLIMIT_AS) of 40.00 MiB with 39.97 MiB in use"},
      // Below 0.1 MiB in KiB: 60 KiB of a cgroup's 64 KiB.
      {"a tiny limit", {64 * 1024, "the control group's memory limit (memory.max)"}, 0,
       {60 * 1024, 90 * MiB},
       "under the control group's memory limit (memory.max) of 64.0 KiB with 60.0 KiB in use"},
  };
  for (Case const& c : cases) {
    const SystemMemory::Budget budget = SystemMemory::budget(c.machine, c.address_limit, c.used);
    EXPECT_EQ(MemoryShortage::limit_clause(budget, c.used), c.clause) << c.name;
  }
}

TEST(MemoryShortage, TheReserveIsGivenUpWhenAShortageIsReportedAndTakenAgain)
{
  MemoryShortage::reserve();
  EXPECT_TRUE(MemoryShortage::reserved());
  MemoryShortage::reserve();  // held already: nothing more
  EXPECT_TRUE(MemoryShortage::reserved());
  // The clause of this process: some limit is known on any machine that tells its memory.
  EXPECT_TRUE(ends_with_limit_clause(", " + MemoryShortage::limit_clause(), ""));
  EXPECT_FALSE(MemoryShortage::reserved()) << "given up as the shortage is reported";
  MemoryShortage::release();  // not held: nothing
  EXPECT_FALSE(MemoryShortage::reserved());
  MemoryShortage::reserve();
  EXPECT_TRUE(MemoryShortage::reserved());
}

// Regression: a batch whose heap was full to its last bytes (a pile's buffer of a few hundred
// bytes failing under ulimit -v) could not make the text of its failure, which then escaped to
// the catch-all of the batch, and that one's too. Here a child fills its address space, 8 MiB
// beyond what it holds, with blocks down to 8 bytes until not one byte more can be had: with
// the reserve the limit is still said, the figures read from /proc and the limit the child set.
TEST(MemoryShortage, TheLimitIsSaidWhenTheHeapIsFullToItsLastBytes)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  const ChildReport report = run_with_address_space_limit(8u << 20, [](std::string& text) {
    const std::string limit =
        SystemMemory::in_mib(static_cast<double>(SystemMemory::address_space_limit()));
    MemoryShortage::reserve();
    if (!MemoryShortage::reserved()) return 10;
    // The answer's room, taken before the heap is full.
    text.reserve(256);
    // Blocks of 64 KiB and 4 KiB, then of every size from 1 KiB down to 8 bytes (an allocator
    // keeps freed small blocks by their size, for that size only), each size until none is left;
    // each block holds the one before it: a chain that needs no container to grow.
    void* chain = nullptr;
    auto fill = [&chain](std::size_t bytes) {
      for (;;) {
        void** block = static_cast<void**>(::operator new(bytes, std::nothrow));
        if (block == nullptr) return;
        *block = chain;
        chain = block;
      }
    };
    fill(std::size_t(1) << 16);
    fill(std::size_t(1) << 12);
    for (std::size_t bytes = 1024; bytes >= 8; bytes -= 8) fill(bytes);
    if (::operator new(1, std::nothrow) != nullptr) return 11;  // still room
    const std::string clause = MemoryShortage::limit_clause();
    text.assign(clause);
    text += '|';
    text += limit;
    return chain != nullptr ? 0 : 12;
  });
  ASSERT_EQ(report.status, 0) << report.text;
  const std::string::size_type bar = report.text.rfind('|');
  ASSERT_NE(bar, std::string::npos) << report.text;
  EXPECT_TRUE(ends_with_address_space_clause(", " + report.text.substr(0, bar),
                                             report.text.substr(bar + 1), ""))
      << report.text;
}
