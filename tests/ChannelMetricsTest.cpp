// The channel's planform measures: sinuosity, tortuosity, wavelength and sand-body extension of
// a sampled sine against values computed by hand, the inflection rules, channels without
// inflection, the errors, the sinuosity between two points, the caches, the spacing check and
// the trace; the mean velocity perturbation measured on a copy, which leaves the channel as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

// A domain of nx × ny nodes 100 m apart with margins of mx and my nodes, the flow toward the
// absolute direction given (90: along +x, 0: along +y on this unrotated grid).
struct MarginDomain : TestDomain {
  MarginDomain(int nx, int ny, int mx, int my, double direction)
      : TestDomain(GridParams(100.0, 100.0, nx, ny))
  {
    margin_x(mx);
    margin_y(my);
    update_slope(0.001, direction);
  }
};

// The sampled sine of two wavelengths, sine_points(17, 800, 300) (x = 50, 150, ..., 1650; y =
// 300·sin((j + 1/2)·π/4)), with a half-width of 170 m and curvatures from neighbours (k = 1).
//
// Hand values (A = 300, λ = 800, steps of λ/8 = 100 along x):
//   y_j = ±A·sin(π/8) = ±114.805 or ±A·sin(3π/8) = ±277.164;
//   segments: 100 (between the two crest points), √(100² + (277.164 − 114.805)²) = 190.684 and
//   √(100² + (2·114.805)²) = 250.441; per wavelength 4·190.684 + 2·100 + 2·250.441 = 1463.618;
//   channel length S = 2·1463.618 = 2927.237, end to end 1600 (y_0 = y_16).
//   κ has the sign of y (bends turning right where y > 0): inflections at j = 4, 8, 12 and, by
//   the extrapolation κ16 = 1.9·κ15 − κ14 = 1.9·(−0.00064) + 0.006611 > 0, at 16; three
//   meander segments, each the chord √((λ/2)² + (2·114.805)²) = √(160000 + 52720.8) = 461.217,
//   1383.650 in all.
//   Extension of the segment 4–8: M = ((450 + 850)/2, 0) = (650, 0); the points 5 to 8 lie at
//   (550, −277.164), (650, −277.164), (750, −114.805), (850, 114.805), the farthest √(100² +
//   277.164²) = 294.652 away; every segment alike.
std::unique_ptr<OpenChannel> two_wavelengths(MeanderCalculator const& calc)
{
  auto c = channel_on(calc, sine_points(17, 800, 300), 3, 340, 1000, 0.001);
  c->curvatures(1);
  return c;
}

// Sets the curvatures of c's points in order.
void set_curvatures(Channel& c, std::vector<double> const& k)
{
  ChannelPoint* p = c.first_point();
  for (double v : k) {
    p->curvature(v);
    p = p->next();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A sampled sine

TEST(Channel, MetricsOfASampledSine)
{
  DomainServices sv;
  auto c = two_wavelengths(sv.calculator);
  ASSERT_EQ(c->number_of_points(), 17);
  EXPECT_NEAR(c->last_point()->s(), 2927.2367, 1e-4);
  int count = 0;
  EXPECT_NEAR(c->compute_meander_segments_length(count), 1383.6499, 1e-4);
  EXPECT_EQ(count, 3);
  // 2927.237/1600, 1383.650/1600, 2927.237/1383.650.
  EXPECT_NEAR(c->compute_real_sinuosity(false, nullptr), 1.8295229, 1e-7);
  EXPECT_NEAR(c->compute_real_tortuosity(false, nullptr), 0.8647812, 1e-7);
  EXPECT_NEAR(c->compute_real_sinuosity_allen(), 2.1155906, 1e-7);
  // 2·461.217, above 2·width = 680.
  EXPECT_NEAR(c->compute_real_wavelength(), 922.43326, 1e-5);
  EXPECT_NEAR(c->compute_sand_body_extension(), 294.65201, 1e-5);
  // Through the query interface.
  iChannel const* i = c.get();
  EXPECT_NEAR(i->compute_real_wavelength(), 922.43326, 1e-5);
}

TEST(Channel, SinuosityAgainstTheDomain)
{
  DomainServices sv;
  auto c = two_wavelengths(sv.calculator);
  struct Row {
    const char* name;
    int nx, ny, mx, my;
    double direction;
    double length;  // (down − up margin corner)·(cos, sin)
  };
  const std::vector<Row> rows = {
      {"along x, no margins: 16·100", 17, 5, 0, 0, 90, 1600},
      {"along x, margins of 2: (16 + 4)·100", 17, 5, 2, 1, 90, 2000},
      // Along y (cos θ = 1.8e-9 with the system's π): (4 + 2)·100, plus 2000·1.8e-9.
      {"along y, margins of 1: (4 + 2)·100", 17, 5, 2, 1, 0, 600},
  };
  for (Row const& row : rows) {
    const MarginDomain dom(row.nx, row.ny, row.mx, row.my, row.direction);
    EXPECT_NEAR(c->compute_real_sinuosity(true, &dom), 2927.2367165864 / row.length, 1e-7)
        << row.name;
    EXPECT_NEAR(c->compute_real_tortuosity(true, &dom), 1383.6498886921 / row.length, 1e-7)
        << row.name;
  }
  EXPECT_TRUE(ThrowsInvariant([&] { c->compute_real_sinuosity(true, nullptr); }, "domp != NULL",
                              channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { c->compute_real_tortuosity(true, nullptr); }, "domp != NULL",
                              channel_source));
  // Before the flow frame is set, the corners coincide: no length.
  const TestDomain unset(GridParams(100.0, 100.0, 17, 5));
  EXPECT_TRUE(
      ThrowsInvariant([&] { c->compute_real_sinuosity(true, &unset); }, "d > 0.",
                      channel_source));
}

// ---------------------------------------------------------------------------------------------
// Inflections

TEST(Channel, MeanderSegmentsBetweenInflections)
{
  // Points 10 m apart along x; the first point's curvature is never read.
  struct Row {
    const char* name;
    std::vector<double> curvatures;
    int count;
    double length, extension;
  };
  const std::vector<Row> rows = {
      // Inflections at 2 (0 counts as positive) and 3: one segment of 10 m; M = (25, 0), the
      // one point after 2 lies 5 m away.
      {"a run −, 0, − holds two inflections", {9, -1, 0, -1, -1}, 1, 10, 5},
      // Inflections at 3, 5 and 7: segments 3–5 and 5–7 of 20 m each; extension 10 for each.
      {"second point ≥ 0 and three sign changes", {-9, 1, 1, -1, -1, 1, 1, -1, -1}, 2, 40, 10},
      {"the first inflection on the last point", {0, 1, 1, 1, -1}, 0, 0, 0},
      {"the first point's curvature is ignored", {-1, 1, 1, -1, -1, 1}, 1, 20, 10},
      {"no inflection, all negative", {-1, -1, -1, -1, -1}, 0, 0, 0},
      {"no inflection, zero and positive", {0, 0, 1, 0, 1}, 0, 0, 0},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    auto c = channel_on(sv.calculator, straight_points(static_cast<int>(row.curvatures.size())), 3, 20,
                        1000, 0.001);
    set_curvatures(*c, row.curvatures);
    int count = -1;
    EXPECT_NEAR(c->compute_meander_segments_length(count), row.length, 1e-12) << row.name;
    EXPECT_EQ(count, row.count) << row.name;
    EXPECT_NEAR(c->compute_sand_body_extension(), row.extension, 1e-12) << row.name;
    EXPECT_EQ(c->has_meander_segments(), row.count > 0) << row.name;
    if (row.count == 0) {
      // Without segments: twice the width, and no Allen sinuosity nor tortuosity.
      EXPECT_EQ(c->compute_real_wavelength(), 40) << row.name;
      EXPECT_TRUE(ThrowsInvariant([&] { c->compute_real_sinuosity_allen(); }, "_seg_length > 0.",
                                  channel_source))
          << row.name;
      EXPECT_TRUE(ThrowsInvariant([&] { c->compute_real_tortuosity(false, nullptr); },
                                  "tortuosity > 0.", channel_source))
          << row.name;
    }
  }
}

TEST(Channel, MeanderSegmentCaches)
{
  DomainServices sv;
  auto c = two_wavelengths(sv.calculator);
  // A cache filled by hand is used as it is: max(2·(100/4), 2·340).
  c->_seg_length = 100;
  c->_seg_count = 4;
  EXPECT_EQ(c->compute_real_wavelength(), 680);
  c->_seg_length = 4000;
  EXPECT_EQ(c->compute_real_wavelength(), 2000);
  // New curvatures mark it stale; the metric refills it.
  c->curvatures(1);
  EXPECT_EQ(c->_seg_length, QV_MAX_REAL_VALUE);
  EXPECT_EQ(c->_seg_count, QV_MAX_INT_VALUE);
  EXPECT_NEAR(c->compute_real_wavelength(), 922.43326, 1e-5);
  EXPECT_NEAR(c->_seg_length, 1383.6499, 1e-4);
  EXPECT_EQ(c->_seg_count, 3);
  c->update_bounding_box();
  EXPECT_EQ(c->_seg_length, QV_MAX_REAL_VALUE);
}

// ---------------------------------------------------------------------------------------------
// Sinuosity: straight channels, errors, between two points

TEST(Channel, SinuosityOfStraightChannelsAndItsErrors)
{
  DomainServices sv;
  TraceCapture capture(sv.tracing);
  {
    OpenChannel two(&sv.calculator, std::vector<Point3D>{{0, 0, 0}, {30, 40, 0}});
    two._hw = 40;
    two.discretization();
    EXPECT_EQ(two.compute_real_sinuosity(false, nullptr), 1);
  }
  {
    // A channel longer than 1e6 m: reported, the value returned all the same.
    OpenChannel far(&sv.calculator, std::vector<Point3D>{{0, 0, 0}, {1e6, 0, 0}, {2e6, 0, 0}});
    far._hw = 1e6;
    far.discretization();
    capture.clear();
    EXPECT_EQ(far.compute_real_sinuosity(false, nullptr), 1);
    EXPECT_EQ(capture.text(), "##  ERROR  ## : Cannot calculate sinuosity\n");
  }
  {
    // No length: reported, then refused.
    OpenChannel none(&sv.calculator, straight_points(3));
    capture.clear();
    EXPECT_TRUE(ThrowsInvariant([&] { none.compute_real_sinuosity(false, nullptr); }, "s > 0.",
                                channel_source));
    EXPECT_EQ(capture.text(), "##  ERROR  ## : Cannot calculate sinuosity\n");
    EXPECT_TRUE(
        ThrowsInvariant([&] { none.compute_real_sinuosity_allen(); }, "s > 0.",
                        channel_source));
  }
  {
    // A loop back to its start: no straight length.
    OpenChannel loop(&sv.calculator,
                     std::vector<Point3D>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    loop._hw = 10;
    loop.discretization();
    EXPECT_TRUE(ThrowsInvariant([&] { loop.compute_real_sinuosity(false, nullptr); }, "d > 0.",
                                channel_source));
  }
  {
    // Every metric needs its end points.
    const Channel empty(&sv.calculator);
    int count = 0;
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_real_sinuosity(false, nullptr); },
                                "_last != NULL", channel_source));
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_real_sinuosity_allen(); }, "_last != NULL",
                                channel_source));
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_real_tortuosity(false, nullptr); },
                                "_last != NULL", channel_source));
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_real_wavelength(); }, "_last != NULL",
                                channel_source));
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_sand_body_extension(); }, "_last != NULL",
                                channel_source));
    EXPECT_TRUE(ThrowsInvariant([&] { empty.compute_meander_segments_length(count); },
                                "_last != NULL", channel_source));
    // The condition of the measures over segments asks nothing of a channel without points.
    EXPECT_FALSE(empty.has_meander_segments());
  }
}

TEST(Channel, SinuosityBetweenTwoPoints)
{
  // Zigzags of segments √200 = 14.142 m: (10·j, 10·(j mod 2)) along x and (10·(j mod 2), 10·j)
  // along y.
  std::vector<Point3D> along_x;
  std::vector<Point3D> along_y;
  for (int j = 0; j < 9; ++j) {
    along_x.emplace_back(10.0 * j, 10.0 * (j % 2), 0);
    along_y.emplace_back(10.0 * (j % 2), 10.0 * j, 0);
  }
  const double seg = std::sqrt(200.0);
  struct Row {
    const char* name;
    std::vector<Point3D> const& points;
    bool use_direction;
    double flow_direction;  // CHNL_FLW_DIR (degrees) on a grid of direction 0
    int a, b;               // ranks, −1 for null
    double expected;
  };
  const std::vector<Row> rows = {
      // 4 segments over the chord (40, 0).
      {"plain chord", along_x, false, 90, 2, 6, 4 * seg / 40},
      {"null ends stand for the first and last points", along_x, false, 90, -1, -1, 8 * seg / 80},
      // The chord (10, 10) from point 0 to 1 seen along x: 10.
      {"chord seen along the flow", along_x, true, 90, 0, 1, seg / 10},
      // The chord (0, 20) seen along x has no length: the plain chord.
      {"a chord across the flow: the plain chord", along_y, true, 90, 0, 2, 2 * seg / 20},
      // Along (cos 45°, sin 45°) the chord (10, 10) is seen at its full 14.142 m.
      {"chord along a diagonal flow", along_x, true, 45, 0, 1, 1},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    sv.parameters.setParamDouble(KEY_CHNL_FLW_DIR, row.flow_direction);
    auto c = channel_on(sv.calculator, row.points, 3, 20, 40, 0.001);
    ChannelPoint const* a = row.a < 0 ? nullptr : point_at(*c, row.a);
    ChannelPoint const* b = row.b < 0 ? nullptr : point_at(*c, row.b);
    EXPECT_NEAR(c->compute_real_sinuosity_from_to(row.use_direction, a, b), row.expected, 1e-7)
        << row.name;
  }
  DomainServices sv;
  auto c = channel_on(sv.calculator, along_x, 3, 20, 40, 0.001);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { c->compute_real_sinuosity_from_to(false, point_at(*c, 3), point_at(*c, 3)); },
      "s > 0.", channel_source));
}

// ---------------------------------------------------------------------------------------------
// Mean perturbation and bounding box

TEST(Channel, MeanPerturbationIsMeasuredWithoutChangingTheChannel)
{
  DomainServices sv;
  auto c = channel_on(sv.calculator, three_bend_centerline(), 3, 340, 1000, 0.001);
  EXPECT_EQ(c->_mean_u1, QV_MAX_REAL_VALUE);
  const double mean = c->mean_velocity_perturbation();
  EXPECT_GT(mean, 0);
  // Measured, not stored: the cache stays stale and the points keep their u1 of 0 (no pass ran
  // on them), so the next pass starts where it would have.
  EXPECT_EQ(c->_mean_u1, QV_MAX_REAL_VALUE);
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next())
    EXPECT_EQ(p->flow().u1(), 0);
  // The pass's own mean, Σ|u1|/n over the points it leaves.
  c->compute_velocity_perturbation();
  EXPECT_EQ(c->_mean_u1, mean);
  double sum = 0;
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next())
    sum += std::abs(p->flow().u1());
  EXPECT_DOUBLE_EQ(mean, sum / c->number_of_points());
  // A cached value is returned as it is.
  c->_mean_u1 = 0.25;
  EXPECT_EQ(c->mean_velocity_perturbation(), 0.25);
  Point2D lo;
  Point2D hi;
  c->get_bounding_box(lo, hi);
  EXPECT_TRUE(lo == c->bbox_min() && hi == c->bbox_max());
  // x from 50 to 1250, y within ±277.164.
  ExpectPoint(lo, 50, -277.16, 0.01, "box min");
  ExpectPoint(hi, 1250, 277.16, 0.01, "box max");
}

namespace {

// What a read-out may not change of a channel's points, in order: position, elevation,
// curvature, u1, abscissa, segment length, well and status.
struct ReadoutPointState {
  double x, y, z, curvature, u1, s, ds;
  Well const* well;
  int status;
  bool operator==(ReadoutPointState const& o) const
  {
    return x == o.x && y == o.y && z == o.z && curvature == o.curvature && u1 == o.u1 &&
           s == o.s && ds == o.ds && well == o.well && status == o.status;
  }
};

std::vector<ReadoutPointState> readout_point_states(Channel const& c)
{
  std::vector<ReadoutPointState> states;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next())
    states.push_back({p->get_abscissa(), p->get_ordinate(), p->get_elevation(), p->curvature(),
                      p->flow().u1(), p->s(), p->ds(), p->well(), p->status()});
  return states;
}

// The three-bend channel after one perturbation pass (so that its points carry u1, and the next
// pass's first point inherits one), then moved as a migration leaves a channel the pass must
// resample: its third point 0.2 of the way from the second (about 21 m, below the 85 m the
// spacing rule keeps: the pass deletes it) and its seventh point removed (a gap of about 380 m
// above 255 m: the pass inserts points); the perturbation marked stale, as the network's
// follow-up leaves it.
std::unique_ptr<OpenChannel> moved_three_bend_channel(MeanderCalculator const& calc)
{
  auto c = channel_on(calc, three_bend_centerline(), 3, 340, 1000, 0.001);
  c->compute_velocity_perturbation();
  ChannelPoint* p1 = point_at(*c, 1);
  ChannelPoint* p2 = point_at(*c, 2);
  p2->set_abscissa(p1->get_abscissa() + 0.2 * (p2->get_abscissa() - p1->get_abscissa()));
  p2->set_ordinate(p1->get_ordinate() + 0.2 * (p2->get_ordinate() - p1->get_ordinate()));
  ChannelPoint* p6 = point_at(*c, 6);
  c->delete_between(p6, p6);
  c->update_bounding_box();
  return c;
}

}  // namespace

// Regression: the mean velocity perturbation of a stale channel ran the perturbation pass on the
// channel itself, which resampled its points and replaced their curvatures and u1 (the first
// point's u1 carries over from one pass to the next): a statistics row or a getter between two
// iterations changed the migration that followed, and so the deposits.
TEST(Channel, StaleMeanPerturbationIsThePassesOnACopyAndTheChannelStaysAsItIs)
{
  DomainServices sv;
  auto measured = moved_three_bend_channel(sv.calculator);
  auto passed = moved_three_bend_channel(sv.calculator);
  // A well linked to the point the pass would delete.
  Well well(&sv.parameters, nullptr, nullptr);
  ChannelPoint* doomed = point_at(*measured, 2);
  well.channel_point(doomed);
  measured->add_well(&well);
  const std::vector<ReadoutPointState> before = readout_point_states(*measured);
  const int count = measured->number_of_points();
  const double seg_length = measured->_seg_length;

  const double mean = measured->mean_velocity_perturbation();
  passed->compute_velocity_perturbation();
  // The pass's mean, bit for bit, on a channel the pass does resample (one point deleted, one
  // inserted: the count stays 12, the positions change).
  EXPECT_EQ(mean, passed->_mean_u1);
  EXPECT_EQ(count, 12);
  EXPECT_NE(positions(*passed), positions(*measured));
  // Nothing of the measured channel moved: points, count, caches (still stale), well and link.
  EXPECT_TRUE(readout_point_states(*measured) == before);
  EXPECT_EQ(measured->number_of_points(), count);
  EXPECT_EQ(measured->_mean_u1, QV_MAX_REAL_VALUE);
  EXPECT_EQ(measured->_seg_length, seg_length);
  EXPECT_EQ(well.channel_point(), doomed);
  EXPECT_EQ(doomed->well(), &well);
  EXPECT_EQ(measured->wells(), std::vector<Well*>{&well});

  // The copy is the channel the pass leaves, point for point, and holds no well.
  const std::unique_ptr<Channel> copy = measured->perturbed_copy();
  EXPECT_TRUE(readout_point_states(*copy) == readout_point_states(*passed));
  EXPECT_EQ(copy->measured_mean_velocity_perturbation(), passed->_mean_u1);
  EXPECT_EQ(copy->get_nb_well(), 0);
  EXPECT_TRUE(readout_point_states(*measured) == before);
  // The read-outs' view: the copy while stale, the channel itself once current.
  std::unique_ptr<Channel> scratch;
  EXPECT_NE(&measured->as_measured(scratch), measured.get());
  EXPECT_NE(scratch, nullptr);
  EXPECT_EQ(&passed->as_measured(scratch), passed.get());
  EXPECT_EQ(scratch, nullptr);
  measured->erase_well(&well);
}

// A pass that fails on the copy throws, as the pass itself does, and leaves the channel as it
// was: a point's flow without a reference velocity (p1 = 0) stops the pass at that point.
TEST(Channel, AFailingPassOnTheCopyLeavesTheChannelAsItWas)
{
  DomainServices sv;
  auto c = moved_three_bend_channel(sv.calculator);
  point_at(*c, 5)->flow() = Flow(&sv.calculator);
  const std::vector<ReadoutPointState> before = readout_point_states(*c);
  EXPECT_TRUE(ThrowsInvariant([&] { c->mean_velocity_perturbation(); }, "p1 > 0.",
                              channel_source));
  EXPECT_TRUE(readout_point_states(*c) == before);
  EXPECT_EQ(c->_mean_u1, QV_MAX_REAL_VALUE);
}

// ---------------------------------------------------------------------------------------------
// Spacing check and trace

TEST(Channel, SpacingCheck)
{
  struct Row {
    const char* name;
    std::vector<Point3D> points;
    double hmean;
    bool ok;
    std::string message;
  };
  // Half-width 10: spacing within [5, 15].
  const std::vector<Row> rows = {
      {"within the rule", straight_points(4), 2, true, ""},
      {"0.4·hw between two points: one error, still true",
       {{0, 0, 0}, {10, 0, 0}, {14, 0, 0}, {24, 0, 0}},
       2,
       true,
       "Errors detected while checking centerline: 1\n"
       "  Point #2 and #3 too close: 4<5\n"
       "    P1 : 10,0\n"
       "    P2 : 14,0\n"},
      {"too far",
       {{0, 0, 0}, {10, 0, 0}, {30, 0.5, 0}},
       2,
       true,
       "Errors detected while checking centerline: 1\n"
       "  Point #2 and #3 too far: 20.0062>15\n"
       "    P1 : 10,0\n"
       "    P2 : 30,0.5\n"},
      {"a gap of 10000 m", {{0, 0, 0}, {10000, 0, 0}, {10010, 0, 0}}, 2, false,
       "Errors detected while checking centerline: 1\n"
       "  Point #1 and #2 too far: 10000>15\n"
       "    P1 : 0,0\n"
       "    P2 : 10000,0\n"},
      {"a mean depth of 1000 m", straight_points(4), 1000, false, ""},
  };
  for (Row const& row : rows) {
    DomainServices sv;
    OpenChannel c(&sv.calculator, row.points);
    c._hw = 10;
    c._hmean = row.hmean;
    std::string message = "stale";
    EXPECT_EQ(c.check_centerline(message), row.ok) << row.name;
    EXPECT_EQ(message, row.message) << row.name;
  }
}

TEST(Channel, Trace)
{
  DomainServices sv;
  OpenChannel c(&sv.calculator, straight_points(100));
  c._hw = 10;
  c._slope = 0.001;
  c.discretization();
  // Indices of the point lines.
  auto listed = [](std::string const& text) {
    std::vector<int> indices;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("    [", 0) == 0) indices.push_back(std::stoi(line.substr(5, 4)));
    return indices;
  };
  std::vector<int> expected;
  for (int i = 0; i < 30; ++i) expected.push_back(i);
  for (int i = 71; i < 100; ++i) expected.push_back(i);
  const std::string part = c.trace("", false);
  EXPECT_EQ(listed(part), expected);
  std::vector<int> all;
  for (int i = 0; i < 100; ++i) all.push_back(i);
  const std::string whole = c.trace("main", true);
  EXPECT_EQ(listed(whole), all);
  EXPECT_EQ(whole.rfind("  Trace Channel (main):\n    Half-width: 10\n    Slope: 0.001\n", 0), 0u);
  EXPECT_NE(whole.find("    [   5] " + point_at(c, 5)->get_string_descr() + "\n"),
            std::string::npos);
  // Within the rule: the check adds an empty message and the line end.
  EXPECT_EQ(whole.substr(whole.size() - 2), "\n\n");

  // An empty channel: the header and the scalars, no point line, the check's empty message.
  const Channel empty(&sv.calculator);
  EXPECT_EQ(empty.trace("", false),
            "  Trace Channel:\n"
            "    Half-width: 0\n"
            "    Slope: 0\n"
            "    Initial Mean depth: 0\n"
            "    Initial flow: 0\n"
            "    Initial velocity is: 0\n"
            "    Friction coefficient is: 0\n"
            "    Current Mean depth: 0\n"
            "    Current Mean flow velocity: 0\n"
            "\n");
}
