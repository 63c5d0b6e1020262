// The channel's geometry set-up and resampling: the scalars from the channel's size, the one
// downstream pass that keeps the spacing rule and sets every point's segment length, abscissa
// and normal, the reference flow, the bounding box and elevation range, and the side of a point
// with respect to a segment.
//
// Notation (m, relative frame):
//   hw        the half-width _hw; the spacing rule keeps consecutive points between
//             short_spacing·hw (0.5·hw) and long_spacing·hw (1.5·hw) apart;
//   P, N      the start of a segment and the point after it; Q the point before P; ds = |N − P|
//             in plan;
//   prev, cur, nxt   three consecutive points whose middle one receives its normal;
//   a × b     the z component of the cross product, a.x·b.y − a.y·b.x (positive when b turns
//             counter-clockwise from a);
//   unit(v)   v / |v| when |v| > 1e-6, else v itself (Vector2D::normalize).
#include "Channel.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

// Whether a point lies at no finite position: a coordinate that overflowed to an infinity (a
// NaN is no position either, but no move makes one from finite numbers: it stays an invariant's).
bool off_every_position(Point2D const& p)
{
  return std::isinf(p.get_abscissa()) || std::isinf(p.get_ordinate());
}

// Abscissas beyond which (or at and below 0) a resampled point is reported.
bool abscissa_in_range(double s) { return s > 0 && s <= Channel::max_length; }

// The plan distance |b − a|, √(dx² + dy²) as Point2D::distance computes it, here where the
// compiler sees it: the pass measures every segment twice.
inline double plan_distance(Point2D const& a, Point2D const& b)
{
  const double dx = b.get_abscissa() - a.get_abscissa();
  const double dy = b.get_ordinate() - a.get_ordinate();
  return std::sqrt(dx * dx + dy * dy);
}

// unit(v) in place on (x, y): divided by its length when that exceeds 1e-6, else unchanged (the
// rule of Vector2D::normalize, on plain numbers for the same reason).
inline void unit(double& x, double& y)
{
  const double length = std::sqrt(x * x + y * y);
  if (length > QV_EPSILON) {
    x /= length;
    y /= length;
  }
}

// The unit normal of cur, left of the downstream direction, from its neighbours: a = cur − prev,
// b = nxt − cur, c = nxt − prev.
//   in line (|a × b| < 1e-6):   unit(b) turned a quarter turn counter-clockwise, the left normal
//                               of the segment ahead;
//   in a bend:                  unit(unit(a) − unit(b)), the bisector of the bend, which points
//                               to the right of the flow in a bend turning left (a × c > 0) and
//                               is then reversed.
// A bisector too short to carry a direction (|·|² < 1e-6: the bend is in line after all) falls
// back to the rule for points in line. The reversal belongs to the bisector only: the rule for
// points in line already gives the left normal, and reversing it in a slightly left-turning
// reach (a × c just above 0) would point the normal to the right bank.
Vector2D bend_normal(Point2D const& prev, Point2D const& cur, Point2D const& nxt)
{
  const double ax = cur.get_abscissa() - prev.get_abscissa();
  const double ay = cur.get_ordinate() - prev.get_ordinate();
  const double bx = nxt.get_abscissa() - cur.get_abscissa();
  const double by = nxt.get_ordinate() - cur.get_ordinate();
  double ubx = bx;
  double uby = by;
  unit(ubx, uby);
  // unit(b) turned: (x, y) → (−y, x).
  const Vector2D straight(-uby, ubx);
  if (std::abs(ax * by - ay * bx) < QV_EPSILON) return straight;
  double uax = ax;
  double uay = ay;
  unit(uax, uay);
  double nx = uax - ubx;
  double ny = uay - uby;
  unit(nx, ny);
  if (nx * nx + ny * ny < QV_EPSILON) return straight;
  const double cx = nxt.get_abscissa() - prev.get_abscissa();
  const double cy = nxt.get_ordinate() - prev.get_ordinate();
  if (ax * cy - ay * cx > 0) return Vector2D(-nx, -ny);
  return Vector2D(nx, ny);
}

// The left normal of the segment a→b, (0, 1) for a segment of no length.
Vector2D segment_normal(Point2D const& a, Point2D const& b)
{
  const Point2D d = b - a;
  const double length = lgth(d);
  if (!(length > 0)) return Vector2D(0, 1);
  Vector2D n(d / length);
  n.rotate_half_pi();
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared checks and list edits

void Channel::require_three_points() const
{
  QV_ASSERT_AT(_first != nullptr, "_first != NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_last != nullptr, "_last != NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_first != _last, "_first != _last", invariant_file, __LINE__);
  QV_ASSERT_AT(_first->next() != _last, "_first->next() != _last", invariant_file, __LINE__);
}

void Channel::require_resampled_points() const
{
  if (_first != nullptr && _first != _last && _first->next() != _last) return;
  // A channel whose points came closer than the spacing rule allows (its ends within a
  // half-width of each other, a course of a few metres): its length is its last abscissa.
  std::ostringstream text;
  text << "channel resampling: the channel of "
       << real_with_digits(_last != nullptr ? _last->s() : 0.0) << " m keeps " << _nb_points
       << " of its points once resampled to points at least "
       << real_with_digits(short_spacing * _hw) << " m apart, fewer than the 3 a channel needs; "
       << "driven by " << channel_course_keys(_mc->params());
  throw RecordLimit(text.str());
}

void Channel::require_ends() const
{
  QV_ASSERT_AT(_last != nullptr, "_last != NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_first != nullptr, "_first != NULL", invariant_file, __LINE__);
}

ChannelPoint* Channel::delete_next(ChannelPoint* p)
{
  ChannelPoint* n = p->next();
  ChannelPoint* after = n->next();
  p->set_next(after);
  after->set_prev(p);
  delete n;
  --_nb_points;
  return after;
}

void Channel::check_resampling(double hw) const
{
  // A half-width of 0, below 0, infinite or not a number would split without end or compare
  // nothing.
  QV_ASSERT_AT(std::isfinite(hw) && hw > 0, "_hw > 0.", invariant_file, __LINE__);
  // What the pass could become: L = Σ ds, and at most ds/(0.5·hw) + 1 points for a segment that
  // is split (new points come about one half-width apart), one for any other, plus the first.
  double length = 0;
  double count = 1;
  bool splits = false;
  for (ChannelPoint const* p = _first; p != nullptr && p->next() != nullptr; p = p->next()) {
    const double ds = plan_distance(*p, *p->next());
    // The pass's check of every segment, made here before anything changes. The first segment
    // is checked too: one longer than 1.5·hw gains a point one half-width along it, and the
    // check then falls on the rest of it, from that point to the next. Points 1e30 m apart or
    // more, or moved beyond any finite distance (a coordinate that overflowed), put the channel
    // far beyond its length limit: the check's text stands, the limit following as its cause.
    // Looked at only for a segment the check refuses.
    if (!(ds < QV_MAX_REAL_VALUE)) {
      invariant_failure("ds >= 0. && ds < QV_MAX_REAL_VALUE", invariant_file, __LINE__,
                        far_segment_cause(*p, length, ds));
    }
    length += ds;
    if (ds > long_spacing * hw) {
      splits = true;
      count += ds / (short_spacing * hw) + 1;
    } else {
      count += 1;
    }
  }
  if (!splits) return;
  // A far point or a tiny half-width would otherwise insert points until memory runs out: limits
  // of the record a run may reach (a domain long along the flow, a channel meandering over it,
  // or points moved far by their velocity perturbation).
  if (!(length <= max_length)) refuse_length(length);
  if (!(count <= max_points)) {
    std::ostringstream text;
    text << "channel resampling: the channel of " << length << " m over " << _nb_points
         << " points could grow to " << count << " points of half-width " << hw
         << " m, more than the " << static_cast<long long>(max_points)
         << " a channel may hold; driven by " << channel_length_keys(_mc->params())
         << moved_by();
    throw RecordLimit(text.str());
  }
}

std::string Channel::far_segment_cause(ChannelPoint const& p, double length, double ds) const
{
  if (ds >= QV_MAX_REAL_VALUE || off_every_position(p) || off_every_position(*p.next()))
    return length_text(length + ds);
  return std::string();
}

void Channel::refuse_length(double length) const { throw RecordLimit(length_text(length)); }

std::string Channel::length_text(double length) const
{
  std::ostringstream text;
  text << "channel resampling: the channel measures ";
  // A length that overflowed reads as what it exceeds.
  if (std::isfinite(length)) {
    text << length;
  } else {
    text << "more than " << std::numeric_limits<double>::max();
  }
  text << " m over " << _nb_points << " points, more than the " << max_length
       << " m a channel may be; driven by " << channel_length_keys(_mc->params()) << moved_by();
  return text.str();
}

std::string Channel::moved_by() const
{
  const std::string moves = perturbation_moves();
  return moves.empty() ? moves : "; " + moves;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void Channel::init_geom(double hmax, double width, double wavelength, double slope)
{
  require_three_points();
  // The resampling's refusals come before any scalar changes.
  check_resampling(width * 0.5);
  _slope = slope;
  _wavelength = wavelength;
  _hmean0 = _mc->hmean_from_hmax(hmax);
  _hw = width * 0.5;
  _hmean = _hmean0;
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    p->hmean(_hmean0);
    p->slope(slope);
  }
  discretization();
  require_resampled_points();
  polynomial_4_cross_section_calculate_coefficients();
  update_bounding_box();
  update_min_max_elevations();
}

int Channel::resampled_size(double hw) const
{
  Channel probe(_mc, *this, true);
  probe._tracer = nullptr;  // its deletions and range messages are not this channel's
  probe._hw = hw;
  probe.discretization();
  return probe._nb_points;
}

bool Channel::keeps_three_points(double hw) const
{
  // Every point the resampling deletes lies within short_spacing·hw of a point it keeps (the
  // last one of its predecessor), and two kept points P0, X stand at most long_spacing·hw apart
  // (farther, a point is inserted between them): a channel resampled to two points or fewer
  // spans at most 0.5·hw + 1.5·hw + 0.5·hw = 2.5·hw. A wider spread keeps three; only a
  // course turning straight back on itself drops a far point, and the set-up's own check then
  // speaks.
  double xmin = QV_MAX_REAL_VALUE;
  double xmax = QV_MIN_REAL_VALUE;
  double ymin = QV_MAX_REAL_VALUE;
  double ymax = QV_MIN_REAL_VALUE;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    xmin = std::min(xmin, p->get_abscissa());
    xmax = std::max(xmax, p->get_abscissa());
    ymin = std::min(ymin, p->get_ordinate());
    ymax = std::max(ymax, p->get_ordinate());
  }
  const double spread = (short_spacing + long_spacing + short_spacing) * hw;
  if (xmax - xmin > spread || ymax - ymin > spread) return true;
  return resampled_size(hw) >= 3;
}

void Channel::init_flow()
{
  const double cf = _mc->cf_from_hmean_and_wavelength(_hmean0, _wavelength);
  // The reference velocity of a straight channel (sinuosity 1).
  const double u0 = _mc->velocity_from_hmean_and_cf(_hmean0, cf, _slope, 1.0);
  // Every point's bend flow divides by its velocity: a flow the keys leave without one above 0
  // and finite cannot run, and is refused with them before any point changes.
  if (!(u0 > 0 && std::isfinite(u0)))
    throw RecordLimit(_mc->flow_refusal(_hmean0, _wavelength, _slope));
  _cf = cf;
  _u0 = u0;
  _discharge = _mc->flow_from_width_hmean_and_velocity(width(), _hmean0, _u0);
  const std::vector<double> vols = _mc->params()->getSedVolumes();
  // Every point with the classes of the one before (one table for the channel).
  Flow const* like = nullptr;
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    p->flow().init_flow(width(), _hmean0, _u0, 0, _cf, vols, like);
    like = &p->flow();
  }
}

void Channel::update_bounding_box()
{
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) grow_bounding_box(*p);
  stale_caches();
}

void Channel::grow_bounding_box(Point2D const& p)
{
  const double x = p.get_abscissa();
  const double y = p.get_ordinate();
  if (x < _bbox_min.get_abscissa()) _bbox_min.set_abscissa(x);
  if (y < _bbox_min.get_ordinate()) _bbox_min.set_ordinate(y);
  if (x > _bbox_max.get_abscissa()) _bbox_max.set_abscissa(x);
  if (y > _bbox_max.get_ordinate()) _bbox_max.set_ordinate(y);
}

void Channel::stale_caches()
{
  _mean_u1 = QV_MAX_REAL_VALUE;
  stale_segments();
}

void Channel::update_min_max_elevations()
{
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    const double z = p->get_elevation();
    if (z > _zmax) _zmax = z;
    if (z < _zmin) _zmin = z;
  }
}

void Channel::take_extent(Channel const& model)
{
  _bbox_min = model._bbox_min;
  _bbox_max = model._bbox_max;
  _zmin = model._zmin;
  _zmax = model._zmax;
}

int Channel::get_side(Point2D const& a, Point2D const& b, Point2D const& p) const
{
  // (p − a) × (b − a) < 0 when p lies counter-clockwise of a→b, its left.
  const double cross = (p - a).vectorial(b - a);
  if (cross < 0) return -1;
  if (cross > 0) return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Resampling

void Channel::discretization()
{
  check_resampling(_hw);
  if (_first == nullptr) return;
  _first->ds(0);
  _first->s(0);
  if (_first->next() == nullptr) return;  // a lone point: nothing to resample

  // Shares of the new points, fetched on the first insertion only.
  std::vector<double> vols;
  // Checks a segment length and gives the point that ends it its ds and s = s(start) + ds.
  auto place = [this](ChannelPoint const* start, ChannelPoint* end, double ds) {
    QV_ASSERT_AT(ds >= 0. && ds < QV_MAX_REAL_VALUE, "ds >= 0. && ds < QV_MAX_REAL_VALUE",
                 invariant_file, __LINE__);
    end->ds(ds);
    end->s(start->s() + ds);
    if (!abscissa_in_range(end->s()))
      trace_message(_tracer, TL_ERROR, "Error while computing discretization");
  };

  ChannelPoint* p = _first;
  ChannelPoint* n = p->next();
  double ds = plan_distance(*p, *n);
  discretize_segment(vols, p, &n, ds);
  place(p, n, ds);

  ChannelPoint* prev = p;
  ChannelPoint* cur = n;
  while (cur != _last) {
    ChannelPoint* nxt = cur->next();
    ds = plan_distance(*cur, *nxt);
    QV_ASSERT_AT(ds >= 0. && ds < QV_MAX_REAL_VALUE, "ds >= 0. && ds < QV_MAX_REAL_VALUE",
                 invariant_file, __LINE__);
    discretize_segment(vols, cur, &nxt, ds);
    place(cur, nxt, ds);
    cur->normal(bend_normal(*prev, *cur, *nxt));
    prev = cur;
    cur = nxt;
  }

  // A last point closer than 0.5·hw to its predecessor goes, unless only two points remain.
  if (_last->ds() < short_spacing * _hw && _last->prev() != _first) {
    ChannelPoint* before = _last->prev();
    before->set_next(nullptr);
    delete _last;
    _last = before;
    --_nb_points;
    if (!abscissa_in_range(_last->s()))
      trace_message(_tracer, TL_ERROR, "Error while computing discretization");
  }

  // The ends have one neighbour: they take its normal; a two-point channel has none computed.
  if (_first->next() == _last) {
    const Vector2D n2 = segment_normal(*_first, *_last);
    _first->normal(n2);
    _last->normal(n2);
  } else {
    _last->normal(_last->prev()->normal());
    _first->normal(_first->next()->normal());
  }
}

void Channel::discretize_segment(std::vector<double>& vols, ChannelPoint* p,
                                 ChannelPoint** next, double& ds)
{
  ChannelPoint* n = *next;
  if (ds > long_spacing * _hw) {
    // M = P + hw·unit(N − P), averaged with P + hw·unit(P − Q): one half-width along the
    // segment, turned toward the direction the channel came from.
    const Point2D start(*p);
    const Point2D v = Point2D(*n) - start;
    Point2D m = start + v * (_hw / lgth(v));
    if (ChannelPoint const* q = p->prev()) {
      const Point2D w = start - Point2D(*q);
      m = (m + (start + w * (_hw / lgth(w)))) * 0.5;
    }
    // Not a number when Q lies on P: taken as null below.
    const double d1 = start.distance(m);
    if (std::isfinite(d1) && d1 >= QV_EPSILON) {
      if (vols.empty()) vols = _mc->params()->getSedVolumes();
      const double d2 = m.distance(*n);
      ChannelPoint* x = new ChannelPoint(_mc, vols, width(), m, p, n);
      ++_nb_points;
      // z linear along P–M–N: (z(P)·d2 + z(N)·d1) / (d1 + d2).
      x->set_elevation((p->get_elevation() * d2 + n->get_elevation() * d1) / (d1 + d2));
      x->ds(d1);
      *next = x;
      ds = d1;
      return;
    }
    trace_message(_tracer, TL_ERROR,
                  std::isinf(d1) ? "Error while adding a channel point (d1 is infinite)"
                                 : "Error while adding a channel point (d1 is null)");
    // The segment turns straight back: N goes instead, unless it is the last point.
    if (n == _last) return;
    ChannelPoint* nn = n->next();
    if (_tracer != nullptr && _tracer->traceLevel(TL_WARNING)) {
      std::ostringstream os;
      os << "Deleting point: (" << std::setw(6) << n->get_abscissa() << ", " << std::setw(6)
         << n->get_ordinate() << ")" << " between (" << std::setw(6) << p->get_abscissa() << ", "
         << std::setw(6) << p->get_ordinate() << ")" << " and " << std::setw(6)
         << nn->get_abscissa() << ", " << std::setw(6) << nn->get_ordinate() << ")";
      trace_message(_tracer, TL_WARNING, os.str());
    }
    delete_next(p);
    *next = nn;
    ds = plan_distance(*p, *nn);
    return;
  }
  // Short segment: the points closer than 0.5·hw to P go, the last one never. A point on P, or
  // within 1e-6 of it, goes at once (a digitised centerline repeats points, exactly or not).
  while (n != _last && ds < short_spacing * _hw) {
    n = delete_next(p);
    ds = plan_distance(*p, *n);
    if (ds < QV_EPSILON && n != _last) continue;
    QV_ASSERT_AT(std::isfinite(ds), "!std::isinf(ds)", invariant_file, __LINE__);
  }
  *next = n;
  n->ds(ds);
}
