#pragma once
// ClusteringResults: the intervals into which the clustering of wells
// (MeanderCalculator::units_from_wells) cuts the vertical range of a set of wells, with the
// distance of every merge.
//
// A plain record copied by value: no base class, no virtual operation, owns its vectors, borrows
// nothing. Fields, in this order (elevations in m, geographic):
//   _nb_intervals  on entry to units_from_wells, the number of intervals asked for (2147483647:
//                  none); on return, the number recorded (2147483647 when none was);
//   _distances     the distance of every merge, in merge order;
//   _sizes         per interval, bottom one first, its number of curve levels;
//   _bottoms       per interval, its bottom elevation;
//   _tops          per interval, its top elevation.
// Nothing fails.

#include <string>
#include <vector>

#include "QvConstants.hpp"
#include "QvTypes.hpp"

class ClusteringResults {
public:
  // No interval asked for, empty vectors.
  ClusteringResults() = default;
  ClusteringResults(ClusteringResults const&) = default;
  ClusteringResults& operator=(ClusteringResults const&) = default;

  // Back to the state after construction.
  void reset();
  // "Interval Number = " and _nb_intervals in decimal.
  std::string description() const;

  int _nb_intervals = QV_UNKNOWN_INT_VALUE;
  RealList _distances;
  std::vector<int> _sizes;
  RealList _bottoms;
  RealList _tops;
};
