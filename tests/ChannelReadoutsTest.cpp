// Read-outs of the centerline: points by index and their refusals, perturbations and positions,
// bank outlines, section meshes (none below two samples), vertical profiles along a line, the
// nearest points of queries and the local extrema of the velocity perturbation.
#include <gtest/gtest.h>

#include <list>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"

namespace {

// Points (10·k, 0, 2 + 2·k), half-width 5, normals (0, 1), channel mean depth 1.5.
std::unique_ptr<OpenChannel> rising(MeanderCalculator const& calc, int n)
{
  std::vector<Point3D> v;
  for (int k = 0; k < n; ++k) v.emplace_back(10.0 * k, 0, 2 + 2.0 * k);
  auto c = std::make_unique<OpenChannel>(&calc, v);
  c->_hw = 5;
  c->_hmean = 1.5;
  return c;
}

}  // namespace

TEST(Channel, PointByIndex)
{
  DomainServices sv;
  auto c = rising(sv.calculator, 5);
  struct Row {
    int idx;
    int rank;  // 0-based
  };
  for (Row const& row : {Row{0, 0}, Row{2, 2}, Row{4, 4}, Row{-1, 4}, Row{-2, 3}, Row{-5, 0}})
    EXPECT_EQ(c->get_point(row.idx), point_at(*c, row.rank)) << row.idx;
  EXPECT_TRUE(ThrowsInvariant([&] { c->get_point(5); }, "idx < nb_cp",
                              channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { c->get_point(-6); }, "-idx <= nb_cp",
                              channel_source));
  Channel empty(&sv.calculator);
  EXPECT_TRUE(ThrowsInvariant([&] { empty.get_point(0); }, "idx < nb_cp",
                              channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { empty.get_point(-1); }, "-idx <= nb_cp",
                              channel_source));
}

TEST(Channel, PerturbationsPositionsAndBanks)
{
  DomainServices sv;
  auto c = rising(sv.calculator, 2);
  c->first_point()->flow().u1(0.3);
  c->last_point()->flow().u1(-0.2);
  c->last_point()->normal(Vector2D(0.6, 0.8));
  std::vector<double> u = {9, 9, 9};  // emptied first
  c->velocity_perturbations(u);
  EXPECT_EQ(u, (std::vector<double>{0.3, -0.2}));
  std::vector<double> xy = {9};
  c->vertices(xy);
  EXPECT_EQ(xy, (std::vector<double>{0, 0, 10, 0}));
  // Left bank P + 5·N, right bank P − 5·N: (0, 5), (0, −5); (13, 4), (7, −4).
  std::vector<Point2D> banks = {Point2D(1, 1)};
  c->border_vertices_2D(banks);
  ASSERT_EQ(banks.size(), 4u);
  ExpectPoint(banks[0], 0, 5, 1e-12, "left of 0");
  ExpectPoint(banks[1], 0, -5, 1e-12, "right of 0");
  ExpectPoint(banks[2], 13, 4, 1e-12, "left of 1");
  ExpectPoint(banks[3], 7, -4, 1e-12, "right of 1");
  std::vector<double> flat = {1};
  c->border_vertices_2D(flat);
  const std::vector<double> expected = {0, 5, 0, -5, 13, 4, 7, -4};
  ASSERT_EQ(flat.size(), expected.size());
  for (std::size_t k = 0; k < flat.size(); ++k) EXPECT_NEAR(flat[k], expected[k], 1e-12) << k;
}

TEST(Channel, SectionMeshAcrossEveryPoint)
{
  // n = 3 samples from the right bank to the left, step 2·5/2 = 5, scale 10. Point 0 (z 2, mean
  // depth 2): banks at depth 0, the centre at 1.5·2 = 3: (0, −5, 20), (0, 0, −10), (0, 5, 20).
  // Point 1 (z 4, mean depth −1: the channel's 1.5): centre 2.25: (10, −5, 40), (10, 0, 17.5),
  // (10, 5, 40).
  DomainServices sv;
  auto c = rising(sv.calculator, 2);
  c->first_point()->hmean(2);
  c->last_point()->hmean(-1);
  std::vector<double> mesh;
  c->border_vertices_3D(3, mesh, 10);
  const std::vector<double> expected = {0,  -5, 20, 0,  0, -10,  0,  5, 20,
                                        10, -5, 40, 10, 0, 17.5, 10, 5, 40};
  ASSERT_EQ(mesh.size(), expected.size());
  for (std::size_t k = 0; k < mesh.size(); ++k) EXPECT_NEAR(mesh[k], expected[k], 1e-12) << k;
  // Fewer than two samples have no step between them: nothing (and no division by 0).
  for (int n : {1, 0, -3}) {
    mesh = {1, 2};
    c->border_vertices_3D(n, mesh, 10);
    EXPECT_TRUE(mesh.empty()) << n;
  }
}

TEST(Channel, ProfileAlongALine)
{
  // Points (0, 0, 2), (10, 0, 4), (20, 0, 6); the line x = 12 from y = −8 to 8 in 5 samples.
  // Each sample's nearest point is (10, 0), beyond which the sample lies (t = 12/10 > 1): the
  // segment after it, t = 0.2, R = (12, 0), zc = 4.4. Depth 1.5·1.5·(1 − (|y|/5)²): 2.25 at
  // y = 0, 2.25·0.36 = 0.81 at |y| = 4, 0 beyond the banks. Shift 1, scale 2: bank level
  // (4.4 + 1)·2 = 10.8.
  DomainServices sv;
  auto c = rising(sv.calculator, 3);
  std::vector<double> profile = {7};
  c->section_vertices_2D(Point2D(12, -8), Point2D(12, 8), 5, profile, 2, 1);
  const std::vector<double> expected = {12, -8, 10.8, 10.8, 12, -4, 10.8, 10.8 - 2 * 0.81,
                                        12, 0,  10.8, 10.8 - 2 * 2.25, 12, 4, 10.8,
                                        10.8 - 2 * 0.81, 12, 8, 10.8, 10.8};
  ASSERT_EQ(profile.size(), expected.size());
  for (std::size_t k = 0; k < profile.size(); ++k)
    EXPECT_NEAR(profile[k], expected[k], 1e-12) << k;
  // Near the first point: the segment (first, first), t = 0: zc = 2 at R = (0, 0); the sample
  // (−1, 0) is 1 m from the centerline: 2.25·(1 − 0.04) = 2.16 deep.
  c->section_vertices_2D(Point2D(-1, 0), Point2D(-1, 0), 2, profile, 1, 0);
  ASSERT_EQ(profile.size(), 8u);
  EXPECT_NEAR(profile[2], 2, 1e-12);
  EXPECT_NEAR(profile[3], 2 - 2.16, 1e-12);
  // Fewer than two samples, or no channel: nothing.
  c->section_vertices_2D(Point2D(12, -8), Point2D(12, 8), 1, profile, 2, 1);
  EXPECT_TRUE(profile.empty());
  Channel empty(&sv.calculator);
  profile = {1};
  empty.section_vertices_2D(Point2D(12, -8), Point2D(12, 8), 5, profile, 2, 1);
  EXPECT_TRUE(profile.empty());
}

TEST(Channel, NearestPointsOfQueries)
{
  DomainServices sv;
  auto c = rising(sv.calculator, 3);
  ChannelPoint const* marker = c->last_point();
  // (1, 1): point 0 at √2; (5, 0): points 0 and 1 at 5, the earlier kept; (9, 0): an entry
  // already nearer (0.5) than any point stays.
  const std::vector<Point2D> queries = {Point2D(1, 1), Point2D(5, 0), Point2D(9, 0)};
  std::vector<std::pair<double, ChannelPoint const*>> nearest = {
      {1e30, nullptr}, {1e30, nullptr}, {0.5, marker}};
  c->find_nearest(queries, nearest);
  EXPECT_NEAR(nearest[0].first, std::sqrt(2.0), 1e-12);
  EXPECT_EQ(nearest[0].second, c->first_point());
  EXPECT_EQ(nearest[1].first, 5);
  EXPECT_EQ(nearest[1].second, c->first_point());
  EXPECT_EQ(nearest[2].first, 0.5);
  EXPECT_EQ(nearest[2].second, marker);
  // Fewer entries than queries: only the entries given are updated.
  std::vector<std::pair<double, ChannelPoint const*>> one = {{1e30, nullptr}};
  c->find_nearest(queries, one);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].second, c->first_point());
  // An empty channel changes nothing.
  Channel empty(&sv.calculator);
  empty.find_nearest(queries, one);
  EXPECT_EQ(one[0].second, c->first_point());
}

TEST(Channel, ExtremaOfThePerturbation)
{
  struct Row {
    const char* name;
    std::vector<double> u1;
    std::vector<int> listed;  // ranks of the points listed, in order
  };
  const std::vector<Row> rows = {
      {"+, −, +: the middle once", {1, -1, 1}, {1}},
      {"a plateau: neither", {0, 1, 1, 0}, {}},
      {"a maximum and a minimum", {0, 1, 0, -1, 0}, {1, 3}},
      {"monotonic: none", {0, 1, 2, 3}, {}},
      {"two points: none", {1, -1}, {}},
  };
  DomainServices sv;
  for (Row const& row : rows) {
    auto c = rising(sv.calculator, static_cast<int>(row.u1.size()));
    int k = 0;
    for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next(), ++k)
      p->flow().u1(row.u1[static_cast<std::size_t>(k)]);
    std::list<std::pair<double, ChannelPoint*>> loci = {{9, nullptr}};
    c->maximum_velocity_perturbation_loci(loci);
    ASSERT_EQ(loci.size(), row.listed.size()) << row.name;
    auto it = loci.begin();
    for (int rank : row.listed) {
      EXPECT_EQ(it->second, point_at(*c, rank)) << row.name;
      EXPECT_EQ(it->first, row.u1[static_cast<std::size_t>(rank)]) << row.name;
      ++it;
    }
  }
  Channel empty(&sv.calculator);
  std::list<std::pair<double, ChannelPoint*>> loci = {{9, nullptr}};
  empty.maximum_velocity_perturbation_loci(loci);
  EXPECT_TRUE(loci.empty());
}
