// The network's centerline import and read-back: a channel given as geographic points, or laid
// through one point of the grid, every refusal leaving the channel and the pillars as they were,
// elevations kept or taken from the ground, and the channel handed back in the geographic frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Centerline.hpp"
#include "Channel.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "SeedGenerator.hpp"

namespace {

// The small ground (30 × 20 nodes 10 m apart, margins of 6 cells, flow along +x) located at the
// geographic (1000, 2000) with the reference elevation 50 m, tilted down the flow 0.01 m per
// column, with its pseudo-topography.
std::unique_ptr<NetworkRig> located_rig()
{
  auto rig = std::make_unique<NetworkRig>(domain_grid(10, 10, 30, 20, 1000, 2000, 50));
  rig->params().setParam(KEY_CHNL_MARGIN, 2);
  rig->init();
  rig->shape([](int i, int) { return -0.01 * i; });
  rig->network.compute_pseudo_topo();
  return rig;
}

constexpr double X0 = 1000;  // the domain's geographic location (m)
constexpr double Y0 = 2000;
constexpr double Z0 = 50;    // its reference elevation (m)

// A plan position (x, y) (m).
using XY = std::pair<double, double>;

// A centerline of the geographic points of the relative positions (x, y), with elevations z
// (relative) when z is not 1e30.
Centerline centerline_of(std::vector<XY> const& rel, double z = QV_UNKNOWN_REAL_VALUE)
{
  Centerline c;
  for (XY const& p : rel)
    c.add(p.first + X0, p.second + Y0, z == QV_UNKNOWN_REAL_VALUE ? z : z + Z0, {});
  return c;
}

// The straight centerline across the domain along y = 100 m: its ends off the grid.
const std::vector<XY> across_domain = {{-100, 100}, {150, 100}, {400, 100}};

// The error lines of capture.
std::vector<std::string> errors(TraceCapture const& capture)
{
  std::vector<std::string> found;
  for (std::string const& l : capture.lines())
    if (l.rfind("##  ERROR  ## : ", 0) == 0) found.push_back(l);
  return found;
}

// Plan positions and elevations of c's points.
std::vector<Point3D> points3(Channel const& c)
{
  std::vector<Point3D> v;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    v.emplace_back(p->getX(), p->getY(), p->getZ());
  return v;
}

bool same_points(std::vector<Point3D> const& a, std::vector<Point3D> const& b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k]) || a[k].get_elevation() != b[k].get_elevation()) return false;
  }
  return true;
}

}  // namespace

TEST(NetworkCenterline, LoadsACenterlineAcrossTheDomain)
{
  auto rig = located_rig();
  OpenNetwork& n = rig->network;
  n.nb_avulsion(4);
  ASSERT_TRUE(n.load_centerline(centerline_of(across_domain), false));
  ASSERT_NE(n.channel(), nullptr);
  // Trimmed to the border lines x = −60 and x = 350 (relative), an end beyond its line by at most
  // a segment (1.5 half-widths, 22.5 m); its geometry from the parameters, the statistics
  // restarted.
  const double first = n.channel()->first_point()->getX();
  const double last = n.channel()->last_point()->getX();
  EXPECT_LE(first, -60.0);
  EXPECT_GT(first, -82.5);
  EXPECT_GE(last, 350.0);
  EXPECT_LT(last, 372.5);
  EXPECT_EQ(n.channel()->width(), 30.0);
  EXPECT_EQ(n.nb_avulsion(), 0);
  for (ChannelPoint const* p = n.channel()->first_point(); p != nullptr; p = p->next())
    EXPECT_NEAR(p->getY(), 100.0, 1e-9);
}

TEST(NetworkCenterline, ElevationsKeptOrTakenFromTheGround)
{
  // Kept from a centerline with elevations: every point at 7 m (relative), resampled points
  // included. Without elevations, keep_elevations or not, the ground's: the same channel twice.
  auto kept = located_rig();
  ASSERT_TRUE(kept->network.load_centerline(centerline_of(across_domain, 7.0), true));
  for (Point3D const& p : points3(*kept->network.channel())) EXPECT_EQ(p.get_elevation(), 7.0);

  auto ignored = located_rig();
  ASSERT_TRUE(ignored->network.load_centerline(centerline_of(across_domain, 7.0), false));
  auto flat = located_rig();
  ASSERT_TRUE(flat->network.load_centerline(centerline_of(across_domain), true));
  auto plain = located_rig();
  ASSERT_TRUE(plain->network.load_centerline(centerline_of(across_domain), false));
  const std::vector<Point3D> ground = points3(*plain->network.channel());
  EXPECT_TRUE(same_points(points3(*ignored->network.channel()), ground));
  EXPECT_TRUE(same_points(points3(*flat->network.channel()), ground));
  // The ground under the middle point (150, 100): node (15, 10) at −0.15 m.
  bool found = false;
  for (Point3D const& p : ground) {
    if (p.get_abscissa() == 150.0) {
      EXPECT_DOUBLE_EQ(p.get_elevation(), -0.15);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(NetworkCenterline, RefusalsLeaveTheChannelAsItWas)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<XY> points;
    std::string error;
    // A course the set-up would refuse throws its limit, whose text begins with error, and
    // traces nothing; the others trace error, and answer false.
    bool thrown = false;
  };
  // The refusals of the course itself speak of the keys that shape it, after "driven by ".
  const std::string course = "channel course at iteration 0: ";
  const std::string beyond = " would keep 1 once resampled to points at least 7.5 m apart, fewer "
                             "than the 3 a channel needs: the channel lies ";
  const Case cases[] = {
      {"two points", {{-100, 100}, {400, 100}}, "Not enough points in the Centerline!"},
      {"first point on a node of the grid", {{0, 100}, {150, 100}, {400, 100}},
       "Centerline beginning is inside the domain!"},
      // (286, 100) rounds to node (29, 10), the last column.
      {"last point on the grid", {{-100, 100}, {150, 100}, {286, 100}},
       "Centerline ending is inside the domain!"},
      {"a coordinate not a number", {{-100, 100}, {150, nan}, {400, 100}},
       "Centerline point 1 is out of range!"},
      {"an infinite coordinate", {{-100, 100}, {150, 100}, {inf, 100}},
       "Centerline point 2 is out of range!"},
      // 1e300 m is a node index far beyond an int: refused before any conversion.
      {"a node index beyond an int", {{-1e300, 100}, {150, 100}, {400, 100}},
       "Centerline point 0 is out of range!"},
      // Regression: the courses below were taken, the current channel abandoned, then the set-up
      // threw and left a channel of one point, or of no length, that broke every later run.
      // Wholly upstream of the upstream border line (x = −60 m), 100 km off: the trimming takes
      // the points one by one down to the last, at x = −99600 m, 99540 m from the line.
      {"100 km upstream",
       {{-100000, 100}, {-99900, 110}, {-99800, 120}, {-99700, 130}, {-99600, 140}},
       course + "1 points over 0 m" + beyond + "99540 m upstream of the upstream border line, "
                "whose trimming of its ends takes its points one by one; driven by ",
       true},
      // Four points at one place, 440 m upstream of the line: three are left, over 0 m.
      {"four points at one place", {{-500, 100}, {-500, 100}, {-500, 100}, {-500, 100}},
       course + "3 points over 0 m would keep 2 once resampled to points at least 7.5 m apart, "
                "fewer than the 3 a channel needs: the channel lies 440 m upstream of the "
                "upstream border line, whose trimming of its ends takes its points one by one; "
                "driven by ",
       true},
  };
  for (Case const& c : cases) {
    auto rig = located_rig();
    OpenNetwork& n = rig->network;
    ASSERT_TRUE(n.load_centerline(centerline_of(across_domain), false));
    Channel const* before = n.channel();
    const std::vector<Point3D> points = points3(*before);
    const std::string records = pillar_piles(rig->domain);
    rig->tracer().setTraceLevel(TL_ERROR);
    TraceCapture capture(rig->tracer());
    if (c.thrown) {
      std::string limit;
      try {
        n.load_centerline(centerline_of(c.points), false);
      } catch (RecordLimit const& e) {
        limit = e.what();
      }
      EXPECT_EQ(limit.rfind(c.error, 0), 0u) << c.name << ": " << limit;
      EXPECT_TRUE(errors(capture).empty()) << c.name;
    } else {
      EXPECT_FALSE(n.load_centerline(centerline_of(c.points), false)) << c.name;
      EXPECT_EQ(errors(capture), std::vector<std::string>{"##  ERROR  ## : " + c.error + "\n"})
          << c.name;
    }
    EXPECT_EQ(n.channel(), before) << c.name;
    // The stream is where the pseudo-topography of the load leaves it (as on a rig that only
    // computes it; fewer than 3 points are refused before it): the course tried took no draw.
    auto same = located_rig();
    ASSERT_TRUE(same->network.load_centerline(centerline_of(across_domain), false));
    if (c.points.size() >= 3) same->network.compute_pseudo_topo();
    SeedGenerator drawn(rig->domain.seed_generator);
    SeedGenerator expected(same->domain.seed_generator);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn.get_next(), expected.get_next()) << c.name;
    EXPECT_TRUE(same_points(points3(*n.channel()), points)) << c.name;
    EXPECT_TRUE(pillar_piles(rig->domain) == records) << c.name;
  }
}

// The install of a channel whose set-up fails once the current channel is given up (which the
// load's trial course does not foresee when the abandonment changes the ground): the failure goes
// on to the caller, and the network is left without a channel, never with the refused one.
TEST(NetworkCenterline, InstallThatFailsLeavesNoChannel)
{
  auto rig = located_rig();
  OpenNetwork& n = rig->network;
  ASSERT_TRUE(n.load_centerline(centerline_of(across_domain), false));
  const std::vector<Point3D> far = {{-100000, 100, 0}, {-99900, 100, 0}, {-99800, 100, 0}};
  EXPECT_THROW(n.install_channel(std::make_unique<Channel>(&rig->domain.calculator, far)),
               RecordLimit);
  EXPECT_EQ(n.channel(), nullptr);
  // The next load lays a channel of its own.
  EXPECT_TRUE(n.load_centerline(centerline_of(across_domain), false));
  ASSERT_NE(n.channel(), nullptr);
  EXPECT_GE(n.channel()->number_of_points(), 3);
}

// A load tries the course on a channel of its own before it installs it. The trial must leave
// no trace: the channel laid, its deposits and the stream after it are those of an install that
// skips the trial. The ends stop just off the grid, where their completions search courses (and
// draw) to the margins.
TEST(NetworkCenterline, TrialCourseLeavesTheInstallAsWithoutIt)
{
  const std::vector<XY> short_of_margins = {{-6, 100}, {140, 115}, {295, 100}};
  // Every message, the steepest-path searches' debug lines included.
  auto verbose = [](NetworkRig& rig) {
    rig.tracer().setTraceLevel(TL_ALL);
    rig.tracer().setTraceConstruct(true);
  };
  auto loaded = located_rig();
  ASSERT_TRUE(loaded->network.load_centerline(centerline_of(across_domain), false));
  verbose(*loaded);
  std::vector<std::string> load_lines;
  {
    TraceCapture capture(loaded->tracer());
    ASSERT_TRUE(loaded->network.load_centerline(centerline_of(short_of_margins, 0), true));
    load_lines = capture.lines();
  }
  auto installed = located_rig();
  ASSERT_TRUE(installed->network.load_centerline(centerline_of(across_domain), false));
  verbose(*installed);
  TraceCapture capture(installed->tracer());
  installed->network.compute_pseudo_topo();
  std::vector<Point3D> points;
  for (XY const& p : short_of_margins) points.emplace_back(p.first, p.second, 0);
  installed->network.install_channel(
      std::make_unique<Channel>(&installed->domain.calculator, points));
  EXPECT_GT(capture.lines().size(), 10u);
  EXPECT_EQ(load_lines, capture.lines());
  ASSERT_NE(loaded->network.channel(), nullptr);
  ASSERT_NE(installed->network.channel(), nullptr);
  // Completed: more points than given, out to the margins.
  EXPECT_GT(loaded->network.channel()->number_of_points(), 10);
  EXPECT_TRUE(same_points(points3(*loaded->network.channel()),
                          points3(*installed->network.channel())));
  EXPECT_TRUE(pillar_piles(loaded->domain) == pillar_piles(installed->domain));
  SeedGenerator drawn(loaded->domain.seed_generator);
  SeedGenerator expected(installed->domain.seed_generator);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn.get_next(), expected.get_next());
}

TEST(NetworkCenterline, ThreePointsWithEndsOffTheGridAccepted)
{
  // The ends just off the grid: (−6, 100) rounds to node (−1, 10), (295, 100) to (30, 10).
  auto rig = located_rig();
  EXPECT_TRUE(rig->network.load_centerline(centerline_of({{-6, 100}, {150, 100}, {295, 100}}),
                                           false));
}

TEST(NetworkCenterline, LoadFromAPointLaysTheChannelThroughIt)
{
  auto rig = located_rig();
  OpenNetwork& n = rig->network;
  ASSERT_TRUE(n.load_centerline(Point2D(X0 + 150, Y0 + 100)));
  ASSERT_NE(n.channel(), nullptr);
  // Completed to both border lines, through the point.
  EXPECT_NEAR(n.channel()->first_point()->getX(), -60.0, 15.0);
  EXPECT_NEAR(n.channel()->last_point()->getX(), 350.0, 15.0);
  bool through = false;
  for (Point3D const& p : points3(*n.channel()))
    through = through || (p.get_abscissa() == 150.0 && p.get_ordinate() == 100.0);
  EXPECT_TRUE(through);
}

TEST(NetworkCenterline, LoadFromAPointRefusals)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    XY point;  // relative
    bool unerodible;
    std::string error;
  };
  const Case cases[] = {
      {"off the grid", {-20, 100}, false, "Centerline point is not inside the domain!"},
      {"not a number", {nan, 100}, false, "Centerline point is not inside the domain!"},
      {"beyond an int", {150, 1e300}, false, "Centerline point is not inside the domain!"},
      // No course can leave an unerodible ground: neither end can be completed.
      {"nowhere to go", {150, 100}, true, "Cannot create the centerline from the given point!"},
  };
  for (Case const& c : cases) {
    auto rig = located_rig();
    OpenNetwork& n = rig->network;
    ASSERT_TRUE(n.load_centerline(centerline_of(across_domain), false));
    if (c.unerodible) {
      for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i)
          rig->domain.getObject(i, j).erodibility_profile({0.0}, QV_UNKNOWN_REAL_VALUE, 0);
    }
    Channel const* before = n.channel();
    const std::vector<Point3D> points = points3(*before);
    const std::string records = pillar_piles(rig->domain);
    rig->tracer().setTraceLevel(TL_ERROR);
    TraceCapture capture(rig->tracer());
    EXPECT_FALSE(n.load_centerline(Point2D(c.point.first + X0, c.point.second + Y0))) << c.name;
    EXPECT_EQ(errors(capture), std::vector<std::string>{"##  ERROR  ## : " + c.error + "\n"})
        << c.name;
    // Regression: a completion that fails no longer leaves the network without its channel.
    EXPECT_EQ(n.channel(), before) << c.name;
    EXPECT_TRUE(same_points(points3(*n.channel()), points)) << c.name;
    EXPECT_TRUE(pillar_piles(rig->domain) == records) << c.name;
  }
}

TEST(NetworkCenterline, NothingWithoutAChannel)
{
  auto rig = located_rig();
  Centerline c = centerline_of({{1, 2}});
  EXPECT_FALSE(rig->network.get_centerline(c));
  EXPECT_EQ(c.size(), 1);
  EMap map;
  EXPECT_FALSE(rig->network.get_emap_from_centerline(map, 1.0, 1.0, 1.0));
  EXPECT_EQ(map.getNx(), EMap().getNx());
}

TEST(NetworkCenterline, ReadBackAppendsGeographicPoints)
{
  auto rig = located_rig();
  OpenNetwork& n = rig->network;
  ASSERT_TRUE(n.load_centerline(centerline_of(across_domain, 7.0), true));
  const std::vector<Point3D> points = points3(*n.channel());
  Centerline c;
  c.add(1.0, 2.0, 3.0, {});
  ASSERT_TRUE(n.get_centerline(c));
  ASSERT_EQ(c.size(), static_cast<QV_int>(points.size() + 1));
  EXPECT_TRUE(c.has_elevations());
  const Point3D held = c.get_at(0);
  EXPECT_EQ(held.get_abscissa(), 1.0);
  EXPECT_EQ(held.get_elevation(), 3.0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point3D p = c.get_at(static_cast<QV_int>(k + 1));
    EXPECT_DOUBLE_EQ(p.get_abscissa(), points[k].get_abscissa() + X0) << k;
    EXPECT_DOUBLE_EQ(p.get_ordinate(), points[k].get_ordinate() + Y0) << k;
    // Geographic elevation: 7 m relative + 50 m.
    EXPECT_DOUBLE_EQ(p.get_elevation(), 57.0) << k;
  }

  // Round trip: the channel read back, loaded again with its elevations, is the same channel.
  Centerline again;
  ASSERT_TRUE(n.get_centerline(again));
  auto other = located_rig();
  ASSERT_TRUE(other->network.load_centerline(again, true));
  const std::vector<Point3D> reloaded = points3(*other->network.channel());
  ASSERT_EQ(reloaded.size(), points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    EXPECT_NEAR(reloaded[k].get_abscissa(), points[k].get_abscissa(), 1e-9) << k;
    EXPECT_NEAR(reloaded[k].get_ordinate(), points[k].get_ordinate(), 1e-9) << k;
    EXPECT_EQ(reloaded[k].get_elevation(), 7.0) << k;
  }

  // The erodibility map along the channel.
  EMap map;
  EXPECT_TRUE(n.get_emap_from_centerline(map, 1.0, 1.0, 1.0));
}
