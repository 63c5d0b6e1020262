#pragma once
// OutFile: an output stream on a file that keeps why it could not be opened or written.
//
// Owns the file descriptor it opens and a buffer of BUFFER_BYTES; borrows nothing. The bytes
// written are exactly those put into the stream (no translation), so a writer moved onto it from
// std::ofstream writes the same file. The file is created (mode 0666 less the umask) or truncated,
// or with Mode::APPEND created or appended to (every write goes to its end); a character device
// such as /dev/null is written as it is. What the stream cannot take is
// refused when it opens, before anything is written:
//   - an empty path (the system would say "No such file or directory"): "no file name";
//   - a path holding a NUL byte (the system would see a shorter path, another file):
//     "path contains a NUL byte";
//   - a FIFO or a socket: "not a regular file". A FIFO is never opened in a way that blocks: with
//     no reader the opening fails at once, and with one it is closed again at once.
// Any other failure of the system (a missing folder, a full disk, a quota, an I/O error) keeps
// the system's text of the first error met ("No space left on device").
//
// Failures follow the std::ostream rules: a refused or failed opening leaves the stream failed,
// and the first write that the system refuses sets badbit (later writes do nothing). failure()
// then gives the reason; nothing throws and nothing is traced.

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class OutFile : public std::ostream {
public:
  // Bytes gathered before they go to the system (a flush sends them at once).
  static constexpr std::size_t BUFFER_BYTES = 65536;

  // What open does to a file that exists: empty it, or write after its bytes.
  enum class Mode { TRUNCATE, APPEND };

  // A stream on no file (failed until open succeeds).
  OutFile();
  // open(path).
  explicit OutFile(std::string const& path);
  OutFile(OutFile const&) = delete;
  OutFile& operator=(OutFile const&) = delete;
  // close(): the bytes still buffered are written; a failure then is lost with the object.
  ~OutFile() override;

  // Creates path for writing, or empties it (Mode::TRUNCATE) or appends to it (Mode::APPEND);
  // true when it opened (the stream state cleared). On a refusal or a failure: false, the stream
  // failed and failure() set. A file already open is closed first.
  bool open(std::string const& path, Mode mode = Mode::TRUNCATE);
  bool is_open() const { return _buffer.is_open(); }
  // Whether the file opened last was a regular file holding no byte once open (new, emptied, or
  // appended to while empty); false for a device and while no file is open. Judged on the open
  // file itself, so that nothing can take its place in between.
  bool empty_at_open() const { return _buffer.empty_at_open(); }
  // Writes what is buffered and closes the file; true when every byte reached the system and the
  // file closed without error. Otherwise false, badbit set and failure() the reason.
  bool close();
  // Why the file did not open or was not written whole; empty while nothing failed.
  std::string const& failure() const { return _buffer.failure(); }
  // ": " and failure(), or empty when there is none: the end of a writer's message.
  std::string cause() const;

private:
  // The file descriptor and its buffer; the first error of the system is kept.
  class Buffer : public std::streambuf {
  public:
    Buffer() = default;
    ~Buffer() override;
    bool open(std::string const& path, Mode mode);
    bool close();
    bool is_open() const { return _fd >= 0; }
    bool empty_at_open() const { return _fd >= 0 && _empty_at_open; }
    std::string const& failure() const { return _failure; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(char const* s, std::streamsize n) override;
    int sync() override;

  private:
    // Sends the buffered bytes; false (the error kept) when the system refuses them.
    bool drain();
    // Writes n bytes of data to the descriptor, retrying interrupted and partial writes.
    bool send(char const* data, std::size_t n);
    void fail_with(int error);

    int _fd = -1;
    bool _empty_at_open = false;
    std::vector<char> _bytes;
    std::string _failure;
  };

  Buffer _buffer;
};
