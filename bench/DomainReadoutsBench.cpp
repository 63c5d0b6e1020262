// Pile read-outs on the default grid (251 × 201 pillars) and on a large one (1000 × 1000), piles
// of 20 units: the regular cells of the whole block (20 cells from the lowest bottom, the lists
// cleared but kept between calls, so that only the first call sizes them) and the mean
// topography. Time per pillar (the inverted pillar rate), complexity against the pillar count,
// and the allocations per call after the first.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.hpp"
#include "DomainRig.hpp"

namespace {

constexpr int units_per_pillar = 20;
constexpr int cells_per_pillar = 20;

void grid_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201});
  b->Args({1000, 1000});
}

void BM_Domain_getRegular(benchmark::State& state)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  DomainRig rig(nx, ny);
  rig.fill_piles(units_per_pillar);
  double bottom = rig.domain.minimum_elevation();
  int count = cells_per_pillar;
  const double dz = (rig.domain.maximum_elevation() - bottom) / cells_per_pillar;
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  auto read = [&] {
    facies.clear();
    ages.clear();
    granulo.clear();
    return rig.domain.getRegular(0, nx - 1, 0, ny - 1, dz, &facies, &ages, &granulo, &bottom,
                                 &count);
  };
  if (!read()) state.SkipWithError("the read-out failed");  // sizes the lists
  const std::uint64_t before = allocation_count();
  for (auto _ : state) benchmark::DoNotOptimize(read());
  report_per_pillar(state, static_cast<std::int64_t>(nx) * ny, allocation_count() - before);
}
BENCHMARK(BM_Domain_getRegular)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_Domain_mean_topo(benchmark::State& state)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  DomainRig rig(nx, ny);
  rig.fill_piles(units_per_pillar);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) benchmark::DoNotOptimize(rig.domain.mean_topo(true));
  report_per_pillar(state, static_cast<std::int64_t>(nx) * ny, allocation_count() - before);
}
BENCHMARK(BM_Domain_mean_topo)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
