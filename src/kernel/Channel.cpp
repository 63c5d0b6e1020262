// The channel centerline: construction and destruction, the operations on the point list
// (copy, adoption, deletion of runs, splitting and joining), the well list and the small
// queries. The geometry and resampling (ChannelGeometry.cpp), the curvature and velocity
// perturbation (ChannelPerturbation.cpp), the sections (ChannelSections.cpp), the metrics
// (ChannelMetrics.cpp), the migration (ChannelMigration.cpp), the deposits (ChannelDeposits.cpp),
// the abandonment (ChannelAbandon.cpp), the lowering and tectonics (ChannelLowering.cpp) and the
// read-outs (ChannelReadouts.cpp) are further operations of the class in topic files of their
// own.
//
// Notation: P0, P1 the first point and its successor, Pn, Pm the last point and its predecessor;
// d = (dx, dy) the unit flow direction; positions in m (relative frame).
#include "Channel.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "Well.hpp"
#include "iParameters.hpp"

namespace {

// Step along a segment beyond which an end point is not moved onto its limit line (in segment
// lengths): a longer step would move the point past its neighbour.
constexpr double max_end_step = 1.5;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

Channel::Channel(MeanderCalculator const* mc)
    : _hw(0), _wavelength(0), _cf(0), _u(0), _hmean(0), _slope(0), _discharge(0), _hmean0(0),
      _u0(0), _birth(0), _mean_u1(QV_MAX_REAL_VALUE), _seg_length(QV_MAX_REAL_VALUE),
      _seg_count(QV_MAX_INT_VALUE), _first(nullptr), _last(nullptr), _nb_points(0),
      _bbox_min(QV_MAX_REAL_VALUE, QV_MAX_REAL_VALUE),
      _bbox_max(QV_MIN_REAL_VALUE, QV_MIN_REAL_VALUE), _zmin(QV_MAX_REAL_VALUE),
      _zmax(QV_MIN_REAL_VALUE), _wells(), _mc(mc), _tracer(nullptr), _quartic()
{
  QV_ASSERT_AT(mc != nullptr, "mc != NULL", invariant_file, __LINE__);
  _tracer = mc->tracer();
}

Channel::Channel(MeanderCalculator const* mc, Channel const& model, bool copy) : Channel(mc)
{
  copy_scalars(model);
  if (!copy) return;
  try {
    init_path(model._first, true);
  } catch (...) {
    delete_path();  // the destructor does not run for a failed construction
    throw;
  }
}

Channel::Channel(MeanderCalculator const* mc, Channel const& model, ChannelPoint* cp)
    : Channel(mc)
{
  QV_ASSERT_AT(cp != nullptr, "cp != NULL", invariant_file, __LINE__);
  copy_scalars(model);
  init_path(cp, false);
}

Channel::Channel(MeanderCalculator const* mc, std::vector<Point3D> const& v) : Channel(mc)
{
  QV_ASSERT_AT(v.size() > 1, "v.size() > 1", invariant_file, __LINE__);
  build_points(v, width());
}

Channel::Channel(MeanderCalculator const* mc, Channel const& model,
                 std::vector<Point3D> const& v)
    : Channel(mc)
{
  QV_ASSERT_AT(v.size() > 1, "v.size() > 1", invariant_file, __LINE__);
  copy_scalars(model);
  build_points(v, width());
}

Channel::~Channel() { delete_path(); }

void Channel::copy_scalars(Channel const& model)
{
  _hw = model._hw;
  _wavelength = model._wavelength;
  _cf = model._cf;
  _u = model._u;
  _hmean = model._hmean;
  _slope = model._slope;
  _discharge = model._discharge;
  _hmean0 = model._hmean0;
  _u0 = model._u0;
  _birth = model._birth;
  _mean_u1 = model._mean_u1;
  _seg_length = model._seg_length;
  _seg_count = model._seg_count;
  _wells = model._wells;
  _quartic = model._quartic;
}

void Channel::build_points(std::vector<Point3D> const& v, double width)
{
  const std::vector<double> vols = _mc->params()->getSedVolumes();
  try {
    for (Point3D const& p : v) {
      ChannelPoint* cp = new ChannelPoint(_mc, vols, width, p, _last, nullptr);
      if (_first == nullptr) _first = cp;
      _last = cp;
      ++_nb_points;
    }
  } catch (...) {
    delete_path();  // called from constructors: the destructor would not run
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Point list

void Channel::init_path(ChannelPoint* cp, bool copy)
{
  QV_ASSERT_AT(_first == nullptr, "_first == NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_last == nullptr, "_last == NULL", invariant_file, __LINE__);
  _nb_points = 0;
  if (cp == nullptr) return;
  if (!copy) {
    _first = cp;
    _nb_points = chain_length(cp, _last);
    return;
  }
  // The list stays whole after each copy: a failure leaves the copies made so far.
  for (ChannelPoint const* p = cp; p != nullptr; p = p->next()) {
    ChannelPoint* copied = new ChannelPoint(_mc, *p, _last, nullptr);
    if (_first == nullptr) _first = copied;
    _last = copied;
    ++_nb_points;
  }
}

void Channel::delete_path()
{
  ChannelPoint* p = _first;
  while (p != nullptr) {
    ChannelPoint* next = p->next();
    delete p;
    p = next;
  }
  _first = nullptr;
  _last = nullptr;
  _nb_points = 0;
}

void Channel::set_new_path(ChannelPoint* cp)
{
  // Copying from a point of this channel would read the points just deleted.
  QV_ASSERT_AT(cp == nullptr || index(cp) == 0, "index(cp) == 0", invariant_file, __LINE__);
  delete_path();
  init_path(cp, true);
}

void Channel::require_run(ChannelPoint const* a, ChannelPoint const* b) const
{
  // A run that b does not end, or that starts outside this channel, would be walked off the
  // list or cut out of another one.
  QV_ASSERT_AT(index(a, b) != 0, "index(a, b) != 0", invariant_file, __LINE__);
  QV_ASSERT_AT(index(a) != 0, "index(a) != 0", invariant_file, __LINE__);
}

void Channel::delete_between(ChannelPoint* a, ChannelPoint* b)
{
  require_run(a, b);
  ChannelPoint* before = a->prev();
  ChannelPoint* after = b->next();
  if (before != nullptr)
    before->set_next(after);
  else
    _first = after;
  if (after != nullptr)
    after->set_prev(before);
  else
    _last = before;
  for (ChannelPoint* p = a;;) {
    ChannelPoint* next = p->next();
    const bool end = p == b;
    delete p;
    --_nb_points;
    if (end) break;
    p = next;
  }
}

void Channel::delete_from(ChannelPoint* a) { delete_between(a, _last); }

int Channel::index(ChannelPoint const* cp) const
{
  if (cp == nullptr) return 0;
  return index(_first, cp);
}

int Channel::index(ChannelPoint const* a, ChannelPoint const* b) const
{
  if (b == nullptr) return 0;
  int rank = 1;
  for (ChannelPoint const* p = a; p != nullptr; p = p->next(), ++rank)
    if (p == b) return rank;
  return 0;
}

Channel* Channel::divide(ChannelPoint* cp)
{
  const int idx = index(cp);
  QV_ASSERT_AT(idx != 0, "idx != 0", invariant_file, __LINE__);
  if (cp == _first) return this;
  Channel* tail = new Channel(_mc, *this, false);
  ChannelPoint* head_last = cp->prev();
  tail->_first = cp;
  tail->_last = _last;
  tail->_nb_points = _nb_points - idx + 1;
  cp->set_prev(nullptr);
  head_last->set_next(nullptr);
  _last = head_last;
  _nb_points = idx - 1;
  return tail;
}

void Channel::append(Channel* other)
{
  ChannelPoint* first = nullptr;
  ChannelPoint* last = nullptr;
  const int count = take_points(other, first, last);
  if (count > 0) link_after_last(first, last, count);
}

void Channel::append(ChannelPoint* cp)
{
  if (cp == nullptr) return;
  ChannelPoint* chain_last = nullptr;
  const int length = chain_length(cp, chain_last);
  link_after_last(cp, chain_last, length);
}

void Channel::prepend(Channel* other)
{
  ChannelPoint* first = nullptr;
  ChannelPoint* last = nullptr;
  const int count = take_points(other, first, last);
  if (count > 0) link_before_first(first, last, count);
}

void Channel::prepend(ChannelPoint* cp)
{
  if (cp == nullptr) return;
  ChannelPoint* chain_last = nullptr;
  const int length = chain_length(cp, chain_last);
  link_before_first(cp, chain_last, length);
}

int Channel::take_points(Channel* other, ChannelPoint*& first, ChannelPoint*& last)
{
  if (other == nullptr || other == this || other->_first == nullptr) return 0;
  first = other->_first;
  last = other->_last;
  const int count = other->_nb_points;
  other->_first = nullptr;
  other->_last = nullptr;
  other->_nb_points = 0;
  return count;
}

void Channel::link_after_last(ChannelPoint* first, ChannelPoint* last, int count)
{
  first->set_prev(_last);
  if (_last != nullptr)
    _last->set_next(first);
  else
    _first = first;
  _last = last;
  _nb_points += count;
}

void Channel::link_before_first(ChannelPoint* first, ChannelPoint* last, int count)
{
  first->set_prev(nullptr);
  last->set_next(_first);
  if (_first != nullptr)
    _first->set_prev(last);
  else
    _last = last;
  _first = first;
  _nb_points += count;
}

int Channel::chain_length(ChannelPoint* cp, ChannelPoint*& last)
{
  int length = 0;
  last = nullptr;
  for (ChannelPoint* p = cp; p != nullptr; p = p->next()) {
    last = p;
    ++length;
  }
  return length;
}

void Channel::shift_elevation(double const& dz)
{
  for (ChannelPoint* p = _first; p != nullptr; p = p->next())
    p->set_elevation(p->get_elevation() + dz);
  _zmin += dz;
  _zmax += dz;
}

ChannelPoint* Channel::next_point(ChannelPoint const* cp) const
{
  return cp != nullptr ? cp->next() : nullptr;
}

ChannelPoint* Channel::previous_point(ChannelPoint const* cp) const
{
  return cp != nullptr ? cp->prev() : nullptr;
}

Point2D Channel::left_bank_2D(ChannelPoint const* cp) const
{
  // The normal points to the left of the downstream direction.
  return Point2D(*cp) + cp->normal() * _hw;
}

Point2D Channel::right_bank_2D(ChannelPoint const* cp) const
{
  return Point2D(*cp) - cp->normal() * _hw;
}

// ---------------------------------------------------------------------------------------------
// Wells

void Channel::add_well(Well* w)
{
  QV_ASSERT_AT(w != nullptr, "w != NULL", invariant_file, __LINE__);
  _wells.push_back(w);
  for (std::unique_ptr<Well> const& child : w->children()) _wells.push_back(child.get());
}

void Channel::erase_well(Well* w)
{
  auto it = std::find(_wells.begin(), _wells.end(), w);
  if (it != _wells.end()) _wells.erase(it);
}

void Channel::clear_wells() { _wells.clear(); }

void Channel::update_well_config()
{
  iParameters const* params = _mc->params();
  const double max_depth = params->getParamDouble(KEY_CHNL_MAX_DEPTH);
  const double width = params->getParamDouble(KEY_CHNL_WIDTH);
  const double levee_width = params->getParamDouble(KEY_AG_LV_WIDTH);
  const double influence = params->getCondMigWellsFactor() * width;
  for (Well* w : _wells) w->channel_update(max_depth, width, levee_width, influence);
}

// ---------------------------------------------------------------------------------------------
// Queries

void Channel::abs_elevation_to_ep(double const& ep, std::list<AbsElevationInfo>& out) const
{
  out.clear();
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    const double z = p->get_elevation();
    out.emplace_back(z, std::abs(z - ep), p);
  }
}

double Channel::mean_elevation() const
{
  double sum = 0;
  int n = 0;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next(), ++n) sum += p->get_elevation();
  return n > 0 ? sum / n : QV_MAX_REAL_VALUE;  // no point, no mean
}

double Channel::mean_maximum_flow_depth() const
{
  double sum = 0;
  int n = 0;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next(), ++n) sum += p->getFlowHmax();
  return n > 0 ? sum / n : QV_MAX_REAL_VALUE;
}

bool Channel::constrain_extremities(Point2D inlet, Point2D outlet, double dx, double dy)
{
  const Point2D d(dx, dy);
  bool deleted = false;
  // Upstream end, while the channel holds two points.
  if (_first != nullptr && _first->next() != nullptr) {
    ChannelPoint* p0 = _first;
    ChannelPoint* p1 = p0->next();
    const Point2D segment = Point2D(*p1) - Point2D(*p0);
    const double s0 = (Point2D(*p0) - inlet).scalar(d);
    if (s0 >= 0) {
      // On or past the limit: P0 slides along P0→P1 onto the line, t = ((inlet − P0)·d)/((P1 −
      // P0)·d).
      const double t = (inlet - Point2D(*p0)).scalar(d) / std::max(QV_EPSILON, segment.scalar(d));
      if (std::abs(t) < max_end_step) {
        p0->set_abscissa(p0->get_abscissa() + t * segment.get_abscissa());
        p0->set_ordinate(p0->get_ordinate() + t * segment.get_ordinate());
      }
    } else if (s0 < 0 && (Point2D(*p1) - inlet).scalar(d) < 0) {
      // Both upstream of the limit: P0 goes.
      _first = p1;
      p1->set_prev(nullptr);
      delete p0;
      --_nb_points;
      deleted = true;
    }
  }
  // Downstream end, likewise.
  if (_last != nullptr && _last->prev() != nullptr) {
    ChannelPoint* pn = _last;
    ChannelPoint* pm = pn->prev();
    const Point2D segment = Point2D(*pn) - Point2D(*pm);
    const double sn = (Point2D(*pn) - outlet).scalar(d);
    if (sn <= 0) {
      // Not past the limit: Pn = Pm + t·(Pn − Pm) on the line, t = ((outlet − Pm)·d)/((Pn − Pm)·d).
      const double t = (outlet - Point2D(*pm)).scalar(d) / std::max(QV_EPSILON, segment.scalar(d));
      if (std::abs(t) < max_end_step) {
        pn->set_abscissa(pm->get_abscissa() + t * segment.get_abscissa());
        pn->set_ordinate(pm->get_ordinate() + t * segment.get_ordinate());
      }
    } else if (sn > 0 && (Point2D(*pm) - outlet).scalar(d) > 0) {
      _last = pm;
      pm->set_next(nullptr);
      delete pn;
      --_nb_points;
      deleted = true;
    }
  }
  return deleted;
}

void Channel::put_route_on_grid(Grid2D<ChannelPoint*>& grid) const
{
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    int i = 0;
    int j = 0;
    if (p->get_grid_indices(grid, i, j)) grid.getObject(i, j) = p;
  }
}

void Channel::calculate_y_bounds(double& ymin, double& ymax) const
{
  ymin = QV_MAX_REAL_VALUE;
  ymax = QV_MIN_REAL_VALUE;
  if (_first == nullptr) return;  // no point: the empty range, not widened
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    ymin = std::min(ymin, p->get_ordinate());
    ymax = std::max(ymax, p->get_ordinate());
  }
  ymin -= _hw;
  ymax += _hw;
}
