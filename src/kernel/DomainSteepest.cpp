// The steepest-path search: a new channel course walked node by node down the pseudo-topography
// (up it in reverse), its admissible neighbours and their weights, the direction and turn rules,
// the crossing of a route, and the texts of the outcomes.
//
// Notation: (i, j) node indices of the extended grid, at (i·dx, j·dy) in the relative frame;
// mx, my the margins (cells); f = (c, s) the unit flow vector, turned by π in reverse; d the last
// step (current node − previous node) and o a neighbour offset, both in {−1, 0, 1}²;
// z the true topography with water, p and q the detrended pseudo-topography of the current node
// and of a neighbour, e the erodibility (every value read through the extrapolated read-outs,
// m relative to the reference elevation); tol the tolerance (m), dz_max = 2·tol.
#include "Domain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "ChannelPoint.hpp"
#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "UniformDistributionGenerator.hpp"
#include "iTracer.hpp"

namespace {

// How far the walk may run beyond the grid, in margins: far enough for a course that drifts
// along the margins to find its way, near enough to end a walk that never leaves.
constexpr std::int64_t walk_reach_margins = 10;

// |d × f| at or below this: the last step ran straight along (against) the flow.
constexpr double straight_tolerance = 1e-06;

// Smallest slope (m/m, in size) a weight is divided by on a step where no candidate goes
// downhill: flat moves weigh most without dividing by zero.
constexpr double flat_slope = 1e-06;

// Position of each direction on the ring of the eight neighbour directions, counter-clockwise
// from (1, 0), indexed by (sx + 1) + 3·(sy + 1) for the component signs sx, sy; (0, 0) has none.
constexpr int ring_position[9] = {
    5, 6, 7,   // (−1, −1), (0, −1), (1, −1)
    4, -1, 0,  // (−1, 0), (0, 0), (1, 0)
    3, 2, 1,   // (−1, 1), (0, 1), (1, 1)
};

// The turn between two directions by its number of eighths of a turn (0 to 4). A half turn
// reads QV_2PI, not QV_PI: it weighs as no turn, and never occurs in a walk, whose previous node
// is never a candidate.
constexpr double turn_angles[5] = {0.0, QV_PI / 4, QV_PI / 2, 3 * QV_PI / 4, QV_2PI};

// The squared turn factor c² = ((1 + cos a) / 2)² of each turn, computed once with the same
// cosine the turn angle would be given at every step: 1, 0.7286, 0.25, 0.0214 and 1.
const std::array<double, 5> turn_weights = [] {
  std::array<double, 5> w{};
  for (std::size_t k = 0; k < w.size(); ++k) {
    const double c = (1 + std::cos(turn_angles[k])) / 2;
    w[k] = c * c;
  }
  return w;
}();

// The sign of a component truncated to an int: 1 from 1 up, −1 from −1 down, else 0 (NaN too),
// without converting a real that an int cannot hold.
int truncated_sign(double x) { return x >= 1 ? 1 : (x <= -1 ? -1 : 0); }

// The number of eighths of a turn (0 to 4) between the directions of a and b; a zero offset has
// no direction and turns by 0.
int turn_eighths(Point2D const& a, Point2D const& b)
{
  const int ra = ring_position[(truncated_sign(a.get_abscissa()) + 1) +
                               3 * (truncated_sign(a.get_ordinate()) + 1)];
  const int rb = ring_position[(truncated_sign(b.get_abscissa()) + 1) +
                               3 * (truncated_sign(b.get_ordinate()) + 1)];
  if (ra < 0 || rb < 0) return 0;
  const int k = ra > rb ? ra - rb : rb - ra;
  return k > 4 ? 8 - k : k;
}

// The texts of the search outcomes, from STEEP_UNKNOWN (−2) to STEEP_COMPLETE (7).
constexpr SteepestError first_steepest_code = STEEP_UNKNOWN;
constexpr char const* steepest_texts[] = {
    "Unknown reason",                         // −2 STEEP_UNKNOWN
    "Cutoff",                                 // −1 STEEP_CUTOFF
    "OK",                                     //  0 STEEP_OK
    "Self intersection",                      //  1 STEEP_SELF_CUT
    "Exit upstream or downstream",            //  2 STEEP_UP_OR_DOWN
    "New path too short",                     //  3 STEEP_SHORT
    "Depression trap",                        //  4 STEEP_TRAP
    "Path goes outside extrapolated domain",  //  5 STEEP_OUT_EXT
    "Both old and new path are in margins",   //  6 STEEP_MARGINS
    "Unable to complete path up to margins",  //  7 STEEP_COMPLETE
};
constexpr char const* unknown_steepest_text = "Unknown reason";

// The four neighbours of a cell in the order a crossing counts them: west, south, east, north.
struct Side {
  int di;
  int dj;
};
constexpr Side crossing_sides[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

// Of the 4-neighbours of cell (i, j) in a w × h grid, counted in the order west (unless
// skip_west), south, east, north, the second that occupied(a, b) finds occupied: true with it in
// (a, b); false when fewer than two are. Neighbours off the grid are not counted.
template <class Occupied>
bool second_occupied_neighbour(Occupied const& occupied, std::int64_t w, std::int64_t h,
                               std::int64_t i, std::int64_t j, bool skip_west, std::int64_t& a,
                               std::int64_t& b)
{
  int count = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    if (k == 0 && skip_west) continue;
    const std::int64_t ni = i + crossing_sides[k].di;
    const std::int64_t nj = j + crossing_sides[k].dj;
    if (ni < 0 || ni >= w || nj < 0 || nj >= h) continue;
    if (!occupied(ni, nj)) continue;
    if (++count == 2) {
      a = ni;
      b = nj;
      return true;
    }
  }
  return false;
}

// The walk's own visited marks: one byte per cell of the extended grid, node (i, j) in cell
// (i + mx, j + my). Every mark set belongs to a node of the path, set just after the node is
// appended; on every exit of the search (exceptions included) the marks of the path's nodes are
// cleared, so that the bytes are all 0 again between searches.
class VisitedMarks {
public:
  VisitedMarks(std::vector<unsigned char>& cells, Domain::SteepestPath const& path,
               std::int64_t mx, std::int64_t my, std::int64_t w, std::int64_t h)
      : _cells(cells), _path(path), _mx(mx), _my(my), _w(w), _h(h)
  {
    const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (_cells.size() != area) _cells.assign(area, 0);
  }
  ~VisitedMarks()
  {
    for (auto const& node : _path)
      if (inside(node.first.i, node.first.j)) _cells[index(node.first.i, node.first.j)] = 0;
  }
  VisitedMarks(VisitedMarks const&) = delete;
  VisitedMarks& operator=(VisitedMarks const&) = delete;

  // −mx <= i < nx + mx and −my <= j < ny + my.
  bool inside(std::int64_t i, std::int64_t j) const
  {
    return i + _mx >= 0 && i + _mx < _w && j + _my >= 0 && j + _my < _h;
  }
  void mark(std::int64_t i, std::int64_t j) { _cells[index(i, j)] = 1; }
  // Node (i, j) inside lies on the walk or between two of its cells. The west neighbour is not
  // counted: a step along +x always leaves the node just walked there.
  bool crossing(std::int64_t i, std::int64_t j) const
  {
    if (marked(i + _mx, j + _my)) return true;
    std::int64_t a = 0;
    std::int64_t b = 0;
    return second_occupied_neighbour(
        [this](std::int64_t ci, std::int64_t cj) { return marked(ci, cj); }, _w, _h, i + _mx,
        j + _my, true, a, b);
  }

private:
  std::size_t index(std::int64_t i, std::int64_t j) const
  {
    return static_cast<std::size_t>((i + _mx) + _w * (j + _my));
  }
  bool marked(std::int64_t ci, std::int64_t cj) const
  {
    return _cells[static_cast<std::size_t>(ci + _w * cj)] != 0;
  }

  std::vector<unsigned char>& _cells;
  Domain::SteepestPath const& _path;
  std::int64_t _mx;
  std::int64_t _my;
  std::int64_t _w;
  std::int64_t _h;
};

// The debug lines of a search, each one message at TL_DEBUG (the caller has checked that the
// tracer admits them), numbers in the stream's default format.
// The start ("     Start point (", ") :") and each node reached ("     Current point (", ") : "):
// the true topographies and erodibilities of the previous node and of this one.
void trace_node(iTracer const* tracer, char const* opening, int i, int j, char const* closing,
                double z_prev, double z, double e_prev, double e)
{
  std::ostringstream os;
  os << opening << i << ", " << j << closing << " true_topo_prev = " << z_prev
     << " true_topo_cur = " << z << " true_erod_prev = " << e_prev << " true_erod_cur = " << e;
  trace_message(tracer, TL_DEBUG, os.str());
}

// A relaxed step: p not below the running minimum (reverse: not above the running maximum).
void trace_relaxed(iTracer const* tracer, bool reverse, double p, double extreme, int i, int j)
{
  std::ostringstream os;
  os << (reverse ? "     Leaving bump (" : "     Leaving depression (") << p
     << (reverse ? " < " : " > ") << extreme << ") at i,j = " << i << "," << j;
  trace_message(tracer, TL_DEBUG, os.str());
}

// The read-outs of the walk at node (i, j), extrapolated over the domain's own margins,
// detrended (m, relative): the true topography with water, and the pseudo-topography.
double walk_true_topo(Domain const& d, int i, int j)
{
  return d.get_topo_extrapolated(true, true, i, j, d.margin_x(), d.margin_y(), true);
}
double walk_pseudo_topo(Domain const& d, int i, int j)
{
  return d.get_topo_extrapolated(false, true, i, j, d.margin_x(), d.margin_y(), true);
}

void trace_end(iTracer const* tracer, int i, int j, double z)
{
  std::ostringstream os;
  os << "     Current point (" << i << ", " << j << ") : " << "true_topo = " << z;
  trace_message(tracer, TL_DEBUG, os.str());
}

}  // namespace

// --- The walk ------------------------------------------------------------------------------------

bool Domain::margins_set() const
{
  return _margin_x >= 0 && _margin_y >= 0 && _margin_x != QV_UNKNOWN_INT_VALUE &&
         _margin_y != QV_UNKNOWN_INT_VALUE;
}

bool Domain::steepest_debug() const
{
  return _tracer != nullptr && _tracer->traceSteepest() && _tracer->traceLevel(TL_DEBUG);
}

// The first k with u <= w0 + … + wk, u one draw on [0, 1]; the last when u exceeds every sum.
std::size_t Domain::steepest_choice(std::vector<double> const& weights,
                                    UniformDistributionGenerator* uniform)
{
  if (weights.size() == 1) return 0;
  const double u = (*uniform)();
  double sum = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    sum += weights[k];
    if (u <= sum) return k;
  }
  return weights.size() - 1;
}

// The walk's state from one node to the next: the current node (i, j) with its true topography
// z, the previous node with z_prev, the running extreme of the pseudo-topography of the strict
// steps (lowest; reverse: highest), the way, the largest true-topography change of a step
// (2·tolerance), whether the debug lines are written, the candidates of the current node, and
// what the path's growth is told to (find_steepest's admit).
struct Domain::SteepestWalk {
  int prev_i;
  int prev_j;
  int i;
  int j;
  double z_prev;
  double z;
  double extreme;
  bool reverse;
  double dz_max;
  bool debug;
  std::vector<IPos> nodes;
  std::vector<double> weights;
  SearchRoom const& admit;
};

void Domain::steepest_append(SteepestWalk const& walk, SteepestPath& path, QV_int i, QV_int j,
                             double z)
{
  if (walk.admit && path.size() == path.capacity()) {
    // A full path doubles (one node at least), its old buffer held while the nodes move.
    const std::size_t grown = std::max<std::size_t>(2 * path.size(), 1);
    walk.admit(static_cast<double>(grown * sizeof(SteepestPath::value_type)));
    path.reserve(grown);
  }
  path.emplace_back(IPos(i, j), z);
}

double Domain::steepest_marks_growth() const
{
  if (!margins_set()) return 0;
  // (nx + 2·mx) × (ny + 2·my) bytes, in doubles: a margin of any size gives a finite figure.
  const double area = (_nx + 2.0 * _margin_x) * (_ny + 2.0 * _margin_y);
  const auto held = static_cast<double>(_steepest_marks.capacity());
  return area > held ? area : 0;
}

bool Domain::find_steepest(Grid2D<ChannelPoint*>* route, UniformDistributionGenerator* uniform,
                           int i0, int j0, int i1, int j1, ChannelPoint*& join,
                           SteepestPath& path, SteepestError& error, double tolerance,
                           bool reverse, SearchRoom const& admit) const
{
  QV_ASSERT_IN(uniform != NULL, invariant_file);
  path.clear();
  error = STEEP_UNKNOWN;
  join = nullptr;
  // Unset margins (2147483647) would put the walk bounds and the extended grid beyond any int
  // and any memory: there is no margin to walk to yet.
  if (!margins_set()) return false;

  SteepestWalk walk{i0, j0, i1, j1, 0, 0, 0, reverse, 2 * tolerance, steepest_debug(), {}, {},
                    admit};
  if (!steepest_start(walk)) {
    error = STEEP_SHORT;
    return false;
  }
  // The walk's visited marks over the extended grid (nx + 2·mx) × (ny + 2·my), in 64 bits.
  const std::int64_t mx = _margin_x;
  const std::int64_t my = _margin_y;
  VisitedMarks marks(_steepest_marks, path, mx, my, _nx + 2 * mx, _ny + 2 * my);
  walk.nodes.reserve(_grid_vectors.size());
  walk.weights.reserve(_grid_vectors.size());
  while (!steepest_walk_ends(walk)) {
    if (walk.debug)
      trace_node(_tracer, "     Current point (", walk.i, walk.j, ") : ", walk.z_prev, walk.z,
                 get_erodibility_extrapolated(walk.prev_i, walk.prev_j),
                 get_erodibility_extrapolated(walk.i, walk.j));
    // Nodes beyond the margins are neither tested nor marked.
    const bool inside = marks.inside(walk.i, walk.j);
    if (inside) {
      if (marks.crossing(walk.i, walk.j)) {
        error = path.size() < 2 ? STEEP_SHORT : STEEP_SELF_CUT;
        return false;
      }
      if (route != nullptr &&
          cross_route(route, static_cast<int>(walk.i + mx), static_cast<int>(walk.j + my), join,
                      false))
        return steepest_meets_route(join, path.size(), reverse, error);
    }
    steepest_append(walk, path, walk.i, walk.j, walk.z);
    if (inside) marks.mark(walk.i, walk.j);
    if (!steepest_step(walk, uniform)) {
      error = STEEP_TRAP;
      return false;
    }
  }
  return steepest_end(walk, path, error);
}

bool Domain::steepest_start(SteepestWalk& walk) const
{
  // The pseudo-topography and true topography of the start node, the true topography of the
  // next one, and both erodibilities.
  walk.extreme = walk_pseudo_topo(*this, walk.prev_i, walk.prev_j);
  walk.z_prev = walk_true_topo(*this, walk.prev_i, walk.prev_j);
  walk.z = walk_true_topo(*this, walk.i, walk.j);
  const double e_start = get_erodibility_extrapolated(walk.prev_i, walk.prev_j);
  const double e_next = get_erodibility_extrapolated(walk.i, walk.j);
  if (walk.debug)
    trace_node(_tracer, "     Start point (", walk.prev_i, walk.prev_j, ") :", walk.z_prev, walk.z,
               e_start, e_next);
  // Both start nodes erodible and no step of 2·tol or more between them (equality passes).
  return e_start > 0 && e_next > 0 && std::fabs(walk.z - walk.z_prev) <= walk.dz_max;
}

bool Domain::steepest_walk_ends(SteepestWalk const& walk) const
{
  // Walk bounds −10·mx < i < nx + 10·mx, −10·my < j < ny + 10·my, in 64 bits; j tested first.
  const std::int64_t low_i = -walk_reach_margins * _margin_x;
  const std::int64_t high_i = _nx + walk_reach_margins * _margin_x;
  const std::int64_t low_j = -walk_reach_margins * _margin_y;
  const std::int64_t high_j = _ny + walk_reach_margins * _margin_y;
  return !(walk.j > low_j && walk.j < high_j) || !(walk.i > low_i && walk.i < high_i) ||
         steepest_stop(walk.i, walk.j, walk.reverse);
}

bool Domain::steepest_meets_route(ChannelPoint const* join, std::size_t walked, bool reverse,
                                  SteepestError& error) const
{
  if (walked < 2) {
    error = STEEP_SHORT;
    return false;
  }
  error = STEEP_CUTOFF;
  // The course may take over the channel from join on, unless join lies in the margin the
  // course comes from.
  return cutoff_ok(Point2D(join->get_abscissa(), join->get_ordinate()), reverse);
}

bool Domain::steepest_step(SteepestWalk& walk, UniformDistributionGenerator* uniform) const
{
  // Strict step: a new lowest (reverse: highest) pseudo-topography; any other step is relaxed
  // and must go with the flow.
  const double p = walk_pseudo_topo(*this, walk.i, walk.j);
  const bool strict = walk.reverse ? p > walk.extreme : p < walk.extreme;
  if (strict)
    walk.extreme = p;
  else if (walk.debug)
    trace_relaxed(_tracer, walk.reverse, p, walk.extreme, walk.i, walk.j);
  const Point2D cur(walk.i, walk.j);
  const Point2D prev(walk.prev_i, walk.prev_j);
  int n = select_steepest_neighbors(cur, walk.z, p, prev, !strict, walk.reverse, walk.dz_max,
                                    walk.nodes, walk.weights);
  if (n == 0 && strict)
    n = select_steepest_neighbors(cur, walk.z, p, prev, true, walk.reverse, walk.dz_max,
                                  walk.nodes, walk.weights);
  if (n == 0) return false;  // a depression trap

  const IPos next = walk.nodes[steepest_choice(walk.weights, uniform)];
  walk.z_prev = walk.z;
  walk.z = walk_true_topo(*this, next.i, next.j);
  walk.prev_i = walk.i;
  walk.prev_j = walk.j;
  walk.i = next.i;
  walk.j = next.j;
  return true;
}

bool Domain::steepest_end(SteepestWalk const& walk, SteepestPath& path,
                          SteepestError& error) const
{
  // The node that ended the walk is not in the path yet.
  if (path.empty()) {
    error = STEEP_SHORT;
    return false;
  }
  const Point2D end(walk.i * _dx, walk.j * _dy);
  if (walk.reverse ? is_inside_downstream_margin(end) : is_inside_upstream_margin(end)) {
    error = STEEP_UP_OR_DOWN;
    return false;
  }
  steepest_append(walk, path, walk.i, walk.j, walk.z);
  error = STEEP_OK;
  if (walk.debug) trace_end(_tracer, walk.i, walk.j, walk.z);
  return true;
}

// --- Candidates and their weights ----------------------------------------------------------------

// For each candidate o: s = (q − p) / L, c = (1 + cos a(d, o)) / 2; walking way s < 0 (reverse
// s > 0). With some candidate walking: w = |s|·c², the others dropped; with none: w = c² /
// max(|s|, 1e-6), favouring flat and straight moves. Then w / Σ w.
int Domain::select_steepest_neighbors(Point2D const& cur, double z_cur, double p_cur,
                                      Point2D const& prev, bool relaxed, bool reverse,
                                      double dz_max, std::vector<IPos>& nodes,
                                      std::vector<double>& weights) const
{
  const Vector2D last(cur - prev);
  nodes.clear();
  weights.clear();
  // cur is a node of the walk and each n one step from it, within the walk's int bounds.
  const int ci = static_cast<int>(cur.get_abscissa());
  const int cj = static_cast<int>(cur.get_ordinate());

  struct Candidate {
    IPos node;
    double slope;
    double turn;  // c²
    bool walking;
  };
  std::array<Candidate, 8> found{};
  std::size_t count = 0;
  bool any_walking = false;
  for (Vector2D const& offset : _grid_vectors) {
    const Point2D n = cur + offset;
    if (n == cur || n == prev) continue;
    if (!is_valid_dir(relaxed, reverse, last, offset)) continue;
    const int ni = static_cast<int>(n.get_abscissa());
    const int nj = static_cast<int>(n.get_ordinate());
    // The tests read nothing but values and all must hold: the one that rejects most neighbours
    // of a strict step, lower (reverse: higher) ground, goes first.
    const double q = get_topo_extrapolated(false, true, ni, nj, _margin_x, _margin_y, true);
    if (!relaxed && !(reverse ? q > p_cur : q < p_cur)) continue;
    if (!(get_erodibility_extrapolated(ni, nj) > 0)) continue;
    const double z = get_topo_extrapolated(true, true, ni, nj, _margin_x, _margin_y, true);
    if (!(std::fabs(z - z_cur) < dz_max)) continue;

    const double length = ni == ci ? _dy : (nj == cj ? _dx : _mesh_diag);
    const double slope = (q - p_cur) / length;
    const bool walking = reverse ? slope > 0 : slope < 0;
    found[count++] = {IPos(ni, nj), slope,
                      turn_weights[static_cast<std::size_t>(turn_eighths(last, offset))],
                      walking};
    any_walking = any_walking || walking;
  }

  double sum = 0;
  for (std::size_t k = 0; k < count; ++k) {
    Candidate const& c = found[k];
    if (any_walking && !c.walking) continue;
    const double w = any_walking ? std::fabs(c.slope) * c.turn
                                 : c.turn / std::max(std::fabs(c.slope), flat_slope);
    nodes.push_back(c.node);
    weights.push_back(w);
    sum += w;
  }
  for (double& w : weights) w /= sum;
  return static_cast<int>(nodes.size());
}

bool Domain::is_valid_dir(bool check, bool reverse, Vector2D const& last,
                          Vector2D const& step) const
{
  if (!check) return true;
  Point2D f(_cos_flow, _sin_flow);
  if (reverse) f.rotate_pi();
  // With the flow, or across it: go on with the flow. Straight against it: go on against it.
  if (last.scalar(f) >= 0 || std::fabs(last.vectorial(f)) > straight_tolerance)
    return step.scalar(f) > 0;
  return step.scalar(f) < 0;
}

double Domain::get_angle(Vector2D const& a, Vector2D const& b) const
{
  return turn_angles[turn_eighths(a, b)];
}

// --- Crossing a route ----------------------------------------------------------------------------

bool Domain::cross_route(Grid2D<ChannelPoint*>* grid, int i, int j, ChannelPoint*& point,
                         bool own) const
{
  QV_ASSERT_IN(grid != NULL, invariant_file);
  point = grid->getObject(i, j);
  if (point != nullptr) return true;
  std::int64_t a = 0;
  std::int64_t b = 0;
  auto occupied = [grid](std::int64_t ci, std::int64_t cj) {
    return grid->getObject(static_cast<int>(ci), static_cast<int>(cj)) != nullptr;
  };
  if (!second_occupied_neighbour(occupied, grid->getNx(), grid->getNy(), i, j, own, a, b))
    return false;
  point = grid->getObject(static_cast<int>(a), static_cast<int>(b));
  return true;
}

std::string Domain::steepest_error(SteepestError error) const
{
  const int k = static_cast<int>(error) - static_cast<int>(first_steepest_code);
  const int count = static_cast<int>(sizeof(steepest_texts) / sizeof(steepest_texts[0]));
  if (k < 0 || k >= count) return unknown_steepest_text;
  return steepest_texts[k];
}
