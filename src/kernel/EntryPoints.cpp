// Candidate entry nodes of a new channel course: listing them on the upstream side, weighting
// them by the pseudo-topography and drawing them without repeat.
//
// Notation: nx, ny node counts; mx, my margins (cells); c, s the cosine and sine of the relative
// flow direction; ε = QV_EPSILON; v the pseudo-topography of a candidate (m, relative); x the
// channel depth of the course (m); w a weight (m); W the total weight.
#include "EntryPoints.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Domain.hpp"
#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

// Share of the channel depth (per cent as a fraction) that even the highest candidate weighs:
// no candidate ever weighs 0.
constexpr double depth_floor = 0.01;

}  // namespace

EntryPoints::EntryPoints() : _total(0) {}

void EntryPoints::add(int i, int j)
{
  PairTopoIndex candidate;
  candidate.i = i;
  candidate.j = j;
  _candidates.push_back(candidate);
}

void EntryPoints::calculate(Domain const& domain, bool /*flag*/)
{
  clear();
  // Without margins there is no upstream side to list: the list stays empty.
  if (domain.margins_set()) {
    const int mx = domain.margin_x();
    const int my = domain.margin_y();
    const int first_i = -mx;
    const int last_i = domain.getNbNodeX() + mx - 1;
    const int first_j = -my;
    const int last_j = domain.getNbNodeY() + my - 1;
    const double c = domain.cos_flow();
    const double s = domain.sin_flow();
    const bool no_c = std::fabs(c) < QV_EPSILON;
    const bool no_s = std::fabs(s) < QV_EPSILON;
    auto add_row = [this, first_i, last_i](int j) {
      for (int i = first_i; i <= last_i; ++i) add(i, j);
    };
    auto add_column = [this, first_j, last_j](int i) {
      for (int j = first_j; j <= last_j; ++j) add(i, j);
    };

    // The main face: the upstream side across the dominant flow component (ties go to y).
    const bool along_y = no_c || (!no_s && std::fabs(s) >= std::fabs(c));
    const int row = (no_c ? s >= 0 : s > 0) ? first_j : last_j;
    const int column = c > 0 ? first_i : last_i;
    if (along_y)
      add_row(row);
    else
      add_column(column);

    // The secondary face, sampled at one node in r, r = round(max(|c|, |s|) / min(|c|, |s|)):
    // the nodes k = r + 1, 2r + 1, … of the walk from the side's low end.
    if (!no_c && !no_s) {
      const double r = qv_round(std::max(std::fabs(c), std::fabs(s)) /
                                std::min(std::fabs(c), std::fabs(s)));
      const int length = along_y ? last_j - first_j + 1 : last_i - first_i + 1;
      double threshold = r;
      int added = 0;
      for (int k = 0; k < length; ++k) {
        if (!(k > threshold)) continue;
        if (along_y)
          add(column, first_j + k);
        else
          add(first_i + k, row);
        ++added;
        threshold = (added + 1) * r;
      }
    }
  }
  QV_ASSERT_IN(!empty(), "src/kernel/EntryPoints.cpp");
}

// w = (max v + x·0.01) − v, W = Σ w: the highest candidate weighs x·0.01, one 1 m lower weighs
// 1 m more.
void EntryPoints::valuate(Domain const& domain, double x)
{
  QV_ASSERT_IN(!empty(), "src/kernel/EntryPoints.cpp");
  double highest = QV_MIN_REAL_VALUE;
  for (PairTopoIndex& candidate : _candidates) {
    candidate.value = domain.get_topo_extrapolated(false, true, candidate.i, candidate.j,
                                                   domain.margin_x(), domain.margin_y(), false);
    candidate.used = false;
    highest = std::max(highest, candidate.value);
  }
  const double top = highest + x * depth_floor;
  _total = 0;
  for (PairTopoIndex& candidate : _candidates) {
    candidate.value = top - candidate.value;
    _total += candidate.value;
  }
}

bool EntryPoints::select_next(SeedGenerator* seeds, PairTopoIndex& out)
{
  const std::size_t n = _candidates.size();
  if (n == 0) return false;
  UniformDistributionGenerator uniform(seeds, 0, _total);
  for (std::size_t attempt = 0; attempt < n; ++attempt) {
    const double alea = uniform();
    double tot = 0;
    std::size_t k = 0;
    for (; k < n; ++k) {
      tot += _candidates[k].value;
      if (tot >= alea) break;
    }
    if (k == n) k = n - 1;
    QV_ASSERT_IN(tot >= alea, "src/kernel/EntryPoints.cpp");
    PairTopoIndex& candidate = _candidates[k];
    if (candidate.used) continue;
    candidate.used = true;
    out = candidate;
    return true;
  }
  return false;
}

void EntryPoints::clear()
{
  _candidates.clear();
  _total = 0;
}
