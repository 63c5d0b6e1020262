// Files written under temporary names and moved into place together: the key file last, nothing
// left behind by a write that does not commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
