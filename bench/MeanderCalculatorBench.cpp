// Cost per call of the relations a channel's flow refresh uses at every channel point, in both
// systems (argument "system": 0 fluvial, 1 turbidite):
// - pde: the coefficients of the migration equation, with the global concentration the flow
//   record passes;
// - velocity: the friction coefficient and the mean velocity of an initial flow.
// Each reports the heap allocations per call as the counter "allocs_per_call" (expected 0: the
// parameter keys read on the way fit the short-string buffer).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"

namespace {

void systems(benchmark::internal::Benchmark* b)
{
  b->ArgName("system");
  for (int system : {FLUVIAL_SYSTEM, TURBIDITE_SYSTEM}) b->Arg(system);
}

// A calculator on a stock parameter set of the benchmark's system, without tracer.
struct Calculator {
  Parameters params{nullptr};
  MeanderCalculator calc{&params, nullptr};
  explicit Calculator(benchmark::State const& state)
  {
    if (state.range(0) == TURBIDITE_SYSTEM) params.setUsingTurbi();
  }
};

// Allocations since `before`, per iteration of the timed loop.
void report_allocations(benchmark::State& state, std::uint64_t before)
{
  const std::uint64_t allocations = allocation_count() - before;
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_MeanderCalculator_pde(benchmark::State& state)
{
  const Calculator setup(state);
  MeanderCalculator const& calc = setup.calc;
  const double w = 30, u = 0.85, cf = 0.0158, c = calc.global_concentration();
  double h = 2;
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(h);  // not a constant to the compiler
    calc.compute_pde_parameters(w, h, u, cf, c, p1, p2, p3, p4);
    benchmark::DoNotOptimize(p1 + p2 + p3 + p4);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_MeanderCalculator_pde)->Apply(systems);

void BM_MeanderCalculator_velocity(benchmark::State& state)
{
  const Calculator setup(state);
  MeanderCalculator const& calc = setup.calc;
  const double wl = 375, slope = 0.001, sinuosity = 1e30;
  double h = 2;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(h);  // not a constant to the compiler
    const double cf = calc.cf_from_hmean_and_wavelength(h, wl);
    const double u = calc.velocity_from_hmean_and_cf(h, cf, slope, sinuosity);
    benchmark::DoNotOptimize(u);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_MeanderCalculator_velocity)->Apply(systems);

}  // namespace
