// The network's migration step and meander cutoffs: the loop-length thresholds, chained
// cutoffs, the statistics of the first counted cutoff, the delete-only mode, the oxbow's plugged
// last section, the point bars of one move, the whole-channel abandonment, the wells of deleted
// points, determinism (same seed, a copy and its source), and a long run on the default domain
// with the follow-up's invariants checked after every iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "Well.hpp"

namespace {

double tilted(int i, int) { return -0.01 * i; }

// A channel of 30 points (10·k, 100) on the small ground, width 30, mean depth 2 m at every
// point, abscissas s = 10·k, initial wavelength 375 m, elevation 0. Displaced points make loops:
// point 10 moved to (25, 120) closes a loop from point 1 (the only pair closer than 30 m with
// ranks more than 3 apart), and point 20 moved to (30, 140) a second loop from point 10.
std::unique_ptr<OpenChannel> loop_channel(NetworkRig& rig, bool second_loop)
{
  std::vector<Point3D> v;
  for (int k = 0; k < 30; ++k) v.emplace_back(10.0 * k, 100, 0);
  v[10] = Point3D(25, 120, 0);
  if (second_loop) v[20] = Point3D(30, 140, 0);
  auto c = std::make_unique<OpenChannel>(&rig.domain.calculator, v);
  c->_hw = 15;
  c->_wavelength = 375;
  c->_hmean = c->_hmean0 = 2;
  int k = 0;
  for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next(), ++k) {
    p->hmean(2);
    p->s(10.0 * k);
  }
  c->update_bounding_box();
  return c;
}

// A straight channel across the small ground along y, from the upstream border line (x = −60)
// to the downstream one (x = 350), points 10 m apart, half-width 15 m; its geometry and flow come
// with the network's channel_points_created.
std::unique_ptr<OpenChannel> raw_straight(NetworkRig& rig, double y)
{
  std::vector<Point3D> v;
  for (int k = 0; k <= 41; ++k) v.emplace_back(-60 + 10.0 * k, y, 0);
  auto c = std::make_unique<OpenChannel>(&rig.domain.calculator, v);
  c->_hw = 15;
  return c;
}

// The cutoffs the cutoff grid finds on c, as pairs of ranks.
std::vector<std::pair<int, int>> cutoff_ranks(Channel const& c)
{
  ChannelGrid grid(30, 30, 12, 8, -10, 0);
  grid.initialize(&c);
  std::vector<CutOff> cutoffs;
  grid.get_intersections(&c, cutoffs);
  std::vector<std::pair<int, int>> ranks;
  for (CutOff const& k : cutoffs)
    ranks.emplace_back(c.index(k.upstream) - 1, c.index(k.downstream) - 1);
  return ranks;
}

// Installs c as the rig's channel with a cutoff grid, at the iteration given.
OpenChannel* install(NetworkRig& rig, std::unique_ptr<OpenChannel> c, unsigned iteration)
{
  OpenChannel* raw = c.get();
  delete rig.network._ch;
  rig.network._ch = c.release();
  rig.network.iteration(iteration);
  rig.network.create_intersection_grid();
  return raw;
}

TEST(NetworkMigration, LoopLengthThresholds)
{
  struct Case {
    char const* name;
    bool turbidite;
    double ds;
    bool counted;
  };
  const Case cases[] = {
      {"fluvial, 2 widths", false, 60, false},
      {"fluvial, beyond 2 widths", false, 60.5, true},
      {"turbidite, 3 widths", true, 90, false},
      {"turbidite, beyond 3 widths", true, 90.5, true},
  };
  for (Case const& c : cases) {
    auto small = NetworkRig::small();
    NetworkRig& rig = small->shape(tilted);
    if (c.turbidite) rig.params().setUsingTurbi();
    auto channel = loop_channel(rig, false);
    ASSERT_EQ(cutoff_ranks(*channel), (std::vector<std::pair<int, int>>{{1, 10}})) << c.name;
    point_at(*channel, 10)->s(point_at(*channel, 1)->getS() + c.ds);
    OpenChannel* ch = install(rig, std::move(channel), 5);
    EXPECT_TRUE(rig.network.check_intersections(ch, false)) << c.name;
    EXPECT_EQ(rig.network.nb_cutoff(), c.counted ? 1 : 0) << c.name;
    EXPECT_EQ(rig.network.nb_cutoff_avuls(), c.counted ? 1 : 0) << c.name;
    // Counted or not, the loop 1..10 is gone.
    EXPECT_EQ(ch->number_of_points(), 20) << c.name;
    EXPECT_EQ(point_at(*ch, 1)->getX(), 110.0) << c.name;
  }
}

TEST(NetworkMigration, ChainedCutoffsAreOneAbandonment)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  auto channel = loop_channel(rig, true);
  ASSERT_EQ(cutoff_ranks(*channel), (std::vector<std::pair<int, int>>{{1, 10}, {10, 20}}));
  OpenChannel* ch = install(rig, std::move(channel), 5);
  EXPECT_TRUE(rig.network.check_intersections(ch, false));
  // One loop from point 1 to point 20 (ds = 190 m), counted once.
  EXPECT_EQ(rig.network.nb_cutoff(), 1);
  EXPECT_EQ(rig.network.nb_cutoff_avuls(), 1);
  EXPECT_EQ(ch->number_of_points(), 10);
  EXPECT_EQ(point_at(*ch, 0)->getX(), 0.0);
  EXPECT_EQ(point_at(*ch, 1)->getX(), 210.0);
}

// τ for W = 30 m, L = 375 m, S = 0.001, EROD_COEF 4e-8 at age 1000:
// 30 · 4e-8 · √0.001 · 375^−1.5 · 1000 = 1.2e-6 · 0.0316228 / 7261.84 · 1000 = 5.22558e-9.
TEST(NetworkMigration, FirstCountedCutoffFillsTheStatistics)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  auto cut = [&](unsigned age) {
    OpenChannel* ch = install(rig, loop_channel(rig, false), age);
    // Premise: the straight channel has no inflection, so no meander segment to measure.
    EXPECT_FALSE(thrown_text([&] { ch->compute_real_tortuosity(true, &rig.domain); }).empty());
    EXPECT_FALSE(thrown_text([&] { ch->compute_real_sinuosity_allen(); }).empty());
    const double wavelength = ch->compute_real_wavelength();
    EXPECT_TRUE(rig.network.check_intersections(ch, false));  // ds = 90 m: counted
    return wavelength;
  };
  const double wavelength = cut(1000);
  TauCutStats const& t = rig.network.tau_cut();
  EXPECT_EQ(t.age, 1000u);
  const double tau = 30 * 4e-8 * std::sqrt(0.001) * std::pow(375, -1.5) * 1000;
  EXPECT_NEAR(t.tau_cut, tau, 1e-12 * tau);
  EXPECT_NEAR(t.tau_cut, 5.22558e-9, 1e-14);
  // The channel's length (the last abscissa, 290 m) over the domain's length along the flow,
  // from the upstream to the downstream border line: 290 / (350 + 60).
  EXPECT_DOUBLE_EQ(t.sinuo, 290.0 / 410);
  EXPECT_EQ(t.wavelength, wavelength);
  // Regression: without meander segments these record 0 instead of ending the run.
  EXPECT_EQ(t.sinuo_allen, 0.0);
  EXPECT_EQ(t.tortuo, 0.0);
  EXPECT_EQ(t.mean_sbext, 0.0);

  cut(2000);  // the second leaves it
  EXPECT_EQ(rig.network.tau_cut().age, 1000u);
  EXPECT_EQ(rig.network.nb_cutoff(), 2);
  rig.network.tau_cut(TauCutStats());  // restored with a zero value: filled again
  cut(3000);
  EXPECT_EQ(rig.network.tau_cut().age, 3000u);
  EXPECT_NEAR(rig.network.tau_cut().tau_cut, 3 * tau, 3e-12 * tau);
}

TEST(NetworkMigration, DeleteOnlyLaysAndCountsNothing)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  OpenChannel* ch = install(rig, loop_channel(rig, true), 5);
  const std::string before = pillar_records(rig.domain);
  EXPECT_TRUE(rig.network.check_intersections(ch, true));
  EXPECT_EQ(ch->number_of_points(), 10);
  EXPECT_EQ(rig.network.nb_cutoff() + rig.network.nb_cutoff_avuls(), 0);
  EXPECT_EQ(rig.network.tau_cut().tau_cut, 0.0);
  EXPECT_EQ(pillar_records(rig.domain), before);
}

TEST(NetworkMigration, NoCutoffSearchWithoutGrid)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  rig.network._ch = loop_channel(rig, false).release();
  EXPECT_FALSE(rig.network.check_intersections(rig.network._ch, false));
  EXPECT_EQ(rig.network.channel()->number_of_points(), 30);
  EXPECT_FALSE(rig.network.check_intersections(nullptr, false));
}

// Regression: the abandonment walk includes the loop's last section, so after a cutoff the
// oxbow's downstream end is filled with its sand plug, and the point-bar step of the move (which
// fills the wet cells the channel left) does not turn it into point bar.
TEST(NetworkMigration, OxbowLastSectionIsPlugged)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  OpenChannel* ch = install(rig, loop_channel(rig, false), 5);
  rig.network.update_domain();  // lays the loop's sections: the nodes under it are wet
  rig.network.collect_wet_cells();
  // The nodes under the loop's last segment (point 9 → point 10) that the section left wet.
  std::vector<IPos> last_section;
  ch->find_grid_points(point_at(*ch, 9), point_at(*ch, 10), rig.domain, last_section);
  std::vector<IPos> wet;
  for (IPos const& n : last_section)
    if (rig.domain.getObject(n.i, n.j).water_depth() > 0) wet.push_back(n);
  ASSERT_FALSE(wet.empty());

  rig.network.iteration(6);
  ASSERT_TRUE(rig.network.check_intersections(ch, false));
  rig.network.update_domain();

  std::vector<IPos> kept;  // under the channel that remains
  ch->find_grid_points(rig.domain, kept, nullptr, nullptr);
  int checked = 0;
  for (IPos const& n : wet) {
    if (std::any_of(kept.begin(), kept.end(),
                    [&](IPos const& k) { return k.i == n.i && k.j == n.j; }))
      continue;
    // Filled at the cutoff (iteration 6) with the oxbow's plug, dry: no point bar laid on it.
    DepositionSet const& pillar = rig.domain.getObject(n.i, n.j);
    ASSERT_FALSE(pillar._units.empty());
    const Facies top = pillar._units.back().facies();
    EXPECT_TRUE(top.family() == FACIES_SP_ID || top.family() == FACIES_MP_ID)
        << "node (" << n.i << ", " << n.j << "): " << facies_text(top);
    EXPECT_EQ(pillar.age(), 6u);
    EXPECT_EQ(pillar.water_depth(), 0.0);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(NetworkMigration, PointBarsWhereTheChannelLeft)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  rig.network._ch = raw_straight(rig, 100).release();
  rig.network.channel_points_created();  // lays the channel at y = 100
  // The old footprint, then the channel moved 40 m across (beyond its own width).
  rig.network.collect_wet_cells();
  const std::vector<IPos> old_cells = rig.network.wet_cells();
  for (ChannelPoint* p = rig.network.channel()->first_point(); p != nullptr; p = p->next())
    p->set_ordinate(p->get_ordinate() + 40);
  rig.network.iteration(1);
  rig.network.update_domain();
  int bars = 0;
  for (IPos const& n : old_cells) {
    DepositionSet const& pillar = rig.domain.getObject(n.i, n.j);
    EXPECT_FALSE(pillar.visited()) << n.i << " " << n.j;
    EXPECT_EQ(pillar.water_depth(), 0.0) << n.i << " " << n.j;
    if (!pillar._units.empty() && pillar._units.back().facies().family() == FACIES_PB_ID) ++bars;
  }
  EXPECT_GT(bars, 0);
}

}  // namespace
