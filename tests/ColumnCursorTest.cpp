#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ColumnCursor.hpp"
#include "Fixtures.hpp"
#include "WellUnit.hpp"

namespace {

// A view of a column that stores the top of each layer (m), as a core does: the cursor takes each
// bottom from the top below it, never from the stored values.
class Tops {
public:
  explicit Tops(std::vector<double> const& tops) : _tops(&tops) {}
  std::size_t size() const { return _tops->size(); }
  double const& layer(std::size_t k) const { return (*_tops)[k]; }
  double top(std::size_t k, double /*bottom*/) const { return (*_tops)[k]; }

private:
  std::vector<double> const* _tops;
};

}  // namespace

TEST(ColumnCursor, StackedLayersFromTheBottomUp)
{
  // Bricks of 1.5, 0.25 and 2 m on a base at 10 m: [10, 11.5], [11.5, 11.75], [11.75, 13.75].
  const std::vector<WellUnit> bricks = {{facies_of(FACIES_CL_ID, 14), 1.5, 1u},
                                        {facies_of(FACIES_OB_ID, 3), 0.25, 2u},
                                        {facies_of(FACIES_PB_ID, 11), 2.0, 3u}};
  ColumnCursor<StackedLayers<WellUnit>> cursor(StackedLayers<WellUnit>(bricks), 10);
  struct Step {
    double bottom, top;
    unsigned iteration;
  };
  const Step steps[] = {{10, 11.5, 1u}, {11.5, 11.75, 2u}, {11.75, 13.75, 3u}};
  for (std::size_t k = 0; k < 3; ++k) {
    if (k > 0) {
      EXPECT_TRUE(cursor.next()) << k;
    }
    EXPECT_EQ(cursor.index(), k);
    EXPECT_EQ(cursor.bottom(), steps[k].bottom) << k;
    EXPECT_EQ(cursor.top(), steps[k].top) << k;
    EXPECT_EQ(cursor.current().iteration(), steps[k].iteration) << k;
    EXPECT_EQ(cursor.has_next(), k < 2) << k;
    EXPECT_FALSE(cursor.spent()) << k;
  }
  // Past the last layer nothing moves and the cursor is spent.
  EXPECT_FALSE(cursor.next());
  EXPECT_TRUE(cursor.spent());
  EXPECT_EQ(cursor.index(), 2u);
  EXPECT_EQ(cursor.bottom(), 11.75);
  EXPECT_EQ(cursor.top(), 13.75);
}

TEST(ColumnCursor, ViewThatStoresTopsGivesBottomsFromTheLayerBelow)
{
  // Tops 2, 3.5, 7 over a base at 1: [1, 2], [2, 3.5], [3.5, 7].
  const std::vector<double> tops = {2, 3.5, 7};
  ColumnCursor<Tops> cursor(Tops(tops), 1);
  EXPECT_EQ(cursor.bottom(), 1);
  EXPECT_EQ(cursor.top(), 2);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(cursor.bottom(), 2);
  EXPECT_EQ(cursor.top(), 3.5);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(cursor.bottom(), 3.5);
  EXPECT_EQ(cursor.top(), 7);
  EXPECT_EQ(cursor.current(), 7);
  EXPECT_FALSE(cursor.has_next());

  // A single layer: spent at the first step.
  const std::vector<double> one = {4};
  ColumnCursor<Tops> single(Tops(one), 0);
  EXPECT_FALSE(single.has_next());
  EXPECT_FALSE(single.next());
  EXPECT_TRUE(single.spent());
  EXPECT_EQ(single.top(), 4);
}
