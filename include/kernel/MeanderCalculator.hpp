#pragma once
// MeanderCalculator: the empirical laws of the fluvial and turbidite systems in one place.
//
// Borrows the simulation's parameter set and tracer (never frees them). Every relation is a const
// function of its arguments, of the current system (asked of the parameter set at every call:
// nothing is cached, so switching SIM_TYPE between two calls switches every mode-dependent answer)
// and of a few key defaults (getParamDefDouble: the default of the current declaration, not the
// current value) and advanced settings read at the moment of the call. No relation changes the
// parameter set.
//
// Advanced settings: the scour factor, the friction coefficient and the concentration count as
// set only when strictly greater than 0. A = the scour factor when set, else QV_CHANNEL_A (7).
// A sinuosity or a concentration of 1e30 means "none given": the system default is used
// (sinuosity 1.7 fluvial, 1.5 turbidite; concentration global_concentration()).
//
// Rounding: round(x) is half away from zero (qv_round); round(x, k) = round(x · k) / k computed
// in that order. Every formula below is evaluated in the order written, which is part of the
// contract: the inference and the channel code rely on the exact doubles.
//
// Failures: no relation throws or returns a status. A bad argument is reported through the tracer
// at TL_ERROR ("##  ERROR  ## : <text>\n"), or TL_WARNING for the two warnings, composed only
// when the tracer admits that level, and a stated fallback value is returned. A condition written
// "x < 1e-6" below also catches a NaN x (it is tested as !(x >= QV_EPSILON)). Relations called
// inside another keep their own messages and fallbacks, in the order they are called.
//
// _msg is the process-wide last message of the checking and inference operations; each writer
// empties it when it starts, so that it never carries the text of an earlier call.
//
// Beside the relations the class holds the consistency check of a parameter set
// (MeanderCalculatorConsistency.cpp) and the inference of a parameter set from three numbers
// (MeanderCalculatorInference.cpp): these read and write the parameter set and are documented
// with their declarations. The inference of the three numbers from cored wells and the clustering
// of wells into units (MeanderCalculatorWells.cpp) read cores only.

#include <string>
#include <vector>

#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

class ClusteringResults;
class CoreList;
class SeedGenerator;
struct NexusParams;

class MeanderCalculator {
public:
  // Keeps both pointers. A null parameter set is an invariant failure ("params != NULL"); a null
  // tracer is accepted (messages are dropped).
  MeanderCalculator(const iParameters* params, const iTracer* tracer);
  virtual ~MeanderCalculator();

  MeanderCalculator(MeanderCalculator const&) = delete;
  MeanderCalculator& operator=(MeanderCalculator const&) = delete;

  // The borrowed parameter set and tracer.
  const iParameters* params() const { return _params; }
  const iTracer* tracer() const { return _tracer; }

  // ---- Defaults ------------------------------------------------------------------------------
  // Fluvial / turbidite values in brackets; "key default" reads getParamDefDouble of the key.
  // Key default of CHNL_MAX_DEPTH (m).
  double default_hmax() const;
  // Sand-body extension index, entries 0 to 3: default, low, default, high [80, 50, 80, 110 /
  // 60, 30, 60, 90]. Any other index gives entry 0.
  int default_isbx(int i) const;
  // Net-to-gross (percent), entries 0 to 3 [50, 30, 50, 70 / 6, 3, 6, 10]; other index: entry 0.
  double default_sand(int i) const;
  // Sinuosity [1.7 / 1.5]; for a sinuosity measured by the Allen method [2.0 / 1.7].
  double default_sinuo(bool allen) const;
  // Width / mean depth [15 / 30].
  double default_d2w_factor() const;
  // Meander wavelength / width [12.5 / 5].
  double default_w2wl_factor() const;
  // Overbank decay length / width [30 / 10].
  double default_w2lob_factor() const;
  // Overbank, migration and velocity-perturbation coefficients of the forecasts [0.5, 0.75, 0.87
  // / 1.25, 0.95, 0.76].
  double default_kob() const;
  double default_kmig() const;
  double default_kvp() const;
  // Reference abstract time of a meander cutoff [2.39e-9 / 4.94e-9].
  double default_tau_cut() const;
  // Key default of EROD_COEF (m/s per m/s of excess velocity, > 0).
  double default_erod_coef() const;
  // Maximum of EROD_COEF: the largest erodibility the parameter set admits.
  double max_erod_coef() const;
  // Sediment concentration (fraction): the concentration setting when set, else the key default
  // of SED_LOAD_MEAN (the default, not the current value).
  double global_concentration() const;
  // Key defaults of CHNL_WAVELENGTH (m), AG_LV_WIDTH and DOMAIN_SLOPE.
  double default_wavelength() const;
  double default_levee_width() const;
  double default_slope() const;

  // ---- Channel depths and widths (metres) -----------------------------------------------------
  // h = mean depth, hmax = maximum depth, w = width. No argument check unless stated.
  // h × 1.5.
  double hmax_from_hmean(double h) const;
  // hmax × 0.6666666666666666 (the double nearest to 2/3).
  double hmean_from_hmax(double hmax) const;
  // Maximum flow depth: hmax × 3 turbidite, hmax fluvial.
  double hflow_max_from_hmax(double hmax) const;
  // Effective from maximum flow depth: hf / 3 turbidite, hf / 1.5 fluvial; and the inverse.
  double hflow_eff_from_hflow_max(double hf) const;
  double hflow_max_from_hflow_eff(double he) const;
  // Effective flow depth: ((h × 1.5) [× 3 turbidite]) / [1.5 / 3], i.e. h fluvial, 1.5 h
  // turbidite up to rounding. h < 1e-6: error "Mean channel depth cannot be negative or null",
  // then computed with h = key default of CHNL_MAX_DEPTH × 0.6666666666666666.
  double hfloweff_from_hmean(double h) const;
  // Depth (m, ≥ 0) of the parabolic cross-section of width w and mean depth h at distance x from
  // the axis: (1 − (x / (w/2))²) × 1.5 × h; 0 outside [−w/2, w/2] (also for a NaN x), without
  // message. w/2 < 1e-6: error "Channel width cannot be negative or null", 0. A negative (or NaN)
  // depth: warning "Negative parabolic depth encountered!", 0.
  double parabolic_cross_section_depth(double x, double w, double h) const;
  // round(d2w × h).
  double width_from_hmean(double h) const;
  // round(w / d2w, k), k = 10 fluvial (0.1 m), 1 turbidite (1 m).
  double hmean_from_width(double w) const;
  // round(hmax × 0.6666666666666666 × d2w).
  double width_from_hmax(double hmax) const;
  // round(round(w / d2w, k) × 1.5, k), k as in hmean_from_width: the mean depth is rounded first.
  double hmax_from_width(double w) const;
  // Grid mesh for a width: floor(w / 3) fluvial, floor(w / 4) turbidite.
  double mesh_from_width(double w) const;
  // round(w2wl × w).
  double wavelength_from_width(double w) const;
  // Raw overbank decay length w × w2lob (not rounded).
  double lambda_from_width(double w) const;
  // Mean thickness (m) of one overbank flood deposit: fluvial max(round(h / 20, 1000), 0.04),
  // turbidite max(round(h × 3 / 40, 100), 0.4).
  double iob_from_hmean(double h) const;
  // Its standard deviation: round(iob × 0.3, 100).
  double ios_from_iob(double iob) const;
  // Erodibility coefficient for a wavelength wl (m): v = √(wl / wl0) × e0 with the key defaults
  // wl0 of CHNL_WAVELENGTH and e0 of EROD_COEF, kept to two decimals in units of 1e-8:
  // round(v / 1e-8 × 100) / 100 × 1e-8. A negative wl gives NaN (no message).
  double erod_from_wavelength(double wl) const;
  // e × 31557600: the coefficient times the seconds of one iteration (one year).
  double erod_year(double e) const;

  // ---- Hydraulics ------------------------------------------------------------------------------
  // u = mean velocity (m/s), cf = friction coefficient, c = concentration (1e30: none given).
  // √(4 √B − 4), B = scour factor × 0.5 + 1 (with A: 4.5 when the scour factor is not set).
  double beta_prime() const;
  // Along-channel slope: slope / S, S = sinuosity (1e30: system default); slope itself when S is
  // below 1 (or NaN).
  double channel_slope(double slope, double sinuosity) const;
  // Discharge (m³/s): he × u × w, and the same quantity multiplied as he × w × u;
  // he = hfloweff_from_hmean(h) with its message.
  double flow_discharge_from_width_hmean_and_velocity(double w, double h, double u) const;
  double flow_from_width_hmean_and_velocity(double w, double h, double u) const;
  // u × u / (he × g′), g′ = c × 1.65 × 9.81 turbidite, 9.81 fluvial. This is the square of the
  // usual Froude number, kept as such: compute_pde_parameters squares it again.
  double froude_from_hmean_and_velocity(double h, double u, double c) const;
  // round(cf, 10000) with cf = the friction setting when set, else 2π × he / (β′ × wl),
  // 2π = 6.2831853. he is computed first (depth message first); wl < 1e-6: error "Wavelength
  // cannot be negative or null", 0.
  double cf_from_hmean_and_wavelength(double h, double wl) const;
  // Mean velocity (m/s): √(s × (he × g′) / cf), s = channel_slope(slope, sinuosity), g′ as in
  // the Froude relation with c = global_concentration(). he is computed first; cf < 1e-6: error
  // "Friction coefficient cannot be negative or null", 0.
  double velocity_from_hmean_and_cf(double h, double cf, double slope, double sinuosity) const;
  // Coefficients of p1·u1′ + p2·u1 = p3·κ′ + p4·κ (velocity perturbation u1 along the centerline,
  // curvature κ): p1 = u, p2 = (cf + cf) × u / he, p3 = −(w/2) × u × u,
  // p4 = (F × F + A − 1) × (u × u / he × (w/2 × cf)), F = froude_from_hmean_and_velocity(h, u, c).
  // A bad depth is reported by both steps that read it (he, then F). Writes all four; allocates
  // nothing.
  void compute_pde_parameters(double w, double h, double u, double cf, double c, double& p1,
                              double& p2, double& p3, double& p4) const;

  // ---- Frame and domain geometry ------------------------------------------------------------
  // Angles of grid and flow in degrees.
  // (90 − flow_dir − grid_dir) × QV_PI / 180, subtracted in that order (radians, relative frame).
  // Reads no table: a check without a calculator (a snapshot's params.txt) takes it too.
  static double relative_flow_direction(double grid_dir, double flow_dir);
  // The inverse: round(rel × (−180) / QV_PI + 90 − grid_dir), a whole number of degrees.
  double absolute_flow_direction(double grid_dir, double rel) const;
  // Breadth (m) of the domain lx × ly with margins mx, my (m) seen across the relative flow
  // direction theta (radians): (lx + 2·mx) × |sin θ| + (ly + 2·my) × |cos θ|.
  double apparent_diameter_extended(double lx, double ly, double theta, double mx,
                                    double my) const;
  // a × b / d; d < 1e-6: error "Apparent diameter extended cannot be negative or null", −1.
  double effective_length(double a, double b, double d) const;

  // ---- Forecasts (MeanderCalculatorForecasts.cpp) --------------------------------------------
  // w width, h mean depth, hmax maximum depth, wl wavelength (m); λ overbank decay length (m);
  // obm mean thickness of one overbank deposit (m), obp overbank period (iterations); e erodibility
  // coefficient; S sinuosity (1e30: system default); lx, ly domain size, mx, my margins (m);
  // theta relative flow direction (radians). With L = kob × λ + w:
  //
  // Mean velocity perturbation u1 (m/s): round(A^0.75 × (kvp × w × u) / wl, 1000).
  // wl < 1e-6: error "Wavelength cannot be negative or null", 0.
  double forecast_mean_velocity_perturbation(double w, double wl, double u) const;
  // Point-bar proportion (0 to 1): 1 − exp(u1 × (h × kmig) × (−e × 31557600) / D),
  // D = ((1 / obp) × obm) × L, with cf, u and u1 from h, wl, slope and S. obm or obp < 1e-6, or
  // D < 1e-6: 0 without message.
  double forecast_pb_proportion(double w, double h, double lambda, double obm, double obp,
                                double e, double slope, double wl, double sinuosity) const;
  // Channel-lag proportion: 1 − exp(−w / L); L < 1e-6: 0 without message.
  double forecast_cl_proportion(double w, double lambda) const;
  // Sand proportion: forecast_pb_proportion of the same arguments.
  double forecast_sand_proportion(double w, double h, double lambda, double obm, double obp,
                                  double e, double slope, double wl, double sinuosity) const;
  // Aggradation rate (m per iteration): S × obm × (1 / obp) × L / D, D =
  // apparent_diameter_extended(lx, ly, theta, mx, my). obm or obp < 1e-6: −1 without message;
  // D < 1e-6: error "Apparent diameter extended cannot be negative or null", −1.
  double forecast_aggradation_rate(double w, double lx, double ly, double theta, double mx,
                                   double my, double lambda, double obm, double obp,
                                   double sinuosity) const;
  // Migration rate (m per iteration): u1 × (e × 31557600), h = hmax × 0.6666666666666666; no
  // migration coefficient enters it.
  double forecast_migration_rate(double w, double hmax, double e, double slope, double wl,
                                 double sinuosity) const;

  // ---- Inferred coefficients ----------------------------------------------------------------
  // kob from an observed aggradation rate (m per iteration) and the extended apparent diameter d
  // (m): r = (1 / obp) × (S0 × obm), S0 the default sinuosity; (rate × d − r × w) / (λ × r).
  // obm or obp < 1e-6, or λ × r < 1e-6: −1 without message; d < 1e-6: error "Apparent diameter
  // extended cannot be negative or null", 0.
  double inferred_kob(double rate, double d, double w, double lambda, double obm,
                      double obp) const;
  // kmig from an observed point-bar proportion pb (below 1): with u1 forecast from w, wl, u and
  // m = u1 × h × (e × 31557600), (1 / obp) × obm × (L × (−ln(1 − pb))) / m. obm or obp < 1e-6,
  // or m < 1e-6: −1 without message; wl < 1e-6: error "Wavelength cannot be negative or null",
  // −1.
  double inferred_kmig(double pb, double w, double h, double u, double wl, double e,
                       double lambda, double obm, double obp) const;
  // kvp from an observed mean velocity perturbation u1 (m/s): u1 / t, t = A^0.75 × (w × u) / wl.
  // wl < 1e-6: error "Wavelength cannot be negative or null", 0; t < 1e-6: 0 without message.
  double inferred_kvp(double u1, double w, double u, double wl) const;

  // ---- Event periods ----------------------------------------------------------------------------
  // s sand fraction (0 to 1), iob mean overbank deposit thickness (m), tob overbank period,
  // tav avulsion period, tlvb local avulsion period (iterations).
  //
  // Overbank period (whole iterations, held in a real): t = (−ln(1 − s) × iob) × L / M,
  // M = h × kmig × u1 × (e × 31557600); below 10 (or NaN) the warning "Capping Tob to 10
  // iterations!!" and 10; else round(t), then above 100 to hundreds, then above 50 to tens
  // (51 → 50, 55 → 60, 104 → 100, 150 → 200). Errors and fallbacks: s < 1e-6 "Sand proportion
  // cannot be negative or null", 1; s ≥ 1 "Sand proportion cannot be greater or equal to 1.",
  // 1e30; u < 1e-6 "Velocity cannot be negative or null", 0; M < 1e-6 "Migration parameters
  // cannot be negative or null", 1e30. The 1e30 fallbacks are reals: callers refuse them before
  // storing a period in an int key.
  double tob_from_sand(double s, double h, double w, double u, double wl, double e, double iob,
                       double lambda) const;
  // Decay length (whole metres): g = ln(1 − s), K = kob × (−g),
  // round((u1 × (h × kmig) × (e × 31557600) × tob / iob + g × w) / K). Errors and fallbacks:
  // s < 1e-6 "Sand proportion cannot be negative or null", 1e30; s ≥ 1 "Sand proportion cannot
  // be greater or equal to 1.", 0; u < 1e-6 "Velocity cannot be negative or null", 0;
  // K < 1e-6 "Migration parameters cannot be negative or null", 1e30. iob is not checked (the
  // callers pass iob_from_hmean, at least 0.04).
  double lambda_from_tob(double s, double h, double w, double u, double wl, double e, double iob,
                         double tob) const;
  // Abstract time per iteration: wl^(−1.5) × (√slope × (w × e)).
  double abstract_time_factor(double w, double wl, double slope, double e) const;
  // Avulsion period (iterations, not rounded): isbx × k / abstract_time_factor, k = 2.39e-11
  // fluvial, 4.94e-11 turbidite (one hundredth of default_tau_cut).
  double tav_from_width_wavelength_and_isbx(double w, double wl, int isbx, double e,
                                            double slope) const;
  // Local avulsion period: c = max(round(tav / 1.2), 1), r = c / tob; the candidate is
  // round(r) × tob when r > 1.8, else c; the larger of tob and the candidate (the candidate on a
  // tie; tob when the candidate is NaN, as for tob = 0).
  double tlvb_from_tav_and_tob(double tav, double tob) const;
  // Regional avulsion period: d = −0.25 × tav + tlvb; t = max(round(tav × tlvb / d), 1), above
  // 500 to hundreds, then above 50 to tens. d < 1e-6: error "Local + global avulsion period
  // cannot be negative or null", 0.
  double trav_from_tav_and_tlvb(double tav, double tlvb) const;

  // ---- Consistency check (MeanderCalculatorConsistency.cpp) -----------------------------------
  // Checks that the current keys fit together, rule by rule in this order, every rule every time
  // (bounds written fluvial / turbidite; ratios and products in reals):
  //   1  DOMAIN_SLOPE outside [0.0005, 0.016]: warning.
  //   2  r = CHNL_WIDTH / (CHNL_MAX_DEPTH × 0.6666666666666666): error outside [10, 30 / 8, 70],
  //      else warning outside [12, 27 / 10, 60].
  //   3  r = CHNL_WAVELENGTH / CHNL_WIDTH: error outside [2, 20 / 2, 12], else warning outside
  //      [2.5, 16 / 2.2, 9].
  //   4  CHNL_WIDTH < 1.9 × max(DOMAIN_DX, DOMAIN_DY): warning.
  //   5  ly = DOMAIN_DY × DOMAIN_NY < k × CHNL_WIDTH, k = 40 / 10: warning.
  //   6  lx = DOMAIN_DX × DOMAIN_NX < k × CHNL_WIDTH: warning.
  //   7  m = CHNL_WIDTH × CHNL_MARGIN > lx or > ly: warning.
  //   8  n = DOMAIN_NX × DOMAIN_NY, in 64 bits (so that keys far beyond their range cannot
  //      overflow it): error above 25000000, else warning above 1000000.
  //   9  AG_OB_DIST normal and AG_OB_NORM_STDEV > 0.5 × AG_OB_NORM_MEAN: warning.
  //   10-12  only with AG_TYPE overbank: ob, loc, reg = the mean intervals of event clocks built
  //      from the AG_OB_, AV_LOC_ and AV_REG_ clock keys (0 for a clock that never fires); loc ≠ 0
  //      and loc < ob: warning (10); reg ≠ 0 and reg < ob: warning (11); AG_OB_PEL_DRAP_INT >
  //      mean × 10000 / ob × 0.5, mean = the mean of the AG_OB_ thickness distribution: warning
  //      (12; never with ob = 0, where the bound is not finite).
  //   13 AG_EXP_DEC_THICK < CHNL_WIDTH × AG_LV_WIDTH / (key default of AG_LV_WIDTH) × 3: warning.
  //   14 AG_LV_WIDTH > the well influence factor getCondMigWellsFactor(): warning.
  // Bounds are strict: a ratio on a bound passes it. A NaN key fails no rule (the range check of
  // the parameter set reports it).
  // Result: STE_NO_ERROR, STE_CONSISTENCY_WARN (warnings only) or STE_CONSISTENCY_ERROR. _msg is
  // emptied first, then holds every finding in rule order, each after a newline (no final
  // newline), numbers in the default stream format; empty for STE_NO_ERROR.
  // seeds (may be null) only feeds the temporary clocks and distribution of rules 10 to 12, which
  // draw nothing: the random stream is unchanged. Changes no key, traces nothing, never throws.
  StatusError check_consistency(SeedGenerator* seeds) const;

  // ---- Inference from three numbers (MeanderCalculatorInference.cpp) ----------------------------
  // Derives a complete parameter set from nexus.hmax (m), nexus.isbx and nexus.sand (percent) and
  // writes it into params (not null: invariant failure "params != NULL"); the report goes to
  // tracer (may be null). True when the keys were set; false, with no key changed, otherwise.
  //
  // _msg is emptied first. Input check, every check in this order, each failing one adding a
  // newline and a line to the rejected list:
  //   hmax below [1 / 10] or NaN:  "- Channel maximum depth (<hmax>m) must be >= <min>m"
  //   hmax above [15 / 500]:        "- Channel maximum depth (<hmax>m) must be <= <max>m"
  //   isbx outside [20, 160]:       "- Sandbodies extension index (<isbx>) must be >= 20 and
  //                                 <= 160" (one line)
  //   sand outside [1, 99] or NaN:  "- Net to gross (<sand>%) must be >=1% and <= 99%"
  // An input out of range is refused unless force is true; a NaN or infinite hmax or sand is
  // refused even with force. The bounds themselves pass.
  // Every value about to be set is then checked before any key is: width, the mesh (with
  // adapt_grid), e, wavelength, trav, tlvb, tob, iob, lambda and ios must be finite, and trav,
  // tlvb and tob must truncate into an int. Each failing one adds the line "- Cannot derive
  // <label> from these inputs (<value>)" (the mesh under the label dx) and refuses the call. With
  // inputs in range this takes an advanced setting far from its use (a concentration of 1e-12
  // leaves no migration, and so no overbank period); otherwise only force gets there.
  // Whenever a line was added (refused or forced): _msg = "Following parameters are out of
  // range:" + the lines, and at TL_DEBUG the line "    Debug     : " + _msg. Otherwise _msg
  // stays empty.
  //
  // Keys set, through setParam(key, real) in this order (round half away from zero, truncate
  // toward zero; "default": the key default of the current system):
  //   CHNL_WIDTH w = round(d2w × hmax × 0.6666666666666666), CHNL_MAX_DEPTH hmax,
  //   CHNL_WAVELENGTH round(w2wl × w), EROD_COEF erod_from_wavelength, DOMAIN_SLOPE default;
  //   with adapt_grid DOMAIN_NX, DOMAIN_NY default, DOMAIN_DX, DOMAIN_DY mesh_from_width(w);
  //   CHNL_SCALE_DIST and the seven CHNL_SCALE_ values default; AV_LV_OB false;
  //   AV_LOC_FREQ default, AV_LOC_PERIOD and AV_LOC_POISSON truncate(tlvb); AV_REG_FREQ default,
  //   AV_REG_PERIOD and AV_REG_POISSON truncate(trav); AG_TYPE default; AG_EXP_DEC_THICK lambda;
  //   AG_RAND_LAMBDA true; AG_OB_FREQ default, AG_OB_PERIOD and AG_OB_POISSON truncate(tob);
  //   AG_OB_DIST default; AG_OB_CONST iob, AG_OB_MIN iob − ios, AG_OB_MAX iob + ios,
  //   AG_OB_NORM_MEAN iob, AG_OB_NORM_STDEV ios, AG_OB_LOGNORM_MEAN iob, AG_OB_LOGNORM_STDEV
  //   ios; AG_LV_WIDTH default; AG_EP_INIT_ELEV and AG_EP_FREQ default.
  // with tob = tob_from_sand, lambda = lambda_from_tob, tav = tav_from_width_wavelength_and_isbx,
  // tlvb = tlvb_from_tav_and_tob, trav = trav_from_tav_and_tlvb, iob = iob_from_hmean,
  // ios = ios_from_iob, all on the mode's default slope and sinuosity. Every other key keeps its
  // value. The relations report their own argument errors and fallbacks.
  //
  // When the tracer admits TL_INFO and the keys were set: the Info line "Tarvo Non Expert User
  // (old):" and its continuation lines at TL_ALL (inputs, outputs, intermediate values and
  // forecasts of sand proportion, aggradation rate and migration rate). The forecasts are only
  // computed for it.
  static bool apply_nexus(iParameters* params, const iTracer* tracer, NexusParams const& nexus,
                          bool force);
  // apply_nexus, then the three event periods replaced by scalings of the mode's default
  // periods (below), set through setParam in this order: AV_LOC_PERIOD, AV_LOC_POISSON = tlvb,
  // AV_REG_PERIOD, AV_REG_POISSON = trav, AG_OB_PERIOD, AG_OB_POISSON = tob. The periods are
  // computed in reals and checked before anything else once the inputs are accepted: one that
  // is not finite or not an int refuses the call (no key changed, apply_nexus not called), with
  // the "Cannot derive" lines of trav, tlvb and tob in that order after the rejected inputs. A
  // refusal of apply_nexus is returned as it is. At TL_INFO continuation lines with the periods
  // and forecasts made with the raw decay length and the new overbank period follow the report
  // of apply_nexus.
  static bool apply_neqsus(iParameters* params, const iTracer* tracer, NexusParams const& nexus,
                           bool force);
  // Overbank period for a sand fraction s (0 to 1): round(d × (−ln(1 − s)) / (−ln q)),
  // d = default of AG_OB_PERIOD, q = 0.5 fluvial, 0.94 turbidite (the non-sand fraction at which
  // the period is its default).
  // Avulsion periods: round(d × isbx / r), d = default of AV_REG_PERIOD (trav) or AV_LOC_PERIOD
  // (tlvb), r = 80 fluvial, 60 turbidite (the index at which the periods are their defaults).
  // All three answer 2147483647 for a period that is not finite or not an int.
  int tob_neqsus(double s) const;
  int trav_neqsus(int isbx) const;
  int tlvb_neqsus(int isbx) const;

  // ---- Inference from wells and clustering of wells (MeanderCalculatorWells.cpp) -------------
  // Both work on a copy of the cores (the caller's list is never changed), keep no state, empty
  // _msg when they start and report through tracer (null: no message, no debug file). Messages are
  // composed only when the tracer admits their level; continuation lines go out at TL_ALL inside
  // an admitted block. Reals in messages and debug files use the default stream format (6
  // significant digits) unless stated. Debug files are written at TL_DEBUG under fixed names in
  // the current directory; one that cannot be opened only gives the warning "Cannot open well sand
  // analysis file" or "Cannot open clustering results file" (not in _msg), and the curve file that
  // cannot be opened or any debug file not written whole (a full disk) the warning "Cannot write
  // debug file <name>" followed by ": " and the reason: the outcome never depends on the trace
  // level or on the working folder.

  // The channel maximum depth (hmax, m), sand-body extension index (isbx) and net-to-gross (sand,
  // percent) of the cores. The analysis class is params.channelized (false: sand, facies ids 1 to
  // 4; true: channelized, ids 1, 2, 3, 9, 10). Each core of the copy is cut to [zbot, ztop] (1e30:
  // open), concatenated by class, closed over non-sand gaps thinner than params.closure (1e30:
  // none) and relabelled PB (class) / OB (other defined) / UDF.
  //   sand = floor(100 f + 1e-6), f = Σ sand lengths / Σ defined lengths; 1e30 when no sample is
  //          defined (f = 0/0). Written whatever the outcome.
  //   hmax = round(100 H) / 100, H = 1.2 × intercept / slope of the least-squares line of
  //          L(d) = −ln P(d) against the lag d (P the avoidance of non-sand material, lags in steps
  //          of 5 hs / 1000 below 5 hs, hs the mean sand height), fitted over those of the first
  //          floor(0.03 N) lags whose L is finite and not 1e30. Written when the fit succeeds.
  //   isbx = trunc(0.5764 × exp(6.328 × A / B)), A and B the exceedance values of sand-body
  //          thickness (a Histogram(true, 1) of nb_levels classes over [0, largest sand height])
  //          at the first classes above 0.75 hmax and 0.25 hmax with a value other than 0.
  //          Written on success when B is not 0 (B = 0: isbx kept, the ratio reported as 0).
  // Outcome (ok when not null; the returned value is params as the call leaves it):
  //   false, _msg "Cannot calculate slope and intercept of avoidance function (DIV_0)": a sum,
  //          numerator or denominator of the fit below 1e-6 or not finite, or a non-finite
  //          intercept, slope or H (an empty list and a list without sand end here);
  //   false, _msg "Channel maximum depth found: <H>m greater than biggest sand crossing
  //          thickness: <hs max>m. You should analyze intervals bigger than <hs max>m." (3
  //          significant digits): H above the largest sand height; hmax is written;
  //   true, _msg "Channel maximum depth found: <H>m is big regarding the interval thickness:
  //          <ztop − zbot>m. You should analyze intervals bigger than <2H>m." (3 significant
  //          digits) when both limits are set and H > (ztop − zbot) / 2; else true, _msg empty.
  // Messages at TL_INFO: the opening line, one line and the description of each core, the three
  // results on success, the sixteen intermediate values always. At TL_DEBUG the lag series goes to
  // "well_sand.csv" or "well_channelized.csv" (title "Distance Avoid LogAvoid Cova_K.h
  // Covario_g.h_on_g.0", then d, P, L, K, g per lag, each followed by a blank, 1e30 as "NA").
  // On success a non-empty vpc_file receives the thickness histogram (titles and levels), written
  // under a temporary name beside it and renamed onto it once complete
  // (StagedFiles::write_through). A file that cannot be written leaves the outcome as it is but
  // is an error: "Cannot save histogram into file <vpc_file>" followed by ": " and the reason
  // when one is known ("No space left on device"), after the Error of a failed rename or
  // temporary file ("Cannot replace file <vpc_file>: <reason>") when there is one; that text (the
  // two lines joined by a line break) is also put into *file_fault when file_fault is not null,
  // which is emptied otherwise. nb_levels must be positive: the histogram's invariants ("_nl !=
  // 0", "_nl > 0") pass through otherwise, as on any broken invariant; nothing else throws.
  static NexusParams nexus_from_wells(CoreList const& cores, iTracer const* tracer,
                                      NexusParams& params, bool* ok, std::string const& vpc_file,
                                      int nb_levels, std::string* file_fault = nullptr);
  // The debug files the inference from wells writes in the current folder when the tracer admits
  // TL_DEBUG, of both classes (sand, channelized): the lag series, the proportion curve and the
  // merges of the clustering ("well_sand.csv", "wells_sand.vpc", "clustering_sand.csv", then the
  // channelized ones).
  static std::vector<std::string> debug_files();

  // Cuts the vertical range of the wells into contiguous units of homogeneous sand proportion.
  // The cores' copies are relabelled PB (channelized: ids 1, 2, 3, 9, 10; else sand: ids 1 to 4)
  // / OB / UDF, their vertical proportion curve is built over 100 levels from the lowest bottom
  // to the highest head (attributes: the fourteen brief codes), and groups of adjacent levels are
  // merged one pair at a time, the closest in (sand(i) − sand(j))² first (the lowest pair on a
  // tie), until one group is left: 99 merges, each distance kept in _distances. After a merge of
  // groups i and j (sizes ni, nj) the distance of every other group k (size nk) to the merged one
  // is ((ni + nk)·d_ki + (nj + nk)·d_kj + nk·d_ij) / (ni + nj + nk).
  // results._nb_intervals on entry is the number of intervals wanted (2147483647: none, taken as
  // 1); when that many groups are left, their sizes, bottoms and tops are recorded and
  // _nb_intervals is their number. A number that is never reached (0, 100 or more, negative)
  // records nothing and leaves _nb_intervals 2147483647. results is reset first; the return value
  // is a copy of it at the end. ok (when not null) is set true.
  // Messages at TL_INFO: "Geological Units from Wells. Last merges:" (or "... for <n> Intervals.
  // Last merges:") and one "  Merging #i and #j with distance = d" line for each of the last
  // four merges. At TL_DEBUG: "wells_sand.vpc" or "wells_channelized.vpc" (the curve's table with
  // its comment block and a Total column) and "clustering_sand.csv" or
  // "clustering_channelized.csv" ("Iteration Distance", then "<merge number> <distance or NA> "
  // per merge).
  // An empty list throws the curve's invariant "!cl.empty()" before any message or file. The
  // distance matrix is read and written inside its 100 × 100 entries only; its invariants
  // ("dist_mat.get_at(k, l, dist)" ...) name src/kernel/MeanderCalculator.cpp.
  static ClusteringResults units_from_wells(CoreList const& cl, iTracer const* tracer,
                                            ClusteringResults& results, bool* ok,
                                            bool channelized);

  // ---- The flow a channel starts with (MeanderCalculatorConsistency.cpp) ---------------------
  // The reference flow of a straight channel of mean depth h (m), wavelength wl (m) and slope
  // (m/m), as Channel::init_flow takes it: cf = cf_from_hmean_and_wavelength(h, wl) and u0 =
  // velocity_from_hmean_and_cf(h, cf, slope, 1). The bend flow of every point divides by u0 (its
  // p1), which must be above 0 and finite. Empty when it is; otherwise the refusal, naming the
  // keys and their values (the settings exactly, the other figures with 6 significant digits,
  // more for a figure compared with a bound when 6 would not show it below: real_below_text),
  // the friction or velocity the flow would take and the bound:
  //   cf 0 once kept to 4 decimals (any friction below 5e-05), below the 1e-06 the velocity
  //   relation accepts: "Friction coefficient cannot be negative or null: " and
  //     "FRICTION_COEFF 4e-05 gives the flow a friction coefficient of 0 once kept to 4 decimals
  //     (as any below 5e-05), where its velocity needs at least 1e-06; set FRICTION_COEFF to
  //     5e-05 or more", or, without the setting,
  //     "SCOUR_FACTOR 3e+10, CHNL_WAVELENGTH 375 m and CHNL_MAX_DEPTH 3 m give the flow a
  //     friction coefficient of 4.78771e-05 (2 pi x the flow depth 2 m / (beta' 699.924 x the
  //     wavelength 375 m)), 0 once kept to 4 decimals (as any below 5e-05), where its velocity
  //     needs at least 1e-06; reduce SCOUR_FACTOR or CHNL_WAVELENGTH, or deepen CHNL_MAX_DEPTH"
  //     ("SCOUR_FACTOR not set (7)" without a scour factor; a friction just below the bound
  //     with the digits that show it, "... a friction coefficient of 4.999999999999999e-05 ...
  //     (as any below 5e-05)" for SCOUR_FACTOR 25220408330.54261), or, for a wavelength below
  //     1e-6,
  //     "CHNL_WAVELENGTH 0 m, not above 1e-06, gives the flow a friction coefficient of 0, where
  //     its velocity needs at least 1e-06; set CHNL_WAVELENGTH above 1e-06";
  //   cf infinite, and u0 0: "FRICTION_COEFF 1e+305 gives the flow an infinite friction
  //     coefficient once kept to 4 decimals, and so a velocity of 0; set FRICTION_COEFF to at
  //     most 1.79769e+304", or "SCOUR_FACTOR 1e-20 gives the flow an infinite friction
  //     coefficient, and so a velocity of 0: beta' = sqrt(4 sqrt(1 + SCOUR_FACTOR / 2) - 4) is
  //     0, 1 + SCOUR_FACTOR / 2 being 1 to double precision; set SCOUR_FACTOR to 6.66134e-16 or
  //     more" (smallest_scour_factor);
  //   cf accepted, u0 not above 0 and finite (a slope of 0 or less, a reduced gravity beyond the
  //     largest number): "the flow's velocity sqrt(s he g' / cf) would be 0 m/s, where it must be
  //     above 0 and finite: the slope s 0 (DOMAIN_SLOPE), the flow depth he 2 m (CHNL_MAX_DEPTH
  //     3 m), the gravity g' 9.81 m/s2, the friction coefficient cf 0.0158; set DOMAIN_SLOPE
  //     above 0" (a velocity of 0 is written 0, also from a slope of -0, which is named as it is
  //     set, "the slope s -0"); for a slope below 0, "would be the square root of a negative
  //     number, s he g' / cf = -2.48354 m2/s2, where ..." (DOMAIN_SLOPE -0.002); turbidite: "the
  //     reduced gravity g' <g> m/s2 (CONCENTRATION <c>)", or without the setting "(CONCENTRATION
  //     not set: the default 0.1 of SED_LOAD_MEAN)", the key default the gravity takes whatever
  //     SED_LOAD_MEAN holds, or with a setting not above 0, which the gravity does not use (the
  //     set's own 0, or else the value note_unused_concentration keeps) "(CONCENTRATION -0.1, not
  //     above 0 and so not used: the default 0.1 of SED_LOAD_MEAN)"; otherwise, with a slope
  //     above 0, "; reduce DOMAIN_SLOPE or CHNL_MAX_DEPTH" (", or CONCENTRATION" after it for a
  //     turbidite flow of that setting).
  //   A figure beyond the largest number (1.79769e+308) is never written: the text says which
  //     one overflows and from what product, and the velocity that cannot be computed from it.
  //     A reduced gravity c R g (a CONCENTRATION beyond the largest number over 16.1865): "would
  //     be the square root of s he g' / cf, which cannot be computed as g' overflows, where ...
  //     the reduced gravity g' overflows: c R g = 1e+308 x 1.65 x 9.81, beyond 1.79769e+308 m/s2
  //     (CONCENTRATION 1e+308), ...; reduce CONCENTRATION" ("which has no value as g'
  //     overflows" for a slope of 0, 0 times it); a flow depth he, from the flow's maximum depth
  //     CHNL_MAX_DEPTH x hf/hmax (x 3 in a turbidity current): "... as he overflows, where ...
  //     the flow depth he overflows: hmax x hf/hmax = 1e+308 x 3, beyond 1.79769e+308 m
  //     (CHNL_MAX_DEPTH 1e+308 m), ...; reduce CHNL_MAX_DEPTH" (under a FRICTION_COEFF:
  //     without it the friction 2 pi he / (beta' wl) is infinite first); the square s he g' / cf
  //     of finite factors: "would be the square root of s he g' / cf, which overflows: s he g' /
  //     cf = 0.005 x 40 x 1.61865e+308 / 0.0297, beyond 1.79769e+308 m2/s2, where ...". Under a
  //     slope below 0 the text keeps "the square root of a negative number": the square below
  //     the lowest number, "would be the square root of a negative number, s he g' / cf = -0.002
  //     x 40 x 1.61865e+308 / 0.0297, beyond -1.79769e+308 m2/s2, where ..." (CONCENTRATION
  //     1e307, DOMAIN_SLOPE -0.002), and a factor that overflows, "would be the square root of a
  //     negative number, s he g' / cf, which cannot be computed as g' overflows, where ...".
  // CHNL_MAX_DEPTH is hmax_from_hmean(h). The same arithmetic as the two relations, without
  // their messages: traces nothing, changes nothing.
  std::string flow_refusal(double h, double wl, double slope) const;
  // The CONCENTRATION a batch sequence gives and does not apply, being not above 0 (a sequence
  // applies only a value above 0 to the set, whose concentration stays as it was), for
  // flow_refusal to name while the set holds none: -1, any value above 0, or NaN, notes none.
  // Kept until the next note (each sequence notes its own); changes no computation.
  void note_unused_concentration(double c)
  {
    _unused_concentration = c <= 0 ? c : Parameters::SETTING_NOT_USED;
  }
  // The value noted last (Parameters::SETTING_NOT_USED: none), which a duplicated simulation's
  // calculator takes.
  double unused_concentration() const { return _unused_concentration; }
  // The friction coefficient is kept to 1 / friction_steps: 4 decimals.
  static constexpr double friction_steps = 10000.0;
  // The smallest scour factor A whose β′ = √(4 √(1 + A/2) − 4) is above 0 in doubles: the
  // square root of 1 + 2^-52 rounds to 1, that of 1 + 2·2^-52 above it, and 1 + A/2 rounds to
  // 1 + 2·2^-52 from A/2 = 1.5·2^-52 on (a tie, to the even neighbour): A = 3·2^-52, about
  // 6.661338e-16, the same in both systems.
  static constexpr double smallest_scour_factor = 0x3p-52;

  // Last message of the checking and inference operations (empty at start).
  static std::string _msg;

  // The source file the class's invariant texts name, whichever of its topic files holds the
  // check (the line is that of the check).
  static constexpr char invariant_file[] = "src/kernel/MeanderCalculator.cpp";

private:
  // The factors of one system: one row per system (MeanderCalculator.cpp), looked up by the mode
  // at each public call.
  struct Laws {
    bool turbidite;
    double d2w;                // width / mean depth
    double w2wl;               // wavelength / width
    double w2lob;              // overbank decay length / width
    double kob, kmig, kvp;     // forecast coefficients
    double tau_cut;            // reference abstract time of a cutoff
    double tav_factor;         // k of the avulsion period: tau_cut / 100, as a literal
    double sinuo, sinuo_allen;
    double hmax_to_max_hflow;  // maximum flow depth / maximum channel depth
    double eff_to_max_hflow;   // maximum / effective flow depth
    double mesh_divisor;       // width / grid mesh
    double hmean_rounding;     // k of round(w / d2w, k)
    double iob_numerator, iob_denominator, iob_rounding, iob_floor;  // max(round(h·n/d, k), floor)
    int isbx[QV_MAX_MEANDER_DEFAULT_VALUES];
    double sand[QV_MAX_MEANDER_DEFAULT_VALUES];  // percent
    // Consistency: bounds {error low, error high, warning low, warning high} of width / mean
    // depth and of wavelength / width; channel widths a domain side should span.
    double width_depth[4];
    double wavelength_width[4];
    double domain_widths;
    // Inference: accepted channel maximum depths (m).
    double hmax_min, hmax_max;
    // Scaled periods: non-sand fraction and sand-body extension index of the default periods.
    double neqsus_q;
    double neqsus_isbx;
  };
  Laws const& laws() const;

  // Texts of the relations' messages (traced with the level prefix and a newline).
  static constexpr char const* MSG_DEPTH = "Mean channel depth cannot be negative or null";
  static constexpr char const* MSG_WIDTH = "Channel width cannot be negative or null";
  static constexpr char const* MSG_NEGATIVE_DEPTH = "Negative parabolic depth encountered!";
  static constexpr char const* MSG_WAVELENGTH = "Wavelength cannot be negative or null";
  static constexpr char const* MSG_FRICTION = "Friction coefficient cannot be negative or null";
  static constexpr char const* MSG_DIAMETER =
      "Apparent diameter extended cannot be negative or null";
  static constexpr char const* MSG_SAND_LOW = "Sand proportion cannot be negative or null";
  static constexpr char const* MSG_SAND_HIGH = "Sand proportion cannot be greater or equal to 1.";
  static constexpr char const* MSG_VELOCITY = "Velocity cannot be negative or null";
  static constexpr char const* MSG_MIGRATION = "Migration parameters cannot be negative or null";
  static constexpr char const* MSG_TOB_CAPPED = "Capping Tob to 10 iterations!!";
  static constexpr char const* MSG_AVULSION =
      "Local + global avulsion period cannot be negative or null";

  // The relations above for a system already looked up: one mode query per public call.
  double hfloweff(double h, Laws const& s) const;
  // Their arithmetic without a message: the effective flow depth of h (the default mean depth
  // for h below 1e-6 or NaN), the friction of an effective depth he kept to 4 decimals (0 for a
  // wavelength below 1e-6) and before its rounding (the setting, or 2π × he / (β′ × wl)), and
  // the velocity √(s × (he × g′) / cf) of an effective depth he, the root of its square
  // s × (he × g′) / cf (m²/s²; below 0 for a slope below 0, not a number for a slope of 0 times
  // an infinite he × g′).
  double flow_depth(double h, Laws const& s) const;
  double rounded_friction(double he, double wl) const;
  double unrounded_friction(double he, double wl) const;
  double chezy_velocity(double he, double cf, double slope, double sinuosity,
                        Laws const& s) const;
  double squared_velocity(double he, double cf, double slope, double sinuosity,
                          Laws const& s) const;
  double sinuosity_or_default(double sinuosity, Laws const& s) const;
  double slope_along(double slope, double sinuosity, Laws const& s) const;
  double reduced_gravity(double c, Laws const& s) const;
  double froude(double h, double u, double c, Laws const& s) const;
  double friction(double h, double wl, Laws const& s) const;
  double velocity(double h, double cf, double slope, double sinuosity, Laws const& s) const;
  double perturbation(double w, double wl, double u, Laws const& s) const;
  double pb_proportion(double w, double h, double lambda, double obm, double obp, double e,
                       double slope, double wl, double sinuosity, Laws const& s) const;
  // L = kob × λ + w.
  double overbank_width(double w, double lambda, Laws const& s) const;
  // A: the scour factor when set, else QV_CHANNEL_A.
  double scour() const;
  // The message at level, when the tracer admits it.
  void report(TraceLevel level, char const* text) const;

  // Inference (MeanderCalculatorInference.cpp). Nexus: every quantity derived from the three
  // numbers; Periods: the three scaled periods of apply_neqsus, in reals.
  struct Nexus;
  struct Periods;
  // The rejected-input lines of nexus, each after a newline; usable false when an input is NaN
  // or infinite (refused even with force).
  std::string rejected_inputs(NexusParams const& nexus, bool& usable) const;
  // apply_nexus, with the derived quantities left in d when it returns true.
  static bool infer(iParameters* params, const iTracer* tracer, NexusParams const& nexus,
                    bool force, Nexus& d);
  Nexus derive(NexusParams const& nexus) const;
  Periods scaled_periods(NexusParams const& nexus) const;
  // The "Cannot derive" lines of the values that cannot be set, each after a newline.
  static std::string underivable(Nexus const& d, bool adapt_grid);
  static std::string underivable(Periods const& p);
  // The keys of apply_nexus, in their order.
  static void set_keys(iParameters* params, Nexus const& d, bool adapt_grid);
  // _msg = the out-of-range header + lines, and its Debug line, when lines is not empty.
  void keep_rejections(std::string const& lines) const;
  void report_nexus(NexusParams const& nexus, Nexus const& d) const;
  void report_neqsus(Nexus const& d, Periods const& p) const;
  // The three forecast lines of a report, with the decay length and overbank period given.
  void report_forecasts(Nexus const& d, double lambda, double tob) const;
  // The scaled periods in reals, rounded (see tob_neqsus).
  double scaled_tob(double s) const;
  double scaled_avulsion(char const* key, int isbx) const;

  const iParameters* _params;
  const iTracer* _tracer;
  // See note_unused_concentration.
  double _unused_concentration = Parameters::SETTING_NOT_USED;
};
