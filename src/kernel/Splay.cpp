// A crevasse splay: the fan's shape and thickness, its grain-size law, the ground under it, its
// deposit in the pillars and its distributary lobes.
//
// Notation (see Splay.hpp): O the apex, d the unit axis, x and y a point's abscissa along d and
// lateral offset (positive on the left); R the fan's length, o its aspect, T its core thickness,
// z its level, p its widest section, m its neck, k its neck shift, a its neck rate (1/m); s the
// scale of a contour (its length s·R) or, in thickness, the level of a band (1 at the core, 0.05
// in the outer band); t a deposit thickness (m). For a lobe: q its discharge (m³/s), w its
// half-span (m), U its velocity (m/s), H its depth (m), θ its heading (radians from the grid's x
// axis), N the left normal (−sin θ, cos θ), g = 9.81 m/s².
#include "Splay.hpp"

#include <algorithm>
#include <cmath>

#include "ConvexPolyedra2D.hpp"
#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "Invariant.hpp"
#include "QvConstants.hpp"

namespace {

// One band of the fan: the nested contours are 0.05·R apart, twenty of them.
constexpr double contour_step = 0.05;

// The default grain-size law of a fan: core, rim, half point.
constexpr double default_maxgr = 0.75;
constexpr double default_mingr = 0.5;
constexpr double default_z_halfgr = 0.5;

// The lobes' random generators: steering noise N(0, 0.001); discharge share U(0.08, 0.09).
constexpr double noise_stdev = 0.001;
constexpr double share_min = 0.08;
constexpr double share_max = 0.09;

// Lobe width law w = 3.5·q^0.46 (m, q in m³/s).
constexpr double lobe_width_factor = 3.5;
constexpr double lobe_width_exponent = 0.46;

// Grain size of the splay-channel fill of a lobe's bed.
constexpr double lobe_fill_granulo = 0.6875;

// The small fan at the end of a lobe: length in lobe half-spans, aspect, thickness (m), widest
// section, neck, neck shift, neck rate (1/m), and its grain-size law (core, rim, half point).
struct EndFan {
  double length_in_w;
  double aspect;
  double thickness;
  double widest;
  double neck;
  double neck_shift;
  double neck_rate;
  double maxgr;
  double mingr;
  double z_halfgr;
};
constexpr EndFan end_fan = {15.0, 1.0, 0.1, 0.12, 0.1, 0.0, 1.0, 0.6875, 0.4375, 0.5};

// The facies a fan lays for the facies asked: crevasse splay II and I as themselves, the splay
// channels for any other value.
unsigned char fan_facies(unsigned char facies)
{
  if (facies == FACIES_CSII_ID) return FACIES_CSII_ID;
  if (facies == FACIES_CSI_ID) return FACIES_CSI_ID;
  return FACIES_CCH_ID;
}

// The left normal of a direction: a quarter turn counter-clockwise.
Vector2D left_normal(Point2D const& v) { return Vector2D(-v.get_ordinate(), v.get_abscissa()); }

// An index along an axis of n nodes for a cell coordinate c = ⌊g⌋, clamped to [0, n − 1]; an
// undefined coordinate gives 0. Never converts a value outside the grid.
int clamped_index(double c, int n)
{
  if (!(c > 0)) return 0;
  if (c > n - 1) return n - 1;
  return static_cast<int>(c);
}

// A node range [first, last] along one axis of n nodes lag apart for the span [lo, hi] (m):
// ⌈max(lo, 0)/lag⌉ to ⌊min(hi, (n − 1)·lag)/lag⌋. False when it holds no node (an undefined span
// included); the indices then are not set.
bool node_range(double lo, double hi, double lag, int n, int& first, int& last)
{
  const double from = std::max(lo, 0.0);
  const double to = std::min(hi, (n - 1) * lag);
  if (!(from <= to)) return false;
  // Both quotients lie in [0, n − 1] up to one rounding: clamp before converting.
  const double f = std::ceil(from / lag);
  const double l = std::min(std::floor(to / lag), static_cast<double>(n - 1));
  if (!(f <= l)) return false;
  first = static_cast<int>(f);
  last = static_cast<int>(l);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Splay::Splay(MeanderCalculator const* calc, SeedGenerator* seeds, Point2D const& origin,
             Vector2D const& direction, double const& length, double const& aspect,
             double const& zlevel, double const& thickness, double const& widest,
             double const& neck, double const& neck_shift, double const& neck_rate)
    : _origin(origin), _dir(direction), _zlevel(zlevel), _length(length), _aspect(aspect),
      _thmax(thickness), _widest(widest), _neck(neck), _neck_shift(neck_shift),
      _neck_rate(neck_rate), _maxgr(default_maxgr), _mingr(default_mingr),
      _z_halfgr(default_z_halfgr), _noise(seeds, 0.0, noise_stdev), _toss(seeds),
      _share(seeds, share_min, share_max), _seeds(seeds), _calc(calc)
{
  _dir.normalize();
}

// ---------------------------------------------------------------------------------------------
// Shape

// bump = ½·(1 + tanh(−a·(x − k·s·R))): a smooth step from 1 (apex) to 0 past k·s·R.
double Splay::bump(double const& x, double const& s) const
{
  return 0.5 * (1 + std::tanh(-_neck_rate * (x - _neck_shift * s * _length)));
}

bool Splay::decrement(double& s) const
{
  s = next(s);
  return s > 0;
}

double Splay::next(double const& s) const { return s - contour_step; }

// Piecewise linear map of [0, L] onto itself with p·L ↦ L/2:
//   x < p·L:  x / (2p);   otherwise  (L + (x − p·L)/(1 − p)) / 2.
double Splay::dilate(double const& x, double L) const
{
  if (L == 0) L = _length;
  if (x < _widest * L) return x / (2 * _widest);
  return (L + (x - _widest * L) / (1 - _widest)) / 2;
}

// Half-width of contour s: √((1 − l)·o²·h·(L0 − h) + l·(m·R/2)²), h = dilate(x, L), l = bump(x, s).
// An ellipse of axes L0 and o·L0 has half-width o·√(h·(L0 − h)) at h; the dilation moves its
// widest section to p·L0 and the bump blends in the neck's constant half-width m·R/2.
double Splay::ordinate(double const& x, double const& s) const
{
  const double L0 = s * _length;
  const double L = (L0 == 0) ? _length : L0;
  const double h = dilate(x, L);
  const double l = bump(x, s);
  const double neck_half = _neck * _length / 2;
  return std::sqrt((1 - l) * _aspect * _aspect * h * (L0 - h) + l * neck_half * neck_half);
}

// The level s of the smallest contour holding (x, y), t = s·T.
// The contour of level s has scale 1 − next(s) = 1.05 − s. The first loop finds the smallest
// contour long enough to reach x: for x ≤ R it stops by the level 0.05 at the latest, whose
// scale 1 − next(0.0499...) rounds to 1.0000000000000002 ≥ 1, so at most twenty contours are
// visited in all. The second widens to larger contours (lower levels) until one holds |y|, each
// capped by the outer contour's half-width w1; past the outer band (level no longer above 0) the
// point lies outside the fan. A point beyond w1 lies beyond every capped contour: it is outside
// at once, without the walk through the twenty contours (most nodes of a fan's box are).
double Splay::thickness(double const& x, double y) const
{
  if (!(x >= 0 && x <= _length && std::fabs(y) <= _aspect * _length)) return 0;
  const double w1 = ordinate(x, 1);
  if (std::fabs(y) > w1) return 0;
  double s = 1;
  while (x > (1 - next(s)) * _length) decrement(s);
  double w = std::min(ordinate(x, 1 - next(s)), w1);
  while (std::fabs(y) > w) {
    if (!decrement(s)) return 0;
    if ((1 - next(s)) * _length > x) w = std::min(ordinate(x, 1 - next(s)), w1);
  }
  return s * _thmax;
}

// ---------------------------------------------------------------------------------------------
// Grain size

// With mean = (core + rim)/2 and h the half point:
//   z < h:  gr = mean + (z − h)·(mean − rim)/h;
//   z ≥ h:  gr = mean + (z − h)·(core − mean)/(1 − h).
// Mathematically gr lies in [rim, core]; the end points can miss by a rounding (core 0.01,
// rim 0, h 0.94 gives 0.010000000000000002 at z = 1), so gr is bounded to the law's range
// before the check, which then fails only for a law whose core lies below its rim.
double Splay::grainsize(double const& z_ratio) const
{
  QV_ASSERT_IN(z_ratio >= 0. && z_ratio <= 1., "src/kernel/Splay.cpp");
  const double mean = (_maxgr + _mingr) / 2;
  const double h = _z_halfgr;
  double gr = (z_ratio < h) ? mean + (z_ratio - h) * (mean - _mingr) / h
                            : mean + (z_ratio - h) * (_maxgr - mean) / (1 - h);
  gr = std::min(std::max(gr, _mingr), _maxgr);
  QV_ASSERT_IN(gr >= _mingr && gr <= _maxgr, "src/kernel/Splay.cpp");
  return gr;
}

void Splay::grainsize_distribution(double grmax, double grmin, double z_halfgr)
{
  QV_ASSERT_IN(grmax >= 0. && grmax <= 1. && grmin >= 0. && grmin <= 1. && z_halfgr > 0. &&
               z_halfgr < 1., "src/kernel/Splay.cpp");
  QV_ASSERT_IN(grmax >= grmin, "src/kernel/Splay.cpp");
  _maxgr = grmax;
  _mingr = grmin;
  _z_halfgr = z_halfgr;
}

// ---------------------------------------------------------------------------------------------
// Ground

// Bilinear surface over the cell (i, j) with fractions fx, fy:
//   z = (1−fx)(1−fy)·z00 + fx(1−fy)·z10 + fx·fy·z11 + (1−fx)·fy·z01,
// and its negative gradient
//   down = (((z00 − z10)(1 − fy) + (z01 − z11)·fy)/dx, ((z00 − z01)(1 − fx) + (z10 − z11)·fx)/dy).
void Splay::domain_elevation(Domain const& domain, Point2D const& p, double& z,
                             Vector2D& down) const
{
  Point2D g(p);
  domain.rel2Grid(g, false);
  const double ci = std::floor(g.get_abscissa());
  const double cj = std::floor(g.get_ordinate());
  const int nx = domain.getNx();
  const int ny = domain.getNy();
  auto ground = [&domain](int i, int j) {
    DepositionSet const& pillar = domain.getObject(i, j);
    return pillar.getZTopRel() + pillar.water_depth();
  };
  if (ci >= 0 && ci < nx - 1 && cj >= 0 && cj < ny - 1) {
    const int i = static_cast<int>(ci);
    const int j = static_cast<int>(cj);
    const double fx = g.get_abscissa() - ci;
    const double fy = g.get_ordinate() - cj;
    const double z00 = ground(i, j);
    const double z10 = ground(i + 1, j);
    const double z11 = ground(i + 1, j + 1);
    const double z01 = ground(i, j + 1);
    z = (1 - fx) * (1 - fy) * z00 + fx * (1 - fy) * z10 + fx * fy * z11 + (1 - fx) * fy * z01;
    down = Vector2D(((z00 - z10) * (1 - fy) + (z01 - z11) * fy) / domain.getDx(),
                    ((z00 - z01) * (1 - fx) + (z10 - z11) * fx) / domain.getDy());
    return;
  }
  z = ground(clamped_index(ci, nx), clamped_index(cj, ny));
  down = Vector2D(0, 0);
}

// ---------------------------------------------------------------------------------------------
// The fan's deposit

void Splay::update(Domain& domain, MassBalance* mass_balance, unsigned const& iteration,
                   unsigned char facies, std::vector<Point2D>* footprint) const
{
  if (footprint) footprint->clear();

  // The box of the fan: O ± n and O + R·d ± n, n the left normal of d scaled by R·o (the fan
  // is never wider than o·R on either side).
  const Point2D n = left_normal(_dir) * (_length * _aspect);
  const Point2D tip = _origin + _dir * _length;
  const Point2D corners[] = {_origin + n, _origin - n, tip + n, tip - n};
  double xmin = corners[0].get_abscissa(), xmax = xmin;
  double ymin = corners[0].get_ordinate(), ymax = ymin;
  for (Point2D const& c : corners) {
    xmin = std::min(xmin, c.get_abscissa());
    xmax = std::max(xmax, c.get_abscissa());
    ymin = std::min(ymin, c.get_ordinate());
    ymax = std::max(ymax, c.get_ordinate());
  }
  const double dx = domain.getDx();
  const double dy = domain.getDy();
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (!node_range(xmin, xmax, dx, domain.getNx(), i0, i1)) return;
  if (!node_range(ymin, ymax, dy, domain.getNy(), j0, j1)) return;

  const double base = _zlevel - _thmax;
  const double erosion_limit = _neck_shift * _length;
  const unsigned char laid = fan_facies(facies);
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const Point2D v = Point2D(i * dx, j * dy) - _origin;
      const double x = _dir.scalar(v);
      const double t = thickness(x, _dir.vectorial(v));
      if (!(t > 0)) continue;
      DepositionSet& pillar = domain.getObject(i, j);
      bool listed = false;
      if (x < erosion_limit && pillar.getZTopRel() > base) {
        domain.erode_down_to(RE_SPLAY, i, j, base, mass_balance);
        if (footprint) footprint->emplace_back(i, j);
        listed = true;
      }
      const double top = pillar.getZTopRel();
      if (!(top < _zlevel)) continue;
      if (pillar.water_depth() == 0) {
        const Facies f(laid, grainsize(t / _thmax));
        if (_zlevel <= top + t)
          domain.deposit_up_to(RE_SPLAY, i, j, _zlevel, f, iteration, mass_balance);
        else
          domain.deposit(RE_SPLAY, i, j, t, f, iteration, mass_balance);
        pillar.visited(true);
      }
      if (footprint && !listed) footprint->emplace_back(i, j);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lobes

bool Splay::LobeFlow::grows() const
{
  return std::isfinite(w) && w > 0 && std::isfinite(U) && U > 0 && std::isfinite(H) && H > 0;
}

// A lobe channel of half-span w carries q at the uniform-flow velocity of a wide channel,
// g·H·S = cf·U² with H = q/(2w·U):  U³ = g·q·S / (2w·cf).
Splay::LobeFlow Splay::lobe_flow(double q, double slope, double cf)
{
  LobeFlow flow{};
  flow.w = lobe_width_factor * std::pow(q, lobe_width_exponent);
  flow.U = std::pow(QV_G * q * slope / (2 * flow.w * cf), 1.0 / 3.0);
  flow.H = q / (2 * flow.w * flow.U);
  return flow;
}

void Splay::mature(Domain& domain, MassBalance* mass_balance, unsigned iteration, double Q,
                   double S, double cf, double /*W*/, double p,
                   std::vector<Point2D>* footprint)
{
  if (footprint) footprint->clear();
  for (int k = 0;; ++k) {
    const double u = _toss();
    if (k >= max_lobes || !(u > 1 - p)) break;
    const double f = _share();
    const LobeFlow flow = lobe_flow(f * Q, S, cf);
    if (flow.grows()) grow_lobe(domain, mass_balance, iteration, flow, footprint);
  }
}

// The march: from the apex at level z along the axis, one point w ahead per step, each at the
// ground or at z, whichever is lower; the step's bed is laid, then the heading turns towards the
// downhill side, θ += g/U² with g = (N·down + noise)·9.81·w (a lateral pull on a flow of speed U
// over a step of length w). Only the last two points are kept: nothing else of the lobe's
// centerline is read.
void Splay::grow_lobe(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                      LobeFlow const& flow, std::vector<Point2D>* footprint)
{
  const double w = flow.w;
  const double max_steps = std::ceil(max_lobe_path * _length / w);
  Point3D cur(_origin, _zlevel);
  Point3D prev(cur);
  double theta = arc_tan(_dir);
  Vector2D n_prev = left_normal(_dir);
  for (double steps = 1;; ++steps) {
    const Vector2D heading(std::cos(theta), std::sin(theta));
    const Point2D ahead = cur + heading * w;
    double ground = 0;
    Vector2D down(0, 0);
    domain_elevation(domain, ahead, ground, down);
    const Point3D next(ahead, std::min(_zlevel, ground));
    const Vector2D n = left_normal(heading);
    lay_lobe_step(domain, mass_balance, iteration, flow, cur, next, heading, n_prev, n, footprint);
    prev = cur;
    cur = next;
    n_prev = n;

    const double noise = _noise();
    const double g = (n.scalar(down) + noise) * QV_G * w;
    const Point2D v = Point2D(cur) - _origin;
    const double x = _dir.scalar(v);
    if (!(x >= 0) || !(x < _length)) break;
    if (!(std::fabs(_dir.vectorial(v)) < ordinate(x, 1))) break;
    theta += g / (flow.U * flow.U);
    if (!(steps < max_steps)) break;
  }
  lay_end_fan(domain, mass_balance, iteration, w, prev, cur);
}

// Over the quadrilateral cur ± w·N_prev, next ± w·N (its vertices rounded to nodes), a node at
// signed distance s from the step's line gets a parabolic bed dz = max(0, H·(1 − s²/w²)) below
// cur: z_b = z(cur) − dz. A pillar above z_b is cut down to it; one then below z_b + dz is filled
// up to it with splay-channel deposit.
void Splay::lay_lobe_step(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                          LobeFlow const& flow, Point3D const& cur, Point3D const& next,
                          Vector2D const& heading, Vector2D const& n_prev, Vector2D const& n,
                          std::vector<Point2D>* footprint)
{
  const double w = flow.w;
  ConvexPolyedra2D quad;
  quad.add_vertex(cur + n_prev * w);
  quad.add_vertex(next + n * w);
  quad.add_vertex(next - n * w);
  quad.add_vertex(cur - n_prev * w);
  domain.rel2Grid(quad);
  quad.find_points_with_integer_coordinates_inside(_lobe_nodes);

  const Facies fill(FACIES_CCH_ID, lobe_fill_granulo);
  for (Point2D const& node : _lobe_nodes) {
    if (!domain.is_on_grid_nearest(node)) continue;
    // A whole-number point on the grid: its coordinates are node indices.
    const int i = static_cast<int>(node.get_abscissa());
    const int j = static_cast<int>(node.get_ordinate());
    const double s = heading.vectorial(domain.grid2Rel(i, j) - cur);
    const double dz = std::max(0.0, flow.H * (1 - s * s / (w * w)));
    const double bed = cur.get_elevation() - dz;
    DepositionSet& pillar = domain.getObject(i, j);
    bool listed = false;
    if (pillar.getZTopRel() > bed) {
      domain.erode_down_to(RE_SPLAY, i, j, bed, mass_balance);
      if (footprint) footprint->emplace_back(i, j);
      listed = true;
    }
    if (bed + dz > pillar.getZTopRel()) {
      domain.deposit_up_to(RE_SPLAY, i, j, bed + dz, fill, iteration, mass_balance);
      pillar.visited(true);
      if (footprint && !listed) footprint->emplace_back(i, j);
    }
  }
}

void Splay::lay_end_fan(Domain& domain, MassBalance* mass_balance, unsigned iteration,
                        double w, Point3D const& prev, Point3D const& last) const
{
  const double angle = arc_tan(Point2D(last) - Point2D(prev));
  Splay fan(_calc, _seeds, prev, Vector2D(std::cos(angle), std::sin(angle)),
            end_fan.length_in_w * w, end_fan.aspect, prev.get_elevation(), end_fan.thickness,
            end_fan.widest, end_fan.neck, end_fan.neck_shift, end_fan.neck_rate);
  // Set as it stands: the end fan's law is the system's own, not a user's.
  fan._maxgr = end_fan.maxgr;
  fan._mingr = end_fan.mingr;
  fan._z_halfgr = end_fan.z_halfgr;
  fan.update(domain, mass_balance, iteration, FACIES_CCH_ID, nullptr);
}
