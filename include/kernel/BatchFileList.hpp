#pragma once
// BatchFileList: every file a batch will write and every file it reads, gathered when the batch is
// loaded (NewJournalFile::files), and the one rule that decides which of them may not meet.
//
// Owns its entries (texts); borrows nothing. Nothing is created, opened or changed: the list only
// asks the system what the paths name (lstat, stat, readlink, the listing of the periodic blocks'
// folder).
//
// The rule. Two entries are one file when
//   - their physical paths are equal: the path made absolute from the current folder, every
//     symbolic link on it followed (one in the folder part, and one at its end also when the file
//     it names does not exist yet), "." and ".." taken away; the part from the first name that
//     does not exist on is taken as written; or
//   - both exist and the system gives them one device and one inode (hard links); or
//   - they name one name in one folder that the system reaches by two physical paths (a folder
//     mounted twice, "mount --bind a b"): the nearest folder above each physical path that exists
//     is one device and one inode, and the names from there on are the same. A file that does not
//     exist yet is identified so, by its folder's device and inode and its name.
// A written entry that is one file with another written entry, or with an entry read, is refused;
// entries read may be one file. Never refused: two entries of one share, the files of a
// snapshot folder (a share per file name in the folder, "params.txt", "<well>.dat", and one for
// the folder itself), so that one folder may be saved by several sequences and loaded by a later
// one (or by the same one, before its save); and a character device (/dev/null), which takes the
// bytes of any number of outputs.
//
// The periodic blocks are one entry that stands for every name "<prefix>_<age>.t2q" of an age the
// run exports: a multiple of the export interval within one of the age spans given, written in
// decimal with at least 6 digits (zero-padded). A path of that form in the prefix's folder (its
// physical path, or that folder mounted under another path) is one of them; the blocks that exist
// already are listed from the folder and judged as files of their own (a block that is a link, or
// a hard link, to another file of the batch).
//
// The message of a refusal names the written file and both entries:
//   "Output file <file> is named twice in the batch"
// followed, unless both entries are outputs named by their keys (not derived) and met by their
// names alone, by ": <A> is <B>" where A and B are the entries' labels and "is" becomes
// "is a link to" when A (or B, the sentence turned round) ends with a symbolic link to the other,
// "is the same file as <B> (through a link)" for a link in a folder part, "is the same file as
// <B> (hard link)" for two names of one inode, and "is the same file as <B> (a folder mounted
// twice)" for one name of one folder under two paths. <file> is the written entry's path as the
// run opens it (the later of the two in the list's order, or the block's own name). An entry
// listed for a reason its label does not give (Entry::cause) adds it: "; " and the cause, the
// later entry's first.

#include <cstdint>
#include <string>
#include <vector>

class BatchFileList {
public:
  enum class Use { READ, WRITE };

  // One file: what the batch does with it, how a message names it (label, e.g. "TOPO_FILE t.t2q",
  // "the params.txt of SNAP_SAVE_DIR snap (sequence #0)"), its path as the run opens it, whether
  // its name is derived by the run (a snapshot's file, a debug file, an output's default name)
  // rather than given by a key, its share (empty: none), and why the batch lists it when the
  // keys alone do not say so (empty: they do), e.g. "a channel may exist at that save, ...".
  struct Entry {
    Use use;
    std::string label;
    std::string path;
    bool derived;
    std::string share;
    std::string cause = std::string();
  };

  // An interval of ages (iterations), both ends included; UNBOUNDED as the last: no end.
  struct AgeSpan {
    std::uint64_t first;
    std::uint64_t last;
  };
  static constexpr std::uint64_t UNBOUNDED = UINT64_MAX;
  // Digits at least in the age of a block's name.
  static constexpr std::size_t AGE_DIGITS = 6;

  void add(Entry entry);
  // The periodic blocks "<prefix>_<age>.t2q" of every multiple of interval (> 0) within spans;
  // label names the key ("T2Q_IT 10"), each block being "the block at age <age> of <label>".
  void add_blocks(std::string const& prefix, std::uint64_t interval,
                  std::vector<AgeSpan> const& spans, std::string const& label);

  std::vector<Entry> const& entries() const { return _entries; }

  // The message of the first refused overlap (see above), entries in the order they were added
  // (each compared with those before it, then with the blocks); empty when none is refused.
  std::string overlap() const;

  // The physical path of path (see above); the lexical one (absolute, "." and ".." taken away
  // without following links) with follow false.
  static std::string physical_path(std::string const& path, bool follow = true);

private:
  struct Blocks {
    std::string prefix;
    std::uint64_t interval = 0;
    std::vector<AgeSpan> spans;
    std::string label;
  };
  // The age of the block whose name is name ("<base>_<digits>.t2q"), false for any other name.
  bool block_age(Blocks const& blocks, std::string const& name, std::uint64_t& age) const;

  std::vector<Entry> _entries;
  std::vector<Blocks> _blocks;
};
