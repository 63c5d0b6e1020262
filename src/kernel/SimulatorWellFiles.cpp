// The conditioning wells of a simulation directory: one binary file per well (the well's record
// and its children's), named after the well with ".dat", and wells.txt, which lists them in name
// order. Wells read back are attached to the pillars and kept by name as added wells are.
#include "Simulator.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Domain.hpp"
#include "InDataFile.hpp"
#include "LineReader.hpp"
#include "Network.hpp"
#include "OutDataFile.hpp"
#include "Parameters.hpp"
#include "RealParse.hpp"
#include "SnapshotFiles.hpp"
#include "StagedFiles.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Trim.hpp"
#include "Well.hpp"

namespace {

constexpr char const* WELL_LIST = SnapshotFiles::WELLS;
constexpr char WELL_COUNT_KEY[] = "NB_WELLS";
constexpr char WELL_KEY[] = "WELL_";

// Whether key is WELL_ followed by digits only (a line that lists a well).
bool well_files_is_entry(std::string const& key)
{
  const std::string::size_type lead = sizeof(WELL_KEY) - 1;
  if (key.size() <= lead || key.compare(0, lead, WELL_KEY) != 0) return false;
  for (std::string::size_type k = lead; k < key.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(key[k]))) return false;
  return true;
}

// The lines of a wells.txt, read in one walk: the NB_WELLS value (counted: the key is there) and
// each WELL_<i> value, the first line of each key winning, as the reader's search finds it. The
// walk stops at the end of the list or at a line the reader refuses (list.fault() then says why).
struct WellListLines {
  bool counted = false;
  std::string count_text;
  std::map<std::string, std::string> entries;
};

WellListLines well_files_walk(InDataFile& list)
{
  WellListLines lines;
  std::string line;
  while (list.next_line(line)) {
    const std::string::size_type separator = line.find(list.key_separator);
    if (separator == std::string::npos) continue;
    const std::string key = trim_all(line.substr(0, separator));
    std::string value;
    list.is_keyword(line, key, value);
    if (key == WELL_COUNT_KEY && !lines.counted) {
      lines.count_text = value;
      lines.counted = true;
    } else if (well_files_is_entry(key)) {
      lines.entries.emplace(key, value);
    }
  }
  return lines;
}

// The values of a well's record that no run writes: a location beyond ±Domain::max_coordinate
// (a well's head stands on a node of its grid, its children on the nodes its hole crosses: all
// within the extent of a domain). Its levels and elevations come from the well's core, which
// no published range bounds: any finite value is a run's. "" or the problem, naming the well (or
// child well) and the location.
std::string well_files_beyond_any_run(Well const& well)
{
  std::vector<Well const*> wells{&well};
  for (auto const& child : well.children()) wells.push_back(child.get());
  for (Well const* w : wells) {
    for (Point2D const& at : {w->_pos_rel, w->_pos_geo}) {
      const double bound = Domain::max_coordinate;
      const double x = at.get_abscissa();
      const double y = at.get_ordinate();
      if (!(x >= -bound && x <= bound && y >= -bound && y <= bound)) {
        std::ostringstream text;
        text << "location (" << x << ", " << y << ") m of well " << w->name() << " beyond ±"
             << bound << " m";
        return text.str();
      }
    }
  }
  return "";
}

}  // namespace

// --- Saving ----------------------------------------------------------------------------------

bool Simulator::write_well(Well const& well, std::string const& file, std::string& cause) const
{
  _network->printout("Save well " + well.name());
  OutFile os(file);
  if (os.is_open()) {
    well.binary_output(os);
    os.close();
  }
  cause = os.cause();
  return !os.fail();
}

bool Simulator::write_well_list(std::string const& file, std::string& cause) const
{
  OutDataFile out(file);
  if (out.good()) {
    out.key_value(WELL_COUNT_KEY, static_cast<int>(_wells.size()));
    int i = 0;
    for (auto const& entry : _wells) out.key_value(WELL_KEY + std::to_string(++i), entry.first);
    out.close();
  }
  cause = out.cause();
  return !out.fail();
}

bool Simulator::stage_wells(StagedFiles& files, std::string const& directory) const
{
  const std::string folder_error = "Cannot save wells into folder " + directory;
  _network->printout("Save wells");
  std::string cause;
  for (auto const& [name, well] : _wells) {
    const std::string target = directory + "/" + SnapshotFiles::well_file(name);
    const std::string kept = kept_refusal(target);
    const std::string temporary = kept.empty() ? files.stage(target) : std::string();
    if (temporary.empty() || !write_well(*well, temporary, cause)) {
      if (!kept.empty())
        cause = ": " + kept;
      else if (temporary.empty())
        cause = files.cause();
      trace_message(_tracer.get(), TL_ERROR,
                    "Cannot save well " + name + " into file " + target + cause);
      trace_message(_tracer.get(), TL_ERROR, folder_error);
      return false;
    }
  }
  const std::string list = directory + "/" + WELL_LIST;
  const std::string kept = kept_refusal(list);
  if (!kept.empty()) {
    trace_message(_tracer.get(), TL_ERROR, folder_error + ": " + list + ": " + kept);
    return false;
  }
  const std::string temporary = files.stage(list);
  if (temporary.empty() || !write_well_list(temporary, cause)) {
    if (temporary.empty()) cause = files.cause();
    trace_message(_tracer.get(), TL_ERROR, folder_error + cause);
    return false;
  }
  return true;
}

bool Simulator::saveWells(std::string const& directory) const
{
  const std::string folder_error = "Cannot save wells into folder " + directory;
  if (!ready(true)) {
    trace_message(_tracer.get(), TL_ERROR, folder_error);
    return false;
  }
  // An empty name names no folder (the paths would be the file system's root's).
  if (directory.empty()) {
    trace_message(_tracer.get(), TL_ERROR, folder_error + ": " + SnapshotFiles::NO_FOLDER_NAME);
    return false;
  }
  StagedFiles files;
  if (!stage_wells(files, directory)) return false;
  std::string reason;
  if (files.commit(reason)) return true;
  trace_message(_tracer.get(), TL_ERROR, reason);
  trace_message(_tracer.get(), TL_ERROR, folder_error);
  return false;
}

bool Simulator::saveWell(std::string const& name, std::string const& file) const
{
  if (!ready(true)) return false;
  // An unknown name is refused before the target is touched.
  auto found = _wells.find(name);
  if (found == _wells.end()) {
    trace_message(_tracer.get(), TL_ERROR, "Unknown well " + name);
    return false;
  }
  Well const& well = *found->second;
  return write_then_rename(file, "Cannot save well " + name + " into file " + file,
                           [this, &well](std::string const& temporary, std::string& cause) {
                             return write_well(well, temporary, cause);
                           });
}

// --- Loading ---------------------------------------------------------------------------------

bool Simulator::loadWell(std::string const& file)
{
  if (!ready(true)) return false;
  bool loaded = false;
  const bool normal = run_guarded("loadWell", exception_message, [&] {
    _network->printout("Load well");
    // What is not a regular file is never read: reading a FIFO would block.
    InFile is(file);
    const std::string refusal = is.refusal();
    if (!is.is_open()) {
      const std::string error = "Cannot open well from binary file " + file;
      trace_message(_tracer.get(), TL_ERROR, refusal.empty() ? error : error + ": " + refusal);
      return;
    }
    auto well = std::make_unique<Well>(_params.get(), _tracer.get(), nullptr);
    if (!well->binary_input(is)) {
      trace_message(_tracer.get(), TL_ERROR, "Binary well file " + file + " format not correct");
      return;
    }
    // The name inside the record names the well, whatever the file is called.
    const std::string name = well->name();
    if (_wells.count(name) != 0) {
      trace_message(_tracer.get(), TL_ERROR, "Well " + name + " already added");
      return;
    }
    // Attached, given its channel settings and kept as an added well; without the age test and
    // the cap on the number of wells of an addition, which a saved simulation has passed.
    loaded = take_well(name, std::move(well), file);
  }, false, Subject("to read ", file));
  return normal && loaded;
}

std::string Simulator::well_list_problem(std::string const& directory)
{
  InDataFile list(directory + "/" + WELL_LIST);
  // A list refused (not a regular file) says why; one that is not there is missing.
  if (!list.good())
    return list.fault().empty() ? std::string(WELL_LIST) + " is missing"
                                : list.explain(std::string(WELL_LIST) + " cannot be read");
  const WellListLines lines = well_files_walk(list);
  std::map<std::string, std::string> const& entries = lines.entries;
  std::string const& count_text = lines.count_text;
  const bool counted = lines.counted;
  // A line too long or a read error cuts the walk short: the list is refused for it.
  if (!list.fault().empty()) return list.explain(std::string(WELL_LIST) + " cannot be read");
  const std::string head = std::string(WELL_LIST) + ": ";
  if (!counted) return head + WELL_COUNT_KEY + " missing";
  // The count bounds the wells read: a whole number, no more than the list holds (held just
  // above the entries: no count beyond them is read further).
  const std::string shown = head + WELL_COUNT_KEY + "=" + count_text;
  const std::size_t listed = entries.size();
  long long count = 0;
  if (!parse_whole(count_text, static_cast<long long>(listed) + 1, count))
    return shown + " not a whole number";
  if (count < 0) return shown + " below 0";
  if (static_cast<std::size_t>(count) > listed)
    return shown + " above the " + std::to_string(listed) + " wells the list holds";
  // The list of a simulation holds no more wells than one takes: refused as addWell refuses the
  // next one.
  if (static_cast<std::size_t>(count) > max_wells)
    return shown + ": Cannot add more than " + std::to_string(max_wells) + " wells!";
  std::set<std::string> names;
  Parameters params(nullptr);
  for (long long i = 1; i <= count; ++i) {
    const std::string key = WELL_KEY + std::to_string(i);
    const auto found = entries.find(key);
    if (found == entries.end()) return head + key + " missing (" + WELL_COUNT_KEY + "=" +
                                       count_text + ")";
    std::string const& name = found->second;
    const std::string entry = head + key + "=" + name;
    const std::string problem = Well::file_name_problem(name);
    if (!problem.empty()) return entry + ": " + problem;
    if (!names.insert(name).second) return entry + " listed twice";
    // The well's file read as loadWell reads it, into a well of no simulation.
    const std::string file = SnapshotFiles::well_file(name);
    const std::string path = directory + "/" + file;
    InFile is(path);
    if (!is.refusal().empty()) return entry + ": " + file + " cannot be read: " + is.refusal();
    if (!is.is_open()) return entry + " without its file " + file;
    Well probe(&params, nullptr, nullptr);
    std::string message;
    if (!probe.binary_input(is, message)) return entry + ": " + file + ": " + message;
    const std::string beyond = well_files_beyond_any_run(probe);
    if (!beyond.empty()) return entry + ": " + file + ": " + beyond;
  }
  return "";
}

std::vector<std::string> Simulator::listed_wells(std::string const& directory)
{
  std::vector<std::string> names;
  InDataFile list(directory + "/" + WELL_LIST);
  if (!list.good()) return names;
  const WellListLines lines = well_files_walk(list);
  if (!list.fault().empty() || !lines.counted) return names;
  // The count bounds the names, as the restore's check bounds it: never beyond the lines there.
  long long count = 0;
  if (!parse_whole(lines.count_text, static_cast<long long>(lines.entries.size()) + 1, count) ||
      count < 0)
    return names;
  const long long listed = static_cast<long long>(std::min(lines.entries.size(), max_wells));
  for (long long i = 1; i <= std::min(count, listed); ++i) {
    const auto found = lines.entries.find(WELL_KEY + std::to_string(i));
    if (found == lines.entries.end()) break;
    if (Well::file_name_problem(found->second).empty()) names.push_back(found->second);
  }
  return names;
}

bool Simulator::loadWells(std::string const& directory)
{
  // An empty name names no folder (the list would be the file system's root's).
  if (directory.empty()) {
    trace_message(_tracer.get(), TL_ERROR,
                  std::string("Cannot load wells: ") + SnapshotFiles::NO_FOLDER_NAME);
    return false;
  }
  InDataFile list(directory + "/" + WELL_LIST);
  // A list refused or cut short (a line too long, a read error) says why.
  auto refused = [&] {
    if (!list.fault().empty())
      trace_message(_tracer.get(), TL_ERROR, "Cannot load wells: " + list.explain(list.name()));
    return false;
  };
  if (!list.good()) return refused();
  // The count bounds the entries read; a list without a sound one is refused before any well.
  int count = 0;
  if (!list.get_key_value(WELL_COUNT_KEY, count) || count < 0) {
    trace_message(_tracer.get(), TL_ERROR,
                  list.explain("Cannot load wells: " + list.name() + " holds no valid " +
                               WELL_COUNT_KEY));
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    // The whole value: a name with a blank or another character outside the plain set of a
    // text value ("My well") reads back as written rather than cut short.
    std::string name;
    if (!list.seek_keyword(WELL_KEY + std::to_string(i), name)) return refused();
    // A listed name makes a path: one that would lead out of the folder, or onto another file
    // of the directory, is refused before the path is made.
    const std::string problem = Well::file_name_problem(name);
    if (!problem.empty()) {
      trace_message(_tracer.get(), TL_ERROR, "Cannot load well: " + problem);
      return false;
    }
    if (!loadWell(directory + "/" + SnapshotFiles::well_file(name))) return false;
  }
  return true;
}
