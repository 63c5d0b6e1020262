// The network's turbidite channel fill: the fill steps up to the maximum depth with each node
// raised once per step, a step larger than the depth, the end of a fill with and without a fill
// channel, the course the channel takes at the end, and the fill channel's cutoffs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

// A level straight channel along y = 50 from x = −60 to 160 m (points 10 m apart, elevation 0),
// width 20 m, maximum depth 3 m (mean depth 2 m), over 21 × 21 nodes 5 m apart whose tops lie at
// −3 m; margins of 12 cells (CHNL_MARGIN 2 × CHNL_WIDTH 30 m / 5 m). The node under the
// centerline, (10, 10), lies 3 m below the bank-full level 0.
std::unique_ptr<NetworkRig> level_fill_rig()
{
  auto rig = std::make_unique<NetworkRig>(GridParams(5, 5, 21, 21));
  rig->params().setParam(KEY_CHNL_MARGIN, 2);
  rig->init();
  rig->shape([](int, int) { return -3.0; });
  install_straight_channel(*rig, 50, 0, -60, 160, 20);
  return rig;
}

std::vector<double> tops(Domain const& d)
{
  std::vector<double> t;
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) t.push_back(d.getObject(i, j).getZTopRel());
  return t;
}

}  // namespace

// Maximum depth 3 m filled by steps of 0.4 m: 0.4 m seven times, then the 0.2 m left, then
// nothing; the node 3 m below bank-full rises by each step, and no node, under one segment or
// two, ever rises by more than the step (whole centimetres laid). The fill channel exists from
// the first step; the channel itself does not move.
TEST(NetworkTurbidite, FillStepsUpToTheMaximumDepth)
{
  auto rig = level_fill_rig();
  OpenNetwork& net = rig->network;
  const double hmax = net.channel_max_depth();
  ASSERT_NEAR(hmax, 3.0, 1e-12);
  const std::vector<Point2D> course = positions(*net.channel());
  const double steps[] = {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.2, 0, 0};
  double filled = 0;
  for (unsigned k = 0; k < 10; ++k) {
    net.iteration(k + 1);
    const std::vector<double> before = tops(rig->domain);
    net.make_channel_fill(1, 0.4);
    EXPECT_FALSE(net.not_filling());
    ASSERT_NE(net.fill_channel(), nullptr);
    EXPECT_NEAR(net._filled_thickness - filled, steps[k], 1e-9) << "step " << k;
    filled = net._filled_thickness;
    const std::vector<double> after = tops(rig->domain);
    for (std::size_t n = 0; n < after.size(); ++n)
      EXPECT_LE(after[n] - before[n], steps[k] + 0.01 + 1e-12) << "step " << k << " node " << n;
    EXPECT_NEAR(rig->domain.getObject(10, 10).getZTopRel(), -3 + filled, 0.01) << "step " << k;
  }
  EXPECT_NEAR(filled, hmax, 1e-12);
  EXPECT_NEAR(rig->domain.getObject(10, 10).getZTopRel(), 0.0, 0.01);
  EXPECT_EQ(rig->domain.getObject(10, 10).last_facies().family(), FACIES_CF_ID);
  EXPECT_EQ(positions(*net.channel()), course);
}

// A step larger than the depth fills exactly the maximum depth at once.
TEST(NetworkTurbidite, StepLargerThanTheDepth)
{
  auto rig = level_fill_rig();
  rig->network.make_channel_fill(1, 5);
  EXPECT_EQ(rig->network._filled_thickness, rig->network.channel_max_depth());
  EXPECT_NEAR(rig->domain.getObject(10, 10).getZTopRel(), 0.0, 0.01);
}

// The end of a fill: without a fill channel only _not_filling changes; without a domain or a
// channel, nothing. The filled thickness stays after an end and restarts with the next fill.
TEST(NetworkTurbidite, EndWithoutFill)
{
  auto rig = level_fill_rig();
  OpenNetwork& net = rig->network;
  const std::vector<Point2D> course = positions(*net.channel());
  net._not_filling = false;
  net.end_channel_fill();
  EXPECT_TRUE(net.not_filling());
  EXPECT_EQ(positions(*net.channel()), course);

  net.make_channel_fill(1, 0.4);
  net.end_channel_fill();
  EXPECT_TRUE(net.not_filling());
  EXPECT_EQ(net.fill_channel(), nullptr);
  EXPECT_NEAR(net._filled_thickness, 0.4, 1e-12);
  net.make_channel_fill(1, 0.3);
  EXPECT_NEAR(net._filled_thickness, 0.3, 1e-12);

  NetworkRig bare;
  bare.network._not_filling = false;
  bare.network.end_channel_fill();
  bare.network.make_channel_fill(1, 0.4);
  EXPECT_FALSE(bare.network.not_filling());
  EXPECT_EQ(bare.network.fill_channel(), nullptr);
}

// k fill steps on a meandering channel (created along the steepest path with a fixed seed): the
// fill channel follows exactly the course of a copy migrated by hand with the same steps
// (flow refresh on its clock, migration over one year, cutoffs deleted, perturbation), and at
// the end the channel takes that course.
TEST(NetworkTurbidite, EndTakesTheCourseOfTheCopy)
{
  auto rig = NetworkRig::small_tilted();
  TraceCapture quiet(rig->tracer());
  rig->domain.seed_generator.reset(165426111);
  std::string error;
  ASSERT_EQ(rig->network.create_channel(error), STE_NO_ERROR) << error;
  OpenNetwork& net = rig->network;
  for (unsigned it = 1; it <= 20; ++it) {  // some meanders first
    net.iteration(it);
    net.migrate(1);
  }
  Channel copy(&rig->domain.calculator, *net.channel(), true);
  const std::vector<Point2D> before = positions(*net.channel());
  for (unsigned it = 21; it <= 30; ++it) {
    net.iteration(it);
    net.make_channel_fill(1, 0.1);
    if (copy.sinuo_occurs(it, &rig->domain)) copy.update_flow_sinuosity(&rig->domain);
    copy.migrate(rig->domain, 31557600.0);
    net.check_intersections(&copy, true);
    copy.compute_velocity_perturbation();
    ASSERT_EQ(positions(*net.fill_channel()), positions(copy)) << "iteration " << it;
  }
  EXPECT_EQ(positions(*net.channel()), before);  // the channel stayed in place
  EXPECT_NE(positions(copy), before);            // while its copy moved
  net.end_channel_fill();
  EXPECT_EQ(net.fill_channel(), nullptr);
  EXPECT_EQ(positions(*net.channel()), positions(copy));
}

// A loop in the fill channel (the channel's point 10 moved to (25, 120) closes a loop from point
// 1) is deleted without any deposit and without being counted.
TEST(NetworkTurbidite, FillChannelCutoffsLeaveNothing)
{
  auto rig = NetworkRig::small();
  std::vector<Point3D> v;
  for (int k = 0; k < 30; ++k) v.emplace_back(10.0 * k, 100, 0);
  v[10] = Point3D(25, 120, 0);
  auto c = channel_on(rig->domain.calculator, v, 2, 30, 375, 0.001);
  delete rig->network._ch;
  rig->network._ch = c.release();
  rig->network.create_intersection_grid();
  const int points = rig->network.channel()->number_of_points();
  const std::string before = pillar_records(rig->domain);
  rig->network.make_channel_fill(1, 0);  // no fill laid: only the copy's steps
  ASSERT_NE(rig->network.fill_channel(), nullptr);
  // The loop of about 140 m (from (10, 100) out to (25, 120) and back) is gone.
  EXPECT_LT(rig->network.fill_channel()->number_of_points(), points - 5);
  EXPECT_EQ(rig->network.channel()->number_of_points(), points);
  EXPECT_EQ(rig->network.nb_cutoff(), 0);
  EXPECT_EQ(rig->network.nb_cutoff_avuls(), 0);
  EXPECT_EQ(pillar_records(rig->domain), before);
}
