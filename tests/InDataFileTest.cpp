#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "QvConstants.hpp"

TEST(InDataFile, MissingFileIsFailedAndFindsNothing)
{
  InDataFile file(test_data("no_such_file.txt"));
  EXPECT_TRUE(file.fail());
  int value = 0;
  EXPECT_FALSE(file.get_key_value("KEY", value));
  EXPECT_EQ(value, QV_UNKNOWN_INT_VALUE);
  EXPECT_FALSE(file.seek_section("Header"));
  EXPECT_FALSE(file.next_line());
  EXPECT_TRUE(file.fail());  // rewinding does not hide that the file never opened
}

TEST(InDataFile, NextLineSkipsBlankAndCommentLinesAndReturnsSections)
{
  InDataFile file(test_data("keyword_file.txt"));
  ASSERT_TRUE(file.good());
  std::string line;
  ASSERT_TRUE(file.next_line(line));
  EXPECT_EQ(line, "~Header");
  EXPECT_EQ(file.get_line(), "~Header");
  ASSERT_TRUE(file.next_line(line));
  EXPECT_EQ(line, "KEY  =  12");  // stripped at both ends
  while (file.next_line(line)) {
  }
  EXPECT_EQ(line, "");
  EXPECT_EQ(file.get_line(), "");
}

TEST(InDataFile, FirstMatchingLineWinsWhateverTheSection)
{
  InDataFile file(test_data("keyword_file.txt"));
  int key = 0;
  EXPECT_TRUE(file.get_key_value("KEY", key));
  EXPECT_EQ(key, 12);  // not 99 (comment), 13 (lower case) nor 14 (second section)
  std::string dup;
  EXPECT_TRUE(file.get_key_value("DUP", dup));
  EXPECT_EQ(dup, "first");
}

TEST(InDataFile, AbsentKeywordGivesTheUndefinedValueOfItsType)
{
  InDataFile file(test_data("keyword_file.txt"));
  int i = 0;
  unsigned u = 0;
  double r = 0;
  std::string s;
  EXPECT_FALSE(file.get_key_value("ABSENT", i));
  EXPECT_FALSE(file.get_key_value("ABSENT", u));
  EXPECT_FALSE(file.get_key_value("ABSENT", r));
  EXPECT_FALSE(file.get_key_value("ABSENT", s));
  EXPECT_EQ(i, 2147483647);
  EXPECT_EQ(u, 2147483647u);
  EXPECT_EQ(r, 1e30);
  EXPECT_EQ(s, "??");
  // A failed search leaves the file rewound: the next search still finds the first keyword.
  EXPECT_TRUE(file.get_key_value("KEY", i));
  EXPECT_EQ(i, 12);
}

TEST(InDataFile, KeyValuesReadAsEachKind)
{
  InDataFile file(test_data("keyword_file.txt"));
  struct IntCase {
    const char* key;
    bool filter;
    bool ok;
    int value;
  };
  const IntCase ints[] = {
      {"KEY", false, true, 12},
      {"LETTERS", false, false, 0},      // no number: false and 0
      {"LETTERS", true, false, 2147483647},  // filtered to nothing: never read
      {"FILTERED", false, false, 0},
      {"FILTERED", true, true, -12},     // "a-12" filtered to "-12"
      {"NUMBER_TEXT", false, true, 12},  // "12abc": leading number taken
      {"EMPTY", false, false, 2147483647},
      {"NEG", false, true, -5},
  };
  for (const IntCase& c : ints) {
    int value = 1;
    EXPECT_EQ(file.get_key_value(c.key, value, c.filter), c.ok) << c.key << " filter " << c.filter;
    EXPECT_EQ(value, c.value) << c.key << " filter " << c.filter;
  }

  double real = 0;
  EXPECT_TRUE(file.get_key_value("REAL", real));
  EXPECT_EQ(real, 2.5e-3);

  unsigned count = 1;
  EXPECT_TRUE(file.get_key_value("KEY", count));
  EXPECT_EQ(count, 12u);
  // A negative count is refused rather than wrapped to 4294967291.
  EXPECT_FALSE(file.get_key_value("NEG", count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(file.get_key_value("NEG", count, true));  // the filter drops the minus sign
  EXPECT_EQ(count, 5u);

  std::string text;
  EXPECT_TRUE(file.get_key_value("TEXT", text));
  EXPECT_EQ(text, "two");  // cut at the blank
  EXPECT_TRUE(file.get_key_value("STRING_CUT", text));
  EXPECT_EQ(text, "file_1.txt");  // cut at ";"
  EXPECT_FALSE(file.get_key_value("EMPTY", text));
  EXPECT_EQ(text, "??");
}

TEST(InDataFile, SeekKeywordMakesTheLineCurrentForColumns)
{
  InDataFile file(test_data("keyword_file.txt"));
  std::string value = "unchanged";
  EXPECT_FALSE(file.seek_keyword("ABSENT", value));
  EXPECT_EQ(value, "unchanged");
  ASSERT_TRUE(file.seek_keyword("EMPTY", value));
  EXPECT_EQ(value, "");  // KEY= with nothing after it
  EXPECT_EQ(file.get_line(), "EMPTY=");
  ASSERT_TRUE(file.seek_keyword("DUP"));
  std::string line;
  ASSERT_TRUE(file.next_line(line));  // reading goes on after the keyword line
  EXPECT_EQ(line, "DUP=second");
}

TEST(InDataFile, SectionRowsReadByColumn)
{
  InDataFile file(test_data("keyword_file.txt"));
  ASSERT_TRUE(file.seek_section("Values"));
  EXPECT_EQ(file.get_line(), "~Values");
  ASSERT_TRUE(file.next_line());
  EXPECT_EQ(file.get_line(), "KEY=14");
  ASSERT_TRUE(file.next_line() && file.next_line() && file.next_line());
  EXPECT_EQ(file.get_line(), "1 2.5 three -4");

  int i = 0;
  unsigned u = 0;
  double r = 0;
  std::string s;
  EXPECT_TRUE(file.get_value(1, i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(file.get_value(0, u));  // 1 or less reads the first column
  EXPECT_EQ(u, 1u);
  EXPECT_TRUE(file.get_value(2, r));
  EXPECT_EQ(r, 2.5);
  EXPECT_TRUE(file.get_value(3, s));
  EXPECT_EQ(s, "three");
  EXPECT_FALSE(file.get_value(3, i));  // not a number
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(file.get_value(4, i));
  EXPECT_EQ(i, -4);
  EXPECT_FALSE(file.get_value(4, u));  // negative count
  EXPECT_FALSE(file.get_value(5, r));  // no fifth column
  EXPECT_EQ(r, 0.0);
  EXPECT_FALSE(file.get_value(5, s));
  EXPECT_EQ(s, "");

  EXPECT_FALSE(file.seek_section("Absent"));
  EXPECT_TRUE(file.seek_section(""));  // any section: the first one
  EXPECT_EQ(file.get_line(), "~Header");
}

TEST(InDataFile, NoSeparatorAsTheGridReadersUse)
{
  InDataFile file(test_data("grid_keywords.txt"));
  file.key_separator = 0;
  std::string value;
  ASSERT_TRUE(file.seek_keyword("FSNROW", value));
  EXPECT_EQ(value, "3 4");
  int rows = 0, cols = 0;
  EXPECT_TRUE(file.get_value(2, rows));
  EXPECT_TRUE(file.get_value(3, cols));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cols, 4);
  double x_inc = 0;
  EXPECT_TRUE(file.get_key_value("FSXINC", x_inc));
  EXPECT_EQ(x_inc, 500.0);
  // A line only has to begin with the keyword: T2Q_DIMX comes first and wins over T2Q_DIM.
  int dim = 0;
  EXPECT_TRUE(file.get_key_value("T2Q_DIM", dim));
  EXPECT_EQ(dim, 7);
  EXPECT_TRUE(file.seek_keyword("T2Q_FLAG", value));
  EXPECT_EQ(value, "");

  InDataFile with_equal(test_data("grid_keywords.txt"));
  EXPECT_FALSE(with_equal.seek_keyword("FSNROW"));
}

TEST(InDataFile, DotSeparatorAsTheLasReaderUses)
{
  InDataFile file(test_data("las_keywords.las"));
  file.key_separator = '.';
  double version = 0;
  EXPECT_TRUE(file.get_key_value("VERS", version));
  EXPECT_EQ(version, 2.0);
  double null_value = 0;
  EXPECT_TRUE(file.get_key_value("NULL", null_value));
  EXPECT_EQ(null_value, -999.25);
  std::string start;
  ASSERT_TRUE(file.seek_keyword("STRT", start));
  EXPECT_EQ(start, "M              1670.0000                :START DEPTH");
  double depth = 0;
  EXPECT_TRUE(file.get_value(3, depth));  // columns of "STRT .M 1670.0000 :START DEPTH"
  EXPECT_EQ(depth, 1670.0);
  EXPECT_FALSE(file.seek_keyword("MNEM"));  // inside a comment line
  ASSERT_TRUE(file.seek_section("ASCII"));
  ASSERT_TRUE(file.next_line());
  EXPECT_TRUE(file.get_value(2, depth));
  EXPECT_EQ(depth, 123.45);
}

TEST(InDataFile, CarriageReturnsAreStripped)
{
  InDataFile file(test_data("crlf_keywords.txt"));
  int a = 0;
  std::string b;
  double c = 0;
  EXPECT_TRUE(file.get_key_value("A", a));
  EXPECT_TRUE(file.get_key_value("B", b));
  EXPECT_TRUE(file.get_key_value("C", c));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, "two");
  EXPECT_EQ(c, 3.25);
  EXPECT_TRUE(file.seek_section("S"));
  EXPECT_EQ(file.get_line(), "~S");
}

TEST(InDataFile, ReadsARealLasHeader)
{
  const std::string path = std::string(TARVO_EXT_DATA_DIR) + "/las/sample_2.0.las";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "no external sample files";
  InDataFile file(path);
  file.key_separator = '.';
  double version = 0, step = 0;
  EXPECT_TRUE(file.get_key_value("VERS", version));
  EXPECT_EQ(version, 2.0);
  std::string step_text;
  ASSERT_TRUE(file.seek_keyword("STEP", step_text));
  EXPECT_TRUE(file.get_value(3, step));
  EXPECT_EQ(step, -0.125);
}

TEST(InDataFile, RefusesWhatIsNotARegularFileBeforeOpeningIt)
{
  // Regression: a FIFO blocked the opening for ever, /dev/zero grew a line without end. Each
  // case runs in a child bounded in time and memory, so that a hang fails instead of hanging.
  ScratchDir dir;
  for (auto const& [name, path] : hostile_rows(hostile_paths(dir))) {
    const std::string outcome = run_bounded([path = path] {
      InDataFile file(path);
      int value = 0;
      return std::string(file.fail() ? "failed" : "open") + "|" + file.fault() + "|" +
             (file.next_line() || file.get_key_value("KEY", value) ? "read" : "nothing") + "|" +
             file.explain("Cannot read " + file.name());
    });
    EXPECT_EQ(outcome, "failed|not a regular file|nothing|Cannot read " + path +
                           ": not a regular file")
        << name;
  }
}

TEST(InDataFile, LineCapStopsEverySearch)
{
  ScratchDir dir;
  struct Case {
    char const* name;
    std::string text;
    bool b_found;       // B, after the long line
    std::string fault;  // empty: none
  };
  const Case cases[] = {
      {"comment line at the cap", "A=1\n" + comment_line(65536) + "B=2\n", true, ""},
      {"comment line one byte over", "A=1\n" + comment_line(65537) + "B=2\n", false,
       "line 2 longer than 65536 characters"},
      {"line of one megabyte", "A=1\n\n" + std::string(1 << 20, 'x') + "\nB=2\n", false,
       "line 3 longer than 65536 characters"},
  };
  for (Case const& c : cases) {
    InDataFile file(write_text(dir, "keys.txt", c.text));
    int a = 0;
    int b = 0;
    EXPECT_TRUE(file.get_key_value("A", a)) << c.name << ": found before the long line";
    EXPECT_EQ(file.get_key_value("B", b), c.b_found) << c.name;
    EXPECT_EQ(file.fault(), c.fault) << c.name;
    std::string message = "reader's message";
    EXPECT_EQ(file.settle(true, message, "fallback"), c.fault.empty()) << c.name;
    EXPECT_EQ(message, c.fault.empty() ? "reader's message" : "fallback: " + c.fault) << c.name;
    if (c.fault.empty()) continue;
    // The fault stays: every later search answers false at once, even for a key before it.
    EXPECT_FALSE(file.get_key_value("A", a)) << c.name;
    file.rewind();
    EXPECT_FALSE(file.next_line()) << c.name;
    EXPECT_EQ(file.explain("Error"), "Error: " + c.fault) << c.name;
    message = "Error when parsing B";
    EXPECT_FALSE(file.settle(false, message, "fallback")) << c.name;
    EXPECT_EQ(message, "Error when parsing B: " + c.fault) << c.name;
  }
}

TEST(InDataFile, LineCountStartsAgainAfterRewind)
{
  // The line named in the fault is the file's, whatever was read before the rewind.
  ScratchDir dir;
  InDataFile file(write_text(dir, "keys.txt", "A=1\nB=2\nC=3\n" + comment_line(65537)));
  int value = 0;
  EXPECT_TRUE(file.get_key_value("C", value));
  EXPECT_TRUE(file.get_key_value("B", value));
  EXPECT_FALSE(file.get_key_value("D", value));
  EXPECT_EQ(file.fault(), "line 4 longer than 65536 characters");
}

TEST(InDataFile, ReadErrorIsAFault)
{
  // /proc/self/mem is a regular file that opens and fails at its first read.
  std::error_code none;
  if (!std::filesystem::exists("/proc/self/mem", none)) GTEST_SKIP() << "no /proc/self/mem";
  InDataFile file("/proc/self/mem");
  EXPECT_FALSE(file.fail());
  int value = 0;
  EXPECT_FALSE(file.get_key_value("KEY", value));
  EXPECT_EQ(file.fault(), "read error at line 1");
}
