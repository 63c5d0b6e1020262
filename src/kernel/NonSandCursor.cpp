#include "NonSandCursor.hpp"

#include <algorithm>
#include <vector>

#include "Core.hpp"
#include "Facies.hpp"

// Σ over the samples s from the first one whose bottom lies below zt, down to the first one that
// reaches zb, of the defined non-sand ones: min(zt, top(s)) − max(zb, bottom(s)). The samples
// skipped above have bottoms at or above zt and add nothing; the plain walk from the head would
// stop among them only at one whose bottom also reaches zb, having added nothing.
double NonSandCursor::match(double zb, double zt)
{
  const double head = _core->top_elevation();
  if (head <= zb) return 0;
  // A window higher than the last one may overlap samples already passed.
  if (zt > _last_top) _first = 0;
  _last_top = zt;
  std::vector<CoreSample> const& samples = _core->samples();
  const std::size_t n = samples.size();
  while (_first < n && samples[_first].zbot() >= zt) ++_first;
  if (_first > 0 && samples[_first - 1].zbot() <= zb) return 0;
  double sum = 0;
  double top = _first == 0 ? head : samples[_first - 1].zbot();
  for (std::size_t k = _first; k < n; ++k) {
    CoreSample const& s = samples[k];
    const double bottom = s.zbot();
    const bool defined_non_sand = s.facies() != FACIES_UDF_ID && !Facies::is_sand(s.facies());
    if (defined_non_sand && bottom < zt) sum += std::min(zt, top) - std::max(zb, bottom);
    if (bottom <= zb) break;
    top = bottom;
  }
  return sum;
}
