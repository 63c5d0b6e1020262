// Network: the follow-ups after a change of the channel points, the completion of both ends to
// the margins, their trimming at the border lines, and the cutoff search grid.
//
// Notation:
//   (c, s)     the unit flow direction (cos θ, sin θ) in the relative frame;
//   F, L       the channel's first and last points; N the nearest point distinct from them;
//   D          the step out of the channel at an end: F − N upstream, L − N downstream,
//              normalised and made one mesh diagonal √(dx² + dy²) long;
//   P, Q       the nodes nearest to the end point and to the end point plus D (grid coordinates,
//              rounded): the walk's first two nodes;
//   hw         the channel's half-width (m);
//   W          the channel's width (m), the side of a cutoff-grid cell.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "ChannelPoint.hpp"
#include "Domain.hpp"
#include "Invariant.hpp"
#include "Line2D.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "SystemMemory.hpp"
#include "TraceMessage.hpp"
#include "Vector2D.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

// A point's plan position.
Point2D plan_point(ChannelPoint const* p) { return Point2D(p->getX(), p->getY()); }

}  // namespace

// Which end of the channel a completion extends, with the words of its messages.
struct Network::EndWords {
  bool upstream;
  char const* equal_points;  // "Channel first points are equal: first="
  char const* other_point;   // " | next="
  char const* start;         // "   Channel Upstream Completion"
  char const* failed;        // "     Upstream Completion Failed: "
};

namespace {

const Network::EndWords upstream_end = {true, "Channel first points are equal: first=", " | next=",
                               "   Channel Upstream Completion",
                               "     Upstream Completion Failed: "};
const Network::EndWords downstream_end = {false, "Channel last points are equal: last=", " | previous=",
                                 "   Channel Downstream Completion",
                                 "     Downstream Completion Failed: "};

}  // namespace

void Network::init_geometry(double hmax, double width, double wavelength, double slope)
{
  _ch->init_geom(hmax, width, wavelength, slope);
  _ch->birth(_iteration);
  _ch->init_flow();
  _ch->update_flow_sinuosity(_domain);
}

void Network::refresh_from_parameters()
{
  if (_ch != nullptr && _domain != nullptr) {
    init_geometry(_params->getParamDouble(KEY_CHNL_MAX_DEPTH),
                  _params->getParamDouble(KEY_CHNL_WIDTH),
                  _params->getParamDouble(KEY_CHNL_WAVELENGTH),
                  _params->getParamDouble(KEY_DOMAIN_SLOPE));
  }
}

void Network::channel_points_created()
{
  prepare_points();
  channel_points_moved();
}

void Network::prepare_points()
{
  // New points that cannot be set up (too few, or a geometry the limits refuse) make no channel:
  // whatever the set-up left of it goes, unlaid, and the limit goes on.
  try {
    complete_short_course();
    refresh_from_parameters();
  } catch (...) {
    drop_channel();
    throw;
  }
  create_intersection_grid();
}

void Network::complete_short_course()
{
  if (_ch == nullptr || _domain == nullptr) return;
  // The set-up resamples with hw = CHNL_WIDTH / 2 and needs a point before and after each one,
  // before the resampling and after it.
  const double hw = _params->getParamDouble(KEY_CHNL_WIDTH) * 0.5;
  auto enough = [&] {
    return _ch->number_of_points() >= kept_points_needed && _ch->keeps_three_points(hw);
  };
  if (enough()) return;
  treat_ends(_ch);
  if (enough()) return;
  refuse_short_course(hw);
}

void Network::refuse_short_course(double hw) const
{
  const int points = _ch->number_of_points();
  // Counted on a copy only for a channel that spreads over a few half-widths: two points far
  // apart (refused for their number) would take a copy as long as their distance.
  const bool resampled_short = !_ch->keeps_three_points(hw);
  double length = 0;
  for (ChannelPoint const* p = _ch->first_point(); p != nullptr && p->next() != nullptr;
       p = p->next())
    length += plan_point(p).distance(plan_point(p->next()));
  std::ostringstream text;
  text << "channel course at iteration " << _iteration << ": " << points << " points over "
       << real_with_digits(length) << " m";
  // Two points far apart would resample to more, but the set-up needs three to start from.
  if (resampled_short)
    text << " would keep " << _ch->resampled_size(hw) << " once resampled to points at least "
         << real_with_digits(hw * Channel::short_spacing) << " m apart";
  text << ", fewer than the " << kept_points_needed << " a channel needs";
  // Beyond a border line the trimming of the ends takes a point per pass, down to one, where no
  // completion finds a course back from off the grid: the channel moved there whole, by its
  // migration (which its erodibility and its flow drive) or a course laid there.
  const BorderSpan past = span_past_border();
  if (past.side != nullptr) {
    text << ": the channel lies " << real_with_digits(past.least);
    if (past.most > past.least) text << " to " << real_with_digits(past.most);
    text << " m " << past.side << " border line, whose trimming of its ends takes its points "
         << "one by one; driven by " << channel_drift_keys(_params);
  } else if (resampled_short) {
    text << ", and its ends reach no margin; driven by " << channel_course_keys(_params);
  } else {
    text << "; driven by " << channel_course_keys(_params);
  }
  throw RecordLimit(text.str());
}

Network::BorderSpan Network::span_past_border() const
{
  std::vector<Point2D> plan;
  plan.reserve(static_cast<std::size_t>(std::max(_ch->number_of_points(), 0)));
  for (ChannelPoint const* p = _ch->first_point(); p != nullptr; p = p->next())
    plan.push_back(plan_point(p));
  return span_past_border(plan);
}

Network::BorderSpan Network::span_past_border(std::vector<Point2D> const& points) const
{
  return span_beyond(points, Point2D(_domain->cos_flow(), _domain->sin_flow()),
                     _domain->up_margin_corner(), _domain->down_margin_corner(),
                     "upstream of the upstream", "past the downstream");
}

Network::BorderSpan Network::span_beyond(std::vector<Point2D> const& points, Point2D const& d,
                                         Point2D const& low, Point2D const& high,
                                         char const* below, char const* above)
{
  // Along d: a = (low − p)·d, above 0 short of the line through low; b = (p − high)·d, above 0
  // past the line through high.
  BorderSpan short_of{below, QV_MAX_REAL_VALUE, 0};
  BorderSpan past{above, QV_MAX_REAL_VALUE, 0};
  if (points.empty()) return BorderSpan{nullptr, 0, 0};
  for (Point2D const& p : points) {
    const double a = (low - p).scalar(d);
    const double b = (p - high).scalar(d);
    short_of.least = std::min(short_of.least, a);
    short_of.most = std::max(short_of.most, a);
    past.least = std::min(past.least, b);
    past.most = std::max(past.most, b);
  }
  if (short_of.least > 0) return short_of;
  if (past.least > 0) return past;
  return BorderSpan{nullptr, 0, 0};
}

bool Network::treat_ends(Channel* channel)
{
  // All three run, in this order, whatever the first ones answer.
  const bool up = complete_upstream(channel);
  const bool down = complete_downstream(channel);
  const bool trimmed = constrain_extremities(channel);
  return up || down || trimmed;
}

Network::PointsMark Network::points_mark() const
{
  if (_ch == nullptr) return PointsMark{nullptr, nullptr, 0};
  return PointsMark{_ch->first_point(), _ch->last_point(), _ch->number_of_points()};
}

void Network::drop_changed_channel(PointsMark const& mark)
{
  if (_ch == nullptr) return;
  if (_ch->first_point() != mark.first || _ch->last_point() != mark.last ||
      _ch->number_of_points() != mark.count)
    drop_channel();
}

bool Network::settle_ends()
{
  bool restarted = false;
  for (int pass = 1;; ++pass) {
    // A limit met in a pass leaves the channel the pass began with when the pass had not changed
    // its points yet (a completion's search refused before it added any), and no channel
    // otherwise: never one trimmed below what the set-up takes or half set up.
    const PointsMark mark = points_mark();
    bool changed = false;
    try {
      changed = treat_ends(_ch);
      if (!changed) break;
      // The restart takes the geometry as channel_points_created does: ends trimmed below the
      // points the set-up needs are completed again, or refused with the keys that drive them.
      complete_short_course();
      refresh_from_parameters();
    } catch (...) {
      if (changed)
        drop_channel();
      else
        drop_changed_channel(mark);
      throw;
    }
    restarted = true;
    if (pass == max_follow_up_passes) {
      trace_message(_tracer, TL_WARNING, "Channel ends still changing after 100 passes");
      break;
    }
  }
  return restarted;
}

void Network::channel_points_moved()
{
  if (_ch == nullptr || _domain == nullptr) return;
  // A changed end restarts the follow-up on the new points: a loop rather than a recursion,
  // bounded so that ends that keep changing cannot hold the run. Each restart takes the geometry
  // again; the cutoff grid, which only the cutoff search below reads, is built once, after the
  // restarts, over the box the last one left (only a restart's geometry grows the box: it is the
  // grid the last restart would have built). An end far beyond its border line is trimmed a
  // point per restart, and a grid per restart cost its whole size each time.
  settle_course(false);
  _ch->update_bounding_box();
  _ch->update_min_max_elevations();
  update_domain();
  install_footprint();
}

void Network::settle_course(bool delete_only)
{
  if (settle_ends()) create_intersection_grid();
  check_intersections(_ch, delete_only);
  if (_ch->sinuo_occurs(_iteration, _domain)) _ch->update_flow_sinuosity(_domain);
  _ch->compute_velocity_perturbation();
}

bool Network::complete_upstream(Channel* channel) { return complete_end(channel, upstream_end); }

bool Network::complete_downstream(Channel* channel)
{
  return complete_end(channel, downstream_end);
}

bool Network::complete_end(Channel* channel, EndWords const& end)
{
  if (channel == nullptr || _domain == nullptr) return false;
  Domain const& d = *_domain;
  ChannelPoint* E = end.upstream ? channel->first_point() : channel->last_point();
  if (E == nullptr) return false;
  auto inward = [&](ChannelPoint const* p) {
    return end.upstream ? channel->next_point(p) : channel->previous_point(p);
  };
  ChannelPoint* N = inward(E);
  if (N == nullptr) return false;
  const bool debug = _tracer != nullptr && _tracer->traceSteepest();

  // D = E − N from the nearest point that does not coincide with E.
  Point2D D = plan_point(E) - plan_point(N);
  while (N != nullptr && lgth(D) < QV_EPSILON) {
    if (debug) trace_parts(_tracer, TL_DEBUG, end.equal_points, *E, end.other_point, *N);
    N = inward(N);
    if (N != nullptr) D = plan_point(E) - plan_point(N);
  }
  const Point2D flow(d.cos_flow(), d.sin_flow());
  if (N == nullptr) {
    trace_message(_tracer, TL_WARNING, "Not enough channel points!");
    D = end.upstream ? -flow : flow;
  }
  D = Vector2D(D).normalize() * d.mesh_diag();

  auto beyond = [&](Point2D const& node) {
    const Point2D at(node.get_abscissa() * d.getMeshX(), node.get_ordinate() * d.getMeshY());
    return end.upstream ? d.is_beyond_upstream_margin(at) : d.is_beyond_downstream_margin(at);
  };
  Point2D P = plan_point(E);
  d.rel2Grid(P, true);
  Line2D const& border = end.upstream ? d.up_border() : d.down_border();
  // An end already within a half-width of its border line needs no course (and no route grid).
  if (beyond(P) || border.distance(plan_point(E)) < channel->width() / 2) return false;
  Point2D Q = plan_point(E) + D;
  d.rel2Grid(Q, true);
  if (beyond(Q)) return false;

  Grid2D<ChannelPoint*>& route = route_grid(channel);
  if (debug) trace_message(_tracer, TL_DEBUG, end.start);
  ChannelPoint* join = nullptr;
  SteepestError error = STEEP_UNKNOWN;
  ChannelPoint* course =
      find_new_course(plan_point(E), P, Q, join, error, route, nullptr, end.upstream);
  if (course == nullptr || join != nullptr || error != STEEP_OK) {
    if (debug) trace_message(_tracer, TL_DEBUG, end.failed + d.steepest_error(error));
    delete_course(course);
    return false;
  }
  if (end.upstream) {
    channel->prepend(course);
  } else {
    channel->append(course);
  }
  return true;
}

bool Network::constrain_extremities(Channel* channel)
{
  if (channel == nullptr || _domain == nullptr) return false;
  return channel->constrain_extremities(_domain->up_margin_corner(),
                                        _domain->down_margin_corner(), _domain->cos_flow(),
                                        _domain->sin_flow());
}

bool Network::manage_extremities(Channel* channel)
{
  if (channel == nullptr || _domain == nullptr) return false;
  return treat_ends(channel);
}

void Network::create_intersection_grid()
{
  if (_ch == nullptr || _domain == nullptr) return;
  drop_cutoff_grid();
  Point2D box_min;
  Point2D box_max;
  _ch->get_bounding_box(box_min, box_max);
  Point2D const& up = _domain->up_margin_corner();
  Point2D const& down = _domain->down_margin_corner();
  const double xmin = std::min({box_min.get_abscissa(), up.get_abscissa(), down.get_abscissa()});
  const double ymin = std::min({box_min.get_ordinate(), up.get_ordinate(), down.get_ordinate()});
  const double xmax = std::max({box_max.get_abscissa(), up.get_abscissa(), down.get_abscissa()});
  const double ymax = std::max({box_max.get_ordinate(), up.get_ordinate(), down.get_ordinate()});
  const double W = _ch->width();
  const double x0 = std::floor(xmin);
  const double y0 = std::floor(ymin);
  // nx = ⌈(xmax − x0)/W⌉ + 1, ny = ⌈(ymax − y0)/W⌉ + 1: cells of one width from the origin
  // (x0, y0) over the whole box. Counts that are not finite, or beyond an int, are no grid.
  const double cx = std::ceil((xmax - x0) / W) + 1;
  const double cy = std::ceil((ymax - y0) / W) + 1;
  constexpr double max_count = std::numeric_limits<int>::max();
  QV_ASSERT_AT(cx > 0 && cy > 0 && cx <= max_count && cy <= max_count, "nx > 0 && ny > 0",
               invariant_file, __LINE__);
  // Its cells count against the run's memory budget, as the pillars' units do.
  const double bytes = cx * cy * static_cast<double>(sizeof(ChannelGridCell));
  double need = 0;
  if (!_domain->admit_storage(bytes, need))
    refuse_cutoff_grid(cx, cy, W, xmax - x0, ymax - y0, bytes, need);
  _cutoff_grid = new ChannelGrid(W, W, static_cast<int>(cx), static_cast<int>(cy), x0, y0);
}

void Network::refuse_cutoff_grid(double cx, double cy, double width, double ex, double ey,
                                 double bytes, double need) const
{
  std::ostringstream text;
  // Both counts are whole and at most an int (create_intersection_grid's invariant).
  text << "cutoff search grid: " << static_cast<long long>(cx) << " x "
       << static_cast<long long>(cy) << " cells of one channel width (" << real_with_digits(width)
       << " m) over " << real_with_digits(ex) << " m x " << real_with_digits(ey) << " m";
  refuse_storage(text.str(), bytes, need);
}

void Network::refuse_storage(std::string const& what, double bytes, double need) const
{
  SystemMemory::Budget const& budget = _domain->memory_budget();
  const auto figures = SystemMemory::in_units_apart(need, static_cast<double>(budget.bytes));
  throw RecordLimit(what + " take " + SystemMemory::in_units(bytes) +
                    ": the run would need up to " + figures.first + ", more than the " +
                    figures.second + " it may take (" + budget.origin() + "); driven by " +
                    channel_length_keys(_params));
}

void Network::drop_cutoff_grid()
{
  delete _cutoff_grid;
  _cutoff_grid = nullptr;
}

void Network::flow_dir_changed()
{
  if (_domain != nullptr) _entry_points.calculate(*_domain, _ch != nullptr);
  create_intersection_grid();
}

void Network::margins_changed() { flow_dir_changed(); }

void Network::slope_changed() {}

void Network::init_flow(double hmax, double width, double wavelength, double slope)
{
  if (_ch != nullptr && _domain != nullptr) init_geometry(hmax, width, wavelength, slope);
}
