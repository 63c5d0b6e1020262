// The channel's record in the pillars: the nodes under a segment and under the whole channel
// with the values read there, the section updates (one grain size; lag and grain-size profile),
// the facies bytes of every deposit, the whole-channel passes, the fill of an abandoned section,
// drying; the node search against the polygon test on seeded random channels; the footprint
// that serves the point bars and the wet cells without a second search; and the mended faults:
// a node under two segments filled once per channel-fill call, the point-bar cap that leaves
// top + water depth at the bank-full level without eroding below the bed, and the flow-depth
// check that tolerates rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"

namespace {

// The facies bytes of the channel's deposits: id in the low 4 bits, grain class in the high 4
// (the plugs' bytes, sand_plug_byte and mud_plug_byte, are shared with the abandonment's tests).
constexpr unsigned char point_bar_byte = 0xA2;  // PB (2), 0.6875 → class 10
constexpr unsigned char lag_byte = 0xD1;        // CL (1), 0.875 → class 13
constexpr unsigned char fill_byte = 0x1A;       // CF (10), 0.125 → class 1

// A lone point at (x, y, z) with the normal (0, 1) and a mean depth, for one-segment fixtures.
struct DepositsLone {
  ChannelPoint point;
  DepositsLone(double x, double y, double z, double hmean) : point(Point3D(x, y, z))
  {
    point.hmean(hmean);
  }
};

// The full byte of the pillar's top unit (0 for an empty pile).
unsigned char top_byte(DepositionSet const& p)
{
  return p._units.empty() ? 0 : p._units.back().facies().facies_full_id();
}

// Every pillar's top at z (an empty pile there), dry.
void ground_at(Domain& d, double z)
{
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) fill_pile(d.getObject(i, j), {}, 0, z);
}

// One segment from (0, 10, 2) to (40, 10, 2), mean depth 2, half-width 10, over 9 × 5 nodes 5 m
// apart. Under the centre node (4, 2), at (20, 10): depth 1.5·2 = 3, bed zb = −1, bank-full
// level zw = 2; under (4, 1), 5 m off: depth 3·(1 − 0.25) = 2.25, zb = −0.25.
struct Segment : DomainServices {
  Segment() : dom(GridParams(5.0, 5.0, 9, 5)), c(&calculator), a(0, 10, 2, 2), b(40, 10, 2, 2)
  {
    c._hw = 10;
  }
  DepositionSet& centre() { return dom.getObject(4, 2); }
  TestDomain dom;
  OpenChannel c;
  DepositsLone a;
  DepositsLone b;
};

// The level channel of width 30 (half-width 15), with the nodes under it and their beds.
struct LevelSections : LevelChannel {
  LevelSections() : LevelChannel(30) {}
  // The nodes under the channel, each once.
  std::vector<IPos> footprint() const
  {
    std::vector<IPos> cells;
    c->find_grid_points(dom, cells, nullptr, nullptr);
    std::vector<IPos> once;
    for (IPos const& n : cells)
      if (std::none_of(once.begin(), once.end(),
                       [&](IPos const& m) { return m.i == n.i && m.j == n.j; }))
        once.push_back(n);
    return once;
  }
  // The bed under node n (every section of the level channel gives the same).
  double bed(IPos const& n) const
  {
    double depth = 0;
    return c->cross_section_elevation(&dom, n.i, n.j, c->first_point(),
                                      c->first_point()->next(), depth);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes under the channel

TEST(Channel, NodesUnderASegment)
{
  // Nodes 1 m apart, 10 × 10; segments along x with normals (0, 1) and half-width 1.2: the
  // quadrilateral's vertices, at y ± 1.2, round to the rows y − 1 .. y + 1, all within its box.
  struct Row {
    const char* name;
    double xa, xb, y;
    std::vector<std::pair<int, int>> nodes;  // in order
  };
  auto block = [](int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> v;
    for (int j = y0; j <= y1; ++j)
      for (int i = x0; i <= x1; ++i) v.emplace_back(i, j);
    return v;
  };
  const std::vector<Row> rows = {
      {"inside: rows from the lowest, each from the lowest x", 2, 6, 2, block(2, 6, 1, 3)},
      {"crossing x = 0: only the nodes on the grid", -2, 2, 2, block(0, 2, 1, 3)},
      {"crossing y = ny − 1", 2, 6, 9, block(2, 6, 8, 9)},
      {"wholly beyond half a cell: none", -6, -3, 2, {}},
      {"reaching onto the grid: its first columns", -3, 1.3, 2, block(0, 1, 1, 3)},
      {"beyond nx + 0.5: none", 11, 14, 2, {}},
  };
  DomainServices sv;
  const Grid2DGeom geom(1, 1, 10, 10, 0, 0, 1);
  OpenChannel c(&sv.calculator);
  c._hw = 1.2;
  for (Row const& row : rows) {
    const DepositsLone a(row.xa, row.y, 0, 1);
    const DepositsLone b(row.xb, row.y, 0, 1);
    std::vector<IPos> cells = {IPos(7, 7)};  // appended to, never emptied
    c.find_grid_points(&a.point, &b.point, geom, cells);
    ASSERT_EQ(cells.size(), row.nodes.size() + 1) << row.name;
    EXPECT_EQ(cells[0].i, 7) << row.name;
    for (std::size_t k = 0; k < row.nodes.size(); ++k) {
      EXPECT_EQ(cells[k + 1].i, row.nodes[k].first) << row.name << " node " << k;
      EXPECT_EQ(cells[k + 1].j, row.nodes[k].second) << row.name << " node " << k;
    }
  }
}

TEST(Channel, NodesUnderSegmentsAreThoseOfThePolygonTest)
{
  // The search works each row's run of nodes out from the section's edges; the reference tests
  // every candidate of the quadrilateral's box with the polygon test (points_by_inclusion), as
  // the search was first written. Seeded random channels over grids of random lags and origins,
  // partly off the grid; one normal in five turned at random (quadrilaterals that cross
  // themselves or fold flat), one segment in thirteen of no length.
  std::mt19937 gen(7391);
  std::uniform_real_distribution<double> unit(0, 1);
  auto draw = [&] { return unit(gen); };  // one draw per call, in sequence
  DomainServices sv;
  std::size_t nodes = 0;
  for (int k = 0; k < 300; ++k) {
    const double dx = 1 + 19 * draw();
    const double dy = 1 + 19 * draw();
    const int nx = 5 + static_cast<int>(40 * draw());
    const int ny = 5 + static_cast<int>(40 * draw());
    const double ox = (draw() - 0.5) * 100;
    const double oy = (draw() - 0.5) * 100;
    const Grid2DGeom geom(dx, dy, nx, ny, ox, oy, 1);
    std::vector<Point3D> v;
    double x = ox + draw() * nx * dx;
    double y = oy + draw() * ny * dy;
    double heading = 6.283185307179586 * draw();
    for (int j = 0; j < 40; ++j) {
      v.emplace_back(x, y, 0);
      heading += (draw() - 0.5) * 1.2;
      const double step = j % 13 == 5 ? 0 : 2 + 30 * draw();
      x += step * std::cos(heading);
      y += step * std::sin(heading);
    }
    OpenChannel c(&sv.calculator, v);
    c._hw = 0.5 + 30 * draw();
    for (ChannelPoint* p = c.first_point(); p != nullptr; p = p->next()) {
      ChannelPoint const* q = p->next() != nullptr ? p->next() : p->prev();
      double a = std::atan2(q->getY() - p->getY(), q->getX() - p->getX());
      if (draw() < 0.2) a += (draw() - 0.5) * 6.3;
      p->normal(Vector2D(-std::sin(a), std::cos(a)));
    }
    std::vector<IPos> expected_all;
    int s = 0;
    for (ChannelPoint const* a = c.first_point(); a->next() != nullptr; a = a->next(), ++s) {
      ChannelPoint const* b = a->next();
      // The section's quadrilateral in the grid frame, as the search builds it.
      const Point2D na = a->normal() * c.half_width();
      const Point2D nb = b->normal() * c.half_width();
      ConvexPolyedra2D quad({Point2D(*a) + na, Point2D(*b) + nb, Point2D(*b) - nb,
                             Point2D(*a) - na});
      geom.rel2Grid(quad);
      std::vector<IPos> expected;
      if (!(quad.maximum_abscissa() < -0.5 || quad.maximum_ordinate() < -0.5 ||
            quad.minimum_abscissa() > nx + 0.5 || quad.minimum_ordinate() > ny + 0.5)) {
        for (Point2D const& p : points_by_inclusion(quad)) {
          const double px = p.get_abscissa();
          const double py = p.get_ordinate();
          if (px >= 0 && px < nx && py >= 0 && py < ny)
            expected.emplace_back(static_cast<int>(px), static_cast<int>(py));
        }
      }
      std::vector<IPos> found;
      c.find_grid_points(a, b, geom, found);
      ASSERT_EQ(found.size(), expected.size()) << "channel " << k << " segment " << s;
      for (std::size_t n = 0; n < found.size(); ++n) {
        ASSERT_TRUE(found[n].i == expected[n].i && found[n].j == expected[n].j)
            << "channel " << k << " segment " << s << " node " << n;
      }
      expected_all.insert(expected_all.end(), expected.begin(), expected.end());
      nodes += expected.size();
    }
    std::vector<IPos> all;
    c.find_grid_points(geom, all, nullptr, nullptr);
    ASSERT_EQ(all.size(), expected_all.size()) << "channel " << k;
    for (std::size_t n = 0; n < all.size(); ++n)
      ASSERT_TRUE(all[n].i == expected_all[n].i && all[n].j == expected_all[n].j)
          << "channel " << k << " node " << n;
  }
  // Not a vacuous comparison: tens of thousands of nodes.
  EXPECT_GT(nodes, 10000u);
}

// The footprint of a meandering channel over a domain: its cells are find_grid_points', segment
// by segment at its starts; its values those of find_grid_points_new; the point bars laid over
// it are those of the searching pass, pile for pile (plain and with the grain-size profile, a
// first pass cutting the sections, a second settling over them); a footprint of another segment
// count is refused before anything is laid.
TEST(Channel, FootprintServesAsTheSearch)
{
  for (bool profile : {false, true}) {
    const std::string name = profile ? "profile" : "plain";
    DomainServices sv;
    sv.parameters.setVariablePBGrainsize(profile);
    // The three-bend centerline moved 350 m up (x 50 .. 1250, y 73 .. 627) over 140 × 70 nodes
    // 10 m apart, on empty piles 1 m below its level; width 60 m, maximum depth 3 m.
    std::vector<Point3D> v = three_bend_centerline();
    for (Point3D& p : v) p.set_ordinate(p.get_ordinate() + 350);
    auto c = channel_on(sv.calculator, v, 3, 60, 800, 0.001);
    TestDomain searched(GridParams(10.0, 10.0, 140, 70));
    TestDomain served(GridParams(10.0, 10.0, 140, 70));
    searched.parameters.setVariablePBGrainsize(profile);
    served.parameters.setVariablePBGrainsize(profile);
    ground_at(searched, -1);
    ground_at(served, -1);

    Channel::Footprint fp{{IPos(1, 1)}, {7}};  // emptied first
    c->find_footprint(served, fp);
    std::vector<IPos> cells;
    c->find_grid_points(served, cells, nullptr, nullptr);
    ASSERT_EQ(fp.starts.size(), static_cast<std::size_t>(c->number_of_points())) << name;
    EXPECT_EQ(fp.starts.front(), 0u) << name;
    EXPECT_EQ(fp.starts.back(), cells.size()) << name;
    ASSERT_EQ(fp.cells.size(), cells.size()) << name;
    std::size_t k = 0;
    for (ChannelPoint const* a = c->first_point(); a->next() != nullptr; a = a->next(), ++k) {
      std::vector<IPos> nodes;
      c->find_grid_points(a, a->next(), served, nodes);
      ASSERT_EQ(fp.starts[k + 1] - fp.starts[k], nodes.size()) << name << " segment " << k;
      for (std::size_t m = 0; m < nodes.size(); ++m)
        EXPECT_TRUE(fp.cells[fp.starts[k] + m].i == nodes[m].i &&
                    fp.cells[fp.starts[k] + m].j == nodes[m].j)
            << name << " segment " << k << " node " << m;
    }
    std::vector<IPos> unused;
    std::vector<int> sides, fp_sides;
    std::vector<Flow> flows, fp_flows;
    std::vector<double> levels, fp_levels, curvatures, fp_curvatures;
    c->find_grid_points_new(served, unused, &sides, &flows, &levels, &curvatures);
    c->footprint_values(served, fp, &fp_sides, &fp_flows, &fp_levels, &fp_curvatures);
    EXPECT_EQ(fp_sides, sides) << name;
    EXPECT_EQ(fp_levels, levels) << name;
    EXPECT_EQ(fp_curvatures, curvatures) << name;
    ASSERT_EQ(fp_flows.size(), flows.size()) << name;
    for (std::size_t m = 0; m < flows.size(); ++m)
      EXPECT_TRUE(fp_flows[m].u1() == flows[m].u1() && fp_flows[m].hmax() == flows[m].hmax() &&
                  fp_flows[m].u0() == flows[m].u0())
          << name << " flow " << m;

    const std::string ground = pillar_records(served);
    for (unsigned iter = 1; iter <= 2; ++iter) {
      for (IPos const& n : cells) {
        searched.getObject(n.i, n.j).visited(false);
        served.getObject(n.i, n.j).visited(false);
      }
      c->make_point_bar(&searched, &sv.balance, iter, true);
      c->make_point_bar(&served, &sv.balance, iter, true, fp);
      EXPECT_EQ(pillar_records(served), pillar_records(searched)) << name << " pass " << iter;
    }
    EXPECT_NE(pillar_records(served), ground) << name;  // the passes laid and cut
    for (IPos const& n : cells) served.getObject(n.i, n.j).visited(false);
    const std::string before = pillar_records(served);
    Channel::Footprint short_fp = fp;
    short_fp.starts.pop_back();
    EXPECT_TRUE(ThrowsInvariant([&] { c->make_point_bar(&served, &sv.balance, 3, true, short_fp); },
                                "fp.starts.size() == segments + 1",
        channel_source))
        << name;
    EXPECT_EQ(pillar_records(served), before) << name;
  }
}

TEST(Channel, NodesUnderTheWholeChannelWithTheirValues)
{
  // Points (2, 5, 10), (6, 5, 12), (10, 5, 14) over 12 × 11 nodes 1 m apart, half-width 1.2,
  // normals (0, 1); curvatures 0, 0.01, 0.03; u1 0, 1, 3. Segment 1 covers x 2..6 and segment 2
  // x 6..10, rows 4..6 each: the column x = 6 is listed twice. Along both segments the fraction
  // of node (x, y) is (x − x_A)/4, so the elevation is 10 + (x − 2)/2 everywhere, the curvature
  // 0.01·(x − 2)/4 on segment 1 and 0.01 + 0.02·(x − 6)/4 on segment 2, and u1 likewise.
  DomainServices sv;
  const Grid2DGeom geom(1, 1, 12, 11, 0, 0, 1);
  OpenChannel c(&sv.calculator, std::vector<Point3D>{{2, 5, 10}, {6, 5, 12}, {10, 5, 14}});
  c._hw = 1.2;
  const double kappa[] = {0, 0.01, 0.03};
  int k = 0;
  for (ChannelPoint* p = c.first_point(); p != nullptr; p = p->next(), ++k) {
    p->curvature(kappa[k]);
    p->flow().u1(k == 0 ? 0 : (k == 1 ? 1 : 3));
  }
  std::vector<IPos> cells = {IPos(0, 0)};
  std::vector<double> z = {-1};
  std::vector<double> curv;
  std::vector<int> sides;
  std::vector<Flow> flows;
  c.find_grid_points_new(geom, cells, &sides, &flows, &z, &curv);
  ASSERT_EQ(cells.size(), 31u);
  ASSERT_EQ(z.size(), 31u);
  ASSERT_EQ(curv.size(), 30u);
  ASSERT_EQ(sides.size(), 30u);
  ASSERT_EQ(flows.size(), 30u);
  for (std::size_t n = 0; n < 30; ++n) {
    const bool second = n >= 15;
    const int x = cells[n + 1].i;
    const int y = cells[n + 1].j;
    EXPECT_EQ(x, (second ? 6 : 2) + static_cast<int>(n % 5)) << n;
    EXPECT_EQ(y, 4 + static_cast<int>((n % 15) / 5)) << n;
    EXPECT_NEAR(z[n + 1], 10 + (x - 2) / 2.0, 1e-12) << n;
    const double t = (x - (second ? 6 : 2)) / 4.0;
    const double expected_curvature = second ? 0.01 + 0.02 * t : 0.01 * t;
    EXPECT_NEAR(curv[n], expected_curvature, 1e-15) << n;
    EXPECT_NEAR(flows[n].u1(), second ? 1 + 2 * t : t, 1e-12) << n;
    // A bend turning right (κ > 0): the left bank (y = 6) is the outer one, the right bank the
    // inner one, the centerline neither; no bank where κ = 0.
    const int side = expected_curvature == 0 ? 0 : (y == 6 ? 1 : (y == 4 ? -1 : 0));
    EXPECT_EQ(sides[n], side) << n;
  }
  // Sides and flows only together; the plain search gives elevations and curvatures alone.
  std::vector<IPos> cells2;
  std::vector<int> sides2;
  c.find_grid_points_new(geom, cells2, &sides2, nullptr, nullptr, nullptr);
  EXPECT_EQ(cells2.size(), 30u);
  EXPECT_TRUE(sides2.empty());
  std::vector<double> z2;
  c.find_grid_points(geom, cells2, &z2, nullptr);
  EXPECT_EQ(cells2.size(), 60u);
  EXPECT_EQ(z2.size(), 30u);
}

// The node lists of a search told to a memory check: counted first (the 30 nodes of the channel
// above), the lists grow once per search, to what they will hold and an eighth more (3 for 30),
// the growth told before it is taken, with the same nodes and values as without the check. With
// F = sizeof(Flow):
//   first search: the cells and elevations hold 1 each (room 1), the others nothing: every list
//   grows to 1 + 30 + 3 = 34 or 30 + 3 = 33 entries: (33 + 33 + 33)·8 + 33·4 + 33·F added, the
//   largest room moved 8 B: 932 + 33·F;
//   second: 31 + 30 + 3 = 64 (from 34) and 30 + 30 + 3 = 63 (from 33): (30 + 30 + 30)·8 + 30·4 +
//   30·F added, the flows' room of 33·F the largest moved: 840 + 63·F;
//   a check that throws leaves the lists as they were; lists with room tell nothing.
TEST(Channel, NodeListsGrowOnceAndTellTheirGrowthFirst)
{
  DomainServices sv;
  const Grid2DGeom geom(1, 1, 12, 11, 0, 0, 1);
  OpenChannel c(&sv.calculator, std::vector<Point3D>{{2, 5, 10}, {6, 5, 12}, {10, 5, 14}});
  c._hw = 1.2;
  double kappa = 0;
  for (ChannelPoint* p = c.first_point(); p != nullptr; p = p->next(), kappa += 0.01)
    p->curvature(kappa);
  EXPECT_EQ(c.count_grid_points(geom), 30u);
  struct Lists {
    std::vector<IPos> cells = {IPos(0, 0)};
    std::vector<double> z = {-1};
    std::vector<double> curv;
    std::vector<int> sides;
    std::vector<Flow> flows;
    void search(Channel const& c, Grid2DGeom const& geom, Channel::RoomCheck const& admit)
    {
      c.find_grid_points_new(geom, cells, &sides, &flows, &z, &curv, admit);
    }
  };
  Lists plain;
  plain.search(c, geom, Channel::RoomCheck());
  Lists checked;
  checked.cells.shrink_to_fit();
  checked.z.shrink_to_fit();
  std::vector<double> told;
  const Channel::RoomCheck record = [&told](double bytes) { told.push_back(bytes); };
  checked.search(c, geom, record);
  constexpr double F = sizeof(Flow);
  ASSERT_EQ(told, std::vector<double>{932 + 33 * F});
  EXPECT_EQ(checked.cells.capacity(), 34u);
  EXPECT_EQ(checked.flows.capacity(), 33u);
  EXPECT_EQ(checked.cells.size(), plain.cells.size());
  for (std::size_t n = 0; n < plain.cells.size(); ++n)
    EXPECT_TRUE(checked.cells[n].i == plain.cells[n].i && checked.cells[n].j == plain.cells[n].j)
        << n;
  EXPECT_EQ(checked.z, plain.z);
  EXPECT_EQ(checked.curv, plain.curv);
  EXPECT_EQ(checked.sides, plain.sides);
  ASSERT_EQ(checked.flows.size(), plain.flows.size());
  for (std::size_t n = 0; n < plain.flows.size(); ++n)
    EXPECT_EQ(checked.flows[n].u1(), plain.flows[n].u1()) << n;

  checked.search(c, geom, record);
  ASSERT_EQ(told, (std::vector<double>{932 + 33 * F, 840 + 63 * F}));
  EXPECT_EQ(checked.cells.capacity(), 64u);
  EXPECT_EQ(checked.curv.capacity(), 63u);
  EXPECT_EQ(checked.cells.size(), 61u);

  const Channel::RoomCheck refuse = [](double) { throw std::runtime_error("no room"); };
  EXPECT_THROW(checked.search(c, geom, refuse), std::runtime_error);
  EXPECT_EQ(checked.cells.size(), 61u);
  EXPECT_EQ(checked.cells.capacity(), 64u);
  EXPECT_EQ(checked.flows.size(), 60u);
  EXPECT_EQ(checked.flows.capacity(), 63u);

  Lists roomy;
  roomy.cells.reserve(31);
  roomy.z.reserve(31);
  roomy.curv.reserve(30);
  roomy.sides.reserve(30);
  roomy.flows.reserve(30);
  roomy.search(c, geom, refuse);  // never asked
  EXPECT_EQ(roomy.cells.size(), 31u);
}

TEST(Channel, ChannelsOfFewerThanTwoPointsListAndLayNothing)
{
  DomainServices sv;
  TestDomain dom(GridParams(5.0, 5.0, 9, 5));
  ground_at(dom, -5);
  const std::string before = pillar_records(dom);
  Channel empty(&sv.calculator);
  OpenChannel one(&sv.calculator, std::vector<Point3D>{{20, 10, 2}, {30, 10, 2}});
  one.delete_between(one.last_point(), one.last_point());
  for (Channel* c : {static_cast<Channel*>(&empty), static_cast<Channel*>(&one)}) {
    std::vector<IPos> cells;
    c->find_grid_points(dom, cells, nullptr, nullptr);
    EXPECT_TRUE(cells.empty());
    c->make_point_bar(&dom, &sv.balance, 1, true);
    c->make_channel_lag(&dom, &sv.balance, 1);
    c->make_channel_fill(&dom, &sv.balance, 1, 0.5);
  }
  EXPECT_EQ(pillar_records(dom), before);
}

// ---------------------------------------------------------------------------------------------
// Section updates

TEST(Channel, SectionUpdateWithOneGrainSize)
{
  // The centre node: zb = −1, d = 3, zw = 2.
  struct Row {
    const char* name;
    unsigned char id;
    double grain;
    double top;
    bool visited;
    bool erode;
    double thickness;
    double new_top;
    double water;
    unsigned char byte;  // of the top unit (0: no unit)
  };
  const std::vector<Row> rows = {
      {"point bar on low ground: up to the bed", FACIES_PB_ID, 0.6875, -2, false, true, 0.1, -1,
       3, point_bar_byte},
      {"point bar on a visited node: nothing", FACIES_PB_ID, 0.6875, -2, true, true, 0.1, -2, 0,
       0},
      {"erosion down to the bed, visited or not", FACIES_PB_ID, 0.6875, 0.5, true, true, 0.1, -1,
       3, 0},
      {"no erosion without erode", FACIES_PB_ID, 0.6875, 0.5, false, false, 0.1, 0.5, 0, 0},
      {"channel lag up to the bed", FACIES_CL_ID, 0.875, -2, false, true, 0.1, -1, 3, lag_byte},
      // −2 + 0.5 = −1.5 ≤ 2: the top rises by the thickness, 3.5 m of water above it.
      {"channel fill below the bank-full level", FACIES_CF_ID, 0.125, -2, false, false, 0.5,
       -1.5, 3.5, fill_byte},
      {"channel fill up to the bank-full level", FACIES_CF_ID, 0.125, 1.8, false, false, 0.5, 2,
       0, fill_byte},
      {"channel fill above the bank-full level: dry, nothing", FACIES_CF_ID, 0.125, 2.5, false,
       false, 0.5, 2.5, 0, 0},
      {"channel fill on a visited node: nothing", FACIES_CF_ID, 0.125, -2, true, false, 0.5, -2,
       0, 0},
  };
  for (Row const& row : rows) {
    Segment s;
    fill_pile(s.centre(), {}, 0, row.top);
    s.centre().visited(row.visited);
    s.c.update_section(&s.dom, &s.balance, &s.a.point, &s.b.point, 4, Facies(row.id, row.grain),
                       row.erode, row.thickness);
    EXPECT_NEAR(s.centre().getZTopRel(), row.new_top, 1e-9) << row.name;
    EXPECT_NEAR(s.centre().water_depth(), row.water, 1e-9) << row.name;
    EXPECT_EQ(top_byte(s.centre()), row.byte) << row.name;
    EXPECT_TRUE(s.centre().visited()) << row.name;
  }
}

TEST(Channel, ASecondSegmentErodesButDoesNotDepositAgain)
{
  // Three sections over the centre node: beds −1 (z 2), −2 (z 1) and 0 (z 3).
  for (bool erode : {true, false}) {
    Segment s;
    fill_pile(s.centre(), {}, 0, -3);
    const DepositsLone a2(0, 10, 1, 2), b2(40, 10, 1, 2);
    const DepositsLone a3(0, 10, 3, 2), b3(40, 10, 3, 2);
    const Facies pb(FACIES_PB_ID, 0.6875);
    s.c.update_section(&s.dom, &s.balance, &s.a.point, &s.b.point, 4, pb, erode, 0.1);
    EXPECT_NEAR(s.centre().getZTopRel(), -1, 1e-9);
    s.c.update_section(&s.dom, &s.balance, &a2.point, &b2.point, 4, pb, erode, 0.1);
    EXPECT_NEAR(s.centre().getZTopRel(), erode ? -2 : -1, 1e-9) << erode;
    s.c.update_section(&s.dom, &s.balance, &a3.point, &b3.point, 4, pb, erode, 0.1);
    EXPECT_NEAR(s.centre().getZTopRel(), erode ? -2 : -1, 1e-9) << "visited: no deposit";
  }
}

TEST(Channel, DepositsCarryTheirFaciesBytes)
{
  // Each deposit on low ground (−5) under the level channel, read on the centre node (50, 50),
  // where the bed is −3 and the bank-full level 0.
  struct Row {
    const char* name;
    bool turbidite;
    void (*lay)(LevelSections&);
    unsigned char byte;
  };
  const std::vector<Row> rows = {
      {"point bar", false,
       [](LevelSections& r) { r.c->make_point_bar(&r.dom, &r.balance, 1, true); },
       point_bar_byte},
      {"channel lag", false, [](LevelSections& r) { r.c->make_channel_lag(&r.dom, &r.balance, 1); },
       lag_byte},
      {"channel fill", false,
       [](LevelSections& r) { r.c->make_channel_fill(&r.dom, &r.balance, 1, 0.5); }, fill_byte},
      {"sand plug", false,
       [](LevelSections& r) {
         r.c->fill_section(&r.dom, &r.balance, point_at(*r.c, 4), point_at(*r.c, 5), 1, 1);
       },
       sand_plug_byte},
      {"mud plug", false,
       [](LevelSections& r) {
         r.c->fill_section(&r.dom, &r.balance, point_at(*r.c, 4), point_at(*r.c, 5), 0, 1);
       },
       mud_plug_byte},
      {"turbidite fill of an abandoned section", true,
       [](LevelSections& r) {
         r.c->fill_section(&r.dom, &r.balance, point_at(*r.c, 4), point_at(*r.c, 5), 0, 1);
       },
       fill_byte},
  };
  for (Row const& row : rows) {
    LevelSections r;
    if (row.turbidite) r.parameters.setUsingTurbi();
    ground_at(r.dom, -5);
    row.lay(r);
    EXPECT_EQ(top_byte(r.dom.getObject(10, 10)), row.byte) << row.name;
  }
}

TEST(Channel, ProfiledPointBarStartsWithALagInTheThalweg)
{
  // The level channel over a plain at +1 with a trench at −4 along its centerline (row y = 50).
  // The centre node (50, 50): d = 3 = hflow, in the thalweg (d > 0.99·3); its dry neighbours of
  // the next row stand at 1, so the target is the bed −3. A lag of 0.01·3 = 0.03 m (grain 0.875,
  // class 13, as point bar: byte 0xD2) from −4, then the graded point bar up to −3; water depth
  // zw − target = 3.
  LevelSections r;
  r.parameters.setVariablePBGrainsize(true);
  ground_at(r.dom, 1);
  for (int i = 0; i < 21; ++i) fill_pile(r.dom.getObject(i, 10), {}, 0, -4);
  r.c->update_section_new(&r.dom, &r.balance, point_at(*r.c, 4), point_at(*r.c, 5), 3,
                          Facies(FACIES_PB_ID, 0.6875), true, 0.1);
  DepositionSet const& p = r.dom.getObject(10, 10);
  ASSERT_FALSE(p._units.empty());
  EXPECT_EQ(p._units.front().facies().facies_full_id(), 0xD2);
  EXPECT_NEAR(p._units.front().thickness(), 0.03, 1e-9);
  EXPECT_NEAR(p.getZTopRel(), -3, 0.01);
  EXPECT_NEAR(p.water_depth(), 3, 1e-9);
  for (std::size_t k = 1; k < p._units.size(); ++k)
    EXPECT_EQ(p._units[k].facies().family(), FACIES_PB_ID) << k;
}

TEST(Channel, ProfiledPointBarTooLateStopsWithTheNode)
{
  // The thalweg of ProfiledPointBarStartsWithALagInTheThalweg, its trench laid at age 0 and the
  // plain around it at the section's iteration 10000001: the first trench node under the section
  // refuses its lag and bar, 10000001 iterations after its top, before its pillar changes.
  const unsigned late = 10000001;
  LevelSections r;
  r.parameters.setVariablePBGrainsize(true);
  for (int j = 0; j < 21; ++j)
    for (int i = 0; i < 21; ++i) fill_pile(r.dom.getObject(i, j), {}, late, 1);
  for (int i = 0; i < 21; ++i) fill_pile(r.dom.getObject(i, 10), {}, 0, -4);
  const std::string text = record_limit_text([&] {
    r.c->update_section_new(&r.dom, &r.balance, point_at(*r.c, 4), point_at(*r.c, 5), late,
                            Facies(FACIES_PB_ID, 0.6875), true, 0.1);
  });
  std::vector<long long> node;
  ASSERT_TRUE(matches_numbered(text,
                               "channel deposit at node (#, 10) at age 10000001: 10000001 "
                               "iterations since its top (age 0), more than the 10000000 one "
                               "deposit may bridge; driven by the age 10000001 (AGE, LAUNCH_IT)",
                               &node))
      << text;
  DepositionSet const& refused = r.dom.getObject(static_cast<int>(node[0]), 10);
  EXPECT_EQ(refused.getZTopRel(), -4);
  EXPECT_TRUE(refused._units.empty());
  EXPECT_EQ(refused.water_depth(), 0);
}

TEST(Channel, PointBarCapLeavesTheWaterAtTheBankFullLevel)
{
  // A variable-grain-size point-bar pass: the cap at the dry neighbours' level limits only the
  // deposit. Every node served ends with top + water depth at its bank-full level (0 for the
  // level channel) and none is eroded below its bed (the old cap made the water depth zb − zdry
  // and eroded down to zdry).
  struct Row {
    const char* name;
    double ground;
    double trench;  // under the channel's rows 7..13 (y = 35..65); NaN: none
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Row> rows = {
      {"plain far below every bed", -5, none},
      {"plain between the beds", -2, none},
      {"plain above the channel", 1, none},
      {"a trench in a high plain", 1, -5},
  };
  for (Row const& row : rows) {
    LevelSections r;
    r.parameters.setVariablePBGrainsize(true);
    ground_at(r.dom, row.ground);
    if (!std::isnan(row.trench))
      for (int j = 7; j <= 13; ++j)
        for (int i = 0; i < 21; ++i) fill_pile(r.dom.getObject(i, j), {}, 0, row.trench);
    r.c->make_point_bar(&r.dom, &r.balance, 2, true);
    for (IPos const& n : r.footprint()) {
      DepositionSet const& p = r.dom.getObject(n.i, n.j);
      const std::string where =
          std::string(row.name) + " node " + std::to_string(n.i) + "," + std::to_string(n.j);
      EXPECT_NEAR(p.getZTopRel() + p.water_depth(), 0, 0.01) << where;
      const bool in_trench = !std::isnan(row.trench) && n.j >= 7 && n.j <= 13;
      const double ground = in_trench ? row.trench : row.ground;
      EXPECT_GE(p.getZTopRel(), std::min(ground, r.bed(n)) - 0.01) << where;
      if (row.ground == -5) {
        EXPECT_EQ(p.getZTopRel(), -5) << where;  // nothing laid
      }
    }
  }
}

TEST(Channel, FlowDepthCheckToleratesRounding)
{
  // Points (0, 0, 0.7) and (10, 0, 1.3), mean depth 1.1, flow depth 1.5·1.1; the centerline node
  // (3, 0) lies at t = 0.3. There d = 1.5·1.1 and hflow = (zb + d) − (z − H) differ by one unit
  // of rounding, hflow the smaller: the check passes within the tolerance.
  DomainServices sv;
  TestDomain dom(GridParams(1.0, 1.0, 12, 3));
  ground_at(dom, -3);
  OpenChannel c(&sv.calculator, std::vector<Point3D>{{0, 0, 0.7}, {10, 0, 1.3}});
  c._hw = 2;
  const std::vector<double> vols = sv.parameters.getSedVolumes();
  for (ChannelPoint* p = c.first_point(); p != nullptr; p = p->next()) {
    p->hmean(1.1);
    p->flow().init_flow(4, 1.1, 1.0, 0, 0.01, vols);
  }
  ChannelPoint const* a = c.first_point();
  ChannelPoint const* b = c.last_point();
  double depth = 0;
  const double zb = c.cross_section_elevation(&dom, 3, 0, a, b, depth);
  const double hflow = zb + depth - c.get_bed_elevation_at_point(Point2D(3, 0), a, b);
  ASSERT_LT(hflow, depth) << "the fixture must show the rounding";
  EXPECT_GT(hflow, depth - 1e-12);
  const Facies pb(FACIES_PB_ID, 0.6875);
  EXPECT_NO_THROW(c.update_section_new(&dom, &sv.balance, a, b, 1, pb, true, 0.1));
  // A section deeper than the flow by more than the tolerance is refused.
  for (ChannelPoint* p = c.first_point(); p != nullptr; p = p->next()) p->hmean(1.2);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { c.update_section_new(&dom, &sv.balance, a, b, 1, pb, true, 0.1); }, "hflow >= wd",
      channel_source));
}

// ---------------------------------------------------------------------------------------------
// Whole-channel passes

TEST(Channel, ChannelFillRaisesANodeOncePerCall)
{
  // Nodes on the normal line through a point lie under both segments that meet there. One
  // make_channel_fill of 0.5 raises every node of the footprint by 0.5 exactly once (the bank-
  // full level 0 lies far above the ground at −10), leaving 10 − 0.5 m of water; a second call
  // raises it once more.
  LevelSections r;
  ground_at(r.dom, -10);
  std::vector<IPos> cells;
  r.c->find_grid_points(r.dom, cells, nullptr, nullptr);
  const std::vector<IPos> once = r.footprint();
  ASSERT_GT(cells.size(), once.size()) << "some node must lie under two segments";
  for (int call = 1; call <= 2; ++call) {
    r.c->make_channel_fill(&r.dom, &r.balance, static_cast<unsigned>(call), 0.5);
    for (IPos const& n : once) {
      DepositionSet const& p = r.dom.getObject(n.i, n.j);
      EXPECT_NEAR(p.getZTopRel(), -10 + 0.5 * call, 1e-9) << n.i << "," << n.j;
      EXPECT_NEAR(p.water_depth(), 10 - 0.5 * call, 1e-9) << n.i << "," << n.j;
    }
  }
}

TEST(Channel, PointBarPassChoosesItsSectionUpdate)
{
  // On ground at −5 the centre node (bed −3) fills with point bar up to the bed: one grain size
  // (class 10) with the plain update, graded classes over a lag with the profiled one.
  for (bool variable : {false, true}) {
    LevelSections r;
    r.parameters.setVariablePBGrainsize(variable);
    ground_at(r.dom, -5);
    // Keep the dry neighbours of the centre high, so that the profiled bar reaches its bed.
    for (int j = 0; j < 21; ++j)
      for (int i = 0; i < 21; ++i)
        if (j != 10) fill_pile(r.dom.getObject(i, j), {}, 0, 1);
    r.c->make_point_bar(&r.dom, &r.balance, 1, true);
    DepositionSet const& p = r.dom.getObject(10, 10);
    EXPECT_NEAR(p.getZTopRel(), -3, 0.01) << variable;
    bool one_class = true;
    for (DepositionUnit const& u : p._units)
      one_class = one_class && u.facies().facies_full_id() == point_bar_byte;
    EXPECT_EQ(one_class, !variable) << variable;
  }
}

TEST(Channel, DepositsBeyondAPillarsBoundsStopWithTheNode)
{
  // The centre node (4, 2) of the segment (bed −1, bank-full level 2) holds the case; every
  // other node stands at 5 m, laid at iteration 10000001, so that it lays nothing late. A deposit
  // laid 10000001 iterations after the centre's top (age 0), or an erosion of more than 1e5 m,
  // stops with the event and the node named before the pillar changes. (Regression: the
  // channel's deposits stopped on the pillar's own invariant texts, "age - _age <= max_span" and
  // "th <= max_step" of src/kernel/DepositionSet.cpp, which name neither.)
  const unsigned late = 10000001;
  const std::string late_text = " at age 10000001: 10000001 iterations since its top (age 0), "
                                "more than the 10000000 one deposit may bridge";
  const std::string deep_text =
      ": 200001 m in one erosion, more than the 100000 m one erosion may remove";
  struct Case {
    const char* name;
    double centre_top;
    std::function<void(Segment&)> act;
    std::string head;
    RecordEvent event;
    bool span;
  };
  const Facies pb(FACIES_PB_ID, 0.6875);
  const Facies cf(FACIES_CF_ID, 0.125);
  const Case cases[] = {
      // −2 up to the bed −1.
      {"point bar", -2,
       [&](Segment& s) {
         s.c.update_section(&s.dom, &s.balance, &s.a.point, &s.b.point, late, pb, false, 0.1);
       },
       "channel deposit at node (4, 2)" + late_text, RE_CHANNEL, true},
      // −2 + 0.5 = −1.5, below the bank-full level.
      {"channel fill", -2,
       [&](Segment& s) {
         s.c.update_section(&s.dom, &s.balance, &s.a.point, &s.b.point, late, cf, false, 0.5);
       },
       "channel deposit at node (4, 2)" + late_text, RE_CHANNEL, true},
      // On the bed −1 (nothing to erode), the sand plug up to −1 + 0.4·3 = 0.2.
      {"plug", -1,
       [&](Segment& s) { s.c.fill_section(&s.dom, &s.balance, &s.a.point, &s.b.point, 0.4, late); },
       "channel plug deposit at node (4, 2)" + late_text, RE_CHANNEL_PLUG, true},
      // 2e5 − (−1) = 200001 m down to the bed.
      {"section erosion", 2e5,
       [&](Segment& s) {
         s.c.update_section(&s.dom, &s.balance, &s.a.point, &s.b.point, 5, pb, true, 0.1);
       },
       "channel erosion at node (4, 2)" + deep_text, RE_CHANNEL, false},
      {"lowering", 2e5,
       [&](Segment& s) { s.c.move_section_down(&s.dom, &s.balance, &s.a.point, &s.b.point, 0.5); },
       "channel lowering erosion at node (4, 2)" + deep_text, RE_CHANNEL_LOWERING, false},
  };
  for (Case const& c : cases) {
    Segment s;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 9; ++i) fill_pile(s.dom.getObject(i, j), {}, late, 5);
    fill_pile(s.centre(), {}, 0, c.centre_top);
    const std::string before = binary_record(s.centre());
    EXPECT_TRUE(ThrowsRecordLimit([&] { c.act(s); },
                                  c.head + driven_by(s.dom, c.event, c.span, late)))
        << c.name;
    EXPECT_EQ(binary_record(s.centre()), before) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Abandoned sections

TEST(Channel, FillSectionLaysSandUnderMud)
{
  // The centre node: zb = −1, d = 3, zw = 2; top 0 laid at age 0, filled at iteration 5.
  struct Row {
    const char* name;
    double sand;
    bool turbidite;
    double sand_m, mud_m;
    unsigned char mud;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Row> rows = {
      {"sand 1: only sand plug", 1, false, 3, 0, mud_plug_byte},
      {"sand 0: only mud plug", 0, false, 0, 3, mud_plug_byte},
      {"sand 0.4: 1.2 m of sand under 1.8 m of mud", 0.4, false, 1.2, 1.8, mud_plug_byte},
      {"sand 1.7 acts as 1", 1.7, false, 3, 0, mud_plug_byte},
      {"sand −0.3 acts as 0", -0.3, false, 0, 3, mud_plug_byte},
      {"sand not a number acts as 0", nan, false, 0, 3, mud_plug_byte},
      {"turbidite, sand 0: only channel fill", 0, true, 0, 3, fill_byte},
  };
  for (Row const& row : rows) {
    Segment s;
    if (row.turbidite) s.parameters.setUsingTurbi();
    s.centre().water_depth(2.5);
    s.c.fill_section(&s.dom, &s.balance, &s.a.point, &s.b.point, row.sand, 5);
    EXPECT_EQ(s.centre().water_depth(), 0) << row.name;
    EXPECT_NEAR(s.centre().getZTopRel(), 2, 0.01) << row.name;
    EXPECT_NEAR(thickness_of(s.centre(), sand_plug_byte), row.sand_m, 0.01) << row.name;
    EXPECT_NEAR(thickness_of(s.centre(), row.mud), row.mud_m, 0.01) << row.name;
    // Eroded to the bed first: nothing of the old ground is left above −1.
    EXPECT_NEAR(s.centre().getZTopRel() - s.centre().getThickness(), -1, 0.01) << row.name;
  }
}

TEST(Channel, FillSectionKeepsATopLaidInTheSameIteration)
{
  // Top 0.5 laid at iteration 5: not eroded; the sand plug up to −1 + 0.4·3 = 0.2 lies below it
  // and lays nothing; the mud plug rises from 0.5 to 2. Laid earlier, it is eroded to −1 first.
  for (unsigned laid : {5u, 4u}) {
    Segment s;
    fill_pile(s.centre(), {}, laid, 0.5);
    s.c.fill_section(&s.dom, &s.balance, &s.a.point, &s.b.point, 0.4, 5);
    EXPECT_NEAR(thickness_of(s.centre(), sand_plug_byte), laid == 5 ? 0 : 1.2, 0.01) << laid;
    EXPECT_NEAR(thickness_of(s.centre(), mud_plug_byte), laid == 5 ? 1.5 : 1.8, 0.01) << laid;
    EXPECT_NEAR(s.centre().getZTopRel(), 2, 0.01) << laid;
  }
}

TEST(Channel, DrySectionEmptiesOnlyItsNodes)
{
  Segment s;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 9; ++i) s.dom.getObject(i, j).water_depth(1.5);
  // Half-width 5: the section covers rows 1..3 (y 5..15), not rows 0 and 4.
  s.c._hw = 5;
  s.c.dry_section(&s.dom, &s.a.point, &s.b.point);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(s.dom.getObject(i, j).water_depth(), (j >= 1 && j <= 3) ? 0 : 1.5) << i << j;
}
