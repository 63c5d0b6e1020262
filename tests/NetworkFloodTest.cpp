// The network's overbank flood: what it does without a domain or a channel, or with a channel off
// its map; the exponential decay over flat ground (hand values) and its deposits, Levee near the
// channel and Overbank farther; ground at the channel level, a ridge and the margins; the sources
// of the turbidite system; one cell computed from its feeders by hand; the grain sizes at the
// facies boundary; the random decay length and a seeded run of floods and vertical events; the
// reach of a flood, the flood computed within it against every cell computed by the reference
// arithmetic, the failures of a cell's computation, the map's cells kept from flood to flood and
// the kept values of exp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "AggradInfo.hpp"
#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Flow.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "SystemMemory.hpp"
#include "RecordLimit.hpp"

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

// A cell computed with AggradInfo's record operations alone, as the flood is defined: mean and
// accum copies of the cell (status 0, ground and surface 0 in the frame lifted by the cell's
// ground), mean.add(feeder, accum) for every neighbour on the map closer to the channel (its
// copy lifted too), mean /= accum, and the deposit copied in when it reaches min_th. The oracle
// the flood's own computation (Network::compute_cell, which never copies a cell) must match bit
// for bit.
void reference_cell(Grid2D<AggradInfo> const& map, AggradInfo& local)
{
  static const int steps[8][2] = {{0, -1}, {0, 1},  {-1, 0}, {-1, -1},
                                  {-1, 1}, {1, 0}, {1, -1}, {1, 1}};
  const double base = local.z;
  AggradInfo mean(local);
  mean.z = 0;
  mean.zsurf = 0;
  mean.status = 0;
  AggradInfo accum(mean);
  int fed = 0;
  for (auto const& step : steps) {
    const int i = local.i + step[0];
    const int j = local.j + step[1];
    if (i < 0 || j < 0 || i >= map.getNx() || j >= map.getNy()) continue;
    AggradInfo feeder(map.getObject(i, j));
    if (!(feeder.dch < local.dch)) continue;
    feeder.z -= base;
    feeder.zsurf -= base;
    if (mean.add(feeder, accum)) ++fed;
  }
  local.status = 0;
  if (fed == 0) return;
  mean /= accum;
  if (mean.th >= AggradInfo::min_th) {
    mean.zsurf += base;
    local.copy_deposit_info(mean);
  }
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
      "h_above_ch > 0.", network_source));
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
                              network_source));
  AggradInfo dirty;
  dirty.i = 1;
  dirty.dch = 10;
  dirty.th = 0.1;
  EXPECT_TRUE(ThrowsInvariant([&] { net.compute_deposit(&dirty); }, "local->th == 0.",
                              network_source));
  delete net._amap;
  net._amap = nullptr;
  EXPECT_TRUE(ThrowsInvariant([&] { net.compute_aggrad_map({IPos(0, 0)}, 1); }, "_amap != NULL",
                              network_source));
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
  const std::string text =
      record_limit_text([&] { rig->network.make_overbank(20, 30, 0, false); });
  std::vector<long long> node;
  ASSERT_TRUE(matches_numbered(text,
                               "overbank deposit at node (#, #) at age 10000001: 10000001 "
                               "iterations since its top (age 0), more than the 10000000 one "
                               "deposit may bridge" +
                                   driven_by(rig->domain, RE_OVERBANK, true, 10000001),
                               &node))
      << text;
  const long long j = node[1];
  EXPECT_TRUE(j == 0 || j == 4) << text;
  EXPECT_EQ(pillar_records(rig->domain), before);
  EXPECT_EQ(rig->network.last_ob(), 3u);
}

// The flood map counts against the run's memory budget as it grows: its cells, the lists of the
// cells under the channel, then the buffers of their distances. The small ground's map: 30 + 2·6
// = 42 columns, 20 rows and one below and above the channel's rows: 42 × 22 = 924 cells of 10 m,
// M = 924·sizeof(AggradInfo) bytes. Under the channel, 41 segments of 10 m over 3 rows of 2 nodes:
// 246 entries; the lists have room for 10 per column (420) but the flows, which grow to 246 + 30
// entries, S = 276·sizeof(Flow). The first flood's distance buffers: the offsets and the order
// each grow to 924 + 462 = 1386 entries of 8 bytes, D = 2·1386·8 = 22176 B. The process is read as holding 1000 B,
// the map's room and the flows'; the budget's limit is 1000 B above it. A budget of M − 1
// refuses the cells, M + S − 1 the lists, M + S + D − 1 the buffers, each with the map's size,
// what the run would need and the keys; with room for all, the flood lays what it lays without
// a budget.
TEST(NetworkFlood, AFloodMapBeyondTheBudgetStopsTheRun)
{
  const double M = 924.0 * sizeof(AggradInfo);
  const double S = 276.0 * sizeof(Flow);
  const double D = 2 * 1386 * 8;
  ASSERT_EQ(sizeof(IPos), 8u);
  ASSERT_EQ(sizeof(AggradInfo*), 8u);
  auto flood = [](NetworkRig& rig) {
    rig.shape([](int, int) { return -1.0; });
    install_straight(rig, 20, 0);
    rig.network.make_overbank(20, 30, 0, false);
  };
  auto unbounded = NetworkRig::small();
  flood(*unbounded);
  ASSERT_NE(unbounded->network._flood_map, nullptr);
  EXPECT_EQ(unbounded->network._flood_map->getNx(), 42);
  EXPECT_EQ(unbounded->network._flood_map->getNy(), 22);
  EXPECT_EQ(unbounded->network._flood_cells.size(), 246u);
  EXPECT_EQ(unbounded->network._flood_flows.capacity(), 276u);
  auto budgeted = [](NetworkRig& rig, double budget) {
    OpenNetwork const& net = rig.network;
    const auto bytes = static_cast<std::uint64_t>(budget);
    rig.domain.memory_budget(
        SystemMemory::Budget{true, bytes, bytes + 1000, 1000, "a test limit"}, [&net] {
          const std::size_t room = net._flood_map ? net._flood_map->capacity() : 0;
          return SystemMemory::InUse{
              1000 + room * sizeof(AggradInfo) + net._flood_flows.capacity() * sizeof(Flow), 0};
        });
  };
  auto refusal = [](NetworkRig& rig, char const* part, double bytes, double need, double budget) {
    const auto figures = SystemMemory::in_units_apart(need, budget);
    return "overbank flood map of 42 x 22 cells of 10 m x 10 m (the domain with its margins and "
           "the channel's extent), " +
           std::string(part) + ", take " + SystemMemory::in_units(bytes) +
           ": the run would need up to " + figures.first + ", more than the " + figures.second +
           " it may take (a test limit of " + SystemMemory::in_units(budget + 1000) +
           " less 1.0 KiB in use at initialisation); driven by " +
           channel_length_keys(&rig.params());
  };
  struct Case {
    double budget;
    char const* part;
    double bytes;
  };
  const Case cases[] = {{M - 1, "its cells", M},
                        {M + S - 1, "the lists of the cells under the channel", S},
                        {M + S + D - 1, "the buffers of their distances", D}};
  double held = 0;
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    budgeted(*rig, c.budget);
    EXPECT_EQ(record_limit_text([&] { flood(*rig); }),
              refusal(*rig, c.part, c.bytes, held + c.bytes, c.budget));
    held += c.bytes;
  }
  auto rig = NetworkRig::small();
  budgeted(*rig, M + S + D + (1 << 20));
  flood(*rig);
  EXPECT_EQ(pillar_records(rig->domain), pillar_records(unbounded->domain));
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
                              "_amap == NULL", network_source));
  EXPECT_EQ(net._amap, map);
  EXPECT_EQ(cells.size(), kept.size());
  net._amap = nullptr;  // the network's own cells: never deleted by a caller
}

TEST(NetworkFlood, AChannelFarOffTheGridHasNoMapRows)
{
  // Regression: the rows below and above the domain, trunc(−ymin / dy) and trunc((ymax − 200) /
  // dy), were converted to int unchecked: a channel thrown 1e12 m off the grid (a damaged state)
  // needs some 1e11 rows. The map is refused with its text before any cell is made.
  for (double yc : {1e12, -1e12}) {
    auto rig = NetworkRig::small();
    rig->shape([](int, int) { return -1.0; });
    // Moved after its install: no cutoff grid is sized over the far channel.
    Channel* channel = install_straight(*rig, 100, 0);
    for (ChannelPoint* p = channel->first_point(); p != nullptr; p = p->next())
      p->set_ordinate(yc);
    OpenNetwork& net = rig->network;
    std::vector<IPos> cells;
    std::vector<double> elevations;
    std::vector<double> curvatures;
    int n_low = 0;
    EXPECT_TRUE(ThrowsInvariant(
        [&] { net.create_aggrad_map(cells, n_low, &elevations, &curvatures); },
        "flood map rows within the int range", network_source))
        << yc;
    EXPECT_EQ(net._amap, nullptr) << yc;
  }
}

// Every field of two map cells, exactly.
::testing::AssertionResult SameCell(AggradInfo const& a, AggradInfo const& b)
{
  const bool same = a.i == b.i && a.j == b.j && a.z == b.z && a.dch == b.dch &&
                    a.thdec == b.thdec && a.thpot == b.thpot && a.th == b.th && a.df == b.df &&
                    a.status == b.status && a.zsurf == b.zsurf && a.gr == b.gr &&
                    a.grdec == b.grdec;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "th " << a.th << " / " << b.th << ", thpot " << a.thpot << " / " << b.thpot
         << ", zsurf " << a.zsurf << " / " << b.zsurf << ", gr " << a.gr << " / " << b.gr
         << ", grdec " << a.grdec << " / " << b.grdec << ", thdec " << a.thdec << " / "
         << b.thdec << ", df " << a.df << " / " << b.df << ", status " << a.status << " / "
         << b.status;
}

// The reach of a flood on the small ground (flat at −1 m unless said), channel at 0 m along
// y = 20 (sources on rows y = 10, 20, 30), sources of decay length 20 m: R = T·ln(2Δ/0.001),
// T the sources' largest thickness decay length, Δ the largest depth of a source's surface above
// one of its 8-neighbours' ground.
//   Δ = 0 − (−1) = 1:               R = 20·ln 2000 = 20 × 7.600902460 = 152.0180492 m;
//   one source of decay length 40:  R = 40·ln 2000 = 304.0360984 m;
//   a neighbour's ground at −3 m:   R = 20·ln 6000 = 20 × 8.699514748 = 173.9902950 m;
//   ground at the channel's level:  Δ = 0, below 0.0005: R = 0 (no cell can be fed);
//   anything the bound cannot take (a source's grdec or thdec not above 0, a source's thdec whose
//   square vanishes, a value that is not finite, even far from the channel, no source at all):
//   every cell visited, R infinite.
TEST(NetworkFlood, ReachOfAFlood)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double ground;
    // changes the map; low: a source of the lowest row, above a row of ground
    std::function<void(Grid2D<AggradInfo>& map, IPos low)> doctor;
    double reach;
  };
  const auto none = [](Grid2D<AggradInfo>&, IPos) {};
  const Case cases[] = {
      {"flat ground 1 m below", -1, none, 152.0180492},
      {"one source of decay length 40", -1,
       [](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j).thdec = 40; },
       304.0360984},
      {"a neighbour 3 m below", -1,
       [](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j - 1).z = -3; },
       173.9902950},
      {"ground at the channel's level", 0, none, 0},
      {"a source without grain-size decay", -1,
       [](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j).grdec = 0; },
       inf},
      {"a source's decay length not a number", -1,
       [nan](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j).thdec = nan; },
       inf},
      {"a neighbour's ground not a number", -1,
       [nan](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j - 1).z = nan; },
       inf},
      // 1e-170 squared underflows to 0: a cell's mean decay length would vanish.
      {"a source's decay length too short to square", -1,
       [](Grid2D<AggradInfo>& m, IPos low) { m.getObject(low.i, low.j).thdec = 1e-170; }, inf},
      {"ground not finite far from the channel", -1,
       [inf](Grid2D<AggradInfo>& m, IPos) { m.getObject(m.getNx() - 1, 0).z = inf; }, inf},
      {"no source set", -1,
       [](Grid2D<AggradInfo>& m, IPos) {
         for (int J = 0; J < m.getNy(); ++J)
           for (int I = 0; I < m.getNx(); ++I) m.getObject(I, J).status = -1;
       },
       inf},
  };
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    rig->shape([&](int, int) { return c.ground; });
    install_straight(*rig, 20, 0);
    FloodLists f;
    f.build(rig->network);
    f.sources(rig->network, 20, 30, 0);
    Grid2D<AggradInfo>& map = *rig->network._amap;
    ASSERT_FALSE(f.cells.empty()) << c.name;
    IPos low = f.cells[0];
    for (IPos const& p : f.cells)
      if (p.j < low.j) low = p;
    ASSERT_EQ(low.j, 2) << c.name;  // y = 10 on map row 2, ground below on row 1
    c.doctor(map, low);
    rig->network._imax = map.getNx() - 1;
    rig->network._jmax = map.getNy() - 1;
    const double reach = rig->network.flood_reach(f.cells);
    if (std::isinf(c.reach))
      EXPECT_EQ(reach, inf) << c.name;
    else
      EXPECT_NEAR(reach, c.reach, 1e-6) << c.name;
  }
}

// The flood as it runs (its own cell computation, the cells beyond the reach marked computed
// without a visit) against every cell of the same map computed in order by the reference
// arithmetic (reference_cell: AggradInfo::add on copies of the cells), on seeded grounds and
// sources (the sources' surfaces,
// decay lengths, deposit factors and grain sizes drawn around the values of the row): every
// field of every cell the same, bit for bit; the reach leaves cells out, and none of them gets a
// deposit in the reference.
TEST(NetworkFlood, WindowedFloodMatchesTheFullComputation)
{
  constexpr int nx = 30;
  constexpr int ny = 20;
  struct Case {
    const char* name;
    unsigned seed;
    double bumps;   // the ground: −1 m plus bumps·(u − 0.5), u uniform on [0, 1)
    double thdec;   // sources' thickness decay length (m), times 1 + spread·(2u − 1)
    double spread;  // also of their deposit factors around 1
    double grdec;   // sources' grain-size decay length (m)
  };
  const Case cases[] = {
      {"flat ground, one decay length", 11, 0.0, 10, 0, 30},
      {"rough ground", 12, 0.4, 10, 0, 30},
      {"rough ground, varied sources", 13, 0.4, 8, 0.5, 25},
      {"short decay", 14, 0.2, 5, 0.3, 10},
      {"ground above some sources", 15, 2.4, 12, 0.5, 30},
  };
  for (Case const& c : cases) {
    std::mt19937 gen(c.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> ground(nx * ny);
    for (double& g : ground) g = -1 + c.bumps * (unit(gen) - 0.5);
    auto make = [&] {
      auto rig = NetworkRig::small();
      rig->shape([&](int i, int j) { return ground[static_cast<std::size_t>(i + nx * j)]; });
      install_straight(*rig, 20, 0);
      return rig;
    };
    auto windowed = make();
    auto full = make();
    FloodLists fw;
    FloodLists ff;
    fw.build(windowed->network);
    ff.build(full->network);
    ASSERT_EQ(fw.cells.size(), ff.cells.size()) << c.name;
    for (std::size_t k = 0; k < fw.cells.size(); ++k) {
      const double zsurf = 0.2 * unit(gen);
      const double thdec = c.thdec * (1 + c.spread * (2 * unit(gen) - 1));
      const double df = 1 + c.spread * (2 * unit(gen) - 1);
      const double gr = 0.3 + 0.3 * unit(gen);
      for (OpenNetwork* net : {&windowed->network, &full->network}) {
        AggradInfo& Q = net->_amap->getObject(fw.cells[k].i, fw.cells[k].j);
        Q.zsurf = zsurf;
        Q.thdec = thdec;
        Q.grdec = c.grdec;
        Q.df = df;
        Q.gr = gr;
        Q.status = -2;
      }
    }
    windowed->network.compute_aggrad_map(fw.cells, fw.n_low);

    OpenNetwork& reference = full->network;
    std::vector<AggradInfo*> order;
    Network::danielsson(ff.cells, *reference._amap, order);
    reference._imax = reference._amap->getNx() - 1;
    reference._jmax = reference._amap->getNy() - 1;
    for (AggradInfo* P : order)
      if (P->status == -1) reference_cell(*reference._amap, *P);

    const double reach = windowed->network.flood_reach(fw.cells);
    Grid2D<AggradInfo> const& a = *windowed->network._amap;
    Grid2D<AggradInfo> const& b = *reference._amap;
    int beyond = 0;
    int deposits = 0;
    for (int J = 0; J < a.getNy(); ++J) {
      for (int I = 0; I < a.getNx(); ++I) {
        EXPECT_TRUE(SameCell(a.getObject(I, J), b.getObject(I, J)))
            << c.name << ", cell (" << I << ", " << J << ")";
        AggradInfo const& r = b.getObject(I, J);
        if (r.dch > reach) {
          ++beyond;
          EXPECT_EQ(r.th, 0.0) << c.name << ", cell (" << I << ", " << J << ")";
        }
        if (r.status == 0 && r.th >= AggradInfo::min_th) ++deposits;
      }
    }
    EXPECT_GT(beyond, 0) << c.name;
    EXPECT_GT(deposits, 0) << c.name;
  }
}

// When a check of the cell or of AggradInfo::add fails, the flood reports the failure with the
// text and source the full arithmetic gives it, and the cell is left as it was. The fixture of
// CellFromItsFeeders: two feeders 5 m closer than the cell, each changed as the row says.
TEST(NetworkFlood, FailuresKeepTheirTexts)
{
  struct Case {
    const char* name;
    std::function<void(AggradInfo& feeder, AggradInfo& cell)> doctor;
    const char* text;
    const char* file;
  };
  const Case cases[] = {
      {"a closer feeder not computed", [](AggradInfo& f, AggradInfo&) { f.status = -1; },
       "feeder.status != -1", "src/kernel/AggradInfo.cpp"},
      {"a feeder without thickness decay", [](AggradInfo& f, AggradInfo&) { f.thdec = 0; },
       "thdec > 0", "src/kernel/AggradInfo.cpp"},
      {"a feeder without grain-size decay", [](AggradInfo& f, AggradInfo&) { f.grdec = 0; },
       "grdec > 0", "src/kernel/AggradInfo.cpp"},
      // thpot −0.5 decays to −0.25 below a surface at 1.05: a negative contribution.
      {"a feeder's potential thickness negative",
       [](AggradInfo& f, AggradInfo&) { f.thpot = -0.5; }, "fi.th >= 0",
       "src/kernel/AggradInfo.cpp"},
      // −1000 + 2·(5/ln 2)² = −1000 + 104.06: the mean decay length stays negative.
      {"the cell's own decay length very negative",
       [](AggradInfo&, AggradInfo& L) { L.thdec = -1000; }, "mean.thdec > 0",
       "src/kernel/Network.cpp"},
  };
  for (Case const& c : cases) {
    auto rig = NetworkRig::small();
    OpenNetwork& net = rig->network;
    Grid2D<AggradInfo> map(5, 5, 3, 1, 0, 0, 1);
    net._amap = &map;
    net._imax = 2;
    net._jmax = 0;
    for (int i : {0, 2}) {
      AggradInfo& f = map.getObject(i, 0);
      f.i = i;
      f.dch = 5;
      f.status = 0;
      f.th = f.thpot = f.zsurf = 0.8;
      f.thdec = 5 / std::log(2.0);
      f.gr = 0.5;
      f.grdec = 2;
      f.df = 1;
    }
    AggradInfo& L = map.getObject(1, 0);
    L.i = 1;
    L.dch = 10;
    c.doctor(map.getObject(0, 0), L);
    const AggradInfo before(L);
    EXPECT_TRUE(ThrowsInvariant([&] { net.compute_deposit(&L); }, c.text, c.file)) << c.name;
    EXPECT_TRUE(SameCell(L, before)) << c.name;
    net._amap = nullptr;
  }
}

// The map's cells are kept from flood to flood, and every flood starts them new. Regression
// guard: a second flood on the cells of a first one that laid a metre would meet their
// thicknesses ("local->th == 0.") or keep their values where it lays nothing.
TEST(NetworkFlood, CellsAreKeptFromFloodToFlood)
{
  auto rig = NetworkRig::small();
  rig->shape([](int, int) { return -1.0; });
  Channel* channel = install_straight(*rig, 20, 0);
  rig->network.make_overbank(20, 30, 0, false);
  EXPECT_EQ(rig->network._amap, nullptr);
  OpenNetwork::FloodMap const* kept = rig->network._flood_map.get();
  ASSERT_NE(kept, nullptr);
  AggradInfo const* cells = kept->pointer(0, 0);

  // The channel brought down to the ground it now stands on: a flood that lays nothing.
  channel->shift_elevation(-1);
  FloodLists f;
  flood_keeping_map(rig->network, f, 20, 30, 0);
  EXPECT_EQ(rig->network._flood_map.get(), kept);
  EXPECT_EQ(rig->network._amap, kept);
  EXPECT_EQ(kept->pointer(0, 0), cells);
  const AggradInfo fresh;
  int computed = 0;
  for (int J = 0; J < kept->getNy(); ++J) {
    for (int I = 0; I < kept->getNx(); ++I) {
      AggradInfo const& c = kept->getObject(I, J);
      if (c.status == -2) continue;
      EXPECT_EQ(c.status, 0) << I << ", " << J;
      EXPECT_TRUE(c.th == 0 && c.thpot == 0 && c.thdec == 0 && c.df == 0 && c.zsurf == 0 &&
                  c.gr == 0 && c.grdec == fresh.grdec)
          << I << ", " << J;
      ++computed;
    }
  }
  EXPECT_GT(computed, 0);
}

// The map's cells follow the geometry each flood asks for: fewer cells than there is room for
// reuse the room, more take new room, half as much again as held when that is more; the counts
// and origin are those asked.
TEST(NetworkFlood, FloodMapReshapes)
{
  OpenNetwork::FloodMap map(Grid2DGeom(10, 10, 4, 3, -40, -10, 1));
  EXPECT_EQ(map.capacity(), 12u);
  AggradInfo const* first = map.pointer(0, 0);
  map.reshape(Grid2DGeom(10, 10, 2, 5, -20, -30, 1));  // 10 cells of the 12
  EXPECT_EQ(map.pointer(0, 0), first);
  EXPECT_EQ(map.capacity(), 12u);
  EXPECT_EQ(map.getNx(), 2);
  EXPECT_EQ(map.getNy(), 5);
  EXPECT_EQ(map.getOx(), -20.0);
  EXPECT_EQ(map.getOy(), -30.0);
  map.reshape(Grid2DGeom(10, 10, 4, 4, -40, -10, 1));  // 16 cells: room for max(16, 12 + 6)
  EXPECT_EQ(map.capacity(), 18u);
  first = map.pointer(0, 0);
  map.reshape(Grid2DGeom(10, 10, 3, 6, -30, -10, 1));  // 18 cells: the room taken
  EXPECT_EQ(map.capacity(), 18u);
  EXPECT_EQ(map.pointer(0, 0), first);
  map.getObject(2, 5).th = 1;  // the last cell is made
  EXPECT_EQ(map.getObject(2, 5).th, 1.0);
  EXPECT_EQ(map.getObject(2, 5).grdec, 1.0);
  EXPECT_TRUE(ThrowsInvariant([&] { map.getObject(3, 0); }, "i < _nx", "src/kernel/Grid2D.tpp"));
}

// The values of exp the flood keeps are exp's own, bit for bit, whatever the order of the
// arguments and however many share a place in the table: 20000 seeded arguments over [−60, 0],
// with 0, the smallest subnormal and an underflow, met 60000 times in a seeded order.
TEST(NetworkFlood, KeptExpValuesAreExpItself)
{
  auto rig = NetworkRig::small();
  std::mt19937 gen(4242u);
  std::uniform_real_distribution<double> argument(-60, 0);
  std::vector<double> xs(20000);
  for (double& x : xs) x = argument(gen);
  xs[0] = 0;
  xs[1] = -std::numeric_limits<double>::denorm_min();
  xs[2] = -800;  // exp underflows to 0
  int different = 0;
  for (int k = 0; k < 60000; ++k) {
    const double x = xs[gen() % xs.size()];
    const double kept = rig->network.flood_exp(x);
    const double direct = std::exp(x);
    if (std::memcmp(&kept, &direct, sizeof kept) != 0) ++different;
  }
  EXPECT_EQ(different, 0);
}
