// An input stream on a file opened through the path rules, keeping the system's reason of a
// failure (see InFile.hpp).
#include "InFile.hpp"

#include <cerrno>
#include <ios>
#include <system_error>

#include <unistd.h>

#include "PathRules.hpp"

// --- The stream ----------------------------------------------------------------------------------

InFile::InFile() : std::istream(nullptr)
{
  rdbuf(&_buffer);
  setstate(std::ios::failbit);
}

InFile::InFile(std::string const& path) : std::istream(nullptr)
{
  rdbuf(&_buffer);
  open(path);
}

InFile::~InFile() { _buffer.close(); }

bool InFile::open(std::string const& path)
{
  _buffer.close();
  _refusal.clear();
  int error = 0;
  const int fd = PathRules::open_input(path, _refusal, error);
  if (fd < 0) {
    _buffer.set_failure(_refusal.empty() ? std::system_category().message(error) : _refusal);
    setstate(std::ios::failbit);
    return false;
  }
  _buffer.attach(fd);
  clear();
  return true;
}

// --- The buffer ----------------------------------------------------------------------------------

InFile::Buffer::~Buffer() { close(); }

void InFile::Buffer::attach(int fd)
{
  close();
  _fd = fd;
  _failure.clear();
  _bytes.resize(BUFFER_BYTES);
  setg(_bytes.data(), _bytes.data(), _bytes.data());
}

void InFile::Buffer::close()
{
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  setg(nullptr, nullptr, nullptr);
}

InFile::Buffer::int_type InFile::Buffer::underflow()
{
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (_fd < 0) return traits_type::eof();
  for (;;) {
    const ssize_t n = ::read(_fd, _bytes.data(), _bytes.size());
    if (n > 0) {
      setg(_bytes.data(), _bytes.data(), _bytes.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    // As a file stream's buffer does: the stream that called turns the exception into badbit.
    const int error = errno;
    if (_failure.empty()) _failure = std::system_category().message(error);
    throw std::ios_base::failure("read error", std::error_code(error, std::system_category()));
  }
}

InFile::Buffer::pos_type InFile::Buffer::seekoff(off_type off, std::ios::seekdir dir,
                                                 std::ios::openmode which)
{
  const pos_type failed(off_type(-1));
  if (_fd < 0 || (which & std::ios::in) == 0) return failed;
  // The next byte to read lies before the descriptor's position by what the buffer still holds.
  const off_type held = egptr() - gptr();
  if (dir == std::ios::cur) {
    const off_t at = ::lseek(_fd, 0, SEEK_CUR);
    if (at < 0) return failed;
    if (off == 0) return pos_type(off_type(at) - held);  // tellg: the buffer stays
    off = off_type(at) - held + off;
    dir = std::ios::beg;
  }
  const off_t target = ::lseek(_fd, static_cast<off_t>(off), dir == std::ios::beg ? SEEK_SET
                                                                                  : SEEK_END);
  if (target < 0) return failed;
  setg(_bytes.data(), _bytes.data(), _bytes.data());
  return pos_type(off_type(target));
}

InFile::Buffer::pos_type InFile::Buffer::seekpos(pos_type pos, std::ios::openmode which)
{
  return seekoff(off_type(pos), std::ios::beg, which);
}
