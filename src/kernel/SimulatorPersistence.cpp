// The simulation directory: a snapshot of a simulation between two iterations, written by save
// and read back by load to continue or to branch a run; and the two files of the parameters and
// of the simulation block, which also serve on their own.
//
// Files of a directory (each path: the directory, "/" and the name):
//   params.txt      the parameters
//   <well>.dat      each well's record with its children; wells.txt lists the wells
//   simu.dat        every pillar's record in grid order
//   emap.txt        the pillars' erodibility (T2Q, "+Y +X +Z")
//   centerline.txt  the channel, only when there is one
//   tecto.txt       the tectonic rates, only when a tectonic map is loaded
//   zul.txt         the upper limits relative to DOMAIN_ZREF, only when a pillar has one
//   dyparams.txt    the dynamic state, moved into place last; the key of the set
//
// A save never leaves a mixed or half-written directory: every file goes to a temporary name
// first; only when all are written is the old dyparams.txt removed, the others moved into place
// and dyparams.txt moved last. A save that fails while writing leaves the previous snapshot as it
// was; one stopped while moving leaves no dyparams.txt, which load refuses rather than mix two
// saves.
//
// A save removes nothing: the folder may hold the user's own files, and a file that this save
// does not rewrite (a centerline.txt of an earlier save with a channel, the file of a well
// deleted since) stays. What belongs to the set is told by the files the save writes: wells.txt
// lists the wells' files; and when the folder holds, under the name of an optional file, one that
// this save does not write, dyparams.txt lists the optional files this save wrote under
// OPTIONAL_FILES, its last line (their names separated by ",", empty for none). A load takes an
// optional file only when that list names it, so that a stale centerline.txt never becomes the
// channel of a snapshot saved without one. A file the list names and that is gone since is
// missing as an unsaved one is (no channel, no tectonic map, no upper limit), with a warning
// that names it. A dyparams.txt without the line (no such file was there, or the set was saved
// before the key existed) loads as it always did: every optional file there is read. A save into
// a folder of its own thus writes the same bytes as before.
//
// A load first checks the directory's files against each other without building anything
// (snapshot_problem): a grid that the block does not fill, an age before the block's deposits or
// so far after them that the next deposit could not be laid, a list of wells longer than the
// directory holds; and the values no run writes (an elevation beyond any domain's, an
// erodibility outside its range, a seed outside the generator's states, a pending draw beyond
// its generator's reach), which would otherwise stop a run on an invariant or drive a real far
// beyond any integer. The optional files the load takes are read as it reads them
// (optional_file_problem): a centerline cut short or holding a point that is no number is
// refused here, with its cause, not half-way through the load. What is not a regular file is
// refused by name, never opened. A refused directory leaves the simulator as it was, the reason
// as its last message. The check walks
// simu.dat once and keeps it open; the load reads that same stream once more into the new
// domain: two passes over the block.
#include "Simulator.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Centerline.hpp"
#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "GridParams.hpp"
#include "GridReal.hpp"
#include "InDataFile.hpp"
#include "LineReader.hpp"
#include "Network.hpp"
#include "OutFile.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "SnapshotFiles.hpp"
#include "StagedFiles.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Trim.hpp"

namespace {

constexpr char GRID_ORDER[] = "+Y +X +Z";

// The key of dyparams.txt that lists the optional files of the set, and its separator.
constexpr char OPTIONAL_FILES_KEY[] = "OPTIONAL_FILES";
constexpr char OPTIONAL_FILES_SEPARATOR = ',';

// Whether the directory holds path: a file that opens, or something the path rules refuse
// (whose reader then refuses it by name) - never read, since reading a FIFO would block.
bool can_open(std::string const& path)
{
  InFile probe(path);
  return probe.is_open() || !probe.refusal().empty();
}

// Why the params.txt at file does not read into probe, as the restore's check words it:
// "params.txt is missing", "params.txt does not read as a parameter file", with ": " and the
// reader's fault when it gives one ("not a regular file", "line 2 longer than 65536
// characters"); empty when it reads.
std::string params_read_problem(std::string const& file, Parameters& probe)
{
  if (!can_open(file)) return std::string(SnapshotFiles::PARAMS) + " is missing";
  if (probe.read(file)) return std::string();
  const std::string text =
      std::string(SnapshotFiles::PARAMS) + " does not read as a parameter file";
  return probe.read_fault().empty() ? text : text + ": " + probe.read_fault();
}

// The optional files that belong to a snapshot (see the top of this file).
struct SnapshotMembers {
  bool listed = false;             // dyparams.txt has the OPTIONAL_FILES line
  std::vector<std::string> names;  // the names it lists, of files that are there
  std::vector<std::string> gone;   // the names it lists, of files that are gone

  // Whether the snapshot of the folder base (ending with "/") holds the optional file name: listed
  // by its save or, in a directory saved before the list existed, there.
  bool holds(std::string const& base, char const* name) const
  {
    if (!listed) return can_open(base + name);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// Reads the OPTIONAL_FILES line of the dyparams.txt of the folder base into members; the problem
// found, "" when none: a name that is no optional file of a snapshot. A file listed and gone (a
// set whose files were moved or deleted since) is no problem: it is missing as a file that was
// never saved is, and the load goes on without it (members.gone, for its warning).
std::string members_problem(std::string const& base, SnapshotMembers& members)
{
  InDataFile in(base + SnapshotFiles::DYNAMIC);
  std::string text;
  if (!in.seek_keyword(OPTIONAL_FILES_KEY, text)) return "";
  members.listed = true;
  if (text.empty()) return "";
  auto const& known = SnapshotFiles::OPTIONAL;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find(OPTIONAL_FILES_SEPARATOR, start);
    const std::string name =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
      return std::string(SnapshotFiles::DYNAMIC) + ": " + OPTIONAL_FILES_KEY + "=" + text +
             " lists \"" + name + "\", not one of " + SnapshotFiles::CENTERLINE + ", " +
             SnapshotFiles::TECTO + ", " + SnapshotFiles::ZUL;
    (can_open(base + name) ? members.names : members.gone).push_back(name);
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

// The lines a save into the folder base (ending with "/") adds to dyparams.txt, written telling
// whether it writes centerline.txt, tecto.txt and zul.txt: the OPTIONAL_FILES line of those it
// writes when the folder holds something it does not write under one of their names (of an
// earlier save, or the user's), so that a load takes no other; none otherwise.
std::vector<std::pair<std::string, std::string>> members_lines(std::string const& base,
                                                               std::array<bool, 3> written)
{
  auto const& names = SnapshotFiles::OPTIONAL;
  std::string members;
  bool stale = false;
  for (std::size_t k = 0; k < written.size(); ++k) {
    struct stat status;
    stale = stale || (!written[k] && ::lstat((base + names[k]).c_str(), &status) == 0);
    if (!written[k]) continue;
    if (!members.empty()) members += OPTIONAL_FILES_SEPARATOR;
    members += names[k];
  }
  if (!stale) return {};
  return {{OPTIONAL_FILES_KEY, members}};
}

// text on one line: a reader's error may show the line it met on a line of its own ("Wrong line
// format for point#3:\nnan nan 0"), which a load's one-line message follows after a blank.
std::string snapshot_one_line(std::string text)
{
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// What a load without the optional file name goes without, for the warning of a listed file that
// is gone.
char const* snapshot_goes_without(std::string const& name)
{
  if (name == SnapshotFiles::CENTERLINE) return "a channel";
  if (name == SnapshotFiles::TECTO) return "a tectonic map";
  return "an upper limit";
}

// The grid of a domain of the geometry g, as the domain places its nodes (location with the
// reference elevation, rotation), for the checks of the files read against it.
GridParams snapshot_grid(double dx, double dy, int nx, int ny, double ox, double oy,
                         double rotation, double zref)
{
  GridParams grid(dx, dy, nx, ny);
  grid.setLocation(ox, oy, zref);
  grid.setRotation(rotation);
  return grid;
}

// Whether the parameter file holds a line of key, split as the parameter set splits its lines
// (at the last "=", the key trimmed).
bool persistence_has_key_line(std::string const& file, std::string const& key)
{
  InDataFile in(file);
  std::string line;
  while (in.next_line(line)) {
    const std::string::size_type separator = line.rfind('=');
    if (separator != std::string::npos && trim_all(line.substr(0, separator)) == key) return true;
  }
  return false;
}

// Whether the upper-limit file (zul.txt) gives a pillar a limit when read_zul loads it: a node of
// its grid whose value is not the undefined 1e30 (Domain::has_zul asks the same of the pillars).
// A file that does not read gives none.
bool holds_a_limit(std::string const& file)
{
  Topo map;
  if (!map.read(file)) return false;
  for (int i = 0; i < map.getNx(); ++i) {
    for (int j = 0; j < map.getNy(); ++j) {
      double z = QV_UNKNOWN_REAL_VALUE;
      map.get_at(i, j, z);
      if (z != QV_UNKNOWN_REAL_VALUE) return true;
    }
  }
  return false;
}

}  // namespace

// --- Writing through a temporary name ------------------------------------------------------------

bool Simulator::write_then_rename(
    std::string const& target, std::string const& error,
    std::function<bool(std::string const&, std::string&)> const& write) const
{
  std::string cause;
  std::string reason;
  const auto write_file = [&](std::string const& file) { return write(file, cause); };
  if (StagedFiles::write_through(target, write_file, reason)) return true;
  if (!reason.empty()) trace_message(_tracer.get(), TL_ERROR, reason);
  trace_message(_tracer.get(), TL_ERROR, error + cause);
  return false;
}

// --- Parameters ----------------------------------------------------------------------------------

bool Simulator::write_params(std::string const& file, std::string& cause) const
{
  _network->printout("Save parameters");
  return _params->write(file, cause);
}

bool Simulator::saveParams(std::string const& file) const
{
  const std::string error = "Cannot save parameters into file " + file;
  if (!ready(true)) {
    trace_message(_tracer.get(), TL_ERROR, error);
    return false;
  }
  return write_then_rename(file, error,
                           [this](std::string const& temporary, std::string& cause) {
                             return write_params(temporary, cause);
                           });
}

bool Simulator::loadParams(std::string const& file)
{
  if (_params->read(file)) return true;
  // A file refused or cut short says why; the other failures keep their silence.
  if (!_params->read_fault().empty())
    fail("Cannot read parameter file " + file + ": " + _params->read_fault());
  return false;
}

// --- Simulation block ----------------------------------------------------------------------------

bool Simulator::filling_refuses_save() const
{
  if (_network->fill_channel() == nullptr) return false;
  trace_message(_tracer.get(), TL_ERROR, "Cannot save simulation while Channel Fill option.");
  return true;
}

bool Simulator::write_domain(std::string const& file, std::string& cause) const
{
  _network->printout("Save simulation block");
  OutFile os(file);
  if (os.is_open()) {
    // A write error and a stop asked by the progress function both leave the stream failed.
    _domain->binary_output(os);
    os.close();
  }
  cause = os.cause();
  return !os.fail();
}

bool Simulator::saveDomain(std::string const& file) const
{
  if (!ready(true) || filling_refuses_save()) return false;
  return write_then_rename(
      file, "Cannot save simulation block into file " + file,
      [this](std::string const& temporary, std::string& cause) {
        return write_domain(temporary, cause);
      });
}

bool Simulator::loadDomain(std::string const& file) { return load_block(file, nullptr); }

bool Simulator::load_block(std::string const& file, std::istream* checked)
{
  const std::string error = "Cannot load simulation block from file " + file;
  if (!ready(true)) {
    trace_message(_tracer.get(), TL_ERROR, error);
    return false;
  }
  bool loaded = false;
  const bool normal = run_guarded(
      "loadDomain", exception_message,
      [&] {
        _network->printout("Load simulation block");
        std::string refusal;
        if (checked != nullptr) {
          loaded = _domain->binary_input_checked(*checked, &Domain::record_beyond_any_run);
        } else {
          // What is not a regular file is never read: reading a FIFO would block.
          InFile is(file);
          refusal = is.refusal();
          loaded = is.is_open() && _domain->binary_input(is);
        }
        if (!loaded)
          trace_message(_tracer.get(), TL_ERROR, refusal.empty() ? error : error + ": " + refusal);
      },
      false, Subject("to read ", file));
  return normal && loaded;
}

// --- Upper limits --------------------------------------------------------------------------------

bool Simulator::write_zul(std::string const& file, std::string& cause) const
{
  Topo map;
  _domain->get_zul_rel(map);
  map.set_name("Upper limit");
  if (map.write(file, _tracer.get(), GFF_T2Q, GRID_ORDER)) return true;
  // The grid's error, which names the cause, on a line of its own.
  if (!map.last_error().empty()) cause = "\n" + map.last_error();
  return false;
}

bool Simulator::read_zul(std::string const& file)
{
  Topo map;
  if (map.read(file) && _domain->load_zul_rel(map)) {
    _zul_keys = "the upper limit from " + file;
    return true;
  }
  trace_message(_tracer.get(), TL_ERROR, "Cannot load upper limit from file " + file);
  return false;
}

// --- The files a save keeps ----------------------------------------------------------------------

void Simulator::keep_from_saves(std::vector<KeptFile> files)
{
  _kept_from_saves = std::move(files);
}

std::string Simulator::kept_refusal(std::string const& target) const
{
  if (_kept_from_saves.empty() || target.find('\0') != std::string::npos) return "";
  // Only a file that exists can be one that is kept: a missing target is made new.
  struct stat written;
  if (::stat(target.c_str(), &written) != 0) return "";
  for (KeptFile const& kept : _kept_from_saves) {
    struct stat status;
    if (kept.path.find('\0') == std::string::npos && ::stat(kept.path.c_str(), &status) == 0 &&
        status.st_dev == written.st_dev && status.st_ino == written.st_ino)
      return kept.reason;
  }
  return "";
}

// --- The directory -------------------------------------------------------------------------------

bool Simulator::save_directory(std::string const& directory) const
{
  if (!ready(true)) return false;
  // The paths are the folder, "/" and the name: an empty name would make them the file system's
  // root.
  if (directory.empty()) {
    trace_message(_tracer.get(), TL_ERROR,
                  std::string("Cannot save simulation into folder : ") +
                      SnapshotFiles::NO_FOLDER_NAME);
    return false;
  }
  const std::string base = directory + "/";
  StagedFiles files;
  // Writes one file of the directory under its temporary name; error names the target and the
  // writer's cause (a grid's writer traces its own). A file the save keeps is not staged.
  auto write = [&](char const* name, std::string const& error,
                   std::function<bool(std::string const&, std::string&)> const& writer) {
    const std::string kept = kept_refusal(base + name);
    if (!kept.empty()) {
      trace_message(_tracer.get(), TL_ERROR, error + base + name + ": " + kept);
      return false;
    }
    const std::string temporary = files.stage(base + name);
    std::string cause;
    if (!temporary.empty() && writer(temporary, cause)) return true;
    if (temporary.empty()) cause = files.cause();
    trace_message(_tracer.get(), TL_ERROR, error + base + name + cause);
    return false;
  };

  if (!write(SnapshotFiles::PARAMS, "Cannot save parameters into file ",
             [this](std::string const& f, std::string& cause) { return write_params(f, cause); }))
    return false;
  if (!stage_wells(files, directory)) return false;
  if (filling_refuses_save()) return false;
  if (!write(SnapshotFiles::BLOCK, "Cannot save simulation block into file ",
             [this](std::string const& f, std::string& cause) { return write_domain(f, cause); }))
    return false;
  if (!write(SnapshotFiles::EMAP, "Cannot save erodibility map into file ",
             [this](std::string const& f, std::string&) {
               return saveEMap(f, GFF_T2Q, GRID_ORDER);
             }))
    return false;
  const bool channel = _network->channel() != nullptr;
  if (channel && !write(SnapshotFiles::CENTERLINE, "Cannot save centerline into file ",
                        [this](std::string const& f, std::string&) { return saveCenterline(f); }))
    return false;
  if (_tecto_map_loaded &&
      !write(SnapshotFiles::TECTO, "Cannot save tectonic map into file ",
             [this](std::string const& f, std::string&) {
               return saveTectoMap(f, GFF_T2Q, GRID_ORDER);
             }))
    return false;
  const bool zul = _domain->has_zul();
  if (zul && !write(SnapshotFiles::ZUL, "Cannot save upper limit into file ",
                    [this](std::string const& f, std::string& cause) {
                      return write_zul(f, cause);
                    }))
    return false;
  const KeyLines added = members_lines(base, {channel, _tecto_map_loaded, zul});
  const std::string dynamic = base + SnapshotFiles::DYNAMIC;
  const std::string kept = kept_refusal(dynamic);
  if (!kept.empty()) {
    trace_message(_tracer.get(), TL_ERROR,
                  "Cannot save dynamic parameters into file " + dynamic + ": " + kept);
    return false;
  }
  const std::string dynamic_temporary = files.stage_key(dynamic);
  std::string cause;
  if (dynamic_temporary.empty() || !write_dynamic_params(dynamic_temporary, cause, added)) {
    if (dynamic_temporary.empty()) cause = files.cause();
    trace_message(_tracer.get(), TL_ERROR,
                  "Cannot save dynamic parameters into file " + dynamic + cause);
    return false;
  }

  std::string reason;
  if (files.commit(reason)) return true;
  trace_message(_tracer.get(), TL_ERROR, reason);
  return false;
}

bool Simulator::save(std::string const& directory) const
{
  // Const: the reason of an exception is traced, the last message stays.
  try {
    return save_directory(directory);
  } catch (std::string const& text) {
    trace_message(_tracer.get(), TL_ERROR, "Simulator::save : " + text);
  } catch (...) {
    trace_message(_tracer.get(), TL_ERROR, exception_message);
  }
  return false;
}

// --- The check before a load ----------------------------------------------------------------------

std::string Simulator::params_problem(std::string const& file, SnapshotFacts& facts) const
{
  // A copy of this set reads the file as loadParams will: the mode current when reading begins
  // gives the defaults of the keys the file does not hold.
  Parameters probe(nullptr);
  probe.resetFrom(*_params);
  const std::string unread = params_read_problem(file, probe);
  if (!unread.empty()) return unread;
  return params_content_problem(file, probe, facts);
}

std::string Simulator::params_content_problem(std::string const& file, Parameters const& probe,
                                              SnapshotFacts& facts)
{
  for (char const* key : {KEY_DOMAIN_NX, KEY_DOMAIN_NY})
    if (!persistence_has_key_line(file, key))
      return std::string(SnapshotFiles::PARAMS) + ": " + key + " missing";
  const DomainGeometry g = geometry_from(probe);
  if (!buildable(g)) {
    std::ostringstream text;
    text << SnapshotFiles::PARAMS << ": " << KEY_DOMAIN_NX << "=" << g.nx << " x "
         << KEY_DOMAIN_NY << "=" << g.ny << " with lags " << KEY_DOMAIN_DX << "=" << g.dx << " x "
         << KEY_DOMAIN_DY << "=" << g.dy << " makes no grid (1 to " << QV_MAX_NB_NODES
         << " nodes, lags above 0)";
    return text.str();
  }
  // The limits a sequence start applies to the grid: margins the network can index, a channel
  // across the domain that its steps can hold (lags of 1e30 m would otherwise stop the load or
  // the run on an invariant).
  const double factor = probe.getParamDouble(KEY_CHNL_MARGIN);
  const double width = probe.getParamDouble(KEY_CHNL_WIDTH);
  const double mx = Network::margin_cells(factor, width, g.dx);
  const double my = Network::margin_cells(factor, width, g.dy);
  std::string refusal = margins_refusal(g, factor, width, mx, my);
  if (refusal.empty() && probe.getParamInt(KEY_AG_TYPE) != AGG_DR)
    refusal = channel_refusal(g, width, mx, my, probe.getParamDouble(KEY_CHNL_FLW_DIR));
  if (!refusal.empty()) return std::string(SnapshotFiles::PARAMS) + ": " + refusal;
  facts.nx = g.nx;
  facts.ny = g.ny;
  facts.zref = g.zref;
  facts.grid = g;
  return "";
}

std::string Simulator::block_problem(std::string const& file, InFile& is, SnapshotFacts& facts)
{
  // What is not a regular file is never read: reading a FIFO would block.
  if (!is.open(file) && !is.refusal().empty())
    return std::string(SnapshotFiles::BLOCK) + " cannot be read: " + is.refusal();
  if (!is.is_open()) return std::string(SnapshotFiles::BLOCK) + " is missing";
  const std::int64_t records = std::int64_t(facts.nx) * facts.ny;
  auto size_problem = [&](std::string const& count) {
    std::ostringstream text;
    text << SnapshotFiles::BLOCK << " holds " << count << " pillar records, "
         << SnapshotFiles::PARAMS << "'s " << KEY_DOMAIN_NX << "=" << facts.nx << " x "
         << KEY_DOMAIN_NY << "=" << facts.ny << " asks " << records;
    return text.str();
  };
  // One record at a time: the pillars' own reader refuses a damaged count before sizing
  // anything from it, so that the walk holds one pillar whatever the grid claimed. Each record
  // lies on the reference elevation of params.txt, and the oldest top is kept for the age check.
  DepositionSet scratch;
  facts.oldest = std::numeric_limits<QV_age>::max();
  auto check = [&facts](DepositionSet const& pillar, int i, int j) {
    std::string problem = Domain::record_beyond_any_run(pillar, i, j);
    if (problem.empty() && pillar._zref_geo != facts.zref) {
      std::ostringstream text;
      text << "reference elevation " << real_to_text(pillar._zref_geo) << " m of pillar (" << i
           << ", " << j
           << ") differs from " << SnapshotFiles::PARAMS << "'s " << KEY_DOMAIN_ZREF << "="
           << real_to_text(facts.zref);
      problem = text.str();
    }
    if (problem.empty() && pillar.age() < facts.oldest) {
      facts.oldest = pillar.age();
      facts.oldest_i = i;
      facts.oldest_j = j;
    }
    return problem;
  };
  const Domain::BlockWalk walk = Domain::walk_block(
      is, facts.nx, facts.ny, [&scratch](int, int) -> DepositionSet& { return scratch; }, check,
      nullptr);
  if (walk.ended) return size_problem(std::to_string(walk.records));
  if (walk.bytes_left > 0) return size_problem("more than " + std::to_string(records));
  if (!walk.problem.empty()) return std::string(SnapshotFiles::BLOCK) + ": " + walk.problem;
  facts.newest = walk.newest;
  // Ready for the load's own pass.
  is.clear();
  is.seekg(0);
  return "";
}

std::string Simulator::snapshot_problem(std::string const& directory, InFile& block,
                                        SnapshotFacts& facts) const
{
  const std::string base = directory + "/";
  std::string problem = params_problem(base + SnapshotFiles::PARAMS, facts);
  if (problem.empty()) problem = block_problem(base + SnapshotFiles::BLOCK, block, facts);
  if (problem.empty()) problem = dynamic_params_problem(base + SnapshotFiles::DYNAMIC, facts);
  if (problem.empty()) problem = well_list_problem(directory);
  return problem;
}

std::string Simulator::optional_file_problem(std::string const& base, char const* name,
                                             SnapshotFacts const& facts, std::string& reported)
{
  reported.clear();
  const std::string file = base + name;
  DomainGeometry const& g = facts.grid;
  if (std::string(name) == SnapshotFiles::CENTERLINE) {
    // Read as replaceCenterlineFromFile reads it, then taken as the network takes a snapshot's
    // channel (elevations kept, an end on the grid's edge off the domain), on the grid of
    // params.txt; each failure under that operation's error for it, which is also traced on its
    // own line, as the operation traces it.
    Centerline centerline;
    if (!centerline.read(file)) {
      reported = "Cannot load centerline from " + file + ": " +
                 snapshot_one_line(centerline.last_error());
      return reported;
    }
    const std::string refusal = Network::centerline_refusal(
        centerline, snapshot_grid(g.dx, g.dy, g.nx, g.ny, g.ox, g.oy, g.rotation, g.zref), 0, 0,
        true);
    if (!refusal.empty()) reported = "Cannot replace centerline from " + file + ": " + refusal;
    return reported;
  }
  if (std::string(name) == SnapshotFiles::TECTO) {
    // Read as loadTectoMapFromFile reads it: a T2Q grid, its format refused with that
    // operation's own error first.
    const std::string lead = "Cannot read tectonic deformation map from file " + file + ": ";
    std::string fault;
    if (GridReal::get_format(file, fault) != GFF_T2Q) {
      reported = t2q_refusal("Tectonic", fault);
      return lead + (fault.empty() ? std::string("not a T2Q grid") : snapshot_one_line(fault));
    }
    TectoMap map;
    return map.read(file) ? "" : lead + snapshot_one_line(map.last_error());
  }
  // zul.txt, read as read_zul reads it: a grid of the pillars' counts.
  const std::string lead = "Cannot load upper limit from file " + file + ": ";
  Topo map;
  if (!map.read(file)) return lead + snapshot_one_line(map.last_error());
  if (map.getNx() != facts.nx || map.getNy() != facts.ny) {
    std::ostringstream text;
    text << lead << map.getNx() << " x " << map.getNy() << " nodes, " << SnapshotFiles::PARAMS
         << "'s " << KEY_DOMAIN_NX << "=" << facts.nx << " x " << KEY_DOMAIN_NY << "="
         << facts.ny;
    return text.str();
  }
  return "";
}

// --- What a restore brings ------------------------------------------------------------------------

std::vector<std::string> Simulator::restored_optional_files(std::string const& directory)
{
  const std::string base = directory + "/";
  std::vector<std::string> brought;
  SnapshotMembers members;
  // A list that names another file: the restore refuses the folder, and no save follows it.
  if (!members_problem(base, members).empty()) return brought;
  for (char const* name : SnapshotFiles::OPTIONAL) {
    if (!members.holds(base, name)) continue;
    if (std::string(name) == SnapshotFiles::ZUL && !holds_a_limit(base + name)) continue;
    brought.emplace_back(name);
  }
  return brought;
}

bool Simulator::restored_aggradation_type(std::string const& directory, bool turbidite,
                                          int& type, std::string* problem, bool* stated)
{
  // A set of the batch's system reads the file as loadParams will read it into the simulation's
  // own: reset to that system's defaults, then the file's lines. (A later restore after one of
  // the other system reads with that system's defaults; AG_TYPE has one default in both.)
  // A file that reads and that the restore refuses all the same (an empty one: "params.txt:
  // DOMAIN_NX missing") gives its type, and why.
  Parameters probe(nullptr);
  if (turbidite) probe.setUsingTurbi();
  const std::string file = directory + "/" + SnapshotFiles::PARAMS;
  const std::string unread = params_read_problem(file, probe);
  if (problem != nullptr) *problem = unread;
  if (stated != nullptr) *stated = true;
  if (!unread.empty()) return false;
  type = probe.getParamInt(KEY_AG_TYPE);
  if (stated != nullptr) *stated = persistence_has_key_line(file, KEY_AG_TYPE);
  if (problem != nullptr) {
    SnapshotFacts facts;
    *problem = params_content_problem(file, probe, facts);
  }
  return true;
}

// --- Loading the directory -------------------------------------------------------------------------

bool Simulator::load_directory(std::string const& directory)
{
  const std::string base = directory + "/";
  const std::string dynamic = base + SnapshotFiles::DYNAMIC;
  const std::string lead = "Cannot load simulation from folder " + directory + ": ";
  // An empty name names no folder (the paths would be the file system's root's).
  if (directory.empty()) {
    fail(lead + SnapshotFiles::NO_FOLDER_NAME);
    return false;
  }
  // Without dyparams.txt the directory is no whole snapshot (a save stopped while moving its
  // files): refused before anything changes.
  if (!can_open(dynamic)) {
    fail(lead + dynamic + " is missing");
    return false;
  }
  // Files that do not agree with each other, or hold what no run writes, are refused before
  // anything changes. The check keeps simu.dat open for the load's read.
  InFile block;
  SnapshotMembers members;
  SnapshotFacts facts;
  std::string problem = snapshot_problem(directory, block, facts);
  if (problem.empty()) problem = members_problem(base, members);
  std::string reported;
  for (char const* name : SnapshotFiles::OPTIONAL)
    if (problem.empty() && members.holds(base, name))
      problem = optional_file_problem(base, name, facts, reported);
  if (!problem.empty()) {
    // The error the reading operation gives such a file, as a load that reached it traced it.
    if (!reported.empty()) trace_message(_tracer.get(), TL_ERROR, reported);
    fail(lead + problem);
    return false;
  }
  // A file the set lists and that is gone: loaded as a set saved without it.
  for (std::string const& name : members.gone)
    trace_message(_tracer.get(), TL_WARNING,
                  "Snapshot " + directory + ": " + name + " is missing (listed by " +
                      SnapshotFiles::DYNAMIC + "'s " + OPTIONAL_FILES_KEY +
                      "): loaded without " + snapshot_goes_without(name));
  // A step that fails after the check names its file as the last message, unless it left a
  // message of its own (an exception's text): a caller never reads an earlier message as the
  // reason.
  std::string before;
  auto step = [&](bool done, char const* name) {
    if (!done && _last_message == before) fail(lead + name + " does not load");
    before = _last_message;
    return done;
  };
  before = _last_message;
  if (!step(loadParams(base + SnapshotFiles::PARAMS), SnapshotFiles::PARAMS)) return false;
  // The statistics gathered so far stay: init appends to their files.
  _resuming = true;
  const int status = init(false);
  _resuming = false;
  // init leaves its own message whenever it fails.
  before = _last_message;
  if (status != STE_NO_ERROR) return false;
  if (!step(loadWells(directory), "wells.txt")) return false;
  if (!step(loadDynamicParams(dynamic), SnapshotFiles::DYNAMIC)) return false;
  // The block the check walked, read once more: into the pillars this time.
  if (!step(load_block(base + SnapshotFiles::BLOCK, &block), SnapshotFiles::BLOCK)) return false;
  // The upper limits after the block, so that the attached wells receive them too.
  const std::string zul = base + SnapshotFiles::ZUL;
  if (members.holds(base, SnapshotFiles::ZUL) && !step(read_zul(zul), SnapshotFiles::ZUL))
    return false;
  setWellConfig();
  // The profiles restored with the block are kept (emap.txt holds only their top values): the
  // domain's extremes are taken from them.
  _domain->refresh_erodibility_extremes();
  const std::string centerline = base + SnapshotFiles::CENTERLINE;
  if (members.holds(base, SnapshotFiles::CENTERLINE) &&
      !step(replace_centerline_from_file(centerline, true, false, true),
            SnapshotFiles::CENTERLINE))
    return false;
  // The flag tells whether this directory holds a map, not whether this simulator loaded one
  // before.
  _tecto_map_loaded = false;
  const std::string tecto = base + SnapshotFiles::TECTO;
  if (members.holds(base, SnapshotFiles::TECTO) &&
      !step(loadTectoMapFromFile(tecto), SnapshotFiles::TECTO))
    return false;
  // The centerline import built a new channel, which zeroed the network's counters.
  return step(loadDynamicParams(dynamic), SnapshotFiles::DYNAMIC);
}

bool Simulator::load(std::string const& directory)
{
  bool loaded = false;
  const bool normal = run_guarded(
      "load", exception_message, [&] { loaded = load_directory(directory); }, false,
      Subject("to load the simulation folder ", directory));
  return normal && loaded;
}
