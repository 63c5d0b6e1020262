#pragma once
// SnapshotFiles: the names of the files of a simulation directory, the one table that the
// simulator's save and load (SimulatorPersistence.cpp, SimulatorWellFiles.cpp) and the batch's
// list of the files it writes and reads (NewJournalFile::files) take them from. Each file lies in
// the directory, its path being the directory's text, "/" and the name.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

struct SnapshotFiles {
  static constexpr char PARAMS[] = "params.txt";        // every parameter
  static constexpr char WELLS[] = "wells.txt";          // the list of the wells
  static constexpr char BLOCK[] = "simu.dat";           // the pillars
  static constexpr char EMAP[] = "emap.txt";            // the erodibility
  static constexpr char CENTERLINE[] = "centerline.txt";  // with a channel only
  static constexpr char TECTO[] = "tecto.txt";          // with a tectonic map only
  static constexpr char ZUL[] = "zul.txt";              // with an upper limit only
  static constexpr char DYNAMIC[] = "dyparams.txt";     // the dynamic parameters, written last
  // Every file a save may write, in the order above, besides the wells' files.
  static constexpr char const* FIXED[] = {PARAMS, WELLS, BLOCK, EMAP,
                                          CENTERLINE, TECTO, ZUL, DYNAMIC};
  // The files written only when the simulation has what they hold, in the order above.
  static constexpr char const* OPTIONAL[] = {CENTERLINE, TECTO, ZUL};
  // The ending of each well's binary file, named after the well.
  static constexpr char WELL_SUFFIX[] = ".dat";
  // Why an empty directory text is refused by the operations that make paths of it: it names no
  // folder, and the paths "/<name>" would be the file system's root's.
  static constexpr char NO_FOLDER_NAME[] = "no folder name";

  static std::string well_file(std::string const& well) { return well + WELL_SUFFIX; }
  // Whether name is one of OPTIONAL.
  static bool is_optional(std::string const& name)
  {
    return std::find(std::begin(OPTIONAL), std::end(OPTIONAL), name) != std::end(OPTIONAL);
  }
  // Every file a save of a simulation holding wells may write: FIXED, then each well's file.
  static std::vector<std::string> names(std::vector<std::string> const& wells)
  {
    std::vector<std::string> all(std::begin(FIXED), std::end(FIXED));
    for (std::string const& well : wells) all.push_back(well_file(well));
    return all;
  }
};
