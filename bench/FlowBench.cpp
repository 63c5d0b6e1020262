// Cost per call of the flow-record operations the deposit passes run per grid node, in both
// systems (argument "system": 0 fluvial, 1 turbidite), on records initialised as a channel's
// flow (width 30 m, mean depth 2 m, u0 0.85 m/s, friction 0.0158, the parameters' standard
// sediment shares):
// - interpolate: (1 − t)·F(A) + t·F(B), the record at a node between two centerline points;
//   "allocs_per_call" counts the heap allocations per interpolation (expected 0);
// - discretized_grainsize_profile: the 75 % percentile profile of a point bar from 0.2 m up to
//   the flow height at the outer bank, into lists cleared (capacity kept) at every call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.hpp"
#include "Flow.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"

namespace {

void systems(benchmark::internal::Benchmark* b)
{
  b->ArgName("system");
  for (int system : {FLUVIAL_SYSTEM, TURBIDITE_SYSTEM}) b->Arg(system);
}

// Two initialised records of the benchmark's system on a stock parameter set, without tracer.
struct Records {
  Parameters params{nullptr};
  MeanderCalculator calc{&params, nullptr};
  Flow a{&calc};
  Flow b{&calc};
  explicit Records(benchmark::State const& state)
  {
    if (state.range(0) == TURBIDITE_SYSTEM) params.setUsingTurbi();
    const std::vector<double> vols = params.getSedVolumes();
    a.init_flow(30, 2, 0.85, 0.2, 0.0158, vols);
    b.init_flow(30, 2.4, 0.9, -0.1, 0.0158, vols);
  }
};

// Allocations since `before`, per iteration of the timed loop.
void report_allocations(benchmark::State& state, std::uint64_t before)
{
  const std::uint64_t allocations = allocation_count() - before;
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Flow_interpolate(benchmark::State& state)
{
  const Records r(state);
  double t = 0.25;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    const Flow f = r.a * (1 - t) + r.b * t;
    benchmark::DoNotOptimize(f.u0());
  }
  report_allocations(state, before);
}
BENCHMARK(BM_Flow_interpolate)->Apply(systems);

void BM_Flow_discretized_grainsize_profile(benchmark::State& state)
{
  const Records r(state);
  std::vector<double> grains;
  std::vector<double> heights;
  grains.reserve(32);
  heights.reserve(32);
  const double ztop = r.a.get_flow_height(1);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    grains.clear();
    heights.clear();
    r.a.discretized_grainsize_profile(0.2, ztop, grains, heights, 0.75, 1, nullptr);
    benchmark::DoNotOptimize(grains.data());
  }
  report_allocations(state, before);
  state.counters["pairs"] = static_cast<double>(grains.size());
}
BENCHMARK(BM_Flow_discretized_grainsize_profile)->Apply(systems);

}  // namespace
