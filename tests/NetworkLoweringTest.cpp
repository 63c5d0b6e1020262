// The network's lowering of the channel to new dimensions and its tectonics.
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

// A level straight channel across the small ground from its upstream border line (x = −60) to
// its downstream one (x = 350) along y = 100, width 30 m, maximum depth 3 m, with its flow,
// installed with a cutoff grid but no wet cell (a follow-up collects them: so it shows).
OpenChannel* install_across(NetworkRig& rig)
{
  return install_straight_channel(rig, 100, 0, -60, 350);
}

}  // namespace

// Without a channel: only the information line, no pseudo-topography (no draw), no pillar
// changed.
TEST(NetworkLowering, MoveDownWithoutChannel)
{
  auto rig = NetworkRig::small_tilted();
  rig->tracer().setTraceLevel(TL_INFO);
  TraceCapture capture(rig->tracer());
  const SeedGenerator seeds = rig->domain.seed_generator;
  const std::string before = pillar_records(rig->domain);
  rig->network.move_channel_down(2, 20, 300, 0.001, 4.0);
  EXPECT_EQ(capture.text(), traced_line(TL_INFO, "move_channel_down"));
  EXPECT_EQ(stream_draws(seeds, rig->domain.seed_generator), 0);
  EXPECT_EQ(pillar_records(rig->domain), before);
}

// With a channel: its dimensions become the new ones, its (re)initialisation iteration is the
// network's counter (the sinuosity clock counts from there), the pseudo-topography is drawn
// again and the follow-up runs. Lowered below a quarter of its mean depth (0.4 m of 2 m) and
// of its width (6 m of 30), the channel cuts its new section into the pillars.
TEST(NetworkLowering, MoveDownSetsTheChannelUpAgain)
{
  auto rig = NetworkRig::small_tilted();
  OpenChannel* c = install_across(*rig);
  TraceCapture quiet(rig->tracer());
  rig->network.iteration(77);
  const SeedGenerator seeds = rig->domain.seed_generator;
  const std::string before = pillar_records(rig->domain);
  rig->network.move_channel_down(0.6, 6, 1000, 0.001, 4.0);
  EXPECT_EQ(c->birth(), 77u);
  EXPECT_NEAR(rig->network.channel_max_depth(), 0.6, 1e-12);
  EXPECT_EQ(rig->network.channel_width(), 6.0);
  EXPECT_GT(stream_draws(seeds, rig->domain.seed_generator), 0);
  EXPECT_FALSE(rig->network.wet_cells().empty());
  EXPECT_NE(pillar_records(rig->domain), before);
}

// apply_tecto(0): nothing moves, but the pseudo-topography is drawn again and, with a channel,
// the follow-up runs. Without a channel the pillars move by n × their rate and no follow-up
// runs; with one, its points rise by n × the rate of their pillar.
TEST(NetworkLowering, Tectonics)
{
  {
    auto rig = NetworkRig::small_tilted();
    OpenChannel* c = install_across(*rig);
    const std::vector<Point2D> course = positions(*c);
    const SeedGenerator seeds = rig->domain.seed_generator;
    const double z = rig->domain.getObject(4, 4).getZTopRel();
    rig->network.apply_tecto(0);
    EXPECT_EQ(rig->domain.getObject(4, 4).getZTopRel(), z);
    EXPECT_GT(stream_draws(seeds, rig->domain.seed_generator), 0);
    EXPECT_FALSE(rig->network.wet_cells().empty());  // the follow-up's last step
    EXPECT_EQ(positions(*c), course);
  }
  {
    // Rates 0.001·i m per iteration over 1000 iterations: column i rises by i m.
    auto rig = NetworkRig::small_tilted();
    for (int j = 0; j < 20; ++j)
      for (int i = 0; i < 30; ++i) rig->domain.getObject(i, j).tecto_rate(0.001 * i);
    const SeedGenerator seeds = rig->domain.seed_generator;
    rig->network.apply_tecto(1000);
    EXPECT_TRUE(rig->network.wet_cells().empty());  // no follow-up
    for (int i = 0; i < 30; i += 7)
      EXPECT_NEAR(rig->domain.getObject(i, 5).getZTopRel(), -0.01 * i + i, 1e-9) << i;
    EXPECT_GT(stream_draws(seeds, rig->domain.seed_generator), 0);
  }
  {
    // A uniform rate of 0.002 m per iteration over 1000 iterations: every point on the grid
    // rises by 2 m with its pillar.
    auto rig = NetworkRig::small_tilted();
    OpenChannel* c = install_across(*rig);
    for (int j = 0; j < 20; ++j)
      for (int i = 0; i < 30; ++i) rig->domain.getObject(i, j).tecto_rate(0.002);
    rig->network.apply_tecto(1000);
    for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
      const bool on_grid = p->getX() >= -5 && p->getX() < 295;
      EXPECT_NEAR(p->get_elevation(), on_grid ? 2.0 : 0.0, 1e-9) << p->getX();
    }
    EXPECT_NEAR(rig->domain.getObject(3, 3).getZTopRel(), -0.03 + 2, 1e-9);
  }
}
