#pragma once
// ChannelPoint: one node of the channel centerline: a position with an elevation, linked to its
// upstream (previous) and downstream (next) neighbours, carrying the local hydraulics (its Flow
// record), the local geometry the channel computes (curvature, segment length, curvilinear
// abscissa, unit normal) and the state the conditioning wells give it (linked well, migration
// factor, status).
//
// Owns its position and its Flow (whose grain-size classes lie out of the point in a table the
// points of a channel share: Flow.hpp). Borrows the meander calculator (relations and, through
// it, the parameters) and the linked well; refers to its neighbours (LinkedElement1D) without
// owning them. The channel owns its points and keeps their
// list; a point knows nothing of the channel.
//
// Quantities (m unless said; positions in the domain's relative frame, elevations relative to its
// reference elevation):
//   slope         local slope I (m/m), 0 at construction then averaged from the neighbours;
//   hmean         mean depth of the channel at the point, likewise;
//   curvature     signed (1/m): negative on a bend turning left going downstream, positive on one
//                 turning right; 0 at construction;
//   ds            plan length of the segment from the previous point; s the curvilinear abscissa
//                 from the first point; 0 at construction;
//   normal        unit normal in plan pointing to the left bank (left of the downstream
//                 direction); (0, 1) at construction;
//   aggrad_inc    last elevation increment given by aggradation; 0 at construction;
//   well factor   migration factor of the linked well: > 1 attracts, < 1 repels, 1 neutral; 0 at
//                 construction (read as neutral while the status is 0);
//   status        0 no well effect, 1 attraction, 2 repulsion; meaningful only while 1 or 2.
// curvature, ds, s and normal hold after the channel's last resampling and curvature pass; the
// Flow after the channel's flow initialisation.
//
// Well link. The point keeps its well, the well its nearest point (Well::channel_point), and each
// side clears only the other's pointer, reading nothing else:
//   - a point being destroyed clears its well's link when that well still names it (not when the
//     well has moved on to another point); a well being destroyed clears its point's link the
//     same way, leaving the point at status 0 and factor 1 (drop_well);
//   - well(w) and reset_status() tell the linked well to forget its point (channel_point(null))
//     when it still names this point.
// A well that forgets its point (Well::channel_point(null)) leaves the point naming it: such a
// well must outlive the point, or the point be reset or relinked first. The channel resets every
// point before the wells relink, so no point names a forgotten well between two steps.
//
// Failures throw the kernel's invariant text and leave the point unchanged:
//   "_mc != NULL"   a relation asked of a point built without a calculator (the one-argument
//                   constructor), from src/kernel/ChannelPoint.cpp, or of its Flow
//                   (src/kernel/Flow.cpp);
//   find_erodibility with a null direction: the grid's
//                   "vector.get_abscissa() != 0 || vector.get_ordinate() != 0";
//   a construction between initialised neighbours with fewer than sixteen shares: the Flow's
//                   "vols.size() >= 16", before the neighbours are linked.

#include <iosfwd>
#include <string>
#include <vector>

#include "Flow.hpp"
#include "LinkedElement1D.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"
#include "Vector2D.hpp"
#include "iChannelPoint.hpp"

class Domain;
class Grid2DGeom;
class MeanderCalculator;
class Well;

class ChannelPoint : public iChannelPoint, public LinkedElement1D<Point3D> {
public:
  // --- Construction ---------------------------------------------------------------------------
  // Each constructor sets the members (below), then links the new point between prev and next
  // (either may be null): prev's next and next's previous become this point.

  // At (p.x, p.y, 0), then init_from_points(width, vols, prev, next). vols: the sixteen shares of
  // the suspended load (finest first), width (m).
  ChannelPoint(MeanderCalculator const* mc, std::vector<double> const& vols, double width,
               Point2D const& p, ChannelPoint* prev, ChannelPoint* next);
  // The same at p with its elevation.
  ChannelPoint(MeanderCalculator const* mc, std::vector<double> const& vols, double width,
               Point3D const& p, ChannelPoint* prev, ChannelPoint* next);
  // A copy of other placed between new neighbours: position, slope, mean depth, the Flow (with the
  // calculator mc), curvature, ds, s, normal, aggradation increment and well factor; no well and
  // status 0; calculator mc.
  ChannelPoint(MeanderCalculator const* mc, ChannelPoint const& other, ChannelPoint* prev,
               ChannelPoint* next);
  // A lone point at p with no calculator, for the wells' own use: every member at its
  // construction value; no relation may be asked of it ("_mc != NULL").
  explicit ChannelPoint(Point3D const& p);
  ChannelPoint(ChannelPoint const&) = delete;
  ChannelPoint& operator=(ChannelPoint const&) = delete;
  // Releases the Flow and clears the linked well's link to this point (see above); the
  // neighbours are neither unlinked nor told: the owning channel unlinks first.
  ~ChannelPoint() override;

  // Sets slope, mean depth, curvature, ds and s to 0 and the normal to (0, 1), then averages the
  // neighbours that exist (prev, then next): slope and mean depth, and the Flow's u0 and u1 over
  // their count n, the friction taken from the last one seen (next's when there is one). When n
  // > 0 and the summed mean depth is positive: slope and mean depth divided by n, and the Flow's
  // init_flow(width, mean depth, mean u0, mean u1, friction, vols) with the classes of the last
  // neighbour seen when its shares are vols. Otherwise the Flow stays as it is (all zero for a
  // new point) and slope and mean depth stay 0.
  void init_from_points(double width, std::vector<double> const& vols, ChannelPoint const* prev,
                        ChannelPoint const* next);

  // --- Neighbours --------------------------------------------------------------------------

  ChannelPoint* prev() const { return static_cast<ChannelPoint*>(LinkedElement1D::prev()); }
  ChannelPoint* next() const { return static_cast<ChannelPoint*>(LinkedElement1D::next()); }

  // --- iChannelPoint -------------------------------------------------------------------------

  double getX() const override { return _x; }
  double getY() const override { return _y; }
  double getZ() const override { return _z; }
  double getC() const override { return _curv; }
  double getS() const override { return _s; }
  double getI() const override { return _slope; }
  double getHmean() const override { return _hmean; }
  double getFlowHmax() const override { return _flow.hmax(); }
  double getFlowHmean() const override { return _flow.hmean(); }
  double getFlowHeff() const override { return _flow.get_effective_height(); }
  double getFlowU0() const override { return _flow.u0(); }
  double getFlowU1() const override { return _flow.u1(); }

  // --- Elevation ----------------------------------------------------------------------------

  // Running mean of the elevations of the run from this point to end inclusive (to the last
  // point of the list when end is never met): each point takes the mean of its own and its two
  // neighbours' elevations within the run, z'k = (z(k−1) + zk + z(k+1))/3, the first point of the
  // run (2·z0 + z1)/3 and the last (z(m−1) + 2·zm)/3, all from the elevations before the
  // smoothing. Nothing when this point is end or has no next point. Points outside the run are
  // neither read nor changed. One pass, no buffer.
  void smooth_elevations(ChannelPoint* end);
  // z, less (regional) the regional plane getSlopeAlongX()·x + getSlopeAlongY()·y of dom, less
  // (depth) the maximum depth hmax_from_hmean(mean depth).
  double elevation_custom(Domain const& dom, bool regional, bool depth) const;
  // z += dz and the aggradation increment becomes dz.
  void increase_elevation_by(double dz);
  // z −= dz and the aggradation increment becomes 0.
  void decrease_elevation_by(double dz);
  double aggrad_increase() const { return _aggrad_inc; }
  void aggrad_increase(double v) { _aggrad_inc = v; }

  // --- Migration ----------------------------------------------------------------------------

  // Erodibility of the floodplain at the bank point bank (relative frame) in the direction dir
  // the bank moves, for a flow of maximum depth h: q = bank on the domain's grid, rounded to the
  // nearest node. When the node one step along dir (forward along each axis whose component is
  // not negative) lies off the grid: the domain's extrapolated erodibility at q. Otherwise the
  // pillar at that node, with t = its top − z: f = 1 when t ≤ 0, else h/(t + h); g = 2·c·m + 1 − c
  // when the parameters use a bank erodibility coefficient c, the top lies above z − h and the
  // pile's mean grain size m between z − h and the top is defined, else 1; the result is f·g·the
  // pillar's current erodibility. dir must not be null (the grid's invariant otherwise).
  double find_erodibility(Domain const& dom, Point2D bank, Vector2D dir, double h) const;
  // Anisotropic distance (m) from p to the point: with d = (x − p.x, y − p.y) and r = |d|,
  // r·exp((a·d.x + b·d.y)/r); for (a, b) the unit flow direction, points downstream of p look
  // farther (up to e times) and points upstream nearer. 0 when the point coincides with p.
  double get_distance_von_mises(Point2D const& p, double a, double b) const;
  // The node of g nearest to the point: i, j its indices, clamped to the grid (i < 0 gives 0,
  // j < 0 gives 0, i ≥ nx gives nx − 1, j ≥ ny gives ny − 1, in that order); true when the
  // rounded position lies on the grid.
  bool get_grid_indices(Grid2DGeom const& g, int& i, int& j) const;

  // --- Well link ----------------------------------------------------------------------------

  // Links w (null: unlinks). A different well linked before forgets this point when it still
  // names it; linking the well already held changes nothing on its side. Called by
  // Well::channel_point, which also sets the factor and the status.
  void well(Well* w);
  Well* well() const { return _well; }
  // Tells the linked well to forget this point when it still names it, then no well, status 0,
  // factor 1.
  void reset_status();
  // No well, status 0, factor 1 when w is the linked well (a well being destroyed); nothing
  // else is read or told.
  void drop_well(Well const* w);
  double well_factor() const { return _well_factor; }
  void well_factor(double factor) { _well_factor = factor; }
  int status() const { return _status; }
  void status(int s) { _status = s; }

  // --- Descriptions -------------------------------------------------------------------------

  // One line, numbers in fixed notation with 3 decimals, w the field width: "Pt= (" x (w 7) " "
  // y (w 6) " " z (w 6) ") ", "ds= " ds (w 6) " " ("ds=    NaN " from 99999 on or not a number),
  // "s= " s (w 11) " " ("s=         NaN " from 99999999999999 on or not a number), "C= " curvature
  // (w 6) " ", "R= " 1/curvature (w 9) " " when |curvature| > 1e-6 (else "R=       NaN "), "N= ("
  // normal x (w 7) " " normal y (w 6) ") ", "I= " slope (w 8) " ", then the Flow's description
  // and " ".
  std::string get_string_descr() const;
  // "X=" x ", Y=" y in the default number format.
  std::string debug() const;

  // --- Accessors ----------------------------------------------------------------------------

  double slope() const { return _slope; }
  void slope(double slope) { _slope = slope; }
  double hmean() const { return _hmean; }
  void hmean(double hmean) { _hmean = hmean; }
  Flow const& flow() const { return _flow; }
  Flow& flow() { return _flow; }
  double curvature() const { return _curv; }
  void curvature(double c) { _curv = c; }
  double ds() const { return _ds; }
  void ds(double ds) { _ds = ds; }
  double s() const { return _s; }
  void s(double s) { _s = s; }
  Vector2D const& normal() const { return _normal; }
  void normal(Vector2D const& n) { _normal = n; }
  MeanderCalculator const* calculator() const { return _mc; }

private:
  // Makes this point prev's next and next's previous, and records both.
  void link(ChannelPoint* prev, ChannelPoint* next);
  // The linked well forgets this point when it still names it (through Well::channel_point).
  void release_well();
  MeanderCalculator const& calc() const;

  // What the passes over every point read lies together after the position and the links: the
  // geometry (curvature, ds, s, normal), the well's effect on the move, the mean depth the flow
  // refresh sets, then the flow record with its u1, p1..p4 and H first (its grain-size classes
  // lie out of it). Events alone read the rest. A point spans five cache lines, three of them
  // for a step.
  double _curv;
  double _ds;
  double _s;
  Vector2D _normal;
  double _well_factor;
  int _status;
  double _hmean;
  Flow _flow;
  double _slope;
  double _aggrad_inc;
  Well* _well;
  MeanderCalculator const* _mc;
};

// Writes the point's position as Point3D does ("x y z").
std::ostream& operator<<(std::ostream& os, ChannelPoint const& cp);
