// The one place where a path is judged before a file is read or written: the NUL byte, the
// lengths the system takes (a temporary name counted for an output), the kind of file, and the
// opening of an input that never waits on a FIFO.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "InFile.hpp"
#include "PathRules.hpp"

namespace {

// A relative path of exactly total bytes whose last name has last bytes, its folder names of at
// most 200 bytes ("a...a/b...b/.../name"); with make, its folders are made.
std::string path_of(std::size_t total, std::size_t last, bool make = false)
{
  std::string folder;
  const std::size_t room = total - last;  // the folder part, its slashes included
  while (folder.size() < room) {
    // Each name is followed by its "/": at most 200 bytes, and never leaving a lone "/".
    std::size_t name = std::min<std::size_t>(200, room - folder.size() - 1);
    if (room - folder.size() - 1 - name == 1) --name;
    folder += std::string(name, static_cast<char>('a' + folder.size() % 26)) + "/";
  }
  if (make && !folder.empty()) std::filesystem::create_directories(folder);
  return folder + std::string(last, 'n');
}

}  // namespace

// The text rules, counted by hand: a name between two "/" holds at most 255 bytes, a path at most
// 4095 (PATH_MAX 4096 less the terminating NUL). An output's temporary file keeps the folder part
// and as much of the name as fits 255 bytes with its tail of 13 (".", 8 letters or digits,
// ".tmp"): bytes = |folder part| + min(|name| + 13, 255).
TEST(PathRules, TextRulesCountTheNulByteNamesAndTheWholeLength)
{
  EXPECT_EQ(PathRules::PATH_BYTES, 4095u);
  EXPECT_EQ(PathRules::NAME_BYTES, 255u);
  struct Case {
    const char* name;
    std::string path;
    bool temporary;
    std::string refusal;
  };
  const Case cases[] = {
      {"a short path", "runs/a.t2q", false, ""},
      {"a NUL byte", std::string("real.t2q") + '\0' + "junk", false, "path contains a NUL byte"},
      {"a name of 255 bytes", std::string(255, 'n'), false, ""},
      {"a name of 256 bytes", std::string(256, 'n'), false,
       "File name too long: a name of 256 bytes (at most 255)"},
      {"a folder name of 256 bytes", "d/" + std::string(256, 'n') + "/x", false,
       "File name too long: a name of 256 bytes (at most 255)"},
      {"empty names between slashes", "a//b/./c", false, ""},
      {"a path of 4095 bytes", path_of(4095, 10), false, ""},
      {"a path of 4096 bytes", path_of(4096, 10), false,
       "File name too long: 4096 bytes (at most 4095)"},
      // 4082 + 13 = 4095.
      {"an output of 4082 bytes", path_of(4082, 10), true, ""},
      {"an output of 4083 bytes", path_of(4083, 10), true,
       "File name too long: 4096 bytes with the temporary name (at most 4095)"},
      // The issue's path: 4086 + 13 = 4099.
      {"an output of 4086 bytes", path_of(4086, 10), true,
       "File name too long: 4099 bytes with the temporary name (at most 4095)"},
      // A name of 250 bytes: its temporary name is cut to 255, so 3840 + 255 = 4095 and
      // 3841 + 255 = 4096.
      {"a long name whose temporary name is cut, fitting", path_of(4090, 250), true, ""},
      {"a long name whose temporary name is cut, too long", path_of(4091, 250), true,
       "File name too long: 4096 bytes with the temporary name (at most 4095)"},
      {"a bare name of 255 bytes as an output", std::string(255, 'n'), true, ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(PathRules::text_refusal(c.path, c.temporary), c.refusal) << c.name;
}

// What each use accepts: an input must be a regular file, a stream written in place may be a
// device but no FIFO or socket; a missing path is left to the opening. Bounded in time: a FIFO
// opened for reading or writing would block.
TEST(PathRules, EachUseAcceptsItsKindsOfFile)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "kept.txt", "keep");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directories("folder");
  std::filesystem::create_symlink("kept.txt", "link_to_kept");
  std::filesystem::create_symlink("pipe", "link_to_pipe");
  const BoundSocket sock("socket");
  ASSERT_TRUE(sock.bound());
  const std::string nul = std::string("kept.txt") + '\0' + "junk";
  struct Case {
    const char* name;
    std::string path;
    std::string input;   // input_refusal
    std::string stream;  // stream_refusal
  };
  std::vector<Case> cases = {
      {"a regular file", "kept.txt", "", ""},
      {"a link to one", "link_to_kept", "", ""},
      {"a missing file", "missing.txt", "", ""},
      {"a FIFO", "pipe", "not a regular file", "not a regular file"},
      {"a link to a FIFO", "link_to_pipe", "not a regular file", "not a regular file"},
      {"a socket", "socket", "not a regular file", "not a regular file"},
      {"a folder", "folder", "not a regular file", ""},
      {"a NUL byte", nul, "path contains a NUL byte", "path contains a NUL byte"},
      {"a name too long", std::string(300, 'n'),
       "File name too long: a name of 300 bytes (at most 255)",
       "File name too long: a name of 300 bytes (at most 255)"},
  };
  if (std::filesystem::is_character_file("/dev/null"))
    cases.push_back({"/dev/null", "/dev/null", "not a regular file", ""});
  for (Case const& c : cases) {
    const std::string outcome = run_bounded([&] {
      return PathRules::input_refusal(c.path) + "|" + PathRules::stream_refusal(c.path);
    });
    EXPECT_EQ(outcome, c.input + "|" + c.stream) << c.name;
  }
}

// Regression: an output path of 4086 bytes in folders that exist passed the load's test and
// failed only after the run, at its temporary file ("Cannot create a temporary file beside ...:
// File name too long"). The test counts the temporary name beside the file it replaces, also the
// file a link names.
TEST(PathRules, AnOutputCountsTheTemporaryNameBesideTheFileItReplaces)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string fits = path_of(4082, 10, true);
  const std::string over = path_of(4083, 10, true);
  const std::string issue = path_of(4086, 10, true);
  write_text(fits, "kept");
  std::filesystem::create_symlink(over, "link_to_long");
  struct Case {
    const char* name;
    std::string path;
    std::string refusal;
  };
  const Case cases[] = {
      {"a new file of 4082 bytes", path_of(4082, 10), ""},
      {"an existing file of 4082 bytes", fits, ""},
      {"a new file of 4083 bytes", over,
       "File name too long: 4096 bytes with the temporary name (at most 4095)"},
      {"a new file of 4086 bytes", issue,
       "File name too long: 4099 bytes with the temporary name (at most 4095)"},
      {"a short link to a long name", "link_to_long",
       "File name too long: 4096 bytes with the temporary name (at most 4095)"},
      // The system's own refusal keeps its words.
      {"a name of 300 bytes", std::string(300, 'n'), "File name too long"},
      {"/dev/null, written in place", "/dev/null", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(PathRules::output_refusal(c.path), c.refusal) << c.name;
  EXPECT_EQ(read_file(fits), "kept");
}

// The descriptor open_input gives reads as any other: blocking reads, closed on exec.
TEST(PathRules, AnInputOpensForBlockingReads)
{
  ScratchDir dir;
  const std::string path = write_text(dir, "kept.txt", "keep");
  std::string refusal;
  int error = -1;
  const int fd = PathRules::open_input(path, refusal, error);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(fd);
  EXPECT_EQ(PathRules::open_input(dir.path("missing"), refusal, error), -1);
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(PathRules::open_input(dir.path(""), refusal, error), -1);
  EXPECT_EQ(refusal, "not a regular file");
}

// Regression: a reader judged its path, then opened it; a FIFO put in place between the two hung
// the reader for good (a FIFO opened for reading waits for a writer). Another process swaps a
// FIFO and a regular file at one name as fast as it can while this one opens the name again and
// again: each opening reads the file or refuses the FIFO, and none waits.
TEST(PathRules, AFifoPutInPlaceAfterTheCheckIsRefusedNotWaitedOn)
{
  ScratchDir dir;
  const std::string target = dir.path("target");
  write_text(target, "x");
  const std::string outcome = run_bounded([&] {
    const FifoSwapper swapper(target);
    if (!swapper.started()) return std::string("no swapper");
    int read_files = 0;
    int refused = 0;
    std::string odd;
    // Enough openings to meet both kinds many times, few enough for a slow build's time bound.
    constexpr int openings = 20000;
    for (int k = 0; k < openings; ++k) {
      InFile in(target);
      if (in.is_open()) {
        std::string text;
        std::getline(in, text);
        // A file caught while being written is empty; anything else would be a wrong file.
        if (text != "x" && !text.empty()) odd = "read " + text;
        ++read_files;
      } else if (in.refusal() == "not a regular file") {
        ++refused;
      } else {
        odd = "failed: " + in.failure();
      }
    }
    return odd.empty() && read_files + refused == openings ? std::string("no wait")
                                                          : "odd outcome: " + odd;
  });
  EXPECT_EQ(outcome, "no wait");
}
