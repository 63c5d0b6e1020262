// The native batch runner tarvo-batch, run as a separate program: its exit status and what it
// prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.hpp"

namespace {

// The outcome of one run of the program.
struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs tarvo-batch with args in the current directory (no shell: the arguments reach it as
// they are), its standard output and error sent to files of the current directory; with
// address_space (bytes), the program's address space is limited to it (RLIMIT_AS).
Outcome run_batch(std::vector<std::string> const& args, rlim_t address_space = 0)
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
  EXPECT_NE(large.out.find(traced_line(TL_ERROR, "Simulator::init : Not enough memory to build a "
                                                 "domain of 2000 x 2000 nodes (std::bad_alloc)")),
            std::string::npos)
      << large.out;
  EXPECT_EQ(large.err, "");
}
