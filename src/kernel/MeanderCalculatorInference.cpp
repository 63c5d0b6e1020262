// The inference of a complete parameter set from three numbers: the channel maximum depth hmax,
// the sand-body extension index isbx and the net-to-gross (sand, percent). The channel geometry
// follows from the depth, the overbank period and decay length from the sand fraction, and the
// avulsion periods from the extension index; apply_neqsus then replaces the three event periods
// by scalings of the system's defaults.
//
// Notation (metres, iterations of one year):
//   h     mean depth, hmax × 0.6666666666666666     w     channel width
//   wl    meander wavelength                        e     erodibility coefficient
//   s     sand fraction, sand / 100                 iob, ios  mean thickness of one overbank
//   tob   overbank period                                 deposit and its deviation
//   λ     decay length of overbank deposits (raw: from the width; lambda: from tob)
//   tav   avulsion period, tlvb local, trav regional avulsion period
//   d     the default of a period key; q, r the non-sand fraction and the index of the defaults
//
// Every relation is the calculator's own (MeanderCalculator.cpp and
// MeanderCalculatorForecasts.cpp), called in the order of the derivation: they report their
// argument errors through the tracer and return their fallbacks, and the inference goes on with
// them. Nothing is written before every value about to be set has been found usable.
#include "MeanderCalculator.hpp"

#include <cmath>
#include <sstream>

#include "NexusParams.hpp"
#include "QvMath.hpp"
#include "TraceMessage.hpp"

// Every quantity derived from the three numbers (units in the notation above).
struct MeanderCalculator::Nexus {
  double hmax;
  double slope;   // the default of DOMAIN_SLOPE
  double levee;   // the default of AG_LV_WIDTH
  double hmean;
  double width;
  double mesh;    // grid lag for the width
  double wavelength;
  double e;
  double iob;
  double raw_lambda;
  double cf;
  double velocity;  // m/s
  double tob;       // not truncated
  double lambda;
  double tav;
  double tlvb;
  double trav;
  double ios;
};

// The scaled periods of apply_neqsus (whole numbers held in reals).
struct MeanderCalculator::Periods {
  double trav;
  double tlvb;
  double tob;
};

namespace {

constexpr char OUT_OF_RANGE[] = "Following parameters are out of range:";
constexpr double INFERENCE_YEAR = static_cast<double>(QV_YEAR_SECONDS);

// A value can be set when it is finite and, for a period stored in an int key, when its
// truncation is an int.
bool settable(double value, bool period)
{
  int truncated = 0;
  return std::isfinite(value) && (!period || qv_truncate_to_int(value, truncated));
}

// A whole period held in a real as an int; the undefined int when it is none.
int period_or_undefined(double t)
{
  int period = 0;
  return qv_truncate_to_int(t, period) ? period : QV_UNKNOWN_INT_VALUE;
}

void write_underivable(std::ostream& os, char const* label, double value)
{
  os << std::endl << "- Cannot derive " << label << " from these inputs (" << value << ")";
}

// Continuation lines of a report: label, value and unit in the stream's default format.
class ReportLines {
public:
  explicit ReportLines(iTracer const* tracer) : _tracer(tracer) {}
  void heading(char const* label) const { trace_continuation(_tracer, label); }
  template <class T>
  void line(char const* label, T value, char const* unit = "") const
  {
    std::ostringstream os;
    os << label << value << unit;
    trace_continuation(_tracer, os.str());
  }

private:
  iTracer const* _tracer;
};

// The domain as the forecasts see it: lx = nx × dx, ly = ny × dy, margins mw = CHNL_MARGIN × w,
// the flow direction theta in the relative frame (radians) and in degrees.
struct Frame {
  double lx, ly, mw, theta, degrees;
};

}  // namespace

// ---- Scaled periods ----------------------------------------------------------------------------

// tob = round(d × (−ln(1 − s)) / (−ln q)). In the point-bar forecast s = 1 − exp(−M × tob /
// (iob × L)): with the channel fixed, tob is proportional to −ln(1 − s), and the constant makes
// it d at s = 1 − q. The division is skipped for a q of 1 (−ln q not below −1e-6), which
// neither system has.
double MeanderCalculator::scaled_tob(double s) const
{
  const double d = static_cast<double>(_params->getParamDefInt(KEY_AG_OB_PERIOD));
  double t = d * (-std::log(1.0 - s));
  const double ln_q = std::log(laws().neqsus_q);
  if (ln_q < -QV_EPSILON) t = t / (-ln_q);
  return qv_round(t);
}

// t = round(d × isbx / r), in reals: avulsions grow rarer in proportion to the index.
double MeanderCalculator::scaled_avulsion(char const* key, int isbx) const
{
  const double d = static_cast<double>(_params->getParamDefInt(key));
  return qv_round(d * static_cast<double>(isbx) / laws().neqsus_isbx);
}

MeanderCalculator::Periods MeanderCalculator::scaled_periods(NexusParams const& nexus) const
{
  return Periods{scaled_avulsion(KEY_AV_REG_PERIOD, nexus.isbx),
                 scaled_avulsion(KEY_AV_LOC_PERIOD, nexus.isbx), scaled_tob(nexus.sand / 100.0)};
}

int MeanderCalculator::tob_neqsus(double s) const { return period_or_undefined(scaled_tob(s)); }

int MeanderCalculator::trav_neqsus(int isbx) const
{
  return period_or_undefined(scaled_avulsion(KEY_AV_REG_PERIOD, isbx));
}

int MeanderCalculator::tlvb_neqsus(int isbx) const
{
  return period_or_undefined(scaled_avulsion(KEY_AV_LOC_PERIOD, isbx));
}

// ---- Input check and refusals ------------------------------------------------------------------

std::string MeanderCalculator::rejected_inputs(NexusParams const& nexus, bool& usable) const
{
  Laws const& s = laws();
  std::ostringstream os;
  // A NaN depth fails the lower bound and an infinite one the bound it passes.
  if (!(nexus.hmax >= s.hmax_min)) {
    os << std::endl
       << "- Channel maximum depth (" << nexus.hmax << "m) must be >= " << s.hmax_min << "m";
  }
  if (nexus.hmax > s.hmax_max) {
    os << std::endl
       << "- Channel maximum depth (" << nexus.hmax << "m) must be <= " << s.hmax_max << "m";
  }
  if (nexus.isbx < MIN_NEXUS_ISBX || nexus.isbx > MAX_NEXUS_ISBX) {
    os << std::endl
       << "- Sandbodies extension index (" << nexus.isbx << ") must be >= " << MIN_NEXUS_ISBX
       << " and <= " << MAX_NEXUS_ISBX;
  }
  if (!(nexus.sand >= MIN_NEXUS_NG && nexus.sand <= MAX_NEXUS_NG)) {
    os << std::endl
       << "- Net to gross (" << nexus.sand << "%) must be >=" << MIN_NEXUS_NG << "% and <= "
       << MAX_NEXUS_NG << "%";
  }
  // Not even force derives from these: they reach real keys and int truncations.
  usable = std::isfinite(nexus.hmax) && std::isfinite(nexus.sand);
  return os.str();
}

std::string MeanderCalculator::underivable(Nexus const& d, bool adapt_grid)
{
  // In the order of the report's lines; the mesh is the lag of both DOMAIN_DX and DOMAIN_DY.
  struct Row {
    char const* label;
    double Nexus::*value;
    bool period;
    bool grid;
  };
  static const Row rows[] = {
      {"width", &Nexus::width, false, false},   {"dx", &Nexus::mesh, false, true},
      {"e", &Nexus::e, false, false},           {"wavelength", &Nexus::wavelength, false, false},
      {"trav", &Nexus::trav, true, false},      {"tlvb", &Nexus::tlvb, true, false},
      {"tob", &Nexus::tob, true, false},        {"iob", &Nexus::iob, false, false},
      {"lambda", &Nexus::lambda, false, false}, {"ios", &Nexus::ios, false, false},
  };
  std::ostringstream os;
  for (Row const& row : rows) {
    if (row.grid && !adapt_grid) continue;
    if (!settable(d.*row.value, row.period)) write_underivable(os, row.label, d.*row.value);
  }
  return os.str();
}

std::string MeanderCalculator::underivable(Periods const& p)
{
  std::ostringstream os;
  if (!settable(p.trav, true)) write_underivable(os, "trav", p.trav);
  if (!settable(p.tlvb, true)) write_underivable(os, "tlvb", p.tlvb);
  if (!settable(p.tob, true)) write_underivable(os, "tob", p.tob);
  return os.str();
}

void MeanderCalculator::keep_rejections(std::string const& lines) const
{
  if (lines.empty()) return;
  _msg = OUT_OF_RANGE + lines;
  report(TL_DEBUG, _msg.c_str());
}

// ---- Derivation --------------------------------------------------------------------------------

MeanderCalculator::Nexus MeanderCalculator::derive(NexusParams const& nexus) const
{
  Nexus d{};
  const double s = nexus.sand / 100.0;
  d.hmax = nexus.hmax;
  d.slope = default_slope();
  d.levee = default_levee_width();
  // h = hmax × 2/3; w = round(d2w × h); wl = round(w2wl × w); e = e0 × √(wl / wl0), to 0.01e-8.
  d.hmean = hmean_from_hmax(nexus.hmax);
  d.width = width_from_hmean(d.hmean);
  d.mesh = mesh_from_width(d.width);
  d.wavelength = wavelength_from_width(d.width);
  d.e = erod_from_wavelength(d.wavelength);
  d.iob = iob_from_hmean(d.hmean);
  d.raw_lambda = lambda_from_width(d.width);
  // Uniform flow at the default slope and sinuosity.
  d.cf = cf_from_hmean_and_wavelength(d.hmean, d.wavelength);
  d.velocity = velocity_from_hmean_and_cf(d.hmean, d.cf, d.slope, QV_UNKNOWN_REAL_VALUE);
  // The point-bar proportion of the forecasts solved for the overbank period at s, then for the
  // decay length at that period.
  d.tob = tob_from_sand(s, d.hmean, d.width, d.velocity, d.wavelength, d.e, d.iob, d.raw_lambda);
  d.lambda = lambda_from_tob(s, d.hmean, d.width, d.velocity, d.wavelength, d.e, d.iob, d.tob);
  d.tav = tav_from_width_wavelength_and_isbx(d.width, d.wavelength, nexus.isbx, d.e, d.slope);
  d.tlvb = tlvb_from_tav_and_tob(d.tav, d.tob);
  d.trav = trav_from_tav_and_tlvb(d.tav, d.tlvb);
  d.ios = ios_from_iob(d.iob);
  return d;
}

void MeanderCalculator::set_keys(iParameters* params, Nexus const& d, bool adapt_grid)
{
  // Where each key's value comes from: the derivation or the key's own default in the current
  // system. The grid keys are set only with adapt_grid.
  enum class From { derived, default_int, default_real };
  struct Row {
    char const* key;
    bool grid;
    From from;
    double (*value)(Nexus const&);
  };
  static const Row rows[] = {
      {KEY_CHNL_WIDTH, false, From::derived, [](Nexus const& x) { return x.width; }},
      {KEY_CHNL_MAX_DEPTH, false, From::derived, [](Nexus const& x) { return x.hmax; }},
      {KEY_CHNL_WAVELENGTH, false, From::derived, [](Nexus const& x) { return x.wavelength; }},
      {KEY_EROD_COEF, false, From::derived, [](Nexus const& x) { return x.e; }},
      {KEY_DOMAIN_SLOPE, false, From::derived, [](Nexus const& x) { return x.slope; }},
      {KEY_DOMAIN_NX, true, From::default_int, nullptr},
      {KEY_DOMAIN_NY, true, From::default_int, nullptr},
      {KEY_DOMAIN_DX, true, From::derived, [](Nexus const& x) { return x.mesh; }},
      {KEY_DOMAIN_DY, true, From::derived, [](Nexus const& x) { return x.mesh; }},
      {KEY_CHNL_SCALE_DIST, false, From::default_int, nullptr},
      {KEY_CHNL_SCALE_CONST, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_MIN, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_MAX, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_NORM_MEAN, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_NORM_STDEV, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_LOGNORM_MEAN, false, From::default_real, nullptr},
      {KEY_CHNL_SCALE_LOGNORM_STDEV, false, From::default_real, nullptr},
      {KEY_AV_LV_OB, false, From::derived, [](Nexus const&) { return 0.0; }},
      {KEY_AV_LOC_FREQ, false, From::default_int, nullptr},
      {KEY_AV_LOC_PERIOD, false, From::derived, [](Nexus const& x) { return std::trunc(x.tlvb); }},
      {KEY_AV_LOC_POISSON, false, From::derived, [](Nexus const& x) { return std::trunc(x.tlvb); }},
      {KEY_AV_REG_FREQ, false, From::default_int, nullptr},
      {KEY_AV_REG_PERIOD, false, From::derived, [](Nexus const& x) { return std::trunc(x.trav); }},
      {KEY_AV_REG_POISSON, false, From::derived, [](Nexus const& x) { return std::trunc(x.trav); }},
      {KEY_AG_TYPE, false, From::default_int, nullptr},
      {KEY_AG_EXP_DEC_THICK, false, From::derived, [](Nexus const& x) { return x.lambda; }},
      {KEY_AG_RAND_LAMBDA, false, From::derived, [](Nexus const&) { return 1.0; }},
      {KEY_AG_OB_FREQ, false, From::default_int, nullptr},
      {KEY_AG_OB_PERIOD, false, From::derived, [](Nexus const& x) { return std::trunc(x.tob); }},
      {KEY_AG_OB_POISSON, false, From::derived, [](Nexus const& x) { return std::trunc(x.tob); }},
      {KEY_AG_OB_DIST, false, From::default_int, nullptr},
      {KEY_AG_OB_CONST, false, From::derived, [](Nexus const& x) { return x.iob; }},
      {KEY_AG_OB_MIN, false, From::derived, [](Nexus const& x) { return x.iob - x.ios; }},
      {KEY_AG_OB_MAX, false, From::derived, [](Nexus const& x) { return x.iob + x.ios; }},
      {KEY_AG_OB_NORM_MEAN, false, From::derived, [](Nexus const& x) { return x.iob; }},
      {KEY_AG_OB_NORM_STDEV, false, From::derived, [](Nexus const& x) { return x.ios; }},
      {KEY_AG_OB_LOGNORM_MEAN, false, From::derived, [](Nexus const& x) { return x.iob; }},
      {KEY_AG_OB_LOGNORM_STDEV, false, From::derived, [](Nexus const& x) { return x.ios; }},
      {KEY_AG_LV_WIDTH, false, From::derived, [](Nexus const& x) { return x.levee; }},
      {KEY_AG_EP_INIT_ELEV, false, From::default_real, nullptr},
      {KEY_AG_EP_FREQ, false, From::default_int, nullptr},
  };
  for (Row const& row : rows) {
    if (row.grid && !adapt_grid) continue;
    switch (row.from) {
      case From::default_int:
        params->setParam(row.key, static_cast<double>(params->getParamDefInt(row.key)));
        break;
      case From::default_real:
        params->setParam(row.key, params->getParamDefDouble(row.key));
        break;
      case From::derived:
        params->setParam(row.key, row.value(d));
        break;
    }
  }
}

// ---- The two operations ------------------------------------------------------------------------

bool MeanderCalculator::infer(iParameters* params, const iTracer* tracer,
                              NexusParams const& nexus, bool force, Nexus& d)
{
  _msg.clear();
  const MeanderCalculator calc(params, tracer);
  bool usable = true;
  const std::string rejected = calc.rejected_inputs(nexus, usable);
  if (!usable || (!rejected.empty() && !force)) {
    calc.keep_rejections(rejected);
    return false;
  }
  d = calc.derive(nexus);
  const std::string underived = underivable(d, nexus.adapt_grid);
  if (!underived.empty()) {
    calc.keep_rejections(rejected + underived);
    return false;
  }
  set_keys(params, d, nexus.adapt_grid);
  if (tracer != nullptr && tracer->traceLevel(TL_INFO)) calc.report_nexus(nexus, d);
  calc.keep_rejections(rejected);
  return true;
}

bool MeanderCalculator::apply_nexus(iParameters* params, const iTracer* tracer,
                                    NexusParams const& nexus, bool force)
{
  Nexus d{};
  return infer(params, tracer, nexus, force, d);
}

bool MeanderCalculator::apply_neqsus(iParameters* params, const iTracer* tracer,
                                     NexusParams const& nexus, bool force)
{
  _msg.clear();
  const MeanderCalculator calc(params, tracer);
  bool usable = true;
  const std::string rejected = calc.rejected_inputs(nexus, usable);
  const Periods p = calc.scaled_periods(nexus);
  // Accepted inputs whose periods cannot be set are refused before apply_nexus sets anything;
  // refused inputs are apply_nexus's to report.
  if (usable && (rejected.empty() || force)) {
    const std::string underived = underivable(p);
    if (!underived.empty()) {
      calc.keep_rejections(rejected + underived);
      return false;
    }
  }
  Nexus d{};
  if (!infer(params, tracer, nexus, force, d)) return false;
  params->setParam(KEY_AV_LOC_PERIOD, p.tlvb);
  params->setParam(KEY_AV_LOC_POISSON, p.tlvb);
  params->setParam(KEY_AV_REG_PERIOD, p.trav);
  params->setParam(KEY_AV_REG_POISSON, p.trav);
  params->setParam(KEY_AG_OB_PERIOD, p.tob);
  params->setParam(KEY_AG_OB_POISSON, p.tob);
  if (tracer != nullptr && tracer->traceLevel(TL_INFO)) calc.report_neqsus(d, p);
  return true;
}

// ---- Reports -----------------------------------------------------------------------------------

namespace {

Frame frame_of(MeanderCalculator const& calc, double width)
{
  iParameters const& p = *calc.params();
  const double grid_dir = p.getParamDouble(KEY_DOMAIN_GRID_DIR);
  const double flow_dir = p.getParamDouble(KEY_CHNL_FLW_DIR);
  return Frame{static_cast<double>(p.getParamInt(KEY_DOMAIN_NX)) * p.getParamDouble(KEY_DOMAIN_DX),
               static_cast<double>(p.getParamInt(KEY_DOMAIN_NY)) * p.getParamDouble(KEY_DOMAIN_DY),
               p.getParamDouble(KEY_CHNL_MARGIN) * width,
               calc.relative_flow_direction(grid_dir, flow_dir), 90.0 - flow_dir - grid_dir};
}

}  // namespace

// sand = round(pb × 10000) / 100 (%), aggrate = round(agg × 1000000) / 100 (m per 10000
// iterations), migrate = round(e × Y × u1 × 100) / 100 (m per iteration).
void MeanderCalculator::report_forecasts(Nexus const& d, double lambda, double tob) const
{
  const Frame f = frame_of(*this, d.width);
  const double pb = forecast_pb_proportion(d.width, d.hmean, lambda, d.iob, tob, d.e, d.slope,
                                           d.wavelength, QV_UNKNOWN_REAL_VALUE);
  const double agg = forecast_aggradation_rate(d.width, f.lx, f.ly, f.theta, f.mw, f.mw, lambda,
                                               d.iob, tob, QV_UNKNOWN_REAL_VALUE);
  const double mvp = forecast_mean_velocity_perturbation(d.width, d.wavelength, d.velocity);
  const ReportLines out(_tracer);
  out.line("  forecast_sand=", qv_round(pb * 10000.0) / 100.0, "%");
  out.line("  forecast_aggrate=", qv_round(agg * 1000000.0) / 100.0, "m/10000it");
  out.line("  forecast_migrate=", qv_round(d.e * INFERENCE_YEAR * mvp * 100.0) / 100.0, "m/it");
}

void MeanderCalculator::report_nexus(NexusParams const& nexus, Nexus const& d) const
{
  report(TL_INFO, "Tarvo Non Expert User (old):");
  const ReportLines out(_tracer);
  const int nx = _params->getParamInt(KEY_DOMAIN_NX);
  const int ny = _params->getParamInt(KEY_DOMAIN_NY);
  const double dx = _params->getParamDouble(KEY_DOMAIN_DX);
  const double dy = _params->getParamDouble(KEY_DOMAIN_DY);
  out.heading(" NEXUS input:");
  out.line("  hmax=", nexus.hmax, "m");
  out.line("  isbx=", nexus.isbx);
  out.line("  sand=", nexus.sand, "%");
  out.line("  adapt_grid=", nexus.adapt_grid);
  out.heading(" NEXUS output:");
  out.line("  width=", d.width, "m");
  if (nexus.adapt_grid) {
    out.line("  nx=", nx);
    out.line("  ny=", ny);
    out.line("  dx=", dx, "m");
    out.line("  dy=", dy, "m");
  }
  out.line("  e=", d.e, "m/s");
  out.line("  slope=", d.slope);
  out.line("  wavelength=", d.wavelength, "m");
  out.line("  trav=", d.trav, "it");
  out.line("  tlvb=", d.tlvb, "it");
  out.line("  tob=", d.tob, "it");
  out.line("  iob=", d.iob, "m");
  out.line("  lambda=", d.lambda, "m");
  out.heading(" Intermediate values:");
  out.line("  hmean=", d.hmean, "m");
  out.line("  cf=", d.cf, "(unit?)");
  out.line("  velocity=", d.velocity, "m/s");
  out.line("  lambda (raw)=", d.raw_lambda, "m");
  out.line("  ios=", d.ios, "m");
  out.line("  tav=", d.tav, "it");
  // From the first node to the last: n − 1 lags (the forecasts take n lags).
  if (nexus.adapt_grid) {
    out.line("  Lx=", dx * static_cast<double>(nx - 1), "m");
    out.line("  Ly=", dy * static_cast<double>(ny - 1), "m");
  }
  const Frame f = frame_of(*this, d.width);
  out.heading(" Forecasts:");
  out.line("  rel_flw_dir=", f.degrees, "deg");
  out.line("  adx=", qv_round(apparent_diameter_extended(f.lx, f.ly, f.theta, f.mw, f.mw)), "m");
  report_forecasts(d, d.lambda, d.tob);
}

void MeanderCalculator::report_neqsus(Nexus const& d, Periods const& p) const
{
  const ReportLines out(_tracer);
  out.heading(" NEW Tarvo NEQSUS output:");
  // Settable periods (checked before the report), so each is a whole int.
  out.line("  trav=", period_or_undefined(p.trav), "it");
  out.line("  tlvb=", period_or_undefined(p.tlvb), "it");
  out.line("  tob=", period_or_undefined(p.tob), "it");
  out.heading(" NEW Forecasts:");
  // The raw decay length and the scaled overbank period.
  report_forecasts(d, d.raw_lambda, p.tob);
}
