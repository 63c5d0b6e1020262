// The domain's grid, its accessors and whole-grid values, and its flow frame and margins.
//
// Notation: nx, ny node counts; dx, dy lags (m); mx, my margins (cells); θ = _flow_dir, the flow
// direction relative to the grid (radians, counter-clockwise from the grid's x axis);
// c = cos θ, s = sin θ, f = (c, s) the unit flow vector; ε = QV_EPSILON. Corners are first given
// in node indices (reals) and then turned into the relative frame (m) by GridParams::grid2Rel.
// U and D are the upstream and downstream margin corners.
#include "Domain.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "Invariant.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "TraceMessage.hpp"

const std::array<Vector2D, 8> Domain::_grid_vectors = {
    Vector2D(-1, -1), Vector2D(0, -1), Vector2D(1, -1), Vector2D(-1, 0),
    Vector2D(1, 0),   Vector2D(-1, 1), Vector2D(0, 1),  Vector2D(1, 1)};

namespace {

// The π/4 sectors of get_vector: each upper bound (excluded; the odd multiples of QV_2PI / 16)
// and the index in _grid_vectors of the offset for the angles below it and at or above the
// previous bound. An angle at or above the last bound turns back to the first sector's (1, 0).
struct Sector {
  double upper;  // radians
  int vector;    // index in Domain::_grid_vectors
};
constexpr Sector sectors[] = {
    {0.39269908125, 4},  // (1, 0)
    {1.17809724375, 7},  // (1, 1)
    {1.96349540625, 6},  // (0, 1)
    {2.74889356875, 5},  // (−1, 1)
    {3.53429173125, 3},  // (−1, 0)
    {4.31968989375, 0},  // (−1, −1)
    {5.10508805625, 1},  // (0, −1)
    {5.89048621875, 2},  // (1, −1)
};
constexpr int sector_beyond_last = 4;  // [5.89048621875, QV_2PI): (1, 0)

// Largest angle (radians, in size) that get_vector wraps: the wrap turns one QV_2PI at a time,
// so an angle far from 0 would loop for ages (1e30, the flow direction before update_slope) or
// forever (an infinity). 1000 rad is some 160 turns, far beyond any angle the channel or the
// steepest path hands over.
constexpr double max_wrapped_angle = 1000.0;

}  // namespace

// --- Construction and copy ---------------------------------------------------------------------

Domain::Domain(MeanderCalculator const* calc, SeedGenerator* seeds, MassBalance* mass_balance,
               double const& dx, double const& dy, int const& nx, int const& ny,
               Point2D const& origin, double const& rotation, double const& zref,
               unsigned const& age, Facies const& facies)
    : Grid2D<DepositionSet>(dx, dy, nx, ny, 0, 0, 1),
      _margin_x(QV_UNKNOWN_INT_VALUE),
      _margin_y(QV_UNKNOWN_INT_VALUE),
      _mesh_diag(0),
      _slope(QV_UNKNOWN_REAL_VALUE),
      _cos_flow(QV_UNKNOWN_REAL_VALUE),
      _sin_flow(QV_UNKNOWN_REAL_VALUE),
      _slope_x(QV_UNKNOWN_REAL_VALUE),
      _slope_y(QV_UNKNOWN_REAL_VALUE),
      _erod_max(0),
      _erod_mean(0),
      _flow_dir(QV_UNKNOWN_REAL_VALUE),
      _zmin_border{QV_MAX_REAL_VALUE, QV_MAX_REAL_VALUE},
      _zmax_border{QV_MIN_REAL_VALUE, QV_MIN_REAL_VALUE},
      _neigh_dot{},
      _up_border(Point2D(0, 0), Point2D(1, 0)),
      _down_border(Point2D(0, 0), Point2D(1, 0)),
      _calc(calc),
      _tracer(nullptr),
      _seeds(seeds),
      _mass_balance(mass_balance)
{
  QV_ASSERT_IN(calc != NULL, invariant_file);
  QV_ASSERT_IN(seeds != NULL, invariant_file);
  QV_ASSERT_IN(mass_balance != NULL, invariant_file);
  _tracer = calc->tracer();
  _erod_max = calc->default_erod_coef();
  _erod_mean = _erod_max;

  setLocation(origin.get_abscissa(), origin.get_ordinate(), zref);
  setRotation(rotation);

  // One profile shared by every pillar: assigning it to a pillar's one-value profile reuses the
  // pillar's storage.
  const std::vector<double> profile(1, _erod_max);
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      DepositionSet& pillar = getObject(i, j);
      pillar.age(age);
      pillar.last_facies(facies);
      pillar.erodibility_profile(profile, QV_UNKNOWN_REAL_VALUE, 0);
      pillar._pos_rel = Point2D(i * _dx, j * _dy);
      pillar._pos_geo = grid2Geo(i, j);
      pillar.set_zref_geo(zref);
    }
  }

  // d = √(dx² + dy²)
  _mesh_diag = std::sqrt(_dx * _dx + _dy * _dy);
}

Domain::~Domain() = default;

void Domain::resetFrom(Domain const& dom)
{
  QV_ASSERT_IN(isCompatibleWith(dom, true), invariant_file);
  if (this == &dom) return;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) getObject(i, j).resetFrom(dom.getObject(i, j));

  _margin_x = dom._margin_x;
  _margin_y = dom._margin_y;
  _mesh_diag = dom._mesh_diag;
  _slope = dom._slope;
  _cos_flow = dom._cos_flow;
  _sin_flow = dom._sin_flow;
  _slope_x = dom._slope_x;
  _slope_y = dom._slope_y;
  _erod_max = dom._erod_max;
  _erod_mean = dom._erod_mean;
  _flow_dir = dom._flow_dir;
  _zmin_border = dom._zmin_border;
  _zmax_border = dom._zmax_border;
  _neigh_dot = dom._neigh_dot;
  _up_margin_corner = dom._up_margin_corner;
  _down_margin_corner = dom._down_margin_corner;
  _up_border = dom._up_border;
  _down_border = dom._down_border;
  _up_grid_corner = dom._up_grid_corner;
  _down_grid_corner = dom._down_grid_corner;
  _box_corners = dom._box_corners;
  // The copies' buffers need not have the original's slots; the growth measured goes on.
  count_units();
  _ledger_age = dom._ledger_age;
  _units_at_age = dom._units_at_age;
  _last_growth = dom._last_growth;
  _growth_age = dom._growth_age;
  _relief_keys = dom._relief_keys;
  _relief = dom._relief;
  _tecto_keys = dom._tecto_keys;
  _tecto_rate = dom._tecto_rate;
  _tecto_moved = dom._tecto_moved;
}

// --- iDomain -----------------------------------------------------------------------------------

Point2D Domain::getOriginGeo() const
{
  return Point2D(_location.get_abscissa(), _location.get_ordinate());
}

QV_real Domain::getZrefGeo() const { return _location.get_elevation(); }

QV_real Domain::getRotGridGeo() const { return _rotation; }

QV_real Domain::getRotFlowGeo() const { return flow_direction(); }

QV_real Domain::getSlope() const { return _slope; }

QV_real Domain::getSlopeAlongX() const { return _slope_x; }

QV_real Domain::getSlopeAlongY() const { return _slope_y; }

QV_real Domain::getErodMax() const { return _erod_max; }

QV_age Domain::getOldestAge() const { return oldest_age(); }

QV_real Domain::getZMaxGeo() const { return maximum_elevation(); }

QV_real Domain::getZMinGeo() const { return minimum_elevation(); }

QV_real Domain::getZMaxRel() const { return getZMaxGeo() - getZrefGeo(); }

QV_real Domain::getZMinRel() const { return getZMinGeo() - getZrefGeo(); }

Point2D Domain::getRelPointFromGrid(QV_int const& ix, QV_int const& iy) const
{
  return grid2Rel(ix, iy);
}

Point2D Domain::getGeoPointFromGrid(QV_int const& ix, QV_int const& iy) const
{
  return grid2Geo(ix, iy);
}

Point2D Domain::getRelPointFromGeo(Point2D const& geoPoint) const
{
  Point2D p(geoPoint);
  return geo2Rel(p);
}

Point2D Domain::getGeoPointFromRel(Point2D const& relPoint) const
{
  Point2D p(relPoint);
  return rel2Geo(p);
}

Point2D Domain::getGridPointFromGeo(Point2D const& geoPoint) const
{
  Point2D p(geoPoint);
  return geo2Grid(p, true);
}

Point2D Domain::getGridPointFromRel(Point2D const& relPoint) const
{
  Point2D p(relPoint);
  return rel2Grid(p, true);
}

bool Domain::isValid(QV_int const& ix, QV_int const& iy) const
{
  return is_on_grid(Point2D(ix, iy));
}

QV_real Domain::getMeshX() const { return _dx; }

QV_real Domain::getMeshY() const { return _dy; }

QV_int Domain::getNbNodeX() const { return _nx; }

QV_int Domain::getNbNodeY() const { return _ny; }

GridParams Domain::getGrid() const { return GridParams(*this); }

QV_real Domain::getMinTopo(bool with_water_depth) const { return min_topo(with_water_depth); }

QV_real Domain::getMaxTopo(bool with_water_depth) const { return max_topo(with_water_depth); }

QV_real Domain::getMeanTopo(bool with_water_depth) const { return mean_topo(with_water_depth); }

// --- Whole-grid values -------------------------------------------------------------------------

unsigned Domain::oldest_age() const
{
  unsigned oldest = getObject(0, 0).age();
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) oldest = std::max(oldest, getObject(i, j).age());
  return oldest;
}

double Domain::maximum_elevation() const
{
  double z = QV_MIN_REAL_VALUE;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) z = std::max(z, getObject(i, j).getZTopGeo());
  return z;
}

double Domain::minimum_elevation() const
{
  double z = QV_MAX_REAL_VALUE;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) z = std::min(z, getObject(i, j).getZBotGeo());
  return z;
}

namespace {

// Geographic top of a pillar, with its water depth when asked: top + zref (+ wd).
double geo_top(DepositionSet const& pillar, bool with_water)
{
  return pillar.getZTopGeo() + (with_water ? pillar.water_depth() : 0.0);
}

}  // namespace

double Domain::min_topo(bool with_water) const
{
  double z = QV_MAX_REAL_VALUE;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) z = std::min(z, geo_top(getObject(i, j), with_water));
  return z;
}

double Domain::max_topo(bool with_water) const
{
  double z = QV_MIN_REAL_VALUE;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) z = std::max(z, geo_top(getObject(i, j), with_water));
  return z;
}

// mean = Σ (top + zref (+ wd)) / (nx·ny)
double Domain::mean_topo(bool with_water) const
{
  double sum = 0;
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) sum += geo_top(getObject(i, j), with_water);
  return sum / (static_cast<double>(_nx) * static_cast<double>(_ny));
}

void Domain::forget_remaining()
{
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i) getObject(i, j).residual(0);
}

// An extrapolated read-out outside the grid needs the border elevations, which only a computed
// pseudo-topography or a read simulation block sets.
void Domain::refuse_extrapolation() const
{
  trace_message(_tracer, TL_ERROR,
                "Domain border elevations not yet computed... Is there any valid domain?");
  QV_ASSERT_IN(false, invariant_file);
}

bool Domain::go_on() const { return _tracer == nullptr || _tracer->progress(1); }

iTracer const* Domain::exchange_tracer(iTracer const* tracer)
{
  iTracer const* held = _tracer;
  _tracer = tracer;
  return held;
}

// --- Flow frame and margins --------------------------------------------------------------------

void Domain::update_slope(double slope, double direction)
{
  // θ = (90 − direction − rotation)·QV_PI / 180
  const double theta = _calc->relative_flow_direction(_rotation, direction);
  const double c = std::cos(theta);
  const double s = std::sin(theta);

  // The upstream grid corner lies on the high x side when the flow runs towards −x (c ≤ −ε), on
  // the high y side when it runs towards −y (s < 0), unless the flow runs along x (|c| ≥ ε,
  // |s| < ε). The downstream corner is the opposite one; each margin corner is its grid corner
  // pushed outward by mx along x and my along y. Real arithmetic: nx − 1 + mx stays finite for
  // unset margins (2147483647).
  const bool along_x = !(std::fabs(c) < QV_EPSILON) && std::fabs(s) < QV_EPSILON;
  const bool up_high_x = !(std::fabs(c) < QV_EPSILON) && c < 0;
  const bool up_high_y = !along_x && s < 0;
  const double low_x = 0;
  const double high_x = _nx - 1.0;
  const double low_y = 0;
  const double high_y = _ny - 1.0;
  const double mx = _margin_x;
  const double my = _margin_y;
  auto rel = [this](double gx, double gy) {
    Point2D p(gx, gy);
    return grid2Rel(p);
  };
  const Point2D up_grid = rel(up_high_x ? high_x : low_x, up_high_y ? high_y : low_y);
  const Point2D down_grid = rel(up_high_x ? low_x : high_x, up_high_y ? low_y : high_y);
  const Point2D up_margin =
      rel(up_high_x ? high_x + mx : low_x - mx, up_high_y ? high_y + my : low_y - my);
  const Point2D down_margin =
      rel(up_high_x ? low_x - mx : high_x + mx, up_high_y ? low_y - my : high_y + my);

  // Both border lines run across the flow: direction (−s, c), f turned a quarter turn
  // counter-clockwise. A direction that is not finite gives no line: the line's invariant is
  // thrown here, before any field changes.
  const Vector2D across(-s, c);
  const Line2D up_border(up_margin, across);
  const Line2D down_border(down_margin, across);

  // The box: lines A through (D.x, U.y) and B through (U.x, D.y), both along f, cut by the two
  // borders (never parallel to them).
  const Vector2D along(c, s);
  const Line2D a(Point2D(down_margin.get_abscissa(), up_margin.get_ordinate()), along);
  const Line2D b(Point2D(up_margin.get_abscissa(), down_margin.get_ordinate()), along);
  a.intersection(up_border, _box_corners[0]);
  b.intersection(down_border, _box_corners[1]);
  a.intersection(down_border, _box_corners[2]);
  b.intersection(up_border, _box_corners[3]);

  _flow_dir = theta;
  _slope = slope;
  _cos_flow = c;
  _sin_flow = s;
  _slope_x = slope * c;
  _slope_y = slope * s;
  for (std::size_t k = 0; k < _grid_vectors.size(); ++k)
    _neigh_dot[k] = along.scalar(_grid_vectors[k]);
  _up_grid_corner = up_grid;
  _down_grid_corner = down_grid;
  _up_margin_corner = up_margin;
  _down_margin_corner = down_margin;
  _up_border = up_border;
  _down_border = down_border;
}

double Domain::flow_direction() const
{
  return _calc->absolute_flow_direction(_rotation, _flow_dir);
}

Vector2D Domain::get_vector(double a) const
{
  if (!(std::fabs(a) <= max_wrapped_angle)) {
    // Not finite (NaN included) or too far from 0 to wrap: no sector.
    if (_tracer != nullptr && _tracer->traceLevel(TL_FATAL)) {
      std::ostringstream os;
      os << "Wrong angle: a=" << a << " should be inside [0, 2*PI=" << QV_2PI << "]";
      trace_message(_tracer, TL_FATAL, os.str());
    }
    return Vector2D(0, 0);
  }
  while (a < 0) a += QV_2PI;
  while (a >= QV_2PI) a -= QV_2PI;
  for (Sector const& sector : sectors)
    if (a < sector.upper) return _grid_vectors[static_cast<std::size_t>(sector.vector)];
  return _grid_vectors[sector_beyond_last];
}

void Domain::next_steepest_node(int& i, int& j, bool reverse) const
{
  const Vector2D v = get_vector(reverse ? _flow_dir + QV_PI : _flow_dir);
  // The offsets hold −1, 0 or 1 exactly.
  i += static_cast<int>(v.get_abscissa());
  j += static_cast<int>(v.get_ordinate());
}

bool Domain::is_inside_upstream_margin(Point2D const& p) const
{
  return (p - _up_grid_corner).scalar(Point2D(_cos_flow, _sin_flow)) < 0;
}

bool Domain::is_inside_downstream_margin(Point2D const& p) const
{
  return (p - _down_grid_corner).scalar(Point2D(_cos_flow, _sin_flow)) > 0;
}

bool Domain::is_beyond_upstream_margin(Point2D const& p) const
{
  return (p - _up_margin_corner).scalar(Point2D(_cos_flow, _sin_flow)) < 0;
}

bool Domain::is_beyond_downstream_margin(Point2D const& p) const
{
  return (p - _down_margin_corner).scalar(Point2D(_cos_flow, _sin_flow)) > 0;
}

bool Domain::steepest_stop(int i, int j, bool reverse) const
{
  const Point2D p(i * _dx, j * _dy);
  return reverse ? is_beyond_upstream_margin(p) : is_beyond_downstream_margin(p);
}

bool Domain::cutoff_ok(Point2D const& p, bool downstream) const
{
  return downstream ? !is_inside_downstream_margin(p) : !is_inside_upstream_margin(p);
}

// Folding by reflection: a position d cells beyond the border (d = idx − (n − 1) or −idx) lies,
// in the band of m cells, at d mod 2m from the border, mirrored while that is at most m and
// counted back from 2m otherwise. 64-bit arithmetic: −idx and 2m never overflow.
bool Domain::margin_idx(int n, int& idx, int& m) const
{
  if (std::min(m, n - 1) < 1)
    m = 1;
  else if (m >= n)
    m = n - 1;
  if (idx >= 0 && idx <= n - 1) return false;
  // One node across: the only node is the border itself, and both readings give its value.
  if (n <= 1) {
    idx = 0;
    return false;
  }
  const std::int64_t last = n - 1;
  const std::int64_t band = 2 * static_cast<std::int64_t>(m);
  if (idx > last) {
    const std::int64_t r = (idx - last) % band;
    const bool mirrored = r <= m;
    idx = static_cast<int>(mirrored ? last - r : last - (band - r));
    return mirrored;
  }
  const std::int64_t t = (-static_cast<std::int64_t>(idx)) % band;
  const bool mirrored = t <= m;
  idx = static_cast<int>(mirrored ? t : band - t);
  return mirrored;
}
