#pragma once
// OutDataFile: writer of a keyword text file (format in BaseDataFile.hpp).
//
// An output file stream created (or truncated) on the file for the life of the object; it is
// also used as a plain output stream by the writers built on it. Every operation below except
// word ends its line and flushes, so the file is complete up to its last line whenever the
// program stops. A file that cannot be opened leaves the stream in the failed state, which
// callers test; later writes then do nothing; failure() (OutFile) says why: the system's reason,
// "not a regular file" for a FIFO or a socket, "path contains a NUL byte". No operation throws
// or traces.
//
// Reals are written so that they read back exactly: 6 significant digits when that text is exact
// ("0.1", "1e+30"), otherwise the shortest exact text ("1234567.8"); see RealText.hpp.

#include <string>

#include "BaseDataFile.hpp"
#include "OutFile.hpp"

class OutDataFile : public OutFile, public BaseDataFile {
public:
  explicit OutDataFile(std::string const& name);

  // "#", a blank and text.
  void comment(std::string const& text);

  // A comment line of 69 "=": 71 characters before the newline.
  void separator();

  // "~" and name.
  void section(std::string const& name);

  // text and one blank, without ending the line.
  void word(std::string const& text);

  // key, "=" and the value, without blanks.
  void key_value(std::string const& key, std::string const& value);
  void key_value(std::string const& key, int value);
  void key_value(std::string const& key, unsigned value);

  // key, "=" and the real: precision -1 (or any negative): real_to_text(value), 6 significant
  // digits where exact; precision n >= 0: n decimals in fixed notation where exact ("2.500" for
  // 2.5 and 3), otherwise the shortest exact text. The stream's own format is not touched.
  void key_value(std::string const& key, double value, int precision = -1);

  // Length of the "=" run of separator().
  static constexpr int SEPARATOR_WIDTH = 69;

private:
  // Writes text and a newline, then flushes.
  void line(std::string const& text);
};
