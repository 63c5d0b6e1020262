// The input stream every reader opens its file with: the bytes of the file as they are, seeking as
// a file stream seeks, and the causes of a refused or failed opening or read.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "InFile.hpp"

namespace {

// More than three buffers of text: CR LF line ends, a NUL byte, every letter.
std::string long_content()
{
  std::string text = "head\r\n";
  text += std::string(1, '\0');
  for (std::size_t k = 0; text.size() < 3 * InFile::BUFFER_BYTES + 17; ++k)
    text += k % 61 == 60 ? '\n' : static_cast<char>('a' + k % 26);
  return text;
}

}  // namespace

TEST(InFile, ReadsTheBytesOfTheFile)
{
  ScratchDir dir;
  const std::string content = long_content();
  const std::string path = write_text(dir, "in.bin", content);
  {
    // Byte by byte across every buffer's end.
    InFile in(path);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(in.failure(), "");
    EXPECT_EQ(in.refusal(), "");
    std::string read;
    for (char c; in.get(c);) read += c;
    EXPECT_EQ(read, content);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.bad());
  }
  {
    // In one block larger than the buffer, then line by line.
    InFile in(path);
    std::string block(content.size(), ' ');
    in.read(&block[0], static_cast<std::streamsize>(block.size()));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(content.size()));
    EXPECT_EQ(block, content);
    in.clear();
    in.seekg(0);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "head\r") << "no translation of line ends";
  }
}

// seekg and tellg as a file stream gives them: from the start, from the position reached (the
// buffer's unread bytes counted), from the end, and back to the start after the end was met.
TEST(InFile, SeeksAndTellsAsAFileStreamDoes)
{
  ScratchDir dir;
  const std::string content = long_content();
  const std::string path = write_text(dir, "in.bin", content);
  InFile in(path);
  EXPECT_EQ(in.tellg(), std::streampos(0));
  in.seekg(0, std::ios::end);
  EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(content.size())));
  in.seekg(10);
  EXPECT_EQ(in.get(), content[10]);
  EXPECT_EQ(in.tellg(), std::streampos(11));
  // Past the first buffer, then back by 3 from there.
  const std::size_t far = InFile::BUFFER_BYTES + 5;
  in.seekg(static_cast<std::streamoff>(far));
  EXPECT_EQ(in.get(), content[far]);
  in.seekg(-3, std::ios::cur);
  EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(far - 2)));
  EXPECT_EQ(in.get(), content[far - 2]);
  in.seekg(-1, std::ios::end);
  EXPECT_EQ(in.get(), content.back());
  EXPECT_EQ(in.get(), InFile::traits_type::eof());
  EXPECT_TRUE(in.eof());
  in.clear();
  in.seekg(0, std::ios::beg);
  EXPECT_EQ(in.get(), 'h');
}

// Each row: a path, and the refusal (the path rules') or the failure (the system's) of its
// opening; a stream that does not open is failed. Bounded: a FIFO opened for reading would wait.
TEST(InFile, AnOpeningThatFailsSaysWhy)
{
  ScratchDir dir;
  write_text(dir, "kept.txt", "keep");
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string refusal;
    std::string failure;
  };
  std::vector<Case> cases = {
      {"a missing file", dir.path("missing.txt"), "", "No such file or directory"},
      {"a folder", dir.path(""), "not a regular file", "not a regular file"},
      {"a FIFO", dir.path("pipe"), "not a regular file", "not a regular file"},
      {"a NUL byte", dir.path("kept.txt") + std::string(1, '\0') + "junk",
       "path contains a NUL byte", "path contains a NUL byte"},
      {"a name too long", dir.path(std::string(300, 'n')),
       "File name too long: a name of 300 bytes (at most 255)",
       "File name too long: a name of 300 bytes (at most 255)"},
  };
  if (std::filesystem::is_character_file("/dev/zero"))
    cases.push_back({"/dev/zero", "/dev/zero", "not a regular file", "not a regular file"});
  for (Case const& c : cases) {
    const std::string outcome = run_bounded([&] {
      InFile in(c.path);
      return std::string(in.is_open() ? "open" : "closed") + (in.fail() ? "|failed|" : "|good|") +
             in.refusal() + "|" + in.failure();
    });
    EXPECT_EQ(outcome, "closed|failed|" + c.refusal + "|" + c.failure) << c.name;
  }
}

TEST(InFile, AStreamOnNoFileIsFailedUntilOpened)
{
  ScratchDir dir;
  InFile in;
  EXPECT_FALSE(in.is_open());
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.open(write_text(dir, "a.txt", "A=1\n")));
  EXPECT_TRUE(in.good());
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "A=1");
  // A second opening that fails leaves no file open and says why.
  EXPECT_FALSE(in.open(dir.path("missing")));
  EXPECT_FALSE(in.is_open());
  EXPECT_EQ(in.failure(), "No such file or directory");
}

// A read the system refuses sets badbit, as a file stream's does; the reason is kept.
// /proc/self/mem is a regular file that opens and fails at its first read.
TEST(InFile, AReadErrorSetsBadbit)
{
  std::error_code none;
  if (!std::filesystem::exists("/proc/self/mem", none)) GTEST_SKIP() << "no /proc/self/mem";
  InFile in("/proc/self/mem");
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(in.get(), InFile::traits_type::eof());
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(in.failure(), "Input/output error");
}
