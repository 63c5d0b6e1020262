#pragma once
// LineReader: the one bounded reader of text input, shared by every text file reader of the
// kernel: keyword files through InDataFile (parameter files, dynamic parameters, the wells list,
// TVK and LAS well files and trajectories, T2Q and CPS-3 grid headers, points sets and
// centerlines), grid values through GridValueReader (T2Q, GSLIB, CPS-3 and plain grids) and the
// batch file through NewJournalFile::read_line.
//
// Why a cap: a reader given a device (/dev/zero), a binary file or a damaged file would otherwise
// take a "line" or a word as long as the input, growing its buffer until memory runs out, or
// never return at all. Every line (the bytes before its line feed) and every blank-separated
// word is capped at MAX_LINE_BYTES = 65536 bytes: far beyond any line the system writes or
// expects (a key line, a path, a T2Q, TVK or LAS row), the cap the batch file always had, and
// small enough that a refusal costs one buffer of 64 KiB and a read of 64 KiB. Past the cap the
// bytes are not kept and the read stops with the fault "line <n> longer than 65536 characters"
// (<n> counts the lines from 1, from the start of the stream or the last restart).
//
// Files: readers open their files through InFile (the path rules of PathRules: a FIFO, a
// device, a directory, a socket, a NUL byte or a path too long for the system is refused before
// anything is read). /proc files are regular (they claim a size of 0); the caps bound them.
//
// Read errors: a failure of the system while reading (an input/output error, as /proc/self/mem
// gives from its start) never escapes as an exception: the read stops with the fault
// "read error at line <n>" and the stream bad.
//
// Borrows the stream, which must outlive the reader; owns the line count and the first fault.
// The fault is sticky: once set, every later read answers it again at once without touching the
// stream, so that a reader searching the file again from its start stops at once too.
// No operation throws (but std::bad_alloc where the 64 KiB cannot be had).

#include <cstddef>
#include <istream>
#include <locale>
#include <string>

class LineReader {
public:
  // Longest line, and longest word, accepted (bytes; see above).
  static constexpr std::size_t MAX_LINE_BYTES = 65536;

  // Outcome of a read: TEXT (the text is there), END (nothing left), TOO_LONG (past the cap) or
  // FAILED (a read error); after either of the last two, fault() says which line.
  enum class Read { TEXT, END, TOO_LONG, FAILED };

  // Reads from the current position of in, which is the start of line lines_before + 1.
  explicit LineReader(std::istream& in, std::size_t lines_before = 0);
  LineReader(LineReader const&) = delete;
  LineReader& operator=(LineReader const&) = delete;

  // The next line, without its line feed (a carriage return before it stays), into text (its
  // storage reused). A last line without line feed is read like the others and leaves the
  // stream good (unlike std::getline): the next read finds the end. END with text empty and the
  // stream failed
  // when nothing is left or the stream is not good; TOO_LONG with text empty for a line longer
  // than MAX_LINE_BYTES (stream failed); FAILED with text empty for a read error (stream bad).
  // After a fault, the same fault again.
  Read line(std::string& text);

  // Whether the last line read by line ended the stream without a line feed (false after any
  // other outcome, and before the first read).
  bool line_unended() const { return _unended; }

  // The next word into text, as stream extraction of a std::string reads it: blanks (the
  // stream's locale's spaces: blank, tab, line feed, carriage return, vertical tab, form feed)
  // skipped, then the bytes up to the next blank (left in the stream) or the end (eofbit).
  // END with text empty when no word is left; TOO_LONG, FAILED as line gives them (a word
  // longer than MAX_LINE_BYTES lies on a line longer than that). Line feeds skipped are counted.
  Read word(std::string& text);

  // The owner moved the stream back to its start: the line count starts again from 0. The
  // fault stays.
  void restart() { _line_feeds = 0; }

  // Sets the fault when none is set yet, as a reader refusing the file before reading does
  // (e.g. with PathRules::input_refusal's text).
  void refuse(std::string const& reason);

  // The first fault met, or empty.
  std::string const& fault() const { return _fault; }
  bool faulted() const { return !_fault.empty(); }

  // message, followed by ": " and the fault when there is one.
  std::string explain(std::string const& message) const;

  // The stream read.
  std::istream& stream() const { return _in; }

private:
  // Bytes a line is read by at a time (held on the stack).
  static constexpr std::streamsize LINE_CHUNK_BYTES = 4096;

  // Records the fault of the line in progress and gives the outcome to answer.
  Read set_too_long();
  Read set_read_error();

  std::istream& _in;
  std::ctype<char> const& _ctype;  // the stream's locale's character classes (spaces)
  std::size_t _line_feeds;         // line feeds consumed so far (the current line is one more)
  Read _faulted;                   // the outcome of the fault, TEXT while none
  bool _unended;                   // the last line read had no line feed: it ended the stream
  std::string _fault;
};
