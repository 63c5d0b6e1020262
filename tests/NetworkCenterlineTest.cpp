// The network's centerline import and read-back: a channel given as geographic points, or laid
// through one point of the grid, every refusal leaving the channel and the pillars as they were,
// elevations kept or taken from the ground, and the channel handed back in the geographic frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "AddPlug.hpp"
#include "Centerline.hpp"
#include "Channel.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "MassBalance.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "SeedGenerator.hpp"
#include "Well.hpp"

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

  // Regression: an elevation that holds no value was kept: 1e30 (what a points set holds for a
  // point given without one) made a bed 1e30 m up, whose deposit the install refused once the
  // current channel was given up. Such a point (1e30, −1e30, an infinity, NaN) takes the ground
  // under it; the others keep theirs.
  const double none[] = {QV_UNKNOWN_REAL_VALUE, -QV_UNKNOWN_REAL_VALUE,
                         std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
  for (double z : none) {
    Centerline c;
    for (std::size_t k = 0; k < across_domain.size(); ++k)
      c.add(across_domain[k].first + X0, across_domain[k].second + Y0, k == 1 ? z : 7.0 + Z0, {});
    auto rig = located_rig();
    ASSERT_TRUE(rig->network.load_centerline(c, true)) << z;
    const std::vector<Point3D> points = points3(*rig->network.channel());
    bool ground_kept = false;
    for (Point3D const& p : points)
      if (p.get_abscissa() == 150.0) ground_kept = p.get_elevation() == -0.15;
    EXPECT_TRUE(ground_kept) << z;
    // The first point, trimmed to x = −70 m, lies between (−100, 7) and (150, −0.15):
    // 7 − 30 × 7.15 / 250 = 6.142 m.
    EXPECT_NEAR(points.front().get_elevation(), 6.142, 1e-9) << z;
  }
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
  // A course wholly beyond a border line: where it lies, and what to do; the keys as the rig's
  // parameters hold them (their node counts are the defaults, not the rig's grid).
  const std::string trimming = " border line, whose trimming of its ends would take its points "
                               "one by one; give the centerline in the grid's geographic frame; "
                               "driven by DOMAIN_OX 0, DOMAIN_OY 0, DOMAIN_DX 10, DOMAIN_DY 10, "
                               "DOMAIN_NX 251, DOMAIN_NY 201, DOMAIN_GRID_DIR 0, CHNL_MARGIN 2, "
                               "CHNL_WIDTH 30, CHNL_FLW_DIR 90";
  // A course wholly beside the grid, beyond the outer edge of a side margin: where it lies, and
  // what to do.
  const std::string beside = ", beyond the outer edge of the side margin, beside the grid, where "
                             "the channel would lay nothing on it; give the centerline in the "
                             "grid's geographic frame; driven by DOMAIN_OX 0, DOMAIN_OY 0, "
                             "DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 251, DOMAIN_NY 201, "
                             "DOMAIN_GRID_DIR 0, CHNL_MARGIN 2, CHNL_WIDTH 30, CHNL_FLW_DIR 90";
  // n points from x0 to x1 (m, relative) at y (100 m unless given), every other one 10 m aside.
  auto straight = [](int n, double x0, double x1, double y = 100) {
    std::vector<XY> points;
    for (int k = 0; k < n; ++k)
      points.emplace_back(x0 + (x1 - x0) * k / (n - 1), y + 10 * (k % 2));
    return points;
  };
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
      // threw and left a channel of one point, or of no length, that broke every later run; and
      // from 16 points on a course wholly beyond a line was taken, for the trimming stopped at
      // its 100 passes, and the next run stopped on it. Each is refused now, whatever its number
      // of points, before anything changes. The upstream border line lies at x = −60 m, the
      // downstream one at x = 350 m (6 cells of margin).
      // 5 points 100 km off, 4 segments of √(100² + 10²) = 100.499 m: 401.995 m, from
      // −60 + 100000 = 99940 m to −60 + 99600 = 99540 m from the line.
      {"100 km upstream",
       {{-100000, 100}, {-99900, 110}, {-99800, 120}, {-99700, 130}, {-99600, 140}},
       course + "5 points over 401.995 m: the centerline lies 99540 to 99940 m upstream of the "
                "upstream" + trimming,
       true},
      // 60 points over 6 km, 100 km off: 59 segments of √(101.695² + 10²) = 102.185 m,
      // 6028.94 m; from −60 + 106000 = 105940 m to −60 + 100000 = 99940 m from the line.
      {"60 points over 6 km, 100 km upstream", straight(60, -106000, -100000),
       course + "60 points over 6028.94 m: the centerline lies 99940 to 105940 m upstream of the "
                "upstream" + trimming,
       true},
      // The same 3 to 9 km past the downstream line, x = 3350 to 9350 m.
      {"60 points over 6 km past the downstream line", straight(60, 3350, 9350),
       course + "60 points over 6028.94 m: the centerline lies 3000 to 9000 m past the "
                "downstream" + trimming,
       true},
      // 200 points over 20 km: they were taken, and the runs went on with a channel 100 km from
      // the grid.
      {"200 points over 20 km, 100 km upstream", straight(200, -120000, -100000),
       course + "200 points over 20098.8 m: the centerline lies 99940 to 119940 m upstream of "
                "the upstream" + trimming,
       true},
      // Along the flow but beside the grid (a northing of another frame): the side margins'
      // outer edges lie at y = −60 m and y = 190 + 60 = 250 m, the flow's left towards +y. 60
      // points from x = −100 to 400 m, 59 segments of √((500 / 59)² + 10²) = 13.1079 m: 773.369 m,
      // at y = 100250 and 100260 m, 100000 to 100010 m left of the flow; at y = −1060 and −1050
      // m, −60 + 1060 = 1000 to 990 m right of it. They were taken, and the channel laid nothing
      // on the grid until an avulsion brought it back, its floods spreading over the span.
      {"60 points 100 km left of the flow", straight(60, -100, 400, 100250),
       course + "60 points over 773.369 m: the centerline lies 100000 to 100010 m left of the "
                "flow" + beside,
       true},
      {"60 points 1 km right of the flow", straight(60, -100, 400, -1060),
       course + "60 points over 773.369 m: the centerline lies 990 to 1000 m right of the flow" +
           beside,
       true},
      // Four points at one place, 440 m upstream of the line.
      {"four points at one place", {{-500, 100}, {-500, 100}, {-500, 100}, {-500, 100}},
       course + "4 points over 0 m: the centerline lies 440 m upstream of the upstream" + trimming,
       true},
      // A course of no length that lies on no side beyond a line: three points at one place in
      // the upstream margin, 20 m inside the line, its ends off the grid; the set-up refuses it.
      {"three points at one place in the margin", {{-40, 100}, {-40, 100}, {-40, 100}},
       course + "3 points over 0 m would keep 2 once resampled to points at least 7.5 m apart, "
                "fewer than the 3 a channel needs, and its ends reach no margin; driven by ",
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
      if (c.error.find("give the centerline") != std::string::npos) {
        EXPECT_EQ(limit, c.error) << c.name;
      } else {
        EXPECT_EQ(limit.rfind(c.error, 0), 0u) << c.name << ": " << limit;
      }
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

namespace {

// What a failed install must leave as it found it: the pillars, the well of a pillar under the
// channel (its honouring state and its link to the channel), the mass balance, the stream, the
// counters, the cutoff grid and the wet cells.
struct InstallWitness {
  explicit InstallWitness(NetworkRig& rig, Well const& well)
      : channel(rig.network.channel()), points(points3(*channel)), piles(pillar_piles(rig.domain)),
        honouring(well.honouring()), linked(well.channel_point()), balance(rig.domain.balance),
        stream(rig.domain.seed_generator), nb_cutoff(rig.network.nb_cutoff()),
        nb_avulsion(rig.network.nb_avulsion()), cutoff_grid(rig.network.cutoff_grid()),
        wet_cells(rig.network.wet_cells()), flags(visited_flags(rig.domain))
  {
  }
  // The visited flag of every pillar, in grid order ('1' up).
  static std::string visited_flags(Domain const& d)
  {
    std::string up;
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i) up += d.getObject(i, j).visited() ? '1' : '0';
    return up;
  }
  // The differences from what rig and well hold now, one line each ("" when none).
  std::string differences(NetworkRig& rig, Well const& well) const
  {
    std::string found;
    auto differs = [&found](bool same, char const* what) {
      if (!same) found += std::string(what) + "\n";
    };
    OpenNetwork& n = rig.network;
    differs(n.channel() == channel, "the channel");
    differs(n.channel() != nullptr && same_points(points3(*n.channel()), points), "its points");
    differs(pillar_piles(rig.domain) == piles, "the pillars");
    const Well::Honouring h = well.honouring();
    differs(h.al == honouring.al && h.ab == honouring.ab && h.botab == honouring.botab &&
                h.topab == honouring.topab && h.zdom == honouring.zdom &&
                h.wet == honouring.wet,
            "the well's honouring");
    differs(well.channel_point() == linked && linked->well() == &well, "the well's link");
    bool same_balance = true;
    for (int c = 0; c < MD_NB_CLASS_GR; ++c) {
      MassBalance const& b = rig.domain.balance;
      same_balance = same_balance && b.input(c) == balance.input(c) &&
                     b.available(c) == balance.available(c) &&
                     b.eroded(c) == balance.eroded(c) && b.deposited(c) == balance.deposited(c);
    }
    differs(same_balance, "the mass balance");
    SeedGenerator drawn(rig.domain.seed_generator);
    SeedGenerator expected(stream);
    bool same_stream = true;
    for (int k = 0; k < 3; ++k) same_stream = same_stream && drawn.get_next() == expected.get_next();
    differs(same_stream, "the stream");
    differs(n.nb_cutoff() == nb_cutoff && n.nb_avulsion() == nb_avulsion, "the counters");
    differs(n.cutoff_grid() == cutoff_grid, "the cutoff grid");
    differs(n.wet_cells().size() == wet_cells.size() &&
                std::equal(wet_cells.begin(), wet_cells.end(), n.wet_cells().begin(),
                           [](IPos const& a, IPos const& b) { return a.i == b.i && a.j == b.j; }),
            "the wet cells");
    differs(visited_flags(rig.domain) == flags, "the visited flags");
    return found;
  }

  Channel const* channel;
  std::vector<Point3D> points;
  std::string piles;
  Well::Honouring honouring;
  ChannelPoint const* linked;
  MassBalance balance;
  SeedGenerator stream;
  int nb_cutoff;
  int nb_avulsion;
  ChannelGrid const* cutoff_grid;
  std::vector<IPos> wet_cells;
  std::string flags;
};

// The located rig with the channel across the domain, and a well of 30 m of point bar from 20 m
// down on the pillar under its middle, node (15, 10), linked to the channel's point nearest to it.
// The counters set apart from 0.
struct WellUnderTheChannel {
  WellUnderTheChannel() : rig(located_rig()), well(&rig->params(), nullptr, nullptr)
  {
    OpenNetwork& n = rig->network;
    EXPECT_TRUE(n.load_centerline(centerline_of(across_domain), false));
    fill_well(well, "W", {{facies_of(FACIES_PB_ID, 11), 30}}, -20, Point2D(150, 100));
    rig->domain.getObject(15, 10).well(&well);
    ChannelPoint* nearest = n.channel()->first_point();
    for (ChannelPoint* p = nearest; p != nullptr; p = p->next())
      if (std::abs(p->getX() - 150) < std::abs(nearest->getX() - 150)) nearest = p;
    nearest->well(&well);
    well.link_channel_point(nearest);
    n.nb_cutoff(3);
    n.nb_avulsion(4);
  }
  std::unique_ptr<NetworkRig> rig;
  Well well;  // destroyed first: it unlinks its channel point
};

}  // namespace

// Regression: an install that failed once the current channel was given up left no channel, and
// the pillars changed: the abandoned channel's fill laid, and the new channel's cut half laid (a
// bed 1e20 m high deposits beyond what one deposit may lay). A host's next runs then started
// from that ground. Every failure now puts back what the install changed and goes on to the
// caller: the current channel, with its well still linked, and every pillar as before.
TEST(NetworkCenterline, AFailedInstallPutsEverythingBack)
{
  struct Case {
    const char* name;
    std::vector<Point3D> points;  // relative
    std::string limit;            // the beginning of the limit thrown
  };
  const Case cases[] = {
      // A course 100 km upstream (installed without the trial of a load): the set-up refuses it
      // after the abandonment of the current channel.
      {"a course the set-up refuses",
       {{-100000, 100, 0}, {-99900, 100, 0}, {-99800, 100, 0}},
       "channel course at iteration 0: 1 points over 0 m"},
      // A bed 1e20 m up: the sections deposit up to it, beyond the 100000 m of one deposit.
      {"a bed 1e20 m high", {{-100, 100, 1e20}, {150, 110, 1e20}, {400, 100, 1e20}},
       "channel deposit at node ("},
  };
  for (Case const& c : cases) {
    WellUnderTheChannel fixture;
    NetworkRig& rig = *fixture.rig;
    OpenNetwork& n = rig.network;
    // Flags a run leaves up between its walks, on every seventh pillar, under the channel too:
    // they stay up (regression: the roll-back cleared them, and a save wrote the change).
    for (int j = 0; j < rig.domain.getNbNodeY(); ++j)
      for (int i = 0; i < rig.domain.getNbNodeX(); ++i)
        if ((i + j * rig.domain.getNbNodeX()) % 7 == 0) rig.domain.getObject(i, j).visited(true);
    const InstallWitness before(rig, fixture.well);
    std::string limit;
    try {
      n.install_channel(std::make_unique<Channel>(&rig.domain.calculator, c.points));
    } catch (RecordLimit const& e) {
      limit = e.what();
    }
    EXPECT_EQ(limit.rfind(c.limit, 0), 0u) << c.name << ": " << limit;
    EXPECT_EQ(before.differences(rig, fixture.well), "") << c.name;
    // The network goes on: the next load lays a channel of its own.
    EXPECT_TRUE(n.load_centerline(centerline_of(across_domain), false)) << c.name;
    ASSERT_NE(n.channel(), nullptr) << c.name;
    EXPECT_GE(n.channel()->number_of_points(), 3) << c.name;
  }
}

// An install abandons a copy of the current channel and keeps the channel aside until the new one
// stands. It must lay what abandoning the channel itself, then setting up the new one, lays: the
// same pillars (the well's among them), channel, honouring and stream.
TEST(NetworkCenterline, InstallLaysWhatTheChannelsAbandonmentLays)
{
  const std::vector<Point3D> points = {{-100, 90, 0}, {140, 115, 0}, {400, 105, 0}};
  WellUnderTheChannel installed;
  WellUnderTheChannel by_hand;
  installed.rig->network.install_channel(
      std::make_unique<Channel>(&installed.rig->domain.calculator, points));
  OpenNetwork& n = by_hand.rig->network;
  n.clear_channel(AddPlug());
  n._ch = new Channel(&by_hand.rig->domain.calculator, points);
  n.channel_just_created();
  ASSERT_NE(installed.rig->network.channel(), nullptr);
  EXPECT_TRUE(same_points(points3(*installed.rig->network.channel()), points3(*n.channel())));
  const std::string piles = pillar_piles(installed.rig->domain);
  EXPECT_TRUE(piles == pillar_piles(by_hand.rig->domain));
  // The abandonment filled the old channel's bed: the pillars changed.
  EXPECT_FALSE(piles == pillar_piles(WellUnderTheChannel().rig->domain));
  const Well::Honouring a = installed.well.honouring();
  const Well::Honouring b = by_hand.well.honouring();
  EXPECT_TRUE(a.al == b.al && a.ab == b.ab && a.zdom == b.zdom && a.wet == b.wet);
  // Both wells were unlinked with the points of the channel given up.
  EXPECT_EQ(installed.well.channel_point(), nullptr);
  EXPECT_EQ(by_hand.well.channel_point(), nullptr);
  SeedGenerator drawn(installed.rig->domain.seed_generator);
  SeedGenerator expected(by_hand.rig->domain.seed_generator);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn.get_next(), expected.get_next());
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

// The limits of the refusals of a course wholly beyond a line or beside the grid. 20 points from
// 2 km upstream up to 1 m inside the upstream border line (x = −60 m) are taken, as before (the
// trimming takes the points beyond the line, the completion lays the rest of the course from the
// last one); the same up to 1 m beyond the line are refused, 1 to 1940 m upstream of it. 20
// points across the domain's length (x = −100 to 400 m, 19 segments of 500 / 19 m: 500 m) 1 m
// inside the outer edge of a side margin (y = 249 m, or −59 m) are taken, the same 1 m beyond it
// (y = 251 m, or −61 m) refused; so is a course partly beside the grid and partly on it.
TEST(NetworkCenterline, ACourseUpToTheBorderLineIsTakenAndOneBeyondItRefused)
{
  // n points from (x0, y0) to (x1, y1).
  auto line = [](int n, XY from, XY to) {
    std::vector<XY> points;
    for (int k = 0; k < n; ++k)
      points.emplace_back(from.first + (to.first - from.first) * k / (n - 1),
                          from.second + (to.second - from.second) * k / (n - 1));
    return points;
  };
  struct Case {
    const char* name;
    std::vector<XY> points;
    std::string refusal;  // the beginning of the limit thrown; "" when taken
  };
  const std::string course = "channel course at iteration 0: 20 points over ";
  std::vector<XY> partly = line(20, {-100, 100}, {400, 100});
  for (std::size_t k = 10; k < partly.size(); ++k) partly[k].second = 100250;
  const Case cases[] = {
      {"1 m inside the upstream border line", line(20, {-2000, 100}, {-59, 100}), ""},
      {"1 m beyond the upstream border line", line(20, {-2000, 100}, {-61, 100}),
       course + "1939 m: the centerline lies 1 to 1940 m upstream of the upstream border line"},
      {"1 m inside the left side margin's edge", line(20, {-100, 249}, {400, 249}), ""},
      {"1 m beyond the left side margin's edge", line(20, {-100, 251}, {400, 251}),
       course + "500 m: the centerline lies 1 m left of the flow, beyond the outer edge of the "
                "side margin"},
      {"1 m inside the right side margin's edge", line(20, {-100, -59}, {400, -59}), ""},
      {"1 m beyond the right side margin's edge", line(20, {-100, -61}, {400, -61}),
       course + "500 m: the centerline lies 1 m right of the flow, beyond the outer edge of the "
                "side margin"},
      {"half on the grid, half 100 km beside it", partly, ""},
  };
  for (Case const& c : cases) {
    auto rig = located_rig();
    OpenNetwork& n = rig->network;
    ASSERT_TRUE(n.load_centerline(centerline_of(across_domain), false));
    Channel const* before = n.channel();
    if (c.refusal.empty()) {
      EXPECT_TRUE(n.load_centerline(centerline_of(c.points), false)) << c.name;
      ASSERT_NE(n.channel(), nullptr) << c.name;
      EXPECT_NE(n.channel(), before) << c.name;
      EXPECT_GE(n.channel()->number_of_points(), 3) << c.name;
      // Across the domain to the downstream border line.
      EXPECT_GE(n.channel()->last_point()->getX(), 350.0) << c.name;
    } else {
      std::string limit;
      try {
        n.load_centerline(centerline_of(c.points), false);
      } catch (RecordLimit const& e) {
        limit = e.what();
      }
      EXPECT_EQ(limit.rfind(c.refusal, 0), 0u) << c.name << ": " << limit;
      EXPECT_EQ(n.channel(), before) << c.name;
    }
  }
}

// Where a margin is 0 cells (CHNL_MARGIN × CHNL_WIDTH below the lag), the border lines run along
// the grid's edge, where a channel's ends lie once trimmed: an end on that edge is off the domain.
// An end anywhere else on the grid, and on an edge whose margin is a cell or more, is inside. The
// grid: 30 × 20 nodes 10 m apart from (0, 0); the ends at nodes (i, j).
TEST(NetworkCenterline, AnEndOnTheEdgeOfAMarginOfNoCellIsOffTheDomain)
{
  const GridParams grid = domain_grid(10, 10, 30, 20);
  const std::string begins = "Centerline beginning is inside the domain!";
  const std::string ends = "Centerline ending is inside the domain!";
  struct Case {
    double mx, my;
    XY first, last;       // nodes
    std::string refusal;  // "" when taken
  };
  const Case cases[] = {
      // No cell along x: the first and last columns.
      {0, 3, {0, 10}, {29, 10}, ""},
      {0, 3, {0, 0}, {29, 19}, ""},
      {0, 3, {1, 10}, {29, 10}, begins},
      {0, 3, {0, 10}, {28, 10}, ends},
      {0, 3, {10, 0}, {29, 10}, begins},  // the first row: its margin is 3 cells
      // No cell along y: the first and last rows.
      {3, 0, {10, 0}, {12, 19}, ""},
      {3, 0, {0, 10}, {12, 19}, begins},
      {3, 0, {10, 0}, {12, 18}, ends},
      // Neither: every edge node.
      {0, 0, {0, 7}, {5, 19}, ""},
      {0, 0, {1, 7}, {5, 19}, begins},
      // A cell or more either way: every node of the grid is inside.
      {1, 1, {0, 10}, {40, 10}, begins},
      {1, 1, {-1, 10}, {29, 10}, ends},
      {1, 1, {-1, 10}, {30, 10}, ""},
  };
  for (Case const& c : cases) {
    Centerline line;
    line.add(c.first.first * 10, c.first.second * 10, QV_UNKNOWN_REAL_VALUE, {});
    line.add(150, 100, QV_UNKNOWN_REAL_VALUE, {});
    line.add(c.last.first * 10, c.last.second * 10, QV_UNKNOWN_REAL_VALUE, {});
    EXPECT_EQ(Network::centerline_refusal(line, grid, c.mx, c.my, false), c.refusal)
        << c.mx << " x " << c.my << " cells: (" << c.first.first << ", " << c.first.second
        << ") to (" << c.last.first << ", " << c.last.second << ")";
  }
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
