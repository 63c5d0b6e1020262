#pragma once
// StagedFiles: files written under temporary names next to their targets and moved into place
// only once every one of them is complete, so that a write that fails, or a program stopped while
// writing, never leaves a target half-written or a set of targets from two different writes.
//
// Owns the list of (temporary, target) pairs staged so far; the files themselves belong to the
// caller's writers. A temporary name is the target's name followed by ".tmp", in the same folder
// (a rename within one file system replaces the target in one step). Destroying the object
// removes every temporary file still staged (a write that did not commit).
//
// Commit order: the target staged as the key (stage_key; at most one) is removed first, then
// every other temporary file is moved onto its target in staging order, and the key last. A
// commit stopped part way therefore leaves no key file, by which a reader knows the set is not
// whole. Without a key, a commit stopped part way leaves the targets moved so far new and the
// others old.
//
// Failures are reported by the result with the reason in message (the target named, and the
// system's reason); nothing throws.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class StagedFiles {
public:
  // Suffix of the temporary names.
  static constexpr char suffix[] = ".tmp";

  StagedFiles() = default;
  StagedFiles(StagedFiles const&) = delete;
  StagedFiles& operator=(StagedFiles const&) = delete;
  // discard().
  ~StagedFiles();

  // The temporary name of target (target + ".tmp"), recorded; the caller writes it. A leftover
  // file of that name is removed first.
  std::string stage(std::string const& target);
  // The same for the key file of the set (see the commit order); a second key replaces the first
  // in that role, the first staying an ordinary file.
  std::string stage_key(std::string const& target);

  // Moves every staged file into place (see the commit order). True when all moved; false at the
  // first file that cannot be moved, with message "Cannot replace file <target>: <reason>" (the
  // temporary files not moved are removed). The list is empty afterwards either way.
  bool commit(std::string& message);
  // Removes every staged temporary file; the targets stay as they were.
  void discard();

  // The targets staged, in staging order (the key included, at its place).
  std::vector<std::string> targets() const;

  // Removes path when it exists; true when it is gone (a missing file is no failure).
  static bool remove_if_present(std::string const& path);

  // One file written through its temporary name: write(temporary) creates and fills it, then it
  // is renamed onto target. True when both succeed. When write answers false the temporary file
  // is removed, target stays as it was and message is left alone (the writer reports its own
  // failure); when the rename fails, false with commit's message. A target that exists and is not
  // a plain file (a device such as /dev/null, a pipe, a symbolic link: see replaceable) is written
  // in place, write(target), as a rename would replace it rather than write to it; so is a plain
  // file this process may not write to (its writer then fails to open it, and it stays as it
  // was). A plain file replaced passes its permissions on to the new one.
  static bool write_through(std::string const& target,
                            std::function<bool(std::string const&)> const& write,
                            std::string& message);
  // Whether write_through writes target through a temporary name: nothing is found at target
  // (missing, or in a folder that is missing or no folder), or a plain file itself (not a
  // symbolic link, device, pipe or folder).
  static bool replaceable(std::string const& target);

private:
  std::vector<std::pair<std::string, std::string>> _files;  // (temporary, target)
  std::size_t _key = npos;                                  // index of the key in _files
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};
