// The files of a batch: the list of every file it will write and every file it reads, built once
// the whole batch file is read (BatchFileList.hpp holds the rule that judges it), and the locks
// on the outputs a run appends to.
#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BatchFileList.hpp"
#include "BatchSection.hpp"
#include "MeanderCalculator.hpp"
#include "NewJournalFile.hpp"
#include "QvMath.hpp"
#include "Simulator.hpp"
#include "SnapshotFiles.hpp"

namespace {

using Use = BatchFileList::Use;
using AgeSpan = BatchFileList::AgeSpan;
using BlockAge = std::uint64_t;

// The share of a snapshot folder itself, apart from its files' names (no file name holds "/").
constexpr char FOLDER_SHARE[] = "/";

// The reason a locked output is refused for.
constexpr char IN_USE[] = "it is in use by another run";

std::string sequence_tag(std::size_t index) { return " (sequence #" + std::to_string(index) + ")"; }

// a + b, held at BatchFileList::UNBOUNDED.
BlockAge add_ages(BlockAge a, BlockAge b)
{
  return a > BatchFileList::UNBOUNDED - b ? BatchFileList::UNBOUNDED : a + b;
}

// What the batch knows at load of the channel a snapshot save meets: whether one may exist, and
// the aggradation type in force (every batch starts from the defaults, AG_TYPE overbank; after
// the restore of a snapshot saved elsewhere, the one its params.txt gives, unknown when that file
// does not read, or when the restore refuses it and it gives no draping). Where the restore leaves
// the type unknown, or at its default for want of the key, why (type_note: "the AG_TYPE restored
// from SNAP_LOAD_DIR <dir> (sequence #<i>) being unknown: params.txt does not read as a parameter
// file", "...: params.txt: DOMAIN_NX missing", "... being the default 2: params.txt gives no
// AG_TYPE"); and where a channel may exist only because of that type at a run, that cause
// (cause, "a channel may exist at that save, " and type_note), which the message of an overlap
// with the save's centerline.txt gives.
struct ChannelOutlook {
  bool may_exist = false;
  bool type_known = true;
  int type = AGG_OB;
  std::string type_note;
  std::string cause;
};

// The outlook once the sequence has run, from the one after its restore. The steps in the order
// the sequence takes them: the inferences set AG_TYPE to its default (overbank in both systems),
// the user parameters after them; a new topography gives the channel up, a new centerline makes
// one; the run start makes one where there is none unless the aggradation is draping, and
// draping keeps the one there. A channel the run may make only for want of a known type, or of a
// type the restored file states, has that cause until a step of the keys decides it.
ChannelOutlook after_run(ChannelOutlook outlook, NewJournalSequence const& sequence)
{
  if (sequence.nexus() || sequence.neqsus()) {
    outlook.type_known = true;
    outlook.type = AGG_OB;
    outlook.type_note.clear();
  }
  const auto given = sequence.user_params().find(KEY_AG_TYPE);
  if (given != sequence.user_params().end()) {
    outlook.type_known = qv_truncate_to_int(given->second, outlook.type);
    outlook.type_note.clear();
  }
  if (sequence.new_topo() || sequence.new_cl()) {
    outlook.may_exist = sequence.new_cl();
    outlook.cause.clear();
  }
  if (!outlook.type_known || outlook.type != AGG_DR) {
    // A type stated (by the keys or the restored file) makes the channel for no other cause.
    if (outlook.type_known && outlook.type_note.empty())
      outlook.cause.clear();
    else if (!outlook.may_exist && !outlook.type_note.empty())
      outlook.cause = "a channel may exist at that save, " + outlook.type_note;
    outlook.may_exist = true;
  }
  return outlook;
}

}  // namespace

BatchFileList NewJournalFile::files() const
{
  BatchFileList list;
  // --- Read: the batch file, the global inputs, each sequence's inputs and restored snapshot.
  list.add({Use::READ, "the batch file itself", _batch_path, false, ""});
  for (std::string const& file : _well_files)
    list.add({Use::READ, "WELL_FILE " + file, file, false, ""});
  for (std::string const& file : _well_trajs)
    list.add({Use::READ, "WELL_TRAJ " + file, file, false, ""});
  if (!_basement_topo.empty())
    list.add({Use::READ, "BASEMENT_TOPO " + _basement_topo, _basement_topo, false, ""});

  // The wells a snapshot save writes are those the simulation holds then: the batch's wells from
  // the sequence that initialises the simulation, those of a restored snapshot (as an earlier
  // save of the batch leaves them, or as the folder's wells.txt lists them). The ages run the
  // same way: from 0, or from the end of the sequence whose snapshot is restored (any age for one
  // saved elsewhere). The optional files a save is known to write, since the simulation started
  // or was restored: tecto.txt once a TECTO_FILE is loaded; zul.txt once an upper limit is
  // (ZUL_TOPO or ZUL_FILE, whatever ZUL_TYPE: the save writes zul.txt while a pillar has a limit,
  // and a loaded limit gives every pillar one, a file resampled without a node left undefined,
  // which nothing in a batch but a restore takes away); centerline.txt whenever a channel may
  // exist at the save (after_run; the host's channel, when the batch continues its simulation).
  // A restore brings those of its save in the batch, or those the folder, read at load, brings
  // (Simulator::restored_optional_files: a centerline.txt makes a channel) with the aggradation
  // type of its params.txt (Simulator::restored_aggradation_type). What the load cannot know, the
  // save itself refuses to replace (Simulator::keep_from_saves).
  using Optional = std::set<std::string>;
  struct Saved {
    std::vector<std::string> wells;
    AgeSpan ages;
    Optional optional;
    ChannelOutlook channel;
  };
  struct Save {
    std::size_t index;
    std::vector<std::string> wells;
    Optional optional;
    std::string channel_cause;  // ChannelOutlook::cause
  };
  std::map<std::string, Saved> saved;  // by the folder's physical path
  std::vector<std::string> wells;
  Optional optional;
  ChannelOutlook channel;
  channel.may_exist = _simulator != nullptr && _simulator->getChannel() != nullptr;
  AgeSpan age{0, 0};
  bool initialised = false;
  std::vector<AgeSpan> block_spans;
  std::vector<Save> saves;
  for (std::size_t index = 0; index < _sequences.size(); ++index) {
    NewJournalSequence const& sequence = _sequences[index];
    const std::string tag = sequence_tag(index);
    for (auto const& [key, file] : sequence.keyed_inputs())
      list.add({Use::READ, key + " " + file + tag, file, false, ""});
    if (sequence.snap_load()) {
      std::string const& folder = sequence.snap_load_dir();
      const auto found = saved.find(BatchFileList::physical_path(folder));
      const bool here = found != saved.end();
      wells = here ? found->second.wells : Simulator::listed_wells(folder);
      age = here ? found->second.ages : AgeSpan{0, BatchFileList::UNBOUNDED};
      if (here) {
        optional = found->second.optional;
        channel = found->second.channel;
      } else {
        // A snapshot saved elsewhere: its optional files as the restore takes them (a
        // centerline.txt is a channel), its aggradation type as the restore reads it from
        // params.txt. A file that does not read leaves the type unknown, and so a channel
        // possible; the restore refuses such a folder before any save. So does a file that
        // reads and that the restore refuses all the same (an empty one gives no DOMAIN_NX): the
        // type it gives, unless draping, makes a channel possible as an unknown one does, and
        // stands as unknown, with the refusal as its cause. A draping type is kept: the load
        // lists no channel for it, and the run stops at that restore, before any save. A file
        // the restore takes without an AG_TYPE line gives the default, and says so.
        const std::vector<std::string> brought = Simulator::restored_optional_files(folder);
        optional = Optional(brought.begin(), brought.end());
        channel = ChannelOutlook();
        channel.may_exist = optional.erase(SnapshotFiles::CENTERLINE) != 0;
        std::string unread;
        bool stated = true;
        channel.type_known = Simulator::restored_aggradation_type(folder, turbidite(),
                                                                  channel.type, &unread, &stated);
        if (!unread.empty() && channel.type != AGG_DR) channel.type_known = false;
        const std::string restored = "the AG_TYPE restored from SNAP_LOAD_DIR " + folder + tag;
        if (!channel.type_known)
          channel.type_note = restored + " being unknown: " + unread;
        else if (!stated)
          channel.type_note = restored + " being the default " + std::to_string(channel.type) +
                              ": " + SnapshotFiles::PARAMS + " gives no " + KEY_AG_TYPE;
      }
      for (std::string const& name : SnapshotFiles::names(wells))
        list.add({Use::READ, "the " + name + " of SNAP_LOAD_DIR " + folder + tag,
                  folder + "/" + name, false, name});
    } else if (!initialised) {
      wells = _well_names;
    }
    initialised = true;
    if (sequence.tecto()) optional.insert(SnapshotFiles::TECTO);
    // The load's checks leave zul() only with a ZUL_TOPO or a ZUL_FILE: the run loads either, or
    // fails before any save.
    if (sequence.zul()) optional.insert(SnapshotFiles::ZUL);
    // A run of n iterations ends between a0 and a0 + n (an upper limit may stop it first);
    // without LAUNCH_IT only the upper limit ends it. Its exports fall on the multiples of the
    // interval from max(I, a0) to that end.
    const bool unlimited = sequence.launch_it() == QV_UNKNOWN_INT_VALUE;
    const BlockAge count = static_cast<BlockAge>(std::max(sequence.launch_it(), 0));
    const AgeSpan end{age.first, unlimited ? BatchFileList::UNBOUNDED : add_ages(age.last, count)};
    if (_t2q && _t2q_it > 0)
      block_spans.push_back({std::max<BlockAge>(static_cast<BlockAge>(_t2q_it), age.first), end.last});
    age = end;
    channel = after_run(channel, sequence);
    if (sequence.snap_save()) {
      saved[BatchFileList::physical_path(sequence.snap_save_dir())] = {wells, age, optional,
                                                                       channel};
      Optional written = optional;
      if (channel.may_exist) written.insert(SnapshotFiles::CENTERLINE);
      saves.push_back({index, wells, written, channel.may_exist ? channel.cause : ""});
    }
  }

  // --- Written: the outputs of the global section (a default name says what it is made from),
  // the inference's debug files, the snapshots, the periodic blocks.
  for (TestedOutput const& output : _outputs) {
    const bool named = output.source.empty();
    list.add({Use::WRITE,
              named ? output.label : output.label + " (named after " + output.source + ")",
              output.file, !named, ""});
  }
  if (_trace_level >= TL_DEBUG && (!_well_files.empty() || _exp_well)) {
    for (std::string const& name : MeanderCalculator::debug_files())
      list.add({Use::WRITE,
                "the debug file " + name + " of the inference from wells (TRACE_LEVEL " +
                    std::to_string(_trace_level) + ")",
                name, true, ""});
  }
  for (Save const& save : saves) {
    std::string const& folder = _sequences[save.index].snap_save_dir();
    const std::string tag = sequence_tag(save.index);
    list.add({Use::WRITE, "SNAP_SAVE_DIR " + folder + tag, folder, true, FOLDER_SHARE});
    for (std::string const& name : SnapshotFiles::names(save.wells)) {
      if (SnapshotFiles::is_optional(name) && save.optional.count(name) == 0) continue;
      const bool centerline = name == SnapshotFiles::CENTERLINE;
      list.add({Use::WRITE, "the " + name + " of SNAP_SAVE_DIR " + folder + tag,
                folder + "/" + name, true, name, centerline ? save.channel_cause : ""});
    }
  }
  if (_t2q && _t2q_it > 0)
    list.add_blocks(_t2q_file, static_cast<BlockAge>(_t2q_it), block_spans,
                    "T2Q_IT " + std::to_string(_t2q_it));
  return list;
}

bool NewJournalFile::check_collisions() const
{
  const BatchFileList list = files();
  const std::string message = list.overlap();
  if (!message.empty()) return fail_with(tracer(), message);
  // A file the batch writes that another run holds (its statistics files, locked for its whole
  // run) would lose that run's rows: refused, whatever this batch's key. An output of the global
  // section is named as its check names it; another file by its label and path.
  std::map<std::string, std::string> output_labels;
  for (TestedOutput const& output : _outputs) output_labels.emplace(output.file, output.label);
  for (BatchFileList::Entry const& entry : list.entries()) {
    if (entry.use != Use::WRITE || !held_by_another_run(entry.path)) continue;
    const auto found = output_labels.find(entry.path);
    return fail_with(tracer(), found != output_labels.end()
                                   ? unwritable_message(found->second) + ": " + IN_USE
                                   : unwritable_message(entry.label) + ": " + entry.path + ": " +
                                         IN_USE);
  }
  return true;
}

void NewJournalFile::keep_from_saves(bool keep) const
{
  // Another implementation of the interface keeps its own rules.
  auto* kernel = dynamic_cast<Simulator*>(_simulator);
  if (kernel == nullptr) return;
  // The files of no share: a snapshot's own files may be saved over (a folder restored, then
  // saved again).
  std::vector<Simulator::KeptFile> kept;
  if (keep) {
    const BatchFileList list = files();
    for (BatchFileList::Entry const& entry : list.entries()) {
      if (!entry.share.empty()) continue;
      kept.push_back({entry.path, "it is " + entry.label + (entry.use == Use::READ
                                                                ? ", a file the batch reads"
                                                                : ", a file the batch writes")});
    }
  }
  kernel->keep_from_saves(std::move(kept));
}

bool NewJournalFile::held_by_another_run(std::string const& file)
{
  // A regular file only, opened without blocking (a FIFO put there meanwhile is never waited
  // on, and fstat refuses it), for reading (no tool watching the file sees it written), or for
  // appending when it may not be read: nothing of it is changed.
  if (file.find('\0') != std::string::npos) return false;
  struct stat status;
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  constexpr int PROBE = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(file.c_str(), O_RDONLY | PROBE);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | O_APPEND | PROBE);
  if (fd < 0) return false;  // left to the run, which says why
  // A shared lock, let go at once with the description: refused only while another description
  // holds the file's exclusive lock (lock_appended).
  bool held = false;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::string NewJournalFile::lock_appended(std::string const& file)
{
  // Only a regular file is locked: a device such as /dev/null takes the rows of any number of
  // runs.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string();  // left to the run, which says why
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::string();
  }
  // flock: held by this open file description, so that the tracer's own openings and closings
  // of the file leave it, and a second description (another run, or another batch of this
  // process) is refused.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? IN_USE : std::string();
  }
  _locks.push_back(fd);
  return std::string();
}

void NewJournalFile::release_locks()
{
  for (int fd : _locks) ::close(fd);
  _locks.clear();
}

NewJournalFile::~NewJournalFile() { release_locks(); }
