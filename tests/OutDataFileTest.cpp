/*
 * Writes small files through OutDataFile and checks them in two ways: as exact text, and by
 * reading the values back with InDataFile. Reals carry the main rule, that the text must give back
 * the same double, even if this takes more decimals than the caller asked for. The remaining tests
 * cover flushing, the stream's own format settings and a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"

TEST(OutDataFile, WritesEachKindOfLine)
{
  ScratchDir dir;
  const std::string path = dir.path("out.txt");
  {
    // The inner block destroys the stream, and so closes the file, before the text is read back.
    OutDataFile file(path);
    ASSERT_TRUE(file.good());
    file.comment("A comment");
    file.separator();
    file.section("Ascii");
    file.word("w1");
    file.word("w2");
    file.key_value("S", std::string("text"));
    file.key_value("I", -12);
    // Above the int maximum of 2147483647: passed through a 32-bit int, it would come out as
    // -294967296.
    file.key_value("U", 4000000000u);
    file.key_value("X", 0.1);
    file.key_value("Y", 2.5, 3);
  }
  const std::string expected = "# A comment\n"
                               "# " + std::string(69, '=') + "\n"
                               "~Ascii\n"
                               "w1 w2 S=text\n"  // word does not end its line
                               "I=-12\n"
                               "U=4000000000\n"
                               "X=0.1\n"
                               "Y=2.500\n";
  EXPECT_EQ(read_file(path), expected);
}

TEST(OutDataFile, SeparatorLineHas71Characters)
{
  ScratchDir dir;
  const std::string path = dir.path("sep.txt");
  {
    OutDataFile file(path);
    file.separator();
  }
  const std::string text = read_file(path);
  // back() on an empty string is undefined, so the test must stop here if nothing was written.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.size(), 72u);  // 71 characters and the newline
  EXPECT_EQ(text.back(), '\n');
}

TEST(OutDataFile, EveryLineIsFlushedAtOnce)
{
  ScratchDir dir;
  const std::string path = dir.path("flush.txt");
  // No inner block here: the stream has to stay open during the read, or closing it would flush
  // the line and hide a missing flush.
  OutDataFile file(path);
  file.key_value("A", 1);
  EXPECT_EQ(read_file(path), "A=1\n");  // readable while the file is still open
}

TEST(OutDataFile, RealsReadBackExactly)
{
  struct Case {
    double value;
    // With -1 the text takes as few significant digits as read back exactly. From 0 up it is the
    // least number of decimals in fixed notation: 2.5 with 3 gives 2.500, while 1234.56789 with 4
    // needs a fifth decimal.
    int precision;
    const char* text;
  };
  const Case cases[] = {
      {0.1, -1, "0.1"},
      {1e30, -1, "1e+30"},
      {165426111.0, -1, "165426111"},   // 6 digits (1.65426e+08) would not read back
      {123456.0, -1, "123456"},
      {1234567.8, -1, "1234567.8"},     // a geographic coordinate keeps its decimetre
      {1e-6, -1, "1e-06"},
      {2.5, 3, "2.500"},
      {0.1, 0, "0.1"},                  // "0" would not read back
      {1234.5678, 4, "1234.5678"},
      {1234.56789, 4, "1234.56789"},    // more decimals where 4 are not exact
      {-7.0, 2, "-7.00"},
      {1e30, 2, "1000000000000000019884624838656.00"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = dir.path("real.txt");
    {
      OutDataFile file(path);
      file.key_value("V", c.value, c.precision);
    }
    EXPECT_EQ(read_file(path), std::string("V=") + c.text + "\n") << c.text;
    InDataFile in(path);
    double back = 0;
    EXPECT_TRUE(in.get_key_value("V", back)) << c.text;
    // Exact equality is intended, since a tolerance would let a lost digit through.
    EXPECT_EQ(back, c.value) << c.text;
  }
}

TEST(OutDataFile, StreamFormatIsLeftAlone)
{
  ScratchDir dir;
  const std::string path = dir.path("fmt.txt");
  {
    OutDataFile file(path);
    file.precision(2);
    // With these settings a plain insertion of 0.125 would show two decimals. key_value must write
    // its own five and still leave both settings as they were.
    file.setf(std::ios::fixed, std::ios::floatfield);
    file.key_value("V", 0.125, 5);
    EXPECT_EQ(file.precision(), 2);
    EXPECT_EQ(file.flags() & std::ios::floatfield, std::ios::fixed);
  }
  EXPECT_EQ(read_file(path), "V=0.12500\n");
}

TEST(OutDataFile, WriteThenReadRoundTripWithCommentsAndSections)
{
  ScratchDir dir;
  const std::string path = dir.path("round.txt");
  {
    OutDataFile file(path);
    file.comment("Parameters");
    file.separator();
    file.section("First");
    file.key_value("NAME", std::string("river_1"));
    file.key_value("COUNT", 42);
    file.key_value("SEED", 165426111u);
    file.key_value("WIDTH", 30.0);
    file.key_value("X0", 654321.125, 2);
    // This line comes before the real KEY, so a lookup that did not skip comments would return 999
    // instead of 7.
    file.comment("KEY=999 inside a comment");
    file.section("Second");
    // One third has no finite decimal form; the 16 digits expected at the end are enough to
    // recover the same double.
    file.key_value("RATE", 1.0 / 3.0);
    file.key_value("KEY", 7);
  }
  InDataFile in(path);
  ASSERT_TRUE(in.good());
  std::string name;
  int count = 0, key = 0;
  unsigned seed = 0;
  double width = 0, x0 = 0, rate = 0;
  EXPECT_TRUE(in.get_key_value("NAME", name));
  EXPECT_TRUE(in.get_key_value("COUNT", count));
  EXPECT_TRUE(in.get_key_value("SEED", seed));
  EXPECT_TRUE(in.get_key_value("WIDTH", width));
  EXPECT_TRUE(in.get_key_value("X0", x0));
  EXPECT_TRUE(in.get_key_value("RATE", rate));
  EXPECT_TRUE(in.get_key_value("KEY", key));
  EXPECT_EQ(name, "river_1");
  EXPECT_EQ(count, 42);
  EXPECT_EQ(seed, 165426111u);
  EXPECT_EQ(width, 30.0);
  EXPECT_EQ(x0, 654321.125);  // 3 decimals needed beyond the 2 asked
  EXPECT_EQ(rate, 1.0 / 3.0);
  EXPECT_EQ(key, 7);
  // KEY, the last line of the file, has already been read, so the search must also find a section
  // that lies behind it. The next line is then the first one under the header, RATE.
  ASSERT_TRUE(in.seek_section("Second"));
  ASSERT_TRUE(in.next_line());
  EXPECT_EQ(in.get_line(), "RATE=0.3333333333333333");
}

TEST(OutDataFile, UnopenableFileIsFailedAndWritesNothing)
{
  ScratchDir dir;
  // Nothing creates the folder no_such_dir in the fresh scratch directory, so the opening fails.
  OutDataFile file(dir.path("no_such_dir/out.txt"));
  EXPECT_TRUE(file.fail());
  file.key_value("A", 1);  // no crash
  file.comment("x");
  // Writing to the failed stream must not clear its state, so a caller can still test for failure
  // after the last write.
  EXPECT_TRUE(file.fail());
}
