// Forecasts of what a parameter set produces, the coefficients inferred back from what a
// simulation produced, and the event periods derived from a sand fraction and a sand-body
// extension index.
//
// Notation (metres, iterations of one year, seconds where a velocity enters):
//   w     channel width              h     mean depth            wl    meander wavelength
//   u     mean velocity (m/s)        u1    mean velocity perturbation (m/s)
//   e     erodibility coefficient    Y     31557600 s, one iteration
//   λ     overbank decay length      obm   mean thickness of one overbank deposit (iob)
//   obp   overbank period (tob)      S     sinuosity; S0 the system default
//   s     sand fraction (0 to 1)     A     scour factor
//   kob, kmig, kvp                   the forecast coefficients of the current system
// Terms: L = kob × λ + w, the width over which a flood spreads its deposit; R = obm / obp, the
// overbank aggradation rate; M = u1 × h × kmig × e × Y, the migration term: the sand a bend
// sweeps per iteration. The point-bar proportion is 1 − exp(−M / (R × L)).
//
// Every formula is evaluated in the order its comment writes it (see MeanderCalculator.cpp).
#include "MeanderCalculator.hpp"

#include <algorithm>
#include <cmath>

#include "QvMath.hpp"

namespace {

constexpr double YEAR = static_cast<double>(QV_YEAR_SECONDS);
// Shortest overbank period (iterations): a shorter one is capped with a warning.
constexpr double MIN_TOB = 10.0;
// Periods above this are kept to hundreds of iterations: the overbank period and the regional
// avulsion period.
constexpr double TOB_HUNDREDS_ABOVE = 100.0;
constexpr double TRAV_HUNDREDS_ABOVE = 500.0;
// Periods above this are kept to tens of iterations.
constexpr double TENS_ABOVE = 50.0;
// The levee breaks about 1.2 times per avulsion period; beyond 1.8 overbank periods a levee
// breach waits for a whole number of floods.
constexpr double TAV_PER_TLVB = 1.2;
constexpr double TLVB_WHOLE_TOB_ABOVE = 1.8;

// t = round(t / 100) × 100 when t > hundreds_above; then t = round(t / 10) × 10 when t > 50.
double coarse_period(double t, double hundreds_above)
{
  if (t > hundreds_above) t = qv_round(t / 100.0) * 100.0;
  if (t > TENS_ABOVE) t = qv_round(t / 10.0) * 10.0;
  return t;
}

// obm and obp both at least 1e-6 (and not NaN).
bool overbank_given(double obm, double obp)
{
  return obm >= QV_EPSILON && obp >= QV_EPSILON;
}

}  // namespace

// L = kob × λ + w
double MeanderCalculator::overbank_width(double w, double lambda, Laws const& s) const
{
  return s.kob * lambda + w;
}

// ---- Forecasts ---------------------------------------------------------------------------------

double MeanderCalculator::forecast_mean_velocity_perturbation(double w, double wl, double u) const
{
  return perturbation(w, wl, u, laws());
}

// u1 = round(A^0.75 × (kvp × w × u) / wl, 1000)
double MeanderCalculator::perturbation(double w, double wl, double u, Laws const& s) const
{
  if (!(wl >= QV_EPSILON)) {
    report(TL_ERROR, MSG_WAVELENGTH);
    return 0.0;
  }
  return qv_round(std::pow(scour(), 0.75) * (s.kvp * w * u) / wl, 1000.0);
}

double MeanderCalculator::forecast_pb_proportion(double w, double h, double lambda, double obm,
                                                 double obp, double e, double slope, double wl,
                                                 double sinuosity) const
{
  return pb_proportion(w, h, lambda, obm, obp, e, slope, wl, sinuosity, laws());
}

// D = ((1 / obp) × obm) × L
// pb = 1 − exp(u1 × (h × kmig) × (−e × Y) / D), u1 from the hydraulics of h, wl, slope and S.
double MeanderCalculator::pb_proportion(double w, double h, double lambda, double obm, double obp,
                                        double e, double slope, double wl, double sinuosity,
                                        Laws const& s) const
{
  if (!overbank_given(obm, obp)) return 0.0;
  const double cf = friction(h, wl, s);
  const double u = velocity(h, cf, slope, sinuosity, s);
  const double u1 = perturbation(w, wl, u, s);
  const double d = ((1.0 / obp) * obm) * overbank_width(w, lambda, s);
  if (!(d >= QV_EPSILON)) return 0.0;
  return 1.0 - std::exp(u1 * (h * s.kmig) * (-e * YEAR) / d);
}

// cl = 1 − exp(−w / L)
double MeanderCalculator::forecast_cl_proportion(double w, double lambda) const
{
  const double l = overbank_width(w, lambda, laws());
  if (!(l >= QV_EPSILON)) return 0.0;
  return 1.0 - std::exp(-w / l);
}

double MeanderCalculator::forecast_sand_proportion(double w, double h, double lambda, double obm,
                                                   double obp, double e, double slope, double wl,
                                                   double sinuosity) const
{
  return forecast_pb_proportion(w, h, lambda, obm, obp, e, slope, wl, sinuosity);
}

// rate = S × obm × (1 / obp) × L / D: the overbank deposit of a channel of length S × D spread
// over the extended domain.
double MeanderCalculator::forecast_aggradation_rate(double w, double lx, double ly, double theta,
                                                    double mx, double my, double lambda,
                                                    double obm, double obp,
                                                    double sinuosity) const
{
  if (!overbank_given(obm, obp)) return -1.0;
  Laws const& s = laws();
  const double sinuo = sinuosity_or_default(sinuosity, s);
  const double d = apparent_diameter_extended(lx, ly, theta, mx, my);
  if (!(d >= QV_EPSILON)) {
    report(TL_ERROR, MSG_DIAMETER);
    return -1.0;
  }
  return sinuo * obm * (1.0 / obp) * overbank_width(w, lambda, s) / d;
}

// rate = u1 × (e × Y), h = hmax × 0.6666666666666666
double MeanderCalculator::forecast_migration_rate(double w, double hmax, double e, double slope,
                                                  double wl, double sinuosity) const
{
  Laws const& s = laws();
  const double h = hmax * QV_PARAB_MAX_TO_MEAN_FACTOR;
  const double cf = friction(h, wl, s);
  const double u = velocity(h, cf, slope, sinuosity, s);
  const double u1 = perturbation(w, wl, u, s);
  return u1 * (e * YEAR);
}

// ---- Inferred coefficients ---------------------------------------------------------------------

// The aggradation forecast solved for kob with S = S0:
// r = (1 / obp) × (S0 × obm); kob = (rate × d − r × w) / (λ × r)
double MeanderCalculator::inferred_kob(double rate, double d, double w, double lambda, double obm,
                                       double obp) const
{
  if (!overbank_given(obm, obp)) return -1.0;
  if (!(d >= QV_EPSILON)) {
    report(TL_ERROR, MSG_DIAMETER);
    return 0.0;
  }
  const double r = (1.0 / obp) * (laws().sinuo * obm);
  const double den = lambda * r;
  if (!(den >= QV_EPSILON)) return -1.0;
  return (rate * d - r * w) / den;
}

// The point-bar forecast solved for kmig:
// m = u1 × h × (e × Y); kmig = (1 / obp) × obm × (L × (−ln(1 − pb))) / m
double MeanderCalculator::inferred_kmig(double pb, double w, double h, double u, double wl,
                                        double e, double lambda, double obm, double obp) const
{
  if (!overbank_given(obm, obp)) return -1.0;
  if (!(wl >= QV_EPSILON)) {
    report(TL_ERROR, MSG_WAVELENGTH);
    return -1.0;
  }
  Laws const& s = laws();
  const double u1 = perturbation(w, wl, u, s);
  const double m = u1 * h * (e * YEAR);
  if (!(m >= QV_EPSILON)) return -1.0;
  return (1.0 / obp) * obm * (overbank_width(w, lambda, s) * (-std::log(1.0 - pb))) / m;
}

// The perturbation forecast solved for kvp, without its rounding:
// t = A^0.75 × (w × u) / wl; kvp = u1 / t
double MeanderCalculator::inferred_kvp(double u1, double w, double u, double wl) const
{
  if (!(wl >= QV_EPSILON)) {
    report(TL_ERROR, MSG_WAVELENGTH);
    return 0.0;
  }
  const double t = std::pow(scour(), 0.75) * (w * u) / wl;
  if (!(t >= QV_EPSILON)) return 0.0;
  return u1 / t;
}

// ---- Event periods -----------------------------------------------------------------------------

// The point-bar forecast solved for the overbank period, s taken as the point-bar proportion:
// M = h × kmig × u1 × (e × Y); t = (−ln(1 − s) × iob) × L / M, then capped at 10 below and
// kept coarse above 50.
double MeanderCalculator::tob_from_sand(double s, double h, double w, double u, double wl,
                                        double e, double iob, double lambda) const
{
  if (!(s >= QV_EPSILON)) {
    report(TL_ERROR, MSG_SAND_LOW);
    return 1.0;
  }
  if (!(s < 1.0)) {
    report(TL_ERROR, MSG_SAND_HIGH);
    return QV_UNKNOWN_REAL_VALUE;
  }
  if (!(u >= QV_EPSILON)) {
    report(TL_ERROR, MSG_VELOCITY);
    return 0.0;
  }
  Laws const& sys = laws();
  const double u1 = perturbation(w, wl, u, sys);
  const double m = h * sys.kmig * u1 * (e * YEAR);
  if (!(m >= QV_EPSILON)) {
    report(TL_ERROR, MSG_MIGRATION);
    return QV_UNKNOWN_REAL_VALUE;
  }
  const double t = (-std::log(1.0 - s) * iob) * overbank_width(w, lambda, sys) / m;
  // max(round(t), 10) with the warning below 10: round(t) is at least 10 whenever t is.
  if (!(t >= MIN_TOB)) {
    report(TL_WARNING, MSG_TOB_CAPPED);
    return MIN_TOB;
  }
  return coarse_period(qv_round(t), TOB_HUNDREDS_ABOVE);
}

// The same relation solved for λ, g = ln(1 − s) ≤ 0, K = kob × (−g):
// λ = round((u1 × (h × kmig) × (e × Y) × tob / iob + g × w) / K)
double MeanderCalculator::lambda_from_tob(double s, double h, double w, double u, double wl,
                                          double e, double iob, double tob) const
{
  if (!(s >= QV_EPSILON)) {
    report(TL_ERROR, MSG_SAND_LOW);
    return QV_UNKNOWN_REAL_VALUE;
  }
  if (!(s < 1.0)) {
    report(TL_ERROR, MSG_SAND_HIGH);
    return 0.0;
  }
  if (!(u >= QV_EPSILON)) {
    report(TL_ERROR, MSG_VELOCITY);
    return 0.0;
  }
  Laws const& sys = laws();
  const double g = std::log(1.0 - s);
  const double u1 = perturbation(w, wl, u, sys);
  const double k = sys.kob * (-g);
  if (!(k >= QV_EPSILON)) {
    report(TL_ERROR, MSG_MIGRATION);
    return QV_UNKNOWN_REAL_VALUE;
  }
  const double x = u1 * (h * sys.kmig) * (e * YEAR) * tob / iob + g * w;
  return qv_round(x / k);
}

// τ per iteration = wl^(−1.5) × (√slope × (w × e))
double MeanderCalculator::abstract_time_factor(double w, double wl, double slope, double e) const
{
  return std::pow(wl, -1.5) * (std::sqrt(slope) * (w * e));
}

// tav = isbx × k / (wl^(−1.5) × (√slope × (w × e))): the iterations after which the abstract time
// reaches isbx hundredths of the reference cutoff time.
double MeanderCalculator::tav_from_width_wavelength_and_isbx(double w, double wl, int isbx,
                                                             double e, double slope) const
{
  return static_cast<double>(isbx) * laws().tav_factor / abstract_time_factor(w, wl, slope, e);
}

// c = max(round(tav / 1.2), 1), r = c / tob; tlvb = max(tob, round(r) × tob when r > 1.8, else c)
double MeanderCalculator::tlvb_from_tav_and_tob(double tav, double tob) const
{
  const double c = std::max(qv_round(tav / TAV_PER_TLVB), 1.0);
  const double r = c / tob;
  const double candidate = r > TLVB_WHOLE_TOB_ABOVE ? qv_round(r) * tob : c;
  // The candidate on a tie; tob when the candidate is NaN (tob = 0 gives 0 × ∞).
  return candidate >= tob ? candidate : tob;
}

// 1 / trav = 1 / tav − 1 / (4 tlvb): d = −0.25 × tav + tlvb; trav = max(round(tav × tlvb / d), 1),
// kept coarse above 50.
double MeanderCalculator::trav_from_tav_and_tlvb(double tav, double tlvb) const
{
  const double d = -0.25 * tav + tlvb;
  if (!(d >= QV_EPSILON)) {
    report(TL_ERROR, MSG_AVULSION);
    return 0.0;
  }
  const double t = std::max(qv_round(tav * tlvb / d), 1.0);
  return coarse_period(t, TRAV_HUNDREDS_ABOVE);
}
