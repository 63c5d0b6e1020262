// The files of a batch: the list of every file it will write and every file it reads, built once
// the whole batch file is read (BatchFileList.hpp holds the rule that judges it), and the locks
// on the outputs a run appends to.
#include <algorithm>
#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BatchFileList.hpp"
#include "BatchSection.hpp"
#include "MeanderCalculator.hpp"
#include "NewJournalFile.hpp"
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

}  // namespace

BatchFileList NewJournalFile::files() const
{
  BatchFileList list;
  // --- Read: the batch file, the global inputs, each sequence's inputs and restored snapshot.
  list.add({Use::READ, "the batch file " + _batch_path, _batch_path, false, ""});
  for (std::string const& file : _well_files)
    list.add({Use::READ, "WELL_FILE " + file, file, false, ""});
  for (std::string const& file : _well_trajs)
    list.add({Use::READ, "WELL_TRAJ " + file, file, false, ""});
  if (!_basement_topo.empty())
    list.add({Use::READ, "BASEMENT_TOPO " + _basement_topo, _basement_topo, false, ""});

  // The wells a snapshot save writes are those the simulation holds then: the batch's wells from
  // the sequence that initialises the simulation, those of a restored snapshot saved earlier in
  // the batch (unknown for one saved elsewhere). The ages run the same way: from 0, or from the
  // end of the sequence whose snapshot is restored (any age for one saved elsewhere).
  struct Saved {
    std::vector<std::string> wells;
    AgeSpan ages;
  };
  std::map<std::string, Saved> saved;  // by the folder's physical path
  std::vector<std::string> wells;
  AgeSpan age{0, 0};
  bool initialised = false;
  std::vector<AgeSpan> block_spans;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> saves;  // sequence, its wells
  for (std::size_t index = 0; index < _sequences.size(); ++index) {
    NewJournalSequence const& sequence = _sequences[index];
    const std::string tag = sequence_tag(index);
    for (auto const& [key, file] : sequence.keyed_inputs())
      list.add({Use::READ, key + " " + file + tag, file, false, ""});
    if (sequence.snap_load()) {
      std::string const& folder = sequence.snap_load_dir();
      const auto found = saved.find(BatchFileList::physical_path(folder));
      wells = found == saved.end() ? std::vector<std::string>() : found->second.wells;
      age = found == saved.end() ? AgeSpan{0, BatchFileList::UNBOUNDED} : found->second.ages;
      for (std::string const& name : SnapshotFiles::names(wells))
        list.add({Use::READ, "the " + name + " of SNAP_LOAD_DIR " + folder + tag,
                  folder + "/" + name, false, name});
    } else if (!initialised) {
      wells = _well_names;
    }
    initialised = true;
    // A run of n iterations ends between a0 and a0 + n (an upper limit may stop it first);
    // without LAUNCH_IT only the upper limit ends it. Its exports fall on the multiples of the
    // interval from max(I, a0) to that end.
    const bool unlimited = sequence.launch_it() == QV_UNKNOWN_INT_VALUE;
    const BlockAge count = static_cast<BlockAge>(std::max(sequence.launch_it(), 0));
    const AgeSpan end{age.first, unlimited ? BatchFileList::UNBOUNDED : add_ages(age.last, count)};
    if (_t2q && _t2q_it > 0)
      block_spans.push_back({std::max<BlockAge>(static_cast<BlockAge>(_t2q_it), age.first), end.last});
    age = end;
    if (sequence.snap_save()) {
      saved[BatchFileList::physical_path(sequence.snap_save_dir())] = {wells, age};
      saves.emplace_back(index, wells);
    }
  }

  // --- Written: the outputs of the global section, the inference's debug files, the snapshots,
  // the periodic blocks.
  for (TestedOutput const& output : _outputs)
    list.add({Use::WRITE, output.label, output.file, false, ""});
  if (_trace_level >= TL_DEBUG && (!_well_files.empty() || _exp_well)) {
    for (std::string const& name : MeanderCalculator::debug_files())
      list.add({Use::WRITE,
                "the debug file " + name + " of the inference from wells (TRACE_LEVEL " +
                    std::to_string(_trace_level) + ")",
                name, true, ""});
  }
  for (auto const& [index, saved_wells] : saves) {
    std::string const& folder = _sequences[index].snap_save_dir();
    const std::string tag = sequence_tag(index);
    list.add({Use::WRITE, "SNAP_SAVE_DIR " + folder + tag, folder, true, FOLDER_SHARE});
    for (std::string const& name : SnapshotFiles::names(saved_wells))
      list.add({Use::WRITE, "the " + name + " of SNAP_SAVE_DIR " + folder + tag,
                folder + "/" + name, true, name});
  }
  if (_t2q && _t2q_it > 0)
    list.add_blocks(_t2q_file, static_cast<BlockAge>(_t2q_it), block_spans,
                    "T2Q_IT " + std::to_string(_t2q_it));
  return list;
}

bool NewJournalFile::check_collisions() const
{
  const std::string message = files().overlap();
  if (message.empty()) return true;
  return fail_with(tracer(), message);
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
