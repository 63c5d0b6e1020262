// Files written under unique temporary names beside their targets and moved into place: the key
// file last, nothing left behind by a write that does not commit, no file of the user removed,
// in-place writes where a rename would change more than the content, and the test every output
// passes before a run.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "OutFile.hpp"
#include "PathRules.hpp"
#include "StagedFiles.hpp"

namespace {

// A writer as the kernel's are: the file opened with OutFile, text written, closed; the failure
// kept in failure.
std::function<bool(std::string const&)> staged_writer(std::string const& text,
                                                      std::string& failure)
{
  return [&text, &failure](std::string const& path) {
    OutFile out(path);
    out << text;
    out.close();
    failure = out.failure();
    return !out.fail();
  };
}

ino_t staged_inode(std::string const& path)
{
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A text that says how long it is and what it repeats: "<n> <c>\n" and n times c. A reader that
// finds anything else has seen part of a file, or two files mixed.
std::string self_checking_text(std::size_t n, char c)
{
  return std::to_string(n) + " " + c + "\n" + std::string(n, c);
}
bool is_whole_self_checking_text(std::string const& text)
{
  const std::string::size_type blank = text.find(' ');
  const std::string::size_type end = text.find('\n');
  if (blank == std::string::npos || blank == 0 || blank > 9 || end != blank + 2) return false;
  if (text.find_first_not_of("0123456789") != blank) return false;
  const std::size_t n = std::stoul(text.substr(0, blank));
  const char c = text[blank + 1];
  return text.size() == end + 1 + n && text.find_first_not_of(c, end + 1) == std::string::npos;
}

}  // namespace

TEST(StagedFiles, CommitMovesEveryFileIntoPlaceTheKeyLast)
{
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  write_text(dir, "key.txt", "old key");
  StagedFiles files;
  const std::string a = files.stage(dir.path("a.txt"));
  const std::string key = files.stage_key(dir.path("key.txt"));
  const std::string b = files.stage(dir.path("b.txt"));
  // Made at once, empty, beside the target under a name of its own.
  for (std::string const& t : {a, key, b}) {
    EXPECT_TRUE(is_staged_temporary(std::filesystem::path(t).filename().string())) << t;
    EXPECT_TRUE(std::filesystem::is_regular_file(t)) << t;
    EXPECT_EQ(read_file(t), "") << t;
  }
  EXPECT_EQ(a.rfind(dir.path("a.txt") + ".", 0), 0u) << a;
  write_text(a, "new a");
  write_text(key, "new key");
  write_text(b, "new b");
  // Until the commit the targets are the old ones.
  EXPECT_EQ(read_file(dir.path("a.txt")), "old a");
  EXPECT_EQ(files.targets(), (std::vector<std::string>{dir.path("a.txt"), dir.path("key.txt"),
                                                       dir.path("b.txt")}));

  std::string message;
  ASSERT_TRUE(files.commit(message)) << message;
  EXPECT_EQ(read_file(dir.path("a.txt")), "new a");
  EXPECT_EQ(read_file(dir.path("key.txt")), "new key");
  EXPECT_EQ(read_file(dir.path("b.txt")), "new b");
  EXPECT_EQ(entry_names(dir.path("")), (Lines{"a.txt", "b.txt", "key.txt"}));
  EXPECT_TRUE(files.targets().empty());
}

TEST(StagedFiles, AWriteThatDoesNotCommitLeavesTheTargetsWhole)
{
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  std::string temporary;
  {
    StagedFiles files;
    temporary = files.stage(dir.path("a.txt"));
    write_text(temporary, "half");
  }
  EXPECT_EQ(read_file(dir.path("a.txt")), "old a");
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(StagedFiles, AKeyThatCannotBeReplacedStopsTheCommitBeforeAnyMove)
{
  // The key's target becomes a folder with a file in it once staged: it cannot be removed.
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  StagedFiles files;
  const std::string a = files.stage(dir.path("a.txt"));
  const std::string key = files.stage_key(dir.path("key.txt"));
  write_text(a, "new a");
  write_text(key, "new key");
  std::filesystem::create_directories(dir.path("key.txt"));
  write_text(dir, "key.txt/inside", "x");

  std::string message;
  EXPECT_FALSE(files.commit(message));
  EXPECT_EQ(message.rfind("Cannot replace file " + dir.path("key.txt") + ": ", 0), 0u) << message;
  EXPECT_EQ(read_file(dir.path("a.txt")), "old a");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(key));
}

TEST(StagedFiles, AFileThatCannotBeMovedIsNamedAndTheKeyStaysAway)
{
  // b.txt's target becomes a non-empty folder once staged: the move onto it fails after a.txt
  // moved, and the key, removed first, is not moved either: the set reads as incomplete.
  ScratchDir dir;
  write_text(dir, "key.txt", "old key");
  StagedFiles files;
  write_text(files.stage(dir.path("a.txt")), "new a");
  write_text(files.stage_key(dir.path("key.txt")), "new key");
  write_text(files.stage(dir.path("b.txt")), "new b");
  std::filesystem::create_directories(dir.path("b.txt"));
  write_text(dir, "b.txt/inside", "x");

  std::string message;
  EXPECT_FALSE(files.commit(message));
  EXPECT_EQ(message.rfind("Cannot replace file " + dir.path("b.txt") + ": ", 0), 0u) << message;
  EXPECT_EQ(read_file(dir.path("a.txt")), "new a");
  EXPECT_FALSE(std::filesystem::exists(dir.path("key.txt")));
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
}

TEST(StagedFiles, AStageThatCannotMakeItsFileSaysWhy)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string target;
    const char* failure;
  };
  const Case cases[] = {
      {"a missing folder", dir.path("missing/a.txt"), "No such file or directory"},
      {"a NUL byte", dir.path("a") + std::string(1, '\0') + ".txt", "path contains a NUL byte"},
      // Regression: a link to /dev/full had its temporary file made in /dev, then renamed over
      // the device.
      {"a link to a device", dir.path("device"), "not a regular file"},
      {"a folder", dir.path("folder"), "not a regular file"},
  };
  std::filesystem::create_symlink("/dev/null", dir.path("device"));
  std::filesystem::create_directories(dir.path("folder"));
  for (Case const& c : cases) {
    StagedFiles files;
    EXPECT_EQ(files.stage(c.target), "") << c.name;
    EXPECT_EQ(files.failure(), c.failure) << c.name;
    EXPECT_EQ(files.cause(), std::string(": ") + c.failure) << c.name;
    EXPECT_TRUE(files.targets().empty()) << c.name;
  }
  EXPECT_EQ(entry_names(dir.path("")), (Lines{"device", "folder"}));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// One file written through its temporary name: the rows say what is at the target before, what
// the writer does once it wrote "new" (answers true or false, or throws), and what the target and
// its folder hold afterwards. Regression: a writer that threw (std::bad_alloc from a grid's line
// buffer under an address-space limit) left its temporary file beside the target, and the name
// noted as live, so that a later signal would have removed whatever took that name since.
TEST(StagedFiles, WriteThroughReplacesAPlainFileOnlyWhenTheWriterSucceeds)
{
  enum Writer { ANSWERS_TRUE, ANSWERS_FALSE, THROWS_BAD_ALLOC, THROWS_TEXT };
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    Writer writer;
    const char* outcome;  // the result, or what reached the caller
    const char* after;    // nullptr: no file
  };
  const Case cases[] = {
      {"a new file", nullptr, ANSWERS_TRUE, "true", "new"},
      {"a file replaced", "old", ANSWERS_TRUE, "true", "new"},
      {"a failed write leaves no file", nullptr, ANSWERS_FALSE, "false", nullptr},
      {"a failed write keeps the old file", "old", ANSWERS_FALSE, "false", "old"},
      {"a write out of memory leaves no file", nullptr, THROWS_BAD_ALLOC, "std::bad_alloc",
       nullptr},
      {"a write out of memory keeps the old file", "old", THROWS_BAD_ALLOC, "std::bad_alloc",
       "old"},
      {"a write that meets an invariant keeps the old file", "old", THROWS_TEXT, "invariant",
       "old"},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    const std::string target = dir.path("out.txt");
    if (c.before != nullptr) write_text(target, c.before);
    std::string written_at;
    std::string message = "untouched";
    std::string outcome;
    try {
      const bool result = StagedFiles::write_through(
          target,
          [&](std::string const& temporary) {
            written_at = temporary;
            write_text(temporary, "new");
            if (c.writer == THROWS_BAD_ALLOC) throw std::bad_alloc();
            if (c.writer == THROWS_TEXT) throw std::string("invariant");
            return c.writer == ANSWERS_TRUE;
          },
          message);
      outcome = result ? "true" : "false";
    } catch (std::bad_alloc const& e) {
      outcome = e.what();
    } catch (std::string const& text) {
      outcome = text;
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(written_at.rfind(target + ".", 0), 0u) << c.name << ": " << written_at;
    EXPECT_TRUE(is_staged_temporary(std::filesystem::path(written_at).filename().string()))
        << c.name << ": " << written_at;
    EXPECT_EQ(message, "untouched") << c.name << ": the writer reports its own failure";
    EXPECT_EQ(std::filesystem::exists(target), c.after != nullptr) << c.name;
    if (c.after != nullptr) {
      EXPECT_EQ(read_file(target), c.after) << c.name;
    }
    EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines()) << c.name;
    // The name is forgotten too: a file made under it since is nobody's temporary of ours.
    write_text(written_at, "made by someone else since");
    StagedFiles::remove_live_temporaries();
    EXPECT_EQ(read_file(written_at), "made by someone else since") << c.name;
  }
}

// Where a rename would change more than the content, or cannot happen, the target is written in
// place: the rows say whether write_through goes through a temporary file. Regressions: a
// rename onto a device put a plain file in its place, a symbolic link was written in place (not
// atomically), and a hard link kept the old content.
TEST(StagedFiles, WhatIsWrittenInPlace)
{
  namespace fs = std::filesystem;
  ScratchDir dir;
  write_text(dir, "real.txt", "old");
  write_text(dir, "linked.txt", "old");
  fs::create_hard_link(dir.path("linked.txt"), dir.path("other_name.txt"));
  fs::create_symlink(dir.path("real.txt"), dir.path("link.txt"));
  fs::create_symlink("missing.txt", dir.path("dangling.txt"));
  fs::create_directories(dir.path("folder"));
  struct Case {
    std::string target;
    bool through;
  };
  const Case cases[] = {
      {dir.path("missing.txt"), true},
      {dir.path("real.txt"), true},
      {dir.path("link.txt"), true},      // its file is replaced, the link kept
      {dir.path("dangling.txt"), true},  // the file it names is made
      {dir.path("no/such/file.txt"), false},  // the writer meets the missing folder
      {dir.path("real.txt/x"), false},
      {dir.path("other_name.txt"), false},  // two names: both see the new content
      {dir.path("folder"), false},
      {"/dev/null", false},
      {dir.path("v") + std::string(1, '\0') + "y", false},  // refused by the writer
  };
  for (Case const& c : cases) EXPECT_EQ(StagedFiles::replaceable(c.target), c.through) << c.target;

  // A symbolic link: the file it names is replaced whole (a new file), the link stays a link.
  const ino_t before = staged_inode(dir.path("real.txt"));
  std::string failure;
  std::string message;
  const std::string text = "new";
  ASSERT_TRUE(StagedFiles::write_through(dir.path("link.txt"), staged_writer(text, failure),
                                         message))
      << message << failure;
  EXPECT_TRUE(fs::is_symlink(dir.path("link.txt"))) << "the link stays";
  EXPECT_EQ(read_file(dir.path("real.txt")), "new");
  EXPECT_NE(staged_inode(dir.path("real.txt")), before) << "replaced, not written in place";

  // A dangling link: the file it names is made.
  ASSERT_TRUE(StagedFiles::write_through(dir.path("dangling.txt"), staged_writer(text, failure),
                                         message))
      << message << failure;
  EXPECT_TRUE(fs::is_symlink(dir.path("dangling.txt")));
  EXPECT_EQ(read_file(dir.path("missing.txt")), "new");

  // A file with two names: written in place, so that the other name sees the new content.
  ASSERT_TRUE(StagedFiles::write_through(dir.path("linked.txt"), staged_writer(text, failure),
                                         message))
      << message << failure;
  EXPECT_EQ(read_file(dir.path("other_name.txt")), "new");
  EXPECT_EQ(fs::hard_link_count(dir.path("linked.txt")), 2u);

  // A file of another owner (only the superuser may write one and make one here): written in
  // place, so that it keeps its owner.
  if (::geteuid() == 0) {
    const std::string theirs = write_text(dir, "theirs.txt", "old");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(StagedFiles::replaceable(theirs));
    ASSERT_TRUE(StagedFiles::write_through(theirs, staged_writer(text, failure), message));
    struct stat status;
    ASSERT_EQ(::stat(theirs.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(read_file(theirs), "new");
  }
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
}

// Regression: the file written through a temporary name took the default permissions until
// renamed (and a file kept private or executable became 0644 for good at first); a file protected
// from writing, which used to refuse the write, was replaced behind its protection.
TEST(StagedFiles, WriteThroughKeepsPermissionsAndProtectedFiles)
{
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    fs::perms mode;
  };
  const Case cases[] = {
      {"private", fs::perms::owner_read | fs::perms::owner_write},
      {"executable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    const std::string target = dir.path("out.txt");
    write_text(target, "old");
    fs::permissions(target, c.mode);
    std::string message;
    fs::perms while_empty = fs::perms::unknown;
    const auto write_new = [&](std::string const& path) {
      while_empty = fs::status(path).permissions();  // before a byte is written
      std::ofstream out(path, std::ios::trunc);
      out << "new";
      out.close();
      return out.good();
    };
    ASSERT_TRUE(StagedFiles::write_through(target, write_new, message)) << c.name << message;
    EXPECT_EQ(while_empty, c.mode) << c.name << ": the temporary file's mode from the start";
    EXPECT_EQ(read_file(target), "new") << c.name;
    EXPECT_EQ(fs::status(target).permissions(), c.mode) << c.name;
  }
  // (The superuser may write any file: the protection shows only for others.)
  if (::geteuid() == 0) return;
  ScratchDir dir;
  const std::string target = dir.path("kept.txt");
  write_text(target, "old");
  fs::permissions(target, fs::perms::owner_read);
  std::string failure;
  std::string message;
  const std::string text = "new";
  EXPECT_FALSE(StagedFiles::write_through(target, staged_writer(text, failure), message));
  EXPECT_EQ(failure, "Permission denied");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entry_names(dir.path("")), Lines{"kept.txt"});
}

// Regression: every output was staged as "<target>.tmp", any file of that name deleted first. A
// user's own file of such a name, or another output named so, now stays as it is.
TEST(StagedFiles, NoFileOfTheUserIsRemoved)
{
  ScratchDir dir;
  write_text(dir, "slice.t2q.tmp", "the user's own file");
  write_text(dir, "t.tmp", "another output");
  std::string failure;
  std::string message;
  const std::string text = "new";
  ASSERT_TRUE(StagedFiles::write_through(dir.path("slice.t2q"), staged_writer(text, failure),
                                         message));
  ASSERT_TRUE(StagedFiles::write_through(dir.path("t"), staged_writer(text, failure), message));
  {
    StagedFiles files;
    write_text(files.stage(dir.path("t")), "a set's file");
  }  // not committed: its own temporary file goes, nothing else
  EXPECT_EQ(read_file(dir.path("slice.t2q.tmp")), "the user's own file");
  EXPECT_EQ(read_file(dir.path("t.tmp")), "another output");
  EXPECT_EQ(read_file(dir.path("t")), "new");
  EXPECT_EQ(entry_names(dir.path("")), (Lines{"slice.t2q", "slice.t2q.tmp", "t", "t.tmp"}));
}

// An existing file that may be written, in a folder that takes no new file: written in place (the
// output check accepts it, as opening it for appending does); a new file there cannot be made.
TEST(StagedFiles, AFolderThatTakesNoNewFile)
{
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  namespace fs = std::filesystem;
  ScratchDir dir;
  fs::create_directories(dir.path("closed"));
  const std::string kept = write_text(dir.path("closed/kept.txt"), "old");
  fs::permissions(dir.path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(StagedFiles::replaceable(kept));
  const ino_t before = staged_inode(kept);
  std::string failure;
  std::string message;
  const std::string text = "new";
  EXPECT_TRUE(StagedFiles::write_through(kept, staged_writer(text, failure), message)) << failure;
  EXPECT_EQ(read_file(kept), "new");
  EXPECT_EQ(staged_inode(kept), before) << "written in place";
  EXPECT_FALSE(StagedFiles::write_through(dir.path("closed/new.txt"), staged_writer(text, failure),
                                          message));
  EXPECT_EQ(failure, "Permission denied");
  EXPECT_EQ(entry_names(dir.path("closed")), Lines{"kept.txt"});
  fs::permissions(dir.path("closed"), fs::perms::owner_all);
}

// Regression: a path holding a NUL byte reached the system cut at that byte ("dir/v" for
// "dir/v\0y"), whose file was removed and rewritten; a FIFO blocked the writer for ever. Both are
// refused by the writer, nothing touched. Bounded: a regression would hang on the FIFO.
TEST(StagedFiles, APathWithANulByteOrAFifoIsRefused)
{
  ScratchDir dir;
  write_text(dir, "v", "the user's file");
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string target;
    const char* failure;
  };
  const Case cases[] = {
      {"a NUL byte", dir.path("v") + std::string(1, '\0') + "y", "path contains a NUL byte"},
      {"a FIFO", dir.path("pipe"), "not a regular file"},
      // Regression: a temporary file was made in the current folder, and the rename onto ""
      // failed with "Cannot replace file : No such file or directory".
      {"an empty path", "", "no file name"},
  };
  for (Case const& c : cases) {
    const std::string outcome = run_bounded([&] {
      std::string failure;
      std::string message;
      const std::string text = "new";
      const bool written =
          StagedFiles::write_through(c.target, staged_writer(text, failure), message);
      return std::string(written ? "written" : "refused") + "|" + failure + "|" + message;
    });
    EXPECT_EQ(outcome, std::string("refused|") + c.failure + "|") << c.name;
  }
  EXPECT_EQ(read_file(dir.path("v")), "the user's file");
  EXPECT_EQ(entry_names(dir.path("")), (Lines{"pipe", "v"}));
}

// What the registry holds: every live temporary file, so that a signal handler removes them;
// nothing once a file is in place.
TEST(StagedFiles, TheRegistryHoldsTheLiveTemporariesOnly)
{
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  StagedFiles files;
  const std::string a = files.stage(dir.path("a.txt"));
  const std::string b = files.stage(dir.path("b.txt"));
  write_text(a, "half");
  StagedFiles::remove_live_temporaries();
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_EQ(entry_names(dir.path("")), Lines{"a.txt"});
  files.discard();

  // Once renamed, the name is forgotten: a file made under it since is no temporary of ours.
  std::string used;
  std::string message;
  ASSERT_TRUE(StagedFiles::write_through(
      dir.path("c.txt"),
      [&](std::string const& temporary) {
        used = temporary;
        write_text(temporary, "c");
        return true;
      },
      message));
  write_text(used, "made by someone else since");
  StagedFiles::remove_live_temporaries();
  EXPECT_EQ(read_file(used), "made by someone else since");
  EXPECT_EQ(read_file(dir.path("c.txt")), "c");
}

// Regression: the registry had 256 fixed slots, and a save of 400 wells stopped by SIGTERM left
// 147 temporary files; SIGHUP, SIGQUIT, SIGPIPE and SIGXCPU were not handled, nor later SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF and the other signals that end a program by default (their
// temporary files of 80 MB stayed). Each of them removes every temporary file (for SIGTERM three
// blocks of the registry's worth), then ends the program by that signal; the program staged them
// in a child process, then raised the signal itself. Bounded in time.
TEST(StagedFiles, EveryTemporaryFileGoesOnASignalWhateverTheirNumber)
{
  for (NamedSignal const& row : stop_signal_rows()) {
    const std::size_t staged =
        row.number == SIGTERM ? 2 * StagedFiles::LIVE_BLOCK_SLOTS + 100 : 5;
    ScratchDir dir;
    write_text(dir, "kept.txt", "the user's file");
    const std::string outcome = run_bounded([&] {
      default_stop_signals_without_core();
      StagedFiles::clean_up_on_signals();
      StagedFiles files;
      for (std::size_t k = 0; k < staged; ++k) {
        const std::string temporary = files.stage(dir.path("f" + std::to_string(k) + ".txt"));
        if (temporary.empty()) return "not staged: " + files.failure();
        write_text(temporary, "half");
      }
      if (staged_temporaries_in(dir.path("")).size() != staged)
        return std::string("not all made");
      ::raise(row.number);
      return std::string("not stopped");
    });
    EXPECT_EQ(outcome, "<killed by signal " + std::to_string(row.number) + ">") << row.name;
    EXPECT_EQ(entry_names(dir.path("")), Lines{"kept.txt"}) << row.name;
  }
}

// The table of the handled signals, against what the system does: each signal from 1 to 31 and
// each real-time one is raised at its default action in a child, and those that end it are
// exactly the handled ones, the signals no program catches (SIGKILL), SIGXFSZ (ignored) and the
// faults of the program itself (SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP); each
// is handled once.
TEST(StagedFiles, TheHandledSignalsAreEveryOneThatEndsAProgramFromOutside)
{
  const std::vector<int> handled = StagedFiles::stop_signals();
  const std::set<int> handled_set(handled.begin(), handled.end());
  EXPECT_EQ(handled_set.size(), handled.size()) << "a signal handled twice";
  const std::set<int> left_out = {SIGKILL, SIGXFSZ, SIGABRT, SIGBUS, SIGFPE,
                                  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP};
  std::vector<int> numbers;
  for (int n = 1; n < 32; ++n) numbers.push_back(n);
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) numbers.push_back(n);
  for (int n : numbers) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(BOUNDED_CHILD_WALL_SECONDS);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::signal(n, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, n);
      ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
      ::raise(n);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    // A signal that stops the child (SIGSTOP, SIGTSTP, ...) does not end it.
    if (WIFSTOPPED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      status = 0;
    }
    const bool ends = WIFSIGNALED(status) && WTERMSIG(status) == n;
    const bool expected_handled = ends && left_out.count(n) == 0;
    EXPECT_EQ(handled_set.count(n) == 1, expected_handled)
        << "signal " << n << " (" << ::strsignal(n) << ") ends a program by default: " << ends;
  }
}

// A signal the caller had ignored stays ignored, a signal that has a handler already keeps it (a
// profiler's SIGPROF), and SIGXFSZ is ignored: a write past the file size limit fails with its
// reason instead of ending the program.
TEST(StagedFiles, IgnoredSignalsStayIgnoredAndAFileTooLargeIsAFailedWrite)
{
  ScratchDir dir;
  const std::string outcome = run_bounded([&] {
    default_stop_signals_without_core();
    ::signal(SIGHUP, SIG_IGN);
    static volatile sig_atomic_t profiled = 0;
    struct sigaction profiler {};
    profiler.sa_handler = [](int) { profiled = 1; };
    sigemptyset(&profiler.sa_mask);
    ::sigaction(SIGPROF, &profiler, nullptr);
    StagedFiles::clean_up_on_signals();
    StagedFiles files;
    const std::string temporary = files.stage(dir.path("a.txt"));
    ::raise(SIGHUP);
    ::raise(SIGPROF);
    if (!std::filesystem::exists(temporary)) return std::string("removed");
    if (profiled != 1) return std::string("the profiler's handler lost");
    const rlimit small{1024, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("no limit");
    std::string failure;
    std::string message;
    const bool written = StagedFiles::write_through(
        dir.path("b.txt"), staged_writer(std::string(4096, 'x'), failure), message);
    return std::string(written ? "written" : "refused") + "|" + failure;
  });
  EXPECT_EQ(outcome, "refused|File too large");
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines{});
  EXPECT_FALSE(std::filesystem::exists(dir.path("b.txt")));
}

// Two writers replace one target many times while a reader reads it: every state the reader sees
// is one whole file (the lengths vary so that a half-written file would show). Threads of one
// process, then two processes; bounded in time and memory.
TEST(StagedFiles, ConcurrentWritersNeverShowAPartFile)
{
  ScratchDir dir;
  const std::string target = dir.path("block.txt");
  write_text(target, self_checking_text(10, 'o'));
  constexpr int WRITES = 150;
  // Writes WRITES files of c, of 1 to 150 KB.
  const auto writer = [target](char c) {
    bool all = true;
    for (int k = 0; k < WRITES; ++k) {
      const std::string text = self_checking_text(1024u * static_cast<std::size_t>(1 + k), c);
      std::string failure;
      std::string message;
      all = StagedFiles::write_through(target, staged_writer(text, failure), message) && all;
    }
    return all;
  };
  // Reads until done, then once more; the first state that is not whole, or "whole".
  const auto reader = [target](std::function<bool()> const& done) {
    std::size_t reads = 0;
    for (bool last = false; !last; ++reads) {
      last = done();
      const std::string text = read_file(target);
      if (!is_whole_self_checking_text(text))
        return "part file after " + std::to_string(reads) + " reads: " + text.substr(0, 20);
    }
    return std::string("whole");
  };

  const std::string threads = run_bounded([&] {
    std::atomic<int> finished{0};
    bool written_a = false;
    bool written_b = false;
    std::thread a([&] { written_a = writer('a'); ++finished; });
    std::thread b([&] { written_b = writer('b'); ++finished; });
    const std::string seen = reader([&] { return finished.load() == 2; });
    a.join();
    b.join();
    return seen + (written_a && written_b ? "" : " (a write failed)");
  });
  EXPECT_EQ(threads, "whole");

  const std::string processes = run_bounded([&] {
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
      children[k] = ::fork();
      if (children[k] == 0) ::_exit(writer(k == 0 ? 'a' : 'b') ? 0 : 1);
    }
    int ended = 0;
    int failed = 0;
    const std::string seen = reader([&] {
      int status = 0;
      for (pid_t& child : children) {
        if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
          child = 0;
          ++ended;
          if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
      }
      return ended == 2;
    });
    return seen + (failed == 0 ? "" : " (a writer failed)");
  });
  EXPECT_EQ(processes, "whole");
  EXPECT_EQ(entry_names(dir.path("")), Lines{"block.txt"}) << "no temporary file left";
}

// The test every output passes before a run: the rows give the path and the refusal (empty:
// accepted). Nothing is created or changed, and no FIFO is opened (bounded: it would block).
TEST(StagedFiles, OutputRefusals)
{
  namespace fs = std::filesystem;
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "kept.txt", "keep");
  fs::create_directories(dir.path("sub"));
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_symlink("pipe", "link_to_pipe");
  fs::create_symlink("sub/made.txt", "link_to_missing");
  fs::create_symlink("nowhere/made.txt", "link_into_missing_folder");
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  const BoundSocket sock("socket");
  ASSERT_TRUE(sock.bound());
  struct Case {
    std::string path;
    std::string refusal;
  };
  std::vector<Case> cases = {
      {"kept.txt", ""},
      {"missing.txt", ""},  // its folder takes new files
      {"sub/missing.txt", ""},
      {"/dev/null", ""},    // a device is written in place
      {"link_to_missing", ""},  // opening it for appending would make sub/made.txt
      {"", "no file name"},
      {std::string("kept") + std::string(1, '\0') + ".txt", "path contains a NUL byte"},
      {"sub", "it is a folder"},
      {"sub/", "it is a folder"},
      {"missing/", "it names no file"},
      {"pipe", "not a regular file"},
      {"link_to_pipe", "not a regular file"},
      {"socket", "not a regular file"},
      {"nowhere/missing.txt", "folder nowhere does not exist"},
      {"link_into_missing_folder", "folder nowhere does not exist"},
      {"kept.txt/x", "kept.txt is not a folder"},
      {"loop_a", "Too many levels of symbolic links"},
      {std::string(300, 'n'), "File name too long"},
  };
  if (::geteuid() != 0) {
    fs::create_directories(dir.path("closed"));
    write_text(dir, "closed/kept.txt", "keep");
    write_text(dir, "protected.txt", "keep");
    fs::permissions(dir.path("protected.txt"), fs::perms::owner_read);
    fs::permissions(dir.path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
    // An existing file in a folder that takes no new file: opening it for appending works.
    cases.push_back({"closed/kept.txt", ""});
    cases.push_back({"closed/new.txt", "folder closed is not writable"});
    cases.push_back({"protected.txt", "the file cannot be opened for writing"});
  }
  const Lines before = entry_names(dir.path(""));
  for (Case const& c : cases) {
    const std::string refusal = run_bounded([&] { return PathRules::output_refusal(c.path); });
    EXPECT_EQ(refusal, c.refusal) << c.path;
  }
  EXPECT_EQ(entry_names(dir.path("")), before) << "the test created something";
  EXPECT_EQ(read_file(dir.path("kept.txt")), "keep");
  if (::geteuid() != 0) fs::permissions(dir.path("closed"), fs::perms::owner_all);
}
