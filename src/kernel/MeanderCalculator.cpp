// The calculator itself, the defaults of the two systems, the depth and width conversions, the
// hydraulics and the frame geometry. Forecasts, inferred coefficients and event periods are in
// MeanderCalculatorForecasts.cpp.
//
// Notation (metres and seconds unless stated):
//   h     mean channel depth            hmax  maximum channel depth (parabolic section: 1.5 h)
//   w     channel width                 wl    meander wavelength
//   he    effective flow depth          hf    maximum flow depth
//   u     mean flow velocity (m/s)      cf    friction coefficient (−)
//   c     sediment concentration (−)    g′    reduced gravity (m/s²): g = 9.81 for a river,
//                                             c × R × g for a turbidity current (R = 1.65, the
//                                             submerged relative density of the sediment)
//   A     scour factor (−)              S     sinuosity (−, ≥ 1)
//   d2w   width / mean depth            w2wl  wavelength / width     w2lob  decay length / width
// Angles of grid and flow in degrees in the parameter set, radians in the relative frame; QV_PI
// is the project's 3.14159265 (not full precision, by design).
//
// Every formula is evaluated in the order its comment writes it: the inference compares results
// to the last bit, and a rounding step can fall on either side of a half.
#include "MeanderCalculator.hpp"

#include <algorithm>
#include <cmath>

#include "Invariant.hpp"
#include "QvMath.hpp"
#include "TraceMessage.hpp"

std::string MeanderCalculator::_msg;

namespace {

// Standard deviation of an overbank deposit thickness as a share of its mean.
constexpr double OVERBANK_SPREAD = 0.3;
// Erodibility coefficients are quoted to two decimals in this unit.
constexpr double ERODIBILITY_UNIT = 1e-8;

}  // namespace

MeanderCalculator::MeanderCalculator(const iParameters* params, const iTracer* tracer)
  : _params(params), _tracer(tracer)
{
  QV_ASSERT_IN(params != NULL, invariant_file);
}

MeanderCalculator::~MeanderCalculator()
{
  _params = nullptr;
  _tracer = nullptr;
}

MeanderCalculator::Laws const& MeanderCalculator::laws() const
{
  // One row per system, columns as in Laws. The mesh divisor, the depth rounding and the overbank
  // thickness rule are the systems' own conventions: a river is meshed at a third of its width
  // and its depths kept to 0.1 m, a submarine channel at a quarter and to 1 m. A submarine channel
  // is wider for its depth and shorter in wavelength for its width than a river, and spans fewer
  // widths of its domain; the accepted maximum depths are the range of CHNL_MAX_DEPTH.
  static const Laws fluvial = {
      false, QV_FLU_D2W_FACTOR, QV_FLU_W2WL_FACTOR, QV_FLU_W2LOB_FACTOR, QV_FLU_KOB,
      QV_FLU_KMIG_OLD, QV_FLU_KVP, QV_FLU_TAU_CUT, 2.39e-11, QV_FLU_SINUO, QV_FLU_SINUO_ALLEN,
      QV_FLU_HMAX_TO_MAX_HFLOW, QV_FLU_EFF_TO_MAX_HFLOW, 3.0, 10.0, 1.0, 20.0, 1000.0, 0.04,
      {80, 50, 80, 110}, {50.0, 30.0, 50.0, 70.0},
      {10.0, 30.0, 12.0, 27.0}, {2.0, 20.0, 2.5, 16.0}, 40.0,
      MIN_CHNL_MAX_DEPTH, MAX_CHNL_MAX_DEPTH, 0.5, 80.0};
  static const Laws turbidite = {
      true, QV_TUR_D2W_FACTOR, QV_TUR_W2WL_FACTOR, QV_TUR_W2LOB_FACTOR, QV_TUR_KOB,
      QV_TUR_KMIG_OLD, QV_TUR_KVP, QV_TUR_TAU_CUT, 4.94e-11, QV_TUR_SINUO, QV_TUR_SINUO_ALLEN,
      QV_TUR_HMAX_TO_MAX_HFLOW, QV_TUR_EFF_TO_MAX_HFLOW, 4.0, 1.0, 3.0, 40.0, 100.0, 0.4,
      {60, 30, 60, 90}, {6.0, 3.0, 6.0, 10.0},
      {8.0, 70.0, 10.0, 60.0}, {2.0, 12.0, 2.2, 9.0}, 10.0,
      MIN_TURBI_CHNL_MAX_DEPTH, MAX_TURBI_CHNL_MAX_DEPTH, 0.94, 60.0};
  return _params->usingTurbi() ? turbidite : fluvial;
}

void MeanderCalculator::report(TraceLevel level, char const* text) const
{
  // Tested here too, so that the text becomes a string only when it will be traced.
  if (_tracer == nullptr || !_tracer->traceLevel(level)) return;
  trace_message(_tracer, level, text);
}

double MeanderCalculator::scour() const
{
  const double a = _params->getScourFactor();
  return a > 0 ? a : QV_CHANNEL_A;
}

// ---- Defaults ----------------------------------------------------------------------------------

double MeanderCalculator::default_hmax() const
{
  return _params->getParamDefDouble(KEY_CHNL_MAX_DEPTH);
}

int MeanderCalculator::default_isbx(int i) const
{
  if (i < 0 || i >= QV_MAX_MEANDER_DEFAULT_VALUES) i = 0;
  return laws().isbx[i];
}

double MeanderCalculator::default_sand(int i) const
{
  if (i < 0 || i >= QV_MAX_MEANDER_DEFAULT_VALUES) i = 0;
  return laws().sand[i];
}

double MeanderCalculator::default_sinuo(bool allen) const
{
  Laws const& s = laws();
  return allen ? s.sinuo_allen : s.sinuo;
}

double MeanderCalculator::default_d2w_factor() const { return laws().d2w; }
double MeanderCalculator::default_w2wl_factor() const { return laws().w2wl; }
double MeanderCalculator::default_w2lob_factor() const { return laws().w2lob; }
double MeanderCalculator::default_kob() const { return laws().kob; }
double MeanderCalculator::default_kmig() const { return laws().kmig; }
double MeanderCalculator::default_kvp() const { return laws().kvp; }
double MeanderCalculator::default_tau_cut() const { return laws().tau_cut; }

double MeanderCalculator::default_erod_coef() const
{
  return _params->getParamDefDouble(KEY_EROD_COEF);
}

double MeanderCalculator::max_erod_coef() const
{
  return _params->getParamMaxDouble(KEY_EROD_COEF);
}

double MeanderCalculator::global_concentration() const
{
  const double c = _params->getConcentration();
  return c > 0 ? c : _params->getParamDefDouble(KEY_SED_LOAD_MEAN);
}

double MeanderCalculator::default_wavelength() const
{
  return _params->getParamDefDouble(KEY_CHNL_WAVELENGTH);
}

double MeanderCalculator::default_levee_width() const
{
  return _params->getParamDefDouble(KEY_AG_LV_WIDTH);
}

double MeanderCalculator::default_slope() const
{
  return _params->getParamDefDouble(KEY_DOMAIN_SLOPE);
}

// ---- Channel depths and widths -----------------------------------------------------------------

// Parabolic section: hmax = 1.5 h, h = hmax × 0.6666666666666666.
double MeanderCalculator::hmax_from_hmean(double h) const
{
  return h * QV_PARAB_MEAN_TO_MAX_FACTOR;
}

double MeanderCalculator::hmean_from_hmax(double hmax) const
{
  return hmax * QV_PARAB_MAX_TO_MEAN_FACTOR;
}

// A turbidity current flows three channel depths high; a river fills its channel.
double MeanderCalculator::hflow_max_from_hmax(double hmax) const
{
  return hmax * laws().hmax_to_max_hflow;
}

double MeanderCalculator::hflow_eff_from_hflow_max(double hf) const
{
  return hf / laws().eff_to_max_hflow;
}

double MeanderCalculator::hflow_max_from_hflow_eff(double he) const
{
  return he * laws().eff_to_max_hflow;
}

double MeanderCalculator::hfloweff_from_hmean(double h) const { return hfloweff(h, laws()); }

// he = ((h × 1.5) × hf/hmax) / (hf/he): from the mean depth to the maximum channel depth, to
// the maximum flow depth, to the effective flow depth (h fluvial, 1.5 h turbidite).
double MeanderCalculator::hfloweff(double h, Laws const& s) const
{
  if (!(h >= QV_EPSILON)) report(TL_ERROR, MSG_DEPTH);
  return flow_depth(h, s);
}

// hfloweff without its message: a depth below 1e-6 (or NaN) stands for the default mean depth.
double MeanderCalculator::flow_depth(double h, Laws const& s) const
{
  if (!(h >= QV_EPSILON))
    h = _params->getParamDefDouble(KEY_CHNL_MAX_DEPTH) * QV_PARAB_MAX_TO_MEAN_FACTOR;
  const double hf = h * QV_PARAB_MEAN_TO_MAX_FACTOR * s.hmax_to_max_hflow;
  return hf / s.eff_to_max_hflow;
}

// d(x) = (1 − (x / (w/2))²) × 1.5 × h: a parabola of mean depth h over the width.
double MeanderCalculator::parabolic_cross_section_depth(double x, double w, double h) const
{
  const double half = w * 0.5;
  if (!(half >= QV_EPSILON)) {
    report(TL_ERROR, MSG_WIDTH);
    return 0.0;
  }
  if (!(x >= -half && x <= half)) return 0.0;  // outside the channel
  const double q = x / half;
  const double d = (1.0 - q * q) * QV_PARAB_MEAN_TO_MAX_FACTOR * h;
  if (!(d >= 0)) {  // a negative mean depth
    report(TL_WARNING, MSG_NEGATIVE_DEPTH);
    return 0.0;
  }
  return d;
}

// w = round(d2w × h)
double MeanderCalculator::width_from_hmean(double h) const
{
  return qv_round(laws().d2w * h);
}

// h = round(w / d2w, k)
double MeanderCalculator::hmean_from_width(double w) const
{
  Laws const& s = laws();
  return qv_round(w / s.d2w, s.hmean_rounding);
}

// w = round(hmax × 0.6666666666666666 × d2w)
double MeanderCalculator::width_from_hmax(double hmax) const
{
  return qv_round(hmax * QV_PARAB_MAX_TO_MEAN_FACTOR * laws().d2w);
}

// hmax = round(round(w / d2w, k) × 1.5, k): the mean depth the width gives, rounded first.
double MeanderCalculator::hmax_from_width(double w) const
{
  Laws const& s = laws();
  return qv_round(qv_round(w / s.d2w, s.hmean_rounding) * QV_PARAB_MEAN_TO_MAX_FACTOR,
                  s.hmean_rounding);
}

double MeanderCalculator::mesh_from_width(double w) const
{
  return std::floor(w / laws().mesh_divisor);
}

// wl = round(w2wl × w)
double MeanderCalculator::wavelength_from_width(double w) const
{
  return qv_round(laws().w2wl * w);
}

// λ = w × w2lob
double MeanderCalculator::lambda_from_width(double w) const
{
  return w * laws().w2lob;
}

// iob = max(round(h × n / d, k), floor): h / 20 to the millimetre, at least 4 cm, in a river;
// h × 3 / 40 to the centimetre, at least 40 cm, in a submarine channel.
double MeanderCalculator::iob_from_hmean(double h) const
{
  Laws const& s = laws();
  return std::max(qv_round(h * s.iob_numerator / s.iob_denominator, s.iob_rounding),
                  s.iob_floor);
}

// ios = round(iob × 0.3, 100)
double MeanderCalculator::ios_from_iob(double iob) const
{
  return qv_round(iob * OVERBANK_SPREAD, 100.0);
}

// e = round(√(wl / wl0) × e0 / 1e-8, 100) × 1e-8: the erodibility grows with the square root of
// the wavelength from the default pair (wl0, e0), quoted to 0.01e-8.
double MeanderCalculator::erod_from_wavelength(double wl) const
{
  const double wl0 = _params->getParamDefDouble(KEY_CHNL_WAVELENGTH);
  const double e0 = _params->getParamDefDouble(KEY_EROD_COEF);
  const double v = std::sqrt(wl / wl0) * e0;
  return qv_round(v / ERODIBILITY_UNIT, 100.0) * ERODIBILITY_UNIT;
}

double MeanderCalculator::erod_year(double e) const
{
  return e * static_cast<double>(QV_YEAR_SECONDS);
}

// ---- Hydraulics --------------------------------------------------------------------------------

// β′ = √(4 √B − 4), B = A × 0.5 + 1 (4.5 for the default A = 7).
double MeanderCalculator::beta_prime() const
{
  const double b = scour() * 0.5 + 1.0;
  return std::sqrt(4.0 * std::sqrt(b) - 4.0);
}

double MeanderCalculator::sinuosity_or_default(double sinuosity, Laws const& s) const
{
  return sinuosity == QV_UNKNOWN_REAL_VALUE ? s.sinuo : sinuosity;
}

double MeanderCalculator::channel_slope(double slope, double sinuosity) const
{
  return slope_along(slope, sinuosity, laws());
}

// slope along the channel = slope / S; a sinuosity below 1 (or NaN) means none: slope itself.
double MeanderCalculator::slope_along(double slope, double sinuosity, Laws const& s) const
{
  const double sinuo = sinuosity_or_default(sinuosity, s);
  return sinuo >= 1.0 ? slope / sinuo : slope;
}

// g′ = g for a river, c × R × g for a turbidity current (c = 1e30: the global concentration).
double MeanderCalculator::reduced_gravity(double c, Laws const& s) const
{
  if (!s.turbidite) return QV_G;
  if (c == QV_UNKNOWN_REAL_VALUE) c = global_concentration();
  return c * QV_R * QV_G;
}

// Q = he × u × w
double MeanderCalculator::flow_discharge_from_width_hmean_and_velocity(double w, double h,
                                                                       double u) const
{
  return hfloweff(h, laws()) * u * w;
}

// Q = he × w × u
double MeanderCalculator::flow_from_width_hmean_and_velocity(double w, double h, double u) const
{
  return hfloweff(h, laws()) * w * u;
}

double MeanderCalculator::froude_from_hmean_and_velocity(double h, double u, double c) const
{
  return froude(h, u, c, laws());
}

// F = u × u / (he × g′): the squared densimetric Froude number, kept squared on purpose.
double MeanderCalculator::froude(double h, double u, double c, Laws const& s) const
{
  const double he = hfloweff(h, s);
  return u * u / (he * reduced_gravity(c, s));
}

double MeanderCalculator::cf_from_hmean_and_wavelength(double h, double wl) const
{
  return friction(h, wl, laws());
}

// cf = round(2π × he / (β′ × wl), 10000), or round(setting, 10000) when the friction is set.
double MeanderCalculator::friction(double h, double wl, Laws const& s) const
{
  const double he = hfloweff(h, s);
  if (!(wl >= QV_EPSILON)) report(TL_ERROR, MSG_WAVELENGTH);
  return rounded_friction(he, wl);
}

// friction without its messages, from the effective flow depth he: 0 for a wavelength below
// 1e-6 (or NaN).
double MeanderCalculator::rounded_friction(double he, double wl) const
{
  if (!(wl >= QV_EPSILON)) return 0.0;
  return qv_round(unrounded_friction(he, wl), friction_steps);
}

// The setting when set, else 2π × he / (β′ × wl).
double MeanderCalculator::unrounded_friction(double he, double wl) const
{
  const double setting = _params->getFrictionCoeff();
  return setting > 0 ? setting : QV_2PI * he / (beta_prime() * wl);
}

double MeanderCalculator::velocity_from_hmean_and_cf(double h, double cf, double slope,
                                                     double sinuosity) const
{
  return velocity(h, cf, slope, sinuosity, laws());
}

// u = chezy_velocity(he, cf, slope, S) once he and cf are accepted.
double MeanderCalculator::velocity(double h, double cf, double slope, double sinuosity,
                                   Laws const& s) const
{
  const double he = hfloweff(h, s);
  if (!(cf >= QV_EPSILON)) {
    report(TL_ERROR, MSG_FRICTION);
    return 0.0;
  }
  return chezy_velocity(he, cf, slope, sinuosity, s);
}

// u = √(s × (he × g′) / cf), s = slope / S: the uniform-flow (Chézy) balance of friction and
// driving weight.
double MeanderCalculator::chezy_velocity(double he, double cf, double slope, double sinuosity,
                                         Laws const& s) const
{
  return std::sqrt(squared_velocity(he, cf, slope, sinuosity, s));
}

// u² = s × (he × g′) / cf, the quantity under the root, multiplied in that order.
double MeanderCalculator::squared_velocity(double he, double cf, double slope, double sinuosity,
                                           Laws const& s) const
{
  const double along = slope_along(slope, sinuosity, s);
  return along * (he * reduced_gravity(QV_UNKNOWN_REAL_VALUE, s)) / cf;
}

// Linearised bend flow, b = w / 2:
//   p1 = u
//   p2 = (cf + cf) × u / he
//   p3 = −b × u × u
//   p4 = (F × F + A − 1) × (u × u / he × (b × cf))
void MeanderCalculator::compute_pde_parameters(double w, double h, double u, double cf, double c,
                                               double& p1, double& p2, double& p3,
                                               double& p4) const
{
  Laws const& s = laws();
  const double he = hfloweff(h, s);
  const double b = w * 0.5;
  p1 = u;
  p2 = (cf + cf) * u / he;
  p3 = -b * u * u;
  p4 = u * u / he * (b * cf);
  const double a = scour();
  const double f = froude(h, u, c, s);
  p4 = (f * f + a - 1.0) * p4;
}

// ---- Frame and domain geometry -----------------------------------------------------------------

// rel = (90 − flow − grid) · π / 180
double MeanderCalculator::relative_flow_direction(double grid_dir, double flow_dir)
{
  return (90.0 - flow_dir - grid_dir) * QV_PI / 180.0;
}

// abs = round(rel · (−180) / π + 90 − grid)
double MeanderCalculator::absolute_flow_direction(double grid_dir, double rel) const
{
  return qv_round(rel * (-180.0) / QV_PI + 90.0 - grid_dir);
}

// D = (lx + 2 mx) |sin θ| + (ly + 2 my) |cos θ|: the extended domain's breadth across θ.
double MeanderCalculator::apparent_diameter_extended(double lx, double ly, double theta,
                                                     double mx, double my) const
{
  return (lx + 2.0 * mx) * std::fabs(std::sin(theta)) +
         (ly + 2.0 * my) * std::fabs(std::cos(theta));
}

// a × b / d
double MeanderCalculator::effective_length(double a, double b, double d) const
{
  if (!(d >= QV_EPSILON)) {
    report(TL_ERROR, MSG_DIAMETER);
    return -1.0;
  }
  return a * b / d;
}
