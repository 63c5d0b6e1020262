// Files written under temporary names and moved into place together: the key file last, nothing
// left behind by a write that does not commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Fixtures.hpp"
#include "StagedFiles.hpp"

TEST(StagedFiles, CommitMovesEveryFileIntoPlaceTheKeyLast)
{
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  write_text(dir, "key.txt", "old key");
  StagedFiles files;
  const std::string a = files.stage(dir.path("a.txt"));
  const std::string key = files.stage_key(dir.path("key.txt"));
  const std::string b = files.stage(dir.path("b.txt"));
  EXPECT_EQ(a, dir.path("a.txt") + ".tmp");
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
  for (std::string const& t : {a, key, b}) EXPECT_FALSE(std::filesystem::exists(t)) << t;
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
  // The key's target is a folder with a file in it: it cannot be removed.
  ScratchDir dir;
  write_text(dir, "a.txt", "old a");
  std::filesystem::create_directories(dir.path("key.txt"));
  write_text(dir, "key.txt/inside", "x");
  StagedFiles files;
  const std::string a = files.stage(dir.path("a.txt"));
  const std::string key = files.stage_key(dir.path("key.txt"));
  write_text(a, "new a");
  write_text(key, "new key");

  std::string message;
  EXPECT_FALSE(files.commit(message));
  EXPECT_EQ(message.rfind("Cannot replace file " + dir.path("key.txt") + ": ", 0), 0u) << message;
  EXPECT_EQ(read_file(dir.path("a.txt")), "old a");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(key));
}

TEST(StagedFiles, AFileThatCannotBeMovedIsNamedAndTheKeyStaysAway)
{
  // b.txt's target is a non-empty folder: the move onto it fails after a.txt moved, and the key,
  // removed first, is not moved either: the set reads as incomplete.
  ScratchDir dir;
  write_text(dir, "key.txt", "old key");
  std::filesystem::create_directories(dir.path("b.txt"));
  write_text(dir, "b.txt/inside", "x");
  StagedFiles files;
  write_text(files.stage(dir.path("a.txt")), "new a");
  write_text(files.stage_key(dir.path("key.txt")), "new key");
  write_text(files.stage(dir.path("b.txt")), "new b");

  std::string message;
  EXPECT_FALSE(files.commit(message));
  EXPECT_EQ(message.rfind("Cannot replace file " + dir.path("b.txt") + ": ", 0), 0u) << message;
  EXPECT_EQ(read_file(dir.path("a.txt")), "new a");
  EXPECT_FALSE(std::filesystem::exists(dir.path("key.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("key.txt.tmp")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("b.txt.tmp")));
}

// One file written through its temporary name: the rows say what is at the target before, what
// the writer answers, and what the target and its folder hold afterwards.
TEST(StagedFiles, WriteThroughReplacesAPlainFileOnlyWhenTheWriterSucceeds)
{
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    bool writes;
    bool result;
    const char* after;  // nullptr: no file
  };
  const Case cases[] = {
      {"a new file", nullptr, true, true, "new"},
      {"a file replaced", "old", true, true, "new"},
      {"a failed write leaves no file", nullptr, false, false, nullptr},
      {"a failed write keeps the old file", "old", false, false, "old"},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    const std::string target = dir.path("out.txt");
    if (c.before != nullptr) write_text(target, c.before);
    std::string written_at;
    std::string message = "untouched";
    const bool result = StagedFiles::write_through(
        target,
        [&](std::string const& temporary) {
          written_at = temporary;
          write_text(temporary, "new");
          return c.writes;
        },
        message);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(written_at, target + ".tmp") << c.name;
    EXPECT_EQ(message, "untouched") << c.name << ": the writer reports its own failure";
    EXPECT_EQ(std::filesystem::exists(target), c.after != nullptr) << c.name;
    if (c.after != nullptr) {
      EXPECT_EQ(read_file(target), c.after) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp")) << c.name;
  }
}

// Regression: a rename onto a device puts a plain file in its place (a grid written to /dev/full
// replaced the device while this was being built). What is not a plain file is written in place.
TEST(StagedFiles, WriteThroughWritesInPlaceWhatIsNotAPlainFile)
{
  ScratchDir dir;
  write_text(dir, "real.txt", "old");
  std::filesystem::create_symlink(dir.path("real.txt"), dir.path("link.txt"));
  std::filesystem::create_directories(dir.path("folder"));
  struct Case {
    std::string target;
    bool replaceable;
  };
  const Case cases[] = {
      {dir.path("missing.txt"), true},       {dir.path("real.txt"), true},
      {dir.path("no/such/file.txt"), true},  {dir.path("real.txt/x"), true},
      {dir.path("link.txt"), false},         {dir.path("folder"), false},
      {"/dev/null", false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(StagedFiles::replaceable(c.target), c.replaceable) << c.target;

  std::string message;
  std::string written_at;
  const auto write_new = [&](std::string const& path) {
    written_at = path;
    write_text(path, "new");
    return true;
  };
  ASSERT_TRUE(StagedFiles::write_through(dir.path("link.txt"), write_new, message)) << message;
  EXPECT_EQ(written_at, dir.path("link.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt"))) << "the link stays";
  EXPECT_EQ(read_file(dir.path("real.txt")), "new") << "written through the link";
  // (Devices are written in place by the same path; GridReal's test of /dev/full writes one.)
}

// Regression: the file written through a temporary name took the default permissions, so that a
// file kept private (0600) or executable became 0644 when rewritten; and a file protected from
// writing, which used to refuse the write, was replaced behind its protection.
TEST(StagedFiles, WriteThroughKeepsPermissionsAndProtectedFiles)
{
  namespace fs = std::filesystem;
  const auto write_new = [](std::string const& path) {
    std::ofstream out(path, std::ios::trunc);
    out << "new";
    out.close();
    return out.good();
  };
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
    ASSERT_TRUE(StagedFiles::write_through(target, write_new, message)) << c.name << message;
    EXPECT_EQ(read_file(target), "new") << c.name;
    EXPECT_EQ(fs::status(target).permissions(), c.mode) << c.name;
  }
  // (The superuser may write any file: the protection shows only for others.)
  if (::geteuid() == 0) return;
  ScratchDir dir;
  const std::string target = dir.path("kept.txt");
  write_text(target, "old");
  fs::permissions(target, fs::perms::owner_read);
  std::string message;
  EXPECT_FALSE(StagedFiles::write_through(target, write_new, message));
  EXPECT_EQ(read_file(target), "old");
  EXPECT_FALSE(fs::exists(target + ".tmp"));
}
