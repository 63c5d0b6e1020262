// The rules a path passes before a file is read or written, and the opening of a file for reading
// (see PathRules.hpp).
#include "PathRules.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StagedFiles.hpp"

namespace {

std::string rules_system_text(int error) { return std::system_category().message(error); }

}  // namespace

std::string PathRules::folder_of(std::string const& path)
{
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool PathRules::folder_takes_files(std::string const& folder)
{
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool PathRules::is_stream(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

std::string PathRules::text_refusal(std::string const& path, bool temporary)
{
  if (path.find('\0') != std::string::npos) return NUL_BYTE;
  // Each name between two "/" (an empty one, "a//b", is no name and passes).
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type slash = path.find('/', start);
    const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
    if (end - start > NAME_BYTES)
      return "File name too long: a name of " + std::to_string(end - start) +
             " bytes (at most " + std::to_string(NAME_BYTES) + ")";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The temporary file keeps the folder part and as much of the name as fits NAME_BYTES with
  // its tail: bytes = |folder part| + min(|name| + tail, NAME_BYTES).
  std::size_t bytes = path.size();
  if (temporary) {
    const std::string::size_type slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    bytes = path.size() - name + std::min(name + TEMPORARY_TAIL_BYTES, NAME_BYTES);
  }
  if (bytes > PATH_BYTES)
    return "File name too long: " + std::to_string(bytes) + " bytes" +
           (temporary ? " with the temporary name" : "") + " (at most " +
           std::to_string(PATH_BYTES) + ")";
  return std::string();
}

std::string PathRules::input_refusal(std::string const& path)
{
  const std::string refusal = text_refusal(path);
  if (!refusal.empty()) return refusal;
  struct stat status;
  // Nothing known of the path: the opening fails on its own, with the system's reason.
  if (::stat(path.c_str(), &status) != 0) return std::string();
  return S_ISREG(status.st_mode) ? std::string() : NOT_REGULAR;
}

std::string PathRules::stream_refusal(std::string const& path)
{
  // An empty path would otherwise fail as "No such file or directory", naming nothing.
  if (path.empty()) return NO_NAME;
  const std::string refusal = text_refusal(path);
  if (!refusal.empty()) return refusal;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && is_stream(status.st_mode)) return NOT_REGULAR;
  return std::string();
}

std::string PathRules::output_refusal(std::string const& path)
{
  if (path.empty()) return NO_NAME;
  if (path.find('\0') != std::string::npos) return NUL_BYTE;
  struct stat status;
  const bool found = ::stat(path.c_str(), &status) == 0;
  const int error = found ? 0 : errno;
  if (found && S_ISDIR(status.st_mode)) return "it is a folder";
  if (path.back() == '/') return "it names no file";
  // The file the output replaces: a link at path is followed, and the temporary file is made
  // beside the file it names.
  std::string real;
  const bool resolved = StagedFiles::resolve_links(path, real);
  const int link_error = errno;
  if (found) {
    if (is_stream(status.st_mode)) return NOT_REGULAR;
    // Opening for appending changes nothing while nothing is written (non-blocking: a FIFO made
    // since the test above fails at once).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "the file cannot be opened for writing";
    ::close(fd);
    // A device is written in place: no temporary file.
    return S_ISREG(status.st_mode) ? text_refusal(real, true) : std::string();
  }
  if (error == ELOOP || error == ENAMETOOLONG) return rules_system_text(error);
  // A missing file, or a link to one: the folder that would take it.
  if (!resolved) return rules_system_text(link_error);
  const std::string folder = folder_of(real);
  struct stat folder_status;
  if (::stat(folder.c_str(), &folder_status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "folder " + folder + " does not exist";
    if (errno == ELOOP || errno == ENAMETOOLONG) return rules_system_text(errno);
    return "folder " + folder + " is not writable";
  }
  if (!S_ISDIR(folder_status.st_mode)) return folder + " is not a folder";
  if (!folder_takes_files(folder)) return "folder " + folder + " is not writable";
  return text_refusal(real, true);
}

int PathRules::open_input(std::string const& path, std::string& refusal, int& error)
{
  error = 0;
  refusal = input_refusal(path);
  if (!refusal.empty()) return -1;
  // Non-blocking while it opens: a FIFO put there since the test above opens at once (for
  // reading) and is refused below, instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    refusal = NOT_REGULAR;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
