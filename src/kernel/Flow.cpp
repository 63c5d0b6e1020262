// The flow record at one centerline point: state updates, velocity and concentration profiles of
// the flow column, grain sizes at a height and over a layer.
//
// Notation (see Flow.hpp): H the maximum flow depth _hmax (m); z a height from the bottom of the
// column (m); side +1 outer bank, −1 inner bank, otherwise the centerline; u(side) the bank
// velocity and u*(side) the shear velocity (m/s); ws a class's settling velocity (m/s); a = 0.01·H
// the reference height of the Rouse profiles (m); R(z) the relative Rouse concentration; c0 a
// class's reference concentration; ε = QV_EPSILON (1e-6).
#include "Flow.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <utility>

#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"

namespace {

constexpr char flow_file[] = "src/kernel/Flow.cpp";

// Reference height of the Rouse profiles and the height that stands for the top of the column,
// as fractions of H.
constexpr double rouse_ref_fraction = 0.01;
constexpr double rouse_top_fraction = 0.99;
// Relative concentrations below this count as none.
constexpr double rouse_min = 1e-9;
// The percentile walk of a grain-size profile: at least this step (m), else a tenth of the layer.
constexpr double profile_min_step = 0.1;
constexpr double profile_divisions = 10.0;

// The number of samples z1 + k·step, k = 0, 1, ..., that lie at or below zt (z1 ≤ zt, step > 0,
// both finite): the quotient, corrected for its rounding against the samples themselves.
double sample_count(double z1, double zt, double step)
{
  double n = std::floor((zt - z1) / step) + 1;
  while (n > 1 && z1 + (n - 1) * step > zt) n -= 1;
  while (z1 + n * step <= zt) n += 1;
  return n;
}

// Mean of f over the samples z1 + k·step (k = 0, 1, ...) at or below zt; 0 without a sample
// (z1 > zt or a bound that is not a number). f must be constant below lo and above hi: the
// samples there are counted and f is evaluated once for each side, so that the work is bounded by
// the band [lo, hi] (about (hi − lo)/step + 4 evaluations) however far the layer reaches. A step
// that is not positive and finite gives the one sample at z1; an infinite zt the value above the
// band. When the layer lies within the band the sum runs sample by sample, in order.
template <class F>
double layer_mean(double z1, double zt, double step, double lo, double hi, F f)
{
  if (!(z1 <= zt)) return 0;
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(z1)) return f(z1);
  if (!std::isfinite(zt)) return f(zt);
  const double n = sample_count(z1, zt, step);
  // Samples before k_lo lie a whole step below lo, samples from k_hi on a whole step above hi.
  const double k_lo = std::clamp(std::floor((lo - z1) / step) - 1, 0.0, n);
  const double k_hi = std::clamp(std::ceil((hi - z1) / step) + 2, k_lo, n);
  double sum = 0;
  if (k_lo > 0) sum += k_lo * f(z1);
  for (double k = k_lo; k < k_hi; k += 1) sum += f(z1 + k * step);
  if (k_hi < n) sum += (n - k_hi) * f(z1 + (n - 1) * step);
  return sum / n;
}

// The fluvial profile (e − e²/2 + K)/K at the top of the column (e = 1), or at e = 0 for a
// column of at most 1e-6 m, where z/H is taken as 0.
double top_profile(bool thin_column)
{
  const double e = thin_column ? 0.0 : 1.0;
  return (e - e * e / 2 + Flow::profile_k) / Flow::profile_k;
}

// A = M·a − 2^0.8 of the turbidite profile, a = top_profile; M = Γ(1.3)·0.9823111200878368/Γ(1.8),
// computed once.
double turbidite_denominator(bool thin_column)
{
  static const double m = std::tgamma(1.3) * Flow::turb_m_factor / std::tgamma(1.8);
  return m * top_profile(thin_column) - Flow::turb_top;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and copy

Flow::Flow(MeanderCalculator const* mc)
    : _u1(0), _p1(0), _p2(0), _p3(0), _p4(0), _hmax(0), _u0(0), _width(0), _hmean(0), _se_gen(0),
      _se(0), _cmean(0), _cf(0), _cf_skin(0), _discharge(0), _mc(mc), _grains()
{
}

Flow::Flow(MeanderCalculator const* mc, Flow const& other) : Flow(other) { _mc = mc; }

Flow& Flow::operator=(Flow const& flow)
{
  // Checked first: a refused assignment leaves the record as it was.
  QV_ASSERT_AT(_mc == flow._mc, "_mc == flow._mc", flow_file, __LINE__);
  _width = flow._width;
  _hmean = flow._hmean;
  _hmax = flow._hmax;
  _se_gen = flow._se_gen;
  _se = flow._se;
  _u0 = flow._u0;
  _u1 = flow._u1;
  _cmean = flow._cmean;
  _cf = flow._cf;
  _cf_skin = flow._cf_skin;
  _p1 = flow._p1;
  _p2 = flow._p2;
  _p3 = flow._p3;
  _p4 = flow._p4;
  _discharge = flow._discharge;
  return *this;
}

Flow operator+(Flow const& a, Flow const& b)
{
  Flow r(a);
  r._hmean += b._hmean;
  r._hmax += b._hmax;
  r._se += b._se;
  r._u0 += b._u0;
  r._u1 += b._u1;
  r._cmean += b._cmean;
  r._discharge += b._discharge;
  return r;
}

Flow operator*(Flow const& a, double k)
{
  Flow r(a);
  r._hmean *= k;
  r._hmax *= k;
  r._se *= k;
  r._u0 *= k;
  r._u1 *= k;
  r._cmean *= k;
  r._discharge *= k;
  return r;
}

Flow operator/(Flow const& a, double k)
{
  Flow r(a);
  if (k == 0) return r;  // nothing to scale by
  r._hmean /= k;
  r._hmax /= k;
  r._se /= k;
  r._u0 /= k;
  r._u1 /= k;
  r._cmean /= k;
  r._discharge /= k;
  return r;
}

// ---------------------------------------------------------------------------------------------
// State updates

bool Flow::init_flow(double width, double hmean, double u0, double u1, double cf,
                     std::vector<double> const& vols, Flow const* like)
{
  // Both refusals come before any change.
  QV_ASSERT_AT(vols.size() >= class_count, "vols.size() >= 16", flow_file, __LINE__);
  const double cmean = calc().global_concentration();
  QV_ASSERT_AT(cmean > 0, "_cmean > 0", flow_file, __LINE__);
  _cf = cf;
  _cmean = cmean;
  // The generator of the width being initialised: se_gen = w / (32.373·c).
  _width = width;
  cmp_superelevation_generator();
  update_flow(width, hmean, u0, 0);
  _u1 = u1;
  init_sed_load(vols, like);
  return true;
}

bool Flow::update_flow(double width, double hmean, double u0, double curvature)
{
  MeanderCalculator const& mc = calc();
  _width = width;
  _hmean = hmean;
  _hmax = mc.hflow_max_from_hmax(mc.hmax_from_hmean(hmean));
  _u0 = u0;
  _discharge = mc.flow_discharge_from_width_hmean_and_velocity(_width, _hmean, u0);
  // Superelevation of the outer bank of a turbidity current: se = |κ|·se_gen·u0².
  _se = 0;
  if (turbidite()) _se = std::abs(curvature) * _se_gen * u0 * u0;
  mc.compute_pde_parameters(_width, _hmean, u0, _cf, _cmean, _p1, _p2, _p3, _p4);
  _cf_skin = _cf;
  return true;
}

bool Flow::update_flow_as(Flow const& model, double curvature, bool turbidite)
{
  // H, the discharge and p1..p4 depend on width, depth, velocity, friction and concentration
  // only: with the last two equal, model's values are the ones update_flow would compute.
  if (!(_mc == model._mc && _cf == model._cf && _cmean == model._cmean)) return false;
  _width = model._width;
  _hmean = model._hmean;
  _hmax = model._hmax;
  _u0 = model._u0;
  _discharge = model._discharge;
  // se = |κ|·se_gen·u0², as update_flow, with this record's generator.
  _se = 0;
  if (turbidite) _se = std::abs(curvature) * _se_gen * _u0 * _u0;
  _p1 = model._p1;
  _p2 = model._p2;
  _p3 = model._p3;
  _p4 = model._p4;
  _cf_skin = _cf;
  return true;
}

bool Flow::holds_shares(GrainTable const* table, std::vector<double> const& vols)
{
  if (table == nullptr) return false;
  for (std::size_t i = 0; i < class_count; ++i) {
    const double held = (*table)[i].load();
    if (std::memcmp(&held, &vols[i], sizeof held) != 0) return false;
  }
  return true;
}

bool Flow::init_sed_load(std::vector<double> const& vols, Flow const* like)
{
  QV_ASSERT_AT(vols.size() >= class_count, "vols.size() >= 16", flow_file, __LINE__);
  // Any classes held are replaced: the record always ends with the sixteen. The shares come
  // finest first, position i being class i + 1 of the grain-size scale (1 the clay, 16 the
  // cobbles): the class 0 default of 1 mm must never stand for the clay share, and the mean and
  // the percentile grain size of one class must agree.
  // A class depends on its position and share alone, and a table never changes once built: one
  // with the same shares, bit for bit, is the same sixteen classes, so the points of a channel
  // share one table instead of a kilobyte each.
  if (holds_shares(_grains.get(), vols)) return true;
  if (like != nullptr && holds_shares(like->_grains.get(), vols)) {
    _grains = like->_grains;
    return true;
  }
  auto table = std::make_shared<GrainTable>();
  for (std::size_t i = 0; i < class_count; ++i)
    (*table)[i] = Grainsize(static_cast<int>(i) + 1, vols[i], QV_DENSITY_SED);
  _grains = std::move(table);
  return true;
}

bool Flow::superelevation(double curvature)
{
  _se = 0;
  if (turbidite()) _se = std::abs(curvature) * _se_gen * _u0 * _u0;
  return true;
}

bool Flow::cmp_superelevation_generator()
{
  QV_ASSERT_AT(_cmean > 0, "_cmean > 0", flow_file, __LINE__);
  _se_gen = _width / (_cmean * se_factor);
  return true;
}

bool Flow::cmp_pde_parameters()
{
  calc().compute_pde_parameters(_width, _hmean, _u0, _cf, _cmean, _p1, _p2, _p3, _p4);
  return true;
}

bool Flow::cmp_skin_friction()
{
  _cf_skin = _cf;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Heights

double Flow::get_flow_height(int side) const { return side >= 1 ? _hmax + _se : _hmax - _se; }

double Flow::get_effective_height() const { return calc().hfloweff_from_hmean(_hmean); }

double Flow::overspill_thickness(double z, double w, int side, unsigned n) const
{
  if (side != 1) return 0;
  // After n iterations the share 1 − (1 − c)^n of the column above the bank has spilled.
  const double t = (1 - std::pow(1 - _cmean, static_cast<double>(n))) * (w + _se - z);
  return t < QV_EPSILON ? 0 : t;
}

// ---------------------------------------------------------------------------------------------
// Velocity

double Flow::bank_velocity(int side) const
{
  if (side == 1 || side == -1) return _u0 + side * std::abs(_u1);
  return _u0;
}

double Flow::fluv_vel_profile(double z) const
{
  const double h = _hmax;
  if (!(z >= 0 && z <= h)) return 0;
  // Parabolic profile, 1 at the bed and (0.5 + K)/K at the surface: (e − e²/2 + K)/K.
  const double e = h > QV_EPSILON ? z / h : 0;
  return (e - e * e / 2 + profile_k) / profile_k;
}

double Flow::turb_vel_profile(double z) const
{
  const double h = _hmax;
  if (!(z >= 0 && z <= h)) return 0;
  // ((1 − cos(π·z/H))^0.8·a − 2^0.8·f(z))/A: zero at the bed only for the sine part, zero at the
  // top (where 1 − cos π = 2 and f(H) = a), the velocity maximum inside the current.
  const bool thin = !(h > QV_EPSILON);
  const double denominator = turbidite_denominator(thin);
  if (!(std::abs(denominator) > QV_EPSILON)) return 0;
  const double a = top_profile(thin);
  const double ratio = thin ? 0 : QV_PI * z / h;
  return (std::pow(1 - std::cos(ratio), QV_VEL_TURB_POW) * a - turb_top * fluv_vel_profile(z)) /
         denominator;
}

double Flow::profile(double z, bool turbi) const
{
  return turbi ? turb_vel_profile(z) : fluv_vel_profile(z);
}

double Flow::velocity_at(double z, int side) const
{
  return bank_velocity(side) * profile(z, turbidite());
}

double Flow::mean_velocity_from_to(double z1, double z2, int side) const
{
  const bool turbi = turbidite();
  if (z1 == z2) return _u0 * profile(z1, turbi);
  const double zt = std::max(z1, z2);
  const double h = _hmax;
  const double u = bank_velocity(side);
  if (!turbi) {
    // The layer mean of (e − e²/2 + K)/K is 1 + (3(e1 + e2) − (e1² + e1·e2 + e2²))/(6K); the − 2
    // takes 2/(6K) off, so that the whole column (e1 = 0, e2 = 1) gives exactly u, the
    // depth-averaged velocity, while velocity_at keeps the unscaled profile. Kept as the
    // relation stands: nothing calls it.
    const double e1 = h > QV_EPSILON ? z1 / h : 0;
    const double e2 = h > QV_EPSILON ? zt / h : 0;
    return u * (1 + layer_k * (3 * (e1 + e2) - (e1 * e1 + e1 * e2 + e2 * e2) - 2));
  }
  return layer_mean(z1, zt, h / samples_per_depth, 0, h,
                    [&](double z) { return u * turb_vel_profile(z); });
}

double Flow::shear_velocity_at(double z, int side) const
{
  const double h = _hmax;
  if (!(h > QV_EPSILON) || z > h) return 0;
  // Gradient of the power-law profile U(z) = u·(1 + m)·(z/H)^m, whose column mean is u:
  // dU/dz = (1 + m)·m·|u|/H·(z/H)^(m − 1), taken at zc = max(0.01 m, z) to stay finite at the bed.
  const double zc = std::max(QV_Z0, z);
  const double m = power_law_m;
  return (1 + m) * m * std::abs(bank_velocity(side)) / h * std::pow(zc / h, m - 1);
}

double Flow::cmp_bed_shear_velocity(int side) const
{
  return std::abs(bank_velocity(side)) * shear_factor;
}

// ---------------------------------------------------------------------------------------------
// Concentration

double Flow::relative_rouse(Grainsize const& g, double z, double ustar) const
{
  const double h = _hmax;
  const double a = rouse_ref_fraction * h;
  if (!(h - a > QV_EPSILON)) return 0;
  // Rouse profile: R = ((H − zc)/zc · a/(H − a))^(ws/(κ·u*)), κ = 0.4 (von Kármán), 1 at the
  // reference height; the surface itself (H − zc < ε) is read at 0.99·H.
  double zc = std::max(a, z);
  if (h - zc < QV_EPSILON) zc = rouse_top_fraction * h;
  const double r = std::pow((h - zc) / zc * a / (h - a), g.settling_velocity() / (QV_K * ustar));
  return r < rouse_min ? 0 : r;
}

double Flow::cmp_c0(Grainsize const& g, int side) const
{
  // c0 scales the Rouse profile so that its mean over the column holds the class's share of the
  // mean concentration: c0 = c·share / mean(R).
  double c = calc().global_concentration() * g.load();
  const double h = _hmax;
  const double ustar = cmp_bed_shear_velocity(side);
  if (h >= QV_Z0 && ustar > 0 && h - rouse_ref_fraction * h > QV_EPSILON) {
    const double mean = layer_mean(QV_Z0, h, h / samples_per_depth, rouse_ref_fraction * h, h,
                                   [&](double z) { return relative_rouse(g, z, ustar); });
    if (mean > 0) c = c / mean;
  }
  return std::max(c, 0.0);
}

double Flow::rouse_profile_at(Grainsize const& g, double z, double c0, double ustar) const
{
  if (!(ustar > 0)) return 0;
  return c0 * relative_rouse(g, z, ustar);
}

double Flow::rouse_profile_from_to(Grainsize const& g, double z1, double z2, int side) const
{
  const double c0 = cmp_c0(g, side);
  const double ustar = cmp_bed_shear_velocity(side);
  if (z1 == z2) return rouse_profile_at(g, z1, c0, ustar);
  // Every sample is 0 without shear or without a column above the reference height.
  const double h = _hmax;
  if (!(ustar > 0) || !(h - rouse_ref_fraction * h > QV_EPSILON)) return 0;
  return layer_mean(z1, std::max(z1, z2), h / samples_per_depth, rouse_ref_fraction * h, h,
                    [&](double z) { return c0 * relative_rouse(g, z, ustar); });
}

double Flow::flow_concentration_at(double, int) const { return _cmean; }

double Flow::flow_mean_concentration_from_to(double, double, int) const { return _cmean; }

// ---------------------------------------------------------------------------------------------
// Grain sizes

double Flow::flow_mean_grainsize_at(double z, int side) const
{
  const double zc = std::max(QV_Z0, z);
  const double ustar = cmp_bed_shear_velocity(side);
  double sum = 0;
  double weighted = 0;
  for (std::size_t i = 0; i < grain_count(); ++i) {
    Grainsize const& g = (*_grains)[i];
    if (!(g.load() > 0)) continue;
    const double c = ustar > 0 ? cmp_c0(g, side) * relative_rouse(g, zc, ustar) : 0;
    if (c == 0) break;  // coarser classes do not reach this height either
    sum += c;
    weighted += c * g.diameter();
  }
  return sum != 0 ? Grainsize::cmp_grainsize_norm(weighted / sum) : 0;
}

double Flow::flow_mean_grainsize_from_to(double z1, double z2, int side) const
{
  if (z1 == z2) return flow_mean_grainsize_at(z1, side);
  const double zt = std::max(z1, z2);
  double sum = 0;
  double weighted = 0;
  for (std::size_t i = 0; i < grain_count(); ++i) {
    Grainsize const& g = (*_grains)[i];
    if (!(g.load() > 0)) continue;
    const double m = rouse_profile_from_to(g, z1, zt, side);
    sum += m;
    weighted += m * g.diameter();
  }
  return sum != 0 ? Grainsize::cmp_grainsize_norm(weighted / sum) : 0;
}

double Flow::cached_c0(std::size_t i, int side, C0Cache& cache) const
{
  // c0 depends on the class and the side only, not on the height: one computation per class per
  // query, the same number every time.
  if (!cache.known[i]) {
    cache.value[i] = cmp_c0((*_grains)[i], side);
    cache.known[i] = true;
  }
  return cache.value[i];
}

double Flow::percent_grainsize(double z, double p, int side, C0Cache& cache) const
{
  const double zc = std::max(QV_Z0, z);
  const double ustar = cmp_bed_shear_velocity(side);
  // The class concentrations in order: 0 for a class without share, the walk ending (unlisted)
  // at the first class with share that does not reach zc.
  std::array<double, class_count> listed;
  std::size_t count = 0;
  double total = 0;
  for (std::size_t i = 0; i < grain_count(); ++i) {
    Grainsize const& g = (*_grains)[i];
    if (!(g.load() > 0)) {
      listed[count++] = 0;
      continue;
    }
    const double c = ustar > 0 ? cached_c0(i, side, cache) * relative_rouse(g, zc, ustar) : 0;
    if (c == 0) break;
    total += c;
    listed[count++] = c;
  }
  // k classes, finest first, hold the fraction p of the load at zc.
  int k = 0;
  const double target = total * p;
  if (target > 0) {
    double running = 0;
    for (std::size_t j = 0; j < count; ++j) {
      running += listed[j];
      ++k;
      if (running >= target) break;
    }
  }
  return Grainsize::cmp_grainsize_norm(k);
}

double Flow::flow_percent_grainsize_at(double z, double p, int side) const
{
  C0Cache cache;
  return percent_grainsize(z, p, side, cache);
}

bool Flow::discretized_grainsize_profile(double zbot, double ztop, std::vector<double>& grains,
                                         std::vector<double>& heights, double p, int side,
                                         iTracer const* tracer) const
{
  C0Cache cache;  // c0 does not depend on the height: once per class for the whole profile
  if (!(ztop - zbot >= QV_EPSILON)) {
    // Tested before the text is made: the point bars ask this of every node the channel leaves.
    if (zbot > ztop && trace_admits(tracer, TL_DEBUG))
      trace_message(tracer, TL_DEBUG, "ztop < zbot in discretized_grainsize_profile");
    grains.push_back(percent_grainsize(ztop, p, side, cache));
    heights.push_back(ztop);
    return true;
  }
  const double g_bot = percent_grainsize(zbot, p, side, cache);
  const double g_top = percent_grainsize(ztop, p, side, cache);
  if (g_bot == g_top) {
    grains.push_back(g_bot);
    heights.push_back(ztop);
    return true;
  }
  const double step = std::max(profile_min_step, (ztop - zbot) / profile_divisions);
  double previous = g_bot;
  double last_height = zbot;
  for (double z = zbot; z < ztop; z = std::min(ztop, z + step)) {
    const double g = percent_grainsize(z, p, side, cache);
    if (g == previous) continue;
    grains.push_back(g);
    heights.push_back(z);
    previous = g;
    last_height = z;
    if (g == g_top) break;
  }
  if (ztop > last_height) {
    grains.push_back(g_top);
    heights.push_back(ztop);
  }
  return true;
}

std::string Flow::get_string_descr() const
{
  std::ostringstream os;
  os << std::setprecision(3);
  os << "u0= " << std::setw(6) << _u0 << " "
     << "hmean= " << std::setw(6) << _hmean << " "
     << "u1= " << std::setw(6) << _u1 << " ";
  return os.str();
}

// ---------------------------------------------------------------------------------------------
// Services

MeanderCalculator const& Flow::calc() const
{
  QV_ASSERT_AT(_mc != nullptr, "_mc != NULL", flow_file, __LINE__);
  return *_mc;
}

bool Flow::turbidite() const { return calc().params()->usingTurbi(); }
