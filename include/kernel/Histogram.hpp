#pragma once
// Histogram: a proportion table (Proportion) whose levels are classes of sample height, from
// _min upwards (0 for every user), each dz = (_max − _min) / _nl thick.
//
// Two modes, chosen at construction:
//   exceedance  for each attribute text, the fraction of its sand samples (facies ids 1 to 4) at
//               least as thick as the upper bound of the class, divided by the number of texts;
//               the unavailable column holds (1 − Σ fractions) / number of texts. With one text
//               (PB after Core::clean_attributes) the attribute and sand columns are the
//               exceedance curve of sand-body thickness. The simulator's histogram output and the
//               inference from wells build this mode, as Histogram(true, 1).
//   count       the fraction of all samples whose height falls in the class (a height within
//               1e-6 m above a class's upper bound still falls in it); every counted sample adds 1
//               to every class: to its text in its own class, to unavailable in the others. A
//               sample higher than _max is counted but adds nothing.
// The sand flag of a value is the sample's facies (count mode), or the facies register's answer
// for the text (exceedance mode: ids 1 to 4 of a registered brief code; a text the register does
// not know is not sand).
//
// Owns its settings and the sorted heights of the last exceedance computation (_heights, by
// text); borrows nothing. Progress (Proportion::_progress, when set): count mode calls it with 1
// every _progress_step cores and honours false; exceedance mode calls it while gathering and
// sorting (answers ignored), then with 1 after each class, honouring false. A stop leaves the
// partial, unnormalised values.
//
// Choices where nothing is prescribed: in count mode a core without samples adds nothing; a
// normalisation by a count of 0 (no sample, no sand sample) leaves the table as computed.
//
// Failures: compute first checks that the level stores hold _nl entries ("_nl ==
// (QV_int)_punavailable.size() && _nl == (QV_int)_premoved.size() && _nl ==
// (QV_int)_psand.size()" failed at [src/kernel/Histogram.cpp, ...]); the Proportion operations it
// calls keep their own checks.
//
// Cost: count mode O(samples × classes); exceedance mode O(S log S + classes × texts) for S sand
// samples.

#include <map>
#include <string>
#include <vector>

#include "Proportion.hpp"

class Histogram : public Proportion {
public:
  // An empty table in the given mode; progress called every progress_step cores.
  Histogram(bool exceedance, int progress_step);
  Histogram(Histogram const&) = default;
  Histogram& operator=(Histogram const&) = default;
  ~Histogram() override = default;

  void compute(CoreList const& cl) override;

  bool exceedance() const { return _exceedance; }

  // Writes the table (titles, then proportions, without the optional columns) to file through a
  // temporary file renamed onto it once whole (StagedFiles::write_through), so that the earlier
  // file stays when the write fails. False then, with failure holding the lines to report: the
  // replacement's own reason when there is one ("Cannot replace file <file>: <reason>", "Cannot
  // create a temporary file beside <file>: <reason>"), then "Cannot save histogram into file
  // <file>" followed by ": <cause>" when the system gave one. failure is left alone on success.
  bool save(std::string const& file, std::vector<std::string>& failure) const;
  // The sand-sample heights of the last exceedance computation, sorted ascending, by text.
  std::map<std::string, RealList> const& heights() const { return _heights; }

private:
  void compute_counts(CoreList const& cl, double dz);
  void compute_exceedance(CoreList const& cl, double dz);
  bool _exceedance;
  int _progress_step;
  std::map<std::string, RealList> _heights;
};
