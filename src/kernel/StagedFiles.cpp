// Files written under temporary names and moved into place together (see StagedFiles.hpp).
#include "StagedFiles.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

bool StagedFiles::remove_if_present(std::string const& path)
{
  errno = 0;
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

StagedFiles::~StagedFiles() { discard(); }

bool StagedFiles::replaceable(std::string const& target)
{
  // Nothing there (or nothing reachable): the temporary file's creation reports the reason.
  struct stat status;
  if (::lstat(target.c_str(), &status) != 0) return true;
  return S_ISREG(status.st_mode);
}

bool StagedFiles::write_through(std::string const& target,
                                std::function<bool(std::string const&)> const& write,
                                std::string& message)
{
  // Renaming onto a device or a link would put a plain file in its place.
  if (!replaceable(target)) return write(target);
  struct stat status;
  const bool exists = ::lstat(target.c_str(), &status) == 0;
  // A file protected from writing is not replaced behind its protection: written in place, it
  // fails to open as it always did, and stays as it was.
  if (exists && ::access(target.c_str(), W_OK) != 0) return write(target);
  StagedFiles staged;
  const std::string temporary = staged.stage(target);
  if (!write(temporary)) return false;  // the temporary goes with staged
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::chmod(temporary.c_str(), status.st_mode & 07777);
  return staged.commit(message);
}

std::string StagedFiles::stage(std::string const& target)
{
  const std::string temporary = target + suffix;
  remove_if_present(temporary);  // a leftover of an interrupted write
  _files.emplace_back(temporary, target);
  return temporary;
}

std::string StagedFiles::stage_key(std::string const& target)
{
  std::string temporary = stage(target);
  _key = _files.size() - 1;
  return temporary;
}

bool StagedFiles::commit(std::string& message)
{
  // The key's old target goes first: from here until the key moves, the set reads as incomplete.
  bool ok = true;
  std::string failed;
  int error = 0;
  if (_key != npos && !remove_if_present(_files[_key].second)) {
    ok = false;
    failed = _files[_key].second;
    error = errno;
  }
  auto move = [&](std::pair<std::string, std::string> const& file) {
    if (!ok) return;
    if (std::rename(file.first.c_str(), file.second.c_str()) != 0) {
      ok = false;
      failed = file.second;
      error = errno;
    }
  };
  for (std::size_t k = 0; k < _files.size(); ++k)
    if (k != _key) move(_files[k]);
  if (_key != npos) move(_files[_key]);
  if (!ok) message = "Cannot replace file " + failed + ": " + std::strerror(error);
  discard();
  return ok;
}

void StagedFiles::discard()
{
  for (auto const& file : _files) remove_if_present(file.first);
  _files.clear();
  _key = npos;
}

std::vector<std::string> StagedFiles::targets() const
{
  std::vector<std::string> names;
  names.reserve(_files.size());
  for (auto const& file : _files) names.push_back(file.second);
  return names;
}
