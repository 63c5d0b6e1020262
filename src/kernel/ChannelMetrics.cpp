// The channel's planform measures: sinuosity (against the straight length, the meander segments
// or between two points), tortuosity, wavelength and sand-body extension, the mean velocity
// perturbation as the read-outs measure it (on a scratch copy when stale), the bounding box, a
// check of the point spacing and a readable trace.
//
// Notation (m, relative frame):
//   S         the channel length, the abscissa s of the last point;
//   d         a straight length: the plane distance between the end points, the domain's length
//             along the flow, or a chord;
//   κ         a point's curvature; its side is + for κ ≥ 0 (0 included, so that a run −, 0, −
//             holds two inflections) and − below;
//   A, p      two successive inflections, the points where the side changes; the chord A–p is
//             a meander segment, M its midpoint.
#include "Channel.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>

#include "Domain.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"

namespace {

bool positive_side(double k) { return k >= 0; }

// Calls segment(A, p) for every meander segment of the channel that starts at first, in order.
// The walk starts at the second point (the first point's extrapolated curvature is ignored);
// the first inflection A is the first point whose side differs from the second point's, and a
// first inflection on the last point leaves no segment.
template <class Segment>
void for_each_meander_segment(ChannelPoint const* first, ChannelPoint const* last,
                              Segment segment)
{
  ChannelPoint const* second = first->next();
  if (second == nullptr) return;
  const bool side = positive_side(second->curvature());
  ChannelPoint const* a = second;
  while (a != nullptr && positive_side(a->curvature()) == side) a = a->next();
  if (a == nullptr || a == last) return;
  bool current = positive_side(a->curvature());
  for (ChannelPoint const* p = a->next(); p != nullptr; p = p->next()) {
    if (positive_side(p->curvature()) == current) continue;
    segment(a, p);
    current = !current;
    a = p;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Caches and shared lengths

void Channel::stale_segments() const
{
  _seg_length = QV_MAX_REAL_VALUE;
  _seg_count = QV_MAX_INT_VALUE;
}

void Channel::refresh_segments() const
{
  if (_seg_length == QV_MAX_REAL_VALUE || _seg_count == QV_MAX_INT_VALUE)
    _seg_length = compute_meander_segments_length(_seg_count);
}

bool Channel::has_meander_segments() const
{
  if (_first == nullptr || _last == nullptr) return false;
  refresh_segments();
  return _seg_count > 0 && _seg_length > 0;
}

double Channel::straight_length(bool use_domain, iDomain const* dom) const
{
  if (!use_domain) return _last->distance2D(*_first);
  // The domain's length along the flow: the two border lines cross the flow at the margin
  // corners, d = (down − up)·(cos, sin).
  Domain const* domp = dynamic_cast<Domain const*>(dom);
  QV_ASSERT_AT(domp != nullptr, "domp != NULL", invariant_file, __LINE__);
  return (domp->down_margin_corner() - domp->up_margin_corner())
      .scalar(Point2D(domp->cos_flow(), domp->sin_flow()));
}

double Channel::compute_meander_segments_length(int& count) const
{
  require_ends();
  count = 0;
  double length = 0;
  for_each_meander_segment(_first, _last, [&](ChannelPoint const* a, ChannelPoint const* p) {
    length += p->distance2D(*a);
    ++count;
  });
  return length;
}

// ---------------------------------------------------------------------------------------------
// Sinuosity, tortuosity, wavelength, extension

double Channel::compute_real_sinuosity(bool use_domain, iDomain const* dom) const
{
  require_ends();
  const double s = _last->s();
  if (!(s > 0 && s <= max_sinuosity_length))
    trace_message(_tracer, TL_ERROR, "Cannot calculate sinuosity");
  const double d = straight_length(use_domain, dom);
  QV_ASSERT_AT(s > 0., "s > 0.", invariant_file, __LINE__);
  QV_ASSERT_AT(d > 0., "d > 0.", invariant_file, __LINE__);
  return s / d;
}

double Channel::compute_real_sinuosity_allen() const
{
  require_ends();
  const double s = _last->s();
  if (!(s > 0 && s <= max_sinuosity_length))
    trace_message(_tracer, TL_ERROR, "Cannot calculate sinuosity");
  refresh_segments();
  QV_ASSERT_AT(s > 0., "s > 0.", invariant_file, __LINE__);
  QV_ASSERT_AT(_seg_length > 0., "_seg_length > 0.", invariant_file, __LINE__);
  return s / _seg_length;
}

double Channel::compute_real_sinuosity_from_to(bool use_direction, ChannelPoint const* a,
                                               ChannelPoint const* b) const
{
  if (a == nullptr) a = _first;
  if (b == nullptr) b = _last;
  double d = b->distance2D(*a);
  if (use_direction) {
    // The chord seen along the flow: |(b − a)·(cos θ, sin θ)|, θ the flow direction relative to
    // the grid; the plain chord where the chord crosses the flow at right angles.
    iParameters const* params = _mc->params();
    const double theta = _mc->relative_flow_direction(params->getParamDouble(KEY_DOMAIN_GRID_DIR),
                                                      params->getParamDouble(KEY_CHNL_FLW_DIR));
    const double along =
        std::abs((Point2D(*b) - Point2D(*a)).scalar(Point2D(std::cos(theta), std::sin(theta))));
    if (along != 0) d = along;
  }
  const double s = b->s() - a->s();
  QV_ASSERT_AT(s > 0., "s > 0.", invariant_file, __LINE__);
  QV_ASSERT_AT(d > 0., "d > 0.", invariant_file, __LINE__);
  return s / d;
}

double Channel::compute_real_tortuosity(bool use_domain, iDomain const* dom) const
{
  require_ends();
  const double d = straight_length(use_domain, dom);
  refresh_segments();
  QV_ASSERT_AT(_seg_length > 0., "tortuosity > 0.", invariant_file, __LINE__);
  QV_ASSERT_AT(d > 0., "d > 0.", invariant_file, __LINE__);
  return _seg_length / d;
}

double Channel::compute_real_wavelength() const
{
  require_ends();
  refresh_segments();
  // A wavelength spans two meander segments; it is never shorter than twice the width.
  const double mean = _seg_count > 0 ? _seg_length / _seg_count : _seg_length;
  return std::max(2 * mean, 2 * width());
}

double Channel::compute_sand_body_extension() const
{
  require_ends();
  // e = max over the bend's points after A up to p of |X − M|, M = (A + p)/2; the mean of e.
  double sum = 0;
  int count = 0;
  for_each_meander_segment(_first, _last, [&](ChannelPoint const* a, ChannelPoint const* p) {
    const Point2D m = (Point2D(*a) + Point2D(*p)) * 0.5;
    double extension = 0;
    for (ChannelPoint const* x = a->next();; x = x->next()) {
      extension = std::max(extension, m.distance(*x));
      if (x == p) break;
    }
    sum += extension;
    ++count;
  });
  return count > 0 ? sum / count : 0;
}

// ---------------------------------------------------------------------------------------------
// The read-outs' view: the perturbation measured on a copy

std::unique_ptr<Channel> Channel::perturbed_copy() const
{
  auto copy = std::make_unique<Channel>(_mc, *this, true);
  // The scalars' copy shares the well list: the copy holds none, so that its resampling never
  // reaches a well (its points, copies, are linked to none). Its resampling messages are not
  // this channel's.
  copy->_wells.clear();
  copy->_tracer = nullptr;
  copy->compute_velocity_perturbation();
  return copy;
}

Channel const& Channel::as_measured(std::unique_ptr<Channel>& scratch) const
{
  scratch.reset();
  if (perturbation_current()) return *this;
  scratch = perturbed_copy();
  return *scratch;
}

double Channel::measured_mean_velocity_perturbation() const
{
  if (perturbation_current()) return _mean_u1;
  return perturbed_copy()->_mean_u1;
}

double Channel::mean_velocity_perturbation() { return measured_mean_velocity_perturbation(); }

// ---------------------------------------------------------------------------------------------
// Bounding box

void Channel::get_bounding_box(Point2D& min, Point2D& max) const
{
  min = _bbox_min;
  max = _bbox_max;
}

// ---------------------------------------------------------------------------------------------
// Check and trace

bool Channel::check_centerline(std::string& message) const
{
  bool ok = _hmean < max_sane_depth;
  int errors = 0;
  const double dmin = short_spacing * _hw;
  const double dmax = long_spacing * _hw;
  std::ostringstream report;
  // One entry: "  Point #i and #i+1 <what>: d<sign>limit" and the two points.
  auto entry = [&report](int i, ChannelPoint const* p1, ChannelPoint const* p2, char const* what,
                         double d, char const* sign, double limit) {
    report << "  Point #" << i << " and #" << i + 1 << what << d << sign << limit << "\n"
           << "    P1 : " << p1->get_abscissa() << "," << p1->get_ordinate() << "\n"
           << "    P2 : " << p2->get_abscissa() << "," << p2->get_ordinate() << "\n";
  };
  int i = 1;
  for (ChannelPoint const* p1 = _first; p1 != nullptr && p1->next() != nullptr;
       p1 = p1->next(), ++i) {
    ChannelPoint const* p2 = p1->next();
    const double d = p1->distance2D(*p2);
    if (d < dmin) {
      entry(i, p1, p2, " too close: ", d, "<", dmin);
      ++errors;
    }
    if (d > dmax) {
      entry(i, p1, p2, " too far: ", d, ">", dmax);
      ++errors;
      if (d >= max_sane_gap) ok = false;
    }
  }
  const std::string text = report.str();
  if (text.empty()) {
    message.clear();
  } else {
    std::ostringstream os;
    os << "Errors detected while checking centerline: " << errors << "\n" << text;
    message = os.str();
  }
  return ok;
}

std::string Channel::trace(std::string const& name, bool all) const
{
  std::ostringstream os;
  if (name.empty())
    os << "  Trace Channel:\n";
  else
    os << "  Trace Channel (" << name << "):\n";
  os << "    Half-width: " << _hw << "\n"
     << "    Slope: " << _slope << "\n"
     << "    Initial Mean depth: " << _hmean0 << "\n"
     << "    Initial flow: " << _discharge << "\n"
     << "    Initial velocity is: " << _u0 << "\n"
     << "    Friction coefficient is: " << _cf << "\n"
     << "    Current Mean depth: " << _hmean << "\n"
     << "    Current Mean flow velocity: " << _u << "\n";
  // Every point but the last, only the first and last trace_margin ones unless all; then the
  // last point, always.
  const int n = _nb_points;
  int i = 0;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next(), ++i)
    if (p == _last || all || i < trace_margin || i > n - trace_margin)
      os << "    [" << std::setw(4) << i << "] " << p->get_string_descr() << "\n";
  std::string message;
  check_centerline(message);
  os << message << "\n";
  return os.str();
}
