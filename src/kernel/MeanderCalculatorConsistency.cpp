// The consistency check: whether the keys of a parameter set fit together, beyond the range of
// each key on its own. A meandering channel needs proportions that look like one (width against
// depth, wavelength against width), the grid must resolve the channel and hold its meanders, the
// node count must stay within what a run can afford, and the event periods and deposit
// thicknesses must not contradict each other.
//
// Notation (metres, iterations):
//   w     CHNL_WIDTH               hmax  CHNL_MAX_DEPTH        h   mean depth, hmax × 2/3
//   wl    CHNL_WAVELENGTH          dx, dy, nx, ny              the grid's lags and node counts
//   lx    domain length dx × nx    ly    domain width dy × ny
//   k     channel widths a domain side should span (40 river, 10 submarine channel)
//   ob, loc, reg                   mean intervals of the overbank, local and regional avulsion
//                                  clocks (0: never)
// Each finding is a line of the report, written after a newline in the stream's default format;
// a rule never stops the check.
//
// Beside it, the flow a channel starts with (flow_refusal): its reference velocity
//   u0 = √(s·he·g′ / cf),  cf = round(2π·he / (β′·wl), 10000) or round(FRICTION_COEFF, 10000),
//   β′ = √(4·√(1 + A/2) − 4)
// (he the effective flow depth, m; s the slope; g′ the gravity, m/s², reduced by the
// concentration in a turbidity current: CONCENTRATION, or else the key default of
// SED_LOAD_MEAN; A the scour factor) must be above 0 and finite: the channel's bend flow divides
// by it. It is not, whatever the geometry, when cf rounds to 0 (a friction below 5e-05 before
// the rounding), when cf is infinite (β′ = 0, or a setting beyond the largest number once
// multiplied by 10000), or when s·he·g′ is 0 or less, infinite or without value (0 × ∞).
// A figure the text compares with a bound carries the digits that show it on its side; one
// beyond the largest number (g′ = c·R·g, he = hmax·hf/hmax / (hf/he), s·he·g′/cf, this one also
// below −1.79769e+308 under a slope below 0) is named by the product it overflows from, never
// written as "inf" or "-inf"; under a slope below 0 the text still says the number is negative.
#include "MeanderCalculator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>

#include "DistributionGenerator.hpp"
#include "EventKeys.hpp"
#include "RealText.hpp"
#include "TimeProcess.hpp"

namespace {

// Positions in the bound rows of a ratio (Laws::width_depth, Laws::wavelength_width).
enum Bound { ERROR_LOW = 0, ERROR_HIGH = 1, WARNING_LOW = 2, WARNING_HIGH = 3 };

// A channel narrower than this many grid lags is not resolved by the grid.
constexpr double LAGS_PER_WIDTH = 1.9;
// The overbank decay length should exceed three levee widths, the levee width being
// AG_LV_WIDTH channel widths relative to its default: within it the levee takes the whole flood.
constexpr double LEVEE_WIDTHS_PER_DECAY = 3.0;
// The pelagic and draping intensity is given in metres per this many iterations.
constexpr double INTENSITY_ITERATIONS = 10000.0;
// It should stay below half the mean overbank intensity.
constexpr double PELAGIC_SHARE_OF_OVERBANK = 0.5;
// A normal thickness law with a deviation above half its mean draws more than 2.3 % negatives.
constexpr double MAX_DEVIATION_SHARE = 0.5;

// The findings of one check: their text and the status they raise.
class Findings {
public:
  // The stream of a new warning (the status becomes a warning unless it is an error).
  std::ostream& warning()
  {
    if (_status == STE_NO_ERROR) _status = STE_CONSISTENCY_WARN;
    _text << std::endl;
    return _text;
  }
  // The stream of a new error.
  std::ostream& error()
  {
    _status = STE_CONSISTENCY_ERROR;
    _text << std::endl;
    return _text;
  }
  StatusError status() const { return _status; }
  std::string text() const { return _text.str(); }

private:
  std::ostringstream _text;
  StatusError _status = STE_NO_ERROR;
};

// The keys the geometric rules read, read once.
struct Geometry {
  double slope, w, hmax, wl, dx, dy, margin;
  int nx, ny;
};

// Where a ratio lies against its bounds (strict: a ratio on a bound passes it).
enum class Band { inside, warning, error };

Band band_of(double r, double const bounds[4])
{
  if (r < bounds[ERROR_LOW] || r > bounds[ERROR_HIGH]) return Band::error;
  if (r < bounds[WARNING_LOW] || r > bounds[WARNING_HIGH]) return Band::warning;
  return Band::inside;
}

// The stream of a finding of band (inside: none), and the bounds of that band.
std::ostream& finding_of(Band band, Findings& f, double const bounds[4], double& low, double& high)
{
  const bool error = band == Band::error;
  low = bounds[error ? ERROR_LOW : WARNING_LOW];
  high = bounds[error ? ERROR_HIGH : WARNING_HIGH];
  return error ? f.error() : f.warning();
}

// Rule 1: slope outside [0.0005, 0.016].
void check_slope(Geometry const& g, Findings& f)
{
  if (!(g.slope < QV_MIN_SLOPE_WARN || g.slope > QV_MAX_SLOPE_WARN)) return;
  f.warning() << "- Domain slope (" << g.slope << ") should be greater than " << QV_MIN_SLOPE_WARN
              << " and lesser than " << QV_MAX_SLOPE_WARN;
}

// Rule 2: r = w / h against the system's bounds; the text gives the widths the bounds allow,
// floor(low × h) and ceil(h × high).
void check_width_depth(Geometry const& g, double const bounds[4], Findings& f)
{
  const double h = g.hmax * QV_PARAB_MAX_TO_MEAN_FACTOR;
  const Band band = band_of(g.w / h, bounds);
  if (band == Band::inside) return;
  const bool error = band == Band::error;
  double low = 0;
  double high = 0;
  finding_of(band, f, bounds, low, high)
      << "- Inconsistency between width and " << (error ? "maximum" : "mean")
      << " depth of the channel. For a channel maximum depth of " << g.hmax
      << "m channel width (" << g.w << ") " << (error ? "must" : "should")
      << " be greater than " << std::floor(low * h) << "m and less than "
      << std::ceil(h * high) << "m";
}

// Rule 3: r = wl / w; the text gives the wavelengths allowed, floor(low × w) and ceil(high × w)
// (the error's low bound is 2 in both systems: 2 × w, the same double as w + w).
void check_wavelength(Geometry const& g, double const bounds[4], Findings& f)
{
  const Band band = band_of(g.wl / g.w, bounds);
  if (band == Band::inside) return;
  double low = 0;
  double high = 0;
  finding_of(band, f, bounds, low, high)
      << "- Inconsistency between width and wavelength of the channel. For a channel width of "
      << g.w << "m channel wavelength " << (band == Band::error ? "must" : "should")
      << " be greater than " << std::floor(low * g.w) << "m and less than "
      << std::ceil(high * g.w) << "m";
}

// Rules 4 to 7: the grid resolves the channel (w ≥ 1.9 × the larger lag), each side spans k
// widths, and the margins (w × CHNL_MARGIN) fit in the domain.
void check_domain(Geometry const& g, double widths, Findings& f)
{
  if (g.w < LAGS_PER_WIDTH * std::max(g.dx, g.dy)) {
    f.warning() << "- Inconsistency between channel width and domain resolution. The lags "
                   "(along X ("
                << g.dx << "m) and along Y (" << g.dy
                << "m)) of the domain are too large for the given channel width (" << g.w << "m)";
  }
  const double ly = g.dy * g.ny;
  if (ly < widths * g.w) {
    f.warning() << "- The domain width (" << ly << "m) is too narrow for the given channel width ("
                << g.w << "m). Meander loops will not be fully displayed on the domain";
  }
  const double lx = g.dx * g.nx;
  if (lx < widths * g.w) {
    f.warning() << "- The domain length (" << lx << "m) is too short for the given channel width ("
                << g.w << "m). Meander loops will not be fully displayed on the domain";
  }
  const double m = g.w * g.margin;
  if (m > lx || m > ly) {
    f.warning() << "- Inconsistency between margin size and domain size. The margin which is "
                << g.margin << " times channel width (" << m
                << "m) is bigger than domain width or length (" << lx << "m x " << ly << "m)";
  }
}

// Rule 8: n = nx × ny in 64 bits, against 25000000 (error) and 1000000 (warning).
void check_node_count(Geometry const& g, Findings& f)
{
  const std::int64_t n = std::int64_t(g.nx) * std::int64_t(g.ny);
  if (n > QV_MAX_NB_NODES) {
    f.error() << "- Number of grid nodes (NX*NY)=" << n << " must be less than " << QV_MAX_NB_NODES
              << " nodes.";
  } else if (n > QV_MAX_NB_NODES_WARN) {
    f.warning() << "- Number of grid nodes (NX*NY)=" << n << " should be less than "
                << QV_MAX_NB_NODES_WARN << " nodes. Simulation will be very slow.";
  }
}

// Rule 9: a normal overbank thickness whose deviation exceeds half its mean.
void check_thickness_spread(iParameters const& p, Findings& f)
{
  if (p.getParamInt(KEY_AG_OB_DIST) != DIST_NORMAL) return;
  const double mean = p.getParamDouble(KEY_AG_OB_NORM_MEAN);
  const double stdev = p.getParamDouble(KEY_AG_OB_NORM_STDEV);
  if (!(stdev > MAX_DEVIATION_SHARE * mean)) return;
  f.warning() << "- Aggradation intensity normal standard deviation " << stdev
              << " should be less than " << MAX_DEVIATION_SHARE * mean
              << "m. More than 2,3% of intensity values will be negative.";
}

// The mean interval of the clock that the keys describe, from a clock built and deleted at once:
// building one draws nothing.
QV_age mean_interval(iParameters const& p, SeedGenerator* seeds, ClockKeys const& keys)
{
  const std::unique_ptr<TimeProcess> clock(
      TimeProcess::createInstance(seeds, clock_record(p, keys), 0));
  return clock->mean_interval();
}

// The mean of the overbank thickness distribution, from a generator built and deleted at once.
double mean_overbank_thickness(iParameters const& p, SeedGenerator* seeds)
{
  const std::unique_ptr<DistributionGenerator> law(
      DistributionGenerator::createInstance(seeds, law_record(p, OB_LAW_KEYS)));
  return law->mean();
}

// Rules 10 and 11: the avulsions of one kind ("local", "regional"), with the clock keys given, no
// more frequent than floods: interval ≠ 0 (they happen) and below ob.
void check_avulsion_interval(iParameters const& p, SeedGenerator* seeds, QV_age ob,
                             char const* kind, ClockKeys const& keys, Findings& f)
{
  const QV_age interval = mean_interval(p, seeds, keys);
  if (!(interval != 0 && interval < ob)) return;
  f.warning() << "- Inconsistency between overbank period and " << kind
              << " avulsion period. Interval between " << kind << " avulsions (" << interval
              << " iterations) should be greater or equal than interval between overbank flow ("
              << ob << " iterations)";
}

// Rules 10 to 12, with overbank aggradation only: avulsions no more frequent than floods, and
// pelagic drape below half the mean overbank intensity, half = mean × 10000 / ob × 0.5 (m per
// 10000 iterations; not finite, and so never exceeded, when ob = 0).
void check_event_periods(iParameters const& p, SeedGenerator* seeds, Findings& f)
{
  if (p.getParamInt(KEY_AG_TYPE) != AGG_OB) return;
  const QV_age ob = mean_interval(p, seeds, OB_CLOCK_KEYS);
  check_avulsion_interval(p, seeds, ob, "local", LAV_CLOCK_KEYS, f);
  check_avulsion_interval(p, seeds, ob, "regional", RAV_CLOCK_KEYS, f);
  const double mean = mean_overbank_thickness(p, seeds);
  const double half = mean * INTENSITY_ITERATIONS / double(ob) * PELAGIC_SHARE_OF_OVERBANK;
  if (p.getParamDouble(KEY_AG_OB_PEL_DRAP_INT) > half) {
    f.warning() << "- Inconsistency between overbank intensity and Pelagic/Draping intensity. "
                   "Pelagic/Draping intensity should be less than half mean overbank intensity ("
                << half << " m/10000it)";
  }
}

// Rules 13 and 14: t = w × AG_LV_WIDTH / (its default) × 3 against the decay length, and the
// levee width (in channel widths) against the well influence factor (in channel widths).
void check_levee(iParameters const& p, double w, Findings& f)
{
  const double levee = p.getParamDouble(KEY_AG_LV_WIDTH);
  const double t =
      w * levee / p.getParamDefDouble(KEY_AG_LV_WIDTH) * LEVEE_WIDTHS_PER_DECAY;
  if (p.getParamDouble(KEY_AG_EXP_DEC_THICK) < t) {
    f.warning() << "- Inconsistency between thickness exponential decrease and levee width."
                << std::endl
                << " No overbank will be deposited. For a levee width of " << levee << "m "
                << " and a channel width of " << w << "m, " << std::endl
                << " the thickness exponential decrease must be greater than " << std::floor(t)
                << "m.";
  }
  const double factor = double(p.getCondMigWellsFactor());
  if (levee > factor) {
    f.warning() << "- Inconsistency between levee width (width x " << levee
                << ") and well influence limitation factor (width x" << factor << ")"
                << std::endl
                << " Levee facies in wells won't attract the channel anymore.";
  }
}

}  // namespace

StatusError MeanderCalculator::check_consistency(SeedGenerator* seeds) const
{
  _msg.clear();
  iParameters const& p = *_params;
  Laws const& s = laws();
  const Geometry g{p.getParamDouble(KEY_DOMAIN_SLOPE),    p.getParamDouble(KEY_CHNL_WIDTH),
                   p.getParamDouble(KEY_CHNL_MAX_DEPTH),  p.getParamDouble(KEY_CHNL_WAVELENGTH),
                   p.getParamDouble(KEY_DOMAIN_DX),       p.getParamDouble(KEY_DOMAIN_DY),
                   p.getParamDouble(KEY_CHNL_MARGIN),     p.getParamInt(KEY_DOMAIN_NX),
                   p.getParamInt(KEY_DOMAIN_NY)};
  Findings f;
  check_slope(g, f);
  check_width_depth(g, s.width_depth, f);
  check_wavelength(g, s.wavelength_width, f);
  check_domain(g, s.domain_widths, f);
  check_node_count(g, f);
  check_thickness_spread(p, f);
  check_event_periods(p, seeds, f);
  check_levee(p, g.w, f);
  _msg = f.text();
  return f.status();
}

// ---- The flow a channel starts with ----------------------------------------------------------

std::string MeanderCalculator::flow_refusal(double h, double wl, double slope) const
{
  // The friction and velocity as the channel takes them (Channel::init_flow: the two relations),
  // without their messages.
  Laws const& s = laws();
  const double he = flow_depth(h, s);
  const double cf = rounded_friction(he, wl);
  const double setting = _params->getFrictionCoeff();
  const bool set = setting > 0;
  // The least a friction may be before its rounding and stay above 0 once rounded (half a step:
  // rounded half away from zero), and the largest setting whose rounding stays finite.
  const double least = 0.5 / friction_steps;
  const double largest = std::numeric_limits<double>::max() / friction_steps;
  const std::string velocity_needs =
      ", where its velocity needs at least " + real_to_text(QV_EPSILON);
  std::ostringstream text;
  if (std::isinf(cf)) {
    if (set) {
      text << "FRICTION_COEFF " << real_to_text(setting)
           << " gives the flow an infinite friction coefficient once kept to 4 decimals, and so "
              "a velocity of 0; set FRICTION_COEFF to at most "
           << real_with_digits(largest);
    } else {
      text << "SCOUR_FACTOR " << real_to_text(scour())
           << " gives the flow an infinite friction coefficient, and so a velocity of 0: beta' = "
              "sqrt(4 sqrt(1 + SCOUR_FACTOR / 2) - 4) is 0, 1 + SCOUR_FACTOR / 2 being 1 to "
              "double precision; set SCOUR_FACTOR to "
           << real_with_digits(smallest_scour_factor) << " or more";
    }
    return text.str();
  }
  if (!(cf >= QV_EPSILON)) {
    text << MSG_FRICTION << ": ";
    if (!(wl >= QV_EPSILON)) {
      text << KEY_CHNL_WAVELENGTH << " " << real_below_text(wl, QV_EPSILON) << " m, not above "
           << real_to_text(QV_EPSILON) << ", gives the flow a friction coefficient of 0"
           << velocity_needs << "; set " << KEY_CHNL_WAVELENGTH << " above "
           << real_to_text(QV_EPSILON);
    } else if (set) {
      text << "FRICTION_COEFF " << real_to_text(setting)
           << " gives the flow a friction coefficient of 0 once kept to 4 decimals (as any below "
           << real_to_text(least) << ")" << velocity_needs << "; set FRICTION_COEFF to "
           << real_to_text(least) << " or more";
    } else {
      const double a = _params->getScourFactor();
      const std::string scour_text =
          a > 0 ? real_to_text(a) : "not set (" + real_to_text(scour()) + ")";
      text << "SCOUR_FACTOR " << scour_text << ", " << KEY_CHNL_WAVELENGTH << " "
           << real_with_digits(wl) << " m and " << KEY_CHNL_MAX_DEPTH << " "
           << real_with_digits(hmax_from_hmean(h)) << " m give the flow a friction coefficient of "
           << real_below_text(unrounded_friction(he, wl), least) << " (2 pi x the flow depth "
           << real_with_digits(he) << " m / (beta' " << real_with_digits(beta_prime())
           << " x the wavelength " << real_with_digits(wl)
           << " m)), 0 once kept to 4 decimals (as any below " << real_to_text(least) << ")"
           << velocity_needs << "; reduce SCOUR_FACTOR or " << KEY_CHNL_WAVELENGTH
           << ", or deepen " << KEY_CHNL_MAX_DEPTH;
    }
    return text.str();
  }
  const double u2 = squared_velocity(he, cf, slope, 1.0, s);
  const double u = std::sqrt(u2);
  if (u > 0 && std::isfinite(u)) return std::string();
  // s·he·g′ is 0 or less, or not finite: the slope, or the gravity of a turbidity current. The
  // root of a number below 0 (a slope below 0), or of a product that has no value (a slope of 0
  // times an infinite he·g′), is no velocity: the text says what lies under it instead. A
  // factor beyond the largest number (he, g′) or the square itself, above 0 or below it, is named
  // with the product it comes from, never written as a figure ("inf", "-inf").
  const double g = reduced_gravity(QV_UNKNOWN_REAL_VALUE, s);
  const bool he_overflows = !std::isfinite(he);
  const bool g_overflows = !std::isfinite(g);
  const double maximum = std::numeric_limits<double>::max();
  const std::string beyond = ", beyond " + real_with_digits(maximum);
  // A slope below 0 times factors above 0: a number below 0, −∞ included (the product of a
  // factor that overflows, or the square itself beyond −1.79769e+308), which the text names so.
  const bool negative = u2 < 0;
  const std::string root = negative ? "the square root of a negative number, s he g' / cf"
                                    : "the square root of s he g' / cf";
  text << "the flow's velocity sqrt(s he g' / cf) would be ";
  if (he_overflows || g_overflows)
    text << root << ", which " << (std::isnan(u2) ? "has no value" : "cannot be computed")
         << " as " << (he_overflows ? "he" : "g'") << " overflows";
  else if (std::isinf(u2))  // the factors finite, their product beyond ±1.79769e+308
    text << root << (negative ? " = " : ", which overflows: s he g' / cf = ")
         << real_with_digits(slope) << " x " << real_with_digits(he) << " x "
         << real_with_digits(g) << " / " << real_with_digits(cf) << ", beyond "
         << real_with_digits(negative ? -maximum : maximum) << " m2/s2";
  else if (negative)
    text << root << " = " << real_with_digits(u2) << " m2/s2";
  else if (std::isnan(u2))
    text << root << ", which has no value";
  else  // 0, or −0 from a slope of −0: a velocity of 0 either way
    text << real_with_digits(0.0) << " m/s";
  text << ", where it must be above 0 and finite: the slope s " << real_with_digits(slope)
       << " (" << KEY_DOMAIN_SLOPE << "), the flow depth he ";
  // he = hmax × hf/hmax / (hf/he) (flow_depth): the product overflows before the division.
  const double hmax = hmax_from_hmean(h);
  if (he_overflows)
    text << "overflows: hmax x hf/hmax = " << real_with_digits(hmax) << " x "
         << real_with_digits(s.hmax_to_max_hflow) << beyond << " m";
  else
    text << real_with_digits(he) << " m";
  text << " (" << KEY_CHNL_MAX_DEPTH << " " << real_with_digits(hmax) << " m), the "
       << (s.turbidite ? "reduced gravity" : "gravity") << " g' ";
  // g′ = c × R × g (reduced_gravity), multiplied in that order.
  if (g_overflows)
    text << "overflows: c R g = " << real_to_text(global_concentration()) << " x "
         << real_with_digits(QV_R) << " x " << real_with_digits(QV_G) << beyond << " m/s2";
  else
    text << real_with_digits(g) << " m/s2";
  // The gravity's concentration as the relation takes it (global_concentration): the setting,
  // or else the key default of SED_LOAD_MEAN, whatever that key holds. A setting not above 0 is
  // named as given: the set's own (0), or else the one a sequence gave and did not apply.
  if (s.turbidite) {
    const std::string c = real_to_text(global_concentration());
    const double given = _params->getConcentration();
    const double unused =
        given != Parameters::SETTING_NOT_USED ? given : _unused_concentration;
    if (given > 0)
      text << " (CONCENTRATION " << c << ")";
    else if (unused != Parameters::SETTING_NOT_USED)
      text << " (CONCENTRATION " << real_to_text(unused)
           << ", not above 0 and so not used: the default " << c << " of " << KEY_SED_LOAD_MEAN
           << ")";
    else
      text << " (CONCENTRATION not set: the default " << c << " of " << KEY_SED_LOAD_MEAN << ")";
  }
  text << ", the friction coefficient cf " << real_with_digits(cf) << "; ";
  if (!(slope > 0))
    text << "set " << KEY_DOMAIN_SLOPE << " above 0";
  else if (he_overflows)
    text << "reduce " << KEY_CHNL_MAX_DEPTH;
  else if (g_overflows)
    text << "reduce CONCENTRATION";
  else
    text << "reduce " << KEY_DOMAIN_SLOPE << " or " << KEY_CHNL_MAX_DEPTH
         << (s.turbidite && _params->getConcentration() > 0 ? ", or CONCENTRATION" : "");
  return text.str();
}
