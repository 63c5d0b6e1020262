// Network: the local avulsion. Levee breaches at the extrema of the velocity perturbation,
// chute cutoffs, crevasse splays of type I and II (with their lobes) and the new course a breach
// may give the channel, down to the margin or back to the channel.
//
// Notation (relative frame, m):
//   u          the velocity perturbation at the breach point (m/s; ≥ 0: toward the left bank);
//   P          the breach point's plan position, zc its elevation;
//   hw, W      the channel's half-width and width (W = 2·hw);
//   N          the breach point's unit normal (toward the left bank);
//   B          the bank point: P + hw·N (u ≥ 0) or P − hw·N (u < 0), the head of the new course;
//   D          the breach direction (B − P)/|B − P| times the mesh diagonal √(dx² + dy²);
//   G0, G1     the nodes nearest to B and to node G0 + D (grid coordinates, whole values);
//   hmax       the channel's maximum depth;
//   J          the channel point the new course meets (cp_join), or the channel's last point;
//   f          the unit flow direction (cos θ, sin θ); a(p) = p·f, a point's abscissa along the
//              flow; a_end = a(the downstream grid corner), the domain's end along the flow.
#include <cmath>
#include <limits>
#include <string>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Network.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "Splay.hpp"
#include "TraceMessage.hpp"
#include "Vector2D.hpp"
#include "Well.hpp"
#include "iTracer.hpp"

// What one pass of the local avulsion knows of its breach.
struct Network::Breach {
  ChannelPoint* point;  // the breach point (front entry of the loci)
  double u;             // velocity perturbation there (m/s)
  Point2D P;            // its plan position
  double zc;            // its elevation (m)
  Point2D B;            // the bank point
  Point2D D;            // the breach direction, one mesh diagonal long
  Point2D G0;           // the node nearest to B (grid coordinates, whole values)
  Point2D G1;           // the node nearest to node G0 + D
  char const* side;     // "left" or "right"
};

namespace {

Point2D plan(ChannelPoint const* p) { return Point2D(p->getX(), p->getY()); }

// The chain's point count, up to 3 (enough to tell a course too short for splays).
int count_up_to_three(ChannelPoint const* head)
{
  int n = 0;
  for (ChannelPoint const* p = head; p != nullptr && n < 3; p = p->next()) ++n;
  return n;
}

}  // namespace

void Network::local_avulsion(double prob1, double prob2, bool forced)
{
  if (_domain == nullptr || _ch == nullptr) return;
  compute_pseudo_topo();
  Loci loci;
  _ch->maximum_velocity_perturbation_loci(loci);
  if (_tracer != nullptr && _tracer->traceAvuls())
    trace_array(loci, "Maximum velocity perturbation :");

  bool changed = false;
  for (int attempt = 1; !loci.empty(); ++attempt) {
    if (breach_levee(loci, attempt, prob1, prob2, forced, changed)) {
      // A new course to the margin removed the channel below the breach, and with it the points
      // of every remaining entry.
      loci.clear();
    }
    // End of pass: the front entry goes (after a connection, the one now in front: the
    // breach's own entry is gone with the bypassed reach).
    if (!loci.empty()) loci.pop_front();
  }
  if (changed) channel_points_created();
}

bool Network::breach_levee(Loci& loci, int attempt, double prob1, double prob2, bool forced,
                           bool& changed)
{
  Breach b;
  if (!locate_breach(loci.front(), attempt, b)) return false;
  if (!breach_allowed(b, forced)) return false;
  ChannelPoint* join = nullptr;
  ChannelPoint* course = breach_course(b, join);
  if (course == nullptr) return false;
  if (!course_goes_on(b, course, join, loci, changed)) return false;
  if (!crevasse_splays(b, course, join, prob1, prob2, forced)) return false;
  return take_breach_course(b, course, join, loci, forced, changed);
}

bool Network::locate_breach(Loci::value_type const& locus, int attempt, Breach& b) const
{
  Domain const& d = *_domain;
  b.point = locus.second;
  b.u = locus.first;
  b.P = plan(b.point);
  b.zc = b.point->getZ();
  if (d.is_inside_downstream_margin(b.P)) return false;
  if (trace_avulsions()) {
    trace_parts(_tracer, TL_DEBUG, "   Attempt for Levee Breach Iter ", _iteration, " #",
                attempt, " at point ", b.P, " with normal ", Point2D(b.point->normal()));
  }
  const bool left = b.u >= 0;
  b.side = left ? "left" : "right";
  b.B = left ? _ch->left_bank_2D(b.point) : _ch->right_bank_2D(b.point);
  b.D = Vector2D(b.B - b.P).normalize() * d.mesh_diag();
  b.G0 = b.B;
  d.rel2Grid(b.G0, true);
  b.G1 = Point2D(b.G0.get_abscissa() * d.getMeshX(), b.G0.get_ordinate() * d.getMeshY()) + b.D;
  d.rel2Grid(b.G1, true);
  return true;
}

ChannelPoint* Network::breach_course(Breach const& b, ChannelPoint*& join)
{
  SteepestError error = STEEP_UNKNOWN;
  Grid2D<ChannelPoint*>& route = route_grid(_ch);
  ChannelPoint* course = find_new_course(b.B, b.G0, b.G1, join, error, route, nullptr, false);
  if (trace_avulsions()) {
    trace_message(_tracer, TL_DEBUG,
                  (course == nullptr ? "     Local Avulsion Failure: "
                                     : "     Local Avulsion Attempt: ") +
                      _domain->steepest_error(error));
  }
  return course;
}

bool Network::course_goes_on(Breach const& b, ChannelPoint* course, ChannelPoint* join,
                             Loci& loci, bool& changed)
{
  const bool debug = trace_avulsions();
  switch (classify_rejoin(b.point, join)) {
    case Rejoin::near_breach:
      if (debug) {
        trace_message(_tracer, TL_DEBUG,
                      "   Local Avulsion Failure: Cutoff near levee breach point");
      }
      delete_course(course);
      return false;
    case Rejoin::upstream:
      if (debug) trace_message(_tracer, TL_DEBUG, "   Local Avulsion Failure: Upstream cutoff");
      delete_course(course);
      return false;
    case Rejoin::chute:
      connect(_ch, course, loci, join);
      trace_message(_tracer, TL_INFO, "   Local Avulsion Success - Chute cutoff (no splay)");
      _nb_chute_cutoff = count_more(_nb_chute_cutoff);
      changed = true;
      return false;
    case Rejoin::none:
    case Rejoin::far:
      break;
  }
  return true;
}

bool Network::crevasse_splays(Breach const& b, ChannelPoint* course, ChannelPoint const* join,
                              double prob1, double prob2, bool forced)
{
  if (count_up_to_three(course) < 3) {
    delete_course(course);
    return false;
  }
  const bool doII = forced || _u01_3() > 1 - prob1;
  lay_splays(b, course, join, doII, prob2);
  if (!doII) {
    if (trace_avulsions())
      trace_message(_tracer, TL_DEBUG, "   No Splay II evaluation : User toss");
    delete_course(course);
    return false;
  }
  return true;
}

bool Network::take_breach_course(Breach const& b, ChannelPoint* course, ChannelPoint* join,
                                 Loci& loci, bool forced, bool& changed)
{
  const double ratio = slope_ratio(b.point, course, join);
  bool take = forced;
  if (!forced) {
    const double toss = _u01_4();
    take = toss > ratio;
  }
  if (!take) {
    if (trace_avulsions()) {
      trace_message(_tracer, TL_DEBUG,
                    "   Local Avulsion Success - No new path downstream : Slope ratio too high");
    }
    delete_course(course);
    return false;
  }
  count_avulsion();
  changed = true;
  if (join == nullptr) {
    trace_message(_tracer, TL_INFO, "   Local Avulsion Success - New path downstream");
    _ch->abandon_from(b.point, _domain, _mb, _iteration, abandon_factor());
    _ch->append(course);
    return true;
  }
  trace_message(_tracer, TL_INFO, "   Local Avulsion Success - New path joining current channel");
  connect(_ch, course, loci, join);
  return false;
}

Network::Rejoin Network::classify_rejoin(ChannelPoint const* breach,
                                        ChannelPoint const* join) const
{
  if (join == nullptr || join == _ch->last_point()) return Rejoin::none;
  if (join == breach || join == breach->prev() || join == breach->next())
    return Rejoin::near_breach;
  if (_ch->index(join) < _ch->index(breach)) return Rejoin::upstream;
  if (plan(join).distance(plan(breach)) < chute_cutoff_half_widths * _ch->half_width())
    return Rejoin::chute;
  return Rejoin::far;
}

bool Network::breach_allowed(Breach const& b, bool forced)
{
  Domain const& d = *_domain;
  const bool debug = trace_avulsions();
  // A node whose coordinates no int holds has no ground: NaN, which fails the levee test.
  auto ground = [&d](Point2D const& g) {
    int i = 0;
    int j = 0;
    if (!qv_truncate_to_int(g.get_abscissa(), i) || !qv_truncate_to_int(g.get_ordinate(), j))
      return std::numeric_limits<double>::quiet_NaN();
    return d.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE, QV_MAX_INT_VALUE, true);
  };
  const double zb = get_bilinear_elevation(b.B);
  const double z0 = ground(b.G0);
  const double z1 = ground(b.G1);
  // The levee: the bank at most a fifth of the maximum depth above the channel point, and the
  // node beyond it lower than the bank and than the bank's node.
  const bool low = levee_low(b.zc, zb, z0, z1, channel_max_depth() / levee_depth_fraction);
  if (debug) {
    trace_parts(_tracer, TL_DEBUG,
                low ? "     Possible Levee Breach at " : "     No Levee Breach at ", b.side,
                " bank point [", b.B, "] : ");
    trace_parts(_tracer, TL_DEBUG,
                low ? "       The levee is Ok (" : "       The levee is too high (", b.zc, " ~> ",
                zb, " ~> ", z1, ")");
  }
  if (!low) return false;

  // A repelling well near the breach (its migration factor below 1) stops it, unless forced.
  bool repelled = false;
  for (Well const* w : _ch->wells()) {
    if (w->correct_mig(*b.point) < 1) {
      repelled = true;
      break;
    }
  }
  if (forced) {
    if (debug) {
      trace_message(_tracer, TL_DEBUG,
                    "     Forced Levee Breach at point: No toss on erodibility and velocity.");
    }
    return true;
  }
  if (repelled) {
    if (debug) {
      trace_message(_tracer, TL_DEBUG, "     No Levee Breach at point: Repulsive well too close.");
    }
    return false;
  }
  // Two tosses: on the bank's erodibility E (relative to the domain's largest), then on the
  // share of the perturbation in the flow, |u| / (V + |u|); the second only after the first.
  const double E = get_bilinear_erodibility_ratio(b.B);
  const double V = _ch->mean_flow_velocity();
  bool pass = _u01_2() < E;
  if (pass) pass = _u01_2() < std::fabs(b.u) / (V + std::fabs(b.u));
  if (debug) {
    trace_message(_tracer, TL_DEBUG,
                  pass ? "     Possible Levee Breach at point: Toss on erodibility and velocity OK."
                       : "     No Levee Breach at point: Toss on erodibility or velocity.");
  }
  return pass;
}

void Network::lay_splays(Breach const& b, ChannelPoint const* course, ChannelPoint const* join,
                         bool doII, double prob2)
{
  const bool debug = trace_avulsions();
  const double hw = _ch->half_width();
  const double W = _ch->width();
  const double depth = _ch->mean_depth();
  if (debug) trace_message(_tracer, TL_DEBUG, "   Crevasse Splay Type I");
  // One draw per statement, in this order: thickness, length, aspect.
  const double thickness_factor = _u01_1();
  const double length_factor = _u10_15();
  const double inverse_aspect = _u3_4();
  // R = (U(10, 15) draw)·hw; a course back to the channel at d from its head keeps the splay
  // short of it: R > 1.3·d becomes d/1.3 (1.3 the most splay II may lengthen splay I).
  double R = length_factor * hw;
  if (join != nullptr) R = splay_length(R, plan(join).distance(plan(course)));
  const Point2D head = plan(course);
  Splay one(_calc, _seeds, head, Vector2D(b.D), R, 1 / inverse_aspect,
            b.zc - b.point->aggrad_increase(), thickness_factor * depth, 0.7, W / R, 0, 1.0);
  one.update(*_domain, _mb, _iteration, FACIES_CSI_ID, &_splay_footprint);
  if (!doII) return;

  if (debug) trace_message(_tracer, TL_DEBUG, "   Crevasse Splay Type II");
  const double length_ratio = _u1_13();
  const double aspect = _u05_15();
  const double R2 = length_ratio * R;
  Splay two(_calc, _seeds, head, Vector2D(b.D), R2, aspect, b.zc, 0.1 * depth, 0.6, 4 * hw / R2,
            0, 1.0);
  two.grainsize_distribution(0.5625, 0.3125, 0.5);
  two.update(*_domain, _mb, _iteration, FACIES_CSII_ID, &_splay_footprint);
  two.mature(*_domain, _mb, _iteration, _ch->flow(), _ch->slope(), _ch->friction(), W, prob2,
             &_splay_footprint);
}

bool Network::levee_low(double zc, double zb, double z0, double z1, double h)
{
  // The bank at most h above the channel point, and the node beyond it lower than the bank and
  // than the bank's node.
  return zb <= zc + h && z1 <= z0 - QV_EPSILON && z1 <= zb - QV_EPSILON && z0 <= zc + h;
}

double Network::splay_length(double R, double d)
{
  // Splay II may be up to 1.3 times as long as splay I: a splay I longer than 1.3·d is brought
  // back to d / 1.3, so that its splay II stays short of the point the course rejoins.
  return R > splay_two_max_ratio * d ? d / splay_two_max_ratio : R;
}

double Network::slope_ratio(ChannelPoint const* breach, ChannelPoint const* head,
                            ChannelPoint const* join) const
{
  Domain const& d = *_domain;
  ChannelPoint const* J = join != nullptr ? join : _ch->last_point();
  const Point2D P = plan(breach);
  const double zc = breach->getZ();
  const double fx = d.cos_flow();
  const double fy = d.sin_flow();
  // a(p) = p·f: for the flow along +x (f = (1, 0)) exactly p.x.
  auto along = [fx, fy](Point2D const& p) {
    return p.get_abscissa() * fx + p.get_ordinate() * fy;
  };
  const double a_end = along(d.down_grid_corner());
  if (breach == J || !(along(P) < a_end)) {
    if (trace_avulsions()) {
      trace_message(_tracer, TL_DEBUG,
                    "   Slope ratio at maximal value - Centerline breach point out of the domain!");
    }
    return 1.0;
  }
  // The old route: from the breach down the channel to J or to the domain's end.
  double L_old = 0;
  ChannelPoint const* E_old = breach;
  do {
    ChannelPoint const* next = E_old->next();
    if (next == nullptr) break;
    L_old += plan(E_old).distance(plan(next));
    E_old = next;
  } while (E_old != J && along(plan(E_old)) < a_end);
  // The new route: from the breach to the course's head, then down the course while short of
  // E_old's abscissa.
  const double a_old = along(plan(E_old));
  double L_new = P.distance(plan(head));
  ChannelPoint const* E_new = head;
  while (E_new->next() != nullptr && along(plan(E_new)) < a_old) {
    L_new += plan(E_new).distance(plan(E_new->next()));
    E_new = E_new->next();
  }
  // S = ((zc − z(E)) + (E.x − P.x)·sx + (E.y − P.y)·sy) / L: the drop along the route with the
  // regional slope's part over the route's plan extent added back, over the route's length.
  const double sx = d.getSlopeAlongX();
  const double sy = d.getSlopeAlongY();
  auto slope = [&](ChannelPoint const* E, double L) {
    return ((zc - E->getZ()) + (E->getX() - P.get_abscissa()) * sx +
            (E->getY() - P.get_ordinate()) * sy) /
           L;
  };
  const double S_old = slope(E_old, L_old);
  const double S_new = slope(E_new, L_new);
  return S_old / (S_old + S_new);
}
