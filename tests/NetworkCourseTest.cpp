// The network's new courses: the steepest-path search turned into a chain of channel points
// (downstream, upstream, meeting the channel, failing), the connection of a course with its
// loci and bypassed reach, the bilinear look-ups of elevation and erodibility, the trace of the
// loci and the pseudo-topography.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "Simulator.hpp"
#include "SnapshotContainer.hpp"
#include "SystemMemory.hpp"
#include "iTracer.hpp"

namespace {

// The points of the chain that starts at head, as (x, y, z).
std::vector<Point3D> chain_points(ChannelPoint const* head)
{
  std::vector<Point3D> v;
  for (ChannelPoint const* p = head; p != nullptr; p = p->next())
    v.emplace_back(p->getX(), p->getY(), p->getZ());
  return v;
}

// Deletes the chain that starts at head.
void delete_chain(ChannelPoint* head)
{
  while (head != nullptr) {
    ChannelPoint* next = head->next();
    delete head;
    head = next;
  }
}

TEST(NetworkCourse, DownstreamCourseStartsAtTheStartPosition)
{
  auto small = NetworkRig::small_tilted();
  NetworkRig& rig = *small;
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  Grid2D<ChannelPoint*>& route = rig.network.route_grid(nullptr);
  ChannelPoint* head = rig.network.find_new_course(Point2D(52, 101), Point2D(5, 10),
                                                   Point2D(6, 10), join, error, route, nullptr,
                                                   false);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(error, STEEP_OK);
  EXPECT_EQ(join, nullptr);
  const std::vector<Point3D> v = chain_points(head);
  // The head at the start position with node (5, 10)'s topography, −0.05 m; then one point per
  // node, 10 m apart, each at its node's topography, down to beyond the margin edge (x > 350).
  EXPECT_EQ(v[0], Point3D(52, 101, -0.05));
  ASSERT_GT(v.size(), 2u);
  EXPECT_EQ(v[1].get_abscissa(), 60.0);
  for (std::size_t k = 1; k < v.size(); ++k) {
    const int i = static_cast<int>(v[k].get_abscissa() / 10);
    const int j = static_cast<int>(v[k].get_ordinate() / 10);
    EXPECT_EQ(v[k].get_abscissa(), i * 10.0) << k;
    EXPECT_EQ(v[k].get_elevation(),
              rig.domain.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE,
                                               QV_MAX_INT_VALUE, true))
        << k;
  }
  EXPECT_GT(v.back().get_abscissa(), 350.0);
  // Every point knows its predecessor: the chain runs downstream from the head.
  EXPECT_EQ(head->prev(), nullptr);
  EXPECT_EQ(head->next()->prev(), head);
  delete_chain(head);
}

TEST(NetworkCourse, UpstreamCourseEndsAtTheStartPosition)
{
  auto small = NetworkRig::small_tilted();
  NetworkRig& rig = *small;
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  Channel target(&rig.domain.calculator);
  ChannelPoint* head =
      rig.network.find_new_course(Point2D(52, 101), Point2D(5, 10), Point2D(4, 10), join, error,
                                  rig.network.route_grid(nullptr), &target, true);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(error, STEEP_OK);
  const std::vector<Point3D> v = chain_points(head);
  EXPECT_EQ(v.back(), Point3D(52, 101, -0.05));
  EXPECT_LT(v.front().get_abscissa(), -60.0);  // beyond the upstream margin edge
  EXPECT_EQ(v[v.size() - 2].get_abscissa(), 40.0);
  // The target holds a copy of the course.
  EXPECT_EQ(target.number_of_points(), static_cast<int>(v.size()));
  EXPECT_NE(target.first_point(), head);
  EXPECT_EQ(chain_points(target.first_point()), v);
  delete_chain(head);
}

TEST(NetworkCourse, CourseMeetingTheChannelStopsShortOfIt)
{
  auto small = NetworkRig::small_tilted();
  NetworkRig& rig = *small;
  // A channel across the whole domain and its margins at x = 150 (nodes of column 15).
  std::vector<Point3D> wall;
  for (int j = -6; j < 26; ++j) wall.emplace_back(150, 10.0 * j, 0);
  Channel channel(&rig.domain.calculator, wall);
  Grid2D<ChannelPoint*>& route = rig.network.route_grid(&channel);
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  ChannelPoint* head = rig.network.find_new_course(Point2D(50, 100), Point2D(5, 10),
                                                   Point2D(6, 10), join, error, route, nullptr,
                                                   false);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(error, STEEP_CUTOFF);
  ASSERT_NE(join, nullptr);
  EXPECT_EQ(join->getX(), 150.0);
  EXPECT_EQ(channel.index(join) > 0, true);
  const std::vector<Point3D> v = chain_points(head);
  EXPECT_EQ(v.back().get_abscissa(), 140.0);  // the node before the channel's column
  delete_chain(head);
}

// A search's storage counts against the run's memory budget before it grows. The small ground
// and its margins: (30 + 2·6) × (20 + 2·6) = 42 × 32 = 1344 nodes, 8 B of route grid and 1 B of
// marks each: G = 12096 B = 11.8 KiB; the path's room for 2·30 + 20 = 80 nodes of 16 B: P = 1280
// B; the course's points, one per node and the start's: C = n·sizeof(ChannelPoint), n the points
// of the course found without a budget. The probe tells nothing, so what the budget admitted
// stays counted: a budget of G − 1 refuses the grids, G + P − 1 the path, G + P + C − 1 the
// points, each with the search's size, what the run would need and the keys; with G + P + C the
// course is the one found without a budget. (Regression: a levee breach's search past the limit
// ended the run on "Not enough memory (std::bad_alloc)", with no size, limit or key.)
TEST(NetworkCourse, ASearchBeyondTheBudgetStopsTheRun)
{
  const double G = 1344.0 * 9;
  const double P = 80.0 * 16;
  ASSERT_EQ(sizeof(Domain::SteepestPath::value_type), 16u);
  ASSERT_EQ(sizeof(ChannelPoint*), 8u);
  auto course = [](NetworkRig& rig) {
    ChannelPoint* join = nullptr;
    SteepestError error = STEEP_UNKNOWN;
    Grid2D<ChannelPoint*>& route = rig.network.route_grid(nullptr);
    ChannelPoint* head = rig.network.find_new_course(Point2D(52, 101), Point2D(5, 10),
                                                     Point2D(6, 10), join, error, route, nullptr,
                                                     false);
    const std::vector<Point3D> points = chain_points(head);
    delete_chain(head);
    return points;
  };
  const std::vector<Point3D> unbounded = course(*NetworkRig::small_tilted());
  ASSERT_GT(unbounded.size(), 2u);
  ASSERT_LT(unbounded.size(), 80u);  // the path keeps within its room
  const double C = static_cast<double>(unbounded.size() * sizeof(ChannelPoint));
  auto budgeted = [](double budget) {
    auto rig = NetworkRig::small_tilted();
    const auto bytes = static_cast<std::uint64_t>(budget);
    rig->domain.memory_budget(SystemMemory::Budget{true, bytes, bytes, 0, "a test limit"},
                              [] { return SystemMemory::InUse{}; });
    return rig;
  };
  const std::string search =
      "steepest-path search over 42 x 32 nodes of 10 m x 10 m (the domain with its margins), ";
  {
    // 12096 B = 11.8125 KiB against 12095 B = 11.81152 KiB: both read 11.8, 11.81 and 11.812
    // KiB, told apart in bytes.
    auto rig = budgeted(G - 1);
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { course(*rig); },
        search + "its route grid and visited marks, take 11.8 KiB: the run would need up to "
                 "12096 B, more than the 12095 B it may take (a test limit of 11.8 KiB less 0 B in "
                 "use at initialisation); driven by " +
            channel_length_keys(&rig->params())));
  }
  struct Case {
    double budget;
    char const* part;
    double bytes;
  };
  const Case cases[] = {{G + P - 1, "the nodes of its path", P},
                        {G + P + C - 1, "the points of its course", C}};
  double held = G;
  for (Case const& c : cases) {
    auto rig = budgeted(c.budget);
    const auto figures = SystemMemory::in_units_apart(held + c.bytes, c.budget);
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { course(*rig); },
        search + c.part + ", take " + SystemMemory::in_units(c.bytes) +
            ": the run would need up to " + figures.first + ", more than the " + figures.second +
            " it may take (a test limit of " + SystemMemory::in_units(c.budget) +
            " less 0 B in use at initialisation); driven by " +
            channel_length_keys(&rig->params())))
        << c.part;
    held += c.bytes;
  }
  EXPECT_EQ(course(*budgeted(G + P + C)), unbounded);
}

TEST(NetworkCourse, FailedSearchGivesNoCourse)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(walled);
  rig.network.compute_pseudo_topo();
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  Channel target(&rig.domain.calculator);
  EXPECT_EQ(rig.network.find_new_course(Point2D(50, 100), Point2D(5, 10), Point2D(6, 10), join,
                                        error, rig.network.route_grid(nullptr), &target, false),
            nullptr);
  EXPECT_EQ(error, STEEP_TRAP);
  EXPECT_EQ(join, nullptr);
  // The target had taken a copy of the partial course before the failure was known.
  EXPECT_GT(target.number_of_points(), 0);
}

TEST(NetworkCourse, NodesNoIntHoldsGiveNoCourse)
{
  // Regression: a channel thrown far off the grid (a damaged snapshot's elevations) handed nodes
  // such as −8.56e156 to the search, converted to int unchecked (undefined behaviour). Each node
  // coordinate beyond the int range, or not a number, gives no course, STEEP_OUT_EXT, no search
  // made and the target emptied; 2147483647 and −2147483648 themselves are ints.
  struct Case {
    const char* name;
    Point2D start_node, next_node;
    bool searched;
  };
  const Case cases[] = {
      {"start i far below", Point2D(-8.56e156, 10), Point2D(6, 10), false},
      {"start j far above", Point2D(5, 3e9), Point2D(6, 10), false},
      {"next i just beyond", Point2D(5, 10), Point2D(2147483648.0, 10), false},
      {"next j not a number", Point2D(5, 10), Point2D(6, not_a_number), false},
      {"ints at the range's ends", Point2D(2147483647.0, 10), Point2D(-2147483648.0, 10), true},
  };
  for (Case const& c : cases) {
    auto small = NetworkRig::small_tilted();
    NetworkRig& rig = *small;
    ChannelPoint* join = nullptr;
    SteepestError error = STEEP_UNKNOWN;
    Channel target(&rig.domain.calculator);
    ChannelPoint* head = rig.network.find_new_course(Point2D(52, 101), c.start_node, c.next_node,
                                                     join, error, rig.network.route_grid(nullptr),
                                                     &target, false);
    EXPECT_EQ(head, nullptr) << c.name;
    if (c.searched) {
      EXPECT_NE(error, STEEP_OUT_EXT) << c.name;  // the search itself refuses these nodes
    } else {
      EXPECT_EQ(error, STEEP_OUT_EXT) << c.name;
      EXPECT_EQ(target.number_of_points(), 0) << c.name;
    }
    EXPECT_EQ(join, nullptr) << c.name;
  }
}

TEST(NetworkCourse, SnapshotOfHugeElevationsRunsWithoutAnUnsoundConversion)
{
  // Regression input of the snapshot fuzz target (read from the shared regression folder, beside
  // the external data): a 20 × 20 simulation whose simu.dat holds huge finite elevations
  // (−3.9e202, 3.4e277). Loaded and launched for 5 iterations as the fuzz target does, its
  // channel's completion handed find_new_course the node −8.56e156, which it converted to int:
  // undefined behaviour, which the sanitizer build reports (float-cast-overflow) and stops on.
  // Whatever the load and the run answer, they answer: a refused load or a run that ends with a
  // status and, for an error, a message. Run in a bounded child: a damaged state must not hang.
  const std::filesystem::path input = std::filesystem::path(TARVO_EXT_DATA_DIR).parent_path() /
                                      "regress" / "fuzz_snapshot-float-to-int.bin";
  if (!std::filesystem::is_regular_file(input)) GTEST_SKIP() << input << " is absent";
  ScratchDir dir;
  for (auto const& [name, bytes] : snapshot_container::split(read_file(input.string())))
    write_text(dir, name, bytes);
  const std::string outcome = run_bounded([&] {
    Simulator simulator;
    simulator.getTracer()->setTraceLevel(TL_NONE);
    if (!simulator.load(dir.path(""))) return "refused: " + simulator.getLastMessage();
    const int status = simulator.launch(5);
    return "launch " + std::to_string(status) + ": " + simulator.getLastMessage();
  });
  EXPECT_TRUE(outcome.rfind("refused: ", 0) == 0 || outcome.rfind("launch ", 0) == 0) << outcome;
  if (outcome.rfind("launch 1: ", 0) == 0 || outcome.rfind("refused: ", 0) == 0) {
    EXPECT_GT(outcome.size(), std::string("launch 1: ").size()) << outcome;
  }
}

TEST(NetworkCourse, SearchDebugLine)
{
  auto small = NetworkRig::small_tilted();
  NetworkRig& rig = *small;
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceAvuls(true);
  TraceCapture capture(rig.tracer());
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  delete_chain(rig.network.find_new_course(Point2D(50, 100), Point2D(5, 10), Point2D(4, 10), join,
                                           error, rig.network.route_grid(nullptr), nullptr,
                                           true));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines()[0],
            "    Debug     :      Finding increasing steepest path from [5 10] => [4 10]...\n");
}

// A straight channel of n points 10 m apart along y = 100 from x = 0, width 30 and maximum
// depth 3 m (within the spacing rule, so the set-up keeps every point).
std::unique_ptr<OpenChannel> course_straight_channel(NetworkRig& rig, int n)
{
  std::vector<Point3D> v;
  for (int k = 0; k < n; ++k) v.emplace_back(10.0 * k, 100, 0);
  return channel_on(rig.domain.calculator, v, 3, 30, 375, 0.001);
}

TEST(NetworkCourse, ConnectSplicesTheCourse)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  auto channel = course_straight_channel(rig, 20);
  // The course leaves at the breach (point 3) and rejoins at point 12.
  ChannelPoint* breach = point_at(*channel, 3);
  ChannelPoint* join = point_at(*channel, 12);
  std::vector<double> vols = rig.params().getSedVolumes();
  ChannelPoint* head = nullptr;
  ChannelPoint* last = nullptr;
  for (double x : {40.0, 70.0, 100.0}) {
    last = new ChannelPoint(&rig.domain.calculator, vols, 30, Point3D(x, 130, 0), last, nullptr);
    if (head == nullptr) head = last;
  }
  Network::Loci loci = {{0.5, breach},
                        {0.4, point_at(*channel, 6)},
                        {0.3, point_at(*channel, 11)},
                        {0.2, join},
                        {0.1, point_at(*channel, 17)}};
  ChannelPoint* kept_join = join;
  ChannelPoint* kept_17 = point_at(*channel, 17);
  const std::string downstream_before = binary_record(rig.domain.getObject(15, 10));
  rig.network.iteration(5);  // later than the piles' age 0: the fill may cut into them
  rig.network.connect(channel.get(), head, loci, join);

  // Upstream reach 0..2, the course, then 12..19.
  std::vector<Point2D> expected;
  for (int k = 0; k < 3; ++k) expected.emplace_back(10.0 * k, 100);
  for (double x : {40.0, 70.0, 100.0}) expected.emplace_back(x, 130);
  for (int k = 12; k < 20; ++k) expected.emplace_back(10.0 * k, 100);
  EXPECT_EQ(positions(*channel), expected);
  EXPECT_EQ(channel->number_of_points(), 14);
  EXPECT_EQ(channel->last_point()->getX(), 190.0);
  // The entries from the breach up to join are gone; join's and those beyond stay.
  ASSERT_EQ(loci.size(), 2u);
  EXPECT_EQ(loci.front().second, kept_join);
  EXPECT_EQ(loci.back().second, kept_17);
  // The bypassed reach x = 30 to 110 was abandoned as a plugged oxbow: node (5, 10), an empty
  // pile at −0.05 m under it, 20 m from the breach, is cut to the bed (3 m below the channel at
  // 0 m) and filled to the channel's water surface with sand plug (a fraction exp(−3·20/40) of
  // the depth: the oxbow's plug zones are half its length of 80 m each) and mud plug; the kept
  // reach lays nothing.
  DepositionSet const& bypassed = rig.domain.getObject(5, 10);
  EXPECT_NEAR(bypassed.getZTopRel(), 0.0, 0.01);
  EXPECT_NEAR(bypassed.getZBotRel(), -3.0, 0.01);
  EXPECT_EQ(bypassed.water_depth(), 0.0);
  double sand = 0;
  double mud = 0;
  for (DepositionUnit const& u : bypassed._units) {
    if (u.facies().family() == FACIES_SP_ID) sand += u.thick_code() * 0.01;
    if (u.facies().family() == FACIES_MP_ID) mud += u.thick_code() * 0.01;
  }
  EXPECT_NEAR(sand, 3 * std::exp(-1.5), 0.02);  // 0.669 m
  EXPECT_NEAR(sand + mud, 3.0, 0.02);
  EXPECT_EQ(binary_record(rig.domain.getObject(15, 10)), downstream_before);
}

// A join at the first point (no caller makes one) divides nothing off: the channel keeps its
// points before the breach and takes the course, without appending itself to itself.
TEST(NetworkCourse, ConnectAtTheFirstPoint)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  auto channel = course_straight_channel(rig, 8);
  std::vector<double> vols = rig.params().getSedVolumes();
  ChannelPoint* head = new ChannelPoint(&rig.domain.calculator, vols, 30, Point3D(35, 130, 0),
                                        nullptr, nullptr);
  Network::Loci loci = {{0.5, point_at(*channel, 3)}, {0.2, point_at(*channel, 6)}};
  rig.network.connect(channel.get(), head, loci, channel->first_point());
  EXPECT_EQ(positions(*channel),
            (std::vector<Point2D>{Point2D(0, 100), Point2D(10, 100), Point2D(20, 100),
                                  Point2D(35, 130)}));
  EXPECT_TRUE(loci.empty());
}

TEST(NetworkCourse, ConnectWithoutJoinThrows)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  auto channel = course_straight_channel(rig, 6);
  Network::Loci loci = {{0.5, point_at(*channel, 2)}};
  EXPECT_TRUE(ThrowsInvariant([&] { rig.network.connect(channel.get(), nullptr, loci, nullptr); },
                              "join != NULL", network_source));
  EXPECT_EQ(channel->number_of_points(), 6);
  EXPECT_EQ(loci.size(), 1u);
}

// The ground of the look-ups: node (i, j) at 0.1·i + 0.01·j m, erodibility i + 2·j + 1.
class LookUps : public ::testing::Test {
protected:
  void SetUp() override
  {
    rig = NetworkRig::small();
    rig->shape([](int i, int j) { return 0.1 * i + 0.01 * j; });
    for (int j = 0; j < 20; ++j)
      for (int i = 0; i < 30; ++i)
        rig->domain.getObject(i, j).erodibility_profile({i + 2.0 * j + 1}, QV_UNKNOWN_REAL_VALUE,
                                                        0);
    rig->domain.erod_max(4);
    rig->domain.compute_border_zmin();
    rig->domain.compute_border_zmax();
  }
  std::unique_ptr<NetworkRig> rig;
};

TEST_F(LookUps, BilinearElevation)
{
  Network const& n = rig->network;
  rig->domain.getObject(3, 4).water_depth(0.5);
  struct Case {
    char const* name;
    Point2D p;
    double z;
  };
  const Case cases[] = {
      // On node (3, 4): its top 0.34 plus its water 0.5.
      {"node with water", Point2D(30, 40), 0.84},
      {"node", Point2D(50, 70), 0.57},  // 0.5 + 0.07
      // Centre of cell (5, 7): mean of 0.57, 0.67, 0.68, 0.58 = 0.625.
      {"cell centre", Point2D(55, 75), 0.625},
      // fx = 0.25, fy = 0.5 in cell (5, 7): 0.5 + 0.025 + 0.07 + 0.005 = 0.6.
      {"inside a cell", Point2D(52.5, 75), 0.6},
  };
  for (Case const& c : cases) EXPECT_NEAR(n.get_bilinear_elevation(c.p), c.z, 1e-12) << c.name;
  // Off the grid: the extrapolated corners, interpolated the same way.
  const Point2D outside(-23, 47);  // cell (−3, 4), fx = 0.7, fy = 0.7
  auto z = [&](int i, int j) {
    return rig->domain.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE,
                                             QV_MAX_INT_VALUE, true);
  };
  const double expected = 0.3 * 0.3 * z(-3, 4) + 0.7 * 0.3 * z(-2, 4) + 0.7 * 0.7 * z(-2, 5) +
                          0.3 * 0.7 * z(-3, 5);
  EXPECT_NEAR(n.get_bilinear_elevation(outside), expected, 1e-12);
}

TEST_F(LookUps, BilinearOfAPositionBeyondTheIntNodesThrows)
{
  // Regression: the cell of a position far off the grid (1e12 lags away, or not a number) was
  // converted to int unchecked. Such a position has no four nodes: the clear invariant text. The
  // last cell the ints reach, (2147483646, 0) at x = 2147483646.5·10, still interpolates.
  Network const& n = rig->network;
  const Point2D far_positions[] = {Point2D(1e13, 50), Point2D(50, -1e13),
                                   Point2D(not_a_number, 50), Point2D(21474836470.0, 5)};
  for (Point2D const& p : far_positions) {
    EXPECT_TRUE(ThrowsInvariant([&] { n.get_bilinear_elevation(p); },
                                "position within the int range of grid nodes",
        network_source))
        << p.get_abscissa() << ", " << p.get_ordinate();
    EXPECT_TRUE(ThrowsInvariant([&] { n.get_bilinear_erodibility_ratio(p); },
                                "position within the int range of grid nodes",
        network_source))
        << p.get_abscissa() << ", " << p.get_ordinate();
  }
  EXPECT_EQ(thrown_text([&] { n.get_bilinear_elevation(Point2D(21474836465.0, 5)); }), "");
}

TEST_F(LookUps, BilinearErodibilityRatio)
{
  Network const& n = rig->network;
  // Cell (1, 0): corners e(1, 0) = 2, e(2, 0) = 3, e(2, 1) = 5, e(1, 1) = 4; at fx = 0.25,
  // fy = 0.5: 0.375·2 + 0.125·3 + 0.125·5 + 0.375·4 = 3.25, over the largest erodibility 4.
  EXPECT_NEAR(n.get_bilinear_erodibility_ratio(Point2D(12.5, 5)), 3.25 / 4, 1e-12);
  EXPECT_NEAR(n.get_bilinear_erodibility_ratio(Point2D(10, 0)), 0.5, 1e-12);
  // Regression: a domain that erodes nowhere answers 0, not a division by zero.
  rig->domain.erod_max(0);
  EXPECT_EQ(n.get_bilinear_erodibility_ratio(Point2D(12.5, 5)), 0.0);
}

TEST_F(LookUps, WithoutDomain)
{
  const std::string before = pillar_records(rig->domain);
  rig->network.clear();
  EXPECT_EQ(rig->network.get_bilinear_elevation(Point2D(50, 70)), 0.0);
  EXPECT_EQ(rig->network.get_bilinear_erodibility_ratio(Point2D(50, 70)), 0.0);
  rig->network.compute_pseudo_topo();
  EXPECT_EQ(pillar_records(rig->domain), before);
}

TEST(NetworkCourse, PseudoTopographyOfChannelDepth)
{
  // Without a channel the amplitude is CHNL_MAX_DEPTH; the draws are the shared generator's.
  auto a = NetworkRig::small();
  auto b = NetworkRig::small();
  a->shape(tilted);
  b->shape(tilted);
  a->params().setParam(KEY_CHNL_MAX_DEPTH, 4.5);
  a->network.compute_pseudo_topo();
  b->domain.compute_pseudo_topo(4.5, &b->uniform);
  EXPECT_EQ(pillar_records(a->domain), pillar_records(b->domain));
}

TEST(NetworkCourse, TraceArray)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = *small;
  ChannelPoint p(Point3D(10, 20.5, 0));
  ChannelPoint q(Point3D(-3.25, 1e6, 0));
  TraceCapture capture(rig.tracer());
  rig.tracer().setTraceLevel(TL_ALL);
  rig.network.trace_array({}, "Loci");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"              : Loci\n"});
  capture.clear();
  rig.network.trace_array({{0.5, &p}, {-1.234567e-5, &q}}, "Maxima");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"              : Maxima\n",
                                      "              :   max=0.5 <=> {10, 20.5}\n",
                                      "              :   max=-1.23457e-05 <=> {-3.25, 1e+06}\n"}));
  EXPECT_EQ(capture.levels()[0], TL_ALL);
  capture.clear();
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.network.trace_array({{0.5, &p}}, "Maxima");
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
