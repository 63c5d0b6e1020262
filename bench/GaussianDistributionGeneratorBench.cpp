/*
 * Times standard normal draws in batches and reports the rate per single draw.
 */
#include <benchmark/benchmark.h>

#include "GaussianDistributionGenerator.hpp"
#include "SeedGenerator.hpp"

// n normal draws (n / 2 pairs).
static void BM_GaussianDistributionGenerator_draw(benchmark::State& state)
{
  // Declared before gen, which is given its address, so it is destroyed after gen.
  SeedGenerator seeds;
  GaussianDistributionGenerator gen(&seeds, 0.0, 1.0);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(gen());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GaussianDistributionGenerator_draw)->Arg(1000)->Arg(100000);
