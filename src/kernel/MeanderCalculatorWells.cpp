// Inference of the three numbers from cored wells (nexus_from_wells) and clustering of wells into
// units of homogeneous sand proportion (units_from_wells).
//
// Notation (metres; elevations geographic):
//   h(s), l(s)  height (vertical thickness) and length along the hole of sample s
//   f           net-to-gross fraction: Σ sand lengths / Σ defined lengths
//   hs          mean height of the sand samples
//   d           lag: a shift down the core, in steps of dmax / 1000 below dmax = 5 hs
//   a, b, c     per core and lag: the total sample height; the non-sand material (defined facies
//               outside the sand ids) lying d below each non-sand sample; the room for a segment
//               of length d inside single non-sand samples, Σ max(h − d, 0)
//   D           Σ over the cores of (a − d): the length over which a segment of length d fits
//   K(d)        non-sand covariance Σb / D;  P(d) avoidance Σc / D;  L(d) = −ln P(d)
//   g(d)        covariogram ratio 2 − ln K(d) / ln(1 − f)
//   H           channel maximum depth: 1.2 × the mean depth intercept / slope of the line L(d)
//
// Why a line: inside non-sand material, the chance that a segment of length d misses every sand
// body decays as exp(−d / λ) once d exceeds the typical sand-body thickness, so −ln P(d) grows
// linearly with d; where the line meets d = 0 compared to its slope measures the mean thickness
// of the sand bodies the channel leaves, which is its mean depth (the factor 1.2 turns it into a
// maximum depth).
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "ClusteringResults.hpp"
#include "CoreList.hpp"
#include "Facies.hpp"
#include "FaciesColorMap.hpp"
#include "GridReal.hpp"
#include "Histogram.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"
#include "NonSandCursor.hpp"
#include "OutDataFile.hpp"
#include "QvMath.hpp"
#include "RealText.hpp"
#include "StagedFiles.hpp"
#include "TraceMessage.hpp"
#include "VerticalProportionCurve.hpp"

namespace {

// ---- Constants of the inference from wells -----------------------------------------------------

// The lags run below LAG_RANGE mean sand heights, in LAG_STEPS steps.
constexpr double LAG_RANGE = 5.0;
constexpr double LAG_STEPS = 1000.0;
// The fit takes the first 3 % of the lags: the early, straight part of −ln P(d).
constexpr double FIT_SHARE = 0.03;
// Mean to maximum channel depth.
constexpr double MAX_DEPTH_FACTOR = 1.2;
// The extension index from the ratio of the sand-body exceedance at 3/4 and at 1/4 of the depth:
// isbx = 0.5764 × exp(6.328 × ratio), an empirical fit on simulated blocks (0 to 322 for a ratio
// of 0 to 1).
constexpr double B_DEPTH_SHARE = 0.25;
constexpr double A_DEPTH_SHARE = 0.75;
constexpr double ISBX_FACTOR = 0.5764;
constexpr double ISBX_EXPONENT = 6.328;
// Significant digits of the depth texts.
constexpr int DEPTH_DIGITS = 3;

constexpr char MSG_DIV_0[] = "Cannot calculate slope and intercept of avoidance function (DIV_0)";
constexpr char MSG_WELL_FILE[] = "Cannot open well sand analysis file";
constexpr char MSG_CLUSTERING_FILE[] = "Cannot open clustering results file";
// The table of sand-body thicknesses has this one attribute: every sand sample of a cleaned core.
constexpr char SAND_CODE[] = "PB";

// Names of the debug files and of the analysis, by class: sand, channelized.
struct ClassWords {
  char const* well_file;
  char const* curve_file;
  char const* clustering_file;
  char const* title;
};
constexpr ClassWords SAND_WORDS = {"well_sand.csv", "wells_sand.vpc", "clustering_sand.csv",
                                   "Sand"};
constexpr ClassWords CHANNELIZED_WORDS = {"well_channelized.csv", "wells_channelized.vpc",
                                          "clustering_channelized.csv", "Channelized"};

ClassWords const& words(bool channelized)
{
  return channelized ? CHANNELIZED_WORDS : SAND_WORDS;
}

ComputedFacies class_of(bool channelized) { return channelized ? COMP_CHANNELIZED : COMP_SAND; }

// Whether facies id belongs to the analysis class.
bool in_class(unsigned char id, ComputedFacies mode)
{
  return mode == COMP_CHANNELIZED ? Facies::is_channelized(id) : Facies::is_sand(id);
}

bool traces(iTracer const* tracer, TraceLevel level)
{
  return tracer != nullptr && tracer->traceLevel(level);
}

// A text with its reals in the default format (6 significant digits), or `digits` digits.
class Text {
public:
  explicit Text(int digits = 6) { _os.precision(digits); }
  template <class T>
  Text& operator<<(T const& value)
  {
    _os << value;
    return *this;
  }
  std::string str() const { return _os.str(); }

private:
  std::ostringstream _os;
};

// The smallest and largest of the values seen; both 0 while none was.
class Extent {
public:
  void add(double v)
  {
    if (!_seen || v < _lo) _lo = v;
    if (!_seen || v > _hi) _hi = v;
    _seen = true;
  }
  double lo() const { return _seen ? _lo : 0.0; }
  double hi() const { return _seen ? _hi : 0.0; }

private:
  bool _seen = false;
  double _lo = 0;
  double _hi = 0;
};

// ---- Inference from wells: gathering -----------------------------------------------------------

struct WellSums {
  int sand_count = 0;
  double sand_height_sum = 0;
  Extent sand_height;
  Extent sample_height;
  Extent core_height;
  double length_sum = 0;       // Σ lengths of the defined samples
  double sand_length_sum = 0;  // Σ lengths of the sand samples
  // Mean sand height hs; 0 without sand.
  double mean_sand_height() const
  {
    return sand_count > 0 ? sand_height_sum / sand_count : 0.0;
  }
};

// Cut, merge, close and relabel one core of the copy.
void prepare(Core& core, NexusParams const& params, ComputedFacies mode)
{
  core.cut(params.zbot, params.ztop);
  core.concatenate(mode);
  if (params.closure != QV_UNKNOWN_REAL_VALUE) core.closure(params.closure);
  core.clean_attributes(mode);
}

// Adds one prepared core to the sums, with its two Info messages.
void measure(Core const& core, ComputedFacies mode, WellSums& sums, iTracer const* tracer)
{
  double height = 0, length = 0, sand_length = 0;
  for (CoreSample const& s : core.samples()) {
    sums.sample_height.add(s.height());
    if (in_class(s.facies(), mode)) {
      height += s.height();
      length += s.length();
      sand_length += s.length();
      sums.sand_height_sum += s.height();
      ++sums.sand_count;
      sums.sand_height.add(s.height());
    } else if (s.facies() != FACIES_UDF_ID) {
      height += s.height();
      length += s.length();
    }
  }
  if (traces(tracer, TL_INFO)) {
    trace_message(tracer, TL_INFO,
                  (Text() << "Core at location " << core.key() << " : sand = " << sand_length
                          << " : height = " << height << " : length = " << length
                          << " : elevations = [" << core.bottom_elevation() << ", "
                          << core.top_elevation() << "]")
                      .str());
    trace_message(tracer, TL_INFO, core.debug_info());
  }
  sums.core_height.add(height);
  sums.sand_length_sum += sand_length;
  sums.length_sum += length;
}

// ---- Inference from wells: lag series ----------------------------------------------------------

struct LagSeries {
  RealList d, K, g, P, L;
  std::size_t size() const { return d.size(); }
};

// a, b and c of one core at lag d (see the notation above). The windows of the non-sand samples,
// each shifted d down the core, go down the core: one cursor pass answers them all.
void core_terms(Core const& core, ComputedFacies mode, double d, double& a, double& b, double& c)
{
  a = b = c = 0;
  std::vector<CoreSample> const& samples = core.samples();
  if (samples.empty()) return;
  const double bottom = core.bottom_elevation();
  NonSandCursor cursor(core);
  double z = core.top_elevation() - d;
  for (CoreSample const& s : samples) {
    const double h = s.height();
    const double z_hi = z;
    z = z - h;
    if (z < bottom) z = bottom;
    a += h;
    // Undefined samples are not sand here, but add no material to b.
    if (!in_class(s.facies(), mode)) {
      b += cursor.match(z, z_hi);
      if (h > d) c += h - d;
    }
  }
}

// The five series for d = step, 2·step (by repeated addition) ... below dmax = 5 hs, step =
// dmax / 1000; empty when dmax is not above step (no sand, or sand of no height).
LagSeries lag_series(CoreList const& cores, ComputedFacies mode, double hs, double f)
{
  LagSeries series;
  const double dmax = LAG_RANGE * hs;
  const double step = dmax / LAG_STEPS;
  if (!(dmax > step)) return series;
  const double q = std::log(1 - f);
  for (double d = step; d < dmax; d += step) {
    double sum_d = 0, sum_b = 0, sum_c = 0;
    for (Core const& core : cores) {
      double a = 0, b = 0, c = 0;
      core_terms(core, mode, d, a, b, c);
      // A core without samples gives −d: nothing is clamped at zero.
      sum_d += a - d;
      sum_b += b;
      sum_c += c;
    }
    const double K = sum_b / sum_d;
    const double P = sum_c / sum_d;
    series.d.push_back(d);
    series.K.push_back(K);
    series.g.push_back(2 - std::log(K) / q);
    series.P.push_back(P);
    series.L.push_back(P > QV_EPSILON ? -std::log(P) : QV_UNKNOWN_REAL_VALUE);
  }
  return series;
}

// A value of a debug file: "NA" for the undefined 1e30, else the default format (a value that
// could not be computed, such as the logarithm of a zero covariance, as the stream writes it).
void write_value_or_na(std::ostream& os, double v)
{
  if (v == QV_UNKNOWN_REAL_VALUE) {
    os << "NA";
  } else {
    os << v;
  }
}

// The warning of a debug file that could not be written whole: "Cannot write debug file <name>"
// and the cause. The outcome never depends on a debug file.
void warn_debug_file(OutFile const& file, char const* name, iTracer const* tracer)
{
  trace_message(tracer, TL_WARNING, std::string("Cannot write debug file ") + name + file.cause());
}

// Writes text, composed in memory, as the whole debug file name in the current directory. A file
// that cannot be opened only gives the warning, one that is not written whole the warning of
// warn_debug_file: the outcome never depends on it.
void write_debug_file(char const* name, std::string const& text, char const* warning,
                      iTracer const* tracer)
{
  OutDataFile file(name);
  if (!file.is_open()) {
    trace_message(tracer, TL_WARNING, warning);
    return;
  }
  file << text;
  if (!file.close()) warn_debug_file(file, name, tracer);
}

// The lag series, one lag per line, each value followed by a blank.
std::string lag_file_text(LagSeries const& series)
{
  std::ostringstream os;
  os << "Distance Avoid LogAvoid Cova_K.h Covario_g.h_on_g.0\n";
  for (std::size_t i = 0; i < series.size(); ++i) {
    for (double v : {series.d[i], series.P[i], series.L[i], series.K[i], series.g[i]}) {
      write_value_or_na(os, v);
      os << ' ';
    }
    os << '\n';
  }
  return os.str();
}

// ---- Inference from wells: fit and extension index ---------------------------------------------

// The least-squares line y = intercept + slope·x through the points (d, L(d)) of the first
// floor(0.03 N) lags whose L is finite and defined:
//   intercept = (Sxx·Sy − Sxy·Sx) / (n·Sxx − Sx²),  slope = (n·Sxy − Sx·Sy) / (n·Sxx − Sx²).
// When it cannot be made, intercept and slope hold the two numerators.
struct Fit {
  int n = 0;
  double intercept = 0;
  double slope = 0;
  double depth = 0;  // H
  bool made = false;
};

bool usable(double x) { return std::isfinite(x) && x >= QV_EPSILON; }

Fit fit_avoidance(LagSeries const& series)
{
  Fit fit;
  int first = 0;
  qv_truncate_to_int(std::floor(FIT_SHARE * static_cast<double>(series.size())), first);
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(first); ++i) {
    const double x = series.d[i];
    const double y = series.L[i];
    // The undefined log-avoidance (P ≤ 1e-6) is no point of the line.
    if (!std::isfinite(y) || y == QV_UNKNOWN_REAL_VALUE) continue;
    ++fit.n;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double n = static_cast<double>(fit.n);
  const double intercept_num = sxx * sy - sxy * sx;
  const double slope_num = n * sxy - sx * sy;
  const double denominator = n * sxx - sx * sx;
  fit.intercept = intercept_num;
  fit.slope = slope_num;
  if (!(usable(intercept_num) && usable(slope_num) && usable(denominator))) return fit;
  fit.intercept = intercept_num / denominator;
  fit.slope = slope_num / denominator;
  fit.depth = MAX_DEPTH_FACTOR * fit.intercept / fit.slope;
  fit.made = std::isfinite(fit.intercept) && std::isfinite(fit.slope) && std::isfinite(fit.depth);
  return fit;
}

struct Extension {
  double A = 0, B = 0, ratio = 0, dz = 0;
};

// Writes the thickness histogram to vpc_file (Histogram::save). A file that cannot be written
// changes nothing of the inference, but is an error: its lines traced and kept in fault, one per
// line.
void write_histogram_file(Histogram const& histogram, std::string const& vpc_file,
                          iTracer const* tracer, std::string& fault)
{
  std::vector<std::string> failure;
  if (histogram.save(vpc_file, failure)) return;
  fault.clear();
  for (std::string const& line : failure) {
    trace_message(tracer, TL_ERROR, line);
    fault += (fault.empty() ? "" : "\n") + line;
  }
}

// B: the exceedance of the first class whose top lies above 0.25 hmax with a value other than 0;
// A: the same above 0.75 hmax. The class tops are accumulated as the histogram accumulates them.
// Sets isbx from A / B unless B is 0. The histogram goes to vpc_file when it is not empty
// (write_histogram_file, its failure in file_fault).
Extension extension_index(CoreList const& cores, NexusParams& params, double largest_sand,
                          std::string const& vpc_file, int nb_levels, iTracer const* tracer,
                          std::string& file_fault)
{
  Histogram histogram(true, 1);
  histogram.initialize(StringList{SAND_CODE}, cores, nb_levels, 0.0, largest_sand);
  if (!vpc_file.empty()) write_histogram_file(histogram, vpc_file, tracer, file_fault);
  Extension e;
  e.dz = (histogram.maximum() - histogram.minimum()) / histogram.nb_levels();
  double z = 0;
  for (int k = 0; k < nb_levels && e.A == 0; ++k) {
    z += e.dz;
    if (e.B == 0 && z > B_DEPTH_SHARE * params.hmax) e.B += histogram.sand(k);
    if (z > A_DEPTH_SHARE * params.hmax) e.A += histogram.sand(k);
  }
  // B = 0 leaves the ratio 0/0 undefined: the index is kept and the ratio reported as 0.
  if (e.B == 0) return e;
  e.ratio = e.A / e.B;
  int isbx = 0;
  if (qv_truncate_to_int(ISBX_FACTOR * std::exp(ISBX_EXPONENT * e.ratio), isbx)) params.isbx = isbx;
  return e;
}

// ---- Inference from wells: summary -------------------------------------------------------------

// One line of a report group: the label, then the value in the default format (6 significant
// digits; a value that could not be computed, a fit over a zero denominator, as the stream
// writes it).
void continuation(iTracer const* tracer, char const* label, double value)
{
  trace_continuation(tracer, (Text() << label << value).str());
}

void report_results(iTracer const* tracer, NexusParams const& params)
{
  trace_message(tracer, TL_INFO,
                std::string("Global Nexus parameters [") + words(params.channelized).title +
                    "]:");
  continuation(tracer, "  Max Channel Depth         : ", params.hmax);
  trace_continuation(tracer, (Text() << "  Sand Body Extension Index : " << params.isbx).str());
  continuation(tracer, "  Net to Gross              : ", params.sand);
}

void report_intermediate(iTracer const* tracer, WellSums const& sums, Fit const& fit, double f,
                         Extension const& e)
{
  const double ng = -std::log(1 - f);
  trace_message(tracer, TL_INFO, "Intermediate values from well analysis:");
  trace_continuation(tracer, (Text() << "  Number of points       = " << fit.n).str());
  continuation(tracer, "  Min well height        = ", sums.core_height.lo());
  continuation(tracer, "  Max well height        = ", sums.core_height.hi());
  continuation(tracer, "  Min sand height        = ", sums.sand_height.lo());
  continuation(tracer, "  Mean sand height       = ", sums.mean_sand_height());
  continuation(tracer, "  Max sand height        = ", sums.sand_height.hi());
  continuation(tracer, "  Min sample height      = ", sums.sample_height.lo());
  continuation(tracer, "  Max sample height      = ", sums.sample_height.hi());
  continuation(tracer, "  Avoid log slope        = ", fit.slope);
  continuation(tracer, "  Avoid log intercept    = ", fit.intercept);
  continuation(tracer, "  Hmax mean from Avoid   = ", fit.intercept / fit.slope);
  continuation(tracer, "  Hmax mean from NG      = ", fit.slope > QV_EPSILON ? ng / fit.slope : ng);
  continuation(tracer, "  Prop_B (h > 0.25 Hmax) = ", e.B);
  continuation(tracer, "  Prop_A (h > 0.75 Hmax) = ", e.A);
  continuation(tracer, "  Ratio A/B              = ", e.ratio);
  continuation(tracer, "  Histogram z-step       = ", e.dz);
}

}  // namespace

NexusParams MeanderCalculator::nexus_from_wells(CoreList const& cores, iTracer const* tracer,
                                                NexusParams& params, bool* ok,
                                                std::string const& vpc_file, int nb_levels,
                                                std::string* file_fault)
{
  _msg.clear();
  std::string fault;
  const ComputedFacies mode = class_of(params.channelized);
  if (traces(tracer, TL_INFO))
    trace_message(tracer, TL_INFO,
                  "Nexus Inference from Wells" + params.description_limits() + ":");

  CoreList copy(cores);
  WellSums sums;
  for (Core& core : copy) {
    prepare(core, params, mode);
    measure(core, mode, sums, tracer);
  }

  // Net-to-gross in whole percent, rounded down within the tolerance of the whole steps: an f
  // meant to be whole that arrives a few ulps short keeps its percent.
  const double f = sums.sand_length_sum / sums.length_sum;
  params.sand = std::isnan(f) ? QV_UNKNOWN_REAL_VALUE : qv_whole_steps(100.0 * f, 1.0);

  const LagSeries series = lag_series(copy, mode, sums.mean_sand_height(), f);
  if (traces(tracer, TL_DEBUG)) {
    write_debug_file(words(params.channelized).well_file, lag_file_text(series), MSG_WELL_FILE,
                     tracer);
  }

  const Fit fit = fit_avoidance(series);
  bool success = fit.made;
  Extension extension;
  if (!success) {
    _msg = MSG_DIV_0;
  } else {
    const double largest_sand = sums.sand_height.hi();
    const bool limited =
        params.zbot != QV_UNKNOWN_REAL_VALUE && params.ztop != QV_UNKNOWN_REAL_VALUE;
    if (fit.depth > largest_sand) {
      success = false;
      _msg = (Text(DEPTH_DIGITS) << "Channel maximum depth found: " << fit.depth << "m"
                                 << " greater than biggest sand crossing thickness: "
                                 << largest_sand << "m."
                                 << " You should analyze intervals bigger than " << largest_sand
                                 << "m.")
                 .str();
    } else if (limited && fit.depth > (params.ztop - params.zbot) / 2) {
      _msg = (Text(DEPTH_DIGITS) << "Channel maximum depth found: " << fit.depth << "m"
                                 << " is big regarding the interval thickness: "
                                 << params.ztop - params.zbot << "m."
                                 << " You should analyze intervals bigger than " << 2 * fit.depth
                                 << "m.")
                 .str();
    }
    params.hmax = qv_round(fit.depth, 100.0);
    if (success)
      extension =
          extension_index(copy, params, largest_sand, vpc_file, nb_levels, tracer, fault);
  }
  if (file_fault != nullptr) *file_fault = fault;

  if (traces(tracer, TL_INFO)) {
    if (success) report_results(tracer, params);
    report_intermediate(tracer, sums, fit, f, extension);
  }
  if (ok != nullptr) *ok = success;
  return params;
}

// ---- Clustering of wells -----------------------------------------------------------------------

namespace {

// Number of levels of the curve cut into units.
constexpr int CURVE_LEVELS = 100;
// Merges from this number on are reported (the last four).
constexpr int REPORTED_MERGES = CURVE_LEVELS - 5;

// The curve's debug file: comment block, titles and levels, with a Total column. A file that
// does not open or is not written whole only gives the warning of warn_debug_file.
void write_curve_file(VerticalProportionCurve const& curve, char const* name,
                      iTracer const* tracer)
{
  OutDataFile file(name);
  if (file.is_open()) {
    curve.header(file, false, false, true, false);
    curve.titles(file, false, false, true, false);
    curve.proportions(file, false, false, true, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
    file.close();
  }
  if (file.fail()) warn_debug_file(file, name, tracer);
}

// The merge file: "Iteration Distance", then the merge number and its distance per merge, each
// line ending with a blank.
std::string merge_file_text(RealList const& distances)
{
  std::ostringstream os;
  os << "Iteration Distance\n";
  for (std::size_t m = 0; m < distances.size(); ++m) {
    os << m + 1 << ' ';
    write_value_or_na(os, distances[m]);
    os << " \n";
  }
  return os.str();
}

// Groups of adjacent curve levels, each named by its first (lowest) level k and spanning
// sizes[k] levels (0: a level absorbed into the group below), with the distances between groups
// in dist_mat at (smaller first level, larger first level). The matrix is read and written inside
// its nl × nl entries only; its invariants name the calculator's source whichever file holds the
// code.
class Groups {
public:
  // One group per level; dist_mat(a, b) = (sand(a) − sand(b))² for a < b.
  Groups(VerticalProportionCurve const& curve, int nl)
      : _nl(nl), _dist_mat(1.0, 1.0, nl, nl), _sizes(static_cast<std::size_t>(nl), 1)
  {
    for (int a = 0; a < nl; ++a) {
      for (int b = a + 1; b < nl; ++b) {
        const double diff = curve.sand(a) - curve.sand(b);
        _dist_mat.set_at(a, b, diff * diff);
      }
    }
  }

  // The closest adjacent pair (i, j) and its distance, the lowest pair on a tie. Level 0 always
  // starts a group and has a neighbour while two groups are left: that first pair stands in,
  // at 1e30, when no distance lies below 1e30.
  double closest(int& i, int& j) const
  {
    double best = QV_UNKNOWN_REAL_VALUE;
    i = 0;
    j = size(0);
    for (int k = 0; k < _nl - 1; ++k) {
      if (size(k) <= 0) continue;
      const int l = k + size(k);
      if (l >= _nl) continue;
      double dist = 0;
      QV_ASSERT_AT(_dist_mat.get_at(k, l, dist), "dist_mat.get_at(k, l, dist)",
                   MeanderCalculator::invariant_file, __LINE__);
      if (dist < best) {
        best = dist;
        i = k;
        j = l;
      }
    }
    return best;
  }

  // Merges group j into group i at distance d_ij, then the distance of every other group k to
  // the merged one: d_kp = ((ni + nk)·d_ki + (nj + nk)·d_kj + nk·d_ij) / (ni + nj + nk). The
  // three terms are added, d_ij's included; j's entries are no longer read.
  void merge(int i, int j, double d_ij)
  {
    const int ni = size(i);
    const int nj = size(j);
    _sizes[idx(i)] = ni + nj;
    _sizes[idx(j)] = 0;
    for (int k = 0; k < _nl; ++k) {
      const int nk = size(k);
      if (nk <= 0 || k == i || k == j) continue;
      const double d_ki = read(k, i, "dist_mat.get_at(k, i, d_ki)", "dist_mat.get_at(i, k, d_ki)");
      const double d_kj = read(k, j, "dist_mat.get_at(k, j, d_kj)", "dist_mat.get_at(j, k, d_kj)");
      const double d_kp = ((ni + nk) * d_ki + (nj + nk) * d_kj + nk * d_ij) / (ni + nj + nk);
      if (k < i) {
        QV_ASSERT_AT(_dist_mat.set_at(k, i, d_kp), "dist_mat.set_at(k, i, d_kp)",
                     MeanderCalculator::invariant_file, __LINE__);
      } else {
        QV_ASSERT_AT(_dist_mat.set_at(i, k, d_kp), "dist_mat.set_at(i, k, d_kp)",
                     MeanderCalculator::invariant_file, __LINE__);
      }
    }
  }

  // The groups, bottom first, as intervals: sizes, bottoms from zmin and tops (levels dz thick).
  void record(double zmin, double dz, ClusteringResults& results) const
  {
    results._nb_intervals = 0;
    double z = zmin;
    for (int n : _sizes) {
      if (n <= 0) continue;
      const double thickness = n * dz;
      results._sizes.push_back(n);
      results._bottoms.push_back(z);
      results._tops.push_back(z + thickness);
      ++results._nb_intervals;
      z += thickness;
    }
  }

private:
  static std::size_t idx(int k) { return static_cast<std::size_t>(k); }
  int size(int k) const { return _sizes[idx(k)]; }
  // The distance between groups k and g, read at (smaller, larger): text_kg names the read when
  // k is the smaller, text_gk when g is.
  double read(int k, int g, char const* text_kg, char const* text_gk) const
  {
    double d = 0;
    if (k < g) {
      QV_ASSERT_AT(_dist_mat.get_at(k, g, d), text_kg, MeanderCalculator::invariant_file, __LINE__);
    } else {
      QV_ASSERT_AT(_dist_mat.get_at(g, k, d), text_gk, MeanderCalculator::invariant_file, __LINE__);
    }
    return d;
  }

  int _nl;
  GridReal _dist_mat;
  std::vector<int> _sizes;
};

}  // namespace

ClusteringResults MeanderCalculator::units_from_wells(CoreList const& cl, iTracer const* tracer,
                                                      ClusteringResults& results, bool* ok,
                                                      bool channelized)
{
  _msg.clear();
  const ComputedFacies mode = class_of(channelized);
  CoreList copy(cl);
  double zmax = QV_MIN_REAL_VALUE;
  double zmin = QV_MAX_REAL_VALUE;
  for (Core& core : copy) {
    core.clean_attributes(mode);
    zmax = std::max(zmax, core.top_elevation());
    zmin = std::min(zmin, core.bottom_elevation());
  }

  const int nl = CURVE_LEVELS;
  VerticalProportionCurve curve;
  curve.initialize(FaciesColorMap(Facies::facies_register()).colors().keys(), copy, nl, zmin,
                   zmax);
  const double dz = (curve.maximum() - curve.minimum()) / nl;

  int target = results._nb_intervals;
  if (target == QV_UNKNOWN_INT_VALUE) {
    trace_message(tracer, TL_INFO, "Geological Units from Wells. Last merges:");
    target = 1;
  } else if (traces(tracer, TL_INFO)) {
    trace_message(tracer, TL_INFO,
                  (Text() << "Geological Units from Wells for " << target
                          << " Intervals. Last merges:")
                      .str());
  }
  results.reset();

  Groups groups(curve, nl);
  for (int m = 0; m < nl - 1; ++m) {
    int i = 0, j = 0;
    const double best = groups.closest(i, j);
    if (m >= REPORTED_MERGES && traces(tracer, TL_INFO)) {
      trace_message(tracer, TL_INFO,
                    (Text() << "  Merging #" << i << " and #" << j << " with distance = " << best)
                        .str());
    }
    groups.merge(i, j, best);
    results._distances.push_back(best);
    // Exactly target groups are left (m = nl − target − 1, compared without overflow).
    if (target == nl - 1 - m) groups.record(zmin, dz, results);
  }

  if (traces(tracer, TL_DEBUG)) {
    write_curve_file(curve, words(channelized).curve_file, tracer);
    write_debug_file(words(channelized).clustering_file, merge_file_text(results._distances),
                     MSG_CLUSTERING_FILE, tracer);
  }
  if (ok != nullptr) *ok = true;
  return results;
}

std::vector<std::string> MeanderCalculator::debug_files()
{
  std::vector<std::string> names;
  for (ClassWords const& words : {SAND_WORDS, CHANNELIZED_WORDS})
    for (char const* name : {words.well_file, words.curve_file, words.clustering_file})
      names.emplace_back(name);
  return names;
}
