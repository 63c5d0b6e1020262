// Layers over the whole grid, on the default grid (251 × 201 pillars) and on a large one
// (1000 × 1000), 10 m meshes: time per pillar (the inverted pillar rate), complexity in the
// pillar count, and the allocations per call after a first call has sized the scratch.
// - deposit_uniform_thickness: 1 cm of Overbank on every pillar (compare with
//   BM_DepositionSet_deposit/1, one such deposit on one pillar);
// - deposit_pel_drap: 1 cm of Draping on the dry half of the pillars;
// - deposit_wetland: the lower half of the dry plain (quantile 0.5), which ranks the dry tops;
// - make_point_bar: 1 % of the nodes listed, each wet again before every call (untimed);
// - make_point_bar_new on the same 1 % (time per listed node), beside the bare grain-size profile
//   query of the same nodes (time per query): the difference is what the domain adds;
// - build_emap_zul and upper_limit_zul: the per-iteration work of a stratigraphic upper limit.
// Piles are rebuilt outside the timed region before they grow tall.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AllocationCounter.hpp"
#include "DomainRig.hpp"
#include "Flow.hpp"
#include "IPos.hpp"

namespace {

void grid_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201});
  b->Args({1000, 1000});
}

// Calls between two rebuilds of the piles: a few hundred centimetre units per pillar at most.
constexpr int calls_per_pile = 200;

// The shared rig with tops: a gentle slope along x with a ripple of up to 1 m; pillars with
// i + j odd under 1.5 m of water. A listed node every 10 along x and y (1 %).
struct Rig : DomainRig {
  Rig(int nx, int ny) : DomainRig(nx, ny)
  {
    for (int j = 0; j < ny; j += 10)
      for (int i = 0; i < nx; i += 10) nodes.emplace_back(i, j);
    rebuild();
  }

  // Pillar (i, j) back to its empty pile on its top, age 0.
  void empty_pile(int i, int j)
  {
    DepositionSet& pillar = domain.getObject(i, j);
    pillar._units.clear();
    pillar._zbot = 0;
    pillar._ztop = -0.001 * 10 * i + 0.01 * ((i * 37 + j * 91) % 101);
    pillar.age(0);
    pillar.residual(0);
    pillar.last_facies(Facies());
  }
  // Every pillar back to its empty pile and water.
  void rebuild()
  {
    for (int j = 0; j < domain.getNbNodeY(); ++j) {
      for (int i = 0; i < domain.getNbNodeX(); ++i) {
        empty_pile(i, j);
        domain.getObject(i, j).water_depth((i + j) % 2 == 1 ? 1.5 : 0.0);
      }
    }
  }
  // The listed nodes wet again, on their piles as rebuilt.
  void wet_listed()
  {
    for (IPos const& n : nodes) {
      empty_pile(n.i, n.j);
      domain.getObject(n.i, n.j).water_depth(1.5);
    }
  }
  std::int64_t pillars() const
  {
    return static_cast<std::int64_t>(domain.getNbNodeX()) * domain.getNbNodeY();
  }

  std::vector<IPos> nodes;
};

// The counters of a benchmark over the listed nodes: time per node (seconds, shown with an SI
// prefix) and the allocations per call made in the timed loop.
void report_per_node(benchmark::State& state, std::int64_t nodes, std::uint64_t allocations)
{
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["time_per_node"] =
      benchmark::Counter(static_cast<double>(state.iterations() * nodes),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// A whole-grid layer benchmark: call(rig, age) once per iteration, ages 1, 2, ... (starting
// again after each rebuild, untimed). The piles' own unit storage grows as they rise; the
// allocations reported are those of one call on rebuilt piles (their storage kept), after a
// first call has sized the domain's scratch: the domain's own.
template <class Call>
void layer_benchmark(benchmark::State& state, Call call)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  unsigned age = 0;
  for (auto _ : state) {
    if (age == calls_per_pile) {
      state.PauseTiming();
      rig.rebuild();
      age = 0;
      state.ResumeTiming();
    }
    call(rig, ++age);
  }
  rig.rebuild();
  call(rig, 1);
  rig.rebuild();
  const std::uint64_t before = allocation_count();
  call(rig, 1);
  const std::uint64_t allocations = allocation_count() - before;
  report_per_pillar(state, rig.pillars(), 0);
  state.counters["allocs_per_call"] = static_cast<double>(allocations);
}

void BM_Domain_deposit_uniform_thickness(benchmark::State& state)
{
  const Facies overbank(FACIES_OB_ID, 0.25);
  layer_benchmark(state, [&](Rig& rig, unsigned age) {
    rig.domain.deposit_uniform_thickness(0.01, overbank, age);
  });
}
BENCHMARK(BM_Domain_deposit_uniform_thickness)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_Domain_deposit_pel_drap(benchmark::State& state)
{
  // 100 iterations at a rate of 1: 0.01 m.
  layer_benchmark(state,
                  [](Rig& rig, unsigned age) { rig.domain.deposit_pel_drap(100, 1, age); });
}
BENCHMARK(BM_Domain_deposit_pel_drap)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_Domain_deposit_wetland(benchmark::State& state)
{
  layer_benchmark(state, [](Rig& rig, unsigned age) {
    rig.domain.deposit_wetland(10, 0.5, 0.05, 0.6, age);
  });
}
BENCHMARK(BM_Domain_deposit_wetland)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A point-bar benchmark over the listed nodes, wet again before every call (untimed); a first
// call sizes any scratch. Returns the allocations made in the timed loop.
template <class Call>
std::uint64_t point_bar_benchmark(benchmark::State& state, Rig& rig, Call call)
{
  rig.wet_listed();
  call(rig);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    state.PauseTiming();
    rig.wet_listed();
    state.ResumeTiming();
    call(rig);
  }
  return allocation_count() - before;
}

void BM_Domain_make_point_bar(benchmark::State& state)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::uint64_t allocations =
      point_bar_benchmark(state, rig, [](Rig& r) { r.domain.make_point_bar(r.nodes, 1); });
  report_per_pillar(state, rig.pillars(), allocations);
}
BENCHMARK(BM_Domain_make_point_bar)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The channel's flow at every listed node (standard shares, width 30 m, mean depth 2 m) and its
// centerline level 3 m above the rebuilt tops' datum, so that the bars fill the lower half of the
// flow column, where the grain size changes.
struct BarLists {
  explicit BarLists(Rig const& rig)
  {
    Flow flow(&rig.calc);
    flow.init_flow(30, 2, 1.0, 0.2, 0.01, rig.params.getSedVolumes());
    const std::size_t n = rig.nodes.size();
    levels.assign(n, 3.0);
    sides.resize(n);
    for (std::size_t k = 0; k < n; ++k) sides[k] = (k % 2 == 0) ? 1 : -1;
    flows.assign(n, flow);
  }
  std::vector<double> levels;
  std::vector<int> sides;
  std::vector<Flow> flows;
};

void BM_Domain_make_point_bar_new(benchmark::State& state)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BarLists lists(rig);
  const std::uint64_t allocations = point_bar_benchmark(state, rig, [&](Rig& r) {
    r.domain.make_point_bar_new(r.nodes, lists.levels, lists.sides, lists.flows, 1);
  });
  report_per_node(state, static_cast<std::int64_t>(rig.nodes.size()), allocations);
}
BENCHMARK(BM_Domain_make_point_bar_new)->Apply(grid_sizes)->Unit(benchmark::kMicrosecond);

// The bare profile query make_point_bar_new asks at each listed node: from the node's top to
// its target (the highest dry neighbour, at most the old water surface), in the flow's frame,
// into lists cleared at every query.
void BM_Domain_point_bar_profile_query(benchmark::State& state)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  rig.wet_listed();
  const BarLists lists(rig);
  const std::size_t n = rig.nodes.size();
  std::vector<double> zbot(n);
  std::vector<double> ztop(n);
  for (std::size_t k = 0; k < n; ++k) {
    const IPos node = rig.nodes[k];
    DepositionSet const& pillar = rig.domain.getObject(node.i, node.j);
    const double base = lists.levels[k] - lists.flows[k].get_flow_height(0);
    const double target = std::min(rig.domain.get_topo_neigh_dry(node.i, node.j),
                                   pillar._ztop + pillar.water_depth());
    zbot[k] = pillar._ztop - base;
    ztop[k] = target - base;
  }
  std::vector<double> grains(64);
  std::vector<double> heights(64);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      grains.clear();
      heights.clear();
      lists.flows[k].discretized_grainsize_profile(zbot[k], ztop[k], grains, heights, 0.75,
                                                   lists.sides[k], nullptr);
      benchmark::DoNotOptimize(grains.data());
    }
  }
  report_per_node(state, static_cast<std::int64_t>(n), allocation_count() - before);
}
BENCHMARK(BM_Domain_point_bar_profile_query)->Apply(grid_sizes)->Unit(benchmark::kMicrosecond);

// --- Stratigraphic upper limit ------------------------------------------------------------------

// An upper limit 5 to 15 m above the tops (varied), so that the distances span a range.
void set_upper_limit(Rig& rig)
{
  for (int j = 0; j < rig.domain.getNbNodeY(); ++j)
    for (int i = 0; i < rig.domain.getNbNodeX(); ++i)
      rig.domain.getObject(i, j).set_zul_rel(5 + 0.1 * ((i * 7 + j * 3) % 101));
}

void BM_Domain_build_emap_zul(benchmark::State& state)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  set_upper_limit(rig);
  rig.domain.build_emap_zul(4e-08);  // sizes the scratch map
  const std::uint64_t before = allocation_count();
  for (auto _ : state) rig.domain.build_emap_zul(4e-08);
  report_per_pillar(state, rig.pillars(), allocation_count() - before);
}
BENCHMARK(BM_Domain_build_emap_zul)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_Domain_upper_limit_zul(benchmark::State& state)
{
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  set_upper_limit(rig);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) benchmark::DoNotOptimize(rig.domain.upper_limit_zul());
  report_per_pillar(state, rig.pillars(), allocation_count() - before);
}
BENCHMARK(BM_Domain_upper_limit_zul)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
