// The general statistics row of the default simulation (251 × 201 pillars, default parameters)
// after 2,000 years, with and without the per-facies columns. The years are driven through the
// network: the plain tilted down the flow (0.01 m per 10 m column), a channel along its steepest
// path, then each year one migration step and, every 10 years, 5 cm of overbank over every
// pillar, so that the piles hold point bars, channel lags and fines. Time per pillar (the
// inverted pillar rate), the mean units per pillar and the allocations per row (the row's text
// and the channel measures, among them the scratch copy of the channel on which the row measures
// the mean velocity perturbation, one allocation per channel point: none per pillar). The
// channel's perturbation stays stale from row to row, as in a run: every row measures it anew.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "AllocationCounter.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "Simulator.hpp"
#include "Tracer.hpp"

namespace {

// A simulator open to the members the set-up drives.
struct DrivenSimulator : Simulator {
  using Simulator::_domain;
  using Simulator::_network;
  using Simulator::_tracer;
};

constexpr unsigned years = 2000;

// The simulation of the header comment, built once for both benchmarks.
DrivenSimulator& simulation()
{
  static std::unique_ptr<DrivenSimulator> s = [] {
    auto sim = std::make_unique<DrivenSimulator>();
    sim->_tracer->setTraceLevel(TL_NONE);
    if (sim->init(true) != STE_NO_ERROR) return sim;
    Domain& d = *sim->_domain;
    for (int j = 0; j < d.getNbNodeY(); ++j) {
      for (int i = 0; i < d.getNbNodeX(); ++i) {
        DepositionSet& pillar = d.getObject(i, j);
        pillar._zbot = pillar._ztop = -0.01 * i;
      }
    }
    std::string error;
    Network& n = *sim->_network;
    if (n.create_channel(error) != STE_NO_ERROR) return sim;
    const Facies overbank(FACIES_OB_ID, QV_UNKNOWN_REAL_VALUE);
    for (unsigned year = 1; year <= years; ++year) {
      n.iteration(year);
      n.migrate(1);
      if (year % 10 == 0) d.deposit_uniform_thickness(0.05, overbank, year);
    }
    return sim;
  }();
  return *s;
}

void BM_Simulator_statsLine(benchmark::State& state)
{
  DrivenSimulator& s = simulation();
  const bool with_props = state.range(0) != 0;
  s._tracer->setGenerateStatsProps(with_props);
  const std::int64_t pillars =
      std::int64_t(s._domain->getNbNodeX()) * std::int64_t(s._domain->getNbNodeY());
  std::string row = s.statsLine(false);
  if (row.empty() || s._network->channel() == nullptr)
    state.SkipWithError("no simulation with a channel to describe");
  std::int64_t units = 0;
  for (int j = 0; j < s._domain->getNbNodeY(); ++j)
    for (int i = 0; i < s._domain->getNbNodeX(); ++i)
      units += static_cast<std::int64_t>(s._domain->getObject(i, j)._units.size());
  state.counters["units_per_pillar"] = static_cast<double>(units) / static_cast<double>(pillars);
  const std::uint64_t allocations = allocation_count();
  for (auto _ : state) {
    row = s.statsLine(false);
    benchmark::DoNotOptimize(row);
  }
  state.counters["time_per_pillar"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pillars),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_row"] =
      static_cast<double>(allocation_count() - allocations) /
      static_cast<double>(state.iterations());
}

}  // namespace

// Argument: 0 without the per-facies columns, 1 with them.
BENCHMARK(BM_Simulator_statsLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
