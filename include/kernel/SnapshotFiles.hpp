#pragma once
// SnapshotFiles: the names of the files of a simulation directory (Simulator::save and
// Simulator::load), for those that must know them without a simulator: the batch's list of the
// files it writes and reads (NewJournalFile::files). Each lies in the directory, its path being
// the directory's text, "/" and the name.
//
// A table of constants only; SimulatorTest checks that a save writes no other name.

#include <string>

struct SnapshotFiles {
  // Every file a save may write (the last four only when there is a channel, a tectonic map, an
  // upper limit; dyparams.txt last), besides the wells' files.
  static constexpr char const* FIXED[] = {"params.txt", "wells.txt",      "simu.dat",
                                          "emap.txt",   "centerline.txt", "tecto.txt",
                                          "zul.txt",    "dyparams.txt"};
  // The ending of each well's binary file, named after the well.
  static constexpr char WELL_SUFFIX[] = ".dat";

  static std::string well_file(std::string const& well) { return well + WELL_SUFFIX; }
};
