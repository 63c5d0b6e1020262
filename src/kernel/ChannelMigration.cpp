// One time step of the centerline: the elevations smoothed, every point moved along its normal by
// its velocity perturbation, the erodibility of the bank it moves toward and the factor of a
// conditioning well; and, with wells, the links between wells and points that give those
// factors: each well linked to its nearest point, one well kept per half-loop, its factor spread
// over the half-loop so that a well attracts or repels a bend as a whole.
//
// Notation (m, s, relative frame):
//   P, N      a point and its unit normal (left of the downstream direction);
//   u1        P's velocity perturbation (m/s), positive toward the left bank;
//   hw        the half-width; E the bank's erodibility (m per s per m/s, i.e. per m of
//             perturbation); F the well factor (1 neutral, > 1 attraction, < 1 repulsion);
//   dt        the time step (s);
//   a × b     a.x·b.y − a.y·b.x.
#include "Channel.hpp"

#include "Domain.hpp"
#include "Invariant.hpp"
#include "Vector2D.hpp"
#include "Well.hpp"

namespace {

// Statuses a well gives a point: no effect, attraction, repulsion.
constexpr int status_none = 0;
constexpr int status_attraction = 1;
constexpr int status_repulsion = 2;

// +1 for a perturbation of 0 or more, −1 below.
double perturbation_sign(double u1) { return u1 >= 0 ? 1.0 : -1.0; }

// The move of P over dt: (u1·E·F·dt)·N, the bank being P + hw·N for u1 ≥ 0, else P − hw·N.
void move_point(ChannelPoint& p, Domain const& dom, double hw, double dt)
{
  const double u1 = p.getFlowU1();
  const Vector2D n = p.normal();
  const bool left = u1 >= 0;
  const Point2D bank = left ? Point2D(p) + n * hw : Point2D(p) - n * hw;
  const Vector2D dir = left ? n : Vector2D(-n);
  const double e = p.find_erodibility(dom, bank, dir, p.getFlowHmax());
  // A stored factor acts only while a well gives the point a status.
  const int status = p.status();
  const double f =
      (status == status_attraction || status == status_repulsion) ? p.well_factor() : 1.0;
  const double step = u1 * e * f * dt;
  p.set_abscissa(p.get_abscissa() + step * n.get_abscissa());
  p.set_ordinate(p.get_ordinate() + step * n.get_ordinate());
}

}  // namespace

void Channel::migrate(Domain const& dom, double dt)
{
  smooth_elevations();
  migrate_all_points(dom, dt);
}

void Channel::migrate_conditioning(Domain const& dom, double dt)
{
  // Last step's links are forgotten first, so that no point names a well that moved on.
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) p->reset_status();
  smooth_elevations();
  project_wells(dom);
  keep_one_well_by_meander();
  propagate_status();
  migrate_all_points(dom, dt);
}

void Channel::smooth_elevations()
{
  QV_ASSERT_AT(_first != nullptr, "_first != NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_last != nullptr, "_last != NULL", invariant_file, __LINE__);
  QV_ASSERT_AT(_first != _last, "_first != _last", invariant_file, __LINE__);
  _first->smooth_elevations(_last);
}

void Channel::migrate_all_points(Domain const& dom, double dt)
{
  // Each point reads only its own position, normal, flow and elevation: the order is free. The
  // bounding box grows in the same walk (as update_bounding_box would in a second one).
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    move_point(*p, dom, _hw, dt);
    grow_bounding_box(*p);
  }
  stale_caches();
}

void Channel::migrate_free(double dt)
{
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    // u1·dt along N.
    const double step = p->getFlowU1() * dt;
    p->set_abscissa(p->get_abscissa() + step * p->normal().get_abscissa());
    p->set_ordinate(p->get_ordinate() + step * p->normal().get_ordinate());
    grow_bounding_box(*p);
  }
  stale_caches();
}

void Channel::project_wells(Domain const& dom)
{
  const double fx = dom.cos_flow();
  const double fy = dom.sin_flow();
  for (Well* w : _wells) {
    w->channel_point(nullptr);
    if (_first == nullptr) continue;  // no point to link
    Point2D const& p = w->_pos_rel;
    // The nearest point by the anisotropic distance; a tie keeps the upstream point.
    ChannelPoint* best = _first;
    double d_best = best->get_distance_von_mises(p, fx, fy);
    for (ChannelPoint* q = _first->next(); q != nullptr; q = q->next()) {
      const double d = q->get_distance_von_mises(p, fx, fy);
      if (d < d_best) {
        d_best = d;
        best = q;
      }
    }
    // v the local downstream direction; a lone point has none and links whatever its side.
    Point2D v(0, 0);
    if (best->prev() != nullptr)
      v = Point2D(*best) - Point2D(*best->prev());
    else if (best->next() != nullptr)
      v = Point2D(*best->next()) - Point2D(*best);
    // (v × (p − P))·u1 ≥ 0: the well lies on the side P migrates toward (left for u1 > 0), on
    // the centerline, or P does not migrate.
    if (v.vectorial(p - Point2D(*best)) * best->getFlowU1() >= 0) w->channel_point(best);
  }
}

void Channel::keep_one_well_by_meander()
{
  if (_first == nullptr) return;
  double s = _first->getFlowU1() < 0 ? -1.0 : 1.0;
  ChannelPoint* kept = nullptr;
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    // A change of sign starts a new half-loop; a u1 of 0 stays in the current one.
    if (p->getFlowU1() * s < 0) {
      kept = nullptr;
      s = -s;
    }
    if (p->well() == nullptr) continue;
    if (kept == nullptr) {
      kept = p;
      continue;
    }
    bool replaces = false;
    if (p->status() == status_attraction)
      replaces = kept->status() == status_attraction && p->well_factor() > kept->well_factor();
    else if (p->status() == status_repulsion)
      replaces = kept->well_factor() > p->well_factor();
    if (replaces) {
      kept->reset_status();
      kept = p;
    } else {
      p->reset_status();
    }
  }
}

void Channel::propagate_status()
{
  ChannelPoint* p = _first;
  while (p != nullptr) {
    if (p->status() == status_none) {
      p = p->next();
      continue;
    }
    const double s = perturbation_sign(p->getFlowU1());
    const int status = p->status();
    const double factor = p->well_factor();
    for (ChannelPoint* q = p->prev(); q != nullptr && q->getFlowU1() * s > 0; q = q->prev()) {
      q->status(status);
      q->well_factor(factor);
    }
    // Downstream up to the first point of the next half-loop, where the pass resumes.
    ChannelPoint* q = p->next();
    while (q != nullptr && q->getFlowU1() * s > 0) {
      q->status(status);
      q->well_factor(factor);
      q = q->next();
    }
    p = q;
  }
}
