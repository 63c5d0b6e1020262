#pragma once
// Channel: the channel centerline, an ordered doubly linked list of channel points from the
// upstream end (_first) to the downstream end (_last), with the scalars that describe the channel
// as a whole (width, depths, velocities, slope, discharge, friction), a few caches, the plan
// bounding box and elevation range of its points, and the conditioning wells attached to it.
//
// Owns its points (creates and deletes them) and the scratch lists its node searches reuse.
// Borrows, never deletes: the meander calculator (relations and, through it, the parameters and
// the tracer) and the wells; the domain, its pillars and the mass balance only for the length of
// a call. The network owns the channel and drives it.
//
// Quantities: lengths and elevations in m (relative frame, elevations relative to the domain's
// reference elevation), velocities in m/s, discharge in m³/s, slope in m/m.
//
// Invariants: _first and _last are both null or both set; walking next() from _first reaches
// _last, whose next is null, and _first has no previous point; _nb_points counts the points. The
// bounding box and the elevation range only grow between constructions (they cover every
// position the points have had). The caches (_mean_u1, _seg_length: 1e30; _seg_count:
// 2147483647 when stale) are marked stale whenever the geometry changes and refilled on demand.
//
// Deleting a point unlinks its conditioning well (the well then names no point); a well's
// destruction unlinks its point (ChannelPoint.hpp).
//
// Failures throw the kernel's invariant text "<expression> failed at [src/kernel/Channel.cpp,
// line: <n>]", whichever of the class's files holds the check (<n> is the line of the check in
// that file), before anything changes:
//   "mc != NULL"          a constructor without calculator;
//   "v.size() > 1"        a channel from fewer than two coordinates;
//   "cp != NULL"          adopting a list from no point;
//   "_first == NULL", "_last == NULL"   init_path on a channel with points;
//   "index(a, b) != 0"    delete_between of a run whose b does not follow a (or a null end);
//   "index(a) != 0"       delete_between of a run that does not start in this channel;
//   "index(cp) == 0"      set_new_path from a point of this channel;
//   "idx != 0"            divide at a point that is not in this channel;
//   "w != NULL"           add_well without a well;
//   "idx < nb_cp", "-idx <= nb_cp"   get_point beyond the points.
// The geometry, the velocity perturbation, the sections and the metrics below list their own
// failures.
// A refused share list ("vols.size() >= 16", src/kernel/Flow.cpp) can only come from a parameter
// set holding fewer than sixteen shares.

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AbsElevationInfo.hpp"
#include "AddPlug.hpp"
#include "ChannelPoint.hpp"
#include "Facies.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "iChannel.hpp"

class DepositionSet;
class Domain;
class MassBalance;
class MeanderCalculator;
class Well;
class iDomain;
class iTracer;

class Channel : public iChannel {
public:
  // --- Construction and destruction --------------------------------------------------------

  // Every member at its default: no point, scalars 0, caches stale, empty bounding box (1e30,
  // 1e30)..(−1e30, −1e30) and elevation range 1e30..−1e30, no well, quartic 0; the tracer is the
  // calculator's.
  explicit Channel(MeanderCalculator const* mc);
  // The model's scalars (half-width to reference velocity, birth, the three caches), its well
  // list and its quartic coefficients; bounding box and elevation range at their defaults;
  // calculator mc. With copy, copies of the model's points (init_path(model's first, true)).
  // Without, no point and a count of 0: the caller installs a list and its count (as divide
  // does).
  Channel(MeanderCalculator const* mc, Channel const& model, bool copy);
  // The same copies, then adopts the list that starts at cp (init_path(cp, false)); "cp != NULL".
  Channel(MeanderCalculator const* mc, Channel const& model, ChannelPoint* cp);
  // Defaults, then one point per coordinate of v in order, each with the calculator, the shares
  // of the parameters (getSedVolumes) and the width (0), linked after the previous one (their
  // flows stay zero); "v.size() > 1".
  Channel(MeanderCalculator const* mc, std::vector<Point3D> const& v);
  // The model's scalars, well list and coefficients (no point), then points from v as above with
  // the model's width; "v.size() > 1".
  Channel(MeanderCalculator const* mc, Channel const& model, std::vector<Point3D> const& v);
  Channel(Channel const&) = delete;
  Channel& operator=(Channel const&) = delete;
  // Deletes every point; the wells are not deleted.
  ~Channel() override;

  // --- iChannel, in slot order ---------------------------------------------------------------

  // 2·half-width (m).
  double width() const override { return 2 * _hw; }
  // The discharge (m³/s).
  double flow() const override { return _discharge; }
  double slope() const override { return _slope; }
  // Mean elevation of the points (m); 1e30 without points.
  double mean_elevation() const override;
  // The elevation range (m).
  double max_elevation() const override { return _zmax; }
  double min_elevation() const override { return _zmin; }
  // The current mean velocity (m/s).
  double mean_flow_velocity() const override { return _u; }
  // measured_mean_velocity_perturbation(): the cached mean absolute velocity perturbation (m/s)
  // when current; when stale (1e30), the mean a perturbation pass would give now, measured on a
  // scratch copy (perturbed_copy, which may throw as compute_velocity_perturbation does). The
  // channel is not changed: its points, wells and caches (the stale mark included) stay as they
  // are. Non-const only because the interface slot is.
  double mean_velocity_perturbation() override;
  // The current mean depth (m).
  double mean_depth() const override { return _hmean; }
  // Metrics (ChannelMetrics.cpp, see "Metrics" below): sinuosity and tortuosity against the
  // straight length, the wavelength and the sand-body extension (m).
  double compute_real_sinuosity(bool use_domain, iDomain const* dom) const override;
  double compute_real_tortuosity(bool use_domain, iDomain const* dom) const override;
  double compute_real_wavelength() const override;
  double compute_sand_body_extension() const override;
  int number_of_points() const override { return _nb_points; }
  // The point reached after idx steps from the first one (idx >= 0, "idx < nb_cp" otherwise) or,
  // for idx < 0, after −idx − 1 steps back from the last one (−1 is the last point; "-idx <=
  // nb_cp" otherwise) (ChannelReadouts.cpp).
  iChannelPoint* get_point(int idx) const override;
  // Resampling, curvatures and velocity perturbation of every point (ChannelPerturbation.cpp,
  // see "Curvature, velocity perturbation and flow refresh" below).
  void compute_velocity_perturbation() override;
  // The least and greatest mean depth of the points, each turned into a maximum depth
  // (hmax_from_hmean, m); 1.5e30 and −1.5e30 without points.
  void max_depth_limits(double& min, double& max) const override;

  // --- Point list --------------------------------------------------------------------------

  // The ends of the list (null when empty).
  ChannelPoint* first_point() const { return _first; }
  ChannelPoint* last_point() const { return _last; }

  // On an empty channel ("_first == NULL", "_last == NULL" otherwise): the count becomes 0; a null
  // cp leaves the channel empty; otherwise, with copy, copies of cp and every point after it,
  // linked in order; without, the channel adopts the list that starts at cp (its last point
  // becomes _last, its length the count).
  void init_path(ChannelPoint* cp, bool copy);
  // Deletes every point; the channel is empty.
  void delete_path();
  // delete_path, then init_path(cp, true). cp must belong to another channel ("index(cp) == 0",
  // nothing deleted).
  void set_new_path(ChannelPoint* cp);
  // Unlinks and deletes the run a..b inclusive, a upstream of b, both in this channel (else
  // "index(a, b) != 0" or "index(a) != 0", nothing deleted). The point before a is linked to the
  // point after b; either end of the run may be an end of the channel. Linear in the run (and in
  // the points before a, for the membership check).
  void delete_between(ChannelPoint* a, ChannelPoint* b);
  // delete_between(a, _last).
  void delete_from(ChannelPoint* a);
  // 1-based rank of cp from _first; 0 when cp is not in the list (or null).
  int index(ChannelPoint const* cp) const;
  // Rank of b counted from a (a itself 1); 0 when b does not follow a (or either is null).
  int index(ChannelPoint const* a, ChannelPoint const* b) const;
  // Splits the channel at cp ("idx != 0" when cp is not in it). At the first point: this channel,
  // unchanged. Otherwise a new channel (owned by the caller; a copy of this one without points)
  // takes the run cp.._last, cp losing its previous point, and this channel keeps the points
  // before cp.
  Channel* divide(ChannelPoint* cp);
  // Links other's points after the last point (an empty channel takes them as they are); other
  // keeps no point and a count of 0. Nothing for a null or empty other.
  void append(Channel* other);
  // Links the chain that starts at cp after the last point (an empty channel makes it its list,
  // cp then having no previous point); the chain's last point becomes _last. Nothing for a null
  // cp. Linear in the chain.
  void append(ChannelPoint* cp);
  // Links other's points before the first point (an empty channel takes them as they are); other
  // keeps no point and a count of 0. Nothing for a null or empty other.
  void prepend(Channel* other);
  // Links the chain that starts at cp before the first point (an empty channel makes it its
  // list); cp becomes _first. Nothing for a null cp. Linear in the chain.
  void prepend(ChannelPoint* cp);
  // Every point's elevation and both ends of the elevation range += dz (m).
  void shift_elevation(double const& dz);
  // cp's neighbours (null at the ends and for a null cp).
  ChannelPoint* next_point(ChannelPoint const* cp) const;
  ChannelPoint* previous_point(ChannelPoint const* cp) const;
  // cp ± half-width·cp's normal: the left and the right bank in plan (m).
  Point2D left_bank_2D(ChannelPoint const* cp) const;
  Point2D right_bank_2D(ChannelPoint const* cp) const;

  // --- Wells -------------------------------------------------------------------------------

  int get_nb_well() const { return static_cast<int>(_wells.size()); }
  std::vector<Well*> const& wells() const { return _wells; }
  // Appends w, then its child wells in order ("w != NULL").
  void add_well(Well* w);
  // Removes the first occurrence of w; its children stay.
  void erase_well(Well* w);
  void clear_wells();
  // Gives every attached well, in list order, the channel's settings from the parameters:
  // maximum depth CHNL_MAX_DEPTH, width CHNL_WIDTH, levee width AG_LV_WIDTH and influence distance
  // getCondMigWellsFactor()·CHNL_WIDTH (Well::channel_update).
  void update_well_config();

  // --- Queries -------------------------------------------------------------------------------

  // Clears out, then appends (z, |z − ep|, point) for every point from _first; ep in m.
  void abs_elevation_to_ep(double const& ep, std::list<AbsElevationInfo>& out) const;
  // Mean over the points of their Flow's maximum depth (m); 1e30 without points.
  double mean_maximum_flow_depth() const;
  // Trims the ends at two limit lines perpendicular to the unit flow direction d = (dx, dy): the
  // upstream line through inlet, the downstream one through outlet (plan positions, m; elevations
  // are not changed). Upstream, with P0 the first point, P1 the next: P0 on or past the line
  // ((P0 − inlet)·d ≥ 0) moves onto it along P0→P1 when the step t = ((inlet − P0)·d)/max(1e-6,
  // (P1 − P0)·d) satisfies |t| < 1.5; P0 upstream of the line is deleted when P1 is upstream too.
  // Downstream likewise with the last point Pn and its previous Pm (moved along Pm→Pn when not
  // past the line, deleted when both are past). An end is treated only while the channel holds
  // two points, so the last point is never deleted. At most one point per end; true when one was
  // deleted.
  bool constrain_extremities(Point2D inlet, Point2D outlet, double dx, double dy);
  // Stores every point whose nearest node of the grid's geometry lies on the grid in that cell,
  // from _first on (a later point overwrites an earlier one in the same cell). Nothing for a
  // channel without points.
  void put_route_on_grid(Grid2D<ChannelPoint*>& grid) const;
  // The least and greatest y of the points, widened by the half-width (m); the empty range
  // 1e30, −1e30 (not widened) without points.
  void calculate_y_bounds(double& ymin, double& ymax) const;

  // --- Geometry set-up and resampling (ChannelGeometry.cpp) ---------------------------------
  //
  // The spacing rule: consecutive points lie between short_spacing·hw and long_spacing·hw apart
  // (hw the half-width, m). Resampling keeps it up to a segment left long right after a run of
  // deleted points, which the next pass splits.

  // Sets the scalars and resamples: slope (m/m), wavelength (m), reference and current mean
  // depth hmean_from_hmax(hmax) (hmax in m), half-width width/2 (m); every point takes the mean
  // depth and the slope; discretization(); the quartic coefficients; the bounding box and the
  // elevation range grow over the points and the caches are marked stale. Needs three points
  // before the resampling ("_first != NULL", "_last != NULL", "_first != _last",
  // "_first->next() != _last") and after it (require_resampled_points), and refuses, before
  // changing anything, what discretization refuses for the new half-width.
  void init_geom(double hmax, double width, double wavelength, double slope);
  // One downstream pass over the list: each segment is resampled (discretize_segment), then
  // every point's segment length ds, curvilinear abscissa s (0 at the first point) and unit
  // normal (the bisector of the bend, left of the downstream direction; the left normal of the
  // segment ahead where the points are in line) are set; the last point is deleted when it lies
  // closer than short_spacing·hw to its predecessor, unless only two points remain; the end
  // points take the normals of their neighbours, and both points of a two-point channel the
  // segment's left normal ((0, 1) for a segment of no length). The sixteen shares of a new point
  // are fetched from the parameters on the first insertion only.
  // Refused before anything changes: a half-width that is not positive and finite ("_hw > 0."),
  // a segment, the first one included, that is not a number or is 1e30 m long or more
  // ("ds >= 0. && ds < QV_MAX_REAL_VALUE", followed by the length limit below as its cause when
  // the segment is that long or ends at an infinity) and two limits of the record (a RecordLimit,
  // RecordLimit.hpp, naming the domain's and the width's keys with their values, reals with 6
  // significant digits): a channel longer than max_length when some segment must be split,
  // "channel resampling: the channel measures <L> m over <n> points, more than the 1e+06 m a
  // channel may be; driven by DOMAIN_DX <dx>, DOMAIN_DY <dy>, DOMAIN_NX <nx>, DOMAIN_NY <ny>,
  // CHNL_WIDTH <w>, CHNL_MARGIN <f>", or one that could grow beyond max_points, counting
  // 1 + Σ (ds/(0.5·hw) + 1) over the long segments and 1 for the others, "channel resampling:
  // the channel of <L> m over <n> points could grow to <c> points of half-width <hw> m, more
  // than the 1048576 a channel may hold; driven by ..."; both followed, once the points carry a
  // velocity perturbation, by what moved them (moved_by). An abscissa outside (0, 1e6] is traced
  // as the error "Error while computing discretization" and the pass goes on. A channel of fewer
  // than two points only has its point's ds and s set to 0. Linear in the points; allocates only
  // for the points it inserts.
  void discretization();
  // The number of points discretization would leave with half-width hw (m), found on a copy of
  // the points resampled without a tracer: the channel is not changed, nothing is traced or
  // drawn. The copy's refusals are discretization's. Linear in the points; allocates the copy.
  int resampled_size(double hw) const;
  // Whether discretization with half-width hw (m) would leave three points or more: true at once
  // when the points spread over more than 2.5·hw along x or y (no allocation), otherwise
  // resampled_size(hw) ≥ 3.
  bool keeps_three_points(double hw) const;
  // Resamples the segment from p to *next, ds (m) its plan length: a segment longer than
  // long_spacing·hw gains one point X, hw along the segment (averaged with hw along the previous
  // segment when p has one), its flow averaged from its neighbours and its elevation
  // interpolated; *next becomes X and ds its distance from p. When that point cannot be placed
  // (its distance from p not finite or below 1e-6: the errors "Error while adding a channel
  // point (d1 is infinite)" or "(d1 is null)"), *next is deleted instead (the warning
  // "Deleting point: ...") unless it is the last point. A shorter segment loses the points
  // closer than short_spacing·hw to p, never the last point; *next then becomes the first point
  // kept and gets ds. vols: the sixteen shares for new points, fetched from the parameters when
  // empty. A distance that is not finite after a deletion throws "!std::isinf(ds)".
  void discretize_segment(std::vector<double>& vols, ChannelPoint* p, ChannelPoint** next,
                          double& ds);
  // Friction cf_from_hmean_and_wavelength(hmean0, wavelength), reference velocity
  // velocity_from_hmean_and_cf(hmean0, cf, slope, 1), discharge from the width, hmean0 and u0;
  // every point's flow init_flow(width, hmean0, u0, 0, cf, shares): no perturbation. A velocity
  // u0 that is not above 0 and finite (a friction rounded to 0 or infinite, a slope of 0), by
  // which every point's bend flow would divide, is a limit the keys drove the channel into: a
  // RecordLimit with MeanderCalculator::flow_refusal's text, nothing changed.
  void init_flow();
  // Grows the bounding box over the points (strict comparisons), then marks the caches stale
  // (also for a channel without points).
  void update_bounding_box();
  // Grows the elevation range over the point elevations.
  void update_min_max_elevations();
  // The bounding box and the elevation range become the model's: both only grow over a channel's
  // life, so a copy of its points alone would cover less than the model has covered (the copy
  // of a duplicated simulation takes them, Network::resetFrom).
  void take_extent(Channel const& model);
  // The side of p with respect to the directed line a→b: the sign of (p − a)×(b − a): −1 left,
  // +1 right, 0 on the line or for a result that is not a number.
  int get_side(Point2D const& a, Point2D const& b, Point2D const& p) const;

  // Spacing rule, in half-widths.
  static constexpr double short_spacing = 0.5;
  static constexpr double long_spacing = 1.5;
  // Largest channel length (m) and point count a resampling that splits segments accepts;
  // abscissas beyond max_length are reported.
  static constexpr double max_length = 1000000.0;
  static constexpr double max_points = 1048576.0;

  // --- Curvature, velocity perturbation and flow refresh (ChannelPerturbation.cpp) ----------
  //
  // Curvature κ (1/m): negative on a bend turning left going downstream, positive on one turning
  // right. Velocity perturbation u1 (m/s): positive when the point migrates toward its left
  // bank, the solution along the centerline of p1·du1/ds + p2·u1 = p3·dκ/ds + p4·κ with each
  // point's flow coefficients.

  // compute_velocity_perturbation() (declared with the interface above): needs three points and
  // a finite current mean depth ("_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE");
  // discretization(); three points again (require_resampled_points); curvatures(k) with k the
  // parameters' curvature points
  // setting; velocity_perturbations(). Linear in the points; allocates nothing when the
  // resampling inserts nothing.

  // Curvature of every point from the circle through the point and two others up to k
  // positions away: a cursor walk in which the spacing grows by one per point from 1 at the
  // upstream end up to k and shrinks again where the points toward the downstream end run out;
  // κ = 0 where the three points are in line (|cross product| < 1e-6); the end points are
  // extrapolated, κ = 1.9·κ(neighbour) − κ(next neighbour). Marks the meander-segment caches
  // stale. Needs three points; a circle of no radius throws "lr > 0.".
  void curvatures(int k);
  // u1 of every point by the explicit upwind step of the equation above, from the first point
  // downstream; the first point's u1 comes from the last but one point's u1 of the previous pass
  // (its sign matched to the curvatures of both when |κ(first)| ≥ 0.2·|κ(last but one)|);
  // _mean_u1 = Σ|u1| / number of points. A point whose p1 is not positive and finite throws
  // "p1 > 0.". A u1 of any finite size is kept: a steep slope against a low friction makes the
  // bends' forcing, (F² + A − 1)·u²·b·cf/he with F = u²/(g′·he), near s/cf, drive it over a
  // thousand times the flow's velocity, and the points move by it. A u1 that is no longer a
  // finite number cannot move them: a limit met, a RecordLimit (RecordLimit.hpp), "velocity
  // perturbation at point <k> of <n>: no longer a finite number, after <u1> m/s at point
  // <k − 1>; " and the cause that holds for the values:
  //   - where a step up to that point amplifies it (p2·ds/p1 = 2·cf/he·ds above 2, the factor
  //     1 − p2·ds/p1 below −1: friction high against the depth, a scour factor near 0, a short
  //     wavelength for the width), "it grows from point to point where twice the friction over
  //     the flow's depth times the spacing exceeds 2: at <c> of the <k − 1> steps up to here, at
  //     most 2 x <cf/he> /m x <ds> m = <p2·ds/p1> at point <j>; driven by <channel_step_keys>";
  //   - otherwise (the factor within [−1, 1]), "no step up to here amplifies it (twice the
  //     friction over the flow's depth times the spacing is at most <r>): the bends' forcing at
  //     this point, from curvatures of <κprev> and <κ> /m over <ds> m, takes it beyond the
  //     largest number; driven by <channel_flow_keys>".
  // The points upstream of it keep this pass's u1 and _mean_u1 its previous value. Needs three
  // points.
  void velocity_perturbations();
  // False when the sinuosity interval setting n is 0, else whether (it − birth − 1) mod n = 0
  // in unsigned 32-bit arithmetic. dom is not read.
  bool sinuo_occurs(unsigned it, Domain const* dom) const;
  // Needs three points and a finite mean depth (as compute_velocity_perturbation, which runs
  // first when _mean_u1 is stale). With Sd = default_sinuo(false): S = Sd and ratio 1 when the
  // sinuosity interval is 0, else S = compute_real_sinuosity(true, dom) and ratio = S/Sd; then
  // _hmean = hmean0·ratio^(1/3), _u = u0·S^(−1/3), and every point takes _hmean and refreshes
  // its flow (update_flow with the width, _hmean, _u and its curvature). The calculator's
  // relations are evaluated once for each distinct friction and concentration of the points.
  void update_flow_sinuosity(Domain const* dom);

  // Local sinuosity (no caller in the system).
  // The point one step beyond the first point whose abscissa differs from cp's by at least |d|
  // (m), walking downstream from cp for d > 0, upstream from cp's predecessor otherwise (that
  // predecessor itself for d = 0); null for an end point cp or when the walk runs off the list.
  ChannelPoint* find_channel_point_at(ChannelPoint const* cp, double d) const;
  // Refreshes cp's flow from the sinuosity S of a window of one wavelength around it
  // (compute_real_sinuosity_from_to(true, a, b); the whole channel for an end point, a window
  // shifted to the channel's end when it runs off it): update_flow(width, hmean0·S^(1/3),
  // u0·S^(−1/3), κ); cp's own mean depth is not changed. True.
  bool update_channel_point_flow(ChannelPoint* cp);
  // update_channel_point_flow for every point.
  void update_all_channel_point_flow();
  // compute_velocity_perturbation first when _mean_u1 is stale, then every point's flow as
  // update_channel_point_flow.
  void update_flow_local_sinuosity();

  // Curvature extrapolation to the end points and the share of the last but one point's
  // curvature above which the first point's u1 takes the sign of both curvatures.
  static constexpr double end_extrapolation = 1.9;
  static constexpr double upstream_sign_share = 0.2;

  // --- Cross-section and point queries (ChannelSections.cpp) -------------------------------
  //
  // P a plane point (m, relative frame) near the segment A→B, B the successor of A (the caller
  // guarantees it). t = norm_proj_new(P, A, B) clamped to [0, 1]; an interpolated value is
  // (1 − t)·v(A) + t·v(B).

  // The projection fraction ((B − A)/L)·((P − A)/L), L = |B − A|: negative before A, above 1
  // beyond B; 0 for a segment of no length.
  double norm_proj(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const;
  // The position of P between the normal lines at A and B: with X1 and X2 where the line
  // through P parallel to A→B crosses them, |P X1| / |X1 X2| (never negative: a point upstream
  // of A's normal gets its mirror's fraction). norm_proj when a normal line is parallel to the
  // segment, the crossings coincide, or the segment or a normal is no longer than 1e-3 m.
  double norm_proj_new(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const;
  // The bed elevation (m) under grid node (i, j) of dom: with Q the point at t on the segment
  // and d = (P − Q)·n the signed distance across it (n the segment's left normal), depth =
  // parabolic_cross_section_depth(d, width, interpolated mean depth) (1.5·h on the centerline, 0
  // at and beyond the banks), the result the interpolated elevation minus depth. Throws,
  // writing nothing, "cp1->getHmean() > 0. && cp2->getHmean() > 0." when a point's mean depth
  // is not positive and "!std::isnan(d)" for a segment of no length.
  double cross_section_elevation(Domain const* dom, int i, int j, ChannelPoint const* A,
                                 ChannelPoint const* B, double& depth) const;
  // Interpolated elevation, maximum flow depth, elevation minus maximum flow depth (each
  // interpolated), curvature and aggradation increment at P.
  double get_elevation_at_point(Point2D const& P, ChannelPoint const* A,
                                ChannelPoint const* B) const;
  double get_channel_depth_at_point(Point2D const& P, ChannelPoint const* A,
                                    ChannelPoint const* B) const;
  double get_bed_elevation_at_point(Point2D const& P, ChannelPoint const* A,
                                    ChannelPoint const* B) const;
  double get_curvature_at_point(Point2D const& P, ChannelPoint const* A,
                                ChannelPoint const* B) const;
  double get_aggrad_inc_at_point(Point2D const& P, ChannelPoint const* A,
                                 ChannelPoint const* B) const;
  // The interpolated flow record (1 − t)·F(A) + t·F(B).
  Flow get_flow_at_point(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const;
  // +1 when P lies on the outer bank of the bend (side·κ < 0, side = get_side(A, B, P), κ
  // interpolated), −1 on the inner bank, 0 on the centerline or in a straight reach.
  int point_at_outer_side(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const;
  // |interpolated overspill_thickness(z, z, outer, n)| of the two flows (m, ≥ 0): positive only
  // on the outer bank; 0 for n = 0.
  double get_overspill_thickness_at_point(Point2D const& P, ChannelPoint const* A,
                                          ChannelPoint const* B, unsigned n) const;
  // 0.5625 (the value of grain-size class 8), wherever P is.
  double get_grainsize_at_point(Point2D const& P, ChannelPoint const* A,
                                ChannelPoint const* B) const;
  // The interpolated flow's discretized_grainsize_profile between the heights z0 and z1 above
  // the flow bed (m), percentile p, on P's bank side, appended to grains and heights.
  bool get_grainsize_profile_at_point(Point2D const& P, ChannelPoint const* A,
                                      ChannelPoint const* B, double z0, double z1, double p,
                                      std::vector<double>& grains,
                                      std::vector<double>& heights) const;
  // Quartic section depth(κ, x) = c1 + c2·κ·x + c3·κ·x³ + c4·x⁴ (m), κ clamped to [−c0, c0], x
  // the distance from the centerline (m). |x| > hw: the error "Polynomial_4_section_depth :
  // normal abscissa given falls outside the channel !" and 0; hw = 0: the error
  // "Polynomial_4_section_depth : channel half width is null !" and the evaluation goes on.
  double polynomial_4_cross_section_depth(double const& curvature, double const& x) const;
  // The quartic depth at its deepest abscissa (closed form) for cp's curvature; errors
  // "Maximum_polynomial_4_section_depth : channel half width is null !" and "...: channel depth
  // is null !" and the evaluation goes on.
  double maximum_polynomial_4_cross_section_depth(ChannelPoint const* cp) const;
  // c0 = 5/(6·hw), c1 = 1.25·h, c2 = 3·h, c3 = −3·h/hw², c4 = −1.25·h/hw⁴ with h the current
  // mean depth; hw = 0: the error "Polynomial_4_section_calculate_coefficients : channel half
  // width is null !" first.
  void polynomial_4_cross_section_calculate_coefficients();
  // parabolic_cross_section_depth(x, width, h), the current mean depth for a negative h (m).
  double cross_section_depth_old(double x, double h) const;

  // --- Metrics (ChannelMetrics.cpp) ---------------------------------------------------------
  //
  // Meander segments: the chords between successive inflection points, an inflection being a
  // point whose curvature changes sign from its predecessor's (κ = 0 counts as positive), the
  // walk starting at the second point; the incomplete bends before the first and after the last
  // inflection do not count. Straight length: the plane distance between the end points, or,
  // with use_domain, the domain's length along the flow (down − up margin corner)·(cos, sin);
  // dom must then be the simulation Domain ("domp != NULL" otherwise). Every metric needs end
  // points ("_last != NULL", "_first != NULL"). One walk each (the sand-body extension reads
  // each segment twice); the meander-segment caches are refilled when stale.

  // Channel length S (the last point's abscissa) over the straight length. S outside (0, 1e6]:
  // the error "Cannot calculate sinuosity", then "s > 0." throws for S ≤ 0; "d > 0." for a
  // straight length that is not positive.
  // (compute_real_sinuosity, compute_real_tortuosity, compute_real_wavelength and
  // compute_sand_body_extension are declared with the interface above:
  //   tortuosity   meander-segments length / straight length ("tortuosity > 0." without
  //                segments, "d > 0.");
  //   wavelength   2·(meander-segments length / count, or the length itself without segments),
  //                at least 2·width;
  //   sand-body extension   mean over the segments of the largest distance from the chord's
  //                midpoint to the points of the bend after its first inflection up to its
  //                second; 0 without segments.)
  // S over the meander-segments length ("s > 0.", "_seg_length > 0." without segments).
  double compute_real_sinuosity_allen() const;
  // Length along the channel from a to b (null: the end points) over their chord; with
  // use_direction the chord projected on the flow direction (relative to the grid, from the
  // DOMAIN_GRID_DIR and CHNL_FLW_DIR parameters), the plain chord when that projection is 0.
  // "s > 0." and "d > 0." as above.
  double compute_real_sinuosity_from_to(bool use_direction, ChannelPoint const* a,
                                        ChannelPoint const* b) const;
  // The summed length of the meander segments (m); count receives their number.
  double compute_meander_segments_length(int& count) const;
  // The read-outs' view of the channel. The perturbation pass (compute_velocity_perturbation)
  // is not a pure function of the points (the first point's u1 comes from the last pass), so a
  // read-out that ran it on the channel would change what the next migration starts from. A
  // read-out runs it on a copy instead.
  //
  // A scratch copy of the channel after a perturbation pass: the points copied with their flows
  // (u1 included), the scalars and caches copied, no well and no tracer (the copy links no well
  // and traces nothing), then compute_velocity_perturbation on the copy. The same values, bit for
  // bit, as the pass would leave on this channel; this channel and everything it borrows stay as
  // they are. The pass's failures (RecordLimit, invariant texts) and a failed allocation are
  // thrown, the copy released. Linear in the points; allocates the copy.
  std::unique_ptr<Channel> perturbed_copy() const;
  // The channel as a read-out measures it: this channel when its mean velocity perturbation is
  // current, else a perturbed_copy, kept in scratch (which holds nothing otherwise). Throws as
  // perturbed_copy.
  Channel const& as_measured(std::unique_ptr<Channel>& scratch) const;
  // The cached mean velocity perturbation (m/s) when current, else that of perturbed_copy.
  double measured_mean_velocity_perturbation() const;
  // Whether the cached mean velocity perturbation is current (not the stale mark 1e30).
  bool perturbation_current() const { return _mean_u1 != QV_MAX_REAL_VALUE; }
  // Whether the channel holds a meander segment of positive length (the caches refreshed when
  // stale), the condition of the measures over the segments: the Allen sinuosity and the
  // tortuosity are not defined on a channel with fewer than two inflections (a straight or a
  // short one), and throw there. False for a channel without points.
  bool has_meander_segments() const;
  void get_bounding_box(Point2D& min, Point2D& max) const;
  // Spacing report: one entry per pair of consecutive points closer than short_spacing·hw or
  // farther than long_spacing·hw; message = "Errors detected while checking centerline: " n
  // and the entries, or empty. False only for a mean depth of 1000 m or more or a gap of 10000
  // m or more.
  bool check_centerline(std::string& message) const;
  // A readable description: the name, the scalars, the points (with all false only the first
  // and last trace_margin ones, the last point always) and the check_centerline message.
  std::string trace(std::string const& name, bool all) const;

  static constexpr double max_sinuosity_length = 1000000.0;  // m
  static constexpr double max_sane_depth = 1000.0;            // m
  static constexpr double max_sane_gap = 10000.0;             // m
  static constexpr int trace_margin = 30;

  // --- Migration (ChannelMigration.cpp) -----------------------------------------------------
  //
  // One time step dt (s) of the centerline: every point moves in plan along its unit normal N by
  // u1·E·F·dt (m), u1 its velocity perturbation (m/s, > 0 toward the left bank), E the
  // erodibility of the floodplain at the bank it moves toward (ChannelPoint::find_erodibility
  // with its flow's maximum depth; extrapolated off the grid) and F its well factor while its
  // status is 1 (attraction) or 2 (repulsion), else 1. Elevations are smoothed first and never
  // moved. Afterwards the bounding box grows over the new positions and the caches are stale;
  // normals, curvatures, u1 and the abscissas stay those of the last resampling until the
  // caller's follow-up recomputes them. A half-loop is a maximal run of consecutive points whose
  // u1 have the same sign. Linear in the points, no allocation; project_wells is linear in the
  // points for each well.

  // smooth_elevations(), then migrate_all_points(dom, dt).
  void migrate(Domain const& dom, double dt);
  // With conditioning wells: every point's status reset (its well forgets it; status 0, factor
  // 1); smooth_elevations(); project_wells(dom); keep_one_well_by_meander(); propagate_status();
  // then the moves as migrate_all_points.
  void migrate_conditioning(Domain const& dom, double dt);
  // The three-point running mean of the elevations from the first point to the last, each end
  // counting itself twice (ChannelPoint::smooth_elevations). Needs two points ("_first != NULL",
  // "_last != NULL", "_first != _last").
  void smooth_elevations();
  // The moves above, each point from its own values, then the bounding box and the caches.
  void migrate_all_points(Domain const& dom, double dt);
  // Every point moves by u1·dt along its normal, with no erodibility and no well factor; then the
  // bounding box and the caches. Nothing moves on a channel without points.
  void migrate_free(double dt);
  // For each attached well in list order: the well forgets its point; the nearest point to the
  // well's domain-frame location p by the anisotropic distance (get_distance_von_mises with the
  // domain's flow direction: points downstream look farther), the first of equal ones; the well
  // is linked to it (Well::channel_point) when (v × (p − point))·u1 ≥ 0, v the local downstream
  // direction (from the previous point, or toward the next for the first point; none for a lone
  // point): on the side toward which the point migrates, on the centerline, or when u1 is 0.
  // Otherwise it stays unlinked. Nothing is linked on a channel without points.
  void project_wells(Domain const& dom);
  // Keeps at most one well-linked point per half-loop (a u1 of 0 stays in the current
  // half-loop), walking downstream with the reference sign of the first point's u1 (−1 below 0,
  // else +1). The first linked point of a half-loop is kept; a later one P against the kept K:
  // P attracting (status 1) replaces K only when K attracts too with a smaller factor; P
  // repelling (status 2) replaces K when K's factor is larger (the stronger repulsion wins over
  // any attraction); otherwise, and for any other status, P is reset. The loser is reset (its
  // well forgets it).
  void keep_one_well_by_meander();
  // Spreads the status and factor of each point whose status is not 0 over its half-loop: with s
  // the sign of its u1 (+1 for 0), the points before it while u1·s > 0 and after it up to the
  // first point with u1·s ≤ 0, where the walk resumes. A point reached this way takes the values
  // even when it had a link of its own.
  void propagate_status();

  // --- Deposits in the pillars (ChannelDeposits.cpp) ----------------------------------------
  //
  // A segment is a pair of consecutive points (A, B = A's successor). The nodes under it: the
  // grid nodes inside the quadrilateral A + hw·N_A, B + hw·N_B, B − hw·N_B, A − hw·N_A (hw the
  // half-width, N the unit normals) taken to the grid frame (ConvexPolyedra2D: vertices rounded
  // to nodes, the nodes sought within the quadrilateral's own box, each row's run worked out
  // from its edges: visit_integer_runs), in the order rows from the
  // lowest j, each row from the lowest i; only nodes 0 ≤ i < nx, 0 ≤ j < ny; none when the
  // quadrilateral lies wholly beyond half a cell outside the grid. A whole-channel walk visits
  // every segment from the first point to the last, in order; a node under two segments is
  // listed (and served) twice. Per node: zb (m, relative) the section's bed and d (m, ≥ 0) its
  // depth (cross_section_elevation), zw = zb + d the bank-full level, t the pillar's top.
  //
  // Deposits (facies id, grain value (class)): point bar PB 0.6875 (10), channel lag CL 0.875
  // (13), channel fill CF 0.125 (1), sand plug SP 0.5625 (8), mud plug MP 0.125 (1), the fill of
  // an abandoned turbidite section CF 0.125 (1). Ages are the iteration iter. The pillars book
  // every deposit and erosion in mb (not null) and round to whole centimetres.
  //
  // The pillar's visited flag marks a node served in the current pass: the section updates set
  // it on every node they touch and lay point bar, lag or fill only where it is still clear, so a
  // node under two segments receives one deposit per pass; erosion applies from every segment.
  // The caller clears the flags before a pass (make_channel_fill clears those under the channel
  // itself).
  //
  // Failures: the invariants of cross_section_elevation (a point of mean depth not above 0, a
  // segment of no length) and of the pillars ("wd >= 0.", "a >= _age") propagate;
  // update_section_new throws "hflow >= wd" (src/kernel/Channel.cpp) when the flow's maximum
  // depth at a node lies more than 1e-6 m below the section depth. The passes are linear in the
  // nodes under the channel and reuse the channel's scratch lists (no allocation once warm).

  // Appends the nodes under A→B to cells.
  void find_grid_points(ChannelPoint const* A, ChannelPoint const* B, Grid2DGeom const& geom,
                        std::vector<IPos>& cells) const;
  // The number of nodes find_grid_points lists under every segment, without listing them.
  std::size_t count_grid_points(Grid2DGeom const& geom) const;
  // Told the bytes a buffer is about to take, before it takes them; it may throw, and the
  // buffer is then left as it was.
  using RoomCheck = std::function<void(double bytes)>;
  // Appends the nodes under every segment; per node, when given, the centerline elevation and
  // the curvature interpolated at the node's fraction t along the segment (norm_proj_new,
  // clamped). The lists are appended to, never emptied. With admit, the nodes are counted first
  // and the lists that lack the room grow once, to hold them and an eighth more, admit told the
  // bytes before (the lists keep what they held when it throws).
  void find_grid_points(Grid2DGeom const& geom, std::vector<IPos>& cells,
                        std::vector<double>* elevations, std::vector<double>* curvatures,
                        RoomCheck const& admit = RoomCheck()) const;
  // The same, plus, when sides and flows are both given, the bank side (point_at_outer_side: +1
  // outer, −1 inner, 0 neither) and the interpolated flow. Per node: cell, elevation, curvature,
  // side, flow.
  void find_grid_points_new(Grid2DGeom const& geom, std::vector<IPos>& cells,
                            std::vector<int>* sides, std::vector<Flow>* flows,
                            std::vector<double>* elevations, std::vector<double>* curvatures,
                            RoomCheck const& admit = RoomCheck()) const;
  // The footprint of the whole channel, the nodes under every segment of the walk in order (as
  // find_grid_points lists them), and where each segment's nodes begin: the segment from the
  // point of rank k (0 the first) holds cells[starts[k]] up to, not including,
  // cells[starts[k + 1]]. A footprint belongs to the channel as it was found: once a point
  // moves, or the half-width or a normal changes, it is another channel's.
  struct Footprint {
    std::vector<IPos> cells;
    std::vector<std::size_t> starts;
  };
  // Refills fp (emptied first, capacity kept) with the footprint on geom: one search per
  // segment; starts {0} alone without a segment.
  void find_footprint(Grid2DGeom const& geom, Footprint& fp) const;
  // The values find_grid_points_new appends for each node, for the nodes of fp in order (fp
  // found with the channel as it is): the same lists, without a search.
  void footprint_values(Grid2DGeom const& geom, Footprint const& fp, std::vector<int>* sides,
                        std::vector<Flow>* flows, std::vector<double>* elevations,
                        std::vector<double>* curvatures) const;
  // One section, one grain size per deposit. Per node under A→B:
  //   channel fill (CF): while unvisited, t rises by thickness (m) up to zw at most, water depth
  //     zw − the new level (0 where t is already above zw, nothing laid), grain 0.125;
  //   t ≤ zb: while unvisited, water depth d and deposit up to zb (the mass balance's classes);
  //   t > zb: when erode, water depth d and erosion down to zb, visited or not;
  //   the flag is set.
  void update_section(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                      ChannelPoint const* B, unsigned iter, Facies const& facies, bool erode,
                      double thickness) const;
  // One section with a lag and a grain-size profile (point bar and lag). Per node, P its
  // position, t0 = fraction(P), zbed = z(t0) − H(t0) the flow's bed (H the flow's maximum depth),
  // hflow = zw − zbed, base = t:
  //   PB or CL: a node with d > 0.99·hflow lies in the thalweg: a lag of grain 0.875 from zbed up
  //     to min(base, zb) after base = t + 0.01·hflow; the target is zb, for a point bar capped
  //     at the dry neighbours' level, target = min(zb, get_topo_neigh_dry(i, j)); the profile
  //     (percentile 0.75, the node's bank side) from base to the target is added when the target
  //     lies above base (at target = base it would lay nothing) on a node still unvisited;
  //   CF: as update_section;
  //   base ≤ target: while unvisited, water depth zw − target and the layers laid in order (the
  //     lag first), or the whole deposit with grain 0.875 (CL) or 0.6875 (others) when there is
  //     no layer;
  //   base > target: when erode, erosion down to zb (nothing when zb lies above t) and water
  //     depth zw − min(t, zb);
  //   the flag is set. So every node served ends with top + water depth at zw and no node is
  //   eroded below its bed.
  void update_section_new(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                          ChannelPoint const* B, unsigned iter, Facies const& facies, bool erode,
                          double thickness) const;
  // Point bar (PB 0.6875, thickness 0.1) along every segment, with update_section_new when the
  // parameters use a variable point-bar grain size, else update_section; erode as given.
  void make_point_bar(Domain* dom, MassBalance* mb, unsigned iter, bool erode) const;
  // The same over fp, the footprint found on dom with the channel as it is (find_footprint):
  // the same nodes, sections and deposits, without a search. A footprint whose segment count is
  // not the channel's throws "fp.starts.size() == segments + 1" before anything is laid.
  void make_point_bar(Domain* dom, MassBalance* mb, unsigned iter, bool erode,
                      Footprint const& fp) const;
  // Channel lag (CL 0.875, erode, thickness 0.1) along every segment, the same choice.
  void make_channel_lag(Domain* dom, MassBalance* mb, unsigned iter) const;
  // Channel fill (CF 0.125, no erosion) along every segment with update_section, after clearing
  // the visited flag of every node under the channel: one call raises a node by at most
  // thickness (m), less where it reaches the bank-full level.
  void make_channel_fill(Domain* dom, MassBalance* mb, unsigned iter, double thickness) const;
  // Fills the section of an abandoned segment A→B, r = sand clamped to [0, 1] (not a number:
  // 0). Per node: water depth 0; erosion down to zb unless the top was laid at iter; sand plug
  // (SP) up to zb + r·d, then mud plug (MP; fluvial) or channel fill (CF, grain 0.125;
  // turbidite) up to zw. A part of the fill below a top laid at iter lays nothing.
  void fill_section(Domain* dom, MassBalance* mb, ChannelPoint const* A, ChannelPoint const* B,
                    double sand, unsigned iter) const;
  // The water depth of every node under A→B becomes 0.
  void dry_section(Domain* dom, ChannelPoint const* A, ChannelPoint const* B) const;

  // --- Abandonment (ChannelAbandon.cpp) -----------------------------------------------------
  //
  // A reach F…T (F upstream of T, on this channel) given up is dried or filled section by
  // section. The walk visits every segment from (F, F's successor) to (T's predecessor, T), in
  // order, and stops at T (or at the last point when T never comes); nothing for a null F, F = T
  // or an F without successor. s is the running sum of the visited points' segment lengths ds
  // (m), so s reaches L = s(T) − s(F) (curvilinear abscissas) at the last section; W = width().
  // Filling hands each section to fill_section with its sand fraction r, from a law of s:
  //   channel plug law (fill_channel_new): plug −1: r = exp(−3·s/(12·W)) while s ≤ up =
  //     min(L, 12·W); plug +1: r = exp(−3·(L − s)/(6·W)) while s > L − min(L, 6·W); another
  //     plug, no zone;
  //   oxbow plug law (fill_oxbow_new): up = dn = L/2 when L ≤ 12·W; up = L − 6·W, dn = 6·W when
  //     12·W < L < 18·W; up = 12·W, dn = 6·W from 18·W on; r = exp(−3·s/up) while s < up, else
  //     r = exp(−3·(L − s)/(6·W)) while s > L − dn;
  //   outside its zones a section keeps the r of the previous one (0 before any);
  //   old laws (usingOldFilling): r = exp(−s·k) (fill_channel), r = exp(−d·k) with d = s below
  //     L/2, else L − s (fill_oxbow); the abandonments use k = x/hw.
  // Abandonment argument x: below 0 the reach is dried, else filled (with the old laws x is the
  // decay rate in inverse half-widths). Nothing here recomputes geometry, flow or caches.
  // Before anything is laid, abandon_between and abandon_from check the run as delete_between
  // does ("index(a, b) != 0", "index(a) != 0").

  // The whole channel (_first…_last): dried (x < 0), filled by the channel plug law with plug,
  // or with the old law; then every point is deleted.
  void abandon(Domain* dom, MassBalance* mb, unsigned iter, AddPlug const& plug, double x);
  // The oxbow a…b: dried, filled by the oxbow plug law or the old oxbow law; then a…b is
  // removed (delete_between).
  void abandon_between(ChannelPoint* a, ChannelPoint* b, Domain* dom, MassBalance* mb,
                       unsigned iter, double x);
  // The tail cp…_last: dried, filled by the channel plug law with the plug at cp (−1) or the old
  // law; then removed (delete_between(cp, _last)).
  void abandon_from(ChannelPoint* cp, Domain* dom, MassBalance* mb, unsigned iter, double x);
  void fill_channel_new(Domain* dom, MassBalance* mb, ChannelPoint const* F, ChannelPoint const* T,
                        unsigned iter, AddPlug const& plug) const;
  void fill_oxbow_new(Domain* dom, MassBalance* mb, ChannelPoint const* F, ChannelPoint const* T,
                      unsigned iter) const;
  void fill_channel(Domain* dom, MassBalance* mb, ChannelPoint const* F, ChannelPoint const* T,
                    unsigned iter, double k) const;
  void fill_oxbow(Domain* dom, MassBalance* mb, ChannelPoint const* F, ChannelPoint const* T,
                  unsigned iter, double k) const;
  // Dries every section of the walk.
  void dry_channel(Domain* dom, ChannelPoint const* F, ChannelPoint const* T) const;

  // Plug zones, in channel widths: the upstream plug of a channel and the downstream one.
  static constexpr double plug_upstream_widths = 12.0;
  static constexpr double plug_downstream_widths = 6.0;
  // Decay of the sand fraction over a plug zone: e^(−3) at its far end.
  static constexpr double plug_decay = 3.0;

  // --- Lowering and tectonics (ChannelLowering.cpp) -----------------------------------------

  // Lowers the channel into its own bed for a new maximum depth hmax (m) and width (m): h =
  // hmean_from_hmax(hmax), w = width/2; nothing when h > hmean0/factor or w > hw/factor (no
  // message); otherwise dh = hmax_from_hmean(hmean0 − h), every segment through
  // move_section_down(dh), every point's elevation lowered by dh, then hmean0 = h, hw = w and the
  // quartic coefficients. Needs three points and a finite hmean0 ("_hmean0 < QV_MAX_REAL_VALUE
  // && _hmean0 > QV_MIN_REAL_VALUE"), checked before anything changes.
  void move_channel_down(Domain* dom, MassBalance* mb, double hmax, double width, double factor);
  // Per node under A→B (points at their current elevation): water depth d − dh when d > dh, else
  // 0; then erosion down to zb.
  void move_section_down(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                         ChannelPoint const* B, double dh) const;
  // Every point whose nearest node lies on the grid rises by n × that pillar's tectonic rate (m
  // per iteration); the others keep their elevation. "dom != NULL".
  void apply_tecto(Domain* dom, unsigned n);

  // --- Read-outs (ChannelReadouts.cpp) ------------------------------------------------------
  //
  // Each empties its result first (find_nearest updates the caller's entries) and walks the
  // points from the first to the last; positions in m (relative frame).

  // u[k] = u1 of point k (m/s).
  void velocity_perturbations(std::vector<double>& u) const;
  // x0, y0, x1, y1, ...
  void vertices(std::vector<double>& xy) const;
  // Per point P, the left bank P + hw·N, then the right bank P − hw·N.
  void border_vertices_2D(std::vector<Point2D>& banks) const;
  // The same flattened: xL, yL, xR, yR per point.
  void border_vertices_2D(std::vector<double>& banks) const;
  // Per point P, n samples across the section from the right bank to the left (step 2·hw/(n −
  // 1)): x, y and (z(P) − depth)·scale, depth = parabolic_cross_section_depth(k·step − hw,
  // width, P's mean depth, the channel's when negative). Empty for n < 2.
  void border_vertices_3D(int n, std::vector<double>& mesh, double scale) const;
  // n samples Q along A→B (step (B − A)/(n − 1)): Q.x, Q.y, (zc + shift)·scale and (zc + shift −
  // depth)·scale, with K the point nearest to Q (the earlier of equal ones), the segment ending
  // at K (the one after K when Q lies beyond K, for the first point (K, K)), R the point at the
  // clamped fraction of Q on it, zc the elevation there and depth =
  // parabolic_cross_section_depth(|R − Q|, width, mean depth). Empty for n < 2 or without
  // points.
  void section_vertices_2D(Point2D const& A, Point2D const& B, int n,
                           std::vector<double>& profile, double scale, double shift) const;
  // For every point in order and every entry k (up to the shorter of the two lists), the entry
  // becomes (distance, point) when the point's plane distance to queries[k] is smaller than the
  // entry's. The caller sets the entries first (a large distance).
  void find_nearest(std::vector<Point2D> const& queries,
                    std::vector<std::pair<double, ChannelPoint const*>>& nearest) const;
  // (u1(p), p) for every interior point p whose u1 is a strict local maximum or minimum,
  // (u(p) − u(prev))·(u(p) − u(next)) > 0, in channel order; empty below three points.
  void maximum_velocity_perturbation_loci(std::list<std::pair<double, ChannelPoint*>>& loci);

  // --- Accessors -----------------------------------------------------------------------------

  double half_width() const { return _hw; }
  double wavelength() const { return _wavelength; }
  double friction() const { return _cf; }
  double hmean0() const { return _hmean0; }
  double u0() const { return _u0; }
  unsigned birth() const { return _birth; }
  void birth(unsigned it) { _birth = it; }
  Point2D const& bbox_min() const { return _bbox_min; }
  Point2D const& bbox_max() const { return _bbox_max; }
  std::array<double, 5> const& quartic() const { return _quartic; }
  MeanderCalculator const* calculator() const { return _mc; }
  iTracer const* tracer() const { return _tracer; }
  // The channel writes no message from now on (a trial copy whose messages are nobody's).
  void silence() { _tracer = nullptr; }

  // The source file the class's invariant texts name, whichever of its topic files holds the
  // check (the line is that of the check).
  static constexpr char invariant_file[] = "src/kernel/Channel.cpp";

protected:
  // The four three-point invariants ("_first != NULL", "_last != NULL", "_first != _last",
  // "_first->next() != _last"), and the two end-point ones.
  void require_three_points() const;
  void require_ends() const;
  // The refusals of discretization for half-width hw, checked before anything changes. A
  // segment 1e30 m long or more, or one not a number, the first segment as every other: the
  // pass's own check of the segment "ds >= 0. && ds < QV_MAX_REAL_VALUE failed at
  // [src/kernel/Channel.cpp, line: <n>]" (one line for every segment), followed by ": " and the
  // channel's length limit (length_text) when the segment is that long or ends at no finite
  // position (a coordinate that overflowed to an infinity). The pass checks the first segment
  // too: a long one gains a point one half-width along it, and the check falls on the rest of
  // it, from that point to the next.
  void check_resampling(double hw) const;
  // length_text(length + ds) when ds is 1e30 m or more or p or its next point lies at an
  // infinity; "" otherwise (a segment that is not a number between finite points).
  std::string far_segment_cause(ChannelPoint const& p, double length, double ds) const;
  // The channel's length limit met at length L (m; "more than 1.79769e+308" when not finite),
  // thrown as a RecordLimit of length_text(L).
  [[noreturn]] void refuse_length(double length) const;
  // "channel resampling: the channel measures <L> m over <n> points, more than the 1e+06 m a
  // channel may be; driven by <channel_length_keys>" and moved_by().
  std::string length_text(double length) const;
  // "; " and perturbation_moves() when the points carry a perturbation, "" otherwise.
  std::string moved_by() const;
  // What moved the points of a channel that meets its length limits (check_resampling), "" when
  // no point carries a perturbation yet: "its points move by their velocity perturbation times
  // the erodibility, which reaches <u1> m/s at point <j> of <n> (<r> times the flow's velocity
  // there, <u> m/s); " then, where a step along the channel amplifies it, "it grows from point
  // to point where twice the friction over the flow's depth times the spacing exceeds 2: at <c>
  // of the <n − 1> steps along it, at most 2 x <cf/he> /m x <ds> m = <p2·ds/p1> at point <i>;
  // driven by <channel_step_keys>, EROD_COEF <e>", otherwise "driven by <channel_flow_keys>,
  // EROD_COEF <e>". The flows and spacings read are those of the last perturbation pass.
  std::string perturbation_moves() const;
  // After a resampling (init_geom, compute_velocity_perturbation): a channel left with fewer
  // than three points, its points closer than the spacing rule allows, is a limit met, a
  // RecordLimit: "channel resampling: the channel of <L> m keeps <k> of its points once
  // resampled to points at least <d> m apart, fewer than the 3 a channel needs; driven by
  // CHNL_WIDTH ..., DOMAIN_DX ..., DOMAIN_DY ..., DOMAIN_GRID_DIR ..., CHNL_FLW_DIR ..." (the
  // resampled channel stays as it is).
  void require_resampled_points() const;
  // The steps of the perturbation from point to point, from the second point down to last
  // (every point when null): their number, how many amplify it (p2·ds/p1 above 2), and the
  // largest p2·ds/p1 with its cf/he (1/m), ds (m) and point rank (0 when no point has a step).
  struct StepGrowth {
    int steps = 0;
    int amplifying = 0;
    double ratio = 0;
    double rate = 0;
    double ds = 0;
    int rank = 0;
  };
  StepGrowth step_growth(ChannelPoint const* last) const;
  // "it grows from point to point where ... at <c> of the <s> steps <steps>, at most ...".
  static std::string step_growth_text(StepGrowth const& growth, char const* steps);
  // The limit of velocity_perturbations met at p, the rank-th point, whose u1 is no longer a
  // finite number.
  [[noreturn]] void refuse_perturbation(ChannelPoint const& p, int rank) const;
  // The checks of delete_between on the run a..b: "index(a, b) != 0", then "index(a) != 0".
  void require_run(ChannelPoint const* a, ChannelPoint const* b) const;
  // A node's pillar and the section over it (m, relative): depth d, bed zb, bank-full level
  // zw = zb + d, the pillar's top before any change.
  struct NodeSection {
    DepositionSet& pillar;
    double depth;
    double zb;
    double zw;
    double top;
  };
  // The section of A→B over node n of dom (cross_section_elevation, which may throw).
  NodeSection section_at(Domain* dom, IPos const& n, ChannelPoint const* A,
                         ChannelPoint const* B) const;
  // Calls run(j, from, to) for each row j of nodes under A→B on geom, the nodes from, from + 1,
  // ... up to to (whole, from ≤ to, within the grid), rows in the order find_grid_points lists
  // them.
  template <class Run>
  void visit_segment_runs(ChannelPoint const* A, ChannelPoint const* B, Grid2DGeom const& geom,
                          Run&& run) const;
  // The nodes under A→B (find_grid_points) in the reused scratch list, emptied first; valid
  // until the next call.
  std::vector<IPos> const& segment_nodes(ChannelPoint const* A, ChannelPoint const* B,
                                         Grid2DGeom const& geom) const;
  // A run of consecutive nodes of a list, [first, last).
  struct NodeRange {
    IPos const* first;
    IPos const* last;
    IPos const* begin() const { return first; }
    IPos const* end() const { return last; }
  };
  static NodeRange range_of(std::vector<IPos> const& nodes);
  // The nodes of the segment from the point of rank k in fp; "fp.starts.size() == segments + 1"
  // for a footprint of another segment count.
  NodeRange footprint_segment(Footprint const& fp, std::size_t k) const;
  // Per node of A→B, the values find_grid_points_new appends (sides and flows only together).
  void append_node_values(Grid2DGeom const& geom, ChannelPoint const* A, ChannelPoint const* B,
                          NodeRange nodes, std::vector<int>* sides, std::vector<Flow>* flows,
                          std::vector<double>* elevations, std::vector<double>* curvatures) const;
  // update_section and update_section_new over the nodes given.
  void lay_section(Domain* dom, MassBalance* mb, ChannelPoint const* A, ChannelPoint const* B,
                   NodeRange nodes, unsigned iter, Facies const& facies, bool erode,
                   double thickness) const;
  void lay_section_with_profile(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                                ChannelPoint const* B, NodeRange nodes, unsigned iter,
                                Facies const& facies, bool erode, double thickness) const;
  // One section update of the given kind along every segment from the first point to the last,
  // over the nodes of fp or, without, those searched per segment.
  void section_pass(Domain* dom, MassBalance* mb, unsigned iter, Facies const& facies,
                    bool erode, double thickness, bool with_profile, Footprint const* fp) const;
  // Unlinks and deletes p's successor (never the last point); returns the point now after p.
  ChannelPoint* delete_next(ChannelPoint* p);
  // Marks the meander-segment caches stale.
  void stale_segments() const;
  // Marks every cache stale: the mean velocity perturbation and the meander segments.
  void stale_caches();
  // Grows the bounding box to hold p (strict comparisons), as update_bounding_box does per point.
  void grow_bounding_box(Point2D const& p);
  // Refills the meander-segment caches when stale.
  void refresh_segments() const;
  // The straight length for the sinuosity and the tortuosity (m).
  double straight_length(bool use_domain, iDomain const* dom) const;
  // norm_proj_new clamped to [0, 1].
  double fraction(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const;
  // Copies the model's scalars, caches, wells and quartic (not the points or the count).
  void copy_scalars(Channel const& model);
  // Appends one new point per coordinate of v, in order, each built with the width given and the
  // parameters' shares (the channel deletes what it built when a point is refused).
  void build_points(std::vector<Point3D> const& v, double width);
  // The length of the chain from cp and its last point.
  static int chain_length(ChannelPoint* cp, ChannelPoint*& last);
  // Empties other (not null, not this, with points) and returns its count with its ends in first
  // and last; 0 and nothing taken otherwise.
  int take_points(Channel* other, ChannelPoint*& first, ChannelPoint*& last);
  // Links the chain first..last of count points after the last point (as the list of an empty
  // channel), or before the first point.
  void link_after_last(ChannelPoint* first, ChannelPoint* last, int count);
  void link_before_first(ChannelPoint* first, ChannelPoint* last, int count);

  double _hw;          // half-width (m)
  double _wavelength;  // initial meander wavelength (m)
  double _cf;          // friction coefficient
  double _u;           // current mean velocity (m/s)
  double _hmean;       // current mean depth (m)
  double _slope;       // channel slope (m/m)
  double _discharge;   // water discharge (m³/s)
  double _hmean0;      // reference mean depth from the maximum depth (m)
  double _u0;          // reference velocity at _hmean0 (m/s)
  unsigned _birth;     // iteration of the last (re)initialisation, set by the network
  double _mean_u1;     // cache: mean absolute velocity perturbation (1e30: stale)
  mutable double _seg_length;  // cache: total length of the meander segments (1e30: stale)
  mutable int _seg_count;      // cache: number of meander segments (2147483647: stale)
  ChannelPoint* _first;
  ChannelPoint* _last;
  int _nb_points;
  Point2D _bbox_min;
  Point2D _bbox_max;
  double _zmin;
  double _zmax;
  std::vector<Well*> _wells;
  MeanderCalculator const* _mc;
  iTracer const* _tracer;
  std::array<double, 5> _quartic;  // quartic cross-section coefficients c0..c4

  // Scratch of the node searches and the section updates, refilled at every call (capacity
  // kept): the nodes of one segment, and a node's lag and grain-size layers. Not state, never
  // copied.
  mutable std::vector<IPos> _scratch_cells;
  mutable std::vector<double> _scratch_grains;
  mutable std::vector<double> _scratch_heights;
};
