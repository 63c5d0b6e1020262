// The output stream that keeps why a file could not be opened or written: bytes as put, the
// system's reason of a failure, and the paths it refuses before the system sees them.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "OutFile.hpp"
#include "PathRules.hpp"

TEST(OutFile, WritesTheBytesAsPut)
{
  // More than the buffer holds, NUL and CR bytes included, through every way of putting bytes.
  ScratchDir dir;
  const std::string path = write_text(dir, "out.bin", "an earlier, longer content of the file");
  std::string expected = "head\r\n";
  expected += std::string(1, '\0');
  for (std::size_t k = 0; expected.size() < 3 * OutFile::BUFFER_BYTES + 17; ++k)
    expected += static_cast<char>('a' + k % 26);
  {
    OutFile out(path);
    ASSERT_TRUE(out.is_open());
    EXPECT_EQ(out.failure(), "");
    out << "head\r\n";
    out.put('\0');
    // One byte at a time past the buffer's end, then a block larger than the buffer.
    const std::size_t split = OutFile::BUFFER_BYTES + 5;
    for (std::size_t k = 7; k < split; ++k) out.put(expected[k]);
    out.write(expected.data() + split, static_cast<std::streamsize>(expected.size() - split));
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(out.cause(), "");
  }
  EXPECT_EQ(read_file(path), expected) << "truncated, then written byte for byte";
}

TEST(OutFile, FlushSendsTheBytesAtOnce)
{
  ScratchDir dir;
  const std::string path = dir.path("flush.txt");
  OutFile out(path);
  out << "A=1\n";
  EXPECT_EQ(read_file(path), "");
  out.flush();
  EXPECT_EQ(read_file(path), "A=1\n");
}

// Each row: a file as it was, the mode it is opened in, whether it held no byte once open, and its
// content after "new" is written. Appending writes after the bytes already there; a device is
// never empty (nothing can be known of what it holds).
TEST(OutFile, TruncatesOrAppendsAndTellsAnEmptyFile)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    OutFile::Mode mode;
    bool empty;
    const char* after;
  };
  const Case cases[] = {
      {"new, truncated", nullptr, OutFile::Mode::TRUNCATE, true, "new"},
      {"new, appended", nullptr, OutFile::Mode::APPEND, true, "new"},
      {"full, truncated", "old\n", OutFile::Mode::TRUNCATE, true, "new"},
      {"full, appended", "old\n", OutFile::Mode::APPEND, false, "old\nnew"},
      {"empty, appended", "", OutFile::Mode::APPEND, true, "new"},
  };
  for (Case const& c : cases) {
    const std::string path = dir.path(std::string(c.name) + ".txt");
    if (c.before != nullptr) write_text(path, c.before);
    OutFile out;
    EXPECT_FALSE(out.empty_at_open()) << c.name << ": no file open yet";
    ASSERT_TRUE(out.open(path, c.mode)) << c.name << ": " << out.failure();
    EXPECT_EQ(out.empty_at_open(), c.empty) << c.name;
    out << "new";
    EXPECT_TRUE(out.close()) << c.name;
    EXPECT_FALSE(out.empty_at_open()) << c.name << ": closed";
    EXPECT_EQ(read_file(path), c.after) << c.name;
  }
  OutFile device;
  ASSERT_TRUE(device.open("/dev/null", OutFile::Mode::APPEND)) << device.failure();
  EXPECT_FALSE(device.empty_at_open());
}

// Each row: a path, whether it opens, and the failure once the bytes were sent and the file
// closed. The paths refused are never handed to the system (a NUL byte would cut them, a FIFO
// would block the opening): bounded in time, in case one blocks again.
TEST(OutFile, FailuresNameTheirCause)
{
  ScratchDir dir;
  write_text(dir, "v", "the user's file");
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  const std::string socket_path = dir.path("socket");
  const BoundSocket sock(socket_path);
  ASSERT_TRUE(sock.bound());
  struct Case {
    const char* name;
    std::string path;
    bool opens;
    const char* failure;
  };
  std::vector<Case> cases = {
      {"a missing folder", dir.path("missing/out.txt"), false, "No such file or directory"},
      // Regression: the system's "No such file or directory" did not name the empty path.
      {"an empty path", "", false, "no file name"},
      {"a folder", dir.path(""), false, "Is a directory"},
      {"a NUL byte", dir.path("v") + std::string(1, '\0') + "y", false,
       "path contains a NUL byte"},
      {"a FIFO", dir.path("pipe"), false, "not a regular file"},
      {"a socket", socket_path, false, "not a regular file"},
      {"/dev/null", "/dev/null", true, ""},
  };
  if (std::filesystem::is_character_file("/dev/full"))
    cases.push_back({"a full device", "/dev/full", true, "No space left on device"});
  for (Case const& c : cases) {
    const std::string outcome = run_bounded([&] {
      OutFile out(c.path);
      const bool opened = out.is_open() && !out.fail();
      out << "some text\n";
      const bool closed = out.close();
      return std::string(opened ? "opened" : "refused") + "|" + (closed ? "closed" : "failed") +
             "|" + out.failure() + "|" + out.cause();
    });
    const std::string failure = c.failure;
    EXPECT_EQ(outcome, std::string(c.opens ? "opened" : "refused") + "|" +
                           (failure.empty() ? "closed" : "failed") + "|" + failure + "|" +
                           (failure.empty() ? "" : ": " + failure))
        << c.name;
  }
  EXPECT_EQ(read_file(dir.path("v")), "the user's file");
  EXPECT_EQ(entry_names(dir.path("")), (Lines{"pipe", "socket", "v"}));
}

// A device that takes nothing: the stream fails at the write that reaches the system, keeps the
// first reason, and later writes change nothing.
TEST(OutFile, AFailedWriteStaysFailed)
{
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OutFile out("/dev/full");
  ASSERT_TRUE(out.good());
  out << std::string(OutFile::BUFFER_BYTES + 1, 'x');  // more than the buffer: sent at once
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.failure(), "No space left on device");
  out << "more";
  EXPECT_EQ(out.failure(), "No space left on device");
  EXPECT_FALSE(out.close());
}

TEST(OutFile, AStreamOnNoFileIsFailedUntilOpened)
{
  ScratchDir dir;
  OutFile out;
  EXPECT_FALSE(out.is_open());
  EXPECT_TRUE(out.fail());
  EXPECT_FALSE(out.close());
  ASSERT_TRUE(out.open(dir.path("later.txt")));
  EXPECT_TRUE(out.good());
  out << "later";
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file(dir.path("later.txt")), "later");
  // A refused opening after a good one: failed again, with the reason.
  EXPECT_FALSE(out.open(dir.path("missing/x")));
  EXPECT_TRUE(out.fail());
  EXPECT_EQ(out.failure(), "No such file or directory");
}

TEST(OutFile, PathRefusals)
{
  ScratchDir dir;
  write_text(dir, "plain.txt", "");
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.path("pipe"), dir.path("link"));
  const std::pair<std::string, std::string> cases[] = {
      {dir.path("plain.txt"), ""},
      {dir.path("missing.txt"), ""},  // left to the opening
      {"/dev/null", ""},
      {dir.path(""), ""},  // the opening names it
      {dir.path("pipe"), "not a regular file"},
      {dir.path("link"), "not a regular file"},
      {dir.path("a") + std::string(1, '\0'), "path contains a NUL byte"},
      {"", "no file name"},
  };
  for (auto const& [path, refusal] : cases)
    EXPECT_EQ(PathRules::stream_refusal(path), refusal) << path;
}
