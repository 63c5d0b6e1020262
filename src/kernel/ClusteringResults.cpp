/*
 * Resets a clustering result to its default-constructed state and words its interval count.
 */
#include "ClusteringResults.hpp"

void ClusteringResults::reset() { *this = ClusteringResults(); }

std::string ClusteringResults::description() const
{
  return "Interval Number = " + std::to_string(_nb_intervals);
}
