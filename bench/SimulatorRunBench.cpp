// The whole iteration loop: a simulator made by the factory with the default parameters (fluvial,
// overbank aggradation, 251 × 201 nodes, 10 m meshes, the default seed), initialised, then one
// launch of 10000 iterations timed once in real time. A second case runs the same in draping mode
// (AG_TYPE 1): the loop's own cost without a channel.
// Counters: iterations per second, the allocations per iteration during the launch, the peak
// resident memory of the process (getrusage; the largest so far, KiB) and the units in the block
// at the end. Messages are handed to a trace function that drops them, at the default level.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>

#include "AllocationCounter.hpp"
#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "QvConstants.hpp"
#include "iParameters.hpp"
#include "iSimulator.hpp"
#include "iTracer.hpp"

namespace {

constexpr unsigned ITERATIONS = 10000;

void silent(char const*, TraceLevel) {}

double peak_resident_kib()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

double units_in_block(iSimulator const& simulator)
{
  auto const* domain = dynamic_cast<Domain const*>(simulator.getDomain());
  if (domain == nullptr) return 0;
  std::uint64_t units = 0;
  for (int j = 0; j < domain->getNbNodeY(); ++j)
    for (int i = 0; i < domain->getNbNodeX(); ++i) units += domain->getObject(i, j)._units.size();
  return static_cast<double>(units);
}

void run_loop(benchmark::State& state, int aggradation_type)
{
  for (auto _ : state) {
    state.PauseTiming();
    iSimulator* simulator = iSimulator::createSimulator();
    simulator->getTracer()->setTraceFunction(&silent);
    if (aggradation_type != AGG_OB)
      simulator->getParameters()->setParam(KEY_AG_TYPE, aggradation_type);
    const int init = simulator->init(true);
    const std::uint64_t before = allocation_count();
    state.ResumeTiming();

    const int status = simulator->launch(ITERATIONS);

    state.PauseTiming();
    const std::uint64_t allocations = allocation_count() - before;
    state.counters["iterations_per_s"] =
        benchmark::Counter(ITERATIONS, benchmark::Counter::kIsRate);
    state.counters["allocs_per_iteration"] = static_cast<double>(allocations) / ITERATIONS;
    state.counters["peak_rss_KiB"] = peak_resident_kib();
    state.counters["units"] = units_in_block(*simulator);
    state.counters["status"] = init != STE_NO_ERROR ? -1 : status;
    state.counters["age"] = simulator->getAge();
    iSimulator::deleteSimulator(simulator);
    state.ResumeTiming();
  }
}

void BM_Simulator_default_run(benchmark::State& state) { run_loop(state, AGG_OB); }
void BM_Simulator_draping_run(benchmark::State& state) { run_loop(state, AGG_DR); }

}  // namespace

BENCHMARK(BM_Simulator_default_run)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Simulator_draping_run)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
