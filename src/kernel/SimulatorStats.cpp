// The simulator's statistics rows: one general row per statistics event, column for column with
// the tracer's header (Tracer::stats_header), and the state of every centerline point. The
// tracer owns the files; rows are composed here.
//
// Notation as in SimulatorReadouts.cpp: W, hmax, WL, S, E, T, M, P, hmean, u, D; V the mean
// deposit thickness per pillar over all elevations (m); age in iterations. A facies proportion is
// the facies' mean thickness over V (a fraction), 0 when V ≤ 0.
#include "Simulator.hpp"

#include <array>
#include <locale>
#include <sstream>
#include <exception>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Domain.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// Significant digits of a real in a statistics row: the stream's default precision.
constexpr int STATS_DIGITS = 6;

// The per-facies columns Obsv_CL_prop to Obsv_PL_prop, in the header's order. Volumes match by
// facies id, so the grain size of each column's facies plays no part.
constexpr unsigned char PROPS_COLUMNS[] = {
    FACIES_CL_ID,   FACIES_SP_ID, FACIES_CSI_ID, FACIES_CCH_ID, FACIES_CSII_ID, FACIES_LV_ID,
    FACIES_OB_ID,   FACIES_MP_ID, FACIES_CF_ID,  FACIES_WL_ID,  FACIES_DR_ID,   FACIES_PL_ID};

// The decimal point of the environment's locale; the classic "." when that locale cannot be made
// (an unknown or broken locale name in the environment).
char environment_decimal_point()
{
  try {
    const std::locale environment("");
    return std::use_facet<std::numpunct<char>>(environment).decimal_point();
  } catch (std::exception const&) {
    return '.';
  }
}

// A row under composition: each value written and followed by ";". Reals in the stream's
// default format (6 significant digits, the shorter of fixed and scientific notation:
// real_with_digits), with the chosen decimal point; nothing reads these files back, so nothing
// is lost. One that could not be computed (Obsv_Kmig while all deposits are point bars:
// −ln(1 − 1)) as the stream writes it ("inf", "nan"); counts as integers.
class Row {
public:
  explicit Row(bool localised) : _point(localised ? environment_decimal_point() : '.') {}

  Row& real(double value)
  {
    std::string text = real_with_digits(value, STATS_DIGITS);
    if (_point != '.') {
      for (char& c : text)
        if (c == '.') c = _point;
    }
    _text += text;
    _text += ';';
    return *this;
  }
  Row& count(long long value)
  {
    _text += std::to_string(value);
    _text += ';';
    return *this;
  }
  // The separator between two centerline lines: a newline in place of the last ";".
  void end_line() { _text.back() = '\n'; }
  std::string& text() { return _text; }

private:
  char _point;
  std::string _text;
};

}  // namespace

// --- General statistics row ----------------------------------------------------------------------

std::string Simulator::statsLine(bool localised) const
{
  if (getAge() == 0 || !ready(true)) return std::string();
  return stats_row(localised, measured_channel());
}

// The planform measures and depth limits of the channel as it stands; the perturbation and the
// index of the channel as the read-outs measure it, after a perturbation pass (m).
std::string Simulator::stats_row(bool localised, MeasuredChannel const& m) const
{
  const QV_age age = getAge();
  const Relations r = relations();
  Channel const* ch = _network->channel();
  const double sinuo = sinuosity_of(ch);
  const double tortuo = tortuosity_of(ch);
  const double sbext = sand_body_extension_of(ch);
  const double wavelength = wavelength_of(ch);
  double min_depth = r.hmax;
  double max_depth = r.hmax;
  if (ch != nullptr) ch->max_depth_limits(min_depth, max_depth);
  const double mean_vp = m.mean_vp;

  // V and the facies thicknesses (one walk); proportions of V, 0 for an empty domain.
  const double v = _domain->volume1D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  const DepositionSet::FaciesThicknesses facies =
      _domain->volume1D_by_facies(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  auto proportion = [&](unsigned char id) { return v > 0 ? facies[id] / v : 0.0; };
  const double pb = proportion(FACIES_PB_ID);
  const double cl = proportion(FACIES_CL_ID);
  const double rate = v / age;

  Row row(localised);
  row.count(age)
      .real(_calc->abstract_time_factor(r.w, r.wl, r.slope, r.e) * age)
      .real(_domain->minimum_elevation())
      .count(_network->nb_cutoff_avuls())
      .count(_network->nb_chute_cutoff())
      .count(_network->nb_avulsion())
      .real(tortuo > 0 ? sinuo / tortuo : 0.0)
      .real(tortuo)
      .real(sbext)
      // Without a channel both ratios keep the no-channel mark -1 (−1 / WL and −1 / −1 would read
      // as measured values).
      .real(ch != nullptr ? sbext / r.wl : -1.0)
      .real(ch != nullptr ? sbext / wavelength : -1.0)
      .count(isbx_of(m.channel))
      .real(min_depth)
      .real(max_depth);
  if (_tracer->generateStatsProps()) {
    for (unsigned char id : PROPS_COLUMNS) row.real(proportion(id));
  }
  row.real(100 * pb)
      .real(100 * computePBPropForecasting())
      .real(100 * (cl + pb))
      .real(100 * computeSandPropForecasting())
      .real(rate)
      .real(computeAggradationRateForecasting())
      .real(sinuo)
      .real(_calc->default_sinuo(false))
      .real(_calc->inferred_kob(rate, r.d, r.w, r.t, r.m, r.p))
      .real(_calc->default_kob())
      .real(_calc->inferred_kmig(pb, r.w, r.hmean, r.u, r.wl, r.e, r.t, r.m, r.p))
      .real(_calc->default_kmig())
      .real(_calc->inferred_kvp(mean_vp, r.w, r.u, r.wl))
      .real(_calc->default_kvp())
      .real(ch != nullptr ? _calc->hmax_from_hmean(ch->mean_depth()) : r.hmax)
      .real(r.hmax)
      .real(wavelength)
      .real(r.wl)
      .real(ch != nullptr ? ch->mean_flow_velocity() : r.u)
      .real(r.u)
      .real(mean_vp)
      .real(_calc->forecast_mean_velocity_perturbation(r.w, r.wl, r.u))
      .real(_calc->erod_year(r.e) * mean_vp)
      .real(computeMigrationRateForecasting());
  return std::move(row.text());
}

// --- Centerline statistics -----------------------------------------------------------------------

std::string Simulator::clStatsLine(bool localised) const
{
  if (getAge() == 0 || !ready(true) || _network->channel() == nullptr) return std::string();
  const MeasuredChannel m = measured_channel();
  return centerline_lines(localised, *m.channel);
}

std::string Simulator::centerline_lines(bool localised, Channel const& ch) const
{
  const QV_age age = getAge();
  Row rows(localised);
  for (ChannelPoint const* p = ch.first_point(); p != nullptr; p = p->next()) {
    rows.count(age)
        .real(p->ds())
        .real(p->getS())
        .real(p->getX())
        .real(p->getY())
        .real(p->getZ())
        .real(p->getC())
        .real(p->getFlowU1())
        .real(p->getFlowU0())
        .real(p->getFlowHmax())
        .real(p->elevation_custom(*_domain, true, false));
    rows.end_line();
  }
  std::string& text = rows.text();
  if (!text.empty()) text.pop_back();  // no newline after the last point
  return std::move(text);
}

// --- Dumps ---------------------------------------------------------------------------------------

void Simulator::dumpStats() const
{
  if (getAge() == 0 || !ready(true)) return;
  // One measure of the channel for the row and the centerline lines that go with it.
  const MeasuredChannel m = measured_channel();
  _tracer->dumpStats(stats_row(false, m));
  if (!_tracer->generateCenterlineStats() || m.channel == nullptr) return;
  const std::string text = centerline_lines(false, *m.channel);
  if (!text.empty()) _tracer->dumpCenterlineStats(text);
}

void Simulator::dumpCenterlineStats() const
{
  const std::string text = clStatsLine(false);
  if (!text.empty()) _tracer->dumpCenterlineStats(text);
}

void Simulator::statsMassBalance() const
{
  if (!_params->usingTurbi() || !_tracer->traceAggrad() || _mb == nullptr) return;
  if (!_tracer->traceLevel(TL_DEBUG)) return;
  std::ostringstream text;
  text << "Mass Balance:" << *_mb;
  trace_message(_tracer.get(), TL_DEBUG, text.str());
}
