// Fuzz target: the keyword data file reader (InDataFile): every line and its columns, sections,
// and keyword values of each kind, filtered and not. The first byte is the keyword separator:
// "=", "." (as for LAS files), or any other byte for none (as for the T2Q and CPS-3 grid files);
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "InDataFile.hpp"
#include "ScratchFile.hpp"

namespace {

// Keywords and sections of the system's files, and the empty name. Each search reads the file
// from its start, so there are few: every kind of value is read from every key once.
char const* const keys[] = {"X_WELL", "STRT", "T2Q_DIM", ""};
char const* const sections[] = {"Ascii", ""};

// Columns 0 (the first) to 3 of the current line, each kind of value from another column.
void read_columns(InDataFile const& in)
{
  int i = 0;
  unsigned u = 0;
  double d = 0;
  std::string s;
  (void)in.get_value(0, s);
  (void)in.get_value(1, i);
  (void)in.get_value(2, u);
  (void)in.get_value(3, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  if (size == 0) return 0;
  const std::string path = ScratchFile::write("data.txt", data + 1, size - 1);
  InDataFile in(path);
  in.key_separator = data[0] == '=' || data[0] == '.' ? static_cast<char>(data[0]) : 0;

  std::string line;
  while (in.next_line(line)) read_columns(in);

  bool filter = false;
  for (char const* key : keys) {
    int i = 0;
    unsigned u = 0;
    double d = 0;
    std::string s;
    (void)in.get_key_value(key, i, filter);
    (void)in.get_key_value(key, u, !filter);
    (void)in.get_key_value(key, d, filter);
    (void)in.get_key_value(key, s, !filter);
    filter = !filter;
    std::string value;
    if (in.seek_keyword(key, value)) read_columns(in);
  }
  for (char const* section : sections) {
    if (in.seek_section(section)) {
      while (in.next_line()) read_columns(in);
    }
  }
  in.rewind();
  (void)in.next_line();
  return 0;
}
