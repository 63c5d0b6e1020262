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
// Failures throw the kernel's invariant text (source src/kernel/DepositionSet.cpp, whichever of
// the class's files holds the check, or include/kernel/DepositionSet.hpp for the water depth's);
// the pillar is unchanged unless said:
//   "a >= _age"               a deposit of at least one centimetre (residual included) older
//                             than the top;
//   "du.age_delta() <= _age"  erosion from the top reaches a unit whose age delta exceeds the
//                             pillar's age (the units above it are already removed and booked);
//   "t%T == 0"                stack_hiatus with t not a multiple of 255;
//   "wd >= 0."                a negative or NaN water depth;
//   "mb != nullptr"           a deposit, or an erosion from the top of a pile with units, without
//                             mass balance;
//   "th <= max_step"          a deposit or erosion thicker than max_step (infinity included);
//   "age - _age <= max_span"  a deposit that makes units more than max_span iterations after
//                             the top's age.
// Not refused, silently ignored: deposits of zero, negative or NaN thickness; erosions of
// negative or NaN thickness. An erosion larger than the pile lowers the pillar below its former
// bottom.
//
// Read-outs (DepositionSetReadouts.cpp) read the pile without changing it: the deposit records,
// regular samples, the surface at a past age, facies thickness and mean grain size between two
// elevations, dated points, the conversion into a core, and the pillar's binary record. The base
// age of the pile is the age of its top minus the sum of the units' age deltas (unsigned
// arithmetic); it is 0 for a pile built from age 0. One read-out throws:
//   "dist > 0."               mean_granulo with z2 − z1 not positive (source
//                             src/kernel/DepositionSet.cpp).
//
// Binary record (binary_output / binary_input), host byte order, no padding; m profile values,
// n units; 78 + 8m + 3n bytes:
//   offset 0        last facies, full byte          41 + 8m   pseudo-topography (64-bit real)
//          1        age (unsigned 32-bit)           49 + 8m   visited (one byte, 0 or 1)
//          5        water depth (64-bit real)       50 + 8m   reference elevation, bottom, top
//          13       residual                                  (64-bit reals)
//          21       slice thickness                 74 + 8m   n (signed 32-bit)
//          29       base of slice 0                 78 + 8m   units, 3 bytes each, bottom first
//          37       m (signed 32-bit)
//          41       the m profile values, slice 0 first
// Positions, upper limit, slice index, well and tectonic rate are not in it.

#include "DepositionUnitCollection.hpp"
#include "Facies.hpp"
#include "Invariant.hpp"
#include "iPillarDeposits.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "QvConstants.hpp"
#include "QvTypes.hpp"

class Core;
class MassBalance;
class PointsSet;
class Well;

class DepositionSet : public DepositionUnitCollection, private iPillarDeposits {
public:
  // Largest counts a pillar record may announce: profile values (8 MB of slices) and units
  // (50 MB, 167 km of centimetre units); beyond any pile a simulation builds, so that a
  // damaged count is refused before anything is sized from it.
  static constexpr std::int32_t max_record_profile = 1 << 20;
  static constexpr std::int32_t max_record_units = 1 << 24;

  // Largest thickness one deposit or erosion may move (m): 100 km, beyond any sedimentary pile.
  // A larger value is a fault upstream (an undefined 1e30 elevation taken as a target); refusing
  // it keeps one call from laying millions of units or driving the elevations to infinity.
  static constexpr double max_step = 1.0e5;
  // Largest time (iterations) one deposit may bridge since the top's age: 1e7 (ten million
  // years). A deposit lays its thickness as units of at most 255 cm and the time since the top
  // as hiatus units of 255 iterations, so these two bounds give one deposit at most
  // ⌈1e7 / 255⌉ = 39216 units of each kind (115 kB): 1e7 cm is max_step, and 1e7 iterations is
  // the time in which the fastest drape the parameters allow (AG_OB_PEL_DRAP_INT ≤ 100, i.e.
  // 0.01 m per iteration) lays max_step. Beyond it a re-aged state (an age edited far past the
  // pile) would make every pillar stack millions of hiatus units: refused instead.
  static constexpr unsigned max_span = 10000000;
  // The source file the class's invariant texts name, whichever of its files holds the check
  // (the line is that of the check); the water depth's check names this header.
  static constexpr char invariant_file[] = "src/kernel/DepositionSet.cpp";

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
  // Becomes what kept is, as resetFrom(kept) would, by taking kept's units and profile instead
  // of copying them (kept is left with this pillar's): nothing is allocated, so that a copy put
  // aside can be put back when memory is short. No well.
  void take_from(DepositionSet& kept) noexcept;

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
  // get_irregular().
  DepositsList getDeposits() const override;

  // Water depth above the top (m, ≥ 0; "wd >= 0." otherwise, source this header); an attached
  // well gets the wet flag wd ≠ 0.
  void water_depth(double const& wd)
  {
    QV_ASSERT_AT(wd >= 0., "wd >= 0.", "include/kernel/DepositionSet.hpp", __LINE__);
    store_water_depth(wd);
  }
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
  // Whether a deposit of th (m) of facies f at iteration age passes the bounds above: false when
  // th exceeds max_step, or when it would make units (th plus the carried residual of the same
  // facies id reaching a whole centimetre) more than max_span iterations after the top's age.
  // An age before the top's is left to the deposit's own test ("a >= _age"). Changes nothing.
  bool deposit_fits(double th, Facies f, unsigned age) const;
  // Whether an erosion of th (m) passes the bound above: false when th is at least 0 and
  // exceeds max_step (infinity included); a negative or NaN th erodes nothing and fits.
  static bool erosion_fits(double th) { return !(th >= 0) || th <= max_step; }
  // Most units a deposit of th (m) of facies f at iteration age that deposit_fits passes may add:
  // 0 when it makes no whole centimetre (residual included); otherwise the hiatus units of the
  // time since the top, ⌊(age − top's age) / 255⌋, the units of its n centimetres cut into
  // pieces of at most 255, ⌊n / 255⌋, and one more per piece of the mass balance
  // (max_deposit_pieces). Changes nothing.
  std::size_t units_bound(double th, Facies f, unsigned age) const;
  // Pieces a deposit is laid in at most: one per grain class, and the rest no class supplies.
  static constexpr std::size_t max_deposit_pieces = MD_NB_CLASS_GR + 1;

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
  // residual, well and erod_index unchanged. An empty pile is left as it is. A pile thicker than
  // its units' codes (only a refused record leaves one) throws the invariant text of
  // "qv_whole_steps(d, R) <= codes" and is left unchanged.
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

  // --- Read-outs (DepositionSetReadouts.cpp); none changes the pillar ------------------------

  // Age of the surface the pile lies on (iterations): the top's age minus the units' deltas.
  unsigned base_age() const;

  // One record per unit, bottom first: facies id, thickness (m), age at the unit's base (the base
  // age plus the deltas of the units below), grain size of the unit's class. Hiatus units give
  // records of thickness 0.
  DepositsList get_irregular() const;

  // n samples at the geographic elevations z0, z0 + dz, ... (m; each the previous plus dz): a
  // sample below the pile or above it gives facies 255 (UNAVAILABLE_FACIES), age 0 and grain size
  // 0; inside, the facies id, the age at the top of its unit and the unit's grain size. A sample
  // belongs to the lowest unit whose top lies more than 1e-6 m above it, so units too thin to
  // hold a sample are passed over (their age deltas counted). ages and granulo may be null (not
  // wanted). Unless append, the lists are emptied first; n ≤ 0 then gives empty lists.
  void get_regular(double z0, int n, double dz, FaciesList& facies, AgeList* ages,
                   RealList* granulo, bool append) const;
  // The same, also giving the elevation of every sample.
  void regular_description(FaciesList& facies, RealList& elevations, AgeList* ages,
                           RealList* granulo, double z0, int n, double dz, bool append) const;

  // Where a regular sampling taken in several calls stands (the block export samples a pile a
  // slab of cells at a time): the first `passed` units lie below every sample still to come,
  // unit_top is the geographic top of those units (m, summed up from the bottom unit by unit, as
  // get_regular sums it) and age the age at that top. One cursor serves one pile, unchanged
  // meanwhile, and samples whose elevations never decrease.
  struct RegularCursor {
    std::size_t passed = 0;
    double unit_top = 0;
    unsigned age = 0;
  };
  // A cursor at the bottom of the pile, before its first unit.
  RegularCursor regular_cursor() const;
  // n samples at z, z + dz, ... (each the previous plus dz; dz > 0, z not below the last sample
  // the cursor served), as get_regular gives them: facies into facies[0 .. n), and ages into
  // ages[0 .. n) and grain sizes into granulo[0 .. n) when these are not null. z ends one step
  // past the last sample. A run of calls on one cursor, each starting at the z the last one ended
  // with, gives the samples of a single get_regular call from the first z.
  void regular_cells(RegularCursor& cursor, double& z, int n, double dz, unsigned char* facies,
                     unsigned* ages, double* granulo) const;

  // Geographic elevation z (m) of the pile's surface as it stood at iteration age, and facies, the
  // facies of the top unit then: at or after the top's age, the top and the last facies; at age 0,
  // or before the oldest remaining unit, or for a pile without units, the base of the pile
  // (bottom + reference) and the undefined facies.
  void age_info(unsigned age, double& z, Facies& facies) const;

  // Thickness (m) of the units of f's facies id (class ignored) between the relative elevations
  // z1 and z2 (either order); 0 for equal bounds, a range outside the pile or an empty pile.
  double cumulative_thickness(Facies const& f, double z1, double z2) const;
  // Thickness (m) per facies id (0 to 15) between z1 and z2, in one walk up the pile: entry k is
  // cumulative_thickness of id k, bit for bit (the same additions in the same order).
  using FaciesThicknesses = std::array<double, 16>;
  FaciesThicknesses cumulative_thicknesses(double z1, double z2) const;

  // Thickness-weighted mean grain size of the units between the relative elevations z1 < z2
  // (the part of the range above the top or below the bottom does not count); 1e30 for an empty
  // pile, a range above the pile or no thickness. Throws "dist > 0." unless z2 − z1 > 0.
  double mean_granulo(double z1, double z2) const;

  // Walking down from the top, each unit with the zero-thickness units (at most 1e-6 m) just
  // below it forms a group; a group whose age deltas sum to G > min_gap (iterations) adds the
  // point (relative location x, y, elevation of the group's base, m relative) with the values
  // (age of the group's base, G). Always true.
  bool append_points(PointsSet& set, double min_gap) const;

  // Rewrites core from the pile: head at the geographic location and top; runs of units of one
  // facies id become one vertical sample each (age at its base, grain class of its lowest unit,
  // brief code as attribute, value 0), top first; runs thinner than 0.01 m give no sample but
  // still lower the samples below. The age at a run's base is the age at the top of the unit
  // under it, and the base age under the lowest run, not the age of the run's first deposit: the
  // time since the unit under it (its first unit's delta, hiatus units included) belongs to the
  // run. False, with the core emptied and its last error set, when the core refuses a sample.
  bool to_core(Core& core) const;

  // Writes the record above; returns os.
  std::ostream& binary_output(std::ostream& os) const;
  // Reads a record written by binary_output. True when it was read whole and holds sound values;
  // a record without profile values gets the one-value default profile (1e30). False, with a
  // message (and the stream's fail state set), on a record cut short, a negative count, a count
  // beyond max_record_profile or max_record_units or beyond the bytes the stream still holds, a
  // facies id above 13, a visited byte other than 0 or 1, a negative or non-finite water depth, a
  // residual outside [0, 0.01] m, a non-finite elevation or a top below the bottom. The fields
  // read before a failure stay in the pillar. The slice index is recomputed.
  bool binary_input(std::istream& is, std::string& message);
  bool binary_input(std::istream& is)
  {
    std::string ignored;
    return binary_input(is, ignored);
  }

  // Deposition events, bottom first: each unit of positive thickness starts one, which also takes
  // the units just above it whose age delta is 0; for each, the brief code of its first unit, the
  // geographic (base, top) interval (m) and the age at the top of its first unit. True when the
  // pile has units.
  bool description(StringList& names, std::vector<std::pair<double, double>>& intervals,
                   std::vector<unsigned>& ages) const;
  // Facies of the unit holding the relative elevation z and the age at that unit's top; the
  // undefined facies and the top's age outside [bottom, top) or for an empty pile.
  void slice_info(double z, Facies& facies, unsigned& age) const;
  // "<brief> <age> <wd> <residual> <slice> <base> <pseudo-topography> <visited 0|1>", a newline,
  // then the units' debug text (DepositionUnitCollection::debug).
  std::string debug() const;

private:
  // water_depth past its check: stores wd and sets the attached well's wet flag.
  void store_water_depth(double wd);
  // The sampling behind get_regular and regular_description (elevations may be null).
  void sample_regular(FaciesList& facies, RealList* elevations, AgeList* ages, RealList* granulo,
                      double z0, int n, double dz, bool append) const;
  // The one sampling rule behind both forms: n samples from z on, each handed to
  // emit(z, facies, age, grain size), the cursor moved up to the unit of the last.
  template <class Emit>
  void sample_cells(RegularCursor& cursor, double& z, int n, double dz, Emit emit) const;
  // The two deposit forms: with own_granulo, every unit takes granulo's class.
  void deposit(double th, Facies f, bool own_granulo, double granulo, unsigned age,
               MassBalance* mb);
  // Pushes count codes of f as units of at most 255 codes, the first with delta; raises the top.
  void push_units(Facies const& f, unsigned count, unsigned delta);
  // The age delta (iterations) of a unit about to be pushed: beyond 255, hiatus units of f take
  // its whole multiples of 255 and the rest is returned; otherwise delta itself.
  unsigned hiatus_beyond_one_unit(unsigned delta, Facies const& f);

  // The pillar's own fields of other (not the base part, the units or the profile); no well.
  void copy_fields(DepositionSet const& other) noexcept;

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
