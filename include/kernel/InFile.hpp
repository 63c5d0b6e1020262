#pragma once
// InFile: an input stream on a file, opened the one safe way (PathRules::open_input), that keeps
// why it could not be opened or read. The input counterpart of OutFile.
//
// Owns the file descriptor it opens and a buffer of BUFFER_BYTES; borrows nothing. The bytes read
// are exactly those of the file (no translation), as std::ifstream in binary mode gives them, and
// the stream seeks (seekg, tellg) as a file stream does. Only a regular file opens (links
// followed): a path holding a NUL byte, one too long for the system, a FIFO, a device, a folder or
// a socket is refused before anything is read, and a FIFO is never waited on, also one put in
// place after the path was judged (PathRules).
//
// Failures follow the std::istream rules: a refused or failed opening leaves the stream failed,
// and a read that the system refuses (an input/output error) sets badbit, as a file stream's
// buffer does (its underflow throws std::ios_base::failure, which the stream turns into badbit).
// refusal() and failure() then say why; nothing is traced.

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

class InFile : public std::istream {
public:
  // Bytes read from the system at a time.
  static constexpr std::size_t BUFFER_BYTES = 65536;

  // A stream on no file (failed until open succeeds).
  InFile();
  // open(path).
  explicit InFile(std::string const& path);
  InFile(InFile const&) = delete;
  InFile& operator=(InFile const&) = delete;
  ~InFile() override;

  // Opens path for reading (a file already open is closed first); true when it opened (the
  // stream state cleared). Otherwise false, the stream failed, and refusal() (the path rules'
  // reason) or failure() (the system's reason, "No such file or directory") set.
  bool open(std::string const& path);
  bool is_open() const { return _buffer.is_open(); }
  // Closes the file; the stream stays as it is.
  void close() { _buffer.close(); }

  // The path rules' reason when open refused the path ("path contains a NUL byte", "File name
  // too long: ...", "not a regular file"); empty otherwise.
  std::string const& refusal() const { return _refusal; }
  // Why the file did not open or was not read whole: the refusal, or the system's text of the
  // first error met; empty while nothing failed.
  std::string const& failure() const { return _buffer.failure(); }

private:
  // The file descriptor and its buffer; the first error of the system is kept.
  class Buffer : public std::streambuf {
  public:
    Buffer() = default;
    ~Buffer() override;
    // Takes fd (open, for reading).
    void attach(int fd);
    void close();
    bool is_open() const { return _fd >= 0; }
    std::string const& failure() const { return _failure; }
    void set_failure(std::string const& failure) { _failure = failure; }

  protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios::openmode which) override;

  private:
    int _fd = -1;
    std::vector<char> _bytes;
    std::string _failure;
  };

  Buffer _buffer;
  std::string _refusal;
};
