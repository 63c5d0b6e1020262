// Read-outs of the centerline: the points by index, their velocity perturbations and positions,
// the bank outlines and section meshes, vertical profiles along a line, the nearest points of
// queries and the local extrema of the velocity perturbation (where levee breaches are sought).
//
// Notation (m, relative frame): P a point, N its unit normal (left of the downstream
// direction), hw the half-width, z an elevation; u1 a velocity perturbation (m/s).
#include "Channel.hpp"

#include <algorithm>

#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvMath.hpp"

iChannelPoint* Channel::get_point(int idx) const
{
  const int nb_cp = number_of_points();
  ChannelPoint* p = nullptr;
  if (idx >= 0) {
    QV_ASSERT_AT(idx < nb_cp, "idx < nb_cp", invariant_file, __LINE__);
    p = _first;
    for (int k = 0; k < idx; ++k) p = p->next();
  } else {
    // −1 is the last point.
    QV_ASSERT_AT(-idx <= nb_cp, "-idx <= nb_cp", invariant_file, __LINE__);
    p = _last;
    for (int k = 0; k < -idx - 1; ++k) p = p->prev();
  }
  return p;
}

void Channel::velocity_perturbations(std::vector<double>& u) const
{
  u.clear();
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) u.push_back(p->getFlowU1());
}

void Channel::vertices(std::vector<double>& xy) const
{
  xy.clear();
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    xy.push_back(p->get_abscissa());
    xy.push_back(p->get_ordinate());
  }
}

void Channel::border_vertices_2D(std::vector<Point2D>& banks) const
{
  banks.clear();
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    banks.push_back(left_bank_2D(p));
    banks.push_back(right_bank_2D(p));
  }
}

void Channel::border_vertices_2D(std::vector<double>& banks) const
{
  banks.clear();
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    for (Point2D const& q : {left_bank_2D(p), right_bank_2D(p)}) {
      banks.push_back(q.get_abscissa());
      banks.push_back(q.get_ordinate());
    }
  }
}

void Channel::border_vertices_3D(int n, std::vector<double>& mesh, double scale) const
{
  mesh.clear();
  // Samples n − 1 steps apart across the section: fewer than two have no step.
  if (n < 2) return;
  const double step = 2 * _hw / (n - 1);
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    const Point2D right = right_bank_2D(p);
    const double h = p->getHmean() < 0 ? mean_depth() : p->getHmean();
    for (int k = 0; k < n; ++k) {
      // Q_k = right bank + k·step·N, at d = k·step − hw from the centerline.
      const Point2D q = right + p->normal() * (k * step);
      const double depth = _mc->parabolic_cross_section_depth(k * step - _hw, width(), h);
      mesh.push_back(q.get_abscissa());
      mesh.push_back(q.get_ordinate());
      mesh.push_back((p->get_elevation() - depth) * scale);
    }
  }
}

void Channel::section_vertices_2D(Point2D const& A, Point2D const& B, int n,
                                  std::vector<double>& profile, double scale, double shift) const
{
  profile.clear();
  if (n < 2 || _first == nullptr) return;  // no step, or no channel to cut
  const Point2D step = (B - A) / (n - 1);
  for (int k = 0; k < n; ++k) {
    const Point2D q = A + step * k;
    // K the nearest point (the earlier of equal ones).
    ChannelPoint const* nearest = _first;
    double d_nearest = q.distance(*_first);
    for (ChannelPoint const* p = _first->next(); p != nullptr; p = p->next()) {
      const double d = q.distance(*p);
      if (d < d_nearest) {
        d_nearest = d;
        nearest = p;
      }
    }
    // The segment ending at K, or the one after K when q lies beyond K; (K, K) at the first.
    ChannelPoint const* e1 = nearest;
    ChannelPoint const* e2 = nearest;
    double t = 0;
    if (nearest->prev() != nullptr) {
      e1 = nearest->prev();
      t = norm_proj_new(q, e1, e2);
      if (t > 1 && nearest->next() != nullptr) {
        e1 = nearest;
        e2 = nearest->next();
        t = norm_proj_new(q, e1, e2);
      }
    }
    t = std::clamp(t, 0.0, 1.0);
    const Point2D r = Point2D(*e1) * (1 - t) + Point2D(*e2) * t;
    const double zc = qv_lerp(e1->get_elevation(), e2->get_elevation(), t);
    const double depth =
        _mc->parabolic_cross_section_depth(r.distance(q), width(), mean_depth());
    profile.push_back(q.get_abscissa());
    profile.push_back(q.get_ordinate());
    profile.push_back((zc + shift) * scale);
    profile.push_back((zc + shift - depth) * scale);
  }
}

void Channel::find_nearest(std::vector<Point2D> const& queries,
                           std::vector<std::pair<double, ChannelPoint const*>>& nearest) const
{
  const std::size_t count = std::min(queries.size(), nearest.size());
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    for (std::size_t k = 0; k < count; ++k) {
      const double d = queries[k].distance(*p);
      if (d < nearest[k].first) nearest[k] = {d, p};
    }
  }
}

void Channel::maximum_velocity_perturbation_loci(
    std::list<std::pair<double, ChannelPoint*>>& loci)
{
  loci.clear();
  if (_first == nullptr) return;
  for (ChannelPoint* p = _first->next(); p != nullptr && p != _last; p = p->next()) {
    // A strict extremum: u − u(prev) and u − u(next) of one sign, neither zero.
    const double u = p->getFlowU1();
    if ((u - p->prev()->getFlowU1()) * (u - p->next()->getFlowU1()) > 0) loci.emplace_back(u, p);
  }
}
