// Notation: elevations z (m, relative to the pillar's reference, up positive), thicknesses th
// (m, ≥ 0), codes (whole centimetres: a unit of code k is k × R thick, R = _thratio = 0.01 m),
// ages (iterations). T = max_code = 255 is both the largest code and the largest age delta of
// one unit.
#include "DepositionSet.hpp"

#include <algorithm>
#include <cmath>

#include "Invariant.hpp"
#include "MassBalance.hpp"
#include "QvMath.hpp"
#include "Well.hpp"

namespace {

constexpr double R = DepositionUnit::_thratio;
constexpr unsigned max_code = DepositionUnit::_maxstut;
static_assert(DepositionUnit::_maxstut == DepositionUnit::_maxagut,
              "hiatus units and unit splits share one limit");

// Pieces of the deposit being laid, reused from one deposit to the next so that deposition
// allocates nothing once warm. They are consumed before the well is told, so a deposit started
// from inside the well's report could not disturb them.
DepositParts& parts_buffer()
{
  thread_local DepositParts parts;
  parts.clear();
  return parts;
}

}  // namespace

DepositionSet::DepositionSet()
    : DepositionUnitCollection(0), _last_facies(), _age(0), _visited(false), _wd(0),
      _erod(1, QV_UNKNOWN_REAL_VALUE), _erod_index(0), _erod_slice(QV_UNKNOWN_REAL_VALUE),
      _erod_base(0), _well(nullptr), _pseudo_topo(0), _residual(0), _tecto_rate(0)
{
}

void DepositionSet::resetFrom(DepositionSet const& other)
{
  DepositionUnitCollection::operator=(other);
  if (this != &other) _erod = other._erod;
  copy_fields(other);
}

void DepositionSet::take_from(DepositionSet& kept) noexcept
{
  VCollection::operator=(kept);
  _units.swap(kept._units);
  _erod.swap(kept._erod);
  copy_fields(kept);
}

void DepositionSet::copy_fields(DepositionSet const& other) noexcept
{
  _last_facies = other._last_facies;
  _age = other._age;
  _visited = other._visited;
  _wd = other._wd;
  _erod_index = other._erod_index;
  _erod_slice = other._erod_slice;
  _erod_base = other._erod_base;
  _well = nullptr;
  _pseudo_topo = other._pseudo_topo;
  _residual = other._residual;
  _tecto_rate = other._tecto_rate;
}

void DepositionSet::set_zul_rel(double z)
{
  VCollection::set_zul_rel(z);
  if (_well) _well->set_zul_rel(z);
}

void DepositionSet::set_zul_geo(double z)
{
  VCollection::set_zul_geo(z);
  if (_well) _well->set_zul_geo(z);  // the well subtracts its own reference
}

void DepositionSet::set_zref_geo(double z)
{
  VCollection::set_zref_geo(z);
  if (_well) _well->set_zref_geo(z);
}

void DepositionSet::store_water_depth(double wd)
{
  _wd = wd;
  if (_well) _well->wet(wd != 0);
}

// ---------------------------------------------------------------------------------------------
// Deposition

void DepositionSet::deposit_thickness(double th, Facies f, unsigned age, MassBalance* mb)
{
  deposit(th, f, false, 0.0, age, mb);
}

void DepositionSet::deposit_thickness(double th, Facies f, double granulo, unsigned age,
                                      MassBalance* mb)
{
  deposit(th, f, true, granulo, age, mb);
}

void DepositionSet::deposit_up_to(double z, Facies f, unsigned age, MassBalance* mb)
{
  deposit_thickness(z - _ztop, f, age, mb);
}

void DepositionSet::deposit_up_to(double z, Facies f, double granulo, unsigned age,
                                  MassBalance* mb)
{
  deposit_thickness(z - _ztop, f, granulo, age, mb);
}

void DepositionSet::deposit(double th, Facies f, bool own_granulo, double granulo, unsigned age,
                            MassBalance* mb)
{
  if (!(th > 0)) return;  // nothing to lay (NaN included)
  QV_ASSERT_IN(th <= max_step, invariant_file);
  QV_ASSERT_IN(mb != nullptr, invariant_file);

  // Carried thickness a = th + residual when the facies id goes on, th otherwise; it makes
  // n = ⌊a / R⌋ whole centimetres (within QV_EPSILON) and leaves a − n·R below one centimetre.
  const double a = (f == _last_facies) ? th + _residual : th;
  const double whole = qv_whole_steps(a, R);  // ≤ (max_step + R) / R: fits unsigned
  const double rest = std::max(0.0, a - whole * R);
  if (!(whole >= 1)) {
    _residual = rest;  // only the residual grows: no age test, no booking, no well
    return;
  }
  QV_ASSERT_AT(age >= _age, "a >= _age", invariant_file, __LINE__);
  QV_ASSERT_IN(age - _age <= max_span, invariant_file);
  const unsigned n = static_cast<unsigned>(whole);
  _residual = rest;

  // The first unit carries the time since the top.
  unsigned delta = hiatus_beyond_one_unit(age - _age, f);
  _age = age;

  // Only what becomes units is booked, n·R: the residual carried in was not booked when it was
  // deposited and the one carried out is booked when a later deposit lays it.
  DepositParts& parts = parts_buffer();
  mb->deposited_accounts(n * R, f, parts);
  QV_ASSERT_IN(!parts.empty(), invariant_file);

  // Pieces lowest first. Their codes are cut from the running sum of their thicknesses, so that
  // they add up to n exactly whatever the pieces' fractions of a centimetre; every piece lays at
  // least one unit (of code 0 when its share rounds to nothing).
  double running = 0;
  unsigned laid = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    running += parts[k].second;
    unsigned upto = n;
    if (k + 1 < parts.size()) {
      // Clamped to [0, n] before the conversion; a share that is not a number cuts nothing.
      const double cut = qv_whole_steps(running, R);
      upto = !(cut > 0) ? 0u : (cut > n ? n : static_cast<unsigned>(cut));
    }
    const unsigned count = upto > laid ? upto - laid : 0;
    laid += count;
    f.granulo(own_granulo ? granulo : parts[k].first);
    push_units(f, count, delta);
    delta = 0;
  }
  _last_facies = f;

  if (_well) _well->deposit(_last_facies, a, _ztop - a, _wd, *this);
  update_erodibility();
}

bool DepositionSet::deposit_fits(double th, Facies f, unsigned age) const
{
  if (!(th > 0)) return true;  // nothing laid (NaN included)
  if (!(th <= max_step)) return false;
  if (age <= _age || age - _age <= max_span) return true;
  // A late deposit is refused only when it makes units, as deposit tests its age.
  const double a = (f == _last_facies) ? th + _residual : th;
  return !(qv_whole_steps(a, R) >= 1);
}

std::size_t DepositionSet::units_bound(double th, Facies f, unsigned age) const
{
  if (!(th > 0) || !(th <= max_step)) return 0;
  const double a = (f == _last_facies) ? th + _residual : th;
  const double whole = qv_whole_steps(a, R);  // ≤ (max_step + R) / R
  if (!(whole >= 1)) return 0;
  const std::size_t hiatus = age > _age ? (age - _age) / max_code : 0;
  return hiatus + static_cast<std::size_t>(whole) / max_code + max_deposit_pieces;
}

void DepositionSet::push_units(Facies const& f, unsigned count, unsigned delta)
{
  _ztop += count * R;
  while (count > max_code) {
    _units.emplace_back(f, static_cast<unsigned char>(max_code),
                        static_cast<unsigned char>(delta));
    delta = 0;
    count -= max_code;
  }
  _units.emplace_back(f, static_cast<unsigned char>(count), static_cast<unsigned char>(delta));
}

void DepositionSet::stack_hiatus(unsigned t, Facies const& f)
{
  QV_ASSERT_AT(t % max_code == 0, "t%T == 0", invariant_file, __LINE__);
  _units.insert(_units.end(), t / max_code,
                DepositionUnit(f, 0, static_cast<unsigned char>(max_code)));
}

unsigned DepositionSet::hiatus_beyond_one_unit(unsigned delta, Facies const& f)
{
  // Beyond T iterations, hiatus units of code 0 and delta T carry the whole multiples of T; a
  // delta of exactly T stays whole on the unit above.
  if (delta <= max_code) return delta;
  stack_hiatus(delta - delta % max_code, f);
  return delta % max_code;
}

// ---------------------------------------------------------------------------------------------
// Erosion

void DepositionSet::erode_thickness(double th, MassBalance* mb)
{
  if (!(th >= 0)) return;  // negative or NaN: nothing
  QV_ASSERT_IN(th <= max_step, invariant_file);
  double n = qv_whole_steps(th, R);  // whole centimetres; less than one is not eroded
  if (n > 0 && !_units.empty()) QV_ASSERT_IN(mb != nullptr, invariant_file);

  while (n > 0 && !_units.empty()) {
    DepositionUnit& top = _units.back();
    const unsigned code = top.thick_code();
    if (n < code) {
      // Part of the top unit: it keeps its age delta, the pillar its age.
      mb->eroded_accounts(n * R, top.facies());
      top.thick_code(static_cast<unsigned char>(code - static_cast<unsigned>(n)));
      _ztop -= n * R;
      n = 0;
    } else {
      // The whole unit (a hiatus unit too): the top becomes the surface below it, so the age
      // goes back by its delta.
      QV_ASSERT_AT(top.age_delta() <= _age, "du.age_delta() <= _age", invariant_file, __LINE__);
      mb->eroded_accounts(code * R, top.facies());
      _age -= top.age_delta();
      n -= code;
      _ztop -= code * R;
      _units.pop_back();
    }
  }
  // Beyond the pile the erosion cuts into the ground below it.
  _ztop -= n * R;
  _last_facies = _units.empty() ? Facies() : _units.back().facies();
  if (_ztop < _zbot) _zbot = _ztop;
  if (_well) _well->erode_down_to(_ztop, _wd, *this);
  _residual = 0;
  update_erodibility();
}

void DepositionSet::erode_down_to(double z, MassBalance* mb) { erode_thickness(_ztop - z, mb); }

void DepositionSet::erode_thickness_from_bottom(double th)
{
  if (!(th >= 0)) return;  // negative or NaN: nothing
  QV_ASSERT_IN(th <= max_step, invariant_file);
  double n = qv_whole_steps(th, R);

  // Units wholly removed are erased at once at the end, keeping the shift of the pile to one.
  std::size_t removed = 0;
  while (n > 0 && removed < _units.size()) {
    DepositionUnit& bottom = _units[removed];
    const unsigned code = bottom.thick_code();
    if (n < code) {
      bottom.thick_code(static_cast<unsigned char>(code - static_cast<unsigned>(n)));
      _zbot += n * R;
      n = 0;
    } else {
      _zbot += code * R;
      n -= code;
      ++removed;
    }
  }
  _units.erase(_units.begin(), _units.begin() + static_cast<std::ptrdiff_t>(removed));
  _zbot += n * R;
  _last_facies = _units.empty() ? Facies() : _units.back().facies();
  if (_zbot > _ztop) {
    // Past the top: the residual lying on the old top is cut by the overshoot.
    const double overshoot = _zbot - _ztop;
    _residual = (overshoot < _residual) ? _residual - overshoot : 0;
    _ztop = _zbot;
  }
  if (_well) _well->erode_up_to(_zbot, _wd);
  update_erodibility();
}

void DepositionSet::erode_up_to(double z) { erode_thickness_from_bottom(z - _zbot); }

// ---------------------------------------------------------------------------------------------
// Profile, facies, tectonics

void DepositionSet::update_erodibility()
{
  const int m = static_cast<int>(_erod.size());
  if (m == 0) {
    _erod_index = 0;
    return;
  }
  // i = ⌊(top − base) / slice⌋, clamped to the profile; NaN and negative give slice 0.
  const double i = std::floor((_ztop - _erod_base) / _erod_slice);
  if (!(i > 0)) _erod_index = 0;
  else if (i >= m - 1) _erod_index = m - 1;
  else _erod_index = static_cast<int>(i);
}

void DepositionSet::erodibility_profile(std::vector<double> const& erod, double slice,
                                        double base)
{
  _erod = erod;
  _erod_slice = slice;
  _erod_base = base;
  update_erodibility();
}

double DepositionSet::erodibility() const
{
  return _erod.empty() ? QV_UNKNOWN_REAL_VALUE : _erod[static_cast<std::size_t>(_erod_index)];
}

void DepositionSet::replace_facies(Facies const& f)
{
  if (_units.empty()) return;
  const double d = _ztop - _zbot;
  // A sound pile is exactly as thick as its units' codes. One left otherwise by a refused record
  // (a damaged top) is refused here rather than rebuilt into an unbounded run of units.
  double codes = 0;
  for (DepositionUnit const& u : _units) codes += u.thick_code();
  QV_ASSERT_IN(qv_whole_steps(d, R) <= codes, invariant_file);
  _units.clear();
  // The total age goes on hiatus units and the first unit; the thickness on units of at most T.
  unsigned delta = hiatus_beyond_one_unit(_age, f);
  double k = qv_whole_steps(d, R);
  while (k > 0) {
    const unsigned code = k > max_code ? max_code : static_cast<unsigned>(k);
    _units.emplace_back(f, static_cast<unsigned char>(code), static_cast<unsigned char>(delta));
    k -= max_code;
    delta = 0;
  }
}

void DepositionSet::apply_tecto(unsigned const& n)
{
  _zbot += n * _tecto_rate;
  _ztop += n * _tecto_rate;
}
