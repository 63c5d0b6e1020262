// The domain's surfaces over the extended grid: the true topography, the pseudo-topography and
// the erodibility read at any node, inside the grid or in its margins, the border elevations that
// bound the extrapolation, and the randomised pseudo-topography that new courses follow.
//
// Notation: v(a, b) the value at grid node (a, b) (true topography: top, plus water depth when
// asked; pseudo-topography: the stored value; erodibility: the current coefficient); (i, j) the
// node asked, (i', j') its fold into the grid (margin_idx), ib and jb the border column and row on
// its side; mx, my the margins (cells, clamped to [1, n − 1]); zmin, zmax the border elevations
// of the kind read; clamp(x) = min(max(x, zmin), zmax). Elevations in m relative to zref.
#include "Domain.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

#include "Invariant.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

namespace {

// Half-width of the noise added to every node of the pseudo-topography (m): far below any
// elevation difference that matters, it only breaks the ties of flat ground so that a steepest
// path never meets two equal neighbours.
constexpr double pseudo_noise = 1e-05;

// The squared fading weight (d / m)² of a node d cells from the border in a band of m cells.
double fading(double d, int m)
{
  const double q = d / m;
  return q * q;
}

}  // namespace

double Domain::node_topo(bool topo, bool with_water, int a, int b) const
{
  DepositionSet const& pillar = getObject(a, b);
  if (!topo) return pillar.pseudo_topo();
  return with_water ? pillar._ztop + pillar.water_depth() : pillar._ztop;
}

// Outside the grid (at most four pillar reads):
//   along y (j outside): wy = (dj / my)², dj the distance of j' from the row jb;
//     P = clamp(wy·v(i', jb) + (1 − wy)·v(i', j')), then, mirrored, P = clamp(2·v(i', jb) − P);
//   along x (i outside): B = v(ib, j'), blended the same way towards v(ib, jb) without clamping
//     when j is outside too; wx = (di / mx)²; P = clamp(wx·B + (1 − wx)·P), then, mirrored,
//     P = clamp(2·B − P).
// A position up to one margin out is the point reflection of the inner surface about the border
// value, faded towards that value, which it reaches at the margin's outer edge.
template <class Value, class Clamp>
double Domain::extrapolate(Value value, Clamp clamp, int i, int j, int mx, int my) const
{
  int fi = i;
  int fj = j;
  const bool mirrored_x = margin_idx(_nx, fi, mx);
  const bool mirrored_y = margin_idx(_ny, fj, my);
  const bool out_y = j < 0 || j >= _ny;
  const int jb = j < 0 ? 0 : _ny - 1;
  const double wy = out_y ? fading(j < 0 ? fj : _ny - 1 - fj, my) : 0.0;

  double p = value(fi, fj);
  if (out_y) {
    const double border = value(fi, jb);
    p = clamp(wy * border + (1 - wy) * p);
    if (mirrored_y) p = clamp(2 * border - p);
  }
  if (i >= 0 && i < _nx) return p;

  const int ib = i < 0 ? 0 : _nx - 1;
  double b = value(ib, fj);
  if (out_y) {
    const double corner = value(ib, jb);
    b = wy * corner + (1 - wy) * b;
    if (mirrored_y) b = 2 * corner - b;
  }
  const double wx = fading(i < 0 ? fi : _nx - 1 - fi, mx);
  p = clamp(wx * b + (1 - wx) * p);
  if (mirrored_x) p = clamp(2 * b - p);
  return p;
}

// Inside the grid the value; outside, the shared extrapolation clamped to the border elevations.
template <class Value>
double Domain::surface_extrapolated(Value value, double zmin, double zmax, int i, int j, int mx,
                                    int my) const
{
  if (i >= 0 && i < _nx && j >= 0 && j < _ny) return value(i, j);
  if (zmin == QV_MAX_REAL_VALUE || zmax == QV_MIN_REAL_VALUE) refuse_extrapolation();
  return extrapolate(value, [zmin, zmax](double x) { return std::min(std::max(x, zmin), zmax); },
                     i, j, mx, my);
}

double Domain::get_topo_extrapolated(bool topo, bool with_water, int i, int j, int mx, int my,
                                     bool detrend) const
{
  if (mx == QV_UNKNOWN_INT_VALUE) mx = _margin_x;
  if (my == QV_UNKNOWN_INT_VALUE) my = _margin_y;
  const bool detrended = !topo && detrend;

  // The bounds of the true topography are those with water, whatever with_water says.
  const std::size_t kind = topo ? 0 : 1;
  const double p =
      surface_extrapolated([&](int a, int b) { return node_topo(topo, with_water, a, b); },
                           _zmin_border[kind], _zmax_border[kind], i, j, mx, my);
  // Detrended: z − i·dx·slope_x − j·dy·slope_y, with the node asked, not its fold.
  if (detrended) return p - i * _dx * _slope_x - j * _dy * _slope_y;
  return p;
}

double Domain::get_erodibility_extrapolated(int i, int j) const
{
  if (i >= 0 && i < _nx && j >= 0 && j < _ny) return getObject(i, j).erodibility();
  const double p = extrapolate([this](int a, int b) { return getObject(a, b).erodibility(); },
                               [](double x) { return x; }, i, j, _margin_x, _margin_y);
  // A mirrored extrapolation can fall below 0; no ground is less than unerodible.
  return std::max(p, 0.0);
}

double Domain::get_topo_neigh_dry(int i, int j) const
{
  // The neighbours on the grid, written so that i ± 1 cannot overflow.
  const int a0 = i > 0 ? i - 1 : 0;
  const int a1 = i < _nx - 1 ? i + 1 : _nx - 1;
  const int b0 = j > 0 ? j - 1 : 0;
  const int b1 = j < _ny - 1 ? j + 1 : _ny - 1;
  bool found = false;
  double highest = 0;
  for (int a = a0; a <= a1; ++a) {
    for (int b = b0; b <= b1; ++b) {
      if (a == i && b == j) continue;
      if (getObject(a, b).water_depth() != 0) continue;
      const double z = get_topo_extrapolated(true, true, a, b, _margin_x, _margin_y, true);
      if (!found || z > highest) highest = z;
      found = true;
    }
  }
  if (found) return highest;
  return get_topo_extrapolated(true, true, i, j, _margin_x, _margin_y, true);
}

// Up the column i = 0, along the row j = ny − 1, down the column i = nx − 1, back along the row
// j = 0.
template <class Visit>
void Domain::walk_border(Visit visit) const
{
  for (int j = 0; j < _ny; ++j) visit(getObject(0, j));
  for (int i = 0; i < _nx; ++i) visit(getObject(i, _ny - 1));
  for (int j = _ny - 1; j >= 0; --j) visit(getObject(_nx - 1, j));
  for (int i = _nx - 1; i >= 0; --i) visit(getObject(i, 0));
}

template <class Value>
std::pair<double, double> Domain::border_extremes(Value value) const
{
  std::pair<double, double> extremes(QV_MAX_REAL_VALUE, QV_MIN_REAL_VALUE);
  walk_border([&](DepositionSet const& pillar) {
    const double v = value(pillar);
    extremes.first = std::min(extremes.first, v);
    extremes.second = std::max(extremes.second, v);
  });
  return extremes;
}

void Domain::compute_border_zmin()
{
  _zmin_border = {QV_MAX_REAL_VALUE, QV_MAX_REAL_VALUE};
  walk_border([this](DepositionSet const& pillar) {
    _zmin_border[0] = std::min(_zmin_border[0], pillar._ztop + pillar.water_depth());
    _zmin_border[1] = std::min(_zmin_border[1], pillar.pseudo_topo());
  });
}

void Domain::compute_border_zmax()
{
  _zmax_border = {QV_MIN_REAL_VALUE, QV_MIN_REAL_VALUE};
  walk_border([this](DepositionSet const& pillar) {
    _zmax_border[0] = std::max(_zmax_border[0], pillar._ztop + pillar.water_depth());
    _zmax_border[1] = std::max(_zmax_border[1], pillar.pseudo_topo());
  });
}

// Pseudo-topography of a pillar, before the shift:
//   z* = (z + n) − (W + e·(1 + r) / e_max)·A
// z = top + water depth; n the noise; W = Σ_k w_k·c_k, w_k = 1 + a draw the weight of well k and
// c_k its avulsion correction at the pillar (positive draws a course towards the well, negative
// pushes it away); e the pillar's erodibility, so that erodible ground lies lower and draws the
// courses; A = max(amplitude, top range). Then every z* is lowered by max z* − max top.
template <class Put, class Get>
void Domain::pseudo_pass(double amplitude, DistributionGenerator& uniform, SeedGenerator* seeds,
                         Put put, Get get) const
{
  // Grid order is the order of the cells (i fastest): the walks run over the cells directly.
  DepositionSet const* const cells = _first_element;
  const std::size_t count = static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny);

  _pseudo_wells.clear();
  double lowest_top = QV_MAX_REAL_VALUE;
  double highest_top = QV_MIN_REAL_VALUE;
  for (std::size_t k = 0; k < count; ++k) {
    DepositionSet const& pillar = cells[k];
    lowest_top = std::min(lowest_top, pillar._ztop);
    highest_top = std::max(highest_top, pillar._ztop);
    if (pillar.well() != nullptr) _pseudo_wells.push_back({pillar.well(), 1 + uniform()});
  }

  UniformDistributionGenerator noise(seeds, -pseudo_noise, pseudo_noise);
  const double r = uniform();
  const double erod_factor = 1 + r;
  amplitude = std::max(amplitude, highest_top - lowest_top);
  // Without any erodible ground (an all-zero map) the erodibility term would be 0 / 0: it is 0.
  const bool erodible = _erod_max > 0;

  double highest_pseudo = QV_MIN_REAL_VALUE;
  for (std::size_t k = 0; k < count; ++k) {
    DepositionSet const& pillar = cells[k];
    const double z = pillar._ztop + pillar.water_depth();
    const Point3D at(pillar._pos_rel, 0);
    double w = 0;
    for (WeightedWell const& ww : _pseudo_wells)
      w += ww.weight * ww.well->correct_avl(at, nullptr, nullptr, nullptr);
    const double n = noise();
    const double erosion = erodible ? pillar.erodibility() * erod_factor / _erod_max : 0.0;
    const double pseudo = (z + n) - (w + erosion) * amplitude;
    put(k, pseudo);
    highest_pseudo = std::max(highest_pseudo, pseudo);
  }

  const double shift = highest_pseudo - highest_top;
  for (std::size_t k = 0; k < count; ++k) put(k, get(k) - shift);
}

void Domain::compute_pseudo_topo(double amplitude, UniformDistributionGenerator* uniform)
{
  QV_ASSERT_IN(uniform != NULL, invariant_file);
  DepositionSet* const cells = _first_element;
  pseudo_pass(
      amplitude, *uniform, _seeds, [cells](std::size_t k, double v) { cells[k].pseudo_topo(v); },
      [cells](std::size_t k) { return cells[k].pseudo_topo(); });
  compute_border_zmin();
  compute_border_zmax();
}

void Domain::pseudo_topography(double amplitude, DistributionGenerator& uniform,
                               SeedGenerator* seeds, PseudoTopography& out) const
{
  std::vector<double>& values = out.values;
  values.assign(static_cast<std::size_t>(_nx) * static_cast<std::size_t>(_ny), 0.0);
  pseudo_pass(
      amplitude, uniform, seeds, [&values](std::size_t k, double v) { values[k] = v; },
      [&values](std::size_t k) { return values[k]; });
  // The border elevations of compute_border_zmin and compute_border_zmax, the same walk.
  DepositionSet const* const cells = _first_element;
  std::tie(out.zmin_border, out.zmax_border) = border_extremes([&](DepositionSet const& pillar) {
    return values[static_cast<std::size_t>(&pillar - cells)];
  });
}

double Domain::pseudo_topo_extrapolated(PseudoTopography const& p, int i, int j) const
{
  const double z =
      surface_extrapolated([&](int a, int b) { return p.values[cell_of(a, b)]; }, p.zmin_border,
                           p.zmax_border, i, j, _margin_x, _margin_y);
  // Detrended with the node asked, as get_topo_extrapolated.
  return z - i * _dx * _slope_x - j * _dy * _slope_y;
}

std::pair<double, double> Domain::true_topo_border() const
{
  if (_zmin_border[0] != QV_MAX_REAL_VALUE && _zmax_border[0] != QV_MIN_REAL_VALUE)
    return {_zmin_border[0], _zmax_border[0]};
  // Not computed yet: the ring as it stands, kept apart.
  return border_extremes(
      [](DepositionSet const& pillar) { return pillar._ztop + pillar.water_depth(); });
}

double Domain::true_topo_extrapolated(std::pair<double, double> const& border, int i, int j) const
{
  return surface_extrapolated([&](int a, int b) { return node_topo(true, true, a, b); },
                              border.first, border.second, i, j, _margin_x, _margin_y);
}
