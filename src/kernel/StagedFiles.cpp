// Files written under unique temporary names beside their targets and moved into place (see
// StagedFiles.hpp).
#include "StagedFiles.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "PathRules.hpp"

namespace {

// The longest file name the file systems we write to take (bytes).
constexpr std::size_t NAME_BYTES = PathRules::NAME_BYTES;
// Random characters in a temporary name, and the attempts at a name nobody holds.
constexpr std::size_t RANDOM_CHARS = 8;
constexpr int NAME_ATTEMPTS = 100;

constexpr char const* NUL_REFUSAL = PathRules::NUL_BYTE;
// The path rules count the tail of a temporary name: ".", the random characters, the suffix.
static_assert(PathRules::TEMPORARY_TAIL_BYTES == 1 + RANDOM_CHARS + sizeof(StagedFiles::suffix) - 1,
              "PathRules::TEMPORARY_TAIL_BYTES is the tail of a temporary name");

std::string staged_system_text(int error) { return std::system_category().message(error); }

// --- The registry of live temporary names ------------------------------------------------------
// A chain of blocks of slots. The first block is static; a block is added, in normal context,
// when every slot of the chain is taken, and no block is ever freed, so that the signal handler
// may walk the chain at any moment. A slot is free, being filled by one thread, or live (its name a
// temporary file that exists). The handler reads live slots only; plain atomics, lock-free, make
// that safe. The states of a block lie together and each name has room for PATH_MAX bytes, of
// which only the pages of the names used are ever touched.
enum : int { SLOT_FREE = 0, SLOT_FILLING = 1, SLOT_LIVE = 2 };
struct LiveBlock {
  std::atomic<int> state[StagedFiles::LIVE_BLOCK_SLOTS];
  char name[StagedFiles::LIVE_BLOCK_SLOTS][PATH_MAX];
  std::atomic<LiveBlock*> next;
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");
static_assert(std::atomic<LiveBlock*>::is_always_lock_free,
              "the signal handler needs a lock-free chain");
static_assert(std::is_trivially_default_constructible_v<LiveBlock>,
              "the first block is zero-initialised before any code runs, an added one not at all");
// Zero-initialised (static storage): every slot starts free, no block follows.
LiveBlock first_block;

// The block of the chain that holds slot (its number counted over the chain), and the slot's
// place in it; null beyond the chain.
LiveBlock* block_of(int slot, std::size_t& place) noexcept
{
  LiveBlock* block = &first_block;
  std::size_t index = static_cast<std::size_t>(slot);
  while (block != nullptr && index >= StagedFiles::LIVE_BLOCK_SLOTS) {
    index -= StagedFiles::LIVE_BLOCK_SLOTS;
    block = block->next.load(std::memory_order_acquire);
  }
  place = index;
  return block;
}

// The block after block, added (in normal context) when there is none yet; null when no memory
// is left for it.
LiveBlock* next_block(LiveBlock& block)
{
  LiveBlock* next = block.next.load(std::memory_order_acquire);
  if (next != nullptr) return next;
  // Its states and link set before it is linked, its names left untouched.
  LiveBlock* added = new (std::nothrow) LiveBlock;
  if (added == nullptr) return nullptr;
  for (std::atomic<int>& state : added->state) state.store(SLOT_FREE, std::memory_order_relaxed);
  added->next.store(nullptr, std::memory_order_relaxed);
  // Another thread may have added one meanwhile: then that one follows, and ours goes.
  if (block.next.compare_exchange_strong(next, added, std::memory_order_acq_rel)) return added;
  delete added;
  return next;
}

// name made absolute, so that a later change of the current folder does not matter; empty when
// the current folder is unknown or the name does not fit a slot.
std::string absolute_name(std::string const& name)
{
  std::string full = name;
  if (full.empty() || full[0] != '/') {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return std::string();
    full = std::string(folder) + "/" + name;
  }
  return full.size() < PATH_MAX ? full : std::string();
}

// Notes full (an absolute_name); its slot, or -1 when no memory is left for a new block.
int note_live(std::string const& full)
{
  int slot = 0;
  for (LiveBlock* block = &first_block; block != nullptr; block = next_block(*block)) {
    for (std::size_t k = 0; k < StagedFiles::LIVE_BLOCK_SLOTS; ++k, ++slot) {
      int expected = SLOT_FREE;
      if (!block->state[k].compare_exchange_strong(expected, SLOT_FILLING,
                                                   std::memory_order_acquire))
        continue;
      std::memcpy(block->name[k], full.c_str(), full.size() + 1);
      block->state[k].store(SLOT_LIVE, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

// The signals clean_up_on_signals handles: every signal whose default action ends the program
// (it terminates, or dumps core) and that reaches it from outside, one row each with what sends
// it; the real-time signals SIGRTMIN to SIGRTMAX (known only at run time, see stop_signals)
// follow them. Left out on purpose:
//   - SIGKILL and SIGSTOP, which no program can catch;
//   - SIGXFSZ, ignored instead (see clean_up_on_signals);
//   - the faults of the program itself, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS and
//     SIGTRAP: they follow one of its own instructions (an abort, a bad address, a system call a
//     sandbox refuses, a breakpoint), after which its memory may no longer hold true names, and a
//     handler would unlink whatever the registry then holds, perhaps a file the run did not
//     create. Debuggers and sanitizers own them, and the core shows the fault where it happened.
//     The temporary files such a crash leaves never take a target's place.
// They wait while a temporary file is made and noted, so that a handler never meets a file of
// ours that the registry does not name yet.
constexpr int STOP_SIGNALS[] = {
    SIGHUP,     // the terminal or the session closed
    SIGINT,     // Ctrl-C
    SIGQUIT,    // Ctrl-\ (dumps core)
    SIGPIPE,    // a write to a pipe whose reader is gone
    SIGALRM,    // alarm, the real-time timer
    SIGTERM,    // kill, a scheduler's end of time
    SIGUSR1,    // kill, for whatever a user means by it
    SIGUSR2,    // the same
    SIGIO,      // asynchronous input or output (SIGPOLL is its other name)
    SIGVTALRM,  // the virtual timer
    SIGPROF,    // the profiling timer
    SIGXCPU,    // the processor time limit, ulimit -t (dumps core)
#ifdef SIGSTKFLT
    SIGSTKFLT,  // kill only: the coprocessor fault it names does not occur
#endif
#ifdef SIGPWR
    SIGPWR,     // a power failure
#endif
};

// Every handled signal (the table, then the real-time ones).
sigset_t stop_signal_set()
{
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal_number : StagedFiles::stop_signals()) sigaddset(&stops, signal_number);
  return stops;
}

// Blocks the stop signals in this thread; the mask before, to be set again.
sigset_t block_stop_signals()
{
  static const sigset_t stops = stop_signal_set();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &stops, &before);
  return before;
}

// The handler of the stop signals. Async-signal-safe: atomic loads, unlink, sigaction and raise
// only. The signal, blocked while this runs, is raised again with its default action, which ends
// the program once this returns.
extern "C" void remove_temporaries_and_stop(int signal_number)
{
  const int error = errno;
  StagedFiles::remove_live_temporaries();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
  errno = error;
}

// --- Names ---------------------------------------------------------------------------------------

// RANDOM_CHARS letters and digits, different at every call of every process (the O_EXCL creation,
// not this text, makes the name unique).
std::string random_letters()
{
  static constexpr char LETTERS[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 40) ^
                    (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull) ^
                    static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count());
  std::string text;
  for (std::size_t k = 0; k < RANDOM_CHARS; ++k) {
    // splitmix64 steps: every bit of the seed reaches every character.
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    text += LETTERS[z % (sizeof(LETTERS) - 1)];
  }
  return text;
}

// An access list beyond the mode bits, which a new file would not get.
bool has_access_list(std::string const& path)
{
  return ::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

// How write_through writes a target: through a temporary file beside real (the target with its
// links followed), or in place.
struct StagedPlan {
  bool through = false;
  std::string real;
  bool existing = false;
  unsigned mode = 0;
  unsigned group = 0;
};

StagedPlan staged_plan(std::string const& target)
{
  StagedPlan plan;
  // Written in place, so that the writer's stream refuses them with their cause.
  if (target.empty() || target.find('\0') != std::string::npos) return plan;
  if (!StagedFiles::resolve_links(target, plan.real)) return plan;
  struct stat status;
  if (::lstat(plan.real.c_str(), &status) != 0) {
    plan.through =
        errno == ENOENT && PathRules::folder_takes_files(PathRules::folder_of(plan.real));
    return plan;
  }
  // Replacing any of these would change more than the content: the other names of the file,
  // its owner or access list, a protection, or a folder the user keeps closed.
  if (!S_ISREG(status.st_mode) || status.st_nlink > 1 || status.st_uid != ::geteuid()) return plan;
  if (::access(plan.real.c_str(), W_OK) != 0 || has_access_list(plan.real) ||
      !PathRules::folder_takes_files(PathRules::folder_of(plan.real)))
    return plan;
  plan.through = true;
  plan.existing = true;
  plan.mode = status.st_mode & 07777;
  plan.group = status.st_gid;
  return plan;
}

}  // namespace

// --- Registry ------------------------------------------------------------------------------------

void StagedFiles::forget(int slot) noexcept
{
  if (slot < 0) return;
  std::size_t place = 0;
  LiveBlock* block = block_of(slot, place);
  if (block != nullptr) block->state[place].store(SLOT_FREE, std::memory_order_release);
}

void StagedFiles::remove_live_temporaries() noexcept
{
  for (LiveBlock* block = &first_block; block != nullptr;
       block = block->next.load(std::memory_order_acquire))
    for (std::size_t k = 0; k < LIVE_BLOCK_SLOTS; ++k)
      if (block->state[k].load(std::memory_order_acquire) == SLOT_LIVE) ::unlink(block->name[k]);
}

std::vector<int> StagedFiles::stop_signals()
{
  std::vector<int> signals(std::begin(STOP_SIGNALS), std::end(STOP_SIGNALS));
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    signals.push_back(signal_number);
  return signals;
}

void StagedFiles::clean_up_on_signals()
{
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_stop;
  // A signal arriving while another is handled waits: the files go once.
  action.sa_mask = stop_signal_set();
  for (int signal_number : stop_signals()) {
    // Only a signal left to its default action is taken: one the caller had ignored (a run
    // started with nohup or in the background) stays ignored, and one that has a handler already
    // (a profiler's SIGPROF) keeps it. Ours, from an earlier call, is set again.
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 ||
        (current.sa_flags & SA_SIGINFO) != 0 ||
        (current.sa_handler != SIG_DFL && current.sa_handler != remove_temporaries_and_stop))
      continue;
    ::sigaction(signal_number, &action, nullptr);
  }
  // A write past the file size limit then fails with EFBIG, which its writer reports.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void StagedFiles::drop(std::string const& temporary, int slot)
{
  ::unlink(temporary.c_str());
  forget(slot);
}

// --- Paths ---------------------------------------------------------------------------------------

bool StagedFiles::remove_if_present(std::string const& path)
{
  errno = 0;
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

bool StagedFiles::resolve_links(std::string const& path, std::string& resolved)
{
  resolved = path;
  std::string current = path;
  for (int links = 0; links <= PathRules::MAX_LINKS; ++links) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      resolved = current;
      return true;
    }
    char text[PATH_MAX];
    const ssize_t size = ::readlink(current.c_str(), text, sizeof text);
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof text) return false;
    const std::string next(text, static_cast<std::size_t>(size));
    // A relative link text counts from the link's own folder.
    const std::string::size_type slash = current.rfind('/');
    current = next[0] == '/' || slash == std::string::npos ? next
                                                           : current.substr(0, slash + 1) + next;
  }
  errno = ELOOP;
  return false;
}

bool StagedFiles::replaceable(std::string const& target) { return staged_plan(target).through; }

// --- One file ------------------------------------------------------------------------------------

std::string StagedFiles::make_temporary(std::string const& real, bool existing, unsigned mode,
                                        unsigned group, int& slot)
{
  slot = -1;
  const std::string::size_type slash = real.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
  const std::size_t tail = 1 + RANDOM_CHARS + sizeof(suffix) - 1;
  const std::string kept = name.substr(0, std::min(name.size(), NAME_BYTES - tail));
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    const std::string candidate = prefix + kept + "." + random_letters() + suffix;
    const std::string noted = absolute_name(candidate);
    const sigset_t before = block_stop_signals();
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    const int open_error = errno;
    if (fd >= 0 && !noted.empty()) slot = note_live(noted);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
      if (open_error == EEXIST) continue;
      errno = open_error;
      return std::string();
    }
    // The file it replaces gives its mode and group from the start, not once written.
    struct stat status;
    const bool kept_mode =
        !existing ||
        (::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fstat(fd, &status) == 0 &&
         (status.st_gid == group || ::fchown(fd, static_cast<uid_t>(-1), group) == 0));
    const int error = errno;
    ::close(fd);
    if (kept_mode) return candidate;
    drop(candidate, slot);
    slot = -1;
    errno = error;
    return std::string();
  }
  errno = EEXIST;
  return std::string();
}

bool StagedFiles::write_through(std::string const& target,
                                std::function<bool(std::string const&)> const& write,
                                std::string& message)
{
  const StagedPlan plan = staged_plan(target);
  if (!plan.through) return write(target);
  int slot = -1;
  const std::string temporary =
      make_temporary(plan.real, plan.existing, plan.mode, plan.group, slot);
  if (temporary.empty()) {
    const int error = errno;
    // The folder refused a new file (or the group could not be kept): written in place.
    if (error == EACCES || error == EPERM || error == EROFS) return write(target);
    message = "Cannot create a temporary file beside " + target + ": " + staged_system_text(error);
    return false;
  }
  // Whatever ends the write, a false or an exception (a buffer that cannot grow), the temporary
  // file goes; the exception goes on to the caller, which reports it.
  bool written = false;
  try {
    written = write(temporary);
  } catch (...) {
    drop(temporary, slot);
    throw;
  }
  if (!written) {
    drop(temporary, slot);
    return false;
  }
  if (::rename(temporary.c_str(), plan.real.c_str()) != 0) {
    const int error = errno;
    drop(temporary, slot);
    message = "Cannot replace file " + target + ": " + staged_system_text(error);
    return false;
  }
  forget(slot);
  return true;
}

// --- A set of files ------------------------------------------------------------------------------

StagedFiles::~StagedFiles() { discard(); }

std::string StagedFiles::stage(std::string const& target)
{
  _failure.clear();
  if (target.find('\0') != std::string::npos) {
    _failure = NUL_REFUSAL;
    return std::string();
  }
  std::string real;
  resolve_links(target, real);
  struct stat status;
  const bool existing = ::lstat(real.c_str(), &status) == 0;
  // A rename would put a plain file in the place of a device, a pipe or a folder.
  if (existing && !S_ISREG(status.st_mode)) {
    _failure = "not a regular file";
    return std::string();
  }
  int slot = -1;
  const std::string temporary = make_temporary(real, existing, existing ? status.st_mode & 07777 : 0,
                                               existing ? status.st_gid : 0, slot);
  if (temporary.empty()) {
    _failure = staged_system_text(errno);
    return std::string();
  }
  _files.push_back({temporary, target, real, slot});
  return temporary;
}

std::string StagedFiles::stage_key(std::string const& target)
{
  std::string temporary = stage(target);
  if (!temporary.empty()) _key = _files.size() - 1;
  return temporary;
}

bool StagedFiles::commit(std::string& message)
{
  // The key's old target goes first: from here until the key moves, the set reads as incomplete.
  bool ok = true;
  std::string failed;
  int error = 0;
  if (_key != npos && !remove_if_present(_files[_key].real)) {
    ok = false;
    failed = _files[_key].target;
    error = errno;
  }
  auto move = [&](Staged& file) {
    if (!ok) return;
    if (std::rename(file.temporary.c_str(), file.real.c_str()) != 0) {
      ok = false;
      failed = file.target;
      error = errno;
      return;
    }
    // Moved: nothing of it is left to remove.
    forget(file.slot);
    file.temporary.clear();
  };
  for (std::size_t k = 0; k < _files.size(); ++k)
    if (k != _key) move(_files[k]);
  if (_key != npos) move(_files[_key]);
  if (!ok) message = "Cannot replace file " + failed + ": " + staged_system_text(error);
  discard();
  return ok;
}

void StagedFiles::discard()
{
  for (Staged const& file : _files)
    if (!file.temporary.empty()) drop(file.temporary, file.slot);
  _files.clear();
  _key = npos;
}

std::vector<std::string> StagedFiles::targets() const
{
  std::vector<std::string> names;
  names.reserve(_files.size());
  for (Staged const& file : _files) names.push_back(file.target);
  return names;
}
