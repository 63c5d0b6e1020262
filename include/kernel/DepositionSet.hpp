#pragma once
// DepositionSet: the deposit pillar of one grid node: the pile of deposition units the simulation
// builds there (bottom unit first, DepositionUnitCollection) and the per-node state the other
// layers keep with it.
//
// Owns its units and its erodibility profile. Borrows, never deletes: the conditioning well
// attached to the node (none by default) and, for the length of one call, the mass balance.
// The domain owns every pillar.
//
// Quantities (elevations in m relative to the reference elevation _zref_geo unless said
// geographic; thicknesses in m; ages in iterations):
//   bottom, top        _zbot, _ztop (VCollection); top − bottom = sum of the unit codes × 0.01
//                      (DepositionUnit::_thratio), kept by every operation up to floating error;
//   last facies        facies and grain class of the latest deposit; after an erosion, of the new
//                      top unit; undefined (full id 0) when an erosion empties the pile;
//   age                age of the top: the iteration of the latest remaining deposit, equal to
//                      the base age plus the sum of the units' age deltas;
//   residual           thickness in [0, 0.01) deposited but not yet turned into units;
//   water depth        above the top, ≥ 0;
//   erodibility        one coefficient per horizontal slice of thickness erod_slice (1e30: a
//                      single slice) from erod_base up; erod_index is the slice that holds the top;
//   visited, pseudo-topography, tectonic rate (m per iteration): kept for the domain, the channel
//                      and the network, which read and write them through plain accessors.
//
// Thicknesses become whole centimetres through qv_whole_steps (QvMath.hpp): a thickness short of a
// whole centimetre by less than QV_EPSILON (1e-6 m) counts as that centimetre, so that 0.29 m
// gives 29 units of 0.01 m, not 28. Deposits of one facies carry their sub-centimetre remainder
// into the next deposit of the same facies id; the remainder is booked in the mass balance when,
// and only when, it becomes part of a unit.
//
// The well, when attached, hears of every deposit that makes units (Well::deposit), every erosion
// from the top (Well::erode_down_to) and from the base (Well::erode_up_to), every water depth (its
// wet flag) and every elevation setter (the same value).
//
// Failures throw the kernel's invariant text (source src/kernel/DepositionSet.cpp); the pillar is
// unchanged unless said:
//   "a >= _age"               a deposit of at least one centimetre (residual included) older
//                             than the top;
//   "du.age_delta() <= _age"  erosion from the top reaches a unit whose age delta exceeds the
//                             pillar's age (the units above it are already removed and booked);
//   "t%T == 0"                stack_hiatus with t not a multiple of 255;
//   "wd >= 0."                a negative or NaN water depth;
//   "mb != nullptr"           a deposit, or an erosion from the top of a pile with units, without
//                             mass balance;
//   "th <= max_step"          a deposit or erosion thicker than max_step (infinity included).
// Not refused, silently ignored: deposits of zero, negative or NaN thickness; erosions of
// negative or NaN thickness. An erosion larger than the pile lowers the pillar below its former
// bottom.

#include "DepositionUnitCollection.hpp"
#include "Facies.hpp"
#include "iPillarDeposits.hpp"

#include <vector>

class MassBalance;
class Well;

class DepositionSet : public DepositionUnitCollection, private iPillarDeposits {
public:
  // Largest thickness one deposit or erosion may move (m): 100 km, beyond any sedimentary pile.
  // A larger value is a fault upstream (an undefined 1e30 elevation taken as a target); refusing
  // it keeps one call from laying millions of units or driving the elevations to infinity.
  static constexpr double max_step = 1.0e5;

  // Empty pile at elevation 0, reference 0, no upper limit, age 0, undefined last facies, dry,
  // a one-slice profile holding 1e30, no well, no residual.
  DepositionSet();
  // Pillars are copied with resetFrom only, which never shares the well.
  DepositionSet(DepositionSet const&) = delete;
  DepositionSet& operator=(DepositionSet const&) = delete;
  // Releases the units and the profile; the well is not touched.
  ~DepositionSet() override = default;

  // Becomes a copy of other (base part, units, every pillar field and the profile) with no well.
  void resetFrom(DepositionSet const& other);

  // The base setters, then the same value to the attached well's setter.
  void set_zul_rel(double z) override;
  void set_zul_geo(double z) override;
  void set_zref_geo(double z) override;

  // The read-only query interface (iPillarDeposits).
  double getZBotRel() const override { return _zbot; }
  double getZTopRel() const override { return _ztop; }
  double getZulRel() const override { return _zul_rel; }
  double getZBotGeo() const override { return _zbot + _zref_geo; }
  double getZTopGeo() const override { return _ztop + _zref_geo; }
  double getZulGeo() const override { return _zul_rel + _zref_geo; }
  double getThickness() const override { return _ztop - _zbot; }
  Point2D const& getPosGeo() const override { return _pos_geo; }
  Point2D const& getPosRel() const override { return _pos_rel; }

  // Water depth above the top (m, ≥ 0; "wd >= 0." otherwise); an attached well gets the wet flag
  // wd ≠ 0.
  void water_depth(double const& wd);
  double water_depth() const { return _wd; }

  // Deposits th (m) of facies f at iteration age on top. The whole centimetres of th plus the
  // carried residual (when f has the id of the last facies; otherwise the residual restarts at 0)
  // are booked in mb and laid as units, split into pieces by the mass balance (grain class of each
  // piece; in turbidite mode a channel deposit fines upward), each piece into units of at most
  // 255 codes; the first unit carries the time since the top (beyond 255 iterations, hiatus units
  // of code 0 and delta 255 carry the rest). The remainder below one centimetre is carried. When
  // no whole centimetre results, only the residual changes (no age test, no booking, no well).
  void deposit_thickness(double th, Facies f, unsigned age, MassBalance* mb);
  // The same with every unit's grain class from granulo (normalised grain size, [0, 1]); the
  // booking still uses f's own class.
  void deposit_thickness(double th, Facies f, double granulo, unsigned age, MassBalance* mb);
  // deposit_thickness(z − top, ...): nothing when z (m, relative) is at or below the top.
  void deposit_up_to(double z, Facies f, unsigned age, MassBalance* mb);
  void deposit_up_to(double z, Facies f, double granulo, unsigned age, MassBalance* mb);

  // Removes the whole centimetres of th (m) from the top, partial units included, booking each
  // in mb by the unit's class; whole units removed lower the age by their deltas. What exceeds the
  // pile cuts the ground below it (the bottom follows the top). Always (th = 0 included): last
  // facies from the new top unit, residual reset to 0, the well told, erod_index recomputed.
  void erode_thickness(double th, MassBalance* mb);
  // erode_thickness(top − z, mb): nothing when z (m, relative) is above the top.
  void erode_down_to(double z, MassBalance* mb);
  // Removes the whole centimetres of th (m) from the base; no booking, age unchanged. Past the
  // top, the top follows the bottom and the residual shrinks by the overshoot (to 0 at most).
  void erode_thickness_from_bottom(double th);
  // erode_thickness_from_bottom(z − bottom).
  void erode_up_to(double z);

  // Pushes t / 255 hiatus units (f, code 0, delta 255); t must be a multiple of 255 ("t%T == 0").
  void stack_hiatus(unsigned t, Facies const& f);
  // erod_index = ⌊(top − erod_base) / erod_slice⌋ clamped to [0, size − 1]; 0 for an empty
  // profile or a quotient that is not a number.
  void update_erodibility();
  // Turns a non-empty pile into facies f with the same thickness and total age (hiatus units for
  // the age beyond 255, then units of at most 255 codes); top, bottom, age, last facies,
  // residual, well and erod_index unchanged. An empty pile is left as it is.
  void replace_facies(Facies const& f);
  // Bottom and top both move by n × tecto_rate (m); nothing else changes.
  void apply_tecto(unsigned const& n);

  // Plain accessors of the per-node state.
  Facies last_facies() const { return _last_facies; }
  void last_facies(Facies const& f) { _last_facies = f; }
  unsigned age() const { return _age; }
  // The start age the domain gives a new pillar (iterations).
  void age(unsigned a) { _age = a; }
  bool visited() const { return _visited; }
  void visited(bool v) { _visited = v; }
  double residual() const { return _residual; }
  void residual(double r) { _residual = r; }
  double pseudo_topo() const { return _pseudo_topo; }
  void pseudo_topo(double z) { _pseudo_topo = z; }
  double tecto_rate() const { return _tecto_rate; }
  void tecto_rate(double rate) { _tecto_rate = rate; }
  Well* well() const { return _well; }
  void well(Well* w) { _well = w; }

  // Erodibility profile: coefficients by slice (slice 0 first), slice thickness (m; 1e30: a
  // single slice), elevation of the base of slice 0 (m, relative). The setter replaces the three
  // and recomputes erod_index.
  std::vector<double> const& erodibility_profile() const { return _erod; }
  void erodibility_profile(std::vector<double> const& erod, double slice, double base);
  int erod_index() const { return _erod_index; }
  double erod_slice() const { return _erod_slice; }
  double erod_base() const { return _erod_base; }
  // The coefficient of the slice holding the top; 1e30 for an empty profile.
  double erodibility() const;

private:
  // The two deposit forms: with own_granulo, every unit takes granulo's class.
  void deposit(double th, Facies f, bool own_granulo, double granulo, unsigned age,
               MassBalance* mb);
  // Pushes count codes of f as units of at most 255 codes, the first with delta; raises the top.
  void push_units(Facies const& f, unsigned count, unsigned delta);

  Facies _last_facies;
  unsigned _age;
  bool _visited;
  double _wd;
  std::vector<double> _erod;
  int _erod_index;
  double _erod_slice;
  double _erod_base;
  Well* _well;
  double _pseudo_topo;
  double _residual;
  double _tecto_rate;
};
