// The native batch runner tarvo-batch, run as a separate program: its exit status and what it
// prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "GridReal.hpp"
#include "ParameterTable.hpp"
#include "Parameters.hpp"
#include "Topo.hpp"
#include "Tracer.hpp"

namespace {

// The outcome of one run of the program.
struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs tarvo-batch with args in the current directory (no shell: the arguments reach it as
// they are), its standard output and error sent to files of the current directory; with
// address_space (bytes), the program's address space is limited to it (RLIMIT_AS), with
// file_size (bytes), the size of the files it writes (RLIMIT_FSIZE), with data (bytes), its data
// segment (RLIMIT_DATA). bounded: the program's time is bounded by bound_child_time (the limit
// and the alarm outlive the exec) and its address space limited to address_space, or
// BOUNDED_CHILD_MEMORY without one, so that a run that hangs or grows fails the test instead of
// hanging it; under AddressSanitizer, where no address-space limit can be set, the sanitizer's
// own watch ends the program once it holds BOUNDED_BATCH_RESIDENT (hard_rss_limit_mb: a report on
// its standard error and SANITIZER_EXIT_STATUS, a status that is not the batch's).
Outcome run_batch(std::vector<std::string> const& args, rlim_t address_space = 0,
                  bool bounded = false, rlim_t file_size = 0, rlim_t data = 0)
{
  std::vector<std::string> argv_text = {TARVO_BATCH_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  Outcome outcome;
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (address_space != 0) {
      struct rlimit limit;
      ::getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = address_space;
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    if (file_size != 0) {
      const rlimit limit{file_size, file_size};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (data != 0) {
      const rlimit limit{data, data};
      if (::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(126);
    }
    if (bounded) {
      bound_child_time();
      const rlim_t bytes = address_space != 0 ? address_space : BOUNDED_CHILD_MEMORY;
      const rlimit limit{bytes, bytes};
      if (!built_with_address_sanitizer && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
      if (built_with_address_sanitizer) {
        char const* given = std::getenv("ASAN_OPTIONS");
        std::string options = given != nullptr && *given != 0 ? std::string(given) + ":" : "";
        options += "hard_rss_limit_mb=" + std::to_string(BOUNDED_BATCH_RESIDENT >> 20) +
                   ":exitcode=" + std::to_string(SANITIZER_EXIT_STATUS);
        if (::setenv("ASAN_OPTIONS", options.c_str(), 1) != 0) ::_exit(126);
      }
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return outcome;
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  outcome.out = read_file("run.out");
  outcome.err = read_file("run.err");
  return outcome;
}

// The line of out that starts with the Error text start, without its line end ("" when there is
// none).
std::string error_line(std::string const& out, std::string const& start)
{
  std::string lead = traced_line(TL_ERROR, start);
  lead.pop_back();  // its line end
  const std::string::size_type at = out.find(lead);
  if (at == std::string::npos) return std::string();
  return out.substr(at, out.find('\n', at) - at);
}

// Whether text holds an invariant's text, "<expression> failed at [<file>, line: <n>]", that no
// cause follows. The resampling's own check of a segment after the first may end a run whose
// points moved 1e30 m apart, but always with the limit they broke after it (": channel
// resampling: ..."); any other invariant's text is a fault.
bool bare_invariant(std::string const& text)
{
  static const std::string failed = " failed at [";
  static const std::string resampling = "]: channel resampling: ";
  for (std::string::size_type at = text.find(failed); at != std::string::npos;
       at = text.find(failed, at + 1)) {
    const std::string::size_type end = text.find(']', at);
    if (end == std::string::npos || text.compare(end, resampling.size(), resampling) != 0)
      return true;
  }
  return false;
}

}  // namespace

TEST(TarvoBatch, WrongArgumentCount)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  for (std::vector<std::string> const& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.batch", "b.batch"}}) {
    const Outcome outcome = run_batch(args);
    EXPECT_EQ(outcome.status, 64) << args.size();
    EXPECT_EQ(outcome.err, "Usage: tarvo-batch <batch file>\n") << args.size();
    EXPECT_EQ(outcome.out, "") << args.size();
  }
}

TEST(TarvoBatch, ExitsWithTheBatchStatus)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  // A file that does not load: 1.
  const Outcome missing = run_batch({"missing.batch"});
  EXPECT_EQ(missing.status, STE_UNKNOWN_ERROR);
  EXPECT_EQ(missing.err, "");
  EXPECT_NE(missing.out.find("Error opening batch file: missing.batch"), std::string::npos);

  // A sequence that names no parameter: 2.
  write_text(dir, "wrong.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n[NEW_SEQ]\nLAUNCH_IT = 5\n"
             "WRONG_KEY = 1\n");
  const Outcome wrong = run_batch({"wrong.batch"});
  EXPECT_EQ(wrong.status, STE_INIT_ERROR);
  EXPECT_NE(wrong.out.find("Unknown parameter :WRONG_KEY"), std::string::npos);

  // A short draping run on a small grid: 0.
  write_text(dir, "ok.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nTOPO_FILE = t.t2q\n[NEW_SEQ]\n"
             "DOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n"
             "LAUNCH_IT = 20\n");
  const Outcome ok = run_batch({"ok.batch"});
  EXPECT_EQ(ok.status, STE_NO_ERROR) << ok.out;
  EXPECT_NE(ok.out.find("End of batch!"), std::string::npos);

  // A centerline that a second sequence cannot take: 2, at the centerline. Regression: 60 points
  // 100 km upstream were taken (after the warnings "Channel ends still changing after 100
  // passes"), and the batch ended at the next iteration with 1. So were 60 points along the grid
  // but 100 km beside it (a northing of another frame), whose channel then laid nothing on the
  // grid: 841.487 m at y = 100150 and 100160 m, beyond the side margin's outer edge at y = 290 +
  // 60 = 350 m.
  refused_courses(dir.path(""), 150);  // the files
  const std::pair<char const*, char const*> refused[] = {
      {"far60.txt",
       "channel course at iteration 10: 60 points over 6028.94 m: the centerline lies 99940 to "
       "105940 m upstream of the upstream border line"},
      {"beside.txt",
       "channel course at iteration 10: 60 points over 841.487 m: the centerline lies 99800 to "
       "99810 m left of the flow, beyond the outer edge of the side margin"},
  };
  for (auto const& [file, cause] : refused) {
    write_text(dir, "refused.batch",
               std::string("[GLOBAL]\nTOPO_FILE = t.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
                           "DOMAIN_NY = 30\nCHNL_MARGIN = 2\nLAUNCH_IT = 10\n[NEW_SEQ]\n"
                           "NEW_CL_FILE = ") +
                   file + "\nLAUNCH_IT = 5\n");
    const Outcome outcome = run_batch({"refused.batch"});
    EXPECT_EQ(outcome.status, STE_INIT_ERROR) << outcome.out;
    EXPECT_NE(outcome.out.find(std::string("##  ERROR  ## : Simulator::replaceCenterline : ") + cause),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(std::string("##  ERROR  ## : Error replacing centerline from file: ") +
                           file + "\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("Channel ends still changing"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("Iteration 11 :"), std::string::npos) << outcome.out;
  }
}

// An empty batch file has no section to check: it runs nothing, writes nothing and ends with
// "End of batch!" and status 0, as the user's guide says (it said that a batch without an export
// always stops with "Nothing to export"). Once the file has its global section, the export check
// applies.
TEST(TarvoBatch, AnEmptyBatchEndsAtOnceAndOneWithoutAnExportStops)
{
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string out;  // after "Loading batch file: x.batch\n"
  };
  const std::string ended = std::string(TRACE_PREFIX_INFO) + "End of the simulation...\n" +
                            TRACE_PREFIX_INFO + "End of batch!\n";
  const std::string nothing =
      error_prefix + "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, "
                     "HISTO_NZ, T2Q_DZ or EXP_WELL)\n";
  const Case cases[] = {
      {"0 bytes", "", STE_NO_ERROR, ended},
      {"a byte-order mark alone", bom, STE_NO_ERROR, ended},
      {"a byte-order mark and comments", bom + "# nothing yet\r\n\r\n", STE_NO_ERROR, ended},
      {"comments", "# a batch to come\n   # indented\n#\n", STE_NO_ERROR, ended},
      {"blank lines, blanks and tabs", "\n \t \n\r\n\t\n", STE_NO_ERROR, ended},
      {"a global section without an export", "# a batch\n[GLOBAL]\nTRACE_LEVEL = 4\n",
       STE_UNKNOWN_ERROR, nothing},
      {"a sequence without an export", "[GLOBAL]\n[NEW_SEQ]\nLAUNCH_IT = 3\n", STE_UNKNOWN_ERROR,
       nothing},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    CurrentDir cwd(dir);
    write_text(dir, "x.batch", c.text);
    const Outcome outcome = run_batch({"x.batch"}, 0, true);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.out, std::string(TRACE_PREFIX_INFO) + "Loading batch file: x.batch\n" + c.out)
        << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dir.path("")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.err", "run.out", "x.batch"})) << c.name;
  }
}

// An allocation that fails while the batch builds its domain (a program limited to 512 MiB of
// address space, a domain of 4000000 pillars, about 1 GB) ends the batch with the status of a
// failed initialisation and the simulator's message naming the domain, not with a crash.
TEST(TarvoBatch, DomainBeyondTheAddressSpaceEndsWithTheInitStatus)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "large.batch",
             "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n[NEW_SEQ]\nDOMAIN_NX = 2000\n"
             "DOMAIN_NY = 2000\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\nLAUNCH_IT = 1\n");
  const Outcome large = run_batch({"large.batch"}, rlim_t(512) << 20);
  EXPECT_EQ(large.status, STE_INIT_ERROR) << large.out << large.err;
  // Then what the batch was doing, the limit in force (512 MiB) and the memory in use when it
  // failed.
  const std::string lead = "Simulator::init : Not enough memory to build a domain of 2000 x 2000 "
                           "nodes (std::bad_alloc) in sequence #0";
  std::string traced_lead = traced_line(TL_ERROR, lead);
  traced_lead.pop_back();  // its line end
  EXPECT_TRUE(ends_with_address_space_clause(error_line(large.out, lead), "512.0", traced_lead))
      << large.out;
  EXPECT_EQ(large.err, "");
}

// Runs that meet a limit of the deposit record, with the keys of the reports that found them:
// each ends with the status of a failed sequence (1) and the error "Simulator::run : <what was
// laid or resampled, where, the value, the limit>; driven by <the keys with their values>",
// never an invariant's "failed at [" (regression: the first three ended on "channel erosion at
// node (39, 6): 699993 m <= 100000 m failed at [...]" and "length <= 1000000. failed at
// [...]"; the drapes grew without bound, 138 MB per iteration, and ended on std::bad_alloc
// under a limit). Each run is bounded (time, and address space where the build allows: 48 MiB
// for the drapes' rows, whose budget is that limit less what the program holds; the budget lets
// the pillars take nearly all of it, so a small one keeps the runs short).
//   incision: AG_TYPE 4 lowers the channel by 99999 m every iteration;
//   lags of 50 to 52.6 km across 20 nodes along the flow: the domain measures 950 to 1000 km, the
//   start check lets it through, the meandering channel outgrows 1e6 m;
//   drapes of 99999 m, 39216 units per pillar and drape, on 40 × 30 nodes.
// A limit met on the way down to an erosive upper limit, or on ground that an input shaped,
// names that input (regression: the erosion down to ZUL_TOPO -200000 ended the run as a limit
// reached, 0 iterations and exit 0, named "the imported surface"; a channel erosion of 1e23 m
// after TECTO_FILE lifted the plain by 1e20 m per iteration named the overbank keys, and so did
// one of 180000 m across a ridge of NEW_TOPO):
//   ZUL_TOPO -200000 and ZUL_FILE at -200000 m with ZUL_TYPE 2: 0 − (−200000) = 200000 m;
//   rates of 1e20 m per iteration, 1000 · 1e20 = 1e23 m at iteration 1000 (aggradation events
//   of their default clock, so that 2001 iterations stay short);
//   a ridge at +90000 m over rows 14 and 15, −90000 m elsewhere: 180000 m of relief.
TEST(TarvoBatch, LimitsOfTheRecordMetDuringARunEndItWithTheirKeys)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string order = "+Y +X +Z";
  ASSERT_TRUE(Topo(10, 10, 40, 30, 0, 0, -200000).write("low.t2q", nullptr, GFF_T2Q, order));
  ASSERT_TRUE(Topo(10, 10, 40, 30, 0, 0, 1e20).write("k.t2q", nullptr, GFF_T2Q, order));
  Topo ridge(10, 10, 40, 30, 0, 0, -90000);
  for (int i = 0; i < 40; ++i)
    for (int j : {14, 15}) ridge.set_at(i, j, 90000);
  ASSERT_TRUE(ridge.write("ridge.t2q", nullptr, GFF_T2Q, order));
  struct Case {
    const char* name;
    std::string keys;
    bool memory;  // needs the address-space limit
    std::string head;
    std::string tail;
    int iterations;    // LAUNCH_IT
    std::string also;  // a warning traced before the error, when there is one
  };
  const std::string incision = "AG_TYPE = 4\nAG_OB_DIST = 0\nAG_OB_CONST = 99999\n";
  const std::string drapes = "AG_TYPE = 1\nAG_OB_CONST = 99999\n";
  const std::string channel = "channel resampling: the channel measures ";
  const std::string longer = ", more than the 1e+06 m a channel may be; driven by DOMAIN_DX ";
  const std::string across = ", DOMAIN_DY 10, DOMAIN_NX 20, DOMAIN_NY 20, CHNL_WIDTH 30, "
                             "CHNL_MARGIN 12\n";
  const Case cases[] = {
      {"incision of 99999 m", "DOMAIN_NX = 40\nDOMAIN_NY = 30\n" + incision, false,
       "channel erosion at node (",
       " m in one erosion, more than the 100000 m one erosion may remove; driven by AG_TYPE 4, "
       "AG_OB_DIST 0, AG_OB_CONST 99999, AG_EP_DIST 0, AG_EP_CONST 0.1, CHNL_MAX_DEPTH 3, "
       "DOMAIN_ZREF 0\n", 1000, ""},
      {"lags of 50000 m", "DOMAIN_DX = 50000\n", false, channel, longer + "50000" + across, 1000,
       ""},
      {"lags of 52631 m", "DOMAIN_DX = 52631\n", false, channel, longer + "52631" + across, 1000,
       ""},
      {"constant drapes", "DOMAIN_NX = 40\nDOMAIN_NY = 30\n" + drapes + "AG_OB_DIST = 0\n", true,
       "draping deposit at node (",
       "; driven by AG_TYPE 1, AG_OB_DIST 0, AG_OB_CONST 99999, AG_OB_FREQ 1, AG_OB_PERIOD 1\n",
       1000, ""},
      {"uniform drapes", "DOMAIN_NX = 40\nDOMAIN_NY = 30\nAG_TYPE = 1\nAG_OB_DIST = 1\n"
       "AG_OB_MIN = 99999\n", true, "draping deposit at node (",
       "; driven by AG_TYPE 1, AG_OB_DIST 1, AG_OB_MIN 99999, AG_OB_MAX 0.13, AG_OB_FREQ 1, "
       "AG_OB_PERIOD 1\n", 1000, ""},
      {"erosive limit ZUL_TOPO",
       "DOMAIN_NX = 40\nDOMAIN_NY = 30\nZUL_TOPO = -200000\nZUL_TYPE = 2\n", false,
       "topography erosion at node (0, 0): ",
       "200000 m in one erosion, more than the 100000 m one erosion may remove; driven by "
       "ZUL_TOPO -200000, ZUL_TYPE 2\n",
       1000, "Cannot erode down to upper limit surface"},
      {"erosive limit ZUL_FILE",
       "DOMAIN_NX = 40\nDOMAIN_NY = 30\nZUL_FILE = low.t2q\nZUL_TYPE = 2\n", false,
       "topography erosion at node (0, 0): ",
       "200000 m in one erosion, more than the 100000 m one erosion may remove; driven by "
       "ZUL_FILE low.t2q, ZUL_TYPE 2\n",
       1000, "Cannot erode down to upper limit surface"},
      {"tectonic map of 1e20 m per iteration",
       "DOMAIN_NX = 40\nDOMAIN_NY = 30\nAG_OB_FREQ = 2\nTECTO_FILE = k.t2q\n", false,
       "channel erosion at node (",
       "; driven by TECTO_FILE k.t2q (rates up to 1e+20 m per iteration, 1e+23 m of deformation "
       "so far)\n",
       2001, ""},
      {"a ridge of 180000 m",
       "DOMAIN_NX = 40\nDOMAIN_NY = 30\nNEW_TOPO = ridge.t2q\nNEW_TOPO_MODE = 1\n", false,
       "channel erosion at node (",
       "; driven by NEW_TOPO ridge.t2q, NEW_TOPO_MODE 1 (a relief of 180000 m)\n", 1000, ""},
  };
  for (Case const& c : cases) {
    if (c.memory && built_with_address_sanitizer) continue;  // the limit and ASan conflict
    write_text(dir, "limit.batch",
               "[GLOBAL]\nTOPO_FILE = t.t2q\n[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\n"
               "DOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_OB_FREQ = 1\nAG_OB_PERIOD = 1\n" +
                   c.keys + "LAUNCH_IT = " + std::to_string(c.iterations) + "\n");
    const Outcome run = run_batch({"limit.batch"}, c.memory ? rlim_t(48) << 20 : 0, true);
    EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << c.name << ": " << run.out << run.err;
    std::string lead = traced_line(TL_ERROR, "Simulator::run : " + c.head);
    lead.pop_back();  // its line end
    const std::string::size_type at = run.out.find(lead);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << run.out;
    const std::string::size_type end = run.out.find('\n', at);
    ASSERT_NE(end, std::string::npos) << c.name;
    const std::string line = run.out.substr(at, end + 1 - at);
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), c.tail.size())), c.tail)
        << c.name << ": " << line;
    if (!c.also.empty()) {
      EXPECT_LT(run.out.find(traced_line(TL_WARNING, c.also)), at) << c.name << ": " << run.out;
    }
    if (c.memory) {
      EXPECT_NE(line.find("the pillars' units would need up to "), std::string::npos) << line;
    }
    EXPECT_EQ(run.out.find("failed at ["), std::string::npos) << c.name << ": " << run.out;
    EXPECT_EQ(run.out.find("bad_alloc"), std::string::npos) << c.name << ": " << run.out;
    EXPECT_EQ(run.err, "") << c.name;
  }
}

// A velocity perturbation of any finite size moves the channel and the run goes on; the channel's
// length limit met after its points moved by one names what moved them. Regressions: the river
// below (a flow of 23 m/s on its slope of 0.029) stopped at iteration 0 on "velocity perturbation
// at point 134 of 778: 24263.1 m/s, more than 1000 times the flow's velocity (22.9564 m/s); it
// grows from point to point where ... exceeds 2 (here ... = 0.169793) ...", a bound of our own
// (the run completes without it) with a cause that did not hold; a scour factor of 0.03, whose
// every step amplifies the perturbation, moved the points 1e30 m apart and ended on the bare
// "ds >= 0. && ds < QV_MAX_REAL_VALUE failed at [...]", the resampling's own check of a segment
// after the first, which now stands with the length limit and its drivers after it; with 0.05
// the length limit named the domain's keys only. Bounded in time and memory.
TEST(TarvoBatch, LargeVelocityPerturbationsRunOnAndTheLengthLimitNamesTheirDrivers)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  struct Case {
    const char* name;
    std::string batch;
    std::vector<std::string> pieces;  // of the first error line, in order; none: it completes
  };
  const std::string grid = "[GLOBAL]\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
                           "DOMAIN_NY = 30\nLAUNCH_IT = 20\n";
  const std::vector<std::string> length = {
      "Simulator::run : channel resampling: the channel measures ",
      " m a channel may be; driven by DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 40, DOMAIN_NY 30, "
      "CHNL_WIDTH 30, CHNL_MARGIN 12; its points move by their velocity perturbation times the "
      "erodibility, which reaches ",
      " times the flow's velocity there, ",
      "; it grows from point to point where twice the friction over the flow's depth times the "
      "spacing exceeds 2: at "};
  // Points 1e30 m apart after the first segment: the resampling's check of the segment, then the
  // same limit as its cause.
  std::vector<std::string> segment = length;
  segment.front() = "channel resampling: the channel measures ";
  segment.insert(segment.begin(),
                 "Simulator::run : ds >= 0. && ds < QV_MAX_REAL_VALUE failed at "
                 "[src/kernel/Channel.cpp, line: ");
  auto with = [](std::vector<std::string> pieces, std::string const& last) {
    pieces.push_back(last);
    return pieces;
  };
  const Case cases[] = {
      {"a river of slope 0.029 on the default grid",
       "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nCHNL_WIDTH = 328.331\n"
       "CHNL_MAX_DEPTH = 1.0952\nCHNL_WAVELENGTH = 5712.9\nDOMAIN_SLOPE = 0.0294303\n"
       "LAUNCH_IT = 20\n",
       {}},
      {"a scour factor of 0.05", grid + "SCOUR_FACTOR = 0.05\n",
       with(length, "; driven by SCOUR_FACTOR 0.05, CHNL_WAVELENGTH 375, CHNL_MAX_DEPTH 3, "
                    "CHNL_WIDTH 30, EROD_COEF 4e-08")},
      {"a scour factor of 0.03", grid + "SCOUR_FACTOR = 0.03\n",
       with(segment, "; driven by SCOUR_FACTOR 0.03, CHNL_WAVELENGTH 375, CHNL_MAX_DEPTH 3, "
                     "CHNL_WIDTH 30, EROD_COEF 4e-08")},
  };
  for (Case const& c : cases) {
    write_text("a.batch", c.batch);
    const Outcome run = run_batch({"a.batch"}, 0, true);
    EXPECT_FALSE(bare_invariant(run.out)) << c.name << "\n" << run.out;
    const std::string line = error_line(run.out, "Simulator::run : ");
    if (c.pieces.empty()) {
      EXPECT_EQ(run.status, STE_NO_ERROR) << c.name << "\n" << run.out << run.err;
      EXPECT_EQ(line, "") << c.name;  // the consistency findings alone, FORCE_SIMU going on
      EXPECT_NE(run.out.find("End of batch!"), std::string::npos) << c.name << "\n" << run.out;
      EXPECT_FALSE(read_file("topo.t2q").empty()) << c.name;
      continue;
    }
    EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << c.name << "\n" << run.out << run.err;
    ASSERT_NE(line, "") << c.name << "\n" << run.out;
    std::size_t at = 0;
    for (std::string const& piece : c.pieces) {
      at = line.find(piece, at);
      ASSERT_NE(at, std::string::npos) << c.name << ": \"" << piece << "\" in " << line;
      at += piece.size();
    }
    EXPECT_EQ(at, line.size()) << c.name << ": " << line;
  }
}

// Regression: FRICTION_COEFF 0.00001 or 0.00004, SCOUR_FACTOR 3e10 or 1e-20, documented as
// "> 0", gave the flow of a new channel a velocity of 0: "Friction coefficient cannot be
// negative or null" four times, then exit 1 on "Simulator::run : p1 > 0. failed at [...]". The
// keys decide it before any iteration: the sequence start refuses them (exit 6, also with
// FORCE_SIMU) with the key, its value, the friction the flow would take and the bound, the
// velocity relation's own line still traced by the forecasts. On the 40 x 30 river of the fault
// (CHNL_MAX_DEPTH 3: flow depth he 2 m; CHNL_WAVELENGTH 375), cf = 2π·he/(β′·wl) kept to 4
// decimals, 0 below 5e-05:
//   FRICTION_COEFF 1e-05 × 10000 = 0.1 and 4e-05 × 10000 = 0.4 round to 0; 5e-05 × 10000 = 0.5
//     rounds to 1 (halves away from zero), 0.0001: the smallest setting that runs;
//   SCOUR_FACTOR 3e10: β′ = √(4·√(1.5e10 + 1) − 4) = √(4 × 122474.487 − 4) = 699.924, cf =
//     12.5663706 / (699.924 × 375) = 4.78771e-05 → 0; 1e4: β′ = √(4·√5001 − 4) = 16.6994, cf =
//     0.0020067 → 0.002, runs;
//   SCOUR_FACTOR 1e-20: 1 + 0.5e-20 is 1 in doubles, β′ = 0, an infinite friction;
//   CHNL_WAVELENGTH 1e6 (out of range, FORCE_SIMU): β′ = 2.11785, cf = 12.5663706 / (2.11785 ×
//     1e6) = 5.93356e-06 → 0;
//   turbidite (he 40 m, wl 4000) SCOUR_FACTOR 3.12e11: β′ = √(4·√(1.56e11 + 1) − 4) = 1256.93,
//     cf = 251.327412 / (1256.93 × 4000) = 4.99884e-05 → 0.
// Figures that showed no fault (regressions):
//   SCOUR_FACTOR 25220408330.54261 (the bound): √(12610204166.271305) = 112295.16537354271,
//     β′ = 670.2064320000002, cf = 12.5663706 / (670.206432 × 375) = 4.999999999999999e-05 → 0,
//     written "5e-05" to 15 digits, the bound itself: now with the 16 that show it below;
//   DOMAIN_SLOPE -0.002 (FORCE_SIMU): u0² = −0.002 × (2 × 9.81) / 0.0158 = −2.48354 m²/s², whose
//     root was written "-nan": now the negative number it is;
//   turbidite SED_LOAD_MEAN 0.02 and DOMAIN_SLOPE 0 (FORCE_SIMU): the gravity takes the key
//     default 0.1 whatever the key holds, g′ = 0.1 × 1.65 × 9.81 = 1.61865 m/s², u0 = 0; the text
//     named "SED_LOAD_MEAN 0.1", a value not given: now where the 0.1 comes from;
//   turbidite CONCENTRATION 1e308: g′ = 1e308 × 1.65 × 9.81 = 1.61865e309, beyond the largest
//     number, was written "inf", and the velocity "inf m/s": now the product that overflows, and
//     the velocity that cannot be computed from it;
//   turbidite CONCENTRATION -0.1 and DOMAIN_SLOPE 0 (FORCE_SIMU): the sequence applies a
//     concentration only above 0, the gravity takes the default 0.1, 1.61865 m/s²; the text said
//     "not set": now the value given, not used; a second sequence's CONCENTRATION 0 keeps the
//     first one's 0.02 (g′ = 0.02 × 1.65 × 9.81 = 0.32373), which the text names (its channel
//     of 50 m: cf = 2π × 50 / (2.11785 × 4000) = 314.159 / 8471.4 = 0.0370847 → 0.0371);
//   DOMAIN_SLOPE -0 (FORCE_SIMU): u0 = √(−0 × 19.62 / 0.0158) = −0, written "-0 m/s": now 0 m/s,
//     the slope named as set;
//   turbidite CONCENTRATION 1e307 and DOMAIN_SLOPE -0.002 (FORCE_SIMU): u0² = −0.002 × (40 ×
//     1.61865e308) / 0.0297, 40 × 1.61865e308 = 6.4746e309 beyond the largest number; river
//     DOMAIN_SLOPE -1e306 under FRICTION_COEFF 0.01 (FORCE_SIMU): u0² = −1e306 × 19.62 / 0.01 =
//     −1.962e309. Both were written "s he g' / cf = -inf m2/s2": now the factors, below the
//     lowest number, and still "the square root of a negative number".
// No refusal writes "inf", "nan" or "-0 m/s".
// A later sequence that keeps its channel at its size keeps the flow it has (the run completes,
// as it did); one that lowers it sets it up from the keys at its start: refused; an avulsion
// during the run that sets a new channel up from them stops the run with the same text, exit 1.
TEST(TarvoBatch, FlowsWithoutVelocityAreRefusedWithTheirKeys)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  struct Case {
    const char* name;
    std::string batch;
    int status;
    std::string error;  // the first error of the refusal, without its level prefix; "": none
  };
  const std::string river = "[GLOBAL]\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
                            "DOMAIN_NY = 30\nLAUNCH_IT = 20\n";
  const std::string turbidite_sequence = "[NEW_SEQ]\nDOMAIN_NX = 40\nDOMAIN_NY = 30\n"
                                         "DOMAIN_DX = 100\nDOMAIN_DY = 100\nLAUNCH_IT = 20\n";
  const std::string turbidite =
      "[GLOBAL]\nUSE_TURBIDITE = 1\nTOPO_FILE = topo.t2q\n" + turbidite_sequence;
  const std::string forced_turbidite =
      "[GLOBAL]\nFORCE_SIMU = 1\nUSE_TURBIDITE = 1\nTOPO_FILE = topo.t2q\n" + turbidite_sequence;
  const std::string start = "Simulator::newSequence : ";
  using flow_text::null;
  using flow_text::scoured;
  const std::string kept = " gives the flow a friction coefficient of 0" + flow_text::kept +
                           "set FRICTION_COEFF to 5e-05 or more";
  const Case cases[] = {
      {"FRICTION_COEFF 0.00001", river + "FRICTION_COEFF = 0.00001\n", STE_CONSISTENCY_ERROR,
       start + null + "FRICTION_COEFF 1e-05" + kept},
      {"FRICTION_COEFF 0.00004", river + "FRICTION_COEFF = 0.00004\n", STE_CONSISTENCY_ERROR,
       start + null + "FRICTION_COEFF 4e-05" + kept},
      {"FRICTION_COEFF 0.00005", river + "FRICTION_COEFF = 0.00005\n", STE_NO_ERROR, ""},
      {"SCOUR_FACTOR 3e10", river + "SCOUR_FACTOR = 3e10\n", STE_CONSISTENCY_ERROR,
       start + null +
           "SCOUR_FACTOR 3e+10, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give the flow a "
           "friction coefficient of 4.78771e-05 (2 pi x the flow depth 2 m / (beta' 699.924 x the "
           "wavelength 375 m)),"
           + scoured},
      {"SCOUR_FACTOR 1e-20", river + "SCOUR_FACTOR = 1e-20\n", STE_CONSISTENCY_ERROR,
       start + "SCOUR_FACTOR 1e-20" + flow_text::infinite_scour},
      {"SCOUR_FACTOR 1e4", river + "SCOUR_FACTOR = 1e4\n", STE_NO_ERROR, ""},
      {"CHNL_WAVELENGTH 1e6 with FORCE_SIMU",
       "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
       "DOMAIN_NY = 30\nLAUNCH_IT = 20\nCHNL_WAVELENGTH = 1e6\n",
       STE_CONSISTENCY_ERROR,
       start + null +
           "SCOUR_FACTOR not set (7), CHNL_WAVELENGTH 1e+06 m and CHNL_MAX_DEPTH 3 m give the flow "
           "a friction coefficient of 5.93356e-06 (2 pi x the flow depth 2 m / (beta' 2.11785 x "
           "the wavelength 1e+06 m)),"
           + scoured},
      {"turbidite SCOUR_FACTOR 3.12e11",
       "[GLOBAL]\nUSE_TURBIDITE = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
       "DOMAIN_NY = 30\nDOMAIN_DX = 100\nDOMAIN_DY = 100\nLAUNCH_IT = 20\n"
       "SCOUR_FACTOR = 3.12e11\n",
       STE_CONSISTENCY_ERROR,
       start + null +
           "SCOUR_FACTOR 3.12e+11, CHNL_WAVELENGTH 4000 m and CHNL_MAX_DEPTH 40 m give the flow a "
           "friction coefficient of 4.99884e-05 (2 pi x the flow depth 40 m / (beta' 1256.93 x "
           "the wavelength 4000 m)),"
           + scoured},
      {"SCOUR_FACTOR at the bound", river + "SCOUR_FACTOR = 25220408330.54261\n",
       STE_CONSISTENCY_ERROR,
       start + null +
           "SCOUR_FACTOR 25220408330.54261, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give the "
           "flow a friction coefficient of 4.999999999999999e-05 (2 pi x the flow depth 2 m / "
           "(beta' 670.206 x the wavelength 375 m)),"
           + scoured},
      {"DOMAIN_SLOPE -0.002 with FORCE_SIMU",
       "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
       "DOMAIN_NY = 30\nLAUNCH_IT = 20\nDOMAIN_SLOPE = -0.002\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, "
           "s he g' / cf = -2.48354 m2/s2, where it must be above 0 and finite: the slope s "
           "-0.002 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), the gravity g' "
           "9.81 m/s2, the friction coefficient cf 0.0158; set DOMAIN_SLOPE above 0"},
      {"turbidite SED_LOAD_MEAN 0.02 and DOMAIN_SLOPE 0 with FORCE_SIMU",
       "[GLOBAL]\nFORCE_SIMU = 1\nUSE_TURBIDITE = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\n"
       "DOMAIN_NX = 40\nDOMAIN_NY = 30\nDOMAIN_DX = 100\nDOMAIN_DY = 100\nLAUNCH_IT = 20\n"
       "SED_LOAD_MEAN = 0.02\nDOMAIN_SLOPE = 0\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
           "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), "
           "the reduced gravity g' 1.61865 m/s2 (CONCENTRATION not set: the default 0.1 of "
           "SED_LOAD_MEAN), the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0"},
      {"turbidite CONCENTRATION 1e308", turbidite + "CONCENTRATION = 1e308\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be the square root of s he g' / cf, "
           "which cannot be computed as g' overflows, where it must be above 0 and finite: the "
           "slope s 0.005 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), the "
           "reduced gravity g' overflows: c R g = 1e+308 x 1.65 x 9.81, beyond 1.79769e+308 m/s2 "
           "(CONCENTRATION 1e+308), the friction coefficient cf 0.0297; reduce CONCENTRATION"},
      {"turbidite CONCENTRATION 1e307 and DOMAIN_SLOPE -0.002 with FORCE_SIMU",
       forced_turbidite + "CONCENTRATION = 1e307\nDOMAIN_SLOPE = -0.002\n", STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, "
           "s he g' / cf = -0.002 x 40 x 1.61865e+308 / 0.0297, beyond -1.79769e+308 m2/s2, "
           "where it must be above 0 and finite: the slope s -0.002 (DOMAIN_SLOPE), the flow "
           "depth he 40 m (CHNL_MAX_DEPTH 40 m), the reduced gravity g' 1.61865e+308 m/s2 "
           "(CONCENTRATION 1e+307), the friction coefficient cf 0.0297; set DOMAIN_SLOPE above 0"},
      {"DOMAIN_SLOPE -1e306 and FRICTION_COEFF 0.01 with FORCE_SIMU",
       "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
       "DOMAIN_NY = 30\nLAUNCH_IT = 20\nDOMAIN_SLOPE = -1e306\nFRICTION_COEFF = 0.01\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be the square root of a negative number, "
           "s he g' / cf = -1e+306 x 2 x 9.81 / 0.01, beyond -1.79769e+308 m2/s2, where it must "
           "be above 0 and finite: the slope s -1e+306 (DOMAIN_SLOPE), the flow depth he 2 m "
           "(CHNL_MAX_DEPTH 3 m), the gravity g' 9.81 m/s2, the friction coefficient cf 0.01; set "
           "DOMAIN_SLOPE above 0"},
      {"turbidite CONCENTRATION -0.1 and DOMAIN_SLOPE 0 with FORCE_SIMU",
       forced_turbidite + "CONCENTRATION = -0.1\nDOMAIN_SLOPE = 0\n", STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
           "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 40 m (CHNL_MAX_DEPTH 40 m), "
           "the reduced gravity g' 1.61865 m/s2 (CONCENTRATION -0.1, not above 0 and so not "
           "used: the default 0.1 of SED_LOAD_MEAN), the friction coefficient cf 0.0297; set "
           "DOMAIN_SLOPE above 0"},
      {"a second sequence's CONCENTRATION 0 after 0.02",
       forced_turbidite + "CONCENTRATION = 0.02\n[NEW_SEQ]\nLAUNCH_IT = 20\n"
                          "CHNL_MAX_DEPTH = 50\nCONCENTRATION = 0\nDOMAIN_SLOPE = 0\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
           "finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 50 m (CHNL_MAX_DEPTH 50 m), "
           "the reduced gravity g' 0.32373 m/s2 (CONCENTRATION 0.02), the friction coefficient "
           "cf 0.0371; set DOMAIN_SLOPE above 0"},
      {"DOMAIN_SLOPE -0 with FORCE_SIMU",
       "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
       "DOMAIN_NY = 30\nLAUNCH_IT = 20\nDOMAIN_SLOPE = -0\n",
       STE_CONSISTENCY_ERROR,
       start +
           "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be above 0 and "
           "finite: the slope s -0 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH 3 m), "
           "the gravity g' 9.81 m/s2, the friction coefficient cf 0.0158; set DOMAIN_SLOPE above "
           "0"},
      {"a second sequence that keeps its channel",
       river + "[NEW_SEQ]\nLAUNCH_IT = 20\nFRICTION_COEFF = 0.00001\n", STE_NO_ERROR, ""},
      {"a second sequence that lowers its channel",
       river + "[NEW_SEQ]\nLAUNCH_IT = 20\nCHNL_MAX_DEPTH = 4\nFRICTION_COEFF = 0.00001\n",
       STE_CONSISTENCY_ERROR,
       start + null + "FRICTION_COEFF 1e-05" + kept},
      {"a regional avulsion during the run",
       river + "[NEW_SEQ]\nLAUNCH_IT = 20\nAV_REG_FREQ = 1\nAV_REG_PERIOD = 5\n"
               "FRICTION_COEFF = 0.00001\n",
       STE_UNKNOWN_ERROR, "Simulator::run : " + null + "FRICTION_COEFF 1e-05" + kept},
  };
  for (Case const& c : cases) {
    write_text("a.batch", c.batch);
    const Outcome run = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out << run.err;
    EXPECT_EQ(run.out.find("failed at ["), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(run.err, "") << c.name;
    if (c.error.empty()) {
      EXPECT_NE(run.out.find("End of batch!"), std::string::npos) << c.name << "\n" << run.out;
      continue;
    }
    const std::string head = c.error.substr(0, c.error.find(" : ") + 3);
    std::string expected = traced_line(TL_ERROR, c.error);
    expected.pop_back();  // its line end
    EXPECT_EQ(error_line(run.out, head), expected) << c.name << "\n" << run.out;
    EXPECT_EQ(flow_text::unwritable_figure(error_line(run.out, head)), "") << c.name;
    if (c.status == STE_CONSISTENCY_ERROR) {
      EXPECT_NE(run.out.find(traced_line(
                    TL_ERROR, "Problem with simulator action: New Sequence Preparation")),
                std::string::npos)
          << c.name << "\n" << run.out;
    }
  }
  // The velocity relation's own text stays where it is traced: the forecasts before the run.
  write_text("a.batch", river + "FRICTION_COEFF = 0.00001\n");
  const Outcome forecast = run_batch({"a.batch"}, 0, true);
  const std::string relation =
      traced_line(TL_ERROR, "Friction coefficient cannot be negative or null");
  const std::string::size_type first = forecast.out.find(relation);
  EXPECT_NE(first, std::string::npos) << forecast.out;
  EXPECT_LT(first, forecast.out.find("Simulator::newSequence : ")) << forecast.out;
}

// The memory budget counts what the run holds: the pillars' buffers (3 B a unit slot) and the one
// a deposit grows, and what the process holds as read near the budget. (Regression: every slot
// counted twice and the growing buffer twice more stopped runs that fit, at a third of what the
// process held.) Drapes of 9999 m, 3922 units per pillar and iteration, on 20 × 20 nodes, under
// an address space of 128 MiB: after 16 iterations each buffer holds 62752 units in 65536 slots,
// 400 × 196608 B = 75 MiB, and the run completes (the old count, 6 B a slot and the growing buffer
// doubled, stopped it at the doubling of age 9: 6 × 400 × 65536 B = 150 MiB). The 17th iteration
// outgrows them (66674 units): 400 buffers of 131072 slots, 150 MiB, do not fit, and a longer run
// stops there on the budget's message, not on an allocation that fails. Bounded in time and
// memory.
TEST(TarvoBatch, DrapesWithinTheAddressSpaceRunAndBeyondItStopOnTheBudget)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string head =
      "[GLOBAL]\nSTATS_IT = 5\nSTATS_FILE = s.csv\n[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\n"
      "DOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\nAG_OB_DIST = 0\nAG_OB_CONST = 9999\n"
      "AG_OB_FREQ = 1\nAG_OB_PERIOD = 1\nSIM_SEED = 9\n";
  const rlim_t address_space = rlim_t(128) << 20;
  write_text(dir, "fits.batch", head + "LAUNCH_IT = 16\n");
  const Outcome fits = run_batch({"fits.batch"}, address_space, true);
  EXPECT_EQ(fits.status, STE_NO_ERROR) << fits.out << fits.err;
  EXPECT_NE(fits.out.find("End of batch!"), std::string::npos) << fits.out;

  write_text(dir, "beyond.batch", head + "LAUNCH_IT = 100\n");
  const Outcome beyond = run_batch({"beyond.batch"}, address_space, true);
  EXPECT_EQ(beyond.status, STE_UNKNOWN_ERROR) << beyond.out << beyond.err;
  const std::string line = error_line(beyond.out, "Simulator::run : draping deposit at node (");
  ASSERT_NE(line, "") << beyond.out;
  for (const char* part :
       {") at age 17: the pillars' units would need up to ", " MiB the run may take (the "
        "address-space limit (RLIMIT_AS) of 128.0 MiB less ", " MiB in use at initialisation "
        "and 1.0 MiB kept for what the budget does not count); they grew by 4.5 MiB in iteration "
        "16; driven by AG_TYPE 1, AG_OB_DIST 0, AG_OB_CONST "
        "9999, AG_OB_FREQ 1, AG_OB_PERIOD 1"})
    EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
  EXPECT_EQ(beyond.out.find("bad_alloc"), std::string::npos) << beyond.out;
  EXPECT_EQ(beyond.err, "");
}

// The budget keeps a margin for what it does not count (the allocator's own steps beyond each
// request, a pile's buffer doubled several times in one deposit, the refusal's message), so that
// under any limit a run stops on the budget's message before an allocation fails. Drapes of
// 99999 m on 40 × 30 nodes, under address-space limits (ulimit -v) from 44 to 52 MiB and under
// data-segment limits (ulimit -d) from 36 to 44 MiB, every 512 KiB: each run stops at its first
// drape on the budget's message naming its limit. (Regression: without the margin, one limit in
// six ended on "Simulator::run : Not enough memory (std::bad_alloc)" in a plain build and in a
// unity build alike, where the budget had admitted a growth with less than the allocator's 132
// KiB heap step left; and the budget read RLIMIT_AS only, so that under ulimit -d every such run
// ended so.) Bounded in time and memory.
TEST(TarvoBatch, DrapesUnderAnyLimitStopOnTheBudgetNotTheAllocator)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "drapes.batch",
             "[GLOBAL]\nSTATS_IT = 5\nSTATS_FILE = s.csv\n[NEW_SEQ]\nDOMAIN_NX = 40\n"
             "DOMAIN_NY = 30\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\nAG_OB_DIST = 0\n"
             "AG_OB_CONST = 99999\nAG_OB_FREQ = 1\nAG_OB_PERIOD = 1\nLAUNCH_IT = 1000\n");
  struct Limit {
    const char* name;
    rlim_t from_kib;
    bool data;  // RLIMIT_DATA, else RLIMIT_AS
  };
  const Limit limits[] = {{"the address-space limit (RLIMIT_AS)", 44 << 10, false},
                          {"the data-segment limit (RLIMIT_DATA)", 36 << 10, true}};
  for (Limit const& limit : limits) {
    for (rlim_t kib = limit.from_kib; kib <= limit.from_kib + (8 << 10); kib += 512) {
      const rlim_t bytes = kib << 10;
      const Outcome run = run_batch({"drapes.batch"}, limit.data ? 0 : bytes, true, 0,
                                    limit.data ? bytes : 0);
      const std::string at = std::string(limit.name) + " of " + std::to_string(kib) + " KiB";
      EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << at << "\n" << run.out << run.err;
      const std::string line =
          error_line(run.out, "Simulator::run : draping deposit at node (");
      EXPECT_NE(line.find(") at age 1: the pillars' units would need up to "), std::string::npos)
          << at << "\n" << run.out;
      EXPECT_NE(line.find(" the run may take (" + std::string(limit.name) + " of "),
                std::string::npos)
          << at << "\n" << line;
      EXPECT_NE(line.find(" in use at initialisation and 1.0 MiB kept for what the budget does "
                          "not count); they grew by "),
                std::string::npos)
          << at << "\n" << line;
      EXPECT_EQ(run.out.find("bad_alloc"), std::string::npos) << at << "\n" << run.out;
      EXPECT_EQ(run.err, "") << at;
    }
  }
}

// A plain of 150 × 120 nodes flooded every iteration, with a block, a histogram and statistics
// (about 38 MiB of address space at its peak), under address-space limits from 18 to 23 MiB,
// about half its peak: each run stops during its iterations on the budget's message, with what
// it would need, the limit and the keys, whichever store meets the limit first (a flood's
// deposits, its map, a levee breach's steepest-path search). (Regression: they ended on
// "Simulator::run : Not enough memory (std::bad_alloc)": a deposit admitted within the
// allocator's heap step of the limit, or a breach's route grid, which nothing counted.) Bounded
// in time and memory.
TEST(TarvoBatch, AFloodedPlainUnderHalfItsPeakStopsOnTheBudget)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "floods.batch",
             "[GLOBAL]\nT2Q_DZ = 0.25\nT2Q_FACIES = 1\nT2Q_AGE = 1\nHISTO_DZ = 0.2\n"
             "STATS_IT = 10\nSTATS_FILE = s.csv\n[NEW_SEQ]\nDOMAIN_NX = 150\nDOMAIN_NY = 120\n"
             "AG_OB_FREQ = 1\nAG_OB_PERIOD = 1\nSIM_SEED = 5\nLAUNCH_IT = 100\n");
  for (int mib = 18; mib <= 23; ++mib) {
    const Outcome run = run_batch({"floods.batch"}, rlim_t(mib) << 20, true);
    const std::string at = std::to_string(mib);
    EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << at << " MiB\n" << run.out << run.err;
    const std::string line = error_line(run.out, "Simulator::run : ");
    const std::string parts[] = {
        " would need up to ",
        " may take (the address-space limit (RLIMIT_AS) of " + at + ".0 MiB less ",
        " in use at initialisation and 1.0 MiB kept for what the budget does not count); ",
        "; driven by "};
    for (const std::string& part : parts)
      EXPECT_NE(line.find(part), std::string::npos) << at << ": " << part << "\n" << run.out;
    EXPECT_EQ(run.out.find("bad_alloc"), std::string::npos) << at << "\n" << run.out;
    EXPECT_EQ(run.err, "") << at;
  }
}

namespace {

// A run stopped by a store of the channel's beyond the budget under an address space of limit
// MiB: exit 1 on "Simulator::run : <what>: the run would need up to <need>, more than the
// <budget> it may take (the address-space limit …); driven by <keys>", no failed allocation,
// nothing on stderr. what is a regular expression of the store's text: a store sized by the
// run's own course gives its figures in a form, not as numbers. The need and the budget are the
// process's own figures: their relation is checked (the need above the budget, as
// SystemMemory::in_units_apart tells them apart).
void expect_budget_refusal(Outcome const& run, std::string const& what, int limit,
                           std::string const& keys)
{
  EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << run.out << run.err;
  const std::string line = error_line(run.out, "Simulator::run : ");
  ASSERT_NE(line, "") << run.out;
  const std::string::size_type need = line.find(": the run would need up to ");
  ASSERT_NE(need, std::string::npos) << line;
  const std::string lead = traced_line(TL_ERROR, "Simulator::run : ");
  const std::string head = line.substr(lead.size() - 1, need - (lead.size() - 1));
  EXPECT_TRUE(std::regex_match(head, std::regex(what))) << head;
  EXPECT_TRUE(ReadsAbove(line, ": the run would need up to ")) << line;
  for (const std::string& part :
       {" it may take (the address-space limit (RLIMIT_AS) of " + std::to_string(limit) +
            ".0 MiB less ",
        " MiB in use at initialisation and 1.0 MiB kept for what the budget does not count); "
        "driven by " + keys})
    EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
  EXPECT_EQ(run.out.find("bad_alloc"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace

// The channel's cutoff search grid counts against the same budget: a domain 59 × 3776818 =
// 222832262 m across the flow (DOMAIN_DY on 60 nodes, no margin rows) asks ⌈222832262 / 30⌉ + 1 =
// 7427744 by 36 cells of one width of 30 m, 12 B each: 3208785408 B = 3060.1 MiB, more than the
// 512 MiB address space of the run. The run stops on the grid's
// message with its size, the limit and the keys (regression: it ended on "Simulator::run : Not
// enough memory (std::bad_alloc)", no key named). Bounded in time and memory.
TEST(TarvoBatch, ACutoffGridBeyondTheBudgetStopsTheRunWithItsSizeAndKeys)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "grid.batch",
             "[GLOBAL]\nSTATS_IT = 5\nSTATS_FILE = s.csv\n[NEW_SEQ]\nDOMAIN_NX = 31\n"
             "DOMAIN_NY = 60\nDOMAIN_DY = 3776818\nLAUNCH_IT = 20\n");
  expect_budget_refusal(run_batch({"grid.batch"}, rlim_t(512) << 20, true),
                        "cutoff search grid: 36 x 7427744 cells of one channel width \\(30 m\\) "
                        "over 1030 m x 2\\.22832e\\+08 m take 3060\\.1 MiB",
                        512, "DOMAIN_DX 10, DOMAIN_DY 3.77682e+06, DOMAIN_NX 31, DOMAIN_NY 60, "
                        "CHNL_WIDTH 30, CHNL_MARGIN 12");
}

// The overbank flood map counts against the same budget: a turbidite channel 1546.41 m wide over
// cells of 3.21783 m × 1.20092 m asks a map of 40 + 2 × 480 = 1000 columns by rows that hold the
// channel's extent across the flow (the domain's 42 and at least one beyond each side: 44 or
// more; 1354 in the run that found it), and the lists of the cells under the channel take some
// 250 MiB more, beyond a 320 MiB address space. The run stops at its first flood on the map's
// message with its size, the limit and the keys (regression: it ended on "Simulator::run : Not
// enough memory (std::bad_alloc)", no key named; the same batch completes in about 410 MiB). The
// rows and the lists' size follow the channel's course: their form is checked, the rows against
// their least. Bounded in time and memory.
TEST(TarvoBatch, AFloodMapBeyondTheBudgetStopsTheRunWithItsSizeAndKeys)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "flood.batch",
             "[GLOBAL]\nUSE_TURBIDITE = 1\nSTATS_IT = 1\nSTATS_FILE = s.csv\n[NEW_SEQ]\n"
             "DOMAIN_NX = 40\nDOMAIN_NY = 42\nDOMAIN_DX = 3.21783\nDOMAIN_DY = 1.20092\n"
             "CHNL_WIDTH = 1546.41\n"
             "CHNL_MAX_DEPTH = 89.6959\nCHNL_WAVELENGTH = 14825.4\nCHNL_MARGIN = 1\n"
             "FRICTION_COEFF = 0.0157585\nAG_TYPE = 2\nAG_OB_FREQ = 1\nAG_OB_PERIOD = 1\n"
             "SIM_SEED = 1737387866\nLAUNCH_IT = 13\n");
  const Outcome run = run_batch({"flood.batch"}, rlim_t(320) << 20, true);
  expect_budget_refusal(run,
                        "overbank flood map of 1000 x [0-9]+ cells of 3\\.21783 m x 1\\.20092 m "
                        "\\(the domain with its margins and the channel's extent\\), the lists of "
                        "the cells under the channel, take [0-9]+\\.[0-9] MiB",
                        320, "DOMAIN_DX 3.21783, DOMAIN_DY 1.20092, DOMAIN_NX 40, DOMAIN_NY 42, "
                        "CHNL_WIDTH 1546.41, CHNL_MARGIN 1");
  const std::string line = error_line(run.out, "Simulator::run : overbank flood map of 1000 x ");
  ASSERT_NE(line, "") << run.out;
  const std::string::size_type rows = line.find(" x ") + 3;
  EXPECT_GE(std::stoi(line.substr(rows)), 44) << line;
}

// Values a careless user writes, run by the real simulator: each message names the key, the
// value and the limit (they used to name a missing LAUNCH_IT, an unknown parameter or nothing).
TEST(TarvoBatch, BadValuesNameTheirCause)
{
  const std::string head = "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n";
  const std::string domain =
      "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n";
  struct Case {
    const char* name;
    std::string batch;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"LAUNCH_IT beyond an int", head + domain + "LAUNCH_IT = 1e18\n", STE_UNKNOWN_ERROR,
       "Sequence #0 needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE): LAUNCH_IT value 1e18 "
       "out of range [1, 2147483646]"},
      {"DOMAIN_NX beyond an int", head + domain + "LAUNCH_IT = 5\nDOMAIN_NX = 1e18\n",
       STE_INIT_ERROR, "Unknown parameter :DOMAIN_NX (value 1e+18 out of range [20, 5000])"},
      {"SIM_SEED beyond an int", head + domain + "LAUNCH_IT = 5\nSIM_SEED = 1e300\n",
       STE_INIT_ERROR, "Unknown parameter :SIM_SEED (value 1e+300 out of range [1, 2147483647])"},
      {"HISTO_NZ beyond an int", head + "HISTO_NZ = 1e18\n" + domain + "LAUNCH_IT = 5\n",
       STE_UNKNOWN_ERROR,
       "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.): HISTO_NZ 1e+18 out of range [1, "
       "1000000]"},
      {"T2Q file in a missing folder",
       head + "T2Q_DZ = 1\nT2Q_FACIES = 1\nT2Q_FILE = nodir/x.t2q\n" + domain + "LAUNCH_IT = 5\n",
       STE_UNKNOWN_ERROR, "T2Q_FILE nodir/x.t2q is not writable: folder nodir does not exist"},
      // 5 m in cells of 1e-9 m: 5e9 cells a column, 20 · 20 · 5e9 = 2e12 in all, refused before
      // the first iteration (it used to be found by the export at the end of the run).
      {"T2Q_DZ far too small",
       head + "T2Q_DZ = 1e-9\nT2Q_FACIES = 1\nT2Q_ZBOT = -2.5\nT2Q_ZTOP = 2.5\nT2Q_FILE = x.t2q\n" +
           domain + "LAUNCH_IT = 5\n",
       STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1e-09 m between T2Q_ZBOT = -2.5 m and "
       "T2Q_ZTOP = 2.5 m: 2e+12 cells (20 x 20 columns of 5e+09 cells of 1e-09 m) exceed the "
       "limit of 2147483647 cells"},
      // 2e29 cells a column of 1 m.
      {"T2Q bounds far apart",
       head + "T2Q_DZ = 1\nT2Q_FACIES = 1\nT2Q_ZBOT = -1e29\nT2Q_ZTOP = 1e29\nT2Q_FILE = x.t2q\n" +
           domain + "LAUNCH_IT = 5\n",
       STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1 m between T2Q_ZBOT = -1e+29 m and T2Q_ZTOP "
       "= 1e+29 m: 8e+31 cells (20 x 20 columns of 2e+29 cells of 1 m) exceed the limit of "
       "2147483647 cells"},
      // A bottom of -1 is the reference elevation (0 here), judged before the run as the first
      // export will take it: 1e3 / 1e-9 = 1e12 cells a column.
      {"T2Q_DZ far too small below a given top",
       head + "T2Q_DZ = 1e-9\nT2Q_FACIES = 1\nT2Q_ZTOP = 1000\nT2Q_FILE = x.t2q\n" + domain +
           "LAUNCH_IT = 5\n",
       STE_INIT_ERROR,
       "The T2Q export cannot be written: T2Q_DZ = 1e-09 m between T2Q_ZBOT = -1 (0 m, the "
       "reference elevation) and T2Q_ZTOP = 1000 m: 4e+14 cells (20 x 20 columns of 1e+12 cells "
       "of 1e-09 m) exceed the limit of 2147483647 cells"},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    CurrentDir cwd(dir);
    write_text(dir, "a.batch", c.batch);
    const Outcome outcome = run_batch({"a.batch"});
    EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find("##  ERROR  ## : " + std::string(c.message) + "\n"),
              std::string::npos)
        << c.name << "\n" << outcome.out;
    // A load that passed made x.t2q, empty; the refused export wrote nothing into it.
    const bool named = c.batch.find("T2Q_FILE = x.t2q") != std::string::npos;
    EXPECT_EQ(std::filesystem::exists(dir.path("x.t2q")), named) << c.name;
    if (named) {
      EXPECT_EQ(read_file(dir.path("x.t2q")), "") << c.name;
    }
  }
}

// A statistics file that cannot be written is a failed output, like a grid: the batch stops with
// the file and the system's reason, and exits non-zero (regression: /dev/full took every row in
// silence and the batch exited 0). Here the header is lost as the run starts: nothing runs.
TEST(TarvoBatch, StatisticsWriteThatFailsEndsTheBatchWithAnError)
{
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const std::string domain =
      "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n"
      "LAUNCH_IT = 30\n";
  struct Case {
    const char* name;
    const char* global;
  };
  const Case cases[] = {
      {"general statistics", "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = /dev/full\n"},
      {"centerline statistics",
       "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nSTATS_CL_FILE = /dev/full\n"},
  };
  const std::string fault = "Cannot write statistics file /dev/full: No space left on device";
  for (Case const& c : cases) {
    ScratchDir dir;
    CurrentDir cwd(dir);
    write_text(dir, "full.batch", c.global + domain);
    const Outcome outcome = run_batch({"full.batch"});
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.name << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(traced_line(TL_ERROR, fault)), std::string::npos)
        << c.name << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("Preparing sequence #0"), std::string::npos) << c.name;
  }
}

// A run that fails leaves the outputs as its load made them: they exist, empty, none half-written
// and no temporary file beside them (each is written when its content is ready). A successful
// run writes them all.
TEST(TarvoBatch, FailedRunLeavesTheOutputsAsTheLoadMadeThem)
{
  const std::string outputs =
      "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\nTOPO_FILE = t.t2q\nT2Q_DZ = 0.02\n"
      "T2Q_FACIES = 1\nT2Q_FILE = b.t2q\nSLICE_Z = 0\nSLICE_FILE = sl.t2q\n";
  // 20 iterations of draping lay 0.08 m: 4 cells of 0.02 m.
  const std::string sequence =
      "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n"
      "LAUNCH_IT = 20\n";
  const auto entries = [](ScratchDir const& dir) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dir.path("")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  {
    ScratchDir dir;
    CurrentDir cwd(dir);
    write_text(dir, "bad.batch",
               outputs + "HISTO_NZ = 5\nHISTO_FILE = h.csv\nEXP_WELL = -1;-5;1e30;1e30\n" +
                   sequence);
    const Outcome outcome = run_batch({"bad.batch"});
    EXPECT_EQ(outcome.status, STE_INIT_ERROR) << outcome.out;
    EXPECT_NE(outcome.out.find("Extract well indices [-1;-5] out of range [20;20]"),
              std::string::npos)
        << outcome.out;
    const std::vector<std::string> made = {"b.t2q",   "bad.batch", "bad_outw_histo.csv",
                                           "h.csv",   "run.err",   "run.out",
                                           "s.csv",   "sl.t2q",    "t.t2q",
                                           "w_-1_-5.tvk"};
    EXPECT_EQ(entries(dir), made);
    for (char const* name :
         {"b.t2q", "bad_outw_histo.csv", "h.csv", "sl.t2q", "t.t2q", "w_-1_-5.tvk"})
      EXPECT_EQ(read_file(dir.path(name)), "") << name;
    // The statistics file was started (its header) when the run began.
    EXPECT_EQ(read_file(dir.path("s.csv")), Tracer::stats_header(false) + "\n");
  }
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "ok.batch", outputs + "EXP_WELL = 5;5;1e30;1e30\n" + sequence);
  const Outcome outcome = run_batch({"ok.batch"});
  EXPECT_EQ(outcome.status, STE_NO_ERROR) << outcome.out;
  // (A draping run leaves no sand to make a histogram of: no HISTO here.)
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"b.t2q", "ok.batch", "run.err", "run.out",
                                                    "s.csv", "sl.t2q", "t.t2q", "w_5_5.tvk"}));
}

TEST(TarvoBatch, InputsThatAreNoRegularFileFailPromptly)
{
  // Regression: WELL_FILE = /dev/zero or NEW_TOPO = /dev/zero never returned (RSS 410 to 466 MB
  // after 30 s), a FIFO as the batch file blocked, and /proc/self/mem as the batch file gave a
  // bare "basic_filebuf::underflow error". Each run is bounded in time and memory.
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string head = "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = s.csv\n";
  ASSERT_EQ(::mkfifo("fifo.batch", 0600), 0);
  struct Case {
    std::string batch;
    std::string text;  // written to batch when not empty
    std::string error;
  };
  std::vector<Case> cases = {
      {"fifo.batch", "", "Error opening batch file: fifo.batch: not a regular file"}};
  std::error_code none;
  if (std::filesystem::is_character_file("/dev/zero", none)) {
    cases.push_back({"well.batch", head + "WELL_FILE = /dev/zero\n[NEW_SEQ]\nLAUNCH_IT = 5\n",
                     "Cannot read well file /dev/zero: not a regular file"});
    cases.push_back({"topo.batch", head + "[NEW_SEQ]\nLAUNCH_IT = 5\nNEW_TOPO = /dev/zero\n",
                     "Topography file /dev/zero is not readable: not a regular file"});
    cases.push_back({"/dev/zero", "", "Error opening batch file: /dev/zero: not a regular file"});
  }
  if (std::filesystem::exists("/proc/self/mem", none))
    cases.push_back({"/proc/self/mem", "", "Error reading batch file (not good): read error"});
  for (Case const& c : cases) {
    if (!c.text.empty()) write_text(c.batch, c.text);
    const Outcome outcome = run_batch({c.batch}, 0, true);
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.batch << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(c.error), std::string::npos) << c.batch << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("basic_filebuf"), std::string::npos) << c.batch;
    EXPECT_EQ(outcome.err, "") << c.batch;
  }
}

namespace {

// The domain of the output tests: 20 x 20 nodes 10 m apart, draping; 20 iterations lay 0.08 m.
const std::string output_sequence =
    "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\n"
    "LAUNCH_IT = 20\n";

// Starts tarvo-batch on batch in the current directory, its output sent to run.out and run.err,
// killed after BOUNDED_CHILD_WALL_SECONDS (SIGALRM), with no core dump and every signal it
// handles at its default action; with ignored not 0, that signal ignored, as a caller such as
// nohup leaves it. Its process id.
pid_t start_batch(std::string const& batch, int ignored = 0)
{
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    default_stop_signals_without_core();
    if (ignored != 0) ::signal(ignored, SIG_IGN);
    ::alarm(BOUNDED_CHILD_WALL_SECONDS);
    std::string program = TARVO_BATCH_PATH;
    std::string argument = batch;
    char* argv[] = {program.data(), argument.data(), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  return child;
}

// Sends signal_number to the run once a temporary file shows in folder, and waits for the run's
// end into status. False when the run ended before any temporary file was seen.
bool signal_at_the_first_temporary_file(pid_t child, std::string const& folder,
                                        int signal_number, int& status)
{
  bool seen = false;
  status = 0;
  // A short pause between looks leaves the processor to the run (CI may have two cores).
  while (!seen && ::waitpid(child, &status, WNOHANG) == 0) {
    seen = !staged_temporaries_in(folder).empty();
    if (!seen) ::usleep(200);
  }
  if (seen) {
    ::kill(child, signal_number);
    if (::waitpid(child, &status, 0) != child) return false;
  }
  return seen;
}

}  // namespace

// The batch of the signal tests: one block of 1e7 cells, 100 x 100 columns of 1000 cells of
// 0.01 m (about 30 MB of text).
const std::string large_block_batch =
    "[GLOBAL]\nT2Q_DZ = 0.01\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\nT2Q_ZTOP = 5\n"
    "T2Q_FILE = block.t2q\n[NEW_SEQ]\nDOMAIN_NX = 100\nDOMAIN_NY = 100\nDOMAIN_DX = 10\n"
    "DOMAIN_DY = 10\nAG_TYPE = 1\nLAUNCH_IT = 2\n";

// Regression: SIGTERM or SIGINT during a large block left its temporary file (up to 86 MB), and
// SIGHUP, SIGQUIT, SIGPIPE and SIGXCPU were not handled at all; then SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF and the other signals that end a program by default still left it. The
// runner removes its temporary files, then ends by the signal. The run is stopped as soon as a
// temporary file shows in the folder; the block's name keeps what the load made of it (empty).
TEST(TarvoBatch, StopSignalsRemoveTheTemporaryFiles)
{
  const std::string batch = large_block_batch;
  for (NamedSignal const& row : stop_signal_rows()) {
    ScratchDir dir;
    CurrentDir cwd(dir);
    write_text(dir, "big.batch", batch);
    const pid_t child = start_batch("big.batch");
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(signal_at_the_first_temporary_file(child, dir.path(""), row.number, status))
        << row.name << ": no temporary file seen before the run ended: " << read_file("run.out");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.number) << row.name;
    EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines()) << row.name;
    EXPECT_EQ(entry_names(dir.path("")), (Lines{"big.batch", "block.t2q", "run.err", "run.out"}))
        << row.name;
    EXPECT_EQ(read_file(dir.path("block.t2q")), "") << row.name << ": as the load made it";
  }
}

// A signal the caller had ignored (a run started with nohup) stays ignored: the run goes on to
// its end and writes its block.
TEST(TarvoBatch, AnIgnoredSignalStaysIgnored)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "big.batch", large_block_batch);
  const pid_t child = start_batch("big.batch", SIGHUP);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_TRUE(signal_at_the_first_temporary_file(child, dir.path(""), SIGHUP, status))
      << "no temporary file seen before the run ended: " << read_file("run.out");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), STE_NO_ERROR) << read_file("run.out");
  GridReal block;
  EXPECT_TRUE(block.read(dir.path("block.t2q"))) << block.last_error();
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
}

// Regression: a block past the file size limit (ulimit -f) ended the runner by SIGXFSZ, exit 153
// without a word, its temporary file left. The write now fails with EFBIG and is reported as a
// failed export: its file and "File too large", the export's failure code, no temporary file.
TEST(TarvoBatch, AFileTooLargeIsAFailedExport)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "big.batch", large_block_batch);
  const Outcome outcome = run_batch({"big.batch"}, 0, true, rlim_t(1) << 20);
  EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find(traced_line(TL_ERROR, "Error while writing simulation file:\n"
                                                   "Cannot write grid file block.t2q: File too "
                                                   "large")),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find(traced_line(TL_ERROR, "Cannot save the simulation in block.t2q")),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
  EXPECT_EQ(read_file(dir.path("block.t2q")), "") << "as the load made it";
}

// A periodic block past the file size limit stops the run of its sequence at its age; the
// sequence is ended with its summary, the next sequence runs and the topography is written, and
// the batch exits 1 without "End of batch!". (Regression: the failure stopped the batch, skipped
// every later sequence and export, and left the topography as the empty file the load made.)
TEST(TarvoBatch, AFailedPeriodicBlockEndsItsSequenceAndTheBatchGoesOn)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  // Blocks of 100 x 100 columns of 1000 cells each, far past 1 MiB; a topography of 10000 nodes
  // within it. Ages: the first block due at 1 fails and stops the first sequence there; the
  // second sequence starts on that multiple and tries it again at once, which stops it too.
  write_text(dir, "big.batch",
             "[GLOBAL]\nT2Q_DZ = 0.01\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\nT2Q_ZTOP = 5\n"
             "T2Q_FILE = block\nT2Q_IT = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 100\n"
             "DOMAIN_NY = 100\nDOMAIN_DX = 10\nDOMAIN_DY = 10\nAG_TYPE = 1\nLAUNCH_IT = 2\n"
             "[NEW_SEQ]\nLAUNCH_IT = 2\n");
  const Outcome outcome = run_batch({"big.batch"}, 0, true, rlim_t(1) << 20);
  EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << outcome.out << outcome.err;
  const std::string failed = traced_line(TL_ERROR, "Cannot save the simulation in T2Q file");
  const std::string::size_type first = outcome.out.find(failed);
  ASSERT_NE(first, std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find(failed, first + 1), std::string::npos) << outcome.out;
  for (std::string const& line :
       {traced_line(TL_INFO, "End of sequence #0"), traced_line(TL_INFO, "End of sequence #1"),
        traced_line(TL_ALL, "  Oldest Age (# it): 1"),
        traced_line(TL_INFO, "End of the simulation...")})
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
  EXPECT_EQ(outcome.out.find("End of batch!"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("Problem with simulator action"), std::string::npos) << outcome.out;
  Topo topography;
  EXPECT_TRUE(topography.read(dir.path("topo.t2q"))) << topography.last_error();
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
}

// Regression: a draping run saving its snapshot into the user's folder removed the user's
// zul.txt, tecto.txt and centerline.txt, with exit 0. They stay, and a batch that restores the
// snapshot takes none of them (the user's texts would not load as a grid or a centerline).
TEST(TarvoBatch, ASnapshotSaveKeepsTheUsersFiles)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  std::filesystem::create_directories("data");
  const Lines mine = {"centerline.txt", "tecto.txt", "zul.txt"};
  for (std::string const& name : mine) write_text("data/" + name, "the user's " + name + "\n");
  write_text("save.batch",
             "[GLOBAL]\nSTATS_IT = 10\n" + output_sequence + "SNAP_SAVE_DIR = data\n");
  const Outcome saved = run_batch({"save.batch"}, 0, true);
  ASSERT_EQ(saved.status, STE_NO_ERROR) << saved.out;
  for (std::string const& name : mine)
    EXPECT_EQ(read_file("data/" + name), "the user's " + name + "\n") << name;
  EXPECT_EQ(staged_temporaries_in("data"), Lines());

  write_text("load.batch", "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = again.csv\n[NEW_SEQ]\n"
                           "SNAP_LOAD_DIR = data\nLAUNCH_IT = 5\n");
  const Outcome loaded = run_batch({"load.batch"}, 0, true);
  EXPECT_EQ(loaded.status, STE_NO_ERROR) << loaded.out;
  for (std::string const& name : mine)
    EXPECT_EQ(read_file("data/" + name), "the user's " + name + "\n") << name;
}

// A snapshot save never replaces a file the batch reads or writes. Its centerline.txt counts as
// written whenever a channel may exist at the save (a run that is not draping makes one), so the
// load refuses an overlap with it, as it did before (regression: with TOPO_FILE =
// data/centerline.txt the whole sequence ran, then the save refused and the batch failed); so
// does its zul.txt once an upper limit is loaded, from ZUL_FILE too (regression: the whole run
// went through, then "Cannot save upper limit into file data/zul.txt: it is TOPO_FILE
// data/zul.txt, a file the batch writes", and the run's work was lost). A refused load runs
// nothing and writes nothing. Without a channel the save writes no centerline.txt: the batch
// runs, also after the restore of a draping snapshot saved by another batch (regression: it was
// refused at load), and writes the bytes of the same run whose topography has another name. The
// restored snapshot's own AG_TYPE counts (regression: restored by a sequence that did not restate
// AG_TYPE = 1, with TOPO_FILE = B4/centerline.txt and SNAP_SAVE_DIR = B4, it was refused at load
// as named twice): the run is the one that restates it, byte for byte, its save lists no
// centerline.txt, and the next restore of B4 takes the topography for no channel. A copy of that
// folder whose params.txt does not read (AG_TYPE=x) leaves the type unknown, and so a channel
// possible: the load still refuses it, with that cause (regression: the refusal named the
// overlap alone, and the cause showed only once the centerline.txt had another name). So does a
// copy whose params.txt is empty: it reads, but gives neither AG_TYPE nor the grid, and the
// restore would refuse it (regression: refused as named twice with no cause, which showed only
// as the restore's "params.txt: DOMAIN_NX missing" once the centerline.txt had another name).
TEST(TarvoBatch, ASnapshotSaveReplacesNoOtherFileOfTheBatch)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  // An upper limit 5000 m above the small domain, which 5 iterations do not reach.
  ASSERT_TRUE(Topo(10, 10, 30, 20, 0, 0, 5000).write("z.t2q", nullptr, GFF_T2Q, "+Y +X +Z"));
  // The small domain of the fluvial default keys: the run start makes a channel.
  const std::string fluvial = "[NEW_SEQ]\nDOMAIN_NX = 30\nDOMAIN_NY = 20\nDOMAIN_DX = 10\n"
                              "DOMAIN_DY = 10\nLAUNCH_IT = 5\n";
  const std::string save = "SNAP_SAVE_DIR = data\n";
  const std::string twice = "##  ERROR  ## : Output file data/centerline.txt is named twice in the "
                            "batch: the centerline.txt of SNAP_SAVE_DIR data (sequence #0) is ";
  struct Case {
    const char* name;
    std::string batch;
    int status;
    std::string errors;  // the lines the run prints first at its failure
  };
  const Case cases[] = {
      {"a centerline the batch reads",
       "[GLOBAL]\nSTATS_IT = 10\n" + fluvial + save +
           "[NEW_SEQ]\nLAUNCH_IT = 5\nNEW_CL_FILE = data/centerline.txt\n",
       STE_UNKNOWN_ERROR, twice + "NEW_CL_FILE data/centerline.txt (sequence #1)\n"},
      {"a centerline the batch writes",
       "[GLOBAL]\nTOPO_FILE = data/centerline.txt\n" + fluvial + save, STE_UNKNOWN_ERROR,
       twice + "TOPO_FILE data/centerline.txt\n"},
      {"an upper limit from a file",
       "[GLOBAL]\nTOPO_FILE = data/zul.txt\n" + fluvial + "ZUL_FILE = z.t2q\n" + save,
       STE_UNKNOWN_ERROR,
       "##  ERROR  ## : Output file data/zul.txt is named twice in the batch: the zul.txt of "
       "SNAP_SAVE_DIR data (sequence #0) is TOPO_FILE data/zul.txt\n"},
      {"no channel at the save",
       "[GLOBAL]\nTOPO_FILE = data/centerline.txt\n" + output_sequence + save,
       STE_NO_ERROR, ""},
  };
  for (Case const& c : cases) {
    std::filesystem::remove_all("data");
    std::filesystem::create_directories("data");
    write_text("data/centerline.txt", "the user's centerline\n");
    write_text("data/zul.txt", "the user's upper limit\n");
    write_text("a.batch", c.batch);
    const Outcome outcome = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.out;
    EXPECT_EQ(staged_temporaries_in("data"), Lines()) << c.name;
    EXPECT_EQ(read_file("data/zul.txt"), "the user's upper limit\n") << c.name;
    if (c.status == STE_NO_ERROR) {
      // The topography, written at the end of the batch over a file no save wrote.
      Topo topography;
      EXPECT_TRUE(topography.read("data/centerline.txt")) << c.name << topography.last_error();
      continue;
    }
    EXPECT_NE(outcome.out.find(c.errors), std::string::npos) << c.name << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("Preparing sequence"), std::string::npos) << c.name << ": ran";
    EXPECT_EQ(read_file("data/centerline.txt"), "the user's centerline\n") << c.name;
    EXPECT_EQ(entry_names("data"), (Lines{"centerline.txt", "zul.txt"}))
        << c.name << ": nothing saved";
  }

  // A draping snapshot saved by another batch: no channel, no centerline.txt.
  write_text("d.batch", "[GLOBAL]\nSTATS_IT = 10\n" + output_sequence + "SNAP_SAVE_DIR = D\n");
  std::filesystem::create_directories("D");
  const Outcome saved = run_batch({"d.batch"}, 0, true);
  ASSERT_EQ(saved.status, STE_NO_ERROR) << saved.out;
  ASSERT_FALSE(std::filesystem::exists("D/centerline.txt"));
  // Restored, draped on, and saved into a folder where the user's centerline.txt (kept) or the
  // batch's topography lies: the save lists OPTIONAL_FILES in both.
  const std::string restore = "[NEW_SEQ]\nSNAP_LOAD_DIR = D\nAG_TYPE = 1\nLAUNCH_IT = 5\n";
  for (const char* folder : {"data", "other"}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  write_text("other/centerline.txt", "the user's centerline\n");
  write_text("a.batch", "[GLOBAL]\nTOPO_FILE = data/centerline.txt\n" + restore + save);
  const Outcome kept = run_batch({"a.batch"}, 0, true);
  ASSERT_EQ(kept.status, STE_NO_ERROR) << kept.out;
  write_text("b.batch", "[GLOBAL]\nTOPO_FILE = other/t.t2q\n" + restore +
                            "SNAP_SAVE_DIR = other\n");
  const Outcome named = run_batch({"b.batch"}, 0, true);
  ASSERT_EQ(named.status, STE_NO_ERROR) << named.out;
  EXPECT_EQ(read_file("other/centerline.txt"), "the user's centerline\n");
  EXPECT_EQ(read_file("data/centerline.txt"), read_file("other/t.t2q")) << "the topography";
  Lines snapshot = entry_names("other");
  snapshot.erase(std::remove(snapshot.begin(), snapshot.end(), "t.t2q"), snapshot.end());
  EXPECT_EQ(entry_names("data"), snapshot);
  for (std::string const& name : snapshot) {
    if (name == "centerline.txt") continue;
    EXPECT_EQ(read_file("data/" + name), read_file("other/" + name)) << name;
  }

  // The draping snapshot restored without AG_TYPE restated: the same run as with it.
  std::filesystem::create_directories("B4");
  write_text("c.batch", "[GLOBAL]\nTOPO_FILE = B4/centerline.txt\n[NEW_SEQ]\nSNAP_LOAD_DIR = D\n"
                        "LAUNCH_IT = 5\nSNAP_SAVE_DIR = B4\n");
  const Outcome drape = run_batch({"c.batch"}, 0, true);
  ASSERT_EQ(drape.status, STE_NO_ERROR) << drape.out;
  EXPECT_EQ(drape.out.find("named twice"), std::string::npos) << drape.out;
  EXPECT_EQ(entry_names("B4"), entry_names("data"));
  for (std::string const& name : entry_names("data"))
    EXPECT_EQ(read_file("B4/" + name), read_file("data/" + name)) << name;
  // B4/centerline.txt is the topography alone; the save, which found it there, lists the
  // optional files it wrote: none.
  Topo topography;
  EXPECT_TRUE(topography.read("B4/centerline.txt")) << topography.last_error();
  EXPECT_NE(read_file("B4/dyparams.txt").find("\nOPTIONAL_FILES=\n"), std::string::npos)
      << read_file("B4/dyparams.txt");
  write_text("e.batch", "[GLOBAL]\nTOPO_FILE = e.t2q\n[NEW_SEQ]\nSNAP_LOAD_DIR = B4\n"
                        "LAUNCH_IT = 5\n");
  const Outcome again = run_batch({"e.batch"}, 0, true);
  EXPECT_EQ(again.status, STE_NO_ERROR) << again.out;

  std::filesystem::remove_all("B4");
  std::filesystem::create_directories("B4");
  std::filesystem::copy("D", "Dx");
  std::string params = read_file("D/params.txt");
  const std::string::size_type type = params.find("\nAG_TYPE=1\n");
  ASSERT_NE(type, std::string::npos) << params;
  params.replace(type, 11, "\nAG_TYPE=x\n");
  write_text("Dx/params.txt", params);
  std::filesystem::copy("D", "De");
  write_text("De/params.txt", "");
  write_text("B4/centerline.txt", "the user's centerline\n");
  // Restored from Dx (a params.txt that does not read) and from De (an empty one, which reads and
  // which the restore refuses): the refusal names why the restored type is unknown.
  const struct {
    char const* folder;
    char const* cause;
  } restores[] = {{"Dx", "params.txt does not read as a parameter file"},
                  {"De", "params.txt: DOMAIN_NX missing"}};
  for (auto const& row : restores) {
    SCOPED_TRACE(row.folder);
    const std::string folder = row.folder;
    write_text("r.batch", "[GLOBAL]\nTOPO_FILE = B4/centerline.txt\n[NEW_SEQ]\nSNAP_LOAD_DIR = " +
                              folder + "\nLAUNCH_IT = 5\nSNAP_SAVE_DIR = B4\n");
    const Outcome refused = run_batch({"r.batch"}, 0, true);
    EXPECT_EQ(refused.status, STE_UNKNOWN_ERROR) << refused.out;
    EXPECT_NE(refused.out.find(
                  "##  ERROR  ## : Output file B4/centerline.txt is named twice in the batch: the "
                  "centerline.txt of SNAP_SAVE_DIR B4 (sequence #0) is TOPO_FILE "
                  "B4/centerline.txt; a channel may exist at that save, the AG_TYPE restored from "
                  "SNAP_LOAD_DIR " +
                  folder + " (sequence #0) being unknown: " + row.cause + "\n"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("Preparing sequence"), std::string::npos) << "ran";
    EXPECT_EQ(entry_names("B4"), Lines{"centerline.txt"}) << "nothing saved";
    EXPECT_EQ(read_file("B4/centerline.txt"), "the user's centerline\n");
  }
}

namespace {

// Runs script with sh under `unshare -m` (a mount namespace of the run's own, its mounts ending
// with it) in the current directory, "$0" and "$1" given as zero and one, its output sent to
// run.out and run.err, killed after BOUNDED_CHILD_WALL_SECONDS. The exit status, -1 when it did not
// exit normally.
int run_unshared(std::string const& script, std::string zero, std::string one)
{
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    ::alarm(BOUNDED_CHILD_WALL_SECONDS);
    std::string program = "unshare";
    std::string mount = "-m";
    std::string shell = "sh";
    std::string command = "-c";
    std::string text = script;
    char* argv[] = {program.data(), mount.data(), shell.data(), command.data(),
                    text.data(),    zero.data(),  one.data(),   nullptr};
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// Regression: with b a mount of a ("mount --bind a b"), TOPO_FILE = a/t.t2q and SLICE_FILE =
// b/t.t2q ran and the slice replaced the topography, exit 0. The run is made under `unshare -m`
// (root only): the load refuses the batch, naming both keys, and makes nothing.
TEST(TarvoBatch, AFolderMountedTwiceIsOneFolder)
{
  if (::geteuid() != 0) GTEST_SKIP() << "a mount needs root";
  ScratchDir dir;
  CurrentDir cwd(dir);
  std::filesystem::create_directories("a");
  std::filesystem::create_directories("b");
  // Exit 125 when the mount itself fails.
  const std::string mount_then_run = "mount --bind a b || exit 125; exec \"$0\" \"$1\"";
  if (run_unshared(mount_then_run, "true", "") != 0)
    GTEST_SKIP() << "no mount namespace here: " << read_file("run.err");
  write_text("m.batch", "[GLOBAL]\nTOPO_FILE = a/t.t2q\nSLICE_Z = 0\nSLICE_FILE = b/t.t2q\n" +
                            output_sequence);
  const int status = run_unshared(mount_then_run, TARVO_BATCH_PATH, "m.batch");
  const std::string out = read_file("run.out");
  EXPECT_EQ(status, STE_UNKNOWN_ERROR) << out;
  EXPECT_NE(out.find("##  ERROR  ## : Output file b/t.t2q is named twice in the batch: SLICE_FILE "
                     "b/t.t2q is the same file as TOPO_FILE a/t.t2q (a folder mounted twice)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(entry_names("a"), Lines()) << "nothing made";
  EXPECT_EQ(entry_names("b"), Lines());
}

// Paths that would lose the user's data are refused at load, with a non-zero exit and the file
// kept: a NUL byte (the system saw the path cut there, removed the file and answered success),
// a FIFO (the load blocked). Bounded: a regression would block.
TEST(TarvoBatch, OutputsThatWouldLoseDataAreRefused)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  std::filesystem::create_directories("out");
  write_text("out/topo.t2q", "the user's grid\n");
  ASSERT_EQ(::mkfifo("out/pipe.t2q", 0600), 0);
  struct Case {
    const char* name;
    std::string topo_file;
    std::string error;  // the start of the error line
  };
  const Case cases[] = {
      {"a NUL byte", std::string("out/topo.t2q") + '\0', "TOPO_FILE out/topo.t2q"},
      {"a FIFO", "out/pipe.t2q", "TOPO_FILE out/pipe.t2q is not writable: not a regular file\n"},
  };
  for (Case const& c : cases) {
    write_text("a.batch", "[GLOBAL]\nTOPO_FILE = " + c.topo_file + "\n" + output_sequence);
    const Outcome outcome = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.name << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find("##  ERROR  ## : " + c.error), std::string::npos)
        << c.name << "\n" << outcome.out;
    EXPECT_EQ(read_file("out/topo.t2q"), "the user's grid\n") << c.name;
    EXPECT_EQ(entry_names(dir.path("out")), (Lines{"pipe.t2q", "topo.t2q"})) << c.name;
  }
}

// Outputs side by side and the user's files beside them, each written whole: a block named like
// another output's old temporary name (T2Q_FILE = out/t.tmp beside TOPO_FILE = out/t used to
// delete the block), a user's own out/slice.t2q.tmp (deleted before), a link (its file replaced,
// the link kept), a hard link (written in place: the other name sees the new content), a private
// file (its mode kept).
TEST(TarvoBatch, OutputsKeepWhatIsBesideThem)
{
  namespace fs = std::filesystem;
  ScratchDir dir;
  CurrentDir cwd(dir);
  fs::create_directories("out");
  fs::create_directories("real");
  write_text("out/slice.t2q.tmp", "the user's own file\n");
  write_text("real/histo.csv", "");
  fs::create_symlink("../real/stats.csv", "out/stats_link.csv");
  write_text("out/well.tvk", "an earlier well\n");
  fs::create_hard_link("out/well.tvk", "out/well_other_name.tvk");
  write_text("out/private.t2q", "an earlier slice\n");
  fs::permissions("out/private.t2q", fs::perms::owner_read | fs::perms::owner_write);
  write_text("a.batch", "[GLOBAL]\nSTATS_IT = 10\nSTATS_FILE = out/stats_link.csv\n"
                        "T2Q_DZ = 0.02\nT2Q_FACIES = 1\nT2Q_FILE = out/t.tmp\nTOPO_FILE = out/t\n"
                        "SLICE_Z = 0\nSLICE_Z = 1\nSLICE_FILE = out/slice.t2q\n"
                        "SLICE_FILE = out/private.t2q\n" +
                            output_sequence);
  const Outcome outcome = run_batch({"a.batch"});
  ASSERT_EQ(outcome.status, STE_NO_ERROR) << outcome.out;
  EXPECT_EQ(entry_names("out"), (Lines{"private.t2q", "slice.t2q", "slice.t2q.tmp",
                                       "stats_link.csv", "t", "t.tmp", "well.tvk",
                                       "well_other_name.tvk"}));
  GridReal block;
  ASSERT_TRUE(block.read("out/t.tmp")) << block.last_error();
  EXPECT_EQ(block.getNz(), 4);  // 0.08 m in cells of 0.02 m
  Topo topography;
  ASSERT_TRUE(topography.read("out/t")) << topography.last_error();
  EXPECT_EQ(read_file("out/slice.t2q.tmp"), "the user's own file\n");
  EXPECT_TRUE(fs::is_symlink("out/stats_link.csv"));
  EXPECT_NE(read_file("real/stats.csv"), "");
  EXPECT_EQ(fs::status("out/private.t2q").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  GridReal slice;
  EXPECT_TRUE(slice.read("out/private.t2q")) << slice.last_error();
}

// Regression: a full disk gave "Cannot write grid file ..." with no cause. Every export names the
// system's reason; /dev/full (a device, written in place) takes the opening and no byte.
TEST(TarvoBatch, AFullDeviceIsNamedAsTheCause)
{
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  CurrentDir cwd(dir);
  struct Case {
    const char* name;
    std::string global;
    const char* error;
  };
  const Case cases[] = {
      {"topography", "TOPO_FILE = /dev/full\n",
       "Cannot write topography into file /dev/full\n"
       "Cannot write grid file /dev/full: No space left on device\n"},
      {"block", "T2Q_DZ = 0.02\nT2Q_FACIES = 1\nT2Q_FILE = /dev/full\n",
       "Error while writing simulation file:\n"
       "Cannot write grid file /dev/full: No space left on device\n"},
      // The extracted well's default name, made a link to the device.
      {"extracted well", "EXP_WELL = 5;5;1e30;1e30\n",
       "Cannot save the well w_5_5.tvk\n"
       "Cannot write well file w_5_5.tvk: No space left on device\n"},
      // Regression: the inference's histogram (here of the input wells, its default name made a
      // link to the device) was lost with exit 0 and no message.
      {"wells' histogram", "WELL_FILE = w.tvk\nWELL_NAME = w\nHISTO_DZ = 0.01\n",
       "Cannot save histogram into file a_inw_histo.csv: No space left on device\n"},
  };
  std::filesystem::create_symlink("/dev/full", "w_5_5.tvk");
  std::filesystem::create_symlink("/dev/full", "a_inw_histo.csv");
  write_sandy_well("w.tvk");
  for (Case const& c : cases) {
    write_text("a.batch", "[GLOBAL]\nSTATS_IT = 10\n" + c.global + output_sequence);
    const Outcome outcome = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.name << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(std::string("##  ERROR  ## : ") + c.error), std::string::npos)
        << c.name << "\n" << outcome.out;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_TRUE(std::filesystem::is_symlink("w_5_5.tvk"));
  EXPECT_TRUE(std::filesystem::is_symlink("a_inw_histo.csv"));
}

// Regression: the input wells' histogram that could not be written ended the batch before its
// first iteration ("Problem with simulator action: launch", exit 1, no output), and an
// end-of-batch export that failed skipped the exports after it. A failed output is said with its
// cause; the run and every other output go on, and the batch ends with 1 (no "End of batch!").
// Each row makes one output a link to /dev/full; the channel run lays point bars, so that the
// end-of-batch histogram has sand to class.
TEST(TarvoBatch, AFailedOutputLetsTheBatchGoOnAndEndWithOne)
{
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string batch =
      "[GLOBAL]\nWELL_FILE = w_hand.tvk\nWELL_NAME = w\nHISTO_NZ = 10\nHISTO_FILE = h.csv\n"
      "T2Q_DZ = 0.5\nT2Q_FACIES = 1\nT2Q_ZBOT = -5\nT2Q_ZTOP = 5\nT2Q_FILE = b.t2q\n"
      "TOPO_FILE = t.t2q\nSLICE_Z = 0\nSLICE_FILE = s.t2q\nEXP_WELL = 18;22;1e30;1e30\n"
      "[NEW_SEQ]\nSIM_SEED = 1234\nDOMAIN_NX = 40\nDOMAIN_NY = 30\nDOMAIN_DX = 50\n"
      "DOMAIN_DY = 50\nLAUNCH_IT = 50\n";
  struct Case {
    const char* output;  // made a link to /dev/full
    const char* error;   // its error line (after the prefix), up to the end of the line
  };
  const Case cases[] = {
      {"a_inw_histo.csv",
       "Cannot save histogram into file a_inw_histo.csv: No space left on device\n"},
      {"b.t2q", "Cannot save the simulation in b.t2q\n"},
      {"t.t2q", "Cannot save the topography in t.t2q\n"},
      {"s.t2q", "Cannot save the slice in s.t2q:\n"},
      {"h.csv", "Cannot save histogram in h.csv\n"},
      {"w_18_22.tvk", "Cannot save the well w_18_22.tvk\n"},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    CurrentDir cwd(dir);
    std::filesystem::copy_file(std::string(TARVO_EXAMPLES_DIR) + "/wells/w_hand.tvk",
                               "w_hand.tvk");
    write_text("a.batch", batch);
    std::filesystem::create_symlink("/dev/full", c.output);
    const Outcome outcome = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.output << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(std::string("##  ERROR  ## : ") + c.error), std::string::npos)
        << c.output << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("Problem with simulator action"), std::string::npos) << c.output;
    EXPECT_NE(outcome.out.find("End of sequence #0"), std::string::npos) << c.output;
    EXPECT_EQ(outcome.out.find("End of batch!"), std::string::npos) << c.output;
    for (const char* output : {"a_inw_histo.csv", "b.t2q", "t.t2q", "s.t2q", "h.csv",
                               "w_18_22.tvk"}) {
      if (std::string(output) == c.output) continue;
      EXPECT_NE(read_file(output), "") << c.output << " failed, then " << output << " not written";
    }
    EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines()) << c.output;
  }
}

// ---------------------------------------------------------------------------------------------
// Batches whose every value lies in its range

namespace {

// The error lines of a batch's output: what follows "##  ERROR  ## : " and the continuation
// lines after it.
std::vector<std::string> error_lines(std::string const& out)
{
  std::vector<std::string> lines;
  std::istringstream in(out);
  const std::string mark = "##  ERROR  ## : ";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(mark, 0) == 0) lines.push_back(line.substr(mark.size()));
  return lines;
}

}  // namespace

// Regression: four batches within every range ended on an invariant's text, exit 1. The fluvial
// one (a domain 370 m long, 40 km wide) asked its statistics row for the tortuosity of a channel
// without a whole meander, "tortuosity > 0. failed at [src/kernel/Channel.cpp, line: 147]" (a
// check that lives in ChannelMetrics.cpp): it now runs, the row reading 0. The turbidite ones (a
// channel 800 m wide on lags of 1 m along the flow and 200 m across) ended on "_first != NULL",
// "_first != _last" and "_first->next() != _last failed at [src/kernel/Channel.cpp, ...]": the
// course laid on that grid turns back within one width all along and its cutoffs took it; they
// now end on the cutoffs' refusal with the keys that shape the course.
TEST(TarvoBatch, InRangeBatchesThatEndedOnAnInvariant)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  struct Case {
    const char* name;
    std::string batch;
    int status;
    bool cutoffs;  // the first error is the cutoffs' refusal; otherwise there is none
  };
  const std::string turbidite = "[GLOBAL]\nUSE_TURBIDITE = 1\nTOPO_FILE = t.t2q\n[NEW_SEQ]\n"
                                "DOMAIN_NX = 40\nDOMAIN_NY = 40\nDOMAIN_DX = 1\nLAUNCH_IT = 50\n";
  const std::string cutoffs = "Simulator::run : meander cutoffs at iteration 0: loops narrower "
                              "than the channel's width (800 m) at their neck cover ";
  const std::string keys = ", fewer than the 3 a channel needs; driven by CHNL_WIDTH 800, "
                           "DOMAIN_DX 1, DOMAIN_DY 200, DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90";
  // The refusal's form, "<r> of its <n> points and would leave <k>" between its head and its
  // keys, with the relation of its counts: k = n - r, fewer than 3, r at least 1. The counts
  // themselves are the run's (these rows once expected 75 of 75, 81 of 82 and 72 of 74, the
  // program's own output); the network's test checks the rule with counts worked out by hand.
  const auto is_cutoff_refusal = [&](std::string const& error) {
    if (error.size() < cutoffs.size() + keys.size() || error.rfind(cutoffs, 0) != 0 ||
        error.compare(error.size() - keys.size(), keys.size(), keys) != 0)
      return false;
    std::istringstream counts(
        error.substr(cutoffs.size(), error.size() - cutoffs.size() - keys.size()));
    long covered = 0, points = 0, left = 0;
    std::string of, its, unit, conjunction, would, leave, rest;
    if (!(counts >> covered >> of >> its >> points >> unit >> conjunction >> would >> leave >>
          left) ||
        counts >> rest)
      return false;
    return of == "of" && its == "its" && unit == "points" && conjunction == "and" &&
           would == "would" && leave == "leave" && covered >= 1 && covered <= points &&
           left == points - covered && left < 3;
  };
  const Case cases[] = {
      {"fluvial, 37 x 20 nodes 10 m by 2000 m",
       "[GLOBAL]\nTOPO_FILE = t.t2q\nSTATS_IT = 10\nSTATS_FILE = s.csv\n[NEW_SEQ]\n"
       "DOMAIN_NX = 37\nDOMAIN_NY = 20\nDOMAIN_DY = 2000\nSIM_SEED = 1\nLAUNCH_IT = 50\n",
       STE_NO_ERROR, false},
      {"turbidite, seed 1", turbidite + "SIM_SEED = 1\n", STE_UNKNOWN_ERROR, true},
      {"turbidite, seed 2", turbidite + "SIM_SEED = 2\n", STE_UNKNOWN_ERROR, true},
      {"turbidite, seed 5", turbidite + "SIM_SEED = 5\n", STE_UNKNOWN_ERROR, true},
  };
  for (Case const& c : cases) {
    write_text("a.batch", c.batch);
    const Outcome run = run_batch({"a.batch"}, 0, true);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("failed at ["), std::string::npos) << c.name << "\n" << run.out;
    const std::vector<std::string> errors = error_lines(run.out);
    if (!c.cutoffs) {
      EXPECT_TRUE(errors.empty()) << c.name << "\n" << run.out;
      // The header and five rows, their tortuosity 0: the channel holds no whole meander.
      std::istringstream rows(read_file("s.csv"));
      std::vector<std::vector<std::string>> lines;
      for (std::string line; std::getline(rows, line);) lines.push_back(split_fields(line));
      ASSERT_EQ(lines.size(), 6u) << c.name;
      const auto column = std::find(lines[0].begin(), lines[0].end(), "Obsv_Tortuo");
      ASSERT_NE(column, lines[0].end());
      const std::size_t at = static_cast<std::size_t>(column - lines[0].begin());
      for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].at(at), "0") << k;
    } else {
      ASSERT_FALSE(errors.empty()) << c.name << "\n" << run.out;
      EXPECT_TRUE(is_cutoff_refusal(errors.front())) << c.name << "\n" << errors.front();
    }
  }
}

// Regression: an in-range batch (FORCE_SIMU = 1 lets its consistency errors pass) ended at its
// second iteration on "_first->next() != _last failed at [src/kernel/ChannelGeometry.cpp, line:
// 116]". Its domain is 26 m along the flow (border lines 30 m beyond it), its slope and
// erodibility high: the first migration moves the channel some 3 km across the flow, the second
// past the downstream border line whole, and the trimming of its ends took it a point per
// restart down to two, which the geometry set-up refused. The run now ends on the limit, with
// where the channel lies and the keys that place the lines and move it. Where the channel went,
// and so the iteration, its points and how far past the line they lie, are the run's own (its
// migration at that slope and erodibility); the message's form, the relations those figures keep
// and the keys are checked:
//   an iteration of the run, 1 to LAUNCH_IT 50;
//   fewer than the 3 points a channel needs (the trimming takes them one by one), one point lying
//     over 0 m and resampling to itself alone;
//   the spacing of the resampling: half of CHNL_WIDTH 30 m times the short spacing 0.5, 7.5 m;
//   the distance past the line above 0, one figure for one point, else the least below the most.
TEST(TarvoBatch, AChannelMigratedPastTheBorderLineEndsOnALimit)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text("a.batch",
             "[GLOBAL]\nFORCE_SIMU = 1\nTOPO_FILE = topo.t2q\n[NEW_SEQ]\nDOMAIN_NX = 26\n"
             "DOMAIN_NY = 25\nDOMAIN_DX = 1\nDOMAIN_DY = 76.6333\nCHNL_MAX_DEPTH = 1.61035\n"
             "CHNL_WAVELENGTH = 8796.72\nDOMAIN_SLOPE = 0.0336612\nCHNL_MARGIN = 1\n"
             "EROD_COEF = 1.688e-07\nLAUNCH_IT = 50\n");
  const Outcome run = run_batch({"a.batch"}, 0, true);
  EXPECT_EQ(run.status, STE_UNKNOWN_ERROR) << run.out;
  EXPECT_EQ(run.out.find("failed at ["), std::string::npos) << run.out;
  const std::vector<std::string> errors = error_lines(run.out);
  // The consistency report, which FORCE_SIMU lets pass, then the end of the run.
  ASSERT_GE(errors.size(), 2u) << run.out;
  EXPECT_EQ(errors[0], "Some parameters are out of the usual range of values:");
  // A real as the messages write it (6 significant digits): "2516.1", "0", "1e+06".
  const std::string real = "([0-9]+(?:\\.[0-9]+)?(?:e[-+][0-9]+)?)";
  const std::regex form(
      "Simulator::run : channel course at iteration ([0-9]+): ([0-9]+) points over " + real +
      " m(?: would keep ([0-9]+) once resampled to points at least 7\\.5 m apart)?, fewer than "
      "the 3 a channel needs: the channel lies " + real + "(?: to " + real +
      ")? m past the downstream border line, whose trimming of its ends takes its points one by "
      "one; driven by DOMAIN_DX 1, DOMAIN_DY 76\\.6333, DOMAIN_NX 26, DOMAIN_NY 25, CHNL_MARGIN "
      "1, DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90, EROD_COEF 1\\.688e-07, DOMAIN_SLOPE 0\\.0336612, "
      "CHNL_MAX_DEPTH 1\\.61035, CHNL_WIDTH 30, CHNL_WAVELENGTH 8796\\.72");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(errors[1], m, form)) << errors[1];
  const int iteration = std::stoi(m[1]);
  EXPECT_GE(iteration, 1) << errors[1];
  EXPECT_LE(iteration, 50) << errors[1];
  const int points = std::stoi(m[2]);
  EXPECT_GE(points, 1) << errors[1];
  EXPECT_LT(points, 3) << errors[1];
  const double length = std::stod(m[3]);
  if (m[4].matched) {
    EXPECT_GE(std::stoi(m[4]), 1) << errors[1];
    EXPECT_LT(std::stoi(m[4]), 3) << errors[1];
  }
  const double least = std::stod(m[5]);
  EXPECT_GT(least, 0.0) << errors[1];
  if (m[6].matched) {
    EXPECT_LT(least, std::stod(m[6])) << errors[1];
  }
  if (points == 1) {
    EXPECT_EQ(length, 0.0) << errors[1];
    EXPECT_TRUE(m[4].matched && m[4] == "1") << errors[1];
    EXPECT_FALSE(m[6].matched) << errors[1];
  }
}

namespace {

// The draws of one batch of the sweep: splitmix64 started from the batch's number mixed once
// (so that the streams of batches k and k + 1 are not one stream shifted), mapped to numbers by
// this code alone, so that batch k is the same batch with every compiler and library.
class SweepDraws {
public:
  explicit SweepDraws(std::uint64_t number) : _state(mix(number + 20260517)) {}
  std::uint64_t next() { return mix(_state += 0x9E3779B97F4A7C15ull); }
  // [0, 1) with 53 bits.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  // A whole number of [lo, hi].
  int whole(int lo, int hi)
  {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Spread evenly over the decades of [lo, hi] (lo > 0).
  double log_uniform(double lo, double hi)
  {
    return std::exp(uniform(std::log(lo), std::log(hi)));
  }

private:
  static std::uint64_t mix(std::uint64_t z)
  {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint64_t _state;
};

// One drawn batch: its text, its system, and the parameter keys of its sequence with the values
// the batch writes (the sequence's other keys, not parameters, apart).
struct SweepBatch {
  std::string text;
  bool turbidite = false;
  std::vector<std::pair<std::string, double>> parameters;
};

// A value as the batch writes it: a whole number in full, a real with 6 significant digits.
std::string sweep_real(double v)
{
  if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream os;
  os.precision(6);
  os << v;
  return os.str();
}

// Batch number k of the sweep: a small domain (20 to 60 nodes a side), at most 50 iterations,
// the keys drawn within the ranges of the key reference (docs/batch-keys.md), each key given
// with some chance and its default otherwise: both systems, FORCE_SIMU, every aggradation type
// (incision and, in the turbidite system, channel fill among them), the event clocks periodic,
// Poisson or never with short periods so that events come within the run, their laws, the
// equilibrium profile rising or falling, the channel's size and scale, the grid's lags and
// rotation, the statistics rows, the advanced settings of the sequence, the turbidite system's
// concentration and sediment load, and at times a second sequence with another aggradation
// type. The grids built over the channel are kept small (below) so that a batch runs in a
// second; the depth and wavelength follow the width most of the time, so that most batches pass
// the consistency check and run, and with FORCE_SIMU they are at times drawn apart from it.
SweepBatch sweep_batch(std::uint64_t k)
{
  SweepDraws d(k);
  SweepBatch b;
  b.turbidite = d.chance(0.5);
  const bool t = b.turbidite;
  std::string global = "[GLOBAL]\nTRACE_LEVEL = 3\nTOPO_FILE = topo.t2q\n";
  if (t) global += "USE_TURBIDITE = 1\n";
  // The guide advises it for parameters its consistency check finds apart: the batch then runs
  // on where the check alone would have stopped it.
  const bool force = d.chance(0.5);
  if (force) global += "FORCE_SIMU = 1\n";
  if (d.chance(0.5)) {
    global += "STATS_IT = " + std::to_string(d.whole(1, 20)) + "\n";
    if (d.chance(0.2)) global += "STATS_CL = 1\n";
    if (d.chance(0.2)) global += "STATS_PROPS = 1\n";
  }
  std::string sequence = "[NEW_SEQ]\n";
  auto key = [&](char const* name, double value, bool parameter = true) {
    const std::string text = sweep_real(value);
    sequence += std::string(name) + " = " + text + "\n";
    if (parameter) b.parameters.emplace_back(name, std::stod(text));
  };
  auto maybe = [&](double p, char const* name, double value) {
    if (d.chance(p)) key(name, value);
  };
  const int nx = d.whole(20, 60);
  const int ny = d.whole(20, 60);
  key("DOMAIN_NX", nx);
  key("DOMAIN_NY", ny);
  // The lags and the width, drawn again until the grid with margins of one width holds at most
  // max_nodes nodes and the domain spans at most 300 widths a side: the grids a run builds over
  // the domain and the channel (the new courses' route grid, the floods' map, the cutoff grid)
  // then stay small, and a batch runs within a second or so.
  constexpr double max_nodes = 15000;
  auto grid_nodes = [&](double dx_, double dy_, double margin_width) {
    return (nx + 2 * std::floor(margin_width / dx_)) * (ny + 2 * std::floor(margin_width / dy_));
  };
  const bool own_width = d.chance(0.5);
  double dx = 0;
  double dy = 0;
  double width = 0;
  for (int draw = 0; draw < 1000; ++draw) {
    dx = std::stod(sweep_real(d.chance(0.5) ? d.log_uniform(1, 3000) : (t ? 200 : 10)));
    dy = std::stod(sweep_real(d.chance(0.5) ? d.log_uniform(1, 3000) : (t ? 200 : 10)));
    width = own_width ? std::stod(sweep_real(d.log_uniform(t ? 20 : 5, t ? 4000 : 500)))
                      : (t ? 800 : 30);
    if (grid_nodes(dx, dy, width) <= max_nodes && std::max(nx * dx, ny * dy) <= 300 * width)
      break;
  }
  key("DOMAIN_DX", dx);
  key("DOMAIN_DY", dy);
  maybe(0.2, "DOMAIN_GRID_DIR", d.uniform(-360, 360));
  maybe(0.2, "CHNL_FLW_DIR", d.uniform(-360, 360));
  maybe(0.3, "DOMAIN_SLOPE", d.log_uniform(1e-4, t ? 0.5 : 0.1));
  if (own_width) key("CHNL_WIDTH", width);
  const double least_depth = t ? 10.0 : 1.0;
  const double most_depth = t ? 500.0 : 15.0;
  const double least_wavelength = t ? 100.0 : 10.0;
  const double most_wavelength = t ? 20000.0 : 10000.0;
  if (force && d.chance(0.4)) {
    // FORCE_SIMU lets through what the consistency check finds apart: the depth and the
    // wavelength anywhere in their ranges, whatever the width.
    maybe(0.7, "CHNL_MAX_DEPTH", d.log_uniform(least_depth, most_depth));
    maybe(0.7, "CHNL_WAVELENGTH", d.log_uniform(least_wavelength, most_wavelength));
  } else if (own_width) {
    if (d.chance(0.8))
      key("CHNL_MAX_DEPTH", std::clamp(width / d.uniform(8, 30) * 1.5, least_depth, most_depth));
    if (d.chance(0.8))
      key("CHNL_WAVELENGTH",
          std::clamp(width * d.uniform(6, 15), least_wavelength, most_wavelength));
  }
  // Margins of CHNL_MARGIN widths (1 at least), narrowed until the grid holds max_nodes nodes.
  double margin = d.chance(0.3) ? d.uniform(1, 100) : (t ? 5 : 12);
  while (margin > 1 && grid_nodes(dx, dy, margin * width) > max_nodes)
    margin = std::max(1.0, margin / 1.25);
  key("CHNL_MARGIN", margin);
  if (d.chance(0.3)) {
    const int law = d.whole(0, 3);
    key("CHNL_SCALE_DIST", law);
    if (law == 0) key("CHNL_SCALE_CONST", d.uniform(80, 120));
    if (law == 1) {
      key("CHNL_SCALE_MIN", d.uniform(50, 100));
      key("CHNL_SCALE_MAX", d.uniform(100, 150));
    }
    if (law == 2) {
      key("CHNL_SCALE_NORM_MEAN", d.uniform(90, 110));
      key("CHNL_SCALE_NORM_STDEV", d.uniform(0, 40));
    }
    if (law == 3) {
      key("CHNL_SCALE_LOGNORM_MEAN", d.uniform(90, 110));
      key("CHNL_SCALE_LOGNORM_STDEV", d.uniform(0, 40));
    }
  }
  maybe(0.4, "EROD_COEF", d.uniform(0, 2e-7));
  // A clock: never, periodic or Poisson, with a short period.
  auto clock = [&](char const* freq, char const* period, char const* poisson, int longest) {
    const int kind = d.whole(FREQ_NEVER, FREQ_POISSON);
    key(freq, kind);
    if (kind == FREQ_PERIODIC) key(period, d.whole(1, longest));
    if (kind == FREQ_POISSON) key(poisson, d.whole(1, longest));
  };
  if (d.chance(0.5)) clock("AV_LOC_FREQ", "AV_LOC_PERIOD", "AV_LOC_POISSON", 60);
  if (d.chance(0.5)) clock("AV_REG_FREQ", "AV_REG_PERIOD", "AV_REG_POISSON", 60);
  maybe(0.3, "AV_LOC_PROB1", d.unit());
  maybe(0.3, "AV_LOC_PROB2", d.unit());
  maybe(0.2, "AV_LV_OB", d.whole(0, 1));
  // The aggradation type, incision (4) as often as floods, channel fill (3) in the turbidite
  // system.
  auto aggradation_type = [&] {
    const std::vector<int> types = t ? std::vector<int>{AGG_NONE, AGG_DR, AGG_OB, AGG_OB, AGG_CF,
                                                        AGG_CF, AGG_ER, AGG_ER}
                                     : std::vector<int>{AGG_NONE, AGG_DR, AGG_OB, AGG_OB, AGG_ER,
                                                        AGG_ER};
    return types[static_cast<std::size_t>(d.whole(0, int(types.size()) - 1))];
  };
  if (d.chance(0.7)) key("AG_TYPE", aggradation_type());
  if (d.chance(0.2)) key("AG_DRAP", std::vector<int>{0, 12, 13}[d.whole(0, 2)]);
  maybe(0.3, "AG_EXP_DEC_THICK", d.log_uniform(t ? 100 : 5, 20000));
  maybe(0.3, "AG_LV_WIDTH", d.log_uniform(0.05, 20));
  maybe(0.2, "AG_RAND_LAMBDA", d.whole(0, 1));
  if (d.chance(0.6)) clock("AG_OB_FREQ", "AG_OB_PERIOD", "AG_OB_POISSON", 30);
  // A law of thickness (m ≥ 0) or of rise (any sign) about m.
  auto law = [&](char const* dist, char const* constant, char const* min, char const* max,
                 char const* norm_mean, char const* norm_stdev, char const* lognorm_mean,
                 char const* lognorm_stdev, double m, double spread, double least_max) {
    const int kind = d.whole(DIST_CONSTANT, DIST_LOGNORMAL);
    key(dist, kind);
    if (kind == DIST_CONSTANT) key(constant, m);
    if (kind == DIST_UNIFORM) {
      key(min, m - spread);
      key(max, std::max(m + spread, least_max));
    }
    if (kind == DIST_NORMAL) {
      key(norm_mean, m);
      key(norm_stdev, d.uniform(0, 2 * spread));
    }
    if (kind == DIST_LOGNORMAL) {
      key(lognorm_mean, m);
      key(lognorm_stdev, d.uniform(0, 2 * spread));
    }
  };
  if (d.chance(0.5)) {
    const double m = d.log_uniform(0.001, 5);
    law("AG_OB_DIST", "AG_OB_CONST", "AG_OB_MIN", "AG_OB_MAX", "AG_OB_NORM_MEAN",
        "AG_OB_NORM_STDEV", "AG_OB_LOGNORM_MEAN", "AG_OB_LOGNORM_STDEV", m, m / 2, 0.03);
  }
  maybe(0.2, "AG_OB_PEAT", d.uniform(0, 99));
  maybe(0.2, "AG_OB_PEL_DRAP_INT", d.uniform(0, 100));
  // The equilibrium profile's moves, a fall (imposed erosion) as often as a rise: 1 cm to 5 m.
  if (d.chance(0.4)) {
    clock("AG_EP_FREQ", "AG_EP_PERIOD", "AG_EP_POISSON", 30);
    const double rise = (d.chance(0.5) ? -1 : 1) * d.log_uniform(0.01, 5);
    law("AG_EP_DIST", "AG_EP_CONST", "AG_EP_MIN", "AG_EP_MAX", "AG_EP_NORM_MEAN",
        "AG_EP_NORM_STDEV", "AG_EP_LOGNORM_MEAN", "AG_EP_LOGNORM_STDEV", rise,
        std::abs(rise) / 2, -1e30);
    maybe(0.5, "AG_EP_INIT_ELEV", d.uniform(-5, 5));
  }
  // The sequence's advanced settings, not parameters.
  if (d.chance(0.2)) key("SINUOSITY_INTERVAL", d.whole(1, 1000), false);
  if (d.chance(0.2)) key("CURVATURE_PTS_NB", d.whole(1, 20), false);
  if (d.chance(0.1)) key("VARIABLE_SAND_GRAIN", d.whole(0, 1), false);
  if (d.chance(0.1)) key("BANK_EROD_COEFF", d.unit(), false);
  if (d.chance(0.1)) key("SCOUR_FACTOR", d.log_uniform(0.01, 20), false);
  if (d.chance(0.1)) key("FRICTION_COEFF", d.log_uniform(0.001, 0.1), false);
  // The turbidite system's own settings: the flow's concentration, the sediment load and its
  // shares among the grain-size classes (a few classes given, the others at their template's).
  if (t && d.chance(0.3)) key("CONCENTRATION", d.log_uniform(0.001, 0.1), false);
  if (t && d.chance(0.3)) key("SED_LOAD_MEAN", d.log_uniform(0.001, 10));
  if (t && d.chance(0.2)) {
    for (int n = d.whole(1, 4); n > 0; --n) {
      const std::string share = "SED_LOAD_VOL_" + std::to_string(d.whole(0, 15));
      key(share.c_str(), d.uniform(0, 60));
    }
  }
  key("SIM_SEED", d.chance(0.7) ? d.whole(1, 2147483647) : d.whole(1, 20));
  key("LAUNCH_IT", d.whole(1, 50), false);
  // At times a second sequence that changes the aggradation type: the end of a channel fill,
  // an incision after floods.
  if (d.chance(0.2)) {
    sequence += "[NEW_SEQ]\n";
    key("AG_TYPE", aggradation_type());
    key("LAUNCH_IT", d.whole(1, 20), false);
  }
  b.text = global + sequence;
  return b;
}

// The first line of the consistency check's findings.
const std::string consistency_report = "Some parameters are out of the usual range of values:";

// The error lines of a batch that ended with status that tell why: without "Problem with
// simulator action" (the action that failed, the cause repeated after it), and without the
// consistency check's findings when the batch went on past them (FORCE_SIMU = 1) to end
// otherwise.
std::vector<std::string> end_errors(std::string const& out, int status)
{
  std::vector<std::string> lines;
  for (std::string const& line : error_lines(out)) {
    if (line.rfind("Problem with simulator action", 0) == 0) continue;
    if (line == consistency_report && status != STE_CONSISTENCY_ERROR) continue;
    lines.push_back(line);
  }
  return lines;
}

// Whether the errors that end a failed batch (end_errors) say why in the user's terms: a limit
// with the keys that drive it, the consistency check's findings, a refusal that names a key, the
// memory a domain would need, or the channel's creation that found no route.
bool names_its_cause(std::vector<std::string> const& errors)
{
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> names;
    for (ParameterRow const& row : parameter_table()) names.emplace_back(row.key);
    return names;
  }();
  for (std::string const& line : errors) {
    if (line.find("driven by ") != std::string::npos ||
        line == consistency_report ||
        line.find("Cannot build a domain of ") != std::string::npos ||
        line.find("Cannot construct initial route for the channel") != std::string::npos)
      return true;
    for (std::string const& key : keys)
      if (line.find(key) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// Random batches whose every value lies within its range (each drawn value checked by the
// parameter set itself) run through the program, each bounded in time and memory. None may end
// on an invariant's text ("... failed at [file, line: n]") without its cause in the user's terms
// (bare_invariant); a batch that fails says why, in the user's terms. TARVO_SWEEP_BATCHES (count, default 48) and TARVO_SWEEP_FIRST (the first
// batch's number, default 0) widen the sweep outside the suite; it then prints a summary, and
// TARVO_SWEEP_DUMP names a folder that receives every batch as <number>.batch.
// Regressions it guards: a channel without a whole meander asked for its tortuosity, cutoffs that
// took a channel laid on a grid coarse across the flow, an invariant naming another file.
TEST(TarvoBatch, BatchesWithinTheRangesEndWithoutAnInvariantText)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  auto setting = [](char const* name, unsigned long long fallback) {
    char const* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
  };
  const unsigned long long count = setting("TARVO_SWEEP_BATCHES", 48);
  const unsigned long long first = setting("TARVO_SWEEP_FIRST", 0);
  std::map<std::string, int> outcomes;
  for (unsigned long long k = first; k < first + count; ++k) {
    const SweepBatch b = sweep_batch(k);
    // Within the ranges, as the batch checks them before its sequence.
    Parameters check(nullptr);
    use_system(check, b.turbidite);
    for (auto const& [name, value] : b.parameters)
      ASSERT_TRUE(check.setParam(name, value)) << "batch " << k << ": " << name;
    std::string out_of_range;
    ASSERT_FALSE(check.check(out_of_range)) << "batch " << k << ": " << out_of_range;

    write_text("b.batch", b.text);
    if (char const* keep = std::getenv("TARVO_SWEEP_DUMP"))
      write_text(std::string(keep) + "/" + std::to_string(k) + ".batch", b.text);
    const Outcome run = run_batch({"b.batch"}, 0, true);
    const std::string what = "batch " + std::to_string(k) + ", exit " +
                             std::to_string(run.status) + ":\n" + b.text + "---\n" + run.out +
                             run.err;
    EXPECT_FALSE(bare_invariant(run.out)) << what;
    EXPECT_FALSE(bare_invariant(run.err)) << what;
    EXPECT_GE(run.status, 0) << what;  // killed: it hung or outgrew its memory
    EXPECT_NE(run.status, SANITIZER_EXIT_STATUS) << what;  // outgrew it under the sanitizer
    const std::vector<std::string> errors = end_errors(run.out, run.status);
    if (run.status > 0) {
      EXPECT_TRUE(names_its_cause(errors)) << what;
    }
    // The outcome's kind for the summary: the status and the first error, its numbers as "#".
    std::string outcome = "exit " + std::to_string(run.status);
    if (run.status > 0 && !errors.empty()) {
      outcome += ": ";
      bool number = false;
      for (char ch : errors.front().substr(0, 90)) {
        const bool digit = (ch >= '0' && ch <= '9') || (number && (ch == '.' || ch == 'e'));
        if (digit && !number) outcome += '#';
        if (!digit) outcome += ch;
        number = digit;
      }
    }
    ++outcomes[outcome];
  }
  // Not a sweep of refusals alone: most in-range batches run to their end (2369 of batches 0 to
  // 2999, 34 of the first 48), and at least a quarter must.
  EXPECT_GE(outcomes["exit 0"], static_cast<int>(count / 4));
  if (std::getenv("TARVO_SWEEP_BATCHES") != nullptr) {
    std::cout << "Sweep of batches " << first << " to " << first + count - 1 << ":\n";
    for (auto const& [outcome, n] : outcomes)
      std::cout << std::setw(8) << n << "  " << outcome << "\n";
  }
}
