#pragma once
// Splay: one crevasse splay, the fan of sediment a breached levee spreads over the plain. In plan
// view a drop-shaped footprint that starts at the breach about a channel wide, widens to an oval
// and closes at its far end; its deposit is thickest and coarsest along the axis near the breach
// and thins and fines towards the rim. update writes the fan into the domain's pillars; mature
// grows a second generation on top of it: up to thirteen small distributary channels (lobes)
// that leave the breach, wander downslope across the fan, cut their bed, fill it with
// splay-channel deposits and end in small fans of their own.
//
// Owns its geometry, its grain-size law and three random generators; borrows, never deletes, the
// simulation's seed generator (every draw comes from its one stream; building a splay draws
// nothing) and the meander calculator (handed on to the lobes' end fans). The domain, its pillars
// and the mass balance are borrowed for the length of one call. A splay is built, used and
// discarded within one local avulsion; update and mature change the pillars, the mass balance and
// the footprint list, never the splay (mature only advances its generators).
//
// Frame and quantities (m unless said; positions in the domain's relative frame, elevations
// relative to its reference elevation):
//   origin O      apex of the fan, at the breach;
//   direction d   unit direction of the fan's axis (normalised by the constructor; a vector
//                 shorter than 1e-6 is kept as given);
//   x, y          a point's abscissa along the axis from the apex, d·(P − O), and its signed
//                 lateral offset, d × (P − O), positive on the left of the axis;
//   level z       the fan fills up to this elevation; its base for erosion is z − T;
//   R             length of the fan along its axis (> 0);
//   o             aspect: ratio of the fan's greatest width to its length (> 0);
//   T             deposit thickness at the core (> 0);
//   p             widest: relative abscissa of the widest section, 0 < p < 1;
//   m             neck: width of the neck at the apex relative to R;
//   k             neck shift: relative abscissa where the neck blends into the oval; also the
//                 erosion limit (the fan erodes only where x < k·R; every splay of the system
//                 has k = 0 and never erodes);
//   a             neck rate: steepness of that blend (1/m);
//   grain sizes   values on the normalised scale [0, 1] of the sixteen classes (Facies): the
//                 core's (default 0.75), the rim's (0.5), and the relative thickness at which the
//                 grain size is the mean of the two (0.5).
// A contour of scale s (0 < s ≤ 1) is the drop-shaped curve of length s·R; the fan's deposit
// takes T times the level of the smallest of twenty nested contours (scales 0.05 to 1) holding
// the point: T near the apex on the axis, 0.05·T in the outer band, 0 outside.
//
// Footprint lists hold the grid indices (i, j) of the nodes a call treated, as whole-number
// points, in the order treated (a node may appear more than once in mature's list: neighbouring
// lobe segments share their boundary nodes).
//
// Failures throw the kernel's invariant text (source src/kernel/Splay.cpp):
//   "z_ratio >= 0. && z_ratio <= 1."   grainsize of a relative thickness outside [0, 1] (or NaN);
//   "gr >= _mingr && gr <= _maxgr"     grainsize with a law whose core value lies below its rim
//                                      value (only a law set without grainsize_distribution);
//   "grmax >= 0. && grmax <= 1. && grmin >= 0. && grmin <= 1. && z_halfgr > 0. && z_halfgr < 1."
//                                      and then "grmax >= grmin"   grainsize_distribution, the law
//                                      unchanged;
//   the facies catalogue's refusal of an id (cannot happen: the ids are the catalogue's own);
//   a draw without a seed generator fails in the generator (mature with a null seed generator).
// Points off the grid are clamped (domain_elevation) or skipped (node loops); a fan without
// thickness, or with an undefined apex, direction, length, aspect or thickness, treats no node
// (a fan without length, only a node at its very apex). Nothing else fails.

#include <vector>

#include "GaussianDistributionGenerator.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Vector2D.hpp"

class Domain;
class MassBalance;
class MeanderCalculator;
class SeedGenerator;

class Splay {
public:
  // The hydraulics of one lobe from its discharge q (m³/s), the slope S and the friction
  // coefficient cf of the breached channel: w = 3.5·q^0.46 (the lobe spans w on each side of its
  // centerline, m), U = (g·q·S / (2w·cf))^(1/3) (flow velocity, m/s), H = q / (2w·U) (flow depth,
  // m), g = 9.81 m/s².
  struct LobeFlow {
    double w;
    double U;
    double H;
    // Whether a lobe with this flow is grown: w, U and H all finite and positive (a channel
    // without flow, a flat or reversed slope, no friction give no lobe).
    bool grows() const;
  };
  static LobeFlow lobe_flow(double q, double slope, double cf);

  // Most lobes a fan grows, and the length of a lobe's march in fan lengths: a lobe steered round
  // a closed depression inside its fan would never leave it, so it stops after ⌈4R/w⌉ steps, a
  // path four times the fan's length.
  static constexpr int max_lobes = 13;
  static constexpr double max_lobe_path = 4.0;

  // A fan at origin along direction with length R, aspect o, level z, thickness T, widest p, neck
  // m, neck shift k and neck rate a (see above; the arguments follow this order, not the order of
  // the fields), the grain-size law (0.75, 0.5, 0.5), and its generators on seeds: the lobes'
  // steering noise N(0, 0.001), their continuation toss U(0, 1) and their discharge share
  // U(0.08, 0.09). Nothing is checked or drawn.
  Splay(MeanderCalculator const* calc, SeedGenerator* seeds, Point2D const& origin,
        Vector2D const& direction, double const& length, double const& aspect,
        double const& zlevel, double const& thickness, double const& widest, double const& neck,
        double const& neck_shift, double const& neck_rate);
  Splay(Splay const&) = delete;
  Splay& operator=(Splay const&) = delete;

  // --- Shape --------------------------------------------------------------------------------

  // The neck's weight at abscissa x for the contour of scale s: 0.5·(1 + tanh(−a·(x − k·s·R))),
  // close to 1 near the apex, falling to 0 past k·s·R.
  double bump(double const& x, double const& s) const;
  // s −= 0.05; whether the new s is above 0.
  bool decrement(double& s) const;
  // s − 0.05.
  double next(double const& s) const;
  // Maps [0, L] onto itself piecewise linearly with p·L going to L/2 (L = 0 stands for R): x/(2p)
  // below p·L, (L + (x − p·L)/(1 − p))/2 from there on. It moves the widest section of an ellipse
  // from mid-length to p·L.
  double dilate(double const& x, double L) const;
  // Half-width (m) of the contour of scale s at abscissa x: with L0 = s·R, L = L0 (R when L0 = 0),
  // h = dilate(x, L) and l = bump(x, s), √((1 − l)·o²·h·(L0 − h) + l·(m·R/2)²): an oval of
  // greatest half-width o·L/2 at x = p·L blended with a neck of half-width m·R/2 at the apex. NaN
  // beyond the contour's end (x > L0).
  double ordinate(double const& x, double const& s) const;
  // Deposit thickness (m) at (x, y) of the fan's frame: T times the level of the smallest
  // contour holding the point (levels 1, 0.95, 0.9, ... by repeated subtraction of 0.05, each
  // contour capped by the outer one); 0 unless 0 ≤ x ≤ R and |y| ≤ o·R (NaN included), and 0
  // outside the outer contour. At most twenty contours are examined.
  double thickness(double const& x, double y) const;

  // --- Grain size ---------------------------------------------------------------------------

  // The grain-size value of a deposit at relative thickness z_ratio = t/T in [0, 1]: linear from
  // the rim's value at 0 to the mean of core and rim at the half point, and on to the core's
  // value at 1. Bounded to [rim, core] (the end points are exact, not off by a rounding).
  // Throws "z_ratio >= 0. && z_ratio <= 1." outside [0, 1].
  double grainsize(double const& z_ratio) const;
  // Sets the law: core value grmax and rim value grmin in [0, 1], grmax ≥ grmin, the half point
  // z_halfgr in (0, 1). Refusals, the law unchanged: the range check (see the failures above),
  // then "grmax >= grmin".
  void grainsize_distribution(double grmax, double grmin, double z_halfgr);

  // --- Ground -------------------------------------------------------------------------------

  // The ground surface z (pillar top plus water depth, m relative) under p (relative frame) and
  // its downhill direction down (the negative gradient, not normalised, m/m): bilinear inside
  // the grid's cells; at a point on or beyond the last row or column, or off the grid, the
  // elevation of the node the point's cell is clamped to and a zero downhill vector (an
  // undefined position clamps to node (0, 0)).
  void domain_elevation(Domain const& domain, Point2D const& p, double& z, Vector2D& down) const;

  // --- Deposits -----------------------------------------------------------------------------

  // Writes the fan into the pillars of domain. Visits only the nodes of the fan's bounding box
  // clipped to the grid (nothing when the box misses the grid), row by row; a node of thickness
  // t > 0 is, with its pillar:
  //   - eroded down to z − T (mass accounted) when x < k·R and its top lies above z − T;
  //   - when its top lies below z: if dry, given t of the facies (crevasse splay II for facies 6,
  //     crevasse splay I for 4, splay channels for any other value) with grain size
  //     grainsize(t/T), or filled up to z when z ≤ top + t, at age iteration, mass accounted, and
  //     marked visited; dry or wet, listed in the footprint.
  // footprint (may be null) is emptied first and lists every node eroded or below z.
  // mass_balance: the simulation's (a deposit without one throws the pillar's "mb != nullptr").
  void update(Domain& domain, MassBalance* mass_balance, unsigned const& iteration,
              unsigned char facies, std::vector<Point2D>* footprint) const;

  // Grows the lobes from the apex, for a breached channel of discharge Q (m³/s), slope S, friction
  // coefficient cf and width W (m), each further lobe with continuation probability p:
  //   - per round: a toss u of U(0, 1); the rounds end when 13 lobes are grown or u ≤ 1 − p (an
  //     undefined p ends them), so p = 0 grows none and draws once, p = 1 grows 13 and draws 14
  //     tosses; then a share f of U(0.08, 0.09) and the lobe's flow lobe_flow(f·Q, S, cf); a lobe
  //     whose flow does not grow is skipped (its round still counts);
  //   - the lobe marches from the apex (elevation z) along the fan's axis in steps of w: each
  //     step's point lies on the ground or at z, whichever is lower; the nodes of the step's
  //     quadrilateral (w on each side of the centerline) are cut to a parabolic bed H deep at the
  //     centerline below the step's first point and filled back up to it with splay-channel
  //     deposit (grain size 0.6875), marked visited and listed; the heading then turns by
  //     g/U², g = (N·down + noise)·9.81·w, with N the step's left normal, down the ground's
  //     downhill vector at the new point and one draw of the noise;
  //   - the lobe stops when its new point lies behind the apex, at or beyond R, outside the
  //     fan's outer contour, or after ⌈4R/w⌉ steps; a small fan (length 15·w, aspect 1, level the
  //     elevation of the point before the last, thickness 0.1, widest 0.12, neck 0.1, no neck
  //     shift, neck rate 1, grain sizes 0.6875 / 0.4375 / 0.5) is then laid at that point along
  //     the last step, with the splay-channel facies and no footprint.
  // Draws, in this order: per round the toss, then (when the round grows a lobe) the share and
  // one noise draw per step. W is the breached channel's width, which the lobes' points would
  // carry as channel points; no result depends on it. footprint (may be null) is emptied first.
  // Work: per lobe step, the nodes of its quadrilateral; the lobe's points are made once per
  // step; a scratch list of nodes is reused across steps and lobes.
  void mature(Domain& domain, MassBalance* mass_balance, unsigned iteration, double Q,
              double S, double cf, double W, double p, std::vector<Point2D>* footprint);

private:
  // The lobe's bed and fill over the quadrilateral of one step cur → next: heading the unit
  // step, n_prev and n the left normals at cur and next.
  void lay_lobe_step(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                     LobeFlow const& flow, Point3D const& cur, Point3D const& next,
                     Vector2D const& heading, Vector2D const& n_prev, Vector2D const& n,
                     std::vector<Point2D>* footprint);
  // One lobe: its march and its end fan.
  void grow_lobe(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                 LobeFlow const& flow, std::vector<Point2D>* footprint);
  // The small fan at the end of a lobe: at prev, along prev → last.
  void lay_end_fan(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                   double w, Point3D const& prev, Point3D const& last) const;

  Point2D _origin;
  Vector2D _dir;
  double _zlevel;
  double _length;
  double _aspect;
  double _thmax;
  double _widest;
  double _neck;
  double _neck_shift;
  double _neck_rate;
  double _maxgr;
  double _mingr;
  double _z_halfgr;
  GaussianDistributionGenerator _noise;
  UniformDistributionGenerator _toss;
  UniformDistributionGenerator _share;
  SeedGenerator* _seeds;
  MeanderCalculator const* _calc;
  // Scratch of mature: the whole-number grid points of one lobe step (capacity kept). Not state.
  std::vector<Point2D> _lobe_nodes;
};
