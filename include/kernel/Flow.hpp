#pragma once
// Flow: the hydraulics of the channel at one centerline point, and the questions the deposits ask
// of the flow column there.
//
// Owns its numbers. Its sixteen grain-size classes (the suspended load), read only by the deposit
// passes, lie out of the record in one immutable table that the record's copies share (a record
// is copied per grid node by the deposit passes): a channel point, which holds its record, stays
// a few cache lines long for the passes over every point. Copying, adding, scaling and
// interpolating records allocate nothing; init_sed_load allocates a table only for shares other
// than those the record holds. Borrows the meander calculator (the empirical relations and,
// through it, the parameters: the system type, the sediment concentration), which must outlive
// the record. Every channel point owns one record.
//
// Notation (heights in m from the bottom of the flow column, velocities in m/s):
//   H      _hmax, the maximum flow depth: hflow_max_from_hmax(hmax_from_hmean(_hmean));
//   side   where across the channel a query is made: +1 the outer bank (the perturbation adds to
//          the velocity, the surface is superelevated), −1 the inner bank, any other value the
//          centerline;
//   u      the bank velocity u(side) = _u0 + side·|_u1| for side ±1, _u0 otherwise;
//   u*     the shear velocity u*(side) = |u(side)|·√0.005 (the skin friction of the bed);
//   ws     the settling velocity of a grain-size class;
//   a      the reference height of the Rouse profiles, 0.01·H;
//   R(z)   the relative Rouse concentration of a class at z for a shear velocity u*:
//          ((H − zc)/zc · a/(H − a))^(ws/(0.4·u*)), zc = max(a, z), replaced by 0.99·H when
//          H − zc < 1e-6; R below 1e-9 counts as 0, and R = 0 when H − a ≤ 1e-6;
//   c0     the reference concentration of a class (cmp_c0).
// Grain sizes are normalised values: class k (1 to 16) has the value k·0.0625
// (Grainsize::cmp_grainsize_norm).
//
// Layer means (the turbidite mean_velocity_from_to, rouse_profile_from_to, cmp_c0 and
// flow_mean_grainsize_from_to) average samples at z1, z1 + H/100, z1 + 2·H/100, ... (z1 + k·H/100)
// up to the top of the layer. Outside the flow column the sampled profiles are constant, so
// samples there are counted, not evaluated one by one: the work stays about a hundred samples
// however thick the layer. A record with H ≤ 0 has no step: its layer means take the one sample
// at z1.
//
// Classes: a new record has none; init_flow and init_sed_load give it sixteen, class number i at
// position i (0 to 15), share vols[i], sediment density 2.65. Grain-size queries on a record
// without classes answer 0.
//
// Failures throw the kernel's invariant text, file src/kernel/Flow.cpp, and change nothing:
//   "_mc == flow._mc"    assignment from a record of another calculator;
//   "vols.size() >= 16"  init_flow or init_sed_load with fewer than sixteen shares;
//   "_cmean > 0"         cmp_superelevation_generator (and so init_flow) with a concentration
//                        that is not positive;
//   "_mc != NULL"        a relation asked of a record built without a calculator.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Grainsize.hpp"
#include "QvConstants.hpp"

class MeanderCalculator;
class iTracer;

class Flow {
public:
  // Number of grain-size classes of the suspended load.
  static constexpr std::size_t class_count = MD_NB_CLASS_GR;

  // Superelevation factor 32.373 = 2 × 9.81 × 1.65: twice the gravity times the submerged
  // relative density of the sediment (m/s²), as the calculator's turbidity-current relations.
  static constexpr double se_factor = 32.373;
  // K of the fluvial velocity profile (e − e²/2 + K)/K, e = z/H.
  static constexpr double profile_k = 1.0889444430272832;
  // 1/(6K), of the fluvial layer mean.
  static constexpr double layer_k = 0.15305341584124404;
  // 2^0.8, and the factor of M = Γ(1.3)·0.9823111200878368/Γ(1.8) in the turbidite profile.
  static constexpr double turb_top = 1.7411011265922482;
  static constexpr double turb_m_factor = 0.9823111200878368;
  // Exponent m of the power-law profile u·(1 + m)·(z/H)^m: one quarter of 1/√2.
  static constexpr double power_law_m = 0.17677669529663687;
  // √0.005: the shear velocity per unit of bank velocity.
  static constexpr double shear_factor = 0.07071067811865475;
  // Samples per flow depth of the layer means.
  static constexpr double samples_per_depth = 100.0;

  // --- Construction and copy ----------------------------------------------------------------

  // Every number 0, no class, calculator mc (borrowed; null only for a record never asked a
  // relation).
  explicit Flow(MeanderCalculator const* mc);
  // A copy of other, classes included, with the calculator mc.
  Flow(MeanderCalculator const* mc, Flow const& other);
  // A full copy.
  Flow(Flow const& other) = default;
  // Copies every number of flow (not its classes, which stay this record's) when both records
  // share the calculator; otherwise throws "_mc == flow._mc" before anything changes.
  Flow& operator=(Flow const& flow);
  virtual ~Flow() = default;

  // --- State updates (each returns true) --------------------------------------------------

  // Full (re)initialisation: _cf = cf; _cmean = the calculator's global_concentration;
  // _se_gen = width / (32.373·_cmean); update_flow(width, hmean, u0, 0); _u1 = u1;
  // init_sed_load(vols). width (m), hmean (m), u0 and u1 (m/s), cf (−), vols the sixteen shares
  // of the load (finest first), like as for init_sed_load. Refused ("vols.size() >= 16",
  // "_cmean > 0") before any change.
  bool init_flow(double width, double hmean, double u0, double u1, double cf,
                 std::vector<double> const& vols, Flow const* like = nullptr);
  // Refresh after a change of depth or velocity: width, hmean, H, u0; _discharge from the
  // calculator; _se = 0, in turbidite simulations |curvature|·_se_gen·u0²; p1..p4 from
  // compute_pde_parameters(width, hmean, u0, _cf, _cmean); _cf_skin = _cf. curvature in 1/m.
  bool update_flow(double width, double hmean, double u0, double curvature);
  // The same refresh as update_flow(model.width(), model.hmean(), model.u0(), curvature), its
  // relations' results taken from model instead of the calculator: model has just been
  // refreshed by update_flow (any curvature). Done, true, when both records share calculator,
  // friction and concentration (the other arguments of those relations); otherwise false and
  // nothing changed. turbidite: the simulation's system (the superelevation of a turbidity
  // current uses this record's own generator). Allocates nothing and asks the calculator
  // nothing, so that a channel whose points share one depth and velocity evaluates the
  // relations once.
  bool update_flow_as(Flow const& model, double curvature, bool turbidite);
  // Sixteen classes Grainsize(i, vols[i], 2.65), i = 0 to 15, replacing any held. The classes
  // depend on the shares alone: when the table held, or else the one of like (a record of a
  // neighbouring point, may be null), has the shares of vols bit for bit, that table is kept or
  // shared instead of a new one. Refused with "vols.size() >= 16" before any change.
  bool init_sed_load(std::vector<double> const& vols, Flow const* like = nullptr);
  // _se = 0, in turbidite simulations |curvature|·_se_gen·_u0².
  bool superelevation(double curvature);
  // _se_gen = _width / (_cmean·32.373); "_cmean > 0" unless _cmean > 0 (nothing changed).
  bool cmp_superelevation_generator();
  // _p1.._p4 = compute_pde_parameters(_width, _hmean, _u0, _cf, _cmean).
  bool cmp_pde_parameters();
  // _cf_skin = _cf.
  bool cmp_skin_friction();
  // The velocity perturbation at the bank (m/s, signed), written by the channel's perturbation
  // pass.
  void u1(double u1) { _u1 = u1; }

  // --- Queries (const) -------------------------------------------------------------------

  // H + _se for side ≥ 1, H − _se otherwise (m).
  double get_flow_height(int side) const;
  // The calculator's hfloweff_from_hmean(_hmean) (m).
  double get_effective_height() const;
  // Thickness (m) that spills over the outer bank after n iterations from a flow reaching w + _se
  // above a bank at z: side 1: (1 − (1 − _cmean)^n)·(w + _se − z); any other side 0; below 1e-6
  // it is 0.
  double overspill_thickness(double z, double w, int side, unsigned n) const;

  // Velocity profiles, relative to the mean velocity: 0 outside [0, H] (and for a z that is not
  // a number). Fluvial: (e − e²/2 + K)/K, e = z/H (e = 0 when H ≤ 1e-6). Turbidite:
  // ((1 − cos(π·z/H))^0.8·a − 2^0.8·fluvial(z))/A, a the fluvial profile at the top of the
  // column, A = M·a − 2^0.8; 0 when |A| ≤ 1e-6; π = QV_PI; z/H taken as 0 when H ≤ 1e-6. It
  // vanishes at the top of the column.
  double fluv_vel_profile(double z) const;
  double turb_vel_profile(double z) const;
  // u(side) times the profile of the simulation's system (m/s).
  double velocity_at(double z, int side) const;
  // Mean velocity of the layer z1..max(z1, z2) (m/s). z1 = z2: _u0 (not the bank velocity) times
  // the profile at z1. Fluvial: u(side)·(1 + (3(e1 + e2) − (e1² + e1·e2 + e2²) − 2)/(6K)),
  // e = z/H (0 when H ≤ 1e-6): the layer mean of the profile less 2/(6K), so that the whole column
  // (0 to H) gives exactly u, the depth-averaged velocity; the layer mean of velocity_at itself is
  // u·2/(6K) higher. Turbidite: the layer mean of velocity_at (0 without a sample, z1 > z2 giving
  // the one sample at z1).
  double mean_velocity_from_to(double z1, double z2, int side) const;
  // Velocity gradient (1/s, ≥ 0) of the power-law profile u·(1 + m)·(z/H)^m at zc = max(0.01, z):
  // (1 + m)·m·|u(side)|/H·(zc/H)^(m − 1); 0 above the column (z > H) or when H ≤ 1e-6.
  double shear_velocity_at(double z, int side) const;
  // u*(side) (m/s).
  double cmp_bed_shear_velocity(int side) const;

  // Reference concentration of a class (≥ 0): c = global_concentration·share; when H ≥ 0.01,
  // u*(side) > 0 and H − a > 1e-6, c divided by the mean of R over z = 0.01, 0.01 + H/100, ...
  // up to H (0.01 an absolute height, m) when that mean is positive.
  double cmp_c0(Grainsize const& g, int side) const;
  // c0·R(z) for the shear velocity ustar; 0 when ustar ≤ 0.
  double rouse_profile_at(Grainsize const& g, double z, double c0, double ustar) const;
  // c0·R(z1) for z1 = z2; otherwise the layer mean of c0·R over z1..max(z1, z2); c0 = cmp_c0,
  // R with u*(side); 0 when u*(side) ≤ 0 or H − a ≤ 1e-6.
  double rouse_profile_from_to(Grainsize const& g, double z1, double z2, int side) const;
  // _cmean, whatever the height.
  double flow_concentration_at(double z, int side) const;
  double flow_mean_concentration_from_to(double z1, double z2, int side) const;

  // Normalised mean grain size at z: classes in order, those without share skipped, each
  // weighing c = c0·R(max(0.01, z)) (0 when u*(side) ≤ 0), the walk ending at the first c of 0;
  // the normalised class of the weighted mean diameter, 0 when no class weighs.
  double flow_mean_grainsize_at(double z, int side) const;
  // The same over the layer z1..max(z1, z2), each class weighing rouse_profile_from_to;
  // flow_mean_grainsize_at(z1) for z1 = z2.
  double flow_mean_grainsize_from_to(double z1, double z2, int side) const;
  // Percentile grain size at z: with the class concentrations c as above listed in order (0 for
  // a class without share; the walk ends, unlisted, at the first class with share whose c is 0),
  // k classes, first class first, are needed for their running sum to reach the fraction p of
  // the total; the result is k·0.0625 (0 when total·p is not positive).
  double flow_percent_grainsize_at(double z, double p, int side) const;
  // Appends (percentile class, height) pairs describing the grain-size profile between the
  // heights zbot and ztop (m, the flow's vertical frame) to grains and heights: at least one
  // pair, each height the lowest sampled height of its class, the class below the first height
  // being the one at zbot. A layer thinner than 1e-6 m (or bounds that are not numbers) gives the
  // one pair (class at ztop, ztop), after the debug message "ztop < zbot in
  // discretized_grainsize_profile" to tracer (may be null) when zbot > ztop. Otherwise the
  // classes at zbot and ztop; when equal, (class, ztop); else a walk from zbot in steps of
  // max(0.1, (ztop − zbot)/10) appends each change of class until the class at ztop is reached,
  // then (class at ztop, ztop) when ztop lies above the last appended height. The reference
  // concentrations are computed once per class per call. Always true.
  bool discretized_grainsize_profile(double zbot, double ztop, std::vector<double>& grains,
                                     std::vector<double>& heights, double p, int side,
                                     iTracer const* tracer) const;

  // "u0= " _u0 " hmean= " _hmean " u1= " _u1 " ", each number in a field of width 6 with 3
  // significant digits.
  std::string get_string_descr() const;

  // --- Accessors ---------------------------------------------------------------------------

  double width() const { return _width; }
  double hmean() const { return _hmean; }
  double hmax() const { return _hmax; }
  double se_gen() const { return _se_gen; }
  double se() const { return _se; }
  double u0() const { return _u0; }
  double u1() const { return _u1; }
  double cmean() const { return _cmean; }
  double cf() const { return _cf; }
  double cf_skin() const { return _cf_skin; }
  double p1() const { return _p1; }
  double p2() const { return _p2; }
  double p3() const { return _p3; }
  double p4() const { return _p4; }
  double discharge() const { return _discharge; }
  // The classes held (0 or 16) and the one at position i (i below grain_count()), finest first:
  // position i holds class i + 1 of the grain-size scale, the share of SED_LOAD_VOL_i.
  std::size_t grain_count() const { return _grains ? class_count : 0; }
  Grainsize const& grain(std::size_t i) const { return (*_grains)[i]; }
  MeanderCalculator const* calculator() const { return _mc; }

  // Interpolation of records between two points: a copy of a in which _hmean, _hmax, _se, _u0,
  // _u1, _cmean and _discharge are a's plus b's (times k, divided by k); every other member is
  // a's. Dividing by 0 gives the unchanged copy.
  friend Flow operator+(Flow const& a, Flow const& b);
  friend Flow operator*(Flow const& a, double k);
  friend Flow operator/(Flow const& a, double k);

private:
  // Reference concentrations of the classes met in one query, each computed on first use.
  struct C0Cache {
    std::array<double, class_count> value;
    std::array<bool, class_count> known{};
  };

  MeanderCalculator const& calc() const;
  bool turbidite() const;
  // u(side) and u*(side).
  double bank_velocity(int side) const;
  // The velocity profile of the system given.
  double profile(double z, bool turbidite) const;
  // R(z) of g for the shear velocity ustar (> 0).
  double relative_rouse(Grainsize const& g, double z, double ustar) const;
  // c0 of class i through the cache.
  double cached_c0(std::size_t i, int side, C0Cache& cache) const;
  // flow_percent_grainsize_at with the reference concentrations of cache.
  double percent_grainsize(double z, double p, int side, C0Cache& cache) const;

  // The sixteen classes of a suspended load, finest first.
  using GrainTable = std::array<Grainsize, class_count>;
  // Whether table holds the shares vols[0..15], bit for bit (false for no table).
  static bool holds_shares(GrainTable const* table, std::vector<double> const& vols);

  // Member order follows use: the perturbation pass over every point of a channel reads u1 and
  // p1..p4, the migration u1 and H (one cache line); the flow refresh reads and writes the
  // numbers after them. The grain-size classes, read by the deposit passes only, lie elsewhere.
  double _u1;
  double _p1;
  double _p2;
  double _p3;
  double _p4;
  double _hmax;
  double _u0;
  double _width;
  double _hmean;
  double _se_gen;
  double _se;
  double _cmean;
  double _cf;
  double _cf_skin;
  double _discharge;
  MeanderCalculator const* _mc;
  std::shared_ptr<GrainTable const> _grains;  // null: no class
};

Flow operator+(Flow const& a, Flow const& b);
Flow operator*(Flow const& a, double k);
Flow operator/(Flow const& a, double k);
