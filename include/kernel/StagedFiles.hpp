#pragma once
// StagedFiles: files written under temporary names beside their targets and moved into place only
// once complete, so that a write that fails, a program stopped while writing, or two programs
// writing one target never leave a target half-written or a set of targets from two writes.
//
// Owns the list of (temporary, target) pairs staged so far and the temporary files themselves
// (made empty by stage, filled by the caller's writers). Destroying the object removes every
// temporary file still staged (a write that did not commit). No file the object did not create
// is ever removed, except the key's old target at a commit (see the commit order).
//
// Temporary names. A temporary file is made beside its real target (a symbolic link at the
// target is followed to the file it names, so that the link stays and the file is replaced) with
// a unique name: the target's file name (cut so that the whole name fits the file system's 255
// bytes), ".", eight random letters or digits and ".tmp", made with O_EXCL so that it never
// takes the place of a file that exists. It is made with the mode of the file it replaces
// (group kept too), or 0666 less the umask for a new file. Every live temporary name is also
// noted in a registry that remove_live_temporaries clears from a signal handler: a chain of
// blocks of LIVE_BLOCK_SLOTS names, a block added whenever every slot is taken, so that it holds
// every temporary file whatever their number (a name is left out of it only when no memory is
// left for a new block or its absolute path does not fit PATH_MAX bytes). The signals that
// clean_up_on_signals handles wait, in the thread that stages, while a temporary file is made
// and noted: a handler never meets one that the registry does not name yet.
//
// Commit order: the target staged as the key (stage_key; at most one) is removed first, then
// every other temporary file is moved onto its target in staging order, and the key last. A
// commit stopped part way therefore leaves no key file, by which a reader knows the set is not
// whole. Without a key, a commit stopped part way leaves the targets moved so far new and the
// others old.
//
// Failures are reported by the result with the reason in a message (the target named, and the
// system's reason); nothing throws but what a caller's writer throws (write_through).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class StagedFiles {
public:
  // Last characters of every temporary name.
  static constexpr char suffix[] = ".tmp";
  // Temporary names a block of the signal registry holds; blocks are added as needed.
  static constexpr std::size_t LIVE_BLOCK_SLOTS = 256;

  StagedFiles() = default;
  StagedFiles(StagedFiles const&) = delete;
  StagedFiles& operator=(StagedFiles const&) = delete;
  // discard().
  ~StagedFiles();

  // Makes the temporary file of target (empty, see the names above) and records the pair; the
  // caller writes the file by the name returned. Empty when no temporary file could be made,
  // nothing recorded, and failure() gives why: the system's reason ("No such file or directory"
  // for a missing folder), "path contains a NUL byte", or "not a regular file" for a target (its
  // links followed) that exists and is no regular file, which a rename would replace.
  std::string stage(std::string const& target);
  // The same for the key file of the set (see the commit order); a second key replaces the first
  // in that role, the first staying an ordinary file.
  std::string stage_key(std::string const& target);
  // The reason of the last stage or stage_key that gave no name; cause() is ": " and it.
  std::string const& failure() const { return _failure; }
  std::string cause() const { return ": " + _failure; }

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

  // One file written through a temporary file: write(temporary) fills the temporary file made
  // beside target's real file, which is then renamed onto it. True when both succeed. When write
  // answers false the temporary file is removed, target stays as it was and message is left
  // alone (the writer reports its own failure); when write throws, the temporary file is removed
  // the same way and the exception goes on to the caller; when the rename fails, false with
  // commit's message; when no temporary file can be made for a reason other than the folder's
  // refusal, false with stage's failure text and target untouched.
  // Written in place instead, write(target), so that the writer meets the target as it is (see
  // replaceable): what is not a regular file (a device such as /dev/null is written; a FIFO or a
  // socket is refused by OutFile, "not a regular file"), an empty path or one holding a NUL byte
  // (refused the same way, "no file name", "path contains a NUL byte"; nothing is removed), a file
  // with more than one link (the other names see the new content), a file of another owner or with
  // an access list, a file this process may not write to (its writer then fails to open it, and it
  // stays as it was), and a file whose folder takes no new file. Only a file written in place can
  // be seen half-written.
  static bool write_through(std::string const& target,
                            std::function<bool(std::string const&)> const& write,
                            std::string& message);
  // Whether write_through writes target through a temporary file (see there): a missing file in
  // a folder that takes new files, or a regular file of this user with one link, no access list,
  // that this process may write to, in such a folder; links at target followed. Changes nothing.
  static bool replaceable(std::string const& target);

  // path with every symbolic link at its end followed to the name it gives (relative link texts
  // taken from the link's folder), up to 40 links; path itself when it is no link. False (path
  // given back) for a loop or a link that cannot be read.
  static bool resolve_links(std::string const& path, std::string& resolved);

  // Removes every temporary file named in the registry (see the names above): for a signal
  // handler, so async-signal-safe (atomic loads and unlink only, no allocation); other threads
  // may be writing meanwhile.
  static void remove_live_temporaries() noexcept;

  // The signals clean_up_on_signals handles, in this order: SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
  // SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGIO (SIGPOLL), SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT
  // and SIGPWR where the system has them, then the real-time signals SIGRTMIN to SIGRTMAX: every
  // signal whose default action ends a program, except SIGKILL and SIGSTOP (no program catches
  // them), SIGXFSZ (ignored, see below) and the faults of the program itself (SIGABRT, SIGBUS,
  // SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP), after which its memory may no longer hold true
  // names: those are left to their default action, debuggers and sanitizers.
  static std::vector<int> stop_signals();

  // For a program's main (tarvo-batch), not for a library's host: each of stop_signals() first
  // removes the live temporary files (their targets keep what they held), then ends the program
  // by the signal's default action (SIGQUIT and SIGXCPU may then dump core). Only a signal left
  // to its default action is taken: one the caller had ignored (a run started with nohup or in
  // the background) stays ignored, and one that has a handler already (a profiler's SIGPROF)
  // keeps it. SIGXFSZ is ignored, so that a write past the file size limit (ulimit -f) fails with
  // "File too large" and is reported like a full disk instead of ending the program. Each handled
  // signal is blocked while the handler runs, so the files go once. Calling it again changes
  // nothing.
  static void clean_up_on_signals();

private:
  struct Staged {
    std::string temporary;  // empty once moved into place
    std::string target;     // as the caller named it
    std::string real;       // target with its links followed: what the rename replaces
    int slot;               // its place in the registry, -1 when not noted there
  };
  // Makes a unique temporary file beside real (the resolved target), with mode and group when
  // existing (else 0666 less the umask); its name, or empty with errno set.
  static std::string make_temporary(std::string const& real, bool existing, unsigned mode,
                                    unsigned group, int& slot);
  // Removes one temporary file and forgets it in the registry.
  static void drop(std::string const& temporary, int slot);
  static void forget(int slot) noexcept;

  std::vector<Staged> _files;
  std::size_t _key = npos;  // index of the key in _files
  std::string _failure;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};
