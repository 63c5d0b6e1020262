// The network's automatic channel creation along the steepest path: success and failure texts,
// the debug lines of the construction category, where the new channel starts, the statistics
// that restart, and the draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

const std::string cannot_construct =
    "Cannot construct initial route for the channel. Check your topography/erodibility file or "
    "please, build the channel centerline manually!";

// The lines of capture that begin with text.
std::vector<std::string> lines_with(TraceCapture const& capture, std::string const& text)
{
  std::vector<std::string> found;
  for (std::string const& line : capture.lines())
    if (line.find(text) != std::string::npos) found.push_back(line);
  return found;
}

// The only entry candidate marked drawn.
PairTopoIndex drawn_entry(Network const& n)
{
  PairTopoIndex drawn;
  int count = 0;
  for (PairTopoIndex const& c : n.entry_points().candidates()) {
    if (c.used) {
      drawn = c;
      ++count;
    }
  }
  EXPECT_EQ(count, 1);
  return drawn;
}

TEST(NetworkCreation, SteepestChannelOnASlopingGround)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceConstruct(true);
  TraceCapture capture(rig.tracer());
  ASSERT_TRUE(rig.network.construct_steepest_channel());

  const PairTopoIndex entry = drawn_entry(rig.network);
  const std::vector<std::string> attempts = lines_with(capture, "Attempt for Creating");
  ASSERT_EQ(attempts.size(), 1u);
  // The flow runs along +x: the first step goes one column downstream.
  EXPECT_EQ(attempts[0], "    Debug     :    Attempt for Creating New Channel Iter 0 #1 from " +
                             std::to_string(entry.i) + ", " + std::to_string(entry.j) + " to " +
                             std::to_string(entry.i + 1) + ", " + std::to_string(entry.j) + "\n");
  EXPECT_EQ(lines_with(capture, "Steepest Channel Creation"),
            (std::vector<std::string>{
                "    Debug     :      Steepest Channel Creation Attempt: OK\n",
                "    Info      :    Steepest Channel Creation Success\n"}));

  // The channel starts on the entry node (in the upstream margin), at its extrapolated true
  // topography with water.
  Channel const* ch = rig.network.channel();
  ASSERT_NE(ch, nullptr);
  ChannelPoint const* first = ch->first_point();
  EXPECT_EQ(first->getX(), entry.i * 10.0);
  EXPECT_EQ(first->getY(), entry.j * 10.0);
  EXPECT_EQ(first->getZ(), rig.domain.get_topo_extrapolated(true, true, entry.i, entry.j,
                                                            QV_MAX_INT_VALUE, QV_MAX_INT_VALUE,
                                                            true));
  EXPECT_EQ(entry.i, -6);
  // and runs beyond the downstream margin edge (column 29 + 6).
  EXPECT_GT(ch->last_point()->getX(), 350.0);
}

TEST(NetworkCreation, CreateChannelRestartsTheStatistics)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  OpenNetwork& n = rig.network;
  n.iteration(40);
  n.nb_cutoff(3);
  n.nb_chute_cutoff(1);
  n.nb_avulsion(2);
  n.nb_cutoff_avuls(4);
  n.nb_cutoff_sum(5);
  n.tau_cut(TauCutStats{10, 1.5, 1.2, 1.1, 1.3, 400, 50});
  rig.tracer().setTraceLevel(TL_INFO);
  TraceCapture capture(rig.tracer());
  std::string error;
  EXPECT_EQ(n.create_channel(error), STE_NO_ERROR);
  EXPECT_EQ(error, "");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "    Info      : Iteration 40 : Automatic channel creation\n",
                "    Info      :    Steepest Channel Creation Success\n"}));
  EXPECT_EQ(n.nb_cutoff() + n.nb_chute_cutoff() + n.nb_avulsion() + n.nb_cutoff_avuls() +
                n.nb_cutoff_sum(),
            0);
  EXPECT_EQ(n.tau_cut().age, 0u);
  EXPECT_EQ(n.tau_cut().tau_cut, 0.0);
  EXPECT_EQ(n.tau_cut().mean_sbext, 0.0);
  // The channel has its geometry, a cutoff grid and its wet cells, born at the iteration.
  ASSERT_NE(n.channel(), nullptr);
  EXPECT_EQ(n.channel()->width(), 30.0);
  EXPECT_EQ(n.channel()->birth(), 40u);
  EXPECT_NE(n.cutoff_grid(), nullptr);
  EXPECT_FALSE(n.wet_cells().empty());
  // Both ends reach their border lines (x = −60 and x = 290 + 60), an end point beyond its line
  // by at most the segment that leads to it from a point not beyond.
  EXPECT_DOUBLE_EQ(rig.domain.up_margin_corner().get_abscissa(), -60);
  EXPECT_DOUBLE_EQ(rig.domain.down_margin_corner().get_abscissa(), 350);
  ChannelPoint const* first = n.channel()->first_point();
  ChannelPoint const* last = n.channel()->last_point();
  EXPECT_LE(first->getX(), -60 + 1e-9);
  EXPECT_GE(first->next()->getX(), -60);
  EXPECT_GE(last->getX(), 350 - 1e-9);
  EXPECT_LE(last->prev()->getX(), 350);
}

TEST(NetworkCreation, EveryEntryTrappedFails)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(walled);
  rig.network._ch = channel_on(rig.domain.calculator, straight_points(5), 3, 30, 375, 0.001)
                        .release();  // a channel left over is deleted
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceConstruct(true);
  TraceCapture capture(rig.tracer());
  std::string error;
  EXPECT_EQ(rig.network.create_channel(error), STE_CHANNEL_ERROR);
  EXPECT_EQ(error, cannot_construct);
  EXPECT_EQ(rig.network.channel(), nullptr);

  const std::vector<std::string> attempts = lines_with(capture, "Attempt for Creating");
  const std::vector<std::string> failures = lines_with(capture, "Creation Failure: ");
  ASSERT_FALSE(attempts.empty());
  EXPECT_EQ(failures.size(), attempts.size());
  for (std::string const& line : failures)
    EXPECT_EQ(line, "    Debug     :      Steepest Channel Creation Failure: Depression trap\n");
  EXPECT_LE(attempts.size(), rig.network.entry_points().candidates().size());
  EXPECT_EQ(lines_with(capture, "Steepest Channel Creation Failed"),
            std::vector<std::string>{"    Info      :    Steepest Channel Creation Failed !!!\n"});
  EXPECT_EQ(lines_with(capture, "ERROR"),
            std::vector<std::string>{"##  ERROR  ## : " + cannot_construct + "\n"});
}

TEST(NetworkCreation, WithoutDomainFails)
{
  NetworkRig rig(GridParams(10, 10, 30, 20));
  rig.init();
  rig.network.clear();  // forgets the domain
  std::string error;
  EXPECT_FALSE(rig.network.construct_steepest_channel());
  EXPECT_EQ(rig.network.create_channel(error), STE_CHANNEL_ERROR);
  EXPECT_EQ(error, cannot_construct);
}

// Two networks on the same ground and seed build the same channel and lay the same pillars.
TEST(NetworkCreation, SameSeedSameChannel)
{
  auto build = [] {
    auto rig = NetworkRig::small();
    rig->shape(tilted);
    rig->domain.seed_generator.reset(2718);
    std::string error;
    EXPECT_EQ(rig->network.create_channel(error), STE_NO_ERROR);
    return rig;
  };
  auto a = build();
  auto b = build();
  EXPECT_EQ(positions(*a->network.channel()), positions(*b->network.channel()));
  EXPECT_EQ(pillar_records(a->domain), pillar_records(b->domain));
  EXPECT_EQ(a->domain.seed_generator.get_next(), b->domain.seed_generator.get_next());
}

}  // namespace
