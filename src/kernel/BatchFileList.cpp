// The files a batch writes and reads, and the rule that decides which may not be one file (see
// BatchFileList.hpp).
#include "BatchFileList.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathRules.hpp"

namespace {

// The names of path between its "/", in order ("" and "." dropped).
std::vector<std::string> path_names(std::string const& path)
{
  std::vector<std::string> names;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    const std::string::size_type slash = path.find('/', start);
    const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
    std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return names;
}

std::string current_folder()
{
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) == nullptr ? std::string() : std::string(folder);
}

// The folder part of path as written ("" for a bare name, "/" kept for the root), and its name.
std::string folder_part(std::string const& path)
{
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_part(std::string const& path)
{
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The identity of a folder (device and inode).
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(FolderId const& other) const
  {
    return device == other.device && inode == other.inode;
  }
  bool operator<(FolderId const& other) const
  {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// The identity of the folder at path (a physical path), false when there is none.
bool folder_id(std::string const& path, FolderId& id)
{
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  id = {status.st_dev, status.st_ino};
  return true;
}

// What the system tells of one entry's path.
struct Known {
  std::string physical;
  std::string lexical;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;
  bool character = false;   // a character device (/dev/null): it takes any number of outputs
  bool final_link = false;  // the path's last name is a symbolic link
  // The nearest folder above the physical path that exists (its parent when there is one), and
  // the names from there to the path's end: one file under two paths that differ only before
  // that folder (a folder mounted twice) has one anchor and one rest, whether it exists yet or
  // not.
  bool anchored = false;
  FolderId anchor;
  std::string rest;
};

Known know(std::string const& path)
{
  Known known;
  known.physical = BatchFileList::physical_path(path);
  known.lexical = BatchFileList::physical_path(path, false);
  // A path holding a NUL byte would be asked of the system cut short: it names nothing here (the
  // path rules refuse it elsewhere).
  if (path.find('\0') != std::string::npos) return known;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    known.exists = true;
    known.device = status.st_dev;
    known.inode = status.st_ino;
    known.links = status.st_nlink;
    known.character = S_ISCHR(status.st_mode);
  }
  known.final_link = ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  // Up from the physical path, one name at a time, to the first folder that exists (the root
  // does): as many steps as the path has names.
  std::string folder = known.physical;
  std::string rest;
  while (folder.size() > 1) {
    const std::string::size_type slash = folder.rfind('/');
    rest = rest.empty() ? folder.substr(slash + 1) : folder.substr(slash + 1) + "/" + rest;
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    if (folder_id(folder, known.anchor)) {
      known.anchored = true;
      known.rest = rest;
      break;
    }
  }
  return known;
}

// How two entries are one file.
enum class Relation {
  NONE,
  SAME_NAME,
  LATER_IS_LINK,
  EARLIER_IS_LINK,
  FOLDER_LINK,
  HARD_LINK,
  MOUNT
};

// Whether the two entries are the same name in one folder reached by two physical paths.
bool one_anchor(Known const& a, Known const& b)
{
  return a.anchored && b.anchored && a.anchor == b.anchor && a.rest == b.rest;
}

Relation relate(Known const& later, Known const& earlier)
{
  if (later.physical == earlier.physical) {
    if (later.lexical == earlier.lexical) return Relation::SAME_NAME;
    if (later.final_link && !earlier.final_link) return Relation::LATER_IS_LINK;
    if (earlier.final_link && !later.final_link) return Relation::EARLIER_IS_LINK;
    return Relation::FOLDER_LINK;
  }
  // One name of one folder, the folder reached by two physical paths: a mount.
  if (one_anchor(later, earlier) && later.exists == earlier.exists) return Relation::MOUNT;
  if (later.exists && earlier.exists && later.device == earlier.device &&
      later.inode == earlier.inode)
    return Relation::HARD_LINK;
  return Relation::NONE;
}

// "Output file <written> is named twice in the batch", with the cause (see the header).
std::string overlap_message(std::string const& written, std::string const& later,
                            std::string const& earlier, bool plain, Relation relation)
{
  const std::string head = "Output file " + written + " is named twice in the batch";
  switch (relation) {
  case Relation::SAME_NAME:
    return plain ? head : head + ": " + later + " is " + earlier;
  case Relation::LATER_IS_LINK:
    return head + ": " + later + " is a link to " + earlier;
  case Relation::EARLIER_IS_LINK:
    return head + ": " + earlier + " is a link to " + later;
  case Relation::FOLDER_LINK:
    return head + ": " + later + " is the same file as " + earlier + " (through a link)";
  case Relation::HARD_LINK:
    return head + ": " + later + " is the same file as " + earlier + " (hard link)";
  case Relation::MOUNT:
    return head + ": " + later + " is the same file as " + earlier + " (a folder mounted twice)";
  case Relation::NONE:
    break;
  }
  return std::string();
}

// "; " and the cause of each entry that gives one (Entry::cause), first's first.
std::string causes(BatchFileList::Entry const& first, BatchFileList::Entry const* second)
{
  std::string text;
  for (BatchFileList::Entry const* entry : {&first, second})
    if (entry != nullptr && !entry->cause.empty()) text += "; " + entry->cause;
  return text;
}

std::string block_label(std::uint64_t age, std::string const& label)
{
  return "the block at age " + std::to_string(age) + " of " + label;
}

}  // namespace

std::string BatchFileList::physical_path(std::string const& path, bool follow)
{
  std::string start = path;
  if (start.empty() || start[0] != '/') start = current_folder() + "/" + start;
  // The names still to walk, the next one last.
  std::vector<std::string> pending = path_names(start);
  std::reverse(pending.begin(), pending.end());
  std::string done;  // the physical folder reached so far ("" is the root)
  bool missing = !follow || path.find('\0') != std::string::npos;
  int links = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    if (name == "..") {
      // The folder reached is physical: its parent is the one the system goes to.
      const std::string::size_type slash = done.rfind('/');
      done = slash == std::string::npos ? std::string() : done.substr(0, slash);
      continue;
    }
    const std::string candidate = done + "/" + name;
    if (!missing) {
      struct stat status;
      if (::lstat(candidate.c_str(), &status) != 0) {
        // From here on the path is taken as written.
        missing = true;
      } else if (S_ISLNK(status.st_mode) && links < PathRules::MAX_LINKS) {
        char text[PATH_MAX];
        const ssize_t size = ::readlink(candidate.c_str(), text, sizeof text);
        if (size > 0 && static_cast<std::size_t>(size) < sizeof text) {
          ++links;
          const std::string target(text, static_cast<std::size_t>(size));
          if (target[0] == '/') done.clear();
          std::vector<std::string> names = path_names(target);
          pending.insert(pending.end(), names.rbegin(), names.rend());
          continue;
        }
        missing = true;
      }
    }
    done = candidate;
  }
  return done.empty() ? std::string("/") : done;
}

void BatchFileList::add(Entry entry) { _entries.push_back(std::move(entry)); }

void BatchFileList::add_blocks(std::string const& prefix, std::uint64_t interval,
                               std::vector<AgeSpan> const& spans, std::string const& label)
{
  if (interval == 0 || spans.empty()) return;
  _blocks.push_back({prefix, interval, spans, label});
  Blocks const& blocks = _blocks.back();
  // The blocks there already are files of their own: one may be a link, or a hard link, to
  // another file of the batch, which the block's write would then replace.
  const std::string folder = folder_part(prefix);
  const std::string listed = folder.empty() ? std::string(".") : folder;
  if (listed.find('\0') != std::string::npos) return;
  DIR* dir = ::opendir(listed.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent const* item = ::readdir(dir)) names.emplace_back(item->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());  // the order of the list, not the folder's
  for (std::string const& name : names) {
    std::uint64_t age = 0;
    if (!block_age(blocks, name, age)) continue;
    _entries.push_back({Use::WRITE, block_label(age, label), folder + name, true, label});
  }
}

bool BatchFileList::block_age(Blocks const& blocks, std::string const& name,
                              std::uint64_t& age) const
{
  static constexpr char EXTENSION[] = ".t2q";
  const std::string head = name_part(blocks.prefix) + "_";
  const std::size_t tail = sizeof(EXTENSION) - 1;
  if (name.size() < head.size() + AGE_DIGITS + tail || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail, tail, EXTENSION) != 0)
    return false;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail);
  // Padded to AGE_DIGITS, never beyond: "0000010" is no block's name.
  if (digits.size() > AGE_DIGITS && digits[0] == '0') return false;
  if (digits.size() > 20) return false;  // beyond any 64-bit age
  age = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (age > (UNBOUNDED - digit) / 10) return false;
    age = age * 10 + digit;
  }
  if (age == 0 || age % blocks.interval != 0) return false;
  for (AgeSpan const& span : blocks.spans)
    if (span.first <= age && age <= span.last) return true;
  return false;
}

std::string BatchFileList::overlap() const
{
  std::vector<Known> known;
  known.reserve(_entries.size());
  for (Entry const& entry : _entries) known.push_back(know(entry.path));
  // Only entries of one physical path, one inode or one anchor can be one file: each entry is
  // compared with the earlier ones of its groups (kept in the order of the list), so that the
  // overlap found first is that of the earliest later entry with its earliest partner, as a walk
  // through every pair would find it.
  std::map<std::string, std::vector<std::size_t>> by_path;
  std::map<std::pair<dev_t, ino_t>, std::vector<std::size_t>> by_inode;
  std::map<std::pair<FolderId, std::string>, std::vector<std::size_t>> by_anchor;
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    Entry const& later = _entries[i];
    std::vector<std::size_t>& same_path = by_path[known[i].physical];
    std::vector<std::size_t> partners = same_path;
    same_path.push_back(i);
    if (known[i].exists) {
      std::vector<std::size_t>& same_inode = by_inode[{known[i].device, known[i].inode}];
      partners.insert(partners.end(), same_inode.begin(), same_inode.end());
      same_inode.push_back(i);
    }
    if (known[i].anchored) {
      std::vector<std::size_t>& same_anchor = by_anchor[{known[i].anchor, known[i].rest}];
      partners.insert(partners.end(), same_anchor.begin(), same_anchor.end());
      same_anchor.push_back(i);
    }
    // A character device (/dev/null) takes the bytes of any number of outputs: nothing is lost.
    if (known[i].character) continue;
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (std::size_t j : partners) {
      Entry const& earlier = _entries[j];
      if (later.use == Use::READ && earlier.use == Use::READ) continue;
      if (!later.share.empty() && later.share == earlier.share) continue;
      const Relation relation = relate(known[i], known[j]);
      if (relation == Relation::NONE) continue;
      std::string const& written = later.use == Use::WRITE ? later.path : earlier.path;
      // The message alone only for two outputs named by their keys: any other pair says which.
      const bool plain = later.use == Use::WRITE && earlier.use == Use::WRITE && !later.derived &&
                         !earlier.derived;
      return overlap_message(written, later.label, earlier.label, plain, relation) +
             causes(later, &earlier);
    }
  }
  // Every entry against the names of the blocks not made yet.
  for (Blocks const& blocks : _blocks) {
    const std::string folder = physical_path(folder_part(blocks.prefix).empty()
                                                 ? std::string(".")
                                                 : folder_part(blocks.prefix));
    FolderId folder_identity;
    const bool identified = folder_id(folder, folder_identity);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      Entry const& entry = _entries[i];
      if (entry.share == blocks.label) continue;  // a block there already
      if (known[i].character) continue;
      std::string const& physical = known[i].physical;
      const std::string::size_type slash = physical.rfind('/');
      const std::string entry_folder = slash == 0 ? std::string("/") : physical.substr(0, slash);
      const std::string name = physical.substr(slash + 1);
      // The blocks' folder under its own path, or under another where it is mounted too.
      const bool same_folder = entry_folder == folder;
      const bool mounted = !same_folder && identified && known[i].anchored &&
                           known[i].anchor == folder_identity && known[i].rest == name;
      std::uint64_t age = 0;
      if (!(same_folder || mounted) || !block_age(blocks, name, age)) continue;
      const std::string block = blocks.prefix + name.substr(name_part(blocks.prefix).size());
      Relation relation = Relation::MOUNT;
      if (same_folder) {
        Known block_known;
        block_known.physical = physical;
        block_known.lexical = physical_path(block, false);
        relation = relate(known[i], block_known);
      }
      return overlap_message(entry.use == Use::WRITE ? entry.path : block, entry.label,
                             block_label(age, blocks.label), false, relation) +
             causes(entry, nullptr);
    }
  }
  return std::string();
}
