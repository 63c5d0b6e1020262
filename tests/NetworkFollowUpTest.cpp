// The network's follow-ups after a change of the channel points: the cutoff grid's geometry,
// the completion of both ends along the steepest path (its stops, coinciding points, a course
// that meets the channel), the trimming at the border lines one point per pass, the bounded
// restarts, and what the follow-ups leave behind (geometry from the parameters, cutoff grid,
// wet cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "SystemMemory.hpp"

namespace {

// A channel of rig's calculator through the points (x, y) at elevation 0, width 30, maximum
// depth 3 m; its geometry is not set up (no resampling), only the half-width.
std::unique_ptr<OpenChannel> raw_channel(NetworkRig& rig, std::vector<Point2D> const& xy)
{
  std::vector<Point3D> v;
  for (Point2D const& p : xy) v.emplace_back(p, 0);
  auto c = std::make_unique<OpenChannel>(&rig.domain.calculator, v);
  c->_hw = 15;
  return c;
}

// Points (x0 + 10·k, y) for k = 0 .. n − 1.
std::vector<Point2D> point_row(double x0, double y, int n)
{
  std::vector<Point2D> v;
  for (int k = 0; k < n; ++k) v.emplace_back(x0 + 10.0 * k, y);
  return v;
}

// A small tilted ground with its pseudo-topography.
struct FollowUpGround {
  std::unique_ptr<NetworkRig> rig = NetworkRig::small_tilted();
};

TEST(NetworkFollowUp, CutoffGridGeometry)
{
  struct Case {
    char const* name;
    Point2D box_min, box_max;
    double ox, oy;
    int nx, ny;
  };
  // The margin corners of a 100 × 50 grid 10 m apart with margins of 36 columns and no row, the
  // flow along +x: (−360, 0) and (1350, 490).
  const Case cases[] = {
      // x0 = ⌊−360.4⌋ = −361, nx = ⌈(2140 + 361)/30⌉ + 1 = 84 + 1; ny = ⌈1005/30⌉ + 1 = 34 + 1.
      {"box holds the corners", Point2D(-360.4, -5), Point2D(2140, 1000), -361, -5, 85, 35},
      // The corners widen a small box: ⌈1710/30⌉ + 1 = 58, ⌈490/30⌉ + 1 = 18.
      {"corners widen the box", Point2D(0, 0), Point2D(100, 100), -360, 0, 58, 18},
  };
  for (Case const& c : cases) {
    NetworkRig rig(GridParams(10, 10, 100, 50));
    rig.domain.margin_x(36);
    rig.domain.margin_y(0);
    rig.domain.update_slope(0.001, 90);
    auto channel = raw_channel(rig, point_row(0, 10, 3));
    channel->_bbox_min = c.box_min;
    channel->_bbox_max = c.box_max;
    rig.network._ch = channel.release();
    rig.network.create_intersection_grid();
    ChannelGrid const* g = rig.network.cutoff_grid();
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_EQ(g->getOrigin(), Point2D(c.ox, c.oy)) << c.name;
    EXPECT_EQ(g->getNx(), c.nx) << c.name;
    EXPECT_EQ(g->getNy(), c.ny) << c.name;
    EXPECT_EQ(g->getDx(), 30.0) << c.name;
    EXPECT_EQ(g->getDy(), 30.0) << c.name;
    EXPECT_EQ(g->count(), 0) << c.name;
  }
}

TEST(NetworkFollowUp, CutoffGridOfNoWidthThrows)
{
  auto rig = NetworkRig::small();
  auto channel = raw_channel(*rig, point_row(0, 10, 3));
  channel->update_bounding_box();
  rig->network._ch = channel.release();
  rig->network.create_intersection_grid();
  ASSERT_NE(rig->network.cutoff_grid(), nullptr);
  static_cast<OpenChannel*>(rig->network._ch)->_hw = 0;
  EXPECT_TRUE(ThrowsInvariant([&] { rig->network.create_intersection_grid(); },
                              "nx > 0 && ny > 0", network_source));
  EXPECT_EQ(rig->network.cutoff_grid(), nullptr);
  // Without a channel the grid in place stays.
  static_cast<OpenChannel*>(rig->network._ch)->_hw = 15;
  rig->network.create_intersection_grid();
  ChannelGrid const* grid = rig->network.cutoff_grid();
  delete rig->network._ch;
  rig->network._ch = nullptr;
  rig->network.create_intersection_grid();
  EXPECT_EQ(rig->network.cutoff_grid(), grid);
}

// Ends that lie on or within a half-width of their border lines (x = −60 upstream, 350
// downstream) are not extended, and no search runs.
TEST(NetworkFollowUp, CompletionStopsNearTheBorderLines)
{
  struct Case {
    char const* name;
    double x0;  // first point; the channel runs 10 m apart along y = 100
    int n;
    bool upstream, downstream;
  };
  const Case cases[] = {
      {"first point on the upstream line", -60, 10, false, true},
      {"first point within a half-width", -50, 10, false, true},
      {"last point on the downstream line", 260, 10, true, false},
      {"last point within a half-width", 250, 10, true, false},
      {"both ends on their lines", -60, 42, false, false},
  };
  for (Case const& c : cases) {
    FollowUpGround g;
    NetworkRig& rig = *g.rig;
    auto channel = raw_channel(rig, point_row(c.x0, 100, c.n));
    const std::vector<Point2D> before = positions(*channel);
    EXPECT_EQ(rig.network.complete_upstream(channel.get()), c.upstream) << c.name;
    EXPECT_EQ(rig.network.complete_downstream(channel.get()), c.downstream) << c.name;
    if (!c.upstream && !c.downstream) {
      EXPECT_EQ(positions(*channel), before) << c.name;
    }
    if (c.upstream) {
      EXPECT_LT(channel->first_point()->getX(), -60.0) << c.name;
    }
    if (c.downstream) {
      EXPECT_GT(channel->last_point()->getX(), 350.0) << c.name;
    }
  }
}

TEST(NetworkFollowUp, CompletionPrependsAndAppendsCourses)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  auto channel = raw_channel(rig, point_row(100, 100, 11));
  ChannelPoint* first = channel->first_point();
  ChannelPoint* last = channel->last_point();
  ASSERT_TRUE(rig.network.complete_upstream(channel.get()));
  ASSERT_TRUE(rig.network.complete_downstream(channel.get()));
  // The upstream course ends at the old first point's position, the downstream one starts at
  // the old last point's: both ends are doubled until the next resampling.
  EXPECT_EQ(Point2D(*first->prev()), Point2D(*first));
  EXPECT_EQ(Point2D(*last->next()), Point2D(*last));
  EXPECT_LT(channel->first_point()->getX(), -60.0);
  EXPECT_GT(channel->last_point()->getX(), 350.0);
  EXPECT_EQ(channel->first_point()->prev(), nullptr);
  int count = 0;
  for (ChannelPoint const* p = channel->first_point(); p != nullptr; p = p->next()) ++count;
  EXPECT_EQ(channel->number_of_points(), count);
}

TEST(NetworkFollowUp, CoincidingEndPoints)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceConstruct(true);
  TraceCapture capture(rig.tracer());
  std::vector<Point2D> xy = point_row(100, 100, 5);
  xy.emplace_back(140, 100);  // the last two points coincide
  auto channel = raw_channel(rig, xy);
  EXPECT_TRUE(rig.network.complete_downstream(channel.get()));
  ASSERT_GE(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0],
            "    Debug     : Channel last points are equal: last=140 100 0 | previous=140 100 0\n");
  EXPECT_EQ(capture.lines()[1], "    Debug     :    Channel Downstream Completion\n");
  // The direction came from (130, 100): the course goes on along +x.
  EXPECT_EQ(point_at(*channel, 7)->getX(), 150.0);

}

// Every point at one place: the warning, and the flow direction (upstream: against it).
TEST(NetworkFollowUp, AllPointsAtOnePlace)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceConstruct(true);
  TraceCapture capture(rig.tracer());
  auto lone = raw_channel(rig, {Point2D(100, 100), Point2D(100, 100)});
  EXPECT_TRUE(rig.network.complete_upstream(lone.get())) << capture.text();
  EXPECT_EQ(capture.lines()[0],
            "    Debug     : Channel first points are equal: first=100 100 0 | next=100 100 0\n");
  EXPECT_EQ(std::count(capture.lines().begin(), capture.lines().end(),
                       "#  WARNING  # : Not enough channel points!\n"),
            1);
  EXPECT_LT(lone->first_point()->getX(), -60.0);
  EXPECT_EQ(lone->last_point()->getX(), 100.0);
}

TEST(NetworkFollowUp, CompletionMeetingTheChannelAddsNothing)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  rig.tracer().setTraceLevel(TL_DEBUG);
  rig.tracer().setTraceAvuls(true);
  // The channel starts at (100, 100) heading +x, turns up, comes back along y = 150 and runs
  // down x = 50 across the row y = 100, upstream of its own first point.
  std::vector<Point2D> xy = point_row(100, 100, 3);
  for (int k = 1; k <= 5; ++k) xy.emplace_back(120, 100 + 10.0 * k);
  for (int k = 1; k <= 7; ++k) xy.emplace_back(120 - 10.0 * k, 150);
  for (int k = 1; k <= 15; ++k) xy.emplace_back(50, 150 - 10.0 * k);
  auto channel = raw_channel(rig, xy);
  const std::vector<Point2D> before = positions(*channel);
  TraceCapture capture(rig.tracer());
  EXPECT_FALSE(rig.network.complete_upstream(channel.get()));
  EXPECT_EQ(positions(*channel), before);
  EXPECT_EQ(capture.lines().back(), "    Debug     :      Upstream Completion Failed: Cutoff\n");
}

// The trimming removes at most one point per end and call; a last point short of the line is
// moved onto it when the move is shorter than 1.5 segments.
TEST(NetworkFollowUp, TrimmingOnePointPerPass)
{
  auto rig = NetworkRig::small();
  std::vector<Point2D> xy = point_row(300, 100, 5);  // 300 .. 340
  for (double x : {355.0, 365.0, 375.0}) xy.emplace_back(x, 100);
  auto channel = raw_channel(*rig, xy);
  EXPECT_TRUE(rig->network.constrain_extremities(channel.get()));
  EXPECT_EQ(channel->last_point()->getX(), 365.0);
  EXPECT_TRUE(rig->network.constrain_extremities(channel.get()));
  EXPECT_EQ(channel->last_point()->getX(), 355.0);
  // 340 is not beyond the line: 355 stays, beyond it by less than its segment.
  EXPECT_FALSE(rig->network.constrain_extremities(channel.get()));
  EXPECT_EQ(channel->last_point()->getX(), 355.0);

  // 300 .. 330, then 345: 5 m short of the line after a 15 m segment, t = 1/3: moved.
  std::vector<Point2D> close_xy = point_row(300, 100, 4);
  close_xy.emplace_back(345, 100);
  auto close = raw_channel(*rig, close_xy);
  EXPECT_FALSE(rig->network.constrain_extremities(close.get()));
  EXPECT_DOUBLE_EQ(close->last_point()->getX(), 350.0);
  // 300 .. 330, then 332: 18 m short after a 2 m segment, t = 9: left where it is.
  std::vector<Point2D> far_xy = point_row(300, 100, 4);
  far_xy.emplace_back(332, 100);
  auto far = raw_channel(*rig, far_xy);
  EXPECT_FALSE(rig->network.constrain_extremities(far.get()));
  EXPECT_EQ(far->last_point()->getX(), 332.0);
}

// manage_extremities: both completions and the trimming; true when any changed the channel.
TEST(NetworkFollowUp, ManageExtremities)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  auto spanning = raw_channel(rig, point_row(-60, 100, 43));  // one point beyond, after 350
  EXPECT_FALSE(rig.network.manage_extremities(spanning.get()));
  spanning->append(raw_channel(rig, {Point2D(370, 100), Point2D(380, 100)}).get());
  EXPECT_TRUE(rig.network.manage_extremities(spanning.get()));
  EXPECT_EQ(spanning->last_point()->getX(), 370.0);
  auto short_one = raw_channel(rig, point_row(0, 100, 10));
  EXPECT_TRUE(rig.network.manage_extremities(short_one.get()));
  EXPECT_LT(short_one->first_point()->getX(), -60.0);
}

TEST(NetworkFollowUp, PointsMovedTrimsAndRefreshes)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  rig.network.iteration(17);
  // From the upstream line to 30 m beyond the downstream one.
  rig.network._ch = raw_channel(rig, point_row(-60, 100, 45)).release();
  rig.network.channel_points_created();
  Channel const& ch = *rig.network.channel();
  EXPECT_LE(ch.last_point()->prev()->getX(), 350.0);
  EXPECT_GE(ch.last_point()->getX(), 350.0);
  EXPECT_EQ(ch.first_point()->getX(), -60.0);
  // Geometry and flow from the parameters, born now; the cutoff grid and the wet cells follow.
  EXPECT_EQ(ch.width(), 30.0);
  EXPECT_DOUBLE_EQ(ch.hmean0(), 2.0);  // CHNL_MAX_DEPTH 3 m · 2/3
  EXPECT_EQ(ch.wavelength(), 375.0);
  EXPECT_EQ(ch.birth(), 17u);
  ASSERT_NE(rig.network.cutoff_grid(), nullptr);
  EXPECT_EQ(rig.network.cutoff_grid()->getDx(), 30.0);
  std::vector<IPos> fresh;
  ch.find_grid_points(rig.domain, fresh, nullptr, nullptr);
  ASSERT_EQ(rig.network.wet_cells().size(), fresh.size());
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    EXPECT_EQ(rig.network.wet_cells()[k].i, fresh[k].i);
    EXPECT_EQ(rig.network.wet_cells()[k].j, fresh[k].j);
  }
  // init_flow: another size, the same follow-up steps.
  rig.network.init_flow(4.5, 40, 500, 0.002);
  EXPECT_EQ(ch.width(), 40.0);
  EXPECT_DOUBLE_EQ(ch.hmean0(), 3.0);
  EXPECT_EQ(ch.wavelength(), 500.0);
  EXPECT_EQ(ch.slope(), 0.002);
}

// Ends that keep changing cannot hold the run: after 100 passes the warning, then the rest of
// the follow-up with the channel as it is.
TEST(NetworkFollowUp, RestartsAreBounded)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  // 160 points beyond the downstream line: one is trimmed per pass.
  rig.network._ch = raw_channel(rig, point_row(-60, 100, 42 + 160)).release();
  TraceCapture capture(rig.tracer());
  rig.network.channel_points_created();
  EXPECT_EQ(std::count(capture.lines().begin(), capture.lines().end(),
                       "#  WARNING  # : Channel ends still changing after 100 passes\n"),
            1);
  Channel const& ch = *rig.network.channel();
  // Each of the 100 passes removed one point.
  EXPECT_EQ(ch.last_point()->getX(), 350.0 + 10 * (160 - 100));
  EXPECT_FALSE(rig.network.wet_cells().empty());
}

// The restarts take the geometry again, and the cutoff grid is built once they are over: only
// the last grid is ever searched. (Regression: every pass built its own; with an end thousands of
// points beyond its border line, trimmed a point per pass, a run rebuilt a grid of millions of
// cells a hundred times per follow-up and stayed at its first iteration for minutes.) Each grid
// is counted against a budget that makes the domain read the process's use for it: the grid
// spans the channel, x from −60 to 1950, and the margin corners, y from −60 to 250: 68 × 12
// cells of 30 m (⌈2010 / 30⌉ + 1, ⌈310 / 30⌉ + 1), g = 816 × 12 B = 9792 B; with a budget of
// 3.5·g, g passes a quarter of the room left (3.5·g, then 2.5·g) at every grid, and the probe,
// asked while no grid is held, counts the grids.
TEST(NetworkFollowUp, RestartsBuildOneCutoffGrid)
{
  FollowUpGround g;
  NetworkRig& rig = *g.rig;
  rig.network._ch = raw_channel(rig, point_row(-60, 100, 42 + 160)).release();
  const std::uint64_t grid = 68 * 12 * sizeof(ChannelGridCell);
  ASSERT_EQ(grid, 9792u);
  int grids = 0;
  rig.domain.memory_budget(
      SystemMemory::Budget{true, grid * 7 / 2, grid * 7 / 2 + 1000, 1000, "a test limit"},
      [&rig, &grids] {
        if (rig.network.cutoff_grid() == nullptr) ++grids;
        return SystemMemory::InUse{1000, 0};
      });
  rig.network.channel_points_created();
  // One grid for the points created, one after the 100 restarts (not one per restart).
  EXPECT_EQ(grids, 2);
  ASSERT_NE(rig.network.cutoff_grid(), nullptr);
  EXPECT_EQ(rig.network.cutoff_grid()->getNx(), 68);
  EXPECT_EQ(rig.network.cutoff_grid()->getNy(), 12);
  EXPECT_EQ(rig.network.cutoff_grid()->getOrigin(), Point2D(-60, -60));
}

// A cutoff grid beyond the run's memory budget stops the run with its size, what the run would
// need, the limit and the keys that drive it, the old grid dropped. The margin corners of a
// 100 × 50 grid as in CutoffGridGeometry, (−360, 0) and (1350, 490), and a box from (0, 0) to
// (29970, 2970): origin (−360, 0), ⌈30330 / 30⌉ + 1 = 1012 by ⌈2970 / 30⌉ + 1 = 100 cells, 101200
// × 12 B = 1214400 B = 1.2 MiB. The process grew by 0.5 MiB: need = 524288 + 1214400 = 1738688 B
// = 1.7 MiB, refused by a budget of 1.5 MiB (a limit of 2.5 MiB less 1 MiB in use), built with
// 1738688 B.
TEST(NetworkFollowUp, CutoffGridBeyondTheBudget)
{
  constexpr std::uint64_t mib = 1 << 20;
  NetworkRig rig(GridParams(10, 10, 100, 50));
  rig.domain.margin_x(36);
  rig.domain.margin_y(0);
  rig.domain.update_slope(0.001, 90);
  auto channel = raw_channel(rig, point_row(0, 10, 3));
  channel->_bbox_min = Point2D(0, 0);
  channel->_bbox_max = Point2D(29970, 2970);
  rig.network._ch = channel.release();
  rig.network.create_intersection_grid();  // no budget: any size
  ASSERT_NE(rig.network.cutoff_grid(), nullptr);
  auto probe = [] { return SystemMemory::InUse{mib + mib / 2, 0}; };
  rig.domain.memory_budget(
      SystemMemory::Budget{true, mib + mib / 2, 2 * mib + mib / 2, mib, "a test limit"}, probe);
  EXPECT_TRUE(ThrowsRecordLimit(
      [&] { rig.network.create_intersection_grid(); },
      "cutoff search grid: 1012 x 100 cells of one channel width (30 m) over 30330 m x 2970 m "
      "take 1.2 MiB: the run would need up to 1.7 MiB, more than the 1.5 MiB it may take (a test "
      "limit of 2.5 MiB less 1.0 MiB in use at initialisation); driven by " +
          channel_length_keys(&rig.params())));
  EXPECT_EQ(rig.network.cutoff_grid(), nullptr);
  rig.domain.memory_budget(SystemMemory::Budget{true, 1738688, 3 * mib, mib, "a test limit"},
                           probe);
  rig.network.create_intersection_grid();
  ASSERT_NE(rig.network.cutoff_grid(), nullptr);
  EXPECT_EQ(rig.network.cutoff_grid()->getNx(), 1012);
  EXPECT_EQ(rig.network.cutoff_grid()->getNy(), 100);
}

// Regression: a regional avulsion's course taken in the margins can be a few metres long; the
// geometry set-up resampled it to two points and the run ended on "_first->next() != _last
// failed at [...]". A course that the set-up's resampling (points at least 7.5 m apart for a
// width of 30 m) would leave with fewer than three points is completed first, as the follow-up
// does next; one whose ends reach no margin is refused with the keys of its course.
TEST(NetworkFollowUp, ACourseTooShortIsCompletedFirst)
{
  {
    // CHNL_WIDTH 100: points at least 25 m apart. (100, 100), (120, 100), (140, 100): the
    // middle point lies 20 m from the first and goes, the last, 40 m from it, stays: two points.
    // Completed to both border lines (the channel's own width, 30 m, for the searches), it holds
    // more.
    FollowUpGround g;
    NetworkRig& rig = *g.rig;
    rig.params().setParam(KEY_CHNL_WIDTH, 100);
    auto stub = raw_channel(rig, {Point2D(100, 100), Point2D(120, 100), Point2D(140, 100)});
    stub->_hmean0 = 2;  // a course carries its channel's depth: the searches' tolerance
    rig.network._ch = stub.release();
    ASSERT_EQ(rig.network._ch->resampled_size(50), 2);
    EXPECT_NO_THROW(rig.network.channel_points_created());
    Channel const& ch = *rig.network.channel();
    EXPECT_GE(ch.number_of_points(), 3);
    // Extended on both sides; upstream within a half-width (50 m) of the border line x = −60.
    EXPECT_LE(ch.first_point()->getX(), -10.0);
    EXPECT_GT(ch.last_point()->getX(), 140.0);
  }
  {
    // A grid of 20 × 20 nodes 1 m apart without margins: border lines at x = 0 and 19, within
    // a half-width (15 m) of both ends of (3, 10), (8, 10), (12, 10), so that neither end is
    // completed; the trimming moves the first point onto x = 0 (t = (0 − 3)/(8 − 3) = −0.6)
    // and leaves the last (t = (19 − 8)/(12 − 8) = 2.75). Resampled, 8 stays (8 m from 0) and
    // 12, 4 m from it, goes: two points.
    NetworkRig rig(GridParams(1, 1, 20, 20));
    rig.domain.margin_x(0);
    rig.domain.margin_y(0);
    rig.domain.update_slope(0.001, 90);
    rig.network._ch =
        raw_channel(rig, {Point2D(3, 10), Point2D(8, 10), Point2D(12, 10)}).release();
    EXPECT_TRUE(ThrowsRecordLimit(
        [&] { rig.network.channel_points_created(); },
        "channel course at iteration 0: 3 points over 12 m would keep 2 once resampled to points "
        "at least 7.5 m apart, fewer than the 3 a channel needs, and its ends reach no margin; "
        "driven by " + channel_course_keys(&rig.params())));
  }
}

// Regression: a channel that its migration moved past a border line whole (thousands of metres
// in one iteration: a fast flow, a high erodibility, a domain tens of metres along the flow) was
// trimmed a point per restart of the follow-up down to two, and the geometry set-up ended the run
// on "_first->next() != _last failed at [...]". Each restart now checks the points the set-up
// needs, as the creation of a course does: ends are completed again, and a channel still short
// is refused with where it lies and the keys that place the border lines and move the channel.
// On the tilted rig (nodes x = 0 to 290, border lines x = −60 and 350, CHNL_WIDTH 30: points at
// least 7.5 m apart):
//   past the downstream line    2000, 2010, .. 2040 along y = 100, trimmed from its last point
//                               while the one before lies past too: 2000 is left, 1650 m past
//                               (no course starts that far off the grid);
//   upstream of the upstream    −2040 .. −2000, trimmed from its first point: −2000 is left,
//                               1940 m upstream;
//   two points 420 m apart      −80, −70 and 350: −80 goes, −70 (upstream of the line, its
//                               completion refused there) and 350 (on its line) stay; resampled
//                               they would hold 29 points, but the set-up starts from three;
//   two points 1e9 m apart      the same with 1e9 for 350: refused for their number without a
//                               copy resampled (it would hold some 7e7 points);
//   near the grid               400 .. 440, 50 m past the line: the restart completes it back
//                               upstream from the grid's edge, and the run goes on.
TEST(NetworkFollowUp, EndsTrimmedBelowThreePointsAreCompletedOrEndTheRunOnALimit)
{
  struct Row {
    char const* name;
    std::vector<Point2D> points;
    std::string text;  // before "; driven by "; empty: the follow-up goes on
    bool drift;        // the keys of the border lines and the migration, else the course's
  };
  const std::string one = "channel course at iteration 4: 1 points over 0 m would keep 1 once "
                          "resampled to points at least 7.5 m apart, fewer than the 3 a channel "
                          "needs: the channel lies ";
  const std::string trimming = " border line, whose trimming of its ends takes its points one by "
                               "one";
  const std::vector<Row> rows = {
      {"past the downstream line", point_row(2000, 100, 5),
       one + "1650 m past the downstream" + trimming, true},
      {"upstream of the upstream line", point_row(-2040, 100, 5),
       one + "1940 m upstream of the upstream" + trimming, true},
      {"two points 420 m apart", {Point2D(-80, 100), Point2D(-70, 100), Point2D(350, 100)},
       "channel course at iteration 4: 2 points over 420 m, fewer than the 3 a channel needs",
       false},
      {"two points 1e9 m apart", {Point2D(-80, 100), Point2D(-70, 100), Point2D(1e9, 100)},
       "channel course at iteration 4: 2 points over 1e+09 m, fewer than the 3 a channel needs",
       false},
      {"near the grid", point_row(400, 100, 5), "", false},
  };
  for (Row const& row : rows) {
    FollowUpGround g;
    NetworkRig& rig = *g.rig;
    rig.network.iteration(4);
    rig.network._ch = raw_channel(rig, row.points).release();
    if (row.text.empty()) {
      EXPECT_NO_THROW(rig.network.channel_points_moved()) << row.name;
      EXPECT_GE(rig.network.channel()->number_of_points(), 3) << row.name;
      EXPECT_LE(rig.network.channel()->first_point()->getX(), 350.0) << row.name;
      continue;
    }
    const std::string keys =
        row.drift ? channel_drift_keys(&rig.params()) : channel_course_keys(&rig.params());
    EXPECT_TRUE(ThrowsRecordLimit([&] { rig.network.channel_points_moved(); },
                                  row.text + "; driven by " + keys))
        << row.name;
    // Regression: the channel trimmed below three points stayed, and threw out of every later
    // read-out and run ("_first != _last failed at [src/kernel/Channel.cpp, line: 72]"). It goes,
    // unlaid; the next creation lays a channel of its own.
    EXPECT_EQ(rig.network.channel(), nullptr) << row.name;
    std::string error;
    EXPECT_EQ(rig.network.create_channel(error), STE_NO_ERROR) << row.name << ": " << error;
    ASSERT_NE(rig.network.channel(), nullptr) << row.name;
    EXPECT_GE(rig.network.channel()->number_of_points(), 3) << row.name;
  }
}

TEST(NetworkFollowUp, NothingWithoutChannel)
{
  auto rig = NetworkRig::small();
  rig->network.channel_points_created();
  rig->network.channel_points_moved();
  rig->network.init_flow(3, 30, 375, 0.001);
  rig->network.slope_changed();
  EXPECT_EQ(rig->network.cutoff_grid(), nullptr);
  EXPECT_TRUE(rig->network.wet_cells().empty());
  EXPECT_FALSE(rig->network.complete_upstream(nullptr));
  EXPECT_FALSE(rig->network.complete_downstream(nullptr));
  EXPECT_FALSE(rig->network.constrain_extremities(nullptr));
  EXPECT_FALSE(rig->network.manage_extremities(nullptr));
}

TEST(NetworkFollowUp, FlowDirectionChanged)
{
  auto rig = NetworkRig::small();
  rig->network._ch = raw_channel(*rig, point_row(0, 100, 5)).release();
  rig->network._ch->update_bounding_box();
  rig->domain.update_slope(0.001, 0);  // along +y
  rig->network.flow_dir_changed();
  EXPECT_EQ(rig->network.entry_points().candidates().front().j, -6);
  ASSERT_NE(rig->network.cutoff_grid(), nullptr);
  rig->domain.update_slope(0.001, 90);
  rig->network.margins_changed();
  EXPECT_EQ(rig->network.entry_points().candidates().front().i, -6);
}

}  // namespace
