// The network's overbank flood: what it does without a domain or a channel, or with a channel off
// its map; the exponential decay over flat ground (hand values) and its deposits, Levee near the
// channel and Overbank farther; ground at the channel level, a ridge and the margins; the sources
// of the turbidite system; one cell computed from its feeders by hand; the grain sizes at the
// facies boundary; the random decay length and a seeded run of floods and vertical events.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "AggradInfo.hpp"
#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Flow.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

// The small ground's margins: 6 columns of 10 m on each side.
constexpr int margin_columns = 6;

// The rig's channel: level and straight along y = yc from x0 to x1 at elevation z, width 30 m,
// maximum depth 3 m (mean depth 2 m), by default across the whole map of the small ground.
Channel* install_straight(NetworkRig& rig, double yc, double z, double x0 = -60, double x1 = 350)
{
  return install_straight_channel(rig, yc, z, x0, x1);
}

// The lists a flood fills, and the steps of make_overbank up to the deposits, the map kept for
// inspection (random decay off: ext is the decay length given).
struct FloodLists {
  std::vector<IPos> cells;
  std::vector<double> elevations;
  std::vector<double> curvatures;
  std::vector<int> banks;
  std::vector<Flow> flows;
  int n_low = 0;

  void build(OpenNetwork& net)
  {
    net.create_aggrad_map_new(cells, n_low, &elevations, &curvatures, &banks, &flows);
  }
  void sources(OpenNetwork& net, double ext, double grdec, double mean)
  {
    net.set_flood_sources(cells, n_low, elevations, banks, flows, ext, grdec, mean);
  }
};

void flood_keeping_map(OpenNetwork& net, FloodLists& f, double ext, double grdec, double mean)
{
  f.build(net);
  ASSERT_NE(net._amap, nullptr);
  f.sources(net, ext, grdec, mean);
  net.compute_aggrad_map(f.cells, f.n_low);
}

// The map cell on domain node (i, j).
AggradInfo const& cell_on(OpenNetwork const& net, int n_low, int i, int j)
{
  return net._amap->getObject(i + margin_columns, j + n_low);
}

}  // namespace

// No channel, no domain, or a channel off the map: nothing laid, nothing drawn, _last_ob kept.
TEST(NetworkFlood, NothingWithoutChannelOrDomainOrWhenOffTheMap)
{
  {
    auto rig = NetworkRig::small();
    rig->shape([](int, int) { return -1.0; });
    rig->network.iteration(10);
    rig->network.last_ob(3);
    const std::string before = pillar_records(rig->domain);
    const SeedGenerator seeds = rig->domain.seed_generator;
    rig->network.make_overbank(20, 30, 1, true);
    EXPECT_EQ(pillar_records(rig->domain), before);
    EXPECT_EQ(stream_draws(seeds, rig->domain.seed_generator), 0);
    EXPECT_EQ(rig->network.last_ob(), 3u);
  }
  {
    // The domain forgotten (clear), a channel given afterwards.
    auto rig = NetworkRig::small();
    rig->network.clear();
    install_straight(*rig, 100, 0);
    rig->network.make_overbank(20, 30, 1, false);
    EXPECT_EQ(rig->network.last_ob(), 0u);
    EXPECT_EQ(rig->network._amap, nullptr);
  }
  {
    // The map spans x from −60 to 350 m: a channel from 1000 to 1100 m covers none of its cells.
    auto rig = NetworkRig::small();
    rig->shape([](int, int) { return -1.0; });
    install_straight(*rig, 100, 0, 1000, 1100);
    rig->network.iteration(10);
    rig->network.last_ob(3);
    rig->tracer().setTraceLevel(TL_INFO);
    TraceCapture capture(rig->tracer());
    const std::string before = pillar_records(rig->domain);
    rig->network.make_overbank(20, 30, 1, false);
    EXPECT_EQ(capture.text(),
              traced_line(TL_INFO, "   Channel is too far from the domain: no aggradation"));
    EXPECT_EQ(pillar_records(rig->domain), before);
    EXPECT_EQ(rig->network._amap, nullptr);
    EXPECT_EQ(rig->network.last_ob(), 3u);
  }
}

// Fluvial flood over flat ground 1 m below the channel, decay length 20 m: every feeder of a
// cell at distance d brings the same 1·exp(−d/20) m, so the cell gets exactly that, and its flood
// surface stands at −1 + exp(−d/20); the flood stops below 1 mm, beyond d = 20·ln 1000 = 138.155
// m. The channel runs along y = 20 over the whole map (x from −60 to 350 m), so the sources are
// the rows y = 10, 20, 30 (within its half-width of 15 m) and rows up to y = 190 lie 170 m away.
// Worked values: d = 10 m: exp(−0.5) = 0.606531; d = 100 m: exp(−5) = 0.006738.
TEST(NetworkFlood, ExponentialDecayOverFlatGround)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -1.0; });
  install_straight(*rig, 20, 0);
  FloodLists f;
  flood_keeping_map(rig->network, f, 20, 30, 0);
  Grid2D<AggradInfo> const& map = *rig->network._amap;
  EXPECT_EQ(map.getNx(), 30 + 2 * margin_columns);
  EXPECT_EQ(map.getNy(), 20 + 1 + 1);  // one row below and one above: ymin = 5 ≥ 0, ymax < 200
  EXPECT_EQ(rig->network._imax, map.getNx() - 1);
  EXPECT_EQ(rig->network._jmax, map.getNy() - 1);
  EXPECT_NEAR(cell_on(rig->network, f.n_low, 10, 0).th, 0.606531, 1e-6);   // y = 0, d = 10
  EXPECT_NEAR(cell_on(rig->network, f.n_low, 10, 13).th, 0.006738, 1e-6);  // y = 130, d = 100
  int deposits = 0;
  int thin = 0;
  for (int J = 0; J < map.getNy(); ++J) {
    for (int I = 0; I < map.getNx(); ++I) {
      AggradInfo const& c = map.getObject(I, J);
      if (c.status == -2) {
        EXPECT_EQ(c.dch, 0.0);
        EXPECT_EQ(c.thdec, 20.0);  // random decay off: the decay length given
        EXPECT_EQ(c.grdec, 30.0);
        EXPECT_EQ(c.gr, 0.5625);
        continue;
      }
      EXPECT_EQ(c.status, 0) << I << ", " << J;
      const double expected = std::exp(-c.dch / 20);
      if (expected > 0.001 * (1 + 1e-9)) {
        EXPECT_NEAR(c.th, expected, 1e-12) << I << ", " << J;
        EXPECT_NEAR(c.zsurf, -1 + expected, 1e-12) << I << ", " << J;
        EXPECT_EQ(c.thdec, 20.0);
        ++deposits;
      } else if (expected < 0.001 * (1 - 1e-9)) {
        EXPECT_EQ(c.th, 0.0) << I << ", " << J;
        ++thin;
      }
    }
  }
  EXPECT_GT(deposits, 0);
  EXPECT_GT(thin, 0);  // the rows beyond 138 m

  // make_overbank lays th·df of each domain cell, Levee where the grain size is at least 0.3125,
  // Overbank finer; the sources (under the channel) receive nothing; _last_ob takes the age.
  auto twin = NetworkRig::small();
  twin->shape([](int, int) { return -1.0; });
  install_straight(*twin, 20, 0);
  twin->network.iteration(7);
  twin->network.make_overbank(20, 30, 0, false);
  EXPECT_EQ(twin->network._amap, nullptr);
  EXPECT_EQ(twin->network.last_ob(), 7u);
  bool levee = false;
  bool overbank = false;
  for (int j = 0; j < 20; ++j) {
    for (int i = 0; i < 30; ++i) {
      AggradInfo const& c = cell_on(rig->network, f.n_low, i, j);
      const double rise = top(*twin, i, j) + 1;
      if (c.status == -2 || c.th < AggradInfo::min_th) {
        EXPECT_EQ(rise, 0.0) << i << ", " << j;
        continue;
      }
      EXPECT_NEAR(rise, c.th, 0.01) << i << ", " << j;  // whole centimetres laid
      if (rise > 0) {
        const int family = twin->domain.getObject(i, j).last_facies().family();
        EXPECT_EQ(family, c.gr >= 0.3125 ? FACIES_LV_ID : FACIES_OB_ID) << i << ", " << j;
        levee = levee || family == FACIES_LV_ID;
        overbank = overbank || family == FACIES_OB_ID;
      }
    }
  }
  EXPECT_TRUE(levee);
  EXPECT_TRUE(overbank);
}

// Flat ground at the channel's own level: the flood depth at the sources is 0, below 1 mm, so no
// cell receives anything, yet every cell but the sources ends computed.
TEST(NetworkFlood, GroundAtChannelLevelGetsNothing)
{
  auto rig = NetworkRig::small();
  install_straight(*rig, 100, 0);
  const std::string before = pillar_records(rig->domain);
  FloodLists f;
  flood_keeping_map(rig->network, f, 1000, 30, 0);
  Grid2D<AggradInfo> const& map = *rig->network._amap;
  for (int J = 0; J < map.getNy(); ++J) {
    for (int I = 0; I < map.getNx(); ++I) {
      AggradInfo const& c = map.getObject(I, J);
      if (c.status == -2) continue;
      EXPECT_EQ(c.status, 0);
      EXPECT_EQ(c.th, 0.0);
    }
  }
  EXPECT_EQ(pillar_records(rig->domain), before);
}

// The same flood in two frames 100 m apart (ground and channel lifted together) over uneven
// ground, where the feeders of a cell bring different surfaces: the same thicknesses, grain
// sizes and decay lengths, and surfaces 100 m apart. Regression: the surfaces were averaged as
// elevations, Σs²/Σs, which weighs them by the frame and, below 0, was not divided at all,
// leaving a sum of squares (a surface of about +0.37 m over ground at −1 m) as the flood
// surface.
TEST(NetworkFlood, FloodDoesNotDependOnTheFrame)
{
  auto ground = [](int i, int j) { return -1 + 0.02 * j + (i % 3 == 0 ? 0.3 : 0.0); };
  auto low = NetworkRig::small();
  low->shape(ground);
  install_straight(*low, 20, 0);
  auto high = NetworkRig::small();
  high->shape([&](int i, int j) { return ground(i, j) + 100; });
  install_straight(*high, 20, 100);
  FloodLists fl;
  FloodLists fh;
  flood_keeping_map(low->network, fl, 200, 30, 0);
  flood_keeping_map(high->network, fh, 200, 30, 0);
  Grid2D<AggradInfo> const& a = *low->network._amap;
  Grid2D<AggradInfo> const& b = *high->network._amap;
  int deposits = 0;
  for (int J = 0; J < a.getNy(); ++J) {
    for (int I = 0; I < a.getNx(); ++I) {
      AggradInfo const& p = a.getObject(I, J);
      AggradInfo const& q = b.getObject(I, J);
      EXPECT_EQ(p.status, q.status);
      EXPECT_NEAR(p.th, q.th, 1e-9) << I << ", " << J;
      EXPECT_NEAR(p.gr, q.gr, 1e-9) << I << ", " << J;
      EXPECT_NEAR(p.grdec, q.grdec, 1e-9) << I << ", " << J;
      if (p.th >= AggradInfo::min_th) {
        EXPECT_NEAR(q.zsurf - p.zsurf, 100, 1e-9) << I << ", " << J;
        EXPECT_GE(p.zsurf, p.z + p.th - 1e-12) << I << ", " << J;  // the surface tops the deposit
        EXPECT_LE(p.zsurf, 0.0) << I << ", " << J;  // never above the channel
        ++deposits;
      }
    }
  }
  EXPECT_GT(deposits, 0);
}

// A ridge at y = 80 standing 0.5 m above the channel (ground −1 elsewhere, channel at 0 along y
// = 20): the ridge is above every flood surface, and the cells behind it, reached only through
// it, receive nothing however long the decay length.
TEST(NetworkFlood, RidgeStopsTheFlood)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int j) { return j == 8 ? 0.5 : -1.0; });
  install_straight(*rig, 20, 0);
  rig->network.make_overbank(1000, 30, 0, false);
  for (int i = 0; i < 30; ++i) {
    EXPECT_GT(top(*rig, i, 6), -1.0) << i;  // before the ridge
    for (int j = 8; j < 20; ++j) EXPECT_EQ(top(*rig, i, j), j == 8 ? 0.5 : -1.0) << i << ", " << j;
  }
}

// A short channel lying wholly in the left margin (x from −58 to −8 m, y = 100): the margin cells
// around it are computed and carry the flood into the domain, where it is laid; margin cells
// themselves have no pillar.
TEST(NetworkFlood, MarginsPassTheFloodOn)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -1.0; });
  install_straight(*rig, 100, 0, -58, -8);
  FloodLists f;
  flood_keeping_map(rig->network, f, 1000, 30, 0);
  for (IPos const& c : f.cells) EXPECT_LT(c.i, margin_columns);  // every source in the margin
  // A margin cell off the channel band (x = −30, y = 150) is computed and carries a flood.
  AggradInfo const& margin = rig->network._amap->getObject(3, 15 + f.n_low);
  EXPECT_EQ(margin.status, 0);
  EXPECT_GT(margin.th, AggradInfo::min_th);

  auto twin = NetworkRig::small();
  twin->shape([](int, int) { return -1.0; });
  install_straight(*twin, 100, 0, -58, -8);
  twin->network.make_overbank(1000, 30, 0, false);
  // Domain node (0, 15), 50 m from the channel, fed through the margin cells.
  EXPECT_GT(top(*twin, 0, 15), -1.0);
  EXPECT_NEAR(top(*twin, 0, 15) + 1, cell_on(rig->network, f.n_low, 0, 15).th, 0.01);
}

// The values of a turbidite source (maximum depth 3 m: hmax = 3, the flow's H = 3·hmax = 9, the
// height above the channel h_above = 6 m), for one cell with a flow built by hand (mean depth 2
// m, width 30 m): h = clamp(A·|u1|/u0·0.5 + 1, 0.25, 4) (1 when u0 is 0), df = (A·se/6·5 + 1)·
// (m/6) with m the mean thickness (2 when not above 0), 0 below 1e-9; the surface at e + 6, the
// decay lengths ext·h and h·grdec (ext 100 m, grdec 40 m).
TEST(NetworkFlood, TurbiditeSources)
{
  auto rig = NetworkRig::small();
  use_system(rig->params(), true);
  rig->params().setParam(KEY_CHNL_MARGIN, 2);
  rig->params().setParam(KEY_CHNL_WIDTH, 30);
  rig->init();
  rig->shape([](int, int) { return -1.0; });
  install_straight(*rig, 100, 0);
  FloodLists f;
  f.build(rig->network);
  ASSERT_FALSE(f.cells.empty());
  const std::vector<double> vols = rig->params().getSedVolumes();
  const double hmean = rig->network.channel()->mean_depth();
  ASSERT_NEAR(hmean, 2.0, 1e-12);

  struct Case {
    const char* name;
    int A;
    double u0, u1, curvature, mean;
    double h;   // expected stretch
    double m;   // expected mean thickness used
  };
  const Case cases[] = {
      {"u0 = 0: h = 1", 1, 0, 0, 0, 3, 1, 3},
      {"outer bank: 1·1/2·0.5 + 1", 1, 2, 1, 0, 3, 1.25, 3},
      {"inner bank: −1·1/2·0.5 + 1", -1, 2, 1, 0, 3, 0.75, 3},
      {"clamped to 4: 10·0.5 + 1 = 6", 1, 1, 10, 0, 3, 4, 3},
      {"clamped to 0.25: −10·0.5 + 1 = −4", -1, 1, 10, 0, 3, 0.25, 3},
      {"mean 0 taken as 2", 0, 2, 1, 0, 0, 1, 2},
      {"negative mean taken as 2", 0, 2, 1, 0, -1, 1, 2},
      {"superelevated outer bank", 1, 2, 0, 0.01, 3, 1, 3},
      {"strong superelevation on the inner bank: df 0", -1, 2, 0, 1, 3, 1, 3},
  };
  for (Case const& c : cases) {
    Flow F(rig->network.channel()->first_point()->flow());
    ASSERT_TRUE(F.init_flow(30, hmean, c.u0, c.u1, 0.01, vols));
    F.superelevation(c.curvature);
    const std::vector<IPos> one = {f.cells.front()};
    rig->network.set_flood_sources(one, f.n_low, {0.0}, {c.A}, {F}, 100, 40, c.mean);
    AggradInfo const& Q = rig->network._amap->getObject(one[0].i, one[0].j);
    const double h_above = F.hmax() - 3;
    ASSERT_NEAR(h_above, 6, 1e-12) << c.name;
    const double B = (c.A * F.se() / h_above * 5 + 1) * (c.m / h_above);
    EXPECT_NEAR(Q.df, B < 1e-9 ? 0.0 : B, 1e-12) << c.name;
    EXPECT_NEAR(Q.thdec, 100 * c.h, 1e-12) << c.name;
    EXPECT_NEAR(Q.grdec, 40 * c.h, 1e-12) << c.name;
    EXPECT_NEAR(Q.zsurf, 6, 1e-12) << c.name;
    EXPECT_EQ(Q.status, -2) << c.name;
    if (c.u0 == 0 && c.u1 == 0) {
      EXPECT_EQ(Q.gr, 0.5625) << c.name;  // no shear: no load, the source grain size
    }
  }
  // The last case by hand: its superelevation is above h_above/5, so B < 0 and df = 0.
  Flow strong(rig->network.channel()->first_point()->flow());
  strong.init_flow(30, hmean, 2, 0, 0.01, vols);
  strong.superelevation(1);
  EXPECT_GT(strong.se(), 6.0 / 5);

  // A flood whose every source has df 0 lays nothing, though the flood itself spreads.
  const std::string before = pillar_records(rig->domain);
  const std::vector<int> inner(f.cells.size(), -1);
  const std::vector<Flow> flows(f.cells.size(), strong);
  rig->network.set_flood_sources(f.cells, f.n_low, f.elevations, inner, flows, 100, 40, 3);
  rig->network.compute_aggrad_map(f.cells, f.n_low);
  int spread = 0;
  Grid2D<AggradInfo> const& map = *rig->network._amap;
  for (int J = 0; J < map.getNy(); ++J) {
    for (int I = 0; I < map.getNx(); ++I) {
      AggradInfo const& c = map.getObject(I, J);
      if (c.status == 0 && c.th >= AggradInfo::min_th) {
        EXPECT_EQ(c.df, 0.0);
        ++spread;
      }
    }
  }
  EXPECT_GT(spread, 0);
  EXPECT_EQ(pillar_records(rig->domain), before);

  // A whole turbidite flood over the plain 1 m below the channel lays Levee and Overbank.
  {
    auto turbidite = NetworkRig::small();
    use_system(turbidite->params(), true);
    turbidite->params().setParam(KEY_CHNL_MARGIN, 2);
    turbidite->params().setParam(KEY_CHNL_WIDTH, 30);
    turbidite->init();
    turbidite->shape([](int, int) { return -1.0; });
    install_straight(*turbidite, 100, 0);
    turbidite->network.iteration(9);
    turbidite->network.make_overbank(500, 100, 2, true);
    EXPECT_EQ(turbidite->network.last_ob(), 9u);
    EXPECT_GT(top(*turbidite, 10, 5), -1.0);  // 50 m from the channel
    const int family = turbidite->domain.getObject(10, 5).last_facies().family();
    EXPECT_TRUE(family == FACIES_LV_ID || family == FACIES_OB_ID) << family;
  }

  // A flow no higher than the channel's banks cannot overspill.
  Flow low(rig->network.channel()->first_point()->flow());
  low.init_flow(30, 0.5, 2, 0, 0.01, vols);  // H = 3·1.5·0.5 = 2.25 < hmax = 3
  const std::vector<IPos> one = {f.cells.front()};
  EXPECT_TRUE(ThrowsInvariant(
      [&] { rig->network.set_flood_sources(one, f.n_low, {0.0}, {1}, {low}, 100, 40, 3); },
      "h_above_ch > 0.", "src/kernel/Network.cpp"));
}

// One cell from two feeders by hand, on a row of three cells 5 m apart: feeders at d = 5 (status
// 0, ground 0, flood 0.8 and 0.4 m thick, surfaces at 0.8 and 0.4, thdec = 5/ln 2 so that a 5 m
// step halves them, grain 0.5 with grdec 2, df 1), the cell at d = 10 on ground 0.
//   contributions: th 0.4 and 0.2 (surfaces 0.4 and 0.2: no clip);
//   th = (0.4² + 0.2²)/(0.4 + 0.2) = 0.2/0.6 = 1/3;
//   gr = 0.5·exp(−5/2) = 0.0410425 from both: the same value;
//   grdec = (1 + 2·2²)/(1 + 2·2) = 9/5 = 1.8 (the cell's own initial 1 counts in both sums).
TEST(NetworkFlood, CellFromItsFeeders)
{
  NetworkRig rig;
  OpenNetwork& net = rig.network;
  net._amap = new Grid2D<AggradInfo>(5, 5, 3, 1, 0, 0, 1);
  net._imax = 2;
  net._jmax = 0;
  const double thdec = 5 / std::log(2.0);
  for (int i : {0, 2}) {
    AggradInfo& c = net._amap->getObject(i, 0);
    c.i = i;
    c.dch = 5;
    c.status = 0;
    c.th = c.thpot = c.zsurf = i == 0 ? 0.8 : 0.4;
    c.thdec = thdec;
    c.gr = 0.5;
    c.grdec = 2;
    c.df = 1;
  }
  AggradInfo& L = net._amap->getObject(1, 0);
  L.i = 1;
  L.dch = 10;
  ASSERT_TRUE(net.compute_deposit(&L));
  EXPECT_NEAR(L.th, 1.0 / 3, 1e-12);
  EXPECT_NEAR(L.gr, 0.5 * std::exp(-2.5), 1e-12);
  EXPECT_NEAR(L.grdec, 1.8, 1e-12);
  EXPECT_NEAR(L.thdec, thdec, 1e-12);
  EXPECT_NEAR(L.df, 1.0, 1e-12);
  EXPECT_EQ(L.status, 0);
  EXPECT_EQ(L.i, 1);
  EXPECT_EQ(L.dch, 10.0);
  // Computed once: a second call changes nothing.
  const double th = L.th;
  EXPECT_FALSE(net.compute_deposit(&L));
  EXPECT_EQ(L.th, th);

  // A cell whose feeders are too thin ends computed with nothing.
  AggradInfo thin;
  thin.i = 1;
  thin.dch = 10;
  for (int i : {0, 2}) net._amap->getObject(i, 0).th = 0.0005;
  EXPECT_FALSE(net.compute_deposit(&thin));
  EXPECT_EQ(thin.status, 0);
  EXPECT_EQ(thin.th, 0.0);

  // Refusals.
  EXPECT_TRUE(ThrowsInvariant([&] { net.compute_deposit(nullptr); }, "local != NULL",
                              "src/kernel/Network.cpp"));
  AggradInfo dirty;
  dirty.i = 1;
  dirty.dch = 10;
  dirty.th = 0.1;
  EXPECT_TRUE(ThrowsInvariant([&] { net.compute_deposit(&dirty); }, "local->th == 0.",
                              "src/kernel/Network.cpp"));
  delete net._amap;
  net._amap = nullptr;
  EXPECT_TRUE(ThrowsInvariant([&] { net.compute_aggrad_map({IPos(0, 0)}, 1); }, "_amap != NULL",
                              "src/kernel/Network.cpp"));
}

// At the facies boundary: every source of grain size 0.3125 exactly (no decay: grdec 1e100)
// lays Levee; sources of grain size 0 lay Overbank (of grain size 0.1875).
TEST(NetworkFlood, GrainSizeAtTheFaciesBoundary)
{
  for (double grain : {0.3125, 0.0}) {
    auto rig = NetworkRig::small();
    rig->shape([](int, int) { return -1.0; });
    install_straight(*rig, 20, 0);
    FloodLists f;
    f.build(rig->network);
    for (std::size_t k = 0; k < f.cells.size(); ++k) {
      AggradInfo& Q = rig->network._amap->getObject(f.cells[k].i, f.cells[k].j);
      Q.zsurf = 0;
      Q.gr = grain;
      Q.thdec = 20;
      Q.grdec = 1e100;
      Q.df = 1;
      Q.status = -2;
    }
    rig->network.compute_aggrad_map(f.cells, f.n_low);
    EXPECT_EQ(cell_on(rig->network, f.n_low, 10, 6).gr, grain);
    DepositionSet const& pillar = rig->domain.getObject(10, 6);  // 40 m away: 0.135 m
    ASSERT_GT(pillar.getZTopRel(), -1.0);
    EXPECT_EQ(pillar.last_facies().family(), grain > 0 ? FACIES_LV_ID : FACIES_OB_ID) << grain;
  }
}

// The thickness decay length of a flood: x itself without random decay; with it,
// (x − 1)·exp(0.1·g − 0.005) + 1 for the network's next normal draw g, which the debug line of
// the aggradation category reports. Worked value: x = 874, g = 0: 873·0.9950125 + 1 =
// 869.6459.
TEST(NetworkFlood, ThicknessDecayLength)
{
  NetworkRig rig;
  EXPECT_EQ(rig.network.next_extension(874, false), 874.0);
  EXPECT_NEAR(873 * std::exp(-0.005) + 1, 869.6459, 1e-4);
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceAggrad(true);
  TraceCapture capture(rig.tracer());
  SeedGenerator seeds = rig.domain.seed_generator;  // the stream as the network will draw it
  GaussianDistributionGenerator twin(&seeds, 0, 1);
  const double g = twin();
  const double ext = rig.network.next_extension(874, true);
  EXPECT_DOUBLE_EQ(ext, 873 * std::exp(0.1 * g - 0.005) + 1);
  std::ostringstream text;
  text << "New thickness decrease extension is: " << ext;
  EXPECT_EQ(capture.text(), traced_line(TL_DEBUG, text.str()));
}

// Floods with random decay and the vertical events, run twice from one seed on the tilted small
// ground with a channel created along the steepest path: the same pillars byte for byte.
// The flood of ExponentialDecayOverFlatGround at an age 10000001 iterations after the pillars'
// tops (age 0): its first deposit, on a node 10 m from the sources (row y = 0 or y = 40), would
// bridge more than the 1e7 iterations one deposit may. The flood stops there, naming the node,
// with nothing laid and _last_ob kept (guards the endless hiatus units of a re-aged state).
TEST(NetworkFlood, AFloodFarAfterThePillarsTopsStopsAtItsFirstDeposit)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -1.0; });
  install_straight(*rig, 20, 0);
  rig->network.iteration(10000001);
  rig->network.last_ob(3);
  const std::string before = pillar_records(rig->domain);
  const std::string text = thrown_text([&] { rig->network.make_overbank(20, 30, 0, false); });
  std::smatch node;
  ASSERT_TRUE(std::regex_match(
      text, node,
      std::regex("overbank deposit at node \\((\\d+), (\\d+)\\): 10000001 iterations since its "
                 "top \\(age 0\\) <= 10000000 failed at \\[src/kernel/Domain\\.cpp, line: "
                 "\\d+\\]")))
      << text;
  const int j = std::stoi(node[2]);
  EXPECT_TRUE(j == 0 || j == 4) << text;
  EXPECT_EQ(pillar_records(rig->domain), before);
  EXPECT_EQ(rig->network.last_ob(), 3u);
}

TEST(NetworkFlood, SameSeedSameFloods)
{
  auto run = [] {
    auto rig = NetworkRig::small_tilted();
    TraceCapture quiet(rig->tracer());
    rig->domain.seed_generator.reset(165426111);
    std::string error;
    EXPECT_EQ(rig->network.create_channel(error), STE_NO_ERROR) << error;
    rig->network.ep(-0.2);
    for (unsigned it = 1; it <= 60; ++it) {
      rig->network.iteration(it);
      rig->network.migrate(1);
      if (it % 10 == 0) {
        rig->network.make_channel_lag(0.05);
        rig->network.make_wetland(0.5);
        rig->network.make_pel_drap(2);
        rig->network.make_overbank(200, 60, 0.5, true);
      }
      if (it % 25 == 0) rig->network.make_draping(0.02, DRAP_DRAPING);
      if (it == 45) rig->network.make_incision(0.1);
    }
    return std::make_pair(pillar_records(rig->domain), rig->domain.seed_generator.current_seed());
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

// The older builder: a map over the channel with one elevation and one curvature per source
// cell, every cell on the map; asked again while that map exists, it refuses with "_amap == NULL"
// and leaves the map and the lists as they were.
TEST(NetworkFlood, OlderBuilderNeedsNoMapYet)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -1.0; });
  install_straight(*rig, 100, 0);
  OpenNetwork& net = rig->network;
  std::vector<IPos> cells;
  std::vector<double> elevations;
  std::vector<double> curvatures;
  int n_low = 0;
  net.create_aggrad_map(cells, n_low, &elevations, &curvatures);
  ASSERT_NE(net._amap, nullptr);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(elevations.size(), cells.size());
  EXPECT_EQ(curvatures.size(), cells.size());
  for (IPos const& c : cells) {
    EXPECT_TRUE(c.i >= 0 && c.i < net._amap->getNx() && c.j >= 0 && c.j < net._amap->getNy());
  }

  Grid2D<AggradInfo> const* map = net._amap;
  const std::vector<IPos> kept = cells;
  EXPECT_TRUE(ThrowsInvariant([&] { net.create_aggrad_map(cells, n_low, &elevations, nullptr); },
                              "_amap == NULL", "src/kernel/Network.cpp"));
  EXPECT_EQ(net._amap, map);
  EXPECT_EQ(cells.size(), kept.size());
  delete net._amap;
  net._amap = nullptr;
}
