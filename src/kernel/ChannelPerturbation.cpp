// What drives the channel's migration: the signed curvature of every point, the bank velocity
// perturbation u1 integrated along the centerline, and the refresh of depth and velocity from
// the channel's sinuosity (over the whole channel, or around each point).
//
// Notation (m, s, relative frame):
//   κ          signed curvature (1/m): −1/r on a bend turning left (counter-clockwise) going
//              downstream, +1/r on one turning right, r the radius of the circle through three
//              points;
//   u1         bank velocity perturbation (m/s), positive toward the left bank;
//   ds         plan length of the segment ending at a point;
//   p1..p4     a point's flow coefficients of p1·du1/ds + p2·u1 = p3·dκ/ds + p4·κ (p1 the
//              reference velocity);
//   S, Sd      the sinuosity measured and the system's default one;
//   a × b      a.x·b.y − a.y·b.x.
#include "Channel.hpp"

#include <cmath>
#include <sstream>

#include "Domain.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "iParameters.hpp"

namespace {

// The ratio p2·ds/p1 above which the step 1 − p2·ds/p1 amplifies the perturbation (below −1).
constexpr double amplifying_step = 2.0;

// +1 for a curvature of 0 or more, −1 below (a NaN counts as negative).
double curvature_sign(double k) { return k < 0 ? -1.0 : 1.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Curvature and velocity perturbation

void Channel::compute_velocity_perturbation()
{
  require_three_points();
  QV_ASSERT_AT(_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE,
               "_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE",
               invariant_file, __LINE__);
  discretization();
  // The curvatures need two neighbours.
  require_resampled_points();
  curvatures(_mc->params()->curvaturePointsNumber());
  velocity_perturbations();
}

void Channel::curvatures(int k)
{
  require_three_points();
  // Cursors P, Q, R: Q the point computed, P and R up to k points away on either side; i the
  // current spacing. The spacing grows by one per point from the upstream end up to k (R moves
  // two steps while P stays), holds at k (all move one step), and shrinks once R has reached
  // the last point (P moves while R stays). With n ≥ 2k + 1 points, point j uses j ± min(j,
  // n − 1 − j, k); on shorter channels the walk itself defines the points used.
  ChannelPoint* p = _first;
  ChannelPoint* q = p->next();
  ChannelPoint* r = q->next();
  int i = 1;
  while (q != _last) {
    // Circle through P, Q, R: cr = (Q − P) × (R − Q); with qX = |X|², the centre
    // O = ((qP(Qy − Ry) + qQ(Ry − Py) + qR(Py − Qy)) / (2cr),
    //      −(qP(Qx − Rx) + qQ(Rx − Px) + qR(Px − Qx)) / (2cr)), r = |Q − O|.
    const double px = p->get_abscissa();
    const double py = p->get_ordinate();
    const double qx = q->get_abscissa();
    const double qy = q->get_ordinate();
    const double rx = r->get_abscissa();
    const double ry = r->get_ordinate();
    const double cr = (qx - px) * (ry - qy) - (qy - py) * (rx - qx);
    double curvature = 0;
    if (!(std::abs(cr) < QV_EPSILON)) {
      const double qp = px * px + py * py;
      const double qq = qx * qx + qy * qy;
      const double qr = rx * rx + ry * ry;
      const double ox = (qp * (qy - ry) + qq * (ry - py) + qr * (py - qy)) / (2 * cr);
      const double oy = -(qp * (qx - rx) + qq * (rx - px) + qr * (px - qx)) / (2 * cr);
      const double lr = std::sqrt((qx - ox) * (qx - ox) + (qy - oy) * (qy - oy));
      QV_ASSERT_AT(lr > 0., "lr > 0.", invariant_file, __LINE__);
      curvature = cr > 0 ? -1 / lr : 1 / lr;
    }
    q->curvature(curvature);
    if (i == k) p = p->next();
    if (r == _last) {
      p = p->next();
      q = q->next();
    } else {
      q = q->next();
      r = r->next();
      if (i < k) {
        if (r != _last) r = r->next();
        ++i;
      }
    }
  }
  // The ends, extrapolated: κ(end) = 1.9·κ(neighbour) − κ(next neighbour).
  ChannelPoint* before_last = _last->prev();
  _last->curvature(end_extrapolation * before_last->curvature() -
                   before_last->prev()->curvature());
  ChannelPoint* second = _first->next();
  _first->curvature(end_extrapolation * second->curvature() - second->next()->curvature());
  // The meander segments follow the signs of the curvatures.
  stale_segments();
}

void Channel::velocity_perturbations()
{
  require_three_points();
  // Upstream boundary: the first point F inherits the u1 that the last but one point Lp held
  // after the previous pass, with the sign sF·sLp of both curvatures unless κ(F) is below a
  // fifth of κ(Lp) in size.
  ChannelPoint* first = _first;
  ChannelPoint const* before_last = _last->prev();
  const double k_first = first->curvature();
  const double k_before_last = before_last->curvature();
  const double u1_before_last = before_last->flow().u1();
  double u1 = u1_before_last;
  if (upstream_sign_share * std::abs(k_before_last) <= std::abs(k_first))
    u1 = curvature_sign(k_before_last) * curvature_sign(k_first) * u1_before_last;
  first->flow().u1(u1);
  double sum = std::abs(u1);

  // Explicit upwind step of p1·du1/ds + p2·u1 = p3·dκ/ds + p4·κ from the previous point:
  // u1 = (p3·κ + (ds·p4 − p3)·κprev + (p1 − p2·ds)·u1prev) / p1.
  double k_prev = k_first;
  int rank = 1;
  for (ChannelPoint* p = first->next(); p != nullptr; p = p->next()) {
    ++rank;
    Flow& flow = p->flow();
    const double p1 = flow.p1();
    // 0 for a flow never initialised (or a reference velocity of 0): the step divides by it.
    QV_ASSERT_AT(p1 > 0. && std::isfinite(p1), "p1 > 0.", invariant_file, __LINE__);
    const double k = p->curvature();
    const double ds = p->ds();
    u1 = (flow.p3() * k + (ds * flow.p4() - flow.p3()) * k_prev + (p1 - flow.p2() * ds) * u1) /
         p1;
    // A perturbation however large is the flow's own (a steep slope against a low friction
    // drives it over a thousand times the flow's velocity); one that is no longer a finite
    // number cannot move the points: stopped before it is stored.
    if (!std::isfinite(u1)) refuse_perturbation(*p, rank);
    flow.u1(u1);
    sum += std::abs(u1);
    k_prev = k;
  }
  _mean_u1 = sum / _nb_points;
}

Channel::StepGrowth Channel::step_growth(ChannelPoint const* last) const
{
  // p2/p1 = 2·cf/he: twice the friction over the flow's effective depth (1/m); a point whose
  // flow was never initialised (p1 = 0) has no step.
  StepGrowth growth;
  int rank = 1;
  for (ChannelPoint const* p = _first != nullptr ? _first->next() : nullptr; p != nullptr;
       p = p->next()) {
    ++rank;
    ++growth.steps;
    Flow const& flow = p->flow();
    if (flow.p1() > 0) {
      const double rate = flow.p2() / flow.p1() / 2;
      const double ratio = 2 * rate * p->ds();
      if (ratio > amplifying_step) ++growth.amplifying;
      if (ratio > growth.ratio) {
        growth.ratio = ratio;
        growth.rate = rate;
        growth.ds = p->ds();
        growth.rank = rank;
      }
    }
    if (p == last) break;
  }
  return growth;
}

std::string Channel::step_growth_text(StepGrowth const& growth, char const* steps)
{
  std::ostringstream text;
  text << "it grows from point to point where twice the friction over the flow's depth times "
          "the spacing exceeds 2: at "
       << growth.amplifying << " of the " << growth.steps << " steps " << steps << ", at most 2 x "
       << real_with_digits(growth.rate) << " /m x " << real_with_digits(growth.ds)
       << " m = " << real_with_digits(growth.ratio) << " at point " << growth.rank;
  return text.str();
}

void Channel::refuse_perturbation(ChannelPoint const& p, int rank) const
{
  // The previous point's u1 is finite (stored by this pass, or the boundary's from the last
  // one). The step multiplies it by 1 − p2·ds/p1, which lies in [−1, 1] while p2·ds/p1 is at
  // most 2: then only the bends' forcing, (p3·κ + (ds·p4 − p3)·κprev)/p1, can take it beyond the
  // largest number.
  ChannelPoint const* before = p.prev();
  const StepGrowth growth = step_growth(&p);
  std::ostringstream text;
  text << "velocity perturbation at point " << rank << " of " << _nb_points
       << ": no longer a finite number, after " << real_with_digits(before->flow().u1())
       << " m/s at point " << rank - 1 << "; ";
  if (growth.amplifying > 0) {
    text << step_growth_text(growth, "up to here") << "; driven by "
         << channel_step_keys(_mc->params());
  } else {
    text << "no step up to here amplifies it (twice the friction over the flow's depth times "
            "the spacing is at most "
         << real_with_digits(growth.ratio)
         << "): the bends' forcing at this point, from curvatures of "
         << real_with_digits(before->curvature()) << " and " << real_with_digits(p.curvature())
         << " /m over " << real_with_digits(p.ds())
         << " m, takes it beyond the largest number; driven by "
         << channel_flow_keys(_mc->params());
  }
  throw RecordLimit(text.str());
}

std::string Channel::perturbation_moves() const
{
  // The largest |u1| and the flow's velocity at that point.
  ChannelPoint const* top = nullptr;
  int rank = 0;
  int top_rank = 0;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    ++rank;
    if (top == nullptr || std::abs(p->flow().u1()) > std::abs(top->flow().u1())) {
      top = p;
      top_rank = rank;
    }
  }
  // No perturbation yet (points just laid): they have not moved by one.
  if (top == nullptr || !(std::abs(top->flow().u1()) > 0)) return std::string();
  std::ostringstream text;
  Flow const& flow = top->flow();
  text << "its points move by their velocity perturbation times the erodibility, which reaches "
       << real_with_digits(flow.u1()) << " m/s at point " << top_rank << " of " << _nb_points;
  if (flow.u0() > 0)
    text << " (" << real_with_digits(std::abs(flow.u1()) / flow.u0())
         << " times the flow's velocity there, " << real_with_digits(flow.u0()) << " m/s)";
  iParameters const* params = _mc->params();
  const StepGrowth growth = step_growth(nullptr);
  if (growth.amplifying > 0) {
    text << "; " << step_growth_text(growth, "along it") << "; driven by "
         << channel_step_keys(params);
  } else {
    text << "; driven by " << channel_flow_keys(params);
  }
  text << ", " << KEY_EROD_COEF;
  if (params != nullptr) text << " " << real_with_digits(params->getParamDouble(KEY_EROD_COEF));
  return text.str();
}

void Channel::max_depth_limits(double& min, double& max) const
{
  min = QV_MAX_REAL_VALUE;
  max = QV_MIN_REAL_VALUE;
  for (ChannelPoint const* p = _first; p != nullptr; p = p->next()) {
    if (p->hmean() < min) min = p->hmean();
    if (p->hmean() > max) max = p->hmean();
  }
  min = _mc->hmax_from_hmean(min);
  max = _mc->hmax_from_hmean(max);
}

// ---------------------------------------------------------------------------------------------
// Flow refresh from the sinuosity

bool Channel::sinuo_occurs(unsigned it, Domain const*) const
{
  const unsigned n = _mc->params()->sinuoInterval();
  if (n == 0) return false;
  // Unsigned arithmetic: an iteration before the birth wraps around, as the stored ages do.
  return (it - _birth - 1u) % n == 0;
}

void Channel::update_flow_sinuosity(Domain const* dom)
{
  require_three_points();
  QV_ASSERT_AT(_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE,
               "_hmean < QV_MAX_REAL_VALUE && _hmean > QV_MIN_REAL_VALUE",
               invariant_file, __LINE__);
  // The flows need current curvatures.
  if (_mean_u1 == QV_MAX_REAL_VALUE) compute_velocity_perturbation();
  // A more sinuous channel is deeper and slower for the same slope: h = h0·(S/Sd)^(1/3),
  // u = u0·S^(−1/3) (the discharge then does not depend on S).
  const double sd = _mc->default_sinuo(false);
  double s = sd;
  double ratio = 1;
  if (_mc->params()->sinuoInterval() != 0) {
    s = compute_real_sinuosity(true, dom);
    ratio = s / sd;
  }
  _hmean = _hmean0 * std::cbrt(ratio);
  _u = _u0 / std::cbrt(s);

  // Every point gets the same width, depth and velocity: the relations are evaluated for the
  // first point and again only for a point whose friction or concentration differ from the
  // last one evaluated.
  const double w = width();
  const bool turbidite = _mc->params()->usingTurbi();
  Flow const* model = nullptr;
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    p->hmean(_hmean);
    Flow& flow = p->flow();
    if (model != nullptr && flow.update_flow_as(*model, p->curvature(), turbidite)) continue;
    flow.update_flow(w, _hmean, _u, p->curvature());
    model = &flow;
  }
}

// ---------------------------------------------------------------------------------------------
// Local sinuosity

ChannelPoint* Channel::find_channel_point_at(ChannelPoint const* cp, double d) const
{
  if (cp == _first || cp == _last) return nullptr;
  const bool downstream = d > 0;
  // The walk starts at cp itself downstream, at its predecessor upstream (cp is one of this
  // channel's points, which the channel hands out for change).
  ChannelPoint* p = downstream ? const_cast<ChannelPoint*>(cp) : cp->prev();
  if (d == 0) return p;
  auto step = [downstream](ChannelPoint* x) { return downstream ? x->next() : x->prev(); };
  const double reach = std::abs(d);
  for (ChannelPoint* n = step(p); n != nullptr; p = n, n = step(p))
    if (std::abs(p->s() - cp->s()) >= reach) return n;
  return nullptr;
}

bool Channel::update_channel_point_flow(ChannelPoint* cp)
{
  // A window of one wavelength centred on cp, shifted to the channel's end when it runs off it;
  // the whole channel for an end point.
  const double lambda = _wavelength;
  ChannelPoint const* a = _first;
  ChannelPoint const* b = _last;
  if (cp != _first && cp != _last) {
    a = find_channel_point_at(cp, -lambda / 2);
    b = find_channel_point_at(cp, lambda / 2);
    if (a == nullptr) {
      a = _first;
      b = find_channel_point_at(cp, lambda);
      if (b == nullptr) b = _last;
    } else if (b == nullptr) {
      b = _last;
      a = find_channel_point_at(cp, -lambda);
      if (a == nullptr) a = _first;
    }
  }
  const double s = compute_real_sinuosity_from_to(true, a, b);
  const double cube_root = std::cbrt(s);
  cp->flow().update_flow(width(), _hmean0 * cube_root, _u0 / cube_root, cp->curvature());
  return true;
}

void Channel::update_all_channel_point_flow()
{
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) update_channel_point_flow(p);
}

void Channel::update_flow_local_sinuosity()
{
  if (_mean_u1 == QV_MAX_REAL_VALUE) compute_velocity_perturbation();
  update_all_channel_point_flow();
}
