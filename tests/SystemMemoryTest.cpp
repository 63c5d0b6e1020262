// The memory the process may take: physical memory and swap, or the control group's limit when
// lower, with what sets it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "SystemMemory.hpp"

namespace {

// A figure of /proc/meminfo (kB), or -1 when it cannot be read.
long long meminfo_kb(std::string const& key)
{
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  long long kb = -1;
  while (meminfo >> name) {
    if (name == key) {
      meminfo >> kb;
      return kb;
    }
    meminfo.ignore(256, '\n');
  }
  return -1;
}

// Writes text into root/path, making its folders.
void put(std::string const& root, std::string const& path, std::string const& text)
{
  const std::filesystem::path file = std::filesystem::path(root + path);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(SystemMemory, PhysicalMemoryAndSwapAreTheSystemsTotals)
{
  const long long total = meminfo_kb("MemTotal:");
  const long long swap = meminfo_kb("SwapTotal:");
  if (total < 0 || swap < 0) GTEST_SKIP() << "no /proc/meminfo";
  EXPECT_EQ(SystemMemory::physical(), std::uint64_t(total) * 1024);
  EXPECT_EQ(SystemMemory::swap(), std::uint64_t(swap) * 1024);
}

TEST(SystemMemory, BoundIsTheLowerOfTheMachineAndTheControlGroup)
{
  struct Case {
    const char* name;
    std::uint64_t physical, swap, limit;
    std::uint64_t bytes;
    std::string what;
  };
  const std::string group = "the control group's memory limit (/sys/fs/cgroup/a/memory.max)";
  const Case cases[] = {
      {"physical memory alone", 1000, 0, 0, 1000, "physical memory"},
      {"with swap", 1000, 500, 0, 1500, "physical memory and swap"},
      {"a lower limit", 1000, 500, 1200, 1200, group},
      {"a limit equal to the machine", 1000, 500, 1500, 1500, "physical memory and swap"},
      // v1 writes a page-rounded 2^63 for no limit: above the machine, not the bound.
      {"a limit above the machine", 1000, 0, 9223372036854771712u, 1000, "physical memory"},
      {"the machine unknown", 0, 0, 700, 700, group},
      {"nothing known", 0, 0, 0, 0, ""},
  };
  for (Case const& c : cases) {
    const SystemMemory::Bound bound =
        SystemMemory::bound(c.physical, c.swap, c.limit, "/sys/fs/cgroup/a/memory.max");
    EXPECT_EQ(bound.bytes, c.bytes) << c.name;
    EXPECT_EQ(bound.what, c.what) << c.name;
  }
}

TEST(SystemMemory, ControlGroupLimitFromTheProcessFiles)
{
  ScratchDir dir;
  const std::string root = dir.path("fs");
  // The unified hierarchy at /sys/fs/cgroup: the process in /jobs/run (no limit of its own,
  // "max"), /jobs limited to 2 GiB, the root to 8 GiB.
  const std::string v2_mount =
      "29 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
  put(root, "/sys/fs/cgroup/jobs/run/memory.max", "max\n");
  put(root, "/sys/fs/cgroup/jobs/memory.max", "2147483648\n");
  put(root, "/sys/fs/cgroup/memory.max", "8589934592\n");
  // The memory hierarchy of v1 at /sys/fs/cgroup/memory, mounted from /docker/c1 (a container's
  // view): the process in /docker/c1/task, limited to 1 GiB there.
  const std::string v1_mount =
      "35 32 0:31 /docker/c1 /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup "
      "rw,memory\n";
  put(root, "/sys/fs/cgroup/memory/task/memory.limit_in_bytes", "1073741824\n");
  put(root, "/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
  struct Case {
    const char* name;
    std::string cgroups, mountinfo;
    std::uint64_t limit;
    std::string file;
  };
  const Case cases[] = {
      {"v2, the parent's limit", "0::/jobs/run\n", v2_mount, 2147483648u,
       "/sys/fs/cgroup/jobs/memory.max"},
      {"v2, a group of its own limit", "0::/jobs\n", v2_mount, 2147483648u,
       "/sys/fs/cgroup/jobs/memory.max"},
      {"v2, the root", "0::/\n", v2_mount, 8589934592u, "/sys/fs/cgroup/memory.max"},
      {"v1 below the mount's root", "4:memory:/docker/c1/task\n2:cpu,cpuacct:/docker/c1\n",
       v1_mount, 1073741824u, "/sys/fs/cgroup/memory/task/memory.limit_in_bytes"},
      {"v1 outside the mount's root", "4:memory:/elsewhere\n", v1_mount, 0, ""},
      {"both, the lower taken", "0::/jobs/run\n4:memory:/docker/c1/task\n", v2_mount + v1_mount,
       1073741824u, "/sys/fs/cgroup/memory/task/memory.limit_in_bytes"},
      {"no hierarchy mounted", "0::/jobs/run\n", "", 0, ""},
      {"no group", "", v2_mount, 0, ""},
      {"damaged lines", "garbage\n0:\n::\n", "1 2\n- cgroup2\n", 0, ""},
  };
  for (Case const& c : cases) {
    std::string file = "before";
    EXPECT_EQ(SystemMemory::cgroup_limit(c.cgroups, c.mountinfo, root, file), c.limit) << c.name;
    EXPECT_EQ(file, c.file) << c.name;
  }
}

TEST(SystemMemory, ThisProcessHasABound)
{
  // Whatever the machine: its physical memory at least, or a control group's limit below it.
  const SystemMemory::Bound bound = SystemMemory::bound();
  if (SystemMemory::physical() == 0) GTEST_SKIP() << "the system tells no physical memory";
  EXPECT_GT(bound.bytes, 0u);
  EXPECT_FALSE(bound.what.empty());
}

TEST(SystemMemory, BudgetIsTheLowestLimitLessWhatIsInUse)
{
  // budget = min(machine bound − resident, RLIMIT_AS − address space, RLIMIT_DATA − data) −
  // margin, each limit when known; the figure a reading compares with its limit: the address
  // space under RLIMIT_AS, the data under RLIMIT_DATA, resident memory under the machine's bound.
  using Figure = SystemMemory::Figure;
  struct Case {
    const char* name;
    SystemMemory::Bound machine;
    std::uint64_t address_limit, data_limit;
    SystemMemory::InUse used;  // resident, address space, data
    std::uint64_t margin;
    SystemMemory::Budget budget;
  };
  const SystemMemory::Bound swap{1000, "physical memory and swap"};
  const char* rlimit = "the address-space limit (RLIMIT_AS)";
  const char* data = "the data-segment limit (RLIMIT_DATA)";
  const Case cases[] = {
      // 1000 − 300 = 700.
      {"the machine alone", swap, 0, 0, {300, 900, 200}, 0,
       {true, 700, 1000, 300, swap.what, Figure::resident}},
      // 800 − 500 = 300 below 1000 − 300 = 700.
      {"a lower address-space limit", swap, 800, 0, {300, 500, 200}, 0,
       {true, 300, 800, 500, rlimit, Figure::address_space}},
      // 2000 − 100 = 1900 above 700: the machine's.
      {"a higher address-space limit", swap, 2000, 0, {300, 100, 50}, 0,
       {true, 700, 1000, 300, swap.what, Figure::resident}},
      // 600 − 50 = 550 below 700, though the limit itself is above the machine's left.
      {"the address space left counts", swap, 600, 0, {300, 50, 20}, 0,
       {true, 550, 600, 50, rlimit, Figure::address_space}},
      {"the address-space limit alone", {}, 400, 0, {0, 150, 100}, 0,
       {true, 250, 400, 150, rlimit, Figure::address_space}},
      // 500 − 200 = 300 below 800 − 450 = 350 and 700: the data's, though its limit is lowest
      // only after what is in use.
      {"a lower data-segment limit", swap, 800, 500, {300, 450, 200}, 0,
       {true, 300, 500, 200, data, Figure::data}},
      {"the data-segment limit alone", {}, 0, 400, {0, 150, 100}, 0,
       {true, 300, 400, 100, data, Figure::data}},
      // 900 − 150 = 750 above 800 − 500 = 300: the address space's.
      {"a higher data-segment limit", swap, 800, 900, {300, 500, 150}, 0,
       {true, 300, 800, 500, rlimit, Figure::address_space}},
      // The margin comes off the lowest: 800 − 500 − 100 = 200.
      {"a margin kept", swap, 800, 0, {300, 500, 200}, 100,
       {true, 200, 800, 500, rlimit, Figure::address_space, 100}},
      // 1000 − 950 = 50 left, within a margin of 100: nothing.
      {"a limit within the margin", swap, 0, 0, {950, 1300, 400}, 100,
       {true, 0, 1000, 950, swap.what, Figure::resident, 100}},
      // A limit already passed leaves nothing: every growth is refused.
      {"a limit already reached", swap, 0, 0, {1200, 1300, 400}, 0,
       {true, 0, 1000, 1200, swap.what, Figure::resident}},
      {"nothing known", {}, 0, 0, {300, 900, 200}, 100, {false, 0, 0, 0, "", Figure::resident}},
  };
  for (Case const& c : cases) {
    const SystemMemory::Budget b =
        SystemMemory::budget(c.machine, c.address_limit, c.data_limit, c.used, c.margin);
    EXPECT_EQ(b.known, c.budget.known) << c.name;
    EXPECT_EQ(b.bytes, c.budget.bytes) << c.name;
    EXPECT_EQ(b.limit, c.budget.limit) << c.name;
    EXPECT_EQ(b.in_use, c.budget.in_use) << c.name;
    EXPECT_EQ(b.what, c.budget.what) << c.name;
    EXPECT_EQ(b.figure, c.budget.figure) << c.name;
    EXPECT_EQ(b.margin, c.budget.margin) << c.name;
    const std::uint64_t held = c.budget.figure == Figure::address_space ? c.used.address_space
                               : c.budget.figure == Figure::data        ? c.used.data
                                                                        : c.used.resident;
    EXPECT_EQ(SystemMemory::held(b, c.used), held) << c.name;
  }
  // Without a data-segment limit or a margin, as the budget was first given.
  const SystemMemory::Budget old = SystemMemory::budget(swap, 800, {300, 500, 200});
  EXPECT_EQ(old.bytes, 300u);
  EXPECT_EQ(old.margin, 0u);
}

// The budget's figures in a message, one rule for all: MiB with one decimal from 0.1 MiB
// (104857.6 B) up, KiB with one decimal from 0.1 KiB (102.4 B) up, whole bytes below. Two
// figures of a comparison that read the same get one or two more decimals, or else whole bytes.
// (Regression: a slice of 1,680 cells refused under a limit at the run's peak read "would take
// 0.0 MiB in the lists, more than the 0.0 MiB the memory budget leaves".)
TEST(SystemMemory, BudgetInAMessage)
{
  struct Size {
    double bytes;
    const char* text;
  };
  const Size sizes[] = {
      {0, "0 B"},
      {102, "102 B"},                // below 0.1 KiB
      {102.4, "0.1 KiB"},            // 0.1 KiB exactly
      {13440, "13.1 KiB"},           // 13440 / 1024 = 13.125
      {104857, "102.4 KiB"},         // 104857 / 1024 = 102.399, below 0.1 MiB
      {104858, "0.1 MiB"},           // 0.100000 MiB
      {1536 * 1024, "1.5 MiB"},      // 1.5 MiB
      {41523609.6, "39.6 MiB"},      // 39.6 MiB
  };
  for (Size const& size : sizes) EXPECT_EQ(SystemMemory::in_units(size.bytes), size.text);
  struct Pair {
    double more, less;
    const char* more_text;
    const char* less_text;
  };
  const Pair pairs[] = {
      // Apart as they are, whatever their units.
      {41523609.6, 41313894.4, "39.6 MiB", "39.4 MiB"},
      {353097, 1000, "0.3 MiB", "1.0 KiB"},
      {13440, 0, "13.1 KiB", "0 B"},
      // 36.72 and 36.69 MiB both read 36.7 MiB: one decimal more.
      {36.72 * 1048576, 36.69 * 1048576, "36.72 MiB", "36.69 MiB"},
      // 10.0912 and 10.0897 MiB read 10.1, then 10.09 MiB: three decimals.
      {10.0912 * 1048576, 10.0897 * 1048576, "10.091 MiB", "10.090 MiB"},
      // One byte apart: 1.7, 1.66 and 1.658 MiB both (1738689 / 1048576 = 1.658142); whole
      // bytes.
      {1738689, 1738688, "1738689 B", "1738688 B"},
      {52, 51, "52 B", "51 B"},
  };
  for (Pair const& p : pairs) {
    const auto texts = SystemMemory::in_units_apart(p.more, p.less);
    EXPECT_EQ(texts.first, p.more_text) << p.more << " " << p.less;
    EXPECT_EQ(texts.second, p.less_text) << p.more << " " << p.less;
  }
  EXPECT_EQ(SystemMemory::in_mib(0), "0.0");
  EXPECT_EQ(SystemMemory::in_mib(1536 * 1024), "1.5");  // 1.5 MiB
  EXPECT_EQ(SystemMemory::in_mib(104857), "0.1");       // 0.099999 MiB, rounded
  const SystemMemory::Budget b{true, 3 << 20, 5 << 20, 2 << 20, "a test limit"};
  EXPECT_EQ(b.origin(), "a test limit of 5.0 MiB less 2.0 MiB in use at initialisation");
  const SystemMemory::Budget kept{true,           2 << 20, 5 << 20, 2 << 20, "a test limit",
                                  SystemMemory::Figure::resident, 1 << 20};
  EXPECT_EQ(kept.origin(), "a test limit of 5.0 MiB less 2.0 MiB in use at initialisation and "
                           "1.0 MiB kept for what the budget does not count");
}

// A comparison of a figure the tests cannot know (what a run reads of its own memory) with a
// budget they set is checked by its relation, not its digits: every text in_units_apart writes
// for a figure above the budget passes the tests' check, and texts that break the rule fail it.
// (Regression: a test expected "more than the 170.0 MiB" where the need, a few KiB above the
// budget, made it "170.001 MiB, more than the 170.000 MiB".) The budget 170 MiB = 178257920 B:
//   + 1 KiB:   170.00098 MiB, 170.0 and 170.00 read the same: "170.001 MiB" against "170.000";
//   + 100 KiB: 170.0977 MiB: "170.1 MiB" against "170.0";
//   + 300 B:   170.00029 MiB reads 170.000 too: whole bytes, 178258220 B against 178257920 B;
//   + 1 GiB:   1194.0 MiB against 170.0.
TEST(SystemMemory, AComparisonInAMessageReadsAboveItsBudget)
{
  const double budget = 170.0 * 1048576;
  for (double more : {1024.0, 102400.0, 300.0, 1073741824.0}) {
    const auto texts = SystemMemory::in_units_apart(budget + more, budget);
    const std::string message = "would need up to " + texts.first + ", more than the " +
                                texts.second + " the run may take";
    EXPECT_TRUE(ReadsAbove(message, "would need up to ", budget)) << message;
    EXPECT_TRUE(ReadsAbove(message, "would need up to ")) << message;
  }
  // Different units, each with its own decimals, compared in bytes: 0.3 MiB = 314572.8 B
  // against 1.0 KiB = 1024 B (the budget 1000 B within half the last digit, 51.2 B); 1.0 MiB =
  // 1048576 B against 900.0 KiB = 921600 B.
  struct Right {
    const char* name;
    const char* text;
    double less_bytes;
  };
  const Right rights[] = {
      {"0.3 MiB against 1.0 KiB", "up to 0.3 MiB, more than the 1.0 KiB", 1000},
      {"1.0 MiB against 900.0 KiB", "up to 1.0 MiB, more than the 900.0 KiB", 900.0 * 1024},
  };
  for (Right const& r : rights) {
    EXPECT_TRUE(ReadsAbove(r.text, "up to ", r.less_bytes)) << r.name;
    EXPECT_TRUE(ReadsAbove(r.text, "up to ")) << r.name;
  }
  // Checked against the 170 MiB budget, but the last row against its own second size (900 KiB =
  // 921600 B), so that only its bytes can fail it; the reason is checked too.
  struct Wrong {
    const char* name;
    const char* text;
    double less_bytes;
  };
  const Wrong wrongs[] = {
      {"reading the same", "up to 170.0 MiB, more than the 170.0 MiB", budget},
      {"decimals that differ", "up to 170.01 MiB, more than the 170.0 MiB", budget},
      {"below the budget", "up to 169.9 MiB, more than the 170.0 MiB", budget},
      {"another budget", "up to 171.2 MiB, more than the 171.0 MiB", budget},
      {"the budget beyond its digits", "up to 170.002 MiB, more than the 170.001 MiB", budget},
      {"the smaller unit first", "up to 900.0 KiB, more than the 0.1 MiB", budget},
      {"no unit", "up to 170.1, more than the 170.0 MiB", budget},
      // Regression: sizes in two units were not compared at all. 0.1 MiB = 104857.6 B, below
      // 900.0 KiB = 921600 B.
      {"a larger unit, fewer bytes", "up to 0.1 MiB, more than the 900.0 KiB", 900.0 * 1024},
  };
  for (Wrong const& w : wrongs) EXPECT_FALSE(ReadsAbove(w.text, "up to ", w.less_bytes)) << w.name;
  const ::testing::AssertionResult fewer =
      ReadsAbove("up to 0.1 MiB, more than the 900.0 KiB", "up to ");
  EXPECT_FALSE(fewer);
  EXPECT_NE(std::string(fewer.message()).find("not above the second in bytes"), std::string::npos)
      << fewer.message();
}

// Buffers grown one after another: each adds its new size less its old one, and the largest
// old one is held twice while it moves. 100 → 250 and 40 → 90 add 150 + 50 = 200; the 100 B
// buffer is the largest that moves: 300 B at most. A buffer that does not grow (300 → 300, or
// 500 → 200) adds nothing and moves nothing.
TEST(SystemMemory, GrowthOfBuffersOneAfterAnother)
{
  SystemMemory::Growth none;
  EXPECT_EQ(none.bytes(), 0.0);
  SystemMemory::Growth g;
  g.add(100, 250);
  g.add(300, 300);
  g.add(40, 90);
  g.add(500, 200);
  EXPECT_EQ(g.bytes(), 300.0);
  SystemMemory::Growth fresh;  // new buffers only: nothing moves
  fresh.add(0, 64);
  fresh.add(0, 16);
  EXPECT_EQ(fresh.bytes(), 80.0);
}

TEST(SystemMemory, TheProcessFiguresAndItsLimits)
{
  // What this process holds: a resident part of its address space.
  const SystemMemory::InUse used = SystemMemory::in_use();
  if (used.address_space == 0) GTEST_SKIP() << "no /proc/self/statm";
  EXPECT_GT(used.resident, 0u);
  EXPECT_GE(used.address_space, used.resident);
  // Its own reading of statm (no heap) gives what a plain read gives: the address space and the
  // resident memory in pages (the first two fields), to within the pages that read itself may
  // map and touch.
  // The data (the sixth field, "size resident shared text lib data dt") is part of the address
  // space.
  std::uint64_t fields[6] = {};
  std::ifstream statm("/proc/self/statm");
  for (std::uint64_t& field : fields) statm >> field;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE));
  const SystemMemory::InUse own = SystemMemory::in_use();
  const auto apart = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; };
  EXPECT_LE(apart(own.address_space, fields[0] * page), std::uint64_t(1) << 20);
  EXPECT_LE(apart(own.resident, fields[1] * page), std::uint64_t(1) << 20);
  EXPECT_LE(apart(own.data, fields[5] * page), std::uint64_t(1) << 20);
  EXPECT_GT(own.data, 0u);
  EXPECT_LE(own.data, own.address_space);
  // A limit set in a child is the one read back, and the budget the child's own: the limit less
  // its address space (or its data) and the margin.
  if (!address_space_limit_possible) return;
  const int code = in_child_within(64u << 20, [] {
    const std::uint64_t limit = SystemMemory::address_space_limit();
    const SystemMemory::Budget budget = SystemMemory::budget();
    rlimit set{};
    ::getrlimit(RLIMIT_AS, &set);
    if (limit != set.rlim_cur) return 1;
    if (!budget.known || budget.limit != limit || budget.bytes > (63u << 20)) return 2;
    if (budget.figure != SystemMemory::Figure::address_space) return 3;
    if (budget.margin != SystemMemory::margin_bytes) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
  // A data-segment limit 16 MiB above the data in use (ulimit -d) is read back and binds the
  // budget below the 64 MiB of address space: at most 16 MiB less the margin, the data's figure.
  const int data_code = in_child_within(64u << 20, [] {
    const std::uint64_t data = SystemMemory::in_use().data;
    const rlimit set{data + (16u << 20), RLIM_INFINITY};
    if (data == 0 || ::setrlimit(RLIMIT_DATA, &set) != 0) return 1;
    if (SystemMemory::data_limit() != set.rlim_cur) return 2;
    const SystemMemory::Budget budget = SystemMemory::budget();
    if (!budget.known || budget.limit != set.rlim_cur) return 3;
    if (budget.figure != SystemMemory::Figure::data) return 3;
    if (budget.what != "the data-segment limit (RLIMIT_DATA)") return 4;
    if (budget.bytes > (15u << 20)) return 5;
    const SystemMemory::InUse now = SystemMemory::in_use();
    if (SystemMemory::held(budget, now) != now.data) return 6;
    return 0;
  });
  EXPECT_EQ(data_code, 0);
}
