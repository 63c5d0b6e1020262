// Read-outs and binary record of the deposit pillar.
//
// Notation: elevations z (m, relative to the pillar's reference _zref_geo unless said
// geographic), unit k (from the bottom, k = 0 ... n − 1) of thickness t_k = code × 0.01 m and age
// delta a_k; the base age is A0 = _age − Σ a_k (unsigned), the age at the top of unit k is
// A0 + Σ_{i ≤ k} a_i and the top of unit k lies at _zbot + Σ_{i ≤ k} t_i.
#include "DepositionSet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>

#include "ColumnRecord.hpp"
#include "Core.hpp"
#include "Invariant.hpp"
#include "PointsSet.hpp"
#include "RawIO.hpp"

namespace {

// A sample of a regular read-out belongs to a unit when it lies more than this below the unit's
// top (m): a sample exactly on a unit top belongs to the unit above.
constexpr double sample_tolerance = QV_EPSILON;

// Units of at most this thickness (m) count as hiatus units in the dated points.
constexpr double empty_unit = QV_EPSILON;

// Counts whose records would exceed this many bytes are checked against the bytes the stream
// still holds before they are read; smaller ones are simply read (a short stream ends them).
constexpr std::int64_t checked_record_bytes = 1 << 16;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Deposit lists and samples

unsigned DepositionSet::base_age() const
{
  unsigned deltas = 0;
  for (DepositionUnit const& u : _units) deltas += u.age_delta();
  return _age - deltas;
}

DepositsList DepositionSet::get_irregular() const
{
  DepositsList list;
  list.reserve(_units.size());
  unsigned age = base_age();
  for (DepositionUnit const& u : _units) {
    list.emplace_back(u.facies().family(), u.thickness(), age, u.facies().granulo_value());
    age += u.age_delta();
  }
  return list;
}

DepositsList DepositionSet::getDeposits() const { return get_irregular(); }

void DepositionSet::get_regular(double z0, int n, double dz, FaciesList& facies, AgeList* ages,
                                RealList* granulo, bool append) const
{
  sample_regular(facies, nullptr, ages, granulo, z0, n, dz, append);
}

void DepositionSet::regular_description(FaciesList& facies, RealList& elevations, AgeList* ages,
                                        RealList* granulo, double z0, int n, double dz,
                                        bool append) const
{
  sample_regular(facies, &elevations, ages, granulo, z0, n, dz, append);
}

// A sample at z belongs to no unit below the pile (z < bottom − 1e-6) or at or above its top
// (z ≥ top + 1e-6); otherwise to the lowest unit whose top, summed up from the bottom, lies more
// than 1e-6 above z (none when z is within 1e-6 below the highest unit top). Each unit top is
// measured from the bottom, so the tolerance never accumulates over the units; since the samples
// rise, a unit passed stays passed.
template <class Emit>
void DepositionSet::sample_cells(RegularCursor& cursor, double& z, int n, double dz,
                                 Emit emit) const
{
  const unsigned char none = static_cast<unsigned char>(UNAVAILABLE_FACIES);
  const double base = _zref_geo + _zbot;
  const double top = _zref_geo + _ztop + sample_tolerance;
  const std::size_t units = _units.size();
  auto below_unit_top = [&] {
    return cursor.passed > 0 && z < cursor.unit_top - sample_tolerance;
  };
  for (int left = n; left > 0; --left, z += dz) {
    if (z < base - sample_tolerance || !(z < top)) {
      emit(z, none, UNAVAILABLE_AGE, UNAVAILABLE_GRAIN_SIZE);
      continue;
    }
    while (!below_unit_top() && cursor.passed < units) {
      DepositionUnit const& u = _units[cursor.passed++];
      cursor.unit_top += u.thickness();
      cursor.age += u.age_delta();
    }
    if (below_unit_top()) {
      Facies const facies = _units[cursor.passed - 1].facies();
      emit(z, facies.family(), cursor.age, facies.granulo_value());
    } else {
      emit(z, none, UNAVAILABLE_AGE, UNAVAILABLE_GRAIN_SIZE);
    }
  }
}

void DepositionSet::sample_regular(FaciesList& facies, RealList* elevations, AgeList* ages,
                                   RealList* granulo, double z0, int n, double dz,
                                   bool append) const
{
  if (!append) {
    facies.clear();
    if (elevations) elevations->clear();
    if (ages) ages->clear();
    if (granulo) granulo->clear();
  }
  if (n <= 0) return;
  RegularCursor cursor = regular_cursor();
  double z = z0;
  sample_cells(cursor, z, n, dz, [&](double at, unsigned char f, unsigned age, double g) {
    facies.push_back(f);
    if (elevations) elevations->push_back(at);
    if (ages) ages->push_back(age);
    if (granulo) granulo->push_back(g);
  });
}

DepositionSet::RegularCursor DepositionSet::regular_cursor() const
{
  return RegularCursor{0, _zref_geo + _zbot, base_age()};
}

void DepositionSet::regular_cells(RegularCursor& cursor, double& z, int n, double dz,
                                  unsigned char* facies, unsigned* ages, double* granulo) const
{
  sample_cells(cursor, z, n, dz, [&](double, unsigned char f, unsigned age, double g) {
    *facies++ = f;
    if (ages != nullptr) *ages++ = age;
    if (granulo != nullptr) *granulo++ = g;
  });
}

// ---------------------------------------------------------------------------------------------
// Surfaces, thicknesses, grain sizes

void DepositionSet::age_info(unsigned age, double& z, Facies& facies) const
{
  z = _ztop + _zref_geo;
  if (age >= _age) {
    facies = _last_facies;
    return;
  }
  const double base = _zbot + _zref_geo;
  if (age == 0 || _units.empty()) {
    z = base;
    facies = Facies();
    return;
  }
  // Down from the top: t is the age of the surface on which the current unit lies.
  unsigned t = _age;
  for (std::size_t k = _units.size(); k-- > 0;) {
    z -= _units[k].thickness();
    if (k == 0) break;
    t -= _units[k].age_delta();
    if (age >= t) {
      facies = _units[k - 1].facies();  // the top unit of the surface at that age
      return;
    }
  }
  z = base;
  facies = Facies();
}

double DepositionSet::cumulative_thickness(Facies const& f, double z1, double z2) const
{
  const double lo = std::min(z1, z2);
  const double hi = std::max(z1, z2);
  if (lo == hi || hi <= _zbot || lo >= _ztop || _units.empty()) return 0;
  double sum = 0;
  double c = _zbot;
  for (DepositionUnit const& u : _units) {
    // The unit spans [c, e]; its part inside [lo, hi] counts when it has the facies id.
    const double e = c + u.thickness();
    const double m = std::min(e, hi);
    if (m > lo && u.facies() == f) sum += m - std::max(c, lo);
    if (e >= hi) break;
    c = e;
  }
  return sum;
}

DepositionSet::FaciesThicknesses DepositionSet::cumulative_thicknesses(double z1, double z2) const
{
  FaciesThicknesses sums{};
  const double lo = std::min(z1, z2);
  const double hi = std::max(z1, z2);
  if (lo == hi || hi <= _zbot || lo >= _ztop || _units.empty()) return sums;
  double c = _zbot;
  for (DepositionUnit const& u : _units) {
    // As cumulative_thickness, every unit adding its part to the sum of its own id.
    const double e = c + u.thickness();
    const double m = std::min(e, hi);
    if (m > lo) sums[u.facies().family()] += m - std::max(c, lo);
    if (e >= hi) break;
    c = e;
  }
  return sums;
}

double DepositionSet::mean_granulo(double z1, double z2) const
{
  QV_ASSERT_AT(z2 - z1 > 0., "dist > 0.", invariant_file, __LINE__);
  if (_units.empty()) return QV_UNKNOWN_REAL_VALUE;

  // K: the highest unit whose base lies at or below z2, walking down from the top.
  std::size_t k = _units.size() - 1;
  double top = _ztop;
  double base = top - _units[k].thickness();
  while (base > z2) {
    if (k == 0) return QV_UNKNOWN_REAL_VALUE;  // the whole range lies above the pile
    --k;
    top = base;
    base = top - _units[k].thickness();
  }
  // mean = Σ g_k · (overlap of unit k with [z1, z2]) / (part of [z1, z2] inside the pile).
  double total = z2 - z1;
  if (z2 > _ztop) total -= z2 - _ztop;
  auto overlap = [&]() { return std::min(z2, top) - std::max(z1, base); };
  double sum = _units[k].facies().granulo_value() * overlap();
  while (base > z1) {
    if (k == 0) {
      total -= _zbot - z1;
      break;
    }
    --k;
    top = base;
    base = top - _units[k].thickness();
    sum += _units[k].facies().granulo_value() * overlap();
  }
  return total > 0 ? sum / total : QV_UNKNOWN_REAL_VALUE;
}

// ---------------------------------------------------------------------------------------------
// Dated points and cores

bool DepositionSet::append_points(PointsSet& set, double min_gap) const
{
  double z = _ztop;
  unsigned age = _age;
  std::vector<double> values(2);
  std::size_t k = _units.size();
  while (k > 0) {
    // A group: the top remaining unit and the empty units just below it.
    --k;
    double thickness = _units[k].thickness();
    unsigned gap = _units[k].age_delta();
    while (k > 0 && _units[k - 1].thickness() <= empty_unit) {
      --k;
      thickness += _units[k].thickness();
      gap += _units[k].age_delta();
    }
    z -= thickness;
    age -= gap;
    if (gap > min_gap) {
      values[0] = age;
      values[1] = gap;
      set.add(_pos_rel.get_abscissa(), _pos_rel.get_ordinate(), z, values);
    }
  }
  return true;
}

bool DepositionSet::to_core(Core& core) const
{
  core.clear();
  core.set_top_location(_pos_geo);
  core.set_top_elevation(_ztop + _zref_geo);

  // The run being gathered, top down: facies id, class of its lowest unit, thickness (m).
  unsigned char id = 0;
  unsigned char grain = 0;
  double run = 0;
  bool open = false;
  double z = _ztop + _zref_geo;  // geographic: the base of the runs closed so far
  unsigned age = _age;           // the age at the base of the units walked so far
  auto close = [&]() {
    z -= run;
    if (run < Core::min_thickness) return true;  // too thin for a sample; lowers those below
    return core.add(id, z, age, grain, Facies::description(id).brief(), 0.0, std::string());
  };
  bool ok = true;
  for (std::size_t k = _units.size(); ok && k-- > 0;) {
    DepositionUnit const& u = _units[k];
    if (open && u.facies().family() != id) {
      ok = close();
      run = 0;
    }
    age -= u.age_delta();
    id = u.facies().family();
    grain = u.facies().granulo_class();
    run += u.thickness();
    open = true;
  }
  if (ok && open) ok = close();
  if (!ok) core.clear();
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Binary record

std::ostream& DepositionSet::binary_output(std::ostream& os) const
{
  write_raw(os, _last_facies.facies_full_id());
  write_raw(os, static_cast<std::uint32_t>(_age));
  write_raw(os, _wd);
  write_raw(os, _residual);
  write_raw(os, _erod_slice);
  write_raw(os, _erod_base);
  write_raw(os, static_cast<std::int32_t>(_erod.size()));
  for (double e : _erod) write_raw(os, e);
  write_raw(os, _pseudo_topo);
  write_raw(os, static_cast<unsigned char>(_visited ? 1 : 0));
  return DepositionUnitCollection::binary_output(os);
}

bool DepositionSet::binary_input(std::istream& is, std::string& message)
{
  message.clear();
  const char* const prefix = "Pillar record: ";
  auto refuse = [&](auto const&... parts) { return refuse_record(is, message, prefix, parts...); };
  auto cut_short = [&](char const* where) { return refuse("cut short in its ", where); };
  auto count_ok = [&](std::int32_t count, std::int32_t limit, int size, char const* what) {
    return record_count_ok(is, message, prefix, count, limit, size, what, checked_record_bytes);
  };

  unsigned char full_id = 0;
  std::uint32_t age = 0;
  std::int32_t m = 0;
  if (!read_raw(is, full_id) || !read_raw(is, age) || !read_raw(is, _wd) ||
      !read_raw(is, _residual) || !read_raw(is, _erod_slice) || !read_raw(is, _erod_base) ||
      !read_raw(is, m))
    return cut_short("header");
  _last_facies.facies_full_id(full_id);
  _age = age;
  if (_last_facies.family() > FACIES_MAX_ID)
    return refuse("last facies id ", int(_last_facies.family()), " above ", FACIES_MAX_ID);
  if (!(_wd >= 0 && std::isfinite(_wd))) return refuse("water depth ", _wd, " is not a depth");
  if (!(_residual >= 0 && _residual <= DepositionUnit::_thratio))
    return refuse("residual ", _residual, " outside [0, ", DepositionUnit::_thratio, "] m");

  if (!count_ok(m, max_record_profile, sizeof(double), "erodibility values")) return false;
  _erod.clear();
  for (std::int32_t k = 0; k < m; ++k) {
    double e = 0;
    if (!read_raw(is, e)) return cut_short("erodibility profile");
    _erod.push_back(e);
  }
  // The writer never leaves the profile empty; the slice index needs one value to point at.
  if (_erod.empty()) _erod.assign(1, QV_UNKNOWN_REAL_VALUE);

  unsigned char visited = 0;
  if (!read_raw(is, _pseudo_topo) || !read_raw(is, visited)) return cut_short("header");
  if (visited > 1) return refuse("visited flag ", int(visited), " is neither 0 nor 1");
  _visited = visited == 1;

  // The unit collection: reference, bottom, top, count, units; the units read whole are kept, up
  // to a refused one. Room is reserved ahead for as many units as a checked record has bytes.
  const ColumnRecordRules column_rules = {prefix, "elevations", "deposition units", true,
                                          max_record_units, checked_record_bytes,
                                          checked_record_bytes};
  const auto sound = [&](DepositionUnit const& unit, std::int32_t) {
    if (unit.facies().family() > FACIES_MAX_ID)
      return refuse("unit facies id ", int(unit.facies().family()), " above ", FACIES_MAX_ID);
    return true;
  };
  if (!read_column_record(is, message, column_rules, *this, _units, sound)) return false;
  update_erodibility();
  return !is.fail();
}

// ---------------------------------------------------------------------------------------------
// Diagnostics (nothing in the simulation calls them)

bool DepositionSet::description(StringList& names,
                                std::vector<std::pair<double, double>>& intervals,
                                std::vector<unsigned>& ages) const
{
  names.clear();
  intervals.clear();
  ages.clear();
  unsigned age = base_age();
  double z = _zbot + _zref_geo;  // geographic base of the current unit
  std::size_t k = 0;
  while (k < _units.size()) {
    DepositionUnit const& first = _units[k];
    age += first.age_delta();
    if (first.thick_code() == 0) {  // no event of its own; its age counts
      ++k;
      continue;
    }
    const double base = z;
    z += first.thickness();
    // The event takes the units just above whose age delta is 0.
    for (++k; k < _units.size() && _units[k].age_delta() == 0; ++k) z += _units[k].thickness();
    names.push_back(first.facies().description().brief());
    intervals.emplace_back(base, z);
    ages.push_back(age);
  }
  return !_units.empty();
}

void DepositionSet::slice_info(double z, Facies& facies, unsigned& age) const
{
  facies = Facies();
  age = _age;
  if (!(z >= _zbot && z < _ztop) || _units.empty()) return;
  double top = _zbot;
  unsigned top_age = base_age();
  for (DepositionUnit const& u : _units) {
    const double base = top;
    top += u.thickness();
    top_age += u.age_delta();
    if (z >= base && z < top) {
      facies = u.facies();
      age = top_age;
      return;
    }
  }
}

std::string DepositionSet::debug() const
{
  std::ostringstream os;
  os << _last_facies.description().brief() << " " << _age << " " << _wd << " " << _residual << " "
     << _erod_slice << " " << _erod_base << " " << _pseudo_topo << " " << (_visited ? 1 : 0)
     << "\n"
     << DepositionUnitCollection::debug();
  return os.str();
}
