// The nature of a well brick: the facies a brick counts as for honouring (its own, the neutral
// facies or the thin-sand facies), by the current rules and the earlier ones.
//
// Notation: bricks are numbered from the bottom, k = 0 ... n − 1, brick k of thickness t_k; c the
// closure thickness setting (m; not positive: no closure rule); H the channel maximum depth
// setting (m) and h = H / 2.
#include "Well.hpp"

#include "iParameters.hpp"

Well::Nature Well::nature_of(unsigned char id)
{
  return Facies::traits(id & QV_FAMILY_MASK).nature;
}

Facies const& Well::nature(std::size_t brick) const
{
  if (!_params->usingCondNewAlgo()) return nature_old(brick);
  if (brick >= _bricks.size()) return _neutral;
  if (closure_gap(brick)) return _neutral;
  if (thin_sand_package(brick)) return _thin_sand;
  return _bricks[brick].facies();
}

Facies const& Well::nature_old(std::size_t brick) const
{
  if (completely_honored() || brick >= _bricks.size()) return _neutral;
  if (closure_gap(brick)) return _neutral;
  if (thin_sand_package_old(brick)) return _thin_sand;
  return _bricks[brick].facies();
}

// Closure: a fine brick k (not sand, not the first, t_k < c) lies in a gap of non-sand bricks
// between two sand bricks; the gap is the sum of t over the non-sand bricks from the first sand
// brick below k to the first sand brick above it. A gap thinner than c is not imposed. Without a
// sand brick above, or when the downward run reaches the first brick without meeting sand, the
// rule does not apply.
bool Well::closure_gap(std::size_t k) const
{
  const double c = _settings.closure;
  if (!(c > 0)) return false;
  double gap = _bricks[k].thickness();
  if (k == 0 || Facies::is_sand(_bricks[k].facies().family()) || !(gap < c)) return false;

  std::size_t j = k + 1;
  for (; j < _bricks.size() && !Facies::is_sand(_bricks[j].facies().family()); ++j)
    gap += _bricks[j].thickness();
  if (j == _bricks.size()) return false;  // no sand above

  j = k - 1;
  while (!Facies::is_sand(_bricks[j].facies().family())) {
    gap += _bricks[j].thickness();
    if (j == 0) break;  // the first brick was added: the scan stops on it
    --j;
  }
  return Facies::is_sand(_bricks[j].facies().family()) && gap < c;
}

// Thin sand: an Erodable brick k with t_k < h, together with the adjacent Erodable and neutral
// bricks above and below it (its package), sums to less than h. The package must not reach down
// to the first brick nor stop on it (a brick k = 0 counts as stopping on it): a thin channel
// package standing on the well's base keeps its own facies.
bool Well::thin_sand_package(std::size_t k) const
{
  const double h = 0.5 * _settings.max_depth;
  WellUnit const& b = _bricks[k];
  if (nature_of(b.facies().family()) != Nature::erodable || !(b.thickness() < h)) return false;

  const auto joins = [this](std::size_t j) {
    const Nature n = nature_of(_bricks[j].facies().family());
    return n == Nature::erodable || n == Nature::neutral;
  };
  double sum = b.thickness();
  for (std::size_t j = k + 1; j < _bricks.size() && joins(j); ++j) sum += _bricks[j].thickness();
  std::size_t stop = k;
  if (k > 0) {
    stop = k - 1;
    while (joins(stop)) {
      sum += _bricks[stop].thickness();
      if (stop == 0) break;  // the first brick was added
      --stop;
    }
  }
  return sum < h && stop != 0;
}

// Earlier thin sand: the adjacent Erodable bricks only (neutral ones end the package), and the
// package may stand anywhere, on the well's base too.
bool Well::thin_sand_package_old(std::size_t k) const
{
  const double h = 0.5 * _settings.max_depth;
  WellUnit const& b = _bricks[k];
  if (nature_of(b.facies().family()) != Nature::erodable || !(b.thickness() < h)) return false;

  const auto joins = [this](std::size_t j) {
    return nature_of(_bricks[j].facies().family()) == Nature::erodable;
  };
  double sum = b.thickness();
  for (std::size_t j = k + 1; j < _bricks.size() && joins(j); ++j) sum += _bricks[j].thickness();
  for (std::size_t j = k; j > 0 && joins(j - 1); --j) sum += _bricks[j - 1].thickness();
  return sum < h;
}

bool Well::different_old(Facies const& brick_nature, Facies const& deposited) const
{
  const unsigned char b = brick_nature.family();
  const unsigned char d = deposited.family();
  if (b == d || b == FACIES_UDF_ID) return false;
  if (nature_of(b) == Nature::erodable && nature_of(d) == Nature::erodable) return false;
  // The crevasse and levee facies (CSI to LV) honour one another.
  const auto levee = [](unsigned char id) {
    return Facies::traits(id).setting == FaciesSetting::levee;
  };
  return !(levee(b) && levee(d));
}

double Well::channel_bottom_old(double const& z, double& bottom, double& near_bottom) const
{
  bottom = z - _settings.max_depth;
  near_bottom = z - near_bottom_fraction_old * _settings.max_depth;
  return near_bottom;
}
