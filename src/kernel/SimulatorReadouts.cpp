// The simulator's read-outs: single numbers about the current state (age-based rates,
// proportions, channel measures, cutoff counts), the forecasts of the empirical relations for the
// current parameters, and the two plain records of inference and cutoff statistics.
//
// Notation (parameters read at each call): W channel width CHNL_WIDTH (m); hmax channel maximum
// depth CHNL_MAX_DEPTH (m); WL wavelength CHNL_WAVELENGTH (m); S slope DOMAIN_SLOPE; E
// erodibility EROD_COEF; T exponential decay thickness AG_EXP_DEC_THICK (m); M mean overbank
// event thickness (m); P overbank period (iterations); hmean = 2/3 hmax; cf the friction
// coefficient of hmean and WL; u the mean velocity of hmean, cf and S (m/s); D the apparent
// diameter of the domain across the flow, margins included (m); V the mean deposit thickness per
// pillar over all elevations (m); e the sand-body extension and λ the wavelength of the channel
// (m).
#include "Simulator.hpp"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "Channel.hpp"
#include "Core.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvMath.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// Bounds of e / λ over which the sand-body extension index runs from 0 to 200.
struct IsbxBounds {
  double lo;
  double hi;
};
constexpr IsbxBounds FLUVIAL_ISBX{0.15, 0.4};
constexpr IsbxBounds TURBIDITE_ISBX{0.25, 0.35};

}  // namespace

// --- Channel measures ----------------------------------------------------------------------------

double Simulator::sinuosity_of(Channel const* ch) const
{
  return ch != nullptr ? ch->compute_real_sinuosity(false, nullptr) : -1.0;
}

double Simulator::tortuosity_of(Channel const* ch) const
{
  if (ch == nullptr) return -1.0;
  // Measured over whole meander segments: a channel with fewer than two inflections (straight,
  // or too short for a bend, as on a domain much narrower than the channel's meanders) has no
  // tortuosity. The read-out gives 0 rather than asking for it, as the cutoff record does; the
  // Allen sinuosity derived from it is then 0 too.
  return ch->has_meander_segments() ? ch->compute_real_tortuosity(true, _domain.get()) : 0.0;
}

double Simulator::wavelength_of(Channel const* ch) const
{
  return ch != nullptr ? ch->compute_real_wavelength() : -1.0;
}

double Simulator::sand_body_extension_of(Channel const* ch) const
{
  return ch != nullptr ? ch->compute_sand_body_extension() : -1.0;
}

double Simulator::computeSinuosity() const
{
  return sinuosity_of(ready(false) ? _network->channel() : nullptr);
}

double Simulator::computeTortuosity() const
{
  return tortuosity_of(ready(false) ? _network->channel() : nullptr);
}

double Simulator::computeWavelength() const
{
  return wavelength_of(ready(false) ? _network->channel() : nullptr);
}

double Simulator::computeSandBodyExtension() const
{
  return sand_body_extension_of(ready(false) ? _network->channel() : nullptr);
}

double Simulator::getSinuosity() const { return computeSinuosity(); }
double Simulator::getTortuosity() const { return computeTortuosity(); }
double Simulator::getWavelength() const { return computeWavelength(); }
double Simulator::getSandBodyExtension() const { return computeSandBodyExtension(); }

// a = trunc(100 (r − lo)); isbx = 2 trunc(a / (hi − lo)). Both truncations are kept as they are
// (the fluvial 0.3 gives a = 15, 15 / 0.25 = 60, so 120); the turbidite hi of 0.35 gives
// a = trunc(9.99…) = 9 and 2 trunc(9 / 0.1) = 180, not 200.
int Simulator::isbx_of_ratio(double ratio, bool turbidite)
{
  IsbxBounds const& b = turbidite ? TURBIDITE_ISBX : FLUVIAL_ISBX;
  int a = 0;
  if (!qv_truncate_to_int(100.0 * (ratio - b.lo), a)) return -1;
  int half = 0;
  if (!qv_truncate_to_int(a / (b.hi - b.lo), half)) return -1;
  if (half > QV_MAX_INT_VALUE / 2 || half < QV_MIN_INT_VALUE / 2) return -1;
  return 2 * half;
}

int Simulator::isbx_of(Channel const* ch) const
{
  if (ch == nullptr) return -1;
  // A channel of no measurable wavelength gives an infinite or undefined ratio: -1 (no index).
  const double ratio = ch->compute_sand_body_extension() / ch->compute_real_wavelength();
  return isbx_of_ratio(ratio, _params->usingTurbi());
}

int Simulator::computeIsbx() const
{
  if (!ready(true)) return -1;
  return isbx_of(_network->channel());
}

int Simulator::getIsbx() const { return computeIsbx(); }

int Simulator::computeMeanIsbx() const
{
  if (!ready(true) || _network->channel() == nullptr || _isbx_history.empty()) return -1;
  double sum = 0;
  for (double v : _isbx_history) sum += v;
  int mean = -1;
  qv_truncate_to_int(qv_round(sum / static_cast<double>(_isbx_history.size())), mean);
  return mean;
}

int Simulator::getMeanIsbx() const { return computeMeanIsbx(); }

// --- Counts --------------------------------------------------------------------------------------

int Simulator::getNbCutoff() const { return ready(false) ? _network->nb_cutoff() : 0; }

// Cutoffs per avulsion: the counted cutoffs up to the last avulsion over the avulsions,
// truncated toward zero (10 over 3 gives 3); -1 before the first avulsion.
int Simulator::getMeanNbCutoff() const
{
  if (!ready(false)) return 0;
  if (_network->nb_avulsion() < 1) return -1;
  return _network->nb_cutoff_sum() / _network->nb_avulsion();
}

// --- Proportions and rates -----------------------------------------------------------------------

double Simulator::getPBProportion() const
{
  if (!ready(true)) return 0;
  return _domain->getProportionFull(FACIES_PB_ID, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
}

double Simulator::getSandProportion() const
{
  if (!ready(true)) return 0;
  return _domain->getProportionFull(FACIES_PB_ID, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE) +
         _domain->getProportionFull(FACIES_CL_ID, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
}

// V / age (m per iteration); V itself at age 0.
double Simulator::getAggradationRate() const
{
  if (!ready(true)) return 0;
  const double v = _domain->volume1D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  const QV_age age = getAge();
  return age == 0 ? v : v / age;
}

// The channel's perturbation is stale at every read-out (the network's follow-up marks it so once
// it has computed it): measured on a copy, the channel left as the run left it.
double Simulator::getMeanVelocityPerturbation() const
{
  if (!ready(true) || _network->channel() == nullptr) return 0;
  return measured_channel().mean_vp;
}

// erod_year(E) × the mean velocity perturbation (m per iteration).
double Simulator::getMigrationRate() const
{
  if (!ready(true)) return 0;
  return _calc->erod_year(_params->getParamDouble(KEY_EROD_COEF)) * getMeanVelocityPerturbation();
}

// --- Overbank parameters and forecasts -----------------------------------------------------------

double Simulator::getObDistMean() const
{
  switch (_params->getParamInt(KEY_AG_OB_DIST)) {
    case DIST_CONSTANT:
      return _params->getParamDouble(KEY_AG_OB_CONST);
    case DIST_UNIFORM:
      return (_params->getParamDouble(KEY_AG_OB_MIN) + _params->getParamDouble(KEY_AG_OB_MAX)) *
             0.5;
    case DIST_NORMAL:
      return _params->getParamDouble(KEY_AG_OB_NORM_MEAN);
    case DIST_LOGNORMAL:
      return _params->getParamDouble(KEY_AG_OB_LOGNORM_MEAN);
    default:
      return 0;
  }
}

double Simulator::getObPeriod() const
{
  if (_params->getParamInt(KEY_AG_TYPE) != AGG_OB) return 0;
  switch (_params->getParamInt(KEY_AG_OB_FREQ)) {
    case FREQ_PERIODIC:
      return _params->getParamInt(KEY_AG_OB_PERIOD);
    case FREQ_POISSON:
      return _params->getParamInt(KEY_AG_OB_POISSON);
    default:
      return 0;
  }
}

// 1 (all sand) when P or M is not above 1e-6: no overbank event to bring fines.
double Simulator::computePBPropForecasting() const
{
  const Relations r = relations();
  if (!(r.p > QV_EPSILON) || !(r.m > QV_EPSILON)) return 1;
  return _calc->forecast_pb_proportion(r.w, r.hmean, r.t, r.m, r.p, r.e, r.slope, r.wl,
                                       QV_UNKNOWN_REAL_VALUE);
}

double Simulator::computeSandPropForecasting() const
{
  const Relations r = relations();
  if (!(r.p > QV_EPSILON) || !(r.m > QV_EPSILON)) return 1;
  return _calc->forecast_sand_proportion(r.w, r.hmean, r.t, r.m, r.p, r.e, r.slope, r.wl,
                                         QV_UNKNOWN_REAL_VALUE);
}

// 0 unless both P and M exceed 1e-6: only an overbank simulation (the one type with a period)
// forecasts a rate; draping mode gives 0.
double Simulator::computeAggradationRateForecasting() const
{
  const double p = getObPeriod();
  const double m = getObDistMean();
  if (!(p > QV_EPSILON) || !(m > QV_EPSILON)) return 0;
  const double w = _params->getParamDouble(KEY_CHNL_WIDTH);
  const double margin = _params->getParamDouble(KEY_CHNL_MARGIN) * w;
  const double r = _calc->relative_flow_direction(_params->getParamDouble(KEY_DOMAIN_GRID_DIR),
                                                  _params->getParamDouble(KEY_CHNL_FLW_DIR));
  return _calc->forecast_aggradation_rate(
      w, _params->getParamDouble(KEY_DOMAIN_DX) * _params->getParamInt(KEY_DOMAIN_NX),
      _params->getParamDouble(KEY_DOMAIN_DY) * _params->getParamInt(KEY_DOMAIN_NY), r, margin,
      margin, _params->getParamDouble(KEY_AG_EXP_DEC_THICK), m, p, QV_UNKNOWN_REAL_VALUE);
}

double Simulator::computeMigrationRateForecasting() const
{
  return _calc->forecast_migration_rate(
      _params->getParamDouble(KEY_CHNL_WIDTH), _params->getParamDouble(KEY_CHNL_MAX_DEPTH),
      _params->getParamDouble(KEY_EROD_COEF), _params->getParamDouble(KEY_DOMAIN_SLOPE),
      _params->getParamDouble(KEY_CHNL_WAVELENGTH), QV_UNKNOWN_REAL_VALUE);
}

// The forecast of W, WL and u = velocity_from_hmean_and_cf(hmean, cf(hmean, WL), S).
double Simulator::computeMeanVelocityPerturbationForecasting() const
{
  const Relations r = relations();
  return _calc->forecast_mean_velocity_perturbation(r.w, r.wl, r.u);
}

double Simulator::getForecastSand() const { return computeSandPropForecasting(); }
double Simulator::getForecastAggradationRate() const
{
  return computeAggradationRateForecasting();
}
double Simulator::getForecastMigrationRate() const { return computeMigrationRateForecasting(); }
double Simulator::getForecastMeanVelocityPerturbation() const
{
  return computeMeanVelocityPerturbationForecasting();
}

// --- The channel as the read-outs measure it -----------------------------------------------------

Simulator::MeasuredChannel Simulator::measured_channel() const
{
  MeasuredChannel m;
  Channel const* ch = _network->channel();
  if (ch == nullptr) return m;
  // The copy's failure is the read-out's: the run, its channel and the caller go on.
  std::string cause;
  try {
    m.channel = &ch->as_measured(m.scratch);
    m.mean_vp = m.channel->measured_mean_velocity_perturbation();
    return m;
  } catch (std::string const& text) {
    cause = text;
  } catch (std::exception const& e) {
    cause = e.what();
  }
  m.scratch.reset();
  m.channel = ch;
  m.mean_vp = std::numeric_limits<double>::quiet_NaN();
  trace_message(_tracer.get(), TL_WARNING, "Mean velocity perturbation not measured: " + cause);
  return m;
}

// --- Records -------------------------------------------------------------------------------------

Simulator::Relations Simulator::relations() const
{
  Relations r{};
  r.w = _params->getParamDouble(KEY_CHNL_WIDTH);
  r.hmax = _params->getParamDouble(KEY_CHNL_MAX_DEPTH);
  r.t = _params->getParamDouble(KEY_AG_EXP_DEC_THICK);
  r.m = getObDistMean();
  r.p = getObPeriod();
  r.e = _params->getParamDouble(KEY_EROD_COEF);
  r.slope = _params->getParamDouble(KEY_DOMAIN_SLOPE);
  r.wl = _params->getParamDouble(KEY_CHNL_WAVELENGTH);
  r.hmean = _calc->hmean_from_hmax(r.hmax);
  r.cf = _calc->cf_from_hmean_and_wavelength(r.hmean, r.wl);
  r.u = _calc->velocity_from_hmean_and_cf(r.hmean, r.cf, r.slope, QV_UNKNOWN_REAL_VALUE);
  // D = apparent_diameter_extended(DX·NX, DY·NY, relative flow direction, margin, margin), the
  // margin CHNL_MARGIN channel widths on each side.
  const double margin = _params->getParamDouble(KEY_CHNL_MARGIN) * r.w;
  r.d = _calc->apparent_diameter_extended(
      _params->getParamDouble(KEY_DOMAIN_DX) * _params->getParamInt(KEY_DOMAIN_NX),
      _params->getParamDouble(KEY_DOMAIN_DY) * _params->getParamInt(KEY_DOMAIN_NY),
      _calc->relative_flow_direction(_params->getParamDouble(KEY_DOMAIN_GRID_DIR),
                                     _params->getParamDouble(KEY_CHNL_FLW_DIR)),
      margin, margin);
  return r;
}

// The rates and the channel measures of one measured view of the channel (measured_channel):
// the perturbation after a pass, and the sinuosity, tortuosity, extension and wavelength of the
// points that pass leaves.
InferenceStats Simulator::getInferenceStats() const
{
  InferenceStats s;
  if (!ready(false)) return s;
  const Relations r = relations();
  const MeasuredChannel m = measured_channel();
  s.age = getAge();
  s.pb_prop = getPBProportion();
  s.sand_prop = getSandProportion();
  s.agg_rate = getAggradationRate();
  s.mig_rate = _calc->erod_year(r.e) * m.mean_vp;
  s.mean_vp = m.mean_vp;
  s.sinuo = sinuosity_of(m.channel);
  s.tortuo = tortuosity_of(m.channel);
  s.sinuo_allen = s.tortuo > 0 ? s.sinuo / s.tortuo : 0;
  s.sbext = sand_body_extension_of(m.channel);
  s.wl = wavelength_of(m.channel);
  s.infer_kob = _calc->inferred_kob(s.agg_rate, r.d, r.w, r.t, r.m, r.p);
  s.infer_kmig = _calc->inferred_kmig(s.pb_prop, r.w, r.hmean, r.u, r.wl, r.e, r.t, r.m, r.p);
  s.infer_kvp = _calc->inferred_kvp(s.mean_vp, r.w, r.u, r.wl);
  return s;
}

// The channel state at the first counted cutoff (the network's record), once there is one.
TauCutStats Simulator::getTauCutStats() const
{
  if (!ready(false) || _network->nb_cutoff() <= 0) return TauCutStats();
  return _network->tau_cut();
}

bool Simulator::getVCollections(CoreList& cores, int i0, int j0, int i1, int j1, double z0,
                                double z1) const
{
  cores.clear();
  if (!ready(true)) return true;
  if (_domain->vcollections(cores, i0, j0, i1, j1, z0, z1)) return true;
  cores.clear();
  return false;
}
