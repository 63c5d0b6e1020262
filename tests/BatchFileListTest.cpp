// The list of the files a batch writes and reads, and the one rule on it: two entries are one file
// when their physical paths match (every link followed, also one to a file not made yet), when
// both exist as one inode, or when they are one name of one folder reached by two paths (a
// mount); a written file may be no other entry, but for the files of one share and a character
// device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "BatchFileList.hpp"
#include "Fixtures.hpp"

namespace {

using Use = BatchFileList::Use;
using Entry = BatchFileList::Entry;

Entry written(std::string const& label, std::string const& path, bool derived = false,
              std::string const& share = "")
{
  return {Use::WRITE, label, path, derived, share};
}

Entry read(std::string const& label, std::string const& path, std::string const& share = "")
{
  return {Use::READ, label, path, false, share};
}

// entry, listed for cause.
Entry because(Entry entry, std::string const& cause)
{
  entry.cause = cause;
  return entry;
}

}  // namespace

// Physical paths, from a scratch folder holding: file, folder/, link -> file, dangling -> new,
// folder_link -> folder, chain -> link, up -> folder/.. (a link whose text climbs), loop_a <->
// loop_b.
TEST(BatchFileList, PhysicalPathsFollowEveryLink)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  const std::string here = std::filesystem::current_path().string();
  write_text(dir, "file", "");
  std::filesystem::create_directories("folder");
  std::filesystem::create_symlink("file", "link");
  std::filesystem::create_symlink("new", "dangling");
  std::filesystem::create_symlink("folder", "folder_link");
  std::filesystem::create_symlink("link", "chain");
  std::filesystem::create_symlink(here + "/folder/..", "up");
  std::filesystem::create_symlink("loop_b", "loop_a");
  std::filesystem::create_symlink("loop_a", "loop_b");
  struct Case {
    const char* name;
    std::string path;
    std::string physical;
    std::string lexical;
  };
  const Case cases[] = {
      {"a bare name", "file", here + "/file", here + "/file"},
      {"dots", "./folder/../file", here + "/file", here + "/file"},
      {"an absolute path", here + "//folder/./x", here + "/folder/x", here + "/folder/x"},
      {"a link", "link", here + "/file", here + "/link"},
      {"a link to a file not made yet", "dangling", here + "/new", here + "/dangling"},
      {"a linked folder", "folder_link/x", here + "/folder/x", here + "/folder_link/x"},
      {"a chain of links", "chain", here + "/file", here + "/chain"},
      {"a link whose text climbs", "up/file", here + "/file", here + "/up/file"},
      {"past a missing folder", "none/../file", here + "/file", here + "/file"},
      {"the root", "/", "/", "/"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(BatchFileList::physical_path(c.path), c.physical) << c.name;
    EXPECT_EQ(BatchFileList::physical_path(c.path, false), c.lexical) << c.name;
  }
  // A loop ends after 40 links, on some name of the loop: no hang, no crash.
  const std::string looped = BatchFileList::physical_path("loop_a");
  EXPECT_TRUE(looped == here + "/loop_a" || looped == here + "/loop_b") << looped;
}

// Each row: the entries, in the order added, and the message of the first refused overlap (empty:
// none). Labels stand for the keys ("K1 a"); paths are relative to a scratch folder holding t.t2q
// (with a hard link h.t2q), alias -> t.t2q, new_alias -> new.t2q (not made), out -> sub/,
// null -> /dev/null. The message alone only for two outputs named by their keys; an input, a
// derived name, a link or a hard link says which entries meet (a regression: an output named
// like an input or the batch file said only "is named twice"). An entry listed for a cause its
// label does not give adds it, in either place of the pair (and with a block, below).
TEST(BatchFileList, OverlapsThatWouldLoseDataAreRefused)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  write_text(dir, "t.t2q", "topography");
  std::filesystem::create_hard_link("t.t2q", "h.t2q");
  std::filesystem::create_symlink("t.t2q", "alias");
  std::filesystem::create_symlink("new.t2q", "new_alias");
  std::filesystem::create_directories("sub");
  std::filesystem::create_symlink("sub", "out");
  std::filesystem::create_symlink("/dev/null", "null");
  const std::string twice = "Output file ";
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string message;
  };
  const Case cases[] = {
      {"two names", {written("K1 a", "a"), written("K2 b", "b")}, ""},
      {"one name twice", {written("K1 a", "a"), written("K2 ./a", "./a")},
       "Output file ./a is named twice in the batch"},
      {"an output over an input", {read("K1 a", "a"), written("K2 a", "a")},
       "Output file a is named twice in the batch: K2 a is K1 a"},
      {"an input after an output", {written("K1 a", "a"), read("K2 a", "a")},
       "Output file a is named twice in the batch: K2 a is K1 a"},
      {"a default name over a key's",
       {written("K1 a", "a"), written("K2 a (named after K3)", "a", true)},
       "Output file a is named twice in the batch: K2 a (named after K3) is K1 a"},
      {"two inputs", {read("K1 a", "a"), read("K2 a", "a")}, ""},
      {"a link to a file not made yet",
       {written("TOPO_FILE new.t2q", "new.t2q"), written("SLICE_FILE new_alias", "new_alias")},
       "Output file new_alias is named twice in the batch: SLICE_FILE new_alias is a link to "
       "TOPO_FILE new.t2q"},
      {"the link named first",
       {written("SLICE_FILE alias", "alias"), written("TOPO_FILE t.t2q", "t.t2q")},
       "Output file t.t2q is named twice in the batch: SLICE_FILE alias is a link to TOPO_FILE "
       "t.t2q"},
      {"a hard link", {written("TOPO_FILE t.t2q", "t.t2q"), written("SLICE_FILE h.t2q", "h.t2q")},
       "Output file h.t2q is named twice in the batch: SLICE_FILE h.t2q is the same file as "
       "TOPO_FILE t.t2q (hard link)"},
      {"a linked folder", {written("K1 sub/x", "sub/x"), written("K2 out/x", "out/x")},
       "Output file out/x is named twice in the batch: K2 out/x is the same file as K1 sub/x "
       "(through a link)"},
      {"a derived name",
       {written("TOPO_FILE snap/params.txt", "snap/params.txt"),
        written("the params.txt of S", "snap/params.txt", true, "params.txt")},
       "Output file snap/params.txt is named twice in the batch: the params.txt of S is TOPO_FILE "
       "snap/params.txt"},
      {"a derived name and why it is listed",
       {written("TOPO_FILE snap/c.txt", "snap/c.txt"),
        because(written("the c.txt of S", "snap/c.txt", true, "c.txt"), "S may hold one")},
       "Output file snap/c.txt is named twice in the batch: the c.txt of S is TOPO_FILE "
       "snap/c.txt; S may hold one"},
      {"why the earlier entry is listed",
       {because(written("the c.txt of S", "snap/c.txt", true, "c.txt"), "S may hold one"),
        read("NEW_CL_FILE snap/c.txt", "snap/c.txt")},
       "Output file snap/c.txt is named twice in the batch: NEW_CL_FILE snap/c.txt is the c.txt "
       "of S; S may hold one"},
      {"one share", {written("save 1", "snap/a", true, "a"), written("save 2", "snap/a", true, "a")},
       ""},
      {"a share read, then written",
       {read("load", "snap/a", "a"), written("save", "snap/a", true, "a")}, ""},
      {"two shares", {written("save a", "snap/x", true, "a"), written("save b", "snap/x", true, "b")},
       "Output file snap/x is named twice in the batch: save b is save a"},
      // Regression: two outputs written to /dev/null were "named twice"; a character device takes
      // any number of outputs.
      {"a character device twice",
       {written("TOPO_FILE /dev/null", "/dev/null"), written("SLICE_FILE /dev/null", "/dev/null")},
       ""},
      {"a link to a character device",
       {written("K1 /dev/null", "/dev/null"), written("K2 null", "null")}, ""},
  };
  for (Case const& c : cases) {
    BatchFileList list;
    for (Entry const& entry : c.entries) list.add(entry);
    EXPECT_EQ(list.overlap(), c.message) << c.name;
  }
  EXPECT_EQ(read_file(dir.path("t.t2q")), "topography") << "nothing changed";
}

// The periodic blocks "<prefix>_<age>.t2q": the multiples of the interval within the spans, with
// at least 6 digits; those that exist are judged as files too (one may be a link to an input).
TEST(BatchFileList, PeriodicBlocksStandForTheAgesTheRunReaches)
{
  ScratchDir dir;
  CurrentDir cwd(dir);
  std::filesystem::create_directories("runs");
  write_text(dir, "input.t2q", "the user's map");
  struct Case {
    const char* name;
    std::string path;  // of an output TOPO_FILE
    std::string message;
  };
  // Interval 10, ages 10 to 30 (one sequence) and 100 on (a run without end).
  const Case cases[] = {
      {"age 10", "runs/a_000010.t2q",
       "Output file runs/a_000010.t2q is named twice in the batch: TOPO_FILE is the block at age "
       "10 of T2Q_IT 10"},
      {"age 30, the last of the span", "runs/a_000030.t2q",
       "Output file runs/a_000030.t2q is named twice in the batch: TOPO_FILE is the block at age "
       "30 of T2Q_IT 10"},
      {"age 40, beyond the span", "runs/a_000040.t2q", ""},
      {"age 15, no multiple", "runs/a_000015.t2q", ""},
      {"age 0, never exported", "runs/a_000000.t2q", ""},
      {"seven digits padded", "runs/a_0000010.t2q", ""},
      {"seven digits", "runs/a_1000000.t2q",
       "Output file runs/a_1000000.t2q is named twice in the batch: TOPO_FILE is the block at age "
       "1000000 of T2Q_IT 10"},
      {"five digits", "runs/a_00010.t2q", ""},
      {"another folder", "a_000010.t2q", ""},
      {"another name", "runs/b_000010.t2q", ""},
      {"through dots", "runs/../runs/a_000020.t2q",
       "Output file runs/../runs/a_000020.t2q is named twice in the batch: TOPO_FILE is the block "
       "at age 20 of T2Q_IT 10"},
  };
  const std::vector<BatchFileList::AgeSpan> spans = {{10, 30}, {100, BatchFileList::UNBOUNDED}};
  for (Case const& c : cases) {
    BatchFileList list;
    list.add(written("TOPO_FILE", c.path));
    list.add_blocks("runs/a", 10, spans, "T2Q_IT 10");
    EXPECT_EQ(list.overlap(), c.message) << c.name;
  }
  BatchFileList listed;
  listed.add(because(written("TOPO_FILE", "runs/a_000010.t2q"), "a cause"));
  listed.add_blocks("runs/a", 10, spans, "T2Q_IT 10");
  EXPECT_EQ(listed.overlap(), "Output file runs/a_000010.t2q is named twice in the batch: "
                              "TOPO_FILE is the block at age 10 of T2Q_IT 10; a cause");
  // A block of an earlier run that is a link to an input: the block's write would replace the
  // input.
  std::filesystem::create_symlink("../input.t2q", "runs/a_000020.t2q");
  BatchFileList list;
  list.add(read("EMAP_FILE input.t2q", "input.t2q"));
  list.add_blocks("runs/a", 10, spans, "T2Q_IT 10");
  EXPECT_EQ(list.overlap(),
            "Output file runs/a_000020.t2q is named twice in the batch: the block at age 20 of "
            "T2Q_IT 10 is a link to EMAP_FILE input.t2q");
}

// Regression: with a folder mounted twice ("mount --bind a b"), TOPO_FILE = a/t.t2q and
// SLICE_FILE = b/t.t2q loaded and the slice replaced the topography, exit 0: the paths differ and
// t.t2q did not exist yet. A name is identified by its folder's device and inode, whether the
// file exists or not. Run in a child with a mount namespace of its own (root only); each row: the
// entries (and the blocks "a/p_<age>.t2q" of T2Q_IT 10, ages 10 to 30), the message.
TEST(BatchFileList, AFolderMountedTwiceIsOneFolder)
{
  if (::geteuid() != 0) GTEST_SKIP() << "a mount needs root";
  ScratchDir dir;
  CurrentDir cwd(dir);
  std::filesystem::create_directories("a");
  std::filesystem::create_directories("b");
  write_text(dir, "a/old.t2q", "the user's grid");
  const std::string twice = " is named twice in the batch: ";
  const std::string mounted = " (a folder mounted twice)";
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    bool blocks;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a file not made yet",
       {written("TOPO_FILE a/t.t2q", "a/t.t2q"), written("SLICE_FILE b/t.t2q", "b/t.t2q")}, false,
       "Output file b/t.t2q" + twice + "SLICE_FILE b/t.t2q is the same file as TOPO_FILE a/t.t2q" +
           mounted},
      {"a file that exists",
       {written("TOPO_FILE a/old.t2q", "a/old.t2q"), written("SLICE_FILE b/old.t2q", "b/old.t2q")},
       false,
       "Output file b/old.t2q" + twice +
           "SLICE_FILE b/old.t2q is the same file as TOPO_FILE a/old.t2q" + mounted},
      {"a folder not made yet",
       {written("K1 a/new/x", "a/new/x"), written("K2 b/new/x", "b/new/x")}, false,
       "Output file b/new/x" + twice + "K2 b/new/x is the same file as K1 a/new/x" + mounted},
      {"an input",
       {read("EMAP_FILE a/old.t2q", "a/old.t2q"), written("TOPO_FILE b/old.t2q", "b/old.t2q")},
       false,
       "Output file b/old.t2q" + twice +
           "TOPO_FILE b/old.t2q is the same file as EMAP_FILE a/old.t2q" + mounted},
      {"two names", {written("K1 a/t.t2q", "a/t.t2q"), written("K2 b/u.t2q", "b/u.t2q")}, false,
       ""},
      {"a block", {written("TOPO_FILE b/p_000010.t2q", "b/p_000010.t2q")}, true,
       "Output file b/p_000010.t2q" + twice +
           "TOPO_FILE b/p_000010.t2q is the same file as the block at age 10 of T2Q_IT 10" +
           mounted},
      {"no block's age", {written("TOPO_FILE b/p_000040.t2q", "b/p_000040.t2q")}, true, ""},
  };
  const std::string outcome = run_bounded([&cases] {
    // The child's own mount namespace, its mounts private: the bind mount ends with it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("a", "b", nullptr, MS_BIND, nullptr) != 0)
      return std::string("<no mount>");
    std::string text;
    for (Case const& c : cases) {
      BatchFileList list;
      for (Entry const& entry : c.entries) list.add(entry);
      if (c.blocks) list.add_blocks("a/p", 10, {{10, 30}}, "T2Q_IT 10");
      text += std::string(c.name) + ": " + list.overlap() + "\n";
    }
    return text;
  });
  if (outcome == "<no mount>") GTEST_SKIP() << "no mount namespace here";
  std::string expected;
  for (Case const& c : cases) expected += std::string(c.name) + ": " + c.message + "\n";
  EXPECT_EQ(outcome, expected);
  EXPECT_EQ(entry_names(dir.path("b")), Lines()) << "the mount ended with the child";
  EXPECT_EQ(read_file(dir.path("a/old.t2q")), "the user's grid");
}
