#pragma once
// Helpers shared by several test files: fixture paths, scratch directories, whole-file reads and
// writes, hostile inputs of the text readers run in a bounded child, the unknown real under its
// roles, edited keyword texts, streamed texts, binary records
// and damaged copies, a stream that cannot seek, points within a tolerance, invariant failures,
// the files their messages name and thrown texts, the example facies and their ids, colours
// compared, captured trace messages and their levels, small conditioning wells (one that asks for
// avulsions), a real domain with the services it borrows, the clocks' firing ages, the system of
// a parameter set, centerlines (arcs, sampled sines) and channels built on them, the plugs' bytes,
// a network on a real domain and grounds for it, the fixed parts of a flow's refusal, traced
// lines and their prefixes, a batch reader on a tracer-only simulator, and simulators whose
// members a test may read and set.
//
// Test sources may be compiled together, several as one: a name a test source declares at
// namespace scope is unique among them, and what several need is declared here once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Centerline.hpp"
#include "Channel.hpp"
#include "ConvexPolyedra2D.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "GridParams.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "NewJournalFile.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "SeedGenerator.hpp"
#include "Simulator.hpp"
#include "StagedFiles.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "TracerOnlySimulator.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

namespace fs = std::filesystem;

// The lines of a text or of a capture, each a whole line as traced or written.
using Lines = std::vector<std::string>;

// The kernel's unknown real (QV_UNKNOWN_REAL_VALUE, 1e30) under the names of its roles: no value
// given, an undefined node of a surface or a map, an open bound of a read-out.
inline constexpr double NONE = 1e30;
inline constexpr double undefined_value = 1e30;
inline constexpr double open_bound = 1e30;
inline const double not_a_number = std::numeric_limits<double>::quiet_NaN();
inline const double infinity = std::numeric_limits<double>::infinity();
// Whether this build runs under AddressSanitizer, whose shadow memory takes far more address
// space than any limit a test sets on it: tests of a limited address space skip there.
// (GCC defines __SANITIZE_ADDRESS__, clang answers __has_feature.)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool built_with_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool built_with_address_sanitizer = true;
#else
constexpr bool built_with_address_sanitizer = false;
#endif
#else
constexpr bool built_with_address_sanitizer = false;
#endif

// The address space this process holds now (bytes, the first field of /proc/self/statm in
// pages); 0 when it cannot be read.
inline std::uint64_t address_space_in_use()
{
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE));
}

// Whether text is lead followed by what MemoryShortage::limit_clause gives: ", under <what> of
// <x> with <y> in use", or ", with <y> in use and no memory limit known"; x and y sizes as
// SystemMemory::in_units writes them ("40.9 MiB", "40.86 MiB", "21.3 KiB", "100 B"; the memory
// in use is the process's own, which a test cannot know). what and limit_mib (x in MiB with one
// decimal, as SystemMemory::in_mib gives it), when given, are what the text must name.
inline bool ends_with_limit_clause(std::string const& text, std::string const& lead,
                                   std::string const& what = std::string(),
                                   std::string const& limit_mib = std::string())
{
  if (text.compare(0, lead.size(), lead) != 0) return false;
  std::string::size_type k = lead.size();
  auto words = [&text, &k](std::string const& expected) {
    if (text.compare(k, expected.size(), expected) != 0) return false;
    k += expected.size();
    return true;
  };
  // A size at k, in bytes: digits, optionally "." and digits, then " MiB", " KiB" or " B";
  // -1 when there is none.
  auto size = [&text, &k, &words]() {
    const std::string::size_type start = k;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
    if (k == start) return -1.0;
    if (k + 1 < text.size() && text[k] == '.' &&
        std::isdigit(static_cast<unsigned char>(text[k + 1]))) {
      ++k;
      while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
    }
    const double value = std::stod(text.substr(start, k - start));
    if (words(" MiB")) return value * 1048576.0;
    if (words(" KiB")) return value * 1024.0;
    if (words(" B")) return value;
    return -1.0;
  };
  if (words(", with ")) {
    return what.empty() && limit_mib.empty() && size() >= 0 &&
           words(" in use and no memory limit known") && k == text.size();
  }
  if (!words(", under ")) return false;
  // The limit's name runs to the last " of " before the figures.
  const std::string::size_type of = text.rfind(" of ", text.rfind(" with "));
  if (of == std::string::npos || of < k || (!what.empty() && text.substr(k, of - k) != what))
    return false;
  k = of + 4;
  const double limit = size();
  if (limit < 0) return false;
  // The limit as in_mib rounds it: within half a tenth of a MiB of what the text says.
  if (!limit_mib.empty() && !(std::abs(limit / 1048576.0 - std::stod(limit_mib)) <= 0.05 + 1e-9))
    return false;
  return words(" with ") && size() >= 0 && words(" in use") && k == text.size();
}

// The same under an address-space limit (RLIMIT_AS) of limit_mib, when given.
inline bool ends_with_address_space_clause(std::string const& text, std::string const& limit_mib,
                                           std::string const& lead)
{
  return ends_with_limit_clause(text, lead, "the address-space limit (RLIMIT_AS)", limit_mib);
}

// A size as SystemMemory::in_units and in_units_apart write it: the number as written, the bytes
// of its unit (1048576 for "MiB", 1024 for "KiB", 1 for "B") and its count of decimals.
struct SizeText {
  double number = 0;
  double unit = 0;
  int decimals = 0;
};

// The size written in text from k on (digits, optionally "." and decimals, then " MiB", " KiB" or
// " B"), k moved past it; false, and k as it was, when none is there.
inline bool read_size_text(std::string const& text, std::string::size_type& k, SizeText& size)
{
  auto digit = [&text](std::string::size_type at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
  };
  std::string::size_type at = k;
  while (digit(at)) ++at;
  if (at == k) return false;
  int decimals = 0;
  if (at + 1 < text.size() && text[at] == '.' && digit(at + 1)) {
    ++at;
    for (; digit(at); ++at) ++decimals;
  }
  const double number = std::stod(text.substr(k, at - k));
  static const std::pair<const char*, double> units[] = {
      {" MiB", 1048576.0}, {" KiB", 1024.0}, {" B", 1.0}};
  for (auto const& [name, bytes] : units) {
    const std::string word = name;
    if (text.compare(at, word.size(), word) != 0) continue;
    size = SizeText{number, bytes, decimals};
    k = at + word.size();
    return true;
  }
  return false;
}

// Whether text holds, right after its first `lead`, "<more>, more than the <less>" as
// SystemMemory::in_units_apart writes a figure above less_bytes that the test cannot know (the
// memory a process reads as it runs, a few KiB above the budget or hundreds of MiB): in one unit
// both with as many decimals (one or two more than the unit's one where that one reads the same,
// none in bytes), or the first in a larger unit, each with its unit's decimals; in either case
// the first above the second in bytes, each number times its unit (not "0.1 MiB, more than the
// 900.0 KiB": 104857.6 B against 921600 B); and the second less_bytes within half its last digit
// (when the test knows it: not a NaN). Whatever follows is the caller's to check.
inline ::testing::AssertionResult ReadsAbove(std::string const& text, std::string const& lead,
                                             double less_bytes = not_a_number)
{
  std::string::size_type k = text.find(lead);
  if (k == std::string::npos)
    return ::testing::AssertionFailure() << "no \"" << lead << "\" in " << text;
  k += lead.size();
  SizeText more;
  SizeText less;
  const std::string between = ", more than the ";
  if (!read_size_text(text, k, more) || text.compare(k, between.size(), between) != 0)
    return ::testing::AssertionFailure() << "no \"<size>" << between << "\" after the lead in "
                                         << text;
  k += between.size();
  if (!read_size_text(text, k, less))
    return ::testing::AssertionFailure() << "no size after \"" << between << "\" in " << text;
  // The unit's own decimals: one in MiB and KiB, none in bytes.
  auto usual = [](SizeText const& size) { return size.unit > 1 ? 1 : 0; };
  if (more.unit == less.unit) {
    if (!(more.decimals == less.decimals))
      return ::testing::AssertionFailure() << "the two sizes differ in decimals in " << text;
  } else if (!(more.unit > less.unit && more.decimals == usual(more) &&
               less.decimals == usual(less))) {
    return ::testing::AssertionFailure() << "the first size is not in a larger unit, or a size "
                                         << "has not its unit's decimals, in " << text;
  }
  // The bytes each text says, whatever its unit (in one unit, the same order as the numbers: the
  // units are powers of 2, so the products are exact).
  if (!(more.number * more.unit > less.number * less.unit))
    return ::testing::AssertionFailure() << "the first size is not above the second in bytes ("
                                         << more.number * more.unit << " B against "
                                         << less.number * less.unit << " B) in " << text;
  // Half the last digit written, with a part in 1e12 for the number's own rounding in binary.
  const double half_digit = 0.5 * less.unit * std::pow(10.0, -less.decimals);
  if (!std::isnan(less_bytes) &&
      !(std::abs(less.number * less.unit - less_bytes) <= half_digit * (1 + 1e-12)))
    return ::testing::AssertionFailure() << "the second size is not " << less_bytes
                                         << " B within its digits in " << text;
  return ::testing::AssertionSuccess();
}

// What a forked child reported: its exit status (-1 when it did not exit normally, by a signal
// for instance) and the text it wrote.
struct ChildReport {
  int status = -1;
  std::string text;
};

// Runs body in a forked child whose address space may grow by headroom bytes beyond what it
// holds when it starts (the soft limit RLIMIT_AS); the child exits with what body returns, after
// writing the text body left into a pipe the parent reads. For allocation failures that must not
// cost the machine anything: the child runs out of address space, not of memory.
inline ChildReport run_with_address_space_limit(std::uint64_t headroom,
                                                std::function<int(std::string&)> const& body)
{
  ChildReport report;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return report;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    struct rlimit limit;
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(address_space_in_use() + headroom);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    std::string text;
    const int status = body(text);
    const ssize_t written = ::write(pipe_ends[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? status : 125);
  }
  ::close(pipe_ends[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    report.text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return report;
  if (WIFEXITED(status)) report.status = WEXITSTATUS(status);
  return report;
}

// The value of column `name` in the last row of a ";"-separated statistics file (its header line
// first; empty lines skipped); NaN when the column or the row is missing or holds no number.
inline double last_statistic(std::string const& statistics, std::string const& name)
{
  std::istringstream in(statistics);
  std::string header;
  std::string line;
  std::string last;
  std::getline(in, header);
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  std::istringstream names(header);
  std::istringstream values(last);
  std::string column;
  std::string value;
  while (std::getline(names, column, ';') && std::getline(values, value, ';')) {
    if (column != name) continue;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    return end == value.c_str() ? std::numeric_limits<double>::quiet_NaN() : number;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The largest value of column `name` over the rows of a ";"-separated statistics file (its
// header line first; empty lines skipped); NaN when no row holds a number there.
inline double largest_statistic(std::string const& statistics, std::string const& name)
{
  std::istringstream in(statistics);
  std::string header;
  std::getline(in, header);
  double largest = std::numeric_limits<double>::quiet_NaN();
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const double value = last_statistic(header + "\n" + line, name);
    if (std::isnan(largest) || value > largest) largest = value;
  }
  return largest;
}

// Whether text shows "nan" or "inf" as a word of its own (a non-finite real written by a stream),
// not inside a longer word ("information").
inline bool shows_non_finite(std::string const& text)
{
  auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (char const* word : {"nan", "inf"}) {
    for (std::string::size_type at = text.find(word); at != std::string::npos;
         at = text.find(word, at + 1)) {
      const bool starts = at == 0 || !word_char(text[at - 1]);
      const bool ends = at + 3 == text.size() || !word_char(text[at + 3]);
      if (starts && ends) return true;
    }
  }
  return false;
}

// Whether text is pattern, each '#' of pattern standing for a run of one or more decimal digits
// and every other character for itself; the runs' values are appended to numbers when given.
// (What std::regex would do for these messages, without its cost to every file's compile time.)
inline bool matches_numbered(std::string const& text, std::string const& pattern,
                             std::vector<long long>* numbers = nullptr)
{
  std::size_t t = 0;
  for (char p : pattern) {
    if (p != '#') {
      if (t >= text.size() || text[t] != p) return false;
      ++t;
      continue;
    }
    const std::size_t first = t;
    while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
    if (t == first) return false;
    if (numbers != nullptr) numbers->push_back(std::stoll(text.substr(first, t - first)));
  }
  return t == text.size();
}

// Path of a hand-written fixture under tests/data.
inline std::string test_data(std::string const& name)
{
  return std::string(TARVO_TEST_DATA_DIR) + "/" + name;
}

// A Unix socket bound at path (relative or absolute), a file type that no reader or writer of
// ours takes; closed at the end of the scope (the file it made stays, with its folder).
class BoundSocket {
public:
  explicit BoundSocket(std::string const& path) : _fd(::socket(AF_UNIX, SOCK_STREAM, 0))
  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (_fd < 0 || path.size() >= sizeof address.sun_path) return;
    path.copy(address.sun_path, path.size());
    _bound = ::bind(_fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
  }
  ~BoundSocket()
  {
    if (_fd >= 0) ::close(_fd);
  }
  BoundSocket(BoundSocket const&) = delete;
  BoundSocket& operator=(BoundSocket const&) = delete;

  bool bound() const { return _bound; }

private:
  int _fd;
  bool _bound = false;
};

// A fresh, empty directory for the files one test writes; removed with its content afterwards.
// Its name holds the test's name and the process id: test programs of several builds that run
// the same test at the same time share the temporary folder, and must not share its files.
class ScratchDir {
public:
  ScratchDir()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = std::filesystem::path(::testing::TempDir()) /
           (std::string("tarvo_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
  }
  ~ScratchDir()
  {
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }
  ScratchDir(ScratchDir const&) = delete;
  ScratchDir& operator=(ScratchDir const&) = delete;

  // Path of a file inside the directory.
  std::string path(std::string const& name) const { return (_dir / name).string(); }

private:
  std::filesystem::path _dir;
};

// Makes dir the current working directory for its lifetime, then goes back to the directory that
// was current: for the operations that write files of fixed names in the current directory.
class CurrentDir {
public:
  explicit CurrentDir(ScratchDir const& dir) : _previous(std::filesystem::current_path())
  {
    std::filesystem::current_path(dir.path(""));
  }
  ~CurrentDir()
  {
    std::error_code ignored;
    std::filesystem::current_path(_previous, ignored);
  }
  CurrentDir(CurrentDir const&) = delete;
  CurrentDir& operator=(CurrentDir const&) = delete;

private:
  std::filesystem::path _previous;
};

// The whole content of a file; empty when it cannot be read.
inline std::string read_file(std::string const& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Writes text as the whole content of the file at path, byte for byte; returns path.
inline std::string write_text(std::string const& path, std::string const& text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  EXPECT_FALSE(out.fail()) << "cannot write " << path;
  return path;
}

// Writes text as the whole content of the file name inside dir; returns its path.
inline std::string write_text(ScratchDir const& dir, std::string const& name,
                              std::string const& text)
{
  return write_text(dir.path(name), text);
}

// The names of the entries of folder (not its subfolders' entries), sorted.
inline Lines entry_names(std::string const& folder)
{
  Lines names;
  std::error_code missing;
  for (auto const& entry : std::filesystem::directory_iterator(folder, missing))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether name has the shape of an output's temporary file: "<target's name>.<8 letters or
// digits>.tmp" (StagedFiles).
inline bool is_staged_temporary(std::string const& name)
{
  static constexpr std::size_t tail = 1 + 8 + 4;  // ".", the random letters, ".tmp"
  if (name.size() <= tail || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  if (name[name.size() - tail] != '.') return false;
  for (std::size_t k = name.size() - tail + 1; k < name.size() - 4; ++k)
    if (!std::isalnum(static_cast<unsigned char>(name[k]))) return false;
  return true;
}

// The temporary files of outputs left in folder (is_staged_temporary), sorted.
inline Lines staged_temporaries_in(std::string const& folder)
{
  Lines left;
  for (std::string const& name : entry_names(folder))
    if (is_staged_temporary(name)) left.push_back(name);
  return left;
}

// --- Inputs the text readers must refuse promptly ---------------------------------------------
// (the line cap LineReader::MAX_LINE_BYTES is 65536 bytes)

// A comment line of exactly bytes bytes before its line feed: "#" and then "x"s. The keyword
// readers and the batch file skip it, so that a file can hold a line at the cap or just over it
// whatever its content.
inline std::string comment_line(std::size_t bytes)
{
  return "#" + std::string(bytes - 1, 'x') + "\n";
}

// Paths of what is not a regular file, made in dir: a FIFO ("fifo", made with mkfifo: opening it
// for reading would block), a directory ("folder"), and the device /dev/zero, empty where the
// system has none. A case whose path is empty is skipped by the caller.
struct HostilePaths {
  std::string fifo;
  std::string folder;
  std::string zero;
};
inline HostilePaths hostile_paths(ScratchDir const& dir)
{
  HostilePaths paths;
  paths.fifo = dir.path("fifo");
  EXPECT_EQ(::mkfifo(paths.fifo.c_str(), 0600), 0) << "cannot make the FIFO";
  paths.folder = dir.path("folder");
  std::filesystem::create_directories(paths.folder);
  std::error_code none;
  if (std::filesystem::is_character_file("/dev/zero", none)) paths.zero = "/dev/zero";
  return paths;
}

// The (name, path) rows of the hostile paths that exist, for the tables of reader tests.
inline std::vector<std::pair<std::string, std::string>> hostile_rows(HostilePaths const& paths)
{
  std::vector<std::pair<std::string, std::string>> rows = {{"FIFO", paths.fifo},
                                                           {"directory", paths.folder}};
  if (!paths.zero.empty()) rows.emplace_back("/dev/zero", paths.zero);
  return rows;
}

// Address space (bytes) a bounded child may use: the test program itself takes well under half.
constexpr rlim_t BOUNDED_CHILD_MEMORY = 512ull << 20;
// Processor seconds after which a bounded child is killed (SIGXCPU): a reader that loops fails
// the test instead of hanging it. The processor time of one child is not the same from machine to
// machine, nor from run to run on a loaded one (its page faults, its caches shared with other
// work): the heaviest child of the plain build, the drapes of 45 MiB per iteration up to a budget
// of 170 MiB, took 4.9 s of it with the other tests around it and 8.3 s on two cores shared with
// two busy loops and four other tests, within reach of the 10 s this bound was: some three times
// that is its bound. Code built with AddressSanitizer runs several times slower (a block of 12
// million cells written in a child took more than 10 s there; its children took at most 5 s on
// those two cores): 40 s.
constexpr unsigned BOUNDED_CHILD_SECONDS = built_with_address_sanitizer ? 40 : 30;
// Seconds of the clock after which a bounded child is killed (SIGALRM): one that blocks fails the
// test too. Wider than the processor's bound, so that a machine loaded by other work (a parallel
// build, ctest -j) does not fail a child that would have finished: the drapes' child above took
// 42 s of the clock for its 8.3 s of processor time.
constexpr unsigned BOUNDED_CHILD_WALL_SECONDS = 6 * BOUNDED_CHILD_SECONDS;

// Resident memory (bytes) the batch runner may hold in a bounded run under AddressSanitizer, whose
// shadow memory takes terabytes of address space, so that no address-space limit can bound it:
// the sanitizer's own watch (hard_rss_limit_mb) ends it there, before a run that grows without
// bound takes the machine's memory. Its bounded runs held at most 100 MiB, on two loaded cores as
// on eight. (The forked children of run_bounded have no such watch: a thread of theirs that
// watched them deadlocked a child's own children, forked while it held the sanitizer's allocator
// lock.)
constexpr std::uint64_t BOUNDED_BATCH_RESIDENT = std::uint64_t(1) << 30;
// The status with which the sanitizer ends such a bounded run (its exitcode option), for the
// watch above as for any report of its own: none of the batch's statuses (0 to 8, 64), nor one
// that the tests' children give for their own failures (125 to 127), so that a test can tell
// the sanitizer's end from the batch's. (Its default, 1, is the batch's own error status.)
constexpr int SANITIZER_EXIT_STATUS = 99;

// Bounds the time of the calling child: BOUNDED_CHILD_SECONDS of processor time, and
// BOUNDED_CHILD_WALL_SECONDS of the clock.
inline void bound_child_time()
{
  const rlimit cpu{BOUNDED_CHILD_SECONDS, BOUNDED_CHILD_SECONDS + 5};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::alarm(BOUNDED_CHILD_WALL_SECONDS);
}

// Runs body in a forked child, its address space limited to BOUNDED_CHILD_MEMORY (not under
// AddressSanitizer) and its time by bound_child_time, and gives back the text body returned. A
// child that does not end normally gives "<killed by signal n>" (SIGXCPU or SIGALRM: it looped
// or hung; SIGSEGV or SIGABRT: it ran out of memory or crashed) or "<exit n>". The child shares nothing
// with the test but the files: body's text is its only answer.
inline std::string run_bounded(std::function<std::string()> const& body)
{
  int channel[2];
  if (::pipe(channel) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child < 0) return "<no fork>";
  if (child == 0) {
    ::close(channel[0]);
    bound_child_time();
    if (!built_with_address_sanitizer) {
      const rlimit limit{BOUNDED_CHILD_MEMORY, BOUNDED_CHILD_MEMORY};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    const std::string text = body();
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::write(channel[1], text.data() + sent, text.size() - sent);
      if (n <= 0) ::_exit(125);
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no destructor, no atexit handler of the test program runs twice
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "<lost child>";
  if (WIFSIGNALED(status)) return "<killed by signal " + std::to_string(WTERMSIG(status)) + ">";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<exit " + std::to_string(WEXITSTATUS(status)) + ">";
  return text;
}

// Another process that swaps a FIFO and a regular file holding "x" at target as fast as it can,
// so that a look at the path and the opening after it may meet different files: a check made
// before opening sees the file while the opening meets the FIFO. Started in a bounded child (the
// opener), it runs until the destructor stops it, or until the opener is gone, also when the
// opener was stopped for hanging.
class FifoSwapper {
public:
  explicit FifoSwapper(std::string const& target)
  {
    const pid_t opener = ::getpid();
    _swapper = ::fork();
    if (_swapper != 0) return;
    const std::string fifo = target + ".fifo.new";
    const std::string file = target + ".file.new";
    while (::getppid() == opener) {
      ::mkfifo(fifo.c_str(), 0600);
      ::rename(fifo.c_str(), target.c_str());
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        if (::write(fd, "x", 1) != 1) ::_exit(1);
        ::close(fd);
      }
      ::rename(file.c_str(), target.c_str());
    }
    ::_exit(0);
  }
  FifoSwapper(FifoSwapper const&) = delete;
  FifoSwapper& operator=(FifoSwapper const&) = delete;
  ~FifoSwapper()
  {
    if (_swapper <= 0) return;
    ::kill(_swapper, SIGKILL);
    ::waitpid(_swapper, nullptr, 0);
  }
  bool started() const { return _swapper > 0; }

private:
  pid_t _swapper;
};

// --- Signals that stop a program while it writes ----------------------------------------------

// One signal of the tables of the signal tests, with its name for the failure messages.
struct NamedSignal {
  int number;
  std::string name;
};

// Every signal whose default action ends a program and that comes from outside it, which a
// program that writes (tarvo-batch, StagedFiles::clean_up_on_signals) must clean up on; the
// real-time signals stand for all of theirs by the first and the last.
inline std::vector<NamedSignal> stop_signal_rows()
{
  std::vector<NamedSignal> rows = {
      {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"},
      {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"},
      {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},     {SIGIO, "SIGIO"},
      {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"},
#ifdef SIGSTKFLT
      {SIGSTKFLT, "SIGSTKFLT"},
#endif
#ifdef SIGPWR
      {SIGPWR, "SIGPWR"},
#endif
  };
  rows.push_back({SIGRTMIN, "SIGRTMIN"});
  rows.push_back({SIGRTMAX, "SIGRTMAX"});
  return rows;
}

// For a forked child: every signal of StagedFiles::stop_signals() back to its default action and
// unblocked, whatever the test's own caller left (a runner that ignores SIGPIPE or SIGHUP), and
// no core dump (SIGQUIT and SIGXCPU dump core by default).
inline void default_stop_signals_without_core()
{
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal_number : StagedFiles::stop_signals()) {
    ::signal(signal_number, SIG_DFL);
    sigaddset(&stops, signal_number);
  }
  ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
}

// text with its first line that begins with key replaced by line (removed when line is empty);
// text itself when no line begins with key.
inline std::string with_line(std::string const& text, std::string const& key,
                             std::string const& line)
{
  std::string::size_type start = 0;
  while (text.compare(start, key.size(), key) != 0) {
    start = text.find('\n', start);
    if (start == std::string::npos) return text;
    ++start;
  }
  // The last line may lack its newline: then it ends with the text.
  const std::string::size_type newline = text.find('\n', start);
  const std::string::size_type end = newline == std::string::npos ? text.size() : newline + 1;
  return text.substr(0, start) + (line.empty() ? "" : line + "\n") + text.substr(end);
}

// The text value's operator<< writes on a fresh stream (default format).
template <class T>
std::string streamed_text(T const& value)
{
  std::ostringstream os;
  os << value;
  return os.str();
}

// The whole-number points inside polygon as the polygon test finds them, the reference of every
// node search: each candidate of the polygon's box (whole x, y from floor(min − 1e-6) while below
// max + 1e-6) tested with is_included, row by row from the lowest y, each row's points the first
// run of admitted candidates; none when the box can hold no whole number or reaches beyond the
// node index range. (The point search as it was first written, before the runs were worked out
// from the edges.)
inline std::vector<Point2D> points_by_inclusion(ConvexPolyedra2D const& polygon)
{
  std::vector<Point2D> points;
  if (!polygon.can_there_be_integer_coordinates_inside()) return points;
  const double limit = QV_MAX_INT_VALUE;
  if (!(polygon.minimum_abscissa() >= -limit && polygon.maximum_abscissa() <= limit &&
        polygon.minimum_ordinate() >= -limit && polygon.maximum_ordinate() <= limit))
    return points;
  const double x0 = std::floor(polygon.minimum_abscissa() - QV_EPSILON);
  const double y0 = std::floor(polygon.minimum_ordinate() - QV_EPSILON);
  for (double y = y0; y < polygon.maximum_ordinate() + QV_EPSILON; y += 1) {
    bool started = false;
    for (double x = x0; x < polygon.maximum_abscissa() + QV_EPSILON; x += 1) {
      if (polygon.is_included(Point2D(x, y))) {
        points.emplace_back(x, y);
        started = true;
      } else if (started) {
        break;
      }
    }
  }
  return points;
}

// p lies within tol of (x, y), each coordinate on its own; name tells the case.
inline void ExpectPoint(Point2D const& p, double x, double y, double tol, std::string const& name)
{
  EXPECT_NEAR(p.get_abscissa(), x, tol) << name;
  EXPECT_NEAR(p.get_ordinate(), y, tol) << name;
}

// The bytes object.binary_output writes (a pillar, a well, a brick, a column of units).
template <class T>
std::string binary_record(T const& object)
{
  std::ostringstream os(std::ios::binary);
  object.binary_output(os);
  return os.str();
}

// record with the bytes of value, in host order, over those from byte at on: a field damaged on
// purpose. A field that does not fit in the record is a failure, and the record comes back as it
// was.
template <class T>
std::string with_bytes(std::string record, std::size_t at, T value)
{
  if (at > record.size() || sizeof(value) > record.size() - at) {
    ADD_FAILURE() << "a field of " << sizeof(value) << " bytes at " << at
                  << " lies outside the record of " << record.size() << " bytes";
    return record;
  }
  std::memcpy(&record[at], &value, sizeof(value));
  return record;
}

// A read buffer over text that cannot seek: tellg and seekg answer -1, as on a pipe or a
// decompressing buffer, so a reader cannot learn how many bytes are left.
struct OneWayBuffer : std::stringbuf {
  explicit OneWayBuffer(std::string const& text) : std::stringbuf(text, std::ios::in) {}
  pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override
  {
    return pos_type(off_type(-1));
  }
};

// Whether this build can bound a child's address space: not under AddressSanitizer, whose shadow
// memory alone takes terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
#define TARVO_TESTS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVO_TESTS_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TARVO_TESTS_ADDRESS_SANITIZER
constexpr bool address_space_limit_possible = false;
#else
constexpr bool address_space_limit_possible = true;
#endif

// Runs body in a forked child whose address space may grow by at most extra bytes beyond the
// parent's at the fork (RLIMIT_AS): the child's exit code, body's answer (0 to 255), or -1 when
// the child did not exit by itself (killed, aborted). A body that tries to allocate more than
// extra meets std::bad_alloc instead of the machine's memory.
inline int in_child_within(std::size_t extra, std::function<int()> const& body)
{
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages * static_cast<std::size_t>(getpagesize()) + extra);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit bound{limit, limit};
    const int code = setrlimit(RLIMIT_AS, &bound) == 0 ? body() : 255;
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Whether f throws the kernel's invariant text for `expression` in `file`:
// "<expression> failed at [<file>, line: <n>]", followed by ": <cause>" when a cause is given.
template <class F>
::testing::AssertionResult ThrowsInvariant(F&& f, const std::string& expression,
                                           const std::string& file, const std::string& cause = "")
{
  const std::string prefix = expression + " failed at [" + file + ", line: ";
  const std::string suffix = cause.empty() ? std::string("]") : "]: " + cause;
  try {
    f();
  } catch (const std::string& text) {
    const std::size_t digits = prefix.size();
    const std::size_t end = text.find_first_not_of("0123456789", digits);
    if (text.rfind(prefix, 0) == 0 && end != std::string::npos && end > digits &&
        text.compare(end, std::string::npos, suffix) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "threw \"" << text << "\", expected \"" << prefix
                                         << "<n>" << suffix << "\"";
  }
  return ::testing::AssertionFailure() << "no throw, expected \"" << prefix << "<n>" << suffix
                                       << "\"";
}

// Whether f throws a RecordLimit (a limit of the deposit record met) whose text is text.
template <class F>
::testing::AssertionResult ThrowsRecordLimit(F&& f, const std::string& text)
{
  try {
    f();
  } catch (RecordLimit const& limit) {
    if (limit.what() == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "threw \"" << limit.what() << "\", expected \""
                                         << text << "\"";
  } catch (std::string const& other) {
    return ::testing::AssertionFailure() << "threw the invariant \"" << other << "\", expected \""
                                         << text << "\"";
  }
  return ::testing::AssertionFailure() << "no throw, expected \"" << text << "\"";
}

// The tail of a record limit's message met in domain d: "; driven by " and the keys that drive
// event (with span: its time span, the deposit laid at age), with d's parameters.
inline std::string driven_by(Domain const& d, RecordEvent event, bool span = false,
                             unsigned age = 0)
{
  return "; driven by " + record_event_keys(d.calc()->params(), event, span, age);
}

// The text of the RecordLimit f throws, "" when it throws none.
template <class F>
std::string record_limit_text(F&& f)
{
  try {
    f();
  } catch (RecordLimit const& limit) {
    return limit.what();
  }
  return "";
}

// The file an invariant message names, src/kernel/<name>.cpp. The channel's, the domain's, the
// network's and the well's texts name their class's source whichever topic file holds the check
// (the line is that of the check, or fixed for some of the well's).
inline std::string kernel_source(std::string const& name) { return "src/kernel/" + name + ".cpp"; }
inline const std::string channel_source = kernel_source("Channel");
inline const std::string domain_source = kernel_source("Domain");
inline const std::string network_source = kernel_source("Network");
inline const std::string well_source = kernel_source("Well");

// The text f throws, or "" when it throws nothing.
template <class F>
std::string thrown_text(F&& f)
{
  try {
    f();
  } catch (std::string const& text) {
    return text;
  }
  return "";
}

// A facies from its id and grain class (0 to 15), set as the full byte without the facies
// register: usable in the static initialisers of a test file, which may run before the catalogue
// has registered itself.
inline Facies facies_of(unsigned char id, unsigned char grain_class)
{
  Facies f;
  f.facies_full_id(static_cast<unsigned char>(id | (grain_class << QV_GRANULO_OFFSET)));
  return f;
}

// The facies of the examples, each with the grain class it has in every test file that uses it.
// Inline variables: initialised before the static data that a test file builds from them below
// its include of this header. A test file takes them in with `using namespace example_facies;`.
namespace example_facies {
inline const Facies UDF = facies_of(FACIES_UDF_ID, 0);
inline const Facies CL = facies_of(FACIES_CL_ID, 14);
inline const Facies PB = facies_of(FACIES_PB_ID, 11);  // byte 0xB2
inline const Facies SP = facies_of(FACIES_SP_ID, 9);
inline const Facies CSI = facies_of(FACIES_CSI_ID, 11);
inline const Facies CCH = facies_of(FACIES_CCH_ID, 6);
inline const Facies CSII = facies_of(FACIES_CSII_ID, 5);
inline const Facies LV = facies_of(FACIES_LV_ID, 4);
inline const Facies OB = facies_of(FACIES_OB_ID, 3);  // byte 0x38
inline const Facies MP = facies_of(FACIES_MP_ID, 1);
inline const Facies CF = facies_of(FACIES_CF_ID, 2);
inline const Facies WL = facies_of(FACIES_WL_ID, 1);
inline const Facies DR = facies_of(FACIES_DR_ID, 0);
inline const Facies PL = facies_of(FACIES_PL_ID, 0);
}  // namespace example_facies

// Point Bar (id 2) of grain class 11 (granulo (11 + 1) / 16 = 0.75; full id 0xB2), the facies of
// example_facies::PB, for the files that do not take example_facies in.
inline const Facies point_bar_11 = facies_of(FACIES_PB_ID, 11);

// The ids of the example facies, for the samples of hand-built cores (stacked_core): named apart
// from example_facies, which test files take in whole.
inline constexpr int UDF_ID = FACIES_UDF_ID;
inline constexpr int CL_ID = FACIES_CL_ID;
inline constexpr int PB_ID = FACIES_PB_ID;
inline constexpr int SP_ID = FACIES_SP_ID;
inline constexpr int CSI_ID = FACIES_CSI_ID;
inline constexpr int LV_ID = FACIES_LV_ID;
inline constexpr int OB_ID = FACIES_OB_ID;
inline constexpr int MP_ID = FACIES_MP_ID;
inline constexpr int CF_ID = FACIES_CF_ID;
inline constexpr int WL_ID = FACIES_WL_ID;

// Whether two colours are the same, component by component exactly; the failure shows both.
inline ::testing::AssertionResult SameColor(QuorColor const& actual, QuorColor const& expected)
{
  if (actual.r == expected.r && actual.g == expected.g && actual.b == expected.b)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") instead of ("
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// Brief code and grain class of a facies, for example "CSI11".
inline std::string facies_text(Facies const& f)
{
  return f.description().brief() + std::to_string(f.granulo_class());
}

// Every message a tracer hands to its trace function while the capture lives, in order, with the
// level it was handed at (the tracer's own trace function is set to the capture's recorder; one
// capture at a time).
class TraceCapture {
public:
  explicit TraceCapture(iTracer& tracer)
  {
    clear();
    tracer.setTraceFunction(&record);
  }
  ~TraceCapture() { clear(); }
  TraceCapture(TraceCapture const&) = delete;
  TraceCapture& operator=(TraceCapture const&) = delete;

  std::vector<std::string> const& lines() const { return store(); }
  // The level of each line, in the same order.
  std::vector<TraceLevel> const& levels() const { return level_store(); }
  // The messages run together.
  std::string text() const
  {
    std::string all;
    for (std::string const& line : store()) all += line;
    return all;
  }
  void clear()
  {
    store().clear();
    level_store().clear();
  }

private:
  static std::vector<std::string>& store()
  {
    static std::vector<std::string> messages;
    return messages;
  }
  static std::vector<TraceLevel>& level_store()
  {
    static std::vector<TraceLevel> levels;
    return levels;
  }
  static void record(char const* text, TraceLevel level)
  {
    store().emplace_back(text);
    level_store().push_back(level);
  }
};

// A deposition unit of facies f, code centimetres thick, laid delta iterations after the one below.
inline DepositionUnit unit_of(Facies const& f, unsigned char code, unsigned char delta)
{
  return DepositionUnit(f, code, delta);
}

// Makes p the pile of units (bottom first) on a bottom at zbot (m, relative) with reference zref,
// its top at zbot + the codes' thickness, aged age, its last facies that of the top unit.
inline void fill_pile(DepositionSet& p, std::vector<DepositionUnit> const& units, unsigned age,
                      double zbot = 0, double zref = 0)
{
  p._units = units;
  p._zbot = zbot;
  unsigned codes = 0;
  for (DepositionUnit const& u : units) codes += u.thick_code();
  p._ztop = zbot + codes * DepositionUnit::_thratio;
  p._zref_geo = zref;
  p.age(age);
  if (!units.empty()) p.last_facies(units.back().facies());
}

// A core list holding cores, in order.
inline CoreList core_list(std::vector<Core> const& cores)
{
  CoreList list;
  list.insert(list.end(), cores.begin(), cores.end());
  return list;
}

// Writes at path a TVK well at (100 m, 100 m) from 0 down to -7.9 m: four sand bodies 0.3, 2, 3
// and 0.6 m thick over beds of 0.5 m, from which the inference from wells succeeds (and writes
// its histogram when asked).
inline void write_sandy_well(std::string const& path)
{
  write_text(path,
             "X_WELL=100\nY_WELL=100\nZ_BOTTOM=-7.9\nZ_TOP=0\nATTRIBUTE_COLUMN=1\n"
             "DEPTH_COLUMN=2\nHEIGHT_COLUMN=3\nAGE_COLUMN=4\nFACIES_ID=5\nDISCRETE_ATTRIBUTE=1\n"
             "STANDARD_FACIES=1\n~Ascii\n1 0.3 0.3 100 CL\n8 0.8 0.5 100 OB\n2 2.8 2 100 PB\n"
             "7 3.3 0.5 100 LV\n3 6.3 3 100 SP\n11 6.8 0.5 100 WL\n4 7.4 0.6 100 CSI\n"
             "8 7.9 0.5 100 OB\n");
}

// A vertical core headed at (x, y, head) (m), one sample per (facies id, height in m), top first,
// each with its facies' brief code as attribute.
inline Core stacked_core(double head, std::vector<std::pair<int, double>> const& samples,
                         double x = 0, double y = 0)
{
  Core core(x, y, head);
  double z = head;
  for (auto const& s : samples) {
    EXPECT_TRUE(core.add(static_cast<unsigned char>(s.first), z - s.second, z)) << core.last_error;
    z -= s.second;
  }
  return core;
}

// The bricks of a well, bottom first: facies and thickness (m).
using Bricks = std::vector<std::pair<Facies, double>>;

// Gives well the name, the bricks (bottom first: facies, thickness in m), the bottom (m) and a top
// at the bottom plus the bricks' thickness, then initialises it at the location at (geographic and
// domain frame alike, m; the origin by default; the first brick active, the active level at the
// bottom).
inline void fill_well(Well& well, std::string const& name,
                      std::vector<std::pair<Facies, double>> const& bricks, double bottom = 0,
                      Point2D const& at = Point2D(0, 0))
{
  well.name(name);
  well._bricks.clear();
  double top = bottom;
  for (auto const& b : bricks) {
    well._bricks.emplace_back(b.first, b.second, 0u);
    top += b.second;
  }
  well._zbot = bottom;
  well._ztop = top;
  if (!bricks.empty()) well.init(at, at);
}

// Channel settings with the given channel maximum depth H (m) and closure thickness (m; not
// positive: off); width 30 m, levee width 6, flow along x, influence distance 450 m.
inline Well::ChannelSettings well_settings(double max_depth, double closure = -1)
{
  return Well::ChannelSettings{max_depth, 30.0, 6.0, 1.0, 0.0, closure, 450.0};
}

// Makes well a well "W" at the location at (the origin by default) that asks for an avulsion and
// reads its channel point to choose which: a 10 m channel brick (point bar) under 2 m of overbank from 0, channel settings
// of well_settings(4) (H = 4 m, influence distance D = 450 m), its active level 0.96·H below its
// pillar top at 7 m. It asks for a local avulsion without a channel point or with one nearer than
// D, a regional one with a point farther away.
inline void make_avulsion_well(Well& well, Point2D const& at = Point2D(0, 0))
{
  well.channel_settings(well_settings(4));
  fill_well(well, "W", {{facies_of(FACIES_PB_ID, 11), 10}, {facies_of(FACIES_OB_ID, 3), 2}}, 0,
            at);
  well.set_al(7 - 0.96 * 4, nullptr);
  well.erode_down_to_old(7);  // records the pillar top; the active level stays
}

// The services a domain borrows, owned together: the parameter set at its defaults (fluvial), a
// tracer, the meander calculator on both, a seed generator at its start state and a fluvial mass
// balance. (Named apart from the domain's accessors calc(), tracer(), seeds() and
// mass_balance().)
struct DomainServices {
  Parameters parameters{nullptr};
  Tracer tracing;
  MeanderCalculator calculator{&parameters, &tracing};
  SeedGenerator seed_generator;
  MassBalance balance{false};
};

// The default of EROD_COEF, the erodibility coefficient.
inline constexpr double default_erod = 4e-08;

// The geometry of a test domain: nx × ny nodes dx by dy apart (m), origin (0, 0), located at
// (x, y, zref) (geographic, m; zref the reference elevation), turned by rotation (degrees).
inline GridParams domain_grid(double dx, double dy, int nx, int ny, double x = 0, double y = 0,
                              double zref = 0, double rotation = 0)
{
  GridParams grid(dx, dy, nx, ny);
  grid.setLocation(x, y, zref);
  grid.setRotation(rotation);
  return grid;
}

// A real Domain on the geometry of grid: its lags, node counts, location (whose elevation is the
// reference elevation) and rotation; the origin must be (0, 0). Every pillar at age 0 with the
// undefined facies. Owns the services the domain borrows.
class TestDomain : public DomainServices, public Domain {
public:
  explicit TestDomain(GridParams const& grid)
      : Domain(&calculator, &seed_generator, &balance, grid.getDx(), grid.getDy(), grid.getNx(),
               grid.getNy(),
               Point2D(grid.getLocation().get_abscissa(), grid.getLocation().get_ordinate()),
               grid.getRotation(), grid.getZLoc(), 0u, Facies())
  {
  }
  // The largest erodibility coefficient, which only loading an erodibility map changes.
  void erod_max(double e) { _erod_max = e; }
};

// Gives every pillar of d a pile of its own: up to `units` units of 0 to 49 cm (those of 0 cm are
// hiatus units) cycling through PB, OB, CL and LV, 1 to 3 iterations apart, on a bottom from 0
// down to −0.99 m (relative); every seventh pillar is left empty. Piles that differ from column
// to column, for the tests of the block's sampling.
inline void fill_varied_piles(Domain& d, int units)
{
  const Facies cycle[] = {Facies(FACIES_PB_ID, 0.75), Facies(FACIES_OB_ID, 0.25),
                          Facies(FACIES_CL_ID, 0.9), Facies(FACIES_LV_ID, 0.3)};
  for (int j = 0; j < d.getNbNodeY(); ++j) {
    for (int i = 0; i < d.getNbNodeX(); ++i) {
      if ((i + j * d.getNbNodeX()) % 7 == 3) continue;
      std::vector<DepositionUnit> pile;
      unsigned age = 2;
      const int count = units - (i * 5 + j * 3) % (units / 2 + 1);
      for (int k = 0; k < count; ++k) {
        const auto code = static_cast<unsigned char>((i * 7 + j * 13 + k * 29) % 50);
        const auto delta = static_cast<unsigned char>(1 + (k + j) % 3);
        pile.push_back(unit_of(cycle[(k + i) % 4], code, delta));
        age += delta;
      }
      DepositionSet& pillar = d.getObject(i, j);
      fill_pile(pillar, pile, age, -0.01 * ((i * 3 + j * 5) % 100), pillar._zref_geo);
    }
  }
}

// Every pillar's binary record, one after the other in grid order: equal for two domains
// whose pillars hold the same state byte for byte ("nothing changed", "the same twice").
inline std::string pillar_records(Domain const& d)
{
  std::string bytes;
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) bytes += binary_record(d.getObject(i, j));
  return bytes;
}

// The number of draws of the seed generator's stream between two of its states: how many draws
// take before (a copy of the generator taken earlier) to the state of after; −1 when limit
// draws do not reach it. The stream's period (2^31 − 2) makes the count unique.
inline int stream_draws(SeedGenerator before, SeedGenerator const& after, int limit = 1000000)
{
  for (int n = 0; n <= limit; ++n) {
    if (before.current_seed() == after.current_seed()) return n;
    before.get_next();
  }
  return -1;
}

// The steps a tracer hands to its progress function while the recorder lives, in order; the
// answer is true until the call numbered stop_from (1-based) and false from it on (0: never
// false). The tracer's progress function is the recorder's while it lives, none afterwards (one
// recorder at a time).
class ProgressRecorder {
public:
  explicit ProgressRecorder(Tracer& tracer, int stop_from = 0) : _tracer(tracer)
  {
    steps().clear();
    stop() = stop_from;
    tracer.setProgressFunction(&record);
  }
  ~ProgressRecorder() { _tracer.setProgressFunction(nullptr); }
  ProgressRecorder(ProgressRecorder const&) = delete;
  ProgressRecorder& operator=(ProgressRecorder const&) = delete;

  std::vector<int> const& calls() const { return steps(); }
  // Forget the calls so far and answer false from the call numbered stop_from on (0: never).
  void restart(int stop_from)
  {
    steps().clear();
    stop() = stop_from;
  }

private:
  static std::vector<int>& steps()
  {
    static std::vector<int> recorded;
    return recorded;
  }
  static int& stop()
  {
    static int from = 0;
    return from;
  }
  static bool record(int step)
  {
    steps().push_back(step);
    return stop() == 0 || static_cast<int>(steps().size()) < stop();
  }
  Tracer& _tracer;
};

// Margins (cells along x and y) with which a domain has no extended grid yet: before the network
// sets them (2147483647), or negative.
struct MarginPair {
  int mx, my;
};
inline const std::vector<MarginPair> margins_not_set = {
    {QV_UNKNOWN_INT_VALUE, QV_UNKNOWN_INT_VALUE}, {2, QV_UNKNOWN_INT_VALUE}, {-1, 1}, {2, -3}};

// The ages in [from, to] at which the clock fires when asked at every one of them, in order.
inline std::vector<QV_age> fired(TimeProcess& clock, QV_age from, QV_age to)
{
  std::vector<QV_age> ages;
  for (QV_age age = from; age <= to; ++age)
    if (clock.occurs(age)) ages.push_back(age);
  return ages;
}

// Switches params to the turbidite (true) or fluvial system: every key at that system's default.
inline void use_system(iParameters& params, bool turbidite)
{
  if (turbidite) {
    params.setUsingTurbi();
  } else {
    params.setUsingFluvi();
  }
}

// ---------------------------------------------------------------------------------------------
// Centerlines and channels

// A channel whose protected state a test may set (what the geometry set-up and the network set).
struct OpenChannel : Channel {
  using Channel::Channel;
  using Channel::_hw;
  using Channel::_zmax;
  using Channel::_zmin;
  using Channel::_u;
  using Channel::_hmean;
  using Channel::_slope;
  using Channel::_discharge;
  using Channel::_wavelength;
  using Channel::_cf;
  using Channel::_hmean0;
  using Channel::_u0;
  using Channel::_mean_u1;
  using Channel::_seg_length;
  using Channel::_seg_count;
  using Channel::_quartic;
  using Channel::_bbox_min;
  using Channel::_bbox_max;
};

// n points of the circle of radius r (m) about (cx, cy), from the angle a0 by steps of da
// (radians: positive counter-clockwise, a bend turning left; negative clockwise), elevation 0.
inline std::vector<Point3D> arc_points(double cx, double cy, double r, double a0, double da, int n)
{
  std::vector<Point3D> v;
  for (int j = 0; j < n; ++j) {
    const double a = a0 + da * j;
    v.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0);
  }
  return v;
}

// The sampled sine y = A·sin(2π·x/λ): n points at x_j = (j + 1/2)·λ/8 (m), elevation 0. No point
// lies on a zero crossing: y_j = A·sin((j + 1/2)·π/4) takes the values ±0.382683·A and
// ±0.923880·A, four of one sign, then four of the other, so each half wavelength is one bend
// (κ > 0 where y > 0, the bends turning right) and the curvature changes sign at j = 4, 8, 12...
// With λ = 800 and A = 300 the spacing lies between 100 and 250.44 m (see
// ChannelMetricsTest.cpp), within the spacing rule for a half-width of 170 m.
inline std::vector<Point3D> sine_points(int n, double wavelength, double amplitude)
{
  std::vector<Point3D> v;
  for (int j = 0; j < n; ++j) {
    const double x = (j + 0.5) * wavelength / 8;
    v.emplace_back(x, amplitude * std::sin(2 * 3.141592653589793 * x / wavelength), 0);
  }
  return v;
}

// n points (10·j, y, 0): a straight, level centerline along x, 10 m apart.
inline std::vector<Point3D> straight_points(int n, double y = 0)
{
  std::vector<Point3D> v;
  for (int j = 0; j < n; ++j) v.emplace_back(10.0 * j, y, 0);
  return v;
}

// The shared meandering centerline: three bends (1.5 wavelengths of sine_points(13, 800, 300)),
// within the spacing rule for a half-width of 170 m.
inline std::vector<Point3D> three_bend_centerline() { return sine_points(13, 800, 300); }

// A channel of calc on the points v with its geometry set up (init_geom(hmax, width, wavelength,
// slope), which resamples) and its reference flow (init_flow).
inline std::unique_ptr<OpenChannel> channel_on(MeanderCalculator const& calc,
                                           std::vector<Point3D> const& v, double hmax,
                                           double width, double wavelength, double slope)
{
  auto c = std::make_unique<OpenChannel>(&calc, v);
  c->init_geom(hmax, width, wavelength, slope);
  c->init_flow();
  return c;
}

// A level straight channel along y = 50 from x = 0 to 100 (points 10 m apart, elevation 0) of
// maximum depth 3 (mean depth 2, flow depth 3) and the given width, with its reference flow, over
// 21 × 21 nodes 5 m apart (x and y from 0 to 100) on empty piles at 0. Every section has its
// bank-full level at 0 and its bed at −1.5·2·(1 − (d/hw)²), d the distance from the centerline.
struct LevelChannel : DomainServices {
  explicit LevelChannel(double width)
      : dom(GridParams(5.0, 5.0, 21, 21)),
        c(channel_on(calculator, straight_points(11, 50), 3, width, 1000, 0.001))
  {
  }
  TestDomain dom;
  std::unique_ptr<OpenChannel> c;
};

// The full bytes (id in the low 4 bits, grain class in the high 4) of the plugs an abandoned
// channel lays: SP (3), 0.5625 → class 8; MP (9), 0.125 → class 1.
inline constexpr unsigned char sand_plug_byte = 0x83;
inline constexpr unsigned char mud_plug_byte = 0x19;

// The thickness of the pillar's units whose full byte is b (m).
inline double thickness_of(DepositionSet const& p, unsigned char b)
{
  double th = 0;
  for (DepositionUnit const& u : p._units)
    if (u.facies().facies_full_id() == b) th += u.thickness();
  return th;
}

// The points of c from the first one, as (x, y).
inline std::vector<Point2D> positions(Channel const& c)
{
  std::vector<Point2D> v;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next()) v.emplace_back(*p);
  return v;
}

// The point of rank k (0-based) of c.
inline ChannelPoint* point_at(Channel const& c, int k)
{
  ChannelPoint* p = c.first_point();
  for (int i = 0; i < k && p != nullptr; ++i) p = p->next();
  return p;
}

// ---------------------------------------------------------------------------------------------
// Networks

// A network whose protected state a test may read and set.
struct OpenNetwork : Network {
  using Network::Network;
  using Network::_ch;
  using Network::_cutoff_grid;
  using Network::_fill_channel;
  using Network::_amap;
  using Network::_imax;
  using Network::_jmax;
  using Network::_flood_map;
  using Network::_flood_cells;
  using Network::_flood_flows;
  using Network::FloodMap;
  using Network::flood_reach;
  using Network::flood_exp;
  using Network::_filled_thickness;
  using Network::_not_filling;
  using Network::_gauss;
  using Network::_u01_1;
  using Network::_u10_15;
  using Network::_u1_13;
  using Network::_u3_4;
  using Network::_u05_15;
  using Network::_u01_2;
  using Network::_u01_3;
  using Network::_u01_4;
  using Network::_uniform;
  using Network::_wet_levels;
  using Network::_wet_sides;
  using Network::_wet_flows;
  using Network::_wet_graded;
  using Network::_entry_points;
  using Network::install_channel;
};

// Grounds for NetworkRig::shape, the elevation (m, relative) of node (i, j): tilted down the
// flow, 0.01 m per column; walled, flat up to column 14, then a wall 10 m high across the whole
// domain: more than twice the channel's maximum depth (3 m), which no step of a steepest path may
// climb.
inline double tilted(int i, int) { return -0.01 * i; }
inline double walled(int i, int) { return i < 15 ? 0.0 : 10.0; }

// A network on a real domain of the geometry of grid (its services, parameters at their
// defaults, owned by the domain), with the simulator's shared uniform generator on [0, 1] on the
// same seed generator; the mass balance counts meshes of dx·dy. The network is constructed, not
// initialised: init() runs init_network as the simulator's init does.
struct NetworkRig {
  explicit NetworkRig(GridParams const& grid)
      : domain(grid),
        uniform(&domain.seed_generator),
        network(&domain.calculator, &domain.parameters, &domain, &domain.seed_generator,
                &domain.balance, &uniform)
  {
    domain.balance.setMeshArea(grid.getDx() * grid.getDy());
  }
  // The default domain of the parameters: 251 × 201 nodes 10 m apart.
  NetworkRig() : NetworkRig(GridParams(10, 10, 251, 201)) {}
  // A small ground of 30 × 20 nodes 10 m apart whose margins are 6 cells wide (CHNL_MARGIN 2 ×
  // CHNL_WIDTH 30 m / 10 m), initialised; the flow along +x.
  static std::unique_ptr<NetworkRig> small()
  {
    auto rig = std::make_unique<NetworkRig>(GridParams(10, 10, 30, 20));
    rig->params().setParam(KEY_CHNL_MARGIN, 2);
    rig->init();
    return rig;
  }
  // The small ground tilted down the flow, 0.01 m per column (every pillar an empty pile at
  // −0.01·i m), with its pseudo-topography: ready for steepest paths.
  static std::unique_ptr<NetworkRig> small_tilted()
  {
    auto rig = small();
    rig->shape([](int i, int) { return -0.01 * i; });
    rig->network.compute_pseudo_topo();
    return rig;
  }

  NetworkRig& init()
  {
    network.init_network();
    return *this;
  }
  // Every pillar an empty pile at the elevation ground(i, j) (m, relative).
  template <class Ground>
  NetworkRig& shape(Ground ground)
  {
    for (int j = 0; j < domain.getNbNodeY(); ++j) {
      for (int i = 0; i < domain.getNbNodeX(); ++i) {
        DepositionSet& pillar = domain.getObject(i, j);
        pillar._zbot = pillar._ztop = ground(i, j);
      }
    }
    return *this;
  }
  Parameters& params() { return domain.parameters; }
  Tracer& tracer() { return domain.tracing; }

  TestDomain domain;
  UniformDistributionGenerator uniform;
  OpenNetwork network;
};

// The top of the rig's pillar (i, j) (m, relative).
inline double top(NetworkRig& rig, int i, int j) { return rig.domain.getObject(i, j).getZTopRel(); }

// The fixed parts of the refusal of a flow without velocity (MeanderCalculator::flow_refusal),
// which the tests of the relation, of the sequence start and of the batch build their texts from.
namespace flow_text {
// What a friction kept as 0 begins with: the velocity relation's own message.
inline const std::string null = "Friction coefficient cannot be negative or null: ";
// After "<setting> gives the flow a friction coefficient of 0": its rounding and the bound.
inline const std::string kept = " once kept to 4 decimals (as any below 5e-05), where its velocity "
                                "needs at least 1e-06; ";
// After a scoured friction, its figure and its formula ("... x the wavelength 375 m)),").
inline const std::string scoured = " 0 once kept to 4 decimals (as any below 5e-05), where its "
                                   "velocity needs at least 1e-06; reduce SCOUR_FACTOR or "
                                   "CHNL_WAVELENGTH, or deepen CHNL_MAX_DEPTH";
// After "SCOUR_FACTOR <value>" of a β′ that is 0.
inline const std::string infinite_scour =
    " gives the flow an infinite friction coefficient, and so a velocity of 0: beta' = sqrt(4 "
    "sqrt(1 + SCOUR_FACTOR / 2) - 4) is 0, 1 + SCOUR_FACTOR / 2 being 1 to double precision; "
    "set SCOUR_FACTOR to 6.66134e-16 or more";
// The figure a refusal must never write: "inf", "nan" (signed or not) standing as a number, a
// word of its own, or a velocity of "-0 m/s". Empty when there is none; otherwise the first.
inline std::string unwritable_figure(std::string const& text)
{
  auto letter = [&text](std::size_t at) {
    return at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])) != 0;
  };
  for (std::string word : {"inf", "nan"}) {
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + 1)) {
      if ((at == 0 || !letter(at - 1)) && !letter(at + word.size())) return word;
    }
  }
  return text.find("-0 m/s") == std::string::npos ? std::string() : "-0 m/s";
}
}  // namespace flow_text

// The message a tracer receives for text at level: its prefix, the text and a newline.
inline std::string traced_line(TraceLevel level, std::string const& text)
{
  return std::string(trace_prefix(level)) + text + "\n";
}

// The message for text at each level; continued: a continuation line (TL_ALL).
inline std::string error(std::string const& text) { return traced_line(TL_ERROR, text); }
inline std::string warning(std::string const& text) { return traced_line(TL_WARNING, text); }
inline std::string info(std::string const& text) { return traced_line(TL_INFO, text); }
inline std::string debug(std::string const& text) { return traced_line(TL_DEBUG, text); }
inline std::string continued(std::string const& text) { return traced_line(TL_ALL, text); }

// The prefixes of those messages, to build the expected ones from.
inline const std::string error_prefix = TRACE_PREFIX_ERROR;
inline const std::string warning_prefix = TRACE_PREFIX_WARNING;
inline const std::string debug_prefix = TRACE_PREFIX_DEBUG;
inline const std::string continuation_prefix = TRACE_PREFIX_CONTINUATION;

// Whether lines, or the messages of capture, hold exactly this line.
inline bool has_line(Lines const& lines, std::string const& line)
{
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
inline bool has_line(TraceCapture const& capture, std::string const& line)
{
  return has_line(capture.lines(), line);
}

// A batch reader on a tracer-only simulator (the batch reader needs nothing of the simulator but
// its tracer), in a scratch folder that is the current directory while the rig lives. Captures
// every message the tracer hands on, at TL_WARNING unless another level is given.
class BatchRig {
public:
  explicit BatchRig(TraceLevel level = TL_WARNING) : _cwd(_dir), _capture(_simulator.tracer())
  {
    _simulator.tracer().setTraceLevel(level);
  }
  BatchRig(BatchRig const&) = delete;
  BatchRig& operator=(BatchRig const&) = delete;

  ScratchDir const& dir() const { return _dir; }
  TracerOnlySimulator& simulator() { return _simulator; }

  // Writes text as the file name (relative to the folder; its folders are made) and loads it with
  // a new batch file object; the messages of earlier loads are forgotten.
  bool load(std::string const& text, std::string const& name = "a.batch")
  {
    const std::filesystem::path file = _dir.path(name);
    std::filesystem::create_directories(file.parent_path());
    write_text(file.string(), text);
    return load_path(name);
  }
  // Loads the batch file at path (as given) with a new batch file object.
  bool load_path(std::string const& path)
  {
    _capture.clear();
    _file = std::make_unique<NewJournalFile>(&_simulator);
    return _file->load(path);
  }
  NewJournalFile const& file() const { return *_file; }

  std::vector<std::string> const& lines() const { return _capture.lines(); }
  // The entries of the folder (files and folders, sorted), with the relative paths of those of
  // its subfolders: what a load created.
  std::vector<std::string> entries() const
  {
    std::vector<std::string> names;
    const std::filesystem::path root = _dir.path("");
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
      names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  ScratchDir _dir;
  CurrentDir _cwd;
  TracerOnlySimulator _simulator;
  TraceCapture _capture;
  std::unique_ptr<NewJournalFile> _file;
};

// ---------------------------------------------------------------------------------------------
// Simulators

// What every operation of a simulator that is not initialised traces.
inline const std::string not_ready_warning =
    traced_line(TL_WARNING, "Simulator not ready (call init method first)");

// A simulator owned as a host owns one: made by the factory, given back through it.
struct SimulatorDeleter {
  void operator()(iSimulator* simulator) const { iSimulator::deleteSimulator(simulator); }
};
using SimulatorPtr = std::unique_ptr<iSimulator, SimulatorDeleter>;

inline SimulatorPtr create_simulator() { return SimulatorPtr(iSimulator::createSimulator()); }

// A simulator whose protected members a test may read and set (built directly, not through the
// factory; its copies are made with resetFrom, as duplicate makes them).
struct OpenSimulator : Simulator {
  using Simulator::_agg_process;
  using Simulator::_agg_thickness;
  using Simulator::_calc;
  using Simulator::_channel_scale;
  using Simulator::_current_ep;
  using Simulator::_domain;
  using Simulator::_ep_process;
  using Simulator::_ep_thickness;
  using Simulator::_isbx_history;
  using Simulator::_last_message;
  using Simulator::_lav_process;
  using Simulator::_mb;
  using Simulator::_network;
  using Simulator::_next_lav;
  using Simulator::_next_rav;
  using Simulator::_overbank_decay_length;
  using Simulator::_params;
  using Simulator::_processes_dirty;
  using Simulator::_rav_process;
  using Simulator::_seeds;
  using Simulator::_stats_process;
  using Simulator::_tecto_map_loaded;
  using Simulator::_tracer;
  using Simulator::_uniform;
  using Simulator::_upper_limit_ratio;
  using Simulator::_user_classes;
  using Simulator::_wells;
  using Simulator::buildable;
  using Simulator::DomainGeometry;
  using Simulator::memory_estimate;
  using Simulator::memory_refusal;
  using Simulator::physical_memory;
  using Simulator::pillar_bytes_per_node;
  using Simulator::route_bytes_per_node;
  using Simulator::run_guarded;
  using Simulator::write_domain;
  using Simulator::write_dynamic_params;
  using Simulator::write_params;
  using Simulator::write_well;
  using Simulator::write_well_list;
  using Simulator::write_zul;
};

// A trace function that keeps nothing: the messages are made, and go nowhere.
inline void discard_trace(char const*, TraceLevel) {}

// A river of 40 × 30 nodes 10 m apart (the default lags), margins of 2 channel widths, after 10
// years; its messages are made and discarded (discard_trace).
inline std::unique_ptr<OpenSimulator> river_after_ten_years()
{
  auto s = std::make_unique<OpenSimulator>();
  s->getTracer()->setTraceFunction(&discard_trace);
  iParameters& p = *s->getParameters();
  p.setUsingFluvi();
  p.setParam(KEY_DOMAIN_NX, 40);
  p.setParam(KEY_DOMAIN_NY, 30);
  p.setParam(KEY_CHNL_MARGIN, 2);
  EXPECT_EQ(s->init(false), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_EQ(s->launch(10), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// The keys of a small fluvial domain: 30 × 20 nodes 10 m apart at the geographic origin, margins
// of 2 channel widths (60 m, 6 cells).
inline void use_small_domain(iParameters& params)
{
  params.setParam(KEY_DOMAIN_NX, 30);
  params.setParam(KEY_DOMAIN_NY, 20);
  params.setParam(KEY_DOMAIN_DX, 10);
  params.setParam(KEY_DOMAIN_DY, 10);
  params.setParam(KEY_CHNL_MARGIN, 2);
}

// Puts a vertical well of the given name into the simulation as a host's well would enter it: a
// 2 m point-bar core under 1 m of overbank headed at the geographic (x, y) and the top of its
// pillar, loaded on the domain, attached to its pillar and kept by name. The simulator must be
// ready; true when the domain took the well.
inline bool keep_well(OpenSimulator& s, std::string const& name, double x, double y)
{
  const Core core = stacked_core(0, {{FACIES_OB_ID, 1.0}, {FACIES_PB_ID, 2.0}}, x, y);
  std::unique_ptr<Well> well = Well::load(s._params.get(), s._tracer.get(), name, core,
                                          s._domain.get());
  if (well == nullptr || !s._domain->add_well(well.get())) return false;
  s._wells[name] = std::move(well);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Avulsions, breaches and centerline import

// Centerlines (geographic, m) refused on a grid from (0, 0) with the flow along +x, at most 400 m
// long along it, and margins narrower than 500 m, with the same written as centerline files in
// folder (<name>.txt):
//   far        five points 100 km upstream (x from −100000 to −99600 m, y from y0 up by 10 m a
//              point): wholly beyond the upstream border line;
//   one_place  four points at one place, (−500, y0): wholly beyond it too;
//   far60      60 points over 6 km, 100 km upstream (x from −106000 to −100000 m, y0 and y0 + 10
//              m in turn): wholly beyond it, more points than the trimming's 100 passes take;
//   high_bed   60 points across the grid (x from −100 to 500 m, y0 and y0 + 10 m in turn), the
//              elevation 0 but every seventh point (the first included) 1e20 m: with the
//              elevations kept, its bed stands beyond what one deposit may lay, which the install
//              meets once the current channel is given up;
//   beside     60 points along the grid (x as high_bed's), 100 km beside it (y0 + 100000 and y0 +
//              100010 m in turn): wholly beyond the outer edge of the side margin on the flow's
//              left.
struct RefusedCourses {
  Centerline far;
  Centerline one_place;
  Centerline far60;
  Centerline high_bed;
  Centerline beside;
  std::string far_file;
  std::string one_place_file;
  std::string far60_file;
  std::string high_bed_file;
  std::string beside_file;
};
inline RefusedCourses refused_courses(std::string const& folder, double y0)
{
  RefusedCourses c;
  for (int k = 0; k < 5; ++k) c.far.add(-100000.0 + 100 * k, y0 + 10 * k, 0.0, {});
  for (int k = 0; k < 4; ++k) c.one_place.add(-500, y0, 0.0, {});
  for (int k = 0; k < 60; ++k) {
    c.far60.add(-106000.0 + 6000.0 * k / 59, y0 + 10 * (k % 2), 0.0, {});
    c.high_bed.add(-100.0 + 600.0 * k / 59, y0 + 10 * (k % 2), k % 7 == 0 ? 1e20 : 0.0, {});
    c.beside.add(-100.0 + 600.0 * k / 59, y0 + 100000 + 10 * (k % 2), 0.0, {});
  }
  c.far_file = folder + "/far.txt";
  c.one_place_file = folder + "/one_place.txt";
  c.far60_file = folder + "/far60.txt";
  c.high_bed_file = folder + "/high_bed.txt";
  c.beside_file = folder + "/beside.txt";
  EXPECT_TRUE(c.far.write(c.far_file));
  EXPECT_TRUE(c.one_place.write(c.one_place_file));
  EXPECT_TRUE(c.far60.write(c.far60_file));
  EXPECT_TRUE(c.high_bed.write(c.high_bed_file));
  EXPECT_TRUE(c.beside.write(c.beside_file));
  return c;
}

// What the pillars of d hold, without the pseudo-topography that every course search draws
// anew: per pillar in grid order its bottom, top and water depth (m) and every deposit's nature,
// thickness, age and grain size. Equal for domains whose piles and water are the same.
inline std::string pillar_piles(Domain const& d)
{
  std::ostringstream os;
  os.precision(17);
  for (int j = 0; j < d.getNbNodeY(); ++j) {
    for (int i = 0; i < d.getNbNodeX(); ++i) {
      DepositionSet const& p = d.getObject(i, j);
      os << p.getZBotRel() << ' ' << p.getZTopRel() << ' ' << p.water_depth();
      for (DepositUnit const& u : p.getDeposits())
        os << ' ' << int(u.getNature()) << ':' << u.getThickness() << ':' << u.getAge() << ':'
           << u.getGranulo();
      os << '\n';
    }
  }
  return os.str();
}

// The small ground of NetworkRig::small (30 × 20 nodes 10 m apart, margins of 6 cells, flow along
// +x) shaped by ground(i, j) over 5 m of overbank (a pile for an abandoned channel to cut into and
// fill), with its pseudo-topography. The first and last rows do not erode: the lateral margins
// mirror the erodibility of the rows inside about theirs, held at 0, so that courses keep to the
// rows 1 to 18 and leave downstream. Courses follow the pseudo-topography less the regional slope
// (0.001 m/m along +x by default, 0.01 m per column): a ground meant to lead them downstream
// falls faster than that.
inline std::unique_ptr<NetworkRig> corridor_rig(double (*ground)(int, int))
{
  auto rig = NetworkRig::small();
  rig->shape(ground);
  rig->domain.deposit_uniform_thickness(5.0, facies_of(FACIES_OB_ID, 3), 0);
  for (int i = 0; i < 30; ++i) {
    for (int j : {0, 19}) {
      rig->domain.getObject(i, j).erodibility_profile({0.0}, QV_UNKNOWN_REAL_VALUE, 0);
    }
  }
  rig->network.compute_pseudo_topo();
  return rig;
}

// Makes the rig's network channel the polyline through xy (m, relative), each point at the true
// topography with water of its nearest node (extrapolated off the grid), then runs
// channel_points_created (geometry and flow from the parameters, follow-up, point bars).
inline void place_channel(NetworkRig& rig, std::vector<Point2D> const& xy)
{
  std::vector<Point3D> points;
  for (Point2D const& p : xy) {
    const int i = static_cast<int>(std::lround(p.get_abscissa() / rig.domain.getMeshX()));
    const int j = static_cast<int>(std::lround(p.get_ordinate() / rig.domain.getMeshY()));
    points.emplace_back(p, rig.domain.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE,
                                                            QV_MAX_INT_VALUE, true));
  }
  delete rig.network._ch;
  rig.network._ch = new Channel(&rig.domain.calculator, points);
  rig.network.channel_points_created();
}

// Points from (x0, y0) to (x1, y1) (m) about every 10 m, both ends included.
inline std::vector<Point2D> polyline(double x0, double y0, double x1, double y1)
{
  const int n = std::max(1, static_cast<int>(std::lround(std::hypot(x1 - x0, y1 - y0) / 10)));
  std::vector<Point2D> v;
  for (int k = 0; k <= n; ++k)
    v.emplace_back(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
  return v;
}

// The lines of capture that contain text.
inline std::vector<std::string> captured_with(TraceCapture const& capture, std::string const& text)
{
  std::vector<std::string> found;
  for (std::string const& l : capture.lines())
    if (l.find(text) != std::string::npos) found.push_back(l);
  return found;
}

// ---------------------------------------------------------------------------------------------
// Vertical events

// A level straight channel along y = yc from x = x0 to x1 (points 10 m apart) at elevation z, of
// the given width and maximum depth (m; wavelength 1000 m, slope 0.001), with its geometry and
// flow, installed as the rig's channel (an earlier one deleted) with a new cutoff grid (none
// without a domain).
inline OpenChannel* install_straight_channel(NetworkRig& rig, double yc, double z, double x0,
                                             double x1, double width = 30, double hmax = 3)
{
  std::vector<Point3D> v;
  for (double x = x0; x <= x1 + 1e-9; x += 10) v.emplace_back(x, yc, z);
  std::unique_ptr<OpenChannel> c = channel_on(rig.domain.calculator, v, hmax, width, 1000, 0.001);
  OpenChannel* raw = c.get();
  delete rig.network._ch;
  rig.network._ch = c.release();
  rig.network.create_intersection_grid();
  return raw;
}

// ---------------------------------------------------------------------------------------------
// Input replacement

// A trace function that records every message like TraceCapture and, once, throws when handed
// the first message at the trigger level: the kernel's kind of text exception (a std::string
// holding text) or, with text empty, an exception of another kind (an int). It lets a test raise
// an exception inside an operation at its first message of that level (an action line at
// TL_INFO, for example). Installed on the tracer while it lives (one at a time); the tracer has no
// trace function of its own afterwards.
class ThrowingTrace {
public:
  ThrowingTrace(Tracer& tracer, TraceLevel trigger, std::string text) : _tracer(tracer)
  {
    state() = State{{}, trigger, std::move(text), true};
    tracer.setTraceFunction(&record);
  }
  ~ThrowingTrace() { _tracer.setTraceFunction(nullptr); }
  ThrowingTrace(ThrowingTrace const&) = delete;
  ThrowingTrace& operator=(ThrowingTrace const&) = delete;

  std::vector<std::string> const& lines() const { return state().lines; }
  // Whether the exception is still to come.
  bool armed() const { return state().armed; }

private:
  struct State {
    std::vector<std::string> lines;
    TraceLevel trigger;
    std::string text;
    bool armed;
  };
  static State& state()
  {
    static State s{{}, TL_NONE, {}, false};
    return s;
  }
  static void record(char const* message, TraceLevel level)
  {
    State& s = state();
    s.lines.emplace_back(message);
    if (!s.armed || level != s.trigger) return;
    s.armed = false;
    if (s.text.empty()) throw 7;
    throw s.text;
  }
  Tracer& _tracer;
};

// A 2D T2Q grid file of nx × ny nodes lags dx, dy from the geographic origin, no rotation, its
// values given with y fastest (the "+Y +X +Z" order), "NA" for 1e30; written into dir as name,
// whose path is returned. Reals written by RealText (exact).
inline std::string t2q_file(ScratchDir const& dir, std::string const& name, int nx, int ny,
                            double dx, double dy, std::vector<double> const& values)
{
  std::string text = "T2Q_DIM 2\nT2Q_VERSION 1\nT2Q_LOCATION 0 0 0\nT2Q_ROTATION 0\n"
                     "T2Q_ORIGIN 0 0\nT2Q_NB_NODES " +
                     std::to_string(nx) + " " + std::to_string(ny) + "\nT2Q_LAGS " +
                     real_to_text(dx) + " " + real_to_text(dy) +
                     "\nT2Q_ORDER +Y +X +Z\nT2Q_NB_VARIABLES 1\nT2Q_VARIABLE_1 Var\n"
                     "T2Q_UNDEFINED_1 NA\nT2Q_VALUES \n";
  for (double v : values) text += (v == QV_UNKNOWN_REAL_VALUE ? "NA" : real_to_text(v)) + "\n";
  return write_text(dir, name, text);
}

// ---------------------------------------------------------------------------------------------
// Simulator read-outs, statistics rows, wells and exports

// A simulator open to its members, made ready by init(true) on the small domain (the other keys
// at their defaults, so a fluvial overbank simulation), age 0, no channel.
inline std::unique_ptr<OpenSimulator> ready_simulator()
{
  auto s = std::make_unique<OpenSimulator>();
  use_small_domain(*s->getParameters());
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// Lays thickness (m) of facies f (its default grain size) on every pillar of s at the age.
inline void lay_everywhere(OpenSimulator& s, unsigned char facies_id, double thickness,
                           QV_age age = 0)
{
  s._domain->deposit_uniform_thickness(thickness, Facies(facies_id, QV_UNKNOWN_REAL_VALUE), age);
}

// Tilts the small domain of s down the flow (+x, 0.01 m per column; every pillar an empty pile)
// and builds a channel down it: the channel of a ready simulation.
inline Channel* channel_down_the_plane(OpenSimulator& s)
{
  for (int j = 0; j < s._domain->getNbNodeY(); ++j) {
    for (int i = 0; i < s._domain->getNbNodeX(); ++i) {
      DepositionSet& pillar = s._domain->getObject(i, j);
      pillar._zbot = pillar._ztop = -0.01 * i;
    }
  }
  std::string error;
  EXPECT_EQ(s._network->create_channel(error), STE_NO_ERROR) << error;
  return s._network->channel();
}

// A vertical core headed at the geographic (x, y) and elevation 0: 1 m of overbank over 2 m of
// point bar (the core keep_well loads).
inline Core well_core(double x, double y)
{
  return stacked_core(0, {{FACIES_OB_ID, 1.0}, {FACIES_PB_ID, 2.0}}, x, y);
}

// The fields of a ";"-separated text, the empty ones (a last one after a final ";") included.
inline std::vector<std::string> split_fields(std::string const& text, char separator = ';')
{
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == separator) {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}
