// The network's ownership and lifecycle: construction, clearing and copying, the margins, slope
// and flow direction taken from the parameters, the scaled parameters, the channel's depth and
// width read-outs and the action line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

// A three-bend channel of width 30 for rig's calculator, with its geometry and flow set up:
// maximum depth 3 m (reference mean depth 2 m), wavelength 800 m, slope 0.001.
std::unique_ptr<OpenChannel> meandering_channel(NetworkRig& rig, double width = 30)
{
  // The caller owns the channel; the tests below hand it over with release() when they store it in
  // the network's raw _ch pointer.
  return channel_on(rig.domain.calculator, three_bend_centerline(), 3, width, 800, 0.001);
}

// The rig is built but init() is not called, so these are the values the constructor leaves before
// any parameter is read into the network.
TEST(Network, ConstructionDefaults)
{
  NetworkRig rig;
  OpenNetwork const& n = rig.network;
  // 1e30 differs from a real factor such as 12, so the first update of the margins sees a change
  // and computes them.
  EXPECT_EQ(n.margin_factor(), 1e30);
  EXPECT_EQ(n.iteration(), 0u);
  EXPECT_EQ(n.last_ob(), 0u);
  EXPECT_EQ(n.last_av(), 0u);
  EXPECT_EQ(n.ep(), 100000.0);
  EXPECT_EQ(n.domain(), &rig.domain);
  EXPECT_EQ(n.cutoff_grid(), nullptr);
  EXPECT_EQ(n.channel(), nullptr);
  EXPECT_EQ(n.fill_channel(), nullptr);
  EXPECT_EQ(n._amap, nullptr);
  EXPECT_TRUE(n.wet_cells().empty());
  EXPECT_TRUE(n.not_filling());
  EXPECT_EQ(n.nb_cutoff() + n.nb_chute_cutoff() + n.nb_avulsion() + n.nb_cutoff_avuls() +
                n.nb_cutoff_sum(),
            0);
  EXPECT_EQ(n.tau_cut().tau_cut, 0.0);
  // The bases stay 0 until init() reads them from the parameters; ScaledParametersScaleAndRestore
  // checks the values they take then.
  for (double base : n.scale_base()) EXPECT_EQ(base, 0.0);
  // 2147483647 is 2^31 − 1, the largest 32-bit int.
  EXPECT_EQ(n._imax, 2147483647);
  EXPECT_EQ(n._jmax, 2147483647);
  EXPECT_TRUE(n.entry_points().candidates().empty());
  EXPECT_EQ(n._filled_thickness, 0.0);
  EXPECT_EQ(n._uniform, &rig.uniform);
  // The generators' ranges, in member order.
  struct Range {
    char const* name;
    // A reference into the network, so the table must not outlive the rig.
    UniformDistributionGenerator const& g;
    double min, max;
  };
  const Range ranges[] = {{"_u01_1", n._u01_1, 0, 1},    {"_u10_15", n._u10_15, 10, 15},
                          {"_u1_13", n._u1_13, 1, 1.3},  {"_u3_4", n._u3_4, 3, 4},
                          {"_u05_15", n._u05_15, 0.5, 1.5}, {"_u01_2", n._u01_2, 0, 1},
                          {"_u01_3", n._u01_3, 0, 1},    {"_u01_4", n._u01_4, 0, 1}};
  for (Range const& r : ranges) {
    // The name is streamed because a failure inside the loop reports the same source position
    // whichever generator is wrong.
    EXPECT_EQ(r.g.min(), r.min) << r.name;
    EXPECT_EQ(r.g.max(), r.max) << r.name;
  }
  EXPECT_EQ(n._gauss.mean(), 0.0);
  EXPECT_EQ(n._gauss.standard_deviation(), 1.0);
}

// Two generators with the same default seed give the same first number as long as neither has been
// used. A draw taken while the rig is built would shift its sequence, and with it the later events
// of a seeded run.
TEST(Network, ConstructionDrawsNothing)
{
  NetworkRig rig;
  SeedGenerator fresh;
  EXPECT_EQ(rig.domain.seed_generator.get_next(), fresh.get_next());
}

TEST(Network, ConstructionWithoutDomainThrows)
{
  DomainServices s;
  UniformDistributionGenerator uniform(&s.seed_generator);
  EXPECT_TRUE(ThrowsInvariant(
      [&] {
        // The other five arguments are valid, so the null domain is what trips the invariant.
        Network n(&s.calculator, &s.parameters, nullptr, &s.seed_generator, &s.balance, &uniform);
      },
      "dom != NULL", network_source));
}

// Margins in cells: trunc(CHNL_MARGIN × CHNL_WIDTH / lag).
TEST(Network, MarginsFromTheParameters)
{
  struct Case {
    char const* name;
    double dx, dy;
    int mx, my;
  };
  const Case cases[] = {
      {"10 by 10: 12·30/10 = 36", 10, 10, 36, 36},
      {"7 by 11: 360/7 = 51.4, 360/11 = 32.7", 7, 11, 51, 32},
  };
  // Each case gets a new rig, because margins computed for one grid would otherwise carry over to
  // the next.
  for (Case const& c : cases) {
    NetworkRig rig(GridParams(c.dx, c.dy, 40, 30));
    // The parameters are set before init(), which is where the network reads them and passes the
    // margins to the domain.
    rig.params().setParam(KEY_CHNL_MARGIN, 12);
    rig.params().setParam(KEY_CHNL_WIDTH, 30);
    rig.init();
    EXPECT_EQ(rig.domain.margin_x(), c.mx) << c.name;
    EXPECT_EQ(rig.domain.margin_y(), c.my) << c.name;
    EXPECT_EQ(rig.network.margin_factor(), 12.0) << c.name;
    EXPECT_FALSE(rig.network.entry_points().candidates().empty()) << c.name;
  }
}

// The margins are recomputed when the factor CHNL_MARGIN changes, not when the width does. This
// matters when the width is scaled during a run: the grid's margins must not move with it.
TEST(Network, NewWidthAloneKeepsTheMargins)
{
  NetworkRig rig(GridParams(10, 10, 40, 30));
  rig.init();
  rig.params().setParam(KEY_CHNL_WIDTH, 60);
  rig.network.update_margins();
  // Recomputing with the new width would give 12·60/10 = 72 cells; the unchanged factor 12 keeps
  // 36.
  EXPECT_EQ(rig.domain.margin_x(), 36);
  rig.params().setParam(KEY_CHNL_MARGIN, 10);  // 10·60/10 = 60
  rig.network.update_margins();
  // The new factor triggers the update, which then uses the current width of 60, not the 30 of the
  // first computation.
  EXPECT_EQ(rig.domain.margin_x(), 60);
  EXPECT_EQ(rig.domain.margin_y(), 60);
}

// Regression: the margin corners and border lines are rebuilt when only the margins change (the
// domain rebuilds them in update_slope alone), so the channel is trimmed and completed at the
// new lines and the entry points lie on the new upstream edge.
TEST(Network, NewMarginsMoveTheBorderLines)
{
  NetworkRig rig(GridParams(10, 10, 40, 30));
  rig.init();  // flow along +x: the upstream corner lies mx cells before column 0
  // 36 cells of 10 m before the origin: −360 m.
  EXPECT_DOUBLE_EQ(rig.domain.up_margin_corner().get_abscissa(), -360);
  rig.params().setParam(KEY_CHNL_MARGIN, 5);  // 5·30/10 = 15 cells
  rig.network.init_network();
  EXPECT_DOUBLE_EQ(rig.domain.up_margin_corner().get_abscissa(), -150);
  // The last of the 40 columns lies at 39 × 10 = 390 m, and the margin adds 15 cells of 10 m.
  EXPECT_DOUBLE_EQ(rig.domain.down_margin_corner().get_abscissa(), 390 + 150);
  EXPECT_EQ(rig.network.entry_points().candidates().front().i, -15);
}

TEST(Network, SlopeAndFlowDirectionFromTheParameters)
{
  NetworkRig rig(GridParams(10, 10, 40, 30));
  rig.init();
  EXPECT_EQ(rig.domain.getSlope(), 0.001);
  EXPECT_EQ(rig.domain.getRotFlowGeo(), 90.0);
  // A flow direction of 90 runs along +x, so the candidates lie on the column 36 cells before the
  // grid.
  EXPECT_EQ(rig.network.entry_points().candidates().front().i, -36);  // the column upstream
  rig.params().setParam(KEY_DOMAIN_SLOPE, 0.002);
  rig.params().setParam(KEY_CHNL_FLW_DIR, 0);  // along +y: the row upstream
  // This call alone must also rebuild the entry points, as init() is not run again; left as they
  // were, they would still lie on the old upstream column.
  rig.network.update_slope_and_flow_direction();
  EXPECT_EQ(rig.domain.getSlope(), 0.002);
  EXPECT_EQ(rig.domain.getRotFlowGeo(), 0.0);
  EXPECT_EQ(rig.network.entry_points().candidates().front().j, -36);
}

TEST(Network, ScaledParametersScaleAndRestore)
{
  NetworkRig rig;
  rig.init();
  // The bases are read before any scaling, so they serve as the reference for both the scaled and
  // the restored values.
  std::vector<double> bases;
  for (char const* key : Network::scaled_keys) bases.push_back(rig.params().getParamDouble(key));
  for (std::size_t k = 0; k < bases.size(); ++k)
    EXPECT_EQ(rig.network.scale_base()[k], bases[k]) << Network::scaled_keys[k];

  // Without a channel nothing changes.
  rig.network.change_channel_scale(0.8);
  for (std::size_t k = 0; k < bases.size(); ++k)
    EXPECT_EQ(rig.params().getParamDouble(Network::scaled_keys[k]), bases[k])
        << Network::scaled_keys[k];

  rig.network._ch = meandering_channel(rig).release();
  // The width message is traced at debug level, so the level is raised before the call that should
  // write it.
  rig.tracer().setTraceLevel(TL_DEBUG);
  TraceCapture capture(rig.tracer());
  rig.network.change_channel_scale(0.8);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "    Debug     :    New Channel Width: 24m (80%)\n");
  EXPECT_DOUBLE_EQ(rig.params().getParamDouble(KEY_CHNL_WIDTH), 24);  // 30 × 0.8
  for (std::size_t k = 0; k < bases.size(); ++k)
    EXPECT_EQ(rig.params().getParamDouble(Network::scaled_keys[k]), bases[k] * 0.8)
        << Network::scaled_keys[k];
  EXPECT_EQ(rig.network.channel()->width(), 30.0);  // resized at its next initialisation

  // A value changed between scaling and restoring tells the two ways of restoring apart: the saved
  // bases are written back, whereas dividing by 0.8 would turn 3.5 into 4.375.
  rig.params().setParam(KEY_AG_LV_WIDTH, 3.5);  // by hand in between
  rig.network.restore_channel_scale();
  for (std::size_t k = 0; k < bases.size(); ++k)
    EXPECT_EQ(rig.params().getParamDouble(Network::scaled_keys[k]), bases[k])
        << Network::scaled_keys[k];
}

// Without a channel the read-outs come from the parameters, with one from the channel itself. The
// parameters (4.25 and 41) differ from the channel's values (3 and 36), so the source of each
// answer shows.
TEST(Network, ChannelDepthAndWidth)
{
  NetworkRig rig;
  rig.params().setParam(KEY_CHNL_MAX_DEPTH, 4.25);
  rig.params().setParam(KEY_CHNL_WIDTH, 41);
  EXPECT_EQ(rig.network.channel_max_depth(), 4.25);
  EXPECT_EQ(rig.network.channel_width(), 41.0);
  rig.network._ch = meandering_channel(rig, 36).release();
  // hmean0 = hmax·2/3 = 2 m, and back: 1.5 × 2 = 3 m.
  EXPECT_DOUBLE_EQ(rig.network.channel_max_depth(), 3.0);
  EXPECT_EQ(rig.network.channel_width(), 36.0);
}

TEST(Network, PrintoutIsTheActionLine)
{
  NetworkRig rig;
  rig.tracer().setTraceLevel(TL_INFO);
  rig.network.iteration(1234);
  TraceCapture capture(rig.tracer());
  rig.network.printout("Free Migration");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "    Info      : Iteration 1234 : Free Migration\n");
  EXPECT_EQ(capture.levels()[0], TL_INFO);
  // An info line lies below the warning threshold, so the same call must now write nothing.
  rig.tracer().setTraceLevel(TL_WARNING);
  // Without this the first line would still be in the capture and the check for emptiness would
  // fail.
  capture.clear();
  rig.network.printout("Free Migration");
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Network, ClearKeepsIterationAndScaleBases)
{
  NetworkRig rig;
  rig.init();
  OpenNetwork& n = rig.network;
  // The values set from here on differ from the constructor's, so a member that clear() leaves
  // alone is noticed.
  n.iteration(50);
  n.last_ob(7);
  n.last_av(8);
  n.ep(3.5);
  n.nb_cutoff(4);
  n.nb_avulsion(2);
  n.tau_cut(TauCutStats{10, 1.5, 1.2, 1.1, 1.3, 400, 50});
  n._ch = meandering_channel(rig).release();
  n._filled_thickness = 2;
  n._not_filling = false;
  n.clear();
  EXPECT_EQ(n.iteration(), 50u);
  // init() stored this base from the width of 30; clear() keeps it, although construction starts
  // it at 0.
  EXPECT_EQ(n.scale_base()[0], 30.0);
  EXPECT_EQ(n.margin_factor(), 1e30);
  EXPECT_EQ(n.last_ob() + n.last_av(), 0u);
  EXPECT_EQ(n.ep(), 100000.0);
  EXPECT_EQ(n.channel(), nullptr);
  // Unlike a newly built network, a cleared one has lost its domain and its uniform generator, so
  // calls that need the domain have nothing to work on until it is set again.
  EXPECT_EQ(n.domain(), nullptr);
  EXPECT_EQ(n._uniform, nullptr);
  EXPECT_EQ(n.nb_cutoff() + n.nb_avulsion(), 0);
  EXPECT_EQ(n.tau_cut().tau_cut, 0.0);
  EXPECT_TRUE(n.entry_points().candidates().empty());
  EXPECT_TRUE(n.not_filling());
  EXPECT_EQ(n._filled_thickness, 0.0);
}

TEST(Network, ResetFromCopiesStateAndChannel)
{
  NetworkRig source;
  source.init();
  OpenNetwork& s = source.network;
  // The numbers are mostly distinct, so two members swapped in the copy would show.
  s.iteration(321);
  s.last_ob(300);
  s.last_av(200);
  s.ep(-2.5);
  s.nb_cutoff(5);
  s.nb_chute_cutoff(1);
  s.nb_avulsion(2);
  s.nb_cutoff_avuls(3);
  s.nb_cutoff_sum(4);
  // The values are positional: the first is read back below as age (10) and the last as mean_sbext
  // (50).
  s.tau_cut(TauCutStats{10, 1.5, 1.2, 1.1, 1.3, 400, 50});
  s._imax = 12;
  s._jmax = 13;
  s._filled_thickness = 0.75;
  s._not_filling = false;
  s._ch = meandering_channel(source).release();

  // The target has a domain and a generator of its own, which lets the last two checks tell them
  // from the source's.
  NetworkRig copy;
  copy.init();
  OpenNetwork& c = copy.network;
  c.resetFrom(s);
  EXPECT_EQ(c.iteration(), 321u);
  EXPECT_EQ(c.last_ob(), 300u);
  EXPECT_EQ(c.last_av(), 200u);
  EXPECT_EQ(c.ep(), -2.5);
  EXPECT_EQ(c.nb_cutoff(), 5);
  EXPECT_EQ(c.nb_chute_cutoff(), 1);
  EXPECT_EQ(c.nb_avulsion(), 2);
  EXPECT_EQ(c.nb_cutoff_avuls(), 3);
  EXPECT_EQ(c.nb_cutoff_sum(), 4);
  EXPECT_EQ(c.tau_cut().age, 10u);
  EXPECT_EQ(c.tau_cut().mean_sbext, 50.0);
  EXPECT_EQ(c._imax, 12);
  EXPECT_EQ(c._jmax, 13);
  EXPECT_EQ(c._filled_thickness, 0.75);
  EXPECT_FALSE(c.not_filling());
  EXPECT_EQ(c.margin_factor(), s.margin_factor());
  EXPECT_EQ(c.scale_base(), s.scale_base());
  EXPECT_EQ(c.entry_points().candidates().size(), s.entry_points().candidates().size());
  EXPECT_EQ(c._amap, nullptr);
  // An ASSERT, because the checks after it dereference the channel and must not run on a null
  // pointer.
  ASSERT_NE(c.channel(), nullptr);
  // A different address with equal positions means a deep copy: a shared pointer would leave two
  // networks owning one channel.
  EXPECT_NE(c.channel(), s.channel());
  EXPECT_EQ(positions(*c.channel()), positions(*s.channel()));
  EXPECT_EQ(c.channel()->width(), 30.0);
  // The state is copied but the links to the surroundings are not: the copy stays attached to its
  // own rig, so it does not depend on the source's lifetime.
  EXPECT_EQ(c.domain(), &copy.domain);
  EXPECT_EQ(c._uniform, &copy.uniform);
}

}  // namespace
