// The channel's cross-section and what it answers for a plane point near one centerline segment:
// where the point falls along the segment, the bed elevation and section depth under a grid
// node, the interpolated hydraulics, the bank of the bend, the overspill on the outer bank, and
// the quartic section offered beside the parabolic one.
//
// Notation (m, relative frame):
//   A, B      the segment's points, B the successor of A; N_A, N_B their unit normals (left of
//             the flow);
//   P         the plane point asked about; t its fraction along the segment (norm_proj_new,
//             clamped to [0, 1]); v(t) = (1 − t)·v(A) + t·v(B) an interpolated value;
//   d         the signed distance of P across the channel, positive on the left bank;
//   h, hw     a mean depth and the half-width; κ a curvature (1/m).
#include "Channel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "Domain.hpp"
#include "Invariant.hpp"
#include "Line2D.hpp"
#include "MeanderCalculator.hpp"
#include "QvMath.hpp"
#include "TraceMessage.hpp"

namespace {

// The value of grain-size class 8, the one the section queries report.
constexpr double section_grainsize = 0.5625;

// The real cube root of a non-negative number.
double cube_root(double x) { return std::pow(x, 1.0 / 3.0); }

// The quartic section depth c1 + c2·κ·x + c3·κ·x³ + c4·x⁴ (κ already clamped).
double quartic_depth(std::array<double, 5> const& c, double k, double x)
{
  return c[1] + c[2] * k * x + c[3] * k * x * x * x + c[4] * x * x * x * x;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segment fractions

double Channel::norm_proj(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const
{
  // ((B − A)/L)·((P − A)/L): the projection parameter of P on A→B.
  const Point2D a(*A);
  const Point2D u = Point2D(*B) - a;
  const double length = lgth(u);
  // A segment of no length has no direction: its start stands for it.
  if (!(length > 0)) return 0;
  return (u / length).scalar((P - a) / length);
}

double Channel::norm_proj_new(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const
{
  const Point2D a(*A);
  const Point2D b(*B);
  const Vector2D along(b - a);
  // A line needs a direction longer than 1e-3 m: a shorter segment or normal has no crossing to
  // measure between, and the plain projection answers.
  if (!(sqnorm(along) > QV_EPSILON) || !(sqnorm(A->normal()) > QV_EPSILON) ||
      !(sqnorm(B->normal()) > QV_EPSILON))
    return norm_proj(P, A, B);
  // X1, X2: where the line through P parallel to A→B crosses the normal lines at A and B.
  const Line2D through(P, along);
  Point2D x1;
  Point2D x2;
  if (!through.intersection(Line2D(a, A->normal()), x1) ||
      !through.intersection(Line2D(b, B->normal()), x2))
    return norm_proj(P, A, B);
  // |P X1| / |X1 X2|, a distance ratio: never negative.
  const double w = x1.distance(x2);
  if (!(w > 0)) return norm_proj(P, A, B);
  return P.distance(x1) / w;
}

double Channel::fraction(Point2D const& P, ChannelPoint const* A, ChannelPoint const* B) const
{
  return std::clamp(norm_proj_new(P, A, B), 0.0, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Section under a node

double Channel::cross_section_elevation(Domain const* dom, int i, int j, ChannelPoint const* A,
                                        ChannelPoint const* B, double& depth) const
{
  const Point2D p = dom->grid2Rel(i, j);
  const Point2D a(*A);
  const Point2D b(*B);
  // n = unit(B − A) turned a quarter turn counter-clockwise; not a number for a segment of no
  // length, which the check on d below refuses.
  Point2D n = (b - a) / lgth(b - a);
  n.rotate_half_pi();
  const double t = fraction(p, A, B);
  const Point2D q = a * (1 - t) + b * t;
  QV_ASSERT_AT(A->getHmean() > 0. && B->getHmean() > 0.,
               "cp1->getHmean() > 0. && cp2->getHmean() > 0.", invariant_file, __LINE__);
  // d = (P − Q)·n, the signed distance across the channel.
  const double d = (p - q).scalar(n);
  QV_ASSERT_AT(!std::isnan(d), "!std::isnan(d)", invariant_file, __LINE__);
  const double h = qv_lerp(A->getHmean(), B->getHmean(), t);
  // Parabolic section: 1.5·h·(1 − (d/hw)²) within the banks, 0 beyond.
  const double section = _mc->parabolic_cross_section_depth(d, width(), h);
  depth = section;
  return qv_lerp(A->get_elevation(), B->get_elevation(), t) - section;
}

// ---------------------------------------------------------------------------------------------
// Interpolated values

double Channel::get_elevation_at_point(Point2D const& P, ChannelPoint const* A,
                                       ChannelPoint const* B) const
{
  return qv_lerp(A->get_elevation(), B->get_elevation(), fraction(P, A, B));
}

double Channel::get_channel_depth_at_point(Point2D const& P, ChannelPoint const* A,
                                           ChannelPoint const* B) const
{
  return qv_lerp(A->getFlowHmax(), B->getFlowHmax(), fraction(P, A, B));
}

double Channel::get_bed_elevation_at_point(Point2D const& P, ChannelPoint const* A,
                                           ChannelPoint const* B) const
{
  // z(t) − H(t), each interpolated on its own.
  const double t = fraction(P, A, B);
  return qv_lerp(A->get_elevation(), B->get_elevation(), t) -
         qv_lerp(A->getFlowHmax(), B->getFlowHmax(), t);
}

double Channel::get_curvature_at_point(Point2D const& P, ChannelPoint const* A,
                                       ChannelPoint const* B) const
{
  return qv_lerp(A->curvature(), B->curvature(), fraction(P, A, B));
}

double Channel::get_aggrad_inc_at_point(Point2D const& P, ChannelPoint const* A,
                                        ChannelPoint const* B) const
{
  return qv_lerp(A->aggrad_increase(), B->aggrad_increase(), fraction(P, A, B));
}

Flow Channel::get_flow_at_point(Point2D const& P, ChannelPoint const* A,
                                ChannelPoint const* B) const
{
  const double t = fraction(P, A, B);
  return A->flow() * (1 - t) + B->flow() * t;
}

// ---------------------------------------------------------------------------------------------
// Banks

int Channel::point_at_outer_side(Point2D const& P, ChannelPoint const* A,
                                 ChannelPoint const* B) const
{
  // side·κ < 0: P on the side away from the bend's centre (left of a bend turning right, κ > 0,
  // or right of one turning left).
  const double k = get_curvature_at_point(P, A, B);
  const double s = get_side(*A, *B, P) * k;
  if (s < 0) return 1;
  if (s > 0) return -1;
  return 0;
}

double Channel::get_overspill_thickness_at_point(Point2D const& P, ChannelPoint const* A,
                                                 ChannelPoint const* B, unsigned n) const
{
  const int outer = point_at_outer_side(P, A, B);
  if (n == 0) return 0;
  const double za = A->get_elevation();
  const double zb = B->get_elevation();
  const double t = fraction(P, A, B);
  return std::abs(qv_lerp(A->flow().overspill_thickness(za, za, outer, n),
                          B->flow().overspill_thickness(zb, zb, outer, n), t));
}

double Channel::get_grainsize_at_point(Point2D const&, ChannelPoint const*,
                                       ChannelPoint const*) const
{
  return section_grainsize;
}

bool Channel::get_grainsize_profile_at_point(Point2D const& P, ChannelPoint const* A,
                                             ChannelPoint const* B, double z0, double z1,
                                             double p, std::vector<double>& grains,
                                             std::vector<double>& heights) const
{
  const Flow flow = get_flow_at_point(P, A, B);
  const int outer = point_at_outer_side(P, A, B);
  return flow.discretized_grainsize_profile(z0, z1, grains, heights, p, outer, _tracer);
}

// ---------------------------------------------------------------------------------------------
// Quartic and parabolic sections

void Channel::polynomial_4_cross_section_calculate_coefficients()
{
  const double h = mean_depth();
  const double hw = _hw;
  if (hw == 0)
    trace_message(_tracer, TL_ERROR,
                  "Polynomial_4_section_calculate_coefficients : channel half width is null !");
  // depth(κ, x) = c1 + c2·κ·x + c3·κ·x³ + c4·x⁴ vanishes at x = ±hw for any κ: c1 + c4·hw⁴ = 0
  // and c2 + c3·hw² = 0; c0 the largest |κ| the law accepts.
  _quartic[0] = 5 / (6 * hw);
  _quartic[1] = 1.25 * h;
  _quartic[2] = 3 * h;
  _quartic[3] = -3 * h / (hw * hw);
  _quartic[4] = -1.25 * h / (hw * hw * hw * hw);
}

double Channel::polynomial_4_cross_section_depth(double const& curvature, double const& x) const
{
  const double hw = _hw;
  if (x < -hw || x > hw) {
    trace_message(_tracer, TL_ERROR,
                  "Polynomial_4_section_depth : normal abscissa given falls outside the channel !");
    return 0;
  }
  if (hw == 0)
    trace_message(_tracer, TL_ERROR, "Polynomial_4_section_depth : channel half width is null !");
  return quartic_depth(_quartic, std::clamp(curvature, -_quartic[0], _quartic[0]), x);
}

double Channel::maximum_polynomial_4_cross_section_depth(ChannelPoint const* cp) const
{
  const double h = mean_depth();
  const double hw = _hw;
  if (hw == 0)
    trace_message(_tracer, TL_ERROR,
                  "Maximum_polynomial_4_section_depth : channel half width is null !");
  if (h == 0)
    trace_message(_tracer, TL_ERROR,
                  "Maximum_polynomial_4_section_depth : channel depth is null !");
  // The deepest abscissa, the real root of d(depth)/dx = 3hκ − 9hκx²/hw² − 5hx³/hw⁴ = 0 in
  // closed form, with a = −3hκ and b = 2.5h/hw: q = a·hw/(2b), r = 2q(q² − hw²/2),
  // s = √|1 − (a/b)²|·q·hw², x = q ± ∛(|r − s|/2) ± ∛(|r + s|/2), each sign that of the
  // quantity under the root.
  const double k = std::clamp(cp->curvature(), -_quartic[0], _quartic[0]);
  const double a = -3 * h * k;
  const double b = 2.5 * h / hw;
  const double q = a * 0.5 * hw / b;
  const double r = 2 * q * (q * q - 0.5 * hw * hw);
  const double s = std::sqrt(std::abs(1 - (a / b) * (a / b))) * q * hw * hw;
  double x = q;
  if (s <= r)
    x += cube_root((r - s) / 2);
  else
    x -= cube_root((s - r) / 2);
  const double u = r + s;
  if (u >= 0)
    x += cube_root(u / 2);
  else
    x -= cube_root(-u / 2);
  return quartic_depth(_quartic, k, x);
}

double Channel::cross_section_depth_old(double x, double h) const
{
  if (h < 0) h = mean_depth();
  return _mc->parabolic_cross_section_depth(x, width(), h);
}
