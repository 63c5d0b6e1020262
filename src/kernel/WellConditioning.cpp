// Conditioning of the channel by a well: the migration factor of a channel point (current and
// earlier rules), the link with the nearest channel point, the pseudo-topography correction of
// avulsion paths with its flags, the decisions of a well and the building blocks of the rules.
// The entry points correct_mig and correct_avl and the repulsion ramp are in Well.cpp.
//
// Notation (m unless said; elevations relative to the well's reference elevation, up positive):
//   H, W, D      the channel maximum depth, channel width and influence distance settings;
//   L            the levee width, the levee width setting (in channel widths) times W;
//   cos θ, sin θ the flow direction in the domain frame;
//   zb, zt       the well's bottom and top; al the active level; botab the active brick's bottom;
//   p            a channel point or a grid node (x, y in the domain frame, z an elevation);
//   along, across   p's offset from the well along the flow and across it (left of the flow
//                positive); dc = √(along² + across²) the horizontal distance from the well to p,
//                da = √(along² + 4·across²) a distance in which an offset across the flow counts
//                double;
//   d = dc − W/2 the distance from the well to the nearer bank of a channel centred on p
//                (negative when the well lies inside that channel);
//   A            the avoidance (m, a half-width); g the gap up (m); q = (z − al) / H, the height of
//                a channel top above the active level in channel depths (dimensionless);
//   N            the nature of the active brick (its facies id groups the rules).
#include <algorithm>
#include <cmath>

#include "ChannelPoint.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "Well.hpp"
#include "iParameters.hpp"

namespace {

// --- The thresholds of the rules -----------------------------------------------------------------

// Migration, fine active brick: stopped within 2W of the bank, free beyond 6W (in W).
constexpr double fine_stop = 2;
constexpr double fine_free = 6;
// Migration, levee active brick: stopped within 1.5W, free from 2.5W (in W); drawn from 0.75L,
// fully (factor 2) from L up to D (in L).
constexpr double levee_stop = 1.5;
constexpr double levee_free = 2.5;
constexpr double levee_draw = 0.75;
// Migration, channel active brick: the avoidance is compared with √2·d (a channel cutting the
// protected brick within a diagonal of the bank).
constexpr double sqrt2 = 1.4142135623730951;
// A gap below 0.2 m (fluvial) up to the next non-channel brick draws the channel by the gap ramp:
// factor 2 below 0.1 m, falling linearly to 1 at 0.2 m (these two stay fluvial values in both
// systems).
constexpr double gap_draw = 0.2;
constexpr double gap_ramp_full = 0.1;
constexpr double gap_ramp_none = 0.2;
// Otherwise the channel is drawn as its bottom comes within a quarter of H above the active
// level: q from 0.735 (factor 1) over 0.245 (factor 2 at q = 0.98, the near-bottom fraction).
constexpr double q_draw = 0.735;
constexpr double q_span = 0.245;
// Earlier rules: drawn from q = 0.6, fully from 0.8; a mud plug brick within half a width of
// the channel's axis halves the migration.
constexpr double q_draw_old = 0.6;
constexpr double q_full_old = 0.8;
constexpr double mud_plug_factor_old = 0.5;

// Avulsion paths: ranges of the Gaussian pushes and draws (in W) and their weights.
constexpr double fine_range = 11;
constexpr double levee_far_range = 12;
constexpr double levee_far_weight = 0.1;
constexpr double levee_near_range = 4;
constexpr double levee_near_weight = 1.1;
// A channel that would cut the protected brick: the surface is raised by 2.
constexpr double avoided = -2;
// Flags: a gap below 0.05 m (fluvial) or q above 0.9555 (nine tenths of the way from q_draw to
// its full value) asks for an avulsion and forbids aggradation.
constexpr double gap_flags = 0.05;
constexpr double q_flags = q_draw + 0.9 * q_span;
// Troughs: a gap below 0.1 m (fluvial) or q above 0.8575 (half-way) gives the sinuous trough,
// q above q_draw the straight one, 0.5·q deep.
constexpr double gap_trough = 0.1;
constexpr double q_trough = q_draw + q_span / 2;
constexpr double straight_trough_weight = 0.5;
// The sinuous trough swings 2W to the left over a wavelength of 20W and widens by 4W plus the
// distance along the flow.
constexpr double trough_wavelength = 20;
constexpr double trough_widening = 4;
// Earlier rules: a local avulsion when the gap is negative or q above 1; the sinuous trough for
// a gap below 0.1 m or q above 0.8, the straight one above 0.7.
constexpr double q_loc_old = 1;
constexpr double gap_trough_old = 0.1;
constexpr double q_trough_old = 0.8;
constexpr double q_straight_old = 0.7;
// Gaussian covariance: 1.73 ≈ √3, so that it falls to e^−3 ≈ 0.05 at d = range.
constexpr double gauss_factor = 1.73;

// --- Facies groups -------------------------------------------------------------------------------

// The rules group the active brick's nature by its setting (the facies catalogue's traits):
// channel, levee, fine, or none (the undefined facies and the unregistered ids).
using Group = FaciesSetting;

Group group_of(Facies const& f) { return Facies::traits(f.family()).setting; }

bool is_channel(Facies const& f) { return group_of(f) == Group::channel; }

// --- Steps shared by the rules -------------------------------------------------------------------

// The turbidite system scales the gap thresholds by QV_TURBI_SCALE_FACTOR.
double gap_scale(iParameters const& params)
{
  return params.usingTurbi() ? QV_TURBI_SCALE_FACTOR : 1.0;
}

// Gap ramp: factor 3 − r with r = 1 below 0.1 m, 2 above 0.2 m, r = 1 + (g − 0.1) / 0.1 between.
double gap_ramp(double g)
{
  double r;
  if (g > gap_ramp_none) r = 2;
  else if (g < gap_ramp_full) r = 1;
  else r = 1 + (g - gap_ramp_full) / (gap_ramp_none - gap_ramp_full);
  return 3 - r;
}

// Levee active brick: repelled within 2.5W, then neutral, drawn from 0.75L (1) to L (2), kept at 2
// up to D (strictly below).
double levee_factor(double d, Well::ChannelSettings const& s)
{
  const double W = s.width;
  const double L = s.levee_width * W;
  if (d < levee_free * W) return Well::repulsion_factor(d, levee_stop * W, levee_free * W);
  if (levee_draw * L < d && d < s.influence) return Well::attraction_factor(d, levee_draw * L, L);
  return 1;
}

// Avulsion path pushes: fine −gauss(da, 11W); levee 0.1·gauss(da, 12W) − 1.1·gauss(da, 4W).
double fine_push(double da, double W) { return -Well::gauss_cov(da, fine_range * W); }
double levee_push(double da, double W)
{
  return levee_far_weight * Well::gauss_cov(da, levee_far_range * W) -
         levee_near_weight * Well::gauss_cov(da, levee_near_range * W);
}

// Sinuous trough: gauss(across − W + W·cos(2π·along / 20W), |along| + 4W), depth 1 at the well
// (across − W + W = 0 there), its axis swinging between the well's line and 2W to the left.
double sinuous_trough(double along, double across, double abs_along, double W)
{
  const double axis = across - W + W * std::cos(QV_2PI * along / (trough_wavelength * W));
  return Well::gauss_cov(axis, abs_along + trough_widening * W);
}

// Straight trough along the flow through the well: 0.5·q·gauss(|across|, |along| + 4W).
double straight_trough(double q, double abs_along, double abs_across, double W)
{
  return straight_trough_weight * q * Well::gauss_cov(abs_across, abs_along + trough_widening * W);
}

// The flags of correct_avl at a well's own position: its domain-frame location, zdom (along =
// across = 0).
struct Flags {
  bool loc = false;
  bool reg = false;
  bool aggrade = true;
};

Flags own_flags(Well const& w)
{
  Flags f;
  w.correct_avl(Point3D(w._pos_rel, w.zdom()), &f.loc, &f.reg, &f.aggrade);
  return f;
}

// True when test holds for the flags of the well or, else, of one of its children (in order).
template <class Test>
bool well_or_child(Well const& w, Test test)
{
  if (test(own_flags(w))) return true;
  for (auto const& child : w.children())
    if (test(own_flags(*child))) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building blocks

double Well::channel_bottom(double z, double& bottom, double& near_bottom) const
{
  bottom = z - _settings.max_depth;
  near_bottom = z - near_bottom_fraction * _settings.max_depth;
  return near_bottom;
}

void Well::distance(Point2D const& p, double& along, double& across, double& abs_along,
                    double& abs_across, double& dc, double& da) const
{
  const double dx = p.get_abscissa() - _pos_rel.get_abscissa();
  const double dy = p.get_ordinate() - _pos_rel.get_ordinate();
  const double c = _settings.flow_cos;
  const double s = _settings.flow_sin;
  along = c * dx + s * dy;
  across = c * dy - s * dx;
  abs_along = std::fabs(along);
  abs_across = std::fabs(across);
  dc = std::sqrt(across * across + along * along);
  da = std::sqrt(4 * across * across + along * along);
}

double Well::gauss_cov(double d, double range)
{
  const double x = gauss_factor * d / range;
  return std::exp(-(x * x));
}

double Well::above_active_level(double z) const { return (z - _al) / _settings.max_depth; }

// Walk down from the active brick (the last brick when completely honoured; e its bottom) through
// channel bricks whose bottom lies above z_low. A non-channel brick of top t reached there is cut
// by a channel whose top is at z over the half-width (W/2)·√(1 − c), c = max(0, (z − t) / H):
// W/2 when its top is at or above z, 0 once it lies H or more below.
double Well::avoidance(double z_low, double z) const
{
  if (!(_al > z_low) || _bricks.empty()) return 0;  // no brick: nothing to protect
  std::size_t k = _ab;
  double e = _botab;
  if (completely_honored()) {
    k = _bricks.size() - 1;
    e = _botab - _bricks[k].thickness();
  }
  while (k > 0 && is_channel(nature(k)) && e > z_low) {
    --k;
    e -= _bricks[k].thickness();
  }
  if (is_channel(nature(k))) return 0;  // only channel bricks: c = 1
  const double top = e + _bricks[k].thickness();
  const double c = std::max(0.0, (z - top) / _settings.max_depth);
  return c < 1 ? 0.5 * _settings.width * std::sqrt(1 - c) : 0;
}

// Climb from the active brick's bottom through channel bricks; the base e of the first other
// brick, when it lies below z + H/2, gives the gap e − z. 2H stands for "no gap within reach".
double Well::gap_up(double z_bottom, double z) const
{
  const double none = 2 * _settings.max_depth;
  if (completely_honored() || !(_al > z_bottom)) return none;
  const double reach = z + 0.5 * _settings.max_depth;
  std::size_t k = _ab;
  double e = _botab;
  while (e < reach) {
    if (!is_channel(nature(k))) break;
    e += _bricks[k].thickness();
    if (++k == _bricks.size()) return none;
  }
  return e < reach ? e - z : none;
}

// ---------------------------------------------------------------------------------------------
// Reach of the rules

bool Well::reach(Point2D const& p, double z, bool old_rules, Reach& r) const
{
  if (_bricks.empty()) return false;
  r.z = z;
  if (z < _zbot) return false;
  if (old_rules)
    channel_bottom_old(z, r.zb, r.near_bottom);
  else
    channel_bottom(z, r.zb, r.near_bottom);
  r.honored = completely_honored();
  if (r.honored && r.zb > _ztop) return false;
  distance(p, r.along, r.across, r.abs_along, r.abs_across, r.dc, r.da);
  r.d = r.dc - 0.5 * _settings.width;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Migration factor

bool Well::mig_reach(Point3D const& p, bool old_rules, Reach& r) const
{
  return reach(p, p.get_elevation(), old_rules, r) && !(r.d > _settings.influence);
}

double Well::mig_factor(Point3D const& p) const
{
  Reach r;
  if (!mig_reach(p, false, r)) return 1;
  ChannelSettings const& s = _settings;
  const double z = r.z, zb = r.zb, near_bottom = r.near_bottom, d = r.d;
  const bool honored = r.honored;

  Facies const& n = ab_nature();
  const Group group = group_of(n);
  // Under water the channel may not erode a fine brick it cannot rebuild: kept away (factor 2
  // speeds it past); a channel brick is left alone.
  if (_wet && !honored) return group == Group::channel ? 1 : 2;
  if (group == Group::fine) return repulsion_factor(d, fine_stop * s.width, fine_free * s.width);
  if (group == Group::levee) return levee_factor(d, s);

  if (avoidance(near_bottom, z) > sqrt2 * d) return 0;
  if (honored || n.family() == FACIES_UDF_ID) return 1;
  const double g = gap_up(zb, z);
  if (g < gap_draw * gap_scale(*_params)) return gap_ramp(g);
  const double q = above_active_level(z);
  if (q <= q_draw) return 1;
  if (q <= near_bottom_fraction) return 1 + (q - q_draw) / q_span;
  return 2;
}

double Well::correct_mig_old(Point3D const& p) const
{
  Reach r;
  if (!mig_reach(p, true, r)) return 1;
  ChannelSettings const& s = _settings;
  const double z = r.z, zb = r.zb, near_bottom = r.near_bottom, dc = r.dc, d = r.d;
  const bool honored = r.honored;

  Facies const& n = ab_nature();
  if (!honored) {
    const Group group = group_of(n);
    if (group == Group::fine)
      return repulsion_factor(d, fine_stop * s.width, fine_free * s.width);
    if (group == Group::levee) return levee_factor(d, s);
  }
  if (avoidance(near_bottom, z) > dc) return 0;
  if (honored || n.family() == FACIES_UDF_ID) return 1;
  if (n.family() == FACIES_MP_ID && dc < 0.5 * s.width) return mud_plug_factor_old;
  const double g = gap_up(zb, z);
  if (g < gap_draw) return gap_ramp(g);
  const double q = above_active_level(z);
  if (q <= q_draw_old) return 1;
  if (q <= q_full_old) return 1 + (q - q_draw_old) / (q_full_old - q_draw_old);
  return 2;
}

// ---------------------------------------------------------------------------------------------
// Link with the nearest channel point

void Well::channel_point(ChannelPoint* cp)
{
  if (!_params->usingCondNewAlgo()) {
    channel_point_old(cp);
    return;
  }
  _channel_point = cp;
  if (cp == nullptr) return;
  const double f = correct_mig(*cp);
  cp->well_factor(f);
  cp->status(f > 1 ? 1 : (f < 1 ? 2 : 0));
  cp->well(this);  // a neutral factor keeps the link
}

void Well::channel_point_old(ChannelPoint* cp)
{
  _channel_point = cp;
  if (cp == nullptr) return;
  const double f = correct_mig(*cp);
  cp->well_factor(f);
  if (f > 1 || f < 1) {
    cp->status(f > 1 ? 1 : 2);
    cp->well(this);
    return;
  }
  cp->status(0);
  cp->well(nullptr);  // a well the point held forgets it, this one included
  _channel_point = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pseudo-topography correction

double Well::avl_correction(Point3D const& p, bool* loc, bool* reg, bool* aggrade) const
{
  Reach r;
  // The well's own pillar top, wherever p lies.
  if (!reach(p, _zdom, false, r)) return 0;
  ChannelSettings const& s = _settings;
  const double z = r.z, zb = r.zb, near_bottom = r.near_bottom, dc = r.dc, da = r.da;
  const bool honored = r.honored;

  Facies const& n = ab_nature();
  const Group group = group_of(n);
  // A wet well on a brick the channel cannot build must not be buried by aggradation first.
  if (_wet && !honored && group != Group::channel && aggrade != nullptr) *aggrade = false;
  if (group == Group::fine) return fine_push(da, s.width);
  if (group == Group::levee) return levee_push(da, s.width);

  if (avoidance(near_bottom, z) > dc) return avoided;
  if (honored || n.family() == FACIES_UDF_ID) return 0;
  const double g = gap_up(zb, z);
  const double q = above_active_level(z);
  const double scale = gap_scale(*_params);
  if (q > q_flags || g < gap_flags * scale) {
    if (aggrade != nullptr) *aggrade = false;
    // A channel already within reach only needs a local avulsion; a far one a regional one.
    const double c = _channel_point != nullptr ? _channel_point->distance2D(_pos_rel) : 0;
    if (c < s.influence) {
      if (loc != nullptr) *loc = true;
    } else if (reg != nullptr) {
      *reg = true;
    }
  }
  if (q > q_trough || g < gap_trough * scale)
    return sinuous_trough(r.along, r.across, r.abs_along, s.width);
  if (q > q_draw) return straight_trough(q, r.abs_along, r.abs_across, s.width);
  return 0;
}

double Well::correct_avl_old(Point3D const& p, bool* loc, bool* reg) const
{
  if (loc != nullptr) *loc = false;
  if (reg != nullptr) *reg = false;  // never set by these rules
  Reach r;
  if (!reach(p, _zdom, true, r)) return 0;
  ChannelSettings const& s = _settings;
  const double z = r.z, zb = r.zb, near_bottom = r.near_bottom, dc = r.dc, da = r.da;
  const bool honored = r.honored;

  Facies const& n = ab_nature();
  if (!honored) {
    const Group group = group_of(n);
    if (group == Group::fine) return fine_push(da, s.width);
    if (group == Group::levee) return levee_push(da, s.width);
  }
  const double a = avoidance(near_bottom, z);
  const double g = gap_up(zb, z);
  const double q = above_active_level(z);
  if (loc != nullptr && (g < 0 || q > q_loc_old)) *loc = true;
  if (a > dc) return avoided;
  if (honored || n.family() == FACIES_UDF_ID) return 0;
  if (g < gap_trough_old || q > q_trough_old)
    return sinuous_trough(r.along, r.across, r.abs_along, s.width);
  if (q > q_straight_old) return straight_trough(q, r.abs_along, r.abs_across, s.width);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Decisions of a well

bool Well::want_reg_avulsion() const
{
  return well_or_child(*this, [](Flags const& f) { return f.reg; });
}

bool Well::want_loc_avulsion() const
{
  return well_or_child(*this, [](Flags const& f) { return f.loc; });
}

bool Well::block_aggradation() const
{
  if (!_params->usingCondNewAlgo()) return block_aggradation_old();
  return well_or_child(*this, [](Flags const& f) { return !f.aggrade; });
}

bool Well::aggrade_ok() const { return own_flags(*this).aggrade; }
bool Well::reg_avulsion() const { return own_flags(*this).reg; }
bool Well::loc_avulsion() const { return own_flags(*this).loc; }
