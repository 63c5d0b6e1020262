// The network's migration step and meander cutoffs: the loop-length thresholds, chained
// cutoffs, the refusal of cutoffs that would take the channel, the statistics of the first
// counted cutoff, the delete-only mode, the oxbow's plugged last section, the point bars of one
// move, the whole-channel abandonment, the wells of deleted points, determinism (same seed, a
// copy and its source), the wet cells the follow-up keeps from its point bars' footprint, and a
// long run on the default domain with the follow-up's invariants checked after every iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
#include "RecordLimit.hpp"
#include "Well.hpp"

namespace {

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

// Regression: on a grid whose lags across the flow are long against those along it and against
// the channel's width (a turbidite channel 800 m wide over lags of 1 m by 200 m), the course laid
// on the grid turns back within one width all along, its cutoffs took the whole channel or left
// one or two points, and the follow-up ended on "_first != NULL failed at [...]" (or
// "_first != _last", "_first->next() != _last"). Cutoffs that would leave fewer than three points
// are refused before anything changes, with the keys that shape the course.
TEST(NetworkMigration, CutoffsThatWouldTakeTheChannelAreRefused)
{
  // A zigzag of n points (5·k, 100 + 20·(k mod 2)), width 30: point k and point k + 4 lie 20 m
  // apart (k + 5: √(25² + 20²) = 32 m), so the cutoffs (0, 4), (4, 8), ... chain into one loop,
  // from point 0 to point 28 in every row (30 to 32 points): 29 points removed.
  struct Case {
    char const* name;
    int points;
    bool delete_only;
    int kept;  // points left; below 3 the cutoffs are refused
  };
  const Case cases[] = {
      {"30 points, 1 left", 30, false, 1},
      {"31 points, 2 left", 31, false, 2},
      {"31 points, 2 left, delete only", 31, true, 2},
      {"32 points, 3 left", 32, false, 3},
  };
  for (Case const& c : cases) {
    auto small = NetworkRig::small();
    NetworkRig& rig = small->shape(tilted);
    std::vector<Point3D> v;
    for (int k = 0; k < c.points; ++k) v.emplace_back(5.0 * k, 100 + 20.0 * (k % 2), 0);
    auto channel = std::make_unique<OpenChannel>(&rig.domain.calculator, v);
    channel->_hw = 15;
    channel->_hmean = channel->_hmean0 = 2;
    int k = 0;
    for (ChannelPoint* p = channel->first_point(); p != nullptr; p = p->next(), ++k) {
      p->hmean(2);
      p->s(std::hypot(5.0, 20.0) * k);
    }
    channel->update_bounding_box();
    OpenChannel* ch = install(rig, std::move(channel), 7);
    const std::string before = pillar_records(rig.domain);
    if (c.kept >= 3) {
      EXPECT_TRUE(rig.network.check_intersections(ch, c.delete_only)) << c.name;
      EXPECT_EQ(ch->number_of_points(), c.kept) << c.name;
      continue;
    }
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { rig.network.check_intersections(ch, c.delete_only); },
        "meander cutoffs at iteration 7: loops narrower than the channel's width (30 m) at their "
        "neck cover 29 of its " + std::to_string(c.points) + " points and would leave " +
            std::to_string(c.kept) + ", fewer than the 3 a channel needs; driven by " +
            channel_course_keys(&rig.params())))
        << c.name;
    // Nothing changed: every point, no count, no deposit.
    EXPECT_EQ(ch->number_of_points(), c.points) << c.name;
    EXPECT_EQ(rig.network.nb_cutoff() + rig.network.nb_cutoff_avuls(), 0) << c.name;
    EXPECT_EQ(pillar_records(rig.domain), before) << c.name;
  }
}

// A limit met while the loops are laid as oxbows (a fill beyond what one deposit may lay, its bed
// 1e20 m up) ends the cutoffs there. Regression: the channel stayed with the loops cut before
// it taken out and the one that failed half laid, neither the channel the cutoffs began with nor
// the one they end with. Now it goes, unlaid, once a loop was taken out; a limit met at the first
// loop leaves it whole. Loops: points 1 to 10 (point 10 moved to (25, 120), next to point 1) and
// a second one from point 16 or so to point 25 (moved to (175, 120)); the high bed is that of
// the points of the second loop.
TEST(NetworkMigration, ALimitMetWhileLoopsAreLaidLeavesNoHalfCutChannel)
{
  struct Case {
    char const* name;
    bool first_loop;  // the loop 1..10 comes first, and is cut before the high one fails
  };
  const Case cases[] = {{"after a loop was cut", true}, {"at the first loop", false}};
  for (Case const& c : cases) {
    auto small = NetworkRig::small();
    NetworkRig& rig = small->shape(tilted);
    auto channel = loop_channel(rig, false);
    if (!c.first_loop) point_at(*channel, 10)->set_abscissa(100);  // back in line
    point_at(*channel, 25)->set_abscissa(175);
    point_at(*channel, 25)->set_ordinate(120);
    for (int k = 14; k <= 27; ++k) point_at(*channel, k)->set_elevation(1e20);
    OpenChannel* ch = install(rig, std::move(channel), 5);
    const int points = ch->number_of_points();
    std::string limit;
    try {
      rig.network.check_intersections(ch, false);
    } catch (RecordLimit const& e) {
      limit = e.what();
    }
    EXPECT_EQ(limit.rfind("channel plug deposit at node (", 0), 0u) << c.name << ": " << limit;
    if (c.first_loop) {
      EXPECT_EQ(rig.network.channel(), nullptr) << c.name;
    } else {
      ASSERT_EQ(rig.network.channel(), ch) << c.name;
      EXPECT_EQ(ch->number_of_points(), points) << c.name;
    }
  }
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

// A domain of 81 × 61 nodes 10 m apart with margins of 9 cells (CHNL_MARGIN 3), eroding five
// times faster than by default (2e-7 at every pillar, the largest allowed): the channel cuts off
// a meander about every 80 iterations.
std::unique_ptr<NetworkRig> fast_rig()
{
  auto rig = std::make_unique<NetworkRig>(GridParams(10, 10, 81, 61));
  rig->params().setParam(KEY_CHNL_MARGIN, 3);
  rig->init();
  for (int j = 0; j < 61; ++j)
    for (int i = 0; i < 81; ++i)
      rig->domain.getObject(i, j).erodibility_profile({2e-7}, QV_UNKNOWN_REAL_VALUE, 0);
  rig->domain.erod_max(2e-7);
  return rig;
}

// A channel created on rig from the seed given.
void create(NetworkRig& rig, int seed)
{
  rig.domain.seed_generator.reset(seed);
  std::string error;
  ASSERT_EQ(rig.network.create_channel(error), STE_NO_ERROR) << error;
}

// n iterations of the simulator's loop reduced to the migration: the age first, then migrate.
void run(NetworkRig& rig, int n)
{
  for (int k = 0; k < n; ++k) {
    rig.network.iteration(rig.network.iteration() + 1);
    rig.network.migrate(1);
  }
}

// migrate(n) is the wet cells of the footprint left, the channel's migration over n years of
// 31557600 s, and the follow-up.
TEST(NetworkMigration, MigrateIsItsSteps)
{
  for (unsigned years : {1u, 3u}) {
    auto a = fast_rig();
    auto b = fast_rig();
    create(*a, 99);
    create(*b, 99);
    const std::vector<Point2D> before = positions(*a->network.channel());
    a->network.iteration(1);
    b->network.iteration(1);
    a->network.migrate(years);
    b->network.collect_wet_cells();
    b->network._ch->migrate(b->domain, years * 31557600.0);
    b->network.channel_points_moved();
    EXPECT_NE(positions(*a->network.channel()), before) << years;
    EXPECT_EQ(positions(*a->network.channel()), positions(*b->network.channel())) << years;
    EXPECT_EQ(pillar_records(a->domain), pillar_records(b->domain)) << years;
  }
}

TEST(NetworkMigration, MigrationActionLines)
{
  auto rig = fast_rig();
  rig->tracer().setTraceLevel(TL_INFO);
  rig->tracer().setTraceMigrat(true);
  TraceCapture capture(rig->tracer());
  rig->network.migrate(1);  // no channel: nothing, not even the line
  rig->network.migrate_conditioning(1);
  EXPECT_TRUE(capture.lines().empty());
  create(*rig, 5);
  rig->network.iteration(12);
  capture.clear();
  rig->network.migrate(1);
  rig->network.migrate_conditioning(1);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"    Info      : Iteration 12 : Free Migration\n",
                                      "    Info      : Iteration 12 : Conditional Migration\n"}));
  rig->tracer().setTraceMigrat(false);
  capture.clear();
  rig->network.migrate(1);
  EXPECT_TRUE(capture.lines().empty());
}

// Whole-channel abandonment: dried (no plug whatever the plug given) with dry channels,
// otherwise filled with its plug; the channel is deleted, the cutoff grid and wet cells stay.
TEST(NetworkMigration, ClearChannel)
{
  auto laid = [](bool dry) {
    auto rig = NetworkRig::small();
    rig->shape(tilted);
    rig->params().setDryChannel(dry);
    rig->network._ch = raw_straight(*rig, 100).release();
    rig->network.iteration(2);
    rig->network.channel_points_created();
    rig->network.iteration(3);
    return rig;
  };
  struct Case {
    char const* name;
    bool dry;
    AddPlug plug;
  };
  const Case cases[] = {{"dry, no plug", true, AddPlug()},
                        {"dry, a plug given", true, AddPlug(AddPlug::upstream)},
                        {"filled, plug upstream", false, AddPlug(AddPlug::upstream)}};
  std::string dry_records;
  for (Case const& c : cases) {
    auto rig = laid(c.dry);
    const std::vector<IPos> wet = rig->network.wet_cells();
    ChannelGrid const* grid = rig->network.cutoff_grid();
    const double thickness = rig->domain.getObject(10, 10).getThickness();
    ASSERT_GT(rig->domain.getObject(10, 10).water_depth(), 0.0) << c.name;
    rig->network.clear_channel(c.plug);
    EXPECT_EQ(rig->network.channel(), nullptr) << c.name;
    EXPECT_EQ(rig->network.cutoff_grid(), grid) << c.name;
    EXPECT_EQ(rig->network.wet_cells().size(), wet.size()) << c.name;
    for (IPos const& n : wet)
      EXPECT_EQ(rig->domain.getObject(n.i, n.j).water_depth(), 0.0) << c.name;
    DepositionSet const& centre = rig->domain.getObject(10, 10);
    if (c.dry) {
      EXPECT_EQ(centre.getThickness(), thickness) << c.name;
      if (dry_records.empty()) dry_records = pillar_records(rig->domain);
      EXPECT_EQ(pillar_records(rig->domain), dry_records) << c.name;
    } else {
      EXPECT_GT(centre.getThickness(), thickness) << c.name;
      EXPECT_EQ(centre.age(), 3u) << c.name;
    }
    rig->network.clear_channel(c.plug);  // no channel: nothing
  }
}

TEST(NetworkMigration, WetCellsWithVariableGrainSize)
{
  for (bool variable : {false, true}) {
    auto rig = fast_rig();
    rig->params().setVariablePBGrainsize(variable);
    create(*rig, 31);
    run(*rig, 3);
    Network const& n = rig->network;
    const std::size_t cells = n.wet_cells().size();
    ASSERT_GT(cells, 0u);
    EXPECT_EQ(rig->network._wet_levels.size(), variable ? cells : 0u);
    EXPECT_EQ(rig->network._wet_sides.size(), variable ? cells : 0u);
    EXPECT_EQ(rig->network._wet_flows.size(), variable ? cells : 0u);
  }
}

// The follow-up's wet cells are the footprint its point bars were laid over, found once: they
// are those a fresh search finds under the channel after every move, with, for variable grain
// size, the same levels, sides and flows (flows compared by their numbers).
TEST(NetworkMigration, WetCellsAfterAMoveAreThoseOfAFreshSearch)
{
  for (bool variable : {false, true}) {
    auto rig = fast_rig();
    rig->params().setVariablePBGrainsize(variable);
    create(*rig, 31);
    for (int k = 0; k < 12; ++k) {
      run(*rig, 1);
      OpenNetwork& n = rig->network;
      std::vector<IPos> cells;
      std::vector<int> sides;
      std::vector<Flow> flows;
      std::vector<double> levels;
      if (variable)
        n.channel()->find_grid_points_new(rig->domain, cells, &sides, &flows, &levels, nullptr);
      else
        n.channel()->find_grid_points(rig->domain, cells, nullptr, nullptr);
      const std::string name = std::string(variable ? "variable" : "plain") + ", iteration " +
                               std::to_string(k + 1);
      ASSERT_EQ(n.wet_cells().size(), cells.size()) << name;
      for (std::size_t m = 0; m < cells.size(); ++m)
        ASSERT_TRUE(n.wet_cells()[m].i == cells[m].i && n.wet_cells()[m].j == cells[m].j)
            << name << ", cell " << m;
      EXPECT_EQ(n._wet_sides, sides) << name;
      EXPECT_EQ(n._wet_levels, levels) << name;
      ASSERT_EQ(n._wet_flows.size(), flows.size()) << name;
      for (std::size_t m = 0; m < flows.size(); ++m) {
        Flow const& a = n._wet_flows[m];
        Flow const& b = flows[m];
        ASSERT_TRUE(a.u1() == b.u1() && a.u0() == b.u0() && a.hmax() == b.hmax() &&
                    a.hmean() == b.hmean() && a.se() == b.se() && a.cmean() == b.cmean() &&
                    a.discharge() == b.discharge() && a.grain_count() == b.grain_count())
            << name << ", flow " << m;
      }
    }
  }
}

// The wet cells are refreshed whenever what they are computed from changed: the half-width, a
// point's plan position or its normal; repeated refreshes of an unchanged channel keep them.
TEST(NetworkMigration, WetCellsFollowThePlan)
{
  auto small = NetworkRig::small();
  NetworkRig& rig = small->shape(tilted);
  rig.network._ch = raw_straight(rig, 100).release();
  rig.network.channel_points_created();
  OpenChannel& ch = *static_cast<OpenChannel*>(rig.network._ch);
  auto fresh = [&] {
    std::vector<IPos> cells;
    ch.find_grid_points(rig.domain, cells, nullptr, nullptr);
    return cells;
  };
  auto same = [](std::vector<IPos> const& a, std::vector<IPos> const& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](IPos const& p, IPos const& q) { return p.i == q.i && p.j == q.j; });
  };
  struct Change {
    char const* name;
    std::function<void()> apply;
  };
  ChannelPoint* p = point_at(ch, 20);
  const Change changes[] = {
      {"unchanged", [] {}},
      {"half-width", [&] { ch._hw = 25; }},
      {"position", [&] { p->set_ordinate(p->get_ordinate() + 12); }},
      {"normal", [&] { p->normal(Vector2D(0.6, 0.8)); }},
  };
  for (Change const& c : changes) {
    c.apply();
    rig.network.collect_wet_cells();
    EXPECT_TRUE(same(rig.network.wet_cells(), fresh())) << c.name;
  }
}

// Wells keep their nearest channel point and read it later: every network path that deletes
// points or whole channels must leave them naming a living point or none (run under the
// address sanitizer, a dangling point is a read after free).
TEST(NetworkMigration, WellsOfDeletedPoints)
{
  auto rig = fast_rig();
  std::vector<std::unique_ptr<Well>> wells;  // outlive the network and its channels
  for (int k = 0; k < 3; ++k) wells.push_back(std::make_unique<Well>(&rig->params(), nullptr, nullptr));
  auto net = std::make_unique<OpenNetwork>(&rig->domain.calculator, &rig->params(), &rig->domain,
                                           &rig->domain.seed_generator, &rig->domain.balance,
                                           &rig->uniform);
  net->init_network();
  rig->domain.seed_generator.reset(4242);
  std::string error;
  ASSERT_EQ(net->create_channel(error), STE_NO_ERROR);
  // Three wells 5 m left of the channel's points at a quarter, half and three quarters.
  const int n = net->channel()->number_of_points();
  for (int k = 0; k < 3; ++k) {
    ChannelPoint const* p = point_at(*net->channel(), (k + 1) * n / 4);
    make_avulsion_well(*wells[k], Point2D(p->getX() - 5 * p->normal().get_ordinate(),
                                          p->getY() + 5 * p->normal().get_abscissa()));
    wells[k]->name("W" + std::to_string(k));
    net->channel()->add_well(wells[k].get());
  }
  auto check = [&](std::string const& when) {
    for (auto const& w : wells) {
      ChannelPoint const* cp = w->channel_point();
      if (cp != nullptr) {
        ASSERT_NE(net->channel(), nullptr) << when;
        ASSERT_GT(net->channel()->index(cp), 0) << when << ": " << w->name();
        EXPECT_EQ(cp->well(), w.get()) << when;
      }
      bool loc = false;
      bool reg = false;
      bool aggrade = false;
      w->correct_avl(Point3D(0, 0, 0), &loc, &reg, &aggrade);
      (void)w->want_loc_avulsion();
    }
  };
  int linked = 0;
  const int cutoffs_before = net->nb_cutoff();
  for (int it = 1; it <= 300; ++it) {
    net->iteration(static_cast<unsigned>(it));
    net->migrate_conditioning(1);
    check("iteration " + std::to_string(it));
    for (auto const& w : wells) linked += w->channel_point() != nullptr;
  }
  EXPECT_GT(linked, 0);                          // the wells were linked...
  EXPECT_GT(net->nb_cutoff(), cutoffs_before);  // ... while meanders were cut off

  net->migrate_conditioning(1);
  ASSERT_TRUE(std::any_of(wells.begin(), wells.end(),
                          [](auto const& w) { return w->channel_point() != nullptr; }));
  net->clear_channel(AddPlug());
  for (auto const& w : wells) EXPECT_EQ(w->channel_point(), nullptr) << "clear_channel";
  check("after clear_channel");

  ASSERT_EQ(net->create_channel(error), STE_NO_ERROR);
  for (auto const& w : wells) net->channel()->add_well(w.get());
  net->migrate_conditioning(1);
  ASSERT_TRUE(std::any_of(wells.begin(), wells.end(),
                          [](auto const& w) { return w->channel_point() != nullptr; }));
  net.reset();  // the network's destruction deletes its channel
  for (auto const& w : wells) {
    EXPECT_EQ(w->channel_point(), nullptr) << "network deleted";
    bool loc = false;
    bool reg = false;
    bool aggrade = false;
    w->correct_avl(Point3D(0, 0, 0), &loc, &reg, &aggrade);
    EXPECT_TRUE(w->want_loc_avulsion()) << w->name();  // no point: a local avulsion
  }
}

// Two networks on the same ground and seed run alike, deposit for deposit.
TEST(NetworkMigration, SameSeedSameRun)
{
  auto a = fast_rig();
  auto b = fast_rig();
  create(*a, 2024);
  create(*b, 2024);
  run(*a, 300);
  run(*b, 300);
  EXPECT_GT(a->network.nb_cutoff(), 0);
  EXPECT_EQ(positions(*a->network.channel()), positions(*b->network.channel()));
  EXPECT_EQ(pillar_records(a->domain), pillar_records(b->domain));
  EXPECT_EQ(a->network.nb_cutoff(), b->network.nb_cutoff());
  EXPECT_EQ(a->domain.seed_generator.get_next(), b->domain.seed_generator.get_next());
}

// A copy of a fast_rig source made as the simulator duplicates itself: the domain, the seed
// stream and the mass balance copied, then the network, not initialised from the parameters,
// reset from the source's; the parameters and variable grain size as the source has them.
std::unique_ptr<NetworkRig> copy_of(NetworkRig& source)
{
  auto copy = std::make_unique<NetworkRig>(GridParams(10, 10, 81, 61));
  copy->params().setParam(KEY_CHNL_MARGIN, 3);
  copy->params().setVariablePBGrainsize(source.params().usingVariablePBGrainsize());
  copy->domain.resetFrom(source.domain);
  copy->domain.seed_generator.resetFrom(source.domain.seed_generator);
  copy->domain.balance = source.domain.balance;
  copy->network.resetFrom(source.network);
  return copy;
}

// A copy made by resetFrom (on a copy of the domain, the seed generator and the mass balance,
// as the simulator duplicates itself) continues exactly as its source: the same cutoffs from
// the next iteration on (it has a cutoff grid of the source's geometry), the same normal draws.
TEST(NetworkMigration, CopyContinuesLikeItsSource)
{
  auto source = fast_rig();
  create(*source, 77);
  run(*source, 150);
  source->network._gauss();  // leaves a normal value pending

  auto copy = copy_of(*source);

  ASSERT_NE(copy->network.cutoff_grid(), nullptr);
  ChannelGrid const& g = *copy->network.cutoff_grid();
  ChannelGrid const& h = *source->network.cutoff_grid();
  EXPECT_EQ(g.getOrigin(), h.getOrigin());
  EXPECT_EQ(g.getNx(), h.getNx());
  EXPECT_EQ(g.getNy(), h.getNy());
  EXPECT_EQ(g.getDx(), h.getDx());
  EXPECT_EQ(g.count(), 0);
  EXPECT_EQ(copy->network.wet_cells().size(), source->network.wet_cells().size());
  EXPECT_EQ(copy->network._gauss(), source->network._gauss());  // the pending value

  const int cutoffs = source->network.nb_cutoff();
  run(*source, 300);
  run(*copy, 300);
  EXPECT_GT(source->network.nb_cutoff(), cutoffs);  // cutoffs happened after the copy
  EXPECT_EQ(copy->network.nb_cutoff(), source->network.nb_cutoff());
  EXPECT_EQ(copy->network.tau_cut().tau_cut, source->network.tau_cut().tau_cut);
  EXPECT_EQ(positions(*copy->network.channel()), positions(*source->network.channel()));
  EXPECT_EQ(pillar_records(copy->domain), pillar_records(source->domain));
  EXPECT_EQ(copy->domain.seed_generator.get_next(), source->domain.seed_generator.get_next());
}

// Variable point-bar grain size switched on between two sequences, where the next one changes the
// channel before its first migration (a new depth lowers it, a new width or centerline re-creates
// it): the follow-up lays the footprint the channel leaves as the last refresh recorded it,
// without levels, sides and flows. It used to hand those empty lists to the graded point bars,
// whose check of their lengths ended the run ("levels.size() == nodes.size() && ... failed").
// Here the channel is moved 40 m across by hand, then followed up as the run's start does; the
// cells it left carry exactly the plain point bars of a twin that kept the switch off, and the
// refresh at the end of the follow-up takes the values the switch now asks for.
TEST(NetworkMigration, AFootprintRecordedWithoutVariableGrainSizeIsLaidPlain)
{
  auto twin = [](bool variable_after) {
    auto rig = fast_rig();
    create(*rig, 31);
    run(*rig, 3);  // the wet cells recorded without levels, sides and flows
    rig->params().setVariablePBGrainsize(variable_after);
    return rig;
  };
  auto switched = twin(true);
  auto kept = twin(false);
  OpenNetwork& n = switched->network;
  ASSERT_FALSE(n._wet_graded);
  const std::vector<IPos> left = n.wet_cells();
  ASSERT_FALSE(left.empty());
  ASSERT_TRUE(n._wet_levels.empty());
  for (NetworkRig* rig : {switched.get(), kept.get()}) {
    for (ChannelPoint* p = rig->network.channel()->first_point(); p != nullptr; p = p->next())
      p->set_ordinate(p->get_ordinate() + 40);
    rig->network.iteration(4);
    ASSERT_NO_THROW(rig->network.channel_points_moved());
  }
  // The cells left and not entered again: the same pillars in both, point bar on top.
  std::set<std::pair<int, int>> entered;
  for (IPos const& c : n.wet_cells()) entered.insert({c.i, c.j});
  int bars = 0;
  for (IPos const& c : left) {
    if (entered.count({c.i, c.j}) != 0) continue;
    DepositionSet const& a = switched->domain.getObject(c.i, c.j);
    EXPECT_EQ(a.water_depth(), 0.0) << c.i << " " << c.j;
    EXPECT_TRUE(binary_record(a) == binary_record(kept->domain.getObject(c.i, c.j)))
        << c.i << " " << c.j;
    if (!a._units.empty() && a._units.back().facies().family() == FACIES_PB_ID) ++bars;
  }
  EXPECT_GT(bars, 0);
  // The new footprint is recorded with its values, and the next moves grade their bars.
  EXPECT_TRUE(n._wet_graded);
  EXPECT_EQ(n._wet_levels.size(), n.wet_cells().size());
  EXPECT_NO_THROW(run(*switched, 3));
  EXPECT_EQ(n._wet_flows.size(), n.wet_cells().size());
}

// A copy takes its source's wet cells as the source recorded them, with or without their levels,
// sides and flows, whatever the switch says when it is made: after the switch was turned on and
// the channel changed, the copy lays the same point bars as its source.
TEST(NetworkMigration, ACopyRecordsItsWetCellsAsItsSourceDid)
{
  for (bool recorded : {false, true}) {
    const std::string name = recorded ? "recorded with values" : "recorded plain";
    auto source = fast_rig();
    source->params().setVariablePBGrainsize(recorded);
    create(*source, 77);
    run(*source, 5);
    source->params().setVariablePBGrainsize(true);

    auto copy = copy_of(*source);
    EXPECT_EQ(copy->network._wet_graded, recorded) << name;
    EXPECT_EQ(copy->network._wet_levels.size(), source->network._wet_levels.size()) << name;

    for (NetworkRig* rig : {source.get(), copy.get()}) {
      for (ChannelPoint* p = rig->network.channel()->first_point(); p != nullptr; p = p->next())
        p->set_ordinate(p->get_ordinate() + 40);
      rig->network.iteration(6);
      ASSERT_NO_THROW(rig->network.channel_points_moved()) << name;
    }
    run(*source, 5);
    run(*copy, 5);
    EXPECT_EQ(positions(*copy->network.channel()), positions(*source->network.channel())) << name;
    EXPECT_EQ(pillar_records(copy->domain), pillar_records(source->domain)) << name;
  }
}

// A copy computes with its own calculator only: its channel's points, their flows and the flows
// of its wet cells (variable point-bar grain size) name the copy's calculator, so that the copy
// goes on when its source is gone. The wet cells' flows used to keep the source's calculator;
// the point bars of the copy's next follow-up (a lowering, a tectonic move) read it after the
// source was deleted. The copy, alone, lays the same bars as a twin of its source.
TEST(NetworkMigration, ACopyComputesWithItsOwnCalculatorOnly)
{
  auto made = [] {
    auto rig = fast_rig();
    rig->params().setVariablePBGrainsize(true);
    create(*rig, 77);
    run(*rig, 5);
    return rig;
  };
  auto source = made();
  ASSERT_TRUE(source->network._wet_graded);
  ASSERT_FALSE(source->network._wet_flows.empty());
  auto copy = copy_of(*source);
  MeanderCalculator const* own = &copy->domain.calculator;
  Channel const* channel = copy->network.channel();
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->calculator(), own);
  for (ChannelPoint const* p = channel->first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->calculator(), own);
    EXPECT_EQ(p->flow().calculator(), own);
  }
  ASSERT_EQ(copy->network._wet_flows.size(), source->network._wet_flows.size());
  for (Flow const& flow : copy->network._wet_flows) EXPECT_EQ(flow.calculator(), own);

  source.reset();
  auto twin = made();
  for (NetworkRig* rig : {twin.get(), copy.get()}) {
    rig->network.iteration(6);
    ASSERT_NO_THROW(rig->network.channel_points_moved());  // lays the footprint left, graded
    run(*rig, 5);
  }
  EXPECT_EQ(positions(*copy->network.channel()), positions(*twin->network.channel()));
  EXPECT_EQ(pillar_records(copy->domain), pillar_records(twin->domain));
}

// The invariants of the follow-up, checked on rig after a migration; a text naming the first
// broken one, empty when all hold.
std::string follow_up_invariants(NetworkRig& rig)
{
  Domain const& d = rig.domain;
  Channel const& ch = *rig.network.channel();
  const Point2D flow(d.cos_flow(), d.sin_flow());
  auto along = [&](ChannelPoint const* p, Point2D const& corner) {
    return (Point2D(p->getX(), p->getY()) - corner).scalar(flow);
  };
  // Both ends reach their border lines: an end beyond its line lies within the segment that
  // leads to it (the resampling after the trimming may leave a point beyond a line there); an end
  // short of its line lies within a half-width of it (no course is searched from there) or
  // within the segment (the trimming moves it onto the line).
  const double hw = ch.half_width();
  auto reaches = [&](double distance, double segment) {
    const double tol = 1e-6;
    return distance <= 0 ? -distance <= segment + tol
                         : distance <= std::max(hw, segment) + tol;
  };
  ChannelPoint const* first = ch.first_point();
  ChannelPoint const* last = ch.last_point();
  const double up = along(first, d.up_margin_corner());         // > 0: short of the line
  const double down = -along(last, d.down_margin_corner());     // > 0: short of the line
  if (!reaches(up, first->next()->ds()))
    return "upstream end " + std::to_string(up) + " m short of its border line";
  if (!reaches(down, last->ds()))
    return "downstream end " + std::to_string(down) + " m short of its border line";
  // The spacing rule, after the resampling of the follow-up: between 0.5 and 1.5 half-widths.
  const double tol = 1e-6;
  for (ChannelPoint const* p = first->next(); p != nullptr; p = p->next()) {
    const double gap = Point2D(p->getX(), p->getY()).distance(Point2D(p->prev()->getX(),
                                                                      p->prev()->getY()));
    if (!(gap >= 0.5 * hw - tol && gap <= 1.5 * hw + tol))
      return "spacing " + std::to_string(gap) + " m at point " + std::to_string(ch.index(p));
  }
  // The wet cells are the nodes under the channel as it now is.
  std::vector<IPos> fresh;
  ch.find_grid_points(d, fresh, nullptr, nullptr);
  std::vector<IPos> const& wet = rig.network.wet_cells();
  if (fresh.size() != wet.size()) return "wet cells differ from a fresh search";
  for (std::size_t k = 0; k < wet.size(); ++k)
    if (fresh[k].i != wet[k].i || fresh[k].j != wet[k].j) return "wet cells differ";
  // Water and visited flags only under the channel.
  std::vector<char> under(static_cast<std::size_t>(d.getNbNodeX() * d.getNbNodeY()), 0);
  for (IPos const& n : wet) under[static_cast<std::size_t>(n.i + d.getNbNodeX() * n.j)] = 1;
  double thickness = 0;
  for (int j = 0; j < d.getNbNodeY(); ++j) {
    for (int i = 0; i < d.getNbNodeX(); ++i) {
      DepositionSet const& p = d.getObject(i, j);
      const bool footprint = under[static_cast<std::size_t>(i + d.getNbNodeX() * j)] != 0;
      if (!footprint && p.water_depth() != 0)
        return "water at (" + std::to_string(i) + ", " + std::to_string(j) + ")";
      if (!footprint && p.visited())
        return "visited flag at (" + std::to_string(i) + ", " + std::to_string(j) + ")";
      thickness += p.getThickness();
    }
  }
  // The mass balance closes on the pillars (empty piles at the start): what the piles hold is
  // what was booked as deposited less what was booked as eroded.
  double booked = 0;
  for (int c = 0; c < MD_NB_CLASS_GR; ++c)
    booked += rig.domain.balance.deposited(c) - rig.domain.balance.eroded(c);
  if (!(std::fabs(thickness - booked) <= 1e-6 * (1 + std::fabs(booked))))
    return "mass balance: piles " + std::to_string(thickness) + " m, booked " +
           std::to_string(booked) + " m";
  return "";
}

// 2000 iterations on the default domain (251 × 201 nodes 10 m apart, default parameters), the
// follow-up's invariants after each.
TEST(NetworkMigration, LongRunKeepsTheInvariants)
{
  NetworkRig rig;
  rig.init();
  create(rig, 165426111);
  ASSERT_EQ(follow_up_invariants(rig), "") << "after creation";
  for (int it = 1; it <= 2000; ++it) {
    rig.network.iteration(static_cast<unsigned>(it));
    rig.network.migrate(1);
    const std::string broken = follow_up_invariants(rig);
    ASSERT_EQ(broken, "") << "iteration " << it;
  }
  EXPECT_GT(rig.network.nb_cutoff(), 5);
  EXPECT_GT(rig.network.tau_cut().tau_cut, 0.0);
}

}  // namespace
