/*
 * Times integer draws in batches and reports the rate per draw.
 */
#include <benchmark/benchmark.h>

#include "SeedGenerator.hpp"

// n draws of the integer stream.
static void BM_SeedGenerator_get_next(benchmark::State& state)
{
  // Built outside the timed loop, so successive batches continue one stream.
  SeedGenerator gen;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(gen.get_next());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SeedGenerator_get_next)->Arg(1000)->Arg(100000);
