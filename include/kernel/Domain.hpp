#pragma once
// Domain: the simulation domain, a regular and possibly rotated grid of nx × ny nodes each
// holding one deposit pillar (DepositionSet), with what the rest of the simulation needs of the
// grid as a whole: the margins that extend it on every side, the regional slope and the flow
// direction in the grid's frame, the upstream and downstream sides derived from them, the border
// elevations used to extrapolate surfaces beyond the grid, the erodibility extremes, and the
// randomised pseudo-topography that new channel courses follow.
//
// Owns its pillars (the Grid2D cells) and nothing else. Borrows, never deletes, from the
// simulation driver, which keeps them alive longer than the domain: the meander calculator (the
// empirical relations and, through them, the parameters), the calculator's tracer (every message
// of the domain goes through it), the seed generator (noise of the pseudo-topography) and the
// mass balance (every deposit and erosion done through the domain). A pillar may refer to a
// conditioning well, which the domain borrows too.
//
// Frames (GridParams): the grid has origin (0, 0) and no refinement; its location is (origin x,
// origin y, zref) and its rotation the given angle. Node (i, j) lies at (i·dx, j·dy) in the
// relative frame; the geographic frame is the relative frame turned by the rotation and moved to
// the location. Pillar elevations are relative to zref (m, geographic). Pillar (i, j) is cell
// i + nx·j; walks over all pillars go in grid order, i fastest, then j, from (0, 0), and the
// random draws made during such walks follow that order.
//
// The extended grid: the grid plus mx columns on each side along x and my rows on each side
// along y (the margins, in cells). The network writes the margins directly (2147483647 until
// then) and calls update_slope afterwards: the margin geometry is rebuilt only there.
//
// Flow direction: the absolute direction (degrees, the parameter CHNL_FLW_DIR) becomes, relative
// to the grid, _flow_dir = (90 − direction − rotation)·QV_PI / 180 (radians, counter-clockwise
// from the grid's x axis), with QV_PI the system's 3.14159265: directions 0 and 180 leave a
// cosine of about 1.8e-09 and 270 a sine of about −3.6e-09, which count as zero (below
// QV_EPSILON) where the upstream side is chosen.
//
// Until update_slope runs, slope, flow frame and margin geometry hold their construction values
// (1e30, corners at (0, 0)); until the first pseudo-topography (or the first read of a simulation
// block) the border elevations are not computed (1e30 / −1e30) and extrapolated read-outs outside
// the grid refuse to work; the export of the true topography measures them for itself then
// (true_topo_border).
//
// Sources: Domain.cpp (construction, copy, accessors, whole-grid values, flow frame and margins)
// and DomainTopography.cpp (extrapolated read-outs, border elevations, pseudo-topography);
// the steepest path (DomainSteepest.cpp), deposition over the grid (DomainDeposition.cpp),
// imported surfaces and tectonic maps (DomainSurfaces.cpp), erodibility maps
// (DomainErodibility.cpp), the simulation block (DomainBlock.cpp), pile read-outs
// (DomainReadouts.cpp), exports (DomainExport.cpp) and wells (DomainWells.cpp) each live in a
// topic file Domain<Topic>.cpp of their own.
//
// Failures throw the kernel's invariant text (nothing is changed before the failed check). The
// domain's own checks name src/kernel/Domain.cpp, whichever of its files holds them (the line is
// that of the check):
//   "calc != NULL", "seeds != NULL", "mass_balance != NULL"   construction without one of the
//       borrowed services (src/kernel/Domain.cpp);
//   the grid's construction checks "dx != 0", "dy != 0", "nx > 0", "ny > 0" (Grid2DGeom);
//   "_first_element != NULL", "i >= 0", "j >= 0", "i < _nx", "j < _ny"   pillar access off the
//       grid (getObject, pointer; src/kernel/Grid2D.tpp);
//   "isCompatibleWith(dom, true)"   resetFrom of a domain of another geometry
//       (src/kernel/Domain.cpp);
//   "false"   an extrapolated read-out outside the grid before the border elevations exist, after
//       the error "Domain border elevations not yet computed... Is there any valid domain?"
//       (src/kernel/Domain.cpp);
//   "uniform != NULL"   compute_pseudo_topo without a generator (src/kernel/Domain.cpp; nothing
//       drawn or changed);
//   "_norm > QV_EPSILON"   update_slope with a direction whose cosine and sine are not finite
//       (src/kernel/Line2D.cpp);
//   "uniform != NULL"   find_steepest without a generator, "grid != NULL"   cross_route without
//       a grid (src/kernel/Domain.cpp; nothing changed);
//   the failures of deposition, surfaces and erodibility maps are listed in their blocks below.
// A steepest-path search reports its own failures through its code and a false result.
// get_vector refuses an angle that is not finite or exceeds 1000 rad in size with a fatal
// message and the zero step (see there); nothing else here fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DepositionSet.hpp"
#include "EMap.hpp"
#include "Facies.hpp"
#include "Grid2D.hpp"
#include "GridParams.hpp"
#include "IPos.hpp"
#include "Line2D.hpp"
#include "PillarJournal.hpp"
#include "Point2D.hpp"
#include "QvTypes.hpp"
#include "RecordLimit.hpp"
#include "SystemMemory.hpp"
#include "Vector2D.hpp"
#include "iDomain.hpp"

class CenterlineDisc;
class Channel;
class ChannelPoint;
class Core;
class CoreList;
class DistributionGenerator;
class Flow;
class GridReal;
class MassBalance;
class MeanderCalculator;
class PointsSet;
class SeedGenerator;
class TectoMap;
class Topo;
class UniformDistributionGenerator;
class Well;
class WellStat;
class iChannel;
class iTracer;

// Which of the bounds and the count of a regular vertical read-out are given
// (discretize_elevation): the others come from the domain's lowest bottom and highest top.
enum VerticalDiscretizationPolicy : std::int32_t {
  VDP_DOMAIN_RANGE = 0,  // neither bound nor count: the domain's range in whole cells
  VDP_ZMIN = 1,          // the bottom; the top from the domain, the count rounded
  VDP_ZMIN_ZMAX = 2,     // both bounds; the count rounded
  VDP_ZMIN_NZ = 3,       // the bottom and the count
  VDP_NZ = 4             // the count; the bottom from the domain
};

class Domain : public Grid2D<DepositionSet>, public iDomain {
public:
  // The eight neighbour offsets, in this order: 0 (−1, −1), 1 (0, −1), 2 (1, −1), 3 (−1, 0),
  // 4 (1, 0), 5 (−1, 1), 6 (0, 1), 7 (1, 1). The same order serves the flow's dot products,
  // get_vector and the steepest-path search.
  static const std::array<Vector2D, 8> _grid_vectors;

  // --- Construction and copy -----------------------------------------------------------------

  // A grid of nx × ny pillars with lags dx, dy (m, non-zero), origin (0, 0), located at
  // (origin x, origin y, zref) (geographic, m) and turned by rotation (degrees). Every pillar, in
  // grid order: the given age (iterations) and last facies, the one-value erodibility profile
  // {default EROD_COEF}, relative position (i·dx, j·dy), geographic position of node (i, j), and
  // the reference elevation zref (passed on to its well through the pillar's setter). Margins
  // undefined, slope and flow frame 1e30, erodibility extremes the default EROD_COEF, border
  // elevations not computed, corners at (0, 0), border lines through (0, 0) and (1, 0).
  // Failures: the grid's own checks, then the null-service checks (see above).
  Domain(MeanderCalculator const* calc, SeedGenerator* seeds, MassBalance* mass_balance,
         double const& dx, double const& dy, int const& nx, int const& ny, Point2D const& origin,
         double const& rotation, double const& zref, unsigned const& age, Facies const& facies);
  Domain(Domain const&) = delete;
  Domain& operator=(Domain const&) = delete;
  // Destroys the pillars (through either interface); the borrowed services are not touched.
  ~Domain() override;

  // Becomes a copy of dom, a domain of the same geometry (lags, counts, origin, location and
  // rotation exactly equal; "isCompatibleWith(dom, true)" otherwise, nothing changed): every
  // pillar reset from dom's pillar of the same node (the copies have no well), then the margins,
  // mesh diagonal, slope, flow frame, erodibility extremes, border elevations, dot products,
  // corners, border lines and box corners, the ledger of the units and what shaped the ground
  // (thickness_keys). The borrowed services stay this domain's own.
  void resetFrom(Domain const& dom);

  // --- iDomain, in this class's own slot order ---------------------------------------------

  // x and y of the grid location (m, geographic).
  Point2D getOriginGeo() const override;
  // The reference elevation zref (m, geographic).
  QV_real getZrefGeo() const override;
  // The grid rotation (degrees).
  QV_real getRotGridGeo() const override;
  // The absolute flow direction in whole degrees: round(−_flow_dir·180 / QV_PI + 90 − rotation),
  // halves away from zero (a huge number before update_slope).
  QV_real getRotFlowGeo() const override;
  // The regional slope and its components along the grid's x and y (1e30 before update_slope).
  QV_real getSlope() const override;
  QV_real getSlopeAlongX() const override;
  QV_real getSlopeAlongY() const override;
  // The largest erodibility coefficient: the default EROD_COEF until an erodibility map is
  // loaded, then the stored value whatever it is (0 included).
  QV_real getErodMax() const override;
  // oldest_age().
  QV_age getOldestAge() const override;
  // maximum_elevation() and minimum_elevation() (m, geographic).
  QV_real getZMaxGeo() const override;
  QV_real getZMinGeo() const override;
  // The same minus zref.
  QV_real getZMaxRel() const override;
  QV_real getZMinRel() const override;
  // Frame conversions (GridParams): any indices and points are accepted; grid results are
  // rounded to the nearest node, halves away from zero, and may lie off the grid.
  Point2D getRelPointFromGrid(QV_int const& ix, QV_int const& iy) const override;
  Point2D getGeoPointFromGrid(QV_int const& ix, QV_int const& iy) const override;
  Point2D getRelPointFromGeo(Point2D const& geoPoint) const override;
  Point2D getGeoPointFromRel(Point2D const& relPoint) const override;
  Point2D getGridPointFromGeo(Point2D const& geoPoint) const override;
  Point2D getGridPointFromRel(Point2D const& relPoint) const override;
  // 0 <= ix <= nx − 1 and 0 <= iy <= ny − 1.
  bool isValid(QV_int const& ix, QV_int const& iy) const override;
  // dx, dy (m); nx, ny.
  QV_real getMeshX() const override;
  QV_real getMeshY() const override;
  QV_int getNbNodeX() const override;
  QV_int getNbNodeY() const override;
  // A copy of the domain's geometry.
  GridParams getGrid() const override;
  // min_topo, max_topo and mean_topo of with_water_depth.
  QV_real getMinTopo(bool with_water_depth = true) const override;
  QV_real getMaxTopo(bool with_water_depth = true) const override;
  QV_real getMeanTopo(bool with_water_depth = true) const override;

  // --- Whole-grid values (one walk over every pillar, (0, 0) included) ----------------------

  // The largest pillar age (iterations), starting from the age of pillar (0, 0).
  unsigned oldest_age() const;
  // The highest top + zref and the lowest bottom + zref (m, geographic).
  double maximum_elevation() const;
  double minimum_elevation() const;
  // Both in one walk (DomainDeposition.cpp): *zmin, when zmin is given, starts at 1e30 and
  // becomes the lowest bottom + zref; *zmax, when given, starts at −1e30 and becomes the highest
  // top + zref. Either pointer may be null.
  void minimum_and_maximum_elevation(double* zmin, double* zmax) const;
  // The lowest, highest and mean geographic top, top + zref (+ water depth when with_water)
  // (m); the mean is the sum over nx·ny.
  double min_topo(bool with_water) const;
  double max_topo(bool with_water) const;
  double mean_topo(bool with_water) const;

  // --- Pillars ---------------------------------------------------------------------------------

  // Sets every pillar's residual thickness (the sub-centimetre remainder kept for its next
  // deposit) to 0.
  void forget_remaining();

  // --- Flow frame and margins (Domain.cpp) ---------------------------------------------------

  // Margin widths in cells (2147483647 until the network sets them). Setting them does not
  // rebuild the margin geometry: call update_slope afterwards.
  int margin_x() const { return _margin_x; }
  int margin_y() const { return _margin_y; }
  void margin_x(int mx) { _margin_x = mx; }
  void margin_y(int my) { _margin_y = my; }

  // Rebuilds the flow frame and the margin geometry from the regional slope (m/m) and the
  // absolute flow direction (degrees): _flow_dir, cosine c and sine s of it, slopes along x and
  // y (slope·c, slope·s), the dot products of (c, s) with the neighbour offsets, the upstream and
  // downstream grid and margin corners (relative frame, m; chosen by the signs of c and s, a
  // component below QV_EPSILON in size counting as zero; computed in real arithmetic, so that
  // unset margins give far but finite corners), the two border lines through the margin corners
  // perpendicular to the flow, and the corners of the flow-aligned box around grid and margins.
  void update_slope(double slope, double direction);
  // The absolute flow direction in whole degrees, as getRotFlowGeo.
  double flow_direction() const;

  // The neighbour offset of the π/4 sector that holds the angle a (radians): a is brought into
  // [0, QV_2PI) one turn at a time, then the sectors are bounded by the odd multiples of
  // QV_2PI / 16, each lower bound included, (1, 0) around 0. An angle that is not finite or
  // exceeds 1000 rad in size (the flow direction of a domain before update_slope is 1e30) is
  // refused: the fatal message "Wrong angle: a=<a> should be inside [0, 2*PI=6.28319]" and
  // (0, 0).
  Vector2D get_vector(double a) const;
  // Moves (i, j) one neighbour step along the flow (against it when reverse); a refused angle
  // (before update_slope) leaves (i, j) unchanged after the fatal message.
  void next_steepest_node(int& i, int& j, bool reverse) const;

  // Margin tests of a point p of the relative frame (m), with f = (c, s), all strict:
  //   inside the upstream margin:    (p − upstream grid corner)·f < 0;
  //   inside the downstream margin:  (p − downstream grid corner)·f > 0;
  //   beyond the upstream margin:    (p − upstream margin corner)·f < 0;
  //   beyond the downstream margin:  (p − downstream margin corner)·f > 0.
  bool is_inside_upstream_margin(Point2D const& p) const;
  bool is_inside_downstream_margin(Point2D const& p) const;
  bool is_beyond_upstream_margin(Point2D const& p) const;
  bool is_beyond_downstream_margin(Point2D const& p) const;
  // Node (i, j), at (i·dx, j·dy), beyond the upstream margin when reverse, else beyond the
  // downstream one.
  bool steepest_stop(int i, int j, bool reverse) const;
  // Not inside the downstream margin when downstream, else not inside the upstream one.
  bool cutoff_ok(Point2D const& p, bool downstream) const;

  // Folds an index lying outside [0, n − 1] into the band of m cells next to the border, for a
  // node count n >= 1. m is first clamped to [1, max(1, n − 1)]. Inside: unchanged, false.
  // Beyond the last node: r = (idx − (n − 1)) mod 2m; r <= m gives n − 1 − r (mirrored, true),
  // else n − 1 − (2m − r) (false). Before the first: t = (−idx) mod 2m; t <= m gives t (true),
  // else 2m − t (false). The band repeats with period 2m, alternating mirrored and plain copies.
  // A grid one node wide (n = 1) folds every index to 0, not mirrored. Any int index is taken
  // (no overflow).
  bool margin_idx(int n, int& idx, int& m) const;

  // --- Field accessors (read directly by the network and the channel) -----------------------

  double mesh_diag() const { return _mesh_diag; }
  double cos_flow() const { return _cos_flow; }
  double sin_flow() const { return _sin_flow; }
  // Flow direction relative to the grid (radians).
  double flow_dir() const { return _flow_dir; }
  double erod_mean() const { return _erod_mean; }
  // Dot products of (c, s) with the neighbour offsets, in _grid_vectors order.
  std::array<double, 8> const& neigh_dot() const { return _neigh_dot; }
  // Corners and lines of the margin geometry (relative frame, m).
  Point2D const& up_margin_corner() const { return _up_margin_corner; }
  Point2D const& down_margin_corner() const { return _down_margin_corner; }
  Line2D const& up_border() const { return _up_border; }
  Line2D const& down_border() const { return _down_border; }
  Point2D const& up_grid_corner() const { return _up_grid_corner; }
  Point2D const& down_grid_corner() const { return _down_grid_corner; }
  // [0] on line A (through (D.x, U.y) along the flow) and the upstream border, [1] on line B
  // (through (U.x, D.y)) and the downstream border, [2] on A and the downstream border, [3] on B
  // and the upstream border; U and D the upstream and downstream margin corners.
  std::array<Point2D, 4> const& box_corners() const { return _box_corners; }
  // Lowest and highest border elevations, [0] of the true topography with water, [1] of the
  // pseudo-topography (m, relative); 1e30 and −1e30 while not computed.
  std::array<double, 2> const& zmin_border() const { return _zmin_border; }
  std::array<double, 2> const& zmax_border() const { return _zmax_border; }
  // The borrowed services.
  MeanderCalculator const* calc() const { return _calc; }
  iTracer const* tracer() const { return _tracer; }
  SeedGenerator* seeds() const { return _seeds; }
  // Puts tracer in the place of the one the domain writes its messages and its progress
  // through, and answers the one it held: a trial whose messages are nobody's runs with null
  // and gives the old one back.
  iTracer const* exchange_tracer(iTracer const* tracer);
  MassBalance* mass_balance() const { return _mass_balance; }

  // --- Extrapolated topography and pseudo-topography (DomainTopography.cpp) -----------------

  // The true topography (topo true: pillar top, plus the water depth when with_water) or the
  // pseudo-topography (topo false; with detrend the regional slope is removed:
  // − i·dx·slope_x − j·dy·slope_y with the given i, j) at node (i, j) of the extended grid (m,
  // relative). Any int indices; mx, my the margins to fold with (2147483647: the domain's own),
  // clamped to [1, n − 1]. Outside the grid: the folded node's value blended quadratically
  // towards the border node's value and, for a mirrored fold, reflected about it, each step
  // clamped to the border elevations of the kind read (those with water for the true
  // topography, whatever with_water says). Outside the grid before the border elevations exist:
  // the error message, then the invariant "false". Constant work, no allocation.
  double get_topo_extrapolated(bool topo, bool with_water, int i, int j, int mx, int my,
                               bool detrend) const;
  // The current erodibility of pillar (i, j) inside the grid (as stored); outside, extrapolated
  // like the topography over the domain's margins without clamping, and never below 0.
  double get_erodibility_extrapolated(int i, int j) const;
  // The highest top plus water depth among the dry (water depth exactly 0) neighbours of (i, j)
  // on the grid (a node one cell off the grid has its neighbours on the border); with none (also
  // for a node farther off) the node's own extrapolated true topography with water.
  double get_topo_neigh_dry(int i, int j) const;
  // Recompute the lowest (highest) border elevations of both kinds over the ring of nodes with
  // i = 0, i = nx − 1, j = 0 or j = ny − 1.
  void compute_border_zmin();
  void compute_border_zmax();
  // Recomputes every pillar's pseudo-topography: (top + water + n) − (W + e·(1 + r) / erod_max)·A,
  // then shifts them all so that the highest equals the highest top, then both border
  // computations. A = max(amplitude (m), highest top − lowest top); e the pillar's current
  // erodibility (the term is 0 for every pillar while erod_max is not above 0); W the sum over
  // the pillars holding a well of (1 + one draw of uniform) × the well's avulsion correction at
  // the pillar; r one draw of uniform; n a noise draw on [−1e-05, 1e-05] from the domain's seed
  // generator. Draws in this order: one of uniform per well pillar (grid order), r, then one
  // noise draw per pillar (grid order). uniform is borrowed ("uniform != NULL"). Linear in the
  // pillars times the wells; allocates only to grow the reused well list.
  void compute_pseudo_topo(double amplitude, UniformDistributionGenerator* uniform);
  // A pseudo-topography held apart from the pillars: every pillar's value in grid order (cell
  // i + nx·j) and the lowest and highest of them on the border ring (m, relative).
  struct PseudoTopography {
    std::vector<double> values;
    double zmin_border = QV_MAX_REAL_VALUE;
    double zmax_border = QV_MIN_REAL_VALUE;
  };
  // What compute_pseudo_topo(amplitude, ...) would store, into out instead of the pillars: the
  // same values and border elevations, bit for bit, from the same draws, those of uniform and
  // of a noise generator on seeds, in compute_pseudo_topo's order. The domain does not change;
  // given copies of the simulation's generators, its random stream does not move either (a
  // read-out's pseudo-topography). Linear in the pillars times the wells; allocates out's
  // values.
  void pseudo_topography(double amplitude, DistributionGenerator& uniform, SeedGenerator* seeds,
                         PseudoTopography& out) const;
  // The detrended pseudo-topography p at node (i, j) of the extended grid (m, relative), as
  // get_topo_extrapolated(false, false, i, j, 2147483647, 2147483647, true) reads it once p is
  // stored (the domain's margins): inside the grid p's value, outside it extrapolated and
  // clamped to p's border elevations; then less i·dx·slope_x + j·dy·slope_y. p must hold a value
  // for every pillar.
  double pseudo_topo_extrapolated(PseudoTopography const& p, int i, int j) const;
  // The lowest and highest true topography with water on the border ring (m, relative), first
  // and second: the border elevations [0] as the last border computation stored them (at the
  // last pseudo-topography or block read); while they are not computed (right after
  // construction, or when the simulation has only draped since), those of the ring as it stands,
  // computed apart and not stored. The domain does not change. Linear in the ring.
  std::pair<double, double> true_topo_border() const;
  // The true topography with water at node (i, j) of the extended grid (m, relative), as
  // get_topo_extrapolated(true, true, i, j, 2147483647, 2147483647, false) reads it, but clamped
  // off the grid to border (true_topo_border's lowest and highest) instead of the stored border
  // elevations: given true_topo_border(), the same value bit for bit where that read-out
  // answers, and a value where it would throw.
  double true_topo_extrapolated(std::pair<double, double> const& border, int i, int j) const;

  // --- Steepest-path search (DomainSteepest.cpp) ---------------------------------------------
  //
  // A new channel course walked node by node over the pseudo-topography, downhill along the flow
  // (reverse: uphill against it), from two neighbouring start nodes until it leaves the far
  // margin or meets the existing channel. Nodes are (i, j) of the extended grid, at (i·dx, j·dy)
  // in the relative frame; the walk may run up to 10 margins beyond the grid:
  // −10·mx < i < nx + 10·mx and −10·my < j < ny + 10·my. Every value is read through the
  // extrapolated read-outs with the domain's margins, water included: the true topography, the
  // detrended pseudo-topography and the erodibility. Nothing in the domain changes; the only
  // state kept between searches is the reused, all-clear scratch of visited marks.
  //
  // The route grid: a Grid2D<ChannelPoint*> over the grid and its margins, (nx + 2·mx) ×
  // (ny + 2·my) cells, origin (−mx·dx, −my·dy), the domain's lags, so that node (i, j) lies in
  // cell (i + mx, j + my); each cell holds the point of the existing channel lying in it, or
  // null. Only the points' positions (x, y, relative frame, m) are read.

  // One node of a path and the true topography with water there (m, relative), in walking order.
  using SteepestPath = std::vector<std::pair<IPos, double>>;
  // Told the bytes a search's buffer is about to take, before it takes them; it may throw (the
  // search then ends, its marks cleared, the path as walked so far).
  using SearchRoom = std::function<void(double bytes)>;

  // True when both margins are set (not 2147483647) and not negative: before that there is no
  // extended grid to walk over or to enter from.
  bool margins_set() const;

  // Walks from (i1, j1), the step (i0, j0) → (i1, j1) giving its first direction (callers pass
  // two neighbouring nodes). Empties path (its capacity kept), sets error to STEEP_UNKNOWN and
  // join to null, then:
  //   - margins not set yet (2147483647) or negative: false at once, nothing read or drawn;
  //   - a start node with erodibility not above 0, or start true topographies more than
  //     2·tolerance apart (m; equality passes): STEEP_SHORT, false;
  //   - each node reached inside the grid and its margins is tested first: on or wedged between
  //     the walk's own earlier nodes: STEEP_SHORT before two nodes were walked, else
  //     STEEP_SELF_CUT, false; on or wedged between cells of the route grid (when given): join
  //     receives the channel point met, STEEP_SHORT (false, join kept) before two nodes were
  //     walked, else STEEP_CUTOFF, true unless join lies inside the start-side margin (upstream;
  //     reverse: downstream). Then the node is appended;
  //   - a node with no admissible neighbour, even on a relaxed step: STEEP_TRAP, false;
  //   - a node beyond the far edge of the margins (downstream; reverse: upstream) or on the walk
  //     bounds ends the walk: STEEP_SHORT with an empty path, STEEP_UP_OR_DOWN when that node
  //     lies inside the start-side margin, else it is appended: STEEP_OK, true.
  // Only the codes −2 to 4 are set. On false the path keeps the nodes walked so far.
  // A step with two or more candidates takes one draw of uniform (a generator on [0, 1]); a
  // step with one candidate takes none. tolerance (m) is the channel's maximum depth: 2·tolerance
  // bounds the true-topography change of a start and (strictly) of a step.
  // Debug lines (traceSteepest and TL_DEBUG): the start, each node, each relaxed step, the end.
  // Failures: "uniform != NULL" (nothing changed); the extrapolated read-outs' refusal before
  // the border elevations exist; a route grid smaller than the extended grid fails its cell
  // checks. Linear in the path length; allocates the two candidate lists once per search and
  // the visited marks once per extended-grid size (steepest_marks_growth). With admit, the path
  // that must grow to take a node tells it first the bytes of its new buffer (twice its size,
  // one node at least, 16 B a node; the old one is still held while the nodes move).
  bool find_steepest(Grid2D<ChannelPoint*>* route, UniformDistributionGenerator* uniform, int i0,
                     int j0, int i1, int j1, ChannelPoint*& join, SteepestPath& path,
                     SteepestError& error, double tolerance, bool reverse,
                     SearchRoom const& admit = SearchRoom()) const;
  // The bytes the visited marks of the next search will take beyond what they hold now (1 B a
  // node of the extended grid, a new buffer while the old one is held), 0 when they hold room for
  // the extended grid already or the margins are not set.
  double steepest_marks_growth() const;

  // The admissible next nodes from cur (node indices as reals, truncated), with z_cur and p_cur
  // its true topography and pseudo-topography (m, relative) and prev the node before it. Each
  // neighbour, in _grid_vectors order, other than prev, is a candidate when all of these hold:
  // is_valid_dir(relaxed, reverse, cur − prev, offset); its erodibility is above 0; its true
  // topography differs from z_cur by less than dz_max (m); relaxed, or its pseudo-topography q
  // is below p_cur (reverse: above). (The tests only read, so their order changes nothing.) Slope s = (q − p_cur) / L, L = dy along y, dx along x, the
  // mesh diagonal otherwise; turn factor c = (1 + cos get_angle(cur − prev, offset)) / 2.
  // When some candidates go the walking way (s < 0; reverse s > 0) only they are kept, with
  // weight |s|·c²; otherwise all, with weight c² / max(|s|, 1e-6). nodes and weights are emptied,
  // then filled in parallel with the weights summing to 1. Returns their number (0 to 8).
  int select_steepest_neighbors(Point2D const& cur, double z_cur, double p_cur,
                                Point2D const& prev, bool relaxed, bool reverse, double dz_max,
                                std::vector<IPos>& nodes, std::vector<double>& weights) const;

  // Whether a step may follow the step last on a relaxed walk; always true when check is false.
  // With f the flow direction (turned by π when reverse): when last·f >= 0, or the last step
  // crossed the flow (|last × f| > 1e-6), the step must go with the flow (step·f > 0); after a
  // step straight against it, on against it (step·f < 0).
  bool is_valid_dir(bool check, bool reverse, Vector2D const& last, Vector2D const& step) const;

  // The turn between two neighbour offsets (components truncated to ints, then reduced to their
  // signs), in steps of QV_PI / 4: 0, QV_PI / 4, QV_PI / 2 or 3·QV_PI / 4, and QV_2PI (not
  // QV_PI) for opposite offsets. A zero offset (no previous direction) counts as no turn (0).
  double get_angle(Vector2D const& a, Vector2D const& b) const;

  // Whether cell (i, j) of grid lies on a route (its cell is not null) or between two cells of
  // it: two occupied 4-neighbours, counted in the order west (only when i > 0 and own is false),
  // south (j > 0), east (i < grid nx − 1), north (j < grid ny − 1). point receives the cell, or
  // the second occupied neighbour, or null when false. own: grid is the walk's own visited
  // marks, where the node just left lies west of a step along +x. Failures: "grid != NULL";
  // the grid's own cell checks for (i, j) off the grid (point unchanged).
  bool cross_route(Grid2D<ChannelPoint*>* grid, int i, int j, ChannelPoint*& point,
                   bool own) const;

  // The text of a search outcome: −2 "Unknown reason", −1 "Cutoff", 0 "OK", 1 "Self
  // intersection", 2 "Exit upstream or downstream", 3 "New path too short", 4 "Depression
  // trap", 5 "Path goes outside extrapolated domain", 6 "Both old and new path are in margins",
  // 7 "Unable to complete path up to margins", any other value "Unknown reason".
  std::string steepest_error(SteepestError error) const;

  // --- Simulation block (DomainBlock.cpp) ----------------------------------------------------
  //
  // The block holds every pillar's binary record (DepositionSet::binary_output) in grid order,
  // nothing else: no header, count or trailer. It names no grid: it reads back only into a
  // domain of the same node counts (and, to mean the same thing, the same geometry). Positions,
  // upper limits, tectonic rates and wells are not in it and stay the reader's.

  // A check of a pillar record just read, for pillar (i, j): "" or the problem, naming the pillar.
  using BlockRecordCheck = std::function<std::string(DepositionSet const& pillar, int i, int j)>;

  // Writes the block into os (opened in binary mode); progress(1) after each grid row, and a
  // false answer stops the writing and sets os's fail state, so that a caller checking the
  // stream sees a stop as it sees a write error. Writing stops too once os has failed. Returns
  // os. Changes nothing in the domain.
  std::ostream& binary_output(std::ostream& os) const;
  // Reads a block from is (binary mode, seekable; the block starts at the reading position) into
  // the pillars, all or nothing: every record is first read and checked into one reused scratch
  // pillar, with progress(1) after each grid row, and the stream must end right after the last
  // record; only then is the block read again from its start into the pillars, the border
  // elevations recomputed and every attached well given its pillar's wet flag (water depth ≠ 0).
  // True then. False, every pillar unchanged and the borders not recomputed, when:
  //   a record is refused: error "Simulation block: pillar (<i>, <j>): <the record's reason>"
  //     (an empty or shorter block, a damaged record);
  //   bytes follow the last record: error "Simulation block: <k> bytes left after the last of the
  //     <n> pillar records (a block of another grid)";
  //   the stream cannot be read twice: error "Simulation block: the stream cannot go back to the
  //     start of the block";
  //   the host's progress function asks to stop (also after the last row): nothing traced.
  // Should the stream change between the check and the fill (a file rewritten meanwhile), the
  // refused record is traced as above and the pillars before it hold the new records.
  // Both passes are walk_block.
  bool binary_input(std::istream& is);

  // The fill of binary_input alone, for a block that walk_block has already found sound with the
  // same check (the snapshot check of a directory load reads simu.dat once, the load once more):
  // one walk from the reading position straight into the pillars, each record checked by the
  // pillar's reader and by check, progress(1) after each grid row, the stream ending after the
  // last record; then the borders and the wells' wet flags as binary_input sets them. True then.
  // False with the errors of binary_input when the block no longer passes (the file changed since
  // its check): the pillars before the refused record hold their new content.
  bool binary_input_checked(std::istream& is, BlockRecordCheck const& check);

  // Largest magnitude (m) of a coordinate any run gives a point of its domain or of a well: an
  // elevation (reference, bottom, top, pseudo-topography, the equilibrium-profile level), a water
  // depth or a position. Each is a sum of terms that the published ranges bound: a reference or
  // imported elevation (DOMAIN_ZREF and every grid value lie within ±1e30 m: QV_MAX_REAL_VALUE);
  // the initial slope over the grid and its margins (a slope of at most 0.5 over fewer than 10^4
  // lags of at most 1e30 m: below 5e33 m); tectonic uplift (a rate within ±1e30 m per iteration
  // over at most 2^32 iterations: below 4.3e39 m); the equilibrium-profile level
  // (AG_EP_INIT_ELEV within ±1e30 m and at most one rise per iteration, each within 7.6e30 m:
  // below 3.3e40 m); deposits and erosions (DepositionSet::max_step each); a pseudo-topography
  // lowers a top by a few hundred times the relief at most. All stay below 1e45 m; the bound
  // keeps five orders of magnitude above that, so that no run is refused, while the values of a
  // damaged snapshot (1e151, 1e279, 1e308) are.
  static constexpr double max_coordinate = 1e50;

  // What walk_block found.
  struct BlockWalk {
    // "" when the block is sound; otherwise the first problem, naming the pillar it met:
    // "pillar (<i>, <j>): <the record's reason>", the check's own text, "<k> bytes left after the
    // last of the <n> pillar records (a block of another grid)" or "the stream cannot go back to
    // the start of the block" (what follows the last record cannot be measured).
    std::string problem;
    std::int64_t records = 0;     // records read and found sound before the problem
    bool ended = false;           // the stream ended where record `records` should begin
    std::int64_t bytes_left = 0;  // bytes after the last record (> 0: a problem)
    bool stopped = false;         // go_on asked to stop (problem empty)
    QV_age newest = 0;            // the largest pillar age of the sound records (iterations)
  };
  // The one walk over a block, used by its check and by its fill: the nx × ny records in grid
  // order from the reading position of is, each read by DepositionSet::binary_input into
  // into(i, j) (one reused scratch pillar for a check, the pillar itself for a fill), then given
  // to check when there is one; go_on, when given, asked after each grid row; after the last
  // record the stream must end. Stops at the first problem, the stream then where it failed.
  static BlockWalk walk_block(std::istream& is, int nx, int ny,
                              std::function<DepositionSet&(int, int)> const& into,
                              BlockRecordCheck const& check, std::function<bool()> const& go_on);
  // The values of a pillar record that no run produces, as a BlockRecordCheck: "" or the problem,
  // naming pillar (i, j) and the value. Refused: a reference, bottom or top elevation, a
  // pseudo-topography or a water depth beyond ±max_coordinate ("bottom elevation -3.9e+202 m of
  // pillar (3, 4) beyond ±1e+50 m"); an erodibility outside [0, MAX_EROD_COEF], the range into
  // which the domain settles every map value, the default of EROD_COEF included ("erodibility
  // 1.28972e+279 of slice 0 of pillar (13, 0) outside [0, 2e-07]"); units whose age deltas sum
  // beyond the pillar's age, which every deposit and erosion keeps at most equal to it ("age
  // deltas of pillar (2, 0) summing to 40 above its age 30"). Not bounded: the erodibility
  // slice and base (a run takes them from an erodibility map's geometry, which no range bounds,
  // and the slice index is clamped to the profile whatever they are).
  static std::string record_beyond_any_run(DepositionSet const& pillar, int i, int j);

  // --- Pile read-outs, volumes and vertical cells (DomainReadouts.cpp) -------------------------
  //
  // Elevations given and returned are geographic (m); pillars store them relative to zref.
  // Bounds zmin, zmax: 1e30 means not given. Facies match by id, whatever their grain classes.

  // Mean over all nx·ny pillars of the deposits' thickness (m) between lo and hi (relative): lo =
  // zmin − zref, or 0 (zref itself, not minus infinity) when zmin is open; hi = zmax − zref, or
  // 1e30; swapped when reversed; 0 for equal bounds. Each pillar adds min(hi, top) −
  // max(lo, bottom) when it reaches into the range; the facies form only the units of that id.
  double volume1D(double zmin, double zmax) const;
  double volume1D(Facies const& facies, double zmin, double zmax) const;
  // volume1D of every facies id (0 to 15) in one walk over the pillars: entry k equals
  // volume1D(facies of id k, zmin, zmax) bit for bit (the same sums in the same pillar order).
  DepositionSet::FaciesThicknesses volume1D_by_facies(double zmin, double zmax) const;
  // The same over the nodes ix_min to ix_max by iy_min to iy_max (inclusive), an open zmin
  // meaning no lower bound (−1e30), divided by the nodes of the box: 0 / 0 (not a number) for an
  // empty box. A corner off the grid: error "Wrong indices!" and 0.
  double volume1D(int ix_min, int ix_max, int iy_min, int iy_max, double zmin,
                  double zmax) const;
  double volume1D(Facies const& facies, int ix_min, int ix_max, int iy_min, int iy_max,
                  double zmin, double zmax) const;
  // volume1D × dx × dy (m³).
  double volume3D(double zmin, double zmax) const;
  double volume3D(Facies const& facies, double zmin, double zmax) const;

  // Facies part over total, as iDomain says; a facies id above 13 is refused with "Error in
  // volume1D!" and 0.
  QV_real getProportionFull(QV_stut fac, QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                            QV_real zmax = QV_UNKNOWN_REAL_VALUE) const override;
  QV_real getProportion(QV_stut fac, QV_int ix_min, QV_int ix_max, QV_int iy_min, QV_int iy_max,
                        QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                        QV_real zmax = QV_UNKNOWN_REAL_VALUE) const override;
  // The list read-outs of iDomain (see there for arguments and failures).
  DepositsList getDeposits(QV_int ix, QV_int iy) const override;
  bool getIrregular(QV_int ix, QV_int iy, DepositsList* list) const override;
  bool getRegularPile(QV_int ix, QV_int iy, QV_real zStep, FaciesList* facies,
                      AgeList* ages = nullptr, RealList* granulo = nullptr,
                      QV_real* zBot = nullptr, QV_int* nbSample = nullptr) const override;
  // getRegular checks no index before it samples (the columns before an off-grid node are
  // appended); it grows the lists once for the whole box.
  bool getRegular(QV_int ix_min, QV_int ix_max, QV_int iy_min, QV_int iy_max, QV_real zStep,
                  FaciesList* facies, AgeList* ages = nullptr, RealList* granulo = nullptr,
                  QV_real* zBot = nullptr, QV_int* nbSample = nullptr) const override;
  FaciesList getRegularFacies(QV_real zStep, QV_real zBot, QV_int nbSample) const override;
  RealList getRegularGrain(QV_real zStep, QV_real zBot, QV_int nbSample) const override;
  AgeList getRegularAge(QV_real zStep, QV_real zBot, QV_int nbSample) const override;

  // Turns a cell height dz (m) and the bounds and count the policy names as given into the
  // count nz and the centres of the lowest (zmin) and highest (zmax) cells (m, geographic):
  //   VDP_DOMAIN_RANGE  zmin, zmax = lowest bottom, highest top ("minz < maxz" must hold);
  //                     R = zmax − zmin, nz = ⌊R / dz⌋, δ = R − nz·dz ("delta >= -QV_EPSILON");
  //                     nz + 1 when δ > dz/2 + 1e-6; zmin − δ/2 when δ > 1e-6;
  //   VDP_ZMIN          zmax = highest top, then as VDP_ZMIN_ZMAX;
  //   VDP_ZMIN_ZMAX     nz = (zmax − zmin) / dz rounded half away from zero;
  //   VDP_ZMIN_NZ       zmax = highest top (replaced below when nz > 0);
  //   VDP_NZ            zmin = lowest bottom;
  //   another value     fatal message "Wrong vertical discretization policy", all unchanged.
  // Then with nz > 0: zmin += dz/2, zmax = zmin + (nz − 1)·dz; otherwise the warning "Vertical
  // discretization between [<zmin>, <zmax>] will return 0 sample" and all stay. Throws the
  // invariant text of "dz > 0" (dz not above 0), "minz < maxz", "delta >= -QV_EPSILON" and of
  // "cell_count_fits(cells)" for a count that is not finite or does not fit an int (a tiny dz).
  void discretize_elevation(double dz, double& zmin, double& zmax, int& nz,
                            VerticalDiscretizationPolicy const& policy) const;

  // --- Grid export and surface read-outs (DomainExport.cpp) -----------------------------------
  //
  // 2D outputs take the domain's geometry (getGrid: lags, counts, origin, location, rotation),
  // every node undefined, then node (i, j) is written with i outer, j inner.

  bool getTopo(Topo& topo, bool with_water = true,
               QV_age age_limit = QV_UNKNOWN_INT_VALUE) const override;
  // save_simu(filename, GFF_T2Q, dz, 0, nx − 1, 0, ny − 1, ..., order, "NA").
  bool saveT2Q(std::string const& filename, QV_real dz, bool save_facies, bool save_grain,
               bool save_age, QV_real min_z = QV_UNKNOWN_REAL_VALUE,
               QV_real max_z = QV_UNKNOWN_REAL_VALUE,
               std::string const& order = QV_DEFAULT_CELLS_ORDER) const override;
  // get_cl_disc(disc, the channel as the implementation Channel, 1.0).
  bool getCenterlineDisc(CenterlineDisc& disc, iChannel const* channel) const override;
  // Why saveT2Q(filename, dz, ..., min_z, max_z) would refuse its cells, judged as it judges
  // them but without making any (the reasons of box_cells over the whole grid); empty when it
  // would make them. Nothing is traced. A batch asks it before its run, for an export at its end.
  std::string t2q_cells_refusal(QV_real dz, QV_real min_z, QV_real max_z) const;
  // The cause of the exception being handled, for a read-out's or an export's message (the
  // batch's exports use it too): an invariant's text, "not enough memory (std::bad_alloc)"
  // followed by the limit in force (", under <limit> of <L> with <H> in use",
  // MemoryShortage), another exception's own text, "an exception of unknown type".
  static std::string failure_cause();

  // Exports the nodes ix_min to ix_max by iy_min to iy_max (inclusive, 0-based) in regular cells
  // of height dz (m) as one grid file of the given format and axis order, na the text of an
  // undefined node. Cells: both min_z and max_z given (geographic), VDP_ZMIN_ZMAX from them;
  // otherwise the domain's own range (a single bound is ignored). The grid: lags dx, dy, dz,
  // counts nx' = ix_max − ix_min + 1, ny', nz, origin (0, 0, 0), located at the geographic
  // position of node (ix_min, iy_min) and the centre of the lowest cell, turned by the domain's
  // rotation. Variables in this order among those chosen, the first the grid itself, the others
  // added to it: "Facies" (the cell's facies id; undefined value 255), "Grain Size" (undefined
  // 0), "Age" (undefined 0, so that an age 0 is written as undefined: the facies tells a deposit
  // of age 0 from no deposit). Each cell is the one getRegular gives.
  // The cells are sampled while the file is written, a slab at a time in the order of its node
  // lines (BlockSampler), so that the export holds a bounded part of the block (about 13 MiB, or
  // 13 bytes and a sampling cursor per column of the grid when Z is the slowest axis), never the
  // block; progress is the writer's (GridReal::write: one step per node of the slowest axis).
  // False, with the error "Error in saveSimu!" followed on its own line by the cause, and the
  // file left as it was, when:
  //   no variable is chosen: "no variable to write";
  //   box_cells refuses the cells, before anything is read or allocated: its reason (a dz that
  //   is not a finite length above 0, a bound that is not finite, no range in the domain, a top
  //   far below the bottom, more than 2147483647 cells);
  //   the block has no node: "no cell to write (the elevations from <zmin> m to <zmax> m hold
  //   no cell of <dz> m)", "no cell to write (the box holds no column)";
  //   the box reaches off the grid: "the box of nodes [<ix_min>, <ix_max>] x [<iy_min>,
  //   <iy_max>] reaches off the grid of <nx> x <ny> nodes";
  //   the sampler's buffers cannot be allocated: "not enough memory for the <x> of the
  //   export's buffers, under <limit> of <L> with <H> in use" (MemoryShortage);
  //   the host's progress function answers false: "the host stopped the export";
  //   an allocation fails once the cells are known (the writer's lines, the file's buffer):
  //   "not enough memory (<what>) while writing <n> cells (<nx'> x <ny'> columns of <nz> cells
  //   of <dz> m), the export's buffers holding <x>, under <limit> of <L> with <H> in use";
  //   the temporary file goes (the file is left as it was);
  //   another exception is met: its text (an invariant's text, failure_cause).
  // False with "Error while writing simulation file:", a line end and the grid's reason, when
  // the writer fails (GridReal::write).
  bool save_simu(std::string const& path, GridFileFormat const& format, double dz, int ix_min,
                 int ix_max, int iy_min, int iy_max, bool save_facies, bool save_grain,
                 bool save_age, double min_z, double max_z, std::string const& order,
                 std::string const& na) const;

  // The pillars' current erodibility (the profile at the top slice), their upper limit + zref
  // (1e30 for none; m, geographic), their tectonic rate (m per iteration). True.
  bool get_emap(EMap& emap) const;
  bool get_zul(Topo& topo) const;
  bool get_tecto_map(TectoMap& map) const;
  // Clears set, names its auxiliary columns "Age" (0) and "Delta" (1), then every pillar (i
  // outer, j inner) appends its dated points: each group of units (a unit with the empty ones
  // just below it) whose age span exceeds age (iterations) gives the point (x, y relative, base of
  // the group relative to zref) with the age at that base and the span. True.
  bool get_points_set(PointsSet& set, unsigned age) const;

  // The channel raster: disc takes the domain's geometry, every node −1; the nodes under the
  // channel (Channel::find_grid_points on the domain's geometry, with the centerline elevation at
  // each) go through raster_channel. A null channel: error "Error calculating discretized
  // channel", false, every node −1.
  bool get_cl_disc(CenterlineDisc& disc, Channel const* channel, double value) const;
  // The raster step of get_cl_disc on a list of nodes (0-based, under the channel, a node
  // possibly listed twice) and the centerline elevation at each (m, relative; as many as nodes,
  // else the invariant "elevations.size() == nodes.size()"): d = e + zref − i·dx·sx − j·dy·sy
  // with sx, sy the slopes along x and y (the elevation detrended by the regional slope);
  // with at least one node and dmax > dmin + 1e-6 every listed node gets (d − dmin)·value /
  // (dmax − dmin) (a later listing overwrites an earlier one), true; otherwise the error "Error
  // calculating discretized channel", false, disc left as it was.
  bool raster_channel(CenterlineDisc& disc, std::vector<IPos> const& nodes,
                      std::vector<double> const& elevations, double value) const;

  // --- Wells on the grid (DomainWells.cpp) ------------------------------------------------------
  //
  // A pillar refers to at most one well piece (a well or one of its child wells, the pieces of a
  // deviated well) and borrows it. The node of a piece: its relative position to grid
  // coordinates rounded to the nearest node (getGridPointFromRel); a node off the grid (NaN and
  // positions beyond the int range included) is refused.

  // Attaches the well, then each child in list order (add_one_well), all or nothing: at the first
  // refused piece the pillars this call linked (those still holding its pieces) forget them, and
  // the result is false; a refused well is referred to by no pillar. well must not be null
  // (invariant "well != nullptr").
  bool add_well(Well* well);
  // Attaches one piece: its grid node becomes the 1-based (i + 1, j + 1), the pillar refers to
  // it, its upper limit becomes the pillar's (geographic), its wet flag the pillar's water depth
  // ≠ 0. Errors, false, nothing changed: "Well <name> goes out of the domain!" (node off the
  // grid), "There is already a well at <i> <j>" (0-based node). well must not be null.
  bool add_one_well(Well* well);
  // Detaches the well, then each child (erase_one_well). well must not be null.
  void erase_well(Well* well);
  // The pillar at the piece's node forgets it, only when it refers to that very piece. A node off
  // the grid: error "Well <name> is out of the domain!", nothing changed.
  void erase_one_well(Well* well);
  // The core of pillar (i − 1, j − 1) (1-based node), cut to [zmin, zmax] (geographic, 1e30 an
  // open side). Errors, false: "Core indices [<i>;<j>] out of range [<nx>;<ny>]"; "Error when
  // converting deposition into core:", a line end and the core's reason.
  bool to_core(int i, int j, Core& core, double zmin, double zmax) const;
  // list emptied, then one core per node of the 1-based block [i0, i1] × [j0, j1] clipped to the
  // grid, i outer, j inner, progress(1) after each i (answer not used). An empty block: empty
  // list, true. A node that fails: the list emptied, false (never a partial list).
  bool vcollections(CoreList& list, int i0, int j0, int i1, int j1, double zmin,
                    double zmax) const;
  // The conditioning statistics of every attached well, in grid order: global becomes the global
  // record ("Total", values 0), each well adds its raw sums into it and appends its own record to
  // per_well (not emptied first). Over the W wells met: Bottom, Top and Length rows divided by W;
  // then, with the matched thickness T summed over the wells, the category columns (Sand to
  // Pelagic or Wetland) divided by T and the Total column set to Sand + Channel Fill or Mud Plug +
  // Levee + Overbank + Pelagic or Wetland of its row; true. T ≤ 0 (no well, nothing compared):
  // error "No deposits found inside wells to compute statistics", false, global after the means.
  bool compute_cond_statistics(WellStat& global, std::vector<WellStat>& per_well) const;

  // --- Deposits and erosions of one pillar (DomainDeposition.cpp) ----------------------------
  //
  // Every deposit and erosion the simulation makes in a pillar goes through these operations: each
  // checks the limits of the deposit record first, then lays or cuts through the pillar
  // (DepositionSet), which books the mass balance mb and tells its well. A limit met throws a
  // RecordLimit (RecordLimit.hpp) before the pillar changes; its text names the event, the node,
  // the value, the limit and the keys that drive the event (record_event_keys, with the values of
  // the calculator's parameters; for a thickness or an erosion, thickness_keys: the surface being
  // laid or what shaped the ground, when that can account for it), reals with 6 significant
  // digits:
  //   thickness  "<event> deposit at node (<i>, <j>): <th> m in one deposit, more than the 100000
  //              m one deposit may lay; driven by <keys>"  (th above DepositionSet::max_step);
  //   erosion    "<event> erosion at node (<i>, <j>): <th> m in one erosion, more than the 100000
  //              m one erosion may remove; driven by <keys>"  (th at least 0 and above max_step,
  //              infinity included);
  //   time span  "<event> deposit at node (<i>, <j>) at age <a>: <span> iterations since its top
  //              (age <t>), more than the 10000000 one deposit may bridge; driven by <span
  //              keys>"  (a deposit that makes units more than DepositionSet::max_span
  //              iterations after the top's age);
  //   memory     "<event> deposit at node (<i>, <j>) at age <a>: the pillars' units would
  //              need up to <need>, more than the <budget> the run may take (<origin>); they
  //              grew by <g> <when>; driven by <keys>"  (see memory_budget; the figures as
  //              SystemMemory::in_units gives them, need and budget as in_units_apart tells
  //              them apart; <origin> SystemMemory::Budget::origin; <g> the
  //              units laid less those removed, 3 B each, above 0; <when> is "in iteration <k>",
  //              the last whole age of deposits that grew them (an age whose erosion removed
  //              more than it laid is passed over), or "so far in iteration <a>" before any
  //              did; "they grew in no iteration so far" instead when none did and the current
  //              one has not either).
  // A deposit older than the pillar's top is no limit but a broken invariant: the pillar's "a >=
  // _age". water, when given, becomes the pillar's water depth once the checks passed, before
  // the deposit or erosion (the well hears of the deposit with it). (i, j) must be a node of the
  // grid (the pillar access's invariant otherwise). Thicknesses in m, elevations z in m relative
  // to zref, ages in iterations. Each costs O(1) beyond the pillar's own work.

  // Deposits th of f at age (DepositionSet::deposit_thickness); with granulo (normalised grain
  // size, [0, 1]) every unit takes granulo's class.
  void deposit(RecordEvent event, int i, int j, double th, Facies const& f, unsigned age,
               MassBalance* mb, std::optional<double> const& water = std::nullopt);
  void deposit(RecordEvent event, int i, int j, double th, Facies const& f, double granulo,
               unsigned age, MassBalance* mb,
               std::optional<double> const& water = std::nullopt);
  // Raises the pillar up to z: deposit of th = z − top (nothing when z is at or below the top).
  void deposit_up_to(RecordEvent event, int i, int j, double z, Facies const& f, unsigned age,
                     MassBalance* mb, std::optional<double> const& water = std::nullopt);
  void deposit_up_to(RecordEvent event, int i, int j, double z, Facies const& f, double granulo,
                     unsigned age, MassBalance* mb,
                     std::optional<double> const& water = std::nullopt);
  // Erodes th from the top (DepositionSet::erode_thickness), or down to z: th = top − z.
  void erode(RecordEvent event, int i, int j, double th, MassBalance* mb,
             std::optional<double> const& water = std::nullopt);
  void erode_down_to(RecordEvent event, int i, int j, double z, MassBalance* mb,
                     std::optional<double> const& water = std::nullopt);
  // Removes th from the base (DepositionSet::erode_thickness_from_bottom), under the erosion's
  // bound; not booked.
  void erode_from_bottom(RecordEvent event, int i, int j, double th);

  // The memory budget of the run (SystemMemory::Budget, set by the simulator when it builds the
  // domain; none by default) and the probe that reads what the process holds (SystemMemory::
  // in_use unless given; a test gives its own figures). U below is the figure of the process
  // the budget's limit bounds (SystemMemory::held: its address space under RLIMIT_AS, its data
  // under RLIMIT_DATA, its resident memory otherwise), U0 the budget's in_use, the one at
  // initialisation. The budget already keeps its margin back (SystemMemory::margin_bytes).
  //
  // The ledger counts what the pillars' buffers really hold: 3 B per unit slot, S the slots of
  // every pillar (the capacities of their unit buffers, kept up to date by every operation above
  // at O(1) each and recounted after whole-grid changes). A deposit within its pillar's slots
  // (s + u ≤ c) allocates nothing and is never refused. One that grows the buffer allocates at
  // most
  //   f = 3 B × 3·(s + u)
  // (s and c the pillar's units and slots, u = DepositionSet::units_bound of the deposit): the
  // buffer it grows ends with fewer than 2·(s + u) slots and, while it moves, may still hold one
  // of fewer than s + u made by the same deposit. What the heap keeps beyond the ledger (the
  // buffers the pillars outgrew, rounding, the run's other storage) is measured, not guessed:
  // the process's use is read again, with the probe, only when the ledger nears the budget. Ur
  // the use at the last reading and Sr the slots then (U0 and S0, the slots held, when the
  // budget is set), the room it left is R = budget − (Ur − U0); while
  //   3 B × (S − Sr) + f ≤ R / 4
  // the deposit goes on unread (the process may grow by twice what the ledger counts and more
  // before it reaches R); past it, Ur is read again and Sr = S, and the deposit is refused (the
  // memory message above) when
  //   need = Ur − U0 + f > budget.
  // A reading is the larger of the probe's figure and U0 + 3 B × (S − S0) (slots not yet written
  // fill without allocating, and resident memory counts them only once written); when the probe
  // tells nothing (0), the ledger's estimate Ur + 3 B × (S − Sr).
  void memory_budget(SystemMemory::Budget const& budget,
                     std::function<SystemMemory::InUse()> probe = &SystemMemory::in_use);
  SystemMemory::Budget const& memory_budget() const { return _budget; }
  // Whether bytes of storage the run takes beside the pillars (the channel's cutoff search grid,
  // an overbank flood's map and lists) fit the budget, by the rule above with f = bytes: true,
  // and the bytes counted as held until the next reading; false and need set (bytes, as above)
  // when they do not. True without a budget.
  bool admit_storage(double bytes, double& need);
  // Units held and unit slots of every pillar (3 bytes each), as kept up to date.
  std::int64_t units_held() const { return _units_held; }
  std::int64_t unit_slots() const { return _unit_slots; }
  // Recounts both over every pillar (after a block read, a copy, a facies replacement, or a test
  // that changed pillars directly). Linear in the pillars.
  void count_units();

  // The water depth of pillar (i, j) (m, ≥ 0: the pillar's "wd >= 0." otherwise), its well told
  // (DepositionSet::water_depth), for a caller that dries or wets a pillar without a deposit.
  void water_depth(int i, int j, double wd);

  // --- Journal of the pillars (DomainDeposition.cpp) -----------------------------------------
  //
  // For an operation that must leave the pillars as it found them when it fails half-way (the
  // install of a new channel: the old one's abandonment, the new one's cutoffs and point bars).
  // While the journal is open, every pillar that a deposit, an erosion or a water depth above is
  // about to change is first copied, once, with the honouring state of its well (PillarJournal).
  // roll_back_journal puts every copy back (its well's honouring state too, the pillar's well
  // kept), brings the ledger of units and slots up to date with what the pillars then hold, puts
  // the ledger's bookkeeping of growth and readings back as it was at the opening, sets every
  // pillar's visited flag as it was at the opening (a walk that failed half-way leaves flags up,
  // and a run leaves some up between walks, which a save writes), then closes the journal; it
  // allocates nothing and never throws. close_journal forgets the copies. Opening costs a byte
  // per pillar; a recorded pillar costs its copy. Nothing else is kept: the mass balance and the
  // wells' channel links are the caller's to put back.
  void open_journal();
  void close_journal();
  void roll_back_journal() noexcept;
  bool journal_open() const { return _journal.is_open(); }

  // What drives a thickness th (m) refused to event, as the thickness and erosion messages above
  // name it (DomainSurfaces.cpp):
  //   RE_TOPOGRAPHY              the keys load_topo was given for the surface it lays ("the
  //                              imported surface" without);
  //   an event from the ground   (record_event_from_ground) the inputs that shaped the ground
  //                              and can account for at least half of th, each as
  //                              tectonic_map_keys or surface_relief_keys words it, joined by
  //                              ", and ": the tectonic map, which can have set two points of the
  //                              ground 2·d apart (d the deformation applied so far at its
  //                              largest rate: one pillar raised and another lowered, or a
  //                              channel point off the grid left where it was), when 2·d ≥ th / 2;
  //                              the imported surface of the largest relief h so far, when
  //                              h ≥ th / 2; the event's keys when neither does (an input of
  //                              small reach leaves the event's own keys named);
  //   any other event            its keys (record_event_keys).
  // Half of th rather than th: the event adds its own share (a channel's depth, a flood's rise)
  // to the difference the input made. Never throws but for lack of memory.
  std::string thickness_keys(RecordEvent event, double th) const;
  // The memory the regular read-outs may still take for their lists (bytes): the budget less
  // what the process has grown by since initialisation, U − U0 read now (the ledger's estimate
  // when the probe tells nothing; nothing when it has shrunk); the largest value without a
  // budget.
  std::uint64_t readout_room() const;

  // --- Deposition over the grid (DomainDeposition.cpp) ---------------------------------------
  //
  // Layers laid over many pillars at once, each through the deposit operations above (the
  // domain's mass balance), so that a layer beyond a record limit stops the walk with its event
  // and node, the pillars before having been served. Walks go in grid order; node lists in list
  // order. Facies: Wetland (id 11, grain size 0.0625, class 0), Draping (12) in the fluvial system
  // or Pelagic (13) otherwise (grain size 0, class 0), Point Bar (2, grain size 0.6875, class 10).
  // Thicknesses in m, ages in iterations. Nothing is kept between calls but the capacity of the
  // scratch lists. A deposit older than a pillar's top stops a walk on the pillar's "a >= _age".

  // Wetland in the lowest part of the dry plain. Nothing when quantile or dt is not above 0 (NaN
  // included). The dry pillars (water depth exactly 0; a top that is not a number has no rank
  // and is left out), n of them, ranked by top from the lowest; k = trunc(min(quantile, 1)·n),
  // n − 1 when that reaches n; ref = the top of rank k (0-based). Every dry pillar whose top
  // lies below ref receives (ref − top)·(1 − exp(−dt·rate))·factor·0.1 of Wetland at age, in
  // grid order. dt (iterations since the last overbank or incision event), rate (per
  // iteration), factor (−). Linear in the pillars on average (the rank is selected, not sorted);
  // the list of dry tops is a reused buffer.
  void deposit_wetland(double dt, double quantile, double rate, double factor, unsigned age);
  // dt·pel_drap_int / 10000 of Draping (fluvial system) or Pelagic (turbidite) on every dry
  // pillar, at age. dt (iterations) and pel_drap_int (the drape rate) must both be above 0:
  // otherwise "dt > 0 && pel_drap_int > 0" (src/kernel/Domain.cpp) is thrown, nothing laid.
  // Laid as the event RE_DRAPE ("draping", fluvial) or RE_PELAGIC.
  void deposit_pel_drap(double dt, double pel_drap_int, unsigned age);
  // thickness (m) of facies at age on every pillar, wet or dry (a thickness not above 0 lays
  // nothing), as event.
  void deposit_uniform_thickness(double const& thickness, Facies const& facies, unsigned age,
                                 RecordEvent event = RE_UNIFORM);
  // For each node in list order, a wet pillar (water depth not 0) whose visited flag is clear
  // becomes dry and receives as much Point Bar as its water depth was, at age. Visited or dry
  // pillars are skipped. A node off the grid throws the grid's pillar-access text; the nodes
  // before it have been handled.
  void make_point_bar(std::vector<IPos> const& nodes, unsigned age);
  // The same with the bar's top and grain sizes from the channel's last rasterisation: for node
  // k, levels[k] the centerline elevation (m, relative), sides[k] the bank side (+1 outer, −1
  // inner), flows[k] the channel's flow there. A wet, unvisited pillar, top t and water depth w:
  //   target = min(get_topo_neigh_dry(i, j), t + w), read while its water is still in place, so
  //            that a node without dry neighbour fills to its old water surface t + w and one
  //            with dry neighbours rises no higher than the highest of them;
  //   then its water depth becomes 0; base = levels[k] − flows[k].get_flow_height(0); the
  //   profile of flows[k] between t − base and target − base (fraction 0.75, side sides[k]) gives
  //   layers (grain size g_m, top h_m above base), each laid up to h_m + base with its own grain
  //   size (deposit_up_to); an empty profile lays Point Bar up to target.
  // Lists of unequal length throw "levels.size() == nodes.size() && sides.size() ==
  // nodes.size() && flows.size() == nodes.size()" before any deposit. A node off the grid: as
  // make_point_bar. No flow record is copied; the profile lists are reused across nodes and
  // calls.
  void make_point_bar_new(std::vector<IPos> const& nodes, std::vector<double> const& levels,
                          std::vector<int> const& sides, std::vector<Flow> const& flows,
                          unsigned age);

  // --- Imported surfaces and tectonic maps (DomainSurfaces.cpp) -------------------------------
  //
  // A surface (Topo) or map (TectoMap) given on any grid, in geographic coordinates, is
  // resampled onto the domain's nodes by nearest node, never interpolated: node (i, j), at
  // grid2Geo(i, j), is taken to the imported grid's coordinates rounded half away from zero,
  // (gi, gj). On that grid (is_on_grid) it takes the value there (layer 0); off it, a warning
  // (below). An undefined value (1e30) is then looked for in a window around (gi, gj), 5 × 5 for
  // surfaces (gi − 2 … gi + 2 outer, gj − 2 … gj + 2 inner) and 3 × 3 for tectonic maps: the
  // first defined value in that scan order, nodes off the imported grid skipped (not the nearest
  // one). Coordinates whose window does not fit an int (a far or degenerate grid) lie off the
  // imported grid and their window finds nothing. Nodes in the order i outer, j inner.
  // Messages, through the domain's tracer: the uncovered-node warnings, "not fully covered"
  // (TL_WARNING), at most 10 per call, the 11th a line "..." and later ones dropped; the errors
  // at TL_ERROR. (gi, gj) and (i, j) are written as a point's text: "x y", reals in the stream's
  // default format. A failed operation changes no pillar.

  // result takes the domain's geometry (getGrid) with every node undefined, then node (i, j) the
  // resampled value minus zref (m, relative). Warning "Domain at {i j} not fully covered by
  // Imported Surface at {gi gj}". A node whose window finds nothing: error "At Domain location {i
  // j} the topography is not defined!" and false at once (result holds the nodes written).
  bool migrate_topo(Topo const& surface, Topo& result) const;
  // Reshapes the deposits to a surface (geographic elevations), z its resampled value, t the
  // pillar top and w its water depth (m, relative), the thicknesses taken before any change:
  //   SURF_REPL       erodes t + w − z, deposits z − (t + w) of facies (only the positive one
  //                   acts: the top with water ends at z, the water depth stays);
  //   SURF_AGGR       only deposits z − (t + w);
  //   SURF_EROD_DOWN  only erodes t + w − z;
  //   SURF_EROD_UP    removes z − bottom from the base (not booked in the mass balance).
  // Erosion from the top and deposits are booked in the mass balance; a thickness not above 0
  // is not handed to the pillar. facies (its default grain class) and age (iterations) for the
  // deposits. Failures, no pillar changed, in this order: SURF_EXCD: error "SURF_EXCD mode not
  // supported to replace topography!", false; another mode: "Unknown mode (<mode>) to replace
  // topography!", false; resampling failed: its error, then "Cannot migrate input topography!",
  // false; a facies id above 13 throws "family < number_of_facies()" (src/kernel/Facies.cpp).
  // keys: what the host names the surface by ("NEW_TOPO t.t2q, NEW_TOPO_MODE 1"; empty: "the
  // imported surface"), named by a limit of the record met while it is laid (thickness_keys);
  // once it is laid, its relief (highest less lowest resampled elevation) is kept with them when
  // it is the largest so far, for the limits met later on the ground it shaped.
  bool load_topo(Topo const& surface, SurfMode mode, unsigned age, FillingFacies facies,
                 std::string const& keys = std::string());
  // Whether load_topo takes the mode (SURF_REPL to SURF_EROD_UP); otherwise its error
  // ("SURF_EXCD mode not supported to replace topography!" or "Unknown mode (<mode>) to replace
  // topography!") and false: a caller can refuse a mode before it changes anything else.
  bool accepts_surface_mode(SurfMode mode) const;
  // Every pillar's upper limit becomes the resampled surface (m, relative; set_zul_rel, which
  // tells its well). Resampling failed: "Cannot migrate input upper limit topography!", false.
  bool load_zul(Topo const& surface);
  // Percentage (0 to 100) of the pillars whose upper limit is defined (not 1e30) and lies
  // strictly above top + water depth: 0 for none, 1 when below 1 %, else truncated (999 of 1000
  // give 99). Linear, no allocation.
  int upper_limit_zul() const;
  // Every pillar's tectonic rate (m per iteration) becomes the resampled map, used as it is.
  // Warning "Domain not fully covered by Imported Tectonic Map at : gi gj"; a node whose window
  // finds nothing: error "At location iX=<i>,iY=<j> the tectonic value is not defined!", false,
  // no rate changed. Once set, the largest absolute rate is kept with keys (what the host names
  // the map by, "TECTO_FILE k.t2q"; empty: "the tectonic map") for thickness_keys.
  bool load_tecto(TectoMap const& map, std::string const& keys = std::string());
  // Every pillar's bottom and top move by n times its tectonic rate (m); n = 0 changes nothing.
  // The deformation so far grows by n times the largest rate (thickness_keys).
  void apply_tecto(unsigned const& n);
  // Every pillar's deposits become facies (its default grain class), thickness and ages kept.
  // True. A facies id above 13 throws "family < number_of_facies()" (src/kernel/Facies.cpp)
  // before any pillar changes.
  bool replace_facies(FillingFacies facies);

  // --- Erodibility maps (DomainErodibility.cpp) ------------------------------------------------
  //
  // A pillar's erodibility profile holds one coefficient (the migration's erodibility, in the
  // units of EROD_COEF) per elevation slice; its current value is the slice holding its top.
  // Coefficients are kept within [0, max_erod_coef] (the maximum of EROD_COEF, MAX_EROD_COEF).

  // Loads an erodibility map, possibly layered (nz layers dz apart (m), location elevation zl),
  // into every pillar's profile: layer k covers base + k·dz to base + (k + 1)·dz (relative),
  // base = zl − dz/2 − zref; a one-layer map covers every elevation. Node (i, j) (i outer, j
  // inner) takes the column of nz values at the nearest map node (resampled as the surfaces
  // above); off the map, the warning "Domain not fully covered by Imported Emap at : gi gj" (10
  // per call, then "...") and a column of undefined values. Layer k from 0 up, an undefined value
  // is settled by, in order: the first defined value of layer k in the 3 × 3 window around
  // (gi, gj); the settled layer below (k > 0); the first defined layer above in the column as
  // loaded; the map mean m (the mean of the defined values over all layers, 0 when none), with
  // the debug line "Erodibility map value at [i,j,k] is undefined and has been set to emap mean
  // value". Then a value below 0 (or not a number) becomes 0 and one above max_erod_coef that
  // maximum, with the debug line "Erodibility map value <v> at [i,j,k] is < to minimal value and
  // has been set to 0" (or "is > to maximal value and has been set to <max>"). The three debug
  // kinds share one count per call: 10 lines, then "...". The settled column becomes the
  // pillar's profile (slice thickness dz, base base; slice index recomputed). Afterwards
  // getErodMax gives the largest settled value and erod_mean their sum over nx·ny·nz. True.
  // Refused before any pillar changes, false: a map with no layer (nz < 1): error "Erodibility
  // map has no layer"; a map whose layers a pillar record could not hold
  // (nz > DepositionSet::max_record_profile) or whose profiles would hold more than
  // max_profile_values values (nx·ny·nz, the domain's nodes): error "Erodibility map too large:
  // <nz> layers over <nx> x <ny> nodes". A column of another size than nz throws
  // "(QV_int)f_erod.size() == f_nz" (src/kernel/Domain.cpp; cannot happen with a map as read).
  bool load_emap(EMap const& map);
  // Rebuilds every pillar's erodibility from the distance d (m) of its top + water depth below
  // its upper limit (max(zul − z, 0), 0 without limit): with lo = max(0, 0.5·erod) and hi =
  // max(0, 1.5·erod), each replaced by MAX_EROD_COEF when above max_erod_coef, a node gets lo
  // where d is smallest rising linearly to hi where it is largest, (d·(hi − lo) + dmax·lo −
  // dmin·hi) / (dmax − dmin), and lo everywhere when dmax − dmin is not above 0. Then load_emap
  // of that one-layer map on the domain's grid. erod: the reference erodibility (EROD_COEF).
  // Runs every iteration with a stratigraphic upper limit: one scratch map, reused, and no
  // allocation per pillar.
  void build_emap_zul(double erod);
  // A map of raised erodibility along the channel, the domain unchanged: map takes the domain's
  // geometry; sx = w·fx, sy = w·fy (w the channel width, m; fx, fy the band widths along x and y
  // in channel widths); lo and hi as build_emap_zul. With sx or sy not above 0: false, every node
  // undefined. Otherwise every node lo, then each segment P0 → P1 of the centerline from the
  // first point to the last, every one painted (a zero-length one skipped), raises the nodes of
  // its box (P0, P1 widened by 3·sx and 3·sy, clamped to the grid) to lo + (hi − lo)·exp(−u² −
  // v²) where that is larger, (u, v) = ((X − Q.x)/sx, (Y − Q.y)/sy), Q the point of the segment
  // nearest to the node (X, Y) = (i·dx, j·dy) (relative frame). True. channel must be given
  // ("channel != NULL").
  bool get_emap_built_CP(EMap& map, Channel const* channel, double erod, double fx,
                         double fy) const;

  // --- Snapshot support (DomainSnapshot.cpp) ---------------------------------------------------
  //
  // A resumed simulation takes its pillars back from the simulation block, which holds their
  // erodibility profiles but not the domain's extremes nor the pillars' upper limits.

  // The largest and the mean erodibility (getErodMax, erod_mean) recomputed from the pillars'
  // profiles as load_emap sums them (i outer, j inner, every profile value): the largest value,
  // and the sum over the number of values. Undefined values (1e30, a record without a profile)
  // are left out; with no defined value at all both extremes stay as they were.
  void refresh_erodibility_extremes();
  // True when at least one pillar has a defined upper limit.
  bool has_zul() const;
  // map takes the domain's geometry and every pillar's upper limit relative to the reference
  // elevation (m; 1e30 where undefined): a relative limit goes through a file and back unchanged,
  // which a geographic one (limit + zref) cannot do for every zref.
  void get_zul_rel(Topo& map) const;
  // Every pillar's upper limit (and its well's) becomes the value of map at its node (m, relative;
  // 1e30 leaves it undefined), map read node for node. False, nothing changed, with the error
  // "Upper limit map of <nx'> x <ny'> nodes does not fit the domain of <nx> x <ny> nodes" when
  // map has other node counts.
  bool load_zul_rel(Topo const& map);

  // Most profile values load_emap puts into the pillars, nx·ny·nz: 2^28 (2 GB of coefficients),
  // far beyond any layered map a simulation uses; a larger product is a map meant for another
  // grid or a damaged count.
  static constexpr std::int64_t max_profile_values = std::int64_t(1) << 28;
  // The source file the class's invariant texts name, whichever of its topic files holds the
  // check (the line is that of the check).
  static constexpr char invariant_file[] = "src/kernel/Domain.cpp";

protected:
  int _margin_x;
  int _margin_y;
  double _mesh_diag;             // sqrt(dx² + dy²) (m)
  double _slope;                 // regional slope, as last given to update_slope
  double _cos_flow;              // cosine of _flow_dir
  double _sin_flow;              // sine of _flow_dir
  double _slope_x;               // _slope·_cos_flow
  double _slope_y;               // _slope·_sin_flow
  double _erod_max;              // largest erodibility coefficient
  double _erod_mean;             // mean erodibility coefficient
  double _flow_dir;              // flow direction relative to the grid (radians)
  std::array<double, 2> _zmin_border;
  std::array<double, 2> _zmax_border;
  std::array<double, 8> _neigh_dot;
  Point2D _up_margin_corner;
  Point2D _down_margin_corner;
  Line2D _up_border;
  Line2D _down_border;
  Point2D _up_grid_corner;
  Point2D _down_grid_corner;
  std::array<Point2D, 4> _box_corners;
  MeanderCalculator const* _calc;
  iTracer const* _tracer;
  SeedGenerator* _seeds;
  MassBalance* _mass_balance;

private:
  // The memory budget and the ledger of the pillars' units (see memory_budget). The growth of the
  // units is measured by the age of the deposits: units_at_age the units held when the first
  // deposit of ledger_age came, last_growth the units the last age that grew them added, above 0
  // (growth_age; 0 while there is none).
  // reading_use and reading_slots: Ur and Sr of memory_budget (bytes, slots).
  SystemMemory::Budget _budget;
  std::function<SystemMemory::InUse()> _probe;
  double _reading_use = 0;
  std::int64_t _reading_slots = 0;
  std::int64_t _budget_slots = 0;  // S0: the slots held when the budget was set
  std::int64_t _units_held = 0;
  std::int64_t _unit_slots = 0;
  unsigned _ledger_age = 0;
  std::int64_t _units_at_age = 0;
  std::int64_t _last_growth = 0;
  unsigned _growth_age = 0;

  // The journal of the pillars (open_journal), and the ledger's bookkeeping when it was opened.
  struct LedgerMarks {
    double reading_use;
    std::int64_t reading_slots;
    unsigned ledger_age;
    std::int64_t units_at_age;
    std::int64_t last_growth;
    unsigned growth_age;
  };
  PillarJournal _journal;
  LedgerMarks _journal_marks{};

  // What shaped the ground, for thickness_keys (copied by resetFrom; a snapshot keeps none of it):
  // the keys of the surface load_topo is laying (empty outside it); the keys and relief (m) of
  // the imported surface of the largest relief so far; the keys of the tectonic map, its largest
  // absolute rate (m per iteration), and the deformation applied so far (m), each application's
  // iterations times the largest rate then in force.
  std::string _laying_keys;
  std::string _relief_keys;
  double _relief = 0;
  std::string _tecto_keys;
  double _tecto_rate = 0;
  double _tecto_moved = 0;

  // The checks of a deposit of th of f at age on pillar, the pillar of cell (grid order), then of
  // an erosion of th from pillar (i, j): throw the RecordLimit of the header, or nothing.
  void admit_deposit(RecordEvent event, std::size_t cell, DepositionSet const& pillar, double th,
                     Facies const& f, unsigned age);
  void admit_erosion(RecordEvent event, int i, int j, double th) const;
  // The thickness and time-span messages of a deposit that does not fit its pillar.
  [[noreturn]] void refuse_deposit(RecordEvent event, std::size_t cell,
                                   DepositionSet const& pillar, double th, unsigned age) const;
  // The memory message of a deposit whose pillar could need need bytes in all.
  [[noreturn]] void refuse_memory(RecordEvent event, std::size_t cell, unsigned age,
                                  double need) const;
  // Whether fresh bytes more fit the budget (memory_budget's rule; a budget known): true, or
  // false with need; reads the process's use when the ledger nears the budget.
  bool memory_fits(double fresh, double& need);
  // Ur from the probe now (the ledger's estimate when it tells nothing), Sr = S.
  void take_reading();
  // The budget's figure of the process now (the ledger's estimate when the probe tells nothing).
  double held_now() const;
  // One deposit through the checks into pillar, the pillar of cell: with own_granulo every unit
  // takes granulo's class; water, when not null, the pillar's new water depth. The walks over the
  // grid call it with their cells directly.
  void lay(RecordEvent event, DepositionSet& pillar, std::size_t cell, double th,
           Facies const& f, bool own_granulo, double granulo, unsigned age, MassBalance* mb,
           double const* water);
  // The cell (grid order) of node (i, j), a node of the grid.
  std::size_t cell_of(int i, int j) const;
  // Applies change() to pillar p and brings the ledger up to date with what it did to p's units
  // and unit slots.
  template <class Change>
  void booked(DepositionSet& p, Change const& change);

  // A well of the pseudo-topography and its weight, 1 + a draw.
  struct WeightedWell {
    Well const* well;
    double weight;
  };
  // Scratch of compute_pseudo_topo and pseudo_topography, refilled at every call (its capacity
  // is kept): not state, not copied.
  mutable std::vector<WeightedWell> _pseudo_wells;
  // The pseudo-topography's pass: the values of compute_pseudo_topo, each given to put(cell,
  // value) in grid order, then shifted (put(cell, get(cell) − shift)); the draws of uniform and
  // of a noise generator on seeds.
  template <class Put, class Get>
  void pseudo_pass(double amplitude, DistributionGenerator& uniform, SeedGenerator* seeds,
                   Put put, Get get) const;

  // The node (i, j) of a cell of the grid order, c = i + nx·j.
  int cell_i(std::size_t c) const { return static_cast<int>(c % static_cast<std::size_t>(_nx)); }
  int cell_j(std::size_t c) const { return static_cast<int>(c / static_cast<std::size_t>(_nx)); }
  // A dry pillar of deposit_wetland: its top (m, relative) and its cell (grid order).
  struct DryPillar {
    double top;
    std::size_t cell;
  };
  // Scratch of the deposition, surfaces and erodibility maps, refilled at every call (capacity
  // kept): the wetland's dry pillars in grid order and a copy of their tops to rank, a point
  // bar's profile (grain sizes, layer tops), a pillar's erodibility column and the map
  // build_emap_zul hands to load_emap. Not state, not copied.
  std::vector<DryPillar> _dry_pillars;
  std::vector<double> _dry_tops;
  std::vector<double> _bar_grains;
  std::vector<double> _bar_levels;
  std::vector<double> _erod_column;
  EMap _zul_emap;

  // Where a domain node falls on an imported grid: the imported grid coordinates of the node's
  // geographic position, rounded half away from zero to the nearest node.
  struct ImportedNode {
    Point2D at;    // (gi, gj) as reals, also for the messages
    bool on_grid;  // at lies on the imported grid (then its indices fit an int)
  };
  // Whether imported lies on the domain's plan: the same lags, counts, origin, location (x, y)
  // and rotation. Its node (i, j) is then the domain's own, found without the round trip
  // through the geographic frame (which gives the same node, at a cost per node).
  bool same_plan(GridParams const& imported) const;
  // Node (i, j) of the domain on the imported geometry; same_plan: same_plan(imported).
  ImportedNode locate_on(GridParams const& imported, bool same_plan, int i, int j) const;
  // The first defined value (not 1e30) of layer k of grid in the window of half-width h around
  // node, scanned gi − h … gi + h outer and gj − h … gj + h inner, nodes off grid skipped; false,
  // value unchanged, when there is none or the window does not fit an int.
  static bool first_defined_in_window(GridReal const& grid, ImportedNode const& node, int h,
                                      int k, double& value);
  // Layer 0 of grid resampled at domain node (i, j): the nearest node's value when on grid,
  // else warn(gi, gj) for the first 10 uncovered nodes of the call (counted in uncovered, the 11th
  // gets "..."); an undefined value then taken from the window of half-width h; 1e30 when none.
  template <class Warn>
  double resampled_value(GridReal const& grid, bool same_plan, int i, int j, int h,
                         int& uncovered, Warn warn) const;
  // One line of a run of messages limited per call: count (the caller's, 0 at the start of its
  // call) grows by one; true, so that the caller composes and writes its line, for the first 10
  // when tracer admits level; the 11th writes "..." at level itself; later ones nothing.
  static bool capped_line(iTracer const* tracer, TraceLevel level, int& count);
  // The bounds of a built erodibility map from a reference erodibility erod: lo = max(0,
  // 0.5·erod), hi = max(0, 1.5·erod), each replaced by MAX_EROD_COEF when above max_erod_coef.
  void built_emap_bounds(double erod, double& lo, double& hi) const;
  // One pillar, (i, j), of load_topo (see there): z the resampled surface (m, relative). Its
  // erosion and deposit go through the deposit operations as the event RE_TOPOGRAPHY.
  void reshape_pillar(int i, int j, SurfMode mode, double z, Facies const& facies, unsigned age);
  // The layers of one node's erodibility column settled in place (see load_emap), e_max the
  // largest coefficient; sum and highest take every settled value; events counts the debug
  // lines of the call.
  void settle_erod_column(EMap const& map, ImportedNode const& node, int i, int j, double mean,
                          double e_max, double& sum, double& highest, int& events);

  // The value read at node (a, b) of the grid: for the true topography the top, plus the water
  // depth when with_water; for the pseudo-topography the stored pseudo-topography.
  double node_topo(bool topo, bool with_water, int a, int b) const;
  // The extrapolation outside the grid shared by every surface: value(a, b) reads grid node
  // (a, b); clamp bounds each blended value (the identity for the erodibility); mx, my the
  // margins before clamping.
  template <class Value, class Clamp>
  double extrapolate(Value value, Clamp clamp, int i, int j, int mx, int my) const;
  // A surface at node (i, j) of the extended grid: inside the grid value(i, j); outside it
  // extrapolate(value) clamped to [zmin, zmax], the surface's border elevations (refused while
  // they are not computed: 1e30 / −1e30).
  template <class Value>
  double surface_extrapolated(Value value, double zmin, double zmax, int i, int j, int mx,
                              int my) const;
  // Traces the error "Domain border elevations not yet computed... Is there any valid domain?"
  // and throws the invariant "false".
  [[noreturn]] void refuse_extrapolation() const;
  // Visits the border ring in its order (corners more than once).
  template <class Visit>
  void walk_border(Visit visit) const;
  // The lowest and highest value(pillar) over the border ring, as compute_border_zmin and
  // compute_border_zmax take them, for a surface held apart (nothing stored).
  template <class Value>
  std::pair<double, double> border_extremes(Value value) const;

  // One step of progress to the host: its answer, true without a tracer.
  bool go_on() const;
  // The end of a block read: the border elevations recomputed, and every attached well given
  // its pillar's wet flag again (the records set the water depths behind the wells' backs).
  void settle_read_block();
  // The width of a box of columns announced to the host before a regular read-out: the step
  // ix_min − ix_max (kept within the int range); its answer is not used.
  void announce_box(int ix_min, int ix_max) const;
  // The node (i, j) of a well piece: its relative position rounded to the nearest node; false
  // when that lies off the grid.
  bool well_node(Well const& well, int& i, int& j) const;
  // grid takes the domain's geometry, then node (i, j) the value of pillar (i, j), i outer.
  template <class Value>
  void map_pillars(GridReal& grid, Value value) const;

  // The cells of every node of the box (x outer, y inner; nz cells of height dz whose lowest
  // centre is z0, m geographic) appended to the lists, with progress(1) after each column; room
  // is made once for the columns on the grid. False when the host stops. A node off the grid
  // throws the pillar access's invariant text (the columns before it stay appended). A box with
  // no row reports progress for its columns on the grid only.
  bool append_cells(int ix_min, int ix_max, int iy_min, int iy_max, double z0, int nz, double dz,
                    FaciesList& facies, AgeList* ages, RealList* granulo) const;
  // The cells per pillar that discretize_elevation would make for dz and the policy, in reals
  // and before any is made: ⌊R / dz⌋ (+1, see discretize_elevation) over the domain's range R,
  // round((zmax − zmin) / dz) from the given or the domain's top, or the given nz. dz > 0.
  double column_cells(double dz, double zmin, double zmax, int nz,
                      VerticalDiscretizationPolicy const& policy) const;
  // discretize_elevation for a box of nodes, then its cells: nx'·ny'·max(nz, 0), 0 for a
  // reversed box. The arguments are judged first, and the count in reals (column_cells) before
  // any cell is made; false, nothing traced (the read-out that asked says it refused), with the
  // reason in *reason when reason is not null:
  //   "cell height <dz> m is not a finite length above 0";
  //   "elevation bounds <zmin> m and <zmax> m are not finite" (a given bound);
  //   "no range of elevations to sample: the lowest bottom (<b> m) is not below the highest top
  //   (<t> m); give both bounds" (VDP_DOMAIN_RANGE);
  //   "<n> cells (<nx'> x <ny'> columns of <nz> cells of <dz> m) exceed the limit of 2147483647
  //   cells" (a column, or the whole box, beyond what an int counts);
  //   "elevation bounds <zmin> m and <zmax> m give <n> cells of <dz> m: the top lies below the
  //   bottom" (a negative count beyond what an int counts; <zmax> the domain's top for
  //   VDP_ZMIN);
  // numbers as real_to_text writes them. Otherwise throws what discretize_elevation throws.
  bool box_cells(int ix_min, int ix_max, int iy_min, int iy_max, double dz, double& zmin,
                 double& zmax, int& nz, VerticalDiscretizationPolicy const& policy,
                 QV_int& cells, std::string* reason = nullptr) const;
  // The reason box_cells would give for these arguments, empty when it would make the cells;
  // nothing is made, traced or thrown.
  std::string cells_refusal(int ix_min, int ix_max, int iy_min, int iy_max, double dz,
                            double zmin, double zmax, int nz,
                            VerticalDiscretizationPolicy const& policy) const;
  // The steps of save_simu. The box of an export, its cell height dz (m), and its cells once
  // known: nz of them, the lowest centred at z0 (m, geographic).
  struct ExportBox {
    int ix_min, ix_max, iy_min, iy_max;
    double dz;
    double z0;
    int nz;
  };
  // The variables an export writes.
  struct ExportChoice {
    bool facies, grain, age;
  };
  // The vertical cells of the box (both bounds given, or the domain's own range) into box.nz and
  // box.z0; false with the error message of save_simu when box_cells refuses them, when the
  // block holds no node or when the box reaches off the grid.
  bool export_cells(ExportBox& box, double min_z, double max_z, std::string& message) const;
  // The geometry of the exported grid (see save_simu).
  GridParams export_geometry(ExportBox const& box) const;
  // The bytes of the sampler's buffers of an export of the box (BlockSampler::bytes_for).
  static double export_buffer_bytes(GridFileFormat const& format, std::string const& order,
                                    ExportBox const& box, ExportChoice const& chosen);
  // The cause of the exception being handled by an export whose cells are known (see save_simu):
  // a failed allocation with the cells and buffers, otherwise failure_cause().
  static std::string export_failure_cause(GridFileFormat const& format, std::string const& order,
                                          ExportBox const& box, ExportChoice const& chosen);
  // Samples and writes the chosen variables of the box; false with the error message of
  // save_simu when the buffers cannot be allocated, the host stops or the writer fails.
  bool write_export(std::string const& path, GridFileFormat const& format,
                    std::string const& order, std::string const& na, ExportBox const& box,
                    ExportChoice const& chosen, std::string& message) const;
  // The start of the reason cells_refusal gives when the domain has no range of elevations.
  static constexpr char no_range_reason[] = "no range of elevations to sample";
  // A read-out's reason when every pile is still empty (no simulation launched yet) and the cells
  // needed the domain's own range: "no simulation launched yet: every pile is empty, " and the
  // reason; otherwise the reason itself.
  std::string launch_refusal(std::string const& reason, VerticalDiscretizationPolicy policy) const;
  // Why the lists of a regular read-out cannot take its cells (count cells of a box of nodes,
  // nz per column of dz m) within readout_room: each list, of elements of e bytes holding h
  // (kept when append), needs e·(2·h + cells) bytes while it grows; "" when they fit, else
  // "<cells> cells (<nx'> x <ny'> columns of <nz> cells of <dz> m) would take <x> in the lists,
  // more than the <room> the memory budget leaves (<origin>, less the piles' units)" (x and room
  // as SystemMemory::in_units_apart tells them apart; SystemMemory::Budget::origin). ages and
  // granulo may be null (not asked).
  std::string lists_refusal(QV_int cells, double dz, int ix_min, int ix_max, int iy_min,
                            int iy_max, int nz, FaciesList const* facies, AgeList const* ages,
                            RealList const* granulo, bool append) const;
  // getRegular over the whole grid into the given lists.
  bool regular_of_grid(QV_real zStep, QV_real zBot, QV_int nbSample, FaciesList& facies,
                       AgeList* ages, RealList* granulo) const;

  // --- Steepest-path scratch (DomainSteepest.cpp) -----------------------------------------------

  // Visited marks of the running search, one byte per cell of the extended grid (cell
  // (i + mx, j + my), x fastest): every byte is 0 between searches, because a search clears the
  // marks of its own path on every exit. Resized (all 0) when the extended grid's area changes;
  // not state, not copied.
  mutable std::vector<unsigned char> _steepest_marks;

  // True when the tracer admits the search's debug lines (traceSteepest and TL_DEBUG).
  bool steepest_debug() const;

  // The steps of find_steepest, on the state of one walk (DomainSteepest.cpp): the current and
  // previous nodes with their true topographies, the running extreme of the pseudo-topography,
  // the way, 2·tolerance, the debug flag and the candidate lists.
  struct SteepestWalk;
  // Reads the start (the previous node's pseudo- and true topography, the current node's true
  // topography, both erodibilities; the "Start point" line): true when both nodes are erodible
  // and their true topographies differ by at most 2·tolerance.
  bool steepest_start(SteepestWalk& walk) const;
  // The current node ends the walk: outside the walk bounds, or beyond the far edge of the
  // margins.
  bool steepest_walk_ends(SteepestWalk const& walk) const;
  // The walk met the route grid at join after walked nodes: STEEP_SHORT (false) before two
  // nodes, else STEEP_CUTOFF, true unless join lies inside the start-side margin.
  bool steepest_meets_route(ChannelPoint const* join, std::size_t walked, bool reverse,
                            SteepestError& error) const;
  // From the current node to the next: strict or relaxed step, the candidates (again relaxed
  // when a strict step finds none), the draw among them, the move; false when no candidate is
  // left (a depression trap), the walk unchanged but for the extreme and the candidate lists.
  bool steepest_step(SteepestWalk& walk, UniformDistributionGenerator* uniform) const;
  // The node that ended the walk: STEEP_SHORT for an empty path, STEEP_UP_OR_DOWN inside the
  // start-side margin, else appended with STEEP_OK (true) and the last debug line.
  bool steepest_end(SteepestWalk const& walk, SteepestPath& path, SteepestError& error) const;
  // Appends node (i, j) with true topography z to path, telling the walk's admit first when the
  // path must grow (see find_steepest).
  static void steepest_append(SteepestWalk const& walk, SteepestPath& path, QV_int i, QV_int j,
                              double z);
  // The index of the candidate taken: the only one, or the first whose partial weight sum
  // reaches one draw of uniform (the last when none does).
  static std::size_t steepest_choice(std::vector<double> const& weights,
                                     UniformDistributionGenerator* uniform);
};
