// Two exports of the simulated block that are neither grids nor snapshots: the deposit points of
// an age as a points-set file, and the histogram of the sand-body thicknesses of all pillars as a
// proportion file.
//
// Notation: H the thickness of the thickest sand body over all pillars (m; a run of consecutive
// sand samples, channel lag to crevasse splay I); c the class size (m); n the number of levels.
#include "Simulator.hpp"

#include <algorithm>
#include <cmath>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "Histogram.hpp"
#include "Network.hpp"
#include "OutDataFile.hpp"
#include "PointsSet.hpp"
#include "StagedFiles.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// The smallest class size (m) a histogram takes, given or derived.
constexpr double min_class_size = QV_EPSILON;
// The largest number of levels, given or derived: a tiny class over a thick sand body (1e-6 m
// over 100 m asks 10^8) would otherwise size the table without bound.
constexpr double max_levels = 1000000;
// The same, as the messages write it ("1000000", not "1e+06").
constexpr int max_levels_shown = static_cast<int>(max_levels);

}  // namespace

bool Simulator::savePointsSet(std::string const& file, unsigned int age) const
{
  if (!ready(true)) return false;
  _network->printout("Save points set");
  PointsSet set;
  if (!_domain->get_points_set(set, age)) {
    trace_message(_tracer.get(), TL_ERROR, "Cannot retrieve points set");
    return false;
  }
  if (!set.write(file, "Points Set")) {
    trace_message(_tracer.get(), TL_ERROR,
                  "Cannot write points set into file " + file + set.last_error());
    return false;
  }
  return true;
}

// Checks in this order: the arguments (before the readiness test, so that they are reported
// before init too), readiness, then on H: a derived class size c = H / n below 1e-6 (no sand), a
// class size above H, a derived n = ⌈H / c⌉ of 0 or above 1,000,000. Then n levels of c from 0.
bool Simulator::saveHistogram(std::string const& file, double class_size, int nb_levels) const
{
  iTracer const* tracer = _tracer.get();
  const bool size_given = class_size != QV_UNKNOWN_REAL_VALUE;
  const bool levels_given = nb_levels != QV_UNKNOWN_INT_VALUE;
  const std::string wrong_size = "Wrong class size for histogram calculation";
  const std::string wrong_levels = "Wrong number of levels for histogram calculation";
  if (!size_given && !levels_given) {
    trace_message(tracer, TL_ERROR,
                  "Either class size or number of levels is required for histogram calculation");
    return false;
  }
  if (size_given && !(class_size >= min_class_size)) {
    trace_parts(tracer, TL_ERROR, wrong_size, ": ", class_size, " m given, below ",
                min_class_size, " m");
    return false;
  }
  if (levels_given && !(nb_levels > 0 && nb_levels <= max_levels)) {
    trace_parts(tracer, TL_ERROR, wrong_levels, ": ", nb_levels, " given, out of [1, ",
                max_levels_shown, "]");
    return false;
  }
  if (!ready(true)) return false;

  CoreList cores;
  if (!getVCollections(cores, QV_MIN_INT_VALUE, QV_MIN_INT_VALUE, QV_MAX_INT_VALUE,
                       QV_MAX_INT_VALUE, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE))
    return false;
  double h = QV_MIN_REAL_VALUE;
  for (Core& core : cores) {
    core.concatenate(COMP_SAND);
    core.clean_attributes(COMP_SAND);
    h = std::max(h, core.max_height(COMP_SAND));
  }

  // c = H / n when only n is given (a real division); below 1e-6 there is no sand to class.
  if (!size_given) class_size = h / nb_levels;
  if (!(class_size >= min_class_size)) {
    trace_parts(tracer, TL_ERROR, wrong_size, ": the thickest sand body (", h, " m) in ",
                nb_levels, " levels gives classes of ", class_size, " m, below ", min_class_size,
                " m");
    return false;
  }
  if (class_size > h) {
    trace_parts(tracer, TL_ERROR, "Class size for histogram calculation is too high! ",
                class_size, " m is above the thickest sand body (", h, " m)");
    return false;
  }
  // n = ⌈H / c⌉ when only c is given, bounded before it becomes an int.
  if (!levels_given) {
    const double levels = std::ceil(h / class_size);
    if (!(levels > 0 && levels <= max_levels)) {
      trace_parts(tracer, TL_ERROR, wrong_levels, ": classes of ", class_size,
                  " m over the thickest sand body (", h, " m) make ",
                  static_cast<long long>(levels), " levels, more than ", max_levels_shown);
      return false;
    }
    nb_levels = static_cast<int>(levels);
  }

  Histogram histogram(true, 1);
  histogram.initialize({"PB"}, cores, nb_levels, class_size, 0.0, h);
  // A file that did not open or was not written completely is no histogram: the earlier file
  // stays.
  std::vector<std::string> failure;
  if (histogram.save(file, failure)) return true;
  for (std::string const& line : failure) trace_message(tracer, TL_ERROR, line);
  return false;
}
