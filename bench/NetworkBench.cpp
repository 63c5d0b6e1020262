// Network costs on the flood map of the default domain (251 × 201 nodes with margins of 36
// columns and one row below and above: 323 × 203 cells) and of a 1000 × 1000 domain (1072 ×
// 1002), 10 m meshes; the overbank flood on the same two domains; the migration step on domains
// of growing length and width; and the local and regional avulsions on the default domain.
// Distance map: one transform and sort per iteration, from a channel-like band of sources: a
// sine-shaped course three cells wide across the whole map along x, one wavelength per 100
// columns and an amplitude of a fifth of the rows, each column's cells joined to the previous
// column's so that the course is continuous. Time per map cell (the inverted cell rate) and the
// allocations per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "AggradInfo.hpp"
#include "AllocationCounter.hpp"
#include "Channel.hpp"
#include "Domain.hpp"
#include "DomainServices.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"
#include "Network.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

void flood_map_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({323, 203});
  b->Args({1072, 1002});
}

// The band of sources: for every column, the cells from the previous column's centre row to this
// one's, widened by one cell on each side (a cell may be listed twice, as channel segments list
// them).
std::vector<IPos> channel_band(int nx, int ny)
{
  const double pi = std::acos(-1.0);
  std::vector<IPos> pts;
  int previous = -1;
  for (int i = 0; i < nx; ++i) {
    const int centre =
        static_cast<int>(std::lround(ny / 2.0 + 0.2 * ny * std::sin(2 * pi * i / 100.0)));
    const int from = std::min(previous < 0 ? centre : previous, centre) - 1;
    const int to = std::max(previous < 0 ? centre : previous, centre) + 1;
    for (int j = std::max(from, 0); j <= std::min(to, ny - 1); ++j) pts.emplace_back(i, j);
    previous = centre;
  }
  return pts;
}

// The counters of a benchmark over a map of cells: cells processed per call (the complexity's
// N), the time per map cell (seconds shown with an SI prefix, n for nanoseconds: the inverted
// cell rate) and the allocations per call.
void report_map_cells(benchmark::State& state, std::int64_t cells, std::uint64_t allocations)
{
  state.SetItemsProcessed(state.iterations() * cells);
  state.SetComplexityN(cells);
  state.counters["time_per_cell"] =
      benchmark::Counter(static_cast<double>(state.iterations() * cells),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Network_danielsson(benchmark::State& state)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  Grid2D<AggradInfo> map(10, 10, nx, ny, -36 * 10.0, -10.0, 1);
  const std::vector<IPos> pts = channel_band(nx, ny);
  std::vector<AggradInfo*> order;
  Network::danielsson(pts, map, order);  // warms the map's pages
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    Network::danielsson(pts, map, order);
    benchmark::DoNotOptimize(order.data());
  }
  const std::uint64_t allocations = allocation_count() - before;
  report_map_cells(state, static_cast<std::int64_t>(nx) * ny, allocations);
}
BENCHMARK(BM_Network_danielsson)
    ->Apply(flood_map_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Migration: one iteration of free migration, migrate(1) with its follow-up (ends, cutoffs, flow,
// perturbation, point bars, wet cells), on a channel created along the steepest path (seed
// 165426111) and run for 1000 iterations first, the age advanced before each call as the
// simulator does. Default parameters, 10 m meshes. (251, 201) is the default domain; (501, 201)
// and (1001, 201) give a longer centerline; (251, 401) and (251, 1001) a wider grid with a
// centerline of about the same length. Counters: the channel's points and the wet cells (means
// over the timed calls), the time per point and the allocations per call.
struct MigrationRig : DomainServices {
  MigrationRig(int nx, int ny)
      : domain(&calc, &seeds, &balance, 10, 10, nx, ny, Point2D(0, 0), 0, 0, 0u, Facies()),
        uniform(&seeds),
        network(&calc, &params, &domain, &seeds, &balance, &uniform)
  {
    balance.setMeshArea(100);
    network.init_network();
    seeds.reset(165426111);
    std::string error;
    created = network.create_channel(error) == STE_NO_ERROR;
  }
  void step()
  {
    network.iteration(network.iteration() + 1);
    network.migrate(1);
  }

  Domain domain;
  UniformDistributionGenerator uniform;
  Network network;
  bool created = false;
};

void migration_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201});
  b->Args({501, 201});
  b->Args({1001, 201});
  b->Args({251, 401});
  b->Args({251, 1001});
}

void BM_Network_migrate(benchmark::State& state)
{
  MigrationRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.created) {
    state.SkipWithError("no channel could be created");
    return;
  }
  for (int k = 0; k < 1000; ++k) rig.step();
  std::int64_t points = 0;
  std::int64_t wet = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    rig.step();
    points += rig.network.channel()->number_of_points();
    wet += static_cast<std::int64_t>(rig.network.wet_cells().size());
  }
  const std::uint64_t allocations = allocation_count() - before;
  const auto calls = static_cast<double>(state.iterations());
  state.SetComplexityN(points / state.iterations());
  state.counters["points"] = static_cast<double>(points) / calls;
  state.counters["wet_cells"] = static_cast<double>(wet) / calls;
  // Seconds per channel point, shown with an SI prefix (u for microseconds).
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
}
BENCHMARK(BM_Network_migrate)
    ->Apply(migration_sizes)
    ->Iterations(500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Overbank flood: one make_overbank with random decay (AG_EXP_DEC_THICK 874 m, the fluvial grain
// decay length 6·30·ln 0.37 / ln(0.3125/0.5625) = 304.4 m, mean thickness 2 m) on the channel of
// MigrationRig (created with seed 165426111, not migrated), raised 1 m above the plain before
// every call (outside the timing) so that each flood is about a metre deep at the channel and
// spreads over the whole map (see overbank_sizes for a flood that lays nothing). Sizes: the default domain (flood map 323 × 203) and a 1000 × 1000
// domain (1072 × 1002). Time per map cell, allocations per call (the pillars' own growth only:
// the map's cells, the distance map's buffers, the source lists and the order are kept from
// flood to flood).
// Third argument: the lift (m) of the channel before each call. The dry variant keeps it at the
// plain's level: the flood is computed everywhere but lays nothing, so its allocations are the
// flood's own (none once warm), none from the pillars' growth.
void overbank_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201, 1});
  b->Args({1000, 1000, 1});
}

void BM_Network_make_overbank(benchmark::State& state)
{
  MigrationRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!rig.created) {
    state.SkipWithError("no channel could be created");
    return;
  }
  const double grain_decay = 6 * 30 * std::log(0.37) / std::log(0.3125 / 0.5625);
  const int mx = rig.domain.margin_x();
  const auto cells = static_cast<std::int64_t>(rig.domain.getNbNodeX() + 2 * mx) *
                     (rig.domain.getNbNodeY() + 2);
  const double lift = static_cast<double>(state.range(2));
  rig.network.channel()->shift_elevation(lift);
  rig.network.make_overbank(874, grain_decay, 2, true);  // warms the reused lists
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.network.channel()->shift_elevation(lift);
    rig.network.iteration(rig.network.iteration() + 50);
    const std::uint64_t before = allocation_count();
    state.ResumeTiming();
    rig.network.make_overbank(874, grain_decay, 2, true);
    state.PauseTiming();
    allocations += allocation_count() - before;
    state.ResumeTiming();
  }
  report_map_cells(state, cells, allocations);
}
BENCHMARK(BM_Network_make_overbank)
    ->Apply(overbank_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Network_make_overbank)
    ->Name("BM_Network_make_overbank_dry")
    ->Args({251, 201, 0})
    ->Unit(benchmark::kMillisecond);

// Avulsions on the default domain (251 × 201 nodes, 10 m): the channel of the migration rig
// (seed 165426111) after 1000 iterations of free migration. Every timed call starts from that
// state: the domain, the network and the seed stream are copied back from the source outside
// the timing (resetFrom, as a duplicated simulation continues). Not forced: local_avulsion with
// AV_LOC_PROB1 0.5 and AV_LOC_PROB2 0.9, regional_avulsion with the scale 1 (the scaled keys keep
// their values); messages below warnings off. Time per call and allocations per call.
struct AvulsionRig {
  AvulsionRig() : source(251, 201), work(251, 201)
  {
    // The information lines of every success would be timed with the call.
    source.tracer.setTraceLevel(TL_WARNING);
    work.tracer.setTraceLevel(TL_WARNING);
    if (!source.created) return;
    for (int k = 0; k < 1000; ++k) source.step();
    ready = true;
  }
  void restore()
  {
    work.domain.resetFrom(source.domain);
    work.network.resetFrom(source.network);
    work.seeds = source.seeds;
  }
  MigrationRig source;
  MigrationRig work;
  bool ready = false;
};

template <class Call>
void run_avulsion(benchmark::State& state, Call call)
{
  AvulsionRig rig;
  if (!rig.ready) {
    state.SkipWithError("no channel could be created");
    return;
  }
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.restore();
    const std::uint64_t before = allocation_count();
    state.ResumeTiming();
    call(rig.work.network);
    state.PauseTiming();
    allocations += allocation_count() - before;
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(rig.source.network.channel()->number_of_points());
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Network_local_avulsion(benchmark::State& state)
{
  run_avulsion(state, [](Network& n) { n.local_avulsion(0.5, 0.9, false); });
}
BENCHMARK(BM_Network_local_avulsion)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_Network_regional_avulsion(benchmark::State& state)
{
  run_avulsion(state, [](Network& n) { n.regional_avulsion(1.0); });
}
BENCHMARK(BM_Network_regional_avulsion)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
