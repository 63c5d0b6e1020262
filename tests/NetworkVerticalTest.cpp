// The network's vertical events besides the flood: the move toward the equilibrium profile, the
// channel lag, incision, draping, wetland and pelagic drape, with the time since the last event
// never wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

// A channel of four points (10·k, 100) at the elevations z, each with the aggradation increment
// 7 (so that a cleared or kept increment shows), installed as the rig's channel.
Channel* install_points(NetworkRig& rig, std::vector<double> const& z)
{
  std::vector<Point3D> v;
  for (std::size_t k = 0; k < z.size(); ++k)
    v.emplace_back(10.0 * static_cast<double>(k), 100, z[k]);
  auto c = std::make_unique<Channel>(&rig.domain.calculator, v);
  for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next()) p->aggrad_increase(7);
  delete rig.network._ch;
  rig.network._ch = c.release();
  return rig.network._ch;
}

std::vector<double> elevations(Channel const& c)
{
  std::vector<double> z;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    z.push_back(p->get_elevation());
  return z;
}

std::vector<double> increments(Channel const& c)
{
  std::vector<double> v;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    v.push_back(p->aggrad_increase());
  return v;
}

}  // namespace

// go_to_ep on points at 2, −1, 0.5 and −3 m with the level at 0 (distances 2, 1, 0.5, 3; dmax =
// 3): c = max(0, 3 − x); each point farther than c moves by d − c toward the level (a rise is its
// increment, a lowering clears it), the others keep their elevation with increment 0.
TEST(NetworkVertical, MoveTowardTheLevel)
{
  struct Case {
    const char* name;
    double x;
    std::vector<double> z;
    std::vector<double> inc;
  };
  const Case cases[] = {
      // x = 0: c = 3, nothing moves, every increment cleared.
      {"x = 0", 0, {2, -1, 0.5, -3}, {0, 0, 0, 0}},
      // x < 0: nothing at all, increments kept.
      {"x = -1", -1, {2, -1, 0.5, -3}, {7, 7, 7, 7}},
      {"x not a number", std::nan(""), {2, -1, 0.5, -3}, {7, 7, 7, 7}},
      // x = 10 ≥ dmax: c = 0, every point onto the level; the rises 1 and 3 are increments.
      {"x beyond the largest distance", 10, {0, 0, 0, 0}, {0, 1, 0, 3}},
      // x = 1: c = 2, only −3 (d = 3) moves, by 1; 2 (d = 2 = c) stays.
      {"x = 1", 1, {2, -1, 0.5, -2}, {0, 0, 0, 1}},
      // x = 2.5: c = 0.5: 2 lowered by 1.5, −1 raised by 0.5, 0.5 (d = c) stays, −3 raised 2.5.
      {"both sides, x = 2.5", 2.5, {0.5, -0.5, 0.5, -0.5}, {0, 0.5, 0, 2.5}},
  };
  for (Case const& c : cases) {
    NetworkRig rig;
    Channel* ch = install_points(rig, {2, -1, 0.5, -3});
    rig.network.ep(0);
    rig.network.go_to_ep(c.x);
    EXPECT_EQ(elevations(*ch), c.z) << c.name;
    EXPECT_EQ(increments(*ch), c.inc) << c.name;
  }
  // No channel: nothing, and no failure.
  NetworkRig rig;
  rig.network.go_to_ep(1);
  EXPECT_EQ(rig.network.channel(), nullptr);
}

// Incision with the points of MoveTowardTheLevel (mean −0.375 m), x = 1: the level drops to at
// most the mean minus x, the channel moves toward it by at most x, and _last_ob takes the age.
//   level 100000: becomes −1.375; distances 3.375, 0.375, 1.875, 1.625, c = 2.375: the point at
//     2 is lowered by 1;
//   level −10, already lower: kept; distances 12, 9, 10.5, 7, c = 11: the point at 2 lowered
//     by 1.
TEST(NetworkVertical, Incision)
{
  struct Case {
    const char* name;
    double ep;
    double ep_after;
  };
  const Case cases[] = {{"level above the channel", 100000, -1.375},
                        {"level already lower", -10, -10}};
  for (Case const& c : cases) {
    NetworkRig rig;
    Channel* ch = install_points(rig, {2, -1, 0.5, -3});
    rig.network.ep(c.ep);
    rig.network.iteration(40);
    rig.network.last_ob(5);
    rig.network.make_incision(1);
    EXPECT_EQ(rig.network.ep(), c.ep_after) << c.name;
    EXPECT_EQ(elevations(*ch), (std::vector<double>{1, -1, 0.5, -3})) << c.name;
    EXPECT_EQ(rig.network.last_ob(), 40u) << c.name;
  }
  // Without a domain: nothing, _last_ob kept.
  NetworkRig rig;
  rig.network.clear();
  install_points(rig, {2, -1, 0.5, -3});
  rig.network.iteration(40);
  rig.network.make_incision(1);
  EXPECT_EQ(rig.network.last_ob(), 0u);
  EXPECT_EQ(rig.network.ep(), 100000.0);
}

// Draping of 0.5 m (50 cm) on every pillar: Draping for kind 12, Pelagic for 13, the undefined
// facies for any other kind; the channel's points and elevation range rise with it, their
// increments untouched. A thickness not above 0 lays nothing and leaves the channel in place.
TEST(NetworkVertical, Draping)
{
  struct Case {
    const char* name;
    int kind;
    double th;
    int family;
    double rise;
  };
  const Case cases[] = {{"draping", 12, 0.5, FACIES_DR_ID, 0.5},
                        {"pelagic", 13, 0.5, FACIES_PL_ID, 0.5},
                        {"kind 5: undefined facies", 5, 0.5, FACIES_UDF_ID, 0.5},
                        {"kind 0: undefined facies", 0, 0.5, FACIES_UDF_ID, 0.5},
                        {"negative thickness: nothing", 12, -0.2, FACIES_UDF_ID, 0}};
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    Channel* ch = install_points(*rig, {2, -1, 0.5, -3});
    ch->update_min_max_elevations();
    rig->network.iteration(3);
    rig->network.make_draping(c.th, static_cast<DrapingFacies>(c.kind));
    for (int j = 0; j < 20; j += 19) {
      for (int i = 0; i < 30; i += 29) {
        EXPECT_EQ(top(*rig, i, j), c.rise) << c.name;
        EXPECT_EQ(rig->domain.getObject(i, j).last_facies().family(), c.family) << c.name;
      }
    }
    EXPECT_EQ(elevations(*ch), (std::vector<double>{2 + c.rise, -1 + c.rise, 0.5 + c.rise,
                                                    -3 + c.rise}))
        << c.name;
    EXPECT_EQ(ch->min_elevation(), -3 + c.rise) << c.name;
    EXPECT_EQ(ch->max_elevation(), 2 + c.rise) << c.name;
    EXPECT_EQ(increments(*ch), (std::vector<double>{7, 7, 7, 7})) << c.name;
  }
  // Without a channel only the pillars receive the layer.
  auto rig = NetworkRig::small();
  rig->network.make_draping(0.3, DRAP_DRAPING);
  EXPECT_EQ(top(*rig, 4, 4), 0.3);
}

// Wetland over a plain whose tops rise by 1 m per column (0 to 29 m), 10 iterations after the
// last event: with x ≥ 1 the reference is the highest dry top, 29 m, and a pillar of top t
// receives (29 − t)·(1 − exp(−10·0.05))·0.6·0.1 = (29 − t)·0.0236082 m (column 19: 0.236082 m,
// laid as whole centimetres). Nothing in the turbidite system, for x = 0, or when the last event
// is later than the current iteration (dt 0, not billions of years).
TEST(NetworkVertical, Wetland)
{
  EXPECT_NEAR((1 - std::exp(-0.5)) * 0.06, 0.0236082, 1e-7);
  struct Case {
    const char* name;
    bool turbidite;
    double x;
    unsigned last_ob;
    bool lays;
  };
  const Case cases[] = {{"x = 1", false, 1, 0, true},
                        {"x = 3: as 1", false, 3, 0, true},
                        {"x = 0", false, 0, 0, false},
                        {"turbidite system", true, 1, 0, false},
                        {"last event later than now", false, 1, 20, false}};
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    if (c.turbidite) use_system(rig->params(), true);
    rig->shape([](int i, int) { return static_cast<double>(i); });
    rig->network.iteration(10);
    rig->network.last_ob(c.last_ob);
    const std::string before = pillar_records(rig->domain);
    rig->network.make_wetland(c.x);
    if (!c.lays) {
      EXPECT_EQ(pillar_records(rig->domain), before) << c.name;
      continue;
    }
    for (int i = 0; i < 30; ++i) {
      const double expected = (29 - i) * (1 - std::exp(-0.5)) * 0.06;
      EXPECT_NEAR(top(*rig, i, 7) - i, expected, 0.01) << c.name << " column " << i;
    }
    EXPECT_EQ(rig->domain.getObject(19, 7).last_facies().family(), FACIES_WL_ID) << c.name;
  }
}

// Pelagic drape of intensity 2 m per 10000 iterations, 100 iterations after the last event:
// 100·2/10000 = 0.02 m of Draping (fluvial) or Pelagic (turbidite) on every dry pillar, none on
// a wet one. Intensity 0: nothing. No time elapsed, or a last event later than now: the domain
// refuses, nothing laid.
TEST(NetworkVertical, PelagicDrape)
{
  for (bool turbidite : {false, true}) {
    auto rig = NetworkRig::small();
    if (turbidite) use_system(rig->params(), true);
    rig->domain.getObject(3, 3).water_depth(1.0);
    rig->network.iteration(100);
    rig->network.make_pel_drap(2);
    EXPECT_NEAR(top(*rig, 5, 5), 0.02, 1e-12);
    EXPECT_EQ(rig->domain.getObject(5, 5).last_facies().family(),
              turbidite ? FACIES_PL_ID : FACIES_DR_ID);
    EXPECT_EQ(top(*rig, 3, 3), 0.0);
  }
  struct Case {
    const char* name;
    unsigned iteration, last_ob;
    double x;
    bool throws;
  };
  const Case cases[] = {{"intensity 0", 100, 0, 0, false},
                        {"no time elapsed", 100, 100, 2, true},
                        {"last event later than now", 100, 4000000000u, 2, true}};
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    rig->network.iteration(c.iteration);
    rig->network.last_ob(c.last_ob);
    const std::string before = pillar_records(rig->domain);
    if (c.throws) {
      EXPECT_TRUE(ThrowsInvariant([&] { rig->network.make_pel_drap(c.x); },
                                  "dt > 0 && pel_drap_int > 0", domain_source))
          << c.name;
    } else {
      rig->network.make_pel_drap(c.x);
    }
    EXPECT_EQ(pillar_records(rig->domain), before) << c.name;
  }
}

// The channel lag: without a channel the invariant "_ch != NULL". With one (level along y = 100
// at 0, width 30 m, maximum depth 3 m, over ground at −3 m), the lag fills every node under the
// channel up to its bed, −3·(1 − (d/15)²) at a distance d from the centerline: −1.666667 m at
// d = 10 m. Regression: flags left set by an earlier pass (here on every pillar) once kept the
// lag from those nodes; the lag clears the flags under the channel first.
TEST(NetworkVertical, ChannelLag)
{
  {
    NetworkRig rig;
    EXPECT_TRUE(ThrowsInvariant([&] { rig.network.make_channel_lag(1); }, "_ch != NULL",
                                network_source));
  }
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -3.0; });
  install_straight_channel(*rig, 100, 0, -60, 350);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 30; ++i) rig->domain.getObject(i, j).visited(true);
  rig->network.ep(0);
  rig->network.iteration(2);
  rig->network.make_channel_lag(0);
  for (int i = 0; i < 30; ++i) {
    for (int j : {9, 11}) {
      EXPECT_NEAR(top(*rig, i, j), -3 * (1 - 100.0 / 225), 0.01) << i << ", " << j;
      EXPECT_EQ(rig->domain.getObject(i, j).last_facies().family(), FACIES_CL_ID);
    }
    EXPECT_EQ(top(*rig, i, 5), -3.0);  // outside the channel
  }
}
