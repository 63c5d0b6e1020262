// The native batch runner tarvo-batch, run as a separate program: its exit status and what it
// prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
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
// they are), its standard output and error sent to files of the current directory. bounded: the
// program is killed after BOUNDED_CHILD_SECONDS (the alarm outlives the exec) and its address
// space limited to BOUNDED_CHILD_MEMORY (not under AddressSanitizer), so that a run that hangs
// or grows fails the test instead of hanging it.
Outcome run_batch(std::vector<std::string> const& args, bool bounded = false)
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
    if (bounded) {
      ::alarm(BOUNDED_CHILD_SECONDS);
      const rlimit limit{BOUNDED_CHILD_MEMORY, BOUNDED_CHILD_MEMORY};
      if (!BOUNDED_CHILD_UNDER_ASAN && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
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
    const Outcome outcome = run_batch({c.batch}, true);
    EXPECT_EQ(outcome.status, STE_UNKNOWN_ERROR) << c.batch << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(c.error), std::string::npos) << c.batch << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("basic_filebuf"), std::string::npos) << c.batch;
    EXPECT_EQ(outcome.err, "") << c.batch;
  }
}
