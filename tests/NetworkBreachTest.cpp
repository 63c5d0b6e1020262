// The network's local avulsion: levee breaches, chute cutoffs, crevasse splays and new courses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

namespace {
using namespace example_facies;

// A network open to the local avulsion's parts.
struct BreachNetwork : Network {
  using Network::Network;
  using Network::_ch;
  using Network::classify_rejoin;
  using Network::delete_course;
  using Network::levee_low;
  using Network::Rejoin;
  using Network::slope_ratio;
  using Network::splay_length;
};

// A chain of channel points through pts (m, relative), owned by the caller (delete_course).
ChannelPoint* chain(NetworkRig& rig, std::vector<Point3D> const& pts)
{
  const std::vector<double> vols = rig.params().getSedVolumes();
  ChannelPoint* head = nullptr;
  ChannelPoint* last = nullptr;
  for (Point3D const& p : pts) {
    last = new ChannelPoint(&rig.domain.calculator, vols, 30, p, last, nullptr);
    if (head == nullptr) head = last;
  }
  return head;
}

// A ridge along row 10 (y = 100 m) falling 0.1 m per row on both sides down to rows 6 and 14,
// level across beyond them, and 0.05 m per column down the flow: the plain falls away behind
// the levees of a channel on the ridge, and a course leaving it runs down the ridge's foot.
double ridge(int i, int j) { return -0.05 * i - 0.1 * std::min(std::abs(j - 10), 4); }

// A seed generator of its own for the tosses of a local avulsion: the draws counted on it are
// those of _u01_2, _u01_3 and _u01_4 only.
SeedGenerator breach_probe;
void on_probe(OpenNetwork& o)
{
  o._u01_2 = UniformDistributionGenerator(&breach_probe, 0, 1);
  o._u01_3 = UniformDistributionGenerator(&breach_probe, 0, 1);
  o._u01_4 = UniformDistributionGenerator(&breach_probe, 0, 1);
}

using Loci = Network::Loci;

// Whether a debug line is one of the steepest-path walk's, which the avulsion category shows too.
bool walk_line(std::string const& l)
{
  for (char const* t : {"steepest path from", "Start point (", "Current point (", "Leaving depression",
                        "Relaxed"})
    if (l.find(t) != std::string::npos) return true;
  return false;
}

// The centerline y = 100 + a·sin(2π(x + 60)/λ) (m) from x = −60 to 350, every 10 m.
std::vector<Point2D> sine(double amplitude, double wavelength)
{
  std::vector<Point2D> v;
  for (double x = -60; x <= 350.5; x += 10)
    v.emplace_back(x, 100 + amplitude * std::sin(2 * 3.141592653589793 * (x + 60) / wavelength));
  return v;
}

}  // namespace

TEST(NetworkBreach, NothingWithoutExtrema)
{
  // A straight channel has no extremum of the velocity perturbation: no toss is drawn, the
  // channel and the pillars stay as they were; only the pseudo-topography is drawn anew.
  auto rig = corridor_rig(ridge);
  place_channel(*rig, polyline(-60, 100, 350, 100));
  OpenNetwork& n = rig->network;
  Loci loci;
  n.channel()->maximum_velocity_perturbation_loci(loci);
  EXPECT_TRUE(loci.empty());
  on_probe(n);
  const SeedGenerator before = breach_probe;
  const std::vector<Point2D> points = positions(*n.channel());
  const std::string piles = pillar_piles(rig->domain);
  n.local_avulsion(0.5, 0.9, true);
  EXPECT_EQ(positions(*n.channel()), points);
  EXPECT_TRUE(pillar_piles(rig->domain) == piles);
  EXPECT_EQ(stream_draws(before, breach_probe), 0);
}

TEST(NetworkBreach, ForcedBreachTakesTheNewCourseAndEndsTheCall)
{
  // The sine channel on the ridge: its first extremum lies in the upstream margin (its course
  // crosses itself), the second, at (10, 104.158), breaches the left levee; forced, without any
  // toss, its course runs down to the margin, both splays are laid, the channel takes the course
  // and no further extremum is examined.
  auto rig = corridor_rig(ridge);
  place_channel(*rig, sine(20, 150));
  OpenNetwork& n = rig->network;
  n.iteration(12);
  on_probe(n);
  const SeedGenerator before = breach_probe;
  rig->tracer().setTraceLevel(TL_DEBUG);
  rig->tracer().setTraceAvuls(true);
  TraceCapture capture(rig->tracer());
  n.local_avulsion(0.5, 0.9, true);

  EXPECT_EQ(stream_draws(before, breach_probe), 0);
  const std::vector<std::string> attempts = captured_with(capture, "Attempt for Levee Breach");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(captured_with(capture, "     Local Avulsion Failure: "),
            std::vector<std::string>{"    Debug     :      Local Avulsion Failure: Self intersection\n"});
  // The second pass, line by line (the steepest-path lines need their own category).
  const std::vector<std::string> expected = {
      "    Debug     :    Attempt for Levee Breach Iter 12 #2 at point 10 104.158 with normal "
      "0.622338 0.782749\n",
      "    Debug     :      Possible Levee Breach at left bank point [19.3351 115.899] : \n",
      "    Debug     :        The levee is Ok (4.95 ~> 4.8068 ~> 4.55)\n",
      "    Debug     :      Forced Levee Breach at point: No toss on erodibility and velocity.\n",
      "    Debug     :      Local Avulsion Attempt: OK\n",
      "    Debug     :    Crevasse Splay Type I\n",
      "    Debug     :    Crevasse Splay Type II\n",
      "    Info      :    Local Avulsion Success - New path downstream\n"};
  std::vector<std::string> second;
  bool in_second = false;
  for (std::string const& l : capture.lines()) {
    in_second = in_second || l.find(" #2 at point") != std::string::npos;
    if (in_second && !walk_line(l)) second.push_back(l);
  }
  ASSERT_GE(second.size(), expected.size());
  second.resize(expected.size());
  EXPECT_EQ(second, expected);

  EXPECT_EQ(n.nb_avulsion(), 1);
  EXPECT_EQ(n.nb_chute_cutoff(), 0);
  EXPECT_EQ(n.last_av(), 12u);
  // Both splays, the lobes' channels included.
  for (Facies const& f : {CSI, CSII, CCH})
    EXPECT_GT(rig->domain.volume1D(f, QV_MIN_REAL_VALUE, QV_MAX_REAL_VALUE), 0.0) << facies_text(f);
  // The channel now leaves the ridge at x = 10 m on its left and runs down the plain north of it
  // (rows 14 and beyond) to the downstream margin.
  bool north = false;
  for (Point2D const& p : positions(*n.channel()))
    north = north || (p.get_abscissa() > 100 && p.get_ordinate() > 140);
  EXPECT_TRUE(north);
  EXPECT_GE(n.channel()->last_point()->getX(), 350.0);
}

TEST(NetworkBreach, TossesDrawnUnlessForced)
{
  // Not forced, the same channel draws its breach tosses (and the others after them).
  auto rig = corridor_rig(ridge);
  place_channel(*rig, sine(20, 150));
  OpenNetwork& n = rig->network;
  on_probe(n);
  const SeedGenerator before = breach_probe;
  n.local_avulsion(0.5, 0.9, false);
  EXPECT_GT(stream_draws(before, breach_probe), 0);
}

TEST(NetworkBreach, ChuteCutoffCountsApart)
{
  // The channel swings down to y = 55 m between x = 190 and 240. Every toss on the breaches
  // passes (draws of 0), no splay II is evaluated and no course is taken (draws of 0 on both): the
  // breach of the right levee at x = 90 sends its course down the ridge's foot into the swing,
  // less than 20 half-widths downstream: a chute cutoff, counted apart from the avulsions.
  auto rig = corridor_rig(ridge);
  std::vector<Point2D> shape;
  for (Point2D const& p : sine(20, 150))
    if (p.get_abscissa() <= 150) shape.push_back(p);
  for (auto const& part : {polyline(160, 100, 190, 55), polyline(200, 55, 240, 55),
                           polyline(250, 70, 290, 100), polyline(300, 100, 350, 100)})
    shape.insert(shape.end(), part.begin(), part.end());
  place_channel(*rig, shape);
  OpenNetwork& n = rig->network;
  SeedGenerator fixed;
  n._u01_2 = UniformDistributionGenerator(&fixed, 0, 0);
  n._u01_3 = UniformDistributionGenerator(&fixed, 0, 0);
  n._u01_4 = UniformDistributionGenerator(&fixed, 0, 0);
  rig->tracer().setTraceLevel(TL_INFO);
  TraceCapture capture(rig->tracer());
  n.local_avulsion(0.5, 0.9, false);
  EXPECT_GE(n.nb_chute_cutoff(), 1);
  EXPECT_EQ(n.nb_avulsion(), 0);
  EXPECT_EQ(captured_with(capture, "Chute cutoff").size(),
            static_cast<std::size_t>(n.nb_chute_cutoff()));
  EXPECT_EQ(captured_with(capture, "    Info      :    Local Avulsion Success - Chute cutoff (no splay)\n")
                .size(),
            static_cast<std::size_t>(n.nb_chute_cutoff()));
}

TEST(NetworkBreach, LeveeTest)
{
  // The channel point at 0 m, h = hmax / 5 = 3 / 5 = 0.6 m.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double zb, z0, z1;
    bool low;
  };
  const Case cases[] = {
      {"low bank, plain falling away", 0.5, 0.4, 0.3, true},
      {"bank at the limit", 0.6, 0.6, 0.3, true},
      {"bank too high", 0.7, 0.4, 0.3, false},
      {"bank's node too high", 0.5, 0.61, 0.3, false},
      {"plain level with the bank's node", 0.5, 0.4, 0.4, false},
      // 1e-6 below: the tolerance itself passes.
      {"plain just below the bank's node", 0.5, 0.4, 0.4 - 1e-6, true},
      {"plain above the bank", 0.2, 0.4, 0.3, false},
      {"undefined bank", nan, 0.4, 0.3, false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(BreachNetwork::levee_low(0, c.zb, c.z0, c.z1, 0.6), c.low) << c.name;
}

TEST(NetworkBreach, SplayLengthBeforeARejoin)
{
  // d = 50 m: lengths above 1.3·d = 65 m become d / 1.3 = 38.4615... m; lengths between
  // d / 1.3 and 1.3·d, and below, stay.
  struct Case {
    const char* name;
    double R, expected;
  };
  const Case cases[] = {
      {"above 1.3 d", 100, 50 / 1.3},
      {"just above 1.3 d", 65.001, 50 / 1.3},
      {"at 1.3 d", 65, 65},
      {"between d / 1.3 and 1.3 d", 40, 40},
      {"below d / 1.3", 30, 30},
  };
  for (Case const& c : cases)
    EXPECT_DOUBLE_EQ(BreachNetwork::splay_length(c.R, 50), c.expected) << c.name;
}

TEST(NetworkBreach, SlopeRatio)
{
  // The small ground, regional slope 0.001 along the flow (+x): sx = 0.001, sy = 0, the
  // domain's end at x = 290 m. The channel along y = 100 through x = 0, 50, 100, 150, 300 at
  // 0, 0, −1, −1.5, −3 m; the breach at (50, 100, 0), zc = 0; the course
  // from (50, 115) through (60, 130), (120, 130), (200, 130), (260, 130) at −0.2, −0.4, −1, −2,
  // −2.6 m.
  auto rig = NetworkRig::small();
  rig->domain.update_slope(0.001, 90);
  ASSERT_EQ(rig->domain.getSlopeAlongX(), 0.001);
  ASSERT_EQ(rig->domain.getSlopeAlongY(), 0.0);
  BreachNetwork n(&rig->domain.calculator, &rig->params(), &rig->domain,
                  &rig->domain.seed_generator, &rig->domain.balance, &rig->uniform);
  n._ch = new Channel(&rig->domain.calculator,
                      std::vector<Point3D>{Point3D(0, 100, 0), Point3D(50, 100, 0), Point3D(100, 100, -1),
                                           Point3D(150, 100, -1.5), Point3D(300, 100, -3)});
  ChannelPoint* course = chain(*rig, {Point3D(50, 115, -0.2), Point3D(60, 130, -0.4), Point3D(120, 130, -1),
                                      Point3D(200, 130, -2), Point3D(260, 130, -2.6)});
  // Breach (50, 100, 0), J the last point: the old route stops at (300, 100, −3), the first
  // point at the domain's end: L_old = 250, S_old = (3 + 250·0.001) / 250 = 0.013. The new
  // route: 15 to the head, then √(10² + 15²) = 18.027756, 60, 80, 60 (every point short of
  // x = 300, the course's end): L_new = 233.027756, S_new = (2.6 + 210·0.001) / 233.027756 =
  // 0.0120586493; ratio = 0.013 / 0.0250586493 = 0.518782949.
  ChannelPoint* breach = point_at(*n._ch, 1);
  EXPECT_NEAR(n.slope_ratio(breach, course, nullptr), 0.518782949, 1e-9);
  // J = (150, 100, −1.5): L_old = 100, S_old = (1.5 + 0.1) / 100 = 0.016; the new route stops
  // at (200, 130, −2), the first point not short of x = 150: L_new = 173.027756, S_new = (2 +
  // 0.15) / 173.027756 = 0.0124257521; ratio = 0.016 / 0.0284257521 = 0.562869892.
  EXPECT_NEAR(n.slope_ratio(breach, course, point_at(*n._ch, 3)), 0.562869892, 1e-9);
  // A breach at the domain's end (x = 290, not below it) or at J: 1.
  ChannelPoint* end = chain(*rig, {Point3D(290, 100, -2.9)});
  EXPECT_EQ(n.slope_ratio(end, course, nullptr), 1.0);
  EXPECT_EQ(n.slope_ratio(breach, course, breach), 1.0);
  BreachNetwork::delete_course(end);
  BreachNetwork::delete_course(course);
}

TEST(NetworkBreach, SameSeedSameRun)
{
  // A channel created on the ridge ground, migrated 60 years with levee breaches every 10 years
  // (one forced at 45) and a regional avulsion at 30, twice from the same seed: the same pillars
  // byte for byte, the same channel.
  std::string records[2];
  std::vector<Point2D> channels[2];
  double splays[2];
  for (int k = 0; k < 2; ++k) {
    auto rig = corridor_rig(ridge);
    rig->tracer().setTraceLevel(TL_WARNING);
    rig->domain.seed_generator.reset(20261215);
    OpenNetwork& n = rig->network;
    std::string error;
    ASSERT_EQ(n.create_channel(error), STE_NO_ERROR);
    for (unsigned it = 1; it <= 60; ++it) {
      n.iteration(it);
      n.migrate(1);
      if (it % 10 == 0) n.local_avulsion(0.5, 0.9, false);
      if (it == 45) n.local_avulsion(0.5, 0.9, true);
      if (it == 30) n.regional_avulsion(1.0);
    }
    records[k] = pillar_records(rig->domain);
    channels[k] = positions(*n.channel());
    splays[k] = rig->domain.volume1D(CSI, QV_MIN_REAL_VALUE, QV_MAX_REAL_VALUE);
  }
  EXPECT_GT(splays[0], 0.0);
  EXPECT_TRUE(records[0] == records[1]);
  EXPECT_EQ(channels[0], channels[1]);
}

TEST(NetworkBreach, RejoinSeenFromTheBreach)
{
  // A straight channel along y = 100 from x = 0 to 500, points 10 m apart, half-width 15 m: 20
  // half-widths are 300 m. The breach at x = 100.
  auto rig = NetworkRig::small();
  BreachNetwork n(&rig->domain.calculator, &rig->params(), &rig->domain,
                  &rig->domain.seed_generator, &rig->domain.balance, &rig->uniform);
  std::vector<Point3D> v;
  for (int k = 0; k <= 50; ++k) v.emplace_back(10.0 * k, 100, 0);
  n._ch = channel_on(rig->domain.calculator, v, 3, 30, 1000, 0.001).release();
  ASSERT_EQ(n._ch->number_of_points(), 51);
  ASSERT_EQ(n._ch->half_width(), 15.0);
  using R = BreachNetwork::Rejoin;
  struct Case {
    const char* name;
    int join;  // rank of the join point, −1: none
    R kind;
  };
  const Case cases[] = {
      {"no join", -1, R::none},
      {"the channel's last point", 50, R::none},
      {"the breach point", 10, R::near_breach},
      {"the point before it", 9, R::near_breach},
      {"the point after it", 11, R::near_breach},
      {"upstream", 5, R::upstream},
      {"the first point", 0, R::upstream},
      {"two points downstream, 20 m", 12, R::chute},
      {"290 m downstream", 39, R::chute},
      // 300 m: not nearer than 20 half-widths.
      {"300 m downstream", 40, R::far},
  };
  ChannelPoint const* breach = point_at(*n._ch, 10);
  for (Case const& c : cases) {
    ChannelPoint const* join = c.join < 0 ? nullptr : point_at(*n._ch, c.join);
    EXPECT_EQ(n.classify_rejoin(breach, join), c.kind) << c.name;
  }
}
