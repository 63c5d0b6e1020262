// Files written under unique temporary names beside their targets and moved into place (see
// StagedFiles.hpp).
#include "StagedFiles.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The longest file name the file systems we write to take (bytes).
constexpr std::size_t NAME_BYTES = 255;
// Random characters in a temporary name, and the attempts at a name nobody holds.
constexpr std::size_t RANDOM_CHARS = 8;
constexpr int NAME_ATTEMPTS = 100;
// Symbolic links followed at most at one target (the system's own limit).
constexpr int MAX_LINKS = 40;

constexpr char NUL_REFUSAL[] = "path contains a NUL byte";

std::string staged_system_text(int error) { return std::system_category().message(error); }

// --- The registry of live temporary names ------------------------------------------------------
// A slot is free, being filled by one thread, or live (its name a temporary file that exists).
// The signal handler reads live slots only; plain atomics, lock-free, make that safe.
enum : int { SLOT_FREE = 0, SLOT_FILLING = 1, SLOT_LIVE = 2 };
struct LiveName {
  std::atomic<int> state;
  char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");
// Zero-initialised (static storage): every slot starts free.
LiveName live_names[StagedFiles::LIVE_SLOTS];

// Notes name (made absolute, so that a later change of the current folder does not matter);
// its slot, or -1 when every slot is taken or the name does not fit one.
int note_live(std::string const& name)
{
  std::string full = name;
  if (full.empty() || full[0] != '/') {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return -1;
    full = std::string(folder) + "/" + name;
  }
  if (full.size() >= PATH_MAX) return -1;
  for (std::size_t k = 0; k < StagedFiles::LIVE_SLOTS; ++k) {
    int expected = SLOT_FREE;
    if (!live_names[k].state.compare_exchange_strong(expected, SLOT_FILLING,
                                                     std::memory_order_acquire))
      continue;
    std::memcpy(live_names[k].name, full.c_str(), full.size() + 1);
    live_names[k].state.store(SLOT_LIVE, std::memory_order_release);
    return static_cast<int>(k);
  }
  return -1;
}

// --- Names ---------------------------------------------------------------------------------------

// The folder part of path as written, "." for a bare name ("/" for a file at the root).
std::string staged_folder_of(std::string const& path)
{
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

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

bool folder_takes_files(std::string const& folder)
{
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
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
    plan.through = errno == ENOENT && folder_takes_files(staged_folder_of(plan.real));
    return plan;
  }
  // Replacing any of these would change more than the content: the other names of the file,
  // its owner or access list, a protection, or a folder the user keeps closed.
  if (!S_ISREG(status.st_mode) || status.st_nlink > 1 || status.st_uid != ::geteuid()) return plan;
  if (::access(plan.real.c_str(), W_OK) != 0 || has_access_list(plan.real) ||
      !folder_takes_files(staged_folder_of(plan.real)))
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
  if (slot >= 0) live_names[slot].state.store(SLOT_FREE, std::memory_order_release);
}

void StagedFiles::remove_live_temporaries() noexcept
{
  for (LiveName& slot : live_names)
    if (slot.state.load(std::memory_order_acquire) == SLOT_LIVE) ::unlink(slot.name);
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
  for (int links = 0; links <= MAX_LINKS; ++links) {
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

std::string StagedFiles::output_refusal(std::string const& path)
{
  if (path.empty()) return "no file name";
  if (path.find('\0') != std::string::npos) return NUL_REFUSAL;
  struct stat status;
  const bool found = ::stat(path.c_str(), &status) == 0;
  const int error = found ? 0 : errno;
  if (found && S_ISDIR(status.st_mode)) return "it is a folder";
  if (path.back() == '/') return "it names no file";
  if (found) {
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return "not a regular file";
    // Opening for appending changes nothing while nothing is written (non-blocking: a FIFO made
    // since the test above fails at once).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "the file cannot be opened for writing";
    ::close(fd);
    return std::string();
  }
  if (error == ELOOP || error == ENAMETOOLONG) return staged_system_text(error);
  // A missing file, or a link to one: the folder that would take it.
  std::string real;
  if (!resolve_links(path, real)) return staged_system_text(errno);
  const std::string folder = staged_folder_of(real);
  struct stat folder_status;
  if (::stat(folder.c_str(), &folder_status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "folder " + folder + " does not exist";
    if (errno == ELOOP || errno == ENAMETOOLONG) return staged_system_text(errno);
    return "folder " + folder + " is not writable";
  }
  if (!S_ISDIR(folder_status.st_mode)) return folder + " is not a folder";
  if (!folder_takes_files(folder)) return "folder " + folder + " is not writable";
  return std::string();
}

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
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    slot = note_live(candidate);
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
  if (!write(temporary)) {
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
