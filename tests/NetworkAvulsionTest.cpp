// The network's regional avulsion: a new course that meets the old channel takes over its
// downstream reach and plugs the rest, a course to the margin replaces the whole old channel, a
// meeting at the old first point takes the whole old channel over, dry channels, failing
// attempts, the margin toss and its share, the debug lines and the draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {

using namespace example_facies;

// A network open to the margin share of the regional avulsion and to its counting.
struct ShareNetwork : Network {
  using Network::Network;
  using Network::count_avulsion;
  using Network::count_more;
  using Network::margin_share;
};

// A valley along row 3 (y = 30 m): falling 0.05 m per column down the flow and rising 0.1 m per
// row on both sides, so that every course runs into it and down it.
double valley(int i, int j) { return -0.05 * i + 0.1 * std::abs(j - 3); }
// Falling 0.05 m per column up to column 14, then a wall 10 m high across the whole domain: more
// than twice the channel's maximum depth (3 m), which no step of a course may climb.
double falling_to_a_wall(int i, int) { return i < 15 ? -0.05 * i : 10.0; }

// Mean thickness (m) of facies f over the pillars.
double facies_volume(Domain const& d, Facies const& f)
{
  return d.volume1D(f, QV_MIN_REAL_VALUE, QV_MAX_REAL_VALUE);
}

// How many points of after, from its end backwards, lie where the points of before lie, from its
// end backwards (the old reach a new channel took over).
std::size_t common_tail(std::vector<Point2D> const& before, std::vector<Point2D> const& after)
{
  std::size_t n = 0;
  while (n < before.size() && n < after.size() &&
         before[before.size() - 1 - n] == after[after.size() - 1 - n])
    ++n;
  return n;
}

// Debug lines of the avulsion category.
void debug_avulsions(NetworkRig& rig)
{
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceAvuls(true);
}

}  // namespace

TEST(NetworkAvulsion, NothingWithoutAChannel)
{
  auto rig = corridor_rig(valley);
  const SeedGenerator before = rig->domain.seed_generator;
  const std::string records = pillar_piles(rig->domain);
  EXPECT_FALSE(rig->network.regional_avulsion(1.5));
  // Not even the scale: the scaled keys change only with a channel.
  EXPECT_EQ(rig->params().getParamDouble(KEY_CHNL_WIDTH), 30.0);
  EXPECT_EQ(stream_draws(before, rig->domain.seed_generator), 0);
  EXPECT_TRUE(pillar_piles(rig->domain) == records);
}

TEST(NetworkAvulsion, NewCourseAndTheOldChannel)
{
  // In the valley, every course runs into row 3 and down it.
  // Join: the old channel comes down diagonally from the upper margin into the valley, then runs
  // along it; every course meets it inside the domain, takes its reach from the meeting point
  // down, and the reach left upstream is abandoned: filled, with its sand plug at its downstream
  // end; dried, neither plug nor fill.
  // Margin: the old channel runs high on the valley's side (row 17), where no course meets it:
  // the new course replaces the whole of it, abandoned without plug (filled with mud only) or
  // dried.
  std::vector<Point2D> joined = polyline(-60, 190, 160, 30);
  const std::vector<Point2D> down = polyline(170, 30, 350, 30);
  joined.insert(joined.end(), down.begin(), down.end());
  const std::vector<Point2D> high = polyline(-60, 170, 350, 170);
  struct Case {
    const char* name;
    std::vector<Point2D> const& old;
    bool dry;
    bool join;
    bool sand_plug;  // sand plug laid
    bool mud;        // mud plug laid
  };
  const Case cases[] = {
      {"join, filled", joined, false, true, true, true},
      {"join, dried", joined, true, true, false, false},
      {"to the margin, filled", high, false, false, false, true},
      {"to the margin, dried", high, true, false, false, false},
  };
  for (Case const& c : cases) {
    auto rig = corridor_rig(valley);
    rig->params().setDryChannel(c.dry);
    place_channel(*rig, c.old);
    OpenNetwork& n = rig->network;
    const std::vector<Point2D> before = positions(*n.channel());
    const double sp = facies_volume(rig->domain, SP);
    const double mp = facies_volume(rig->domain, MP);
    n.iteration(7);
    n.nb_cutoff_avuls(3);
    n.nb_cutoff_sum(2);
    debug_avulsions(*rig);
    TraceCapture capture(rig->tracer());
    ASSERT_TRUE(n.regional_avulsion(1.0)) << c.name;

    const std::string outcome = c.join ? "Cutoff" : "OK";
    EXPECT_EQ(captured_with(capture, "Regional Avulsion Attempt:"),
              std::vector<std::string>{"    Debug     :      Regional Avulsion Attempt: " +
                                       outcome + "\n"})
        << c.name;
    EXPECT_EQ(captured_with(capture, "New route crosses channel downstream at ").size(),
              c.join ? 1u : 0u)
        << c.name;
    EXPECT_EQ(captured_with(capture, "    Info      :    Regional Avulsion Success\n").size(), 1u)
        << c.name;
    // The attempts are numbered from 1 in the call.
    const std::vector<std::string> attempts =
        captured_with(capture, "Attempt for Regional Avulsion");
    ASSERT_FALSE(attempts.empty()) << c.name;
    EXPECT_NE(attempts[0].find("Iter 7 #1 from -6, "), std::string::npos) << attempts[0];

    // The new channel: a course from the upstream margin, then (join) the old channel's reach
    // from the meeting point down, at least its part along the valley; (margin) nothing of the
    // old channel, all in the valley's lower part.
    const std::vector<Point2D> after = positions(*n.channel());
    EXPECT_EQ(after.front().get_abscissa(), -60.0) << c.name;
    const std::size_t kept = common_tail(before, after);
    if (c.join) {
      EXPECT_GE(kept, 10u) << c.name;
      EXPECT_LT(kept, before.size()) << c.name;
    } else {
      EXPECT_EQ(kept, 0u) << c.name;
      for (Point2D const& p : after) EXPECT_LT(p.get_ordinate(), 150.0) << c.name;
    }
    // Statistics: 2 + 3 cutoffs summed (the follow-up of the new channel may count new ones).
    EXPECT_EQ(n.nb_avulsion(), 1) << c.name;
    EXPECT_EQ(n.nb_cutoff_sum(), 5) << c.name;
    EXPECT_EQ(n.last_av(), 7u) << c.name;
    // The abandoned reach.
    EXPECT_EQ(facies_volume(rig->domain, SP) > sp, c.sand_plug) << c.name;
    EXPECT_EQ(facies_volume(rig->domain, MP) > mp, c.mud) << c.name;
  }
}

TEST(NetworkAvulsion, JoinAtTheOldFirstPointTakesTheWholeChannel)
{
  // An old channel that starts inside the domain, in the valley (its upstream completion
  // failed): every course runs down the valley into its first point. The candidate takes the
  // whole old channel, whose emptied object is deleted once (a double deletion would show under
  // the address sanitizer), and nothing is abandoned.
  auto rig = corridor_rig(valley);
  std::vector<Point3D> points;
  for (Point2D const& p : polyline(200, 30, 350, 30))
    points.emplace_back(p, valley(static_cast<int>(std::lround(p.get_abscissa() / 10)), 3));
  OpenNetwork& n = rig->network;
  n._ch = new Channel(&rig->domain.calculator, points);
  n.init_flow(3, 30, 1000, 0.001);
  const std::vector<Point2D> before = positions(*n.channel());
  const double sp = facies_volume(rig->domain, SP);
  const double mp = facies_volume(rig->domain, MP);
  debug_avulsions(*rig);
  TraceCapture capture(rig->tracer());
  ASSERT_TRUE(n.regional_avulsion(1.0));
  EXPECT_EQ(captured_with(capture, "Regional Avulsion Attempt:"),
            std::vector<std::string>{"    Debug     :      Regional Avulsion Attempt: Cutoff\n"});
  const std::vector<Point2D> after = positions(*n.channel());
  EXPECT_EQ(after.front().get_abscissa(), -60.0);
  // Every old point but the first is still there (the junction may be resampled).
  EXPECT_GE(common_tail(before, after), before.size() - 1);
  EXPECT_EQ(facies_volume(rig->domain, SP), sp);
  EXPECT_EQ(facies_volume(rig->domain, MP), mp);
  EXPECT_EQ(n.nb_avulsion(), 1);
}

TEST(NetworkAvulsion, AllAttemptsFailingKeepTheChannelAndTheScale)
{
  // The old channel on the plateau beyond the wall, out of every course's reach.
  auto rig = corridor_rig(falling_to_a_wall);
  place_channel(*rig, polyline(160, 100, 350, 100));
  OpenNetwork& n = rig->network;
  Channel const* old = n.channel();
  const std::vector<Point2D> before = positions(*old);
  const std::string records = pillar_piles(rig->domain);
  debug_avulsions(*rig);
  TraceCapture capture(rig->tracer());
  EXPECT_FALSE(n.regional_avulsion(1.2));
  EXPECT_EQ(n.channel(), old);
  EXPECT_EQ(positions(*n.channel()), before);
  EXPECT_TRUE(pillar_piles(rig->domain) == records);
  // The scaled keys keep the new scale: 30 m × 1.2.
  EXPECT_DOUBLE_EQ(rig->params().getParamDouble(KEY_CHNL_WIDTH), 36.0);
  EXPECT_EQ(n.nb_avulsion(), 0);
  EXPECT_EQ(capture.lines().back(), "    Info      :    Regional Avulsion Failed !!!\n");
  // Each attempt, numbered 1, 2, ... in turn, fails with its reason.
  const std::vector<std::string> attempts = captured_with(capture, "Attempt for Regional Avulsion");
  const std::vector<std::string> failures = captured_with(capture, "Regional Avulsion Failure: ");
  ASSERT_FALSE(attempts.empty());
  EXPECT_EQ(failures.size(), attempts.size());
  for (std::size_t k = 0; k < attempts.size(); ++k) {
    EXPECT_NE(attempts[k].find(" #" + std::to_string(k + 1) + " from "), std::string::npos)
        << attempts[k];
  }
}

TEST(NetworkAvulsion, MarginShare)
{
  // (2·mx + 2·my) / (nx + 2·mx + ny + 2·my):
  struct Case {
    const char* name;
    int nx, ny, mx, my;
    double share;
  };
  const Case cases[] = {
      // the small ground: 24 / 74 = 0.324324...
      {"small ground", 30, 20, 6, 6, 24.0 / 74.0},
      // 74 / (251 + 72 + 201 + 2) = 74 / 526 = 0.140684...
      {"wide along x", 251, 201, 36, 1, 74.0 / 526.0},
      {"no margin", 30, 20, 0, 0, 0.0},
  };
  for (Case const& c : cases)
    EXPECT_DOUBLE_EQ(ShareNetwork::margin_share(c.nx, c.ny, c.mx, c.my), c.share) << c.name;
}

TEST(NetworkAvulsion, CountersHoldAtTheIntRange)
{
  // counter + n within the int range (guards the overflow of a counter restored near its top).
  struct Case {
    const char* name;
    int counter, n, sum;
  };
  constexpr int top = 2147483647;
  constexpr int bottom = -top - 1;
  const Case cases[] = {
      {"plain", 5, 1, 6},
      {"at the top", top, 1, top},
      {"past the top", top - 3, 10, top},
      {"negative", -5, 1, -4},
      {"past the bottom", bottom, -1, bottom},
  };
  for (Case const& c : cases)
    EXPECT_EQ(ShareNetwork::count_more(c.counter, c.n), c.sum) << c.name;

  // An avulsion counted on counters at the top: 2147483640 + 100 cutoffs hold at the top too.
  TestDomain d(domain_grid(10, 10, 3, 2));
  ShareNetwork n(&d.calculator, &d.parameters, &d, &d.seed_generator, &d.balance, nullptr);
  n.nb_avulsion(top);
  n.nb_cutoff_sum(top - 7);
  n.nb_cutoff_avuls(100);
  n.iteration(12);
  n.count_avulsion();
  EXPECT_EQ(n.nb_avulsion(), top);
  EXPECT_EQ(n.nb_cutoff_sum(), top);
  EXPECT_EQ(n.nb_cutoff_avuls(), 0);
  EXPECT_EQ(n.last_av(), 12u);
}

TEST(NetworkAvulsion, SameSeedSameAvulsion)
{
  std::string records[2];
  std::vector<Point2D> channels[2];
  for (int k = 0; k < 2; ++k) {
    auto rig = corridor_rig(valley);
    std::vector<Point2D> old = polyline(-60, 190, 160, 30);
    std::vector<Point2D> down = polyline(170, 30, 350, 30);
    old.insert(old.end(), down.begin(), down.end());
    place_channel(*rig, old);
    rig->network.regional_avulsion(1.1);
    records[k] = pillar_records(rig->domain);
    channels[k] = positions(*rig->network.channel());
  }
  EXPECT_TRUE(records[0] == records[1]);
  EXPECT_EQ(channels[0], channels[1]);
}
