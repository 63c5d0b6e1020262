#include "NewJournalFile.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BatchSection.hpp"
#include "InFile.hpp"
#include "LineReader.hpp"
#include "PathRules.hpp"
#include "SnapshotFiles.hpp"
#include "QvConstants.hpp"
#include "StagedFiles.hpp"
#include "TraceMessage.hpp"
#include "Trim.hpp"
#include "iSimulator.hpp"

namespace fs = std::filesystem;

namespace {

constexpr char SEPARATORS[] = "/\\";

// Whether a batch line, read as bytes, is UTF-16 text: its byte-order mark (FF FE or FE FF), or
// the NUL byte that every ASCII character carries in UTF-16, which no text line holds.
bool looks_utf16(std::string const& line)
{
  const bool mark = line.size() >= 2 && ((line[0] == '\xFF' && line[1] == '\xFE') ||
                                         (line[0] == '\xFE' && line[1] == '\xFF'));
  return mark || line.find('\0') != std::string::npos;
}

// Whether a batch line, read as bytes, is UTF-32 text: its byte-order mark (FF FE 00 00 or
// 00 00 FE FF), or the three NUL bytes that every ASCII character carries in UTF-32 (UTF-16 text
// of characters holds at most one NUL in a row). Asked before looks_utf16, which it implies.
bool looks_utf32(std::string const& line)
{
  static constexpr char LITTLE[] = {'\xFF', '\xFE', '\0', '\0'};
  static constexpr char BIG[] = {'\0', '\0', '\xFE', '\xFF'};
  const bool mark = line.size() >= 4 && (std::equal(LITTLE, LITTLE + 4, line.begin()) ||
                                         std::equal(BIG, BIG + 4, line.begin()));
  return mark || line.find(std::string(3, '\0')) != std::string::npos;
}

constexpr char CR_LINE_ENDS[] =
    "the file's lines end with CR alone (old Mac line ends); save it with LF or CRLF line ends";

// Why the first significant line of a batch file is not "[GLOBAL]", when its bytes tell: the
// text's encoding, or line ends of a carriage return alone, which leave the whole file one line
// (its inner carriage returns survive the trimming). Empty otherwise.
std::string missing_global_cause(std::string const& line)
{
  if (looks_utf32(line)) return "the file is UTF-32 text, not UTF-8 or ASCII (save it as UTF-8)";
  if (looks_utf16(line)) return "the file is UTF-16 text, not UTF-8 or ASCII (save it as UTF-8)";
  if (line.find('\r') != std::string::npos) return CR_LINE_ENDS;
  return std::string();
}

// Whether a line of the file read by in, read again from its start, holds a carriage return
// inside it: line ends of a carriage return alone. A file of such lines that starts with a "#"
// reads as one comment line, which would load as a batch of nothing to do.
bool has_cr_line_ends(std::istream& in)
{
  in.clear();
  if (!in.seekg(0)) return false;
  LineReader reader(in);
  std::string raw;
  while (reader.line(raw) == LineReader::Read::TEXT) {
    if (trim_all(raw).find('\r') != std::string::npos) return true;
  }
  return false;
}

// Skips the UTF-8 byte-order mark (EF BB BF) that some editors put at the start of a file; any
// other start is left in place. A read error is left to the first line, which meets it again.
void skip_byte_order_mark(std::istream& in)
{
  static constexpr char MARK[] = "\xEF\xBB\xBF";
  char head[3] = {0, 0, 0};
  std::streambuf* buffer = in.rdbuf();
  try {
    if (buffer->sgetn(head, 3) == 3 && std::equal(head, head + 3, MARK)) return;
    buffer->pubseekpos(0, std::ios::in);
  } catch (std::ios_base::failure const&) {
  }
}

// The longest file name the file systems take (bytes), and the ending of a well's snapshot file.
constexpr std::size_t MAX_FILE_NAME_BYTES = PathRules::NAME_BYTES;
constexpr char const* SNAPSHOT_WELL_SUFFIX = SnapshotFiles::WELL_SUFFIX;

// path without the "/" that end it ("/" itself stays).
std::string without_trailing_slashes(std::string const& path)
{
  const std::string::size_type last = path.find_last_not_of('/');
  if (last == std::string::npos) return path.empty() ? path : std::string("/");
  return path.substr(0, last + 1);
}

// The name under which the system finds file: absolute, with symbolic links, "." and ".."
// resolved as far as the path exists; the plain absolute path when even that fails. (A relative
// path none of whose parts exists would stay relative in weakly_canonical.)
std::string resolved_name(std::string const& file)
{
  std::error_code failed;
  const fs::path absolute = fs::absolute(file, failed);
  fs::path name = fs::weakly_canonical(absolute, failed);
  if (failed) name = absolute.lexically_normal();
  return name.string();
}

// Why a snapshot cannot be saved into folder, or empty: the folder exists and takes files, or it
// is missing and createDirectory can make it (its parent exists and takes folders, or is one of
// saved, the folders earlier sequences save into). Nothing is created.
std::string snapshot_folder_refusal(std::string const& folder, std::set<std::string> const& saved)
{
  const std::string text = PathRules::text_refusal(folder);
  if (!text.empty()) return text;
  const std::string path = without_trailing_slashes(folder);
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) return path + " is not a folder";
    if (!PathRules::folder_takes_files(path)) return "folder " + path + " is not writable";
    return std::string();
  }
  if (errno == ELOOP || errno == ENAMETOOLONG) return std::system_category().message(errno);
  // Missing: only its last component is made, in its parent.
  const std::string::size_type slash = path.rfind('/');
  const std::string parent =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  if (saved.count(resolved_name(without_trailing_slashes(parent))) != 0) return std::string();
  if (::stat(parent.c_str(), &status) != 0) return "folder " + parent + " does not exist";
  if (!S_ISDIR(status.st_mode)) return parent + " is not a folder";
  if (!PathRules::folder_takes_files(parent)) return "folder " + parent + " is not writable";
  return std::string();
}

}  // namespace

NewJournalFile::NewJournalFile(iSimulator* simulator)
    : _batch_path(),
      _title(),
      _basement_topo(),
      _basement_facies(0),
      _topo(false),
      _topo_file(),
      _simulator(simulator)
{
  reset();
}

void NewJournalFile::reset()
{
  _trace_level = TL_INFO;
  _use_turbidite = 0;
  _force_simu = false;
  _sequences.clear();
  _well_files.clear();
  _well_names.clear();
  _well_trajs.clear();
  _stats = false;
  _stats_file.clear();
  _stats_it = -1;
  _stats_av = false;
  _stats_props = false;
  _stats_cl = false;
  _stats_cl_file.clear();
  _slice = false;
  _slice_files.clear();
  _slice_z.clear();
  _histo = false;
  _histo_file.clear();
  _histo_dz = -1;
  _histo_nz = -1;
  _inw_histo_file.clear();
  _outw_histo_file.clear();
  _t2q = false;
  _t2q_file.clear();
  _t2q_facies = false;
  _t2q_grain = false;
  _t2q_age = false;
  _t2q_dz = -1;
  _t2q_it = 0;
  _t2q_zbot = -1;
  _t2q_ztop = -1;
  _t2q_order = "+Y +X +Z";
  _exp_well = false;
  _exp_nodes.clear();
  _exp_ranges.clear();
  _exp_files.clear();
  _outputs.clear();
}

iTracer const* NewJournalFile::tracer() const
{
  return _simulator == nullptr ? nullptr : _simulator->getTracer();
}

// ---- reading --------------------------------------------------------------------------------

bool NewJournalFile::load(std::string const& path)
{
  iTracer const* t = tracer();
  trace_message(t, TL_INFO, "Loading batch file: " + path);
  _batch_path = path;
  _title = filename(path, false);
  if (directory(path) == path) return fail_with(t, "Not a valid batch file path: " + path);
  InFile in;
  // A path the path rules refuse (a directory, which the system would open too and then read
  // nothing from, a FIFO, whose opening would block, a device, a NUL byte) is never read.
  if (!in.open(path))
    return fail_with(t, explain_unreadable("Error opening batch file: " + path, path));
  skip_byte_order_mark(in);
  std::string line;
  const LineRead read = read_line(in, line, t);
  if (read == LineRead::END) {
    if (has_cr_line_ends(in))
      return fail_with(t, std::string("Missing [GLOBAL] section: ") + CR_LINE_ENDS);
    return true;  // only empty and comment lines: nothing to do
  }
  if (read == LineRead::TOO_LONG || read == LineRead::FAILED) return false;
  trace_message(t, TL_DEBUG, "Reading line: " + line);
  if (line != "[GLOBAL]") {
    const std::string cause = missing_global_cause(line);
    return fail_with(t, cause.empty() ? "Missing [GLOBAL] section"
                                      : "Missing [GLOBAL] section: " + cause);
  }
  if (!loadGlobal(path, in, line)) return false;
  if (line != "[NEW_SEQ]") return fail_with(t, "Missing [NEW_SEQ] section");
  return load_sequences(in, line) && check_snapshot_saves() && check_collisions() &&
         create_outputs();
}

bool NewJournalFile::load_sequences(std::istream& in, std::string& line)
{
  iTracer const* t = tracer();
  // Whether this or an earlier sequence sets an upper limit or restores a snapshot (which may
  // carry one): what stops a sequence without LAUNCH_IT.
  bool limited = false;
  do {
    NewJournalSequence sequence(_simulator);
    const int index = static_cast<int>(_sequences.size());
    if (!sequence.load(in, line, index, _force_simu)) return false;
    limited = limited || sequence.zul() || sequence.snap_load();
    if (sequence.launch_it() == QV_UNKNOWN_INT_VALUE && !limited)
      return fail_with(t, sequence.endless_message());
    if (_t2q && _t2q_it > 0) sequence.set_periodic_export(_t2q_it);
    _sequences.push_back(sequence);
  } while (line == "[NEW_SEQ]");
  // The end of the file leaves no line; any other header stops the reading here.
  if (!line.empty())
    trace_message(t, TL_WARNING,
                  "Reading stops at " + line + ": the rest of the batch file is ignored");
  return true;
}

bool NewJournalFile::check_snapshot_saves() const
{
  // The folders earlier sequences save into, which exist by the time a later one saves.
  std::set<std::string> saved;
  bool any = false;
  for (std::size_t index = 0; index < _sequences.size(); ++index) {
    NewJournalSequence const& sequence = _sequences[index];
    if (!sequence.snap_save()) continue;
    any = true;
    std::string const& folder = sequence.snap_save_dir();
    const std::string reason = snapshot_folder_refusal(folder, saved);
    if (!reason.empty())
      return fail_with(tracer(), "Sequence #" + std::to_string(index) + ": SNAP_SAVE_DIR " +
                                     folder + " is not writable: " + reason);
    saved.insert(resolved_name(without_trailing_slashes(folder)));
  }
  if (!any) return true;
  // Each well is saved as "<name>.dat" in the snapshot folder.
  for (std::string const& name : _well_names) {
    const std::size_t bytes = SnapshotFiles::well_file(name).size();
    if (bytes > MAX_FILE_NAME_BYTES)
      return fail_with(tracer(), "WELL_NAME " + name + " is too long for a snapshot: " +
                                     std::to_string(bytes) + " bytes with \"" +
                                     SNAPSHOT_WELL_SUFFIX + "\" (at most " +
                                     std::to_string(MAX_FILE_NAME_BYTES) + ")");
  }
  // Each file of a snapshot is written under a temporary name beside it: the whole path must fit
  // the system with that name (the path rules).
  for (std::size_t index = 0; index < _sequences.size(); ++index) {
    NewJournalSequence const& sequence = _sequences[index];
    if (!sequence.snap_save()) continue;
    std::string const& folder = sequence.snap_save_dir();
    for (std::string const& name : SnapshotFiles::names(_well_names)) {
      const std::string file = folder + "/" + name;
      const std::string reason = PathRules::text_refusal(file, true);
      if (!reason.empty())
        return fail_with(tracer(), "Sequence #" + std::to_string(index) + ": SNAP_SAVE_DIR " +
                                       folder + " is not writable: " + file + ": " + reason);
    }
  }
  return true;
}

bool NewJournalFile::create_outputs()
{
  std::vector<std::string> created;
  for (TestedOutput const& output : _outputs) {
    // A link to a missing file makes the file it names, as opening it for appending would.
    std::string real;
    StagedFiles::resolve_links(output.file, real);
    const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    std::string reason;
    if (fd >= 0) {
      ::close(fd);
      created.push_back(real);
    } else {
      // There already (it opens for appending, content kept), or changed since its test.
      const int error = errno;
      reason = error == EEXIST ? PathRules::output_refusal(output.file)
                               : std::system_category().message(error);
    }
    // A file the run appends to is held for the whole run: another run appending to it would mix
    // its rows into this one's.
    if (reason.empty() && output.appended) reason = lock_appended(output.file);
    if (reason.empty()) continue;
    release_locks();
    for (std::string const& name : created) ::unlink(name.c_str());
    return fail_with(tracer(), unwritable_message(output.label) + ": " + reason);
  }
  return true;
}

NewJournalFile::LineRead NewJournalFile::read_line(std::istream& in, std::string& line,
                                                   iTracer const* tracer)
{
  std::string raw;
  // The batch's own messages follow; the line count of a reader made here would not be the
  // file's, so the fault's text is not used.
  LineReader reader(in);
  LineReader::Read read = LineReader::Read::END;
  while ((read = reader.line(raw)) == LineReader::Read::TEXT) {
    line = trim_all(raw);
    if (!line.empty() && line[0] != '#') {
      // A last line without line feed is read with the end of the file reached, so that a
      // section header there finds the stream not good (not_good_message).
      if (reader.line_unended()) in.setstate(std::ios::eofbit);
      return LineRead::LINE;
    }
  }
  line.clear();
  if (read == LineReader::Read::END) return LineRead::END;
  if (read == LineReader::Read::FAILED) {
    trace_message(tracer, TL_ERROR, "Error reading batch file (not good): read error");
    return LineRead::FAILED;
  }
  trace_parts(tracer, TL_ERROR, "Line too long in batch file (more than ", MAX_LINE_BYTES,
              " characters)");
  return LineRead::TOO_LONG;
}

std::string NewJournalFile::not_good_message(std::istream const& in, std::string const& header)
{
  std::string message = "Error reading batch file (not good)";
  if (in.eof() && !in.fail() && is_header(header))
    message += ": the file ends right after " + header + ", without a line feed";
  return message;
}

bool NewJournalFile::is_header(std::string const& line)
{
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// ---- paths and file tests -------------------------------------------------------------------

std::string NewJournalFile::filename(std::string const& path, bool keep_ext)
{
  const std::string::size_type separator = path.find_last_of(SEPARATORS);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  if (keep_ext) return name;
  const std::string::size_type dot = name.rfind('.');
  // A name that starts with its only dot (".batch") has no extension.
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string NewJournalFile::directory(std::string const& path)
{
  const std::string::size_type separator = path.find_last_of(SEPARATORS);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool NewJournalFile::isReadable(std::string const& path)
{
  InFile in;
  return in.open(path);
}

std::string NewJournalFile::explain_unreadable(std::string const& message,
                                               std::string const& path)
{
  const std::string refusal = PathRules::input_refusal(path);
  return refusal.empty() ? message : message + ": " + refusal;
}

bool NewJournalFile::isWritable(std::string const& path) { return unwritable_reason(path).empty(); }

std::string NewJournalFile::unwritable_reason(std::string const& path)
{
  return PathRules::output_refusal(path);
}
