// VerticalProportionCurve: facies proportions by elevation slice over a list of cores.
//
// Notation (elevations in m, geographic):
//   dz      slice thickness (_max − _min) / _nl; slice k spans [l, u], u = l + dz, the bounds
//           accumulated from _min by repeated addition
//   b, t    bottom and top of the current sample: its bottom elevation, and the bottom of the
//           sample above it (the core's head for the uppermost one)
//   w       weight of the current sample: height / (t − b); 0 when t − b ≤ 0
#include "VerticalProportionCurve.hpp"

#include <algorithm>
#include <vector>

#include "Facies.hpp"

namespace {

// One sample of a core walked from the bottom up: index i (0 = the top one), b, t and w.
struct Walk {
  std::vector<CoreSample> const& samples;
  double head;
  std::size_t i;
  double b = 0, t = 0, w = 0;

  explicit Walk(Core const& core) : samples(core.samples()), head(core.top_elevation()), i(0)
  {
    at(samples.size() - 1);
  }
  void at(std::size_t k)
  {
    i = k;
    b = samples[i].zbot();
    t = i == 0 ? head : samples[i - 1].zbot();
    // A sample without elevation extent cannot spread its thickness over any slice.
    w = t - b > 0 ? samples[i].height() / (t - b) : 0.0;
  }
  bool has_above() const { return i > 0; }
  void up() { at(i - 1); }
  CoreSample const& sample() const { return samples[i]; }
};

}  // namespace

void VerticalProportionCurve::compute(CoreList const& cl)
{
  check_level_stores("src/kernel/VerticalProportionCurve.cpp", __LINE__);
  const double dz = level_thickness();
  for (Core const& core : cl)
    if (!add_core(core, dz)) return;
  normalize_by_dz(cl);
}

void VerticalProportionCurve::unavailable_from(int k, double dz)
{
  for (; k < _nl; ++k) _punavailable[idx(k)] += dz;
}

bool VerticalProportionCurve::add_core(Core const& core, double dz)
{
  // No sample: the core says nothing about any slice.
  if (core.samples().empty()) {
    unavailable_from(0, dz);
    return true;
  }
  Walk s(core);
  // Samples that end at or below the range add nothing; skip them, moving up.
  while (s.t <= _min && s.has_above()) s.up();
  // The whole core lies at or below the range: as uninformative as an empty core.
  if (s.t <= _min) {
    unavailable_from(0, dz);
    return true;
  }

  // Slices wholly below the lowest sample in reach, then the part of slice k below it.
  double u = _min + dz;
  int k = 0;
  while (s.b > u && k < _nl) {
    _punavailable[idx(k)] += dz;
    u += dz;
    ++k;
  }
  double l = u - dz;
  if (s.b > l && k < _nl) _punavailable[idx(k)] += (s.b - l) * s.w;

  // Each sample fills the slices it covers: a whole slice (dz·w) when it starts below the slice,
  // else (u − b)·w; the slice where it ends gets (t − max(l, b))·w, and the sample above follows.
  bool walking = true;
  while (k < _nl && walking) {
    const bool sand = Facies::is_sand(s.sample().facies());
    // The sample's column, looked up once for all the slices it fills.
    const int column = find(s.sample().attribute());
    while (s.t >= u && k < _nl) {
      const double x = s.b < l ? dz : u - s.b;
      add_value(column, sand, k, x * s.w);
      l = u;
      u += dz;
      ++k;
    }
    if (k < _nl) {
      add_value(column, sand, k, (s.t - std::max(l, s.b)) * s.w);
      if (s.has_above()) {
        s.up();
      } else {
        walking = false;
      }
    }
  }
  // Above the core's top: the rest of its slice (with the uppermost sample's weight) and every
  // slice above.
  if (k < _nl) {
    _punavailable[idx(k)] += (u - s.t) * s.w;
    unavailable_from(k + 1, dz);
  }
  return progress(1);
}
