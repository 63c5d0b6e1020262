// An output stream on a file descriptor that keeps the system's reason of a failure (see
// OutFile.hpp).
#include "OutFile.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathRules.hpp"

// --- The stream ----------------------------------------------------------------------------------

OutFile::OutFile() : std::ostream(nullptr)
{
  rdbuf(&_buffer);
  setstate(std::ios::failbit);
}

OutFile::OutFile(std::string const& path) : std::ostream(nullptr)
{
  rdbuf(&_buffer);
  open(path);
}

OutFile::~OutFile() { _buffer.close(); }

bool OutFile::open(std::string const& path, Mode mode)
{
  if (_buffer.open(path, mode)) {
    clear();
    return true;
  }
  setstate(std::ios::failbit);
  return false;
}

bool OutFile::close()
{
  if (_buffer.close()) return true;
  setstate(std::ios::badbit);
  return false;
}

std::string OutFile::cause() const
{
  return failure().empty() ? std::string() : ": " + failure();
}

// --- The buffer ----------------------------------------------------------------------------------

OutFile::Buffer::~Buffer() { close(); }

bool OutFile::Buffer::open(std::string const& path, Mode mode)
{
  close();
  _failure = PathRules::stream_refusal(path);
  if (!_failure.empty()) return false;
  // Non-blocking while it opens: a FIFO that appeared since the test above fails at once (no
  // reader) instead of waiting for one.
  const int how = mode == Mode::APPEND ? O_APPEND : O_TRUNC;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | how | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int error = errno;
    // ENXIO: a FIFO without a reader, or a socket, met by this very opening; the path may hold
    // a regular file again by the time it is looked at.
    if (error == ENXIO) {
      _failure = PathRules::NOT_REGULAR;
      return false;
    }
    const std::string refusal = PathRules::stream_refusal(path);
    _failure = refusal.empty() ? std::system_category().message(error) : refusal;
    return false;
  }
  struct stat status;
  const bool known = ::fstat(fd, &status) == 0;
  if (known && PathRules::is_stream(status.st_mode)) {
    ::close(fd);
    _failure = PathRules::NOT_REGULAR;
    return false;
  }
  _empty_at_open = known && S_ISREG(status.st_mode) && status.st_size == 0;
  // Writes to a device block as they always did.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  _fd = fd;
  _bytes.resize(BUFFER_BYTES);
  setp(_bytes.data(), _bytes.data() + _bytes.size());
  return true;
}

bool OutFile::Buffer::close()
{
  if (_fd < 0) return false;
  bool ok = drain();
  if (::close(_fd) != 0 && ok) {
    // (Some file systems report a failed write only when the file closes.)
    fail_with(errno);
    ok = false;
  }
  _fd = -1;
  setp(nullptr, nullptr);
  return ok;
}

OutFile::Buffer::int_type OutFile::Buffer::overflow(int_type c)
{
  if (_fd < 0 || !drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize OutFile::Buffer::xsputn(char const* s, std::streamsize n)
{
  if (_fd < 0 || n <= 0) return 0;
  const std::size_t count = static_cast<std::size_t>(n);
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (count <= room) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  // More than the buffer holds: what is buffered goes first, then these bytes, in one write when
  // they would fill the buffer anyway.
  if (!drain()) return 0;
  if (count >= _bytes.size()) return send(s, count) ? n : 0;
  std::memcpy(pptr(), s, count);
  pbump(static_cast<int>(count));
  return n;
}

int OutFile::Buffer::sync() { return _fd >= 0 && drain() ? 0 : -1; }

bool OutFile::Buffer::drain()
{
  const std::size_t count = static_cast<std::size_t>(pptr() - pbase());
  // The bytes leave the buffer whether the system takes them or not: a failed write is final.
  setp(_bytes.data(), _bytes.data() + _bytes.size());
  if (!_failure.empty()) return false;
  return count == 0 || send(_bytes.data(), count);
}

bool OutFile::Buffer::send(char const* data, std::size_t n)
{
  while (n > 0) {
    const ssize_t written = ::write(_fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail_with(errno);
      return false;
    }
    if (written == 0) {
      // A device that takes nothing more (no error given): as full as a disk.
      fail_with(ENOSPC);
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

void OutFile::Buffer::fail_with(int error)
{
  if (_failure.empty()) _failure = std::system_category().message(error);
}
