// The steepest-path search of the domain: the outcome texts, the turn angles, the direction rule
// of relaxed steps, the candidates and their weights, route crossings, the walk itself over
// small surfaces set node by node (both ways), its draws, its debug lines and its scratch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChannelPoint.hpp"
#include "Domain.hpp"
#include "Fixtures.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

// The uniform generator on [0, 1] of a simulation, counting its draws.
class CountingUniform : public UniformDistributionGenerator {
public:
  explicit CountingUniform(SeedGenerator* seeds) : UniformDistributionGenerator(seeds) {}
  double operator()() override
  {
    ++draws;
    return UniformDistributionGenerator::operator()();
  }
  int draws = 0;
};

// A channel point at (x, y) (m, relative frame): the search reads nothing else of it.
std::unique_ptr<ChannelPoint> channel_point_at(double x, double y)
{
  return std::make_unique<ChannelPoint>(Point3D(Point2D(x, y)));
}

// A small ground to walk on: nx × ny nodes dx by dy apart, the flow along +x (absolute direction
// 90: relative direction 0, cosine 1, sine 0), every node with top 0, dry, pseudo-topography 0
// and erodibility 1 (the largest erodibility 1 too).
class SteepestGround : public TestDomain {
public:
  explicit SteepestGround(double dx = 10, double dy = 10, int nx = 6, int ny = 5)
      : TestDomain(GridParams(dx, dy, nx, ny))
  {
    erod_max(1);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) erodibility(i, j, 1);
  }
  void top(int i, int j, double z) { getObject(i, j)._ztop = z; }
  void water(int i, int j, double wd) { getObject(i, j).water_depth(wd); }
  void pseudo(int i, int j, double p) { getObject(i, j).pseudo_topo(p); }
  void erodibility(int i, int j, double e)
  {
    getObject(i, j).erodibility_profile({e}, QV_UNKNOWN_REAL_VALUE, 0);
  }
  // Margins, flow frame (regional slope, absolute flow direction in degrees) and border
  // elevations: ready to walk.
  void ready(int mx, int my, double slope = 0, double direction = 90)
  {
    margin_x(mx);
    margin_y(my);
    update_slope(slope, direction);
    compute_border_zmin();
    compute_border_zmax();
  }
};

// A route grid over the ground and its margins, (nx + 2·mx) × (ny + 2·my) cells from
// (−mx·dx, −my·dy): node (i, j) in cell (i + mx, j + my); put places a channel point at the
// node's position.
class RouteGrid {
public:
  explicit RouteGrid(Domain const& d)
      : grid(d.getMeshX(), d.getMeshY(), d.getNbNodeX() + 2 * d.margin_x(),
             d.getNbNodeY() + 2 * d.margin_y(), -d.margin_x() * d.getMeshX(),
             -d.margin_y() * d.getMeshY(), 1),
        _mx(d.margin_x()),
        _my(d.margin_y()),
        _dx(d.getMeshX()),
        _dy(d.getMeshY())
  {
    grid.initialize(nullptr);
  }
  void put(int i, int j)
  {
    _points.push_back(channel_point_at(i * _dx, j * _dy));
    grid.getObject(i + _mx, j + _my) = _points.back().get();
  }

  Grid2D<ChannelPoint*> grid;

private:
  int _mx;
  int _my;
  double _dx;
  double _dy;
  std::vector<std::unique_ptr<ChannelPoint>> _points;
};

std::string node_text(IPos const& n)
{
  return "(" + std::to_string(n.i) + ", " + std::to_string(n.j) + ")";
}

std::string steepest_nodes_text(std::vector<IPos> const& nodes)
{
  std::string text;
  for (IPos const& n : nodes) text += node_text(n) + " ";
  return text;
}

std::vector<IPos> path_nodes(Domain::SteepestPath const& path)
{
  std::vector<IPos> nodes;
  for (auto const& node : path) nodes.push_back(node.first);
  return nodes;
}

// What a search takes and gives back: its generator on [0, 1] (counting its draws, over a seed
// generator at its start state unless reset), the join, the path and the code.
struct Search {
  SeedGenerator seeds;
  CountingUniform uniform{&seeds};
  ChannelPoint* join = nullptr;
  Domain::SteepestPath path;
  SteepestError error = STEEP_UNKNOWN;

  // find_steepest from (from) → (to) with the given tolerance (m), way and route grid.
  bool run(Domain const& d, IPos from, IPos to, double tolerance, bool reverse,
           Grid2D<ChannelPoint*>* route = nullptr)
  {
    return d.find_steepest(route, &uniform, from.i, from.j, to.i, to.j, join, path, error,
                           tolerance, reverse);
  }
  // The path's nodes as text.
  std::string nodes() const { return steepest_nodes_text(path_nodes(path)); }
};

}  // namespace

// --- Outcome texts, turns, directions ------------------------------------------------------------

TEST(DomainSteepest, ErrorTextOfEveryCode)
{
  const SteepestGround d;
  struct Row {
    int code;
    const char* text;
  };
  const Row rows[] = {
      {-3, "Unknown reason"},
      {-2, "Unknown reason"},
      {-1, "Cutoff"},
      {0, "OK"},
      {1, "Self intersection"},
      {2, "Exit upstream or downstream"},
      {3, "New path too short"},
      {4, "Depression trap"},
      {5, "Path goes outside extrapolated domain"},
      {6, "Both old and new path are in margins"},
      {7, "Unable to complete path up to margins"},
      {8, "Unknown reason"},
  };
  for (Row const& r : rows)
    EXPECT_EQ(d.steepest_error(static_cast<SteepestError>(r.code)), r.text) << r.code;
}

TEST(DomainSteepest, AngleBetweenNeighbourOffsets)
{
  const SteepestGround d;
  struct Row {
    Vector2D a, b;
    double angle;
    const char* name;
  };
  const Row rows[] = {
      {{1, 0}, {1, 0}, 0, "the same axis"},
      {{-1, 1}, {-1, 1}, 0, "the same diagonal"},
      {{1, 0}, {-1, 0}, QV_2PI, "opposite axes read 2π, not π"},
      {{1, 1}, {-1, -1}, QV_2PI, "opposite diagonals"},
      {{1, 1}, {1, 0}, QV_PI / 4, "diagonal and an axis sharing a component"},
      {{0, -1}, {-1, -1}, QV_PI / 4, "axis and a diagonal sharing a component"},
      {{1, 0}, {0, 1}, QV_PI / 2, "two axes"},
      {{1, 1}, {1, -1}, QV_PI / 2, "two diagonals sharing a component"},
      {{1, 1}, {-1, 0}, 3 * QV_PI / 4, "diagonal and an axis sharing none"},
      {{0, 1}, {1, -1}, 3 * QV_PI / 4, "axis and a diagonal sharing none"},
      {{1.7, -1.2}, {1, -1}, 0, "components truncated: (1, −1)"},
      {{0.9, 0}, {1, 0}, 0, "truncated to no direction: no turn"},
      {{0, 0}, {-1, 1}, 0, "a zero offset: no turn"},
  };
  for (Row const& r : rows) EXPECT_DOUBLE_EQ(d.get_angle(r.a, r.b), r.angle) << r.name;
  EXPECT_DOUBLE_EQ(3 * QV_PI / 4, 2.3561944875);

  // Seen from any offset, the eight offsets turn once by 0 and by 2π, twice by each other turn,
  // and the turn is the same both ways.
  for (Vector2D const& a : Domain::_grid_vectors) {
    int by[5] = {0, 0, 0, 0, 0};
    for (Vector2D const& b : Domain::_grid_vectors) {
      const double angle = d.get_angle(a, b);
      EXPECT_EQ(angle, d.get_angle(b, a));
      for (int k = 0; k < 4; ++k)
        if (angle == k * QV_PI / 4) ++by[k];
      if (angle == QV_2PI) ++by[4];
    }
    const int expected[5] = {1, 2, 2, 2, 1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(by[k], expected[k]) << a << " turn " << k;
  }
}

TEST(DomainSteepest, DirectionRuleOfRelaxedSteps)
{
  struct Row {
    double direction;  // absolute flow direction (degrees)
    bool check, reverse;
    Vector2D last, step;
    bool valid;
    const char* name;
  };
  // Direction 90: f = (1, 0). Direction 45: f = (0.7071, 0.7071), with cos − sin of about
  // 1.3e-09 from QV_PI, far below the 1e-06 of a straight step.
  const Row rows[] = {
      {90, false, false, {-1, 0}, {-1, 0}, true, "no check: anything"},
      {90, true, false, {1, 0}, {1, 1}, true, "with the flow: on with it"},
      {90, true, false, {1, 0}, {0, 1}, false, "with the flow: across is not with it"},
      {90, true, false, {1, 0}, {-1, 1}, false, "with the flow: not back"},
      {90, true, false, {0, 1}, {1, -1}, true, "across (last·f = 0): with the flow"},
      {90, true, false, {-1, 1}, {1, -1}, true, "against and across: with the flow"},
      {90, true, false, {-1, 1}, {-1, 0}, false, "against and across: not on against"},
      {90, true, false, {-1, 0}, {-1, 1}, true, "straight against: on against"},
      {90, true, false, {-1, 0}, {1, 0}, false, "straight against: not back with it"},
      {90, true, false, {-1, 0}, {0, 1}, false, "straight against: not across"},
      {90, true, true, {-1, 0}, {-1, -1}, true, "reverse: with the turned flow"},
      {90, true, true, {-1, 0}, {1, 0}, false, "reverse: not with the flow"},
      {90, true, true, {1, 0}, {1, 1}, true, "reverse, straight against the turned flow"},
      {45, true, false, {-1, -1}, {-1, 0}, true, "diagonal flow, straight against: on against"},
      {45, true, false, {-1, -1}, {0, 1}, false, "diagonal flow, straight against: not with"},
      {45, true, false, {-1, 0}, {0, 1}, true, "diagonal flow, against and across: with it"},
  };
  for (Row const& r : rows) {
    SteepestGround d;
    d.ready(2, 1, 0, r.direction);
    EXPECT_EQ(d.is_valid_dir(r.check, r.reverse, r.last, r.step), r.valid) << r.name;
  }
}

// --- Candidates and weights ----------------------------------------------------------------------

TEST(DomainSteepest, CandidatesAndWeights)
{
  // Around cur = (2, 2) of a 5 × 5 ground with dx = 10, dy = 20 (diagonal √500 = 22.3607): every
  // pseudo-topography 10 (p_cur too), tops 0 (z_cur too), dz_max 2, flow along +x. Slopes
  // s = (q − 10) / L, L = 20 along y, 10 along x, 22.3607 diagonally; c² by turn: 0° 1,
  // 45° 0.728553, 90° 0.25, 135° 0.0214466. Candidates in offset order (−1, −1), (0, −1),
  // (1, −1), (−1, 0), (1, 0), (−1, 1), (0, 1), (1, 1).
  struct Set {
    int i, j;
    double value;
  };
  struct Row {
    const char* name;
    IPos prev;
    bool relaxed, reverse;
    std::vector<Set> pseudo;          // pseudo-topographies q that differ from 10
    std::vector<Set> tops;            // tops that differ from 0
    std::vector<IPos> unerodible;     // erodibility 0
    std::vector<IPos> nodes;          // expected candidates, in order
    std::vector<double> weights;      // expected normalised weights, to 6 digits
  };
  const Row rows[] = {
      // Strict, d = (1, 0); q: (1,1) 9, (2,1) 8, (3,1) 7, (3,2) 6, (1,3) 11, (2,3) 10, (3,3) 9.5.
      // w = |s|·c²: (1,1) 1/22.3607·0.0214466 = 0.00095912; (2,1) 2/20·0.25 = 0.025;
      // (3,1) 3/22.3607·0.728553 = 0.0977457; (3,2) 4/10·1 = 0.4; (3,3) 0.5/22.3607·0.728553 =
      // 0.0162909; sum 0.539996. (1,3) is higher, (2,3) level: not strictly lower.
      {"strict: every lower neighbour, steep and straight weigh most",
       {1, 2}, false, false,
       {{1, 1, 9}, {2, 1, 8}, {3, 1, 7}, {3, 2, 6}, {1, 3, 11}, {2, 3, 10}, {3, 3, 9.5}},
       {}, {},
       {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}},
       {0.00177616, 0.0462967, 0.181012, 0.740747, 0.0301687}},
      // The same, with (3,2) not erodible, (3,1) exactly dz_max = 2 higher in true topography
      // and (3,3) 5 lower: (1,1) 0.00095912 and (2,1) 0.025 remain, sum 0.0259591.
      {"strict: unerodible, and a true-topography step of dz_max or more, excluded",
       {1, 2}, false, false,
       {{1, 1, 9}, {2, 1, 8}, {3, 1, 7}, {3, 2, 6}, {1, 3, 11}, {2, 3, 10}, {3, 3, 9.5}},
       {{3, 1, 2}, {3, 3, -5}}, {{3, 2}},
       {{1, 1}, {2, 1}},
       {0.0369474, 0.963053}},
      // Flat, relaxed, d = (1, 0): only steps with step·f > 0; no slope: w = c² / 1e-6, so
      // 0.728553 : 1 : 0.728553 over 2.45711.
      {"flat, relaxed: straight on weighs most", {1, 2}, true, false, {}, {}, {},
       {{3, 1}, {3, 2}, {3, 3}},
       {0.296509, 0.406983, 0.296509}},
      // d = (1, 1): (1, −1) turns 90°, (1, 0) 45°, (1, 1) 0°: 0.25 : 0.728553 : 1 over 1.97855.
      {"flat, relaxed, after a diagonal step", {1, 1}, true, false, {}, {}, {},
       {{3, 1}, {3, 2}, {3, 3}},
       {0.126355, 0.368225, 0.505420}},
      // d = (−1, 1), against and across the flow: with it now; (1, −1) would go back to prev;
      // (1, 0) turns 135°, (1, 1) 90°: 0.0214466 : 0.25 over 0.271447.
      {"flat, relaxed, turning back with the flow", {3, 1}, true, false, {}, {}, {},
       {{3, 2}, {3, 3}},
       {0.0790086, 0.920991}},
      // d = (−1, 0), straight against the flow: on against it, 0.728553 : 1 : 0.728553.
      {"flat, relaxed, straight against the flow", {3, 2}, true, false, {}, {}, {},
       {{1, 1}, {1, 2}, {1, 3}},
       {0.296509, 0.406983, 0.296509}},
      // Relaxed with (3,1) 9.5 and (3,2) 9 lower, (3,3) 11 higher: only the lower ones, w =
      // |s|·c²: 0.5/22.3607·0.728553 = 0.0162909 and 1/10 = 0.1, sum 0.116291.
      {"relaxed: only the neighbours going down when some do", {1, 2}, true, false,
       {{3, 1, 9.5}, {3, 2, 9}, {3, 3, 11}}, {}, {},
       {{3, 1}, {3, 2}},
       {0.140088, 0.859912}},
      // Relaxed with (3,1) 11, (3,2) 12 higher and (3,3) level: w = c² / max(|s|, 1e-6):
      // 0.728553 / 0.0447214 = 16.2909, 1 / 0.2 = 5, 0.728553 / 1e-6 = 728553.
      {"relaxed, none going down: flat moves weigh most", {1, 2}, true, false,
       {{3, 1, 11}, {3, 2, 12}, {3, 3, 10}}, {}, {},
       {{3, 1}, {3, 2}, {3, 3}},
       {2.236003e-05, 6.862714e-06, 0.999971}},
      // Reverse, strict, d = (−1, 0): the higher neighbours; q: (1,1) 11, (2,1) 12, (3,1) 9,
      // (1,2) 13, (1,3) 10, (2,3) 10.5, (3,3) 14. w = s·c²: (1,1) 1/22.3607·0.728553 = 0.0325819;
      // (2,1) 2/20·0.25 = 0.025; (1,2) 3/10 = 0.3; (2,3) 0.5/20·0.25 = 0.00625; (3,3)
      // 4/22.3607·0.0214466 = 0.00383649; sum 0.367668.
      {"reverse, strict: every higher neighbour", {3, 2}, false, true,
       {{1, 1, 11}, {2, 1, 12}, {3, 1, 9}, {1, 2, 13}, {1, 3, 10}, {2, 3, 10.5}, {3, 3, 14}},
       {}, {},
       {{1, 1}, {2, 1}, {1, 2}, {2, 3}, {3, 3}},
       {0.0886176, 0.0679961, 0.815953, 0.0169990, 0.0104346}},
      {"strict on a flat ground: none", {1, 2}, false, false, {}, {}, {}, {}, {}},
  };
  for (Row const& r : rows) {
    SteepestGround d(10, 20, 5, 5);
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) d.pseudo(i, j, 10);
    for (Set const& s : r.pseudo) d.pseudo(s.i, s.j, s.value);
    for (Set const& s : r.tops) d.top(s.i, s.j, s.value);
    for (IPos const& n : r.unerodible) d.erodibility(n.i, n.j, 0);
    d.ready(2, 2);
    std::vector<IPos> nodes{{9, 9}};
    std::vector<double> weights{5};
    const int n = d.select_steepest_neighbors(Point2D(2, 2), 0, 10, Point2D(r.prev.i, r.prev.j),
                                              r.relaxed, r.reverse, 2, nodes, weights);
    EXPECT_EQ(n, static_cast<int>(r.nodes.size())) << r.name;
    EXPECT_EQ(steepest_nodes_text(nodes), steepest_nodes_text(r.nodes)) << r.name;
    ASSERT_EQ(weights.size(), r.weights.size()) << r.name;
    double sum = 0;
    for (std::size_t k = 0; k < weights.size(); ++k) {
      EXPECT_NEAR(weights[k], r.weights[k], 5e-6 * r.weights[k]) << r.name << " " << k;
      sum += weights[k];
    }
    if (!weights.empty()) {
      EXPECT_NEAR(sum, 1, 1e-12) << r.name;
    }
  }
}

// --- Crossing a route ----------------------------------------------------------------------------

TEST(DomainSteepest, RouteCrossingCountsFourNeighbours)
{
  // A 4 × 3 route grid; a cell is crossed when occupied, or when two of its 4-neighbours are,
  // counted west (not on the walk's own grid), south, east, north: the second one is returned.
  struct Row {
    const char* name;
    std::vector<IPos> occupied;
    IPos at;
    bool own;
    bool crossing;
    IPos point;  // the cell returned when crossing
  };
  const Row rows[] = {
      {"on the route", {{1, 1}}, {1, 1}, false, true, {1, 1}},
      {"between west and north", {{0, 1}, {1, 2}}, {1, 1}, false, true, {1, 2}},
      {"own grid: west not counted", {{0, 1}, {1, 2}}, {1, 1}, true, false, {}},
      {"own grid: south and north", {{1, 0}, {1, 2}}, {1, 1}, true, true, {1, 2}},
      {"south, east, north: the second is east", {{1, 0}, {2, 1}, {1, 2}}, {1, 1}, false, true,
       {2, 1}},
      {"beside one cell", {{2, 1}}, {1, 1}, false, false, {}},
      {"diagonal cells are not neighbours", {{0, 0}, {2, 2}, {0, 2}, {2, 0}}, {1, 1}, false,
       false, {}},
      {"corner (0, 0): east and north", {{1, 0}, {0, 1}}, {0, 0}, false, true, {0, 1}},
      {"corner (3, 2): west and south", {{2, 2}, {3, 1}}, {3, 2}, false, true, {3, 1}},
      {"corner (3, 2), own grid", {{2, 2}, {3, 1}}, {3, 2}, true, false, {}},
  };
  const SteepestGround d;
  for (Row const& r : rows) {
    Grid2D<ChannelPoint*> grid(10, 10, 4, 3, 0, 0, 1);
    grid.initialize(nullptr);
    std::vector<std::unique_ptr<ChannelPoint>> points;
    for (IPos const& n : r.occupied) {
      points.push_back(channel_point_at(n.i * 10.0, n.j * 10.0));
      grid.getObject(n.i, n.j) = points.back().get();
    }
    ChannelPoint* point = points.front().get();  // overwritten by the call
    EXPECT_EQ(d.cross_route(&grid, r.at.i, r.at.j, point, r.own), r.crossing) << r.name;
    ChannelPoint* expected = r.crossing ? grid.getObject(r.point.i, r.point.j) : nullptr;
    EXPECT_EQ(point, expected) << r.name;
  }
}

TEST(DomainSteepest, RouteCrossingRefusals)
{
  const SteepestGround d;
  ChannelPoint* point = nullptr;
  EXPECT_TRUE(ThrowsInvariant([&] { d.cross_route(nullptr, 0, 0, point, false); },
                              "grid != NULL", domain_source));
  Grid2D<ChannelPoint*> grid(10, 10, 4, 3, 0, 0, 1);
  grid.initialize(nullptr);
  EXPECT_TRUE(ThrowsInvariant([&] { d.cross_route(&grid, 4, 0, point, false); }, "i < _nx",
                              "src/kernel/Grid2D.tpp"));
}

// --- The walk ------------------------------------------------------------------------------------

namespace {

// The walk cases, set on the 6 × 5 ground (10 m meshes, flow along +x) in downstream terms. Run
// downstream as written, and upstream (reverse) on the mirror image: column i becomes
// 5 − i, the pseudo-topography changes sign; margins, tops, erodibility, route, start nodes and
// the expected path and join are mirrored the same way, the outcome stays the same. Each case
// leaves a single candidate at every step, so that no draw is ever taken.
//
// Margins mx = 2, my = 1 unless said: extended grid i from −2 to 7, j from −1 to 5; the walk
// bounds −20 < i < 26, −10 < j < 15; beyond the downstream margin: i >= 8 (x > 70 m);
// inside the upstream margin: i <= −1 (x < 0). Along the corridor (row 2, the only erodible
// row), extrapolating keeps row 2 erodible and every other row at 0.
struct WalkCase {
  const char* name;
  int mx, my;
  bool (*erodible)(int i, int j);   // erodibility 1, else 0
  double (*top)(int i, int j);      // m
  double (*pseudo)(int i, int j);   // m
  std::vector<IPos> route;          // nodes holding a channel point
  IPos from, to;                    // (i0, j0), (i1, j1)
  double tolerance;                 // m
  bool ok;
  SteepestError error;
  std::vector<IPos> path;
  bool joined;
  IPos join;
};

bool corridor(int, int j) { return j == 2; }
double flat(int, int) { return 0; }
// Descending along the flow, 100 − i; its border elevations 95 to 100 clamp the margins.
double descending(int i, int) { return 100 - i; }

const std::vector<IPos> full_corridor = {{1, 2}, {2, 2}, {3, 2}, {4, 2},
                                         {5, 2}, {6, 2}, {7, 2}, {8, 2}};

// The loop of the self-crossing: start (1,3) → (2,3), then k = 2 to 8 along (3,3), (4,3), (4,2),
// (4,1), (3,1), (2,1), (2,2): only these cells erodible, tops k (m) so that with dz_max = 1.5
// only the next cell is in reach, pseudo-topography 100 − k. It keeps off the border rows,
// whose values the margin rows repeat.
const IPos loop_cells[] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {4, 2},
                           {4, 1}, {3, 1}, {2, 1}, {2, 2}};
int loop_index(int i, int j)
{
  for (int k = 0; k < 9; ++k)
    if (loop_cells[k].i == i && loop_cells[k].j == j) return k;
  return -1;
}

const WalkCase walk_cases[] = {
    {"start refused: first node not erodible", 2, 1,
     [](int i, int j) { return j == 2 && i != 0; }, flat, descending, {}, {0, 2}, {1, 2}, 1,
     false, STEEP_SHORT, {}, false, {}},
    {"start refused: second node not erodible", 2, 1,
     [](int i, int j) { return j == 2 && i != 1; }, flat, descending, {}, {0, 2}, {1, 2}, 1,
     false, STEEP_SHORT, {}, false, {}},
    {"start refused: start nodes 1.75 m apart, 2·tolerance 1.5", 2, 1, corridor,
     [](int i, int j) { return i == 1 && j == 2 ? 1.75 : 0.0; }, descending, {}, {0, 2},
     {1, 2}, 0.75, false, STEEP_SHORT, {}, false, {}},
    {"start accepted: start nodes exactly 2·tolerance apart", 2, 1, corridor,
     [](int i, int j) { return i == 0 && j == 2 ? 0.0 : 1.5; }, descending, {}, {0, 2},
     {1, 2}, 0.75, true, STEEP_OK, full_corridor, false, {}},
    {"trap: the only node ahead exactly 2·tolerance higher", 2, 1, corridor,
     [](int i, int j) { return i == 3 && j == 2 ? 1.5 : 0.0; }, descending, {}, {0, 2},
     {1, 2}, 0.75, false, STEEP_TRAP, {{1, 2}, {2, 2}}, false, {}},
    {"corridor to beyond the downstream margin", 2, 1, corridor, flat, descending, {}, {0, 2},
     {1, 2}, 1, true, STEEP_OK, full_corridor, false, {}},
    {"start already beyond the downstream margin", 2, 1, corridor, flat, descending, {},
     {8, 2}, {9, 2}, 1, false, STEEP_SHORT, {}, false, {}},
    {"one node, then beyond the downstream margin", 2, 1, corridor, flat, descending, {},
     {6, 2}, {7, 2}, 1, true, STEEP_OK, {{7, 2}, {8, 2}}, false, {}},
    {"trap: nothing erodible ahead", 2, 1, [](int i, int j) { return j == 2 && i != 3; }, flat,
     descending, {}, {0, 2}, {1, 2}, 1, false, STEEP_TRAP, {{1, 2}, {2, 2}}, false, {}},
    // (3, 2) lies 1 m below its neighbours: reached from (2, 2), but the rim ahead, (4, 2) at
    // 0.5 m, stands 1.5 m = 2·tolerance above it.
    {"trap: a pit whose rim stands 2·tolerance above", 2, 1, corridor,
     [](int i, int j) { return j != 2 ? 0.0 : (i == 3 ? -1.0 : (i == 4 ? 0.5 : 0.0)); },
     descending, {}, {0, 2}, {1, 2}, 0.75, false, STEEP_TRAP, {{1, 2}, {2, 2}, {3, 2}}, false,
     {}},
    {"a hollow of the pseudo-topography is left on a relaxed step", 2, 1, corridor, flat,
     [](int i, int j) { return i == 3 && j == 2 ? 50.0 : 100.0 - i; }, {}, {0, 2}, {1, 2}, 1,
     true, STEEP_OK, full_corridor, false, {}},
    {"route met at the first node: too short, join kept", 2, 1, corridor, flat, descending,
     {{1, 2}}, {0, 2}, {1, 2}, 1, false, STEEP_SHORT, {}, true, {1, 2}},
    {"route met at the second node: too short, join kept", 2, 1, corridor, flat, descending,
     {{2, 2}}, {0, 2}, {1, 2}, 1, false, STEEP_SHORT, {{1, 2}}, true, {2, 2}},
    {"route met at the third node: cutoff", 2, 1, corridor, flat, descending, {{3, 2}},
     {0, 2}, {1, 2}, 1, true, STEEP_CUTOFF, {{1, 2}, {2, 2}}, true, {3, 2}},
    // mx = 4: the third node (−1, 2) still lies in the upstream margin (x = −10 m < 0).
    {"route met in the upstream margin: cutoff refused", 4, 1, corridor, flat, descending,
     {{-1, 2}}, {-4, 2}, {-3, 2}, 1, false, STEEP_CUTOFF, {{-3, 2}, {-2, 2}}, true, {-1, 2}},
    // (3, 2) has east (4, 2) and north (3, 3) on the route: the second found, north, is met.
    {"wedged between two diagonal route cells: cutoff", 2, 1, corridor, flat, descending,
     {{4, 2}, {3, 3}}, {0, 2}, {1, 2}, 1, true, STEEP_CUTOFF, {{1, 2}, {2, 2}}, true, {3, 3}},
    {"beside a single route cell: no crossing", 2, 1, corridor, flat, descending, {{3, 3}},
     {0, 2}, {1, 2}, 1, true, STEEP_OK, full_corridor, false, {}},
    // (2, 2) has south (2, 1) and north (2, 3) on the walk.
    {"self-crossing", 2, 1, [](int i, int j) { return loop_index(i, j) >= 0; },
     [](int i, int j) { return loop_index(i, j) >= 0 ? 1.0 * loop_index(i, j) : 0.0; },
     [](int i, int j) { return loop_index(i, j) >= 0 ? 100.0 - loop_index(i, j) : 100.0; }, {},
     {1, 3}, {2, 3}, 0.75, false, STEEP_SELF_CUT,
     {{2, 3}, {3, 3}, {4, 3}, {4, 2}, {4, 1}, {3, 1}, {2, 1}}, false, {}},
    // my = 0: the walk bounds along y are 0 < j < 5, so row 0 is the outer bound. Column 2 is
    // the only erodible one and the pseudo-topography 50 + j falls towards it: strict steps
    // sideways to the flow.
    {"sideways to the outer bound: complete", 2, 0, [](int i, int) { return i == 2; }, flat,
     [](int, int j) { return 50.0 + j; }, {}, {2, 4}, {2, 3}, 1, true, STEEP_OK,
     {{2, 3}, {2, 2}, {2, 1}, {2, 0}}, false, {}},
    // The same in the upstream margin: column −1 reads 2·10 − (0.25·10 + 0.75·20) = 2.5 m
    // from the tops 10 (column 0) and 20 (column 1), columns −2 and 0 read 10: walls of more
    // than 2·tolerance = 2 m on both sides. The walk stops at (−1, 0), inside the margin.
    {"sideways to the outer bound in the upstream margin", 2, 0,
     [](int, int) { return true; },
     [](int i, int) { return i == 0 ? 10.0 : (i == 1 ? 20.0 : 0.0); },
     [](int, int j) { return 50.0 + j; }, {}, {-1, 4}, {-1, 3}, 1, false, STEEP_UP_OR_DOWN,
     {{-1, 3}, {-1, 2}, {-1, 1}}, false, {}},
};

}  // namespace

namespace {

// Runs c downstream, or upstream on its mirror image, and checks its outcome: result, code,
// path, join, and that no draw was taken.
void check_walk(WalkCase const& c, bool reverse)
{
  const std::string name = std::string(c.name) + (reverse ? " (reverse)" : "");
  auto col = [reverse](int i) { return reverse ? 5 - i : i; };
  auto mirror = [&](IPos n) { return IPos(col(n.i), n.j); };
  SteepestGround g;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i) {
      g.top(i, j, c.top(col(i), j));
      g.pseudo(i, j, (reverse ? -1 : 1) * c.pseudo(col(i), j));
      g.erodibility(i, j, c.erodible(col(i), j) ? 1 : 0);
    }
  }
  g.ready(c.mx, c.my);
  RouteGrid route(g);
  for (IPos const& n : c.route) route.put(col(n.i), n.j);

  Search search;
  search.error = STEEP_COMPLETE;
  const bool ok = search.run(g, mirror(c.from), mirror(c.to), c.tolerance, reverse,
                             c.route.empty() ? nullptr : &route.grid);
  EXPECT_EQ(ok, c.ok) << name;
  EXPECT_EQ(search.error, c.error) << name << ": " << g.steepest_error(search.error);
  std::vector<IPos> expected;
  for (IPos const& n : c.path) expected.push_back(mirror(n));
  EXPECT_EQ(search.nodes(), steepest_nodes_text(expected)) << name;
  if (c.joined) {
    ASSERT_NE(search.join, nullptr) << name;
    const IPos at = mirror(c.join);
    EXPECT_EQ(search.join, route.grid.getObject(at.i + c.mx, at.j + c.my)) << name;
  } else {
    EXPECT_EQ(search.join, nullptr) << name;
  }
  EXPECT_EQ(search.uniform.draws, 0) << name;
}

// The hook: from (4,3) → (3,3) west along row 3, down to (2,2), then east along row 2 beyond the
// downstream margin. Erodible: those cells and row 2 from column 3 on; tops (4,3) 0, (3,3) 1,
// (2,3) 2, (2,2) 3, then 4 along row 2, so that with dz_max = 1.5 each step reaches only the
// next cell; pseudo-topography 100 down to 94 at (5, 2). At (3, 2) the walk has (2, 2) west
// and (3, 3) north: downstream the node just left lies west and is not counted, so the walk goes
// on; on the mirror image upstream it lies east, and counts.
bool hook_erodible(int i, int j)
{
  return (j == 3 && i >= 2 && i <= 4) || (j == 2 && i >= 2);
}
double hook_top(int i, int j)
{
  if (j == 3) return i >= 2 && i <= 4 ? 4.0 - i : 0.0;
  return j == 2 ? (i == 2 ? 3.0 : 4.0) : 0.0;
}
double hook_pseudo(int i, int j)
{
  if (j == 3 && i >= 2 && i <= 4) return 96.0 + i;  // 100, 99, 98 from (4, 3) to (2, 3)
  if (j == 2 && i >= 2) return 99.0 - i;            // 97 at (2, 2) to 94 at (5, 2)
  return 100;
}

}  // namespace

TEST(DomainSteepest, WalkCasesBothWays)
{
  for (WalkCase const& c : walk_cases)
    for (bool reverse : {false, true}) check_walk(c, reverse);
}

TEST(DomainSteepest, OwnCrossingLeavesTheWestNeighbourOut)
{
  const WalkCase downstream = {
      "hook, downstream: (3, 2) beside (2, 2) west and (3, 3) north goes on", 2, 1,
      hook_erodible, hook_top, hook_pseudo, {}, {4, 3}, {3, 3}, 0.75, true, STEEP_OK,
      {{3, 3}, {2, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}, false, {}};
  check_walk(downstream, false);
  const WalkCase upstream = {
      "hook, upstream: (2, 2) beside (3, 2) east and (2, 3) north crosses", 2, 1, hook_erodible,
      hook_top, hook_pseudo, {}, {4, 3}, {3, 3}, 0.75, false, STEEP_SELF_CUT,
      {{3, 3}, {2, 3}, {2, 2}}, false, {}};
  check_walk(upstream, true);
}

TEST(DomainSteepest, PathHoldsTheTrueTopographyWithWater)
{
  // Along the corridor: tops 3 + i/10 and 0.5 m of water at (2, 2) and (4, 2); tolerance 5 m.
  // Beyond the grid the path holds the extrapolated true topography with water.
  SteepestGround g;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i) {
      g.top(i, j, 3 + i / 10.0);
      g.pseudo(i, j, descending(i, j));
      g.erodibility(i, j, corridor(i, j) ? 1 : 0);
    }
  }
  g.water(2, 2, 0.5);
  g.water(4, 2, 0.5);
  g.ready(2, 1);
  Search search;
  ASSERT_TRUE(search.run(g, {0, 2}, {1, 2}, 5, false));
  Domain::SteepestPath const& path = search.path;
  ASSERT_EQ(path.size(), 8u);
  const double in_grid[] = {3.1, 3.2 + 0.5, 3.3, 3.4 + 0.5, 3.5};  // (1, 2) to (5, 2)
  for (std::size_t k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(path[k].second, in_grid[k]) << k;
  for (std::size_t k = 5; k < 8; ++k)
    EXPECT_EQ(path[k].second,
              g.get_topo_extrapolated(true, true, path[k].first.i, path[k].first.j, 2, 1, true))
        << k;
}

TEST(DomainSteepest, MarginsNotSetReadAndDrawNothing)
{
  // Before the network sets the margins (2147483647), and with a negative one, nothing is read:
  // reading the start nodes, off the grid before any border elevation exists, would throw.
  for (MarginPair const& r : margins_not_set) {
    SteepestGround g;
    g.margin_x(r.mx);
    g.margin_y(r.my);
    g.update_slope(0, 90);
    SeedGenerator seeds;
    CountingUniform uniform(&seeds);
    std::unique_ptr<ChannelPoint> old = channel_point_at(0, 0);
    ChannelPoint* join = old.get();
    Domain::SteepestPath path(3, {IPos(1, 1), 1.0});
    path.reserve(40);
    const std::size_t capacity = path.capacity();
    SteepestError error = STEEP_OK;
    EXPECT_FALSE(g.margins_set()) << r.mx << ", " << r.my;
    EXPECT_FALSE(g.find_steepest(nullptr, &uniform, -5, -5, -4, -5, join, path, error, 1, false))
        << r.mx << ", " << r.my;
    EXPECT_EQ(error, STEEP_UNKNOWN);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(path.capacity(), capacity);
    EXPECT_EQ(join, nullptr);
    EXPECT_EQ(uniform.draws, 0);
  }
}

TEST(DomainSteepest, RefusesAMissingGenerator)
{
  SteepestGround g;
  g.ready(2, 1);
  ChannelPoint* join = nullptr;
  Domain::SteepestPath path(2, {IPos(1, 1), 1.0});
  SteepestError error = STEEP_OK;
  EXPECT_TRUE(ThrowsInvariant(
      [&] { g.find_steepest(nullptr, nullptr, 0, 2, 1, 2, join, path, error, 1, false); },
      "uniform != NULL", domain_source));
  EXPECT_EQ(path.size(), 2u);
  EXPECT_EQ(error, STEEP_OK);
}

TEST(DomainSteepest, FixedSeedReproducesThePathWithOneDrawPerChoice)
{
  // Regional slope 0.01 along +x over a flat pseudo-topography: the detrended surface −0.1·i
  // falls along the flow everywhere, margins included, so every step is strict. Erodible: rows
  // 1 to 3 of the columns up to 2 (and the upstream margin, which mirrors them), row 2 only
  // from column 3 on. From (−2, 2) → (−1, 2), the nodes of columns −1, 0 and 1 each have two or
  // three lower erodible neighbours ahead (a draw each), the nodes from column 2 on just one:
  // 3 draws, and the path runs to (8, 2), 10 nodes.
  auto make = [] {
    auto g = std::make_unique<SteepestGround>();
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 6; ++i)
        g->erodibility(i, j, (i <= 2 ? (j >= 1 && j <= 3) : j == 2) ? 1 : 0);
    g->ready(2, 1, 0.01);
    return g;
  };
  auto run = [&](std::vector<IPos>& nodes, int& draws) {
    auto g = make();
    Search search;
    search.seeds.reset(20240611);
    EXPECT_TRUE(search.run(*g, {-2, 2}, {-1, 2}, 1, false));
    EXPECT_EQ(search.error, STEEP_OK);
    nodes = path_nodes(search.path);
    draws = search.uniform.draws;
  };
  std::vector<IPos> first;
  std::vector<IPos> second;
  int first_draws = 0;
  int second_draws = 0;
  run(first, first_draws);
  run(second, second_draws);
  EXPECT_EQ(first_draws, 3);
  EXPECT_EQ(second_draws, 3);
  EXPECT_EQ(steepest_nodes_text(first), steepest_nodes_text(second));

  // The three draws of seed 20240611 and the choices they make. From (−1, 2), d = (1, 0): the
  // diagonals fall 0.1 over 14.1421 m and turn 45°, w = 0.00707107·0.728553 = 0.00515165, the
  // straight step 0.1 / 10 = 0.01: partial sums 0.253731, 0.746269, 1.
  SeedGenerator twin;
  twin.reset(20240611);
  UniformDistributionGenerator draws(&twin);
  const double u[3] = {draws(), draws(), draws()};
  std::vector<IPos> expected = {{-1, 2}};
  IPos at(-1, 2);
  IPos last_step(1, 0);
  for (double const& draw : u) {
    // Weights by the turn from the last step: straight 1, 45° 0.728553, 90° 0.25, times the
    // fall per metre (0.01 straight, 0.00707107 diagonal), over the candidates of rows 1 to 3.
    struct Option {
      int dj;
      double weight;
    };
    std::vector<Option> options;
    for (int dj = -1; dj <= 1; ++dj) {
      if (at.j + dj < 1 || at.j + dj > 3) continue;
      const double fall = dj == 0 ? 0.01 : 0.1 / std::sqrt(200.0);
      const int turn = std::abs(dj - last_step.j);  // eighths of a turn, d and o both (1, ·)
      const double c2 = turn == 0 ? 1 : (turn == 1 ? 0.7285533911 : 0.25);
      options.push_back({dj, fall * c2});
    }
    double total = 0;
    for (Option const& o : options) total += o.weight;
    double sum = 0;
    int chosen = options.back().dj;
    for (Option const& o : options) {
      sum += o.weight / total;
      if (draw <= sum) {
        chosen = o.dj;
        break;
      }
    }
    last_step = IPos(1, chosen);
    at = IPos(at.i + 1, at.j + chosen);
    expected.push_back(at);
  }
  // From column 2 the only way is row 2, then along it beyond the margin.
  for (int i = 3; i <= 8; ++i) expected.push_back(IPos(i, 2));
  EXPECT_EQ(steepest_nodes_text(first), steepest_nodes_text(expected));
  // The draws 0.410496, 0.950542, 0.758261: straight on (0.253731 < u <= 0.746269), the last
  // diagonal (u > 0.746269), then from d = (1, 1) with (2, 2) at 0.25·0.00707107 and (2, 3) at
  // 0.728553·0.01, partial sums 0.195266 and 1: (2, 3).
  EXPECT_NEAR(u[0], 0.410496, 1e-6);
  EXPECT_NEAR(u[1], 0.950542, 1e-6);
  EXPECT_NEAR(u[2], 0.758261, 1e-6);
  const std::vector<IPos> literal = {{-1, 2}, {0, 2}, {1, 3}, {2, 3}, {3, 2},
                                     {4, 2},  {5, 2}, {6, 2}, {7, 2}, {8, 2}};
  EXPECT_EQ(steepest_nodes_text(first), steepest_nodes_text(literal));
}

// --- Debug lines ---------------------------------------------------------------------------------

namespace {

// The corridor of the debug lines: tops 12.5 m, erodibility 3e-08 along row 2 (0 elsewhere),
// pseudo-topography 100 − i except row 0 at 80, so that the border elevations of the
// pseudo-topography span 80 to 100 and do not clamp the extrapolated row 2: (6, 2) reads
// 2·95 − (0.25·95 + 0.75·96) = 94.25, (7, 2) reads 95; (−1, 2) reads
// 2·100 − (0.25·100 + 0.75·99) = 100.75, clamped to 100, and (−2, 2) 100.
struct DebugGround : SteepestGround {
  DebugGround()
  {
    for (int j = 0; j < 5; ++j) {
      for (int i = 0; i < 6; ++i) {
        top(i, j, 12.5);
        erodibility(i, j, j == 2 ? 3e-08 : 0);
        pseudo(i, j, j == 0 ? 80.0 : 100.0 - i);
      }
    }
    ready(2, 1);
  }
  bool walk(bool reverse)
  {
    Search search;
    return reverse ? search.run(*this, {0, 2}, {-1, 2}, 1, true)
                   : search.run(*this, {5, 2}, {6, 2}, 1, false);
  }
};

}  // namespace

TEST(DomainSteepest, DebugLinesWithTheSteepestCategoryAtDebugLevel)
{
  const std::string debug = "    Debug     : ";
  const std::string topo = " true_topo_prev = 12.5 true_topo_cur = 12.5";
  const std::string erod = " true_erod_prev = 3e-08 true_erod_cur = 3e-08\n";
  struct Row {
    const char* name;
    bool reverse;
    bool avulsions;  // the category switched on: avulsions, else construction
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      // Downstream from (5, 2): (6, 2) at 94.25 is a new lowest (strict, no line), (7, 2) at 95
      // is not (relaxed), (8, 2) lies beyond the margin.
      {"downstream, avulsions traced", false, true,
       {debug + "     Start point (5, 2) :" + topo + erod,
        debug + "     Current point (6, 2) : " + topo + erod,
        debug + "     Current point (7, 2) : " + topo + erod,
        debug + "     Leaving depression (95 > 94.25) at i,j = 7,2\n",
        debug + "     Current point (8, 2) : true_topo = 12.5\n"}},
      // Upstream from (0, 2) at 100: (−1, 2) and (−2, 2) at 100 are no new highest (relaxed),
      // (−3, 2) lies beyond the upstream margin.
      {"upstream, construction traced", true, false,
       {debug + "     Start point (0, 2) :" + topo + erod,
        debug + "     Current point (-1, 2) : " + topo + erod,
        debug + "     Leaving bump (100 < 100) at i,j = -1,2\n",
        debug + "     Current point (-2, 2) : " + topo + erod,
        debug + "     Leaving bump (100 < 100) at i,j = -2,2\n",
        debug + "     Current point (-3, 2) : true_topo = 12.5\n"}},
  };
  for (Row const& r : rows) {
    DebugGround g;
    g.tracing.setTraceLevel(TL_DEBUG);
    if (r.avulsions)
      g.tracing.setTraceAvuls(true);
    else
      g.tracing.setTraceConstruct(true);
    TraceCapture capture(g.tracing);
    EXPECT_TRUE(g.walk(r.reverse)) << r.name;
    EXPECT_EQ(capture.lines(), r.lines) << r.name;
    for (TraceLevel level : capture.levels()) EXPECT_EQ(level, TL_DEBUG) << r.name;
  }

  // Without the category, or below the debug level: nothing.
  DebugGround g;
  g.tracing.setTraceLevel(TL_ALL);
  TraceCapture capture(g.tracing);
  EXPECT_TRUE(g.walk(false));
  g.tracing.setTraceLevel(TL_INFO);
  g.tracing.setTraceAvuls(true);
  g.tracing.setTraceConstruct(true);
  EXPECT_TRUE(g.walk(true));
  EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// --- Scratch between searches --------------------------------------------------------------------

// A search's buffers are told before they grow, so that the run can count them against its
// memory budget. The corridor of PathHoldsTheTrueTopographyWithWater, margins 2 and 1: its marks
// cover (6 + 4) × (5 + 2) = 70 nodes, 1 B each, until they are sized; its path of 8 nodes, from an
// empty buffer, doubles at 0, 1, 2 and 4 nodes: 16, 32, 64 and 128 B (16 B a node). A check that
// throws at the third growth ends the search with 2 nodes, its marks cleared: the next search
// walks the whole corridor.
TEST(DomainSteepest, BuffersThatGrowAreToldFirst)
{
  SteepestGround g;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      g.top(i, j, 3 + i / 10.0);
      g.pseudo(i, j, descending(i, j));
      g.erodibility(i, j, corridor(i, j) ? 1 : 0);
    }
  EXPECT_EQ(g.steepest_marks_growth(), 0.0);  // no margins yet: no grid to mark
  g.ready(2, 1);
  EXPECT_EQ(g.steepest_marks_growth(), 70.0);
  ASSERT_EQ(sizeof(Domain::SteepestPath::value_type), 16u);
  std::vector<double> told;
  auto run = [&g](Search& search, Domain::SearchRoom const& admit) {
    return g.find_steepest(nullptr, &search.uniform, 0, 2, 1, 2, search.join, search.path,
                           search.error, 5, false, admit);
  };
  Search search;
  ASSERT_TRUE(run(search, [&told](double bytes) { told.push_back(bytes); }));
  EXPECT_EQ(search.path.size(), 8u);
  EXPECT_EQ(told, (std::vector<double>{16, 32, 64, 128}));
  EXPECT_EQ(g.steepest_marks_growth(), 0.0);  // sized by the search

  Search refused;
  EXPECT_THROW(run(refused,
                   [](double bytes) {
                     if (bytes > 32) throw std::runtime_error("no room");
                   }),
               std::runtime_error);
  EXPECT_EQ(refused.path.size(), 2u);
  Search again;
  ASSERT_TRUE(run(again, Domain::SearchRoom()));
  EXPECT_EQ(again.nodes(), search.nodes());
}

TEST(DomainSteepest, EverySearchStartsWithoutMarks)
{
  // Regression: the visited marks are reused between searches and must be cleared on every
  // exit. A search thrown out mid-walk (the walk reaches the margin before any border elevation
  // exists) after marking (2, 2) to (5, 2), then the same walk again: it must not meet the
  // marks of the first.
  SteepestGround g;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      g.pseudo(i, j, descending(i, j));
      g.erodibility(i, j, corridor(i, j) ? 1 : 0);
    }
  g.margin_x(2);
  g.margin_y(1);
  g.update_slope(0, 90);
  Search search;
  TraceCapture capture(g.tracing);  // the refusal's error line
  EXPECT_TRUE(ThrowsInvariant([&] { search.run(g, {1, 2}, {2, 2}, 1, false); }, "false",
                              domain_source));
  EXPECT_EQ(search.path.size(), 4u);

  g.compute_border_zmin();
  g.compute_border_zmax();
  const std::vector<IPos> expected = {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}};
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(search.run(g, {1, 2}, {2, 2}, 1, false))
        << run << ": " << g.steepest_error(search.error);
    EXPECT_EQ(search.nodes(), steepest_nodes_text(expected)) << run;
  }
  // A search that ends on a self-crossing leaves no mark either.
  SteepestGround loop;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      const int k = loop_index(i, j);
      loop.top(i, j, k >= 0 ? k : 0);
      loop.pseudo(i, j, k >= 0 ? 100.0 - k : 100.0);
      loop.erodibility(i, j, k >= 0 ? 1 : 0);
    }
  loop.ready(2, 1);
  for (int run = 0; run < 2; ++run) {
    EXPECT_FALSE(search.run(loop, {1, 3}, {2, 3}, 0.75, false));
    EXPECT_EQ(search.error, STEEP_SELF_CUT) << run;
    EXPECT_EQ(search.path.size(), 7u) << run;
  }
}
