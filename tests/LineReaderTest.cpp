#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "LineReader.hpp"
#include "PathRules.hpp"

namespace {

constexpr std::size_t LINE_READER_CAP = LineReader::MAX_LINE_BYTES;

// A line shown short: itself up to 20 bytes, otherwise its first byte and its length.
std::string line_reader_summary(std::string const& line)
{
  if (line.size() <= 20) return line;
  return line.substr(0, 1) + "*" + std::to_string(line.size());
}

char const* line_reader_outcome(LineReader::Read read)
{
  switch (read) {
  case LineReader::Read::TEXT:
    return "TEXT";
  case LineReader::Read::END:
    return "END";
  case LineReader::Read::TOO_LONG:
    return "TOO_LONG";
  default:
    return "FAILED";
  }
}

// Every line the reader gives, summarised, then the outcome that ended them and the fault.
std::vector<std::string> line_reader_lines(LineReader& reader)
{
  std::vector<std::string> lines;
  std::string text;
  LineReader::Read read;
  while ((read = reader.line(text)) == LineReader::Read::TEXT)
    lines.push_back(line_reader_summary(text));
  lines.push_back(line_reader_outcome(read));
  if (reader.faulted()) lines.push_back(reader.fault());
  return lines;
}

// The same for words.
std::vector<std::string> line_reader_words(LineReader& reader)
{
  std::vector<std::string> words;
  std::string text;
  LineReader::Read read;
  while ((read = reader.word(text)) == LineReader::Read::TEXT)
    words.push_back(line_reader_summary(text));
  words.push_back(line_reader_outcome(read));
  if (reader.faulted()) words.push_back(reader.fault());
  return words;
}

// A read buffer that hands out text, then fails as a file buffer does when the system read
// fails (std::basic_filebuf throws from underflow).
struct LineReaderFailingBuffer : std::streambuf {
  explicit LineReaderFailingBuffer(std::string text) : _text(std::move(text))
  {
    setg(&_text[0], &_text[0], &_text[0] + _text.size());
  }
  int_type underflow() override { throw std::ios_base::failure("underflow error reading"); }
  std::string _text;
};

}  // namespace

TEST(LineReader, LinesUpToTheCap)
{
  const std::string at_cap(LINE_READER_CAP, 'y');
  const std::string over_cap(LINE_READER_CAP + 1, 'y');
  struct Case {
    char const* name;
    std::string text;
    std::vector<std::string> lines;  // summaries, the final outcome, the fault
  };
  const Case cases[] = {
      {"plain lines", "a\nb\n", {"a", "b", "END"}},
      {"last line without line feed", "a\nb", {"a", "b", "END"}},
      {"carriage return kept", "a\r\n\r\n", {"a\r", "\r", "END"}},
      {"empty lines", "\n\nx\n", {"", "", "x", "END"}},
      {"nothing", "", {"END"}},
      {"line at the cap", at_cap + "\nz\n", {"y*65536", "z", "END"}},
      {"line at the cap ends the stream", at_cap, {"y*65536", "END"}},
      {"line one byte over the cap", "a\n" + over_cap + "\nz\n",
       {"a", "TOO_LONG", "line 2 longer than 65536 characters"}},
      {"line of one megabyte", std::string(1 << 20, 'y'),
       {"TOO_LONG", "line 1 longer than 65536 characters"}},
      {"line of NUL bytes", std::string(LINE_READER_CAP + 1, '\0'),
       {"TOO_LONG", "line 1 longer than 65536 characters"}},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in);
    EXPECT_EQ(line_reader_lines(reader), c.lines) << c.name;
  }
}

TEST(LineReader, LastLineWithoutLineFeedLeavesTheStreamGood)
{
  // Readers test the stream before they read on: a last line without line feed must not look
  // like a failed read.
  std::istringstream in("[NEW_SEQ]");
  LineReader reader(in);
  std::string text;
  ASSERT_EQ(reader.line(text), LineReader::Read::TEXT);
  EXPECT_EQ(text, "[NEW_SEQ]");
  EXPECT_TRUE(in.good());
  EXPECT_EQ(reader.line(text), LineReader::Read::END);
  EXPECT_TRUE(in.eof() && in.fail());
}

TEST(LineReader, LineUnendedTellsALastLineWithoutLineFeed)
{
  // The batch file's section headers need to know it: one that ends the file without line feed
  // fails its section.
  const std::string at_cap(LINE_READER_CAP, 'y');
  struct Case {
    char const* name;
    std::string text;
    std::vector<bool> unended;  // after each read, the final END included
  };
  const Case cases[] = {
      {"last line without line feed", "a\nb", {false, true, false}},
      {"last line with line feed", "a\nb\n", {false, false, false}},
      {"carriage return alone at the end", "a\r", {true, false}},
      {"line at the cap ends the stream", at_cap, {true, false}},
      {"nothing", "", {false}},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in);
    std::string text;
    std::vector<bool> unended;
    LineReader::Read read = LineReader::Read::TEXT;
    while (read == LineReader::Read::TEXT) {
      read = reader.line(text);
      unended.push_back(reader.line_unended());
    }
    EXPECT_EQ(unended, c.unended) << c.name;
  }
}

TEST(LineReader, WordsAsStreamExtractionReadsThem)
{
  // The grid readers took their values with operator>>; the reader must give the same words and
  // leave the stream in the same state.
  for (std::string const text : {"1 2\n3", "  a\tb\r\nc  \n", "", "   \n ", "x", "\v1\f2 "}) {
    std::istringstream expected_in(text);
    std::vector<std::string> expected;
    for (std::string word; expected_in >> word;) expected.push_back(word);
    expected.push_back("END");
    std::istringstream in(text);
    LineReader reader(in);
    EXPECT_EQ(line_reader_words(reader), expected) << text;
    EXPECT_EQ(in.rdstate(), expected_in.rdstate()) << text;
  }
  {
    // After a word that ends the file, eof but not fail, as extraction leaves it.
    std::istringstream in("12");
    LineReader reader(in);
    std::string word;
    ASSERT_EQ(reader.word(word), LineReader::Read::TEXT);
    EXPECT_EQ(word, "12");
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.fail());
  }
}

TEST(LineReader, WordsUpToTheCapWithTheirLine)
{
  const std::string at_cap(LINE_READER_CAP, '9');
  struct Case {
    char const* name;
    std::string text;
    std::size_t lines_before;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"word at the cap", at_cap + " 1", 0, {"9*65536", "1", "END"}},
      {"word over the cap on line 3", "a\n\n" + at_cap + "9 1", 0,
       {"a", "TOO_LONG", "line 3 longer than 65536 characters"}},
      // A reader that starts after the lines its owner read counts on from them.
      {"lines read before", "\n" + at_cap + "99", 7,
       {"TOO_LONG", "line 9 longer than 65536 characters"}},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in, c.lines_before);
    EXPECT_EQ(line_reader_words(reader), c.words) << c.name;
  }
}

TEST(LineReader, FaultStaysAfterARestart)
{
  std::istringstream in("a\n" + std::string(LINE_READER_CAP + 1, 'y') + "\n");
  LineReader reader(in);
  EXPECT_EQ(reader.explain("message"), "message") << "no fault yet";
  std::string text;
  ASSERT_EQ(reader.line(text), LineReader::Read::TEXT);
  ASSERT_EQ(reader.line(text), LineReader::Read::TOO_LONG);
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(reader.explain("message"), "message: line 2 longer than 65536 characters");

  // The owner goes back to the start: the reader answers the fault at once, reading nothing.
  in.clear();
  in.seekg(0);
  reader.restart();
  EXPECT_EQ(reader.line(text), LineReader::Read::TOO_LONG);
  EXPECT_EQ(reader.word(text), LineReader::Read::TOO_LONG);
  EXPECT_EQ(text, "");
  EXPECT_EQ(in.tellg(), std::streampos(0)) << "nothing read after the fault";
  EXPECT_EQ(reader.fault(), "line 2 longer than 65536 characters") << "the first fault stays";

  // A refusal does not replace the fault met.
  reader.refuse("not a regular file");
  EXPECT_EQ(reader.fault(), "line 2 longer than 65536 characters");
}

TEST(LineReader, RefusalBeforeReading)
{
  std::istringstream in("a\n");
  LineReader reader(in);
  reader.refuse("not a regular file");
  std::string text;
  EXPECT_EQ(reader.line(text), LineReader::Read::FAILED);
  EXPECT_EQ(reader.explain("Cannot read x"), "Cannot read x: not a regular file");
  EXPECT_EQ(in.tellg(), std::streampos(0));
}

TEST(LineReader, ReadErrorBecomesAFault)
{
  // Regression: a failed system read escaped as "basic_filebuf::underflow error".
  for (bool words : {false, true}) {
    LineReaderFailingBuffer buffer("ok\nline two");
    std::istream in(&buffer);
    LineReader reader(in);
    // The word or line in progress when the read fails is not given.
    const std::vector<std::string> expected =
        words ? std::vector<std::string>{"ok", "line", "FAILED", "read error at line 2"}
              : std::vector<std::string>{"ok", "FAILED", "read error at line 2"};
    EXPECT_EQ(words ? line_reader_words(reader) : line_reader_lines(reader), expected) << words;
    EXPECT_TRUE(in.bad()) << words;
  }
  // A file of the system that opens and cannot be read from its start.
  std::ifstream mem("/proc/self/mem", std::ios::binary);
  if (!mem.is_open()) GTEST_SKIP() << "no /proc/self/mem";
  LineReader reader(mem);
  EXPECT_EQ(line_reader_lines(reader), (std::vector<std::string>{"FAILED", "read error at line 1"}));
}

TEST(LineReader, PathRefusal)
{
  ScratchDir dir;
  const HostilePaths hostile = hostile_paths(dir);
  const std::string file = write_text(dir, "file.txt", "a\n");
  std::filesystem::create_symlink(file, dir.path("link_to_file"));
  std::filesystem::create_symlink(hostile.fifo, dir.path("link_to_fifo"));
  struct Case {
    std::string name;
    std::string path;
    std::string refusal;
  };
  std::vector<Case> cases = {
      {"regular file", file, ""},
      {"empty regular file", write_text(dir, "empty.txt", ""), ""},
      {"link to a regular file", dir.path("link_to_file"), ""},
      {"missing file: left to the opening", dir.path("missing.txt"), ""},
      {"file below a missing folder", dir.path("nowhere/missing.txt"), ""},
      {"link to a FIFO", dir.path("link_to_fifo"), "not a regular file"},
  };
  for (auto const& [name, path] : hostile_rows(hostile))
    cases.push_back({name, path, "not a regular file"});
  for (Case const& c : cases) EXPECT_EQ(PathRules::input_refusal(c.path), c.refusal) << c.name;
}

TEST(LineReader, EndlessDeviceStaysWithinMemoryAndTime)
{
  // Regression: a reader given /dev/zero grew its line without end (RSS 466 MB after 30 s).
  // Opened here on purpose, past the path refusal, to show that the cap alone bounds the reading:
  // in a child limited in memory and time.
  std::error_code none;
  if (!std::filesystem::is_character_file("/dev/zero", none)) GTEST_SKIP() << "no /dev/zero";
  const std::string outcome = run_bounded([] {
    std::ifstream zero("/dev/zero", std::ios::binary);
    LineReader lines(zero);
    std::string text;
    const LineReader::Read line = lines.line(text);
    std::ifstream again("/dev/zero", std::ios::binary);
    LineReader words(again);
    const LineReader::Read word = words.word(text);
    return std::string(line_reader_outcome(line)) + " " + lines.fault() + " / " + line_reader_outcome(word) + " " +
           words.fault();
  });
  EXPECT_EQ(outcome, "TOO_LONG line 1 longer than 65536 characters / TOO_LONG line 1 longer "
                     "than 65536 characters");
}

TEST(LineReader, BoundedChildOfTheseTestsCannotGrowUnbounded)
{
  // The limit the reader tests run under bites: a child asking for 1 GiB at once is refused.
  if (built_with_address_sanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  EXPECT_EQ(run_bounded([] {
              try {
                std::vector<char> huge(std::size_t{1} << 30, 'x');
                return std::string("allocated ") + huge.back();
              } catch (std::bad_alloc const&) {
                return std::string("refused");
              }
            }),
            "refused");
}
