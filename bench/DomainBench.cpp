// Domain costs on the default grid (251 × 201 pillars) and on a large one (1000 × 1000), 10 m
// meshes, margins of 10 cells, flow along x, varied tops and erodibility.
// Pseudo-topography: one whole recomputation per iteration, with no well and with 4 wells (each
// adds one avulsion correction per pillar); time per pillar (the inverted pillar rate) and the
// allocations per call after a first call has sized the well list.
// Extrapolated read-outs: one read of the detrended pseudo-topography per iteration at a node
// inside the grid, at one margin out along x, and at an outside corner, cycling over 16 nodes
// along y so that both sizes touch the same few pillars.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.hpp"
#include "DomainRig.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

namespace {

constexpr int margin = 10;

void grid_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201});
  b->Args({1000, 1000});
}

// A domain with the services it borrows. Tops: a gentle slope along x with a ripple of up to
// 1 m; erodibility from 0.5 to 1.4 times the default; wells (a fine brick under a channel
// brick, the channel 4 m deep) on the pillars at a quarter and three quarters of each axis.
struct Rig : DomainRig {
  Rig(int nx, int ny, int well_count) : DomainRig(nx, ny)
  {
    const double erod = calc.default_erod_coef();
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        DepositionSet& pillar = domain.getObject(i, j);
        pillar._ztop = -0.001 * 10 * i + 0.01 * ((i * 37 + j * 91) % 101);
        pillar.erodibility_profile({erod * (0.5 + 0.1 * ((i * 13 + j * 7) % 10))}, 1e30, 0);
      }
    }
    const int at[4][2] = {{nx / 4, ny / 4}, {3 * nx / 4, ny / 4}, {nx / 4, 3 * ny / 4},
                          {3 * nx / 4, 3 * ny / 4}};
    for (int k = 0; k < well_count; ++k) {
      auto well = std::make_unique<Well>(&params, nullptr, nullptr);
      well->channel_settings(Well::ChannelSettings{4.0, 30.0, 6.0, 1.0, 0.0, -1.0, 450.0});
      well->_bricks.emplace_back(Facies(FACIES_OB_ID, 0.25), 4.0, 0u);
      well->_bricks.emplace_back(Facies(FACIES_PB_ID, 0.75), 6.0, 0u);
      well->_ztop = 10;
      DepositionSet& pillar = domain.getObject(at[k][0], at[k][1]);
      well->init(pillar._pos_geo, pillar._pos_rel);
      well->erode_down_to_old(1);  // records the pillar top above the active level
      pillar.well(well.get());
      wells.push_back(std::move(well));
    }
    domain.margin_x(margin);
    domain.margin_y(margin);
    domain.update_slope(0.001, 90);
  }

  std::vector<std::unique_ptr<Well>> wells;
};

void BM_Domain_compute_pseudo_topo(benchmark::State& state, int well_count)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  Rig rig(nx, ny, well_count);
  SeedGenerator stream;
  UniformDistributionGenerator uniform(&stream);
  rig.domain.compute_pseudo_topo(3.0, &uniform);  // sizes the well list
  const std::uint64_t before = allocation_count();
  for (auto _ : state) rig.domain.compute_pseudo_topo(3.0, &uniform);
  report_per_pillar(state, static_cast<std::int64_t>(nx) * ny, allocation_count() - before);
}
BENCHMARK_CAPTURE(BM_Domain_compute_pseudo_topo, no_well, 0)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Domain_compute_pseudo_topo, four_wells, 4)
    ->Apply(grid_sizes)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

enum class Where { inside, one_margin_out, outside_corner };

void BM_Domain_get_topo_extrapolated(benchmark::State& state, Where where)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  Rig rig(nx, ny, 0);
  SeedGenerator stream;
  UniformDistributionGenerator uniform(&stream);
  rig.domain.compute_pseudo_topo(3.0, &uniform);  // the border elevations
  // Column and first row of the 16 nodes read: in the middle; one margin left of the grid; in
  // the band below and left of the corner (0, 0), rows −1 to −16 folded into the margin.
  const int i = where == Where::inside ? nx / 2 : where == Where::one_margin_out ? -margin : -5;
  const int j0 = where == Where::outside_corner ? -1 : ny / 2;
  const int step = where == Where::outside_corner ? -1 : 1;
  unsigned k = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    const int j = j0 + step * static_cast<int>(k++ & 15u);
    benchmark::DoNotOptimize(rig.domain.get_topo_extrapolated(
        false, true, i, j, QV_UNKNOWN_INT_VALUE, QV_UNKNOWN_INT_VALUE, true));
  }
  const std::uint64_t allocations = allocation_count() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_read"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_Domain_get_topo_extrapolated, inside, Where::inside)->Apply(grid_sizes);
BENCHMARK_CAPTURE(BM_Domain_get_topo_extrapolated, one_margin_out, Where::one_margin_out)
    ->Apply(grid_sizes);
BENCHMARK_CAPTURE(BM_Domain_get_topo_extrapolated, outside_corner, Where::outside_corner)
    ->Apply(grid_sizes);

}  // namespace
