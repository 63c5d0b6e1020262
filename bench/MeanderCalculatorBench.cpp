// Cost per call of the relations a channel's flow refresh uses at every channel point, in both
// systems (argument "system": 0 fluvial, 1 turbidite):
// - pde: the coefficients of the migration equation, with the global concentration the flow
//   record passes;
// - velocity: the friction coefficient and the mean velocity of an initial flow.
// Each reports the heap allocations per call as the counter "allocs_per_call" (expected 0: the
// parameter keys read on the way fit the short-string buffer).
// - nexus_from_wells: the inference of the three numbers from one cored well of m = 100, 400 and
//   1600 samples (sand bodies of 0.2 to 2 m between non-sand beds of 0.1 to 1 m, fixed seed),
//   tracer at TL_WARNING: about 1000 lags, each a pass down the well, then the thickness
//   histogram. Complexity in m.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "AllocationCounter.hpp"
#include "CoreList.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"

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

// One well of m samples, sand (point bar) and non-sand (overbank) in turn.
CoreList well_of(int m)
{
  std::mt19937 gen(99);
  std::uniform_real_distribution<double> sand(0.2, 2.0);
  std::uniform_real_distribution<double> mud(0.1, 1.0);
  Core core(0, 0, 0);
  double z = 0;
  for (int s = 0; s < m; ++s) {
    const bool is_sand = s % 2 == 0;
    const double bottom = z - (is_sand ? sand(gen) : mud(gen));
    core.add(static_cast<unsigned char>(is_sand ? FACIES_PB_ID : FACIES_OB_ID), bottom, z);
    z = bottom;
  }
  CoreList list;
  list.push_back(core);
  return list;
}

void BM_nexus_from_wells(benchmark::State& state)
{
  const int m = static_cast<int>(state.range(0));
  const CoreList wells = well_of(m);
  Tracer tracer;
  tracer.setTraceLevel(TL_WARNING);
  for (auto _ : state) {
    NexusParams params;
    bool ok = false;
    MeanderCalculator::nexus_from_wells(wells, &tracer, params, &ok, "", 1000);
    benchmark::DoNotOptimize(params.hmax);
  }
  state.SetComplexityN(m);
}
BENCHMARK(BM_nexus_from_wells)
    ->ArgName("m")
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
