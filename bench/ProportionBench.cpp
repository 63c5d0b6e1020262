// Proportion tables over many cores, as the simulator's histogram output builds them (every
// pillar turned into a core): 10^3 to 10^5 cores of 50 samples each.
// - Histogram_exceedance: the exceedance curves of sample thickness over the fourteen brief codes,
//   100 classes of 0.05 m (the first set-up form: levels and class thickness); gathering is linear
//   in the samples, then each text's heights are sorted.
// - VerticalProportionCurve: proportions of the fourteen codes over 100 slices from the lowest
//   bottom to the highest head (the clustering's set-up form).
// Each times one whole set-up (reset and compute) and reports "time_per_sample" (seconds, with
// its SI prefix) and the complexity in the number of samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>

#include "CoreList.hpp"
#include "Facies.hpp"
#include "FaciesColorMap.hpp"
#include "Histogram.hpp"
#include "VerticalProportionCurve.hpp"

namespace {

constexpr int SAMPLES_PER_CORE = 50;

void core_counts(benchmark::internal::Benchmark* b)
{
  b->ArgName("cores");
  for (int cores : {1000, 10000, 100000}) b->Arg(cores);
}

// n vertical cores of 50 samples (facies 1 to 13 drawn uniformly, heights 0.01 to 2 m in whole
// centimetres, heads scattered over 20 m), from a fixed seed. Built once per core count: the
// largest list holds five million samples, too many to rebuild for every run of the timed loop.
CoreList const& cores(int n)
{
  static int built = -1;
  static std::unique_ptr<CoreList> list;
  if (built == n) return *list;
  list = std::make_unique<CoreList>();
  std::mt19937 gen(4242);
  std::uniform_int_distribution<int> facies(1, 13);
  std::uniform_int_distribution<int> centimetres(1, 200);
  std::uniform_real_distribution<double> head(90.0, 110.0);
  list->reserve(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) {
    Core core(c % 1000, c / 1000, head(gen));
    double z = core.top_elevation();
    for (int s = 0; s < SAMPLES_PER_CORE; ++s) {
      const double bottom = z - 0.01 * centimetres(gen);
      core.add(static_cast<unsigned char>(facies(gen)), bottom, z);
      z = bottom;
    }
    list->push_back(core);
  }
  built = n;
  return *list;
}

StringList const& codes()
{
  static const StringList names = FaciesColorMap(Facies::facies_register()).colors().keys();
  return names;
}

void report(benchmark::State& state, int n)
{
  const double samples = static_cast<double>(n) * SAMPLES_PER_CORE;
  state.SetComplexityN(static_cast<std::int64_t>(samples));
  // Seconds per sample, shown with its SI prefix ("42n" s).
  state.counters["time_per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Histogram_exceedance(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CoreList const& cl = cores(n);
  for (auto _ : state) {
    Histogram h(true, 1);
    h.initialize(codes(), cl, 100, 0.05, 0.0, 0.0);
    benchmark::DoNotOptimize(h.sand(0));
  }
  report(state, n);
}
BENCHMARK(BM_Histogram_exceedance)
    ->Apply(core_counts)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_VerticalProportionCurve(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CoreList const& cl = cores(n);
  double zmin = 1e30, zmax = -1e30;
  for (Core const& c : cl) {
    zmin = std::min(zmin, c.bottom_elevation());
    zmax = std::max(zmax, c.top_elevation());
  }
  for (auto _ : state) {
    VerticalProportionCurve curve;
    curve.initialize(codes(), cl, 100, zmin, zmax);
    benchmark::DoNotOptimize(curve.sand(0));
  }
  report(state, n);
}
BENCHMARK(BM_VerticalProportionCurve)
    ->Apply(core_counts)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
