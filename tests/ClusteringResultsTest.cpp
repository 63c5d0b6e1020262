// ClusteringResults: the record of the clustering of wells, its reset, copy and description.
#include <gtest/gtest.h>

#include "ClusteringResults.hpp"

// The record is filled between two checks of the empty state, so reset has to undo real contents.
TEST(ClusteringResults, StartsWithNothingAskedAndResetsToIt)
{
  ClusteringResults r;
  EXPECT_EQ(r._nb_intervals, 2147483647);
  EXPECT_TRUE(r._distances.empty() && r._sizes.empty() && r._bottoms.empty() && r._tops.empty());
  EXPECT_EQ(r.description(), "Interval Number = 2147483647");

  // The vectors hold two entries while the count is 3; description still says 3, so it follows
  // _nb_intervals, not the vector sizes.
  r._nb_intervals = 3;
  r._distances = {0.5, 2};
  r._sizes = {60, 40};
  r._bottoms = {0, 60};
  r._tops = {60, 100};
  EXPECT_EQ(r.description(), "Interval Number = 3");
  // Copied before the reset, so that shared storage would show up as emptied vectors.
  const ClusteringResults copy(r);
  EXPECT_EQ(copy._nb_intervals, 3);
  EXPECT_EQ(copy._distances, r._distances);
  EXPECT_EQ(copy._sizes, r._sizes);
  EXPECT_EQ(copy._bottoms, r._bottoms);
  EXPECT_EQ(copy._tops, r._tops);

  r.reset();
  EXPECT_EQ(r._nb_intervals, 2147483647);
  EXPECT_TRUE(r._distances.empty() && r._sizes.empty() && r._bottoms.empty() && r._tops.empty());
  EXPECT_EQ(copy._sizes, (std::vector<int>{60, 40}));  // the copy owns its vectors
}
