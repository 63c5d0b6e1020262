#pragma once
// The container of the snapshot fuzz target: the files of one simulation directory in one input.
// Each file is a line "@@ <name>" followed by its bytes up to the next line that begins with
// "@@ " (the line end before it belongs to the container, not to the file); bytes before the
// first such line are ignored. Only the names a simulation directory holds are kept, so that no
// part of an input leads out of the scratch folder; a name given twice keeps its last part.
// fuzz_seeds writes the seeds in this form from real saved directories.

#include <string>
#include <utility>
#include <vector>

namespace snapshot_container {

// The files a part may name: a directory's own files and the two wells the seeds hold.
inline std::vector<std::string> const& names()
{
  static const std::vector<std::string> known = {
      "params.txt",     "dyparams.txt", "simu.dat", "wells.txt", "emap.txt",
      "centerline.txt", "tecto.txt",    "zul.txt",  "W1.dat",    "W2.dat"};
  return known;
}

constexpr char mark[] = "@@ ";

// The (name, bytes) parts of an input, in input order, unknown names dropped.
inline std::vector<std::pair<std::string, std::string>> split(std::string const& input)
{
  std::vector<std::pair<std::string, std::string>> parts;
  std::string::size_type head = input.compare(0, 3, mark) == 0 ? 0 : input.find("\n@@ ");
  if (head != std::string::npos && head != 0) ++head;
  while (head != std::string::npos) {
    const std::string::size_type name_end = input.find('\n', head);
    if (name_end == std::string::npos) break;
    const std::string name = input.substr(head + 3, name_end - head - 3);
    std::string::size_type next = input.find("\n@@ ", name_end);
    const std::string::size_type end = next == std::string::npos ? input.size() : next;
    bool known = false;
    for (std::string const& n : names()) known = known || n == name;
    if (known) parts.emplace_back(name, input.substr(name_end + 1, end - name_end - 1));
    head = next == std::string::npos ? next : next + 1;
  }
  return parts;
}

// The input that split takes back into these parts.
inline std::string join(std::vector<std::pair<std::string, std::string>> const& parts)
{
  std::string input;
  for (auto const& [name, bytes] : parts)
    input += (input.empty() ? "" : "\n") + std::string(mark) + name + "\n" + bytes;
  return input;
}

}  // namespace snapshot_container
