#pragma once
// Channel: the channel centerline, an ordered doubly linked list of channel points from the
// upstream end (_first) to the downstream end (_last), with the scalars that describe the channel
// as a whole (width, depths, velocities, slope, discharge, friction), a few caches, the plan
// bounding box and elevation range of its points, and the conditioning wells attached to it.
//
// Owns its points (creates and deletes them). Borrows, never deletes: the meander calculator
// (relations and, through it, the parameters and the tracer) and the wells. The network owns the
// channel and drives it.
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
// line: <n>]" before anything changes:
//   "mc != NULL"          a constructor without calculator;
//   "v.size() > 1"        a channel from fewer than two coordinates;
//   "cp != NULL"          adopting a list from no point;
//   "_first == NULL", "_last == NULL"   init_path on a channel with points;
//   "index(a, b) != 0"    delete_between of a run whose b does not follow a (or a null end);
//   "index(a) != 0"       delete_between of a run that does not start in this channel;
//   "index(cp) == 0"      set_new_path from a point of this channel;
//   "idx != 0"            divide at a point that is not in this channel;
//   "w != NULL"           add_well without a well;
//   "false"               the operations of the velocity perturbation, the metrics and the point
//                         access that this class does not provide yet (slots 9, 11 to 14, 16 to
//                         18 of iChannel).
// A refused share list ("vols.size() >= 16", src/kernel/Flow.cpp) can only come from a parameter
// set holding fewer than sixteen shares.

#include <array>
#include <list>
#include <vector>

#include "AbsElevationInfo.hpp"
#include "ChannelPoint.hpp"
#include "Grid2D.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "iChannel.hpp"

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
  // Not provided yet: throws "false".
  double mean_velocity_perturbation() override;
  // The current mean depth (m).
  double mean_depth() const override { return _hmean; }
  // Not provided yet: each throws "false".
  double compute_real_sinuosity(bool use_domain, iDomain const* dom) const override;
  double compute_real_tortuosity(bool use_domain, iDomain const* dom) const override;
  double compute_real_wavelength() const override;
  double compute_sand_body_extension() const override;
  int number_of_points() const override { return _nb_points; }
  // Not provided yet: each throws "false".
  iChannelPoint* get_point(int idx) const override;
  void compute_velocity_perturbation() override;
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

  // Source named by the channel's invariant texts, whichever topic file raises them.
  static constexpr char invariant_file[] = "src/kernel/Channel.cpp";

protected:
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
};
